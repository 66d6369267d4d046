// The process-payroll wizard's accounting-link page on the sample company,
// linked to QuickBooks Pro: links made on the page are written and the
// recorded checks of the run posted, after which the liabilities page opens;
// links that cannot be written are told, nothing is posted and the link file
// stays as it was. Pictures of the page.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "links/DesignateAccounts.h"
#include "links/QuickBooksLink.h"
#include "payrun/V17Wizard.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "tests/payrun/WizardFixture.h"
#include "tests/support/Screens.h"

namespace {

class WizardLink : public payruntest::WizardRun {
protected:
    void SetUp() override {
        WizardRun::SetUp();
        if (HasFatalFailure()) return;
        GLOBALVARIABLES_MENULINKTO = 3;
        // The export goes to a file of its own, not to the program.
        defaults().prefFlags2 |= LongInt(1) << pf2FixedQuickBooksFile;
        ASSERT_EQ(links::WriteChartList({"Checking", "Payroll Expenses"}), noErr);
    }
    static std::vector<links::DesignatedLink> savedLinks() {
        return links::LoadDesignatedLinks(3, links::LinkListFileName(3));
    }
    // Row r of one of the page's lists (11-pixel rows).
    void clickRow(DialogItemIndex list, SmallInt r) { user.clickItemAt(list, Point{SmallInt(r * 11 + 5), 30}); }
    // Stage 1: every check recorded, then the posting page.
    void recordEveryCheck() {
        user.clickItem(1);
        for (SmallInt r = 0; r < 3; ++r) clickRecordBox(r);
        user.clickItem(18).clickItem(1).clickItem(2);
    }
    // Links variable row v to account row a, debit (1) or credit (2).
    void link(SmallInt v, SmallInt a, SmallInt side) {
        clickRow(36, v);
        clickRow(37, a);
        user.popup(35, side).clickItem(32);
    }
};

// Links made on the page are written before the posting; a run that does
// not balance with them is told and the page stays, in its full form.
TEST_F(WizardLink, LinksMadeOnThePageAreWrittenBeforeThePosting) {
    recordEveryCheck();
    // Stage 2, the full form (no net-pay link yet).
    user.screenshot(png("2-post-payroll-full"));
    link(0, 0, 2);  // Net Pay, credit to Checking
    link(1, 1, 1);  // Gross Pay, debit to Payroll Expenses
    user.screenshot(png("2-post-payroll-linked"));
    std::string told;
    SmallInt stageAfter = 0;
    user.clickItem(18).alertButton(1).then([&] {
        stageAfter = V17WIZARD_G_PPWIZARDCURRENTSTAGE;
        told = user.lastAlert() ? user.lastAlert()->texts.front() : std::string();
    });
    user.clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(stageAfter, 2);
    EXPECT_NE(told.find("does not balance"), std::string::npos) << told;
    const std::vector<links::DesignatedLink> links = savedLinks();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].kind, 1);
    EXPECT_EQ(links[0].index, 0);
    EXPECT_FALSE(links[0].debit);
    EXPECT_EQ(links[0].account, "Checking");
    EXPECT_EQ(links[1].index, 1);
    EXPECT_TRUE(links[1].debit);
    EXPECT_EQ(links[1].account, "Payroll Expenses");
    // The net-pay account is kept as the cash account beside the links.
    EXPECT_EQ(std::string(QUICKBOOKSLINK_BROVIKCASHACCT.bytes()), "Checking");
}

// With every amount linked the page opens compact, posts the run's checks,
// notes it in the "Payroll Log" and goes on to the liabilities.
TEST_F(WizardLink, ABalancedPostingIsLoggedAndTheLiabilitiesFollow) {
    std::vector<links::DesignatedLink> all;
    auto add = [&](SmallInt kind, SmallInt index, bool debit, const char* account) {
        links::DesignatedLink l;
        l.kind = kind;
        l.index = index;
        l.debit = debit;
        l.account = account;
        all.push_back(l);
    };
    add(1, 0, false, "Checking");
    add(1, 1, true, "Payroll Expenses");
    for (const links::PayrollVariable& v : links::PayrollVariables()) {
        if (v.kind == kLinkKindDeduction) add(v.kind, v.index, false, "Checking");
        if (v.kind == kLinkKindEmployer) {
            add(v.kind, v.index, true, "Payroll Expenses");
            add(v.kind, v.index, false, "Checking");
        }
    }
    ASSERT_EQ(links::SaveDesignatedLinks(3, links::LinkListFileName(3), all), noErr);
    recordEveryCheck();
    user.screenshot(png("2-post-payroll-compact"));
    SmallInt stageAfter = 0;
    user.clickItem(18).alertButton(1).then([&] { stageAfter = V17WIZARD_G_PPWIZARDCURRENTSTAGE; }).clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(stageAfter, 3);
    std::ifstream in(platform::PathOfDirID(folder()) + "/Payroll Log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Posted payroll records to "), std::string::npos);
}

// With a net-pay link the page opens compact; links that cannot be written
// are told, the old link file stays and nothing is posted.
TEST_F(WizardLink, LinksThatCannotBeWrittenAreToldAndNothingIsPosted) {
    links::DesignatedLink net;
    net.kind = 1;
    net.index = 0;
    net.account = "Checking";
    ASSERT_EQ(links::SaveDesignatedLinks(3, links::LinkListFileName(3), {net}), noErr);
    user.clickItem(1).clickItem(33);
    user.clickItem(48);
    link(1, 1, 1);
    std::string told;
    SmallInt stageAfter = 0;
    user.then([] { platform::test::FailNthWrite(1); });
    user.clickItem(18).alertButton(1).then([&] {
        platform::test::FailNthWrite(0);
        told = user.lastAlert() ? user.lastAlert()->texts.front() : std::string();
        stageAfter = V17WIZARD_G_PPWIZARDCURRENTSTAGE;
    });
    user.clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
    EXPECT_NE(told.find("could not be saved"), std::string::npos) << told;
    EXPECT_EQ(stageAfter, 2);
    const std::vector<links::DesignatedLink> kept = savedLinks();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].account, "Checking");
}

}  // namespace
