// The older whole-check calculation: a check in one pass with its
// miscellaneous deductions once, exempt taxes cleared by their type, the
// unused items as lines of their own, and no check for an employee without
// incomes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "calc/Calculator.h"
#include "platform/ScriptedUser.h"
#include "tests/calc/CheckFixture.h"
#include "ui/Utilities.h"

namespace {

using namespace checktest;
using platform::ScriptedUser;

class WholeCheckCalculator : public CheckFixture {
protected:
    void SetUp() override {
        CheckFixture::SetUp();
        ScriptedUser::Get().clear();
        savedDefaults_ = GLOBALVARIABLES_THEDEFAULTS;
        defaults_ = NewHandleClear(sizeof(DefaultBlock));
        GLOBALVARIABLES_THEDEFAULTS = defaults_;
    }
    void TearDown() override {
        diskutils::DisposeCheckLines(GLOBALVARIABLES_G_IGNOREDFIRSTYTD);
        for (RecInMemHndl* chain : {&GLOBALVARIABLES_G_IGNOREDFIRSTINCOME, &GLOBALVARIABLES_G_IGNOREDFIRSTWITHHOLDING})
            diskutils::DisposeItemChain(*chain);
        GLOBALVARIABLES_THEDEFAULTS = savedDefaults_;
        DisposeHandle(defaults_);
        ScriptedUser::Get().clear();
        CheckFixture::TearDown();
    }
    Handle savedDefaults_ = nullptr;
    Handle defaults_ = nullptr;
};

TEST_F(WholeCheckCalculator, EveryDeductionOnceAndTheTotalsFromTheLines) {
    salary(0, 1000);
    deduction(0, "Misc", Bits({dtMisc}), Bits({mwNormal}), 10);
    deduction(1, "Union", Bits({dtGarnishment}), Bits({mwNormal}), 25);
    employer(0, "Match", Bits({ctMisc}), Bits({mwNormal}), 40);
    ASSERT_TRUE(CALCULATOR_DOCALCULATION());
    const std::vector<CheckLine> l = lines();
    std::vector<std::string> titles;
    for (const CheckLine& c : l) titles.push_back(c.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Salary", "Misc", "Union", "Match"}));
    EXPECT_EQ(line(kItemDeduction, 0).amount, 1000);
    EXPECT_EQ(line(kItemDeduction, 1).amount, 2500);
    EXPECT_EQ(SETPRINTUNIT_GROSSPAY, 100000);
    EXPECT_EQ(SETPRINTUNIT_NETPAY, 100000 - 1000 - 2500);
}

TEST_F(WholeCheckCalculator, AnEmployeeWithoutIncomesGetsNoCheck) {
    deduction(0, "Misc", Bits({dtMisc}), Bits({mwNormal}), 10);
    ScriptedUser::Get().alertButton(1);
    EXPECT_FALSE(CALCULATOR_DOCALCULATION());
    ASSERT_NE(ScriptedUser::Get().lastAlert(), nullptr);
    EXPECT_EQ(ScriptedUser::Get().lastAlert()->texts.front(), "The current employee has no income sources!");
    EXPECT_EQ(GLOBALVARIABLES_FIRSTYTD, nullptr);
}

// A tax line is cleared for an employee exempt from that tax; which tax a
// line is comes from its type word, never from its method word.
TEST_F(WholeCheckCalculator, ExemptTaxesAreClearedByTheirType) {
    struct Case {
        const char* name;
        LongInt typeWord, methodWord;
        SmallInt exemptBit;
        LongInt amount;
    } const cases[] = {
        {"federal, exempt", Bits({dtFederal}), Bits({mwNormal}), efExemptFederal, 0},
        {"state, exempt", Bits({dtState}), Bits({mwNormal}), efExemptState, 0},
        {"local, exempt", Bits({dtLocal}), Bits({mwNormal}), efExemptLocal, 0},
        {"state, federal exempt", Bits({dtState}), Bits({mwNormal}), efExemptFederal, 500},
        {"misc whose method word has bit 0", Bits({dtMisc}), 1, efExemptFederal, 500},
    };
    for (const Case& c : cases) {
        employee().flags = LongInt(1) << c.exemptBit;
        RecInMemHndl item = deduction(0, c.name, c.typeWord, c.methodWord, 5);
        YTDRecInMemHndl l = PROCESSPAYROLLUNIT_APPENDLINE(item);
        (**l).rec.amount = 500;
        CALCULATOR_CHECKEXEMPTS();
        EXPECT_EQ((**l).rec.amount, c.amount) << c.name;
        DISKUTILS_DISPOSYTDS();
        diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTWITHHOLDING);
    }
}

TEST_F(WholeCheckCalculator, UnusedItemsBecomeLinesWithoutAmounts) {
    RecInMemHndl bonus = AddItem(kItemIncome, 3, "Bonus", 0, Bits({mwNormal}), 250);
    RecInMemHndl dues = AddItem(kItemDeduction, 4, "Dues", Bits({dtMisc}), Bits({mwNormal}), 12);
    // Moved to the lists of unused items.
    GLOBALVARIABLES_G_IGNOREDFIRSTINCOME = bonus;
    GLOBALVARIABLES_FIRSTINCOME = nullptr;
    GLOBALVARIABLES_G_IGNOREDFIRSTWITHHOLDING = dues;
    GLOBALVARIABLES_FIRSTWITHHOLDING = nullptr;
    (**bonus).ytdAmount = 75000;
    (**bonus).jobId = 7;
    CALCULATOR_CONVERTUNUSEDITEMSTOYTDS();
    CALCULATOR_CONVERTUNUSEDITEMSTOYTDS();  // built again, not appended to
    YTDRecInMemHndl first = GLOBALVARIABLES_G_IGNOREDFIRSTYTD;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string((**first).title.bytes()), "Bonus");
    EXPECT_EQ((**first).rec.kind, kItemIncome);
    EXPECT_EQ((**first).rec.item, 3);
    EXPECT_EQ((**first).rec.amount, 0);
    EXPECT_EQ((**first).ytdAmount, 75000);
    EXPECT_EQ((**first).rec.job, 7);
    ASSERT_NE((**first).next, nullptr);
    EXPECT_EQ(std::string((**(**first).next).title.bytes()), "Dues");
    EXPECT_EQ((**(**first).next).next, nullptr);
}

}  // namespace
