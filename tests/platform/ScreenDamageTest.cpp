// What the live window needs to show only what changed: drawing into a
// window notes the part of the screen it touched, drawing elsewhere notes
// nothing, the windows' and menus' state has a value that changes with them,
// and composing parts of the screen leaves the rest as it was.
#include "platform/ScreenDamage.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "tests/support/ScratchHome.h"

namespace {

class ScreenDamageTest : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        const Rect r{100, 200, 300, 500};
        window = NewCWindow(nullptr, &r, "Damage", true, documentProc, kFirstWindowOfClass, true, 0);
        ASSERT_NE(window, nullptr);
        platform::DrawScreen();
        (void)platform::TakeScreenDamage();
    }
    void TearDown() override {
        DisposeWindow(window);
        ScratchHome::TearDown();
    }
    WindowPtr window = nullptr;
};

bool Covers(const std::vector<Rect>& rects, const Rect& r) {
    for (const Rect& d : rects)
        if (d.left <= r.left && d.top <= r.top && d.right >= r.right && d.bottom >= r.bottom) return true;
    return false;
}

TEST_F(ScreenDamageTest, DrawingInAWindowNotesItsPlaceOnTheScreenAndNothingElse) {
    EXPECT_TRUE(platform::TakeScreenDamage().rects.empty()) << "nothing drawn";
    SetPortWindowPort(window);
    const Rect box{10, 20, 30, 60};
    PaintRect(&box);
    MoveTo(100, 150);
    LineTo(140, 150);
    MoveTo(20, 100);
    DrawString(Str255("Net Pay"));
    const std::vector<Rect> rects = platform::TakeScreenDamage().rects;
    // Local (10, 20) of a window whose content starts at (100, 200).
    EXPECT_TRUE(Covers(rects, Rect{110, 220, 130, 260}));
    EXPECT_TRUE(Covers(rects, Rect{250, 300, 251, 340}));
    EXPECT_TRUE(Covers(rects, Rect{112, 220, 120, 240}));
    for (const Rect& r : rects) EXPECT_LT(r.bottom - r.top, 200) << "only what was drawn, not the window";
    EXPECT_TRUE(platform::TakeScreenDamage().rects.empty()) << "taken once";

    // An offscreen port is not on the screen.
    GrafPtr offscreen = platform::NewOffscreenPort(Rect{0, 0, 50, 50});
    SetPort(offscreen);
    PaintRect(&box);
    EXPECT_TRUE(platform::TakeScreenDamage().rects.empty());
    platform::DisposePort(offscreen);
}

TEST_F(ScreenDamageTest, TheStateValueFollowsTheWindowsAndMenus) {
    const uint64_t start = platform::ScreenStateSignature();
    EXPECT_EQ(platform::ScreenStateSignature(), start) << "nothing changed";
    MoveWindow(window, 220, 120, false);
    const uint64_t moved = platform::ScreenStateSignature();
    EXPECT_NE(moved, start);
    SetWTitle(window, "Renamed");
    EXPECT_NE(platform::ScreenStateSignature(), moved);
    const uint64_t renamed = platform::ScreenStateSignature();
    MenuRef menu = NewMenu(200, "Reports");
    InsertMenu(menu, 0);
    EXPECT_NE(platform::ScreenStateSignature(), renamed);
    const uint64_t withMenu = platform::ScreenStateSignature();
    HiliteMenu(200);
    EXPECT_NE(platform::ScreenStateSignature(), withMenu);
    HiliteMenu(0);
    EXPECT_EQ(platform::ScreenStateSignature(), withMenu);
    DeleteMenu(200);
    DisposeMenu(menu);
}

TEST_F(ScreenDamageTest, ComposingPartsLeavesTheRestOfTheScreenAsItWas) {
    SetPortWindowPort(window);
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    const Rect all{0, 0, 200, 300};
    PaintRect(&all);
    // Only the part at the window's top left is composed afresh.
    platform::DrawScreenParts({Rect{100, 200, 110, 210}});
    GrafPtr screen = platform::ScreenPort();
    EXPECT_EQ(platform::PortPixel(screen, 205, 105).red, 0xFFFF);
    EXPECT_EQ(platform::PortPixel(screen, 205, 105).green, 0);
    EXPECT_NE(platform::PortPixel(screen, 250, 150).green, 0) << "not composed yet";
    platform::DrawScreen();
    EXPECT_EQ(platform::PortPixel(screen, 250, 150).green, 0);
}

}  // namespace
