// Direct deposit over arbitrary settings and accounts: the fuzzed bytes are
// the stored "ACH Prefs" of a company, the day the files are made, the
// company's name and EIN, and up to four employees, each with its stored
// main and further 'ACHd' records, its net pay and its name. Each employee's
// paycheck goes through ACHSUPPORT_ACHWRITEINFO, the transmit file is
// completed, and a pre-note file is made for the employees.
// Invariants: every file written is whole records of 94 upper-case printable
// ASCII characters and CR LF, blocked by ten, and its entry count, entry hash
// and totals verify (read here by the published rules, independently of the
// writer); the deposits add up to what the accepted paychecks pay; a refusal
// is one message and writes nothing; nothing is written outside the company
// folder.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "fuzz/FuzzSupport.h"
#include "ledgers/ACHSupport.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPrefsBytes = 148;
constexpr int kMaxEmployees = 4;

// Reads input bytes, zeros past the end. Each employee takes 109 bytes: its
// stored main and further records (46 each), its net pay (4, big-endian), a
// byte of choices (bit 0 a further account, bit 1 paid by direct deposit,
// bit 2 not paid in this run) and its name (12).
struct Input {
    const uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    std::string take(std::size_t n) {
        std::string s(n, '\0');
        for (std::size_t i = 0; i < n; ++i, ++at)
            if (at < size) s[i] = char(data[at]);
        return s;
    }
    uint32_t u32() {
        const std::string b = take(4);
        return (uint32_t(uint8_t(b[0])) << 24) | (uint32_t(uint8_t(b[1])) << 16) | (uint32_t(uint8_t(b[2])) << 8) |
               uint32_t(uint8_t(b[3]));
    }
};

bool Digits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

long long Num(const std::string& r, int first, int last) {
    const std::string f = r.substr(std::size_t(first - 1), std::size_t(last - first + 1));
    FUZZ_CHECK(Digits(f));
    return std::stoll(f);
}

struct Totals {
    long long entries = 0, debit = 0, credit = 0;
};

// Checks a completed ACH file by the published rules; its totals.
Totals Verify(const std::string& bytes) {
    FUZZ_CHECK(!bytes.empty() && bytes.size() % 960 == 0);
    std::vector<std::string> rec;
    for (std::size_t at = 0; at < bytes.size(); at += 96) {
        FUZZ_CHECK(bytes[at + 94] == '\r' && bytes[at + 95] == '\n');
        const std::string r = bytes.substr(at, 94);
        for (char c : r) FUZZ_CHECK(c >= 0x20 && c <= 0x7E && !(c >= 'a' && c <= 'z'));
        rec.push_back(r);
    }
    FUZZ_CHECK(rec.size() >= 4 && rec[0][0] == '1' && rec[1][0] == '5');
    FUZZ_CHECK(rec[0].substr(34, 6) == "094101");
    const std::string odfi = rec[1].substr(79, 8);
    FUZZ_CHECK(Digits(odfi));
    std::size_t i = 2;
    Totals t;
    long long hash = 0;
    for (; i < rec.size() && rec[i][0] == '6'; ++i) {
        const std::string& r = rec[i];
        const std::string code = r.substr(1, 2);
        const std::string bank = r.substr(3, 8);
        FUZZ_CHECK(Digits(bank));
        static const int w[8] = {3, 7, 1, 3, 7, 1, 3, 7};
        int s = 0;
        for (int k = 0; k < 8; ++k) s += w[k] * (bank[std::size_t(k)] - '0');
        FUZZ_CHECK(r[11] == char('0' + (10 - s % 10) % 10));
        hash += std::stoll(bank);
        const long long amount = Num(r, 30, 39);
        if (code == "22" || code == "32" || code == "23" || code == "33")
            t.credit += amount;
        else if (code == "27" || code == "37" || code == "28" || code == "38")
            t.debit += amount;
        else
            FUZZ_CHECK(!"a transaction code");
        if (code[1] == '3' || code[1] == '8') FUZZ_CHECK(amount == 0);
        FUZZ_CHECK(r.substr(79, 8) == odfi);
        FUZZ_CHECK(Num(r, 88, 94) == ++t.entries);
    }
    hash %= 10000000000LL;
    FUZZ_CHECK(i + 2 <= rec.size());
    const std::string& bc = rec[i];
    const std::string& fc = rec[i + 1];
    FUZZ_CHECK(bc[0] == '8' && fc[0] == '9');
    FUZZ_CHECK(bc.substr(1, 3) == rec[1].substr(1, 3));
    FUZZ_CHECK(Num(bc, 5, 10) == t.entries && Num(bc, 11, 20) == hash);
    FUZZ_CHECK(Num(bc, 21, 32) == t.debit && Num(bc, 33, 44) == t.credit);
    FUZZ_CHECK(bc.substr(79, 8) == odfi);
    FUZZ_CHECK(Num(fc, 2, 7) == 1 && Num(fc, 8, 13) == (long long)(rec.size() / 10));
    FUZZ_CHECK(Num(fc, 14, 21) == t.entries && Num(fc, 22, 31) == hash);
    FUZZ_CHECK(Num(fc, 32, 43) == t.debit && Num(fc, 44, 55) == t.credit);
    for (i += 2; i < rec.size(); ++i) FUZZ_CHECK(rec[i] == std::string(94, '9'));
    return t;
}

// A stored record of 46 bytes in host order, converted as the record store does.
ACHEmployeeRec HostRecord(const std::string& stored) {
    Handle h = NewHandle(46);
    FUZZ_CHECK(h != nullptr);
    std::memcpy(*h, stored.data(), 46);
    PAYROLLVARIABLES_ADJRECORDBIGTOHOST(h, Str255("ACHEmployeeHndl"));
    ACHEmployeeRec r{};
    std::memcpy(&r, *h, sizeof r);
    DisposeHandle(h);
    return r;
}

bool On(LongInt flags, int bit) { return (uint32_t(flags) >> bit) & 1u; }

// What one paycheck deposits, by the rule of the accounts.
long long Deposited(const ACHEmployeeRec& main, const std::vector<ACHEmployeeRec>& further) {
    long long remaining = main.netAmount > 0 ? main.netAmount : 0, paid = 0;
    for (const ACHEmployeeRec& f : further) {
        if (!On(f.flags, achEmpPrenoted)) continue;
        const long long share = std::min<long long>(f.netAmount > 0 ? f.netAmount : 0, remaining);
        paid += share;
        remaining -= share;
    }
    if (On(main.flags, achEmpPrenoted)) paid += remaining;
    return paid;
}

std::string FileBytes(LongInt folder, const char* name) {
    FSSpec spec{};
    if (FSMakeFSSpec(kVolumeRefNum, folder, Str255(name), &spec) != noErr) return {};
    return fuzz::ReadFile(platform::PathOfSpec(spec));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetPlatform(true);
    fuzz::ClearScratchHome();
    Input in{data, size};
    LongInt folder = 0;
    FUZZ_CHECK(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Employee Files"), &folder) == noErr);
    GLOBALVARIABLES_ALTVREFS[1] = folder;
    GLOBALVARIABLES_G_SCRIPTINGON = true;

    // The settings, as they stand on disk.
    const std::string prefs = in.take(kPrefsBytes);
    FUZZ_CHECK(HCreate(kVolumeRefNum, folder, Str255(kACHPrefsFileName), FourCC("DivA"), FourCC("pref")) == noErr);
    SmallInt ref = 0;
    FUZZ_CHECK(HOpenDF(kVolumeRefNum, folder, Str255(kACHPrefsFileName), fsRdWrPerm, &ref) == noErr);
    LongInt count = LongInt(prefs.size());
    FUZZ_CHECK(FSWrite(ref, &count, prefs.data()) == noErr && FSClose(ref) == noErr);

    // The day: any day of 2026 and 2027, at ten in the morning.
    const uint32_t day = in.u32() % 730;
    platform::SetClockForTesting(platform::MacSeconds(2026, 1, 1, 10, 0, 0) + 86400ul * day);

    GLOBALVARIABLES_CURRENTCOMPANY = NewHandleClear(sizeof(NewCompRec));
    NewCompRec& company = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
    company.name = PStr<50>::fromBytes(in.take(20));
    company.ein = PStr<15>::fromBytes(in.take(12));
    ACHSUPPORT_ACHINITIALIZE();

    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    std::vector<std::string> files;
    long long expectedCredit = 0;
    for (int e = 0; e < kMaxEmployees && in.at < size; ++e) {
        const std::string mainStored = in.take(46), furtherStored = in.take(46);
        const LongInt net = LongInt(in.u32());
        const uint8_t flags = uint8_t(in.take(1)[0]);
        const std::string name = in.take(12);
        const std::string file = "E" + std::to_string(e + 1);
        files.push_back(file);

        NewRecord rec{};
        rec.name = PStr<40>::fromBytes(name);
        if (flags & 2) rec.flags = LongInt(1) << efDirectDeposit;
        FUZZ_CHECK(HCreate(kVolumeRefNum, folder, Str255(file), FourCC("DivA"), FourCC("Pr01")) == noErr);
        HCreateResFile(kVolumeRefNum, folder, Str255(file));
        FUZZ_CHECK(HOpenDF(kVolumeRefNum, folder, Str255(file), fsRdWrPerm, &ref) == noErr);
        count = sizeof rec;
        FUZZ_CHECK(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("NewRecord")) == noErr);
        FUZZ_CHECK(FSClose(ref) == noErr);
        const SmallInt res = HOpenResFile(kVolumeRefNum, folder, Str255(file), fsRdWrPerm);
        FUZZ_CHECK(res > 0);
        for (int k = 0; k < ((flags & 1) ? 2 : 1); ++k) {
            Handle h = NewHandle(46);
            std::memcpy(*h, (k == 0 ? mainStored : furtherStored).data(), 46);
            AddResource(h, kACHResType, ResID(128 + k), Str255());
            FUZZ_CHECK(ResError() == noErr);
            WriteResource(h);
        }
        CloseResFile(res);

        // The employee is loaded and paid.
        ACHEmployeeRec main = HostRecord(mainStored);
        main.netAmount = net;
        std::vector<ACHEmployeeRec> further;
        if (flags & 1) further.push_back(HostRecord(furtherStored));
        FUZZ_CHECK(achsupport::ReadFurtherAccounts(Str255(file), folder).size() == further.size());
        GLOBALVARIABLES_MAINBLOCK = NewHandle(sizeof rec);
        std::memcpy(*GLOBALVARIABLES_MAINBLOCK, &rec, sizeof rec);
        GLOBALVARIABLES_G_EMPLOYEEACHDATA = NewHandle(sizeof main);
        std::memcpy(*GLOBALVARIABLES_G_EMPLOYEEACHDATA, &main, sizeof main);
        GLOBALVARIABLES_G_CURRENTFILENAME = PStr<32>::fromBytes(file);
        GLOBALVARIABLES_MAINVREFNUM = folder;

        if (flags & 4) {
            // Not paid now: left for the pre-note file.
            DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
            GLOBALVARIABLES_MAINBLOCK = nullptr;
            DisposeHandle(GLOBALVARIABLES_G_EMPLOYEEACHDATA);
            GLOBALVARIABLES_G_EMPLOYEEACHDATA = nullptr;
            continue;
        }
        const std::string before = FileBytes(folder, kACHTransmitFileName);
        const achsupport::PeriodState state = achsupport::SaveState();
        const std::size_t alerts = platform::ShownAlerts().size();
        user.clear();
        user.alertButton(1);
        GLOBALVARIABLES_THEERR = noErr;
        ACHSUPPORT_ACHWRITEINFO();
        user.clear();
        FUZZ_CHECK(platform::ShownAlerts().size() <= alerts + 1);
        if (platform::ShownAlerts().size() == alerts + 1) {
            // Refused: one message, nothing written, nothing counted.
            FUZZ_CHECK(GLOBALVARIABLES_THEERR != noErr);
            FUZZ_CHECK(FileBytes(folder, kACHTransmitFileName) == before);
            FUZZ_CHECK(achsupport::SaveState().count == state.count && achsupport::SaveState().hash == state.hash);
        } else {
            FUZZ_CHECK(GLOBALVARIABLES_THEERR == noErr);
            expectedCredit += Deposited(main, further);
        }
        DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
        GLOBALVARIABLES_MAINBLOCK = nullptr;
        DisposeHandle(GLOBALVARIABLES_G_EMPLOYEEACHDATA);
        GLOBALVARIABLES_G_EMPLOYEEACHDATA = nullptr;
    }

    user.clear();
    user.alertButton(1);
    ACHSUPPORT_ACHSHUTDOWN(false);
    user.clear();
    const std::string transmit = FileBytes(folder, kACHTransmitFileName);
    if (!transmit.empty()) {
        const Totals t = Verify(transmit);
        FUZZ_CHECK(t.credit == expectedCredit);
    }

    // The pre-note file of the same employees.
    FUZZ_CHECK(HCreate(kVolumeRefNum, folder, Str255("Master List"), FourCC("DivA"), FourCC("PrEz")) == noErr);
    FUZZ_CHECK(HOpenDF(kVolumeRefNum, folder, Str255("Master List"), fsRdWrPerm, &ref) == noErr);
    for (const std::string& f : files) {
        EZEntryRec entry{};
        entry.name = PStr<32>::fromBytes(f);
        entry.dirID = folder;
        count = sizeof entry;
        FUZZ_CHECK(PAYROLLVARIABLES_ADJWRITE(ref, &count, &entry, Str255("EZEntryRec")) == noErr);
    }
    FUZZ_CHECK(FSClose(ref) == noErr);
    user.clear();
    for (int i = 0; i <= kMaxEmployees + 1; ++i) user.alertButton(1);
    ACHSUPPORT_ACHGLOBALPRENOTE();
    user.clear();
    const std::string prenote = FileBytes(folder, kACHPrenoteFileName);
    if (!prenote.empty()) {
        const Totals t = Verify(prenote);
        FUZZ_CHECK(t.credit == 0 && t.debit == 0);
    }

    // Nothing outside the company folder.
    for (const auto& entry : fs::directory_iterator(fuzz::ScratchHome())) {
        const std::string n = entry.path().filename().string();
        FUZZ_CHECK(n == "Employee Files" || n == "._Employee Files");
    }

    DisposeHandle(GLOBALVARIABLES_CURRENTCOMPANY);
    GLOBALVARIABLES_CURRENTCOMPANY = nullptr;
    return 0;
}
