// The tax-table file built for 2026: what it holds as the program walks it,
// and the taxes it computes through the payroll's client for employees set
// up as the published worked examples are.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "items/BitChecker.h"
#include "taxtables/RivodadiSupportPayroll.h"
#include "tests/taxtables/TaxFile2026.h"
#include "ui/Utilities.h"

namespace {

using taxtest::TaxFile2026;

// Tax-table item ids of the 2026 file.
enum : LongInt {
    kFederalIncomeTax = 1,
    kSocialSecurity = 2,
    kMedicare = 3,
    kFUTA = 4,
    kColoradoIncomeTax = 601,
    kColoradoUI = 602,
    kIllinoisIncomeTax = 1401,
    kIllinoisUI = 1402,
    kIndianaIncomeTax = 1501,
    kIndianaUI = 1502,
    kMichiganIncomeTax = 2301,
    kMichiganUI = 2302,
    kNorthCarolinaIncomeTax = 3401,
    kNorthCarolinaUI = 3402,
    kPennsylvaniaIncomeTax = 3901,
    kPennsylvaniaUI = 3902,
    kPennsylvaniaEmployeeUC = 3903,
};

constexpr LongInt kFederalType = 1 << dtFederal;
constexpr LongInt kStateType = 1 << dtState;
constexpr LongInt kSocialSecurityType = 1 << dtSocialSecurity;

struct TaxItemSummary {
    LongInt id;
    std::string name;
    SmallInt deductionType;  // -1 none
    SmallInt employerType;
};

std::vector<TaxItemSummary> Items(LongInt location) {
    std::vector<TaxItemSummary> out;
    RBTaxItemHndl list = nullptr;
    RBLocationReturnTaxItems(location, false, &list);
    for (RBTaxItemHndl i = list; i; i = (**i).next)
        out.push_back({(**i).taxItemID, (**i).displayName, (**i).deductionType, (**i).employerType});
    RBClearTaxList(&list);
    return out;
}

TEST_F(TaxFile2026, TheProgramStartsWithTheFileOfTheCurrentYear) {
    EXPECT_EQ(RBReturnRivodadiYear(), 2026);
    EXPECT_EQ(RBReturnRivodadiVersion(), 2026002);
    EXPECT_TRUE(RIVODADISUPPORT_CHECKRIVODADITAXYEAR(false, true));
    RBLongString copyright;
    RBReturnRivodadiCopyrightMessage(copyright);
    EXPECT_STREQ(copyright, "Tax tables for 2026, compiled from published public figures.");

    // The ten fixed federal holidays as observed in 2026, by the slots of
    // the holiday preferences (January, January, February, May, July,
    // September, October, November, November, December).
    Handle dates = NewHandleClear(64);
    ASSERT_TRUE(RBReturnHolidayDates(dates));
    const RBHolidayDatesRec& h = **reinterpret_cast<RBHolidayDatesRec**>(dates);
    const SmallInt days[15] = {1, 19, 16, 25, 3, 7, 12, 11, 26, 25, 0, 0, 0, 0, 0};
    for (int k = 0; k < 15; ++k) EXPECT_EQ(h.dates[k], days[k]) << "slot " << k + 1;
    EXPECT_EQ(h.count, 10);
    DisposeHandle(dates);

    // The file has no earned-income credit: none is computed.
    employee(3, "");
    EXPECT_EQ(RIVODADISUPPORT_CALCULATEEIC(1000.0, ""), 0);
}

TEST_F(TaxFile2026, FederalTaxesAndStatesAreWhereTheProgramLooksForThem) {
    // The federal location F is the first federal one; its taxes are on
    // F + 1 and the states below F + 1.
    LongInt f = RBReturnLocationFromStateID(RBReturnStateID("FE"));
    ASSERT_GT(f, 0);
    std::vector<TaxItemSummary> federal = Items(f + 1);
    ASSERT_EQ(federal.size(), 4u);
    EXPECT_EQ(federal[0].id, kFederalIncomeTax);
    EXPECT_EQ(federal[0].deductionType, 1);
    EXPECT_EQ(federal[0].employerType, -1);
    EXPECT_EQ(federal[1].id, kSocialSecurity);
    EXPECT_EQ(federal[1].deductionType, 2);
    EXPECT_EQ(federal[1].employerType, 2);
    EXPECT_EQ(federal[2].id, kMedicare);
    EXPECT_EQ(federal[2].deductionType, 3);
    EXPECT_EQ(federal[2].employerType, 3);
    EXPECT_EQ(federal[3].id, kFUTA);
    EXPECT_EQ(federal[3].deductionType, -1);
    EXPECT_EQ(federal[3].employerType, 1);
    EXPECT_TRUE(Items(f).empty());

    RBLocaleHndl states = nullptr;
    ASSERT_TRUE(RBReturnSubLocations(f + 1025, &states));
    std::vector<std::string> names;
    std::vector<LongInt> ids;
    for (RBLocaleHndl s = states; s; s = (**s).next) {
        names.push_back((**s).name);
        ids.push_back((**s).locationID);
    }
    RBClearLocationList(&states);
    EXPECT_EQ(names, (std::vector<std::string>{"Colorado", "Illinois", "Indiana", "Michigan", "North Carolina",
                                               "Pennsylvania"}));

    // Each state: its income tax (deduction sub-type 4) and its unemployment
    // insurance (employer sub-type 4, a rate each company sets); Pennsylvania
    // also the employee's unemployment contribution (sub-type 16).
    const struct {
        const char* abbreviation;
        LongInt incomeTax, unemployment;
    } kStates[] = {{"CO", kColoradoIncomeTax, kColoradoUI},     {"IL", kIllinoisIncomeTax, kIllinoisUI},
                   {"IN", kIndianaIncomeTax, kIndianaUI},       {"MI", kMichiganIncomeTax, kMichiganUI},
                   {"NC", kNorthCarolinaIncomeTax, kNorthCarolinaUI}, {"PA", kPennsylvaniaIncomeTax, kPennsylvaniaUI}};
    for (std::size_t k = 0; k < std::size(kStates); ++k) {
        const auto& s = kStates[k];
        LongInt location = RBReturnLocationFromStateID(RBReturnStateID(s.abbreviation));
        EXPECT_EQ(location, ids[k]) << s.abbreviation;
        std::vector<TaxItemSummary> items = Items(location);
        ASSERT_GE(items.size(), 2u) << s.abbreviation;
        EXPECT_EQ(items[0].id, s.incomeTax);
        EXPECT_EQ(items[0].deductionType, 4);
        EXPECT_EQ(items[1].id, s.unemployment);
        EXPECT_EQ(items[1].employerType, 4);
        EXPECT_EQ(items[1].deductionType, -1);
        EXPECT_TRUE(RBTaxItemCanBeChanged(s.unemployment)) << s.abbreviation;
        EXPECT_EQ(RBReturnStateIDFromRBItem(s.incomeTax), RBReturnStateID(s.abbreviation) - 2);
        EXPECT_TRUE(RBTaxItemIsSupported(s.incomeTax));
    }
    std::vector<TaxItemSummary> pa = Items(RBReturnLocationFromStateID(RBReturnStateID("PA")));
    ASSERT_EQ(pa.size(), 3u);
    EXPECT_EQ(pa[2].id, kPennsylvaniaEmployeeUC);
    EXPECT_EQ(pa[2].deductionType, 16);

    // Simple methods and who may change their rates.
    double rate = 0, limit = 0;
    ASSERT_TRUE(RBTaxReturnRateAndLimit(kSocialSecurity, true, &rate, &limit));
    EXPECT_DOUBLE_EQ(rate, 6.2);
    EXPECT_DOUBLE_EQ(limit, 184500.0);
    ASSERT_TRUE(RBTaxReturnRateAndLimit(kFUTA, false, &rate, &limit));
    EXPECT_DOUBLE_EQ(rate, 0.6);
    EXPECT_DOUBLE_EQ(limit, 7000.0);
    EXPECT_FALSE(RBTaxItemCanBeChanged(kSocialSecurity));
    EXPECT_FALSE(RBTaxItemCanBeChanged(kMedicare));
    EXPECT_FALSE(RBTaxItemCanBeChanged(kPennsylvaniaIncomeTax));
    EXPECT_TRUE(RBTaxItemCanBeChanged(kFUTA));
    EXPECT_FALSE(RBTaxItemCanBeChanged(kFederalIncomeTax));
}

TEST_F(TaxFile2026, TheFederalFilingStatusIsFSFEWithSingleMarriedAndHeadOfHousehold) {
    RBVarDefHndl defs = nullptr;
    ASSERT_TRUE(RBGetVariableDefinitions(kFederalIncomeTax, &defs));
    std::vector<std::string> names;
    RBVarDefHndl status = nullptr;
    for (RBVarDefHndl d = defs; d; d = (**d).next) {
        names.push_back((**d).name);
        if (std::strcmp((**d).title, "Filing Status") == 0) status = d;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"FSFE", "FFORM", "FSTWO", "FDEP", "FOTH", "FDED", "FXTRA"}));
    ASSERT_NE(status, nullptr);
    EXPECT_STREQ((**status).name, "FSFE");
    EXPECT_GT((**status).entryKind, 1);
    EXPECT_STREQ((**status).defaultValue, "1");
    std::vector<std::string> options;
    for (RBVarOptionHndl o = (**status).options; o; o = (**o).next) options.push_back((**o).title);
    EXPECT_EQ(options, (std::vector<std::string>{"Single or Married filing separately", "Married filing jointly",
                                                 "Head of household"}));
    RBClearVarDefList(&defs);

    // The states that ask for a filing status have one of their own.
    for (LongInt id : {kColoradoIncomeTax, kNorthCarolinaIncomeTax}) {
        ASSERT_TRUE(RBGetVariableDefinitions(id, &defs));
        EXPECT_STREQ((**defs).title, "Filing Status");
        EXPECT_STRNE((**defs).name, "FSFE");
        RBClearVarDefList(&defs);
    }
}

// One paycheck's tax of one item through the payroll's client, in cents.
struct PaycheckCase {
    const char* what;
    LongInt taxItem;
    bool deduction;
    SmallInt payPeriod;
    const char* config;  // the employee's tax configuration
    SmallInt claims;
    LongInt typeWord;
    double wages;
    double ytdWages;
    LongInt cents;       // the tax
    double taxedWages;   // the wages the engine taxed
};

class PaycheckTax : public TaxFile2026, public ::testing::WithParamInterface<PaycheckCase> {};

TEST_P(PaycheckTax, ComputesThePublishedAmount) {
    const PaycheckCase& c = GetParam();
    SCOPED_TRACE(c.what);
    employee(c.payPeriod, c.config);
    double wages = c.wages;
    bool rerun = true;
    double dollars = RIVODADISUPPORT_CALCULATEFROMRIVODADI(c.taxItem, c.deduction, wages, c.wages, c.ytdWages, c.typeWord,
                                                           c.claims, 0.0, RivodadiWithholdingPairs(0, 0, 0, 0, 0, 0),
                                                           rerun);
    EXPECT_EQ(UTILITIES_ROUND(dollars * 100.0), c.cents);
    EXPECT_DOUBLE_EQ(wages, c.taxedWages);
    EXPECT_FALSE(rerun);  // no tax of the file waits for the other withholdings
}

// Pay periods: 1 daily, 2 weekly, 3 biweekly, 4 semimonthly, 9 annually.
const PaycheckCase kPaychecks[] = {
    // The published worked examples.
    {"federal, W-4 2020 or later, single, biweekly 2,000.00", kFederalIncomeTax, true, 3, "FSFE=1;", 0, kFederalType,
     2000, 0, 15615, 2000},
    {"federal, W-4 2019 or earlier, single, 2 allowances, weekly 1,000.00", kFederalIncomeTax, true, 2,
     "FSFE=1;FFORM=2;", 2, kFederalType, 1000, 0, 7808, 1000},
    {"federal, W-4 2019 or earlier, married, 3 allowances, semimonthly 4,000.00", kFederalIncomeTax, true, 4,
     "FSFE=2;FFORM=2;", 3, kFederalType, 4000, 0, 29833, 4000},
    {"Illinois, one basic allowance, biweekly 2,000.00", kIllinoisIncomeTax, true, 3, "", 1, kStateType, 2000, 0, 9343,
     2000},
    {"Pennsylvania, biweekly 2,000.00", kPennsylvaniaIncomeTax, true, 3, "", 0, kStateType, 2000, 0, 6140, 2000},
    {"North Carolina, single, no allowances, biweekly 2,000.00", kNorthCarolinaIncomeTax, true, 3, "FSNC=1;", 0,
     kStateType, 2000, 0, 6023, 2000},
    // Further federal cases: (52,000 - 8,600) on the head-of-household table:
    // 1,770 + 12% x 10,150 = 2,988 / 26.
    {"federal, head of household, biweekly 2,000.00", kFederalIncomeTax, true, 3, "FSFE=3;", 0, kFederalType, 2000, 0,
     11492, 2000},
    // Step 2 box: no adjustment, 2,900 + 22% x 18,750 = 7,025 / 26.
    {"federal, single, Step 2 checked, biweekly 2,000.00", kFederalIncomeTax, true, 3, "FSFE=1;FSTWO=2;", 0,
     kFederalType, 2000, 0, 27019, 2000},
    // 104,000 + 5,200 - 1,300 - 12,900 = 95,000: 2,480 + 12% x 50,900 = 8,588;
    // less Step 3 2,000 = 6,588 / 26 = 253.38, plus Step 4(c) 10.00.
    {"federal, married, Steps 3, 4(a), 4(b) and 4(c), biweekly 4,000.00", kFederalIncomeTax, true, 3,
     "FSFE=2;FDEP=2000;FOTH=5200;FDED=1300;FXTRA=10;", 0, kFederalType, 4000, 0, 26338, 4000},
    {"federal, Step 3 above the tax", kFederalIncomeTax, true, 3, "FSFE=1;FDEP=9000;", 0, kFederalType, 2000, 0, 0,
     2000},
    {"federal, wages below the adjustment", kFederalIncomeTax, true, 3, "FSFE=1;", 0, kFederalType, 300, 0, 0, 300},
    // Daily pay counts 260 days: 52,000 - 8,600 gives 4,060 / 260.
    {"federal, single, daily 200.00", kFederalIncomeTax, true, 1, "FSFE=1;", 0, kFederalType, 200, 0, 1562, 200},
    {"federal, single, annually 100,000.00", kFederalIncomeTax, true, 9, "FSFE=1;", 0, kFederalType, 100000, 0,
     1317000, 100000},
    // States: (52,000 - 1,000 - 2 x 1,500) x 2.95%; (52,000 - 5,800) x 4.25%;
    // (52,000 - 10,000) x 4.40%; (52,000 - 19,125 - 2,500) x 3.99%.
    {"Indiana, one exemption, two dependents", kIndianaIncomeTax, true, 3, "INDEP=2;", 1, kStateType, 2000, 0, 5446,
     2000},
    {"Michigan, one exemption", kMichiganIncomeTax, true, 3, "", 1, kStateType, 2000, 0, 7552, 2000},
    {"Colorado, married filing jointly", kColoradoIncomeTax, true, 3, "FSCO=2;", 0, kStateType, 2000, 0, 7108, 2000},
    {"North Carolina, head of household, one allowance", kNorthCarolinaIncomeTax, true, 3, "FSNC=2;", 1, kStateType,
     2000, 0, 4661, 2000},
    {"Illinois, one basic and one additional allowance", kIllinoisIncomeTax, true, 3, "ILADD=1;", 1, kStateType, 2000,
     0, 9153, 2000},
    // Social Security across its wage base of 184,500.
    {"Social Security, employee, below the base", kSocialSecurity, true, 3, "", 0, kSocialSecurityType, 2000, 100000,
     12400, 2000},
    {"Social Security, employee, reaching the base", kSocialSecurity, true, 3, "", 0, kSocialSecurityType, 2000, 183500,
     6200, 1000},
    {"Social Security, employee, past the base", kSocialSecurity, true, 3, "", 0, kSocialSecurityType, 2000, 184500, 0,
     0},
    {"Social Security, employer, reaching the base", kSocialSecurity, false, 3, "", 0, 1 << ctSocialSecurity, 2000,
     183500, 6200, 1000},
    // Medicare: 1.45%, and for the employee 0.9% more above 200,000.
    {"Medicare, employee, below 200,000", kMedicare, true, 3, "", 0, 1 << dtMedicare, 2000, 100000, 2900, 2000},
    {"Medicare, employee, crossing 200,000", kMedicare, true, 3, "", 0, 1 << dtMedicare, 2000, 199000, 3800, 2000},
    {"Medicare, employee, above 200,000", kMedicare, true, 3, "", 0, 1 << dtMedicare, 2000, 250000, 4700, 2000},
    {"Medicare, employer, above 200,000", kMedicare, false, 3, "", 0, 1 << ctMedicare, 2000, 250000, 2900, 2000},
    // FUTA: 0.6% of the first 7,000.
    {"FUTA, reaching 7,000", kFUTA, false, 3, "", 0, 1 << ctFUTA, 2000, 6500, 300, 500},
    {"Pennsylvania employee unemployment, no limit", kPennsylvaniaEmployeeUC, true, 3, "", 0, 1 << dtUnemployment,
     2000, 500000, 140, 2000},
    // An unemployment insurance whose rate the company has not set yet.
    {"Illinois unemployment insurance, no company rate", kIllinoisUI, false, 3, "", 0, 1 << ctSUTA, 2000, 0, 0, 2000},
};

INSTANTIATE_TEST_SUITE_P(Tax2026, PaycheckTax, ::testing::ValuesIn(kPaychecks),
                         [](const ::testing::TestParamInfo<PaycheckCase>& p) {
                             return "Case" + std::to_string(p.index);
                         });

}  // namespace
