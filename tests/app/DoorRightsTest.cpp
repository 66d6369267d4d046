// The login's rights at every door beside the menus: each button, icon,
// pop-up entry and Command key of the program that leads to a command which
// writes a file, tried in a whole run of the program by a restricted login
// with no boxes, one with only "The Employees tab", one with only "The
// Liabilities tab" and one with only "The Reports tab". A login the rights
// table refuses gets the one refusal (and nothing of the command opens) or
// finds the control dimmed; a login it lets through finds the control there
// to use. Beside them, what a login sees at the start-up and what it leaves
// of the settings every login shares.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/InitUtilsRunEnd.h"
#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "app/NewPrefsPasswords.h"
#include "app/NewPrefs.h"
#include "app/NewPrefsStorage.h"
#include "company/EZEntryEditor.h"
#include "links/QuickBooksLink.h"
#include "platform/Dates.h"
#include "platform/Launch.h"
#include "platform/Menus.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "reports/framework/RListCustom.h"
#include "reports/framework/ReportUtils.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/app/ReminderSessionSteps.h"
#include "ui/MyIconUtils.h"

namespace {

using namespace programrun;

// The one refusal of every door.
constexpr const char* kRefusal = "You don't have security access to this feature.";

constexpr SmallInt kStartWizardDialog = 22000;
constexpr SmallInt kDateDialog = 19002;  // the pay period's last day, before the payroll wizard
constexpr SmallInt kPayrollWizardDialog = 22010;
constexpr DialogItemIndex kPayrollWizardCloseItem = 15;

constexpr LongInt kEditBit = 1 << 0, kEmployeesBit = 1 << 1, kReportsBit = 1 << 2, kLiabilitiesBit = 1 << 3;

struct Login {
    const char* name;
    LongInt bits;
};
const Login kNoBoxes{"no boxes", 0};
const Login kEmployeesOnly{"The Employees tab only", kEmployeesBit};
const Login kLiabilitiesOnly{"The Liabilities tab only", kLiabilitiesBit};
const Login kReportsOnly{"The Reports tab only", kReportsBit};
const Login kLogins[] = {kNoBoxes, kReportsOnly, kEmployeesOnly, kLiabilitiesOnly};

// Where a door is: the start wizard (the login's first window), the payroll
// wizard the start wizard opens, the Process Payroll tab (the tab every
// login may open), the Reports tab (tried by the logins that may open it)
// or the quit. A tab button of the start wizard leaves it (a refused tab
// leaves the main window on the tab it showed): tried after the start
// wizard's other doors.
enum class Place { StartWizard, PayrollWizard, StartWizardTab, ProcessPayrollTab, ReportsTab, Quit };
// How a refused door shows it: the refusal, a dimmed control, or nothing
// offered (a door of the quit: its use answers the offer).
enum class Shows { Refusal, Dimmed, NotOffered };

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
    // For a refused door: the steps that close what it left open (the
    // dialog a button of which was refused), and those that open the window
    // it is in, played before it is used.
    std::function<void(platform::ScriptedUser&)> after = nullptr;
    std::function<void(platform::ScriptedUser&)> before = nullptr;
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

// The Process Payroll tab's Add Item (its icon) on the check shown, with the
// first item in view that is not on the check chosen in its list.
constexpr SmallInt kAddItemDialog = 4101;
constexpr DialogItemIndex kAddItemList = 6, kAddToFileItem = 2, kAddItemCancel = 3;
void OpenAddItem(platform::ScriptedUser& user) { user.clickAt(IconPoint(1300)).waitDialog(kAddItemDialog); }
void ChooseAnItemToAdd(platform::ScriptedUser& user) {
    ListHandle list = GLOBALVARIABLES_G_ADDITEMINPPLIST;
    ASSERT_NE(list, nullptr);
    const Rect view = (*list).rView;
    const SmallInt height = (*list).cellSize.v;
    const Rect item = platform::DialogItemRect(GLOBALVARIABLES_G_ADDITEMINPPDLOG, kAddItemList);
    const SmallInt top = (*list).visible.top;
    for (SmallInt row = top; row < std::min((*list).visible.bottom, LRowCount(list)); ++row) {
        const std::string text = platform::ListCellText(list, Cell{row, 0});
        if (text.empty() || text == "-" || uint8_t(text[0]) == 13) continue;
        user.clickItemAt(kAddItemList, Point{SmallInt(view.top - item.top + (row - top) * height + height / 2),
                                             SmallInt(view.left - item.left + 8)});
        return;
    }
    FAIL() << "no item to add in the visible rows";
}

// An icon of the Reports tab, refused unless the login holds the boxes of
// the Reports menu's command it runs.
Door ReportsIcon(const char* name, SmallInt command) {
    return Door{name, Place::ReportsTab, kEditBit | kReportsBit, Shows::Refusal,
                [command](platform::ScriptedUser& user) { user.clickAt(IconPoint(command)); }};
}

// The chart hand-off of the accounting program and the accounting link's
// chart list, which only a login that may set up the link changes.
constexpr const char* kHandOffName = "COA000000000";  // the sample company's EIN
std::string HandOffPath() {
    SmallInt volume = 0;
    LongInt folder = 0;
    EXPECT_EQ(FindFolder(kOnSystemDisk, kChewableItemsFolderType, kCreateFolder, &volume, &folder), noErr);
    return platform::PathOfDirID(folder) + "/" + kHandOffName;
}
// The hand-off waits, the chart list untouched; then it is taken away (it
// would open its company at the next start without the company choice).
void ExpectHandOffWaits() {
    EXPECT_TRUE(std::filesystem::exists(HandOffPath()));
    std::vector<std::string> accounts;
    links::ReadChartList(accounts);
    EXPECT_TRUE(accounts.empty());
    std::filesystem::remove(HandOffPath());
}

// The report bundle marked "Print this bundle when the program closes".
constexpr SmallInt kClosingBundlesDialog = 269;
constexpr DialogItemIndex kClosingBundlesDontPrint = 2;
void MarkABundleForTheClosing() {
    const std::string record = rlistcustom::StoredRecord(PStr<32>("Deductions Report"), 3, 0);
    ASSERT_EQ(reportutils::ReplaceReportFile(GLOBALVARIABLES_ALTVREFS[3], Str255("Employee Data Summary"),
                                             FourCC("Bndl"), record,
                                             {{FourCC("PrQt"), 128, "IntHandle", std::string(2, '\0')}}),
              noErr);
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
        {"Process Payroll tab: Add Item's Add to File", Place::ProcessPayrollTab, kEmployeesBit, Shows::Refusal,
         [](platform::ScriptedUser& user) {
             ChooseAnItemToAdd(user);
             user.clickItem(kAddToFileItem);
         },
         nullptr, false, [](platform::ScriptedUser& user) { user.waitDialog(kAddItemDialog).clickItem(kAddItemCancel); },
         OpenAddItem},
        ReportsIcon("Reports tab: EZ Report icon (New EZ Report…)", 1402),
        ReportsIcon("Reports tab: Customize icon", 1400),
        ReportsIcon("Reports tab: Accountant icon (Send Reports to Accountant…)", 1409),
        {"Apple event Open Documents of the accounting program's chart hand-off", Place::ProcessPayrollTab, -1,
         Shows::Refusal, [](platform::ScriptedUser& user) { user.appleEvent("aevt", "odoc", {HandOffPath()}); },
         nullptr, false, [](platform::ScriptedUser& user) { user.then(ExpectHandOffWaits); },
         [](platform::ScriptedUser&) { LeaveHandOff(kHandOffName); }},
        {"the report bundles printed when the program closes", Place::Quit, kReportsBit, Shows::NotOffered,
         [](platform::ScriptedUser& user) { user.waitDialog(kClosingBundlesDialog).clickItem(kClosingBundlesDontPrint); }},
    };
    return doors;
}

// The toolbar tabs of the Employees, Process Payroll and Reports tabs.
constexpr SmallInt kEmployeesToolbarTab = 3, kProcessPayrollToolbarTab = 5, kReportsToolbarTab = 6;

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
    // Answers what stands before the payroll wizard (the pay period's last
    // day; the refusal of a page the login may not use) until it is in front.
    void toPayrollWizard(std::function<void()> next, int left = 12) {
        user.then([this, next, left] {
            const bool alert = user.describeScreen().find("(alert ") != std::string::npos;
            if (!alert && user.frontDialogID() == kPayrollWizardDialog) {
                next();
                return;
            }
            ASSERT_GT(left, 0) << user.describeScreen();
            if (alert) {
                EXPECT_EQ(lastAlertText(), kRefusal);
                user.alertButton(1);
            } else {
                user.waitDialog(kDateDialog).clickItem(1);
            }
            toPayrollWizard(next, left - 1);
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
            } else if (door.refused == Shows::NotOffered) {
                // Offered to a login that opens it (and declined); a login
                // it refuses quits without the offer.
                if (opens) steps.push_back([this, &door] { door.use(user); });
            } else if (!opens) {
                if (door.before) steps.push_back([this, &door] { door.before(user); });
                steps.push_back([this, &door] {
                    door.use(user);
                    user.waitAlert().then([this, &door] {
                        SCOPED_TRACE(door.name);
                        const std::string text = lastAlertText();
                        EXPECT_EQ(text, kRefusal);
                    });
                    user.alertButton(1);
                    if (door.after) door.after(user);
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
            MarkABundleForTheClosing();
        });
        for (auto& s : tryDoors(Place::StartWizard, login)) steps.push_back(s);
        // The payroll wizard: its first page, then its doors; it goes back to
        // the start wizard when closed.
        // (A queue an earlier run left may open it on a page the login may
        // not use: passed over with the refusal.)
        steps.push_back([this] { user.clickItem(2); });
        std::vector<std::function<void()>> wizardSteps = tryDoors(Place::PayrollWizard, login);
        // The stages after it that the login may not open say so too, a
        // stage it may open is closed, and what the end of the run asks is
        // answered: back on the start wizard, the Process Payroll tab from
        // the toolbar, with an employee's check shown.
        std::vector<std::function<void()>> tabSteps = tryDoors(Place::StartWizardTab, login);
        tabSteps.push_back([this] { user.clickAt(ToolbarTabPoint(kProcessPayrollToolbarTab)); });
        tabSteps.push_back([this] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeProcessPayroll);
            const SmallInt row = RowOf("Shah, Priya");  // a contractor: items left off the check to add
            ASSERT_GE(row, 0);
            clickRow(row);
        });
        for (auto& s : tryDoors(Place::ProcessPayrollTab, login)) tabSteps.push_back(s);
        // The Reports tab, for a login that may open it.
        if (login.bits & kReportsBit) {
            tabSteps.push_back([this] { user.clickAt(ToolbarTabPoint(kReportsToolbarTab)); });
            tabSteps.push_back([] { ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeReports); });
            for (auto& s : tryDoors(Place::ReportsTab, login)) tabSteps.push_back(s);
        }
        // Quit, also when checks the payroll wizard queued are waiting.
        tabSteps.push_back([this] { user.menu(kFileMenu, kQuitItem).parse("if alert 1017\nalert button 1\nend\n"); });
        for (auto& s : tryDoors(Place::Quit, login)) tabSteps.push_back(s);
        wizardSteps.push_back([this, tabSteps] { backToStartWizard([this, tabSteps] { Steps(tabSteps); }); });
        steps.push_back([this, wizardSteps] { toPayrollWizard([this, wizardSteps] { Steps(wizardSteps); }); });
        Steps(steps);
        runToEnd();
        if (HasFatalFailure()) return;
        EXPECT_TRUE(platform::PrintedPDFs().empty());
    }
}

// The employee-list pop-up's entry that names a list (0: none).
SmallInt ListEntryNamed(const std::string& name) {
    MenuRef lists = GLOBALVARIABLES_NEWP7MENUS[kEmployeeListsPopupSlot];
    for (SmallInt entry = kListsSeparator + 1; lists && entry <= CountMenuItems(lists); ++entry) {
        Str255 text;
        GetMenuItemText(lists, entry, text);
        if (text.utf8() == name) return entry;
    }
    ADD_FAILURE() << "no list " << name << " in the pop-up";
    return 0;
}

// The tab the toolbar highlights.
SmallInt ToolbarTab() {
    ControlHandle tabs = nullptr;
    GetDialogItemAsControl(GLOBALVARIABLES_G_TOOLBARWINDOW, kToolbarTabsItem, &tabs);
    return tabs ? GetControlValue(tabs) : SmallInt(0);
}

constexpr SmallInt kProcessPayrollQuickCalcItem = 18;
constexpr LongInt kOldHolidayYear = 2020;

// The windows of the start-up: a restricted login sees the payment
// history (the Liabilities tab's 941 and state liabilities) only with "The
// Liabilities tab", and then cannot turn the window off for everybody; it
// sees the reminders due (the employees' dates) only with "The Employees
// tab", and its "Don't check reminders at start-up" is not kept; the
// offers to check for updates (which starts the updater, and whose "Don't
// ask again" is a setting for everybody) and to take new holiday dates (a
// setting of the preferences) are made to the full-access login alone; a
// chart of accounts handed off by the accounting program waits for a login
// that may change the accounting links. What the login chooses on its tab
// for settings every login shares (the Quick Calculation box, the employee
// list) is its own: the settings are kept as they were. The main window
// opens on the tab the login may use, highlighted in the toolbar, and stays
// there after a refused tab. The time-card login sees its window alone, and
// the Command key of a command it may not use is refused there. The
// login signs in with its own password at start.
TEST_F(DoorRights, TheStartUpShowsARestrictedLoginOnlyWhatItMayOpenAndChangesNoSetting) {
    // A first start with full access, which makes a second employee list and
    // goes back to the Master List, sets a reminder due today, quit.
    FirstStart();
    std::vector<SessionStep> first = {
        [this] { user.pressItemChoosing(kListsPopupItem, 1).waitDialog(kNewListDialog).type("Managers").key("return"); },
        [this] {
            EXPECT_EQ(TheDefaults().fileNames[kFileEmployeeList].utf8(), "Managers");
            user.pressItemChoosing(kListsPopupItem, ListEntryNamed("Master List"));
        },
        [] { EXPECT_EQ(TheDefaults().fileNames[kFileEmployeeList].utf8(), "Master List"); }};
    for (SessionStep& step : ReminderForTodaySteps(user, "Review")) first.push_back(step);
    first.push_back([this] { user.menu(kFileMenu, kQuitItem); });
    Steps(first);
    runToEnd();
    if (HasFatalFailure()) return;

    struct Case {
        const Login& login;
        const char* password;
        bool remindersDue;
        bool paymentHistory;
        SmallInt firstTab;  // the toolbar tab the main window opens on
    };
    const Login timeCard{"the time-card login", 0};
    const Case cases[] = {{kNoBoxes, "clerk", false, false, kProcessPayrollToolbarTab},
                          {kEmployeesOnly, "clerk", true, false, kEmployeesToolbarTab},
                          {kLiabilitiesOnly, "clerk", false, true, kProcessPayrollToolbarTab},
                          {timeCard, "clock", false, false, 0}};
    std::string handOff;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login.name);
        // The passwords and the restricted login's boxes, as the Security
        // page stores them; holiday dates of an earlier year; the hand-off.
        NewProcess();
        ASSERT_TRUE(LocatePayrollFolders());
        ASSERT_TRUE(LoadProgramDefaults());
        ASSERT_TRUE(MAINLOOPS_LOADSUPPLPREFS());
        ASSERT_TRUE(newprefs::SetPassword(newprefs::PasswordRole::FullAccess, "boss"));
        ASSERT_TRUE(newprefs::SetPassword(newprefs::PasswordRole::Restricted, "clerk"));
        ASSERT_TRUE(newprefs::SetPassword(newprefs::PasswordRole::TimeCard, "clock"));
        TheDefaults().prefFlags &= ~(LongInt(1) << pfNoPassword);
        GLOBALVARIABLES_THESECURITY.accessBits = c.login.bits;
        NEWPREFS_AUTOHOLIDAYS.year = kOldHolidayYear;
        ASSERT_EQ(WriteDefaults(false), noErr);
        handOff = LeaveHandOff(kHandOffName);

        // The hand-off names the company: it is opened without the choice.
        NewProcess();
        user.clear();
        FormsProgramMissingIfSaid(user);
        user.waitDialog(735).type(c.password).key("return");
        if (c.firstTab == 0) {
            // The time-card window alone: no toolbar; its close ends the run.
            user.waitDialog(9000).then([] {
                EXPECT_FALSE(IsWindowVisible(GetDialogWindow(GLOBALVARIABLES_G_TOOLBARWINDOW)));
            });
            // The key of a command it may not use gets the one refusal.
            user.key("cmd-n").waitAlert().then([this] { EXPECT_EQ(lastAlertText(), kRefusal); }).alertButton(1);
            user.clickItem(4);
            RunPayroll();
            EXPECT_TRUE(user.finished()) << user.describeScreen();
        } else {
            if (c.remindersDue) {
                // Shown; "Don't check reminders at start-up" ticked holds for
                // this run alone.
                user.waitDialog(kRemindersDueDialog).clickItem(8).waitAlert().alertButton(1).clickItem(6);
                user.then([] { EXPECT_NE(TheDefaults().prefFlags2 & (LongInt(1) << pf2NoDueReminders), 0); });
            }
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
            // Neither the payment history, nor the update offer, nor the
            // holiday dates: the start wizard.
            user.waitDialog(kStartWizardDialog).then([] { EXPECT_TRUE(GLOBALVARIABLES_THESECURITY.signedIn); });
            // A refused tab (the Company tab) leaves the main window on the
            // tab it opened on, the toolbar highlighting that tab.
            user.clickItem(3).waitAlert().alertButton(1).then([this, &c] {
                EXPECT_EQ(lastAlertText(), kRefusal);
                EXPECT_EQ(ToolbarTab(), c.firstTab);
            });
            // On the Process Payroll tab: the Quick Calculation box off, the
            // second list chosen; a refused tab keeps the highlight there.
            Steps({[this] { user.clickAt(ToolbarTabPoint(kProcessPayrollToolbarTab)); },
                   [this] {
                       ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeProcessPayroll);
                       EXPECT_TRUE(NEWPREFS_QUICKCALC);
                       user.clickItem(kProcessPayrollQuickCalcItem);
                   },
                   [this] { user.pressItemChoosing(kListsPopupItem, ListEntryNamed("Managers")); },
                   [this] { user.clickAt(ToolbarTabPoint(kReportsToolbarTab)).waitAlert().alertButton(1); },
                   [this] {
                       EXPECT_FALSE(NEWPREFS_QUICKCALC);
                       EXPECT_EQ(TheDefaults().fileNames[kFileEmployeeList].utf8(), "Managers");
                       EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeProcessPayroll);
                       EXPECT_EQ(ToolbarTab(), kProcessPayrollToolbarTab);
                       user.menu(kFileMenu, kQuitItem);
                   }});
            runToEnd();
        }
        if (HasFatalFailure()) return;
        // The settings of the program stay as they were; the hand-off waits.
        NewProcess();
        ASSERT_TRUE(LocatePayrollFolders());
        ASSERT_TRUE(LoadProgramDefaults());
        ASSERT_TRUE(MAINLOOPS_LOADSUPPLPREFS());
        EXPECT_EQ(TheDefaults().prefFlags & (LongInt(1) << pfNoPaymentInquiry), 0);
        EXPECT_EQ(TheDefaults().prefFlags2 & (LongInt(1) << pf2NoUpdateCheck), 0);
        EXPECT_EQ(TheDefaults().prefFlags2 & (LongInt(1) << pf2NoDueReminders), 0);
        EXPECT_EQ(LongInt(NEWPREFS_AUTOHOLIDAYS.year), kOldHolidayYear);
        EXPECT_EQ(TheDefaults().fileNames[kFileEmployeeList].utf8(), "Master List");
        EXPECT_EQ(NewPrefsIO(true, true), noErr);
        EXPECT_TRUE(NEWPREFS_QUICKCALC);
        EXPECT_TRUE(std::filesystem::exists(handOff));
        std::vector<std::string> accounts;
        links::ReadChartList(accounts);
        EXPECT_TRUE(accounts.empty());
    }

    // The full-access login is offered the holiday dates and reads the chart.
    NewProcess();
    user.clear();
    FormsProgramMissingIfSaid(user);
    user.waitDialog(735).type("boss").key("return");
    user.waitDialog(kRemindersDueDialog).clickItem(6);
    ClosePaymentHistory(user);
    user.waitDialog(19004).clickItem(2);
    user.waitAlert().alertButton(1);  // new holiday dates: Update Now
    user.waitDialog(kStartWizardDialog).then([this, &handOff] {
        EXPECT_GT(LongInt(NEWPREFS_AUTOHOLIDAYS.year), kOldHolidayYear);
        std::vector<std::string> accounts;
        EXPECT_TRUE(links::ReadChartList(accounts));
        EXPECT_EQ(accounts, std::vector<std::string>{"Sample Checking"});
        EXPECT_FALSE(std::filesystem::exists(handOff));
        user.menu(kStartWizardFileMenu, kStartWizardQuitItem);
    });
    runToEnd();
}

// Tax tables of a previous year: the start names them before anything is
// chosen, and nothing is started or written for the updater before the
// login; after the login the updater is offered to the full-access login
// alone, and the run, which cannot pay with those tables, ends with the
// status of a run without tax tables.
TEST_F(DoorRights, TablesOfAPreviousYearAreNamedAtStartAndTheUpdaterIsOfferedAfterAFullAccessLogin) {
    FirstStart();
    user.menu(kFileMenu, kQuitItem);
    runToEnd();
    if (HasFatalFailure()) return;

    for (const bool fullAccess : {false, true}) {
        SCOPED_TRACE(fullAccess ? "full access" : "restricted");
        NewProcess();
        ASSERT_TRUE(LocatePayrollFolders());
        ASSERT_TRUE(LoadProgramDefaults());
        ASSERT_TRUE(MAINLOOPS_LOADSUPPLPREFS());
        ASSERT_TRUE(newprefs::SetPassword(newprefs::PasswordRole::FullAccess, "boss"));
        ASSERT_TRUE(newprefs::SetPassword(newprefs::PasswordRole::Restricted, "clerk"));
        TheDefaults().prefFlags &= ~(LongInt(1) << pfNoPassword);
        ASSERT_EQ(WriteDefaults(false), noErr);

        NewProcess();
        platform::SetClockForTesting(platform::MacSeconds(2027, 1, 8, 9, 0, 0));
        const fs::path cleanup = fs::path(home()) / ".cache/cleanup-at-startup";
        const fs::path temporary = fs::path(home()) / ".cache/tmp";
        user.clear();
        FormsProgramMissingIfSaid(user);
        user.waitAlert().then([this] {
            EXPECT_NE(lastAlertText().find("previous year's taxes"), std::string::npos) << lastAlertText();
            EXPECT_NE(lastAlertText().find("the taxes of 2026"), std::string::npos) << lastAlertText();
        });
        user.alertButton(1);
        user.waitDialog(kCompanyChoiceDialog).then([&cleanup, &temporary] {
            EXPECT_TRUE(platform::Launches().empty());
            EXPECT_FALSE(fs::exists(cleanup) && !fs::is_empty(cleanup));
            EXPECT_FALSE(fs::exists(temporary / kRivodadiFileName));
        });
        user.clickItem(kChoiceOpenItem);
        user.parse("if alert\nalert button 2\nend\n");  // the year's tax rates: Accept
        user.waitDialog(735).type(fullAccess ? "boss" : "clerk").key("return");
        // The year's rates accepted before the login are not the restricted
        // login's to keep: it is told so.
        if (!fullAccess) user.waitAlert().then([this] { EXPECT_EQ(lastAlertText(), kRefusal); }).alertButton(1);
        user.waitAlert().then([this, fullAccess] {
            EXPECT_NE(lastAlertText().find(fullAccess ? "Please click the \"OK\" button to update"
                                                      : "Only a login with full access"),
                      std::string::npos)
                << lastAlertText();
        });
        user.alertButton(1);
        // The updater, where it is started, is not installed here: said so.
        if (fullAccess) user.waitAlert().alertButton(1);
        const int endRuns = gEndRuns;
        EXPECT_NE(RunPayroll(), 0);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(gEndRuns, endRuns + 1);
        EXPECT_EQ(initutils::EndRunStatus(), initutils::kExitNoTaxTables);
        EXPECT_EQ(platform::Launches().size(), fullAccess ? 1u : 0u);
    }
}

// This year's tax rates accepted when the company opens, before the login:
// the answer is kept for a login that may change the company's tax rates
// (what Edit > Update Rates… needs) and written once it has signed in; a
// login without that right is told so, the company file stays as it was,
// and the question comes back at the next start.
TEST_F(DoorRights, TheYearsTaxRatesAcceptedBeforeTheLoginAreKeptOnlyForALoginThatMayChangeThem) {
    constexpr const char* kCompanyCompanion = "Documents/Zeruvu Varezev/Defaults ƒ/._Sample Company";
    FirstStartPuttingTaxRatesOff();
    runToEnd();
    if (HasFatalFailure()) return;

    const Login updatesRates{"Edit and Reports with the Employees tab", kEditBit | kEmployeesBit};
    for (const Login* login : {&kNoBoxes, &kEmployeesOnly, &updatesRates}) {
        SCOPED_TRACE(login->name);
        const bool keeps = login == &updatesRates;
        NewProcess();
        ASSERT_TRUE(LocatePayrollFolders());
        ASSERT_TRUE(LoadProgramDefaults());
        ASSERT_TRUE(MAINLOOPS_LOADSUPPLPREFS());
        ASSERT_TRUE(newprefs::SetPassword(newprefs::PasswordRole::FullAccess, "boss"));
        ASSERT_TRUE(newprefs::SetPassword(newprefs::PasswordRole::Restricted, "clerk"));
        TheDefaults().prefFlags &= ~(LongInt(1) << pfNoPassword);
        GLOBALVARIABLES_THESECURITY.accessBits = login->bits;
        ASSERT_EQ(WriteDefaults(false), noErr);
        const std::string company = readFile(kCompanyCompanion);

        NewProcess();
        user.clear();
        FormsProgramMissingIfSaid(user);
        user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
        user.waitAlert().alertButton(2);  // this year's tax rates: Accept
        user.waitDialog(735).type("clerk").key("return");
        if (!keeps) user.waitAlert().then([this] { EXPECT_EQ(lastAlertText(), kRefusal); }).alertButton(1);
        user.waitDialog(kStartWizardDialog).then([this] { user.menu(kStartWizardFileMenu, kStartWizardQuitItem); });
        runToEnd();
        if (HasFatalFailure()) return;
        EXPECT_EQ(readFile(kCompanyCompanion) != company, keeps);
    }
}

}  // namespace
