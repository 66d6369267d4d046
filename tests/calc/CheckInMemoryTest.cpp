// The check in memory: the driver, the one rule by which lines are appended,
// the line chain's freeing, the gross and net of the lines, and the incomes.
#include <gtest/gtest.h>

#include "calc/ProcessPayrollUnit.h"
#include "tests/calc/CheckFixture.h"

namespace {

using namespace checktest;

class CheckInMemory : public CheckFixture {};

TEST_F(CheckInMemory, AnEmployeeWithoutItemsHasAnEmptyCheck) {
    calculate();
    EXPECT_EQ(GLOBALVARIABLES_FIRSTYTD, nullptr);
    EXPECT_EQ(SETPRINTUNIT_NETPAY, 0);
    EXPECT_EQ(SETPRINTUNIT_ADJGROSS, 0);
}

TEST_F(CheckInMemory, ASecondCalculationGivesTheSameLinesAndTotals) {
    hourly(0, 12.50, 40);
    RecInMemHndl shelter = deduction(0, "Pension", Bits({dtPension}), Bits({mwGrossPercent}), 5.0);
    relate(shelter, {{kItemDeduction, 1}});
    deduction(1, "Federal", Bits({dtFederal}), Bits({mwGrossPercent}), 10.0);
    employer(0, "Match", Bits({ctPension}), Bits({mwGrossPercent}), 3.0);
    calculate();
    const std::vector<CheckLine> first = lines();
    const LongInt net = SETPRINTUNIT_NETPAY, adjusted = SETPRINTUNIT_ADJGROSS;
    calculate();
    const std::vector<CheckLine> second = lines();
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i].title, first[i].title);
        EXPECT_EQ(second[i].amount, first[i].amount);
        EXPECT_EQ(second[i].rate, first[i].rate);
    }
    // 500.00 gross; pension 25.00 shelters federal: 10% of 475.00.
    EXPECT_EQ(line(kItemDeduction, 1).amount, 4750);
    EXPECT_EQ(net, 50000 - 2500 - 4750);
    EXPECT_EQ(SETPRINTUNIT_NETPAY, net);
    EXPECT_EQ(adjusted, 47500);
    EXPECT_EQ(SETPRINTUNIT_ADJGROSS, adjusted);
}

TEST_F(CheckInMemory, TheQuickRecalculationKeepsTheEditedIncomeLines) {
    hourly(0, 10.00, 40);
    deduction(0, "Dues", Bits({dtMisc}), Bits({mwGrossPercent}), 10.0);
    employer(0, "Match", Bits({ctMisc}), Bits({mwGrossPercent}), 1.0);
    calculate();
    // The user edits the income line; the pay run frees the other lines.
    (**GLOBALVARIABLES_FIRSTYTD).rec.amount = 60000;
    PROCESSPAYROLLUNIT_KILLYEARTODATECHNDLS();
    ASSERT_EQ(lines().size(), 1u);
    PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(true, true);
    const std::vector<CheckLine> l = lines();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].amount, 60000);
    EXPECT_EQ(l[1].amount, 6000);
    EXPECT_EQ(l[2].amount, 600);
    EXPECT_EQ(SETPRINTUNIT_NETPAY, 54000);
}

TEST_F(CheckInMemory, FreeingTheLinesAfterTheIncomes) {
    salary(0, 100);
    salary(1, 200);
    calculate();
    PROCESSPAYROLLUNIT_KILLYEARTODATECHNDLS();
    EXPECT_EQ(lines().size(), 2u) << "a chain of income lines only is kept whole";
    // A chain that begins with a deduction line is freed whole.
    DISKUTILS_DISPOSYTDS();
    deduction(0, "Dues", Bits({dtMisc}), Bits({mwNormal}), 5.0);
    diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTINCOME);
    calculate();
    ASSERT_EQ(lines().size(), 1u);
    PROCESSPAYROLLUNIT_KILLYEARTODATECHNDLS();
    EXPECT_EQ(GLOBALVARIABLES_FIRSTYTD, nullptr);
    PROCESSPAYROLLUNIT_KILLYEARTODATECHNDLS();  // an empty chain stays empty
    EXPECT_EQ(GLOBALVARIABLES_FIRSTYTD, nullptr);
}

TEST_F(CheckInMemory, DifferentialAmountsAreCutToTheCent) {
    const struct {
        LongInt rate, hours, amount;
    } cases[] = {
        {150, 2500, 375},    // 1.50 an hour for 2.5 hours
        {333, 1000, 333},    // no binary fraction may cut a whole cent off
        {333, 2999, 998},    // 9.98667 is cut down, not rounded
        {-150, 2500, -375},  // toward zero
    };
    for (const auto& c : cases) {
        DISKUTILS_DISPOSYTDS();
        diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTINCOME);
        RecInMemHndl i = hourly(0, 10.00, 8);
        (**i).diff1On = true;
        (**i).diff1Rate = c.rate;
        (**i).diff1Hours = c.hours;
        (**i).diff2On = false;
        (**i).diff2Rate = 999;
        (**i).diff2Hours = 1000;
        calculate();
        const CheckLine l = line(kItemIncome, 0);
        EXPECT_EQ(l.diff1Amount, c.amount) << c.rate << " x " << c.hours;
        EXPECT_EQ(l.diff1Hours, c.hours);
        EXPECT_EQ(l.diff2Amount, 0) << "a differential that is off adds nothing";
        EXPECT_EQ(PROCESSPAYROLLUNIT_RETURNGROSSPPU(), 8000 + c.amount);
    }
}

TEST_F(CheckInMemory, AReimbursementCountsInNetPayButNotInGross) {
    salary(0, 1000);
    add(kItemIncome, 1, "Mileage", Bits({itReimbursement}), Bits({mwNormal}), 50, 50);
    calculate();
    EXPECT_EQ(PROCESSPAYROLLUNIT_RETURNGROSSPPU(), 100000);
    EXPECT_EQ(SETPRINTUNIT_NETPAY, 105000);
    EXPECT_EQ(CheckNetPayOfLines(), 105000);
}

// ---- Incomes ---------------------------------------------------------------------------

TEST_F(CheckInMemory, IncomeLinesByMethod) {
    hourly(0, 12.50, 40);
    salary(1, 2000, 80);
    // A built-in pay line keeps its own kind and code.
    RecInMemHndl regular = add(kItemGeneral, ytdCodeOvertime, "Overtime", Bits({itHourly}), Bits({mwNormal}), 27.75, 2);
    (void)regular;
    add(kItemIncome, 2, "Tips", Bits({itTips}), Bits({11}), 0, 35);
    add(kItemIncome, 3, "Allowance", Bits({itCommission}), Bits({15}), 0, 20);
    calculate();
    const CheckLine h = line(kItemIncome, 0);
    EXPECT_EQ(h.amount, 50000);
    EXPECT_EQ(h.hours, 40000);
    EXPECT_EQ(h.rate, 12500);
    const CheckLine s = line(kItemIncome, 1);
    EXPECT_EQ(s.amount, 200000);
    EXPECT_EQ(s.hours, 80000);
    EXPECT_EQ(s.rate, 2000000);
    const CheckLine o = line(kItemGeneral, ytdCodeOvertime);
    EXPECT_EQ(o.amount, 5550);
    EXPECT_EQ(o.hours, 2000);
    // Incomes paid outside the check: line kind 4, out of the net pay.
    EXPECT_EQ(line(ytdIncomeNotPaid, 2).amount, 3500);
    EXPECT_EQ(line(ytdIncomeNotPaid, 3).amount, 2000);
    EXPECT_EQ(SETPRINTUNIT_NETPAY, 50000 + 200000 + 5550 + 3500 - 3500);
}

TEST_F(CheckInMemory, MinimumsAreToppedUpAfterTheOtherIncomes) {
    const struct {
        double minimumPay, minimumPerHour, earned, hours;
        LongInt payLine, perHourLine;
    } cases[] = {
        {500, 0, 450, 0, 5000, 0},
        {500, 0, 600, 0, 0, 0},
        {0, 10, 350, 40, 0, 5000},
        // The minimum pay counts toward the minimum per hour after it.
        {400, 10, 350, 40, 5000, 0},
    };
    for (const auto& c : cases) {
        DISKUTILS_DISPOSYTDS();
        diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTINCOME);
        // Listed first in the employee's file, the minimums still end last.
        if (c.minimumPay > 0) add(kItemIncome, 5, "Minimum", Bits({itMinimumPay}), Bits({mwNormal}), c.minimumPay, 0);
        if (c.minimumPerHour > 0)
            add(kItemIncome, 6, "Minimum/hr", Bits({itMinimumPerHour}), Bits({mwNormal}), c.minimumPerHour, 0);
        hourly(0, c.hours > 0 ? c.earned / c.hours : c.earned, c.hours > 0 ? c.hours : 1);
        calculate();
        const std::vector<CheckLine> l = lines();
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(l[0].kind, ytdIncome) << "ordinary incomes first";
        if (c.minimumPay > 0) {
            EXPECT_EQ(line(5, 5).amount, c.payLine);
        }
        if (c.minimumPerHour > 0) {
            EXPECT_EQ(line(5, 6).amount, c.perHourLine);
        }
    }
}

TEST_F(CheckInMemory, HoursCountLeavesOutExcludedIncomes) {
    hourly(0, 10, 40);
    hourly(1, 10, 5, "Training");
    calculate();
    RecInMemHndl perHour = deduction(0, "Union", Bits({dtMisc}), Bits({mwPerHour}), 0.25);
    EXPECT_DOUBLE_EQ(PROCESSPAYROLLUNIT_GETHOURSCOUNT(perHour), 45.0);
    relate(perHour, {{kItemIncome, 1}});
    EXPECT_DOUBLE_EQ(PROCESSPAYROLLUNIT_GETHOURSCOUNT(perHour), 40.0);
    calculate();
    EXPECT_EQ(line(kItemDeduction, 0).amount, 1000);
    EXPECT_EQ(line(kItemDeduction, 0).rate, 4000) << "the wages field holds the hours";
}

}  // namespace
