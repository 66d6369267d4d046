// Whether the menus of the bar are served: while a modal dialog waits whose
// loop uses no menu (or only some), the other menus of the bar are shown
// dimmed, open with every item dimmed and choose nothing; their own enabling
// (Menus.h) is kept. Pop-up menus are not touched.
//
// What decides, innermost first:
// - a MenuBarNotServed scope (the platform's ModalDialog and the alerts);
// - the main loop's wait (MainLoopWait) serves the whole bar;
// - else the window in front (floating windows aside): a modal window serves
//   only the menus its loop was said to serve (ServeMenusIn, ServeMenuBarIn),
//   none unless said; a window brought in front of the modal windows (help
//   opened from a dialog) leaves it to the window behind it unless its own
//   loop was said to serve menus; any other window serves the whole bar.
// So a modal dialog's own loop shows the bar dimmed without doing anything.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/MacTypes.h"

struct WindowRecord;
using WindowPtr = WindowRecord*;

namespace platform {

// While one lives, the menus of the bar but those kept are not served. The
// innermost scope's kept menus count.
class MenuBarNotServed {
public:
    explicit MenuBarNotServed(std::initializer_list<SmallInt> kept = {});
    ~MenuBarNotServed();
    MenuBarNotServed(const MenuBarNotServed&) = delete;
    MenuBarNotServed& operator=(const MenuBarNotServed&) = delete;

private:
    std::vector<SmallInt> outerKept_;
};

// The loop that runs window serves these menus of the bar (their submenus
// with them), besides those said before; for as long as the window lives.
void ServeMenusIn(WindowPtr window, std::initializer_list<SmallInt> menus);
// The loop that runs window serves every menu of the bar (a window that puts
// a menu bar of its own in place, or runs its own loop with the menus).
void ServeMenuBarIn(WindowPtr window);

// Whether the loop waiting now serves the menu of the bar menuID, as the
// windows decide (above; the scopes aside).
bool WindowsServeMenu(SmallInt menuID);

// Whether the title of a menu of the bar is shown enabled (its own enabling,
// and the bar served).
bool MenuTitleShownEnabled(SmallInt menuID);

}  // namespace platform
