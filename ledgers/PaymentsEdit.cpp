// The stored-payment editor (dialog 406): title, payee, category and memo,
// the kind of deposit (menu 409), how often it falls due (menu 9403), and the
// payroll items it settles, chosen in a list of every deduction and employer
// item of the company (at most ten).
#include <algorithm>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "hr/RemindersCalendar.h"
#include "items/V11VEAssistant.h"
#include "ledgers/Payments.h"
#include "payrun/LedgerUtils.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/Events.h"
#include "platform/Fonts.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Sound.h"
#include "platform/Windows.h"
#include "storage/V11Logger.h"
#include "ui/Utilities.h"

namespace {

// Shows a company's payable items as a tick list in a modal dialog and packs the ticked ones, with
// the texts and popup choices, into a stored payment record. The list is a chain of handles
// hanging from PAYMENTS_FIRSTINCLUDE; the dialog, scroll bar and last click sit in g, which the
// filter and drawing callbacks read. PAYMENTS_EDITPAYMENT drives it: it builds the list, opens the
// dialog, ticks what the starting record names, loops on ModalDialog, writes, then frees the list.
// Ticks live in the chain alone, so it must outlast the writing.
constexpr SmallInt kVisibleRows = 8;
constexpr SmallInt kRowHeight = 11;
constexpr SmallInt kHeaderHeight = 20;
// Offsets from the frame's left edge for the check mark, title, type and kind. The mark has no
// heading, so DrawList starts its headings at index 1.
constexpr SmallInt kColumns[] = {5, 20, 240, 340};
constexpr uint8_t kCheckMark = 195;  // √ in MacRoman

// A nil dialog means that no editor is open; ItemControl, DrawList and PAYMENTS_UPDATEEPWINDOW
// test for that before they touch anything else.
struct Editor {
    DialogPtr dialog = nullptr;
    ControlHandle scroll = nullptr;
    Point click{};  // the last mouse-down in the dialog, local
};
Editor g;

PayIncludeItemHndl NextOf(PayIncludeItemHndl h) { return (**h).next; }

// Copies the handles in chain order, so an index into the vector is the row number that scrolling
// and clicks work with. A change made through a handle reaches the list itself; the vector is
// stale once PAYMENTS_KILLPAYHANDLES has run.
std::vector<PayIncludeItemHndl> Entries() {
    std::vector<PayIncludeItemHndl> out;
    for (PayIncludeItemHndl h = PAYMENTS_FIRSTINCLUDE; h; h = NextOf(h)) out.push_back(h);
    return out;
}

// Adds at the tail, so the order of the calls is the order of the rows on screen.
void AppendEntry(const PStr<32>& title, uint8_t kind, uint8_t typeBit, SmallInt index) {
    auto h = reinterpret_cast<PayIncludeItemHndl>(NewHandleClear(sizeof(PayIncludeItemRec)));
    if (!h) return;
    (**h).title = title;
    (**h).kind = kind;
    (**h).typeBit = typeBit;
    (**h).index = index;
    (**h).included = false;
    (**h).next = nullptr;
    if (!PAYMENTS_FIRSTINCLUDE) {
        PAYMENTS_FIRSTINCLUDE = h;
        return;
    }
    PayIncludeItemHndl last = PAYMENTS_FIRSTINCLUDE;
    while (NextOf(last)) last = NextOf(last);
    (**last).next = h;
}

// Gives the number of the highest set bit from 0 to 14, since a later hit overwrites an earlier
// one. A word of 0x0012 has bits 1 and 4 set and gives 4; a word with none of these bits gives 0,
// just as bit 0 alone does.
uint8_t TypeBitOf(LongInt typeWord) {
    uint8_t bit = 0;
    for (uint8_t b = 0; b <= 14; ++b)
        if (typeWord & (LongInt(1) << b)) bit = b;
    return bit;
}

// The list entry an item code stands for, nil when there is none.
PayIncludeItemHndl EntryOfCode(SmallInt code) {
    for (PayIncludeItemHndl h : Entries()) {
        const PayIncludeItemRec& e = **h;
        // The sign tells the kinds apart: 3 is the deduction with index 3, -3 the employer item
        // with index 3. The advance EIC code is tested first, or it would be taken for an item
        // index. Code 0 finds nothing, because the indexes start at 1.
        if (code == kAdvanceEICCode ? e.kind == kPayItemAdvanceEIC
            : code < 0             ? e.kind == kPayItemEmployer && e.index == -code
                                   : e.kind == kPayItemDeduction && e.index == code)
            return h;
    }
    return nullptr;
}

// The reverse of EntryOfCode; the two must change together, or stored payments would tick the
// wrong rows. The index of the advance EIC entry plays no part in its code.
SmallInt CodeOf(const PayIncludeItemRec& e) {
    if (e.kind == kPayItemAdvanceEIC) return kAdvanceEICCode;
    return e.kind == kPayItemEmployer ? SmallInt(-e.index) : e.index;
}

// A closed dialog and an item without a control both come back as nil, so callers have one case to
// test.
ControlHandle ItemControl(DialogItemIndex item) {
    ControlHandle c = nullptr;
    if (!g.dialog || GetDialogItemAsControl(g.dialog, item, &c) != noErr) return nullptr;
    return c;
}

SmallInt PopupValue(DialogItemIndex item) {
    ControlHandle c = ItemControl(item);
    return c ? GetControlValue(c) : 1;
}

// Holds the value within the menu: in a menu of six items a stored 9 shows as 6 and a stored 0 as
// 1. PopupValue reads the held value back on OK, so that is also what gets saved.
void SetPopupValue(DialogItemIndex item, SmallInt value) {
    if (ControlHandle c = ItemControl(item)) SetControlValue(c, std::clamp<SmallInt>(value, 1, GetControlMaximum(c)));
}

SmallInt ScrollTop() { return g.scroll ? GetControlValue(g.scroll) : 0; }

Rect ListFrame() { return platform::DialogItemRect(g.dialog, kPayEditListFrame); }

Str255 KindColumn(uint8_t kind) {
    if (kind == kPayItemAdvanceEIC) return Str255("Income");
    return Str255(kind == kPayItemDeduction ? "Deduction" : "Employer Paid");
}

// Runs both as the drawing procedure of the list's user item and by direct call from RedrawList.
// It draws into the current port and erases nothing, so a caller that changes rows has to set the
// port and clear the old ones first.
void DrawList(DialogPtr dialog, DialogItemIndex) {
    if (dialog != g.dialog) return;
    const Rect frame = ListFrame();
    PenNormal();
    FrameRect(&frame);
    TextFont(kFontIDGeneva);
    TextSize(9);
    TextFace(bold);
    const char* headers[] = {"", "Item", "Type", "Kind"};
    for (int c = 1; c < 4; ++c) {
        MoveTo(SmallInt(frame.left + kColumns[c]), SmallInt(frame.top + 14));
        DrawString(Str255(headers[c]));
    }
    MoveTo(frame.left, SmallInt(frame.top + kHeaderHeight - 2));
    LineTo(SmallInt(frame.right - 1), SmallInt(frame.top + kHeaderHeight - 2));
    const std::vector<PayIncludeItemHndl> all = Entries();
    Pattern gray{};
    for (SmallInt row = 0; row < kVisibleRows; ++row) {
        const std::size_t at = std::size_t(ScrollTop() + row);
        if (at >= all.size()) break;
        const PayIncludeItemRec& e = **all[at];
        // The baseline lies 2 pixels above the foot of the row: row 0 at frame.top + 20 + 11 - 2 =
        // frame.top + 29, row 1 at frame.top + 40. The gray rule goes 2 pixels lower. The click
        // arithmetic in PAYMENTS_EDITPAYMENT uses the same header and row heights.
        const SmallInt base = SmallInt(frame.top + kHeaderHeight + kRowHeight * (row + 1) - 2);
        if (e.included) {
            // Set anew for each ticked row, because the row before left the face normal.
            TextFace(bold);
            MoveTo(SmallInt(frame.left + kColumns[0]), base);
            DrawChar(kCheckMark);
        }
        TextFace(normal);
        MoveTo(SmallInt(frame.left + kColumns[1]), base);
        DrawString(Str255(e.title));
        MoveTo(SmallInt(frame.left + kColumns[2]), base);
        DrawString(PAYMENTS_RETURNSTRFROMEPTYPE(e.kind, e.typeBit));
        MoveTo(SmallInt(frame.left + kColumns[3]), base);
        DrawString(KindColumn(e.kind));
        PenPat(GetQDGlobalsGray(&gray));
        MoveTo(SmallInt(frame.left + 1), SmallInt(base + 2));
        LineTo(SmallInt(frame.right - 2), SmallInt(base + 2));
        PenNormal();
    }
    // The port is shared with the rest of the dialog, which would otherwise go on in Geneva 9.
    TextFont(systemFont);
    TextSize(12);
    TextFace(normal);
    // The scroll bar is no item of the dialog: it is drawn with the list.
    if (g.scroll) Draw1Control(g.scroll);
}

void SetCount() {
    utilities::SetDialogItemString(g.dialog, kPayEditCount, Str255(std::to_string(PAYMENTS_NUMITEMSINCLUDED())));
}

// Erases and redraws the list and the count.
void RedrawList() {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(GetDialogWindow(g.dialog));
    Rect inside = ListFrame();
    // One pixel in on each side, so the erasing spares the frame's border.
    InsetRect(&inside, 1, 1);
    EraseRect(&inside);
    DrawList(g.dialog, kPayEditListFrame);
    SetCount();
    SetPort(saved);
}

// The Control Manager calls this again and again while the mouse is held in an arrow or page area,
// so the rows follow during the press and not just at its end.
void ScrollAction(ControlHandle control, ControlPartCode part) {
    if (utilities::StepScrollBar(control, part, 4, 1)) RedrawList();
}

// Sees events before ModalDialog acts on them. The scroll bar comes from NewControl and is no
// dialog item, so its clicks are tracked here; returning true with the number of the hidden
// placeholder item ends that ModalDialog call, and the editor's loop passes over that number.
// Other events go on to PlainFilter.
bool EditorFilter(DialogPtr dialog, EventRecord* event, DialogItemIndex* itemHit) {
    if (dialog == g.dialog && event->what == mouseDown) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(GetDialogWindow(dialog));
        // The event carries global coordinates; GlobalToLocal converts by the current port, which
        // is why the dialog's port is set first.
        Point local = event->where;
        GlobalToLocal(&local);
        // ModalDialog reports just an item number, so the point is kept here for the loop to work
        // out which row was hit.
        g.click = local;
        ControlHandle control = nullptr;
        const ControlPartCode part = FindControl(local, GetDialogWindow(dialog), &control);
        if (control && control == g.scroll && part != kControlNoPart) {
            // Dragging the indicator changes the value on release, so one redraw afterwards is
            // enough. The other parts redraw through ScrollAction while they are held.
            if (part == kControlIndicatorPart) {
                TrackControl(control, local, nullptr);
                RedrawList();
            } else {
                TrackControl(control, local, NewControlActionUPP(&ScrollAction));
            }
            SetPort(saved);
            *itemHit = kPayEditScrollPlace;
            return true;
        }
        SetPort(saved);
    }
    return ledgerutils::PlainFilter(dialog, event, itemHit);
}

// The titles of the included entries joined by ", ": deductions or the others.
Str255 IncludedTitles(bool deductions) {
    std::string joined;
    for (PayIncludeItemHndl h : Entries()) {
        const PayIncludeItemRec& e = **h;
        // Comparing the two truth values lets one loop serve both lists: with deductions false it
        // keeps the employer items and the advance EIC.
        if (!e.included || (e.kind == kPayItemDeduction) != deductions) continue;
        if (!joined.empty()) joined += ", ";
        joined += std::string(Str255(e.title).bytes());
    }
    return joined.empty() ? Str255("NONE SELECTED") : Str255::fromBytes(joined);
}

// The list entry of visible row `row` below the first visible row; nil when there is none.
PayIncludeItemHndl EntryAtRow(SmallInt row) {
    const std::vector<PayIncludeItemHndl> all = Entries();
    const int at = int(ScrollTop()) + int(row);
    // The row is tested by itself as well as the sum: with the list scrolled to 5, a click in the
    // header comes in as row -1 and would otherwise reach the hidden entry 4.
    if (row < 0 || row >= kVisibleRows || at < 0 || std::size_t(at) >= all.size()) return nullptr;
    return all[std::size_t(at)];
}

// An item is paid by one stored payment: including one that another payment
// (not row `self`) pays is refused with a message naming both. True when
// the entry is held elsewhere.
bool HeldElsewhere(const PayIncludeItemRec& entry, const std::vector<PaymentRec>& rows, int self) {
    // Stored payments hold item codes, so the entry is turned into its code before the search. For
    // a new payment self is -1, which matches no row and so exempts none.
    const int holder = payments::PaymentHolding(rows, CodeOf(entry), self);
    if (holder < 0) return false;
    const std::string payment = Str255(rows[std::size_t(holder)].title).utf8();
    utilities::StopMessage(Str255("\"" + Str255(entry.title).utf8() + "\" is already paid by the stored payment \"" +
                                  payment + "\".  An item is paid by one stored payment only: take it out of \"" +
                                  payment + "\" first."));
    return true;
}

// The last question before a new payment is written. ParamText supplies the title, the kind and
// the two lists of titles to the alert, and only button 1 counts as a yes.
bool ConfirmNew(const Str255& title) {
    Str255 kind("NONE SELECTED");
    const SmallInt v = PopupValue(kPayEditKindPopup);
    // Menu item 1 stands for no kind chosen, so its own text is not shown and NONE SELECTED stays.
    if (v > 1) {
        if (ControlHandle c = ItemControl(kPayEditKindPopup))
            if (MenuRef menu = GetControlPopupMenuHandle(c)) GetMenuItemText(menu, v, kind);
    }
    ParamText(title, kind, IncludedTitles(true), IncludedTitles(false));
    return CautionAlert(kPaymentConfirmAlert, nullptr) == 1;
}

}  // namespace

// ---- The item list --------------------------------------------------------------------

SmallInt PAYMENTS_DLPAYHANDLES() {
    // Frees an earlier list first, so that calling this twice does not double the rows.
    PAYMENTS_KILLPAYHANDLES();
    // The advance EIC is no stored record: it is put in by hand as the first row, and count starts
    // at 1 for it.
    AppendEntry(PStr<32>("Advanced EIC"), kPayItemAdvanceEIC, 1, 6);
    SmallInt count = 1;
    for (uint8_t kind : {kPayItemDeduction, kPayItemEmployer}) {
        // Reads until the first error, which ends that kind. Records count from 0 but entry
        // indexes from 1, because code 0 means an empty slot in a payment: record 0 becomes code 1
        // for a deduction and -1 for an employer item. The bound keeps i + 1 within a SmallInt.
        for (SmallInt i = 0; i < 32767; ++i) {
            IncWithRec rec{};
            if (ReadItemRecord(kind, i, rec) != noErr) break;
            AppendEntry(rec.title, kind, TypeBitOf(rec.typeWord), SmallInt(i + 1));
            ++count;
        }
    }
    return count;
}

// Reads the link before disposing of the handle that holds it. The head is cleared at the end, so
// a call with no list does nothing.
void PAYMENTS_KILLPAYHANDLES() {
    PayIncludeItemHndl h = PAYMENTS_FIRSTINCLUDE;
    while (h) {
        PayIncludeItemHndl next = NextOf(h);
        DisposeHandle(reinterpret_cast<Handle>(h));
        h = next;
    }
    PAYMENTS_FIRSTINCLUDE = nullptr;
}

SmallInt PAYMENTS_NUMITEMSINCLUDED() {
    SmallInt n = 0;
    for (PayIncludeItemHndl h = PAYMENTS_FIRSTINCLUDE; h; h = NextOf(h))
        if ((**h).included) ++n;
    return n;
}

// The type bit is the position in the table of its kind, and the tables differ: bit 3 is SUTA for
// an employer item but State for a deduction. Employer bits 12 to 14, which TypeBitOf can return,
// fall back to "Employer Paid".
Str255 PAYMENTS_RETURNSTRFROMEPTYPE(SmallInt kind, SmallInt typeBit) {
    static constexpr const char* kEmployer[] = {"FUTA", "Social Security", "Medicare", "SUTA", "Disability", "Training",
                                                "Pension", "Misc.", "Flex", "Spec1", "Spec2", "Spec3"};
    static constexpr const char* kDeduction[] = {"Federal", "Social Security", "Medicare", "State", "Local",
                                                 "Misc.", "Pension", "Disability", "Training", "Garnishment",
                                                 "Child Support", "Flex", "Spec1", "Spec2", "Spec3"};
    if (kind == kPayItemAdvanceEIC) return Str255("Advanced EIC");
    if (kind == kPayItemEmployer)
        return Str255(typeBit >= 0 && typeBit <= 11 ? kEmployer[typeBit] : "Employer Paid");
    return Str255(typeBit >= 0 && typeBit <= 14 ? kDeduction[typeBit] : "");
}

bool PAYMENTS_SWITCHFLAG(SmallInt top, SmallInt row) {
    const std::vector<PayIncludeItemHndl> all = Entries();
    const int at = int(top) + int(row);
    if (row < 0 || row >= kVisibleRows || at < 0 || std::size_t(at) >= all.size()) {
        SysBeep(1);
        return false;
    }
    PayIncludeItemRec& e = **all[std::size_t(at)];
    // The limit holds for ticking only, so a full list can still be unticked. It keeps the ticks
    // within the slots that a payment record has.
    if (!e.included && PAYMENTS_NUMITEMSINCLUDED() >= kPaymentSlots) {
        SysBeep(1);
        return false;
    }
    e.included = !e.included;
    return true;
}

void PAYMENTS_UPDATEEPWINDOW(DialogPtr dialog, SmallInt top) {
    if (!dialog || dialog != g.dialog) return;
    // Goes before the drawing, because DrawList takes its first row from the scroll bar's value.
    if (g.scroll) SetControlValue(g.scroll, top);
    SetCount();
    DrawDialog(dialog);
}

// ---- The editor ---------------------------------------------------------------------------

bool PAYMENTS_EDITPAYMENT(SmallInt n, bool asNew, const PaymentRec& rec) {
    // Step 2's starting record.
    PaymentRec start{};
    bool fromRecord = false;
    if (asNew) {
        start = rec;
        // With n at -1 the record is saved as a new payment, and no stored row is exempt from the
        // test for items paid elsewhere.
        n = -1;
        fromRecord = true;
    } else if (n >= 0) {
        if (!payments::ReadPayment(n, start)) return false;
        fromRecord = true;
    } else {
        n = -1;
        start.kind = 1;
        start.origin = -1;
        start.flags = 1;
    }

    // The other payments, for what they pay already.
    std::vector<PaymentRec> others;
    // This includes the payment being edited, which is why n is passed along to HeldElsewhere.
    payments::ReadPayments(others);

    // 1.
    const SmallInt entries = PAYMENTS_DLPAYHANDLES();
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // The editor's state is cleared however the dialog is left.
    struct Clear {
        ~Clear() { g = Editor{}; }
    } clear;
    g = Editor{};
    g.dialog = GetNewDialog(kPaymentEditDialog, nullptr, kFirstWindowOfClass);
    if (!g.dialog) {
        // The list was built before the dialog, so this early exit has to free it.
        PAYMENTS_KILLPAYHANDLES();
        return false;
    }
    SetPortWindowPort(GetDialogWindow(g.dialog));
    SetDialogDefaultItem(g.dialog, kPayEditOK);
    SetDialogCancelItem(g.dialog, kPayEditCancel);
    // Relies on the item numbers from kPayEditFrame7 to kPayEditFrame10 being consecutive.
    for (DialogItemIndex item = kPayEditFrame7; item <= kPayEditFrame10; ++item) HideDialogItem(g.dialog, item);
    {
        DialogItemType type = 0;
        Handle h = nullptr;
        Rect box{};
        // Fetched for the box alone, which SetDialogItem wants back when the drawing procedure is
        // installed.
        GetDialogItem(g.dialog, kPayEditListFrame, &type, &h, &box);
        SetDialogItem(g.dialog, kPayEditListFrame, userItem, UserItemHandle(NewUserItemUPP(&DrawList)), &box);
    }
    const Rect scrollRect = platform::DialogItemRect(g.dialog, kPayEditScrollPlace);
    HideDialogItem(g.dialog, kPayEditScrollPlace);
    // The maximum is the highest first row: 12 entries with 8 visible give 4, so the last page
    // shows entries 4 to 11. With 8 entries or fewer it is 0 and nothing scrolls.
    g.scroll = NewControl(GetDialogWindow(g.dialog), &scrollRect, Str255(), true, 0, 0,
                          SmallInt(std::max(0, entries - kVisibleRows)), scrollBarProc, 0);

    // The texts take no more than the payment keeps of them.
    // The payee, memo and address go to the check and the register entry,
    // which keep 40, 40 and 80 characters of them.
    for (const auto& [item, length] : {std::pair<DialogItemIndex, SmallInt>{kPayEditTitle, 50}, {kPayEditPayee, 40},
                                       {kPayEditCategory, 80}, {kPayEditMemo, 40}})
        platform::SetDialogItemLimit(g.dialog, item, length);

    // 2.
    SetWTitle(GetDialogWindow(g.dialog), Str255(n >= 0 ? "Edit Payment" : "New Payment"));
    if (fromRecord) {
        SetPopupValue(kPayEditKindPopup, start.kind);
        SetPopupValue(kPayEditFrequencyPopup, payments::FrequencyItem(start.flags));
        utilities::SetDialogItemString(g.dialog, kPayEditTitle, Str255(start.title));
        utilities::SetDialogItemString(g.dialog, kPayEditPayee, Str255(start.payee));
        utilities::SetDialogItemString(g.dialog, kPayEditCategory, Str255(start.category));
        utilities::SetDialogItemString(g.dialog, kPayEditMemo, Str255(start.memo));
        // A code of 0 is an empty slot. A code without an entry ticks nothing, and as OK rebuilds
        // the slots from the ticks, it is not written back.
        for (SmallInt code : start.items)
            if (code != 0)
                if (PayIncludeItemHndl h = EntryOfCode(code)) (**h).included = true;
    } else {
        SetPopupValue(kPayEditKindPopup, 1);
        SetPopupValue(kPayEditFrequencyPopup, 1);
    }
    SetCount();
    SelectDialogItemText(g.dialog, kPayEditTitle, 0, 32767);
    ShowWindow(GetDialogWindow(g.dialog));
    SelectWindow(GetDialogWindow(g.dialog));

    // 4. and 5.
    bool confirmed = false;
    // Ends by Cancel, or by an OK that passes the title, holding and confirmation tests; each
    // refusal continues with the user's input still in place.
    for (;;) {
        DialogItemIndex item = 0;
        ModalDialog(&EditorFilter, &item);
        if (item == kPayEditCancel) break;
        if (item == kPayEditReminders) {
            HideWindow(GetDialogWindow(g.dialog));
            OpenReminders();
            ShowWindow(GetDialogWindow(g.dialog));
            SelectWindow(GetDialogWindow(g.dialog));
            continue;
        }
        if (item == kPayEditListFrame) {
            const Rect frame = ListFrame();
            const int offset = g.click.v - frame.top - kHeaderHeight;
            // A click 45 pixels below the frame's top gives 45 - 20 = 25 and 25 / 11 = row 2. A
            // negative offset needs its own answer, because integer division rounds towards zero
            // and would turn -5 / 11 into row 0.
            const SmallInt row = offset < 0 ? SmallInt(-1) : SmallInt(offset / kRowHeight);
            // The holder is looked up only when an entry is about to be ticked; unticking is not
            // refused. A nil entry falls through to PAYMENTS_SWITCHFLAG, which beeps.
            if (PayIncludeItemHndl h = EntryAtRow(row); h && !(**h).included && HeldElsewhere(**h, others, n))
                continue;
            if (PAYMENTS_SWITCHFLAG(ScrollTop(), row)) RedrawList();
            continue;
        }
        if (item != kPayEditOK) continue;
        const Str255 title = utilities::DialogItemString(g.dialog, kPayEditTitle);
        if (title.empty()) {
            utilities::StopMessage(Str255("You must provide a title!"));
            continue;
        }
        // A payment that starts from a record (a memorized check) may hold
        // items that another payment pays.
        bool held = false;
        for (PayIncludeItemHndl h : Entries())
            if ((**h).included && (held = HeldElsewhere(**h, others, n))) break;
        if (held) continue;
        // Asked last, so the alert does not appear for input that is refused anyway.
        if (n < 0 && !ConfirmNew(title)) continue;
        confirmed = true;
        break;
    }

    // 6.
    bool written = false;
    if (confirmed) {
        // Starts from the starting record, so fields the dialog does not show, such as origin,
        // carry over.
        PaymentRec out = start;
        out.title = PStr<50>(utilities::DialogItemString(g.dialog, kPayEditTitle));
        out.payee = PStr<50>(utilities::DialogItemString(g.dialog, kPayEditPayee));
        out.category = PStr<100>(utilities::DialogItemString(g.dialog, kPayEditCategory));
        out.memo = PStr<50>(utilities::DialogItemString(g.dialog, kPayEditMemo));
        out.kind = PopupValue(kPayEditKindPopup);
        out.flags = payments::FlagsForFrequencyItem(out.flags, PopupValue(kPayEditFrequencyPopup));
        // Cleared first, so that unticked items do not linger and unused slots read as 0. The
        // slots then fill in list order: advance EIC, deductions, employer items.
        std::fill(std::begin(out.items), std::end(out.items), SmallInt(0));
        SmallInt slot = 0;
        for (PayIncludeItemHndl h : Entries())
            if ((**h).included && slot < kPaymentSlots) out.items[slot++] = CodeOf(**h);
        const OSErr err = payments::WritePayment(n, out);
        if (err == noErr) {
            written = true;
            Str255 line(n < 0 ? "Created payment " : "Modified payment ");
            line += utilities::Quoted(Str255(out.title));
            V11LOGGER_ADDTOLOGFILE(line);
        } else {
            utilities::StopMessage(Str255("The payment could not be saved (error " + std::to_string(err) +
                                          ").  The stored payments are as they were."));
        }
    }

    // 7.
    if (g.scroll) DisposeControl(g.scroll);
    // The scroll bar is disposed of before this, while the window that it belongs to still exists.
    DisposeDialog(g.dialog);
    g = Editor{};
    PAYMENTS_KILLPAYHANDLES();
    // The dialog's port was current until it was disposed of, so the caller's port must go back
    // before anything else draws.
    SetPort(saved);
    return written;
}
