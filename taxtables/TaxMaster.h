// The look-up table editor: a mode of its own with its menus (7500 tables,
// 7502 edit) and its own event loop, in which the person creates, opens,
// edits, prints and saves bracket-table files (BracketTables.h). Up to three
// table windows (dialog 7502) are open at once, one per kind of file:
// 1 deductions ('PLTw'), 2 incomes ('PLTi'), 3 employer contributions ('PLTe').
//
// A save writes the file's new contents beside the old file and swaps them
// in only when they are whole, so a failed save leaves the old file as it was.
#pragma once

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Menus.h"
#include "taxtables/BracketTables.h"

enum : SmallInt {
    kTaxMasterTablesMenu = 7500,
    kTaxMasterEditMenu = 7502,
    kTaxMasterWindowDialog = 7502,
    kTaxMasterDeductionsDialog = 7501,
    kTaxMasterKillDialog = 7503,
};
enum : uint8_t { kTaxKindDeduction = 1, kTaxKindIncome = 2, kTaxKindEmployer = 3 };

// The items of a table window.
enum : DialogItemIndex {
    kTaxWindowDeductionsButton = 1,
    kTaxWindowLabel = 4,
    kTaxWindowStatusPopup = 7,
    kTaxWindowPeriodPopup = 8,
    kTaxWindowParkingField = 13,
    kTaxWindowFirstField = 14,  // row 1's From; row r column c is 14 + 5 (r - 1) + c
    kTaxWindowLastField = 38,   // row 5's Add
    kTaxWindowScrollItem = 39,
};

// The state of one kind's window.
struct TaxMasterWindow {
    DialogPtr dialog = nullptr;        // none while closed
    TaxRecPtr first = nullptr;         // the window's tables
    TaxRecPtr current = nullptr;       // the table shown
    ControlHandle control = nullptr;   // the scroll bar
    bool dirty = false;                // changed since the last save
    MenuRef menu1 = nullptr;           // status pop-up menu (7600, 7700, 7800)
    MenuRef menu2 = nullptr;           // pay-period pop-up menu (7601, 7701, 7801)
    DialogItemIndex lastField = kTaxWindowFirstField;
    LongInt folder = 0;                // the file's folder (also the window's reference constant)
};
// Indexed by kind (1 to 3); entry 0 is not used.
extern TaxMasterWindow TAXMASTER_WINDOWS[4];
inline DialogPtr& TAXMASTER_WITHTAXDLOG = TAXMASTER_WINDOWS[kTaxKindDeduction].dialog;
inline DialogPtr& TAXMASTER_INCTAXDLOG = TAXMASTER_WINDOWS[kTaxKindIncome].dialog;
inline DialogPtr& TAXMASTER_EMPTAXDLOG = TAXMASTER_WINDOWS[kTaxKindEmployer].dialog;
inline TaxRecPtr& TAXMASTER_FIRSTWITH = TAXMASTER_WINDOWS[kTaxKindDeduction].first;
inline TaxRecPtr& TAXMASTER_FIRSTINC = TAXMASTER_WINDOWS[kTaxKindIncome].first;
inline TaxRecPtr& TAXMASTER_FIRSTEMP = TAXMASTER_WINDOWS[kTaxKindEmployer].first;
inline TaxRecPtr& TAXMASTER_WITHTAXREC = TAXMASTER_WINDOWS[kTaxKindDeduction].current;
inline TaxRecPtr& TAXMASTER_INCTAXREC = TAXMASTER_WINDOWS[kTaxKindIncome].current;
inline TaxRecPtr& TAXMASTER_EMPTAXREC = TAXMASTER_WINDOWS[kTaxKindEmployer].current;
inline bool& TAXMASTER_WITHTAXDIRTY = TAXMASTER_WINDOWS[kTaxKindDeduction].dirty;
inline bool& TAXMASTER_INCTAXDIRTY = TAXMASTER_WINDOWS[kTaxKindIncome].dirty;
inline bool& TAXMASTER_EMPTAXDIRTY = TAXMASTER_WINDOWS[kTaxKindEmployer].dirty;

// The table clipboard (one table, none at start) and the editor's menus.
extern TaxRecPtr TAXMASTER_CLIPBOARDTABLE;
extern MenuRef TAXMASTER_TAXMENU[2];  // [0] menu 7500, [1] menu 7502
extern uint8_t TAXMASTER_QUITCHOICE;
extern bool TAXMASTER_DIEONEXIT;

// Entry from the Activities menu: runs the editor until the person quits it
// (every window closed first). GLOBALVARIABLES_DONEFLAG is false afterwards,
// so the program goes on. The result (1, or 255) is not used by the shell.
uint8_t TAXMASTER_DOTAXES();

// The editor's parts, for its event loop and for tests.
void TAXMASTER_TAXINIT();
void TAXMASTER_MAINLOOP();
void TAXMASTER_CHECKTAXMENUS();
void TAXMASTER_DOCOMMAND(long menuResult, const EventRecord& event);
void TAXMASTER_DOMOUSEACTION(EventRecord& event);
void TAXMASTER_DOUPDATE(const EventRecord& event);
void TAXMASTER_HANDLEQUITCOMMAND();
void TAXMASTER_DOTAXDIALOG(const EventRecord& event, SmallInt kind, DialogItemIndex item);
// A new window (new) or one on a file the person opens.
void TAXMASTER_OPENFILE(bool isNew, uint8_t kind);
// Saves the window's tables that are in use; false when nothing was saved
// (no tables, the save dialog cancelled, the file not written).
bool TAXMASTER_SAVEFILE(uint8_t kind, bool saveAs);
// Closes the window after the save question; false when it stays open.
bool TAXMASTER_CLOSEFILE(uint8_t kind);
void TAXMASTER_FILLTABLE(uint8_t kind);
// Stores the field last edited into the table shown; with advance (Tab),
// carries From into Subtract and Through into the next row's From, and
// after the fifth row's Add scrolls on (true: the focus was moved here).
bool TAXMASTER_GETTHEFIELD(uint8_t kind, bool advance);
void TAXMASTER_SCROLLTEXT(ControlHandle control, ControlPartCode part);
// Shows the table of the status (item 7) or pay period (item 8) chosen.
bool TAXMASTER_SWITCHTABLES(uint8_t kind, SmallInt oldValue, SmallInt newValue, DialogItemIndex item);
void TAXMASTER_GETBEFOREDEDUC(uint8_t kind);
void TAXMASTER_PASTETABLE(uint8_t kind);
void TAXMASTER_KILLTABLES(uint8_t kind);
void TAXMASTER_PRINTTABLE(uint8_t kind);

namespace taxmaster {
// The kind of a table window (0 for any other window).
uint8_t KindOfWindow(WindowPtr window);
// Takes a table out of the window's chain: the table after it (else the one
// before it) becomes the one shown; the last table gives way to a new, empty
// one. The window is marked changed.
void RemoveTable(uint8_t kind, TaxRecPtr table);
}  // namespace taxmaster
