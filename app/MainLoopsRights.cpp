// The rights of the login over the commands: one table says which menu
// commands a login without full access may use, and beside it which of the
// other doors (a tab's icons and items, the pop-ups, the wizards' buttons,
// the start-up's windows). The menu bar dims what the table refuses, and the
// command dispatcher (menus and Command keys alike), the icon dispatcher and
// each command reached beside them refuse it again, so no path reaches a
// command the table keeps from the login.
#include <algorithm>
#include <vector>

#include "app/MainLoops.h"
#include "app/MainLoopsRights.h"
#include "app/MainMenus.h"
#include "platform/Menus.h"
#include "ui/Utilities.h"

namespace {

// The access bits of the restricted user (the Security page of the preferences).
constexpr LongInt kEditAndReports = LongInt(1) << 0;  // "The Edit and Reports menu commands"
constexpr LongInt kEmployees = LongInt(1) << 1;       // "The Employees tab" (and the tabs of the employees' records)
constexpr LongInt kReports = LongInt(1) << 2;         // "The Reports tab"
constexpr LongInt kLiabilities = LongInt(1) << 3;     // "The Liabilities tab"
// A command that only a login with full access may use, whatever the bits.
constexpr LongInt kFullAccessOnly = LongInt(1) << 31;

// Menus of the menu bar that are not in MainMenus.h.
constexpr SmallInt kActivitiesMenu = 15003;
constexpr SmallInt kModulesMenu = 74;
constexpr SmallInt kOldK7Menu = 15013;
constexpr SmallInt kFirstLinkMenu = 15010;
constexpr SmallInt kLastLinkMenu = 15017;
constexpr SmallInt kInternetMenu = 16000;
constexpr SmallInt kWizardPayrollFileMenu = 9097;
constexpr SmallInt kWizardFileMenu = 9099;
// A rule for every item of its menu.
constexpr SmallInt kEveryItem = 0;

struct CommandRight {
    SmallInt menu;
    SmallInt item;
    LongInt needs;  // the access bits the restricted user must hold, or kFullAccessOnly
};

// The commands that change the books or the company's settings, or show the
// data of a tab that an access bit guards. A command not listed is open to
// every login that reaches the menu bar.
constexpr CommandRight kRights[] = {
    // File.
    {kFileMenu, 1, kEmployees},            // New Employee
    {kFileMenu, 6, kReports},              // Print/View Report Queue
    {kFileMenu, 7, kLiabilities},          // Open Liability Register…
    {kFileMenu, 8, kLiabilities},          // Record Liability Payment…
    {kFileMenu, 10, kEmployees},           // Import Employees… / Import Hours…
    {kFileMenu, 14, kLiabilities},         // Post Payroll Liabilities…
    {kFileMenu, 15, kEmployees},           // Print Mailing Labels… (every employee's name and address)
    {kFileMenu, 16, kFullAccessOnly},      // Create Direct Deposit File… (a bank file of posted checks)
    {kFileMenu, 18, kFullAccessOnly},      // Backup…
    {kFileMenu, 19, kFullAccessOnly},      // Restore… (puts other books in place)
    // Edit.
    {kEditMenu, 8, kEditAndReports | kEmployees},   // Find and Replace… (and Command-F, Find Employee)
    {kEditMenu, 9, kEditAndReports | kEmployees},   // Update Rates… (every employee and posted checks)
    {kEditMenu, 11, kEditAndReports},               // Error Checking Rules…
    {kEditMenu, 13, kEditAndReports},               // Direct Deposit Setup… (the company's bank)
    // Activities.
    {kActivitiesMenu, 1, kEditAndReports},  // Look-up Tables… (the tax tables)
    {kActivitiesMenu, 2, kEmployees},       // Notes…
    {kActivitiesMenu, 5, kEmployees},       // Reminders Calendar… (the employees' dates)
    {kActivitiesMenu, 6, kEmployees},       // Show Reminders Due
    // Utilities (as the menu shows them).
    {kUtilitiesMenu, 1, kEditAndReports},   // Edit Check Form…
    {kUtilitiesMenu, 2, kEditAndReports},   // Check Stock Setup…
    {kUtilitiesMenu, 7, kFullAccessOnly},   // Close Out Year…
    {kUtilitiesMenu, 9, kLiabilities},      // Payment History…
    {kUtilitiesMenu, 11, kEmployees},       // Employee Evaluations…
    // Reports and the pay-history editing menu.
    // Reports: running a report is what "The Reports tab" opens; making or
    // changing one, and sending every employee's figures out, need more.
    {kReportsMenu, kEveryItem, kReports},
    {kReportsMenu, 1, kEditAndReports},     // New EZ Report…
    {kReportsMenu, 3, kEditAndReports},     // Edit Report…
    {kReportsMenu, 9, kEditAndReports},     // Send Reports to Accountant…
    {kPayHistoryMenu, kEveryItem, kEmployees},
    // The check forms (the company's check form), the plug-ins, the registers.
    {kCheckFormMenu, kEveryItem, kEditAndReports},
    {kModulesMenu, kEveryItem, kFullAccessOnly},
    {kRegisterMenu, 2, kLiabilities},
    {kRegisterMenu, 3, kLiabilities},
    {kRegisterMenu, 4, kLiabilities},
    // The accounting link: its set-up (the accounts, the columns, the posting).
    {kFirstLinkMenu + 0, 1, kFullAccessOnly},
    {kFirstLinkMenu + 1, 1, kFullAccessOnly},
    {kFirstLinkMenu + 2, 1, kFullAccessOnly},
    {kOldK7Menu, 1, kFullAccessOnly},
    {kFirstLinkMenu + 4, 1, kFullAccessOnly},
    {kFirstLinkMenu + 5, 1, kFullAccessOnly},
    {kFirstLinkMenu + 6, 1, kFullAccessOnly},
    {kLastLinkMenu, 1, kFullAccessOnly},
    // Check for Updates… (installs a program).
    {kInternetMenu, 1, kFullAccessOnly},
    // The wizards' File menus: import hours, backup and restore.
    {kWizardPayrollFileMenu, 1, kEmployees},
    {kWizardFileMenu, 9, kFullAccessOnly},
    {kWizardFileMenu, 10, kFullAccessOnly},
    // Edit > Bonus Tax Rates… (the company's settings).
    {kEditMenu, kEditBonusTaxRatesItem, kEditAndReports},
};

// The doors beside the menus: each needs what the menu command or the tab it
// stands for needs.
struct DoorRight {
    mainloops::Door door;
    LongInt needs;
};
constexpr DoorRight kDoorRights[] = {
    {mainloops::Door::EmployeeLists, kEmployees},          // the employee lists, as the Employees tab
    {mainloops::Door::ChangeEmployee, kEmployees},         // as the Employees tab's Delete
    {mainloops::Door::AccountingLinkSetup, kFullAccessOnly},
    {mainloops::Door::CheckForUpdates, kFullAccessOnly},   // as Check for Updates…
    {mainloops::Door::PaymentHistory, kLiabilities},       // as Utilities > Payment History…
    {mainloops::Door::ProgramSettings, kFullAccessOnly},   // as the preferences
    {mainloops::Door::EmployeeFile, kEmployees},           // as the Employees tab
    {mainloops::Door::CompanyTaxRates, kEditAndReports | kEmployees},  // as Edit > Update Rates…
};

// The icon bars of the tabs: each range of commands needs what its tab needs
// to open; a command listed alone needs more.
struct IconRight {
    SmallInt first, last;
    LongInt needs;
};
constexpr IconRight kIconRights[] = {
    {1000, 1099, kEmployees},        // the Employees tab
    {1100, 1199, kFullAccessOnly},   // the Company tab
    {1200, 1299, kEmployees},        // the Payroll Items tab
    {1307, 1307, kFullAccessOnly},   // the Process Payroll tab's Accounts (the accounting link's set-up)
    {1400, 1499, kReports},          // the Reports tab
    {1500, 1599, kLiabilities},      // the Liabilities tab
    {1600, 1699, kEmployees},        // the Pay History tab
    {2100, 2199, kEmployees},        // the HR tab
};

// The icons that run a menu command, or do what it does, need what the
// command needs: a command dimmed in its menu is refused at its icon.
struct IconMenuCommand {
    SmallInt command;
    SmallInt menu, item;
};
constexpr IconMenuCommand kIconMenuCommands[] = {
    {1400, kReportsMenu, 1},   // Customize (the reports list), as New EZ Report…
    {1401, kReportsMenu, 1},   // Free-Form (a new report), as New EZ Report…
    {1402, kReportsMenu, 1},   // EZ Report: New EZ Report…
    {1403, kReportsMenu, 3},   // Edit: Edit Report…
    {1404, kReportsMenu, 5},   // Text File: Report to Text File…
    {1405, kReportsMenu, 6},   // Preview: Preview Report
    {1406, kReportsMenu, 7},   // Print: Print Report…
    {1407, kReportsMenu, 1},   // New Bundle, as New EZ Report…
    {1408, kReportsMenu, 3},   // Edit Bundle, as Edit Report…
    {1409, kReportsMenu, 9},   // Accountant: Send Reports to Accountant…
};

// What the login needs for the command (0: nothing).
LongInt NeedsOf(SmallInt menuID, SmallInt item) {
    LongInt needs = 0;
    for (const CommandRight& r : kRights)
        if (r.menu == menuID && (r.item == item || r.item == kEveryItem)) needs |= r.needs;
    return needs;
}

// The access bits the login holds (the time-card user holds none).
LongInt HeldBits() {
    if (GLOBALVARIABLES_SECONDARYSEC.signedIn) return 0;
    return GLOBALVARIABLES_THESECURITY.accessBits;
}

}  // namespace

bool mainloops::FullAccessLogin() {
    return !GLOBALVARIABLES_THESECURITY.signedIn && !GLOBALVARIABLES_SECONDARYSEC.signedIn;
}

namespace {
// Whether the login holds what needs asks.
bool Holds(LongInt needs) {
    if (mainloops::FullAccessLogin()) return true;
    if (needs & kFullAccessOnly) return false;
    return (HeldBits() & needs) == needs;
}
}  // namespace

bool mainloops::CommandAllowed(SmallInt menuID, SmallInt item) { return Holds(NeedsOf(menuID, item)); }

void mainloops::ShowRefusal() { utilities::StopMessage(Str255(kRefusalText)); }

bool mainloops::RefuseCommand(SmallInt menuID, SmallInt item) {
    if (CommandAllowed(menuID, item)) return false;
    ShowRefusal();
    return true;
}

bool mainloops::DoorAllowed(Door door) {
    LongInt needs = 0;
    for (const DoorRight& r : kDoorRights)
        if (r.door == door) needs |= r.needs;
    return Holds(needs);
}

bool mainloops::RefuseDoor(Door door) {
    if (DoorAllowed(door)) return false;
    ShowRefusal();
    return true;
}

bool mainloops::IconCommandAllowed(SmallInt command) {
    LongInt needs = 0;
    for (const IconRight& r : kIconRights)
        if (command >= r.first && command <= r.last) needs |= r.needs;
    for (const IconMenuCommand& c : kIconMenuCommands)
        if (c.command == command) needs |= NeedsOf(c.menu, c.item);
    return Holds(needs);
}

namespace {
// The menu of that id: the program's own copy of it (kept while a tab does
// not show it), else the one installed.
MenuRef MenuOfID(SmallInt menuID) {
    constexpr struct {
        SmallInt menu;
        int slot;
    } kSlots[] = {{kFileMenu, 1},          {kEditMenu, 2},       {kActivitiesMenu, 3},
                  {kUtilitiesMenu, kUtilitiesSlot}, {kCheckFormMenu, kCheckFormSlot},
                  {kRegisterMenu, kRegisterSlot},   {kProcessMenu, kProcessSlot},
                  {kReportsMenu, kReportsSlot},     {kPayHistoryMenu, kPayHistorySlot}};
    for (const auto& s : kSlots)
        if (s.menu == menuID && GLOBALVARIABLES_NEWP7MENUS[s.slot]) return GLOBALVARIABLES_NEWP7MENUS[s.slot];
    return GetMenuHandle(menuID);
}
}  // namespace

long mainloops::MenuKeyForLogin(SmallInt ch) {
    const long choice = MenuKey(ch);
    if (choice != 0 || FullAccessLogin()) return choice;
    // No enabled item has the key: the first item that has it (in the order
    // MenuKey looks) is the command the key stands for.
    const auto upper = [](SmallInt c) { return c >= 'a' && c <= 'z' ? SmallInt(c - 'a' + 'A') : c; };
    const SmallInt want = upper(SmallInt(uint8_t(ch)));
    for (const std::vector<MenuRef>& menus : {platform::MenuBarMenus(), platform::SubmenuList()})
        for (MenuRef menu : menus) {
            for (SmallInt item = 1; item <= CountMenuItems(menu); ++item) {
                SmallInt key = 0;
                GetItemCmd(menu, item, &key);
                if (key == 0 || key == hMenuCmd || upper(key) != want) continue;
                RefuseCommand(GetMenuID(menu), item);
                return 0;
            }
        }
    return 0;
}

void mainloops::DimRefusedCommands() {
    if (FullAccessLogin()) return;
    for (const CommandRight& r : kRights) {
        MenuRef menu = MenuOfID(r.menu);
        if (!menu) continue;
        const SmallInt count = CountMenuItems(menu);
        const SmallInt first = r.item == kEveryItem ? SmallInt(1) : r.item;
        const SmallInt last = r.item == kEveryItem ? count : std::min(r.item, count);
        for (SmallInt item = first; item <= last; ++item)
            if (!CommandAllowed(r.menu, item)) DisableMenuItem(menu, item);
    }
}
