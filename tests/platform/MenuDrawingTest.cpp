// Menus shown open: drawn on the screen above the windows, and tracked with
// the mouse (here the scripted user's held mouse) through MenuSelect and
// PopUpMenuSelect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Events.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/support/ScratchHome.h"

namespace {

using platform::ScriptedUser;

int Luma(const RGBColor& c) { return ((c.red >> 8) * 299 + (c.green >> 8) * 587 + (c.blue >> 8) * 114) / 1000; }

Point Centre(const Rect& r) { return Point{SmallInt((r.top + r.bottom) / 2), SmallInt((r.left + r.right) / 2)}; }

class MenuDrawingTest : public ScratchHome {
protected:
    MenuRef apple = nullptr, file = nullptr, edit = nullptr, recent = nullptr;

    void SetUp() override {
        ScratchHome::SetUp();
        apple = NewMenu(127, Str255::fromBytes("\x14"));
        AppendMenu(apple, "About This Program");
        file = NewMenu(128, "File");
        // New (cmd-N, checked), Open… (disabled), Recent ▸ 140, divider, Quit (cmd-Q).
        AppendMenu(file, "New/N;Open…;Recent;(-;Quit/Q");
        DisableMenuItem(file, 2);
        CheckMenuItem(file, 1, true);
        SetMenuItemHierarchicalID(file, 3, 140);
        edit = NewMenu(129, "Edit");
        AppendMenu(edit, "Undo/Z;(-;Cut/X;Copy/C");
        recent = NewMenu(140, "Recent");
        AppendMenu(recent, "Acme Payroll;Bolt Works");
        InsertMenu(apple, 0);
        InsertMenu(file, 0);
        InsertMenu(edit, 0);
        InsertMenu(recent, hierMenu);
    }

    // Holds the scripted mouse down at start for polls polls, moving it to target.
    static void Hold(Point start, Point target, int polls) {
        platform::Mouse().where = start;
        platform::Mouse().target = target;
        platform::Mouse().holdPolls = polls;
    }

    static RGBColor Pixel(SmallInt h, SmallInt v) { return platform::PortPixel(platform::ScreenPort(), h, v); }

    // The text operations of the last composed screen that draw exactly text.
    static std::vector<platform::DrawOp> TextOps(const std::string& text) {
        std::vector<platform::DrawOp> out;
        for (const auto& op : platform::DrawOps(platform::ScreenPort()))
            if (op.op == "Text" && op.text == text) out.push_back(op);
        return out;
    }
};

TEST_F(MenuDrawingTest, AnOpenMenuIsDrawnBelowItsTitleWithItsItemsMarksAndKeys) {
    platform::ShowMenuOpen(128, 4);  // highlighted: the divider, which cannot be
    EXPECT_EQ(platform::OpenMenuHilitedItem(file), 0);
    platform::ShowMenuOpen(128, 5);
    platform::DrawScreen();
    const Rect box = platform::OpenMenuRect(file), title = platform::MenuTitleRect(128);
    ASSERT_FALSE(EmptyRect(&box));
    EXPECT_EQ(box.top, platform::kMenuBarHeight - 1);
    EXPECT_EQ(box.left, title.left);
    EXPECT_EQ(platform::HilitedMenu(), 128) << "the title is highlighted while the menu is open";
    EXPECT_LT(Luma(Pixel(SmallInt(title.left + 2), 3)), 40);

    // Frame, white inside, shadow right and below.
    EXPECT_LT(Luma(Pixel(box.left, SmallInt(box.top + 5))), 40);
    EXPECT_LT(Luma(Pixel(SmallInt(box.right - 1), SmallInt(box.top + 5))), 40);
    EXPECT_LT(Luma(Pixel(SmallInt(box.left + 5), SmallInt(box.bottom - 1))), 40);
    EXPECT_LT(Luma(Pixel(box.right, SmallInt(box.top + 8))), 40);
    EXPECT_LT(Luma(Pixel(SmallInt(box.left + 8), box.bottom)), 40);
    const Rect openRow = platform::OpenMenuItemRect(file, 2);
    EXPECT_EQ(Luma(Pixel(SmallInt(openRow.right - 3), SmallInt(openRow.top + 2))), 255);

    // The disabled item is grey, the others black; the chosen one white on black.
    auto open = TextOps("Open…"), news = TextOps("New"), quit = TextOps("Quit");
    ASSERT_EQ(open.size(), 1u);
    ASSERT_EQ(news.size(), 1u);
    ASSERT_EQ(quit.size(), 1u);
    EXPECT_GT(Luma(open[0].color), 100);
    EXPECT_LT(Luma(open[0].color), 200);
    EXPECT_EQ(Luma(news[0].color), 0);
    EXPECT_EQ(Luma(quit[0].color), 255);
    const Rect quitRow = platform::OpenMenuItemRect(file, 5);
    EXPECT_LT(Luma(Pixel(SmallInt(quitRow.left + 2), SmallInt(quitRow.top + 2))), 40);
    EXPECT_TRUE(PtInRect(quit[0].from, &quitRow));

    // Keyboard equivalents right-aligned after the command symbol; the mark left of the text.
    auto n = TextOps("N");
    ASSERT_EQ(n.size(), 1u);
    EXPECT_NEAR(n[0].to.h, box.right - 10, 1);
    EXPECT_GT(n[0].from.h, news[0].to.h + 20);
    const Rect newRow = platform::OpenMenuItemRect(file, 1);
    int inkInGlyph = 0, inkInMark = 0;
    for (SmallInt v = newRow.top; v < newRow.bottom; ++v) {
        for (SmallInt h = SmallInt(n[0].from.h - 13); h < n[0].from.h - 1; ++h) inkInGlyph += Luma(Pixel(h, v)) < 128;
        for (SmallInt h = SmallInt(box.left + 2); h < box.left + 16; ++h) inkInMark += Luma(Pixel(h, v)) < 128;
    }
    EXPECT_GT(inkInGlyph, 10) << "the command symbol";
    EXPECT_GT(inkInMark, 5) << "the check mark";
    EXPECT_TRUE(TextOps("Q").size() == 1u && Luma(TextOps("Q")[0].color) == 255);

    // A divider is a grey line; an item with a submenu has a triangle, no key.
    const Rect divider = platform::OpenMenuItemRect(file, 4);
    const int dividerLuma = Luma(Pixel(SmallInt(box.left + 30), SmallInt((divider.top + divider.bottom) / 2)));
    EXPECT_GT(dividerLuma, 60);
    EXPECT_LT(dividerLuma, 200);
    const Rect recentRow = platform::OpenMenuItemRect(file, 3);
    EXPECT_LT(Luma(Pixel(SmallInt(box.right - 12), SmallInt((recentRow.top + recentRow.bottom) / 2))), 40);

    // Closed, the screen shows the desktop there again and the windows' pixels are untouched.
    platform::CloseOpenMenus();
    platform::DrawScreen();
    EXPECT_TRUE(platform::OpenMenus().empty());
    EXPECT_LT(Luma(Pixel(SmallInt(box.left + 30), SmallInt(box.top + 40))), 200);
}

TEST_F(MenuDrawingTest, TheFirstMenusTitleIsTheAppleGlyph) {
    platform::DrawScreen();
    const Rect r = platform::MenuTitleRect(127);
    ASSERT_FALSE(EmptyRect(&r));
    EXPECT_GE(r.right - r.left, 24);
    int ink = 0;
    for (SmallInt v = r.top; v < r.bottom; ++v)
        for (SmallInt h = r.left; h < r.right; ++h) ink += Luma(Pixel(h, v)) < 128;
    EXPECT_GT(ink, 40);
    // Highlighted, it is drawn white on black.
    HiliteMenu(127);
    platform::DrawScreen();
    int paper = 0;
    for (SmallInt v = r.top; v < r.bottom; ++v)
        for (SmallInt h = r.left; h < r.right; ++h) paper += Luma(Pixel(h, v)) > 128;
    EXPECT_GT(paper, 40);
    EXPECT_LT(paper, (r.right - r.left) * (r.bottom - r.top) / 2);
}

TEST_F(MenuDrawingTest, MenuSelectTracksTheHeldMouse) {
    const Point fileTitle = Centre(platform::MenuTitleRect(128));
    platform::ShowMenuOpen(128, 0);
    const Rect quit = platform::OpenMenuItemRect(file, 5), open = platform::OpenMenuItemRect(file, 2);
    const Rect box = platform::OpenMenuRect(file);
    platform::CloseOpenMenus();
    HiliteMenu(0);
    struct Case {
        const char* what;
        Point target;
        int polls;
        long result;
    } cases[] = {
        {"down to Quit", Point{SmallInt((quit.top + quit.bottom) / 2), SmallInt(fileTitle.h)}, 10, (128L << 16) | 5},
        {"a disabled item", Point{SmallInt((open.top + open.bottom) / 2), SmallInt(fileTitle.h)}, 6, 0},
        {"outside the menu", Point{SmallInt(box.bottom + 40), SmallInt(box.right + 40)}, 6, 0},
        {"back to the title", fileTitle, 4, 0},
        {"a click without holding", Point{SmallInt((quit.top + quit.bottom) / 2), SmallInt(fileTitle.h)}, 0, 0},
    };
    for (const Case& c : cases) {
        Hold(fileTitle, c.target, c.polls);
        EXPECT_EQ(MenuSelect(fileTitle), c.result) << c.what;
        EXPECT_TRUE(platform::OpenMenus().empty()) << c.what;
        EXPECT_EQ(platform::HilitedMenu(), c.result ? 128 : 0) << c.what << ": the title stays lit only for a choice";
        HiliteMenu(0);
    }
    Hold(Point{5, 1000}, Point{5, 1000}, 3);
    EXPECT_EQ(MenuSelect(Point{5, 1000}), 0) << "no title there";
}

TEST_F(MenuDrawingTest, MovingAcrossTitlesSwitchesMenusAndSubmenusOpenBeside) {
    // Drag from File's title along the bar to Edit's, then down to Copy.
    const Point fileTitle = Centre(platform::MenuTitleRect(128)), editTitle = Centre(platform::MenuTitleRect(129));
    std::vector<SmallInt> shown;
    platform::SetMenuDisplayObserver([&] {
        auto open = platform::OpenMenus();
        if (!open.empty() && (shown.empty() || shown.back() != GetMenuID(open.front())))
            shown.push_back(GetMenuID(open.front()));
        if (!open.empty() && open.front() == edit && platform::Mouse().target.v == editTitle.v) {
            const Rect copy = platform::OpenMenuItemRect(edit, 4);
            platform::Mouse().target = Point{SmallInt((copy.top + copy.bottom) / 2), editTitle.h};
        }
    });
    Hold(fileTitle, editTitle, 20);
    EXPECT_EQ(MenuSelect(fileTitle), (129L << 16) | 4);
    EXPECT_EQ(shown, (std::vector<SmallInt>{128, 129}));
    EXPECT_EQ(platform::HilitedMenu(), 129);
    HiliteMenu(0);

    // Down to Recent, whose submenu opens beside it, then across into it.
    platform::ShowMenuOpen(128, 0);
    const Rect recentRow = platform::OpenMenuItemRect(file, 3);
    platform::CloseOpenMenus();
    std::vector<std::vector<MenuRef>> seen;
    Rect subBox{};
    platform::SetMenuDisplayObserver([&] {
        seen.push_back(platform::OpenMenus());
        auto open = platform::OpenMenus();
        if (open.size() == 2 && EmptyRect(&subBox)) {
            subBox = platform::OpenMenuRect(recent);
            const Rect first = platform::OpenMenuItemRect(recent, 1);
            platform::Mouse().target = Point{SmallInt((first.top + first.bottom) / 2), SmallInt(first.left + 30)};
        }
    });
    Hold(fileTitle, Point{SmallInt((recentRow.top + recentRow.bottom) / 2), fileTitle.h}, 24);
    EXPECT_EQ(MenuSelect(fileTitle), (140L << 16) | 1);
    ASSERT_FALSE(EmptyRect(&subBox)) << "the submenu opened";
    EXPECT_EQ(subBox.top, recentRow.top - 1);
    EXPECT_GE(subBox.left, platform::OpenMenuRect(file).right - 3);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(seen.back().empty()) << "closed at the end";
    platform::SetMenuDisplayObserver(nullptr);
}

TEST_F(MenuDrawingTest, PopUpOpensOverItsPlaceAndTracks) {
    MenuRef pop = NewMenu(300, "Kind");
    AppendMenu(pop, "Hourly;Salary;Commission;(Other");
    InsertMenu(pop, hierMenu);
    const SmallInt top = 200, left = 300;
    Rect shownBox{}, salaryRow{};
    platform::SetMenuDisplayObserver([&] {
        if (platform::OpenMenus().empty() || !EmptyRect(&shownBox)) return;
        shownBox = platform::OpenMenuRect(pop);
        salaryRow = platform::OpenMenuItemRect(pop, 2);
    });
    const Point start{SmallInt(top + 8), SmallInt(left + 20)};
    struct Case {
        const char* what;
        SmallInt item;  // the item the mouse is let go on (0: outside)
        int polls;
        long result;
    } cases[] = {
        {"to Commission", 3, 8, (300L << 16) | 3},
        {"staying on the current item", 2, 3, (300L << 16) | 2},
        {"to a disabled item", 4, 8, 0},
        {"outside", 0, 8, 0},
        {"a click without holding", 3, 0, 0},
    };
    for (const Case& c : cases) {
        shownBox = Rect{};
        Point target{SmallInt(top + 8 + (c.item - 2) * 16), SmallInt(left + 20)};
        if (!c.item) target = Point{SmallInt(top + 8), SmallInt(left - 50)};
        Hold(start, target, c.polls);
        EXPECT_EQ(PopUpMenuSelect(pop, top, left, 2), c.result) << c.what;
        EXPECT_EQ(salaryRow.top, top) << c.what << ": the current item is over the given point";
        EXPECT_EQ(shownBox.left, left) << c.what;
        EXPECT_TRUE(platform::OpenMenus().empty()) << c.what;
    }
    // Near the screen's bottom right the pop-up stays on the screen.
    shownBox = Rect{};
    Hold(Point{760, 1010}, Point{760, 1010}, 0);
    PopUpMenuSelect(pop, 760, 1010, 4);
    EXPECT_LE(shownBox.bottom, platform::kScreenHeight);
    EXPECT_LE(shownBox.right, platform::kScreenWidth);
    platform::SetMenuDisplayObserver(nullptr);
}

TEST_F(MenuDrawingTest, AScriptedChoiceShowsTheMenuOpenWithTheChoiceHighlighted) {
    auto& user = ScriptedUser::Get();
    struct Seen {
        std::vector<MenuRef> open;
        std::vector<SmallInt> hilites;
    };
    std::vector<Seen> seen;
    platform::SetMenuDisplayObserver([&] {
        Seen s;
        s.open = platform::OpenMenus();
        for (MenuRef m : s.open) s.hilites.push_back(platform::OpenMenuHilitedItem(m));
        seen.push_back(s);
    });
    auto choose = [&](const std::string& step) {
        seen.clear();
        user.parse(step);
        for (int i = 0; i < 5; ++i) {
            EventRecord e;
            if (WaitNextEvent(everyEvent, &e, 1, nullptr) && e.what == mouseDown) return MenuSelect(e.where);
        }
        return -1L;
    };
    EXPECT_EQ(choose("menu \"File\" \"Quit\""), (128L << 16) | 5);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().open, (std::vector<MenuRef>{file}));
    EXPECT_EQ(seen.front().hilites, (std::vector<SmallInt>{5}));
    EXPECT_TRUE(seen.back().open.empty());
    HiliteMenu(0);

    EXPECT_EQ(choose("menu \"File\" \"Recent\" \"Bolt Works\""), (140L << 16) | 2);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().open, (std::vector<MenuRef>{file, recent}));
    EXPECT_EQ(seen.front().hilites, (std::vector<SmallInt>{3, 2}));
    HiliteMenu(0);

    EXPECT_EQ(choose("menu \"File\" \"Open...\""), 0) << "a disabled item is shown, not chosen";
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().hilites, (std::vector<SmallInt>{0}));
    platform::SetMenuDisplayObserver(nullptr);
}

// A key pressed while a menu of the bar or a pop-up menu is held goes to the
// menu and never reaches the window under it: Escape and command-period close
// the menu at once (nothing is chosen where the button then goes up); any
// other key (Clear too, which types the Escape character) leaves it open.
// The repeats of the closing key while the button stays down go with it.
TEST_F(MenuDrawingTest, AKeyWhileAMenuIsHeldGoesToTheMenuAndEscapeClosesIt) {
    const Point fileTitle = Centre(platform::MenuTitleRect(128));
    platform::ShowMenuOpen(128, 0);
    const Rect quit = platform::OpenMenuItemRect(file, 5);
    platform::CloseOpenMenus();
    HiliteMenu(0);
    MenuRef pop = NewMenu(300, "Kind");
    AppendMenu(pop, "Hourly;Salary;Commission");
    InsertMenu(pop, hierMenu);
    const SmallInt top = 200, left = 300;
    struct Case {
        const char* what;
        uint8_t ch, code;
        EventModifiers mods;
        bool closes;
    } cases[] = {
        {"escape", kEscapeCharCode, kVK_Escape, 0, true},
        {"command-period", '.', 0x2F, cmdKey, true},
        {"clear", kEscapeCharCode, kVK_ANSI_KeypadClear, 0, false},
        {"a letter", 'q', 0x0C, 0, false},
    };
    for (const Case& c : cases) {
        for (bool popUp : {false, true}) {
            const std::string what = std::string(c.what) + (popUp ? " in the pop-up" : " in the menu bar");
            // The key comes once the menu is shown open; the mouse goes on to an item.
            bool pressed = false, shutWhileHeld = false;
            const auto post = [&c](EventKind kind) {
                EventRecord e{};
                e.what = kind;
                e.message = EventMessage(c.ch) | (EventMessage(c.code) << 8);
                e.modifiers = c.mods;
                platform::PostEventRecord(e);
            };
            platform::SetMenuDisplayObserver([&] {
                if (!platform::OpenMenus().empty() && !pressed) {
                    pressed = true;
                    post(keyDown);
                } else if (pressed && platform::OpenMenus().empty() && platform::Mouse().holdPolls > 0 &&
                           !shutWhileHeld) {
                    // Closed with the button down; the key held on repeats.
                    shutWhileHeld = true;
                    post(autoKey);
                }
            });
            long result = 0, wanted = 0;
            if (popUp) {
                Hold(Point{SmallInt(top + 8), SmallInt(left + 20)}, Point{SmallInt(top + 8 + 16), SmallInt(left + 20)}, 10);
                result = PopUpMenuSelect(pop, top, left, 2);
                wanted = (300L << 16) | 3;
            } else {
                Hold(fileTitle, Point{SmallInt((quit.top + quit.bottom) / 2), fileTitle.h}, 10);
                result = MenuSelect(fileTitle);
                wanted = (128L << 16) | 5;
            }
            EXPECT_TRUE(pressed) << what;
            EXPECT_EQ(result, c.closes ? 0 : wanted) << what;
            EXPECT_EQ(shutWhileHeld, c.closes) << what << ": the menu closes when the key is pressed";
            EventRecord queued{};
            EXPECT_FALSE(EventAvail(keyDownMask | autoKeyMask, &queued)) << what << ": the key is the menu's";
            EXPECT_FALSE(EventAvail(mUpMask, &queued)) << what << ": the release is the menu's";
            EXPECT_TRUE(platform::OpenMenus().empty()) << what;
            if (!popUp) {
                EXPECT_EQ(platform::HilitedMenu(), c.closes ? 0 : 128) << what;
            }
            HiliteMenu(0);
        }
    }
    platform::SetMenuDisplayObserver(nullptr);
}

// The scripted user's step for a key while a menu is held: "press menu ID key
// NAME" presses the title, the key comes while the menu is open, the button
// goes up where it went down.
TEST_F(MenuDrawingTest, TheScriptedUserPressesAKeyWhileAMenuIsHeld) {
    auto& user = ScriptedUser::Get();
    bool shownOpen = false;
    platform::SetMenuDisplayObserver([&] { shownOpen = shownOpen || !platform::OpenMenus().empty(); });
    user.parse("press menu 128 key escape\n");
    long result = -1;
    for (int i = 0; i < 5 && result < 0; ++i) {
        EventRecord e;
        if (WaitNextEvent(everyEvent, &e, 1, nullptr) && e.what == mouseDown) result = MenuSelect(e.where);
    }
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(shownOpen);
    EXPECT_TRUE(user.finished());
    EventRecord left{};
    EXPECT_FALSE(EventAvail(everyEvent & ~(updateMask | activMask), &left)) << "nothing is left for the window";
    platform::SetMenuDisplayObserver(nullptr);
}

// Dividers that a menu keeps in a row only so that the items after them keep
// their numbers (the layout editor's Edit menu: 13 to 15 before Align…, item
// 16) show as one line: the next item sits one divider below the last before
// them, and a click there chooses it.
TEST_F(MenuDrawingTest, DividersInARowShowAsOneLine) {
    MenuRef tools = NewMenu(141, "Tools");
    AppendMenu(tools, "Bring to Front;Send to Back;(-;(-;(-;Align…");
    InsertMenu(tools, 0);
    platform::ShowMenuOpen(141, 0);
    platform::DrawScreen();
    const Rect send = platform::OpenMenuItemRect(tools, 2), align = platform::OpenMenuItemRect(tools, 6);
    const Rect box = platform::OpenMenuRect(tools);
    EXPECT_EQ(align.top - send.bottom, 8) << "one divider's room";
    EXPECT_EQ(box.bottom - align.bottom, 1);
    int lines = 0;
    for (SmallInt v = send.bottom; v < align.top; ++v) lines += Luma(Pixel(SmallInt(box.left + 30), v)) < 200;
    EXPECT_EQ(lines, 1);
    for (SmallInt item : {SmallInt(4), SmallInt(5)}) {
        const Rect r = platform::OpenMenuItemRect(tools, item);
        EXPECT_TRUE(EmptyRect(&r)) << item;
    }
    platform::CloseOpenMenus();

    const Point title = Centre(platform::MenuTitleRect(141));
    Hold(title, Point{SmallInt((align.top + align.bottom) / 2), title.h}, 10);
    EXPECT_EQ(MenuSelect(title), (141L << 16) | 6);
    HiliteMenu(0);
    DeleteMenu(141);
    DisposeMenu(tools);
}

}  // namespace
