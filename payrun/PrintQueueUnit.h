// Printing and recording checks: the options of a run.
//
// Before checks are printed or recorded the user confirms the run's settings
// in one dialog (670 to print, 672 to record): the date on the check, the
// pay-period ending date, the first check number, the check form, the check
// register, the form of direct-deposit advices, whether every check of the
// run is a direct deposit and, when recording from the queue, whether the
// recorded checks leave the queue.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/MacTypes.h"
#include "platform/QuickDraw.h"
#include "reports/framework/ReportUtils.h"

constexpr SmallInt kPrintOptionsDialog = 670;
constexpr SmallInt kRecordOptionsDialog = 672;
// The menus of the register pop-up and of the direct-deposit form pop-up,
// made while the dialog is open.
constexpr SmallInt kRegistersPopupMenu = 670;
constexpr SmallInt kDirectDepositFormPopupMenu = 671;

// The record options asked that recorded checks leave the queue.
extern bool PRINTQUEUEUNIT_REMOVEFROMQUEUE;

// Runs the options dialog. explicitCall: opened by its menu command (the note
// then says only that check numbers increment); otherwise the run goes on to
// print or record afterwards. record: the record dialog. fromQueue: the run
// works on the payroll queue (QUEUEUTILS_QNEWNUM and QUEUEUTILS_QNEWDATE are
// set too, and the record dialog offers to remove the recorded checks).
// showDirectDeposit: the direct-deposit form can be chosen.
//
// On OK, with every entry valid, stores: GLOBALVARIABLES_TODAYSDATE (date on
// check), GLOBALVARIABLES_TODAYSDATE2 and GLOBALVARIABLES_PAYPERIODENDING
// (period end), GLOBALVARIABLES_CHECKNUMBER (first check number; left as it
// was while every check is a direct deposit, the number then being hidden),
// the defaults' check form (then loaded) and register (the register menu's
// mark follows), GLOBALVARIABLES_G_DDCHECKFORM (and the company file's 'DDfm'
// 128 when the choice was changed), GLOBALVARIABLES_DIRECTDEPOSIT, and clears
// GLOBALVARIABLES_G_OVERRIDEDDSETTING. A date that is no calendar date, or a
// check number below 1, is told (alert 1045) and the dialog stays with the
// field selected; a posted date in another year than this one is asked about
// first. True on OK; false on Cancel (nothing changed) and when the print
// dialog has no check form to offer.
bool PRINTQUEUEUNIT_HANDLEPPOPTIONS(bool explicitCall, bool record, bool fromQueue, bool showDirectDeposit);

// ---------------------------------------------------------------------------
// The check queue window (payrun/PrintQueueWindow.cpp).
//
// Lists the checks of the "Payroll Queue", one row per 'QEnt' (row r shows
// entry r + 1), and prints, records, edits, previews or removes them. A
// removed or recorded check stays in the file as an empty entry (no lines) so
// that rows and ids stay aligned; its row is drawn dimmed.

constexpr SmallInt kQueueWindowDialog = 671;
constexpr SmallInt kQueueReportsPopupMenu = 8500;

extern DialogPtr PRINTQUEUEUNIT_THEQUEUEWINDOW;
extern ListHandle PRINTQUEUEUNIT_THEQUEUELIST;
extern Rect PRINTQUEUEUNIT_THEBACKFRAMES;

// Opens the check queue window, runs it until it closes. Without a queue file
// tells so (alert 1045) and returns.
void PRINTQUEUEUNIT_HANDLEPRINTQUEUE();
// Redraws the queue window for its update event (nothing when it is closed).
void PRINTQUEUEUNIT_UPDATEQUEUEWINDOW();
// Empties entry id (its end offset becomes its start offset).
OSErr PRINTQUEUEUNIT_DELETEAQUEUEENTRY(SmallInt id);
// True when no entry has lines: the queue file is then deleted.
bool PRINTQUEUEUNIT_NOTHINGBUTDELETEDEMPS();
// Kept for callers of an older interface: does nothing, false.
bool PRINTQUEUEUNIT_EDITCHECKINQUEUE(SmallInt id);
// The row text of an entry: name, five blanks, "( Net pay = $", net, " )";
// a carriage return in front for an entry without lines.
Str255 QueueRowText(const QueueIndexRec& entry);

// ---------------------------------------------------------------------------
// Printing and recording queued checks (payrun/PrintQueueUnit.cpp).

// Loads queue entry id as the check in memory and hands it to
// SETPRINTUNIT_STUFFTEMPREC. keepNumber: use the number stored in the entry;
// singlePrint: print one selected entry; drawOnly: draw into the current port
// (preview). plainA and plainB (both true, with the others false) select the
// plain record call of a whole-queue record run. Everything the loading
// overwrites is put back afterwards. True when the check was printed or
// recorded (posted, for a record); false for an entry without lines, a
// missing entry or a failed print or posting.
bool PRINTQUEUEUNIT_PRINTAQUEUEENTRY(SmallInt id, bool plainA, bool plainB, bool keepNumber, bool singlePrint,
                                     bool drawOnly);
// A whole-queue pass: record every entry, or print every entry and then ask
// whether to record, reprint or leave them.
void PRINTQUEUEUNIT_PRINTQUEUE(bool record);

namespace printqueue {
// The print document of a pass over chosen entries, with its progress:
// opened after the print dialog (false when it was cancelled) and closed.
bool BeginQueuePrinting();
void EndQueuePrinting();
// After a check of the pass: whether printing was cancelled (Command-period
// typed meanwhile, or the printer's cancel).
bool QueuePrintingCancelled();
// Calculates queued check id again from its employee's settings and writes
// it back in its place, its recalculation marks cleared; the check and
// employee in memory are as they were. True when written.
bool RecalculateQueuedCheck(SmallInt id);
// The same, the person told, naming the employee, when it cannot be
// calculated: the check then stays in the queue as it is.
bool RecalculateQueuedCheckOrSay(SmallInt id, const Str255& employee);
// Ends the load of a queued check (PRINTQUEUEUNIT_V17READYEDITCHECK): its
// employee's lists and lines are freed and the lists kept aside come back.
void EndQueuedCheckLoad();
// PRINTQUEUEUNIT_PRINTAQUEUEENTRY on a check already read (entry id as the
// queue held it): a check that was posted and taken out of the queue can be
// printed again under its number (keepNumber), without being posted again.
bool PrintQueuedCheck(SmallInt id, queueutils::QueuedCheck check, bool plainA, bool plainB, bool keepNumber,
                      bool singlePrint, bool drawOnly);
// An employee's figures of the year as his pay history gives them, added up
// as loading him adds them: totals in the order of the queue entry's fields
// ytdGross, fytdGross, ytdNet, fytdNet, ytdAdjGross, fytdAdjGross, the
// built-in pay lines' (regular, overtime, double overtime, bonus,
// commission, the three hours, then the same of the fiscal year) and the
// EIC payment's of the year and fiscal year; and each check line's by its
// kind and item (code).
struct YearFigures {
    int64_t totals[24] = {};
    struct Line {
        int64_t ytdAmount = 0, fytdAmount = 0, ytdHours = 0, fytdHours = 0;
    };
    std::map<std::pair<SmallInt, SmallInt>, Line> lines;
};
YearFigures YearFiguresOfPayHistory(const Str255& employee, LongInt folder);
// A line made from its queue row with its year-to-date figures made whole
// from year (queueutils::WholeYearFigure).
void WholeLineFigures(YTDRecinMem& line, const YearFigures& year);
// The title of a check line's item: built-in pay lines (kind 8) by their
// code ("Regular Overtime"), others from their item file.
Str255 LineTitle(SmallInt kind, SmallInt code, bool longDoubleOvertime);
// The checks the payroll wizard's run posted (their lines as queued, read
// before the posting took them out of the queue), for the run's summary;
// forgotten when the run ends.
void NoteRunCheck(const queueutils::QueuedCheck& check);
void ForgetRunChecks();
}  // namespace printqueue
// The loaded check takes a check number (no direct deposit).
bool PRINTQUEUEUNIT_ADVANCECHECKNUMBER();
// The regular-pay summary line (kind 8, code 1).
bool PRINTQUEUEUNIT_ITSREGULARPAY(YTDRecInMemHndl line);

// ---------------------------------------------------------------------------
// Editing a queued check (payrun/PrintQueueEdit.cpp).

// What was in memory before a queued check was taken onto the pay-run screen.
struct CheckInQueueDataRec {
    SmallInt listRow = -1;
    RecInMemHndl incomes = nullptr;
    RecInMemHndl ignoredIncomes = nullptr;
    RecInMemHndl deductions = nullptr;
    RecInMemHndl ignoredDeductions = nullptr;
    RecInMemHndl employers = nullptr;
    RecInMemHndl ignoredEmployers = nullptr;
    YTDRecInMemHndl lines = nullptr;
    YTDRecInMemHndl ignoredLines = nullptr;
    PStr<32> employeeName;
    bool edited = false;  // set by every change made on the pay-run screen
};
extern CheckInQueueDataRec GLOBALVARIABLES_G_EDITCHECKINQUEUEDATA;
// The id of the queue entry being edited; 0 when none.
extern SmallInt GLOBALVARIABLES_G_CHECKENTRYEDITTING;
// The main-window mode to return to after the edit.
extern SmallInt GLOBALVARIABLES_G_PREVIOUSMODE;

// Begins editing queue entry row + 1: the entry's employee and lines become
// the current employee and check.
void PRINTQUEUEUNIT_READYEDITCHECK(SmallInt row, ListHandle list);
// The wizard's variant: every line to the check lines, year-to-date totals
// from pay history, and the entry's two changed marks.
void PRINTQUEUEUNIT_V17READYEDITCHECK(SmallInt row, ListHandle list, bool& changedA, bool& changedB);
// Writes the current check back in place of the entry being edited
// (rebuilding the queue beside the old one); true when written.
bool PRINTQUEUEUNIT_SAVEEDITTEDCHECK();
// Ends editing (alert 709 when edited), restores the earlier state and
// reopens the check queue window.
void PRINTQUEUEUNIT_SHUTDOWNEDITCHECK();
void PRINTQUEUEUNIT_BLANKTHISITEM(YTDRecInMemHndl line, SmallInt kind, SmallInt code, const Str255& name,
                                  LongInt jobId);
void PRINTQUEUEUNIT_V17GETYTDVALUES(YTDRecInMemHndl line, SmallInt kind, SmallInt code, const Str255& employeeName);
// True unless date falls on the run's posted day.
bool PRINTQUEUEUNIT_NOTTODAY(LongWord date);

// ---------------------------------------------------------------------------
// Queue summary report and check preview.

// Asks where the summary of the queued checks goes and produces it.
void PRINTQUEUEUNIT_AFTERQUEUEREPORT();
void PRINTQUEUEUNIT_AFTERQUEUELINE(WhereMode where);
// Shows queue entry row + 1 as the check form prints it, in a window that
// zooms (levels 2 to 7, each level doubling the size; 5 is 72 pixels an
// inch), scrolls, resizes, and prints the check.
void PRINTQUEUEUNIT_PREVIEWPRINTEDCHECK(SmallInt row);

// The preview's state while it is open (nil and empty otherwise).
// The preview window (dialog 4103).
extern DialogPtr PRINTQUEUEUNIT_QUEUEPREVIEWWINDOW;
// The check drawn as a picture.
extern PicHandle PRINTQUEUEUNIT_THEPREVIEWPICTURE;
// Where the picture is drawn before scrolling: top-left 0, 0, its size the zoom's.
extern Rect PRINTQUEUEUNIT_SCALEBOX;
// The window's content less the 15 pixels of the scroll bars at the right and bottom.
extern Rect PRINTQUEUEUNIT_PPQMAINAREA;
extern ControlHandle PRINTQUEUEUNIT_PPQCHECKVSCROLL;
extern ControlHandle PRINTQUEUEUNIT_PPQCHECKHSCROLL;
// The action routine of the preview's scroll bars while the mouse is held:
// the arrows move by 10, the page parts by 100, within the bar's range
// (nothing at the limit); the check is then drawn again at its new place.
void PRINTQUEUEUNIT_PRESCROLL2(ControlHandle control, ControlPartCode part);
