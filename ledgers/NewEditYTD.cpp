/*
 * Loads a posted paycheck into memory, puts it on the Pay History tab, reads the edits back and
 * stores them. Loading turns stored rows into lines with shown rates and totals of earlier checks,
 * and PutOnScreen spreads these over global variables and a linked list of line handles. Saving
 * goes the other way through OnScreen, then makes the check and liability registers follow. A file
 * snapshot taken before the first write lets a failed save be undone while the edits stay on
 * screen. Amounts are in cents and hours in thousandths, and a line is matched by its kind and
 * item number together.
 */
#include "ledgers/NewEditYTD.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "calc/JobCosting.h"
#include "company/MultiMainDLogsLogin.h"
#include "items/V11VEAssistant.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewUtilsRegisters.h"
#include "payrun/ProcessPayroll.h"
#include "platform/Controls.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/Snapshot.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "storage/PostingJournal.h"
#include "storage/V11Logger.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

// Set back to 0 when a check is loaded and again once it is saved.
SmallInt NEWEDITYTD_P7NUMADDED = 0;
// Resource id of the vacation hours record that belongs to the check on screen, or -1 when it has
// none. NEWEDITYTD_GETVACAHOURS sets it and NEWEDITYTD_PUTVACAHOURS reads it to choose between
// overwriting and adding.
SmallInt NEWEDITYTD_VCRESID = -1;

namespace neweditytd {
namespace {

// One of these type-word bits is enough to make a pay line hourly. Its shown rate is then worked
// out from amount and hours; without them the amount itself is the rate.
constexpr LongInt kHourlyBits = (1L << 1) | (1L << 18) | (1L << 19);
// Method-word bits of a pay line: paid outside the check, never in net pay,
// and hours counted over the anniversary year.
constexpr SmallInt kPaidOutsideBit = 11;
constexpr SmallInt kNotInNetBit = 15;
constexpr SmallInt kAnniversaryHoursBit = 20;
constexpr const char* kVCHoursTypeName = "VCHoursHndl";
// The main window's check popup, the tab's icons and the pay-history menu's
// Save and Revert items.
constexpr SmallInt kPeriodPopupItem = 18;
constexpr SmallInt kFirstIcon = 1600;
constexpr SmallInt kRevertIcon = 1604;
constexpr SmallInt kLastShownIcon = 1606;
constexpr SmallInt kSaveIcon = 1607;
constexpr SmallInt kSaveMenuItem = 4;
constexpr SmallInt kRevertMenuItem = 13;
// The registers folder's entry of the folder table.
constexpr SmallInt kRegistersFolderSlot = 2;

// The word goes through an unsigned type so that a set sign bit does not affect the shift. The bit
// number must lie between 0 and 31.
bool Bit(LongInt word, SmallInt bit) { return ((uint32_t(word) >> bit) & 1u) != 0; }

std::string Money(LongInt cents, SmallInt decimals = 2) {
    Str255 text;
    UTILITIES_DOLLARTOSTRINGFORCEDSIZE(cents, text, decimals);
    return text.utf8();
}

std::string Date(LongWord seconds) {
    Str255 text;
    UTILITIES_DATESTRINGWRAPPER(seconds, 0, text, nullptr);
    return text.utf8();
}

std::string Changed(const std::string& what, const std::string& from, const std::string& to) {
    return "  (Changed " + what + " from \"" + from + "\" to \"" + to + "\")";
}

void Log(const std::string& line) { V11LOGGER_ADDTOLOGFILE(Str255::fromBytes(line)); }

bool IsPayLine(SmallInt kind) { return kind != ytdDeduction && kind != ytdEmployer; }

// The first term is widened before the additions, so three large 32-bit amounts cannot overflow
// the sum.
int64_t LineTotal(const YTDRecord& row) { return int64_t(row.amount) + row.amount2 + row.amount3; }
LongInt LineHours(const YTDRecord& row) { return row.hours + row.hours2 + row.hours3; }

// The item file of a line's kind: deductions, employer items, or incomes.
SmallInt ItemKindOf(SmallInt lineKind) {
    return lineKind == ytdDeduction ? kItemDeduction : lineKind == ytdEmployer ? kItemEmployer : kItemIncome;
}

MenuRef PayHistoryMenu() { return GLOBALVARIABLES_NEWP7MENUS[kPayHistorySlot]; }

}  // namespace

// Amount is in cents and hours in thousandths, so the factor 1000 gives cents per hour: 50000
// (500.00) over 40000 (40.000 hours) is 1250, or 12.50 an hour. Zero or negative hours give 0
// instead of a division.
LongInt RateOf(LongInt amount, LongInt hours) {
    if (amount == 0 || hours <= 0) return 0;
    return UTILITIES_ROUND(double(amount) * 1000.0 / double(hours));
}

std::string LineName(const YTDRecord& row) {
    if (row.kind == ytdGeneral) {
        static const char* const kNames[] = {"Regular Pay", "Overtime",  "Double Overtime",
                                             "Commission",  "Bonus",     "EIC Payment"};
        // General lines are numbered from 1, so item 1 takes the first name. Numbers outside 1 to
        // 6 fall through to a plain numbered name.
        if (row.item >= 1 && row.item <= 6) return kNames[row.item - 1];
        return "Pay line " + std::to_string(row.item);
    }
    // Other lines take their title from the item record. Their item numbers start at 0, so the
    // fallback used for an unreadable or untitled item adds 1: income item 0 reads "Income 1".
    IncWithRec item{};
    if (row.item >= 0 && ReadItemRecord(ItemKindOf(row.kind), row.item, item) == noErr && item.title.size() > 0)
        return Str255(item.title).utf8();
    const char* kind = row.kind == ytdDeduction ? "Deduction " : row.kind == ytdEmployer ? "Employer item " : "Income ";
    return kind + std::to_string(row.item + 1);
}

// The rate as the screen shows it, derived from the amount and not from the stored rate field. A
// line that is not hourly shows its whole amount, and deductions and employer items show 0.
LongInt ShownRate(const YTDRecord& row) {
    if (!IsPayLine(row.kind) || row.amount == 0) return 0;
    if ((row.typeWord & kHourlyBits) == 0) return row.amount;
    // An hourly line with a positive amount but no hours counts as one hour (1000), so 5000 shows
    // a rate of 5000 rather than 0. A negative amount without hours gets no such hour and shows 0.
    const LongInt hours = row.hours <= 0 && row.amount > 0 ? 1000 : row.hours;
    return RateOf(row.amount, hours);
}

OSErr LoadPostedCheck(const Str255& employeeFile, LongInt folder, SmallInt id, EditedCheck& check) {
    // Emptied before the read, so a failed load leaves no lines of an earlier check behind.
    check = EditedCheck{};
    setprintunit::PostedCheck stored;
    if (OSErr err = setprintunit::ReadPostedCheck(employeeFile, folder, id, stored); err != noErr) return err;
    check.id = id;
    check.index = stored.index;
    for (const YTDRecord& row : stored.rows) {
        EditLine line;
        line.row = row;
        line.name = LineName(row);
        if (IsPayLine(row.kind)) {
            // Puts into the row the same single hour that ShownRate assumes, so that the hours and
            // the rate on screen agree with the amount.
            if ((row.typeWord & kHourlyBits) != 0 && line.row.hours <= 0 && row.amount > 0) line.row.hours = 1000;
            line.rate = ShownRate(row);
        }
        // Overtime and double overtime rates are not taken from the row. They follow from the
        // second and third pairs of amount and hours, and are 0 where a pair has no hours.
        line.overtimeRate = RateOf(row.amount2, row.hours2);
        line.doubleOvertimeRate = RateOf(row.amount3, row.hours3);
        check.lines.push_back(std::move(line));
    }
    // Comes after the lines are built, because the totals are added into them by kind and item.
    AddTotalsBefore(setprintunit::ReadPayHistory(employeeFile, folder), check);
    return noErr;
}

// Adds the rows of earlier checks to the totals of the matching lines. The sums are added to what
// the lines already hold, so the lines must start at zero, and calling it twice on one check would
// double them.
void AddTotalsBefore(const std::vector<setprintunit::PostedCheck>& history, EditedCheck& check) {
    const LongWord date2 = check.index.otherDate;
    for (const setprintunit::PostedCheck& other : history) {
        const LongWord date1 = other.index.postingDate;
        // The cut-off compares the other check's Date 1 with this check's Date 2. A check dated
        // exactly at the cut-off is left out.
        if (date1 >= date2) continue;
        // The payroll year is the year of the check's own Date 1, as on screen.
        const bool inYTD = utilities::DateInSameYear(date1, check.index.postingDate);
        const bool inFYTD = UTILITIES_DATEINFYTD(date1);
        for (const YTDRecord& row : other.rows) {
            for (EditLine& line : check.lines) {
                // There is no stop at the first match: two lines with the same kind and item each
                // receive the full total.
                if (line.row.kind != row.kind || line.row.item != row.item) continue;
                const int64_t amount = LineTotal(row), hours = LineHours(row);
                if (inYTD) {
                    line.ytdAmount += amount;
                    line.ytdHours += hours;
                }
                if (inFYTD) {
                    line.fytdAmount += amount;
                    line.fytdHours += hours;
                }
                // Moves the hours of such an income line from the payroll year to the anniversary
                // year. With 8000 hours in a check of the payroll year but outside the anniversary
                // year, the 8000 added above is taken off again; in the opposite case it is added
                // here. The amounts stay on the payroll year.
                if (line.row.kind == ytdIncome && Bit(line.row.empFlags, kAnniversaryHoursBit)) {
                    const bool inAnniversary = UTILITIES_DATEINANNIVYEAR(date1);
                    if (inAnniversary && !inYTD) line.ytdHours += hours;
                    if (inYTD && !inAnniversary) line.ytdHours -= hours;
                }
            }
        }
    }
}

// Pay lines count with their overtime parts, deductions are taken off, and employer items are
// ignored, as are pay lines flagged as outside the check or outside net pay. Pay of 100000 with
// 15000 overtime and a 20000 deduction gives 95000. The result can be negative.
LongInt NetPayOfRows(const std::vector<YTDRecord>& rows) {
    int64_t net = 0;
    for (const YTDRecord& row : rows) {
        if (row.kind == ytdDeduction)
            net -= row.amount;
        else if (row.kind != ytdEmployer && !Bit(row.empFlags, kPaidOutsideBit) && !Bit(row.empFlags, kNotInNetBit))
            net += int64_t(row.amount) + row.amount2 + row.amount3;
    }
    // The sum is kept in 64 bits and limited here, so an extreme total stops at the 32-bit bounds
    // instead of wrapping round.
    return LongInt(std::clamp<int64_t>(net, INT32_MIN, INT32_MAX));
}

namespace {
constexpr SmallInt kHoursLabelsList = 11600;

// The label of figure i of an hours block (string list 11600).
std::string HoursLabel(int i) {
    static const char* const kLabels[] = {"hours before", "hours earned", "hours taken", "hours after"};
    Str255 label;
    // GetIndString counts from 1, while the figures here count from 0. It gives an empty string
    // when the list or entry is absent, and the built-in label then takes over.
    GetIndString(label, kHoursLabelsList, SmallInt(i + 1));
    return label.empty() ? std::string(kLabels[i]) : label.utf8();
}

// Figure i (before, earned, taken, after) of an hours group, read by value:
// the stored records are packed.
LongInt HoursFigure(const YTDHoursGroup& h, int i) {
    switch (i) {
    case 0: return h.before;
    case 1: return h.earned;
    case 2: return h.taken;
    default: return h.after;
    }
}
}  // namespace

// Describes the difference between the stored check and the edited one as log lines, without
// writing them. The stored copy must have been read before the replacement, or there would be
// nothing to tell apart.
std::vector<std::string> ChangeLines(const setprintunit::PostedCheck& stored, const EditedCheck& edited) {
    std::vector<std::string> out;
    const YTDIndexRec& a = stored.index;
    const YTDIndexRec& b = edited.index;
    if (a.checkNumber != b.checkNumber)
        out.push_back(Changed("check number", std::to_string(a.checkNumber), std::to_string(b.checkNumber)));
    if (a.postingDate != b.postingDate) out.push_back(Changed("Date 1", Date(a.postingDate), Date(b.postingDate)));
    if (a.otherDate != b.otherDate) out.push_back(Changed("Date 2", Date(a.otherDate), Date(b.otherDate)));
    static const char* const kBlocks[] = {"Vacation ", "Sick ", "Personal ", "Other "};
    // The outer loop runs over the figures and the inner one over the blocks, so the log gives
    // "before" for the four blocks first, then "earned", and so on.
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k) {
            const LongInt va = HoursFigure(a.hours[k], i);
            const LongInt vb = HoursFigure(b.hours[k], i);
            if (va != vb)
                out.push_back(Changed(std::string("\"") + kBlocks[k] + HoursLabel(i) + "\"", Money(va), Money(vb)));
        }
    }
    for (const YTDRecord& row : stored.rows) {
        const EditLine* line = nullptr;
        for (const EditLine& l : edited.lines)
            if (l.row.kind == row.kind && l.row.item == row.item) {
                // The first line with the same kind and item stands for the stored row.
                line = &l;
                break;
            }
        if (!line) {
            out.push_back("  (Removed \"" + LineName(row) + "\")");
            continue;
        }
        const std::string name = "\"" + line->name + "\"";
        const bool pay = IsPayLine(row.kind);
        if (row.amount != line->row.amount)
            out.push_back(Changed(name + " amount", Money(row.amount), Money(line->row.amount)));
        // The hours field of a deduction or employer item is logged as tips, with two decimals,
        // while the hours of a pay line get three.
        if (row.hours != line->row.hours)
            out.push_back(Changed(name + (pay ? " hours" : " tips"), Money(row.hours, pay ? 3 : 2),
                                  Money(line->row.hours, pay ? 3 : 2)));
        // A pay line's rate as it was shown and as it is; the wages of the others as stored.
        const LongInt was = pay ? ShownRate(row) : row.rate;
        const LongInt is = pay ? line->rate : line->row.rate;
        if (was != is) out.push_back(Changed(name + (pay ? " " : " wages"), Money(was), Money(is)));
    }
    // Lines added to the check that are stored with it.
    for (const EditLine& l : edited.lines) {
        // Uses the same test as StoredRows, so a line that the save drops is not reported as
        // added.
        if (!setprintunit::RowIsStored(l.row)) continue;
        bool known = false;
        for (const YTDRecord& row : stored.rows) known = known || (row.kind == l.row.kind && row.item == l.row.item);
        if (!known) out.push_back("  (Added \"" + l.name + "\" amount \"" + Money(l.row.amount) + "\")");
    }
    return out;
}

// The lines worth storing, in screen order. The check's file record and its register entries are
// both made from this list, which keeps them in step.
std::vector<YTDRecord> StoredRows(const EditedCheck& check) {
    std::vector<YTDRecord> rows;
    rows.reserve(check.lines.size());
    for (const EditLine& line : check.lines)
        if (setprintunit::RowIsStored(line.row)) rows.push_back(line.row);
    return rows;
}

// Replaces the stored check and logs the changes. The heading is logged first, so a failure is
// recorded beneath it. The details follow only once the replacement has succeeded, and the log
// then does not claim changes that were not made.
OSErr SavePostedCheck(const Str255& employeeFile, LongInt folder, const EditedCheck& edited,
                      const std::string& employeeName, const std::string& who) {
    Log("Modified pay history record of " + Date(edited.index.otherDate) + " for \"" + employeeName + "\" by " + who);
    // The old version is read here because the comparison further down needs it after the file has
    // been overwritten.
    setprintunit::PostedCheck stored;
    if (OSErr err = setprintunit::ReadPostedCheck(employeeFile, folder, edited.id, stored); err != noErr) {
        Log("  (Not saved: error " + std::to_string(err) + ")");
        return err;
    }
    const std::vector<YTDRecord> rows = StoredRows(edited);
    const OSErr err = setprintunit::ReplacePostedCheck(employeeFile, folder, edited.id, rows, edited.index);
    if (err != noErr) {
        Log("  (Not saved: error " + std::to_string(err) + ")");
        return err;
    }
    for (const std::string& line : ChangeLines(stored, edited)) Log(line);
    return noErr;
}

// ---- The registers ----

namespace {

std::string NumberText(LongInt number) {
    return number == kDirectDepositCheckNumber ? std::string("DD") : std::to_string(number);
}

// The check-register entry of the check; log receives what changed. The
// entry of before is followed in the check register it was posted to.
OSErr FollowInCheckRegister(const std::optional<RegisteredCheck>& before, const std::optional<RegisteredCheck>& after,
                            const std::optional<PaycheckOwner>& owner, const Str255& payee,
                            std::vector<std::string>& log) {
    // A company without a check register has no entry to follow.
    const Str255 current = newutils::CurrentRegisterName();
    if (current.empty() || current == kNoRegisterName) return noErr;
    // A register entry is not given a negative amount: a net of -500 is entered as 0.
    const LongInt net = after ? std::max<LongInt>(NetPayOfRows(after->rows), 0) : 0;
    if (before && owner) {
        for (const Str255& registerName : newutils::CheckRegisterNames()) {
            bool found = false;
            // The callback returns the lowest position it altered, or the number of entries when
            // it altered nothing.
            const OSErr err = newutils::ChangeRegister(registerName, [&](std::vector<V9Register>& entries) -> LongInt {
                // The size of the list stands for "not found", and the loop ends as soon as an
                // entry matches.
                std::size_t at = entries.size();
                for (std::size_t i = 0; i < entries.size() && at == entries.size(); ++i)
                    if (IsPaycheckEntryOf(entries[i], *owner, true)) at = i;
                if (at == entries.size()) return LongInt(entries.size());
                found = true;
                V9Register e = entries[at];
                // Built from the entry before it is altered, so the log names it by its old number
                // and date.
                std::string what = "check register entry " + NumberText(e.number) + " of " + Date(e.date);
                if (registerName != current) what += " in \"" + registerName.utf8() + "\"";
                if (!after) {
                    // An entry that is already void stays untouched and is not logged again. It
                    // still counts as found, so the search ends here.
                    if (Bit(e.flags, kRegFlagVoid)) return LongInt(entries.size());
                    // Voiding sets one flag and leaves the number, date and amount as they were.
                    entries[at].flags |= LongInt(1) << kRegFlagVoid;
                    log.push_back("  (Voided " + what + ")");
                    return LongInt(at);
                }
                // Nothing differs, so the list is reported as unchanged.
                if (e.amount == net && e.number == after->number && e.date == after->date)
                    return LongInt(entries.size());
                if (e.amount != net) log.push_back(Changed(what + " amount", Money(e.amount), Money(net)));
                if (e.number != after->number)
                    log.push_back(Changed(what + " number", NumberText(e.number), NumberText(after->number)));
                if (e.date != after->date) log.push_back(Changed(what + " date", Date(e.date), Date(after->date)));
                if ((e.number == kDirectDepositCheckNumber) != (after->number == kDirectDepositCheckNumber)) {
                    // A paper check became a direct deposit or the other way round.
                    const bool deposit = after->number == kDirectDepositCheckNumber;
                    // The flags of one kind of payment give way to those of the other, and bits in
                    // neither set are kept. Going from number 1042 to direct deposit, for example,
                    // clears the paper flags and sets the deposit ones.
                    e.flags &= ~(deposit ? kPaperPaycheckFlags : kDirectDepositPaycheckFlags);
                    e.flags |= deposit ? kDirectDepositPaycheckFlags : kPaperPaycheckFlags;
                }
                e.amount = net;
                e.number = after->number;
                e.date = after->date;
                // The entry is taken out before the new place is looked up, so the position fits
                // the list as it is at insertion.
                entries.erase(entries.begin() + std::ptrdiff_t(at));
                const std::size_t to = newutils::InsertIndex(entries, e.date);
                entries.insert(entries.begin() + std::ptrdiff_t(to), e);
                // Both the old and the new place are affected, so the lower one is returned:
                // moving from 5 to 2 gives 2, and from 5 to 8 gives 5.
                return LongInt(std::min(at, to));
            });
            // The search ends at the first register that holds the entry, and an error of that
            // register is handed on.
            if (found) return err;
            // The register in use must be readable; another one that is not is passed over.
            if (err != noErr && err != fnfErr && registerName == current) return err;
        }
    }
    // No entry: a new check gets one, an edited one when it pays something.
    if (!after || (before && net == 0)) return noErr;
    const OSErr err = newutils::ChangeCurrentRegister([&](std::vector<V9Register>& entries) -> LongInt {
        V9Register e{};
        e.number = after->number;
        e.flags = after->number == kDirectDepositCheckNumber ? kDirectDepositPaycheckFlags : kPaperPaycheckFlags;
        e.date = after->date;
        e.amount = net;
        e.payee = PStr<40>(payee);
        const std::size_t to = newutils::InsertIndex(entries, e.date);
        entries.insert(entries.begin() + std::ptrdiff_t(to), e);
        log.push_back("  (Added check register entry " + NumberText(e.number) + " of " + Date(e.date) + " for \"" +
                      Money(net) + "\")");
        return LongInt(to);
    });
    // A missing file for the current register is not treated as a failure.
    return err == fnfErr ? OSErr(noErr) : err;
}

// The check's rows in every liability register; log receives what changed.
OSErr FollowInLiabilityRegisters(const std::optional<RegisteredCheck>& before,
                                 const std::optional<RegisteredCheck>& after, const std::optional<PaycheckOwner>& owner,
                                 const Str255& payee, std::vector<std::string>& log) {
    OSErr first = noErr;
    for (RegisterConfigHndl node = GLOBALVARIABLES_FIRSTLIABREGISTER; node; node = (**node).next) {
        // Copied out of the handle, so the work below does not depend on a pointer into its block.
        const RegisterConfig config = (**node).rec;
        const Str255 name(config.name);
        std::vector<LiabilityRegister> rows;
        LongInt total = 0;
        // Without a check afterwards the new rows stay empty, and the replacement further down
        // then just removes the old ones.
        if (after) {
            for (const YTDRecord& line : after->rows) {
                // A register follows one item of one kind, so only lines of that item with an
                // amount become rows in it.
                if (line.amount == 0 || line.kind != config.kind || line.item != config.item) continue;
                LiabilityRegister row{};
                row.number = after->number;
                row.date = after->date;
                row.amount = line.amount;
                row.description = PStr<40>(payee);
                rows.push_back(row);
                total += line.amount;
            }
        }
        // A new check without a line for this register has nothing to take out and nothing to put
        // in.
        if (!before && rows.empty()) continue;
        // The check's rows as they stand (none when it is new).
        LongInt old = 0;
        // This sum of the present rows serves the log line alone. The replacement does not use it.
        if (owner) {
            PaycheckOwner::RowsOfRegister ofCheck = owner->RowsOf(config.kind, config.item);
            for (const LiabilityRegister& r : liabilityregs::RowsOf(name))
                if (ofCheck(r)) old += r.amount;
        }
        bool changed = false;
        // A check just written has no rows to take out (a duplicate shares
        // its number, date and payee with its original).
        liabilityregs::PaycheckRowTest ofCheck;
        if (owner) ofCheck = owner->RowsOf(config.kind, config.item);
        const OSErr err = liabilityregs::ReplacePaycheckRows(name, ofCheck, rows, &changed);
        // The first error is kept for the caller, but the remaining registers are still worked
        // through.
        if (err != noErr && first == noErr) first = err;
        if (changed)
            log.push_back(Changed("liability register \"" + name.utf8() + "\"", Money(old), Money(total)));
    }
    return first;
}

}  // namespace

// The two optional checks choose the action: only after enters a new check, only before voids it,
// both make the entries follow an edit, and neither does nothing. A failure in the check register
// does not hold back the liability registers, and the first error is returned. Putting files back
// is left to the caller.
OSErr FollowInRegisters(const std::optional<RegisteredCheck>& before, const std::optional<RegisteredCheck>& after,
                        const Str255& payee, const Str255& employee, LongInt folder) {
    if (!before && !after) return noErr;
    std::vector<std::string> log;
    std::optional<PaycheckOwner> owner;
    // Made from the check as it was, because the registers still carry the old number, date and
    // amounts when they are searched.
    if (before) owner.emplace(employee, folder, before->number, before->date, payee, before->rows);
    OSErr first = FollowInCheckRegister(before, after, owner, payee, log);
    const OSErr liabilities = FollowInLiabilityRegisters(before, after, owner, payee, log);
    if (first == noErr) first = liabilities;
    // Logged even when a register failed; the line after it then tells that not everything
    // followed.
    for (const std::string& line : log) Log(line);
    if (first != noErr) Log("  (The registers could not all follow: error " + std::to_string(first) + ")");
    return first;
}

// ---- The check on screen ----

Str255 TabEmployee() { return GLOBALVARIABLES_EZDATAHANDLE ? Str255(TheTabData().title) : Str255(); }

// A folder in slot 1 takes precedence, and the main one is used when that slot is 0.
LongInt EmployeeFolder() {
    return GLOBALVARIABLES_ALTVREFS[1] != 0 ? GLOBALVARIABLES_ALTVREFS[1] : GLOBALVARIABLES_MAINVREFNUM;
}

// The caller's record changes only after a complete read. A missing file, a read error or a short
// record leaves it as it was and returns the error.
OSErr ReadMasterRecord(NewRecord& rec) {
    FSSpec spec{};
    if (OSErr err = DISKUTILS_EMPLOYEEFILESPEC(TabEmployee(), EmployeeFolder(), &spec); err != noErr) return err;
    SmallInt ref = 0;
    if (OSErr err = FSpOpenDF(&spec, fsRdPerm, &ref); err != noErr) return err;
    NewRecord read{};
    LongInt bytes = LongInt(sizeof read);
    OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &bytes, &read, Str255("NewRecord"));
    // A read that ends early without an error is turned into one, so a half-filled record is not
    // accepted.
    if (err == noErr && bytes != LongInt(sizeof read)) err = eofErr;
    FSClose(ref);
    if (err == noErr) rec = read;
    return err;
}

// The name that the register entries carry. It comes from the master record, and from the tab's
// title when that record cannot be read or has no name, so an unreadable file does not stop a
// save.
Str255 TabPayee() {
    NewRecord rec{};
    if (ReadMasterRecord(rec) == noErr && rec.name.size() > 0) return Str255(rec.name);
    return TabEmployee();
}

bool VacationHoursOn() {
    // The defaults handle is tested first; without it the hours count as switched off.
    return GLOBALVARIABLES_THEDEFAULTS && CARBONSUPPORT_BTST(TheDefaults().prefFlags, pfHoursAccumulator);
}

void SetCheckScrollBar(SmallInt lineCount, SmallInt parts) {
    if (!GLOBALVARIABLES_EZDATAHANDLE || !GLOBALVARIABLES_EZWINDOW) return;
    ControlHandle bar = TheTabData().scrollBar;
    if (!bar) return;
    // The fixed terms are rows the check has besides its pay lines, four of them only with
    // vacation hours. Ten lines with one overtime part and those hours make 2+10+1+8+4+4+4 = 33
    // rows.
    const SmallInt rows = SmallInt(2 + lineCount + parts + 8 + 4 + (VacationHoursOn() ? 4 : 0) + 4);
    Rect port{};
    GetWindowPortBounds(EZWindow(), &port);
    const SmallInt visible = updateer::CheckRowsShown(SmallInt(port.bottom - port.top));
    // With 33 rows and 20 visible the maximum is 14. When the window has room for more than the
    // whole check, the result is held at 0.
    SetControlMaximum(bar, SmallInt(std::max(rows - visible + 1, 0)));
    SetControlValue(bar, 0);
}

namespace {

// Creates the block zeroed or enlarges it, but does not shrink a larger one. Callers must test for
// null, which means the size could not be had.
Handle EnsureHandle(Handle& h, Size size) {
    if (!h) h = NewHandleClear(size);
    else if (GetHandleSize(h) < size) SetHandleSize(h, size);
    return h && GetHandleSize(h) >= size ? h : nullptr;
}

// The job allocations of the lines on screen belong to the screen (the lines
// of a pay run share their items' instead): they are let go when other lines
// take the screen.
std::vector<JobAssignHndl>& ScreenAllocations() {
    static std::vector<JobAssignHndl> allocations;
    return allocations;
}

// Any line still pointing at one of these chains must be gone, or must not use it, after this
// call.
void DropScreenAllocations() {
    for (JobAssignHndl& chain : ScreenAllocations()) JOBCOSTING_V14DELETEJOBCOSTLIST(chain);
    ScreenAllocations().clear();
}

bool IsJobCostLine(SmallInt kind) { return kind != ytdDeduction && kind != ytdEmployer && kind != ytdGeneral; }

YTDRecInMemHndl NewLine(const EditLine& line) {
    // The block starts zeroed, so the links that are not set below, next and overrideData, begin
    // as nil.
    auto h = reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(Size(sizeof(YTDRecinMem))));
    if (!h) return nullptr;
    YTDRecinMem& l = **h;
    l.rec = line.row;
    // On screen the rate field of a pay line holds the shown rate in cents, not the stored one.
    // OnScreen turns it back before a save.
    if (IsPayLine(line.row.kind)) l.rec.rate = line.rate;
    l.title = PStr<32>(Str255::fromBytes(line.name));
    l.itemMethodWord = line.row.empFlags;
    l.itemTypeWord = line.row.typeWord;
    l.itemExemptionWord = line.row.exemption;
    // A second or third part counts as switched on when it has an amount, even if it has no hours.
    l.diff1On = line.row.amount2 != 0;
    l.diff2On = line.row.amount3 != 0;
    l.diff1Rate = line.overtimeRate;
    l.diff2Rate = line.doubleOvertimeRate;
    l.ytdAmount = line.ytdAmount;
    l.ytdHours = line.ytdHours;
    l.fytdAmount = line.fytdAmount;
    l.fytdHours = line.fytdHours;
    return h;
}

}  // namespace

// Gives a line another job allocation, or none when chain is nil. The old chain is deleted only if
// the screen owns it; one shared with a pay run's items is merely unlinked. The new chain becomes
// the screen's, and it must not be the one the line already holds, since that is deleted first.
void ReplaceLineAllocation(YTDRecInMemHndl line, JobAssignHndl chain) {
    if (!line) return;
    JobAssignHndl old = AsJobAssign((**line).overrideData);
    std::vector<JobAssignHndl>& owned = ScreenAllocations();
    for (auto it = owned.begin(); it != owned.end(); ++it)
        if (old && *it == old) {
            owned.erase(it);
            JOBCOSTING_V14DELETEJOBCOSTLIST(old);
            break;
        }
    if (chain) owned.push_back(chain);
    (**line).overrideData = AsLineHandle(chain);
}

// Spreads the check over the globals that the tab works with and appends its lines to the list.
// Date 1 goes to GLOBALVARIABLES_TODAYSDATE2 and Date 2 to GLOBALVARIABLES_TODAYSDATE. OnScreen
// reads them back in the same crossed way, so the two must change together.
void PutOnScreen(const EditedCheck& check) {
    GLOBALVARIABLES_CHECKNUMBER = check.index.checkNumber;
    GLOBALVARIABLES_TODAYSDATE2 = check.index.postingDate;
    GLOBALVARIABLES_TODAYSDATE = check.index.otherDate;
    if (Handle h = EnsureHandle(GLOBALVARIABLES_THECURRENTYTDINDEX, Size(sizeof(YTDIndexRec))))
        std::memcpy(*h, &check.index, sizeof check.index);
    YTDRecInMemHndl last = nullptr;
    // Finds the end of the list, because new lines are added behind any that are already there.
    for (YTDRecInMemHndl l = GLOBALVARIABLES_FIRSTYTD; l; l = (**l).next) last = l;
    DropScreenAllocations();
    for (const EditLine& line : check.lines) {
        YTDRecInMemHndl h = NewLine(line);
        if (!h) break;
        // The line's job allocation, from its job key and amount.
        if (IsJobCostLine(line.row.kind) && line.row.job != 0) {
            JobAssignHndl chain = nullptr;
            JOBCOSTING_V14LOADJOBHANDLES(line.row.job, line.row.amount, chain, TabEmployee(), true);
            if (chain) ScreenAllocations().push_back(chain);
            (**h).overrideData = AsLineHandle(chain);
        }
        if (last) (**last).next = h;
        else GLOBALVARIABLES_FIRSTYTD = h;
        last = h;
    }
}

// The reverse of PutOnScreen: builds the edited check from the globals and the line list. The
// stored check supplies the index fields that the screen does not hold, and the old rates.
EditedCheck OnScreen(SmallInt id, const setprintunit::PostedCheck& stored) {
    EditedCheck check;
    check.id = id;
    check.index = stored.index;
    check.index.checkNumber = GLOBALVARIABLES_CHECKNUMBER;
    check.index.postingDate = GLOBALVARIABLES_TODAYSDATE2;
    check.index.otherDate = GLOBALVARIABLES_TODAYSDATE;
    if (Handle h = GLOBALVARIABLES_THECURRENTYTDINDEX; h && GetHandleSize(h) >= Size(sizeof(YTDIndexRec))) {
        YTDIndexRec shown{};
        std::memcpy(&shown, *h, sizeof shown);
        // Only the hours blocks are taken from the index in memory. The number and the dates came
        // from their own globals above.
        std::memcpy(check.index.hours, shown.hours, sizeof check.index.hours);
    }
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const YTDRecinMem& l = **h;
        EditLine line;
        line.row = l.rec;
        line.name = Str255(l.title).utf8();
        line.overtimeRate = l.diff1Rate;
        line.doubleOvertimeRate = l.diff2Rate;
        if (IsPayLine(l.rec.kind)) {
            line.rate = l.rec.rate;
            // Looks up the stored row to keep its exact rate if the shown one was not altered,
            // since converting a rounded rate back would lose digits. A changed rate is multiplied
            // by 10: 1250 on screen is stored as 12500.
            const YTDRecord* was = nullptr;
            for (const YTDRecord& row : stored.rows)
                if (row.kind == l.rec.kind && row.item == l.rec.item) {
                    was = &row;
                    break;
                }
            // Shown in cents per hour, stored in thousandths of a unit of pay.
            line.row.rate = was && ShownRate(*was) == l.rec.rate
                                ? was->rate
                                : LongInt(std::clamp<int64_t>(int64_t(l.rec.rate) * 10, INT32_MIN, INT32_MAX));
        }
        check.lines.push_back(std::move(line));
    }
    return check;
}

// Saves the job allocations and puts the resulting keys into the rows of check, so it must run
// before those rows are stored. It walks the check and the screen list side by side and relies on
// both having the same lines in the same order, as OnScreen leaves them.
bool SaveJobAllocations(EditedCheck& check, const Str255& employeeFile, bool replace) {
    bool saved = true;
    YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD;
    for (EditLine& line : check.lines) {
        if (!h) break;
        JobAssignHndl chain = AsJobAssign((**h).overrideData);
        // Moves on before the tests below, so a skipped line does not put the two lists out of
        // step.
        h = (**h).next;
        if (!IsJobCostLine(line.row.kind)) continue;
        if (!chain && line.row.job > 0) continue;  // a line added on screen keeps its job
        LongInt key = line.row.job;
        JOBCOSTING_V14SAVEJOBHANDLES(key, chain, employeeFile, !replace, true);
        // An allocation with more than one part that comes back without a key counts as not saved.
        // The loop still goes on through the other lines.
        if (chain && (**chain).next && key == 0) saved = false;
        line.row.job = key;
    }
    return saved;
}

}  // namespace neweditytd

// ---- The Pay History tab's loading and saving ----

using namespace neweditytd;
namespace ney = neweditytd;

namespace {

// Save and revert off: the check on screen is the stored one.
void DisableSaveAndRevert() {
    if (MenuRef menu = PayHistoryMenu()) {
        DisableMenuItem(menu, kSaveMenuItem);
        DisableMenuItem(menu, kRevertMenuItem);
    }
    MYICONUTILS_DISABLEICON(kRevertIcon);
    MYICONUTILS_DISABLEICON(kSaveIcon);
}

// The 'VHrs' records of the tab's employee's pay history.
struct VacationFork {
    explicit VacationFork(SignedByte permission)
        : fork(DISKUTILS_RECSNAME(ney::TabEmployee()), ney::EmployeeFolder(), permission) {
        // Count1Resources and Get1Resource look in the current resource file alone, so the fork is
        // made current before they are called.
        if (fork.ok()) fork.use();
    }
    diskutils::EmployeeResFork fork;
};

// The check's vacation hours on screen; nil when there is no memory for them.
VCHoursRec* CurrentVacation() {
    if (!EnsureHandle(GLOBALVARIABLES_CURRENTVACATION, Size(sizeof(VCHoursRec)))) return nullptr;
    // A pointer into the handle's block, good only until that block is moved or resized. Callers
    // copy the record at once and do not hold on to it.
    return *TypedHandle<VCHoursRec>(GLOBALVARIABLES_CURRENTVACATION);
}

}  // namespace

// Finds the vacation hours stored for the day of date and shows them. Without a match the screen
// gets zero hours under that date, and the id stays -1 so that a later save adds a record.
void NEWEDITYTD_GETVACAHOURS(LongWord date) {
    NEWEDITYTD_VCRESID = -1;
    VCHoursRec found{date, 0, 0};
    {
        VacationFork file(fsRdPerm);
        if (file.fork.ok()) {
            const SmallInt count = Count1Resources(kVCHoursType);
            // Relies on the ids running from 1 to the count, which is how NEWEDITYTD_PUTVACAHOURS
            // numbers them. An id that cannot be loaded is passed over.
            for (SmallInt id = 1; id <= count; ++id) {
                Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kVCHoursType, id, Str255(kVCHoursTypeName));
                if (!h) continue;
                VCHoursRec r{};
                // Copies no more than the resource holds. With a shorter record the remaining
                // fields stay zero.
                std::memcpy(&r, *h, std::min<std::size_t>(sizeof r, std::size_t(std::max<Size>(GetHandleSize(h), 0))));
                ReleaseResource(h);
                // Compared by day, so the time within the day does not matter. The loop runs on
                // after a match, and with several records for one day the last one is shown.
                if (!UTILITIES_SAMEDAY(r.postingDate, date)) continue;
                found = r;
                NEWEDITYTD_VCRESID = id;
            }
        }
    }
    if (VCHoursRec* shown = CurrentVacation()) *shown = found;
}

// Stores the vacation hours on screen under date. It depends on the id left by
// NEWEDITYTD_GETVACAHOURS for the same check: a known record is overwritten and takes the new
// date, so it follows a changed Date 1.
void NEWEDITYTD_PUTVACAHOURS(LongWord date) {
    const VCHoursRec* shown = CurrentVacation();
    if (!shown) return;
    VCHoursRec r = *shown;
    r.postingDate = date;
    VacationFork file(fsRdWrShPerm);
    if (!file.fork.ok()) {
        // When the Resource Manager reports no error although the fork did not open, mapReadErr is
        // recorded so the failure does not pass as success.
        KeepTheErr(ResError() != noErr ? ResError() : OSErr(mapReadErr));
        return;
    }
    Handle h = nullptr;
    if (NEWEDITYTD_VCRESID == -1) {
        h = NewHandleClear(Size(sizeof r));
        if (!h) return;
        // The next number after the present ones keeps the ids without gaps.
        const SmallInt id = SmallInt(Count1Resources(kVCHoursType) + 1);
        AddResource(h, kVCHoursType, id, Str255());
        if (ResError() != noErr) {
            KeepTheErr(ResError());
            // A handle that could not be added still belongs to this code and is disposed of. Once
            // added it belongs to the resource file and must be released instead.
            DisposeHandle(h);
            return;
        }
        // Remembered so that a second save overwrites this record rather than adding another.
        NEWEDITYTD_VCRESID = id;
    } else {
        h = Get1Resource(kVCHoursType, NEWEDITYTD_VCRESID);
        if (!h) {
            KeepTheErr(resNotFound);
            return;
        }
        // A record stored with a smaller size is enlarged before the full record is copied into
        // it.
        if (GetHandleSize(h) < Size(sizeof r)) SetHandleSize(h, Size(sizeof r));
    }
    std::memcpy(*h, &r, sizeof r);
    // Must stand between the copy and WriteResource, which writes a resource only if it is marked
    // as changed.
    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(kVCHoursTypeName));
    WriteResource(h);
    KeepTheErr(ResError());
    ReleaseResource(h);
    KeepTheErr(file.fork.close());
}

// Loads one posted check into the tab and resets its controls. Period serves as the id of the
// check in the pay history and, when saving, also as its place in the period menu.
void NEWEDITYTD_READTHEYTDS(SmallInt period) {
    // The caller has emptied the list; lines left in it would be lost.
    if (GLOBALVARIABLES_FIRSTYTD) diskutils::DisposeCheckLines(GLOBALVARIABLES_FIRSTYTD);
    ney::EditedCheck check;
    const OSErr err = ney::LoadPostedCheck(ney::TabEmployee(), ney::EmployeeFolder(), period, check);
    if (err != noErr) {
        KeepTheErr(err);
        utilities::StopMessage(Str255("Couldn't load the index.  This file may be corrupt."));
        return;
    }
    ney::PutOnScreen(check);
    // The hours are looked up by Date 1, the same date under which the save stores them.
    if (ney::VacationHoursOn()) NEWEDITYTD_GETVACAHOURS(check.index.postingDate);
    NEWEDITYTD_P7NUMADDED = 0;

    SmallInt parts = 0;
    for (const ney::EditLine& line : check.lines)
        parts = SmallInt(parts + (line.row.amount2 != 0) + (line.row.amount3 != 0));
    ney::SetCheckScrollBar(SmallInt(check.lines.size()), parts);
    // This range includes the Revert icon but not Save, and Revert is switched off again below.
    for (SmallInt icon = kFirstIcon; icon <= kLastShownIcon; ++icon) MYICONUTILS_ENABLEICON(icon);
    if (MenuRef menu = PayHistoryMenu()) {
        // Starts at item 2, so the first item keeps the state it has.
        for (SmallInt item = 2; item <= CountMenuItems(menu); ++item) EnableMenuItem(menu, item);
    }
    // Has to follow the loops above, which would otherwise leave Revert and both menu items
    // enabled.
    DisableSaveAndRevert();
    GLOBALVARIABLES_PROCESSDIRTY = false;
}

// Saves the check on screen over its stored version. The order matters: snapshot and journal,
// vacation hours, job allocations, pay history, registers, then the commit. An error in the later
// steps restores the files and leaves the screen and its unsaved state alone, so the save can be
// repeated.
void NEWEDITYTD_WRITETHEYTDS(SmallInt period, bool tellWritten) {
    // The field being edited goes into the check first.
    PROCESSPAYROLL_SELECTPPFIELD(-1, -1);
    const Str255 employee = ney::TabEmployee();
    const LongInt folder = ney::EmployeeFolder();
    // Taken before the first write, so the error text can compare it with the count after a
    // failure.
    const long fullBefore = platform::FullDiskFailures();
    // The check as the person knows it (its number and Date 1 on screen).
    const std::string what = "change to the check of " + employee.utf8() + ", " +
                             processpayroll::CheckAndDateText(GLOBALVARIABLES_CHECKNUMBER, GLOBALVARIABLES_TODAYSDATE2);
    const std::string keptOnScreen = ".  Nothing of it was changed; the edits stay on screen to be saved again";
    // The pay history and the registers change together or not at all.
    platform::FileSnapshot before;
    FSSpec history{};
    if (DISKUTILS_EMPLOYEEFILESPEC(DISKUTILS_RECSNAME(employee), folder, &history) == noErr) before.add(history);
    before.addFolder(GLOBALVARIABLES_ALTVREFS[kRegistersFolderSlot]);
    // Nothing has been written at this point, so a refusal can simply return without putting
    // anything back.
    if (std::string whyNot; !postingjournal::Begin(before, "replacing a posted check",
                                                   "check of " + Date(GLOBALVARIABLES_TODAYSDATE) + " of \"" +
                                                       employee.utf8() + "\"",
                                                   whyNot)) {
        utilities::TellNotWritten(what, whyNot + keptOnScreen);
        return;
    }
    // Comes after the snapshot, because these hours live in the pay history file and must go back
    // with it if a later step fails.
    if (ney::VacationHoursOn()) NEWEDITYTD_PUTVACAHOURS(GLOBALVARIABLES_TODAYSDATE2);

    setprintunit::PostedCheck stored;
    OSErr err = setprintunit::ReadPostedCheck(employee, folder, period, stored);
    // Remembered separately because err may be set again later. It chooses the plain message for a
    // check that could not be read.
    const bool missing = err != noErr;
    // What could not be written, when something could not.
    std::string failed = "its pay history " + utilities::WrittenWhere(history) + " could not be written";
    ney::EditedCheck edited;
    if (err == noErr) {
        edited = ney::OnScreen(period, stored);
        // Runs first because it writes the job keys into the edited rows that the next line
        // stores. Failure is reported as ioErr and the pay history is then not replaced.
        if (!ney::SaveJobAllocations(edited, employee, true)) err = ioErr;
        if (err == noErr) err = ney::SavePostedCheck(employee, folder, edited, employee.utf8(), SignedInRoleName());
    } else {
        Log("Modified pay history record of " + Date(GLOBALVARIABLES_TODAYSDATE) + " for \"" + employee.utf8() +
            "\" by " + SignedInRoleName());
        Log("  (Not saved: error " + std::to_string(err) + ")");
    }
    if (err == noErr) {
        // The registers follow the saved check.
        // A copy never saved is posted now, as a new check.
        const Str255 payee = ney::TabPayee();
        // Stays empty when the registers do not hold the check, and FollowInRegisters then enters
        // it as new. Otherwise it carries the old number, date and rows by which the entries are
        // found.
        std::optional<ney::RegisteredCheck> was;
        if (ney::IsCheckInRegisters(employee, folder, period,
                                    ney::PaycheckOwner(employee, folder, stored.index.checkNumber,
                                                       stored.index.postingDate, payee, stored.rows)))
            was = ney::RegisteredCheck{stored.index.checkNumber, stored.index.postingDate, stored.rows};
        err = ney::FollowInRegisters(
            was,
            ney::RegisteredCheck{edited.index.checkNumber, edited.index.postingDate, ney::StoredRows(edited)},
            payee, employee, folder);
        if (err != noErr) {
            Log("  (Not saved: the registers could not follow, error " + std::to_string(err) + ")");
            failed = "the registers could not follow it";
        }
    }
    // The commit is tried only when everything before it succeeded, and its own failure leads to
    // the restore as well.
    if (err == noErr) err = before.commitErr();
    if (err != noErr) {
        // Nothing of it stays: the edits are still on screen to be saved again.
        if (const OSErr back = before.restore(); back != noErr) LogFailure("A pay history could not be put back", back);
        KeepTheErr(err);
        if (missing)
            utilities::StopMessage(Str255("Error in saving file."));
        else
            utilities::TellNotWritten(what, failed + utilities::WriteErrorTail(err, fullBefore) + keptOnScreen);
        return;
    }

    // The stored check is now the one on screen.
    NEWEDITYTD_P7NUMADDED = 0;
    // Date 1 may have been edited, and the period menu lists checks by that date, so its text is
    // renewed.
    if (GLOBALVARIABLES_EZDATAHANDLE) {
        Str255 title;
        UTILITIES_DATESTRINGWRAPPER(GLOBALVARIABLES_TODAYSDATE2, 0, title, nullptr);
        if (title.empty()) title = Str255("Error");
        // The id is used as a menu position here, so it is checked against the length of the menu
        // first.
        if (MenuRef periods = TheTabData().menus[0]; periods && period >= 1 && period <= CountMenuItems(periods))
            SetMenuItemText(periods, period, title);
        // The popup's title is changed only while it shows this very check.
        if (ControlHandle popup = EZControl(kPeriodPopupItem); popup && GetControlValue(popup) == period)
            SetControlTitle(popup, title);
    }
    // Reached only after a complete save. The error paths return earlier and leave the flag, the
    // menu items and the icons as they were.
    GLOBALVARIABLES_PROCESSDIRTY = false;
    neweditytd::ForgetHandEntry();
    DisableSaveAndRevert();
    if (tellWritten)
        utilities::TellWritten("The check of " + employee.utf8(),
                               processpayroll::CheckAndDateText(edited.index.checkNumber, edited.index.postingDate) +
                                   " saved in its pay history " + utilities::WrittenWhere(history) +
                                   ", with its registers");
}
