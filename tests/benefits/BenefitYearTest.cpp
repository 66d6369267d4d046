// A year of biweekly paychecks, calculated and posted through the pay run,
// for an employee with a loan, a pension plan, accrued vacation hours and a
// flexible-spending plan: every register and balance ends where the totals
// of the posted checks, summed here, say it must.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "benefits/FlexPlan.h"
#include "benefits/HoursCalculators.h"
#include "benefits/LoanManager.h"
#include "benefits/PensionPlans.h"
#include "calc/CalcUtils.h"
#include "calc/ProcessPayrollUnit.h"
#include "company/DiskUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Platform.h"
#include "platform/ScriptedUser.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/ledgers/LedgerFixture.h"
#include "tests/support/Packed.h"

namespace {

using namespace employeetest;
using ledgertest::Day;

// Both strings name files in the folders the test sets up. The employee's string also serves as
// the key for reading his claims, loan and register back.
constexpr const char* kEmployee = "Park, Jo";
constexpr const char* kCompany = "Acme Company";
// Incomes: 0 Hourly (not the employee's: his regular pay is his own rate), 1
// Vacation, 2 Medical Reimbursement. Deductions: 0
// Medical FSA, 1 Loan Repayment, 2 401k. Employer: 0 401k Match.
constexpr SmallInt kVacation = 1, kReimbursement = 2;
// These indexes count from zero within their own kind, so kFSA and kMatch are both 0 without
// clashing, and a line is identified by kind and index together. The loan record counts deductions
// from one instead, which is why SetUp stores kLoanItem + 1, that is 2.
constexpr SmallInt kFSA = 0, kLoanItem = 1, k401k = 2, kMatch = 0;

// SetUp writes the items, employee, company, loan, pension plan, vacation accrual and flex plan to
// files. The test then goes through those files for every check, so the benefits carry over from
// one check to the next by what posting stored.
class BenefitYear : public ledgertest::LedgerFixtureOf<EmployeeFixture> {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();

    void SetUp() override {
        LedgerFixtureOf<EmployeeFixture>::SetUp();
        user.clear();
        WriteItems(kItemIncome, {"Hourly", "Vacation", "Medical Reimbursement"});
        WriteItems(kItemDeduction, {"Medical FSA", "Loan Repayment", "401k"});
        WriteItems(kItemEmployer, {"401k Match"});
        // There is no setting here for the loan deduction: it is tied to the employee only through
        // the loan record's deductionIndex, set further down.
        WriteEmployee(kEmployee, Employee("Jo Park", 20.0, kPayBiweekly, true),
                      {Setting(kItemIncome, kVacation, 20.0, Bit(itHourly) | Bit(itVacation)),
                       Setting(kItemIncome, kReimbursement, 0.0, 0),
                       Setting(kItemDeduction, kFSA, 50.0, Bit(dtFlex)),
                       Setting(kItemDeduction, k401k, 5.0, Bit(dtPension), Bit(11)),
                       Setting(kItemEmployer, kMatch, 3.0, Bit(ctPension), Bit(11))});
        WriteRecs(kEmployee, {});
        // The company file needs its resource fork before the pension plan can be put into it
        // below.
        ASSERT_EQ(HCreate(0, defaults_, kCompany, kEmployeeFileCreator, FourCC("Pr02")), noErr);
        HCreateResFile(0, defaults_, kCompany);
        TheDefaults().fileNames[kFileCompany] = PStr<33>(kCompany);
        TheDefaults().fileNames[kFileEmployee] = PStr<33>(kEmployee);
        postingRegisters(100000000);

        // The loan: 1,000.00 repaid at 45.00 a check through deduction 1.
        LOANMANAGER_LOADLOANMANAGER(false);
        (**LOANMANAGER_G_LMGLOBALS.data).balance = 100000;
        (**LOANMANAGER_G_LMGLOBALS.data).paymentAmount = 4500;
        (**LOANMANAGER_G_LMGLOBALS.data).deductionIndex = kLoanItem + 1;
        // The opening advance equals the starting balance, so the ledger and the balance begin in
        // agreement.
        LOANMANAGER_LMADDDETAIL(100000, lmKindAdvance);
        ASSERT_EQ(LOANMANAGER_SAVELOANMANAGER(), noErr);
        LOANMANAGER_INITLOANMANAGER();
        // The pension plan of the 401k and its match, with a register from zero.
        PensionPlanRec plan{};
        plan.title = PStr<32>("401(k)");
        // The company's plan and the employee's own record carry the same planId and the same two
        // items; change them together.
        plan.planId = 1;
        plan.employeeItem = k401k;
        plan.employerItem = kMatch;
        PutRes(kCompany, defaults_, kPensionPlanResType, 128, &plan, sizeof plan, "PensionPlanHndl");
        EmpPensionPlanRec mine{};
        mine.planId = 1;
        mine.employeeItem = k401k;
        mine.employerItem = kMatch;
        PutRes(kEmployee, kPensionPlanResType, 128, mine, "EmpPensionPlanHndl");
        ASSERT_EQ(PENSIONPLANS_BUILDPENSIONREGISTERS(true, true, false, pensionplans::RegisterName(Str255(kEmployee))),
                  noErr);
        // Vacation: 1.5 hours for every 40 hours worked.
        CalcHoursRec vacation{};
        // Blanking comes first, since it would wipe fields set before it. The two amounts below
        // are in units of 1/100000 hour: 150000 is 1.5 hours and 4000000 is 40 hours.
        HOURSCALCULATORS_BLANKHOURSREC(vacation);
        vacation.incomeSource = kVacation;
        vacation.accrualAmount = 150000;
        vacation.accrualThreshold = 4000000;
        PutRes(kEmployee, FourCC("HRlz"), 128, vacation, "CalcHoursHndl");
        // The flex plan: the medical account funded by the FSA and paid by the reimbursement.
        FlexConfigRec flex{};
        // Zero is a valid item index (the FSA is deduction 0), so a slot left at zero would point
        // at a real item. Every slot is therefore marked as having none before slot 0 is filled.
        for (SmallInt i = 0; i < kFlexSlots; ++i) flex.contributionItem[i] = flex.reimbursementItem[i] = kFlexNoItem;
        flex.contributionItem[0] = kFSA;
        flex.reimbursementItem[0] = kReimbursement;
        flex.linkId = 1;
        PutRes(kEmployee, kFlexSettingsType, kFlexResID, flex, "FlexConfigHndl");
    }
    void TearDown() override {
        // The open file and the loan manager's data are global and would outlive this test, so
        // both are reset before the base fixture takes down its own state.
        DISKUTILS_NEWCLOSEFILE();
        LOANMANAGER_INITLOANMANAGER();
        LedgerFixtureOf<EmployeeFixture>::TearDown();
    }
    void addClaim(LongInt amount, const char* text) {
        // The stored list is read, extended and written back whole, so a claim still waiting is
        // kept when another is added. Amounts are in cents.
        std::vector<PendingFlexRec> claims = flexplan::ReadClaims(Str255(kEmployee));
        PendingFlexRec c{};
        c.claimFlags = Bit(pcMedical);
        c.claimAmount = amount;
        c.claimText = PStr<32>(text);
        claims.push_back(c);
        ASSERT_EQ(flexplan::WriteClaims(Str255(kEmployee), claims), noErr);
    }
    static RecInMemHndl Income(SmallInt index) {
        // Walks the income lines of the open employee and returns the first match, or null when
        // there is none. Callers must check for null before dereferencing twice.
        for (RecInMemHndl h = GLOBALVARIABLES_FIRSTINCOME; h; h = (**h).next)
            if ((**h).rec.kind == kItemIncome && (**h).rec.itemIndex == index) return h;
        return nullptr;
    }
};

// Each round opens the employee, calculates, adds up the calculated lines and only then posts. The
// sums thus come from the lines themselves, and the checks after the loop compare them with what
// posting wrote.
TEST_F(BenefitYear, EveryRegisterAgreesWithTheYearsChecks) {
    int64_t contributions = 0, reimbursed = 0, repaid = 0, pension = 0, earned = 0, taken = 0, claims = 0;
    // Hours worked but not yet enough for a full block of 40; they carry over from check to check,
    // so this must live outside the loop.
    LongInt remainder = 0;
    int checks = 0;
    addClaim(30000, "Surgery");
    claims += 30000;
    for (int n = 0; n < 26; ++n) {
        // Dates count seconds, so each check lies 14 * 86400 after the last. The 26th falls 350
        // days after January 9, on December 25, which keeps all the checks in one year.
        const LongWord date = Day(2026, 1, 9) + LongWord(n) * 14 * 86400;
        platform::SetClockForTesting(date + 12 * 3600);
        GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = date;
        if (n == 13) {
            addClaim(20000, "Glasses");
            claims += 20000;
        }
        // Closing and reopening makes each check start from the employee file as the previous
        // posting left it, not from what is still in memory.
        DISKUTILS_NEWCLOSEFILE();
        DISKUTILS_NEWOPENFILE(false, SpecOf(kEmployee));
        ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
        TheDefaults().fileNames[kFileEmployee] = PStr<33>(kEmployee);
        // The regular pay: 80 hours at 20.00; every fifth check 8 hours of vacation besides.
        ASSERT_NE(Income(kVacation), nullptr);
        (**Income(kVacation)).entryValue = n % 5 == 4 ? 8.0 : 0.0;
        DISKUTILS_CHECKEDREWRITE = true;
        PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);

        // What this check should do, from its lines.
        LongInt worked = 0;
        // Without this flag a missing flex deduction would go unnoticed: the contributions and the
        // register's deposits could both be zero and still agree.
        bool hasFlex = false;
        for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
            const YTDRecord r = (**h).rec;
            if (r.kind == ytdDeduction && r.item == kFSA) {
                contributions += r.amount;
                hasFlex = true;
            }
            if (r.kind == ytdIncome && r.item == kReimbursement) reimbursed += r.amount;
            if (r.kind == ytdDeduction && r.item == kLoanItem) repaid += r.amount;
            if ((r.kind == ytdDeduction && r.item == k401k) || (r.kind == ytdEmployer && r.item == kMatch))
                pension += r.amount;
            // Deductions and employer items carry no worked time. Of the remaining lines vacation
            // counts as taken and the others as worked. Line hours are in thousandths and balances
            // in hundredths, hence the division: 8 hours are 8000 here and 800 in taken.
            if (r.kind == ytdDeduction || r.kind == ytdEmployer) continue;
            if (r.kind == ytdIncome && r.item == kVacation) taken += r.hours / 10;
            else worked += r.hours;
        }
        ASSERT_TRUE(hasFlex) << "check " << n << " takes the flex deduction";
        // Only full blocks of 40 hours (40000) earn, 150 hundredths each. 80 hours give two
        // blocks, so 300 or 3.00 hours, with nothing left; 50 hours would give 150 and carry 10000
        // to the next check.
        remainder += worked;
        earned += (remainder / 40000) * 150;
        remainder %= 40000;

        ASSERT_TRUE(SETPRINTUNIT_POSTCHECK()) << "check " << n;
        ASSERT_TRUE(user.finished()) << user.describeScreen();
        ++checks;
    }
    ASSERT_EQ(checks, 26);
    DISKUTILS_NEWCLOSEFILE();

    // The flex plan: the register's entries, the stored balance and the claims left.
    int64_t deposits = 0, payments = 0;
    // An entry without the deposit flag counts as a payment, so the two sums together cover the
    // whole register.
    for (const FlexPlanRegister& e : flexplan::ReadRegister()) {
        EXPECT_EQ(Packed(e.linkId), 1);
        EXPECT_EQ(Packed(e.account), 1);
        (e.entryFlags & Bit(feDeposit) ? deposits : payments) += e.amount;
    }
    EXPECT_EQ(deposits, contributions);
    EXPECT_EQ(payments, reimbursed);
    // Both claims, 300.00 and 200.00, must be reimbursed in full, which is also why no claim may
    // be left in the list below.
    EXPECT_EQ(reimbursed, claims) << "the year's contributions pay both claims";
    FlexConfigRec flex{};
    ASSERT_TRUE(flexplan::ReadSettings(Str255(kEmployee), flex));
    EXPECT_EQ(flex.balance[0], contributions - reimbursed);
    EXPECT_TRUE(flexplan::ReadClaims(Str255(kEmployee)).empty());

    // The loan: paid off to the cent, every payment in the ledger.
    LMDataRec loan{};
    std::vector<LMDetailRec> ledger;
    ASSERT_TRUE(loanmanager::ReadLoan(Str255(kEmployee), loan, ledger));
    // At 45.00 a check, 22 payments make 990.00, so the 23rd has to be cut to 10.00 and the last
    // three checks repay nothing. A full 23rd payment would give 1,035.00 and fail here.
    EXPECT_EQ(repaid, 100000);
    EXPECT_EQ(loan.balance, 0);
    int64_t ledgerPayments = 0;
    // The ledger also holds the opening advance from SetUp; only payments may enter this sum.
    for (const LMDetailRec& e : ledger)
        if (e.flags & Bit(lmKindPayment)) ledgerPayments += e.amount;
    EXPECT_EQ(ledgerPayments, repaid);

    // The pension: the register's rows and the plan's balance.
    OSErr err = noErr;
    // The employee's deduction and the employer's match were added into one pension total, so the
    // rows of both are summed together here as well.
    int64_t rows = 0;
    for (const PensionRegisterRec& r :
         pensionplans::ReadRegister(pensionplans::RegisterName(Str255(kEmployee)), emp_, err))
        rows += r.amount;
    EXPECT_EQ(rows, pension);
    auto plan = ResRecord<EmpPensionPlanRec>(kEmployee, kPensionPlanResType, 128, "EmpPensionPlanHndl");
    ASSERT_TRUE(plan);
    EXPECT_EQ(Packed(plan->balance), pension);

    // Vacation: the balance, and the last check's index.
    auto hours = ResRecord<CalcHoursRec>(kEmployee, FourCC("HRlz"), 128, "CalcHoursHndl");
    ASSERT_TRUE(hours);
    // With 80 worked hours a check, 26 checks earn 7800 and the five vacation checks take 4000,
    // leaving 3800, or 38.00 hours.
    EXPECT_EQ(Packed(hours->balance), earned - taken);
    EXPECT_EQ(Packed(hours->workedRemainder), remainder);
    const std::vector<setprintunit::PostedCheck> history = setprintunit::ReadPayHistory(kEmployee, emp_);
    ASSERT_EQ(history.size(), 26u);
    // The posted check keeps its own copy of the vacation balance after it, which must match the
    // one in the employee's accrual record.
    EXPECT_EQ(Packed(history.back().index.hours[0].after), earned - taken);
}

}  // namespace
