// The program in a real window: build/payroll --window on a virtual X display
// (Xvfb, started here on a free display number), driven by xdotool as a person
// would drive it, through the first start: the new payroll folder, the
// agreement, the company choice (a double click in its list) and the login,
// to the company window; then
// File > Quit by its keyboard shortcut. The clicks go where the program's
// report (PAYROLL_REPORT_FILE) says the items are, and a screenshot of the
// display is compared with the program's own picture of its screen.
//
// Skipped, with a message saying why, where Xvfb, xdotool or xwd is missing
// or the display cannot start. Every wait has a deadline.
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/LiveSession.h"

namespace {

namespace fs = std::filesystem;
using namespace livedisplay;

// The longest the test waits for the program to reach a screen, in seconds (a
// first start installs the starting data).
constexpr int kScreenTries = 60;

// The same window showing the same items: the screen a click was meant for.
bool SameScreen(const Report& a, const Report& b) {
    return a.frontID == b.frontID && a.kind == b.kind && a.title == b.title && a.items == b.items &&
           a.texts == b.texts;
}

class LiveWindowTest : public LiveSession {
protected:
    LiveWindowTest() : LiveSession("live-window") {}

    // Waits for a report of another screen than `before` whose front window
    // fits; fails the test when none comes.
    Report waitFront(const Report& before, const std::function<bool(const Report&)>& fits, const std::string& what) {
        Report r;
        if (until([&](const Report& x) { return x.frame > before.frame && !SameScreen(x, before) && fits(x); }, &r,
                  what, kScreenTries))
            return r;
        return Report{};
    }

    // A click in the middle of an item, where the report says it is on the display.
    void clickItem(const Report& r, int item) { clickInItem(r, item, -1, -1, 1); }

    // clicks clicks (two: a double click) at (h, v) inside an item (-1: its middle).
    void clickInItem(const Report& r, int item, int h, int v, int clicks) {
        auto it = r.items.find(item);
        ASSERT_NE(it, r.items.end()) << "item " << item << " of " << r.kind << " " << r.frontID;
        const auto& rect = it->second;
        const int x = r.windowX + (h < 0 ? (rect[0] + rect[2]) / 2 : rect[0] + h) * r.scale;
        const int y = r.windowY + (v < 0 ? (rect[1] + rect[3]) / 2 : rect[1] + v) * r.scale;
        ASSERT_TRUE(run({tool("xdotool"), "mousemove", std::to_string(x), std::to_string(y), "click", "--repeat",
                         std::to_string(clicks), "--delay", "80", "1"}));
    }
};

bool IsAlertWithButton(const Report& r) { return r.kind == "alert" && r.items.count(1); }

TEST_F(LiveWindowTest, FirstStartByMouseAndKeyboardThenQuitByShortcut) {
    startDisplay({"xdotool", "xwd"});
    if (!started()) return;
    startProgram({});
    if (!started()) return;
    std::string why;

    // 1. "Your payroll folder is missing": install a new one (button 1).
    Report r = waitFront(Report{}, IsAlertWithButton, "the alert of the missing payroll folder");
    ASSERT_GT(r.frame, 0);
    clickItem(r, 1);

    // 2. The licence agreement. The display shows exactly the layer's picture of its screen.
    r = waitFront(r, [](const Report& x) { return x.kind == "dialog" && x.frontID == 21090; },
                  "the agreement");
    ASSERT_GT(r.frame, 0);
    {
        const std::string dump = home() + "/display.xwd";
        int mismatched = -1;
        std::string detail;
        // The screen may change between the report and the dump (a blink): then once more.
        for (int attempt = 0; attempt < 5 && mismatched != 0; ++attempt) {
            Report before;
            ASSERT_TRUE(ReadReport(report_, &before));
            ASSERT_TRUE(run({tool("xwd"), "-root", "-silent", "-display", display_, "-out", dump}));
            Report after;
            ASSERT_TRUE(ReadReport(report_, &after));
            ScreenPicture layer, shown;
            ASSERT_TRUE(ReadPNG(before.png, &layer)) << before.png;
            ASSERT_TRUE(ReadXWD(dump, &shown, &why)) << why;
            ASSERT_EQ(layer.width, 1024);
            ASSERT_EQ(layer.height, 768);
            ASSERT_GE(shown.width, before.windowX + 1024);
            ASSERT_GE(shown.height, before.windowY + 768);
            mismatched = 0;
            for (int y = 0; y < 768; ++y)
                for (int x = 0; x < 1024; ++x)
                    if (layer.at(x, y) != shown.at(before.windowX + x, before.windowY + y)) {
                        if (mismatched++ == 0) {
                            char text[96];
                            std::snprintf(text, sizeof text, "first at (%d, %d): layer %06X, display %06X", x, y,
                                          layer.at(x, y), shown.at(before.windowX + x, before.windowY + y));
                            detail = text;
                        }
                    }
            if (after.frame != before.frame) mismatched = -1;
        }
        EXPECT_EQ(mismatched, 0) << detail;
    }
    clickItem(r, 2);  // Accept

    // 3. The forms program is not installed: OK.
    r = waitFront(r, IsAlertWithButton, "the alert about the forms program");
    ASSERT_GT(r.frame, 0);
    clickItem(r, 1);

    // 4. The company choice: a double click on the first company of the list (item 4) opens it.
    r = waitFront(r, [](const Report& x) { return x.kind == "dialog" && x.frontID == 660; },
                  "the company choice");
    ASSERT_GT(r.frame, 0);
    clickInItem(r, 4, 40, 8, 2);

    // 5. This year's tax rates: Accept.
    r = waitFront(r, [](const Report& x) { return x.kind == "alert" && x.items.count(2); },
                  "the alert about this year's tax rates");
    ASSERT_GT(r.frame, 0);
    clickItem(r, 2);

    // 6. The login: the password of a new installation, typed, and Return.
    r = waitFront(r, [](const Report& x) { return x.kind == "dialog" && x.frontID == 735; }, "the login");
    ASSERT_GT(r.frame, 0);
    ASSERT_TRUE(run({tool("xdotool"), "type", "--delay", "30", "payclerk"}));
    ASSERT_TRUE(key("Return"));

    // The payment history that every start shows: Done.
    r = waitFront(r, [](const Report& x) { return x.kind == "dialog" && x.frontID == 9403; }, "the payment history");
    ASSERT_GT(r.frame, 0);
    clickItem(r, 1);

    // 7. The offer of automatic update checks: not now. 8. The holidays: Update Now.
    r = waitFront(r, [](const Report& x) { return x.kind == "dialog" && x.frontID == 19004; },
                  "the offer of update checks");
    ASSERT_GT(r.frame, 0);
    clickItem(r, 2);
    r = waitFront(r, IsAlertWithButton, "the alert about the holiday dates");
    ASSERT_GT(r.frame, 0);
    clickItem(r, 1);

    // 9. The start wizard: on to the Employees tab.
    r = waitFront(r, [](const Report& x) { return x.kind == "dialog" && x.frontID == 22000; }, "the start wizard");
    ASSERT_GT(r.frame, 0);
    clickItem(r, 6);

    // 10. The company window, then File > Quit by its shortcut.
    r = waitFront(r, [](const Report& x) { return x.kind != "alert" && x.title.rfind("Sample Company", 0) == 0; },
                  "the company window");
    ASSERT_GT(r.frame, 0);
    ASSERT_TRUE(key("ctrl+q"));
    ASSERT_EQ(ended(30), 0) << output();
    const std::string out = output();
    EXPECT_NE(out.find("Pay Defaults:"), std::string::npos) << out;
    bool written = false;
    for (const auto& entry : fs::recursive_directory_iterator(home() + "/Documents"))
        if (entry.path().filename() == "Pay Defaults") written = true;
    EXPECT_TRUE(written) << out;
}

// SIGTERM while the company choice waits for the person: the wait ends at
// once, the company choice with it, and the program ends as its Quit ends it
// (no company was opened, nothing is written back); a move of the mouse
// meanwhile changes nothing.
TEST_F(LiveWindowTest, ASigtermAtTheCompanyChoiceEndsTheProgram) {
    startDisplay({"xdotool"});
    if (!started()) return;
    startProgram({});
    if (!started()) return;
    Report r = waitFront(Report{}, IsAlertWithButton, "the alert of the missing payroll folder");
    ASSERT_GT(r.frame, 0);
    clickItem(r, 1);
    r = waitFront(r, [](const Report& x) { return x.kind == "dialog" && x.frontID == 21090; }, "the agreement");
    ASSERT_GT(r.frame, 0);
    clickItem(r, 2);
    r = waitFront(r, IsAlertWithButton, "the alert about the forms program");
    ASSERT_GT(r.frame, 0);
    clickItem(r, 1);
    r = waitFront(r, [](const Report& x) { return x.kind == "dialog" && x.frontID == 660; }, "the company choice");
    ASSERT_GT(r.frame, 0);
    ASSERT_EQ(::kill(program_, SIGTERM), 0);
    ASSERT_TRUE(run({tool("xdotool"), "mousemove", std::to_string(r.windowX + 20), std::to_string(r.windowY + 20)}));
    EXPECT_EQ(ended(20), 0) << "the program did not end after SIGTERM\n" << output();
}

// A script played in the window goes on past a question it answers only if
// the program asks it ("if alert ..."): the second start played by
// start-again.script, whose first question (the forms program's support
// files, said at the first start only) does not come, reaches the company
// window as the same script does without a window.
TEST_F(LiveWindowTest, AScriptPlayedInTheWindowPassesOverAQuestionNotAsked) {
    startDisplay({"xdotool"});
    if (!started()) return;
    const fs::path folder = fs::path(PAYROLL_PROGRAM).parent_path();
    auto companyWindow = [](const Report& x) { return x.kind != "alert" && x.title.rfind("Sample Company", 0) == 0; };

    // The first start, by its own script, then Command-Q.
    writeFile("first-done.script", "png \"~/first-done.png\"\n");
    startProgram({"--script", (folder / "start-first.script").string(), "--script", home() + "/first-done.script"});
    if (!started()) return;
    Report r;
    ASSERT_TRUE(until([&](const Report& x) { return fs::exists(home() + "/first-done.png") && companyWindow(x); }, &r,
                      "the company window after the first start"));
    quit();

    // The second start, by start-again.script.
    writeFile("again-done.script", "png \"~/again-done.png\"\n");
    startProgram({"--script", (folder / "start-again.script").string(), "--script", home() + "/again-done.script"});
    if (!started()) return;
    EXPECT_TRUE(until([&](const Report& x) { return fs::exists(home() + "/again-done.png") && companyWindow(x); }, &r,
                      "the company window after start-again.script", 60));
    quit();
}

}  // namespace
