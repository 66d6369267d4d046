// Free-form reports: the runner over a list of employees to a text file, the
// pay-history figures of the number fields, totals lines and accumulators.
#include <gtest/gtest.h>

#include <algorithm>

#include <sstream>
#include <string>
#include <vector>

#include "items/BitChecker.h"
#include "layout/LayoutWriter.h"
#include "layout/TemplateFiles.h"
#include "platform/Dialogs.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/framework/RListCustom.h"
#include "reports/framework/ReportPicker.h"
#include "storage/CarbonSupport.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/Screens.h"

namespace {

using namespace employeetest;

class FreeFormReport : public EmployeeFixture {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();

    void SetUp() override {
        EmployeeFixture::SetUp();
        user.clear();
        CARBONSUPPORT_INITIALIZECARBONSUPPORT(0);
        GLOBALVARIABLES_PAGEHT = 0.5;
        GLOBALVARIABLES_TOTALON = 3;
        GLOBALVARIABLES_PAGEFLAG = kFreeFormContinuous | kFreeFormBandsAndTotals | kFreeFormPeriodicTotals;
        REPORTUTILS_RESETCRITERIA();
        REPORTUTILS_THECRITERIA.enabled = 0;  // employees without pay in the period too
        GLOBALVARIABLES_THEDATEMODE = DateFormat{};
    }
    void TearDown() override {
        FreeTemplateList(GLOBALVARIABLES_FIRSTTEMPLATE);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        user.clear();
        EmployeeFixture::TearDown();
    }

    // Appends a field to the loaded layout.
    static void field(SmallInt kind, SmallInt group, LongInt number, SmallInt left, const std::string& value = "") {
        auto node = TypedHandle<TemplateNode>(NewHandleClear(sizeof(TemplateNode)));
        TemplateRec& r = (**node).rec;
        r.top = 4;
        r.left = left;
        r.kind = kind;
        r.group = group;
        r.itemNumber = number;
        r.fontName = PStr<20>("Helvetica");
        r.fontSize = 10;
        r.label = PStr<20>("999,999.99");
        r.nameText = PStr<50>(value);
        TemplateHndl* link = &GLOBALVARIABLES_FIRSTTEMPLATE;
        while (*link) link = &(***link).next;
        *link = node;
    }

    // Runs the layout over the list to a text file; its lines, each split at tabs.
    std::vector<std::vector<std::string>> runToText(const std::string& list) {
        user.answerSave(home() + "/ff.txt").waitDialog(kTextProgramDialogID).key("return");
        REPORTUTILS_REPWHEREMODE = TextFile;
        FSSpec employees{};
        employees.parID = emp_;
        employees.name = Str63(list);
        REPORTPICKER_READYTHEREPORT(employees, FSSpec{}, nullptr);
        std::vector<std::vector<std::string>> lines;
        std::stringstream all(readFile("ff.txt"));
        std::string line;
        while (std::getline(all, line, '\r')) {
            std::vector<std::string> cells;
            std::stringstream fields(line);
            std::string cell;
            while (std::getline(fields, cell, '\t')) cells.push_back(cell);
            lines.push_back(cells);
        }
        return lines;
    }

    void addEmployee(const std::string& file, const std::vector<Check>& checks, const std::string& name = "") {
        NewRecord rec{};
        rec.name = PStr<40>(name.empty() ? file : name);
        WriteEmployee(file, rec, {});
        if (!checks.empty()) WriteRecs(file, checks);
    }
};

TEST_F(FreeFormReport, TotalsAfterEveryThreeEmployeesHoldDisjointSumsAndEveryLineHasTheSameColumns) {
    std::vector<std::string> files;
    for (int i = 1; i <= 7; ++i) {
        const std::string file = "Emp" + std::to_string(i);
        files.push_back(file);
        // A tab in a value never makes a column of its own.
        addEmployee(file, {{LongWord(platform::MacSeconds(2024, 3, 1, 9, 0, 0)), {Row(0, 1, i * 10000)}, 100}},
                    "Emp\t" + std::to_string(i));
    }
    WriteEmployeeList("Master List", files);
    field(1, 3, 11, 10);   // the name; "Total:" on totals lines
    field(1, 5, 1, 200);   // income item 1, this period
    field(198, 198, 0, 300, "Fixed");
    const auto lines = runToText("Master List");
    // 7 bands, the totals after the 3rd and 6th, and the final totals.
    ASSERT_EQ(lines.size(), 10u);
    for (const auto& cells : lines) EXPECT_EQ(cells.size(), 3u);
    EXPECT_EQ(lines[0][0], "Emp\\t1");
    EXPECT_EQ(lines[3][1], "600.00");   // employees 1 to 3
    EXPECT_EQ(lines[7][1], "1,500.00"); // 4 to 6
    EXPECT_EQ(lines[9][1], "700.00");   // 7 alone
    EXPECT_EQ(lines[9][0], "");
    EXPECT_EQ(lines[9][2], "Fixed");
}

TEST_F(FreeFormReport, PayHistoryFiguresFollowTheDateLimitAndTheLinesOfEachCheck) {
    const LongWord q1 = LongWord(platform::MacSeconds(2024, 2, 9, 9, 0, 0));
    const LongWord q2 = LongWord(platform::MacSeconds(2024, 5, 10, 9, 0, 0));
    const LongWord q3 = LongWord(platform::MacSeconds(2024, 8, 9, 9, 0, 0));
    YTDRecord pay = Row(0, 1, 80000, 40000);
    pay.hours2 = 5000;
    pay.amount2 = 15000;  // overtime
    YTDRecord reimbursement = Row(1, 1, 2500, 0, 0, 0, LongInt(1) << itReimbursement);
    YTDRecord tax = Row(0, 2, 9000, 0, 95000, 0, LongInt(1) << 0);
    tax.amount2 = 100;
    tax.amount3 = 50;
    const std::vector<Check> checks{{q1, {pay, tax}, 11}, {q2, {pay, reimbursement, tax}, 12}, {q3, {pay}, 13}};
    addEmployee("Ann", checks);
    addEmployee("Bob", {});  // no pay history at all
    // Ann's first check spans 75 bytes: one whole line and half of the next.
    {
        YTDIndexRec ix{};
        ix.start = 0;
        ix.end = 75;
        ix.postingDate = q1;
        ix.checkNumber = 11;
        PutRes("Ann.RECS", emp_, kYTDIndexType, 1, &ix, sizeof ix, "YTDIndexHndl");
    }
    WriteEmployeeList("Master List", {"Ann", "Bob"});
    GLOBALVARIABLES_THEDATEMODE.mode = DateMode::Quarter;
    GLOBALVARIABLES_THEDATEMODE.year = 2024;
    GLOBALVARIABLES_THEDATEMODE.quarter = 2;
    GLOBALVARIABLES_PAGEFLAG = kFreeFormContinuous | kFreeFormBands;
    field(1, 5, 1, 10);   // regular pay this quarter: the regular part
    field(2, 5, 1, 80);   // year to date: every part, every check of 2024
    field(3, 5, 1, 150);  // hours this quarter
    field(1, 4, 6, 220);  // gross pay this quarter
    field(1, 4, 7, 290);  // net pay this quarter
    field(1, 10, 1, 360); // federal deductions this quarter
    field(9, 5, 1, 430);  // average rate
    const auto lines = runToText("Master List");
    ASSERT_EQ(lines.size(), 2u) << readFile("ff.txt");
    // Computed from the checks: the quarter holds the second check only.
    const int64_t payAmount = 80000 + 15000;
    EXPECT_EQ(lines[0][0], "800.00");
    // The first check counts only its whole line (the pay), the others all.
    EXPECT_EQ(lines[0][1], "2,850.00");
    EXPECT_EQ(lines[0][2], "45.0");
    EXPECT_EQ(lines[0][3], "950.00");                                       // the reimbursement is no pay
    EXPECT_EQ(lines[0][4], "883.50");                                       // 950 + 25 - 91.50
    EXPECT_EQ(lines[0][5], "91.50");
    EXPECT_EQ(lines[0][6], std::to_string(payAmount * 1000 / 45000 / 100) + "." +
                               std::to_string(payAmount * 1000 / 45000 % 100));  // 21.11 an hour
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(lines[1][i], i == 2 ? "0.0" : "0.00") << i;
}

TEST_F(FreeFormReport, AccumulatorsAddTheirTermsInBandsAndOnTotalsLines) {
    addEmployee("Ann", {{LongWord(platform::MacSeconds(2024, 3, 1, 9, 0, 0)), {Row(0, 1, 12345), Row(1, 1, 5)}, 1}});
    WriteEmployeeList("Master List", {"Ann"});
    GLOBALVARIABLES_PAGEFLAG = kFreeFormContinuous | kFreeFormBandsAndTotals;
    field(1, 5, 1, 10);
    field(1, 5, 2, 80);
    field(5, 0, 0, 150, "1,5,1,1,5,2,");  // the two items, written out as text
    const auto lines = runToText("Master List");
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].size(), 3u);
    EXPECT_EQ(lines[0][0], "123.50");  // the accumulator comes first
    EXPECT_EQ(lines[1][0], "123.500");
    Str255 text;
    REPORTUTILS_MDOLLARTOSTRING(9 * 10, text, 3);
    EXPECT_EQ(text.utf8(), "0.090");
    REPORTUTILS_MDOLLARTOSTRING(0, text, 3);
    EXPECT_EQ(text.utf8(), "0.00");
    REPORTUTILS_MDOLLARTOSTRING(1234560, text, 3);
    EXPECT_EQ(text.utf8(), "1,234.560");
}

// Totals lines of two employees paid 20,000,000.00 each: the field's total
// and the accumulator's are 40,000,000.00, whole.
TEST_F(FreeFormReport, TotalsPassingThirtyTwoBitsAreWhole) {
    for (const char* who : {"Ann", "Bob"})
        addEmployee(who, {{LongWord(platform::MacSeconds(2024, 3, 1, 9, 0, 0)), {Row(0, 1, 2000000000)}, 1}});
    WriteEmployeeList("Master List", {"Ann", "Bob"});
    GLOBALVARIABLES_PAGEFLAG = kFreeFormContinuous | kFreeFormBandsAndTotals;
    field(1, 5, 1, 10);
    field(5, 0, 0, 150, "1,5,1,");
    const auto lines = runToText("Master List");
    ASSERT_EQ(lines.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_NE(std::find(lines[i].begin(), lines[i].end(), "20,000,000.00"), lines[i].end()) << i;
    const auto& totals = lines[2];
    EXPECT_NE(std::find(totals.begin(), totals.end(), "40,000,000.00"), totals.end()) << "the field's total";
    EXPECT_NE(std::find(totals.begin(), totals.end(), "40,000,000.000"), totals.end()) << "the accumulator's total";
    Str255 text;
    REPORTUTILS_MDOLLARTOSTRING(40000000000, text, 3);
    EXPECT_EQ(text.utf8(), "40,000,000.000");
}

}  // namespace

namespace {

TEST_F(FreeFormReport, AMissingEmployeeFileIsAskedAboutAndEscapeProducesNothing) {
    addEmployee("Ann", {});
    addEmployee("Bob", {});
    WriteEmployeeList("Master List", {"Ann", "Ghost", "Bob"});
    GLOBALVARIABLES_PAGEFLAG = kFreeFormContinuous | kFreeFormBands;
    field(1, 3, 11, 10);
    // The other employees are done first; then the dialog asks, listing its
    // text and the file not found, and Escape abandons the run.
    std::vector<std::string> drawn;
    user.answerSave(home() + "/ff.txt").waitDialog(1219).then([&] {
        DialogPtr d = GetDialogFromWindow(user.frontWindow());
        GrafPtr port = GetDialogPort(d);
        platform::SetDrawOpLogging(port, true);
        platform::ClearDrawOps(port);
        DrawDialog(d);
        for (const platform::DrawOp& op : platform::DrawOps(port))
            if (op.op == "Text") drawn.push_back(op.text);
        platform::SetDrawOpLogging(port, false);
        platform::WriteScreenPNG(testsupport::ScreensFolder("reports") + "/missing-files.png");
    });
    user.key("escape");
    REPORTUTILS_REPWHEREMODE = TextFile;
    FSSpec employees{};
    employees.parID = emp_;
    employees.name = Str63("Master List");
    REPORTPICKER_READYTHEREPORT(employees, FSSpec{}, nullptr);
    EXPECT_FALSE(exists("ff.txt"));
    EXPECT_TRUE(REPORTPICKER_WASANERROR);
    std::string all;
    for (const std::string& t : drawn) all += t + "|";
    EXPECT_NE(all.find("The following file(s) could not be found"), std::string::npos) << all;
    EXPECT_NE(all.find("Ghost"), std::string::npos) << all;
}

}  // namespace

namespace {

// A layout file of the reports folder run by the bundles' and the Reports
// list's hand-over, to the preview: a header, a band per employee with the
// name, the item, an accumulator of 'Acum' that names the item twice, and a
// box; the totals; then the check form is loaded again.
TEST_F(FreeFormReport, ALayoutFileRunsToThePreviewWithItsHeaderAndTotals) {
    LongInt reports = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, "Reports", &reports), noErr);
    GLOBALVARIABLES_ALTVREFS[3] = reports;
    TheDefaults().fileNames[kFileCheckForm] = PStr<33>("NO FILE");
    for (int i = 1; i <= 3; ++i)
        addEmployee("E" + std::to_string(i),
                    {{LongWord(platform::MacSeconds(2024, 3, 1, 9, 0, 0)), {Row(0, 1, i * 12345)}, 100}},
                    "Employee " + std::to_string(i));
    WriteEmployeeList("Master List", {"E1", "E2", "E3"});
    LayoutDocument doc;
    doc.page.pageHeight = 100;  // a band of one inch
    doc.page.pageFlags = kFreeFormContinuous | kFreeFormBandsAndTotals | kFreeFormPeriodicTotals;
    doc.page.totalAfter = 2;
    auto add = [&](SmallInt kind, SmallInt group, LongInt number, SmallInt top, SmallInt left, SmallInt band,
                   const std::string& value, const std::string& answer = "") {
        LayoutField f;
        f.rec.top = top;
        f.rec.left = left;
        f.rec.kind = kind;
        f.rec.group = group;
        f.rec.itemNumber = number;
        f.rec.band = band;
        f.rec.fontName = PStr<20>("Helvetica");
        f.rec.fontSize = 10;
        f.rec.label = PStr<20>(kind >= 200 ? "40" : "999,999.99");
        f.rec.valueText = PStr<50>(answer);
        f.rec.nameText = PStr<50>(value);
        doc.fields.push_back(f);
        return std::prev(doc.fields.end());
    };
    add(198, 198, 0, 10, 200, 1, "Wages by Employee");
    add(1, 3, 11, 4, 20, 0, "");
    add(1, 5, 1, 4, 200, 0, "");
    auto acc = add(5, 0, 0, 4, 320, 0, "1");
    AccumulatorRec formula{};
    for (int t = 0; t < 2; ++t) {
        formula.termKind[t] = 1;
        formula.termGroup[t] = 5;
        formula.termItem[t] = 1;
    }
    acc->formula = formula;
    add(200, 200, 1, 0, 10, 0, "", "540");
    ASSERT_EQ(WriteLayoutFile(Str255("Wages"), reports, kReportLayoutType, doc), noErr);
    std::size_t pages = 0;
    user.waitWindowStarting("Report Preview:").then([&] { pages = reportutils::ScreenPreviews().size(); });
    user.screenshot(testsupport::ScreensFolder("reports") + "/free-form-preview.png").key("cmd-w");
    FSSpec employees{}, layout{};
    employees.name = Str63("Master List");
    layout.parID = reports;
    layout.name = Str63("Wages");
    RLISTCUSTOM_HANDLEFREEFORM(Screen, employees, layout, nullptr);
    EXPECT_EQ(GLOBALVARIABLES_FIRSTTEMPLATE, nullptr);  // no check form to load again
    ASSERT_EQ(reportutils::ScreenPreviews().size(), 1u);
    const std::vector<std::string>& shown = reportutils::ScreenPreviews()[0];
    ASSERT_EQ(shown.size(), 1u);
    // The item twice in a band, once on a totals line; the totals after two
    // employees, then the third alone.
    for (const char* text : {"Wages by Employee", "246.90", "493.80", "740.70", "Total:", "370.350"})
        EXPECT_NE(shown[0].find(text), std::string::npos) << text;
}

}  // namespace
