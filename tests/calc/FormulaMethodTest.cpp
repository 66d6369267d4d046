// The formula (code) method: the variables handed to the older tax
// calculator (the check's annualised taxes, the table's option
// substitutions, the state exemption and credit rule) and the annualising.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalVariables.h"
#include "calc/CalcUtils.h"
#include "company/DiskUtils.h"
#include "platform/Memory.h"
#include "taxtables/TaxServerRuntime.h"
#include "tests/support/ScratchHome.h"

namespace {

using Vars = std::vector<std::pair<std::string, std::string>>;

Vars ListOf(CalcVarsHndl vars) {
    Vars out;
    for (CalcVarsHndl v = vars; v != nullptr; v = (**v).next)
        out.emplace_back(Str255((**v).name).utf8(), Str255((**v).value).utf8());
    return out;
}

class FormulaMethod : public ScratchHome {
protected:
    CalcVarsHndl vars_ = nullptr;
    std::vector<Handle> owned_;

    void SetUp() override {
        ScratchHome::SetUp();
        GLOBALVARIABLES_MAINBLOCK = NewHandleClear(sizeof(NewRecord));
        employee(kPayWeekly);
    }
    void TearDown() override {
        TAXSERVERRUNTIME_SHUTDOWNTAXSERVER();
        TAXSERVERRUNTIME_KILLCALCHANDLES(vars_);
        for (Handle h : owned_) DisposeHandle(h);
        GLOBALVARIABLES_FIRSTYTD = nullptr;
        if (GLOBALVARIABLES_MAINBLOCK) DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
        GLOBALVARIABLES_MAINBLOCK = nullptr;
        ScratchHome::TearDown();
    }

    void employee(SmallInt period) { (**TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK)).payPeriod = period; }

    // Appends a line to the check in memory.
    void line(SmallInt kind, LongInt cents, LongInt typeWord) {
        Handle h = NewHandleClear(sizeof(YTDRecinMem));
        owned_.push_back(h);
        YTDRecInMemHndl l = TypedHandle<YTDRecinMem>(h);
        (**l).rec.kind = kind;
        (**l).rec.amount = cents;
        (**l).rec.typeWord = typeWord;
        (**l).itemTypeWord = typeWord;
        YTDRecInMemHndl* at = &GLOBALVARIABLES_FIRSTYTD;
        while (*at != nullptr) at = &(***at).next;
        *at = l;
    }

    // An item of the older calculator whose formula gives `formula` (dollars, annual).
    static void tableItem(SmallInt number, SmallInt level, const char* formula) {
        PayMethodRec method{};
        method.kind = 5;
        method.calcFormula = Str255(formula);
        ASSERT_NE(taxserver::AddTableItem(number, level, Str255("Item"), Str255("XX"), &method, {}, {}), nullptr);
    }
    RecInMemHndl formulaItem(const char* tableName, LongInt typeWord, SmallInt claims = 0) {
        Handle h = NewHandleClear(sizeof(RecInMem));
        owned_.push_back(h);
        RecInMemHndl item = TypedHandle<RecInMem>(h);
        (**item).rec.table = PStr<32>(tableName);
        (**item).rec.typeWord = typeWord;
        (**item).rec.claims = claims;
        return item;
    }
    static double compute(RecInMemHndl item, double amount) {
        double spare = 0;
        return CALCUTILS_CALCCODESEG(item, amount, spare);
    }

    void set(const char* name, const char* value) {
        TAXSERVERRUNTIME_INSERTCALCHANDLE(Str255(name), Str255(value), vars_);
    }
    std::string get(const char* name) {
        Str255 value;
        TAXSERVERRUNTIME_EXTRACTVALUEFROMCALCVAR(Str255(name), value, vars_);
        return value.utf8();
    }
};

constexpr LongInt kFederal = 1 << 0, kSocialSecurity = 1 << 1, kMedicare = 1 << 2, kState = 1 << 3,
                  kLocal = 1 << 4;

// ---- Annualising -----------------------------------------------------------------------

TEST_F(FormulaMethod, AnnualisingAnItemCountsWorkingDaysAndNeverWraps) {
    constexpr int64_t kMax = std::numeric_limits<LongInt>::max(), kMin = std::numeric_limits<LongInt>::min();
    struct Case {
        int64_t amount;
        SmallInt period;
        int64_t expected;
    } cases[] = {
        {100, 1, 26000}, {100, 2, 5200}, {100, 3, 2600}, {100, 4, 2400},  {100, 5, 1200},
        {100, 6, 1000},  {100, 7, 400},  {100, 8, 200},  {100, 9, 100},
        {100, 0, 100},   {100, 10, 100}, {100, -2, 100},  // no pay period: not annualised
        {-100, 2, -5200}, {41000000, 2, 2132000000},
        // Years past 32 bits of cents are whole.
        {50000000, 2, 2600000000LL}, {-50000000, 2, -2600000000LL}, {kMax, 1, kMax * 260}, {kMin, 1, kMin * 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " period " << c.period);
        EXPECT_EQ(CALCUTILS_ANNUALIZEITEM(c.amount, c.period), c.expected);
    }
}

TEST_F(FormulaMethod, AnnualisingAnAmountUsesTheEmployeesPayPeriod) {
    const std::pair<SmallInt, double> factors[] = {{1, 260}, {2, 52}, {5, 12}, {9, 1}, {0, 1}, {11, 1}};
    for (auto [period, factor] : factors) {
        SCOPED_TRACE(period);
        employee(period);
        EXPECT_DOUBLE_EQ(CALCUTILS_ANNUALIZEIT(12.5), 12.5 * factor);
    }
    DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
    GLOBALVARIABLES_MAINBLOCK = nullptr;
    EXPECT_DOUBLE_EQ(CALCUTILS_ANNUALIZEIT(12.5), 12.5);
}

// ---- The check's taxes so far -------------------------------------------------------------

TEST_F(FormulaMethod, TheCheckTaxesSoFarAnnualised) {
    line(ytdIncome, 99999, kFederal);        // not a deduction
    line(ytdDeduction, 10000, kFederal);     // 100.00 a week
    line(ytdDeduction, 2500, kState);
    line(ytdDeduction, 100, kFederal | kState);
    line(ytdEmployer, 620, kSocialSecurity);  // the employer's share
    line(ytdDeduction, 145, kMedicare);
    EXPECT_EQ(CALCUTILS_LOOKUPEXISTINGVAR(0).utf8(), "5,252.00");
    EXPECT_EQ(CALCUTILS_LOOKUPEXISTINGVAR(3).utf8(), "1,352.00");
    EXPECT_EQ(CALCUTILS_LOOKUPEXISTINGVAR(2).utf8(), "75.40");
    // Social Security is computed after this item: nothing of it yet.
    EXPECT_EQ(CALCUTILS_LOOKUPEXISTINGVAR(1).utf8(), "0.00");
    line(ytdDeduction, 620, kSocialSecurity);
    EXPECT_EQ(CALCUTILS_LOOKUPEXISTINGVAR(1).utf8(), "322.40");
    employee(kPayDaily);
    EXPECT_EQ(CALCUTILS_LOOKUPEXISTINGVAR(1).utf8(), "1,612.00");
}

TEST_F(FormulaMethod, HugeTaxesSoFarAreAnnualisedWhole) {
    line(ytdDeduction, 2000000000, kFederal);
    line(ytdDeduction, 2000000000, kFederal);
    EXPECT_EQ(CALCUTILS_LOOKUPEXISTINGVAR(0).utf8(), "2,080,000,000.00") << "40,000,000.00 a week";
}

// ---- The state exemption and credit rule ----------------------------------------------------

TEST_F(FormulaMethod, StateExemptionAfterItsPhaseOutAndTheCreditRate) {
    struct Case {
        const char* x;  // nullptr: no "X" at all
        const char* c;
        SmallInt period;
        double amount;
        const char* y;
        const char* z;
    } cases[] = {
        {"1", "0", kPayWeekly, 461.54, "11,000.00", "0.15"},  // 24,000.08 a year
        {"1", "1", kPayWeekly, 461.54, "0.00", "0.15"},
        {"1", "0", kPayAnnually, 15000, "12,000.00", "0.75"},  // a bound met exactly
        {"1", "0", kPayAnnually, 15000.01, "12,000.00", "0.70"},
        {"1", "0", kPayAnnually, 24000, "12,000.00", "0.15"},
        {"1", "0", kPayAnnually, 24000.01, "11,000.00", "0.15"},
        {"1", "0", kPayAnnually, 52500, "0.00", "0.01"},
        {"1", "0", kPayAnnually, 52500.01, "0.00", "0.00"},
        {"2", "1", kPayAnnually, 78500, "0.00", "0.01"},
        {"3", "2", kPayAnnually, 30000, "24,000.00", "0.75"},
        {"6", "1", kPayAnnually, 21200, "12,500.00", "0.25"},
        {"6", "0", kPayMonthly, 2125, "11,500.00", "0.15"},  // 25,500 a year: a bound met
        {"4", "0", kPayAnnually, 10000, "0.00", "0.00"},
        {"5", "0", kPayAnnually, 10000, "0.00", "0.00"},
        {"7", "0", kPayAnnually, 10000, "0.00", "0.00"},
        {nullptr, "0", kPayAnnually, 10000, "0.00", "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "X=" << (c.x ? c.x : "none") << " C=" << c.c << " " << c.amount);
        employee(c.period);
        TAXSERVERRUNTIME_KILLCALCHANDLES(vars_);
        if (c.x) set("X", c.x);
        set("C", c.c);
        const Vars before = ListOf(vars_);
        CALCUTILS_HANDLECONNECTICUT(vars_, c.amount);
        Vars expected = before;
        expected.emplace_back("Y", c.y);
        expected.emplace_back("Z", c.z);
        EXPECT_EQ(ListOf(vars_), expected);
    }
}

TEST_F(FormulaMethod, TheStateRuleOnAnEmptyListLeavesNothingBehind) {
    CALCUTILS_HANDLECONNECTICUT(nullptr, 500);  // the sanitizer build sees a node left behind
    SUCCEED();
}

// ---- Option substitutions of the calculator's table -----------------------------------------

TEST_F(FormulaMethod, TheChosenOptionOfEachConfigurableVariableAddsItsPairs) {
    Handle tableBlock = NewHandleClear(sizeof(TaxTableRec));
    owned_.push_back(tableBlock);
    TaxTableHndl table = TypedHandle<TaxTableRec>(tableBlock);
    (**table).tableNumber = 7;
    (**table).level = 2;
    PIConfigHndl* tail = &(**table).configs;
    auto config = [&](const char* name, std::vector<std::pair<int, const char*>> options) {
        Handle h = NewHandleClear(sizeof(PIConfigNode));
        owned_.push_back(h);
        PIConfigHndl node = TypedHandle<PIConfigNode>(h);
        (**node).rec.name = PStr<5>(name);
        for (auto [n, text] : options) (**node).rec.optionValues[n - 1] = PStr<50>(text);
        *tail = node;
        tail = &(**node).next;
    };
    config("A", {{2, "P=5;H=2;"}});                 // option 2 chosen; sets H for a later variable
    config("B", {{15, "Q=1;"}});                    // option 20 chosen: beyond the options
    config("D", {{1, "Q=2;"}});                     // not in the list: option 0
    config("E", {{2, "Q=3;"}});                     // option 1 chosen, which is empty
    config("G", {{1, "R=7;"}, {3, "R=8;"}});        // the later "G" decides
    config("H", {{2, "S=4;"}});                     // chosen by A's substitution
    set("A", "2");
    set("B", "20");
    set("E", "1");
    set("G", "3");
    set("g", "1");
    const Vars before = ListOf(vars_);

    CALCUTILS_SUBSTITUTIARYLOCOMOTION(vars_, nullptr);
    EXPECT_EQ(ListOf(vars_), before);

    CALCUTILS_SUBSTITUTIARYLOCOMOTION(vars_, table);
    Vars expected = before;
    for (auto pair : Vars{{"P", "5"}, {"H", "2"}, {"R", "7"}, {"S", "4"}}) expected.push_back(pair);
    EXPECT_EQ(ListOf(vars_), expected);
}

// ---- The item's amount --------------------------------------------------------------------

TEST_F(FormulaMethod, WithoutATableOfTheCalculatorTheFormulaGivesNothing) {
    Handle h = NewHandleClear(sizeof(RecInMem));
    owned_.push_back(h);
    RecInMemHndl item = TypedHandle<RecInMem>(h);
    (**item).rec.table = PStr<32>("7");
    (**item).rec.typeWord = kState;
    (**item).rec.claims = 3;
    GLOBALVARIABLES_G_TAXCONFIGSTRING = Str255("X=1;");
    line(ytdDeduction, 1000, kFederal);
    double amount = 461.54, spare = -1;
    EXPECT_EQ(CALCUTILS_CALCCODESEG(item, amount, spare), 0.0);
    EXPECT_EQ(amount, 461.54);
    EXPECT_EQ(spare, -1);
    EXPECT_EQ(CALCUTILS_FINDCLAIMS(item), 3);
    EXPECT_EQ(CALCUTILS_CALCCODESEG(nullptr, amount, spare), 0.0);
}

TEST_F(FormulaMethod, TheCalculatorsItemIsChosenByNumberAndLevel) {
    employee(kPayAnnually);
    tableItem(0, 1, "A=1");
    tableItem(5, 2, "A=2");
    tableItem(5, 3, "A=3");
    tableItem(0, 3, "A=4");
    struct Case {
        const char* what;
        const char* tableName;
        LongInt typeWord;
        double expected;
    } cases[] = {
        {"federal", "0", kFederal, 1},
        {"federal and local: local", "0", kFederal | kLocal, 4},
        {"state", "5", kState, 2},
        {"local", "5", kLocal, 3},
        {"neither: state", "5", 0, 2},
        {"no item of that number", "6", kState, 0},
        // Beyond the numbers' range: no item, never the one of its low bits (5).
        {"beyond the range", "65541", kState, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(compute(formulaItem(c.tableName, c.typeWord), 1000), c.expected);
    }
}

TEST_F(FormulaMethod, TheStateRuleReachesTheFormulaOfTableSeven) {
    // The formula adds the credit rate (x 1000) to the exemption.
    tableItem(7, 2, "A=Z*1000+Y");
    tableItem(8, 2, "A=Z*1000+Y");
    GLOBALVARIABLES_G_TAXCONFIGSTRING = Str255("X=1;");
    EXPECT_NEAR(compute(formulaItem("7", kState), 461.54), (150 + 11000) / 52.0, 0.006);
    EXPECT_NEAR(compute(formulaItem("7", kState, 1), 461.54), 150 / 52.0, 0.006);
    EXPECT_EQ(compute(formulaItem("8", kState), 461.54), 0.0);  // no rule for another state
}

TEST_F(FormulaMethod, TheFormulaSeesTheChecksTaxesSoFar) {
    employee(kPayAnnually);
    tableItem(3, 2, "A=F+M");
    line(ytdDeduction, 12345, kFederal);
    line(ytdDeduction, 100, kMedicare);
    line(ytdEmployer, 100, kMedicare);
    EXPECT_NEAR(compute(formulaItem("3", kState), 500), 124.45, 1e-9);
}

}  // namespace
