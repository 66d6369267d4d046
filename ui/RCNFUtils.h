// Field lists: chains of a dialog's own text fields (BassText records, see
// BassTextSupport.h) that the caller holds in two variables, the list (its
// first field) and the current field (the one with the focus). A list is built
// from 'RCnf' resources, over dialog items, or one field at a time.
//
// 'RCnf' resources (RectRec, stored big-endian, type name "SURectHndl"): one
// per field; a dialog's fields are the resources with ids n, n + 1, n + 2 ...
// up to the first id that is missing.
//
// When memory runs out while a list is built, the "Out of memory!" message is
// shown (alert 1045) and the builder answers memFullErr: the program goes on,
// and the dialog can close without losing anything.
#pragma once

#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/MacTypes.h"
#include "platform/TextEdit.h"
#include "ui/BassTextSupport.h"

#pragma pack(push, 2)
// 'RCnf': one field of a dialog.
struct RectRec {
    Rect rect;             // 0: in the dialog's coordinates
    SmallInt inputKind;    // 8: low byte used; also the alignment: 5 centred,
                           //    1 flush left (system default), others flush right
    SmallInt maxLength;    // 10: low byte used
    SmallInt displayKind;  // 12: low byte used; 2 or 3 display only
    SmallInt extraValue;   // 14
};
#pragma pack(pop)
static_assert(sizeof(RectRec) == 16, "an 'RCnf' resource is 16 bytes");

constexpr ResType kRCnfType = FourCC("RCnf");

// The alignment of a field built from 'RCnf' for its input kind.
SmallInt RCnfAlignmentForKind(SmallInt inputKind);

// Builds a list from the 'RCnf' resources firstID, firstID + 1, ... (up to
// the first missing id): one field each in the dialog's port, in the small
// system font, plain. The current field is the first, activated. No resource
// at firstID leaves an empty list and no current field. noErr, or memFullErr
// after the message when memory ran out (the list is then empty, current nil).
OSErr RCNFUTILS_SETUPRCNFS(DialogPtr dialog, SmallInt firstID, BassTextHndl& current, BassTextHndl& list);
// Builds a list over the dialog items firstItem to lastItem: each item is
// hidden and a field takes its rectangle (flush left, maximum length 100,
// input kind 0). The current field is the first, activated. Errors as above.
OSErr RCNFUTILS_SETUPRCNFSFROMDIALOG(DialogPtr dialog, SmallInt firstItem, SmallInt lastItem,
                                     BassTextHndl& current, BassTextHndl& list);
// Appends one field over r with the input kind (alignment from the kind,
// maximum length 32); the focus does not change. noErr, or memFullErr after
// the message (the list is then as it was).
OSErr RCNFUTILS_SETUPRCNFFIELD(DialogPtr dialog, const Rect& r, SmallInt inputKind, BassTextHndl& list);
// Whether the typed character may go into the field (the caller handles
// Backspace and Tab before asking). A field already holding its maximum length
// takes a character only when text is selected (whatever the input kind);
// with nothing selected it beeps and refuses. Otherwise by input kind:
//   0, 1  any; Return (13) and Enter (3) only when the field's view is at
//         least 14 pixels tall
//   2     digits, comma, hyphen, full stop
//   3     any
//   4     digits, comma, hyphen
//   5     digits, space, apostrophe, comma, hyphen, full stop, slash, semicolon, backslash
//   6 and above: any
// A character refused by the input kind is dropped silently. shiftDown is not used.
bool RCNFUTILS_CHECKRCNFTEXT(BassTextHndl field, SmallInt ch, bool shiftDown);
// Moves the focus forward (the first field after the last) or backwards (the
// last before the first), passing over hidden and display-only fields; the
// new field is activated with its whole text selected and becomes current.
// When every field is passed over, no field is activated and current stays.
void RCNFUTILS_HANDLERCNFTAB(bool backwards, BassTextHndl& current, BassTextHndl list);
// A mouse-down (global point in the event): a field whose view holds the
// point gets the focus (whole text selected) and the click. True when a field was hit.
bool RCNFUTILS_CHECKMDRCNF(DialogPtr dialog, const EventRecord& event, BassTextHndl& current, BassTextHndl list);
// Draws every field (hidden ones too) in the dialog's port.
void RCNFUTILS_HANDLERCNFUPDATE(DialogPtr dialog, BassTextHndl list);
// Sets the field's alignment: centred, else flush left, else flush right. unused is not used.
void RCNFUTILS_RCNFSETJUSTIFICATION(BassTextHndl field, bool flushLeft, bool centred, bool unused);
// Disposes of every field of the list; the caller clears its own variables.
void RCNFUTILS_KILLRCNFS(BassTextHndl list);
// The position (from 1) of the field that is field or whose TextEdit record
// is te; 0 when none.
SmallInt RCNFUTILS_RETURNTFNUM(BassTextHndl list, BassTextHndl field, TEHandle te);
// The n-th field (from 1) or nil.
BassTextHndl RCNFUTILS_RETURNTFIELD(BassTextHndl list, SmallInt n);
namespace rcnfutils {
// Makes the n-th field of list the current one (current deactivated when it
// is another), active with its whole text selected; nothing when there is
// no such field.
void SelectWholeField(BassTextHndl list, SmallInt n, BassTextHndl& current);
// Types one character into field when its check (RCNFUTILS_CHECKRCNFTEXT)
// takes it, as a key does: what pasting hands each character of the
// clipboard to (utilities::OwnFieldEditCommand).
void TypeChecked(BassTextHndl field, uint8_t ch);
}  // namespace rcnfutils
// Set the n-th field's text and redraw it at once (nothing when there is no such field).
void RCNFUTILS_RCNFSETTEXT(const Str255& text, SmallInt n, BassTextHndl list);
void RCNFUTILS_SETRCNFTEXTFROMINDEX(BassTextHndl list, SmallInt n, const Str255& text);
// The n-th field's text; empty when there is no such field.
Str255 RCNFUTILS_RCNFGETTEXT(SmallInt n, BassTextHndl list);
// The same into text, left unchanged when there is no such field.
void RCNFUTILS_GETRCNFTEXTFROMINDEX(BassTextHndl list, SmallInt n, Str255& text);
// The first field that is neither hidden nor display-only, or nil.
BassTextHndl RCNFUTILS_RETURNFIRSTAPPLICABLEFIELD(BassTextHndl list);
// Shows the n-th field when it is hidden: it becomes the current field,
// activated with its whole text selected. Nothing is redrawn.
void RCNFUTILS_SHOWRCNFFIELD(DialogPtr dialog, BassTextHndl list, BassTextHndl& current, SmallInt n);
// Hides the n-th field when it is shown: deactivated, its place erased, its
// text kept. When it was the current field and another field can take the
// focus, the focus moves forward as with Tab; otherwise current stays.
void RCNFUTILS_HIDERCNFFIELD(DialogPtr dialog, BassTextHndl list, BassTextHndl& current, SmallInt n);
