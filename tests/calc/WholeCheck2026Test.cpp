// Whole checks through the 2026 tax-table file: the published worked examples
// come out to the cent through the whole calculation, with Social Security,
// Medicare and FUTA across their limits.
#include <gtest/gtest.h>

#include <string>

#include "calc/ProcessPayrollUnit.h"
#include "calc/V11CalcUtils.h"
#include "tests/calc/CheckFixture.h"
#include "tests/taxtables/TaxFile2026.h"
#include "ui/Utilities.h"

namespace {

using namespace checktest;

// Tax-table items of the 2026 file.
enum : LongInt {
    kFederalIncomeTax = 1,
    kSocialSecurity = 2,
    kMedicare = 3,
    kFUTA = 4,
    kColoradoIncomeTax = 601,
    kIllinoisIncomeTax = 1401,
    kIndianaIncomeTax = 1501,
    kMichiganIncomeTax = 2301,
    kNorthCarolinaIncomeTax = 3401,
    kPennsylvaniaIncomeTax = 3901,
};

// The 2026 file loaded as the program loads it, and an employee in memory
// whose taxes are the file's.
class WholeCheck2026 : public taxtest::TaxFile2026 {
protected:
    void SetUp() override {
        taxtest::TaxFile2026::SetUp();
        employee(kPayBiweekly, "FSFE=1;");
    }
    void TearDown() override {
        DISKUTILS_DISPOSYTDS();
        for (RecInMemHndl* chain :
             {&GLOBALVARIABLES_FIRSTINCOME, &GLOBALVARIABLES_FIRSTWITHHOLDING, &GLOBALVARIABLES_FIRSTEMPLOYER})
            diskutils::DisposeItemChain(*chain);
        taxtest::TaxFile2026::TearDown();
    }
    static NewRecord& master() { return **TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK); }

    static RecInMemHndl item(SmallInt kind, SmallInt index, const char* title, LongInt typeWord, LongInt methodWord,
                             double rate, LongInt taxItem, SmallInt claims = 0) {
        RecInMemHndl node = AddItem(kind, index, title, typeWord, methodWord, rate, rate);
        (**node).rec.taxItemID = taxItem;
        (**node).rec.claims = claims;
        return node;
    }
    static RecInMemHndl pay(double amount) {
        return item(kItemIncome, 0, "Salary", Bits({itSalary}), Bits({mwNormal}), amount, -1);
    }
    // The federal taxes of every employee: income tax, Social Security,
    // Medicare and their employer sides with FUTA.
    static void federalTaxes(SmallInt claims = 0) {
        item(kItemDeduction, 0, "Federal Income Tax", Bits({dtFederal}), Bits({mwCode}), 0, kFederalIncomeTax, claims);
        item(kItemDeduction, 1, "Social Security", Bits({dtSocialSecurity}), Bits({mwGrossPercent}), 0, kSocialSecurity);
        item(kItemDeduction, 2, "Medicare", Bits({dtMedicare}), Bits({mwGrossPercent}), 0, kMedicare);
        item(kItemEmployer, 0, "Social Security Match", Bits({ctSocialSecurity}), Bits({mwGrossPercent}), 0,
             kSocialSecurity);
        item(kItemEmployer, 1, "Medicare Match", Bits({ctMedicare}), Bits({mwGrossPercent}), 0, kMedicare);
        item(kItemEmployer, 2, "FUTA", Bits({ctFUTA}), Bits({mwGrossPercent}), 0, kFUTA);
    }
    static RecInMemHndl find(RecInMemHndl head, SmallInt index) {
        for (; head; head = (**head).next)
            if ((**head).rec.itemIndex == index) return head;
        return nullptr;
    }
    static CheckLine line(SmallInt kind, SmallInt index) { return LineOf(kind, index); }
    static void calculate() { PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false); }
};

TEST_F(WholeCheck2026, TheBiweeklyExampleWithIllinois) {
    pay(2000);
    federalTaxes();
    item(kItemDeduction, 3, "Illinois Income Tax", Bits({dtState}), Bits({mwCode}), 0, kIllinoisIncomeTax, 1);
    calculate();
    EXPECT_EQ(line(kItemDeduction, 0).amount, 15615);
    EXPECT_EQ(line(kItemDeduction, 0).rate, 200000);
    EXPECT_EQ(line(kItemDeduction, 1).amount, 12400);
    EXPECT_EQ(line(kItemDeduction, 2).amount, 2900);
    EXPECT_EQ(line(kItemDeduction, 3).amount, 9343);
    EXPECT_EQ(line(kItemEmployer, 0).amount, 12400);
    EXPECT_EQ(line(kItemEmployer, 1).amount, 2900);
    EXPECT_EQ(line(kItemEmployer, 2).amount, 1200);
    EXPECT_EQ(CheckWithholdingPairs(), "F=156.15;S=93.43;O=12,400.00;M=2,900.00;Oy=0.00;My=0.00;");
    EXPECT_EQ(SETPRINTUNIT_ADJGROSS, 200000);
    EXPECT_EQ(SETPRINTUNIT_NETPAY, 200000 - 15615 - 12400 - 2900 - 9343);
}

struct FederalCase {
    const char* what;
    SmallInt payPeriod;
    const char* config;
    SmallInt claims;
    double pay;
    LongInt federal;
};

class FederalExamples : public WholeCheck2026, public ::testing::WithParamInterface<FederalCase> {};

TEST_P(FederalExamples, ThroughTheWholeCheck) {
    const FederalCase& c = GetParam();
    employee(c.payPeriod, c.config);
    pay(c.pay);
    federalTaxes(c.claims);
    calculate();
    EXPECT_EQ(line(kItemDeduction, 0).amount, c.federal) << c.what;
    const LongInt ss = UTILITIES_ROUND(c.pay * 6.2);
    const LongInt medicare = UTILITIES_ROUND(c.pay * 1.45);
    EXPECT_EQ(SETPRINTUNIT_NETPAY, UTILITIES_ROUND(c.pay * 100) - c.federal - ss - medicare) << c.what;
}

const FederalCase kFederalCases[] = {
    {"W-4 2020 or later, single, biweekly 2,000.00", kPayBiweekly, "FSFE=1;", 0, 2000, 15615},
    {"W-4 2019 or earlier, single, 2 allowances, weekly 1,000.00", kPayWeekly, "FSFE=1;FFORM=2;", 2, 1000, 7808},
    {"W-4 2019 or earlier, married, 3 allowances, semimonthly 4,000.00", kPaySemimonthly, "FSFE=2;FFORM=2;", 3, 4000,
     29833},
};
INSTANTIATE_TEST_SUITE_P(Reference2026, FederalExamples, ::testing::ValuesIn(kFederalCases),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

// Each state's withholding through the whole check: the published examples,
// and for each state's formula a check whose tax comes to half a cent, which
// the law rounds up (the formulas' steps are exact decimals, rounded half up
// to the cent, whatever the binary value near them).
TEST_F(WholeCheck2026, StateExamples) {
    const struct {
        const char* what;
        LongInt taxItem;
        const char* config;
        SmallInt claims;
        SmallInt payPeriod;
        double pay;
        LongInt amount;
    } cases[] = {
        {"Pennsylvania", kPennsylvaniaIncomeTax, "", 0, kPayBiweekly, 2000, 6140},
        {"North Carolina, single", kNorthCarolinaIncomeTax, "FSNC=1;", 0, kPayBiweekly, 2000, 6023},
        {"Illinois, one allowance", kIllinoisIncomeTax, "", 1, kPayBiweekly, 2000, 9343},
        // 274,223.04 x 4.95 % = 13,574.04 a year (13,574.04048), 565.585 a period.
        {"Illinois, semimonthly 11,425.96", kIllinoisIncomeTax, "", 0, kPaySemimonthly, 11425.96, 56559},
        // 26,260.00 x 4.95 % = 1,299.87 a year, 49.995 a period.
        {"Illinois, half a cent", kIllinoisIncomeTax, "", 0, kPayBiweekly, 1010, 5000},
        // 2,050.00 x 3.07 % = 62.935.
        {"Pennsylvania, half a cent", kPennsylvaniaIncomeTax, "", 0, kPayBiweekly, 2050, 6294},
        // 13,200.00 x 3.99 % = 526.68 a year, 21.945 a period.
        {"North Carolina, half a cent", kNorthCarolinaIncomeTax, "FSNC=1;", 0, kPaySemimonthly, 1081.25, 2195},
        // 26,260.00 x 2.95 % = 774.67 a year, 29.795 a period.
        {"Indiana, half a cent", kIndianaIncomeTax, "", 0, kPayBiweekly, 1010, 2980},
        // 26,260.00 x 4.25 % = 1,116.05 a year, 42.925 a period.
        {"Michigan, half a cent", kMichiganIncomeTax, "", 0, kPayBiweekly, 1010, 4293},
        // 21,009.88 x 4.40 % = 924.43472, 924.43 a year, 35.555 a period (35.5552 unrounded).
        {"Colorado, half a cent", kColoradoIncomeTax, "FSCO=1;", 0, kPayBiweekly, 1000.38, 3556},
    };
    for (const auto& c : cases) {
        DISKUTILS_DISPOSYTDS();
        diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTINCOME);
        diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTWITHHOLDING);
        employee(c.payPeriod, c.config);
        pay(c.pay);
        item(kItemDeduction, 3, "State", Bits({dtState}), Bits({mwCode}), 0, c.taxItem, c.claims);
        calculate();
        EXPECT_EQ(line(kItemDeduction, 3).amount, c.amount) << c.what;
    }
}

TEST_F(WholeCheck2026, SocialSecurityMedicareAndFUTAAcrossTheirLimits) {
    const struct {
        const char* what;
        double ytdWages;
        LongInt ss, ssWages, medicare, medicareMatch, futa, futaWages;
    } cases[] = {
        {"early in the year", 0, 12400, 200000, 2900, 2900, 1200, 200000},
        {"FUTA reaches 7,000", 6500, 12400, 200000, 2900, 2900, 300, 50000},
        {"Social Security reaches 184,500", 183500, 6200, 100000, 2900, 2900, 0, 0},
        {"Medicare crosses 200,000: 0.9% more on the employee", 199000, 0, 0, 3800, 2900, 0, 0},
        {"above 200,000", 250000, 0, 0, 4700, 2900, 0, 0},
    };
    for (const auto& c : cases) {
        DISKUTILS_DISPOSYTDS();
        for (RecInMemHndl* chain :
             {&GLOBALVARIABLES_FIRSTINCOME, &GLOBALVARIABLES_FIRSTWITHHOLDING, &GLOBALVARIABLES_FIRSTEMPLOYER})
            diskutils::DisposeItemChain(*chain);
        pay(2000);
        federalTaxes();
        const LongInt ytd = UTILITIES_ROUND(c.ytdWages * 100);
        for (RecInMemHndl head : {GLOBALVARIABLES_FIRSTWITHHOLDING, GLOBALVARIABLES_FIRSTEMPLOYER})
            for (RecInMemHndl h = head; h; h = (**h).next) (**h).ytdWages = ytd;
        calculate();
        SCOPED_TRACE(c.what);
        EXPECT_EQ(line(kItemDeduction, 1).amount, c.ss);
        EXPECT_EQ(line(kItemDeduction, 1).rate, c.ssWages) << "the wages the engine taxed";
        EXPECT_EQ(line(kItemEmployer, 0).amount, c.ss);
        EXPECT_EQ(line(kItemDeduction, 2).amount, c.medicare);
        EXPECT_EQ(line(kItemEmployer, 1).amount, c.medicareMatch);
        EXPECT_EQ(line(kItemEmployer, 2).amount, c.futa);
        EXPECT_EQ(line(kItemEmployer, 2).rate, c.futaWages);
    }
}

// Tips (an income paid outside the check, method bit 11) near the Social
// Security wage base of 184,500: the line keeps the tips in its hours and the
// rest of the wages taxed in its rate; together they are the wages taxed,
// never negative, the same wages as on the employer's side. A year of
// checks, with the item's year-to-date wages gathered from its lines as
// loading and posting gather them, stops at the base.
TEST_F(WholeCheck2026, TipsNearTheSocialSecurityWageBase) {
    const struct {
        const char* what;
        double ytdWages;
        LongInt ss, ssWages, ssTips;
    } cases[] = {
        {"far below the base", 0, 9300, 100000, 50000},
        {"500.00 of room: the tips fill it", 184000, 3100, 0, 50000},
        {"700.00 of room", 183800, 4340, 20000, 50000},
        {"300.00 of room: only that much of the tips", 184200, 1860, 0, 30000},
        {"at the base: nothing, and nothing negative", 184500, 0, 0, 0},
    };
    auto build = [] {
        DISKUTILS_DISPOSYTDS();
        for (RecInMemHndl* chain :
             {&GLOBALVARIABLES_FIRSTINCOME, &GLOBALVARIABLES_FIRSTWITHHOLDING, &GLOBALVARIABLES_FIRSTEMPLOYER})
            diskutils::DisposeItemChain(*chain);
        pay(1000);
        item(kItemIncome, 1, "Tips", Bits({itTips}), Bits({11}), 500, -1);
        federalTaxes();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build();
        const LongInt ytd = UTILITIES_ROUND(c.ytdWages * 100);
        for (RecInMemHndl head : {GLOBALVARIABLES_FIRSTWITHHOLDING, GLOBALVARIABLES_FIRSTEMPLOYER})
            for (RecInMemHndl h = head; h; h = (**h).next) (**h).ytdWages = ytd;
        calculate();
        const CheckLine ss = line(kItemDeduction, 1), match = line(kItemEmployer, 0);
        EXPECT_EQ(ss.amount, c.ss);
        EXPECT_EQ(ss.rate, c.ssWages);
        EXPECT_EQ(ss.hours, c.ssTips);
        EXPECT_EQ(ss.rate + ss.hours, match.rate) << "both sides taxed the same wages";
        EXPECT_EQ(match.amount, c.ss);
    }

    // Biweekly checks of 1,500.00 (500.00 of it tips) and then some: the
    // year-to-date wages follow what each line says was taxed.
    build();
    LongInt withheld = 0, taxedWages = 0;
    for (int k = 0; k < 130; ++k) {
        calculate();
        YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD;
        for (; h; h = (**h).next) {
            const YTDRecord row = (**h).rec;
            if (row.kind != kItemDeduction || row.item != 1) continue;
            ASSERT_GE(row.rate, 0) << k;
            withheld += row.amount;
            taxedWages += diskutils::WagesOfRow(row);
            (**find(GLOBALVARIABLES_FIRSTWITHHOLDING, 1)).ytdWages += diskutils::WagesOfRow(row);
            (**find(GLOBALVARIABLES_FIRSTWITHHOLDING, 1)).ytdAmount += row.amount;
        }
    }
    EXPECT_EQ(taxedWages, 18450000);
    EXPECT_EQ(withheld, 1143900) << "6.2 % of the base, not a cent more";
}

// An income of the tips kind is reported tips whatever method its setting
// names ("Normal" as the clerk leaves it, or any plain method): its line is
// paid outside the check, never in net pay, and Social Security and Medicare
// carry it as their tips (the W-2's box 7 and the 941's line 5b are read from
// there); the federal wages hold it. Any other income on the same method is
// paid on the check. The sum of every withholding is taken off the 1,000.00
// of pay alone.
TEST_F(WholeCheck2026, ReportedTipsArePaidOutsideTheCheckWhateverTheMethod) {
    const struct {
        const char* what;
        LongInt typeWord, methodWord;
        bool tips;
    } cases[] = {
        {"tips, Normal", Bits({itTips}), Bits({mwNormal}), true},
        {"tips, paid outside the check", Bits({itTips}), Bits({11}), true},
        {"tips, plain method bit 14", Bits({itTips}), Bits({14}), true},
        {"tips, never in net pay", Bits({itTips}), Bits({15}), true},
        {"tips kind beside another kind", Bits({itTips, itCommission}), Bits({mwNormal}), true},
        {"commission, Normal", Bits({itCommission}), Bits({mwNormal}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DISKUTILS_DISPOSYTDS();
        for (RecInMemHndl* chain :
             {&GLOBALVARIABLES_FIRSTINCOME, &GLOBALVARIABLES_FIRSTWITHHOLDING, &GLOBALVARIABLES_FIRSTEMPLOYER})
            diskutils::DisposeItemChain(*chain);
        pay(1000);
        item(kItemIncome, 1, "Tips", c.typeWord, c.methodWord, 150, -1);
        federalTaxes();
        calculate();
        const YTDRecinMem* tipsLine = nullptr;
        LongInt withheld = 0;
        for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
            if ((**h).rec.kind == ytdDeduction) withheld += (**h).rec.amount;
            if ((**h).rec.kind != ytdDeduction && (**h).rec.kind != ytdEmployer && (**h).rec.item == 1) tipsLine = *h;
        }
        ASSERT_NE(tipsLine, nullptr);
        EXPECT_EQ(+tipsLine->rec.amount, 15000);
        const CheckLine federal = line(kItemDeduction, 0), ss = line(kItemDeduction, 1),
                        medicare = line(kItemDeduction, 2), match = line(kItemEmployer, 1);
        EXPECT_EQ(federal.rate, 115000) << "wages, tips and other compensation";
        EXPECT_EQ(ss.rate + ss.hours, 115000);
        EXPECT_EQ(medicare.rate + medicare.hours, 115000);
        EXPECT_EQ(match.rate, 115000);
        if (c.tips) {
            EXPECT_EQ(+tipsLine->rec.kind, +ytdIncomeNotPaid);
            EXPECT_TRUE((tipsLine->rec.empFlags >> 11) & 1);
            EXPECT_TRUE((tipsLine->itemMethodWord >> 11) & 1);
            EXPECT_EQ(ss.hours, 15000);
            EXPECT_EQ(medicare.hours, 15000);
            EXPECT_EQ(SETPRINTUNIT_NETPAY, 100000 - withheld) << "the tips are not paid on the check";
        } else {
            EXPECT_EQ(+tipsLine->rec.kind, +ytdIncome);
            EXPECT_EQ(+tipsLine->rec.empFlags, c.methodWord);
            EXPECT_EQ(ss.hours, 0);
            EXPECT_EQ(medicare.hours, 0);
            EXPECT_EQ(SETPRINTUNIT_NETPAY, 115000 - withheld);
        }
    }
}

// The engine's percents of the wages are exact and rounded once: Social
// Security (6.2 %) and Medicare (1.45 %) over a run of wages with half cents
// among them, on both sides, against the decimal product.
TEST_F(WholeCheck2026, SocialSecurityAndMedicareToTheCent) {
    int halves = 0;
    for (LongInt cents = 50; cents <= 40000; cents += 50) {
        DISKUTILS_DISPOSYTDS();
        for (RecInMemHndl* chain :
             {&GLOBALVARIABLES_FIRSTINCOME, &GLOBALVARIABLES_FIRSTWITHHOLDING, &GLOBALVARIABLES_FIRSTEMPLOYER})
            diskutils::DisposeItemChain(*chain);
        pay(cents / 100.0);
        federalTaxes();
        calculate();
        // cents × 62 / 1000 and cents × 145 / 10000, halves up.
        const LongInt ss = LongInt((int64_t(cents) * 62 * 2 + 1000) / 2000);
        const LongInt medicare = LongInt((int64_t(cents) * 145 * 2 + 10000) / 20000);
        if (int64_t(cents) * 62 % 1000 == 500 || int64_t(cents) * 145 % 10000 == 5000) ++halves;
        ASSERT_EQ(line(kItemDeduction, 1).amount, ss) << cents;
        ASSERT_EQ(line(kItemEmployer, 0).amount, ss) << cents;
        ASSERT_EQ(line(kItemDeduction, 2).amount, medicare) << cents;
        ASSERT_EQ(line(kItemEmployer, 1).amount, medicare) << cents;
    }
    EXPECT_GT(halves, 10);
}

TEST_F(WholeCheck2026, AShelterLowersTheFederalWagesButNotSocialSecurity) {
    pay(2000);
    federalTaxes();
    // A 100.00 pre-tax plan that shelters federal income tax only.
    RecInMemHndl plan = item(kItemDeduction, 4, "Plan", Bits({dtPension}), Bits({mwNormal}), 100, -1);
    (**plan).relatedItems = List({{kItemDeduction, 0}});
    (**plan).rec.exemptionID = 128;
    SortByShelters();  // as loading the employee does
    calculate();
    // (1,900 x 26 - 8,600) = 40,800: 1,240 + 12% x 20,900 = 3,748 / 26.
    EXPECT_EQ(line(kItemDeduction, 0).amount, 14415);
    EXPECT_EQ(line(kItemDeduction, 0).rate, 190000);
    EXPECT_EQ(line(kItemDeduction, 1).amount, 12400);
    EXPECT_EQ(SETPRINTUNIT_ADJGROSS, 190000);
}

}  // namespace
