// The pension section of the HR tab: the columns follow the company's plan
// titles, an untitled plan hiding its column and every one after it; the
// items chosen for an employee reach his plans.
#include <gtest/gtest.h>

#include "benefits/PensionPlans.h"
#include "hr/HumanResources.h"
#include "platform/Dialogs.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/hr/HRTab.h"
#include "ui/Utilities.h"

using platform::ScriptedUser;

namespace {

constexpr const char* kEmployee = "Lee, Ana";

class PensionSectionTest : public employeetest::EmployeeFixture {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    void SetUp() override {
        EmployeeFixture::SetUp();
        user.clear();
        hrtabtest::MakeCompanyFile(defaults_);
        WriteItems(kItemDeduction, {"Federal", "401(k)"});
        WriteItems(kItemEmployer, {"Match"});
        WriteEmployee(kEmployee, Employee("Ana Lee", 20.0, kPayBiweekly, true), {});
        ASSERT_NE(hrtabtest::Open({kEmployee}, 2), nullptr);
    }
    void TearDown() override {
        hrtabtest::Close();
        PENSIONPLANS_DUMPEMPLOYEEPLANS();
        PENSIONPLANS_DUMPDEFAULTPLANS();
        EmployeeFixture::TearDown();
    }
    static bool Shown(SmallInt item) { return !platform::IsDialogItemHidden(EZDialog(), item); }
};

TEST_F(PensionSectionTest, TitlesLayTheColumnsOutAndItemsReachThePlans) {
    // Two titles: the third plan's column and those after it are hidden.
    user.waitDialog(15445)
        .then([] {
            DialogPtr d = GetDialogFromWindow(FrontWindow());
            utilities::SetDialogItemString(d, 4, Str255("Retirement"));
            utilities::SetDialogItemString(d, 5, Str255("Profit Sharing"));
            utilities::SetDialogItemString(d, 6, Str255(""));
        })
        .clickItem(1);
    HUMANRESOURCES_HANDLEHUMANRESOURCESICONCOMMAND(2111);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(HUMANRESOURCES_G_HRTABDATA.PlanCount, 2);
    EXPECT_TRUE(Shown(32) && Shown(33) && Shown(36) && Shown(37));
    for (SmallInt item : {40, 41, 42, 44, 48, 50}) EXPECT_FALSE(Shown(item)) << item;
    EXPECT_TRUE(TheTabData().changed);
    // The second plan's deduction becomes item 1 for the employee.
    SetControlValue(EZControl(37), 4);
    hrtabtest::Click(37);
    HUMANRESOURCES_HANDLEHUMANRESOURCESSAVECOMMAND();
    EXPECT_FALSE(TheTabData().changed);
    PENSIONPLANS_LOADEMPLOYEEPLANS(false);
    ASSERT_NE(PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL, nullptr);
    EmpPensionPlanHndl second = (**PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL).next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ((**second).rec.employeeItem, 1);
}

// Where no balance is shown (the company's settings, or on leaving the
// section) the balance rows leave the window's ground, not empty grey boxes;
// a balance shown stands in its grey box.
TEST_F(PensionSectionTest, OnlyAShownBalanceHasItsBox) {
    GrafPtr port = reinterpret_cast<GrafPtr>(GetWindowPort(EZWindow()));
    const Rect balance = platform::DialogItemRect(EZDialog(), 35);  // plan 1's balance
    const auto pixel = [&](SmallInt h, SmallInt v) { return platform::PortPixel(port, h, v); };
    const auto same = [](RGBColor a, RGBColor b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; };
    const RGBColor ground = pixel(SmallInt(balance.left + 2), SmallInt(balance.top - 3));
    HUMANRESOURCES_V14ERASEPENSIONBALANCES();
    EXPECT_TRUE(same(pixel(SmallInt(balance.left + 2), SmallInt(balance.top + 2)), ground)) << "no empty box";
    Rect where{};
    hrtab::DrawBalance(35, 0, where);
    EXPECT_FALSE(same(pixel(SmallInt(balance.left + 2), SmallInt(balance.top + 2)), ground)) << "the balance's box";
}

}  // namespace
