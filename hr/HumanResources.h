// The HR tab of the main window: its six sections (flexible plan, pension,
// paid time off, evaluations, loans, HR forms) on one list of items, of
// which the section shown has its items and buttons showing.
#pragma once

#include "platform/Controls.h"
#include "platform/Events.h"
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
// The File menu's save command on the tab: saves the section shown.
void HUMANRESOURCES_HANDLEHUMANRESOURCESSAVECOMMAND();
// True for a keystroke that edits a text field (not Enter, Tab, Return, nor a Command key).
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
// A date of an earlier year moved into the current year.
void HUMANRESOURCES_SETCURRENTYEAR(LongWord& date);

// The tab's state (memory only).
struct V14HRTabDataRec {
    SmallInt SelectedRow = 0;
    SmallInt PlanCount = 0;
    SmallInt PTOKind = 1;
    bool SettingsMode = true;
    PStr<32> EmployeeName;
};
extern V14HRTabDataRec HUMANRESOURCES_G_HRTABDATA;

namespace hrtab {
// The current employee from the employee list (rows 0 and 1: settings mode).
void ChooseEmployee();
// An item of the paid-time-off section (55-77); previousValue is the
// control's value before the click.
void HandlePTOItem(EventRecord& event, SmallInt item, SmallInt previousValue);
}  // namespace hrtab
