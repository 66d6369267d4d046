// A whole run in which the accounting program opens a chart hand-off for a
// company other than the open one: the program switches to that company on
// the Company tab, reads the chart into its "Link Chart List" and deletes the
// hand-off file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "company/EditCompInfo.h"
#include "links/QuickBooksLink.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Lists.h"
#include "platform/ScriptedUser.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/support/Screens.h"

namespace {

using namespace programrun;

constexpr SmallInt kFileMenu = 15001, kQuitItem = 20;

class CompanyRequestSession : public ProgramRun {
protected:
    static std::string OpenCompany() { return Str255(TheDefaults().fileNames[kFileCompany]).utf8(); }
};

TEST_F(CompanyRequestSession, AHandOffForAnotherCompanySwitchesToItAndReadsTheChart) {
    FirstStart();
    std::string handOff;
    user.then([this, &handOff] {
        // A second company, which becomes the open one; the sample company's EIN is 00-0000000.
        ASSERT_TRUE(v10CreateNewCompany(Str255("Harbor Freight Co"), true));
        ASSERT_EQ(OpenCompany(), "Harbor Freight Co");
        handOff = LeaveHandOff("COA000000000");
        user.appleEvent("aevt", "odoc", {handOff});
        user.then([this, &handOff] {
            EXPECT_EQ(OpenCompany(), "Sample Company");
            EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeCompany);
            Cell chosen{0, 0};
            ASSERT_TRUE(LGetSelect(true, &chosen, GLOBALVARIABLES_EZEMPLIST));
            EXPECT_EQ(chosen.v, RowOf("Sample Company"));
            std::vector<std::string> accounts;
            EXPECT_TRUE(links::ReadChartList(accounts));
            EXPECT_EQ(accounts, std::vector<std::string>{"Sample Checking"});
            EXPECT_FALSE(std::filesystem::exists(handOff));
            platform::WriteScreenPNG(testsupport::ScreensFolder("links") + "/company-request-switched.png");
            user.menu(kFileMenu, kQuitItem);
        });
    });
    runToEnd();
}

// A hand-off waiting when the program starts opens its company without the
// company choice, and its chart is read before the login.
TEST_F(CompanyRequestSession, AHandOffWaitingAtStartUpOpensItsCompanyAndReadsTheChart) {
    FirstStart();
    user.menu(kFileMenu, kQuitItem);
    runToEnd();
    if (HasFatalFailure()) return;

    NewProcess();
    const std::string handOff = LeaveHandOff("COA000000000");
    user.waitDialog(735).type("payclerk").key("return");
    ClosePaymentHistory(user);
    user.waitDialog(19004).clickItem(2);
    user.then([this, &handOff] {
        EXPECT_EQ(OpenCompany(), "Sample Company");
        std::vector<std::string> accounts;
        EXPECT_TRUE(links::ReadChartList(accounts));
        EXPECT_EQ(accounts, std::vector<std::string>{"Sample Checking"});
        EXPECT_FALSE(std::filesystem::exists(handOff));
        user.menu(kStartWizardFileMenu, kStartWizardQuitItem);
    });
    runToEnd();
}

}  // namespace
