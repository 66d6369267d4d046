// The login's rights over the menu commands: a command that changes the
// books or the company's settings, or shows the data of a tab the login may
// not open, is dimmed in the menu bar and refused when chosen, by menu, by
// Command key and from the wizards' menus alike, for the restricted user
// without the access bits it needs and for the time-card user; a login with
// full access (or a run without passwords) may use every one.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/app/MenuFixture.h"
#include "app/MainLoopsRights.h"

namespace {

constexpr SmallInt kActivitiesMenu = 15003;
constexpr SmallInt kUtilitiesMenuID = 15004;
constexpr SmallInt kLinkAccountsMenu = 15010;  // the first accounting link's menu
constexpr SmallInt kStartWizardFileMenu = 9099;
constexpr const char* kRefusal = "You don't have security access to this feature.";

constexpr LongInt kEditBit = 1 << 0, kEmployeesBit = 1 << 1, kReportsBit = 1 << 2, kLiabilitiesBit = 1 << 3;
constexpr LongInt kEveryBit = kEditBit | kEmployeesBit | kReportsBit | kLiabilitiesBit;

struct Command {
    const char* name;
    SmallInt menu;
    SmallInt item;
    LongInt opensWith;  // the access bits that open it to the restricted user; -1: full access only
};
const Command kCommands[] = {
    {"File > Backup", kFileMenu, 18, -1},
    {"File > Restore", kFileMenu, 19, -1},
    {"File > Create Direct Deposit File", kFileMenu, 16, -1},
    {"File > Import Employees or Hours", kFileMenu, 10, kEmployeesBit},
    {"File > Print Mailing Labels", kFileMenu, 15, kEmployeesBit},
    {"File > Post Payroll Liabilities", kFileMenu, 14, kLiabilitiesBit},
    {"Edit > Find and Replace", kEditMenu, kEditFindItem, kEditBit | kEmployeesBit},
    {"Edit > Update Rates", kEditMenu, 9, kEditBit | kEmployeesBit},
    {"Edit > Error Checking Rules", kEditMenu, 11, kEditBit},
    {"Edit > Direct Deposit Setup", kEditMenu, 13, kEditBit},
    {"Activities > Look-up Tables", kActivitiesMenu, 1, kEditBit},
    {"Utilities > Edit Check Form", kUtilitiesMenuID, 1, kEditBit},
    {"Utilities > Check Stock Setup", kUtilitiesMenuID, 2, kEditBit},
    {"Utilities > Close Out Year", kUtilitiesMenuID, 7, -1},
    {"Utilities > Payment History", kUtilitiesMenuID, 9, kLiabilitiesBit},
    {"Utilities > Employee Evaluations", kUtilitiesMenuID, 11, kEmployeesBit},
    {"Reports > New EZ Report", kReportsMenu, 1, kEditBit | kReportsBit},
    {"Reports > Edit Report", kReportsMenu, 3, kEditBit | kReportsBit},
    {"Reports > Print Report", kReportsMenu, 7, kReportsBit},
    {"Reports > Send Reports to Accountant", kReportsMenu, 9, kEditBit | kReportsBit},
    {"Accounting > Link Accounts", kLinkAccountsMenu, 1, -1},
    {"Start wizard > Backup", kStartWizardFileMenu, 9, -1},
    {"Start wizard > Restore", kStartWizardFileMenu, 10, -1},
};
// Commands open to every login.
const Command kOpenCommands[] = {
    {"File > Page Setup", kFileMenu, 13, 0},
    {"File > Quit", kFileMenu, kQuitItem, 0},
    {"Edit > Copy", kEditMenu, 4, 0},
    {"Activities > Time Cards", kActivitiesMenu, 3, 0},
    {"Utilities > Print Time Cards", kUtilitiesMenuID, 4, 0},
    {"Process > Print Check", kProcessMenu, 1, 0},
};

class MenuRights : public MenuFixture {
protected:
    void TearDown() override {
        GLOBALVARIABLES_THESECURITY = SecurityRec{};
        GLOBALVARIABLES_SECONDARYSEC = SecurityRec{};
        MenuFixture::TearDown();
    }
    // Whether the last alert shown is the refusal.
    static bool lastIsRefusal() {
        if (platform::ShownAlerts().empty()) return false;
        for (const std::string& t : platform::ShownAlerts().back().texts)
            if (t == kRefusal) return true;
        return false;
    }
    static void restricted(LongInt bits) {
        GLOBALVARIABLES_THESECURITY.signedIn = true;
        GLOBALVARIABLES_THESECURITY.accessBits = bits;
    }
};

// Which login may use which command, by the access bits it holds.
TEST_F(MenuRights, EachCommandNeedsItsRightsWhateverElseTheLoginHolds) {
    for (const Command& c : kCommands) {
        SCOPED_TRACE(c.name);
        GLOBALVARIABLES_THESECURITY = SecurityRec{};
        EXPECT_TRUE(mainloops::CommandAllowed(c.menu, c.item)) << "full access";
        restricted(0);
        EXPECT_FALSE(mainloops::CommandAllowed(c.menu, c.item)) << "every box off";
        restricted(kEveryBit);
        EXPECT_EQ(mainloops::CommandAllowed(c.menu, c.item), c.opensWith >= 0) << "every box on";
        if (c.opensWith > 0) {
            restricted(c.opensWith);
            EXPECT_TRUE(mainloops::CommandAllowed(c.menu, c.item)) << "its own boxes";
            // Any one of its boxes missing keeps it closed.
            for (LongInt bit = 1; bit <= kLiabilitiesBit; bit <<= 1) {
                if (!(c.opensWith & bit)) continue;
                restricted(kEveryBit & ~bit);
                EXPECT_FALSE(mainloops::CommandAllowed(c.menu, c.item)) << "without bit " << bit;
            }
        }
        // The time-card user holds no right, whatever the main set's bits.
        GLOBALVARIABLES_THESECURITY = SecurityRec{};
        GLOBALVARIABLES_THESECURITY.accessBits = kEveryBit;
        GLOBALVARIABLES_SECONDARYSEC.signedIn = true;
        EXPECT_FALSE(mainloops::CommandAllowed(c.menu, c.item)) << "time-card user";
        GLOBALVARIABLES_SECONDARYSEC = SecurityRec{};
    }
    restricted(0);
    for (const Command& c : kOpenCommands) EXPECT_TRUE(mainloops::CommandAllowed(c.menu, c.item)) << c.name;
}

// An icon that runs a menu command asks what the command asks, for every
// login: the Reports tab's icons and the Reports menu's commands.
TEST_F(MenuRights, AnIconAsksWhatItsMenuCommandAsks) {
    const struct {
        SmallInt icon;
        SmallInt item;  // of the Reports menu
    } pairs[] = {{1402, 1}, {1400, 1}, {1401, 1}, {1407, 1}, {1403, 3}, {1408, 3},
                 {1404, 5}, {1405, 6}, {1406, 7}, {1409, 9}};
    for (LongInt bits = 0; bits <= kEveryBit; ++bits) {
        restricted(bits);
        for (const auto& p : pairs)
            EXPECT_EQ(mainloops::IconCommandAllowed(p.icon), mainloops::CommandAllowed(kReportsMenu, p.item))
                << "icon " << p.icon << " bits " << bits;
    }
    GLOBALVARIABLES_THESECURITY = SecurityRec{};
    for (const auto& p : pairs) EXPECT_TRUE(mainloops::IconCommandAllowed(p.icon)) << "full access, icon " << p.icon;
}

// With every box off the restricted user finds the commands dimmed on the
// tab he works on, and choosing one anyway (a script, a key) is refused
// with a message: nothing of the command opens.
TEST_F(MenuRights, ARestrictedUserFindsTheCommandsDimmedAndRefused) {
    // Full access: the tab decides alone (the login is the same for the whole run).
    for (SmallInt mode : {kModeProcessPayroll, kModeEmployees}) {
        GLOBALVARIABLES_G_CURRENTMODE = mode;
        setRows({"New Employee Settings", "Baker, Ann"}, 1);
        MAINLOOPS_NEWCHECKMENUS();
        for (const auto& [k, item] : std::vector<std::pair<int, SmallInt>>{{1, 16}, {1, 18}, {1, 19}, {2, 9}, {2, 11}})
            EXPECT_TRUE(IsMenuItemEnabled(slot(k), item)) << "mode " << mode << " menu slot " << k << " item " << item;
    }
    for (SmallInt mode : {kModeProcessPayroll, kModeEmployees}) {
        GLOBALVARIABLES_G_CURRENTMODE = mode;
        setRows({"New Employee Settings", "Baker, Ann"}, 1);
        restricted(0);
        MAINLOOPS_NEWCHECKMENUS();
        const std::vector<std::pair<int, SmallInt>> dimmed = {
            {1, 10}, {1, 15}, {1, 16}, {1, 18}, {1, 19}, {2, 8}, {2, 9}, {2, 11}, {2, 13},
            {kUtilitiesSlot, 1}, {kUtilitiesSlot, 2}, {kUtilitiesSlot, 7}, {kUtilitiesSlot, 9}};
        for (const auto& [k, item] : dimmed)
            EXPECT_FALSE(IsMenuItemEnabled(slot(k), item)) << "mode " << mode << " menu slot " << k << " item " << item;
    }

    restricted(0);
    for (const Command& c : kCommands) {
        SCOPED_TRACE(c.name);
        const std::size_t before = platform::ShownAlerts().size();
        user.alertButton(1);
        choose(c.menu, c.item);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        ASSERT_EQ(platform::ShownAlerts().size(), before + 1);
        EXPECT_TRUE(lastIsRefusal());
    }
}

// Command-F is the key of Edit > Find: the tabs with an employee list open
// Find Employee with it, and a login without the rights of Edit > Find is
// refused there as in the menu.
TEST_F(MenuRights, CommandFIsRefusedAsEditFindIs) {
    GLOBALVARIABLES_G_CURRENTMODE = kModeProcessPayroll;
    setRows({"Baker, Ann", "Clark, Bo"}, 0);
    restricted(kEmployeesBit | kReportsBit | kLiabilitiesBit);
    user.key("cmd-f").alertButton(1);
    for (int i = 0; i < 50 && !user.finished(); ++i) MAINLOOPS_NEWMAIN();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_TRUE(lastIsRefusal());
    EXPECT_EQ(selectedRow(), 0);
}

// The Command key of a command dimmed for the login is refused with the
// message, as the command is from its menu; a command dimmed for everybody
// (nothing to save) takes its key silently, and a login with the rights
// reaches the command.
TEST_F(MenuRights, TheKeyOfACommandTheLoginMayNotUseSaysTheRefusal) {
    struct Case {
        const char* what;
        const char* key;
        bool restrictedUser;  // else the time-card user
        LongInt bits;
        bool refused;
    };
    const Case cases[] = {
        {"Command-N, no boxes", "cmd-n", true, 0, true},
        {"Command-N, Liabilities only", "cmd-n", true, kLiabilitiesBit, true},
        {"Command-N, the time-card user", "cmd-n", false, 0, true},
        {"Command-S, nothing to save", "cmd-s", true, 0, false},
    };
    GLOBALVARIABLES_G_CURRENTMODE = kModeProcessPayroll;
    setRows({"Baker, Ann", "Clark, Bo"}, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GLOBALVARIABLES_THESECURITY = SecurityRec{};
        GLOBALVARIABLES_SECONDARYSEC = SecurityRec{};
        if (c.restrictedUser)
            restricted(c.bits);
        else
            GLOBALVARIABLES_SECONDARYSEC.signedIn = true;
        const std::size_t before = platform::ShownAlerts().size();
        user.clear();
        user.key(c.key);
        if (c.refused) user.alertButton(1);
        for (int i = 0; i < 50 && !user.finished(); ++i) MAINLOOPS_NEWMAIN();
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        ASSERT_EQ(platform::ShownAlerts().size(), before + (c.refused ? 1 : 0));
        if (c.refused) { EXPECT_TRUE(lastIsRefusal()); }
        EXPECT_EQ(selectedRow(), 0);
    }
}

}  // namespace
