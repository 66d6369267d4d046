// A change of several files whose process dies at each of its disk steps in
// turn: the change runs in a forked child that the write hook of the platform
// layer stops by SIGKILL at its k-th step; the parent then recovers the
// company folder as a start does and checks that every file is byte for byte
// as before the change or as after it. Nothing waits on time.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/Journal.h"
#include "platform/Platform.h"
#include "tests/support/FileTree.h"
#include "tests/support/LeanFork.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The sanitizer's switch of its stack-use-after-return check, read by every
// instrumented function as it is entered.
extern "C" int __asan_option_detect_stack_use_after_return;
#define KILLTEST_SWITCHES_USE_AFTER_RETURN 1
#endif
#endif

namespace killtest {

// Stops this process, a forked child, by SIGKILL at its k-th disk step (0:
// never). A child killed at a step runs only the first part of the same
// change that the test's unstopped run makes in full with every check of the
// sanitizers, so from here on its frames skip the stack-use-after-return
// check, the costliest of them in a forked child, which copies every
// page of its fake stacks that it writes.
inline void KillAtStep(long k) {
    platform::test::StopAtNthWrite(k, SIGKILL);
#ifdef KILLTEST_SWITCHES_USE_AFTER_RETURN
    if (k > 0) __asan_option_detect_stack_use_after_return = 0;
#endif
}

// Runs change in a child stopped at its k-th disk step (0: never); when
// stepsFile is given, the child writes there how many steps it made. The
// child's wait status: exit 0 when change said it went ahead.
inline int RunChild(long k, const std::function<bool()>& change, const std::string& stepsFile = "") {
    std::fflush(nullptr);
    const pid_t pid = testsupport::Fork();
    if (pid == 0) {
        int code = 1;
        try {
            KillAtStep(k);
            code = change() ? 0 : 2;
            if (!stepsFile.empty()) std::ofstream(stepsFile) << platform::test::WriteSteps();
        } catch (...) {
            code = 3;
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// Many short runs that each flush their files: in memory where the machine
// has a memory file system.
template <class Base>
class InMemory : public Base {
protected:
    void SetUp() override {
        if (const char* tmp = std::getenv("TMPDIR")) oldTmp_ = tmp;
        std::error_code ec;
        if (std::filesystem::is_directory("/dev/shm", ec)) setenv("TMPDIR", "/dev/shm", 1);
        Base::SetUp();
    }
    void TearDown() override {
        Base::TearDown();
        if (oldTmp_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", oldTmp_.c_str(), 1);
    }
    std::string oldTmp_;
};

// Puts the files below root back to saved.
inline void PutBack(const std::string& root, const filetree::Files& saved) {
    namespace fs = std::filesystem;
    for (const std::string& path : filetree::PathsBelow(root))
        if (!saved.count(path)) fs::remove(fs::path(root) / path);
    for (const auto& [path, bytes] : saved)
        std::ofstream(fs::path(root) / path, std::ios::binary | std::ios::trunc) << bytes;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.path().filename().string().rfind("._._", 0) == 0) fs::remove(e.path(), ec);
}

// Kills change at every disk step; the company folder at root (holding
// every file the change may write) is recovered after each kill. The
// journal names the change `operation`.
inline void KillAtEveryStep(const std::string& root, const std::string& operation,
                            const std::function<bool()>& change) {
    namespace fs = std::filesystem;
    using filetree::Differences;
    const filetree::Files before = filetree::Below(root);
    const std::string stepsFile = root + "-steps";
    const int reference = RunChild(0, change, stepsFile);
    ASSERT_TRUE(WIFEXITED(reference) && WEXITSTATUS(reference) == 0) << reference;
    long steps = 0;
    std::ifstream(stepsFile) >> steps;
    fs::remove(stepsFile);
    const filetree::Files after = filetree::Below(root);
    ASSERT_NE(Differences(after, before), std::vector<std::string>{});
    ASSERT_GT(steps, 4);
    PutBack(root, before);
    int undone = 0;
    for (long k = 1; k <= steps; ++k) {
        SCOPED_TRACE("stopped at disk step " + std::to_string(k) + " of " + std::to_string(steps));
        const int status = RunChild(k, change);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        // The next start.
        const platform::journal::Recovery r = platform::journal::Recover(root);
        ASSERT_NE(r.outcome, platform::journal::Outcome::kUnreadable);
        ASSERT_NE(r.outcome, platform::journal::Outcome::kFailed);
        if (r.outcome == platform::journal::Outcome::kUndone) {
            ++undone;
            // A journal cut inside its header names no change: nothing was changed yet.
            EXPECT_TRUE(r.operation == operation || (!r.whole && r.operation.empty())) << r.operation;
        }
        const filetree::Files now = filetree::Below(root);
        if (!Differences(now, before).empty() && !Differences(now, after).empty()) {
            std::string which;
            for (const std::string& path : Differences(now, before)) which += " " + path;
            ADD_FAILURE() << "the files are in no whole state; changed since the start:" << which;
        }
        PutBack(root, before);
    }
    EXPECT_GT(undone, int(steps / 2)) << "most stops fall inside the change";
}

}  // namespace killtest
