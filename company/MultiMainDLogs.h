// The employee loaded on the Employees tab: its save (the only full writer of
// an employee file), the naming of a new employee, the main window's employee
// list box and the pay-period employee lists.
#pragma once

#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Lists.h"
#include "platform/MacTypes.h"

// Writes the loaded employee back to its file, or creates the file of a new
// employee. True when the employee was written; false when the employee
// screen refused its values or the naming dialog was cancelled, and then
// nothing has been written. A new employee's file is told with the lists it
// joined; with tellWritten (the Save command, its key and the tab's Save
// icon) the rewrite of an employee's or a template's file is told too.
bool MULTIMAINDLOGS_SAVEEMPDATA(bool tellWritten = false);
// The pay run takes its hours from the time cards (File menu item 11).
extern bool MULTIMAINDLOGS_IMPORTFROMTC;
// The pay run's hours-import file is the accounting program's time report:
// each check loaded takes the hours of its employee's rows from it. Set when
// the pay-period ending date is given with the defaults' hours import on.
extern bool MULTIMAINDLOGS_IMPORTTCFROMQB;
// Gives up the loaded employee when the Employees tab closes: with unsaved
// changes, caution alert 1000 asks first (1 save, 2 don't save, 3 cancel).
// False when the user cancelled or the save was refused; the employee then
// stays loaded with its changes.
bool MULTIMAINDLOGS_CLOSEEMPDATA();
// Loads the employee of the selected row of the employee list box, or a new
// untitled employee (newEmployee, or no row selected). previousCell is the
// row of the employee loaded so far (v = -1 for none); its row text is
// refreshed with the status the employee was saved with. False when nothing
// was switched: a cancelled save question, a refused save, or a missing
// employee file (alert 719, which drops that entry from the current list).
bool MULTIMAINDLOGS_SWAPEMPDATA(bool newEmployee, Point previousCell);
// The Employees tab's icon commands 1000 (new), 1001 (delete), 1002
// (supplemental data), 1004 (notes) and 1005 (save); other numbers do nothing.
void MULTIMAINDLOGS_HANDLEEMPLOYEEICONCOMMAND(SmallInt icon);
// Items of an earlier layout of the employee pane: in the current layout
// nothing reaches it, and it does nothing.
void MULTIMAINDLOGS_HANDLEEZEMPS(SmallInt item, EventRecord& event);
// Shows the next review date of the loaded employee in the older pane (no
// such pane exists in the current layout).
void MULTIMAINDLOGS_UPDATEREVIEWDATE();

// The supplemental data dialog (620): phone, contact, ID number, gender,
// birth date, department, ethnic group and the custom fields of the loaded
// employee. True when closed with OK (the loaded records were changed).
bool MULTIMAINDLOGS_GETSUPPLDATA();
// The labels of the ten custom fields (dialog 623), written to the company
// file's 'Efld' 128 on OK.
void MULTIMAINDLOGS_SETUPCUSTOMFIELDS();
// The bonus tax rates of the loaded employee (dialog 653); marks the
// employee changed on OK.
void MULTIMAINDLOGS_SETBONUSTAXRATE();
// The other rate of overtime (overtime true) or double overtime (dialog
// 370), kept in the loaded OTInfoRec. True on OK.
bool MULTIMAINDLOGS_RETURNOTHEROT(bool overtime);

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
// Item 10 of the main window (the Payroll Items and HR tabs) names whose
// settings the tab saves, and is redrawn: the current employee list ("Master
// List (all employees)" for the master list), "New Employees", or the one
// employee named.
enum class SettingsCaption { CurrentList, NewEmployees, Employee };
void ShowSettingsCaption(SettingsCaption whose, const Str255& employee = Str255());
// The caption naming the current employee list.
void ShowCurrentListName();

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
// Enters a name into an employee list of the employee folder by name (made,
// and added to the lists menu, when missing), or takes it out of one (a
// missing list or name is no error).
OSErr InsertNameInNamedList(const Str255& listName, const Str255& name);
OSErr RemoveNameFromNamedList(const Str255& listName, const Str255& name);
// Appends a pay change of today (at 01:01:01) to the loaded employee's list
// (GLOBALVARIABLES_FIRSTPAYCHANGE), which the save writes as 'PycH' records.
void AppendPayChange(LongInt oldCents, LongInt newCents, const Str255& title);
// The file name of a new employee from the name typed in the name field:
// "First Last" becomes "Last, First" (the last blank that is not the final
// character splits it); ESC and ":" and every other control character become "-".
Str255 FileNameFromTypedName(const Str255& typed);
// Any other name made usable as an employee file name the same way (no
// turning round): what an import builds from its fields goes through here.
Str255 CleanFileName(const Str255& name);
// The name the question about unsaved changes gives the employee: a new
// employee's as the name field holds it, when it holds one; else the tab's
// current name.
Str255 UnsavedEmployeeName();
// The text of the name field (item 20) as the save reads it. Until the
// employee screen exists, tests and callers set it here.
Str255& NameFieldText();
// One turn of the modal loop of the employee dialogs: waits for the next
// event and returns the item of `dialog` it chose, 0 for none. Return and Enter choose okItem; Escape and
// Command-W cancelItem unless it is 0; Command-A, C, X, V and Clear edit the text item with the caret (and
// return it), other Command keys choose nothing; clicks go through the help window first; other updates drawn.
DialogItemIndex ModalStep(DialogPtr dialog, DialogItemIndex okItem, DialogItemIndex cancelItem);
// Before an action rewrites the files of the employee loaded on the Employees
// tab: with edits on the tab not yet saved (the tab's own flag), caution alert
// 1000 asks (^1 the action): Save saves them, Don't Save puts the loaded
// employee back on the tab without them. False when the person cancelled or
// the save was refused; nothing was changed then. True at once when the
// Employees tab is not showing or holds no unsaved edits.
bool SettleUnsavedEmployee(const Str255& action);
}  // namespace multimaindlogs
