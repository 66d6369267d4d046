// Check registers read from disk. The input is one operation byte, twelve
// bytes of parameters (a date, an amount and flags, big-endian) and then the
// register file, 284-byte entries stored big-endian.
//   The operation (an insert with the file closed or kept open and the
//   rebalance after it, voiding or re-amounting an entry, voiding by number,
//   a rebalance from a position) is checked against a model worked on the
//   stored bytes here: entries in the place the insertion rule gives, every
//   balance from the first changed entry recomputed in 64 bits (its high
//   bits at offset 280), every other byte as it stood. A register that is no
//   whole number of entries is refused and left byte for byte.
// No file appears outside the registers folder, and no scratch copy stays.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "fuzz/FuzzSupport.h"
#include "ledgers/NewUtilsRegisters.h"
#include "payrun/LedgerUtils.h"
#include "payrun/SetPrintUtils.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "ui/Utilities.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kEntry = 284;
constexpr char kName[] = "Check Register";
LongInt gRegisters = 0;

uint32_t BE32(const std::string& b, std::size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}
void PutBE32(std::string& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = char(uint8_t(v >> (24 - 8 * i)));
}

void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    fuzz::ResetPlatform(true);
    const LongInt home = platform::DirIDOfPath(fuzz::ScratchHome());
    if (DirCreate(0, home, "Registers", &gRegisters) != noErr) fuzz::Fail("no registers folder");
    GLOBALVARIABLES_ALTVREFS[2] = gRegisters;
    GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(sizeof(DefaultBlock));
    TheDefaults().fileNames[kFileRegister] = PStr<33>(kName);
}

std::string RegisterPath() { return platform::PathOfDirID(gRegisters) + "/" + kName; }

std::set<std::string> FilesUnder(const std::string& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec)) names.insert(e.path().string());
    return names;
}

// The model: entries as stored bytes.
struct Model {
    std::vector<std::string> entries;

    LongWord date(std::size_t i) const { return BE32(entries[i], 4); }
    LongInt number(std::size_t i) const { return LongInt(BE32(entries[i], 0)); }
    LongInt flags(std::size_t i) const { return LongInt(BE32(entries[i], 8)); }
    std::string bytes() const {
        std::string out;
        for (const std::string& e : entries) out += e;
        return out;
    }
    // The balances from index `from` on, in 64 bits: the low 32 bits at 16,
    // the high 32 bits at 280 (held within ±2^62). Always true.
    bool rebalance(std::size_t from) {
        if (from >= entries.size()) return true;
        constexpr int64_t kWidest = int64_t(1) << 62;
        const auto stored = [&](std::size_t i) {
            const int64_t high = std::clamp<int64_t>(LongInt(BE32(entries[i], 280)), -(int64_t(1) << 30),
                                                     int64_t(1) << 30);
            return std::clamp<int64_t>(high * (int64_t(1) << 32) + LongInt(BE32(entries[i], 16)), -kWidest,
                                       kWidest);
        };
        int64_t previous = from > 0 ? stored(from - 1) : 0;
        for (std::size_t i = from; i < entries.size(); ++i) {
            const int64_t amount = LongInt(BE32(entries[i], 12));
            const LongInt f = flags(i);
            if (!(f & 4)) previous = std::clamp<int64_t>(previous, -kWidest, kWidest) + ((f & 2) ? amount : -amount);
            const int64_t held = std::clamp<int64_t>(previous, -kWidest, kWidest);
            const auto low = LongInt(uint32_t(uint64_t(held)));
            PutBE32(entries[i], 16, uint32_t(low));
            PutBE32(entries[i], 280, uint32_t(LongInt((held - low) / (int64_t(1) << 32))));
        }
        return true;
    }
    std::size_t insertIndex(LongWord d) const {
        std::size_t i = entries.size();
        while (i > 0 && date(i - 1) >= d) --i;
        if (i == 0) return 0;
        while (i < entries.size() && date(i) == d) ++i;
        return i;
    }
};

std::string StoredEntry(const V9Register& e) {
    std::string b(kEntry, '\0');
    PutBE32(b, 0, uint32_t(e.number));
    PutBE32(b, 4, e.date);
    PutBE32(b, 8, uint32_t(e.flags));
    PutBE32(b, 12, uint32_t(e.amount));
    PutBE32(b, 16, uint32_t(e.balance));
    b[20] = char(e.payee.len);
    for (std::size_t i = 0; i < e.payee.size(); ++i) b[21 + i] = char(e.payee.text[i]);
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 13 || size > 64 * 1024) return 0;
    SetUpOnce();
    const uint8_t op = data[0];
    const std::string params(reinterpret_cast<const char*>(data + 1), 12);
    const std::string input(reinterpret_cast<const char*>(data + 13), size - 13);
    if (!fuzz::WriteFile(RegisterPath(), input)) fuzz::Fail("the register was not written");
    FInfo info{};
    if (HGetFInfo(0, gRegisters, kName, &info) != noErr) fuzz::Fail("the register is not seen");
    const std::set<std::string> filesBefore = FilesUnder(fuzz::ScratchHome());
    const bool damaged = input.size() % kEntry != 0;

    Model model;
    for (std::size_t at = 0; at + kEntry <= input.size(); at += kEntry) model.entries.push_back(input.substr(at, kEntry));
    const LongWord pDate = BE32(params, 0);
    const LongInt pAmount = LongInt(BE32(params, 4));
    const LongInt pFlags = LongInt(BE32(params, 8));
    const std::size_t pick = model.entries.empty() ? 0 : pDate % model.entries.size();

    OSErr err = noErr;
    bool changes = true;  // whether the model expects a change at all
    bool fits = true;
    switch (op % 6) {
        case 0:
        case 1: {  // an insert, with the file closed or kept open
            V9Register e{};
            e.number = LongInt(op) - 120;
            e.date = pDate;
            e.flags = pFlags;
            e.amount = pAmount;
            e.payee = PStr<40>("Fuzz Payee");
            const std::size_t at = model.insertIndex(pDate);
            model.entries.insert(model.entries.begin() + std::ptrdiff_t(at), StoredEntry(e));
            fits = model.rebalance(at);
            LongInt position = -1;
            if (op % 6 == 0) {
                position = NEWUTILS_INSERTCHECKENTRY(0, e, false);
            } else {
                SmallInt ref = 0;
                FUZZ_CHECK(HOpenDF(0, gRegisters, kName, fsRdWrPerm, &ref) == noErr);
                position = NEWUTILS_INSERTCHECKENTRY(ref, e, true);
                if (position >= 0) err = NEWUTILS_REBALANCEREGISTER(position);
                const OSErr closed = FSClose(ref);
                FUZZ_CHECK(closed == noErr);
                if (position >= 0 && err != noErr) {
                    // The entry went in but the rebalance was refused: the
                    // entries are in place with their balances as written.
                    FUZZ_CHECK(!fits);
                    return 0;
                }
            }
            if (position < 0) err = GLOBALVARIABLES_THEERR;
            if (position >= 0) FUZZ_CHECK(LongInt(at * kEntry) == position);
            break;
        }
        case 2:
        case 3: {  // voiding (amount 0) or re-amounting the entry picked
            if (model.entries.empty()) {
                changes = false;
                err = SETPRINTUTILS_VOIDCHECKINLEDGER(pAmount, pDate, Str255("x"), 0.0);
                break;
            }
            const LongInt number = model.number(pick);
            const LongWord date = model.date(pick);
            const std::string& stored = model.entries[pick];
            const Str255 payee = Str255::fromBytes(
                std::string(stored.data() + 21, std::min<std::size_t>(uint8_t(stored[20]), 40)));
            const double amount = op % 6 == 2 ? 0.0 : pAmount / 100.0;
            // The first entry that matches is the one changed.
            std::size_t first = pick;
            for (std::size_t i = 0; i < pick; ++i) {
                const std::string& s = model.entries[i];
                const Str255 p = Str255::fromBytes(std::string(s.data() + 21, std::min<std::size_t>(uint8_t(s[20]), 40)));
                if (model.number(i) == number && model.date(i) == date && EqualString(p, payee, false, false)) {
                    first = i;
                    break;
                }
            }
            const LongInt cents = UTILITIES_ROUND(amount * 100.0);
            if (cents == 0)
                PutBE32(model.entries[first], 8, uint32_t(model.flags(first) | 4));
            else
                PutBE32(model.entries[first], 12, uint32_t(cents));
            fits = model.rebalance(first);
            err = SETPRINTUTILS_VOIDCHECKINLEDGER(number, date, payee, amount);
            break;
        }
        case 4: {  // voiding by number: the number of the entry picked, on its day
            const LongWord number = model.entries.empty() ? LongWord(pAmount) : LongWord(model.number(pick));
            const LongWord date = model.entries.empty() ? pDate : model.date(pick) + (pFlags & 0xFFF);
            std::optional<std::size_t> first;
            for (std::size_t i = 0; i < model.entries.size(); ++i) {
                if (model.number(i) < 0 || LongWord(model.number(i)) != number ||
                    !UTILITIES_SAMEDAY(model.date(i), date))
                    continue;
                PutBE32(model.entries[i], 8, uint32_t(model.flags(i) | 4));
                if (!first) first = i;
            }
            changes = first.has_value() && number != 0;
            if (changes) fits = model.rebalance(*first);
            err = LEDGERUTILS_VOIDCHECKBYNUMBER(number, date);
            if (number == 0) {
                FUZZ_CHECK(err == paramErr);
                FUZZ_CHECK(fuzz::ReadFile(RegisterPath()) == input);
                return 0;
            }
            break;
        }
        default: {  // a rebalance from a position, inside the file or not
            const LongInt position = LongInt(pDate % (uint32_t(input.size()) + 2 * kEntry)) - LongInt(kEntry / 2);
            const std::size_t from = position > 0 ? std::size_t(position) / kEntry : 0;
            changes = from < model.entries.size();
            fits = model.rebalance(from);
            err = NEWUTILS_REBALANCEREGISTER(position);
            break;
        }
    }

    const std::string after = fuzz::ReadFile(RegisterPath());
    if (damaged && changes) {
        FUZZ_CHECK(err != noErr);
        FUZZ_CHECK(after == input);
    } else if (!fits) {
        FUZZ_CHECK(err != noErr);
        FUZZ_CHECK(after == input);
    } else if (!damaged) {
        FUZZ_CHECK(err == noErr);
        FUZZ_CHECK(after == (changes ? model.bytes() : input));
    } else {
        FUZZ_CHECK(after == input);
    }
    for (const std::string& f : FilesUnder(fuzz::ScratchHome())) {
        FUZZ_CHECK(filesBefore.count(f) || f.rfind(platform::PathOfDirID(gRegisters) + "/", 0) == 0);
        FUZZ_CHECK(fs::path(f).filename().string().rfind("._._", 0) != 0);
    }
    return 0;
}
