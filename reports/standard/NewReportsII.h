// The personal data summary (report 10): each employee's personal and
// withholding data, as a table of one line per employee or one page each.
#pragma once

#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "reports/framework/ReportUtils.h"

void NEWREPORTSII_PERSONALDATA(WhereMode where, const FSSpec& listFile, bool tableForm);
