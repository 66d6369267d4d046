/*
 * Keeps a dialog's text fields as a linked list of handles and routes clicks, keys, Tab and
 * redraws to them. The setup routines build the list from 'RCnf' resources, from dialog items or
 * one field at a time; the event routines then walk it, and RCNFUTILS_KILLRCNFS frees it at the
 * end. The caller holds both list and current, and the routines that move the focus update current
 * with it. Fields are numbered from 1 in list order, hidden ones included. Clicks and drawing need
 * the dialog's port, which PortSaver sets and puts back.
 */
#include "ui/RCNFUtils.h"

#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Sound.h"
#include "storage/PayrollVariables.h"
#include "platform/Appearance.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kEnter = 3;
constexpr SmallInt kReturn = 13;
constexpr SmallInt kMessageAlert = 1045;
constexpr Byte kFieldFromItemMaxLength = 100;
constexpr Byte kAppendedFieldMaxLength = 32;

bool IsDigit(SmallInt ch) { return ch >= '0' && ch <= '9'; }

// Judges one character by itself, not the text it would make, so "1-,2" can be typed into a field
// of kind 4. Kinds 2 and 4 differ only in the period.
bool AcceptedByListKind(BassTextHndl field, SmallInt ch) {
    switch ((**field).inputKind) {
        case 0:
        case 1:
            if (ch != kReturn && ch != kEnter) return true;
            return basstext::IsMultiLine(field);
        case 2: return IsDigit(ch) || ch == ',' || ch == '-' || ch == '.';
        case 3: return true;
        case 4: return IsDigit(ch) || ch == ',' || ch == '-';
        case 5:
            switch (ch) {
                case ' ': case '\'': case ',': case '-': case '.': case '/': case ';': case '\\':
                    return true;
                default:
                    return IsDigit(ch);
            }
        default: return true;
    }
}

// A field that Tab and the focus may land on.
bool IsApplicable(BassTextHndl f) {
    // The reference points into a relocatable block, so it is used only for these tests, with no
    // call between that could move memory.
    const BassText& b = **f;
    return !b.hidden && b.displayKind != 2 && b.displayKind != 3;
}

SmallInt CountFields(BassTextHndl list) {
    SmallInt n = 0;
    for (BassTextHndl f = list; f; f = (**f).next) ++n;
    return n;
}

// Wraps from the last field to the first; a null f starts at the first, as it gives the last in
// PreviousOf.
BassTextHndl NextOf(BassTextHndl f, BassTextHndl list) { return (f && (**f).next) ? (**f).next : list; }

BassTextHndl PreviousOf(BassTextHndl f, BassTextHndl list) {
    BassTextHndl prev = nullptr;
    for (BassTextHndl g = list; g; g = (**g).next) {
        if (g == f && prev) return prev;
        prev = g;
    }
    return prev;  // the last field (f was the first, or is not in the list)
}

void Activate(BassTextHndl f) {
    if (!(**f).te) return;
    TEActivate((**f).te);
    // TextEdit limits the end of a selection to the text's length, so a text of 12 characters is
    // selected from 0 to 12 and the next key typed replaces it.
    TESetSelect(0, 255, (**f).te);
}

void Deactivate(BassTextHndl f) {
    if (f && (**f).te) TEDeactivate((**f).te);
}

// The program cannot go on building the list: tell the user. The caller
// answers memFullErr so that the dialog can close with nothing lost.
void ReportOutOfMemory() {
    ParamText(Str255("Out of memory!"), Str255(), Str255(), Str255());
    StopAlert(kMessageAlert, nullptr);
}

// Whether the 'RCnf' resource is there, without loading it.
bool RCnfExists(SmallInt id) {
    // With loading off, GetResource finds the resource without reading its data, so the setup can
    // tell the end of the list from a lack of memory. Loading must be turned on again, or later
    // calls would return empty handles.
    SetResLoad(false);
    Handle h = GetResource(kRCnfType, id);
    SetResLoad(true);
    return h != nullptr;
}

void DisposeList(BassTextHndl list) {
    while (list) {
        // The link is read first because the field that holds it is gone after DisposeField.
        BassTextHndl next = (**list).next;
        basstext::DisposeField(list);
        list = next;
    }
}


// The small system theme font in plain style, for the fields made next.
void UseSmallSystemFont() {
    UseThemeFont(kThemeSmallSystemFont, smSystemScript);
    TextFace(normal);
}

// Sets a port for one scope; the destructor puts the old one back on early error returns too. A
// null port leaves the current one in place.
class PortSaver {
public:
    explicit PortSaver(GrafPtr port) {
        GetPort(&saved_);
        if (port) SetPort(port);
    }
    ~PortSaver() { SetPort(saved_); }

private:
    GrafPtr saved_ = nullptr;
};

}  // namespace

SmallInt RCnfAlignmentForKind(SmallInt inputKind) {
    if (inputKind == 5) return teCenter;
    if (inputKind == 1) return teFlushDefault;
    return teFlushRight;
}

OSErr RCNFUTILS_SETUPRCNFS(DialogPtr dialog, SmallInt firstID, BassTextHndl& current, BassTextHndl& list) {
    // Both are cleared without disposing of anything, so a list passed in must hold no live
    // fields.
    list = nullptr;
    current = nullptr;
    PortSaver port(dialog ? GetDialogPort(dialog) : nullptr);
    UseSmallSystemFont();
    // The first id without a resource ends the list: with 500, 501 and 503 present, a firstID of
    // 500 gives two fields. A LongInt can step past 32767 and end the loop where a SmallInt could
    // not.
    for (LongInt id = firstID; id <= 32767; ++id) {
        if (!RCnfExists(SmallInt(id))) break;
        // From here a missing copy or field means memory ran out.
        Handle res = PAYROLLVARIABLES_ADJGETRESOURCEMAKECOPY(kRCnfType, SmallInt(id), Str255("SURectHndl"));
        BassTextHndl field = nullptr;
        if (res) {
            RectRec rec{};
            // A resource shorter than the record is not copied at all, which leaves rec zeroed and
            // avoids reading past the block.
            if (GetHandleSize(res) >= Size(sizeof(RectRec))) BlockMoveData(*res, &rec, sizeof(RectRec));
            DisposeHandle(res);
            const Byte kind = Byte(rec.inputKind & 0xFF);
            field = basstext::NewField(rec.rect, kind, Byte(rec.maxLength & 0xFF), Byte(rec.displayKind & 0xFF),
                                       RCnfAlignmentForKind(kind));
            if (field) (**field).extraValue = rec.extraValue;
        }
        if (!field) {
            DisposeList(list);
            list = nullptr;
            ReportOutOfMemory();
            return memFullErr;
        }
        basstext::AppendField(list, field);
    }
    current = list;
    if (current && (**current).te) TEActivate((**current).te);
    return noErr;
}

OSErr RCNFUTILS_SETUPRCNFSFROMDIALOG(DialogPtr dialog, SmallInt firstItem, SmallInt lastItem,
                                     BassTextHndl& current, BassTextHndl& list) {
    list = nullptr;
    current = nullptr;
    PortSaver port(dialog ? GetDialogPort(dialog) : nullptr);
    UseSmallSystemFont();
    for (SmallInt item = firstItem; item <= lastItem && item > 0; ++item) {
        DialogItemType kind = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(dialog, item, &kind, &h, &r);
        // Hiding moves an item's rectangle out of the dialog, so it has to be fetched before this
        // or the field would be made out of sight.
        HideDialogItem(dialog, item);
        BassTextHndl field = basstext::NewField(r, 0, kFieldFromItemMaxLength, 0, teFlushLeft);
        if (!field) {
            DisposeList(list);
            list = nullptr;
            for (SmallInt shown = firstItem; shown <= item; ++shown) ShowDialogItem(dialog, shown);
            ReportOutOfMemory();
            return memFullErr;
        }
        basstext::AppendField(list, field);
        if (item == 32767) break;
    }
    current = list;
    if (current && (**current).te) TEActivate((**current).te);
    return noErr;
}

// Adds to the list as it stands and leaves the focus alone; on failure the list is unchanged. Only
// the low byte of inputKind counts, so 261 is taken as kind 5.
OSErr RCNFUTILS_SETUPRCNFFIELD(DialogPtr dialog, const Rect& r, SmallInt inputKind, BassTextHndl& list) {
    PortSaver port(dialog ? GetDialogPort(dialog) : nullptr);
    UseSmallSystemFont();
    const Byte kind = Byte(inputKind & 0xFF);
    BassTextHndl field = basstext::NewField(r, kind, kAppendedFieldMaxLength, 0, RCnfAlignmentForKind(kind));
    if (!field) {
        ReportOutOfMemory();
        return memFullErr;
    }
    basstext::AppendField(list, field);
    return noErr;
}

bool RCNFUTILS_CHECKRCNFTEXT(BassTextHndl field, SmallInt ch, bool /*shiftDown*/) {
    if (!field) return false;
    if (basstext::TextLength(field) >= (**field).maxLength) {
        if (basstext::HasSelection(field)) return true;  // the key replaces the selection
        SysBeep(1);
        return false;
    }
    return AcceptedByListKind(field, ch);
}

void RCNFUTILS_HANDLERCNFTAB(bool backwards, BassTextHndl& current, BassTextHndl list) {
    if (!list) return;
    // Every field is looked at once at most: with none applicable, no field
    // is active and the current field stays the current one; the only
    // applicable field keeps the focus, its text selected.
    const SmallInt n = CountFields(list);
    // The walk starts beside the current field and wraps, so n steps reach the current field last.
    // With three fields, the second hidden and the first current, Tab passes over 2 and lands on
    // 3; another Tab wraps to 1.
    BassTextHndl candidate = current;
    for (SmallInt i = 0; i < n; ++i) {
        candidate = backwards ? PreviousOf(candidate, list) : NextOf(candidate, list);
        if (IsApplicable(candidate)) {
            if (candidate != current) Deactivate(current);
            Activate(candidate);
            current = candidate;
            return;
        }
    }
    // A current field that takes no typing shows no caret.
    if (current && !IsApplicable(current)) Deactivate(current);
}

bool RCNFUTILS_CHECKMDRCNF(DialogPtr dialog, const EventRecord& event, BassTextHndl& current, BassTextHndl list) {
    PortSaver port(dialog ? GetDialogPort(dialog) : nullptr);
    Point where = event.where;
    // The event gives global coordinates and viewRect is local to the port, so the dialog's port
    // must be set by now.
    GlobalToLocal(&where);
    bool hit = false;
    for (BassTextHndl f = list; f; f = (**f).next) {
        TEHandle te = (**f).te;
        // A hidden field is not on screen: a click where it was does not reach it.
        if (!te || (**f).hidden || !PtInRect(where, &(**te).viewRect)) continue;
        hit = true;
        if (f != current) {
            Deactivate(current);
            Activate(f);
            current = f;
        }
        // The click comes after Activate, so that the caret or selection it makes replaces the
        // whole-text selection Activate left.
        TEClick(where, (event.modifiers & shiftKey) != 0, te);
    }
    return hit;
}

void RCNFUTILS_HANDLERCNFUPDATE(DialogPtr dialog, BassTextHndl list) {
    PortSaver port(dialog ? GetDialogPort(dialog) : nullptr);
    for (BassTextHndl f = list; f; f = (**f).next) basstext::DrawField(f);
}

void RCNFUTILS_RCNFSETJUSTIFICATION(BassTextHndl field, bool flushLeft, bool centred, bool /*unused*/) {
    if (!field || !(**field).te) return;
    SmallInt just = teFlushRight;
    if (centred)
        just = teCenter;
    else if (flushLeft)
        just = teFlushLeft;
    TESetAlignment(just, (**field).te);
}

// The list comes by value, so the caller's list and current still hold the disposed handles and
// must not be used again until they are set anew.
void RCNFUTILS_KILLRCNFS(BassTextHndl list) { DisposeList(list); }

// The text record is compared only when field is null; given both, field alone decides. 0 means
// not found, as numbers start at 1.
SmallInt RCNFUTILS_RETURNTFNUM(BassTextHndl list, BassTextHndl field, TEHandle te) {
    SmallInt n = 1;
    for (BassTextHndl f = list; f; f = (**f).next, ++n) {
        if (field && f == field) return n;
        if (!field && te && (**f).te == te) return n;
    }
    return 0;
}

BassTextHndl RCNFUTILS_RETURNTFIELD(BassTextHndl list, SmallInt n) {
    if (n < 1) return nullptr;
    BassTextHndl f = list;
    // Field 3 is two links from the head; a number past the end runs off the list and gives null.
    for (SmallInt i = 1; f && i < n; ++i) f = (**f).next;
    return f;
}

void rcnfutils::TypeChecked(BassTextHndl field, uint8_t ch) {
    if (field && (**field).te && RCNFUTILS_CHECKRCNFTEXT(field, ch, false)) TEKey(SmallInt(ch), (**field).te);
}

void rcnfutils::SelectWholeField(BassTextHndl list, SmallInt n, BassTextHndl& current) {
    BassTextHndl f = RCNFUTILS_RETURNTFIELD(list, n);
    if (!f) return;
    if (current && current != f) TEDeactivate((**current).te);
    current = f;
    TEActivate((**f).te);
    TESetSelect(0, 32767, (**f).te);
}

void RCNFUTILS_RCNFSETTEXT(const Str255& text, SmallInt n, BassTextHndl list) {
    BassTextHndl f = RCNFUTILS_RETURNTFIELD(list, n);
    if (!f) return;
    // The routine fills its string when the last argument is true and so takes it by reference;
    // the constant text needs a copy to pass.
    Str255 copy = text;
    UTILITIES_TEXTFIELDSTRING((**f).te, copy, false);
}

void RCNFUTILS_SETRCNFTEXTFROMINDEX(BassTextHndl list, SmallInt n, const Str255& text) {
    RCNFUTILS_RCNFSETTEXT(text, n, list);
}

Str255 RCNFUTILS_RCNFGETTEXT(SmallInt n, BassTextHndl list) {
    BassTextHndl f = RCNFUTILS_RETURNTFIELD(list, n);
    Str255 text;
    // Without such a field the caller gets a fresh Str255, whereas RCNFUTILS_GETRCNFTEXTFROMINDEX
    // leaves the caller's string as it was.
    if (f) UTILITIES_TEXTFIELDSTRING((**f).te, text, true);
    return text;
}

void RCNFUTILS_GETRCNFTEXTFROMINDEX(BassTextHndl list, SmallInt n, Str255& text) {
    BassTextHndl f = RCNFUTILS_RETURNTFIELD(list, n);
    if (f) UTILITIES_TEXTFIELDSTRING((**f).te, text, true);
}

BassTextHndl RCNFUTILS_RETURNFIRSTAPPLICABLEFIELD(BassTextHndl list) {
    for (BassTextHndl f = list; f; f = (**f).next)
        if (IsApplicable(f)) return f;
    return nullptr;
}

void RCNFUTILS_SHOWRCNFFIELD(DialogPtr /*dialog*/, BassTextHndl list, BassTextHndl& current, SmallInt n) {
    BassTextHndl f = RCNFUTILS_RETURNTFIELD(list, n);
    // A field already on show returns here, so asking twice does not pull the focus back to it.
    if (!f || !(**f).hidden) return;
    (**f).hidden = false;
    Deactivate(current);
    current = f;
    Activate(f);
}

void RCNFUTILS_HIDERCNFFIELD(DialogPtr dialog, BassTextHndl list, BassTextHndl& current, SmallInt n) {
    BassTextHndl f = RCNFUTILS_RETURNTFIELD(list, n);
    if (!f || (**f).hidden) return;
    Deactivate(f);
    if ((**f).te) {
        PortSaver port(dialog ? GetDialogPort(dialog) : nullptr);
        CARBONSUPPORT_CARBONSETERASEBACKGROUND(dialog ? GetDialogWindow(dialog) : nullptr);
        Rect r = (**(**f).te).destRect;
        // A negative inset grows the rectangle by 3 pixels on each side: left 10 and right 110
        // become 7 and 113.
        InsetRect(&r, -3, -3);
        EraseRect(&r);
    }
    (**f).hidden = true;
    // The field must be marked hidden by now, or the search could choose it again. When no other
    // field can take the focus, current stays on the hidden one, already deactivated above.
    if (f == current && RCNFUTILS_RETURNFIRSTAPPLICABLEFIELD(list)) RCNFUTILS_HANDLERCNFTAB(false, current, list);
}
