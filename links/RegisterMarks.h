// The check registers as the accounting exports read them, and the mark a
// liability-check entry gets once an export for the accounting program holds
// it, so that the next export leaves it out.
#pragma once

#include <vector>

#include "ledgers/NewUtilsRegisters.h"
#include "platform/MacTypes.h"

namespace links {

// The entry's flag bit: exported to the accounting program.
constexpr SmallInt kRegFlagExportedToAccounting = 14;

// Reads the whole register (registers folder); a damaged register is an
// error. The platform error.
OSErr ReadRegister(const Str255& registerName, LongInt folder, std::vector<V9Register>& entries);

// Sets that bit on the register's entries that equal one of taken (number,
// date, amount, flags and payee; each taken entry marks one register entry)
// and writes them back. The platform error.
OSErr MarkExported(const Str255& registerName, LongInt folder, const std::vector<V9Register>& taken);

}  // namespace links
