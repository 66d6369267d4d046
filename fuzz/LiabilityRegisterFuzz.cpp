// Liability registers read from disk. The input is one operation byte,
// twelve bytes of parameters (a date, an amount and flags, big-endian), the
// length of the register's configuration (one byte) and that many bytes of
// its stored 'Cnfg' 256 resource, then the register's data fork, 62-byte
// rows stored big-endian.
//   The list of registers rebuilt from the folder holds the register once,
//   under its file's name, exactly when its configuration is whole.
//   The operation (appending or inserting a row through an open path, a
//   rebalance from a position, removing a deleted paycheck's rows, posting a
//   check's line) is checked against a model worked on the stored bytes:
//   rows where the Part's rules put them, balances recomputed in 64 bits from
//   the first changed row, every other byte as it stood. A register that is
//   no whole number of rows, or whose balances would leave 32 bits, is left
//   byte for byte. The balance read back is the last whole row's.
// No file appears outside the registers folder, and no scratch copy stays.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "fuzz/FuzzSupport.h"
#include "ledgers/LiabilityRegs.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRow = 62;
constexpr char kName[] = "Fuzz";
constexpr char kEmployee[] = "Fuzz Employee";
LongInt gRegisters = 0;

uint32_t BE32(const std::string& b, std::size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}
SmallInt BE16(const std::string& b, std::size_t at) { return SmallInt(uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1]))); }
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
    TheDefaults().fileNames[kFileRegister] = PStr<33>("No Check Register");
    GLOBALVARIABLES_MAINBLOCK = NewHandleClear(sizeof(NewRecord));
    (**TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK)).name = PStr<40>(kEmployee);
    GLOBALVARIABLES_CHECKNUMBER = 1001;
    GLOBALVARIABLES_TODAYSDATE = 3850000000u;
}

std::string RegisterPath() { return platform::PathOfDirID(gRegisters) + "/" + kName; }

std::set<std::string> FilesUnder(const std::string& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec)) names.insert(e.path().string());
    return names;
}

// The register file: its data fork and, when config is given, 'Cnfg' 256 as it stands.
void MakeRegister(const std::string& rows, const std::optional<std::string>& config) {
    HDelete(0, gRegisters, kName);
    if (HCreate(0, gRegisters, kName, kLiabilityRegisterCreator, kLiabilityRegisterFileType) != noErr)
        fuzz::Fail("no register");
    HCreateResFile(0, gRegisters, kName);
    if (config) {
        const SmallInt ref = HOpenResFile(0, gRegisters, kName, fsRdWrPerm);
        if (ref <= 0) fuzz::Fail("no resource fork");
        Handle h = NewHandle(Size(config->size()));
        if (!config->empty()) std::memcpy(*h, config->data(), config->size());
        AddResource(h, kRegisterConfigType, kRegisterConfigID, Str255());
        WriteResource(h);
        CloseResFile(ref);
    }
    if (!fuzz::WriteFile(RegisterPath(), rows)) fuzz::Fail("the rows were not written");
}

struct Model {
    std::vector<std::string> rows;

    LongWord date(std::size_t i) const { return BE32(rows[i], 4); }
    // Low 32 bits at 16, the high 16 (signed) in the flag word's high half-word at 12.
    int64_t balance(std::size_t i) const {
        return int64_t(int16_t(uint16_t(BE32(rows[i], 12) >> 16))) * (int64_t(1) << 32) + int64_t(BE32(rows[i], 16));
    }
    std::string bytes() const {
        std::string out;
        for (const std::string& r : rows) out += r;
        return out;
    }
    bool rebalance(std::size_t from) {
        if (from >= rows.size()) return true;
        constexpr int64_t kWidest = (int64_t(1) << 47) - 1;
        int64_t previous = from > 0 ? balance(from - 1) : 0;
        std::vector<int64_t> balances;
        for (std::size_t i = from; i < rows.size(); ++i) {
            const int64_t amount = LongInt(BE32(rows[i], 8));
            previous += (BE32(rows[i], 12) & 1u) ? -amount : amount;
            if (previous < -kWidest - 1 || previous > kWidest) return false;
            balances.push_back(previous);
        }
        for (std::size_t i = from; i < rows.size(); ++i) {
            const auto b = uint64_t(balances[i - from]);
            PutBE32(rows[i], 16, uint32_t(b));
            PutBE32(rows[i], 12, (BE32(rows[i], 12) & 0xFFFFu) | (uint32_t(uint16_t(b >> 32)) << 16));
        }
        return true;
    }
    Str255 description(std::size_t i) const {
        return Str255::fromBytes(std::string(rows[i].data() + 21, std::min<std::size_t>(uint8_t(rows[i][20]), 40)));
    }
};

std::string StoredRow(const LiabilityRegister& r) {
    std::string b(kRow, '\0');
    PutBE32(b, 0, uint32_t(r.number));
    PutBE32(b, 4, r.date);
    PutBE32(b, 8, uint32_t(r.amount));
    PutBE32(b, 12, uint32_t(r.flags));
    PutBE32(b, 16, uint32_t(r.balance));
    b[20] = char(r.description.len);
    for (std::size_t i = 0; i < r.description.size(); ++i) b[21 + i] = char(r.description.text[i]);
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 14 || size > 64 * 1024) return 0;
    SetUpOnce();
    const uint8_t op = data[0];
    const std::string params(reinterpret_cast<const char*>(data + 1), 12);
    const std::size_t configSize = std::min<std::size_t>(data[13], size - 14);
    const std::optional<std::string> config =
        configSize == 0 ? std::nullopt
                        : std::optional<std::string>(std::string(reinterpret_cast<const char*>(data + 14), configSize));
    const std::string input(reinterpret_cast<const char*>(data + 14 + configSize), size - 14 - configSize);
    MakeRegister(input, config);
    const std::set<std::string> filesBefore = FilesUnder(fuzz::ScratchHome());

    // The list: the register once, under its file's name, when its configuration is whole.
    LIABILITYREGS_DOWNLOADLIABREGS();
    const bool listed = config && config->size() >= sizeof(RegisterConfig);
    FUZZ_CHECK((GLOBALVARIABLES_FIRSTLIABREGISTER != nullptr) == listed);
    SmallInt kind = 0, item = 0;
    if (listed) {
        const RegisterConfigInMem& node = **GLOBALVARIABLES_FIRSTLIABREGISTER;
        FUZZ_CHECK(node.next == nullptr);
        FUZZ_CHECK(node.rec.name == PStr<32>(kName));
        kind = BE16(*config, 0);
        item = BE16(*config, 2);
        FUZZ_CHECK(node.rec.kind == kind && node.rec.item == item);
    }

    const bool damaged = input.size() % kRow != 0;
    Model model;
    for (std::size_t at = 0; at + kRow <= input.size(); at += kRow) model.rows.push_back(input.substr(at, kRow));
    FUZZ_CHECK(LIABILITYREGS_GETLIABBALANCE(Str255(kName)) == (model.rows.empty() ? 0 : model.balance(model.rows.size() - 1)));

    const LongWord pDate = BE32(params, 0);
    const LongInt pAmount = LongInt(BE32(params, 4));
    const LongInt pFlags = LongInt(BE32(params, 8)) & 1;
    LiabilityRegister row{};
    row.number = LongInt(op) - 111;
    row.date = pDate;
    row.amount = pAmount;
    row.flags = pFlags;
    row.description = PStr<40>("Fuzz Row");

    OSErr err = noErr;
    bool changes = true;
    bool fits = true;
    switch (op % 5) {
        case 0:
        case 1: {  // appending or inserting through an open path
            const std::size_t at = op % 5 == 0 ? model.rows.size() : [&] {
                std::size_t i = 0;
                while (i < model.rows.size() && model.date(i) <= pDate) ++i;
                return i;
            }();
            model.rows.insert(model.rows.begin() + std::ptrdiff_t(at), StoredRow(row));
            fits = model.rebalance(at);
            SmallInt ref = 0;
            FUZZ_CHECK(HOpenDF(0, gRegisters, kName, fsRdWrPerm, &ref) == noErr);
            err = op % 5 == 0 ? LIABILITYREGS_APPENDLIABBLOCK(ref, row) : LIABILITYREGS_INSERTLIABBLOCK(ref, row);
            const OSErr closed = FSClose(ref);
            if (err == noErr) err = closed;
            break;
        }
        case 2: {  // a rebalance from a position, inside the file or not
            const LongInt position = LongInt(pDate % (uint32_t(input.size()) + 2 * kRow)) - LongInt(kRow / 2);
            const std::size_t from = position > 0 ? std::size_t(position) / kRow : 0;
            changes = from < model.rows.size();
            fits = model.rebalance(from);
            err = LIABILITYREGS_REBALANCELIABREG(Str255(kName), position);
            break;
        }
        case 3: {  // a deleted paycheck: the number, date and name of the row picked
            if (model.rows.empty()) {
                changes = false;
                err = LIABILITYREGS_SLICEANDDICE(pAmount, pDate, Str255(kEmployee));
                break;
            }
            const std::size_t pick = pDate % model.rows.size();
            const LongInt number = LongInt(BE32(model.rows[pick], 0));
            const LongWord date = model.date(pick);
            const Str255 name = model.description(pick);
            std::optional<std::size_t> first;
            for (std::size_t i = 0; i < model.rows.size();) {
                // A row without a name is nobody's: an empty name matches none.
                if (name.size() > 0 && LongInt(BE32(model.rows[i], 0)) == number && model.date(i) == date &&
                    EqualString(model.description(i), name, false, false)) {
                    if (!first) first = i;
                    model.rows.erase(model.rows.begin() + std::ptrdiff_t(i));
                } else {
                    ++i;
                }
            }
            changes = listed && first.has_value();
            if (changes) fits = model.rebalance(*first);
            err = LIABILITYREGS_SLICEANDDICE(number, date, name);
            break;
        }
        default: {  // posting a check with one line of the register's item
            auto line = TypedHandle<YTDRecinMem>(NewHandleClear(sizeof(YTDRecinMem)));
            (**line).rec.kind = listed ? kind : 2;
            (**line).rec.item = listed ? item : 0;
            (**line).rec.amount = pAmount;
            GLOBALVARIABLES_FIRSTYTD = line;
            GLOBALVARIABLES_DIRECTDEPOSIT = (op & 0x80) != 0;
            changes = listed && pAmount != 0;
            if (changes) {
                LiabilityRegister posted{};
                posted.number = GLOBALVARIABLES_DIRECTDEPOSIT ? -111 : GLOBALVARIABLES_CHECKNUMBER;
                posted.date = GLOBALVARIABLES_TODAYSDATE;
                posted.amount = pAmount;
                posted.description = PStr<40>(kEmployee);
                // After the last row, or at its date's place when it is dated
                // before the last row (after every row not later than it).
                std::size_t at = model.rows.size();
                if (!model.rows.empty() && posted.date < model.date(model.rows.size() - 1)) {
                    at = 0;
                    while (at < model.rows.size() && model.date(at) <= posted.date) ++at;
                }
                model.rows.insert(model.rows.begin() + std::ptrdiff_t(at), StoredRow(posted));
                fits = model.rebalance(at);
            }
            err = LIABILITYREGS_UPDATELIABREGS2();
            DISKUTILS_DISPOSYTDS();
            break;
        }
    }

    const std::string after = fuzz::ReadFile(RegisterPath());
    if ((damaged && changes) || !fits) {
        FUZZ_CHECK(err != noErr);
        FUZZ_CHECK(after == input);
    } else if (!damaged) {
        FUZZ_CHECK(err == noErr);
        FUZZ_CHECK(after == (changes ? model.bytes() : input));
    } else {
        FUZZ_CHECK(after == input);
    }
    DisposeLiabilityRegisterList();
    for (const std::string& f : FilesUnder(fuzz::ScratchHome())) {
        FUZZ_CHECK(filesBefore.count(f) || f.rfind(platform::PathOfDirID(gRegisters) + "/", 0) == 0);
        FUZZ_CHECK(fs::path(f).filename().string().rfind("._._", 0) != 0);
    }
    return 0;
}
