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

// ---------------------------------------------------------------------------
// Register entries printed as checks: liability, flexible-plan, advance and
// hand-entered checks exist only as a check-register entry, and are drawn on
// the loaded check form (GLOBALVARIABLES_FIRSTTEMPLATE) from the entry's own
// values.

struct V9Register;
struct TemplateNode;
using TemplateHndl = TemplateNode**;
struct PMPrintSettingsRec;
using PMPrintSettings = PMPrintSettingsRec*;

// Dialog 1207 asks the answer of a prompt field.
constexpr SmallInt kPromptDialog = 1207;

// The amount in words of the entry being printed.
extern Str255 LEDGERUTILS_CHECKTEXTSTR;

// LEDGERUTILS_CHECKTEXTSTR := amountInWords, then LEDGERUTILS_PRINTCHECKLEDGER.
// Several entries print in one job when the caller passes openJob for the
// first only and closeJob for the last only.
bool LEDGERUTILS_UTILPRINTCHECK(PMPrintSettings& printSettings, const V9Register& entry, const Str255& amountInWords,
                                bool openJob, bool closeJob);
// Prints the entry on one page of the loaded layout. With openJob the print
// dialog comes first and the job begins; with closeJob the job ends. True
// only when the check was printed: false when the user cancels the print
// dialog (nothing begun) and false when the printing layer reports a failure
// of the job (the job is then ended here, whatever closeJob says, and every
// later entry of the batch reports false too).
bool LEDGERUTILS_PRINTCHECKLEDGER(PMPrintSettings& printSettings, const V9Register& entry, bool openJob,
                                  bool closeJob);
// Draws every field of the layout for the entry on the current port.
// GLOBALVARIABLES_CHECKNUMBER is the entry's number meanwhile (so that the
// MICR line shows it) and is restored afterwards. A prompt field whose
// answer is not marked for the whole batch is asked (dialog 1207).
void LEDGERUTILS_PRINTFORM(TemplateHndl layout, const V9Register& entry);
// Asks the answer of a prompt field (dialog 1207): the question is the
// field's value text, the answer its answer text; OK stores the answer (led
// by character 27 when "not again" is checked, cut to 50 characters) in the
// field. True on OK; Cancel changes nothing.
bool LEDGERUTILS_GETPROMPT(TemplateHndl field);
// The field is drawn right-aligned on a register-entry check.
bool LEDGERUTILS_CKITSANUMBER(TemplateHndl field);
// The name of a liability item: n > 0 the deduction item n, n < 0 the
// employer-paid item -n, from the item files of the program defaults; empty
// when it cannot be read.
Str255 LEDGERUTILS_RETURNBONAME(SmallInt item);
// The text holds a carriage return.
bool LEDGERUTILS_MULTILINE(const Str255& text);

struct EventRecord;
struct DialogRecord;
namespace ledgerutils {
// The filter of the registers' modal dialogs: Command-W cancels (item 2) and
// the windows underneath are redrawn.
bool PlainFilter(DialogRecord* dialog, EventRecord* event, SmallInt* itemHit);
}  // namespace ledgerutils
