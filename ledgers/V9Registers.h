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
#include <vector>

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
    int64_t balance;   // the running balance after the entry, cents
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
extern int64_t RECONCILER_MAINFULLBALANCE;
extern int64_t RECONCILER_MAINCLRBALANCE;
extern RegViewRec** RECONCILER_FIRSTREGVIEW;
extern IncludeCriteria RECONCILER_REGCRITERIA;
extern FindCriteria RECONCILER_THEFIND;

// ---- The window ----------------------------------------------------------------
void ViewRegister();
void V9REGISTERS_CREATESCRATCHREGISTER();
// The number of entries in the scratch copy (0 when it is missing).
LongInt V9REGISTERS_ENTRIESINSCRATCH();
// Opens the scratch copy's data fork (fsRdPerm, fsRdWrPerm ...); the platform's code.
OSErr OpenRegisterScratch(SmallInt& refNum, SignedByte permission);
// Entry index (from 0) of the scratch copy, in host order; false when there is none.
bool ReadScratchEntry(LongInt index, V9Register& entry);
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
// From the file's mark: the index (from 1) of the first matching entry, -1 for none.
LongInt V9REGISTERS_FINDENTRYINSCRATCH(SmallInt refNum);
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

// The "Payroll Log" lines of changes to register entries.
namespace v9registers {
// How an entry is named in the log: its number (or mark), date, payee, kind and amount.
std::string EntryLogText(const V9Register& entry);
// Appends "<what> <entry> in "<register>" by <who is signed in>" to the log.
void LogEntryChange(const std::string& what, const V9Register& entry);
// Tells the person how a change to the entry of the current register ended:
// "The check register "<name>" was written: the <entry> <done>.", or why
// nothing was (err).
void TellEntryChange(const V9Register& entry, const std::string& done, OSErr err);
}  // namespace v9registers

// ---- Pieces of the window shared by its source files and its tests --------------
namespace v9registers {
// The running balance (64 bits) of each entry of the scratch copy, by its index.
extern std::vector<int64_t> gScratchBalances;
// The dialog items of the window.
enum : DialogItemIndex {
    kDoneItem = 1,
    kShowClearedItem = 2,
    kShowUnclearedItem = 3,
    kShowPaychecksItem = 4,
    kShowDepositsItem = 5,
    kShowWithdrawalsItem = 6,
    kTwoLinesItem = 7,
    kAmountLimitItem = 9,
    kDateLimitItem = 10,
    kNumberLimitItem = 11,
    kDescriptionLimitItem = 12,
    kMemoLimitItem = 13,
    kFindItem = 14,
    kVoidItem = 15,
    kNewEntryItem = 16,
    kEditEntryItem = 17,
    kDeleteEntryItem = 18,
    kReconcileItem = 19,
    kPrintItem = 20,
    kBalanceBoxItem = 21,
    kScrollBarItem = 22,
    kListItem = 23,
    kVoidsOnlyItem = 24,
};
constexpr SmallInt kRegisterDialog = 400;
constexpr SmallInt kColumnTitlesStrings = 400;
constexpr SmallInt kMinimumWidth = 516;
constexpr SmallInt kMinimumHeight = 393;
// The icon buttons report their item number plus this as their command.
constexpr SmallInt kIconCommandBase = 4000;

// The row drawn for an entry.
RegViewRec RowOf(const V9Register& entry);
// The scratch index of the first visible row and the scroll maximum
// (max(0, entries - lines per page)); they are LongInt whatever the scroll
// bar can hold.
LongInt FirstVisibleIndex();
LongInt ScrollMaximum();
LongInt ScrollMaximumFor(LongInt entries);
void SetScrollMaximum(LongInt maximum);
void SetTopRow(LongInt top);
// After the scroll bar's thumb was dragged: the first visible index that its value stands for.
void TakeTopRowFromControl();
// The number text of the list and the printout: the number above 0, else
// "DD", "EFTPS" or "Efiled" by flag bits 9, 8, 10, else empty.
Str255 NumberText(const V9Register& entry);
Str255 NumberText(LongInt number, LongInt flags);
// The rectangle of row (from 1) on the page.
Rect RowRect(SmallInt row);
// Invalidates the list rows (below the title row, the right edge less rightInset, inset by 1).
void InvalRowsArea(SmallInt rightInset);
// The window's Void, Edit Entry and Delete Entry buttons on or off.
void EnableEntryButtons(bool on);
// Selects row (from 1, 0 for none) on the page, inverting the old and the new row.
void SelectRow(SmallInt row);
WindowPtr RegisterWindow();
// The item's command of the event loop (as a click on it).
void DoItem(DialogItemIndex item, EventModifiers modifiers);
}  // namespace v9registers
