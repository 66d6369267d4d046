// One run of the program in a window on a virtual display (Xvfb), as the
// live window tests drive it: the display and the tools the test needs
// (skipped, saying why, where one is missing), the program started with its
// screen report watched, the display's own pointer and keys (xdotool), bounded
// waits for the report, pictures of the display kept in the screens folder,
// the desktop's clipboard read (xclip) and Command-Q at the end. Every
// process started is ended when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/DisplayPictures.h"
#include "tests/support/LiveDisplay.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"

#ifndef PAYROLL_PROGRAM
#error "PAYROLL_PROGRAM names the program built"
#endif

namespace livedisplay {

// Dark pixels of a picture in a rectangle (screen coordinates plus the window's place).
inline int Ink(const ScreenPicture& p, int x0, int y0, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            if (x0 + x < 0 || y0 + y < 0 || x0 + x >= p.width || y0 + y >= p.height) continue;
            const uint32_t c = p.at(x0 + x, y0 + y);
            if (((c >> 16) & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && (c & 0xFF) < 0x80) ++n;
        }
    return n;
}

class LiveSession : public ScratchHome {
protected:
    // The longest a step waits with nothing changing on the screen, in seconds.
    static constexpr int kQuietSeconds = 120;
    // The changes of the screen a wait takes for a second of quiet (a
    // blinking caret changes it twice a second).
    static constexpr int kChangesASecond = 10;

    // screens: the folder of the screens folder the pictures go to.
    explicit LiveSession(std::string screens) : screens_(std::move(screens)) {}

    void TearDown() override {
        Stop(other_);
        Stop(program_);
        Stop(xvfb_);
        ScratchHome::TearDown();
    }

    // Finds the tools (xdotool, xwd, xclip, ...) and starts the display; the
    // test is skipped, saying why, where it cannot be.
    void startDisplay(std::initializer_list<const char*> tools) {
        for (const char* tool : tools) {
            const std::string path = FindOnPath(tool);
            if (path.empty()) GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
            tools_[tool] = path;
        }
        std::string why;
        if (!StartXvfb(&xvfb_, &display_, &why)) GTEST_SKIP() << "no virtual display: " << why;
    }

    // Starts the program in a window on the display with args after --window;
    // its screen reports are watched from here on.
    void startProgram(const std::vector<std::string>& args) {
        report_ = home() + "/screen-report";
        output_ = home() + "/program-output.txt";
        std::vector<std::string> argv{PAYROLL_PROGRAM, "--window"};
        argv.insert(argv.end(), args.begin(), args.end());
        program_ = Spawn(argv, WindowProgramSettings(display_, home(), report_), output_);
        ASSERT_GT(program_, 0);
        watch_ = std::make_unique<ReportWatch>(report_, program_);
    }

    // Starts the display (with the tools), then the program as after its
    // first start (the start-first.script beside it) playing the script
    // steps; *r: the first report that fits once they are played. The test is
    // skipped where the display cannot be had.
    void startAfterFirstStart(std::initializer_list<const char*> tools, const std::string& steps,
                              const std::function<bool(const Report&)>& fits, Report* r, const std::string& what) {
        startDisplay(tools);
        if (!started()) return;
        const std::string ready = home() + "/ready.png";
        writeFile("steps.script", steps + "png \"~/ready.png\"\n");
        const std::string first =
            (std::filesystem::path(PAYROLL_PROGRAM).parent_path() / "start-first.script").string();
        startProgram({"--script", first, "--script", home() + "/steps.script"});
        if (!started()) return;
        ASSERT_TRUE(until([&](const Report& x) { return std::filesystem::exists(ready) && fits(x); }, r, what));
        x0_ = r->windowX;
        y0_ = r->windowY;
    }
    bool started() { return !IsSkipped() && !HasFatalFailure(); }

    const std::string& tool(const std::string& name) { return tools_[name]; }

    std::string output() const {
        std::ifstream in(output_);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    // Waits for a report that fits; false (with a failure naming what) when
    // none came within quiet seconds of an unchanged screen (or as many
    // changes as ten a second of them would bring), or the program ended.
    bool until(const std::function<bool(const Report&)>& fits, Report* r, const std::string& what,
               int quiet = kQuietSeconds) {
        const ReportWatch::Outcome outcome = watch_->waitFor(fits, r, quiet, quiet * kChangesASecond);
        if (outcome == ReportWatch::Outcome::Found) return true;
        if (outcome == ReportWatch::Outcome::Ended) program_ = -1;
        ADD_FAILURE() << what << ": not shown; last front " << r->frontID << " \"" << r->title << "\"\n" << output();
        return false;
    }

    // Runs a tool on the display to its end; false when it fails or takes too long.
    bool run(const std::vector<std::string>& argv) { return RunOnDisplay(argv, display_); }
    // Keys pressed one after another ("ctrl+a ctrl+c"; ctrl is the program's Command key).
    bool key(const std::string& keys) {
        std::vector<std::string> argv{tool("xdotool"), "key", "--delay", "40"};
        for (std::size_t at = 0; at < keys.size();) {
            const std::size_t end = std::min(keys.find(' ', at), keys.size());
            argv.push_back(keys.substr(at, end - at));
            at = end + 1;
        }
        return run(argv);
    }
    bool type(const std::string& text) { return run({tool("xdotool"), "type", "--delay", "40", text}); }
    // Text typed and keys pressed at once, as fast as the display takes them
    // (faster than the program reads and draws them).
    // One run of the tool presses them all, each character by its key
    // (letters, digits, spaces and full stops).
    bool typeThenKeys(const std::string& text, std::initializer_list<const char*> keys) {
        std::vector<std::string> argv{tool("xdotool"), "key", "--delay", "0"};
        for (char c : text) {
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '.') << "no key for " << c;
            argv.push_back(c == ' ' ? "space" : c == '.' ? "period" : std::string(1, c));
        }
        argv.insert(argv.end(), keys.begin(), keys.end());
        return run(argv);
    }

    // Moves the display's pointer to a point of the program's screen (the button as it is).
    bool moveTo(const Report& r, std::pair<int, int> at) {
        return run({tool("xdotool"), "mousemove", std::to_string(r.windowX + at.first * r.scale),
                    std::to_string(r.windowY + at.second * r.scale)});
    }
    // The same by the window's place when the program started.
    bool moveTo(std::pair<int, int> at) {
        return run({tool("xdotool"), "mousemove", std::to_string(x0_ + at.first), std::to_string(y0_ + at.second)});
    }
    bool button(const char* upOrDown) { return run({tool("xdotool"), upOrDown, "1"}); }
    bool click(const Report& r, std::pair<int, int> at) { return moveTo(r, at) && button("click"); }
    bool clickItem(const Report& r, int item) {
        EXPECT_TRUE(r.items.count(item)) << "no item " << item << " in " << r.frontID;
        return r.items.count(item) && click(r, Middle(r.items.at(item)));
    }
    // A drag as a person makes it: pressed at from, the held pointer moved
    // to to in two steps, let go there.
    bool drag(const Report& r, std::pair<int, int> from, std::pair<int, int> to) {
        const std::pair<int, int> half{(from.first + to.first) / 2, (from.second + to.second) / 2};
        return moveTo(r, from) && button("mousedown") && moveTo(r, half) && moveTo(r, to) && button("mouseup");
    }

    // The whole display as it is now.
    ScreenPicture look() {
        const std::string dump = home() + "/display.xwd";
        ScreenPicture p;
        std::string why;
        EXPECT_TRUE(run({tool("xwd"), "-root", "-silent", "-display", display_, "-out", dump}));
        EXPECT_TRUE(ReadXWD(dump, &p, &why)) << why;
        return p;
    }
    // Keeps the program's screen of a picture of the display as name.
    void keep(const ScreenPicture& p, const std::string& name) {
        EXPECT_TRUE(WritePNG(p, x0_, y0_, 1024, 768, testsupport::ScreensFolder(screens_) + "/" + name));
    }
    // Keeps a picture of the display as it is now; the picture.
    ScreenPicture keep(const std::string& name) {
        ScreenPicture p = look();
        keep(p, name);
        return p;
    }

    // What the display's clipboard holds ("" when nothing or no owner answers).
    std::string clipboard() {
        const std::string out = home() + "/clipboard.txt";
        pid_t pid = Spawn({tool("xclip"), "-o", "-selection", "clipboard"}, {{"DISPLAY", display_}}, out);
        if (WaitFor(pid, std::chrono::seconds(10)) < 0) Stop(pid);
        std::ifstream in(out);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // Waits until the clipboard holds text (the keys typed before were taken).
    bool clipboardHolds(const std::string& text, Report* r, int quiet = 20) {
        std::string last;
        const bool found = watch_->waitFor([&](const Report&) { return (last = clipboard()) == text; }, r, quiet,
                                           quiet * kChangesASecond) == ReportWatch::Outcome::Found;
        EXPECT_TRUE(found) << "the clipboard holds \"" << last << "\", not \"" << text << "\"\n" << output();
        return found;
    }

    // Waits for the program to end by itself; its exit status (-1: it did not).
    int ended(int seconds = kQuietSeconds) {
        const int status = WaitFor(program_, std::chrono::seconds(seconds));
        if (status >= 0) program_ = -1;
        return status;
    }
    // Quits by Command-Q; the program must end well.
    void quit() {
        ASSERT_TRUE(key("ctrl+q"));
        EXPECT_EQ(ended(), 0) << output();
    }

    std::string screens_, display_, report_, output_;
    std::map<std::string, std::string> tools_;
    std::unique_ptr<ReportWatch> watch_;
    int x0_ = 0, y0_ = 0;  // the window's place on the display
    pid_t xvfb_ = -1, program_ = -1, other_ = -1;
};

}  // namespace livedisplay
