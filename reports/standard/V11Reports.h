// The employee data detail (report 45): each employee's payroll setup on a
// page of its own.
#pragma once

#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "reports/framework/ReportUtils.h"

void V11REPORTS_EMPLOYEEDATADETAIL(WhereMode where, const FSSpec& listSpec);
// The title of department (or group) number; "<< Not assigned >>" when none.
Str255 V11REPORTS_GETDEPARTMENTNAME(SmallInt number, bool department);
