// What the other windows show behind an alert. An alert that comes while a
// window is still waiting to be drawn (a tab being opened) would stand over a
// half-drawn window for as long as it is up: before it shows, the program's
// own update drawing is given the updates the other windows wait for.
#pragma once

#include "platform/Events.h"

namespace platform {
// The program's drawing of an update event (it calls BeginUpdate and
// EndUpdate); nil (the default): the updates wait until the alert is gone.
using UpdateDrawer = void (*)(const EventRecord& update);
void SetAlertUpdateDrawer(UpdateDrawer drawer);
}  // namespace platform
