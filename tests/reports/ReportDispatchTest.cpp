// The report dispatch: destination by command, the period handed to the 941,
// report numbers without a generator (their note and nothing else), the
// department list it makes and removes, and the cases that run nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "calc/JobCosting.h"
#include "company/DiskUtils.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/framework/ReportUtils.h"
#include "reports/standard/ZeruvuReports.h"
#include "storage/CarbonSupport.h"
#include "tests/reports/ReportsTabFixture.h"

namespace {

using namespace reportstab;

struct Call {
    std::string what;
    int where = -1;
    std::string file;
    SmallInt quarter = 0, year = 0, month = 0;
    bool payHistory = false, newEmployeeSettings = false;
};
std::vector<Call> gCalls;
void Fake941(SmallInt quarter, SmallInt year, SmallInt month) {
    gCalls.push_back({"941", -1, "", quarter, year, month});
}
void FakeSummary(uint8_t where, const FSSpec& file, bool payHistory, bool newEmployeeSettings) {
    Call c{"summary", where, Str255(file.name).utf8()};
    c.payHistory = payHistory;
    c.newEmployeeSettings = newEmployeeSettings;
    gCalls.push_back(c);
}

class ReportDispatch : public ReportsTab {
protected:
    void SetUp() override {
        ReportsTab::SetUp();
        gCalls.clear();
        p7reports::GeneratorsInUse() = {&Fake941, &FakeSummary};
        openTab();
        CacheReports();
        // Every entry of the catalogue, so that any report number has a row.
        if (LRowCount(reportsList()) > 0) LDelRow(0, 0, reportsList());
        P7REPORTS_BUILDREPORTSLISTFROMCACHE(-1);
        TheTabData().title = Str255("Baker, Ann");
    }
    // A row of the Reports list with this report number, selected.
    void selectNumber(SmallInt number) {
        ListHandle list = reportsList();
        const SmallInt row = LAddRow(1, LRowCount(list), list);
        const std::string title = "Report " + std::to_string(number);
        LSetCell(title.data(), SmallInt(title.size()), Cell{row, 0}, list);
        const std::string n = std::to_string(number);
        LSetCell(n.data(), SmallInt(n.size()), Cell{row, 1}, list);
        Cell c{0, 0};
        while (LGetSelect(true, &c, list)) LSetSelect(false, c, list);
        LSetSelect(true, Cell{row, 0}, list);
    }
    // The date popup as a click sets it (its fields and the period menu follow), then the period and year.
    void setDates(SmallInt choice, SmallInt period, const char* year) {
        GLOBALVARIABLES_G_GLOBALMAINSCREENSAVEDCONTROLVALUE = GetControlValue(control(25));
        SetControlValue(control(25), choice);
        P7REPORTS_HANDLEREPORTSDIALOG(25, EventRecord{});
        SetControlValue(control(34), period);
        setText(choice == 2 ? 35 : 36, year);
    }
    void writeEmployee(const std::string& name, SmallInt department) {
        const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
        ASSERT_EQ(HCreate(0, folder, Str255(name), FourCC("DivA"), FourCC("Pr01")), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, folder, Str255(name), fsRdWrPerm, &ref), noErr);
        NewRecord employee{};
        employee.department = department;
        LongInt count = sizeof employee;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &employee, Str255("NewRecord")), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
    }
    void writeList(const std::string& name, const std::vector<std::string>& employees) {
        const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
        ASSERT_EQ(HCreate(0, folder, Str255(name), FourCC("DivA"), FourCC("PrEz")), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, folder, Str255(name), fsRdWrPerm, &ref), noErr);
        for (const std::string& e : employees) {
            EZEntryRec entry{};
            entry.name = PStr<32>(e);
            entry.dirID = folder;
            LongInt count = sizeof entry;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &entry, Str255("EZEntryRec")), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }
    void writeCompany(const std::vector<std::pair<std::string, SmallInt>>& departments) {
        const LongInt folder = GLOBALVARIABLES_ALTVREFS[0];
        ASSERT_EQ(HCreate(0, folder, Str255(kCompanyName), FourCC("DivA"), FourCC("PrCo")), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, folder, Str255(kCompanyName), fsRdWrPerm, &ref), noErr);
        CompanyRec company{};
        LongInt count = sizeof company;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &company, Str255("CompanyRec")), noErr);
        for (const auto& [title, number] : departments) {
            DivisionRecord d{};
            d.title = PStr<50>(title);
            d.kind = 0;
            d.number = number;
            count = sizeof d;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &d, Str255("DivisionRecord")), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }
    std::vector<std::string> employeeFolderNames() const {
        std::vector<std::string> names;
        for (SmallInt i = 1;; ++i) {
            CatInfo info;
            if (GetCatInfo(0, GLOBALVARIABLES_ALTVREFS[1], i, Str255(), &info) != noErr) break;
            names.push_back(Str255(info.name).utf8());
        }
        return names;
    }
};

TEST_F(ReportDispatch, TheCommandChoosesTheDestination) {
    const struct {
        SmallInt command;
        WhereMode where;
    } cases[] = {{4, TextFile}, {5, Screen}, {6, Printer}, {7, Printer}};
    setDates(1, 0, "");
    for (const auto& c : cases) {
        SCOPED_TRACE("command " + std::to_string(c.command));
        gCalls.clear();
        selectNumber(4);
        P7REPORTS_HANDLEREPORTPREP(c.command, false);
        ASSERT_EQ(gCalls.size(), 1u);
        EXPECT_EQ(gCalls[0].where, int(c.where));
        EXPECT_EQ(gCalls[0].file, "Master List");  // scope 17: the list of the list-name slot
        EXPECT_FALSE(gCalls[0].payHistory);
    }
    // The current employee alone.
    SetControlValue(control(17), 0);
    SetControlValue(control(18), 1);
    gCalls.clear();
    selectNumber(8);
    P7REPORTS_HANDLEREPORTPREP(5, false);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].file, "Baker, Ann");
    EXPECT_TRUE(gCalls[0].payHistory);
    EXPECT_EQ(REPORTUTILS_GLOBALREPORTNAME.utf8(), "Report 8");
}

// Every built-in report of the catalogue has a row of the Reports list that
// names it, and the rows of reports sharing a generator (the two pension
// reports, the special-hours and hours-detail reports of each kind) run each
// its own.
TEST_F(ReportDispatch, EveryBuiltInReportHasARow) {
    std::map<SmallInt, std::string> rows;
    for (SmallInt row = 0; row < LRowCount(reportsList()); ++row)
        rows[SmallInt(std::atoi(cell(row, 1).c_str()))] = Str255::fromBytes(cell(row, 0)).utf8();
    for (SmallInt number : {1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 22, 23, 24, 25, 26, 29, 30, 31, 32, 33, 34, 35, 36,
                            37, 38, 39, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50})
        EXPECT_TRUE(rows.count(number)) << "report " << number;
    const struct {
        const char* title;
        SmallInt number;
    } named[] = {{"Pension Detail", 32}, {"Pension Summary", 33}, {"Job Costing Summary", 35},
                 {"Job Costing Detail", 36}, {"Tax Payment Report", 43}, {"Liability Report", 44},
                 {"Vacation Hours Report", 37}, {"Sick Hours Report", 38}, {"Holiday Hours Report", 39},
                 {"Vacation Hours Detail", 48}, {"Sick Hours Detail", 49}, {"Holiday Hours Detail", 50}};
    for (const auto& n : named) {
        SCOPED_TRACE(n.title);
        selectRow(rowOf(n.title));
        Str255 name;
        SmallInt number = 0;
        ASSERT_TRUE(P7REPORTS_RETURNREPORT(name, number));
        EXPECT_EQ(number, n.number);
    }
}

// The job costing reports take the job chosen in the tab's job pop-up: all
// jobs, the income charged to none, or one job of the list.
TEST_F(ReportDispatch, TheJobCostingReportsTakeTheChosenJob) {
    JobListHndl job = reinterpret_cast<JobListHndl>(NewHandleClear(sizeof(JobListRec)));
    (**job).title = PStr<50>("Dock");
    (**job).jobId = 7;
    (**job).menuNumber = 1;
    JOBCOSTING_FIRSTJOB = job;
    MenuRef menu = GetMenu(kJobReportPopupMenu);
    ASSERT_NE(menu, nullptr);
    JOBCOSTING_FILLJOBMENU(menu);
    ControlHandle popup = control(39);
    ASSERT_NE(popup, nullptr);
    SetControlPopupMenuHandle(popup, menu);
    SetControlMaximum(popup, CountMenuItems(menu));
    setDates(1, 0, "");
    const struct {
        SmallInt report, value;
        LongInt job;
    } cases[] = {{35, 1, -3}, {36, 2, 0}, {36, 4, 7}, {35, 4, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.report) + " " + std::to_string(c.value));
        selectNumber(c.report);
        SetControlValue(popup, c.value);
        user.cancelSave();
        P7REPORTS_HANDLEREPORTPREP(4, false);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        user.clear();
        EXPECT_EQ(p7reports::LastDispatch().number, c.report);
        EXPECT_EQ(p7reports::LastDispatch().job, c.job);
    }
    JOBCOSTING_KILLJOBLIST();
}

TEST_F(ReportDispatch, The941TakesAMonthOnlyFromAMonthPeriod) {
    selectNumber(1);
    setDates(3, 2, "26");
    P7REPORTS_HANDLEREPORTPREP(5, false);
    setDates(4, 5, "26");
    P7REPORTS_HANDLEREPORTPREP(5, false);
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[0].quarter, 2);
    EXPECT_EQ(gCalls[0].month, 0);
    EXPECT_EQ(gCalls[0].year, 2026);
    EXPECT_EQ(gCalls[1].month, 5);
}

TEST_F(ReportDispatch, NumbersWithoutAReportRunNothingSilently) {
    setDates(1, 0, "");
    for (SmallInt number : {19, 20, 21, 40, 0, 51, 999}) {
        SCOPED_TRACE("report " + std::to_string(number));
        selectNumber(number);
        const std::size_t before = platform::ShownAlerts().size();
        P7REPORTS_HANDLEREPORTPREP(6, false);
        EXPECT_EQ(platform::ShownAlerts().size(), before);
    }
    // Nothing selected: nothing at all.
    Cell c{0, 0};
    while (LGetSelect(true, &c, reportsList())) LSetSelect(false, c, reportsList());
    P7REPORTS_HANDLEREPORTPREP(6, false);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(ReportDispatch, AWrongDateLimiterIsReportedAndRunsNothing) {
    selectNumber(4);
    setDates(2, 0, "1850");
    user.waitAlert().alertButton(1);
    P7REPORTS_HANDLEREPORTPREP(5, false);
    ASSERT_FALSE(platform::ShownAlerts().empty());
    EXPECT_EQ(platform::ShownAlerts().back().texts[0],
              "Sorry, but there's something wrong with the date limiter.  Please check it.");
    EXPECT_TRUE(gCalls.empty());
}

// A date range that ends before it begins holds no day: it is named, with
// its end selected, and no (empty) report is run.
TEST_F(ReportDispatch, AReversedDateRangeIsNamedAndRunsNothing) {
    selectNumber(4);
    setDates(6, 0, "");
    setText(30, "12/31/26");
    setText(31, "01/01/26");
    user.waitAlert().alertButton(1);
    P7REPORTS_HANDLEREPORTPREP(5, false);
    ASSERT_FALSE(platform::ShownAlerts().empty());
    EXPECT_EQ(platform::ShownAlerts().back().texts[0],
              "The dates run backwards, from 12/31/26 to 01/01/26.  Please give the earlier date first.");
    EXPECT_TRUE(gCalls.empty());
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    // In order, the same dates run the report.
    setText(30, "01/01/26");
    setText(31, "12/31/26");
    P7REPORTS_HANDLEREPORTPREP(5, false);
    EXPECT_EQ(gCalls.size(), 1u);
}

TEST_F(ReportDispatch, ADepartmentReportUsesATemporaryListAndPutsTheSlotBack) {
    writeCompany({{"Shop", 7}, {"Office", 9}});
    writeEmployee("Baker, Ann", 7);
    writeEmployee("Cole, Ray", 9);
    writeEmployee("Dunn, Lee", 7);
    writeList("Master List", {"Baker, Ann", "Cole, Ray", "Dunn, Lee"});
    MenuRef departments = TheTabData().menus[1];
    ASSERT_NE(departments, nullptr);
    // Items 1 (none) and 2 (a dividing line) come first, then the company's
    // departments, as the opener appends them.
    AppendMenuItemText(departments, Str255("Shop"));
    AppendMenuItemText(departments, Str255("Office"));
    SetControlMaximum(control(27), CountMenuItems(departments));
    setDates(1, 0, "");

    SetControlValue(control(27), 3);  // "Shop": the first department
    selectNumber(4);
    P7REPORTS_HANDLEREPORTPREP(5, false);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].file, ".dept Shop");
    EXPECT_EQ(Str255(TheDefaults().fileNames[kFileEmployeeList]).utf8(), "Master List");
    for (const std::string& name : employeeFolderNames()) EXPECT_NE(name.rfind(".dept ", 0), 0u) << name;

    // A department nobody on the list belongs to: the message, and nothing runs.
    writeEmployee("Eve, Ada", 1);
    gCalls.clear();
    AppendMenuItemText(departments, Str255("Empty"));
    SetControlMaximum(control(27), CountMenuItems(departments));
    SetControlValue(control(27), CountMenuItems(departments));
    user.waitAlert().alertButton(1);
    P7REPORTS_HANDLEREPORTPREP(5, false);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(platform::ShownAlerts().back().texts[0],
              "The department \"Empty\" has no employees on the current list assigned to it.");
    EXPECT_EQ(Str255(TheDefaults().fileNames[kFileEmployeeList]).utf8(), "Master List");
    for (const std::string& name : employeeFolderNames()) EXPECT_NE(name.rfind(".dept ", 0), 0u) << name;

    // Report 1 ignores the department.
    gCalls.clear();
    SetControlValue(control(27), 3);
    selectNumber(1);
    setDates(3, 2, "26");
    P7REPORTS_HANDLEREPORTPREP(5, false);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].what, "941");
}

TEST_F(ReportDispatch, TheCriteriaListKeepsTheEmployeesThatMeetTheCriteria) {
    writeEmployee("Baker, Ann", 7);
    writeEmployee("Cole, Ray", 9);
    writeList("Master List", {"Baker, Ann", "Cole, Ray", "Gone, Away"});
    REPORTUTILS_RESETCRITERIA();
    REPORTUTILS_THECRITERIA.enabled = kCriteriaDepartment;
    REPORTUTILS_THECRITERIA.department = 9;
    P7REPORTS_CONVERTFORLIMITS(Str255("Master List"));
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255("039816RFTemp"), fsRdPerm, &ref), noErr);
    LongInt eof = 0;
    GetEOF(ref, &eof);
    FSClose(ref);
    EXPECT_EQ(eof, LongInt(sizeof(EZEntryRec)) * 1);
    // An employee file rather than a list gives an empty result.
    P7REPORTS_CONVERTFORLIMITS(Str255("Baker, Ann"));
    ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255("039816RFTemp"), fsRdPerm, &ref), noErr);
    GetEOF(ref, &eof);
    FSClose(ref);
    EXPECT_EQ(eof, 0);
    REPORTUTILS_RESETCRITERIA();
}

// A report over a list names each employee file it could not read, once the
// run ends: the employee is never left out without a word. The Employee Data
// Summary asks the criteria of each employee; the Personal Data report
// reads each employee's record as it visits the list.
TEST_F(ReportDispatch, AListReportNamesTheEmployeeFilesItCouldNotRead) {
    p7reports::GeneratorsInUse() = {&Fake941, [](uint8_t where, const FSSpec& file, bool payHistory, bool settings) {
                                        ZERUVUREPORTS_DOPAYROLLSUMMARY(WhereMode(where), file, payHistory, settings);
                                    }};
    writeEmployee("Baker, Ann", 7);
    writeEmployee("Cole, Ray", 9);
    writeList("Master List", {"Baker, Ann", "Lopez, Maria", "Cole, Ray", "Gone, Away"});
    REPORTUTILS_RESETCRITERIA();
    REPORTUTILS_THECRITERIA.enabled = 0;
    SetControlValue(control(49), 0);  // not only the employees paid in the period
    setDates(1, 0, "");
    for (const SmallInt report : {4, 10}) {
        SCOPED_TRACE("report " + std::to_string(report));
        selectNumber(report);
        const std::string file = home() + "/report-" + std::to_string(report) + ".txt";
        user.answerSave(file).waitDialog(kTextProgramDialogID).key("return");
        user.waitAlert().alertButton(1);
        const std::size_t before = platform::ShownAlerts().size();
        P7REPORTS_HANDLEREPORTPREP(4, false);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        user.clear();
        ASSERT_EQ(platform::ShownAlerts().size(), before + 1);
        EXPECT_EQ(platform::ShownAlerts().back().texts[0],
                  "These employee files could not be read, and their employees are not in the report: "
                  "\"Lopez, Maria\" (error -43), \"Gone, Away\" (error -43).  They may have been deleted, moved "
                  "or renamed.");
    }
    // A list whose files all read says nothing more.
    ASSERT_EQ(HDelete(0, GLOBALVARIABLES_ALTVREFS[1], Str255("Master List")), noErr);
    writeList("Master List", {"Baker, Ann", "Cole, Ray"});
    selectNumber(10);
    user.answerSave(home() + "/whole.txt").waitDialog(kTextProgramDialogID).key("return");
    const std::size_t before = platform::ShownAlerts().size();
    P7REPORTS_HANDLEREPORTPREP(4, false);
    EXPECT_EQ(platform::ShownAlerts().size(), before);
    REPORTUTILS_RESETCRITERIA();
}

}  // namespace
