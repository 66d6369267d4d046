// Window update dispatch: every event loop hands the update events of windows
// that are not its own to DotheUpdate, which redraws the window and ends its
// update. Three windows are known by name (the floating toolbar, the
// process-payroll wizard and the main employee window); every other window
// gets its controls redrawn and its update cleared, unless its owner has
// registered a drawer for it.
#pragma once

#include <initializer_list>

#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/MacTypes.h"
#include "platform/Windows.h"

// Redraws the window named in the event's message field and ends its update.
// The kind of event is not examined (an activate event is handled like an
// update of its window). The caller's port, clip region and text settings are
// the same afterwards.
void DotheUpdate(const EventRecord& event);

// One event of a window that runs its own event loop: Return, Enter, Escape
// and Command-W end the loop (the result is true); a mouse-down goes to
// mouse; the window's own update to redraw, other windows' updates to
// DotheUpdate; another dialog's activate event (the floating toolbar's) keeps
// its controls in step; a resume brings the program to the front.
bool HandleOwnLoopEvent(EventRecord& event, WindowPtr window, void (*redraw)(), void (*mouse)(EventRecord& event));

// A window that shows the rows of a register: icon buttons (their commands
// are iconBase + the item they stand for), a scroll bar over the rows and the
// area of the rows.
struct RowWindowMouse {
    DialogPtr dialog = nullptr;
    ControlHandle scroll = nullptr;
    Rect rows{};
    SmallInt iconBase = 0;
    void (*scrollAction)(ControlHandle control, SmallInt part) = nullptr;
    void (*clearSelection)() = nullptr;
    void (*redrawRows)() = nullptr;
    void (*clickRows)(Point local) = nullptr;
    void (*doItem)(DialogItemIndex item) = nullptr;
};
// One mouse-down in such a window: the menu bar and the title bar, then the
// icon buttons, the scroll bar (any scroll drops the selection; the thumb
// redraws the rows when let go, arrows and pages step with scrollAction), a
// click among the rows (given in the window's coordinates), and the dialog's
// own items.
void HandleRowWindowMouse(EventRecord& event, const RowWindowMouse& w);

// The drawing every such window shares. Its rows are lines 15 points high
// below y 92; a line's band reaches 36 points short of the window's right
// edge.
namespace rowwindow {
constexpr SmallInt kLineHeight = 15;
// The band of line n (from 1) of the rows below top.
Rect LineBand(WindowPtr window, SmallInt top, SmallInt line);
// Text ending at x right on baseline v.
void DrawRight(const Str255& text, SmallInt right, SmallInt v);
// The window's update: the dialog, its controls and icon buttons, then draw().
void RedrawWindow(DialogPtr dialog, void (*draw)());
// The rows from top to bottom erased and drawn again at once by draw().
void RedrawRows(WindowPtr window, SmallInt top, SmallInt bottom, void (*draw)());
// The icon buttons of these commands on or dimmed.
void EnableIcons(std::initializer_list<SmallInt> commands, bool on);
}  // namespace rowwindow

// The main window's pane frames (the step before the standard drawing).
void UPDATEER_CARBONPREDIALOGDRAW(const EventRecord& event);
// The step after the main window's own drawing (the HR tab's balances).
void UPDATEER_CARBONPOSTDIALOGDRAW(const EventRecord& event);
// A frame with a sunken edge around r.
void UPDATEER_RFRTFRAMERECT(const Rect& r);
// Entry points that do nothing.
void UPDATEER_INVALTHEWINDOWS();
void UPDATEER_PLOTTHESICN(const Rect& rect, DialogPtr dialog, SmallInt id);

// ---- The main window's own drawing ---------------------------------------------
// What no dialog item of the main window can show, drawn on every update after
// the dialog and its controls, with the update begun and the window's port
// current: the dimmed list items while a queued check is edited (mode 9); the
// company's name and address (Liabilities) or the state-ID list and a
// separator (Company), each with the tab's framed text fields; on the check
// tabs (2, 4, 9, when the tab record exists) the totals bar with the paycheck
// preview under it. The port and the theme drawing state are kept.
void UPDATEER_CARBONDRAWEZWINDOW(const EventRecord& event);
// Sums the lines of the check in memory (GLOBALVARIABLES_FIRSTYTD), cents.
// Income lines (kinds 1, 5, 8, and 4 when option bit 29 of the defaults is
// set) add their three amounts to net and, unless a reimbursement, to gross;
// lines flagged 11 or 15 are then taken out of net again. Deductions (2)
// count and come off net; employer contributions (3) count apart. An empty
// check gives four zeros.
void UPDATEER_GETGROSSNET(LongInt& gross, LongInt& net, LongInt& deductions, LongInt& employerPaid);
namespace updateer {
// The same four totals of the check's lines, summed and kept in 64 bits.
void WideGrossNet(int64_t& gross, int64_t& net, int64_t& deductions, int64_t& employerPaid);
}  // namespace updateer
// The Company tab's state-ID list in frames 5 to 7: at most five rows from
// the node the tab's scroll bar points at, 13 pixels apart.
void UPDATEER_UPDATESTATELIST();
// Item styles of the main window's items on the current tab.
bool UPDATEER_REQUIRESWHITE(SmallInt item);
bool UPDATEER_REQUIRESCHICAGO(SmallInt item);
bool UPDATEER_REQUIRESBOLD(SmallInt item);
bool UPDATEER_ITSAPOPUPMENU(SmallInt item);

// ---- Drawers of the windows of other modules --------------------------------
// The routines of other modules that the update runs, installed by their
// module (start-up) or by a test; each nil drawer has the meaning given below.
using UpdateDrawer = void (*)(const EventRecord& event);
using WindowIconsDrawer = void (*)(WindowPtr window);
// The icon buttons of a window (nil: MYICONUTILS_UPDATEWINDOWICONS).
void UPDATEER_SETICONBUTTONDRAWER(WindowIconsDrawer drawer);
// A drawing put in place of UPDATEER_CARBONDRAWEZWINDOW in the main window's
// update (nil: the main window's own drawing).
void UPDATEER_SETMAINWINDOWDRAWER(UpdateDrawer drawer);
// The balances of the HR tab (V14DrawHRBalances of the human-resources
// module; nil: nothing is drawn).
void UPDATEER_SETHRBALANCESDRAWER(void (*drawer)());

// A window of another kind whose owner draws its content on updates (a report
// window, a help viewer…): drawer runs between BeginUpdate and EndUpdate,
// after the window's controls, with the window's port current. Registering a
// window again replaces its drawer; nil removes it. Windows not registered get
// their controls only.
void UPDATEER_REGISTERWINDOWDRAWER(WindowPtr window, void (*drawer)(WindowPtr window));
void UPDATEER_UNREGISTERWINDOW(WindowPtr window);

// The main window's quick-help viewer (nil until it is first opened; it then
// stays until the program quits).
struct HMRuntimeDataRec;
extern HMRuntimeDataRec** UPDATEER_G_HMMAINHELPDATA;

// Forgets every drawer, the help viewer and the printer page rectangle (the
// reset of the program's globals calls it).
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
namespace updateer {
// How many lines of the check preview show whole on screen in a main window
// whose port ends at portBottom: from the first line down to the bottom of
// the tab's scroll bar (14 pixels above the window's bottom); at least 1.
// The scroll bars of the check tabs scroll by these lines and page by them.
SmallInt CheckRowsShown(SmallInt portBottom);
}  // namespace updateer
// One section's totals row at line y, in bold, each total that is not 0
// right-aligned in its column under a rule (hoursTotal with three implied
// decimals in the middle column, amountTotal in cents in the last); y moves
// down a line also when nothing is drawn. first and third are not used.
void UPDATEER_DRAWCOLS(LongInt first, int64_t hoursTotal, LongInt third, int64_t amountTotal, SmallInt& y);
