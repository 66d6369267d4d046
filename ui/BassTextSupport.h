// A dialog's own text fields: a chain of TextEdit fields with input rules
// (digits only, amounts, dates, a maximum length) that the Dialog Manager does
// not have. A dialog routes its keys, clicks, Tab and update events to them.
//
// One field is a BassText record in a handle; fields form a singly linked
// chain. This module keeps the one chain of "tabbed" fields of the whole
// program in two shared variables (the dialog that uses them builds them with
// the field helpers below); the field lists of RCNFUtils.h use the same record
// in chains that their callers hold.
//
// Calling order in a dialog's event loop: build the fields when the dialog
// opens (the first field gets the focus); on a key, Tab goes to the tab
// routine (backwards with Shift) and any other character goes to TextEdit only
// when the check routine accepts it; a mouse-down goes to the mouse routine
// first; an update event ends with the update routine; the fields are disposed
// of before the dialog is.
#pragma once

#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/MacTypes.h"
#include "platform/TextEdit.h"

struct BassText;
using BassTextPtr = BassText*;
using BassTextHndl = BassText**;

// One field (memory only).
struct BassText {
    TEHandle te;          // its destination and view rectangles are the field's rectangle
    Byte inputKind;       // the accepted characters (see the check routines); for fields
                          // read from 'RCnf' also the alignment
    Byte displayKind;     // 2 or 3: display only, Tab passes over it
    Byte maxLength;       // characters the field accepts
    SmallInt extraValue;  // from the 'RCnf' resource (0 otherwise), for the dialog's own use
    bool dialogFlag;      // the dialog's own; cleared when a field is built, never read here
    bool hidden;
    BassTextHndl next;    // nil at the end
};

// The tabbed fields: the first field and the one with the keyboard focus.
extern BassTextHndl BASSTEXTSUPPORT_FIRSTRTEXT;
extern BassTextHndl BASSTEXTSUPPORT_CURRENTRTEXT;

// Whether the typed character may go into the field. Backspace (8) is always
// accepted. A field already holding its maximum length takes a character only
// when text is selected (it replaces the selection, whatever the input kind);
// with nothing selected it beeps and refuses. Otherwise by input kind:
//   0  any; Return (13) and Enter (3) only when the focused field's view is
//      at least 14 pixels tall
//   1  digits, space, apostrophe, comma, hyphen, full stop, slash, semicolon, backslash
//   2  digits, comma, hyphen, full stop
//   3  digits, comma, hyphen
//   4  only the three characters of the currency field of the item-name
//      defaults (GLOBALVARIABLES_THEACCDEFS), whatever its length; none
//      when the defaults are not loaded
//   5  digits, comma, hyphen
//   6  digits
//   7 and above: any
// shiftDown is not used.
bool BASSTEXTSUPPORT_CHECKBASSTEXT(BassTextHndl field, SmallInt ch, bool shiftDown);
// Moves the focus to the next field (the first after the last) or, backwards,
// to the previous one (the last before the first); no field is passed over.
// The new field is activated with its whole text selected.
void BASSTEXTSUPPORT_HANDLEBASSTAB(bool backwards);
// A click at a local point: the field under it gets the focus (whole text
// selected) and the click (TEClick, extending with Shift). True when a field was hit.
bool BASSTEXTSUPPORT_CHECKBASSMOUSE(Point where, const EventRecord& event);
// Draws every field in the current port: its view erased on white, the text,
// and a frame one pixel outside the view.
void BASSTEXTSUPPORT_UPDATEBASSTEXTS();
// Deactivates and disposes of every field and clears both shared variables.
void BASSTEXTSUPPORT_KILLBASSTEXTS();
// The n-th field (from 1) or nil.
BassTextHndl BASSTEXTSUPPORT_GETBASSTEXTFROMINDEX(SmallInt n);
// The n-th field's TextEdit record or nil.
TEHandle BASSTEXTSUPPORT_GETBASSTEFROMINDEX(SmallInt n);
// Centres the 'DLOG' template dialogID horizontally on the main screen (its
// left edge at half the screen's width minus half its own, at least 10),
// keeping its width and vertical place. Only the loaded resource changes, so
// the dialog opened next from it opens there.
void BASSTEXTSUPPORT_HALFCENTREDIALOG(SmallInt dialogID);

namespace basstext {
// Draws one field: its view erased on white, the text, a frame just outside.
void DrawField(BassTextHndl field);
// A new, unlinked field over r in the current port: its TextEdit record (in
// the current port's text settings) with r as destination and view, the
// alignment just, and the given kinds and length; extra value 0, flags clear.
// Nil when memory runs out (nothing is left allocated).
BassTextHndl NewField(const Rect& r, Byte inputKind, Byte maxLength, Byte displayKind, SmallInt just);
// Disposes of one field (its TextEdit record and its node); nil is ignored.
void DisposeField(BassTextHndl field);
// Appends field at the end of the chain that starts at first (first may be nil).
void AppendField(BassTextHndl& first, BassTextHndl field);
// The field's TextEdit view is at least 14 pixels tall (Return starts a new line).
bool IsMultiLine(BassTextHndl field);
// Whether TextEdit has a selection that is not empty in the field.
bool HasSelection(BassTextHndl field);
// The number of characters in the field.
SmallInt TextLength(BassTextHndl field);
// The text of the n-th tabbed field (empty when there is none), and setting it.
Str255 FieldText(SmallInt n);
void SetFieldText(SmallInt n, const Str255& text);
// The n-th tabbed field takes the focus with its whole text selected.
void FocusField(SmallInt n);
// A key without Command for the tabbed fields: Tab (Shift: backwards) moves
// the focus; another character goes into the focused field when its check
// accepts it. True only when a character was typed into a field.
bool KeyToFields(const EventRecord& event);
}  // namespace basstext
