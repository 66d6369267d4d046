// An EZ report in a whole run of the program, as a person makes and uses it:
// the Reports menu opens the builder, the person puts in the employee's
// name, gross pay and net pay, saves the report with the company's reports,
// and runs it to the preview, to a text file and to an HTML page. Pictures
// go to <build>/screens/reports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "platform/Dialogs.h"
#include "platform/Launch.h"
#include "platform/Lists.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "reports/framework/P7Reports.h"
#include "storage/CarbonSupport.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/support/Screens.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"

namespace {

using namespace programrun;

// A click on a row of a list box of the front dialog.
Point ListRowPoint(SmallInt item, SmallInt row) {
    DialogPtr dialog = GetDialogFromWindow(FrontWindow());
    ListHandle list = CUSTOMLISTS_LISTOFITEM(dialog, item);
    const Rect view = (*list).rView;
    const SmallInt height = (*list).cellSize.v;
    return GlobalCentre(GetDialogWindow(dialog), Rect{SmallInt(view.top + row * height), SmallInt(view.left + 4),
                                                      SmallInt(view.top + (row + 1) * height), SmallInt(view.left + 60)});
}

ListHandle ReportsList() { return TheTabData().list; }

Point ReportRowPoint(const std::string& title) {
    for (SmallInt row = 0; row < LRowCount(ReportsList()); ++row) {
        if (platform::ListCellText(ReportsList(), Cell{row, 0}) != title) continue;
        const Rect view = (*ReportsList()).rView;
        const SmallInt height = (*ReportsList()).cellSize.v;
        return GlobalCentre(EZWindow(), Rect{SmallInt(view.top + row * height), SmallInt(view.left + 4),
                                             SmallInt(view.top + (row + 1) * height), SmallInt(view.left + 60)});
    }
    return Point{0, 0};
}

class EZReportSession : public ProgramRun {};

TEST_F(EZReportSession, BuildingTheSampleCompanysReportAndRunningItEveryWay) {
    const std::string pictures = testsupport::ScreensFolder("reports");
    platform::SetLaunchHookForTesting([](const std::vector<std::string>&) -> OSStatus { return noErr; });
    FirstStart();
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(6)); },
        // No one has been paid yet: every employee of the list counts.
        [&] {
            if (utilities::CheckBoxOn(EZDialog(), 49)) user.clickItem(49);
        },
        [&] { EXPECT_FALSE(utilities::CheckBoxOn(EZDialog(), 49)); },
        // The builder, from the Reports menu: the name, gross pay and net pay.
        [&] { user.menu(15008, 1).waitDialog(780).type("Staff Pay"); },
        [&] { user.clickAt(ListRowPoint(14, 0)).clickItem(19); },
        [&] { user.clickAt(ListRowPoint(14, 3)).clickAt(ListRowPoint(15, 0)).clickItem(19); },
        [&] { user.clickAt(ListRowPoint(14, 7)).clickAt(ListRowPoint(15, 0)).clickItem(19); },
        [&] {
            ListHandle columns = CUSTOMLISTS_LISTOFITEM(GetDialogFromWindow(FrontWindow()), 16);
            ASSERT_EQ(LRowCount(columns), 3);
            EXPECT_EQ(platform::ListCellText(columns, Cell{1, 0}), "Gross Pay Amount");
            user.screenshot(pictures + "/ez-builder.png");
            user.clickItem(1).waitAlert().alertButton(1);  // with this company's reports
        },
        // The report in the custom reports, to the preview.
        [&] { user.popup(59, 3); },
        [&] { user.clickAt(ReportRowPoint("Staff Pay")); },
        [&] { user.menu(15008, 6).waitWindowStarting("Report Preview:"); },
        [&] {
            user.screenshot(pictures + "/ez-report-preview.png");
            user.key("cmd-w");
        },
        // To a text file and to an HTML page.
        [&] {
            user.menu(15008, 5).answerSave("~/Documents/staff.txt");
            user.waitDialog(kTextProgramDialogID).key("return");
        },
        [&] { user.menu(15008, 5).answerSave("~/Documents/staff.html"); },
        [&] { user.menu(15001, 20); },
    });
    ASSERT_NO_FATAL_FAILURE(runToEnd());
    const std::string text = readFile("Documents/staff.txt");
    const std::string html = readFile("Documents/staff.html");
    EXPECT_NE(text.find("Staff Pay"), std::string::npos);
    EXPECT_NE(text.find("Gross Pay Amount"), std::string::npos);
    for (const char* name : {"James Carter", "Maria Lopez", "Priya Shah"}) EXPECT_NE(html.find(name), std::string::npos) << name;
    EXPECT_NE(html.find("<TITLE>Staff Pay</TITLE>"), std::string::npos);
    EXPECT_NE(html.find("charset=utf-8"), std::string::npos);
    EXPECT_TRUE(fs::exists(pictures + "/ez-report-preview.png"));
    platform::ResetLaunchForTesting();
}

}  // namespace
