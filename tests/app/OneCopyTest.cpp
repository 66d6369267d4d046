// One copy of the program per payroll folder: the lock of the payroll folder
// is taken before anything of it is read; a second copy on the same home
// says that the folder is in use, naming it, and quits without writing a
// file of it. The copies are real processes: this test's process (or a child
// of it) and the built program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "app/InitUtils.h"
#include "platform/Dialogs.h"
#include "platform/FolderLock.h"
#include "platform/ScriptedUser.h"
#include "tests/support/FileTree.h"
#include "tests/support/RunProgram.h"
#include "tests/support/Screens.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/LeanFork.h"

#ifndef PAYROLL_PROGRAM
#error "PAYROLL_PROGRAM names the program built"
#endif

namespace {

namespace fs = std::filesystem;
using filetree::Files;
constexpr auto FilesBelow = &filetree::Below;

constexpr const char* kPayrollFolder = "Documents/Zeruvu Varezev";

int gEnded = 0;
void CountEnd() { ++gEnded; }

class OneCopy : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        gEnded = 0;
        initutils::SetEndRunHandlerForTesting(&CountEnd);
        writeFile(std::string(kPayrollFolder) + "/Defaults ƒ/Pay Defaults", "the program's defaults");
    }
    void TearDown() override {
        initutils::SetEndRunHandlerForTesting(nullptr);
        ScratchHome::TearDown();
    }
    std::string payrollPath() const { return home() + "/" + kPayrollFolder; }

    // Runs the built program on this home with a session script; its output
    // goes to a file outside the payroll folder. The wait status.
    int runProgram(const std::string& script, std::string& output) {
        const std::string scriptPath = home() + "/second.script";
        std::ofstream(scriptPath) << script;
        return testsupport::RunProgram(PAYROLL_PROGRAM, {"--script", scriptPath}, home(), {},
                                       home() + "/second-output.txt", output);
    }
};

TEST_F(OneCopy, ASecondCopyRefusesTheFolderInUseAndWritesNothing) {
    // This process is the first copy.
    ASSERT_TRUE(initutils::LockPayrollFolder());
    const Files before = FilesBelow(payrollPath());
    std::string output;
    const int status = runProgram("wait alert\nalert button 1\n", output);
    // A status of its own: not the 0 of a normal run.
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), initutils::kExitFolderInUse) << output;
    EXPECT_NE(output.find("The payroll folder \"" + payrollPath() + "\" is in use by another copy of the program"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("Payroll folder:"), std::string::npos) << "it did not run: " << output;
    EXPECT_EQ(FilesBelow(payrollPath()), before);
}

TEST_F(OneCopy, TheLockHeldByAnotherProcessStopsTheStartAndNamesTheFolder) {
    // The other copy: a child that holds the lock until this test lets it go.
    int toChild[2], fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    std::fflush(nullptr);
    const pid_t pid = testsupport::Fork();
    if (pid == 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        const bool held = platform::LockFolderForProcess(payrollPath()) == platform::FolderLock::kTaken;
        const char answer = held ? 'y' : 'n';
        (void)!::write(fromChild[1], &answer, 1);
        char done = 0;
        (void)!::read(toChild[0], &done, 1);  // until the parent closes its end
        ::_exit(0);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    char held = 0;
    ASSERT_EQ(::read(fromChild[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');

    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.waitAlert().screenshot(testsupport::ScreensFolder("durability") + "/folder-in-use.png").alertButton(1);
    EXPECT_FALSE(initutils::LockPayrollFolder());
    EXPECT_EQ(gEnded, 1);
    EXPECT_TRUE(user.finished());
    const platform::ShownAlert* shown = user.lastAlert();
    ASSERT_NE(shown, nullptr);
    std::string text;
    for (const std::string& t : shown->texts) text += t;
    EXPECT_NE(text.find(payrollPath()), std::string::npos) << text;

    // When the other copy has ended, the folder is free.
    ::close(toChild[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fromChild[0]);
    gEnded = 0;
    EXPECT_TRUE(initutils::LockPayrollFolder());
    EXPECT_EQ(gEnded, 0);
}

// On a first start the payroll folder does not exist yet: the lock is taken
// beside it, so that two first starts cannot both install one.
TEST_F(OneCopy, AFirstStartLocksBesideTheMissingFolder) {
    fs::remove_all(payrollPath());
    ASSERT_TRUE(initutils::LockPayrollFolder());
    EXPECT_TRUE(exists("Documents/.Zeruvu Varezev.lock"));
    EXPECT_FALSE(exists(kPayrollFolder));
    std::fflush(nullptr);
    const pid_t pid = testsupport::Fork();
    if (pid == 0) {
        // Another process: it holds none of this one's locks.
        platform::ReleaseFolderLocksForTesting();
        ::_exit(platform::LockFileForProcess(home() + "/Documents/.Zeruvu Varezev.lock") == platform::FolderLock::kInUse
                    ? 0
                    : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Without its lock nothing tells a copy that it is the only one: whatever
// stands at the lock's name (a dangling link, a folder), the start stops with
// the status of a folder in use, names the lock and writes nothing.
TEST_F(OneCopy, ALockThatCannotBeTakenStopsTheStart) {
    const std::string lock = payrollPath() + "/.lock";
    const struct {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"a dangling link", [&] { fs::create_symlink(home() + "/elsewhere/made", lock); }},
        {"a folder", [&] { fs::create_directories(lock); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(lock);
        c.plant();
        const Files before = FilesBelow(payrollPath());
        std::string output;
        const int status = runProgram("wait alert\nalert button 1\n", output);
        ASSERT_TRUE(WIFEXITED(status)) << output;
        EXPECT_EQ(WEXITSTATUS(status), initutils::kExitFolderInUse) << output;
        EXPECT_NE(output.find("The lock of the payroll folder \"" + payrollPath() + "\" cannot be taken"),
                  std::string::npos)
            << output;
        EXPECT_EQ(FilesBelow(payrollPath()), before);
        EXPECT_FALSE(fs::exists(home() + "/elsewhere/made"));
    }
}

// The main job checks the folder before it reads the books: started while
// another copy holds it, it ends with the status of a folder in use.
TEST_F(OneCopy, TheMainJobStartedWhileAnotherCopyHoldsTheFolderEndsWithTheInUseStatus) {
    ASSERT_TRUE(initutils::LockPayrollFolder());
    const Files before = FilesBelow(payrollPath());
    std::string output;
    const int status =
        testsupport::RunProgram(PAYROLL_PROGRAM, {}, home(), {}, home() + "/main-job-output.txt", output);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), initutils::kExitFolderInUse) << output;
    EXPECT_NE(output.find("The payroll folder \"" + payrollPath() + "\" is in use by another copy of the program"),
              std::string::npos)
        << output;
    EXPECT_EQ(FilesBelow(payrollPath()), before);
}

}  // namespace
