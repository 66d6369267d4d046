// The cafeteria plan reports over flex accounts set up on the sample
// company: the use-it-or-lose-it notice, the account summary and the
// register detail; a claim marked for both accounts counts once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "benefits/FlexPlan.h"
#include "reports/standard/FlexReports.h"
#include "reports/framework/ReportCriteria.h"
#include "tests/benefits/FlexFixture.h"
#include "tests/reports/PostedChecksFixture.h"
#include "tests/reports/TextReport.h"

namespace {

using employeetest::Claim;
using reporttest::Day;
using textreport::Cents;
using textreport::LineStarting;
using textreport::Lines;
using textreport::ReadReport;

class CafeteriaPlan : public reporttest::PostedChecks {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        defaults().fileNames[kFileEmployeeList] = PStr<33>("Master List");
        DISKUTILS_NEWCLOSEFILE();
        REPORTUTILS_THECRITERIA.enabled = 0;  // every employee, paid or not
        list.parID = GLOBALVARIABLES_ALTVREFS[1];
        list.name = Str63("Master List");
        // Carter: 500.00 in his medical account, a claim of 200.00 marked for
        // both accounts and one of 50.00 for dependent care; 300.00 paid in
        // and 100.00 paid out of the medical account.
        FlexConfigRec carter{};
        for (auto& i : carter.contributionItem) i = kFlexNoItem;
        for (auto& i : carter.reimbursementItem) i = kFlexNoItem;
        carter.balance[0] = 50000;
        carter.linkId = 1;
        ASSERT_EQ(flexplan::WriteSettings(Str255("Carter, James"), carter), noErr);
        ASSERT_EQ(flexplan::WriteClaims(Str255("Carter, James"),
                                        {Claim(20000, 3, "Clinic", Day(2026, 2, 1)),
                                         Claim(5000, 2, "Day care", Day(2026, 2, 2))}),
                  noErr);
        // Lopez: no balance, a large claim pending: no notice.
        FlexConfigRec lopez = carter;
        lopez.balance[0] = 0;
        lopez.linkId = 2;
        ASSERT_EQ(flexplan::WriteSettings(Str255("Lopez, Maria"), lopez), noErr);
        ASSERT_EQ(flexplan::WriteClaims(Str255("Lopez, Maria"), {Claim(90000, 1, "Surgery", Day(2026, 2, 3))}), noErr);
        ASSERT_EQ(flexplan::MakeRegister(), noErr);
        ASSERT_EQ(flexplan::WriteRegister({entry(1, 1, 30000, 1 << feDeposit, "Payroll"), entry(1, 1, 10000, 0, "Paid"),
                                           entry(2, 1, 7777, 1 << feDeposit, "Lopez")}),
                  noErr);
    }
    static FlexPlanRegister entry(SmallInt link, LongInt account, LongInt amount, LongInt flags, const char* text) {
        FlexPlanRegister e{};
        e.checkNumber = kFlexDirectNumber;
        e.linkId = link;
        e.entryDate = Day(2026, 1, 15);
        e.amount = amount;
        e.account = account;
        e.entryFlags = flags;
        e.description = PStr<32>(text);
        return e;
    }
    Lines run(SmallInt variant, const std::string& file, bool options) {
        if (options) user.waitDialog(kFlexOptionsDialog).clickItem(1);
        saveAs(file);
        FLEXREPORTS_FLEXREPORTING(TextFile, list, variant);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        user.clear();
        return ReadReport(documents() + file);
    }
    static int Count(const Lines& lines, const std::string& first) {
        int n = 0;
        for (const auto& l : lines) n += !l.empty() && l[0] == first;
        return n;
    }
    FSSpec list{};
};

TEST(CafeteriaPlanRules, PeriodsAndClaimAccounts) {
    const struct {
        SmallInt code;
        int periods;
    } periods[] = {{1, 260}, {4, 24}, {9, 1}, {0, 0}, {10, 0}};
    for (const auto& p : periods) EXPECT_EQ(flexreports::PeriodsPerYear(p.code), p.periods) << p.code;
    EXPECT_EQ(flexreports::SlotOfClaim(1), 1);
    EXPECT_EQ(flexreports::SlotOfClaim(2), 2);
    EXPECT_EQ(flexreports::SlotOfClaim(3), 1) << "a claim of both accounts counts once";
    EXPECT_EQ(flexreports::SlotOfClaim(0), 0);
}

// The notice goes to Carter alone; the claim of both accounts is pending in
// the medical account only; a loss below zero prints 0.00.
TEST_F(CafeteriaPlan, NoticeCountsAClaimOnce) {
    const Lines lines = run(1, "notice.txt", true);
    EXPECT_EQ(Count(lines, "James Carter"), 1);
    EXPECT_EQ(Count(lines, "Maria Lopez"), 0);
    const auto medical = LineStarting(lines, "Medical FSA");
    const auto care = LineStarting(lines, "Dependent Care FSA");
    ASSERT_TRUE(medical && care);
    ASSERT_EQ(medical->size(), 4u);
    EXPECT_EQ(Cents((*medical)[1].substr((*medical)[1].find_first_of("0123456789"))), 50000);
    EXPECT_EQ(Cents((*medical)[2]), 20000);
    EXPECT_EQ(Cents((*medical)[3]), 30000);
    EXPECT_EQ(Cents((*care)[2]), 5000);
    EXPECT_EQ((*care)[3], "0.00");
}

// The summary and the detail of every employee, the options kept from the
// notice's dialog.
TEST_F(CafeteriaPlan, SummaryAndDetailAddUp) {
    run(1, "notice.txt", true);
    const Lines summary = run(2, "summary.txt", false);
    EXPECT_EQ(Count(summary, "Current Account Balance"), 6) << "two accounts of three employees";
    const auto paid = LineStarting(summary, "Claims paid to date");
    const auto pending = LineStarting(summary, "Claims received, but not paid");
    const auto balance = LineStarting(summary, "Current Account Balance");
    ASSERT_TRUE(paid && pending && balance);
    EXPECT_EQ(Cents(paid->back()), 10000);
    EXPECT_EQ(Cents(pending->back()), 20000);
    EXPECT_EQ(Cents(balance->back()), 0) << "300.00 in, 100.00 paid, 200.00 pending";

    const Lines detail = run(3, "detail.txt", false);
    int clinic = 0;
    for (const auto& l : detail) clinic += l.size() > 1 && l[1] == "Clinic";
    EXPECT_EQ(clinic, 1) << "the claim of both accounts listed once";
    const auto subtotal = LineStarting(detail, "Subtotal");
    ASSERT_NE(subtotal, nullptr);
    EXPECT_EQ(Cents((*subtotal)[1]), 30000);
    EXPECT_EQ(Cents((*subtotal)[2]), 20000);
    EXPECT_EQ(Cents((*subtotal)[3]), 10000);
    EXPECT_GE(Count(detail, "This employee has no entries in the flex register."), 2) << "Shah has none";
}

// With no employee to notify, a note says so and nothing is made.
TEST_F(CafeteriaPlan, NoEmployeeAppliesMakesNothing) {
    list.name = Str63("Shah, Priya");
    user.waitDialog(kFlexOptionsDialog).clickItem(1).waitAlert().alertButton(1);
    FLEXREPORTS_FLEXREPORTING(TextFile, list, 1);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_FALSE(platform::ShownAlerts().empty());
    EXPECT_NE(platform::ShownAlerts().back().texts[0].find("no employee applies"), std::string::npos);
}

}  // namespace
