// The employee screen of the main window's Employees tab: the loaded employee
// put into the tab's items (DISKUTILS_V14LOADEZDIALOG) and the items taken
// back into the records in memory (DISKUTILS_V14SAVEEZDIALOG). The employee
// file itself is written by the employee save, which takes the screen first.
//
// The save checks everything typed before it takes anything: an empty name,
// a social security number that is not nine digits, and an amount too large
// for the record that holds it are refused with a message, and then no field
// at all is taken, so nothing half-typed ends in the records.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "company/MultiMainDLogs.h"
#include "items/BitChecker.h"
#include "payrun/QueueUtils.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "taxtables/RivodadiSupportPayroll.h"
#include "ui/IdentityFields.h"
#include "ui/Utilities.h"

namespace {

// Items of the Employees tab.
enum : SmallInt {
    kName = 20, kStreet = 21, kCity = 22, kState = 23, kZip = 24, kPhone = 25, kSSN = 26, kEmail = 28,
    kDepartment = 29, kGroup = 30, kHired = 34, kTerminatedDate = 35, kSecondDate = 36,
    kTerminatedBox = 37, kSecondBox = 38, kPayRate = 40, kAnnual = 41, kPayPeriod = 42, kHourly = 43,
    kPerPeriod = 44, kRateUnit = 47, kOvertime = 50, kPayMethod = 52, kFedAllowances = 55,
    kFedFilingStatus = 61, kExemptFederal = 68, kStateFilingStatus = 74, kLocalFilingStatus = 75,
    kDoubleOvertime = 78, k1099Recipient = 81,
};
constexpr char kMark = char(0xA5);  // "•" in MacRoman
constexpr SmallInt kNoDivision = 255;

// Sets or clears one bit of a flag word.
void SetBit(LongInt& word, SmallInt bit, bool on) {
    const LongInt mask = LongInt(uint32_t(1) << bit);
    word = on ? (word | mask) : (word & ~mask);
}

NewRecord& Employee() { return **TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK); }
version10DataRec* SecondRecord() {
    Handle h = GLOBALVARIABLES_G_VERSION10DATA;
    if (!h || GetHandleSize(h) < LongInt(sizeof(version10DataRec))) return nullptr;
    return *TypedHandle<version10DataRec>(h);
}

ControlHandle Control(SmallInt item) {
    ControlHandle c = nullptr;
    if (GetDialogItemAsControl(EZDialog(), item, &c) != noErr) return nullptr;
    return c;
}
Str255 Text(SmallInt item) { return utilities::DialogItemString(EZDialog(), item); }
void SetText(SmallInt item, const Str255& text) { utilities::SetDialogItemString(EZDialog(), item, text); }
bool On(SmallInt item) { return utilities::CheckBoxOn(EZDialog(), item); }
void SetOn(SmallInt item, bool on) { utilities::SetCheckBox(EZDialog(), item, on); }
SmallInt Value(SmallInt item) {
    ControlHandle c = Control(item);
    return c ? GetControlValue(c) : 0;
}

// An edit field enabled or disabled (a disabled field takes no clicks).
void EnableField(SmallInt item, bool enabled) { utilities::EnableDialogItem(EZDialog(), item, enabled); }

// A pop-up set to entry value of its menu: maximum the entry count, the entry's text as title.
void SetPopup(SmallInt item, SmallInt value) {
    ControlHandle c = Control(item);
    if (!c) return;
    MenuRef menu = GetControlPopupMenuHandle(c);
    const SmallInt count = menu ? CountMenuItems(menu) : 0;
    SetControlMaximum(c, count);
    SetControlValue(c, value);
    Str255 title;
    if (menu && value >= 1 && value <= count) GetMenuItemText(menu, value, title);
    SetControlTitle(c, title);
}

// A date as a short date text; no date (0) as an empty field.
Str255 DateText(LongWord seconds) {
    Str255 text;
    if (seconds != 0) UTILITIES_DATESTRINGWRAPPER(seconds, shortDate, text, nullptr);
    return text;
}
// The seconds of a typed date; false when the text is no date.
bool ParseDate(const Str255& text, LongWord& seconds) {
    DateTimeRec date{};
    if (!UTILITIES_MYSTRINGTODATE(text, date)) return false;
    unsigned long secs = 0;
    DateToSeconds(&date, &secs);
    seconds = LongWord(secs);
    return true;
}

// The department (kind 0) or group (kind 1) pop-up's value as the stored number
// of the company file's entry: the value-th entry of that kind in file order;
// 255 when there is no such entry or no company file.
SmallInt DivisionNumber(SmallInt value, SmallInt kind) {
    if (!GLOBALVARIABLES_THEDEFAULTS || value < 1) return kNoDivision;
    SmallInt ref = 0;
    if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[0], Str255(TheDefaults().fileNames[kFileCompany]), fsRdPerm, &ref) != noErr)
        return kNoDivision;
    SmallInt number = kNoDivision;
    if (SetFPos(ref, fsFromStart, LongInt(sizeof(CompanyRec))) == noErr) {
        SmallInt count = 0;
        for (;;) {
            DivisionRecord entry{};
            LongInt size = sizeof entry;
            if (PAYROLLVARIABLES_ADJREAD(ref, &size, &entry, Str255("DivisionRecord")) != noErr ||
                size != LongInt(sizeof entry))
                break;
            if (entry.kind != kind) continue;
            if (++count == value) {
                number = entry.number;
                break;
            }
        }
    }
    FSClose(ref);
    return number;
}

// The department or group pop-up showing the stored number.
void LoadDivision(SmallInt item, SmallInt number, bool department) {
    ControlHandle c = Control(item);
    MenuRef menu = c ? GetControlPopupMenuHandle(c) : nullptr;
    const SmallInt last = menu ? CountMenuItems(menu) : 0;
    SmallInt entry = number == kNoDivision ? -1 : DISKUTILS_V14CONVERTDEPTGROUP(number, department);
    if (entry < 1 || entry > last) entry = last;
    SetPopup(item, entry);
}

// The overtime pop-up from its bit set: bit n marks entry n; the last marked entry is chosen.
void LoadOvertime(SmallInt item, MenuRef menu, LongInt bits) {
    ControlHandle c = Control(item);
    if (!c || !menu) return;
    const SmallInt count = CountMenuItems(menu);
    SmallInt chosen = 0;
    for (SmallInt n = 1; n <= count; ++n) {
        const bool marked = n < 32 && CARBONSUPPORT_BTST(bits, n);
        SetItemMark(menu, n, marked ? kMark : 0);
        if (marked) chosen = n;
    }
    SetControlMaximum(c, count);
    SetControlValue(c, chosen);
    Str255 title;
    if (chosen > 0) GetMenuItemText(menu, chosen, title);
    SetControlTitle(c, title);
}

// The three allowances/extra-withholding pairs: 0 federal, 1 state, 2 local.
bool (*const kTaxKinds[3])(LongInt) = {BITCHECKER_DEDISFEDERAL, BITCHECKER_DEDISSTATE, BITCHECKER_DEDISLOCAL};

bool IsStationery(const Str255& title) {
    return title == Str255("Default Stationery") || title == Str255("MC Default Stationery");
}

// The characters a stored text of the record holds.
template <class Text>
struct RoomOf;
template <std::size_t N>
struct RoomOf<PStr<N>> {
    static constexpr SmallInt value = SmallInt(N);
};
template <class Text>
constexpr SmallInt Room = RoomOf<Text>::value;
// The tab's text fields and what the employee record keeps of each; the
// e-mail address is kept whole (a string of 255).
struct FieldRoom {
    SmallInt item;
    SmallInt room;
};
constexpr FieldRoom kFieldRooms[] = {
    {kName, Room<decltype(NewRecord::name)>}, {kStreet, Room<decltype(NewRecord::street)>}, {kCity, Room<decltype(NewRecord::city)>},
    {kState, Room<decltype(NewRecord::state)>}, {kZip, Room<decltype(NewRecord::zip)>},     {kPhone, Room<decltype(NewRecord::phone)>},
    {kSSN, Room<decltype(NewRecord::ssn)>},     {kEmail, 255},
};

// Refuses with a message; the field is selected so that the user can mend it.
bool Refuse(SmallInt item, const Str255& message) {
    utilities::StopMessage(message);
    SelectDialogItemText(EZDialog(), item, 0, 255);
    return false;
}
bool Refuse(SmallInt item, const char* message) { return Refuse(item, Str255(message)); }

// A number typed in a field, read strictly with up to that many decimals; an
// empty field is 0. False for anything else.
bool NumberField(SmallInt item, int decimals, double& value) {
    const Str255 text = Text(item);
    value = 0.0;
    if (text.bytes().find_first_not_of(' ') == std::string_view::npos) return true;
    return utilities::ReadNumber(text, decimals, value);
}

// Everything typed checked before anything is taken.
bool ScreenIsAcceptable(bool stationery, double& payRate, double extras[3], SmallInt allowances[3]) {
    if (!stationery && Text(kName).empty()) {
        utilities::StopMessage(Str255("Name field cannot be left blank."));
        return false;
    }
    // The identity fields as every window that takes them checks them. A
    // social security number is checked as typed: one the employee file holds
    // already (from before the filings' rules were checked here) is kept, to
    // be named when the W-2s are filed.
    const bool ssnTyped = Text(kSSN).bytes() != Str255(Employee().ssn).bytes();
    const struct {
        SmallInt item;
        utilities::IdentityField kind;
        bool used;
    } identity[] = {{kSSN, utilities::IdentityField::SocialSecurityNumber, !stationery && ssnTyped},
                    {kState, utilities::IdentityField::State, true},
                    {kZip, utilities::IdentityField::ZipCode, true}};
    for (const auto& f : identity)
        if (f.used && !utilities::IdentityFieldAcceptable(f.kind, Text(f.item)))
            return Refuse(f.item, utilities::IdentityRefusedText(f.kind, Text(f.item)));
    // A date typed is a date on the calendar; an empty field keeps the rules below.
    const struct {
        SmallInt item;
        bool used;
        const char* message;
    } dates[] = {
        {kHired, true, "The date hired must be a date on the calendar, such as 12/31/2026, or left empty."},
        {kTerminatedDate, On(kTerminatedBox),
         "The date terminated must be a date on the calendar, such as 12/31/2026, or left empty."},
        {kSecondDate, On(kSecondBox) && SecondRecord(),
         "The second status date must be a date on the calendar, such as 12/31/2026, or left empty."},
    };
    for (const auto& date : dates) {
        LongWord seconds = 0;
        const Str255 text = Text(date.item);
        if (date.used && text.bytes().find_first_not_of(' ') != std::string_view::npos &&
            !utilities::ReadDate(text, seconds))
            return Refuse(date.item, date.message);
    }
    if (GetDialogKeyboardFocusItem(EZDialog()) == kAnnual) {
        double annual = 0.0;
        if (!NumberField(kAnnual, 2, annual) || annual < 0.0)
            return Refuse(kAnnual, "The annual amount must be an amount of 0.00 or more, such as 38,480.00.");
        if (!diskutils::AmountFitsInCents(annual))
            return Refuse(kAnnual, "The annual amount is too large: it must be no more than 21,474,836.47.");
        V14AdjustAnnual(false);
    }
    if (!NumberField(kPayRate, 5, payRate) || payRate < 0.0)
        return Refuse(kPayRate, "The pay rate must be a number of 0.00 or more, such as 18.50.");
    const SmallInt factor = On(kHourly) ? 2080 : diskutils::PeriodsPerYear(Value(kPayPeriod));
    if (!diskutils::AmountFitsInCents(payRate) || !diskutils::AmountFitsInCents(payRate * std::max<SmallInt>(factor, 1)))
        return Refuse(kPayRate, "The pay rate is too large: a year's pay at it must be no more than 21,474,836.47.");
    for (int k = 0; k < 3; ++k) {
        const SmallInt allowanceItem = SmallInt(kFedAllowances + 2 * k);
        if (!diskutils::ReadAllowances(Text(allowanceItem), allowances[k]))
            return Refuse(allowanceItem, diskutils::AllowancesRefusedText(Text(allowanceItem)));
        if (!NumberField(SmallInt(allowanceItem + 1), 5, extras[k]) || extras[k] < 0.0)
            return Refuse(SmallInt(allowanceItem + 1),
                          "The extra withholding must be an amount of 0.00 or more, such as 25.00.");
        if (!diskutils::AmountFitsInCents(extras[k]))
            return Refuse(SmallInt(allowanceItem + 1),
                          "The extra withholding is too large: it must be no more than 21,474,836.47.");
    }
    return true;
}

bool SaveScreen() {
    VOVudDLogRec& tab = TheTabData();
    const bool stationery = IsStationery(tab.title);
    double payRate = 0.0, extras[3] = {};
    SmallInt allowances[3] = {};
    if (!ScreenIsAcceptable(stationery, payRate, extras, allowances)) return false;

    NewRecord& rec = Employee();
    // 1-2. The texts, cut to their fields.
    rec.name = PStr<40>(stationery ? Str255() : Text(kName));
    rec.street = PStr<50>(stationery ? Str255() : Text(kStreet));
    rec.ssn = PStr<12>(stationery ? Str255() : Text(kSSN));
    rec.city = PStr<30>(Text(kCity));
    rec.state = PStr<3>(Text(kState));
    rec.zip = PStr<10>(Text(kZip));
    rec.phone = PStr<14>(Text(kPhone));
    GLOBALVARIABLES_G_EMPLOYEEEMAIL = Text(kEmail);
    // The typed name is what a new employee's file is named after.
    multimaindlogs::NameFieldText() = Text(kName);
    // 3. The date hired, when it is a date.
    LongWord seconds = 0;
    if (ParseDate(Text(kHired), seconds)) rec.hireDate = seconds;
    // 4. The dated status boxes.
    if (On(kTerminatedBox)) {
        SetBit(rec.flags, efTerminated, true);
        if (ParseDate(Text(kTerminatedDate), seconds))
            rec.termDate = seconds;
        else
            SetBit(rec.flags, efTerminated, false);
        if (rec.termDate == 0) SetBit(rec.flags, efTerminated, false);
    } else {
        SetBit(rec.flags, efTerminated, false);
    }
    if (version10DataRec* second = SecondRecord()) {
        if (On(kSecondBox)) {
            SetBit(rec.flags, efSecondInactive, true);
            if (ParseDate(Text(kSecondDate), seconds)) second->secondDate = seconds;
        } else {
            SetBit(rec.flags, efSecondInactive, false);
            second->secondDate = 0;
        }
    }
    // 5. Department before group.
    rec.department = DivisionNumber(Value(kDepartment), 0);
    rec.group = DivisionNumber(Value(kGroup), 1);
    // 6-8. Pay period, pay rate, hourly.
    if (Value(kPayPeriod) >= 1 && Value(kPayPeriod) <= 9) rec.payPeriod = Value(kPayPeriod);
    rec.payRate = payRate;
    SetBit(rec.flags, efHourly, On(kHourly));
    // 9. Filing statuses, into the record and the tax configuration.
    rec.filingStatus = Value(kFedFilingStatus);
    const SmallInt statusItems[3] = {kFedFilingStatus, kStateFilingStatus, kLocalFilingStatus};
    for (SmallInt k = 0; k < 3; ++k) {
        if (ControlHandle c = Control(statusItems[k]))
            RIVODADISUPPORT_DOWNLOADCONFIGCHANGES(c, DISKUTILS_GETRIVODADIIDFROMMEMHNDLS(SmallInt(k + 1)),
                                                  Str255("Filing Status"));
    }
    // 10-12. Earned-income-credit settings cleared; exemptions; the second record's bit 0.
    SetBit(rec.flags, efEICChoice1, false);
    SetBit(rec.flags, efEICChoice2, false);
    for (SmallInt k = 0; k < 3; ++k) SetBit(rec.flags, SmallInt(efExemptFederal + k), On(SmallInt(kExemptFederal + k)));
    // A tab without the 1099 box (an earlier layout) leaves the bit as it is.
    if (CountDITL(EZDialog()) >= k1099Recipient) SetBit(rec.flags, ef1099Recipient, On(k1099Recipient));
    if (version10DataRec* second = SecondRecord()) SetBit(second->flags, 0, false);
    // 13. Allowances and extra withholding into every tax deduction of their kind.
    for (RecInMemHndl h = GLOBALVARIABLES_FIRSTWITHHOLDING; h; h = (**h).next) {
        for (int k = 0; k < 3; ++k) {
            if (!kTaxKinds[k]((**h).rec.typeWord)) continue;
            (**h).rec.claims = allowances[k];
            (**h).rec.extra = extras[k];
        }
    }
    // 14. The employee's queued checks take the saved pay rate.
    V17UpdateCurrentEmployeeAfterSave();
    return true;
}

// The Employees tab is on the screen with its items.
bool ScreenIsShown() {
    if (!GLOBALVARIABLES_EZWINDOW || !GLOBALVARIABLES_EZDATAHANDLE || !GLOBALVARIABLES_MAINBLOCK) return false;
    const SmallInt mode = GLOBALVARIABLES_G_CURRENTMODE;
    if (mode != kModeEmployees && mode != kModeStationery && mode != kModeMCStationery) return false;
    return CountDITL(EZDialog()) >= kDoubleOvertime;
}

}  // namespace

void DISKUTILS_V14LOADEZDIALOG(SmallInt /*page*/) {
    if (!GLOBALVARIABLES_EZWINDOW || !GLOBALVARIABLES_EZDATAHANDLE || !GLOBALVARIABLES_MAINBLOCK) return;
    VOVudDLogRec& tab = TheTabData();
    // 1.
    tab.title = Str255(GLOBALVARIABLES_G_CURRENTFILENAME);
    tab.folderID = GLOBALVARIABLES_ALTVREFS[1];
    // 2.
    const NewRecord rec = Employee();
    SetText(kName, Str255(rec.name));
    SetText(kStreet, Str255(rec.street));
    SetText(kCity, Str255(rec.city));
    SetText(kState, Str255(rec.state));
    SetText(kZip, Str255(rec.zip));
    SetText(kPhone, Str255(rec.phone));
    SetText(kSSN, Str255(rec.ssn));
    SetText(kEmail, GLOBALVARIABLES_G_EMPLOYEEEMAIL);
    SetText(kHired, DateText(rec.hireDate));
    // 3. The dated status boxes and their dates.
    const bool terminated = CARBONSUPPORT_BTST(rec.flags, efTerminated);
    SetOn(kTerminatedBox, terminated);
    SetText(kTerminatedDate, terminated ? DateText(rec.termDate) : Str255());
    EnableField(kTerminatedDate, terminated);
    const version10DataRec* second = SecondRecord();
    const bool secondOn = CARBONSUPPORT_BTST(rec.flags, efSecondInactive);
    SetOn(kSecondBox, secondOn);
    SetText(kSecondDate, secondOn && second ? DateText(second->secondDate) : Str255());
    EnableField(kSecondDate, secondOn);
    // 4.
    LoadDivision(kDepartment, rec.department, true);
    LoadDivision(kGroup, rec.group, false);
    // 5.
    if (DISKUTILS_CURRENTOT) {
        const OTInfoRec ot = **TypedHandle<OTInfoRec>(DISKUTILS_CURRENTOT);
        LoadOvertime(kOvertime, DISKUTILS_OTMENUS[0], ot.overtimeWord);
        LoadOvertime(kDoubleOvertime, DISKUTILS_OTMENUS[1], ot.doubleOvertimeWord);
    }
    // 6-7.
    SetPopup(kPayPeriod, rec.payPeriod);
    Str255 text;
    UTILITIES_REALTOSTRING(rec.payRate, text, 2);
    SetText(kPayRate, text);
    UTILITIES_DOLLARTOSTRING(DISKUTILS_FIGUREANNUAL(), text, 2);
    SetText(kAnnual, text);
    // 8-9.
    const bool hourly = CARBONSUPPORT_BTST(rec.flags, efHourly);
    SetOn(kHourly, hourly);
    SetOn(kPerPeriod, !hourly);
    SetText(kRateUnit, Str255(hourly ? "per hour" : "per period"));
    if (ControlHandle c = Control(kPayMethod)) SetControlValue(c, CARBONSUPPORT_BTST(rec.flags, efDirectDeposit) ? 2 : 1);
    // 10. Filing statuses from the tax engine.
    const SmallInt statusItems[3] = {kFedFilingStatus, kStateFilingStatus, kLocalFilingStatus};
    for (SmallInt k = 0; k < 3; ++k) {
        if (ControlHandle c = Control(statusItems[k]))
            RIVODADISUPPORT_CHECKRIVODADIFILINGSTATUS(EZDialog(), c, statusItems[k],
                                                      DISKUTILS_GETRIVODADIIDFROMMEMHNDLS(SmallInt(k + 1)), true);
    }
    // 11. Allowances and extra withholding: the last item of each kind wins.
    SmallInt allowances[3] = {-1, -1, -1};
    double extras[3] = {0.0, 0.0, 0.0};
    for (RecInMemHndl h = GLOBALVARIABLES_FIRSTWITHHOLDING; h; h = (**h).next) {
        for (int k = 0; k < 3; ++k) {
            if (!kTaxKinds[k]((**h).rec.typeWord)) continue;
            allowances[k] = (**h).rec.claims;
            extras[k] = (**h).rec.extra;
        }
    }
    for (int k = 0; k < 3; ++k) {
        Str255 count;
        if (allowances[k] >= 0) NumToString(allowances[k], count);
        SetText(SmallInt(kFedAllowances + 2 * k), count);
        Str255 extra;
        if (extras[k] != 0.0) UTILITIES_REALTOSTRING(extras[k], extra, 2);
        SetText(SmallInt(kFedAllowances + 2 * k + 1), extra);
    }
    // 12.
    for (SmallInt k = 0; k < 3; ++k) SetOn(SmallInt(kExemptFederal + k), CARBONSUPPORT_BTST(rec.flags, efExemptFederal + k));
    if (CountDITL(EZDialog()) >= k1099Recipient) SetOn(k1099Recipient, CARBONSUPPORT_BTST(rec.flags, ef1099Recipient));
    // 13.
    SelectDialogItemText(EZDialog(), kName, 0, 255);
}

bool DISKUTILS_V14SAVEEZDIALOG() {
    // A test may stand in for the screen.
    if (diskutils::ScreenSave hook = diskutils::EmployeeScreenSave()) return hook();
    if (!ScreenIsShown()) return true;  // no screen: nothing to take
    return SaveScreen();
}

namespace diskutils {

void LimitScreenFields() {
    if (!GLOBALVARIABLES_EZWINDOW) return;
    for (const FieldRoom& f : kFieldRooms) platform::SetDialogItemLimit(EZDialog(), f.item, f.room);
}

bool SupplementalFieldsFromScreen(NewRecord& rec) {
    if (!ScreenIsShown()) return false;
    rec.phone = PStr<14>(Text(kPhone));
    rec.department = DivisionNumber(Value(kDepartment), 0);
    rec.group = DivisionNumber(Value(kGroup), 1);
    return true;
}

void ShowSupplementalFields(const NewRecord& rec) {
    if (!ScreenIsShown()) return;
    SetText(kPhone, Str255(rec.phone));
    LoadDivision(kDepartment, rec.department, true);
    LoadDivision(kGroup, rec.group, false);
}

bool AmountFitsInCents(double dollars) {
    return std::isfinite(dollars) && std::fabs(dollars) * 100.0 <= 2147483647.0;
}

bool ReadAllowances(const Str255& text, SmallInt& count) {
    LongInt n = 0;
    if (!utilities::ReadFieldWholeNumber(text, n, 0, kMostAllowances)) return false;
    count = SmallInt(n);
    return true;
}

Str255 AllowancesRefusedText(const Str255& text) {
    LongInt n = 0;
    if (utilities::ReadWholeNumber(text, n, kMostAllowances + 1)) return Str255("The number of allowances is too large.");
    return Str255("The number of allowances must be a whole number from 0 to " + std::to_string(kMostAllowances) + ".");
}

}  // namespace diskutils
