// The payroll folder's lock taken without a word (part of the InitUtils
// module, beside initutils::LockPayrollFolder).
#pragma once

#include <string>

namespace initutils {
// The lock LockPayrollFolder takes: true when this process holds it;
// otherwise false with what stands in the way in *refusal (the text
// LockPayrollFolder shows: another copy holds it, or it cannot be taken at
// all). For the runs that check the payroll folder before the program starts
// (the main job and the dated sessions).
bool TakePayrollFolderLock(std::string* refusal);
}  // namespace initutils
