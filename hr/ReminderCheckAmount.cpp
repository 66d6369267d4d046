// The amount of a check from a reminder, computed from the pay histories:
// the total of chosen deduction and employer-contribution items over a month,
// a quarter or a day, for the employees of "Master List" (dialog 9108).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "hr/ReminderCheck.h"
#include "hr/ReminderUtils.h"
#include "items/V11VEAssistant.h"
#include "ledgers/Payments.h"
#include "ledgers/YearCloser.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Lists.h"
#include "platform/Menus.h"
#include "platform/Windows.h"
#include "reports/standard/PageFrame.h"
#include "storage/FileSortUtils.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"

// The choice for one computation. REMINDERUTILS_DLLUHANDLES fills it from the selected rows once
// Compute is accepted, REMINDERUTILS_READTHEVAR adds to each total employee by employee, and
// REMINDERUTILS_GETFROMFILES empties it again. REMINDERUTILS_LOADINLISTOFVARS has to come first:
// without its dialog nothing is run.
std::vector<ReminderVarRec> REMINDERUTILS_FIRSTVAR;
SmallInt REMINDERUTILS_W2FWITHLINE = 1;
// Rows below this number count as deductions, the others as employer contributions.
SmallInt REMINDERUTILS_W2FEMPLINE = 0;

namespace {

// The three radio items must stay consecutive and in this order: REMINDERUTILS_GETFROMFILES tests
// them as a range and derives the period kind from the distance to kMonthRadio.
enum : DialogItemIndex {
    kCompute = 1,
    kCancel = 2,
    kMonthRadio = 4,
    kQuarterRadio = 5,
    kDayRadio = 6,
    kMonthPopup = 7,
    kQuarterPopup = 8,
    kDayText = 9,
    kYearText = 11,
    kItemList = 12,
};
// The entry of GLOBALVARIABLES_ALTVREFS that gives the folder of both the master list and the
// employee files.
constexpr int kEmployeesSlot = 1;
constexpr const char* kMasterList = "Master List";

// Null while the dialog is not loaded. The list is let go together with its dialog, so both
// pointers are cleared together.
DialogPtr gDialog = nullptr;
ListHandle gList = nullptr;

// Puts back the starting values of the definitions above; a variable added there needs its line
// here too.
void Reset() {
    REMINDERUTILS_FIRSTVAR.clear();
    REMINDERUTILS_W2FWITHLINE = 1;
    REMINDERUTILS_W2FEMPLINE = 0;
    gDialog = nullptr;
    gList = nullptr;
}
const GlobalReset kResetReminderCheckAmount(&Reset);

// Null when the item has no control; callers test for it and leave that setting alone.
ControlHandle Control(DialogItemIndex item) {
    ControlHandle c = nullptr;
    return GetDialogItemAsControl(gDialog, item, &c) == noErr ? c : nullptr;
}

Str255 ItemText(DialogItemIndex item) {
    Str255 text;
    GetDialogItemText(utilities::DialogItemHandle(gDialog, item), text);
    return text;
}

void SetRadio(DialogItemIndex on) {
    for (DialogItemIndex item : {kMonthRadio, kQuarterRadio, kDayRadio})
        if (ControlHandle c = Control(item)) SetControlValue(c, item == on ? 1 : 0);
}

DialogItemIndex Radio() {
    for (DialogItemIndex item : {kMonthRadio, kQuarterRadio, kDayRadio})
        if (ControlHandle c = Control(item); c && GetControlValue(c)) return item;
    // Reached when no radio button is on or none can be found.
    return kMonthRadio;
}

// A heading is told from an item by the carriage return that REMINDERUTILS_LOADINLISTOFVARS puts
// before its text.
bool IsHeading(SmallInt row) {
    Str255 text;
    SmallInt len = 255;
    // The length goes in as the room in the buffer and comes back as the bytes copied, so an empty
    // cell gives 0 and its first byte is not looked at.
    LGetCell(text.text, &len, Cell{row, 0}, gList);
    return len > 0 && text.text[0] == '\r';
}

// The first selected row, -1 for none.
SmallInt FirstSelected() {
    Cell cell{0, 0};
    return gList && LGetSelect(true, &cell, gList) ? cell.v : SmallInt(-1);
}

void AddRow(const Str255& text) { UTILITIES_SETSTRINGINLIST(gList, Cell{0, 0}, text, true); }

// A click in the list never leaves a heading first among the selected rows.
void KeepHeadingsOut(SmallInt before) {
    // With row 2 selected, a click on heading 0 is undone and row 2 is selected again. Only the
    // first selected row is checked; a heading further down a multiple selection is passed over by
    // REMINDERUTILS_DLLUHANDLES.
    const SmallInt first = FirstSelected();
    if (first < 0 || !IsHeading(first)) return;
    LSetSelect(false, Cell{first, 0}, gList);
    if (before >= 0) LSetSelect(true, Cell{before, 0}, gList);
}

void EnableCompute() {
    if (ControlHandle c = Control(kCompute)) HiliteControl(c, FirstSelected() >= 0 ? 0 : 255);
}

// The year typed, a whole number: 0-49 the 2000s, 50-99 the 1900s, else
// the year itself, from 1904 to 2039. False for any other text.
bool TypedYear(SmallInt& year) {
    LongInt n = 0;
    // The lower limit is 0 so that two-digit years get through. The first-year test has to wait
    // for the expansion: 99 becomes 1999 and passes, while 100 stays 100 and is refused.
    if (!utilities::ReadWholeNumber(ItemText(kYearText), n, 0, utilities::kLastYear)) return false;
    if (n <= 49) n += 2000;
    else if (n <= 99) n += 1900;
    if (n < utilities::kFirstYear) return false;
    year = SmallInt(n);
    return true;
}

// Holds a sum at the limits of LongInt instead of letting it wrap.
LongInt Clamped(int64_t cents) {
    return LongInt(std::clamp<int64_t>(cents, std::numeric_limits<LongInt>::min(), std::numeric_limits<LongInt>::max()));
}

}  // namespace

void REMINDERUTILS_LOADINLISTOFVARS() {
    // Any earlier dialog goes first, so loading again neither leaks it nor keeps old choices.
    REMINDERUTILS_KILLLISTOFVARS();
    gDialog = GetNewDialog(kReminderAmountDialog, nullptr, kFirstWindowOfClass);
    if (!gDialog) return;
    SetDialogDefaultItem(gDialog, kCompute);
    if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(gDialog, kItemList, kBasicListKind, 0))
        gList = CUSTOMLISTS_LISTOFITEM(gDialog, kItemList);
    // Without the defaults the item file names are unknown; the list stays empty and Compute stays
    // dimmed.
    if (gList && GLOBALVARIABLES_THEDEFAULTS) {
        AddRow(Str255("\rDeduction Types:"));
        REMINDERUTILS_W2FWITHLINE = 1;
        for (const IncWithRec& rec : pageframe::ReadItemFile(Str255(TheDefaults().fileNames[kFileDeductionItems])))
            AddRow(Str255(rec.title));
        AddRow(Str255("\rEmployer Types:"));
        // Taken after the heading is added, so it is the row of the first employer item. With
        // three deductions, the headings are rows 0 and 4 and this is 5.
        REMINDERUTILS_W2FEMPLINE = LRowCount(gList);
        for (const IncWithRec& rec : pageframe::ReadItemFile(Str255(TheDefaults().fileNames[kFileEmployerItems])))
            AddRow(Str255(rec.title));
    }
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec today{};
    SecondsToDate(now, &today);
    SetRadio(kMonthRadio);
    if (ControlHandle c = Control(kMonthPopup)) SetControlValue(c, today.month);
    // Months 1 to 3 give 1; November gives 10 / 3 + 1 = 4.
    if (ControlHandle c = Control(kQuarterPopup)) SetControlValue(c, SmallInt((today.month - 1) / 3 + 1));
    Str255 day;
    UTILITIES_DATESTRINGWRAPPER(LongWord(now), 0, day, nullptr);
    SetDialogItemText(utilities::DialogItemHandle(gDialog, kDayText), day);
    SetDialogItemText(utilities::DialogItemHandle(gDialog, kYearText), Str255(std::to_string(today.year)));
}

void REMINDERUTILS_KILLLISTOFVARS() {
    if (gDialog) DisposeDialog(gDialog);
    gDialog = nullptr;
    gList = nullptr;
    REMINDERUTILS_FIRSTVAR.clear();
}

void REMINDERUTILS_DLLUHANDLES() {
    REMINDERUTILS_FIRSTVAR.clear();
    Cell cell{0, 0};
    // LGetSelect looks from the given cell onward and moves it to the selected row found; without
    // the step to the next row below, it would find the same row for ever.
    while (gList && LGetSelect(true, &cell, gList)) {
        const SmallInt r = cell.v;
        // The employer heading lies just below REMINDERUTILS_W2FEMPLINE and would otherwise pass
        // for one more deduction.
        if (!IsHeading(r)) {
            ReminderVarRec node;
            if (r < REMINDERUTILS_W2FEMPLINE) {
                node.kind = kPayItemDeduction;
                node.index = SmallInt(r - REMINDERUTILS_W2FWITHLINE);
            } else {
                node.kind = kPayItemEmployer;
                node.index = SmallInt(r - REMINDERUTILS_W2FEMPLINE);
            }
            REMINDERUTILS_FIRSTVAR.push_back(node);
        }
        ++cell.v;
    }
}

double REMINDERUTILS_READTHEVAR(SmallInt, SmallInt, const FSSpec& employeeFile) {
    int64_t total = 0;
    for (const setprintunit::PostedCheck& check : setprintunit::ReadPayHistory(Str255(employeeFile.name), employeeFile.parID)) {
        // Entries with an empty range in the history file are passed over, as are checks posted
        // outside the period.
        if (check.index.start >= check.index.end || !REMINDERUTILS_THISDATEINCLUDED(check.index.postingDate)) continue;
        for (const YTDRecord& row : check.rows)
            for (ReminderVarRec& node : REMINDERUTILS_FIRSTVAR) {
                if (row.kind != node.kind || row.item != node.index) continue;
                // Widened before adding, so that three large amounts cannot overflow.
                const int64_t value = int64_t(row.amount) + row.amount2 + row.amount3;
                // Only the total kept per item is clamped; the returned sum is carried in 64 bits.
                node.total = Clamped(int64_t(node.total) + value);
                total += value;
            }
    }
    return double(total) / 100.0;
}

double REMINDERUTILS_CKGETAMOUNT(bool, const FSSpec& listFile) {
    double total = 0;
    for (const EZEntryRec& entry : yearcloser::EmployeesOf(Str255(listFile.name))) {
        FSSpec employee{};
        employee.parID = GLOBALVARIABLES_ALTVREFS[kEmployeesSlot];
        // The name in the master list is also the name of the employee's file.
        employee.name = Str63(Str255(entry.name));
        total += REMINDERUTILS_READTHEVAR(0, 0, employee);
    }
    return total;
}

void REMINDERUTILS_GETFROMFILES(bool flag, TEHandle amountField) {
    REMINDERUTILS_FIRSTVAR.clear();
    if (!gDialog) return;
    WindowPtr window = GetDialogWindow(gDialog);
    ShowWindow(window);
    SelectWindow(window);
    EnableCompute();
    utilities::ModalEventOptions options;
    bool computed = false;
    for (;;) {
        // Taken before the event, because a click changes the selection before it is reported.
        const SmallInt before = FirstSelected();
        const DialogItemIndex item = utilities::NextModalDialogItem(gDialog, options);
        if (item == kCancel) break;
        if (item >= kMonthRadio && item <= kDayRadio) SetRadio(item);
        if (item == kItemList) KeepHeadingsOut(before);
        EnableCompute();
        if (item != kCompute || FirstSelected() < 0) continue;
        const DialogItemIndex kind = Radio();
        SmallInt year = 0;
        // A day carries its own year, so the year field is checked for a month or a quarter only.
        // A refused entry leaves the dialog open.
        if (kind != kDayRadio && !TypedYear(year)) {
            utilities::StopMessage(Str255("The year must be a whole number from 1904 to 2039, or its last two digits."));
            SelectDialogItemText(gDialog, kYearText, 0, 32767);
            continue;
        }
        if (kind == kDayRadio) {
            DateTimeRec date{};
            const Str255 text = ItemText(kDayText);
            if (!UTILITIES_MYSTRINGTODATE(text, date)) {
                utilities::StopMessage(Str255("I can't turn \"" + text.utf8() +
                                              "\" into a valid date.   Please use the MM/DD/YY format."));
                continue;
            }
            unsigned long secs = 0;
            DateToSeconds(&date, &secs);
            REMINDERUTILS_DLDATE = LongWord(secs);
        }
        // Month is 1, quarter 2 and day 3. The period must be set before the histories are read,
        // since REMINDERUTILS_READTHEVAR tests each posting date against it.
        REMINDERUTILS_WHICHDL = SmallInt(kind - kMonthRadio + 1);
        if (ControlHandle c = Control(kMonthPopup)) REMINDERUTILS_DLMONTH = GetControlValue(c);
        if (ControlHandle c = Control(kQuarterPopup)) REMINDERUTILS_DLQUARTER = GetControlValue(c);
        if (kind != kDayRadio) REMINDERUTILS_DLYEAR = year;
        computed = true;
        break;
    }
    if (computed) {
        REMINDERUTILS_DLLUHANDLES();
        if (!REMINDERUTILS_FIRSTVAR.empty()) {
            FSSpec master{};
            master.parID = GLOBALVARIABLES_ALTVREFS[kEmployeesSlot];
            master.name = Str63(kMasterList);
            Str255 text;
            UTILITIES_REALTOSTRING(REMINDERUTILS_CKGETAMOUNT(flag, master), text, 2);
            if (amountField) TESetText(text.text, long(text.size()), amountField);
            REMINDERUTILS_FIRSTVAR.clear();
        }
    }
    // Hidden, not disposed of: the selection and the period are still there at the next run, until
    // REMINDERUTILS_KILLLISTOFVARS.
    HideWindow(window);
}
