// Whole runs of the program on the Company tab, whose list holds the
// companies: choosing another company there saves the open one's screen and
// opens the chosen one in its place, with its fields and departments; a
// screen that cannot be saved (no check form chosen) keeps the open company.
#include <gtest/gtest.h>

#include <string>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "company/EditCompInfo.h"
#include "platform/Lists.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/app/ProgramRunFixture.h"
#include "ui/Utilities.h"

namespace {

using namespace programrun;

constexpr SmallInt kFileMenu = 15001, kQuitItem = 20;
constexpr Point kCompanyTab{47, 46};  // the Company tab of the toolbar

class CompanyTabSession : public ProgramRun {
protected:
    static std::string Field(SmallInt n) {
        VOVudTextHndl field = UTILITIES_RETURNINDEXEDTEXT(TheTabData().firstText, n);
        Str255 text;
        if (field) UTILITIES_TEXTFIELDSTRING((**field).te, text, true);
        return text.utf8();
    }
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
            // The new company's own check form is not among the forms of
            // the folder: its screen cannot be saved until one is chosen.
            const SmallInt sample = RowOf("Sample Company");
            ASSERT_GE(sample, 0);
            clickRow(sample);
            user.waitAlert().alertButton(1);
            user.then([this] {
                EXPECT_EQ(OpenCompany(), "Harbor Freight Co");
                user.popup(35, "Voucher Check");
                user.then([this] { chooseSampleCompany(); });
            });
        });
    });
    ASSERT_EQ(RunPayroll(), 0);
    EXPECT_TRUE(user.finished());
}

}  // namespace
