// The per-paycheck item reports: deductions (report 6), regular income
// (report 7) and contributions (report 5), one line per employee with the
// sums of his checks of the period, and the totals.
#pragma once

#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "reports/framework/ReportUtils.h"

// kind 1 deductions, 2 regular income, 3 contributions; mode is not used.
void PAYCHECKREPORTS_THEPCREPORT(WhereMode where, const FSSpec& file, SmallInt mode, SmallInt kind);
// Shortens text to fit width: while it is as wide as width or wider, its last
// character goes, until it and "..." fit; then "..." is appended.
void PAYCHECKREPORTS_PCSHRINKSTRING(Str255& text, SmallInt width);
