// The loan repayment that a check takes: the employee's loan set-up read at
// the end of the deductions, and the repayment line replacing the deduction's
// own line or appended after the other deductions.
#include <gtest/gtest.h>

#include "benefits/LoanManager.h"
#include "calc/ProcessPayrollUnit.h"
#include "tests/calc/CheckFixture.h"
#include "tests/company/EmployeeFixture.h"

namespace {

using namespace employeetest;

class LoanRepayment : public EmployeeFixture {
protected:
    void SetUp() override {
        EmployeeFixture::SetUp();
        WriteItems(kItemIncome, {"Salary"});
        WriteItems(kItemDeduction, {"Dues", "Loan Repayment"});
    }
    // An employee paid 1,000.00 with 100.00 of dues; repayLine: the loan's
    // deduction item is one of the employee's items too.
    void Hire(bool repayLine, LongInt balance, LongInt payment, SmallInt deductionIndex) {
        std::vector<OtherRecord> settings = {Setting(kItemIncome, 0, 1000.0, Bit(itSalary)),
                                             Setting(kItemDeduction, 0, 100.0, Bit(dtMisc))};
        if (repayLine) settings.push_back(Setting(kItemDeduction, 1, 0.0, Bit(dtAdvance)));
        WriteEmployee("Doe, Jane", Employee("Jane Doe", 0, kPayBiweekly, false), settings);
        StoreLoanAndOpen(balance, payment, deductionIndex);
    }
    // The employee's loan set-up (up to all of the net pay a check), and his file opened.
    void StoreLoanAndOpen(LongInt balance, LongInt payment, SmallInt deductionIndex) {
        LMDataRec loan{};
        loan.balance = balance;
        loan.paymentAmount = payment;
        loan.percentOfNet = 10000000;
        loan.graceDays = 30;
        loan.deductionIndex = deductionIndex;
        PutRes("Doe, Jane", kLoanSetupType, kLoanResID, loan, "LMDataHndl");
        DISKUTILS_NEWOPENFILE(false, SpecOf("Doe, Jane"));
        ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
    }
};

TEST_F(LoanRepayment, ReplacesTheDeductionsOwnLine) {
    Hire(true, 30000, 5000, 2);
    PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
    const checktest::CheckLine l = checktest::LineOf(kItemDeduction, 1);
    EXPECT_EQ(l.amount, 5000);
    EXPECT_EQ(l.mark, 0) << "the item's own line, not a new one";
    EXPECT_EQ(SETPRINTUNIT_NETPAY, 100000 - 10000 - 5000);
}

TEST_F(LoanRepayment, AppendsALineWithTheChecksWages) {
    Hire(false, 3000, 5000, 2);
    PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
    const std::vector<checktest::CheckLine> lines = checktest::Lines();
    ASSERT_FALSE(lines.empty());
    const checktest::CheckLine& loan = lines.back();
    EXPECT_EQ(loan.title, "Loan Repayment");
    EXPECT_EQ(loan.kind, kItemDeduction);
    EXPECT_EQ(loan.item, 1);
    EXPECT_EQ(loan.amount, 3000) << "never more than the balance";
    EXPECT_EQ(loan.rate, 100000) << "the check's wages of all incomes";
    EXPECT_EQ(loan.mark, -1);
    EXPECT_EQ(SETPRINTUNIT_NETPAY, 100000 - 10000 - 3000);
    // Posting finds the repayment on the check.
    LongInt amount = 0;
    EXPECT_TRUE(LOANMANAGER_LOANMANAGERCHECKINCLUDESPAYBACK(amount));
    EXPECT_EQ(amount, 3000);
}

TEST_F(LoanRepayment, NothingWithoutABalanceADeductionItemOrNetPay) {
    const struct {
        const char* what;
        LongInt balance, payment, dues;
        SmallInt deductionIndex;
    } cases[] = {
        {"no balance", 0, 5000, 100, 2},
        {"no deduction item to repay through", 30000, 5000, 100, -1},
        {"no net pay left", 30000, 5000, 1000, 2},
    };
    for (const auto& c : cases) {
        DISKUTILS_NEWCLOSEFILE();
        HDelete(0, emp_, "Doe, Jane");
        WriteEmployee("Doe, Jane", Employee("Jane Doe", 0, kPayBiweekly, false),
                      {Setting(kItemIncome, 0, 1000.0, Bit(itSalary)), Setting(kItemDeduction, 0, double(c.dues), Bit(dtMisc))});
        LMDataRec loan{};
        loan.balance = c.balance;
        loan.paymentAmount = c.payment;
        loan.percentOfNet = 10000000;
        loan.deductionIndex = c.deductionIndex;
        PutRes("Doe, Jane", kLoanSetupType, kLoanResID, loan, "LMDataHndl");
        DISKUTILS_NEWOPENFILE(false, SpecOf("Doe, Jane"));
        PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
        int deductions = 0;
        for (const checktest::CheckLine& l : checktest::Lines()) deductions += l.kind == kItemDeduction;
        EXPECT_EQ(deductions, 1) << c.what << ": only the dues";
    }
}

// A loan set up to be repaid through a tax (the choice no longer offers
// one) takes nothing: the tax keeps its own amount and posting finds no
// repayment on the check.
TEST_F(LoanRepayment, ALoanNamingATaxTakesNothingFromIt) {
    struct Case {
        const char* what;
        LongInt typeWord, taxTableID;
    };
    const Case cases[] = {
        {"local tax", Bit(dtLocal), -1},
        {"employee unemployment", Bit(dtUnemployment), -1},
        {"figured by the tax tables", Bit(dtMisc), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DISKUTILS_NEWCLOSEFILE();
        HDelete(0, items_, kDeductionTypesName);
        std::vector<IncWithRec> items(2);
        items[0].title = PStr<32>("Dues");
        items[0].taxTableID = -1;
        items[1].title = PStr<32>("City Tax");
        items[1].position = 1;
        items[1].typeWord = c.typeWord;
        items[1].taxTableID = c.taxTableID;
        WriteItemRecords(kDeductionTypesName, kIncomeItemsFileType, items);
        HDelete(0, emp_, "Doe, Jane");
        WriteEmployee("Doe, Jane", Employee("Jane Doe", 0, kPayBiweekly, false),
                      {Setting(kItemIncome, 0, 1000.0, Bit(itSalary)), Setting(kItemDeduction, 1, 20.0, c.typeWord)});
        StoreLoanAndOpen(30000, 5000, 2);
        if (HasFatalFailure()) return;
        PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
        EXPECT_EQ(checktest::LineOf(kItemDeduction, 1).amount, 2000) << "the tax's own amount";
        EXPECT_EQ(SETPRINTUNIT_NETPAY, 100000 - 2000);
        LongInt amount = -1;
        EXPECT_FALSE(LOANMANAGER_LOANMANAGERCHECKINCLUDESPAYBACK(amount));
    }
}

// The repayment item has 45.00 of its own; a 100.00 loan repaid 45.00 a
// check is repaid 45, 45, 10 and then 0 for as long as the loan names the
// item, and posting never takes the balance below 0 nor enters a repayment
// of nothing.
TEST_F(LoanRepayment, ARepaidLoanTakesNothingMore) {
    WriteEmployee("Doe, Jane", Employee("Jane Doe", 0, kPayBiweekly, false),
                  {Setting(kItemIncome, 0, 1000.0, Bit(itSalary)), Setting(kItemDeduction, 0, 100.0, Bit(dtMisc)),
                   Setting(kItemDeduction, 1, 45.0, Bit(dtMisc))});
    LMDataRec loan{};
    loan.balance = 10000;
    loan.paymentAmount = 4500;
    loan.percentOfNet = 10000000;
    loan.deductionIndex = 2;
    PutRes("Doe, Jane", kLoanSetupType, kLoanResID, loan, "LMDataHndl");
    DISKUTILS_NEWOPENFILE(false, SpecOf("Doe, Jane"));
    ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
    const LongInt repaid[] = {4500, 4500, 1000, 0, 0};
    LongInt balance = 10000;
    for (LongInt want : repaid) {
        SCOPED_TRACE(balance);
        PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
        EXPECT_EQ(checktest::LineOf(kItemDeduction, 1).amount, want);
        EXPECT_EQ(SETPRINTUNIT_NETPAY, 100000 - 10000 - want);
        LongInt amount = 0, newBalance = 0;
        ASSERT_TRUE(LOANMANAGER_LOANMANAGERCHECKINCLUDESPAYBACK(amount));
        LOANMANAGER_MAKELOANPAYMENT(amount, newBalance, SETPRINTUNIT_NETPAY);
        balance -= want;
        EXPECT_EQ(LOANMANAGER_LOANMANAGERGETBALANCE(), balance);
    }
    EXPECT_EQ(balance, 0);
    int payments = 0;
    for (LMDetailHndl n = LOANMANAGER_G_LMGLOBALS.firstDetail; n; n = (**n).next)
        payments += ((**n).rec.flags >> lmKindPayment) & 1;
    EXPECT_EQ(payments, 3) << "no repayment of nothing";

    // A check line that asks for more than is owed repays only the balance.
    loan.balance = 2000;
    PutRes("Doe, Jane", kLoanSetupType, kLoanResID, loan, "LMDataHndl");
    LongInt amount = 4500, newBalance = -1;
    LOANMANAGER_MAKELOANPAYMENT(amount, newBalance, 0);
    EXPECT_EQ(amount, 2000);
    EXPECT_EQ(newBalance, 0);
}

}  // namespace
