// Time cards in a whole run of the program, as a person uses them: a week of
// punches typed into the time-card window for the sample company's hourly
// employee, the week paid on the Process Payroll tab with the hours taken
// from the time cards, and the four time-card reports printed. Pictures go
// to <build>/screens/timecards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "company/MultiMainDLogs.h"
#include "app/NewPrefsStorage.h"
#include "app/ToolbarSupport.h"
#include "reports/framework/P7Reports.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/ScriptedUser.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"
#include "timecards/TCUtils.h"

namespace {

using namespace programrun;

constexpr SmallInt kActivitiesMenu = 15003, kTimeCardsItem = 3;
constexpr SmallInt kHoursFromTimeCardsItem = 11;
constexpr SmallInt kPrintCheckItem = 1, kPrintReportItem = 7;
constexpr const char* kPrinted = "Documents/Zeruvu Varezev/Printed";

ListHandle ReportsList() { return TheTabData().list; }

SmallInt ReportRowOf(const std::string& title) {
    for (SmallInt row = 0; row < LRowCount(ReportsList()); ++row)
        if (platform::ListCellText(ReportsList(), Cell{row, 0}) == title) return row;
    return -1;
}

// Where a row of the Reports list is, scrolled into view first (as the
// person scrolls down to the reports at the end of the list).
Point ReportRowPoint(SmallInt row) {
    ListHandle list = ReportsList();
    if (row >= (*list).visible.bottom) LScroll(0, SmallInt(row - (*list).visible.bottom + 1), list);
    const Rect view = (*list).rView;
    const SmallInt height = (*list).cellSize.v;
    const SmallInt shown = SmallInt(row - (*list).visible.top);
    return GlobalCentre(EZWindow(), Rect{SmallInt(view.top + shown * height), SmallInt(view.left + 4),
                                         SmallInt(view.top + (shown + 1) * height), SmallInt(view.left + 60)});
}

class TimeCardSession : public ProgramRun {
protected:
    std::vector<fs::path> pdfs() const {
        std::vector<fs::path> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(home() + "/" + kPrinted, ec))
            if (e.path().extension() == ".pdf") out.push_back(e.path());
        return out;
    }
    // Selects a report of the Reports list and prints it (Reports > Print Report).
    void printReport(const std::string& title, SmallInt number) {
        const SmallInt row = ReportRowOf(title);
        ASSERT_GE(row, 0) << title;
        user.clickAt(ReportRowPoint(row));
        user.then([number] { EXPECT_EQ(P7REPORTS_G_OLDREPORT, number); });
        user.menu(15008, kPrintReportItem);
    }
    static void HoursByCode(bool on) {
        LongInt& flags = (**TypedHandle<TimeCardRec>(NEWPREFS_TCDEFAULTS)).flags;
        flags = on ? (flags | (LongInt(1) << tcHoursByCode)) : (flags & ~(LongInt(1) << tcHoursByCode));
    }
};

TEST_F(TimeCardSession, AWeekOfPunchesIsPaidAndReported) {
    const std::string pictures = testsupport::ScreensFolder("timecards");
    FirstStart();
    Steps({
        [&] { clickRow(RowOf("Carter, James")); },
        [&] {
            // Activities > Time Cards: James Carter's empty time card; a week
            // of 8:00 AM to 5:00 PM, Monday 7 to Friday 11 December 2026.
            user.menu(kActivitiesMenu, kTimeCardsItem);
            user.waitDialog(9000).expectItemText(6, "Carter, James");
            for (int day = 7; day <= 11; ++day)
                user.type("12/" + std::to_string(day) + "/26").key("tab").type("8").key("tab").type("5").key("tab");
            user.screenshot(pictures + "/session-week.png");
            user.clickItem(24).waitAlert().alertButton(1).clickItem(4);  // Save, its note, Close
        },
        [&] {
            // The Process Payroll tab; File > hours from time cards, for the
            // days between Sunday 6 and Saturday 12 December.
            user.clickAt(ToolbarTabPoint(5));
            user.menu(kFileMenu, kHoursFromTimeCardsItem);
            user.waitDialog(9001).clickItem(7).key("tab").type("12/6/26").key("tab").type("12/12/26");
            user.screenshot(pictures + "/session-frame.png").clickItem(1);
        },
        [&] {
            ASSERT_TRUE(MULTIMAINDLOGS_IMPORTFROMTC);
            // James Carter's check takes 40 regular and 5 overtime hours.
            user.clickAt(Point{170, 85});
        },
        [&] {
            user.screenshot(pictures + "/session-check.png");
            user.menu(kProcessMenu, kPrintCheckItem);
            user.waitDialog(670).key("tab").type("12/11/26").key("tab").type("12/11/26").clickItem(1);
        },
        [&] {
            // The Reports tab: the four time-card reports, printed.
            user.clickAt(ToolbarTabPoint(6));
            user.popup(59, 2);
        },
        [&] { printReport("Time Card Detail", 15); },
        [&] { printReport("Time Card Summary", 16); },
        // The income reports apply while hours go straight into the income rows.
        [&] {
            HoursByCode(true);
            printReport("Time Card Income Detail", 17);
        },
        [&] { printReport("Time Card Income Summary", 18); },
        [&] {
            HoursByCode(false);
            user.menu(kFileMenu, kQuitItem);
        },
    });
    ASSERT_NO_FATAL_FAILURE(runToEnd());

    const std::vector<setprintunit::PostedCheck> checks =
        setprintunit::ReadPayHistory(Str255("Carter, James"), GLOBALVARIABLES_ALTVREFS[1]);
    ASSERT_EQ(checks.size(), 1u);
    LongInt regular = -1, overtime = -1;
    for (const YTDRecord& row : checks[0].rows) {
        if (row.kind == ytdGeneral && row.item == ytdCodeRegular) regular = row.hours;
        if (row.kind == ytdGeneral && row.item == ytdCodeOvertime) overtime = row.hours;
    }
    EXPECT_EQ(regular, 40000);
    EXPECT_EQ(overtime, 5000);
    EXPECT_EQ(pdfs().size(), 5u);  // the check and the four reports
    // The printed documents are kept beside the pictures, to be looked at.
    for (const fs::path& pdf : pdfs())
        fs::copy_file(pdf, pictures + "/session-" + pdf.filename().string(), fs::copy_options::overwrite_existing);
}

// After the hours of one employee come from his time card, the next
// employee, who has no time card, loads with his own hours, never with the
// hours (or the zeros) the last import left behind.
TEST_F(TimeCardSession, AnEmployeeWithoutATimeCardKeepsHisOwnHours) {
    const std::string pictures = testsupport::ScreensFolder("timecards");
    const auto rowOf = [](const std::string& name) {
        for (SmallInt row = 0; row < LRowCount(GLOBALVARIABLES_EZEMPLIST); ++row) {
            std::string text = platform::ListCellText(GLOBALVARIABLES_EZEMPLIST, Cell{row, 0});
            if (!text.empty() && (text[0] == 3 || text[0] == 13)) text.erase(0, 1);
            if (text == name) return row;
        }
        return SmallInt(-1);
    };
    const auto regularHours = [] {
        for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next)
            if ((**line).rec.kind == ytdGeneral && (**line).rec.item == ytdCodeRegular) return (**line).rec.hours;
        return LongInt(-1);
    };
    LongInt ownHours = -1, carterHours = -1, afterImport = -1, secondVisit = -1;
    FirstStart();
    Steps({
        [&] { clickRow(RowOf("Carter, James")); },
        [&] {
            user.menu(kActivitiesMenu, kTimeCardsItem);
            user.waitDialog(9000).expectItemText(6, "Carter, James");
            for (int day = 7; day <= 9; ++day)
                user.type("12/" + std::to_string(day) + "/26").key("tab").type("8").key("tab").type("4").key("tab");
            user.clickItem(24).waitAlert().alertButton(1).clickItem(4);  // Save, its note, Close
        },
        [&] { user.clickAt(ToolbarTabPoint(5)); },
        // Priya Shah's check before any import: her own hours.
        [&] { clickRow(rowOf("Shah, Priya")); },
        [&] {
            ownHours = regularHours();
            user.menu(kFileMenu, kHoursFromTimeCardsItem);
            user.waitDialog(9001).clickItem(7).key("tab").type("12/6/26").key("tab").type("12/12/26").clickItem(1);
        },
        [&] { clickRow(rowOf("Carter, James")); },
        [&] {
            carterHours = regularHours();
            clickRow(rowOf("Shah, Priya"));
        },
        [&] {
            afterImport = regularHours();
            user.screenshot(pictures + "/no-time-card-check.png");
            clickRow(rowOf("Carter, James"));
        },
        [&] { clickRow(rowOf("Shah, Priya")); },
        [&] {
            secondVisit = regularHours();
            user.menu(kFileMenu, kQuitItem);
        },
    });
    ASSERT_NO_FATAL_FAILURE(runToEnd());
    EXPECT_EQ(carterHours, 24000) << "three days of 8 hours from his time card";
    EXPECT_GT(ownHours, 0);
    EXPECT_EQ(afterImport, ownHours);
    EXPECT_EQ(secondVisit, ownHours);
}

}  // namespace
