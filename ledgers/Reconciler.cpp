/*
 * Lets the user tick register entries against a bank statement and then marks the ticked ones as
 * cleared in the register. RECONCILER_RECONCILE totals the register, writes its uncleared entries
 * to two temporary files, one for checks and one for deposits, and runs the dialog's event loop.
 * Drawing, scrolling and ticking work straight on those files, so a tick lives on disk, while the
 * running totals and the dialog's state are globals shared by the functions here. On confirmation,
 * interest and service charge are inserted first, which moves the positions saved in the files,
 * and then the ticked lines are matched to register entries and flagged. The files are deleted
 * when the dialog ends, confirmed or not.
 */
#include "ledgers/Reconciler.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/MultiMainDLogsLogin.h"
#include "ledgers/V9Registers.h"
#include "platform/Appearance.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Sound.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "storage/V11Logger.h"
#include "ui/RCNFUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

// Balances are sums of signed amounts in hundredths, kept in 64 bits so that many 32-bit amounts
// can be added without overflow. Ticking moves an amount between the cleared and uncleared
// balances and leaves this one alone.
int64_t RECONCILER_CURBAL = 0;
int64_t RECONCILER_CLEAREDBAL = 0;
int64_t RECONCILER_UNCLEAREDBAL = 0;
// The counts and amounts below cover what has been ticked in this session plus the interest and
// service charge typed, not the whole lists. They start at zero because nothing is ticked when the
// files are built.
SmallInt RECONCILER_NUMCHECKS = 0;
SmallInt RECONCILER_NUMDEPOSITS = 0;
int64_t RECONCILER_CHECKAMOUNTS = 0;
int64_t RECONCILER_DEPOSITAMOUNTS = 0;
// The interest and service charge already included in the totals. RECONCILER_RECALCFROMEXTRA
// applies the difference from these, so they must change together with the totals.
LongInt RECONCILER_LASTINT = 0;
LongInt RECONCILER_LASTSERV = 0;

namespace {

constexpr SmallInt kReconcileDialog = 402;
constexpr SmallInt kColumnTitles = 402;
constexpr SmallInt kFirstTextField = 420;
// Both list files are plain arrays of ReconRec with no header, so line i starts at byte i *
// kLineBytes.
constexpr LongInt kLineBytes = LongInt(sizeof(ReconRec));
constexpr SmallInt kTitleRow = 13;
constexpr SmallInt kRowHeight = 10;
// Stands in a line's amount for a void entry. It is a marker, not money: code that adds or prints
// amounts has to test for it first, or a void line would count as minus 0.01.
constexpr LongInt kVoidAmount = -1;

// Dialog items.
enum : DialogItemIndex {
    kConfirmItem = 1,
    kCancelItem = 2,
    kFirstFrameItem = 3,  // items 3 to 9 are frames 0 to 6
    kChecksScrollItem = 10,
    kDepositsScrollItem = 11,
};
// Frames.
enum { kBalancesFrame = 0, kCountsFrame = 1, kChecksFrame = 5, kDepositsFrame = 6 };
// Text fields.
enum : SmallInt { kStatementField = 1, kInterestField = 2, kInterestDateField = 3, kServiceField = 4,
                  kServiceDateField = 5 };
// The lists.
enum : SmallInt { kChecksList = 1, kDepositsList = 2 };

// The dialog while it is up.
struct Reconciliation {
    DialogPtr dialog = nullptr;
    // Indexed by the frame constants above and filled from dialog items 3 to 9 before those items
    // are hidden.
    Rect frames[7]{};
    // Horizontal positions of the column edges, measured from the checks frame but used to draw
    // both lists, so the two frames need the same left and right edges.
    SmallInt tabs[5]{};
    ControlHandle checksScroll = nullptr;
    ControlHandle depositsScroll = nullptr;
    bool scrollingChecks = true;
    BassTextHndl firstText = nullptr;
    // The field with the caret. Code here tests it for null before using its text record.
    BassTextHndl currentText = nullptr;
};
Reconciliation g;

void ResetReconciler() {
    RECONCILER_CURBAL = RECONCILER_CLEAREDBAL = RECONCILER_UNCLEAREDBAL = 0;
    RECONCILER_NUMCHECKS = RECONCILER_NUMDEPOSITS = 0;
    RECONCILER_CHECKAMOUNTS = RECONCILER_DEPOSITAMOUNTS = 0;
    RECONCILER_LASTINT = RECONCILER_LASTSERV = 0;
    // Only forgets the handles and the dialog pointer; nothing is disposed, so this must not run
    // while the dialog is up.
    g = Reconciliation{};
}
const GlobalReset kResetReconciler(&ResetReconciler);

bool Bit(LongInt flags, SmallInt bit) { return ((flags >> bit) & 1) != 0; }

// Totals of typed amounts are kept within 32 bits rather than wrapped.
void Add(int64_t& total, int64_t delta) { total += delta; }

const char* FileName(SmallInt list) { return list == kChecksList ? kReconcileChecksName : kReconcileDepositsName; }

// Clears ref first, so that callers can treat 0 as "not open" when the open fails.
OSErr OpenList(SmallInt list, SignedByte permission, SmallInt& ref) {
    ref = 0;
    return HOpenDF(0, newutils::RegistersFolder(), Str255(FileName(list)), permission, &ref);
}

// Reads a whole list into memory, in file order. The result is empty when the file cannot be
// opened, and reading stops at the first error or short record, so a partial line at the end is
// dropped.
std::vector<ReconRec> ReadList(SmallInt list) {
    std::vector<ReconRec> lines;
    SmallInt ref = 0;
    if (KeepTheErr(OpenList(list, fsRdPerm, ref)) != noErr) return lines;
    for (;;) {
        ReconRec line{};
        LongInt count = kLineBytes;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &line, Str255("ReconRec")) != noErr || count != kLineBytes) break;
        lines.push_back(line);
    }
    FSClose(ref);
    return lines;
}

// Overwrites one line in place. The index counts from 0, so index 3 writes at byte 3 * kLineBytes
// and the neighbouring lines stay as they are.
OSErr WriteLine(SmallInt ref, LongInt index, const ReconRec& line) {
    OSErr err = SetFPos(ref, fsFromStart, index * kLineBytes);
    LongInt count = kLineBytes;
    if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &line, Str255("ReconRec"));
    return err;
}

std::vector<V9Register> ReadRegister() {
    std::vector<V9Register> entries;
    SmallInt ref = 0;
    if (KeepTheErr(HOpenDF(0, newutils::RegistersFolder(), newutils::CurrentRegisterName(), fsRdPerm, &ref)) != noErr)
        return entries;
    bool damaged = false;
    KeepTheErr(newutils::ReadEntries(ref, entries, damaged));
    FSClose(ref);
    return entries;
}

// The register entry a line was made from.
bool LineIsEntry(const ReconRec& line, const V9Register& e) {
    // Must mirror RECONCILER_CONVERTTORECON, which stores the void marker in place of the amount;
    // comparing e.amount directly would keep void entries from matching.
    const LongInt amount = Bit(e.flags, kRegFlagVoid) ? kVoidAmount : e.amount;
    // The cleared test matters for duplicates: once an entry has been flagged it no longer
    // matches, so two identical ticked lines clear two different entries.
    return line.number == e.number && line.date == e.date && line.amount == amount &&
           Str255(line.description) == Str255(e.payee) && !Bit(e.flags, kRegFlagCleared);
}

SmallInt Rows(SmallInt list) { return RECONCILER_RETURNRECONCNT(list); }
ControlHandle Scroll(SmallInt list) { return list == kChecksList ? g.checksScroll : g.depositsScroll; }
const Rect& ListFrame(SmallInt list) { return g.frames[list == kChecksList ? kChecksFrame : kDepositsFrame]; }

// The rows of a list below its title row, 16 pixels narrower, inset by 1.
Rect ListRows(SmallInt list) {
    // Leaves out the titles and the strip at the right, so erasing this rectangle touches neither
    // of them.
    Rect r = ListFrame(list);
    r.top = SmallInt(r.top + kTitleRow);
    r.right = SmallInt(r.right - 16);
    InsetRect(&r, 1, 1);
    return r;
}

WindowPtr Window() { return GetDialogWindow(g.dialog); }

void Inval(const Rect& r) {
    if (g.dialog) InvalWindowRect(Window(), &r);
}

void UseListFont() {
    TextFont(kFontIDTimes);
    TextSize(9);
    TextFace(normal);
}

void DrawRight(SmallInt right, SmallInt baseline, const Str255& s) {
    MoveTo(SmallInt(right - StringWidth(s)), baseline);
    DrawString(s);
}

// Erases r with colour pattern 6 when colour is in use, else with the background.
void EraseBox(const Rect& r) {
    if (GLOBALVARIABLES_COLOUROK() && GLOBALVARIABLES_THEPPATS[6]) {
        PenPixPat(GLOBALVARIABLES_THEPPATS[6]);
        PaintRect(&r);
        PenNormal();
    } else {
        EraseRect(&r);
    }
}

Str255 FieldText(SmallInt n) { return RCNFUTILS_RCNFGETTEXT(n, g.firstText); }

// A date field's date (read strictly; the dialog is confirmed only when the
// date of an amount that is entered reads), the current date and time when it
// does not.
LongWord FieldDate(SmallInt n) {
    LongWord seconds = 0;
    if (!utilities::ReadDate(FieldText(n), seconds)) {
        unsigned long now = 0;
        GetDateTime(&now);
        seconds = LongWord(now);
    }
    return seconds;
}

// Every line at or after an inserted entry's position moves one entry on.
void ShiftLines(LongInt inserted) {
    for (SmallInt list : {kChecksList, kDepositsList}) {
        // The lines are read and the file closed before it is opened again for writing. A list
        // that is empty or cannot be opened is skipped.
        std::vector<ReconRec> lines = ReadList(list);
        SmallInt ref = 0;
        if (lines.empty() || OpenList(list, fsRdWrPerm, ref) != noErr) continue;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // With inserted at the third entry, a line that pointed at the second keeps its
            // position, while one that pointed at the third now points at the fourth. Without
            // this, RECONCILER_CONVERTRECONCILEBACK would find the wrong entry at the saved
            // position.
            if (lines[i].position < inserted) continue;
            lines[i].position += kV9RegisterBytes;
            KeepTheErr(WriteLine(ref, LongInt(i), lines[i]));
        }
        FSClose(ref);
    }
}

void DrawList(SmallInt list) {
    const Rect frame = ListFrame(list);
    const SmallInt* t = g.tabs;
    for (int i = 0; i < 4; ++i) {
        MoveTo(t[i], frame.top);
        LineTo(t[i], SmallInt(frame.bottom - 2));
    }
    Str255 titles[6];
    for (SmallInt i = 1; i <= 5; ++i) GetIndString(titles[i], kColumnTitles, i);
    const SmallInt titleBaseline = SmallInt(frame.top + 10);
    TextFace(bold);
    DrawRight(SmallInt(t[0] - 1), titleBaseline, titles[1]);
    TextFace(normal);
    for (int i = 2; i <= 4; ++i) {
        const SmallInt mid = SmallInt((t[i - 2] + t[i - 1]) / 2);
        MoveTo(SmallInt(mid - StringWidth(titles[i]) / 2), titleBaseline);
        DrawString(titles[i]);
    }
    DrawRight(SmallInt(t[4] - 2), titleBaseline, titles[5]);
    const SmallInt rowsTop = SmallInt(frame.top + kTitleRow);
    MoveTo(frame.left, rowsTop);
    LineTo(SmallInt(frame.right - 1), rowsTop);

    // The file is read again at every draw, so what is shown is what RECONCILER_SWITCHCLEARED last
    // wrote.
    const std::vector<ReconRec> lines = ReadList(list);
    const LongInt first = Scroll(list) ? std::max<SmallInt>(0, GetControlValue(Scroll(list))) : 0;
    for (SmallInt i = 1; i <= Rows(list); ++i) {
        const std::size_t at = std::size_t(first + i - 1);
        if (at >= lines.size()) break;
        const ReconRec& line = lines[at];
        // Rows are counted from 1 here, so the first baseline lies 10 pixels below the title row.
        // RECONCILER_SWITCHCLEARED turns a click into a row with the same kTitleRow and
        // kRowHeight; the two must change together.
        const SmallInt baseline = SmallInt(rowsTop + kRowHeight * i);
        if (line.ticked) {
            TextFace(bold);
            DrawRight(SmallInt(t[0] - 1), baseline, Str255::fromBytes("\xC3"));
            TextFace(normal);
        }
        // A check number takes precedence: "DD" appears only on a direct deposit line whose number
        // is not above zero.
        if (line.number > 0)
            DrawRight(SmallInt(t[1] - 2), baseline, Str255(std::to_string(line.number)));
        else if (line.directDeposit)
            DrawRight(SmallInt(t[1] - 2), baseline, Str255("DD"));
        DrawRight(SmallInt(t[2] - 2), baseline, utilities::ShortDateText(line.date));
        Str255 description(line.description);
        // The box is one row high, from 9 pixels above the baseline to 1 below, and the
        // description is shortened to its width before it is drawn.
        Rect box{SmallInt(baseline - 9), SmallInt(t[2] + 2), SmallInt(baseline + 1), SmallInt(t[3] + 16)};
        UTILITIES_SHRINKSTRING(description, box);
        MoveTo(box.left, baseline);
        DrawString(description);
        DrawRight(SmallInt(t[4] - 2), baseline, line.amount == kVoidAmount ? Str255("VOID") : utilities::MoneyText(line.amount));
    }
}

void DrawDifference() {
    const Rect box{60, 174, 72, 262};
    EraseBox(box);
    UseListFont();
    // What is still unexplained: the statement balance less the cleared balance. A statement of
    // 1,000.00 with 950.00 cleared gives 100000 - 95000 = 5000, shown as 50.00; zero means that
    // the two agree.
    const int64_t difference = int64_t(UTILITIES_STRINGTODOLLAR(FieldText(kStatementField), 2)) - RECONCILER_CLEAREDBAL;
    DrawRight(260, 69, utilities::MoneyText(difference));
}

// Everything the dialog shows but its items.
void DrawContent() {
    // The scroll bars are erased here and drawn again by DrawControls near the end.
    for (ControlHandle bar : {g.checksScroll, g.depositsScroll})
        if (bar) {
            Rect r{};
            GetControlBounds(bar, &r);
            EraseRect(&r);
        }
    PenSize(2, 2);
    MoveTo(0, SmallInt(g.frames[kCountsFrame].bottom + 4));
    Rect port{};
    GetPortBounds(GetDialogPort(g.dialog), &port);
    LineTo(port.right, SmallInt(g.frames[kCountsFrame].bottom + 4));
    FrameRect(&g.frames[kBalancesFrame]);
    FrameRect(&g.frames[kCountsFrame]);
    PenSize(1, 1);
    for (int i = 2; i <= 6; ++i) FrameRect(&g.frames[i]);
    UseListFont();
    DrawList(kChecksList);
    DrawList(kDepositsList);

    // The frames and lists are drawn before the dialog's items, and the figures after them, so
    // that drawing the items cannot cover the figures.
    DrawDialog(g.dialog);
    UseListFont();
    const Rect& b = g.frames[kBalancesFrame];
    DrawRight(SmallInt(b.right - 10), SmallInt(b.top + 15), utilities::MoneyText(RECONCILER_CURBAL));
    DrawRight(SmallInt(b.right - 10), SmallInt(b.top + 31), utilities::MoneyText(RECONCILER_UNCLEAREDBAL));
    const Rect& c = g.frames[kCountsFrame];
    DrawRight(SmallInt(c.left + 30), SmallInt(c.top + 23), Str255(std::to_string(RECONCILER_NUMCHECKS)));
    DrawRight(SmallInt(c.right - 10), SmallInt(c.top + 23), utilities::MoneyText(RECONCILER_CHECKAMOUNTS));
    DrawRight(SmallInt(c.left + 30), SmallInt(c.top + 35), Str255(std::to_string(RECONCILER_NUMDEPOSITS)));
    DrawRight(SmallInt(c.right - 10), SmallInt(c.top + 35), utilities::MoneyText(RECONCILER_DEPOSITAMOUNTS));

    RCNFUTILS_HANDLERCNFUPDATE(g.dialog, g.firstText);

    // The list font is set again rather than counting on what drawing the fields left in the port.
    UseListFont();
    DrawRight(260, SmallInt(b.top + 36), utilities::MoneyText(RECONCILER_CLEAREDBAL));
    PenSize(2, 2);
    MoveTo(174, 55);
    LineTo(262, 55);
    PenSize(1, 1);
    DrawDifference();
    DrawControls(Window());
    // Leaves the port with the system font at its default size instead of the small list font.
    TextFont(systemFont);
    TextSize(0);
}

// After a list scrolled: its rows erased, invalidated and drawn at once.
void RedrawRows(SmallInt list) {
    const Rect rows = ListRows(list);
    EraseRect(&rows);
    // The rows are drawn at once for quick feedback while a scroll arrow is held, and also
    // invalidated so that the next update event paints them again.
    Inval(rows);
    UseListFont();
    DrawList(list);
}

// The figures that follow the field with the caret after its text changed.
void FollowCurrentField() {
    // Looks up the number of the field that has the caret now. A statement or interest field only
    // redraws the difference, while a date field also takes the typed interest and service charge
    // into the totals.
    const SmallInt n = RCNFUTILS_RETURNTFNUM(g.firstText, g.currentText, nullptr);
    if (n == kStatementField || n == kInterestField) RECONCILER_RECALCULATERECON();
    if (n == kInterestDateField || n == kServiceDateField) RECONCILER_RECALCFROMEXTRA();
}

// The edit keys and the Edit menu on the field with the caret; pasting types
// the clipboard through the field's check. True when the event was one.
bool EditCommand(const EventRecord& event) {
    // The command works on a copy because the event given here is const.
    EventRecord edit = event;
    bool changed = false;
    BassTextHndl field = g.currentText;
    // A command that leaves the text alone, such as a copy, still counts as handled but triggers
    // no recalculation.
    if (!utilities::OwnFieldEditCommand(g.dialog, field ? (**field).te : nullptr, edit, &changed,
                                        [field](uint8_t ch) { rcnfutils::TypeChecked(field, ch); }))
        return false;
    if (changed) FollowCurrentField();
    return true;
}

void HandleKey(const EventRecord& event, bool& done, DialogItemIndex& item) {
    const uint8_t ch = uint8_t(event.message & charCodeMask);
    // Other Command keys type nothing into the fields.
    if (EditCommand(event) || (event.modifiers & cmdKey)) return;
    // Return asks for confirmation even when no field has the caret. RunDialog may still refuse it
    // if the amounts or dates do not read.
    if (ch == kReturnCharCode) {
        done = true;
        item = kConfirmItem;
        return;
    }
    if (!g.currentText) return;
    const bool shift = (event.modifiers & shiftKey) != 0;
    // Enter moves between the fields just as Tab does; it does not confirm.
    if (ch == kEnterCharCode || ch == kTabCharCode) {
        RCNFUTILS_HANDLERCNFTAB(shift, g.currentText, g.firstText);
    } else if (ch == kBackspaceCharCode || RCNFUTILS_CHECKRCNFTEXT(g.currentText, ch, shift)) {
        TEKey(SmallInt(ch), (**g.currentText).te);
    }
    // Comes after the key has been handled, so the figures follow the new text and the field that
    // has the caret by then.
    FollowCurrentField();
}

void HandleMouse(const EventRecord& event, bool& done, DialogItemIndex& item) {
    // The menu bar (its Edit menu on the field with the caret) and the title bar.
    if (EditCommand(event)) return;
    WindowPtr w = nullptr;
    const WindowPartCode part = FindWindow(event.where, &w);
    if (w != Window()) return;
    if (part != inContent) return;
    SetPortWindowPort(w);
    Point local = event.where;
    GlobalToLocal(&local);
    ControlHandle control = nullptr;
    const ControlPartCode hit = FindControl(local, w, &control);
    if (control && (control == g.checksScroll || control == g.depositsScroll)) {
        // Remembers which list's scroll bar was pressed last.
        g.scrollingChecks = control == g.checksScroll;
        // Dragging the indicator is tracked without an action procedure, so the rows are redrawn
        // once, after the mouse is released. The arrows and page areas redraw at each step through
        // RECONCILER_RECONSCROLLTEXT.
        if (hit == kControlIndicatorPart) {
            TrackControl(control, local, nullptr);
            RedrawRows(g.scrollingChecks ? kChecksList : kDepositsList);
        } else if (hit != 0) {
            TrackControl(control, local, NewControlActionUPP(&RECONCILER_RECONSCROLLTEXT));
        }
        return;
    }
    const Rect& checks = g.frames[kChecksFrame];
    const Rect& deposits = g.frames[kDepositsFrame];
    // The limit at the right keeps clicks in the scroll bar strip from ticking a line. It comes
    // from the checks frame and serves both lists.
    if ((PtInRect(local, &checks) || PtInRect(local, &deposits)) && local.h < checks.right - 15) {
        RECONCILER_SWITCHCLEARED(local);
        return;
    }
    if (RCNFUTILS_CHECKMDRCNF(g.dialog, event, g.currentText, g.firstText)) return;
    DialogPtr which = nullptr;
    DialogItemIndex hitItem = 0;
    // Clicks that are not on a list, a scroll bar or a text field end here; only the two buttons
    // finish the loop.
    if (DialogSelect(&event, &which, &hitItem) && which == g.dialog &&
        (hitItem == kConfirmItem || hitItem == kCancelItem)) {
        done = true;
        item = hitItem;
    }
}

// Runs the dialog until it is confirmed or cancelled; the item that ended it.
// Whether the interest and service charge typed are money; the first that is
// not is named and given the focus, and nothing is confirmed.
// The statement balance may be below zero (an overdrawn account); the
// interest and the service charge are 0 or more, each with the date it is
// entered at when it is not 0.
bool ExtrasReadable() {
    // Reports the problem, moves the caret to the offending field with its text selected, and
    // gives back false so that the caller can return it directly.
    const auto refuse = [](SmallInt field, const std::string& message) {
        utilities::StopMessage(Str255(message));
        rcnfutils::SelectWholeField(g.firstText, field, g.currentText);
        return false;
    };
    // A dateField of 0 means that the amount has no date. The rows are checked in order, so the
    // first unreadable field is the one reported.
    const struct {
        SmallInt field, dateField;
        const char* name;
        int64_t low;
    } amounts[] = {{kStatementField, 0, "statement balance", std::numeric_limits<LongInt>::min()},
                   {kInterestField, kInterestDateField, "interest", 0},
                   {kServiceField, kServiceDateField, "service charge", 0}};
    for (const auto& a : amounts) {
        const Str255 text = FieldText(a.field);
        LongInt amount = 0;
        if (!utilities::ReadFieldNumber(text, 2, amount, a.low))
            return refuse(a.field, "The " + std::string(a.name) + " \"" + text.utf8() + "\" is not an amount of money " +
                                       utilities::RangeText(double(a.low) / 100.0, utilities::LargestFixedPoint(2)) +
                                       ".  Please type an amount such as 1,250.00.");
        LongWord date = 0;
        // A bad date is ignored while its amount is 0, because no entry would be made from it.
        if (a.dateField && amount != 0 && !utilities::ReadDate(FieldText(a.dateField), date))
            return refuse(a.dateField, "The date of the " + std::string(a.name) + " \"" +
                                           FieldText(a.dateField).utf8() +
                                           "\" is not a date on the calendar.  Please type a date such as 12/31/2026.");
    }
    return true;
}

// Handles events until a button or Return ends the dialog and returns kConfirmItem or kCancelItem.
// Refusing a confirmation simply keeps the loop going, with the ticks and typed text intact.
DialogItemIndex RunDialog() {
    DialogItemIndex item = 0;
    for (bool done = false; !done;) {
        EventRecord event{};
        // Waits at most 15 ticks, a quarter of a second, so that TEIdle runs often enough to blink
        // the caret even when nothing happens.
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        if (g.currentText) TEIdle((**g.currentText).te);
        switch (event.what) {
        case keyDown:
        case autoKey: {
            // Keys draw straight into the dialog, so its port is made current for the handling and
            // the former one restored afterwards.
            GrafPtr saved = nullptr;
            GetPort(&saved);
            SetPortWindowPort(Window());
            HandleKey(event, done, item);
            SetPort(saved);
            break;
        }
        case mouseDown: HandleMouse(event, done, item); break;
        case updateEvt:
            // Other windows can need repainting while this loop holds the events. Each update goes
            // to the view that owns the window; an unanswered one would keep coming back.
            if (EventWindow(event) == Window()) {
                RECONCILER_UPDATERECONCILEVIEW();
            } else if (RECONCILER_REGISTERWINDOW && EventWindow(event) == GetDialogWindow(RECONCILER_REGISTERWINDOW)) {
                RECONCILER_UPDATEREGISTERVIEW();
            } else {
                DotheUpdate(event);
            }
            break;
        case osEvt:
            if (((event.message >> 24) & 0xFF) == suspendResumeMessage && (event.message & resumeFlag))
                CARBONSUPPORT_MAKEMETHEFRONTPROCESS();
            break;
        default: break;
        }
        // Checked on confirmation only, so the user can cancel with unreadable text in the fields.
        // RECONCILER_ADDEXTRATRANSACTIONS relies on this check, since it converts the text without
        // reporting errors.
        if (done && item == kConfirmItem && !ExtrasReadable()) done = false;
    }
    return item;
}

}  // namespace

// ---- Balances and the lists' files ----------------------------------------------------

void RECONCILER_GETBALANCES() {
    // Void entries count nowhere, deposits add and everything else subtracts, so full is the sum
    // of the other two. A cleared deposit of 100.00 and an uncleared check of 25.00 give 7500,
    // 10000 and -2500.
    int64_t full = 0, cleared = 0, uncleared = 0;
    for (const V9Register& e : ReadRegister()) {
        if (Bit(e.flags, kRegFlagVoid)) continue;
        const int64_t signedAmount = Bit(e.flags, kRegFlagDeposit) ? int64_t(e.amount) : -int64_t(e.amount);
        full += signedAmount;
        (Bit(e.flags, kRegFlagCleared) ? cleared : uncleared) += signedAmount;
    }
    RECONCILER_CURBAL = full;
    RECONCILER_CLEAREDBAL = cleared;
    RECONCILER_UNCLEAREDBAL = uncleared;
    RECONCILER_NUMCHECKS = RECONCILER_NUMDEPOSITS = 0;
    RECONCILER_CHECKAMOUNTS = RECONCILER_DEPOSITAMOUNTS = 0;
}

// Fills a line from an entry, unticked. The entry's position is not known here and stays 0, so the
// caller has to set it.
void RECONCILER_CONVERTTORECON(const V9Register& entry, ReconRec& line) {
    line = ReconRec{};
    line.description = PStr<50>(Str255(entry.payee));
    line.number = entry.number;
    line.date = entry.date;
    line.amount = Bit(entry.flags, kRegFlagVoid) ? kVoidAmount : entry.amount;
    line.ticked = false;
    line.directDeposit = Bit(entry.flags, kRegFlagDirectDeposit) ? 1 : 0;
}

void RECONCILER_BUILDRECONCILEFILE(SmallInt& checks, SmallInt& deposits) {
    checks = deposits = 0;
    const LongInt folder = newutils::RegistersFolder();
    // Indexed by list number, 1 or 2, so slot 0 is not used.
    SmallInt refs[3]{};
    for (SmallInt list : {kChecksList, kDepositsList}) {
        // The result is ignored because there is normally no file left over to delete.
        HDelete(0, folder, Str255(FileName(list)));
        KeepTheErr(HCreate(0, folder, Str255(FileName(list)), kRegisterCreator, FourCC("temp")));
        KeepTheErr(OpenList(list, fsRdWrPerm, refs[list]));
    }
    const std::vector<V9Register> entries = ReadRegister();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const V9Register& e = entries[i];
        // Entries cleared in an earlier reconciliation are left out. Void ones are kept, so they
        // too can be ticked off.
        if (Bit(e.flags, kRegFlagCleared)) continue;
        ReconRec line{};
        RECONCILER_CONVERTTORECON(e, line);
        // The byte offset of the entry in the register: the entry at index 2 gets 2 *
        // kV9RegisterBytes. It is the link used to find the entry again on confirmation.
        line.position = LongInt(i) * kV9RegisterBytes;
        const bool deposit = Bit(e.flags, kRegFlagDeposit);
        const SmallInt list = deposit ? kDepositsList : kChecksList;
        SmallInt& count = deposit ? deposits : checks;
        // Skips the entry when its file did not open, or when the count would no longer fit in a
        // SmallInt.
        if (refs[list] == 0 || count == INT16_MAX) continue;
        LongInt bytes = kLineBytes;
        // Counts only lines that were written, as the counts set the range of the scroll bars.
        if (KeepTheErr(PAYROLLVARIABLES_ADJWRITE(refs[list], &bytes, &line, Str255("ReconRec"))) == noErr) ++count;
    }
    for (SmallInt list : {kChecksList, kDepositsList})
        if (refs[list]) KeepTheErr(FSClose(refs[list]));
}

// Visible rows: 8 checks or 4 deposits. Both drawing and the scroll range use it, so 20 checks
// give a scroll maximum of 12. The numbers have to fit the heights of the frames in the dialog
// resource.
SmallInt RECONCILER_RETURNRECONCNT(SmallInt list) { return list == 1 ? 8 : 4; }

// ---- Ticking and the totals ------------------------------------------------------------------

void RECONCILER_SWITCHCLEARED(Point where) {
    const SmallInt list = PtInRect(where, &g.frames[kChecksFrame]) ? kChecksList : kDepositsList;
    SmallInt ref = 0;
    if (KeepTheErr(OpenList(list, fsRdWrPerm, ref)) != noErr) return;
    LongInt length = 0;
    GetEOF(ref, &length);
    const Rect& frame = ListFrame(list);
    const SmallInt v = SmallInt(where.v - frame.top);
    if (length == 0 || v <= kTitleRow) {
        FSClose(ref);
        return;
    }
    const SmallInt row = SmallInt((v - kTitleRow) / kRowHeight);
    const LongInt first = Scroll(list) ? std::max<SmallInt>(0, GetControlValue(Scroll(list))) : 0;
    const LongInt position = (row + first) * kLineBytes;
    // The click fell on an empty row below the last line.
    if (position >= length) {
        FSClose(ref);
        SysBeep(1);
        return;
    }
    ReconRec line{};
    LongInt count = kLineBytes;
    OSErr err = SetFPos(ref, fsFromStart, position);
    if (err == noErr) err = PAYROLLVARIABLES_ADJREAD(ref, &count, &line, Str255("ReconRec"));
    if (err != noErr || count != kLineBytes) {
        KeepTheErr(err);
        FSClose(ref);
        return;
    }
    line.ticked = !line.ticked;
    // A void line can be ticked, but it has no amount and so changes no count or balance.
    if (line.amount != kVoidAmount) {
        const int64_t a = line.ticked ? int64_t(line.amount) : -int64_t(line.amount);
        const SmallInt n = line.ticked ? 1 : -1;
        if (list == kChecksList) {
            RECONCILER_NUMCHECKS = SmallInt(RECONCILER_NUMCHECKS + n);
            // The uncleared balance holds a check as a negative amount, so ticking adds the amount
            // there and takes it from the cleared one. Ticking a check of 25.00 takes the
            // uncleared balance from -2500 to 0 and the cleared one from 10000 to 7500. Unticking
            // reverses both, as a is then negative.
            Add(RECONCILER_UNCLEAREDBAL, a);
            Add(RECONCILER_CLEAREDBAL, -a);
            Add(RECONCILER_CHECKAMOUNTS, a);
        } else {
            RECONCILER_NUMDEPOSITS = SmallInt(RECONCILER_NUMDEPOSITS + n);
            // Deposits are held as positive amounts, so the signs are the opposite of those for
            // checks.
            Add(RECONCILER_UNCLEAREDBAL, -a);
            Add(RECONCILER_CLEAREDBAL, a);
            Add(RECONCILER_DEPOSITAMOUNTS, a);
        }
    }
    // The tick is saved at once; redrawing and confirming both read it back from the file.
    KeepTheErr(WriteLine(ref, position / kLineBytes, line));
    FSClose(ref);

    const SmallInt rowTop = SmallInt(frame.top + kTitleRow + row * kRowHeight);
    // Just the tick column of this row is invalidated. Its left and right edges come from the
    // checks frame for both lists.
    Inval(Rect{SmallInt(rowTop + 1), SmallInt(g.frames[kChecksFrame].left + 1), SmallInt(rowTop + 9),
               SmallInt(g.tabs[0] - 1)});
    if (line.amount != kVoidAmount) {
        Rect balances = g.frames[kBalancesFrame];
        InsetRect(&balances, 1, 1);
        balances.left = SmallInt(balances.left + 100);
        Inval(balances);
        Rect counts = g.frames[kCountsFrame];
        InsetRect(&counts, 1, 1);
        counts.top = SmallInt(counts.top + 14);
        Inval(counts);
        Inval(Rect{23, 169, 41, 272});
        // Covers the box in which DrawDifference paints, since the difference depends on the
        // cleared balance.
        Inval(Rect{57, 173, 72, 281});
    }
}

void RECONCILER_RECALCULATERECON() {
    if (g.dialog) DrawDifference();
}

// Brings the totals in line with the interest and service charge now typed, counting interest as
// one deposit and the service charge as one check. It applies only the change since the last call,
// so repeated calls with the same text leave the totals alone.
void RECONCILER_RECALCFROMEXTRA() {
    const LongInt interest = UTILITIES_STRINGTODOLLAR(FieldText(kInterestField), 2);
    const LongInt service = UTILITIES_STRINGTODOLLAR(FieldText(kServiceField), 2);
    if (interest == 0 && service == 0 && RECONCILER_LASTINT == 0 && RECONCILER_LASTSERV == 0) return;
    // The three cases are an amount removed, newly typed or altered. Only the first two change the
    // count: going from 2.50 to 3.00 keeps one deposit and adds 50 to its amount.
    if (interest == 0 && RECONCILER_LASTINT != 0) {
        RECONCILER_NUMDEPOSITS = SmallInt(RECONCILER_NUMDEPOSITS - 1);
        Add(RECONCILER_DEPOSITAMOUNTS, -int64_t(RECONCILER_LASTINT));
    } else if (interest != 0 && RECONCILER_LASTINT == 0) {
        RECONCILER_NUMDEPOSITS = SmallInt(RECONCILER_NUMDEPOSITS + 1);
        Add(RECONCILER_DEPOSITAMOUNTS, interest);
    } else if (interest != 0) {
        Add(RECONCILER_DEPOSITAMOUNTS, int64_t(interest) - RECONCILER_LASTINT);
    }
    if (service == 0 && RECONCILER_LASTSERV != 0) {
        RECONCILER_NUMCHECKS = SmallInt(RECONCILER_NUMCHECKS - 1);
        Add(RECONCILER_CHECKAMOUNTS, -int64_t(RECONCILER_LASTSERV));
    } else if (service != 0 && RECONCILER_LASTSERV == 0) {
        RECONCILER_NUMCHECKS = SmallInt(RECONCILER_NUMCHECKS + 1);
        Add(RECONCILER_CHECKAMOUNTS, service);
    } else if (service != 0) {
        Add(RECONCILER_CHECKAMOUNTS, int64_t(service) - RECONCILER_LASTSERV);
    }
    // Takes out the old amounts and puts in the new ones. With interest going from 2.50 to 3.00
    // and a new service charge of 1.00, this is -250 + 0 + 300 - 100 = -50.
    const int64_t change = -int64_t(RECONCILER_LASTINT) + RECONCILER_LASTSERV + interest - service;
    Add(RECONCILER_CURBAL, change);
    // Both extras are entered as already cleared, so they change the current and cleared balances
    // but not the uncleared one.
    Add(RECONCILER_CLEAREDBAL, change);
    if (g.dialog) {
        for (int f : {kBalancesFrame, kCountsFrame}) {
            EraseBox(g.frames[f]);
            Inval(g.frames[f]);
        }
    }
    // Stored last, because the steps above compare against the former values.
    RECONCILER_LASTINT = interest;
    RECONCILER_LASTSERV = service;
}

// ---- Confirming -----------------------------------------------------------------------------

void RECONCILER_ADDEXTRATRANSACTIONS() {
    const LongInt interest = UTILITIES_STRINGTODOLLAR(FieldText(kInterestField), 2);
    const LongInt service = UTILITIES_STRINGTODOLLAR(FieldText(kServiceField), 2);
    // Shared by both additions. The number stays the same; the lambda overwrites the date, amount,
    // payee and flags each time.
    V9Register entry{};
    entry.number = kRegisterNoNumber;
    const auto add = [&](LongInt amount, SmallInt dateField, const char* description, LongInt flags) {
        entry.date = FieldDate(dateField);
        entry.amount = amount;
        entry.payee = PStr<40>(description);
        entry.flags = flags;
        // Returns the position at which the entry went in. A negative one means that nothing was
        // inserted, so neither the lists nor the log may be touched.
        const LongInt position = NEWUTILS_INSERTCHECKENTRY(0, entry, false);
        if (position < 0) return;
        // The lists name register positions: the entries after the new one moved on.
        ShiftLines(position);
        v9registers::LogEntryChange("Added", entry);
    };
    if (interest != 0)
        add(interest, kInterestDateField, "Interest earned", (1 << kRegFlagDeposit) | (1 << kRegFlagCleared));
    if (service != 0)
        add(service, kServiceDateField, "Service Charge", (1 << kRegFlagWithdrawal) | (1 << kRegFlagCleared));
}

void RECONCILER_CONVERTRECONCILEBACK() {
    std::vector<ReconRec> ticked;
    for (SmallInt list : {kChecksList, kDepositsList})
        for (const ReconRec& line : ReadList(list))
            if (line.ticked) ticked.push_back(line);
    // With nothing ticked the register is not opened for change at all.
    if (ticked.empty()) return;
    std::vector<V9Register> cleared;
    newutils::ChangeCurrentRegister([&](std::vector<V9Register>& entries) -> LongInt {
        // Becomes the lowest index that was changed; it stays at entries.size() when no line finds
        // its entry.
        std::size_t first = entries.size();
        for (const ReconRec& line : ticked) {
            // The entry at the line's position, or (when the register changed
            // under the dialog) the first uncleared entry the line was made from.
            std::size_t at = entries.size();
            // The offset has to be a whole number of entries and inside the register before it is
            // used as an index. Even then the contents are compared, since another entry may have
            // taken that place.
            if (line.position >= 0 && line.position % kV9RegisterBytes == 0 &&
                std::size_t(line.position / kV9RegisterBytes) < entries.size() &&
                LineIsEntry(line, entries[std::size_t(line.position / kV9RegisterBytes)]))
                at = std::size_t(line.position / kV9RegisterBytes);
            for (std::size_t i = 0; at == entries.size() && i < entries.size(); ++i)
                if (LineIsEntry(line, entries[i])) at = i;
            // An entry that was deleted or edited in the meantime is left alone rather than
            // clearing one that merely resembles it.
            if (at == entries.size()) continue;
            entries[at].flags |= LongInt(1) << kRegFlagCleared;
            cleared.push_back(entries[at]);
            first = std::min(first, at);
        }
        return LongInt(first);
    });
    // The log must name only changes that were carried out, so nothing is logged when changing the
    // register left an error.
    if (GLOBALVARIABLES_THEERR != noErr) return;
    for (const V9Register& e : cleared) v9registers::LogEntryChange("Reconciled (cleared)", e);
}

// ---- The dialog --------------------------------------------------------------------------------

void RECONCILER_UPDATERECONCILEVIEW() {
    if (!g.dialog) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    WindowPtr w = Window();
    SetPortWindowPort(w);
    ThemeDrawingState state = nullptr;
    GetThemeDrawingState(&state);
    // BeginUpdate limits drawing to the area that needs it, and EndUpdate closes the update.
    // Without the pair the window would keep receiving update events.
    BeginUpdate(w);
    DrawContent();
    EndUpdate(w);
    if (state) SetThemeDrawingState(state, true);
    SetPort(saved);
}

// Called repeatedly by TrackControl while the mouse is held in an arrow or page area. A part of 0,
// with the pointer outside, falls to the default case and scrolls nothing.
void RECONCILER_RECONSCROLLTEXT(ControlHandle control, SmallInt part) {
    const SmallInt value = GetControlValue(control);
    const SmallInt max = GetControlMaximum(control);
    SmallInt step = 0;
    switch (part) {
    case kControlUpButtonPart: step = -1; break;
    case kControlDownButtonPart: step = 1; break;
    case kControlPageUpPart: step = -4; break;
    case kControlPageDownPart: step = 4; break;
    default: return;
    }
    // At either end nothing is redrawn, which avoids flicker while the button is held.
    if ((step < 0 && value <= 0) || (step > 0 && value >= max)) return;
    // A page step may overshoot: from 10 with a maximum of 12, page down gives 14 and is clamped
    // to 12.
    SetControlValue(control, SmallInt(std::clamp<int>(value + step, 0, max)));
    RedrawRows(control == g.checksScroll ? kChecksList : kDepositsList);
}

void RECONCILER_RECONCILE() {
    // No extras are in the totals yet. This goes with RECONCILER_GETBALANCES, which computes the
    // balances from the register alone.
    RECONCILER_LASTINT = RECONCILER_LASTSERV = 0;
    RECONCILER_GETBALANCES();
    GrafPtr saved = nullptr;
    GetPort(&saved);
    g = Reconciliation{};
    // A window pointer of -1 puts the dialog in front of all other windows.
    g.dialog = GetNewDialog(kReconcileDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!g.dialog) {
        SetPort(saved);
        return;
    }
    WindowPtr w = Window();
    SetPortWindowPort(w);
    SetDialogDefaultItem(g.dialog, kConfirmItem);
    // Starts after the two buttons, which keep their own font. Items that are not controls are
    // passed over.
    for (DialogItemIndex item = 3; item <= CountDITL(g.dialog); ++item) {
        ControlHandle c = nullptr;
        if (GetDialogItemAsControl(g.dialog, item, &c) == noErr && c) {
            ControlFontStyleRec style{};
            style.flags = kControlUseFontMask | kControlUseSizeMask;
            style.font = kFontIDGeneva;
            style.size = 10;
            SetControlFontStyle(c, &style);
        }
    }
    TextFont(kFontIDGeneva);
    TextSize(10);
    RCNFUTILS_SETUPRCNFS(g.dialog, kFirstTextField, g.currentText, g.firstText);
    unsigned long now = 0;
    GetDateTime(&now);
    RCNFUTILS_SETRCNFTEXTFROMINDEX(g.firstText, kInterestDateField, utilities::ShortDateText(LongWord(now)));
    RCNFUTILS_SETRCNFTEXTFROMINDEX(g.firstText, kServiceDateField, utilities::ShortDateText(LongWord(now)));
    SetWTitle(w, Str255::fromBytes("Reconcile - " + std::string(newutils::CurrentRegisterName().bytes())));

    for (int f = 0; f < 7; ++f) {
        // The items serve only to place the frames. The rectangle must be read before hiding,
        // because HideDialogItem moves the item out of the visible area.
        g.frames[f] = platform::DialogItemRect(g.dialog, DialogItemIndex(kFirstFrameItem + f));
        HideDialogItem(g.dialog, DialogItemIndex(kFirstFrameItem + f));
    }
    // These two frames are drawn with a 2-pixel pen, which paints inside the rectangle, so they
    // are widened by 1 on each side.
    InsetRect(&g.frames[kBalancesFrame], -1, -1);
    InsetRect(&g.frames[kCountsFrame], -1, -1);
    const Rect& list = g.frames[kChecksFrame];
    const SmallInt tabs[5] = {SmallInt(list.left + 12), SmallInt(list.left + 50), SmallInt(list.left + 108),
                              SmallInt(list.left + 215), SmallInt(list.right - 16)};
    std::copy(std::begin(tabs), std::end(tabs), g.tabs);

    SmallInt checks = 0, deposits = 0;
    // Has to come before the scroll bars are made, as their maximum depends on the number of lines
    // written. A list that fits its rows gets a maximum of 0.
    RECONCILER_BUILDRECONCILEFILE(checks, deposits);
    const Rect checksBar = platform::DialogItemRect(g.dialog, kChecksScrollItem);
    const Rect depositsBar = platform::DialogItemRect(g.dialog, kDepositsScrollItem);
    g.checksScroll = NewControl(w, &checksBar, Str255(), true, 0, 0,
                                SmallInt(std::max(0, checks - Rows(kChecksList))), scrollBarProc, 0);
    g.depositsScroll = NewControl(w, &depositsBar, Str255(), true, 0, 0,
                                  SmallInt(std::max(0, deposits - Rows(kDepositsList))), scrollBarProc, 0);
    HideDialogItem(g.dialog, kChecksScrollItem);
    HideDialogItem(g.dialog, kDepositsScrollItem);
    ShowWindow(w);
    SelectWindow(w);

    const DialogItemIndex item = RunDialog();
    if (item == kConfirmItem) {
        V11LOGGER_ADDTOLOGFILE(Str255::fromBytes("Reconciled check register \"" +
                                                 newutils::CurrentRegisterName().utf8() + "\" by " +
                                                 SignedInRoleName()));
        // The order matters: inserting the extras adjusts the positions in the list files, and the
        // next call reads them. After a cancel neither runs, so the ticks go with the files and
        // the register stays as it was.
        RECONCILER_ADDEXTRATRANSACTIONS();
        RECONCILER_CONVERTRECONCILEBACK();
    }
    // The fields are released while their dialog still exists.
    RCNFUTILS_KILLRCNFS(g.firstText);
    DisposeDialog(g.dialog);
    // With g.dialog null again, a later call to the update or recalculation functions draws
    // nothing.
    g = Reconciliation{};
    const LongInt folder = newutils::RegistersFolder();
    KeepTheErr(HDelete(0, folder, Str255(kReconcileChecksName)));
    KeepTheErr(HDelete(0, folder, Str255(kReconcileDepositsName)));
    SetPort(saved);
}
