#include "taxtables/RivodadiSupportMenus.h"

#include "platform/Menus.h"
#include "taxtables/engine/RBQueries.h"

namespace {

// The placeholder text of a new menu item, replaced at once by the real one.
const Str255 kPlaceholder("deruvud");

void EmptyMenu(MenuRef menu) {
    for (SmallInt k = CountMenuItems(menu); k >= 1; --k) DeleteMenuItem(menu, k);
}

}  // namespace

void RIVODADISUPPORT_LOADLOCATIONLIST(ControlHandle popup, RBLocaleHndl list) {
    MenuRef menu = popup ? GetControlPopupMenuHandle(popup) : nullptr;
    if (!menu) return;
    EmptyMenu(menu);
    for (RBLocaleHndl node = list; node != nullptr; node = (**node).next) {
        AppendMenu(menu, kPlaceholder);
        SetMenuItemText(menu, CountMenuItems(menu), Str255::fromBytes((**node).name ? (**node).name : ""));
    }
    SetControlMaximum(popup, CountMenuItems(menu));
}

void RIVODADISUPPORT_LOADSTATEMENU(ControlHandle popup) {
    const LongInt federal = RBReturnLocationFromStateID(RBReturnStateID("FE"));
    RBLocaleHndl states = nullptr;
    RBReturnSubLocations(federal + 1025, &states);
    RIVODADISUPPORT_LOADLOCATIONLIST(popup, states);
    RBClearLocationList(&states);
}
