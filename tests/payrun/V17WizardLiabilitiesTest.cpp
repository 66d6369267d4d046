// The period of each liability payment on the process-payroll wizard's
// liabilities page: a quarterly payment opens on the quarter of the run, the
// others on the year, and the period chosen is stored with the check in
// the check register. Pictures of the page and of the posting page after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/V11Utilities.h"
#include "payrun/SetPrintUnit.h"
#include "payrun/V17Wizard.h"
#include "payrun/V17WizardLiabilities.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "tests/payrun/WizardFixture.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"

namespace {

TEST(WizardLiabilityPeriod, AQuarterlyPaymentOpensOnTheQuarterOfTheRun) {
    constexpr LongInt kQuarterly = LongInt(1) << 4;
    struct Case {
        LongInt flags;
        SmallInt month;
        SmallInt period;
    } const cases[] = {
        {kQuarterly, 12, 5}, {kQuarterly, 1, 2}, {kQuarterly, 4, 3}, {kQuarterly, 9, 4}, {1 << 2, 12, 1}, {0, 6, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(V17WIZARD_DEFAULTLIABILITYPERIOD(c.flags, platform::MacSeconds(2026, c.month, 15, 0, 0, 0)), c.period)
            << c.flags << " " << c.month;
}

class WizardLiabilitiesPage : public payruntest::PostedLiabilities {
protected:
    void SetUp() override {
        PostedLiabilities::SetUp();
        if (HasFatalFailure()) return;
        GLOBALVARIABLES_G_ALREADYASKEDFORCHECKDATES = true;
        GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE = 3;
    }
    static std::string png(const char* name) { return testsupport::ScreensFolder("wizard") + "/" + name + ".png"; }
};

// The "941 Liability" payment (quarterly) opens on the fourth quarter of the
// run of 11 December; recorded for the second quarter, its check carries
// period 3, and the posting page of the liability checks follows.
TEST_F(WizardLiabilitiesPage, ThePeriodChosenIsStoredWithTheCheck) {
    const std::size_t before = registerEntries().size();
    SmallInt opened = 0;
    std::string firstTitle;
    SmallInt stageAfter = 0;
    user.then([&] {
        ControlHandle c = nullptr;
        GetDialogItemAsControl(V17WIZARD_G_V17PROCESSPAYROLLWINDOW, 40, &c);
        opened = c ? GetControlValue(c) : 0;
        firstTitle = platform::DialogItemTextUtf8(V17WIZARD_G_V17PROCESSPAYROLLWINDOW, 36);
    });
    user.screenshot(png("3-pay-liabilities-page"));
    user.popup(40, 3).clickItem(34).clickItem(18);
    user.then([&] { stageAfter = V17WIZARD_G_PPWIZARDCURRENTSTAGE; });
    user.screenshot(png("4-post-liabilities")).clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(firstTitle, "941 Liability");
    EXPECT_EQ(opened, 5);
    EXPECT_EQ(stageAfter, 4);
    const std::vector<V9Register> entries = registerEntries();
    ASSERT_EQ(entries.size(), before + 1);
    EXPECT_EQ(Packed(entries.back().period), 3);
}

// The page's heading and columns are framed from its placeholders, which
// are hidden so that no click lands on them; the reports page likewise.
TEST_F(WizardLiabilitiesPage, ThePagesFramesComeFromHiddenPlaceholders) {
    std::vector<bool> hidden;
    std::vector<Rect> liabilityFrames, reportFrames;
    user.then([&] {
        for (DialogItemIndex item = 27; item <= 33; ++item)
            hidden.push_back(platform::IsDialogItemHidden(V17WIZARD_G_V17PROCESSPAYROLLWINDOW, item));
        liabilityFrames.assign(V17WIZARD_G_PPWIZARDSTAGE3DRAWRECTS.begin(), V17WIZARD_G_PPWIZARDSTAGE3DRAWRECTS.end());
    });
    user.clickItem(17).then([&] {
        for (DialogItemIndex item = 24; item <= 28; ++item)
            hidden.push_back(platform::IsDialogItemHidden(V17WIZARD_G_V17PROCESSPAYROLLWINDOW, item));
        reportFrames.assign(V17WIZARD_G_PPWIZARDSTAGE5DRAWRECTS.begin(), V17WIZARD_G_PPWIZARDSTAGE5DRAWRECTS.end());
    });
    user.clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(hidden, std::vector<bool>(12, true));
    ASSERT_EQ(liabilityFrames.size(), 7u);
    for (std::size_t k = 0; k < 6; ++k) EXPECT_FALSE(EmptyRect(&liabilityFrames[k])) << k;
    ASSERT_EQ(reportFrames.size(), 5u);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_FALSE(EmptyRect(&reportFrames[k])) << k;
}

// A back-dated run (check date 30 September, the clock in December): the
// liability check recorded on the page is dated as the run, and the posting
// page after it, which posts the liability checks of the run's date, offers
// that date; the quarterly payment opens on the run's quarter.
TEST_F(WizardLiabilitiesPage, ABackDatedRunDatesItsLiabilityChecksAsTheRun) {
    const LongWord runDate = LongWord(platform::MacSeconds(2026, 9, 30, 0, 0, 0));
    GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = runDate;
    const std::size_t before = registerEntries().size();
    SmallInt opened = 0;
    std::string postingDate;
    user.then([&] {
        ControlHandle c = nullptr;
        GetDialogItemAsControl(V17WIZARD_G_V17PROCESSPAYROLLWINDOW, 40, &c);
        opened = c ? GetControlValue(c) : 0;
    });
    user.clickItem(34).clickItem(18);
    user.then([&] { postingDate = platform::DialogItemTextUtf8(V17WIZARD_G_V17PROCESSPAYROLLWINDOW, 21); });
    user.clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(opened, 4);
    EXPECT_EQ(postingDate, "09/30/26");
    const std::vector<V9Register> entries = registerEntries();
    ASSERT_EQ(entries.size(), before + 1);
    // The register keeps its entries in date order: the new one comes first.
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [&](const V9Register& e) { return Packed(e.date) == runDate; }),
              1);
}

}  // namespace
