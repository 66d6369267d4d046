// The cost centre analysis (report 11): every kind of pay of the period as a
// centre with its share of all pay, and every deduction and employer-paid
// item spread over the centres by those shares.
#pragma once

#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "reports/framework/ReportUtils.h"

void COSTCENTRE_PRINTTOCCREPORT(const Str255& prefix, WhereMode where, const FSSpec& file);
// The title of an item (kind 1 income, 2 deduction, 3 employer-paid); items
// above 10000 are the pay codes of the pay lines, titled after prefix.
void COSTCENTRE_GETCCTITLE(SmallInt item, SmallInt kind, Str255& title, const Str255& prefix);
// The number of centre columns a page of this width holds: as many as fit,
// at most 29 (the column table holds 30 positions).
int CostCentreColumns(SmallInt rightLimit, SmallInt firstColumn, SmallInt columnWidth);
