// The loan's fields in the HR tab, the ledger window with its entry editor,
// and payroll advances.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainMenus.h"
#include "benefits/BenefitFiles.h"
#include "benefits/LoanManager.h"
#include "company/DiskUtils.h"
#include "layout/TemplateFiles.h"
#include "ledgers/NewUtilsRegisters.h"
#include "payrun/LedgerUtils.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/Events.h"
#include "platform/Fonts.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Platform.h"
#include "platform/Snapshot.h"
#include "platform/Windows.h"
#include "storage/PayrollVariables.h"
#include "storage/PostingJournal.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"

namespace {

using namespace loanmanager;
using utilities::DialogItemString;
using utilities::SetDialogItemString;

constexpr SmallInt kLedgerDialog = 19101;
constexpr SmallInt kEntryDialog = 19102;
constexpr SmallInt kAdvanceDialog = 19100;
// The ID of the temporary menu of check forms. It is needed again to take the menu out of the menu
// list when the dialog closes.
constexpr SmallInt kAdvanceFormsMenu = 19103;
// Index into GLOBALVARIABLES_ALTVREFS of the folder that the check forms are read from.
constexpr SmallInt kCheckFormsFolderSlot = 4;
// Asks both questions here, the deletion of an entry and the advance without a repaying deduction.
// In both, item 1 means do not go on.
constexpr SmallInt kQuestionAlert = 1059;

// Shifted as unsigned, since bit 31 (lmVoided) does not fit a signed shift.
LongInt Bit(int n) { return LongInt(uint32_t(1) << n); }
bool HasBit(LongInt word, int n) { return (uint32_t(word) >> n) & 1u; }

// Gives a plain pointer into the held handle, or nil when nothing is held. Loading or emptying the
// loan manager replaces that handle, so a pointer taken earlier must not be used afterwards.
LMDataRec* Held() {
    LMDataHndl h = LOANMANAGER_G_LMGLOBALS.data;
    return h ? *h : nullptr;
}

Str255 Fixed(LongInt value, SmallInt decimals) {
    Str255 text;
    UTILITIES_DOLLARTOSTRING(value, text, decimals);
    return text;
}
// A rate or hours field's value: two decimals, more only where they count.
Str255 FieldText(LongInt value, SmallInt decimals) {
    Str255 text;
    UTILITIES_DOLLARTOFIELDTEXT(value, text, decimals);
    return text;
}

// A typed number the fields take, read strictly with that many decimals
// (blanks around it are ignored); an empty field reads as 0.
bool Readable(const Str255& text, SmallInt decimals) {
    // Blank text passes, so a caller that needs a value must test the converted number as well, as
    // the advance dialog does with its "<= 0" tests.
    std::string s(text.bytes());
    if (s.find_first_not_of(' ') == std::string::npos) return true;
    LongInt value = 0;
    return utilities::ReadFixedPoint(text, decimals, value);
}

ControlHandle ItemControl(DialogPtr dialog, DialogItemIndex item) {
    // Gives nil for a missing dialog or an item that is not a control; callers test this and then
    // leave the matching value as it is.
    ControlHandle c = nullptr;
    if (!dialog || GetDialogItemAsControl(dialog, item, &c) != noErr) return nullptr;
    return c;
}

void EnableField(DialogPtr dialog, DialogItemIndex item, bool on) { utilities::EnableDialogItem(dialog, item, on); }

}  // namespace

// ---- The HR tab's loan fields -------------------------------------------------------------

LongInt loanmanager::RepaidAmount(LongInt loanAmount, LongInt balance) {
    // Subtracted in 64 bits and then limited. 500000 lent with 320000 owed gives 180000; nothing
    // lent with 12000 owed gives -12000, which becomes 0.
    return LongInt(std::clamp<int64_t>(int64_t(loanAmount) - balance, 0, INT32_MAX));
}

void LOANMANAGER_LOADLMDIALOG(DialogPtr dialog, SmallInt first) {
    const LMDataRec* s = Held();
    if (!s || !dialog) return;
    // The loan group sits inside a larger dialog, so its items are counted from the group's first:
    // with first 40, kFeeBox is item 48.
    auto item = [first](SmallInt offset) { return DialogItemIndex(first + offset); };
    utilities::SetCheckBox(dialog, item(kFeeBox), HasBit(s->flags, lmFeeOn));
    utilities::SetCheckBox(dialog, item(kInterestBox), HasBit(s->flags, lmInterestOn));
    if (ControlHandle popup = ItemControl(dialog, item(kDeductionPopup))) {
        // The stored value is the deduction's index + 1, or -1 for none. None becomes menu item 1,
        // and the first deduction (stored as 1) becomes item 3. LOANMANAGER_SAVELMDIALOG takes the
        // same 2 off again, so the two must change together.
        const SmallInt value = SmallInt(s->deductionIndex + 2);
        // A control limits its value to its maximum. Without raising it, a higher choice would be
        // cut down here, and the next save would store another deduction.
        if (GetControlMaximum(popup) < value) SetControlMaximum(popup, value);
        SetControlValue(popup, value);
    }
    SetDialogItemString(dialog, item(kPaymentField), Fixed(s->paymentAmount, 2));
    SetDialogItemString(dialog, item(kMinimumField), Fixed(s->minimumPayment, 2));
    SetDialogItemString(dialog, item(kPercentField), FieldText(s->percentOfNet, 5));
    SetDialogItemString(dialog, item(kFeeField), Fixed(s->loanFee, 2));
    SetDialogItemString(dialog, item(kGraceField), Str255(std::to_string(s->graceDays)));
    SetDialogItemString(dialog, item(kRateField), FieldText(s->interestRate, 5));
    SetDialogItemString(dialog, item(kLoanAmountField), Fixed(s->loanAmount, 2));
    SetDialogItemString(dialog, item(kBalanceField), Fixed(s->balance, 2));
    // Worked out for display only; the save does not read this item back.
    SetDialogItemString(dialog, item(kRepaidText), Fixed(RepaidAmount(s->loanAmount, s->balance), 2));
    // A field switched off here is also passed over by LOANMANAGER_SAVELMDIALOG, so its stored
    // value survives while the option is off.
    EnableField(dialog, item(kFeeField), HasBit(s->flags, lmFeeOn));
    EnableField(dialog, item(kGraceField), HasBit(s->flags, lmInterestOn));
    EnableField(dialog, item(kRateField), HasBit(s->flags, lmInterestOn));
    SelectDialogItemText(dialog, item(kPaymentField), 0, 32767);
}

// Works in two passes: the table below checks the fields one by one, and only when all of them
// pass are the values converted and stored. A refusal in the first pass therefore leaves the held
// set-up untouched. The changes are made in memory only; writing them to the file is left to
// LOANMANAGER_SAVELOANMANAGER.
bool LOANMANAGER_SAVELMDIALOG(DialogPtr dialog, SmallInt first) {
    LMDataRec* s = Held();
    // With nothing held there is nothing to refuse, so the caller may go on.
    if (!s || !dialog) return true;
    auto item = [first](SmallInt offset) { return DialogItemIndex(first + offset); };
    struct Field {
        SmallInt offset;
        const char* name;
        SmallInt decimals;  // 0: a whole number
        double low, high;   // the range, in whole units
    };
    const double money = utilities::LargestFixedPoint(2);
    const Field kFields[] = {
        {kPaymentField, "payment per paycheck", 2, 0.0, money},
        {kMinimumField, "minimum payment", 2, 0.0, money},
        {kPercentField, "most per check (% of net)", 5, 0.0, utilities::kLargestPercentage},
        {kFeeField, "loan fee", 2, 0.0, money},
        {kGraceField, "grace days", 0, 0.0, 32767.0},
        {kRateField, "interest rate", 5, 0.0, utilities::kLargestPercentage},
        {kLoanAmountField, "loan amount", 2, 0.0, money},
        // Repayments never take a balance below zero, nor can one be typed.
        {kBalanceField, "balance", 2, 0.0, money},
    };
    // Every field is read before anything changes; a field that is off (its
    // check box clear) is not read and keeps what is stored.
    auto on = [&](SmallInt offset) { return platform::DialogItemOn(dialog, item(offset)); };
    // Starts from the stored value, so that a grace field that is off writes back what was there.
    LongInt graceDays = s->graceDays;
    for (const Field& f : kFields) {
        if (!on(f.offset)) continue;
        const Str255 text = DialogItemString(dialog, item(f.offset));
        // The whole-number reading also delivers its value, into graceDays; this works because the
        // grace field is the only one in the table with 0 decimals. For the other fields this is a
        // test alone, and their values are converted in the second pass.
        if (f.decimals == 0 ? utilities::ReadFieldWholeNumber(text, graceDays, int64_t(f.low), int64_t(f.high))
                            : utilities::FieldInRange(text, f.decimals, f.low, f.high))
            continue;
        utilities::StopMessage(
            f.decimals == 0
                ? Str255("The " + std::string(f.name) + " \"" + text.utf8() + "\" is not a whole number from 0 to 32767.")
                : utilities::NumberRefusedText(f.name, text, f.low, f.high, f.decimals));
        // Selects the first refused field in the order of the table, ready to be typed over.
        SelectDialogItemText(dialog, item(f.offset), 0, 32767);
        return false;
    }
    s->paymentAmount = UTILITIES_STRINGTODOLLAR(DialogItemString(dialog, item(kPaymentField)), 2);
    s->minimumPayment = UTILITIES_STRINGTODOLLAR(DialogItemString(dialog, item(kMinimumField)), 2);
    s->percentOfNet = UTILITIES_STRINGTODOLLAR(DialogItemString(dialog, item(kPercentField)), 5);
    // Read only while the field is on, since a field that is off was not checked above.
    if (on(kFeeField)) s->loanFee = UTILITIES_STRINGTODOLLAR(DialogItemString(dialog, item(kFeeField)), 2);
    s->graceDays = SmallInt(graceDays);
    if (on(kRateField)) s->interestRate = UTILITIES_STRINGTODOLLAR(DialogItemString(dialog, item(kRateField)), 5);
    s->loanAmount = UTILITIES_STRINGTODOLLAR(DialogItemString(dialog, item(kLoanAmountField)), 2);
    s->balance = UTILITIES_STRINGTODOLLAR(DialogItemString(dialog, item(kBalanceField)), 2);
    // The reverse of the loading: menu item 1 gives -1 (none), item 3 gives 1. Without the control
    // the stored deduction stays.
    if (ControlHandle popup = ItemControl(dialog, item(kDeductionPopup)))
        s->deductionIndex = SmallInt(GetControlValue(popup) - 2);
    // Only the two check box bits are replaced. The other bits hold the choices of the last
    // advance and must come through unchanged.
    s->flags = (s->flags & ~(Bit(lmFeeOn) | Bit(lmInterestOn))) |
               (utilities::CheckBoxOn(dialog, item(kFeeBox)) ? Bit(lmFeeOn) : 0) |
               (utilities::CheckBoxOn(dialog, item(kInterestBox)) ? Bit(lmInterestOn) : 0);
    return true;
}

// ---- The ledger window -------------------------------------------------------------------

// An amount of the ledger list: " $" and the amount, a negative one with its
// minus sign leading, as every amount is shown (" -$45.00").
static std::string LedgerAmount(LongInt cents) {
    std::string text(utilities::MoneyText(cents).bytes());
    if (!text.empty() && text.front() == '-') return " -$" + text.substr(1);
    return " $" + text;
}

Str255 LOANMANAGER_LMMAKEDETAILSTRING(LMDetailHndl entry, LongInt& running) {
    const LMDetailRec e = (**entry).rec;
    LMDataRec* s = Held();
    // The pieces in the order the list draws them: the direction marker
    // first, then date, amount, description and balance.
    std::string line = HasBit(e.flags, lmLowersBalance) ? "\x01\t" : "\x02\t";
    line += utilities::ShortDateText(e.date).bytes();
    if (HasBit(e.flags, lmVoided)) {
        line += "\t<void>";
    } else {
        line += "\t" + LedgerAmount(e.amount);
        // Added in 64 bits and then limited, so a very large ledger stops at the ends of LongInt
        // instead of wrapping round.
        const int64_t next = int64_t(running) + (HasBit(e.flags, lmLowersBalance) ? -int64_t(e.amount) : e.amount);
        running = LongInt(std::clamp<int64_t>(next, INT32_MIN, INT32_MAX));
    }
    // Each interest entry that counts overwrites the date, so after the whole ledger the last one
    // stored is left.
    if (s && HasBit(e.flags, lmKindInterest) && !HasBit(e.flags, lmVoided)) s->lastInterestDate = e.date;
    line += "\t" + KindText(e.flags, false);
    line += "\t" + LedgerAmount(running);
    if (s) {
        // Restarts the date whenever the balance passes through zero. An advance in March paid off
        // in April clears it; a new advance in May then sets the May date, not the March one.
        if (running == 0) s->balanceStartDate = 0;
        else if (s->balanceStartDate == 0) s->balanceStartDate = e.date;
    }
    return Str255::fromBytes(line);
}

LMDetailHndl LOANMANAGER_RETURNDETAILHNDLFROMINDEX(SmallInt index) {
    LMDetailHndl n = LOANMANAGER_G_LMGLOBALS.firstDetail;
    // Stops at the index or at the end of the list, whichever comes first, so an index past the
    // last entry gives nil.
    for (SmallInt i = 1; n && i < index; ++i) n = (**n).next;
    // An index below 1 gives nil too. The ledger window relies on this: without a selected row it
    // asks for index 0.
    return index >= 1 ? n : nullptr;
}

// Changes the entry in place, and only after OK. The balance and the dates of the set-up are not
// worked out again here; the caller must do that, as the ledger window does with FillLedger.
bool LOANMANAGER_EDITLMENTRY(LMDetailHndl entry) {
    enum : DialogItemIndex { kOK = 1, kCancel = 2, kDate = 6, kAmount = 7, kKind = 8 };
    if (!entry) return false;
    DialogPtr dialog = GetNewDialog(kEntryDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetPortWindowPort(GetDialogWindow(dialog));
    SetDialogDefaultItem(dialog, kOK);
    const LMDetailRec old = (**entry).rec;
    SetDialogItemString(dialog, kDate, utilities::ShortDateText(old.date));
    SetDialogItemString(dialog, kAmount, utilities::MoneyText(old.amount));
    // The numbers are the items of the kind menu, the same ones the switch below takes. The tests
    // run in order and the last match wins; an entry with none of the tested bits shows item 1.
    SmallInt kind = 1;
    if (HasBit(old.flags, lmKindAdvance)) kind = 1;
    if (HasBit(old.flags, lmKindPayment)) kind = 3;
    if (HasBit(old.flags, lmKindLoanFee)) kind = 5;
    if (HasBit(old.flags, lmKindInterest)) kind = 6;
    if (HasBit(old.flags, lmKindAdjustment)) kind = 7;
    if (ControlHandle popup = ItemControl(dialog, kKind)) SetControlValue(popup, kind);
    SelectDialogItemText(dialog, kDate, 0, 32767);
    // OK is taken only when the date and the amount read; one that does not
    // is named and selected, and the dialog stays.
    DialogItemIndex item = 0;
    LongWord date = 0;
    LongInt amount = 0;
    for (;;) {
        ModalDialog(nullptr, &item);
        if (item == kCancel) break;
        if (item != kOK) continue;
        // The date is taken first, and the amount is looked at only once the date reads, so one
        // message appears at a time. The amount may not be negative, because an entry's direction
        // lies in lmLowersBalance and not in its sign.
        if (utilities::TakeDateItem(dialog, kDate, "date of the entry", date) &&
            utilities::TakeNumberItem(dialog, kAmount, "amount of the entry", 2, 0,
                                      std::numeric_limits<LongInt>::max(), amount))
            break;
    }
    if (item == kOK) {
        LMDetailRec e = old;
        // The dialog shows only the day. If that is unchanged the entry keeps its old date with
        // its time of day; a new day is stored as its midnight.
        if (!UTILITIES_SAMEDAY(date, old.date)) {
            DateTimeRec day{};
            SecondsToDate(date, &day);
            day.hour = day.minute = day.second = 0;
            unsigned long midnight = 0;
            DateToSeconds(&day, &midnight);
            e.date = LongWord(midnight);
        }
        e.amount = amount;
        // Without the menu control the kind worked out above is used again.
        const SmallInt chosen = ItemControl(dialog, kKind) ? GetControlValue(ItemControl(dialog, kKind)) : kind;
        const LongInt kindBits = Bit(lmLowersBalance) | Bit(lmKindDraw) | Bit(lmKindAdvance) | Bit(lmKindLoanFee) |
                                 Bit(lmKindInterest) | Bit(lmKindPayment) | Bit(lmKindAdjustment);
        // Clears the kind and the direction together, so an entry ends with one kind. lmVoided is
        // not among these bits: a voided entry stays voided after an edit.
        e.flags &= ~kindBits;
        switch (chosen) {
            case 1: e.flags |= Bit(lmKindAdvance); break;
            // A Payment needs both bits: the kind for the figures and texts, and lmLowersBalance
            // for the running balance.
            case 3: e.flags |= Bit(lmKindPayment) | Bit(lmLowersBalance); break;
            case 5: e.flags |= Bit(lmKindLoanFee); break;
            case 6: e.flags |= Bit(lmKindInterest); break;
            case 7:
                // An Adjustment keeps its direction.
                e.flags |= Bit(lmKindAdjustment) |
                           (HasBit(old.flags, lmKindAdjustment) ? (old.flags & Bit(lmLowersBalance)) : 0);
                break;
            // A menu item without a case of its own puts the old kind and direction back.
            default: e.flags |= old.flags & kindBits; break;
        }
        (**entry).rec = e;
    }
    DisposeDialog(dialog);
    // The loop ends only on OK or Cancel, so item still tells which of them it was.
    return item == kOK;
}

// Removes the entry from the list and releases its handle, so the caller may not use entry after a
// true result. The held balance still includes the entry until the ledger is added up again.
bool LOANMANAGER_DELETELMENTRY(LMDetailHndl entry) {
    if (!entry) return false;
    ParamText(Str255("Are you sure you want to delete (not void) that entry?"), Str255(), Str255(), Str255());
    if (CautionAlert(kQuestionAlert, nullptr) == 1) return false;
    // Walks along the links themselves and not the entries, so the first entry is taken out in the
    // same way as a later one.
    LMDetailHndl* link = &LOANMANAGER_G_LMGLOBALS.firstDetail;
    while (*link && *link != entry) link = &(***link).next;
    // An entry that is not in the held ledger is neither unlinked nor released.
    if (!*link) return false;
    *link = (**entry).next;
    DisposeHandle(reinterpret_cast<Handle>(entry));
    return true;
}

namespace {

// State shared by the routines of the ledger window while it is open. It is cleared when the
// window opens and when it closes, and a nil dialog tells the update routine that there is nothing
// to draw.
struct LedgerWindow {
    DialogPtr dialog = nullptr;
    ListHandle list = nullptr;
    Rect headers[4]{};
    // Set by each refill after the first, that is, after an edit, a void or a deletion; it decides
    // whether closing the window saves.
    bool changed = false;
};
LedgerWindow lw;
void ResetLedgerWindow() { lw = LedgerWindow{}; }
const GlobalReset kResetLedgerWindow(&ResetLedgerWindow);

// Adds the whole ledger up again and makes the held set-up follow it: balance, balanceStartDate
// and lastInterestDate all come from the entries. It must run after each change to an entry. The
// first fill does this too, but without marking a change, so only looking at the ledger writes
// nothing.
void FillLedger(bool initial) {
    LMDataRec* s = Held();
    if (!s) return;
    // Cleared first, because LOANMANAGER_LMMAKEDETAILSTRING sets the start date only while it is
    // 0.
    s->balanceStartDate = 0;
    s->lastInterestDate = 0;
    if (!initial) lw.changed = true;
    LongInt running = 0;
    SmallInt row = 0;
    // A count of 0 removes all rows.
    if (lw.list && !initial) LDelRow(0, 0, lw.list);
    for (LMDetailHndl n = LOANMANAGER_G_LMGLOBALS.firstDetail; n; n = (**n).next, ++row) {
        const Str255 line = LOANMANAGER_LMMAKEDETAILSTRING(n, running);
        // Even without a list control the line is made, since making it is what moves the balance
        // and the dates.
        if (!lw.list) continue;
        // A row number beyond the end adds the row last, which keeps list row n equal to ledger
        // entry n + 1; the buttons find their entry by that.
        const SmallInt at = LAddRow(1, SmallInt(0x7FFF), lw.list);
        LSetCell(line.bytes().data(), SmallInt(line.size()), Cell{at, 0}, lw.list);
    }
    s->balance = running;
    // Before any interest has been charged, the date from which the balance has been owed stands
    // in for the last charge.
    if (s->lastInterestDate == 0) s->lastInterestDate = s->balanceStartDate;
}

// The first selected row from the top, or -1 when there is none or the list could not be made.
SmallInt SelectedRow() {
    Cell cell{0, 0};
    return lw.list && LGetSelect(true, &cell, lw.list) ? cell.v : SmallInt(-1);
}

// Items 2 to 4 edit, void and delete, and each of them needs a selected row.
void EnableRowButtons() {
    for (DialogItemIndex item : {DialogItemIndex(2), DialogItemIndex(3), DialogItemIndex(4)})
        utilities::EnableDialogItem(lw.dialog, item, SelectedRow() >= 0);
}

}  // namespace

void LOANMANAGER_HANDLELMDETAILSUPDATE(bool drawOnly) {
    if (!lw.dialog) return;
    WindowPtr window = GetDialogWindow(lw.dialog);
    GrafPtr saved = nullptr;
    // Answering an update event needs BeginUpdate and EndUpdate, or the same event would keep
    // coming back. With drawOnly the drawing goes straight to the port the caller has set.
    if (!drawOnly) {
        GetPort(&saved);
        SetPortWindowPort(window);
        BeginUpdate(window);
    }
    DrawDialog(lw.dialog);
    TextFont(kFontIDGeneva);
    TextSize(9);
    static const char* const kTitles[] = {"Date", "Amount", "Description", "Balance"};
    for (int i = 0; i < 4; ++i) {
        const Str255 title(kTitles[i]);
        const Rect& r = lw.headers[i];
        // The description title starts at the left of its column; the other three end at the right
        // edge of theirs.
        MoveTo(i == 2 ? r.left : SmallInt(r.right - StringWidth(title)), SmallInt(r.bottom - 4));
        DrawString(title);
    }
    // The font belongs to the port, which the dialog's own items share, so it is set back after
    // the small titles.
    TextFont(systemFont);
    TextSize(12);
    if (!drawOnly) {
        EndUpdate(window);
        SetPort(saved);
    }
}

LongInt LOANMANAGER_VIEWLOANMANAGERDETAILS() {
    lw = LedgerWindow{};
    lw.dialog = GetNewDialog(kLedgerDialog, nullptr, kFirstWindowOfClass);
    if (!lw.dialog) return Held() ? Held()->balance : 0;
    WindowPtr window = GetDialogWindow(lw.dialog);
    SetPortWindowPort(window);
    for (int i = 0; i < 4; ++i) {
        // The rectangle must be read before the item is hidden, because HideDialogItem moves it
        // out of the window. The titles are then drawn by hand in these places.
        lw.headers[i] = platform::DialogItemRect(lw.dialog, DialogItemIndex(5 + i));
        HideDialogItem(lw.dialog, DialogItemIndex(5 + i));
    }
    if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(lw.dialog, 1, kLoanManagerListKind, 0))
        lw.list = CUSTOMLISTS_LISTOFITEM(lw.dialog, 1);
    // Filled before the window is shown, so that it appears with its rows.
    FillLedger(true);
    EnableRowButtons();
    ShowWindow(window);
    SelectWindow(window);
    utilities::ModalEventOptions options;
    options.escape = utilities::EscapeKey::Ignored;
    for (bool done = false; !done;) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        if (event.what == keyDown) {
            const char c = char(event.message & charCodeMask);
            // Escape, Command-period and Command-W close the window. The loop takes these keys
            // itself, before the event reaches the general dialog handling.
            if (c == kEscapeCharCode || ((event.modifiers & cmdKey) && (c == '.' || c == 'w' || c == 'W'))) break;
        }
        if (event.what == mouseDown) {
            WindowPtr hit = nullptr;
            if (FindWindow(event.where, &hit) == inGoAway && hit == window) {
                // Letting the mouse go outside the close box keeps the window open.
                if (TrackGoAway(window, event.where)) break;
                continue;
            }
        }
        // Drawn here and not by the general handling, which knows nothing of the hand-drawn column
        // titles.
        if (event.what == updateEvt && WindowPtr(event.message) == window) {
            LOANMANAGER_HANDLELMDETAILSUPDATE(false);
            continue;
        }
        const DialogItemIndex item = utilities::HandleModalDialogEvent(lw.dialog, event, options);
        // Read after the event was handled, so a click that has just selected a row already
        // counts.
        const SmallInt row = SelectedRow();
        switch (item) {
            case 1: {
                EnableRowButtons();
                ControlHandle c = ItemControl(lw.dialog, 1);
                // A single click only brings the buttons up to date; a double click on a row goes
                // on as the edit button does.
                if (!(c && platform::ListBoxDoubleClicked(c) && row >= 0)) break;
                [[fallthrough]];
            }
            case 2:
                if (row >= 0 && LOANMANAGER_EDITLMENTRY(LOANMANAGER_RETURNDETAILHNDLFROMINDEX(SmallInt(row + 1))))
                    FillLedger(false);
                break;
            case 3:
                // Flips the bit, so a second press brings a voided entry back. No test of the row
                // is needed: row -1 asks for index 0, which gives nil.
                if (LMDetailHndl e = LOANMANAGER_RETURNDETAILHNDLFROMINDEX(SmallInt(row + 1))) {
                    (**e).rec.flags ^= Bit(lmVoided);
                    FillLedger(false);
                }
                break;
            case 4:
                if (row >= 0 && LOANMANAGER_DELETELMENTRY(LOANMANAGER_RETURNDETAILHNDLFROMINDEX(SmallInt(row + 1)))) {
                    FillLedger(false);
                    EnableRowButtons();
                }
                break;
            default: break;
        }
    }
    DisposeDialog(lw.dialog);
    // Kept aside because the state is cleared before the save.
    const bool changed = lw.changed;
    lw = LedgerWindow{};
    if (changed) LOANMANAGER_SAVELOANMANAGER();
    // The held set-up is asked for again after the save instead of using an earlier pointer.
    return Held() ? Held()->balance : 0;
}

// ---- Payroll advances --------------------------------------------------------------------------

void LOANMANAGER_MAKEPAYROLLADVANCE(LongInt& paid) {
    // Runs in two halves. Up to the start of the journal, the input is only checked, and each
    // refusal leaves the dialog open with nothing changed. After it, the check is printed and
    // entered, the ledger and the set-up are changed and saved, and the journal is committed; a
    // failure in saving or committing puts all of it back.
    enum : DialogItemIndex {
        kOK = 1, kCancel = 2, kAmount = 4, kByCheck = 5, kForm = 6, kKeepCount = 7, kKeepAmount = 8, kPayOff = 9,
        kNoFee = 11, kFeeDeducted = 12, kFeeAdded = 13, kNumber = 15, kFormNote = 17, kPayments = 18,
    };
    LMDataRec* s = Held();
    if (!s || LOANMANAGER_G_LMGLOBALS.isCompanyDefaults) return;
    paid = 0;
    MenuRef forms = NewMenu(kAdvanceFormsMenu, Str255(""));
    if (forms) {
        // hierMenu adds the menu to the menu list without showing it in the menu bar, where the
        // popup control can find it.
        InsertMenu(forms, hierMenu);
        if (MenuRef source = GetMenuHandle(kCheckFormMenu))
            for (SmallInt i = 1; i <= CountMenuItems(source); ++i) {
                Str255 text;
                GetMenuItemText(source, i, text);
                // AppendMenu gives some characters of its text a special meaning. A plain
                // placeholder is added first, and SetMenuItemText then sets the form's name
                // literally.
                AppendMenu(forms, Str255("x"));
                SetMenuItemText(forms, CountMenuItems(forms), text);
            }
    }
    DialogPtr dialog = GetNewDialog(kAdvanceDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) {
        if (forms) {
            DeleteMenu(kAdvanceFormsMenu);
            DisposeMenu(forms);
        }
        return;
    }
    SetPortWindowPort(GetDialogWindow(dialog));
    SetDialogDefaultItem(dialog, kOK);
    SetDialogItemString(dialog, kNumber, Str255(std::to_string(GLOBALVARIABLES_CHECKNUMBER)));
    const Str255 currentForm = GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[kFileCheckForm]) : Str255();
    {
        SmallInt chosen = 0;
        for (SmallInt i = 1; forms && i <= CountMenuItems(forms); ++i) {
            Str255 text;
            GetMenuItemText(forms, i, text);
            if (EqualString(text, currentForm, false, false)) chosen = i;
        }
        // When the current form is not in the menu the first form is proposed; 0 remains only for
        // an empty or missing menu.
        if (chosen == 0 && forms && CountMenuItems(forms) > 0) chosen = 1;
        utilities::AttachPopupMenu(ItemControl(dialog, kForm), forms, chosen);
    }
    // The form and the check number matter only for a printed check, so they are switched on and
    // off with the box.
    auto setByCheck = [&](bool on) {
        utilities::SetCheckBox(dialog, kByCheck, on);
        for (DialogItemIndex item : {kForm, kNumber, kFormNote}) utilities::EnableDialogItem(dialog, item, on);
    };
    setByCheck(HasBit(s->flags, lmAdvanceByCheck));
    auto radio = [&](std::initializer_list<DialogItemIndex> group, DialogItemIndex on) {
        for (DialogItemIndex item : group) utilities::SetCheckBox(dialog, item, item == on);
    };
    // Proposes what the last advance used. Paying off in a number of payments is not remembered
    // and is never the first proposal.
    radio({kKeepCount, kKeepAmount, kPayOff}, HasBit(s->flags, lmKeepPaymentCount) ? kKeepCount : kKeepAmount);
    // Without a fee in the set-up there is nothing to deduct or add, so the choice is fixed on no
    // fee.
    if (s->loanFee == 0) {
        radio({kNoFee, kFeeDeducted, kFeeAdded}, kNoFee);
        for (DialogItemIndex item : {kNoFee, kFeeDeducted, kFeeAdded}) utilities::EnableDialogItem(dialog, item, false);
    } else {
        radio({kNoFee, kFeeDeducted, kFeeAdded}, HasBit(s->flags, lmFeeDeducted) ? kFeeDeducted : kFeeAdded);
    }
    SelectDialogItemText(dialog, kAmount, 0, 32767);

    // A break inside a case leaves only the switch, so the dialog stays open for another try; the
    // loop ends when done is set.
    for (bool done = false; !done;) {
        DialogItemIndex item = 0;
        ModalDialog(nullptr, &item);
        switch (item) {
            case kByCheck: setByCheck(!utilities::CheckBoxOn(dialog, kByCheck)); break;
            case kKeepCount:
            case kKeepAmount:
            case kPayOff: radio({kKeepCount, kKeepAmount, kPayOff}, item); break;
            case kNoFee:
            case kFeeDeducted:
            case kFeeAdded: radio({kNoFee, kFeeDeducted, kFeeAdded}, item); break;
            case kCancel: done = true; break;
            case kOK: {
                // The amount: a number above zero, or nothing is done (and no fee charged).
                const Str255 amountText = DialogItemString(dialog, kAmount);
                const LongInt amount = UTILITIES_STRINGTODOLLAR(amountText, 2);
                // Readable also accepts an empty field, so the test for more than zero is needed
                // beside it.
                if (!Readable(amountText, 2) || amount <= 0) {
                    utilities::StopMessage(Str255("Please type the amount of the advance (more than zero)."));
                    SelectDialogItemText(dialog, kAmount, 0, 32767);
                    break;
                }
                const bool deducted = utilities::CheckBoxOn(dialog, kFeeDeducted) && s->loanFee != 0;
                const bool added = utilities::CheckBoxOn(dialog, kFeeAdded) && s->loanFee != 0;
                const LongInt fee = deducted || added ? s->loanFee : 0;
                // With an advance of 50000 and a fee of 2500, a deducted fee pays out 47500 and
                // the balance grows by 50000; an added fee pays out 50000 and the balance grows by
                // 52500. In both cases the growth is paidOut + fee.
                const LongInt paidOut = deducted ? amount - s->loanFee : amount;
                if (paidOut <= 0) {
                    utilities::StopMessage(Str255("The loan fee is as large as the advance: nothing would be paid out."));
                    break;
                }
                LongInt payments = 0;
                // payments stays 0 unless paying off is chosen, and the later "payments > 0"
                // stands for that choice.
                if (utilities::CheckBoxOn(dialog, kPayOff)) {
                    const Str255 text = DialogItemString(dialog, kPayments);
                    payments = UTILITIES_STRINGTODOLLAR(text, 0);
                    if (!Readable(text, 0) || payments <= 0) {
                        utilities::StopMessage(Str255("Please type the number of payments (1 or more)."));
                        break;
                    }
                }
                const bool byCheck = utilities::CheckBoxOn(dialog, kByCheck);
                LongInt number = 0;
                if (byCheck) {
                    const Str255 text = DialogItemString(dialog, kNumber);
                    number = UTILITIES_STRINGTODOLLAR(text, 0);
                    if (text.empty() || !Readable(text, 0) || number < 1) {
                        utilities::StopMessage(Str255("Please type the number of the check (1 or more)."));
                        break;
                    }
                }
                // Without a repaying deduction no paycheck takes anything
                // back: the person makes the advance knowing it.
                if (RepayingDeduction(*s) < 1) {
                    ParamText(Str255("No deduction repays this loan (\"Repaid through\"): this advance will not be "
                                     "repaid by paycheck.  Make it anyway?"),
                              Str255(), Str255(), Str255());
                    // Item 1 goes back to the dialog; nothing has been changed up to here.
                    if (CautionAlert(kQuestionAlert, nullptr) == 1) break;
                }
                // The check register and the loan change together, kept in
                // the company's journal: a failure or the end of the process
                // leaves neither changed.
                platform::FileSnapshot snapshot;
                if (GLOBALVARIABLES_ALTVREFS[2] != 0) snapshot.addFolder(GLOBALVARIABLES_ALTVREFS[2]);  // the registers
                // The file is that of the held loan, by the name kept with it, not that of the
                // employee who happens to be current.
                if (FSSpec file{}; DISKUTILS_EMPLOYEEFILESPEC(Str255(LOANMANAGER_G_LMGLOBALS.fileName),
                                                              GLOBALVARIABLES_ALTVREFS[1], &file) == noErr)
                    snapshot.add(file);
                // Must come before the first change, since only what is in the snapshot by now can
                // be put back.
                if (std::string whyNot; !postingjournal::Begin(snapshot, "making a loan advance",
                                                               "\"" + Str255(LOANMANAGER_G_LMGLOBALS.fileName).utf8() + "\"",
                                                               whyNot)) {
                    utilities::StopMessage(Str255("The advance could not be made: " + whyNot + ".  Nothing was changed."));
                    break;
                }
                // Remembered so that a disk write that fails along the way without returning an
                // error here is still noticed before the commit.
                const long failuresBefore = platform::DiskFailures();
                bool entered = true;
                // The check first: an advance whose check was not printed is not made.
                V9Register entry{};
                if (byCheck) {
                    NewRecord master{};
                    FSSpec spec{};
                    SmallInt ref = 0;
                    if (DISKUTILS_EMPLOYEEFILESPEC(Str255(LOANMANAGER_G_LMGLOBALS.fileName), GLOBALVARIABLES_ALTVREFS[1],
                                                   &spec) == noErr &&
                        FSpOpenDF(&spec, fsRdPerm, &ref) == noErr) {
                        // The record supplies the payee and the address of the check. If the file
                        // cannot be opened, master stays zeroed and both are blank.
                        LongInt count = kNewRecordSize;
                        PAYROLLVARIABLES_ADJREAD(ref, &count, &master, Str255("NewRecord"));
                        FSClose(ref);
                    }
                    unsigned long now = 0;
                    GetDateTime(&now);
                    entry.number = number;
                    entry.date = LongWord(now);
                    entry.flags = Bit(0) | Bit(12);
                    // The check is made out for what is paid out, after a deducted fee, not for
                    // the amount typed.
                    entry.amount = paidOut;
                    entry.payee = PStr<40>(master.name);
                    entry.address = PStr<80>(master.street);
                    Str255 form;
                    if (ControlHandle c = ItemControl(dialog, kForm); c && forms && GetControlValue(c) >= 1)
                        GetMenuItemText(forms, GetControlValue(c), form);
                    const bool otherForm = !form.empty() && !EqualString(form, currentForm, false, true);
                    // Printing uses the form that is loaded, so a different choice is loaded for
                    // this one check.
                    if (otherForm) ReadTemplateFile(form, GLOBALVARIABLES_ALTVREFS[kCheckFormsFolderSlot]);
                    Str255 words;
                    UTILITIES_GETPAYSTRING(paidOut / 100.0, words);
                    PMPrintSettings print = nullptr;
                    const bool printed = LEDGERUTILS_UTILPRINTCHECK(print, entry, words, true, true);
                    // The current check form is loaded again for the pay run.
                    if (otherForm && !currentForm.empty())
                        ReadTemplateFile(currentForm, GLOBALVARIABLES_ALTVREFS[kCheckFormsFolderSlot]);
                    // Nothing has been added to the loan yet. The journal is closed by putting the
                    // files back, and the dialog stays open for another try.
                    if (!printed) {
                        snapshot.restore();
                        utilities::StopMessage(Str255("The check was not printed, so the advance was not made."));
                        break;
                    }
                    // A failure here does not stop the advance, because the check is already on
                    // paper; the user is told at the end to enter it by hand.
                    entered = NEWUTILS_INSERTCHECKENTRY(0, entry, false) >= 0;
                    GLOBALVARIABLES_CHECKNUMBER = number + 1;
                }
                // The loan.
                if (fee != 0) LOANMANAGER_LMADDDETAIL(fee, lmKindLoanFee);
                LOANMANAGER_LMADDDETAIL(paidOut, lmKindAdvance);
                // Kept from before the change: the growth of loanAmount and the number of payments
                // left are both worked out from it.
                const LongInt oldBalance = s->balance;
                // Raised by exactly the sum of the entries just added. A ledger that agreed with
                // the balance before still does, so the save finds no difference to adjust.
                s->balance = LongInt(std::clamp<int64_t>(int64_t(s->balance) + paidOut + fee, INT32_MIN, INT32_MAX));
                // What is lent grows with what the balance grew by: what is
                // repaid (the amount lent less the balance) stays as it was.
                s->loanAmount = LongInt(std::clamp<int64_t>(int64_t(s->loanAmount) + (int64_t(s->balance) - oldBalance),
                                                            INT32_MIN, INT32_MAX));
                s->flags = deducted ? (s->flags | Bit(lmFeeDeducted)) : (s->flags & ~Bit(lmFeeDeducted));
                if (payments > 0) {
                    // The fraction of a cent is dropped: 50000 in 12 payments gives 4166, which
                    // leaves 8 cents after the twelfth.
                    s->paymentAmount = LongInt(s->balance / payments);
                } else if (utilities::CheckBoxOn(dialog, kKeepCount)) {
                    s->flags |= Bit(lmKeepPaymentCount);
                    // The number of payments that were left; none left keeps the amount.
                    const LongInt count = s->paymentAmount > 0 ? oldBalance / s->paymentAmount : 0;
                    // A balance of 30000 repaid at 5000 had 6 payments left; after the advance
                    // makes it 60000, each becomes 10000.
                    if (count > 0) s->paymentAmount = s->balance / count;
                } else {
                    s->flags &= ~Bit(lmKeepPaymentCount);
                }
                // The slots are left describing this advance: the fee in 2, the new balance in 0,
                // the other two cleared.
                GLOBALVARIABLES_G_LMGLOBALAMOUNTS[1] = 0;
                GLOBALVARIABLES_G_LMGLOBALAMOUNTS[3] = 0;
                GLOBALVARIABLES_G_LMGLOBALAMOUNTS[2] = fee;
                GLOBALVARIABLES_G_LMGLOBALAMOUNTS[0] = s->balance;
                s->flags = byCheck ? (s->flags | Bit(lmAdvanceByCheck)) : (s->flags & ~Bit(lmAdvanceByCheck));
                OSErr saved = LOANMANAGER_SAVELOANMANAGER();
                // A save that reports success does not count if any disk failure was recorded
                // since the journal began, for example while entering the check.
                if (saved == noErr && platform::DiskFailures() != failuresBefore) saved = ioErr;
                // Committed only when all steps before it succeeded; an error of the commit itself
                // is handled like a failed save.
                if (saved == noErr) saved = snapshot.commitErr();
                // Set before the error is looked at, so the dialog closes after a failure too.
                done = true;
                if (saved != noErr) {
                    // Nothing of the advance is recorded: the register and the
                    // loan are put back, and the loan held is read again.
                    const OSErr restored = snapshot.restore();
                    LogFailure("A loan advance could not be recorded and was undone", saved);
                    if (restored != noErr) LogFailure("Not every file of the advance could be put back", restored);
                    const bool current =
                        GLOBALVARIABLES_THEDEFAULTS &&
                        EqualString(Str255(LOANMANAGER_G_LMGLOBALS.fileName),
                                    Str255(TheDefaults().fileNames[kFileEmployee]), false, false);
                    // LOANMANAGER_LOADLOANMANAGER can load only the current employee's loan. If
                    // the held loan is someone else's, the memory is emptied instead, so that
                    // neither the undone figures nor another person's loan is held in its place.
                    // From here on s is out of date.
                    if (current)
                        LOANMANAGER_LOADLOANMANAGER(false);
                    else
                        LOANMANAGER_INITLOANMANAGER();
                    const std::string error = " (error " + std::to_string(saved) + ")";
                    utilities::StopMessage(Str255(
                        byCheck ? "The advance check " + std::to_string(number) +
                                      " was printed, but the advance could not be recorded" + error +
                                      ": the check register and the loan are as they were.  Void the printed check."
                                : "The advance could not be recorded" + error + ": the loan is as it was."));
                    break;
                }
                // Reported only after the commit, so the caller sees 0 for an advance that was
                // cancelled or undone.
                paid = paidOut;
                if (byCheck && !entered)
                    utilities::StopMessage(Str255("The advance check was printed but could not be entered in the "
                                                  "check register.  Please enter it by hand."));
                break;
            }
            default: break;
        }
    }
    // The dialog goes first, because its popup control still uses the menu.
    DisposeDialog(dialog);
    if (forms) {
        // Taken out of the menu list before it is released, so the list never holds a disposed
        // menu.
        DeleteMenu(kAdvanceFormsMenu);
        DisposeMenu(forms);
    }
}
