// The pop-up menus of the tax tables' locations and taxes, and the tax
// picker that walks them (dialog 14602). The start-up conversion wizard
// shares the menu routines and the selection state below; the new-company
// wizard fills its state pop-up with RIVODADISUPPORT_LOADSTATEMENU.
//
// Locations are walked from the federal location F (the first location of
// the federal jurisdiction): the federal taxes are those of F + 1, the
// states are the sub-locations of F + 1 (in the engine's sorted order), a
// state's localities its own sub-locations. Tax items are always asked for
// without the taxes of parent locations. Every name goes into its menu as a
// placeholder item whose text is then set, so that no character of a name
// acts as a menu metacharacter.
//
// Type filter: while RIVODADISUPPORT_G_RBLIMITBYTYPE is true a tax is
// offered only when it has the side being edited (a deduction side when
// RIVODADISUPPORT_G_RBEDITDEDUCTION, else an employer side). Positions in a
// tax menu count the offered taxes only: item n is the n-th offered tax of
// the location.
#pragma once

#include <utility>
#include <vector>

#include "platform/Controls.h"
#include "taxtables/engine/RBTypes.h"

// ---- Selection state (shared by the picker and the conversion wizard) ---------
extern LongInt RIVODADISUPPORT_G_FEDERALLOCATIONID;      // F + 1
extern LongInt RIVODADISUPPORT_G_STATELOCATIONID;        // the state chosen for a state tax
extern LongInt RIVODADISUPPORT_G_LOCALSTATELOCATIONID;   // the state chosen for a local tax
extern LongInt RIVODADISUPPORT_G_LOCALLOCALLOCATIONID;   // the locality chosen
// The tax id chosen at each level, -1 for none.
extern LongInt RIVODADISUPPORT_G_LASTFEDSELECT;
extern LongInt RIVODADISUPPORT_G_LASTSTATESELECT;
extern LongInt RIVODADISUPPORT_G_LASTLOCALSELECT;
// True once the person touched a radio button or a pop-up.
extern bool RIVODADISUPPORT_G_CHANGEDSOMETHING;
extern bool RIVODADISUPPORT_G_RBEDITDEDUCTION;
extern bool RIVODADISUPPORT_G_RBLIMITBYTYPE;
// Start-up values of the selection state.
void RIVODADISUPPORT_RESETMENUGLOBALS();

// ---- Filling the pop-ups -----------------------------------------------------------
// Fills the pop-up's menu with the tax tables' states (nothing when the
// pop-up has no menu; an empty menu when the tables are not loaded).
void RIVODADISUPPORT_LOADSTATEMENU(ControlHandle popup);
// Empties the pop-up's menu and appends the name of each location of list;
// the pop-up's maximum becomes the number of items.
void RIVODADISUPPORT_LOADLOCATIONLIST(ControlHandle popup, RBLocaleHndl list);
// RIVODADISUPPORT_G_FEDERALLOCATIONID := F + 1, and its taxes into the pop-up.
void RIVODADISUPPORT_LOADFEDMENU(ControlHandle popup);
// Empties the pop-up's menu and appends the display name of each offered tax
// of the location; none offered gives the one disabled item "Nothing
// available". Maximum := the number of items, value := 0 (nothing chosen).
void RIVODADISUPPORT_LOADLOCATIONITEMS(ControlHandle popup, LongInt locationID);
// Marks the location's item in a pop-up of the states (of the localities of
// RIVODADISUPPORT_G_LOCALSTATELOCATIONID): check mark, value and title.
// Nothing when the location is not in the list.
void RIVODADISUPPORT_SELECTSTATEINMENU(ControlHandle popup, LongInt locationID);
void RIVODADISUPPORT_SELECTLOCALITYINMENU(ControlHandle popup, LongInt locationID);
// The index-th state (1-based): RIVODADISUPPORT_G_STATELOCATIONID := its
// location and its taxes into the pop-up; the state tax chosen is forgotten.
void RIVODADISUPPORT_SHOWSTATETYPES(SmallInt index, ControlHandle popup);
// The index-th state: its localities into the pop-up (with
// RIVODADISUPPORT_G_LOCALSTATELOCATIONID := its location), or the one
// disabled item "No localities defined"; the local tax chosen is forgotten.
void RIVODADISUPPORT_SHOWSTATELOCALITIES(SmallInt index, ControlHandle popup);
// The index-th locality of RIVODADISUPPORT_G_LOCALSTATELOCATIONID:
// RIVODADISUPPORT_G_LOCALLOCALLOCATIONID := its location and its taxes into
// the pop-up; the local tax chosen is forgotten.
void RIVODADISUPPORT_SHOWLOCALTYPES(SmallInt index, ControlHandle popup);
// The id of the index-th offered tax of the federal location (the state, the
// locality chosen) into the level's last choice; -1 when there is none.
void RIVODADISUPPORT_HANDLEFEDERALTYPESELECT(SmallInt index);
void RIVODADISUPPORT_HANDLESTATETYPESELECT(SmallInt index);
void RIVODADISUPPORT_HANDLELOCALTYPESELECT(SmallInt index);

// ---- Lists -------------------------------------------------------------------------
// The index-th location of list (1-based), or nil.
RBLocaleHndl RIVODADISUPPORT_RETURNLOCATIONFROMLIST(SmallInt index, RBLocaleHndl list);
// The index-th offered tax of list (1-based), or nil.
RBTaxItemHndl RIVODADISUPPORT_RETURNTAXITEMFROMLIST(SmallInt index, RBTaxItemHndl list);
// The 1-based position of that tax among the offered taxes of list, or -1.
SmallInt RIVODADISUPPORT_RETURNINDEXFROMTAXITEM(LongInt taxItemID, RBTaxItemHndl list);
// title := the text of the pop-up's menu item at its value (unchanged when
// the pop-up has no menu).
void RIVODADISUPPORT_GETCONTROLTITLEFROMMENU(ControlHandle popup, Str255& title);

// ---- The tax picker (dialog 14602) ----------------------------------------------
// Lets the person pick a federal, state or local tax of the tax tables for a
// deduction (deduction true) or an employer contribution. currentID is the
// item's tax id, level its jurisdiction level (1 federal, 2 state, 3 local;
// any other value preselects nothing). The chosen id, or currentID when
// nothing was chosen (Cancel, OK without a change, or tax tables that are not
// loaded, which the person is told); title gets the chosen tax's name, or
// stays empty.
LongInt RIVODADISUPPORT_GETRIVODADIID(LongInt currentID, LongInt level, bool deduction, Str255& title);

// ---- The start-up conversion wizard (dialog 14601) ---------------------------------
// The menu position of the tax of the federal location (federal) or of the
// state whose abbreviation is state that matches the item's type bit on the
// side converted (a deduction's or an employer's sub-type); the last match
// counts, -1 for none. Positions count the offered taxes only.
SmallInt RIVODADISUPPORT_MAKEAGUESS(bool deduction, bool federal, const Str255& state, LongInt typeWord);
// Walks the items (kind, index), one page each, proposing a tax for each;
// "Next" on a page whose level has a tax chosen stores the tax's id in the
// item and gives it the tax-table method. Ends with "Finish".
void RIVODADISUPPORT_RUNCONVERSIONWIZARD(const std::vector<std::pair<SmallInt, SmallInt>>& items);
// At start-up, after the company is open (RivodadiSupportConvert.cpp): while
// the tables are loaded and no deduction or employer contribution carries a
// tax-table id, the wizard walks the items (only when one of them may be a
// tax), then every employee file follows.
void RIVODADISUPPORT_CONVERTTONEWRIVODADI();
// "Default Stationery" and every employee of "Master List": the filing status
// pair "FSFE=n;" put into 'Txcf' 128 in place of an earlier one (the string
// keeps at most 255 characters), and every setting of an item with a tax id
// given the tax-table method.
void RIVODADISUPPORT_CONVERTEMPLOYEESTORIVODADI();
