// The IIF export of liability checks: the day's liability payments of a check
// register, one balanced transaction per check, marked as posted once the
// accounting program has the file.
#pragma once

#include "links/QuickBooksLink.h"
#include "platform/MacTypes.h"

struct V9Register;

// Flag bit of a register entry: posted to the accounting program.
constexpr SmallInt kRegFlagPostedToAccounting = 14;

// Exports the liability checks dated on the same day as date from the
// register of that name (registers folder): only liability payments (bit 12),
// never void ones, and those already posted (bit 14) only when allowDuplicates.
// The whole file is built first; a check whose lines would not add up to zero
// refuses the export (alert 550 names the check and the difference) and no
// file is written. True when the file was written and (hand-off mode) handed
// over; only then are the exported entries marked posted. The links' debit
// flags and amounts are as before when it returns.
bool QUICKBOOKSLINK_EXPORTQBLIABILITIES(const Str255& registerName, const Str255& cashAccount, LongWord date,
                                        QBLinkHndl links, bool allowDuplicates);

namespace links::iif {
class Writer;
}

// Writes the transaction line of a liability check into writer.
void QUICKBOOKSLINK_EXPORTIFFHEADERLIAB(const V9Register& entry, links::iif::Writer& writer,
                                        const Str255& cashAccount);

namespace links {

// Alert 550: a liability check whose lines do not add up.
constexpr SmallInt kUnbalancedLiabilityAlert = 550;

}  // namespace links
