// The amount fields of the post-payroll and account split dialogs.
#include <string>

#include "ledgers/V11Utilities.h"
#include "platform/Appearance.h"
#include "platform/QuickDraw.h"
#include "ui/Utilities.h"

namespace v11utilities {

// A minus goes into the field like any other character of an amount, so
// that a negative amount is seen and refused rather than read without its sign.
bool IsAmountKey(uint8_t ch) {
    return ch == kBackspaceCharCode || ch == ',' || ch == '.' || ch == '-' || (ch >= '0' && ch <= '9');
}

Str255 AmountText(int64_t cents) {
    Str255 text;
    UTILITIES_DOLLARTOSTRING(cents, text, 2);
    return text;
}

// Returns nil when TENew fails; the other field functions accept a nil record and do nothing with
// it.
TEHandle NewAmountField(const Rect& r, LongInt cents) {
    // TENew takes its text style from the current port, so font and face must be set before the
    // record is made.
    UseThemeFont(kThemeSmallSystemFont, smSystemScript);
    TextFace(normal);
    TEHandle te = TENew(&r, &r);
    if (!te) return nullptr;
    TESetAlignment(teJustRight, te);
    SetFieldAmount(te, cents);
    return te;
}

// False means that the user has been told and the field has the focus again, with its text
// selected; cents is then 0. A nil record counts as an amount of 0.
bool ReadFieldAmount(TEHandle te, LongInt& cents) {
    cents = 0;
    if (!te) return true;
    const Str255 text = Str255::fromBytes(platform::TEText(te));
    if (utilities::ReadFieldNumber(text, 2, cents)) {
        // Text such as "-5.00" can be read as a number, so the sign is tested here and gets its
        // own message.
        if (cents >= 0) return true;
        utilities::StopMessage(Str255("The amount \"" + text.utf8() +
                                      "\" is below zero: a payment pays 0.00 or more.  Please type an amount such "
                                      "as 1,250.00."));
    } else {
        utilities::StopMessage(Str255("The amount \"" + text.utf8() +
                                      "\" is not an amount of money.  Please type an amount such as 1,250.00."));
    }
    cents = 0;
    FocusField(te);
    return false;
}

void SetFieldAmount(TEHandle te, LongInt cents) {
    if (!te) return;
    const Str255 text = AmountText(cents);
    TESetText(text.bytes().data(), long(text.size()), te);
}

void FrameField(TEHandle te, bool focused) {
    if (!te) return;
    Rect r = (**te).viewRect;
    // The frame lies one pixel outside the view at the top and sides. The bottom is pulled back by
    // one, so that line falls on the view's last pixel row.
    InsetRect(&r, -1, -1);
    r.bottom = SmallInt(r.bottom - 1);
    PenNormal();
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    // Drawing in white wipes out an earlier black frame.
    RGBForeColor(focused ? &black : &white);
    FrameRect(&r);
    RGBForeColor(&black);
}

void FocusField(TEHandle te) {
    if (!te) return;
    TEActivate(te);
    // 32767 reaches past the end of the text, which selects the whole amount for overtyping.
    TESetSelect(0, 32767, te);
    FrameField(te, true);
}

void UnfocusField(TEHandle te) {
    if (!te) return;
    FrameField(te, false);
    TEDeactivate(te);
}

bool IsCancelKey(const EventRecord& event) {
    const uint8_t ch = uint8_t(event.message & charCodeMask);
    if (ch == kEscapeCharCode) return true;
    return (event.modifiers & cmdKey) != 0 && (ch == 'w' || ch == 'W');
}

}  // namespace v11utilities
