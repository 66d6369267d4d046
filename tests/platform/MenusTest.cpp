/*
 * Builds menus from hand-made resource bytes and checks what the menu calls report about them. The
 * fixture writes the bytes into a fresh resource file and installs a bar from it. The tests then
 * queue steps on the shared scripted user, and a small event loop turns each step into a menu
 * choice. A choice is a long with the menu's ID in the high word and the item's number, counted
 * from 1, in the low word; 0 means nothing was chosen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Events.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/support/ScratchHome.h"

namespace {

using platform::ScriptedUser;

struct ItemSpec {
    // Must not be empty: a zero length byte is what ends the item list in MenuBytes.
    std::string text;
    // With cmd set to hMenuCmd the item opens a submenu, and mark holds that submenu's ID instead
    // of a mark character.
    uint8_t cmd = 0, mark = 0;
};

// A 'MENU' in its stored form.
std::string MenuBytes(SmallInt id, const std::string& title, uint32_t enableFlags, const std::vector<ItemSpec>& items) {
    std::string b;
    // Appends 16 bits high byte first, whatever the host's order: 128 becomes 00 80.
    auto word = [&](uint16_t w) {
        b.push_back(char(w >> 8));
        b.push_back(char(w & 0xFF));
    };
    word(uint16_t(id));
    word(0);
    word(0);
    word(0);
    word(0);
    // Bit 0 stands for the whole menu and bit n for item n. SetUp clears bit 2 (0xFFFFFFFB), so
    // File's second item starts disabled.
    word(uint16_t(enableFlags >> 16));
    word(uint16_t(enableFlags & 0xFFFF));
    // The length is one byte, so titles and item texts must stay within 255 bytes.
    b.push_back(char(title.size()));
    b += title;
    for (const auto& it : items) {
        b.push_back(char(it.text.size()));
        b += it.text;
        b.push_back(0);
        b.push_back(char(it.cmd));
        b.push_back(char(it.mark));
        b.push_back(0);
    }
    b.push_back(0);
    return b;
}

class MenusTest : public ScratchHome {
protected:
    // The array reference takes a four-letter literal with its final NUL, so a type of the wrong
    // length does not compile. The new handle is not disposed here, since AddResource makes it
    // part of the open resource file.
    void AddRes(const std::string& bytes, const char (&type)[5], SmallInt id) {
        Handle h = nullptr;
        PtrToHand(bytes.data(), &h, Size(bytes.size()));
        AddResource(h, FourCC(type), id, Str255());
    }

    void SetUp() override {
        ScratchHome::SetUp();
        FSSpec spec;
        FSMakeFSSpec(0, fsRtDirID, "Menus.rsrc", &spec);
        FSpCreateResFile(&spec, FourCC("TEST"), FourCC("rsrc"), 0);
        ASSERT_GT(FSpOpenResFile(&spec, fsRdWrPerm), 0);
        // File: New (cmd-N), Open… (disabled), Recent ▸ 140, Quit (cmd-Q).
        AddRes(MenuBytes(128, "File", 0xFFFFFFFF & ~(1u << 2),
                         {{"New", 'N'}, {"Open\xC9", 'O'}, {"Recent", hMenuCmd, 140}, {"Quit", 'Q'}}),
               "MENU", 128);
        AddRes(MenuBytes(129, "Edit", 0xFFFFFFFF, {{"Undo", 'Z'}, {"-"}, {"Cut", 'X'}, {"Copy", 'C'}}), "MENU", 129);
        AddRes(MenuBytes(140, "Recent", 0xFFFFFFFF, {{"Acme Payroll"}, {"Bolt Works"}}), "MENU", 140);
        // A count of 2, then the IDs 128 and 129. The length is given because the bytes begin with
        // a NUL, which would otherwise end the string at once.
        AddRes(std::string("\x00\x02\x00\x80\x00\x81", 6), "MBAR", 128);
        Handle bar = GetNewMBar(128);
        ASSERT_NE(bar, nullptr);
        SetMenuBar(bar);
        DisposeHandle(bar);
        // Menu 140 is not in the MBAR list, so it is inserted separately as a submenu; the Recent
        // item finds it by ID.
        InsertMenu(GetMenu(140), hierMenu);
    }

    // One pass of a main loop: a click in the menu bar goes to MenuSelect, a
    // command key to MenuKey.
    long NextChoice() {
        // Gives up after five waits. Events that are neither a bar click nor a command key are
        // dropped, and the -1 below stays distinct from 0, a choice of nothing.
        for (int i = 0; i < 5; ++i) {
            EventRecord e;
            if (!WaitNextEvent(everyEvent, &e, 15, nullptr)) continue;
            WindowPtr w;
            if (e.what == mouseDown && FindWindow(e.where, &w) == inMenuBar) return MenuSelect(e.where);
            if (e.what == keyDown && (e.modifiers & cmdKey)) return MenuKey(SmallInt(e.message & charCodeMask));
        }
        return -1;
    }
};

TEST_F(MenusTest, MenusAndTheBarComeFromResources) {
    // The submenu is installed too but does not count as a title in the bar.
    EXPECT_EQ(CountMenusInBar(), 2);
    MenuRef file = GetMenuHandle(128);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(GetMenu(128), file) << "the same menu again";
    EXPECT_EQ(CountMenuItems(file), 4);
    Str255 t;
    GetMenuItemText(file, 2, t);
    EXPECT_EQ(t, "Open…");
    EXPECT_FALSE(IsMenuItemEnabled(file, 2));
    SmallInt sub = 0;
    GetMenuItemHierarchicalID(file, 3, &sub);
    EXPECT_EQ(sub, 140);
    EXPECT_EQ(GetMenuHandle(140), GetMenu(140));
    // Three plain dots match the ellipsis character in the stored text.
    EXPECT_EQ(platform::FindMenuItem(file, "Open..."), 2);
    Rect sub140 = platform::MenuTitleRect(140), file128 = platform::MenuTitleRect(128);
    EXPECT_FALSE(EmptyRect(&file128));
    EXPECT_TRUE(EqualRect(&sub140, &file128)) << "a submenu is reached through its parent's title";
}

TEST_F(MenusTest, ChoicesByIdByTextAndByCommandKey) {
    auto& user = ScriptedUser::Get();
    struct Case {
        const char* step;
        // A submenu choice reports the submenu's own ID: Bolt Works is 140 and 2, not 128 and 3.
        long result;
    } cases[] = {
        {"menu 128 4", (128L << 16) | 4},
        {"menu \"file\" \"quit\"", (128L << 16) | 4},
        {"menu \"File\" \"Recent\" \"Bolt Works\"", (140L << 16) | 2},
        {"menu \"File\" \"Open...\"", 0},  // disabled
        {"key cmd-q", (128L << 16) | 4},
        {"key cmd-shift-z", (129L << 16) | 1},
        {"key cmd-o", 0},  // a disabled item has no command key
        {"key cmd-k", 0},
    };
    for (const Case& c : cases) {
        user.parse(c.step);
        EXPECT_EQ(NextChoice(), c.result) << c.step;
        // A choice leaves its title highlighted, so it is cleared before the next case.
        HiliteMenu(0);
    }
    // A whole menu disabled takes its items with it; its items keep their own state.
    DisableMenuItem(GetMenuHandle(129), 0);
    // Two steps are queued, and each NextChoice below uses up one.
    user.parse("key cmd-c\nmenu 129 4");
    EXPECT_EQ(NextChoice(), 0);
    EXPECT_EQ(NextChoice(), 0);
    EnableMenuItem(GetMenuHandle(129), 0);
    EXPECT_TRUE(IsMenuItemEnabled(GetMenuHandle(129), 4));
    user.key("cmd-c");
    EXPECT_EQ(NextChoice(), (129L << 16) | 4);
    EXPECT_EQ(platform::HilitedMenu(), 129) << "the title stays highlighted";
    HiliteMenu(0);
    EXPECT_EQ(platform::HilitedMenu(), 0);
    // A menu that is not there, or an item past the end, stops the script.
    user.parse("menu \"Payroll\" \"Run\"");
    // The script parses without complaint; the missing menu is noticed when the step is played.
    EXPECT_THROW(NextChoice(), platform::ScriptFailure);
    user.clear();
    user.menu(128, 9);
    EXPECT_THROW(NextChoice(), platform::ScriptFailure);
}

TEST_F(MenusTest, AChoiceMadeWithKeysHeldCarriesThem) {
    auto& user = ScriptedUser::Get();
    user.parse("menu \"Edit\" \"Copy\" with option-shift\nmenu 128 1\n");
    EventRecord e;
    // Reads the events directly, because NextChoice would hide the modifiers being checked.
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 15, nullptr));
    ASSERT_EQ(e.what, mouseDown);
    EXPECT_EQ(e.modifiers & (optionKey | shiftKey | cmdKey), optionKey | shiftKey);
    EXPECT_EQ(MenuSelect(e.where), (129L << 16) | 4);
    EXPECT_EQ(GetCurrentKeyModifiers() & (optionKey | shiftKey), UInt32(optionKey | shiftKey));
    HiliteMenu(0);
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 15, nullptr));
    EXPECT_EQ(e.modifiers & (optionKey | shiftKey), 0) << "the keys are let go after the choice";
    EXPECT_EQ(MenuSelect(e.where), (128L << 16) | 1);
    EXPECT_EQ(GetCurrentKeyModifiers() & (optionKey | shiftKey), 0u);
}

TEST_F(MenusTest, BarEditingPopUpsAndTheFontList) {
    MenuRef extra = NewMenu(200, "Extra");
    AppendMenu(extra, "One;Two");
    // Goes in before Edit, which makes it the middle one of three.
    InsertMenu(extra, 129);
    auto bar = platform::MenuBarMenus();
    ASSERT_EQ(bar.size(), 3u);
    EXPECT_EQ(GetMenuID(bar[1]), 200);
    InsertMenu(extra, 0);
    EXPECT_EQ(CountMenusInBar(), 3) << "inserted once only";
    // Saved while menu 200 is still in the bar, so that restoring it brings the same menu back.
    // DeleteMenu takes the menu out of the bar without disposing of it.
    Handle saved = GetMenuBar();
    DeleteMenu(200);
    EXPECT_EQ(GetMenuHandle(200), nullptr);
    SetMenuBar(saved);
    DisposeHandle(saved);
    EXPECT_EQ(GetMenuHandle(200), extra);
    ClearMenuBar();
    EXPECT_EQ(CountMenusInBar(), 0);
    // Clearing the bar drops the installed submenus as well.
    EXPECT_EQ(GetMenuHandle(140), nullptr);

    // The preset choice serves one pop-up call; the second call finds none and returns 0.
    platform::SetNextPopUpChoice(2);
    EXPECT_EQ(PopUpMenuSelect(extra, 100, 100, 1), (200L << 16) | 2);
    EXPECT_EQ(PopUpMenuSelect(extra, 100, 100, 1), 0) << "nothing chosen";
    DisableMenuItem(extra, 1);
    platform::SetNextPopUpChoice(1);
    // A preset choice of a disabled item counts as nothing chosen.
    EXPECT_EQ(PopUpMenuSelect(extra, 100, 100, 1), 0);

    MenuRef fonts = NewMenu(300, "Font");
    AppendResMenu(fonts, FourCC("FONT"));
    EXPECT_GT(platform::FindMenuItem(fonts, "Helvetica"), 0);
    EXPECT_GT(platform::FindMenuItem(fonts, "Geneva"), 0);
    AppendResMenu(fonts, FourCC("DRVR"));
    // The count still equals the number of fonts, so asking for DRVR added no items.
    EXPECT_EQ(CountMenuItems(fonts), SmallInt(platform::FontNames().size()));
    DisposeMenu(fonts);
    DisposeMenu(extra);
}

}  // namespace
