// The mouse wheel over a list: the control layer asks the list layer which
// list lies under the pointer, since a list box keeps its scroll bars out of
// the window's own controls.
#pragma once

#include "platform/Controls.h"

namespace platform {

// The list shown in the window (local point) under the point, its cells or
// its scroll bars: overList tells whether there is one, and the result is its
// scroll bar of the direction (sideways: the horizontal one), nullptr when it
// has none. A list box counts while its control is shown; another list while
// a scroll bar of it is shown. The wheel over a list turns that list's bar
// or nothing: never a pane beside it.
ControlHandle ListScrollBarUnder(WindowPtr window, Point local, bool sideways, bool& overList);

}  // namespace platform
