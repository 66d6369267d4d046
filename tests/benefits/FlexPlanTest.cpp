// The flexible-spending plan: the register, pending claims at load, the
// posting of a check, claim payments and the close-out.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "benefits/FlexPlan.h"
#include "company/DiskUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "storage/PayrollVariables.h"
#include "tests/benefits/FlexFixture.h"
#include "tests/support/Packed.h"

namespace {

using namespace employeetest;

TEST_F(FlexFixture, ReimbursementPaysClaimsInIdOrder) {
    // A case states the claims and the reimbursement on the check, then what must be in the
    // register and what must remain pending. Amounts are in cents.
    struct Case {
        std::vector<LongInt> claims;  // medical, in id order
        LongInt reimbursed;
        std::vector<Entry> entries;       // after the contribution
        std::vector<LongInt> claimsLeft;  // amounts
        std::vector<bool> partly;
    };
    const LongWord d = checkDate_;
    // In the first case 15000 pays Doctor's 10000 in full and 5000 of Dentist's 8000; 3000 stays
    // pending, marked as partly paid, and the entry carries 0x400. In the second, the 5000 left
    // after the only claim is posted under the item's own name. In the third the money runs out
    // exactly at a claim's end, so the next claim is left unmarked.
    const Case cases[] = {
        {{10000, 8000}, 15000,
         {{1001, 1, d, 10000, 1, 0, 15000, "Doctor"}, {1001, 1, d, 5000, 1, 0x400, 0, "Dentist"}}, {3000}, {true}},
        {{10000}, 15000,
         {{1001, 1, d, 10000, 1, 0, 15000, "Doctor"}, {1001, 1, d, 5000, 1, 0, -5000, "Medical reimbursement"}}, {}, {}},
        {{10000, 8000}, 10000, {{1001, 1, d, 10000, 1, 0, 10000, "Doctor"}}, {8000}, {false}},
        // A claim of nothing or less is no claim: it is passed over and stays.
        {{-5000, 10000}, 10000, {{1001, 1, d, 10000, 1, 0, 10000, "Dentist"}}, {-5000}, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reimbursed);
        // Puts the medical balance back to 10000 and removes the last case's entries, without
        // which the cases would add up.
        resetFiles();
        std::vector<PendingFlexRec> claims;
        // Texts go by position, so in the last case the negative claim is "Doctor" and the one
        // that gets paid is "Dentist". No case may have more than two claims.
        const char* texts[] = {"Doctor", "Dentist"};
        for (std::size_t i = 0; i < c.claims.size(); ++i)
            claims.push_back(Claim(c.claims[i], Bit(pcMedical), texts[i]));
        writeClaims(claims);
        checkLines({{ytdIncome, kMedReimb, c.reimbursed}});
        ASSERT_EQ(FLEXPLAN_CHECKTHEFLEX(), noErr);
        EXPECT_EQ(entries(), c.entries);
        const std::vector<PendingFlexRec> left = flexplan::ReadClaims(Str255(kEmployee));
        // Stops here on a wrong count, because the loop below indexes the expected vectors by the
        // size of the actual one.
        ASSERT_EQ(left.size(), c.claimsLeft.size());
        for (std::size_t i = 0; i < left.size(); ++i) {
            EXPECT_EQ(Packed(left[i].claimAmount), c.claimsLeft[i]);
            // pcPartlyPaid is a bit number, so the flag is shifted down before it is tested.
            EXPECT_EQ(((left[i].claimFlags >> pcPartlyPaid) & 1) != 0, c.partly[i]);
        }
        // The balance drops by the whole reimbursement, whether or not claims used it up: 10000
        // less 15000 gives -5000 in the first two cases.
        EXPECT_EQ(settings().balance[0], 10000 - c.reimbursed);
    }
}

TEST_F(FlexFixture, ContributionsComeFirstAndDirectDepositsCarryTheirNumber) {
    // Makes the entries carry -111 in place of the check number 1001.
    GLOBALVARIABLES_DIRECTDEPOSIT = true;
    // The reimbursement is deliberately listed first, so that the order of the entries can't come
    // from the order of the lines.
    checkLines({{ytdIncome, kDepReimb, 2000}, {ytdDeduction, kMedContrib, 5000}, {ytdDeduction, kDepContrib, 3000}});
    ASSERT_EQ(FLEXPLAN_CHECKTHEFLEX(), noErr);
    const LongWord d = checkDate_;
    // Medical goes from 10000 to 15000. Dependent care starts at 0, rises to 3000 and falls to
    // 1000 with the reimbursement, which works only if contributions are posted first. The month
    // in the text is that of the check date, and flag 1 marks a contribution.
    const std::vector<Entry> expected = {
        {-111, 1, d, 5000, 1, 1, 15000, "June contribution"},
        {-111, 1, d, 3000, 2, 1, 3000, "June contribution"},
        {-111, 1, d, 2000, 2, 0, 1000, "Dependent care reimbursement"},
    };
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(settings().balance[0], 15000);
    EXPECT_EQ(settings().balance[1], 1000);
    // The test adds no link itself, so this record must come from the posting. Its resource id is
    // the link id.
    const std::optional<FlexLinkRec> link =
        ResRecord<FlexLinkRec>(kFlexRegisterName, kFlexLinkType, 1, "FlexLinkHndl", regs_);
    ASSERT_TRUE(link);
    EXPECT_EQ(std::string(link->fileName.bytes()), kEmployee);
    EXPECT_EQ(std::string(link->employeeName.bytes()), "Luis Diaz");
}

TEST_F(FlexFixture, SettingsOfAnotherSizeAreKeptAndPassedOver) {
    // Not the size of a FlexConfigRec, so the record can't be read as settings.
    Bytes shortSettings(160, 0);
    PutRes(kEmployee, emp_, kFlexSettingsType, kFlexResID, shortSettings.data(), Size(shortSettings.size()), "raw data");
    const std::optional<Bytes> before = ResBytes(kEmployee, kFlexSettingsType, kFlexResID);
    checkLines({{ytdDeduction, kMedContrib, 5000}});
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.clear();
    // Answers the one alert expected; finished() below shows that it was really asked for.
    user.alertButton(1);
    const std::size_t shown = platform::ShownAlerts().size();
    // Unusable flex settings are reported to the user, but the posting still answers noErr.
    ASSERT_EQ(FLEXPLAN_CHECKTHEFLEX(), noErr);
    EXPECT_TRUE(user.finished());
    ASSERT_EQ(platform::ShownAlerts().size(), shown + 1);
    ASSERT_FALSE(platform::ShownAlerts().back().texts.empty());
    EXPECT_NE(platform::ShownAlerts().back().texts[0].find("Flex account for the file"), std::string::npos);
    // The odd record is compared byte for byte: it must be neither converted nor replaced by fresh
    // settings.
    EXPECT_EQ(ResBytes(kEmployee, kFlexSettingsType, kFlexResID), before);
    EXPECT_TRUE(entries().empty());
    FlexConfigRec s{};
    EXPECT_FALSE(flexplan::ReadSettings(Str255(kEmployee), s));
}

TEST_F(FlexFixture, PayableClaimsGoIntoTheReimbursementItems) {
    struct Case {
        LongInt balance;
        double contribution;
        std::vector<LongInt> claims;
        double expected;
    };
    // The expected value is the smaller of the claims' total and the balance plus this check's
    // contribution, and not below zero. First case: 10000 + 5000 = 15000 cents against claims of
    // 30000 gives 150.00. Second: -20000 + 5000 is negative, so 0. In the fourth, 8.29 times 100
    // can fall just under 829 in floating point, and cutting instead of rounding would lose a
    // cent.
    const Case cases[] = {
        {10000, 50.0, {30000}, 150.0},
        {-20000, 50.0, {30000}, 0.0},        // nothing available
        {0, 0.0, {}, 0.0},                   // no claims: 0 whatever the item held
        {0, 8.29, {10000}, 8.29},            // the contribution in whole cents, rounded
        {10000, 0.0, {-3000, 2500}, 25.0},   // a negative claim counts for nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        resetFiles();
        FlexConfigRec s = settings();
        s.balance[0] = c.balance;
        storeSettings(s);
        std::vector<PendingFlexRec> claims;
        for (LongInt a : c.claims) claims.push_back(Claim(a, Bit(pcMedical), "x"));
        writeClaims(claims);
        // The 99.00 is a leftover that no case expects, so a reimbursement item that was not
        // written shows up at once.
        loadItems(c.contribution, 99.0);
        FLEXPLAN_LOADUPPENDING(Str255(kEmployee));
        EXPECT_NEAR(reimbursementValue(), c.expected, 1e-9);
    }
}

TEST_F(FlexFixture, PaymentTakesClaimsOldestFirst) {
    // The dates are all zero, so the age of a claim is its place in this list.
    writeClaims({Claim(10000, Bit(pcMedical), "A"), Claim(4000, Bit(pcDependentCare), "B"),
                 Claim(5000, Bit(pcMedical), "C")});
    // A + C; the dependent care claim is not counted.
    EXPECT_EQ(FLEXPLAN_RETRIEVEPENDING(Str255(kEmployee), kFlexMedical), 15000);
    // The 12000 covers A's 10000 and 2000 of C's 5000. B belongs to the other account and is
    // passed over, which makes it the first claim left.
    ASSERT_EQ(FLEXPLAN_MAKETHEENTRY(Str255(kEmployee), Str255("Medical Reimbursement"), kFlexMedical, 12000,
                                    checkDate_, 2001),
              noErr);
    const std::vector<PendingFlexRec> left = flexplan::ReadClaims(Str255(kEmployee));
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(Packed(left[0].claimAmount), 4000);
    EXPECT_EQ(Packed(left[1].claimAmount), 3000);
    EXPECT_NE(Packed(left[1].claimFlags) & Bit(pcPartlyPaid), 0);
    // A payment makes one entry for its whole amount, under the text given, and not one per claim.
    // The balance is 10000 - 12000.
    EXPECT_EQ(entries(), (std::vector<Entry>{{2001, 1, checkDate_, 12000, 1, 2, -2000, "Medical Reimbursement"}}));
    EXPECT_EQ(settings().balance[0], -2000);
}

// ---- Close-out ---------------------------------------------------------------------------------

class FlexCloseOut : public FlexFixture {
protected:
    // The order matters: opening entries must exist before setOpening() can change one, and the
    // links tie each id to the file whose settings the close-out rewrites. Each participant gets
    // two opening entries, one per account.
    void SetUp() override {
        FlexFixture::SetUp();
        // A second participant, never named in the close-out's list.
        WriteEmployee(kOther, Employee("Ann Other", 20.0, kPayBiweekly, true), {});
        FlexConfigRec s = settings();
        s.linkId = 2;
        s.balance[0] = 0;
        PutRes(kOther, kFlexSettingsType, kFlexResID, s, "FlexConfigHndl");
        ASSERT_EQ(FLEXPLAN_ADDFLEXLINK(Str255(kEmployee), 1), noErr);
        ASSERT_EQ(FLEXPLAN_ADDFLEXLINK(Str255(kOther), 2), noErr);
        FLEXPLAN_PUTINOPENING(1);
        FLEXPLAN_PUTINOPENING(2);
        // Only the second participant has an opening amount, 40.00; the first one's stay at zero
        // although his stored balance is 100.00.
        setOpening(2, 1, 4000);
        const LongWord dec31 = Day(2023, 12, 31), jan1 = Day(2024, 1, 1);
        // Two entries lie before the cut-off day and two on it. Doctor, at nine o'clock, is listed
        // ahead of the January contribution at midnight, so the list isn't in date order.
        addEntries({{1001, 1, dec31, 2500, 1, 1, 0, "December contribution"},
                    {1002, 2, dec31, 1000, 1, 1, 0, "December contribution"},
                    {1003, 2, jan1 + 3600 * 9, 700, 1, 0, 0, "Doctor"},
                    {1004, 1, jan1, 300, 1, 1, 0, "January contribution"}});
    }
    static constexpr const char* kOther = "Other, Ann";
};

TEST_F(FlexCloseOut, BeforeADateKeepsThatDayAndEveryBalanceFollowsItsEntries) {
    // The cut-off is given as one in the afternoon. Both January entries are earlier than that,
    // yet stay, because only the day counts.
    ASSERT_EQ(flexplan::CloseOut({Str255(kEmployee)}, true, Day(2024, 1, 1) + 3600 * 13), noErr);
    const std::vector<Entry> left = entries();
    ASSERT_EQ(left.size(), 6u);  // four opening entries and the two of January 1
    // Date order, midnight before nine o'clock, although they were added the other way round.
    EXPECT_EQ(left[4].description, "January contribution");
    EXPECT_EQ(left[5].description, "Doctor");
    // The old 10000 is replaced by the sum of what is left: an opening of 0 plus 300.
    EXPECT_EQ(settings().balance[0], 300);
    // The employee not listed: his opening amount less his claim.
    const std::optional<FlexConfigRec> other = ResRecord<FlexConfigRec>(kOther, kFlexSettingsType, kFlexResID, "FlexConfigHndl");
    ASSERT_TRUE(other);
    // 4000 less 700. His December contribution of 1000 is gone too, though he isn't in the list.
    EXPECT_EQ(Packed(other->balance[0]), 3300);
    // Opening his register changes nothing: the balance is the sum of his entries.
    FLEXPLAN_CCEFNAME = PStr<32>(kOther);
    ASSERT_EQ(FLEXPLAN_OPENFLEXREGISTER_BUILDFLEXREGS(2), noErr);
    EXPECT_EQ(Packed(ResRecord<FlexConfigRec>(kOther, kFlexSettingsType, kFlexResID, "FlexConfigHndl")->balance[0]),
              3300);
}

TEST_F(FlexCloseOut, ClearingEverythingKeepsTheOpeningEntriesAndTheirAmounts) {
    // With no cut-off in force the date is not used, and nobody needs to be listed for the entries
    // to go.
    ASSERT_EQ(flexplan::CloseOut({}, false, 0), noErr);
    EXPECT_EQ(entries().size(), 4u);
    EXPECT_EQ(settings().balance[0], 0);
    // His opening amount alone, with neither the contribution nor the claim.
    EXPECT_EQ(Packed(ResRecord<FlexConfigRec>(kOther, kFlexSettingsType, kFlexResID, "FlexConfigHndl")->balance[0]),
              4000);
}

TEST_F(FlexCloseOut, AFailedWriteLeavesEveryFileAsItWas) {
    const Bytes reg = DataForkBytes(kFlexRegisterName, regs_);
    const std::optional<Bytes> mine = ResBytes(kEmployee, kFlexSettingsType, kFlexResID);
    const std::optional<Bytes> other = ResBytes(kOther, kFlexSettingsType, kFlexResID);
    bool done = false;
    // Fails the first write, then the second, and so on, until a run gets through without meeting
    // the failure; by then a failure has been tried at each write before that. The limit of 200
    // only keeps a close-out that never succeeds from looping for good.
    for (long n = 1; n < 200 && !done; ++n) {
        platform::test::FailNthWrite(n);
        const OSErr err = flexplan::CloseOut({Str255(kEmployee)}, true, Day(2024, 1, 1));
        // Disarmed at once, so that nothing later in the test meets the failure.
        platform::test::FailNthWrite(0);
        if (err == noErr) {
            done = true;
            break;
        }
        SCOPED_TRACE(n);
        // An ASSERT, because a changed file would make the following rounds start from another
        // state.
        ASSERT_EQ(DataForkBytes(kFlexRegisterName, regs_), reg);
        ASSERT_EQ(ResBytes(kEmployee, kFlexSettingsType, kFlexResID), mine);
        ASSERT_EQ(ResBytes(kOther, kFlexSettingsType, kFlexResID), other);
    }
    EXPECT_TRUE(done);
    // Shows that the run that succeeded had something to change, so the equal files above mean
    // something.
    EXPECT_NE(DataForkBytes(kFlexRegisterName, regs_), reg);
}

TEST(FlexDontDelete, TheCutOffDaySurvives) {
    FlexPlanRegister e{};
    // One second past 1:01 in the morning, so the midnight entry below is earlier than the cut-off
    // and survives only because the days are compared.
    const LongWord cutoff = LongWord(platform::MacSeconds(2024, 1, 1, 1, 1, 1));
    e.entryDate = LongWord(platform::MacSeconds(2024, 1, 1));
    EXPECT_TRUE(FLEXPLAN_DONTDELETE(e, cutoff));
    e.entryDate = LongWord(platform::MacSeconds(2023, 12, 31, 23, 59, 59));
    EXPECT_FALSE(FLEXPLAN_DONTDELETE(e, cutoff));
    // The date is still the one just refused, so the opening mark alone saves the entry.
    e.entryFlags = Bit(feOpening);
    EXPECT_TRUE(FLEXPLAN_DONTDELETE(e, cutoff));
}

}  // namespace

namespace {

// A link record's file name is a name in the employee folder, never a path.
TEST_F(FlexCloseOut, ALinkNamingAPathReachesNoFile) {
    FlexLinkRec link{};
    // Taken from the employee folder, this path would lead to the register itself.
    link.fileName = PStr<50>("../Registers/Flex Register");
    PutRes(kFlexRegisterName, regs_, kFlexLinkType, 3, &link, sizeof link, "FlexLinkHndl");
    const Bytes before = DataForkBytes(kFlexRegisterName, regs_);
    // The same path is passed in the list as well, so it comes in by both ways a name can reach
    // the close-out. Neither may make it fail.
    ASSERT_EQ(flexplan::CloseOut({Str255("../Registers/Flex Register")}, true, Day(2024, 1, 1)), noErr);
    FlexConfigRec s{};
    EXPECT_FALSE(flexplan::ReadSettings(Str255("../Registers/Flex Register"), s));
    EXPECT_NE(DataForkBytes(kFlexRegisterName, regs_), before) << "the close-out itself went ahead";
}

}  // namespace
