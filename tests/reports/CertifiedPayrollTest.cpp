// The certified payroll report over the sample company's posted checks: the
// item choice kept between runs, full amounts and hours, one set of totals
// summing the printed employees, and only the last four digits of a social
// security number.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "reports/framework/ReportCriteria.h"
#include "reports/standard/FlexReports.h"
#include "storage/PayrollVariables.h"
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

}  // namespace
