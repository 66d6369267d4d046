// The certified payroll report over the sample company's posted checks: the
// item choice kept between runs, full amounts and hours, one set of totals
// summing the printed employees, only the last four digits of a social
// security number, the project from the lines' jobs and each day's hours
// from the time cards.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "calc/JobCosting.h"
#include "platform/Printing.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/standard/FlexReports.h"
#include "reports/standard/ReportFrame.h"
#include "storage/PayrollVariables.h"
#include "timecards/TimeCard.h"
#include "tests/reports/PostedChecksFixture.h"
#include "tests/reports/TextReport.h"
#include "tests/support/Screens.h"

namespace {

using textreport::Cents;
using textreport::LineStarting;
using textreport::Lines;
using textreport::ReadReport;

class CertifiedPayroll : public reporttest::SpringChecks {
protected:
    void SetUp() override {
        SpringChecks::SetUp();
        if (HasFatalFailure()) return;
        GLOBALVARIABLES_THEDATEMODE = {};
        GLOBALVARIABLES_THEDATEMODE.mode = DateMode::YTD;
        GLOBALVARIABLES_THEDATEMODE.year = 2026;
    }
    // Runs the report to a text file; the dialog's first row is clicked when
    // toggleFirst, then confirmed.
    Lines run(const std::string& file, bool toggleFirst = false) {
        user.waitDialog(kCertifiedPayrollDialog);
        if (toggleFirst) user.clickItemAt(4, Point{30, 60});
        user.clickItem(1);
        saveAs(file);
        FLEXREPORTS_CERTIFIEDPAYROLLREPORT(TextFile, list);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        user.clear();
        return ReadReport(documents() + file);
    }
    static std::vector<CPExceptions> prefs() {
        std::vector<CPExceptions> out;
        SmallInt ref = 0;
        if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[3], Str255(kCertifiedPayrollPrefs), fsRdPerm, &ref) != noErr)
            return out;
        for (;;) {
            CPExceptions e{};
            LongInt count = sizeof e;
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &e, Str255("CPExceptions")) != noErr || count != 4) break;
            out.push_back(e);
        }
        FSClose(ref);
        return out;
    }
};

TEST(CertifiedPayrollSSN, OnlyTheLastFourDigitsShow) {
    const struct {
        const char* ssn;
        const char* shown;
    } cases[] = {{"123-45-6789", "XXX-XX-6789"}, {"987654321", "XXX-XX-4321"}, {"12", ""}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(flexreports::MaskedSSN(Str255(c.ssn)).bytes(), c.shown) << c.ssn;
}

// Each total equals the sum of the employees' lines written above it; no
// full number of a social security number is written.
TEST_F(CertifiedPayroll, TotalsAreTheSumOfThePrintedEmployees) {
    const Lines lines = run("cert.txt");
    ASSERT_FALSE(lines.empty());
    LongInt gross = 0, net = 0;
    std::map<std::string, LongInt> incomes, deductions;
    std::map<std::string, LongInt> totalIncomes, totalDeductions;
    bool inTotals = false, inDeductions = false;
    int employees = 0;
    for (const auto& l : lines) {
        if (l.empty()) continue;
        if (l[0].rfind("Total for:", 0) == 0) {
            inTotals = true;
            continue;
        }
        if (l.size() >= 4 && l[2].rfind("Gross Pay:  ", 0) == 0) {
            ++employees;
            EXPECT_EQ(l[1].rfind("XXX-XX-", 0), 0u) << l[1];
            gross += Cents(l[2].substr(12));
            net += Cents(l[3].substr(10));
            inDeductions = false;
            continue;
        }
        if (l[0] == "Gross Pay:  " || (inTotals && l[0].rfind("Gross Pay:  ", 0) == 0)) {
            EXPECT_EQ(Cents(l[0].substr(12)), gross);
            EXPECT_EQ(Cents(l[1].substr(10)), net);
            inDeductions = false;
            continue;
        }
        if (l[0] == "Income Sources") inDeductions = false;
        if (l[0] == "Deductions") {
            inDeductions = true;
            continue;
        }
        if (inDeductions && l[0] != "Income Sources") {
            for (std::size_t i = 0; i + 1 < l.size(); i += 2)
                if (!l[i].empty()) (inTotals ? totalDeductions : deductions)[l[i]] += Cents(l[i + 1]);
        } else if (l.size() >= 5 && l[1] == "Payrate:") {
            (inTotals ? totalIncomes : incomes)[l[0]] += Cents(l.back());
        }
    }
    EXPECT_EQ(employees, 3);
    EXPECT_GT(gross, 0);
    EXPECT_FALSE(incomes.empty());
    EXPECT_FALSE(deductions.empty());
    EXPECT_EQ(totalIncomes, incomes);
    EXPECT_EQ(totalDeductions, deductions);
    EXPECT_NE(LineStarting(lines, "Regular Pay"), nullptr);
    // The totals are the whole period's: no week heads them.
    for (const auto& l : lines) EXPECT_TRUE(l.empty() || l[0].rfind("Week ending:", 0) != 0) << l[0];
}

// A correction (negative gross) is not printed without the check box, and
// its lines stay out of the totals as its pay does.
TEST_F(CertifiedPayroll, AnEmployeeNotPrintedIsNotTotalled) {
    std::vector<YTDRecord> rows(2);
    rows[0].kind = ytdGeneral, rows[0].item = ytdCodeRegular, rows[0].amount = -50000, rows[0].hours = -10000;
    rows[1].kind = ytdDeduction, rows[1].amount = 1000;
    YTDIndexRec index{};
    index.postingDate = reporttest::Day(2026, 5, 8);
    SmallInt id = 0;
    ASSERT_EQ(setprintunit::AppendPostedCheck(Str255("Shah, Priya"), GLOBALVARIABLES_ALTVREFS[1], rows, index, id),
              noErr);
    GLOBALVARIABLES_THEDATEMODE = {};
    GLOBALVARIABLES_THEDATEMODE.mode = DateMode::Month;
    GLOBALVARIABLES_THEDATEMODE.year = 2026;
    GLOBALVARIABLES_THEDATEMODE.month = 5;
    REPORTUTILS_THECRITERIA.enabled = 0;
    const Lines lines = run("correction.txt");
    EXPECT_EQ(LineStarting(lines, "Priya Shah"), nullptr);
    EXPECT_EQ(LineStarting(lines, "Regular Pay"), nullptr) << "no item of an employee not printed";
    const auto totals = LineStarting(lines, "Gross Pay:  0.00");
    ASSERT_NE(totals, nullptr);
    EXPECT_EQ((*totals)[1], "Net Pay:  0.00");
}

// An item switched off in the dialog and confirmed is kept as excluded and
// left out of the report; switched on again, it is kept no more.
TEST_F(CertifiedPayroll, TheItemChoiceIsKept) {
    const Lines off = run("off.txt", true);
    const std::vector<CPExceptions> kept = prefs();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].kind, 8);
    EXPECT_EQ(kept[0].number, 1);
    EXPECT_EQ(LineStarting(off, "Regular Pay"), nullptr);
    const Lines on = run("on.txt", true);
    EXPECT_TRUE(prefs().empty());
    EXPECT_NE(LineStarting(on, "Regular Pay"), nullptr);
}

// Cancelling the dialog makes nothing and keeps the stored choice.
TEST_F(CertifiedPayroll, CancelMakesNothing) {
    user.waitDialog(kCertifiedPayrollDialog)
        .clickItemAt(4, Point{30, 60})
        .screenshot(testsupport::ScreensFolder("reports") + "/certified-payroll-dialog.png")
        .clickItem(2);
    FLEXREPORTS_CERTIFIEDPAYROLLREPORT(TextFile, list);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_TRUE(prefs().empty());
}

// A week of May 2026 on jobs: Priya Shah's check of Friday 8 May on job
// 70000 with her time cards for the week, Maria Lopez's on job 4464 without
// time cards.
class CertifiedWeek : public CertifiedPayroll {
protected:
    void SetUp() override {
        CertifiedPayroll::SetUp();
        if (HasFatalFailure()) return;
        writeIncomes({Str255("Piece Work")});
        addJobs({{70000, "Dock"}, {4464, "Yard"}});
        post("Shah, Priya", 70000, {{ytdGeneral, ytdCodeRegular, 80000, 40000}, {ytdGeneral, ytdCodeOvertime, 6000, 2000},
                                    {ytdIncome, 0, 1500, 0}, {ytdDeduction, 0, 5000, 0}});
        post("Lopez, Maria", 4464, {{ytdGeneral, ytdCodeRegular, 45000, 30000}, {ytdIncome, 0, 2500, 2000}});
        // Eight hours Monday to Friday, two of overtime on Wednesday, and a
        // day of the week before, left out.
        std::vector<P7TCRec> punches;
        auto punch = [&](int month, int day, int hour, SmallInt hours, LongInt code) {
            P7TCRec p{};
            p.timeIn = LongWord(platform::MacSeconds(2026, month, day, hour, 0, 0));
            p.timeOut = p.timeIn + LongWord(hours) * 3600;
            p.code = code, p.job = kPunchJobFromWindow, p.hours = hours;
            punches.push_back(p);
        };
        punch(4, 30, 7, 8, kPunchRegular);
        for (int day = 4; day <= 8; ++day) {
            punch(5, day, 7, 8, kPunchRegular);
            if (day == 6) punch(5, day, 15, 2, kPunchOvertime);
        }
        const Str255 file = timecard::PunchFileName(Str255("Shah, Priya"));
        HCreate(0, GLOBALVARIABLES_ALTVREFS[1], file, kPunchFileCreator, kPunchFileType);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], file, fsRdWrPerm, &ref), noErr);
        for (P7TCRec& p : punches) {
            LongInt count = sizeof p;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &p, Str255("P7TCRec")), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
        GLOBALVARIABLES_THEDATEMODE = {};
        GLOBALVARIABLES_THEDATEMODE.mode = DateMode::Month;
        GLOBALVARIABLES_THEDATEMODE.year = 2026;
        GLOBALVARIABLES_THEDATEMODE.month = 5;
        REPORTUTILS_THECRITERIA.enabled = 0;
    }
    void TearDown() override {
        JOBCOSTING_KILLJOBLIST();
        CertifiedPayroll::TearDown();
    }
    struct Row {
        SmallInt kind, item;
        LongInt amount, hours;
    };
    void post(const char* employee, LongInt job, const std::vector<Row>& lines) {
        std::vector<YTDRecord> rows(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            rows[i].kind = lines[i].kind, rows[i].item = lines[i].item;
            rows[i].amount = lines[i].amount, rows[i].hours = lines[i].hours;
            if (lines[i].kind != ytdDeduction) rows[i].job = job;
        }
        YTDIndexRec index{};
        index.postingDate = reporttest::Day(2026, 5, 8);
        SmallInt id = 0;
        ASSERT_EQ(setprintunit::AppendPostedCheck(Str255(employee), GLOBALVARIABLES_ALTVREFS[1], rows, index, id), noErr);
    }
    // The lines of an employee's block: from the line of the name to the
    // next line with a gross pay or the totals.
    static Lines Block(const Lines& lines, const std::string& name) {
        Lines out;
        bool in = false;
        for (const auto& l : lines) {
            if (l.empty()) continue;
            const bool head = l.size() >= 3 && l[2].rfind("Gross Pay:  ", 0) == 0;
            if (in && (head || l[0].rfind("Total for:", 0) == 0)) break;
            if (head && l[0] == name) in = true;
            if (in) out.push_back(l);
        }
        return out;
    }
};

// Priya Shah's days are her punches and add up to her paid hours; Maria
// Lopez has no time cards: her days stay blank and her hours are those of
// her lines, as before. Each block names its own job, a dash without one.
TEST_F(CertifiedWeek, DaysFromTimeCardsAndProjectsFromJobs) {
    post("Carter, James", 0, {{ytdGeneral, ytdCodeRegular, 20000, 3000}});
    const Lines lines = run("week.txt");
    const Lines carter = Block(lines, "James Carter");
    ASSERT_GE(carter.size(), 2u);
    const auto carterPay = LineStarting(carter, "Regular Pay");
    ASSERT_NE(carterPay, nullptr);
    EXPECT_EQ((*carterPay)[2], "66.67") << "200.00 over 3 hours, rounded to the cent";
    EXPECT_EQ(carter[1][0], "Project:  \u2014") << "a dash, in UTF-8";
    EXPECT_GT(LineStarting(lines, "Project:  Dock"), LineStarting(lines, "Priya Shah")) << "not in the header";

    const Lines shah = Block(lines, "Priya Shah");
    ASSERT_GE(shah.size(), 6u);
    EXPECT_EQ(shah[1][0], "Project:  Dock");
    EXPECT_EQ(shah[1][1], "Work Classification:");
    const std::vector<std::string> heads = {"Week ending " + reportframe::ShortDate(reporttest::Day(2026, 5, 8)).utf8(),
                                            "Sat", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Total"};
    const std::vector<std::string> dates = {"", "5/2", "5/3", "5/4", "5/5", "5/6", "5/7", "5/8", ""};
    EXPECT_EQ(shah[2], heads);
    EXPECT_EQ(shah[3], dates);
    const std::vector<std::string> straight = {"Straight time", "", "", "8.000", "8.000", "8.000", "8.000", "8.000",
                                               "40.000"};
    const std::vector<std::string> overtime = {"Overtime", "", "", "", "", "2.000", "", "", "2.000"};
    EXPECT_EQ(shah[4], straight);
    EXPECT_EQ(shah[5], overtime);
    const auto regular = LineStarting(shah, "Regular Pay");
    const auto over = LineStarting(shah, "Regular Overtime");
    ASSERT_TRUE(regular && over);
    EXPECT_EQ((*regular)[3], straight.back()) << "the days add up to the hours paid";
    EXPECT_EQ((*over)[3], overtime.back());

    const Lines lopez = Block(lines, "Maria Lopez");
    ASSERT_GE(lopez.size(), 6u);
    EXPECT_EQ(lopez[1][0], "Project:  Yard");
    for (std::size_t r : {4u, 5u}) {
        ASSERT_EQ(lopez[r].size(), 9u);
        for (std::size_t c = 1; c < 9; ++c) EXPECT_EQ(lopez[r][c], "") << lopez[r][0] << " " << c;
    }
    const auto piece = LineStarting(lopez, "Piece Work");
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ((*piece)[3], "2.000");
    EXPECT_EQ((*piece)[4], "25.00");
    EXPECT_EQ((*LineStarting(lopez, "Regular Pay"))[3], "30.000");
}

// When every line of the report is on one job, the header names it once;
// the printed page is kept for a person to look at.
TEST_F(CertifiedWeek, OneSharedProjectIsInTheHeader) {
    list.name = Str63("Shah, Priya");
    const Lines lines = run("shah.txt");
    const auto project = LineStarting(lines, "Project:  Dock");
    const auto name = LineStarting(lines, "Priya Shah");
    ASSERT_TRUE(project && name);
    EXPECT_LT(project, name) << "in the header";
    const Lines shah = Block(lines, "Priya Shah");
    ASSERT_GE(shah.size(), 2u);
    EXPECT_EQ(shah[1][0], "") << "the block leaves the shared project to the header";

    platform::SetPrintFolder(home() + "/Printed");
    list.name = Str63("Master List");
    user.waitDialog(kCertifiedPayrollDialog).clickItem(1);
    FLEXREPORTS_CERTIFIEDPAYROLLREPORT(Printer, list);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    const std::string pdf = platform::LastPrintedPDF();
    ASSERT_FALSE(pdf.empty());
    std::filesystem::copy_file(pdf, testsupport::ScreensFolder("reports") + "/certified-payroll-week.pdf",
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
