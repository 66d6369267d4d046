// Closing out old records: registers keep their balances through an opening
// row, pay histories keep the later checks with their vacation records, and
// a close-out that fails at any write leaves every file as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "company/DiskUtils.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/RegisterFiles.h"
#include "storage/FileSortUtils.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/YearCloser.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"
#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "platform/Windows.h"
#include "ui/Utilities.h"

namespace {

// The time of day is fixed at 1:01:01, so an entry made for the cut-off day carries exactly the
// same value as the cut-off. That makes the boundary testable: a date equal to the cut-off has to
// be kept, and only earlier ones may go.
LongWord At(int y, int m, int d) { return LongWord(platform::MacSeconds(y, m, d, 1, 1, 1)); }

// The kRegFlag constants are bit numbers, not masks, so they are shifted here before being
// combined into a flags value.
constexpr LongInt kDeposit = 1 << kRegFlagDeposit, kCleared = 1 << kRegFlagCleared, kVoid = 1 << kRegFlagVoid;

// Amounts are passed as positive numbers and the sign comes from the flags: with kDeposit the
// amount adds to the balance, without it the amount is taken off. Flags of 0 therefore mean an
// uncleared check. The number 100 sets these entries apart from opening entries, which carry
// kRegisterNoNumber. The balance stays zero until Rebalance fills it in.
V9Register Entry(LongWord date, LongInt flags, LongInt amount) {
    V9Register e{};
    e.number = 100;
    e.date = date;
    e.flags = flags;
    e.amount = amount;
    return e;
}

// In a liability register flag value 1 marks a payment, which lowers what is owed, and 0 a row
// that raises it. The balance is left at zero, so the rows need liabilityregs::Rebalance before
// their balances mean anything.
LiabilityRegister Row(LongWord date, bool payment, LongInt amount) {
    LiabilityRegister r{};
    r.date = date;
    r.flags = payment ? 1 : 0;
    r.amount = amount;
    return r;
}

TEST(YearCloserRegisters, TheOpeningEntryCarriesWhatTheDroppedEntriesAddUpTo) {
    // Each case lists a register and what must be left of it: one opening entry followed by
    // keptAmounts in order. The opening field is signed, while the entry itself stores the
    // magnitude and shows the direction in its flags.
    struct Case {
        const char* name;
        std::vector<V9Register> entries;
        LongWord cutOff;
        std::vector<LongInt> keptAmounts;  // after the opening entry
        LongInt opening;
        LongInt openingFlags;
    };
    const LongWord cut = At(2026, 1, 1);
    // In the first case the cleared entries before the cut-off are dropped, 100000 - 30000 =
    // 70000, and the uncleared 20000 stays although it is older than the cut-off. The balance ends
    // at 100000 either way: 70000 - 20000 + 50000. In the last case a cut-off of 0 drops
    // everything, cleared or not, giving 5000 - 1000 = 4000.
    const Case cases[] = {
        {"an uncleared check before cleared ones stays and the balance holds",
         {Entry(At(2025, 1, 2), kDeposit | kCleared, 100000), Entry(At(2025, 2, 1), 0, 20000),
          Entry(At(2025, 3, 1), kCleared, 30000), Entry(At(2026, 1, 5), kDeposit, 50000)},
         cut, {20000, 50000}, 70000, kDeposit | kCleared},
        {"a negative balance is a withdrawal of its magnitude",
         {Entry(At(2025, 1, 2), kCleared, 40000), Entry(At(2026, 1, 1), kDeposit, 10000)},
         cut, {10000}, -40000, (1 << kRegFlagWithdrawal) | kCleared},
        {"a void entry counts for nothing",
         {Entry(At(2025, 1, 2), kDeposit | kCleared, 5000), Entry(At(2025, 6, 2), kVoid | kCleared, 999),
          Entry(At(2026, 2, 2), 0, 1000)},
         cut, {1000}, 5000, kDeposit | kCleared},
        {"all records", {Entry(At(2025, 1, 2), kDeposit, 5000), Entry(At(2026, 2, 2), 0, 1000)}, 0, {}, 4000,
         kDeposit | kCleared},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<V9Register> entries = c.entries;
        // Running balances must be in place before trimming, both for finalBefore and because the
        // opening balance has to agree with them.
        ASSERT_TRUE(newutils::Rebalance(entries, 0));
        const LongInt finalBefore = entries.back().balance;
        ASSERT_TRUE(yearcloser::TrimCheckRegister(entries, c.cutOff, At(2026, 12, 14)));
        ASSERT_EQ(entries.size(), c.keptAmounts.size() + 1);
        const V9Register& open = entries.front();
        EXPECT_EQ(Packed(open.number), kRegisterNoNumber);
        EXPECT_EQ(Packed(open.balance), c.opening);
        EXPECT_EQ(Packed(open.amount), std::abs(c.opening));
        EXPECT_EQ(Packed(open.flags), c.openingFlags);
        EXPECT_EQ(open.payee.utf8(), kOpeningBalanceText);
        // With entries kept, the opening entry is dated one day, 86400 seconds, before the first
        // of them, so it sorts ahead: in the first case 1 February 2025 gives 31 January. With
        // nothing kept there is no entries[1] to go by, and the date passed as today is used.
        EXPECT_EQ(Packed(open.date), c.keptAmounts.empty() ? At(2026, 12, 14) : entries[1].date - 86400);
        for (std::size_t i = 0; i < c.keptAmounts.size(); ++i) EXPECT_EQ(Packed(entries[i + 1].amount), c.keptAmounts[i]);
        if (c.cutOff != 0) {
            EXPECT_EQ(Packed(entries.back().balance), finalBefore);
        }
    }
}

// An entry's amount holds at most 21,474,836.47; a register's balance, kept
// in 64 bits, may be far larger. The close-out carries such a balance whole
// in as many opening entries as it takes, each as large as an amount holds
// but the last, so the later balances stay; a balance no dropped entries
// could add up to (a damaged register) is refused.
TEST(YearCloserRegisters, ABalanceLargerThanOneEntryHoldsIsCarriedByEnoughOpeningEntries) {
    constexpr LongInt kMost = INT32_MAX, kBig = 1500000000;  // 15,000,000.00
    constexpr LongInt kWithdrawal = 1 << kRegFlagWithdrawal;
    V9Register damaged = Entry(At(2026, 2, 2), kDeposit, 100);
    // The entry itself adds only 100, so this balance claims that three full amounts came before
    // it. It is the sole entry and lies after the cut-off, so no dropped entry can account for
    // that sum.
    newutils::SetRunningBalance(damaged, int64_t(3) * kMost + 100);  // claims a balance before it
    const LongWord cut = At(2026, 1, 1);
    struct Case {
        const char* name;
        std::vector<V9Register> entries;
        // False only for the damaged register, because Rebalance would recompute its balance from
        // the entries and wipe out the claim under test.
        bool rebalance;
        std::vector<LongInt> openings;  // their amounts, in order; empty: refused
        LongInt openingFlags;
    };
    // The first case drops 3 x 1500000000 = 4500000000. Two full amounts take 4294967294 and the
    // third opening entry holds the remaining 205032706. The second drops 3000000000 of checks,
    // split into 2147483647 and 852516353, both as withdrawals. The third divides exactly and must
    // not produce an extra opening entry of zero.
    const Case cases[] = {
        {"45,000,000.00 of deposits",
         {Entry(At(2025, 3, 1), kDeposit | kCleared, kBig), Entry(At(2025, 6, 1), kDeposit | kCleared, kBig),
          Entry(At(2025, 9, 1), kDeposit | kCleared, kBig), Entry(At(2026, 1, 5), 0, 20000)},
         true, {kMost, kMost, LongInt(int64_t(3) * kBig - int64_t(2) * kMost)}, kDeposit | kCleared},
        {"30,000,000.00 of cleared checks",
         {Entry(At(2025, 3, 1), kCleared, kBig), Entry(At(2025, 6, 1), kCleared, kBig), Entry(At(2026, 1, 5), kDeposit, 100)},
         true, {kMost, LongInt(int64_t(2) * kBig - kMost)}, kWithdrawal | kCleared},
        {"exactly what two amounts hold",
         {Entry(At(2025, 3, 1), kDeposit | kCleared, kMost), Entry(At(2025, 6, 1), kDeposit | kCleared, kMost)},
         true, {kMost, kMost}, kDeposit | kCleared},
        {"a damaged register", {damaged}, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<V9Register> entries = c.entries;
        if (c.rebalance) { ASSERT_TRUE(newutils::Rebalance(entries, 0)); }
        // RunningBalance gives the full 64-bit balance, which these sums need: 4500000000 does not
        // fit in a 32-bit LongInt.
        const int64_t finalBefore = newutils::RunningBalance(entries.back());
        const std::vector<V9Register> before = entries;
        const bool closed = yearcloser::TrimCheckRegister(entries, cut, At(2026, 12, 14));
        // An empty openings list stands for a refusal, so this one comparison covers both
        // outcomes.
        ASSERT_EQ(closed, !c.openings.empty());
        if (!closed) {
            EXPECT_EQ(entries.size(), before.size()) << "a refused register is left as it was";
            continue;
        }
        // Equality is allowed because the case of exactly two amounts keeps no later entry, so the
        // opening entries are then the whole register.
        ASSERT_GE(entries.size(), c.openings.size());
        for (std::size_t i = 0; i < c.openings.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(entries[i].payee.utf8(), kOpeningBalanceText);
            EXPECT_EQ(Packed(entries[i].amount), c.openings[i]);
            EXPECT_EQ(Packed(entries[i].flags), c.openingFlags);
            // All parts of a split balance share one date.
            EXPECT_EQ(Packed(entries[i].date), Packed(entries[0].date));
        }
        // The entry after the expected openings must not be another opening entry, which would
        // mean the balance was split into too many parts. When the openings fill the register, an
        // empty string stands in so that no element past the end is read.
        EXPECT_NE(entries.size() > c.openings.size() ? entries[c.openings.size()].payee.utf8() : std::string(),
                  kOpeningBalanceText);
        EXPECT_EQ(newutils::RunningBalance(entries.back()), finalBefore);
    }
}

TEST(YearCloserRegisters, ALiabilityRegisterGetsAnOpeningRowAtTheCutOff) {
    // The two rows of 2025 come to 60000 - 10000 = 50000, which becomes the opening row. The row
    // dated on the cut-off itself is kept, so three rows remain, and the last balance is still
    // 50000 + 40000 - 5000 = 85000.
    std::vector<LiabilityRegister> rows = {Row(At(2025, 3, 1), false, 60000), Row(At(2025, 4, 1), true, 10000),
                                           Row(At(2026, 1, 1), false, 40000), Row(At(2026, 2, 1), true, 5000)};
    ASSERT_TRUE(liabilityregs::Rebalance(rows, 0));
    const LongInt finalBefore = rows.back().balance;
    ASSERT_TRUE(yearcloser::TrimLiabilityRegister(rows, At(2026, 1, 1), At(2026, 12, 14)));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].description.utf8(), kOpeningBalanceText);
    EXPECT_EQ(Packed(rows[0].amount), 50000);
    // The opening row falls on the day before 1 January, which is here both the cut-off and the
    // date of the first kept row.
    EXPECT_EQ(Packed(rows[0].date), At(2025, 12, 31));
    EXPECT_EQ(Packed(rows.back().balance), finalBefore);

    // Nothing before the cut-off: the register stays as it was.
    std::vector<LiabilityRegister> later = {Row(At(2026, 3, 1), false, 100)};
    ASSERT_TRUE(liabilityregs::Rebalance(later, 0));
    ASSERT_TRUE(yearcloser::TrimLiabilityRegister(later, At(2026, 1, 1), At(2026, 12, 14)));
    EXPECT_EQ(later.size(), 1u);
}

// A liability register owing more than one row's amount holds: its balance is
// carried whole by as many opening rows as it takes; more than the dropped
// rows could add is refused.
TEST(YearCloserRegisters, ALiabilityBalanceLargerThanOneRowHoldsIsCarriedByEnoughOpeningRows) {
    constexpr LongInt kMost = INT32_MAX, kBig = 1500000000;  // 15,000,000.00
    const LongWord cut = At(2026, 1, 1);
    struct Case {
        const char* name;
        std::vector<LiabilityRegister> rows;
        std::vector<LongInt> openings;  // empty: refused
        LongInt openingFlags;
    };
    // Unlike the damaged check register entry, this row lies before the cut-off and is itself
    // droppable, but it can account for only 100 of the balance it is given below.
    LiabilityRegister damaged = Row(At(2025, 2, 2), false, 100);
    // The amounts split as in the check register: 4500000000 owed gives two full rows and one of
    // 205032706, and 3000000000 paid ahead gives 2147483647 and 852516353. An opening row that
    // adds to what is owed has flag value 2, and one for money paid ahead has the payment flag 1.
    const Case cases[] = {
        {"45,000,000.00 owed",
         {Row(At(2025, 3, 1), false, kBig), Row(At(2025, 6, 1), false, kBig), Row(At(2025, 9, 1), false, kBig),
          Row(At(2026, 1, 5), true, 20000)},
         {kMost, kMost, LongInt(int64_t(3) * kBig - int64_t(2) * kMost)}, 2},
        {"30,000,000.00 paid ahead",
         {Row(At(2025, 3, 1), true, kBig), Row(At(2025, 6, 1), true, kBig), Row(At(2026, 1, 5), false, 100)},
         {kMost, LongInt(int64_t(2) * kBig - kMost)}, 1},
        {"a damaged register", {damaged}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LiabilityRegister> rows = c.rows;
        ASSERT_TRUE(liabilityregs::Rebalance(rows, 0));
        // The damaged register claims a balance of 45,000,000.00 before its one row.
        if (c.openings.empty()) { ASSERT_TRUE(liabilityregs::SetBalance(rows[0], int64_t(3) * kBig + 100)); }
        const int64_t finalBefore = liabilityregs::Balance(rows.back());
        const std::size_t sizeBefore = rows.size();
        const bool closed = yearcloser::TrimLiabilityRegister(rows, cut, At(2026, 12, 14));
        ASSERT_EQ(closed, !c.openings.empty());
        if (!closed) {
            EXPECT_EQ(rows.size(), sizeBefore) << "a refused register is left as it was";
            continue;
        }
        // Each accepted case keeps one row after the cut-off, so there must be more rows than
        // openings. This also makes the index used after the loop valid.
        ASSERT_GT(rows.size(), c.openings.size());
        for (std::size_t i = 0; i < c.openings.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i].description.utf8(), kOpeningBalanceText);
            EXPECT_EQ(Packed(rows[i].amount), c.openings[i]);
            // Only the two low bits, which give the direction of the row, are compared.
            EXPECT_EQ(Packed(rows[i].flags) & 3, c.openingFlags);
        }
        EXPECT_NE(rows[c.openings.size()].description.utf8(), kOpeningBalanceText);
        EXPECT_EQ(liabilityregs::Balance(rows.back()), finalBefore);
    }
}

// ---- Files --------------------------------------------------------------------------------

constexpr const char* kEmployee = "Carter, James";
constexpr const char* kLiability = "Federal Income Tax";

// Builds a company in which one employee has two posted checks, one on each side of the 1 January
// 2026 cut-off used by the tests. Posting also fills the check register and the liability
// registers, so a single run can be checked across all the files it touches. The helpers read
// those files back from disk.
class YearCloser : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        // A fatal assertion in the base class only returns from that function, so its failure has
        // to be tested here before the company is used. The same holds after open() in the loop.
        if (HasFatalFailure()) return;
        platform::SetPrintFolder(home() + "/Printed");
        LIABILITYREGS_DOWNLOADLIABREGS();
        // A check of December 2025 and one of December 2026, each with its vacation record.
        for (LongWord date : {At(2025, 12, 12), At(2026, 12, 11)}) {
            // The date must be set before the check is opened and posted, since it is what places
            // one check in 2025 and the other in 2026. The vacation record is given the same date
            // afterwards, once the employee's file has been closed.
            GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = date;
            open(kEmployee);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
            DISKUTILS_NEWCLOSEFILE();
            addVacation(date);
        }
        // The tests rely on exactly two checks, with the one of December 2026 at index 1.
        ASSERT_EQ(history(kEmployee).size(), 2u);
    }
    // Appends one vacation record, dated like the check, to the employee's resource fork.
    // fork.use() comes first because Count1Resources and AddResource work on the current resource
    // file.
    static void addVacation(LongWord date) {
        diskutils::EmployeeResFork fork(DISKUTILS_RECSNAME(Str255(kEmployee)), GLOBALVARIABLES_ALTVREFS[1]);
        ASSERT_TRUE(fork.ok());
        fork.use();
        Handle h = NewHandleClear(sizeof(VCHoursRec));
        (**TypedHandle<VCHoursRec>(h)).postingDate = date;
        (**TypedHandle<VCHoursRec>(h)).accrued = 400;
        // The new id is the count plus one, so ids run from 1 without gaps, which is what
        // vacationDates() walks. From here the handle belongs to the resource file, hence
        // ReleaseResource below instead of disposing of it, and only after WriteResource has put
        // the data on disk.
        AddResource(h, kVCHoursType, SmallInt(Count1Resources(kVCHoursType) + 1), Str255());
        PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255("VCHoursHndl"));
        WriteResource(h);
        ReleaseResource(h);
        // The close is checked explicitly so that an error in it fails the setup instead of
        // surfacing later as a missing record.
        ASSERT_EQ(fork.close(), noErr);
    }
    // Returns the posting dates in id order, reading through a read-only fork. The result is also
    // empty when the fork can't be opened, and an id without a resource is skipped.
    static std::vector<LongWord> vacationDates() {
        std::vector<LongWord> dates;
        diskutils::EmployeeResFork fork(DISKUTILS_RECSNAME(Str255(kEmployee)), GLOBALVARIABLES_ALTVREFS[1], fsRdPerm);
        if (!fork.ok()) return dates;
        fork.use();
        for (SmallInt id = 1; id <= Count1Resources(kVCHoursType); ++id) {
            Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kVCHoursType, id, Str255("VCHoursHndl"));
            if (h) dates.push_back((**TypedHandle<VCHoursRec>(h)).postingDate);
            ReleaseResource(h);
        }
        return dates;
    }
    // Covers one check register, one liability register and one employee, with both pay history
    // and time records to be trimmed. No list name is set, so the removal of marked employees
    // plays no part.
    yearcloser::Plan plan(LongWord cutOff) const {
        yearcloser::Plan p;
        p.cutOff = cutOff;
        p.checkRegisters = {newutils::CurrentRegisterName()};
        p.liabilityRegisters = {Str255(kLiability)};
        p.employees = {Str255(kEmployee)};
        p.payHistory = true;
        p.timeRecords = true;
        return p;
    }
    // Every file of the company but its log, by path.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]) + "/..")) {
            if (!e.is_regular_file() || e.path().filename().string().find("Payroll Log") != std::string::npos) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            // The walk starts from a path ending in "/..", so the key is normalised to a plain
            // path.
            out[std::filesystem::weakly_canonical(e.path()).string()] = s.str();
        }
        return out;
    }
    // Gives an empty string when there is no log, so a search for an expected line then fails with
    // nothing to show.
    std::string payrollLog() const {
        std::ifstream in(platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]) + "/Payroll Log", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(YearCloser, ACutOffKeepsTheLaterCheckItsVacationAndEveryBalance) {
    const LongInt registerBalance = registerEntries().back().balance;
    const LongInt liabilityBalance = LIABILITYREGS_GETLIABBALANCE(Str255(kLiability));
    const std::vector<YTDRecord> laterRows = history(kEmployee)[1].rows;
    user.clear();
    ASSERT_TRUE(yearcloser::Run(plan(At(2026, 1, 1))));
    EXPECT_TRUE(user.finished());

    const auto kept = history(kEmployee);
    ASSERT_EQ(kept.size(), 1u);
    // The remaining check takes the first id and its rows start at 0, so the history is closed up
    // after the removal and leaves no gap where the 2025 check was.
    EXPECT_EQ(kept[0].id, 1);
    EXPECT_EQ(Packed(kept[0].index.postingDate), At(2026, 12, 11));
    EXPECT_EQ(Packed(kept[0].index.start), 0);
    EXPECT_EQ(kept[0].rows.size(), laterRows.size());
    // The vacation record of the removed check has to go with it, and the one of the kept check
    // has to stay.
    EXPECT_EQ(vacationDates(), std::vector<LongWord>{At(2026, 12, 11)});

    EXPECT_EQ(Packed(registerEntries().back().balance), registerBalance);
    EXPECT_EQ(LIABILITYREGS_GETLIABBALANCE(Str255(kLiability)), liabilityBalance);
    const std::vector<LiabilityRegister> rows = liabilityregs::RowsOf(Str255(kLiability));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().description.utf8(), kOpeningBalanceText);
    EXPECT_NE(payrollLog().find("Closed out records dated before 01/01/26: pay history and time records of 1 employees"),
              std::string::npos)
        << payrollLog();
}

// A year of large deposits: the register's balance at the cut-off passes
// what one entry's amount holds. The close-out goes through, the balance
// before the cut-off is carried whole by the opening entries, every later
// balance stays, and the register so written closes out again.
TEST_F(YearCloser, ABalanceBeyondOneEntryIsCarriedWholeIntoTheNewYear) {
    // The three deposits add 4500000000 before the first cut-off, more than two full amounts. They
    // are marked cleared, as uncleared ones would be kept and nothing large would need carrying.
    for (int month : {3, 6, 9})
        ASSERT_GE(NEWUTILS_INSERTCHECKENTRY(0, Entry(At(2025, month, 2), kDeposit | kCleared, 1500000000), false), 0);
    // The second run works on the register written by the first. Its opening entries are cleared
    // and older than 1 June 2026, so they are dropped in turn and their sum is carried again.
    const LongWord cuts[] = {At(2026, 1, 1), At(2026, 6, 1)};
    for (LongWord cut : cuts) {
        SCOPED_TRACE(cut);
        const std::vector<V9Register> before = registerEntries();
        std::vector<V9Register> kept;
        int64_t carried = 0, balance = 0;
        for (const V9Register& e : before) {
            // Works out the signed amount apart from the code under test: a void entry counts as
            // 0, a deposit adds and anything else subtracts. Widening to 64 bits comes before the
            // sign and the sum, which pass the 32-bit range.
            const int64_t signed_ = (e.flags & kVoid) ? 0 : (e.flags & kDeposit) ? int64_t(e.amount) : -int64_t(e.amount);
            // The comparison also advances balance, which is sound because the macro evaluates
            // each argument once. Moving or removing this line would stop the running total.
            EXPECT_EQ(newutils::RunningBalance(e), balance += signed_) << "a balance of the register before";
            // Mirrors the rule for dropping an entry: before the cut-off, not on the same day
            // whatever its time, and cleared. What fails any of the three is expected to survive
            // unchanged.
            if (e.date < cut && !UTILITIES_SAMEDAY(e.date, cut) && (e.flags & kCleared)) carried += signed_;
            else kept.push_back(e);
        }
        ASSERT_GT(carried, int64_t(INT32_MAX)) << "more than one entry's amount holds";
        user.clear();
        ASSERT_TRUE(yearcloser::Run(plan(cut)));
        EXPECT_TRUE(user.finished()) << "nothing refused";

        const std::vector<V9Register> after = registerEntries();
        std::size_t openings = 0;
        int64_t opened = 0;
        // Counts the leading opening entries by both their text and their missing number, and
        // stops at the first entry that lacks either.
        while (openings < after.size() && after[openings].payee.utf8() == kOpeningBalanceText &&
               after[openings].number == kRegisterNoNumber) {
            EXPECT_EQ(Packed(after[openings].flags), kDeposit | kCleared);
            opened += after[openings].amount;
            ++openings;
        }
        EXPECT_EQ(openings, 3u) << "45,000,000.00 takes three entries";
        EXPECT_EQ(opened, carried);
        // Together with the loop below, this shows that the kept entries follow the openings in
        // their old order, with none lost or doubled and each balance as before.
        ASSERT_EQ(after.size(), openings + kept.size());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(Packed(after[openings + i].amount), Packed(kept[i].amount)) << i;
            EXPECT_EQ(newutils::RunningBalance(after[openings + i]), newutils::RunningBalance(kept[i])) << i;
        }
    }
}

// Makes the first write fail, then the second, and so on, until a run gets through because it has
// fewer than k writes. One snapshot serves all rounds, since each failed run must restore the very
// same state for the next to start from.
TEST_F(YearCloser, AFailedWriteAnywhereLeavesEveryFileAsItWas) {
    const std::map<std::string, std::string> before = files();
    bool done = false;
    long k = 0;
    // k is not advanced after a success, so it ends as the first number beyond the last write. The
    // limit of 400 ends the loop if no run ever succeeds.
    while (!done && ++k < 400) {
        SCOPED_TRACE(k);
        user.clear();
        user.alertButton(1);
        platform::test::FailNthWrite(k);
        done = yearcloser::Run(plan(At(2026, 1, 1)));
        // The failure is switched off straight after the run so that it can't hit a later write
        // that is not part of the close-out.
        platform::test::FailNthWrite(0);
        if (!done) {
            ASSERT_EQ(files(), before);
            ASSERT_NE(payrollLog().find("Close out failed"), std::string::npos);
        }
    }
    EXPECT_TRUE(done);
    // A k above 10 means that at least ten different writes were made to fail and were undone.
    EXPECT_GT(k, 10) << "every file of the close-out was written";
    EXPECT_EQ(history(kEmployee).size(), 1u);
}

TEST_F(YearCloser, AScriptWithoutADateIsRefusedAndAllRecordsEmptiesThePayHistory) {
    const std::map<std::string, std::string> before = files();
    // kNoCutOff stands for a date that was not given and is refused, whereas 0 is a valid request
    // for all records. The two must not be confused, as 0 empties the history.
    EXPECT_FALSE(YEARCLOSER_DELETEFROMSCRIPT(kNoCutOff));
    EXPECT_EQ(files(), before);
    EXPECT_NE(payrollLog().find("Close out refused"), std::string::npos);

    ASSERT_TRUE(YEARCLOSER_DELETEFROMSCRIPT(At(2026, 1, 1)));
    EXPECT_EQ(history(kEmployee).size(), 1u);
    // Runs last because it removes the one check that the dated close-out left behind.
    ASSERT_TRUE(YEARCLOSER_DELETEFROMSCRIPT(0));
    EXPECT_TRUE(history(kEmployee).empty());
    EXPECT_TRUE(vacationDates().empty());
}

// Employees marked for close-out leave the chosen list; with their files
// deleted when asked. Unmarked employees stay.
TEST_F(YearCloser, MarkedEmployeesLeaveTheListWithTheirFiles) {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    const Str255 marked("Shah, Priya");
    NewRecord rec{};
    ASSERT_EQ(DISKUTILS_READINDATA(marked, folder, rec), noErr);
    // Bit 18 of the record's flags is the mark for close-out. The whole record is read, changed
    // and written back from the start of the file, so the other fields keep their values.
    rec.flags |= LongInt(1) << 18;
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(0, folder, marked, fsRdWrPerm, &ref), noErr);
    LongInt count = sizeof rec;
    ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "NewRecord"), noErr);
    ASSERT_EQ(FSClose(ref), noErr);
    // Gives true for the employee just marked and false for the one without the mark, before any
    // list is involved.
    EXPECT_TRUE(YEARCLOSER_DELETETHISONE(marked, folder));
    EXPECT_FALSE(YEARCLOSER_DELETETHISONE(Str255(kEmployee), folder));

    const Str255 list("Closing List");
    // The list holds one unmarked and one marked employee, so the run must tell them apart by the
    // records in their own files, as the list entries carry nothing but the names set here.
    std::vector<EZEntryRec> entries(2);
    entries[0].name = PStr<32>(kEmployee);
    entries[1].name = PStr<32>(marked);
    ASSERT_EQ(HCreate(0, folder, list, FourCC("DivA"), FourCC("Lst ")), noErr);
    ASSERT_EQ(HOpenDF(0, folder, list, fsRdWrPerm, &ref), noErr);
    ASSERT_EQ(ledgerfiles::WriteRecords(ref, "EZEntryRec", LongInt(sizeof(EZEntryRec)), 0, entries.data(), 2), noErr);
    ASSERT_EQ(FSClose(ref), noErr);

    // Only the list is named, with no registers and no employees, so the run is confined to
    // removing marked employees. With removeMarked at 2 their files go as well as their list
    // entries.
    yearcloser::Plan p;
    p.cutOff = At(2026, 1, 1);
    p.listName = list;
    p.removeMarked = 2;
    ASSERT_TRUE(yearcloser::Run(p));
    const std::vector<EZEntryRec> left = yearcloser::EmployeesOf(list);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name.utf8(), kEmployee);
    FSSpec spec{};
    // fnfErr says that the folder is still there but the file is not. Both the employee's file and
    // its companion named by DISKUTILS_RECSNAME must be gone.
    EXPECT_EQ(FSMakeFSSpec(0, folder, marked, &spec), fnfErr);
    EXPECT_EQ(FSMakeFSSpec(0, folder, DISKUTILS_RECSNAME(marked), &spec), fnfErr);
    EXPECT_EQ(FSMakeFSSpec(0, folder, Str255(kEmployee), &spec), noErr);
    EXPECT_NE(payrollLog().find("Deleted \"Shah, Priya\" from \"Closing List\""), std::string::npos);
}

// The command: the warning, the dialog with a date and the files chosen,
// and the confirmation that names the cut-off, the list and the registers.
TEST_F(YearCloser, TheCommandClosesOutWhatTheDialogChose) {
    // Seven separator lines come first, so "Master List" is the eighth item. The menu has to be in
    // the global array before the command runs, since the dialog takes the employee list from it.
    MenuRef lists = NewMenu(131, Str255("Lists"));
    for (int i = 0; i < 7; ++i) AppendMenu(lists, Str255("(-"));
    AppendMenuItemText(lists, Str255("Master List"));
    GLOBALVARIABLES_NEWP7MENUS[14] = lists;
    // Returns an action that runs later, when the scripted dialog is open, and so looks up the
    // front window only then. It keeps just the pointer to the text, which is fine for the string
    // literals passed here.
    auto typeDate = [](const char* text) {
        return [text] { utilities::SetDialogItemString(GetDialogFromWindow(FrontWindow()), 9, Str255(text)); };
    };
    const LongInt registerBalance = registerEntries().back().balance;

    // A date that is no date is told and the dialog stays; Cancel leaves.
    user.clear();
    // The whole exchange is queued before the command is called, because the command returns only
    // once its dialogs are done. Button 2 passes the opening warning; in dialog 621 item 2 accepts
    // and item 1 cancels.
    user.waitAlert().alertButton(2);
    user.waitDialog(621).then(typeDate("13/45/26")).clickItem(23).clickItem(2);
    user.waitAlert().alertButton(1);
    user.waitDialog(621).clickItem(1);
    EXPECT_FALSE(YEARCLOSER_DELETETOYEAR());
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(platform::ShownAlerts().back().texts.at(0), "Incorrect date!  Please use the MM/DD/YY format.");
    EXPECT_EQ(history(kEmployee).size(), 2u);

    user.clear();
    user.waitAlert().alertButton(2);
    // Items 23, 24 and 25 are all clicked, and the closing message accordingly names pay history,
    // the check register and the liability registers.
    user.waitDialog(621)
        .then(typeDate("1/1/26"))
        .clickItem(23)
        .clickItem(24)
        .clickItem(25)
        .screenshot(testsupport::ScreensFolder() + "/close-out-dialog.png")
        .clickItem(2);
    user.waitAlert().screenshot(testsupport::ScreensFolder() + "/close-out-question.png").alertButton(1);
    user.waitAlert().alertButton(1);  // what was written
    EXPECT_TRUE(YEARCLOSER_DELETETOYEAR());
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    // The last alert reports what was written and the one before it is the confirmation, so at
    // least two are needed for the index below.
    const std::vector<platform::ShownAlert>& shown = platform::ShownAlerts();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.back().texts.at(0), "The close-out of records dated before 01/01/26 was written: the pay history of "
                                        "3 employees, the check register \"Check Register\" and 8 liability registers.");
    const platform::ShownAlert& question = shown[shown.size() - 2];
    EXPECT_EQ(question.alertID, 545);
    EXPECT_EQ(question.texts.at(0),
              "Pay history to remove: Records dated before 1/1/26 for the employee list \"Master List\".");
    EXPECT_EQ(question.texts.at(2),
              "Registers: records dated before 01/01/26 of \"Check Register\", every liability register.");
    EXPECT_EQ(history(kEmployee).size(), 1u);
    EXPECT_EQ(Packed(registerEntries().back().balance), registerBalance);
    EXPECT_NE(payrollLog().find("Used \"Close out year\" command"), std::string::npos);

    DisposeMenu(lists);
    // The global is cleared because the menu it points to has just been disposed of.
    GLOBALVARIABLES_NEWP7MENUS[14] = nullptr;
}

// In December too the dialog offers the end of the previous year; a cut-off
// inside the current year is named in the confirmation, which can still be
// refused.
TEST_F(YearCloser, ACutOffInsideTheYearIsToldBeforeAnythingGoes) {
    MenuRef lists = NewMenu(131, Str255("Lists"));
    for (int i = 0; i < 7; ++i) AppendMenu(lists, Str255("(-"));
    AppendMenuItemText(lists, Str255("Master List"));
    GLOBALVARIABLES_NEWP7MENUS[14] = lists;
    // The clock stands at 12 December 2026, and the dialog must still offer 1/1/26, which closes
    // out 2025 and earlier but nothing of the running year.
    platform::SetClockForTesting(platform::MacSeconds(2026, 12, 12, 9, 0, 0));
    // A null date leaves the offered one in place and must bring no notice. 6/30/26 lies within
    // 2026, so the confirmation has to say so.
    const struct {
        const char* date;
        bool told;
    } cases[] = {{nullptr, false}, {"6/30/26", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date ? c.date : "the date offered");
        user.clear();
        user.waitAlert().alertButton(2);
        user.waitDialog(621).expectItemText(9, "1/1/26");
        if (c.date)
            user.then([&] { utilities::SetDialogItemString(GetDialogFromWindow(FrontWindow()), 9, Str255(c.date)); });
        user.clickItem(23).clickItem(2);
        // Button 2 declines the confirmation, which leads back to the dialog, where Cancel ends
        // the command. As nothing is written, the confirmation remains the last alert shown, and
        // both checks must still be in the history.
        user.waitAlert().alertButton(2);
        user.waitDialog(621).clickItem(1);
        EXPECT_FALSE(YEARCLOSER_DELETETOYEAR());
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        const platform::ShownAlert& question = platform::ShownAlerts().back();
        ASSERT_EQ(question.alertID, 545);
        EXPECT_EQ(question.texts.at(2).find("lies in the current year") != std::string::npos, c.told)
            << question.texts.at(2);
        EXPECT_EQ(history(kEmployee).size(), 2u);
    }
    DisposeMenu(lists);
    GLOBALVARIABLES_NEWP7MENUS[14] = nullptr;
}

}  // namespace
