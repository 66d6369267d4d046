// How a run of the program ends when it is stopped from outside: ^C or
// SIGTERM in the middle of the pay run's postings ends it after the posting
// under way, with the normal shutdown; and a day's backup that a stop left
// unfinished is cleaned up at the next start and written again at its quit.
// The runs are the program's main job under the scripted user; a run that
// gets a real signal goes in a forked child (the write hook of the platform
// layer raises it at a chosen disk step). Nothing waits on time.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "company/BackupRestore.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/FrontEnd.h"
#include "platform/Platform.h"
#include "platform/StopSignals.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/support/LeanFork.h"

namespace {

using namespace programrun;
namespace fs = std::filesystem;

constexpr const char* kEmployees = "Documents/Zeruvu Varezev/Sample Company/Employee Files ƒ";
constexpr const char* kBackups = "Documents/Payroll Backups";
constexpr const char* kWorkName = "Payroll Backup (writing)";

class RunEnd : public ProgramRun {
protected:
    void TearDown() override {
        unsetenv("PAYROLL_RUN_DATE");
        setprintunit::SetPostingObserver(nullptr);
        ProgramRun::TearDown();
    }
    // The scripts of a first start and the main job's pay run of 11 December 2026.
    void loadPayRun() {
        setenv("PAYROLL_RUN_DATE", "12/11/26", 1);
        const fs::path beside = fs::path(PAYROLL_RESOURCE_FILE).parent_path();
        user.clear();
        user.loadFile((beside / "start-first.script").string());
        PayEveryFrequency(user);
        user.loadFile((beside / "payrun.script").string());
    }
    // The paths below the home of the files named name.
    std::vector<fs::path> filesNamed(const std::string& name) const {
        std::vector<fs::path> out;
        std::error_code ec;
        for (const auto& f : fs::recursive_directory_iterator(home() + "/" + kBackups, ec))
            if (f.path().filename() == name) out.push_back(f.path());
        return out;
    }
    // The pay run in a child that gets the signal sig at its k-th disk step
    // (k 0: none). Each posting's employee, the disk steps made until then
    // and whether a stop was asked for by then go to the file notes. The
    // child's wait status; its exit status is RunPayroll's (91 when the
    // program defaults were not written back, 90 for a script that did not fit).
    int payRunInChild(long k, int sig, const std::string& notes) {
        std::fflush(nullptr);
        const pid_t pid = testsupport::Fork();
        if (pid == 0) {
            loadPayRun();
            setprintunit::SetPostingObserver([notes](const setprintunit::PostedNote& n) {
                std::ofstream(notes, std::ios::app) << n.employeeFile.utf8() << '\t' << platform::test::WriteSteps()
                                                    << '\t' << platform::StopRequested() << '\n';
            });
            if (k > 0)
                platform::test::SignalAtNthWrite(k, sig);
            else
                platform::test::FailNthWrite(0);
            int code = 90;
            try {
                code = RunPayroll();
                if (code == 0 && DefaultsSaveResult() != noErr) code = 91;
            } catch (const std::exception& e) {
                std::ofstream(notes + ".failure") << e.what() << "\n" << user.describeScreen();
            }
            ::_exit(code);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }
    // What the notes say: the employees posted, in order, with their steps and stop marks.
    struct Note {
        std::string employee;
        long steps = 0;
        int stopAsked = 0;
    };
    static std::vector<Note> readNotes(const std::string& path) {
        std::vector<Note> out;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            Note n;
            std::getline(fields, n.employee, '\t');
            fields >> n.steps >> n.stopAsked;
            out.push_back(n);
        }
        return out;
    }
    // Why a child's run failed, as it wrote it.
    static std::string readFailure(const std::string& notes) {
        std::ifstream in(notes + ".failure");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The pay run of 11 December, and the day's backup it wrote at quit (one
    // archive; a fatal failure when it is not there).
    std::vector<fs::path> payRunWithItsBackup() {
        loadPayRun();
        runToEnd();
        std::vector<fs::path> archives = filesNamed(kBackupArchiveName);
        if (HasFatalFailure() || archives.size() != 1u) {
            [] { FAIL() << "the pay run did not leave the day's backup"; }();
            return {fs::path()};
        }
        return archives;
    }
    // A new process's start that opens the company and quits.
    void startAgainAndQuit() {
        NewProcess();
        user.clear();
        user.loadFile((fs::path(PAYROLL_RESOURCE_FILE).parent_path() / "start-again.script").string());
        user.parse("menu 15001 20\n");
        runToEnd();
    }
    // Takes the home back to what it held before the runs.
    void wipeHome() {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(home(), ec)) fs::remove_all(e.path(), ec);
    }
};

// ^C (SIGINT) or SIGTERM while the queue's first check is being posted: that
// check is posted whole, the next one is not posted and stays in the queue,
// and the program ends normally: the transmit file of the direct deposit
// completed, the day's backup written, the program defaults written back.
TEST_F(RunEnd, AStopSignalEndsTheRunAfterThePostingUnderWay) {
    const std::string notes = home() + "-notes";
    fs::remove(notes);
    // The whole run, for the disk steps of its postings.
    ASSERT_EQ(payRunInChild(0, 0, notes), 0) << readFailure(notes);
    const std::vector<Note> whole = readNotes(notes);
    ASSERT_EQ(whole.size(), 3u);
    EXPECT_EQ(whole[0].employee, "Lopez, Maria");  // the direct deposit, at once
    EXPECT_EQ(whole[1].employee, "Carter, James");  // then the queue
    EXPECT_EQ(whole[2].employee, "Shah, Priya");
    // A disk step inside James Carter's posting (its last steps are its commit).
    const long k = whole[1].steps - 2;
    ASSERT_GT(k, whole[0].steps);

    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig == SIGINT ? "SIGINT" : "SIGTERM");
        wipeHome();
        fs::remove(notes);
        fs::remove(notes + ".failure");
        const int status = payRunInChild(k, sig, notes);
        ASSERT_TRUE(WIFEXITED(status)) << "the signal ended the process: " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << readFailure(notes);
        const std::vector<Note> posted = readNotes(notes);
        ASSERT_EQ(posted.size(), 2u) << "the posting under way is the last one";
        EXPECT_EQ(posted[1].employee, "Carter, James");
        EXPECT_EQ(posted[1].stopAsked, 1) << "the signal came while the check was being posted";

        const LongInt employees = platform::DirIDOfPath(home() + "/" + kEmployees);
        ASSERT_NE(employees, 0);
        EXPECT_EQ(setprintunit::ReadPayHistory(Str255("Carter, James"), employees).size(), 1u);
        EXPECT_TRUE(setprintunit::ReadPayHistory(Str255("Shah, Priya"), employees).empty());
        // Priya Shah's check waits in the queue; James Carter's left it with its posting.
        std::map<std::string, LongInt> queued;
        for (const queueutils::QueuedCheck& c : queueutils::ReadQueue(employees))
            queued[Str255(c.entry.employee).utf8()] += QueueRowCount(c.entry);
        EXPECT_GT(queued["Shah, Priya"], 0);
        EXPECT_EQ(queued["Carter, James"], 0);
        // The normal shutdown.
        const std::string ach = readFile(std::string(kEmployees) + "/ACH Transmit File.txt");
        ASSERT_GE(ach.size(), 96u * 10);
        EXPECT_EQ(ach.size() % 960, 0u) << "completed to whole blocks";
        EXPECT_NE(ach.find("\r\n9"), std::string::npos) << "its file control record";
        EXPECT_EQ(filesNamed(kBackupArchiveName).size(), 1u) << "the day's backup";
        EXPECT_TRUE(filesNamed(kWorkName).empty());
        EXPECT_EQ(readFile(std::string(kDefaultsFile)),
                  readFile("Documents/Zeruvu Varezev/Defaults ƒ/Pay Defaults Backup"))
            << "the defaults written back whole are kept as their backup copy";
    }
    fs::remove(notes);
    fs::remove(notes + ".failure");
}

// ^C or SIGTERM while a modal loop waits for the person ends that loop: at
// the company choice the run ends as its Quit ends it (no company opened,
// nothing written back); in a dialog of the open company the program ends
// with its normal shutdown (the program defaults written back). Neither
// waits for input the script does not give.
TEST_F(RunEnd, AStopWhileAModalLoopWaitsEndsTheRun) {
    const fs::path beside = fs::path(PAYROLL_RESOURCE_FILE).parent_path();
    for (const bool atTheChoice : {true, false}) {
        SCOPED_TRACE(atTheChoice ? "the company choice" : "the check options");
        wipeHome();
        NewProcess();
        user.clear();
        if (atTheChoice) {
            user.waitAlert().alertButton(1);  // install a new payroll folder
            user.waitDialog(kAgreementDialog).clickItem(2);
            user.waitAlert().alertButton(1);  // the forms program is not installed
            user.waitDialog(660);
        } else {
            setenv("PAYROLL_RUN_DATE", "12/11/26", 1);
            user.loadFile((beside / "start-first.script").string());
            user.parse("wait window \"Sample Company [ Employees ]\"\nclick at 360 47\n"
                       "wait window \"Sample Company [ Process Payroll ]\"\nmenu 15007 5\nwait dialog 670\n");
        }
        user.then([] { std::raise(SIGTERM); });
        const int endRuns = gEndRuns;
        int result = -1;
        try {
            result = RunPayroll();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << user.describeScreen();
        }
        EXPECT_TRUE(platform::StopRequested());
        EXPECT_TRUE(user.finished());
        if (atTheChoice) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(gEndRuns, endRuns + 1) << "ended as the company choice's Quit ends it";
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(DefaultsSaveResult(), noErr);
            EXPECT_EQ(readFile(std::string(kDefaultsFile)),
                      readFile("Documents/Zeruvu Varezev/Defaults ƒ/Pay Defaults Backup"))
                << "the defaults written back whole";
        }
        platform::ClearStopRequestForTesting();
    }
}

// ^C or SIGTERM while the Direct Deposit Dates (11312) wait inside the
// posting of a direct deposit: the wait ends, the posting under way is undone
// whole (no pay history row, no deposit, no journal left), and the program
// ends with its normal shutdown.
TEST_F(RunEnd, AStopWhileAPostingWaitsForAnAnswerUndoesThePostingAndEndsTheRun) {
    const fs::path beside = fs::path(PAYROLL_RESOURCE_FILE).parent_path();
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig == SIGINT ? "SIGINT" : "SIGTERM");
        wipeHome();
        NewProcess();
        user.clear();
        setenv("PAYROLL_RUN_DATE", "12/11/26", 1);
        user.loadFile((beside / "start-first.script").string());
        // Maria Lopez's check printed: a direct deposit, which starts the
        // run's transmit file and asks for its dates.
        user.parse("wait window \"Sample Company [ Employees ]\"\nclick at 360 47\n"
                   "wait window \"Sample Company [ Process Payroll ]\"\nclick at 85 181\nmenu 15007 1\n"
                   "wait dialog 670\nkey tab\ntype run date\nkey tab\ntype run date\nclick item 20\nclick item 1\n"
                   "wait dialog 11312\n");
        bool posting = false;
        user.then([&posting, sig] {
            posting = platform::FileChangeUnderWay();
            std::raise(sig);
        });
        int result = -1;
        try {
            result = RunPayroll();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << user.describeScreen();
        }
        EXPECT_TRUE(posting) << "the dialog waited inside the posting";
        EXPECT_TRUE(platform::StopRequested());
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(result, 0);
        EXPECT_EQ(DefaultsSaveResult(), noErr);
        const LongInt employees = platform::DirIDOfPath(home() + "/" + kEmployees);
        ASSERT_NE(employees, 0);
        EXPECT_TRUE(setprintunit::ReadPayHistory(Str255("Lopez, Maria"), employees).empty());
        EXPECT_FALSE(fs::exists(home() + "/Documents/Zeruvu Varezev/Sample Company/.journal"));
        // No deposit of hers waits to be sent.
        for (const auto& f : fs::directory_iterator(home() + "/" + kEmployees)) {
            const std::string name = f.path().filename().string();
            if (name.rfind("ACH Transmit File", 0) != 0) continue;
            std::ifstream in(f.path(), std::ios::binary);
            const std::string ach((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(ach.find("\r\n6"), std::string::npos) << name << " holds an entry";
        }
        platform::ClearStopRequestForTesting();
    }
}

// A front end that plays the script as the headless one does and adds up the
// ticks that the program's waits ask it to wait for input once a stop was
// asked for: on a display, each such wait lasts that long when nothing comes.
class StopWaitCounter final : public platform::FrontEnd {
public:
    bool live() const override { return false; }
    void present() override { inner().present(); }
    bool waitForInput(UInt32 ticks) override {
        if (platform::StopRequested()) {
            ++waitsAfterStop;
            ticksAfterStop += ticks == kSleepUntilEvent ? 60 * 60 : ticks;
        }
        return inner().waitForInput(ticks);
    }
    void idle(UInt32 ticks) override { inner().idle(ticks); }
    bool pollButton() override { return inner().pollButton(); }

    long waitsAfterStop = 0;
    unsigned long ticksAfterStop = 0;

private:
    static platform::FrontEnd& inner() { return platform::ScriptedUser::Get(); }
};

// ^C or SIGTERM while the payroll queue's report dialog (138) or the dialog
// that records the printed checks (677) waits: the run ends with its normal
// shutdown, whose day's backup (checks were printed) copies every file of
// the company and looks for input between them. Those looks never wait for
// input to come: on a display the end came seconds after the stop.
TEST_F(RunEnd, AStopAtTheQueueReportOrTheRecordDialogEndsWithoutWaiting) {
    const fs::path beside = fs::path(PAYROLL_RESOURCE_FILE).parent_path();
    std::string payrun;
    {
        std::ifstream in(beside / "payrun.script");
        payrun.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The script's lines up to the first of `at` (with it when `through`),
    // then `wait` and the ends of the blocks it stands in.
    struct Case {
        const char* at;
        bool through;
        const char* wait;
        int sig;
    } cases[] = {{"if dialog 138\n", false, "wait dialog 138\nend\n", SIGTERM},
                 {"wait dialog 677\n", true, "end\nend\n", SIGINT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        wipeHome();
        NewProcess();
        setenv("PAYROLL_RUN_DATE", "12/11/26", 1);
        user.clear();
        user.loadFile((beside / "start-first.script").string());
        PayEveryFrequency(user);
        // The main job's pay run up to that dialog, inside the block of the check queue (671).
        const std::size_t at = payrun.find(c.at);
        ASSERT_NE(at, std::string::npos);
        user.parse(payrun.substr(0, at + (c.through ? std::strlen(c.at) : 0)) + c.wait);
        user.then([&c] { std::raise(c.sig); });
        StopWaitCounter counter;
        platform::SetFrontEnd(&counter);
        int result = -1;
        try {
            result = RunPayroll();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << user.describeScreen();
        }
        platform::SetFrontEnd(nullptr);
        EXPECT_TRUE(platform::StopRequested());
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(DefaultsSaveResult(), noErr);
        EXPECT_EQ(filesNamed(kBackupArchiveName).size(), 1u) << "the day's backup";
        EXPECT_GT(counter.waitsAfterStop, 10) << "the backup looked for input between its files";
        EXPECT_EQ(counter.ticksAfterStop, 0u) << "waits after the stop that waited for input to come";
        platform::ClearStopRequestForTesting();
    }
}

// A stop while the day's backup was being written at quit leaves the archive
// under its passing name: the next start removes it, and that run's quit
// writes the day's backup again, though it printed nothing.
TEST_F(RunEnd, AnUnfinishedBackupIsCleanedUpAndWrittenAgainAtTheNextQuit) {
    const std::vector<fs::path> archives = payRunWithItsBackup();
    if (HasFatalFailure()) return;
    // As the stop left it: the new archive half written, no archive of the day yet.
    const fs::path folder = archives[0].parent_path();
    {
        std::string bytes = readFile(fs::relative(archives[0], home()).string());
        bytes.resize(bytes.size() / 2);
        std::ofstream(folder / kWorkName, std::ios::binary) << bytes;
        fs::rename(folder / ("._" + std::string(kBackupArchiveName)), folder / ("._" + std::string(kWorkName)));
        fs::remove(archives[0]);
    }

    // A start that opens the company and quits.
    startAgainAndQuit();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(fs::exists(folder / kWorkName));
    EXPECT_FALSE(fs::exists(folder / ("._" + std::string(kWorkName))));
    ASSERT_TRUE(fs::exists(folder / kBackupArchiveName)) << "the day's backup written again at quit";
    EXPECT_FALSE(backuprestore::BackupOwed(Str255(fs::path(folder).parent_path().filename().string().c_str())));
    EXPECT_NE(readFile("Documents/Zeruvu Debug Log.txt").find("Removed an unfinished backup of an earlier run"),
              std::string::npos);
}

// A power cut after the quit put the day's backup in place can find the
// rename undone (it had not reached the disk): the complete archive under
// its working name, with no archive of the day under its own name, with the
// earlier one still there, or with the earlier one stepped aside. The next
// start knows the archive is complete (its index and checksums whole) and
// finishes the rename instead of removing it: the day's backup is that very
// file, nothing is owed, and that run's quit writes no other.
TEST_F(RunEnd, ACompleteBackupLeftUnderItsWorkingNameIsPutInPlaceAtTheNextStart) {
    const fs::path archive = payRunWithItsBackup()[0];
    if (HasFatalFailure()) return;
    const fs::path folder = archive.parent_path();
    const std::string company = folder.parent_path().filename().string();
    const std::string companion = "._" + std::string(kBackupArchiveName);
    const std::string workCompanion = "._" + std::string(kWorkName);
    const std::string aside = "Replaced file 1";
    const auto put = [&](const std::string& from, const std::string& to) {
        fs::copy_file(folder / from, folder / to, fs::copy_options::overwrite_existing);
        fs::copy_file(folder / ("._" + from), folder / ("._" + to), fs::copy_options::overwrite_existing);
    };
    put(kBackupArchiveName, "complete");
    const std::string bytes = readFile(fs::relative(archive, home()).string());
    const struct {
        const char* what;
        const char* earlier;  // where the earlier archive of the day stands, if anywhere
    } cases[] = {
        {"no archive of the day under its own name", nullptr},
        {"the earlier archive still under its own name", kBackupArchiveName},
        {"the earlier archive stepped aside", "Replaced file 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : {std::string(kBackupArchiveName), aside})
            for (const std::string& file : {name, "._" + name}) fs::remove(folder / file);
        put("complete", kWorkName);
        if (c.earlier) put("complete", c.earlier);
        struct stat written {};
        ASSERT_EQ(::stat((folder / kWorkName).c_str(), &written), 0);
        std::ofstream(home() + "/Documents/Zeruvu Debug Log.txt", std::ios::trunc).flush();

        startAgainAndQuit();
        if (HasFatalFailure()) return;
        struct stat now {};
        ASSERT_EQ(::stat((folder / kBackupArchiveName).c_str(), &now), 0) << "the day's backup";
        EXPECT_EQ(now.st_ino, written.st_ino) << "the archive left under its working name";
        EXPECT_EQ(readFile(fs::relative(folder / kBackupArchiveName, home()).string()), bytes);
        EXPECT_TRUE(fs::exists(folder / companion));
        for (const std::string& name : {std::string(kWorkName), workCompanion, aside})
            EXPECT_FALSE(fs::exists(folder / name)) << name;
        EXPECT_FALSE(backuprestore::BackupOwed(Str255(company.c_str())));
        const std::string log = readFile("Documents/Zeruvu Debug Log.txt");
        EXPECT_EQ(log.find("Removed an unfinished backup"), std::string::npos) << log;
        EXPECT_NE(log.find("Put in place the complete backup"), std::string::npos) << log;
    }
    fs::remove(folder / "complete");
    fs::remove(folder / "._complete");
}

// A backup that failed (the disk full, say) took away what it had written
// and left the day's folder without its archive: the next start owes the
// company its backup, and that run's quit writes it, though it printed
// nothing. No folder of a backup is left empty.
TEST_F(RunEnd, ABackupThatFailedIsWrittenAtTheNextQuit) {
    const std::vector<fs::path> archives = payRunWithItsBackup();
    if (HasFatalFailure()) return;
    const fs::path folder = archives[0].parent_path();
    fs::remove(archives[0]);
    fs::remove(folder / ("._" + std::string(kBackupArchiveName)));
    ASSERT_TRUE(fs::is_empty(folder));

    startAgainAndQuit();
    if (HasFatalFailure()) return;
    EXPECT_EQ(filesNamed(kBackupArchiveName).size(), 1u) << "the backup written at quit";
    for (const auto& e : fs::recursive_directory_iterator(folder.parent_path()))
        EXPECT_FALSE(e.is_directory() && fs::is_empty(e.path())) << e.path();
    EXPECT_FALSE(backuprestore::BackupOwed(Str255(folder.parent_path().filename().string().c_str())));
}

// A stop at the very start of the backup at quit can leave anything of the
// archive being written: its data fork of no bytes without its companion,
// with the file layer's scratch copy of the companion, or the companion
// alone. The next start knows it by its name alone, removes what is left,
// and that run's quit writes the day's backup.
TEST_F(RunEnd, AnUnfinishedBackupIsKnownByItsNameWhateverIsLeftOfIt) {
    const fs::path folder = payRunWithItsBackup()[0].parent_path();
    if (HasFatalFailure()) return;
    const std::string companion = "._" + std::string(kWorkName);
    const std::string layerScratch = "._._" + std::string(kWorkName) + "-a1B2c3";
    struct Case {
        const char* what;
        std::vector<std::string> left;  // the files the stop left, of no bytes
    } cases[] = {
        {"the data fork alone", {kWorkName}},
        {"the data fork and the layer's scratch companion", {kWorkName, layerScratch}},
        {"the companion alone", {companion}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(folder / kBackupArchiveName);
        fs::remove(folder / ("._" + std::string(kBackupArchiveName)));
        for (const std::string& name : c.left) std::ofstream(folder / name, std::ios::binary).flush();

        startAgainAndQuit();
        if (HasFatalFailure()) return;
        for (const std::string& name : {std::string(kWorkName), companion, layerScratch})
            EXPECT_FALSE(fs::exists(folder / name)) << name;
        EXPECT_TRUE(fs::exists(folder / kBackupArchiveName)) << "the day's backup written at quit";
        EXPECT_TRUE(fs::exists(folder / ("._" + std::string(kBackupArchiveName))));
        EXPECT_FALSE(backuprestore::BackupOwed(Str255(folder.parent_path().filename().string().c_str())));
    }
}

// A stop during the start-up (or anywhere else) leaves the program's scratch
// files in the payroll folder as the stop found them: a list being rebuilt
// without its companion or with its type already changed, a companion
// alone, the working copies of windows and reports, a file written beside
// the one it replaces. The next start removes each; a file that had stepped
// aside for a new one takes its name again when the new one never took its
// place. The person's own files in the Documents folder are not touched.
TEST_F(RunEnd, TheScratchFilesOfAnEarlierRunAreRemovedAtTheNextStart) {
    loadPayRun();
    runToEnd();
    if (HasFatalFailure()) return;
    const std::string payroll = "Documents/Zeruvu Varezev/";
    const std::string employees = std::string(kEmployees) + "/";
    const std::string company = payroll + "Sample Company/";
    const std::string copyCompanionOf = employees + "._Employee List";
    ASSERT_TRUE(fs::exists(home() + "/" + copyCompanionOf));
    struct Left {
        std::string path;     // below the home
        bool withCompanion;   // a copy of a list's companion beside it (its type no longer 'temp')
    } scratch[] = {
        {employees + "1099 Recipients.tmp", false},
        {employees + "Active Employees.tmp", true},
        {employees + "Weekly Employees 1.tmp", false},
        {employees + "._Inactive Employees.tmp", false},  // the companion alone
        {employees + "RFTempHndl", false},
        {employees + "039816RFTemp", true},
        {employees + ".dept Sales", false},
        {employees + "Modified Master List.new", true},
        {payroll + "W2REPORT.new1", false},
        {payroll + "Tax Tables ƒ/Zeruvu Rivodadi.tax.new", false},
        {company + "Restoring member 2", false},
    };
    for (const Left& l : scratch) {
        writeFile(l.path, "left by a stop");
        if (l.withCompanion) {
            const fs::path p(l.path);
            fs::copy_file(home() + "/" + copyCompanionOf, home() + "/" + (p.parent_path() / ("._" + p.filename().string())).string());
        }
    }
    // The working copies of the register window, the reconciliation and the
    // flex register, in the folders they are made in.
    std::vector<std::string> workingCopies;
    for (const auto& e : fs::recursive_directory_iterator(home() + "/" + company)) {
        if (!e.is_directory()) continue;
        const std::string folder = fs::relative(e.path(), home()).string();
        if (e.path().filename().string().find("Register") == std::string::npos) continue;
        for (const char* name : {"OrScrTmp RegMn", "TempConcileNameC", "TempConcileNameD", "MedFlex99∂", "CCFlex99∂"})
            workingCopies.push_back(folder + "/" + name);
    }
    ASSERT_FALSE(workingCopies.empty());
    for (const std::string& path : workingCopies) writeFile(path, "a view");
    // Files set aside: one whose replacement took its place, one whose did not.
    const std::string chart = payroll + "Sample Categories.qif";
    const std::string chartBytes = readFile(chart);
    ASSERT_FALSE(chartBytes.empty());
    fs::rename(home() + "/" + chart, home() + "/" + chart + ".old1");
    const std::string listBytes = readFile(employees + "Employee List");
    writeFile(employees + "Employee List.old", "the list before");
    // The person's own files outside the payroll folder.
    writeFile("Documents/notes.tmp", "mine");
    writeFile("Documents/draft.new", "mine too");

    startAgainAndQuit();
    if (HasFatalFailure()) return;
    for (const Left& l : scratch) {
        const fs::path p(l.path);
        EXPECT_FALSE(fs::exists(home() + "/" + l.path)) << l.path;
        EXPECT_FALSE(fs::exists(home() + "/" + (p.parent_path() / ("._" + p.filename().string())).string())) << l.path;
    }
    for (const std::string& path : workingCopies) EXPECT_FALSE(fs::exists(home() + "/" + path)) << path;
    EXPECT_EQ(readFile(chart), chartBytes) << "put back under its name";
    EXPECT_FALSE(fs::exists(home() + "/" + chart + ".old1"));
    EXPECT_FALSE(fs::exists(home() + "/" + employees + "Employee List.old"));
    EXPECT_EQ(readFile(employees + "Employee List"), listBytes);
    EXPECT_TRUE(fs::exists(home() + "/" + employees + "1099 Recipients")) << "the lists are rebuilt as always";
    EXPECT_EQ(readFile("Documents/notes.tmp"), "mine");
    EXPECT_EQ(readFile("Documents/draft.new"), "mine too");
    const std::string log = readFile("Documents/Zeruvu Debug Log.txt");
    EXPECT_NE(log.find("Removed an unfinished file of an earlier run: 1099 Recipients.tmp"), std::string::npos);
    EXPECT_NE(log.find("Put back the file that an earlier run had set aside"), std::string::npos);
}

}  // namespace
