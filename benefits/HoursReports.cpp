// The accrued-hours reports of one kind, from the figures each posted
// paycheck stored in its pay-history index: the "Hours Detail Report" (one
// line per paycheck, one page or more per employee) and the "Special Hours
// Report" (one line per employee with the period's totals, and in the
// customer variant a second line valuing the hours in money).
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "benefits/BenefitFiles.h"
#include "benefits/BenefitReports.h"
#include "benefits/HoursCalculators.h"
#include "company/DiskUtils.h"
#include "platform/QuickDraw.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/framework/ReportUtils.h"
#include "reports/standard/ReportFrame.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

using benefitreports::Held;
using benefitreports::Output;

// Both report functions store the kind, page count and money choice in file-level variables, then
// hand RunReport a column function, a heading function and a body. The heading and column
// functions get none of these as arguments, so the variables must be set before RunReport is
// called. The body walks the employees, and ForEachPostedCheck feeds it the stored index of the
// checks within the date limit, so no accrual rule is run again. Earned hours and balances stay in
// hundredths, taken hours in thousandths, until they are formatted. ConvertFromOldModule stands
// apart: it turns one older record into a slot, through HOURSCALCULATORS_HOURSINMEM.
constexpr const char* kTitles[] = {"Vacation Hours Report", "Sick Hours Report", "Holiday Hours Report",
                                   "Other Hours Report"};
// Must stay within 1 to 4, since Head indexes kTitles with gKind - 1; both report functions reject
// other kinds before setting it.
SmallInt gKind = 1;
int gPage = 0;
bool gMoney = false;

Str255 Hundredths(LongInt v) {
    Str255 text;
    UTILITIES_DOLLARTOSTRING(v, text, 2);
    return text;
}
// Thousandths of an hour to hundredths, rounded half away from zero.
int64_t ToHundredths(int64_t thousandths) {
    // Integer division drops the fraction toward zero, so a negative value is negated, rounded and
    // negated back: 8005 gives 801 and -8005 gives -801, where adding 5 directly would give -800.
    return thousandths >= 0 ? (thousandths + 5) / 10 : -((-thousandths + 5) / 10);
}
// Hours taken, kept in thousandths, shown with two decimals as the columns
// beside them ("8.00").
Str255 Thousandths(LongInt v) { return Hundredths(Held(ToHundredths(v))); }
Str255 Dollars(LongInt cents) { return Str255("$ " + reportframe::Money(cents).utf8()); }

// The common head of both reports: title, criteria and date limit, date and
// page (the page number ending 20 points left of the page's right edge).
void Head(Output& out) {
    // Counted before use: the report functions set gPage to 0, so the first heading prints page 1.
    ++gPage;
    out.line({{0, Str255(kTitles[gKind - 1])}}, bold, true);
    Str255 limit;
    UTILITIES_GETLIMITSTRING(limit);
    out.line({{0, limit}}, normal, true);
    // The page number is placed by its pixel width and drawn straight into the port, bypassing
    // out.line, so text output goes without it.
    if (!out.text()) {
        const Str255 page("Page " + std::to_string(gPage));
        MoveTo(SmallInt(reportframe::PageRight() - 20 - StringWidth(page)), out.y);
        DrawString(page);
    }
    out.line({{0, Str255("Printed on " + reportframe::Today().utf8())}});
}

// ---- Hours Detail Report ------------------------------------------------------------------

enum { kDateCol, kEarnedCol, kTakenCol, kAvailableCol };

void DetailHeader(Output& out) {
    Head(out);
    // The name comes from out.employee, which the report body must set before it starts a page or
    // calls this heading itself.
    out.line({{kDateCol, Str255("Employee: " + out.employee.utf8())}});
    out.line({{kDateCol, Str255("Paycheck Date")},
              {kEarnedCol, Str255("Hours Earned"), true},
              {kTakenCol, Str255("Hours Taken"), true},
              {kAvailableCol, Str255("Hours Available"), true}},
             underline);
}

std::vector<SmallInt> DetailEdges() {
    // The positions follow the order of the column enum and build on each other: each number
    // column lies beyond the one before by heading widths plus a gap. StringWidth measures in the
    // current port's font, so the result depends on the font set when this runs.
    const SmallInt e = SmallInt(20 + 2 * StringWidth(Str255("Paycheck Date Plus")) + StringWidth(Str255("Hours Earned")));
    const SmallInt t =
        SmallInt(e + StringWidth(Str255("Hours Earned Plus")) + StringWidth(Str255("Hours Taken")) + 15);
    const SmallInt a =
        SmallInt(t + StringWidth(Str255("Hours Taken Plus")) + StringWidth(Str255("Hours Available")) + 15);
    return {20, e, t, a};
}

// ---- Special Hours Report ------------------------------------------------------------------

enum { kNameCol, kSecondCol, kSEarnedCol, kSTakenCol, kSAvailableCol };

void SpecialHeader(Output& out) {
    Head(out);
    out.line({{kNameCol, Str255("Employee Name")},
              {kSecondCol, Str255(gMoney ? "Beg. Balance" : "SSN"), gMoney},
              {kSEarnedCol, Str255("Hrs Earned"), true},
              {kSTakenCol, Str255("Hrs Taken"), true},
              {kSAvailableCol, Str255("Hrs Available"), true}},
             underline);
    if (gMoney)
        out.line({{kSecondCol, Str255("Rate"), true},
                  {kSEarnedCol, Str255("Earned $"), true},
                  {kSTakenCol, Str255("Taken $"), true},
                  {kSAvailableCol, Str255("Available $"), true}},
                 underline);
}

std::vector<SmallInt> SpecialEdges() {
    const SmallInt c1 = SmallInt(20 + StringWidth(Str255("Typical Employee Name Is Thirty")));
    const SmallInt e =
        SmallInt(c1 + StringWidth(Str255("999-99-9999")) + StringWidth(Str255("Hrs Earned Plus")) + 15);
    const SmallInt t = SmallInt(e + StringWidth(Str255("Hrs Taken Plus")) + 15);
    const SmallInt a = SmallInt(t + StringWidth(Str255("Hrs Available Plus")) + 15);
    const SmallInt b = SmallInt(c1 + StringWidth(Str255("999-99-9")) + 15);
    // The second column holds a number in the money form and the SSN otherwise, so its position
    // depends on gMoney, just as its alignment flag in SpecialHeader does. The two must change
    // together.
    return {20, gMoney ? b : c1, e, t, a};
}

// The rate of the kind's income source for the employee, cents per hour;
// nothing when the kind has no income source.
std::optional<LongInt> SourceRate(const Str255& employee, SmallInt kind) {
    std::optional<CalcHoursRec> rec;
    {
        // The inner block ends the fork object's life before ReadItemSettings goes to the same
        // employee. The slot's resource is 127 + kind, so kind 2 is read from 129.
        diskutils::EmployeeResFork fork(employee, GLOBALVARIABLES_ALTVREFS[1], fsRdPerm);
        if (fork.ok()) rec = benefitfiles::ReadStored<CalcHoursRec>(FourCC("HRlz"), ResID(127 + kind), "CalcHoursHndl");
    }
    if (!rec || rec->incomeSource < 0) return std::nullopt;
    // A source that is set but absent from the employee's income items yields a rate of 0, which
    // prints as zero amounts; only a missing record or a negative source yields nothing. If
    // several items match, the last one counts. An amount of 12.5 becomes 1250 cents.
    LongInt rate = 0;
    for (const OtherRecord& o : diskutils::ReadItemSettings(employee))
        if (o.kind == kItemIncome && o.itemIndex == rec->incomeSource) rate = UTILITIES_ROUND(o.amount * 100.0);
    return rate;
}

// Hours (hundredths or thousandths) at a rate in cents per hour, in cents.
LongInt Value(int64_t hours, int64_t per, LongInt rate) { return UTILITIES_ROUND(double(hours) / double(per) * rate); }

}  // namespace

void HOURSCALCULATORS_DETAILHOURSREPORT(uint8_t where, const FSSpec& spec, SmallInt kind) {
    if (kind < 1 || kind > kAccruedHoursKinds) return;
    gKind = kind;
    gPage = 0;
    const std::vector<Str255> employees = benefitreports::Employees(spec);
    bool anything = false;
    benefitreports::RunReport(where, "Hours Detail Report", &DetailEdges, &DetailHeader, [&](Output& out) {
        for (const Str255& file : employees) {
            out.employee = benefitreports::EmployeeName(file);
            // The name set just above has to be in place here, because the heading prints it. Text
            // output gets a heading per employee without page handling; otherwise the first
            // employee starts the first page and each later one begins a new page.
            if (out.text()) DetailHeader(out);
            else if (!anything) out.startPage();
            else out.newPage();
            anything = true;
            reportframe::ForEachPostedCheck(
                file, GLOBALVARIABLES_ALTVREFS[1], [](LongWord date) { return REPORTUTILS_THISDATEINCLUDED(date); },
                [&](const YTDIndexRec& index, const YTDRecord*, int) {
                    // Kinds count from 1, the stored groups from 0.
                    const YTDHoursGroup h = index.hours[kind - 1];
                    out.line({{kDateCol, reportframe::ShortDate(index.postingDate)},
                              {kEarnedCol, Hundredths(h.earned), true},
                              {kTakenCol, Thousandths(h.taken), true},
                              {kAvailableCol, Hundredths(h.after), true}});
                    out.checkPage();
                    return true;
                });
        }
        if (!anything && !out.text()) out.startPage();
    });
    // The message depends on the employee list alone. An employee without a paycheck in the period
    // still gets a heading and sets anything.
    if (!anything && employees.empty()) utilities::StopMessage(Str255("Nothing met your criteria."));
}

void HOURSCALCULATORS_SPECIALHOURSREPORT(uint8_t where, const FSSpec& spec, SmallInt kind, bool withMoney) {
    if (kind < 1 || kind > kAccruedHoursKinds) return;
    gKind = kind;
    gPage = 0;
    gMoney = withMoney;
    const std::vector<Str255> employees = benefitreports::Employees(spec);
    benefitreports::RunReport(where, "Special Hours Report", &SpecialEdges, &SpecialHeader, [&](Output& out) {
        if (out.text()) SpecialHeader(out);
        else out.startPage();
        int64_t totalEarned = 0, totalTaken = 0, totalAvailable = 0;
        int64_t moneyEarned = 0, moneyTaken = 0, moneyAvailable = 0;
        for (const Str255& file : employees) {
            // The sums are 64-bit so that long periods cannot overflow them; Held brings them back
            // to LongInt for formatting.
            int64_t earned = 0, taken = 0;
            LongInt available = 0;
            reportframe::ForEachPostedCheck(
                file, GLOBALVARIABLES_ALTVREFS[1], [](LongWord date) { return REPORTUTILS_THISDATEINCLUDED(date); },
                [&](const YTDIndexRec& index, const YTDRecord*, int) {
                    const YTDHoursGroup h = index.hours[kind - 1];
                    earned += h.earned;
                    taken += h.taken;
                    // Overwritten at each paycheck, so the balance left by the last one visited
                    // remains. With no paycheck in the period it stays 0.
                    available = h.after;
                    return true;
                });
            // Zeroed first, so name and SSN are blank when the employee's file cannot be opened.
            NewRecord master{};
            {
                FSSpec s{};
                SmallInt ref = 0;
                if (DISKUTILS_EMPLOYEEFILESPEC(file, GLOBALVARIABLES_ALTVREFS[1], &s) == noErr &&
                    FSpOpenDF(&s, fsRdPerm, &ref) == noErr) {
                    LongInt count = kNewRecordSize;
                    PAYROLLVARIABLES_ADJREAD(ref, &count, &master, Str255("NewRecord"));
                    FSClose(ref);
                }
            }
            // The balance the period's checks started from: what they left,
            // less what they earned, plus what they took (thousandths to
            // hundredths, rounded half away from zero).
            const int64_t takenHundredths = ToHundredths(taken);
            // With 40.00 left, 4.00 earned and 8.00 taken this is 4000 - 400 + 800 = 4400, printed
            // as 44.00. Taken hours must be converted first, as they are ten times finer than the
            // other two figures.
            const Str255 second =
                withMoney ? Hundredths(Held(int64_t(available) - earned + takenHundredths)) : Str255(master.ssn);
            out.line({{kNameCol, Str255(master.name)},
                      {kSecondCol, second, withMoney},
                      {kSEarnedCol, Hundredths(Held(earned)), true},
                      {kSTakenCol, Thousandths(Held(taken)), true},
                      {kSAvailableCol, Hundredths(available), true}});
            // Taken hours are summed in thousandths and rounded once at the end, so the total may
            // differ from the sum of the printed lines: two employees with 1005 each print 1.01,
            // but the total is 2.01.
            totalEarned += earned;
            totalTaken += taken;
            totalAvailable += available;
            out.checkPage();
            if (!withMoney) continue;
            const std::optional<LongInt> rate = SourceRate(file, kind);
            // Such an employee's hours are already in the hour totals, while the money totals gain
            // nothing from him.
            if (!rate) {
                out.line({{kSecondCol, Str255("Income source not defined")}}, italic);
            } else {
                // The divisor matches the unit: 400 hundredths earned at 1250 cents give 5000
                // cents, and so do 4000 thousandths taken. Each amount is rounded to cents before
                // it is added, so money totals equal the sum of the printed lines.
                const LongInt e = Value(earned, 100, *rate), t = Value(taken, 1000, *rate), a = Value(available, 100, *rate);
                moneyEarned += e;
                moneyTaken += t;
                moneyAvailable += a;
                out.line({{kSecondCol, Dollars(*rate), true},
                          {kSEarnedCol, Dollars(e), true},
                          {kSTakenCol, Dollars(t), true},
                          {kSAvailableCol, Dollars(a), true}});
            }
            out.checkPage();
        }
        out.line({{kNameCol, Str255("Totals")},
                  {kSEarnedCol, Hundredths(Held(totalEarned)), true},
                  {kSTakenCol, Thousandths(Held(totalTaken)), true},
                  {kSAvailableCol, Hundredths(Held(totalAvailable)), true}},
                 bold);
        if (withMoney)
            out.line({{kSEarnedCol, Dollars(Held(moneyEarned)), true},
                      {kSTakenCol, Dollars(Held(moneyTaken)), true},
                      {kSAvailableCol, Dollars(Held(moneyAvailable)), true}});
    });
}

// A nil handle, a slot outside 1 to 8 or a block shorter than the record leaves everything
// untouched, without a report.
void ConvertFromOldModule(Handle old, const Str255& fileName, SmallInt slot) {
    if (!old || slot < 1 || slot > kAccruedHoursSlots || GetHandleSize(old) < Size(sizeof(OldHoursRec))) return;
    OldHoursRec o{};
    // Copied out at once, because the handle's block may move during the calls below.
    std::memcpy(&o, *old, sizeof o);
    const Str255 current = benefitfiles::FileTableEntry(kFileEmployee);
    // The employee entry of the file table names fileName during the load and save, and the last
    // line puts the former entry back. A return added in between would leave the wrong employee
    // current.
    if (GLOBALVARIABLES_THEDEFAULTS) TheDefaults().fileNames[kFileEmployee] = PStr<33>(PStr<32>(fileName));
    // The save writes all eight slots, so the whole set is loaded first to keep the other seven.
    // Fields not assigned below keep their loaded values.
    HOURSCALCULATORS_LOADHOURSFROMFILE(false, false);
    CalcHoursRec r = HOURSCALCULATORS_HOURSINMEM[slot];
    auto bit = [](int n) { return LongInt(uint32_t(1) << n); };
    auto has = [&](int n) { return (uint32_t(o.oldFlags) >> n) & 1u; };
    // Every product is rounded to the nearest unit: 8.29 hours are 829 hundredths.
    r.incomeSource = o.incomeSource;
    r.resetDate = o.resetDate;
    r.balance = UTILITIES_ROUND(o.balance * 100.0);
    r.workedRemainder = UTILITIES_ROUND(o.remainder * 1000.0);
    // The flags are built from nothing rather than merged with the loaded ones, so no bit of an
    // earlier setting survives.
    r.flags = bit(hrResetNextJan1) | bit(hrGrantNextJan1) | (has(25) ? bit(hrTakenCountsAsWorked) : 0);
    double maximum = o.maximum, resetAmount = o.resetAmount;
    // Cap and reset balance are stored in hours, so days and weeks are multiplied out: a cap of 2
    // weeks becomes 80 hours. The accrual amount keeps its unit and gets a unit flag instead.
    if (has(1)) {
        maximum *= 8;
        resetAmount *= 8;
    } else if (has(2)) {
        maximum *= 40;
        resetAmount *= 40;
    }
    r.flags |= has(1) ? bit(hrAmountInDays) : has(2) ? bit(hrAmountInWeeks) : bit(hrAmountInHours);
    r.accrualAmount = UTILITIES_ROUND(o.amount * 100000.0);
    // The first matching bit decides, in this order, when several are set.
    if (has(11)) {
        r.flags |= bit(hrPerDaysWorked);
    } else if (has(12)) {
        r.flags |= bit(hrPerWeeksWorked);
    } else if (has(16)) {
        r.flags |= bit(hrPerPaycheck);
    } else if (has(13)) {
        // no method
    } else if (has(14)) {
        r.flags |= bit(hrPerHoursWorked) | bit(hrGrantOn) | bit(hrGrantTyped);
        r.flags &= ~bit(hrGrantNextJan1);
        r.grantDate = o.grantDate;
        const int factor = has(1) ? 8 : has(2) ? 40 : 1;
        // The amount has five decimals and the grant two, hence the division by 1000: 10 days are
        // 1000000, giving 1000 times 8, or 8000 hundredths. The accrual amount is then cleared, so
        // the rule earns nothing besides the yearly grant.
        r.grantAmount = UTILITIES_ROUND(double(r.accrualAmount) / 1000.0 * factor);
        r.accrualAmount = 0;
    } else {
        r.flags |= bit(hrPerHoursWorked);
    }
    r.accrualThreshold = UTILITIES_ROUND(o.threshold * 100000.0);
    if (has(27)) {
        // Marked as typed, so that the settings window keeps the carried-over date instead of
        // working out a January 1.
        r.flags = (r.flags | bit(hrResetOn) | bit(hrResetTyped)) & ~bit(hrResetNextJan1);
        r.resetBalance = UTILITIES_ROUND(resetAmount * 100.0);
    }
    if (has(26)) {
        r.flags |= bit(hrCapOn);
        r.maximumBalance = UTILITIES_ROUND(maximum * 100.0);
    }
    HOURSCALCULATORS_HOURSINMEM[slot] = r;
    HOURSCALCULATORS_SAVEHOURSTOFILE(false, false);
    if (GLOBALVARIABLES_THEDEFAULTS) TheDefaults().fileNames[kFileEmployee] = PStr<33>(current);
}
