// Every report of the Reports tab's payroll category, run by a person from
// the tab on the sample company after the program's main job has paid it:
// each row clicked, then Reports > Preview Report, Print Report… and Report
// to Text File…, with the report's own questions answered. A report that
// needs what the sample company does not have says so; the W-2 and 1099
// rows open their form windows. The PDFs and a few previews go to
// <build>/screens/reports for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "links/BrovikPosting.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/Printing.h"
#include "platform/ScriptedUser.h"
#include "reports/framework/P7Reports.h"
#include "reports/framework/ReportPreview.h"
#include "reports/standard/FlexReports.h"
#include "storage/CarbonSupport.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/Screens.h"
#include "yearend/W2FormWindow.h"

namespace {

using namespace programrun;

ListHandle ReportsList() { return TheTabData().list; }

// A click on a row of the Reports list, as a person makes it (the list
// scrolled so that the row shows).
Point RowPoint(SmallInt row) {
    const Rect view = (*ReportsList()).rView;
    const SmallInt height = (*ReportsList()).cellSize.v;
    const SmallInt at = SmallInt(row - (*ReportsList()).visible.top);
    return GlobalCentre(EZWindow(), Rect{SmallInt(view.top + at * height), SmallInt(view.left + 4),
                                         SmallInt(view.top + (at + 1) * height), SmallInt(view.left + 60)});
}
// Scrolls the Reports list, as its scroll bar does, until row shows.
void ShowRow(SmallInt row) {
    ListHandle list = ReportsList();
    const Rect view = (*list).rView;
    const SmallInt shown = SmallInt((view.bottom - view.top) / std::max<SmallInt>((*list).cellSize.v, 1));
    const SmallInt top = (*list).visible.top;
    if (row < top) LScroll(0, SmallInt(row - top), list);
    else if (row >= top + shown) LScroll(0, SmallInt(row - top - shown + 1), list);
}

// A report to every destination, one shown only in the preview (printed
// from there), a note that nothing applies, or a form window.
enum class Outcome { Report, PreviewOnly, Note, Form };

class EveryReportSession : public ProgramRun {
protected:
    void TearDown() override {
        unsetenv("PAYROLL_RUN_DATE");
        ProgramRun::TearDown();
    }

    // The report's own questions before its output, answered as a person would.
    void answerQuestions(int number, SmallInt menuItem) {
        switch (number) {
            case 8:  // the employees' reports too, not only the totals (asked of the preview and the printer)
                if (menuItem != kText) user.waitAlert().alertButton(2);
                break;
            case 9:
                user.waitDialog(830).clickItem(1);
                break;
            case 12:  // federal income tax, Social Security and Medicare, the first time
            case 13:  // FUTA and SUTA
                user.waitDialog(820);
                if (!picked.count(number)) {
                    const std::vector<std::pair<DialogItemIndex, SmallInt>> picks =
                        number == 12 ? std::vector<std::pair<DialogItemIndex, SmallInt>>{{7, 1}, {8, 3}, {9, 2}}
                                     : std::vector<std::pair<DialogItemIndex, SmallInt>>{{7, 1}, {8, 4}};
                    for (const auto& [item, position] : picks)
                        user.pressItemChoosing(item, position);
                    picked.insert(number);
                }
                user.clickItem(1);
                break;
            case 22:
                user.waitDialog(kFlexOptionsDialog).clickItem(1);
                break;
            case 26:
                user.waitDialog(181).clickItem(1);
                break;
            case 30:
                user.waitDialog(3501).clickItem(1);
                break;
            case 31:  // the accounting program's folder, shown by its preferences file
                user.answerOpen("~/Documents/Brovik/Brovik Preferences");
                break;
            case 34:
                user.waitDialog(kCertifiedPayrollDialog).clickItem(1);
                break;
            default:
                break;
        }
    }

    // The report of row to one destination (the Reports menu's item), then next.
    void runTo(int number, Outcome outcome, SmallInt menuItem, std::function<void()> next) {
        const std::string name = "report-" + std::to_string(number);
        const std::size_t pdfsBefore = platform::PrintedPDFs().size();
        const std::size_t alertsBefore = platform::ShownAlerts().size();
        user.menu(15008, menuItem);
        answerQuestions(number, menuItem);
        if (outcome == Outcome::Note) {
            user.waitAlert().alertButton(1);
        } else if (outcome == Outcome::Form) {
            // The sample company's W-2 box mapping maps no tax: the form
            // window says which boxes show 0.00 before the first W-2.
            if (number == 27) user.waitAlert().alertButton(1).waitDialog(3505).clickItem(1).waitAlert().alertButton(1);
            if (number == 2) user.waitDialog(kWhich1099Dialog).clickItemAt(kWhich1099ListItem, Point{27, 40}).clickItem(1);
        } else if (menuItem == kText) {
            user.answerSave("~/Documents/" + name + ".txt").waitDialog(kTextProgramDialogID).key("return");
        }
        // Back on the tab: what the report left.
        auto finish = [=, this] {
            user.then([=, this] {
                EXPECT_EQ(user.frontTitle().rfind("Sample Company", 0), 0u) << number << ": " << user.describeScreen();
                if (outcome == Outcome::Note) {
                    ASSERT_GT(platform::ShownAlerts().size(), alertsBefore) << number;
                    std::string said;
                    for (const std::string& t : platform::ShownAlerts().back().texts) said += t;
                    const char* why = number == 22                   ? "no employee applies"
                                      : number == 17 || number == 18 ? "\"Work out overtime from the punches\" is unticked"
                                                                     : "any jobs set up";
                    EXPECT_NE(said.find(why), std::string::npos)
                        << number << ": " << said;
                } else if ((outcome == Outcome::Report && menuItem == kPrint) || outcome == Outcome::PreviewOnly) {
                    if (platform::PrintedPDFs().size() > pdfsBefore) {
                        const std::string pdf = platform::PrintedPDFs().back();
                        fs::copy_file(pdf, testsupport::ScreensFolder("reports") + "/tab-" + name + ".pdf",
                                      fs::copy_options::overwrite_existing);
                        printed[number] = pdf;
                    }
                } else if (outcome == Outcome::Report && menuItem == kText) {
                    if (exists("Documents/" + name + ".txt")) texts[number] = readFile("Documents/" + name + ".txt");
                }
                next();
            });
        };
        if (outcome == Outcome::Form) {
            user.then([this, number, finish] {
                const std::string title = user.frontTitle();
                EXPECT_EQ(title.rfind(number == 27 ? "Form W2" : "Form 1099", 0), 0u) << title;
                user.key("cmd-w");
                finish();
            });
        } else if (menuItem == kPreview && outcome != Outcome::Note) {
            user.waitWindowStarting("Report Preview:").then([this, name, number, outcome, finish] {
                previews.insert(number);
                titles[number] = user.frontTitle();
                if (number == 1 || number == 9 || number == 34 || number == 42)
                    user.screenshot(testsupport::ScreensFolder("reports") + "/tab-" + name + "-preview.png");
                if (outcome == Outcome::PreviewOnly) user.menu(kPreviewMenuID, kPreviewPrintAll);
                user.key("cmd-w");
                finish();
            });
        } else {
            finish();
        }
    }

    void runRow(SmallInt row) {
        if (row >= LRowCount(ReportsList())) {
            user.menu(15001, 20);
            return;
        }
        const int number = std::stoi(platform::ListCellText(ReportsList(), Cell{row, 1}));
        numbers.push_back(number);
        listNames[number] = MacRomanToUtf8(platform::ListCellText(ReportsList(), Cell{row, 0}));
        // What the sample company cannot show: no employee is in a cafeteria
        // plan, no job is set up, and the time card income reports do not
        // apply while its hours are not sorted by income. The year-end forms
        // open their windows.
        // The 941 summary is read in the preview and printed from there.
        const Outcome outcome = number == 22 || number == 35 || number == 36 || number == 17 || number == 18
                                    ? Outcome::Note
                                : number == 2 || number == 27 ? Outcome::Form
                                : number == 1                 ? Outcome::PreviewOnly
                                                              : Outcome::Report;
        // The destinations the Reports menu offers for the report.
        ShowRow(row);
        user.clickAt(RowPoint(row)).then([this, row, number, outcome] {
            std::vector<SmallInt> destinations;
            for (SmallInt item : {kPreview, kPrint, kText}) {
                if (IsMenuItemEnabled(GetMenuHandle(15008), item))
                    destinations.push_back(item);
                else
                    unoffered[number].insert(item);
            }
            if (outcome == Outcome::Form || outcome == Outcome::PreviewOnly) destinations = {kPreview};
            runEach(number, outcome, destinations, 0, [this, row] { user.then([this, row] { runRow(SmallInt(row + 1)); }); });
        });
    }
    void runEach(int number, Outcome outcome, std::vector<SmallInt> destinations, std::size_t at,
                 std::function<void()> next) {
        if (at >= destinations.size()) {
            next();
            return;
        }
        runTo(number, outcome, destinations[at],
              [=, this] { user.then([=, this] { runEach(number, outcome, destinations, at + 1, next); }); });
    }

    // The accounting program's folder: its preferences file and the
    // transactions the last pay run left for it.
    void writeAccountingFolder() {
        const fs::path folder = fs::path(home()) / "Documents" / "Brovik";
        fs::create_directories(folder);
        std::ofstream(folder / "Brovik Preferences") << "";
        std::ofstream(folder / links::brovik::kExchangeFileName, std::ios::binary)
            << "100\t12/11/26\t602.66\tJames Carter\tPay\tChecking\t6000\aWages\a\a602.66\r";
    }

    static constexpr SmallInt kText = 5, kPreview = 6, kPrint = 7;
    std::vector<int> numbers;
    std::set<int> picked, previews;
    std::map<int, std::string> printed, texts;
    std::map<int, std::string> titles, listNames;  // the preview window's title and the list's name of each report
    std::map<int, std::set<SmallInt>> unoffered;  // the Reports menu's destinations not offered for a report
};

TEST_F(EveryReportSession, EveryReportOfTheTabRunsToThePreviewAPDFAndAText) {
    // The main job: the first start and the pay run of 11 December 2026.
    setenv("PAYROLL_RUN_DATE", "12/11/26", 1);
    const fs::path beside = fs::path(PAYROLL_RESOURCE_FILE).parent_path();
    user.clear();
    user.loadFile((beside / "start-first.script").string());
    PayEveryFrequency(user);
    user.loadFile((beside / "payrun.script").string());
    ASSERT_NO_FATAL_FAILURE(runToEnd());
    unsetenv("PAYROLL_RUN_DATE");

    // The next start: the Reports tab, the payroll reports, every row.
    NewProcess();
    writeAccountingFolder();
    OpenSampleCompany(user, false);
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(6)); },
        [&] { user.popup(59, 2); },
        [&] {
            ASSERT_GT(LRowCount(ReportsList()), 30);
            runRow(0);
        },
    });
    ASSERT_NO_FATAL_FAILURE(runToEnd());

    const std::set<int> listed(numbers.begin(), numbers.end());
    // No text for the posting summary, the forms' own windows for the W-2s
    // and 1099s, the preview alone for the 941 summary (printed from the
    // preview; its text and print commands are dimmed with their icons);
    // every destination for the others.
    const std::map<int, std::set<SmallInt>> unofferedExpected = {
        {1, {kPrint, kText}}, {2, {kPrint, kText}}, {27, {kPrint, kText}}, {31, {kText}}};
    EXPECT_EQ(unoffered, unofferedExpected);
    for (int n : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 22, 23, 24, 25, 26, 27, 29, 30, 31, 32,
                  33, 34, 35, 36, 37, 38, 39, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50})
        EXPECT_TRUE(listed.count(n)) << n << " is on the list";
    for (int n : numbers) {
        if (n == 2 || n == 17 || n == 18 || n == 22 || n == 27 || n == 35 || n == 36) continue;
        SCOPED_TRACE(n);
        EXPECT_TRUE(previews.count(n)) << "a preview";
        // The preview is titled by the report's name on the list.
        EXPECT_EQ(titles[n], "Report Preview: " + listNames[n]);
        ASSERT_TRUE(printed.count(n)) << "a PDF";
        if (n != 1 && n != 31) {
            // The time-card and loan reports have no rows for the sample
            // company, which keeps neither, and their text files list rows only.
            ASSERT_TRUE(texts.count(n)) << "a text file";
            const bool rows = n < 15 || (n > 18 && n != 46);
            EXPECT_EQ(texts[n].empty(), !rows);
        }
        if (const auto info = pdfprobe::Probe(printed[n])) {
            EXPECT_GE(info->pages, 1);
        }
    }
    // The census: every row that prints is listed with its name and the
    // title the report its number runs prints on its first page (among its
    // heading lines). The payroll summary (8) heads each employee's pages
    // with the pay history they list; the detail hours reports (48-50) print
    // the title of their kind of hours. A row that prints another report
    // than the one it is named for fails here.
    const std::map<int, std::pair<std::string, std::string>> census = {
        {1, {"941 Quarterly Summary", "941 Information for the 4th quarter, 2026"}},
        {4, {"Employee Data Summary", "Employee Data Summary"}},
        {5, {"Contributions Report", "Contributions Report"}},
        {6, {"Deductions Report", "Deductions Report"}},
        {7, {"Regular Income Report", "Regular Income Report"}},
        {8, {"Payroll Summary", "Pay History Detail"}},
        {9, {"Year-to-Date Line Report", "Pay History Summary Report"}},
        {10, {"Personal Data", "Personal Data Summary"}},
        {11, {"Cost Centre Report", "Cost Center Analysis"}},
        {12, {"Federal Tax Report", "Federal Tax Summary Report"}},
        {13, {"Unemployment Summary", "Unemployment Summary Report"}},
        {14, {"Income History", "Income History Report"}},
        {15, {"Time Card Detail", "TimeCard Detail"}},
        {16, {"Time Card Summary", "TimeCard Summary"}},
        {23, {"Flexible Plan Summary", "Flexible Plan Account Summary"}},
        {24, {"Flexible Plan Detail", "Flexible Plan Register Detail"}},
        {25, {"New Employee Settings Summary", "New Employee Settings Summary"}},
        {26, {"Tax Deposit Summary", "Federal 941 Tax Deposit Summary"}},
        {29, {"Estimated Wages", "Estimated Annual Wage Report"}},
        {30, {"New Hire Report", "New Hire Report"}},
        {31, {"Accounting Posting Summary", "Export to Brovik Report"}},
        {32, {"Pension Detail", "Pension Detail Report"}},
        {33, {"Pension Summary", "Pension Summary Report"}},
        {34, {"Certified Payroll", "Certified Payroll Report"}},
        {37, {"Vacation Hours Report", "Vacation Hours Report"}},
        {38, {"Sick Hours Report", "Sick Hours Report"}},
        {39, {"Holiday Hours Report", "Holiday Hours Report"}},
        {41, {"Job Cost Pay Detail", "Job Costing Report"}},
        {42, {"Departmental Breakout", "Department Report"}},
        {43, {"Tax Payment Report", "Tax Payment Report"}},
        {44, {"Liability Report", "Liability Report"}},
        {45, {"Employee Data Detail", "Employee Data Detail"}},
        {46, {"Loan Detail", "Loan History Report"}},
        {47, {"Loan Summary", "Employee Loan Report"}},
        {48, {"Vacation Hours Detail", "Vacation Hours Report"}},
        {49, {"Sick Hours Detail", "Sick Hours Report"}},
        {50, {"Holiday Hours Detail", "Holiday Hours Report"}},
    };
    std::set<int> printedRows;
    for (const auto& [n, pdf] : printed) {
        printedRows.insert(n);
        SCOPED_TRACE("row " + std::to_string(n) + " \"" + listNames[n] + "\"");
        ASSERT_TRUE(census.count(n)) << "a row the census does not know";
        EXPECT_EQ(listNames[n], census.at(n).first);
        const auto text = pdfprobe::Text(pdf);
        if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the titles were not read";
        std::istringstream lines(*text);
        std::vector<std::string> heading;
        for (std::string line; heading.size() < 12 && std::getline(lines, line);) {
            if (line.find('\f') != std::string::npos) break;  // the first page only
            line.erase(0, line.find_first_not_of(" \t"));
            line.erase(line.find_last_not_of(" \t") + 1);
            if (!line.empty()) heading.push_back(line);
        }
        EXPECT_NE(std::find(heading.begin(), heading.end(), census.at(n).second), heading.end())
            << "it prints another report: " << ::testing::PrintToString(heading);
    }
    EXPECT_EQ(printedRows.size(), census.size()) << "every row of the census printed";
    // The posting summary's split is on the page whole, its debit too.
    if (const auto text = pdfprobe::Text(printed[31])) {
        EXPECT_NE(text->find("Debit $ 602.66"), std::string::npos) << *text;
    }
    // The checks of the run are in the reports that list the pay history.
    for (int n : {4, 9, 14, 41, 42})
        for (const char* name : {"James Carter", "Maria Lopez"})
            EXPECT_NE(texts[n].find(name), std::string::npos) << n << " " << name;
}

}  // namespace
