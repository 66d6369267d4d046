// The pop-up menus of the tax tables' locations: the states of the tax
// tables, as the tax picker and the new-company wizard show them.
//
// Locations are walked from the federal location F (the first location of
// the federal jurisdiction): the states are the sub-locations of F + 1, in
// the engine's sorted order. Every name goes into its menu as a placeholder
// item whose text is then set, so that no character of a name acts as a menu
// metacharacter.
#pragma once

#include "platform/Controls.h"
#include "taxtables/engine/RBTypes.h"

// Fills the pop-up's menu with the tax tables' states (nothing when the
// pop-up has no menu; an empty menu when the tables are not loaded).
void RIVODADISUPPORT_LOADSTATEMENU(ControlHandle popup);
// Empties the pop-up's menu and appends the name of each location of list;
// the pop-up's maximum becomes the number of items.
void RIVODADISUPPORT_LOADLOCATIONLIST(ControlHandle popup, RBLocaleHndl list);
