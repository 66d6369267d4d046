// The paid-time-off section of the HR tab: the accrual rules and the hours
// available of vacation, sick and personal time, and holiday pay.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/NewPrefsDialog.h"
#include "benefits/HoursCalculators.h"
#include "hr/HumanResources.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"

namespace {

enum : SmallInt {
    kKindPopup = 57,
    kIncomePopup = 59,
    kAccrualAmount = 62,
    kAccrualThreshold = 63,
    kMethodPopup = 64,
    kOptionsButton = 65,
    kHolidayBox = 66,
    kHolidayIncomePopup = 68,
    kHolidayPrefs = 69,
    kEarned = 75,
    kTaken = 76,
    kAvailable = 77,
};
constexpr SmallInt kPTOSave = 2121;
constexpr SmallInt kPTOOptionsDialog = 15455;
// Holiday pay sits between the records of the other kinds, which is why RecordOf has to step
// around it.
constexpr SmallInt kHolidayRecord = 3;
constexpr LongInt kUnitBits = 0x1C00;  // bits 10-12
constexpr LongInt kUnitHours = 0x0400;  // bit 10
// One bit for each of the four accrual methods, bit 0 for the first popup entry.
constexpr LongInt kMethodBits = 0x000F;

// Maps the kind popup to its record in HOURSINMEM: 1 and 2 are their own records, and 3 goes to
// record 4 because record 3 belongs to holiday pay.
SmallInt RecordOf(SmallInt kind) { return kind == 3 ? SmallInt(4) : kind; }

Str255 ItemText(SmallInt item) {
    Str255 text;
    GetDialogItemText(utilities::DialogItemHandle(EZDialog(), item), text);
    return text;
}

void SetItemText(SmallInt item, const Str255& text) {
    SetDialogItemText(utilities::DialogItemHandle(EZDialog(), item), text);
}

using hrtab::ShowPopup;

// "None" is value 1 and real incomes start at value 3, so index 0 becomes 3 and index 4 becomes 7.
// IncomeIndex goes back the same way; value 2 stands for no income and also gives -1.
SmallInt IncomeValue(SmallInt index) { return index < 0 ? SmallInt(1) : SmallInt(index + 3); }
SmallInt IncomeIndex(SmallInt value) { return value <= 1 ? SmallInt(-1) : SmallInt(value - 3); }

// A number typed with the decimals, read strictly (blanks around it are
// ignored); an empty field is 0. False for anything else, and for a value the
// field cannot hold.
bool ParseNumber(const Str255& text, Byte decimals, LongInt& value) {
    std::string s(text.bytes());
    // Covers the empty string as well as one of blanks only.
    if (s.find_first_not_of(' ') == std::string::npos) {
        value = 0;
        return true;
    }
    return utilities::ReadFixedPoint(text, decimals, value);
}


}  // namespace

bool HUMANRESOURCES_V14GETOTHERDATE(const Str255& prompt, LongWord& date) {
    return HOURSCALCULATORS_GETOTHERDATE(prompt, date);
}

// Edits the rules of the kind shown in the popup, in memory only. On OK the record in HOURSINMEM
// is changed and true returned; the file follows with the next save. Cancel, or a dialog that
// cannot be made, leaves the record as it was.
bool HUMANRESOURCES_V14GETPOTOPTIONS() {
    enum : DialogItemIndex {
        kOK = 1, kCancel = 2, kResetBox = 4, kResetHours = 5, kResetPopup = 7, kGrantBox = 8, kGrantHours = 9,
        kGrantPopup = 11, kCapBox = 12, kCapHours = 13, kTakenBox = 14,
    };
    static constexpr SmallInt kDateItems[] = {1, 2, 4, 6};
    // The popup value is held to 1 to 3, because it picks both a word from kKindWords and a
    // record.
    const SmallInt kind = std::max<SmallInt>(1, std::min<SmallInt>(3, EZControlValue(kKindPopup)));
    static const char* const kKindWords[] = {"vacation", "sick", "personal time"};
    CalcHoursRec& rec = HOURSCALCULATORS_HOURSINMEM[RecordOf(kind)];
    auto has = [&](int bit) { return (rec.flags & (LongInt(1) << bit)) != 0; };
    // Turns the four date bits, starting at firstBit, into a popup value. The highest bit set
    // wins: with firstBit + 2 set and firstBit + 3 clear the value is 4. With none set it is 1.
    auto dateItem = [&](int firstBit) {
        for (int i = 3; i >= 0; --i)
            if (has(firstBit + i)) return kDateItems[i];
        return SmallInt(1);
    };
    ParamText(Str255(kKindWords[kind - 1]), Str255(), Str255(), Str255());
    DialogPtr d = GetNewDialog(kPTOOptionsDialog, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(GetDialogWindow(d));
    SetDialogDefaultItem(d, kOK);
    auto setPopup = [&](DialogItemIndex item, SmallInt value) {
        ControlHandle c = nullptr;
        if (GetDialogItemAsControl(d, item, &c) != noErr || !c) return;
        // The maximum has to be set first, since SetControlValue holds a value to the control's
        // range and would cut a later entry down.
        if (MenuRef menu = GetControlPopupMenuHandle(c)) SetControlMaximum(c, CountMenuItems(menu));
        SetControlValue(c, value);
    };
    auto popup = [&](DialogItemIndex item) {
        ControlHandle c = nullptr;
        return GetDialogItemAsControl(d, item, &c) == noErr && c ? GetControlValue(c) : SmallInt(1);
    };
    auto hours = [&](DialogItemIndex item, LongInt value) {
        Str255 text;
        UTILITIES_DOLLARTOSTRING(value, text, 2);
        utilities::SetDialogItemString(d, item, text);
    };
    utilities::SetCheckBox(d, kResetBox, has(hrResetOn));
    utilities::SetCheckBox(d, kGrantBox, has(hrGrantOn));
    utilities::SetCheckBox(d, kCapBox, has(hrCapOn));
    utilities::SetCheckBox(d, kTakenBox, has(hrTakenCountsAsWorked));
    setPopup(kResetPopup, dateItem(hrResetNextJan1));
    setPopup(kGrantPopup, dateItem(hrGrantNextJan1));
    hours(kResetHours, rec.resetBalance);
    hours(kGrantHours, rec.grantAmount);
    hours(kCapHours, rec.maximumBalance);
    // Working copies, so that a date picked before Cancel does not reach the record.
    LongWord resetDate = rec.resetDate, grantDate = rec.grantDate;
    SelectDialogItemText(d, kResetHours, 0, 32767);
    bool confirmed = false;
    for (bool done = false; !done;) {
        DialogItemIndex item = 0;
        ModalDialog(nullptr, &item);
        switch (item) {
        case kResetPopup:
        case kGrantPopup:
            // Entry 6 needs a date of the user's own and asks for it at once. If that is called
            // off, the popup falls back to entry 1, so that 6 is not left standing without a date.
            if (popup(item) == 6) {
                LongWord& date = item == kResetPopup ? resetDate : grantDate;
                if (!HUMANRESOURCES_V14GETOTHERDATE(Str255(item == kResetPopup ? "reduce" : "add"), date))
                    setPopup(item, 1);
                // The texts and the port are shared with other dialogs, so both are set again for
                // this one after the date has been asked for.
                ParamText(Str255(kKindWords[kind - 1]), Str255(), Str255(), Str255());
                SetPortWindowPort(GetDialogWindow(d));
            }
            break;
        case kResetBox:
        case kGrantBox:
        case kCapBox:
        case kTakenBox: utilities::ToggleCheckBox(d, item); break;
        case kCancel: done = true; break;
        case kOK: {
            // Each field read on its own: the first that does not read (or is
            // below zero) is named and keeps the caret.
            LongInt resetHours = 0, grantHours = 0, capHours = 0;
            const struct {
                DialogItemIndex item;
                const char* name;
                LongInt* value;
            } fields[] = {{kResetHours, "hours to reduce the balance to", &resetHours},
                          {kGrantHours, "hours to add", &grantHours},
                          {kCapHours, "most hours", &capHours}};
            bool readable = true;
            for (const auto& f : fields) {
                // The values go into locals, so the record stays untouched until the three fields
                // have all been read.
                if (utilities::ReadFieldNumber(utilities::DialogItemString(d, f.item), 2, *f.value, 0)) continue;
                utilities::StopMessage(utilities::NumberRefusedText(f.name, utilities::DialogItemString(d, f.item),
                                                                    0.0, utilities::LargestFixedPoint(2)));
                SetPortWindowPort(GetDialogWindow(d));
                SelectDialogItemText(d, f.item, 0, 32767);
                readable = false;
                break;
            }
            // This leaves the switch and not the loop: done is still false, so the dialog stays
            // open for a correction.
            if (!readable) break;
            // Sets or clears one bit and leaves the other flags alone, among them the accrual
            // method and unit kept in the same word.
            auto put = [&](int bit, bool on) {
                rec.flags = on ? (rec.flags | (LongInt(1) << bit)) : (rec.flags & ~(LongInt(1) << bit));
            };
            put(hrResetOn, utilities::CheckBoxOn(d, kResetBox));
            put(hrGrantOn, utilities::CheckBoxOn(d, kGrantBox));
            put(hrCapOn, utilities::CheckBoxOn(d, kCapBox));
            put(hrTakenCountsAsWorked, utilities::CheckBoxOn(d, kTakenBox));
            rec.resetBalance = resetHours;
            rec.grantAmount = grantHours;
            rec.maximumBalance = capHours;
            auto putDate = [&](int firstBit, SmallInt value, LongWord date, LongWord& field) {
                // Writes all four bits, so the one for the former choice is cleared along with
                // setting the new one; value 4 leaves just firstBit + 2 set.
                for (int i = 0; i < 4; ++i) put(firstBit + i, value == kDateItems[i]);
                field = date;
                // A date of the user's own keeps its year. For the other entries a date from an
                // earlier year is brought up to this one.
                if (value != 6) HUMANRESOURCES_SETCURRENTYEAR(field);
            };
            putDate(hrResetNextJan1, popup(kResetPopup), resetDate, rec.resetDate);
            putDate(hrGrantNextJan1, popup(kGrantPopup), grantDate, rec.grantDate);
            confirmed = true;
            done = true;
            break;
        }
        default: break;
        }
    }
    DisposeDialog(d);
    SetPort(saved);
    return confirmed;
}

// Moves a date from an earlier year into the current year and keeps its month, day and time: 1
// March 2019 becomes 1 March 2024 when today is in 2024. A date in this year or a later one is
// left as it is.
void HUMANRESOURCES_SETCURRENTYEAR(LongWord& date) {
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec today{}, d{};
    SecondsToDate(now, &today);
    SecondsToDate(date, &d);
    if (d.year >= today.year) return;
    d.year = today.year;
    unsigned long secs = 0;
    DateToSeconds(&d, &secs);
    date = LongWord(secs);
}

// Adds up the hours earned and taken in the employee's year-to-date index records. Here kind is a
// record number from RecordOf, so personal time arrives as 4. Both sums stay 0 when the file
// cannot be opened.
void HUMANRESOURCES_V14DIGOUTPASTHOURS(SmallInt kind, LongInt& earned, LongInt& taken) {
    earned = 0;
    taken = 0;
    // The groups in the index count from 0, one below the record number: 1, 2 and 4 become 0, 1
    // and 3.
    const int group = kind == 1 ? 0 : kind == 2 ? 1 : 3;
    Str255 name(HUMANRESOURCES_G_HRTABDATA.EmployeeName);
    name += ".RECS";
    // Opening a resource file makes it the current one, so the former one is noted here and put
    // back at the end, whether or not the opening worked.
    const SmallInt saved = CurResFile();
    const SmallInt ref = HOpenResFile(0, GLOBALVARIABLES_ALTVREFS[1], name, fsRdPerm);
    if (ref > 0) {
        UseResFile(ref);
        const SmallInt n = Count1Resources(FourCC("YTDs"));
        for (SmallInt id = 1; id <= n; ++id) {
            Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(FourCC("YTDs"), id, "YTDIndexHndl");
            // The numbers are expected to run from 1 to the count; one that is missing is passed
            // over and the rest still add up.
            if (!h) continue;
            // A record shorter than the structure is left out, because the copy below would read
            // past its end.
            if (GetHandleSize(h) >= LongInt(sizeof(YTDIndexRec))) {
                YTDIndexRec index{};
                std::memcpy(&index, *h, sizeof index);
                if (UTILITIES_DATEINYTD(index.postingDate)) {
                    earned += index.hours[group].earned;
                    taken += index.hours[group].taken;
                }
            }
            ReleaseResource(h);
        }
        CloseResFile(ref);
    }
    UseResFile(saved);
    // Taken hours are stored ten times finer than earned ones. A sum of 8000 becomes 800, which
    // shows with two decimals as 8.00. Dividing the sum and not each record keeps the rounding
    // loss to one step.
    taken /= 10;
    InitCursor();
}

void HUMANRESOURCES_V14UPLOADCURRENTPTO() {
    V14HRTabDataRec& hr = HUMANRESOURCES_G_HRTABDATA;
    // PTOKind remembers whose figures the fields now show. V14DOWNLOADCURRENTPTO stores under it
    // and not under the popup, which may have moved on by then.
    hr.PTOKind = EZControlValue(kKindPopup) >= 1 ? EZControlValue(kKindPopup) : SmallInt(1);
    const CalcHoursRec& rec = HOURSCALCULATORS_HOURSINMEM[RecordOf(hr.PTOKind)];
    // The company's rules belong to no employee, so there are no past hours to add up.
    if (hr.SettingsMode) {
        SetItemText(kEarned, Str255("n/a"));
        SetItemText(kTaken, Str255("n/a"));
    } else {
        LongInt earned = 0, taken = 0;
        HUMANRESOURCES_V14DIGOUTPASTHOURS(RecordOf(hr.PTOKind), earned, taken);
        Str255 text;
        UTILITIES_DOLLARTOSTRING(earned, text, 2);
        SetItemText(kEarned, text);
        UTILITIES_DOLLARTOSTRING(taken, text, 2);
        SetItemText(kTaken, text);
    }
    Str255 text;
    UTILITIES_DOLLARTOSTRING(rec.balance, text, 2);
    SetItemText(kAvailable, text);
    UTILITIES_DOLLARTOFIELDTEXT(rec.accrualAmount, text, 5);
    SetItemText(kAccrualAmount, text);
    UTILITIES_DOLLARTOFIELDTEXT(rec.accrualThreshold, text, 5);
    SetItemText(kAccrualThreshold, text);
    SmallInt method = 1;
    // The highest method bit set wins, as for the dates in the options; with none set the first
    // method is shown.
    for (SmallInt bit = 3; bit >= 0; --bit)
        if (rec.flags & (LongInt(1) << bit)) {
            method = SmallInt(bit + 1);
            break;
        }
    ShowPopup(kMethodPopup, method);
    ShowPopup(kIncomePopup, IncomeValue(rec.incomeSource));
}

// Stores the fields and popups in the record of the kind on display, in memory only. The three
// numbers are checked before the first is stored, so a refused entry leaves the record unchanged;
// it is named, selected, and false returned.
bool HUMANRESOURCES_V14DOWNLOADCURRENTPTO() {
    const SmallInt k = RecordOf(HUMANRESOURCES_G_HRTABDATA.PTOKind);
    LongInt amount = 0, threshold = 0, available = 0;
    // The accrual amount and threshold are 0 or more; the hours available
    // may be below zero (hours taken ahead of their accrual).
    const struct {
        SmallInt item;
        Byte decimals;
        LongInt* value;
        const char* name;
        double low;
    } fields[] = {{kAccrualAmount, 5, &amount, "accrual amount", 0.0},
                  {kAccrualThreshold, 5, &threshold, "accrual threshold", 0.0},
                  {kAvailable, 2, &available, "hours available", -utilities::LargestFixedPoint(2)}};
    for (const auto& f : fields) {
        const double high = utilities::LargestFixedPoint(f.decimals);
        // The range is tested first, so the parse that follows works on text already accepted and
        // its result needs no second test.
        if (utilities::FieldInRange(ItemText(f.item), f.decimals, f.low, high)) {
            ParseNumber(ItemText(f.item), f.decimals, *f.value);
            continue;
        }
        utilities::StopMessage(utilities::NumberRefusedText(f.name, ItemText(f.item), f.low, high, f.decimals));
        SelectDialogItemText(EZDialog(), f.item, 0, 32767);
        return false;
    }
    CalcHoursRec& rec = HOURSCALCULATORS_HOURSINMEM[k];
    // The unit is set to hours whatever it was before, as the section has no field for another
    // unit.
    rec.flags = (rec.flags & ~kUnitBits) | kUnitHours;
    rec.accrualAmount = amount;
    rec.accrualThreshold = threshold;
    const SmallInt method = std::max<SmallInt>(1, std::min<SmallInt>(4, EZControlValue(kMethodPopup)));
    // Old method bits are cleared before the new one is set, so that one method remains: entry 3
    // sets bit 2, the value 4.
    rec.flags = (rec.flags & ~kMethodBits) | (LongInt(1) << (method - 1));
    rec.incomeSource = IncomeIndex(EZControlValue(kIncomePopup));
    rec.balance = available;
    return true;
}

void HUMANRESOURCES_V14LOADPTOSCREEN() {
    // As in the flex section, a save that was asked for and failed keeps the entries on screen and
    // ends the load.
    if (TheTabData().changed && utilities::AskQuestion(Str255("Save changes to setup?")) &&
        !HUMANRESOURCES_V14SAVEPTOSCREEN())
        return;
    // Settings mode edits the hours rules new employees start with.
    hrtab::ChooseEmployee(true);
    // Fills HOURSINMEM, from which the rest of the section is shown, so it has to come before the
    // holiday fields and V14UPLOADCURRENTPTO.
    HOURSCALCULATORS_LOADHOURSFROMFILE(HUMANRESOURCES_G_HRTABDATA.SettingsMode, true);
    const SmallInt holiday = HOURSCALCULATORS_HOURSINMEM[kHolidayRecord].incomeSource;
    // There is no flag of its own for holiday pay: an income index of 0 or more means it is on,
    // and -1 means off.
    if (ControlHandle box = EZControl(kHolidayBox)) SetControlValue(box, holiday >= 0 ? 1 : 0);
    ShowPopup(kHolidayIncomePopup, IncomeValue(holiday));
    HUMANRESOURCES_V14UPLOADCURRENTPTO();
    hrtab::MarkSaved(kPTOSave);
}

bool HUMANRESOURCES_V14SAVEPTOSCREEN() {
    // Brings the kind on display into memory first; kinds shown earlier were stored when the popup
    // moved away from them. A refused number stops here, before the file is written.
    if (!HUMANRESOURCES_V14DOWNLOADCURRENTPTO()) return false;
    const bool holidayOn = EZControlValue(kHolidayBox) != 0;
    // With the box off, -1 is stored even if the popup still shows an income, so that choice is
    // gone at the next load.
    HOURSCALCULATORS_HOURSINMEM[kHolidayRecord].incomeSource =
        holidayOn ? IncomeIndex(EZControlValue(kHolidayIncomePopup)) : SmallInt(-1);
    // On failure the section stays marked as changed, though HOURSINMEM already holds the new
    // values; saving again writes them.
    if (HOURSCALCULATORS_SAVEHOURSTELLING(HUMANRESOURCES_G_HRTABDATA.SettingsMode) != noErr) return false;
    hrtab::MarkSaved(kPTOSave);
    return true;
}

namespace hrtab {

void HandlePTOItem(EventRecord& event, SmallInt item, SmallInt previousValue) {
    V14HRTabDataRec& hr = HUMANRESOURCES_G_HRTABDATA;
    switch (item) {
    case kKindPopup:
        if (EZControlValue(kKindPopup) != hr.PTOKind) {
            const SmallInt chosen = EZControlValue(kKindPopup);
            // The kind shown is stored first; a field that is not a number keeps it shown.
            if (!HUMANRESOURCES_V14DOWNLOADCURRENTPTO()) {
                // PTOKind is still the old kind here, so the popup goes back to match the fields
                // that could not be stored.
                ShowPopup(kKindPopup, hr.PTOKind);
                return;
            }
            ShowPopup(kKindPopup, chosen);
            // Shows the new kind and moves PTOKind on to it. Switching kinds does not by itself
            // mark the section changed.
            HUMANRESOURCES_V14UPLOADCURRENTPTO();
        }
        return;
    case kIncomePopup:
    case kHolidayIncomePopup: {
        const SmallInt record = item == kIncomePopup ? RecordOf(hr.PTOKind) : kHolidayRecord;
        const SmallInt value = EZControlValue(item);
        const SmallInt index = HOURSCALCULATORS_HOURSINMEM[record].incomeSource;
        // Compares the popup with the record, where "none" is value 1 against index -1 and index 4
        // is value 7. The record keeps its old index until the section is stored.
        if ((value == 1 && index != -1) || (value != 1 && value != index + 3)) MarkChanged(kPTOSave);
        return;
    }
    case kAccrualAmount:
    case kAccrualThreshold:
    case kAvailable:
        if (HUMANRESOURCES_V14CHECKKEYEVENT(event)) MarkChanged(kPTOSave);
        return;
    case kMethodPopup:
        // Compared with the value before the click, so picking the same method again is no change.
        if (EZControlValue(item) != previousValue) MarkChanged(kPTOSave);
        return;
    case kOptionsButton:
        if (HUMANRESOURCES_V14GETPOTOPTIONS()) MarkChanged(kPTOSave);
        return;
    case kHolidayBox:
        // The box does not turn itself over; its value is switched here, and V14SAVEPTOSCREEN
        // reads it from the control later.
        if (ControlHandle box = EZControl(kHolidayBox)) SetControlValue(box, GetControlValue(box) ? 0 : 1);
        MarkChanged(kPTOSave);
        return;
    case kHolidayPrefs:
        NEWPREFS_HANDLENEWPREFS(6);
        return;
    default: return;
    }
}

}  // namespace hrtab
