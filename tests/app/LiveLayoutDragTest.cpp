// The layout editor in the program's window on a virtual display (Xvfb),
// driven with the display's own pointer (xdotool) as a person would: the
// sample company's voucher check is opened from the Utilities menu, its
// net-pay amount is pressed, dragged 40 points left and 30 down and let go,
// the form is saved and the program quit. The display's pictures before,
// while and after the drag are kept in the screens folder (live-layout), and
// the saved form holds the field at its new place.
//
// Skipped, saying why, where Xvfb, xdotool or xwd is missing. Nothing
// sleeps: the test waits for the program's report of its screen (a watch of
// its folder, with a bound) or looks at the display again until it shows what
// is waited for, a bounded number of times.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "layout/LayoutWriter.h"
#include "platform/Navigation.h"
#include "tests/support/DisplayPictures.h"
#include "tests/support/LiveDisplay.h"
#include "tests/support/Packed.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"

#ifndef PAYROLL_PROGRAM
#error "PAYROLL_PROGRAM names the program built"
#endif

namespace {

using namespace livedisplay;
using DisplayPicture = livedisplay::Picture;

constexpr int kDeadlineMs = 120000;
// The voucher check as the editor first shows it on the program's screen
// (the editor's window below the toolbar, the page at 100%): the net-pay
// amount "**999,999.99" is drawn from (540, 530) to (602, 540); it is pressed
// at its middle and let go 40 points left and 30 down.
constexpr int kPressH = 570, kPressV = 534;
constexpr int kMoveH = -40, kMoveV = 30;
constexpr int kAmountLeft = 540, kAmountTop = 529, kAmountRight = 603, kAmountBottom = 541;

// Dark pixels of a picture in a rectangle (screen coordinates plus the window's place).
int Ink(const DisplayPicture& p, int x0, int y0, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            if (x0 + x < 0 || y0 + y < 0 || x0 + x >= p.width || y0 + y >= p.height) continue;
            const uint32_t c = p.at(x0 + x, y0 + y);
            if (((c >> 16) & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && (c & 0xFF) < 0x80) ++n;
        }
    return n;
}

bool Differ(const DisplayPicture& a, const DisplayPicture& b) { return a.width != b.width || a.pixels != b.pixels; }

// The top-left corners (v, h) of the fields of the layout files named "Voucher Check" below folder.
std::map<std::string, std::vector<std::pair<int, int>>> VoucherChecks(const std::string& folder) {
    std::map<std::string, std::vector<std::pair<int, int>>> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().filename() != "Voucher Check") continue;
        FSSpec spec{};
        if (platform::SpecOfLinuxPath(it->path().string(), &spec) != noErr) continue;
        LayoutDocument doc;
        if (ReadLayoutFile(Str255(spec.name), spec.parID, doc) != noErr) continue;
        auto& corners = out[it->path().string()];
        for (const LayoutField& f : doc.fields) corners.emplace_back(Packed(f.rec.top), Packed(f.rec.left));
    }
    return out;
}

class LiveLayoutDrag : public ScratchHome {
protected:
    void TearDown() override {
        Stop(program_);
        Stop(xvfb_);
        ScratchHome::TearDown();
    }

    // Runs a tool on the display to its end; false when it fails or takes too long.
    bool run(const std::vector<std::string>& argv) { return RunOnDisplay(argv, display_); }

    // The whole display as it is now.
    DisplayPicture look() {
        DisplayPicture p;
        std::string why;
        const std::string dump = home() + "/display.xwd";
        EXPECT_TRUE(run({xwd_, "-root", "-silent", "-display", display_, "-out", dump}));
        EXPECT_TRUE(ReadXWD(dump, &p, &why)) << why;
        return p;
    }

    // Looks at the display until it fits (at most a bounded number of times); the last look.
    DisplayPicture lookUntil(const std::function<bool(const DisplayPicture&)>& fits, bool* found) {
        DisplayPicture p;
        *found = false;
        for (int attempt = 0; attempt < 600 && !*found && !HasFailure(); ++attempt) {
            p = look();
            *found = fits(p);
        }
        return p;
    }

    void keep(const DisplayPicture& p, const std::string& name) {
        EXPECT_TRUE(WritePNG(p, x0_, y0_, 1024, 768, testsupport::ScreensFolder("live-layout") + "/" + name));
    }

    std::string display_, xdotool_, xwd_;
    int x0_ = 0, y0_ = 0;  // the window's place on the display
    pid_t xvfb_ = -1, program_ = -1;
};

TEST_F(LiveLayoutDrag, AFieldDraggedWithTheRealPointerMovesAndIsSavedThere) {
    xdotool_ = FindOnPath("xdotool");
    xwd_ = FindOnPath("xwd");
    if (xdotool_.empty() || xwd_.empty()) GTEST_SKIP() << "xdotool or xwd is not installed (scripts/deps.sh installs them)";
    std::string why;
    if (!StartXvfb(&xvfb_, &display_, &why)) GTEST_SKIP() << "no virtual display: " << why;

    // The sample company (the start-up script), then the editor on its check form.
    writeFile("editor.script", "menu 15004 1\npng \"~/editor-ready.png\"\n");
    const std::string report = home() + "/screen-report", output = home() + "/program-output.txt";
    std::map<std::string, std::string> env{
        {"DISPLAY", display_}, {"HOME", home()}, {"PAYROLL_REPORT_FILE", report}, {"PAYROLL_SCALE", "1"}};
    if (const char* asan = std::getenv("ASAN_OPTIONS"); asan && *asan)
        env["ASAN_OPTIONS"] = std::string(asan) + ":detect_leaks=0";
    const std::string startScript =
        (std::filesystem::path(PAYROLL_PROGRAM).parent_path() / "start-first.script").string();
    program_ = Spawn({PAYROLL_PROGRAM, "--window", "--script", startScript, "--script", home() + "/editor.script"},
                     env, output);
    ASSERT_GT(program_, 0);
    ReportWatch watch(report, program_);
    Report r;
    ASSERT_EQ(watch.waitFor(
                  [&](const Report& x) {
                      return x.title == "Voucher Check" && std::filesystem::exists(home() + "/editor-ready.png");
                  },
                  &r, kDeadlineMs / 1000),
              ReportWatch::Outcome::Found)
        << "the editor did not come; last front \"" << r.title << "\"";
    x0_ = r.windowX;
    y0_ = r.windowY;
    const auto formsBefore = VoucherChecks(home() + "/Documents");
    ASSERT_FALSE(formsBefore.empty());

    bool found = false;
    const DisplayPicture before = lookUntil(
        [&](const DisplayPicture& p) { return Ink(p, x0_, y0_, kAmountLeft, kAmountTop, kAmountRight, kAmountBottom) > 20; },
        &found);
    keep(before, "before-drag.png");
    ASSERT_TRUE(found) << "the net-pay amount is not where it is pressed (before-drag.png)";
    ASSERT_EQ(Ink(before, x0_, y0_, kAmountLeft + kMoveH, kAmountTop + kMoveV, kAmountRight + kMoveH,
                  kAmountBottom + kMoveV),
              0)
        << "the place it goes to is blank";

    // Pressed: the field is selected and its outline follows the pointer.
    const int h = x0_ + kPressH, v = y0_ + kPressV;
    ASSERT_TRUE(run({xdotool_, "mousemove", std::to_string(h), std::to_string(v), "mousedown", "1"}));
    const DisplayPicture pressed = lookUntil([&](const DisplayPicture& p) { return Differ(p, before); }, &found);
    ASSERT_TRUE(found) << "nothing showed the press";
    ASSERT_TRUE(run({xdotool_, "mousemove", std::to_string(h + kMoveH / 2), std::to_string(v + kMoveV / 2)}));
    ASSERT_TRUE(run({xdotool_, "mousemove", std::to_string(h + kMoveH), std::to_string(v + kMoveV)}));
    // The outline drawn at the new place while the button is still down:
    // only then is the pointer let go, so the last move is not lost.
    const DisplayPicture dragging = lookUntil(
        [&](const DisplayPicture& p) {
            // Below where the outline passed halfway, around where it ends.
            const int top = kAmountTop + kMoveV + 3, bottom = kAmountBottom + kMoveV + 4;
            for (int y = top; y < bottom; ++y)
                for (int x = kAmountLeft + kMoveH - 4; x < kAmountRight + kMoveH + 4; ++x)
                    if (p.width == pressed.width && p.at(x0_ + x, y0_ + y) != pressed.at(x0_ + x, y0_ + y))
                        return true;
            return false;
        },
        &found);
    keep(dragging, "while-dragging.png");
    ASSERT_TRUE(found) << "the outline did not follow the pointer (while-dragging.png)";
    ASSERT_TRUE(run({xdotool_, "mouseup", "1"}));

    // Let go: the amount is drawn at its new place and gone from the old one.
    const DisplayPicture after = lookUntil(
        [&](const DisplayPicture& p) {
            return Ink(p, x0_, y0_, kAmountLeft, kAmountTop, kAmountRight, kAmountBottom) == 0 &&
                   Ink(p, x0_, y0_, kAmountLeft + kMoveH, kAmountTop + kMoveV, kAmountRight + kMoveH,
                       kAmountBottom + kMoveV) > 20;
        },
        &found);
    keep(after, "after-drag.png");
    ASSERT_TRUE(found) << "the amount did not move (after-drag.png)";

    // Saved with Command-S, the editor left with Command-Q, then the program.
    ASSERT_TRUE(run({xdotool_, "key", "ctrl+s"}));
    ASSERT_TRUE(run({xdotool_, "key", "ctrl+q"}));
    ASSERT_EQ(watch.waitFor([&](const Report& x) { return x.title != "Voucher Check"; }, &r, kDeadlineMs / 1000),
              ReportWatch::Outcome::Found);
    ASSERT_TRUE(run({xdotool_, "key", "ctrl+q"}));
    const int status = WaitFor(program_, std::chrono::milliseconds(kDeadlineMs));
    if (status >= 0) program_ = -1;
    std::ifstream log(output);
    ASSERT_EQ(status, 0) << std::string((std::istreambuf_iterator<char>(log)), {});

    // One field of the edited form moved by the drag, nothing else.
    const auto formsAfter = VoucherChecks(home() + "/Documents");
    int moved = 0;
    for (const auto& [path, corners] : formsBefore) {
        const auto it = formsAfter.find(path);
        ASSERT_NE(it, formsAfter.end()) << path;
        ASSERT_EQ(it->second.size(), corners.size()) << path;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            if (it->second[i] == corners[i]) continue;
            ++moved;
            EXPECT_EQ(it->second[i].first - corners[i].first, kMoveV) << path;
            EXPECT_EQ(it->second[i].second - corners[i].second, kMoveH) << path;
        }
    }
    EXPECT_EQ(moved, 1);
}

}  // namespace
