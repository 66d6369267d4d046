// The Company tab of the main window: the company's identity and contact
// fields, the state-ID box, the departments and groups list, and the bank and
// MICR dialog.
#pragma once

#include "company/EditCompInfo.h"
#include "platform/Events.h"
#include "platform/TextEdit.h"
#include "platform/MacTypes.h"

// ---- The tab ----------------------------------------------------------------
// Loads the open company's records into the tab's fields and the state list.
void EDITCOMPINFO_FILLCOMPANYEZSCREEN();
// Refills the tab's check-form, register and employee-list pop-ups (items
// 35-37) from the menus of the open company, each showing its marked entry;
// nothing while the Company tab is not showing.
void EDITCOMPINFO_REFILLCOMPANYPOPUPS();
// Saves the tab into the records and the company file; false (nothing saved)
// when no check form is chosen while check forms exist, or when the company
// file could not be rewritten (the old file then stands, with a message).
bool EDITCOMPINFO_DUMPCOMPANYEZSCREEN(bool dropStateList);
// Lets go of what the tab holds without saving it (its state IDs, a change
// of the departments and groups), as the tab closes over files put back
// from a backup.
void EDITCOMPINFO_DROPCOMPANYEZSCREEN();
// An item hit of the tab.
void EDITCOMPINFO_HANDLECOMPANYDIALOG(SmallInt item, const EventRecord& event);
// Company command 1100-1107; other numbers do nothing.
void EDITCOMPINFO_HANDLECOMPANYICONCOMMAND(SmallInt command);
// A new company through the wizard: keeps the open company's identity, runs
// the wizard and, when it built a company, shows that company in the main
// window (its companies list, title, folders, employee list and check form).
void EDITCOMPINFO_NEWCOMPANYFROMWIZARD();
// Drops the department and group entries with an empty title from the
// company file. False when the file could not be rewritten (it then stands).
bool EDITCOMPINFO_REMOVEBLANKS();

// ---- State IDs ---------------------------------------------------------------
extern TEHandle EDITCOMPINFO_G_CURRENTSTATEEDIT;
extern StateIDinMemHndl EDITCOMPINFO_G_CURRENTSTATEHNDL;
extern SmallInt EDITCOMPINFO_G_CURRENTSTATEPART;
extern SmallInt EDITCOMPINFO_G_SAVEDSTATEIDINDEX;
// The string list of the state abbreviations the program knows.
constexpr SmallInt kStateAbbreviationsList = 900;

// Builds GLOBALVARIABLES_V10FIRSTSTATE from the company file: the states of
// string list 900 with at least one ID, then one blank node.
void EDITCOMPINFO_DOWNLOADSTATELIST();
// Writes the states with at least one ID as '17ID' 128, 129, ..., then the
// blank row, and removes every higher '17ID', so that a state whose IDs were
// cleared is gone for good. Nothing is written while no list is loaded.
void EDITCOMPINFO_SAVESTATEIDS();
// Stores the cell being edited, saves the list; with dispose frees it.
void KillStateList(bool dispose);
// Frees the list and the cell being edited without storing or saving either.
void DropStateList();
SmallInt EDITCOMPINFO_COUNTVALIDSTATES();
StateIDinMemHndl EDITCOMPINFO_RETURNSTATEHNDLFROMINDEX(SmallInt index);
void EDITCOMPINFO_RETURNSTATEFROMINDEX(SmallInt index, Str255& state, Str255& id1, Str255& id2);
// Appends a blank node and sets the state box's scroll bar maximum.
void EDITCOMPINFO_ADDASTATEHANDLE();
// A click (or, with keep, a tab key) in the state box; part 0: the click left it.
void EDITCOMPINFO_HANDLECLICKINSTATEIDBOX(Point where, bool keep, SmallInt part);
// Ends the cell edit, storing its text; part 0 also forgets the current node.
// A state cell that holds no state's code is refused with the State field's
// message and stays open, its text selected: false.
bool EDITCOMPINFO_CLOSESTATEIDBOX(SmallInt part);
// Whether the open cell (if any) may be stored; refuses it as above when not.
bool EDITCOMPINFO_STATECELLACCEPTABLE();
// Stores the edited cell's text into its node, keeping the edit.
void EDITCOMPINFO_SAVESTATEINFOBEFORECLOSING();
// Stores text as column part (1 state, 2 first ID, 3 second ID) of node; a
// state typed into the blank row appends a new blank row.
void EDITCOMPINFO_STORESTATECELL(StateIDinMemHndl node, SmallInt part, const Str255& text);

// ---- Departments and groups ---------------------------------------------------
extern SmallInt EDITCOMPINFO_DG_HIGHESTPOSITION;
// Fills the tab's list with the groups (true) or departments of the company file.
void EDITCOMPINFO_BUILDDEPTGROUPLIST(bool groups);
// Writes the kind shown back into the company file: the other kind's entries
// first, then the rows. The file is rewritten whole or not at all: false
// (nothing changed, GLOBALVARIABLES_G_CHANGEDDEPTGROUP still set) on failure.
bool EDITCOMPINFO_SAVEDEPTGROUPLIST();
// Adds (item 50) or renames the selected row (item 51); false when cancelled.
bool EDITCOMPINFO_ADDDEPTGROUP();
bool EDITCOMPINFO_RENAMEDEPTGROUP();
// Shows departments (false) or groups (true), saving the other kind first.
void EDITCOMPINFO_SHOWDEPTGROUPKIND(bool groups);

// ---- Bank and MICR -------------------------------------------------------------
constexpr SmallInt kBankInfoDialog = 10511;
// Dialog 10511: edits GLOBALVARIABLES_G_MICRBANKINFO; on OK writes 'MICR' 128.
// A routing number that is not nine digits with a valid check digit, or an
// account number that is not digits (with dashes or spaces), is refused
// with a message and the dialog stays.
void EditBankInfo();
namespace editcompinfo {
// Nine digits whose weighted sum 3-7-1 is a multiple of 10.
bool ValidRoutingNumber(const Str255& text);
// Digits, dashes and spaces, with 4 to 17 digits.
bool ValidAccountNumber(const Str255& text);
}  // namespace editcompinfo
