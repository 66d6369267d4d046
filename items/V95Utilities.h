// Rate updates: an employer contribution takes a new percentage rate in its
// definition, in every employee's setting and in the contribution lines of
// the checks posted from a chosen day on.
#pragma once

#include <string>

#include "platform/MacTypes.h"

// Dialog 3503 (item 5 the contribution, 8 the rate in percent, 10 the first
// posting day, "MM/DD/YY") and, on OK, the update. The rate must be plain
// digits with at most one point, from 0 to 100. Every file the update
// changes is put back when one of its writes fails (the user is told); the
// liability registers of the contribution follow the recomputed lines, and
// the loaded employee and the Payroll Items tab's table are read again.
void V95UTILITIES_UPDATERATES();

namespace v95utilities {
// The rate of a typed text read strictly (utilities::ReadNumber, up to five
// decimals), 0 to 100. False for any other text ("2,7", "abc", "-1", "101",
// "1.2.3").
bool ParseRate(const Str255& text, double& rate);
// The contribution of a line at rate percent: wages and tips W (cents) ×
// rate / 100, rounded half away from zero.
LongInt ContributionAmount(LongInt wages, LongInt tips, double rate);
// The update itself, one change of the company's files kept in its journal
// (a run cut short by the end of the process is undone at the next start):
// noErr, or the first failure (every file then as it was). When the journal
// cannot be started, whyNot (if given) receives the reason to tell.
OSErr UpdateRate(SmallInt index, double rate, const Str255& rateText, LongWord cutOff,
                 std::string* whyNot = nullptr);
}  // namespace v95utilities
