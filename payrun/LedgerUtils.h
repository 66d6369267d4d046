// The check registers as a whole: voiding a deleted paycheck's entries,
// listing the registers in the register menu, and naming and creating a new
// register with its opening balance (dialogs 615 and 1007). The register file
// itself is ledgers/NewUtilsRegisters.h.
#pragma once

#include <cstddef>

#include "platform/MacTypes.h"

// Dialog 615 asks for a new register's name; dialog 1007 for its opening balance.
constexpr SmallInt kRegisterNameDialog = 615;
constexpr SmallInt kOpeningBalanceDialog = 1007;
// The longest register name.
constexpr std::size_t kMaxRegisterNameLength = 25;

// Marks VOID every entry of the current register whose number is not
// negative and equals checkNumber and whose date falls on the same day as
// date, and recomputes the running balances from the first of them. Check
// number 0 (the opening balance's) is refused with paramErr and nothing is
// changed. noErr also when nothing matched; a register that cannot be opened
// or is damaged is left as it was (its code is returned and kept in
// GLOBALVARIABLES_THEERR).
OSErr LEDGERUTILS_VOIDCHECKBYNUMBER(LongWord checkNumber, LongWord date);

// Appends the names of the register files ('PReg') of the folder to the
// register menu, sorted ignoring case (equal names in the order found).
void LEDGERUTILS_BUILDFILELIST(LongInt folder);

// Asks for the name of a new register (dialog 615). The name must not be the
// name of any file of the registers folder, must not be empty, may have at
// most 25 characters and must be usable as a file name; a refused name is
// explained in alert 1045 and the dialog stays. True with the name on OK,
// false on Cancel.
bool LEDGERUTILS_GETNEWREGNAME(Str255& name);

// Creates a new register and makes it current: its name (dialog 615), its
// opening balance (dialog 1007), the file with its opening entry (number 0,
// dated a day before now, flags 2, payee "Opening Balance"). With refreshMenu
// the register menu is listed again with the new register checked. False when
// the user cancelled (the current register becomes "NO FILE") or when the
// file could not be made: the failure is told in alert 1045, nothing is left
// behind and the current register stays as it was.
bool LEDGERUTILS_NEWLEDGER(bool refreshMenu);

struct EventRecord;
struct DialogRecord;
namespace ledgerutils {
// The filter of the registers' modal dialogs: Command-W cancels (item 2) and
// the windows underneath are redrawn.
bool PlainFilter(DialogRecord* dialog, EventRecord* event, SmallInt* itemHit);
}  // namespace ledgerutils
