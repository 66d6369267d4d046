// The check-form menu: the names of the check forms of the check-forms
// folder, and the outlines of the sizes a font has in a size menu.
#pragma once

#include "platform/MacTypes.h"
#include "platform/Menus.h"

// Appends the names of the check forms of the check-forms folder
// (GLOBALVARIABLES_ALTVREFS entry 4) to menu, sorted; true when the menu then
// has at least one item.
bool PAYCHECKREPORTS_LOADCHECKSMENU(MenuRef menu);
// Appends to menu, in sorted order, the names of the files of folder whose
// file type is 'PrLo' (folders and other files are passed over).
void PAYCHECKREPORTS_SCANFORFORMS(LongInt folder, MenuRef menu);
// Outlines (style 8) the items of a font-size menu whose size the font has as
// a real size and shows the others plain: item 1 size 6, 2 size 9, 3 size 10,
// 4 size 12, 5 size 14, 7 size 7.
void PAYCHECKREPORTS_SETQUICKPAYSIZEMENU(MenuRef menu, const Str255& fontName);
