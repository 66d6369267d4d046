// Whether the menus of the bar are served: while a modal dialog waits whose
// loop uses no menu (or only some), the other menus of the bar are shown
// dimmed, open with every item dimmed and choose nothing; their own enabling
// (Menus.h) is kept. Pop-up menus are not touched.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/MacTypes.h"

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

// Whether the title of a menu of the bar is shown enabled (its own enabling,
// and the bar served).
bool MenuTitleShownEnabled(SmallInt menuID);

}  // namespace platform
