// Hours of a new check: taken from the employee's last posted check, from a
// chosen hours-import file or from the time cards, plus the paid holidays of
// the pay period; and the hours of the check shown kept in the employee file
// ('Hors' resources) when the screen moves on.
#include "payrun/ProcessPayrollHours.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/NewPrefs.h"
#include "benefits/HoursCalculators.h"
#include "company/DiskUtils.h"
#include "company/MultiMainDLogs.h"
#include "items/BitChecker.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "timecards/ImportEmployees.h"
#include "timecards/RemoteTC.h"
#include "timecards/TCUtils.h"
#include "ui/Utilities.h"

PaidHolidayCheckHndl GLOBALVARIABLES_FIRSTPAIDHOLIDAY = nullptr;

namespace {

constexpr SmallInt kEmployeeFolderSlot = 1;
constexpr LongWord kSecondsPerDay = 86400;
// Holiday flag bits of NEWPREFS_AUTOHOLIDAYS.flags.
constexpr int kNoHourlyHolidayBit = 3;
// The income item of the holiday hours calculator.
constexpr SmallInt kHolidayCalculator = 3;
constexpr OSType kK7HoursFileType = FourCC("K7Tx");

void ResetHours() { GLOBALVARIABLES_FIRSTPAIDHOLIDAY = nullptr; }
const GlobalReset kResetHours(&ResetHours);

bool Bit(LongInt word, int bit) { return (LongWord(word) >> bit) & 1u; }

NewRecord* LoadedEmployee() {
    return GLOBALVARIABLES_MAINBLOCK ? *reinterpret_cast<NewRecord**>(GLOBALVARIABLES_MAINBLOCK) : nullptr;
}

bool EmployeeIsHourly() {
    const NewRecord* rec = LoadedEmployee();
    return rec && Bit(rec->flags, efHourly);
}

// The tab's employee name with a leading list mark (character 3 or 13) dropped.
Str255 TabEmployeeName() {
    Str255 name;
    if (GLOBALVARIABLES_EZDATAHANDLE) name = TheTabData().title;
    else name = Str255(GLOBALVARIABLES_G_CURRENTFILENAME);  // the loaded employee's file
    if (name.size() > 0 && (name[1] == 3 || name[1] == 13)) name = Str255::fromBytes(name.bytes().substr(1));
    return name;
}

// A built-in pay entry (kind 8) of the income chain by its pay code; nil when missing.
RecInMemHndl BuiltInEntry(SmallInt code) {
    for (RecInMemHndl item = GLOBALVARIABLES_FIRSTINCOME; item; item = (**item).next)
        if ((**item).rec.kind == kItemGeneral && (**item).rec.itemIndex == code) return item;
    return nullptr;
}

// Hours in thousandths as the number the screen shows (three decimals).
double HoursValue(LongInt thousandths) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", double(thousandths) / 1000.0);
    return UTILITIES_TOREAL(Str255(text));
}

void HoursFromLastCheck(const Str255& name) {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot];
    SmallInt count = 0;
    {
        diskutils::EmployeeResFork fork(DISKUTILS_RECSNAME(name), folder, fsRdPerm);
        if (!fork.ok()) return;
        fork.use();
        count = Count1Resources(kYTDIndexType);
    }
    if (count <= 0) return;
    setprintunit::PostedCheck check;
    if (setprintunit::ReadPostedCheck(name, folder, count, check) != noErr && check.rows.empty()) return;
    for (const YTDRecord& row : check.rows) {
        if (row.kind == ytdDeduction || row.kind == ytdEmployer) continue;
        for (RecInMemHndl item = GLOBALVARIABLES_FIRSTINCOME; item; item = (**item).next) {
            RecInMem& r = **item;
            if (r.rec.kind != row.kind || r.rec.itemIndex != row.item) continue;
            const double hours = HoursValue(row.hours);
            r.rec.extra = hours;
            if (BITCHECKER_INCISPERSOMETHING(r.rec.typeWord)) r.entryValue = hours;
            else r.entryUnits = hours;
        }
    }
}

}  // namespace

namespace processpayroll {

// Puts a found import line's five values into the built-in pay entries.
void ApplyImportedPay(LongInt regular, LongInt overtime, LongInt doubleOvertime, LongInt commission, LongInt bonus) {
    const bool hourly = EmployeeIsHourly();
    if (RecInMemHndl e = BuiltInEntry(ytdCodeRegular)) {
        (**e).rec.extra = regular / 1000.0;
        if (hourly) (**e).entryValue = regular / 1000.0;
    }
    if (RecInMemHndl e = BuiltInEntry(ytdCodeOvertime)) {
        (**e).rec.extra = overtime / 1000.0;
        (**e).entryValue = overtime / 1000.0;
    }
    if (RecInMemHndl e = BuiltInEntry(ytdCodeDoubleOvertime)) {
        (**e).rec.extra = doubleOvertime / 1000.0;
        (**e).entryValue = doubleOvertime / 1000.0;
    }
    if (RecInMemHndl e = BuiltInEntry(ytdCodeCommission)) (**e).entryValue = commission / 100.0;
    if (RecInMemHndl e = BuiltInEntry(ytdCodeBonus)) (**e).entryValue = bonus / 100.0;
}

// Looks the loaded employee up in the chosen tab-separated file (under the
// master record's name, then the tab's name) and applies a found line.
void HoursFromImportLine() {
    const NewRecord* rec = LoadedEmployee();
    if (!rec) return;
    LongInt values[5] = {};
    if (ImportValuesFor({Str255(rec->name), TabEmployeeName()}, Str255(rec->name), values))
        ApplyImportedPay(values[0], values[1], values[2], values[3], values[4]);
}

// The hours of the chosen import file for the loaded employee (both imports
// of the main window use this).
void HoursFromImportFile() {
    if (IMPORTEMPLOYEES_IMPORTHOURSFROM.size() == 0 || !LoadedEmployee()) return;
    if (MULTIMAINDLOGS_IMPORTTCFROMQB) {
        REMOTETC_READHOURSFROMQUICKBOOKS(Str255(LoadedEmployee()->name));
        return;
    }
    FInfo info{};
    const bool known = CARBONSUPPORT_MFGETFINFO(IMPORTEMPLOYEES_IMPORTHOURSFROM, gImportHoursSpec.vRefNum,
                                                gImportHoursSpec.parID, &info) == noErr;
    if (known && info.fdType == kK7HoursFileType) {
        IMPORTEMPLOYEES_IMPORTJCHOURSTEXT();
        return;
    }
    HoursFromImportLine();
}

}  // namespace processpayroll

void PROCESSPAYROLL_RETRIEVEDEFAULTHOURS() {
    const Str255 name = TabEmployeeName();
    // The hours of the employee's own time card; without one, his own hours
    // as they would be without the time cards.
    if (MULTIMAINDLOGS_IMPORTFROMTC && (TCUTILS_RETURNTCDATA(name) || !NEWPREFS_SAVEHOURS)) return;
    if (name.size() > 0) HoursFromLastCheck(name);
    processpayroll::HoursFromImportFile();
}

namespace {

// One kept hours resource: its stored bytes and its name.
struct KeptHours {
    std::vector<uint8_t> bytes;
    Str255 name;
};

// The hours resources the loaded check gives, 1, 2, … in the order of its lines.
std::vector<KeptHours> HoursOfTheCheck() {
    std::vector<KeptHours> out;
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next) {
        const YTDRecord& row = (**line).rec;
        if (row.kind == ytdDeduction || row.kind == ytdEmployer) continue;
        Handle h = NewHandleClear(sizeof(DefHoursRec));
        if (!h) break;
        auto& rec = *reinterpret_cast<DefHoursRec*>(*h);
        rec.kind = row.kind;
        rec.index = row.item;
        rec.hours = row.hours;
        PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(h, Str255("DefHoursHndl"));
        const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
        KeptHours kept{std::vector<uint8_t>(bytes, bytes + GetHandleSize(h)), Str255((**line).title)};
        kept.name += " hours";
        DisposeHandle(h);
        out.push_back(std::move(kept));
    }
    return out;
}

// Whether the current resource file already holds exactly these hours.
bool AlreadyKept(const std::vector<KeptHours>& hours) {
    if (Count1Resources(kDefaultHoursType) != SmallInt(hours.size())) return false;
    for (std::size_t i = 0; i < hours.size(); ++i) {
        Handle h = Get1Resource(kDefaultHoursType, SmallInt(i + 1));
        if (!h) return false;
        ResID id = 0;
        ResType type = 0;
        Str255 name;
        GetResInfo(h, &id, &type, name);
        const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
        const bool same = std::size_t(GetHandleSize(h)) == hours[i].bytes.size() &&
                          std::equal(hours[i].bytes.begin(), hours[i].bytes.end(), bytes) && name == hours[i].name;
        if (!same) return false;
    }
    return true;
}

}  // namespace

// The employee's companion is written only when the check's hours differ from
// the ones kept: moving through a list of unchanged checks writes nothing.
void PROCESSPAYROLL_SAVEDEFAULTHOURS() {
    const Str255 name = TabEmployeeName();
    if (name.size() == 0) return;
    diskutils::EmployeeResFork fork(name, GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot]);
    if (!fork.ok()) return;
    fork.use();
    const std::vector<KeptHours> hours = HoursOfTheCheck();
    if (AlreadyKept(hours)) return;  // the fork closes unchanged
    const SmallInt count = Count1Resources(kDefaultHoursType);
    for (SmallInt id = 1; id <= count; ++id) {
        if (Handle old = Get1Resource(kDefaultHoursType, id)) {
            RemoveResource(old);
            if (ResError() == noErr) DisposeHandle(old);  // now an ordinary handle
            else ReleaseResource(old);
        }
    }
    SmallInt id = 0;
    for (const KeptHours& kept : hours) {
        Handle h = NewHandle(Size(kept.bytes.size()));
        if (!h) break;
        std::copy(kept.bytes.begin(), kept.bytes.end(), reinterpret_cast<uint8_t*>(*h));
        AddResource(h, kDefaultHoursType, ++id, kept.name);
        if (ResError() != noErr) {
            DisposeHandle(h);
            break;
        }
    }
    fork.close();
}

void PROCESSPAYROLL_DISPOSEPAIDHOLIDAYS() { DisposeHandleChain(GLOBALVARIABLES_FIRSTPAIDHOLIDAY); }

namespace processpayroll {

// Days of the pay period (the window reaches one day further back); 0 for a
// pay period that names none.
LongInt HolidayPeriodDays(SmallInt payPeriod) {
    switch (payPeriod) {
    case 1: return 1;
    case 2: return 7;
    case 3: return 14;
    case 4: return 15;
    case 5: return 30;
    case 6: return 30;
    case 7: return 120;
    case 8: return 192;
    case 9: return 365;
    default: return 0;
    }
}

}  // namespace processpayroll

void PROCESSPAYROLL_CHECKAUTOHOLIDAYHOURS() {
    const NewRecord* employee = LoadedEmployee();
    if (!employee) return;
    PROCESSPAYROLL_DISPOSEPAIDHOLIDAYS();
    const LongInt days = processpayroll::HolidayPeriodDays(employee->payPeriod);
    if (days == 0) return;

    const LongWord periodEnd = GLOBALVARIABLES_PAYPERIODENDING;
    const int64_t back = int64_t(days) * kSecondsPerDay;
    DateTimeRec startDay{};
    SecondsToDate(LongWord(std::max<int64_t>(0, int64_t(periodEnd) - back)), &startDay);
    startDay.hour = 0;
    startDay.minute = 0;
    startDay.second = 1;
    unsigned long startSecs = 0;
    DateToSeconds(&startDay, &startSecs);
    const LongWord periodStart = LongWord(startSecs);
    DateTimeRec endDay{};
    SecondsToDate(periodEnd, &endDay);

    PaidHolidayCheckHndl last = nullptr;
    auto append = [&](LongWord date, LongInt hours) {
        auto node = TypedHandle<PaidHolidayCheckRec>(NewHandleClear(sizeof(PaidHolidayCheckRec)));
        if (!node) return;
        (**node).date = date;
        (**node).hours = hours;
        if (last) (**last).next = node;
        else GLOBALVARIABLES_FIRSTPAIDHOLIDAY = node;
        last = node;
    };
    auto within = [&](LongWord date) { return date >= periodStart && date <= periodEnd; };

    // The fixed holidays are those of the pay period's years (a period that
    // spans New Year looks at both), never the clock's year.
    static constexpr SmallInt kMonths[10] = {1, 1, 2, 5, 7, 9, 10, 11, 11, 12};
    static constexpr SmallInt kMonthDays[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int k = 0; k < 10; ++k) {
        const SmallInt day = NEWPREFS_AUTOHOLIDAYS.holidayDays[k];
        if (day <= 0 || day > kMonthDays[kMonths[k]]) continue;
        for (SmallInt year = startDay.year; year <= endDay.year; ++year) {
            DateTimeRec d{};
            d.year = year;
            d.month = kMonths[k];
            d.day = day;
            d.second = 1;
            DateTimeRec check{};
            unsigned long secs = 0;
            DateToSeconds(&d, &secs);
            SecondsToDate(secs, &check);
            if (check.month != d.month) continue;  // 29 February of a common year
            if (within(LongWord(secs))) append(LongWord(secs), 800);
        }
    }
    for (int k = 0; k < 6; ++k) {
        const LongWord date = NEWPREFS_AUTOHOLIDAYS.extraDates[k];
        if (date != 0 && within(date)) append(date, NEWPREFS_AUTOHOLIDAYS.extraHours[k]);
    }
}

void PROCESSPAYROLL_ASSIGNAUTOHOLIDAYHOURS() {
    if (!LoadedEmployee()) return;
    const bool hourly = EmployeeIsHourly();
    if (hourly && Bit(NEWPREFS_AUTOHOLIDAYS.flags, kNoHourlyHolidayBit)) return;
    RecInMemHndl item = HOURSCALCULATORS_RETURNINCOMESOURCE(kHolidayCalculator);
    if (!item) return;
    int64_t hundredths = 0;
    for (PaidHolidayCheckHndl node = GLOBALVARIABLES_FIRSTPAIDHOLIDAY; node; node = (**node).next)
        hundredths += (**node).hours;
    const double total = double(hundredths) / 100.0;
    (**item).entryValue = total;
    if (!hourly) {
        if (RecInMemHndl regular = BuiltInEntry(ytdCodeRegular)) {
            (**regular).entryUnits = std::max(0.0, (**regular).entryUnits - total);
            (**regular).rec.extra = std::max(0.0, (**regular).rec.extra - total);
        }
    }
}
