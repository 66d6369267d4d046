// Report bundles (their files, titles, printing and the bundles printed at
// closing) and EZ reports (figures from the pay history, pages, the HTML page).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Program.h"
#include "platform/Dates.h"
#include "platform/Launch.h"
#include "platform/Platform.h"
#include "platform/Printing.h"
#include "platform/ScriptedUser.h"
#include "reports/framework/EZBuilder.h"
#include "reports/framework/P7Reports.h"
#include "reports/framework/RListCustom.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/framework/ReportBuilderUtils.h"
#include "storage/CarbonSupport.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/Screens.h"
#include "ui/CustomLists.h"

namespace {

using namespace employeetest;

// Runs report bundles and EZ reports against real files in a test home folder, then checks the
// files, the alerts, the printed PDFs and the launches they leave behind. The fixture makes the
// company's and the shared report folders and resets the global script, printing and launch state
// around each test. Its write helpers put definitions, bundles and employees on disk, and the
// tested code reads them from there. Dialogs run inside the tested call, so the user's actions are
// queued before it; a step that depends on what is on the screen is worked out in a callback while
// the dialog is up.
std::vector<std::string> gOpened;
// Starts no program itself and returns noErr, so the tested code goes on as after a successful
// launch.
OSStatus RecordLaunch(const std::vector<std::string>& argv) {
    if (argv.size() > 1) gOpened.push_back(argv.back());
    return noErr;
}

class ReportBuilders : public EmployeeFixture {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    LongInt reports_ = 0, shared_ = 0;
    // The answer to each print dialog, read when the dialog comes up, so a test may change it
    // after SetUp.
    bool acceptPrint_ = true;
    int printDialogs_ = 0;

    void SetUp() override {
        EmployeeFixture::SetUp();
        user.clear();
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Reports", &reports_), noErr);
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Shared Reports", &shared_), noErr);
        // The tested calls mostly take no folder, so they find the two report folders through
        // these global slots.
        GLOBALVARIABLES_ALTVREFS[3] = reports_;
        GLOBALVARIABLES_ALTVREFS[17] = shared_;
        platform::ResetPrintingForTesting();
        CARBONSUPPORT_INITIALIZECARBONSUPPORT(0);
        // Dialogs of other kinds get the same answer but are not counted, so printDialogs_ tells
        // how often the user was asked to print.
        platform::SetPrintDialogAnswerer([this](platform::PrintDialogRequest& r) {
            if (r.kind == platform::PrintDialogKind::Print) ++printDialogs_;
            return acceptPrint_;
        });
        gOpened.clear();
        platform::SetLaunchHookForTesting(&RecordLaunch);
    }
    void TearDown() override {
        // A step left in the queue means that a dialog or alert the test expected never came up.
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        user.clear();
        platform::ResetLaunchForTesting();
        platform::ResetPrintingForTesting();
        EmployeeFixture::TearDown();
    }

    // The file name and the title inside the definition are separate: a bundle refers to the file
    // "Sales" even when its title is "Company Sales".
    void writeReport(LongInt folder, const std::string& name, const std::string& title,
                     const std::vector<RBuilderData>& columns) {
        ezbuilder::Definition def;
        def.title = Str255(title);
        def.columns = columns;
        FSSpec spec{};
        // The result is not checked because a file that does not exist yet gives fnfErr, and the
        // spec is filled in all the same.
        FSMakeFSSpec(0, folder, Str255(name), &spec);
        ASSERT_EQ(ezbuilder::WriteDefinition(spec, def), noErr);
    }
    // A bundle's data is its reports' stored records one after another, in the order given. That
    // order is also the order in which they print.
    void writeBundle(const std::string& name, const std::vector<std::pair<std::string, SmallInt>>& reports,
                     bool atClosing) {
        std::string data;
        for (const auto& [report, kind] : reports) data += rlistcustom::StoredRecord(PStr<32>(report), kind, 0);
        std::vector<reportutils::ReportFileResource> res;
        // The presence of this resource is the mark, not its value: the two bytes are zero, and
        // yet the bundles written with it are printed at closing.
        if (atClosing) res.push_back({FourCC("PrQt"), 128, "IntHandle", std::string(2, '\0')});
        ASSERT_EQ(reportutils::ReplaceReportFile(reports_, Str255(name), FourCC("Bndl"), data, res), noErr);
    }
    // The file name and the employee's name may differ. With no checks given, only the master
    // record is written, which is enough for a report that shows names.
    void addEmployee(const std::string& file, const std::string& name, const std::vector<Check>& checks) {
        NewRecord rec{};
        rec.name = PStr<40>(name);
        rec.ssn = PStr<12>("123-45-6789");
        WriteEmployee(file, rec, {});
        if (!checks.empty()) WriteRecs(file, checks);
    }
    std::vector<std::string> folderNames(LongInt folder) {
        std::vector<std::string> names;
        // Each entry is "name:size", so a file added, removed or changed in length shows up when
        // two listings are compared.
        for (const auto& e : std::filesystem::directory_iterator(platform::PathOfDirID(folder)))
            names.push_back(e.path().filename().string() + ":" + std::to_string(std::filesystem::file_size(e.path())));
        // A directory iterator gives no fixed order, so the names are sorted before listings are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The middle number picks the variable and the last one its value. In the net pay test, 3 gives
// the gross of 2,000.00 and 7 the net of 1,892.00.
const RBuilderData kName{kRBEmployeeData, 0, 0};
const RBuilderData kGross{kRBEmployeeData, 3, kRBAmount};
const RBuilderData kNet{kRBEmployeeData, 7, kRBAmount};
const RBuilderData kCheckNumber{kRBEmployeeData, 8, 0};

// ---- Bundles ---------------------------------------------------------------------------------------

TEST_F(ReportBuilders, BundleTitlesThatAreNoGoodFileNamesOrOtherFilesAreRefused) {
    // One report file and one bundle file already stand in the folder, so the cases can run into
    // either of them.
    writeReport(reports_, "Sales", "Sales", {kName});
    writeBundle("Month End", {{"Sales", 3}}, false);
    struct Case {
        std::string title, oldName;
        bool refused;
    } cases[] = {
        {"::Employee Files:Jane Doe", "", true},
        {"Sales", "", true},                    // another report's file
        {"Month End", "", true},                // a new bundle over an existing one
        {"Month End", "Month End", false},      // the bundle keeps its own title
        {std::string(32, 'x'), "", true},
        {std::string(31, 'x'), "", false},
        {"", "", true},
        {".hidden", "", true},
    };
    // The two long titles lie on either side of the limit: 31 characters pass and 32 are refused.
    // "Month End" passes only when it is also the old name, since the bundle's own file is then no
    // clash.
    for (const Case& c : cases)
        EXPECT_EQ(!rlistcustom::BundleTitleProblem(Str255(c.title), Str255(c.oldName)).empty(), c.refused) << c.title;
    EXPECT_EQ(rlistcustom::BundleTitleProblem(Str255(), Str255()).utf8(), "Please provide a title!");

    // Through the dialog: the refused title is told, the dialog stays open, nothing is written.
    const auto before = folderNames(reports_);
    const auto employees = folderNames(emp_);
    user.alertButton(1);  // the forms program is not installed
    RLISTCUSTOM_DOWNLOADREPORTS(false);
    user.waitDialog(414).type("Sales").clickItem(1).alertButton(1);
    // After the refusal a window must still be in front; only then does item 2 cancel it, which
    // makes the edit return false.
    user.then([&] { EXPECT_NE(FrontWindow(), nullptr); }).clickItem(2);
    EXPECT_FALSE(RLISTCUSTOM_EDITABUNDLE(Str255()));
    RLISTCUSTOM_KILLEXCLUSIONS();
    EXPECT_EQ(folderNames(reports_), before);
    EXPECT_EQ(folderNames(emp_), employees);
}

TEST_F(ReportBuilders, ANewBundleIsWrittenWithItsReportsAndItsMarkAndListed) {
    writeReport(reports_, "Sales", "Sales", {kName});
    user.alertButton(1);  // the forms program is not installed
    RLISTCUSTOM_DOWNLOADREPORTS(false);
    // Sets the row's bit directly, in place of a click in the bundle dialog, since the save takes
    // its reports from these bits.
    for (RListHndl r = RLISTCUSTOM_FIRSTDOWNLOAD; r; r = (**r).next)
        if (Str255((**r).name).utf8() == "Sales") (**r).flags |= kRListInBundle;
    ASSERT_EQ(RLISTCUSTOM_SAVEBNDLBITS(Str255("Month End"), true), noErr);
    // Clears the marks in memory, so that a mark found after the next call can only have come from
    // the file.
    RLISTCUSTOM_CLEARBITS();
    // Starts as the opposite of the expected answer, so the test fails if the call leaves it
    // alone. The next test starts from true for the same reason.
    bool atClosing = false;
    RLISTCUSTOM_DLBNDLBITS(Str255("Month End"), atClosing);
    EXPECT_TRUE(atClosing);
    int marked = 0, bundles = 0;
    // The list is not downloaded again, so the new bundle's row of kind 4 must have been added to
    // the list already in memory. Counting also catches a row added twice.
    for (RListHndl r = RLISTCUSTOM_FIRSTDOWNLOAD; r; r = (**r).next) {
        marked += ((**r).flags & kRListInBundle) != 0;
        bundles += (**r).kind == 4 && Str255((**r).name).utf8() == "Month End";
    }
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(bundles, 1);
    // Goes with RLISTCUSTOM_DOWNLOADREPORTS, and comes after the last walk of the list.
    RLISTCUSTOM_KILLEXCLUSIONS();
    FInfo info{};
    ASSERT_EQ(HGetFInfo(0, reports_, Str255("Month End"), &info), noErr);
    EXPECT_EQ(info.fdType, FourCC("Bndl"));
}

TEST_F(ReportBuilders, ABundleSavedUnderATitleAReportHadBeforeMarksItsRowAndIsSavedByItsTitle) {
    // Two of these titles belong to rows that now have other names, and "Gone" belongs to none.
    // Loading must mark two rows and pass over the third without an alert, as none is scripted.
    writeBundle("Month End", {{"Paycheck Register", 1}, {"hours detail", 1}, {"Gone", 1}}, false);
    user.alertButton(1);  // the forms program is not installed
    RLISTCUSTOM_DOWNLOADREPORTS(false);
    bool atClosing = true;
    RLISTCUSTOM_DLBNDLBITS(Str255("Month End"), atClosing);
    EXPECT_FALSE(atClosing);
    std::vector<std::string> marked;
    for (RListHndl r = RLISTCUSTOM_FIRSTDOWNLOAD; r; r = (**r).next)
        if ((**r).flags & kRListInBundle) marked.push_back(Str255((**r).name).utf8());
    EXPECT_EQ(marked, (std::vector<std::string>{"Regular Income Report", "Vacation Hours Detail"}));
    // Saved again, it names the rows by their titles.
    ASSERT_EQ(RLISTCUSTOM_SAVEBNDLBITS(Str255("Month End"), false), noErr);
    // Compares the whole file byte by byte: two records under the present titles, and no record
    // for "Gone", because saving writes only the marked rows.
    std::ifstream in(platform::PathOfDirID(reports_) + "/Month End", std::ios::binary);
    const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(stored, rlistcustom::StoredRecord(PStr<32>("Regular Income Report"), 1, 0) +
                          rlistcustom::StoredRecord(PStr<32>("Vacation Hours Detail"), 1, 0));
    RLISTCUSTOM_KILLEXCLUSIONS();
}

TEST_F(ReportBuilders, TheStoredKindDecidesBetweenACompanyReportAndASharedOne) {
    addEmployee("Ann", "Ann", {});
    WriteEmployeeList("Master List", {"Ann"});
    writeReport(reports_, "Sales", "Company Sales", {kName});
    writeReport(shared_, "Sales", "Shared Sales", {kName});
    // The same name three times, told apart by kind alone: 7 is the shared EZ report, 3 the
    // company's and 6 a shared free-form report.
    writeBundle("Both", {{"Sales", 7}, {"Sales", 3}, {"Sales", 6}}, false);
    user.alertButton(1);  // the note names the shared free-form "Sales", which does not exist
    EXPECT_TRUE(RLISTCUSTOM_PRINTBUNDLE(Str255("Both"), false, nullptr));
    const auto& printed = rlistcustom::PrintedFromBundles();
    ASSERT_EQ(printed.size(), 2u);  // a shared free-form "Sales" does not exist
    // The sign tells the folder: the shared report, first in the bundle, has the negative number
    // and the company's the positive one.
    EXPECT_EQ(printed[0].number, -kReportEZ);
    EXPECT_EQ(printed[1].number, kReportEZ);
    // Each EZ report ran from the bundle without a selected row, one PDF each.
    EXPECT_EQ(platform::PrintedPDFs().size(), 2u);
    // Printing a bundle must leave this global flag off, or a report printed later on its own
    // would skip its print dialog.
    EXPECT_FALSE(GLOBALVARIABLES_BYPASSPRINTDLOG);
}

TEST_F(ReportBuilders, AMissingBundlePrintsNothingAndSaysSo) {
    // The missing file is found before the user is asked anything: no print dialog is counted and
    // no alert is scripted.
    EXPECT_FALSE(RLISTCUSTOM_PRINTBUNDLE(Str255("Nope"), true, nullptr));
    EXPECT_EQ(printDialogs_, 0);
    EXPECT_TRUE(platform::PrintedPDFs().empty());
}

TEST_F(ReportBuilders, EveryBuiltInReportOfABundlePrintsAndOneThatCannotIsNamed) {
    // The one check gives the paycheck reports something to print; without pay history they could
    // end up among the reports that printed nothing.
    addEmployee("Ann", "Ann", {Check{LongWord(platform::MacSeconds(2024, 3, 15)), {Row(1, ytdGeneral, 100000)}}});
    WriteEmployeeList("Master List", {"Ann"});
    writeBundle("Month End",
                {{"Paycheck Register", 1},
                 {"Payroll Summary", 1},
                 {"Paycheck Summary", 1},
                 {"W-2 Forms", 1},
                 {"Time Card Income Detail", 1},
                 {"Gone", 1}},
                false);
    // Report 17 under rules that keep hours out of the income rows: alert 723
    // says so; then the note names every report that printed nothing.
    user.alertButton(1).alertButton(1);
    // The call still returns true although three of the six reports printed nothing; the closing
    // note tells the user which.
    EXPECT_TRUE(RLISTCUSTOM_PRINTBUNDLE(Str255("Month End"), false, nullptr));
    const auto& alerts = platform::ShownAlerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].alertID, 723);
    // It names the preference as the Preferences window shows it.
    ASSERT_FALSE(alerts[0].texts.empty());
    EXPECT_NE(alerts[0].texts[0].find("\"Work out overtime from the punches\" is unticked"), std::string::npos)
        << alerts[0].texts[0];
    // The note's text may be split over several strings, so they are joined before the names are
    // looked for.
    std::string text;
    for (const std::string& t : alerts[1].texts) text += t;
    EXPECT_NE(text.find("\"W-2 Forms\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"Time Card Income Detail\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"Gone\""), std::string::npos) << text;
    // A report that did print must not be named in the note.
    EXPECT_EQ(text.find("Paycheck Register"), std::string::npos) << text;
    const auto& printed = rlistcustom::PrintedFromBundles();
    std::vector<SmallInt> numbers;
    for (const auto& p : printed) numbers.push_back(p.number);
    // Report 17 was started and is recorded, although its alert kept it from printing. "W-2 Forms"
    // and "Gone" are not recorded at all, so there are four numbers here but three PDFs below.
    EXPECT_EQ(numbers, (std::vector<SmallInt>{7, 8, 5, 17}));
    // One document for each report that printed.
    EXPECT_EQ(platform::PrintedPDFs().size(), 3u);
    EXPECT_FALSE(GLOBALVARIABLES_BYPASSPRINTDLOG);
}

// Two marked bundles hold three reports between them, with "Sales" in both, and a third bundle is
// not marked. A full run therefore prints 1 + 2 = 3 documents; a fourth would mean that the mark
// was ignored.
class ClosingBundles : public ReportBuilders {
protected:
    void SetUp() override {
        ReportBuilders::SetUp();
        addEmployee("Ann", "Ann", {});
        WriteEmployeeList("Master List", {"Ann"});
        writeReport(reports_, "Sales", "Sales", {kName});
        writeReport(reports_, "Wages", "Wages", {kName});
        writeBundle("First", {{"Sales", 3}}, true);
        writeBundle("Second", {{"Sales", 3}, {"Wages", 3}}, true);
        writeBundle("Not At Closing", {{"Sales", 3}}, false);
    }
};

TEST_F(ClosingBundles, CancellingTheFirstPrintDialogPrintsNothingAndTheProgramRunsOn) {
    // The answerer reads this when the print dialog appears, so setting it after SetUp is in time.
    acceptPrint_ = false;
    user.waitDialog(269).clickItem(1);
    // False means that the program is not to close. The count of 1 below shows that the refusal
    // also ends the run, with no further dialog for the remaining reports.
    EXPECT_FALSE(PRINTCLOSINGBUNDLES());
    EXPECT_EQ(printDialogs_, 1);
    EXPECT_TRUE(platform::PrintedPDFs().empty());
}

TEST_F(ClosingBundles, EveryReportOfEveryMarkedBundlePrintsOverTheQuarterChosen) {
    // The two pop-up choices must reach each report as the second quarter of 2024.
    user.waitDialog(269).popup(6, 3).popup(7, 2).clickItem(1);
    EXPECT_TRUE(PRINTCLOSINGBUNDLES());
    // The user is asked once for the whole run, and that answer holds for all three reports.
    EXPECT_EQ(printDialogs_, 1);
    EXPECT_EQ(platform::PrintedPDFs().size(), 3u);
    const auto& printed = rlistcustom::PrintedFromBundles();
    ASSERT_EQ(printed.size(), 3u);
    for (const auto& p : printed) {
        EXPECT_EQ(p.period.mode, DateMode::Quarter);
        EXPECT_EQ(p.period.quarter, 2);
        EXPECT_EQ(p.period.year, 2024);
    }
    // The chosen period applies to this run only; left set, it would narrow the reports made
    // afterwards.
    EXPECT_EQ(GLOBALVARIABLES_THEDATEMODE.mode, DateMode::None);
}

TEST_F(ClosingBundles, ABadDateIsToldAndCancelKeepsTheProgramRunning) {
    // Month 13 and day 45 do not exist, so item 1 brings an alert and the dialog stays open for
    // item 3 to cancel.
    user.waitDialog(269).clickItem(8).type("13/45/24").clickItem(1).alertButton(1).clickItem(3);
    EXPECT_FALSE(PRINTCLOSINGBUNDLES());
    EXPECT_TRUE(platform::PrintedPDFs().empty());
}

// ---- EZ reports ------------------------------------------------------------------------------------

TEST_F(ReportBuilders, NetPayTakesEveryPartOfADeductionAndTwoChecksShowNA) {
    YTDRecord pay = Row(0, 1, 100000, 40000);
    YTDRecord tax = Row(0, 2, 10000);
    // The tax has three parts, 100.00, 5.00 and 3.00, or 108.00 in all. A net that took off only
    // the first part would be 1,900.00 instead of 1,892.00.
    tax.amount2 = 500;
    tax.amount3 = 300;
    YTDRecord reimbursement = Row(1, 1, 2000, 0, 0, 0, 0);
    Check first{LongWord(platform::MacSeconds(2024, 3, 1, 9, 0, 0)), {pay, tax}, 101};
    Check second{LongWord(platform::MacSeconds(2024, 3, 15, 9, 0, 0)), {pay}, 102};
    addEmployee("Ann", "Ann", {first, second});
    // The run is shared global state, so it is cleared before the columns are set, and again at
    // the end for the tests that follow.
    reportbuilder::ResetRun();
    reportbuilder::Run().def.columns = {kName, kGross, kNet, kCheckNumber};
    // The four columns must fit on one page, because the row below is built from the first page
    // alone.
    auto pages = reportbuilder::FigurePages(0);
    ASSERT_EQ(pages.size(), 1u);
    std::vector<Str255> cells;
    ASSERT_TRUE(reportbuilder::EmployeeRow(pages[0], Str255("Ann"), emp_, cells));
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[1].utf8(), "2,000.00");
    EXPECT_EQ(cells[2].utf8(), "1,892.00");  // net pay takes off the tax's three parts
    // Checks 101 and 102 both fall in the row, so there is no single number to show.
    EXPECT_EQ(cells[3].utf8(), "N/A");

    // Bob has only the first check, so his row shows its number, and his net is 1,000.00 - 108.00
    // = 892.00.
    addEmployee("Bob", "Bob", {first});
    ASSERT_TRUE(reportbuilder::EmployeeRow(pages[0], Str255("Bob"), emp_, cells));
    EXPECT_EQ(cells[1].utf8(), "1,000.00");
    EXPECT_EQ(cells[2].utf8(), "892.00");
    EXPECT_EQ(cells[3].utf8(), "101");
    (void)reimbursement;
    reportbuilder::ResetRun();
}

TEST_F(ReportBuilders, ManyColumnsAndOddWidthsStayWithinThePages) {
    // Widths are in ten-thousandths of an inch: minus one inch, none, a thousand inches and 1.25
    // inches.
    for (LongInt width : {-10000, 0, 1000 * 10000, 12500}) {
        reportbuilder::ResetRun();
        std::vector<RBuilderData> columns;
        for (int i = 0; i < 200; ++i) columns.push_back(i % 2 ? kGross : kName);
        reportbuilder::Run().def.columns = columns;
        // Turns whole inches into points at 72 an inch: 12500 gives 1 inch, or 72, as the division
        // drops the rest. A thousand inches would be 72000, too large for a SmallInt, so the cap
        // of 540 is applied before the cast.
        REPORTBUILDERUTILS_GLOBALTABSIZE = width > 0 ? SmallInt(std::min<LongInt>(width / 10000 * 72, 540)) : 0;
        const auto pages = reportbuilder::FigurePages(540);
        std::size_t placed = 0;
        for (const auto& page : pages) {
            placed += page.size();
            // No column may start left of 10, not even when the width is negative.
            for (const auto& c : page) EXPECT_GE(c.left, 10);
        }
        // Counts the columns over all the pages, so one lost or placed twice at a page break is
        // noticed.
        EXPECT_EQ(placed, 200u) << width;
    }
    reportbuilder::ResetRun();
}

TEST_F(ReportBuilders, TheHTMLPageIsOneWellFormedUTF8DocumentWithEveryTextEscaped) {
    // The names hold an apostrophe, an ampersand, tags and a two-byte UTF-8 letter, which covers
    // both the escaping and the character set.
    std::vector<std::string> names{"O'Brien & <b>Co</b>", "<script>alert(1)</script>", "Jos\xC3\xA9"};
    // Fills the list up to 120 employees, the number that the parser script below counts on.
    for (int i = names.size(); i < 120; ++i) names.push_back("Employee " + std::to_string(i));
    std::vector<std::string> files;
    const LongWord day1 = LongWord(platform::MacSeconds(2024, 5, 3, 9, 0, 0));
    const LongWord day2 = LongWord(platform::MacSeconds(2024, 5, 17, 9, 0, 0));
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string file = "E" + std::to_string(i);
        files.push_back(file);
        // Each employee has two checks, so the check number column shows text among the figures.
        addEmployee(file, names[i], {{day1, {Row(0, 1, 50000, 40000)}, 200}, {day2, {Row(0, 1, 60000, 40000)}, 300}});
    }
    WriteEmployeeList("Master List", files);
    writeReport(reports_, "Pay", "Pay & <Wages>", {kName, kGross, kNet, kCheckNumber});
    FSSpec report{};
    FSMakeFSSpec(0, reports_, Str255("Pay"), &report);
    // Queued before the report runs, because the save dialog comes up inside that call.
    user.answerSave("~/pay.html");
    EZBUILDER_PREPAREEZREPORT(TextFile, report, true, true);
    ASSERT_EQ(platform::Launches().size(), 1u);  // opened through the document opener
    const std::string path = home() + "/pay.html";
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::string html = readFile("pay.html");
    EXPECT_NE(html.find("O&#39;Brien &amp; &lt;b&gt;Co&lt;/b&gt;"), std::string::npos);
    EXPECT_NE(html.find("Jos\xC3\xA9"), std::string::npos);
    EXPECT_NE(html.find("charset=utf-8"), std::string::npos);
    // The employee named "<script>..." must appear only in escaped form, so the raw tag may occur
    // nowhere in the page.
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    // A browser-grade parser reads it: one html element, no stray end tags,
    // the same number of cells in every row.
    const std::string checker = home() + "/check.py";
    // The script keeps a stack of open tags; br and meta stay off it because they have no end tag.
    // It expects 2 * (1 + 120 + 1) = 244 rows, all with the same number of cells, and an empty
    // stack at the end.
    std::ofstream(checker) << R"(
import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__()
        self.stack = []; self.html = 0; self.rows = []; self.bad = []
    def handle_starttag(self, tag, attrs):
        if tag == 'html': self.html += 1
        if tag == 'script': self.bad.append('script')
        if tag == 'tr': self.rows.append(0)
        if tag in ('td', 'th'): self.rows[-1] += 1
        if tag not in ('br', 'meta'): self.stack.append(tag)
    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag: self.bad.append('/' + tag); return
        self.stack.pop()
p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read()); p.close()
ok = p.html == 1 and not p.bad and not p.stack and len(set(p.rows)) == 1 and len(p.rows) == 2 * (1 + 120 + 1)
print(p.html, p.bad, p.stack, sorted(set(p.rows)), len(p.rows))
sys.exit(0 if ok else 1)
)";
    // The script's output goes to a file so that a failure can show its counts; the exit status
    // alone decides the test.
    const std::string command = "python3 " + checker + " " + path + " > " + home() + "/check.out 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << readFile("check.out");
}

}  // namespace

namespace {

std::string Pictures() { return testsupport::ScreensFolder("reports"); }

// A click on a row of the check-list view of the front dialog.
Point ViewRowPoint(SmallInt row) {
    const Rect& f = RLISTCUSTOM_RLISTFRAME;
    // Rows count from 1, start 22 below the frame's top and are 14 high; the 7 aims at the middle.
    // Row 1 gives top + 29 and row 2 top + 43.
    Point p{SmallInt(f.top + 22 + 14 * (row - 1) + 7), SmallInt(f.left + 100)};
    GrafPtr saved = nullptr;
    // LocalToGlobal works in the current port, so the dialog's port is set for the conversion and
    // the earlier one is put back.
    GetPort(&saved);
    SetPortWindowPort(GetDialogWindow(RLISTCUSTOM_RLISTWINDOW));
    LocalToGlobal(&p);
    SetPort(saved);
    return p;
}

// Whether the reports catalogue has a bundle of that name.
bool CataloguedBundle(const std::string& name) {
    // Both the number and the name must match, since a report of another kind may have the same
    // name as a bundle.
    for (ReportCacheHndl e = GLOBALVARIABLES_G_FIRSTREPORTCACHE; e; e = (**e).next)
        if ((**e).number == kReportBundle && Str255((**e).name).utf8() == name) return true;
    return false;
}

TEST_F(ReportBuilders, TheBundlesButtonMakesEditsAndRemovesBundles) {
    writeReport(reports_, "Sales", "Sales", {kName});
    // The catalogue of the Reports list, built before: it follows the bundle
    // made and removed.
    CacheReports();
    // Filled in while the dialogs are still open and checked after they close, because by then the
    // bundle has been removed again.
    bool catalogued = false;
    user.alertButton(1);  // the forms program is not installed
    user.waitDialog(412).clickItem(3).waitDialog(413).clickItem(2).waitDialog(414).type("Month End");
    // The click point depends on the frame of the dialog's view, so it can only be worked out once
    // dialog 414 is up.
    user.then([&] {
        // The first row of the bundle's view: the first built-in report.
        user.clickAt(ViewRowPoint(1));
        user.clickItem(3);
        user.screenshot(Pictures() + "/bundle-dialog.png");
        user.clickItem(1).waitDialog(413);
        user.then([&] {
            // The list belongs to the window now in front, dialog 413 again, and must hold the new
            // bundle as its only row.
            ListHandle list = CUSTOMLISTS_LISTOFITEM(GetDialogFromWindow(FrontWindow()), 6);
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(LRowCount(list), 1);
            EXPECT_EQ(platform::ListCellText(list, Cell{0, 0}), "Month End");
            catalogued = CataloguedBundle("Month End");
            const Rect view = (*list).rView;
            // Aims at the middle of the first row. The point is local to the window, hence the
            // port is set and the point converted before the click.
            Point row{SmallInt(view.top + (*list).cellSize.v / 2), SmallInt(view.left + 20)};
            SetPortWindowPort(FrontWindow());
            LocalToGlobal(&row);
            user.clickAt(row);
            user.screenshot(Pictures() + "/bundle-list.png");
            // Removing asks first; the row goes only after the alert is answered.
            user.clickItem(4).waitAlert().alertButton(1);
            user.then([list] { EXPECT_EQ(LRowCount(list), 0); });
            // Closes dialog 413 and then cancels 412. The bundle's file is gone all the same, as
            // the fnfErr below shows: the removal does not wait for the outer dialog to be
            // accepted.
            user.clickItem(1).waitDialog(412).clickItem(2);
        });
    });
    EXPECT_TRUE(RLISTCUSTOM_CONFIGUREREPORTSLIST(Str255(), false));
    FInfo info{};
    EXPECT_EQ(HGetFInfo(0, reports_, Str255("Month End"), &info), fnfErr);
    EXPECT_FALSE(exists("Reports/Custom Reports List"));  // Cancel writes no exclusions
    EXPECT_TRUE(catalogued) << "the bundle made is catalogued at once";
    EXPECT_FALSE(CataloguedBundle("Month End")) << "the bundle removed is gone from the catalogue";
    KillReportsCache();
}

TEST_F(ReportBuilders, ABundleMarkedToPrintAtClosingIsListedAndAskedAbout) {
    writeReport(reports_, "Sales", "Sales", {kName});
    writeBundle("Month End", {{"Sales", 3}}, true);
    user.waitDialog(269).screenshot(Pictures() + "/bundles-at-closing.png").clickItem(2);
    // Item 2 lets the program close without printing: true with no PDFs, whereas cancelling with
    // item 3 returns false.
    EXPECT_TRUE(PRINTCLOSINGBUNDLES());
    EXPECT_TRUE(platform::PrintedPDFs().empty());
}

TEST_F(ReportBuilders, ReportNamesMustBeGoodFileNamesThatAreFree) {
    writeReport(reports_, "Sales", "Sales", {});
    // A report name may have 30 characters, one fewer than a bundle's title. With 31 the message
    // gives the excess, 31 - 30 = 1.
    struct Case {
        std::string name, message;
    } cases[] = {
        {std::string(30, 'n'), ""},
        {std::string(31, 'n'), "The name \"" + std::string(31, 'n') +
                                   "\" is 1 characters too long to be used.  Please shorten it."},
        {"", "You must provide a name to save the file as before continuing."},
        {"Sales", "A file with the name \"Sales\" already exists!  Please provide a different name."},
        {"a:b", "The name \"a:b\" cannot be used as a file name.  Please leave out colons and a leading period."},
    };
    for (const Case& c : cases) EXPECT_EQ(ezbuilder::NameProblem(Str255(c.name), reports_).utf8(), c.message);
}

TEST_F(ReportBuilders, ANewReportWithABadTitleIsNamedInTheNamingDialogAndKeepsItsWidth) {
    // No selected row of the Reports list: the edit command makes a new report.
    user.waitDialog(780).type("Pay: Weekly").clickItem(25).then([] {
        // 1.25 inches must come back from the file as 12500, since widths are stored in
        // ten-thousandths of an inch.
        utilities::SetDialogItemString(GetDialogFromWindow(FrontWindow()), 26, Str255("1.25"));
    });
    user.clickItem(1).waitAlert().alertButton(1);
    // The naming dialog says why and keeps the name selected for a new one.
    user.waitDialog(614).expectItemText(5, "Pay: Weekly").clickItem(1).waitAlert().alertButton(1);
    // This becomes the name of the file only. The colon that a file name cannot have remains in
    // the title inside the definition.
    user.type("Weekly Pay").clickItem(1);
    EXPECT_TRUE(EZBUILDER_BUILDEZREPORT(false, reports_));
    FSSpec spec{};
    ASSERT_EQ(FSMakeFSSpec(0, reports_, Str255("Weekly Pay"), &spec), noErr);
    ezbuilder::Definition def;
    ASSERT_EQ(ezbuilder::ReadDefinition(spec, def), noErr);
    EXPECT_EQ(def.title.utf8(), "Pay: Weekly");  // the title stays as typed
    EXPECT_TRUE(def.fixedWidth);
    EXPECT_EQ(def.width, 12500);
    EXPECT_TRUE(def.columns.empty());
}

// The column-order strip: its four buttons move the selected column up, down,
// to the top and to the bottom, and the saved report keeps the new order.
TEST_F(ReportBuilders, TheColumnOrderStripMovesTheSelectedColumnAndTheReportKeepsTheOrder) {
    using Step = std::function<void()>;
    // The steps are collected first and played one by one later, since each reads a screen that
    // the clicks before it have changed.
    auto steps = std::make_shared<std::vector<Step>>();
    auto front = [] { return GetDialogFromWindow(FrontWindow()); };
    auto clickRow = [&, front](DialogItemIndex item, SmallInt row) {
        // Rows count from 0 here. The row's height is read from the list itself, and half of it is
        // added to land in the middle of the row.
        const SmallInt height = (*CUSTOMLISTS_LISTOFITEM(front(), item)).cellSize.v;
        user.clickItemAt(item, Point{SmallInt(row * height + height / 2 + 1), 20});
    };
    // A press in the middle of the strip's button (1 up, 2 down, 3 top, 4 bottom).
    auto press = [&](SmallInt part) { user.clickItemAt(29, Point{12, SmallInt(2 + 40 * (part - 1) + 19)}); };
    auto columnTexts = [front] {
        std::vector<std::string> texts;
        // List 16 holds the columns chosen for the report, in their order; list 14 holds the
        // variables to choose from.
        ListHandle l = CUSTOMLISTS_LISTOFITEM(front(), 16);
        for (SmallInt r = 0; r < LRowCount(l); ++r) texts.push_back(platform::ListCellText(l, Cell{r, 0}));
        return texts;
    };
    for (SmallInt row : {0, 1, 2, 8}) {  // name, SSN, ID# and a variable without values
        // The row is captured by value because the step runs long after this loop has ended.
        steps->push_back([&, row] { clickRow(14, row); });
        steps->push_back([&] { user.clickItem(19); });
    }
    steps->push_back([&] {
        // The last column added is selected: the strip is shown, drawn with its picture.
        EXPECT_FALSE(platform::IsDialogItemHidden(front(), 29));
        EXPECT_TRUE(platform::IsDialogItemHidden(front(), 17));
        // The strip's last arrow stands clear of the window's right edge.
        Rect port{};
        GetPortBounds(GetWindowPort(GetDialogWindow(front())), &port);
        EXPECT_LE(platform::DialogItemRect(front(), 29).right, port.right - 8);
        press(3);
    });
    steps->push_back([&] {
        // The column added last, row 8 of the variables, must now be first after the press on the
        // top button.
        EXPECT_EQ(columnTexts()[0], platform::ListCellText(CUSTOMLISTS_LISTOFITEM(front(), 14), Cell{8, 0}));
        clickRow(16, 1);  // the name
    });
    steps->push_back([&] { press(2); });   // one down
    steps->push_back([&] { press(4); });   // to the bottom
    steps->push_back([&] { clickRow(16, 2); });  // the ID#
    steps->push_back([&] { press(1); });   // one up
    steps->push_back([&] {
        // LGetSelect searches forward from the cell it is given and overwrites it with the one
        // found, so the search starts at the first row.
        Cell cell{0, 0};
        ASSERT_TRUE(LGetSelect(true, &cell, CUSTOMLISTS_LISTOFITEM(front(), 16)));
        EXPECT_EQ(cell.v, 1) << "the moved column stays selected";
        press(1);  // to the top; the next press up and one to the top move nothing
    });
    // The column is already first, so this press and the next must change nothing rather than move
    // it out of the list.
    steps->push_back([&] { press(1); });
    steps->push_back([&] { press(3); });
    steps->push_back([&] {
        user.type("Order").clickItem(1).waitAlert().alertButton(1);
    });
    // Runs step i and then queues the next one, so the clicks a step has queued are handled before
    // the following step looks at the screen. It refers to itself, so it must live until the
    // builder returns.
    std::function<void(std::size_t)> play = [&](std::size_t i) {
        if (i < steps->size())
            user.then([&, i] {
                (*steps)[i]();
                play(i + 1);
            });
    };
    user.waitDialog(780);
    play(0);
    EXPECT_TRUE(EZBUILDER_BUILDEZREPORT(true, reports_));
    FSSpec spec{};
    ASSERT_EQ(FSMakeFSSpec(0, reports_, Str255("Order"), &spec), noErr);
    ezbuilder::Definition def;
    ASSERT_EQ(ezbuilder::ReadDefinition(spec, def), noErr);
    // Reads the order back from the saved file, not from the dialog's list, to show that the moves
    // reached the definition.
    std::vector<SmallInt> order;
    for (const RBuilderData& c : def.columns) order.push_back(c.index);
    // Added 0 1 2 8; 8 to the top: 8 0 1 2; 0 down: 8 1 0 2; 0 to the bottom:
    // 8 1 2 0; 2 up: 8 2 1 0; up again: 2 8 1 0; nothing moves past the top.
    EXPECT_EQ(order, (std::vector<SmallInt>{2, 8, 1, 0}));
}

// The overtime line is named in the column list as the variables list and
// the report's heading name it.
TEST_F(ReportBuilders, TheColumnListNamesTheOvertimeLineAsTheReportHeadingDoes) {
    std::string shown;
    user.waitDialog(780).clickItem(6);  // incomes
    user.then([&] {
        DialogPtr d = GetDialogFromWindow(FrontWindow());
        const SmallInt height = (*CUSTOMLISTS_LISTOFITEM(d, 14)).cellSize.v;
        EXPECT_EQ(platform::ListCellText(CUSTOMLISTS_LISTOFITEM(d, 14), Cell{1, 0}), "Regular OT");
        // One full row plus half a row down is the middle of the second row, the overtime line
        // checked above.
        user.clickItemAt(14, Point{SmallInt(height + height / 2 + 1), 20});
        const SmallInt valueHeight = (*CUSTOMLISTS_LISTOFITEM(d, 15)).cellSize.v;
        user.clickItemAt(15, Point{SmallInt(valueHeight / 2 + 1), 20});  // Amount
        user.clickItem(19);
        // Read in a step of its own, because the column appears in list 16 only after the click on
        // item 19 has been handled.
        user.then([&, d] {
            shown = platform::ListCellText(CUSTOMLISTS_LISTOFITEM(d, 16), Cell{0, 0});
            user.clickItem(2);
        });
    });
    // Item 2 cancels the builder, so nothing is saved and the call returns false; the text was
    // copied out before that.
    EXPECT_FALSE(EZBUILDER_BUILDEZREPORT(true, reports_));
    EXPECT_EQ(shown, "Regular OT Amount");
}

// A fixed width that is not a number is named and the builder stays; the
// width typed then is what is stored.

// A fixed width that is not a number of inches from 0 to the widest page
// (below zero, too wide) is named and the builder stays; the width typed then
// is what is stored.
TEST_F(ReportBuilders, AWidthThatIsNoNumberIsNamedAndNotStored) {
    // Three ways to fail: two decimal points, a value below zero, and one just over the 45 inch
    // limit.
    const char* const refused[] = {"1.2.5", "-5", "45.0001"};
    // The list of shown alerts may already hold entries, so the test's own are counted from here.
    const std::size_t alertsBefore = platform::ShownAlerts().size();
    user.waitDialog(780).type("Weekly Pay").clickItem(25);
    for (const char* typed : refused) {
        // Puts the text straight into the width field, replacing the one refused before, so that
        // each round tests one value alone.
        user.then([typed] { utilities::SetDialogItemString(GetDialogFromWindow(FrontWindow()), 26, Str255(typed)); });
        user.clickItem(1).alertButton(1);
    }
    // The typing goes to the width field without a click on it, so the refusal must have left that
    // field ready for a new value. One more alert follows the accepted width, hence at least four
    // in all.
    user.type("7.5").clickItem(1).alertButton(1);
    EXPECT_TRUE(EZBUILDER_BUILDEZREPORT(false, reports_));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    const auto& alerts = platform::ShownAlerts();
    ASSERT_GE(alerts.size(), alertsBefore + 4);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ(alerts[alertsBefore + k].texts.at(0), std::string("The width \"") + refused[k] +
                                                            "\" is not a number of inches from 0 to 45.  Please type "
                                                            "inches such as 7.5.");
    FSSpec spec{};
    ASSERT_EQ(FSMakeFSSpec(0, reports_, Str255("Weekly Pay"), &spec), noErr);
    ezbuilder::Definition def;
    ASSERT_EQ(ezbuilder::ReadDefinition(spec, def), noErr);
    // 7.5 inches times 10000; none of the three refused widths may be left in the file.
    EXPECT_EQ(def.width, 75000);
}

TEST_F(ReportBuilders, OddWidthsAndManyColumnsPrintWithinThePage) {
    addEmployee("Ann", "Ann", {});
    WriteEmployeeList("Master List", {"Ann"});
    std::vector<RBuilderData> columns;
    for (int i = 0; i < 31; ++i) columns.push_back(i % 3 ? kGross : kName);
    // These widths are written straight to the file, past the builder dialog that would refuse
    // some of them, so the printing itself has to cope with minus one inch and with a thousand.
    for (LongInt width : {-10000, 1000 * 10000, 0, 10 * 10000}) {
        ezbuilder::Definition def;
        def.title = Str255("Wide");
        def.columns = columns;
        def.fixedWidth = true;
        def.width = width;
        FSSpec spec{};
        FSMakeFSSpec(0, reports_, Str255("Wide"), &spec);
        ASSERT_EQ(ezbuilder::WriteDefinition(spec, def), noErr);
        // Clears the PDFs of the round before, so that the count of 1 is for this width alone.
        platform::ResetPrintingForTesting();
        EZBUILDER_PREPAREEZREPORT(Printer, spec, false, true);
        EXPECT_EQ(platform::PrintedPDFs().size(), 1u) << width;
    }
}

}  // namespace

namespace {

TEST_F(ReportBuilders, AnHTMLPageThatCouldNotBeWrittenIsNeitherKeptNorOpened) {
    addEmployee("Ann", "Ann", {});
    WriteEmployeeList("Master List", {"Ann"});
    writeReport(reports_, "Pay", "Pay", {kName, kGross});
    FSSpec report{};
    FSMakeFSSpec(0, reports_, Str255("Pay"), &report);
    REPORTUTILS_THECRITERIA.enabled = 0;
    // A whole run: the disk steps it takes.
    user.answerSave("~/pay.html");
    // Zero makes no write fail; the run is only counted, and WriteSteps then tells how many steps
    // could fail.
    platform::test::FailNthWrite(0);
    EZBUILDER_PREPAREEZREPORT(TextFile, report, false, true);
    const long steps = platform::test::WriteSteps();
    ASSERT_EQ(platform::Launches().size(), 1u);
    // The page from the successful run is the old page that a failed run must leave as it is.
    const std::string written = readFile("pay.html");
    // Each later step of the run failing in turn: whenever the page is told
    // not saved, the old page stands and nothing more is opened.
    int refused = 0;
    // Goes from the last step back to the first and stops at the first failure that the user is
    // told about.
    for (long k = steps; k >= 1 && refused == 0; --k) {
        user.clear();
        user.answerSave("~/pay.html");
        // Keeps the wait short when no alert comes, because the alert press queued below then has
        // nothing to answer.
        user.setIdleLimit(4);
        const std::size_t alerts = platform::ShownAlerts().size();
        const std::size_t launches = platform::Launches().size();
        platform::test::FailNthWrite(k);
        // A failed step that brings no alert can end in a ScriptFailure. That is accepted here,
        // since the number of alerts decides what happened.
        try {
            user.then([] {}).alertButton(1);
            EZBUILDER_PREPAREEZREPORT(TextFile, report, false, true);
        } catch (const platform::ScriptFailure&) {
        }
        // Writing is put right again before the files are looked at or the next round starts.
        platform::test::FailNthWrite(0);
        // No new alert means that this step's failure was not reported as a page not saved, so an
        // earlier step is tried.
        if (platform::ShownAlerts().size() == alerts) continue;
        ++refused;
        // A page that was not saved must not be opened, so the number of launches stays as it was
        // before the run.
        EXPECT_EQ(platform::Launches().size(), launches) << k;
        EXPECT_EQ(readFile("pay.html"), written) << k;
    }
    // Without this, the test would pass even if no failing step had ever brought the alert.
    EXPECT_EQ(refused, 1);
    // Drops what the last round left in the queue, which TearDown would otherwise report as
    // unfinished.
    user.clear();
}

}  // namespace
