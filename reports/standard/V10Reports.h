// The list reports of the Reports window: the liability report (44), the tax
// payment report (43), the departmental breakout (42) with the income
// department overrides, and the job cost pay detail (41).
#pragma once

#include "ledgers/NewUtilsRegisters.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "reports/framework/ReportUtils.h"

// Per deduction and employer-paid item: what the listed employees' checks in
// the date limit withheld or accrued, what the check register shows as paid
// for the same period, and the difference.
void V10REPORTS_QBISHLIABILITYREPORT(WhereMode where, const FSSpec& listSpec);
// The tax payments of the check register for the date limit, by deposit type.
void V10REPORTS_TAXDEPOSITSUMMARYREPORT(WhereMode where, const FSSpec& listSpec);

namespace v10reports {
// Whether a register entry counts for the report's date limit: a tax or
// liability payment that names the period it pays (period code and year) by
// that period's last day, any other entry by its date.
bool PaymentInLimit(const V9Register& entry);
// The check-number text of a register entry: the number above 0, "DD",
// "EFTPS" or "Efiled" for the marks -111, -112 and -113 (or their flag bits).
Str255 CheckNumberText(const V9Register& entry);
// The entries of the current check register, in file order (none when it
// cannot be read).
std::vector<V9Register> RegisterEntries();
}  // namespace v10reports
