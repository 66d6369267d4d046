// The quarterly 941 summary (report 1 of the Reports window).
#pragma once

#include "platform/MacTypes.h"
#include "reports/framework/ReportUtils.h"

// Gathers the 941 figures of the quarter (month 0) or of the single month of
// the year from the pay history of every employee on the current employee
// list and shows them on one page in the report preview.
void BASICREPORTS_PRINT941(SmallInt quarter, SmallInt year, SmallInt month);
// The same page printed or written to a text file (Screen: the preview).
void BASICREPORTS_PRINT941TO(WhereMode where, SmallInt quarter, SmallInt year, SmallInt month);
