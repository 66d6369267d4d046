/*
 * Exercises the event queue and the scripted user that feeds it keys, clicks, drags, pauses and
 * application switches. A test queues steps through ScriptedUser, then draws them out with
 * WaitNextEvent and checks the EventRecord, the mouse polls and the tick count that result. Steps
 * come out in the order they were queued, so an event left unread shifts what the next wait
 * returns. Time is virtual: empty waits and mouse polls move TickCount, which is why exact tick
 * and turn counts can be asserted.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/Dates.h"
#include "platform/Events.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/support/ScratchHome.h"

namespace {

using platform::ScriptedUser;

class EventsTest : public ScratchHome {};

// Masks pick events out of turn while the rest keep their places. The queue starts as a,
// mouse-down, b, and each read depends on what the one before it left.
TEST_F(EventsTest, TheQueueHonoursMasksFlushesAndPeeks) {
    EXPECT_EQ(PostEvent(keyDown, 'a'), noErr);
    EXPECT_EQ(PostEvent(mouseDown, 0), noErr);
    EXPECT_EQ(PostEvent(keyDown, 'b'), noErr);
    EXPECT_EQ(PostEvent(updateEvt, 0), evtNotEnb) << "updates are made by the window layer";
    EventRecord e;
    ASSERT_TRUE(EventAvail(mDownMask, &e));
    EXPECT_EQ(e.what, mouseDown);
    EXPECT_EQ(platform::QueuedEventCount(), 3u) << "EventAvail leaves it";
    ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
    EXPECT_EQ(e.message & charCodeMask, EventMessage('a'));
    // Flushing key-downs stops at the first mouse-down.
    PostEvent(keyDown, 'c');
    // The queue is now mouse-down, b, c. The stop mask meets the mouse-down at the head, so no key
    // is removed and b still follows it.
    FlushEvents(keyDownMask, mDownMask);
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.what, mouseDown);
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.message & charCodeMask, EventMessage('b'));
    FlushEvents(everyEvent, 0);
    EXPECT_FALSE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.what, nullEvent);

    platform::PostHighLevelEvent(FourCC("aevt"), FourCC("quit"));
    ASSERT_TRUE(WaitNextEvent(highLevelEventMask, &e, 0, nullptr));
    EXPECT_EQ(e.what, kHighLevelEvent);
    // The event's class travels in message; its ID has to be asked for through HighLevelEventID.
    EXPECT_EQ(OSType(e.message), FourCC("aevt"));
    EXPECT_EQ(platform::HighLevelEventID(e), FourCC("quit"));
}

TEST_F(EventsTest, IdleTimeMovesTheVirtualClockAndNothingSleeps) {
    const unsigned long start = TickCount();
    EventRecord e;
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 15, nullptr));
    EXPECT_EQ(TickCount() - start, 15u);
    // An empty GetNextEvent has no sleep time to add but still costs one tick, so a loop that only
    // polls sees time pass too.
    EXPECT_FALSE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(TickCount() - start, 16u);
    // A loop waiting two seconds on the clock ends after a bounded number of turns.
    int turns = 0;
    // The clock stands at 16 here and each empty wait adds its full 15, so 136 is reached after
    // (136 - 16) / 15 = 8 turns.
    while (TickCount() - start < 136) {
        WaitNextEvent(everyEvent, &e, 15, nullptr);
        ++turns;
    }
    EXPECT_EQ(turns, 8);
    // A pause of the script is quiet time, not a failure.
    ScriptedUser::Get().setIdleLimit(3);
    // Waits of 60 ticks use up the 300 in five null events, which is more than the idle limit of
    // 3, and the key still arrives after them.
    ScriptedUser::Get().pause(300).type("x");
    int nulls = 0;
    while (!WaitNextEvent(everyEvent, &e, 60, nullptr)) ++nulls;
    EXPECT_EQ(nulls, 5);
    EXPECT_EQ(e.what, keyDown);
}

TEST_F(EventsTest, KeysCarryCharacterKeyCodeAndModifiers) {
    ScriptedUser::Get().key("cmd-shift-s").key("return").key("option-left").type("é");
    EventRecord e;
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    EXPECT_EQ(e.what, keyDown);
    // Shift shows in the character as well as in the modifiers: the script's s arrives as S.
    EXPECT_EQ(e.message & charCodeMask, EventMessage('S'));
    EXPECT_EQ(e.modifiers & (cmdKey | shiftKey | optionKey), cmdKey | shiftKey);
    EXPECT_TRUE(e.modifiers & btnState) << "the button is up";
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    EXPECT_EQ(e.message & charCodeMask, EventMessage(kReturnCharCode));
    EXPECT_EQ((e.message & keyCodeMask) >> 8, EventMessage(kVK_Return));
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    EXPECT_EQ(e.message & charCodeMask, EventMessage(kLeftArrowCharCode));
    EXPECT_EQ(e.modifiers & optionKey, optionKey);
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    // The script's text is UTF-8, where this letter takes two bytes, but it arrives as one
    // key-down with a one-byte character code.
    EXPECT_EQ(e.message & charCodeMask, EventMessage(0x8E)) << "MacRoman e-acute";
}

TEST_F(EventsTest, AHeldClickKeepsTheButtonDownForItsPolls) {
    ScriptedUser::Get().clickAt(Point{300, 400}).clickControl(1, 0, 0);
    EventRecord e;
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    EXPECT_EQ(e.what, mouseDown);
    // This bit reads the other way round: clear means the button is down, set means it is up.
    EXPECT_FALSE(e.modifiers & btnState);
    EXPECT_FALSE(StillDown()) << "a plain click is let go at once";
    EXPECT_FALSE(WaitMouseUp()) << "and takes its mouse-up";
    EXPECT_EQ(platform::QueuedEventCount(), 0u);
    Point p;
    // GetMouse answers in the coordinates of the current port, so the screen's port is set to get
    // global points. Point lists v first: {300, 400} is h 400, v 300.
    SetPort(platform::ScreenPort());
    GetMouse(&p);
    EXPECT_EQ(p.h, 400);
    EXPECT_EQ(p.v, 300);

    // Holds the button for two more polls: Button and the first StillDown use them up, and the
    // second StillDown finds it released.
    platform::Mouse().holdPolls = 2;
    const unsigned long t = TickCount();
    EXPECT_TRUE(Button());
    EXPECT_TRUE(StillDown());
    EXPECT_FALSE(StillDown());
    EXPECT_EQ(TickCount() - t, 2u) << "each poll takes a tick";
    // The next step names a control, but there is no window: the script stops.
    EXPECT_THROW(WaitNextEvent(everyEvent, &e, 0, nullptr), platform::ScriptFailure);
}

// Where the mouse is at each poll of a tracking loop, until it is let go (global points).
std::vector<Point> Track() {
    std::vector<Point> seen;
    SetPort(platform::ScreenPort());
    // StillDown runs before GetMouse, so each point is where that poll moved the mouse and the
    // starting point is not recorded. The cap of 100 ends the loop if the button is never let go.
    // The screen's port stays set afterwards, which later GetMouse calls in the callers rely on.
    for (int i = 0; i < 100 && StillDown(); ++i) {
        Point p;
        GetMouse(&p);
        seen.push_back(p);
    }
    return seen;
}

TEST_F(EventsTest, APathDragFollowsItsSegmentsAndIsLetGoWhereItEnds) {
    // Right 10 in 2 polls, held still 3 polls, up 20 in 2 polls, with Shift held.
    ScriptedUser::Get().parse("drag at 100 200 with shift to 110 200 hold 2 stay 3 to 110 180 hold 2\n");
    EventRecord e;
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    EXPECT_EQ(e.what, mouseDown);
    EXPECT_EQ(e.where.h, 100);
    EXPECT_EQ(e.where.v, 200);
    EXPECT_TRUE(e.modifiers & shiftKey);
    EXPECT_TRUE(GetCurrentKeyModifiers() & shiftKey) << "held for the whole drag";
    // Points are {v, h}, while the script gives h first. The first segment moves 10 / 2 = 5 a
    // poll, to h 105 and 110; three polls repeat that point; the last moves 20 / 2 = 10 a poll, to
    // v 190 and 180. Together 2 + 3 + 2 = 7 polls.
    const std::vector<Point> expected = {{200, 105}, {200, 110}, {200, 110}, {200, 110},
                                         {200, 110}, {190, 110}, {180, 110}};
    const std::vector<Point> seen = Track();
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].h, expected[i].h) << i;
        EXPECT_EQ(seen[i].v, expected[i].v) << i;
    }
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    EXPECT_EQ(e.what, mouseUp);
    EXPECT_EQ(e.where.h, 110);
    EXPECT_EQ(e.where.v, 180);

    // A segment of no polls jumps; a new step drops what is left of a path.
    ScriptedUser::Get().drag(Point{300, 300}, {{Point{350, 320}, 0}, {Point{360, 330}, 50}});
    ScriptedUser::Get().clickAt(Point{10, 10});
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    ASSERT_TRUE(Button());
    Point p;
    GetMouse(&p);
    EXPECT_EQ(p.h, 320) << "jumped to the end of a segment of no polls";
    EXPECT_EQ(p.v, 350);
    // The click queued next cuts off the segment of 50 polls, but the drag's mouse-up still comes
    // before the new mouse-down, so downs and ups stay paired.
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    EXPECT_EQ(e.what, mouseUp);
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    EXPECT_EQ(e.what, mouseDown);
    EXPECT_EQ(e.where.h, 10);
    EXPECT_FALSE(Button());
}

TEST_F(EventsTest, HeldAndDoubleClicksAtAPointAndMovesWithoutTheButton) {
    ScriptedUser::Get().parse(
        "click at 40 50 hold 3\ndouble-click at 60 70 with option\nmove to 200 210\nclick at 5 6\n");
    EventRecord e;
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    EXPECT_EQ(e.what, mouseDown);
    const std::vector<Point> held = Track();
    ASSERT_EQ(held.size(), 3u) << "down for its polls";
    EXPECT_EQ(held.back().h, 40);
    EXPECT_EQ(held.back().v, 50) << "and never moved";
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    EXPECT_EQ(e.what, mouseUp);

    UInt32 firstDown = 0;
    // Even turns are presses and odd turns releases, so n == 0 and n == 2 are the two mouse-downs
    // whose times are compared.
    for (int n = 0; n < 4; ++n) {
        ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
        EXPECT_EQ(e.what, n % 2 ? mouseUp : mouseDown) << n;
        EXPECT_EQ(e.where.h, 60);
        EXPECT_EQ(e.where.v, 70);
        EXPECT_TRUE(e.modifiers & optionKey);
        if (n == 0) firstDown = e.when;
        if (n == 2) {
            EXPECT_LE(e.when - firstDown, GetDblTime()) << "the second click within the double-click time";
        }
    }
    EXPECT_FALSE(StillDown()) << "a double click is no held click";

    // The move: a null event with the mouse there, then the click.
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    // The wait returned false, yet the record is filled in: a move without the button shows only
    // in where.
    EXPECT_EQ(e.what, nullEvent);
    EXPECT_EQ(e.where.h, 200);
    EXPECT_EQ(e.where.v, 210);
    EXPECT_TRUE(e.modifiers & btnState) << "no button held";
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    EXPECT_EQ(e.what, mouseDown);
    EXPECT_EQ(e.where.h, 5);
}

TEST_F(EventsTest, TheCursorIsReadAsTheProgramSetIt) {
    auto& user = ScriptedUser::Get();
    InitCursor();
    Cursor arrow{};
    GetQDGlobalsArrow(&arrow);
    Cursor cross{};
    // Row 7 is solid and every other row has the single bit 0x0100, which is column 7 counted from
    // the left, so the lines cross at the hot spot {7, 7}.
    for (int row = 0; row < 16; ++row) cross.data[row] = SmallInt(row == 7 ? 0xFFFF : 0x0100);
    cross.hotSpot = Point{7, 7};
    auto same = [](const Cursor& a, const Cursor& b) {
        // Comparing the whole structure covers the mask and the hot spot as well as the image.
        return std::memcmp(&a, &b, sizeof(Cursor)) == 0;
    };
    EXPECT_TRUE(same(user.cursor(), arrow));
    SetCursor(&cross);
    EXPECT_TRUE(same(user.cursor(), cross));
    EXPECT_TRUE(user.cursorShown());
    HideCursor();
    EXPECT_FALSE(user.cursorShown());
    ShowCursor();
    EXPECT_TRUE(user.cursorShown());
    InitCursor();
    EXPECT_TRUE(same(user.cursor(), arrow));
}

TEST_F(EventsTest, ResumeAndSuspendAreOperatingSystemEvents) {
    ScriptedUser::Get().suspend().resume();
    EventRecord e;
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 15, nullptr));
    EXPECT_EQ(e.what, osEvt);
    EXPECT_EQ((e.message & osEvtMessageMask) >> 24, EventMessage(suspendResumeMessage));
    // Suspend and resume share the same message type in the top byte; this flag tells them apart,
    // clear for suspend and set for resume.
    EXPECT_EQ(e.message & resumeFlag, 0u);
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 15, nullptr));
    EXPECT_EQ(e.message & resumeFlag, resumeFlag);
}

TEST_F(EventsTest, AnUpdateThatIsNeverHandledStopsTheRun) {
    Rect r{100, 100, 200, 200};
    WindowPtr w = NewCWindow(nullptr, &r, "Never Updated", true, documentProc, kFirstWindowOfClass, false, 0);
    ASSERT_NE(w, nullptr);
    EventRecord e;
    try {
        // Nothing in the loop redraws the window, so its update stays pending until
        // ScriptExhausted ends the run. The large bound turns an endless loop into a test failure
        // instead of a hang.
        for (int i = 0; i < 100000; ++i) WaitNextEvent(everyEvent, &e, 15, nullptr);
        FAIL() << "the loop ran on";
    } catch (const platform::ScriptExhausted& x) {
        // The exception's text must carry the window's title, so that a stuck run shows which
        // window was left waiting.
        EXPECT_NE(std::string(x.what()).find("Never Updated"), std::string::npos) << x.what();
    }
}

}  // namespace
