/*
 * Fills the job list when it is still empty, stops with a message if no job turns up, and
 * otherwise hands over to V14JobCostingReport.
 */
#include "reports/standard/P7ReportsJobs.h"

#include "calc/JobCosting.h"
#include "ui/Utilities.h"

void P7REPORTS_JOBCOSTINGREPORT(WhereMode where, LongInt jobId, const FSSpec& file, bool detail) {
    if (!JOBCOSTING_FIRSTJOB) JOBCOSTING_DLJOBLIST();
    if (!JOBCOSTING_FIRSTJOB) {
        utilities::StopMessage(Str255("You don't have any jobs set up!  This report would be empty."));
        return;
    }
    V14JobCostingReport(uint8_t(where), jobId, file, detail);
}
