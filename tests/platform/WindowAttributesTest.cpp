// Window attributes that change how a window behaves: no-activates and
// hide-on-suspend.
#include <gtest/gtest.h>

#include "platform/Events.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/support/ScratchHome.h"

namespace {

using platform::ScriptedUser;

class WindowAttributesTest : public ScratchHome {
protected:
    WindowPtr Make(const char* title, Rect r, SmallInt proc) {
        return NewCWindow(nullptr, &r, title, true, proc, kFirstWindowOfClass, false, 0);
    }
    // Takes events (updates drawn as empty) until the next suspend or resume
    // event has been handed over.
    void TakeOsEvent() {
        EventRecord e{};
        for (int i = 0; i < 50; ++i) {
            if (!WaitNextEvent(everyEvent, &e, 0, nullptr)) continue;
            if (e.what == osEvt) return;
            if (e.what == updateEvt) {
                BeginUpdate(EventWindow(e));
                EndUpdate(EventWindow(e));
            }
        }
        FAIL() << "no suspend or resume event";
    }
};

TEST_F(WindowAttributesTest, HideOnSuspendWindowsLeaveWithTheProgramAndComeBack) {
    WindowPtr palette = Make("Palette", Rect{40, 0, 70, 1024}, kWindowFloatProc);
    WindowPtr document = Make("Document", Rect{100, 40, 400, 600}, documentProc);
    WindowPtr hiddenPalette = Make("Hidden", Rect{80, 700, 120, 900}, kWindowFloatProc);
    for (WindowPtr w : {palette, hiddenPalette})
        ASSERT_EQ(ChangeWindowAttributes(w, kWindowHideOnSuspendAttribute | kWindowNoActivatesAttribute, 0), noErr);
    HideWindow(hiddenPalette);
    WindowAttributes attributes = 0;
    GetWindowAttributes(palette, &attributes);
    EXPECT_TRUE(attributes & kWindowHideOnSuspendAttribute);
    EXPECT_EQ(platform::ActiveWindow(), document);  // the palette never becomes active

    ScriptedUser::Get().suspend().resume();
    TakeOsEvent();
    EXPECT_FALSE(IsWindowVisible(palette));
    EXPECT_TRUE(IsWindowVisible(document));
    TakeOsEvent();
    EXPECT_TRUE(IsWindowVisible(palette));
    EXPECT_TRUE(IsWindowVisible(document));
    // A window the program had hidden itself stays hidden.
    EXPECT_FALSE(IsWindowVisible(hiddenPalette));

    // A window disposed of while the program is away is not shown again.
    ScriptedUser::Get().suspend().resume();
    TakeOsEvent();
    DisposeWindow(palette);
    TakeOsEvent();
    EXPECT_EQ(platform::AllWindows().size(), 2u);
}

}  // namespace
