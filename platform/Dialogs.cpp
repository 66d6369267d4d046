/*
 * Builds dialogs and alerts on top of windows, controls and text fields. An item list, from a
 * resource or encoded in code, is parsed into DialogItem records; each then gets its control, text
 * record or handle, and after that the first usable edit field takes the focus and the window is
 * shown. ModalDialog passes events through the caller's filter, the standard key filter and the
 * edit keys before Handle1, while DialogSelect gives a single event straight to Handle1. Alerts
 * end in RunAlert, which loops on ModalDialog, records the answer and disposes of the dialog. The
 * state in D() is shared by all dialogs: parameter texts, alert stage, records of alerts, and the
 * map that leads from an item's handle back to its dialog. Item numbers count from 1, and 0 stands
 * for no item; FindDialogItem alone counts from 0.
 */
#include "platform/Dialogs.h"
#include "platform/TextUndo.h"
#include "platform/DialogParams.h"
#include "platform/FieldLimits.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "platform/AlertUpdates.h"
#include "platform/Dates.h"
#include "platform/Memory.h"
#include "platform/MenuBarService.h"
#include "platform/Menus.h"
#include "platform/Pictures.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/Sound.h"

namespace {

// How far right the rectangle of a hidden item is moved: an item at left 20 lies at 16404 while
// hidden. The shift is kept in the item's own rectangle, so each hide must be undone by exactly
// one show.
constexpr SmallInt kHiddenOffset = 16384;

// Lives as long as the process and outlasts every dialog, so entries that point to a dialog must
// be removed when it goes.
struct DialogState {
    // Indices 0 to 3 belong to the marks ^0 to ^3. Texts are looked up here when an item is drawn,
    // so a change shows at the next drawing.
    std::array<std::string, 4> params;  // MacRoman
    // In the order in which the alerts came up. RunAlert adds its record before the alert waits
    // and fills in the answer afterwards.
    std::vector<platform::ShownAlert> alerts;
    // With alertStage, which runs from 0 to 3, this tells whether a resource alert is the same one
    // as last time and so moves on a stage.
    SmallInt lastAlertID = 0;
    SmallInt alertStage = 0;
    // Item handles of text and control items, back to their dialog and item.
    std::map<Handle, std::pair<DialogPtr, DialogItemIndex>> owners;
    // Null means that windows behind an alert get no call to draw before it waits.
    platform::UpdateDrawer alertUpdateDrawer = nullptr;
    std::vector<std::string> nextAlertButtons;  // UTF-8, for the next alert from a resource
};
// The state is built at the first call, so it is ready even for code that runs while other static
// objects are still being set up.
DialogState& D() {
    static DialogState s;
    return s;
}

// The top bit is the itemDisable flag, so a disabled static text, 0x88, gives 8, the same as an
// enabled one.
SmallInt BaseType(DialogItemType t) { return SmallInt(t & 0x7F); }
bool Disabled(const DialogItem& it) { return (it.type & itemDisable) != 0; }
// An editable text item that is disabled is off: drawn dimmed, it takes no
// click, no key and no Tab stop, and never holds the focus.
bool FieldOff(const DialogItem& it) { return it.te && Disabled(it); }

// The pointer may be stale: it is looked up as a window before the object behind it is asked for
// its class.
bool ValidDialog(DialogPtr d) { return d && IsValidWindowPtr(d) && GetDialogFromWindow(d) == d; }

// Turns an item number into its record; 0, which editItem uses for no focus, and any number out of
// range give null. The pointer leads into the items vector, so it must not be kept across a call
// that adds or removes items.
DialogItem* ItemOf(DialogPtr d, DialogItemIndex n) {
    if (!ValidDialog(d) || n < 1 || std::size_t(n) > d->items.size()) return nullptr;
    return &d->items[std::size_t(n - 1)];
}

// The place the item has when it is on show, with the shift of a hidden one taken back.
Rect ShownRect(const DialogItem& it) {
    Rect r = it.rect;
    if (it.hidden) OffsetRect(&r, -kHiddenOffset, 0);
    return r;
}

// Resource numbers are stored high byte first: 0x01 0x2C gives 300. The result is unsigned;
// callers cast it to SmallInt where a negative is possible, so that 0xFFF6 becomes -10. The caller
// must have checked that two bytes are there.
uint16_t BE16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
// The inverse of BE16, used by the encoders below.
void PutWord(std::string& out, uint16_t w) {
    out.push_back(char(w >> 8));
    out.push_back(char(w & 0xFF));
}
// Top, left, bottom, right is the order in which ParseDITL, GetNewDialog and AlertOfKind read the
// four words back.
void PutRect(std::string& out, const Rect& r) {
    PutWord(out, uint16_t(r.top));
    PutWord(out, uint16_t(r.left));
    PutWord(out, uint16_t(r.bottom));
    PutWord(out, uint16_t(r.right));
}

// Returns a copy, so the text stays good when the handle is later resized or disposed of. A null
// or emptied handle gives an empty text.
std::string HandleBytes(Handle h) {
    if (!h || !*h) return std::string();
    return std::string(*h, std::size_t(GetHandleSize(h)));
}
void SetHandleBytes(Handle h, std::string_view s) {
    if (!h) return;
    SetHandleSize(h, Size(s.size()));
    // Out of memory the handle keeps its old size: as much text as it holds.
    const std::size_t room = std::min(s.size(), std::size_t(GetHandleSize(h)));
    // An empty text leaves nothing to copy, and the handle just ends up with size 0.
    if (room > 0) std::memcpy(*h, s.data(), room);
}

// Makes a port current for one scope. The destructor puts the earlier port back on each way out,
// which the functions with many early returns here depend on.
struct PortSave {
    GrafPtr save;
    explicit PortSave(GrafPtr to) {
        GetPort(&save);
        SetPort(to);
    }
    ~PortSave() { SetPort(save); }
    // A copy would put the saved port back a second time, later than intended.
    PortSave(const PortSave&) = delete;
    PortSave& operator=(const PortSave&) = delete;
};

// ---------------------------------------------------------------------------
// Items: making, drawing, disposing
// ---------------------------------------------------------------------------

void DisposeItem(DialogItem& it) {
    // This has to come first, while the handle is still there to serve as the key; the steps below
    // clear it.
    D().owners.erase(it.handle);
    if (it.te) {
        TEDispose(it.te);  // also its text, which is the item handle
        it.te = nullptr;
        it.handle = nullptr;
    }
    // The handle of a control item is the control itself, so it is cleared along with it and not
    // disposed of a second time below.
    if (it.control) {
        DisposeControl(it.control);
        it.control = nullptr;
        it.handle = nullptr;
    }
    if (it.textControl) {
        DisposeControl(it.textControl);
        it.textControl = nullptr;
    }
    const SmallInt base = BaseType(it.type);
    // BuildItems allocates a plain handle for static texts alone. Icons and pictures are resources
    // and a user item's handle is its drawing procedure, so those are just forgotten.
    if ((base == statText) && it.handle) DisposeHandle(it.handle);
    it.handle = nullptr;
}

// Enters the dialog's handles afresh. Removing an item shifts the numbers of those after it, and
// entries left from before would then lead to the wrong item.
void RegisterHandles(DialogPtr d) {
    auto& owners = D().owners;
    // erase returns the following entry, so the loop steps on by itself only where nothing was
    // erased.
    for (auto it = owners.begin(); it != owners.end();) {
        if (it->second.first == d)
            it = owners.erase(it);
        else
            ++it;
    }
    // Items without a handle get no entry. Where two items share one handle, the later item is the
    // one found.
    for (std::size_t i = 0; i < d->items.size(); ++i)
        if (d->items[i].handle) owners[d->items[i].handle] = {d, DialogItemIndex(i + 1)};
}

// Makes the records of parsed items in the dialog.
void BuildItems(DialogPtr d, std::vector<DialogItem> items, const std::vector<std::string>& texts) {
    // The text calls for edit fields work on the current port, and TENew takes its style from
    // there, so the dialog must be the port while items are made.
    PortSave ps(d);
    // texts runs parallel to items, one entry for each, empty where an item has no text.
    for (std::size_t i = 0; i < items.size(); ++i) {
        DialogItem it = items[i];
        const std::string& text = texts[i];
        const SmallInt base = BaseType(it.type);
        switch (base) {
        case ctrlItem + btnCtrl:
        case ctrlItem + chkCtrl:
        case ctrlItem + radCtrl:
            // The kind of control is what remains of the type after ctrlItem: 4 gives 0, a button;
            // 5 gives 1, a check box; 6 gives 2, a radio button. The range 0 to 1 lets the value
            // serve as off and on.
            it.control = NewControl(d, &it.rect, Str255::fromBytes(text), true, 0, 0, 1, SmallInt(base - ctrlItem),
                                    0);
            it.handle = reinterpret_cast<Handle>(it.control);
            break;
        case ctrlItem + resCtrl:
            // If the control can't be had, the item stays in the list with a null handle, so the
            // items after it keep their numbers.
            it.control = GetNewControl(it.resID, d);
            if (it.control) {
                // The rectangle in the item list counts, not the one in the control's own
                // resource.
                SetControlBounds(it.control, &it.rect);
                it.handle = reinterpret_cast<Handle>(it.control);
            }
            break;
        case statText:
            // The handle holds the whole text and is what gets drawn; the control made below takes
            // at most the first 255 bytes as its title.
            it.handle = NewHandle(0);
            SetHandleBytes(it.handle, text);
            // Made invisible because DrawItem draws the text itself. The control is there to carry
            // a font style and to be handed out by GetDialogItemAsControl.
            it.textControl = NewControl(d, &it.rect, Str255::fromBytes(text.substr(0, 255)), false, 0, 0, 0,
                                        kControlStaticTextProc, 0);
            // It belongs to the item, not to the window's list of controls:
            // the window's controls are what its owner made and sees.
            if (it.textControl) {
                auto& list = d->controls;
                // Just the list entry goes; the control lives on until DisposeItem disposes of it
                // through textControl.
                list.erase(std::remove(list.begin(), list.end(), *it.textControl), list.end());
            }
            break;
        case editText: {
            // In the dialog's own text style, not the one the port holds now.
            const SmallInt font = d->txFont, size = d->txSize;
            const Style face = d->txFace;
            TextFont(d->editFont);
            TextSize(d->editSize);
            TextFace(d->editFace);
            it.te = TENew(&it.rect, &it.rect);
            TextFont(font);
            TextSize(size);
            TextFace(face);
            // Lets the text scroll to keep the selection in view when it is longer than the box.
            TEAutoView(true, it.te);
            TESetText(text.data(), long(text.size()), it.te);
            // The item shares the text handle of the field, so it must not be disposed of apart
            // from the text record; see DisposeItem.
            it.handle = (*it.te)->hText;
            break;
        }
        case iconItem:
            // A missing icon leaves a null handle, for which DrawIcon draws an empty frame.
            it.handle = GetResource(FourCC("ICN#"), it.resID);
            break;
        case picItem:
            it.handle = reinterpret_cast<Handle>(GetPicture(it.resID));
            break;
        default:
            it.handle = nullptr;
            break;
        }
        // Added whether or not its control or resource was found, so that positions match the item
        // list.
        d->items.push_back(it);
    }
    // Done once at the end. For a dialog that is being extended this also enters its earlier items
    // again, with unchanged numbers.
    RegisterHandles(d);
}

// Moves the keyboard focus to item n; an item without a text field, or one that is off, leaves the
// focus where it was. The former field is deactivated first, so two fields do not show a selection
// at once.
void Focus(DialogPtr d, DialogItemIndex n, bool selectAll) {
    DialogItem* it = ItemOf(d, n);
    if (!it || !it->te || FieldOff(*it)) return;
    if (d->editItem != n) {
        if (DialogItem* old = ItemOf(d, d->editItem))
            if (old->te) TEDeactivate(old->te);
        d->editItem = n;
    }
    // TextEdit cuts the end back to the length of the text, so 32767, the largest SmallInt,
    // selects all of it. Callers that set a selection of their own pass false.
    if (selectAll) TESetSelect(0, 32767, it->te);
    TEActivate(it->te);
}

// Gives the item number, or 0 when there is no field to focus, which is also what editItem holds
// for no focus.
DialogItemIndex FirstEditItem(DialogPtr d) {
    for (std::size_t i = 0; i < d->items.size(); ++i)
        if (d->items[i].te && !d->items[i].hidden && !FieldOff(d->items[i])) return DialogItemIndex(i + 1);
    return 0;
}

// ---------------------------------------------------------------------------
// The icons of alerts, drawn with shapes
// ---------------------------------------------------------------------------

void DrawAlertIcon(SmallInt kind, const Rect& r) {
    // Pen and foreground colour are put back at the end; the items drawn after the icon would
    // otherwise come out in its last colour.
    PenState ps;
    GetPenState(&ps);
    PenNormal();
    RGBColor save;
    GetForeColor(&save);
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF}, red{0xCCCC, 0x1111, 0x1111},
        yellow{0xFFFF, 0xCCCC, 0x0000};
    switch (kind) {
    case kAlertStopAlert: {
        RGBForeColor(&red);
        PaintOval(&r);
        RGBForeColor(&white);
        // The offsets suit a 32 by 32 icon. For the rectangle 10, 20, 42, 52 that DrawDialog
        // passes, the bar runs from 23 to 29 down and from 26 to 46 across, with 13 pixels free
        // above and below.
        Rect bar{SmallInt(r.top + 13), SmallInt(r.left + 6), SmallInt(r.top + 19), SmallInt(r.right - 6)};
        PaintRect(&bar);
        break;
    }
    case kAlertNoteAlert: {
        RGBForeColor(&black);
        FrameOval(&r);
        // Dot and stem are 4 wide with 14 pixels on either side, which centres them in a width of
        // 32.
        Rect dot{SmallInt(r.top + 6), SmallInt(r.left + 14), SmallInt(r.top + 10), SmallInt(r.left + 18)};
        PaintRect(&dot);
        Rect stem{SmallInt(r.top + 13), SmallInt(r.left + 14), SmallInt(r.bottom - 6), SmallInt(r.left + 18)};
        PaintRect(&stem);
        break;
    }
    case kAlertCautionAlert: {
        RGBForeColor(&yellow);
        // While the polygon is open the lines are collected and not drawn. It must be closed
        // before it is painted, and KillPoly frees it after its last use.
        PolyHandle tri = OpenPoly();
        MoveTo(SmallInt((r.left + r.right) / 2), r.top);
        LineTo(SmallInt(r.right - 1), SmallInt(r.bottom - 1));
        LineTo(r.left, SmallInt(r.bottom - 1));
        LineTo(SmallInt((r.left + r.right) / 2), r.top);
        ClosePoly();
        PaintPoly(tri);
        RGBForeColor(&black);
        FramePoly(tri);
        KillPoly(tri);
        Rect stem{SmallInt(r.top + 9), SmallInt(r.left + 14), SmallInt(r.top + 22), SmallInt(r.left + 18)};
        PaintRect(&stem);
        Rect dot{SmallInt(r.top + 25), SmallInt(r.left + 14), SmallInt(r.top + 29), SmallInt(r.left + 18)};
        PaintRect(&dot);
        break;
    }
    default:
        break;
    }
    RGBForeColor(&save);
    SetPenState(&ps);
}

// An 'ICN#' (32 x 32 bits, one bit a pixel, the first 128 bytes) drawn into r.
void DrawIcon(Handle icon, const Rect& r) {
    // 32 rows of 4 bytes make 128. A missing or shorter icon shows as an empty frame and no byte
    // past its end is read.
    if (!icon || GetHandleSize(icon) < 128) {
        FrameRect(&r);
        return;
    }
    const auto* bits = reinterpret_cast<const uint8_t*>(*icon);
    for (int y = 0; y < 32; ++y) {
        int x = 0;
        while (x < 32) {
            // The highest bit of a byte is its leftmost pixel: column 10 lies in byte 1 of the
            // row, shifted right by 5.
            auto on = [&](int k) { return (bits[y * 4 + k / 8] >> (7 - k % 8)) & 1; };
            if (!on(x)) {
                ++x;
                continue;
            }
            // Neighbouring pixels are painted as one rectangle: with columns 3 to 7 on, x is 3 and
            // e stops at 8, one past the run, which is the right edge a rectangle needs.
            int e = x;
            while (e < 32 && on(e)) ++e;
            Rect run{SmallInt(r.top + y), SmallInt(r.left + x), SmallInt(r.top + y + 1), SmallInt(r.left + e)};
            PaintRect(&run);
            x = e;
        }
    }
}

// Draws one item in the dialog's port, whatever port the caller has. Hidden items and numbers
// without an item draw nothing.
void DrawItem(DialogPtr d, DialogItemIndex n) {
    DialogItem* it = ItemOf(d, n);
    if (!it || it->hidden) return;
    PortSave ps(d);
    const SmallInt base = BaseType(it->type);
    if (it->control) {
        // Worked out from defaultItem at each drawing, so a new default shows without further
        // bookkeeping. Other kinds of control get no outline even if they are the default item.
        platform::SetDefaultButtonOutline(it->control, n == d->defaultItem && base == ctrlItem + btnCtrl);
        Draw1Control(it->control);
        return;
    }
    switch (base) {
    case statText: {
        // Parameters are put in for this drawing only. The handle keeps its marks, so the next
        // drawing shows whatever ParamText has set by then.
        std::string s = d->useParamText ? platform::SubstituteParams(HandleBytes(it->handle)) : HandleBytes(it->handle);
        // In the item's font style (its control's), on the dialog's background.
        const SmallInt font = d->txFont, size = d->txSize;
        const Style face = d->txFace;
        RGBColor fore, back;
        GetForeColor(&fore);
        GetBackColor(&back);
        SmallInt just = teFlushDefault;
        if (it->textControl && *it->textControl) {
            // The style may change the port's font, size, face and colours, which is why all five
            // were saved above and are put back after the text.
            platform::ApplyControlFontStyle((*it->textControl)->fontStyle);
            just = platform::ControlTextJust((*it->textControl)->fontStyle);
        }
        TETextBox(s.data(), long(s.size()), &it->rect, just);
        TextFont(font);
        TextSize(size);
        TextFace(face);
        RGBForeColor(&fore);
        RGBBackColor(&back);
        break;
    }
    case editText: {
        Rect frame = it->rect;
        // The frame lies 3 pixels outside the text box, so a box with left 20 has its frame at 17.
        // FindDialogItem counts the same margin as part of the field.
        InsetRect(&frame, -3, -3);
        PenState pen;
        GetPenState(&pen);
        PenNormal();
        RGBColor fore;
        GetForeColor(&fore);
        // A field that is off: its frame and its text in grey.
        const RGBColor dimmed{0x8888, 0x8888, 0x8888};
        if (FieldOff(*it)) RGBForeColor(&dimmed);
        // The margin between the text and the frame is the field's own.
        Rect inside = frame;
        // One pixel in from the frame, so the erase clears the margin and the text box up to the
        // line that is drawn next.
        InsetRect(&inside, 1, 1);
        EraseRect(&inside);
        FrameRect(&frame);
        SetPenState(&pen);
        TEUpdate(&it->rect, it->te);
        // Put back after TEUpdate and not before, so that the text of a field that is off is drawn
        // with the grey still set.
        RGBForeColor(&fore);
        break;
    }
    case iconItem: DrawIcon(it->handle, it->rect); break;
    case picItem:
        if (it->handle)
            DrawPicture(reinterpret_cast<PicHandle>(it->handle), &it->rect);
        else
            FrameRect(&it->rect);
        break;
    case userItem:
        // The handle of a user item is its drawing procedure; it is called with the dialog as the
        // current port. Without one the item shows nothing.
        if (it->handle) UserItemProcOf(it->handle)(d, n);
        break;
    default: break;
    }
}

// Static text is erased first, because a shorter new text would leave the end of the old one
// standing. Other kinds are drawn over what is there.
void RedrawItem(DialogPtr d, DialogItemIndex n) {
    DialogItem* it = ItemOf(d, n);
    if (!it || it->hidden) return;
    if (BaseType(it->type) == statText) {
        PortSave ps(d);
        EraseRect(&it->rect);
    }
    DrawItem(d, n);
}

// ---------------------------------------------------------------------------
// Event handling
// ---------------------------------------------------------------------------

// Shows a button pressed for a moment, as when its key is typed.
void FlashButton(DialogItem* it) {
    // An item without a control, such as a user item set as default, is passed over.
    if (!it || !it->control) return;
    HiliteControl(it->control, kControlButtonPart);
    platform::AdvanceClockForTesting(8);
    HiliteControl(it->control, kControlNoPart);
}

// Lets a key stand for a click on item n. A hidden, disabled or inactive item refuses it, and as
// StdFilterProc then returns false, the key goes on to the rest of the event handling.
bool KeyItem(DialogPtr d, DialogItemIndex n, DialogItemIndex* itemHit) {
    DialogItem* it = ItemOf(d, n);
    if (!it || it->hidden || Disabled(*it)) return false;
    if (it->control && !IsControlActive(it->control)) return false;
    FlashButton(it);
    if (itemHit) *itemHit = n;
    return true;
}

void NextEditItem(DialogPtr d, bool backwards) {
    const int count = int(d->items.size());
    if (count == 0) return;
    // The index before the first step. Without a focus it is chosen so that the step lands on an
    // end of the list: with 5 items, forwards starts at 4 and goes to 0, backwards starts at 0 and
    // goes to 4.
    int at = (d->editItem > 0 ? d->editItem : (backwards ? 1 : count)) - 1;
    // A full round of count steps comes back to the starting item last, so the only usable field
    // keeps the focus and gets its text selected again.
    for (int k = 1; k <= count; ++k) {
        at = platform::TabStep(at, count, backwards);
        const int n = at + 1;
        DialogItem* it = ItemOf(d, DialogItemIndex(n));
        if (it && it->te && !it->hidden && !FieldOff(*it)) {
            Focus(d, DialogItemIndex(n), true);
            return;
        }
    }
}

// The dialog the person works in: the front window that does not float.
DialogPtr FrontDialog() { return GetDialogFromWindow(FrontNonFloatingWindow()); }

// Command-A, C, X and V, and the Clear key, on the dialog's current text item.
bool EditCommand(DialogPtr d, const EventRecord& e) {
    TEHandle te = GetDialogTextEditHandle(d);
    if (!te) return false;
    // The field redraws itself as it changes, and it does so in the current port.
    PortSave ps(d);
    return platform::TextFieldEditKey(te, e);
}

// The handling shared by ModalDialog and DialogSelect.
// The update of a window other than the modal dialog is taken without
// drawing (and without erasing), so that it does not come back and what the
// window showed stays on the screen.
void TakeUpdateUndrawn(WindowPtr w) {
    if (!IsValidWindowPtr(w)) return;
    Rect all;
    GetWindowPortBounds(w, &all);
    ValidWindowRect(w, &all);
}

// Works one event for dialog d. True means an item was hit and its number is in *itemHit; on false
// *itemHit is left alone. itemHit must not be null. With modal set, clicks and updates meant for
// other windows are used up as well.
bool Handle1(DialogPtr d, const EventRecord* e, DialogItemIndex* itemHit, bool modal) {
    switch (e->what) {
    case updateEvt: {
        WindowPtr w = EventWindow(*e);
        if (w == d) {
            // EndUpdate settles the pending update; without the pair the same event would come
            // again and again.
            BeginUpdate(d);
            DrawDialog(d);
            EndUpdate(d);
        } else if (modal) {
            TakeUpdateUndrawn(w);
        }
        return false;
    }
    case activateEvt: {
        if (EventWindow(*e) != d) return false;
        // With no focus editItem is 0 and ItemOf gives null, so there is nothing to switch on or
        // off.
        if (DialogItem* it = ItemOf(d, d->editItem)) {
            if (e->modifiers & activeFlag)
                TEActivate(it->te);
            else
                TEDeactivate(it->te);
        }
        return false;
    }
    case nullEvent:
        // Blinks the insertion point, which is why null events have to reach this code regularly.
        if (DialogItem* it = ItemOf(d, d->editItem)) TEIdle(it->te);
        return false;
    case mouseDown: {
        WindowPtr w = nullptr;
        const WindowPartCode part = FindWindow(e->where, &w);
        // From here on the press concerns the items only if it is in the content of this very
        // dialog.
        if (w != d || part != inContent) {
            if (modal) {
                if (w == d && part == inDrag) {
                    Rect bounds;
                    // The drag is limited to the bounds of the desktop region.
                    GetRegionBounds(GetGrayRgn(), &bounds);
                    DragWindow(d, e->where, &bounds);
                } else if (part == inMenuBar) {
                    // The menus are not used while the dialog is up (shown
                    // dimmed while ModalDialog waits).
                    MenuSelect(e->where);
                    // MenuSelect can leave a menu title highlighted; its choice is ignored, so the
                    // highlight is taken off at once.
                    HiliteMenu(0);
                } else {
                    // The release that goes with the press is taken out of the queue, so it does
                    // not turn up later without its press.
                    platform::TakeQueuedEvent(mUpMask, nullptr);
                    SysBeep(1);
                }
            }
            return false;
        }
        PortSave ps(d);
        Point local = e->where;
        GlobalToLocal(&local);
        // FindDialogItem counts from 0 and gives -1 for a miss; adding 1 makes an item number, or
        // 0, for which ItemOf gives null.
        const DialogItemIndex n = DialogItemIndex(FindDialogItem(d, local) + 1);
        DialogItem* it = ItemOf(d, n);
        if (!it) {
            platform::TakeQueuedEvent(mUpMask, nullptr);
            return false;
        }
        if (it->te && !FieldOff(*it)) {
            // The focus is moved without selecting the text, because TEClick sets the selection
            // from the place clicked, or extends it with Shift.
            Focus(d, n, false);
            TEClick(local, (e->modifiers & shiftKey) != 0, it->te);
            if (Disabled(*it)) return false;
            *itemHit = n;
            return true;
        }
        if (it->control) {
            // Follows the mouse until the button is let go, and gives kControlNoPart if that
            // happens outside the control. A disabled control is tracked too but not reported.
            const ControlPartCode p = TrackControl(it->control, local, kControlUseOwnActionProc);
            if (p == kControlNoPart || Disabled(*it)) return false;
            *itemHit = n;
            return true;
        }
        // Any other item is reported at the press, with the button still held,
        // so that a pop-up menu drawn in its place can open at once and track
        // the mouse; the release belongs to whatever the caller does with it.
        if (Disabled(*it)) {
            // Waits for the release and then removes it, so a press on a disabled item leaves no
            // event behind.
            while (StillDown()) {
            }
            platform::TakeQueuedEvent(mUpMask, nullptr);
            return false;
        }
        *itemHit = n;
        return true;
    }
    case keyDown:
    case autoKey: {
        // The character is in the low byte of the message, the key code in the byte above.
        const uint8_t ch = uint8_t(e->message & charCodeMask);
        DialogItem* current = ItemOf(d, d->editItem);
        // A field turned off while it had the focus takes no more keys.
        if (current && FieldOff(*current) && ch != kTabCharCode) return false;
        // In ModalDialog an edit key that took effect has been used up before this point, so the
        // report goes to callers of DialogSelect. A Command key that is no edit key ends here and
        // is not typed as a letter.
        if ((e->modifiers & cmdKey) || IsClearKey(*e)) {
            // An edit key is reported as typing in the current text item.
            if (!EditCommand(d, *e)) return false;
            DialogItem* it = ItemOf(d, d->editItem);
            if (!it || Disabled(*it)) return false;
            *itemHit = d->editItem;
            return true;
        }
        if (ch == kTabCharCode) {
            // The Tab is reported with the edit item that receives the focus.
            NextEditItem(d, platform::TabGoesBack(*e));
            // Looked up again, because the focus may have moved, or may be missing if the dialog
            // has no field that is on.
            DialogItem* next = ItemOf(d, d->editItem);
            if (!next || !next->te || Disabled(*next)) return false;
            *itemHit = d->editItem;
            return true;
        }
        DialogItem* it = ItemOf(d, d->editItem);
        if (!it || !it->te) return false;
        // Each key typed is reported with its item, so the caller can check the text as it grows.
        TEKey(ch, it->te);
        if (Disabled(*it)) return false;
        *itemHit = d->editItem;
        return true;
    }
    default: return false;
    }
}

// Runs an alert dialog to its end, keeping what it showed.
DialogItemIndex RunAlert(DialogPtr d, SmallInt alertID, SmallInt kind, ModalFilterUPP filter) {
    // The texts and buttons are read now, with parameters put in, because the dialog is gone by
    // the time the alert returns.
    platform::ShownAlert rec;
    rec.alertID = alertID;
    rec.kind = kind;
    for (std::size_t i = 0; i < d->items.size(); ++i) {
        const SmallInt base = BaseType(d->items[i].type);
        if (base == statText) rec.texts.push_back(platform::DialogItemTextUtf8(d, DialogItemIndex(i + 1)));
        if (base == ctrlItem + btnCtrl) rec.buttons.push_back(platform::DialogItemTextUtf8(d, DialogItemIndex(i + 1)));
    }
    D().alerts.push_back(rec);
    // An index and not a reference: the filter may show another alert while this one waits, and
    // the growing vector could move the record.
    const std::size_t slot = D().alerts.size() - 1;
    // The windows behind finish drawing what they wait to draw.
    if (platform::UpdateDrawer drawer = D().alertUpdateDrawer) {
        // ModalDialog takes the updates of other windows without drawing them, so whatever is
        // pending has to be drawn before it starts.
        for (WindowPtr w : platform::AllWindows()) {
            if (w == d || !IsValidWindowPtr(w) || !IsWindowVisible(w) || !IsWindowUpdatePending(w)) continue;
            EventRecord update{};
            update.what = updateEvt;
            // An update event names its window in the message, which is where the drawer has to
            // look for it.
            update.message = reinterpret_cast<EventMessage>(w);
            drawer(update);
        }
    }
    // ModalDialog can come back with 0, for instance when the filter returns true without naming
    // an item. An alert must end with an item, so it is simply started again.
    DialogItemIndex item = 0;
    while (item <= 0) ModalDialog(filter, &item);
    D().alerts[slot].answer = item;
    DisposeDialog(d);
    return item;
}

// A new dialog window, hidden until its items are made.
DialogPtr MakeDialog(const Rect& bounds, const Str255& title, SmallInt procID, WindowPtr behind, bool goAway,
                     SRefCon refCon) {
    auto* d = new DialogRecord(bounds);
    d->windowKind = kDialogWindowKind;
    platform::InstallNewWindow(d, title, false, procID, behind, goAway, refCon);
    // Kept for edit fields: one added later is made in this style even if the program has since
    // changed the port's font.
    d->editFont = d->txFont;
    d->editSize = d->txSize;
    d->editFace = d->txFace;
    return d;
}

void FinishDialog(DialogPtr d, bool visible) {
    // The focus is set before the window shows, so the first field appears with its text already
    // selected.
    if (DialogItemIndex n = FirstEditItem(d)) Focus(d, n, true);
    if (visible) ShowWindow(d);
}

// Any code other than 0 places the window the same way: centred across the screen, with a third of
// the free height above it. If 300 pixels are free below the menu bar, 100 go above and 200 below.
// The size is kept.
Rect Positioned(Rect r, uint16_t positioning) {
    if (positioning == 0) return r;
    const SmallInt w = SmallInt(r.right - r.left), h = SmallInt(r.bottom - r.top);
    r.left = SmallInt((platform::kScreenWidth - w) / 2);
    r.top = SmallInt(platform::kMenuBarHeight + (platform::kScreenHeight - platform::kMenuBarHeight - h) / 3);
    r.right = SmallInt(r.left + w);
    r.bottom = SmallInt(r.top + h);
    return r;
}

// A Rect is filled as top, left, bottom, right, hence the height before the width. The 1 is merely
// some code other than 0.
Rect Centred(SmallInt w, SmallInt h) { return Positioned(Rect{0, 0, h, w}, 1); }

}  // namespace

// ---------------------------------------------------------------------------
// The dialog record
// ---------------------------------------------------------------------------

DialogRecord::DialogRecord(const Rect& bounds) : WindowRecord(bounds) { windowKind = kDialogWindowKind; }

// Runs before the destructor of WindowRecord, so controls and text fields are disposed of while
// the window beneath them still stands.
DialogRecord::~DialogRecord() {
    for (auto& it : items) DisposeItem(it);
    items.clear();
    // DisposeItem has removed the entries of the current handles. This sweep drops any other that
    // names this dialog, which might otherwise be taken for a later dialog at the same address.
    auto& owners = D().owners;
    for (auto it = owners.begin(); it != owners.end();) {
        if (it->second.first == this)
            it = owners.erase(it);
        else
            ++it;
    }
}

// ---------------------------------------------------------------------------
// Making and disposing
// ---------------------------------------------------------------------------

DialogPtr NewDialog(void*, const Rect* boundsRect, const Str255& title, bool visible, SmallInt procID,
                    WindowPtr behind, bool goAwayFlag, SRefCon refCon, Handle items) {
    if (!boundsRect) return nullptr;
    std::vector<DialogItem> parsed;
    std::vector<std::string> texts;
    // Parsed before a window exists, so a malformed list leaves nothing to undo; a null handle
    // makes a dialog without items. The bytes are copied out, so the handle remains the caller's
    // and can be disposed of right after the call.
    if (items && !platform::ParseDITL(reinterpret_cast<const uint8_t*>(*items), std::size_t(GetHandleSize(items)),
                                      parsed, texts))
        return nullptr;
    DialogPtr d = MakeDialog(*boundsRect, title, procID, behind, goAwayFlag, refCon);
    BuildItems(d, parsed, texts);
    FinishDialog(d, visible);
    return d;
}

DialogPtr NewColorDialog(void* storage, const Rect* boundsRect, const Str255& title, bool visible, SmallInt procID,
                         WindowPtr behind, bool goAwayFlag, SRefCon refCon, Handle items) {
    return NewDialog(storage, boundsRect, title, visible, procID, behind, goAwayFlag, refCon, items);
}

DialogPtr GetNewDialog(SmallInt dialogID, void* storage, WindowPtr behind) {
    Handle h = GetResource(FourCC("DLOG"), dialogID);
    // The fixed part is 21 bytes: rectangle 8, window kind 2, visible 2, close box 2, reference
    // value 4, item list ID 2 and the length of the title 1.
    if (!h || GetHandleSize(h) < 21) return nullptr;
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    const std::size_t size = std::size_t(GetHandleSize(h));
    Rect r{SmallInt(BE16(p)), SmallInt(BE16(p + 2)), SmallInt(BE16(p + 4)), SmallInt(BE16(p + 6))};
    const SmallInt procID = SmallInt(BE16(p + 8));
    // Either byte of the two counts as true; EncodeDLOG puts its 1 in the first.
    const bool visible = p[10] != 0 || p[11] != 0;
    const bool goAway = p[12] != 0 || p[13] != 0;
    // Joined without a sign and then made a signed 32-bit number: the words 0xFFFF and 0xFFFE give
    // -2.
    const SRefCon refCon = SRefCon(int32_t((uint32_t(BE16(p + 14)) << 16) | BE16(p + 16)));
    const SmallInt ditlID = SmallInt(BE16(p + 18));
    const std::size_t tlen = p[20];
    // The length byte comes from the resource, so it is held against the real size before the
    // title is read.
    if (21 + tlen > size) return nullptr;
    Str255 title = Str255::fromBytes(std::string_view(reinterpret_cast<const char*>(p + 21), tlen));
    std::size_t at = 21 + tlen;
    // The positioning word starts at an even offset: after a title of 4 characters the data stands
    // at 25 and the word at 26.
    if (at & 1) ++at;
    // The word is optional. A resource that ends with its title keeps the rectangle it gives.
    if (at + 2 <= size) r = Positioned(r, BE16(p + at));
    Handle ditl = GetResource(FourCC("DITL"), ditlID);
    if (!ditl) return nullptr;
    // Made invisible whatever the resource says, so that resourceID is set before the window is
    // shown.
    DialogPtr d = NewDialog(storage, &r, title, false, procID, behind, goAway, refCon, ditl);
    if (!d) return nullptr;
    d->resourceID = dialogID;
    if (visible) ShowWindow(d);
    return d;
}

void DisposeDialog(DialogPtr dialog) {
    // Null, a plain window or a dialog already disposed of is ignored here.
    if (ValidDialog(dialog)) DisposeWindow(dialog);
}
void CloseDialog(DialogPtr dialog) { DisposeDialog(dialog); }

WindowPtr GetDialogWindow(DialogPtr dialog) { return dialog; }
CGrafPtr GetDialogPort(DialogPtr dialog) { return dialog; }
DialogPtr GetDialogFromWindow(WindowPtr window) {
    if (!IsValidWindowPtr(window)) return nullptr;
    // A window that is no dialog gives null. The cast reads the object itself, so the check before
    // it can't be left out.
    return dynamic_cast<DialogPtr>(window);
}
TEHandle GetDialogTextEditHandle(DialogPtr dialog) {
    // A dead dialog is given item 0, which is not found, so it ends in null just as a dialog
    // without focus does.
    DialogItem* it = ItemOf(dialog, ValidDialog(dialog) ? dialog->editItem : 0);
    return it ? it->te : nullptr;
}
DialogItemIndex GetDialogKeyboardFocusItem(DialogPtr dialog) { return ValidDialog(dialog) ? dialog->editItem : 0; }
DialogItemIndex GetDialogDefaultItem(DialogPtr dialog) { return ValidDialog(dialog) ? dialog->defaultItem : 0; }
DialogItemIndex GetDialogCancelItem(DialogPtr dialog) { return ValidDialog(dialog) ? dialog->cancelItem : 0; }

// The number is stored as given; 0 or one without an item just leaves the dialog with no outlined
// button.
OSErr SetDialogDefaultItem(DialogPtr dialog, DialogItemIndex newItem) {
    if (!ValidDialog(dialog)) return paramErr;
    const DialogItemIndex old = dialog->defaultItem;
    dialog->defaultItem = newItem;
    // The old button loses its outline here, and the redraw below then makes the change visible.
    if (DialogItem* it = ItemOf(dialog, old))
        if (it->control) platform::SetDefaultButtonOutline(it->control, false);
    if (old != newItem) {
        RedrawItem(dialog, old);
        RedrawItem(dialog, newItem);
    }
    return noErr;
}

// Nothing is drawn for it; StdFilterProc reads the number when a cancel key comes, and 0 turns
// those keys off.
OSErr SetDialogCancelItem(DialogPtr dialog, DialogItemIndex newItem) {
    if (!ValidDialog(dialog)) return paramErr;
    dialog->cancelItem = newItem;
    return noErr;
}

// The flag is not used; the result just tells whether the dialog exists.
OSErr SetDialogTracksCursor(DialogPtr dialog, bool) { return ValidDialog(dialog) ? noErr : paramErr; }

// ---------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------

void GetDialogItem(DialogPtr dialog, DialogItemIndex itemNo, DialogItemType* itemType, Handle* item, Rect* box) {
    // Each result pointer may be null. A missing item gives type 0, no handle and an empty
    // rectangle. For a hidden item the box is the shifted one; DialogItemRect gives its place on
    // show.
    DialogItem* it = ItemOf(dialog, itemNo);
    if (itemType) *itemType = it ? it->type : 0;
    if (item) *item = it ? it->handle : nullptr;
    if (box) *box = it ? it->rect : Rect{};
}

void SetDialogItem(DialogPtr dialog, DialogItemIndex itemNo, DialogItemType itemType, Handle item, const Rect* box) {
    DialogItem* it = ItemOf(dialog, itemNo);
    if (!it) return;
    // Read before the type is overwritten, because the switch between on and off is what matters
    // below.
    const bool wasOff = FieldOff(*it);
    it->type = itemType;
    if (it->te && wasOff != FieldOff(*it)) {
        PortSave ps(dialog);
        if (!wasOff && dialog->editItem == itemNo) {
            // The focus goes on to the next field that is on, as with Tab.
            NextEditItem(dialog, false);
            // The item's type already says off, so NextEditItem skipped it. If it still has the
            // focus, no other field could take it, and the dialog is left without one.
            if (dialog->editItem == itemNo) {
                TEDeactivate(it->te);
                dialog->editItem = 0;
            }
        }
        if (!box) RedrawItem(dialog, itemNo);
    }
    if (box) {
        it->rect = *box;
        if (it->te) {
            (*it->te)->destRect = *box;
            (*it->te)->viewRect = *box;
            (*it->te)->hScroll = 0;  // the text starts at the new box's left edge
            // The line breaks depend on the width of the box, so they are worked out again.
            TECalText(it->te);
        }
    }
    // An editable text keeps its own text handle; other items take the handle
    // given (a control item's handle is its control).
    if (item == it->handle || (it->te && BaseType(itemType) == editText)) return;
    // The map is keyed by handle, so the old entry must go before the handle is replaced. The old
    // handle itself is not disposed of.
    D().owners.erase(it->handle);
    it->handle = item;
    // ctrlItem is the bit 4, which is set in the control types 4 to 7 and in none of 0, 8, 16, 32
    // and 64.
    it->control = (BaseType(itemType) & ctrlItem) ? reinterpret_cast<ControlHandle>(item) : nullptr;
    if (item) D().owners[item] = {dialog, itemNo};
}

OSErr GetDialogItemAsControl(DialogPtr dialog, DialogItemIndex itemNo, ControlHandle* outControl) {
    DialogItem* it = ItemOf(dialog, itemNo);
    // For a static text this is its invisible control, through which a caller such as AlertInCode
    // sets the font style.
    ControlHandle c = it ? (it->control ? it->control : it->textControl) : nullptr;
    if (outControl) *outControl = c;
    return c ? noErr : -30600;  // errItemNotControl
}

void GetDialogItemText(Handle item, Str255& text) {
    // A handle is all the caller gives, and what it stands for differs by item kind. The map tells
    // which item it is, so that a control is not read as if it were text.
    auto& owners = D().owners;
    auto o = owners.find(item);
    if (o != owners.end()) {
        DialogItem* it = ItemOf(o->second.first, o->second.second);
        if (it && it->control && reinterpret_cast<Handle>(it->control) == item) {
            GetControlTitle(it->control, text);
            return;
        }
        if (it && it->te) {
            text = Str255::fromBytes(platform::TEText(it->te));
            return;
        }
    }
    // Static texts and handles that belong to no dialog are read as they are, with marks such as
    // ^0 still in place; FreezeParamTexts depends on that.
    text = Str255::fromBytes(HandleBytes(item));
}

void SetDialogItemText(Handle item, const Str255& text) {
    auto& owners = D().owners;
    auto o = owners.find(item);
    // A handle of no dialog just gets the bytes; there is nothing to redraw.
    if (o == owners.end()) {
        SetHandleBytes(item, text.bytes());
        return;
    }
    DialogPtr d = o->second.first;
    DialogItemIndex n = o->second.second;
    DialogItem* it = ItemOf(d, n);
    if (!it) return;
    if (it->control && reinterpret_cast<Handle>(it->control) == item) {
        SetControlTitle(it->control, text);
        return;
    }
    if (it->te) {
        PortSave ps(d);
        // The text goes in through the text record, which keeps its length and line breaks in
        // step; writing to the handle alone would not.
        TESetText(text.text, text.len, it->te);
        RedrawItem(d, n);
        return;
    }
    // A static text is stored first and then drawn from its handle, with the parameters put in at
    // that time.
    SetHandleBytes(item, text.bytes());
    RedrawItem(d, n);
}

void SelectDialogItemText(DialogPtr dialog, DialogItemIndex itemNo, SmallInt strtSel, SmallInt endSel) {
    DialogItem* it = ItemOf(dialog, itemNo);
    if (!it || !it->te) return;
    PortSave ps(dialog);
    // The focus comes first and without a selection, so that the range asked for is the one that
    // remains.
    Focus(dialog, itemNo, false);
    TESetSelect(strtSel, endSel, it->te);
}

void HideDialogItem(DialogPtr dialog, DialogItemIndex itemNo) {
    DialogItem* it = ItemOf(dialog, itemNo);
    if (!it || it->hidden) return;
    PortSave ps(dialog);
    Rect r = it->rect;
    // Four pixels cover the frame of an edit field, which lies 3 outside its box. The old place is
    // erased and marked for update before the rectangle moves, so whatever lies beneath gets drawn
    // again.
    InsetRect(&r, -4, -4);
    EraseRect(&r);
    InvalWindowRect(dialog, &r);
    it->hidden = true;
    OffsetRect(&it->rect, kHiddenOffset, 0);
    if (it->control) HideControl(it->control);
    if (it->te) {
        // The field stops showing a selection, but editItem is not changed, and ShowDialogItem
        // activates the field again if it still has the focus.
        TEDeactivate(it->te);
        (*it->te)->viewRect = it->rect;
        (*it->te)->destRect = it->rect;
    }
}

void ShowDialogItem(DialogPtr dialog, DialogItemIndex itemNo) {
    DialogItem* it = ItemOf(dialog, itemNo);
    // Without the test on hidden, a second call would take the offset off twice and move the item
    // out to the left.
    if (!it || !it->hidden) return;
    // Must be cleared before DrawItem below, which skips hidden items.
    it->hidden = false;
    OffsetRect(&it->rect, -kHiddenOffset, 0);
    if (it->te) {
        (*it->te)->viewRect = it->rect;
        (*it->te)->destRect = it->rect;
        if (dialog->editItem == itemNo) TEActivate(it->te);
    }
    if (it->control) ShowControl(it->control);
    InvalWindowRect(dialog, &it->rect);
    DrawItem(dialog, itemNo);
}

// A disabled user item (a placeholder or a frame around a group, which takes
// no click) is found only when no other item lies under the point.
DialogItemIndex FindDialogItem(DialogPtr dialog, Point thePt) {
    // Returns the index counted from 0, or -1 when nothing is hit, so callers add 1. Among
    // overlapping items the first in the list wins.
    if (!ValidDialog(dialog)) return -1;
    // A disabled user item takes no click (a placeholder whose rectangle the
    // program uses, or a frame drawn around a group): an item that lies
    // under the point with it is found before it, whatever their order.
    DialogItemIndex placeholder = -1;
    for (std::size_t i = 0; i < dialog->items.size(); ++i) {
        const DialogItem& it = dialog->items[i];
        if (it.hidden) continue;
        Rect r = it.rect;
        // A click on the frame or margin of an edit field counts as a click in the field.
        if (it.te) InsetRect(&r, -3, -3);
        if (!PtInRect(thePt, &r)) continue;
        if (BaseType(it.type) == userItem && Disabled(it)) {
            // The first placeholder is remembered and the search goes on: with a disabled frame as
            // item 1 around a radio button that is item 4, a click on the button gives 3, a click
            // beside it 0.
            if (placeholder < 0) placeholder = DialogItemIndex(i);
            continue;
        }
        return DialogItemIndex(i);
    }
    return placeholder;
}

void AppendDITL(DialogPtr dialog, Handle theDITL, SmallInt theMethod) {
    if (!ValidDialog(dialog) || !theDITL) return;
    std::vector<DialogItem> parsed;
    std::vector<std::string> texts;
    if (!platform::ParseDITL(reinterpret_cast<const uint8_t*>(*theDITL), std::size_t(GetHandleSize(theDITL)), parsed,
                             texts))
        return;
    // Taken before the window is resized, since the offsets and the size test refer to the old
    // bounds.
    const Rect port = dialog->portRect;
    SmallInt dh = 0, dv = 0;
    if (theMethod == appendDITLRight) {
        dh = SmallInt(port.right);
    } else if (theMethod == appendDITLBottom) {
        dv = SmallInt(port.bottom);
    } else if (theMethod < 0) {
        // A negative method names an item: -3 puts the new items relative to the top left corner
        // of item 3, at its place on show even if it is hidden. If there is no such item the
        // offsets stay 0, as they do for an overlay.
        if (DialogItem* base = ItemOf(dialog, DialogItemIndex(-theMethod))) {
            Rect r = ShownRect(*base);
            dh = r.left;
            dv = r.top;
        }
    }
    Rect all{};
    for (auto& it : parsed) {
        OffsetRect(&it.rect, dh, dv);
        // The first item starts the union; joined with the empty rectangle at 0, 0 it could be
        // stretched to that corner.
        if (EmptyRect(&all))
            all = it.rect;
        else
            UnionRect(&all, &it.rect, &all);
    }
    const std::size_t before = dialog->items.size();
    BuildItems(dialog, parsed, texts);
    if (theMethod != overlayDITL && (all.right > port.right || all.bottom > port.bottom)) {
        // Leaves 10 pixels beyond the farthest item: a port 300 wide whose new items reach 400
        // becomes 410. The larger value is taken for each side, so the window does not shrink in
        // the other direction.
        const SmallInt w = SmallInt(std::max<int>(port.right - port.left, all.right + 10 - port.left));
        const SmallInt h = SmallInt(std::max<int>(port.bottom - port.top, all.bottom + 10 - port.top));
        SizeWindow(dialog, w, h, true);
    }
    for (std::size_t i = before; i < dialog->items.size(); ++i) DrawItem(dialog, DialogItemIndex(i + 1));
    // A field that already has the focus keeps it.
    if (dialog->editItem == 0)
        if (DialogItemIndex n = FirstEditItem(dialog)) Focus(dialog, n, true);
}

void ShortenDITL(DialogPtr dialog, SmallInt numberItems) {
    if (!ValidDialog(dialog) || numberItems <= 0) return;
    const DialogItemIndex count = CountDITL(dialog);
    // With 10 items and 3 to remove, removal starts at item 8. If more are asked for than exist,
    // it starts at 1 and RemoveDialogItems stops at the end of the list.
    RemoveDialogItems(dialog, DialogItemIndex(std::max(1, count - numberItems + 1)), numberItems, true);
}

DialogItemIndex CountDITL(DialogPtr dialog) { return ValidDialog(dialog) ? DialogItemIndex(dialog->items.size()) : 0; }

OSErr RemoveDialogItems(DialogPtr dialog, DialogItemIndex itemNo, DialogItemIndex amountToRemove, bool) {
    if (!ValidDialog(dialog) || itemNo < 1 || amountToRemove < 0) return paramErr;
    const std::size_t first = std::size_t(itemNo - 1);
    if (first >= dialog->items.size()) return paramErr;
    // Asking for more items than there are removes those up to the end; a start beyond the end was
    // refused above.
    const std::size_t last = std::min(dialog->items.size(), first + std::size_t(amountToRemove));
    PortSave ps(dialog);
    for (std::size_t i = first; i < last; ++i) {
        DialogItem& it = dialog->items[i];
        Rect r = ShownRect(it);
        InsetRect(&r, -4, -4);
        EraseRect(&r);
        InvalWindowRect(dialog, &r);
        // The records hold plain handles that are not freed by erasing them from the vector, so
        // each is disposed of first.
        DisposeItem(it);
    }
    dialog->items.erase(dialog->items.begin() + std::ptrdiff_t(first), dialog->items.begin() + std::ptrdiff_t(last));
    // Removing items 3 and 4 turns a focus on item 7 into 5, as 7 is above 4. A focus on 3 or 4 is
    // dropped, and one on 1 or 2 stays.
    if (dialog->editItem > itemNo + amountToRemove - 1)
        dialog->editItem = DialogItemIndex(dialog->editItem - (last - first));
    else if (dialog->editItem >= itemNo)
        dialog->editItem = 0;
    // Default and cancel items from the first removed one on are cleared and not shifted.
    // StdFilterProc then takes item 1 as the default and has no cancel item.
    if (dialog->defaultItem >= itemNo) dialog->defaultItem = 0;
    if (dialog->cancelItem >= itemNo) dialog->cancelItem = 0;
    // The items behind the gap have new numbers, which the map has to learn.
    RegisterHandles(dialog);
    return noErr;
}

void ParamText(const Str255& p0, const Str255& p1, const Str255& p2, const Str255& p3) {
    // All four are replaced together; an empty one clears what stood there before. Copies are
    // kept, so the arguments need not outlive the call.
    D().params = {std::string(p0.bytes()), std::string(p1.bytes()), std::string(p2.bytes()), std::string(p3.bytes())};
}

// ---------------------------------------------------------------------------
// Drawing and events
// ---------------------------------------------------------------------------

void DrawDialog(DialogPtr dialog) {
    if (!ValidDialog(dialog)) return;
    PortSave ps(dialog);
    // Just these three kinds have an icon; a plain alert lies outside the range and gets none.
    if (dialog->isAlert && dialog->alertKind >= kAlertStopAlert && dialog->alertKind <= kAlertCautionAlert)
        DrawAlertIcon(dialog->alertKind, Rect{10, 20, 42, 52});
    // In list order, so where items overlap, the later one ends up on top.
    for (std::size_t i = 0; i < dialog->items.size(); ++i) DrawItem(dialog, DialogItemIndex(i + 1));
    // The window's free controls (made with NewControl, no item's) are part
    // of what the dialog shows: a scroll bar beside a list the program draws.
    const std::vector<ControlRecord*> controls = dialog->controls;
    // The loop walks a copy of the list, so a change to the list itself during drawing does not
    // upset the iteration.
    for (ControlRecord* c : controls) {
        if (!c) continue;
        // Handles are followed to the control records, since the window's list holds records.
        // Controls of items were drawn with their items and are left out here.
        const bool owned = std::any_of(dialog->items.begin(), dialog->items.end(), [&](const DialogItem& it) {
            return (it.control && *it.control == c) || (it.textControl && *it.textControl == c);
        });
        if (!owned) Draw1Control(&c->self);
    }
}

// The region is ignored and the whole dialog is drawn.
void UpdateDialog(DialogPtr dialog, RgnHandle) { DrawDialog(dialog); }

// Turns the standard keys into a hit on the default or cancel item. False leaves the event, and
// *itemHit, for the caller to go on with.
bool StdFilterProc(DialogPtr dialog, EventRecord* event, DialogItemIndex* itemHit) {
    if (!ValidDialog(dialog) || !event) return false;
    if (event->what != keyDown && event->what != autoKey) return false;
    const uint8_t ch = uint8_t(event->message & charCodeMask);
    const bool cmd = (event->modifiers & cmdKey) != 0;
    // Enter presses the default button in any case; Return does so unless the current field takes
    // several lines, where it has to start a new line.
    if (!cmd && (ch == kEnterCharCode || (ch == kReturnCharCode && !DialogReturnStartsLine(dialog)))) {
        // A dialog that names no default item uses item 1.
        const DialogItemIndex n = dialog->defaultItem ? dialog->defaultItem : 1;
        return KeyItem(dialog, n, itemHit);
    }
    // Escape and the Clear key send the same character code, so IsClearKey has to tell them apart;
    // Clear deletes text and must not cancel the dialog.
    if ((!cmd && ch == kEscapeCharCode && !IsClearKey(*event)) || (cmd && ch == '.')) {
        if (dialog->cancelItem) return KeyItem(dialog, dialog->cancelItem, itemHit);
    }
    return false;
}

// Runs until an item is hit and gives its number. It stays 0 if there is no dialog to run or if
// the dialog goes away while waiting.
void ModalDialog(ModalFilterUPP filterProc, DialogItemIndex* itemHit) {
    DialogItemIndex local = 0;
    // A caller that doesn't want the item may pass null; the rest of the code can then write
    // through the pointer without asking.
    if (!itemHit) itemHit = &local;
    *itemHit = 0;
    DialogPtr d = FrontDialog();
    if (!d) {
        // With some other window in front, the first visible dialog among the windows is run
        // instead.
        for (WindowPtr w : platform::AllWindows()) {
            d = w->visible ? GetDialogFromWindow(w) : nullptr;
            if (d) break;
        }
    }
    if (!d) return;
    // The loop uses no menu: the bar shows its menus dimmed while it waits.
    const platform::MenuBarNotServed menusDimmed;
    while (true) {
        EventRecord e;
        // Waits at most 15 ticks, a quarter of a second, so null events keep coming and the
        // insertion point blinks.
        WaitNextEvent(everyEvent, &e, 15, nullptr);
        // The dialog may be disposed of while events are fetched, and again by the filter below,
        // so it is checked after each of the two.
        if (!ValidDialog(d)) return;
        if (filterProc) {
            DialogItemIndex n = 0;
            // The caller's filter sees each event first and can change it. True ends the loop with
            // whatever item it set, even 0.
            if (filterProc(d, &e, &n)) {
                *itemHit = n;
                return;
            }
            if (!ValidDialog(d)) return;
        }
        DialogItemIndex n = 0;
        // Applied after any filter of the caller, which therefore need not handle Return and
        // Escape itself.
        if (StdFilterProc(d, &e, &n)) {
            *itemHit = n;
            return;
        }
        if (e.what == updateEvt && EventWindow(e) != d) {
            TakeUpdateUndrawn(EventWindow(e));
            continue;
        }
        // An edit key is used up here without being reported as a hit; DialogSelect, which goes to
        // Handle1 directly, does report it.
        if (EditCommand(d, e)) continue;
        if (Handle1(d, &e, &n, true)) {
            *itemHit = n;
            return;
        }
    }
}

bool IsDialogEvent(const EventRecord* event) {
    if (!event) return false;
    // Updates and activations belong to the window they name, wherever it lies. Other events go by
    // the front window.
    if (event->what == updateEvt || event->what == activateEvt) return GetDialogFromWindow(EventWindow(*event));
    return FrontDialog() != nullptr;
}

// Handles one event for callers with an event loop of their own. *dialog is set as soon as the
// dialog is known, even if no item is hit and the result is false.
bool DialogSelect(const EventRecord* event, DialogPtr* dialog, DialogItemIndex* itemHit) {
    if (dialog) *dialog = nullptr;
    if (!event) return false;
    DialogPtr d = (event->what == updateEvt || event->what == activateEvt) ? GetDialogFromWindow(EventWindow(*event))
                                                                           : FrontDialog();
    if (!d) return false;
    if (dialog) *dialog = d;
    DialogItemIndex n = 0;
    bool hit = Handle1(d, event, &n, false);
    if (hit && itemHit) *itemHit = n;
    return hit;
}

namespace platform {
bool TabGoesBack(const EventRecord& e) { return (e.modifiers & shiftKey) != 0; }

// Works on indices from 0. A step back is count - 1 steps forward, which avoids a negative
// remainder: with 5 items, 0 goes back to 4, and 4 goes forward to 0. An index outside the range,
// such as -1, is folded into it first.
int TabStep(int current, int count, bool backwards) {
    if (count <= 0) return 0;
    const int step = backwards ? count - 1 : 1;
    return ((current % count + count) % count + step) % count;
}

// True means the key was used up. The Clear key works without Command; the letters need it and
// count in either case, as Shift or Caps Lock may be down.
bool TextFieldEditKey(TEHandle te, const EventRecord& e) {
    if (!te || (e.what != keyDown && e.what != autoKey)) return false;
    const bool clear = IsClearKey(e);
    if (!(e.modifiers & cmdKey) && !clear) return false;
    if (clear) {
        TEDelete(te);
        return true;
    }
    switch (char(e.message & charCodeMask)) {
    case 'a':
    case 'A': TESetSelect(0, 32767, te); return true;
    case 'c':
    case 'C': TECopy(te); return true;
    case 'x':
    case 'X': TECut(te); return true;
    case 'v':
    case 'V': TEPaste(te); return true;
    case 'z':
    // True only if TEUndo reports success, so otherwise the key is passed on.
    case 'Z': return platform::TEUndo(te);
    default: return false;
    }
}
}  // namespace platform

bool DialogEditKey(DialogPtr d, const EventRecord& e) { return ValidDialog(d) && EditCommand(d, e); }

// False without a current field too, which lets Return press the default button in a dialog that
// has no text to type.
bool DialogReturnStartsLine(DialogPtr d) {
    TEHandle te = ValidDialog(d) ? GetDialogTextEditHandle(d) : nullptr;
    return te && !platform::TEIsOneLine(te);
}

void DialogCut(DialogPtr dialog) {
    if (TEHandle te = GetDialogTextEditHandle(dialog)) {
        // Cutting redraws the field, which happens in the current port; pasting and deleting need
        // the same.
        PortSave ps(dialog);
        TECut(te);
    }
}
void DialogCopy(DialogPtr dialog) {
    // Copying changes nothing on the screen, so the port may stay as it is.
    if (TEHandle te = GetDialogTextEditHandle(dialog)) TECopy(te);
}
void DialogPaste(DialogPtr dialog) {
    if (TEHandle te = GetDialogTextEditHandle(dialog)) {
        PortSave ps(dialog);
        TEPaste(te);
    }
}
void DialogDelete(DialogPtr dialog) {
    if (TEHandle te = GetDialogTextEditHandle(dialog)) {
        PortSave ps(dialog);
        TEDelete(te);
    }
}

// ---------------------------------------------------------------------------
// Alerts
// ---------------------------------------------------------------------------

namespace {
DialogItemIndex AlertOfKind(SmallInt alertID, ModalFilterUPP filterProc, SmallInt kind) {
    Handle h = GetResource(FourCC("ALRT"), alertID);
    // The fixed part is 12 bytes: rectangle 8, item list ID 2, stages 2. A positioning word may
    // follow, tested for below.
    if (!h || GetHandleSize(h) < 12) return -1;
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    Rect r{SmallInt(BE16(p)), SmallInt(BE16(p + 2)), SmallInt(BE16(p + 4)), SmallInt(BE16(p + 6))};
    const SmallInt ditlID = SmallInt(BE16(p + 8));
    const uint16_t stages = BE16(p + 10);
    if (GetHandleSize(h) >= 14) r = Positioned(r, BE16(p + 12));
    auto& st = D();
    // The same alert again goes up one stage and stays at 3, the fourth; a different alert starts
    // over at 0.
    if (alertID == st.lastAlertID)
        st.alertStage = SmallInt(std::min(st.alertStage + 1, 3));
    else
        st.alertStage = 0;
    st.lastAlertID = alertID;
    // A resource that gives no stages at all is shown with item 1 as default.
    const uint16_t bits = stages == 0 ? 0x4 : uint16_t((stages >> (4 * st.alertStage)) & 0xF);
    // Each stage has four bits, the first stage lowest: two for the number of beeps, one to show
    // the alert, one for item 2 as default. With 0x5444, stages 0 to 2 show it silently, and stage
    // 3, with 5, shows it with one beep.
    for (int i = 0; i < (bits & 3); ++i) SysBeep(30);
    // Button titles given for this one alert take the place of the resource's.
    const std::vector<std::string> titles = std::move(st.nextAlertButtons);
    // Emptied before the returns below, so titles meant for this alert can't turn up in a later
    // one. A moved-from vector has no certain content, hence the explicit clear.
    st.nextAlertButtons.clear();
    Handle ditl = GetResource(FourCC("DITL"), ditlID);
    if (!ditl) return -1;
    // This stage only beeps. It is recorded all the same, with answer -1, and the caller gets -1
    // as if no item was chosen.
    if (!(bits & 4)) {
        platform::ShownAlert rec;
        rec.alertID = alertID;
        rec.kind = kind;
        rec.answer = -1;
        st.alerts.push_back(rec);
        return -1;
    }
    // Made invisible, so that kind, titles and default are in place before the window first shows.
    DialogPtr d = NewDialog(nullptr, &r, Str255(), false, dBoxProc, kFirstWindowOfClass, false, 0, ditl);
    if (!d) return -1;
    d->resourceID = alertID;
    d->isAlert = true;
    d->alertKind = kind;
    // The titles go to the push buttons in item order, skipping other items. Titles left over are
    // dropped, and buttons beyond them keep their own.
    for (std::size_t i = 0, button = 0; i < d->items.size() && button < titles.size(); ++i)
        if (BaseType(d->items[i].type) == ctrlItem + btnCtrl && d->items[i].control)
            SetControlTitle(d->items[i].control, Str255::fromBytes(Utf8ToMacRoman(titles[button++])));
    const DialogItemIndex def = (bits & 8) ? 2 : 1;
    d->defaultItem = def;
    // Of items 1 and 2 the one that is not the default becomes the cancel item, provided it is a
    // push button. In an alert with a single button the other item is usually a text, and Escape
    // then does nothing.
    const DialogItemIndex other = def == 1 ? 2 : 1;
    if (DialogItem* it = ItemOf(d, other))
        if (BaseType(it->type) == ctrlItem + btnCtrl) d->cancelItem = other;
    ShowWindow(d);
    // ModalDialog works on the front window, so the alert has to be there before it runs.
    SelectWindow(d);
    return RunAlert(d, alertID, kind, filterProc);
}

std::string FromPascal(ConstStringPtr s, const char* fallback) {
    // The default text is a marker compared as a pointer, so the test comes before anything is
    // read through s.
    if (s == kAlertDefaultOKText) return fallback;
    if (!s) return std::string();
    // The first byte is the length and the characters follow it.
    return MacRomanToUtf8(std::string_view(reinterpret_cast<const char*>(s + 1), s[0]));
}
}  // namespace

DialogItemIndex Alert(SmallInt alertID, ModalFilterUPP filterProc) {
    return AlertOfKind(alertID, filterProc, kAlertPlainAlert);
}
DialogItemIndex StopAlert(SmallInt alertID, ModalFilterUPP filterProc) {
    return AlertOfKind(alertID, filterProc, kAlertStopAlert);
}
DialogItemIndex NoteAlert(SmallInt alertID, ModalFilterUPP filterProc) {
    return AlertOfKind(alertID, filterProc, kAlertNoteAlert);
}
DialogItemIndex CautionAlert(SmallInt alertID, ModalFilterUPP filterProc) {
    return AlertOfKind(alertID, filterProc, kAlertCautionAlert);
}
SmallInt GetAlertStage() { return D().alertStage; }
void ResetAlertStage() {
    D().alertStage = 0;
    // The ID is forgotten too: if it were kept, the same alert would next be shown at stage 1 and
    // not at 0.
    D().lastAlertID = 0;
}

OSErr StandardAlert(SmallInt alertType, const Str255& error, const Str255& explanation,
                    const AlertStdAlertParamRec* param, DialogItemIndex* itemHit) {
    AlertStdAlertParamRec defaults;
    if (!param) param = &defaults;
    // Buttons in item order: OK (1), Cancel (2), other (3); missing ones are skipped.
    std::vector<std::string> titles;
    // Parallel to titles: turns the position of a button back into its standard number. With OK
    // and the third button only, ids is 1, 3, and a click on the second button shown is reported
    // as 3.
    std::vector<DialogItemIndex> ids;
    auto add = [&](ConstStringPtr s, const char* fallback, DialogItemIndex id) {
        if (!s) return;
        titles.push_back(FromPascal(s, fallback));
        ids.push_back(id);
    };
    add(param->defaultText, "OK", kAlertStdAlertOKButton);
    add(param->cancelText, "Cancel", kAlertStdAlertCancelButton);
    add(param->otherText, "Don\xE2\x80\x99t Save", kAlertStdAlertOtherButton);
    // An alert without a button could not be answered, so it gets OK.
    if (titles.empty()) {
        titles.push_back("OK");
        ids.push_back(kAlertStdAlertOKButton);
    }
    // The way back from standard number to position. A button that was left out gives 0, for none.
    auto indexOf = [&](SmallInt id) -> DialogItemIndex {
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id) return DialogItemIndex(i + 1);
        return 0;
    };
    DialogItemIndex hit = platform::AlertInCode(alertType, error.utf8(), explanation.utf8(), titles,
                                                indexOf(param->defaultButton), indexOf(param->cancelButton));
    // A result outside the list, such as 0 when the alert could not be made, is reported as 0.
    if (itemHit) *itemHit = hit >= 1 && std::size_t(hit) <= ids.size() ? ids[std::size_t(hit - 1)] : 0;
    return noErr;
}

// ---------------------------------------------------------------------------
// The layer's own calls
// ---------------------------------------------------------------------------

namespace platform {

DialogItemIndex AlertInCode(SmallInt alertType, const std::string& messageUtf8, const std::string& explanationUtf8,
                            const std::vector<std::string>& buttonTitlesUtf8, DialogItemIndex defaultButton,
                            DialogItemIndex cancelButton) {
    std::vector<std::string> buttons = buttonTitlesUtf8;
    if (buttons.empty()) buttons.push_back("OK");
    // More than four titles are cut off; the buttons stand in a single row.
    if (buttons.size() > 4) buttons.resize(4);
    // The text starts to the right of the icon, which ends at 52, and keeps 16 pixels free on the
    // right: 420 - 74 - 16 leaves 330 for each line.
    const SmallInt width = 420, textLeft = 74, textWidth = SmallInt(width - textLeft - 16);
    // The message in the emphasised system font, the explanation in the small
    // system font; the texts are measured in the fonts they are drawn in.
    ControlFontStyleRec messageStyle{}, explanationStyle{};
    messageStyle.flags = kControlUseFontMask | kControlUseFaceMask;
    messageStyle.font = -1;
    messageStyle.style = bold;
    explanationStyle.flags = kControlUseFontMask;
    explanationStyle.font = -2;
    // Wraps the text in a scratch port set to its style and counts lines: 3 lines with ascent 12,
    // descent 3 and leading 1 give 48. An empty text gives 0, which below means that there is no
    // such item.
    auto height = [&](const std::string& utf8, const ControlFontStyleRec& style) -> SmallInt {
        if (utf8.empty()) return 0;
        GrafPtr save;
        GetPort(&save);
        GrafPtr probe = platform::NewRecordingPort(Rect{0, 0, 100, 100});
        SetPort(probe);
        ApplyControlFontStyle(style);
        auto lines = WrapText(Utf8ToMacRoman(utf8), textWidth);
        FontInfo fi;
        GetFontInfo(&fi);
        // The earlier port comes back before the scratch port is disposed of, so the current port
        // is not left pointing at a dead one.
        SetPort(save);
        platform::DisposePort(probe);
        return SmallInt(SmallInt(lines.size()) * (fi.ascent + fi.descent + fi.leading));
    };
    const SmallInt mh = height(messageUtf8, messageStyle);
    const SmallInt eh = height(explanationUtf8, explanationStyle);
    SmallInt top = 12;
    std::vector<DITLItemSpec> items;
    // With a message 16 high and an explanation of 26, the text ends at 12 + 20 + 8 + 26 = 66 and
    // the buttons start at 82. The minimum of 52 in the next steps keeps them clear of the icon,
    // which ends at 42.
    SmallInt textBottom = SmallInt(top + std::max<SmallInt>(mh, 20));
    if (eh) textBottom = SmallInt(textBottom + 8 + eh);
    const SmallInt buttonTop = SmallInt(std::max<SmallInt>(textBottom, 52) + 16);
    // Buttons are laid from right to left, the first one rightmost: at a width of 80 it takes 324
    // to 404, and the next one ends at 312.
    SmallInt right = SmallInt(width - 16);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // 24 pixels are added to the title for the space at its sides, and short titles still give
        // a button 69 wide.
        const SmallInt w = SmallInt(std::max<long>(69, TextWidthIn(systemFont, 12, 0, Utf8ToMacRoman(buttons[i])) + 24));
        items.push_back({ctrlItem + btnCtrl, Rect{buttonTop, SmallInt(right - w), SmallInt(buttonTop + 20), right},
                         buttons[i], 0});
        right = SmallInt(right - w - 12);
    }
    // The texts follow the buttons in the list, so the item number of a button is its position in
    // the titles, which is what StandardAlert counts on.
    items.push_back({statText | itemDisable,
                     Rect{top, textLeft, SmallInt(top + std::max<SmallInt>(mh, 16)), SmallInt(textLeft + textWidth)},
                     messageUtf8, 0});
    if (eh) {
        const SmallInt et = SmallInt(top + std::max<SmallInt>(mh, 16) + 8);
        items.push_back(
            {statText | itemDisable, Rect{et, textLeft, SmallInt(et + eh), SmallInt(textLeft + textWidth)},
             explanationUtf8, 0});
    }
    // The items take the same path as a resource: encoded here and parsed again by NewDialog.
    const std::string ditl = EncodeDITL(items);
    Handle h = nullptr;
    PtrToHand(ditl.data(), &h, Size(ditl.size()));
    Rect bounds = Centred(width, SmallInt(buttonTop + 20 + 14));
    DialogPtr d = NewDialog(nullptr, &bounds, Str255(), false, dBoxProc, kFirstWindowOfClass, false, 0, h);
    DisposeHandle(h);
    if (!d) return 0;
    d->useParamText = false;  // the texts given are shown as they stand
    const DialogItemIndex messageItem = DialogItemIndex(buttons.size() + 1);
    // Without an explanation the second number has no item; the lookup then reports an error and
    // the step is skipped.
    for (DialogItemIndex n : {messageItem, DialogItemIndex(messageItem + 1)}) {
        ControlHandle text = nullptr;
        if (GetDialogItemAsControl(d, n, &text) == noErr && text)
            SetControlFontStyle(text, n == messageItem ? &messageStyle : &explanationStyle);
    }
    d->isAlert = true;
    d->alertKind = alertType;
    // Either may be 0. Then Return falls back on item 1, and Escape has no effect.
    d->defaultItem = defaultButton;
    d->cancelItem = cancelButton;
    ShowWindow(d);
    SelectWindow(d);
    return RunAlert(d, 0, alertType, nullptr);
}

const std::vector<ShownAlert>& ShownAlerts() { return D().alerts; }

// Gives a static text as it appears on the screen, with the parameters put in if the dialog uses
// them, whereas GetDialogItemText gives it with its marks. Icons, pictures and user items give an
// empty text.
std::string DialogItemTextUtf8(DialogPtr dialog, DialogItemIndex itemNo) {
    DialogItem* it = ItemOf(dialog, itemNo);
    if (!it) return std::string();
    if (it->control) {
        Str255 t;
        GetControlTitle(it->control, t);
        return t.utf8();
    }
    switch (BaseType(it->type)) {
    case statText:
        return MacRomanToUtf8(dialog->useParamText ? SubstituteParams(HandleBytes(it->handle))
                                                   : HandleBytes(it->handle));
    case editText: return MacRomanToUtf8(platform::TEText(it->te));
    default: return std::string();
    }
}

SmallInt DialogItemValue(DialogPtr dialog, DialogItemIndex itemNo) {
    DialogItem* it = ItemOf(dialog, itemNo);
    return it && it->control ? GetControlValue(it->control) : 0;
}

DialogItemType DialogItemKind(DialogPtr dialog, DialogItemIndex itemNo) {
    DialogItem* it = ItemOf(dialog, itemNo);
    return it ? it->type : 0;
}

// The place on show, even for a hidden item, whose box from GetDialogItem is shifted.
Rect DialogItemRect(DialogPtr dialog, DialogItemIndex itemNo) {
    DialogItem* it = ItemOf(dialog, itemNo);
    return it ? ShownRect(*it) : Rect{};
}

bool IsDialogItemHidden(DialogPtr dialog, DialogItemIndex itemNo) {
    DialogItem* it = ItemOf(dialog, itemNo);
    return it && it->hidden;
}

// Has no effect on an item that is not an edit field.
void SetDialogItemLimit(DialogPtr dialog, DialogItemIndex itemNo, SmallInt maxLength, bool (*accepts)(uint8_t ch)) {
    DialogItem* it = ItemOf(dialog, itemNo);
    if (it && it->te) TESetLimit(it->te, maxLength, accepts);
}

bool DialogItemOn(DialogPtr dialog, DialogItemIndex itemNo) {
    DialogItem* it = ItemOf(dialog, itemNo);
    return it && !Disabled(*it);
}

// With "Disk" as the first parameter, "^0 is full" becomes "Disk is full". The inserted text is
// not searched again, so a mark inside a parameter stays; "^5" and a ^ at the end are copied
// unchanged.
std::string SubstituteParams(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '^' && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3') {
            out += D().params[std::size_t(s[i + 1] - '0')];
            ++i;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

void FreezeParamTexts(DialogPtr dialog) {
    for (DialogItemIndex item = 1; item <= CountDITL(dialog); ++item) {
        DialogItemType type = 0;
        Handle h = nullptr;
        Rect box{};
        GetDialogItem(dialog, item, &type, &h, &box);
        // The disable flag is masked out, as static texts often carry it.
        if ((type & ~itemDisable) != statText || !h) continue;
        Str255 text;
        GetDialogItemText(h, text);
        // A text without a mark is left alone, which spares it a needless redraw. Once written
        // back, the marks are gone and later parameters find nothing to replace.
        if (text.bytes().find('^') != std::string_view::npos)
            SetDialogItemText(h, Str255::fromBytes(SubstituteParams(text.bytes())));
    }
}

// Reads an item list into two parallel vectors. Each length is checked against size before the
// bytes are read. On false the vectors may already hold some items, so the caller must not use
// them.
bool ParseDITL(const uint8_t* p, std::size_t size, std::vector<DialogItem>& items, std::vector<std::string>& texts) {
    items.clear();
    texts.clear();
    if (!p || size < 2) return false;
    // The list stores the number of items less one, so 0 means one item and 0xFFFF, which is -1,
    // means none.
    const int count = int(BE16(p)) + 1;
    if (BE16(p) == 0xFFFF) return true;  // no items
    std::size_t at = 2;
    for (int i = 0; i < count; ++i) {
        // Every item begins with 14 bytes: 4 that are skipped, 8 for the rectangle, the type and
        // the length of the data.
        if (at + 14 > size) return false;
        DialogItem it;
        it.rect = Rect{SmallInt(BE16(p + at + 4)), SmallInt(BE16(p + at + 6)), SmallInt(BE16(p + at + 8)),
                       SmallInt(BE16(p + at + 10))};
        it.type = p[at + 12];
        const std::size_t len = p[at + 13];
        at += 14;
        if (at + len > size) return false;
        std::string text;
        const SmallInt base = BaseType(it.type);
        if (base == ctrlItem + resCtrl || base == iconItem || base == picItem) {
            // These kinds carry a resource ID in place of text. With less than two bytes of data
            // the ID keeps its default.
            if (len >= 2) it.resID = SmallInt(BE16(p + at));
        } else if (base != userItem && base != helpItem) {
            text.assign(reinterpret_cast<const char*>(p + at), len);
        }
        at += len;
        // Data is padded to an even length, which the length byte does not count: 5 bytes of text
        // move the position by 6.
        if (len & 1) ++at;
        items.push_back(it);
        texts.push_back(text);
    }
    return true;
}

std::string EncodeDITL(const std::vector<DITLItemSpec>& items) {
    std::string out;
    // The counterpart of the count in ParseDITL: for an empty list, 0 - 1 wraps round to 0xFFFF,
    // which is read back as no items.
    PutWord(out, uint16_t(items.size() - 1));
    for (const auto& it : items) {
        // The place of the handle, which ParseDITL skips.
        out.append(4, '\0');
        PutRect(out, it.rect);
        out.push_back(char(uint8_t(it.type)));
        const SmallInt base = SmallInt(it.type & 0x7F);
        std::string data;
        if (base == ctrlItem + resCtrl || base == iconItem || base == picItem) {
            PutWord(data, uint16_t(it.resID));
        } else if (base != userItem) {
            // The length has to fit in one byte. The cut is made after the conversion, where each
            // character is one byte, so it can't split one.
            data = Utf8ToMacRoman(it.text).substr(0, 255);
        }
        out.push_back(char(uint8_t(data.size())));
        out += data;
        // The padding byte comes after the length has been written and is not part of it.
        if (data.size() & 1) out.push_back('\0');
    }
    return out;
}

// Writes the layout that GetNewDialog reads, with each flag in the first byte of its pair.
std::string EncodeDLOG(const Rect& bounds, SmallInt procID, bool visible, bool goAway, int32_t refCon,
                       SmallInt ditlID, const std::string& titleUtf8, uint16_t positioning) {
    std::string out;
    PutRect(out, bounds);
    PutWord(out, uint16_t(procID));
    out.push_back(char(visible ? 1 : 0));
    out.push_back('\0');
    out.push_back(char(goAway ? 1 : 0));
    out.push_back('\0');
    PutWord(out, uint16_t(uint32_t(refCon) >> 16));
    PutWord(out, uint16_t(uint32_t(refCon) & 0xFFFF));
    PutWord(out, uint16_t(ditlID));
    std::string t = Utf8ToMacRoman(titleUtf8).substr(0, 255);
    out.push_back(char(uint8_t(t.size())));
    out += t;
    // Brings the positioning word to an even offset, where GetNewDialog looks for it.
    if (out.size() & 1) out.push_back('\0');
    PutWord(out, positioning);
    return out;
}

// Gives 14 bytes, so AlertOfKind finds the positioning word in addition to the fixed 12.
std::string EncodeALRT(const Rect& bounds, SmallInt ditlID, uint16_t stages, uint16_t positioning) {
    std::string out;
    PutRect(out, bounds);
    PutWord(out, uint16_t(ditlID));
    PutWord(out, stages);
    PutWord(out, positioning);
    return out;
}

void SetAlertUpdateDrawer(UpdateDrawer drawer) { D().alertUpdateDrawer = drawer; }

// Replaces titles still waiting. They go to the next alert from a resource; AlertInCode takes its
// titles as an argument and leaves these alone.
void SetNextAlertButtons(std::vector<std::string> titlesUtf8) { D().nextAlertButtons = std::move(titlesUtf8); }

void ResetDialogsForTesting() {
    auto& st = D();
    st.alertUpdateDrawer = nullptr;
    st.nextAlertButtons.clear();
    st.params = {};
    st.alerts.clear();
    st.lastAlertID = 0;
    st.alertStage = 0;
    // Without their entries, the handles of dialogs still open would be treated as loose text,
    // control handles included, so dialogs have to be closed before this call.
    st.owners.clear();
}

}  // namespace platform
