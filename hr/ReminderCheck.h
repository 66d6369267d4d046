// Writing one check outside the pay run, for a payment a reminder announces:
// number, date, payee, amount, address and memo typed into dialog 9107, the
// amount optionally computed from the company's pay histories (dialog 9108),
// printed on a chosen check form and recorded in a chosen check register.
#pragma once

#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "platform/TextEdit.h"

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

// The amount dialog (9108): the items chosen in its list, each with its line
// kind (2 deduction, 3 employer contribution), its index in its item file
// (from 0) and its running total in cents; the list rows of the first
// deduction and of the first employer contribution.
struct ReminderVarRec {
    SmallInt kind = 0;
    SmallInt index = 0;
    LongInt total = 0;
};
extern std::vector<ReminderVarRec> REMINDERUTILS_FIRSTVAR;
extern SmallInt REMINDERUTILS_W2FWITHLINE;
extern SmallInt REMINDERUTILS_W2FEMPLINE;

// Prepares dialog 9108 (hidden) with its list of items and its month and
// quarter pop-ups on this month and quarter.
void REMINDERUTILS_LOADINLISTOFVARS();
// Disposes of dialog 9108 and its list.
void REMINDERUTILS_KILLLISTOFVARS();
// Runs dialog 9108; on Compute writes the total of the chosen items over the
// period, for the employees of "Master List", into the amount field.
void REMINDERUTILS_GETFROMFILES(bool flag, TEHandle amountField);
// The chosen items from the selected rows of the list.
void REMINDERUTILS_DLLUHANDLES();
// The total in dollars of the chosen items over the employees of a list file.
double REMINDERUTILS_CKGETAMOUNT(bool flag, const FSSpec& listFile);
// One employee's total in dollars of the chosen items for the checks posted in
// the period (REMINDERUTILS_THISDATEINCLUDED).
double REMINDERUTILS_READTHEVAR(SmallInt, SmallInt, const FSSpec& employeeFile);
