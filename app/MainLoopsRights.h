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
}  // namespace mainloops
