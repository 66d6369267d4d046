// Pension registers read from disk. The input's first byte chooses what is
// done; the rest is the register file of an employee whose seven plans have
// ids 1 to 7 (plan 1 also keeps the deduction 1 and employer item 1 of the
// check that is posted).
//   Reading: every whole 58-byte row is read and nothing past the file; each
//   row written back through the record store gives its stored bytes again.
//   Rebalancing one plan number (0 to 8, beyond the plans too): only the
//   balance fields of that plan's rows change, each to the running sum of
//   the rows before it; every other byte of the file stands.
//   Posting a check: the file's whole rows stand, the check's rows follow
//   them and nothing else; the plan's saved balance is the last new row's.
//   Every plan rebalanced: as above, for each id.
// No file appears outside the employee's folder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "benefits/PensionPlans.h"
#include "company/DiskUtils.h"
#include "fuzz/FuzzSupport.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"

namespace {

namespace fs = std::filesystem;

constexpr char kEmployee[] = "Fuzz, Employee";
constexpr char kRegister[] = "Fuzz, Employee.PRG";
constexpr std::size_t kRowSize = sizeof(PensionRegisterRec);

LongInt gEmployees = 0;

LongInt Clamp(int64_t v) {
    return LongInt(std::clamp<int64_t>(v, std::numeric_limits<LongInt>::min(), std::numeric_limits<LongInt>::max()));
}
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
    if (DirCreate(0, home, "Employees", &gEmployees) != noErr) fuzz::Fail("no employee folder");
    GLOBALVARIABLES_ALTVREFS[1] = gEmployees;
    GLOBALVARIABLES_ALTVREFS[0] = home;
    GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(sizeof(DefaultBlock));
    TheDefaults().fileNames[kFileEmployee] = PStr<33>(kEmployee);
    TheDefaults().fileNames[kFileCompany] = PStr<33>("No Company");
    GLOBALVARIABLES_TODAYSDATE = 3800000000u;
    GLOBALVARIABLES_CHECKNUMBER = 1001;
}

std::string EmployeePath(const char* name) { return platform::PathOfDirID(gEmployees) + "/" + name; }

// The employee's file with plans 1 to 7 (ids 1 to 7; plan 1 with items 1 and 1).
void MakeEmployee() {
    HDelete(0, gEmployees, kEmployee);
    if (HCreate(0, gEmployees, kEmployee, kEmployeeFileCreator, kEmployeeFileType) != noErr) fuzz::Fail("no employee");
    HCreateResFile(0, gEmployees, kEmployee);
    PENSIONPLANS_DUMPEMPLOYEEPLANS();
    EmpPensionPlanHndl* link = &PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL;
    for (LongInt n = 1; n <= kPensionPlanCount; ++n) {
        auto node = TypedHandle<EmpPensionPlanNode>(NewHandleClear(sizeof(EmpPensionPlanNode)));
        (**node).rec.planId = n;
        (**node).rec.employeeItem = n == 1 ? 1 : kNoPensionItem;
        (**node).rec.employerItem = n == 1 ? 1 : kNoPensionItem;
        (**node).rec.balance = 0;
        *link = node;
        link = &(**node).next;
    }
    if (PENSIONPLANS_SAVEEMPLOYEEPLANS(true) != noErr) fuzz::Fail("the plans were not saved");
}

std::set<std::string> FilesUnder(const std::string& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec)) names.insert(e.path().string());
    return names;
}

// The stored bytes of a row written back through the record store.
std::string Rewritten(const PensionRegisterRec& row) {
    const std::string scratch = fuzz::ScratchHome() + "/row";
    FSSpec spec{};
    FSMakeFSSpec(0, platform::DirIDOfPath(fuzz::ScratchHome()), "row", &spec);
    FSpCreate(&spec, FourCC("DivA"), FourCC("TEXT"), 0);
    SmallInt ref = 0;
    if (FSpOpenDF(&spec, fsRdWrPerm, &ref) != noErr) fuzz::Fail("no scratch row file");
    SetEOF(ref, 0);
    LongInt count = LongInt(kRowSize);
    FUZZ_CHECK(PAYROLLVARIABLES_ADJWRITE(ref, &count, &row, "PensionRegisterRec") == noErr);
    FUZZ_CHECK(FSClose(ref) == noErr);
    return fuzz::ReadFile(scratch);
}

// The file expected after rebalancing the rows of one plan id.
std::string Rebalanced(std::string bytes, LongInt id) {
    int64_t running = 0;
    for (std::size_t at = 0; at + kRowSize <= bytes.size(); at += kRowSize) {
        if (LongInt(BE32(bytes, at + 54)) != id) continue;
        const int64_t amount = LongInt(BE32(bytes, at + 34));
        running += (BE32(bytes, at + 46) & 2u) ? amount : -amount;
        PutBE32(bytes, at + 50, uint32_t(Clamp(running)));
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1 || size > 64 * 1024) return 0;
    SetUpOnce();
    const uint8_t op = data[0];
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    MakeEmployee();
    if (!fuzz::WriteFile(EmployeePath(kRegister), input)) fuzz::Fail("the register was not written");
    const std::set<std::string> filesBefore = FilesUnder(fuzz::ScratchHome());
    const std::size_t wholeRows = input.size() / kRowSize;

    // Reading, and each row written back.
    OSErr err = noErr;
    const std::vector<PensionRegisterRec> rows = pensionplans::ReadRegister(Str255(kRegister), gEmployees, err);
    FUZZ_CHECK(err == noErr);
    FUZZ_CHECK(rows.size() == wholeRows);
    for (std::size_t i = 0; i < rows.size(); ++i)
        FUZZ_CHECK(Rewritten(rows[i]) == input.substr(i * kRowSize, kRowSize));
    HDelete(0, platform::DirIDOfPath(fuzz::ScratchHome()), "row");

    switch (op % 3) {
        case 0: {
            const SmallInt n = SmallInt((op >> 2) % 9);
            FUZZ_CHECK(PENSIONPLANS_LOADEMPLOYEEPLANS(false) == noErr);
            FUZZ_CHECK(PENSIONPLANS_REBALANCEPENSIONREGISTERS(n) == noErr);
            const LongInt id = PENSIONPLANS_RETURNPENSIONTOSEEK(n);
            FUZZ_CHECK(fuzz::ReadFile(EmployeePath(kRegister)) == Rebalanced(input, id));
            PENSIONPLANS_DUMPEMPLOYEEPLANS();
            break;
        }
        case 1: {
            // A check with the plan's two contributions, amounts from the input.
            const LongInt employee = LongInt(op) * 1000 - 70000;
            const LongInt employer = input.size() >= 4 ? LongInt(BE32(input, 0)) : 123;
            auto line = [](SmallInt kind, LongInt amount) {
                auto h = TypedHandle<YTDRecinMem>(NewHandleClear(sizeof(YTDRecinMem)));
                (**h).rec.kind = kind;
                (**h).rec.item = 1;
                (**h).rec.amount = amount;
                return h;
            };
            GLOBALVARIABLES_FIRSTYTD = line(ytdDeduction, employee);
            (**GLOBALVARIABLES_FIRSTYTD).next = line(ytdEmployer, employer);
            FUZZ_CHECK(PENSIONPLANS_CHECKPENSIONPLANS() == noErr);
            DISKUTILS_DISPOSYTDS();
            const std::string after = fuzz::ReadFile(EmployeePath(kRegister));
            FUZZ_CHECK(after.size() == (wholeRows + 2) * kRowSize);
            FUZZ_CHECK(after.compare(0, wholeRows * kRowSize, input, 0, wholeRows * kRowSize) == 0);
            const std::size_t last = (wholeRows + 1) * kRowSize;
            FUZZ_CHECK(LongInt(BE32(after, last + 34)) == employer);
            FUZZ_CHECK(LongInt(BE32(after, last - kRowSize + 34)) == employee);
            FUZZ_CHECK(LongInt(BE32(after, last + 50)) == Clamp(int64_t(employee) + employer));
            FUZZ_CHECK(PENSIONPLANS_LOADEMPLOYEEPLANS(false) == noErr);
            FUZZ_CHECK((**PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL).rec.balance == LongInt(BE32(after, last + 50)));
            PENSIONPLANS_DUMPEMPLOYEEPLANS();
            break;
        }
        default: {
            FUZZ_CHECK(PENSIONPLANS_LOADEMPLOYEEPLANS(false) == noErr);
            FUZZ_CHECK(PENSIONPLANS_RESETALLPENSIONREGISTERS() == noErr);
            std::string expected = input;
            for (LongInt id = 1; id <= kPensionPlanCount; ++id) expected = Rebalanced(expected, id);
            FUZZ_CHECK(fuzz::ReadFile(EmployeePath(kRegister)) == expected);
            for (SmallInt n = 1; n <= kPensionPlanCount; ++n) {
                int64_t running = 0;
                for (const PensionRegisterRec& r : rows)
                    if (r.planId == n) running += (r.flags & 2) ? int64_t(r.amount) : -int64_t(r.amount);
                FUZZ_CHECK(PENSIONPLANS_BALANCES[n] == Clamp(running));
            }
            PENSIONPLANS_DUMPEMPLOYEEPLANS();
            break;
        }
    }
    // Nothing new anywhere but the files this run made beside the employee.
    for (const std::string& f : FilesUnder(fuzz::ScratchHome())) {
        if (!filesBefore.count(f) && f.rfind(platform::PathOfDirID(gEmployees) + "/", 0) != 0) {
            std::fprintf(stderr, "unexpected file %s\n", f.c_str());
            fuzz::Fail("a file was made outside the employee's folder");
        }
        FUZZ_CHECK(fs::path(f).filename().string().rfind("._._", 0) != 0);  // no scratch copy left behind
    }
    return 0;
}
