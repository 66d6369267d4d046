// A check of a day the pay history already holds: the question asked once per
// check, and on yes every total rebuilt from the pay history without that
// day's checks.
#include <gtest/gtest.h>

#include "calc/CalcUtils.h"
#include "calc/ProcessPayrollUnit.h"
#include "company/NewTypes.h"
#include "platform/Dialogs.h"
#include "platform/ScriptedUser.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/Screens.h"
#include "ui/Utilities.h"

namespace {

using namespace employeetest;

class RewriteTotals : public EmployeeFixture {
protected:
    void SetUp() override {
        EmployeeFixture::SetUp();
        WriteItems(kItemIncome, {"Hourly", "Tips", "Mileage", "Vacation"});
        WriteItems(kItemDeduction, {"Plan", "Dues"});
        WriteItems(kItemEmployer, {"Match"});
        NewRecord rec = Employee("Jane Doe", 20.0, kPayWeekly, true);
        WriteEmployee("Doe, Jane", rec,
                      {Setting(kItemIncome, 0, 20.0, Bit(itHourly)), Setting(kItemIncome, 1, 0.0, Bit(itTips), Bit(11)),
                       Setting(kItemIncome, 2, 0.0, Bit(itReimbursement)),
                       Setting(kItemIncome, 3, 20.0, Bit(itHourly), Bit(10) | Bit(20)),
                       Setting(kItemDeduction, 0, 10.0, Bit(dtPension)), Setting(kItemDeduction, 1, 5.0, Bit(dtMisc)),
                       Setting(kItemEmployer, 0, 3.0, Bit(ctPension))});
        const LongWord today = GLOBALVARIABLES_TODAYSDATE;
        const LongWord earlier = LongWord(platform::MacSeconds(2024, 5, 31));
        const LongWord lastYear = LongWord(platform::MacSeconds(2023, 12, 29));
        const LongWord anniversaryOnly = LongWord(platform::MacSeconds(2024, 3, 15));
        const LongInt anniversary = Bit(20);
        WriteRecs("Doe, Jane",
                  {
                      {today, {Row(0, kItemIncome, 90000, 40000), Row(0, kItemDeduction, 7000)}},
                      {earlier,
                       {Row(1, kItemGeneral, 50000, 25000), Row(0, kItemIncome, 80000, 40000, 20000),
                        Row(1, ytdIncomeNotPaid, 3000, 0, 0, Bit(11), Bit(itTips)),
                        Row(2, kItemIncome, 1500, 0, 0, 0, Bit(itReimbursement)),
                        Row(3, kItemIncome, 16000, 8000, 0, anniversary),
                        Row(0, kItemDeduction, 5000, 0, 80000, 0, Bit(dtPension), 128),
                        Row(1, kItemDeduction, 2000, 0, 80000, 0, Bit(dtMisc)), Row(0, kItemEmployer, 2400, 0, 80000)}},
                      {anniversaryOnly, {Row(3, kItemIncome, 4000, 2000, 0, anniversary)}},
                      {lastYear, {Row(0, kItemIncome, 70000, 35000), Row(3, kItemIncome, 8000, 4000, 0, anniversary)}},
                      // A second check of the same day as the first.
                      {today + 3600, {Row(0, kItemIncome, 11000, 5000)}},
                  });
        DISKUTILS_NEWOPENFILE(false, SpecOf("Doe, Jane"));
        ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
    }
    static RecInMemHndl Income(SmallInt index) {
        for (RecInMemHndl h = GLOBALVARIABLES_FIRSTINCOME; h; h = (**h).next)
            if ((**h).rec.kind == kItemIncome && (**h).rec.itemIndex == index) return h;
        return nullptr;
    }
};

TEST_F(RewriteTotals, YesRebuildsEveryTotalWithoutTheChecksOfTheDay) {
    ASSERT_EQ((**Income(0)).ytdAmount, 90000 + 80000 + 11000) << "as loaded";
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.alertButton(1);
    PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(DISKUTILS_REWRITECHECK) << "the check replaces the day's check";
    ASSERT_FALSE(platform::ShownAlerts().empty());
    EXPECT_EQ(platform::ShownAlerts().back().alertID, kRewriteQuestionAlert);
    EXPECT_EQ(platform::ShownAlerts().back().kind, kAlertCautionAlert);
    EXPECT_NE(platform::ShownAlerts().back().texts[0].find("Are you rewriting an earlier check?  If so,"), std::string::npos);

    // Both checks of the day are left out; the one of another day counts in full.
    EXPECT_EQ((**Income(0)).ytdAmount, 80000);
    EXPECT_EQ((**Income(0)).ytdHours, 40000);
    EXPECT_EQ((**Income(0)).ytdWages, 20000);
    EXPECT_EQ((**Income(0)).fytdAmount, 80000 + 70000) << "the fiscal totals cover the whole pay history";
    // An income paid outside the check: in gross and adjusted gross, not in net.
    // A reimbursement (the option off): in no check total, but in its item's.
    EXPECT_EQ((**Income(2)).ytdAmount, 1500);
    const LongInt incomes = 50000 + 80000 + 3000 + 16000 + 4000;
    EXPECT_EQ(NEWTYPES_YTDGROSS, incomes);
    // A shelter of 50.00 lowers the adjusted gross and the net; the dues only the net.
    EXPECT_EQ(NEWTYPES_YTDADJGROSS, incomes - 5000);
    EXPECT_EQ(NEWTYPES_YTDNET, incomes - 3000 - 5000 - 2000);
    EXPECT_EQ(NEWTYPES_GENYTD, 50000);
    EXPECT_EQ(NEWTYPES_GENHOURSYTD, 25000);
    // The built-in regular pay item carries its code's totals again.
    EXPECT_EQ((**GLOBALVARIABLES_FIRSTINCOME).ytdAmount, 50000);
    // Hours by anniversary year (from 1 March): the March and May checks,
    // not the one of last December.
    EXPECT_EQ((**Income(3)).ytdHours, 8000 + 2000);

    // The same check calculated again: no question, the rebuilt totals stay.
    PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
    EXPECT_EQ((**Income(0)).ytdAmount, 80000);
}

TEST_F(RewriteTotals, NoKeepsTheTotalsAsLoadedAndAsksOnce) {
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.alertButton(2);
    PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
    EXPECT_TRUE(user.finished());
    EXPECT_FALSE(DISKUTILS_REWRITECHECK);
    EXPECT_EQ((**Income(0)).ytdAmount, 90000 + 80000 + 11000);
    const std::size_t shown = platform::ShownAlerts().size();
    PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
    EXPECT_EQ(platform::ShownAlerts().size(), shown);
    // The pay run loads another check: the question comes again.
    DISKUTILS_CHECKEDREWRITE = false;
    user.alertButton(2);
    PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
    EXPECT_EQ(platform::ShownAlerts().size(), shown + 1);
}

// The tab may already show the next employee when the question comes: it
// names the employee and the date of the check it is about.
TEST_F(RewriteTotals, TheQuestionNamesTheEmployeeAndTheDateOfTheCheck) {
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.waitAlert().screenshot(testsupport::ScreensFolder("calc") + "/rewrite-question.png").alertButton(2);
    PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
    EXPECT_TRUE(user.finished());
    ASSERT_FALSE(platform::ShownAlerts().empty());
    const std::string date = utilities::ShortDateText(GLOBALVARIABLES_TODAYSDATE).utf8();
    ASSERT_EQ(date.size(), 8u);
    EXPECT_EQ(platform::ShownAlerts().back().texts[0],
              "Doe, Jane already has a check dated " + date +
                  " in the pay history.  Are you rewriting an earlier check?  If so, I'll have to reread in the Pay "
                  "History data and you may have to make an adjustment in the Vacation/Sick/Holiday calculator "
                  "module.");
}

TEST_F(RewriteTotals, NoCheckOfTheDayMeansNoQuestion) {
    GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = LongWord(platform::MacSeconds(2024, 6, 21));
    const std::size_t shown = platform::ShownAlerts().size();
    PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
    EXPECT_EQ(platform::ShownAlerts().size(), shown);
    EXPECT_FALSE(DISKUTILS_CHECKEDREWRITE) << "the search runs again at the next calculation";
    EXPECT_FALSE(CALCUTILS_NOTTODAY(LongWord(platform::MacSeconds(2024, 6, 21, 23, 59, 0))));
    EXPECT_TRUE(CALCUTILS_NOTTODAY(LongWord(platform::MacSeconds(2024, 6, 22))));
}

}  // namespace
