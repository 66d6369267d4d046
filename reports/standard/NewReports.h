// The pay history summary (report 9): one line per posted check with its
// gross pay, withholding by kind and net pay, month and quarter subtotals and
// a total, per employee or for a whole list.
#pragma once

#include <functional>

#include "platform/Dialogs.h"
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

// The options dialog (830): the choices of the next run are put in
// NEWREPORTS_LINEOPTIONS; false when the user cancelled.
bool NEWREPORTS_GETLINEOPTIONS();
// Runs the report over an employee list or one employee file with the
// choices of its options dialog. pageBreaks is not used.
void NEWREPORTS_YTDLINE(WhereMode where, const FSSpec& listFile, bool pageBreaks);

// The check-queue window's Queue Totals: the destination (dialog 134), the
// landscape question, then the queue summary by check.
void NEWREPORTS_QUEUETOTALS();
// One line per queued check to be paid: gross pay, withholding by kind and
// net pay, with totals.
void NEWREPORTS_QUEUELINE(WhereMode where);

namespace newreports {
// The destination dialog of the queue reports (radio buttons 5, 6 and 7 for
// the printer, the screen and a text file; pageSetup opens Page Setup): the
// remembered destination marked first (retitled "Print", "View" or
// "Export" with retitle), remembered again on OK. False on Cancel. When
// extra is given it sees every other item hit.
bool RunDestinationDialog(DialogPtr dialog, DialogItemIndex pageSetup, bool retitle, WhereMode& where,
                          const std::function<void(DialogItemIndex)>& extra = nullptr);
// The question of a wide report on portrait paper (printer and screen
// only): alert 714, whose first button opens Page Setup.
void AskForLandscape(WhereMode where);
}  // namespace newreports
