// The program in a window on a virtual display (Xvfb, when it is installed;
// the test is skipped where it is not): build/payroll --window plays a short
// session script, which waits for the first alert of a first start, writes
// the screen's picture (kept in the screens folder, virtual-display) and
// answers Quit, so the program ends by itself. The
// test checks that the window showed the alert (the live front end's report
// of its screen) and that the program ended well. Nothing sleeps: every wait
// is a poll of a process's own descriptor, with a deadline.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cairo.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/support/LiveDisplay.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"

#ifndef PAYROLL_PROGRAM
#error "PAYROLL_PROGRAM names the program built"
#endif

namespace {

using namespace livedisplay;

constexpr int kPayrollFolderMissingAlert = 1980;
constexpr int kDeadlineMs = 120000;

// Waits for a child to end, at most ms: its exit status, or -1 (it is left running).
int WaitExit(pid_t pid, int ms) {
    const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, ms);
        ::close(fd);
        if (ready <= 0) return -1;
    }
    int status = 0;
    if (::waitpid(pid, &status, fd >= 0 ? 0 : WNOHANG) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Ends a child that is still running and waits for it.
void End(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    if (WaitExit(pid, 5000) < 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

class VirtualDisplay : public ScratchHome {
protected:
    void TearDown() override {
        End(program_);
        End(xvfb_);
        ScratchHome::TearDown();
    }
    pid_t xvfb_ = -1, program_ = -1;
};

TEST_F(VirtualDisplay, TheWindowShowsTheFirstAlertAndAScriptedQuitEndsTheProgram) {
    std::string display, why;
    if (!StartXvfb(&xvfb_, &display, &why)) GTEST_SKIP() << "no virtual display: " << why;

    writeFile("quit.script", "wait alert\npng \"~/first-alert.png\"\nalert button 2\n");
    const std::string report = home() + "/screen-report", output = home() + "/program-output.txt";
    std::map<std::string, std::string> env{
        {"DISPLAY", display}, {"HOME", home()}, {"PAYROLL_REPORT_FILE", report}, {"PAYROLL_SCALE", "1"}};
    if (const char* asan = std::getenv("ASAN_OPTIONS"); asan && *asan)
        env["ASAN_OPTIONS"] = std::string(asan) + ":detect_leaks=0";
    program_ = Spawn({PAYROLL_PROGRAM, "--window", "--script", home() + "/quit.script"}, env, output);
    ASSERT_GT(program_, 0);
    const int status = WaitExit(program_, kDeadlineMs);
    if (status >= 0) program_ = -1;
    std::ifstream log(output);
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    ASSERT_EQ(status, 0) << (status < 0 ? "the program did not end within the deadline\n" : "") << text;

    // The window showed the alert: the front end's last report names it.
    Report r;
    ASSERT_TRUE(ReadReport(report, &r)) << text;
    EXPECT_GE(r.frame, 1);
    EXPECT_EQ(r.frontID, kPayrollFolderMissingAlert);
    EXPECT_EQ(r.kind, "alert");
    EXPECT_EQ(r.texts[2], "Quit");
    // The script's picture of the screen: the alert stands on the desktop.
    cairo_surface_t* shot = cairo_image_surface_create_from_png((home() + "/first-alert.png").c_str());
    ASSERT_EQ(cairo_surface_status(shot), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(shot), 1024);
    EXPECT_EQ(cairo_image_surface_get_height(shot), 768);
    cairo_surface_destroy(shot);
    std::error_code ec;
    std::filesystem::copy_file(home() + "/first-alert.png", testsupport::ScreensFolder("virtual-display") + "/first-alert.png",
                               std::filesystem::copy_options::overwrite_existing, ec);
}

}  // namespace
