// The posting summary of the accounting link (report 31): the transactions
// waiting in the posting exchange file, each with its splits.
#pragma once

#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "reports/framework/ReportUtils.h"

// Reports bytes fromPos to toPos of the posting exchange file in folder (a
// directory id). standalone (the Reports window) tells the user when there is
// no file; otherwise (the posting) the report ends with the question whether
// to post after all, whose answer is the result.
bool V95REPORTS_BROVIKLINKREPORT(WhereMode where, LongInt fromPos, LongInt toPos, LongInt folder, bool standalone);

namespace v95reports {
// One field of the exchange file from the open data fork refNum, up to toPos:
// its bytes up to a tab, a carriage return, the end of the file or toPos,
// none of which is kept. The file comes from another program, so a field
// keeps its first 255 bytes and the rest of it is passed over. True when a
// tab ended it (more fields of the transaction follow). fieldNo counts up.
bool READABIT(SmallInt refNum, LongInt toPos, Str255& text, SmallInt& fieldNo);
// The report of the Reports window: the whole exchange file of the
// accounting program's preferences folder.
void PostingSummary(WhereMode where);
}  // namespace v95reports

// Report 29: each listed employee's yearly wage estimated from his pay rate
// (2080 hours for an hourly employee, else the pay periods of a year), with
// the total.
void V95REPORTS_ESTIMATEDWAGESREPORT(WhereMode where, const FSSpec& list);

namespace v95reports {
// The pay periods of a year for pay-period code 1 to 9 (daily to annually);
// 0 for any other code, which names no pay period.
SmallInt AnnualFactor(SmallInt payPeriod);
}  // namespace v95reports

// Reports 32 (detail, each check's pension amounts) and 33 (summary, one row
// per employee): the pension deductions and employer pension contributions of
// the period with their share of the wages.
void V95REPORTS_PENSIONSUMMARY(WhereMode where, const FSSpec& list, bool detail);

// Report 30: the employees hired in a period (or on or after a date),
// optionally of one state, under the employer data of new-hire reporting;
// the period, state and contact data come from dialog 3501.
void V95REPORTS_NEWHIREREPORT(WhereMode where, const FSSpec& list);

namespace v95reports {
// The days of a month (February by the leap-year rule).
SmallInt GETLASTDAY(SmallInt month, SmallInt year);
// A typed year: below 50 in the 2000s, 50 to 99 in the 1900s.
SmallInt FullYear(SmallInt typed);
}  // namespace v95reports
