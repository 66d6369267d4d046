// One bit changed in every kind of file of the books the main job reads, at
// a few places in each: the next run names the file and the block that does
// not match its seal, and prints, posts and deposits nothing. A census of
// the files the run reads keeps the table whole: a kind of file read that
// the table lacks fails the test. The company has them all: a queue that
// stands, and an employee with a pension register and a flex account.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/MainJob.h"
#include "benefits/FlexPlan.h"
#include "benefits/PensionPlans.h"
#include "payrun/SetPrintUnit.h"
#include "platform/AppleDouble.h"
#include "platform/Durable.h"
#include "platform/FolderLock.h"
#include "platform/Platform.h"
#include "platform/Printing.h"
#include "platform/ReadWatch.h"
#include "platform/Resources.h"
#include "platform/Seal.h"
#include "storage/PayrollVariables.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/support/LeanFork.h"

namespace {

using namespace programrun;
namespace fs = std::filesystem;
namespace ad = platform::appledouble;

// A kind of file: its Finder type and the fork read ("Pr01" data, "Pr01 resources").
std::string KindOf(const std::string& path, bool resource) {
    const fs::path p(path);
    ad::Companion c;
    OSType type = 0;
    if (ad::ReadCompanion((p.parent_path() / ("._" + p.filename().string())).string(), c) == noErr)
        type = ad::GetFinderFields(c).type;
    std::string kind;
    for (int shift = 24; shift >= 0; shift -= 8) kind += char((type >> shift) & 0xFF);
    if (type == 0) kind = "none";
    return kind + (resource ? " resources" : "");
}

class SealCensus : public ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        platform::seal::SetEnabledForTesting(true);
    }
    void TearDown() override {
        platform::test::WatchForkReads(nullptr);
        platform::seal::SetEnabledForTesting(false);
        unsetenv(mainjob::kRunDateVariable);
        ProgramRun::TearDown();
    }
    static std::string installation() { return fs::path(PAYROLL_STARTING_DATA).parent_path().string(); }
    struct Told {
        int status = 0;
        std::string shown, said;
    };
    Told runMainJob(mainjob::Summary* summary, const char* date) {
        NewProcess();
        setenv(mainjob::kRunDateVariable, date, 1);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Told told;
        told.status = mainjob::Run(installation(), summary);
        told.said = testing::internal::GetCapturedStderr();
        told.shown = testing::internal::GetCapturedStdout();
        return told;
    }
};

TEST_F(SealCensus, OneChangedBitInEveryKindOfFileOfTheBooksIsNamedAndNothingIsPaid) {
    mainjob::Summary run;
    ASSERT_EQ(runMainJob(&run, "12/04/26").status, mainjob::kStatusOK);
    const fs::path documents = home() + "/Documents", kept = home() + "/kept";
    const std::string company = "Zeruvu Varezev/Sample Company/", employees = company + "Employee Files \xC6\x92/";
    const std::string registers = company + "Registers \xC6\x92/", forms = company + "CheckForms \xC6\x92/";
    const std::string defaults = "Zeruvu Varezev/Defaults \xC6\x92/";
    // James Carter joins a pension plan and the flexible spending plan, both
    // funded by a deduction of his checks: the posting of his next check
    // starts his pension register (the main job answers that it starts from
    // his pay history) and the Flex Register.
    {
        const LongInt folder = platform::DirIDOfPath((documents / employees).string());
        ASSERT_NE(folder, 0);
        SmallInt deduction = kNoPensionItem;
        for (const setprintunit::PostedCheck& check : setprintunit::ReadPayHistory(Str255("Carter, James"), folder))
            for (const YTDRecord& row : check.rows)
                if (row.kind == ytdDeduction && row.amount > 0 && deduction == kNoPensionItem) deduction = row.item;
        ASSERT_NE(deduction, kNoPensionItem);
        EmpPensionPlanRec plan{};
        plan.planId = 1;
        plan.employeeItem = deduction;
        plan.employerItem = kNoPensionItem;
        FlexConfigRec flex{};
        for (SmallInt slot = 0; slot < kFlexSlots; ++slot)
            flex.contributionItem[slot] = flex.reimbursementItem[slot] = kFlexNoItem;
        flex.contributionItem[0] = deduction;
        flex.linkId = 1;
        const SmallInt ref = HOpenResFile(0, folder, Str255("Carter, James"), fsRdWrPerm);
        ASSERT_GT(ref, 0);
        const auto put = [](ResType type, const void* bytes, Size size, const char* typeName) {
            Handle h = NewHandle(size);
            std::memcpy(*h, bytes, std::size_t(size));
            AddResource(h, type, 128, Str255());
            ASSERT_EQ(ResError(), noErr);
            PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(typeName));
            WriteResource(h);
        };
        put(kPensionPlanResType, &plan, Size(sizeof plan), "EmpPensionPlanHndl");
        put(kFlexSettingsType, &flex, Size(sizeof flex), "FlexConfigHndl");
        CloseResFile(ref);
        ASSERT_EQ(ResError(), noErr);
    }
    ASSERT_EQ(runMainJob(&run, "12/11/26").status, mainjob::kStatusOK);
    ASSERT_TRUE(fs::exists(documents / (employees + "Carter, James.PRG")));
    ASSERT_TRUE(fs::exists(documents / (registers + "Flex Register")));
    // A queue that stands: the run of 12/18 stopped by a failed disk step
    // when the posting of Maria Lopez's deposit begins (its journal is first
    // flushed) leaves James Carter's check in the queue, which the next run
    // reads.
    platform::ReleaseFolderLocksForTesting();  // (the child takes the payroll folder's lock)
    std::fflush(nullptr);
    if (const pid_t pid = testsupport::Fork(); pid == 0) {
        NewProcess();
        setenv(mainjob::kRunDateVariable, "12/18/26", 1);
        bool failed = false;
        platform::durable::SetFlushObserverForTesting([&failed](int fd) {
            if (failed) return;
            char target[4096] = {};
            const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
            const std::string path(target, n > 0 ? std::size_t(n) : 0);
            const std::string tail = "/.journal";
            if (path.size() < tail.size() || path.compare(path.size() - tail.size(), tail.size(), tail) != 0) return;
            std::string bytes(4096, '\0');
            const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
            if (got <= 0 || bytes.substr(0, std::size_t(got)).find("direct deposit") == std::string::npos) return;
            failed = true;
            platform::test::FailNthWrite(1);
        });
        const int code = mainjob::Run(installation(), nullptr);
        std::fflush(nullptr);
        ::_exit(failed ? code : 99);
    } else {
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        ASSERT_EQ(WEXITSTATUS(status), mainjob::kStatusScript);
    }
    ASSERT_TRUE(fs::exists(documents / (employees + "Payroll Queue")));
    fs::copy(documents, kept, fs::copy_options::recursive);

    // The census: every kind of file the next run reads (of those that stood
    // before it), and the files of each.
    std::map<std::string, std::set<std::string>> read;
    platform::test::WatchForkReads([&](const std::string& path, bool resource) {
        const std::string relative = fs::relative(path, home()).string();
        if (relative.rfind("Documents/", 0) == 0 && fs::exists(kept / relative.substr(10)))
            read[KindOf(path, resource)].insert(relative);
    });
    const Told clean = runMainJob(&run, "12/18/26");
    platform::test::WatchForkReads(nullptr);
    ASSERT_EQ(clean.status, mainjob::kStatusOK) << clean.said;

    // The kinds read that are no files of the books, each with what checks it
    // instead or why it makes no money.
    const std::map<std::string, const char*> outside = {
        {"HLPF", "the program's help"},
        {"HLPF resources", "the program's help"},
        {"Pdfs", "the lists of the program's windows"},
        {"PrDf", "the program's settings, sealed with a checksum of their own"},
        {"PrDf resources", "the program's settings, sealed with a checksum of their own"},
        {"PrEz", "the lists of employees, made again from the employee files"},
        {"PrEz resources", "the lists of employees, made again from the employee files"},
        {"PrSA", "the stationery a new employee starts from"},
        {"PrSA resources", "the stationery a new employee starts from"},
        {"RBtx resources", "the tax tables, checked by their own checksum and replaced by the program's copy"},
        {"TEXT", "bank files, checked against the pay histories; the payroll log"},
        {"TEXT resources", "bank files and the payroll log"},
        {"pref", "the bank file's settings and numbers, and payments kept for later"},
        {"pref resources", "the bank file's settings and numbers, and payments kept for later"},
    };
    // The files of the books, one of each kind, and the bytes changed: the
    // first, one in the middle and the last of the fork.
    struct Case {
        std::string kind;
        std::string file;  // Documents-relative
    };
    const Case cases[] = {
        {"Pr01", employees + "Carter, James"},
        {"Pr01 resources", employees + "Lopez, Maria"},
        {"Pr08", employees + "Carter, James.RECS"},
        {"PReg", registers + "Check Register"},
        {"Preg", registers + "Medicare Match"},
        {"Pr04", employees + "Employer Contributions"},
        {"Pr05", employees + "Deduction Types"},
        {"Pr06", employees + "Income Sources"},
        {"PayC", defaults + "Sample Company"},
        {"PayC resources", defaults + "Sample Company"},
        {"PReg resources", registers + "Check Register"},
        {"Preg resources", registers + "Medicare Match"},
        {"Pr04 resources", employees + "Employer Contributions"},
        {"Pr05 resources", employees + "Deduction Types"},
        {"Pr06 resources", employees + "Income Sources"},
        {"Pr08 resources", employees + "Carter, James.RECS"},
        {"PrLo", forms + "Voucher Check"},
        {"PrLo resources", forms + "Voucher Check"},
        {"PWPq", employees + "Payroll Queue"},
        {"PWPq resources", employees + "Payroll Queue"},
        {"PPln", employees + "Carter, James.PRG"},
        {"PPln resources", employees + "Carter, James.PRG"},
        {"Flex", registers + "Flex Register"},
        {"Flex resources", registers + "Flex Register"},
    };
    std::set<std::string> covered;
    for (const Case& c : cases) covered.insert(c.kind);
    for (const auto& [kind, paths] : read) {
        const bool known = covered.count(kind) != 0 || outside.count(kind) != 0;
        EXPECT_TRUE(known) << "the run reads files of the kind " << kind << " (" << *paths.begin()
                           << "), which the table lacks";
        if (!known) continue;
    }
    for (const Case& c : cases) {
        EXPECT_NE(read.count(c.kind), 0u) << c.kind << ": the run reads no file of this kind";
        EXPECT_TRUE(read[c.kind].count("Documents/" + c.file)) << c.file << " is not read as " << c.kind;
    }
    if (HasFailure()) return;

    // The books as they stand before a damaged run: none of them changes.
    std::set<std::string> books;
    for (const Case& c : cases)
        for (const std::string& path : read[c.kind]) books.insert(path);
    const auto bankFiles = [&] {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(documents))
            if (e.is_regular_file() && e.path().filename().string().find("ACH Transmit") != std::string::npos)
                files[e.path().string()] = readFile(fs::relative(e.path(), home()).string());
        return files;
    };
    for (const Case& c : cases) {
        const bool resources = c.kind.size() > 10;
        const fs::path file = documents / c.file;
        const fs::path changed = resources ? file.parent_path() / ("._" + file.filename().string()) : file;
        std::size_t forkAt = 0, forkSize = 0;
        {
            fs::remove_all(documents);
            fs::copy(kept, documents, fs::copy_options::recursive);
            const std::uintmax_t size = fs::file_size(changed);
            forkSize = std::size_t(size);
            if (resources) {
                ad::Companion comp;
                ASSERT_EQ(ad::ReadCompanion(changed.string(), comp), noErr);
                forkSize = comp.resourceFork.size();
                // (The fork lies before the seals, found by its bytes.)
                forkAt = readFile(fs::relative(changed, home()).string())
                             .find(std::string(comp.resourceFork.begin(), comp.resourceFork.end()));
                ASSERT_NE(forkAt, std::string::npos);
            }
        }
        // (The sample's "Income Sources" holds no bytes to change, nor does a
        // pension register's resource fork; every other fork does.)
        EXPECT_TRUE(forkSize > 0 || c.kind == "Pr06" || c.kind == "PPln resources")
            << c.kind << ": " << c.file << " is empty";
        if (forkSize == 0) continue;
        for (const std::size_t at : {std::size_t(0), forkSize / 2, forkSize - 1}) {
            SCOPED_TRACE(c.kind + ": " + c.file + " at byte " + std::to_string(at));
            fs::remove_all(documents);
            fs::copy(kept, documents, fs::copy_options::recursive);
            {
                std::fstream f(changed, std::ios::in | std::ios::out | std::ios::binary);
                f.seekg(long(forkAt + at));
                char b = 0;
                ASSERT_TRUE(f.get(b));
                f.seekp(long(forkAt + at));
                f.put(char(b ^ 0x08));
            }
            std::map<std::string, std::string> before;
            for (const std::string& path : books) before[path] = readFile(path);
            const std::map<std::string, std::string> banked = bankFiles();
            mainjob::Summary next;
            const Told told = runMainJob(&next, "12/18/26");
            EXPECT_EQ(told.status, mainjob::kStatusFailed) << told.said << told.shown;
            const std::size_t block = at / platform::seal::kBlockSize;
            const std::string blockText =
                "block " + std::to_string(block + 1) + " (bytes " + std::to_string(block * platform::seal::kBlockSize) +
                "-" + std::to_string(std::min(forkSize, (block + 1) * platform::seal::kBlockSize) - 1) + ")";
            const std::string name = "\"" + file.filename().string() + "\"";
            const std::string all = told.said + told.shown;
            EXPECT_NE(all.find(name), std::string::npos) << all;
            EXPECT_NE(all.find(blockText), std::string::npos) << blockText << "\n" << all;
            EXPECT_TRUE(next.checks.empty());
            EXPECT_TRUE(platform::PrintedPDFs().empty());
            for (const auto& [path, bytes] : before) EXPECT_TRUE(readFile(path) == bytes) << path << " changed";
            EXPECT_EQ(bankFiles(), banked) << "no bank file written or set aside";
        }
    }
}

}  // namespace
