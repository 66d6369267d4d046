// The program in a window on a virtual display (Xvfb, when it is installed;
// the tests are skipped where it is not).
//
// A short session script waits for the first alert of a first start, writes
// the screen's picture (kept in the screens folder, virtual-display) and
// answers Quit, so the program ends by itself: the window showed the alert
// (the live front end's report of its screen) and the program ended well.
//
// A person's session: the window, after the start-up script, is driven with
// real mouse clicks and keys through the display (xdotool): each tab of the
// company window and the check register in turn, the register closed by its
// Command key and the program quit by its shortcut. The display shows each
// screen with the same pixels as the scripted front end's picture of the same
// screen, taken by the same steps without a window.
//
// Nothing sleeps: every wait is a poll of a process's own descriptor or of a
// change in the folder of the window's report, with a bound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/DisplayPictures.h"
#include "tests/support/LiveDisplay.h"
#include "tests/support/LiveSession.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"

#ifndef PAYROLL_PROGRAM
#error "PAYROLL_PROGRAM names the program built"
#endif

namespace {

using namespace livedisplay;

constexpr int kPayrollFolderMissingAlert = 1980;
constexpr int kDeadlineMs = 120000;

class VirtualDisplay : public LiveSession {
protected:
    VirtualDisplay() : LiveSession("virtual-display") {}
};

TEST_F(VirtualDisplay, TheWindowShowsTheFirstAlertAndAScriptedQuitEndsTheProgram) {
    startDisplay({});
    if (!started()) return;

    writeFile("quit.script", "wait alert\npng \"~/first-alert.png\"\nalert button 2\n");
    startProgram({"--script", home() + "/quit.script"});
    if (!started()) return;
    const int status = ended(kDeadlineMs / 1000);
    const std::string text = output();
    ASSERT_EQ(status, 0) << (status < 0 ? "the program did not end within the deadline\n" : "") << text;

    // The window showed the alert: the front end's last report names it.
    Report r;
    ASSERT_TRUE(ReadReport(report_, &r)) << text;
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

// A screen of the session: how the person gets to it from the one before (a
// click at a global point of the layer's screen), and what shows it is in front.
struct SessionScreen {
    const char* name;
    int clickH, clickV;
    const char* title;  // the front window's title; "" for the check register
};
constexpr int kToolbarTabsV = 47;
constexpr int kRegisterWindowID = 400;
constexpr SessionScreen kSessionScreens[] = {
    {"Company", 46, kToolbarTabsV, "Sample Company"},
    {"HR", 105, kToolbarTabsV, "Sample Company [ HR ]"},
    {"Employees", 169, kToolbarTabsV, "Sample Company [ Employees ]"},
    {"PayrollItems", 258, kToolbarTabsV, "Sample Company [ Payroll Items ]"},
    {"ProcessPayroll", 360, kToolbarTabsV, "Sample Company [ Process Payroll ]"},
    {"Reports", 448, kToolbarTabsV, "Sample Company [ Reports ]"},
    {"Liabilities", 520, kToolbarTabsV, "Sample Company [ Liabilities ]"},
    // The Register icon of the Liabilities tab.
    {"Register", 226, 110, ""},
};

bool Shows(const Report& r, const SessionScreen& s) {
    if (r.kind == "alert") return false;
    return *s.title ? r.title == s.title : r.frontID == kRegisterWindowID;
}

std::string StartScript() {
    return (std::filesystem::path(PAYROLL_PROGRAM).parent_path() / "start-first.script").string();
}

// Pixels of the display at the window's place that differ from a picture;
// the first one in *detail.
int Mismatches(const ScreenPicture& display, int x0, int y0, const ScreenPicture& expected, std::string* detail) {
    if (display.width < x0 + expected.width || display.height < y0 + expected.height) {
        *detail = "the display is smaller than the window";
        return expected.width * expected.height;
    }
    int count = 0;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            if (display.at(x0 + x, y0 + y) != expected.at(x, y) && count++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "first at (%d, %d): expected %06X, display %06X", x, y,
                              expected.at(x, y), display.at(x0 + x, y0 + y));
                *detail = text;
            }
    return count;
}

class LiveScreens : public LiveSession {
protected:
    LiveScreens() : LiveSession("virtual-display") {}

    // The scripted front end's pictures of the session's screens, taken by
    // the same steps in a run without a window: NAME.png in the folder "headless".
    void takeHeadlessPictures() {
        const std::string headlessHome = home() + "/headless";
        std::filesystem::create_directories(headlessHome);
        std::string script;
        for (const SessionScreen& s : kSessionScreens) {
            script += "click at " + std::to_string(s.clickH) + " " + std::to_string(s.clickV) + "\n";
            script += *s.title ? "wait window \"" + std::string(s.title) + "\"\n"
                               : "wait dialog " + std::to_string(kRegisterWindowID) + "\n";
            script += "png \"~/" + std::string(s.name) + ".png\"\n";
        }
        script += "key cmd-w\nwait window \"Sample Company [ Liabilities ]\"\nmenu 15001 20\n"
                  "if alert \"Direct Deposit file\"\nalert button 1\nend\n"
                  "if alert 1059 \"A backup for this date already exists\"\nalert button 2\nend\n";
        writeFile("headless/screens.script", script);
        const std::string output = headlessHome + "/output.txt";
        std::map<std::string, std::string> env{{"HOME", headlessHome}};
        if (const char* asan = std::getenv("ASAN_OPTIONS"); asan && *asan)
            env["ASAN_OPTIONS"] = std::string(asan) + ":detect_leaks=0";
        pid_t run = Spawn({PAYROLL_PROGRAM, "--script", StartScript(), "--script", headlessHome + "/screens.script"},
                          env, output);
        const int status = WaitFor(run, std::chrono::milliseconds(kDeadlineMs));
        if (status < 0) Stop(run);
        std::ifstream log(output);
        ASSERT_EQ(status, 0) << std::string((std::istreambuf_iterator<char>(log)), {});
    }

    // Waits for the screen and compares the display with the headless picture
    // of it; the screen may still be drawing or change between the report and
    // the dump, so it is looked at again after each change, a bounded number of times.
    void expectScreen(const SessionScreen& s) {
        SCOPED_TRACE(s.name);
        Report r;
        ASSERT_TRUE(until([&](const Report& x) { return Shows(x, s); }, &r, "the screen"));
        ScreenPicture expected;
        ASSERT_TRUE(ReadPNG(home() + "/headless/" + s.name + ".png", &expected));
        int mismatched = -1;
        std::string detail;
        ScreenPicture shown;
        for (int attempt = 0; attempt < 10 && mismatched != 0; ++attempt) {
            if (attempt > 0) {
                ASSERT_NE(watch_->waitChange(), ReportWatch::Change::Ended) << "the program ended";
            }
            Report before;
            ASSERT_TRUE(ReadReport(report_, &before));
            if (!Shows(before, s)) continue;
            shown = look();
            ASSERT_GT(shown.width, 0) << "the display could not be read";
            mismatched = Mismatches(shown, before.windowX, before.windowY, expected, &detail);
            x0_ = before.windowX;
            y0_ = before.windowY;
        }
        // The display's picture, to look at.
        keep(shown, std::string(s.name) + ".png");
        EXPECT_EQ(mismatched, 0) << detail;
    }

    void click(const SessionScreen& s) { ASSERT_TRUE(moveTo({s.clickH, s.clickV}) && button("click")); }
};

TEST_F(LiveScreens, EachTabAndTheRegisterByMouseAndKeysShowTheScriptedFrontEndsPixels) {
    // The live window: the start-up script, then a picture that says it is done.
    Report r;
    startAfterFirstStart({"xdotool", "xwd"}, "", [](const Report&) { return true; }, &r, "the start");
    if (!started()) return;
    takeHeadlessPictures();
    if (HasFatalFailure()) return;

    for (const SessionScreen& s : kSessionScreens) {
        click(s);
        if (HasFatalFailure()) return;
        expectScreen(s);
        if (HasFatalFailure()) return;
    }

    // The register closes by its Command key; the program quits by its shortcut.
    ASSERT_TRUE(key("ctrl+w"));
    expectScreen(kSessionScreens[6]);
    quit();
}

}  // namespace
