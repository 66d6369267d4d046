// The Foresight Financials journals: one day's paychecks ("Zeruvu Payroll
// Export") and one day's liability checks ("Zeruvu Payroll Liabs Export"),
// tab-separated files in the payroll folder that the user imports by hand.
//
// Every check's entry balances (its debits equal its credits): a check whose
// entry would not refuses the whole export with a message naming it, and no
// file is written then (an older file of that name stays as it was). Checks
// are marked exported once the file stands, and only those the file holds.
#pragma once

#include <string>
#include <vector>

#include "ledgers/NewUtilsRegisters.h"
#include "links/QuickBooksLink.h"
#include "links/ZarbSupport.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Files.h"
#include "platform/MacTypes.h"

// Exports the paychecks dated on checkDate's day of the employees of the
// list (its name, in the employee files folder). batchDate is printed as the
// batch date when overrideDate is set. perCheck writes a block per check,
// else one summary block of the links' totals. includeExported takes checks
// already exported too. The account of the net-pay link replaces
// bankAccount. True when the file was written.
bool FORESIGHTLINK_EXPORTK7V10(const FSSpec& list, LongWord checkDate, LongWord batchDate, bool overrideDate,
                               bool perCheck, bool includeExported, const Str255& bankAccount, QBLinkHndl links);

// Exports the liability checks (not void, flag bit 12) dated on checkDate's
// day of the check register (its name, in the registers folder) that are not
// yet exported (bit 14; with includeExported those too). Each allocation is
// debited to the item's credit link (the liability it pays off); the check's
// amount is credited to bankAccount, or to the net-pay link's account when
// bankAccount is empty. True when the file was written.
bool FORESIGHTLINK_EXPORTK7V10LIABS(const FSSpec& registerFile, LongWord checkDate, LongWord batchDate,
                                    bool overrideDate, bool includeExported, const Str255& bankAccount,
                                    QBLinkHndl links);

// A check of date's day that is not yet exported (or includeExported).
bool FORESIGHTLINK_FFDLINCLUDETHIS(const YTDIndexRec& index, LongWord date, bool includeExported);
// The characters of s before its first TAB (all of s without one).
Str255 FORESIGHTLINK_STRIPFIRSTPART(const Str255& s);

namespace links::foresight {

inline constexpr const char* kPayrollFile = "Zeruvu Payroll Export";
inline constexpr const char* kLiabilityFile = "Zeruvu Payroll Liabs Export";
// Bit 31 of a posted check's flag word (YTDIndexRec byte 20): exported.
constexpr uint32_t kExportedBit = uint32_t(1) << 31;
constexpr SmallInt kRegFlagExported = 14;

// The link lines of one paycheck, one per link in chain order: each link's
// amount on its side (a negative amount on the other), the net pay credited
// to the net-pay link (the last one of the chain).
std::vector<journal::Posting> PaycheckLines(const journal::PaycheckAmounts& amounts, QBLinkHndl links);

// The link lines of one liability check, one per link in chain order, and
// the bank line last: each allocation debited to the credit link of its item
// (code c > 0 deduction c - 1, c < 0 employer contribution -c - 1), the
// advance credit (code -32765) to the link of kind 8 index 4 on the side
// opposite to that link's, the check's amount credited to bank.
std::vector<journal::Posting> LiabilityLines(const V9Register& entry, QBLinkHndl links, const std::string& bank);

}  // namespace links::foresight
