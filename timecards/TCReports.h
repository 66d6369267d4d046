// The time-card reports: "TimeCard Detail" (1), "TimeCard Summary" (2),
// "TimeCard Income Detail" (3) and "TimeCard Income Summary" (4), over the
// punches of the report period of one employee or of every employee of a
// list that passes the report criteria.
#pragma once

#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "reports/framework/ReportUtils.h"

// file: an employee file ('Pr01') or an employee list file in the employee
// folder (only its name is used).
void TCREPORTS_TCDETAILREPORT(WhereMode where, const FSSpec& file, SmallInt kind);
// The date lies in the report period (GLOBALVARIABLES_THEDATEMODE).
bool TCREPORTS_TCTHISDATEINCLUDED(LongWord date);
