// The login's rights at every door beside the menus: each button, icon,
// pop-up entry and Command key of the program that leads to a command which
// writes a file, tried in a whole run of the program by a restricted login
// with no boxes, one with only "The Employees tab" and one with only "The
// Liabilities tab". A login the rights table refuses gets the refusal (and
// nothing of the command opens) or finds the control dimmed; a login it lets
// through finds the control there to use.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "app/NewPrefsPasswords.h"
#include "app/NewPrefsStorage.h"
#include "platform/Menus.h"
#include "tests/app/ProgramRunFixture.h"
#include "ui/MyIconUtils.h"

namespace {

using namespace programrun;

constexpr const char* kCommandRefusal = "Sorry, but you don't have security access to that command.";
constexpr const char* kScreenRefusal = "Sorry, but you don't have security access to that screen.";

constexpr SmallInt kStartWizardDialog = 22000;
constexpr SmallInt kDateDialog = 19002;  // the pay period's last day, before the payroll wizard
constexpr SmallInt kPayrollWizardDialog = 22010;
constexpr DialogItemIndex kPayrollWizardCloseItem = 15;

constexpr LongInt kEmployeesBit = 1 << 1, kLiabilitiesBit = 1 << 3;

struct Login {
    const char* name;
    LongInt bits;
};
const Login kNoBoxes{"no boxes", 0};
const Login kEmployeesOnly{"The Employees tab only", kEmployeesBit};
const Login kLiabilitiesOnly{"The Liabilities tab only", kLiabilitiesBit};
const Login kLogins[] = {kNoBoxes, kEmployeesOnly, kLiabilitiesOnly};

// Where a door is: the start wizard (the login's first window), the payroll
// wizard the start wizard opens, or the Process Payroll tab (the tab every
// login may open).
// A tab button of the start wizard leaves it (a refused tab leaves the main
// window on the tab it showed): tried after the start wizard's other doors.
enum class Place { StartWizard, PayrollWizard, StartWizardTab, ProcessPayrollTab };
// How a refused door shows it.
enum class Shows { Refusal, Dimmed };

struct Door {
    const char* name;
    Place place;
    LongInt opensWith;  // the boxes that open it (-1: the full-access login only)
    Shows refused;
    // The steps of a person using the door (the press of a pop-up entry,
    // the click of a button or icon, a Command key).
    std::function<void(platform::ScriptedUser&)> use;
    // For a pop-up entry: whether it is enabled when the pop-up opens.
    std::function<bool()> enabled = nullptr;
    // For a pop-up entry: dimmed for every login where the run tries it
    // (Add to List of an employee on the list, Remove from List of the
    // Master List).
    bool dimmedThere = false;
};

// The icon button of a command in the main window.
Point IconPoint(SmallInt command) {
    for (CustomIconHndl b = MYICONUTILS_G_FIRSTICON; b; b = (**b).next)
        if ((**b).window == EZWindow() && (**b).commandNumber == command) return GlobalCentre(EZWindow(), (**b).rect);
    ADD_FAILURE() << "no icon of command " << command << " in the main window";
    return Point{0, 0};
}

// The employee lists' pop-up (item 4 of every tab with the list) and its entries.
constexpr DialogItemIndex kListsPopupItem = 4;
constexpr SmallInt kListsSeparator = 7;
bool ListEntryEnabled(SmallInt entry) {
    return IsMenuItemEnabled(GLOBALVARIABLES_NEWP7MENUS[kEmployeeListsPopupSlot], entry);
}
// A press on the pop-up that lets go on the entry: a dimmed entry chooses nothing.
Door ListEntry(const char* name, SmallInt entry, LongInt opensWith, bool dimmedThere = false) {
    return Door{name, Place::ProcessPayrollTab, opensWith, Shows::Dimmed,
                [entry](platform::ScriptedUser& user) { user.pressItemChoosing(kListsPopupItem, entry); },
                [entry] { return ListEntryEnabled(entry); }, dimmedThere};
}

const std::vector<Door>& Doors() {
    static const std::vector<Door> doors = {
        {"start wizard: Check for Updates", Place::StartWizard, -1, Shows::Refusal,
         [](platform::ScriptedUser& user) { user.clickItem(9); }},
        {"start wizard: Accounting Links", Place::StartWizard, -1, Shows::Refusal,
         [](platform::ScriptedUser& user) { user.clickItem(11); }},
        {"start wizard: Company", Place::StartWizardTab, -1, Shows::Refusal,
         [](platform::ScriptedUser& user) { user.clickItem(3); }},
        {"payroll wizard: Post Payroll", Place::PayrollWizard, -1, Shows::Refusal,
         [](platform::ScriptedUser& user) { user.clickItem(33); }},
        {"Process Payroll tab: Accounts icon", Place::ProcessPayrollTab, -1, Shows::Refusal,
         [](platform::ScriptedUser& user) { user.clickAt(IconPoint(1307)); }},
        ListEntry("Master List pop-up: New Employee List…", 1, kEmployeesBit),
        ListEntry("Master List pop-up: Add Employees to List…", 2, kEmployeesBit),
        ListEntry("Master List pop-up: Add to List", 3, kEmployeesBit, true),
        ListEntry("Master List pop-up: Remove from List", 4, kEmployeesBit, true),
        ListEntry("Master List pop-up: Rename Employee…", 5, kEmployeesBit),
        ListEntry("Master List pop-up: Delete Employee…", 6, kEmployeesBit),
        {"Command-N (File > New Employee)", Place::ProcessPayrollTab, kEmployeesBit, Shows::Refusal,
         [](platform::ScriptedUser& user) { user.key("cmd-n"); }},
    };
    return doors;
}

// The toolbar tab of the Process Payroll tab.
constexpr SmallInt kProcessPayrollToolbarTab = 5;

bool Opens(const Door& door, const Login& login) {
    return door.opensWith >= 0 && (login.bits & door.opensWith) == door.opensWith;
}

class DoorRights : public ProgramRun {
protected:
    void TearDown() override {
        GLOBALVARIABLES_THESECURITY = SecurityRec{};
        ProgramRun::TearDown();
    }
    std::string lastAlertText() const {
        const platform::ShownAlert* alert = user.lastAlert();
        return alert && !alert->texts.empty() ? alert->texts.front() : std::string();
    }
    // Answers what is in front until the start wizard is, then goes on.
    void backToStartWizard(std::function<void()> next, int left = 12) {
        user.then([this, next, left] {
            const bool alert = user.describeScreen().find("(alert ") != std::string::npos;
            const SmallInt front = user.frontDialogID();
            if (!alert && front == kStartWizardDialog) {
                next();
                return;
            }
            ASSERT_GT(left, 0) << user.describeScreen();
            if (alert)
                user.alertButton(1);
            else if (front == kPayrollWizardDialog)
                user.clickItem(kPayrollWizardCloseItem);
            backToStartWizard(next, left - 1);
        });
    }
    // The doors of a place tried by the login, in the order of the table.
    std::vector<std::function<void()>> tryDoors(Place place, const Login& login) {
        std::vector<std::function<void()>> steps;
        for (const Door& door : Doors()) {
            if (door.place != place) continue;
            const bool opens = Opens(door, login);
            if (door.refused == Shows::Dimmed) {
                // The press opens the pop-up; a dimmed entry chooses nothing
                // (an entry the login may use is not chosen here: the press
                // lets go on the separator below the entries).
                steps.push_back([this, &door, opens] {
                    const std::size_t before = platform::ShownAlerts().size();
                    if (opens)
                        user.pressItemChoosing(kListsPopupItem, kListsSeparator);
                    else
                        door.use(user);
                    user.then([this, &door, opens, before] {
                        SCOPED_TRACE(door.name);
                        EXPECT_EQ(door.enabled(), opens && !door.dimmedThere);
                        EXPECT_EQ(platform::ShownAlerts().size(), before);
                        EXPECT_EQ(user.frontWindow(), EZWindow()) << user.describeScreen();
                    });
                });
            } else if (!opens) {
                steps.push_back([this, &door] {
                    door.use(user);
                    user.waitAlert().then([this, &door] {
                        SCOPED_TRACE(door.name);
                        const std::string text = lastAlertText();
                        EXPECT_TRUE(text == kCommandRefusal || text == kScreenRefusal) << text;
                    });
                    user.alertButton(1);
                });
            }
        }
        return steps;
    }
};

// Every door of the table, for every restricted login: one run of the
// program for each login, which signs in at the start wizard.
TEST_F(DoorRights, EveryDoorAsksTheRightsTable) {
    for (const Login& login : kLogins) {
        SCOPED_TRACE(login.name);
        const bool first = &login == &kLogins[0];
        if (!first) NewProcess();
        user.clear();
        if (first) {
            user.waitAlert().alertButton(1);  // install a new payroll folder
            user.waitDialog(kAgreementDialog).clickItem(2);
            FormsProgramMissing(user);
        } else {
            FormsProgramMissingIfSaid(user);
        }
        user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
        if (first) user.waitAlert().alertButton(2);  // this year's tax rates: Accept
        user.waitDialog(735).type("payclerk").key("return");
        ClosePaymentHistory(user);
        user.waitDialog(19004).clickItem(2);
        if (first) user.waitAlert().alertButton(1);  // this year's holiday dates: Update Now
        user.waitDialog(kStartWizardDialog);

        std::vector<std::function<void()>> steps;
        steps.push_back([&login] {
            GLOBALVARIABLES_THESECURITY.signedIn = true;
            GLOBALVARIABLES_THESECURITY.accessBits = login.bits;
        });
        for (auto& s : tryDoors(Place::StartWizard, login)) steps.push_back(s);
        // The payroll wizard: its first page, then its doors; it goes back to
        // the start wizard when closed.
        steps.push_back([this] { user.clickItem(2).waitDialog(kDateDialog).clickItem(1).waitDialog(kPayrollWizardDialog); });
        for (auto& s : tryDoors(Place::PayrollWizard, login)) steps.push_back(s);
        // The stages after it that the login may not open say so too, a
        // stage it may open is closed, and what the end of the run asks is
        // answered: back on the start wizard, the Process Payroll tab from
        // the toolbar, with an employee's check shown.
        std::vector<std::function<void()>> tabSteps = tryDoors(Place::StartWizardTab, login);
        tabSteps.push_back([this] { user.clickAt(ToolbarTabPoint(kProcessPayrollToolbarTab)); });
        tabSteps.push_back([this] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeProcessPayroll);
            const SmallInt row = RowOf("Carter, James");
            ASSERT_GE(row, 0);
            clickRow(row);
        });
        for (auto& s : tryDoors(Place::ProcessPayrollTab, login)) tabSteps.push_back(s);
        // Quit, also when checks the payroll wizard queued are waiting.
        tabSteps.push_back([this] { user.menu(kFileMenu, kQuitItem).parse("if alert 1017\nalert button 1\nend\n"); });
        steps.push_back([this, tabSteps] { backToStartWizard([this, tabSteps] { Steps(tabSteps); }); });
        Steps(steps);
        runToEnd();
        if (HasFatalFailure()) return;
    }
}

// The windows of the start-up: a restricted login sees the payment
// history (the Liabilities tab's 941 and state liabilities) only with "The
// Liabilities tab", and then cannot turn the window off for everybody; the
// offer to check for updates (which starts the updater, and whose "Don't
// ask again" is a setting for everybody) is made to the full-access login
// alone. The login signs in with its own password at start.
TEST_F(DoorRights, TheStartUpShowsARestrictedLoginOnlyWhatItMayOpenAndChangesNoSetting) {
    // A first start with full access, quit at once.
    FirstStart();
    user.menu(kFileMenu, kQuitItem);
    runToEnd();
    if (HasFatalFailure()) return;

    struct Case {
        const Login& login;
        bool paymentHistory;
    };
    const Case cases[] = {{kNoBoxes, false}, {kEmployeesOnly, false}, {kLiabilitiesOnly, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login.name);
        // The passwords and the restricted login's boxes, as the Security page stores them.
        NewProcess();
        ASSERT_TRUE(LocatePayrollFolders());
        ASSERT_TRUE(LoadProgramDefaults());
        ASSERT_TRUE(MAINLOOPS_LOADSUPPLPREFS());
        ASSERT_TRUE(newprefs::SetPassword(newprefs::PasswordRole::FullAccess, "boss"));
        ASSERT_TRUE(newprefs::SetPassword(newprefs::PasswordRole::Restricted, "clerk"));
        ASSERT_TRUE(newprefs::SetPassword(newprefs::PasswordRole::TimeCard, "clock"));
        TheDefaults().prefFlags &= ~(LongInt(1) << pfNoPassword);
        GLOBALVARIABLES_THESECURITY.accessBits = c.login.bits;
        ASSERT_EQ(WriteDefaults(false), noErr);

        NewProcess();
        user.clear();
        FormsProgramMissingIfSaid(user);
        user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
        user.waitDialog(735).type("clerk").key("return");
        if (c.paymentHistory) {
            // Shown, with its "Don't show this window at start-up" dimmed: a
            // click on it changes nothing.
            user.waitDialog(kPaymentInquiryDialog).then([this] {
                ControlHandle box = nullptr;
                GetDialogItemAsControl(GetDialogFromWindow(user.frontWindow()), kPayInqDontShow, &box);
                ASSERT_NE(box, nullptr);
                EXPECT_FALSE(IsControlActive(box));
            });
            user.clickItem(kPayInqDontShow).expectItemValue(kPayInqDontShow, 0).clickItem(kPayInqDone);
        }
        // Neither the payment history nor the update offer: the start wizard.
        user.waitDialog(kStartWizardDialog).then([] { EXPECT_TRUE(GLOBALVARIABLES_THESECURITY.signedIn); });
        user.menu(kStartWizardFileMenu, kStartWizardQuitItem);
        runToEnd();
        if (HasFatalFailure()) return;
        // The settings of the program stay as they were.
        NewProcess();
        ASSERT_TRUE(LocatePayrollFolders());
        ASSERT_TRUE(LoadProgramDefaults());
        EXPECT_EQ(TheDefaults().prefFlags & (LongInt(1) << pfNoPaymentInquiry), 0);
        EXPECT_EQ(TheDefaults().prefFlags2 & (LongInt(1) << pf2NoUpdateCheck), 0);
    }
}

}  // namespace
