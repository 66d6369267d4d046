// Window update dispatch: every event loop hands the update events of windows
// that are not its own to DotheUpdate, which redraws the window and ends its
// update. Three windows are known by name (the floating toolbar, the
// process-payroll wizard and the main employee window); every other window
// gets its controls redrawn and its update cleared, unless its owner has
// registered a drawer for it.
#pragma once

#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/MacTypes.h"
#include "platform/Windows.h"

// Redraws the window named in the event's message field and ends its update.
// The kind of event is not examined (an activate event is handled like an
// update of its window). The caller's port, clip region and text settings are
// the same afterwards.
void DotheUpdate(const EventRecord& event);

// The main window's pane frames (the step before the standard drawing).
void UPDATEER_CARBONPREDIALOGDRAW(const EventRecord& event);
// The step after the main window's own drawing (the HR tab's balances).
void UPDATEER_CARBONPOSTDIALOGDRAW(const EventRecord& event);
// A frame with a sunken edge around r.
void UPDATEER_RFRTFRAMERECT(const Rect& r);
// Entry points that do nothing.
void UPDATEER_INVALTHEWINDOWS();
void UPDATEER_PLOTTHESICN(const Rect& rect, DialogPtr dialog, SmallInt id);

// The main window's own drawing of its current tab, run by the update of the
// main window after the dialog and its controls (see UPDATEER_SETMAINWINDOWDRAWER).
void UPDATEER_CARBONDRAWEZWINDOW(const EventRecord& event);

// ---- Drawers of the windows of other modules --------------------------------
// The routines of other modules that the update runs. Each is nil until its
// module installs it (start-up, or a test); a nil drawer is skipped.
using UpdateDrawer = void (*)(const EventRecord& event);
using WindowIconsDrawer = void (*)(WindowPtr window);
// The icon buttons of a window (MYICONUTILS_UPDATEWINDOWICONS of the icon buttons).
void UPDATEER_SETICONBUTTONDRAWER(WindowIconsDrawer drawer);
// The tab's own drawing of the main window (its window drawing module).
void UPDATEER_SETMAINWINDOWDRAWER(UpdateDrawer drawer);
// The balances of the HR tab (V14DrawHRBalances of the human-resources module).
void UPDATEER_SETHRBALANCESDRAWER(void (*drawer)());

// A window of another kind whose owner draws its content on updates (a report
// window, a help viewer…): drawer runs between BeginUpdate and EndUpdate,
// after the window's controls, with the window's port current. Registering a
// window again replaces its drawer; nil removes it. Windows not registered get
// their controls only.
void UPDATEER_REGISTERWINDOWDRAWER(WindowPtr window, void (*drawer)(WindowPtr window));
void UPDATEER_UNREGISTERWINDOW(WindowPtr window);

// Forgets every drawer and the printer page rectangle (the reset of the
// program's globals calls it).
void UPDATEER_RESETGLOBALS();

// ---- The paycheck preview -----------------------------------------------------
// The lines of the check in memory (GLOBALVARIABLES_FIRSTYTD) as a small
// statement: for a posted check a header with its number and dates, then the
// wage lines under "Income:", and "Extra Income:", "Deductions:" and
// "Employer Paid:" sections, each followed by its totals row; the vacation
// hours of the check when the hours accumulator option is on; for a posted
// check the hours-calculator balances. Columns: headings at x = 210, names at
// 212 (shortened to fit up to 300), three right-aligned columns ending at
// 380, 446 and 530; lines 12 pixels apart.

// The printer page rectangle while the preview is printed: the printing
// caller sets it before the call, and every new page replaces it.
extern Rect UPDATEER_G_PPPAGERECT;

// Sets the current port's origin to (h, v) and draws the preview into it.
// On screen (GLOBALVARIABLES_G_CURRENTMODE 2 or 9 for the pay run, 4 for the
// Pay History tab) the first line follows the preview's scroll bar and the
// text field being edited is redrawn over it; the main window passes (0, 0).
// A mode below -5 prints (-6 a pay-run check, -7 a posted check): the caller
// has begun the print job, made its first page the current port and set
// UPDATEER_G_PPPAGERECT, and closes the last page and the job afterwards;
// every page gets a heading and lines continue at y = 135. Printing passes
// (1, 0), which also puts the header's second date on a line of its own.
void UPDATEER_DRAWPPEZWINDOW(SmallInt h, SmallInt v);
// One section's totals row at line y, in bold, each total that is not 0
// right-aligned in its column under a rule (hoursTotal with three implied
// decimals in the middle column, amountTotal in cents in the last); y moves
// down a line also when nothing is drawn. first and third are not used.
void UPDATEER_DRAWCOLS(LongInt first, LongInt hoursTotal, LongInt third, LongInt amountTotal, SmallInt& y);
