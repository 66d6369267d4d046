// The account split dialog (11501): divides a liability's amount to pay
// among the payment's items.
#include <algorithm>
#include <cstdint>

#include "app/GlobalVariables.h"
#include "ledgers/V11Utilities.h"
#include "platform/Appearance.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Fonts.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

// The labels (7-16) and the field places (17-26) are two unbroken runs in the same item order, and
// the code reaches both by adding k - 1. Item 3 is label 9 and place 19, so renumbering the dialog
// must keep both runs whole.
enum : DialogItemIndex {
    kSplitOK = 1,
    kSplitAmountItem = 4,
    kSplitDifferenceItem = 6,
    kSplitFirstLabel = 7,   // label of item k: 6 + k
    kSplitFirstPlace = 17,  // field of item k: in the place of 16 + k
    kSplitCancel = 27,
};
constexpr int kSplitPatternSlot = 7;
inline constexpr const char* kUnbalancedText = "You must enter amounts in the fields to balance the line items!";

// State of one run of the dialog. Accepted amounts go straight into entry, which belongs to the
// caller; the fields belong to the list at first, and current is nil or a member of that list.
struct SplitDialog {
    DialogPtr dialog = nullptr;
    V11LiabilityHndl entry = nullptr;
    BassTextHndl first = nullptr;    // one field per named item; extraValue = the item (1-10)
    BassTextHndl current = nullptr;  // the focused field
    Rect differenceBox{};
    WindowPtr window() const { return GetDialogWindow(dialog); }
};

// Adds in 64 bits because ten 32-bit amounts can exceed 32 bits. Unnamed items get no field, yet
// their amounts count here too.
int64_t Allocated(const V11Liability& e) {
    int64_t sum = 0;
    for (LongInt a : e.itemAmounts) sum += a;
    return sum;
}

// Positive while something is left to divide: 100000 to pay with 60000 and 45000 allocated gives
// -5000. Clamping keeps the sign of a huge difference; a plain cut to 32 bits would turn
// 4294967296 into 0, which the OK branch takes for balanced.
LongInt Difference(const SplitDialog& s) {
    const int64_t d = int64_t((**s.entry).amountToPay) - Allocated(**s.entry);
    return LongInt(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
}

// UPDATEVALUES: item 6 shows amount to pay - allocated in Geneva 9, red below
// zero, blue above, black at zero.
void UpdateValues(SplitDialog& s) {
    // Works from the stored amounts, so digits still being typed do not show in the difference
    // until TakeOverField stores them. It draws in the current port, which must be the dialog's.
    const LongInt difference = Difference(s);
    EraseRect(&s.differenceBox);
    TextFont(kFontIDGeneva);
    TextSize(9);
    TextFace(normal);
    const RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF}, black{0, 0, 0};
    RGBForeColor(difference < 0 ? &red : difference > 0 ? &blue : &black);
    MoveTo(s.differenceBox.left, SmallInt(s.differenceBox.bottom - 3));
    DrawString(v11utilities::AmountText(difference));
    // Colour and font are put back because the dialog's other drawing shares this port.
    RGBForeColor(&black);
    TextFont(systemFont);
    TextSize(12);
}

// SETUPTEXTFIELDS
void SetUpTextFields(SplitDialog& s) {
    const V11Liability& e = **s.entry;
    UseThemeFont(kThemeSmallSystemFont, smSystemScript);
    TextFace(normal);
    for (SmallInt k = 1; k <= 10; ++k) {
        const DialogItemIndex place = DialogItemIndex(kSplitFirstPlace + k - 1);
        // The rectangle is read before the item is hidden, since HideDialogItem moves an item's
        // rectangle out of view.
        const Rect r = platform::DialogItemRect(s.dialog, place);
        HideDialogItem(s.dialog, place);
        // An unnamed item loses its place but gets no field. Because extraValue holds the item's
        // own number, gaps do no harm: with only items 1 and 3 named, the second field still
        // writes itemAmounts[2].
        if (e.itemNames[k - 1].empty()) continue;
        BassTextHndl field = basstext::NewField(r, 2, 14, 0, teJustRight);
        if (!field) continue;
        (**field).extraValue = k;
        v11utilities::SetFieldAmount((**field).te, e.itemAmounts[k - 1]);
        basstext::AppendField(s.first, field);
        utilities::SetDialogItemString(s.dialog, DialogItemIndex(kSplitFirstLabel + k - 1), Str255(e.itemNames[k - 1]));
    }
    s.current = s.first;
    if (s.current) v11utilities::FocusField((**s.current).te);
}

// KILLTEXTFIELDS
void KillTextFields(SplitDialog& s) {
    while (s.first) {
        // The link lives inside the field, so it has to be read before the field is disposed of.
        BassTextHndl next = (**s.first).next;
        basstext::DisposeField(s.first);
        s.first = next;
    }
    s.current = nullptr;
}

// Stores the focused field's amount as its item's amount and writes it back.
// False, with the field keeping the focus, when its text is refused.
bool TakeOverField(SplitDialog& s) {
    // With no focus there is nothing pending, which counts as success and lets OK go on to the
    // balance test.
    if (!s.current) return true;
    TEHandle te = (**s.current).te;
    LongInt amount = 0;
    // Leaves before anything is stored, so the item keeps its last accepted amount.
    if (!v11utilities::ReadFieldAmount(te, amount)) return false;
    (**s.entry).itemAmounts[(**s.current).extraValue - 1] = amount;
    v11utilities::SetFieldAmount(te, amount);
    UpdateValues(s);
    return true;
}

// UNSELECTCURRENTFIELD: false when the field keeps the focus.
bool UnselectCurrentField(SplitDialog& s) {
    if (!s.current) return true;
    // The amount is taken before the focus is dropped; a refused text thus leaves both current and
    // the field's active state untouched.
    if (!TakeOverField(s)) return false;
    v11utilities::UnfocusField((**s.current).te);
    s.current = nullptr;
    return true;
}

// RETURNNEXTSPLITTEXT: the field after (before) from, wrapping.
BassTextHndl ReturnNextSplitText(const SplitDialog& s, BassTextHndl from, bool backwards) {
    if (!from) return s.first;
    if (!backwards) return (**from).next ? (**from).next : s.first;
    // The list is linked forwards only, so going back means walking from the start. With fields A,
    // B, C, from B returns A; from A finds no previous, runs to the end and returns C. A single
    // field returns itself.
    BassTextHndl previous = nullptr;
    for (BassTextHndl f = s.first; f; f = (**f).next) {
        if (f == from && previous) return previous;
        previous = f;
    }
    return previous;  // before the first: the last
}

// FIGURETEXTPOS: the field under a local point, nil when none.
BassTextHndl FigureTextPos(const SplitDialog& s, Point local) {
    // viewRect is in the window's local coordinates, so the caller must convert the mouse position
    // first.
    for (BassTextHndl f = s.first; f; f = (**f).next)
        if (PtInRect(local, &(**(**f).te).viewRect)) return f;
    return nullptr;
}

void Draw(SplitDialog& s) {
    WindowPtr w = s.window();
    Rect port{};
    GetPortBounds(GetWindowPort(w), &port);
    // The background covers the whole port and therefore comes first; items, difference and fields
    // are drawn over it. Without colour or a loaded pattern it is plainly erased.
    if (GLOBALVARIABLES_USECOLOUR && GLOBALVARIABLES_COLOUROK() && GLOBALVARIABLES_THEPPATS[kSplitPatternSlot]) {
        PenPixPat(GLOBALVARIABLES_THEPPATS[kSplitPatternSlot]);
        PaintRect(&port);
        PenNormal();
    } else {
        EraseRect(&port);
    }
    DrawDialog(s.dialog);
    UpdateValues(s);
    for (BassTextHndl f = s.first; f; f = (**f).next) {
        TEHandle te = (**f).te;
        Rect view = (**te).viewRect;
        // Clears the background pattern from behind the text before TextEdit draws it.
        EraseRect(&view);
        TEUpdate(&view, te);
        if (f == s.current) v11utilities::FrameField(te, true);
    }
}

void Update(SplitDialog& s) {
    WindowPtr w = s.window();
    // BeginUpdate empties the update region; without the pair the same update event would keep
    // coming back.
    BeginUpdate(w);
    Draw(s);
    EndUpdate(w);
}

// Does nothing when the current field's text is refused, so Tab or a click cannot leave an
// unreadable amount behind.
void MoveFocus(SplitDialog& s, BassTextHndl to) {
    if (!UnselectCurrentField(s)) return;
    s.current = to;
    if (to) v11utilities::FocusField((**to).te);
}

// One key: the item it stands for (1), or 0.
DialogItemIndex HandleKey(SplitDialog& s, const EventRecord& event) {
    const uint8_t ch = uint8_t(event.message & charCodeMask);
    // Tested before the focus, so Return and Enter work even when no item has a field.
    if (ch == kReturnCharCode || ch == kEnterCharCode) return kSplitOK;
    if (!s.current) return 0;
    if (ch == kTabCharCode) {
        // Shift-Tab goes backwards.
        MoveFocus(s, ReturnNextSplitText(s, s.current, (event.modifiers & shiftKey) != 0));
    } else if (v11utilities::IsAmountKey(ch) && (event.modifiers & cmdKey) == 0) {
        TEKey(SmallInt(ch), (**s.current).te);
    }
    return 0;
}

DialogItemIndex HandleMouse(SplitDialog& s, EventRecord& event) {
    WindowPtr w = nullptr;
    const WindowPartCode part = FindWindow(event.where, &w);
    // Clicks on other windows are dropped, which keeps the dialog modal although it runs its own
    // event loop.
    if (w != s.window()) return 0;
    if (part == inDrag) {
        DragWindow(w, event.where, &GLOBALVARIABLES_DRAGRECT);
        SelectWindow(w);
        return 0;
    }
    if (part != inContent) return 0;
    Point local = event.where;
    GlobalToLocal(&local);
    ControlHandle control = nullptr;
    FindControl(local, w, &control);
    // The fields are not dialog items, so DialogSelect would not find them and they are tested
    // here. A control under the mouse goes first.
    if (!control) {
        if (BassTextHndl f = FigureTextPos(s, local)) {
            if (f != s.current) MoveFocus(s, f);
            TEClick(local, (event.modifiers & shiftKey) != 0, (**f).te);
            return 0;
        }
    }
    DialogPtr which = nullptr;
    DialogItemIndex item = 0;
    if (DialogSelect(&event, &which, &item) && which == s.dialog) return item;
    return 0;
}

}  // namespace

// Edits entry in place and returns true only when OK finds a difference of zero. A nil entry, a
// dialog that cannot be made and Cancel return false, with the item amounts as they were on entry.
bool V11UTILITIES_HANDLEACCOUNTSPLIT(V11LiabilityHndl entry) {
    if (!entry) return false;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SplitDialog s;
    s.entry = entry;
    // The -1 puts the new window in front of all others.
    s.dialog = GetNewDialog(kAccountSplitDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!s.dialog) {
        SetPort(saved);
        return false;
    }
    // Cancelling puts back the division the dialog was opened with, so that
    // the item amounts never disagree with an amount to pay the caller restores.
    LongInt before[10];
    std::copy(std::begin((**entry).itemAmounts), std::end((**entry).itemAmounts), before);

    WindowPtr w = s.window();
    SetPortWindowPort(w);
    SetDialogDefaultItem(s.dialog, kSplitOK);
    for (DialogItemIndex item = 1; item <= CountDITL(s.dialog); ++item) {
        ControlHandle c = nullptr;
        // Items that are not controls have no control font style and are skipped.
        if (GetDialogItemAsControl(s.dialog, item, &c) != noErr || !c) continue;
        ControlFontStyleRec style{};
        style.flags = kControlUseFontMask | kControlUseSizeMask;
        // Items 2-16, which include the labels and amounts, get Geneva 9; the rest, among them OK
        // and Cancel, get the system font at 12.
        const bool small = item >= 2 && item <= 16;
        style.font = small ? kFontIDGeneva : systemFont;
        style.size = small ? 9 : 12;
        SetControlFontStyle(c, &style);
    }
    utilities::SetDialogItemString(s.dialog, kSplitAmountItem, v11utilities::AmountText((**entry).amountToPay));
    s.differenceBox = platform::DialogItemRect(s.dialog, kSplitDifferenceItem);
    SetUpTextFields(s);
    ShowWindow(w);
    SelectWindow(w);

    bool accepted = false;
    for (bool done = false; !done;) {
        EventRecord event{};
        // Blinks the caret. The wait below ends after 15 ticks, about a quarter second, so this
        // runs regularly even without events.
        if (s.current) TEIdle((**s.current).te);
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        // Drawing and GlobalToLocal use the current port, which handling an earlier event, such as
        // another window's update, may have changed.
        SetPortWindowPort(w);
        DialogItemIndex item = 0;
        switch (event.what) {
        case keyDown:
        case autoKey: item = HandleKey(s, event); break;
        case mouseDown: item = HandleMouse(s, event); break;
        case updateEvt:
            if (EventWindow(event) == w)
                Update(s);
            else
                DotheUpdate(event);
            break;
        case osEvt:
            // The top byte of an osEvt message tells its kind, and the resume flag separates
            // coming to the front from being suspended.
            if (((event.message >> 24) & 0xFF) == suspendResumeMessage && (event.message & resumeFlag))
                CARBONSUPPORT_MAKEMETHEFRONTPROCESS();
            break;
        default: break;
        }
        if (item == kSplitOK) {
            // The focused field is stored first, as its text may not be in itemAmounts yet. With
            // 50000 to pay and 30000 stored, typing 20000 leaves 0 and closes; 19999 leaves 1, so
            // the message appears and the dialog stays.
            if (!TakeOverField(s)) {
                SetPortWindowPort(w);
            } else if (Difference(s) != 0) {
                utilities::StopMessage(Str255(kUnbalancedText));
                SetPortWindowPort(w);
            } else {
                accepted = done = true;
            }
        } else if (item == kSplitCancel) {
            done = true;
        }
    }
    if (!accepted) std::copy(std::begin(before), std::end(before), (**entry).itemAmounts);
    // DisposeDialog knows nothing of these fields, so they are freed separately, while their
    // window still exists.
    KillTextFields(s);
    DisposeDialog(s.dialog);
    SetPort(saved);
    return accepted;
}
