// The payment-history window (dialog 9403): for each stored payment what is
// still owed for the year and a grid of the deposits made against the
// deposits its frequency expects.
#include <algorithm>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/MainLoopsRights.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/Payments.h"
#include "ledgers/RegisterFiles.h"
#include "platform/MenuBarService.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

// Builds a chain of view records, one per stored payment, and shows it in a window that runs its
// own event loop. PAYMENTS_DOWNLOADPAYMENTVIEWS fills the chain for one year from the stored
// payments and the current register, SetScrollRange fits the scroll bar to its length, and
// PAYMENTS_DRAWPAYMENTVIEWS paints from it; choosing another year repeats all three. The chain
// hangs from PAYMENTS_FIRSTPAYMENTVIEW and the window's state sits in g, where the event, scroll
// and drawing routines find it. Drawing does nothing until g.dialog is set.
PaymentViewHndl PAYMENTS_FIRSTPAYMENTVIEW = nullptr;

namespace {

constexpr SmallInt kLineStep = 13;
// Title, "Payments made:", five rows of cells, and the gap to the next line.
constexpr SmallInt kLineHeight = kLineStep * 6 + 26;
constexpr SmallInt kYears = 7;

struct Inquiry {
    DialogPtr dialog = nullptr;
    ControlHandle scroll = nullptr;
    // Entry 0 is the left edge of the text; the entries after it are the right edges of the cell
    // columns, hence one more than there are columns.
    SmallInt stops[kPaymentViewColumns + 1]{};
    // Fixed when the window opens, so that the popup's items keep their meaning for as long as it
    // stays open.
    SmallInt thisYear = 0;
    bool userAsked = false;
    bool done = false;
};
Inquiry g;
// A new run starts without lines, item list or window (the handles belong to
// the memory layer, which is reset too).
void ResetPaymentsState() {
    g = Inquiry{};
    PAYMENTS_FIRSTPAYMENTVIEW = nullptr;
    PAYMENTS_FIRSTINCLUDE = nullptr;
}
const GlobalReset kResetPayments(&ResetPaymentsState);

// The handles in chain order; the position in the vector is the line number that the scroll bar
// counts in.
std::vector<PaymentViewHndl> Lines() {
    std::vector<PaymentViewHndl> out;
    for (PaymentViewHndl h = PAYMENTS_FIRSTPAYMENTVIEW; h; h = (**h).next) out.push_back(h);
    return out;
}

SmallInt YearOf(LongWord date) {
    DateTimeRec d{};
    SecondsToDate(date, &d);
    return d.year;
}

WindowPtr Window() { return g.dialog ? GetDialogWindow(g.dialog) : nullptr; }

ControlHandle ItemControl(DialogItemIndex item) {
    ControlHandle c = nullptr;
    if (!g.dialog || GetDialogItemAsControl(g.dialog, item, &c) != noErr) return nullptr;
    return c;
}

Rect ListArea() { return platform::DialogItemRect(g.dialog, kPayInqListArea); }

// The lines that fit in the list area whole.
SmallInt VisibleLines() {
    const Rect area = ListArea();
    // A line is 13 * 6 + 26 = 104 pixels high, so an area of 330 pixels holds 3. The floor of 1
    // keeps the scroll range sensible when the area is lower than one line.
    return SmallInt(std::max(1, (area.bottom - area.top) / kLineHeight));
}

void SetScrollRange() {
    if (!g.scroll) return;
    // Ten lines with 3 visible give a maximum of 7. The value is then pulled down to the new
    // maximum, in case the list became shorter.
    SetControlMaximum(g.scroll, SmallInt(std::max(0, int(Lines().size()) - VisibleLines())));
    SetControlValue(g.scroll, std::min(GetControlValue(g.scroll), GetControlMaximum(g.scroll)));
}

// StringWidth measures in the port's current font, so the font must be set before this is called.
void DrawRight(const Str255& text, SmallInt right, SmallInt v) {
    MoveTo(SmallInt(right - StringWidth(text)), v);
    DrawString(text);
}

void EraseList() {
    Rect inside = ListArea();
    InsetRect(&inside, 1, 1);
    EraseRect(&inside);
}

void RedrawList() {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(Window());
    // The drawing shades just every second line and paints no background under the others, so the
    // old text has to go first.
    EraseList();
    PAYMENTS_DRAWPAYMENTVIEWS(g.scroll);
    SetPort(saved);
}

void Redraw() {
    WindowPtr w = Window();
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(w);
    // BeginUpdate empties the update region; without this pair the same update event would keep
    // coming back.
    BeginUpdate(w);
    DrawDialog(g.dialog);
    DrawControls(w);
    // The list is not drawn by a dialog item, so DrawDialog leaves it out.
    PAYMENTS_DRAWPAYMENTVIEWS(g.scroll);
    EndUpdate(w);
    SetPort(saved);
}

void ChooseYear(SmallInt item) {
    // Item 1 is next year and item 2 this year: with thisYear 2024, item 4 gives 2024 - (4 - 2) =
    // 2022. The order must match the menu built in PAYMENTS_PAYMENTINQUIRY.
    const SmallInt year = SmallInt(g.thisYear - (item - 2));
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec today{};
    SecondsToDate(now, &today);
    // Moves today into the chosen year on a day that exists there: 29 February becomes 28 February
    // in a common year. The download goes by the year of the date alone.
    const SmallInt day = std::min<SmallInt>(today.day, PAYMENTS_GETLASTDAY(today.month, year));
    PAYMENTS_DOWNLOADPAYMENTVIEWS(LongWord(platform::MacSeconds(year, today.month, day, today.hour, today.minute,
                                                               today.second)));
    // Another year starts at its first line; the range is fitted afterwards to the new list.
    if (g.scroll) SetControlValue(g.scroll, 0);
    SetScrollRange();
    RedrawList();
}

void ToggleDontShow() {
    ControlHandle box = ItemControl(kPayInqDontShow);
    // The right is tested at the click too, not just when the window opens and the box is made
    // inactive.
    if (!box || !mainloops::DoorAllowed(mainloops::Door::ProgramSettings)) return;
    // DialogSelect reports the click but leaves the check box as it was, so it is flipped here.
    // The preference itself is changed when the window closes.
    const bool checked = GetControlValue(box) == 0;
    SetControlValue(box, checked ? 1 : 0);
    if (checked && !g.userAsked)
        utilities::NoteMessage(Str255("You can turn this feature back on by selecting \"Payment History\" from the "
                                      "Utilities menu and unchecking the box again."));
}

void DoItem(DialogItemIndex item) {
    switch (item) {
        case kPayInqDone: g.done = true; return;
        case kPayInqYearPopup:
            if (ControlHandle popup = ItemControl(kPayInqYearPopup)) ChooseYear(GetControlValue(popup));
            return;
        case kPayInqDontShow: ToggleDontShow(); return;
        default: return;
    }
}

void HandleMouse(EventRecord& event) {
    WindowPtr w = nullptr;
    const WindowPartCode part = FindWindow(event.where, &w);
    // Menu bar clicks and drags of this window go to the shared handler; clicks in other windows
    // are dropped below.
    if (part == inMenuBar || (part == inDrag && w == Window())) {
        UTILITIES_HANDLEMMMDOWN(event, g.dialog);
        return;
    }
    if (w != Window() || part != inContent) return;
    SetPortWindowPort(w);
    Point local = event.where;
    GlobalToLocal(&local);
    ControlHandle control = nullptr;
    const ControlPartCode hit = FindControl(local, w, &control);
    // The scroll bar is no dialog item, so it is caught before DialogSelect. As in the editor, the
    // indicator redraws once on release and the other parts redraw while held.
    if (control && control == g.scroll) {
        if (hit == kControlIndicatorPart) {
            TrackControl(control, local, nullptr);
            RedrawList();
        } else if (hit != kControlNoPart) {
            TrackControl(control, local, NewControlActionUPP(&PAYMENTS_VIEWPAYMENTSSCROLLTEXT));
        }
        return;
    }
    DialogPtr which = nullptr;
    DialogItemIndex item = 0;
    if (DialogSelect(&event, &which, &item) && which == g.dialog) DoItem(item);
}

void HandleEvent(EventRecord& event) {
    if (HandleOwnLoopEvent(event, Window(), &Redraw, &HandleMouse)) g.done = true;
}

}  // namespace

// ---- The lines --------------------------------------------------------------------------

bool PAYMENTS_SAMEYEAR(LongWord a, LongWord b) { return YearOf(a) == YearOf(b); }

// February follows the Gregorian rule: 2024 and 2000 give 29, while 1900 and 2023 give 28. A month
// outside 1 to 12 falls through to 31.
SmallInt PAYMENTS_GETLASTDAY(SmallInt month, SmallInt year) {
    if (month == 2) return (year % 4 == 0 && (year % 400 == 0 || year % 100 != 0)) ? 29 : 28;
    if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
    return 31;
}

SmallInt PAYMENTS_LINESNEEDEDPERHANDLE() { return 6; }

SmallInt PAYMENTS_TOTALLINESNEEDED() {
    // Capped to fit a SmallInt: 5461 payments need 32766 lines, and 5462 would need 32772 and give
    // 32767.
    return SmallInt(std::min<std::size_t>(Lines().size() * std::size_t(PAYMENTS_LINESNEEDEDPERHANDLE()), 32767));
}

void PAYMENTS_DISPOSEPAYMENTVIEWS() {
    // Lines collects the handles before the first one is freed, so no link is read from a disposed
    // record.
    for (PaymentViewHndl h : Lines()) DisposeHandle(reinterpret_cast<Handle>(h));
    PAYMENTS_FIRSTPAYMENTVIEW = nullptr;
}

void PAYMENTS_DOWNLOADPAYMENTVIEWS(LongWord date) {
    PAYMENTS_DISPOSEPAYMENTVIEWS();
    std::vector<PaymentRec> stored;
    payments::ReadPayments(stored);
    const SmallInt year = YearOf(date);
    PaymentViewHndl last = nullptr;
    const payments::ReadOnce readOnce;  // the pay histories and the register, once for every payment
    // Nothing is written while they are read: each folder is checked once,
    // each name looked up once.
    const platform::LookupsOfOneRun lookups;
    // Both objects above work by scope and last until the function returns, so they cover the
    // register pass below as well.
    for (const PaymentRec& rec : stored) {
        auto h = reinterpret_cast<PaymentViewHndl>(NewHandleClear(sizeof(PaymentViewRec)));
        if (!h) break;
        PaymentViewRec& line = **h;
        line.title = PStr<32>(rec.title);
        line.payee = PStr<40>(rec.payee);
        line.kind = rec.kind;
        PaymentTransferRec transfer;
        std::array<PStr<32>, kPaymentSlots> titles;
        int64_t paid = 0;
        // Only the returned amount is kept; transfer, titles and paid are filled for other callers
        // and not read here.
        line.remaining = PAYMENTS_GETYEARTODATELIABILITY(rec, transfer, titles, year, paid);
        const SmallInt expected = payments::DepositsPerYear(rec.flags);
        // A cell of 0 is an expected deposit not yet seen, and -1 a cell the frequency does not
        // use, which stays blank. With 4 deposits a year, cells 0 to 3 start at 0 and the rest at
        // -1.
        for (SmallInt i = 0; i < kPaymentViewCells; ++i) (**h).cells[std::size_t(i)] = i < expected ? 0 : -1;
        (**h).next = nullptr;
        // Keeping the tail puts the lines in the order of the stored payments without walking the
        // chain for each.
        if (last)
            (**last).next = h;
        else
            PAYMENTS_FIRSTPAYMENTVIEW = h;
        last = h;
    }

    // The register's deposits of the year, read a block at a time.
    const std::vector<PaymentViewHndl> lines = Lines();
    newutils::ForEachEntryOfCurrentRegister([&](const V9Register& entry) {
        if (entry.flags & (LongInt(1) << kRegFlagVoid)) return;
        if (!PAYMENTS_SAMEYEAR(entry.date, date)) return;
        // Does not stop at the first match: two payments with the same kind and payee both show
        // the deposit.
        for (PaymentViewHndl h : lines) {
            if ((**h).kind != entry.depositKind) continue;
            // The two false arguments make the comparison ignore case and diacritical marks.
            if (!EqualString(Str255((**h).payee), Str255(entry.payee), false, false)) continue;
            payments::AddDeposit((**h).cells, entry.date);
        }
    });
}

void PAYMENTS_DRAWPAYMENTVIEWS(ControlHandle scrollBar) {
    if (!g.dialog) return;
    const Rect area = ListArea();
    Rect clip = area;
    InsetRect(&clip, 1, 1);
    // A line that does not fit whole is still drawn, and the clip cuts it off at the frame.
    ClipRect(&clip);
    TextFont(kFontIDGeneva);
    TextSize(9);
    TextFace(normal);
    const std::vector<PaymentViewHndl> lines = Lines();
    const std::size_t first = std::size_t(scrollBar ? std::max<SmallInt>(GetControlValue(scrollBar), 0) : 0);
    SmallInt top = SmallInt(area.top + 1);
    const RGBColor black{0, 0, 0}, red{0xDDDD, 0, 0}, shade{0xEEEE, 0xEEEE, 0xEEEE};
    for (std::size_t i = first; i < lines.size(); ++i) {
        if (top >= area.bottom) break;
        const PaymentViewRec& line = **lines[i];
        // Counts from the first visible line rather than from the list's start, so the top line is
        // plain wherever the list is scrolled to.
        if ((i - first) % 2 == 1) {
            const Rect band{top, clip.left, SmallInt(top + kLineHeight), clip.right};
            RGBForeColor(&shade);
            PaintRect(&band);
        }
        SmallInt v = SmallInt(top + 12);
        Str255 head(line.title);
        head += "    $";
        head += utilities::MoneyText(line.remaining);
        RGBForeColor(&red);
        MoveTo(g.stops[0], v);
        DrawString(head);
        RGBForeColor(&black);
        v = SmallInt(v + kLineStep);
        MoveTo(g.stops[0], v);
        DrawString(Str255("Payments made:"));
        for (SmallInt r = 0; r < kPaymentViewRows; ++r) {
            v = SmallInt(v + kLineStep);
            for (SmallInt c = 0; c < kPaymentViewColumns; ++c) {
                // Cells are stored row by row: with c at 2, the second row reads the cell one full
                // row of columns after cell 2.
                const LongInt cell = line.cells[std::size_t(r * kPaymentViewColumns + c)];
                if (cell == -1) continue;
                // 0 shows as an empty bracket and other values as the date of the deposit,
                // right-aligned at the column's edge.
                DrawRight(cell == 0 ? Str255("[ ....... ]") : utilities::ShortDateText(LongWord(cell)),
                          g.stops[c + 1], v);
            }
        }
        top = SmallInt(top + kLineHeight);
    }
    RGBForeColor(&black);
    TextFont(systemFont);
    TextSize(12);
    const Rect wide{-32000, -32000, 32000, 32000};
    // Opens the clip again, or whatever is drawn next in this port would be cut to the list area.
    ClipRect(&wide);
}

void PAYMENTS_VIEWPAYMENTSSCROLLTEXT(ControlHandle scrollBar, ControlPartCode part) {
    if (utilities::StepScrollBar(scrollBar, part, 4, 1)) RedrawList();
}

// ---- The window -------------------------------------------------------------------------

void PAYMENTS_PAYMENTINQUIRY(bool userAsked) {
    // A set dialog means the loop below is already running, so a second request does not nest
    // another.
    if (g.dialog) return;
    // The liabilities it shows are the Liabilities tab's: a login without its
    // rights is refused when it asks, and not shown them at start-up.
    if (userAsked ? mainloops::RefuseDoor(mainloops::Door::PaymentHistory)
                  : !mainloops::DoorAllowed(mainloops::Door::PaymentHistory))
        return;
    // "Don't show this window at start-up" is a setting for every login.
    const bool mayChangeSetting = mainloops::DoorAllowed(mainloops::Door::ProgramSettings);
    // The window's state is cleared however the loop is left.
    struct Clear {
        ~Clear() { g = Inquiry{}; }
    } clear;
    g = Inquiry{};
    g.userAsked = userAsked;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    unsigned long now = 0;
    GetDateTime(&now);
    g.thisYear = YearOf(LongWord(now));
    // 1.
    PAYMENTS_DOWNLOADPAYMENTVIEWS(LongWord(now));
    g.dialog = GetNewDialog(kPaymentInquiryDialog, nullptr, kFirstWindowOfClass);
    if (!g.dialog) {
        // The lines were loaded before the dialog was asked for, so they are freed when it does
        // not open.
        PAYMENTS_DISPOSEPAYMENTVIEWS();
        g = Inquiry{};
        return;
    }
    WindowPtr w = Window();
    SetPortWindowPort(w);
    SetDialogDefaultItem(g.dialog, kPayInqDone);
    if (ControlHandle popup = ItemControl(kPayInqYearPopup)) {
        if (MenuRef menu = GetControlPopupMenuHandle(popup)) {
            while (CountMenuItems(menu) > 0) DeleteMenuItem(menu, CountMenuItems(menu));
            // Replaces the menu's own items: with thisYear 2024 they run from 2025 down to 2019.
            for (SmallInt k = 0; k < kYears; ++k)
                AppendMenu(menu, Str255(std::to_string(g.thisYear + 1 - k)));
            // Must come before the value is set, because SetControlValue limits a value to the
            // control's maximum. Value 2 then selects this year.
            SetControlMaximum(popup, CountMenuItems(menu));
        }
        SetControlValue(popup, 2);
    }
    if (ControlHandle box = ItemControl(kPayInqDontShow)) {
        SetControlValue(box, GLOBALVARIABLES_THEDEFAULTS && (TheDefaults().prefFlags & (LongInt(1) << pfNoPaymentInquiry))
                                 ? 1
                                 : 0);
        if (!mayChangeSetting) HiliteControl(box, kControlInactivePart);
    }
    // 2.
    TextFont(kFontIDGeneva);
    TextSize(9);
    // Measured in Geneva 9, the font the list is drawn in; the sample is a long date with a space
    // on either side to keep the columns apart.
    const SmallInt width = StringWidth(Str255(" 12/12/2000 "));
    TextFont(systemFont);
    TextSize(12);
    const Rect area = ListArea();
    HideDialogItem(g.dialog, kPayInqListArea);
    g.stops[0] = SmallInt(area.left + 7);
    // Right edge of the first column; the others follow one width apart. With a width of 60 they
    // lie 150, 210 and 270 pixels from the area's left edge, and so on.
    g.stops[1] = SmallInt(area.left + 90 + width);
    for (SmallInt c = 2; c <= kPaymentViewColumns; ++c) g.stops[c] = SmallInt(g.stops[c - 1] + width);
    const Rect scrollRect = platform::DialogItemRect(g.dialog, kPayInqScrollPlace);
    HideDialogItem(g.dialog, kPayInqScrollPlace);
    HideDialogItem(g.dialog, kPayInqHidden2);
    g.scroll = NewControl(w, &scrollRect, Str255(), true, 0, 0, 0, scrollBarProc, 0);
    // The bar is created with a range of 0 and gets its real one here, since SetScrollRange needs
    // the control to exist.
    SetScrollRange();
    utilities::SetDialogItemString(g.dialog, kPayInqToday, utilities::ShortDateText(LongWord(now)));
    ShowWindow(w);
    SelectWindow(w);

    // 4.
    platform::ServeMenusIn(w, {kEditMenuID, kMainEditMenuID});
    while (!g.done) {
        EventRecord event{};
        // Waits at most 15 ticks, a quarter of a second, before the loop comes round again.
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        HandleEvent(event);
    }

    // 5.
    if (GLOBALVARIABLES_THEDEFAULTS && mayChangeSetting) {
        // Read while the dialog still stands, because its controls go with it.
        ControlHandle box = ItemControl(kPayInqDontShow);
        const LongInt bit = LongInt(1) << pfNoPaymentInquiry;
        if (box && GetControlValue(box) != 0)
            TheDefaults().prefFlags |= bit;
        else
            TheDefaults().prefFlags &= ~bit;
    }
    if (g.scroll) DisposeControl(g.scroll);
    DisposeDialog(g.dialog);
    g = Inquiry{};
    SetPort(saved);
}

void ResetPaymentsGlobals() {
    // Frees both chains, the editor's items and this window's lines; ResetPaymentsState, by
    // contrast, just forgets the heads. Closing the window leaves its lines in place, so they may
    // still exist here.
    PAYMENTS_KILLPAYHANDLES();
    PAYMENTS_DISPOSEPAYMENTVIEWS();
}
