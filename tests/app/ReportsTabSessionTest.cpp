// The Reports tab in a whole run of the program, as a person uses it: the
// category pop-up lists the payroll reports, a click on a report adjusts the
// panel, a report run from the Reports menu asks for its own choices, the date
// limiter's pop-up shows its fields, and the customise icon opens the custom
// reports list. Pictures of the tab go to <build>/screens/reports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "app/ToolbarSupport.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "reports/framework/P7Reports.h"
#include "tests/app/ProgramRunFixture.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"

namespace {

using namespace programrun;

std::string PicturesFolder() {
    std::string folder;
    if (const char* out = std::getenv("PAYROLL_SCREENS"); out && *out)
        folder = out;
    else
        folder = (fs::path(PAYROLL_RESOURCE_FILE).parent_path() / "screens").string();
    folder += "/reports";
    fs::create_directories(folder);
    return folder;
}

// The centre of an icon button of the main window.
Point IconPoint(SmallInt command) {
    CustomIconHndl icon = myiconutils::FindIcon(command);
    if (!icon) return Point{0, 0};
    return GlobalCentre((**icon).window, (**icon).rect);
}

ListHandle ReportsList() { return TheTabData().list; }

// The row of the Reports list whose first column reads title; -1 when none.
SmallInt ReportRowOf(const std::string& title) {
    for (SmallInt row = 0; row < LRowCount(ReportsList()); ++row)
        if (platform::ListCellText(ReportsList(), Cell{row, 0}) == title) return row;
    return -1;
}

// A click on a row of the Reports list, as a person makes it.
Point RowPoint(SmallInt row) {
    const Rect view = (*ReportsList()).rView;
    const SmallInt height = (*ReportsList()).cellSize.v;
    return GlobalCentre(EZWindow(), Rect{SmallInt(view.top + row * height), SmallInt(view.left + 4),
                                         SmallInt(view.top + (row + 1) * height), SmallInt(view.left + 60)});
}

bool Hidden(SmallInt item) { return platform::IsDialogItemHidden(EZDialog(), item); }

class ReportsTabSession : public ProgramRun {};

TEST_F(ReportsTabSession, ChoosingRunningAndCustomisingReports) {
    const std::string pictures = PicturesFolder();
    bool sawItems = false;
    FirstStart();
    user.then([&] {
        user.clickAt(ToolbarTabPoint(6));
        user.then([&] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeReports);
            // The catalogue was built at the start; the forms program is missing, so
            // the government forms category is empty.
            EXPECT_NE(GLOBALVARIABLES_G_FIRSTREPORTCACHE, nullptr);
            EXPECT_EQ(LRowCount(ReportsList()), 0);
            EXPECT_EQ(LColumnCount(ReportsList()), 4);
            user.popup(59, 2);  // Payroll Reports
            user.then([&] {
                const SmallInt row = ReportRowOf("Payroll Summary");
                ASSERT_GE(row, 0);
                EXPECT_EQ(platform::ListCellText(ReportsList(), Cell{row, 1}), "0008");
                user.clickAt(RowPoint(row));
                user.then([&] {
                    // Report 8: its option "Include Totals", checked; the run icons on.
                    EXPECT_EQ(P7REPORTS_G_OLDREPORT, 8);
                    EXPECT_FALSE(Hidden(23));
                    EXPECT_EQ(utilities::DialogItemString(EZDialog(), 52).utf8(), "Include Totals");
                    EXPECT_TRUE(utilities::CheckBoxOn(EZDialog(), 23));
                    // The preview panel names and describes the report.
                    EXPECT_EQ(utilities::DialogItemString(EZDialog(), 57).utf8(), "Payroll Summary");
                    EXPECT_FALSE(utilities::DialogItemString(EZDialog(), 58).empty());
                    for (SmallInt icon : {1404, 1405, 1406}) EXPECT_TRUE((**myiconutils::FindIcon(icon)).enabled) << icon;
                    // A quarter: the quarter pop-up and its year.
                    user.popup(25, 3);
                    user.screenshot(pictures + "/reports-tab-payroll-summary.png");
                    user.then([&] {
                        EXPECT_FALSE(Hidden(34));
                        EXPECT_FALSE(Hidden(36));
                        EXPECT_TRUE(Hidden(35));
                        // The 941: the quarter only, the whole list.
                        const SmallInt row941 = ReportRowOf("941 Quarterly Summary");
                        ASSERT_GE(row941, 0);
                        user.clickAt(RowPoint(row941));
                        user.then([&] {
                            EXPECT_EQ(P7REPORTS_G_OLDREPORT, 1);
                            EXPECT_TRUE(Hidden(23));
                            EXPECT_FALSE((**myiconutils::FindIcon(1404)).enabled);
                            EXPECT_FALSE((**myiconutils::FindIcon(1406)).enabled);
                            EXPECT_TRUE((**myiconutils::FindIcon(1405)).enabled);
                            // A report run to the preview from the Reports menu: its own
                            // dialog first, whose Cancel ends the run.
                            const SmallInt rowUnemployment = ReportRowOf("Unemployment Summary");
                            ASSERT_GE(rowUnemployment, 0);
                            user.clickAt(RowPoint(rowUnemployment));
                            user.menu(15008, 6);
                            user.waitDialog(820).then([&] { sawItems = true; });
                            user.screenshot(pictures + "/reports-tab-report-dialog.png");
                            user.clickItem(2);
                            // The customise icon: the custom reports list, cancelled.
                            user.then([&] {
                                user.clickAt(IconPoint(1400));
                                user.waitAlert().alertButton(1);  // the forms program is missing
                                user.waitDialog(412);
                                user.screenshot(pictures + "/reports-tab-customise.png");
                                user.clickItem(2);
                                user.then([&] { user.menu(15001, 20); });
                            });
                        });
                    });
                });
            });
        });
    });
    ASSERT_NO_FATAL_FAILURE(runToEnd());
    EXPECT_TRUE(sawItems) << "the unemployment summary asks for its items";
}

// The Reports menu's run commands follow the panel's icons: a report that
// cannot go to a text file (the 941 Quarterly Summary) dims "Report to Text
// File…" and Print with their icons, and a report that can enables them again.
// While no report is chosen (a category just picked, an empty one included)
// Text File, Preview and Print are all dimmed.
TEST_F(ReportsTabSession, TheReportsMenuRunCommandsFollowTheIcons) {
    struct Shown {
        std::vector<bool> icons, items;  // 1404 to 1406; menu items 5 to 7
    };
    std::vector<Shown> shown;
    auto look = [&] {
        Shown s;
        MenuRef menu = GetMenuHandle(15008);
        ASSERT_NE(menu, nullptr);
        for (SmallInt icon = 1404; icon <= 1406; ++icon) s.icons.push_back((**myiconutils::FindIcon(icon)).enabled);
        for (SmallInt item = 5; item <= 7; ++item) s.items.push_back(IsMenuItemEnabled(menu, item));
        shown.push_back(s);
    };
    FirstStart();
    user.then([&] {
        user.clickAt(ToolbarTabPoint(6));
        user.popup(59, 2);  // Payroll Reports
        user.then(look);
        user.then([&] {
            const SmallInt row941 = ReportRowOf("941 Quarterly Summary");
            ASSERT_GE(row941, 0);
            user.clickAt(RowPoint(row941));
            user.then(look);
            user.then([&] {
                const SmallInt row = ReportRowOf("Payroll Summary");
                ASSERT_GE(row, 0);
                user.clickAt(RowPoint(row));
                user.then(look);
                user.then([&] {
                    user.clickAt(RowPoint(ReportRowOf("941 Quarterly Summary")));
                    user.then(look);
                    user.then([&] {
                        user.clickAt(RowPoint(ReportRowOf("Payroll Summary")));
                        user.popup(59, 1);  // the government forms: empty here
                        user.then([&] {
                            EXPECT_EQ(LRowCount(ReportsList()), 0);
                            look();
                        });
                        user.then([&] { user.menu(15001, 20); });
                    });
                });
            });
        });
    });
    ASSERT_NO_FATAL_FAILURE(runToEnd());
    ASSERT_EQ(shown.size(), 5u);
    const std::vector<bool> none{false, false, false}, only941{false, true, false}, all{true, true, true};
    const std::vector<bool>* expected[] = {&none, &only941, &all, &only941, &none};
    for (std::size_t k = 0; k < shown.size(); ++k) {
        EXPECT_EQ(shown[k].icons, *expected[k]) << k;
        EXPECT_EQ(shown[k].items, *expected[k]) << k;
    }
}

// A free-form report saved from the layout editor that Utilities > Edit Check
// Form opens (File > New, then Save As with the kind Report) is in the
// Reports tab's custom reports as soon as the tab is shown again, and previews.
TEST_F(ReportsTabSession, AReportSavedFromTheCheckFormEditorIsListedAtOnce) {
    constexpr SmallInt kEditorFile = 5000, kSaveAsDialog = 616;
    bool listed = false;
    std::string previewTitle;
    FirstStart();
    Steps({
        // The Reports tab once first, so its list is the catalogue's.
        [&] { user.clickAt(ToolbarTabPoint(6)); },
        // No one has been paid yet: every employee of the list counts.
        [&] {
            if (utilities::CheckBoxOn(EZDialog(), 49)) user.clickItem(49);
        },
        [&] { user.popup(59, 3); },
        [&] { EXPECT_LT(ReportRowOf("Staff Hours"), 0); },
        [&] { user.clickAt(ToolbarTabPoint(1)); },
        [&] { user.menu(15004, 1); },
        [&] { user.menu(kEditorFile, 1); },
        [&] { user.menu(kEditorFile, 6).waitDialog(kSaveAsDialog).type("Staff Hours").clickItem(8).clickItem(1); },
        [&] { user.alertButton(1); },  // with this company's reports
        [&] { user.menu(kEditorFile, 15); },
        [&] { user.clickAt(ToolbarTabPoint(6)); },
        [&] { user.popup(59, 3); },
        [&] {
            const SmallInt row = ReportRowOf("Staff Hours");
            listed = row >= 0;
            ASSERT_GE(row, 0) << "the new report is in the custom reports";
            EXPECT_EQ(platform::ListCellText(ReportsList(), Cell{row, 1}), "2222");
            user.clickAt(RowPoint(row));
        },
        [&] { user.menu(15008, 6).waitWindowStarting("Report Preview:"); },
        [&] {
            previewTitle = user.frontTitle();
            user.key("cmd-w");
        },
        [&] { user.menu(15001, 20); },
    });
    ASSERT_NO_FATAL_FAILURE(runToEnd());
    EXPECT_TRUE(listed);
    EXPECT_EQ(previewTitle, "Report Preview: Staff Hours");
}

// A report preview zoomed by its zoom box keeps its title bar clear of the
// toolbar under the menu bar: its close box is where a click finds it, and
// a click there closes the preview.
TEST_F(ReportsTabSession, AZoomedPreviewKeepsItsTitleBarClearOfTheToolbar) {
    WindowPtr preview = nullptr;
    bool zoomed = false, clear = true, closeBoxFound = false;
    std::string covering;
    FirstStart();
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(6)); },
        [&] {
            if (utilities::CheckBoxOn(EZDialog(), 49)) user.clickItem(49);
        },
        [&] { user.popup(59, 2); },
        [&] {
            const SmallInt row = ReportRowOf("Payroll Summary");
            ASSERT_GE(row, 0);
            user.clickAt(RowPoint(row));
        },
        // Only the totals: yes.
        [&] { user.menu(15008, 6).waitAlert().alertButton(2).waitWindowStarting("Report Preview:"); },
        [&] {
            preview = user.frontWindow();
            user.clickZoomBox();
        },
        [&] {
            ASSERT_EQ(user.frontWindow(), preview);
            zoomed = preview->zoomed;
            const Rect title = platform::TitleBarRect(preview);
            for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) {
                if (w == preview || !IsWindowVisible(w) || !platform::IsFloatingWindow(w)) continue;
                const Rect bar = platform::StructureRect(w);
                Rect both{};
                if (SectRect(&bar, &title, &both)) {
                    clear = false;
                    covering = platform::WindowTitleUtf8(w);
                }
            }
            const Rect box = platform::CloseBoxRect(preview);
            WindowPtr hit = nullptr;
            closeBoxFound = FindWindow(Point{SmallInt((box.top + box.bottom) / 2), SmallInt((box.left + box.right) / 2)},
                                       &hit) == inGoAway &&
                            hit == preview;
            user.clickCloseBox();
        },
        [&] {
            EXPECT_FALSE(user.frontTitle().rfind("Report Preview:", 0) == 0) << "the close box did not close it";
            user.menu(15001, 20);
        },
    });
    ASSERT_NO_FATAL_FAILURE(runToEnd());
    EXPECT_TRUE(zoomed);
    EXPECT_TRUE(clear) << "the title bar is under \"" << covering << "\"";
    EXPECT_TRUE(closeBoxFound);
}

}  // namespace
