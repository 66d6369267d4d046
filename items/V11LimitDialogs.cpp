// The two limit dialogs of the deduction and employer-contribution editor:
// the lower limit (dialog 656) and the upper limit (dialog 655). Each works
// on the item's method word and limit amount and changes them only on OK.
#include <array>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "items/BitChecker.h"
#include "items/V11VariableEditors.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "ui/HMHelpManager.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"

namespace {

// The limit typed, read strictly: false, with the field selected and a
// message naming it, for a text that is not a number (nothing is taken).
bool LimitReadable(DialogPtr d, DialogItemIndex item) {
    // The whole check rests on the field's text as typed, so callers run it before
    // UTILITIES_TOREAL converts that text. The accepted range starts at 0.0 and ends at
    // kLargestTypedAmount, the same bounds the message quotes.
    const Str255 text = utilities::DialogItemString(d, item);
    if (utilities::FieldInRange(text, 0, 0.0, utilities::kLargestTypedAmount)) return true;
    utilities::StopMessage(utilities::NumberRefusedText("limit", text, 0.0, utilities::kLargestTypedAmount, 0));
    // 0 to 32767 selects the whole text, so the next keystroke replaces the refused entry.
    SelectDialogItemText(d, item, 0, 32767);
    return false;
}

constexpr SmallInt kUpperLimitDialog = 655;
constexpr SmallInt kLowerLimitDialog = 656;
constexpr SmallInt kHelpIconFamily = 19620;
constexpr DialogItemIndex kOK = 1;
constexpr DialogItemIndex kCancel = 2;

// Lower-limit dialog items.
enum : DialogItemIndex {
    kLowerPerYear = 4,
    kLowerPerPeriod = 5,
    kLowerLimitText = 7,
    kLowerSecondOn = 8,
    kLowerSecondOff = 9,
    kLowerCaption = 10,
    kLowerFrame1 = 11,
    kLowerFrame2 = 12,
    kLowerHelp = 13,
};

// Upper-limit dialog items.
enum : DialogItemIndex {
    kUpperAmountText = 4,
    kUpperWagesKind = 5,
    kUpperAmountKind = 6,
    kUpperPercentKind = 7,
    kUpperSeparator = 21,
    kUpperHelp = 22,
};

// The shift is done on an unsigned word so that the top bit can be built without signed overflow.
// Bit(18) gives 262144. b must be from 0 up to less than the width of LongWord.
LongInt Bit(SmallInt b) { return LongInt(LongWord(1) << b); }
// Only bit b changes; the other settings packed in the same word pass through untouched.
void SetBit(LongInt& word, SmallInt b, bool on) { word = on ? (word | Bit(b)) : (word & ~Bit(b)); }

// Setting one radio button does not clear its partner, so callers must set every button of a group
// themselves.
void SetRadio(DialogPtr d, DialogItemIndex item, bool on) { utilities::SetCheckBox(d, item, on); }
bool RadioOn(DialogPtr d, DialogItemIndex item) { return utilities::CheckBoxOn(d, item); }

Str255 NumberText(double value, SmallInt decimals) {
    Str255 text;
    UTILITIES_REALTOSTRING(value, text, decimals);
    return text;
}

// The quick help of the open limit dialog (nil when the file is missing) and its window.
HMRuntimeDataHndl gLimitHelp = nullptr;
// Set together with gLimitHelp by PrepareHelp and good only until the dialog is disposed. The pair
// is shared by both dialogs, so only one of them can be open at a time.
WindowPtr gLimitWindow = nullptr;

// Must run before the event loop, since NextItem and ShowHelpPage use the globals set here.
// helpItem is passed twice: as the icon's place and as its command, which is how a click on the
// icon comes back from NextItem as the help item's own number.
void PrepareHelp(DialogPtr d, DialogItemIndex helpItem) {
    MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(d, kHelpIconFamily, helpItem, Str255(), helpItem);
    gLimitWindow = GetDialogWindow(d);
    gLimitHelp = hmhelp::OpenDialogHelp(gLimitWindow);
}

void ShowHelpPage(SmallInt page) { hmhelp::ShowDialogHelp(gLimitHelp, gLimitWindow, page); }

// Draws a dialog for its update event with extra drawing before and after.
template <typename Before, typename After>
void UpdateOwnDialog(DialogPtr d, Before before, After after) {
    WindowPtr w = GetDialogWindow(d);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(w);
    // BeginUpdate limits drawing to the part needing it and clears the update region; without the
    // BeginUpdate and EndUpdate pair the same update event would keep coming back.
    BeginUpdate(w);
    before();
    // The icon buttons leave their small font in the port: the texts are
    // drawn in the system font.
    TextFont(0);
    TextSize(0);
    TextFace(normal);
    DrawDialog(d);
    MYICONUTILS_UPDATEWINDOWICONS(w);
    after();
    EndUpdate(w);
    SetPort(saved);
}

// One event of a limit dialog's loop; the item hit (icon buttons give their
// command, the help item), 0 for none. draw draws the dialog for an update.
template <typename Draw>
DialogItemIndex NextItem(DialogPtr d, Draw draw) {
    EventRecord event{};
    // Waits at most 15 ticks, a quarter of a second. A null event is handed on below like any
    // other, so the handler also runs while the user is idle.
    WaitNextEvent(everyEvent, &event, 15, nullptr);
    // Updates of this dialog are taken here, ahead of the general handler, because that is where
    // the caller's extra frames and lines get drawn. Updates for other windows go on to the
    // handler.
    if (event.what == updateEvt && EventWindow(event) == GetDialogWindow(d)) {
        draw();
        return 0;
    }
    SmallInt command = 0;
    utilities::ModalEventOptions options;
    options.helpViewer = &gLimitHelp;
    const DialogItemIndex item = utilities::HandleModalDialogEvent(d, event, options, &command);
    return item == utilities::kIconButtonHit ? command : item;
}

void Dispose(DialogPtr d) {
    // The icons are looked up by window, so they go first, while the window still exists.
    MYICONUTILS_KILLICONS(GetDialogWindow(d));
    DisposeDialog(d);
}

// The upper-limit dialog's three kinds: the radio button, its limit text and
// its sub-pair (the first of which sets bit 18).
struct UpperKind {
    DialogItemIndex radio;
    DialogItemIndex text;
    DialogItemIndex first;
    DialogItemIndex second;
    SmallInt decimals;
};
// The row order matters: the upper-limit dialog uses the index 0, 1 or 2 as its chosen kind. The
// last column is the number of decimals its limit is shown with.
constexpr std::array<UpperKind, 3> kUpperKinds = {{
    {kUpperWagesKind, 8, 11, 12, 2},
    {kUpperAmountKind, 9, 14, 15, 2},
    {kUpperPercentKind, 10, 16, 17, 5},
}};

// The radio button is left out on purpose: it must stay visible for the kind to be chosen again.
void ShowKindParts(DialogPtr d, const UpperKind& k, bool show) {
    for (DialogItemIndex item : {k.text, k.first, k.second}) {
        if (show)
            ShowDialogItem(d, item);
        else
            HideDialogItem(d, item);
    }
}

}  // namespace

// Returns true only on OK. When the dialog can't be loaded or is cancelled, flags and limit keep
// their values.
bool V11VARIABLEEDITORS_NEWLOWERLIMIT(LongInt& flags, double& limit, DialogPtr, DialogPtr, bool isContribution) {
    DialogPtr d = GetNewDialog(kLowerLimitDialog, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    SetDialogDefaultItem(d, kOK);
    utilities::SetDialogItemString(d, kLowerCaption,
                                   Str255(isContribution ? "Calculate the contribution based on:"
                                                         : "Calculate the deduction based on:"));
    // The rectangles are read before the items are hidden, because hiding a dialog item moves its
    // rectangle out of view. The frames are then drawn by hand from these copies.
    const Rect frame1 = platform::DialogItemRect(d, kLowerFrame1);
    const Rect frame2 = platform::DialogItemRect(d, kLowerFrame2);
    HideDialogItem(d, kLowerFrame1);
    HideDialogItem(d, kLowerFrame2);

    // OK reads the limit back from this text, so even an unedited limit is taken over as shown
    // here.
    utilities::SetDialogItemString(d, kLowerLimitText, NumberText(limit, 3));
    const bool perYear = CARBONSUPPORT_BTST(flags, mwWageBase);
    SetRadio(d, kLowerPerYear, perYear);
    SetRadio(d, kLowerPerPeriod, !perYear);
    const bool second = CARBONSUPPORT_BTST(flags, mwLowerLimitOption);
    SetRadio(d, kLowerSecondOn, second);
    SetRadio(d, kLowerSecondOff, !second);

    PrepareHelp(d, kLowerHelp);
    ShowWindow(GetDialogWindow(d));
    SelectWindow(GetDialogWindow(d));
    UTILITIES_SETUPMM(d);
    SelectDialogItemText(d, kLowerLimitText, 0, 32767);

    auto draw = [&] {
        UpdateOwnDialog(
            d,
            [&] {
                FrameRect(&frame1);
                FrameRect(&frame2);
            },
            [] {});
    };
    DialogItemIndex item = 0;
    while (item != kOK && item != kCancel) {
        item = NextItem(d, draw);
        // An unreadable limit turns OK into 0, which matches no case below and keeps the loop
        // running.
        if (item == kOK && !LimitReadable(d, kLowerLimitText)) item = 0;
        switch (item) {
            case kLowerPerYear:
            case kLowerPerPeriod:
                // Both buttons are set from the same comparison, so exactly one of the pair is on
                // after a click.
                SetRadio(d, kLowerPerYear, item == kLowerPerYear);
                SetRadio(d, kLowerPerPeriod, item == kLowerPerPeriod);
                break;
            case kLowerSecondOn:
            case kLowerSecondOff:
                SetRadio(d, kLowerSecondOn, item == kLowerSecondOn);
                SetRadio(d, kLowerSecondOff, item == kLowerSecondOff);
                break;
            case kLowerHelp: ShowHelpPage(isContribution ? 17 : 13); break;
            default: break;
        }
    }
    // The controls must be read before Dispose removes them.
    if (item == kOK) {
        limit = UTILITIES_TOREAL(utilities::DialogItemString(d, kLowerLimitText));
        SetBit(flags, mwWageBase, RadioOn(d, kLowerPerYear));
        SetBit(flags, mwLowerLimitOption, RadioOn(d, kLowerSecondOn));
    }
    HMHELPMANAGER_HMSHUTDOWN(gLimitHelp);
    Dispose(d);
    return item == kOK;
}

// amount and isPercent only feed the line displayed at the top; the value edited is limit. Returns
// true only on OK.
bool V11VARIABLEEDITORS_NEWUPPERLIMIT(bool isContribution, LongInt& flags, double& limit, double amount,
                                      bool isPercent, LongInt, LongInt) {
    DialogPtr d = GetNewDialog(kUpperLimitDialog, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    SetDialogDefaultItem(d, kOK);
    std::array<Rect, 3> frames{};
    for (std::size_t k = 0; k < kUpperKinds.size(); ++k) {
        frames[k] = platform::DialogItemRect(d, kUpperKinds[k].text);
        // A negative inset grows the rectangle by 3 pixels on each side: top 10, left 20, bottom
        // 26, right 100 becomes 7, 17, 29, 103. The copies are taken before unchosen fields are
        // hidden, and later mark their empty places.
        InsetRect(&frames[k], -3, -3);
    }

    // A percentage gets " %" and other amounts the currency sign; without account definitions the
    // number stands alone.
    Str255 shown = NumberText(amount, 5);
    if (isPercent) {
        shown += " %";
    } else if (GLOBALVARIABLES_THEACCDEFS) {
        shown += Str255(TheAccDefs().currencySign);
    }
    utilities::SetDialogItemString(d, kUpperAmountText, shown);
    const Rect separator = platform::DialogItemRect(d, kUpperSeparator);
    HideDialogItem(d, kUpperSeparator);

    // The amount kind has no bit of its own: it is what remains when neither bit is set. If both
    // were set, mwWageBase would win.
    std::size_t chosen = 1;  // the amount kind
    if (CARBONSUPPORT_BTST(flags, mwWageBase))
        chosen = 0;
    else if (CARBONSUPPORT_BTST(flags, mwLimitPercent))
        chosen = 2;
    const bool option = CARBONSUPPORT_BTST(flags, mwLimitOption);
    for (std::size_t k = 0; k < kUpperKinds.size(); ++k) {
        const UpperKind& kind = kUpperKinds[k];
        SetRadio(d, kind.radio, k == chosen);
        // All three sub-pairs start from the same option bit, hidden ones included, so a kind
        // switched to later already has a valid choice.
        SetRadio(d, kind.first, option);
        SetRadio(d, kind.second, !option);
        if (k == chosen)
            utilities::SetDialogItemString(d, kind.text, NumberText(limit, kind.decimals));
        else
            ShowKindParts(d, kind, false);
    }

    PrepareHelp(d, kUpperHelp);
    ShowWindow(GetDialogWindow(d));
    SelectWindow(GetDialogWindow(d));
    UTILITIES_SETUPMM(d);
    SelectDialogItemText(d, kUpperKinds[chosen].text, 0, 32767);

    auto draw = [&] {
        UpdateOwnDialog(
            d,
            [&] {
                // Only the top and bottom edges of the hidden separator item are drawn, giving two
                // horizontal lines.
                MoveTo(separator.left, separator.top);
                LineTo(separator.right, separator.top);
                MoveTo(separator.left, separator.bottom);
                LineTo(separator.right, separator.bottom);
            },
            [&] {
                Pattern gray;
                PenPat(GetQDGlobalsGray(&gray));
                // chosen is captured by reference, so each redraw grays the places of the kinds
                // not chosen at that moment.
                for (std::size_t k = 0; k < frames.size(); ++k)
                    if (k != chosen) FrameRect(&frames[k]);
                // The gray pattern must be reset before the default button is outlined, or the
                // outline would be gray too.
                PenNormal();
                UTILITIES_DRAWDEFAULT(d);
            });
    };
    DialogItemIndex item = 0;
    for (;;) {
        item = NextItem(d, draw);
        if (item == kCancel) break;
        if (item == kOK) {
            // Only the chosen kind's field counts. Empty text is caught first to get its own
            // message; other unreadable text is reported by LimitReadable, and both cases stay in
            // the dialog.
            if (!utilities::DialogItemString(d, kUpperKinds[chosen].text).empty()) {
                if (LimitReadable(d, kUpperKinds[chosen].text)) break;
                continue;
            }
            utilities::StopMessage(
                Str255("You must fill in the appropriate box with an amount before continuing!  If you want to "
                       "remove the upper limit, CANCEL out of this dialog and click the NONE button in the limit "
                       "section of the Edit Variable dialog."));
            continue;
        }
        if (item == kUpperHelp) {
            ShowHelpPage(isContribution ? 18 : 14);
            continue;
        }
        for (std::size_t k = 0; k < kUpperKinds.size(); ++k) {
            const UpperKind& kind = kUpperKinds[k];
            // A click on the kind already chosen does nothing, so its typed text stays. Going from
            // kind 1 to 2 hides items 9, 14 and 15 and shows 10, 16 and 17.
            if (item == kind.radio && k != chosen) {
                // The hidden parts' places are drawn afresh with the rest.
                ShowKindParts(d, kUpperKinds[chosen], false);
                Rect all{};
                GetWindowPortBounds(GetDialogWindow(d), &all);
                InvalWindowRect(GetDialogWindow(d), &all);
                for (const UpperKind& other : kUpperKinds) SetRadio(d, other.radio, false);
                SetRadio(d, kind.radio, true);
                ShowKindParts(d, kind, true);
                // Changed only after the old kind's parts are hidden through it; from here on,
                // drawing and the OK check follow the new kind.
                chosen = k;
                SelectDialogItemText(d, kind.text, 0, 32767);
            } else if (item == kind.first || item == kind.second) {
                SetRadio(d, kind.first, item == kind.first);
                SetRadio(d, kind.second, item == kind.second);
            }
        }
    }
    if (item == kOK) {
        const UpperKind& kind = kUpperKinds[chosen];
        const bool first = RadioOn(d, kind.first);
        // All three bits are cleared first so that no earlier kind survives. Percent with its
        // first sub-button on ends with mwLimitPercent and mwLimitOption set and mwWageBase clear;
        // the amount kind leaves both kind bits clear, as the opening code expects.
        SetBit(flags, mwLimitOption, false);
        SetBit(flags, mwLimitPercent, false);
        SetBit(flags, mwWageBase, false);
        if (kind.radio == kUpperWagesKind) SetBit(flags, mwWageBase, true);
        if (kind.radio == kUpperPercentKind) SetBit(flags, mwLimitPercent, true);
        if (first) SetBit(flags, mwLimitOption, true);
        limit = UTILITIES_TOREAL(utilities::DialogItemString(d, kind.text));
    }
    HMHELPMANAGER_HMSHUTDOWN(gLimitHelp);
    Dispose(d);
    return item == kOK;
}
