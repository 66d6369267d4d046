// The check-form menu: the chosen form is marked alone, becomes the company's
// and the defaults' check form and is loaded for printing.
#include <gtest/gtest.h>

#include <string>

#include "app/MainMenus.h"
#include "company/EditCompInfo.h"
#include "layout/TemplateFiles.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "tests/payrun/SampleCompanyFixture.h"

namespace {

class CheckFormMenu : public payruntest::SampleCompany {};

TEST_F(CheckFormMenu, TheChosenFormIsMarkedAloneAndLoadedAsTheCompanysForm) {
    MenuRef menu = GLOBALVARIABLES_NEWP7MENUS[kCheckFormSlot];
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(CountMenuItems(menu), 2);
    GLOBALVARIABLES_CURRENTCOMPANY = NewHandleClear(sizeof(NewCompRec));
    // As opening the company leaves it: the check form's folder is the company's forms folder.
    defaults().fileDirIDs[kFileCheckForm] = GLOBALVARIABLES_ALTVREFS[4];
    const std::string before = PStr<33>(defaults().fileNames[kFileCheckForm]).utf8();
    SmallInt item = 1;
    Str255 text;
    for (; item <= CountMenuItems(menu); ++item) {
        GetMenuItemText(menu, item, text);
        if (text.utf8() != before) break;
    }
    ASSERT_LE(item, CountMenuItems(menu));
    FreeTemplateList(GLOBALVARIABLES_FIRSTTEMPLATE);
    ASSERT_EQ(GLOBALVARIABLES_FIRSTTEMPLATE, nullptr);

    MAINMENUS_HANDLECHECKFORMS(item);
    EXPECT_EQ(PStr<33>(defaults().fileNames[kFileCheckForm]).utf8(), text.utf8());
    EXPECT_EQ((**TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY)).fileNames[5].name.utf8(), text.utf8());
    for (SmallInt k = 1; k <= CountMenuItems(menu); ++k) {
        SmallInt mark = 0;
        GetItemMark(menu, k, &mark);
        EXPECT_EQ(mark != 0, k == item) << k;
    }
    EXPECT_NE(GLOBALVARIABLES_FIRSTTEMPLATE, nullptr);
}

}  // namespace
