// The posting drivers: one day's paychecks of an employee list, or one day's
// liability checks of a check register, handed to the writer of the link
// target with the target's account links.
#pragma once

#include "links/QuickBooksLink.h"
#include "platform/MacTypes.h"

// The STR# of the accounting link's messages and the items the drivers show.
constexpr SmallInt kLinkMessages = 527;
constexpr SmallInt kNoNetPayLinkQuickBooks = 19;
constexpr SmallInt kNoNetPayLinkForesight = 25;
constexpr SmallInt kNoNetPayLinkZarb = 26;

// Posts the paychecks dated on checkDate's day of the employee list listName
// (employee files folder) to the current link target (GLOBALVARIABLES_MENULINKTO);
// postDate is the date the accounting program receives. Targets 5 and 98 go
// to the QIF export (also without links); targets 6 and 7 and every other
// need the net-pay link (else a message and false). False when nothing was
// posted: a missing link or a failed export.
bool BROVIKLINK_POSTQBPAYROLL(LongWord checkDate, LongWord postDate, const Str255& listName);

// Posts the liability checks dated on checkDate's day of the check register
// registerName (postDate is passed to no writer). Money is formatted without
// thousands separators while it runs; the earlier setting comes back on every
// way out. False when target 3 has no net-pay link or the IIF export failed.
bool BROVIKLINK_POSTQBLIABS(LongInt checkDate, LongInt postDate, const Str255& cashAccount, const Str255& registerName,
                            bool includePosted);

// The Foresight Financials postings: the missing net-pay link's message, else
// the journal of the day's paychecks or liability checks (ForesightLink.h).
void BROVIKLINK_POSTK7PAYROLLV10(LongWord checkDate, LongWord postDate, const Str255& listName, bool perCheck,
                                 bool includePosted);
void BROVIKLINK_POSTK7LIABILITIESV10(LongInt checkDate, LongInt postDate, const Str255& cashAccount,
                                     const Str255& registerName, bool includePosted);

namespace links {
// The link-list file the paycheck driver loads for a target.
Str255 PostingLinkFile(SmallInt target);
// An account text cut to its number: digits copied, '-' skipped, anything else ends it ("1-2000 Cash" gives "12000").
Str255 AccountNumberOnly(const Str255& account);
}  // namespace links
