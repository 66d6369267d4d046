#include "ledgers/NewUtilsRegisters.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "ledgers/RegisterFiles.h"
#include "platform/Files.h"
#include "platform/ForkGrowth.h"
#include "platform/SysCalls.h"
#include "platform/MacText.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"

namespace {

constexpr int kRegistersSlot = 2;
constexpr std::string_view kEntryType = "V9Register";

}  // namespace

namespace newutils {

Str255 CurrentRegisterName() {
    return GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[kFileRegister]) : Str255();
}

LongInt RegistersFolder() { return GLOBALVARIABLES_ALTVREFS[kRegistersSlot]; }

int64_t RunningBalance(const V9Register& entry) {
    // A high half beyond any balance (a damaged entry) is held first, so that
    // the sum cannot pass 64 bits.
    const int64_t high = std::clamp<int64_t>(entry.reserved280, -(int64_t(1) << 30), int64_t(1) << 30);
    return std::clamp<int64_t>(high * (int64_t(1) << 32) + int64_t(entry.balance), -kWidestBalance, kWidestBalance);
}

void SetRunningBalance(V9Register& entry, int64_t balance) {
    balance = std::clamp<int64_t>(balance, -kWidestBalance, kWidestBalance);
    const auto low = LongInt(uint32_t(uint64_t(balance)));
    entry.balance = low;
    entry.reserved280 = LongInt((balance - low) / (int64_t(1) << 32));
}

int64_t EntryBalance(const V9Register& entry, int64_t previous) {
    if (CARBONSUPPORT_BTST(entry.flags, kRegFlagVoid)) return previous;
    previous = std::clamp<int64_t>(previous, -kWidestBalance, kWidestBalance);
    return CARBONSUPPORT_BTST(entry.flags, kRegFlagDeposit) ? previous + entry.amount : previous - entry.amount;
}

std::size_t InsertIndex(const std::vector<V9Register>& entries, LongWord date) {
    // Back from the end past every entry dated the same or later ...
    std::size_t i = entries.size();
    while (i > 0 && entries[i - 1].date >= date) --i;
    if (i == 0) return 0;  // nothing earlier: the new entry goes first
    // ... then forward past the entries dated the same as the new one.
    while (i < entries.size() && entries[i].date == date) ++i;
    return i;
}

bool Rebalance(std::vector<V9Register>& entries, std::size_t from) {
    if (from >= entries.size()) return true;
    int64_t previous = from > 0 ? RunningBalance(entries[from - 1]) : 0;
    for (std::size_t i = from; i < entries.size(); ++i) {
        previous = EntryBalance(entries[i], previous);
        SetRunningBalance(entries[i], previous);
    }
    return true;
}

OSErr ReadEntries(SmallInt refNum, std::vector<V9Register>& entries, bool& damaged) {
    return ledgerfiles::ReadAll(refNum, kEntryType, entries, damaged);
}

OSErr ForEachEntryOfCurrentRegister(const std::function<void(const V9Register&)>& each) {
    const LongInt folder = RegistersFolder();
    const Str255 name = CurrentRegisterName();
    if (folder == 0 || name.empty()) return fnfErr;
    SmallInt ref = 0;
    OSErr err = HOpenDF(0, folder, name, fsRdPerm, &ref);
    if (err != noErr) return err;
    bool damaged = false;
    err = ForEachEntry(ref, each, damaged);
    FSClose(ref);
    return err;
}

namespace {
// The number of whole entries of an open register; kDamagedRegisterErr when
// bytes are left over after the last one.
OSErr EntryCount(SmallInt refNum, std::size_t& count) {
    LongInt length = 0;
    const OSErr err = GetEOF(refNum, &length);
    if (err != noErr) return err;
    if (length < 0 || length % kV9RegisterBytes != 0) return ledgerfiles::kDamagedRegisterErr;
    count = std::size_t(length / kV9RegisterBytes);
    return noErr;
}
// Entries whose dates are looked at in one read (about 70 KB).
constexpr std::size_t kDateBlockEntries = 256;
constexpr std::size_t kDateOffset = offsetof(V9Register, date);

// The stored date of one entry of an open register.
OSErr StoredDate(SmallInt refNum, std::size_t index, LongWord& date) {
    std::vector<uint8_t> raw;
    const OSErr err = ledgerfiles::ReadRecordsAt(refNum, std::string_view(), kV9RegisterBytes, LongInt(index), 1, raw);
    if (err != noErr) return err;
    if (raw.size() < kDateOffset + 4) return ledgerfiles::kDamagedRegisterErr;
    const uint8_t* p = raw.data() + kDateOffset;
    date = (LongWord(p[0]) << 24) | (LongWord(p[1]) << 16) | (LongWord(p[2]) << 8) | p[3];
    return noErr;
}

// The register open at refNum as it lies on disk: its path and stamp.
bool StampOfOpen(SmallInt refNum, std::string& path, platform::ForkStamp& stamp) {
    FSSpec spec{};
    if (GetFileSpecOfRefNum(refNum, &spec) != noErr) return false;
    path = platform::PathOfSpec(spec);
    struct stat st {};
    if (path.empty() || platform::sys::Stat(path.c_str(), &st) != 0) return false;
    stamp = platform::StampOfStatus(st);
    return true;
}

// The entries at the end of a register that are dated one day, as the last
// insertion left them: the next entry of that day goes after them without
// their dates being read back again (the checks of a pass, all of one day,
// would each read back over every check of the pass before them). Kept while
// the register's stamp is the one taken just after that insertion, and the
// entry before the run and the last one still say so.
struct SameDayTail {
    std::string path;
    platform::ForkStamp stamp;
    std::size_t count = 0;     // the register's entries then
    LongWord date = 0;         // the day of every entry from runStart on
    std::size_t runStart = 0;  // the first of them; the one before it (if any) is dated earlier
};
std::optional<SameDayTail> gSameDayTail;
void ForgetSameDayTail() { gSameDayTail.reset(); }
const GlobalReset kResetSameDayTail(&ForgetSameDayTail);

// Whether the kept run of one day still stands at the end of the register open at refNum.
bool SameDayTailHolds(SmallInt refNum, std::size_t count, LongWord date) {
    const std::optional<SameDayTail>& t = gSameDayTail;
    if (!t || t->count != count || t->date != date || count == 0) return false;
    std::string path;
    platform::ForkStamp stamp;
    if (!StampOfOpen(refNum, path, stamp) || path != t->path || !(stamp == t->stamp)) return false;
    LongWord last = 0, before = 0;
    if (StoredDate(refNum, count - 1, last) != noErr || last != date) return false;
    return t->runStart == 0 || (StoredDate(refNum, t->runStart - 1, before) == noErr && before < date);
}
}  // namespace

OSErr InsertEntry(SmallInt refNum, const V9Register& entry, bool rebalance, std::size_t& at) {
    std::size_t count = 0;
    OSErr err = EntryCount(refNum, count);
    if (err != noErr) return err;
    // Where InsertIndex puts the entry, found from the stored dates alone
    // (big-endian at byte 4 of each entry), read back from the end in large
    // blocks without converting the entries: the run of entries dated the
    // same or later goes back to the first one dated earlier.
    std::vector<LongWord> dates;  // of the entries from `start` on, last first
    std::size_t start = count;
    std::vector<uint8_t> raw;
    bool earlier = false;
    // (Every entry from `start` on dated the day of the new one.)
    const bool sameDayRun = SameDayTailHolds(refNum, count, entry.date);
    if (sameDayRun) start = gSameDayTail->runStart;
    gSameDayTail.reset();
    while (!sameDayRun && start > 0 && !earlier) {
        const std::size_t block = std::min(kDateBlockEntries, start);
        // (No record type: the stored bytes as they are.)
        err = ledgerfiles::ReadRecordsAt(refNum, std::string_view(), kV9RegisterBytes, LongInt(start - block),
                                         LongInt(block), raw);
        if (err != noErr) return err;
        for (std::size_t k = block; k > 0; --k) {
            const uint8_t* p = raw.data() + (k - 1) * std::size_t(kV9RegisterBytes) + kDateOffset;
            const LongWord date = (LongWord(p[0]) << 24) | (LongWord(p[1]) << 16) | (LongWord(p[2]) << 8) | p[3];
            if (date < entry.date) {
                earlier = true;
                break;
            }
            dates.push_back(date);
            --start;
        }
    }
    // Past the entries dated the same as the new one (unless nothing is
    // earlier: the new entry then goes first).
    at = start;
    if (start > 0 && sameDayRun) at = count;
    if (start > 0)
        for (auto d = dates.rbegin(); d != dates.rend() && *d == entry.date; ++d) ++at;
    // Whether the entries from `start` on, the new one among them, are then all of its day.
    const bool oneDay =
        std::all_of(dates.begin(), dates.end(), [&](LongWord d) { return d == entry.date; }) && (at == count || start == 0);
    // The entry before the new one (its balance) and the ones after it.
    const std::size_t first = at > 0 && rebalance ? at - 1 : at;
    std::vector<V9Register> tail;
    if (count > first) {
        err = ledgerfiles::ReadSome(refNum, kEntryType, LongInt(first), LongInt(count - first), tail);
        if (err != noErr) return err;
    }
    const std::size_t inTail = at - first;
    tail.insert(tail.begin() + std::ptrdiff_t(inTail), entry);
    if (rebalance && !Rebalance(tail, inTail)) return ledgerfiles::kBalanceOutOfRangeErr;
    err = ledgerfiles::WriteRecords(refNum, kEntryType, kV9RegisterBytes, LongInt(at), tail.data() + inTail,
                                    tail.size() - inTail);
    if (err == noErr && oneDay) {
        SameDayTail t;
        t.count = count + 1;
        t.date = entry.date;
        t.runStart = start;
        if (StampOfOpen(refNum, t.path, t.stamp)) gSameDayTail = std::move(t);
    }
    return err;
}

OSErr RebalanceFrom(SmallInt refNum, std::size_t from) {
    std::size_t count = 0;
    OSErr err = EntryCount(refNum, count);
    if (err != noErr) return err;
    if (from >= count) return noErr;
    const std::size_t first = from > 0 ? from - 1 : 0;  // the entry whose balance the others follow
    std::vector<V9Register> entries;
    err = ledgerfiles::ReadSome(refNum, kEntryType, LongInt(first), LongInt(count - first), entries);
    if (err != noErr) return err;
    if (!Rebalance(entries, from - first)) return ledgerfiles::kBalanceOutOfRangeErr;
    return ledgerfiles::WriteRecords(refNum, kEntryType, kV9RegisterBytes, LongInt(from), entries.data() + (from - first),
                                     entries.size() - (from - first));
}

OSErr ChangeCurrentRegisterImpl(LongInt (*change)(std::vector<V9Register>&, void*), void* context) {
    return ChangeRegisterImpl(CurrentRegisterName(), change, context);
}

std::vector<Str255> CheckRegisterNames() {
    std::vector<Str255> names;
    const Str255 current = CurrentRegisterName();
    if (!current.empty() && current != kNoRegisterName) names.push_back(current);
    const LongInt folder = RegistersFolder();
    if (folder == 0) return names;
    for (SmallInt index = 1; index > 0; ++index) {
        CatInfo info;
        if (GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, folder, index, Str255(), &info) != noErr) break;
        if (info.isFolder || info.finderInfo.fdType != kRegisterFileType) continue;
        const Str255 name(info.name);
        if (!EqualString(name, current, false, false)) names.push_back(name);
    }
    return names;
}

OSErr ChangeRegisterImpl(const Str255& name, LongInt (*change)(std::vector<V9Register>&, void*), void* context) {
    SmallInt ref = 0;
    bool own = false;
    OSErr err = ledgerfiles::OpenShared(name, RegistersFolder(), ref, own);
    if (err != noErr) return KeepTheErr(err);
    std::vector<V9Register> entries;
    bool damaged = false;
    err = ReadEntries(ref, entries, damaged);
    if (err == noErr && damaged) err = ledgerfiles::kDamagedRegisterErr;
    if (err == noErr) {
        const std::size_t before = entries.size();
        const LongInt first = change(entries, context);
        if (first < 0) {
            err = OSErr(first);
        } else if (std::size_t(first) < entries.size() || entries.size() != before) {
            if (!Rebalance(entries, std::size_t(first)))
                err = ledgerfiles::kBalanceOutOfRangeErr;
            else
                err = ledgerfiles::WriteTail(ref, kEntryType, entries, std::size_t(first));
        }
    }
    const OSErr closed = ledgerfiles::CloseShared(ref, own);
    if (err == noErr) err = closed;
    if (err != noErr) LogFailure("Check register not changed", err);
    return KeepTheErr(err);
}

}  // namespace newutils

LongInt NEWUTILS_INSERTCHECKENTRY(SmallInt refNum, const V9Register& entry, bool keepOpen) {
    bool own = false;
    OSErr err = noErr;
    if (!keepOpen) err = ledgerfiles::OpenShared(newutils::CurrentRegisterName(), newutils::RegistersFolder(), refNum, own);
    std::size_t at = 0;
    if (err == noErr) err = newutils::InsertEntry(refNum, entry, !keepOpen, at);
    if (!keepOpen) {
        const OSErr closed = ledgerfiles::CloseShared(refNum, own);
        if (err == noErr) err = closed;
    }
    if (err != noErr) {
        LogFailure("Check register entry not inserted", err);
        KeepTheErr(err);
        return -1;
    }
    KeepTheErr(noErr);
    return LongInt(at) * kV9RegisterBytes;
}

OSErr NEWUTILS_REBALANCEREGISTER(LongInt position) {
    SmallInt ref = 0;
    bool own = false;
    OSErr err = ledgerfiles::OpenShared(newutils::CurrentRegisterName(), newutils::RegistersFolder(), ref, own);
    if (err != noErr) return KeepTheErr(err);
    err = newutils::RebalanceFrom(ref, std::size_t(position > 0 ? position / kV9RegisterBytes : 0));
    const OSErr closed = ledgerfiles::CloseShared(ref, own);
    if (err == noErr) err = closed;
    if (err != noErr) LogFailure("Check register not changed", err);
    return KeepTheErr(err);
}
