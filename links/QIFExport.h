// The QIF export of one day's paychecks and of one day's liability checks of
// a check register, for the Quicken link (target 5) and the Big Business
// link (target 98). The user imports the file by hand.
//
// The file is text with CR LF line ends: "!Type:Bank", then one transaction
// per check: D (MM/DD/YYYY), N (check number), T (the amount, negative: money
// leaves the bank), P (payee), two A lines (paychecks), M, L "Net Pay", its
// splits (S account, $ amount) and "^" (a Big Business paycheck ends with an
// empty line instead). Amounts are plain: one leading minus sign, a point,
// two decimals, no separators.
//
// Every transaction with splits balances: its splits add up to its T amount.
// A check whose splits would not is refused with a message naming it, and
// then no file is written at all (an older export of that name stays as it
// was). The file is written beside the old one and swapped in when whole;
// it is the owner's alone (it can carry social security numbers).
#pragma once

#include <string>
#include <vector>

#include "company/DiskUtils.h"
#include "ledgers/NewUtilsRegisters.h"
#include "links/QuickBooksLink.h"
#include "payrun/SetPrintUnit.h"
#include "platform/MacTypes.h"

// The memo text of the M line of a paycheck (option bit 14 of EXPORTUPDATEUTILS_THEQIFFLAGS).
extern Str255 EXPORTUPDATEUTILS_THEQIFMEMO;

// Exports the paychecks of every employee of the employee list (a file of
// the employee files folder) whose posting date falls on checkDate's day;
// with override the D lines carry postDate instead. netAccount is not used
// (the file is the bank account's). True when the file was written, or when
// there was nothing to export (a caution note says so and no file is
// written); false, with a message and nothing written, when a check does not
// balance or the file could not be written.
bool QUICKENSUPPORT_EXPORTQUICKENPAYROLL(const Str255& listName, LongWord checkDate, LongWord postDate, bool override,
                                         bool bigBusiness, const Str255& netAccount, QBLinkHndl links);

// Exports the liability payments (flag bit 12) of the named register of the
// registers folder dated on fromDate's day that are not void and not yet
// exported (bit 14; with includePosted those too). toDate is not used. The
// exported entries are marked (bit 14) once the file stands. Results as above;
// nothing is marked when the export fails.
bool QUICKENSUPPORT_EXPORTQUICKENLIABS(QBLinkHndl links, const Str255& registerName, LongWord fromDate, LongWord toDate,
                                       bool includePosted, bool bigBusiness);

namespace links::qif {

// The flag bit of a register entry that a link export has posted.
constexpr SmallInt kRegFlagExported = 14;

// The file names of the exports in the payroll folder.
inline constexpr const char* kPaycheckFile = "Zeruvu Export.QIF";
inline constexpr const char* kPaycheckFileBB = "Zeruvu Export.BB";
inline constexpr const char* kLiabilityFile = "Zeruvu Liabs Export.QIF";
inline constexpr const char* kLiabilityFileBB = "Zeruvu Liabs Export.BB";

// One split of a transaction.
struct Split {
    std::string account;  // the link's account (MacRoman)
    LongInt amount = 0;   // cents, as the register sees it: negative for money spent
    bool operator==(const Split&) const = default;
};

// The splits of one check: total is the transaction's T amount in cents
// (negative for a check); balanced when there are no splits or they add up
// to total. unlinked counts the amounts that found no link.
struct CheckSplits {
    LongInt total = 0;
    std::vector<Split> splits;
    int unlinked = 0;
    bool balanced() const;
};

// A paycheck's splits. Lines that are paid add to the net and are spent from
// the bank: each is a negative split of its own link (an income by kind 4, a
// built-in pay line by kind 8 at code - 2), else of the department's wage
// link (kind 1 at deptLinkIndex), else of the company wage link (kind 1,
// index 1). A deduction is withheld: a positive split of its kind-2 link.
// An employer contribution (kind 3) moves no money on the check: as in the
// IIF export it is split to every link of its own, a negative split on a
// debit link (the expense) and a positive one on a credit link (the
// liability), so that a contribution linked on one side only leaves the
// check unbalanced. Incomes never paid (kind 4) and lines paid outside the
// check (flag bits 11 and 15) give no split. Of several links that fit an
// income or a deduction, the last in the chain takes the line; splits of one
// link are added together, in chain order.
CheckSplits PaycheckSplits(const std::vector<YTDRecord>& rows, QBLinkHndl links, SmallInt deptLinkIndex);

// A liability check's splits: each allocation slot pays its item off, a
// negative split of its link (deductions kind 2 at code - 1, employer
// contributions kind 3 at -code - 1); the advance earned-income credit
// (code -32765, stored negative) is a positive split of the link of kind 8,
// index 4.
CheckSplits LiabilitySplits(const V9Register& entry, QBLinkHndl links);

// The transaction lines (CR LF each) of a paycheck and of a liability check.
std::string PaycheckText(const setprintunit::PostedCheck& check, const NewRecord& employee, const CheckSplits& splits,
                         LongWord date, bool bigBusiness);
std::string LiabilityText(const V9Register& entry, const CheckSplits& splits);

}  // namespace links::qif
