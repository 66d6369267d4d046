// Whether a pay history's rows are whole, as a posting needs them.
#pragma once

#include <string>
#include <vector>

#include "payrun/SetPrintUnit.h"
#include "platform/MacTypes.h"

namespace setprintunit {

// Whether the rows of the pay history of the employee file in folder match
// its indexes as a posting needs them (each check whole rows inside the data
// fork, no two sharing a row, no rows or part of a row after the last
// check's): false for a file a posting would refuse as damaged
// (kPayHistoryDamagedErr). True when there is none, or its indexes cannot
// be read (ReadPayHistory gives that error).
bool PayHistoryRowsWhole(const Str255& employeeFile, LongInt folder);
// Why the pay history of the employee file in folder is damaged, as
// PayHistoryRowsWhole finds it ("" when it is not): "the pay history of
// "<employee file>" is damaged (…)".
std::string PayHistoryDamage(const Str255& employeeFile, LongInt folder);
// PayHistoryDamage with the indexes of the checks ReadPayHistory gives (a
// check's copy of them, when one is kept, which its stub reads as well):
// what a print path asks before the check goes out.
std::string PostedChecksDamage(const Str255& employeeFile, LongInt folder);
// Why the rows of the checks read from a pay history (ReadPayHistory) do not
// read as a pay history's ("" when they do): the first row, named by its
// check and place, whose line kind is none a posting writes (junk in the
// middle of the rows).
std::string RowThatDoesNotRead(const std::vector<PostedCheck>& checks);

}  // namespace setprintunit
