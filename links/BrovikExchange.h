// The exchange records of the Brovik accounting program: one line of text per
// paycheck or liability check, six fields ended by TAB and then the splits
// (account number, byte 7, account name, byte 7, credit, byte 7, debit),
// the line ended by CR. The records of one posting form a batch, built whole
// in memory: a batch in which any record would not balance (its written
// splits' debits against their credits) is refused as a whole, with a message
// naming the check, and nothing of it reaches the exchange file.
#pragma once

#include <string>
#include <vector>

#include "links/IIFExport.h"
#include "links/QuickBooksLink.h"
#include "platform/MacTypes.h"

struct V9Register;

// Appends one split of link to record: a TAB first unless first, then the
// account number, byte 7, the account name, byte 7, the credit amount,
// byte 7 and the debit amount (the side the link is not on stays empty).
// Account texts go byte for byte, unescaped.
void BROVIKLINK_ALTPUTLINE(const BrovikLinkRec& link, std::string& record, bool first);

// The records of the paychecks dated on checkDate's day of every employee of
// the employee list listName (employee files folder), in list order and each
// employee's checks in id order, dated postDate, with
// QUICKBOOKSLINK_BROVIKCASHACCT as their cash account. They are appended to
// batch only when every record balances; otherwise alert 724 names the first
// check that does not, QUICKBOOKSLINK_QB_EXPORTISVALID is cleared and batch is
// as it was. failed is set to true when the export is refused or found no
// check (STR# 527 item 18); it is never set to false. links is not changed.
void BROVIKLINK_EXPORTBROVIK(const Str255& listName, LongWord checkDate, LongWord postDate, std::string& batch,
                             BrovikLinkHndl links, bool& failed);

// The records of the liability checks of the check register registerName
// (registers folder) dated on checkDate's day: liability payments (bit 12)
// that are not void, and those already posted (bit 14) only with
// includePosted. The links' sides are reversed for them (a liability check
// credits what the paychecks debited); the net-pay link's account becomes
// cashAccount / cashName, or, when cashAccount is empty, names the cash
// account. A check whose allocations do not add up to its amount, or whose
// splits would not balance, refuses the batch (alert 550 names it; batch as it
// was; QUICKBOOKSLINK_QB_EXPORTISVALID cleared; failed). No check taken:
// STR# 527 item 17, failed. The entries taken are returned in taken, as read,
// so that they can be marked posted once the batch has been taken; nothing is
// marked here. links is not changed.
void BROVIKLINK_EXPORTBROVIKLIABS(std::string& batch, BrovikLinkHndl links, const Str255& registerName,
                                  LongWord checkDate, LongWord postDate, const Str255& cashAccount,
                                  const Str255& cashName, bool includePosted, bool& failed,
                                  std::vector<V9Register>& taken);

namespace links::brovik {

// Alert 724 (stop): an export that does not balance. ^0 says which entry and
// by how much, ^1 names the program.
constexpr SmallInt kUnbalancedExportAlert = 724;
// STR# 527 items: no liability check was exported; no paycheck was exported.
constexpr SmallInt kNoLiabilityChecksItem = 17;
constexpr SmallInt kNoPaychecksItem = 18;
// The split separator inside a record.
constexpr char kSplitSeparator = 7;

// Fields 1 to 6 of a record, each cleaned as the report lines are (bytes
// outside 32..126 dropped, CR and TAB written as "\r" and "\t") and followed
// by a TAB: number, short date, amount, paid to, an empty memo, cash account.
std::string RecordHead(LongInt number, LongWord date, LongInt amount, const Str255& paidTo, const Str255& cashAccount);

// "(credits exceed debits by $ 5.00)." or "(debits exceed credits by $ 5.00)."
// for a balance of debits minus credits.
std::string DifferenceText(long long balance);

using PlainMoney = links::PlainMoney;

}  // namespace links::brovik
