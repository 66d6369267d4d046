// Text fields in the program's window on a virtual display (Xvfb), typed
// into with the display's own keyboard and pointer (xdotool) as a person
// types: the Company tab's state-ID cells take the typing while the
// company's name stays as it was. What a field holds is read through the
// clipboard (Command-C, then xclip), since the program's report names no
// field texts. Pictures of the display are kept in the screens folder
// (live-text-fields).
//
// Skipped, saying why, where Xvfb, xdotool, xwd or xclip is missing. Nothing
// sleeps: every step waits for the program's report of its screen (a watch of
// its folder, with a bound) before the next one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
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

namespace {

using namespace livedisplay;

// The longest a step waits with nothing changing on the screen, in seconds;
// a wait for what a fault would never show ends sooner.
constexpr int kQuietSeconds = 120, kShortQuiet = 20;

constexpr int kCompanyWindow = 600;
constexpr int kStateHead = 16;     // Company tab: the "State" column's head (window 252,341)
constexpr int kNameCaption = 19;   // Company tab: "Company Name:" (window 129,172)

class LiveTextFields : public ScratchHome {
protected:
    void TearDown() override {
        Stop(program_);
        Stop(xvfb_);
        ScratchHome::TearDown();
    }

    // Starts the program on a virtual display after its first start, then
    // the script steps (which end in "png ~/ready.png"); *r: the report once
    // the company window is in front with them played.
    void start(const std::string& steps, Report* r) {
        for (const char* tool : {"xdotool", "xwd", "xclip"}) {
            const std::string path = FindOnPath(tool);
            if (path.empty()) GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
            tools_[tool] = path;
        }
        std::string why;
        if (!StartXvfb(&xvfb_, &display_, &why)) GTEST_SKIP() << "no virtual display: " << why;
        writeFile("steps.script", steps + "png \"~/ready.png\"\n");
        report_ = home() + "/screen-report";
        output_ = home() + "/program-output.txt";
        program_ = StartAfterFirstStart(PAYROLL_PROGRAM, display_, home(), report_, output_, home() + "/steps.script");
        ASSERT_GT(program_, 0);
        watch_ = std::make_unique<ReportWatch>(report_, program_);
        ASSERT_TRUE(until(
            [&](const Report& x) {
                return x.frontID == kCompanyWindow && std::filesystem::exists(home() + "/ready.png");
            },
            r, "the company window"));
    }
    bool started() { return !IsSkipped() && !HasFatalFailure(); }

    std::string output() const {
        std::ifstream in(output_);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    // Waits for a report that fits; false (with a failure) when none came.
    bool until(const std::function<bool(const Report&)>& fits, Report* r, const std::string& what,
               int quiet = kQuietSeconds) {
        const ReportWatch::Outcome outcome = watch_->waitFor(fits, r, quiet);
        if (outcome == ReportWatch::Outcome::Found) return true;
        if (outcome == ReportWatch::Outcome::Ended) program_ = -1;
        ADD_FAILURE() << what << ": not shown; last front " << r->frontID << " \"" << r->title << "\"\n" << output();
        return false;
    }

    bool run(const std::vector<std::string>& argv) { return RunOnDisplay(argv, display_); }
    // Keys pressed one after another ("ctrl+a ctrl+c").
    bool key(const std::string& keys) {
        std::vector<std::string> argv{tools_["xdotool"], "key", "--delay", "40"};
        for (std::size_t at = 0; at < keys.size();) {
            const std::size_t end = std::min(keys.find(' ', at), keys.size());
            argv.push_back(keys.substr(at, end - at));
            at = end + 1;
        }
        return run(argv);
    }
    bool type(const std::string& text) { return run({tools_["xdotool"], "type", "--delay", "40", text}); }
    // The display's point of a point of the program's screen.
    std::pair<int, int> onDisplay(const Report& r, std::pair<int, int> at) const {
        return {r.windowX + at.first * r.scale, r.windowY + at.second * r.scale};
    }
    bool moveTo(const Report& r, std::pair<int, int> at) {
        const auto [x, y] = onDisplay(r, at);
        return run({tools_["xdotool"], "mousemove", std::to_string(x), std::to_string(y)});
    }
    bool click(const Report& r, std::pair<int, int> at) {
        return moveTo(r, at) && run({tools_["xdotool"], "click", "1"});
    }
    bool clickItem(const Report& r, int item) {
        EXPECT_TRUE(r.items.count(item)) << "no item " << item << " in " << r.frontID;
        return r.items.count(item) && click(r, Middle(r.items.at(item)));
    }
    // A point of the company window given in its own coordinates, placed by
    // an item whose window rectangle (top, left) is known.
    static std::pair<int, int> ByItem(const Report& r, int item, int itemTop, int itemLeft, int v, int h) {
        const auto& rect = r.items.at(item);
        return {rect[0] + h - itemLeft, rect[1] + v - itemTop};
    }

    // What the display's clipboard holds ("" when nothing or no owner answers).
    std::string clipboard() {
        const std::string out = home() + "/clipboard.txt";
        pid_t pid = Spawn({tools_["xclip"], "-o", "-selection", "clipboard"}, {{"DISPLAY", display_}}, out);
        if (WaitFor(pid, std::chrono::seconds(10)) < 0) Stop(pid);
        std::ifstream in(out);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // Waits until the clipboard holds text (the keys typed before were taken).
    bool clipboardHolds(const std::string& text, Report* r, int quiet = kShortQuiet) {
        std::string last;
        const bool found = watch_->waitFor([&](const Report&) { return (last = clipboard()) == text; }, r, quiet) ==
                           ReportWatch::Outcome::Found;
        EXPECT_TRUE(found) << "the clipboard holds \"" << last << "\", not \"" << text << "\"\n" << output();
        return found;
    }

    // The display as it is now; kept as a PNG named name ("" keeps none).
    Picture display(const std::string& name) {
        const std::string dump = home() + "/display.xwd";
        Picture p;
        std::string why;
        EXPECT_TRUE(run({tools_["xwd"], "-root", "-silent", "-display", display_, "-out", dump}));
        EXPECT_TRUE(ReadXWD(dump, &p, &why)) << why;
        Report r;
        if (!name.empty() && ReadReport(report_, &r)) {
            EXPECT_TRUE(WritePNG(p, r.windowX, r.windowY, 1024, 768,
                                 testsupport::ScreensFolder("live-text-fields") + "/" + name));
        }
        return p;
    }

    // Quits by Command-Q; the program must end well.
    void quit() {
        ASSERT_TRUE(key("ctrl+q"));
        const int status = WaitFor(program_, std::chrono::seconds(kQuietSeconds));
        if (status >= 0) program_ = -1;
        EXPECT_EQ(status, 0) << output();
    }

    std::string display_, report_, output_;
    std::map<std::string, std::string> tools_;
    std::unique_ptr<ReportWatch> watch_;
    pid_t xvfb_ = -1, program_ = -1;
};

TEST_F(LiveTextFields, TheStateCellsTakeTheTypingAndTheCompanyNameKeepsItsOwn) {
    Report r;
    start("click at 46 47\n", &r);  // the Company tab of the toolbar
    if (!started()) return;
    ASSERT_EQ(r.title, "Sample Company");
    ASSERT_TRUE(r.items.count(kStateHead) && r.items.count(kNameCaption));

    // The first row's state cell (window 266 + 6, 362), then its first ID.
    ASSERT_TRUE(click(r, ByItem(r, kStateHead, 252, 341, 272, 362)));
    ASSERT_TRUE(type("MI"));
    ASSERT_TRUE(key("Tab"));
    ASSERT_TRUE(type("38-1234567"));
    display("state-cells-typed.png");

    // A click into the company's name selects it all; Command-C copies it.
    ASSERT_TRUE(click(r, ByItem(r, kNameCaption, 129, 172, 136, 380)));
    ASSERT_TRUE(key("ctrl+c"));
    ASSERT_TRUE(clipboardHolds("Sample Company", &r));

    // Leaving by Command-Q keeps the typed ID with the company.
    quit();
    bool kept = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home() + "/Documents")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        kept = kept || bytes.find("38-1234567") != std::string::npos;
    }
    EXPECT_TRUE(kept) << "the state ID was not saved";
}

}  // namespace
