// Golden checks of the sample company that a new installation gets: each
// employee opened from the starting data and a whole check calculated through
// the 2026 tax tables, every line and total compared, and a second
// calculation of the same check giving the same lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "calc/CalcUtils.h"
#include "calc/ProcessPayrollUnit.h"
#include "company/DiskUtils.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "tests/calc/CheckFixture.h"
#include "tests/payrun/SampleCompanyFixture.h"

namespace {

using namespace checktest;

class SampleCompanyCheck : public payruntest::SampleCompanyFolders {
protected:
    void SetUp() override {
        SampleCompanyFolders::SetUp();
        if (HasFatalFailure()) return;
        // The pay run's dates: a check of Friday 11 December 2026.
        GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = LongWord(platform::MacSeconds(2026, 12, 11, 1, 1, 1));
    }

    void open(const char* file) {
        FSSpec spec{};
        spec.parID = GLOBALVARIABLES_ALTVREFS[1];
        spec.name = Str63(file);
        DISKUTILS_NEWOPENFILE(false, spec);
        ASSERT_TRUE(GLOBALVARIABLES_ISOPEN) << file;
        DISKUTILS_CHECKEDREWRITE = false;
    }
    static RecInMemHndl income(const char* title) {
        for (RecInMemHndl h = GLOBALVARIABLES_FIRSTINCOME; h; h = (**h).next)
            if ((**h).title.utf8() == title) return h;
        return nullptr;
    }

    struct Expected {
        const char* title;
        SmallInt kind, item;
        LongInt amount, hours, rate;
    };
    // Calculates the check twice and compares every line both times.
    void expectCheck(const std::vector<Expected>& expected, LongInt gross, LongInt adjustedGross, LongInt net,
                     const std::string& pairs) {
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "first calculation" : "second calculation");
            PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
            const std::vector<CheckLine> got = Lines();
            ASSERT_EQ(got.size(), expected.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                const Expected& e = expected[i];
                SCOPED_TRACE(e.title);
                EXPECT_EQ(got[i].title, e.title);
                EXPECT_EQ(got[i].kind, e.kind);
                EXPECT_EQ(got[i].item, e.item);
                EXPECT_EQ(got[i].amount, e.amount);
                EXPECT_EQ(got[i].hours, e.hours);
                EXPECT_EQ(got[i].rate, e.rate);
                EXPECT_EQ(got[i].diff1Amount + got[i].diff2Amount, 0);
            }
            EXPECT_EQ(PROCESSPAYROLLUNIT_RETURNGROSSPPU(), gross);
            EXPECT_EQ(SETPRINTUNIT_ADJGROSS, adjustedGross);
            EXPECT_EQ(SETPRINTUNIT_NETPAY, net);
            EXPECT_EQ(CheckWithholdingPairs(), pairs);
        }
    }
};

TEST_F(SampleCompanyCheck, SalariedMarriedBiweekly) {
    open("Lopez, Maria");
    // 2,100.00 biweekly, married filing jointly (W-4 2020 or later):
    // 54,600 - 12,900 = 41,700; (41,700 - 19,300) x 10% = 2,240 / 26 = 86.15.
    // Illinois: (54,600 - 2,925) x 4.95% / 26 = 98.38.
    expectCheck(
        {
            // The overtime rates of 80 hours a period: 1.5 and 2 x 26.25.
            {"Regular Pay", ytdGeneral, ytdCodeRegular, 210000, 80000, 2100000},
            {"Overtime", ytdGeneral, ytdCodeOvertime, 0, 0, 39380},
            {"Double Overtime", ytdGeneral, ytdCodeDoubleOvertime, 0, 0, 52500},
            {"Commission", ytdGeneral, ytdCodeCommission, 0, 0, 0},
            {"Bonus", ytdGeneral, ytdCodeBonus, 0, 0, 0},
            {"Federal Income Tax", ytdDeduction, 0, 8615, 0, 210000},
            {"Social Security", ytdDeduction, 2, 13020, 0, 210000},
            {"Medicare", ytdDeduction, 1, 3045, 0, 210000},
            {"Illinois Income Tax", ytdDeduction, 3, 9838, 0, 210000},
            {"FUTA", ytdEmployer, 0, 1260, 0, 210000},
            {"Medicare Match", ytdEmployer, 1, 3045, 0, 210000},
            {"Social Security Match", ytdEmployer, 2, 13020, 0, 210000},
            // Illinois unemployment, a new employer's 3.175%: 2,100.00 x 3.175% = 66.675.
            {"Illinois Unemployment", ytdEmployer, 3, 6668, 0, 210000},
        },
        210000, 210000, 210000 - 8615 - 13020 - 3045 - 9838,
        "F=86.15;S=98.38;O=13,020.00;M=3,045.00;Oy=0.00;My=0.00;");
}

TEST_F(SampleCompanyCheck, HourlyWithOvertime) {
    open("Carter, James");
    RecInMemHndl overtime = income("Overtime");
    ASSERT_NE(overtime, nullptr);
    (**overtime).entryValue = 5;  // 5 hours at 1.5 x 18.50 = 27.75
    // 40 x 18.50 + 5 x 27.75 = 878.75 weekly, single: 45,695 - 8,600 = 37,095:
    // 1,240 + 12% x 17,195 = 3,303.40 / 52 = 63.53.
    // Illinois: (45,695 - 2,925) x 4.95% / 52 = 40.71.
    expectCheck(
        {
            {"Regular Pay", ytdGeneral, ytdCodeRegular, 74000, 40000, 18500},
            {"Overtime", ytdGeneral, ytdCodeOvertime, 13875, 5000, 27750},
            {"Double Overtime", ytdGeneral, ytdCodeDoubleOvertime, 0, 0, 37000},
            {"Commission", ytdGeneral, ytdCodeCommission, 0, 0, 0},
            {"Bonus", ytdGeneral, ytdCodeBonus, 0, 0, 0},
            {"Federal Income Tax", ytdDeduction, 0, 6353, 0, 87875},
            {"Social Security", ytdDeduction, 2, 5448, 0, 87875},
            {"Medicare", ytdDeduction, 1, 1274, 0, 87875},
            {"Illinois Income Tax", ytdDeduction, 3, 4071, 0, 87875},
            {"FUTA", ytdEmployer, 0, 527, 0, 87875},
            {"Medicare Match", ytdEmployer, 1, 1274, 0, 87875},
            {"Social Security Match", ytdEmployer, 2, 5448, 0, 87875},
            {"Illinois Unemployment", ytdEmployer, 3, 2790, 0, 87875},
        },
        87875, 87875, 87875 - 6353 - 5448 - 1274 - 4071, "F=63.53;S=40.71;O=5,448.00;M=1,274.00;Oy=0.00;My=0.00;");
}

TEST_F(SampleCompanyCheck, ContractorPaidWithoutWithholding) {
    open("Shah, Priya");
    RecInMemHndl regular = income("Regular Pay");
    ASSERT_NE(regular, nullptr);
    (**regular).entryValue = 32.5;  // 32.5 hours at 65.00 this month
    expectCheck(
        {
            {"Regular Pay", ytdGeneral, ytdCodeRegular, 211250, 32500, 65000},
            {"Overtime", ytdGeneral, ytdCodeOvertime, 0, 0, 97500},
            {"Double Overtime", ytdGeneral, ytdCodeDoubleOvertime, 0, 0, 130000},
            {"Commission", ytdGeneral, ytdCodeCommission, 0, 0, 0},
            {"Bonus", ytdGeneral, ytdCodeBonus, 0, 0, 0},
        },
        211250, 211250, 211250, "F=0.00;S=0.00;O=0.00;M=0.00;Oy=0.00;My=0.00;");
}

}  // namespace
