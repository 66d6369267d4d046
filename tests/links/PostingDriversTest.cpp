// The posting drivers: which writer a link target reaches, the messages of a
// missing net-pay link, and the money format they leave behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "ledgers/NewUtilsRegisters.h"
#include "links/PostingDrivers.h"
#include "links/QuickBooksLink.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Resources.h"
#include "tests/payrun/SampleCompanyFixture.h"

namespace {

using platform::ShownAlert;
using platform::ShownAlerts;

// A day on which the sample company has no checks.
LongWord QuietDay() { return LongWord(platform::MacSeconds(1990, 3, 1, 1, 1, 1)); }

// Each test sets GLOBALVARIABLES_MENULINKTO to pick the target, calls a driver for a day without
// checks, and tells from the alerts and the result which path the driver took. The link lists are
// files, one looked up per target, so a list saved by one step is still there for the next step of
// the same test.
class PostingDrivers : public payruntest::SampleCompany {
protected:
    void TearDown() override {
        // Saving a null chain empties the list. These are the targets whose lists the tests write,
        // so no net-pay link is left for a later test that expects none.
        for (SmallInt target : {3, 5, 6, 7, 98}) links::SaveQBLinks(links::PostingLinkFile(target), nullptr);
        SampleCompany::TearDown();
    }

    // Saves a link list holding only the net-pay link.
    static void saveNetPayLink(SmallInt target, const char* account) {
        // The chain starts null and AppendQBLink puts the head into it. Saving does not take the
        // chain over, so it is disposed of here afterwards.
        QBLinkHndl chain = nullptr;
        QBLinkRec l{};
        // The net-pay link is the totals link with index 0. The missing-link messages go away once
        // it is saved.
        l.kind = kLinkKindTotals;
        l.index = 0;
        l.account = PStr<81>(account);
        links::AppendQBLink(chain, l);
        ASSERT_EQ(links::SaveQBLinks(links::PostingLinkFile(target), chain), noErr);
        links::DisposeQBLinks(chain);
    }
    // Runs fn with a few alert answers ready; the alerts it showed.
    template <typename Fn>
    std::vector<ShownAlert> alertsOf(Fn fn) {
        user.clear();
        user.alertButton(1).alertButton(1).alertButton(1);
        // ShownAlerts keeps growing, so only the part past the old size belongs to fn: with two
        // alerts shown earlier, the result starts at index 2. The clear before drops stale
        // answers, and the clear after drops those that fn did not use.
        const std::size_t before = ShownAlerts().size();
        fn();
        user.clear();
        return {ShownAlerts().begin() + long(before), ShownAlerts().end()};
    }
    static std::string linkMessage(SmallInt item) {
        // The expected text comes from the same string list by item number, so the tests hold when
        // the wording of a message changes.
        Str255 text;
        GetIndString(text, kLinkMessages, item);
        return text.utf8();
    }
};

TEST_F(PostingDrivers, MissingNetPayLinkShowsTheTargetsMessage) {
    const struct {
        SmallInt target;
        // Target 6 shares its message with target 3, while target 7 has one of its own.
        SmallInt item;
    } cases[] = {{3, kNoNetPayLinkQuickBooks}, {6, kNoNetPayLinkQuickBooks}, {7, kNoNetPayLinkZarb}};
    for (const auto& c : cases) {
        SCOPED_TRACE("target " + std::to_string(c.target));
        GLOBALVARIABLES_MENULINKTO = c.target;
        // Starts as the opposite of the expected result, so a driver that is never reached cannot
        // pass.
        bool result = true;
        const auto alerts = alertsOf([&] { result = BROVIKLINK_POSTQBPAYROLL(QuietDay(), QuietDay(), Str255("Master List")); });
        EXPECT_FALSE(result);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].kind, kAlertStopAlert);
        // Without this check an empty string from the list would match an alert with an empty
        // text.
        EXPECT_FALSE(linkMessage(c.item).empty());
        EXPECT_EQ(alerts[0].texts.back(), linkMessage(c.item));
    }
    GLOBALVARIABLES_MENULINKTO = 3;
    bool liabs = true;
    auto alerts = alertsOf([&] {
        liabs = BROVIKLINK_POSTQBLIABS(LongInt(QuietDay()), LongInt(QuietDay()), Str255(), newutils::CurrentRegisterName(),
                                       true);
    });
    EXPECT_FALSE(liabs);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].texts.back(), linkMessage(kNoNetPayLinkQuickBooks));

    GLOBALVARIABLES_MENULINKTO = 2;
    // Only the alert is checked here; the call's result is not looked at.
    alerts = alertsOf([] { BROVIKLINK_POSTK7PAYROLLV10(QuietDay(), QuietDay(), Str255("Master List"), true, true); });
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].texts.back(), linkMessage(kNoNetPayLinkForesight));
}

TEST_F(PostingDrivers, QIFTargetsExportEvenWithoutLinks) {
    // No link is saved for these targets, yet the result is true, where targets 3, 6 and 7 stop
    // with false.
    for (SmallInt target : {5, 98}) {
        SCOPED_TRACE("target " + std::to_string(target));
        GLOBALVARIABLES_MENULINKTO = target;
        bool result = false;
        const auto alerts = alertsOf([&] { result = BROVIKLINK_POSTQBPAYROLL(QuietDay(), QuietDay(), Str255("Master List")); });
        EXPECT_TRUE(result);
        // The QIF writer ran: its own note that the day had no checks.
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_NE(alerts[0].texts.back(), linkMessage(kNoNetPayLinkQuickBooks));
        EXPECT_NE(alerts[0].texts.back().find("No records were exported"), std::string::npos) << alerts[0].texts.back();
    }
}

TEST_F(PostingDrivers, LinkedTargetsReachTheirWriters) {
    // QuickBooks: the IIF export of the day's paychecks runs with the list and its result comes back.
    GLOBALVARIABLES_MENULINKTO = 3;
    saveNetPayLink(3, "Checking");
    bool result = true;
    auto alerts = alertsOf([&] { result = BROVIKLINK_POSTQBPAYROLL(QuietDay(), QuietDay(), Str255("Master List")); });
    EXPECT_FALSE(result);
    ASSERT_EQ(alerts.size(), 1u);
    // The search is case-sensitive: this text has a small "no", the one of the other writers a
    // capital "No".
    EXPECT_NE(alerts[0].texts.back().find("no records were exported"), std::string::npos) << alerts[0].texts.back();

    // Zarb: the journal writer runs; a day without checks posts nothing and says so.
    for (SmallInt target : {6, 7}) {
        GLOBALVARIABLES_MENULINKTO = target;
        saveNetPayLink(target, "1-2000 Cash");
        result = true;
        alerts = alertsOf([&] { result = BROVIKLINK_POSTQBPAYROLL(QuietDay(), QuietDay(), Str255("Master List")); });
        EXPECT_FALSE(result) << target;
        ASSERT_EQ(alerts.size(), 1u) << target;
        // A caution alert, not the stop alert of a missing link, shows that the driver got past
        // the link check.
        EXPECT_EQ(alerts[0].kind, kAlertCautionAlert) << target;
        EXPECT_NE(alerts[0].texts.back().find("No records were exported"), std::string::npos) << alerts[0].texts.back();
    }
}

TEST_F(PostingDrivers, AccountsOfNumberedChartsAreCutToTheirNumber) {
    const struct {
        const char* account;
        // Hyphens inside the number are dropped and the text ends at the first space: "1-2000
        // Cash" gives "12000" and "5 0" gives "5". An account without digits gives an empty
        // string.
        const char* number;
    } cases[] = {{"1-2000 Cash", "12000"}, {"1000", "1000"}, {"Cash", ""}, {"12-", "12"}, {"", ""}, {"5 0", "5"}};
    for (const auto& c : cases)
        EXPECT_EQ(links::AccountNumberOnly(Str255(c.account)).utf8(), c.number) << c.account;
}

TEST_F(PostingDrivers, LiabilityPostingRestoresTheMoneyFormat) {
    // The preference bit itself, made by shifting 1 by the bit's position.
    constexpr LongInt kBit = LongInt(1) << pfNoThousandsSeparators;
    const struct {
        SmallInt target;
        bool netLink;
        bool result;
    } cases[] = {{3, false, false}, {3, true, false}, {5, false, true}, {98, false, true}};
    for (const auto& c : cases) {
        // Both starting states are tried, since a driver that simply cleared or set the bit at the
        // end would pass with one of them.
        for (const bool setBefore : {false, true}) {
            SCOPED_TRACE("target " + std::to_string(c.target) + (c.netLink ? " linked" : "") +
                         (setBefore ? ", separators off before" : ""));
            GLOBALVARIABLES_MENULINKTO = c.target;
            // Target 3 runs with and without the link, so the list is emptied on each pass to keep
            // one pass from deciding the next.
            links::SaveQBLinks(links::PostingLinkFile(c.target), nullptr);
            if (c.netLink) saveNetPayLink(c.target, "Checking");
            if (setBefore)
                defaults().prefFlags |= kBit;
            else
                defaults().prefFlags &= ~kBit;
            bool result = !c.result;
            alertsOf([&] {
                result = BROVIKLINK_POSTQBLIABS(LongInt(QuietDay()), LongInt(QuietDay()), Str255("Checking"),
                                                newutils::CurrentRegisterName(), false);
            });
            EXPECT_EQ(result, c.result);
            // The bit must be as it was before the call on each way out: the missing link, the
            // linked export and the QIF export.
            EXPECT_EQ((defaults().prefFlags & kBit) != 0, setBefore);
        }
    }
}

}  // namespace
