// Rate updates: the strict reading of the typed rate, the recomputed amounts,
// and the update carried into the item, the employees, the posted checks from
// the cut-off day on and the contribution's liability register.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/V95Utilities.h"
#include "ledgers/LiabilityRegs.h"
#include "platform/Platform.h"
#include "platform/ScriptedUser.h"
#include "tests/support/Packed.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/KillAtEachStep.h"

namespace {

using namespace employeetest;

// ParseRate must take the whole text or refuse it: blanks around the number are dropped and a bare
// leading point is allowed, but a comma, a second point or a percent sign refuses the text instead
// of ending the number early. Both ends of the range count as rates, so 0 and 100 pass while -1
// and 100.01 do not.
TEST(RateText, OnlyPlainNumbersFrom0To100AreRates) {
    struct Case {
        const char* text;
        bool ok;
        double rate;
    };
    for (const Case& c : {Case{"2.7", true, 2.7}, Case{" 12.5 ", true, 12.5}, Case{"100", true, 100.0},
                          Case{"0", true, 0.0}, Case{".5", true, 0.5}, Case{"2,7", false, 0}, Case{"abc", false, 0},
                          Case{"", false, 0}, Case{"-1", false, 0}, Case{"100.01", false, 0}, Case{"1.2.3", false, 0},
                          Case{"2.7%", false, 0}}) {
        // Starts outside the accepted range, so an accepted text whose value was never written
        // fails the comparison below.
        double rate = -1.0;
        EXPECT_EQ(v95utilities::ParseRate(Str255(c.text), rate), c.ok) << c.text;
        // A refused text is checked for the refusal alone; what the output then holds is left
        // open.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(rate, c.rate) << c.text;
        }
    }
}

// Amounts are whole cents and the rate is a percentage of wages and tips added together. 100 cents
// at 12.5 % is 12.5, which becomes 13, and the negative wage mirrors it to -13. 100050 cents at
// 2.5 % is 2501.25, which becomes 2501.
TEST(RateAmount, WagesAndTipsAtTheRateRoundHalfAwayFromZero) {
    struct Case {
        LongInt wages, tips;
        double rate;
        LongInt amount;
    };
    for (const Case& c : {Case{100, 0, 12.5, 13}, Case{-100, 0, 12.5, -13}, Case{100050, 0, 2.5, 2501},
                          Case{0, 0, 5.0, 0}, Case{60, 40, 12.5, 13}})
        EXPECT_EQ(v95utilities::ContributionAmount(c.wages, c.tips, c.rate), c.amount) << c.wages << " @ " << c.rate;
}

// Names the employee's own file and, with ".RECS" added, the file of the posted checks.
constexpr const char* kAnn = "Ann Lee";

class RateUpdate : public EmployeeFixture {
protected:
    LongInt registers_ = 0;
    // Times in Mac seconds. The cut-off carries a time of 01:01:01 while the check of that day is
    // stamped 00:30:00, earlier than the cut-off itself. That check must still be recomputed, so
    // the update has to compare days, not seconds.
    LongWord cutOff_ = 0, dayBefore_ = 0, onDay_ = 0;

    // The order matters: the registers folder, the items, the employee and the posted checks must
    // be in place before the register is created, because its rows come from those checks.
    void SetUp() override {
        EmployeeFixture::SetUp();
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Registers", &registers_), noErr);
        GLOBALVARIABLES_ALTVREFS[2] = registers_;
        // The position in this list is the item's index: FUTA is 0 and SUTA is 1, which the
        // settings, the rows and the UpdateRate calls below rely on.
        WriteItems(kItemEmployer, {"FUTA", "SUTA"});
        OtherRecord futa{}, suta{};
        futa.kind = suta.kind = kItemEmployer;
        futa.itemIndex = 0;
        suta.itemIndex = 1;
        // These are the old rates behind the posted amounts: 1000.50 at 0.6 % gives 600 cents, and
        // at 2 % gives 2001 cents.
        futa.amount = 0.6;
        suta.amount = 2.0;
        WriteEmployee(kAnn, Employee("Ann Lee", 600.0, kPayWeekly, false), {futa, suta});
        WriteEmployeeList("Master List", {kAnn});
        cutOff_ = LongWord(platform::MacSeconds(2024, 3, 1, 1, 1, 1));
        dayBefore_ = LongWord(platform::MacSeconds(2024, 2, 29, 23, 0, 0));
        onDay_ = LongWord(platform::MacSeconds(2024, 3, 1, 0, 30, 0));
        // Wages of 1000.00 (hours field) and tips of 0.50 (rate field).
        WriteRecs(kAnn, {Check{dayBefore_, {Row(1, kItemEmployer, 2001, 100000, 50)}, 100},
                         Check{onDay_,
                               {Row(1, kItemEmployer, 2001, 100000, 50), Row(0, kItemEmployer, 600, 100000, 50),
                                Row(1, kItemDeduction, 77, 100000, 50)},
                               101}});
        // The SUTA register holds both checks' rows.
        ASSERT_TRUE(LIABILITYREGS_CREATEREGISTER(Str255("SUTA Payable"), kItemEmployer, 1, true));
    }
    // Reads the register from the start until a read fails or comes back short. An unopenable file
    // gives an empty list, which the size checks in the tests then catch.
    std::vector<LiabilityRegister> RegisterRows() {
        std::vector<LiabilityRegister> rows;
        SmallInt ref = 0;
        if (HOpenDF(0, registers_, "SUTA Payable", fsRdPerm, &ref) != noErr) return rows;
        for (;;) {
            LiabilityRegister r{};
            // Set afresh for each record, since the read call reports the bytes it got through the
            // same variable.
            LongInt count = sizeof r;
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &r, "LiabilityRegister") != noErr || count != LongInt(sizeof r))
                break;
            rows.push_back(r);
        }
        FSClose(ref);
        return rows;
    }
    // Takes the number of records from the file's length and returns them in file order: row 0
    // belongs to the check of the day before, rows 1 to 3 to the check of the cut-off day.
    std::vector<YTDRecord> HistoryRows() {
        std::vector<YTDRecord> rows;
        const Bytes b = DataForkBytes(std::string(kAnn) + ".RECS");
        SmallInt ref = 0;
        HOpenDF(0, emp_, std::string(kAnn) + ".RECS", fsRdPerm, &ref);
        for (std::size_t i = 0; i < b.size() / sizeof(YTDRecord); ++i) {
            YTDRecord r{};
            LongInt count = sizeof r;
            PAYROLLVARIABLES_ADJREAD(ref, &count, &r, "YTDRecord");
            rows.push_back(r);
        }
        FSClose(ref);
        return rows;
    }
};

TEST_F(RateUpdate, CarriesTheRateIntoEveryRecordAndTheRegisterFollows) {
    // Confirms that the register already held both checks before the update, so the row count
    // afterwards shows rows rewritten in place and not added.
    ASSERT_EQ(RegisterRows().size(), 2u);
    ASSERT_EQ(v95utilities::UpdateRate(1, 2.5, Str255("2.5"), cutOff_), noErr);

    IncWithRec item{};
    ASSERT_EQ(ReadItemRecord(kItemEmployer, 1, item), noErr);
    EXPECT_DOUBLE_EQ(item.amount, 2.5);
    EXPECT_DOUBLE_EQ(StoredSetting(emp_, kAnn, kItemEmployer, 1).amount, 2.5);
    // FUTA belongs to the same employee and the same kind of item, so this catches an update that
    // ignores the index.
    EXPECT_DOUBLE_EQ(StoredSetting(emp_, kAnn, kItemEmployer, 0).amount, 0.6);
    const std::vector<YTDRecord> rows = HistoryRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(Packed(rows[0].amount), 2001);  // posted the day before
    EXPECT_EQ(Packed(rows[1].amount), 2501);  // 100050 cents at 2.5 %
    EXPECT_EQ(Packed(rows[2].amount), 600);   // another contribution
    EXPECT_EQ(Packed(rows[3].amount), 77);    // a deduction of the same number
    // The register's row of the recomputed check and the balances follow.
    const std::vector<LiabilityRegister> reg = RegisterRows();
    ASSERT_EQ(reg.size(), 2u);
    EXPECT_EQ(Packed(reg[0].amount), 2001);
    EXPECT_EQ(Packed(reg[1].amount), 2501);
    // The balance runs on from row to row, so a changed amount must be carried into it: 2001 +
    // 2501 = 4502.
    EXPECT_EQ(Packed(reg[1].balance), 2001 + 2501);
}

// The process killed at any moment of the update: the next start puts every
// file back, so posted contributions are never recomputed while their
// register is not.
TEST_F(RateUpdate, AKillAtAnyDiskStepLeavesEveryFileAsBeforeOrAfter) {
    killtest::KillAtEveryStep(home(), "updating a contribution rate", [&] {
        return v95utilities::UpdateRate(1, 2.5, Str255("2.5"), cutOff_) == noErr;
    });
}

TEST_F(RateUpdate, AFailedWriteLeavesEveryFileAsItWas) {
    // The four files the update touches, taken before the first attempt. Later rounds compare with
    // these same bytes.
    const Bytes history = DataForkBytes(std::string(kAnn) + ".RECS");
    const Bytes employee = DataForkBytes(kAnn);
    const Bytes items = DataForkBytes(kEmployerContributionsName, items_);
    const Bytes reg = DataForkBytes("SUTA Payable", registers_);
    bool done = false;
    // Each round makes a later write fail. Once k is past the number of writes the update makes,
    // nothing fails and the loop ends; the limit of 200 stops a run that never succeeds.
    for (long k = 1; k < 200 && !done; ++k) {
        platform::test::FailNthWrite(k);
        done = v95utilities::UpdateRate(1, 2.5, Str255("2.5"), cutOff_) == noErr;
        // Switched off at once, so a pending failure cannot hit anything after the update.
        platform::test::FailNthWrite(0);
        if (done) break;
        // ASSERT and not EXPECT, because the next round starts from the files this one left.
        ASSERT_EQ(DataForkBytes(std::string(kAnn) + ".RECS"), history) << k;
        ASSERT_EQ(DataForkBytes(kAnn), employee) << k;
        ASSERT_EQ(DataForkBytes(kEmployerContributionsName, items_), items) << k;
        ASSERT_EQ(DataForkBytes("SUTA Payable", registers_), reg) << k;
    }
    EXPECT_TRUE(done);
}

// A rate that is no percentage from 0 to 100 is refused by name with its
// range; nothing is written.
TEST_F(RateUpdate, TheDialogRefusesARateWithACommaAndLetters) {
    const Bytes employee = DataForkBytes(kAnn);
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    const char* const typed[] = {"2,7", "abc", "200", "-1", ""};
    for (const char* rate : typed) {
        // Selects the whole text, so that what is typed next replaces the previous refused rate.
        // The dialog stays open after a refusal, which lets one run try all five.
        user.then([] { SelectDialogItemText(GetDialogFromWindow(FrontWindow()), 8, 0, 32767); });
        // An empty rate cannot be typed; deleting the selection leaves the field empty.
        if (*rate)
            user.type(rate);
        else
            user.key("backspace");
        user.clickItem(1).alertButton(1);
    }
    user.clickItem(2);
    // The script is queued beforehand because this call runs the dialog to its end.
    V95UTILITIES_UPDATERATES();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    std::vector<std::string> refusals;
    for (const platform::ShownAlert& a : platform::ShownAlerts())
        if (!a.texts.empty() && a.texts[0].rfind("The new rate", 0) == 0) refusals.push_back(a.texts[0]);
    std::vector<std::string> expected;
    for (const char* rate : typed)
        expected.push_back(std::string("The new rate \"") + rate +
                           "\" is not a number from 0.00 to 100.00.");
    // Comparing the whole lists also fixes the order and catches a missing or repeated refusal.
    EXPECT_EQ(refusals, expected);
    EXPECT_EQ(DataForkBytes(kAnn), employee);
}

// A cut-off date that is not on the calendar is refused: it never becomes
// another date that recomputes posted checks.
TEST_F(RateUpdate, TheDialogRefusesACutOffDateOffTheCalendar) {
    const Bytes history = DataForkBytes(std::string(kAnn) + ".RECS");
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    // A valid rate, so that the date is the sole reason for a refusal.
    user.type("2.5");
    // Month 0, February 30, day 0, month 13, and February 29 in 2027, which is not a leap year.
    for (const char* date : {"00/15/27", "02/30/26", "12/0/26", "13/1/26", "2/29/27"}) {
        // Selected again after the click, since a click in a text places the caret and would drop
        // the selection.
        user.then([] { SelectDialogItemText(GetDialogFromWindow(FrontWindow()), 10, 0, 32767); })
            .clickItem(10)
            .then([] { SelectDialogItemText(GetDialogFromWindow(FrontWindow()), 10, 0, 32767); })
            .type(date)
            .clickItem(1)
            .alertButton(1);
    }
    user.clickItem(2);
    V95UTILITIES_UPDATERATES();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    int refused = 0;
    for (const platform::ShownAlert& a : platform::ShownAlerts())
        if (!a.texts.empty() && a.texts[0].rfind("I can't read the date \"", 0) == 0 &&
            a.texts[0].find("\" you entered.  Please use the MM/DD/YY format.") != std::string::npos)
            ++refused;
    EXPECT_EQ(refused, 5);
    EXPECT_EQ(DataForkBytes(std::string(kAnn) + ".RECS"), history);
}

// OK in the dialog tells the rate written and what it was written into; a
// write that fails tells why nothing was, and nothing is changed.
TEST_F(RateUpdate, TheDialogTellsTheRateWrittenOrWhyNothingWas) {
    // The failing case comes first: it expects the old 2.0 still stored, which the successful case
    // then replaces with 2.5.
    const struct {
        long failWrite;  // 0: none
        const char* told;
        double stored;
    } cases[] = {
        {1, "The rate could not be updated", 2.0},
        {0,
         "The rate 2.5 % of \"SUTA\" was written: the payroll item, every employee's setting and the checks dated "
         "from 03/01/24 with their liability registers.",
         2.5},
    };
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        user.clear();
        user.popup(5, 2).type("2.5");
        // The failure is armed from within the script just before OK, so the count starts with the
        // writes that OK causes.
        user.then([] { SelectDialogItemText(GetDialogFromWindow(FrontWindow()), 10, 0, 32767); })
            .type("3/1/24")
            .then([&] { platform::test::FailNthWrite(c.failWrite); })
            .clickItem(1)
            .alertButton(1);
        V95UTILITIES_UPDATERATES();
        platform::test::FailNthWrite(0);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        ASSERT_FALSE(platform::ShownAlerts().empty());
        // rfind from position 0 tests for a beginning, so the failure case need not spell out the
        // reason that follows.
        EXPECT_EQ(platform::ShownAlerts().back().texts.at(0).rfind(c.told, 0), 0u)
            << platform::ShownAlerts().back().texts.at(0);
        EXPECT_DOUBLE_EQ(StoredSetting(emp_, kAnn, kItemEmployer, 1).amount, c.stored);
    }
}

}  // namespace
