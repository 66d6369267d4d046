// The withholding order: federal income tax, Social Security and Medicare
// first, every shelter before the deductions it shelters, deductions without
// a list after those with one, and loops among shelters refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "calc/V11CalcUtils.h"
#include "platform/Dialogs.h"
#include "platform/ScriptedUser.h"
#include "tests/calc/CheckFixture.h"

namespace {

using namespace checktest;

class WithholdingOrder : public CheckFixture {
protected:
    static std::vector<std::string> order() {
        std::vector<std::string> titles;
        for (RecInMemHndl h = GLOBALVARIABLES_FIRSTWITHHOLDING; h; h = (**h).next)
            titles.push_back(std::string((**h).title.bytes()));
        return titles;
    }
    RecInMemHndl misc(SmallInt index, const char* title) {
        return deduction(index, title, Bits({dtMisc}), Bits({mwNormal}), 1);
    }
};

TEST_F(WithholdingOrder, WithoutListsOnlyTheFederalTaxesMoveToTheFront) {
    misc(0, "Dues");
    deduction(1, "Medicare", Bits({dtMedicare}), Bits({mwGrossPercent}), 1.45);
    misc(2, "Uniform");
    deduction(3, "Social Security", Bits({dtSocialSecurity}), Bits({mwGrossPercent}), 6.2);
    deduction(4, "Federal", Bits({dtFederal}), Bits({mwCode}), 0);
    misc(5, "Parking");
    SortByShelters();
    EXPECT_EQ(order(), (std::vector<std::string>{"Federal", "Social Security", "Medicare", "Dues", "Uniform", "Parking"}));
}

TEST_F(WithholdingOrder, AShelterStandsBeforeWhatItShelters) {
    misc(0, "Dues");
    deduction(1, "Federal", Bits({dtFederal}), Bits({mwCode}), 0);
    deduction(2, "Social Security", Bits({dtSocialSecurity}), Bits({mwGrossPercent}), 6.2);
    RecInMemHndl plan = deduction(3, "Plan", Bits({dtPension}), Bits({mwGrossPercent}), 4);
    relate(plan, {{kItemDeduction, 1}, {kItemDeduction, 2}});
    // A shelter of the plan itself, listed after it.
    RecInMemHndl flex = deduction(4, "Flex", Bits({dtFlex}), Bits({mwNormal}), 20);
    relate(flex, {{kItemDeduction, 3}, {kItemDeduction, 1}});
    misc(5, "Parking");
    SortByShelters();
    const std::vector<std::string> o = order();
    auto at = [&](const char* t) { return std::find(o.begin(), o.end(), t) - o.begin(); };
    EXPECT_LT(at("Plan"), at("Federal"));
    EXPECT_LT(at("Plan"), at("Social Security"));
    EXPECT_LT(at("Flex"), at("Plan"));
    EXPECT_EQ(o.size(), 6u);
    // Deductions without a list follow every deduction with one.
    EXPECT_EQ(std::vector<std::string>(o.begin() + 2, o.end()),
              (std::vector<std::string>{"Federal", "Social Security", "Dues", "Parking"}));
}

TEST_F(WithholdingOrder, ALoopAmongSheltersIsRefused) {
    misc(0, "Dues");
    RecInMemHndl a = deduction(1, "Plan A", Bits({dtPension}), Bits({mwNormal}), 1);
    RecInMemHndl b = deduction(2, "Plan B", Bits({dtPension}), Bits({mwNormal}), 1);
    relate(a, {{kItemDeduction, 2}});
    relate(b, {{kItemDeduction, 1}});
    deduction(3, "Federal", Bits({dtFederal}), Bits({mwCode}), 0);
    const std::vector<std::string> stored = order();

    // The alert names each deduction caught in the loop; the order stays.
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    const std::size_t before = platform::ShownAlerts().size();
    user.alertButton(2).alertButton(2);
    SortByShelters();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(order(), stored);
    const std::vector<platform::ShownAlert>& shown = platform::ShownAlerts();
    ASSERT_EQ(shown.size(), before + 2);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(shown[before + k].alertID, kShelterLoopAlert);
        EXPECT_EQ(shown[before + k].kind, kAlertStopAlert);
        ASSERT_FALSE(shown[before + k].texts.empty());
        EXPECT_NE(shown[before + k].texts[0].find(k == 0 ? "Plan A" : "Plan B"), std::string::npos);
    }

    // Button 1 ends the checking at the first.
    user.clear();
    user.alertButton(1);
    SortByShelters();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(order(), stored);
}

TEST_F(WithholdingOrder, OnlyTheLastFederalTaxComesToTheFront) {
    misc(0, "Dues");
    deduction(1, "Federal A", Bits({dtFederal}), Bits({mwCode}), 0);
    misc(2, "Parking");
    deduction(3, "Federal B", Bits({dtFederal}), Bits({mwCode}), 0);
    SortByShelters();
    EXPECT_EQ(order(), (std::vector<std::string>{"Federal B", "Dues", "Federal A", "Parking"}));
}

TEST_F(WithholdingOrder, EmptyAndSingleChains) {
    SortByShelters();
    EXPECT_EQ(GLOBALVARIABLES_FIRSTWITHHOLDING, nullptr);
    RecInMemHndl only = deduction(0, "Plan", Bits({dtPension}), Bits({mwNormal}), 1);
    relate(only, {{kItemDeduction, 7}});
    SortByShelters();
    EXPECT_EQ(GLOBALVARIABLES_FIRSTWITHHOLDING, only);
    EXPECT_EQ((**only).next, nullptr);
}

TEST_F(WithholdingOrder, TheChainRoutines) {
    RecInMemHndl a = misc(0, "A");
    RecInMemHndl b = misc(1, "B");
    RecInMemHndl c = misc(2, "C");
    EXPECT_TRUE(V11CALCUTILS_ITSNOWAHEAD(a, c, a));
    EXPECT_FALSE(V11CALCUTILS_ITSNOWAHEAD(c, a, a));
    EXPECT_EQ(V11CALCUTILS_RETURNBASEHANDLE(kItemDeduction, 1), b);
    EXPECT_EQ(V11CALCUTILS_RETURNBASEHANDLE(kItemDeduction, 9), nullptr);
    GLOBALVARIABLES_FIRSTWITHHOLDING = V11CALCUTILS_MOVETOBACK(a, GLOBALVARIABLES_FIRSTWITHHOLDING);
    EXPECT_EQ(order(), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ((**a).next, nullptr);
    // Not yet calculable while a deduction it names has no line.
    relate(c, {{kItemDeduction, 1}});
    EXPECT_FALSE(V11CALCUTILS_CANTHISBECALCULATEDYET(c));
    salary(0, 100);
    calculate();
    EXPECT_TRUE(V11CALCUTILS_CANTHISBECALCULATEDYET(c));
}

}  // namespace
