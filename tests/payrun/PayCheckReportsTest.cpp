// The check-form menu built from the check-forms folder, and the outlines of
// a font's sizes in a size menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "layout/TemplateFiles.h"
#include "payrun/PayCheckReports.h"
#include "platform/Files.h"
#include "platform/Menus.h"
#include "tests/support/ScratchHome.h"

namespace {

std::vector<std::string> Items(MenuRef menu) {
    std::vector<std::string> items;
    for (SmallInt i = 1; i <= CountMenuItems(menu); ++i) {
        Str255 text;
        GetMenuItemText(menu, i, text);
        items.push_back(text.utf8());
    }
    return items;
}

using PayCheckReports = ScratchHome;

TEST_F(PayCheckReports, ChecksMenuListsTheFormsSorted) {
    LongInt folder = 0;
    ASSERT_EQ(DirCreate(kVolumeRefNum, fsRtDirID, Str255("CheckForms ƒ"), &folder), noErr);
    GLOBALVARIABLES_ALTVREFS[4] = folder;
    MenuRef menu = NewMenu(79, Str255("Check Forms"));
    EXPECT_FALSE(PAYCHECKREPORTS_LOADCHECKSMENU(menu));

    const struct {
        const char* name;
        OSType type;
    } files[] = {{"Wallet Check", kFormLayoutType},      {"A Report", kReportLayoutType},
                 {"voucher check", kFormLayoutType},     {"Notes", FourCC("TEXT")},
                 {"Check (Top); Stub", kFormLayoutType}, {"Ädvance Check", kFormLayoutType}};
    for (const auto& f : files)
        ASSERT_EQ(HCreate(kVolumeRefNum, folder, Str255(f.name), kLayoutCreator, f.type), noErr);
    LongInt inner = 0;
    ASSERT_EQ(DirCreate(kVolumeRefNum, folder, Str255("Old Forms"), &inner), noErr);

    EXPECT_TRUE(PAYCHECKREPORTS_LOADCHECKSMENU(menu));
    // Sorted upper-cased in MacRoman order; a name's characters are taken as
    // they stand, never as menu commands.
    EXPECT_EQ(Items(menu), (std::vector<std::string>{"Check (Top); Stub", "voucher check", "Wallet Check",
                                                     "Ädvance Check"}));
    DisposeMenu(menu);
}

TEST_F(PayCheckReports, SizeMenuOutlinesTheFontsSizes) {
    MenuRef menu = NewMenu(15006, Str255("Size"));
    for (const char* item : {"6", "9", "10", "12", "14", "-", "Other"}) AppendMenuItemText(menu, Str255(item));
    auto styles = [menu] {
        std::vector<SmallInt> s;
        for (SmallInt i = 1; i <= 7; ++i) {
            SmallInt style = -1;
            GetItemStyle(menu, i, &style);
            s.push_back(style);
        }
        return s;
    };
    PAYCHECKREPORTS_SETQUICKPAYSIZEMENU(menu, Str255("Helvetica"));
    EXPECT_EQ(styles(), (std::vector<SmallInt>{8, 8, 8, 8, 8, 0, 8}));
    PAYCHECKREPORTS_SETQUICKPAYSIZEMENU(menu, Str255("No Such Font"));
    EXPECT_EQ(styles(), (std::vector<SmallInt>{0, 0, 0, 0, 0, 0, 0}));
    DisposeMenu(menu);
}

}  // namespace
