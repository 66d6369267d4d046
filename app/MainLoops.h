// The main loop module: here, the loading of the supplemental preferences of
// "Pay Defaults" at start-up, the built-in holiday settings, the expanded main
// window's size and the conversion of the DefaultBlock's folder ids back to
// directory ids after the defaults are written.
#pragma once

#include "app/GlobalVariables.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/MacTypes.h"
#include "platform/QuickDraw.h"
#include "platform/TextEdit.h"

// The size of the main window in its expanded state: v the height, h the width.
extern Point MAINLOOPS_EXPWINDOW;
// The text cursor (set by MAINLOOPS_LOADSUPPLPREFS).
extern Cursor MAINLOOPS_IBEAM;
constexpr SmallInt kExpandedWindowHeight = 455;
constexpr SmallInt kExpandedWindowWidth = 693;

// Loads the supplemental preferences of "Pay Defaults" into their globals:
// 'LkAp' 128, the holiday settings, 'V10p' 129 and 128, 'TcDf' 129 and 128,
// the password sets 'SpPf' 128 and 130 with the passwords ('SpPw' 128, made
// from the older form or from the default password when missing, and written
// at once) and 'SpPf' 129; then sets MAINLOOPS_IBEAM. False only when a
// password set could not be allocated: the run must then end at once.
bool MAINLOOPS_LOADSUPPLPREFS();
// Builds the built-in holiday settings in NEWPREFS_AUTOHOLIDAYS from the
// 'STR#' whose id is the current year.
void MAINLOOPS_LOADHOLIDAYS();
// Replaces each non-zero folder id of the DefaultBlock in memory by the
// directory id of the folder reference held in its low 16 bits.
void MAINLOOPS_CONVERTIDSBACK();

// The main window as a dialog and as a window (nil until it is open).
inline DialogPtr EZDialog() { return static_cast<DialogPtr>(GLOBALVARIABLES_EZWINDOW); }
inline WindowPtr EZWindow() { return GetDialogWindow(EZDialog()); }
// The control of an item of the main window and its value (nil and 0 while
// the window is not open or the item has no control).
inline ControlHandle EZControl(SmallInt item) {
    ControlHandle c = nullptr;
    if (EZDialog()) GetDialogItemAsControl(EZDialog(), item, &c);
    return c;
}
inline SmallInt EZControlValue(SmallInt item) {
    ControlHandle c = EZControl(item);
    return c ? GetControlValue(c) : 0;
}
// The shared items of the main window (every tab's items follow item 8).
enum : SmallInt {
    kMainSharedItems = 8,
    kMainListPopupItem = 4,
    kMainEmployeeListItem = 5,
    kMainHelpItem = 6,
    kMainListLabelItem = 7,
    kMainWizardButtonItem = 8,
};
// The main window's port rectangle.
Rect EZPortRect();
// The whole main window marked for redrawing (nothing when it is not open).
void InvalEZWindow();
// The list pop-up (item 4) shows the employee lists: the lists menu attached,
// its maximum the menu's item count, its value and title the checked list.
void AttachListsPopup();
// The text-field list of the current tab: frees every field (its TextEdit
// record and its node), empties the list and clears the active field.
void FreeTabTextFields();

// ---- The main loop ------------------------------------------------------------
// One step of the main loop: the idle work of the main window, then at most
// one event (every event, a sleep of 15 ticks) handed to whoever owns it. A
// File-menu Quit sets GLOBALVARIABLES_DONEFLAG inside this call; the main
// program reads the flag after each call.
void MAINLOOPS_NEWMAIN();
// Whether a typed character may go into a field of the main window's tab.
bool MAINLOOPS_ALLOWCHAR(uint8_t ch, VOVudTextHndl field);
// True when the field's view rectangle is more than 18 pixels high.
bool MAINLOOPS_MULTILINETE(VOVudTextHndl field);
// Tab, Return or Enter in a check mode: the caret moves to the next cell;
// Shift-Tab (backwards) to the cell Tab came from.
void MAINLOOPS_HANDLEPPTAB(bool backwards = false);
bool MAINLOOPS_TABWITHIN(SmallInt& rowOffset);
SmallInt MAINLOOPS_RETURNHOURSLINE();
// Refits the check scroll bar after the window was resized in a check mode.
void MAINLOOPS_FIXUPPPCTLS();
// Refits the employee list (item 5) and the items below it to the window.
void MAINLOOPS_RESIZEEMPLIST();
// Refits the reports list (item 21) of the Reports tab.
void MAINLOOPS_RESIZEREPORTSLIST(bool resizeNow);
// The main window's cursor routine and the routine run after every command: both do nothing.
void MAINLOOPS_CHECKEZCURSOR();
void MAINLOOPS_UNLOADER();
// The font rule of a tab's items: the small dialog font, and in bold.
bool MAINLOOPS_USESMALLDIALOGFONT(SmallInt mode, SmallInt item);
bool MAINLOOPS_USESMALLDIALOGBOLD(SmallInt mode, SmallInt item);
// Gives every control item of the main window the size and face that the
// font rule of the mode asks for.
void ApplyTabFontRule(SmallInt mode);
// The item handler of the main window: every item hit that the main loop
// takes (item -1 when the main loop itself moved the keyboard focus).
void MAINLOOPS_HANDLEEZWINDOW(SmallInt item, EventRecord& event);
// ---- The Employees tab while the user works ---------------------------------------
// Every item hit of the Employees tab (item -1: the main loop moved the focus).
void MAINLOOPS_V14HANDLEEMPLOYEETABEVENT(EventRecord& event, SmallInt item);
// True for a key that edits a field's text (typingkeys::KeyEditsText): not
// Escape, Enter, Tab, Return, an arrow nor any other key that types nothing.
bool MAINLOOPS_V14CHECKKEYEVENT(const EventRecord& event);
// Recomputes the annual amount (item 41) from the pay rate (item 40), or the
// pay rate from the annual amount (whole cents, the fraction dropped). An
// amount too large to be held is refused with a message and nothing changes.
void V14AdjustAnnual(bool toAnnual);
// The same over text fields 7 (pay rate) and 8 (annual amount) of the older
// layout's field list.
void AdjustAnnual(bool toAnnual);
// The warning that a new pay rate changed the annual amount (dialog 2476),
// shown at most once per run; its check box turns it off for good.
void MAINLOOPS_WARNOFIMPENDINGDOOM();
namespace mainloops {
// The list pop-up (item 4) and the employee list (item 5) of every tab; true
// when item was one of them.
bool HandleSharedListItems(SmallInt item);
// A pop-up of the main window set to entry value of menu, with that entry's
// text as its title (empty when value is no entry).
void SetPopupValue(SmallInt item, MenuRef menu, SmallInt value);
// The text field of the main window that Select All, Cut, Copy, Paste and
// Clear work on (nil when none has the caret): the tab's active field, the
// Company tab's open state-ID cell, the Payroll Items tab's open cell, or the
// window's own text item with the caret (the Reports, Employees and HR tabs).
TEHandle EditableField();
}  // namespace mainloops

// An icon button's command of the main window or the toolbar, handed to the
// tab that owns its number range (1000-1099 Employees, 1100 Company, 1200
// Payroll Items, 1300 Process Payroll, 1400 Reports, 1500 Liabilities, 1600
// Pay History, 2100 HR).
void DispatchIconCommand(SmallInt command);
namespace mainloops {
// A cell of the check grid (row, column from 1); row -1 for none.
struct GridCell {
    SmallInt row;
    SmallInt column;
};
// Where Tab moves the caret of the check grid from the focused line and the
// active field's right edge.
GridCell NextGridCell();
// Where Shift-Tab moves it: the cell from which Tab comes to the caret's, in
// exactly the reverse of Tab's order (from the grid's first cell round to the
// one Tab wraps from).
GridCell PreviousGridCell();
}  // namespace mainloops

// ---- Tabs and the mode switch --------------------------------------------------
// The one way to change the main window's tab. True when the new tab is open;
// false when the user has no rights to it or the old tab refused to close.
bool HandleModeSwitch(SmallInt newMode, SmallInt sub);
namespace mainloops {
// After files of the open company were put back from a backup: what the
// screen holds of them is let go, unsaved and unwritten, and read again from
// the files. With companyFile the company's records are read again too. The
// tab shown gives up its edits (each tab has its way: the Company tab closes
// without saving its screen, the Payroll Items tab reads its items and view
// again in place, the HR tab the section it shows, the others close with
// nothing left to save) and shows the files. The tab's name ("Employees"), or nullptr when the tab shown holds
// nothing of the files (Process Payroll, Reports, none).
const char* ReloadFromFiles(bool companyFile);
}  // namespace mainloops
// True (and the refusal shown) when the signed-in user may not open that tab.
bool MAINLOOPS_FAILSSECURITY(SmallInt mode);
// Asks the current tab to close; true when it closed.
bool MAINLOOPS_HANDLECLOSEOLDTAB(SmallInt newMode);
// The tab closers: each takes the new mode; false keeps the tab open.
bool MAINLOOPS_CLOSEEMPLOYEESTAB(SmallInt newMode);
bool MAINLOOPS_CLOSEPROCESSPAYROLLTAB(SmallInt newMode);
bool MAINLOOPS_CLOSEREPORTSTAB(SmallInt newMode);
bool MAINLOOPS_CLOSEPAYHISTORYTAB(SmallInt newMode);
bool MAINLOOPS_CLOSECOMPANYTAB(SmallInt newMode);
bool MAINLOOPS_CLOSELIABILITIESTAB(SmallInt newMode);
bool MAINLOOPS_CLOSEPAYROLLITEMSTAB(SmallInt newMode);
bool MAINLOOPS_V14CLOSEHRTAB(SmallInt newMode);
// True unless the row selected in the tab's list is report 1 (the 941 summary).
bool MAINLOOPS_NOT941();
// Opens the company of that name in place of the open one while the Company
// tab shows, and refills the tab; false when it could not be opened.
bool MAINLOOPS_SWITCHCOMPANYONTAB(const Str255& name);
// The dates the Pay History tab set aside (restored when it closes).
extern LongWord MAINLOOPS_STODAYSDATE1;
extern LongWord MAINLOOPS_STODAYSDATE2;

// ---- Opening the tabs ----------------------------------------------------------
// Each opener lays out its tab in the main window: hidden items, text fields,
// frames, scroll bar, lists, pop-ups and the tab's menus.
void MAINLOOPS_OPENPAYROLLITEMSTAB(SmallInt mode);
void MAINLOOPS_OPENLIABILITIESTAB(SmallInt mode);
void MAINLOOPS_OPENCOMPANYTAB(SmallInt mode);
void MAINLOOPS_OPENREPORTSTAB(SmallInt mode);
void MAINLOOPS_OPENPAYHISTORYTAB(SmallInt mode);
void MAINLOOPS_OPENPROCESSPAYROLLTAB(SmallInt mode);
void MAINLOOPS_V14OPENEMPLOYEESTAB(bool loadSelected, bool altStationery, SmallInt mode, SmallInt sub);
void MAINLOOPS_V14OPENHRTAB(bool b1, bool b2, SmallInt mode, SmallInt subTab);
void MAINLOOPS_V14LOADPAYROLLVARMENUS();
void MAINLOOPS_V14COPYPAYROLLVARMENU(MenuRef source, MenuRef dest);
void MAINLOOPS_V14LOADDEPTGROUPMENUS();
void MAINLOOPS_CREATEADDPPVARSLIST();
SmallInt MAINLOOPS_COUNTRECINMEMHNDLS();
// The menus that every opener puts at the end of the menu bar after its own:
// Utilities, the accounting link, Internet, purchases and Help (those that exist).
void MAINLOOPS_INSERTMENUTAIL(MenuRef tabMenu);
// Scroll actions of the tab scroll bar (arrow and page parts only).
void MAINLOOPS_EDITCOSCROLLTEXT(ControlHandle control, ControlPartCode part);
void MAINLOOPS_LIABILITIESSCREENSCROLL(ControlHandle control, ControlPartCode part);
void MAINLOOPS_PPSCROLLTEXT(ControlHandle control, ControlPartCode part);
// The Reports tab's separator control.
extern ControlHandle MAINLOOPS_G_REPORTSTABSEPARATOR;
// The lines the user left out of the pay run's check, which the Pay History
// tab puts aside with the check (GLOBALVARIABLES_G_IGNOREDFIRSTYTD) while it
// shows posted checks: gives them back once and forgets them (nil when none).
YTDRecinMem** TakeSavedIgnoredCheckLines();

// ---- Menu enabling --------------------------------------------------------------
// Sets the enabled, disabled and checked state of the shared menus from the
// current tab, its data, the user's rights and the active text field.
void MAINLOOPS_NEWCHECKMENUS();
