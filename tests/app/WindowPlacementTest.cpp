// Where the program's windows open while the floating toolbar is up: every
// window and dialog of the program's resources, and the form windows made in
// code, opens with its title bar clear of the toolbar and fits the screen;
// the toolbar moves where it is dragged and later windows keep clear of it
// there.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/GlobalVariables.h"
#include "app/ToolbarSupport.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/support/ScratchHome.h"
#include "yearend/W2FormWindow.h"

namespace {

std::string Describe(const Rect& r) {
    std::ostringstream s;
    s << "(" << r.top << ", " << r.left << ", " << r.bottom << ", " << r.right << ")";
    return s.str();
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class WindowPlacement : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        TOOLBARSUPPORT_INITIALIZETOOLBAR();
        ASSERT_NE(GLOBALVARIABLES_G_TOOLBARWINDOW, nullptr);
        ASSERT_TRUE(IsWindowVisible(toolbar()));
    }
    void TearDown() override {
        TOOLBARSUPPORT_SHUTDOWNTOOLBAR();
        ScratchHome::TearDown();
    }
    static WindowPtr toolbar() { return GetDialogWindow(GLOBALVARIABLES_G_TOOLBARWINDOW); }

    // A shown window: its title bar is not under the toolbar (the toolbar
    // floats in front of every window but the modal ones) and its frame lies
    // on the screen below the menu bar.
    static void ExpectReachable(WindowPtr w, const std::string& what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(IsWindowVisible(w));
        const Rect frame = platform::StructureRect(w);
        EXPECT_GE(frame.top, platform::kMenuBarHeight) << Describe(frame);
        EXPECT_GE(frame.left, 0) << Describe(frame);
        EXPECT_LE(frame.bottom, platform::kScreenHeight) << Describe(frame);
        EXPECT_LE(frame.right, platform::kScreenWidth) << Describe(frame);
        if (platform::IsModalLayerWindow(w)) return;
        const Rect bar = platform::StructureRect(toolbar());
        Rect title{};
        if (GetWindowBounds(w, kWindowTitleBarRgn, &title) != noErr)
            title = Rect{frame.top, frame.left, SmallInt(frame.top + 1), frame.right};
        EXPECT_FALSE(Overlap(title, bar)) << "title bar " << Describe(title) << " under the toolbar " << Describe(bar);
    }
};

TEST_F(WindowPlacement, EveryWindowAndDialogOfTheResourcesOpensClearOfTheToolbarAndOnTheScreen) {
    int opened = 0;
    for (const ResType type : {FourCC("DLOG"), FourCC("WIND")}) {
        const SmallInt count = CountResources(type);
        for (SmallInt index = 1; index <= count; ++index) {
            SetResLoad(false);
            Handle h = GetIndResource(type, index);
            SetResLoad(true);
            ASSERT_NE(h, nullptr);
            ResID id = 0;
            ResType got = 0;
            Str255 name;
            GetResInfo(h, &id, &got, name);
            if (type == FourCC("DLOG") && id == kToolbarDialog) continue;
            const std::string what = std::string(type == FourCC("DLOG") ? "DLOG " : "WIND ") + std::to_string(id) +
                                     " \"" + name.utf8() + "\"";
            if (type == FourCC("DLOG")) {
                DialogPtr d = GetNewDialog(id, nullptr, kFirstWindowOfClass);
                ASSERT_NE(d, nullptr) << what;
                ShowWindow(GetDialogWindow(d));
                ExpectReachable(GetDialogWindow(d), what);
                DisposeDialog(d);
            } else {
                WindowPtr w = GetNewCWindow(id, nullptr, kFirstWindowOfClass);
                ASSERT_NE(w, nullptr) << what;
                ShowWindow(w);
                ExpectReachable(w, what);
                DisposeWindow(w);
            }
            ++opened;
        }
    }
    EXPECT_GT(opened, 100) << "the program's windows were found";
}

// The form windows of the year end are made in code at the top of 40, as
// high as their form.
TEST_F(WindowPlacement, TheFormWindowsOpenBelowTheToolbarWithTheirWholeForm) {
    for (int kind = 0; kind <= 3; ++kind) {
        const Rect form = yearend::FormPictureFrame(kind);
        const Rect frame{40, 5, SmallInt(40 + form.bottom), SmallInt(5 + form.right)};
        WindowPtr w = NewCWindow(nullptr, &frame, Str255("Form"), true, noGrowDocProc, kFirstWindowOfClass, true, 0);
        ExpectReachable(w, "form kind " + std::to_string(kind));
        Rect port{};
        GetWindowPortBounds(w, &port);
        EXPECT_EQ(port.right - port.left, form.right) << kind;
        EXPECT_EQ(port.bottom - port.top, form.bottom) << kind;
        DisposeWindow(w);
    }
}

// Later moves are the program's: a window moved under the toolbar after it
// opened stays where it was put.
TEST_F(WindowPlacement, OnlyTheFirstShowingMovesAWindow) {
    const Rect frame{40, 100, 240, 500};
    WindowPtr w = NewCWindow(nullptr, &frame, Str255("Moved"), false, documentProc, kFirstWindowOfClass, true, 0);
    Rect content{};
    GetWindowBounds(w, kWindowContentRgn, &content);
    EXPECT_EQ(content.top, 40) << "a hidden window is not moved";
    ShowWindow(w);
    GetWindowBounds(w, kWindowContentRgn, &content);
    const Rect bar = platform::StructureRect(toolbar());
    EXPECT_EQ(content.top, bar.bottom + 22) << "the title bar starts below the toolbar";
    EXPECT_EQ(content.bottom - content.top, 200) << "the window keeps its size";
    HideWindow(w);
    MoveWindow(w, 100, 40, false);
    ShowWindow(w);
    GetWindowBounds(w, kWindowContentRgn, &content);
    EXPECT_EQ(content.top, 40);
    DisposeWindow(w);
}

TEST_F(WindowPlacement, TheToolbarMovesWhereItIsDraggedAndNewWindowsKeepClearOfItThere) {
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    Rect title{};
    ASSERT_EQ(GetWindowBounds(toolbar(), kWindowTitleBarRgn, &title), noErr);
    const Point grab{SmallInt((title.top + title.bottom) / 2), 300};
    user.dragAt(grab, Point{SmallInt(grab.v + 400), grab.h});
    EventRecord e{};
    bool taken = false;
    for (int i = 0; i < 100 && !taken; ++i) {
        if (!WaitNextEvent(everyEvent, &e, 0, nullptr)) continue;
        if (e.what == updateEvt || e.what == mouseDown) TOOLBARSUPPORT_HANDLETOOLBAR(e);
        taken = e.what == mouseDown;
    }
    ASSERT_TRUE(taken);
    Rect moved{};
    ASSERT_EQ(GetWindowBounds(toolbar(), kWindowTitleBarRgn, &moved), noErr);
    EXPECT_EQ(moved.top, title.top + 400) << "the toolbar followed the drag";

    // A window whose title bar would lie under the toolbar's new place opens below it.
    const Rect frame{SmallInt(moved.top + 30), 100, SmallInt(moved.top + 130), 500};
    WindowPtr w = NewCWindow(nullptr, &frame, Str255("Below"), true, documentProc, kFirstWindowOfClass, true, 0);
    ExpectReachable(w, "a window opened under the moved toolbar");
    // One above it stays where it is.
    const Rect above{60, 100, 160, 500};
    WindowPtr v = NewCWindow(nullptr, &above, Str255("Above"), true, documentProc, kFirstWindowOfClass, true, 0);
    Rect content{};
    GetWindowBounds(v, kWindowContentRgn, &content);
    EXPECT_EQ(content.top, 60);
    DisposeWindow(v);
    DisposeWindow(w);
}

}  // namespace
