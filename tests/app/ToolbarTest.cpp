// The floating toolbar: made across the screen with the Employees tab, the
// accounting tab named after the link, tab choices that never leave the
// toolbar showing a tab the main window did not switch to, and the quick help
// without its file.
#include <gtest/gtest.h>

#include <string>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "app/ToolbarSupport.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/support/ScratchHome.h"
#include "ui/HMHelpManager.h"
#include "ui/Updateer.h"

namespace {

using platform::ScriptedUser;

// Drives the toolbar through its real event path: the scripted user queues a click, WaitNextEvent
// delivers it, and TOOLBARSUPPORT_HANDLETOOLBAR acts on it. The tests then compare the tab
// control's value with GLOBALVARIABLES_G_CURRENTMODE, since the two must still agree after a tab
// choice fails. The helpers look up the window and the tabs from the global on each call, so
// TOOLBARSUPPORT_INITIALIZETOOLBAR has to run before they are used.
class Toolbar : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    WindowPtr window() const { return GetDialogWindow(GLOBALVARIABLES_G_TOOLBARWINDOW); }
    ControlHandle tabs() const {
        ControlHandle c = nullptr;
        GetDialogItemAsControl(GLOBALVARIABLES_G_TOOLBARWINDOW, kToolbarTabsItem, &c);
        return c;
    }
    std::string tabTitle(SmallInt tab) const {
        Str255 title;
        GetTabTitle(tabs(), tab, title);
        return title.utf8();
    }
    // Clicks the tab, answers the alert that follows, and hands the events
    // to the toolbar until the click was taken.
    void chooseTab(SmallInt tab, SmallInt alertAnswer = 1) {
        // LocalToGlobal converts from the current port, so the toolbar's port must be set before
        // the tab's centre is turned into a screen point.
        SetPortWindowPort(window());
        const Rect r = platform::ControlPartRect(tabs(), tab);
        Point p{SmallInt((r.top + r.bottom) / 2), SmallInt((r.left + r.right) / 2)};
        LocalToGlobal(&p);
        // The alert opens inside the toolbar's handler, so its answer is queued together with the
        // click, before the loop starts.
        user.clickAt(p).alertButton(alertAnswer);
        EventRecord e{};
        // The limit of 100 passes, empty ones included, turns a lost click into a failure instead
        // of an endless wait.
        for (int i = 0; i < 100; ++i) {
            if (!WaitNextEvent(everyEvent, &e, 0, nullptr)) continue;
            if (e.what == updateEvt) {
                // An update event left unanswered is reported again, so it is handled here rather
                // than dropped.
                DotheUpdate(e);
            } else if (e.what == mouseDown) {
                TOOLBARSUPPORT_HANDLETOOLBAR(e);
                return;
            }
        }
        // FAIL leaves only this helper; the calling test goes on to its own checks.
        FAIL() << "the click never came";
    }
    std::string lastAlertText() const {
        const auto* a = user.lastAlert();
        return a && !a->texts.empty() ? a->texts.front() : std::string();
    }
};

TEST_F(Toolbar, SpansTheScreenWithTheEmployeesTabAndFloats) {
    TOOLBARSUPPORT_INITIALIZETOOLBAR();
    ASSERT_NE(GLOBALVARIABLES_G_TOOLBARWINDOW, nullptr);
    Rect bounds;
    GetWindowPortBounds(window(), &bounds);
    EXPECT_EQ(bounds.right - bounds.left, platform::kScreenWidth);
    EXPECT_EQ(GetControlValue(tabs()), kToolbarEmployeesTab);
    EXPECT_EQ(GetControlMaximum(tabs()), 8);
    Rect r;
    GetControlBounds(tabs(), &r);
    EXPECT_EQ(r.right, platform::kScreenWidth);
    // The dialog item's rectangle is kept apart from the control's own bounds, so both have to
    // reach the screen's right edge.
    EXPECT_EQ(platform::DialogItemRect(GLOBALVARIABLES_G_TOOLBARWINDOW, kToolbarTabsItem).right,
              platform::kScreenWidth);
    EXPECT_TRUE(platform::IsFloatingWindow(window()));
    WindowAttributes attributes = 0;
    GetWindowAttributes(window(), &attributes);
    EXPECT_TRUE(attributes & kWindowNoActivatesAttribute);
    EXPECT_TRUE(attributes & kWindowHideOnSuspendAttribute);
    EXPECT_EQ(tabTitle(1), "Company");
    EXPECT_EQ(tabTitle(7), "Liabilities");

    TOOLBARSUPPORT_SHUTDOWNTOOLBAR();
    EXPECT_EQ(GLOBALVARIABLES_G_TOOLBARWINDOW, nullptr);
    EXPECT_TRUE(platform::AllWindows().empty());
}

TEST_F(Toolbar, TheAccountingTabStartsTheLinkedProgramAndNeverSwitchesTheMainWindow) {
    // A link number without a title of its own, here 50, gets the same title as 0.
    struct Case {
        SmallInt link;
        const char* title;
    } cases[] = {{0, "Accounting"}, {3, "QuickBooks"}, {6, "QuickBooks Accounts"}, {98, "Big Business"},
                 {50, "Accounting"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // The link is set before the toolbar is made, because the title is checked right after
        // that call.
        GLOBALVARIABLES_MENULINKTO = c.link;
        GLOBALVARIABLES_G_CURRENTMODE = kModeEmployees;
        TOOLBARSUPPORT_INITIALIZETOOLBAR();
        EXPECT_EQ(tabTitle(kToolbarAccountingTab), c.title);

        // The linked program is not on this machine: the user is asked to
        // locate it and declines.
        chooseTab(kToolbarAccountingTab, 2);
        EXPECT_EQ(GetControlValue(tabs()), kToolbarEmployeesTab);
        EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeEmployees);
        ASSERT_NE(user.lastAlert(), nullptr);
        EXPECT_EQ(user.lastAlert()->alertID, 1001);
        EXPECT_NE(user.lastAlert()->texts.back().find("Please locate"), std::string::npos);
        // Finished means the script has no steps left, so the alert did appear and took its
        // answer.
        EXPECT_TRUE(user.finished());
        // Each pass builds its own toolbar, so this one is closed before the next link is tried.
        TOOLBARSUPPORT_SHUTDOWNTOOLBAR();
    }
}

TEST_F(Toolbar, ARefusedSwitchPutsTheTabBack) {
    TOOLBARSUPPORT_INITIALIZETOOLBAR();
    GLOBALVARIABLES_G_CURRENTMODE = kModeEmployees;
    // Only the toolbar is started here, so the main window and its zero-filled record are supplied
    // by hand.
    GLOBALVARIABLES_EZWINDOW = GetNewDialog(600, nullptr, nullptr);
    GLOBALVARIABLES_EZDATAHANDLE = NewHandleClear(sizeof(VOVudDLogRec));
    // The restricted user without the rights to the Reports tab.
    GLOBALVARIABLES_THESECURITY.signedIn = true;
    // 0xB is 1011 in binary: bits 0, 1 and 3 are set and bit 2 is clear.
    GLOBALVARIABLES_THESECURITY.accessBits = 0xB;  // every right but bit 2
    chooseTab(6);  // Reports
    EXPECT_EQ(lastAlertText(), "You don't have security access to this feature.");
    EXPECT_EQ(GetControlValue(tabs()), kToolbarEmployeesTab);
    EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeEmployees);
    EXPECT_TRUE(user.finished());
}

TEST_F(Toolbar, QuickHelpNeedsItsFileInTheDefaultsFolder) {
    LongInt defaults = 0;
    // The folder is made as "Defaults", yet the alert expected below says "Defaults ƒ": its
    // wording does not follow the folder's real name.
    ASSERT_EQ(DirCreate(0, fsRtDirID, "Defaults", &defaults), noErr);
    GLOBALVARIABLES_ALTVREFS[0] = defaults;
    user.alertButton(1);
    HandleIconHelp(true, false);
    EXPECT_EQ(lastAlertText(),
              "The file \"Dodazer Ozeruroda\" must be in the \"Defaults ƒ\" folder.  You can download this file from our "
              "website if it is missing.");
    EXPECT_EQ(UPDATEER_G_HMMAINHELPDATA, nullptr);
    EXPECT_TRUE(user.finished());

    // With the file there the viewer opens on the tab's page, without an alert.
    GLOBALVARIABLES_G_CURRENTMODE = kModeEmployees;
    FSSpec spec{};
    // The file does not exist yet, so the call reports it as not found but still fills in the
    // spec; the result is therefore not checked.
    FSMakeFSSpec(0, defaults, Str255("Dodazer Ozeruroda"), &spec);
    ASSERT_TRUE(hmhelp::BuildHelpFile("set 200 Employees\npage 2001 open Employees\n| The list.\n", spec, nullptr));
    // No alert answer is queued this time, as the viewer should open directly.
    HandleIconHelp(true, false);
    ASSERT_NE(UPDATEER_G_HMMAINHELPDATA, nullptr);
    EXPECT_TRUE(IsWindowVisible((**UPDATEER_G_HMMAINHELPDATA).dialog));
    ASSERT_EQ((**UPDATEER_G_HMMAINHELPDATA).set.pages.size(), 1u);
    EXPECT_EQ((**UPDATEER_G_HMMAINHELPDATA).set.pages[0].title, "Employees");
    // The viewer is held in a global, so it is closed here and the global must be null again
    // afterwards.
    HMHELPMANAGER_HMSHUTDOWN(UPDATEER_G_HMMAINHELPDATA);
    EXPECT_EQ(UPDATEER_G_HMMAINHELPDATA, nullptr);
}

}  // namespace
