/*
 * Drops old records from check and liability registers, pay history files and punch files, and can
 * take marked employees off a list. Each kind of file is read whole, filtered in memory against
 * one cut-off and written back whole; a cut-off of 0 drops everything. Registers get opening
 * entries that carry the sum of what was dropped, so later balances hold. Run drives it all: it
 * puts the files in a snapshot, begins the journal, calls the per-file functions until one fails,
 * then commits or restores. Those functions have no undo of their own, so a caller that needs all
 * or nothing must go through Run.
 */
#include "ledgers/YearCloser.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/RegisterFiles.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Durable.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/Snapshot.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "storage/PostingJournal.h"
#include "storage/V11Logger.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

namespace {

constexpr LongWord kSecondsPerDay = 86400;
// Size of one row in a punch file. KILLTC refuses a file whose length is not a multiple of it,
// since the rows could not be told apart.
constexpr LongInt kPunchBytes = 24;
constexpr SmallInt kEmployeesSlot = 1;
constexpr SmallInt kCloseOutMarkBit = 18;
constexpr const char* kIndexTypeName = "YTDIndexHndl";
constexpr const char* kVacationTypeName = "VCHoursHndl";
constexpr const char* kPunchSuffix = ".LOGS";

LongWord Now() {
    unsigned long now = 0;
    GetDateTime(&now);
    return LongWord(now);
}

// The unsigned cast makes the shift well defined for negative flags too; bit must lie in 0..31.
bool Bit(LongInt flags, int bit) { return ((uint32_t(flags) >> bit) & 1u) != 0; }

// Dated before the cut-off's day (never true for cut-off 0, which drops all).
bool BeforeCutOffDay(LongWord date, LongWord cutOff) { return date < cutOff && !UTILITIES_SAMEDAY(date, cutOff); }

// What an entry adds to the running balance: a void entry counts 0, a deposit of 500 gives 500,
// and anything else of 500 gives -500. Void is tested first because a void entry can still carry
// the deposit bit. Widening comes before the minus sign, so no LongInt value overflows when
// negated.
int64_t SignedAmount(const V9Register& e) {
    if (Bit(e.flags, kRegFlagVoid)) return 0;
    return Bit(e.flags, kRegFlagDeposit) ? int64_t(e.amount) : -int64_t(e.amount);
}

// Here bit 0 marks a row that lowers the balance. TrimLiabilityRegister relies on this when it
// picks the flags of its opening rows.
int64_t SignedAmount(const LiabilityRegister& r) { return Bit(r.flags, 0) ? -int64_t(r.amount) : int64_t(r.amount); }

// The whole data fork of a file, raw; fnfErr when there is no file.
OSErr ReadDataFork(LongInt folder, const Str255& name, std::string& bytes) {
    bytes.clear();
    SmallInt ref = 0;
    OSErr err = HOpenDF(kVolumeRefNum, folder, name, fsRdPerm, &ref);
    if (err != noErr) return err;
    LongInt length = 0;
    err = GetEOF(ref, &length);
    // An empty fork is a success with no bytes, not an error.
    if (err == noErr && length > 0) {
        bytes.resize(std::size_t(length));
        err = FSRead(ref, &length, bytes.data());
    }
    FSClose(ref);
    return err;
}

// Replaces the data fork of an existing file with bytes; the file layer
// writes the new fork beside the old one and swaps it in at the close only
// when every write went through.
OSErr ReplaceDataFork(LongInt folder, const Str255& name, const void* bytes, LongInt size) {
    SmallInt ref = 0;
    OSErr err = HOpenDF(kVolumeRefNum, folder, name, fsRdWrPerm, &ref);
    if (err != noErr) return err;
    // Emptying first keeps the tail of the old content from surviving when the new content is
    // shorter.
    err = SetEOF(ref, 0);
    if (err == noErr && size > 0) {
        LongInt count = size;
        err = FSWrite(ref, &count, bytes);
    }
    // The close does the swap, so its error means the new content did not arrive and must reach
    // the caller. An earlier error still takes precedence, being the first cause.
    const OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

// Reads a whole register from the registers folder. Any error, including leftover bytes, must stop
// the caller from writing rows back, because WriteRegister replaces everything with what it is
// given.
template <class T>
OSErr ReadRegister(const Str255& name, std::string_view typeName, std::vector<T>& rows) {
    SmallInt ref = 0;
    OSErr err = HOpenDF(kVolumeRefNum, newutils::RegistersFolder(), name, fsRdPerm, &ref);
    if (err != noErr) return err;
    bool damaged = false;
    err = ledgerfiles::ReadAll(ref, typeName, rows, damaged);
    FSClose(ref);
    if (err == noErr && damaged) err = ioErr;  // bytes after the last whole row: never trimmed on a guess
    return err;
}

// Replaces all rows of an existing register. Empty rows are legal and leave an empty data fork.
template <class T>
OSErr WriteRegister(const Str255& name, std::string_view typeName, const std::vector<T>& rows) {
    SmallInt ref = 0;
    OSErr err = HOpenDF(kVolumeRefNum, newutils::RegistersFolder(), name, fsRdWrPerm, &ref);
    if (err != noErr) return err;
    err = ledgerfiles::SetEOFOfRecords(ref, 0);
    if (err == noErr && !rows.empty())
        err = ledgerfiles::WriteRecords(ref, typeName, LongInt(sizeof(T)), 0, rows.data(), rows.size());
    const OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

// The resources of one type of the current resource file, host order, by id 1..count.
template <class T>
OSErr ReadResources(ResType type, const char* typeName, std::vector<T>& out) {
    out.clear();
    const SmallInt count = Count1Resources(type);
    // The ids must run from 1 without a gap: three resources numbered 1, 2 and 4 fail at id 3 with
    // resNotFound.
    for (SmallInt id = 1; id <= count; ++id) {
        Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(type, id, Str255(typeName));
        if (!h) return resNotFound;
        T rec{};
        // Copies no more than either side holds. A resource shorter than the record leaves the
        // remaining fields zero from the initialisation above.
        std::memcpy(&rec, *h, std::min<std::size_t>(sizeof rec, std::size_t(GetHandleSize(h))));
        ReleaseResource(h);
        out.push_back(rec);
    }
    return noErr;
}

// Replaces every resource of the type in the current resource file by recs, ids 1..n.
template <class T>
OSErr ReplaceResources(ResType type, const char* typeName, const std::vector<T>& recs) {
    for (SmallInt left = Count1Resources(type); left > 0; --left) {
        // Index 1 each time, because removing a resource moves the following ones down; a rising
        // index would skip every second one.
        Handle h = Get1IndResource(type, 1);
        if (!h) return resNotFound;
        RemoveResource(h);
        if (const OSErr err = ResError(); err != noErr) return err;
        // RemoveResource detaches the handle from the resource file, so the memory now has to be
        // freed here as an ordinary handle.
        DisposeHandle(h);
    }
    SmallInt id = 0;
    for (const T& rec : recs) {
        Handle h = NewHandleClear(Size(sizeof rec));
        if (!h) return memFullErr;
        std::memcpy(*h, &rec, sizeof rec);
        AddResource(h, type, ++id, Str255());
        if (const OSErr err = ResError(); err != noErr) {
            // A handle that failed to be added still belongs to this function; once added it
            // belongs to the resource file and is let go with ReleaseResource instead.
            DisposeHandle(h);
            return err;
        }
        PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(typeName));
        // Written at once, because the release below discards the copy in memory.
        WriteResource(h);
        // Fetched before ReleaseResource, which sets ResError anew and would hide a failed write.
        const OSErr err = ResError();
        ReleaseResource(h);
        if (err != noErr) return err;
    }
    return noErr;
}

}  // namespace

// Reads the entries of an employee list in file order. A list that can't be opened gives an empty
// vector, which the caller can't tell from a list without employees.
std::vector<EZEntryRec> yearcloser::EmployeesOf(const Str255& listName) {
    std::vector<EZEntryRec> entries;
    SmallInt ref = 0;
    if (HOpenDF(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[kEmployeesSlot], listName, fsRdPerm, &ref) != noErr)
        return entries;
    bool damaged = false;
    ledgerfiles::ReadAll(ref, "EZEntryRec", entries, damaged);
    FSClose(ref);
    return entries;
}

namespace {

// The files of an employee that a close-out deletes with the employee.
std::vector<Str255> DoomedFiles(const Str255& name) { return {name, DISKUTILS_RECSNAME(name), Str255(name) + ".TXT"}; }

// Takes the marked employees off the list file (rewritten whole) and, with
// deleteFiles, deletes their files.
OSErr RemoveFromList(const Str255& listName, const std::vector<EZEntryRec>& marked, bool deleteFiles) {
    const LongInt employees = GLOBALVARIABLES_ALTVREFS[kEmployeesSlot];
    std::vector<EZEntryRec> kept;
    for (const EZEntryRec& e : yearcloser::EmployeesOf(listName)) {
        bool gone = false;
        // Entries are matched by name alone, so if one of two entries with the same name is
        // marked, both leave the list.
        for (const EZEntryRec& m : marked) gone = gone || Str255(m.name) == Str255(e.name);
        if (!gone) kept.push_back(e);
    }
    SmallInt ref = 0;
    OSErr err = HOpenDF(kVolumeRefNum, employees, listName, fsRdWrPerm, &ref);
    if (err != noErr) return err;
    err = ledgerfiles::SetEOFOfRecords(ref, 0);
    if (err == noErr && !kept.empty())
        err = ledgerfiles::WriteRecords(ref, "EZEntryRec", LongInt(sizeof(EZEntryRec)), 0, kept.data(), kept.size());
    const OSErr closed = FSClose(ref);
    if (err == noErr) err = closed;
    // The list has to be written and closed successfully before any file goes, so a failed list
    // write deletes nothing.
    if (err != noErr || !deleteFiles) return err;
    for (const EZEntryRec& m : marked) {
        for (const Str255& file : DoomedFiles(Str255(m.name))) {
            const OSErr gone = HDelete(kVolumeRefNum, employees, file);
            // A file that isn't there is fine, as the result is the same; any other error stops
            // the deletion at once.
            if (gone != noErr && gone != fnfErr) return gone;
        }
    }
    return noErr;
}

}  // namespace

// ---- Registers in memory --------------------------------------------------------------------

namespace {

// The amounts of the opening entries that carry a balance into the new year.
// An entry's amount holds at most 21,474,836.47: a larger balance is carried
// by as many opening entries as it takes, each as large as an amount holds
// but the last. Each dropped entry added at most that much, so a register
// never grows; a balance that would need more entries than were dropped comes
// from a damaged register: false.
bool OpeningAmounts(int64_t opening, std::size_t dropped, std::vector<LongInt>& amounts) {
    // Negating as unsigned is defined even for the smallest int64_t, whose positive counterpart
    // doesn't fit in the signed type.
    const uint64_t magnitude = opening < 0 ? uint64_t(0) - uint64_t(opening) : uint64_t(opening);
    const uint64_t largest = uint64_t(std::numeric_limits<LongInt>::max());
    // Division rounded up, with one entry of 0 for a zero balance. For 5,000,000,000 this gives 3
    // pieces: 2,147,483,647 twice and then 705,032,706, which needs at least 2 dropped entries to
    // pass the next test.
    const uint64_t pieces = magnitude == 0 ? 1 : (magnitude + largest - 1) / largest;
    if (pieces > dropped + 1) return false;
    amounts.clear();
    for (uint64_t left = magnitude, k = 0; k < pieces; ++k) {
        amounts.push_back(LongInt(std::min(left, largest)));
        left -= uint64_t(amounts.back());
    }
    return true;
}

}  // namespace

namespace yearcloser {

// Drops old cleared entries and puts opening entries in front, then recomputes the balances. If
// the first entry is a deposit of 400 with balance 1000, the start is 600; dropping it and a
// withdrawal of 150 makes the opening 850. All work happens on a copy, so a false return leaves
// entries as they were.
bool TrimCheckRegister(std::vector<V9Register>& entries, LongWord cutOff, LongWord now) {
    // What the dropped entries add up to, from the balance before the first
    // entry: the opening entries carry it, so the later balances stay.
    int64_t opening = entries.empty() ? 0 : newutils::RunningBalance(entries.front()) - SignedAmount(entries.front());
    std::vector<V9Register> kept;
    std::size_t dropped = 0;
    for (const V9Register& e : entries) {
        // With a real cut-off an old entry must also be cleared to go; uncleared ones stay however
        // old they are. Entries from the cut-off's own day stay as well, whatever their time.
        const bool drop = cutOff == 0 || (BeforeCutOffDay(e.date, cutOff) && Bit(e.flags, kRegFlagCleared));
        if (drop) {
            opening += SignedAmount(e);
            ++dropped;
        } else {
            kept.push_back(e);
        }
    }
    if (opening < -newutils::kWidestBalance || opening > newutils::kWidestBalance) return false;
    std::vector<LongInt> amounts;
    if (!OpeningAmounts(opening, dropped, amounts)) return false;
    V9Register open{};
    open.number = kRegisterNoNumber;
    // Being marked cleared lets a later close-out drop this entry too and fold it into the next
    // opening balance.
    open.flags = LongInt(1) << kRegFlagCleared;
    // The sign lives in the flag, since OpeningAmounts returns magnitudes: an opening of -300
    // becomes a withdrawal of 300.
    open.flags |= LongInt(1) << (opening >= 0 ? kRegFlagDeposit : kRegFlagWithdrawal);
    open.payee = PStr<40>(kOpeningBalanceText);
    if (cutOff == 0) {
        open.date = now;
    } else {
        // One day before the first kept entry, so the opening also comes first by date. With
        // nothing kept there is no such entry to go by, and the current time serves.
        open.date = kept.empty() ? now : kept.front().date - kSecondsPerDay;
    }
    std::vector<V9Register> openings(amounts.size(), open);
    for (std::size_t i = 0; i < amounts.size(); ++i) openings[i].amount = amounts[i];
    kept.insert(kept.begin(), openings.begin(), openings.end());
    // Must follow the insertion, because the balances of the kept rows build on the opening
    // entries now in front of them.
    if (!newutils::Rebalance(kept, 0)) return false;
    entries = std::move(kept);
    return true;
}

// Works like TrimCheckRegister, but rows have no cleared state to respect: date alone decides. A
// false return again leaves rows untouched.
bool TrimLiabilityRegister(std::vector<LiabilityRegister>& rows, LongWord cutOff, LongWord now) {
    int64_t opening = rows.empty() ? 0 : liabilityregs::Balance(rows.front()) - SignedAmount(rows.front());
    std::vector<LiabilityRegister> kept;
    std::size_t dropped = 0;
    for (const LiabilityRegister& r : rows) {
        if (cutOff == 0 || BeforeCutOffDay(r.date, cutOff)) {
            opening += SignedAmount(r);
            ++dropped;
        } else {
            kept.push_back(r);
        }
    }
    if (opening < -liabilityregs::kWidestLiabilityBalance || opening > liabilityregs::kWidestLiabilityBalance)
        return false;
    // When a real cut-off drops nothing, the first kept row still starts from the same balance and
    // no opening row is added. A cut-off of 0 adds one even to an empty register.
    if (dropped > 0 || cutOff == 0) {
        std::vector<LongInt> amounts;
        if (!OpeningAmounts(opening, dropped, amounts)) return false;
        LiabilityRegister open{};
        open.number = kRegisterNoNumber;
        // The day before the cut-off is earlier than every kept row, as those date from the
        // cut-off's day or later.
        open.date = cutOff == 0 ? now : cutOff - kSecondsPerDay;
        // Value 1 sets bit 0, which SignedAmount reads as negative; value 2 leaves it clear, so a
        // zero or positive opening counts upwards.
        open.flags = opening >= 0 ? 2 : 1;
        open.description = PStr<40>(kOpeningBalanceText);
        std::vector<LiabilityRegister> openings(amounts.size(), open);
        for (std::size_t i = 0; i < amounts.size(); ++i) openings[i].amount = amounts[i];
        kept.insert(kept.begin(), openings.begin(), openings.end());
    }
    if (!liabilityregs::Rebalance(kept, 0)) return false;
    rows = std::move(kept);
    return true;
}

// Wording shared by the journal, the log and the closing message, so that all three describe the
// same cut-off alike.
std::string CutOffText(LongWord cutOff) {
    if (cutOff == 0) return "all records";
    Str255 date;
    UTILITIES_DATESTRINGWRAPPER(cutOff, 0, date, nullptr);
    return "records dated before " + date.utf8();
}

}  // namespace yearcloser

// ---- One file each --------------------------------------------------------------------------

namespace {

// Reads a register, trims its rows in memory and writes them back whole
// (only the data fork: a liability register's 'Cnfg' resource stays).
template <class T>
OSErr TrimRegisterFile(const Str255& name, std::string_view typeName, LongWord cutOff,
                       bool (*trim)(std::vector<T>&, LongWord, LongWord)) {
    std::vector<T> rows;
    const OSErr err = ReadRegister(name, typeName, rows);
    // A register that doesn't exist has nothing to trim and counts as done.
    if (err == fnfErr) return noErr;
    if (err != noErr) return err;
    // Returns before the write, so a register whose balance can't be carried keeps its file
    // unchanged.
    if (!trim(rows, cutOff, Now())) return ledgerfiles::kBalanceOutOfRangeErr;
    return WriteRegister(name, typeName, rows);
}

}  // namespace

OSErr YEARCLOSER_DELETEFROMREG(const Str255& registerName, LongWord cutOff) {
    return TrimRegisterFile<V9Register>(registerName, "V9Register", cutOff, &yearcloser::TrimCheckRegister);
}

OSErr YEARCLOSER_DELETELIAB(const Str255& registerName, LongWord cutOff) {
    return TrimRegisterFile<LiabilityRegister>(registerName, "LiabilityRegister", cutOff,
                                               &yearcloser::TrimLiabilityRegister);
}

OSErr YEARCLOSER_DELETEFLEX(const Str255&, LongWord) { return noErr; }

// Removes punches from before the cut-off out of an employee's punch file. A missing file is a
// success, and a file with an incomplete row is refused unchanged.
OSErr YEARCLOSER_KILLTC(const Str255& name, LongInt dirID, LongWord cutOff) {
    const Str255 file = Str255(name) + kPunchSuffix;
    std::string bytes;
    OSErr err = ReadDataFork(dirID, file, bytes);
    if (err == fnfErr) return noErr;
    if (err != noErr) return err;
    if (bytes.size() % kPunchBytes != 0) return ioErr;
    std::string kept;
    for (std::size_t at = 0; at < bytes.size(); at += kPunchBytes) {
        const auto* b = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        // The first four bytes of a row are the time in, high byte first whatever the host's
        // order: 00 01 51 80 reads as 65536 + 20736 + 128 = 86400. The casts keep a high first
        // byte from overflowing a signed int.
        const LongWord timeIn = (LongWord(b[0]) << 24) | (LongWord(b[1]) << 16) | (LongWord(b[2]) << 8) | b[3];
        // Compared to the second, without the same-day allowance the registers have: a punch
        // earlier than the cut-off on that very day goes.
        if (cutOff != 0 && timeIn >= cutOff) kept.append(bytes, at, std::size_t(kPunchBytes));
    }
    // Equal size means no row was dropped, so the file isn't rewritten.
    if (kept.size() == bytes.size()) return noErr;
    return ReplaceDataFork(dirID, file, kept.data(), LongInt(kept.size()));
}

// Trims one employee's pay history, which spans both forks of a file: the data fork holds the
// rows, and each index resource gives the byte range of one check within them. Both must change
// together, or the indexes would point at the wrong rows.
OSErr YEARCLOSER_DELETERECSFILE(const Str255& name, LongInt dirID, LongWord cutOff) {
    const Str255 recs = DISKUTILS_RECSNAME(name);
    std::string rows;
    OSErr err = ReadDataFork(dirID, recs, rows);
    if (err == fnfErr) return noErr;
    if (err != noErr) return err;
    diskutils::EmployeeResFork fork(recs, dirID, fsRdWrPerm);
    if (!fork.ok()) return rows.empty() ? OSErr(noErr) : OSErr(ioErr);  // rows without an index: damage, left alone
    // The resource helpers work on whatever resource file is current, so this has to come before
    // them.
    fork.use();
    std::vector<YTDIndexRec> indexes;
    std::vector<VCHoursRec> vacations;
    if ((err = ReadResources(kYTDIndexType, kIndexTypeName, indexes)) != noErr) return err;
    if ((err = ReadResources(kVCHoursType, kVacationTypeName, vacations)) != noErr) return err;

    // The kept checks, in their order: their rows close up at the front.
    std::string keptRows;
    std::vector<YTDIndexRec> keptIndexes;
    for (YTDIndexRec index : indexes) {
        if (cutOff == 0 || index.postingDate < cutOff) continue;
        // Ranges are half open, start included and end not. A range outside the data returns an
        // error before either fork has been changed.
        if (index.start < 0 || index.end < index.start || std::size_t(index.end) > rows.size()) return ioErr;
        const LongInt start = LongInt(keptRows.size());
        keptRows.append(rows, std::size_t(index.start), std::size_t(index.end - index.start));
        // The end is worked out first, while index.start still holds the old offset. If a check at
        // 0..100 is dropped, one at 100..260 moves to 0..160 and one at 260..300 to 160..200.
        index.end = start + (index.end - index.start);
        index.start = start;
        keptIndexes.push_back(index);
    }
    std::vector<VCHoursRec> keptVacations;
    for (const VCHoursRec& v : vacations)
        if (cutOff != 0 && v.postingDate >= cutOff) keptVacations.push_back(v);
    // Nothing was dropped, so neither fork needs rewriting.
    if (keptIndexes.size() == indexes.size() && keptVacations.size() == vacations.size()) return noErr;

    err = ReplaceResources(kYTDIndexType, kIndexTypeName, keptIndexes);
    if (err == noErr) err = ReplaceResources(kVCHoursType, kVacationTypeName, keptVacations);
    // The resource fork is closed before the data fork of the same file is replaced. Should that
    // last write fail, the new indexes are already stored beside the old rows; Run's snapshot is
    // what brings the two back in step.
    const OSErr closed = fork.close();
    if (err == noErr) err = closed;
    if (err == noErr) err = ReplaceDataFork(dirID, recs, keptRows.data(), LongInt(keptRows.size()));
    return err;
}

// Tells whether the employee's record carries the close-out mark. A record that can't be read
// counts as unmarked, so the employee stays on the list.
bool YEARCLOSER_DELETETHISONE(const Str255& name, LongInt dirID) {
    NewRecord rec{};
    if (DISKUTILS_READINDATA(name, dirID, rec) != noErr) return false;
    return Bit(rec.flags, kCloseOutMarkBit);
}

// ---- A close-out ------------------------------------------------------------------------------

namespace {

// What a close-out wrote, for the person: the records of whom, the
// registers, and the employees taken off the list.
std::string DoneText(const yearcloser::Plan& plan, std::size_t removed) {
    // Adds a plain s for every number but one: "1 employee", "3 employees", "0 employees".
    auto count = [](std::size_t n, const char* one) { return std::to_string(n) + " " + one + (n == 1 ? "" : "s"); };
    std::vector<std::string> parts;
    std::string records;
    if (plan.payHistory) records = "the pay history";
    if (plan.timeRecords) records += std::string(records.empty() ? "the " : " and ") + "time records";
    if (!records.empty())
        parts.push_back(records + " of " +
                        (plan.employees.size() == 1 ? "\"" + plan.employees.front().utf8() + "\""
                                                    : count(plan.employees.size(), "employee")));
    for (const Str255& name : plan.checkRegisters) parts.push_back("the check register \"" + name.utf8() + "\"");
    if (plan.liabilityRegisters.size() == 1)
        parts.push_back("the liability register \"" + plan.liabilityRegisters.front().utf8() + "\"");
    else if (!plan.liabilityRegisters.empty())
        parts.push_back(count(plan.liabilityRegisters.size(), "liability register"));
    if (removed > 0)
        parts.push_back(count(removed, "employee") + " taken off \"" + plan.listName.utf8() + "\"" +
                        (plan.removeMarked == 2 ? " and deleted" : ""));
    std::string text;
    // Joins the parts as a sentence would: two give "a and b", three give "a, b and c".
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text.empty() ? "nothing was due" : text;
}

}  // namespace

namespace yearcloser {

// Carries out a whole plan as one unit and returns true only after the commit. After a failure it
// tries to put every file back, and the message says whether that worked.
bool Run(const Plan& plan) {
    const LongInt employees = GLOBALVARIABLES_ALTVREFS[kEmployeesSlot];
    platform::durable::FolderFlushBatch flushes;
    platform::FileSnapshot snapshot;
    // Registers are covered by their whole folder, the employees' files one by one.
    if (!plan.checkRegisters.empty() || !plan.liabilityRegisters.empty()) snapshot.addFolder(newutils::RegistersFolder());
    for (const Str255& name : plan.employees) {
        for (const Str255& file : {DISKUTILS_RECSNAME(name), Str255(name) + kPunchSuffix}) {
            FSSpec spec{};
            FSMakeFSSpec(kVolumeRefNum, employees, file, &spec);
            snapshot.add(spec);
        }
    }
    std::vector<EZEntryRec> marked;
    // Has to happen before Begin: the mark sits in the employee's own record, which may be deleted
    // later, and files to be deleted must already be in the snapshot. Value 2 deletes the files as
    // well; other nonzero values only shorten the list.
    if (plan.removeMarked != 0) {
        FSSpec list{};
        FSMakeFSSpec(kVolumeRefNum, employees, plan.listName, &list);
        snapshot.add(list);
        for (const EZEntryRec& e : yearcloser::EmployeesOf(plan.listName)) {
            if (!YEARCLOSER_DELETETHISONE(Str255(e.name), employees)) continue;
            marked.push_back(e);
            if (plan.removeMarked != 2) continue;
            for (const Str255& file : DoomedFiles(Str255(e.name))) {
                FSSpec spec{};
                FSMakeFSSpec(kVolumeRefNum, employees, file, &spec);
                snapshot.add(spec);
            }
        }
    }
    std::string whyNot;
    if (!postingjournal::Begin(snapshot, "closing out old records", CutOffText(plan.cutOff), whyNot)) {
        utilities::StopMessage(Str255("The records could not be closed out: " + whyNot + ".  Nothing was changed."));
        V11LOGGER_ADDTOLOGFILE(Str255("Close out failed: " + whyNot));
        // No file has been changed at this point, so there is nothing to restore.
        return false;
    }
    // Taken before the first write, so that the comparison further down notices disk failures that
    // no function returned as an error.
    const long failuresBefore = platform::DiskFailures();
    std::vector<std::string> done;
    std::string failedAt;
    OSErr err = noErr;
    for (const Str255& name : plan.checkRegisters) {
        if ((err = YEARCLOSER_DELETEFROMREG(name, plan.cutOff)) != noErr) { failedAt = "the check register \"" + name.utf8() + "\""; break; }
        done.push_back("check register \"" + name.utf8() + "\"");
    }
    for (const Str255& name : plan.liabilityRegisters) {
        // A failure in an earlier loop leaves err set; testing it first keeps the later steps from
        // running and failedAt from being overwritten.
        if (err != noErr) break;
        if ((err = YEARCLOSER_DELETELIAB(name, plan.cutOff)) != noErr) { failedAt = "the liability register \"" + name.utf8() + "\""; break; }
        done.push_back("liability register \"" + name.utf8() + "\"");
    }
    for (const Str255& name : plan.employees) {
        if (err != noErr) break;
        // err is assigned only when the plan asks for pay history, so a skipped step leaves it at
        // noErr.
        if (plan.payHistory && (err = YEARCLOSER_DELETERECSFILE(name, employees, plan.cutOff)) != noErr) {
            failedAt = "the pay history of \"" + name.utf8() + "\"";
            break;
        }
        if (plan.timeRecords && (err = YEARCLOSER_KILLTC(name, employees, plan.cutOff)) != noErr) {
            failedAt = "the time records of \"" + name.utf8() + "\"";
            break;
        }
    }
    if (err == noErr && !marked.empty()) {
        if ((err = RemoveFromList(plan.listName, marked, plan.removeMarked == 2)) != noErr)
            failedAt = "the employee list \"" + plan.listName.utf8() + "\"";
    }
    // The flush has to succeed before the commit, because the commit gives up the way back.
    if (err == noErr && !flushes.finish()) err = ioErr;
    if (err == noErr && platform::DiskFailures() != failuresBefore) {
        err = GLOBALVARIABLES_THEERR != noErr ? GLOBALVARIABLES_THEERR : OSErr(ioErr);
        failedAt = "a file";
    }
    if (err == noErr && !snapshot.commit()) {
        err = ioErr;
        failedAt = "the journal";
    }
    if (err != noErr) {
        // Reached by a failed commit too, not just by a failed write.
        const OSErr back = snapshot.restore();
        std::string text = "The records could not be closed out: " + failedAt + " could not be written (error " +
                           std::to_string(err) + ").";
        text += back == noErr ? "  Every file is as it was." : "  Not every file could be put back.";
        utilities::StopMessage(Str255(text));
        V11LOGGER_ADDTOLOGFILE(Str255("Close out failed at " + failedAt + " (error " + std::to_string(err) + ")"));
        return false;
    }
    // Logging waits until after the commit, so the log doesn't list work that was then undone;
    // that is why the register names were collected in done.
    if (plan.logCommand) V11LOGGER_ADDTOLOGFILE(Str255("Used \"Close out year\" command"));
    std::string what;
    if (plan.payHistory) what += "pay history";
    if (plan.timeRecords) what += std::string(what.empty() ? "" : " and ") + "time records";
    if (!what.empty())
        V11LOGGER_ADDTOLOGFILE(Str255("Closed out " + CutOffText(plan.cutOff) + ": " + what + " of " +
                                      std::to_string(plan.employees.size()) + " employees"));
    for (const std::string& file : done) V11LOGGER_ADDTOLOGFILE(Str255("Closed out " + CutOffText(plan.cutOff) + ": " + file));
    for (const EZEntryRec& e : marked)
        V11LOGGER_ADDTOLOGFILE(Str255(std::string(plan.removeMarked == 2 ? "Deleted" : "Removed") + " \"" +
                                      Str255(e.name).utf8() + "\" from \"" + plan.listName.utf8() + "\" at close-out"));
    if (plan.tellDone) utilities::TellWritten("The close-out of " + CutOffText(plan.cutOff), DoneText(plan, marked.size()));
    return true;
}

}  // namespace yearcloser

// Closes out the pay history of everyone on "Master List" without asking for a plan. It sets just
// the cut-off, the pay history flag and the employees, leaving the other fields of Plan at their
// defaults. A script without a date is refused before any file is read.
bool YEARCLOSER_DELETEFROMSCRIPT(LongWord cutOff) {
    if (cutOff == kNoCutOff) {
        V11LOGGER_ADDTOLOGFILE(Str255("Close out refused: the script gave no date"));
        return false;
    }
    yearcloser::Plan plan;
    plan.cutOff = cutOff;
    plan.payHistory = true;
    for (const EZEntryRec& e : yearcloser::EmployeesOf(Str255("Master List"))) plan.employees.push_back(Str255(e.name));
    return yearcloser::Run(plan);
}
