// The cursor: 'CURS' resources read into cursors of the caller's own, the
// cursor last set as the scripted user reads it, and the live window's
// pointer drawn from a cursor's image and mask.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/FrontEnd.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "tests/support/LiveDisplay.h"
#include "tests/support/ScratchHome.h"

namespace {

class Cursors : public ScratchHome {};

TEST_F(Cursors, ACursorResourceBecomesACursorOfTheCallersOwn) {
    // The program's own crosshair of pen width 1: a cross with its hot spot at the crossing.
    CursHandle cross = GetCursor(3997);
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ((**cross).hotSpot.v, 7);
    EXPECT_EQ((**cross).hotSpot.h, 7);
    EXPECT_EQ(uint16_t((**cross).data[7]), 0xFFFE);
    EXPECT_EQ(uint16_t((**cross).data[0]), 0x0100);
    EXPECT_EQ(uint16_t((**cross).mask[0]), 0x0380);
    // The handle is not the resource: changing it leaves the next one as it was.
    (**cross).hotSpot.h = 0;
    CursHandle again = GetCursor(3997);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ((**again).hotSpot.h, 7);
    DisposeHandle(reinterpret_cast<Handle>(cross));
    DisposeHandle(reinterpret_cast<Handle>(again));
    EXPECT_EQ(GetCursor(3000), nullptr);
}

TEST_F(Cursors, TheScriptedUserReadsTheCursorLastSet) {
    Cursor arrow{};
    GetQDGlobalsArrow(&arrow);
    InitCursor();
    EXPECT_EQ(std::memcmp(&platform::ScriptedUser::Get().cursor(), &arrow, sizeof arrow), 0);
    CursHandle cross = GetCursor(3999);
    ASSERT_NE(cross, nullptr);
    const uint64_t before = platform::CursorGeneration();
    SetCursor(*cross);
    EXPECT_GT(platform::CursorGeneration(), before);
    // Setting the same cursor again is no change a front end needs to show.
    const uint64_t set = platform::CursorGeneration();
    SetCursor(*cross);
    EXPECT_EQ(platform::CursorGeneration(), set);
    EXPECT_EQ(std::memcmp(&platform::ScriptedUser::Get().cursor(), *cross, sizeof(Cursor)), 0);
    HideCursor();
    EXPECT_TRUE(platform::CursorHidden());
    ShowCursor();
    EXPECT_FALSE(platform::CursorHidden());
    DisposeHandle(reinterpret_cast<Handle>(cross));
    InitCursor();
}

TEST_F(Cursors, ThePointerIsTheCursorsImageOnItsMaskAtTheWindowsScale) {
    CursHandle cross = GetCursor(3998);
    ASSERT_NE(cross, nullptr);
    struct Case {
        int h, v;        // a pixel of the cursor
        uint32_t argb;   // its colour in the pointer
    };
    // Pen width 2: image in columns 7-8 and rows 7-8, mask one pixel wider.
    const Case cases[] = {{7, 0, 0xFF000000u}, {8, 3, 0xFF000000u}, {6, 0, 0xFFFFFFFFu},
                          {9, 12, 0xFFFFFFFFu}, {0, 0, 0u},        {10, 3, 0u},
                          {0, 8, 0xFF000000u},  {15, 7, 0u},       {3, 9, 0xFFFFFFFFu}};
    for (int scale : {1, 2}) {
        const std::vector<uint32_t> pixels = platform::PointerImage(**cross, scale);
        const int side = 16 * scale;
        ASSERT_EQ(pixels.size(), std::size_t(side * side));
        for (const Case& c : cases)
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    EXPECT_EQ(pixels[std::size_t((c.v * scale + dy) * side + c.h * scale + dx)], c.argb)
                        << c.h << "," << c.v << " at scale " << scale;
    }
    DisposeHandle(reinterpret_cast<Handle>(cross));
}

// In a child process (the display libraries' lasting allocations stay out of
// the test's own): the live window takes a crosshair, the arrow and a hidden
// cursor as its pointer while it shows the screen. Exits 0 when it does.
[[noreturn]] void PointerOnTheDisplay(const std::string& display) {
    ::setenv("DISPLAY", display.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    std::string why;
    std::unique_ptr<platform::FrontEnd> live = platform::OpenLiveFrontEnd(2, &why);
    if (!live) {
        std::fprintf(stderr, "no window: %s\n", why.c_str());
        std::_Exit(2);
    }
    platform::SetFrontEnd(live.get());
    CursHandle cross = GetCursor(3997);
    if (!cross) std::_Exit(3);
    SetCursor(*cross);
    live->present();
    Cursor arrow{};
    SetCursor(GetQDGlobalsArrow(&arrow));
    live->present();
    HideCursor();
    live->present();
    ShowCursor();
    live->present();
    platform::SetFrontEnd(nullptr);
    std::_Exit(0);
}

TEST_F(Cursors, TheLiveWindowTakesTheCursorAsItsPointer) {
    pid_t xvfb = -1;
    std::string display, why;
    if (!livedisplay::StartXvfb(&xvfb, &display, &why)) GTEST_SKIP() << "no virtual display: " << why;
    EXPECT_EXIT(PointerOnTheDisplay(display), ::testing::ExitedWithCode(0), "");
    livedisplay::Stop(xvfb);
}

}  // namespace
