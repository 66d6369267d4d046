/*
 * Routes typing, Tab, clicks and redraws to a chain of TextEdit fields shared by the whole
 * program. KeyToFields sends Tab to the focus mover and passes other characters through the check
 * routine before TextEdit sees them; the mouse routine finds its field by view rectangle instead.
 * Both the focus and the numbered lookups walk the same chain, so its order is also the Tab order
 * and the numbering. The dialog-centring routine stands apart: it edits a template and touches no
 * field.
 */
#include "ui/BassTextSupport.h"

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/Sound.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"

// The nodes belong to the chain that starts at the first field. The current field only borrows one
// of them, so disposing of a node means changing both variables.
BassTextHndl BASSTEXTSUPPORT_FIRSTRTEXT = nullptr;
BassTextHndl BASSTEXTSUPPORT_CURRENTRTEXT = nullptr;

namespace {

// The shared chain is forgotten, not released: its dialog disposes of it.
void ResetBassTextGlobals() {
    BASSTEXTSUPPORT_FIRSTRTEXT = nullptr;
    BASSTEXTSUPPORT_CURRENTRTEXT = nullptr;
}
const GlobalReset kResetBassTextGlobals(&ResetBassTextGlobals);

constexpr SmallInt kBackspace = 8;
constexpr SmallInt kEnter = 3;
constexpr SmallInt kReturn = 13;
// A view at least this tall holds more than one line: Return starts a new one.
constexpr SmallInt kMultiLineHeight = 14;

bool IsDigit(SmallInt ch) { return ch >= '0' && ch <= '9'; }

// The separators of typed dates and amounts: digits, space, apostrophe,
// comma, hyphen, full stop, slash, semicolon, backslash.
bool IsSeparatorSetChar(SmallInt ch) {
    switch (ch) {
        case ' ': case '\'': case ',': case '-': case '.': case '/': case ';': case '\\':
            return true;
        default:
            return IsDigit(ch);
    }
}

// The currency field of the item-name defaults: its three characters, whatever its length.
bool IsCurrencyChar(SmallInt ch) {
    if (!GLOBALVARIABLES_THEACCDEFS || !*GLOBALVARIABLES_THEACCDEFS) return false;
    const AccDefsRec& defs = TheAccDefs();
    for (int i = 0; i < 3; ++i)
        if (ch == SmallInt(defs.currencySign.text[i])) return true;
    return false;
}

// Judges the character by kind alone; CHECKBASSTEXT has already dealt with Backspace and with a
// full field.
bool AcceptedByTabbedKind(Byte kind, SmallInt ch) {
    switch (kind) {
        case 0: {
            if (ch != kReturn && ch != kEnter) return true;
            // The height tested is that of the focused field, not of a field passed in. From
            // KeyToFields the two are the same.
            BassTextHndl focused = BASSTEXTSUPPORT_CURRENTRTEXT;
            return focused && basstext::IsMultiLine(focused);
        }
        case 1: return IsSeparatorSetChar(ch);
        case 2: return IsDigit(ch) || ch == ',' || ch == '-' || ch == '.';
        case 3: return IsDigit(ch) || ch == ',' || ch == '-';
        case 4: return IsCurrencyChar(ch);
        case 5: return IsDigit(ch) || ch == ',' || ch == '-';
        case 6: return IsDigit(ch);
        default: return true;
    }
}


// 255 reaches the end of the text: maxLength is a Byte and SetFieldText takes a Str255, and
// TextEdit cuts a larger end back to the text's length.
void SelectAll(TEHandle te) { TESetSelect(0, 255, te); }

}  // namespace

namespace basstext {

// Draws one field: its view erased on white, the text, a frame just outside.
void DrawField(BassTextHndl field) {
    TEHandle te = (**field).te;
    if (!te) return;
    // A copy, so that the rectangle stays valid if the calls below move the record in memory.
    Rect view = (**te).viewRect;
    RGBColor oldBack;
    GetBackColor(&oldBack);
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    // The white must stay set through TEUpdate, which also erases with the port's background; the
    // caller's colour comes back straight after.
    RGBBackColor(&white);
    EraseRect(&view);
    TEUpdate(&view, te);
    RGBBackColor(&oldBack);
    // FrameRect draws inside its rectangle, so growing it by one pixel puts the line just outside
    // the text: a view of top 10, left 10, bottom 24, right 100 is framed at 9, 9, 25, 101.
    Rect frame = view;
    InsetRect(&frame, -1, -1);
    FrameRect(&frame);
}

BassTextHndl NewField(const Rect& r, Byte inputKind, Byte maxLength, Byte displayKind, SmallInt just) {
    // The node is allocated before the TextEdit record, so a failure of the second step has only
    // the node to undo.
    Handle node = NewHandleClear(sizeof(BassText));
    if (!node) return nullptr;
    BassTextHndl field = TypedHandle<BassText>(node);
    TEHandle te = TENew(&r, &r);
    if (!te) {
        DisposeHandle(node);
        return nullptr;
    }
    TESetAlignment(just, te);
    // This reference points into the handle's block, so no call that may move memory belongs
    // between here and the return.
    BassText& f = **field;
    f.te = te;
    f.inputKind = inputKind;
    f.displayKind = displayKind;
    f.maxLength = maxLength;
    f.extraValue = 0;
    f.dialogFlag = false;
    f.hidden = false;
    f.next = nullptr;
    return field;
}

// The node is not unlinked: the caller must read its next field beforehand and drop every other
// reference to it.
void DisposeField(BassTextHndl field) {
    if (!field) return;
    if ((**field).te) TEDispose((**field).te);
    DisposeHandle(reinterpret_cast<Handle>(field));
}

// The field's own next must be nil, as NewField leaves it, or whatever follows it joins the chain
// too.
void AppendField(BassTextHndl& first, BassTextHndl field) {
    if (!first) {
        first = field;
        return;
    }
    BassTextHndl last = first;
    while ((**last).next) last = (**last).next;
    (**last).next = field;
}

bool IsMultiLine(BassTextHndl field) {
    if (!field || !(**field).te) return false;
    // A view from 20 to 34 is 14 pixels tall and counts as multi-line; one from 20 to 33 does not.
    const Rect& view = (**(**field).te).viewRect;
    return view.bottom - view.top >= kMultiLineHeight;
}

bool HasSelection(BassTextHndl field) {
    if (!field || !(**field).te) return false;
    const TERec& te = **(**field).te;
    return te.selEnd > te.selStart;
}

SmallInt TextLength(BassTextHndl field) {
    if (!field || !(**field).te) return 0;
    return (**(**field).te).teLength;
}

Str255 FieldText(SmallInt n) {
    TEHandle te = BASSTEXTSUPPORT_GETBASSTEFROMINDEX(n);
    if (!te || !(**te).hText) return Str255();
    // TextEdit's text has no terminator, so the length must come from teLength.
    return Str255::fromBytes(std::string_view(*(**te).hText, std::size_t((**te).teLength)));
}

// Neither the input kind nor maxLength is applied, as they govern typed keys only. TESetText does
// not draw, so the new text shows at the next update.
void SetFieldText(SmallInt n, const Str255& text) {
    if (TEHandle te = BASSTEXTSUPPORT_GETBASSTEFROMINDEX(n)) TESetText(text.text, long(text.size()), te);
}

bool KeyToFields(const EventRecord& event) {
    const SmallInt ch = SmallInt(event.message & charCodeMask);
    if (ch == 9) {
        BASSTEXTSUPPORT_HANDLEBASSTAB((event.modifiers & shiftKey) != 0);
        return false;
    }
    if (!BASSTEXTSUPPORT_CURRENTRTEXT || !BASSTEXTSUPPORT_CHECKBASSTEXT(BASSTEXTSUPPORT_CURRENTRTEXT, ch, false))
        return false;
    TEKey(ch, (**BASSTEXTSUPPORT_CURRENTRTEXT).te);
    return true;
}

// The old field is deactivated first so that only one caret blinks. A number outside the chain
// leaves no field focused, and typing then goes nowhere.
void FocusField(SmallInt n) {
    if (BASSTEXTSUPPORT_CURRENTRTEXT && (**BASSTEXTSUPPORT_CURRENTRTEXT).te)
        TEDeactivate((**BASSTEXTSUPPORT_CURRENTRTEXT).te);
    BASSTEXTSUPPORT_CURRENTRTEXT = BASSTEXTSUPPORT_GETBASSTEXTFROMINDEX(n);
    if (TEHandle te = BASSTEXTSUPPORT_GETBASSTEFROMINDEX(n)) {
        TEActivate(te);
        TESetSelect(0, 32767, te);
    }
}

}  // namespace basstext

bool BASSTEXTSUPPORT_CHECKBASSTEXT(BassTextHndl field, SmallInt ch, bool /*shiftDown*/) {
    if (ch == kBackspace) return true;
    if (!field) return false;
    // Length is tested before kind. With maxLength 5 and five characters present, a key is refused
    // when nothing is selected; with two selected it replaces them and four remain.
    if (basstext::TextLength(field) >= (**field).maxLength) {
        if (basstext::HasSelection(field)) return true;  // the key replaces the selection
        SysBeep(1);
        return false;
    }
    return AcceptedByTabbedKind((**field).inputKind, ch);
}

void BASSTEXTSUPPORT_HANDLEBASSTAB(bool backwards) {
    BassTextHndl first = BASSTEXTSUPPORT_FIRSTRTEXT;
    if (!first) return;
    BassTextHndl current = BASSTEXTSUPPORT_CURRENTRTEXT;
    if (current && (**current).te) TEDeactivate((**current).te);
    BassTextHndl target = nullptr;
    if (!backwards) {
        // Falling back to the first field covers both the wrap from the last one and the case of
        // no focus.
        target = (current && (**current).next) ? (**current).next : first;
    } else {
        // The previous field; the last one when the current one is the first (or none).
        BassTextHndl prev = nullptr;
        // In a chain A, B, C with B focused, the walk stops at B with prev at A. With A focused,
        // prev is still nil there, so the walk runs on and ends with C.
        for (BassTextHndl f = first; f; f = (**f).next) {
            if (f == current && prev) break;
            prev = f;
        }
        target = prev;
    }
    if (!target) return;
    if ((**target).te) {
        TEActivate((**target).te);
        SelectAll((**target).te);
    }
    BASSTEXTSUPPORT_CURRENTRTEXT = target;
}

bool BASSTEXTSUPPORT_CHECKBASSMOUSE(Point where, const EventRecord& event) {
    bool hit = false;
    for (BassTextHndl f = BASSTEXTSUPPORT_FIRSTRTEXT; f; f = (**f).next) {
        TEHandle te = (**f).te;
        if (!te || !PtInRect(where, &(**te).viewRect)) continue;
        hit = true;
        // Skipped for the field already focused, so that a Shift-click there extends the user's
        // own selection and not one of the whole text.
        if (f != BASSTEXTSUPPORT_CURRENTRTEXT) {
            BassTextHndl current = BASSTEXTSUPPORT_CURRENTRTEXT;
            if (current && (**current).te) TEDeactivate((**current).te);
            TEActivate(te);
            SelectAll(te);
            BASSTEXTSUPPORT_CURRENTRTEXT = f;
        }
        TEClick(where, (event.modifiers & shiftKey) != 0, te);
    }
    return hit;
}

void BASSTEXTSUPPORT_UPDATEBASSTEXTS() {
    for (BassTextHndl f = BASSTEXTSUPPORT_FIRSTRTEXT; f; f = (**f).next) basstext::DrawField(f);
}

void BASSTEXTSUPPORT_KILLBASSTEXTS() {
    BassTextHndl f = BASSTEXTSUPPORT_FIRSTRTEXT;
    while (f) {
        // Read before the node is disposed of, since the link goes with it.
        BassTextHndl next = (**f).next;
        if ((**f).te) TEDeactivate((**f).te);
        basstext::DisposeField(f);
        f = next;
    }
    BASSTEXTSUPPORT_FIRSTRTEXT = nullptr;
    BASSTEXTSUPPORT_CURRENTRTEXT = nullptr;
}

// For n = 3 the link is followed twice; a number past the end runs into nil and returns it.
BassTextHndl BASSTEXTSUPPORT_GETBASSTEXTFROMINDEX(SmallInt n) {
    if (n < 1) return nullptr;
    BassTextHndl f = BASSTEXTSUPPORT_FIRSTRTEXT;
    for (SmallInt i = 1; f && i < n; ++i) f = (**f).next;
    return f;
}

TEHandle BASSTEXTSUPPORT_GETBASSTEFROMINDEX(SmallInt n) {
    BassTextHndl f = BASSTEXTSUPPORT_GETBASSTEXTFROMINDEX(n);
    return f ? (**f).te : nullptr;
}

void BASSTEXTSUPPORT_HALFCENTREDIALOG(SmallInt dialogID) {
    Handle dlog = GetResource(FourCC("DLOG"), dialogID);
    // Four 16-bit values take eight bytes, so a shorter resource has no whole rectangle to edit.
    if (!dlog || GetHandleSize(dlog) < 8) return;
    // The template's rectangle, stored big-endian: top, left, bottom, right.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(*dlog);
    // Joining the high byte first works on any processor: the bytes 01 2C give 300.
    auto get = [&](int i) { return SmallInt(uint16_t((bytes[2 * i] << 8) | bytes[2 * i + 1])); };
    auto put = [&](int i, SmallInt v) {
        bytes[2 * i] = uint8_t(uint16_t(v) >> 8);
        bytes[2 * i + 1] = uint8_t(uint16_t(v) & 0xFF);
    };
    const SmallInt left = get(1);
    const SmallInt right = get(3);
    const SmallInt width = SmallInt(right - left);
    const Rect screen = CARBONSUPPORT_GETDRAGRECT();  // the bounds of the main screen
    // On a screen 1440 wide, a dialog of 400 gets 720 - 200 = 520 as its left edge and 920 as its
    // right. Only the width is taken from the template, so a repeated call gives the same place.
    SmallInt newLeft = SmallInt((screen.right - screen.left) / 2 - width / 2);
    if (newLeft < 10) newLeft = 10;
    put(1, newLeft);
    put(3, SmallInt(newLeft + width));
}
