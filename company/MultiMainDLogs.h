// The employee loaded on the Employees tab: its save (the only full writer of
// an employee file), the naming of a new employee, the main window's employee
// list box and the pay-period employee lists.
#pragma once

#include "platform/Lists.h"
#include "platform/MacTypes.h"

// Writes the loaded employee back to its file, or creates the file of a new
// employee. True when the employee was written; false when the employee
// screen refused its values or the naming dialog was cancelled, and then
// nothing has been written.
bool MULTIMAINDLOGS_SAVEEMPDATA();
// The pay run takes its hours from the time cards (File menu item 11).
extern bool MULTIMAINDLOGS_IMPORTFROMTC;
// Gives up the loaded employee when the Employees tab closes: with unsaved
// changes, caution alert 1000 asks first (1 save, 2 don't save, 3 cancel).
// False when the user cancelled or the save was refused; the employee then
// stays loaded with its changes.
bool MULTIMAINDLOGS_CLOSEEMPDATA();
// Asks for a usable name of a new employee (dialog 615). err is the result
// of the existence test of name (0: a file of that name exists). True with
// the accepted name in name; false when cancelled. flag is not used.
bool MULTIMAINDLOGS_GETNEWNAME(Str255& name, SmallInt err, bool& flag);

// Fills the list box `list` (made when nil) from the current employee list
// file (DefaultBlock file-name entry 2, employees folder): one row per entry,
// the name with a leading character 3 when its file is missing or a carriage
// return when the employee is terminated or inactive; the rows of the loaded
// file name are selected; mode 1 puts "New Employee Settings" on top, modes
// 10 and 11 also "Employee List Settings". dialog is the window that holds
// the list box in its item `item` (not used until the window layer draws it).
void BuildEmpsList(ListHandle& list, void* dialog, SmallInt mode, SmallInt item);

// Enters name into the list of pay period `period` (creating the list file;
// a list made here that cannot take the name goes again). The result is the
// first failure, or noErr.
OSErr MULTIMAINDLOGS_INSERTNAMEINLIST(const Str255& name, SmallInt period);
// Removes the first entry equal to name from the list of pay period `period`
// (a missing list is no failure). The result is the first failure, or noErr.
OSErr MULTIMAINDLOGS_REMOVENAMEFROMLIST(const Str255& name, SmallInt period);

// The markers a row of the employee list box may begin with.
constexpr uint8_t kRowMissingMarker = 3;
constexpr uint8_t kRowInactiveMarker = 13;
inline constexpr const char* kEmployeeListSettingsRow = "Employee List Settings";

namespace multimaindlogs {
// The file name of a new employee from the name typed in the name field:
// "First Last" becomes "Last, First" (the last blank that is not the final
// character splits it); ESC and ":" and every other control character become "-".
Str255 FileNameFromTypedName(const Str255& typed);
// The text of the name field (item 20) as the save reads it. Until the
// employee screen exists, tests and callers set it here.
Str255& NameFieldText();
}  // namespace multimaindlogs
