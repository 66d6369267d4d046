// The HR tab of the main window: so far the state that the tab's opener and
// closer keep (its separators and the sub-tab shown before).
#pragma once

#include "platform/Controls.h"
#include "platform/MacTypes.h"

// The five separator controls of the HR tab (nil when the tab is not open).
constexpr int kHRTabSeparators = 5;
extern ControlHandle HUMANRESOURCES_G_HRTABSEPARATORS[kHRTabSeparators];
// The HR sub-tab shown before the current one (-1: none since the tab opened).
extern SmallInt HUMANRESOURCES_G_PREVIOUSHRMODE;
