// Check-form variables of the employee (class 3), the check (4), the company
// (8) and the MICR line (20), and the year-to-date fields of a filled form.
#include <algorithm>
#include <map>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "benefits/HoursCalculators.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "company/NewTypes.h"
#include "items/BitChecker.h"
#include "layout/TemplateFiles.h"
#include "payrun/CheckFormValues.h"
#include "payrun/MicrLine.h"
#include "payrun/CheckFieldValues.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

// Variable classes of a check form.
enum : SmallInt { kClassEmployee = 3, kClassCheck = 4, kClassCompany = 8, kClassMICR = 20 };
// The menus whose item texts name a filing status and a pay period (item 1 for code 0).
constexpr SmallInt kFilingStatusMenu = 7600;
constexpr SmallInt kPayPeriodMenu = 7601;
// Folder-table slots.
constexpr int kDefaultsSlot = 0;
constexpr int kEmployeesSlot = 1;
// The company file's data fork: one CompanyRec, then DivisionRecord entries.
constexpr LongInt kCompanyRecSize = 506;
constexpr SmallInt kDivisionDepartment = 0;
constexpr SmallInt kDivisionGroup = 1;
constexpr ResID kFirstStateIDResID = 128;
constexpr int kStateSlots = 4;
// The employee file's flexible-spending set-up: twenty amounts in cents from byte 80.
constexpr ResType kHoursConfigType = FourCC("VcCf");
constexpr ResID kFlexResID = 128;
constexpr LongInt kFlexAmountsOffset = 80;
constexpr int kFlexAmounts = 20;
constexpr Size kFlexSettingsSize = 162;
// The work file of the accrued-hours calculation: 110-byte records, each
// beginning with the employee file's name, with the available hours of kinds
// 1 to 3 as big-endian doubles at 38, 62 and 86.
constexpr const char* kCalcsTempFileName = "Calcs Temp File";
constexpr LongInt kCalcsTempRecordSize = 110;
constexpr LongInt kCalcsTempHoursOffsets[] = {38, 62, 86};
constexpr const char* kUndefinedDate = "Undefined";
constexpr char kReturn = '\r';
#pragma pack(push, 2)
// The head of an accrued-hours set-up ('VcCf' 10000 to 10002 of the employee file).
struct HoursConfig {
    SmallInt income;
    LongInt flags;  // bit 0: the hours are shown without " hrs"
};
#pragma pack(pop)
static_assert(sizeof(HoursConfig) == 6);

constexpr LongWord kSecondsPerDay = 86400;

using checkform::CopyOfHandle;
using checkform::Hours;
using checkform::Money;
using checkform::ShortDate;

Str255 DateOrUndefined(LongWord date) { return date == 0 ? Str255(kUndefinedDate) : ShortDate(date); }

bool LoadedEmployee(NewRecord& employee) { return CopyOfHandle(GLOBALVARIABLES_MAINBLOCK, employee); }

// The program defaults, nil while none are loaded.
const DefaultBlock* Defaults() {
    Handle h = GLOBALVARIABLES_THEDEFAULTS;
    if (!h || !*h || GetHandleSize(h) < Size(sizeof(DefaultBlock))) return nullptr;
    return &TheDefaults();
}
Str255 DefaultsFileName(SmallInt entry) {
    const DefaultBlock* d = Defaults();
    return d ? Str255(d->fileNames[entry]) : Str255();
}

// The text of an item of a menu of the program's resources; empty when the
// menu or the item does not exist.
Str255 MenuItemText(SmallInt menuID, int item) {
    Str255 text;
    MenuRef menu = GetMenu(menuID);
    if (!menu || item < 1 || item > CountMenuItems(menu)) return text;
    GetMenuItemText(menu, SmallInt(item), text);
    return text;
}

// The resource fork of a file opened for the time of a scope. A file that
// was open already is shared with whoever opened it: it stays open and the
// resources its owner holds stay loaded. The resource file current before is
// current again at the end.
class ResourceFileScope {
public:
    ResourceFileScope(const FSSpec& spec, SignedByte permission) : previous_(CurResFile()) {
        wasOpen_ = platform::OpenResFileRefNum(spec) != 0;
        ref_ = FSpOpenResFile(&spec, permission);
        if (ref_ > 0) UseResFile(ref_);
    }
    ~ResourceFileScope() {
        if (ref_ > 0 && !wasOpen_) CARBONSUPPORT_MYCLOSERESFILE(ref_);
        if (previous_ != 0) {
            GetResFileAttrs(previous_);
            if (ResError() == noErr) UseResFile(previous_);
        }
    }
    ResourceFileScope(const ResourceFileScope&) = delete;
    ResourceFileScope& operator=(const ResourceFileScope&) = delete;

    bool ok() const { return ref_ > 0; }
    // A host-order copy of the record of a resource of this file alone; false
    // (record cleared) when it is missing. A resource shorter than the record
    // gives the fields it holds whole.
    template <typename T>
    bool read(ResType type, ResID id, const char* typeName, T& record) {
        record = T{};
        Handle h = Get1Resource(type, id);
        if (!h) return false;
        const Size n = std::min<Size>(GetHandleSize(h), Size(sizeof(T)));
        Handle copy = NewHandleClear(Size(sizeof(T)));
        if (copy && n > 0 && *h) {
            std::memcpy(*copy, *h, std::size_t(n));
            // Only fields lying wholly inside the resource's bytes are converted.
            SetHandleSize(copy, n);
            PAYROLLVARIABLES_ADJRECORDBIGTOHOST(copy, Str255(typeName));
            std::memcpy(&record, *copy, std::size_t(n));
        }
        if (copy) DisposeHandle(copy);
        if (!wasOpen_) ReleaseResource(h);
        return true;
    }

private:
    SmallInt previous_ = 0;
    SmallInt ref_ = 0;
    bool wasOpen_ = false;
};

// The company file (the defaults' company entry in the defaults folder).
bool CompanyFileSpec(FSSpec& spec) {
    const Str255 name = DefaultsFileName(kFileCompany);
    return !name.empty() && FSMakeFSSpec(0, GLOBALVARIABLES_ALTVREFS[kDefaultsSlot], name, &spec) == noErr;
}
// The current employee's file (the defaults' employee entry in the employees folder).
bool EmployeeFileSpec(FSSpec& spec) {
    const Str255 name = DefaultsFileName(kFileEmployee);
    return !name.empty() && DISKUTILS_EMPLOYEEFILESPEC(name, GLOBALVARIABLES_ALTVREFS[kEmployeesSlot], &spec) == noErr;
}

// The title of the last department (kind 0) or group (kind 1) of the company
// file with that number; empty when none matches or the file cannot be read.
Str255 DivisionTitle(SmallInt kind, SmallInt number) {
    Str255 title;
    const Str255 company = DefaultsFileName(kFileCompany);
    SmallInt ref = 0;
    if (company.empty() || CARBONSUPPORT_FSOPEN(company, GLOBALVARIABLES_ALTVREFS[kDefaultsSlot], &ref) != noErr)
        return title;
    if (SetFPos(ref, fsFromStart, kCompanyRecSize) == noErr) {
        for (;;) {
            DivisionRecord entry{};
            LongInt count = LongInt(sizeof entry);
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &entry, Str255("DivisionRecord")) != noErr ||
                count != LongInt(sizeof entry))
                break;
            if (entry.kind == kind && entry.number == number) title = Str255(entry.title);
        }
    }
    FSClose(ref);
    return title;
}

// The whole company address: the street address and, when the second line is
// not empty, a carriage return and that line.
std::string CompanyAddress() {
    NewCompRec company{};
    version10CompInfoRec more{};
    checkform::CurrentCompany(company);
    checkform::Version10CompInfo(more);
    std::string text(company.address.bytes());
    if (!more.address2.empty()) {
        text.push_back(kReturn);
        text.append(more.address2.bytes());
    }
    return text;
}

// The available hours of an accrued-hours kind, hundredths: the balance with
// this check's accrual, less the hours the check takes of that kind.
Str255 AvailableHours(SmallInt kind) {
    const LongInt available = HOURSCALCULATORS_RETURNAVAILABLEHOURS(kind);
    LongInt taken = 0;
    if (YTDRecInMemHndl line = HOURSCALCULATORS_RETURNYTDINCOMESOURCE(kind)) taken = (**line).rec.hours / 10;
    return Money(int64_t(available) - taken);
}

// A check total by field kind: this check's, year to date, fiscal year to
// date; any other kind shows the check's total hours.
Str255 CheckTotal(SmallInt kind, LongInt current, int64_t ytdBefore, int64_t fytdBefore) {
    switch (kind) {
    case kTemplateCurrent:
        return Money(current);
    case kTemplateYTD:
        return Money(ytdBefore + current);
    case kTemplateFYTD:
        return Money(fytdBefore + current);
    default:
        return Hours(SETPRINTUNIT_ALLHOURS());
    }
}

Str255 EmployeeValue(LongInt variable) {
    NewRecord e{};
    if (!LoadedEmployee(e)) return variable == 18 ? Str255("***-**-****") : Str255();
    switch (variable) {
    case 1:
        return Str255(e.street);
    case 2:
        return DateOrUndefined(e.hireDate);
    case 3:
        return DateOrUndefined(e.birthDate);
    case 4:
        return Str255(e.city);
    case 5:
        return Str255(e.contact);
    case 6:
        return Str255(e.contactPhone);
    case 7:
        return DivisionTitle(kDivisionDepartment, e.department);
    case 8:
        return DivisionTitle(kDivisionGroup, e.group);
    case 9:
        return Str255(e.idNumber);
    case 10:
        return MenuItemText(kFilingStatusMenu, e.filingStatus + 1);
    case 11:
        return Str255(e.name);
    case 12:
        return MenuItemText(kPayPeriodMenu, e.payPeriod + 1);
    case 13:
        return Str255(e.phone);
    case 14:
        return Str255(e.ssn);
    case 15:
        return Str255(e.state);
    case 16:
        return DateOrUndefined(e.termDate);
    case 17:
        return Str255(e.zip);
    case 18: {
        // A number too short to have four last characters is masked whole,
        // so that no part of it is printed.
        const std::string_view ssn = e.ssn.bytes();
        if (ssn.size() < 4) return Str255("***-**-****");
        Str255 masked("***-**-");
        masked.append(ssn.substr(ssn.size() - 4));
        return masked;
    }
    default:
        return Str255();
    }
}

Str255 CheckValue(SmallInt kind, LongInt variable) {
    switch (variable) {
    case 1:
        if (kind != kTemplateCurrent && kind != kTemplateYTD && kind != kTemplateFYTD) return Str255();
        return CheckTotal(kind, SETPRINTUNIT_RETURNADJGROSS(), NEWTYPES_YTDADJGROSS, NEWTYPES_FYTDADJGROSS);
    case 2:
        return AvailableHours(kHoursOther);
    case 3:
        return AvailableHours(kHoursSick);
    case 4:
        return AvailableHours(kHoursVacation);
    case 5: {
        Str255 digits;
        NumToString(GLOBALVARIABLES_CHECKNUMBER, digits);
        return digits;
    }
    case 6:
        return CheckTotal(kind, SETPRINTUNIT_GROSSPAY, NEWTYPES_YTDGROSS, NEWTYPES_FYTDGROSS);
    case 7:
        return CheckTotal(kind, SETPRINTUNIT_NETPAY, NEWTYPES_YTDNET, NEWTYPES_FYTDNET);
    case 8: {
        Str255 words;
        UTILITIES_GETPAYSTRING(SETPRINTUNIT_NETPAY / 100.0, words);
        return words;
    }
    case 9:
        return ShortDate(GLOBALVARIABLES_TODAYSDATE);
    case 10:
        return ShortDate(GLOBALVARIABLES_TODAYSDATE2);
    case 11:
        return SETPRINTUNIT_RETRIEVEFSA(1);
    case 12:
        return SETPRINTUNIT_RETRIEVEFSA(2);
    case 13:
        return Money(SETPRINTUNIT_NETPAY);
    case 20:
        return ShortDate(SETPRINTUNIT_RETURNPPSTARTDATE(GLOBALVARIABLES_TODAYSDATE2));
    default:  // 14 to 19 are the detail columns, 21 to 24 the loan amounts: drawn by the renderers
        return Str255();
    }
}

// The values longer than their field's value text, by field.
std::map<TemplateHndl, Str255>& LongerValues() {
    static std::map<TemplateHndl, Str255> values;
    return values;
}

Str255 CompanyValue(LongInt variable) {
    NewCompRec company{};
    checkform::CurrentCompany(company);
    switch (variable) {
    case 1:
        return Str255(company.name);
    case 2: {
        const std::string address = CompanyAddress();
        return Str255::fromBytes(std::string_view(address).substr(0, address.find(kReturn)));
    }
    case 3: {
        const std::string address = CompanyAddress();
        const std::size_t cr = address.find(kReturn);
        std::string rest = cr == std::string::npos ? std::string() : address.substr(cr + 1);
        rest.erase(std::remove(rest.begin(), rest.end(), kReturn), rest.end());
        return Str255::fromBytes(rest);
    }
    case 4: {
        Str255 text(company.city);
        text += ", ";
        text += company.state;
        text += "  ";
        text += company.zip;
        return text;
    }
    case 5:
        return Str255(company.ein);
    case 6:
        return SETPRINTUNIT_RETURNSTATENAMEID(false, false, 1);
    case 7: {
        unsigned long now = 0;
        GetDateTime(&now);
        return ShortDate(LongWord(now));
    }
    case 8: {
        unsigned long now = 0;
        GetDateTime(&now);
        Str255 text;
        TimeString(now, false, text);
        return text;
    }
    case 9:
        return Str255(GLOBALVARIABLES_G_CURRENTFILENAME);
    case 10:
        return DefaultsFileName(kFileEmployeeList);
    case 13:
    case 14:
    case 15:
        return SETPRINTUNIT_RETURNSTATENAMEID(false, false, SmallInt(variable - 11));
    case 16:
    case 17:
    case 18:
    case 19:
        return SETPRINTUNIT_RETURNSTATENAMEID(true, false, SmallInt(variable - 15));
    case 20:
    case 21:
    case 22:
    case 23:
        return SETPRINTUNIT_RETURNSTATENAMEID(false, true, SmallInt(variable - 19));
    default:
        return Str255();
    }
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The same day and time of day `months` months before date. A day the earlier
// month does not have becomes that month's last day (31 March less one month
// is 28 or 29 February), so that the period that follows starts on the first
// of the next month.
LongWord MonthsBack(LongWord date, int months) {
    DateTimeRec d{};
    SecondsToDate(date, &d);
    int month = d.month - 1 - months;  // from 0
    int year = d.year + (month < 0 ? (month - 11) / 12 : month / 12);
    month = ((month % 12) + 12) % 12 + 1;
    d.year = SmallInt(year);
    d.month = SmallInt(month);
    d.day = SmallInt(std::min<int>(d.day, DaysInMonth(year, month)));
    unsigned long secs = 0;
    DateToSeconds(&d, &secs);
    return LongWord(std::min<unsigned long>(secs, std::numeric_limits<LongWord>::max()));
}

LongWord Earlier(LongWord date, LongWord seconds) { return date > seconds ? date - seconds : 0; }
LongWord DayAfter(LongWord date) {
    return date <= std::numeric_limits<LongWord>::max() - kSecondsPerDay ? date + kSecondsPerDay : date;
}

// A big-endian double of a stored record.
double StoredDouble(const uint8_t* bytes) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | bytes[i];
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The available hours of kind (1 to 3) that the accrued-hours work file
// holds for the employee file named employeeFile; false when the file or the
// employee's record is missing.
bool CalcsTempHours(const Str255& employeeFile, SmallInt kind, double& hours) {
    SmallInt ref = 0;
    if (CARBONSUPPORT_FSOPEN(Str255(kCalcsTempFileName), GLOBALVARIABLES_SYSVREFNUM, &ref) != noErr) return false;
    bool found = false;
    for (;;) {
        uint8_t record[kCalcsTempRecordSize] = {};
        LongInt count = kCalcsTempRecordSize;
        if (FSRead(ref, &count, record) != noErr || count != kCalcsTempRecordSize) break;
        const Str255 name = Str255::fromBytes(
            std::string_view(reinterpret_cast<const char*>(record + 1), std::min<std::size_t>(record[0], 33)));
        if (EqualString(name, employeeFile, false, true)) {
            hours = StoredDouble(record + kCalcsTempHoursOffsets[kind - 1]);
            found = true;
        }
    }
    FSClose(ref);
    return found;
}

}  // namespace

void SETPRINTUNIT_GETTHEVAR(TemplateHndl field) {
    if (!field || !*field) return;
    const TemplateRec rec = (**field).rec;
    Str255 value;
    switch (rec.group) {
    case kClassEmployee:
        value = EmployeeValue(rec.itemNumber);
        break;
    case kClassCheck:
        value = CheckValue(rec.kind, rec.itemNumber);
        break;
    case kClassCompany:
        value = CompanyValue(rec.itemNumber);
        break;
    case kClassMICR:
        if (rec.itemNumber >= 1 && rec.itemNumber <= 16) value = returnMICRValue(SmallInt(rec.itemNumber));
        break;
    default:
        break;
    }
    // A direct deposit's advice shows no check number, amount in words or
    // MICR numbers, whatever fields its form has.
    if (setprintunit::DrawingDepositAdvice() && setprintunit::NotOnDepositAdvice(rec.group, rec.itemNumber))
        value = Str255();
    (**field).rec.nameText = PStr<50>(value);
    auto& longer = LongerValues();
    if (value.size() > (**field).rec.nameText.size())
        longer[field] = value;
    else
        longer.erase(field);
}

Str255 setprintunit::FieldValue(TemplateHndl field) {
    if (!field || !*field) return Str255();
    const Str255 text((**field).rec.nameText);
    const auto& longer = LongerValues();
    const auto it = longer.find(field);
    // Only while the field still holds the start of that value (a field
    // given its text elsewhere since, or a new field at the same place, does not).
    if (it != longer.end() && it->second.bytes().substr(0, text.size()) == text.bytes()) return it->second;
    return text;
}

LongInt SETPRINTUNIT_RETURNADJGROSS() {
    LongInt adjusted = 0;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const YTDRecord row = (**h).rec;
        if (row.kind == ytdDeduction && BITCHECKER_DEDISFEDERAL(row.typeWord)) adjusted = row.rate;
    }
    return adjusted;
}

LongWord SETPRINTUNIT_RETURNPPSTARTDATE(LongWord endDate) {
    NewRecord e{};
    if (!LoadedEmployee(e)) return endDate;
    return setprintunit::PayPeriodStart(endDate, e.payPeriod);
}

LongWord setprintunit::PayPeriodStart(LongWord endDate, SmallInt payPeriod) {
    switch (payPeriod) {
    case kPayWeekly:
        return Earlier(endDate, 6 * kSecondsPerDay);
    case kPayBiweekly:
        return Earlier(endDate, 13 * kSecondsPerDay);
    case kPaySemimonthly: {
        DateTimeRec d{};
        SecondsToDate(endDate, &d);
        d.day = d.day > 15 ? 16 : 1;
        unsigned long secs = 0;
        DateToSeconds(&d, &secs);
        return LongWord(secs);
    }
    case kPayMonthly:
    case kPayTenMonthly:
        return DayAfter(MonthsBack(endDate, 1));
    case kPayQuarterly:
        return DayAfter(MonthsBack(endDate, 3));
    case kPaySemiannually:
        return DayAfter(MonthsBack(endDate, 6));
    case kPayAnnually:
        return DayAfter(MonthsBack(endDate, 12));
    default:  // daily, or no pay period
        return endDate;
    }
}

Str255 SETPRINTUNIT_RETRIEVEFSA(SmallInt n) {
    struct FlexAmounts {
        uint8_t head[kFlexAmountsOffset];
        LongInt amounts[kFlexAmounts];
    };
    LongInt amount = 0;
    FSSpec spec{};
    if (n >= 1 && n <= kFlexAmounts && EmployeeFileSpec(spec)) {
        ResourceFileScope file(spec, fsRdPerm);
        FlexAmounts flex{};
        // Settings of any other size are not usable: no flex plan.
        bool usable = false;
        if (file.ok()) {
            Handle h = Get1Resource(kFlexConfigResType, kFlexResID);
            usable = h && GetHandleSize(h) == kFlexSettingsSize;
        }
        if (usable && file.read(kFlexConfigResType, kFlexResID, "FlexConfigHndl", flex)) amount = flex.amounts[n - 1];
    }
    return Money(amount);
}

Str255 SETPRINTUNIT_RETURNSTATENAMEID(bool wantCode, bool wantSecond, SmallInt n) {
    NewStateIDRec slots[kStateSlots] = {};
    FSSpec spec{};
    if (CompanyFileSpec(spec)) {
        ResourceFileScope file(spec, fsRdWrShPerm);
        if (file.ok()) {
            UTILITIES_CONVERTOLDIDS();
            int filled = 0;
            for (ResID id = kFirstStateIDResID; filled < kStateSlots && id < std::numeric_limits<ResID>::max(); ++id) {
                NewStateIDRec entry{};
                if (!file.read(kStateIDType, id, "NewStateIDHndl", entry)) break;
                if (!entry.firstID.empty()) slots[filled++] = entry;
            }
        }
    }
    if (n < 1 || n > kStateSlots) return Str255();
    const NewStateIDRec& slot = slots[n - 1];
    if (wantCode) return Str255(slot.state);
    return wantSecond ? Str255(slot.secondID) : Str255(slot.firstID);
}

Str255 SETPRINTUNIT_GETVACATION(SmallInt n) {
    // Only kinds 1 to 3 have a figure of their own in the work file and in
    // the employee record.
    if (n < 1 || n > 3) return Str255();
    FSSpec spec{};
    HoursConfig config{};
    bool configured = false;
    if (EmployeeFileSpec(spec)) {
        ResourceFileScope file(spec, fsRdPerm);
        configured = file.ok() && file.read(kHoursConfigType, ResID(9999 + n), "VCConfigureHndl", config);
    }
    double hours = 0;
    if (configured && CalcsTempHours(DefaultsFileName(kFileEmployee), n, hours)) {
        Str255 text = Hours(UTILITIES_ROUND(hours * 1000.0));
        if (!CARBONSUPPORT_BTST(config.flags, 0)) text += " hrs";
        return text;
    }
    NewRecord e{};
    LoadedEmployee(e);
    return Hours(e.reserved300[n - 1]);
}

SmallInt SETPRINTUNIT_REMAPTYPES(SmallInt typeCode, SmallInt kind) {
    static constexpr SmallInt kDeductionBits[15] = {0, 1, 6, 3, 4, 5, 12, 13, 14, 11, 2, 7, 8, 9, 10};
    static constexpr SmallInt kOtherBits[15] = {0, 1, 6, 3, 5, 7, 8, -1, -1, -1, -1, -1, -1, -1, -1};
    if (typeCode < 1 || typeCode > 15) return -1;
    return kind == ytdDeduction ? kDeductionBits[typeCode - 1] : kOtherBits[typeCode - 1];
}

void SETPRINTUNIT_ADDTHEYTDS(bool add) {
    for (TemplateHndl f = GLOBALVARIABLES_FIRSTTEMPLATE; f; f = (**f).next) {
        const TemplateRec& rec = (**f).rec;
        if (rec.kind != kTemplateYTD || rec.group == kClassCheck || rec.group >= 11) continue;
        int64_t v = UTILITIES_STRINGTODOLLAR(Str255(rec.nameText), 2);
        for (TemplateHndl c = GLOBALVARIABLES_FIRSTTEMPLATE; c; c = (**c).next) {
            const TemplateRec& current = (**c).rec;
            if (current.kind != kTemplateCurrent || current.group != rec.group || current.itemNumber != rec.itemNumber)
                continue;
            const LongInt amount = UTILITIES_STRINGTODOLLAR(Str255(current.nameText), 2);
            v += add ? amount : -int64_t(amount);
            break;
        }
        (**f).rec.nameText = PStr<50>(Money(v));
    }
}
