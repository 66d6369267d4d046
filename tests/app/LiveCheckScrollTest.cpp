// The Process Payroll tab's check area in the program's window on a virtual
// display (Xvfb), scrolled with the display's own pointer (xdotool) as a
// person scrolls it: a check whose lines run past the window's bottom gives
// the tab's scroll bar a thumb; the down arrow moves the lines a row, the
// thumb dragged to the bar's end shows the last lines, the up arrow moves
// them back; a taller window (the grow box dragged down) leaves fewer rows to
// scroll. Pictures of the display are kept in the screens folder
// (live-check-scroll).
//
// Skipped, saying why, where Xvfb, xdotool or xwd is missing. Nothing
// sleeps: every step waits for the program's report of its screen (a watch of
// its folder, with a bound) before the next one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/LiveSession.h"

namespace {

using namespace livedisplay;

constexpr int kCompanyWindow = 600;
// The check area's scroll bar: right of the check, below the tab's top.
constexpr int kCheckBarTop = 100;
// The height of a scroll bar's arrow.
constexpr int kArrow = 16;

class LiveCheckScroll : public LiveSession {
protected:
    LiveCheckScroll() : LiveSession("live-check-scroll") {}

    // Starts the program on a virtual display with the sample company on its
    // Process Payroll tab and James Carter's check loaded (the test is
    // skipped where it cannot be); *r: its report.
    void start(Report* r) {
        startAfterFirstStart({"xdotool", "xwd"},
                             "click at 360 47\nwait window \"Sample Company [ Process Payroll ]\"\nclick at 85 170\n",
                             [](const Report& x) {
                                 return x.frontID == kCompanyWindow && x.title == "Sample Company [ Process Payroll ]" &&
                                        CheckBar(x);
                             },
                             r, "James Carter's check on the Process Payroll tab");
    }

    // The check area's scroll bar of a report; nullptr when it shows none.
    static const Report::ScrollBar* CheckBar(const Report& r) {
        for (const Report::ScrollBar& b : r.scrollBars)
            if (b.rect[1] >= kCheckBarTop) return &b;
        return nullptr;
    }
    static bool HasThumb(const Report::ScrollBar& b) { return b.thumb[2] > b.thumb[0] && b.thumb[3] > b.thumb[1]; }

    // Waits for the check bar's value to become value.
    bool untilValue(int value, Report* r, const std::string& what) {
        return until([&](const Report& x) { return CheckBar(x) && CheckBar(x)->value == value; }, r, what);
    }
};

TEST_F(LiveCheckScroll, TheCheckAreaScrollsByItsArrowsItsThumbAndTheGrowBox) {
    Report r;
    start(&r);
    if (!started()) return;
    const Report::ScrollBar bar = *CheckBar(r);
    keep("1-check-loaded.png");
    // The check runs past the window's bottom: the bar has rows to scroll and a thumb.
    ASSERT_GT(bar.maximum, 0) << "the check's lines fit the window; nothing to scroll";
    EXPECT_EQ(bar.value, 0);
    ASSERT_TRUE(HasThumb(bar));
    const int middle = (bar.rect[0] + bar.rect[2]) / 2;

    // The down arrow: a row down.
    ASSERT_TRUE(click(r, {middle, bar.rect[3] - kArrow / 2}));
    ASSERT_TRUE(untilValue(1, &r, "a row down after the down arrow"));
    keep("2-a-row-down.png");

    // The thumb dragged to the bar's end: the last rows.
    const Report::ScrollBar now = *CheckBar(r);
    ASSERT_TRUE(HasThumb(now));
    ASSERT_TRUE(drag(r, {middle, (now.thumb[1] + now.thumb[3]) / 2}, {middle, now.rect[3] - kArrow}));
    ASSERT_TRUE(untilValue(bar.maximum, &r, "the last rows after the thumb was dragged to the end"));
    keep("3-thumb-at-the-end.png");

    // The up arrow: a row back up.
    ASSERT_TRUE(click(r, {middle, bar.rect[1] + kArrow / 2}));
    ASSERT_TRUE(untilValue(bar.maximum - 1, &r, "a row up after the up arrow"));

    // The grow box dragged down: a taller window leaves fewer rows to scroll.
    const Report::Shown* window = nullptr;
    for (const Report::Shown& w : r.shown)
        if (w.id == kCompanyWindow) window = &w;
    ASSERT_NE(window, nullptr);
    const std::pair<int, int> growBox{window->content[2] - 6, window->content[3] - 6};
    const int taller = std::min(window->content[3] + 120, 760);
    ASSERT_TRUE(drag(r, growBox, {growBox.first, taller}));
    ASSERT_TRUE(until(
        [&](const Report& x) { return CheckBar(x) && CheckBar(x)->rect[3] > bar.rect[3] + 60; }, &r,
        "the window grown taller"));
    EXPECT_LT(CheckBar(r)->maximum, bar.maximum);
    keep("4-window-grown.png");

    quit();
}

}  // namespace
