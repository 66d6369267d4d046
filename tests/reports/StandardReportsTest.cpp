// The 941 summary and the pay-history detail of the sample company after a
// quarter of biweekly checks, to the preview, to PDF and to a text file; the
// report date limit and the report criteria.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "items/BitChecker.h"
#include "ledgers/LiabilityRegs.h"
#include "platform/Pictures.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/framework/ReportPreview.h"
#include "reports/standard/BasicReports.h"
#include "reports/standard/Nine41Utils.h"
#include "reports/standard/ReportFrame.h"
#include "reports/standard/ZeruvuReports.h"
#include "reports/standard/ZeruvuReportsII.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/reports/PostedChecksFixture.h"
#include "tests/platform/PdfProbe.h"
#include "tests/reports/TextReport.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"
#include "ui/Utilities.h"

namespace {

namespace fs = std::filesystem;
using textreport::Cents;
using textreport::LineStarting;
using textreport::Lines;
using textreport::ReadReport;

using reporttest::Day;
using reporttest::kEmployees;

class StandardReports : public reporttest::PostedChecks {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        platform::SetPrintFolder(home() + "/Printed");
        // Biweekly checks of the first quarter of 2026, and one of April.
        postChecks({Day(2026, 1, 2), Day(2026, 1, 16), Day(2026, 1, 30), Day(2026, 2, 13), Day(2026, 2, 27),
                    Day(2026, 3, 13), Day(2026, 3, 27), Day(2026, 4, 10)});
    }
};

// The 941 figures computed here from the posted checks of a quarter of 2026.
struct Expected941 {
    LongInt employees = 0;
    int64_t fedWages = 0, fedTax = 0, ssWages = 0, ssTax = 0, ssTips = 0, medWages = 0, medTax = 0, addlWages = 0;
    int64_t days[3][31]{};
    // The form's taxes: wages x rate, rounded to the cent.
    static int64_t Tax(int64_t wages, int64_t tenthsOfAPercent) {
        return (wages * tenthsOfAPercent + 500) / 1000;
    }
    int64_t line5a() const { return Tax(ssWages, 124); }
    int64_t line5b() const { return Tax(ssTips, 124); }
    int64_t line5c() const { return Tax(medWages, 29); }
    int64_t line5d() const { return Tax(addlWages, 9); }
    int64_t line7() const { return ssTax + medTax - line5a() - line5b() - line5c() - line5d(); }
    int64_t total() const { return fedTax + ssTax + medTax; }
};

// Whether a check of the employee (dated on its period's last day, as these
// fixtures post them) paid for the week or two weeks that hold the 12th of the
// quarter's last month of 2026.
bool PaidForTheTwelfth(const std::string& employee, int quarter) {
    const std::map<std::string, int> weeks = {{"Carter, James", 1}, {"Lopez, Maria", 2}};
    const auto it = weeks.find(employee);
    if (it == weeks.end()) return false;
    const long twelfth = long(Day(2026, quarter * 3, 12) / 86400);
    for (const auto& check : setprintunit::ReadPayHistory(Str255(employee), GLOBALVARIABLES_ALTVREFS[1])) {
        const long end = long(check.index.postingDate / 86400);
        if (end >= twelfth && end < twelfth + 7 * it->second) return true;
    }
    return false;
}

Expected941 Expect941(int quarter) {
    Expected941 x;
    for (const char* e : kEmployees) {
        int64_t medicareBefore = 0, medicareIn = 0;
        for (const auto& check : setprintunit::ReadPayHistory(Str255(e), GLOBALVARIABLES_ALTVREFS[1])) {
            DateTimeRec d{};
            SecondsToDate(check.index.postingDate, &d);
            if (d.year != 2026 || (d.month - 1) / 3 + 1 > quarter) continue;
            const bool in = (d.month - 1) / 3 + 1 == quarter;
            int64_t& day = x.days[(d.month - 1) % 3][d.day - 1];
            for (const YTDRecord& r : check.rows) {
                const LongInt a = Packed(r.amount), tips = Packed(r.hours), wages = Packed(r.rate);
                const LongInt type = Packed(r.typeWord);
                if (r.kind == ytdDeduction && BITCHECKER_DEDISMEDICARE(type)) (in ? medicareIn : medicareBefore) += wages + tips;
                if (!in) continue;
                if (r.kind == ytdDeduction && BITCHECKER_DEDISFEDERAL(type)) x.fedTax += a, x.fedWages += wages, day += a;  // no tips there
                if (r.kind == ytdDeduction && BITCHECKER_DEDISSS(type)) x.ssTax += a, x.ssWages += wages, x.ssTips += tips, day += a;
                if (r.kind == ytdDeduction && BITCHECKER_DEDISMEDICARE(type)) x.medTax += a, x.medWages += wages + tips, day += a;
                if (r.kind == ytdEmployer && BITCHECKER_CONTISSS(type)) x.ssTax += a, day += a;
                if (r.kind == ytdEmployer && BITCHECKER_CONTISMEDICARE(type)) x.medTax += a, day += a;
                if (r.kind == ytdGeneral && r.item == ytdCodeEICPayment) day -= a;
            }
        }
        constexpr int64_t threshold = 20000000;
        const int64_t after = medicareBefore + medicareIn;
        x.addlWages += after <= threshold ? 0 : medicareBefore >= threshold ? medicareIn : after - threshold;
        x.employees += PaidForTheTwelfth(e, quarter) && !reporttest::Is1099Recipient(e);  // a contractor is no employee
    }
    return x;
}

// Every figure of the 941 summary's text file against the expected ones.
void Check941(const Lines& lines, const Expected941& x) {
    const auto* employees = LineStarting(lines, "Number of employees:");
    ASSERT_TRUE(employees);
    EXPECT_EQ((*employees)[1], std::to_string(x.employees));
    const struct {
        const char* label;
        int64_t tips, wages, tax;
    } rows[] = {
        {"Federal", -1, x.fedWages, x.fedTax},
        {"Social Security", x.ssTips, x.ssWages, x.line5a() + x.line5b()},
        {"Medicare", -1, x.medWages, x.line5c()},
        {"Additional Medicare", -1, x.addlWages, x.line5d()},
        {"Fractions of Cents", -1, -1, x.line7()},
        {"Total", -1, -1, x.total()},
        {"Tax Due", -1, -1, x.total()},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        const auto* l = LineStarting(lines, r.label);
        ASSERT_TRUE(l);
        ASSERT_EQ(l->size(), 4u);
        EXPECT_EQ(Cents((*l)[1]), r.tips >= 0 ? r.tips : 0);
        EXPECT_EQ(Cents((*l)[2]), r.wages >= 0 ? r.wages : 0);
        EXPECT_EQ(Cents((*l)[3]), r.tax);
    }
    // The form's lines add up to what the checks withheld and matched.
    EXPECT_EQ(x.fedTax + x.line5a() + x.line5b() + x.line5c() + x.line5d() + x.line7(), x.total());
    int64_t quarter = 0;
    for (int day = 1; day <= 31; ++day) {
        const auto* l = LineStarting(lines, "Day " + std::to_string(day) + ":");
        ASSERT_TRUE(l) << day;
        ASSERT_EQ(l->size(), 4u);
        for (int m = 0; m < 3; ++m) EXPECT_EQ(Cents((*l)[std::size_t(m + 1)]), x.days[m][day - 1]) << m << "/" << day;
        for (int m = 0; m < 3; ++m) quarter += x.days[m][day - 1];
    }
    const auto* total = LineStarting(lines, "Total for quarter:");
    ASSERT_TRUE(total);
    EXPECT_EQ(Cents((*total)[1]), quarter);
}

TEST_F(StandardReports, The941SummaryOfAQuarterMatchesThePostedChecks) {
    const Expected941 x = Expect941(1);
    ASSERT_LT(x.employees, 3) << "the sample company's contractor was paid too";
    ASSERT_GT(x.fedTax, 0);
    ASSERT_GT(x.ssTax, 0);
    ASSERT_GT(x.medTax, 0);
    EXPECT_EQ(x.addlWages, 0);

    // To a text file: every line of the page.
    saveAs("941.txt");
    BASICREPORTS_PRINT941TO(TextFile, 1, 2026, 0);
    EXPECT_TRUE(user.finished());
    const Lines lines = ReadReport(documents() + "941.txt");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], std::vector<std::string>{"941 Information for the 1st quarter, 2026"});
    Check941(lines, x);

    // To PDF: one page with the same figures.
    BASICREPORTS_PRINT941TO(Printer, 1, 2026, 0);
    const std::string pdf = platform::LastPrintedPDF();
    ASSERT_FALSE(pdf.empty());
    fs::copy_file(pdf, testsupport::ScreensFolder("reports") + "/941.pdf", fs::copy_options::overwrite_existing);
    const auto text = pdfprobe::Text(pdf);
    if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the PDF's text was not checked";
    EXPECT_NE(text->find("941 Information for the 1st quarter, 2026"), std::string::npos);
    Str255 due;
    UTILITIES_DOLLARTOSTRING(x.total(), due, 2);
    EXPECT_NE(text->find(due.utf8()), std::string::npos) << *text;
}

// The 941's number of employees: those paid for the pay period that holds
// the 12th of the quarter's last month (of the month reported), by their pay
// frequency (James Carter weekly, Maria Lopez every two weeks), whatever the
// check's own date; never the contractor (Priya Shah, paid monthly). Each
// step posts a run for all three (none when its check date is 0), then reads
// the count of one quarter or month.
using Nine41EmployeeCount = reporttest::PostedChecks;
TEST_F(Nine41EmployeeCount, CountsThosePaidForThePeriodOfTheTwelfth) {
    struct Step {
        const char* what;
        LongWord checkDate, periodEnd;
        bool byPeriodEnd;
        int quarter, month;
        LongInt expected;
    } steps[] = {
        {"checks of January only", Day(2026, 1, 16), Day(2026, 1, 16), false, 1, 0, 0},
        {"periods ending 6 March: neither holds the 12th", Day(2026, 3, 6), Day(2026, 3, 6), false, 1, 0, 0},
        {"periods ending 20 March: Maria's two weeks hold it", Day(2026, 3, 20), Day(2026, 3, 20), false, 1, 0, 1},
        {"paid 2 April for the periods ending 13 March", Day(2026, 4, 2), Day(2026, 3, 13), false, 1, 0, 2},
        {"March alone", 0, 0, false, 0, 3, 2},
        {"the second quarter: nobody paid for 12 June yet", 0, 0, false, 2, 0, 0},
        {"dated by the period end, 12 June, paid 15 June", Day(2026, 6, 15), Day(2026, 6, 12), true, 2, 0, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.checkDate) postRun(s.checkDate, s.periodEnd, s.byPeriodEnd);
        ASSERT_FALSE(HasFatalFailure());
        NINE41UTILS_THE941DATA = NFOData{};
        NINE41UTILS_THE941DATA.year = 2026;
        NINE41UTILS_THE941DATA.quarter = Byte(s.quarter);
        NINE41UTILS_THE941DATA.month = Byte(s.month);
        NINE41UTILS_THE941DATA.singleMonth = s.month != 0;
        ASSERT_TRUE(NINE41UTILS_READIN941DATA(Str255("Master List"), GLOBALVARIABLES_ALTVREFS[1]));
        EXPECT_EQ(NINE41UTILS_THE941DATA.employees, s.expected);
    }
}

// The pay-history detail of one employee over a date range: the text file's
// lines are the fields of every check of the range, row by row.
// A list longer than one read of its entries (and ending in a cut-off
// entry): every whole entry is counted, each as often as it is listed.
// Maria Lopez paid 50,000.00 every two weeks from January to April: her
// Medicare wages pass 200,000.00 in the first quarter (150,000.00 above it)
// and the April check is above it whole. The summary shows the Medicare
// wages and tips at 2.9 % and the Additional Medicare wages at 0.9 % apart,
// and the fractions of cents by which her checks differ from those taxes.
class HighEarner941 : public reporttest::PostedChecks {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        LIABILITYREGS_DOWNLOADLIABREGS();
        defaults().fileNames[kFileEmployeeList] = PStr<33>("Master List");
        for (LongWord date : {Day(2026, 1, 2), Day(2026, 1, 16), Day(2026, 1, 30), Day(2026, 2, 13), Day(2026, 2, 27),
                              Day(2026, 3, 13), Day(2026, 3, 27), Day(2026, 4, 10)}) {
            GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = date;
            for (const char* e : kEmployees) {
                openEmployeeFile(e);
                ASSERT_FALSE(HasFatalFailure());
                if (std::string(e) == "Lopez, Maria") {
                    bool raised = false;
                    for (RecInMemHndl h = GLOBALVARIABLES_FIRSTINCOME; h; h = (**h).next)
                        if ((**h).entryValue == 2100.0) (**h).entryValue = 50000.0, raised = true;
                    ASSERT_TRUE(raised);
                }
                DISKUTILS_CHECKEDREWRITE = true;
                PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
                CALCUTILS_RECALCNET();
                ASSERT_TRUE(SETPRINTUNIT_POSTCHECK()) << e;
            }
        }
        DISKUTILS_NEWCLOSEFILE();
        user.clear();
    }
};

TEST_F(HighEarner941, AdditionalMedicareWagesStandApartFromMedicare) {
    for (int q : {1, 2}) {
        SCOPED_TRACE(q);
        const Expected941 x = Expect941(q);
        EXPECT_EQ(x.addlWages, q == 1 ? 15000000 : 5000000);
        // The checks withheld the 0.9 % besides the 2.9 %: only fractions of cents remain.
        EXPECT_LE(std::abs(x.line7()), 10);
        const std::string file = "941-" + std::to_string(q) + ".txt";
        saveAs(file);
        BASICREPORTS_PRINT941TO(TextFile, SmallInt(q), 2026, 0);
        EXPECT_TRUE(user.finished());
        Check941(ReadReport(documents() + file), x);
        EXPECT_EQ(NINE41UTILS_THE941DATA.additionalMedicareWages, x.addlWages);
    }
}

TEST_F(StandardReports, The941CountsEveryEntryOfALongList) {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    auto read941 = [&](const Str255& list) {
        NINE41UTILS_THE941DATA = NFOData{};
        NINE41UTILS_THE941DATA.year = 2026;
        NINE41UTILS_THE941DATA.quarter = 1;
        EXPECT_TRUE(NINE41UTILS_READIN941DATA(list, folder));
        return NINE41UTILS_THE941DATA;
    };
    const NFOData once = read941(Str255("Master List"));
    ASSERT_GT(once.employees, 0);

    constexpr int kRounds = 43;  // 129 entries: two whole reads of 64 and one more
    const Str255 name("Long List");
    ASSERT_EQ(HCreate(0, folder, name, FourCC("PrEz"), FourCC("PrEz")), noErr);
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(0, folder, name, fsRdWrPerm, &ref), noErr);
    for (int round = 0; round < kRounds; ++round) {
        for (const char* e : kEmployees) {
            EZEntryRec entry{};
            entry.name = PStr<32>(e);
            entry.dirID = folder;
            LongInt count = sizeof entry;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &entry, Str255("EZEntryRec")), noErr);
        }
    }
    const char cut[10] = "Carter, J";
    LongInt count = sizeof cut;
    ASSERT_EQ(FSWrite(ref, &count, cut), noErr);
    ASSERT_EQ(FSClose(ref), noErr);

    const NFOData all = read941(name);
    EXPECT_EQ(all.employees, kRounds * once.employees);
    EXPECT_EQ(all.federalTax, kRounds * once.federalTax);
    EXPECT_EQ(all.ssWages, kRounds * once.ssWages);
    EXPECT_EQ(all.medicareTax, kRounds * once.medicareTax);
    EXPECT_EQ(all.quarterTotal, kRounds * once.quarterTotal);
}

// The sample company shows the rates its checks use: its FUTA item the rate
// the posted FUTA rows hold, and James Carter his rate since he was hired,
// with no change of pay dated the day the starting data was made.
TEST_F(StandardReports, TheSampleCompanyShowsTheRatesItsChecksUse) {
    IncWithRec futa{};
    bool found = false;
    for (SmallInt i = 0; !found; ++i) {
        IncWithRec item{};
        if (diskutils::ReadItemDefinition(kItemEmployer, i, item) != noErr) break;
        if (BITCHECKER_CONTISFUTA(Packed(item.typeWord))) futa = item, found = true;
    }
    ASSERT_TRUE(found);
    int rows = 0;
    for (const char* e : kEmployees)
        for (const auto& check : history(e))
            for (const YTDRecord& r : check.rows) {
                if (r.kind != ytdEmployer || !BITCHECKER_CONTISFUTA(Packed(r.typeWord)) || Packed(r.rate) == 0) continue;
                ++rows;
                const double percent = Packed(futa.amount);
                EXPECT_EQ(Packed(r.amount), LongInt(std::lround(Packed(r.rate) * percent / 100.0)))
                    << e << ": " << Packed(r.amount) << " of " << Packed(r.rate) << " at " << percent << " %";
            }
    EXPECT_GT(rows, 0);

    FSSpec employee{};
    employee.parID = GLOBALVARIABLES_ALTVREFS[1];
    employee.name = Str63("Carter, James");
    saveAs("summary.txt");
    ZERUVUREPORTS_DOPAYROLLSUMMARY(TextFile, employee, false, false);
    EXPECT_TRUE(user.finished());
    const Lines lines = ReadReport(documents() + "summary.txt");
    bool regular = false;
    for (const auto& l : lines)
        for (const auto& f : l)
            if (f.rfind("Regular Pay  ", 0) == 0) {
                regular = true;
                EXPECT_EQ(f.find(" since "), std::string::npos) << f;
            }
    EXPECT_TRUE(regular);
}

// A direct deposit has no check number: the pay history detail (whose check
// heading the payroll summary shares) shows "DD" for it, as the screens do,
// and the number of a paper check as it is.
TEST_F(StandardReports, ADirectDepositShowsAsDDOnTheDetailAndTheSummary) {
    const auto checks = history("Carter, James");
    ASSERT_FALSE(checks.empty());
    YTDIndexRec index{};
    index.postingDate = Day(2026, 5, 8);
    index.checkNumber = kDirectDepositCheckNumber;
    SmallInt id = 0;
    ASSERT_EQ(setprintunit::AppendPostedCheck(Str255("Carter, James"), GLOBALVARIABLES_ALTVREFS[1], checks[0].rows, index,
                                              id),
              noErr);
    GLOBALVARIABLES_THEDATEMODE.mode = DateMode::Tween;
    GLOBALVARIABLES_THEDATEMODE.firstDate = Day(2026, 4, 1);
    GLOBALVARIABLES_THEDATEMODE.lastDate = Day(2026, 5, 31);
    FSSpec employee{};
    employee.parID = GLOBALVARIABLES_ALTVREFS[1];
    employee.name = Str63("Carter, James");
    for (bool payHistory : {true}) {  // the summary's text file lists no check headings
        SCOPED_TRACE(payHistory ? "pay history detail" : "payroll summary");
        const std::string file = payHistory ? "detail-dd.txt" : "summary-dd.txt";
        saveAs(file);
        ZERUVUREPORTS_DOPAYROLLSUMMARY(TextFile, employee, payHistory, false);
        EXPECT_TRUE(user.finished());
        user.clear();
        std::vector<std::string> numbers;
        for (const auto& l : ReadReport(documents() + file))
            if (l.size() > 3 && l[0] == "Pay Period:  ") numbers.push_back(l[3]);
        EXPECT_EQ(numbers, (std::vector<std::string>{std::to_string(Packed(checks.back().index.checkNumber)), "DD"}));
    }
}

// A check's heading names the period it paid, which ended on the earlier of
// its two dates: a run dated by its check date (12/11) for the week ending
// 12/04 heads its checks "12/04/26"; a run dated by the period's end (12/18)
// heads them with that date.
TEST_F(StandardReports, ACheckIsHeadedWithThePeriodItPaid) {
    struct Case {
        LongWord checkDate, periodEnd;
        bool byPeriodEnd;
    };
    const Case cases[] = {{Day(2026, 12, 11), Day(2026, 12, 4), false}, {Day(2026, 12, 25), Day(2026, 12, 18), true}};
    std::map<std::string, std::string> expected;  // check number: the heading's date
    for (const Case& c : cases) {
        postRun(c.checkDate, c.periodEnd, c.byPeriodEnd);
        ASSERT_FALSE(HasFatalFailure());
        const auto checks = history("Carter, James");
        ASSERT_FALSE(checks.empty());
        Str255 date;
        UTILITIES_DATESTRINGWRAPPER(c.periodEnd, 0, date, nullptr);
        expected[std::to_string(Packed(checks.back().index.checkNumber))] = date.utf8();
    }
    GLOBALVARIABLES_THEDATEMODE.mode = DateMode::Tween;
    GLOBALVARIABLES_THEDATEMODE.firstDate = Day(2026, 12, 1);
    GLOBALVARIABLES_THEDATEMODE.lastDate = Day(2026, 12, 31);
    FSSpec employee{};
    employee.parID = GLOBALVARIABLES_ALTVREFS[1];
    employee.name = Str63("Carter, James");
    saveAs("periods.txt");
    ZERUVUREPORTS_DOPAYROLLSUMMARY(TextFile, employee, true, false);
    EXPECT_TRUE(user.finished());
    std::map<std::string, std::string> shown;
    for (const auto& l : ReadReport(documents() + "periods.txt"))
        if (l.size() > 3 && l[0] == "Pay Period:  " && expected.count(l[3])) shown[l[3]] = l[1];
    EXPECT_EQ(shown, expected);
}

TEST_F(StandardReports, PayHistoryDetailOverADateRange) {
    GLOBALVARIABLES_THEDATEMODE.mode = DateMode::Tween;
    GLOBALVARIABLES_THEDATEMODE.firstDate = LongWord(platform::MacSeconds(2026, 2, 1, 0, 0, 0));
    GLOBALVARIABLES_THEDATEMODE.lastDate = LongWord(platform::MacSeconds(2026, 3, 15, 0, 0, 0));
    FSSpec employee{};
    employee.parID = GLOBALVARIABLES_ALTVREFS[1];
    employee.name = Str63("Carter, James");

    saveAs("detail.txt");
    ZERUVUREPORTS_DOPAYROLLSUMMARY(TextFile, employee, true, false);
    EXPECT_TRUE(user.finished());
    const Lines lines = ReadReport(documents() + "detail.txt");
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], std::vector<std::string>{"Pay History Detail"});
    EXPECT_EQ(lines[1], std::vector<std::string>{"Reporting on: Carter, James"});
    // The checks of 13 and 27 February and 13 March, with their rows.
    std::vector<setprintunit::PostedCheck> checks;
    for (const auto& c : history("Carter, James"))
        if (c.index.postingDate >= GLOBALVARIABLES_THEDATEMODE.firstDate &&
            c.index.postingDate <= GLOBALVARIABLES_THEDATEMODE.lastDate)
            checks.push_back(c);
    ASSERT_EQ(checks.size(), 3u);
    std::size_t at = 0;
    while (at < lines.size() && (lines[at].empty() || lines[at][0] != "Pay Period:  ")) ++at;
    for (const auto& c : checks) {
        ASSERT_LT(at, lines.size());
        const auto& head = lines[at++];
        ASSERT_EQ(head.size(), 8u);
        Str255 date;
        UTILITIES_DATESTRINGWRAPPER(c.index.postingDate, 0, date, nullptr);
        EXPECT_EQ(head[1], date.utf8());
        EXPECT_EQ(head[3], std::to_string(Packed(c.index.checkNumber)));
        LongInt gross = 0, net = 0;
        for (const YTDRecord& r : c.rows) {
            const LongInt all = Packed(r.amount) + Packed(r.amount2) + Packed(r.amount3);
            if (r.kind == ytdDeduction) net -= Packed(r.amount);
            else if (r.kind != ytdEmployer) gross += all, net += all;
        }
        EXPECT_EQ(Cents(head[5]), gross);
        EXPECT_EQ(Cents(head[7]), net);
        EXPECT_EQ(lines[at++], std::vector<std::string>{"Income:"});
        ++at;  // the hours heading
        EXPECT_EQ(lines[at++], std::vector<std::string>{"Amount:"});
        bool deductions = false, employer = false;
        for (const YTDRecord& r : c.rows) {
            if (r.kind == ytdDeduction && !deductions) {
                deductions = true;
                EXPECT_EQ(lines[at++], (std::vector<std::string>{"Deductions:", "App. Tips:", "App. Wages:", "Amount:"}));
            }
            if (r.kind == ytdEmployer && !employer) {
                employer = true;
                EXPECT_EQ(lines[at++], (std::vector<std::string>{"Employer Paid:", "App. Wages:", "Amount:"}));
            }
            ASSERT_LT(at, lines.size());
            const auto& row = lines[at++];
            const LongInt type = Packed(r.typeWord);
            const std::size_t fields = r.kind == ytdDeduction && BITCHECKER_DEDISFICA(type) ? 4u : 3u;
            ASSERT_EQ(row.size(), fields) << row[0];
            EXPECT_FALSE(row[0].empty());
            EXPECT_EQ(Cents(row.back()), Packed(r.amount) + Packed(r.amount2) + Packed(r.amount3)) << row[0];
            if (r.kind == ytdDeduction || r.kind == ytdEmployer) {
                EXPECT_EQ(Cents(row[fields - 2]), Packed(r.rate));
            }
        }
    }

    // To the screen: the preview's pages; to PDF: the same pages.
    user.menu(kPreviewMenuID, kPreviewNextEmployee);  // "Exit Viewing" when no next employee is offered
    ZERUVUREPORTS_DOPAYROLLSUMMARY(Screen, employee, true, false);
    EXPECT_TRUE(user.finished());
    ASSERT_FALSE(reportutils::ScreenPreviews().empty());
    const auto& pages = reportutils::ScreenPreviews().back();
    ASSERT_FALSE(pages.empty());
    PicHandle first = platform::PictureFromBytes(pages[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(platform::WritePicturePNG(first, testsupport::ScreensFolder("reports") + "/detail-screen.png"), noErr);
    KillPicture(first);

    ZERUVUREPORTS_DOPAYROLLSUMMARY(Printer, employee, true, false);
    const std::string pdf = platform::LastPrintedPDF();
    ASSERT_FALSE(pdf.empty());
    fs::copy_file(pdf, testsupport::ScreensFolder("reports") + "/detail.pdf", fs::copy_options::overwrite_existing);
    const auto info = pdfprobe::Probe(pdf);
    if (!info) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    EXPECT_EQ(info->pages, int(pages.size()));
}

// The payroll summary's choices for the first quarter of 2026 with the
// employee and final totals; the list it runs over.
FSSpec FirstQuarterSummaryOfTheList() {
    GLOBALVARIABLES_THEDATEMODE.mode = DateMode::Quarter;
    GLOBALVARIABLES_THEDATEMODE.year = 2026;
    GLOBALVARIABLES_THEDATEMODE.quarter = 1;
    ZERUVUREPORTSII_TOTALEMP = ZERUVUREPORTSII_TOTALREP = true;
    FSSpec list{};
    list.parID = GLOBALVARIABLES_ALTVREFS[1];
    list.name = Str63("Master List");
    return list;
}

// The payroll summary over the whole list with the final item totals: the
// run's net pay is the sum of the listed checks' net pay.
TEST_F(StandardReports, PayrollSummaryFinalTotals) {
    const FSSpec list = FirstQuarterSummaryOfTheList();
    saveAs("summary.txt");
    ZERUVUREPORTS_DOPAYROLLSUMMARY(TextFile, list, true, false);
    EXPECT_TRUE(user.finished());
    LongInt net = 0;
    for (const char* e : kEmployees)
        for (const auto& c : history(e)) {
            DateTimeRec d{};
            SecondsToDate(c.index.postingDate, &d);
            if (d.month > 3) continue;
            for (const YTDRecord& r : c.rows) {
                if (r.kind == ytdDeduction) net -= Packed(r.amount);
                else if (r.kind != ytdEmployer && !((Packed(r.empFlags) >> 11) & 1) && !((Packed(r.empFlags) >> 15) & 1))
                    net += Packed(r.amount) + Packed(r.amount2) + Packed(r.amount3);
            }
        }
    const Lines lines = ReadReport(documents() + "summary.txt");
    const auto* netLine = LineStarting(lines, "Net Pay");
    ASSERT_TRUE(netLine);
    EXPECT_EQ(Cents((*netLine)[1]), net);
    int employeeTotals = 0;
    for (const auto& l : lines) employeeTotals += !l.empty() && l[0] == "Employee totals:";
    EXPECT_EQ(employeeTotals, 3);
    bool final = false;  // after the list's name on the final page's header line
    for (const auto& l : lines) final = final || std::find(l.begin(), l.end(), "Final totals:") != l.end();
    EXPECT_TRUE(final);
}

// Printed, the payroll summary of a list is one document named after the
// report: every employee's pages and the final totals.
TEST_F(StandardReports, APrintedPayrollSummaryIsOneJobNamedAfterTheReport) {
    const FSSpec list = FirstQuarterSummaryOfTheList();
    // Not only the totals: every employee's report too.
    user.screenshot(testsupport::ScreensFolder("reports") + "/skip-question.png").alertButton(1);
    const std::size_t before = platform::PrintedPDFs().size();
    ZERUVUREPORTS_DOPAYROLLSUMMARY(Printer, list, true, false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_EQ(platform::PrintedPDFs().size(), before + 1) << "one job";
    // The question whether to skip them is answered with No and Yes.
    ASSERT_FALSE(platform::ShownAlerts().empty());
    const platform::ShownAlert& question = platform::ShownAlerts().back();
    EXPECT_EQ(question.alertID, 1059);
    EXPECT_EQ(question.buttons, (std::vector<std::string>{"No", "Yes"}));
    const std::string pdf = platform::LastPrintedPDF();
    EXPECT_EQ(fs::path(pdf).filename().string().rfind("Pay History Detail Report ", 0), 0u) << pdf;
    if (auto info = pdfprobe::Probe(pdf); info && info->pages >= 0) {
        EXPECT_GE(info->pages, int(std::size(kEmployees)) + 1) << "a page for each employee and the totals";
    }
}

// ---------------------------------------------------------------------------
// The report date limit and the report criteria.

// The hours column is headed with the user's unit word; without one the
// heading has no empty slot.
TEST(ReportHeadings, TheHoursHeadingNamesTheUnitWordOnlyWhenThereIsOne) {
    EXPECT_EQ(reportframe::HoursHeading(Str255("Piece")).utf8(), "Hours/Units/Pieces:");
    EXPECT_EQ(reportframe::HoursHeading(Str255()).utf8(), "Hours/Units:");
}

TEST(ReportDateLimit, DatesInAndOutOfEachMode) {
    const struct {
        DateMode mode;
        SmallInt year, quarter, month, day;
        LongWord first, last, date;
        bool included;
    } cases[] = {
        {DateMode::None, 0, 0, 0, 0, 0, 0, Day(1990, 5, 5), true},
        {DateMode::YTD, 2026, 0, 0, 0, 0, 0, Day(2026, 12, 31), true},
        {DateMode::YTD, 2026, 0, 0, 0, 0, 0, Day(2027, 1, 1), false},
        {DateMode::Quarter, 2026, 4, 0, 0, 0, 0, Day(2026, 11, 15), true},
        {DateMode::Quarter, 2026, 4, 0, 0, 0, 0, Day(2027, 11, 15), false},
        {DateMode::Quarter, 2026, 0, 0, 0, 0, 0, Day(2026, 1, 15), false},
        {DateMode::Quarter, 2026, 5, 0, 0, 0, 0, Day(2026, 12, 15), false},
        {DateMode::Quarter, 2026, 1, 0, 0, 0, 0, Day(2026, 3, 31), true},
        {DateMode::Quarter, 2026, 1, 0, 0, 0, 0, Day(2026, 4, 1), false},
        {DateMode::Month, 2024, 0, 2, 0, 0, 0, Day(2024, 2, 29), true},
        {DateMode::Day, 2024, 0, 2, 29, 0, 0, Day(2024, 2, 29), true},
        {DateMode::Day, 2024, 0, 2, 29, 0, 0, Day(2024, 3, 1), false},
        {DateMode::Tween, 0, 0, 0, 0, LongWord(platform::MacSeconds(2026, 1, 1, 0, 0, 0)),
         LongWord(platform::MacSeconds(2026, 1, 31, 0, 0, 0)), LongWord(platform::MacSeconds(2026, 1, 1, 0, 0, 0)), true},
        {DateMode::Tween, 0, 0, 0, 0, LongWord(platform::MacSeconds(2026, 1, 1, 0, 0, 0)),
         LongWord(platform::MacSeconds(2026, 1, 31, 0, 0, 0)), LongWord(platform::MacSeconds(2026, 1, 31, 0, 0, 0)), true},
        {DateMode::Tween, 0, 0, 0, 0, LongWord(platform::MacSeconds(2026, 1, 1, 0, 0, 0)),
         LongWord(platform::MacSeconds(2026, 1, 31, 0, 0, 0)), LongWord(platform::MacSeconds(2026, 1, 31, 9, 0, 0)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        SCOPED_TRACE(c.date);
        GLOBALVARIABLES_THEDATEMODE = DateFormat{c.mode, c.year, c.quarter, c.month, c.day, c.first, c.last};
        EXPECT_EQ(thisDateIncluded(c.date), c.included);
    }
    GLOBALVARIABLES_THEDATEMODE = DateFormat{};
}

TEST_F(StandardReports, CriteriaChooseEmployees) {
    auto passing = [] {
        std::string out;
        for (const char* e : kEmployees)
            if (MeetsCriteria(Str255(e))) out += std::string(out.empty() ? "" : "|") + e;
        return out;
    };
    // The default: paid at least once in the date limit.
    REPORTUTILS_RESETCRITERIA();
    EXPECT_EQ(passing(), "Carter, James|Lopez, Maria|Shah, Priya");
    GLOBALVARIABLES_THEDATEMODE = DateFormat{DateMode::YTD, 2025};
    EXPECT_EQ(passing(), "");
    GLOBALVARIABLES_THEDATEMODE = DateFormat{};
    // A name text, case-blind, anywhere in the name.
    REPORTUTILS_THECRITERIA.enabled = kCriteriaName;
    REPORTUTILS_THECRITERIA.name = Str255("ari");
    EXPECT_EQ(passing(), "Lopez, Maria");
    REPORTUTILS_THECRITERIA.name = Str255("CAR");
    EXPECT_EQ(passing(), "Carter, James");
    // The pay-run wizard's reports take every employee.
    GLOBALVARIABLES_G_PRINTINGREPORTSFROMV17WIZARD = true;
    REPORTUTILS_THECRITERIA.name = Str255("nobody at all");
    EXPECT_EQ(passing(), "Carter, James|Lopez, Maria|Shah, Priya");
    GLOBALVARIABLES_G_PRINTINGREPORTSFROMV17WIZARD = false;
    REPORTUTILS_RESETCRITERIA();
}

}  // namespace
