// The check register window: the scratch copy of the entries that the view
// shows, the rows of the list and their drawing, scrolling, selection, the
// window's size memory and its event loop.
#include "ledgers/V9Registers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainMenus.h"
#include "app/NewPrefsStorage.h"
#include "ledgers/Reconciler.h"
#include "ledgers/RegisterFiles.h"
#include "ledgers/V9CheckEdit.h"
#include "platform/MenuBarService.h"
#include "platform/Appearance.h"
#include "platform/Dates.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

// Shows the check register through a filtered scratch copy on disk, of which just the visible rows
// are held in memory. V9REGISTERS_CREATESCRATCHREGISTER reads the register, totals the balances
// and writes the entries that pass the criteria; V9REGISTERS_DOWNLOADREGISTER then loads one
// screenful from the top row into a linked list for the drawing code. After a change
// V9REGISTERS_CHANGESCRATCH repeats both steps and brings the scroll range and selection into
// line. ViewRegister opens the window, runs its own event loop until RECONCILER_REGDONE is set,
// and then removes the window and the scratch file. The window, scroll position, selection and
// criteria are globals shared by these steps, so the order of calls matters.
DialogPtr RECONCILER_REGISTERWINDOW = nullptr;
ControlHandle RECONCILER_REGISTERSCROLL = nullptr;
Rect RECONCILER_CHECKFRAME{};
Rect RECONCILER_BALANCEFRAME{};
Rect RECONCILER_LITTLEGROWBOX{};
// The rows per page and the row height change together: two-line mode doubles the height and about
// halves the rows. The scroll range, the frame and the hit test are worked out from them.
SmallInt RECONCILER_LINESPERPAGE = 10;
SmallInt RECONCILER_PIXELSINALINE = 14;
// Counts from 1 at the top visible row, and 0 means no selection. It is a place on the screen and
// not an entry number.
SmallInt RECONCILER_REGLINESELECTED = 0;
LongWord RECONCILER_LASTREGCLICK = 0;
LongWord RECONCILER_TICKSPERDOUBLE = 0;
bool RECONCILER_REGDONE = false;
// Both balances cover the entire register, including entries that the criteria hide.
int64_t RECONCILER_MAINFULLBALANCE = 0;
int64_t RECONCILER_MAINCLRBALANCE = 0;
RegViewRec** RECONCILER_FIRSTREGVIEW = nullptr;
IncludeCriteria RECONCILER_REGCRITERIA{};
FindCriteria RECONCILER_THEFIND{};

namespace {

constexpr std::string_view kEntryType = "V9Register";

const Str255& ScratchName() {
    static const Str255 name(kRegisterScratchName);
    return name;
}

// The entry's effect on the balance: + for a deposit, - otherwise, 0 when void.
int64_t SignedAmount(const V9Register& e) {
    // Void is tested first, so a voided deposit adds nothing either. A payment of 5000 gives -5000
    // and a deposit of 5000 gives 5000.
    if (CARBONSUPPORT_BTST(e.flags, kRegFlagVoid)) return 0;
    return CARBONSUPPORT_BTST(e.flags, kRegFlagDeposit) ? int64_t(e.amount) : -int64_t(e.amount);
}

}  // namespace

// ---- Scratch copy ----------------------------------------------------------------

OSErr OpenRegisterScratch(SmallInt& refNum, SignedByte permission) {
    refNum = 0;
    return HOpenDF(0, newutils::RegistersFolder(), ScratchName(), permission, &refNum);
}

LongInt V9REGISTERS_ENTRIESINSCRATCH() {
    SmallInt ref = 0;
    if (OpenRegisterScratch(ref, fsRdPerm) != noErr) return 0;
    LongInt length = 0;
    if (GetEOF(ref, &length) != noErr) length = 0;
    FSClose(ref);
    // The whole-number division leaves an incomplete record at the end uncounted. A file that
    // cannot be opened or measured counts as empty.
    return std::max<LongInt>(0, length / kV9RegisterBytes);
}

bool ReadScratchEntry(LongInt index, V9Register& entry) {
    // The upper bound keeps the byte position, index times record size, within 32 bits.
    if (index < 0 || index > INT32_MAX / kV9RegisterBytes) return false;
    SmallInt ref = 0;
    if (KeepTheErr(OpenRegisterScratch(ref, fsRdPerm)) != noErr) return false;
    OSErr err = SetFPos(ref, fsFromStart, index * kV9RegisterBytes);
    V9Register e{};
    LongInt count = kV9RegisterBytes;
    if (err == noErr) err = PAYROLLVARIABLES_ADJREAD(ref, &count, &e, Str255(std::string(kEntryType)));
    FSClose(ref);
    KeepTheErr(err);
    // The caller's entry is written only after a full record was read, so it keeps its old
    // contents on failure.
    if (err != noErr || count != kV9RegisterBytes) return false;
    entry = e;
    return true;
}

void V9REGISTERS_CREATESCRATCHREGISTER() {
    int64_t full = 0;
    int64_t cleared = 0;
    const LongInt folder = newutils::RegistersFolder();
    // The old scratch file goes first so that HCreate below can make a new one. The result is not
    // looked at, because on a first run there is nothing to delete.
    HDelete(0, folder, ScratchName());
    std::vector<V9Register> entries;
    SmallInt reg = 0;
    OSErr err = HOpenDF(0, folder, newutils::CurrentRegisterName(), fsRdPerm, &reg);
    if (err == noErr) {
        bool damaged = false;
        err = newutils::ReadEntries(reg, entries, damaged);
        FSClose(reg);
    }
    if (err != noErr) entries.clear();  // a missing or unreadable register shows as empty
    std::vector<V9Register> kept;
    std::vector<int64_t> balances;  // the kept entries' running balances
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const V9Register& e = entries[i];
        const int64_t signedAmount = SignedAmount(e);
        // The totals are taken before the inclusion test, so changing the criteria changes the
        // rows but not the balance box.
        full += signedAmount;
        if (CARBONSUPPORT_BTST(e.flags, kRegFlagCleared)) cleared += signedAmount;
        if (!V9REGISTERS_VALIDREGINCLUSION(e)) continue;
        V9Register copy = e;
        // The copy remembers where its entry stands in the real register, as a byte position: the
        // third entry, with i = 2, gets twice the record size. This overwrites part of the stored
        // balance, which is why the running balance below is taken from the original entry and not
        // from the copy.
        copy.reserved280 = LongInt(i) * kV9RegisterBytes;
        kept.push_back(copy);
        balances.push_back(newutils::RunningBalance(e));
    }
    RECONCILER_MAINFULLBALANCE = full;
    RECONCILER_MAINCLRBALANCE = cleared;
    // Entry n of this vector belongs to record n of the scratch file, so the two must be replaced
    // together.
    v9registers::gScratchBalances = std::move(balances);
    OSErr made = HCreate(0, folder, ScratchName(), kRegisterCreator, FourCC("temp"));
    SmallInt ref = 0;
    if (made == noErr) made = OpenRegisterScratch(ref, fsRdWrPerm);
    if (made == noErr) {
        if (!kept.empty())
            made = ledgerfiles::WriteRecords(ref, kEntryType, kV9RegisterBytes, 0, kept.data(), kept.size());
        // A failed close counts as a failed write, but does not replace an earlier error.
        const OSErr closed = FSClose(ref);
        if (made == noErr) made = closed;
    }
    // An error from reading the register comes before one from making the scratch copy, as it is
    // the earlier cause.
    KeepTheErr(err != noErr ? err : made);
    InitCursor();
}

// ---- Rows ----------------------------------------------------------------------------

void V9REGISTERS_KILLHANDLES(bool) {
    RegViewRec** row = RECONCILER_FIRSTREGVIEW;
    while (row) {
        // The next row must be fetched before its holder is disposed.
        RegViewRec** next = (**row).next;
        DisposeHandle(reinterpret_cast<Handle>(row));
        row = next;
    }
    RECONCILER_FIRSTREGVIEW = nullptr;
}

namespace v9registers {

RegViewRec RowOf(const V9Register& e) {
    RegViewRec r{};
    r.number = e.number;
    r.date = e.date;
    const bool deposit = CARBONSUPPORT_BTST(e.flags, kRegFlagDeposit);
    // A value of -1 marks the column that stays blank. A deposit of 5000 gives payment -1 and
    // deposit 5000, and the drawing code skips the -1.
    r.payment = deposit ? -1 : e.amount;
    r.deposit = deposit ? e.amount : -1;
    // For a row read from the scratch file this is only a first value, which
    // V9REGISTERS_DOWNLOADREGISTER replaces with the saved balance.
    r.balance = newutils::RunningBalance(e);
    r.flags = e.flags;
    r.description = PStr<50>(e.payee);
    r.memo = PStr<50>(e.memo);
    r.next = nullptr;
    return r;
}

// The scroll bar's value is the scratch index of the first visible row. A
// control holds 16-bit values, so the index itself is kept here and the bar
// shows it scaled when the list is longer than that.
std::vector<int64_t> gScratchBalances;
// The exact top row is kept here and the scroll bar follows it. Code that moves the list goes
// through SetTopRow or SetScrollMaximum, which keep the two in step.
LongInt gTopRow = 0;
LongInt gTopMaximum = 0;

LongInt FirstVisibleIndex() { return std::max<LongInt>(0, gTopRow); }
LongInt ScrollMaximum() { return gTopMaximum; }
// The highest top row still shows a full page: 25 entries at 10 lines give 15. A list shorter than
// a page gives 0 and cannot scroll.
LongInt ScrollMaximumFor(LongInt entries) { return std::max<LongInt>(0, entries - RECONCILER_LINESPERPAGE); }

SmallInt ControlValueOf(LongInt top) {
    if (gTopMaximum <= 32767) return SmallInt(top);
    // With a maximum of 65534, row 1000 becomes bar value 500. The product is formed in 64 bits
    // because it can pass the 32-bit range.
    return SmallInt(int64_t(top) * 32767 / gTopMaximum);
}

void SetScrollMaximum(LongInt maximum) {
    gTopMaximum = std::max<LongInt>(0, maximum);
    // When the list gets shorter the top row is pulled back with it, so the view does not start
    // behind the last page.
    gTopRow = std::clamp<LongInt>(gTopRow, 0, gTopMaximum);
    if (!RECONCILER_REGISTERSCROLL) return;
    SetControlMaximum(RECONCILER_REGISTERSCROLL, SmallInt(std::min<LongInt>(gTopMaximum, 32767)));
    SetControlValue(RECONCILER_REGISTERSCROLL, ControlValueOf(gTopRow));
}

void SetTopRow(LongInt top) {
    gTopRow = std::clamp<LongInt>(top, 0, gTopMaximum);
    if (RECONCILER_REGISTERSCROLL) SetControlValue(RECONCILER_REGISTERSCROLL, ControlValueOf(gTopRow));
}

// After the thumb was dragged: the index that the bar's value stands for.
void TakeTopRowFromControl() {
    if (!RECONCILER_REGISTERSCROLL) return;
    const LongInt v = GetControlValue(RECONCILER_REGISTERSCROLL);
    // The reverse of ControlValueOf: with a maximum of 65534, bar value 500 gives row 1000. On
    // such a long list a drag cannot reach each row, while the arrows still move by one because
    // they work on the exact row.
    gTopRow = gTopMaximum <= 32767 ? v : LongInt(int64_t(v) * gTopMaximum / 32767);
    gTopRow = std::clamp<LongInt>(gTopRow, 0, gTopMaximum);
}

}  // namespace v9registers

void V9REGISTERS_DOWNLOADREGISTER() {
    // The old rows go first, so if the scratch file cannot be opened the list is empty rather than
    // out of date.
    V9REGISTERS_KILLHANDLES(false);
    SmallInt ref = 0;
    if (KeepTheErr(OpenRegisterScratch(ref, fsRdPerm)) != noErr) return;
    OSErr err = SetFPos(ref, fsFromStart, v9registers::FirstVisibleIndex() * kV9RegisterBytes);
    RegViewRec** last = nullptr;
    for (SmallInt i = 0; err == noErr && i < RECONCILER_LINESPERPAGE; ++i) {
        V9Register e{};
        LongInt count = kV9RegisterBytes;
        err = PAYROLLVARIABLES_ADJREAD(ref, &count, &e, Str255(std::string(kEntryType)));
        // Reaching the end of the file is the normal way out when fewer entries remain than the
        // page has lines.
        if (err != noErr || count != kV9RegisterBytes) break;
        Handle h = NewHandleClear(sizeof(RegViewRec));
        if (!h) break;
        RegViewRec** row = reinterpret_cast<RegViewRec**>(h);
        **row = v9registers::RowOf(e);
        // The scratch copy holds the source position where the register keeps the
        // balance's high bits: the balance is the one taken when it was made.
        const std::size_t index = std::size_t(v9registers::FirstVisibleIndex()) + std::size_t(i);
        // The saved balances are indexed by scratch position and not by screen line. The bound
        // guards against a file that holds more records than there are balances.
        if (index < v9registers::gScratchBalances.size()) (**row).balance = v9registers::gScratchBalances[index];
        if (last)
            (**last).next = row;
        else
            RECONCILER_FIRSTREGVIEW = row;
        // Keeping the last row lets new rows be added at the end, so the list stays in file order
        // from top to bottom.
        last = row;
    }
    FSClose(ref);
}

LongInt V9REGISTERS_SELECTEDSCRATCHINDEX() {
    if (RECONCILER_REGLINESELECTED <= 0) return -1;
    return v9registers::FirstVisibleIndex() + RECONCILER_REGLINESELECTED - 1;
}

void V9REGISTERS_REBUILDREGISTER() {
    // This refreshes the file and the rows only. The scroll range, selection and screen are left
    // alone, unlike in V9REGISTERS_CHANGESCRATCH.
    V9REGISTERS_CREATESCRATCHREGISTER();
    V9REGISTERS_DOWNLOADREGISTER();
}

namespace v9registers {

WindowPtr RegisterWindow() {
    return RECONCILER_REGISTERWINDOW ? GetDialogWindow(RECONCILER_REGISTERWINDOW) : nullptr;
}

// The rows of the list: below the title row, clear of the scroll bar.
Rect ListRowsArea(SmallInt rightInset) {
    Rect r = RECONCILER_CHECKFRAME;
    r.top = SmallInt(r.top + 14);
    // The inset keeps the scroll bar at the right edge out of the area, so that erasing the rows
    // does not wipe it.
    r.right = SmallInt(r.right - rightInset);
    InsetRect(&r, 1, 1);
    return r;
}

void InvalRowsArea(SmallInt rightInset) {
    if (WindowPtr w = RegisterWindow()) {
        const Rect r = ListRowsArea(rightInset);
        InvalWindowRect(w, &r);
    }
}

void EnableEntryButtons(bool on) {
    if (!RECONCILER_REGISTERWINDOW) return;
    for (DialogItemIndex item : {kVoidItem, kEditEntryItem, kDeleteEntryItem}) {
        // An icon's command is the base plus its dialog item number. HandleMouseDown takes the
        // base off again to find the item.
        const SmallInt command = SmallInt(kIconCommandBase + item);
        on ? MYICONUTILS_ENABLEICON(command) : MYICONUTILS_DISABLEICON(command);
    }
}

}  // namespace v9registers

void V9REGISTERS_CHANGESCRATCH() {
    V9REGISTERS_CREATESCRATCHREGISTER();
    const LongInt entries = V9REGISTERS_ENTRIESINSCRATCH();
    // The range is set after the new copy is counted and before the rows are loaded, because it
    // may move the top row from which they are read.
    v9registers::SetScrollMaximum(v9registers::ScrollMaximumFor(entries));
    V9REGISTERS_DOWNLOADREGISTER();
    v9registers::InvalRowsArea(15);
    // The selection is dropped if its index lies behind the last entry. With 17 entries the
    // highest index is 16, so an index of 17 clears it and turns the entry buttons off.
    if (RECONCILER_REGLINESELECTED > 0 && entries < V9REGISTERS_SELECTEDSCRATCHINDEX() + 1) {
        RECONCILER_REGLINESELECTED = 0;
        v9registers::EnableEntryButtons(false);
    }
}

namespace {
void ResetRegisterWindow() {
    // The reset only forgets the handles and does not dispose them, whereas closing the window
    // disposes them itself.
    RECONCILER_FIRSTREGVIEW = nullptr;
    v9registers::gTopRow = 0;
    v9registers::gTopMaximum = 0;
    v9registers::gScratchBalances.clear();
    RECONCILER_REGISTERWINDOW = nullptr;
    RECONCILER_REGISTERSCROLL = nullptr;
    RECONCILER_CHECKFRAME = Rect{};
    RECONCILER_BALANCEFRAME = Rect{};
    RECONCILER_LITTLEGROWBOX = Rect{};
    RECONCILER_LINESPERPAGE = 10;
    RECONCILER_PIXELSINALINE = 14;
    RECONCILER_REGLINESELECTED = 0;
    RECONCILER_LASTREGCLICK = 0;
    RECONCILER_TICKSPERDOUBLE = 0;
    RECONCILER_REGDONE = false;
    RECONCILER_MAINFULLBALANCE = 0;
    RECONCILER_MAINCLRBALANCE = 0;
    RECONCILER_REGCRITERIA = IncludeCriteria{};
    RECONCILER_THEFIND = FindCriteria{};
}
const GlobalReset kResetRegisterWindow(&ResetRegisterWindow);
}  // namespace

// ---- Drawing ---------------------------------------------------------------------------

namespace {

// Column boundaries from the list's left edge.
constexpr SmallInt kBoundaries[6] = {44, 102, 267, 326, 340, 400};
// The rows start this far below the top of the frame. RowRect, the hit test and the frame's height
// all build on it, and ListRowsArea adds the same 14, so these must change together.
constexpr SmallInt kTitleRow = 14;
constexpr SmallInt kDrawFontSize = 9;

// The six boundaries separate seven columns: number, date, description, payment, cleared mark,
// deposit and balance. They are measured from the frame, so the columns move with it.
SmallInt Boundary(int i) { return SmallInt(RECONCILER_CHECKFRAME.left + kBoundaries[i]); }

void DrawRight(const Str255& text, SmallInt right, SmallInt v) {
    MoveTo(SmallInt(right - StringWidth(text)), v);
    DrawString(text);
}

void DrawCentred(const Str255& text, SmallInt left, SmallInt right, SmallInt v) {
    MoveTo(SmallInt((left + right - StringWidth(text)) / 2), v);
    DrawString(text);
}

void UseTimes() {
    SmallInt family = 0;
    GetFNum(Str255("Times"), &family);
    TextFont(family);
    TextSize(kDrawFontSize);
    TextFace(normal);
}

// The balance box: the three labels and amounts.
void DrawBalances() {
    const Rect& box = RECONCILER_BALANCEFRAME;
    const int64_t full = RECONCILER_MAINFULLBALANCE;
    const int64_t cleared = RECONCILER_MAINCLRBALANCE;
    const int64_t uncleared = full - cleared;
    // Amounts are in cents, so the normal layout holds from -99,999.99 to 999,999.99. One digit
    // more on either balance switches to the wide layout.
    const auto outOfRange = [](int64_t v) { return v > 99999999 || v < -9999999; };
    const bool wide = outOfRange(full) || outOfRange(cleared);
    // In the wide layout the labels end 15 pixels further left and are condensed, which leaves
    // more room for the amounts.
    const SmallInt labelRight = SmallInt((box.left + box.right) / 2 + (wide ? -5 : 10));
    const SmallInt amountRight = SmallInt(box.right - 3);
    const struct {
        const char* label;
        int64_t amount;
        bool condensedLabel;
        bool condensedAmount;
    } lines[3] = {{"Current balance:", full, wide, false},
                  {"Cleared balance:", cleared, wide, false},
                  {"Uncleared balance:", uncleared, true, wide}};
    for (int i = 0; i < 3; ++i) {
        const SmallInt v = SmallInt(box.top + 11 + 10 * i);
        TextFace(lines[i].condensedLabel ? condense : normal);
        DrawRight(Str255(lines[i].label), labelRight, v);
        TextFace(lines[i].condensedAmount ? condense : normal);
        DrawRight(utilities::MoneyText(lines[i].amount), amountRight, v);
    }
    TextFace(normal);
}

void GrayPen() {
    Pattern gray{};
    PenPat(GetQDGlobalsGray(&gray));
}

// The column lines and titles, the title rule and the lines between rows.
void DrawListFrame() {
    const Rect& f = RECONCILER_CHECKFRAME;
    PenNormal();
    for (int i = 0; i < 6; ++i) {
        MoveTo(Boundary(i), f.top);
        LineTo(Boundary(i), SmallInt(f.bottom - 2));
    }
    for (int c = 1; c <= 7; ++c) {
        Str255 title;
        GetIndString(title, v9registers::kColumnTitlesStrings, SmallInt(c));
        // The first column starts at the frame and the last one stops before the scroll bar. Those
        // between lie from boundary c - 2 to c - 1, so title 3 is centred between boundaries 1 and
        // 2.
        const SmallInt left = c == 1 ? f.left : Boundary(c - 2);
        const SmallInt right = c == 7 ? SmallInt(f.right - 16) : Boundary(c - 1);
        DrawCentred(title, left, right, SmallInt(f.top + 11));
    }
    MoveTo(f.left, SmallInt(f.top + kTitleRow));
    LineTo(SmallInt(f.right - 17), SmallInt(f.top + kTitleRow));
}

void DrawRowLines() {
    const Rect& f = RECONCILER_CHECKFRAME;
    GrayPen();
    // Starts at 1 because the line above the first row is the title rule, which DrawListFrame
    // draws.
    for (SmallInt i = 1; i < RECONCILER_LINESPERPAGE; ++i) {
        const SmallInt y = SmallInt(f.top + kTitleRow + i * RECONCILER_PIXELSINALINE);
        MoveTo(SmallInt(f.left + 1), y);
        LineTo(SmallInt(f.right - 17), y);
        // In two-line mode a row is 28 pixels high, so 14 pixels above its lower line is its
        // middle. That line crosses just the description column, where the memo stands below the
        // payee.
        if (RECONCILER_REGCRITERIA.twoLines) {
            MoveTo(SmallInt(Boundary(1) + 1), SmallInt(y - 14));
            LineTo(Boundary(2), SmallInt(y - 14));
        }
    }
    PenNormal();
}

void DrawRows() {
    const Rect& f = RECONCILER_CHECKFRAME;
    const bool limited = RECONCILER_LIMITED();
    const SmallInt lineHeight = RECONCILER_PIXELSINALINE;
    // The first baseline lies 11 pixels below the title rule, and each row adds one row height.
    SmallInt v = SmallInt(f.top + 25);
    for (RegViewRec** h = RECONCILER_FIRSTREGVIEW; h; h = (**h).next) {
        const RegViewRec row = **h;
        const bool isVoid = CARBONSUPPORT_BTST(row.flags, kRegFlagVoid);
        if (CARBONSUPPORT_BTST(row.flags, kRegFlagDeposit))
            ForeColor(blueColor);
        else if (CARBONSUPPORT_BTST(row.flags, kRegFlagWithdrawal))
            ForeColor(redColor);
        else
            ForeColor(blackColor);
        DrawRight(v9registers::NumberText(row.number, row.flags), SmallInt(Boundary(0) - 2), v);
        Str255 date;
        DateString(row.date, shortDate, date);
        DrawRight(date, SmallInt(Boundary(1) - 3), v);
        const Rect textBox{v, SmallInt(Boundary(1) + 4), SmallInt(v + lineHeight), SmallInt(Boundary(2) + 14)};
        Str255 description(row.description);
        // The text is shortened to the width of its box first, so that a long payee or memo does
        // not run across the amount columns.
        UTILITIES_SHRINKSTRING(description, textBox);
        MoveTo(textBox.left, v);
        DrawString(description);
        if (RECONCILER_REGCRITERIA.twoLines) {
            Str255 memo(row.memo);
            UTILITIES_SHRINKSTRING(memo, textBox);
            MoveTo(textBox.left, SmallInt(v + lineHeight / 2));
            DrawString(memo);
        }
        // A void entry shows the word in the column where its amount would stand, so it can still
        // be told whether it was a payment or a deposit.
        if (row.payment != -1) DrawRight(isVoid ? Str255("VOID") : utilities::MoneyText(row.payment), SmallInt(Boundary(3) - 2), v);
        if (row.deposit != -1) DrawRight(isVoid ? Str255("VOID") : utilities::MoneyText(row.deposit), SmallInt(Boundary(5) - 2), v);
        if (CARBONSUPPORT_BTST(row.flags, kRegFlagCleared)) DrawRight(Str255("√"), SmallInt(Boundary(4) - 2), v);
        ForeColor(blackColor);
        // Italic balances warn that some entries may be hidden. The balance is the one from the
        // full register, so the visible rows alone need not add up to it.
        TextFace(limited ? italic : normal);
        DrawRight(utilities::MoneyText(row.balance), SmallInt(f.right - 18), v);
        TextFace(normal);
        v = SmallInt(v + lineHeight);
    }
    ForeColor(blackColor);
}

// Inverting the same rectangle twice restores it, so this both draws and removes the highlight. It
// must run after the rows are drawn, and once for each change.
void InvertSelectedRow() {
    if (RECONCILER_REGLINESELECTED <= 0) return;
    const Rect r = v9registers::RowRect(RECONCILER_REGLINESELECTED);
    InvertRect(&r);
}

// The rows area drawn anew at once (after scrolling).
void RedrawRowsNow() {
    WindowPtr w = v9registers::RegisterWindow();
    if (!w) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(w);
    // The area matches the one that the scrolling code has just marked for update, so the
    // validation at the end cancels that request.
    const Rect area = v9registers::ListRowsArea(16);
    EraseRect(&area);
    UseTimes();
    DrawListFrame();
    DrawRowLines();
    DrawRows();
    InvertSelectedRow();
    UseThemeFont(kThemeSystemFont, smSystemScript);
    // Without this the next update event would draw the same rows a second time.
    ValidWindowRect(w, &area);
    SetPort(saved);
}

}  // namespace

namespace v9registers {

Str255 NumberText(LongInt number, LongInt flags) {
    // A positive check number wins over the flags. Otherwise the first flag set in this order
    // gives the text, and an entry with neither shows nothing.
    if (number > 0) {
        Str255 s;
        NumToString(number, s);
        return s;
    }
    if (CARBONSUPPORT_BTST(flags, kRegFlagDirectDeposit)) return Str255("DD");
    if (CARBONSUPPORT_BTST(flags, kRegFlagEFTPS)) return Str255("EFTPS");
    if (CARBONSUPPORT_BTST(flags, kRegFlagEFiled)) return Str255("Efiled");
    return Str255();
}
Str255 NumberText(const V9Register& entry) { return NumberText(entry.number, entry.flags); }

Rect RowRect(SmallInt row) {
    Rect r = RECONCILER_CHECKFRAME;
    r.top = SmallInt(r.top + kTitleRow + (row - 1) * RECONCILER_PIXELSINALINE);
    // The extra pixel makes up for part of the inset. With the frame's top at 100 and rows of 14,
    // row 2 runs from 128 to 143 and, after the inset, from 129 to 142.
    r.bottom = SmallInt(r.top + RECONCILER_PIXELSINALINE + 1);
    r.right = SmallInt(r.right - 15);
    InsetRect(&r, 1, 1);
    return r;
}

void SelectRow(SmallInt row) {
    WindowPtr w = RegisterWindow();
    if (row == RECONCILER_REGLINESELECTED) return;
    if (w) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(w);
        // The old highlight must be removed while the old line number is still stored. The second
        // call then draws the highlight for the new one, and row 0 draws none.
        InvertSelectedRow();
        RECONCILER_REGLINESELECTED = row;
        InvertSelectedRow();
        SetPort(saved);
    } else {
        RECONCILER_REGLINESELECTED = row;
    }
    EnableEntryButtons(row > 0);
}

}  // namespace v9registers

bool RECONCILER_LIMITED() {
    const IncludeCriteria& c = RECONCILER_REGCRITERIA;
    // Two-line mode is not tested, as it changes the layout and hides nothing. The low bit of each
    // limit word tells whether that limit is switched on.
    if (c.hideCleared || c.hideUncleared || c.hidePaychecks || c.hideDeposits || c.hideWithdrawals) return true;
    for (LongInt word : {c.amountWord, c.dateWord, c.numberWord, c.descWord, c.memoWord})
        if (word & 1) return true;
    return false;
}

void RECONCILER_UPDATEREGISTERVIEW() {
    WindowPtr w = v9registers::RegisterWindow();
    if (!w) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(w);
    ThemeDrawingState state = nullptr;
    GetThemeDrawingState(&state);
    // Drawing between BeginUpdate and EndUpdate is clipped to the part that needs it, and the
    // request is cleared. Leaving it out would bring the update event back again and again.
    BeginUpdate(w);
    DrawControls(w);
    DrawDialog(RECONCILER_REGISTERWINDOW);
    MYICONUTILS_UPDATEWINDOWICONS(w);
    PenNormal();
    PenSize(2, 2);
    FrameRect(&RECONCILER_BALANCEFRAME);
    PenNormal();
    FrameRect(&RECONCILER_CHECKFRAME);
    MoveTo(0, SmallInt(RECONCILER_CHECKFRAME.top - 7));
    LineTo(RECONCILER_CHECKFRAME.right, SmallInt(RECONCILER_CHECKFRAME.top - 7));
    UseTimes();
    DrawBalances();
    DrawListFrame();
    DrawRowLines();
    DrawRows();
    PaintRect(&RECONCILER_LITTLEGROWBOX);
    // The highlight comes after the rows because it inverts the pixels already on the screen.
    InvertSelectedRow();
    UseThemeFont(kThemeSystemFont, smSystemScript);
    EndUpdate(w);
    if (state) SetThemeDrawingState(state, true);
    SetPort(saved);
}

// ---- Scrolling, selection and layout ----------------------------------------------------

void V9REGISTERS_REGISTERSCROLLTEXT(ControlHandle, SmallInt part) {
    const LongInt top = v9registers::FirstVisibleIndex();
    const LongInt maximum = v9registers::ScrollMaximum();
    LongInt step = 0;
    switch (part) {
    case kControlUpButtonPart: step = -1; break;
    case kControlDownButtonPart: step = 1; break;
    // A page step is one row less than a page, so one row stays in view as an anchor: with 10
    // lines the list moves by 9.
    case kControlPageUpPart: step = -(RECONCILER_LINESPERPAGE - 1); break;
    case kControlPageDownPart: step = RECONCILER_LINESPERPAGE - 1; break;
    default: return;
    }
    // At either end nothing is loaded or drawn, which avoids flicker while the button is held
    // down.
    if ((step < 0 && top <= 0) || (step > 0 && top >= maximum)) return;
    v9registers::SetTopRow(top + step);
    V9REGISTERS_DOWNLOADREGISTER();
    v9registers::InvalRowsArea(16);
    // This runs as the action of TrackControl while the mouse is held, when the event loop is not
    // handling updates, so the rows must be drawn at once.
    RedrawRowsNow();
}

// The point must already be relative to the list frame, as V9REGISTERS_SELECTREGLINE makes it.
bool V9REGISTERS_CLICKINHEADER(Point where) { return where.v <= kTitleRow; }

bool V9REGISTERS_SELECTREGLINE(Point where) {
    Point p = where;
    p.h = SmallInt(p.h - RECONCILER_CHECKFRAME.left);
    p.v = SmallInt(p.v - RECONCILER_CHECKFRAME.top);
    if (V9REGISTERS_CLICKINHEADER(p)) return false;
    const SmallInt lineHeight = std::max<SmallInt>(1, RECONCILER_PIXELSINALINE);
    // With rows of 14, a click 45 pixels below the frame's top gives (45 - 14) / 14 + 1 = 3. The
    // minimum height of 1 above keeps the division valid.
    SmallInt row = SmallInt((p.v - kTitleRow) / lineHeight + 1);
    // A click below the last entry becomes row 0 and clears the selection. With 12 entries and top
    // row 5 there are 7 rows, so row 8 turns into 0.
    if (V9REGISTERS_ENTRIESINSCRATCH() - v9registers::FirstVisibleIndex() < row) row = 0;
    const LongWord now = LongWord(TickCount());
    bool doubleClick = false;
    if (row == RECONCILER_REGLINESELECTED)
        doubleClick = row > 0 && RECONCILER_LASTREGCLICK + RECONCILER_TICKSPERDOUBLE > now;
    else
        v9registers::SelectRow(row);
    RECONCILER_LASTREGCLICK = now;
    return doubleClick;
}

namespace {
SmallInt ContentHeight() {
    WindowPtr w = v9registers::RegisterWindow();
    if (!w) return 0;
    Rect r{};
    GetWindowPortBounds(w, &r);
    return SmallInt(r.bottom - r.top);
}
SmallInt RowsForHeight(SmallInt height) {
    // The list gets the height left after 208 pixels, less one row. A window 500 high with rows of
    // 14 gives 292 / 14 = 20, so 19 rows.
    return SmallInt((height - 208) / std::max<SmallInt>(1, RECONCILER_PIXELSINALINE) - 1);
}
}  // namespace

// Tells whether the window fits an odd number of rows at the current row height, the row that
// halving for two-line mode loses.
bool V9REGISTERS_EXTRALINE() { return RowsForHeight(ContentHeight()) % 2 != 0; }

void V9REGISTERS_FIXUPREGCTLS() {
    WindowPtr w = v9registers::RegisterWindow();
    if (!w) return;
    Rect content{};
    GetWindowPortBounds(w, &content);
    // The row count comes first, since the frame, the scroll bar's height, the scroll range and
    // the loading of rows depend on it.
    RECONCILER_LINESPERPAGE = std::max<SmallInt>(1, RowsForHeight(SmallInt(content.bottom - content.top)));
    // The frame ends exactly below the last full row, so no partial row shows, whatever the
    // window's height.
    RECONCILER_CHECKFRAME.bottom =
        SmallInt(RECONCILER_CHECKFRAME.top + kTitleRow + RECONCILER_LINESPERPAGE * RECONCILER_PIXELSINALINE);
    RECONCILER_LITTLEGROWBOX =
        Rect{SmallInt(content.bottom - 7), SmallInt(content.right - 7), content.bottom, content.right};
    if (RECONCILER_REGISTERSCROLL)
        SizeControl(RECONCILER_REGISTERSCROLL, 16, SmallInt(RECONCILER_LINESPERPAGE * RECONCILER_PIXELSINALINE));
    v9registers::SetScrollMaximum(v9registers::ScrollMaximumFor(V9REGISTERS_ENTRIESINSCRATCH()));
    V9REGISTERS_DOWNLOADREGISTER();
}

void V9REGISTERS_SETCRITERIABUTTONS() {
    DialogPtr d = RECONCILER_REGISTERWINDOW;
    if (!d) return;
    const IncludeCriteria& c = RECONCILER_REGCRITERIA;
    using namespace v9registers;
    // The first five boxes say "show" while the criteria say "hide", hence the negation. The boxes
    // for two lines and voids carry their option directly.
    utilities::SetCheckBox(d, kShowClearedItem, !c.hideCleared);
    utilities::SetCheckBox(d, kShowUnclearedItem, !c.hideUncleared);
    utilities::SetCheckBox(d, kShowPaychecksItem, !c.hidePaychecks);
    utilities::SetCheckBox(d, kShowDepositsItem, !c.hideDeposits);
    utilities::SetCheckBox(d, kShowWithdrawalsItem, !c.hideWithdrawals);
    utilities::SetCheckBox(d, kTwoLinesItem, c.twoLines);
    utilities::SetCheckBox(d, kAmountLimitItem, c.amountWord & 1);
    utilities::SetCheckBox(d, kDateLimitItem, c.dateWord & 1);
    utilities::SetCheckBox(d, kNumberLimitItem, c.numberWord & 1);
    utilities::SetCheckBox(d, kDescriptionLimitItem, c.descWord & 1);
    utilities::SetCheckBox(d, kMemoLimitItem, c.memoWord & 1);
    utilities::SetCheckBox(d, kVoidsOnlyItem, c.voidsOnly);
}

// ---- Window size memory ----------------------------------------------------------------------

namespace {
constexpr ResType kWindowSizeType = FourCC("Wsze");
constexpr const char* kWindowSizeTypeName = "WSizeHndl";
#pragma pack(push, 2)
// This is the stored form of the resource, so the field order and the packing must not change.
struct WSizeRec {
    SmallInt height;
    SmallInt width;
};
#pragma pack(pop)
static_assert(sizeof(WSizeRec) == 4);

Rect DragArea() {
    Rect r{};
    GetRegionBounds(GetGrayRgn(), &r);
    return r;
}
}  // namespace

bool V9REGISTERS_RETRIEVEWSIZE(SmallInt id, SmallInt& height, SmallInt& width) {
    height = 0;
    width = 0;
    newprefs::PayDefaultsFork fork;
    if (!fork.ok()) return false;
    if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kWindowSizeType, id, Str255(kWindowSizeTypeName))) {
        WSizeRec size{};
        // A resource that is too short is not copied. The size then stays zero and the function
        // reports that there is none.
        if (GetHandleSize(h) >= Size(sizeof size)) std::memcpy(&size, *h, sizeof size);
        ReleaseResource(h);
        const Rect area = DragArea();
        // A size that no longer fits the desktop becomes 0, which makes the result false. On a
        // desktop 1000 pixels high, 960 is accepted and 961 is not.
        height = size.height > area.bottom - area.top - 40 ? 0 : size.height;
        width = size.width > area.right - area.left ? 0 : size.width;
    }
    return height > 0 && width > 0;
}

void V9REGISTERS_SAVEWINDOWSIZE(DialogPtr dialog, SmallInt id, const Str255& name) {
    if (!dialog) return;
    Rect r{};
    GetWindowPortBounds(GetDialogWindow(dialog), &r);
    const WSizeRec size{SmallInt(r.bottom - r.top), SmallInt(r.right - r.left)};
    newprefs::PayDefaultsFork fork;
    if (!fork.ok()) return;
    const std::string n(name.bytes());
    KeepTheErr(newprefs::PutResource(kWindowSizeType, id, n.c_str(), &size, sizeof size, kWindowSizeTypeName));
}

// ---- The window and its event loop ----------------------------------------------------------

namespace {

struct IconSpec {
    DialogItemIndex item;
    SmallInt icon;
    const char* label;
};
constexpr IconSpec kIcons[] = {
    {v9registers::kFindItem, 1500, "Find"},          {v9registers::kVoidItem, 9403, "Void"},
    {v9registers::kEditEntryItem, 1201, "Edit Entry"}, {v9registers::kDeleteEntryItem, 138, "Delete Entry"},
    {v9registers::kReconcileItem, 1505, "Reconcile"}, {v9registers::kPrintItem, 1406, "Print"},
};
constexpr DialogItemIndex kSeparatorItems[] = {25, 26};
// Filled when the window opens and emptied when it closes, after the controls have been disposed.
std::vector<ControlHandle> gSeparators;

void InvalWhole() {
    WindowPtr w = v9registers::RegisterWindow();
    if (!w) return;
    Rect r{};
    GetWindowPortBounds(w, &r);
    InvalWindowRect(w, &r);
}

void SetControlFonts(DialogPtr d) {
    ControlFontStyleRec style{};
    style.flags = kControlUseSizeMask;
    style.size = 10;
    for (DialogItemIndex item = 1; item <= 13; ++item) {
        ControlHandle c = nullptr;
        // Items that are not controls give an error here and are passed over.
        if (GetDialogItemAsControl(d, item, &c) == noErr && c) SetControlFontStyle(c, &style);
    }
    ControlHandle c = nullptr;
    if (GetDialogItemAsControl(d, v9registers::kVoidsOnlyItem, &c) == noErr && c) SetControlFontStyle(c, &style);
}

// Two-line mode on or off, keeping the list's height.
void SwitchTwoLines(bool on) {
    RECONCILER_REGCRITERIA.twoLines = on;
    if (on) {
        // The list keeps at least one row. 19 rows of 14 pixels become 9 rows of 28.
        RECONCILER_LINESPERPAGE = std::max<SmallInt>(1, SmallInt(RECONCILER_LINESPERPAGE / 2));
        RECONCILER_PIXELSINALINE = 28;
    } else {
        // The row height must be set back before V9REGISTERS_EXTRALINE is asked, because that
        // counts rows by the current height. In a window that fits 19 rows, 9 then becomes 9 * 2 +
        // 1 = 19.
        RECONCILER_PIXELSINALINE = 14;
        RECONCILER_LINESPERPAGE = SmallInt(RECONCILER_LINESPERPAGE * 2 + (V9REGISTERS_EXTRALINE() ? 1 : 0));
    }
    // The line numbers stand for other entries once the row height changes, so the selection
    // cannot be kept.
    RECONCILER_REGLINESELECTED = 0;
    v9registers::EnableEntryButtons(false);
    InvalWhole();
}

void Grow(WindowPtr w, Point where) {
    const Rect area = DragArea();
    // The rectangle holds the smallest and largest sizes. The width limits lie one pixel apart, so
    // in effect only the height can be dragged.
    const Rect limits{v9registers::kMinimumHeight, v9registers::kMinimumWidth, area.bottom,
                      SmallInt(v9registers::kMinimumWidth + 1)};
    const long size = GrowWindow(w, where, &limits);
    if (size == 0) return;
    Rect before{};
    GetWindowPortBounds(w, &before);
    // GrowWindow returns the new height in the high 16 bits and the width in the low ones. Only
    // the height is used, and a result of 0 means the size did not change.
    const SmallInt height = SmallInt((size >> 16) & 0xFFFF);
    SizeWindow(w, SmallInt(before.right - before.left), height, true);
    V9REGISTERS_FIXUPREGCTLS();
    Rect r{};
    GetWindowPortBounds(w, &r);
    r.top = 208;
    InvalWindowRect(w, &r);
    InvalWindowRect(w, &RECONCILER_CHECKFRAME);
}

// A click in the list: the scroll bar or a row.
void ClickInList(WindowPtr w, Point local) {
    ControlHandle control = nullptr;
    const ControlPartCode part = FindControl(local, w, &control);
    if (control && control == RECONCILER_REGISTERSCROLL) {
        if (part == kControlIndicatorPart) {
            // The thumb is tracked without an action, so the list moves once, after it is let go.
            // The arrows and page areas use the action routine and scroll while the button is
            // held.
            TrackControl(control, local, nullptr);
            v9registers::TakeTopRowFromControl();
            V9REGISTERS_DOWNLOADREGISTER();
            v9registers::InvalRowsArea(16);
            RedrawRowsNow();
        } else if (part != kControlNoPart) {
            TrackControl(control, local, NewControlActionUPP(&V9REGISTERS_REGISTERSCROLLTEXT));
        }
        return;
    }
    if (V9REGISTERS_SELECTREGLINE(local) && RECONCILER_REGLINESELECTED > 0) {
        // A double click edits the row.
        const LongInt index = V9REGISTERS_SELECTEDSCRATCHINDEX();
        // The editor takes a 16-bit index, so an entry beyond 32767 is not opened, as the cast
        // would turn it into another one.
        if (index >= 0 && index <= 32767 && V9CHECKEDIT_EDITENTRY(SmallInt(index), false, false))
            V9REGISTERS_CHANGESCRATCH();
    }
}

Point ToLocal(WindowPtr w, Point global) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // GlobalToLocal converts for the current port, so the window's port is set for the call and
    // the old one put back.
    SetPortWindowPort(w);
    GlobalToLocal(&global);
    SetPort(saved);
    return global;
}

void HandleMouseDown(EventRecord& event) {
    WindowPtr w = v9registers::RegisterWindow();
    WindowPtr hit = nullptr;
    const WindowPartCode part = FindWindow(event.where, &hit);
    if (part == inMenuBar) {
        UTILITIES_HANDLEMMMDOWN(event, RECONCILER_REGISTERWINDOW);
        return;
    }
    if (hit != w) return;
    switch (part) {
    case inDrag:
        DragWindow(w, event.where, &GLOBALVARIABLES_DRAGRECT);
        SelectWindow(w);
        return;
    case inGoAway:
        if (TrackGoAway(w, event.where)) RECONCILER_REGDONE = true;
        return;
    case inGrow: Grow(w, event.where); return;
    case inContent: break;
    default: return;
    }
    // A click in the window while it lies behind another only brings it forward, and does not also
    // press a button or select a row.
    if (w != FrontNonFloatingWindow()) {
        SelectWindow(w);
        return;
    }
    SmallInt command = 0;
    Point where = event.where;
    // The icons are tried first and take the click in global coordinates. The grow box and the
    // list, which the code draws itself, come next, and what remains goes to the dialog.
    if (MYICONUTILS_CHECKICONCLICK(command, where, w)) {
        v9registers::DoItem(DialogItemIndex(command - v9registers::kIconCommandBase), event.modifiers);
        return;
    }
    const Point local = ToLocal(w, event.where);
    if (PtInRect(local, &RECONCILER_LITTLEGROWBOX)) {
        Grow(w, event.where);
        return;
    }
    if (PtInRect(local, &RECONCILER_CHECKFRAME)) {
        ClickInList(w, local);
        return;
    }
    DialogPtr dialog = nullptr;
    DialogItemIndex item = 0;
    if (DialogSelect(&event, &dialog, &item) && dialog == RECONCILER_REGISTERWINDOW)
        v9registers::DoItem(item, event.modifiers);
}

void HandleEvent(EventRecord& event) {
    WindowPtr w = v9registers::RegisterWindow();
    switch (event.what) {
    case keyDown:
    case autoKey: {
        // Keys without the Command key are dropped, so typing does not reach the dialog.
        if (!(event.modifiers & cmdKey)) return;
        const uint8_t c = uint8_t(event.message & charCodeMask);
        if (c == 'g' || c == 'G') V9REGISTERS_FINDENTRY(true);
        if (c == 'f' || c == 'F') V9REGISTERS_FINDENTRY(false);
        if (c == 'w' || c == 'W') RECONCILER_REGDONE = true;
        return;
    }
    case updateEvt:
        // Updates for other windows must be passed on, because this loop takes all events while
        // the register is open.
        if (EventWindow(event) == w)
            RECONCILER_UPDATEREGISTERVIEW();
        else
            DotheUpdate(event);
        return;
    case activateEvt:
        if (EventWindow(event) == w) InvalWhole();
        return;
    case osEvt:
        // The high byte of the message tells the kind of system event, and the resume flag tells
        // coming to the front from going to the back.
        if (((event.message >> 24) & 0xFF) == suspendResumeMessage && (event.message & resumeFlag))
            CARBONSUPPORT_MAKEMETHEFRONTPROCESS();
        return;
    case mouseDown: HandleMouseDown(event); return;
    default: return;
    }
}

void Toggle(DialogItemIndex item, bool& option, bool hideWhenOff) {
    utilities::ToggleCheckBox(RECONCILER_REGISTERWINDOW, item);
    // The state is read back from the box after the toggle. For a "show" box the stored option is
    // the opposite: switching the box off sets the hide flag.
    const bool on = utilities::CheckBoxOn(RECONCILER_REGISTERWINDOW, item);
    option = hideWhenOff ? !on : on;
}

LongInt LimitWord(DialogItemIndex item) {
    const IncludeCriteria& c = RECONCILER_REGCRITERIA;
    switch (item) {
    case v9registers::kAmountLimitItem: return c.amountWord;
    case v9registers::kDateLimitItem: return c.dateWord;
    case v9registers::kNumberLimitItem: return c.numberWord;
    case v9registers::kDescriptionLimitItem: return c.descWord;
    default: return c.memoWord;
    }
}

MenuRef FileMenu() { return GetMenuHandle(kFileMenu); }

}  // namespace

void v9registers::DoItem(DialogItemIndex item, EventModifiers modifiers) {
    IncludeCriteria& c = RECONCILER_REGCRITERIA;
    DialogPtr d = RECONCILER_REGISTERWINDOW;
    // Cases that leave with break changed a display option and share the rebuild at the end. Those
    // that return have done their own refreshing or need none.
    switch (item) {
    case kDoneItem: RECONCILER_REGDONE = true; return;
    case kShowClearedItem: Toggle(item, c.hideCleared, true); break;
    case kShowUnclearedItem: Toggle(item, c.hideUncleared, true); break;
    case kShowPaychecksItem: Toggle(item, c.hidePaychecks, true); break;
    case kShowDepositsItem: Toggle(item, c.hideDeposits, true); break;
    case kShowWithdrawalsItem: Toggle(item, c.hideWithdrawals, true); break;
    case kVoidsOnlyItem: Toggle(item, c.voidsOnly, false); break;
    case kTwoLinesItem: {
        utilities::ToggleCheckBox(d, item);
        SwitchTwoLines(utilities::CheckBoxOn(d, item));
        break;
    }
    case kAmountLimitItem:
    case kDateLimitItem:
    case kNumberLimitItem:
    case kDescriptionLimitItem:
    case kMemoLimitItem:
        if (V9REGISTERS_GETLIMITCRITERIA(item)) V9REGISTERS_CHANGESCRATCH();
        // The box is set from the stored limit and not toggled, so it stays right when the limit
        // window is left without a change.
        utilities::SetCheckBox(d, item, (LimitWord(item) & 1) != 0);
        InvalWhole();
        return;
    case kFindItem: V9REGISTERS_FINDENTRY(false); return;
    case kVoidItem: V9REGISTERS_VOIDENTRY(); return;
    case kNewEntryItem:
        // An index of -1 stands for a new entry, while an edit passes the selected scratch index.
        if (V9CHECKEDIT_EDITENTRY(-1, false, false)) V9REGISTERS_CHANGESCRATCH();
        InvalWhole();
        return;
    case kEditEntryItem: {
        const LongInt index = V9REGISTERS_SELECTEDSCRATCHINDEX();
        if (index < 0 || index > 32767) return;
        if (V9CHECKEDIT_EDITENTRY(SmallInt(index), false, false)) V9REGISTERS_CHANGESCRATCH();
        InvalWhole();
        return;
    }
    case kDeleteEntryItem: V9REGISTERS_DELETEENTRY(); return;
    case kReconcileItem:
        RECONCILER_RECONCILE();
        // The copy is rebuilt without asking for a result, so that cleared marks set while
        // reconciling show up in the rows and in the cleared balance.
        V9REGISTERS_CHANGESCRATCH();
        InvalWhole();
        return;
    case kPrintItem:
        if (modifiers & optionKey)
            V9REGISTERS_EXPORTREGISTER();
        else
            V9REGISTERS_PRINTREGISTER();
        return;
    default: return;
    }
    V9REGISTERS_CHANGESCRATCH();
    InvalWhole();
}

void ViewRegister() {
    if (RECONCILER_REGISTERWINDOW) return;
    MenuRef fileMenu = FileMenu();
    // Quit stays off while the event loop below runs, so each way out from here on must switch it
    // on again.
    if (fileMenu) DisableMenuItem(fileMenu, kQuitItem);
    RECONCILER_TICKSPERDOUBLE = LongWord(GetDblTime());
    RECONCILER_LASTREGCLICK = LongWord(TickCount());
    RECONCILER_LINESPERPAGE = 10;
    RECONCILER_REGLINESELECTED = 0;
    RECONCILER_REGDONE = false;
    V9REGISTERS_KILLHANDLES(false);
    // The list opens from a clean position; the scroll range is worked out only once the scratch
    // copy exists and its entries can be counted.
    v9registers::gTopRow = 0;
    v9registers::gTopMaximum = 0;
    V9REGISTERS_GETFINDERPREFS();
    V9REGISTERS_CREATESCRATCHREGISTER();

    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    DialogPtr d = GetNewDialog(v9registers::kRegisterDialog, nullptr, kFirstWindowOfClass);
    if (!d) {
        // The scratch copy is already on disk at this point, so giving up without a window must
        // remove it.
        HDelete(0, newutils::RegistersFolder(), ScratchName());
        if (fileMenu) EnableMenuItem(fileMenu, kQuitItem);
        return;
    }
    RECONCILER_REGISTERWINDOW = d;
    WindowPtr w = GetDialogWindow(d);
    SetPortWindowPort(w);
    SetDialogDefaultItem(d, v9registers::kDoneItem);
    SetControlFonts(d);
    gSeparators.clear();
    for (DialogItemIndex item : kSeparatorItems) {
        // The dialog items serve as placeholders: their rectangles place the real controls, and
        // the items themselves are hidden. The list, the scroll bar and the balance box below work
        // the same way.
        const Rect r = platform::DialogItemRect(d, item);
        HideDialogItem(d, item);
        gSeparators.push_back(NewControl(w, &r, Str255(), true, 0, 0, 0, kControlSeparatorLineProc, 0));
    }
    for (const IconSpec& i : kIcons)
        MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(d, i.icon, i.item, Str255(i.label),
                                                 SmallInt(v9registers::kIconCommandBase + i.item));

    SmallInt height = 0, width = 0;
    // A remembered size is raised to the minimum if it is smaller. Without a usable one the window
    // keeps the size from the dialog resource.
    if (V9REGISTERS_RETRIEVEWSIZE(128, height, width))
        SizeWindow(w, std::max(width, v9registers::kMinimumWidth), std::max(height, v9registers::kMinimumHeight),
                   true);
    Rect content{};
    GetWindowPortBounds(w, &content);
    RECONCILER_LITTLEGROWBOX =
        Rect{SmallInt(content.bottom - 7), SmallInt(content.right - 7), content.bottom, content.right};
    SetWTitle(w, newutils::CurrentRegisterName());
    RECONCILER_BALANCEFRAME = platform::DialogItemRect(d, v9registers::kBalanceBoxItem);
    const Rect scrollRect = platform::DialogItemRect(d, v9registers::kScrollBarItem);
    RECONCILER_CHECKFRAME = platform::DialogItemRect(d, v9registers::kListItem);
    for (DialogItemIndex item : {v9registers::kBalanceBoxItem, v9registers::kScrollBarItem, v9registers::kListItem})
        HideDialogItem(d, item);

    RECONCILER_PIXELSINALINE = RECONCILER_REGCRITERIA.twoLines ? 28 : 14;
    RECONCILER_REGISTERSCROLL = NewControl(w, &scrollRect, Str255(), true, 0, 0, 0, scrollBarProc, 0);
    // The list opens at its end, on the newest entries.
    v9registers::SetScrollMaximum(v9registers::ScrollMaximumFor(V9REGISTERS_ENTRIESINSCRATCH()));
    v9registers::SetTopRow(v9registers::ScrollMaximum());
    V9REGISTERS_SETCRITERIABUTTONS();
    v9registers::EnableEntryButtons(false);
    // The list's height follows the window's (and the line height).
    V9REGISTERS_FIXUPREGCTLS();
    // The range was first computed for 10 lines, and V9REGISTERS_FIXUPREGCTLS may have changed
    // that. With 50 entries and 8 lines the end moves from row 40 to 42, so the list is sent to
    // its end again and the rows are reloaded.
    v9registers::SetTopRow(v9registers::ScrollMaximum());
    V9REGISTERS_DOWNLOADREGISTER();
    ShowWindow(w);
    SelectWindow(w);
    InvalWhole();

    // Its loop serves the Edit menu on the register's fields.
    platform::ServeMenusIn(w, {kEditMenuID, kMainEditMenuID});
    // ViewRegister does not return until the Done button, the close box or Command-W sets the
    // flag, so the caller waits as for a modal window.
    while (!RECONCILER_REGDONE) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        HandleEvent(event);
    }

    // The size must be saved while the dialog still exists, since it is measured from the window.
    V9REGISTERS_SAVEWINDOWSIZE(d, 128, Str255("Register"));
    V9REGISTERS_KILLHANDLES(false);
    for (ControlHandle c : gSeparators)
        if (c) DisposeControl(c);
    gSeparators.clear();
    // The controls made by hand are disposed before the dialog that holds them, and the global is
    // cleared so that later calls skip the bar.
    if (RECONCILER_REGISTERSCROLL) DisposeControl(RECONCILER_REGISTERSCROLL);
    RECONCILER_REGISTERSCROLL = nullptr;
    MYICONUTILS_KILLICONS(w);
    DisposeDialog(d);
    // Clearing the window lets ViewRegister open it again, and makes helpers such as InvalRowsArea
    // do nothing in the meantime.
    RECONCILER_REGISTERWINDOW = nullptr;
    RECONCILER_REGLINESELECTED = 0;
    V9REGISTERS_SAVEFINDERPREFS();
    KeepTheErr(HDelete(0, newutils::RegistersFolder(), ScratchName()));
    if (fileMenu) EnableMenuItem(fileMenu, kQuitItem);
    SetPort(savedPort);
}
