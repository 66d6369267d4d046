// The reports catalogue: what it gathers and in which order, the exclusions
// of the custom reports list, the forms index, and the rows of the Reports list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "hr/HRForms.h"
#include "platform/Launch.h"
#include "platform/QuickDraw.h"
#include "reports/framework/EZBuilder.h"
#include "tests/reports/ReportsTabFixture.h"
#include "tests/support/Screens.h"
#include "tests/support/WindowSession.h"

namespace {

using namespace reportstab;
using Entries = std::vector<std::pair<SmallInt, std::string>>;

class ReportsCatalogue : public ReportsTab {
protected:
    // One file in each report folder, named after what it is.
    void oneFileEach() {
        addReportFile(3, "Bundle", "Bndl");
        addReportFile(3, "Company EZ", "PyRB");
        addReportFile(3, "Company Free", "PyRP");
        addReportFile(17, "Shared EZ", "PyRB");
        addReportFile(17, "Shared Free", "PyRP");
    }
    // The file reports and forms of the catalogue (built-in reports left out).
    static Entries fileEntries() {
        Entries out;
        for (const auto& e : catalogue())
            if (e.first >= 1000 || e.first <= -1000) out.push_back(e);
        return out;
    }
};

TEST_F(ReportsCatalogue, OrderFollowsTheReportOrderPreference) {
    oneFileEach();
    writeFormsIndex("W2\tForm W-2\tx\tFederal\tx\t0\t2\r");
    const Entries ezFirstBefore = {{5555, "Bundle"},      {-1111, "Shared EZ"}, {-2222, "Shared Free"},
                                   {1111, "Company EZ"},  {2222, "Company Free"}, {4444, "Form W-2"}};
    const Entries freeFirstBefore = {{5555, "Bundle"},       {-2222, "Shared Free"}, {-1111, "Shared EZ"},
                                     {2222, "Company Free"}, {1111, "Company EZ"},   {4444, "Form W-2"}};
    const Entries after = {{5555, "Bundle"},      {4444, "Form W-2"},     {-1111, "Shared EZ"},
                           {-2222, "Shared Free"}, {1111, "Company EZ"}, {2222, "Company Free"}};
    const struct {
        LongInt order;
        const Entries& expected;
        bool customBeforeBuiltIn;
    } cases[] = {{1, ezFirstBefore, true}, {3, ezFirstBefore, true}, {2, freeFirstBefore, true}, {0, after, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("report order " + std::to_string(c.order));
        NEWPREFS_REPORTORDER = c.order;
        KillReportsCache();
        CacheReports();
        EXPECT_EQ(fileEntries(), c.expected);
        // Built-in reports come after the custom reports or before them, never between.
        const Entries all = catalogue();
        std::size_t firstBuiltIn = all.size(), lastCustom = 0;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const SmallInt n = all[i].first;
            if (n > 0 && n < 1000 && firstBuiltIn == all.size()) firstBuiltIn = i;
            if (n == 1111 || n == -1111 || n == 2222 || n == -2222) lastCustom = i;
        }
        ASSERT_LT(firstBuiltIn, all.size());
        EXPECT_EQ(lastCustom < firstBuiltIn, c.customBeforeBuiltIn);
    }
}

TEST_F(ReportsCatalogue, BuiltInListTakesCodesAndLeavesOutTheExchangeExport) {
    CacheReports();
    bool has941 = false;
    for (const auto& [number, title] : catalogue()) {
        EXPECT_NE(number, 199) << title;
        if (number == 1) {
            has941 = true;
            EXPECT_EQ(title, "941 Quarterly Summary");
        }
    }
    EXPECT_TRUE(has941);
    // The chooser's offer takes every item, 199 too; it says when the forms program is missing.
    user.waitAlert().alertButton(1);
    RLISTCUSTOM_DOWNLOADREPORTS(true);
    bool offers199 = false;
    for (RListHndl r = RLISTCUSTOM_FIRSTDOWNLOAD; r; r = (**r).next) offers199 |= (**r).kind == 199;
    RLISTCUSTOM_KILLEXCLUSIONS();
    EXPECT_TRUE(offers199);
}

TEST_F(ReportsCatalogue, AnExclusionHidesOnlyTheReportOfItsKind) {
    addReportFile(3, "Sales", "PyRB");
    addReportFile(17, "Sales", "PyRB");
    addReportFile(3, "Wages", "PyRP");
    writeExclusions({{"sales", 3}, {"Payroll Summary", 1}});
    CacheReports();
    const Entries entries = catalogue();
    auto has = [&](SmallInt number, const std::string& title) {
        for (const auto& e : entries)
            if (e.first == number && e.second == title) return true;
        return false;
    };
    EXPECT_FALSE(has(1111, "Sales"));  // the company's EZ report (kind 3), names equal ignoring case
    EXPECT_TRUE(has(-1111, "Sales"));  // the shared one is kind 7
    EXPECT_TRUE(has(2222, "Wages"));
    EXPECT_FALSE(has(8, "Payroll Summary"));
    EXPECT_TRUE(has(1, "941 Quarterly Summary"));
    // The exclusion list lives only while the catalogue is built.
    EXPECT_EQ(P7REPORTS_NOTONEXCLUSIONLIST(Str255("Sales"), 1111), true);
}

TEST_F(ReportsCatalogue, AReportHiddenUnderTheTitleItHadBeforeStaysHidden) {
    // Hidden before the rows were named for the reports they print; a file
    // report that bears such a title is another report and stays listed.
    addReportFile(3, "Paycheck Summary", "PyRP");
    writeExclusions({{"Paycheck Register", 1}, {"HOURS DETAIL", 1}, {"Paycheck Summary", 1}});
    CacheReports();
    const Entries entries = catalogue();
    auto has = [&](SmallInt number, const std::string& title) {
        return std::find(entries.begin(), entries.end(), std::make_pair(number, title)) != entries.end();
    };
    const struct {
        SmallInt number;
        const char* title;
        bool listed;
    } rows[] = {{7, "Regular Income Report", false}, {48, "Vacation Hours Detail", false},
                {5, "Contributions Report", false},  {6, "Deductions Report", true},
                {49, "Sick Hours Detail", true},     {8, "Payroll Summary", true},
                {2222, "Paycheck Summary", true}};
    for (const auto& r : rows) EXPECT_EQ(has(r.number, r.title), r.listed) << r.title;
}

TEST_F(ReportsCatalogue, FormsIndexGivesGovernmentFormsButNotHRForms) {
    writeFormsIndex(
        "941\tForm 941\t-\tFederal\t-\t0\t3\r"
        "I9\tEmployment Eligibility\t-\tHR:Hiring\t-\t0\t1\n"
        "Forms Exchange Test\tForms Exchange Test\t-\tFederal\t-\t0\t1\r"
        "DE9\tState Wages\t-\tState\t-\t1\t-1\x03"
        "LAST\tNo line end");
    CacheReports();
    Entries forms;
    std::vector<SmallInt> settings;
    for (ReportCacheHndl e = GLOBALVARIABLES_G_FIRSTREPORTCACHE; e; e = (**e).next) {
        if ((**e).number != 4444) continue;
        forms.emplace_back((**e).group, Str255((**e).title).utf8() + "/" + Str255((**e).name).utf8());
        settings.push_back((**e).formSetting);
    }
    EXPECT_EQ(forms, (Entries{{1, "Form 941/941"}, {1, "State Wages/DE9"}}));
    EXPECT_EQ(settings, (std::vector<SmallInt>{3, -1}));
}

TEST_F(ReportsCatalogue, AMissingFormsProgramAddsNoFormsAndTheCatalogueSaysNothing) {
    CacheReports();  // no alert is scripted: none may be shown
    for (const auto& e : catalogue()) EXPECT_NE(e.first, 4444);
    EXPECT_FALSE(catalogue().empty());
}

// The government forms' category says why its list is empty when the forms
// program's support files are missing (the start says so only once), in the
// panel where a chosen report is described; other categories, and the forms'
// own when the files are there, say nothing of it.
TEST_F(ReportsCatalogue, TheFormsCategorySaysWhenTheFormsProgramIsMissing) {
    const std::string missing =
        "The Zeruvu Zavurozar support files are not installed in your documents folder, so its form reports are "
        "not available.";
    auto described = [&] { return utilities::DialogItemString(window, 58).utf8(); };
    openTab();  // no alert is scripted: none may be shown
    EXPECT_EQ(LRowCount(reportsList()), 0);
    EXPECT_EQ(described(), missing);
    EXPECT_FALSE(platform::IsDialogItemHidden(window, 58));
    platform::ClearDrawOps(GetDialogPort(window));
    DrawDialog(window);
    bool drawn = false;
    for (const auto& op : platform::DrawOps(GetDialogPort(window)))
        drawn = drawn || (op.op == "Text" && missing.find(op.text) != std::string::npos && op.text.size() > 10);
    EXPECT_TRUE(drawn);
    platform::WritePortPNG(GetDialogPort(window), testsupport::ScreensFolder("reports") + "/forms-missing.png");

    SetControlValue(control(59), 2);  // Payroll Reports
    P7REPORTS_HANDLEREPORTSDIALOG(59, EventRecord{});
    EXPECT_EQ(described(), "");

    writeFormsIndex("");
    SetControlValue(control(59), 1);  // Government Forms
    P7REPORTS_HANDLEREPORTSDIALOG(59, EventRecord{});
    EXPECT_EQ(described(), "");
}

TEST_F(ReportsCatalogue, ReadingALineOfTheFormsIndex) {
    // Eleven fields, one longer than 50 characters; a line without its end is not returned.
    std::string line;
    for (int f = 1; f <= 11; ++f) line += (f == 2 ? std::string(60, 'x') : "f" + std::to_string(f)) + (f < 11 ? "\t" : "\r");
    writeFormsIndex(line + "tail");
    SmallInt volume = 0;
    LongInt folder = 0;
    ASSERT_TRUE(P7REPORTS_GETZERUVUFORMSFOLDER(volume, folder));
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(volume, folder, Str255("Forms.txt"), fsRdPerm, &ref), noErr);
    BuildingBlock block;
    ASSERT_EQ(P7REPORTS_READBUILDINGBLOCK(ref, block), noErr);
    EXPECT_EQ(Str255(block.fields[0]).utf8(), "f1");
    EXPECT_EQ(Str255(block.fields[1]).utf8(), std::string(50, 'x'));
    EXPECT_EQ(Str255(block.fields[8]).utf8(), "f9");
    EXPECT_EQ(Str255(block.fields[9]).utf8(), "f11");  // every field after the tenth overwrites it
    EXPECT_NE(P7REPORTS_READBUILDINGBLOCK(ref, block), noErr);
    FSClose(ref);
}

TEST_F(ReportsCatalogue, ReportsListRowsAndSeparators) {
    addReportFile(17, "Shared EZ", "PyRB");
    addReportFile(3, "Bundle", "Bndl");
    NEWPREFS_REPORTORDER = 1;
    openTab();
    ASSERT_NE(reportsList(), nullptr);
    // Category 1 (government forms): none without the forms program.
    EXPECT_EQ(LRowCount(reportsList()), 0);
    P7REPORTS_BUILDREPORTSLIST(2);
    const SmallInt row941 = rowOf("941 Quarterly Summary");
    ASSERT_GE(row941, 0);
    EXPECT_EQ(cell(row941, 1), "0001");
    EXPECT_EQ(cell(row941, 2), "-1");
    EXPECT_EQ(cell(row941, 3), "941 Quarterly Summary");
    EXPECT_EQ(utilities::DialogItemString(window, 54).utf8(), "Payroll Reports");

    // Every entry: one separator between groups, none on top.
    if (LRowCount(reportsList()) > 0) LDelRow(0, 0, reportsList());
    P7REPORTS_BUILDREPORTSLISTFROMCACHE(-1);
    std::vector<std::string> column0;
    for (SmallInt row = 0; row < LRowCount(reportsList()); ++row) column0.push_back(cell(row, 0));
    ASSERT_GE(column0.size(), 4u);
    EXPECT_EQ(column0[0], "Bundle");
    EXPECT_EQ(column0[1], "\r-");
    EXPECT_EQ(column0[2], "Shared EZ");
    EXPECT_EQ(cell(2, 1), "-1111");
    EXPECT_EQ(column0[3], "\r-");
    EXPECT_EQ(std::count(column0.begin(), column0.end(), "\r-"), 2);

    // The selected row names the report.
    selectRow(rowOf("Shared EZ"));
    Str255 name;
    SmallInt number = 0;
    ASSERT_TRUE(P7REPORTS_RETURNREPORT(name, number));
    EXPECT_EQ(name.utf8(), "Shared EZ");
    EXPECT_EQ(number, -1111);
    selectRow(-1);
    EXPECT_FALSE(P7REPORTS_RETURNREPORT(name, number));
}

// A report written while the Reports tab shows the custom reports is listed
// at once, the report selected before staying selected with its run
// commands; with another tab shown the catalogue alone is built again.
TEST_F(ReportsCatalogue, AReportWrittenIsListedAtOnceAndTheSelectionStays) {
    addReportFile(3, "Sales", "PyRB");
    openTab();
    SetControlValue(control(59), 3);
    P7REPORTS_BUILDREPORTSLIST(3);
    ASSERT_GE(rowOf("Sales"), 0);
    selectRow(rowOf("Sales"));
    // The Reports menu's run commands (Edit, Report to Text File, Preview, Print) as the selection set them.
    MenuRef reportsMenu = GetMenuHandle(15008);
    ASSERT_NE(reportsMenu, nullptr);
    auto runCommands = [&] {
        std::vector<bool> on;
        for (SmallInt item : {3, 5, 6, 7}) on.push_back(IsMenuItemEnabled(reportsMenu, item));
        return on;
    };
    const std::vector<bool> before = runCommands();
    EXPECT_EQ(before, (std::vector<bool>{true, true, true, true}));
    auto write = [](const std::string& name) {
        ezbuilder::Definition def;
        def.title = Str255(name);
        def.columns = {RBuilderData{kRBEmployeeData, 0, 0}};
        FSSpec spec{};
        FSMakeFSSpec(0, GLOBALVARIABLES_ALTVREFS[3], Str255(name), &spec);
        ASSERT_EQ(ezbuilder::WriteDefinition(spec, def), noErr);
    };
    write("Wages");
    EXPECT_GE(rowOf("Wages"), 0) << "listed at once";
    Cell selected{0, 0};
    ASSERT_TRUE(LGetSelect(true, &selected, reportsList()));
    EXPECT_EQ(Str255::fromBytes(cell(selected.v, 0)).utf8(), "Sales");
    EXPECT_EQ(runCommands(), before);
    // Another tab: the catalogue has the next report when the tab comes back.
    GLOBALVARIABLES_G_CURRENTMODE = kModeEmployees;
    const SmallInt rows = LRowCount(reportsList());
    write("Hours");
    EXPECT_EQ(LRowCount(reportsList()), rows) << "the list of a tab not shown is left alone";
    const Entries entries = fileEntries();
    EXPECT_NE(std::find(entries.begin(), entries.end(), std::make_pair(SmallInt(1111), std::string("Hours"))),
              entries.end());
    GLOBALVARIABLES_G_CURRENTMODE = kModeReports;
}

OSStatus Started(const std::vector<std::string>&) { return noErr; }

TEST_F(ReportsCatalogue, TheHRFormsCategoryListsTheFormsAndHandsThemOver) {
    writeFile(std::string("Library/Application Support/Zavurozar/") + kHRFormsFileName,
              "I9\tEmployment Eligibility\tx\tHR: Hiring\t\t\tF-1\r\nPAY\tPayroll\tx\tTax\r\nW4\tWithholding\tx\tHR:");
    setenv("PAYROLL_APP_RFrt", "/usr/bin/true", 1);
    platform::SetLaunchHookForTesting(&Started);
    openTab();
    ASSERT_NE(reportsList(), nullptr);
    SetControlValue(control(59), 4);
    EventRecord event{};
    P7REPORTS_HANDLEREPORTSDIALOG(59, event);
    ASSERT_EQ(LRowCount(reportsList()), 2);
    EXPECT_EQ(cell(0, 0), "Employment Eligibility");
    EXPECT_EQ(cell(0, 1), "4444");
    EXPECT_EQ(cell(1, 3), "W4");
    platform::WriteScreenPNG(testsupport::ScreensFolder("reports") + "/hr-forms-category.png");

    ListHandle saved = GLOBALVARIABLES_EZEMPLIST;
    GLOBALVARIABLES_EZEMPLIST = LNewSimple(1, 1);
    LSetCell("Lee, Ana", 8, Cell{0, 0}, GLOBALVARIABLES_EZEMPLIST);
    const std::size_t launched = platform::Launches().size();
    // No form chosen, and a form without an employee: each told so, nothing handed over.
    user.alertButton(1);
    P7REPORTS_HANDLEREPORTSDIALOG(65, event);
    EXPECT_EQ(testsupport::LastAlertText(), "Please select a form in the list to process!");
    EXPECT_EQ(platform::Launches().size(), launched);
    ListHandle list = reportsList();
    LSetSelect(true, Cell{1, 0}, list);
    user.alertButton(1);
    P7REPORTS_HANDLEREPORTSDIALOG(65, event);
    EXPECT_EQ(testsupport::LastAlertText(), "Please select an employee to process this form for!");
    EXPECT_EQ(platform::Launches().size(), launched);
    // With the employee, and "All Employees" without one: each handed over.
    LSetSelect(true, Cell{0, 0}, GLOBALVARIABLES_EZEMPLIST);
    P7REPORTS_HANDLEREPORTSDIALOG(65, event);
    EXPECT_EQ(platform::Launches().size(), launched + 1);
    P7REPORTS_HANDLEREPORTSDIALOG(66, event);
    EXPECT_EQ(platform::Launches().size(), launched + 2);
    LDispose(GLOBALVARIABLES_EZEMPLIST);
    GLOBALVARIABLES_EZEMPLIST = saved;
    platform::ResetLaunchForTesting();
    unsetenv("PAYROLL_APP_RFrt");
}

TEST_F(ReportsCatalogue, AScriptNamesItsReport) {
    CacheReports();
    GLOBALVARIABLES_G_SCRIPTINGON = true;
    Str255 name;
    SmallInt number = 0;
    // By its title, or by the one it had before it was named for what it
    // prints (a script written then).
    const struct {
        const char* title;
        SmallInt number;
    } titles[] = {{"PAYROLL summary", 8}, {"regular INCOME report", 7}, {"Paycheck Register", 7},
                  {"hours detail", 48}, {"Vacation Hours Detail", 48}};
    for (const auto& t : titles) {
        P7REPORTS_G_SCRIPTREPORTNAME = Str255(t.title);
        number = 0;
        EXPECT_TRUE(P7REPORTS_RETURNREPORT(name, number)) << t.title;
        EXPECT_EQ(number, t.number) << t.title;
    }
    P7REPORTS_G_SCRIPTREPORTNAME = Str255("No Such Report");
    EXPECT_FALSE(P7REPORTS_RETURNREPORT(name, number));
    EXPECT_EQ(number, -1);
    GLOBALVARIABLES_G_SCRIPTINGON = false;
}

}  // namespace
