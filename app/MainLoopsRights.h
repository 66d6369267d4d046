// The login's rights over the menu commands (part of the MainLoops module).
#pragma once

#include "platform/MacTypes.h"

// Edit > Find and Replace… (its key, Command-F, finds an employee on the tabs with a list).
constexpr SmallInt kEditFindItem = 8;

namespace mainloops {
// Whether the run signed in with full access (or without passwords): neither
// the restricted user's nor the time-card user's password.
bool FullAccessLogin();
// Whether the signed-in login may use the command (menu id and item): one
// table (app/MainLoopsRights.cpp) holds what each command needs, full access
// or access bits of the Security page. The menu bar's states and the command
// dispatcher (menus, Command keys and the wizards' menus) both read it.
bool CommandAllowed(SmallInt menuID, SmallInt item);
// True (and the refusal shown) when the login may not use the command.
bool RefuseCommand(SmallInt menuID, SmallInt item);
// Dims every command of the menus that the login may not use.
void DimRefusedCommands();
// The menu choice of a Command key, as MenuKey gives it. The key of a command
// the login may not use (dimmed for it) chooses nothing and is refused with
// the message, as the command is from its menu.
long MenuKeyForLogin(SmallInt ch);

// The commands reached beside the menus (a tab's items and icons, the
// pop-ups, the list, the wizards' buttons, the windows of the start-up). The
// rights table says what each needs, as it does for the menu commands.
enum class Door : SmallInt {
    EmployeeLists,        // the list pop-up's New Employee List…, Add Employees to List…, Add to List, Remove from List
    ChangeEmployee,       // Rename Employee…, Delete Employee… (the Employees tab's Delete)
    AccountingLinkSetup,  // Link Accounts, Assign Columns, Posting Setup, the payroll wizard's posting pages
    CheckForUpdates,      // the updater (Check for Updates…, the start wizard's button, the start-up offer)
    PaymentHistory,       // the payment history (the 941 and state liabilities)
    ProgramSettings,      // a setting of the program for every login ("Don't ask again", "Don't show…")
    EmployeeFile,         // an employee's own file (the Process Payroll tab's Add to File), as the Employees tab
    CompanyTaxRates,      // the company's acceptance of the year's tax rates, as Edit > Update Rates…
};
// Whether the signed-in login may use the door.
bool DoorAllowed(Door door);
// True (and the refusal shown) when the login may not use the door.
bool RefuseDoor(Door door);
// Whether the login may use the icon command of a tab's icon bar (1000 to
// 2199, by the tab that owns the range, and the command itself).
bool IconCommandAllowed(SmallInt command);
// The one refusal of every door (menus, Command keys, tabs, icons, pop-ups,
// buttons, the preferences), shown: for a caller that has found the login
// may not go on.
inline constexpr const char* kRefusalText = "You don't have security access to this feature.";
void ShowRefusal();
}  // namespace mainloops
