// Employee lists: the list files and "Payroll Lists", and the commands that
// change them.
//
// An employee list is a file of the employees folder (folder-table slot 1),
// creator 'DivA', type 'PrEz', named after the list ("Master List" names every
// employee). Its data fork is a run of 38-byte EZEntryRec records
// (storage/FileSortUtils.h), no header, in ascending order of the names
// upper-cased with diacritical marks kept, compared byte by byte, a new name
// after any equal ones. The period lists (a pay period's name followed by
// " Employees") are the exception: new employees are appended.
//
// "Payroll Lists" (defaults folder, creator 'DivA', type 'Pdfs') is a run of
// 42-byte FileDefaults records: the list registry.
//
// A name that becomes a file name (an employee's file or its companions, a
// list) passes through the platform's name mapping as one plain name; a name
// that is no plain name is refused and never addresses another folder.
#pragma once

#include <vector>

#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/MacTypes.h"
#include "payrun/QueueUtils.h"  // the queue file's name and type
#include "storage/FileSortUtils.h"

inline constexpr const char* kPayrollListsName = "Payroll Lists";
constexpr OSType kPayrollListsFileType = FourCC("Pdfs");
constexpr OSType kPayrollListsNewFileType = FourCC("PrDf");  // when the new-list command makes it
constexpr ResType kQueueEntryType = FourCC("QEnt");
// Kind codes of FileDefaults.
enum : SmallInt {
    kListedCompany = 1,
    kListedRegister = 2,
    kListedEmployeeList = 3,
    kListedModule = 5,
    kListedCheckForm = 7,
};
// Alerts and dialogs of the list commands.
enum : SmallInt {
    kRemoveFromListAlert = 711,   // answer 1 removes
    kDeleteEmployeeAlert = 267,   // answer 2 deletes
    kReplaceListAlert = 1041,     // answer 2 keeps the dialog open
    kMessageAlert = 1045,
    kNewListDialog = 618,         // texts: the list's name
    kAddEmployeesDialog = 619,    // texts: a name to add, or "*" for all
    kRenameDialog = 801,          // texts: first name, last name
    kRenameHelpItem = 7,          // its help button (icon 10000), also the button's command
    kRenameHelpIcon = 10000,
    kRenameHelpPage = 32,         // its quick-help page
};

// Adds the employee shown on the tab (the tab-data record's title) to the
// current list (DefaultBlock file-name entry 2) in sorted place; nothing when
// the name is already there in capitals. Always true.
bool EZENTRYEDITOR_ADDCURRENTEMPLOYEE();
// Appends the employee to the list of pay period 1 to 9, creating the list
// file when missing.
void EZENTRYEDITOR_ADDEMPLOYEETOPERIODLIST(const Str255& name, SmallInt period);
// The chooser: true when at least one employee was added.
bool EZENTRYEDITOR_ADDANEZENTRY();
bool EZENTRYEDITOR_ADDFILESTOEZENTRY();
// Removes the employee selected in the main window's employee list from the
// current list after confirmation; his files are untouched.
bool EZENTRYEDITOR_REMOVEANEZENTRY();
// Renames the employee selected in list: his file and companions, his queued
// checks and his entries in every list. True when the name really changed.
bool EZENTRYEDITOR_RENAMEENTRY(ListHandle list);
// Deletes the selected employee's files and his entries in every list after
// confirmation.
bool EZENTRYEDITOR_DELETEANEZENTRY();
// Makes a new list after asking its name; with record it is also entered in
// "Payroll Lists". The new list becomes the current list.
bool EZENTRYEDITOR_NEWEZENTRYLIST(bool record);
// The name dialog of the new-list command: the list's file spec and its
// password (always empty: the password items are hidden).
bool EZENTRYEDITOR_SAVEEZLIST(FSSpec& spec, Str255& password);
// The list password is never stored: the program has no use for it and a
// recoverable password is not to be kept. Does nothing.
void EZENTRYEDITOR_ENTEREZENTERPW(const FSSpec& spec, const Str255& password);
// Renames the employee in the queued checks of "Payroll Queue".
void EZENTRYEDITOR_CHECKQUEUERENAME(const Str255& oldName, const Str255& newName);
// Update drawing of a list-editing dialog; nothing calls it.
void EZENTRYEDITOR_DRAWEZEDITDIALOG(void* dialog, ListHandle list);

// ---------------------------------------------------------------------------
// The list files.

// The key of the list order: the name upper-cased, diacritical marks kept.
Str255 EZListKey(const Str255& name);
// Inserts entry into the open list file refNum in sorted place (after equal
// names). With stopAtEqual nothing is written when a name equal in capitals
// stands before that place; *inserted tells whether the entry was written.
// The file is first made one record longer, so that a failure leaves every
// old entry in place. The result is the first failing step's code.
OSErr EZInsertSorted(SmallInt refNum, const EZEntryRec& entry, bool stopAtEqual, bool* inserted = nullptr);
// The same for a "Payroll Lists" record.
OSErr FileDefaultsInsertSorted(SmallInt refNum, const FileDefaults& rec);
// Inserts a new entry into the list file `listName` of the employees folder.
OSErr EZAddToList(const Str255& listName, const Str255& employee, bool stopAtEqual);
// Every entry of a list file of the employees folder, in file order; false
// when the file cannot be opened.
bool EZReadList(const Str255& listName, std::vector<EZEntryRec>& entries);
// The names of the employee lists of the lists menu from item `firstItem`
// on; when the menu does not exist yet, every list file ('PrEz') of the
// employees folder.
std::vector<Str255> EZListNames(bool olderMenu);
// Removes a leading marker (character 3 or 13) of a list row.
Str255 EZStripRowMarker(const Str255& row);
