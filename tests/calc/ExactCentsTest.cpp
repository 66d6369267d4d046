// Products that end in cents come out as the exact decimal product rounded
// once, halves away from zero: percents of the wages, rates times hours, the
// percents of the net pay and of the income taxes, through the calculation,
// compared with a computation on the decimal texts themselves.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "calc/CalcUtils.h"
#include "calc/MoneyMath.h"
#include "calc/ProcessPayrollUnit.h"
#include "tests/calc/CheckFixture.h"

namespace {

using namespace checktest;

// A decimal text as digits and places: "7.5" is 75 and 1.
struct Exact {
    int64_t digits = 0;
    int places = 0;
};
Exact Parse(const std::string& text) {
    Exact e;
    bool after = false;
    for (char c : text) {
        if (c == '.') {
            after = true;
            continue;
        }
        e.digits = e.digits * 10 + (c - '0');
        if (after) ++e.places;
    }
    return e;
}
int64_t Power(int n) {
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}
// numerator ÷ denominator, both positive, halves up.
int64_t HalfUp(int64_t numerator, int64_t denominator) { return (2 * numerator + denominator) / (2 * denominator); }
// The cents of a × b × 10^shift for decimal texts a and b.
int64_t DecimalCents(const std::string& a, const std::string& b, int shift) {
    const Exact x = Parse(a), y = Parse(b);
    const int places = x.places + y.places - 2 - shift;  // the product's places beyond the cent
    const int64_t product = x.digits * y.digits;
    return places >= 0 ? HalfUp(product, Power(places)) : product * Power(-places);
}
std::string CentsText(int cents) {
    std::string s = std::to_string(cents / 100) + ".";
    if (cents % 100 < 10) s += "0";
    return s + std::to_string(cents % 100);
}

const char* const kRates[] = {"7.5", "6.2", "1.45", "0.5", "2.25", "12.345", "3.3333", "1.005", "0.125", "15.5", "0.6",
                              "4.95"};

class ExactCents : public CheckFixture {
protected:
    void SetUp() override {
        CheckFixture::SetUp();
        DISKUTILS_CHECKEDREWRITE = true;  // no pay history to ask about
    }
    void reset() {
        DISKUTILS_DISPOSYTDS();
        for (RecInMemHndl* chain :
             {&GLOBALVARIABLES_FIRSTINCOME, &GLOBALVARIABLES_FIRSTWITHHOLDING, &GLOBALVARIABLES_FIRSTEMPLOYER})
            diskutils::DisposeItemChain(*chain);
    }
};

// The cases named in the report: 7.5 % of 13.40 is 1.005, and 1.005 an hour
// for one hour is 1.005; both are 1.01.
TEST_F(ExactCents, HalfACentRoundsUp) {
    salary(0, 13.40);
    deduction(0, "Plan", Bits({dtMisc}), Bits({mwGrossPercent}), 7.5);
    employer(0, "Match", Bits({ctMisc}), Bits({mwGrossPercent}), 7.5);
    calculate();
    EXPECT_EQ(line(kItemDeduction, 0).amount, 101);
    EXPECT_EQ(line(kItemEmployer, 0).amount, 101);
    reset();
    hourly(0, 1.005, 1);
    calculate();
    EXPECT_EQ(line(kItemIncome, 0).amount, 101);
}

// A percent of the wages (deduction and employer item), over every rate of
// the table and a run of wages with many half cents among them.
TEST_F(ExactCents, PercentsOfTheWagesAgreeWithTheDecimalProduct) {
    int halves = 0;
    for (const char* rate : kRates) {
        for (int cents = 1; cents <= 4000; cents += 13) {
            reset();
            const std::string wages = CentsText(cents);
            salary(0, std::stod(wages));
            deduction(0, "Plan", Bits({dtMisc}), Bits({mwGrossPercent}), std::stod(rate));
            employer(0, "Match", Bits({ctMisc}), Bits({mwGrossPercent}), std::stod(rate));
            calculate();
            const int64_t expected = DecimalCents(wages, rate, -2);
            const Exact r = Parse(rate);
            const int64_t unit = 100 * Power(r.places);  // one cent of the product
            if ((int64_t(cents) * r.digits) % unit * 2 == unit) ++halves;
            ASSERT_EQ(line(kItemDeduction, 0).amount, expected) << rate << " % of " << wages;
            ASSERT_EQ(line(kItemEmployer, 0).amount, expected) << rate << " % of " << wages;
        }
    }
    EXPECT_GT(halves, 10) << "the table holds half cents";
}

// Rates times hours of an hourly income.
TEST_F(ExactCents, RatesTimesHoursAgreeWithTheDecimalProduct) {
    const char* const hours[] = {"1", "0.5", "2.25", "7", "0.333", "13.5", "40", "0.1", "3.7"};
    for (const char* rate : kRates) {
        for (const char* h : hours) {
            reset();
            hourly(0, std::stod(rate), std::stod(h));
            calculate();
            ASSERT_EQ(line(kItemIncome, 0).amount, DecimalCents(rate, h, 0)) << rate << " x " << h;
        }
    }
}

// The percents of the net pay and of the federal income tax, and a fixed
// amount per hour.
TEST_F(ExactCents, PercentsOfTheNetAndOfTheTaxAndAmountsPerHour) {
    salary(0, 13.40);
    deduction(0, "Federal", Bits({dtFederal}), Bits({mwNormal}), 13.40);
    deduction(1, "Of the tax", Bits({dtMisc}), Bits({mwFederalPercent}), 750);  // 7.5 %
    calculate();
    EXPECT_EQ(line(kItemDeduction, 1).amount, 101);
    reset();
    salary(0, 26.80);
    deduction(0, "Half", Bits({dtMisc}), Bits({mwNormal}), 13.40);
    RecInMemHndl net = deduction(1, "Of the net", Bits({dtMisc}), Bits({mwNetPercent}), 0);
    (**net).entryValue = 7.5;
    calculate();
    EXPECT_EQ(line(kItemDeduction, 1).amount, 101);
    reset();
    hourly(0, 10, 1.005);
    RecInMemHndl perHour = deduction(0, "Per hour", Bits({dtMisc}), Bits({mwPerHour}), 0);
    (**perHour).entryValue = 1;
    calculate();
    EXPECT_EQ(line(kItemDeduction, 0).amount, 101) << "1.005 hours at 1.00";
}

// The minimum per hour: 10.05 an hour for 1.5 hours requires 15.075; with
// 1.50 earned the line tops up 13.575, which is 13.58.
TEST_F(ExactCents, TheMinimumPerHourIsExact) {
    hourly(0, 1, 1.5);
    add(kItemIncome, 1, "Minimum", Bits({itMinimumPerHour}), Bits({mwNormal}), 10.05);
    calculate();
    EXPECT_EQ(line(5, 1).amount, 1358);
    EXPECT_EQ(MinimumPerHourShortfall(1005, 1500, 150), 1358) << "the quick recalculation's routine";
    EXPECT_EQ(MinimumPerHourShortfall(1005, 1500, 1508), 0);
}

// The routine itself: products, quotients and halves below zero.
TEST(MoneyMath, ProductsAndQuotientsRoundOnce) {
    const struct {
        double a, b;
        int places;
        LongInt cents;
    } products[] = {
        {13.40, 7.5, -2, 101}, {1.005, 1, 0, 101},     {-13.40, 7.5, -2, -101}, {2.675, 1, 0, 268},
        {0.125, 1, 0, 13},     {1e-9, 1, 0, 0},        {100, 0.015, 0, 150},    {3e10, 1, 0, 2147483647},
        {0.07, 3, 0, 21},      {1.15, 7, 0, 805},
    };
    for (const auto& p : products) EXPECT_EQ(money::ProductCents(p.a, p.b, p.places), p.cents) << p.a << " x " << p.b;
    EXPECT_EQ(money::QuotientCents(100, 3, 2), 333333);  // the wages that give 100.00 at 3 %
    EXPECT_EQ(money::QuotientCents(0.01, 2), 1);          // half a cent
    EXPECT_EQ(money::QuotientCents(5, 0), 0);
    EXPECT_EQ(money::CentsOf(1.005), 101);
    EXPECT_EQ(money::RoundedQuotient(-5, 10), -1);
}

}  // namespace
