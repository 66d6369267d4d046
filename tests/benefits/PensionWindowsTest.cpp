// The pension register window and the plan administration window, in
// sessions of the scripted user.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "benefits/PensionPlans.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "storage/PayrollVariables.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"
#include "tests/support/WindowSession.h"
#include "ui/CustomLists.h"
#include "ui/MyIconUtils.h"

namespace {

using namespace employeetest;
using platform::ScriptedUser;
using testsupport::Step;

constexpr const char* kCompany = "Acme Company";
const std::vector<std::string> kStaff = {"Able, Al", "Baker, Bo", "Cole, Cy", "Dunn, Di", "Eng, Ed"};

class PensionWindows : public EmployeeFixture {
protected:
    ScriptedUser& user = ScriptedUser::Get();
    ListHandle list_ = nullptr;

    void SetUp() override {
        EmployeeFixture::SetUp();
        user.clear();
        WriteItems(kItemDeduction, {"Federal", "401k"});
        WriteItems(kItemEmployer, {"FUTA", "Match"});
        ASSERT_EQ(HCreate(0, defaults_, kCompany, kEmployeeFileCreator, FourCC("Pr02")), noErr);
        HCreateResFile(0, defaults_, kCompany);
        TheDefaults().fileNames[kFileCompany] = PStr<33>(kCompany);
        for (const std::string& e : kStaff) WriteEmployee(e, Employee(e.c_str(), 20.0, kPayBiweekly, true), {});
        TheDefaults().fileNames[kFileEmployee] = PStr<33>(kStaff[0]);
        PensionPlanRec plan{};
        plan.title = PStr<32>("401(k)");
        plan.planId = 1;
        plan.employeeItem = 1;
        plan.employerItem = 1;
        PutRes(kCompany, defaults_, kPensionPlanResType, 128, &plan, sizeof plan, "PensionPlanHndl");
        list_ = LNewSimple(SmallInt(kStaff.size()), 1);
        for (std::size_t i = 0; i < kStaff.size(); ++i)
            LSetCell(kStaff[i].data(), SmallInt(kStaff[i].size()), Cell{SmallInt(i), 0}, list_);
        GLOBALVARIABLES_EZEMPLIST = list_;
    }
    void TearDown() override {
        GLOBALVARIABLES_EZEMPLIST = nullptr;
        LDispose(list_);
        PENSIONPLANS_DUMPDEFAULTPLANS();
        PENSIONPLANS_DUMPEMPLOYEEPLANS();
        EmployeeFixture::TearDown();
    }

    // The employee's plan 1 with a balance, and his register's rows (amount,
    // flags, stored balance): an opening row first.
    void storeRegister(const std::string& employee, LongInt planBalance,
                       const std::vector<std::array<LongInt, 3>>& rows) {
        EmpPensionPlanRec p{};
        p.planId = 1;
        p.employeeItem = 1;
        p.employerItem = 1;
        p.balance = planBalance;
        PutRes(employee, kPensionPlanResType, 128, p, "EmpPensionPlanHndl");
        const std::string name = employee + ".PRG";
        ASSERT_EQ(HCreate(0, emp_, name, kEmployeeFileCreator, kPensionRegisterFileType), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, emp_, name, fsRdWrPerm, &ref), noErr);
        bool first = true;
        for (const auto& r : rows) {
            PensionRegisterRec row{};
            row.description = PStr<32>(first ? kOpeningBalanceText : "Employee Contribution");
            row.amount = r[0];
            row.flags = r[1];
            row.balance = r[2];
            row.planId = 1;
            row.date = LongWord(platform::MacSeconds(2024, 1, 5));
            first = false;
            LongInt count = sizeof row;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &row, "PensionRegisterRec"), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }
    std::vector<PensionRegisterRec> rows(const std::string& employee) {
        OSErr err = noErr;
        return pensionplans::ReadRegister(Str255(employee + ".PRG"), emp_, err);
    }
    LongInt planBalance(const std::string& employee) {
        auto p = ResRecord<EmpPensionPlanRec>(employee, kPensionPlanResType, 128, "EmpPensionPlanHndl");
        return p ? p->balance : -1;
    }

    void run(SmallInt dialog, std::vector<Step> steps, const std::function<void()>& open) {
        testsupport::RunWindowSession(dialog, std::move(steps), open);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
    }
    static Point iconPoint(SmallInt command) { return testsupport::IconLabelPoint(command); }
    static void selectRow(SmallInt r) { testsupport::ClickListRow(2, r); }
    static std::string lastAlert() { return testsupport::LastAlertText(); }
    static Point global(Point local) { return testsupport::GlobalPoint(local); }
};

const LongInt kOpeningFlags = Bit(prAddsToBalance) | Bit(prNoPaperCheck) | Bit(prOpeningOrByHand);
const LongInt kContribution = Bit(prAddsToBalance) | Bit(prEmployeeContribution);

// ---- The register window -------------------------------------------------------------------

TEST_F(PensionWindows, ADecreaseSubtractsAndTheOpeningBalanceStays) {
    storeRegister(kStaff[0], 15000, {{10000, kOpeningFlags, 10000}, {5000, kContribution, 15000}});
    std::string refusal, refusedAmount;
    run(9407,
        {[&] { user.screenshot(testsupport::ScreensFolder("benefits") + "/pension-register.png"); },
         [&] {
             user.clickAt(iconPoint(9400 + 6)).waitDialog(9408);
             // An amount that is not money is named, selected and not stored.
             user.type("03/01/24").key("tab").type("0").key("tab").type("20.0.0").key("tab").type("Hardship").clickItem(1);
             user.alertButton(1).then([&] { refusedAmount = lastAlert(); }).type("20.00").clickItem(1);
         },
         [&] { user.clickAt(global(Point{100, 150})); },
         [&] { user.clickAt(iconPoint(9400 + 4)).alertButton(1); },
         [&] {
             refusal = lastAlert();
             user.clickItem(8);
         }},
        [] { PENSIONPLANS_VIEWPENSIONREGISTER(); });
    EXPECT_EQ(refusal, "Sorry, but you can't delete the opening balance.");
    EXPECT_EQ(refusedAmount, "The amount \"20.0.0\" is not an amount of money.  Please type an amount such as 1,250.00.");
    const std::vector<PensionRegisterRec> r = rows(kStaff[0]);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(Packed(r[2].flags), Bit(prOpeningOrByHand) | Bit(prNoPaperCheck) | Bit(prDecreaseByHand));
    EXPECT_EQ(Packed(r[2].balance), 13000);
    EXPECT_EQ(planBalance(kStaff[0]), 13000);
}

// ---- The plan administration ---------------------------------------------------------------

TEST_F(PensionWindows, UpdateGivesEveryListedEmployeeTheCompanyItemsAndCountsThem) {
    run(9404, {[&] { selectRow(0); }, [&] {
user.clickAt(iconPoint(9440 + 8)).alertButton(1).clickItem(31); }},
        [] { PENSIONPLANS_OPENPENSIONPLANADMIN(); });
    EXPECT_EQ(lastAlert(), "Plan information updated for 5 employees.");
    for (const std::string& e : kStaff) {
        auto p = ResRecord<EmpPensionPlanRec>(e, kPensionPlanResType, 128, "EmpPensionPlanHndl");
        ASSERT_TRUE(p) << e;
        EXPECT_EQ(Packed(p->employeeItem), 1);
    }
    EXPECT_EQ(TheDefaults().fileNames[kFileEmployee].utf8(), kStaff[0]);
}

TEST_F(PensionWindows, TheRegisterWaitsForSaveAndTheCurrentEmployeeStays) {
    storeRegister(kStaff[2], 15000, {{10000, kOpeningFlags, 10000}, {5000, kContribution, 15000}});
    std::string refusal;
    run(9404,
        {[&] { selectRow(3); },
         [&] { user.popup(9, 1); },
         [&] { user.clickAt(iconPoint(9440 + 7)).alertButton(1); },
         [&] {
             refusal = lastAlert();
             user.clickAt(iconPoint(9440 + 3));
         },
         [&] { user.clickAt(iconPoint(9440 + 7)).waitDialog(9407).clickItem(8); },
         [&] { user.clickItem(31); }},
        [] { PENSIONPLANS_OPENPENSIONPLANADMIN(); });
    EXPECT_EQ(refusal, "Please click the Save button before trying to view registers.");
    auto p = ResRecord<EmpPensionPlanRec>(kStaff[2], kPensionPlanResType, 128, "EmpPensionPlanHndl");
    ASSERT_TRUE(p);
    EXPECT_EQ(Packed(p->employeeItem), kNoPensionItem);
    EXPECT_EQ(TheDefaults().fileNames[kFileEmployee].utf8(), kStaff[0]);
}

TEST_F(PensionWindows, ClearingOneEmployeeStartsFromHisRebalancedRegister) {
    // The stored plan balance and the rows' balance column are stale: the rows sum to 17,500.
    storeRegister(kStaff[1], 99, {{10000, kOpeningFlags, 1}, {5000, kContribution, 2}, {2500, kContribution, 3}});
    run(9404,
        {[&] { selectRow(2); },
         [&] { user.clickAt(iconPoint(9440 + 4)).alertButton(2); },
         [&] { user.clickItem(31); }},
        [] { PENSIONPLANS_OPENPENSIONPLANADMIN(); });
    const std::vector<PensionRegisterRec> r = rows(kStaff[1]);
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(Packed(r[0].amount), 17500);
    EXPECT_EQ(planBalance(kStaff[1]), 17500);
    EXPECT_EQ(TheDefaults().fileNames[kFileEmployee].utf8(), kStaff[0]);
    EXPECT_TRUE(rows(kStaff[0]).empty()) << "the current employee's register is left alone";
}

}  // namespace
