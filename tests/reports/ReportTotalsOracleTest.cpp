// The totals of the pay-history reports against the checks behind them: two
// years of posted checks of the sample company (real pay runs, and checks
// with overtime amounts and hours, a reimbursement, hours at a second rate
// on a job, every built-in pay code, Social Security and Medicare, federal
// and state tax, the employer's Social Security, Medicare, FUTA and SUTA),
// run through the pay history summary (9), the deductions report (6), the
// certified payroll (34), the department report (42), the federal tax and
// unemployment summaries (12, 13), the income history (14) and the job cost
// pay detail (41) to text files. Every row is checked against the sums this
// test makes of the pay-history rows it wrote, and every total row against
// the rows above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "items/BitChecker.h"
#include "platform/Dialogs.h"
#include "platform/Platform.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/standard/FlexReports.h"
#include "reports/standard/NewReports.h"
#include "reports/standard/PageFrame.h"
#include "reports/standard/PayCheckReports.h"
#include "reports/standard/PV75Reports.h"
#include "reports/standard/V10Reports.h"
#include "storage/PayrollVariables.h"
#include "tests/reports/PostedChecksFixture.h"
#include "tests/reports/TextReport.h"
#include "tests/support/Packed.h"
#include "ui/Utilities.h"

namespace {

using textreport::Cents;
using textreport::LineStarting;
using textreport::Lines;
using textreport::ReadReport;

using reporttest::Day;
using reporttest::kEmployees;

// Item indexes of the sample company's deduction and employer-paid items.
enum : SmallInt { kFederalTax = 0, kMedicare = 1, kSocialSecurity = 2, kStateTax = 3 };
// The index is what a posted row holds in its item field. The reports' dialogs count the items
// from 1, which is why choose() is given the index plus one.
enum : SmallInt { kFUTA = 0, kMedicareMatch = 1, kSSMatch = 2, kSUTA = 3 };
// The income items this test gives the company.
enum : SmallInt { kPieceWork = 0, kMileage = 1 };

// Hours of a report ("160.000") in thousandths.
LongInt Thousandths(const std::string& text) { return Cents(text); }

// What the pay history of one employee holds over the report's period.
struct Sums {
    LongInt gross = 0;           // every income and pay line but reimbursements
    LongInt reimbursed = 0;      // reimbursements
    LongInt deductions = 0, employer = 0;
    // fica takes Social Security and Medicare together, as the reports' FICA column does; ss and
    // medicare below hold them apart.
    LongInt federal = 0, state = 0, fica = 0;
    LongInt fedWages = 0, ssWages = 0, ssTips = 0, medWages = 0;
    LongInt ss = 0, medicare = 0, ssMatch = 0, medMatch = 0;
    LongInt futaWages = 0, sutaWages = 0, futa = 0, suta = 0;
    // These four add up to gross: add() puts each pay line into exactly one of them.
    LongInt salary = 0, perHour = 0, commission = 0, bonus = 0;  // the income history's columns
    // Filled by SetUp and not by add(), as it depends on what was paid earlier in the same year.
    LongInt overFutaBase = 0;    // payments above the first 7,000.00 of each year's pay
    bool contractor = false;     // a 1099 recipient
    std::map<std::string, std::pair<LongInt, LongInt>> incomes;   // title: amount, hours

    // Sorts one posted row into the sums. Deductions and employer items return early; the rest is
    // income, of which a reimbursement counts in incomes and reimbursed but not in gross. The
    // hourly flag matters only for regular pay, which goes to perHour or to salary.
    void add(const YTDRecord& r, bool hourly) {
        // On tax rows the rate field holds the taxed wages, not a rate; handCheck fills it that
        // way.
        const LongInt type = Packed(r.typeWord), amount = Packed(r.amount), wages = Packed(r.rate);
        // The amount together with those at a second and third rate: overtime of 150.00 with 45.00
        // at a third rate counts as 195.00.
        const LongInt full = LongInt(pageframe::FullAmount(r));
        switch (r.kind) {
            case ytdDeduction:
                deductions += amount;
                // Separate ifs, so a row with several flags counts under each. The comma ties both
                // additions to the one condition.
                if (BITCHECKER_DEDISFEDERAL(type)) federal += amount, fedWages += wages;
                if (BITCHECKER_DEDISSTATE(type)) state += amount;
                // In a Social Security row the hours field holds the tips: 1500 is 15.00.
                if (BITCHECKER_DEDISSS(type)) fica += amount, ss += amount, ssWages += wages, ssTips += Packed(r.hours);
                if (BITCHECKER_DEDISMEDICARE(type)) fica += amount, medicare += amount, medWages += wages;
                return;
            case ytdEmployer:
                employer += amount;
                if (BITCHECKER_CONTISSS(type)) ssMatch += amount;
                if (BITCHECKER_CONTISMEDICARE(type)) medMatch += amount;
                if (BITCHECKER_CONTISFUTA(type)) futa += amount, futaWages += wages;
                if (BITCHECKER_CONTISSUTA(type)) suta += amount, sutaWages += wages;
                return;
            default:
                break;
        }
        const bool general = r.kind == ytdGeneral;
        static const char* const kGeneral[] = {"",  "Regular Pay", "Regular Overtime", "Regular Double Overtime",
                                               "Regular Commission", "Regular Bonus", "EIC Payment"};
        // Place 0 of the table is a filler, as the titles start at code 1. Of the company's own
        // items there are just two here, so whatever is not piece work is taken as mileage.
        auto& line = incomes[general ? kGeneral[Packed(r.item)] : Packed(r.item) == kPieceWork ? "Piece Work" : "Mileage"];
        line.first += full;
        line.second += LongInt(pageframe::FullHours(r));
        // Comes after the line's amount and hours are added, because the reports list mileage
        // among the incomes too, though it is no part of gross.
        if (!general && BITCHECKER_INCISANYREIMBURSEMENT(type)) {
            reimbursed += full;
            return;
        }
        gross += full;
        const SmallInt code = general ? Packed(r.item) : 0;
        // Regular pay of 800.00 goes to perHour for an hourly employee and to salary for a
        // salaried one; overtime goes to perHour for either.
        if (code == ytdCodeCommission) commission += full;
        else if (code == ytdCodeBonus) bonus += full;
        else if (code == ytdCodeOvertime || code == ytdCodeDoubleOvertime || (code == ytdCodeRegular && hourly))
            perHour += full;
        else salary += full;  // regular pay of the salaried, the EIC payment, incomes without flags
    }
    LongInt net() const { return gross + reimbursed - deductions; }
};

// SetUp posts the checks, reads them back and makes the expected figures: sums by employee, and
// all for the three together. A test then has text() run a report into a file and split it into
// lines and fields, which it compares with the sums to the cent. Because the sums come from the
// posted rows, an error in a report shows even where its own rows and totals agree with each
// other.
class ReportTotals : public reporttest::PostedChecks {
protected:
    // The order matters: the income items have to be written before the checks that use them are
    // posted, and the sums are made last, from the history read back.
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        // Real pay runs of November 2025 and March 2026.
        postChecks({Day(2025, 11, 14), Day(2026, 3, 13)});
        if (HasFatalFailure()) return;
        list.parID = GLOBALVARIABLES_ALTVREFS[1];
        list.name = Str63("Master List");
        // The company's income items: piece work, paid per unit, and mileage, a reimbursement.
        writeIncomes({Str255("Piece Work"), Str255("Mileage")}, {1 << itUnits, 1 << itReimbursement});
        if (HasFatalFailure()) return;
        // Checks of December 2025 and January 2026 for the two employees, and
        // one of December 2024, before the period.
        LongInt number = 5001;
        for (const char* e : {"Carter, James", "Lopez, Maria"})
            for (LongWord day : {Day(2024, 12, 27), Day(2025, 12, 12), Day(2026, 1, 9)}) {
                // Lopez has no check before the period, so Carter gets the numbers 5001 to 5003
                // and Lopez 5004 and 5005.
                if (day == Day(2024, 12, 27) && e[0] == 'L') continue;
                YTDIndexRec index{};
                index.postingDate = day;
                index.checkNumber = number++;
                SmallInt id = 0;
                ASSERT_EQ(setprintunit::AppendPostedCheck(Str255(e), GLOBALVARIABLES_ALTVREFS[1], handCheck(e[0] == 'L'),
                                                          index, id),
                          noErr);
            }
        GLOBALVARIABLES_THEDATEMODE = {};
        // The period takes in both pay runs and the checks of December 2025 and January 2026. It
        // leaves out the one of December 2024, which would show in the sums if a report counted
        // it.
        GLOBALVARIABLES_THEDATEMODE.mode = DateMode::Tween;
        GLOBALVARIABLES_THEDATEMODE.firstDate = Day(2025, 1, 1);
        GLOBALVARIABLES_THEDATEMODE.lastDate = Day(2026, 12, 31);
        for (const char* e : kEmployees) {
            NewRecord rec{};
            SmallInt ref = 0;
            LongInt count = sizeof rec;
            ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255(e), fsRdPerm, &ref), noErr);
            PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord"));
            FSClose(ref);
            // The sums go by the name in the record, such as "James Carter", because the reports
            // print that; his file is named "Carter, James".
            const std::string name = Str255(rec.name).utf8();
            names.push_back(name);
            const bool hourly = (rec.flags >> efHourly) & 1;
            Sums& s = sums[name];
            s.contractor = (rec.flags >> ef1099Recipient) & 1;
            auto checks = history(e);
            // By date, since the wage base is used up in the order of payment; stable, so checks
            // of one day stay in the order they were read.
            std::stable_sort(checks.begin(), checks.end(),
                             [](const auto& a, const auto& b) { return a.index.postingDate < b.index.postingDate; });
            std::map<int, LongInt> paidInYear;
            for (const auto& check : checks) {
                DateTimeRec d{};
                SecondsToDate(check.index.postingDate, &d);
                // A lower bound is enough, as no check is posted after 2026.
                const bool in = check.index.postingDate >= Day(2025, 1, 1);
                for (const YTDRecord& r : check.rows) {
                    // What is left is pay. This runs for checks before the period as well, so the
                    // amount paid before is complete for the year it belongs to.
                    if (r.kind == ytdDeduction || r.kind == ytdEmployer ||
                        (r.kind != ytdGeneral && BITCHECKER_INCISANYREIMBURSEMENT(Packed(r.typeWord))))
                        continue;
                    const LongInt full = LongInt(pageframe::FullAmount(r));
                    LongInt& before = paidInYear[d.year];
                    // The part of this line above 7,000.00 of the year, never less than 0 or more
                    // than the line. With 6,500.00 paid before, a line of 800.00 puts 300.00
                    // above; with 7,200.00 before, the whole 800.00; with 1,000.00 before,
                    // nothing.
                    if (in) s.overFutaBase += std::max<LongInt>(0, std::min(full, before + full - 700000));
                    before += full;
                }
                if (!in) continue;
                for (const YTDRecord& r : check.rows) s.add(r, hourly), all.add(r, hourly);
            }
        }
        ASSERT_EQ(names.size(), 3u);
    }

    // A check with every built-in pay line, piece work with hours at a
    // second rate on job 70000, mileage, four taxes and four employer items.
    static std::vector<YTDRecord> handCheck(bool second) {
        // Amounts are in cents, hours in thousandths of an hour and pay rates in thousandths of a
        // dollar: 40000 at 20000 is 40.000 hours at 20.000, which makes 80000 cents. Tax rows give
        // the taxed wages, in cents, in the place of the rate.
        auto row = [](SmallInt kind, SmallInt item, LongInt amount, LongInt hours, LongInt rate, LongInt type) {
            YTDRecord r{};
            r.kind = kind, r.item = item, r.amount = amount, r.hours = hours, r.rate = rate, r.typeWord = type;
            return r;
        };
        // The first-rate amounts of the pay lines without the EIC payment: 80000 + 15000 + 8000 +
        // 12345 + 5000 + 10000 = 130345, and 10000 more for the second employee. It is not worked
        // out from the rows, so a change to one of them has to be carried over here.
        const LongInt wages = second ? 140345 : 130345;
        // Integer division cuts the taxes to whole cents: 130345 * 62 / 1000 is 8081.
        std::vector<YTDRecord> rows = {
            row(ytdGeneral, ytdCodeRegular, second ? 90000 : 80000, 40000, second ? 22500 : 20000, 0),
            row(ytdGeneral, ytdCodeOvertime, 15000, 5000, 30000, 0),
            row(ytdGeneral, ytdCodeDoubleOvertime, 8000, 2000, 40000, 0),
            row(ytdGeneral, ytdCodeCommission, 12345, 0, 0, 0),
            row(ytdGeneral, ytdCodeBonus, 5000, 0, 0, 0),
            row(ytdGeneral, ytdCodeEICPayment, 1000, 0, 0, 0),
            row(ytdIncome, kPieceWork, 10000, 8000, 12500, 1 << itUnits),
            row(ytdIncome, kMileage, 4250, 0, 0, 1 << itReimbursement),
            row(ytdDeduction, kFederalTax, 9000, 0, wages, 1 << dtFederal),
            row(ytdDeduction, kSocialSecurity, wages * 62 / 1000, 1500, wages, 1 << dtSocialSecurity),
            row(ytdDeduction, kMedicare, wages * 145 / 10000, 0, wages, 1 << dtMedicare),
            row(ytdDeduction, kStateTax, 4000, 0, wages, 1 << dtState),
            row(ytdEmployer, kFUTA, wages * 6 / 1000, 0, wages, 1 << ctFUTA),
            row(ytdEmployer, kMedicareMatch, wages * 145 / 10000, 0, wages, 1 << ctMedicare),
            row(ytdEmployer, kSSMatch, wages * 62 / 1000, 0, wages, 1 << ctSocialSecurity),
            row(ytdEmployer, kSUTA, 3000, 0, wages, 1 << ctSUTA),
        };
        // By place in the list above: 6 is the piece work and 1 the overtime, so a row added
        // before them would shift these. The piece work comes to 130.00 for 10.000 hours in all.
        rows[6].hours2 = 2000, rows[6].amount2 = 3000, rows[6].job = 70000;
        rows[1].hours3 = 1000, rows[1].amount3 = 4500;  // overtime at a third rate
        return rows;
    }

    // Runs a report to a text file and reads it back; dialog, when not 0, is
    // the report's own dialog, answered by answer (OK when empty).
    Lines text(const std::function<void(WhereMode, const FSSpec&)>& report, const std::string& file, SmallInt dialog = 0,
               const std::function<void()>& answer = {}) {
        // The steps stand in the order the program asks: the report's own dialog, then the file to
        // save to. They are queued before report() runs, since both come up while it is running.
        if (dialog) {
            user.waitDialog(dialog);
            if (answer) answer();
            user.clickItem(1);
        }
        saveAs(file);
        report(TextFile, list);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        // Steps left over by a report that failed would otherwise be played to the next one.
        user.clear();
        return ReadReport(documents() + file);
    }

    FSSpec list{};
    std::vector<std::string> names;  // the employees' names as the reports print them
    std::map<std::string, Sums> sums;
    Sums all;
};

// The section of the lines from the line whose first field is from up to
// (not including) the next line whose first field is one of the names.
std::vector<std::vector<std::string>> Block(const Lines& lines, const std::string& from,
                                            const std::vector<std::string>& names) {
    std::vector<std::vector<std::string>> out;
    bool in = false;
    for (const auto& l : lines) {
        const bool named = !l.empty() && std::find(names.begin(), names.end(), l[0]) != names.end();
        // The first line of the section is itself one of the names. It does not end the section,
        // because this test comes before in is set. When from is not found the result is empty.
        if (in && named) break;
        if (!l.empty() && l[0] == from) in = true;
        if (in) out.push_back(l);
    }
    return out;
}

TEST_F(ReportTotals, PayHistorySummary) {
    // With sums of zero the comparisons below would also pass on empty columns.
    ASSERT_GT(all.federal, 0);
    ASSERT_GT(all.state, 0);
    ASSERT_GT(all.reimbursed, 0);
    const Lines lines = text([](WhereMode w, const FSSpec& f) { NEWREPORTS_YTDLINE(w, f, false); }, "9.txt", 830);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Sums& s = sums.at(name);
        // Check lines add up to their month's line, the months to the totals.
        std::vector<LongInt> month(8, 0), months(8, 0);
        bool totalled = false;
        for (const auto& l : Block(lines, name, names)) {
            // Lines of amounts have ten fields; the headings are left out by their first one.
            if (l.size() != 10 || l[0] == "Date") continue;
            std::vector<LongInt> v;
            for (std::size_t i = 2; i < 10; ++i) v.push_back(Cents(l[i]));
            // Gross less the five deduction columns plus the reimbursements is net pay.
            if (l[0] == "Totals") {
                totalled = true;
                EXPECT_EQ(v, months);
                EXPECT_EQ(v[0], s.gross);
                EXPECT_EQ(v[1], s.federal);
                EXPECT_EQ(v[2], s.state);
                EXPECT_EQ(v[4], s.fica) << "Social Security and Medicare, once each";
                EXPECT_EQ(v[1] + v[2] + v[3] + v[4] + v[5] + v[6], s.deductions);
                EXPECT_EQ(v[7], s.net());
            } else if (!l[1].empty()) {
                // The second field is filled on a check's line and empty on the line of its month.
                for (std::size_t i = 0; i < 8; ++i) month[i] += v[i];
            } else {
                EXPECT_EQ(v, month) << l[0];
                for (std::size_t i = 0; i < 8; ++i) months[i] += v[i];
                month.assign(8, 0);
            }
        }
        // Without this a section with no "Totals" line would pass unchecked.
        EXPECT_TRUE(totalled);
    }
}

// The item reports' text files, byte for byte as they have always been
// written (a field at a time); they are now written in large blocks.
TEST_F(ReportTotals, ItemReportsWriteTheSameBytes) {
    // The bytes follow from the checks SetUp posts, so a change there changes them. James Carter's
    // overtime of 390.00 is two checks of 150.00 + 45.00, and his commission of 246.90 is twice
    // 123.45. A tab stands after each field, also the last one, and a carriage return ends the
    // line.
    const struct {
        SmallInt kind;
        const char* bytes;
    } cases[] = {
        {1,
             "Deductions Report\r"
             "Reporting on: Master List\r"
             "01/01/25 - 12/31/26\r"
             "Name:\tSSN:\tFederal:\tFICA:\tPension:\tState:\tLocal:\tMisc:\tTotal:\t\r"
             "James Carter\t000-00-0002\t273.76\t312.64\t0.00\t147.70\t0.00\t0.00\t734.10\t\r"
             "Maria Lopez\t000-00-0001\t352.30\t536.02\t0.00\t276.76\t0.00\t0.00\t1,165.08\t\r"
             "Priya Shah\t000-00-0003\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t\r"
             "Totals:\t\t626.06\t848.66\t0.00\t424.46\t0.00\t0.00\t1,899.18\t\r"},
        {2,
             "Regular Income Report\r"
             "Reporting on: Master List\r"
             "01/01/25 - 12/31/26\r"
             "Name:\tSSN:\tReg Pay:\tOvertime:\tDbl OT:\tComm:\tBonus:\tEIC:\tTotal:\t\r"
             "James Carter\t000-00-0002\t3,080.00\t390.00\t160.00\t246.90\t100.00\t20.00\t3,996.90\t\r"
             "Maria Lopez\t000-00-0001\t6,000.00\t390.00\t160.00\t246.90\t100.00\t20.00\t6,916.90\t\r"
             "Priya Shah\t000-00-0003\t22,532.90\t0.00\t0.00\t0.00\t0.00\t0.00\t22,532.90\t\r"
             "Totals:\t\t31,612.90\t780.00\t320.00\t493.80\t200.00\t40.00\t33,446.70\t\r"},
        {3,
             "Contributions Report\r"
             "Reporting on: Master List\r"
             "01/01/25 - 12/31/26\r"
             "Name:\tSSN:\tFUTA:\tMedicare Match:\tSocial Security Match:\tIllinois Unemployment:\tTotal:\t\t\t\r"
             "James Carter\t000-00-0002\t24.52\t59.26\t253.38\t107.00\t444.16\t\t\t\r"
             "Maria Lopez\t000-00-0001\t42.04\t101.60\t434.42\t193.36\t771.42\t\t\t\r"
             "Priya Shah\t000-00-0003\t0.00\t0.00\t0.00\t0.00\t0.00\t\t\t\r"
             "Totals:\t\t66.56\t160.86\t687.80\t300.36\t1,215.58\t\t\t\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        platform::test::FailNthWrite(0);  // counts the disk steps
        text([&c](WhereMode w, const FSSpec& f) { PAYCHECKREPORTS_THEPCREPORT(w, f, 0, c.kind); }, "items.txt");
        // About 400 bytes in over 60 fields: the fields go in one write, not
        // a write a byte (the rest are the file's making and its swap).
        EXPECT_LT(platform::test::WriteSteps(), 40);
        // Opened as binary, so the carriage returns and tabs are compared as written.
        std::ifstream in(documents() + "items.txt", std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), c.bytes);
    }
}

TEST_F(ReportTotals, DeductionsReport) {
    const Lines lines = text([](WhereMode w, const FSSpec& f) { PAYCHECKREPORTS_THEPCREPORT(w, f, 0, 1); }, "6.txt");
    const auto* head = LineStarting(lines, "Name:");
    ASSERT_TRUE(head);
    // The columns are read by place below, so the headings are settled first.
    ASSERT_EQ(std::vector<std::string>(head->begin(), head->begin() + 9),
              (std::vector<std::string>{"Name:", "SSN:", "Federal:", "FICA:", "Pension:", "State:", "Local:", "Misc:",
                                        "Total:"}));
    std::vector<LongInt> columns(7, 0);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto* l = LineStarting(lines, name);
        ASSERT_TRUE(l);
        ASSERT_EQ(l->size(), head->size());
        const Sums& s = sums.at(name);
        EXPECT_EQ(Cents((*l)[2]), s.federal);
        EXPECT_EQ(Cents((*l)[3]), s.fica);
        EXPECT_EQ(Cents((*l)[5]), s.state);
        EXPECT_EQ(Cents((*l)[8]), s.deductions);
        for (std::size_t i = 0; i < 7; ++i) columns[i] += Cents((*l)[2 + i]);
    }
    const auto* totals = LineStarting(lines, "Totals:");
    ASSERT_TRUE(totals);
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(Cents((*totals)[2 + i]), columns[i]) << i;
    // The grand total once more against the posted rows, not only against the report's own lines.
    EXPECT_EQ(columns[6], all.deductions);
}

TEST_F(ReportTotals, CertifiedPayroll) {
    const Lines lines = text([](WhereMode w, const FSSpec& f) { FLEXREPORTS_CERTIFIEDPAYROLLREPORT(w, f); }, "34.txt",
                             kCertifiedPayrollDialog);
    // An employee's block: gross and net, each income with its full amount
    // and hours, the deductions in pairs.
    std::map<std::string, std::pair<LongInt, LongInt>> incomes;
    std::map<std::string, LongInt> deductions;
    LongInt gross = 0, net = 0;
    Str255 limit;
    UTILITIES_GETLIMITSTRING(limit);
    const std::string totalsTitle = "Total for:  " + limit.utf8();
    // The totals title ends the last employee's block; without it that block would run on through
    // the totals.
    std::vector<std::string> heads = names;
    heads.push_back(totalsTitle);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Sums& s = sums.at(name);
        const auto block = Block(lines, name, heads);
        ASSERT_FALSE(block.empty());
        ASSERT_GE(block[0].size(), 4u);
        EXPECT_EQ(block[0][1].substr(0, 7), "XXX-XX-") << "only the last four digits";
        // The field is a label and an amount, such as "Gross Pay:  1,388.45"; what follows the
        // colon is read.
        EXPECT_EQ(Cents(block[0][2].substr(block[0][2].find(':') + 1)), s.gross);
        EXPECT_EQ(Cents(block[0][3].substr(block[0][3].find(':') + 1)), s.net());
        gross += s.gross, net += s.net();
        std::map<std::string, std::pair<LongInt, LongInt>> seen;
        LongInt withheld = 0;
        // "Deductions" on a line of its own divides the block: the income rows stand before it,
        // pairs of title and amount after it.
        bool inDeductions = false;
        for (const auto& l : block) {
            if (l.size() == 1 && l[0] == "Deductions") inDeductions = true;
            // Two fields are one pair, four are two pairs side by side.
            if (inDeductions && (l.size() == 2 || l.size() == 4))
                for (std::size_t i = 0; i + 1 < l.size(); i += 2) {
                    withheld += Cents(l[i + 1]);
                    deductions[l[i]] += Cents(l[i + 1]);
                }
            // An income row is the title, "Payrate:", a field not used here, the hours and the
            // amount; hours left empty count as 0.
            if (!inDeductions && l.size() == 5 && l[1] == "Payrate:")
                seen[l[0]] = {Cents(l[4]), l[3].empty() ? 0 : Thousandths(l[3])};
        }
        for (const auto& [title, line] : s.incomes) {
            if (!line.first && !line.second) continue;
            ASSERT_TRUE(seen.count(title)) << title;
            EXPECT_EQ(seen[title].first, line.first) << title;
            EXPECT_EQ(seen[title].second, line.second) << title << ": the hours at every rate";
            incomes[title].first += line.first;
            incomes[title].second += line.second;
        }
        EXPECT_EQ(withheld, s.deductions);
    }
    // One set of totals: the sums of the employees' lines.
    const auto totals = Block(lines, totalsTitle, heads);
    ASSERT_FALSE(totals.empty());
    // The line is looked up by its label with the expected amount in it, so a wrong gross shows as
    // a line that is not found.
    const auto* grossLine = LineStarting(totals, "Gross Pay:  " + [&] {
        Str255 t;
        UTILITIES_DOLLARTOSTRING(gross, t, 2);
        return t.utf8();
    }());
    ASSERT_TRUE(grossLine) << "gross pay of all employees";
    EXPECT_EQ(Cents((*grossLine)[1].substr((*grossLine)[1].find(':') + 1)), net);
    bool inDeductions = false;
    std::size_t incomeLines = 0;
    for (const auto& l : totals) {
        if (l.size() == 1 && l[0] == "Deductions") inDeductions = true;
        // The totals' item rows have the five fields of an employee's.
        if (!inDeductions && l.size() >= 5 && l[1] == "Payrate:") {
            ++incomeLines;
            // The condition above lets wider rows in so that this fails on them; with l.size() ==
            // 5 up there they would be passed over.
            ASSERT_EQ(l.size(), 5u) << l[0];
            ASSERT_TRUE(incomes.count(l[0])) << l[0];
            EXPECT_EQ(Cents(l[4]), incomes[l[0]].first) << l[0];
            EXPECT_EQ(l[3].empty() ? 0 : Thousandths(l[3]), incomes[l[0]].second) << l[0];
        }
        if (inDeductions && (l.size() == 2 || l.size() == 4)) {
            // A title no employee had is added here with 0, so an amount printed for it fails.
            for (std::size_t i = 0; i + 1 < l.size(); i += 2) EXPECT_EQ(Cents(l[i + 1]), deductions[l[i]]) << l[i];
        }
    }
    EXPECT_EQ(incomeLines, incomes.size());
}

TEST_F(ReportTotals, DepartmentReport) {
    const Lines lines = text(V10REPORTS_DEPARTMENTALBREAKOUTREPORT, "42.txt");
    std::vector<LongInt> columns(4, 0);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto* l = LineStarting(lines, name);
        ASSERT_TRUE(l);
        ASSERT_EQ(l->size(), 6u);
        const Sums& s = sums.at(name);
        const std::vector<LongInt> v = {Cents((*l)[2]), Cents((*l)[3]), Cents((*l)[4]), Cents((*l)[5])};
        EXPECT_EQ(v, (std::vector<LongInt>{s.gross + s.reimbursed, s.deductions, s.employer, s.net()}));
        for (std::size_t i = 0; i < 4; ++i) columns[i] += v[i];
    }
    // Both totals have to show the same sums, because none of the three employees is in a
    // department.
    for (const char* total : {"Undepartmentalized Totals", "All Department Totals"}) {
        const auto* l = LineStarting(lines, total);
        ASSERT_TRUE(l) << total;
        ASSERT_EQ(l->size(), 6u);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(Cents((*l)[2 + i]), columns[i]) << total << " " << i;
    }
}

TEST_F(ReportTotals, FederalTaxAndUnemploymentSummaries) {
    Lines lines = text(PV75REPORTS_FEDERALTAXREPORT, "12.txt", 820, [&] {
        // The dialog says what the report's items hold, for the report.
        user.expectItemText(3, "Choose the deductions that hold the federal income tax, social security and Medicare "
                               "withheld. Click a name to change it.");
        // Items 7, 8 and 9 of the dialog are the three choices. Choices are numbered from 1, hence
        // the + 1 to each index.
        choose(7, kFederalTax + 1);
        choose(8, kSocialSecurity + 1);
        choose(9, kMedicare + 1);
    });
    std::vector<LongInt> wages(5, 0), taxes(6, 0);
    // 0 up to "TOTAL WAGES", 1 up to "TOTAL TAXES", 2 after it. The same names come up in both
    // parts with different columns, so the name alone does not tell what a line holds.
    std::size_t section = 0;
    for (const auto& l : lines) {
        std::vector<LongInt> v;
        for (std::size_t i = 1; i < l.size(); ++i) v.push_back(Cents(l[i]));
        if (l[0] == "TOTAL WAGES") {
            EXPECT_EQ(v, wages);
            section = 1;
            continue;
        }
        if (l[0] == "TOTAL TAXES") {
            EXPECT_EQ(v, taxes);
            section = 2;
            continue;
        }
        // A line that is not one of the two totals has to be an employee's; a stray line fails
        // here.
        ASSERT_TRUE(sums.count(l[0])) << l[0];
        const Sums& s = sums.at(l[0]);
        if (section == 0) {
            EXPECT_EQ(v, (std::vector<LongInt>{s.fedWages, s.ssWages, s.ssTips, s.medWages, 0})) << l[0];
            for (std::size_t i = 0; i < 5; ++i) wages[i] += v[i];
        } else {
            EXPECT_EQ(v, (std::vector<LongInt>{s.federal, s.ss, s.ssMatch, s.medicare, s.medMatch,
                                               s.federal + s.ss + s.ssMatch + s.medicare + s.medMatch}))
                << l[0];
            for (std::size_t i = 0; i < 6; ++i) taxes[i] += v[i];
        }
    }
    // Both totals lines have to be there, or the comparisons with them never ran.
    EXPECT_EQ(section, 2u);
    EXPECT_EQ(taxes[5], all.federal + all.fica + all.ssMatch + all.medMatch);

    lines = text(PV75REPORTS_UNEMPLOYMENTSUMMARY, "13.txt", 820, [&] {
        user.expectItemText(3, "Choose the employer paid items that hold the federal and the state unemployment tax. "
                               "Click a name to change it.");
        choose(7, kFUTA + 1);
        choose(8, kSUTA + 1);
    });
    // The yearly return's lines 3 to 6 over the employees, the contractor
    // left out: each employee's payments, those above his wage base, and
    // those neither taxed nor above the base.
    LongInt line3 = 0, line4 = 0, line5 = 0, contractorPay = 0;
    for (const auto& [name, s] : sums) {
        if (s.contractor) {
            contractorPay += s.gross;
            continue;
        }
        // One of Carter's checks written by this test pays 1,388.45 on taxed wages of 1,303.45, so
        // 85.00 of it is not taxed.
        const LongInt notTaxed = std::max<LongInt>(0, s.gross - s.futaWages);
        const LongInt over = std::min(s.overFutaBase, notTaxed);
        line3 += s.gross;
        line5 += over;
        line4 += notTaxed - over;
    }
    ASSERT_GT(contractorPay, 0) << "the sample company's contractor was paid";
    // The keys are seven characters long, which is what is cut from the start of a line's title to
    // look it up.
    const std::map<std::string, LongInt> returnLines = {{"Line 3:", line3}, {"Line 4:", line4},
                                                        {"Line 5:", line5}, {"Line 6:", line4 + line5}};
    std::size_t returnLinesSeen = 0;
    std::vector<LongInt> unemployment(5, 0);
    for (const auto& l : lines) {
        // Six fields in the totals and return lines too, so the columns below can be read by
        // place.
        ASSERT_EQ(l.size(), 6u) << l[0];
        if (l[0] == "TOTAL WAGES") {
            EXPECT_EQ(Cents(l[1]), unemployment[0]);
            EXPECT_EQ(Cents(l[2]), unemployment[1]);
        } else if (l[0] == "TOTAL TAXES") {
            // Wages fill fields 1 and 2 and taxes 3 to 5, so field i goes with unemployment[i -
            // 1].
            for (std::size_t i = 3; i < 6; ++i) EXPECT_EQ(Cents(l[i]), unemployment[i - 1]) << i;
        } else if (returnLines.count(l[0].substr(0, 7))) {
            EXPECT_EQ(Cents(l[5]), returnLines.at(l[0].substr(0, 7))) << l[0];
            ++returnLinesSeen;
        } else if (l[0].rfind("Line 7:", 0) == 0) {
            EXPECT_EQ(Cents(l[5]), all.futaWages);
        } else if (l[0].rfind("Line ", 0) != 0) {
            // Reached by titles that are neither a total nor start with "Line "; lines of the
            // return other than 3 to 7 are passed over.
            ASSERT_TRUE(sums.count(l[0])) << l[0];
            const Sums& s = sums.at(l[0]);
            const std::vector<LongInt> v = {Cents(l[1]), Cents(l[2]), Cents(l[3]), Cents(l[4]), Cents(l[5])};
            EXPECT_EQ(v, (std::vector<LongInt>{s.futaWages, s.sutaWages, s.futa, s.suta, s.futa + s.suta})) << l[0];
            for (std::size_t i = 0; i < 5; ++i) unemployment[i] += v[i];
        }
    }
    EXPECT_EQ(unemployment[4], all.futa + all.suta);
    EXPECT_EQ(returnLinesSeen, 4u);
}

TEST_F(ReportTotals, IncomeHistory) {
    const Lines lines = text(PV75REPORTS_INCOMEHISTORY, "14.txt");
    ASSERT_EQ(lines.size(), 4u) << "three employees and the totals";
    std::vector<LongInt> columns(9, 0);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& l = lines[i];
        ASSERT_EQ(l.size(), 10u);
        ASSERT_TRUE(sums.count(l[0])) << l[0];
        const Sums& s = sums.at(l[0]);
        std::vector<LongInt> v;
        for (std::size_t c = 1; c < 10; ++c) v.push_back(Cents(l[c]));
        // Salary, hourly pay, commission and bonus, with four columns that stay 0 for these
        // checks, then gross, which mileage is not part of.
        EXPECT_EQ(v, (std::vector<LongInt>{s.salary, s.perHour, 0, 0, s.commission, s.bonus, 0, 0, s.gross})) << l[0];
        for (std::size_t c = 0; c < 9; ++c) columns[c] += v[c];
    }
    EXPECT_EQ(lines[3][0], "TOTALS:");
    for (std::size_t c = 0; c < 9; ++c) EXPECT_EQ(Cents(lines[3][c + 1]), columns[c]) << c;
    EXPECT_EQ(columns[8], all.gross);
}

TEST_F(ReportTotals, JobCostPayDetail) {
    const Lines lines = text(V10REPORTS_JOBCOSTPAYDETAIL, "41.txt");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Sums& s = sums.at(name);
        // The sum of the rows since the last heading. Each heading sets it back to 0, and the
        // "Total" line that follows is held to it.
        LongInt section = 0;
        std::map<std::string, LongInt> totals;
        std::map<std::string, std::pair<LongInt, LongInt>> incomes;
        // Empty until the first heading, so four-field lines above it are not taken as amounts.
        std::string at;
        for (const auto& l : Block(lines, name, names)) {
            if (l.empty()) continue;
            if (l[0] == "Income:" || l[0] == "Deductions:" || l[0] == "Employer Paid:") {
                at = l[0];
                section = 0;
            } else if (l[0].rfind("Total ", 0) == 0 && l.size() == 2) {
                EXPECT_EQ(Cents(l[1]), section) << l[0] << ": the lines above it";
                totals[l[0]] = Cents(l[1]);
            } else if (l.size() == 4 && !at.empty()) {
                section += Cents(l[3]);
                if (at == "Income:") {
                    // Rows with the same title up to the colon are added together, to be compared
                    // with the amounts and hours at every rate.
                    const std::string title = l[0].substr(0, l[0].find(':'));
                    incomes[title].first += Cents(l[3]);
                    incomes[title].second += Thousandths(l[2]);
                }
            }
        }
        // A "Total" line that is missing reads as 0 here, and so fails when the employee has a sum
        // to show.
        EXPECT_EQ(totals["Total Income"], s.gross + s.reimbursed);
        EXPECT_EQ(totals["Total Deductions"], s.deductions);
        EXPECT_EQ(totals["Total Employer Paid"], s.employer);
        for (const auto& [title, line] : s.incomes) {
            EXPECT_EQ(incomes[title].first, line.first) << title;
            EXPECT_EQ(incomes[title].second, line.second) << title << ": the hours at every rate";
        }
    }
}

}  // namespace
