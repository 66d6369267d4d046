// The accrued-hours settings window: the income source, accrual rule, yearly
// reset and grant, cap, balance and worked remainder of the four kinds, for
// the current employee or the company's defaults. Nothing is written, and no
// income item is given to the employee, until OK; then both reach the files.
#include <algorithm>
#include <string>
#include <string_view>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "benefits/BenefitFiles.h"
#include "benefits/HoursCalculators.h"
#include "calc/JobCosting.h"
#include "company/DiskUtils.h"
#include "items/V11VEAssign.h"
#include "items/V11VariableEditors.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Windows.h"
#include "storage/PayrollVariables.h"
#include "ui/Help.h"
#include "ui/Utilities.h"

namespace {

using utilities::DialogItemString;
using utilities::SetDialogItemString;

// The window edits a private copy of the slots, held in s with the dialog and the kind on show.
// FILLWINDOW moves a slot into the controls and DLWINDOW reads it back; changing the kind runs the
// second, then the first, so edits of several kinds gather in the copy. OK passes the copy to
// HOURSCALCULATORS_HOURSINMEM, adds missing income items and saves, and the window closes only if
// the save succeeds. The FILLWINDOW, DLWINDOW, SETUPFORHOLIDAY and BUILDINCOMESOURCESMENU
// functions take the dialog from s, so they belong between its creation and disposal in
// HOURSCALCULATORS_HOURSCONFIGURATION.
constexpr SmallInt kSettingsDialog = 9402;
constexpr SmallInt kDateDialog = 9406;
constexpr SmallInt kBadDateAlert = 9451;
constexpr SmallInt kSourcesMenuFirst = 4;  // income source k is item k + 4
// The least threshold, in thousandths of an hour: with it a check of up to
// 327 hours stays within the count of thresholds one check can earn.
constexpr LongInt kLeastThreshold = 10;

enum : DialogItemIndex {
    kOK = 1, kCancel = 2, kKindPopup = 4, kSourcePopup = 6, kAmount = 8, kUnitPopup = 9, kThreshold = 11,
    kMethodPopup = 12, kResetBox = 14, kResetPopup = 16, kGrantBox = 17, kResetBalance = 18, kGrantAmount = 19,
    kMaximum = 20, kGrantPopup = 21, kBalance = 24, kRemainder = 25, kHidden1 = 27, kHidden2 = 28, kCapBox = 30,
    kTakenBox = 32, kHelpItem = 33, kSecondLabel = 34, kSecondPopup = 35, kHolidayNote = 37,
};

// Shifted as an unsigned number, so that the top bit can be formed without overflowing a signed
// one.
LongInt Bit(int n) { return LongInt(uint32_t(1) << n); }
bool HasBit(LongInt word, int n) { return (uint32_t(word) >> n) & 1u; }

// The state of one opening of the window. recs is indexed by slot number with entry 0 unused,
// matching HOURSCALCULATORS_HOURSINMEM, so the two arrays can be copied whole. slot is the kind
// now in the controls, which is where DLWINDOW's values must go.
struct Settings {
    DialogPtr dialog = nullptr;
    bool defaults = false;
    CalcHoursRec recs[kAccruedHoursSlots + 1]{};
    SmallInt slot = 1;
};

// Gives nil for a missing dialog or an item that is not a control; Value then reads 0 and SetValue
// does nothing.
ControlHandle Control(DialogPtr d, DialogItemIndex item) {
    ControlHandle c = nullptr;
    if (!d || GetDialogItemAsControl(d, item, &c) != noErr) return nullptr;
    return c;
}
SmallInt Value(DialogPtr d, DialogItemIndex item) { return Control(d, item) ? GetControlValue(Control(d, item)) : 0; }
void SetValue(DialogPtr d, DialogItemIndex item, SmallInt value) {
    if (ControlHandle c = Control(d, item)) {
        // A control limits its value to its maximum, so the maximum is raised first. Otherwise a
        // source beyond the end of the menu would turn into another one when the window is read
        // back.
        if (GetControlMaximum(c) < value) SetControlMaximum(c, value);
        SetControlValue(c, value);
    }
}
Str255 Fixed(LongInt value, SmallInt decimals) {
    Str255 text;
    UTILITIES_DOLLARTOSTRING(value, text, decimals);
    return text;
}
// A rate or hours field's value: two decimals, more only where they count.
Str255 FieldText(LongInt value, SmallInt decimals) {
    Str255 text;
    UTILITIES_DOLLARTOFIELDTEXT(value, text, decimals);
    return text;
}

// The date item of a date choice's bits (first bit 16 or 26), and back.
SmallInt DateItem(LongInt flags, int firstBit) {
    // Position i is the date choice, the entry its popup item: choice 2 is item 4. The search runs
    // from the highest bit down, so the last choice wins if several bits are set, and with none
    // set the first item is shown.
    static constexpr SmallInt kItems[] = {1, 2, 4, 6};
    for (int i = 3; i >= 0; --i)
        if (HasBit(flags, firstBit + i)) return kItems[i];
    return 1;
}
// The reverse of DateItem. An item without a choice of its own, such as 3 or 5, counts as choice
// 0.
int DateChoice(SmallInt item) { return item == 2 ? 1 : item == 4 ? 2 : item == 6 ? 3 : 0; }

// January 1 of a year, or the hire date's month and day in it, at midnight.
LongWord DateInYear(int year, int month, int day) {
    DateTimeRec d{};
    d.year = SmallInt(year);
    d.month = SmallInt(month);
    d.day = SmallInt(day);
    unsigned long secs = 0;
    DateToSeconds(&d, &secs);
    return LongWord(secs);
}
// Choices 0 to 2 are worked out from the clock whenever the window's fields are read. The last
// choice hands back the date passed in, which is how a date from the date dialog or from the file
// is kept.
LongWord ChosenDate(int choice, LongWord typed) {
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec today{};
    SecondsToDate(now, &today);
    switch (choice) {
        case 0: return DateInYear(today.year + 1, 1, 1);
        case 1: return DateInYear(today.year, 1, 1);
        case 2: {
            LongWord hired = 0;
            if (GLOBALVARIABLES_MAINBLOCK) hired = (**TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK)).hireDate;
            DateTimeRec h{};
            SecondsToDate(hired, &h);
            // January 1 stands in when the hire date yields no month or day.
            return DateInYear(today.year + 1, h.month ? h.month : 1, h.day ? h.day : 1);
        }
        default: return typed;
    }
}

void FillSourcesMenu(MenuRef menu) {
    if (!menu) return;
    while (CountMenuItems(menu) >= kSourcesMenuFirst) DeleteMenuItem(menu, CountMenuItems(menu));
    // Item definitions are appended from index 0 without gaps, up to the first that cannot be
    // read. Skipping one would break the fixed link between menu item and source index on which
    // SourceItem and SourceOf depend.
    for (SmallInt index = 0;; ++index) {
        IncWithRec item{};
        if (diskutils::ReadItemDefinition(kItemIncome, index, item) != noErr) break;
        // AppendMenu treats characters such as a semicolon, slash or parenthesis as commands, so a
        // plain placeholder is added and the real title set afterwards, which takes it literally.
        AppendMenu(menu, Str255("x"));
        SetMenuItemText(menu, CountMenuItems(menu), Str255(item.title));
    }
}

// No source is item 1, source 0 is item 4 and source 3 is item 7.
SmallInt SourceItem(SmallInt source) { return source < 0 ? SmallInt(1) : SmallInt(source + kSourcesMenuFirst); }
// Items 1 to 3 are not sources and all give kNoIncomeSource. That covers item 2, which opens the
// income editor, and the 0 that Value returns for a missing control.
SmallInt SourceOf(SmallInt item) { return item <= 1 || item < kSourcesMenuFirst ? kNoIncomeSource : SmallInt(item - kSourcesMenuFirst); }

// Method 4 is the fixed amount per paycheck, which has no threshold to enter. It must run after
// anything that changes the method or shows the field again.
void ShowThreshold(DialogPtr d) {
    if (Value(d, kMethodPopup) == 4) HideDialogItem(d, kThreshold);
    else ShowDialogItem(d, kThreshold);
}

}  // namespace

namespace {
Settings s;
void ResetSettings() { s = Settings{}; }
const GlobalReset kResetSettings(&ResetSettings);
}  // namespace

// Fills the controls from the private copy, not from the file, so unsaved edits of a kind reappear
// when it is chosen again. The date dialog's dates have no field here; they stay in the record.
void HOURSCALCULATORS_HOURSCONFIGURATION_FILLWINDOW(SmallInt slot) {
    DialogPtr d = s.dialog;
    const CalcHoursRec& r = s.recs[slot];
    SetValue(d, kSourcePopup, SourceItem(r.incomeSource));
    // The second source of a kind sits four slots further on: Sick is slot 2, its second source
    // slot 6.
    if (GLOBALVARIABLES_G_CUSTOMERVARIANTON) SetValue(d, kSecondPopup, SourceItem(s.recs[slot + 4].incomeSource));
    SetDialogItemString(d, kAmount, FieldText(r.accrualAmount, 5));
    // Starts at the first item, so a record with no unit bit shows hours; the method below
    // likewise falls back to hours worked. If several bits are set, the highest is shown.
    SmallInt unit = 1;
    for (int b = 0; b < 3; ++b)
        if (HasBit(r.flags, hrAmountInHours + b)) unit = SmallInt(b + 1);
    SetValue(d, kUnitPopup, unit);
    SetDialogItemString(d, kThreshold, FieldText(r.accrualThreshold, 5));
    SmallInt method = 1;
    for (int b = 0; b < 4; ++b)
        if (HasBit(r.flags, hrPerHoursWorked + b)) method = SmallInt(b + 1);
    SetValue(d, kMethodPopup, method);
    utilities::SetCheckBox(d, kResetBox, HasBit(r.flags, hrResetOn));
    utilities::SetCheckBox(d, kGrantBox, HasBit(r.flags, hrGrantOn));
    utilities::SetCheckBox(d, kCapBox, HasBit(r.flags, hrCapOn));
    utilities::SetCheckBox(d, kTakenBox, HasBit(r.flags, hrTakenCountsAsWorked));
    SetValue(d, kResetPopup, DateItem(r.flags, hrResetNextJan1));
    SetValue(d, kGrantPopup, DateItem(r.flags, hrGrantNextJan1));
    SetDialogItemString(d, kResetBalance, Fixed(r.resetBalance, 2));
    SetDialogItemString(d, kGrantAmount, Fixed(r.grantAmount, 2));
    SetDialogItemString(d, kMaximum, Fixed(r.maximumBalance, 2));
    SetDialogItemString(d, kBalance, Fixed(r.balance, 2));
    SetDialogItemString(d, kRemainder, Fixed(r.workedRemainder, 3));
    ShowThreshold(d);
}

// Reads the controls into the given slot of the private copy. False means a number was refused,
// and the caller must then neither close the window nor show another kind.
bool HOURSCALCULATORS_HOURSCONFIGURATION_DLWINDOW(SmallInt slot) {
    DialogPtr d = s.dialog;
    // Every number is read strictly before anything is taken; a field that
    // is refused is named and selected, and the settings stay as they were.
    const struct {
        DialogItemIndex item;
        int decimals;
        const char* name;
    } numbers[] = {{kAmount, 5, "accrual amount"}, {kThreshold, 5, "threshold"},  {kResetBalance, 2, "reset balance"},
                   {kGrantAmount, 2, "grant amount"}, {kMaximum, 2, "maximum balance"}, {kBalance, 2, "balance"},
                   {kRemainder, 3, "hours worked toward the next accrual"}};
    for (const auto& n : numbers) {
        const Str255 text = DialogItemString(d, n.item);
        LongInt value = 0;
        // A field of nothing but spaces passes this test and goes on to UTILITIES_STRINGTODOLLAR
        // below like the others.
        if (text.bytes().find_first_not_of(' ') == std::string_view::npos ||
            utilities::ReadFixedPoint(text, n.decimals, value))
            continue;
        utilities::StopMessage(Str255("The " + std::string(n.name) + " \"" + text.utf8() +
                                      "\" is not a number the setting can hold.  Please type a number such as 1.5."));
        SelectDialogItemText(d, n.item, 0, 32767);
        return false;
    }
    CalcHoursRec& r = s.recs[slot];
    r.incomeSource = SourceOf(Value(d, kSourcePopup));
    if (GLOBALVARIABLES_G_CUSTOMERVARIANTON) s.recs[slot + 4].incomeSource = SourceOf(Value(d, kSecondPopup));
    // Changes are made on a copy of the flags, group by group, so bits the window does not show
    // come through unchanged.
    LongInt f = r.flags;
    f &= ~(Bit(hrAmountInHours) | Bit(hrAmountInDays) | Bit(hrAmountInWeeks));
    // Popup items 1 to 3 are bits 10 to 12. The clamp keeps a missing control, read as 0, from
    // setting bit 9, and guarantees exactly one unit bit after the group was cleared.
    f |= Bit(9 + std::clamp<SmallInt>(Value(d, kUnitPopup), 1, 3));
    r.accrualAmount = UTILITIES_STRINGTODOLLAR(DialogItemString(d, kAmount), 5);
    f &= ~(Bit(hrPerHoursWorked) | Bit(hrPerDaysWorked) | Bit(hrPerWeeksWorked) | Bit(hrPerPaycheck));
    // The same pattern for items 1 to 4 and bits 0 to 3, so method 4 sets hrPerPaycheck.
    f |= Bit(std::clamp<SmallInt>(Value(d, kMethodPopup), 1, 4) - 1);
    r.accrualThreshold = UTILITIES_STRINGTODOLLAR(DialogItemString(d, kThreshold), 5);
    f = utilities::CheckBoxOn(d, kResetBox) ? (f | Bit(hrResetOn)) : (f & ~Bit(hrResetOn));
    const int reset = DateChoice(Value(d, kResetPopup));
    f &= ~(Bit(16) | Bit(17) | Bit(18) | Bit(19));
    f |= Bit(16 + reset);
    // The stored date goes in as the typed one, so it survives only under the typed choice.
    r.resetDate = ChosenDate(reset, r.resetDate);
    r.resetBalance = UTILITIES_STRINGTODOLLAR(DialogItemString(d, kResetBalance), 2);
    f = utilities::CheckBoxOn(d, kGrantBox) ? (f | Bit(hrGrantOn)) : (f & ~Bit(hrGrantOn));
    const int grant = DateChoice(Value(d, kGrantPopup));
    f &= ~(Bit(26) | Bit(27) | Bit(28) | Bit(29));
    f |= Bit(26 + grant);
    r.grantDate = ChosenDate(grant, r.grantDate);
    f = utilities::CheckBoxOn(d, kTakenBox) ? (f | Bit(hrTakenCountsAsWorked)) : (f & ~Bit(hrTakenCountsAsWorked));
    r.grantAmount = UTILITIES_STRINGTODOLLAR(DialogItemString(d, kGrantAmount), 2);
    f = utilities::CheckBoxOn(d, kCapBox) ? (f | Bit(hrCapOn)) : (f & ~Bit(hrCapOn));
    r.maximumBalance = UTILITIES_STRINGTODOLLAR(DialogItemString(d, kMaximum), 2);
    r.balance = UTILITIES_STRINGTODOLLAR(DialogItemString(d, kBalance), 2);
    r.workedRemainder = UTILITIES_STRINGTODOLLAR(DialogItemString(d, kRemainder), 3);
    r.flags = f;
    return true;
}

// The Holiday kind shows a note in place of the accrual settings, leaving the items below 7, among
// them the kind and source popups. The hidden controls keep their values and DLWINDOW still reads
// them, so the Holiday record's other settings are carried through unchanged.
void HOURSCALCULATORS_HOURSCONFIGURATION_SETUPFORHOLIDAY(bool isHoliday) {
    DialogPtr d = s.dialog;
    for (DialogItemIndex item = 7; item <= 36; ++item) {
        if (item == kHelpItem || item == kHidden1 || item == kHidden2) continue;
        const bool second = item == kSecondLabel || item == kSecondPopup;
        if (isHoliday || (second && !GLOBALVARIABLES_G_CUSTOMERVARIANTON) || (item > 32 && item != 36 && !second))
            HideDialogItem(d, item);
        else
            ShowDialogItem(d, item);
    }
    // The loop has just shown the threshold along with the rest, so it must be hidden again for
    // the paycheck method.
    if (!isHoliday) ShowThreshold(d);
    isHoliday ? ShowDialogItem(d, kHolidayNote) : HideDialogItem(d, kHolidayNote);
}

void HOURSCALCULATORS_HOURSCONFIGURATION_BUILDINCOMESOURCESMENU() {
    for (DialogItemIndex item : {kSourcePopup, kSecondPopup})
        if (ControlHandle c = Control(s.dialog, item)) {
            MenuRef menu = GetControlPopupMenuHandle(c);
            FillSourcesMenu(menu);
            // The maximum follows the rebuilt menu, so that newly listed sources can be chosen and
            // the last item can be found through the control's maximum.
            if (menu) SetControlMaximum(c, CountMenuItems(menu));
        }
}

// Searches the current employee's income chain in memory. Items of kind 8 are passed over, so one
// that happens to carry the same index does not count as an assignment.
bool HOURSCALCULATORS_HOURSCONFIGURATION_INCOMENOTASSIGNED(SmallInt index) {
    for (RecInMemHndl h = GLOBALVARIABLES_FIRSTINCOME; h; h = (**h).next)
        if ((**h).rec.kind != 8 && (**h).rec.itemIndex == index) return false;
    return true;
}

// Adds the income item to the employee twice over: at the end of the chain in memory and in his
// file. It does not look for an existing one, so callers must first ask INCOMENOTASSIGNED, or the
// item appears twice. An unreadable definition or lack of memory ends it before the chain or file
// is touched.
void HOURSCALCULATORS_HOURSCONFIGURATION_ASSIGNSPECTYPE(SmallInt index) {
    IncWithRec definition{};
    if (diskutils::ReadItemDefinition(kItemIncome, index, definition) != noErr) return;
    auto node = reinterpret_cast<RecInMemHndl>(NewHandleClear(Size(sizeof(RecInMem))));
    if (!node) return;
    // The company's override of the source becomes the employee's.
    const IncomeOverrideRec companyOverride =
        JOBCOSTING_RETURNINCOMEOVERRIDE(SmallInt(definition.overrideID), true, Str255());
    SmallInt overrideId = 0;
    // The employee gets an override entry of his own instead of sharing the company's number;
    // without a company override the number stays 0.
    if (definition.overrideID != 0) JOBCOSTING_UPDATEINCOMEOVERRIDE(overrideId, false, companyOverride);
    DISKUTILS_BLANKRECINMEMHNDL(node);
    // A direct reference into a relocatable block, so nothing that might move memory may be called
    // while n is in use. The override calls and the blanking come earlier for that reason.
    RecInMem& n = **node;
    n.rec.kind = kItemIncome;
    n.rec.itemIndex = index;
    n.rec.methodWord = definition.methodWord;
    n.rec.amount = definition.amount;
    n.rec.limitOrFactor = definition.limit;
    n.rec.table = definition.fileName;
    n.rec.typeWord = definition.typeWord;
    n.rec.taxItemID = definition.taxTableID;
    n.rec.overrideID = overrideId;
    n.rec.claims = 0;
    n.rec.extra = 0;
    n.title = definition.title;
    n.entryUnits = 0;
    if (!HasBit(definition.typeWord, 1)) n.entryValue = definition.amount;
    n.next = nullptr;
    // Walks to the empty link at the end, which is GLOBALVARIABLES_FIRSTINCOME itself for an empty
    // chain, so the first item needs no special case. The pointer lies inside a handle's block and
    // is good only until memory moves.
    RecInMemHndl* link = &GLOBALVARIABLES_FIRSTINCOME;
    while (*link) link = &(***link).next;
    *link = node;
    // The employee's file has it when the window closes, as the hours
    // settings: the pay run reads him from the file.
    const OtherRecord setting = n.rec;  // a copy: a write may move handles
    V11VEASSISTANT_APPENDEMPLOYEESETTING(benefitfiles::FileTableEntry(kFileEmployee), setting);
    // A starting amount is also recorded as a pay change from 0, in cents: 12.5 is entered as
    // 1250. An amount of 0 leaves no entry, and without memory for the entry the item is still
    // assigned.
    if (definition.amount != 0) {
        auto change = reinterpret_cast<PayChangeNodeHndl>(NewHandleClear(Size(sizeof(PayChangeNode))));
        if (change) {
            unsigned long now = 0;
            GetDateTime(&now);
            DateTimeRec d{};
            SecondsToDate(now, &d);
            // The time of day is fixed, so entries made on the same day carry the same date value.
            d.hour = d.minute = d.second = 1;
            unsigned long at = 0;
            DateToSeconds(&d, &at);
            (**change).rec.date = LongWord(at);
            (**change).rec.oldAmount = 0;
            (**change).rec.newAmount = UTILITIES_ROUND(definition.amount * 100.0);
            (**change).rec.item = definition.title;
            PayChangeNodeHndl* tail = &GLOBALVARIABLES_FIRSTPAYCHANGE;
            while (*tail) tail = &(***tail).next;
            *tail = change;
        }
    }
}

// The word is placed in the dialog's text through ParamText, which has to come before the dialog
// is created and drawn. On Cancel, or if the dialog cannot be opened, date keeps its value, so a
// caller may pass a reference to the live setting.
bool HOURSCALCULATORS_GETOTHERDATE(const Str255& word, LongWord& date) {
    ParamText(word, Str255(), Str255(), Str255());
    DialogPtr d = GetNewDialog(kDateDialog, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    SetPortWindowPort(GetDialogWindow(d));
    SetDialogDefaultItem(d, 1);
    if (date != 0) SetDialogItemString(d, 4, utilities::ShortDateText(date));
    SelectDialogItemText(d, 4, 0, 32767);
    bool ok = false;
    for (;;) {
        DialogItemIndex item = 0;
        ModalDialog(nullptr, &item);
        if (item == 2) break;
        if (item != 1) continue;
        LongWord typed = 0;
        // The text is read into a local value first. A bad date raises the alert and leaves the
        // dialog open with the text selected for retyping.
        if (!UTILITIES_STRINGTOSECONDS(DialogItemString(d, 4), typed)) {
            StopAlert(kBadDateAlert, nullptr);
            SelectDialogItemText(d, 4, 0, 32767);
            continue;
        }
        date = typed;
        ok = true;
        break;
    }
    DisposeDialog(d);
    return ok;
}

void HOURSCALCULATORS_HOURSCONFIGURATION(SmallInt kind, SmallInt incomeIndex) {
    s = Settings{};
    s.slot = kind >= 1 && kind <= kAccruedHoursKinds ? kind : SmallInt(1);
    Cell cell{0, 0};
    // LGetSelect searches onward from the first cell, so a selected row anywhere in the list means
    // the current employee. Without a list or a selection the company's defaults are edited.
    s.defaults = !(GLOBALVARIABLES_EZEMPLIST && LGetSelect(true, &cell, GLOBALVARIABLES_EZEMPLIST));
    HOURSCALCULATORS_LOADHOURSFROMFILE(s.defaults, true);
    // From here the edits go to the copy, because HOURSCALCULATORS_HOURSINMEM is overwritten by
    // whichever load comes next.
    std::copy(std::begin(HOURSCALCULATORS_HOURSINMEM), std::end(HOURSCALCULATORS_HOURSINMEM), std::begin(s.recs));
    s.dialog = GetNewDialog(kSettingsDialog, nullptr, kFirstWindowOfClass);
    if (!s.dialog) return;
    DialogPtr d = s.dialog;
    WindowPtr window = GetDialogWindow(d);
    SetPortWindowPort(window);
    SetDialogDefaultItem(d, kOK);
    for (DialogItemIndex item : {kHolidayNote, kHidden1, kHidden2}) HideDialogItem(d, item);
    if (!GLOBALVARIABLES_G_CUSTOMERVARIANTON) {
        HideDialogItem(d, kSecondLabel);
        HideDialogItem(d, kSecondPopup);
    }
    {
        Str255 title;
        GetWTitle(window, title);
        if (s.defaults) {
            title += " (Defaults)";
        } else {
            Str255 name;
            if (GLOBALVARIABLES_MAINBLOCK) name = Str255((**TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK)).name);
            title = Str255(title.utf8() + " for \"" + name.utf8() + "\"");
        }
        SetWTitle(window, title);
    }
    HOURSCALCULATORS_HOURSCONFIGURATION_BUILDINCOMESOURCESMENU();
    // Set in the copy before the window is filled, so the popup shows it at once and Cancel still
    // discards it. The menu was built first, so the source's item exists by then.
    if (incomeIndex >= 0) s.recs[s.slot].incomeSource = incomeIndex;
    SetValue(d, kKindPopup, s.slot);
    HOURSCALCULATORS_HOURSCONFIGURATION_FILLWINDOW(s.slot);
    HOURSCALCULATORS_HOURSCONFIGURATION_SETUPFORHOLIDAY(s.slot == kHoursHoliday);
    ShowWindow(window);
    SelectDialogItemText(d, kAmount, 0, 32767);

    // The popup values as of the last event, indexed by item number. A popup has already changed
    // when ModalDialog returns, so this is the sole record of what to restore if the income editor
    // or the date dialog is cancelled. It is refreshed at the end of each pass.
    SmallInt previous[40] = {};
    auto note = [&] {
        for (DialogItemIndex item : {kSourcePopup, kSecondPopup, kResetPopup, kGrantPopup, kKindPopup})
            previous[item] = Value(d, item);
    };
    note();
    for (bool done = false; !done;) {
        DialogItemIndex item = 0;
        ModalDialog(nullptr, &item);
        switch (item) {
            case kOK: {
                if (!HOURSCALCULATORS_HOURSCONFIGURATION_DLWINDOW(s.slot)) break;
                // A threshold too small for the count of one check is refused.
                bool refused = false;
                for (SmallInt k = 1; k <= kAccruedHoursKinds && !refused; ++k) {
                    const CalcHoursRec& r = s.recs[k];
                    // A threshold of 0 is allowed, since it simply earns nothing, and paycheck
                    // accrual does not use one. All four kinds are checked, not just the one on
                    // show.
                    if (HasBit(r.flags, hrPerPaycheck) || r.accrualThreshold == 0) continue;
                    const int factor = HasBit(r.flags, hrPerWeeksWorked) ? 40 : HasBit(r.flags, hrPerDaysWorked) ? 8 : 1;
                    // From five decimals in the method's unit to thousandths of an hour, rounded:
                    // 0.01 hour is 1000, giving 1050 / 100 = 10, which passes. 0.00125 day is 125
                    // times 8 and passes too, while 0.009 hour gives 9 and is refused, as is a
                    // negative threshold.
                    const int64_t thousandths = (int64_t(r.accrualThreshold) * factor + 50) / 100;
                    if (thousandths < kLeastThreshold) refused = true;
                }
                if (refused) {
                    utilities::StopMessage(Str255("An accrual threshold must be at least 0.01 hour."));
                    break;
                }
                // The save writes HOURSCALCULATORS_HOURSINMEM, so the copy has to be put there
                // first.
                std::copy(std::begin(s.recs), std::end(s.recs), std::begin(HOURSCALCULATORS_HOURSINMEM));
                // The employee is given the income items of his kinds, now that they are his.
                if (!s.defaults) {
                    const SmallInt slots = GLOBALVARIABLES_G_CUSTOMERVARIANTON ? kAccruedHoursSlots : kAccruedHoursKinds;
                    for (SmallInt k = 1; k <= slots; ++k) {
                        const SmallInt source = s.recs[k].incomeSource;
                        // Asked afresh for each slot, so two kinds sharing a source add the item
                        // once, and pressing OK again after a failed save does not add it a second
                        // time.
                        if (source >= 0 && HOURSCALCULATORS_HOURSCONFIGURATION_INCOMENOTASSIGNED(source))
                            HOURSCALCULATORS_HOURSCONFIGURATION_ASSIGNSPECTYPE(source);
                    }
                }
                if (GLOBALVARIABLES_EZDATAHANDLE && GetHandleSize(GLOBALVARIABLES_EZDATAHANDLE) >= Size(sizeof(VOVudDLogRec)))
                    TheTabData().changed = true;
                // A save that fails is told, and the dialog stays for another try or Cancel.
                done = HOURSCALCULATORS_SAVEHOURSTELLING(s.defaults) == noErr;
                break;
            }
            case kCancel: done = true; break;
            case kHelpItem:
                // The window steps aside while the help window is open.
                HideWindow(window);
                HELP_BRINGUPHELP(d, kHelpItem, true, 165);
                ShowWindow(window);
                SelectWindow(window);
                SetPortWindowPort(window);
                break;
            case kKindPopup: {
                const SmallInt now = Value(d, kKindPopup);
                if (now == s.slot) break;
                // The old kind's fields are stored before s.slot changes; otherwise they would be
                // lost or land in the new kind. If one is refused, the popup goes back to the kind
                // still on show.
                if (!HOURSCALCULATORS_HOURSCONFIGURATION_DLWINDOW(s.slot)) {
                    SetValue(d, kKindPopup, s.slot);
                    break;
                }
                const bool holidayBefore = s.slot == kHoursHoliday;
                s.slot = now;
                HOURSCALCULATORS_HOURSCONFIGURATION_FILLWINDOW(s.slot);
                // Visibility differs only between Holiday and the others, so other switches skip
                // this. It follows FILLWINDOW, which may have shown the threshold that Holiday
                // hides.
                if (holidayBefore || s.slot == kHoursHoliday)
                    HOURSCALCULATORS_HOURSCONFIGURATION_SETUPFORHOLIDAY(s.slot == kHoursHoliday);
                break;
            }
            case kSourcePopup:
            case kSecondPopup:
                // Item 2 is a command, not a source: it opens the income editor. Whichever way
                // that ends, the popup is moved off it, to the last source in the rebuilt menu or
                // back to its former value.
                if (Value(d, item) == 2) {
                    SmallInt index = -1;
                    Str255 title;
                    if (V11EditIncome(index, title, nullptr, nullptr)) {
                        HOURSCALCULATORS_HOURSCONFIGURATION_BUILDINCOMESOURCESMENU();
                        if (ControlHandle c = Control(d, item)) SetControlValue(c, GetControlMaximum(c));
                    } else {
                        SetValue(d, item, previous[item]);
                    }
                    // The editor had its own port, so drawing is directed back to this window.
                    SetPortWindowPort(window);
                }
                break;
            case kMethodPopup: ShowThreshold(d); break;
            case kResetBox:
            case kGrantBox:
            case kCapBox:
            case kTakenBox: utilities::ToggleCheckBox(d, item); break;
            case kResetPopup:
            case kGrantPopup:
                if (Value(d, item) == 6) {
                    CalcHoursRec& r = s.recs[s.slot];
                    // The dialog writes straight into the copy's date for the chosen event. Popup
                    // item 6 is the typed choice, so DLWINDOW later leaves this date alone; on
                    // Cancel the date is unchanged and the popup returns to its former choice.
                    LongWord& date = item == kResetPopup ? r.resetDate : r.grantDate;
                    if (!HOURSCALCULATORS_GETOTHERDATE(Str255(item == kResetPopup ? "reduce" : "add"), date))
                        SetValue(d, item, previous[item]);
                    SetPortWindowPort(window);
                }
                break;
            default: break;
        }
        note();
    }
    DisposeDialog(d);
    // With no dialog, Control returns nil, so a later call cannot reach a control that has been
    // disposed of.
    s.dialog = nullptr;
}
