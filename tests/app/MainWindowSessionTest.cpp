// Whole runs of the program with its main window: the sample company opens on
// the Employees tab, every tab is reached by a click on the toolbar's tabs,
// the History button and the tab's own buttons, each tab shows the items its
// opener lays out (the dialog items, the menus in the menu bar and what the
// window drew), a restricted user is refused the guarded tabs, and an
// employee with unsaved changes that cannot be saved keeps its tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "app/ToolbarSupport.h"
#include "company/DiskUtils.h"
#include "hr/HumanResources.h"
#include "ledgers/V9Registers.h"
#include "payrun/LedgerUtils.h"
#include "platform/AppleEvents.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Lists.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/support/Screens.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"

namespace {

using namespace programrun;

// What a tab shows when it is open.
struct TabLook {
    const char* name;
    SmallInt mode;
    const char* title;                 // the window's title ("" for the company name alone)
    std::vector<SmallInt> hidden;      // items the opener hides
    std::vector<SmallInt> menus;       // menus of the tab in the menu bar
    int textFields;                    // fields the opener makes in code
    SmallInt frames;                   // pane frames
    bool scrollBar;
    SmallInt width, height;            // the window's size (0: not checked)
};

const std::vector<TabLook>& Looks() {
    static const std::vector<TabLook> looks = {
        {"Employees", kModeEmployees, "Sample Company [ Employees ]", {62, 63, 64}, {15003, 15004}, 0, 0, false, 915,
         535},
        {"Process Payroll", kModeProcessPayroll, "Sample Company [ Process Payroll ]",
         {9, 10, 11, 12, 13, 14, 15, 19, 22, 23}, {15007, 15004}, 0, 0, true, 693, 455},
        {"Reports", kModeReports, "Sample Company [ Reports ]", {4, 9, 10, 11, 12, 13, 14, 19, 27, 44, 45, 46, 48},
         {15008, 15004}, 0, 0, false, 0, 0},
        {"Company", kModeCompany, "Sample Company", {4, 7, 9, 10, 11, 12, 13, 14, 15, 38, 39, 40, 41, 42, 43, 44, 45, 55},
         {15004}, 13, 7, true, 690, 530},
        {"Liabilities", kModeLiabilities, "Sample Company [ Liabilities ]",
         {5, 9, 10, 11, 12, 13, 14, 15, 16, 30, 41, 42, 43, 51, 52, 53, 61}, {15004}, 15, 4, true, 690, 530},
        {"Payroll Items", kModePayrollItems, "Sample Company [ Payroll Items ]", {24, 25, 26, 27}, {15004}, 0, 0, false,
         690, 530},
        {"HR", kModeHR, "Sample Company [ HR ]", {13, 28, 70, 81, 88}, {15004}, 0, 0, false, 690, 530},
        {"Pay History", kModePayHistory, "Sample Company [ Pay History ]", {1, 2, 3, 4, 7, 8, 10, 11, 12, 13, 14, 15, 16, 21},
         {15009, 15004}, 0, 0, true, 693, 455},
    };
    return looks;
}

const TabLook& LookOf(SmallInt mode) {
    for (const TabLook& look : Looks())
        if (look.mode == mode) return look;
    ADD_FAILURE() << "no look for mode " << mode;
    return Looks().front();
}

bool InMenuBar(SmallInt id) {
    for (MenuRef m : platform::MenuBarMenus())
        if (GetMenuID(m) == id) return true;
    return false;
}

// The toolbar tab of a mode.
SmallInt ToolbarTabOf(SmallInt mode) {
    switch (mode) {
        case kModeCompany: return 1;
        case kModeHR: return 2;
        case kModeEmployees: return 3;
        case kModePayrollItems: return 4;
        case kModeProcessPayroll: return 5;
        case kModeReports: return 6;
        case kModeLiabilities: return 7;
        default: return 0;
    }
}

bool DrewText(const std::string& text) {
    for (const platform::DrawOp& op : platform::DrawOps(GetWindowPort(EZWindow())))
        if (op.op == "Text" && op.text == text) return true;
    return false;
}

class MainWindowSession : public ProgramRun {
protected:
    std::vector<std::string> visited;

    // Checks the open tab against its look.
    void ExpectLook(const TabLook& look) {
        SCOPED_TRACE(look.name);
        ASSERT_NE(EZDialog(), nullptr);
        EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, look.mode);
        EXPECT_EQ(platform::WindowTitleUtf8(EZWindow()), look.title);
        for (SmallInt item : look.hidden) EXPECT_TRUE(platform::IsDialogItemHidden(EZDialog(), item)) << item;
        for (SmallInt id : look.menus) EXPECT_TRUE(InMenuBar(id)) << id;
        int fields = 0;
        for (VOVudTextHndl f = TheTabData().firstText; f; f = (**f).next) ++fields;
        EXPECT_EQ(fields, look.textFields);
        EXPECT_EQ(GLOBALVARIABLES_G_MAXMAINFRAMES, look.frames);
        EXPECT_EQ(TheTabData().scrollBar != nullptr, look.scrollBar);
        if (look.width > 0) {
            Rect port{};
            GetWindowPortBounds(EZWindow(), &port);
            // A tab's window is at least its smallest size; the check tabs keep their width.
            if (IsCheckMode(look.mode))
                EXPECT_EQ(port.right - port.left, look.width);
            else
                EXPECT_GE(port.right - port.left, look.width);
            EXPECT_GE(port.bottom - port.top, look.height);
        }
        // The employee list (its frame and scroll bar) and the help button
        // are inside the window.
        {
            Rect port{};
            GetWindowPortBounds(EZWindow(), &port);
            ControlHandle box = nullptr;
            if (GetDialogItemAsControl(EZDialog(), kMainEmployeeListItem, &box) == noErr && box && IsControlVisible(box)) {
                Rect bounds{};
                GetControlBounds(box, &bounds);
                EXPECT_LE(bounds.bottom, port.bottom) << "the employee list ends inside the window";
            }
            const Rect help = MYICONUTILS_GETICONLOCATION(kPermanentMainWindowIcon);
            if (!EmptyRect(&help)) {
                EXPECT_LE(help.bottom, port.bottom) << "the help button is inside the window";
            }
        }
        // The toolbar shows the tab, however it was reached.
        if (const SmallInt toolbarTab = ToolbarTabOf(look.mode)) {
            ControlHandle tabs = nullptr;
            GetDialogItemAsControl(GLOBALVARIABLES_G_TOOLBARWINDOW, kToolbarTabsItem, &tabs);
            EXPECT_EQ(GetControlValue(tabs), toolbarTab);
        }
        // A tab's menus stand in the bar once, whatever tab came before.
        std::set<SmallInt> ids;
        for (MenuRef m : platform::MenuBarMenus()) EXPECT_TRUE(ids.insert(GetMenuID(m)).second) << GetMenuID(m);
        visited.push_back(look.name);
        // Each tab as a person sees it, for people to look at (build/screens).
        Redraw();
        fs::create_directories(ScreensFolder());
        std::string file = look.name;
        std::replace(file.begin(), file.end(), ' ', '-');
        platform::WriteScreenPNG(ScreensFolder() + "/" + file + "-tab.png");
    }
    static std::string ScreensFolder() {
        if (const char* out = std::getenv("PAYROLL_SCREENS")) return out;
        return (fs::path(PAYROLL_RESOURCE_FILE).parent_path() / "screens").string();
    }
    // Draws the main window as an update would and checks what it drew.
    void Redraw() {
        platform::ClearDrawOps(GetWindowPort(EZWindow()));
        Rect port{};
        GetWindowPortBounds(EZWindow(), &port);
        InvalWindowRect(EZWindow(), &port);
        EventRecord update{};
        update.what = updateEvt;
        update.message = reinterpret_cast<EventMessage>(EZWindow());
        DotheUpdate(update);
    }
    // After the click that opens mode, checks the tab and goes on with next.
    void Then(SmallInt mode, std::function<void()> next) {
        user.then([this, mode, next] {
            ExpectLook(LookOf(mode));
            next();
        });
    }
    void ClickToolbarTab(SmallInt mode, std::function<void()> next) {
        user.then([this, mode, next] {
            user.clickAt(ToolbarTabPoint(ToolbarTabOf(mode)));
            Then(mode, next);
        });
    }
};

TEST_F(MainWindowSession, EveryTabOpensWithItsLayoutByToolbarButtonAndIcon) {
    FirstStart();
    // The company window opens on the Employees tab.
    Then(kModeEmployees, [this] {
        Redraw();
        // The toolbar's tabs, one after the other.
        ClickToolbarTab(kModeProcessPayroll, [this] {
            Redraw();
            // The totals bar of the check stands above the check.
            for (const char* label : {"Gross Pay", "Deductions", "Employer Paid", "Net Pay"})
                EXPECT_TRUE(DrewText(label)) << label;
            ClickToolbarTab(kModeReports, [this] {
                ClickToolbarTab(kModeCompany, [this] {
                    EXPECT_TRUE(DrewText("State")) << "the state-ID box";
                    ClickToolbarTab(kModeLiabilities, [this] {
                        // The Register icon opens the check register window;
                        // Command-W closes it again.
                        MYICONUTILS_ENABLEICON(1500);
                        user.clickAt(GlobalCentre(EZWindow(), MYICONUTILS_GETICONLOCATION(1500)));
                        user.waitDialog(400).then([] { EXPECT_NE(RECONCILER_REGISTERWINDOW, nullptr); });
                        user.key("cmd-w");
                        ClickToolbarTab(kModePayrollItems, [this] {
                            EXPECT_EQ(RECONCILER_REGISTERWINDOW, nullptr) << "the register window is gone";
                            ClickToolbarTab(kModeHR, [this] {
                                ClickToolbarTab(kModeEmployees, [this] {
                                    // The History button of the Employees tab opens Pay History
                                    // (it is enabled while a saved employee is loaded).
                                    MYICONUTILS_ENABLEICON(1003);
                                    user.clickAt(GlobalCentre(EZWindow(), MYICONUTILS_GETICONLOCATION(1003)));
                                    // No employee is loaded, so there is no pay history to list.
                                    user.waitAlert().alertButton(1);
                                    Then(kModePayHistory, [this] {
                                        // The toolbar's tabs wait while Pay History is open;
                                        // its Done button leaves it.
                                        user.clickItem(17);
                                        Then(kModeEmployees, [this] {
                                            // The Payroll Items button of the Employees tab.
                                            user.clickItem(76);
                                            Then(kModePayrollItems, [this] { user.menu(15001, 20); });
                                        });
                                    });
                                });
                            });
                        });
                    });
                });
            });
        });
    });
    ASSERT_EQ(RunPayroll(), 0);
    EXPECT_EQ(gEndRuns, 0);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(visited, (std::vector<std::string>{"Employees", "Process Payroll", "Reports", "Company", "Liabilities",
                                                 "Payroll Items", "HR", "Employees", "Pay History", "Employees",
                                                 "Payroll Items"}));
}

// The help button of a window (command 101), where it is drawn.
Rect HelpButtonOf(WindowPtr window) {
    for (CustomIconHndl b = MYICONUTILS_G_FIRSTICON; b; b = (**b).next)
        if ((**b).window == window && (**b).commandNumber == kPermanentMainWindowIcon) return (**b).rect;
    return Rect{};
}

// A toolbar tab clicked while the start window is up, right after the login,
// closes the start window and shows the tab, its help button where the tab
// lays it out; with the start window opened again by the Wizard button, a tab
// click does nothing and the start window's help button stays on its item.
TEST_F(MainWindowSession, AToolbarTabClickedOverTheStartWindowShowsTheTab) {
    FirstStart(false);
    Rect laidOut{};
    user.waitDialog(22000).then([this, &laidOut] {
        ASSERT_NE(GLOBALVARIABLES_V17WIZARDWINDOW, nullptr);
        user.clickAt(ToolbarTabPoint(ToolbarTabOf(kModePayrollItems)));
        Then(kModePayrollItems, [this, &laidOut] {
            EXPECT_EQ(GLOBALVARIABLES_V17WIZARDWINDOW, nullptr) << "the start window is gone";
            EXPECT_TRUE(IsWindowVisible(EZWindow()));
            EXPECT_EQ(FrontNonFloatingWindow(), EZWindow());
            laidOut = HelpButtonOf(EZWindow());
            ClickToolbarTab(kModeReports, [this, &laidOut] {
                EXPECT_TRUE(IsWindowVisible(EZWindow()));
                ClickToolbarTab(kModePayrollItems, [this, &laidOut] {
                    const Rect again = HelpButtonOf(EZWindow());
                    EXPECT_TRUE(EqualRect(&laidOut, &again)) << "the help button where the tab lays it out";
                    user.clickItem(kMainWizardButtonItem).waitDialog(22000);
                    user.then([this] { user.clickAt(ToolbarTabPoint(ToolbarTabOf(kModeReports))); });
                    user.then([this] {
                        DialogPtr start = GLOBALVARIABLES_V17WIZARDWINDOW;
                        ASSERT_NE(start, nullptr) << "the start window stays";
                        EXPECT_FALSE(IsWindowVisible(EZWindow()));
                        const Rect help = HelpButtonOf(GetDialogWindow(start));
                        const Rect item = platform::DialogItemRect(start, 14);
                        EXPECT_EQ(help.top, item.top);
                        EXPECT_EQ(help.left, item.left);
                        LeaveStartWizard(user);
                        Then(kModeEmployees, [this] { user.menu(15001, 20); });
                    });
                });
            });
        });
    });
    ASSERT_EQ(RunPayroll(), 0);
    EXPECT_TRUE(user.finished());
}

// The mouse wheel over a list of the main window scrolls that list, three
// rows a notch, on every tab that shows it (the employee list, the Reports
// tab's reports), and never the check pane beside it.
TEST_F(MainWindowSession, TheWheelScrollsTheListUnderThePointer) {
    FirstStart();
    const auto value = [](ListHandle list) { return GetControlValue(GetListVerticalScrollBar(list)); };
    const auto centre = [](ListHandle list) { return GlobalCentre(EZWindow(), list->rView); };
    struct Case {
        SmallInt mode;
        bool reports;  // the Reports tab's list of reports, else the employee list
    };
    const std::vector<Case> cases = {{kModeEmployees, false},
                                     {kModeProcessPayroll, false},
                                     {kModeReports, false},
                                     {kModeReports, true}};
    std::vector<std::function<void()>> steps;
    SmallInt pane = 0;  // the check pane's scroll value before the wheel turns
    for (const Case& c : cases) {
        auto list = [c] { return c.reports ? TheTabData().list : GLOBALVARIABLES_EZEMPLIST; };
        steps.push_back([this, c] {
            if (GLOBALVARIABLES_G_CURRENTMODE != c.mode) user.clickAt(ToolbarTabPoint(ToolbarTabOf(c.mode)));
        });
        steps.push_back([this, c, list, value, centre, &pane] {
            SCOPED_TRACE(std::to_string(c.mode) + (c.reports ? " reports" : " employees"));
            ASSERT_NE(list(), nullptr);
            // Rows enough to scroll.
            if (LRowCount(list()) < 60) LAddRow(SmallInt(60 - LRowCount(list())), LRowCount(list()), list());
            LScroll(0, SmallInt(-LRowCount(list())), list());
            ASSERT_EQ(value(list()), 0);
            pane = TheTabData().scrollBar ? GetControlValue(static_cast<ControlHandle>(TheTabData().scrollBar)) : 0;
            user.wheelAt(centre(list()), 2);
        });
        steps.push_back([this, c, list, value, centre, &pane] {
            SCOPED_TRACE(std::to_string(c.mode) + (c.reports ? " reports" : " employees"));
            EXPECT_EQ(value(list()), 6);
            if (TheTabData().scrollBar) {
                EXPECT_EQ(GetControlValue(static_cast<ControlHandle>(TheTabData().scrollBar)), pane) << "the pane beside";
            }
            user.wheelAt(centre(list()), -1);
        });
        steps.push_back([c, list, value] {
            SCOPED_TRACE(std::to_string(c.mode) + (c.reports ? " reports" : " employees"));
            EXPECT_EQ(value(list()), 3);
        });
    }
    steps.push_back([this] { user.menu(15001, 20); });
    Steps(steps);
    ASSERT_EQ(RunPayroll(), 0);
}

// An alert raised while a tab opens stands over the finished tab: the main
// window has drawn the tab before the alert shows.
TEST_F(MainWindowSession, AnAlertDuringATabSwitchShowsOverTheDrawnTab) {
    FirstStart();
    user.then([this] {
        MYICONUTILS_ENABLEICON(1003);
        platform::ClearDrawOps(GetWindowPort(EZWindow()));
        user.clickAt(GlobalCentre(EZWindow(), MYICONUTILS_GETICONLOCATION(1003)));
        // No employee is loaded, so there is no pay history to list.
        user.waitAlert().then([] {
            EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModePayHistory);
            bool drawn = false;  // a static text of the tab, which only its update draws
            for (const platform::DrawOp& op : platform::DrawOps(GetWindowPort(EZWindow())))
                drawn = drawn || (op.op == "Text" && op.text.find("You are editing this check") != std::string::npos);
            EXPECT_TRUE(drawn) << "the Pay History tab is drawn behind the alert";
        });
        user.screenshot(ScreensFolder() + "/alert-over-pay-history.png").alertButton(1);
        user.then([this] {
            user.clickItem(17);
            user.then([this] { user.menu(15001, 20); });
        });
    });
    ASSERT_EQ(RunPayroll(), 0);
    EXPECT_TRUE(user.finished());
}

bool RefuseTheScreen() { return false; }

std::string LastAlertText(ScriptedUser& user) {
    const platform::ShownAlert* alert = user.lastAlert();
    return alert && !alert->texts.empty() ? alert->texts.front() : std::string();
}

// A restricted user without rights is refused the guarded tabs (with the
// message) and the tab stays; the tabs no right guards open. An employee with
// changes that the save refuses keeps the Employees tab.
TEST_F(MainWindowSession, RefusedSwitchesKeepTheTab) {
    FirstStart();
    user.then([this] {
        GLOBALVARIABLES_THESECURITY.signedIn = true;
        GLOBALVARIABLES_THESECURITY.accessBits = 1 << 1;  // the employee screen only
        user.clickAt(ToolbarTabPoint(ToolbarTabOf(kModeReports)));
        user.waitAlert().then([this] {
            EXPECT_EQ(LastAlertText(user), "You don't have security access to this feature.");
        });
        user.alertButton(1);
        user.then([this] {
            EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeEmployees);
            ControlHandle tabs = nullptr;
            GetDialogItemAsControl(GLOBALVARIABLES_G_TOOLBARWINDOW, kToolbarTabsItem, &tabs);
            EXPECT_EQ(GetControlValue(tabs), ToolbarTabOf(kModeEmployees));
            // The Company tab is no right's to open.
            user.clickAt(ToolbarTabPoint(ToolbarTabOf(kModeCompany)));
            user.waitAlert().alertButton(1);
            user.then([this] {
                EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeEmployees);
                // Process Payroll is open to every user.
                user.clickAt(ToolbarTabPoint(ToolbarTabOf(kModeProcessPayroll)));
                Then(kModeProcessPayroll, [this] {
                    GLOBALVARIABLES_THESECURITY.signedIn = false;
                    user.clickAt(ToolbarTabPoint(ToolbarTabOf(kModeEmployees)));
                    Then(kModeEmployees, [this] {
                        // Changes that the employee screen will not give up.
                        TheTabData().changed = true;
                        diskutils::SetEmployeeScreenSave(&RefuseTheScreen);
                        user.clickAt(ToolbarTabPoint(ToolbarTabOf(kModeReports)));
                        user.waitAlert().alertButton(1);  // save the changes: refused
                        user.then([this] {
                            EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeEmployees);
                            EXPECT_TRUE(TheTabData().changed);
                            diskutils::SetEmployeeScreenSave(nullptr);
                            TheTabData().changed = false;
                            user.menu(15001, 20);
                        });
                    });
                });
            });
        });
    });
    ASSERT_EQ(RunPayroll(), 0);
    EXPECT_TRUE(user.finished());
}

// With no caret to blink the main loop waits for the next event; a field
// with the caret makes it wake to blink.
TEST_F(MainWindowSession, AnIdleLoopWaitsForTheNextEvent) {
    FirstStart();
    user.pause(1).then([this] {
        EXPECT_EQ(platform::LastSleepForTesting(), kSleepUntilEvent);
        user.clickAt(ToolbarTabPoint(ToolbarTabOf(kModeCompany)));
        user.pause(1).then([this] {
            ASSERT_NE(TheTabData().activeText, nullptr);
            EXPECT_EQ(platform::LastSleepForTesting(), 15u);
            user.menu(15001, 20);
        });
    });
    ASSERT_EQ(RunPayroll(), 0);
    EXPECT_TRUE(user.finished());
}

// A quit sent by another program asks about the employee's unsaved changes:
// Cancel keeps the program running with them (the sender hears -128), Don't
// Save quits.
TEST_F(MainWindowSession, AQuitEventAsksAboutUnsavedChanges) {
    FirstStart();
    user.then([this] {
        TheTabData().changed = true;
        platform::PostAppleEvent(FourCC("aevt"), FourCC("quit"));
        user.waitAlert().alertButton(3);  // Cancel
        user.then([this] {
            EXPECT_FALSE(GLOBALVARIABLES_DONEFLAG);
            EXPECT_EQ(GLOBALVARIABLES_THEERR, userCanceledErr);
            EXPECT_TRUE(TheTabData().changed);
            platform::PostAppleEvent(FourCC("aevt"), FourCC("quit"));
            user.waitAlert().alertButton(2);  // Don't Save
        });
    });
    ASSERT_EQ(RunPayroll(), 0);
    EXPECT_TRUE(user.finished());
}

int RowsReading(const char* text) {
    int n = 0;
    for (SmallInt row = 0; row < LRowCount(GLOBALVARIABLES_EZEMPLIST); ++row)
        if (platform::ListCellText(GLOBALVARIABLES_EZEMPLIST, Cell{row, 0}) == text) ++n;
    return n;
}

// The default stationery is the Employees tab without its tab strip; leaving
// it brings the strip back. "New Employee Settings" heads the employee list
// once on the tabs that edit employees and nowhere else, and a switch to the
// open tab closes and opens it again.
TEST_F(MainWindowSession, TheStationeryAndTheNewEmployeeSettingsRow) {
    FirstStart();
    user.then([this] {
        EXPECT_EQ(RowsReading("New Employee Settings"), 1);
        ASSERT_TRUE(HandleModeSwitch(kModeStationery, 2));
        EXPECT_EQ(platform::WindowTitleUtf8(EZWindow()), "Sample Company [ Default Stationery ]");
        EXPECT_EQ(TheTabData().title.utf8(), "Default Stationery");
        for (SmallInt item : {1, 2, 3, 4, 7}) EXPECT_TRUE(platform::IsDialogItemHidden(EZDialog(), item)) << item;
        EXPECT_EQ(RowsReading("New Employee Settings"), 1);
        ASSERT_TRUE(HandleModeSwitch(kModePayrollItems, 0));
        EXPECT_EQ(RowsReading("New Employee Settings"), 1);
        for (SmallInt item : {1, 2, 3, 4}) EXPECT_FALSE(platform::IsDialogItemHidden(EZDialog(), item)) << item;
        ASSERT_TRUE(HandleModeSwitch(kModeProcessPayroll, 0));
        EXPECT_EQ(RowsReading("New Employee Settings"), 0);
        // The same tab again: closed and opened, its menus once in the bar.
        ASSERT_TRUE(HandleModeSwitch(kModeProcessPayroll, 0));
        ExpectLook(LookOf(kModeProcessPayroll));
        ASSERT_TRUE(HandleModeSwitch(kModeEmployees, 0));
        EXPECT_EQ(RowsReading("New Employee Settings"), 1);
        ExpectLook(LookOf(kModeEmployees));
        user.menu(15001, 20);
    });
    ASSERT_EQ(RunPayroll(), 0);
    EXPECT_TRUE(user.finished());
}

// Where the wizard button's control is drawn in the main window.
Rect WizardButton() {
    ControlHandle control = nullptr;
    Rect bounds{};
    if (GetDialogItemAsControl(EZDialog(), kMainWizardButtonItem, &control) == noErr && control)
        GetControlBounds(control, &bounds);
    return bounds;
}

// The Liabilities tab puts the wizard button under its first pane; the next
// tab finds it under the employee list again, as after any other tab.
TEST_F(MainWindowSession, LeavingLiabilitiesPutsTheWizardButtonBackUnderTheList) {
    FirstStart();
    user.then([] {
        ASSERT_TRUE(HandleModeSwitch(kModeCompany, 0));
        const Rect fromEmployees = WizardButton();
        ASSERT_TRUE(HandleModeSwitch(kModeLiabilities, 0));
        const Rect onLiabilities = WizardButton();
        ASSERT_TRUE(HandleModeSwitch(kModeCompany, 0));
        const Rect button = WizardButton();
        const Rect list = platform::DialogItemRect(EZDialog(), kMainEmployeeListItem);
        EXPECT_NE(onLiabilities.left, fromEmployees.left);
        EXPECT_EQ(button.left, fromEmployees.left);
        EXPECT_EQ(button.right, list.right);
        EXPECT_GT(button.top, list.bottom);
        // The item's rectangle, which takes the clicks, moved with it.
        const Rect item = platform::DialogItemRect(EZDialog(), kMainWizardButtonItem);
        EXPECT_EQ(item.left, button.left);
        EXPECT_EQ(item.top, button.top);
    });
    user.pause(1).screenshot(testsupport::ScreensFolder("tabs") + "/company-after-liabilities.png");
    user.menu(15001, 20);
    ASSERT_EQ(RunPayroll(), 0);
    EXPECT_TRUE(user.finished());
}

// After the window grows by its grow box, the wizard button
// under the list takes a click where it is drawn: the start wizard opens.
TEST_F(MainWindowSession, AfterTheWindowGrowsTheWizardButtonTakesAClickWhereItIsDrawn) {
    FirstStart();
    const struct {
        SmallInt mode;
        SmallInt dv;
    } kCases[] = {{kModeProcessPayroll, 30}, {kModeEmployees, 30}, {kModeLiabilities, 30}};
    SmallInt before = 0;
    int opened = 0;
    std::vector<std::function<void()>> steps;
    for (const auto& c : kCases) {
        steps.push_back([&, c] {
            ASSERT_TRUE(HandleModeSwitch(c.mode, 0));
            before = WizardButton().top;
            user.growWindow(0, c.dv);
        });
        steps.push_back([&, c] {
            const Rect button = WizardButton();
            ASSERT_EQ(button.top - before, c.dv) << "the button did not move with the window's bottom";
            user.screenshot(testsupport::ScreensFolder("tabs") + "/grown-mode-" + std::to_string(c.mode) + ".png");
            user.clickAt(GlobalCentre(EZWindow(), button));
            user.waitDialog(22000).then([&opened] { ++opened; });
            LeaveStartWizard(user);
        });
    }
    steps.push_back([&] { user.menu(15001, 20); });
    Steps(steps);
    ASSERT_EQ(RunPayroll(), 0);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(opened, int(std::size(kCases)));
}

// The Employees tab's pop-ups are all in the small font, the double-overtime
// one (window item 78) too.
TEST_F(MainWindowSession, TheDoubleOvertimePopUpIsInTheSmallFont) {
    FirstStart();
    user.then([this] {
        for (SmallInt item : {50, 78}) {
            ControlHandle popup = nullptr;
            ASSERT_EQ(GetDialogItemAsControl(EZDialog(), item, &popup), noErr);
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ((**popup).fontStyle.font, kControlFontSmallSystemFont) << item;
        }
        user.menu(15001, 20);
    });
    ASSERT_EQ(RunPayroll(), 0);
    EXPECT_TRUE(user.finished());
}

// The HR tab names whose settings a section saves beside its section pop-up
// (the current employee list, or the new employees for paid time off), and
// a section chosen there keeps the window's other items: the list's label
// stays and the list is not greyed over.
TEST_F(MainWindowSession, TheHRTabKeepsItsListWhileSectionsChange) {
    FirstStart();
    const std::string screens = testsupport::ScreensFolder("tabs");
    user.then([this] {
        ASSERT_TRUE(HandleModeSwitch(kModeHR, 0));
        EXPECT_EQ(user.itemText(10), "Master List (all employees)");
    });
    user.pause(1).screenshot(screens + "/hr-flexible-plan.png");
    user.popup(9, 3).pause(1).screenshot(screens + "/hr-paid-time-off.png");
    user.then([this] {
        EXPECT_EQ(HUMANRESOURCES_G_PREVIOUSHRMODE, 3);
        EXPECT_FALSE(platform::IsDialogItemHidden(EZDialog(), kMainListLabelItem));
        // Paid time off's settings rows edit what new employees start with.
        EXPECT_EQ(user.itemText(10), "New Employees");
        // What the window shows: the label and the list's rows on the window's white.
        platform::DrawScreen();
        const Rect label = platform::DialogItemRect(EZDialog(), kMainListLabelItem);
        const Rect list = platform::DialogItemRect(EZDialog(), kMainEmployeeListItem);
        int labelInk = 0, greyInList = 0;
        for (SmallInt v = label.top; v < label.bottom; ++v)
            for (SmallInt h = label.left; h < label.right; ++h) {
                const RGBColor c = platform::PortPixel(platform::ScreenPort(), GlobalOf(EZWindow(), Point{v, h}).h,
                                                       GlobalOf(EZWindow(), Point{v, h}).v);
                labelInk += c.red < 0x4000 && c.green < 0x4000 && c.blue < 0x4000;
            }
        // The empty part of the list, below its rows.
        const SmallInt below = SmallInt(list.top + 16 * (LRowCount(GLOBALVARIABLES_EZEMPLIST) + 1));
        for (SmallInt v = below; v < list.bottom - 2; v += 4)
            for (SmallInt h = SmallInt(list.left + 2); h < list.right - 20; h += 4) {
                const RGBColor c = platform::PortPixel(platform::ScreenPort(), GlobalOf(EZWindow(), Point{v, h}).h,
                                                       GlobalOf(EZWindow(), Point{v, h}).v);
                greyInList += !(c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF);
            }
        EXPECT_GT(labelInk, 20);
        EXPECT_EQ(greyInList, 0);
    });
    // Every section leaves the window's background white.
    for (SmallInt section : {1, 2, 4, 5, 6, 3}) {
        user.popup(9, section).pause(1).screenshot(screens + "/hr-section-" + std::to_string(section) + ".png");
        user.then([section] {
            platform::DrawScreen();
            const Point empty = GlobalOf(EZWindow(), Point{500, 400});
            const RGBColor c = platform::PortPixel(platform::ScreenPort(), empty.h, empty.v);
            EXPECT_TRUE(c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF) << "section " << section;
        });
    }
    user.menu(15001, 20);
    ASSERT_EQ(RunPayroll(), 0);
    EXPECT_TRUE(user.finished());
}

// On the Liabilities tab the register pop-up makes a new check register
// (name, opening balance), which becomes the current one and is shown; an
// existing register chosen there becomes current again with its check number.
TEST_F(MainWindowSession, TheRegisterPopUpMakesAndChoosesTheCurrentRegister) {
    FirstStart();
    user.then([this] {
        ASSERT_TRUE(HandleModeSwitch(kModeLiabilities, 0));
        const std::string before = Str255(TheDefaults().fileNames[kFileRegister]).utf8();
        user.popup(kMainListPopupItem, 1);
        user.waitDialog(kRegisterNameDialog).key("cmd-a").type("Payroll Account").key("return");
        user.waitDialog(kOpeningBalanceDialog).key("cmd-a").type("500.00").key("return");
        user.then([this, before] {
            EXPECT_EQ(Str255(TheDefaults().fileNames[kFileRegister]).utf8(), "Payroll Account");
            ControlHandle popup = nullptr;
            GetDialogItemAsControl(EZDialog(), kMainListPopupItem, &popup);
            MenuRef registers = TheTabData().menus[9];
            ASSERT_NE(registers, nullptr);
            EXPECT_EQ(GetControlValue(popup), CountMenuItems(registers));
            Str255 title;
            GetControlTitle(popup, title);
            EXPECT_EQ(title.utf8(), "Payroll Account");
            // The register the tab showed before, chosen again.
            SmallInt old = 0;
            for (SmallInt k = 3; k <= CountMenuItems(registers); ++k) {
                Str255 text;
                GetMenuItemText(registers, k, text);
                if (text.utf8() == before) old = k;
            }
            ASSERT_GT(old, 0) << before;
            user.popup(kMainListPopupItem, old);
            user.then([this, before] {
                EXPECT_EQ(Str255(TheDefaults().fileNames[kFileRegister]).utf8(), before);
                user.menu(15001, 20);
            });
        });
    });
    ASSERT_EQ(RunPayroll(), 0);
    EXPECT_TRUE(user.finished());
}

}  // namespace
