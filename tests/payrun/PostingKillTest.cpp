// A pay run of a two-employee company whose process dies at any moment of
// its postings (killed, or interrupted with ^C): at the next start every
// check is in all of its files or in none of them, every file byte for byte
// as before the posting that was cut short or as after it.
//
// The pay run goes in a forked child, which the write hook of the platform
// layer stops at its k-th disk step by a real signal (SIGKILL, SIGINT with
// its ordinary action); the parent then recovers the company folder as a
// start does and compares every file. Nothing waits on time.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "calc/CalcUtils.h"
#include "calc/ProcessPayrollUnit.h"
#include "ledgers/LiabilityRegs.h"
#include "payrun/SetPrintUnit.h"
#include "platform/AppleDouble.h"
#include "platform/Dialogs.h"
#include "platform/Journal.h"
#include "platform/Platform.h"
#include "platform/ScriptedUser.h"
#include "storage/PostingJournal.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/ledgers/LedgerFixture.h"
#include "tests/support/FileTree.h"
#include "tests/support/KillAtEachStep.h"
#include "tests/support/LeanFork.h"

namespace {

namespace fs = std::filesystem;
using namespace employeetest;

constexpr const char* kEmployees[] = {"Doe, Jane", "Roe, John"};

using filetree::Differences;
using filetree::Files;
constexpr auto FilesBelow = &filetree::Below;

// The texts of the last alert shown, joined.
std::string LastAlertText() {
    const platform::ShownAlert* shown = platform::ScriptedUser::Get().lastAlert();
    std::string text;
    if (shown)
        for (const std::string& t : shown->texts) text += t + "\n";
    return text;
}

class PostingKill : public ledgertest::LedgerFixtureOf<EmployeeFixture> {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();

    void SetUp() override {
        // Hundreds of short runs that each flush their files: in memory
        // where the machine has a memory file system.
        if (const char* tmp = std::getenv("TMPDIR")) oldTmp_ = tmp;
        std::error_code ec;
        if (fs::is_directory("/dev/shm", ec)) setenv("TMPDIR", "/dev/shm", 1);
        LedgerFixtureOf<EmployeeFixture>::SetUp();
        WriteItems(kItemIncome, {"Salary"});
        WriteItems(kItemDeduction, {"Federal", "Dues"});
        WriteItems(kItemEmployer, {"Match"});
        WriteEmployee(kEmployees[0], Employee("Jane Doe", 2000.0, kPayBiweekly, false),
                      {Setting(kItemDeduction, 0, 10.0, Bit(dtFederal), Bit(11)),
                       Setting(kItemDeduction, 1, 25.0, Bit(dtMisc)),
                       Setting(kItemEmployer, 0, 3.0, Bit(ctPension), Bit(11))});
        WriteEmployee(kEmployees[1], Employee("John Roe", 1500.0, kPayBiweekly, false),
                      {Setting(kItemDeduction, 0, 10.0, Bit(dtFederal), Bit(11)),
                       Setting(kItemEmployer, 0, 3.0, Bit(ctPension), Bit(11))});
        for (const char* name : kEmployees) WriteRecs(name, {});
        postingRegisters(100000000);
        // Loading an employee may bring his file up to date: done once here,
        // so that the pay run's loads leave the files as they are.
        for (const char* name : kEmployees) {
            DISKUTILS_NEWOPENFILE(false, SpecOf(name));
            DISKUTILS_NEWCLOSEFILE();
        }
    }
    void TearDown() override {
        LedgerFixtureOf<EmployeeFixture>::TearDown();
        if (oldTmp_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", oldTmp_.c_str(), 1);
    }
    std::string oldTmp_;

    // One employee loaded, calculated and posted. In the child.
    bool PostOne(const char* name) {
        DISKUTILS_NEWCLOSEFILE();
        DISKUTILS_NEWOPENFILE(false, SpecOf(name));
        if (!GLOBALVARIABLES_ISOPEN) return false;
        DISKUTILS_CHECKEDREWRITE = true;
        PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
        const bool posted = SETPRINTUNIT_POSTCHECK();
        DISKUTILS_NEWCLOSEFILE();
        return posted;
    }

    // Runs the pay run in a child stopped at its k-th disk step by sig (k 0:
    // never). The child's wait status.
    int RunChild(long k, int sig, const std::string& keepAfterEach = "") {
        std::fflush(nullptr);
        const pid_t pid = testsupport::Fork();
        if (pid == 0) {
            int code = 1;
            try {
                if (sig == SIGKILL)
                    killtest::KillAtStep(k);
                else
                    platform::test::StopAtNthWrite(k, sig);
                code = 0;
                int n = 0;
                for (const char* name : kEmployees) {
                    if (!PostOne(name)) code = 2;
                    // The files after each posting, for the parent (never stopped then).
                    if (!keepAfterEach.empty())
                        fs::copy(home(), keepAfterEach + "/" + std::to_string(++n), fs::copy_options::recursive);
                }
                if (!keepAfterEach.empty()) std::ofstream(keepAfterEach + "/steps") << platform::test::WriteSteps();
            } catch (...) {
                code = 3;
            }
            ::_exit(code);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }

    // Puts the files of the home back to `saved`.
    void PutBack(const Files& saved) {
        for (const std::string& path : filetree::PathsBelow(home()))
            if (!saved.count(path)) fs::remove(fs::path(home()) / path);
        for (const auto& [path, bytes] : saved)
            std::ofstream(fs::path(home()) / path, std::ios::binary | std::ios::trunc) << bytes;
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(home()))
            if (e.path().filename().string().rfind("._._", 0) == 0) fs::remove(e.path(), ec);
    }

    // The states a pay run may leave: before it, after the first posting,
    // after both; and the number of disk steps it takes.
    struct Expected {
        std::vector<Files> states;
        long steps = 0;
    };
    Expected Reference() {
        Expected e;
        e.states.push_back(FilesBelow(home()));
        const std::string side = home() + "-after";
        fs::remove_all(side);
        fs::create_directories(side);
        const int status = RunChild(0, 0, side);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        for (int n = 1; n <= 2; ++n) e.states.push_back(FilesBelow(side + "/" + std::to_string(n)));
        std::ifstream(side + "/steps") >> e.steps;
        fs::remove_all(side);
        PutBack(e.states[0]);
        return e;
    }

    // From the files `start` and the check number `number`: a run of both
    // checks, the disk set by `disk` (a test hook) before the second; the
    // refusal of the second, if any, answered. Whether the second was posted.
    bool RunWithSecondCheckOn(const Files& start, LongInt number, const std::function<void()>& disk) {
        PutBack(start);
        GLOBALVARIABLES_CHECKNUMBER = number;
        user.clear();
        platform::ResetDialogsForTesting();
        postingjournal::Run run;
        EXPECT_TRUE(PostOne(kEmployees[0]));
        user.alertButton(1);
        disk();
        const bool posted = PostOne(kEmployees[1]);
        run.finish();
        return posted;
    }

    // The companion of the employee file (or pay history) `file` with a
    // Finder label, as another program gives it one.
    std::string LabelledCompanion(const std::string& file) {
        namespace ad = platform::appledouble;
        const std::string companion = home() + "/Employee Files/._" + file;
        std::ifstream in(companion, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        ad::Companion c;
        EXPECT_EQ(ad::Parse(bytes, c), noErr) << companion;
        ad::FinderFields fields = ad::GetFinderFields(c);
        fields.flags = uint16_t((fields.flags & ~0x0E) | (6 << 1));
        ad::SetFinderFields(c, fields);
        const std::vector<uint8_t> labelled = ad::Serialize(c);
        return {labelled.begin(), labelled.end()};
    }
    // Gives the file's companion a Finder label: rewritten in place, or
    // written beside and renamed over it.
    void Label(const std::string& file, bool renamed) {
        const std::string folder = home() + "/Employee Files/";
        const std::string companion = folder + "._" + file;
        const std::string labelled = LabelledCompanion(file);
        const std::string target = renamed ? folder + "labelled copy" : companion;
        std::ofstream(target, std::ios::binary | std::ios::trunc) << labelled;
        if (renamed) {
            ASSERT_EQ(::rename(target.c_str(), companion.c_str()), 0);
        }
    }
    // The files the record pass expects its checks to change: each
    // employee's file and pay history.
    std::vector<FSSpec> PassFiles() {
        std::vector<FSSpec> files;
        for (const char* name : kEmployees)
            for (const std::string& file : {std::string(name), std::string(name) + ".RECS"})
                files.push_back(SpecOf(file));
        return files;
    }

    // Kills the pay run at every disk step with sig and checks each start.
    void KillAtEveryStep(int sig) {
        const Expected expected = Reference();
        ASSERT_GT(expected.steps, 20);
        EXPECT_NE(Differences(expected.states[1], expected.states[0]), std::vector<std::string>{});
        EXPECT_NE(Differences(expected.states[2], expected.states[1]), std::vector<std::string>{});
        int undone = 0;
        for (long k = 1; k <= expected.steps + 1; ++k) {
            SCOPED_TRACE("stopped at disk step " + std::to_string(k) + " of " + std::to_string(expected.steps));
            const int status = RunChild(k, sig);
            if (k <= expected.steps) {
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
            } else {
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            }
            // The next start.
            const platform::journal::Recovery r = platform::journal::Recover(home());
            ASSERT_NE(r.outcome, platform::journal::Outcome::kUnreadable);
            ASSERT_NE(r.outcome, platform::journal::Outcome::kFailed);
            if (r.outcome == platform::journal::Outcome::kUndone) {
                ++undone;
                // (A journal stopped inside its header says nothing of its change.)
                EXPECT_TRUE(r.operation == "posting a check" || (!r.whole && r.operation.empty())) << r.operation;
            }
            EXPECT_FALSE(fs::exists(fs::path(home()) / platform::journal::kJournalName));
            const Files now = FilesBelow(home());
            bool matches = false;
            for (const Files& state : expected.states) matches = matches || Differences(now, state).empty();
            if (!matches) {
                std::string which;
                for (const std::string& path : Differences(now, expected.states[0])) which += " " + path;
                ADD_FAILURE() << "the files are in no whole state; changed since the start:" << which;
            }
            PutBack(expected.states[0]);
        }
        EXPECT_GT(undone, int(expected.steps / 2)) << "most stops fall inside a posting";
    }
};

TEST_F(PostingKill, AKillAtAnyDiskStepLeavesEachCheckEverywhereOrNowhere) { KillAtEveryStep(SIGKILL); }

TEST_F(PostingKill, AnInterruptAtAnyDiskStepLeavesEachCheckEverywhereOrNowhere) { KillAtEveryStep(SIGINT); }

// The postings of a run (the record pass of the queue) share one journal and
// reach the disk together at its end: killed at any disk step, the next
// start finds the files as before the run or as after it, never after only
// its first check.
TEST_F(PostingKill, AKillAtAnyDiskStepOfARunUndoesEveryCheckOfIt) {
    killtest::KillAtEveryStep(home(), postingjournal::kRunOperation, [&] {
        postingjournal::Run run;
        bool posted = true;
        for (const char* name : kEmployees) posted = PostOne(name) && posted;
        return run.finish() && posted;
    });
}

// Another program changes a file of the run between its two checks (the
// record pass's first check posted, the second not yet begun): before the
// second joins the run, the run commits, so that a kill before the run's end
// (the files and journal as it leaves them, started on) undoes the second
// check alone and leaves the other program's change as it made it. Each kind of change, with the files the run expects its checks to
// change (as the record pass names them: each employee's file and pay
// history, their companions kept whole at the first check).
TEST_F(PostingKill, AFileChangedFromOutsideBetweenTwoChecksOfARunIsKeptAfterAKill) {
    const std::string folder = home() + "/Employee Files/";
    const auto label = [this](const std::string& file, bool renamed) { Label(file, renamed); };
    const auto rewrite = [this, folder](const std::string& file, bool newFile) {
        std::string bytes = readFile("Employee Files/" + file);
        ASSERT_GT(bytes.size(), 40u);
        bytes[20] = char(~bytes[20]);
        if (newFile) fs::remove(folder + file);
        std::fstream io(folder + file, newFile ? std::ios::binary | std::ios::out
                                               : std::ios::binary | std::ios::in | std::ios::out);
        io.seekp(newFile ? 0 : 20);
        io.write(newFile ? bytes.data() : bytes.data() + 20, newFile ? std::streamsize(bytes.size()) : 1);
    };
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"the Finder label of a posted employee's file", [&] { label("Doe, Jane", false); }},
        {"the Finder label of an employee still to post", [&] { label("Roe, John", false); }},
        {"a posted pay history's companion replaced by a renamed copy", [&] { label("Doe, Jane.RECS", true); }},
        {"the companion of a pay history still to post replaced by a renamed copy",
         [&] { label("Roe, John.RECS", true); }},
        {"a posted employee's file replaced by a new file", [&] { rewrite("Doe, Jane", true); }},
        {"50 bytes appended to a posted pay history",
         [&] { std::ofstream(folder + "Doe, Jane.RECS", std::ios::binary | std::ios::app) << std::string(50, 'x'); }},
        {"a byte of a posted pay history changed in place", [&] { rewrite("Doe, Jane.RECS", false); }},
    };
    const Files before = FilesBelow(home());
    const LongInt firstNumber = GLOBALVARIABLES_CHECKNUMBER;
    const std::vector<FSSpec> files = PassFiles();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GLOBALVARIABLES_CHECKNUMBER = firstNumber;
        Files between, killed;
        {
            postingjournal::Run run;
            run.expectChanges(files);
            ASSERT_TRUE(PostOne(kEmployees[0]));
            c.change();
            between = FilesBelow(home());
            ASSERT_TRUE(PostOne(kEmployees[1]));
            killed = FilesBelow(home());  // as a kill before the run's end leaves them
            EXPECT_EQ(run.commits(), 1) << "the run committed before the second check";
        }
        PutBack(killed);
        const platform::journal::Recovery r = platform::journal::Recover(home());
        EXPECT_EQ(r.outcome, platform::journal::Outcome::kUndone);
        // The files as they stood between the checks: the first check posted,
        // the other program's change made.
        between.erase(platform::journal::kJournalName);
        between.erase(platform::journal::kOpenMarkName);
        EXPECT_EQ(Differences(FilesBelow(home()), between), std::vector<std::string>{});
        PutBack(before);
    }
}

// The states of a run's files that a start may find: erased of the journal
// and its mark (a copy taken while the run was open holds them).
Files WithoutJournal(Files files) {
    files.erase(platform::journal::kJournalName);
    files.erase(platform::journal::kOpenMarkName);
    return files;
}

// Another program changes a file of the run between its two checks, and the
// process is killed at each disk step from then on: first the commit that
// the change sets off before the second check joins (the journal's record
// that the run's changes so far are complete, then the flush of every file
// the run wrote and the removal of the journal and its mark), then the
// second check and the run's end. Once that record is written, every start
// finds the other program's change as it made it, with the first check
// posted and the second in all of its files or none. A kill at the record's
// own write, the one step at which the program has seen the change and
// recorded nothing yet, undoes the run whole.
TEST_F(PostingKill, AKillAtEachStepOfTheCommitAnOutsideChangeSetsOffKeepsThatChange) {
    const std::vector<FSSpec> files = PassFiles();
    const std::string folder = home() + "/Employee Files/";
    const struct {
        const char* what;
        std::string file;  // the file changed, in the employees' folder
        std::function<void()> change;
    } cases[] = {
        {"the Finder label of a posted employee's file", "._Doe, Jane", [&] { Label(kEmployees[0], false); }},
        {"a posted pay history's companion replaced by a renamed copy", "._Doe, Jane.RECS",
         [&] { Label(std::string(kEmployees[0]) + ".RECS", true); }},
        {"50 bytes appended to a posted pay history", "Doe, Jane.RECS",
         [&] { std::ofstream(folder + "Doe, Jane.RECS", std::ios::binary | std::ios::app) << std::string(50, 'x'); }},
    };
    const Files before = FilesBelow(home());
    const LongInt firstNumber = GLOBALVARIABLES_CHECKNUMBER;
    const std::string side = home() + "-states";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The run in a child killed at the k-th disk step after the change
        // (0: never; the files between the checks and after the run are
        // then kept beside).
        const auto runKilledAt = [&](long k) {
            GLOBALVARIABLES_CHECKNUMBER = firstNumber;
            return killtest::RunChild(0, [&] {
                postingjournal::Run run;
                run.expectChanges(files);
                if (!PostOne(kEmployees[0])) return false;
                c.change();
                if (k == 0) fs::copy(home(), side + "/between", fs::copy_options::recursive);
                killtest::KillAtStep(k);
                const bool posted = PostOne(kEmployees[1]);
                const bool whole = run.finish();
                if (k == 0) fs::copy(home(), side + "/after", fs::copy_options::recursive);
                return posted && whole && run.commits() == 2;
            }, k == 0 ? side + "/steps" : "");
        };
        fs::remove_all(side);
        fs::create_directories(side);
        const int reference = runKilledAt(0);
        ASSERT_TRUE(WIFEXITED(reference) && WEXITSTATUS(reference) == 0) << reference;
        long steps = 0;
        std::ifstream(side + "/steps") >> steps;
        const Files between = WithoutJournal(FilesBelow(side + "/between"));
        const Files after = FilesBelow(side + "/after");
        const std::string changed = "Employee Files/" + c.file;
        ASSERT_TRUE(between.count(changed));
        ASSERT_EQ(between.at(changed), after.at(changed)) << "the second check leaves the changed file alone";
        fs::remove_all(side);
        PutBack(before);
        ASSERT_GT(steps, 10);
        int kept = 0;
        for (long k = 1; k <= steps; ++k) {
            SCOPED_TRACE("killed at disk step " + std::to_string(k) + " of " + std::to_string(steps));
            const int status = runKilledAt(k);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            const platform::journal::Recovery r = platform::journal::Recover(home());
            ASSERT_TRUE(r.outcome == platform::journal::Outcome::kNone ||
                        r.outcome == platform::journal::Outcome::kUndone);
            if (r.kept) ++kept;
            const Files now = FilesBelow(home());
            if (k == 1) {
                EXPECT_EQ(Differences(now, before), std::vector<std::string>{});
            } else {
                ASSERT_TRUE(now.count(changed));
                EXPECT_EQ(now.at(changed), between.at(changed)) << "the other program's change stands";
                if (!Differences(now, between).empty()) {
                    EXPECT_EQ(Differences(now, after), std::vector<std::string>{});
                }
            }
            PutBack(before);
        }
        EXPECT_GT(kept, 3) << "kills inside the commit find the journal marked complete";
        if (&c != &cases[0]) continue;
        // The start says that the run was kept, and why.
        const int status = runKilledAt(2);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        user.clear();
        user.alertButton(1);
        EXPECT_TRUE(postingjournal::RecoverCompanyFolder(home(), "Test Company"));
        EXPECT_TRUE(user.finished());
        const std::string told = LastAlertText();
        EXPECT_NE(told.find("The program stopped while recording checks from the payroll queue of \"Test Company\".  "
                            "That change was complete and is kept"),
                  std::string::npos)
            << told;
        EXPECT_NE(readFile("Employee Files/Payroll Log").find("Kept after the program stopped: recording checks"),
                  std::string::npos);
        EXPECT_EQ(FilesBelow(home()).at(changed), between.at(changed));
        PutBack(before);
    }
}

// Another program changes a file of the run while the run's second check is
// being posted (after the check looked for changes, at each of the check's
// disk steps in turn): the check's end tells that change from its own
// writes and the run commits there, so that a kill before the run's end
// (the files as the check leaves them, started on) keeps it. A run that no
// other program touches commits only at its end.
int gOutsideFd = -1;  // the file the other program writes, open
const std::string* gOutsideBytes = nullptr;
void ChangeFromOutside(int) {
    if (gOutsideFd < 0 || !gOutsideBytes) return;
    [[maybe_unused]] const ssize_t n = ::pwrite(gOutsideFd, gOutsideBytes->data(), gOutsideBytes->size(), 0);
    ::close(std::exchange(gOutsideFd, -1));
}

TEST_F(PostingKill, AFileChangedFromOutsideWhileACheckIsPostedIsKeptAfterAKill) {
    const std::vector<FSSpec> files = PassFiles();
    const std::string changed = "Employee Files/._Doe, Jane";
    const Files before = FilesBelow(home());
    const LongInt firstNumber = GLOBALVARIABLES_CHECKNUMBER;
    struct sigaction action {}, old {};
    action.sa_handler = ChangeFromOutside;
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &old), 0);
    // The run, another program's change of Jane Doe's companion made at the
    // k-th disk step of the second check (0: none). The files as the first
    // check and as the second leave them, and the second check's disk steps.
    std::string labelled;
    struct States {
        Files first, second;
        long steps = 0;
    };
    const auto run = [&](long k, States& states) {
        GLOBALVARIABLES_CHECKNUMBER = firstNumber;
        postingjournal::Run pass;
        pass.expectChanges(files);
        ASSERT_TRUE(PostOne(kEmployees[0]));
        states.first = WithoutJournal(FilesBelow(home()));
        labelled = LabelledCompanion(kEmployees[0]);
        gOutsideBytes = &labelled;
        gOutsideFd = k > 0 ? ::open((home() + "/" + changed).c_str(), O_WRONLY | O_CLOEXEC) : -1;
        platform::test::SignalAtNthWrite(k, SIGUSR1);
        ASSERT_TRUE(PostOne(kEmployees[1]));
        states.steps = platform::test::WriteSteps();
        platform::test::SignalAtNthWrite(0, 0);
        EXPECT_EQ(gOutsideFd, -1) << "the change was made";
        states.second = FilesBelow(home());  // as a kill before the run's end leaves them
        EXPECT_EQ(pass.commits(), k > 0 ? 1 : 0) << "the run committed for the other program's change alone";
    };
    States untouched;
    run(0, untouched);
    const std::string original = untouched.second.at(changed);
    // The files a start may find, but for the changed one: with the second
    // check undone or posted.
    std::vector<Files> whole = {untouched.first, WithoutJournal(untouched.second)};
    for (Files& state : whole) state.erase(changed);
    PutBack(before);
    ASSERT_GT(untouched.steps, 2);
    for (long k = 1; k <= untouched.steps; ++k) {
        SCOPED_TRACE("changed at the second check's disk step " + std::to_string(k) + " of " +
                     std::to_string(untouched.steps));
        States changedAt;
        run(k, changedAt);
        ASSERT_NE(labelled, original);
        PutBack(changedAt.second);
        const platform::journal::Recovery r = platform::journal::Recover(home());
        ASSERT_TRUE(r.outcome == platform::journal::Outcome::kNone ||
                    r.outcome == platform::journal::Outcome::kUndone);
        Files now = FilesBelow(home());
        EXPECT_EQ(now.at(changed), labelled) << "the other program's change stands";
        now.erase(changed);
        EXPECT_TRUE(Differences(now, whole[0]).empty() || Differences(now, whole[1]).empty())
            << "the first check posted, the second in all of its files or none";
        PutBack(before);
    }
    ::sigaction(SIGUSR1, &old, nullptr);
}

// A run whose end fails at any of its disk steps (the flushes of its files,
// of its folder once the journal is gone) is either whole, when its journal
// was removed, or undone in the process, every check of it in none of its
// files; no journal is left for the next start.
TEST_F(PostingKill, ARunWhoseEndFailsIsWholeOrUndone) {
    const Files before = FilesBelow(home());
    const LongInt firstNumber = GLOBALVARIABLES_CHECKNUMBER;
    const auto postRun = [&](long failAt) {
        GLOBALVARIABLES_CHECKNUMBER = firstNumber;
        postingjournal::Run run;
        for (const char* name : kEmployees) EXPECT_TRUE(PostOne(name)) << name;
        platform::test::FailNthWrite(failAt);  // counts the end's disk steps (0: fails none)
        const bool whole = run.finish();
        const long steps = platform::test::WriteSteps();
        platform::test::FailNthWrite(0);
        return std::make_pair(whole, steps);
    };
    const auto [whole, endSteps] = postRun(0);
    ASSERT_TRUE(whole);
    const Files after = FilesBelow(home());
    ASSERT_GT(endSteps, 2) << "the files, then the folder";
    PutBack(before);
    for (long k = 1; k <= endSteps; ++k) {
        SCOPED_TRACE("the end's disk step " + std::to_string(k) + " of " + std::to_string(endSteps) + " failed");
        const bool kept = postRun(k).first;
        EXPECT_EQ(kept, k == endSteps) << "only the last step comes after the journal is gone";
        EXPECT_FALSE(fs::exists(fs::path(home()) / platform::journal::kJournalName));
        EXPECT_EQ(Differences(FilesBelow(home()), kept ? after : before), std::vector<std::string>{});
        PutBack(before);
    }
}

// A full disk that refuses the record of a run's second check: the check
// is refused and touches nothing, the first stays posted, and no journal is
// left that the next start would take for a stop of the program (undoing
// the first check and calling the run cut short).
TEST_F(PostingKill, AFullDiskInARunRefusesTheCheckAndKeepsTheEarlierOnesWithNoJournalLeft) {
    const Expected expected = Reference();
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    {
        postingjournal::Run run;
        EXPECT_TRUE(PostOne(kEmployees[0]));
        user.alertButton(1);  // the refusal of the second check
        platform::test::FillDiskAtNthWrite(1);
        EXPECT_FALSE(PostOne(kEmployees[1]));
        platform::test::FailNthWrite(0);
        EXPECT_TRUE(user.finished());
        ASSERT_NE(user.lastAlert(), nullptr);
        std::string told;
        for (const std::string& t : user.lastAlert()->texts) told += t;
        EXPECT_NE(told.find("No space left on device"), std::string::npos) << told;
        EXPECT_TRUE(run.finish());
    }
    EXPECT_FALSE(fs::exists(fs::path(home()) / platform::journal::kJournalName));
    EXPECT_EQ(platform::journal::Recover(home()).outcome, platform::journal::Outcome::kNone);
    EXPECT_EQ(Differences(FilesBelow(home()), expected.states[1]), std::vector<std::string>{});
}

// A run cut by a full disk at any byte of its second check (the disk left
// room for a few more bytes, in steps of 256): the check whose undo records
// reached the disk and whose change then failed is put back at once, in
// place (a copy beside it would need room the disk has not), the first
// check stays posted, no journal is left for the next start, and the person
// is told exactly that; a check whose records found no room touched nothing.
TEST_F(PostingKill, ARunCutByAFullDiskUndoesTheCheckAtOnceAndKeepsTheEarlierOnes) {
    const Expected expected = Reference();
    const LongInt firstNumber = GLOBALVARIABLES_CHECKNUMBER;
    int refusedAtRecords = 0, undoneAtOnce = 0;
    bool fitted = false;
    for (long long room = 0; room <= 256 * 1024 && !fitted; room += 256) {
        SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
        const bool posted = RunWithSecondCheckOn(expected.states[0], firstNumber, [&] {
            platform::test::FillDiskAfterBytes(room);
        });
        platform::test::FailNthWrite(0);
        EXPECT_FALSE(fs::exists(fs::path(home()) / platform::journal::kJournalName));
        EXPECT_FALSE(fs::exists(fs::path(home()) / platform::journal::kOpenMarkName));
        const Files now = FilesBelow(home());
        if (posted) {
            fitted = true;
            EXPECT_EQ(Differences(now, expected.states[2]), std::vector<std::string>{});
            continue;
        }
        EXPECT_EQ(Differences(now, expected.states[1]), std::vector<std::string>{});
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, firstNumber + 1);
        const std::string told = LastAlertText();
        if (told.find("No space left on device") != std::string::npos) {
            ++refusedAtRecords;
            EXPECT_NE(told.find("Nothing of it was posted."), std::string::npos) << told;
        } else {
            ++undoneAtOnce;
            EXPECT_NE(told.find("(error -34).  Nothing of it was posted; the files are as they were."),
                      std::string::npos)
                << told;
        }
        EXPECT_EQ(told.find("next start"), std::string::npos) << told;
    }
    EXPECT_TRUE(fitted);
    EXPECT_GT(refusedAtRecords, 0);
    EXPECT_GT(undoneAtOnce, 0);
}

// A run whose second check fails on a disk gone bad at any of its steps, so
// that the check cannot be put back either (nor the run committed): the
// journal stays, the person is told that the check will be undone at the
// next start with the pass's check before it, named; the next start then
// finds the files as before the run.
TEST_F(PostingKill, ACheckThatCannotBeUndoneNowIsLeftToTheNextStartNamingThePassChecks) {
    const Expected expected = Reference();
    const LongInt firstNumber = GLOBALVARIABLES_CHECKNUMBER;
    long steps = 0;
    {
        postingjournal::Run run;
        ASSERT_TRUE(PostOne(kEmployees[0]));
        platform::test::FailNthWrite(0);  // counts the second check's steps
        ASSERT_TRUE(PostOne(kEmployees[1]));
        steps = platform::test::WriteSteps();
    }
    ASSERT_GT(steps, 5);
    int leftToStart = 0;
    for (long k = 1; k <= steps; ++k) {
        SCOPED_TRACE("the disk went bad at step " + std::to_string(k) + " of " + std::to_string(steps));
        const bool posted =
            RunWithSecondCheckOn(expected.states[0], firstNumber, [&] { platform::test::FailWritesFrom(k); });
        platform::test::FailNthWrite(0);
        const std::string told = LastAlertText();
        const bool left = fs::exists(fs::path(home()) / platform::journal::kJournalName);
        if (left) {
            ++leftToStart;
            EXPECT_FALSE(posted);
            EXPECT_NE(told.find("will be undone at the next start"), std::string::npos) << told;
            EXPECT_NE(told.find("check 1001 of Doe, Jane"), std::string::npos) << told;
            EXPECT_EQ(told.find("the files are as they were"), std::string::npos) << told;
            // The next start.
            EXPECT_EQ(platform::journal::Recover(home()).outcome, platform::journal::Outcome::kUndone);
            EXPECT_EQ(Differences(FilesBelow(home()), expected.states[0]), std::vector<std::string>{});
        } else if (!posted) {
            EXPECT_NE(told.find("Nothing of it was posted"), std::string::npos) << told;
            EXPECT_EQ(Differences(FilesBelow(home()), expected.states[1]), std::vector<std::string>{});
        }
    }
    EXPECT_GT(leftToStart, 0);
}

// With twenty earlier checks in each pay history, a posting changes only the
// runs of the history's companion that differ (its header, the new index
// and the map): the companion then reads byte for byte as the whole rewrite
// without the journal writes it, the journal keeps its old bytes once, and a
// kill at any disk step still leaves each check everywhere or nowhere.
TEST_F(PostingKill, APostingToALongHistoryChangesItsCompanionInPlaceAndStaysWhole) {
    const LongWord payday = GLOBALVARIABLES_TODAYSDATE;
    for (int run = 20; run >= 1; --run) {
        GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = payday - LongWord(run) * 3 * 86400;
        for (const char* name : kEmployees) ASSERT_TRUE(PostOne(name)) << name << ", run " << run;
    }
    GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = payday;
    ASSERT_TRUE(user.finished());
    const Files before = FilesBelow(home());
    const LongInt number = GLOBALVARIABLES_CHECKNUMBER;
    const std::string companion = "Employee Files/._Doe, Jane.RECS";
    const std::string oldCompanion = readFile(companion);
    ASSERT_GT(oldCompanion.size(), 4096u);
    ASSERT_TRUE(PostOne(kEmployees[0]));
    const std::string inPlace = readFile(companion);
    PutBack(before);
    GLOBALVARIABLES_CHECKNUMBER = number;
    platform::journal::SetJournalingForTesting(false);
    const bool posted = PostOne(kEmployees[0]);
    platform::journal::SetJournalingForTesting(true);
    ASSERT_TRUE(posted);
    EXPECT_EQ(readFile(companion), inPlace) << "as the whole rewrite writes it";
    PutBack(before);
    GLOBALVARIABLES_CHECKNUMBER = number;

    // The journal as the posting leaves it just before its commit holds the
    // companion once: kept whole in its first record, with no second record
    // of the runs the rewrite changes.
    const auto postDoe = [&] { return PostOne(kEmployees[0]); };
    const std::string stepsFile = home() + "-steps";
    ASSERT_EQ(killtest::RunChild(0, postDoe, stepsFile), 0);
    long steps = 0;
    std::ifstream(stepsFile) >> steps;
    fs::remove(stepsFile);
    PutBack(before);
    std::string journal;
    for (long k = steps; k >= 1 && journal.empty(); --k) {
        killtest::RunChild(k, postDoe);
        journal = readFile(platform::journal::kJournalName);
        platform::journal::Recover(home());
        PutBack(before);
    }
    ASSERT_FALSE(journal.empty());
    const std::string indexes = oldCompanion.substr(400, 1000);
    const std::size_t kept = journal.find(indexes);
    ASSERT_NE(kept, std::string::npos);
    EXPECT_EQ(journal.find(indexes, kept + 1), std::string::npos);

    KillAtEveryStep(SIGKILL);
}

// The start tells the person which posting was undone and writes it into
// the company's "Payroll Log"; a journal that cannot be read is kept and the
// company is not opened.
TEST_F(PostingKill, TheStartTellsWhichPostingWasUndone) {
    const Files pristine = FilesBelow(home());
    const Expected expected = Reference();
    const int status = RunChild(expected.steps / 4, SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(fs::exists(fs::path(home()) / platform::journal::kJournalName));
    user.alertButton(1);
    EXPECT_TRUE(postingjournal::RecoverCompanyFolder(home(), "Test Company"));
    EXPECT_TRUE(user.finished());
    const std::string told = LastAlertText();
    EXPECT_NE(told.find("posting a check (check 1001 of \"Doe, Jane\""), std::string::npos) << told;
    EXPECT_NE(told.find("Test Company"), std::string::npos) << told;
    const std::string log = readFile("Employee Files/Payroll Log");
    EXPECT_NE(log.find("Undone after the program stopped: posting a check (check 1001 of \"Doe, Jane\""),
              std::string::npos)
        << log;
    // Nothing else differs from the start.
    const std::vector<std::string> changed = Differences(FilesBelow(home()), pristine);
    for (const std::string& path : changed) EXPECT_NE(path.find("Payroll Log"), std::string::npos) << path;
}

// A journal that is not read whole (deleted, emptied, only its header left,
// cut at half) may not name every file its posting touched. Killed at each disk
// step of the pay run, its journal then damaged, the start checks the files
// against each other: wherever the check's files disagree (pay history,
// check register, liability registers) the check is named with the files
// that hold it and those that do not; where they agree, nothing is named and
// nobody is told the files are "as they were".
TEST_F(PostingKill, AnIncompleteJournalHasTheFilesCheckedAgainstEachOther) {
    const Expected expected = Reference();
    const fs::path journal = fs::path(home()) / platform::journal::kJournalName;
    // The registers that hold a check, besides the pay history.
    const std::vector<std::string> registers = {"Registers/Check Register", "Registers/Federal", "Registers/Match"};
    const Files& pristine = expected.states[0];
    struct Damage {
        const char* name;
        std::string (*cut)(const std::string&);
    };
    const Damage damages[] = {
        {"deleted", nullptr},
        {"emptied", [](const std::string&) { return std::string(); }},
        {"header only",
         [](const std::string& b) {
             if (b.size() < 16) return b;
             const std::size_t header = (std::size_t(uint8_t(b.at(8))) << 24) | (std::size_t(uint8_t(b.at(9))) << 16) |
                                        (std::size_t(uint8_t(b.at(10))) << 8) | std::size_t(uint8_t(b.at(11)));
             return b.substr(0, 16 + header);
         }},
        {"cut at half", [](const std::string& b) { return b.substr(0, b.size() / 2); }},
    };
    int named = 0, agreed = 0;
    for (long k = 1; k <= expected.steps; ++k) {
        // One kill at step k; each damage of its journal starts from the files it left.
        ASSERT_TRUE(WIFSIGNALED(RunChild(k, SIGKILL))) << "step " << k;
        if (!fs::exists(journal)) {
            PutBack(pristine);
            continue;
        }
        const Files killed = FilesBelow(home());
        std::string bytes;
        {
            std::ifstream in(journal, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        for (const Damage& damage : damages) {
            SCOPED_TRACE(std::string(damage.name) + ", stopped at disk step " + std::to_string(k));
            PutBack(killed);
            // The files before the posting that was cut short, and its files.
            const bool second = bytes.find("Roe, John") != std::string::npos;
            const Files& before = expected.states[second ? 1 : 0];
            const LongInt number = second ? 1002 : 1001;
            if (damage.cut)
                std::ofstream(journal, std::ios::binary | std::ios::trunc) << damage.cut(bytes);
            else
                fs::remove(journal);
            user.clear();
            platform::ResetDialogsForTesting();
            for (int answers = 0; answers < 4; ++answers) user.alertButton(1);
            EXPECT_TRUE(postingjournal::RecoverCompanyFolder(home(), "Test Company"));
            user.clear();
            EXPECT_FALSE(fs::exists(journal));
            EXPECT_FALSE(fs::exists(fs::path(home()) / platform::journal::kOpenMarkName));
            // Which of the posting's files were changed and are still.
            const Files now = FilesBelow(home());
            int changed = 0;
            for (const std::string& path : registers) {
                const auto a = now.find(path), b = before.find(path);
                changed += (a == now.end()) != (b == before.end()) || (a != now.end() && a->second != b->second);
            }
            for (const setprintunit::PostedCheck& c :
                 setprintunit::ReadPayHistory(Str255(kEmployees[second ? 1 : 0]), GLOBALVARIABLES_ALTVREFS[1]))
                changed += c.index.checkNumber == number;
            const int holders = int(registers.size()) + 1;
            const bool disagree = changed != 0 && changed != holders;
            std::string told;
            for (const platform::ShownAlert& a : platform::ShownAlerts())
                for (const std::string& t : a.texts) told += t + "\n";
            EXPECT_EQ(told.find("as they were"), std::string::npos) << told;
            if (disagree) {
                ++named;
                EXPECT_NE(told.find("Its record was incomplete, so its files could not all be put back"),
                          std::string::npos)
                    << told;
                EXPECT_NE(told.find("Check " + std::to_string(number)), std::string::npos) << told;
                EXPECT_NE(told.find(", not in the "), std::string::npos) << told;
            } else {
                ++agreed;
                EXPECT_EQ(told.find("could not all be put back"), std::string::npos) << told;
            }
            PutBack(pristine);
        }
    }
    // Both kinds of outcome were seen.
    EXPECT_GT(named, 0);
    EXPECT_GT(agreed, 0);
}

// The files are checked against each other by what identifies a check (its
// number, date and employee), not by the name the employee has now: after a
// rename, the entries that carry his earlier name are still his checks'.
TEST_F(PostingKill, AnIncompleteJournalAfterARenameFindsTheFilesAgree) {
    ASSERT_TRUE(WIFEXITED(RunChild(0, 0)));
    RenameInRecord(emp_, kEmployees[0], "Janet Doe-Smith");
    ASSERT_FALSE(HasFatalFailure());
    // A journal emptied while its change was open.
    std::ofstream(fs::path(home()) / platform::journal::kJournalName, std::ios::binary);
    std::ofstream(fs::path(home()) / platform::journal::kOpenMarkName, std::ios::binary);
    user.clear();
    platform::ResetDialogsForTesting();
    for (int answers = 0; answers < 4; ++answers) user.alertButton(1);
    EXPECT_TRUE(postingjournal::RecoverCompanyFolder(home(), "Test Company"));
    user.clear();
    std::string told;
    for (const platform::ShownAlert& a : platform::ShownAlerts())
        for (const std::string& t : a.texts) told += t + "\n";
    EXPECT_NE(told.find("found in all of its files"), std::string::npos) << told;
    EXPECT_EQ(told.find("could not all be put back"), std::string::npos) << told;
}

// A power cut while a run's record was being flushed can leave the journal
// longer than its bytes (zeros past its last whole record), or a journal of
// zeros only. The start takes the zeros for the torn tail they are: it opens
// the company, undoes what the whole records say (the run's first check,
// posted before the cut) and keeps no journal; a journal of zeros only
// changes nothing.
TEST_F(PostingKill, AJournalWithATailOfZerosIsUndoneAtTheStart) {
    const Files pristine = FilesBelow(home());
    const LongInt firstNumber = GLOBALVARIABLES_CHECKNUMBER;
    Files stopped;  // as a stop before the run's end leaves them, its first check posted
    {
        postingjournal::Run run;
        ASSERT_TRUE(PostOne(kEmployees[0]));
        stopped = FilesBelow(home());
    }
    GLOBALVARIABLES_CHECKNUMBER = firstNumber;
    const std::string journal = platform::journal::kJournalName;
    ASSERT_TRUE(stopped.count(journal));
    const struct {
        const char* what;
        const Files& files;
        std::string journal;
    } cases[] = {
        {"zeros past its last whole record", stopped, stopped.at(journal) + std::string(8192, '\0')},
        {"zeros only (1 MiB)", pristine, std::string(std::size_t(1) << 20, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Files image = c.files;
        image[journal] = c.journal;
        PutBack(image);
        user.clear();
        platform::ResetDialogsForTesting();
        for (int answers = 0; answers < 4; ++answers) user.alertButton(1);
        EXPECT_TRUE(postingjournal::RecoverCompanyFolder(home(), "Test Company"));
        std::string told;
        for (const platform::ShownAlert& a : platform::ShownAlerts())
            for (const std::string& t : a.texts) told += t + "\n";
        EXPECT_EQ(told.find("cannot be read"), std::string::npos) << told;
        user.clear();
        EXPECT_FALSE(fs::exists(fs::path(home()) / journal));
        // (The start's own lines in the log aside.)
        std::vector<std::string> changed = Differences(FilesBelow(home()), pristine);
        std::erase_if(changed, [](const std::string& p) { return p.find("Payroll Log") != std::string::npos; });
        EXPECT_EQ(changed, std::vector<std::string>{});
        PutBack(pristine);
    }
}

TEST_F(PostingKill, AJournalThatCannotBeReadIsKeptAndTheCompanyNotOpened) {
    const fs::path journal = fs::path(home()) / platform::journal::kJournalName;
    for (const std::string& bytes : {std::string("PAYJRNL2xxxxxxxxxxxxxxxx"), std::string("PAYJRNL1\0\0\0\x04\0\0\0\0abcd", 20)}) {
        std::ofstream(journal, std::ios::binary) << bytes;
        const Files before = FilesBelow(home());
        user.clear();
        user.alertButton(1);
        EXPECT_FALSE(postingjournal::RecoverCompanyFolder(home(), "Test Company"));
        EXPECT_TRUE(user.finished());
        EXPECT_NE(LastAlertText().find("cannot be read"), std::string::npos) << LastAlertText();
        EXPECT_EQ(FilesBelow(home()), before) << "the journal is kept and nothing is changed";
    }
}

}  // namespace
