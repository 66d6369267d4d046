// The report preview window and its page index, driven by the scripted user.
#include "reports/framework/ReportPreview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "platform/Fonts.h"
#include "platform/Menus.h"
#include "platform/Pictures.h"
#include "platform/Printing.h"
#include "platform/ScriptedUser.h"
#include "storage/CarbonSupport.h"
#include "tests/reports/ReportPrintFixture.h"

namespace fs = std::filesystem;

namespace {

using platform::ScriptedUser;

// Only the start of the title, for waitWindowStarting: the name of the report can follow it, as in
// "Report Preview: Second".
constexpr const char* kPreviewTitle = "Report Preview:";
constexpr const char* kIndexTitle = "Report Page Index:";

// RecordReport fills the preview chain, the test queues steps on user, and Preview runs the
// window, which plays them. The checks given to then() run in the middle of that, while the window
// or the index is up, so they can read the REPORTUTILS_ globals for the current page and the
// scroll bars. Steps have to be queued before Preview is called, since it returns only after the
// viewing has ended.
class ReportPreviewTest : public ReportPrintFixture {
protected:
    // Records n pages the way generators do; page i shows "Page i". A frame
    // given makes pages of that size instead of the printer page.
    void RecordReport(int n, const Rect* frame = nullptr) {
        // Made current again at the end, after the drawing port is disposed of: TextFont and the
        // drawing calls act on the current port, which is the report's in between.
        GrafPtr savePort = nullptr;
        GetPort(&savePort);
        GrafPtr port = reportutils::NewReportDrawingPort();
        TextFont(kFontIDHelvetica);
        TextSize(24);
        for (int i = 1; i <= n; ++i) {
            PreviewHndl page = reportutils::StartReportPage();
            ASSERT_NE(page, nullptr);
            if (frame) {
                // Only one picture can be open in a port, so the one StartReportPage opened is
                // closed and killed first. The new one takes its place in the same page record and
                // is still open when EndReportPage ends the page.
                ClosePicture();
                KillPicture((**page).picture);
                (**page).picture = OpenPicture(frame);
            }
            MoveTo(40, 60);
            DrawString(Str255("Page " + std::to_string(i)));
            // Top, left, bottom, right: 40 high and 280 wide, below the text's baseline at 60. On
            // a page 200 wide it passes the right edge, but the page's size stays that of the
            // frame given to OpenPicture.
            Rect box{80, 20, 120, 300};
            FrameRect(&box);
            reportutils::EndReportPage();
        }
        reportutils::DisposeReportDrawingPort(port);
        SetPort(savePort);
    }

    // Pages count from 1, and a number past the end of the chain gives null. The tests compare the
    // handle itself with REPORTUTILS_CURRENTPREPICT, so the same picture is meant, not an equal
    // one.
    static PicHandle Page(int number) {
        PreviewHndl p = GLOBALVARIABLES_FIRSTPREVIEW;
        for (int i = 1; i < number && p; ++i) p = (**p).next;
        return p ? (**p).picture : nullptr;
    }
    // Looked up anew on each call, because the menu is gone after the window closes and while the
    // page index runs; GetMenuHandle then gives null.
    static MenuRef PreviewMenu() { return GetMenuHandle(kPreviewMenuID); }
    static bool Enabled(SmallInt item) { return IsMenuItemEnabled(PreviewMenu(), item); }
    static std::string ItemText(MenuRef menu, SmallInt item) {
        Str255 text;
        GetMenuItemText(menu, item, text);
        return text.utf8();
    }

    // Runs the preview with the script given so far.
    bool Preview(bool nextEmployee) {
        // The flag goes in as whether "Next Employee..." is offered and comes back, by reference,
        // as the answer, which is why the parameter itself is returned.
        HandlePreview(nextEmployee);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(REPORTUTILS_PREVWINDOW, nullptr);
        EXPECT_EQ(GetMenuHandle(kPreviewMenuID), nullptr) << "the menu leaves with the window";
        return nextEmployee;
    }

    // The global centre of slot 1 to 4 of the page index, from the screen:
    // the window is the screen inset by 12 with its top 30 lower, as wide as
    // high plus 20 and centred; a tall page's slots are (height - 30) / 2.
    static Point SlotCentre(int slot) {
        const Rect screen = platform::ScreenBounds();
        const int top = screen.top + 12 + 30, height = screen.bottom - 12 - top;
        // On a 1024 by 768 screen the window starts at 42 and is 714 high, so it is 734 wide and
        // left is 512 - 367 = 145.
        const int left = (screen.right - screen.left) / 2 - (height + 20) / 2;
        // Three gaps of 10, above, between and below the two rows, leave (714 - 30) / 2 = 342 for
        // a slot.
        const int s = (height - 30) / 2;
        Rect frame{};
        QDGetPictureBounds(Page(1), &frame);
        // The page is fitted by its height: 342 / 792 for a frame 612 wide and 792 high, whose
        // centre then falls 171 down and 132 across in the slot.
        const double scale = double(s) / (frame.bottom - frame.top);
        // Point is vertical, then horizontal. Slots run by rows: slot 1 has row 0 and column 0,
        // slot 4 row 1 and column 1. With the numbers above slot 1 is at (223, 307), and slot 4
        // lies 352 further both ways, at (575, 659).
        return Point{SmallInt(top + std::lround((frame.top + frame.bottom) / 2.0 * scale) + 10 + (slot - 1) / 2 * (s + 10)),
                     SmallInt(left + std::lround((frame.left + frame.right) / 2.0 * scale) + 30 +
                              (slot - 1) % 2 * (s + 10))};
    }

    std::string Png(const std::string& name) {
        const std::string dir = home() + "/screens";
        fs::create_directories(dir);
        if (const char* keep = std::getenv("PAYROLL_TEST_SCREENS")) {
            fs::create_directories(keep);
            return std::string(keep) + "/" + name;
        }
        return dir + "/" + name;
    }

    ScriptedUser& user = ScriptedUser::Get();
};

// No report is recorded and no step queued: the call has to come back by itself, with the flag as
// it was and no viewing noted in ScreenPreviews.
TEST_F(ReportPreviewTest, EmptyChainShowsNothing) {
    bool nextEmployee = true;
    HandlePreview(nextEmployee);
    EXPECT_TRUE(nextEmployee);
    EXPECT_EQ(FrontWindow(), nullptr);
    EXPECT_TRUE(reportutils::ScreenPreviews().empty());
}

// How the viewing ends and what it answers.
TEST_F(ReportPreviewTest, EndingsAndTheirAnswers) {
    struct Case {
        const char* name;
        bool offered;
        void (*end)(ScriptedUser&);
        bool answer;
    };
    // With an employee offered, Command-W and "Exit Viewing" answer false, but the close box
    // answers true, like "Next Employee...". When none is offered Command-N does nothing, so that
    // case needs Command-W after it to end.
    const Case cases[] = {
        {"CommandWWithEmployee", true, [](ScriptedUser& u) { u.key("cmd-w"); }, false},
        {"CommandNWithEmployee", true, [](ScriptedUser& u) { u.key("cmd-n"); }, true},
        {"CloseBoxWithEmployee", true, [](ScriptedUser& u) { u.clickCloseBox(); }, true},
        {"ExitItemWithEmployee", true, [](ScriptedUser& u) { u.menu(kPreviewMenuID, kPreviewExitWithEmployee); },
         false},
        {"NextEmployeeItem", true, [](ScriptedUser& u) { u.menu(kPreviewMenuID, kPreviewNextEmployee); }, true},
        {"CommandNOfferedNotThenW", false, [](ScriptedUser& u) { u.key("cmd-n").key("cmd-w"); }, false},
        {"ExitIsItemNineWithoutEmployee", false, [](ScriptedUser& u) { u.menu(kPreviewMenuID, 9); }, false},
    };
    // Recorded once: viewing leaves the chain as it was, so each case shows the same two pages.
    RecordReport(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user.waitWindowStarting(kPreviewTitle).then([&c] {
            ASSERT_NE(PreviewMenu(), nullptr);
            // "Next Employee..." goes in as item 9 and moves "Exit Viewing" from 9 to 10, so item
            // 9 means different things in the two menus.
            EXPECT_EQ(CountMenuItems(PreviewMenu()), c.offered ? 10 : 9);
            EXPECT_EQ(ItemText(PreviewMenu(), c.offered ? 10 : 9), "Exit Viewing");
            if (c.offered) {
                EXPECT_EQ(ItemText(PreviewMenu(), 9), "Next Employee...");
            }
        });
        c.end(user);
        EXPECT_EQ(Preview(c.offered), c.answer);
    }
}

TEST_F(ReportPreviewTest, OnePageHasNeitherNextNorPrevious) {
    RecordReport(1);
    user.waitWindowStarting(kPreviewTitle).then([] {
        EXPECT_FALSE(Enabled(kPreviewNextPage));
        EXPECT_FALSE(Enabled(kPreviewPreviousPage));
        EXPECT_TRUE(Enabled(kPreviewIndex));
    });
    user.key("cmd-+").then([] { EXPECT_EQ(REPORTUTILS_CURRENTPREPICT, Page(1)); }).key("cmd-w");
    EXPECT_FALSE(Preview(false));
}

TEST_F(ReportPreviewTest, PagingWithTheMenuAndCommandKeys) {
    RecordReport(3);
    user.waitWindowStarting(kPreviewTitle).then([] {
        EXPECT_EQ(REPORTUTILS_CURRENTPREPICT, Page(1));
        EXPECT_TRUE(Enabled(kPreviewNextPage));
        EXPECT_FALSE(Enabled(kPreviewPreviousPage));
    });
    user.key("cmd-=").then([] {  // "=" is taken as "+"
        EXPECT_EQ(REPORTUTILS_CURRENTPREPICT, Page(2));
        EXPECT_TRUE(Enabled(kPreviewPreviousPage));
    });
    user.menu(kPreviewMenuID, kPreviewNextPage).then([] {
        EXPECT_EQ(REPORTUTILS_CURRENTPREPICT, Page(3));
        EXPECT_FALSE(Enabled(kPreviewNextPage));
        EXPECT_TRUE(Enabled(kPreviewPreviousPage));
    });
    user.menu(kPreviewMenuID, kPreviewPreviousPage).then([] {
        EXPECT_EQ(REPORTUTILS_CURRENTPREPICT, Page(2));
        EXPECT_TRUE(Enabled(kPreviewNextPage));
    });
    user.menu(kPreviewMenuID, kPreviewPreviousPage).then([] {
        EXPECT_EQ(REPORTUTILS_CURRENTPREPICT, Page(1));
        EXPECT_FALSE(Enabled(kPreviewPreviousPage));
    });
    user.key("cmd-w");
    EXPECT_FALSE(Preview(false));
    // The chain is handed back unchanged.
    EXPECT_EQ(reportutils::PreviewPageCount(), 3);
    ASSERT_EQ(reportutils::ScreenPreviews().size(), 1u);
    EXPECT_EQ(reportutils::ScreenPreviews()[0][2], platform::PictureBytes(Page(3)));
}

TEST_F(ReportPreviewTest, WindowFitsThePageAndScrollsWithinIt) {
    RecordReport(2);
    user.waitWindowStarting(kPreviewTitle).screenshot(Png("report-preview.png")).then([] {
        WindowPtr w = FrontWindow();
        ASSERT_EQ(w, REPORTUTILS_PREVWINDOW);
        Rect port{};
        GetWindowPortBounds(w, &port);
        Rect page{};
        QDGetPictureBounds(Page(1), &page);
        // A letter page is narrower than the screen: page width + 25.
        EXPECT_EQ(port.right - port.left, page.right - page.left + 25);
        EXPECT_EQ(GetControlMaximum(REPORTUTILS_PREHSCROLL), 0);
        // A page 792 high in a window 600 high scrolls up to 192; a page that fits gives 0.
        EXPECT_EQ(GetControlMaximum(REPORTUTILS_PREVSCROLL),
                  std::max(0, (page.bottom - page.top) - (port.bottom - port.top)));
        // The steps below need more than 10 to scroll, because one of them starts 10 above the
        // end.
        EXPECT_GT(GetControlMaximum(REPORTUTILS_PREVSCROLL), 10);
        EXPECT_EQ(REPORTUTILS_THEPICFRAME.right, page.right - page.left);
    });
    // Controls in the order made: 1 horizontal, 2 vertical.
    user.clickControl(2, kControlPageDownPart).then([] {
        EXPECT_EQ(GetControlValue(REPORTUTILS_PREVSCROLL), GetControlMaximum(REPORTUTILS_PREVSCROLL));
    });
    user.screenshot(Png("report-preview-scrolled.png"));
    user.clickControl(2, kControlDownButtonPart).then([] {  // at the end: nothing
        EXPECT_EQ(GetControlValue(REPORTUTILS_PREVSCROLL), GetControlMaximum(REPORTUTILS_PREVSCROLL));
        // Set from inside the callback, so the next click starts 10 short of the end.
        SetControlValue(REPORTUTILS_PREVSCROLL, SmallInt(GetControlMaximum(REPORTUTILS_PREVSCROLL) - 10));
    });
    user.clickControl(2, kControlDownButtonPart).then([] {  // 10 below the end: to the end
        EXPECT_EQ(GetControlValue(REPORTUTILS_PREVSCROLL), GetControlMaximum(REPORTUTILS_PREVSCROLL));
    });
    user.clickControl(1, kControlPageDownPart).then([] { EXPECT_EQ(GetControlValue(REPORTUTILS_PREHSCROLL), 0); });
    user.key("cmd-+").then([] {  // a change of page scrolls back to the top
        EXPECT_EQ(GetControlValue(REPORTUTILS_PREVSCROLL), 0);
        EXPECT_EQ(REPORTUTILS_CURRENTPREPICT, Page(2));
    });
    user.key("cmd-w");
    Preview(false);
}

TEST_F(ReportPreviewTest, PageSmallerThanTheWindowDoesNotScroll) {
    const Rect small{0, 0, 100, 200};
    RecordReport(1, &small);
    user.waitWindowStarting(kPreviewTitle).then([] {
        EXPECT_EQ(GetControlMaximum(REPORTUTILS_PREHSCROLL), 0);
        EXPECT_EQ(GetControlMaximum(REPORTUTILS_PREVSCROLL), 0);
    });
    user.clickControl(2, kControlPageDownPart).clickControl(1, kControlDownButtonPart).then([] {
        EXPECT_EQ(GetControlValue(REPORTUTILS_PREHSCROLL), 0);
        EXPECT_EQ(GetControlValue(REPORTUTILS_PREVSCROLL), 0);
    });
    user.key("cmd-w");
    Preview(false);
}

// Rows hold two pages and the window shows two rows, so at value v the slots hold pages 2v + 1 to
// 2v + 4. Five pages make three rows, hence a maximum of 1.
TEST_F(ReportPreviewTest, IndexOfFivePagesPicksByRowAndSlot) {
    RecordReport(5);
    user.waitWindowStarting(kPreviewTitle);
    // Slot 4 of the second row would be page 6: nothing is picked.
    user.menu(kPreviewMenuID, kPreviewIndex).waitWindow(kIndexTitle).then([] {
        EXPECT_EQ(GetMenuHandle(kPreviewMenuID), nullptr) << "the preview menu is off while the index runs";
        MenuRef select = GetMenuHandle(kPageIndexMenuID);
        ASSERT_NE(select, nullptr);
        EXPECT_EQ(CountMenuItems(select), 5);
        EXPECT_EQ(ItemText(select, 5), "Page 5");
    });
    user.screenshot(Png("report-page-index.png")).clickControl(1, kControlPageDownPart).then([] {
        const auto controls = platform::ControlsOf(FrontWindow());
        ASSERT_EQ(controls.size(), 1u);
        ControlHandle bar = controls[0];
        EXPECT_EQ(GetControlMaximum(bar), 1);
        EXPECT_EQ(GetControlValue(bar), 1);
    });
    // At value 1 the slots show pages 3 to 6: the fourth slot is empty and
    // picks nothing, the first picks page 3.
    user.screenshot(Png("report-page-index-row-2.png")).clickAt(SlotCentre(4)).then([] {
        EXPECT_EQ(platform::ScriptedUser::Get().frontTitle(), kIndexTitle);
    });
    user.clickAt(SlotCentre(1));
    user.waitWindowStarting(kPreviewTitle).then([] {
        EXPECT_EQ(REPORTUTILS_CURRENTPREPICT, Page(3));
        EXPECT_TRUE(Enabled(kPreviewPreviousPage));
        EXPECT_TRUE(Enabled(kPreviewNextPage));
        EXPECT_EQ(GetControlValue(REPORTUTILS_PREVSCROLL), 0) << "the page shown from the top";
    });
    // Picking the page already shown shows it again from the top.
    user.clickControl(2, kControlPageDownPart).menu(kPreviewMenuID, kPreviewIndex).waitWindow(kIndexTitle);
    // One click takes the bar to 1, its maximum, where slot 1 is page 3 again.
    user.clickControl(1, kControlDownButtonPart).clickAt(SlotCentre(1));
    user.waitWindowStarting(kPreviewTitle).then([] {
        EXPECT_EQ(REPORTUTILS_CURRENTPREPICT, Page(3));
        EXPECT_EQ(GetControlValue(REPORTUTILS_PREVSCROLL), 0);
    });
    // The "Select" menu, and Command-W of the index (nothing picked).
    user.menu(kPreviewMenuID, kPreviewIndex).waitWindow(kIndexTitle).menu(kPageIndexMenuID, 5);
    user.waitWindowStarting(kPreviewTitle).then([] {
        EXPECT_EQ(REPORTUTILS_CURRENTPREPICT, Page(5));
        EXPECT_FALSE(Enabled(kPreviewNextPage));
    });
    user.menu(kPreviewMenuID, kPreviewIndex).waitWindow(kIndexTitle).key("cmd-w");
    user.waitWindowStarting(kPreviewTitle).then([] { EXPECT_EQ(REPORTUTILS_CURRENTPREPICT, Page(5)); });
    user.key("cmd-w");
    Preview(false);
}

TEST_F(ReportPreviewTest, PrintingFromThePreview) {
    RecordReport(3);
    // printDialogs_ is counted by the fixture's answerer, which also accepts the dialog, so the
    // print goes through to a PDF.
    user.waitWindowStarting(kPreviewTitle).menu(kPreviewMenuID, kPreviewPrintAll).then([this] {
        EXPECT_EQ(printDialogs_, 1);
        EXPECT_FALSE(platform::LastPrintedPDF().empty());
    });
    user.key("cmd-+").menu(kPreviewMenuID, kPreviewPrintPage).then([this] { EXPECT_EQ(printDialogs_, 2); });
    user.key("cmd-w");
    Preview(false);
    // Printing takes nothing out of the chain: its three pages are there after both prints.
    EXPECT_EQ(reportutils::PreviewPageCount(), 3);
}

}  // namespace
