// The report size menu, the Internet menu and the documentation submenus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainMenus.h"
#include "platform/Launch.h"
#include "platform/Menus.h"
#include "platform/ScriptedUser.h"
#include "tests/app/DefaultsHome.h"
#include "tests/support/ScratchHome.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> gOpened;
OSStatus Record(const std::vector<std::string>& argv) {
    gOpened.push_back(argv.back());
    return noErr;
}

class SecondaryMenus : public DefaultsHome {
protected:
    void SetUp() override {
        DefaultsHome::SetUp();
        if (HasFatalFailure()) return;
        MAINMENUS_NEWMSETUP();
        fs::create_directories(home() + "/Program");
        initutils::SetInstallationFolderForTesting(home() + "/Program");
        gOpened.clear();
        setenv("PAYROLL_OPEN_COMMAND", "/usr/bin/xdg-open", 1);
        platform::SetLaunchHookForTesting(&Record);
    }
    void TearDown() override {
        unsetenv("PAYROLL_OPEN_COMMAND");
        platform::ResetLaunchForTesting();
        ScratchHome::TearDown();
    }
    // The size menu of the menu table (the one the menu bar shows), or the installed one.
    static MenuRef menuOf(SmallInt menuID) {
        if (menuID == kSizeMenu && GLOBALVARIABLES_NEWP7MENUS[kSizeSlot]) return GLOBALVARIABLES_NEWP7MENUS[kSizeSlot];
        return GetMenuHandle(menuID);
    }
    static std::string itemText(SmallInt menuID, SmallInt item) {
        Str255 t;
        GetMenuItemText(menuOf(menuID), item, t);
        return t.utf8();
    }
    static SmallInt markedItem(SmallInt menuID) {
        MenuRef m = menuOf(menuID);
        for (SmallInt k = 1; k <= CountMenuItems(m); ++k) {
            SmallInt mark = 0;
            GetItemMark(m, k, &mark);
            if (mark) return k;
        }
        return 0;
    }
};

TEST_F(SecondaryMenus, OtherSizesMarkTheirItemOrOther) {
    const struct {
        const char* typed;
        SmallInt marked;
        const char* otherText;
    } cases[] = {{"12", 4, "Other…"}, {"11", 7, "Other… [11]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        user.waitDialog(141).type(c.typed).key("return");
        MAINMENUS_HANDLESIZE(7);
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(TheDefaults().reportFontSize, std::atoi(c.typed));
        EXPECT_EQ(markedItem(kSizeMenu), c.marked);
        EXPECT_EQ(itemText(kSizeMenu, 7), c.otherText);
    }
    MAINMENUS_HANDLESIZE(2);
    EXPECT_EQ(TheDefaults().reportFontSize, 9);
    EXPECT_EQ(markedItem(kSizeMenu), 2);
}

TEST_F(SecondaryMenus, InternetPagesOpenThroughTheOpener) {
    MAINMENUS_HANDLEINTERNETMENU(5);
    ASSERT_EQ(gOpened.size(), 1u);
    EXPECT_EQ(gOpened[0].rfind("https://", 0), 0u);
}

// A command that opens a page says why when the page cannot be opened (here:
// no opener is set up), whichever menu it sits in.
TEST_F(SecondaryMenus, PagesThatCannotBeOpenedAreToldWhyFromEveryMenu) {
    unsetenv("PAYROLL_OPEN_COMMAND");
    const struct {
        const char* what;
        SmallInt menu;
        SmallInt item;
        const char* address;
    } cases[] = {
        {"Purchases: Order Checks and Forms", 16001, 1, "https://www.zeruvu.example/support"},
        {"Purchases: Renew Support", 16001, 2, "https://www.zeruvu.example/support"},
        {"Purchases: W-2 Electronic Filing", 16001, 3, "https://www.zeruvu.example/w2-efiling"},
        {"Help: support mail", 167, 2, "mailto:support@zeruvu.example?subject=Payroll support"},
        {"Help: support questions", 167, 3, "https://www.zeruvu.example/support/questions"},
        {"Help: documentation", 167, 4, "https://www.zeruvu.example/documentation"},
        {"Internet: Payroll Reports Page", 16000, 4, "https://www.zeruvu.example/payroll-reports"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        user.alertButton(1);
        MAINMENUS_DONEWCOMMAND((long(c.menu) << 16) | c.item, EventRecord{});
        EXPECT_TRUE(user.finished());
        ASSERT_NE(user.lastAlert(), nullptr);
        ASSERT_FALSE(user.lastAlert()->texts.empty());
        const std::string text = user.lastAlert()->texts[0];
        EXPECT_EQ(text.rfind("Error #", 0), 0u) << text;
        EXPECT_NE(text.find(std::string("accessing \"") + c.address + "\""), std::string::npos) << text;
        EXPECT_TRUE(gOpened.empty());
    }
}

TEST_F(SecondaryMenus, DocumentationMenusListTheFolderAndOpenOnlyItsFiles) {
    MAINMENUS_LOADDOCUMENTATIONMENU(true);
    ASSERT_EQ(CountMenuItems(GetMenuHandle(83)), 1);
    EXPECT_EQ(itemText(83, 1), "Documentation folder missing");

    fs::create_directories(home() + "/Program/Documentation Folder/Sub");
    writeFile("Program/Documentation Folder/User Guide.pdf", "%PDF");
    writeFile("Program/Documentation Folder/(Setup;Notes).txt", "notes");
    MAINMENUS_LOADDOCUMENTATIONMENU(true);
    ASSERT_EQ(CountMenuItems(GetMenuHandle(83)), 2);
    EXPECT_EQ(itemText(83, 1), "(Setup;Notes).txt");
    EXPECT_EQ(itemText(83, 2), "User Guide.pdf");
    MAINMENUS_HANDLEHELPMENU(2, true);
    ASSERT_EQ(gOpened.size(), 1u);
    EXPECT_EQ(gOpened[0], home() + "/Program/Documentation Folder/User Guide.pdf");
}

}  // namespace
