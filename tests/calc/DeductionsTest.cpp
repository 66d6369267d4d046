// Wage bases, the deductions' passes and the employer contributions.
#include <gtest/gtest.h>

#include <string>

#include "app/GlobalVariables.h"
#include "calc/ProcessPayrollUnit.h"
#include "taxtables/TaxServerRuntime.h"
#include "tests/calc/CheckFixture.h"

namespace {

using namespace checktest;

class Deductions : public CheckFixture {};

// ---- Wage bases ---------------------------------------------------------------------

TEST_F(Deductions, SheltersAndExcludedIncomesShapeEachItemsWages) {
    salary(0, 1000);
    RecInMemHndl shelter = deduction(0, "401k", Bits({dtPension}), Bits({mwNormal}), 100);
    relate(shelter, {{kItemDeduction, 1}});
    RecInMemHndl federal = deduction(1, "Federal", Bits({dtFederal}), Bits({mwGrossPercent}), 0);
    RecInMemHndl ss = deduction(2, "Social Security", Bits({dtSocialSecurity}), Bits({mwGrossPercent}), 0);
    calculate();
    EXPECT_EQ(V11ReturnApplicableWages(federal), 90000);
    EXPECT_EQ(V11ReturnApplicableWages(ss), 100000);
    EXPECT_EQ(V11ReturnApplicableWages(nullptr), 100000) << "nil: every income, no shelter";

    // An item whose list names an income leaves that income out.
    hourly(1, 10, 10, "Training");
    calculate();
    EXPECT_EQ(V11ReturnApplicableWages(ss), 110000);
    relate(ss, {{kItemIncome, 1}});
    EXPECT_EQ(V11ReturnApplicableWages(ss), 100000);

    // An employer item with bit 20 takes no shelter off; with bit 21 the
    // excluded incomes count all the same.
    RecInMemHndl match = employer(0, "Match", Bits({ctMisc}), Bits({mwGrossPercent, mwNoShelterReduces}), 0);
    relate(match, {{kItemIncome, 1}});
    RecInMemHndl sheltered = employer(1, "Other", Bits({ctMisc}), Bits({mwGrossPercent}), 0);
    // The check's lines share their items' lists: a list that changes is
    // seen by the lines of the next calculation.
    DisposeHandle((**shelter).relatedItems);
    (**shelter).relatedItems = List({{kItemDeduction, 1}, {kItemEmployer, 0}, {kItemEmployer, 1}});
    calculate();
    EXPECT_EQ(V11ReturnApplicableWages(match), 100000);
    EXPECT_EQ(V11ReturnApplicableWages(sheltered), 100000);
    (**match).rec.methodWord |= Bits({mwEveryIncomeCounts});
    EXPECT_EQ(V11ReturnApplicableWages(match), 110000);
}

TEST_F(Deductions, ReimbursementsAndBonusesInTheWages) {
    salary(0, 1000);
    add(kItemIncome, 1, "Mileage", Bits({itReimbursement}), Bits({mwNormal}), 50, 50);
    add(kItemIncome, 2, "Bonus", Bits({itBonus}), Bits({mwNormal}), 200, 200);
    RecInMemHndl item = deduction(0, "Dues", Bits({dtMisc}), Bits({mwGrossPercent}), 0);
    calculate();
    EXPECT_EQ(V11ReturnApplicableWages(item), 120000) << "no reimbursement";
    double bonus = -1;
    EXPECT_EQ(V11ReturnApplicableWagesNoBonus(item, bonus), 105000) << "the reimbursement counts, the bonus apart";
    EXPECT_DOUBLE_EQ(bonus, 200.0);
}

TEST_F(Deductions, WageLimits) {
    const struct {
        const char* what;
        LongInt methodWord;
        double limit, counted, wages;
        LongInt taxItem;
        LongInt expected;
    } cases[] = {
        {"yearly limit with room", Bits({mwUpperLimit, mwWageBase, mwLimitOption}), 7000, 6900, 300, -1, 10000},
        // The room left is 0.40, to the cent (not rounded to whole dollars).
        {"yearly limit with 0.40 left", Bits({mwUpperLimit, mwWageBase, mwLimitOption}), 7000, 6999.60, 300, -1, 40},
        {"yearly limit reached", Bits({mwUpperLimit, mwWageBase, mwLimitOption}), 7000, 7200, 300, -1, 0},
        {"limit per check", Bits({mwUpperLimit, mwWageBase}), 500, 0, 800, -1, 50000},
        {"below the limit per check", Bits({mwUpperLimit, mwWageBase}), 500, 0, 300, -1, 30000},
        {"a tax-table item's limit is the engine's", Bits({mwUpperLimit, mwWageBase}), 500, 0, 800, 3, 80000},
    };
    for (const auto& c : cases) {
        diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTINCOME);
        diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTWITHHOLDING);
        salary(0, c.wages);
        RecInMemHndl item = deduction(0, "Item", Bits({dtMisc}), c.methodWord, 0, c.limit);
        (**item).rec.extra = c.counted;
        (**item).rec.taxItemID = c.taxItem;
        PROCESSPAYROLLUNIT_KILLYEARTODATEHNDLS();
        PROCESSPAYROLLUNIT_CALCULATEINCOMES();
        EXPECT_EQ(V11ReturnApplicableWages(item), c.expected) << c.what;
    }
}

TEST_F(Deductions, SheltersLargerThanTheWagesLeaveNoNegativeWages) {
    salary(0, 100);
    RecInMemHndl shelter = deduction(0, "Plan", Bits({dtPension}), Bits({mwNormal}), 150);
    relate(shelter, {{kItemDeduction, 1}});
    RecInMemHndl federal = deduction(1, "Federal", Bits({dtFederal}), Bits({mwGrossPercent}), 10);
    calculate();
    EXPECT_EQ(V11ReturnApplicableWages(federal), 0);
    EXPECT_EQ(line(kItemDeduction, 1).amount, 0);
}

TEST_F(Deductions, TipsLeaveTheSocialSecurityWagesForTheLinesHours) {
    salary(0, 1000);
    add(kItemIncome, 1, "Tips", Bits({itTips}), Bits({11}), 0, 120);
    deduction(0, "Social Security", Bits({dtSocialSecurity}), Bits({mwGrossPercent}), 6.2);
    calculate();
    const CheckLine ss = line(kItemDeduction, 0);
    EXPECT_EQ(ss.rate, 100000);
    EXPECT_EQ(ss.hours, 12000);
    EXPECT_EQ(ss.amount, 6944);  // 6.2% of 1,120.00
}

// ---- Deduction methods, limits and passes -----------------------------------------------

struct DeductionCase {
    const char* what;
    LongInt typeWord, methodWord;
    double rate, limit, ytd;  // ytd: dollars deducted this year
    double gross;
    LongInt amount, rateField;
};

class DeductionMethods : public CheckFixture, public ::testing::WithParamInterface<DeductionCase> {};

TEST_P(DeductionMethods, OneDeduction) {
    const DeductionCase& c = GetParam();
    salary(0, c.gross);
    RecInMemHndl item = deduction(0, "Item", c.typeWord, c.methodWord, c.rate, c.limit);
    (**item).ytdAmount = LongInt(c.ytd * 100);
    calculate();
    const CheckLine l = line(kItemDeduction, 0);
    EXPECT_EQ(l.amount, c.amount) << c.what;
    EXPECT_EQ(l.rate, c.rateField) << c.what;
    EXPECT_EQ(SETPRINTUNIT_NETPAY, LongInt(c.gross * 100) - c.amount) << c.what;
}

const DeductionCase kDeductionCases[] = {
    {"fixed 25.00", Bits({dtMisc}), Bits({mwNormal}), 25, 0, 0, 1000, 2500, 100000},
    {"5% of the wages", Bits({dtMisc}), Bits({mwGrossPercent}), 5, 0, 0, 1000, 5000, 100000},
    {"fixed per wage dollar", Bits({dtMisc}), Bits({mwNormal, mwPerHour}), 0.01, 0, 0, 1000, 1000, 100000},
    {"nothing on no wages", Bits({dtMisc}), Bits({mwNormal, mwLowerLimit}), 25, 0, 0, 0, 0, 0},
    {"annual limit with room", Bits({dtMisc}), Bits({mwGrossPercent, mwUpperLimit, mwLimitOption}), 5, 500, 480, 1000,
     2000, 100000},
    {"annual limit passed", Bits({dtMisc}), Bits({mwGrossPercent, mwUpperLimit, mwLimitOption}), 5, 500, 520, 1000, 0,
     100000},
    {"limit per check", Bits({dtMisc}), Bits({mwNormal, mwUpperLimit}), 60, 40, 0, 1000, 4000, 100000},
    {"10% of the gross at most", Bits({dtMisc}), Bits({mwNormal, mwUpperLimit, mwLimitPercent}), 150, 10, 0, 800, 8000,
     80000},
    {"an advance is repaid up to its limit", Bits({dtAdvance}), Bits({mwNormal}), 150, 100, 0, 800, 10000, 80000},
    {"wage limit: the amount is not limited again", Bits({dtMisc}), Bits({mwGrossPercent, mwUpperLimit, mwWageBase}), 10,
     500, 0, 800, 5000, 50000},
};
INSTANTIATE_TEST_SUITE_P(Methods, DeductionMethods, ::testing::ValuesIn(kDeductionCases),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

TEST_F(Deductions, TheRateOfThisCheckWithBit20) {
    salary(0, 1000);
    RecInMemHndl stored = deduction(0, "Stored rate", Bits({dtMisc}), Bits({mwGrossPercent}), 5);
    RecInMemHndl entered = deduction(1, "This check's rate", Bits({dtMisc}), Bits({mwGrossPercent, mwNoShelterReduces}), 5);
    (**stored).entryValue = 2;
    (**entered).entryValue = 2;
    RecInMemHndl match = employer(0, "Match", Bits({ctMisc}), Bits({mwNormal, mwNoShelterReduces}), 40);
    (**match).entryValue = 15;
    calculate();
    EXPECT_EQ(line(kItemDeduction, 0).amount, 5000);
    EXPECT_EQ(line(kItemDeduction, 1).amount, 2000);
    EXPECT_EQ(line(kItemEmployer, 0).amount, 1500);
}

TEST_F(Deductions, PercentsOfTheIncomeTaxesComeAfterTheTaxes) {
    salary(0, 1500);
    // Listed before the tax it is a percent of.
    deduction(1, "Surcharge", Bits({dtMisc}), Bits({mwFederalPercent}), 1000);
    deduction(0, "Federal", Bits({dtFederal}), Bits({mwGrossPercent}), 10);
    deduction(2, "State surcharge", Bits({dtMisc}), Bits({mwStatePercent}), 500);
    deduction(3, "State", Bits({dtState}), Bits({mwNormal}), 40);
    calculate();
    EXPECT_EQ(line(kItemDeduction, 0).amount, 15000);
    EXPECT_EQ(line(kItemDeduction, 1).amount, 1500) << "1000 / 10000 of 150.00";
    EXPECT_EQ(line(kItemDeduction, 2).amount, 200) << "500 / 10000 of 40.00";
    const std::vector<CheckLine> l = lines();
    EXPECT_EQ(l.back().item, 2) << "the percents of the taxes have their lines last";
}

TEST_F(Deductions, PercentOfNetPayAndItsCap) {
    salary(0, 1000);
    deduction(0, "Dues", Bits({dtMisc}), Bits({mwNormal}), 200);
    RecInMemHndl net = deduction(1, "Savings", Bits({dtMisc}), Bits({mwNetPercent}), 10);
    (void)net;
    calculate();
    EXPECT_EQ(line(kItemDeduction, 1).amount, 8000) << "10% of the 800.00 left";
    EXPECT_EQ(SETPRINTUNIT_NETPAY, 72000);

    // A deduction capped at 25% of the net pay: 150.00 becomes 100.00 on a
    // net of 400.00, one of 60.00 stays.
    for (const auto& c : {std::pair<double, LongInt>{150, 10000}, {60, 6000}}) {
        DISKUTILS_DISPOSYTDS();
        diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTINCOME);
        diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTWITHHOLDING);
        salary(0, 400 + c.first);
        deduction(0, "Garnishment", Bits({dtGarnishment}),
                  Bits({mwNormal, mwUpperLimit, mwLimitOption, mwLimitPercent}), c.first, 25);
        calculate();
        EXPECT_EQ(line(kItemDeduction, 0).amount, c.second);
        EXPECT_EQ(SETPRINTUNIT_NETPAY, 40000 + LongInt(c.first * 100) - c.second);
    }
}

TEST_F(Deductions, ExemptionsExtraWithholdingAndBonusRates) {
    salary(0, 1000);
    add(kItemIncome, 1, "Bonus", Bits({itBonus}), Bits({mwNormal}), 500, 500);
    RecInMemHndl federal = deduction(0, "Federal", Bits({dtFederal}), Bits({mwGrossPercent}), 10);
    (**federal).rec.extra = 10;
    RecInMemHndl state = deduction(1, "State", Bits({dtState}), Bits({mwGrossPercent}), 5);
    calculate();
    EXPECT_EQ(line(kItemDeduction, 0).amount, 15000 + 1000) << "10% of 1,500.00 plus 10.00 extra";
    // The extra is in the net pay of the lines.
    EXPECT_EQ(SETPRINTUNIT_NETPAY, 150000 - 16000 - 7500);

    // Bonus wages at a flat rate: 22% federal and 4% state on the 500.00.
    employee().flags |= Bits({efFedBonusRate, efStateBonusRate});
    employee().fedBonusRate = 22;
    employee().stateBonusRate = 4;
    calculate();
    EXPECT_EQ(line(kItemDeduction, 0).amount, 10000 + 11000 + 1000);
    EXPECT_EQ(line(kItemDeduction, 0).rate, 150000);
    EXPECT_EQ(line(kItemDeduction, 1).amount, 5000 + 2000);

    // Exempt from federal income tax: only the extra withholding.
    employee().flags |= Bits({efExemptFederal});
    calculate();
    EXPECT_EQ(line(kItemDeduction, 0).amount, 1000);
    (void)state;
}

TEST_F(Deductions, AShelterLowersTheAdjustedGross) {
    salary(0, 1000);
    RecInMemHndl plan = deduction(0, "Plan", Bits({dtPension}), Bits({mwGrossPercent}), 4);
    relate(plan, {{kItemDeduction, 1}});
    deduction(1, "Dues", Bits({dtMisc}), Bits({mwNormal}), 10);
    calculate();
    EXPECT_EQ(SETPRINTUNIT_ADJGROSS, 100000 - 4000);
    EXPECT_EQ(SETPRINTUNIT_NETPAY, 100000 - 4000 - 1000);
}

TEST_F(Deductions, AFormulaWithoutATableIsNoAmount) {
    salary(0, 1000);
    RecInMemHndl formula = deduction(0, "County", Bits({dtLocal}), Bits({mwCode}), 0);
    (**formula).rec.table = PStr<32>("12");
    calculate();
    const CheckLine l = line(kItemDeduction, 0);
    EXPECT_EQ(l.amount, 0) << "never a negative deduction that raises net pay";
    EXPECT_EQ(l.hours, 0);
    EXPECT_EQ(SETPRINTUNIT_NETPAY, 100000);
    EXPECT_DOUBLE_EQ((**formula).entryUnits, 0.0);
}

// A state tax of the older tax calculator works on the year: the check's
// wages (A) and the federal tax taken so far on the check (F) are annualised,
// the tax worked out on the year and brought back to the check. For an
// employee paid more than 21,474,836.47 a year those yearly figures pass 32
// bits of cents and are taken whole.
TEST_F(Deductions, AnOlderCalculatorTaxWorksOnTheWholeYearOfALargePay) {
    constexpr SmallInt kBracketItem = 40, kOfFederalItem = 41;
    auto row = [](double upper, double subtract, double base, double multiplier) {
        LUTableRec r{};
        r.status = 1;  // single
        r.upper = upper;
        r.subtract = subtract;
        r.base = base;
        r.multiplier = multiplier;
        return r;
    };
    PayMethodRec brackets{};  // 5 % of the year's wages to 1,000,000.00, 8 % above
    brackets.kind = 4;
    ASSERT_NE(taxserver::AddTableItem(kBracketItem, 2, Str255("Bracket State"), Str255("BS"), &brackets,
                                      {row(1000000, 0, 0, 0.05), row(0, 1000000, 50000, 0.08)}, {}),
              nullptr);
    PayMethodRec ofFederal{};  // "Fr" % of the year's federal income tax
    ofFederal.kind = 2;
    ASSERT_NE(taxserver::AddTableItem(kOfFederalItem, 2, Str255("Of Federal State"), Str255("OF"), &ofFederal, {}, {}),
              nullptr);
    GLOBALVARIABLES_G_TAXCONFIGSTRING = Str255("Fr=10;");

    const struct {
        const char* what;
        double pay;  // a check, every two weeks
        SmallInt item;
        LongInt expected;
    } cases[] = {
        // (26,000,000.00 - 1,000,000.00) x 8 % + 50,000.00 = 2,050,000.00 a year.
        {"a year of 26,000,000.00 in the brackets", 1000000, kBracketItem, 7884615},
        // (13,000,000.00 - 1,000,000.00) x 8 % + 50,000.00 = 1,010,000.00 a year.
        {"a year of 13,000,000.00 in the brackets", 500000, kBracketItem, 3884615},
        // 37 % federal: 925,000.00 a check, 24,050,000.00 a year; 10 % of it.
        {"10 % of a year's federal tax of 24,050,000.00", 2500000, kOfFederalItem, 9250000},
        {"10 % of a year's federal tax of 9,620,000.00", 1000000, kOfFederalItem, 3700000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DISKUTILS_DISPOSYTDS();
        diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTINCOME);
        diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTWITHHOLDING);
        salary(0, c.pay);
        deduction(0, "Federal", Bits({dtFederal}), Bits({mwGrossPercent}), 37);
        RecInMemHndl state = deduction(1, "State", Bits({dtState}), Bits({mwCode}), 0);
        (**state).rec.table = PStr<32>(std::to_string(c.item));
        calculate();
        const CheckLine l = line(kItemDeduction, 1);
        EXPECT_EQ(l.amount, c.expected);
        EXPECT_EQ(l.rate, LongInt(c.pay * 100)) << "the check's wages";
    }
    GLOBALVARIABLES_G_TAXCONFIGSTRING = Str255();
    TAXSERVERRUNTIME_SHUTDOWNTAXSERVER();
}

TEST_F(Deductions, WithoutDeductionsTheNetIsTheIncomes) {
    salary(0, 1000);
    add(kItemIncome, 1, "Mileage", Bits({itReimbursement}), Bits({mwNormal}), 50, 50);
    calculate();
    EXPECT_EQ(lines().size(), 2u);
    EXPECT_EQ(SETPRINTUNIT_NETPAY, 105000);
}

// ---- Employer contributions ---------------------------------------------------------------

TEST_F(Deductions, EmployerContributions) {
    salary(0, 2000);
    deduction(0, "Federal", Bits({dtFederal}), Bits({mwNormal}), 150);
    employer(0, "Match", Bits({ctPension}), Bits({mwGrossPercent}), 3);
    employer(1, "Of federal", Bits({ctMisc}), Bits({mwFederalPercent}), 10);
    employer(2, "Of net", Bits({ctMisc}), Bits({mwNetPercent}), 10);
    calculate();
    const CheckLine match = line(kItemEmployer, 0);
    EXPECT_EQ(match.amount, 6000);
    EXPECT_EQ(match.rate, 200000);
    EXPECT_EQ(match.hours, 0);
    EXPECT_EQ(line(kItemEmployer, 1).amount, 1500) << "10% of the federal tax (the rate over 10000 of the cents)";
    EXPECT_EQ(line(kItemEmployer, 2).amount, 18500) << "10% of the net pay of 1,850.00";
    EXPECT_EQ(SETPRINTUNIT_NETPAY, 185000) << "employer lines never change the net pay";
}

TEST_F(Deductions, EmployerYearlyLimits) {
    const struct {
        double rate, contributed, wages;
        LongInt amount, wagesField;
    } cases[] = {
        {3, 6900, 5000, 10000, 333333},  // 150.00 computed, 100.00 left: the wages that give it
        {3, 7000, 5000, 0, 0},
        {0, 6900, 5000, 0, 500000},      // a rate of 0 computes nothing and never divides by it
    };
    for (const auto& c : cases) {
        DISKUTILS_DISPOSYTDS();
        diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTINCOME);
        diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTEMPLOYER);
        salary(0, c.wages);
        RecInMemHndl e = employer(0, "Plan", Bits({ctPension}), Bits({mwGrossPercent, mwUpperLimit, mwLimitOption}),
                                  c.rate, 7000);
        (**e).ytdAmount = LongInt(c.contributed * 100);
        calculate();
        EXPECT_EQ(line(kItemEmployer, 0).amount, c.amount) << c.rate << " " << c.contributed;
        EXPECT_EQ(line(kItemEmployer, 0).rate, c.wagesField) << c.rate << " " << c.contributed;
    }
    // A table-method contribution with a rate of 0 that exceeds the yearly limit.
    DISKUTILS_DISPOSYTDS();
    diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTEMPLOYER);
    RecInMemHndl fixed = employer(0, "Fixed", Bits({ctMisc}), Bits({mwPerHour, mwUpperLimit, mwLimitOption}), 0, 100);
    (**fixed).entryValue = 5;
    (**fixed).ytdAmount = 9000;
    hourly(1, 10, 40);
    calculate();
    EXPECT_EQ(line(kItemEmployer, 0).amount, 1000) << "200.00 limited to the 10.00 left";
    EXPECT_EQ(line(kItemEmployer, 0).rate, 4000) << "the hours stay the wages when the rate is 0";
}

}  // namespace
