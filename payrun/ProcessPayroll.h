// The pay-run screen: the Process Payroll tab of the main window (modes 2 and
// 9, 9 being a check taken from the payroll queue), which shows one
// employee's check at a time, lets the user edit its cells, add or remove
// items, and print, record or queue it before moving on to the next employee.
// The pay-history editor (mode 4) reuses the totals strip, the report page and
// the edit mark.
#pragma once

#include <cstdint>
#include <string>

#include "payrun/SetPrintUnit.h"
#include "platform/Events.h"
#include "platform/MacTypes.h"
#include "platform/TextEdit.h"

// ---- Screen commands ---------------------------------------------------------------

// Toolbar commands 1300 to 1308 of the tab; other numbers do nothing.
void PROCESSPAYROLL_HANDLEPROCESSPAYROLLICONCOMMAND(SmallInt command);
// A click in dialog item `item` of the tab.
void PROCESSPAYROLL_HANDLEPROCESSPAYROLL(SmallInt item, const EventRecord& event);

// Loads and calculates an employee's check. With an empty name the employee
// selected in the tab's list is loaded and drawn and the scroll maximum is
// returned; with a name that employee is loaded without drawing (the result
// is then of no use).
SmallInt LoadUpNewPreview(const Str255& name);
// Selects and loads the next unmarked employee of the list (saving the hours
// of the one left when saveHours); returns to "Untitled" at the end.
void PROCESSPAYROLL_GOTONEXTEMPLOYEE(bool saveHours);
// Asks for the pay-period ending date (dialog 19002).
// Asks for the pay-period ending date; false when the person cancelled
// (Cancel or Escape), the date then unchanged.
bool PROCESSPAYROLL_REQUESTPAYPERIODENDINGDATE();
// Sets SETPRINTUNIT_SHOWDATEDLOG when the check's date lies more than seven
// days from now.
void PROCESSPAYROLL_CHECKSHOWDATEDLOG();
// Draws the strip of the four totals (gross, deductions, employer-paid, net).
void PROCESSPAYROLL_DRAWGROSSANDNET();
// Prints the shown check as a report page.
void PROCESSPAYROLL_PAYCHECKASREPORT();
// Marks the shown check as edited.
void PROCESSPAYROLL_DIRTYPROCESS();
// Frees the pay-change history list.
void PROCESSPAYROLL_LOWCLOSE();
// An empty step kept where the earned-income credit used to be handled.
void PROCESSPAYROLL_HANDLEEIC(bool flag);

// ---- Editing a check ---------------------------------------------------------------

// Commits the open field, then opens a field at (row, column) when row > 0.
// (0, 0) commits and closes; (-1, -1) commits and keeps a line's field open.
void PROCESSPAYROLL_SELECTPPFIELD(SmallInt row, SmallInt column);
// The line shown on display row `row`, a negative code (0, -1 .. -5) cast to
// a handle, or nil. The flags tell an overtime or double-overtime row.
YTDRecInMemHndl PROCESSPAYROLL_RETURNPPRECORD(SmallInt row, bool& overtimeRow, bool& doubleOvertimeRow);
// The first line of that kind and item index, nil when none.
YTDRecInMemHndl PROCESSPAYROLL_GETBACKYTDHNDL(SmallInt kind, SmallInt index);
// The check's gross in cents.
int64_t PROCESSPAYROLL_RETURNGROSS();
// Quick recalculation: deductions and employer-paid items on the present
// incomes.
void PROCESSPAYROLL_DOQUICKCALC(bool keepButton);
// True when not in mode 4 and the line is computed on a list of items.
bool PROCESSPAYROLL_HAVETORECALC(YTDRecInMemHndl line);
// Turns the deduction item of an edited deduction line into a fixed amount
// and recalculates.
void PROCESSPAYROLL_HANDLETHERECALC(YTDRecInMemHndl line, bool keepButton);

// ---- Adding and removing items -----------------------------------------------------

// Runs the add dialog; false when cancelled; kind 1 when an income was added,
// 2 otherwise.
bool PROCESSPAYROLL_ADDPPPAYROLLITEM(SmallInt& kind);
// Runs the remove dialog (4102); true when at least one item was removed;
// kind 1 when an income was removed, else 2.
bool PROCESSPAYROLL_REMOVEPPPAYROLLITEM(SmallInt& kind);
// Marks the add-list rows of deductions and employer items the check has.
void PROCESSPAYROLL_SETCORRECTPPITEMSINLIST();
// Appends the item of add-list row `row` to the check (and to the employee
// file when permanent).
void PROCESSPAYROLL_ADDTORECSINMEM(SmallInt row, bool permanent);
// The job pop-up of the check line at that point (local, in the check grid):
// None, Divide Among Jobs… (the allocation window) or one of the company's
// jobs (the whole line to it). A pay-run line's income takes the choice, so
// that a recalculation keeps it; the check is marked as edited.
void PROCESSPAYROLL_HANDLEJOBPOPUP(Point where);

namespace processpayroll {
// Codes of the tab's edited-row field other than a line: 0 the check number
// or paycheck date, -1 the hours-accumulator row, -2 the pay-period ending
// date, -3 to -5 the three hours rows of a posted check.
inline YTDRecInMemHndl RowCode(long code) {
    return reinterpret_cast<YTDRecInMemHndl>(static_cast<intptr_t>(code));
}
// The code of a row (0 to -5), or 1 for a real line.
inline long CodeOf(const void* row) {
    const intptr_t v = reinterpret_cast<intptr_t>(row);
    return (v <= 0 && v >= -5) ? long(v) : 1;
}
// Redraws the check area of the tab (left 195, top 144 to the window's
// right - 16 and bottom) on white, then the totals strip.
void RedrawCheckArea();
// The check area (left 195, top 144 to the window's right - 16 and bottom).
Rect CheckAreaRect();
// The maximum of the tab's scroll bar for the loaded check at the window's
// height (what loading the check sets).
SmallInt CheckScrollMaximum();
// Puts the time-card hours of the selected employee into the shown check and
// recalculates it (the hours from time cards were just switched on).
void HoursFromTimeCardsOfSelected();
// Closes the screen's open field without committing it, before the check's
// lines are built anew.
void CloseOpenField();
// How a shown check leaves the screen.
enum class Output { Print, Record, Queue };
// The output sequence of the Print, Record and Queue commands (toolbar,
// dialog items and Process menu): commit the open field, ask about a check
// edited since its calculation, the error-check rules, the date warning and
// options dialog (never for Queue), then print/record or queue; on success
// the screen moves on to the next employee. True when the check went out.
bool OutputCheck(Output how);
// True while the open field holds a text that its commit refused (a date that
// is none, hours below zero): the field stays open to be corrected, and the
// check does not go out.
bool FieldRefused();
// True when the last commit of a field took an income of the check past what
// a check holds: the person was told then that the check is refused.
bool CheckRefusedAsEntered();
// The employee of the check shown, as its refusals name him.
Str255 CheckEmployee();
// The checks Process All would queue from the employee shown: that one and
// every employee after it in the list not yet done (0 without an employee).
LongInt ChecksLeftInList();
// The employees of those checks, in the list's order.
std::vector<Str255> EmployeesLeftInList();
// Recomputes an income line's amounts from its rate (in 1/divisor dollars)
// and hours, exactly and by the calculation's own routines: the amount
// rounded once to the cent by the line's method (plain, table or the item's
// code), the differential amounts cut toward zero. With takeSecondHours a
// second result of the item's code becomes the line's hours.
void RecomputeIncomeLine(YTDRecInMemHndl line, LongInt divisor, bool takeSecondHours);
// A posted check as a person is told of it: "check <number> of <date>", or
// "direct deposit of <date>" (dates as MM/DD/YY).
std::string CheckAndDateText(LongInt checkNumber, LongWord postingDate);
// The text of an edit field (at most 255 bytes; empty for none).
Str255 FieldText(TEHandle te);
// The message of hours typed below zero.
inline constexpr const char* kNegativeHoursText = "Hours can't be below zero!  Please retry.";
// The message of a pay rate typed below zero.
inline constexpr const char* kNegativeRateText = "The pay rate can't be below zero!  Please type a rate of 0.00 or more.";
// The message of a check number that is not one.
inline constexpr const char* kCheckNumberText =
    "The check number must be a whole number from 1 to 99,999,999, or DD for a direct deposit.";
}  // namespace processpayroll
