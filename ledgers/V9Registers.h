// The check register window: the entries of the current check register as a
// scrolling list with running balances, view options and limits that narrow
// the list, find, void, delete, print, export and reconciliation.
//
// The window never shows the register file itself: it works on a scratch
// copy "OrScrTmp RegMn" in the registers folder holding the entries that pass
// the view options and limits, each with the byte position of its source
// entry in the register at offset 280 (reserved280).
#pragma once

#include <cstddef>
#include <string>

#include "ledgers/NewUtilsRegisters.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/MacTypes.h"

#pragma pack(push, 2)
// View options and limits (136 bytes, 'Fpfs' 128 "Finder Prefs A", type
// name "IncludeCriteriaHndl").
struct IncludeCriteria {
    bool hideCleared;      // 0
    bool hideUncleared;    // 1
    bool hidePaychecks;    // 2
    bool hideWithdrawals;  // 3
    bool hideDeposits;     // 4
    bool twoLines;         // 5
    LongInt amountWord;    // 6
    LongInt amount1;       // 10
    LongInt amount2;       // 14
    LongInt dateWord;      // 18
    LongWord date1;        // 22
    LongWord date2;        // 26
    LongInt numberWord;    // 30
    LongInt number1;       // 34
    LongInt number2;       // 38
    LongInt descWord;      // 42
    LongInt memoWord;      // 46
    PStr<41> descText;     // 50
    PStr<41> memoText;     // 92
    bool voidsOnly;        // 134
    uint8_t pad135;
};
// Find criteria (152 bytes, 'Fpfs' 129 "Finder Prefs B", type name
// "FindCriteriaHndl").
struct FindCriteria {
    LongInt descWord;      // 0
    LongInt memoWord;      // 4
    LongInt categoryWord;  // 8
    PStr<32> descText;     // 12
    uint8_t pad45;
    PStr<32> memoText;     // 46
    uint8_t pad79;
    PStr<32> categoryText; // 80
    uint8_t pad113;
    LongInt numberWord;    // 114
    LongInt dateWord;      // 118
    LongInt amountWord;    // 122
    LongInt number1;       // 126
    LongInt number2;       // 130
    LongWord date1;        // 134
    LongWord date2;        // 138
    LongInt amount1;       // 142
    LongInt amount2;       // 146
    bool fromFirst;        // 150
    uint8_t pad151;
};
#pragma pack(pop)
static_assert(sizeof(IncludeCriteria) == 136, "IncludeCriteria is stored as 136 bytes");
static_assert(sizeof(FindCriteria) == 152, "FindCriteria is stored as 152 bytes");
static_assert(offsetof(IncludeCriteria, amountWord) == 6 && offsetof(IncludeCriteria, descText) == 50 &&
              offsetof(IncludeCriteria, memoText) == 92 && offsetof(IncludeCriteria, voidsOnly) == 134);
static_assert(offsetof(FindCriteria, memoText) == 46 && offsetof(FindCriteria, categoryText) == 80 &&
              offsetof(FindCriteria, numberWord) == 114 && offsetof(FindCriteria, fromFirst) == 150);

// One drawn row of the list (memory only).
struct RegViewRec {
    LongInt number;
    LongWord date;
    LongInt payment;   // the amount of a non-deposit, -1 for a deposit
    LongInt deposit;   // the amount of a deposit, -1 otherwise
    LongInt balance;
    LongInt flags;
    PStr<50> description;
    PStr<50> memo;
    RegViewRec** next;
};

// The scratch copy's name.
inline constexpr const char* kRegisterScratchName = "OrScrTmp RegMn";

// ---- Window state (globals of the window) -------------------------------------
extern DialogPtr RECONCILER_REGISTERWINDOW;
extern ControlHandle RECONCILER_REGISTERSCROLL;
extern Rect RECONCILER_CHECKFRAME;
extern Rect RECONCILER_BALANCEFRAME;
extern Rect RECONCILER_LITTLEGROWBOX;
extern SmallInt RECONCILER_LINESPERPAGE;
extern SmallInt RECONCILER_PIXELSINALINE;
extern SmallInt RECONCILER_REGLINESELECTED;  // row on the page from 1, 0 none
extern LongWord RECONCILER_LASTREGCLICK;
extern LongWord RECONCILER_TICKSPERDOUBLE;
extern bool RECONCILER_REGDONE;
extern LongInt RECONCILER_MAINFULLBALANCE;
extern LongInt RECONCILER_MAINCLRBALANCE;
extern RegViewRec** RECONCILER_FIRSTREGVIEW;
extern IncludeCriteria RECONCILER_REGCRITERIA;
extern FindCriteria RECONCILER_THEFIND;

// ---- The window ----------------------------------------------------------------
void ViewRegister();
void V9REGISTERS_CREATESCRATCHREGISTER();
SmallInt V9REGISTERS_ENTRIESINSCRATCH();
void V9REGISTERS_DOWNLOADREGISTER();
void RECONCILER_UPDATEREGISTERVIEW();
bool RECONCILER_LIMITED();
void V9REGISTERS_REGISTERSCROLLTEXT(ControlHandle control, SmallInt part);
bool V9REGISTERS_SELECTREGLINE(Point where);
bool V9REGISTERS_CLICKINHEADER(Point where);
void V9REGISTERS_CHANGESCRATCH();
void V9REGISTERS_REBUILDREGISTER();
void V9REGISTERS_FIXUPREGCTLS();
bool V9REGISTERS_EXTRALINE();
void V9REGISTERS_SETCRITERIABUTTONS();
bool V9REGISTERS_RETRIEVEWSIZE(SmallInt id, SmallInt& height, SmallInt& width);
void V9REGISTERS_SAVEWINDOWSIZE(DialogPtr dialog, SmallInt id, const Str255& name);
void V9REGISTERS_KILLHANDLES(bool flag);
// The scratch index of the selected row, -1 when none is selected.
LongInt V9REGISTERS_SELECTEDSCRATCHINDEX();

// ---- Limits and find -------------------------------------------------------------
bool V9REGISTERS_VALIDREGINCLUSION(const V9Register& entry);
bool V9REGISTERS_ITSINTHERE(const Str255& pattern, const Str255& text, uint8_t mode);
bool V9REGISTERS_GETLIMITCRITERIA(SmallInt item);
bool V9REGISTERS_GETFINDCRITERIA();
bool V9REGISTERS_VALIDFIND(const V9Register& entry);
SmallInt V9REGISTERS_FINDENTRYINSCRATCH(SmallInt refNum);
void V9REGISTERS_FINDENTRY(bool again);
void V9REGISTERS_GETFINDERPREFS();
void V9REGISTERS_SAVEFINDERPREFS();
void V9REGISTERS_INITCRITERIA();

// ---- Void, delete, print and export ------------------------------------------------
void V9REGISTERS_VOIDENTRY();
void V9REGISTERS_DELETEENTRY();
// The selected row's entry from the scratch copy; false when no row is selected
// or it cannot be read.
bool V9REGISTERS_RETRIEVEREGISTERBLOCK(V9Register& entry);
void V9REGISTERS_UPDATEREGISTERBLOCK(const V9Register& entry);
bool V9REGISTERS_IMPORTANTFLAGCHANGED(const V9Register& a, const V9Register& b);
void V9REGISTERS_INVALCHECKFRAME();
void V9REGISTERS_PRINTREGISTER();
void V9REGISTERS_EXPORTREGISTER();
