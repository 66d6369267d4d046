// The loan manager: the set-up and ledger of an employee's loan in his file,
// the company's loan defaults, the repayment a check takes and the posting of
// a repayment with its interest.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "benefits/LoanManager.h"
#include "company/DiskUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/CheckLines.h"
#include "tests/support/Packed.h"

namespace {

using namespace employeetest;

constexpr char kEmployee[] = "Poe, Ed";
constexpr char kCompany[] = "Acme Company";
// Interest rates use the same scale, 100,000 to one percent: 750000 is 7.5 % and 1200000 is 12 %.
constexpr LongInt kWholeNet = 10000000;  // percentOfNet of 100 %
constexpr LongWord kDay = 86400;

// One stored ledger entry, big-endian, with whatever the link placeholder holds.
Bytes StoredEntry(LongWord date, LongInt amount, LongInt flags, uint32_t link = 0) {
    // An entry is 16 bytes: date, amount, flags and link, four bytes each, highest byte first.
    // Building it by hand lets the tests compare a saved ledger byte for byte, whatever the byte
    // order of the machine they run on.
    Bytes b;
    for (uint32_t v : {uint32_t(date), uint32_t(amount), uint32_t(flags), link})
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(v >> shift));
    return b;
}
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// An entry has one kind bit, and lmLowersBalance when its amount is to be subtracted. Amounts stay
// positive, so an Adjustment up and one down differ in that bit alone. kVoided is combined with
// another set, and such an entry counts for nothing.
const LongInt kAdvance = Bit(lmKindAdvance);
const LongInt kPayment = Bit(lmKindPayment) | Bit(lmLowersBalance);
const LongInt kInterest = Bit(lmKindInterest);
const LongInt kAdjustUp = Bit(lmKindAdjustment);
const LongInt kAdjustDown = Bit(lmKindAdjustment) | Bit(lmLowersBalance);
const LongInt kVoided = Bit(lmVoided);

// The link is left out, because its value says nothing about the loan and would make equal ledgers
// compare unequal.
struct Entry {
    LongWord date;
    LongInt amount;
    LongInt flags;
    bool operator==(const Entry&) const = default;
};
// gtest prints failed comparisons through this. Flags come out in hex, and the stream is set back
// to decimal for whatever follows.
std::ostream& operator<<(std::ostream& os, const Entry& e) {
    return os << "{" << e.date << ", " << e.amount << ", 0x" << std::hex << e.flags << std::dec << "}";
}

std::vector<Entry> HeldLedger() {
    std::vector<Entry> out;
    for (LMDetailHndl n = LOANMANAGER_G_LMGLOBALS.firstDetail; n; n = (**n).next)
        out.push_back({(**n).rec.date, (**n).rec.amount, (**n).rec.flags});
    return out;
}

// Returns a copy, so the value stays good after a reload has replaced the held block. A loan must
// have been loaded first, since a null handle would be dereferenced.
LMDataRec Held() { return **LOANMANAGER_G_LMGLOBALS.data; }

// Fixture with an employee file that is open and current, and a company file; neither has a loan
// set-up yet. StoreSetup and StoreLedger write straight to disk, so a test must load the loan
// before the manager's held copy reflects them.
class LoanManager : public EmployeeFixture {
protected:
    void SetUp() override {
        EmployeeFixture::SetUp();
        WriteItems(kItemIncome, {"Shift Pay"});
        WriteItems(kItemDeduction, {"Federal Tax", "Loan Repayment"});
        WriteItems(kItemEmployer, {"FUTA"});
        ASSERT_EQ(HCreate(0, defaults_, kCompany, kEmployeeFileCreator, FourCC("Pr02")), noErr);
        HCreateResFile(0, defaults_, kCompany);
        TheDefaults().fileNames[kFileCompany] = PStr<33>(kCompany);
        WriteEmployee(kEmployee, Employee("Ed Poe", 20.0, kPayWeekly, true), {});
        DISKUTILS_NEWOPENFILE(false, SpecOf(kEmployee));
        ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
        ASSERT_EQ(TheDefaults().fileNames[kFileEmployee].utf8(), kEmployee);
    }
    void TearDown() override {
        // Releases the set-up and ledger still held by the manager, which its globals would
        // otherwise carry into the next test.
        LOANMANAGER_INITLOANMANAGER();
        EmployeeFixture::TearDown();
    }

    // Entries and dates the manager stamps during a test are compared with this for equality, so
    // the time has to stand still while it runs.
    LongWord Now() const { return LongWord(now_); }

    // A set-up with the given balance, repaid through "Loan Repayment" (index 1).
    static LMDataRec Setup(LongInt balance) {
        LMDataRec s = LoanSetupDefaults();
        s.balance = balance;
        // Stored one above the index in the deduction list: "Loan Repayment" is item 1 there, so 2
        // is stored, and a check line with item 1 matches.
        s.deductionIndex = 2;
        return s;
    }
    void StoreSetup(const LMDataRec& s, const std::string& file = kEmployee, LongInt folder = 0) {
        PutRes(file, folder ? folder : emp_, kLoanSetupType, kLoanResID, &s, sizeof s, "LMDataHndl");
    }
    void StoreLedger(const Bytes& bytes, const std::string& file = kEmployee) {
        PutRes(file, emp_, kLoanLedgerType, kLoanResID, bytes.data(), Size(bytes.size()), "raw data");
    }
    std::optional<LMDataRec> StoredSetup(const std::string& file = kEmployee, LongInt folder = 0) {
        return ResRecord<LMDataRec>(file, kLoanSetupType, kLoanResID, "LMDataHndl", folder ? folder : emp_);
    }
    // Empty when the file has no ledger at all, which LedgerBytes folds into an empty byte string.
    // Use this one to tell the two apart.
    std::optional<Bytes> StoredLedger(const std::string& file = kEmployee) {
        return ResBytes(file, kLoanLedgerType, kLoanResID);
    }
    Bytes LedgerBytes(const std::string& file = kEmployee) { return StoredLedger(file).value_or(Bytes{}); }
    Bytes CompanyForkBytes() { return ResBytes(kCompany, kLoanSetupType, kLoanResID, defaults_).value_or(Bytes{}); }

    // A check in memory with these lines (kind, item, amount).
    static void CheckLines(std::initializer_list<std::array<LongInt, 3>> lines) { testsupport::SetCheckLines(lines); }
};

// ---- The repayment a check takes ----------------------------------------------------

TEST_F(LoanManager, RepaymentOfOneCheck) {
    struct Case {
        const char* what;
        LongInt balance, paymentAmount, minimumPayment, percentOfNet, netPay;
        LongInt payment, remaining;
    };
    // The payment is first held to a share of net pay, rounded to the cent. A share below the
    // minimum is raised to the minimum, and the result may exceed neither net pay nor balance. For
    // 200.00 net at 10 % the share is 20.00, the minimum of 30.00 applies, and 1000.00 owed drops
    // to 970.00. A payment that is under the share already, such as 10.00, is not raised.
    const Case cases[] = {
        {"100 % of net, payment above net: the net", 100000, 30000, 0, kWholeNet, 25000, 25000, 75000},
        {"100 % of net, net below the minimum: no more than the net", 100000, 30000, 5000, kWholeNet, 2000, 2000,
         98000},
        {"percent cut, minimum above the net: no more than the net", 100000, 30000, 5000, kWholeNet / 10, 4000, 4000,
         96000},
        {"7.5 % of 13.40 is 1.005: rounds up to 1.01", 100000, 30000, 0, 750000, 1340, 101, 99899},
        {"percent cut below the minimum: the minimum", 100000, 20000, 3000, kWholeNet / 10, 20000, 3000, 97000},
        {"percent cut above the minimum: the cut", 100000, 20000, 3000, kWholeNet / 2, 30000, 15000, 85000},
        {"payment under the cap: no minimum", 100000, 1000, 5000, kWholeNet, 50000, 1000, 99000},
        {"cut rounded to the cent", 100000, 90000, 0, 3333333, 10001, 3334, 96666},
        {"percent 0, minimum 0: nothing", 100000, 30000, 0, 0, 50000, 0, 100000},
        {"payment above the balance: the balance", 4000, 10000, 0, kWholeNet, 50000, 4000, 0},
        {"payment one cent above the balance", 4000, 4001, 0, kWholeNet, 50000, 4000, 0},
        {"zero net pay: nothing", 100000, 30000, 5000, kWholeNet, 0, 0, 100000},
        {"negative net pay: nothing, not the minimum", 100000, 30000, 5000, kWholeNet, -5000, 0, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LMDataRec s = Setup(c.balance);
        s.paymentAmount = c.paymentAmount;
        s.minimumPayment = c.minimumPayment;
        s.percentOfNet = c.percentOfNet;
        StoreSetup(s);
        // Values no case expects, so an output the call left unset would show up.
        LongInt payment = -1, remaining = -1;
        SmallInt deduction = -7;
        LOANMANAGER_CHECKLOANMANAGER(payment, remaining, deduction, c.netPay);
        EXPECT_EQ(payment, c.payment);
        EXPECT_EQ(remaining, c.remaining);
        EXPECT_EQ(deduction, 2);
    }
}

TEST_F(LoanManager, NoLoanToRepayTakesNothingAndCreatesNothing) {
    LongInt payment = -1, remaining = -1;
    SmallInt deduction = -7;
    LOANMANAGER_CHECKLOANMANAGER(payment, remaining, deduction, 50000);
    EXPECT_EQ(payment, 0);
    EXPECT_EQ(remaining, 0);
    EXPECT_EQ(deduction, -7) << "left as the caller set it";
    EXPECT_FALSE(StoredSetup()) << "the check never creates a set-up";

    // A loan with nothing owed still names its item: its line takes 0.
    for (LongInt balance : {0, -500}) {
        StoreSetup(Setup(balance));
        deduction = -7;
        LOANMANAGER_CHECKLOANMANAGER(payment, remaining, deduction, 50000);
        EXPECT_EQ(payment, 0);
        EXPECT_EQ(remaining, 0);
        EXPECT_EQ(deduction, 2);
    }
}

// The estimate put in slot 0 comes from the current employee's own set-up,
// whatever loan was loaded last.
TEST_F(LoanManager, InterestEstimateUsesTheEmployeesOwnLoan) {
    // The company loan charges 99 % on 9000.00, so an estimate drawn from the wrong loan could not
    // be mistaken for the employee's.
    LMDataRec company = Setup(900000);
    company.flags = Bit(lmInterestOn);
    company.interestRate = 9900000;  // 99 %
    company.balanceStartDate = Now() - 400 * kDay;
    company.lastInterestDate = Now() - 300 * kDay;
    StoreSetup(company, kCompany, defaults_);
    LOANMANAGER_LOADLOANMANAGER(true);
    // The loan held must charge interest, or the 0 expected for the employee further down would
    // prove nothing.
    ASSERT_NE(Packed(Held().flags) & Bit(lmInterestOn), 0);

    LMDataRec own = Setup(100000);
    own.paymentAmount = 5000;
    own.interestRate = 1200000;  // 12 %, as the HR tab shows it
    own.balanceStartDate = Now() - 60 * kDay;
    own.lastInterestDate = Now() - 30 * kDay;
    StoreSetup(own);
    LongInt payment = 0, remaining = 0;
    SmallInt deduction = 0;

    // The employee's loan charges no interest: no estimate.
    LOANMANAGER_CHECKLOANMANAGER(payment, remaining, deduction, 50000);
    EXPECT_EQ(GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotBalance], 0);

    // It does: 1000.00 at 12 % a year for 30 days is 9.86.
    own.flags = Bit(lmInterestOn);
    StoreSetup(own);
    LOANMANAGER_CHECKLOANMANAGER(payment, remaining, deduction, 50000);
    EXPECT_EQ(payment, 5000);
    // The estimate uses the balance before the repayment: 1000.00 x 0.12 / 365 x 30 = 9.863.
    // Posting the same payment charges on the 950.00 left, which gives 9.37.
    EXPECT_EQ(GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotBalance], 986);
    EXPECT_EQ(Held().balance, 900000) << "the loan held is left alone";
}

// ---- Loading: new set-ups ---------------------------------------------------------------

TEST_F(LoanManager, EmployeeWithoutSetUpGetsTheDefaults) {
    GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotFee] = 700;
    // Loading has to leave the current resource file as it found it, or later resource calls would
    // go to the wrong file.
    const SmallInt current = CurResFile();
    LOANMANAGER_LOADLOANMANAGER(false);
    EXPECT_EQ(CurResFile(), current);
    EXPECT_EQ(GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotFee], 0) << "loading clears the slots";
    EXPECT_EQ(LOANMANAGER_G_LMGLOBALS.fileName.utf8(), kEmployee);
    EXPECT_FALSE(LOANMANAGER_G_LMGLOBALS.isCompanyDefaults);
    const LMDataRec held = Held();
    const LMDataRec defaults = LoanSetupDefaults();
    EXPECT_EQ(std::memcmp(&held, &defaults, sizeof held), 0);
    EXPECT_EQ(Packed(held.percentOfNet), kWholeNet);
    EXPECT_EQ(Packed(held.graceDays), 30);
    // With -1 no deduction is chosen yet, so no line of a check can match the loan.
    EXPECT_EQ(Packed(held.deductionIndex), -1);
    EXPECT_EQ(Packed(held.balance), 0);
    EXPECT_TRUE(HeldLedger().empty());

    const std::optional<LMDataRec> stored = StoredSetup();
    ASSERT_TRUE(stored) << "the employee file has a set-up from now on";
    EXPECT_EQ(std::memcmp(&*stored, &held, sizeof held), 0);
    EXPECT_FALSE(StoredLedger());
    EXPECT_TRUE(CompanyForkBytes().empty()) << "the company file receives nothing";
}

TEST_F(LoanManager, EmployeeWithoutSetUpGetsACopyOfTheCompanyDefaults) {
    // Several figures set below, such as 10 grace days against 30, differ from the built-in
    // defaults, so a copy of the wrong record fails the byte comparison.
    LMDataRec company = Setup(0);
    company.paymentAmount = 2500;
    company.minimumPayment = 1000;
    company.loanFee = 1500;
    company.percentOfNet = 2500000;
    company.interestRate = 650000;
    company.graceDays = 10;
    company.deductionIndex = 2;
    company.flags = Bit(lmFeeOn) | Bit(lmInterestOn);
    StoreSetup(company, kCompany, defaults_);
    const Bytes companyBefore = CompanyForkBytes();

    const SmallInt current = CurResFile();
    LOANMANAGER_LOADLOANMANAGER(false);
    EXPECT_EQ(CurResFile(), current);
    const LMDataRec held = Held();
    EXPECT_EQ(std::memcmp(&held, &company, sizeof held), 0);
    const std::optional<LMDataRec> stored = StoredSetup();
    ASSERT_TRUE(stored);
    EXPECT_EQ(std::memcmp(&*stored, &company, sizeof company), 0);
    EXPECT_EQ(CompanyForkBytes(), companyBefore);

    // The company defaults themselves.
    LOANMANAGER_LOADLOANMANAGER(true);
    EXPECT_TRUE(LOANMANAGER_G_LMGLOBALS.isCompanyDefaults);
    EXPECT_TRUE(LOANMANAGER_G_LMGLOBALS.fileName.empty());
    EXPECT_EQ(Packed(Held().loanFee), 1500);
}

TEST_F(LoanManager, CompanyWithoutDefaultsIsGivenThem) {
    // The employee is open and has no set-up either, yet loading the company defaults must write
    // to the company file alone.
    LOANMANAGER_LOADLOANMANAGER(true);
    const std::optional<LMDataRec> stored = StoredSetup(kCompany, defaults_);
    ASSERT_TRUE(stored);
    const LMDataRec defaults = LoanSetupDefaults();
    EXPECT_EQ(std::memcmp(&*stored, &defaults, sizeof defaults), 0);
    EXPECT_FALSE(StoredSetup()) << "the employee file receives nothing";
}

// ---- Loading and saving the ledger ----------------------------------------------------------

TEST_F(LoanManager, LedgerRoundTripDropsAPartialEntry) {
    const LongWord d1 = Now() - 90 * kDay, d2 = Now() - 60 * kDay, d3 = Now() - 30 * kDay;
    // Three entries and 7 bytes of a fourth; the links hold stale values.
    const Bytes stored = Join({StoredEntry(d1, 120000, kAdvance, 0xDEADBEEF), StoredEntry(d2, 20000, kPayment, 7),
                               StoredEntry(d3, 5000, kPayment | kVoided), Bytes{1, 2, 3, 4, 5, 6, 7}});
    StoreLedger(stored);
    // The balance fits the ledger: 1200.00 advanced less 200.00 paid, the voided 50.00 not
    // counted. So the save below has no Adjustment to add and the set-up can be compared whole.
    LMDataRec s = Setup(100000);
    s.balanceStartDate = d1;
    s.lastInterestDate = d1;
    StoreSetup(s);

    LOANMANAGER_LOADLOANMANAGER(false);
    const std::vector<Entry> expected = {{d1, 120000, kAdvance}, {d2, 20000, kPayment}, {d3, 5000, kPayment | kVoided}};
    EXPECT_EQ(HeldLedger(), expected);
    TheTabData().changed = true;

    const SmallInt current = CurResFile();
    ASSERT_EQ(LOANMANAGER_SAVELOANMANAGER(), noErr);
    EXPECT_EQ(CurResFile(), current);
    EXPECT_FALSE(TheTabData().changed);
    // 55 bytes were stored and 48 come back: the seven stray bytes are gone, and the links, once
    // 0xDEADBEEF and 7, are written as 0.
    EXPECT_EQ(LedgerBytes(), Join({StoredEntry(d1, 120000, kAdvance), StoredEntry(d2, 20000, kPayment),
                                    StoredEntry(d3, 5000, kPayment | kVoided)}));
    const std::optional<LMDataRec> saved = StoredSetup();
    ASSERT_TRUE(saved);
    EXPECT_EQ(std::memcmp(&*saved, &s, sizeof s), 0);

    // An emptied ledger leaves no 'LnDT' behind.
    LOANMANAGER_LOADLOANMANAGER(false);
    EXPECT_EQ(HeldLedger(), expected);
    LMDetailHndl first = LOANMANAGER_G_LMGLOBALS.firstDetail;
    // The head is cleared before the nodes are freed, so the manager does not point at a disposed
    // one; each link is read before its node goes.
    LOANMANAGER_G_LMGLOBALS.firstDetail = nullptr;
    while (first) {
        LMDetailHndl next = (**first).next;
        DisposeHandle(reinterpret_cast<Handle>(first));
        first = next;
    }
    (**LOANMANAGER_G_LMGLOBALS.data).balance = 0;
    // With the ledger empty the balance had to become 0 as well. Left at 1000.00, the save would
    // add an Adjustment and the file would keep a ledger.
    ASSERT_EQ(LOANMANAGER_SAVELOANMANAGER(), noErr);
    EXPECT_FALSE(StoredLedger());
}

TEST_F(LoanManager, SavingAZeroBalanceClearsBothDates) {
    LMDataRec s = Setup(0);
    s.balanceStartDate = Now() - 10 * kDay;
    s.lastInterestDate = Now() - 5 * kDay;
    StoreSetup(s);
    LOANMANAGER_LOADLOANMANAGER(false);
    ASSERT_EQ(LOANMANAGER_SAVELOANMANAGER(), noErr);
    const std::optional<LMDataRec> saved = StoredSetup();
    ASSERT_TRUE(saved);
    EXPECT_EQ(Packed(saved->balanceStartDate), 0u);
    EXPECT_EQ(Packed(saved->lastInterestDate), 0u);
}

// Saving makes the ledger agree with the balance with an Adjustment dated now.
TEST_F(LoanManager, RunningBalanceAdjustment) {
    struct Case {
        const char* what;
        LongInt balance;
        std::vector<Entry> adjustments;
    };
    const LongWord d = Now() - 20 * kDay;
    // The entries stored below add up to 100.00 - 30.00 = 70.00. A balance of 90.00 needs 20.00
    // more and one of 50.00 needs 20.00 less; the missing amount goes in as one entry at the end.
    const Case cases[] = {
        {"agrees", 7000, {}},
        {"balance above the ledger", 9000, {{Now(), 2000, kAdjustUp}}},
        {"balance below the ledger", 5000, {{Now(), 2000, kAdjustDown}}},
        {"balance 0", 0, {{Now(), 7000, kAdjustDown}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Advance 100.00, a voided payment that counts for nothing, payment 30.00.
        StoreLedger(Join({StoredEntry(d, 10000, kAdvance), StoredEntry(d, 4000, kPayment | kVoided),
                          StoredEntry(d, 3000, kPayment)}));
        StoreSetup(Setup(c.balance));
        LOANMANAGER_LOADLOANMANAGER(false);
        // Taken before the save, so it holds the stored entries without the Adjustment.
        std::vector<Entry> expected = HeldLedger();
        expected.insert(expected.end(), c.adjustments.begin(), c.adjustments.end());
        ASSERT_EQ(LOANMANAGER_SAVELOANMANAGER(), noErr);
        EXPECT_EQ(HeldLedger(), expected);
        LOANMANAGER_LOADLOANMANAGER(false);
        EXPECT_EQ(HeldLedger(), expected) << "as stored";
    }
}

// ---- Posting a repayment -------------------------------------------------------------------

// 1000.00 owed, interest at 12 % a year (stored 1,200,000), 30 grace days;
// a payment of 50.00 is posted.
TEST_F(LoanManager, PostingARepaymentWithItsInterest) {
    struct Case {
        const char* what;
        bool interestOn;
        LongWord daysSinceStart;  // 0: balanceStartDate 0
        LongWord daysSinceInterest;
        LongInt payment;
        LongInt interest;  // -1: no Interest entry
    };
    // Interest is charged on what is left after the payment and rounded to the cent: 950.00 x 0.12
    // / 365 x 31 = 9.682, so 968. Grace days count from balanceStartDate, and day 30 is still free
    // while day 31 charges the full 31 days since the last interest.
    const Case cases[] = {
        {"interest off", false, 60, 30, 5000, -1},
        {"30 days since last interest", true, 60, 30, 5000, 937},  // 950.00 x 0.12 / 365 x 30
        {"one day", true, 60, 1, 5000, 31},                        // 31.23 cents
        {"within the grace days", true, 30, 30, 5000, -1},
        {"one day past the grace days", true, 31, 31, 5000, 968},
        {"balanceStartDate 0", true, 0, 30, 5000, -1},
        {"paid off", true, 60, 30, 100000, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LongWord start = c.daysSinceStart ? Now() - c.daysSinceStart * kDay : 0;
        const LongWord last = Now() - c.daysSinceInterest * kDay;
        LMDataRec s = Setup(100000);
        s.interestRate = 1200000;
        s.flags = c.interestOn ? Bit(lmInterestOn) : 0;
        s.balanceStartDate = start;
        s.lastInterestDate = last;
        StoreSetup(s);
        StoreLedger(StoredEntry(start, 100000, kAdvance));

        LongInt amount = c.payment, newBalance = -1;
        LOANMANAGER_MAKELOANPAYMENT(amount, newBalance, 0);
        const LongInt after = 100000 - c.payment;
        // Both newBalance and the slot leave the interest out: 95000 in the second case, where the
        // saved balance becomes 95000 + 937 = 95937.
        EXPECT_EQ(newBalance, after);
        EXPECT_EQ(GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotBalance], after);
        EXPECT_EQ(GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotRepayment], c.payment);

        std::vector<Entry> ledger = {{start, 100000, kAdvance}, {Now(), c.payment, kPayment}};
        if (c.interest >= 0) ledger.push_back({Now(), c.interest, kInterest});
        // Reloading replaces the held loan with the stored one, so the checks that follow see what
        // was really written.
        LOANMANAGER_LOADLOANMANAGER(false);
        EXPECT_EQ(HeldLedger(), ledger) << "as stored";
        const LMDataRec saved = Held();
        EXPECT_EQ(Packed(saved.balance), after + std::max<LongInt>(c.interest, 0));
        if (after == 0) {
            EXPECT_EQ(Packed(saved.balanceStartDate), 0u) << "a zero balance clears both dates";
            EXPECT_EQ(Packed(saved.lastInterestDate), 0u);
        } else {
            EXPECT_EQ(Packed(saved.balanceStartDate), start);
            // The interest date moves to now when interest was charged and stays put otherwise, so
            // the days not yet charged remain to be counted.
            EXPECT_EQ(Packed(saved.lastInterestDate), c.interest >= 0 ? Now() : last);
        }
    }
}

// A last-interest date after now (or 0 beside a start date) gives a negative
// day count: no interest is charged, so interest never lowers the balance.
TEST_F(LoanManager, NoInterestForANegativeDayCount) {
    for (LongWord last : {LongWord(0), Now() + 2 * kDay}) {
        SCOPED_TRACE(last);
        LMDataRec s = Setup(100000);
        s.interestRate = 1200000;
        s.flags = Bit(lmInterestOn);
        s.balanceStartDate = Now() - 90 * kDay;
        s.lastInterestDate = last;
        StoreSetup(s);
        StoreLedger(StoredEntry(s.balanceStartDate, 100000, kAdvance));
        LongInt amount = 5000, newBalance = 0;
        LOANMANAGER_MAKELOANPAYMENT(amount, newBalance, 0);
        LOANMANAGER_LOADLOANMANAGER(false);
        EXPECT_EQ(Packed(Held().balance), 95000);
        // Just the advance and the repayment: an Interest entry of any amount, even 0, would make
        // it three.
        EXPECT_EQ(HeldLedger().size(), 2u);

        LongInt payment = 0, remaining = 0;
        SmallInt deduction = 0;
        LOANMANAGER_CHECKLOANMANAGER(payment, remaining, deduction, 50000);
        EXPECT_EQ(GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotBalance], 0) << "no estimate either";
    }
}

TEST_F(LoanManager, CheckWithTheLoanDeductionIsARepayment) {
    StoreSetup(Setup(100000));  // repaid through deduction index 1
    // Each line is kind, item and amount, with items counted from zero. The 90.00 line is a
    // deduction too but has item 0, and the income line shares item 1 but not the kind, so neither
    // may match.
    CheckLines({{ytdIncome, 1, 80000}, {ytdDeduction, 0, 9000}, {ytdDeduction, 1, 4500}, {ytdDeduction, 1, 100}});
    LongInt amount = -1;
    EXPECT_TRUE(LOANMANAGER_LOANMANAGERCHECKINCLUDESPAYBACK(amount));
    EXPECT_EQ(amount, 4500) << "the first matching line";

    // The first check's lines are disposed before the next ones are set, so that the 45.00 line
    // cannot be found again.
    DISKUTILS_DISPOSYTDS();
    CheckLines({{ytdIncome, 1, 80000}, {ytdDeduction, 0, 9000}});
    EXPECT_FALSE(LOANMANAGER_LOANMANAGERCHECKINCLUDESPAYBACK(amount));
    EXPECT_EQ(amount, 0);
}

// Posting checks the loan of an employee who has none: he is given a default
// set-up (repaid through no deduction) and no ledger.
TEST_F(LoanManager, PostingForAnEmployeeWithoutALoan) {
    // Item 1 would be the loan's line under the fixture's usual set-up. With the default of -1
    // neither deduction matches, and amount goes from -1 to 0.
    CheckLines({{ytdIncome, 0, 80000}, {ytdDeduction, 1, 4500}, {ytdDeduction, 0, 100}});
    LongInt amount = -1;
    EXPECT_FALSE(LOANMANAGER_LOANMANAGERCHECKINCLUDESPAYBACK(amount));
    EXPECT_EQ(amount, 0);
    const std::optional<LMDataRec> stored = StoredSetup();
    ASSERT_TRUE(stored);
    const LMDataRec defaults = LoanSetupDefaults();
    EXPECT_EQ(std::memcmp(&*stored, &defaults, sizeof defaults), 0);
    EXPECT_FALSE(StoredLedger());
}

// ---- Files that cannot be opened --------------------------------------------------------------

TEST_F(LoanManager, AFileThatCannotBeOpenedGetsNothing) {
    StoreSetup(Setup(100000));
    // The log is started here so the message about the loan not saved can be read from it further
    // down.
    PAYROLLVARIABLES_INITCONSOLELOGFILE();
    // A new employee has no file yet.
    TheDefaults().fileNames[kFileEmployee] = PStr<33>("NONE");
    // Taken before loading, to show that a loan whose own file cannot be opened is not written to
    // the company file instead.
    const Bytes companyBefore = CompanyForkBytes();

    LOANMANAGER_LOADLOANMANAGER(false);
    ASSERT_TRUE(LOANMANAGER_G_LMGLOBALS.data);
    const LMDataRec defaults = LoanSetupDefaults();
    const LMDataRec held = Held();
    EXPECT_EQ(std::memcmp(&held, &defaults, sizeof defaults), 0) << "a fresh set-up is held";
    EXPECT_FALSE(FileExists("NONE"));

    LOANMANAGER_LMADDDETAIL(2500, lmKindAdvance);
    // The save has to report the missing file rather than create it; the loan of the fixture's
    // employee, stored above, must keep its 1000.00.
    EXPECT_EQ(LOANMANAGER_SAVELOANMANAGER(), fnfErr);
    EXPECT_FALSE(FileExists("NONE"));
    EXPECT_EQ(CompanyForkBytes(), companyBefore);
    EXPECT_EQ(Packed(StoredSetup()->balance), 100000) << "another employee's file receives nothing";
    EXPECT_NE(readFile("Documents/Zeruvu Debug Log.txt").find("\"NONE\" was not saved"), std::string::npos);

    LongInt payment = -1, remaining = -1;
    SmallInt deduction = 0;
    LOANMANAGER_CHECKLOANMANAGER(payment, remaining, deduction, 50000);
    EXPECT_EQ(payment, 0);
    EXPECT_EQ(remaining, 0);
}

// The held loan goes back to the file it came from, even after another
// employee has become current.
TEST_F(LoanManager, SavingWritesTheHeldEmployeesFile) {
    WriteEmployee("Doe, Jane", Employee("Jane Doe", 20.0, kPayWeekly, true), {});
    StoreSetup(Setup(100000));
    LOANMANAGER_LOADLOANMANAGER(false);
    // Adds the entry without touching the balance, so ledger and set-up both say 1000.00 and the
    // save adds no Adjustment.
    LOANMANAGER_LMADDDETAIL(100000, lmKindAdvance);
    // The save goes by the file name kept with the held loan, so changing the current employee in
    // between must not redirect it.
    TheDefaults().fileNames[kFileEmployee] = PStr<33>("Doe, Jane");
    ASSERT_EQ(LOANMANAGER_SAVELOANMANAGER(), noErr);
    EXPECT_FALSE(StoredSetup("Doe, Jane"));
    EXPECT_EQ(LedgerBytes(), StoredEntry(Now(), 100000, kAdvance));
}

TEST_F(LoanManager, GlobalsAreSetAndReset) {
    // The arguments come as repayment, balance, fee, extra, which is not the order of the checks
    // below. A 0 leaves its slot alone: the second call keeps the 100 and 300 of the first, and
    // the third changes nothing.
    LOANMANAGER_LOANMANAGERSETGLOBALS(100, 0, 300, 0);
    LOANMANAGER_LOANMANAGERSETGLOBALS(0, 200, 0, 400);
    LOANMANAGER_LOANMANAGERSETGLOBALS(0, 0, 0, 0);
    EXPECT_EQ(GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotBalance], 200);
    EXPECT_EQ(GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotRepayment], 100);
    EXPECT_EQ(GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotFee], 300);
    EXPECT_EQ(GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotExtra], 400);

    StoreSetup(Setup(12345));
    // Asking for the balance loads the loan, and loading resets the slots, so the fee of 300 is
    // gone.
    EXPECT_EQ(LOANMANAGER_LOANMANAGERGETBALANCE(), 12345);
    EXPECT_EQ(GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotFee], 0);
    // Flushing only saves the loan again (loading cleared the slots).
    LOANMANAGER_LOANMANAGERSETGLOBALS(500, 0, 0, 0);
    LOANMANAGER_LOANMANAGERFLUSHGLOBALS();
    EXPECT_EQ(Packed(StoredSetup()->balance), 12345);
    // The set-up owes 123.45 with no ledger, so the save made by the flush brings in an upward
    // Adjustment for the whole amount. The 500 put in the repayment slot leaves no trace in the
    // file.
    EXPECT_EQ(LedgerBytes(), StoredEntry(Now(), 12345, kAdjustUp));

    GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotExtra] = 9;
    DISKUTILS_NEWCLOSEFILE();
    // RESETALL forgets the two handles without releasing them. This copy keeps them reachable, and
    // putting it back at the end lets TearDown free them.
    const LMMemDataRec held = LOANMANAGER_G_LMGLOBALS;
    ASSERT_TRUE(held.data && held.firstDetail);
    GLOBALVARIABLES_RESETALL();
    EXPECT_EQ(LOANMANAGER_G_LMGLOBALS.data, nullptr);
    EXPECT_EQ(LOANMANAGER_G_LMGLOBALS.firstDetail, nullptr);
    EXPECT_TRUE(LOANMANAGER_G_LMGLOBALS.fileName.empty());
    EXPECT_EQ(GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotExtra], 0);
    LOANMANAGER_G_LMGLOBALS = held;  // released by the fixture
}

}  // namespace
