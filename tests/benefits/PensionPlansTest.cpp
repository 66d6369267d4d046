// Pension plans: the company's and an employee's plans, the pension register
// and the posting of a check's contributions to it.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "benefits/PensionPlans.h"
#include "calc/ProcessPayrollUnit.h"
#include "company/DiskUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "storage/PayrollVariables.h"
#include "tests/calc/CheckFixture.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/CheckLines.h"
#include "tests/support/Packed.h"

namespace {

using namespace employeetest;

constexpr char kEmployee[] = "Diaz, Luis";
// The register is a separate file beside the employee's, named as his file plus a suffix.
// ClearingStartsNewRegistersFromTheBalances builds a second employee's register name from
// kPensionRegisterSuffix in the same way.
constexpr char kRegister[] = "Diaz, Luis.PRG";
constexpr char kCompany[] = "Acme Company";
// Deductions: 0 Federal, 1 401k, 2 Roth. Employer items: 0 FUTA, 1 401k Match.
constexpr SmallInt k401k = 1, kRoth = 2, kMatch = 1;

const LongInt kAdds = Bit(prAddsToBalance);
// Opening rows add to the balance like contributions do, but they come from no check, so they also
// go with check number 0.
const LongInt kOpening = Bit(prAddsToBalance) | Bit(prNoPaperCheck) | Bit(prOpeningOrByHand);
const LongInt kEmployeeRow = Bit(prAddsToBalance) | Bit(prEmployeeContribution);
const LongInt kEmployerRow = Bit(prAddsToBalance) | Bit(prEmployerContribution);
// Combined with a contribution's flags when the check is a direct deposit; such a row then carries
// check number 0.
const LongInt kDirect = Bit(prNoPaperCheck);

// A register row in plain types, so that a test can compare whole rows with a single EXPECT_EQ.
// Amounts and balances are in cents (120.00 is 12000) and dates are in Mac seconds.
struct Entry {
    std::string description;
    LongInt amount;
    LongWord date;
    LongInt checkNumber, flags, balance, planId;
    bool operator==(const Entry&) const = default;
};
// GoogleTest prints rows with this when a comparison fails. The flags come out in hex, and the
// stream is set back to decimal before the balance and plan id.
std::ostream& operator<<(std::ostream& os, const Entry& r) {
    return os << "{\"" << r.description << "\", " << r.amount << ", " << r.date << ", #" << r.checkNumber << ", 0x"
              << std::hex << r.flags << std::dec << ", bal " << r.balance << ", plan " << r.planId << "}";
}

// Starts from a zeroed record, so a field or padding byte not set here has a known value. That
// matters because some tests compare the raw bytes of the file.
PensionRegisterRec StoredRow(const Entry& r) {
    PensionRegisterRec p{};
    p.description = PStr<32>(r.description);
    p.amount = r.amount;
    p.date = r.date;
    p.checkNumber = r.checkNumber;
    p.flags = r.flags;
    p.balance = r.balance;
    p.planId = r.planId;
    return p;
}

// Big-endian bytes of 32-bit values.
void PutBE(Bytes& b, uint32_t v) {
    // Takes the highest byte first, so 0x01020304 gives 01 02 03 04 whatever the byte order of the
    // machine running the test.
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(v >> shift));
}

// Gives each test a company file with two stored plans in the defaults_ folder and an employee
// file in emp_. The employee starts with no plans and no register; a test adds them with
// configure() and writeRegister(), puts a check in memory, calls the posting and then reads back
// the files. The code under test keeps its state in globals, so both SetUp and TearDown have to
// deal with them.
class PensionPlans : public EmployeeFixture {
protected:
    LongWord checkDate_ = 0;

    void SetUp() override {
        EmployeeFixture::SetUp();
        WriteItems(kItemIncome, {"Hourly"});
        // The positions in these lists are the item numbers that k401k, kRoth and kMatch stand
        // for. Reordering the names would point the plans at other items.
        WriteItems(kItemDeduction, {"Federal", "401k", "Roth"});
        WriteItems(kItemEmployer, {"FUTA", "401k Match"});
        // HCreate makes the file with its creator and type. HCreateResFile then gives it the
        // resource fork into which the plans are stored.
        ASSERT_EQ(HCreate(0, defaults_, kCompany, kEmployeeFileCreator, FourCC("Pr02")), noErr);
        HCreateResFile(0, defaults_, kCompany);
        TheDefaults().fileNames[kFileCompany] = PStr<33>(kCompany);
        WriteEmployee(kEmployee, Employee("Luis Diaz", 30.0, kPayBiweekly, true), {});
        TheDefaults().fileNames[kFileEmployee] = PStr<33>(kEmployee);
        checkDate_ = LongWord(platform::MacSeconds(2024, 6, 14));
        GLOBALVARIABLES_TODAYSDATE = checkDate_;
        // Two days before the check date, so that a posted row shows which of the two dates was
        // used.
        GLOBALVARIABLES_TODAYSDATE2 = checkDate_ - 2 * 86400;
        GLOBALVARIABLES_CHECKNUMBER = 1001;
        // The company's plans 1 (401k with its match) and 2 (Roth, no match).
        storeCompanyPlan(1, "401(k)", 1, k401k, kMatch);
        storeCompanyPlan(2, "Roth", 2, kRoth, kNoPensionItem);
    }
    // The loaded plans and pay history hang on globals that outlive the fixture object. They are
    // released here even when a test stops halfway, so the next test does not start with them.
    void TearDown() override {
        DISKUTILS_DISPOSYTDS();
        PENSIONPLANS_DUMPDEFAULTPLANS();
        PENSIONPLANS_DUMPEMPLOYEEPLANS();
        EmployeeFixture::TearDown();
    }

    void storeCompanyPlan(SmallInt n, const char* title, LongInt id, SmallInt employeeItem, SmallInt employerItem) {
        PensionPlanRec p{};
        p.title = PStr<32>(title);
        p.planId = id;
        p.employeeItem = employeeItem;
        p.employerItem = employerItem;
        // Plan n is stored under resource id 127 + n, so plans 1 to 7 have ids 128 to 134.
        // Employee plans use the same type and ids, but in the employee's file.
        PutRes(kCompany, defaults_, kPensionPlanResType, ResID(127 + n), &p, sizeof p, "PensionPlanHndl");
    }
    // Storing the same plan number again replaces the earlier record, which is how tests put
    // balances back between runs.
    void storeEmployeePlan(SmallInt n, LongInt id, SmallInt employeeItem, SmallInt employerItem, LongInt balance,
                           const std::string& file = kEmployee) {
        EmpPensionPlanRec p{};
        p.planId = id;
        p.employeeItem = employeeItem;
        p.employerItem = employerItem;
        p.balance = balance;
        PutRes(file, emp_, kPensionPlanResType, ResID(127 + n), &p, sizeof p, "EmpPensionPlanHndl");
    }
    // Plans 1 and 2 as the company has them, with balances.
    void configure(LongInt balance1 = 0, LongInt balance2 = 0) {
        storeEmployeePlan(1, 1, k401k, kMatch, balance1);
        storeEmployeePlan(2, 2, kRoth, kNoPensionItem, balance2);
    }
    std::optional<EmpPensionPlanRec> storedPlan(SmallInt n, const std::string& file = kEmployee) {
        return ResRecord<EmpPensionPlanRec>(file, kPensionPlanResType, ResID(127 + n), "EmpPensionPlanHndl");
    }
    LongInt storedBalance(SmallInt n) {
        std::optional<EmpPensionPlanRec> p = storedPlan(n);
        // An absent plan gives a value that no test expects, so the comparison fails instead of an
        // empty optional being read.
        return p ? p->balance : -999999;
    }

    // Replaces the whole contents of the register, creating the file first if need be. The tail is
    // written as raw bytes after the rows, to imitate a row that was cut short. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void writeRegister(const std::vector<Entry>& rows, const Bytes& tail = {}, const std::string& name = kRegister) {
        if (!FileExists(name)) {
            ASSERT_EQ(HCreate(0, emp_, name, kEmployeeFileCreator, kPensionRegisterFileType), noErr);
        }
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, emp_, name, fsRdWrPerm, &ref), noErr);
        SetEOF(ref, 0);
        for (const Entry& r : rows) {
            const PensionRegisterRec p = StoredRow(r);
            // The count is passed by address and may be changed by the write, so each row sets its
            // own.
            LongInt count = sizeof p;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &p, "PensionRegisterRec"), noErr);
        }
        if (!tail.empty()) {
            LongInt count = LongInt(tail.size());
            ASSERT_EQ(FSWrite(ref, &count, tail.data()), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }
    std::vector<Entry> registerRows(const std::string& name = kRegister) {
        OSErr err = noErr;
        std::vector<Entry> out;
        for (const PensionRegisterRec& p : pensionplans::ReadRegister(Str255(name), emp_, err))
            out.push_back({std::string(p.description.bytes()), p.amount, p.date, p.checkNumber, p.flags, p.balance,
                           p.planId});
        // The register is read in full before the loop body first runs, so err is already final
        // here. A failure is reported, but the rows that were read are still returned.
        EXPECT_EQ(err, noErr);
        return out;
    }
    // Numbers the plans from 1 in the order of the amounts, with each row's balance equal to its
    // amount. {1000, 2000} gives plan 1 a row of 1000 and plan 2 a row of 2000.
    static std::vector<Entry> openingRows(std::initializer_list<LongInt> amounts, LongWord date) {
        std::vector<Entry> rows;
        LongInt id = 1;
        for (LongInt a : amounts) rows.push_back({kOpeningBalanceText, a, date, 0, kOpening, a, id++});
        return rows;
    }

    // A check in memory with these lines (kind, item, amount).
    static void checkLines(std::initializer_list<std::array<LongInt, 3>> lines) { testsupport::SetCheckLines(lines); }
    // A check of the 401k with its match and the Roth, with other lines between.
    static void pensionCheck() {
        // Plan 1 receives 12000 + 6000 + 500 = 18500 and plan 2 receives 5000. The income line and
        // the two lines with item 0 belong to no plan and must leave no row. The 401k appears
        // twice, so a posting that stops at the first matching line would be noticed.
        checkLines({{ytdGeneral, ytdCodeRegular, 240000},
                    {ytdDeduction, 0, 30000},
                    {ytdDeduction, k401k, 12000},
                    {ytdDeduction, kRoth, 5000},
                    {ytdEmployer, 0, 1000},
                    {ytdEmployer, kMatch, 6000},
                    {ytdDeduction, k401k, 500}});
    }

    // The test clock's time. Opening rows made by the code under test carry this date, while
    // contribution rows carry the check's.
    LongWord Now() const { return LongWord(now_); }
};

// ---- Posting ---------------------------------------------------------------------------------

TEST_F(PensionPlans, EachCheckAppendsItsContributionsPlanByPlan) {
    configure(100000, 20000);
    const std::vector<Entry> opening = openingRows({100000, 20000, 0, 0, 0, 0, 0}, Now());
    writeRegister(opening);

    pensionCheck();
    ASSERT_EQ(PENSIONPLANS_CHECKPENSIONPLANS(), noErr);
    const LongWord d1 = checkDate_;
    std::vector<Entry> expected = opening;
    // Plan 1's rows in check order, then plan 2's.
    expected.push_back({kEmployeeContributionText, 12000, d1, 1001, kEmployeeRow, 112000, 1});
    // Each balance continues from the previous row of the same plan: 100000 + 12000 = 112000, +
    // 6000 = 118000, + 500 = 118500. Plan 2 runs separately, 20000 + 5000 = 25000.
    expected.push_back({kEmployerContributionText, 6000, d1, 1001, kEmployerRow, 118000, 1});
    expected.push_back({kEmployeeContributionText, 500, d1, 1001, kEmployeeRow, 118500, 1});
    expected.push_back({kEmployeeContributionText, 5000, d1, 1001, kEmployeeRow, 25000, 2});
    EXPECT_EQ(registerRows(), expected);
    // The balance stored in the plan has to agree with the plan's last register row, since the
    // next posting builds on it.
    EXPECT_EQ(storedBalance(1), 118500);
    EXPECT_EQ(storedBalance(2), 25000);
    EXPECT_EQ(PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL, nullptr) << "the plans are let go after posting";

    // A second check: a direct deposit dated by the pay-period end.
    GLOBALVARIABLES_DIRECTDEPOSIT = true;
    // With both switches on, the row takes the second date. The check number is written as 0
    // although the global still holds 1001.
    GLOBALVARIABLES_USEPP = true;
    checkLines({{ytdDeduction, k401k, 12000}, {ytdEmployer, kMatch, 6000}});
    ASSERT_EQ(PENSIONPLANS_CHECKPENSIONPLANS(), noErr);
    const LongWord d2 = GLOBALVARIABLES_TODAYSDATE2;
    // Continues from the 118500 left by the first check: + 12000 = 130500, then + 6000 = 136500.
    // The Roth has no line on this check, so plan 2 gets no row and keeps its balance.
    expected.push_back({kEmployeeContributionText, 12000, d2, 0, kEmployeeRow | kDirect, 130500, 1});
    expected.push_back({kEmployerContributionText, 6000, d2, 0, kEmployerRow | kDirect, 136500, 1});
    EXPECT_EQ(registerRows(), expected);
    EXPECT_EQ(storedBalance(1), 136500);
    EXPECT_EQ(storedBalance(2), 25000);
}

// Runs the real payroll calculation in place of hand-made check lines, to show that the lines it
// produces are ones the posting recognises.
TEST_F(PensionPlans, ACalculatedCheckPostsItsContributions) {
    configure(0, 0);
    writeRegister(openingRows({0, 0, 0, 0, 0, 0, 0}, Now()));
    DISKUTILS_NEWOPENFILE(false, SpecOf(kEmployee));
    ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
    using checktest::AddItem;
    using checktest::Bits;
    AddItem(kItemIncome, 0, "Hourly", Bits({itHourly}), Bits({mwNormal}), 30.0, 80.0);
    AddItem(kItemDeduction, k401k, "401k", Bits({dtPension}), Bits({mwNormal}), 120.0, 120.0);
    AddItem(kItemDeduction, kRoth, "Roth", Bits({dtPension}), Bits({mwNormal}), 25.5, 25.5);
    AddItem(kItemEmployer, kMatch, "401k Match", Bits({ctPension}), Bits({mwNormal}), 60.0, 60.0);
    PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
    // Makes sure the calculation produced the deduction line, so that a failure below points at
    // the posting.
    ASSERT_TRUE(checktest::HasLine(ytdDeduction, k401k));
    ASSERT_EQ(PENSIONPLANS_CHECKPENSIONPLANS(), noErr);
    const std::vector<Entry> rows = registerRows();
    // Seven opening rows and three contributions; the hourly income adds none. The items were
    // given in dollars, so 25.5 is posted as 2550.
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[7], (Entry{kEmployeeContributionText, 12000, checkDate_, 1001, kEmployeeRow, 12000, 1}));
    EXPECT_EQ(rows[8], (Entry{kEmployerContributionText, 6000, checkDate_, 1001, kEmployerRow, 18000, 1}));
    EXPECT_EQ(rows[9], (Entry{kEmployeeContributionText, 2550, checkDate_, 1001, kEmployeeRow, 2550, 2}));
    EXPECT_EQ(storedBalance(1), 18000);
    EXPECT_EQ(storedBalance(2), 2550);
}

// Pins the exact bytes of a posted row and of a stored plan, since existing files must stay
// readable. The register exists but is empty, so the new row begins at its first byte and no
// question is asked about starting one.
TEST_F(PensionPlans, StoredRowLayout) {
    configure();
    writeRegister({});
    // Four different bytes, so that a swapped byte order cannot go unnoticed.
    checkLines({{ytdDeduction, k401k, 0x01020304}});
    ASSERT_EQ(PENSIONPLANS_CHECKPENSIONPLANS(), noErr);
    // The length byte of the description, which is 21 characters long.
    Bytes expected = {21};
    const std::string text = kEmployeeContributionText;
    expected.insert(expected.end(), text.begin(), text.end());
    // The description takes 34 bytes: the length, room for 32 characters and one byte of padding.
    // With the six 4-byte fields a row is 58 bytes.
    expected.resize(34, 0);
    PutBE(expected, 0x01020304);      // amount
    PutBE(expected, checkDate_);      // date
    PutBE(expected, 1001);            // check number
    PutBE(expected, 0x00010002);      // flags: bits 1 and 16
    PutBE(expected, 0x01020304);      // balance
    PutBE(expected, 1);               // plan id
    EXPECT_EQ(DataForkBytes(kRegister), expected);
    // The plan as stored: id, items, balance, and a zero link.
    Bytes plan;
    PutBE(plan, 1);
    // The two items are 16-bit values, both 1 here: the 401k deduction and its match.
    plan.insert(plan.end(), {0x00, 0x01, 0x00, 0x01});
    PutBE(plan, 0x01020304);
    PutBE(plan, 0);
    EXPECT_EQ(ResBytes(kEmployee, kPensionPlanResType, 128), plan);
}

// Having no stored plans is a normal state, not an error. The posting must ask nothing, create no
// register and leave no plan resources behind.
TEST_F(PensionPlans, AnEmployeeWithoutPlansPostsNothing) {
    pensionCheck();
    const std::size_t alerts = platform::ShownAlerts().size();
    EXPECT_EQ(PENSIONPLANS_CHECKPENSIONPLANS(), noErr);
    EXPECT_EQ(platform::ShownAlerts().size(), alerts);
    EXPECT_FALSE(FileExists(kRegister));
    EXPECT_EQ(CountRes(kEmployee, kPensionPlanResType), 0);
}

TEST_F(PensionPlans, TheFirstPostingAsksHowToStartTheRegister) {
    // The pay history holds two checks with contributions (their dates do not matter).
    WriteRecs(kEmployee,
              {{LongWord(platform::MacSeconds(2019, 5, 1)),
                {Row(k401k, ytdDeduction, 10000), Row(kMatch, ytdEmployer, 4000), Row(0, ytdDeduction, 999)}},
               {LongWord(platform::MacSeconds(2024, 5, 1)),
                {Row(k401k, ytdDeduction, 10000), Row(kRoth, ytdDeduction, 3000), Row(kRoth, ytdEmployer, 77)}}});
    // One answer to the question, whether it creates a register, and the opening amounts expected
    // for plans 1 and 2.
    struct Case {
        const char* what;
        DialogItemIndex button;
        bool made;
        LongInt opening1, opening2;
    };
    // From the history, plan 1 has 10000 + 4000 + 10000 = 24000 and plan 2 has 3000. The 999 is
    // for an item in no plan, and the 77 is an employer amount with the Roth's number, which does
    // not count because that plan has no employer item.
    const Case cases[] = {
        {"start at zero", kRegisterFromZeroButton, true, 0, 0},
        {"from the pay history", kRegisterFromPayHistoryButton, true, 24000, 3000},
        {"make none", 3, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case may have created the register, and the question comes only when there
        // is none.
        HDelete(0, emp_, kRegister);
        // The 55500 tells the cases apart: both ways of making a register replace it with their
        // own opening amount, while making none keeps it.
        configure(55500, 0);
        platform::ScriptedUser& user = platform::ScriptedUser::Get();
        user.clear();
        user.alertButton(c.button);
        const std::size_t before = platform::ShownAlerts().size();
        pensionCheck();
        ASSERT_EQ(PENSIONPLANS_CHECKPENSIONPLANS(), noErr);
        // Confirms that the scripted answer was really used; the next check confirms that only one
        // alert was shown.
        EXPECT_TRUE(user.finished());
        ASSERT_EQ(platform::ShownAlerts().size(), before + 1);
        EXPECT_EQ(platform::ShownAlerts().back().alertID, kNoPensionRegisterAlert);
        EXPECT_NE(platform::ShownAlerts().back().texts[0].find(kEmployee), std::string::npos);
        EXPECT_EQ(FileExists(kRegister), c.made);
        if (c.made) {
            const std::vector<Entry> rows = registerRows();
            ASSERT_EQ(rows.size(), 7u + 4u);
            EXPECT_EQ(rows[0], (Entry{kOpeningBalanceText, c.opening1, Now(), 0, kOpening, c.opening1, 1}));
            EXPECT_EQ(rows[1], (Entry{kOpeningBalanceText, c.opening2, Now(), 0, kOpening, c.opening2, 2}));
            // Plans 3 to 7 come from the company's defaults: ids 3 to 7.
            EXPECT_EQ(rows[6].planId, 7);
            // The contributions build on the opening row, not on the old stored balance. From the
            // pay history that is 24000 + 12000 = 36000 here, and 24000 + 18500 = 42500 once all
            // of plan 1's rows are in.
            EXPECT_EQ(rows[7].balance, c.opening1 + 12000);
            EXPECT_EQ(storedBalance(1), c.opening1 + 18500);
            EXPECT_EQ(storedBalance(2), c.opening2 + 5000);
        } else {
            // No register, but the balances are raised all the same.
            EXPECT_EQ(storedBalance(1), 55500 + 18500);
        }
        // configure() stores only plans 1 and 2, so the resource for plan 7 comes from a posting,
        // even when no register is made.
        EXPECT_EQ(Packed(storedPlan(7)->planId), 7);
    }
}

// The three stray bytes are shorter than a row. The new row must start where they do; otherwise it
// and all later rows would be read out of step.
TEST_F(PensionPlans, ARowFragmentAtTheEndIsDroppedNotBuiltOn) {
    configure();
    const std::vector<Entry> opening = openingRows({0, 0, 0, 0, 0, 0, 0}, Now());
    writeRegister(opening, Bytes{0xDE, 0xAD, 0xBE});
    checkLines({{ytdDeduction, k401k, 700}});
    ASSERT_EQ(PENSIONPLANS_CHECKPENSIONPLANS(), noErr);
    const Bytes bytes = DataForkBytes(kRegister);
    // Seven opening rows and the new one, with nothing left over.
    EXPECT_EQ(bytes.size(), 8u * sizeof(PensionRegisterRec));
    const std::vector<Entry> rows = registerRows();
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[7], (Entry{kEmployeeContributionText, 700, checkDate_, 1001, kEmployeeRow, 700, 1}));
}

// Makes each disk step of a posting fail in turn and checks that the register and the plans are
// either both unchanged or both complete.
TEST_F(PensionPlans, APostingIsWrittenWholeOrNotAtAll) {
    configure(1000, 2000);
    writeRegister(openingRows({1000, 2000, 0, 0, 0, 0, 0}, Now()));
    const Bytes registerBefore = DataForkBytes(kRegister);
    // A plan with no resource is recorded as empty bytes, so a plan that appears or disappears
    // shows up as a difference.
    auto planBytes = [&] {
        std::vector<Bytes> plans;
        for (ResID id = 128; id <= 134; ++id)
            plans.push_back(ResBytes(kEmployee, kPensionPlanResType, id).value_or(Bytes{}));
        return plans;
    };
    const std::vector<Bytes> plansBefore = planBytes();
    pensionCheck();

    // Zero makes no write fail. This first run supplies the number of disk steps to go through and
    // the files as they look after a complete posting.
    platform::test::FailNthWrite(0);
    ASSERT_EQ(PENSIONPLANS_CHECKPENSIONPLANS(), noErr);
    const long steps = platform::test::WriteSteps();
    const Bytes registerAfter = DataForkBytes(kRegister);
    const std::vector<Bytes> plansAfter = planBytes();
    // If the posting changed nothing, the comparisons in the loop would hold without proving
    // anything.
    ASSERT_NE(registerAfter, registerBefore);

    for (long n = 1; n <= steps; ++n) {
        SCOPED_TRACE("failing disk step " + std::to_string(n));
        writeRegister(openingRows({1000, 2000, 0, 0, 0, 0, 0}, Now()));
        const SmallInt ref = HOpenResFile(0, emp_, kEmployee, fsRdWrPerm);
        ASSERT_GT(ref, 0);
        // The complete posting also stored plans 3 to 7, which were not there at the start. They
        // are removed here, while configure() below rewrites plans 1 and 2.
        for (ResID id = 130; id <= 134; ++id) {
            if (Handle h = Get1Resource(kPensionPlanResType, id)) {
                RemoveResource(h);
                // RemoveResource takes the resource out of the file but does not free its memory,
                // so the handle now has to be disposed of here.
                DisposeHandle(h);
            }
        }
        CloseResFile(ref);
        configure(1000, 2000);
        // Each round must begin from exactly the same bytes, or the comparisons after the failure
        // would mean nothing.
        ASSERT_EQ(DataForkBytes(kRegister), registerBefore);
        ASSERT_EQ(planBytes(), plansBefore);

        platform::test::FailNthWrite(n);
        const OSErr err = PENSIONPLANS_CHECKPENSIONPLANS();
        // Switched off before the files are compared and before the next round writes its starting
        // state.
        platform::test::FailNthWrite(0);
        // The result code has to match the files. An error means nothing was changed; noErr means
        // everything was written, which also covers a failed step that the posting can get past.
        if (err != noErr) {
            EXPECT_EQ(DataForkBytes(kRegister), registerBefore);
            EXPECT_EQ(planBytes(), plansBefore);
        } else {
            EXPECT_EQ(DataForkBytes(kRegister), registerAfter);
            EXPECT_EQ(planBytes(), plansAfter);
        }
    }
}

// ---- Balances ---------------------------------------------------------------------------------

TEST_F(PensionPlans, RebalancingFollowsEachRowsSign) {
    // The stored balances and those in the rows below are wrong on purpose, so that the right
    // figures can only come from adding up the amounts.
    configure(1, 2);
    const LongWord d = Now();
    writeRegister({{kOpeningBalanceText, 5000, d, 0, kOpening, 1, 1},
                   {kOpeningBalanceText, 700, d, 0, kOpening, 2, 2},
                   {kEmployeeContributionText, 1000, d, 12, kEmployeeRow, 3, 1},
                   {"Withdrawal", 1500, d, 0, Bit(prDecreaseByHand) | Bit(prOpeningOrByHand), 4, 1},
                   {kEmployerContributionText, 250, d, 12, kEmployerRow, 5, 1}},
                  Bytes{1, 2, 3});
    ASSERT_EQ(PENSIONPLANS_LOADEMPLOYEEPLANS(false), noErr);
    // Plan 1 runs 5000, + 1000 = 6000, - 1500 = 4500, + 250 = 4750, while plan 2 stays at its
    // opening 700. The withdrawal's amount is positive; it is subtracted because its flags lack
    // prAddsToBalance.
    ASSERT_EQ(PENSIONPLANS_RESETALLPENSIONREGISTERS(), noErr);
    const std::vector<Entry> rows = registerRows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].balance, 5000);
    EXPECT_EQ(rows[1].balance, 700);
    EXPECT_EQ(rows[2].balance, 6000);
    EXPECT_EQ(rows[3].balance, 4500);
    EXPECT_EQ(rows[4].balance, 4750);
    // The final balances also reach the array in memory and the loaded plan record, not just the
    // file.
    EXPECT_EQ(PENSIONPLANS_BALANCES[1], 4750);
    EXPECT_EQ(PENSIONPLANS_BALANCES[2], 700);
    EXPECT_EQ(Packed((**PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL).rec.balance), 4750);
    // The bytes after the last whole row stay.
    const Bytes bytes = DataForkBytes(kRegister);
    // This differs from a posting, which drops such a fragment because it has a row to write in
    // its place.
    EXPECT_EQ(Bytes(bytes.end() - 3, bytes.end()), (Bytes{1, 2, 3}));
}

// The balances are an array indexed by plan number, but the plan id comes from the file and can be
// anything. An id of 40000 would reach far outside the array, and it does not even fit a signed
// 16-bit number.
TEST_F(PensionPlans, APlanIdOutsideThePlanNumbersTouchesNoBalance) {
    storeEmployeePlan(1, 40000, k401k, kMatch, 0);
    writeRegister({{kOpeningBalanceText, 5000, Now(), 0, kOpening, 5000, 40000}});
    ASSERT_EQ(PENSIONPLANS_LOADEMPLOYEEPLANS(false), noErr);
    // A marker that must survive, since the plan stored in first place does not have the id 1.
    PENSIONPLANS_BALANCES[1] = 11;
    EXPECT_EQ(PENSIONPLANS_RESETALLPENSIONREGISTERS(), noErr);
    for (SmallInt n = 1; n <= kPensionPlanCount; ++n) EXPECT_EQ(PENSIONPLANS_BALANCES[n], n == 1 ? 11 : 0) << n;
    // The numbers just past and well below 1 to 7 are accepted as having nothing to do.
    EXPECT_EQ(PENSIONPLANS_REBALANCEPENSIONREGISTERS(-3), noErr);
    EXPECT_EQ(PENSIONPLANS_REBALANCEPENSIONREGISTERS(8), noErr);
}

TEST_F(PensionPlans, ClearingStartsNewRegistersFromTheBalances) {
    configure(1000, 2000);
    // Nine rows: the new register has seven, none of the old left behind.
    std::vector<Entry> old = openingRows({1000, 2000, 0, 0, 0, 0, 0}, Now() - 86400);
    // The old rows are dated a day earlier, so the date alone shows that a row was written by the
    // clearing.
    old.push_back({kEmployeeContributionText, 10, Now() - 86400, 7, kEmployeeRow, 1010, 1});
    old.push_back({kEmployeeContributionText, 20, Now() - 86400, 8, kEmployeeRow, 1030, 1});
    writeRegister(old);
    const std::string other = "Kim, Jo";
    WriteEmployee(other, Employee("Jo Kim", 30.0, kPayBiweekly, true), {});
    storeEmployeePlan(1, 1, k401k, kMatch, 7777, other);
    writeRegister(openingRows({1, 2, 3, 4, 5, 6, 7}, Now() - 86400), {}, other + kPensionRegisterSuffix);

    // One employee: the balances in memory. A clearing that fails at any
    // disk step leaves the old register (it is never deleted first).
    PENSIONPLANS_BALANCES[1] = 1234;
    // Plan 1 has 1234 in memory but 1000 in the file, which shows where the new opening row gets
    // its amount.
    PENSIONPLANS_BALANCES[2] = 2000;
    ASSERT_EQ(PENSIONPLANS_LOADEMPLOYEEPLANS(false), noErr);
    const Bytes before = DataForkBytes(kRegister);
    // Fails each of the first three disk steps. Besides the old register, the stored plan and the
    // balances in memory must come through unchanged.
    for (long n = 1; n <= 3; ++n) {
        platform::test::FailNthWrite(n);
        const OSErr err = PENSIONPLANS_CLEARPENSIONREGISTERS(false, nullptr);
        platform::test::FailNthWrite(0);
        ASSERT_NE(err, noErr) << n;
        EXPECT_EQ(DataForkBytes(kRegister), before) << n;
        EXPECT_EQ(storedBalance(1), 1000) << n;
        EXPECT_EQ(PENSIONPLANS_BALANCES[1], 1234) << n;
    }
    ASSERT_EQ(PENSIONPLANS_CLEARPENSIONREGISTERS(false, nullptr), noErr);
    std::vector<Entry> rows = registerRows();
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0], (Entry{kOpeningBalanceText, 1234, Now(), 0, kOpening, 1234, 1}));
    // A successful clearing also stores the balance from memory, so that the plan and its new
    // register agree.
    EXPECT_EQ(storedBalance(1), 1234);
    // With the loaded plans gone, the run over the list has to read each employee's own.
    PENSIONPLANS_DUMPEMPLOYEEPLANS();

    // Every employee of the list (after its first row; marks removed): each
    // from his own plans, so that no balance changes.
    ListHandle names = LNewSimple(3, 1);
    // The list shows a marked employee with this character in front of his name; it has to come
    // off before the name can be used as a file name.
    const std::string marked = std::string(1, '\x03') + other;
    for (auto [row, text] : {std::pair<SmallInt, std::string>{0, "Header"}, {1, kEmployee}, {2, marked}})
        LSetCell(text.data(), SmallInt(text.size()), Cell{row, 0}, names);
    // The 42 must neither be used for an employee in the list nor be overwritten. Plan 2 still
    // opens at the stored 2000, and the 42 is still there at the end.
    PENSIONPLANS_BALANCES[2] = 42;
    ASSERT_EQ(PENSIONPLANS_CLEARPENSIONREGISTERS(true, names), noErr);
    LDispose(names);
    rows = registerRows();
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].amount, 1234);
    EXPECT_EQ(rows[1].amount, 2000);
    const std::vector<Entry> others = registerRows(other + kPensionRegisterSuffix);
    ASSERT_EQ(others.size(), 7u);
    EXPECT_EQ(others[0].amount, 7777);
    // Only plan 1 was stored for this employee; his other plans start from the defaults with no
    // balance.
    EXPECT_EQ(others[1].amount, 0);
    // The run works through other employees' files, so the current employee's name has to be back
    // in place afterwards.
    EXPECT_EQ(TheDefaults().fileNames[kFileEmployee].utf8(), kEmployee);
    EXPECT_EQ(PENSIONPLANS_BALANCES[2], 42);
}

TEST_F(PensionPlans, ContributionsInThePayHistory) {
    configure();
    WriteRecs(kEmployee, {{LongWord(platform::MacSeconds(2001, 1, 1)), {Row(k401k, ytdDeduction, 100)}},
                          {LongWord(platform::MacSeconds(2024, 1, 1)),
                           {Row(k401k, ytdDeduction, 200), Row(kMatch, ytdEmployer, 50), Row(kRoth, ytdEmployer, 9),
                            Row(kRoth, ytdDeduction, 1)}}});
    ASSERT_EQ(PENSIONPLANS_LOADEMPLOYEEPLANS(false), noErr);
    // 100 + 200 + 50: both years count, as do the deduction and its match. The Roth's employer
    // amount of 9 is left out below, because that plan has no employer item.
    EXPECT_EQ(PENSIONPLANS_GETYTDPENSIONVALUES(1), 350);
    EXPECT_EQ(PENSIONPLANS_GETYTDPENSIONVALUES(2), 1);
    EXPECT_EQ(PENSIONPLANS_GETYTDPENSIONVALUES(3), 0);  // no items
    EXPECT_EQ(PENSIONPLANS_GETYTDPENSIONVALUES(8), 0);  // no such plan
}

// ---- The plans ----------------------------------------------------------------------------------

TEST_F(PensionPlans, PlansNeverStoredTakeTheirDefaults) {
    // Only plans 1 and 2 are stored for the company. Plans 3 to 7 are made up on loading, with a
    // numbered title, their own number as id and no items.
    ASSERT_EQ(PENSIONPLANS_LOADDEFAULTPLANS(), noErr);
    PensionPlanHndl second = PENSIONPLANS_RETURNDEFAULTPLAN(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ((**second).rec.title.utf8(), "Roth");
    PensionPlanHndl fifth = PENSIONPLANS_RETURNDEFAULTPLAN(5);
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ((**fifth).rec.title.utf8(), "Pension Plan 5");
    EXPECT_EQ(Packed((**fifth).rec.planId), 5);
    EXPECT_EQ(Packed((**fifth).rec.employeeItem), kNoPensionItem);
    // Numbers outside 1 to 7 give null, so a caller has to check before using the handle.
    EXPECT_EQ(PENSIONPLANS_RETURNDEFAULTPLAN(8), nullptr);
    EXPECT_EQ(PENSIONPLANS_RETURNDEFAULTPLAN(0), nullptr);
    // Saving writes all seven.
    ASSERT_EQ(PENSIONPLANS_SAVEDEFAULTPLANS(), noErr);
    // Saving also lets the loaded plans go; they must be loaded again before further use.
    EXPECT_EQ(PENSIONPLANS_FIRSTPLAN, nullptr);
    EXPECT_EQ(CountRes(kCompany, kPensionPlanResType, defaults_), 7);

    // An employee's missing plans take the company's items with no balance;
    // company plans held stay held.
    storeEmployeePlan(1, 1, 0, 0, 4400);
    // A single stored plan is enough for the employee to count as configured.
    EXPECT_TRUE(PENSIONPLANS_CHECKTOSEEIFPENSIONCONFIGURED());
    ASSERT_EQ(PENSIONPLANS_LOADDEFAULTPLANS(), noErr);
    const PensionPlanHndl held = PENSIONPLANS_FIRSTPLAN;
    ASSERT_EQ(PENSIONPLANS_LOADEMPLOYEEPLANS(false), noErr);
    // The same handle as before shows that loading the employee's plans did not replace company
    // plans already in memory, where a caller may still be pointing at them.
    EXPECT_EQ(PENSIONPLANS_FIRSTPLAN, held);
    EXPECT_EQ((**PENSIONPLANS_RETURNDEFAULTPLAN(2)).rec.title.utf8(), "Roth");
    EXPECT_EQ(PENSIONPLANS_RETURNPENSIONTOSEEK(2), 2);
    EXPECT_EQ(PENSIONPLANS_RETURNPENSIONTOSEEK(8), 0);
    ASSERT_EQ(PENSIONPLANS_SAVEEMPLOYEEPLANS(true), noErr);
    EXPECT_EQ(PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL, nullptr);
    // The employee's own stored plan wins over the company's default, so its balance is kept.
    EXPECT_EQ(storedBalance(1), 4400);
    const EmpPensionPlanRec roth = *storedPlan(2);
    EXPECT_EQ(Packed(roth.employeeItem), kRoth);
    EXPECT_EQ(Packed(roth.employerItem), kNoPensionItem);
    EXPECT_EQ(Packed(roth.balance), 0);
}

TEST_F(PensionPlans, WhichItemsAPlanUses) {
    configure();
    struct Case {
        SmallInt kind, index;
        bool used;
    };
    // Both the kind and the number must match. The 401k, its match and the last income case all
    // have number 1, and only the kind tells them apart.
    const Case cases[] = {{kItemDeduction, k401k, true}, {kItemDeduction, kRoth, true}, {kItemDeduction, 0, false},
                          {kItemEmployer, kMatch, true}, {kItemEmployer, 0, false},     {kItemIncome, k401k, false}};
    for (const Case& c : cases)
        EXPECT_EQ(PENSIONPLANS_ASSIGNEDWITHINPENSION(Str255(kEmployee), c.kind, c.index), c.used)
            << c.kind << "/" << c.index;
    // The check is given a file name of its own and must leave the current employee's name as it
    // was.
    EXPECT_EQ(TheDefaults().fileNames[kFileEmployee].utf8(), kEmployee);
}

TEST_F(PensionPlans, AFileThatCannotBeOpenedGetsNothing) {
    // The company file is the current resource file; the employee named has no file.
    const std::optional<Bytes> companyPlan = ResBytes(kCompany, kPensionPlanResType, 128, defaults_);
    // Company and employee plans share a resource type and ids. With the company file current, any
    // read or write that went ahead after a failed open would land on the company's plans.
    const SmallInt ref = HOpenResFile(0, defaults_, kCompany, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    UseResFile(ref);
    TheDefaults().fileNames[kFileEmployee] = PStr<33>("Nobody, Here");
    EXPECT_NE(PENSIONPLANS_LOADEMPLOYEEPLANS(true), noErr);
    // A failed load still leaves plans in memory, so the save that follows has something to write
    // and must refuse because its file cannot be opened.
    ASSERT_NE(PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL, nullptr);
    EXPECT_NE(PENSIONPLANS_SAVEEMPLOYEEPLANS(true), noErr);
    EXPECT_FALSE(PENSIONPLANS_CHECKTOSEEIFPENSIONCONFIGURED());
    pensionCheck();
    EXPECT_EQ(PENSIONPLANS_CHECKPENSIONPLANS(), noErr);  // no plans configured: nothing to post
    CloseResFile(ref);
    EXPECT_EQ(ResBytes(kCompany, kPensionPlanResType, 128, defaults_), companyPlan);
    // Still only the two plans from SetUp: nothing was added to the company file, and no file was
    // created for the unknown employee.
    EXPECT_EQ(CountRes(kCompany, kPensionPlanResType, defaults_), 2);
    EXPECT_FALSE(FileExists("Nobody, Here"));
}

}  // namespace
