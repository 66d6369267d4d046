// The pay history summary (report 9): one line per posted check with its
// gross pay, withholding by kind and net pay, month and quarter subtotals and
// a total, per employee or for a whole list.
#pragma once

#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "reports/framework/ReportUtils.h"

// The choices of a run: which lines appear (bit 0 checks, 1 months, 2
// quarters, 3 the total), the style words of month, quarter and total lines
// (bit 1: leave out periods without pay; bit 4 bold, 5 italic, 6 underline),
// one section for the whole list, a new page per employee.
struct HistoryLineOptions {
    LongInt lineKinds = 0xF;
    LongInt options[3] = {1 << 4, 1 << 4, 1 << 4};
    bool wholeList = false;
    bool newPagePerEmployee = false;
};
extern HistoryLineOptions NEWREPORTS_LINEOPTIONS;

// Runs the report over an employee list or one employee file with the
// choices of NEWREPORTS_LINEOPTIONS. pageBreaks is not used.
void NEWREPORTS_YTDLINE(WhereMode where, const FSSpec& listFile, bool pageBreaks);
