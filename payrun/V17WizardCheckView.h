// The process-payroll wizard's check view (stage 1): the queued check of the
// selected employee drawn as a scrollable table of rows (a header per group
// of incomes, deductions and employer contributions, a row per check line,
// rows for the overtime and double-overtime parts of an income line), with a
// one-line edit field laid over the cell the user clicks; a committed value
// goes into the check line and the check is recalculated at once.
#pragma once

#include <array>

#include "payrun/SetPrintUnit.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Lists.h"
#include "platform/MacTypes.h"
#include "platform/TextEdit.h"

// [0] the check view, [1] the employee-name box, [2] the gross box, [3] the net box.
extern std::array<Rect, 4> V17WIZARD_G_PPWIZARDSTAGE1DRAWRECTS;
// The five tab stops of the columns: the view's left edge + 20, 200, 300, 400, 500.
extern std::array<SmallInt, 5> V17WIZARD_G_PPTABS;
// The view's vertical scroll bar: its value is the number of rows scrolled away.
extern ControlHandle V17WIZARD_G_PPWIZARDSTAGE1SCROLL;
// The edit field (nil when none), the edited line, its column (1 to 5) and
// whether the cell is on the line's overtime or double-overtime row.
extern TEHandle V17WIZARD_G_V17PROCESSPAYROLLTEEDIT;
extern YTDRecInMemHndl V17WIZARD_G_V17PPWIZ_EDITING;
extern SmallInt V17WIZARD_G_V17PPWIZ_COLEDITING;
extern bool V17WIZARD_G_EDITINGOT;
extern bool V17WIZARD_G_EDITINGDOT;
// The loaded queue entry has edits not yet saved (set by every committed change).
extern bool V17WIZARD_G_V17CHANGEDQUEUE;

// Rows 16 pixels apart, the first 30 pixels below the view's top.
constexpr SmallInt kCheckViewRowHeight = 16;
constexpr SmallInt kCheckViewFirstRow = 30;

// The tab stops from the check view's rectangle.
void V17WIZARD_SETPPTABS();
// The rows the scroll range counts: 8, one per line, one per overtime part
// and one per double-overtime part.
SmallInt V17WIZARD_COUNTLINES();
// How many rows the view shows at once.
SmallInt V17WIZARD_VISIBLEROWS();
// Sets the scroll bar's range for the loaded check (value 0).
void V17WIZARD_SETPPSCROLLRANGE();

// Draws the whole view: the four frames, the employee's name, gross and net,
// the rows and the open field.
void V17WIZARD_DRAWPPSTAGE1();
// Draws the rows.
void V17WIZARD_DRAWPPCONTENT();
// The check's totals over its lines, cents.
void V17WIZARD_GETGROSSNET(LongInt& gross, LongInt& net, LongInt& deductions, LongInt& employer);

// A click in the view: the row under it, a line's own row (rowKind 1), its
// overtime (2) or double-overtime row (3), opens a field on the clicked cell
// when it can be edited. True when a field was opened.
bool V17WIZARD_HANDLEV17STEP1PPAREACLICK(const EventRecord& event, Point point);
bool V17WIZARD_HANDLEV17STEP1PPSINGLELINECLICK(YTDRecInMemHndl line, Point point, const Rect& rowRect,
                                               SmallInt rowKind);
// Opens the field on the first line's hours (none without lines).
void V17WIZARD_SELECTFIRSTV17LINE();
// Tab: after the field was committed, opens the next editable cell.
void V17WIZARD_FINDNEXTV17PPEDIT(const Rect& fieldRect);
// Commits the open field into its line (first has no effect); without
// noRedraw the view is redrawn. Nothing when no field is open.
void V17WIZARD_CLOSEV17PPEDIT(bool first, bool noRedraw);
// Closes the field without committing it.
void V17WIZARD_DISPOSEV17PPEDIT();

// Recalculates every income line (up to the first deduction or employer
// line), or the edited one; then drops the deduction and employer lines and
// applies the minimums: the caller recalculates those lines.
void V17WIZARD_V17PPRECALCULATEALLINCOME();
void V17WIZARD_V17PPRECALCULATEINCOME();

// Invalidates the view and the three boxes; with disableButtons also
// disables Don't pay (16) and Save (17).
void V17WIZARD_RESETV17PPWINDOW(bool disableButtons);
void V17WIZARD_MANUALLYSHIFTPPSCROLL(SmallInt value);
// The scroll bar's action: arrows one row, page parts 20 rows.
void V17WIZARD_HANDLEV17PPPAGE1SCROLL(ControlHandle control, ControlPartCode part);
// Before a typed key: scrolls until the field is inside the visible rows.
void V17WIZARD_CHECKV17PPTEEDITVISIBILITY();
namespace checkview {
// Closes nothing: opens the field after the open one in Tab order, or with
// backwards the one before it (Shift-Tab), scrolling it into view.
void TabToField(bool backwards);
// Blinks the field's caret while it is inside the visible rows.
void IdleField();
// The stage-1 part of the wizard's event handling: keys go to the field
// (Return and Enter commit, Tab commits and moves on, Backspace, arrows,
// comma, minus, period and digits are typed, anything else ignored); a click
// in the view's scroll bar, in the field or in the view is handled here.
// True when the event was used up.
bool HandleEvent(EventRecord& event);
// Command-A, C, X and V and the Clear key on the open field, as on the
// Process Payroll tab: its text selected, copied, cut, pasted or cleared (a
// paste types the clipboard's characters that the field takes). False with
// no open field or for any other event.
bool EditCommand(EventRecord& event);
// The Edit menu's Cut, Copy, Paste, Clear and Select All (menu 1002's item
// numbers) on the open field; false when no field is open.
bool EditMenuItem(SmallInt item);
// Makes the view's scroll bar over the rectangle of the given item and
// takes the view's rectangles from the items; the view item draws the view.
void Open(DialogPtr window, DialogItemIndex viewItem, DialogItemIndex nameItem, DialogItemIndex grossItem,
          DialogItemIndex netItem, DialogItemIndex scrollItem);
// Forgets the field, the scroll bar and the window.
void Close();
}  // namespace checkview

// ---- The employee list of stage 1 --------------------------------------------------
// Row r of the list shows queue entry r + 1; the row whose entry is loaded
// into the check view (v = -1 for none).
extern Cell V17WIZARD_G_V17PPWIZLASTCELL;
// The list (nil while stage 1 is closed): five columns, column 0 the
// employee's file name (after a CR when the entry has an action, after an
// ETX when its check was posted already), columns 2 to 4 "X" or empty for
// print, direct deposit and record only; three check boxes per row over them.
extern ListHandle V17WIZARD_G_PPWIZARD_EMPLIST;

// Makes the list in item listItem of dialog (or empties list) and fills it
// from the queue, a row and its boxes per entry; without a queue every
// active employee of the chosen list gets a fresh check first. Employees of
// the list without an entry are added (MULTIMAINDLOGS_LOOKFORERRANTEMPLOYEES).
// The row boxes start at the rectangle CUSTOMLISTS_V17INITPPLIST was given.
void MULTIMAINDLOGS_V17PP_BUILDEMPSLIST(ListHandle& list, DialogPtr dialog, SmallInt unused, DialogItemIndex listItem);
// Marks each record of the chosen employee list file whose employee is
// active with 1 at byte 34 when he has no queue entry, else 0 (the file is
// written beside the old one and swapped in; a failure is told). Each
// missing employee then gets a fresh check and a row at the end of list,
// and the user is told (note alert 1045). True when any was missing.
bool MULTIMAINDLOGS_LOOKFORERRANTEMPLOYEES(DialogPtr dialog, ListHandle list);

// Loads the selected row's queued check into the view (calculated again when
// it is marked so) and opens the field on its first line.
void V17WIZARD_V17LOADQUEUEENTRY();
// Frees the loaded check; its edits are forgotten.
void V17WIZARD_V17KILLCURRENTQUEUEENTRY();
// Writes the loaded check back into its queue entry; an entry without an
// action then gets direct deposit when its employee can be paid so, else
// print, unless the person turned its box off since it was loaded. True
// when written.
bool V17WIZARD_V17SAVEQUEUECHANGES();
// Whether the employee (file name) can be paid by direct deposit.
bool V17WIZARD_DIRECTDEPOSITEMPLOYEE(const Str255& name);
// The first row after row (-1 for none) whose name is not marked ETX; -1 when none.
SmallInt V17WIZARD_V17GETNEXTEMPLOYEE(SmallInt row);
// Selects row EDITCOMPINFO_G_PPWIZARD_LASTROWSELECTED and loads it.
void V17WIZARD_V17SELECTLASTROWSELECTED();
// Selects the loaded row again.
void V17WIZARD_RESTOREV17EMPSELECTED();
// Dialog 9003: which queue report (1 the queue report, 2 the queue summary,
// 3 the queued hours); 0 for Cancel.
SmallInt V17WIZARD_GETWHICHV17REPORT();

namespace wizardstage1 {
// Opens the check view and the list popup and loads the company's last row
// of the list (V17WIZARD_G_PPWIZARD_EMPLIST, built before).
void Open(DialogPtr window);
// Commits the field; unsaved edits are asked about (alert 5006: save, stay
// or discard). False when the user stays; else the loaded check is freed
// and the view closed.
bool Close();
// Stage-1 items: a click in the list (item 21; fromList when it came from a
// row's action, which does not save at once), Don't pay (16), Save and go
// to the next employee (17).
void SelectRow(bool fromList);
void DontPay();
void SaveAndNext();
// Before the queue is printed: the field is committed, the loaded check
// saved (a row without a ticked box gets no action) and freed.
void SaveAndFree();
// The loaded check and its edits are dropped without a question and the
// view closed (the queue is about to go).
void Discard();
// A click in one of the list's row boxes: the box toggles, the row's other
// two go off, the box's action (1 print, 2 direct deposit, 3 record only, 0
// when turned off) becomes the entry's process choice, and a row that is not
// the loaded one is selected and loaded. True when the click was a box's.
bool HandleBoxClick(const EventRecord& event);
// The list's scroll value, and after an event the row boxes moved by its
// change and shown only inside the view.
SmallInt ListScrollValue();
void FollowListScroll(SmallInt previous);
// Item 20, the employee-list popup: another list than the company's asks
// whether to discard the queue (alert 1059); yes makes it the company's list
// (true: the caller starts the queue again), else the popup shows the
// company's list again.
bool SwitchList();
// The name of the employee list chosen in the popup.
Str255 ChosenListName();
// Item 35: the loaded check is saved, then the queue report chosen in
// dialog 9003 is shown on the screen and the row loaded again. Item 36: the
// time-card detail report of the list for the time cards' date frame.
void QueueReports();
void TimeCardReport(const Str255& listName);
}  // namespace wizardstage1
