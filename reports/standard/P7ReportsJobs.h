// The job costing reports of the Reports window (35 summary, 36 detail).
#pragma once

#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "reports/framework/ReportUtils.h"

// Refuses with a message when the company has no jobs; otherwise runs the job
// costing report (jobId -3 every job, 0 the pay charged to no job, else one
// job) over the employee list or employee file.
void P7REPORTS_JOBCOSTINGREPORT(WhereMode where, LongInt jobId, const FSSpec& file, bool detail);
