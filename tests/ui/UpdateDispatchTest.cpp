#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "tests/support/ScratchHome.h"
#include "ui/Updateer.h"

namespace {

// What the drawers of other modules saw.
struct Calls {
    std::vector<std::string> order;
    std::vector<WindowPtr> iconWindows;
    bool stripInUpdate = false;
    bool cornerOutsideUpdate = false;
    bool updating = false;
    GrafPtr portSeen = nullptr;
} calls;

Rect stripProbe{};

void IconDrawer(WindowPtr w) {
    calls.order.push_back("icons");
    calls.iconWindows.push_back(w);
}
void MainDrawer(const EventRecord& e) {
    calls.order.push_back("tab");
    WindowPtr w = EventWindow(e);
    calls.updating = w->updating > 0;
    RgnHandle vis = NewRgn();
    GetPortVisibleRegion(w, vis);
    calls.stripInUpdate = PtInRgn(Point{SmallInt((stripProbe.top + stripProbe.bottom) / 2), stripProbe.left}, vis);
    calls.cornerOutsideUpdate = !PtInRgn(Point{150, 300}, vis);
    DisposeRgn(vis);
}
void HRDrawer() { calls.order.push_back("hr"); }
void OwnerDrawer(WindowPtr w) {
    calls.order.push_back("owner");
    calls.updating = w->updating > 0;
    calls.portSeen = GetQDGlobalsThePort();
}

EventRecord UpdateOf(WindowPtr w, EventKind what = updateEvt) {
    EventRecord e{};
    e.what = what;
    e.message = reinterpret_cast<EventMessage>(w);
    return e;
}

bool HasText(GrafPtr port, const std::string& text) {
    for (const auto& op : platform::DrawOps(port))
        if (op.op == "Text" && op.text.find(text) != std::string::npos) return true;
    return false;
}

std::vector<platform::DrawOp> OpsNamed(GrafPtr port, const std::string& name) {
    std::vector<platform::DrawOp> out;
    for (const auto& op : platform::DrawOps(port))
        if (op.op == name) out.push_back(op);
    return out;
}

class UpdateDispatchTest : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        calls = Calls{};
        UPDATEER_SETICONBUTTONDRAWER(IconDrawer);
        UPDATEER_SETMAINWINDOWDRAWER(MainDrawer);
        UPDATEER_SETHRBALANCESDRAWER(HRDrawer);
    }

    // A dialog with a button "Save" and a static text.
    DialogPtr MakeDialog(const char* title, const Rect& bounds) {
        const std::string ditl = platform::EncodeDITL({{ctrlItem + btnCtrl, Rect{10, 10, 30, 80}, "Save", 0},
                                                       {statText, Rect{40, 10, 56, 200}, title, 0}});
        Handle h = nullptr;
        PtrToHand(ditl.data(), &h, Size(ditl.size()));
        DialogPtr d = NewDialog(nullptr, &bounds, Str255(title), true, documentProc, kFirstWindowOfClass, false, 0, h);
        DisposeHandle(h);
        return d;
    }

    // The main window: a dialog with the employee list at (60,20)-(200,180).
    WindowPtr MakeMainWindow() {
        DialogPtr d = MakeDialog("Employees", Rect{40, 10, 440, 610});
        WindowPtr w = GetDialogWindow(d);
        GLOBALVARIABLES_EZWINDOW = w;
        list_ = LNewSimple(3, 1);
        list_->rView = Rect{60, 20, 200, 180};
        GLOBALVARIABLES_EZEMPLIST = list_;
        stripProbe = Rect{59, 179, 201, 196};
        return w;
    }

    void TearDown() override {
        if (list_) LDispose(list_);
        ScratchHome::TearDown();
    }

    ListHandle list_ = nullptr;
};

TEST_F(UpdateDispatchTest, AWindowOfNoKnownOwnerGetsItsControlsAndItsUpdateEnds) {
    for (EventKind what : {updateEvt, activateEvt}) {
        SCOPED_TRACE(what);
        const Rect bounds{100, 100, 300, 400};
        WindowPtr w = NewCWindow(nullptr, &bounds, Str255("Report"), true, documentProc, kFirstWindowOfClass, false, 0);
        const Rect b{10, 10, 30, 90};
        NewControl(w, &b, Str255("Print"), true, 0, 0, 1, pushButProc, 0);
        SetPortWindowPort(w);
        const Rect content{0, 0, 200, 300};
        InvalWindowRect(w, &content);
        platform::ClearDrawOps(w);
        calls = Calls{};

        DotheUpdate(UpdateOf(w, what));
        EXPECT_FALSE(IsWindowUpdatePending(w));
        EXPECT_TRUE(HasText(w, "Print"));
        EXPECT_TRUE(calls.order.empty());  // no icon buttons, no tab drawing
        DisposeWindow(w);
    }
}

TEST_F(UpdateDispatchTest, ARegisteredOwnerDrawsItsWindowInsideTheUpdate) {
    const Rect bounds{100, 100, 300, 400};
    WindowPtr w = NewCWindow(nullptr, &bounds, Str255("Register"), true, documentProc, kFirstWindowOfClass, false, 0);
    GrafPtr caller = platform::NewRecordingPort(Rect{0, 0, 50, 50});
    SetPort(caller);
    UPDATEER_REGISTERWINDOWDRAWER(w, OwnerDrawer);
    DotheUpdate(UpdateOf(w));
    EXPECT_EQ(calls.order, std::vector<std::string>{"owner"});
    EXPECT_TRUE(calls.updating);
    EXPECT_EQ(calls.portSeen, static_cast<GrafPtr>(w));
    EXPECT_EQ(GetQDGlobalsThePort(), caller);
    EXPECT_EQ(w->updating, 0);

    calls = Calls{};
    UPDATEER_UNREGISTERWINDOW(w);
    DotheUpdate(UpdateOf(w));
    EXPECT_TRUE(calls.order.empty());
    DisposeWindow(w);
    platform::DisposePort(caller);
}

TEST_F(UpdateDispatchTest, ToolbarAndWizardAreDrawnAsDialogsWithTheirIconButtons) {
    struct Case {
        const char* title;
        DialogRecord** slot;
    } cases[] = {{"Toolbar", &GLOBALVARIABLES_G_TOOLBARWINDOW}, {"Process Payroll", &GLOBALVARIABLES_V17WIZARDWINDOW}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        calls = Calls{};
        DialogPtr d = MakeDialog(c.title, Rect{60, 60, 200, 400});
        *c.slot = d;
        WindowPtr w = GetDialogWindow(d);
        SetPortWindowPort(w);
        const Rect all{0, 0, 140, 340};
        InvalWindowRect(w, &all);
        platform::ClearDrawOps(w);

        DotheUpdate(UpdateOf(w));
        EXPECT_TRUE(HasText(w, c.title));
        EXPECT_TRUE(HasText(w, "Save"));
        EXPECT_EQ(calls.order, std::vector<std::string>{"icons"});
        EXPECT_EQ(calls.iconWindows, std::vector<WindowPtr>{w});
        EXPECT_FALSE(IsWindowUpdatePending(w));
        *c.slot = nullptr;
        DisposeDialog(d);
    }
}

TEST_F(UpdateDispatchTest, TheMainWindowRunsItsFullSequenceAndAlwaysRedrawsTheListScrollBar) {
    WindowPtr w = MakeMainWindow();
    GLOBALVARIABLES_G_CURRENTMODE = 1;
    GLOBALVARIABLES_G_MAINFRAMES[1] = Rect{50, 10, 210, 200};
    GLOBALVARIABLES_G_MAINFRAMES[2] = Rect{50, 220, 210, 580};
    GLOBALVARIABLES_G_MAXMAINFRAMES = 2;
    // Let the whole pending update be drawn, then uncover only a corner far
    // from the list.
    DotheUpdate(UpdateOf(w));
    calls = Calls{};
    SetPortWindowPort(w);
    const Rect corner{0, 500, 20, 600};
    InvalWindowRect(w, &corner);
    platform::ClearDrawOps(w);

    DotheUpdate(UpdateOf(w));
    EXPECT_EQ(calls.order, (std::vector<std::string>{"icons", "tab"}));
    EXPECT_TRUE(calls.updating);
    EXPECT_TRUE(calls.stripInUpdate);
    EXPECT_TRUE(calls.cornerOutsideUpdate);
    EXPECT_FALSE(IsWindowUpdatePending(w));
    // The pane frames come first, then the dialog.
    const auto& ops = platform::DrawOps(w);
    std::size_t firstFrame = ops.size(), firstText = ops.size();
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const Rect& f1 = GLOBALVARIABLES_G_MAINFRAMES[1];
        if (ops[i].op == "FrameRect" && EqualRect(&ops[i].rect, &f1)) firstFrame = std::min(firstFrame, i);
        if (ops[i].op == "Text" && ops[i].text == "Employees") firstText = std::min(firstText, i);
    }
    EXPECT_LT(firstFrame, firstText);
    EXPECT_LT(firstText, ops.size());

    // The HR tab adds its balances after the tab's drawing.
    calls = Calls{};
    GLOBALVARIABLES_G_CURRENTMODE = 11;
    DotheUpdate(UpdateOf(w));
    EXPECT_EQ(calls.order, (std::vector<std::string>{"icons", "tab", "hr"}));
}

TEST_F(UpdateDispatchTest, TheCallersPortClipAndFontSurvive) {
    WindowPtr w = MakeMainWindow();
    GrafPtr caller = platform::NewRecordingPort(Rect{0, 0, 300, 300});
    SetPort(caller);
    const Rect clip{5, 5, 50, 60};
    ClipRect(&clip);
    TextFont(kFontIDTimes);
    TextSize(14);
    DotheUpdate(UpdateOf(w));
    EXPECT_EQ(GetQDGlobalsThePort(), caller);
    RgnHandle now = NewRgn();
    GetClip(now);
    Rect box;
    GetRegionBounds(now, &box);
    EXPECT_TRUE(EqualRect(&box, &clip));
    DisposeRgn(now);
    EXPECT_EQ(caller->txFont, kFontIDTimes);
    EXPECT_EQ(caller->txSize, 14);
    // The window's own clip is as it was too.
    RgnHandle wClip = NewRgn();
    GetPortClipRegion(w, wClip);
    Rect wBox;
    GetRegionBounds(wClip, &wBox);
    EXPECT_GT(wBox.right - wBox.left, 1000);  // still wide open
    DisposeRgn(wClip);
    platform::DisposePort(caller);
}

TEST_F(UpdateDispatchTest, PaneFramesHaveADarkOuterEdgeAtTopAndLeft) {
    GrafPtr port = platform::NewRecordingPort(Rect{0, 0, 300, 300});
    SetPort(port);
    UPDATEER_RFRTFRAMERECT(Rect{20, 30, 80, 130});
    const auto frames = OpsNamed(port, "FrameRect");
    ASSERT_EQ(frames.size(), 1u);
    const auto lines = OpsNamed(port, "Line");
    ASSERT_EQ(lines.size(), 4u);
    struct Expect {
        SmallInt fh, fv, th, tv;
        bool white;
    } expect[] = {{29, 19, 29, 80, false}, {29, 19, 130, 19, false}, {30, 80, 130, 80, true}, {130, 80, 130, 20, true}};
    Pattern whitePat;
    GetQDGlobalsWhite(&whitePat);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].from.h, expect[i].fh);
        EXPECT_EQ(lines[i].from.v, expect[i].fv);
        EXPECT_EQ(lines[i].to.h, expect[i].th);
        EXPECT_EQ(lines[i].to.v, expect[i].tv);
        EXPECT_EQ(std::memcmp(&lines[i].pattern, &whitePat, sizeof whitePat) == 0, expect[i].white);
    }
    EXPECT_EQ(port->pnPat.pat[0], 0xFF);  // pen back to normal
    platform::DisposePort(port);
}

TEST_F(UpdateDispatchTest, TheLiabilitiesGridIsDrawnFromFramesTwoToFour) {
    WindowPtr w = MakeMainWindow();
    GLOBALVARIABLES_G_CURRENTMODE = 8;
    // No frames: nothing at all, not even the grid.
    platform::ClearDrawOps(w);
    UPDATEER_CARBONPREDIALOGDRAW(UpdateOf(w));
    EXPECT_TRUE(platform::DrawOps(w).empty());

    const Rect f2{40, 20, 60, 300}, f3{70, 20, 100, 300}, f4{70, 320, 240, 560};
    GLOBALVARIABLES_G_MAINFRAMES[1] = Rect{10, 10, 30, 300};
    GLOBALVARIABLES_G_MAINFRAMES[2] = f2;
    GLOBALVARIABLES_G_MAINFRAMES[3] = f3;
    GLOBALVARIABLES_G_MAINFRAMES[4] = f4;
    GLOBALVARIABLES_G_MAXMAINFRAMES = 4;
    platform::ClearDrawOps(w);
    UPDATEER_CARBONPREDIALOGDRAW(UpdateOf(w));
    // Four pane frames (4 lines each) then the grid's seven lines, the box and the top line.
    const auto lines = OpsNamed(w, "Line");
    ASSERT_EQ(lines.size(), 16u + 7u + 1u);
    for (int i = 0; i < 7; ++i) {
        const auto& l = lines[16 + i];
        SCOPED_TRACE(i);
        EXPECT_EQ(l.from.v, f3.top + 25 * i);  // from frame 3's top, whatever its height
        EXPECT_EQ(l.to.v, l.from.v);
        EXPECT_EQ(l.from.h, f4.left);
        EXPECT_EQ(l.to.h, i == 0 ? f4.right - 1 : f4.right - 17);
    }
    const auto& top = lines.back();
    EXPECT_EQ(top.from.h, f2.left);
    EXPECT_EQ(top.from.v, f2.top + 1);
    EXPECT_EQ(top.to.h, f2.right - 1);
    const auto frames = OpsNamed(w, "FrameRect");
    ASSERT_EQ(frames.size(), 5u);
    const Rect box{f2.top, f3.left, f3.bottom, f3.right};
    EXPECT_TRUE(EqualRect(&frames.back().rect, &box));

    // Other tabs get the frames only.
    GLOBALVARIABLES_G_CURRENTMODE = 1;
    platform::ClearDrawOps(w);
    UPDATEER_CARBONPREDIALOGDRAW(UpdateOf(w));
    EXPECT_EQ(OpsNamed(w, "Line").size(), 16u);
}

}  // namespace

namespace {

// A field's sunken frame: its shadow edges are solid dark grey lines (not a
// dotted pattern) and the pen's colour is the caller's again afterwards.
TEST_F(UpdateDispatchTest, AFieldFrameHasSolidShadowEdges) {
    const Rect bounds{100, 100, 300, 400};
    WindowPtr w = NewCWindow(nullptr, &bounds, Str255("Fields"), true, documentProc, kFirstWindowOfClass, false, 0);
    SetPortWindowPort(w);
    const RGBColor blue{0, 0, 0xFFFF};
    RGBForeColor(&blue);
    platform::ClearDrawOps(w);
    const Rect frame{20, 20, 40, 120};
    UPDATEER_RFRTFRAMERECT(frame);
    int shadows = 0;
    for (const platform::DrawOp& op : platform::DrawOps(w)) {
        if (op.op != "Line" || op.from.h != frame.left - 1 || op.from.v != frame.top - 1) continue;
        ++shadows;
        for (uint8_t row : op.pattern.pat) EXPECT_EQ(row, 0xFF) << "solid";
        EXPECT_EQ(op.color.red, 0x5555);
    }
    EXPECT_EQ(shadows, 2) << "the left and top edges";
    RGBColor after{};
    GetForeColor(&after);
    EXPECT_EQ(after.blue, 0xFFFF);
    EXPECT_EQ(after.red, 0);
    DisposeWindow(w);
}

}  // namespace
