// Writing one check outside the pay run, for a payment a reminder announces:
// number, date, payee, amount, address and memo typed into dialog 9107, the
// amount optionally computed from the company's pay histories (dialog 9108),
// printed on a chosen check form and recorded in a chosen check register.
#pragma once

#include <string>

#include "platform/Files.h"
#include "platform/MacTypes.h"

struct V9Register;

constexpr SmallInt kReminderCheckDialog = 9107;
constexpr SmallInt kReminderAmountDialog = 9108;
constexpr SmallInt kReminderRegisterPopupMenu = 670;
constexpr SmallInt kReminderFormPopupMenu = 671;

// The address typed for the check, kept for printing.
extern Str255 REMINDERUTILS_THEADDRESS;

// Runs dialog 9107; true when a check was recorded. The LongInt is not
// consulted; ownPattern is accepted for the callers' sake (the dialog is
// drawn on white).
bool REMINDERUTILS_WRITEREMINDERCHECK(LongInt unused, bool ownPattern);
// Creates the six text fields of dialog 9107.
void REMINDERUTILS_SETUPWRTEXTS();
// Items 3 to 6 are drawn in the system font.
bool REMINDERUTILS_NEEDSCHICAGO(SmallInt item);
// Prints the entry on the check form loaded for printing; false when the
// print dialog was cancelled or the job failed.
bool REMINDERUTILS_PRINTCHECK(const V9Register& entry);
// Records the entry in the register (registers folder, by name) in date order
// with its running balance, all or nothing, and writes a "Payroll Log" line.
// False (the register as it was, the reason in whyNot) when it could not.
bool REMINDERUTILS_POSTTOLEDGER(const FSSpec& reg, const V9Register& entry, std::string& whyNot);
