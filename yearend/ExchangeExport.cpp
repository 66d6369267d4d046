// The forms-exchange export: the form export, report 199, the per-employee
// pass and the per-pay-date totals.
#include "yearend/ExchangeExport.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "calc/MoneyMath.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "ledgers/NewUtilsRegisters.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "reports/framework/ReportGlobals.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"
#include "yearend/ExchangeFile.h"
#include "yearend/ExchangeItems.h"
#include "yearend/FormsLauncher.h"
#include "yearend/W2Links.h"

bool RFUNIVERSALEXPORTER_G_NEWHIREFORM = false;
bool RFUNIVERSALEXPORTER_G_WRITINGBATCHOUF = false;
SmallInt RFUNIVERSALEXPORTER_G_UIWAGESCOMEFROM = 0;
bool RFUNIVERSALEXPORTER_G_W2MODE = false;
SmallInt RFUNIVERSALEXPORTER_G_OUFPAIDON = 0;
LongInt RFUNIVERSALEXPORTER_G_OUFTIPS = 0;
bool RFUNIVERSALEXPORTER_G_ALREADYRANDEPOSITLOOKUP[8] = {};
SmallInt RFUNIVERSALEXPORTER_MENUSELECTS[6] = {};

namespace {

OSErr g_lastExportError = noErr;

GlobalReset g_reset([] {
    RFUNIVERSALEXPORTER_G_NEWHIREFORM = false;
    RFUNIVERSALEXPORTER_G_WRITINGBATCHOUF = false;
    RFUNIVERSALEXPORTER_G_UIWAGESCOMEFROM = 0;
    RFUNIVERSALEXPORTER_G_W2MODE = false;
    RFUNIVERSALEXPORTER_G_OUFPAIDON = 0;
    RFUNIVERSALEXPORTER_G_OUFTIPS = 0;
    std::fill(std::begin(RFUNIVERSALEXPORTER_G_ALREADYRANDEPOSITLOOKUP),
              std::end(RFUNIVERSALEXPORTER_G_ALREADYRANDEPOSITLOOKUP), false);
    std::fill(std::begin(RFUNIVERSALEXPORTER_MENUSELECTS), std::end(RFUNIVERSALEXPORTER_MENUSELECTS), SmallInt(0));
    g_lastExportError = noErr;
});

constexpr int kEmployeesSlot = 1;
constexpr int kDropInFormsSlot = 8;
constexpr LongInt kMedicareThreshold = 20000000;  // 200,000.00 of Medicare wages a year
constexpr LongWord kDay = 86400;
constexpr SmallInt kItemDialogID = 10690;
constexpr SmallInt kDeductionPicksMenu = 10690, kEmployerPicksMenu = 10691;
constexpr DialogItemIndex kFirstPick = 9, kLastPick = 14;
constexpr int kTipsLineBit = 15;

LongInt EmployeesFolder() { return GLOBALVARIABLES_ALTVREFS[kEmployeesSlot]; }

bool EmployeeFileExists(const Str255& name) {
    FInfo info{};
    return CARBONSUPPORT_GETFINFO(name, EmployeesFolder(), &info) == noErr;
}

// The entries of an employee list file.
std::vector<EZEntryRec> ListEntries(const FSSpec& spec) {
    std::vector<EZEntryRec> entries;
    SmallInt ref = 0;
    if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr) return entries;
    for (;;) {
        EZEntryRec e{};
        LongInt count = LongInt(sizeof e);
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &e, Str255("EZEntryRec")) != noErr || count != LongInt(sizeof e))
            break;
        entries.push_back(e);
    }
    FSClose(ref);
    return entries;
}

bool IsEmployeeList(const FSSpec& spec) {
    FInfo info{};
    return FSpGetFInfo(&spec, &info) == noErr &&
           (info.fdType == kEmployeeListFileType || info.fdType == FourCC("temp"));
}

// The employees of the list whose files exist, in list order.
std::vector<Str255> ExistingEmployees(const FSSpec& listSpec) {
    std::vector<Str255> names;
    for (const EZEntryRec& e : ListEntries(listSpec))
        if (EmployeeFileExists(Str255(e.name))) names.push_back(Str255(e.name));
    return names;
}

DateTimeRec DateOf(LongWord seconds) {
    DateTimeRec d{};
    SecondsToDate(seconds, &d);
    return d;
}

LongWord MonthsBack(LongWord date, int months) {
    DateTimeRec d = DateOf(date);
    int month = d.month - months;
    int year = d.year;
    while (month < 1) {
        month += 12;
        --year;
    }
    d.month = SmallInt(month);
    d.year = SmallInt(year);
    unsigned long secs = 0;
    DateToSeconds(&d, &secs);
    return LongWord(secs);
}

// Makes the file (type 'TEXT') or, when one of that name exists, opens it
// emptied; the file layer writes it beside the old one and swaps it in at
// the close. 0 when it cannot be opened.
SmallInt CreateExchangeFile(const FSSpec& spec, OSType creator) {
    OSErr err = FSpCreate(&spec, creator, FourCC("TEXT"), 0);
    if (err != noErr && err != dupFNErr) {
        GLOBALVARIABLES_THEERR = err;
        return 0;
    }
    SmallInt ref = 0;
    err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
    if (err == noErr) err = SetEOF(ref, 0);
    GLOBALVARIABLES_THEERR = err;
    if (err != noErr) {
        if (ref) FSClose(ref);
        return 0;
    }
    if (FInfo info{};
        FSpGetFInfo(&spec, &info) == noErr && (info.fdType != FourCC("TEXT") || info.fdCreator != creator)) {
        info.fdType = FourCC("TEXT");
        info.fdCreator = creator;
        FSpSetFInfo(&spec, &info);
    }
    return ref;
}

// The employee sections of the export, each written into memory first:
// the number of employees written (the "CMP" count) and their bytes.
struct EmployeeSections {
    LongInt written = 0;
    std::string bytes;
};
EmployeeSections CaptureEmployees(const std::vector<Str255>& names, bool w2Mode) {
    EmployeeSections out;
    for (const Str255& name : names) {
        yearend::ExchangeCapture capture;
        if (RFUNIVERSALEXPORTER_WRITEEMPLOYEE(0, name, w2Mode) == 0) {
            ++out.written;
            out.bytes += capture.bytes();
        }
    }
    return out;
}

void WriteRaw(SmallInt refNum, const std::string& bytes) {
    if (bytes.empty()) return;
    LongInt count = LongInt(bytes.size());
    GLOBALVARIABLES_THEERR = PAYROLLVARIABLES_ADJWRITE(refNum, &count, bytes.data(), Str255("raw data"));
    if (GLOBALVARIABLES_THEERR != noErr && g_lastExportError == noErr) g_lastExportError = GLOBALVARIABLES_THEERR;
}

void FinishFile(SmallInt refNum) {
    const OSErr closed = FSClose(refNum);
    if (g_lastExportError == noErr) g_lastExportError = yearend::FirstExchangeWriteError();
    if (g_lastExportError == noErr) g_lastExportError = closed;
    if (closed != noErr) GLOBALVARIABLES_THEERR = closed;
}

Str255 Upper(const Str255& s) {
    Str255 u = s;
    UpperString(u, true);
    return u;
}

// Reads an employee's record and settings: the pay-period code, the state
// allowances and the zero-valued unemployment records. False when the file
// cannot be read.
bool ReadEmployeeFile(const Str255& name, NewRecord& rec, SmallInt& allowances) {
    SmallInt ref = 0;
    if (HOpenDF(kVolumeRefNum, EmployeesFolder(), name, fsRdPerm, &ref) != noErr) return false;
    LongInt count = LongInt(sizeof rec);
    const OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord"));
    if (err != noErr || count != LongInt(sizeof rec)) {
        FSClose(ref);
        return false;
    }
    RFUNIVERSALEXPORTER_G_OUFPAIDON = rec.payPeriod;
    for (;;) {
        OtherRecord other{};
        count = LongInt(sizeof other);
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &other, Str255("OtherRecord")) != noErr ||
            count != LongInt(sizeof other))
            break;
        if (other.kind == kItemDeduction && BITCHECKER_DEDISSTATE(other.typeWord)) allowances = other.claims;
        if ((other.kind == kItemDeduction && BITCHECKER_DEDISUNEMP(other.typeWord)) ||
            (other.kind == kItemEmployer &&
             (BITCHECKER_CONTISFUTA(other.typeWord) || BITCHECKER_CONTISSUTA(other.typeWord))))
            RFUNIVERSALEXPORTER_ADDZEROVALUEESI(other);
    }
    FSClose(ref);
    return true;
}

bool WageBaseLine(const YTDRecord& row, SmallInt source) {
    if (row.kind != ytdDeduction) return false;
    switch (source) {
    case 2: return BITCHECKER_DEDISMEDICARE(row.typeWord);
    case 3: return BITCHECKER_DEDISSTATE(row.typeWord);
    case 4: return BITCHECKER_DEDISFEDERAL(row.typeWord);
    default: return false;
    }
}

// Adds one check's lines to the totals of its pay date.
void AddCheckToTotals(const setprintunit::PostedCheck& check, FJRec& t, LongInt& priorMedicare) {
    LongInt checkGross = 0;
    for (const YTDRecord& row : check.rows) {
        const LongInt amount = yearend::LineAmount(row);
        const LongInt wagesAndTips = row.rate + LineTips(row);
        const LongInt type = row.typeWord;
        if (row.kind == ytdDeduction) {
            if (BITCHECKER_DEDISFEDERAL(type)) {
                t.federalWages += row.rate;
                t.federalTax += amount;
            }
            if (BITCHECKER_DEDISSS(type)) {
                t.ssWages += row.rate;
                t.ssTips += LineTips(row);
                t.ssTax += amount;
            }
            if (BITCHECKER_DEDISMEDICARE(type)) {
                const int64_t after = int64_t(priorMedicare) + wagesAndTips;
                const LongInt above = after > kMedicareThreshold
                                          ? LongInt(std::min<int64_t>(wagesAndTips, after - kMedicareThreshold))
                                          : 0;
                priorMedicare = LongInt(std::min<int64_t>(after, INT32_MAX));
                t.medicareWagesAbove += above;
                t.medicareWages += wagesAndTips - above;
                t.medicareTax += amount;
            }
            if (BITCHECKER_DEDISSTATE(type)) {
                t.stateWages += wagesAndTips;
                t.stateTax += amount;
            }
        } else if (row.kind == ytdEmployer) {
            if (BITCHECKER_CONTISSS(type)) t.employerSS += amount;
            if (BITCHECKER_CONTISMEDICARE(type)) t.employerMedicare += amount;
            if (BITCHECKER_CONTISFUTA(type)) {
                t.futaWages += wagesAndTips;
                t.futaTax += amount;
            }
            if (BITCHECKER_CONTISSUTA(type)) {
                t.sutaWages += wagesAndTips;
                t.sutaTax += amount;
            }
        }
        if (RFUNIVERSALEXPORTER_INCISEIC(row)) t.advanceEIC += amount;
        if (row.kind != ytdDeduction && row.kind != ytdEmployer && !BITCHECKER_INCISANYREIMBURSEMENT(type) &&
            !RFUNIVERSALEXPORTER_INCISEIC(row))
            checkGross += amount;
    }
    for (int64_t& g : t.gross) g += checkGross;
}

}  // namespace

namespace yearend {
OSErr LastExportError() { return g_lastExportError; }

bool YearHoldsPay(const FSSpec& listSpec, SmallInt year) {
    const std::vector<Str255> names =
        IsEmployeeList(listSpec) ? ExistingEmployees(listSpec) : std::vector<Str255>{Str255(listSpec.name)};
    for (const Str255& name : names)
        for (const auto& check : setprintunit::ReadPayHistory(name, EmployeesFolder()))
            if (!check.rows.empty() && DateOf(check.index.postingDate).year == year) return true;
    return false;
}
}  // namespace yearend

// ---- Period helpers --------------------------------------------------------

bool RFUNIVERSALEXPORTER_THISDATEINCLUDEDRF(LongWord date) {
    const DateFormat& p = GLOBALVARIABLES_THEDATEMODE;
    const DateTimeRec d = DateOf(date);
    switch (p.mode) {
    case DateMode::None: return true;
    case DateMode::YTD: return d.year == p.year;
    case DateMode::Quarter: return d.year == p.year && (d.month - 1) / 3 + 1 == p.quarter;
    case DateMode::Month: return d.year == p.year && d.month == p.month;
    case DateMode::Day: return d.year == p.year && d.month == p.month && d.day == p.day;
    case DateMode::Tween: return p.firstDate <= date && date <= p.lastDate;
    default: return false;
    }
}

bool RFUNIVERSALEXPORTER_THISDATEYTDPRIORTOCURRENT(LongWord date) {
    const DateFormat& p = GLOBALVARIABLES_THEDATEMODE;
    const DateTimeRec d = DateOf(date);
    if (d.year != p.year) return false;
    switch (p.mode) {
    case DateMode::Quarter: return d.month < (p.quarter - 1) * 3 + 1;
    case DateMode::Month: return d.month < p.month;
    case DateMode::Day: return d.month < p.month || (d.month == p.month && d.day < p.day);
    case DateMode::Tween: return date < p.firstDate;
    default: return false;
    }
}

LongWord RFUNIVERSALEXPORTER_GETPAYPERIODSTART(LongWord date) {
    switch (RFUNIVERSALEXPORTER_G_OUFPAIDON) {
    case kPayDaily: return date - kDay;
    case kPayWeekly: return date - 7 * kDay;
    case kPayBiweekly: return date - 14 * kDay;
    case kPaySemimonthly: return date - 15 * kDay;
    case kPayMonthly:
    case kPayTenMonthly: return MonthsBack(date, 1);
    case kPayQuarterly: return MonthsBack(date, 3);
    case kPaySemiannually: return MonthsBack(date, 6);
    case kPayAnnually: return MonthsBack(date, 12);
    default: return date;  // a code outside 1-9: the period is taken to start on the pay date
    }
}

void RFUNIVERSALEXPORTER_CHECKWHETHERDATEHITSPP(LongWord date, SmallInt& month1, SmallInt& month2, SmallInt payPeriod,
                                                SmallInt& month3) {
    const DateFormat& p = GLOBALVARIABLES_THEDATEMODE;
    if (p.mode != DateMode::Quarter || p.quarter < 1 || p.quarter > 4) return;
    LongWord days = 0;
    switch (payPeriod) {
    case kPayDaily: days = 1; break;
    case kPayWeekly: days = 7; break;
    case kPayBiweekly: days = 14; break;
    case kPaySemimonthly: days = 15; break;
    case kPayMonthly: days = 30; break;
    default: break;
    }
    const LongWord end = date + days * kDay;
    SmallInt* counters[3] = {&month1, &month2, &month3};
    for (int k = 0; k < 3; ++k) {
        DateTimeRec d{};
        d.year = p.year;
        d.month = SmallInt((p.quarter - 1) * 3 + 1 + k);
        d.day = 12;
        unsigned long secs = 0;
        DateToSeconds(&d, &secs);
        const LongWord twelfth = LongWord(secs);
        if (date <= twelfth && twelfth <= end) ++*counters[k];
    }
}

void RFUNIVERSALEXPORTER_RETURNHOURS(LongInt& hours, const Str255& name) {
    hours = 0;
    for (const auto& check : setprintunit::ReadPayHistory(name, EmployeesFolder())) {
        if (!RFUNIVERSALEXPORTER_THISDATEINCLUDEDRF(check.index.postingDate)) continue;
        for (const YTDRecord& row : check.rows)
            if (row.kind != ytdDeduction && row.kind != ytdEmployer) hours += yearend::LineHours(row);
    }
}

bool RFUNIVERSALEXPORTER_DATEFALLSINRF(const V9Register& entry) {
    const DateFormat& p = GLOBALVARIABLES_THEDATEMODE;
    const SmallInt period = entry.period;
    if (entry.periodYear != p.year) return false;
    switch (p.mode) {
    case DateMode::YTD: return period == 1;
    case DateMode::Quarter:
        if (period >= 2 && period <= 5) return period - 1 == p.quarter;
        if (period >= 6 && period <= 17) return (period - 5 - 1) / 3 + 1 == p.quarter;
        return false;
    case DateMode::Month: return period >= 6 && period <= 17 && period - 5 == p.month;
    default: return false;
    }
}

Str255 RFUNIVERSALEXPORTER_RETRIEVEDEPOSIT(SmallInt kind) {
    if (kind < 1 || kind > 7 || RFUNIVERSALEXPORTER_G_ALREADYRANDEPOSITLOOKUP[kind]) return Str255("0.00");
    RFUNIVERSALEXPORTER_G_ALREADYRANDEPOSITLOOKUP[kind] = true;
    int64_t total = 0;
    SmallInt ref = 0;
    const Str255 name = newutils::CurrentRegisterName();
    if (!name.empty() && HOpenDF(kVolumeRefNum, newutils::RegistersFolder(), name, fsRdPerm, &ref) == noErr) {
        std::vector<V9Register> entries;
        bool damaged = false;
        newutils::ReadEntries(ref, entries, damaged);
        FSClose(ref);
        for (const V9Register& e : entries)
            if (((e.flags >> kRegFlagVoid) & 1) == 0 && e.depositKind == kind + 2 &&
                RFUNIVERSALEXPORTER_DATEFALLSINRF(e))
                total += e.amount;
    }
    return Str255::fromBytes(yearend::ExchangeMoney(total));
}

// ---- Form switches ---------------------------------------------------------

bool RFUNIVERSALEXPORTER_RFSTRINGCONTAINS(const Str255& text, const Str255& part) {
    const Str255 t = Upper(text), p = Upper(part);
    return t.bytes().find(p.bytes()) != std::string_view::npos;
}

void RFUNIVERSALEXPORTER_BUILDOUFINCLUDES(const Str255& /*formName*/) {
    RFUNIVERSALEXPORTER_G_OUFINCLUDES = OUFIncludes{};
    RFUNIVERSALEXPORTER_G_OUFINCLUDES.all = true;
}

SmallInt RFUNIVERSALEXPORTER_RFGETUIWAGESSOURCE(const Str255& formName) {
    // Only a plain name is looked up: a form name never becomes a path.
    if (!platform::IsGoodFileName(formName)) return 0;
    const SmallInt previous = CurResFile();
    const SmallInt ref = HOpenResFile(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[kDropInFormsSlot], formName, fsRdPerm);
    if (ref <= 0) return 0;
    UseResFile(ref);
    SmallInt source = 0;
    if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(FourCC("XtrL"), 132, Str255("LongHandle"))) {
        if (GetHandleSize(h) >= Size(sizeof(LongInt))) {
            LongInt value = 0;
            std::memcpy(&value, *h, sizeof value);
            source = SmallInt(value);
        }
        ReleaseResource(h);
    }
    CloseResFile(ref);
    UseResFile(previous);
    return source;
}

// ---- Writers ---------------------------------------------------------------

SmallInt RFUNIVERSALEXPORTER_WRITEGTOLINE(SmallInt refNum, const FSSpec& spec, bool oneEmployee, bool w2Mode) {
    // The company's totals of an export for one employee file are that employee's.
    const std::vector<Str255> names =
        oneEmployee || !IsEmployeeList(spec) ? std::vector<Str255>{Str255(spec.name)} : ExistingEmployees(spec);
    std::vector<FJRec> totals;
    for (const Str255& name : names) {
        LongInt priorMedicare = 0;
        for (const auto& check : setprintunit::ReadPayHistory(name, EmployeesFolder())) {
            const LongWord date = check.index.postingDate;
            if (!RFUNIVERSALEXPORTER_THISDATEINCLUDEDRF(date)) {
                if (!RFUNIVERSALEXPORTER_THISDATEYTDPRIORTOCURRENT(date)) continue;
                for (const YTDRecord& row : check.rows)
                    if (row.kind == ytdDeduction && BITCHECKER_DEDISMEDICARE(row.typeWord))
                        priorMedicare += row.rate + LineTips(row);
                continue;
            }
            if (check.rows.empty()) continue;
            auto it = std::find_if(totals.begin(), totals.end(),
                                   [date](const FJRec& t) { return UTILITIES_SAMEDAY(t.payDate, date); });
            if (it == totals.end()) {
                totals.emplace_back();
                totals.back().payDate = date;
                it = totals.end() - 1;
            }
            AddCheckToTotals(check, *it, priorMedicare);
        }
    }
    for (FJRec& t : totals) {
        // 0.9 % of the wages above the threshold, rounded half up to the cent.
        if (!w2Mode) t.additionalMedicare = money::RoundedQuotient(money::Wide(t.medicareWagesAbove) * 9, 1000);
        const LongWord start = RFUNIVERSALEXPORTER_GETPAYPERIODSTART(t.payDate);
        std::string deposit4, deposit3;
        if (!oneEmployee) {
            deposit4 = std::string(RFUNIVERSALEXPORTER_RETRIEVEDEPOSIT(2).bytes());
            deposit3 = std::string(RFUNIVERSALEXPORTER_RETRIEVEDEPOSIT(1).bytes());
        }
        yearend::WritePayDateLine(refNum, t, oneEmployee, w2Mode, start, deposit4, deposit3);
    }
    return 0;
}

SmallInt RFUNIVERSALEXPORTER_WRITEEMPLOYEE(SmallInt refNum, const Str255& name, bool w2Mode) {
    RFUNIVERSALEXPORTER_G_FIRSTOUFESI.clear();
    RFUNIVERSALEXPORTER_G_FIRSTOUFELI.clear();
    EmployeeLine line;
    line.listName = name;
    if (!ReadEmployeeFile(name, line.employee, line.stateAllowances)) {
        RFUNIVERSALEXPORTER_G_FIRSTOUFESI.clear();
        return -1;
    }
    bool write = RFUNIVERSALEXPORTER_G_NEWHIREFORM || RFUNIVERSALEXPORTER_G_WRITINGBATCHOUF;
    const SmallInt source = RFUNIVERSALEXPORTER_G_UIWAGESCOMEFROM;
    for (const auto& check : setprintunit::ReadPayHistory(name, EmployeesFolder())) {
        const LongWord date = check.index.postingDate;
        if (!RFUNIVERSALEXPORTER_THISDATEINCLUDEDRF(date) || check.rows.empty()) continue;
        RFUNIVERSALEXPORTER_G_OUFTIPS = 0;
        RFUNIVERSALEXPORTER_CHECKWHETHERDATEHITSPP(date, line.months[0], line.months[1],
                                                   RFUNIVERSALEXPORTER_G_OUFPAIDON, line.months[2]);
        const std::size_t before = RFUNIVERSALEXPORTER_G_FIRSTOUFESI.size();
        LongInt wageBase = -1, checkGross = 0, checkHours = 0;
        for (const YTDRecord& row : check.rows) {
            if (WageBaseLine(row, source)) wageBase = row.rate + LineTips(row);
            if (RFUNIVERSALEXPORTER_CHECKOUFESIELI(row, date, w2Mode, checkHours)) write = true;
            const LongInt amount = yearend::LineAmount(row);
            if (row.kind == ytdDeduction) {
                line.net -= amount;
            } else if (row.kind != ytdEmployer && row.kind != ytdIncomeNotPaid && !RFUNIVERSALEXPORTER_INCISEIC(row)) {
                checkHours += yearend::LineHours(row);
                checkGross += amount;
                line.gross += amount;
                line.net += amount;
                if ((row.empFlags >> kTipsLineBit) & 1) {
                    RFUNIVERSALEXPORTER_G_OUFTIPS += amount;
                    line.net -= amount;
                }
            }
        }
        if (source == 1) wageBase = checkGross;
        RFUNIVERSALEXPORTER_SETMAGICWAGES(before, wageBase, date);
    }
    SmallInt result = -1;
    if (write) {
        RFUNIVERSALEXPORTER_RETURNHOURS(line.hours, name);
        RFUNIVERSALEXPORTER_WRITEEMPLOYEEDATA(refNum, line);
        FSSpec one{};
        one.parID = EmployeesFolder();
        one.name = Str63(name);
        RFUNIVERSALEXPORTER_WRITEGTOLINE(refNum, one, true, w2Mode);
        RFUNIVERSALEXPORTER_WRITEOUFESI(refNum, true);
        RFUNIVERSALEXPORTER_WRITEOUFESI(refNum, false);
        RFUNIVERSALEXPORTER_ADDTOCSIHANDLES();
        result = 0;
    }
    RFUNIVERSALEXPORTER_G_FIRSTOUFESI.clear();
    RFUNIVERSALEXPORTER_G_FIRSTOUFELI.clear();
    return result;
}

// ---- The drivers -----------------------------------------------------------

bool RFUniversalExistingFile(FSSpec& outSpec, const FSSpec& listSpec, SmallInt year, const Str255& formName,
                             bool /*flag*/) {
    g_lastExportError = noErr;
    if (!formName.empty()) {
        RFUNIVERSALEXPORTER_G_NEWHIREFORM = RFUNIVERSALEXPORTER_RFSTRINGCONTAINS(formName, Str255("New Hire")) ||
                                            RFUNIVERSALEXPORTER_RFSTRINGCONTAINS(formName, Str255("New_Hire"));
        RFUNIVERSALEXPORTER_G_WRITINGBATCHOUF = false;
        RFUNIVERSALEXPORTER_G_W2MODE = RFUNIVERSALEXPORTER_RFSTRINGCONTAINS(formName, Str255("W-2"));
        RFUNIVERSALEXPORTER_G_UIWAGESCOMEFROM = RFUNIVERSALEXPORTER_RFGETUIWAGESSOURCE(formName);
    } else {
        RFUNIVERSALEXPORTER_G_NEWHIREFORM = false;
        RFUNIVERSALEXPORTER_G_WRITINGBATCHOUF = true;
        RFUNIVERSALEXPORTER_G_W2MODE = false;
        RFUNIVERSALEXPORTER_G_UIWAGESCOMEFROM = 2;
    }
    const bool w2Mode = RFUNIVERSALEXPORTER_G_W2MODE;
    RFINDER_G_OUFW2CONTROLNUM = Str255();
    if (w2Mode && !RFUNIVERSALEXPORTER_GETW2LINKINGINFO()) return false;
    RFUNIVERSALEXPORTER_G_ALREADYRANDEPOSITLOOKUP[1] = RFUNIVERSALEXPORTER_G_ALREADYRANDEPOSITLOOKUP[2] = false;
    if (year != 0) {
        GLOBALVARIABLES_THEDATEMODE = DateFormat{};
        GLOBALVARIABLES_THEDATEMODE.mode = DateMode::YTD;
        GLOBALVARIABLES_THEDATEMODE.year = year;
        RFUNIVERSALEXPORTER_G_OUFINCLUDES.all = true;
        RFUNIVERSALEXPORTER_G_SENDINGTOWINDOWS = true;
    } else {
        RFUNIVERSALEXPORTER_BUILDOUFINCLUDES(formName);
        RFUNIVERSALEXPORTER_G_SENDINGTOWINDOWS = false;
    }
    RFUNIVERSALEXPORTER_DLPIMIDS();
    RFUNIVERSALEXPORTER_G_FIRSTOUFCSI.clear();
    RFUNIVERSALEXPORTER_G_FIRSTOUFCLI.clear();
    yearend::ClearExchangeWriteError();
    const SmallInt ref = CreateExchangeFile(outSpec, FourCC("DivA"));
    if (ref == 0) {
        g_lastExportError = GLOBALVARIABLES_THEERR;
        RFUNIVERSALEXPORTER_KILLPIMIDS();
        return true;
    }
    if (year != 0) yearend::WriteYearComments(ref, year);
    RFUNIVERSALEXPORTER_WRITEVERSION(ref);
    RFUNIVERSALEXPORTER_WRITEDATEINFO(ref);
    RFUNIVERSALEXPORTER_WRITEPIMLINES(ref);
    const bool isList = IsEmployeeList(listSpec);
    RFUNIVERSALEXPORTER_WRITEGTOLINE(ref, listSpec, false, w2Mode);
    // The employee count is the number of employee lines written.
    const EmployeeSections sections =
        CaptureEmployees(isList ? ExistingEmployees(listSpec) : std::vector<Str255>{Str255(listSpec.name)}, w2Mode);
    RFUNIVERSALEXPORTER_WRITECOMPANYDATA(ref, sections.written);
    WriteRaw(ref, sections.bytes);
    RFUNIVERSALEXPORTER_WRITEOUFCSI(ref);
    FinishFile(ref);
    RFUNIVERSALEXPORTER_KILLPIMIDS();
    InitCursor();
    return true;
}

bool RFUNIVERSALEXPORTER_GETMENUSELECTS() {
    std::fill(std::begin(RFUNIVERSALEXPORTER_MENUSELECTS), std::end(RFUNIVERSALEXPORTER_MENUSELECTS), SmallInt(-1));
    DialogPtr dialog = GetNewDialog(kItemDialogID, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetPortWindowPort(GetDialogWindow(dialog));
    SetDialogDefaultItem(dialog, 1);
    SetDialogCancelItem(dialog, 2);
    MenuRef menus[2] = {GetMenu(kDeductionPicksMenu), GetMenu(kEmployerPicksMenu)};
    const SmallInt kinds[2] = {kItemDeduction, kItemEmployer};
    for (int k = 0; k < 2; ++k) {
        if (!menus[k]) menus[k] = NewMenu(k == 0 ? kDeductionPicksMenu : kEmployerPicksMenu, Str255());
        InsertMenu(menus[k], hierMenu);
        RFUNIVERSALEXPORTER_LOADW2MENU(menus[k], kinds[k]);
    }
    for (DialogItemIndex item = kFirstPick; item <= kLastPick; ++item) {
        ControlHandle c = nullptr;
        if (GetDialogItemAsControl(dialog, item, &c) != noErr || !c) continue;
        MenuRef menu = menus[item <= 12 ? 0 : 1];
        SetControlPopupMenuHandle(c, menu);
        SetControlMinimum(c, 0);  // no pick: value 0
        SetControlMaximum(c, CountMenuItems(menu));
        SetControlValue(c, 0);
        SetControlTitle(c, Str255());
    }
    ShowWindow(GetDialogWindow(dialog));
    DialogItemIndex hit = 0;
    while (hit != 1 && hit != 2) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        hit = utilities::HandleModalDialogEvent(dialog, event);
        if (hit >= kFirstPick && hit <= kLastPick) {
            ControlHandle c = nullptr;
            if (GetDialogItemAsControl(dialog, hit, &c) == noErr && c) {
                Str255 title;
                GetMenuItemText(menus[hit <= 12 ? 0 : 1], GetControlValue(c), title);
                SetControlTitle(c, title);
            }
        }
    }
    for (DialogItemIndex item = kFirstPick; item <= kLastPick; ++item) {
        ControlHandle c = nullptr;
        if (GetDialogItemAsControl(dialog, item, &c) == noErr && c) {
            RFUNIVERSALEXPORTER_MENUSELECTS[item - kFirstPick] = SmallInt(GetControlValue(c) - 1);
            SetControlPopupMenuHandle(c, nullptr);
        }
    }
    for (MenuRef menu : menus) {
        DeleteMenu(GetMenuID(menu));
        DisposeMenu(menu);
    }
    DisposeDialog(dialog);
    return hit == 1;
}

void RFUNIVERSALEXPORTER_RFUNIVERSALEXPORT(WhereMode /*where*/, const FSSpec& listSpec) {
    g_lastExportError = noErr;
    RFINDER_G_OUFW2CONTROLNUM = Str255();
    RFUNIVERSALEXPORTER_G_ALREADYRANDEPOSITLOOKUP[1] = RFUNIVERSALEXPORTER_G_ALREADYRANDEPOSITLOOKUP[2] = false;
    FSSpec out{};
    if (!CARBONSUPPORT_MYPUTFILE(Str255("Save text file report as:"), Str255("Whatever.rfu"),
                                 GLOBALVARIABLES_G_GLOBALTEXTFILELINK, FourCC("TEXT"), out))
        return;
    if (!RFUNIVERSALEXPORTER_GETMENUSELECTS()) return;
    // Report 199 has switches of its own (it does not depend on whichever
    // form was exported last): every listed employee and every item, no W-2
    // mode, the Medicare wages as the unemployment wage base. It writes no
    // item lines, so the item list is empty.
    RFUNIVERSALEXPORTER_G_NEWHIREFORM = false;
    RFUNIVERSALEXPORTER_G_WRITINGBATCHOUF = true;
    RFUNIVERSALEXPORTER_G_W2MODE = false;
    RFUNIVERSALEXPORTER_G_UIWAGESCOMEFROM = 2;
    RFUNIVERSALEXPORTER_G_SENDINGTOWINDOWS = false;
    RFUNIVERSALEXPORTER_BUILDOUFINCLUDES(Str255());
    RFUNIVERSALEXPORTER_G_PIMLIST.clear();
    yearend::ClearExchangeWriteError();
    // The file written is told, or why nothing was.
    const long fullBefore = platform::FullDiskFailures();
    const SmallInt ref = CreateExchangeFile(out, GLOBALVARIABLES_G_GLOBALTEXTFILELINK);
    if (ref == 0) {
        g_lastExportError = GLOBALVARIABLES_THEERR;
        utilities::TellFileWritten("universal export", out, g_lastExportError, fullBefore);
        return;
    }
    RFUNIVERSALEXPORTER_WRITEVERSION(ref);
    RFUNIVERSALEXPORTER_WRITEDATEINFO(ref);
    const EmployeeSections sections = [&] {
        // The employees are gathered before the pay-date lines are written,
        // so that the count of the "CMP" line is that of the employees written.
        yearend::ExchangeCapture employees;
        return CaptureEmployees(ExistingEmployees(listSpec), false);
    }();
    RFUNIVERSALEXPORTER_WRITECOMPANYDATA(ref, sections.written);
    RFUNIVERSALEXPORTER_WRITEGTOLINE(ref, listSpec, false, false);
    WriteRaw(ref, sections.bytes);
    RFUNIVERSALEXPORTER_G_FIRSTOUFCSI.clear();
    RFUNIVERSALEXPORTER_G_FIRSTOUFCLI.clear();
    FinishFile(ref);
    InitCursor();
    utilities::TellFileWritten("universal export", out, g_lastExportError, fullBefore);
}
