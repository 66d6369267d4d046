// Whole runs of the program on the Company tab, whose list holds the
// companies: choosing another company there saves the open one's screen and
// opens the chosen one in its place, with its fields and departments; a
// screen that cannot be saved (no check form chosen) keeps the open company.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "company/EditCompInfo.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Menus.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/support/MenuItems.h"
#include "ui/Utilities.h"

namespace {

using namespace programrun;

constexpr SmallInt kFileMenu = 15001, kQuitItem = 20;
constexpr Point kCompanyTab{47, 46};  // the Company tab of the toolbar

class CompanyTabSession : public ProgramRun {
protected:
    // A click on the Sample Company's row opens it in place of the open one.
    void chooseSampleCompany() {
        const SmallInt sample = RowOf("Sample Company");
        ASSERT_GE(sample, 0);
        clickRow(sample);
        user.then([this] {
            EXPECT_EQ(OpenCompany(), "Sample Company");
            EXPECT_EQ(platform::WindowTitleUtf8(EZWindow()), "Sample Company");
            EXPECT_EQ(Field(1), "Sample Company");
            Cell cell{0, 0};
            ASSERT_TRUE(LGetSelect(true, &cell, GLOBALVARIABLES_EZEMPLIST));
            EXPECT_EQ(cell.v, RowOf("Sample Company"));
            EXPECT_EQ(TheTabData().activeText, nullptr);
            user.menu(kFileMenu, kQuitItem);
        });
    }
    static std::string OpenCompany() { return Str255(TheDefaults().fileNames[kFileCompany]).utf8(); }
};

TEST_F(CompanyTabSession, ChoosingAnotherCompanyInTheListOpensIt) {
    FirstStart();
    user.then([this] {
        // A second company, which becomes the open one.
        ASSERT_TRUE(v10CreateNewCompany(Str255("Harbor Freight Co"), true));
        ASSERT_EQ(OpenCompany(), "Harbor Freight Co");
        user.clickAt(kCompanyTab);
        user.then([this] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeCompany);
            EXPECT_EQ(Field(1), "");
            // The new company starts on a check form of its own folder: its
            // screen is saved at once and the other company opens.
            EXPECT_EQ(Str255(TheDefaults().fileNames[kFileCheckForm]).utf8(), "Voucher Check");
            chooseSampleCompany();
        });
    });
    ASSERT_EQ(RunPayroll(), 0);
    EXPECT_TRUE(user.finished());
}

// A company made while the Company tab shows: the tab's check-form,
// register and employee-list pop-ups list the new company's own forms,
// registers and lists (not the previous company's) and show its choices.
TEST_F(CompanyTabSession, ACompanyMadeOnTheTabFillsItsPopups) {
    const auto texts = [](MenuRef menu) { return testsupport::ReadMenuItems(menu).items; };
    const auto popupMenu = [](SmallInt item) {
        ControlHandle popup = UTILITIES_GETCHANDLE(EZDialog(), item);
        return popup ? GetControlPopupMenuHandle(popup) : nullptr;
    };
    const auto shown = [&](SmallInt item) {
        ControlHandle popup = UTILITIES_GETCHANDLE(EZDialog(), item);
        if (!popup || GetControlValue(popup) < 1) return std::string();
        Str255 text;
        GetMenuItemText(GetControlPopupMenuHandle(popup), GetControlValue(popup), text);
        return text.utf8();
    };
    FirstStart();
    user.then([&] {
        user.clickAt(kCompanyTab);
        user.then([&] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeCompany);
            const std::vector<std::string> before = texts(popupMenu(37));
            ASSERT_NE(std::find(before.begin(), before.end(), "Weekly Employees"), before.end());
            ASSERT_TRUE(v10CreateNewCompany(Str255("Harbor Freight Co"), true));
            ASSERT_EQ(OpenCompany(), "Harbor Freight Co");
            const MenuRef registers = GLOBALVARIABLES_THEMENU[10] ? GLOBALVARIABLES_THEMENU[10] : GLOBALVARIABLES_NEWP7MENUS[9];
            EXPECT_EQ(texts(popupMenu(35)), texts(GLOBALVARIABLES_NEWP7MENUS[8]));
            EXPECT_EQ(texts(popupMenu(36)), texts(registers));
            const std::vector<std::string> lists = texts(popupMenu(37));
            EXPECT_EQ(lists, texts(GLOBALVARIABLES_NEWP7MENUS[14]));
            EXPECT_EQ(std::find(lists.begin(), lists.end(), "Weekly Employees"), lists.end());
            EXPECT_EQ(shown(37), "Master List");
            EXPECT_EQ(shown(36), "Check Register");
            // A check form of its own lets the screen be saved at quit.
            user.popup(35, "Voucher Check");
            user.menu(kFileMenu, kQuitItem);
        });
    });
    runToEnd();
}

// A company made while the Company tab shows joins the tab's companies as a
// row of its own, the one selected, and is the company checked in the
// companies menu; the other companies keep their rows and names.
TEST_F(CompanyTabSession, ACompanyMadeOnTheTabIsItsSelectedRowAndTheCheckedCompany) {
    FirstStart();
    user.clickAt(kCompanyTab);
    user.then([this] {
        ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeCompany);
        ASSERT_TRUE(v10CreateNewCompany(Str255("Harbor Freight Co"), true));
        std::vector<std::string> rows, selected;
        for (SmallInt row = 0; row < LRowCount(GLOBALVARIABLES_EZEMPLIST); ++row) {
            Cell cell{row, 0};
            rows.push_back(platform::ListCellText(GLOBALVARIABLES_EZEMPLIST, cell));
            if (LGetSelect(false, &cell, GLOBALVARIABLES_EZEMPLIST)) selected.push_back(rows.back());
        }
        EXPECT_EQ(rows, (std::vector<std::string>{"Harbor Freight Co", "Sample Company"}));
        EXPECT_EQ(selected, std::vector<std::string>{"Harbor Freight Co"});
        MenuRef companies = GLOBALVARIABLES_THEMENU[13];
        ASSERT_NE(companies, nullptr);
        EXPECT_EQ(testsupport::ReadMenuItems(companies).checked, std::vector<std::string>{"Harbor Freight Co"});
        user.popup(35, "Voucher Check");
        user.menu(kFileMenu, kQuitItem);
    });
    runToEnd();
}

// The check form chosen on the tab is the company's after a restart: the
// pop-up shows it and the tab is left without a question.
TEST_F(CompanyTabSession, TheCheckFormChosenIsKeptAcrossARestart) {
    auto shownForm = [] {
        ControlHandle popup = UTILITIES_GETCHANDLE(EZDialog(), 35);
        if (!popup) return std::string("no pop-up");
        Str255 text;
        GetMenuItemText(GetControlPopupMenuHandle(popup), GetControlValue(popup), text);
        return text.utf8();
    };
    FirstStart();
    user.then([this] {
        user.clickAt(kCompanyTab);
        user.popup(35, "Voucher Check");
        user.menu(kFileMenu, kQuitItem);
    });
    runToEnd();

    NewProcess();
    std::string shown, kept;
    std::size_t alerts = 0;
    OpenSampleCompany(user, false);
    user.then([&] {
        user.clickAt(kCompanyTab);
        user.then([&] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeCompany);
            shown = shownForm();
            kept = Str255(TheDefaults().fileNames[kFileCheckForm]).utf8();
            alerts = platform::ShownAlerts().size();
            user.menu(kFileMenu, kQuitItem);
        });
    });
    runToEnd();
    EXPECT_EQ(shown, "Voucher Check");
    EXPECT_EQ(kept, "Voucher Check");
    EXPECT_EQ(platform::ShownAlerts().size(), alerts) << "leaving the tab asked for a check form";
}

}  // namespace
