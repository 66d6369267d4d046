/*
 * Checks the window layer end to end through the calls a program makes: stacking order and
 * activation, hit testing, dragging and resizing, titles, resources, clipping and drawing while
 * hidden. The tests share a fixture that makes visible windows and turns the waiting events into
 * strings, so a whole event sequence can be compared at once. Where a user is needed, moves are
 * queued on the one ScriptedUser and a small event loop then takes them, so the script must be
 * filled before the loop runs. Rect and Point literals list the vertical value first, while window
 * sizes and pixel lookups take the horizontal one first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Events.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/support/ScratchHome.h"

namespace {

using platform::ScriptedUser;

class WindowsTest : public ScratchHome {
protected:
    // Windows are made visible and first in their own layer, so the latest of two documents is in
    // front and active. The test disposes of them where their going matters.
    WindowPtr Make(const char* title, Rect r, SmallInt proc = documentProc, bool goAway = true) {
        return NewCWindow(nullptr, &r, title, true, proc, kFirstWindowOfClass, goAway, 0);
    }

    // The events waiting now, as "activate A", "deactivate B", "update A", in order.
    std::vector<std::string> Drain() {
        std::vector<std::string> out;
        EventRecord e;
        // Runs until nothing is waiting, so a test can call it just to clear the events left by
        // making a window.
        while (GetNextEvent(everyEvent, &e)) {
            if (e.what == activateEvt)
                out.push_back(std::string((e.modifiers & activeFlag) ? "activate " : "deactivate ") +
                              platform::WindowTitleUtf8(EventWindow(e)));
            else if (e.what == updateEvt) {
                out.push_back("update " + platform::WindowTitleUtf8(EventWindow(e)));
                // The update has to be answered even though nothing is drawn. An area left invalid
                // would be reported again and this loop would not end.
                BeginUpdate(EventWindow(e));
                EndUpdate(EventWindow(e));
            } else {
                // An event of another kind is kept as its number, so it breaks an exact comparison
                // instead of passing unnoticed.
                out.push_back("event " + std::to_string(e.what));
            }
        }
        return out;
    }
};

using Events = std::vector<std::string>;

TEST_F(WindowsTest, OrderActivateAndUpdateEvents) {
    WindowPtr a = Make("A", Rect{60, 20, 260, 320});
    WindowPtr b = Make("B", Rect{80, 60, 280, 360});
    EXPECT_EQ(FrontWindow(), b);
    EXPECT_EQ(GetNextWindow(b), a);
    EXPECT_TRUE(IsWindowHilited(b));
    EXPECT_FALSE(IsWindowHilited(a));
    // Deactivation first, then activation, then updates front to back.
    EXPECT_EQ(Drain(), (Events{"deactivate A", "activate B", "update B", "update A"}));

    SelectWindow(a);
    EXPECT_EQ(FrontWindow(), a);
    EXPECT_EQ(Drain(), (Events{"deactivate B", "activate A"}));

    // An invalidated rectangle comes back as an update limited to it.
    SetPortWindowPort(b);
    Rect bad{10, 10, 20, 20};
    // InvalRect and ValidRect act on the current port, which is why b was set just before;
    // InvalWindowRect below names its window. Validating the same rectangle cancels the pending
    // update completely.
    InvalRect(&bad);
    EXPECT_TRUE(IsWindowUpdatePending(b));
    ValidRect(&bad);
    EXPECT_FALSE(IsWindowUpdatePending(b));
    InvalWindowRect(b, &bad);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.what, updateEvt);
    BeginUpdate(b);
    RgnHandle vis = NewRgn();
    // Between BeginUpdate and EndUpdate the visible region is cut down to the invalid part, here
    // the 10 by 10 square. After EndUpdate it is the whole content again, 360 - 60 = 300 wide.
    GetPortVisibleRegion(b, vis);
    Rect vb;
    GetRegionBounds(vis, &vb);
    EXPECT_TRUE(EqualRect(&vb, &bad));
    EndUpdate(b);
    GetPortVisibleRegion(b, vis);
    GetRegionBounds(vis, &vb);
    EXPECT_EQ(vb.right, 300);
    DisposeRgn(vis);

    // Hiding the active window activates the next; disposing needs no deactivate.
    HideWindow(a);
    EXPECT_EQ(FrontWindow(), b);
    EXPECT_EQ(Drain(), (Events{"deactivate A", "activate B"}));
    // With a already hidden, no visible window is left to take over. The Drain after ShowWindow
    // also proves that no "deactivate B" was left behind for a window that is gone.
    DisposeWindow(b);
    EXPECT_EQ(FrontWindow(), nullptr);
    ShowWindow(a);
    EXPECT_EQ(Drain(), (Events{"activate A", "update A"}));
}

TEST_F(WindowsTest, LayersKeepModalWindowsAboveFloatingAboveDocuments) {
    WindowPtr doc = Make("Doc", Rect{100, 100, 300, 400});
    WindowPtr pal = Make("Palette", Rect{40, 700, 200, 800}, kWindowFloatProc);
    WindowPtr doc2 = Make("Doc 2", Rect{120, 120, 320, 420});
    // Doc 2 was made after the palette but goes first only among the documents. The palette is in
    // front and highlighted, yet the active window is the front document.
    EXPECT_EQ(FrontWindow(), pal);
    EXPECT_EQ(FrontNonFloatingWindow(), doc2);
    EXPECT_EQ(platform::ActiveWindow(), doc2);
    EXPECT_TRUE(IsWindowHilited(pal));
    WindowPtr dlg = Make("Modal", Rect{200, 300, 300, 600}, movableDBoxProc, false);
    EXPECT_EQ(FrontWindow(), dlg);
    EXPECT_EQ(platform::ActiveWindow(), dlg);
    // Selecting under a modal window still reorders the documents: doc moves ahead of doc2, which
    // shows once the dialog is disposed of and doc, not doc2, becomes active.
    SelectWindow(doc);
    EXPECT_EQ(FrontWindow(), dlg) << "a document never comes before a modal window";
    EXPECT_EQ(FrontNonFloatingWindow(), dlg);
    DisposeWindow(dlg);
    EXPECT_EQ(platform::ActiveWindow(), doc);
    // A window that takes no activation is passed over.
    ChangeWindowAttributes(doc, kWindowNoActivatesAttribute, 0);
    EXPECT_EQ(platform::ActiveWindow(), doc2);
}

TEST_F(WindowsTest, FindWindowNamesEachPart) {
    WindowPtr w = Make("Zoomable", Rect{100, 100, 300, 400}, zoomDocProc);
    const Rect close = platform::CloseBoxRect(w), zoom = platform::ZoomBoxRect(w), grow = platform::GrowBoxRect(w);
    struct Case {
        Point pt;
        WindowPartCode part;
        WindowPtr window;
    };
    auto check = [](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            // Starts as a non-null junk value, so the cases expecting nullptr pass only if
            // FindWindow really writes it. It must not be dereferenced.
            WindowPtr found = reinterpret_cast<WindowPtr>(1);
            EXPECT_EQ(FindWindow(c.pt, &found), c.part) << c.pt.h << "," << c.pt.v;
            EXPECT_EQ(found, c.window) << c.pt.h << "," << c.pt.v;
        }
    };
    // Taken while w is in front, and used again below when the dialog covers it in order: the same
    // point then counts as plain title bar and gives inDrag.
    const Point inClose{SmallInt(close.top + 2), SmallInt(close.left + 2)};
    check({
        {{5, 300}, inMenuBar, nullptr},
        {inClose, inGoAway, w},
        {{SmallInt(zoom.top + 2), SmallInt(zoom.left + 2)}, inZoomOut, w},
        {{90, 250}, inDrag, w},
        {{150, 150}, inContent, w},
        {{SmallInt(grow.top + 5), SmallInt(grow.left + 5)}, inGrow, w},
        {{700, 20}, inDesk, nullptr},
    });
    // A modal dialog in front: the boxes of the window behind it are not shown.
    WindowPtr dlg = Make("", Rect{400, 500, 500, 700}, dBoxProc, false);
    check({
        {{450, 600}, inContent, dlg},
        {{398, 600}, inContent, dlg},  // the frame of a dialog without a title bar
        {inClose, inDrag, w},
    });
}

TEST_F(WindowsTest, TheScriptedUserDragsGrowsZoomsAndClosesWindows) {
    WindowPtr w = Make("Doc", Rect{100, 100, 300, 400}, zoomDocProc);
    const Rect drag{SmallInt(platform::kMenuBarHeight + 4), 4, 768, 1024};
    bool closed = false;
    // A small main loop of the kind the program runs.
    auto loop = [&](int events) {
        // Counts rounds, not clicks: a wait that times out or an update uses one up too. The
        // callers therefore allow more rounds than they have scripted moves.
        for (int i = 0; i < events; ++i) {
            EventRecord e;
            if (!WaitNextEvent(everyEvent, &e, 15, nullptr)) continue;
            if (e.what == updateEvt) {
                BeginUpdate(EventWindow(e));
                EndUpdate(EventWindow(e));
            }
            if (e.what != mouseDown) continue;
            WindowPtr hit = nullptr;
            switch (FindWindow(e.where, &hit)) {
            case inDrag: DragWindow(hit, e.where, &drag); break;
            case inGrow: {
                // Not a place on the screen but size limits: top and left are the least height and
                // width (80, 120), bottom and right the greatest (700, 1000).
                Rect limits{80, 120, 700, 1000};
                long size = GrowWindow(hit, e.where, &limits);
                // The width is in the low word and the height in the high word: 120 wide by 210
                // high comes as 210 * 65536 + 120. Zero means the size did not change, so there is
                // nothing to apply.
                if (size) SizeWindow(hit, SmallInt(size & 0xFFFF), SmallInt(size >> 16), true);
                break;
            }
            case inZoomIn:
            case inZoomOut: {
                WindowPartCode part = FindWindow(e.where, &hit);
                // The part tells ZoomWindow which way to go, so it is passed on as found. Tracking
                // comes first because letting go outside the box calls the zoom off.
                if (TrackBox(hit, e.where, part)) ZoomWindow(hit, part, false);
                break;
            }
            case inGoAway:
                if (TrackGoAway(hit, e.where)) {
                    // The window is gone from here on, so the end of the test looks at the flag
                    // and FrontWindow rather than at w.
                    DisposeWindow(hit);
                    closed = true;
                }
                break;
            default: break;
            }
        }
    };
    // The drag moves the content from (100, 100) to left 130, top 140. The grow asks for 300 - 250
    // = 50 across, which is raised to the minimum of 120, and 200 + 10 = 210 down.
    ScriptedUser::Get().dragTitleBar(30, 40).growWindow(-250, 10);
    loop(6);
    EXPECT_EQ(w->content.left, 130);
    EXPECT_EQ(w->content.top, 140);
    EXPECT_EQ(w->content.right - w->content.left, 120) << "held to the minimum width";
    EXPECT_EQ(w->content.bottom - w->content.top, 210);
    Rect port;
    GetWindowPortBounds(w, &port);
    EXPECT_EQ(port.right, 120);
    // Dragging far up stops with the mouse at the top of the drag rectangle.
    ScriptedUser::Get().dragTitleBar(0, -500);
    loop(2);
    // The mouse holds the bar 11 below its top edge, so the pointer, not the bar, is what stops at
    // the rectangle's top.
    EXPECT_EQ(platform::TitleBarRect(w).top + 11, drag.top);
    ScriptedUser::Get().clickZoomBox();
    loop(3);
    EXPECT_TRUE(w->zoomed);
    Rect std;
    GetWindowStandardState(w, &std);
    EXPECT_TRUE(EqualRect(&w->content, &std));
    ScriptedUser::Get().clickCloseBox();
    loop(3);
    EXPECT_TRUE(closed);
    EXPECT_EQ(FrontWindow(), nullptr);
}

TEST_F(WindowsTest, AClipOfTheWholePortGrowsWithTheWindowSoItsNewAreaIsDrawn) {
    struct Case {
        const char* what;
        bool clipToPort;      // else a corner of it
        const char* newArea;  // a point of the area the window gained, after its update
    };
    const Case cases[] = {
        {"clipped to its port rectangle", true, "drawn"},
        {"clipped to a corner: the clip stays", false, "white"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowPtr w = Make("Grown", Rect{60, 60, 200, 260});
        // Clears the events from making the window, so the update taken below comes from the
        // growing.
        Drain();
        SetPortWindowPort(w);
        Rect port;
        GetWindowPortBounds(w, &port);
        const Rect corner{0, 0, 20, 20};
        ClipRect(c.clipToPort ? &port : &corner);
        // Grows the content from 200 by 140 to 250 by 240. The points tested later, 200 down and
        // 230 across, both lie outside the old size.
        ScriptedUser::Get().growWindow(50, 100);
        for (int i = 0; i < 6; ++i) {
            EventRecord e;
            if (!WaitNextEvent(everyEvent, &e, 15, nullptr)) continue;
            WindowPtr hit = nullptr;
            if (e.what == mouseDown && FindWindow(e.where, &hit) == inGrow) {
                const Rect limits{80, 120, 700, 1000};
                const long size = GrowWindow(hit, e.where, &limits);
                if (size) SizeWindow(hit, SmallInt(size & 0xFFFF), SmallInt(size >> 16), true);
            } else if (e.what == updateEvt && EventWindow(e) == w) {
                BeginUpdate(w);
                SetPortWindowPort(w);
                GetWindowPortBounds(w, &port);
                // Paints the whole new port without touching the clip, so whether the gained area
                // is filled depends on what resizing did to the clip.
                PaintRect(&port);
                EndUpdate(w);
            }
        }
        GetWindowPortBounds(w, &port);
        EXPECT_EQ(port.bottom, 240);
        auto at = [&](SmallInt h, SmallInt v) {
            const RGBColor p = platform::PortPixel(GetWindowPort(w), h, v);
            return p.red == 0xFFFF && p.green == 0xFFFF && p.blue == 0xFFFF ? "white" : "drawn";
        };
        EXPECT_STREQ(at(100, 200), c.newArea) << "below the old bottom";
        EXPECT_STREQ(at(230, 50), c.newArea) << "right of the old right edge";
        DisposeWindow(w);
    }
}

TEST_F(WindowsTest, WindowsFromResourcesAndTheirTitles) {
    EXPECT_EQ(GetNewCWindow(31999, nullptr, kFirstWindowOfClass), nullptr);
    FSSpec spec;
    FSMakeFSSpec(0, fsRtDirID, "Windows.rsrc", &spec);
    FSpCreateResFile(&spec, FourCC("TEST"), FourCC("rsrc"), 0);
    ASSERT_GT(FSpOpenResFile(&spec, fsRdWrPerm), 0);
    // 'WIND': rectangle, procID 4, visible, close box, refCon 0x01020304, "Employees", centred.
    const std::string wind("\x00\x32\x00\x28\x01\x2C\x01\xE0\x00\x04\x01\x00\x01\x00\x01\x02\x03\x04"
                           "\x09" "Employees" "\x30\x0A",
                           30);
    Handle h = nullptr;
    // The size comes from the string, which was given its length of 30 because it holds zero
    // bytes: 18 of fixed fields, a length byte, nine letters and two bytes for the placement.
    PtrToHand(wind.data(), &h, Size(wind.size()));
    // The handle belongs to the resource file after this and must not be disposed of here.
    AddResource(h, FourCC("WIND"), 300, Str255());
    WindowPtr fromRes = GetNewCWindow(300, nullptr, kFirstWindowOfClass);
    ASSERT_NE(fromRes, nullptr);
    EXPECT_EQ(platform::WindowResourceID(fromRes), 300);
    EXPECT_EQ(platform::WindowTitleUtf8(fromRes), "Employees");
    EXPECT_TRUE(IsWindowVisible(fromRes));
    EXPECT_EQ(GetWRefCon(fromRes), 0x01020304);
    // The stored rectangle runs from 40 to 480 across, so the width of 440 is kept while the left
    // edge moves from 40 to 292.
    EXPECT_EQ(fromRes->content.right - fromRes->content.left, 440);
    EXPECT_EQ(fromRes->content.left, (1024 - 440) / 2) << "centred";
    EXPECT_NE(platform::CloseBoxRect(fromRes).right, 0);
    WindowPtr w = Make("First", Rect{50, 50, 150, 250});
    Str255 t;
    GetWTitle(w, t);
    EXPECT_EQ(t, "First");
    SetWTitle(w, "Second");
    SetWRefCon(w, 77);
    EXPECT_EQ(platform::WindowTitleUtf8(w), "Second");
    EXPECT_EQ(GetWRefCon(w), 77);
    EXPECT_EQ(GetWindowFromPort(GetWindowPort(w)), w);
    EXPECT_EQ(GetWindowKind(w), kApplicationWindowKind);
    Rect s;
    EXPECT_EQ(GetWindowBounds(w, kWindowStructureRgn, &s), noErr);
    // The structure includes the title bar, so it starts above the content's top of 50.
    EXPECT_LT(s.top, 50);
}

}  // namespace

namespace {

// A hidden window shows nothing: what is drawn into it meanwhile is not
// drawn, and showing it erases it and asks for its update, which draws it.
TEST_F(WindowsTest, NothingIsDrawnIntoAHiddenWindowAndShowingItAsksForItsUpdate) {
    WindowPtr w = Make("Hidden", Rect{60, 60, 200, 260});
    Drain();
    SetPortWindowPort(w);
    const Rect box{10, 10, 40, 40};
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    // Samples one pixel at (20, 20), inside the box that is painted and erased, so one lookup
    // tells which happened last.
    auto at = [&] {
        const RGBColor c = platform::PortPixel(GetWindowPort(w), 20, 20);
        return c.red == white.red && c.green == white.green && c.blue == white.blue ? "white" : "drawn";
    };
    PaintRect(&box);
    EXPECT_STREQ(at(), "drawn");
    EraseRect(&box);
    EXPECT_STREQ(at(), "white");

    HideWindow(w);
    // The port is still w's, so these calls do reach the hidden window. The pixel was erased to
    // white before hiding, and any paint getting through would show.
    PaintRect(&box);
    MoveTo(10, 30);
    DrawString(Str255("Hidden"));
    LineTo(40, 40);
    EXPECT_STREQ(at(), "white") << "nothing is drawn into a hidden window";
    for (const std::string& event : Drain()) EXPECT_NE(event, "update Hidden") << "no update is asked for while hidden";

    ShowWindow(w);
    EXPECT_STREQ(at(), "white");
    bool updated = false;
    EventRecord e{};
    // Other events, such as the activation, are skipped. The loop ends at the first update for w,
    // when no event is waiting, or after ten rounds, so a missing update fails the check below
    // instead of hanging.
    for (int guard = 0; guard < 10 && !updated && GetNextEvent(everyEvent, &e); ++guard) {
        if (e.what != updateEvt || EventWindow(e) != w) continue;
        BeginUpdate(w);
        PaintRect(&box);
        EndUpdate(w);
        updated = true;
    }
    EXPECT_TRUE(updated);
    EXPECT_STREQ(at(), "drawn");
    DisposeWindow(w);
}

}  // namespace
