// Dialogs and alerts, built from 'DLOG', 'DITL' and 'ALRT' resources in their
// standard stored forms, or in code.
//
// Stored forms (big-endian):
//   'DLOG': rectangle (8), window definition id (2), visible (byte, filler
//           byte), close box (byte, filler byte), reference constant (4),
//           'DITL' id (2), title (length-prefixed), a filler byte to an even
//           offset, then optionally a positioning word.
//   'ALRT': rectangle (8), 'DITL' id (2), stages (2: stage 4 in the high
//           nibble down to stage 1 in the low one; in each nibble bit 3 makes
//           item 2 the default instead of item 1, bit 2 draws the alert, bits
//           0-1 the number of beeps), then optionally a positioning word.
//   'DITL': the number of items minus one (2), then for each item 4 reserved
//           bytes, the rectangle (8), the type byte (bit 7: disabled), the
//           length of the data (1) and the data: the text for buttons, check
//           boxes, radio buttons, static and editable text; a resource id (2)
//           for controls ('CNTL'), icons ('ICN#') and pictures ('PICT');
//           nothing for user items; a filler byte after data of odd length.
// A positioning word other than 0 centres the window on the screen (alert
// position: horizontally centred, a third of the way down).
//
// Items are numbered from 1. Buttons, check boxes and radio buttons are
// controls of the dialog's window (their item handle is their ControlHandle);
// a control item makes its control from its 'CNTL'. The handle of a static or
// editable text item holds its text (GetDialogItemText/SetDialogItemText); a
// user item's handle is its drawing procedure. Each editable text item has a
// TextEdit record; the one with the keyboard focus is the dialog's current
// text item. Hidden items are moved 16384 pixels to the right, as the
// platform does, so their rectangle reads that way until they are shown.
//
// ParamText: "^0" to "^3" in static texts (and in the texts of alerts) show
// the four parameter texts when drawn; the item's own text keeps the "^n".
//
// Event handling (ModalDialog without a filter, and DialogSelect): a click on
// an enabled item returns it (controls after tracking: a push button only
// when let go inside it; check boxes and radio buttons are not changed, the
// caller does that; a pop-up button returns its item after a choice; any
// other item at the press, with the button still down, so that a pop-up menu
// opened over a static item tracks the held button). A click
// in an editable text moves the focus there. Keys go to the current text
// item, which is returned as the item hit; Tab moves the focus to the next
// editable text item with all of its text selected (Shift-Tab to the
// previous), and that item is returned as the item hit. The edit keys act
// on the current text item (DialogEditKey): Command-A selects all of its text, Command-C, X and V copy, cut and paste, and the
// Clear key deletes the selection; other Command keys are not taken. An
// editable text less than two lines high is a one-line field whose text
// scrolls sideways (TextEdit); a taller one is a multi-line field, which
// scrolls up and down with the caret and takes Return as a line break.
// The dialog of DialogSelect and ModalDialog is the front window that does
// not float. ModalDialog alone also maps Enter, and Return outside a
// multi-line field, to the default item (SetDialogDefaultItem; item 1 when
// none was set) and Escape and Command-period to the cancel item
// (SetDialogCancelItem; none by default), when those items are enabled and
// visible. An update of the
// dialog draws it; updates of other windows are taken without drawing
// (ModalDialog) so that they do not come back.
#pragma once

#include <string>
#include <vector>

#include "Controls.h"
#include "Events.h"
#include "MacTypes.h"
#include "TextEdit.h"
#include "Windows.h"

struct DialogRecord;
using DialogPtr = DialogRecord*;
using DialogRef = DialogPtr;
using DialogItemIndex = SmallInt;
using DialogItemType = SmallInt;

// Item types; ctrlItem is added to the control kinds. itemDisable marks a
// disabled item (clicks on it are not reported).
enum : DialogItemType {
    userItem = 0,
    helpItem = 1,
    ctrlItem = 4,
    btnCtrl = 0,
    chkCtrl = 1,
    radCtrl = 2,
    resCtrl = 3,
    statText = 8,
    editText = 16,
    iconItem = 32,
    picItem = 64,
    itemDisable = 128,
    kUserDialogItem = 0,
    kHelpDialogItem = 1,
    kButtonDialogItem = 4,
    kCheckBoxDialogItem = 5,
    kRadioButtonDialogItem = 6,
    kResourceControlDialogItem = 7,
    kStaticTextDialogItem = 8,
    kEditTextDialogItem = 16,
    kIconDialogItem = 32,
    kPictureDialogItem = 64,
    kItemDisableBit = 128,
};

// AppendDITL methods (a negative number: below that item).
enum : SmallInt { overlayDITL = 0, appendDITLRight = 1, appendDITLBottom = 2 };
// Alert kinds.
enum : SmallInt { kAlertStopAlert = 0, kAlertNoteAlert = 1, kAlertCautionAlert = 2, kAlertPlainAlert = 3 };
// Item numbers of StandardAlert's buttons.
enum : SmallInt { kAlertStdAlertOKButton = 1, kAlertStdAlertCancelButton = 2, kAlertStdAlertOtherButton = 3 };
// The icons of the alert kinds ('ICN#' ids of the platform).
enum : SmallInt { kStopIcon = 0, kNoteIcon = 1, kCautionIcon = 2 };

using ModalFilterProcPtr = bool (*)(DialogPtr dialog, EventRecord* event, DialogItemIndex* itemHit);
using ModalFilterUPP = ModalFilterProcPtr;
inline ModalFilterUPP NewModalFilterUPP(ModalFilterProcPtr p) { return p; }
inline void DisposeModalFilterUPP(ModalFilterUPP) {}
using UserItemProcPtr = void (*)(DialogPtr dialog, DialogItemIndex item);
using UserItemUPP = UserItemProcPtr;
inline UserItemUPP NewUserItemUPP(UserItemProcPtr p) { return p; }
inline void DisposeUserItemUPP(UserItemUPP) {}
// A user item's procedure as its item handle, and back.
inline Handle UserItemHandle(UserItemUPP p) { return reinterpret_cast<Handle>(p); }
inline UserItemUPP UserItemProcOf(Handle h) { return reinterpret_cast<UserItemUPP>(h); }

struct DialogItem {
    DialogItemType type = userItem;  // with itemDisable
    Rect rect{};
    Handle handle = nullptr;         // see above
    ControlHandle control = nullptr; // button, check box, radio button, control items
    TEHandle te = nullptr;           // editable text items
    // Static text items: a hidden static text control that carries the
    // item's font style (GetDialogItemAsControl, SetControlFontStyle); the
    // dialog draws the text in that style.
    ControlHandle textControl = nullptr;
    SmallInt resID = 0;              // icon, picture and control items
    bool hidden = false;
};

struct DialogRecord : WindowRecord {
    explicit DialogRecord(const Rect& bounds);
    ~DialogRecord() override;

    std::vector<DialogItem> items;
    DialogItemIndex editItem = 0;     // the editable text item with the focus, 0: none
    DialogItemIndex defaultItem = 0;  // 0: none set (Return and Enter then mean item 1)
    DialogItemIndex cancelItem = 0;
    bool isAlert = false;
    SmallInt alertKind = -1;          // kAlertStopAlert … for alerts, -1 otherwise
    bool useParamText = true;         // static texts show the ParamText parameters
    // The text style of the dialog's editable items: the port's when the
    // dialog was made. Items appended later take it too, whatever font a
    // drawing routine has left in the port since.
    SmallInt editFont = 0;
    SmallInt editSize = 0;
    Style editFace = 0;
};

// Dialogs. storage is ignored. GetNewDialog returns nil when the 'DLOG' or its
// 'DITL' is missing or damaged. items is a handle of a 'DITL' (copied).
DialogPtr GetNewDialog(SmallInt dialogID, void* storage, WindowPtr behind);
DialogPtr NewDialog(void* storage, const Rect* boundsRect, const Str255& title, bool visible, SmallInt procID,
                    WindowPtr behind, bool goAwayFlag, SRefCon refCon, Handle items);
DialogPtr NewColorDialog(void* storage, const Rect* boundsRect, const Str255& title, bool visible, SmallInt procID,
                         WindowPtr behind, bool goAwayFlag, SRefCon refCon, Handle items);
void DisposeDialog(DialogPtr dialog);
void CloseDialog(DialogPtr dialog);

WindowPtr GetDialogWindow(DialogPtr dialog);
CGrafPtr GetDialogPort(DialogPtr dialog);
// The dialog of a window, or nil when the window is no dialog.
DialogPtr GetDialogFromWindow(WindowPtr window);
TEHandle GetDialogTextEditHandle(DialogPtr dialog);
DialogItemIndex GetDialogKeyboardFocusItem(DialogPtr dialog);
DialogItemIndex GetDialogDefaultItem(DialogPtr dialog);
DialogItemIndex GetDialogCancelItem(DialogPtr dialog);
OSErr SetDialogDefaultItem(DialogPtr dialog, DialogItemIndex newItem);
OSErr SetDialogCancelItem(DialogPtr dialog, DialogItemIndex newItem);
OSErr SetDialogTracksCursor(DialogPtr dialog, bool tracks);

// Items. An item out of range gives type 0, nil handle and an empty rectangle.
void GetDialogItem(DialogPtr dialog, DialogItemIndex itemNo, DialogItemType* itemType, Handle* item, Rect* box);
void SetDialogItem(DialogPtr dialog, DialogItemIndex itemNo, DialogItemType itemType, Handle item, const Rect* box);
OSErr GetDialogItemAsControl(DialogPtr dialog, DialogItemIndex itemNo, ControlHandle* outControl);
// The text of a text item's handle (or a control's title); setting it redraws the item.
void GetDialogItemText(Handle item, Str255& text);
void SetDialogItemText(Handle item, const Str255& text);
// Gives the editable text item the focus and selects [strtSel, endSel) (32767: to the end).
void SelectDialogItemText(DialogPtr dialog, DialogItemIndex itemNo, SmallInt strtSel, SmallInt endSel);
void HideDialogItem(DialogPtr dialog, DialogItemIndex itemNo);
void ShowDialogItem(DialogPtr dialog, DialogItemIndex itemNo);
// The item (from 0, as the platform counts here) under a local point, or -1.
DialogItemIndex FindDialogItem(DialogPtr dialog, Point thePt);
void AppendDITL(DialogPtr dialog, Handle theDITL, SmallInt theMethod);
void ShortenDITL(DialogPtr dialog, SmallInt numberItems);
DialogItemIndex CountDITL(DialogPtr dialog);
OSErr RemoveDialogItems(DialogPtr dialog, DialogItemIndex itemNo, DialogItemIndex amountToRemove,
                        bool disposeItemData);

void ParamText(const Str255& param0, const Str255& param1, const Str255& param2, const Str255& param3);

void DrawDialog(DialogPtr dialog);
void UpdateDialog(DialogPtr dialog, RgnHandle updateRgn);
void ModalDialog(ModalFilterUPP filterProc, DialogItemIndex* itemHit);
bool IsDialogEvent(const EventRecord* event);
bool DialogSelect(const EventRecord* event, DialogPtr* dialog, DialogItemIndex* itemHit);
// The standard handling of ModalDialog for one event: true with the item when
// the event selected one. The filter procedures of callers can call it.
bool StdFilterProc(DialogPtr dialog, EventRecord* event, DialogItemIndex* itemHit);

// The edit keys (above) on the current text item of d: true when the event
// was one of them and there is a current text item.
bool DialogEditKey(DialogPtr d, const EventRecord& e);
// Return starts a line in d: its current text item is a multi-line field.
bool DialogReturnStartsLine(DialogPtr d);
namespace platform {
// The edit keys on a text field of the program's own (one that is no dialog
// item): true when the event was one of them, carried out on te (drawn in
// its own port).
bool TextFieldEditKey(TEHandle te, const EventRecord& e);
// Tab and Shift-Tab among the fields of a window that keeps its own (as the
// dialogs' items do): whether the key goes back (Shift held), and the place
// after `current` among `count` places in the window's order, or before it
// going back, round from the last to the first and the first to the last.
bool TabGoesBack(const EventRecord& e);
int TabStep(int current, int count, bool backwards);
}  // namespace platform

// Edit commands on the current text item; the desk scrap is kept in step.
void DialogCut(DialogPtr dialog);
void DialogCopy(DialogPtr dialog);
void DialogPaste(DialogPtr dialog);
void DialogDelete(DialogPtr dialog);

// Alerts from 'ALRT' resources: the item hit, or -1 when the stage does not
// draw the alert (or the resource is missing). The kind puts the stop, note
// or caution icon at the top left. Return and Enter give the stage's default
// item, Escape and Command-period the other of items 1 and 2 (when the alert
// has two buttons).
DialogItemIndex Alert(SmallInt alertID, ModalFilterUPP filterProc);
DialogItemIndex StopAlert(SmallInt alertID, ModalFilterUPP filterProc);
DialogItemIndex NoteAlert(SmallInt alertID, ModalFilterUPP filterProc);
DialogItemIndex CautionAlert(SmallInt alertID, ModalFilterUPP filterProc);
SmallInt GetAlertStage();
void ResetAlertStage();

// Alerts built in code. Button texts: a pointer to a length-prefixed string
// (a Str255 works: reinterpret_cast<ConstStringPtr>(&s)), nil for no button,
// or kAlertDefault…Text for the usual "OK", "Cancel" and "Don't Save".
using ConstStringPtr = const unsigned char*;
inline ConstStringPtr const kAlertDefaultOKText = reinterpret_cast<ConstStringPtr>(intptr_t(-1));
inline ConstStringPtr const kAlertDefaultCancelText = reinterpret_cast<ConstStringPtr>(intptr_t(-1));
inline ConstStringPtr const kAlertDefaultOtherText = reinterpret_cast<ConstStringPtr>(intptr_t(-1));
struct AlertStdAlertParamRec {
    bool movable = true;
    bool helpButton = false;
    ModalFilterUPP filterProc = nullptr;
    ConstStringPtr defaultText = kAlertDefaultOKText;
    ConstStringPtr cancelText = nullptr;
    ConstStringPtr otherText = nullptr;
    SmallInt defaultButton = kAlertStdAlertOKButton;
    SmallInt cancelButton = 0;
    uint16_t position = 0;
};
// itemHit: kAlertStdAlertOKButton, …CancelButton or …OtherButton.
OSErr StandardAlert(SmallInt alertType, const Str255& error, const Str255& explanation,
                    const AlertStdAlertParamRec* param, DialogItemIndex* itemHit);

namespace platform {
// An alert built in code with the given button titles (1 to 4, the first at
// the right): returns the number of the button (from 1). defaultButton is
// outlined and taken by Return and Enter; cancelButton (0: none) by Escape and
// Command-period.
DialogItemIndex AlertInCode(SmallInt alertType, const std::string& messageUtf8, const std::string& explanationUtf8,
                            const std::vector<std::string>& buttonTitlesUtf8, DialogItemIndex defaultButton = 1,
                            DialogItemIndex cancelButton = 0);

// The titles (UTF-8) of the buttons of the next alert shown from a resource,
// in item order, in place of the resource's; for that one alert only, so that
// a shared alert can ask a question in words of its own.
void SetNextAlertButtons(std::vector<std::string> titlesUtf8);

// What an alert showed, kept for tests and for the messages of failed runs.
struct ShownAlert {
    SmallInt alertID = 0;              // 0 for alerts built in code
    SmallInt kind = kAlertPlainAlert;  // stop, note, caution or plain
    std::vector<std::string> texts;    // static texts as shown (parameters put in), UTF-8
    std::vector<std::string> buttons;  // button titles in item order
    DialogItemIndex answer = 0;        // the item hit (-1 when not drawn)
};
const std::vector<ShownAlert>& ShownAlerts();

// An item's text as shown (static texts with the parameters put in; editable
// texts, control titles); "" for other items.
std::string DialogItemTextUtf8(DialogPtr dialog, DialogItemIndex itemNo);
// An item's value: its control's value, or 0.
SmallInt DialogItemValue(DialogPtr dialog, DialogItemIndex itemNo);
DialogItemType DialogItemKind(DialogPtr dialog, DialogItemIndex itemNo);
// The rectangle of an item (local; as shown, not moved when hidden).
Rect DialogItemRect(DialogPtr dialog, DialogItemIndex itemNo);
bool IsDialogItemHidden(DialogPtr dialog, DialogItemIndex itemNo);
// A text with "^0" … "^3" replaced by the parameter texts.
std::string SubstituteParams(std::string_view macRoman);
// Parses a 'DITL' into items (no controls or records are made) and the
// texts (MacRoman) of the items; false when damaged.
bool ParseDITL(const uint8_t* data, std::size_t size, std::vector<DialogItem>& items,
               std::vector<std::string>& texts);

// The stored forms, for dialogs built in code and for tests.
struct DITLItemSpec {
    DialogItemType type = userItem;  // with itemDisable
    Rect rect{};
    std::string text;                // UTF-8, for text and control kinds
    SmallInt resID = 0;              // control, icon and picture items
};
std::string EncodeDITL(const std::vector<DITLItemSpec>& items);
std::string EncodeDLOG(const Rect& bounds, SmallInt procID, bool visible, bool goAway, int32_t refCon,
                       SmallInt ditlID, const std::string& titleUtf8, uint16_t positioning = 0);
std::string EncodeALRT(const Rect& bounds, SmallInt ditlID, uint16_t stages = 0x5555, uint16_t positioning = 0);
void ResetDialogsForTesting();
}  // namespace platform
