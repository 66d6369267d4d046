// The federal tax summary (report 12) and the unemployment summary (report
// 13): per employee the wages and taxes of the items the user picks, with
// the figures of the quarterly and yearly federal returns.
#pragma once

#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "reports/framework/ReportUtils.h"

void PV75REPORTS_FEDERALTAXREPORT(WhereMode where, const FSSpec& list);
void PV75REPORTS_UNEMPLOYMENTSUMMARY(WhereMode where, const FSSpec& list);
// The item picks (dialog 820), kept in "Pay Defaults" ('FdFr' 1000 for the
// federal report, 1001, chosen by first = -1 on entry, for the unemployment
// summary). True on OK with the picks as item indexes from 0.
bool PV75REPORTS_RETURNMATCHES(SmallInt& first, SmallInt& second, SmallInt& third, bool deductions);
// The report period test (as thisDateIncluded).
bool PV75REPORTS_P75THISDATEINCLUDED(LongWord date);

// The income history (report 14): per employee the pay of the period by kind
// of income, with totals.
void PV75REPORTS_INCOMEHISTORY(WhereMode where, const FSSpec& list);
