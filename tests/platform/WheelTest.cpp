// The mouse wheel: a turn scrolls what the scroll bar under the pointer
// scrolls, through the clicks on its arrow that an event loop already takes.
#include <gtest/gtest.h>

#include <string>

#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/FrontEnd.h"
#include "platform/Lists.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/support/ScratchHome.h"

namespace {

using platform::ScriptedUser;

int gPaneSteps = 0;  // the pane's arrow action: + down, - up
void PaneAction(ControlHandle bar, ControlPartCode part) {
    const SmallInt step = part == kControlDownButtonPart ? 1 : part == kControlUpButtonPart ? -1 : 0;
    SetControlValue(bar, SmallInt(GetControlValue(bar) + step));
    gPaneSteps += step;
}

// A window (global 100,100) with a list of 100 rows on the left (view 10..210
// down, 10..190 across, its bar at 189..205) and a pane on the right scrolled
// by a bar of its own at 300..316 (rows 10..210); a second window behind it.
class WheelTest : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        gPaneSteps = 0;
        const Rect behindBounds{100, 500, 400, 900};
        behind = NewCWindow(nullptr, &behindBounds, "Behind", true, documentProc, kFirstWindowOfClass, false, 0);
        const Rect bounds{100, 100, 400, 420};
        window = NewCWindow(nullptr, &bounds, "Wheel", true, documentProc, kFirstWindowOfClass, false, 0);
        SetPortWindowPort(window);
        const Rect view{10, 10, 210, 190};
        const ListBounds data{0, 0, 0, 1};
        ListDefSpec spec;
        spec.defType = kListDefStandardTextType;
        EXPECT_EQ(CreateCustomList(&view, &data, Point{20, 0}, &spec, window, false, false, false, true, &list), noErr);
        LAddRow(100, 0, list);
        const Rect barRect{10, 300, 210, 316};
        pane = NewControl(window, &barRect, Str255(), true, 0, 0, 50, scrollBarProc, 0);
        const Rect behindBar{10, 300, 210, 316};
        behindPane = NewControl(behind, &behindBar, Str255(), true, 0, 0, 50, scrollBarProc, 0);
    }
    void TearDown() override {
        LDispose(list);
        DisposeWindow(window);
        DisposeWindow(behind);
        ScratchHome::TearDown();
    }

    // An event loop as the program's windows run it: clicks on the list go to
    // LClick, clicks on the pane's bar to TrackControl with its action, until
    // the script's step is taken and its events are handled.
    void RunLoop() {
        EventRecord e;
        for (int i = 0; i < 200; ++i) {
            if (!WaitNextEvent(everyEvent, &e, 0, nullptr) && platform::QueuedEventCount() == 0 && user.finished())
                return;
            if (e.what == updateEvt) {
                BeginUpdate(EventWindow(e));
                EndUpdate(EventWindow(e));
            } else if (e.what == mouseDown) {
                WindowPtr w = nullptr;
                if (FindWindow(e.where, &w) != inContent) continue;
                SetPortWindowPort(w);
                Point p = e.where;
                GlobalToLocal(&p);
                ControlHandle hit = nullptr;
                const ControlPartCode part = FindControl(p, w, &hit);
                if (hit == pane || hit == behindPane)
                    TrackControl(hit, p, PaneAction);
                else if (part != kControlNoPart || w == window)
                    LClick(p, e.modifiers, list);
            }
        }
        ADD_FAILURE() << "the loop did not settle";
    }

    ScriptedUser& user = ScriptedUser::Get();
    WindowPtr window = nullptr;
    WindowPtr behind = nullptr;
    ListHandle list = nullptr;
    ControlHandle pane = nullptr;
    ControlHandle behindPane = nullptr;
};

TEST_F(WheelTest, ATurnScrollsTheBarUnderThePointerAndLeavesThePointerThere) {
    struct Case {
        const char* what;
        Point at;  // global
        int notches;
        bool sideways;
        SmallInt listTop;  // the list's top row afterwards
        int paneSteps;     // the pane's steps afterwards
    };
    // Each case goes on from the one before.
    const Case cases[] = {
        {"over the list's rows, towards the person", {150, 150}, 2, false, 6, 0},
        {"over the list, away", {200, 120}, -1, false, 3, 0},
        {"on the list's own bar", {150, 296}, 1, false, 6, 0},
        {"over the pane, left of its bar", {200, 380}, 4, false, 6, 12},
        {"over the pane, away", {200, 380}, -1, false, 6, 9},
        {"away past the list's top stops there", {150, 150}, -5, false, 0, 9},
        {"below both bars: nothing scrolls", {340, 150}, 3, false, 0, 9},
        {"right of every bar: nothing scrolls", {150, 419}, 3, false, 0, 9},
        {"sideways, with no sideways bar", {150, 150}, 3, true, 0, 9},
        {"over the window behind: it is not brought forward", {200, 780}, 3, false, 0, 9},
        {"on the menu bar", {10, 150}, 3, false, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user.wheelAt(c.at, c.notches, c.sideways);
        RunLoop();
        EXPECT_EQ(list->visible.top, c.listTop);
        EXPECT_EQ(GetControlValue(GetListVerticalScrollBar(list)), c.listTop);
        EXPECT_EQ(gPaneSteps, c.paneSteps);
        EXPECT_EQ(GetControlValue(behindPane), 0);
        EXPECT_EQ(FrontWindow(), window);
        // The pointer is where the wheel was turned, not on the arrow clicked.
        EXPECT_EQ(platform::Mouse().where.h, c.at.h);
        EXPECT_EQ(platform::Mouse().where.v, c.at.v);
        EXPECT_TRUE(user.finished());
    }
    // A disabled bar is passed over: the turn goes to nothing.
    HiliteControl(pane, kControlInactivePart);
    user.wheelAt(Point{200, 380}, 2);
    RunLoop();
    EXPECT_EQ(gPaneSteps, 9);
    EXPECT_TRUE(user.finished());
}

TEST_F(WheelTest, TheScriptLineTurnsTheWheel) {
    user.parse("wheel at 150 150 by 3\nwheel at 380 200 by 2\nwheel at 380 200 by -1\n");
    RunLoop();
    EXPECT_EQ(list->visible.top, 9);
    EXPECT_EQ(gPaneSteps, 3);
    EXPECT_EQ(GetControlValue(pane), 3);
    for (const char* bad : {"wheel at 150 150", "wheel at 150 150 by", "wheel at 150 150 by 2 upwards",
                            "wheel at 150 by 2"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(user.parse(bad), platform::ScriptFailure);
    }
}

}  // namespace
