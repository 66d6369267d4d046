// Whether a pay history's rows are whole, as a posting needs them.
#pragma once

#include "platform/MacTypes.h"

namespace setprintunit {

// Whether the rows of the pay history of the employee file in folder match
// its indexes as a posting needs them (each check whole rows inside the data
// fork, no two sharing a row, no rows or part of a row after the last
// check's): false for a file a posting would refuse as damaged
// (kPayHistoryDamagedErr). True when there is none, or its indexes cannot
// be read (ReadPayHistory gives that error).
bool PayHistoryRowsWhole(const Str255& employeeFile, LongInt folder);

}  // namespace setprintunit
