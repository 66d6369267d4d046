// Correcting a posted check of the Pay History tab: loading it with the rate
// of each pay line, and saving the corrected check back into the employee's
// pay history with one "Payroll Log" line per changed value.
#pragma once

#include <string>
#include <vector>

#include "payrun/SetPrintUnit.h"
#include "platform/MacTypes.h"

namespace neweditytd {

// One line of the check being corrected: the stored row as edited, and the
// rates of its parts (cents per hour) for the screen.
struct EditLine {
    YTDRecord row{};
    std::string name;
    LongInt rate = 0;
    LongInt overtimeRate = 0;
    LongInt doubleOvertimeRate = 0;
};

// A posted check on screen: its 'YTDs' id, its index (dates, check number and
// hours blocks, edited in place) and its lines in file order.
struct EditedCheck {
    SmallInt id = 0;
    YTDIndexRec index{};
    std::vector<EditLine> lines;
};

// The rate in cents per hour of amount cents over hours thousandths, rounded
// half away from zero; 0 when either is 0 or the hours are negative.
LongInt RateOf(LongInt amount, LongInt hours);

// The name of a line: the built-in pay lines by code, other lines by kind
// and item index.
std::string LineName(const YTDRecord& row);

// Loads the check with 'YTDs' id of the employee file's pay history. An
// hourly line with a positive amount and no hours is given 1.000 hours.
OSErr LoadPostedCheck(const Str255& employeeFile, LongInt folder, SmallInt id, EditedCheck& check);

// The change-log lines of edited against the stored check (index values,
// then every stored row against the first edited line of its kind and item).
std::vector<std::string> ChangeLines(const setprintunit::PostedCheck& stored, const EditedCheck& edited);

// Saves edited over the stored check: logs "Modified pay history record of
// <Date 2> for "<employee>" by <who>", then each change, then writes the
// rows and index beside the old file and swaps them in. On a failure the pay
// history is as it was and the failure is logged too.
OSErr SavePostedCheck(const Str255& employeeFile, LongInt folder, const EditedCheck& edited,
                      const std::string& employeeName, const std::string& who);

}  // namespace neweditytd
