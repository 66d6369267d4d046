// The loan section of the HR tab: a bad entry refused on save keeps the
// section and its edits; another employee chosen saves the loan shown first.
#include <gtest/gtest.h>

#include <vector>

#include "benefits/LoanManager.h"
#include "hr/HumanResources.h"
#include "platform/FieldLimits.h"
#include "platform/ScriptedUser.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/hr/HRTab.h"
#include "ui/Utilities.h"

using platform::ScriptedUser;

namespace {

constexpr const char* kEmployee = "Lee, Ana";
constexpr const char* kOther = "Moss, Ben";
constexpr SmallInt kBalance = 99 + loanmanager::kBalanceField;
constexpr SmallInt kLoanAmount = 99 + loanmanager::kLoanAmountField;
constexpr SmallInt kRemaining = 99 + loanmanager::kRepaidText;

class LoanSectionTest : public employeetest::EmployeeFixture {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    void SetUp() override {
        EmployeeFixture::SetUp();
        user.clear();
        hrtabtest::MakeCompanyFile(defaults_);
        WriteEmployee(kEmployee, Employee("Ana Lee", 20.0, kPayBiweekly, true), {});
        WriteEmployee(kOther, Employee("Ben Moss", 20.0, kPayBiweekly, true), {});
        ASSERT_NE(hrtabtest::Open({kEmployee, kOther}, 5), nullptr);
    }
    void TearDown() override {
        hrtabtest::Close();
        LOANMANAGER_INITLOANMANAGER();
        EmployeeFixture::TearDown();
    }
    static LongInt storedBalance(const char* file) {
        LMDataRec s{};
        std::vector<LMDetailRec> ledger;
        return loanmanager::ReadLoan(Str255(file), s, ledger) ? s.balance : -1;
    }
};

TEST_F(LoanSectionTest, ARefusedSaveKeepsTheSectionAndItsEdits) {
    hrtabtest::Type(kBalance, "12a");
    EXPECT_TRUE(TheTabData().changed);
    // Leaving: the save is asked for, refused, and the section stays.
    user.alertButton(1).alertButton(1);
    SetControlValue(EZControl(9), 1);
    HUMANRESOURCES_V14SWITCHHRSUBTAB(1);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(HUMANRESOURCES_G_PREVIOUSHRMODE, 5);
    EXPECT_EQ(EZControlValue(9), 5);
    EXPECT_TRUE(TheTabData().changed);
    EXPECT_EQ(utilities::DialogItemString(EZDialog(), kBalance).utf8(), "12a");
    // The File menu's save refuses it too; a number is saved.
    user.alertButton(1);
    HUMANRESOURCES_HANDLEHUMANRESOURCESSAVECOMMAND();
    EXPECT_TRUE(TheTabData().changed);
    hrtabtest::Type(kBalance, "120.00");
    HUMANRESOURCES_HANDLEHUMANRESOURCESSAVECOMMAND();
    EXPECT_FALSE(TheTabData().changed);
    EXPECT_EQ(storedBalance(kEmployee), 12000);
}

TEST_F(LoanSectionTest, TheRemainderFollowsTheAmountsAndAnotherEmployeeSavesFirst) {
    hrtabtest::Type(kLoanAmount, "500.00");
    hrtabtest::Type(kBalance, "120.50");
    EXPECT_EQ(utilities::DialogItemString(EZDialog(), kRemaining).utf8(), "379.50");
    LSetSelect(false, Cell{2, 0}, GLOBALVARIABLES_EZEMPLIST);
    LSetSelect(true, Cell{3, 0}, GLOBALVARIABLES_EZEMPLIST);
    EXPECT_TRUE(HUMANRESOURCES_V14HANDLEHREMPLOYEESWITCH());
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(storedBalance(kEmployee), 12050);
    EXPECT_EQ(HUMANRESOURCES_G_HRTABDATA.EmployeeName, PStr<32>(kOther));
    EXPECT_FALSE(TheTabData().changed);
}

}  // namespace

// What the balance field accepts is exactly what is saved: blanks around it
// are ignored, a text the strict reading refuses keeps the section open and
// the stored balance as it was.
TEST_F(LoanSectionTest, TheBalanceIsSavedAsTypedOrRefused) {
    hrtabtest::Type(kBalance, "50.00");
    HUMANRESOURCES_HANDLEHUMANRESOURCESSAVECOMMAND();
    ASSERT_EQ(storedBalance(kEmployee), 5000);
    struct Case {
        const char* text;
        LongInt stored;  // -2: refused, the balance stays 50.00
    };
    const Case cases[] = {
        {"1,200.00 ", 120000}, {" 1200", 120000}, {"1,23", -2},   {"12.345", -2},
        {"18.50.", -2},        {"--1", -2},       {"1e5", -2},    {"21474836.48", -2},
        {"2,000", 200000},     {"-200", -2},      {"-0.01", -2},  // no balance below zero
    };
    for (const Case& c : cases) {
        hrtabtest::Type(kBalance, "50.00");
        HUMANRESOURCES_HANDLEHUMANRESOURCESSAVECOMMAND();
        hrtabtest::Type(kBalance, c.text);
        if (c.stored == -2) user.alertButton(1);
        HUMANRESOURCES_HANDLEHUMANRESOURCESSAVECOMMAND();
        EXPECT_TRUE(user.finished()) << c.text << ' ' << user.describeScreen();
        EXPECT_EQ(TheTabData().changed, c.stored == -2) << c.text;
        EXPECT_EQ(storedBalance(kEmployee), c.stored == -2 ? 5000 : c.stored) << c.text;
        if (c.stored == -2) {
            ASSERT_NE(user.lastAlert(), nullptr);
            std::string told;
            for (const std::string& t : user.lastAlert()->texts) told += t;
            EXPECT_NE(told.find("balance"), std::string::npos) << c.text << ": " << told;
        }
    }
}

// What is repaid is the amount lent less the balance, and never less than
// nothing: a balance above the amount lent (no amount lent entered, interest
// or fees charged) shows nothing repaid, as typed and as loaded again.
TEST_F(LoanSectionTest, TheRepaidAmountIsNeverBelowNothing) {
    struct Case {
        const char* lent;
        const char* balance;
        const char* repaid;
    };
    const Case cases[] = {
        {"0.00", "8.00", "0.00"},       {"500.00", "520.00", "0.00"}, {"500.00", "500.00", "0.00"},
        {"500.00", "120.00", "380.00"}, {"500.00", "-20.00", "520.00"}, {"0.00", "0.00", "0.00"},
    };
    for (const Case& c : cases) {
        hrtabtest::Type(kLoanAmount, c.lent);
        hrtabtest::Type(kBalance, c.balance);
        EXPECT_EQ(utilities::DialogItemString(EZDialog(), kRemaining).utf8(), c.repaid) << c.lent << ' ' << c.balance;
        // A balance below zero is shown as typed, and refused when saved.
        const bool refused = c.balance[0] == '-';
        if (refused) user.alertButton(1);
        HUMANRESOURCES_HANDLEHUMANRESOURCESSAVECOMMAND();
        EXPECT_EQ(TheTabData().changed, refused) << c.lent << ' ' << c.balance;
        if (refused) continue;
        utilities::SetDialogItemString(EZDialog(), kRemaining, Str255("?"));
        HUMANRESOURCES_V15LOADLOANMANAGERSCREEN(false);
        EXPECT_EQ(utilities::DialogItemString(EZDialog(), kBalance).utf8(), c.balance);
        EXPECT_EQ(utilities::DialogItemString(EZDialog(), kRemaining).utf8(), c.repaid) << c.lent << ' ' << c.balance;
    }
    EXPECT_TRUE(user.finished()) << user.describeScreen();
}

// The fee box turns the fee field on and off, and the interest box the grace
// days and the rate: a field turned on takes what is typed and it is saved;
// a field turned off keeps what is stored.
TEST_F(LoanSectionTest, TheBoxesTurnTheirFieldsOnAndOff) {
    constexpr SmallInt kFeeBox = 99 + loanmanager::kFeeBox, kInterestBox = 99 + loanmanager::kInterestBox;
    constexpr SmallInt kFee = 99 + loanmanager::kFeeField, kGrace = 99 + loanmanager::kGraceField,
                       kRate = 99 + loanmanager::kRateField;
    auto on = [](SmallInt item) { return platform::DialogItemOn(EZDialog(), item); };
    ASSERT_FALSE(on(kFee));
    ASSERT_FALSE(on(kGrace));
    ASSERT_FALSE(on(kRate));
    hrtabtest::Click(kFeeBox);
    EXPECT_TRUE(on(kFee));
    hrtabtest::Click(kInterestBox);
    EXPECT_TRUE(on(kGrace));
    EXPECT_TRUE(on(kRate));
    hrtabtest::Type(kFee, "2.50");
    hrtabtest::Type(kGrace, "10");
    HUMANRESOURCES_HANDLEHUMANRESOURCESSAVECOMMAND();
    EXPECT_FALSE(TheTabData().changed);
    LMDataRec s{};
    std::vector<LMDetailRec> ledger;
    ASSERT_TRUE(loanmanager::ReadLoan(Str255(kEmployee), s, ledger));
    EXPECT_EQ(s.loanFee, 250);
    EXPECT_EQ(s.graceDays, 10);
    EXPECT_EQ(s.flags & 3, 3);
    // Off again: the fields are dimmed and what they hold is not read.
    hrtabtest::Click(kFeeBox);
    hrtabtest::Click(kInterestBox);
    EXPECT_FALSE(on(kFee));
    EXPECT_FALSE(on(kGrace));
    EXPECT_FALSE(on(kRate));
    utilities::SetDialogItemString(EZDialog(), kFee, Str255("abc"));
    HUMANRESOURCES_HANDLEHUMANRESOURCESSAVECOMMAND();
    EXPECT_FALSE(TheTabData().changed);
    ASSERT_TRUE(loanmanager::ReadLoan(Str255(kEmployee), s, ledger));
    EXPECT_EQ(s.loanFee, 250);
    EXPECT_EQ(s.flags & 3, 0);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
}
