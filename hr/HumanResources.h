// The HR tab of the main window: its six sections (flexible plan, pension,
// paid time off, evaluations, loans, HR forms) on one list of items, of
// which the section shown has its items and buttons showing.
#pragma once

#include <functional>
#include <initializer_list>

#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/Lists.h"
#include "platform/MacTypes.h"

// The five separator controls of the HR tab (nil when the tab is not open).
constexpr int kHRTabSeparators = 5;
extern ControlHandle HUMANRESOURCES_G_HRTABSEPARATORS[kHRTabSeparators];
// The HR sub-tab shown before the current one (-1: none since the tab opened).
extern SmallInt HUMANRESOURCES_G_PREVIOUSHRMODE;

// Leaves the section shown (asking to save its changes) and shows another:
// its buttons, its items and its separator; -1 when the tab closes.
void HUMANRESOURCES_V14SWITCHHRSUBTAB(SmallInt subTab);
// An item hit of the HR tab (items above 8).
void HUMANRESOURCES_V14HANDLEHRTABEVENT(EventRecord& event, SmallInt item);

// The employee list's selection changed: the section shown is loaded for the
// row chosen (after the question about unsaved changes); false when a save
// was refused and the section kept its edits.
bool HUMANRESOURCES_V14HANDLEHREMPLOYEESWITCH();
// Runs a button command of the tab (2100-2199); other numbers do nothing.
void HUMANRESOURCES_HANDLEHUMANRESOURCESICONCOMMAND(SmallInt command);
// The File menu's save command on the tab: saves the section shown. With
// tellWritten (File > Save and its Command key) the set-up written is told
// with its file, as the sections' Save buttons tell it; a save that fails
// or refuses always tells why.
void HUMANRESOURCES_HANDLEHUMANRESOURCESSAVECOMMAND(bool tellWritten = false);
// Before the program quits on the HR tab: unsaved changes of the section shown
// are offered for saving ("Save changes to setup?"); false when the save was
// refused, so that the program keeps running with the section and its edits.
bool HUMANRESOURCES_SAVEBEFOREQUIT();
// After files were put back from a backup: the section shown lets go of its
// edits, unsaved, and reads its row's files again, in place.
void HUMANRESOURCES_RELOADFROMFILES();
// True for a keystroke that edits a text field (typingkeys::KeyEditsText: no Escape, arrow or Command key).
bool HUMANRESOURCES_V14CHECKKEYEVENT(const EventRecord& event);

// The paid-time-off section: vacation, sick and personal hours of the
// current employee, or of the defaults for new employees.
void HUMANRESOURCES_V14LOADPTOSCREEN();
// Saves the section; false (nothing written) when a field does not hold a number.
bool HUMANRESOURCES_V14SAVEPTOSCREEN();
// Copies the fields of the kind shown into its hours record; false when a
// field does not hold a number (the record is then unchanged).
bool HUMANRESOURCES_V14DOWNLOADCURRENTPTO();
void HUMANRESOURCES_V14UPLOADCURRENTPTO();
// This payroll year's hours earned and taken of kind 1, 2 or 4 from the employee's posted checks.
void HUMANRESOURCES_V14DIGOUTPASTHOURS(SmallInt kind, LongInt& earned, LongInt& taken);
// The yearly reset and grant options of the kind shown (dialog 15455): into
// its hours record, true when confirmed; hours that are not numbers are refused.
bool HUMANRESOURCES_V14GETPOTOPTIONS();
// Asks for a date (dialog 9406, ^0 the prompt); true when one was given.
bool HUMANRESOURCES_V14GETOTHERDATE(const Str255& prompt, LongWord& date);
// A date of an earlier year moved into the current year.
void HUMANRESOURCES_SETCURRENTYEAR(LongWord& date);

// The flexible-plan section: the item of each account of the employee or,
// in settings mode, of the company ("Flex Register"), and the balances.
void HUMANRESOURCES_V14LOADFLEXSCREEN();
// Saves the item choices; an employee without a set-up gets one with the
// next free link number and his link record. False when a write failed.
bool HUMANRESOURCES_V14SAVEFLEXSCREEN();
// The deductions of flex accounts 3 to 10 (dialog 15450), into the section's
// items; true when confirmed.
bool HUMANRESOURCES_V14GETADDLFLEXOPTIONS();
// Gives every employee of the list the company's item choices; those without
// a set-up get zero balances and the next free link numbers.
void HUMANRESOURCES_V14UPDATEALLFLEX();
// Closes out the flex register for the employees of the list (after the caution alert).
void HUMANRESOURCES_V14CLOSEOUTFLEX(ListHandle list);
// The engine's windows for the selected employee; the balances are read again.
void HUMANRESOURCES_V14MAKEFLEXPAYMENT();
void HUMANRESOURCES_V14MAKEFLEXCLAIM();
void HUMANRESOURCES_V14SHOWFLEXREGISTER();
// The pension section: columns of the company's titled plans (at most five),
// their items, and for an employee his plans' items and balances.
void HUMANRESOURCES_V14SETUPPENSIONSCREEN();
void HUMANRESOURCES_V14LOADPENSIONSCREEN();
// False (a message shown) when the plans could not be written.
bool HUMANRESOURCES_V14SAVEPENSIONSCREEN();
// The plan titles dialog (15445); true when confirmed and written.
bool HUMANRESOURCES_V14GETPENSIONTITLES();
// A button command of the pension section (2111-2115).
void HUMANRESOURCES_V14PENSIONCOMMAND(SmallInt command);
void HUMANRESOURCES_V14DRAWPENSIONBALANCES();
void HUMANRESOURCES_V14ERASEPENSIONBALANCES();
// The loan section: the held loan set-up of the employee or the company's
// defaults. saveFirst: the fields shown are saved first, without a question
// (another employee chosen); nothing is loaded when that save is refused.
void HUMANRESOURCES_V15LOADLOANMANAGERSCREEN(bool saveFirst);
// False (nothing written, the Save button left enabled) on a bad entry or a failed write.
bool HUMANRESOURCES_V15SAVELOANMANAGERSCREEN();
// Item 124 := item 122 - item 123.
void HUMANRESOURCES_V15HANDLELOANMANAGERBALANCECHANGE();
void HUMANRESOURCES_V15VIEWLOANMANAGERDETAILS();
void HUMANRESOURCES_V15HANDLEADVANCE();
// The evaluations section: the next review, the two pairs of HR dates and
// the history. Set up once when the tab opens (the history list).
void HUMANRESOURCES_V14SETUPEVALUATESCREEN();
void HUMANRESOURCES_V14LOADEVALUATESCREEN();
// Writes the HR dates and the next review (a date field that is empty or not
// a date keeps the stored date); nothing in settings mode. False when the
// employee's file could not be written.
bool HUMANRESOURCES_V14SAVEEVALUATESCREEN();
void HUMANRESOURCES_V14LOADEVALUATELIST();
// A button command of the evaluations section (2131-2136).
void HUMANRESOURCES_V14EVALUATIONSCOMMAND(SmallInt command);
// The HR forms section: the list made (and filled) once when the tab opens, shown with the section.
void HUMANRESOURCES_V16SETUPHRFORMSSCREEN();
void HUMANRESOURCES_V15LOADHRFORMSSCREEN();
// The balances of the section shown (flexible plan or pension), in the main window.
void HUMANRESOURCES_V14DRAWHRBALANCES();
void HUMANRESOURCES_V14ERASEFLEXBALANCES();

// The tab's state (memory only).
struct V14HRTabDataRec {
    SmallInt SelectedRow = 0;
    SmallInt PlanCount = 0;
    SmallInt PTOKind = 1;
    bool SettingsMode = true;
    PStr<32> EmployeeName;
    // The flexible plan's item of each account (-2: none) and its balance in
    // cents (-1: no figure on record), mirrored from the set-up being edited.
    LongInt FlexDeductionItems[20] = {};
    LongInt FlexIncomeItems[20] = {};
    LongInt FlexBalances[20] = {};
    // Where the balance figures are drawn: 1-2 flex, 1-5 pension.
    Rect BalanceRects[20] = {};
    // The evaluations history (item 82): row r is the evaluation of id 128 + r.
    ListHandle EvaluationList = nullptr;
    // The HR forms (item 125): name shown, "4444", form number, identifier.
    ListHandle HRFormsList = nullptr;
};
extern V14HRTabDataRec HUMANRESOURCES_G_HRTABDATA;

namespace hrtab {
// The current employee from the employee list (rows 0 and 1: settings mode).
// The caption above the section names whose settings it saves: the employee,
// or in settings mode the current list, or the new employees when the
// section's settings mode edits their defaults.
void ChooseEmployee(bool settingsForNewEmployees = false);
// An item of the paid-time-off section (55-77); previousValue is the
// control's value before the click.
void HandlePTOItem(EventRecord& event, SmallInt item, SmallInt previousValue);
// An item of the flexible-plan section (19-25).
void HandleFlexItem(SmallInt item);
// An item of the pension section (27-54).
void HandlePensionItem(SmallInt item);
// An item of the loan section (100-124).
void HandleLoanItem(const EventRecord& event, SmallInt item);
// An item of the evaluations section (78-99).
void HandleEvaluationItem(const EventRecord& event, SmallInt item);
// An item of the HR forms section (125-127).
void HandleHRFormsItem(SmallInt item);
// A popup of the main window: its maximum from its menu and its value.
void ShowPopup(SmallInt item, SmallInt value);
// An item popup ("None", a separator, the items): the value showing an item
// index (-1 or -2 for none), and the index the popup shows (-2 for none).
SmallInt PopupValueOf(LongInt index);
SmallInt PopupIndex(SmallInt item);
// Runs draw in the main window's port; the caller's port is put back.
void InMainWindow(const std::function<void(WindowPtr)>& draw);
// Erases the rectangles of the main window's items to the window's ground: no box is left.
void EraseItems(std::initializer_list<SmallInt> items);
// Draws "$ " and the balance (0.00 for -1, no figure) flush right in the item's grey box.
void DrawBalance(SmallInt item, LongInt cents, Rect& where);
// Marks the section shown changed and enables its Save button.
void MarkChanged(SmallInt saveCommand);
void MarkSaved(SmallInt saveCommand);
// Marks the section shown changed and enables its Save button, whatever
// changed it (typing, or the Edit menu's Cut, Paste and Clear).
void MarkShownSectionChanged();
}  // namespace hrtab
