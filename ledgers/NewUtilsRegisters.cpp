#include "ledgers/NewUtilsRegisters.h"

#include <algorithm>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "ledgers/RegisterFiles.h"
#include "platform/Files.h"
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

bool EntryBalance(const V9Register& entry, LongInt previous, LongInt& balance) {
    if (CARBONSUPPORT_BTST(entry.flags, kRegFlagVoid)) {
        balance = previous;
        return true;
    }
    return ledgerfiles::NextBalance(previous, entry.amount, !CARBONSUPPORT_BTST(entry.flags, kRegFlagDeposit),
                                    balance);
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
    std::vector<LongInt> balances(entries.size() - from);
    LongInt previous = from > 0 ? entries[from - 1].balance : 0;
    for (std::size_t i = from; i < entries.size(); ++i) {
        if (!EntryBalance(entries[i], previous, previous)) return false;
        balances[i - from] = previous;
    }
    for (std::size_t i = from; i < entries.size(); ++i) entries[i].balance = balances[i - from];
    return true;
}

OSErr ReadEntries(SmallInt refNum, std::vector<V9Register>& entries, bool& damaged) {
    return ledgerfiles::ReadAll(refNum, kEntryType, entries, damaged);
}

OSErr ChangeCurrentRegisterImpl(LongInt (*change)(std::vector<V9Register>&, void*), void* context) {
    SmallInt ref = 0;
    bool own = false;
    OSErr err = ledgerfiles::OpenShared(CurrentRegisterName(), RegistersFolder(), ref, own);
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
    if (!keepOpen) {
        LongInt position = -1;
        const OSErr err = newutils::ChangeCurrentRegister([&](std::vector<V9Register>& entries) -> LongInt {
            const std::size_t at = newutils::InsertIndex(entries, entry.date);
            entries.insert(entries.begin() + std::ptrdiff_t(at), entry);
            position = LongInt(at) * kV9RegisterBytes;
            return LongInt(at);
        });
        return err == noErr ? position : -1;
    }
    std::vector<V9Register> entries;
    bool damaged = false;
    OSErr err = newutils::ReadEntries(refNum, entries, damaged);
    if (err == noErr && damaged) err = ledgerfiles::kDamagedRegisterErr;
    std::size_t at = 0;
    if (err == noErr) {
        at = newutils::InsertIndex(entries, entry.date);
        entries.insert(entries.begin() + std::ptrdiff_t(at), entry);
        err = ledgerfiles::WriteTail(refNum, kEntryType, entries, at);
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
    return newutils::ChangeCurrentRegister([&](std::vector<V9Register>& entries) -> LongInt {
        const LongInt from = position > 0 ? position / kV9RegisterBytes : 0;
        return std::min<LongInt>(from, LongInt(entries.size()));
    });
}
