// Liability checks: the tab's state, the item look-ups of the breakout
// table, the period of the tab, and writing a liability check into the check
// register and the liability registers.
#include "ledgers/V9CheckRoutines.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "items/V11VEAssistant.h"
#include "layout/TemplateFiles.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/Payments.h"
#include "ledgers/V9CheckEdit.h"
#include "payrun/CheckFormDrawing.h"
#include "payrun/LedgerUtils.h"
#include "platform/Durable.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Platform.h"
#include "platform/Printing.h"
#include "platform/Snapshot.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "storage/PostingJournal.h"
#include "ui/Utilities.h"

// Turns a liability check, typed on the tab or taken from a stored payment, into a register entry,
// prints it, and posts it to the check register and the liability registers. The globals below are
// the shared state: FillFromPayment writes the breakout table and the payment facts, and
// BuildTabEntry later reads them together with the period, so they must be set before an entry is
// built. Checks for stored payments outside the tab go through EntryForPayment instead and leave
// the table alone. Both kinds of entry are posted by PostLiabilityEntry, which calls
// V9CHECKROUTINES_UPDATELIABS after the check register has accepted the entry. Printing comes
// before posting, because the next check number moves on only once an entry is posted.
BreakOutRec V9CHECKROUTINES_THEBREAKOUTS[kBreakoutRows];
LongWord V9CHECKROUTINES_SELTIME1 = 0;
LongWord V9CHECKROUTINES_SELTIME2 = 0;
SmallInt V9CHECKROUTINES_SUPERIOD = 0;
SmallInt V9CHECKROUTINES_SUYEAR = 0;
SmallInt V9CHECKROUTINES_SUREPORT = 0;
bool V9CHECKROUTINES_PAYMENTISSTATE = false;
Str255 V9CHECKROUTINES_PAYMENTSTATENAME;
SmallInt V9CHECKROUTINES_PAYMENTID = 0;
SmallInt V9CHECKROUTINES_LASTPU5ITEM = 0;
SmallInt EFTPSLINK_EFTPSYEAR = 0;

namespace {

constexpr int kItemFolderSlot = 18;
constexpr int kCheckFormsFolderSlot = 4;
// This value and the next serve both as the file kind given to ReadItem and as the kind compared
// with a liability register's configuration, so the two uses must stay in step.
constexpr SmallInt kDeductionKind = 2;
constexpr SmallInt kEmployerKind = 3;
// Both entry builders set these bits; BuildTabEntry adds one of the two flags below for an
// electronic payment.
constexpr LongInt kLiabilityCheckFlags = 0x1001;
constexpr LongInt kEFTPSFlag = 0x100;
constexpr LongInt kEFiledFlag = 0x400;

// Record `record` (from 0) of the item file of kind (1 incomes, 2
// deductions, 3 employer contributions); false when it cannot be read.
bool ReadItem(SmallInt kind, LongInt record, IncWithRec& rec) {
    // Kinds outside 1 to 3 must stop here because kind is used below to index the defaults' file
    // names. The defaults are a handle, so both the handle and what it points to are tested.
    if (kind < 1 || kind > 3 || record < 0 || !GLOBALVARIABLES_THEDEFAULTS || !*GLOBALVARIABLES_THEDEFAULTS)
        return false;
    // The three item files sit next to each other in the defaults' name table: kind 1 is entry 3,
    // kind 2 entry 4 and kind 3 entry 5.
    const Str255 file(TheDefaults().fileNames[kind + 2]);
    SmallInt ref = 0;
    if (file.empty() || HOpenDF(0, GLOBALVARIABLES_ALTVREFS[kItemFolderSlot], file, fsRdPerm, &ref) != noErr)
        return false;
    // The count goes in as the size wanted and is checked afterwards as the size read, so a record
    // cut short at the end of the file counts as unreadable.
    LongInt count = LongInt(sizeof rec);
    const bool read = SetFPos(ref, fsFromStart, record * LongInt(sizeof rec)) == noErr &&
                      PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("IncWithRec")) == noErr &&
                      count == LongInt(sizeof rec);
    // The file is closed whether or not the read worked; returning early on a failed read would
    // leave it open.
    FSClose(ref);
    return read;
}

// These codes have no item record behind them, yet they carry a sign like ordinary codes. Code
// that sorts by sign has to single them out first.
bool IsSpecialCode(SmallInt code) { return code == kLiabItemPen || code == kLiabItemAdvEIC || code == kLiabItemInt; }

// 00:00:01 of a day.
LongWord DayStart(SmallInt year, SmallInt month, SmallInt day) {
    DateTimeRec d{};
    d.year = year;
    d.month = month;
    d.day = day;
    // Both ends of a year, month or quarter are made here, so the finish of such a period is one
    // second into its last day, not the end of that day.
    d.second = 1;
    unsigned long secs = 0;
    DateToSeconds(&d, &secs);
    return LongWord(secs);
}

// The year typed in field 1 (a whole number, two digits widened); 0 when none.
SmallInt YearOfField(const Str255& text) {
    LongInt n = 0;
    // Any refusal gives 0, which ComputePeriod takes as "no period" without a message.
    if (!utilities::ReadWholeNumber(text, n, 0, 9999)) return 0;
    SmallInt year = SmallInt(n);
    if (!utilities::WidenPeriodYear(year)) return 0;
    return year;
}

// A date typed into a field: its moment, false when it cannot be read.
bool DateOfField(const Str255& text, LongWord& seconds, DateTimeRec& date) {
    // On failure seconds keeps the caller's value; on success the caller gets the moment and the
    // split date, whose month and year give the period code.
    if (!UTILITIES_MYSTRINGTODATE(text, date)) return false;
    unsigned long secs = 0;
    DateToSeconds(&date, &secs);
    seconds = LongWord(secs);
    return true;
}

// The check number typed in its field, a whole number from 1 to 99,999,999;
// 0 for an empty field (no number), -1 for any other text.
LongInt NumberOfField(const Str255& text) {
    LongInt n = 0;
    // The lower limit is 0, so a typed 0 gives the same result as an empty field: a check without
    // a number.
    if (utilities::ReadFieldWholeNumber(text, n, 0, utilities::kLargestCheckNumber)) return n;
    return -1;
}

void Tell(const std::string& text) { utilities::StopMessage(Str255(text)); }

// Loads a layout while it is in use and puts the defaults' form back after.
class FormInUse {
public:
    // The form's name is copied before anything is loaded, because the destructor needs it to load
    // the old form again and to write the name back into the defaults.
    explicit FormInUse(const Str255& form) {
        if (!GLOBALVARIABLES_THEDEFAULTS) return;
        kept_ = Str255(TheDefaults().fileNames[kFileCheckForm]);
        // The comparison ignores case. When the chosen form is already the defaults' form, nothing
        // is loaded here and the destructor has nothing to undo.
        replaced_ = !EqualString(form, kept_, false, false);
        if (replaced_) ReadTemplateFile(form, GLOBALVARIABLES_ALTVREFS[kCheckFormsFolderSlot]);
    }
    ~FormInUse() {
        if (!replaced_) return;
        ReadTemplateFile(kept_, GLOBALVARIABLES_ALTVREFS[kCheckFormsFolderSlot]);
        // The name is written after the reload, so the defaults end up naming the form that was
        // kept, whatever the loads did to that entry.
        if (GLOBALVARIABLES_THEDEFAULTS) TheDefaults().fileNames[kFileCheckForm] = PStr<33>(kept_);
    }
    // A copy would carry replaced_ with it, and the old form would be put back twice, perhaps
    // while the other object still needed the chosen one.
    FormInUse(const FormInUse&) = delete;
    FormInUse& operator=(const FormInUse&) = delete;

private:
    Str255 kept_;
    bool replaced_ = false;
};

Str255 AmountInWords(LongInt cents) {
    Str255 words;
    // Amounts are whole cents throughout; only the wording needs dollars, so 123456 is passed as
    // 1234.56.
    UTILITIES_GETPAYSTRING(double(cents) / 100.0, words);
    return words;
}

// Tells the user about a print job that failed (a cancelled print dialog is no failure).
void TellPrintFailure() {
    // A cancelled dialog leaves noErr here, which is how the caller can call this after any
    // unsuccessful print and stay silent on a cancel.
    const OSStatus err = checkform::PrintJobError();
    if (err == noErr) return;
    Tell("The check could not be printed (error " + std::to_string(err) +
         "), so nothing was entered into the registers.");
}

}  // namespace

// ---- Item codes and types ----------------------------------------------------------------

namespace v9checkroutines {

SmallInt TypeFromTypeWord(LongInt typeWord) {
    // Scanning from the top makes the highest bit win when several are set: a type word of 5 has
    // bits 2 and 0 and gives 3. Bits above 16 are ignored.
    for (int bit = 16; bit >= 0; --bit)
        if ((typeWord >> bit) & 1) return SmallInt(bit + 1);
    return -1;
}

// The amount is left at 0, so a caller that replaces a table row with this result must put the
// amount back itself.
BreakOutRec RowForCode(SmallInt code) {
    BreakOutRec row{};
    row.itemCode = code;
    if (code == 0) return row;
    // The special codes are tested before the sign. Otherwise -32765 would pass for employer
    // contribution 32765, and 32766 would be looked up as a deduction.
    if (code == kLiabItemAdvEIC) {
        row.itemType = kLiabItemAdvEIC;
        row.itemIndex = kAdvEICIndex;
    } else if (code == kLiabItemPen || code == kLiabItemInt) {
        row.itemType = code;
        // The code is widened before it is negated, so the index of -32766 is 32766 with no
        // overflow in 16 bits.
        row.itemIndex = code < 0 ? -LongInt(code) : LongInt(code);
    } else if (code < 0) {
        row.itemType = -1;
        row.itemIndex = -LongInt(code);
    } else {
        // V9CHECKROUTINES_RETRIEVETYPE takes off 7 again to get a record counted from 0: deduction
        // 3 is passed as 9 and read from record 2.
        row.itemType = V9CHECKROUTINES_RETRIEVETYPE(SmallInt(code + 6));
        row.itemIndex = code;
    }
    return row;
}

PeriodResult ComputePeriod(const PeriodChoice& choice) {
    // Each early return hands back this result with start still 0, meaning no period. Only the two
    // range errors also set a refusal; a year or date that cannot be read gives none.
    PeriodResult r;
    switch (choice.choice) {
    case kPeriodYear:
    case kPeriodMonth:
    case kPeriodQuarter: {
        const SmallInt year = YearOfField(choice.field1);
        if (year == 0) return r;
        // These values are those of the whole year, which needs no branch of its own below:
        // January to December, code 1.
        SmallInt firstMonth = 1, lastMonth = 12, code = 1;
        if (choice.choice == kPeriodMonth) {
            if (choice.monthOrQuarter < 1 || choice.monthOrQuarter > 12) return r;
            firstMonth = lastMonth = choice.monthOrQuarter;
            // Month codes follow the year and the four quarters, so January is 6, March 8 and
            // December 17.
            code = SmallInt(choice.monthOrQuarter + 5);
        } else if (choice.choice == kPeriodQuarter) {
            if (choice.monthOrQuarter < 1 || choice.monthOrQuarter > 4) return r;
            // Quarter 2 ends in month 6, starts in month 4 and gets code 3.
            lastMonth = SmallInt(3 * choice.monthOrQuarter);
            firstMonth = SmallInt(lastMonth - 2);
            code = SmallInt(choice.monthOrQuarter + 1);
        }
        // Only year and month are filled in, as the last-day function looks at nothing else;
        // February 2024 gives 29.
        DateTimeRec last{};
        last.year = year;
        last.month = lastMonth;
        r.start = DayStart(year, firstMonth, 1);
        r.finish = DayStart(year, lastMonth, V9CHECKROUTINES_GETVRLASTDAY(last));
        r.periodCode = code;
        r.year = year;
        return r;
    }
    case kPeriodOneDay: {
        DateTimeRec d{};
        LongWord at = 0;
        if (!DateOfField(choice.field1, at, d)) return r;
        r.start = r.finish = at;
        // A single day is filed under its month: any day in March gives code 8, with the date's
        // own year.
        r.periodCode = SmallInt(d.month + 5);
        r.year = d.year;
        return r;
    }
    case kPeriodRange: {
        DateTimeRec first{}, second{};
        LongWord from = 0, to = 0;
        if (!DateOfField(choice.field1, from, first) || !DateOfField(choice.field2, to, second)) return r;
        // A range is stored under one month's period code, so it cannot cross a month. January 30
        // to February 2 is refused, and so is March of one year to March of the next.
        if (first.month != second.month || first.year != second.year) {
            r.refusal = Str255("\"Between\" dates must be in the same month.");
            return r;
        }
        if (from > to) {
            r.refusal = Str255("The first \"Between\" date must not come after the second.");
            return r;
        }
        r.start = from;
        r.finish = to;
        r.periodCode = SmallInt(first.month + 5);
        r.year = first.year;
        return r;
    }
    default: return r;
    }
}

Str255 BuildTabEntry(const TabCheck& check, bool eftps, bool efiled, V9Register& entry) {
    // The entry is emptied first, so nothing from an earlier use remains in it. After a refusal it
    // is not filled in, and the caller must go by the returned text, where empty means accepted.
    entry = V9Register{};
    DateTimeRec d{};
    LongWord date = 0;
    if (!DateOfField(check.date, date, d)) {
        std::string message = "I can't turn \"";
        message += check.date.bytes();
        message += "\" into a date.  Please try again.";
        return Str255(message);
    }
    if (check.payee.empty()) return Str255("Please fill in the \"Pay to the order of\" field of the window.");
    LongInt amount = 0;
    // A check's amount is 0 or more: the register entry's kind says which way
    // it moves the balance.
    if (!utilities::ReadFieldNumber(check.amount, 2, amount, 0))
        return Str255("The amount \"" + check.amount.utf8() +
                      "\" is not an amount of money " + utilities::RangeText(0.0, utilities::LargestFixedPoint(2)) +
                      ".  Please type an amount such as 1,250.00.");
    const LongInt typed = NumberOfField(check.number);
    // A bad number matters only for a paper check. Electronic payments get a fixed mark below, so
    // whatever stands in the number field is ignored for them.
    if (typed < 0 && !eftps && !efiled)
        return Str255("The check number \"" + check.number.utf8() +
                      "\" is not a check number.  Please type a whole number from 1 to 99999999, or leave it empty.");
    // When both options are set, efiled wins here and in the flags below; the two tests must keep
    // the same order, or the mark and the flag would disagree.
    entry.number = efiled ? kRegisterEFiledNumber
                   : eftps ? kRegisterEFTPSNumber
                   : typed > 0 ? typed
                               : kRegisterNoNumber;
    entry.flags = kLiabilityCheckFlags | (efiled ? kEFiledFlag : eftps ? kEFTPSFlag : 0);
    entry.date = date;
    entry.amount = amount;
    entry.payee = PStr<40>(check.payee);
    entry.memo = PStr<40>(check.memo);
    entry.address = PStr<80>(check.address);
    // All ten rows are copied from the shared table, including those the tab doesn't show. Amounts
    // typed on screen must therefore be read back into the table before this runs.
    for (int i = 0; i < kBreakoutRows; ++i) {
        entry.items[i] = V9CHECKROUTINES_THEBREAKOUTS[i].itemCode;
        entry.itemAmounts[i] = V9CHECKROUTINES_THEBREAKOUTS[i].amount;
    }
    // The period comes from the shared state and is not worked out again here, so it is whatever
    // was last stored for the tab.
    entry.periodStart = V9CHECKROUTINES_SELTIME1;
    entry.periodEnd = V9CHECKROUTINES_SELTIME2;
    entry.depositKind = V9CHECKROUTINES_SUREPORT;
    entry.period = V9CHECKROUTINES_SUPERIOD;
    entry.periodYear = V9CHECKROUTINES_SUYEAR;
    return Str255();
}

V9Register EntryForPayment(const PaymentRec& payment, LongInt amount, LongWord date,
                           const PassedArray10Long& amounts, SmallInt period) {
    V9Register entry{};
    // The next check number is only borrowed here. PostLiabilityEntry moves it on, so an entry
    // that is never posted uses up no number.
    entry.number = GLOBALVARIABLES_CHECKNUMBER;
    entry.date = date;
    entry.flags = kLiabilityCheckFlags;
    entry.amount = amount;
    entry.payee = PStr<40>(Str255(payment.payee));
    entry.memo = PStr<40>(Str255(payment.memo));
    entry.address = PStr<80>(Str255(payment.category));
    for (int i = 0; i < kBreakoutRows; ++i) {
        entry.items[i] = payment.items[i];
        entry.itemAmounts[i] = amounts[std::size_t(i)];
    }
    // No period dates are passed in, so both ends are the check's date; the period code says what
    // the payment covers.
    entry.periodStart = entry.periodEnd = date;
    entry.depositKind = payment.kind;
    entry.period = period;
    DateTimeRec d{};
    SecondsToDate(date, &d);
    // The year is that of the check's date even when the period code names an earlier quarter or
    // month.
    entry.periodYear = d.year;
    return entry;
}

bool FillFromPayment(SmallInt row, const Str255& listName, LongWord start, LongWord finish, FilledPayment& out) {
    PaymentRec payment{};
    if (!payments::ReadPayment(row, payment)) return false;
    V9CHECKROUTINES_PAYMENTID = SmallInt(row + 128);
    V9CHECKROUTINES_SUREPORT = payment.kind;
    V9CHECKROUTINES_PAYMENTISSTATE = payment.kind >= 5 && payment.kind <= 7;
    V9CHECKROUTINES_PAYMENTSTATENAME = Str255();
    out = FilledPayment{};
    // A payment without items skips the look-up and the total stays 0; its payee, address and memo
    // are still handed back.
    const bool named = V9CHECKROUTINES_VALIDSPLITS(payment);
    if (named) {
        PaymentTransferRec transfer{};
        for (int i = 0; i < kBreakoutRows; ++i) {
            const SmallInt c = payment.items[i];
            const std::size_t k = std::size_t(i);
            // An empty row keeps its place with kind 0, so element i of the transfer, the payment
            // and the breakout table all mean the same row.
            if (c == 0) continue;
            // This must come before the test for negative codes, because the advance credit's code
            // is negative too and would be taken for an employer contribution.
            if (c == kLiabItemAdvEIC) {
                transfer.kinds[k] = kPayItemAdvanceEIC;
                transfer.indexes[k] = SmallInt(kAdvEICIndex);
            } else if (c < 0) {
                transfer.kinds[k] = kPayItemEmployer;
                transfer.indexes[k] = SmallInt(-c);
            } else {
                transfer.kinds[k] = kPayItemDeduction;
                transfer.indexes[k] = c;
            }
        }
        if (V9CHECKROUTINES_PAYMENTISSTATE) {
            // The loop ends at the first item whose title yields a state; later items are not
            // looked at, even if they name another one.
            for (int i = 0; i < kBreakoutRows && V9CHECKROUTINES_PAYMENTSTATENAME.empty(); ++i) {
                const uint8_t kind = transfer.kinds[std::size_t(i)];
                if (kind == kPayItemDeduction || kind == kPayItemEmployer)
                    V9CHECKROUTINES_PAYMENTSTATENAME =
                        V9CHECKROUTINES_GETPAYMENTSTATENAME(kind, transfer.indexes[std::size_t(i)]);
            }
        }
        // The look-up runs before any breakout row is changed, so a failure here leaves the
        // table's codes and amounts alone.
        if (!PAYMENTS_GETPAYMENTAMOUNTS(transfer, listName, start, finish)) return false;
        // The amounts go into the check's own fields: a payment whose items
        // or total a check cannot hold is refused whole, never cut down.
        int64_t total = 0;
        // The sums are kept in 64 bits, since ten amounts that each fit 32 bits can still add up
        // to more. Items and total are tested separately for that reason.
        bool fits = true;
        for (int i = 0; i < kBreakoutRows; ++i) {
            const int64_t amount = transfer.amounts[std::size_t(i)];
            // The advance credit lowers the payment: items of 500.00 and 300.00 with a credit of
            // 20.00 come to 780.00.
            total += payment.items[i] == kLiabItemAdvEIC ? -amount : amount;
            fits = fits && amount <= INT32_MAX;
        }
        if (!fits || total > INT32_MAX || total < INT32_MIN) {
            Tell("The payment \"" + Str255(payment.title).utf8() + "\" comes to " +
                 utilities::MoneyText(total).utf8() + " for these dates, more than one check can hold (" +
                 utilities::MoneyText(INT32_MAX).utf8() + ").  Please pay it in parts over shorter periods.");
            return false;
        }
        for (int i = 0; i < kBreakoutRows; ++i) {
            // Narrowing is possible now because the test above has passed. The credit is stored
            // negated, so the rows add up to the total.
            LongInt amount = LongInt(transfer.amounts[std::size_t(i)]);
            if (payment.items[i] == kLiabItemAdvEIC) amount = -amount;
            V9CHECKROUTINES_THEBREAKOUTS[i].amount = amount;
        }
        out.total = LongInt(total);
    }
    out.payee = Str255(payment.payee);
    out.address = Str255(payment.category);
    out.memo = Str255(payment.memo);
    for (int i = 0; i < kBreakoutRows; ++i) {
        // RowForCode returns a row with amount 0, so the amount is set aside and put back after
        // the row is replaced.
        const LongInt amount = V9CHECKROUTINES_THEBREAKOUTS[i].amount;
        V9CHECKROUTINES_THEBREAKOUTS[i] = RowForCode(named ? payment.items[i] : SmallInt(0));
        V9CHECKROUTINES_THEBREAKOUTS[i].amount = amount;
    }
    return true;
}

bool PostLiabilityEntry(const V9Register& entry) {
    // The check register and the liability registers change together or not
    // at all, across an end of the process too.
    platform::durable::FolderFlushBatch flushes;
    // The registers folder is added and the journal begun before the first write, so there is a
    // state to go back to. Each failure after that must call restore before it returns.
    platform::FileSnapshot snapshot;
    snapshot.addFolder(newutils::RegistersFolder());
    std::string whyNot;
    const std::string subject = "check " + std::to_string(entry.number) + " to \"" + Str255(entry.payee).utf8() + "\"";
    if (!postingjournal::Begin(snapshot, "posting a liability check", subject, whyNot)) {
        Tell("The check could not be posted: " + whyNot + ".  Nothing was posted.");
        return false;
    }
    // The count is taken before the first write. If it has grown by the end, a write failed
    // somewhere in between, and the whole posting is undone.
    const long failuresBefore = platform::DiskFailures();
    if (NEWUTILS_INSERTCHECKENTRY(0, entry, false) < 0) {
        // The error is copied before restore runs, since restoring does file work of its own and
        // the message should give the reason the entry was refused.
        const OSErr err = GLOBALVARIABLES_THEERR;
        if (const OSErr back = snapshot.restore(); back != noErr) LogFailure("A liability check could not be undone", back);
        Tell("The check could not be entered into the check register (error " + std::to_string(err) +
             "), so nothing was posted.");
        return false;
    }
    // The liability rows are written only after the check register has taken the entry, so a
    // refused check never reaches them.
    V9CHECKROUTINES_UPDATELIABS(entry);
    // The order counts: the writes are flushed first, then the failures are compared, and commit
    // runs last and only if both were good. After a successful commit there is nothing left to
    // undo.
    if (!flushes.finish() || platform::DiskFailures() != failuresBefore || !snapshot.commit()) {
        if (const OSErr back = snapshot.restore(); back != noErr) LogFailure("A liability check could not be undone", back);
        Tell("The check could not be posted: a register could not be written.  Nothing was posted; the registers "
             "are as they were.");
        return false;
    }
    // Reached only when everything is committed. Check 1041 makes the next number 1042; an entry
    // whose number is 0 or less leaves it alone.
    if (entry.number > 0) GLOBALVARIABLES_CHECKNUMBER = entry.number + 1;
    return true;
}

bool PrintOnChosenForm(const V9Register& entry) {
    const Str255 words = AmountInWords(entry.amount);
    const Str255 form = ReturnOptionalTempFile(false);
    // An empty name means the choice was cancelled; nothing has been loaded or printed yet.
    if (form.empty()) return false;
    bool printed = false;
    {
        // The inner block ends the form's use before the function returns, so the defaults' form
        // is loaded again whether or not the print worked.
        FormInUse inUse(form);
        PMPrintSettings settings = nullptr;
        printed = LEDGERUTILS_UTILPRINTCHECK(settings, entry, words, true, true);
        if (!printed) TellPrintFailure();
        // Release depends on the pointer and not on success, because settings may have been
        // created for a print that was then cancelled or failed.
        if (settings) PMRelease(settings);
    }
    return printed;
}

}  // namespace v9checkroutines

SmallInt V9CHECKROUTINES_GETVRLASTDAY(const DateTimeRec& date) {
    switch (date.month) {
    case 2: {
        const int y = date.year;
        // 2024 and 2000 are leap years, 1900 is not: a century year must divide by 400.
        const bool leap = y % 4 == 0 && (y % 400 == 0 || y % 100 != 0);
        return leap ? 29 : 28;
    }
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
    }
}

Str255 V9CHECKROUTINES_RETURNSTRFROMTYPE(SmallInt type) {
    // The position in this table is the type, which is the type word's highest bit plus one: bit 0
    // gives type 1, "Federal". Inserting a name would shift all those after it.
    static const char* const kNames[] = {"",         "Federal",     "Social Security", "Medicare",  "State",
                                         "Local",    "Misc.",       "Pension",         "Disability", "Training",
                                         "Garnishment", "Child Support", "Flex",        "Spec1",     "Spec2",
                                         "Spec3"};
    if (type >= 0 && type <= 15) return Str255(kNames[type]);
    if (type == kLiabItemAdvEIC) return Str255("Adv. EIC");
    if (type == kLiabItemPen) return Str255("Pen.");
    if (type == kLiabItemInt) return Str255("Int.");
    // Employer contributions have type -1 and end up here.
    return Str255("Emplr.");
}

SmallInt V9CHECKROUTINES_RETRIEVETYPE(SmallInt n) {
    // The number is widened before 7 is taken off. Anything below 7 gives a negative record and is
    // answered with -1 without opening the file.
    const LongInt record = LongInt(n) - 7;
    IncWithRec rec{};
    if (record < 0 || !ReadItem(kDeductionKind, record, rec)) return -1;
    return v9checkroutines::TypeFromTypeWord(rec.typeWord);
}

LongInt V9CHECKROUTINES_RETURNPAYMENTITEMFLAGS(SmallInt kind, SmallInt code) {
    IncWithRec rec{};
    // Codes count from 1 and file records from 0. A result of 0 can also mean a record whose type
    // word is 0, so callers cannot tell the two apart.
    if (code < 1 || !ReadItem(kind, LongInt(code) - 1, rec)) return 0;
    PAYROLLVARIABLES_CONSOLEWRITE(Str255(rec.title));
    return rec.typeWord;
}

Str255 V9CHECKROUTINES_GETPAYMENTSTATENAME(SmallInt kind, SmallInt index) {
    IncWithRec rec{};
    if ((kind != kDeductionKind && kind != kEmployerKind) || index < 1 || !ReadItem(kind, LongInt(index) - 1, rec))
        return Str255();
    const std::string title(Str255(rec.title).bytes());
    // "CA Withholding" gives "CA", while "Calif. Tax" gives nothing because its third character is
    // a letter. The two letters are not checked against a list of states.
    if (title.size() >= 3 && title[2] == ' ') return Str255(title.substr(0, 2));
    return Str255();
}

bool V9CHECKROUTINES_VALIDSPLITS(const PaymentRec& payment) {
    // Only the codes count; a payment whose items are set passes whatever its amounts.
    for (SmallInt code : payment.items)
        if (code != 0) return true;
    return false;
}

// ---- The liability registers ----------------------------------------------------------------

Str255 V9CHECKROUTINES_RETURNLIABFNAME(SmallInt code) {
    // A register is fed by the pay-history lines of one item kind and item
    // number (counted from 0), as posting finds it; its name may differ from
    // the item's title (an item renamed after its register was made).
    if (code == 0 || IsSpecialCode(code)) return Str255();
    const SmallInt kind = code > 0 ? kDeductionKind : kEmployerKind;
    // Code 4 looks for kind 2, item 3, and code -4 for kind 3, item 3: the sign picks the kind and
    // the rest is the item counted from 0.
    const SmallInt item = SmallInt((code > 0 ? LongInt(code) : -LongInt(code)) - 1);
    for (RegisterConfigHndl node = GLOBALVARIABLES_FIRSTLIABREGISTER; node; node = (**node).next) {
        const RegisterConfig config = (**node).rec;
        if (config.kind != kind || config.item != item) continue;
        const Str255 name(config.name);
        FInfo info{};
        // A matching configuration counts only if its file is found in the folder. If not, the
        // search goes on, as a later one may match too.
        if (CARBONSUPPORT_GETFINFO(name, liabilityregs::RegistersFolder(), &info) == noErr) return name;
    }
    return Str255();
}

OSErr V9CHECKROUTINES_UPDATELIABS(const V9Register& entry) {
    OSErr first = noErr;
    for (int i = 0; i < kBreakoutRows; ++i) {
        const Str255 name = V9CHECKROUTINES_RETURNLIABFNAME(SmallInt(entry.items[i]));
        // Rows without an item, the special codes and items without a register all come back as an
        // empty name and are passed over without an error.
        if (name.empty()) continue;
        LiabilityRegister row{};
        row.number = entry.number;
        row.date = entry.date;
        row.amount = entry.itemAmounts[i];
        // This bit marks the row as a payment, and the amount is entered with the sign it has in
        // the check.
        row.flags = 1 << kLiabilityPaymentBit;
        row.description = entry.payee;
        SmallInt ref = 0;
        OSErr err = CARBONSUPPORT_FSOPEN(name, liabilityregs::RegistersFolder(), &ref);
        if (err == noErr) {
            err = LIABILITYREGS_INSERTLIABBLOCK(ref, row);
            // Once opened, the register is closed even when the insert failed. A close error is
            // reported only if the insert went well, so the earlier cause isn't hidden.
            const OSErr closed = FSClose(ref);
            if (err == noErr) err = closed;
        }
        if (err != noErr) {
            LogFailure("Liability payment not entered: " + std::string(name.bytes()), err);
            // Later failures are logged but don't replace the first one, and the loop carries on
            // with the remaining rows.
            if (first == noErr) first = err;
        }
    }
    return KeepTheErr(first);
}

// ---- Checks for stored payments -------------------------------------------------------------

bool V9CHECKROUTINES_PRINTV11LIABILITYCHECK(SmallInt row, LongInt amount, LongInt date, bool recordOnly,
                                            const PassedArray10Long& amounts, SmallInt period) {
    PaymentRec payment{};
    if (!payments::ReadPayment(row, payment)) return false;
    // The entry is built once, before printing, so the paper check and the registers carry the
    // same number, date and amounts.
    const V9Register entry = v9checkroutines::EntryForPayment(payment, amount, LongWord(date), amounts, period);
    if (!recordOnly) {
        // The caller has begun the job on its print settings and ends it.
        const Str255 words = AmountInWords(amount);
        if (!LEDGERUTILS_UTILPRINTCHECK(GLOBALVARIABLES_G_V11LIABPRINTSETTINGS, entry, words, false, false))
            return false;
    }
    // Reached after a successful print or when only recording. The result is that of the posting,
    // so false can also follow a check that was printed but could not be posted.
    return v9checkroutines::PostLiabilityEntry(entry);
}
