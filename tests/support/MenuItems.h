// The items of a menu as shown, and those of them that carry a mark (none
// of no menu).
#pragma once

#include <string>
#include <vector>

#include "platform/Menus.h"

namespace testsupport {

struct MenuItemsShown {
    std::vector<std::string> items;
    std::vector<std::string> checked;
};

inline MenuItemsShown ReadMenuItems(MenuRef menu) {
    MenuItemsShown shown;
    for (SmallInt k = 1; menu && k <= CountMenuItems(menu); ++k) {
        Str255 text;
        GetMenuItemText(menu, k, text);
        shown.items.push_back(text.utf8());
        SmallInt mark = 0;
        GetItemMark(menu, k, &mark);
        if (mark != 0) shown.checked.push_back(text.utf8());
    }
    return shown;
}

}  // namespace testsupport
