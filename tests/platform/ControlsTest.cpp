#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Events.h"
#include "platform/FrontEnd.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/support/ScratchHome.h"

namespace {

using platform::ScriptedUser;

std::vector<ControlPartCode> gActions;
void Record(ControlHandle c, ControlPartCode part) {
    gActions.push_back(part);
    if (part == kControlDownButtonPart) SetControlValue(c, SmallInt(GetControlValue(c) + 1));
    if (part == kControlPageDownPart) SetControlValue(c, SmallInt(GetControlValue(c) + 10));
}

class ControlsTest : public ScratchHome {
protected:
    WindowPtr w = nullptr;
    void SetUp() override {
        ScratchHome::SetUp();
        Rect r{100, 100, 400, 500};
        w = NewCWindow(nullptr, &r, "Controls", true, documentProc, kFirstWindowOfClass, false, 0);
        gActions.clear();
    }

    // Takes events until the script is used up, tracking the controls clicked;
    // returns the parts the clicks ended on.
    std::vector<ControlPartCode> Clicks() {
        std::vector<ControlPartCode> parts;
        while (!ScriptedUser::Get().finished() || platform::QueuedEventCount() > 0) {
            EventRecord e;
            if (!WaitNextEvent(everyEvent, &e, 15, nullptr)) continue;
            if (e.what == updateEvt) {
                BeginUpdate(EventWindow(e));
                DrawControls(EventWindow(e));
                EndUpdate(EventWindow(e));
            }
            if (e.what != mouseDown) continue;
            SetPortWindowPort(w);
            Point local = e.where;
            GlobalToLocal(&local);
            ControlHandle c = nullptr;
            if (FindControl(local, w, &c) == kControlNoPart) {
                parts.push_back(-1);
                continue;
            }
            parts.push_back(TrackControl(c, local, kControlUseOwnActionProc));
        }
        return parts;
    }
};

TEST_F(ControlsTest, ScrollBarsTrackLiveWithTheirActionProcedure) {
    Rect r{10, 380, 210, 396};
    ControlHandle bar = NewControl(w, &r, "", true, 0, 0, 100, kControlScrollBarLiveProc, 0);
    ASSERT_NE(bar, nullptr);
    SetControlAction(bar, &Record);
    // The down arrow held for three polls: one step at once and one for each poll.
    ScriptedUser::Get().clickControl(1, kControlDownButtonPart, 3).clickControl(1, kControlPageDownPart);
    EXPECT_EQ(Clicks(), (std::vector<ControlPartCode>{kControlDownButtonPart, kControlPageDownPart}));
    EXPECT_EQ(GetControlValue(bar), 14);
    EXPECT_EQ(gActions.size(), 5u);

    // The thumb dragged to the bottom of the track: the value follows the mouse.
    gActions.clear();
    ScriptedUser::Get().dragControl(1, Point{SmallInt(r.bottom - 2), SmallInt(r.left + 8)});
    EXPECT_EQ(Clicks(), std::vector<ControlPartCode>{kControlIndicatorPart});
    EXPECT_EQ(GetControlValue(bar), 100);
    ASSERT_FALSE(gActions.empty());
    EXPECT_EQ(gActions.back(), kControlIndicatorPart);

    // Inactive (highlighted 255) and with max = min the bar takes no clicks.
    HiliteControl(bar, kControlInactivePart);
    ScriptedUser::Get().clickControl(1, kControlUpButtonPart);
    EXPECT_EQ(Clicks(), std::vector<ControlPartCode>{-1}) << "an inactive scroll bar takes no clicks";
    HiliteControl(bar, kControlNoPart);
    SetControlMaximum(bar, 0);
    EXPECT_EQ(GetControlValue(bar), 0);
    Point mid{110, 388};
    EXPECT_EQ(TestControl(bar, mid), kControlNoPart);
}

TEST_F(ControlsTest, AHeldArrowRepeatsOnceATickOnlyWhileThePointerStaysOnIt) {
    Rect r{10, 380, 210, 396};
    ControlHandle bar = NewControl(w, &r, "", true, 0, 0, 100, kControlScrollBarLiveProc, 0);
    ASSERT_NE(bar, nullptr);
    SetControlAction(bar, &Record);
    const Rect arrowRect = platform::ControlPartRect(bar, kControlDownButtonPart);
    Point arrow{SmallInt((arrowRect.top + arrowRect.bottom) / 2), SmallInt((arrowRect.left + arrowRect.right) / 2)};
    Point off{arrow.v, SmallInt(arrow.h - 60)};
    SetPortWindowPort(w);
    LocalToGlobal(&arrow);
    LocalToGlobal(&off);
    // Two polls on the arrow, four off it (the first on the way), then three on it again.
    ScriptedUser::Get().drag(arrow, {{arrow, 2}, {off, 1}, {off, 3}, {arrow, 1}, {arrow, 2}});
    EXPECT_EQ(Clicks(), std::vector<ControlPartCode>{kControlDownButtonPart});
    EXPECT_EQ(gActions.size(), 1u + 2u + 3u) << "at once, then once for each poll on the arrow";
    EXPECT_EQ(GetControlValue(bar), 6);
    EXPECT_EQ(GetControlHilite(bar), kControlNoPart);

    // A page area repeats while the pointer is on the bar.
    gActions.clear();
    const Rect pageRect = platform::ControlPartRect(bar, kControlPageDownPart);
    Point page{SmallInt(pageRect.bottom - 2), SmallInt((pageRect.left + pageRect.right) / 2)};
    SetPortWindowPort(w);
    LocalToGlobal(&page);
    ScriptedUser::Get().drag(page, {{page, 2}, {off, 1}, {off, 3}});
    EXPECT_EQ(Clicks(), std::vector<ControlPartCode>{kControlPageDownPart});
    EXPECT_EQ(gActions.size(), 1u + 2u);
    EXPECT_EQ(GetControlValue(bar), 36);

    // However fast a display's polls come, one step a tick: five polls in
    // which the clock moves on once.
    struct FastButton : platform::FrontEnd {
        int polls = 0;
        bool live() const override { return false; }
        void present() override {}
        bool waitForInput(UInt32) override { return false; }
        void idle(UInt32) override {}
        bool pollButton() override {
            if (++polls == 3) platform::AdvanceClockForTesting(1);
            return polls <= 5;
        }
    } fast;
    gActions.clear();
    platform::Mouse().where = arrow;
    platform::SetFrontEnd(&fast);
    SetPortWindowPort(w);
    Point local = arrow;
    GlobalToLocal(&local);
    const ControlPartCode part = TrackControl(bar, local, kControlUseOwnActionProc);
    platform::SetFrontEnd(nullptr);
    EXPECT_EQ(part, kControlDownButtonPart);
    EXPECT_EQ(gActions.size(), 2u);
}

TEST_F(ControlsTest, ButtonsReportAClickOnlyWhenLetGoInside) {
    Rect b1{10, 10, 30, 90}, b2{40, 10, 58, 200}, b3{70, 10, 88, 200};
    ControlHandle push = NewControl(w, &b1, "OK", true, 0, 0, 1, pushButProc, 0);
    ControlHandle check = NewControl(w, &b2, "Check", true, 0, 0, 1, checkBoxProc, 0);
    ControlHandle radio = NewControl(w, &b3, "Radio", true, 0, 0, 1, kControlRadioButtonProc, 0);
    ASSERT_TRUE(push && check && radio);
    const Point inside{20, 50};
    const Point outside{20, 300};
    // Pressed on the button and let go outside: no click.
    EXPECT_EQ(platform::KindOfControl(check), platform::ControlKind::CheckBox);
    ScriptedUser::Get().clickControl("OK").clickControl("Check").clickControl(3);
    EXPECT_EQ(Clicks(), (std::vector<ControlPartCode>{kControlButtonPart, kControlCheckBoxPart, kControlCheckBoxPart}));
    EXPECT_EQ(GetControlValue(check), 0) << "the caller changes check boxes";
    platform::Mouse().holdPolls = 0;
    EventRecord up{};
    up.what = mouseUp;
    up.where = Point{SmallInt(w->content.top + outside.v), SmallInt(w->content.left + outside.h)};
    platform::PostEventRecord(up);
    EXPECT_EQ(TrackControl(push, inside, nullptr), kControlNoPart);
    HiliteControl(push, kControlInactivePart);
    ControlHandle found = nullptr;
    EXPECT_EQ(FindControl(inside, w, &found), kControlNoPart);
    EXPECT_EQ(found, nullptr);
    SetControlValue(check, 5);
    EXPECT_EQ(GetControlValue(check), 1) << "kept within its maximum";
}

TEST_F(ControlsTest, PopupsFromResourcesAndTheOtherKinds) {
    ControlHandle pop = GetNewControl(30000, w);
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(GetControlMinimum(pop), 1);
    EXPECT_EQ(GetControlMaximum(pop), 3);
    EXPECT_EQ(GetControlValue(pop), 1);
    EXPECT_EQ(GetControlPopupMenuID(pop), 30000);
    ASSERT_NE(GetControlPopupMenuHandle(pop), nullptr);
    EXPECT_EQ(GetMenuHandle(30000), GetControlPopupMenuHandle(pop)) << "in the submenu list";

    Rect t{150, 10, 290, 390};
    ControlHandle tabs = NewControl(w, &t, "", true, 0, 0, 0, kControlTabSmallProc, 0);
    SetTabTitle(tabs, 1, "Employees");
    SetTabTitle(tabs, 2, "Company");
    EXPECT_EQ(GetControlMaximum(tabs), 2);
    Rect bv{110, 10, 140, 60};
    ControlHandle bevel = NewControl(w, &bv, "B", true, 0, kControlBehaviorToggles | kControlContentTextOnly, 0,
                                     kControlBevelButtonNormalBevelProc, 0);
    Rect pr{110, 100, 126, 300};
    ControlHandle progress = NewControl(w, &pr, "", true, 250, 0, 100, kControlProgressBarProc, 0);
    EXPECT_EQ(GetControlValue(progress), 100);

    Rect tab2 = platform::ControlPartRect(tabs, 2);
    ASSERT_FALSE(EmptyRect(&tab2));
    ScriptedUser::Get().clickControl(3);
    EXPECT_EQ(Clicks(), std::vector<ControlPartCode>{kControlButtonPart});
    EXPECT_EQ(GetControlValue(bevel), 1) << "a toggling bevel button changes by itself";
    SetPortWindowPort(w);
    Point at{SmallInt(tab2.top + 5), SmallInt(tab2.left + 5)};
    EventRecord up{};
    up.what = mouseUp;
    up.where = at;
    LocalToGlobal(&up.where);
    platform::PostEventRecord(up);
    EXPECT_EQ(TrackControl(tabs, at, nullptr), 2);
    EXPECT_EQ(GetControlValue(tabs), 2);
    Rect pp = (*pop)->contrlRect;
    Point pc{SmallInt((pp.top + pp.bottom) / 2), SmallInt((pp.left + pp.right) / 2)};
    // The pop-up's choice is the one the person makes in its menu.
    platform::SetNextPopUpChoice(2);
    EXPECT_EQ(TrackControl(pop, pc, nullptr), kControlMenuPart);
    EXPECT_EQ(GetControlValue(pop), 2);
    EXPECT_EQ(TrackControl(pop, pc, nullptr), kControlNoPart) << "no choice made";

    MoveControl(progress, 20, 200);
    Rect moved;
    GetControlBounds(progress, &moved);
    EXPECT_EQ(moved.left, 20);
    EXPECT_EQ(moved.top, 200);
    EXPECT_EQ(moved.right - moved.left, 200);
    SizeControl(progress, 50, 10);
    GetControlBounds(progress, &moved);
    EXPECT_EQ(moved.right, 70);
    HideControl(progress);
    EXPECT_FALSE(IsControlVisible(progress));
    DisposeControl(progress);
    EXPECT_EQ(platform::ControlsOf(w).size(), 3u);
}

// A pop-up's value is drawn inside its box, clear of the triangle: a value
// too long for it is cut and ends with an ellipsis, so that no text stands
// outside the box (where a shorter value drawn later would leave it).
TEST_F(ControlsTest, APopupsValueStaysInsideItsBox) {
    MenuRef menu = NewMenu(30123, Str255("Filing status"));
    AppendMenuItemText(menu, Str255("Single"));
    AppendMenuItemText(menu, Str255("Single, Married filing separately or Head of household"));
    InsertMenu(menu, hierMenu);
    Rect r{20, 20, 40, 220};
    ControlHandle pop = NewControl(w, &r, "", true, 0, 0, 0, popupMenuProc, 0);
    ASSERT_NE(pop, nullptr);
    SetControlPopupMenuHandle(pop, menu);
    SetControlMinimum(pop, 1);
    SetControlMaximum(pop, 2);
    struct Case {
        SmallInt value;
        std::string shown;
    };
    for (const Case& c : {Case{1, "Single"}, {2, ""}}) {
        SCOPED_TRACE(c.value);
        SetControlValue(pop, c.value);
        platform::ClearDrawOps(GetWindowPort(w));
        Draw1Control(pop);
        const platform::DrawOp* text = nullptr;
        for (const platform::DrawOp& op : platform::DrawOps(GetWindowPort(w)))
            if (op.op == "Text") text = &op;
        ASSERT_NE(text, nullptr);
        EXPECT_LE(text->rect.right, r.right - 16) << text->text;
        EXPECT_GE(text->rect.left, r.left);
        if (!c.shown.empty()) {
            EXPECT_EQ(text->text, c.shown);
        } else {
            EXPECT_EQ(text->text.rfind("Single, Married", 0), 0u) << text->text;
            EXPECT_EQ(text->text.substr(text->text.size() - 3), "\u2026") << "ends with an ellipsis";
        }
    }

    // While its menu is open the current item carries a check mark; after,
    // the menu's marks are as they were, and an item the program marks
    // itself keeps its own mark.
    SetPortWindowPort(w);
    const Point inside{SmallInt((r.top + r.bottom) / 2), SmallInt((r.left + r.right) / 2)};
    SmallInt seen = -1;
    platform::SetMenuDisplayObserver([&] {
        if (!platform::OpenMenus().empty()) GetItemMark(menu, 2, &seen);
    });
    SetControlValue(pop, 2);
    platform::SetNextPopUpChoice(1);
    EXPECT_EQ(TrackControl(pop, inside, nullptr), kControlMenuPart);
    EXPECT_EQ(seen, checkMark);
    SmallInt after = -1;
    GetItemMark(menu, 2, &after);
    EXPECT_EQ(after, noMark);
    SetItemMark(menu, 1, 0xA5);
    seen = -1;
    platform::SetMenuDisplayObserver([&] {
        if (!platform::OpenMenus().empty()) GetItemMark(menu, 1, &seen);
    });
    platform::SetNextPopUpChoice(2);
    EXPECT_EQ(TrackControl(pop, inside, nullptr), kControlMenuPart);
    EXPECT_EQ(seen, 0xA5);
    GetItemMark(menu, 1, &after);
    EXPECT_EQ(after, 0xA5);
    platform::SetMenuDisplayObserver(nullptr);

    DisposeControl(pop);
    DeleteMenu(30123);
    DisposeMenu(menu);
}

}  // namespace
