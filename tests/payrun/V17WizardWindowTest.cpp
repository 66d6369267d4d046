// The process-payroll wizard's window on the sample company, driven by the
// scripted user: every employee of the list gets a queued check, the checks
// marked are recorded and leave the queue, and the stages follow one another
// to the finish, which forgets the queue and starts the next payroll on the
// first stage. Pictures of each stage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/QueueUtils.h"
#include "payrun/V17Wizard.h"
#include "platform/Files.h"
#include "platform/Menus.h"
#include "tests/payrun/WizardFixture.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"

namespace {

using payruntest::kWizardEmployees;
const auto& kEmployees = kWizardEmployees;

class WizardWindow : public payruntest::WizardRun {
protected:
    void TearDown() override {
        GLOBALVARIABLES_THESECURITY = SecurityRec{};
        WizardRun::TearDown();
    }
};

TEST_F(WizardWindow, PaysTheMarkedEmployeesThroughEveryStage) {
    std::vector<SmallInt> stages;
    auto stage = [&] { stages.push_back(V17WIZARD_G_PPWIZARDCURRENTSTAGE); };
    // The pay-period ending date, then every row recorded.
    user.clickItem(1);
    user.then(stage).screenshot(png("1-pay-employees"));
    for (SmallInt r = 0; r < 3; ++r) clickRecordBox(r);
    user.then([] {
        for (const auto& c : queueutils::ReadQueue(folder())) EXPECT_EQ(Packed(c.entry.process), qpRecordOnly);
    });
    // Print & Record: the record options, then no summary.
    user.clickItem(18).clickItem(1).clickItem(2);
    user.then(stage).screenshot(png("2-post-payroll")).clickItem(17);
    user.then(stage).screenshot(png("3-pay-liabilities")).clickItem(17);
    user.then(stage).screenshot(png("5-reports")).clickItem(17);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(stages, (std::vector<SmallInt>{1, 2, 3, 5}));
    std::vector<LongInt> numbers;
    for (const char* name : kEmployees) {
        const auto posted = history(name);
        ASSERT_EQ(posted.size(), 1u) << name;
        numbers.push_back(LongInt(posted[0].index.checkNumber));
    }
    EXPECT_EQ(numbers.size(), 3u);
    EXPECT_FALSE(queueExists());
    EXPECT_EQ(GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE, 1);
    EXPECT_FALSE(GLOBALVARIABLES_G_ALREADYASKEDFORCHECKDATES);
    EXPECT_EQ(V17WIZARD_G_V17PROCESSPAYROLLWINDOW, nullptr);
}

// A queue that cannot be deleted after its checks were posted is told and
// the wizard stays on the first stage; printing again posts nothing twice,
// since every posted check left the queue.
TEST_F(WizardWindow, AQueueThatCannotBeDeletedIsToldAndNothingIsPostedTwice) {
    user.clickItem(1);
    for (SmallInt r = 0; r < 3; ++r) clickRecordBox(r);
    // The record options; at the summary's question the queue is held open,
    // so that it cannot be deleted.
    SmallInt held = 0;
    user.clickItem(18).clickItem(1);
    user.then([&] { ASSERT_EQ(HOpenDF(0, folder(), Str255(kPayrollQueueName), fsRdPerm, &held), noErr); }).clickItem(2);
    std::string told;
    auto lastAlert = [&] {
        const platform::ShownAlert* a = user.lastAlert();
        told = a && !a->texts.empty() ? a->texts.front() : std::string();
    };
    user.alertButton(1).then([&] {
        FSClose(held);
        lastAlert();
        EXPECT_EQ(V17WIZARD_G_PPWIZARDCURRENTSTAGE, 1);
    });
    user.clickItem(18).alertButton(1).clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
    EXPECT_NE(told.find("Error #"), std::string::npos) << told;
    EXPECT_TRUE(queueExists());
    for (const char* name : kEmployees) EXPECT_EQ(history(name).size(), 1u) << name;
}

// Finishing with checks that were never printed asks first: no keeps the
// wizard and the queue; closing keeps the queue for the next time, when the
// wizard opens again on the stage it was left on.
TEST_F(WizardWindow, FinishingNeverDropsUnprintedChecksWithoutAsking) {
    user.clickItem(1).clickItem(33).clickItem(17).clickItem(17);
    user.clickItem(17).alertButton(2);
    user.then([] { EXPECT_EQ(V17WIZARD_G_PPWIZARDCURRENTSTAGE, 5); }).clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(queueExists());
    EXPECT_EQ(GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE, 5);
    for (const char* name : kEmployees) EXPECT_TRUE(history(name).empty()) << name;

    user.clear();
    user.clickItem(17).alertButton(1);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
    EXPECT_FALSE(queueExists());
    EXPECT_EQ(GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE, 1);
}

// A restricted user without the Liabilities right stays on stage 2 when he
// asks for stage 3, and is told.
TEST_F(WizardWindow, ARestrictedUserIsRefusedTheLiabilitiesStage) {
    GLOBALVARIABLES_THESECURITY.signedIn = true;
    GLOBALVARIABLES_THESECURITY.accessBits = 0x3;
    user.clickItem(1).clickItem(33).clickItem(17).alertButton(1);
    user.then([] { EXPECT_EQ(V17WIZARD_G_PPWIZARDCURRENTSTAGE, 2); }).clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE, 2);
}

// The start wizard's first button runs the process-payroll wizard and comes
// back to it when the wizard closes; a tab's button ends it. Its picture.
TEST_F(WizardWindow, TheStartWizardLeadsToTheWizardAndBack) {
    bool wizardShown = false;
    user.screenshot(png("0-start")).clickItem(2).clickItem(1);
    user.then([&] { wizardShown = V17WIZARD_G_V17PROCESSPAYROLLWINDOW != nullptr; }).clickItem(15);
    user.expectDialog(kStartWizardDialog).clickItem(9).alertButton(1).clickItem(6);
    V17WIZARD_REOPENV17WIZARD();
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(wizardShown);
    EXPECT_EQ(V17WIZARD_G_V17PROCESSPAYROLLWINDOW, nullptr);
    EXPECT_EQ(GLOBALVARIABLES_V17WIZARDWINDOW, nullptr);
    EXPECT_FALSE(V17WIZARD_G_SHOWINGV17WIZARD);
}

// Shown as the start-up ends (the session scripts click through it from the
// main loop), the start wizard is left by the File menu's Employees item as
// by its button.
TEST_F(WizardWindow, TheStartWizardOfTheStartUpIsLeftForATabFromItsFileMenu) {
    V17WIZARD_OPENV17WIZARD();
    ASSERT_NE(GLOBALVARIABLES_V17WIZARDWINDOW, nullptr);
    EXPECT_TRUE(V17WIZARD_G_SHOWINGV17WIZARD);
    SwitchModeFromPPWizard(2);
    EXPECT_EQ(GLOBALVARIABLES_V17WIZARDWINDOW, nullptr);
    EXPECT_FALSE(V17WIZARD_G_SHOWINGV17WIZARD);
}

// While the wizard shows, its own menu bar is in place: its File menu's
// Print & Record prints the queue as the page's button does (nothing marked
// is told); when it closes, the menu bar before it comes back.
TEST_F(WizardWindow, TheWizardsFileMenuWorksWhileItShows) {
    bool fileMenuShown = false;
    std::string told;
    user.clickItem(1).then([&] { fileMenuShown = GetMenuHandle(9097) != nullptr; });
    user.menu(9097, 3).alertButton(1).then([&] {
        told = user.lastAlert() ? user.lastAlert()->texts.front() : std::string();
    });
    user.clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(fileMenuShown);
    EXPECT_NE(told.find("You haven't selected anything"), std::string::npos) << told;
    EXPECT_EQ(GetMenuHandle(9097), nullptr);
}

}  // namespace
