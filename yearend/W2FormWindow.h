// The W-2 and 1099 form windows: one employee's form at a time as editable
// text fields over a picture of the form, walked employee by employee, each
// form added to its queue (FormData.h).
//
// The window has its own menu "Report" (666; 667 with the one item "Done"
// while the queue window edits a queued form) and its own event loop; the
// program's other menus are disabled while it runs and restored when it
// closes. Money is shown without thousands separators while it is open
// (bit pfNoThousandsSeparators of the defaults' option word, restored at the
// close). The form pictures are drawn at run time from tables of box
// outlines and captions laid out on today's forms; the field numbers stay
// those of FormData.h.
#pragma once

#include <string>

#include "platform/Controls.h"
#include "platform/MacTypes.h"
#include "platform/Pictures.h"
#include "platform/TextEdit.h"

// The form window's menus and their items.
inline constexpr SmallInt kFormReportMenu = 666;
inline constexpr SmallInt kFormEditEntryMenu = 667;
enum : SmallInt {
    kFormNextItem = 1,
    kFormPreviousItem = 2,
    kFormGetValueItem = 4,
    kFormAddToQueueItem = 6,
    kFormViewQueueItem = 7,
    kFormExitItem = 9,           // the W-2 window
    kFormImportItem = 8,         // the 1099 window
    kForm1099ExitItem = 10,      // the 1099 window
    kFormDoneItem = 1,           // menu 667
};
// The 1099 kind chooser: dialog 950 with its list in item 4, the kind names in 'STR#' 138.
inline constexpr SmallInt kWhich1099Dialog = 950;
inline constexpr SmallInt kWhich1099ListItem = 4;
inline constexpr SmallInt kWhich1099Strings = 138;
// The title of the form window after the last employee was added.
inline constexpr const char* kNoMoreEntries = " \xE2\x80\x94 No More Entries";

// The field rectangles of the form on screen, [1..50] ([0] unused), window coordinates.
extern Rect W2REPORTUTILS_TEXTRECTS[51];
// The form picture and its frame (0, 0, width, height).
extern PicHandle W2REPORTUTILS_THEPICT;
extern Rect W2REPORTUTILS_THEPICTFRAME;

// Runs the W-2 form window (formFlag false) until it closes; year is the
// tax year. straightToQueue opens the queue window at once; editEntry runs
// the loop on the existing window that shows a queued form (menu 667).
void W2REPORTS_PRINTW2(Boolean formFlag, SmallInt year, Boolean straightToQueue, Boolean editEntry);
// The 1099 twin (formFlag true): asks for the kind first.
void V11W2REPORTS_V11PRINTW2(Boolean formFlag, SmallInt year, Boolean straightToQueue, Boolean editEntry);
// Draws the form window: the picture, every field and the check boxes.
void W2REPORTS_DRAWW2WINDOW(Boolean unused);
void V11W2REPORTS_DRAWW2WINDOW(Boolean unused);
// Sets the Edit menu (15002) for the active field: Undo off; Cut, Copy and
// Clear with a selection; Paste when the scrap holds text.
void W2REPORTS_CHECKEDITMENU(TEHandle field);
void V11W2REPORTS_CHECKEDITMENU(TEHandle field);
// The field the Tab key activates after field (W-2 order; 1099: by number).
void W2REPORTS_REMAPTAB(Byte& field);
void V11W2REPORTS_REMAPTAB(Byte& field);
// Puts the company's employer block, federal ID and state ID numbers into
// the in-memory form (W-2: fields 2, 3, 4, 33; 1099: fields 1, 2, 18).
void W2REPORTS_LOADCOMPINFO(Boolean formFlag);
void V11W2REPORTS_LOADCOMPINFO(Boolean formFlag);
// The 1099 kind chooser (dialog 950): 1 Div, 2 Int, 3 Misc, 0 for Cancel.
SmallInt V11W2REPORTS_V11RETURNWHICH1099();
SmallInt W2REPORTS_RETURNWHICH1099();
// Sets W2REPORTUTILS_TEXTRECTS for a 1099 kind (all 33 cleared first) and
// returns its field count (0 for an unknown kind).
SmallInt V11W2REPORTS_GET1099TEXTRECTS(SmallInt kind);
// The rectangle of check box (1..8) of the 1099 kind W2REPORTUTILS_WHICH1099
// (outside the window for the boxes the kind does not show).
void V11W2REPORTS_GET1099CTLRECT(Rect& rect, SmallInt box);
// The picture number of a 1099 kind (1..3) or the W-2 (kind 0 on the W-2
// side) and variant (0 the window; 2, 3, 4 printing); 0 when there is none.
SmallInt V11W2REPORTS_RETURN1099PICTID(SmallInt kind, SmallInt variant);
SmallInt W2REPORTS_RETURN1099PICTID(SmallInt kind, SmallInt variant);

namespace yearend {

// The W-2 field rectangles (field 1..41).
Rect W2FieldRect(int field);
// Whether typing in a field is limited to digits, "-" and "."; whether
// "Get Value…" serves the field. kind 0 is the W-2, 1..3 the 1099 kinds.
bool FormFieldNumeric(int kind, int field);
bool FormFieldTakesValue(int kind, int field);
// The box an amount field of a kind stands for, as its caption names it
// ("1 Wages, tips, other comp.", "12b amount"); empty for a field that holds
// no amount of money.
std::string FormFieldAmountName(int kind, int field);
// A 1099 field's rectangle (kind 1..3); empty past the kind's fields.
Rect Form1099FieldRect(int kind, int field);
// The frame of a kind's picture (0 the W-2), which sizes the window.
Rect FormPictureFrame(int kind);
// The next field in tab order (the one before it with `backwards`, as Shift-Tab goes).
int NextTabField(int kind, int field, bool backwards = false);
// The form picture of a kind (0 the W-2), recorded into the current port
// from the form's table of boxes and captions; its frame holds every field
// rectangle of the kind. Nil for an unknown kind.
PicHandle MakeFormPicture(int kind);

}  // namespace yearend
