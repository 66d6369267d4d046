// Liability registers: the file's rows and running balances; a posted check's
// lines appended to every register that follows their items; a deleted
// paycheck's rows matched by employee; set-up (creation, the list at company
// open, seeding from the pay history); the "New Register" and entry dialogs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "company/DiskUtils.h"
#include "items/V11VEAssistant.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewUtilsRegisters.h"
#include "payrun/LedgerUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Platform.h"
#include "platform/ScriptedUser.h"
#include "storage/CarbonSupport.h"
#include "tests/calc/CheckFixture.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/company/ScriptedAnswers.h"
#include "tests/ledgers/LedgerFixture.h"
#include "tests/support/ScratchHome.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"

namespace {

using namespace ledgertest;
using namespace scriptedanswers;
using platform::ScriptedUser;

// One line of the check in memory, appended to GLOBALVARIABLES_FIRSTYTD.
void AddLine(SmallInt kind, SmallInt item, LongInt amount) {
    // NewHandleClear zeroes the block, so the new line's next link is already nil and ends the
    // list without a further assignment.
    YTDRecInMemHndl line = reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(sizeof(YTDRecinMem)));
    (**line).rec.kind = kind;
    (**line).rec.item = item;
    (**line).rec.amount = amount;
    // The walk holds the address of a link and not a line, so an empty list needs no case of its
    // own: the first line lands in the global itself. Lines keep the order of the calls, and
    // posting is later expected to write its rows in that same order.
    YTDRecInMemHndl* link = &GLOBALVARIABLES_FIRSTYTD;
    while (*link) link = &(***link).next;
    *link = line;
}

// A register row reduced to the fields the tests compare, so a whole register can be checked
// against a literal list in one expectation. The balance is the row's 32-bit field alone; a
// balance wider than that has its high bits in the flag word and is checked byte by byte instead.
struct Shown {
    LongInt number;
    LongWord date;
    LongInt amount;
    LongInt flags;
    LongInt balance;
    std::string description;
    bool operator==(const Shown&) const = default;
};
// Found by GoogleTest when a comparison fails, so the message shows the rows' values and not their
// raw bytes.
std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << "{" << s.number << ", " << s.date << ", " << s.amount << ", " << s.flags << ", " << s.balance << ", "
              << s.description << "}";
}
std::vector<Shown> Rows(const std::vector<LiabilityRegister>& rows) {
    std::vector<Shown> out;
    for (const LiabilityRegister& r : rows)
        out.push_back({r.number, r.date, r.amount, r.flags, r.balance, r.description.utf8()});
    return out;
}
// Gives the stored balances in file order. They are what the file says, not a sum worked out here,
// so a row that was never rebalanced shows whatever it was written with.
std::vector<LongInt> Balances(const std::vector<LiabilityRegister>& rows) {
    std::vector<LongInt> out;
    for (const LiabilityRegister& r : rows) out.push_back(Packed(r.balance));
    return out;
}

class LiabilityRegisterFile : public LedgerFixtureOf<ScratchHome> {
protected:
    // Appends or inserts one row through an open path.
    SmallInt put(const std::string& name, const LiabilityRegister& row, bool insert) {
        // The row routines work on an open path, so the register is opened and closed around each
        // change and the next read by name sees the finished file. The path is closed even after a
        // failed change; the change's own error is returned first, and the close error counts only
        // when the change succeeded.
        SmallInt ref = 0;
        EXPECT_EQ(HOpenDF(0, registers_, Str255(name), fsRdWrPerm, &ref), noErr);
        const SmallInt err = insert ? LIABILITYREGS_INSERTLIABBLOCK(ref, row) : LIABILITYREGS_APPENDLIABBLOCK(ref, row);
        const OSErr closed = FSClose(ref);
        return err != noErr ? err : closed;
    }
};

// ---- The register file ---------------------------------------------------------------------

TEST_F(LiabilityRegisterFile, AppendingAndInsertingKeepTheRunningBalances) {
    // The three dates give a place before, on and after the date of the rows written first, which
    // is what the insert cases need.
    const LongWord jan5 = Day(2026, 1, 5), jan12 = Day(2026, 1, 12), jan19 = Day(2026, 1, 19);
    writeLiability("FIT", 2, 0);
    EXPECT_EQ(LIABILITYREGS_GETLIABBALANCE(Str255("FIT")), 0) << "no rows";
    EXPECT_EQ(LIABILITYREGS_GETLIABBALANCE(Str255("Nowhere")), 0) << "no register";
    LiabilityRegister row = Row(101, jan12, 1000);
    row.balance = 777777;  // computed, whatever the caller puts there
    EXPECT_EQ(put("FIT", row, false), noErr);
    // The last argument of Row makes it a payment, which lowers the balance: 1000 - 400 = 600.
    EXPECT_EQ(put("FIT", Row(5001, jan12, 400, true), false), noErr);
    EXPECT_EQ(Balances(readLiability("FIT")), (std::vector<LongInt>{1000, 600}));

    // Each case works on the file the case before it left, so their order matters. The first puts
    // 250 in front and shifts all that follows: 250, then 250 + 1000 = 1250, then 1250 - 400 =
    // 850. The last takes 2000 from 905 and ends at -1095.
    const struct {
        const char* what;
        LiabilityRegister row;
        std::vector<LongInt> numbers;
        std::vector<LongInt> balances;
    } inserts[] = {
        {"before every row: first, every balance recomputed", Row(100, jan5, 250), {100, 101, 5001}, {250, 1250, 850}},
        {"after every row: like an append", Row(102, jan19, 50), {100, 101, 5001, 102}, {250, 1250, 850, 900}},
        {"dated like existing rows: after all of them", Row(103, jan12, 5), {100, 101, 5001, 103, 102},
         {250, 1250, 850, 855, 905}},
        {"a payment above the balance goes negative", Row(5002, jan19, 2000, true), {100, 101, 5001, 103, 102, 5002},
         {250, 1250, 850, 855, 905, -1095}},
    };
    for (const auto& c : inserts) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(put("FIT", c.row, true), noErr);
        // The numbers show where the row went and the balances show the recomputing; a row in the
        // wrong place could still leave the same final balance, so both are compared.
        std::vector<LongInt> numbers;
        for (const LiabilityRegister& r : readLiability("FIT")) numbers.push_back(Packed(r.number));
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(Balances(readLiability("FIT")), c.balances);
    }
    EXPECT_EQ(LIABILITYREGS_GETLIABBALANCE(Str255("FIT")), -1095);
}

TEST_F(LiabilityRegisterFile, RebalancingStartsWhereItIsAsked) {
    std::vector<LiabilityRegister> rows = {Row(1, 10, 100), Row(2, 20, 200), Row(3, 30, 50, true)};
    for (LiabilityRegister& r : rows) r.balance = 9;  // every balance wrong
    writeLiability("FIT", 2, 0, rows);
    // The second argument is a byte offset, here past two whole rows. The sum carries on from the
    // balance stored in the row before it, right or wrong: 9 - 50 = -41. A caller must therefore
    // start no later than the first row whose balance is stale.
    EXPECT_EQ(LIABILITYREGS_REBALANCELIABREG(Str255("FIT"), 2 * kLiabilityRowBytes), noErr);
    EXPECT_EQ(Balances(readLiability("FIT")), (std::vector<LongInt>{9, 9, -41})) << "only the last row";
    // From offset 0 there is no earlier row to carry on from, so the sum starts at zero: 100, then
    // 300, then 300 - 50 = 250.
    EXPECT_EQ(LIABILITYREGS_REBALANCELIABREG(Str255("FIT"), 0), noErr);
    EXPECT_EQ(Balances(readLiability("FIT")), (std::vector<LongInt>{100, 300, 250}));
}

TEST_F(LiabilityRegisterFile, DamagedFailingOrOverflowingRegistersAreLeftAsTheyWere) {
    writeLiability("FIT", 2, 0, {Row(1, 10, 100)});
    // Row leaves the balance to be computed; this stores the 100 that the balance query must still
    // find once the file is damaged.
    LIABILITYREGS_REBALANCELIABREG(Str255("FIT"), 0);
    // Three extra bytes leave a length that is no whole number of rows. Appending, inserting and
    // rebalancing must all refuse such a file, since rows written after the stray bytes would be
    // out of step with the row size.
    writeRaw("FIT", kLiabilityRegisterFileType, rawBytes("FIT") + "xyz");
    const std::string damaged = rawBytes("FIT");
    EXPECT_NE(put("FIT", Row(2, 20, 5), false), noErr);
    EXPECT_NE(put("FIT", Row(2, 20, 5), true), noErr);
    EXPECT_NE(LIABILITYREGS_REBALANCELIABREG(Str255("FIT"), 0), noErr);
    EXPECT_EQ(rawBytes("FIT"), damaged);
    EXPECT_EQ(LIABILITYREGS_GETLIABBALANCE(Str255("FIT")), 100) << "read as far as its whole rows go";

    // Past 32 bits the balance is kept whole, its high bits in the flag
    // word's high half-word (a register within 32 bits is stored as before).
    LiabilityRegister big = Row(1, 10, 2147483000);
    // Rows are written just as given, so the balance is set by hand to start 647 below the largest
    // signed 32-bit value, 2,147,483,647.
    big.balance = 2147483000;
    writeLiability("FIT", 2, 0, {big});
    // Bytes 12 to 19 of a row are the flag word and then the balance, both with the high byte
    // first. The explicit length of 8 is needed because the literal holds zero bytes, which would
    // otherwise end the string at once.
    EXPECT_EQ(rawBytes("FIT").substr(12, 8), std::string("\0\0\0\0\x7f\xff\xfd\x78", 8));
    EXPECT_EQ(put("FIT", Row(2, 20, 1000), false), noErr) << "no wrap-around";
    // Dated 15, this row goes between the rows dated 10 and 20. It brings the second balance to
    // exactly 2,147,483,647, the last that fits in 32 signed bits, and pushes the third to
    // 2,147,484,647, so both sides of the limit are tested.
    EXPECT_EQ(put("FIT", Row(3, 15, 647), true), noErr);
    EXPECT_EQ(LIABILITYREGS_GETLIABBALANCE(Str255("FIT")), int64_t(2147483000) + 647 + 1000);
    // A row is 62 bytes long, so 62 + 12 is the flag word of the second row and 124 + 12 that of
    // the third.
    EXPECT_EQ(rawBytes("FIT").substr(62 + 12, 8), std::string("\0\0\0\0\x7f\xff\xff\xff", 8)) << "still 32 bits";
    EXPECT_EQ(rawBytes("FIT").substr(124 + 12, 8), std::string("\0\0\0\0\x80\0\x03\xe7", 8))
        << "the high half-word 0: 2,147,484,647 is 0x800003E7";
    EXPECT_TRUE(LiabilityBalancesHold(readLiability("FIT")));
    // A payment brings it back below; a large debt past -2^32 is kept too.
    EXPECT_EQ(put("FIT", Row(4, 30, 2147483647, true), false), noErr);
    // The three payments take the balance from 2,147,484,647 to 1000, then to -2,147,482,647,
    // which still fits in 32 bits, and then to -4,294,966,294, which does not.
    EXPECT_EQ(put("FIT", Row(5, 40, 2147483647, true), false), noErr);
    EXPECT_EQ(put("FIT", Row(6, 50, 2147483647, true), false), noErr);
    EXPECT_EQ(LIABILITYREGS_GETLIABBALANCE(Str255("FIT")), int64_t(2147484647) - 3 * int64_t(2147483647));
    EXPECT_EQ(rawBytes("FIT").substr(5 * 62 + 12, 2), std::string("\xff\xff", 2)) << "the high bits of -42,949,662.94";
    EXPECT_TRUE(LiabilityBalancesHold(readLiability("FIT")));

    // Beyond the widest balance a register keeps, the change is refused whole.
    LiabilityRegister widest = Row(1, 10, 100);
    // SetBalance reports whether the value fits. The row starts 50 below the limit, so that adding
    // 100 overshoots by 50, while one past the limit is refused outright.
    ASSERT_TRUE(liabilityregs::SetBalance(widest, liabilityregs::kWidestLiabilityBalance - 50));
    EXPECT_FALSE(liabilityregs::SetBalance(big, liabilityregs::kWidestLiabilityBalance + 1));
    writeLiability("FIT", 2, 0, {widest});
    const std::string before = rawBytes("FIT");
    EXPECT_EQ(LIABILITYREGS_GETLIABBALANCE(Str255("FIT")), liabilityregs::kWidestLiabilityBalance - 50);
    // A change that would overflow is turned down with paramErr before the file is touched, which
    // the byte comparison confirms.
    EXPECT_EQ(put("FIT", Row(2, 20, 100), false), paramErr);
    EXPECT_EQ(rawBytes("FIT"), before);

    // Each round makes a later write fail, until the insertion needs fewer writes than n and
    // succeeds. Every point of failure is thus tried without the test knowing how many there are;
    // the limit of 50 stops the loop if the call never succeeds.
    for (long n = 1;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 50);
        platform::test::FailNthWrite(n);
        // Dated 5, the row goes before the existing one dated 10, so the balances of both must be
        // written: 7, then 107. An insertion at the front depends most on the change being all or
        // nothing.
        const SmallInt err = put("FIT", Row(3, 5, 7), true);
        // The failure is switched off before the file is read back or restored, or those steps
        // could fail in its place.
        platform::test::FailNthWrite(0);
        if (err == noErr) break;
        // Never torn: as it was, or the whole change when only the folder's flush failed.
        if (rawBytes("FIT") != before) {
            // When the call reports an error although the file changed, both rows must be there.
            // The old bytes are then put back so that the next round starts from the same single
            // row.
            EXPECT_EQ(readLiability("FIT").size(), 2u);
            writeRaw("FIT", kLiabilityRegisterFileType, before);
        }
    }
}

// ---- Posting -------------------------------------------------------------------------------

class LiabilityPosting : public LedgerFixtureOf<checktest::CheckFixture> {};

TEST_F(LiabilityPosting, APostedChecksLinesGoToEveryRegisterThatFollowsTheirItemsInDateOrder) {
    employee().name = PStr<40>("Ann Able");
    salary(0, 1000);
    // The percentage deduction and its employer match are 1.45% of a gross of 1000.00, which is
    // 14.50 or 1450 cents; the dues are a flat 25.00. Amounts in the registers are in cents.
    deduction(0, "Medicare", checktest::Bits({dtMisc}), checktest::Bits({mwGrossPercent}), 1.45);
    deduction(1, "Dues", checktest::Bits({dtMisc}), checktest::Bits({mwNormal}), 25);
    employer(0, "Medicare Match", checktest::Bits({ctMisc}), checktest::Bits({mwGrossPercent}), 1.45);
    calculate();
    // These stop the test early if the calculation gives other amounts, since the register rows
    // checked below are built on them.
    ASSERT_EQ(line(kItemDeduction, 0).amount, 1450);
    ASSERT_EQ(line(kItemDeduction, 1).amount, 2500);
    ASSERT_EQ(line(kItemEmployer, 0).amount, 1450);

    writeLiability("Medicare", kItemDeduction, 0);
    writeLiability("Medicare Again", kItemDeduction, 0);  // two registers of one item both follow it
    writeLiability("Dues", kItemDeduction, 1);
    writeLiability("Medicare Match", kItemEmployer, 0);
    writeLiability("Unused", kItemDeduction, 7);
    // Posting works through the list in memory, not the folder, so the registers just written must
    // be listed before a check is posted.
    LIABILITYREGS_DOWNLOADLIABREGS();
    ASSERT_EQ(listed(), (std::vector<std::string>{"Dues", "Medicare", "Medicare Again", "Medicare Match", "Unused"}));

    // The period ends before the check is dated, so the second posting, dated by the period end,
    // has to go in front of the rows of the first.
    const LongWord checkDate = Day(2026, 3, 13), periodEnd = Day(2026, 3, 7);
    GLOBALVARIABLES_TODAYSDATE = checkDate;
    GLOBALVARIABLES_TODAYSDATE2 = periodEnd;
    GLOBALVARIABLES_CHECKNUMBER = 1234;
    EXPECT_EQ(LIABILITYREGS_UPDATELIABREGS2(), noErr);
    // The same check again as a direct deposit dated by its period end.
    GLOBALVARIABLES_DIRECTDEPOSIT = true;
    // With this set the rows are dated from GLOBALVARIABLES_TODAYSDATE2, and as a direct deposit
    // they carry -111 and not 1234.
    GLOBALVARIABLES_USEPP = true;
    EXPECT_EQ(LIABILITYREGS_UPDATELIABREGS2(), noErr);

    // The earlier-dated rows of the second posting go before the first's,
    // and the running balances follow the dates.
    const std::vector<Shown> medicare = {{-111, periodEnd, 1450, 0, 1450, "Ann Able"},
                                         {1234, checkDate, 1450, 0, 2900, "Ann Able"}};
    // The row posted first ends up second, and its balance is recomputed from 1450 to 2900.
    EXPECT_EQ(Rows(readLiability("Medicare")), medicare) << "put in date order";
    EXPECT_EQ(Rows(readLiability("Medicare Again")), medicare);
    EXPECT_EQ(Rows(readLiability("Medicare Match")), medicare);
    EXPECT_EQ(Rows(readLiability("Dues")), (std::vector<Shown>{{-111, periodEnd, 2500, 0, 2500, "Ann Able"},
                                                              {1234, checkDate, 2500, 0, 5000, "Ann Able"}}));
    // The register follows deduction 7, for which the check has no line, so it gets no row at all
    // and not a row of zero.
    EXPECT_TRUE(readLiability("Unused").empty());
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1234) << "the check number is posting's to advance";
}

TEST_F(LiabilityPosting, LinesOfOneItemZeroAndNegativeAmounts) {
    employee().name = PStr<40>("A name longer than forty characters, cut at forty");
    // The register follows deduction 1; both the kind and the item number have to match for a line
    // to reach it.
    writeLiability("Dues", kItemDeduction, 1);
    LIABILITYREGS_DOWNLOADLIABREGS();
    AddLine(kItemDeduction, 1, 500);
    AddLine(kItemDeduction, 1, 0);     // adds nothing
    AddLine(kItemDeduction, 1, -200);  // a correction lowers the balance
    AddLine(kItemEmployer, 1, 900);    // another kind with the same number
    AddLine(kItemDeduction, 1, 300);
    GLOBALVARIABLES_CHECKNUMBER = 77;
    GLOBALVARIABLES_TODAYSDATE = Day(2026, 2, 2);
    EXPECT_EQ(LIABILITYREGS_UPDATELIABREGS2(), noErr);
    const std::vector<LiabilityRegister> rows = readLiability("Dues");
    // Three of the five lines become rows: 500, then 500 - 200 = 300, then 300 + 300 = 600. All
    // share one date, so they stay in the order of the check's lines.
    EXPECT_EQ(Balances(rows), (std::vector<LongInt>{500, 300, 600}));
    // Stops before rows[0] is read, which would be undefined behaviour on an empty vector.
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].description.utf8(), "A name longer than forty characters, cut");
    // A register cut short is reported before any register is written.
    writeLiability("Later", kItemDeduction, 1);
    // The new register must be in the list before posting, or its staying empty would prove
    // nothing. The check's lines are still in memory, so it would receive three rows if posting
    // went ahead.
    LIABILITYREGS_DOWNLOADLIABREGS();
    const std::string cut = rawBytes("Dues") + "x";
    writeRaw("Dues", kLiabilityRegisterFileType, cut);
    EXPECT_EQ(LIABILITYREGS_UPDATELIABREGS2(), ioErr);
    EXPECT_TRUE(readLiability("Later").empty());
    EXPECT_EQ(rawBytes("Dues"), cut);
}

// ---- A deleted paycheck ----------------------------------------------------------------------

TEST_F(LiabilityRegisterFile, ADeletedPaychecksRowsAreMatchedByEmployeeNumberAndDate) {
    // The rows are set up so that number, date and name each matter: Ann and Bob share -111 and
    // the date, and Ann also has a row under another number.
    const LongWord jan9 = Day(2026, 1, 9), jan16 = Day(2026, 1, 16);
    // Two direct deposits of one day carry the same number -111.
    writeLiability("Medicare", 2, 0,
                   {Row(-111, jan9, 1000, false, "Ann Able"), Row(-111, jan9, 2000, false, "Bob Baker"),
                    Row(101, jan16, 500, false, "Ann Able"), Row(9001, jan16, 700, true, "IRS")});
    // The second name differs only in case. The register is expected to be empty afterwards, so
    // names must match without regard to case, and both rows of the one paycheck must go.
    writeLiability("Dues", 2, 1,
                   {Row(-111, jan9, 300, false, "Ann Able"), Row(-111, jan9, 200, false, "ann able")});
    writeLiability("FUTA", 3, 0, {Row(102, jan16, 40, false, "Bob Baker")});
    // Gives the rows their running balances before anything is removed; Medicare then reads 1000,
    // 3000, 3500 and, after the payment of 700, 2800.
    for (const char* name : {"Medicare", "Dues", "FUTA"}) LIABILITYREGS_REBALANCELIABREG(Str255(name), 0);
    LIABILITYREGS_DOWNLOADLIABREGS();
    // The check register gets an opening balance of 1,000.00 and an entry for each paycheck, so
    // the test can see which deletions reach it as well.
    V9Register opening = Entry(0, Day(2026, 1, 1), kOpeningBalanceFlags, 100000);
    opening.balance = 100000;
    writeRegister({opening});
    for (const V9Register& e : {Entry(-111, jan9, kDirectDepositPaycheckFlags, 900, "Ann Able"),
                                Entry(-111, jan9, kDirectDepositPaycheckFlags, 1800, "Bob Baker"),
                                Entry(101, jan16, kPaperPaycheckFlags, 450, "Ann Able")})
        NEWUTILS_INSERTCHECKENTRY(0, e, false);

    // Ann's direct deposit of 9 January goes from both registers; Bob's stays.
    EXPECT_EQ(LIABILITYREGS_SLICEANDDICE(-111, jan9, Str255("Ann Able")), noErr);
    // With Ann's 1000 gone the rest is recomputed: 2000, then 2500, then 2500 - 700 = 1800. The
    // payment to the IRS is of another number and name and stays.
    EXPECT_EQ(Rows(readLiability("Medicare")),
              (std::vector<Shown>{{-111, jan9, 2000, 0, 2000, "Bob Baker"},
                                  {101, jan16, 500, 0, 2500, "Ann Able"},
                                  {9001, jan16, 700, 1, 1800, "IRS"}}));
    EXPECT_TRUE(readLiability("Dues").empty());
    EXPECT_EQ(Rows(readLiability("FUTA")), (std::vector<Shown>{{102, jan16, 40, 0, 40, "Bob Baker"}}));
    // Removing the rows of a direct deposit voids no entry of the check register, in contrast to
    // the paper check below.
    for (const V9Register& e : readRegister()) EXPECT_FALSE((e.flags >> kRegFlagVoid) & 1);

    // Ann's paper check: its rows go and its check-register entry is voided.
    EXPECT_EQ(LIABILITYREGS_SLICEANDDICE(101, jan16, Str255("Ann Able")), noErr);
    // What is left is Bob's 2000 and the payment: 2000 - 700 = 1300.
    EXPECT_EQ(Balances(readLiability("Medicare")), (std::vector<LongInt>{2000, 1300}));
    const std::vector<V9Register> entries = readRegister();
    // The voided entry stays in the file, so there are still four: the opening balance and the
    // three paychecks. Ann's paper check has the latest date and is the last of them.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_TRUE((entries[3].flags >> kRegFlagVoid) & 1);
    EXPECT_TRUE(CheckBalancesHold(entries));

    // A paycheck without rows anywhere changes no register.
    const std::string medicare = rawBytes("Medicare");
    // Finding nothing to remove counts as success, and the bytes are compared because even an
    // equal rewrite is not expected to alter the file.
    EXPECT_EQ(LIABILITYREGS_SLICEANDDICE(555, jan16, Str255("Cy Cole")), noErr);
    EXPECT_EQ(rawBytes("Medicare"), medicare);
}

// ---- Set-up ----------------------------------------------------------------------------------

TEST_F(LiabilityRegisterFile, TheListIsRebuiltFromTheRegisterFilesOfTheFolder) {
    writeLiability("Zeta", 2, 5);
    writeRecords<LiabilityRegister>("Alpha", kLiabilityRegisterFileType, {}, "LiabilityRegister");  // no 'Cnfg'
    writeLiability("beta", 3, 1);
    writeRegister({}, "Check Register");
    // A folder inside the registers folder must not be taken for a register either.
    LongInt sub = 0;
    ASSERT_EQ(DirCreate(0, registers_, Str255("Gamma"), &sub), noErr);
    // A configuration that names another file: the register is the file it is in.
    {
        // The configuration lives in the resource fork of the register's file. Its name is a
        // Pascal string at offset 4, after kind and item: one length byte, here 5, and then the
        // characters.
        const SmallInt ref = HOpenResFile(0, registers_, Str255("Zeta"), fsRdWrPerm);
        Handle h = Get1Resource(kRegisterConfigType, kRegisterConfigID);
        ASSERT_NE(h, nullptr);
        (*h)[4] = 5;
        std::memcpy(*h + 5, "Alpha", 5);
        // WriteResource writes only a resource that has been marked as changed, so this call has
        // to come first.
        ChangedResource(h);
        WriteResource(h);
        CloseResFile(ref);
    }
    AddLine(2, 0, 1);  // unrelated state stays as it is
    LIABILITYREGS_DOWNLOADLIABREGS();
    // The list is sorted without regard to case: compared byte by byte, "Zeta" would come before
    // "beta". Alpha is left out for want of a configuration, and the check register and the folder
    // for being no liability registers.
    EXPECT_EQ(listed(), (std::vector<std::string>{"beta", "Zeta"}));
    RegisterConfigHndl first = GLOBALVARIABLES_FIRSTLIABREGISTER;
    EXPECT_EQ(Packed((**first).rec.kind), 3);
    EXPECT_EQ(Packed((**first).rec.item), 1);
    // Rebuilding again gives the same list, not a longer one.
    LIABILITYREGS_DOWNLOADLIABREGS();
    EXPECT_EQ(listed(), (std::vector<std::string>{"beta", "Zeta"}));
    DISKUTILS_DISPOSYTDS();
}

TEST_F(LiabilityRegisterFile, CreatingARegisterWritesItsFileConfigurationAndListEntry) {
    // The arguments are the name, the kind and item to follow, and whether to fill the register
    // from the pay history.
    EXPECT_TRUE(LIABILITYREGS_CREATEREGISTER(Str255("Medicare"), 2, 1, false));
    FInfo info{};
    ASSERT_EQ(HGetFInfo(0, registers_, Str255("Medicare"), &info), noErr);
    EXPECT_EQ(info.fdType, kLiabilityRegisterFileType);
    EXPECT_EQ(info.fdCreator, kLiabilityRegisterCreator);
    EXPECT_TRUE(readLiability("Medicare").empty());
    EXPECT_EQ(listed(), (std::vector<std::string>{"Medicare"}));
    // Dropping the list and reading it again from the folder shows that kind and item were stored
    // in the file and not just kept in memory.
    DisposeLiabilityRegisterList();
    LIABILITYREGS_DOWNLOADLIABREGS();
    ASSERT_EQ(listed(), (std::vector<std::string>{"Medicare"}));
    EXPECT_EQ(Packed((**GLOBALVARIABLES_FIRSTLIABREGISTER).rec.kind), 2);
    EXPECT_EQ(Packed((**GLOBALVARIABLES_FIRSTLIABREGISTER).rec.item), 1);

    // A register of that name exists already: refused, kept, listed once.
    writeLiability("Medicare", 2, 1, {Row(1, 10, 100)});
    const std::string before = rawBytes("Medicare");
    // The name differs only in case, which names the same file, so the call must not overwrite it
    // with a new kind and item or add a second list entry.
    EXPECT_FALSE(LIABILITYREGS_CREATEREGISTER(Str255("medicare"), 3, 4, true));
    EXPECT_EQ(rawBytes("Medicare"), before);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Medicare"}));

    // No registers folder: reported.
    GLOBALVARIABLES_ALTVREFS[2] = 0;
    EXPECT_FALSE(LIABILITYREGS_CREATEREGISTER(Str255("FUTA"), 3, 0, false));
    // Puts the folder back, as the rounds below need a place to create the register in.
    GLOBALVARIABLES_ALTVREFS[2] = registers_;

    // A failed disk step at any point: reported, nothing left behind, not listed.
    for (long n = 1;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 50);
        platform::test::FailNthWrite(n);
        const bool made = LIABILITYREGS_CREATEREGISTER(Str255("FUTA"), 3, 0, false);
        platform::test::FailNthWrite(0);
        if (made) break;
        // After a failure at any step the half-made file must be gone; if it stayed, the next
        // round would be refused because the name is taken.
        EXPECT_NE(HGetFInfo(0, registers_, Str255("FUTA"), &info), noErr);
        EXPECT_EQ(listed(), (std::vector<std::string>{"Medicare"}));
    }
    // A new register is added at the end of the list, while rebuilding from the folder sorts by
    // name, so FUTA follows Medicare here.
    EXPECT_EQ(listed(), (std::vector<std::string>{"Medicare", "FUTA"}));
}

// Seeding from the pay history against posting the same checks one by one.
class LiabilitySeeding : public LedgerFixtureOf<employeetest::EmployeeFixture> {
protected:
    // One check of the history: the employee file it belongs to, the name its register rows should
    // show, and the check itself.
    struct Posted {
        const char* file;
        const char* name;
        employeetest::Check check;
    };
};

TEST_F(LiabilitySeeding, ASeededRegisterHasTheBalancesOfPostingOneByOne) {
    using employeetest::Row;
    const LongWord jan9 = Day(2026, 1, 9), jan16 = Day(2026, 1, 16), jan23 = Day(2026, 1, 23);
    // This Row takes the item first and then the kind, the reverse of AddLine: Row(1, 2, 999) is
    // deduction 1, while Row(0, 3, 55) is employer item 0. Only the Row(0, 2, ...) lines belong in
    // the registers compared here.
    const YTDRecord other = Row(1, 2, 999);  // another deduction
    // In posting order; Ann's checks are posted out of date order.
    const std::vector<Posted> posted = {
        {"Baker, Bob", "Bob Baker", {jan9, {Row(0, 2, 1000), other}, 101}},
        {"Able, Ann", "Ann Able", {jan16, {Row(0, 2, 700), Row(0, 3, 55)}, 103}},
        {"Able, Ann", "Ann Able", {jan9, {Row(0, 2, 2000), Row(0, 2, 30)}, 102}},
        {"Baker, Bob", "Bob Baker", {jan23, {Row(0, 2, 1100)}, -111}},
    };
    for (const char* file : {"Baker, Bob", "Able, Ann"}) {
        NewRecord rec = Employee(file[0] == 'B' ? "Bob Baker" : "Ann Able", 10, kPayBiweekly, true);
        WriteEmployee(file, rec, {});
        // The checks go into each file in the order of the table, so Ann's history has 16 January
        // before 9 January, and seeding has to sort by date to match.
        std::vector<employeetest::Check> checks;
        for (const Posted& p : posted)
            if (std::string(p.file) == file) checks.push_back(p.check);
        WriteRecs(file, checks);
    }
    // Bob stands before Ann in the list, which decides the order of their checks of the same day,
    // 9 January.
    writeMasterList({"Baker, Bob", "Able, Ann"});

    // Posting: the checks in date order (Bob before Ann on 9 January, as the list has them).
    writeLiability("Posted", kItemDeduction, 0);
    LIABILITYREGS_DOWNLOADLIABREGS();
    // Posting takes the name for its rows from the employee record held here, so the record is
    // given the right name before each check.
    GLOBALVARIABLES_MAINBLOCK = NewHandleClear(sizeof(NewRecord));
    // Indexes into the table by date: Bob and then Ann on 9 January, Ann's check of the 16th, and
    // Bob's of the 23rd.
    for (std::size_t i : {0u, 2u, 1u, 3u}) {
        const Posted& p = posted[i];
        (**TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK)).name = PStr<40>(p.name);
        GLOBALVARIABLES_DIRECTDEPOSIT = p.check.checkNumber == -111;
        GLOBALVARIABLES_CHECKNUMBER = p.check.checkNumber;
        GLOBALVARIABLES_TODAYSDATE = p.check.date;
        for (const YTDRecord& r : p.check.rows) AddLine(r.kind, r.item, r.amount);
        EXPECT_EQ(LIABILITYREGS_UPDATELIABREGS2(), noErr);
        // Clears the check's lines; otherwise the next check would be posted with these in front
        // of its own.
        DISKUTILS_DISPOSYTDS();
    }
    DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
    GLOBALVARIABLES_MAINBLOCK = nullptr;

    EXPECT_TRUE(LIABILITYREGS_CREATEREGISTER(Str255("Seeded"), kItemDeduction, 0, true));
    // Ann's check 102 has two lines of the same item and gives two rows, not one sum. The balances
    // run 1000, 3000, 3030, 3730 and 4830.
    const std::vector<Shown> expected = {{101, jan9, 1000, 0, 1000, "Bob Baker"},
                                         {102, jan9, 2000, 0, 3000, "Ann Able"},
                                         {102, jan9, 30, 0, 3030, "Ann Able"},
                                         {103, jan16, 700, 0, 3730, "Ann Able"},
                                         {-111, jan23, 1100, 0, 4830, "Bob Baker"}};
    EXPECT_EQ(Rows(readLiability("Posted")), expected);
    EXPECT_EQ(Rows(readLiability("Seeded")), expected);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Posted", "Seeded"}));

    // An item nobody was paid: an empty register with its configuration.
    EXPECT_TRUE(LIABILITYREGS_CREATEREGISTER(Str255("Nobody"), kItemEmployer, 4, true));
    EXPECT_TRUE(readLiability("Nobody").empty());
}

// ---- The dialogs ---------------------------------------------------------------------------

class LiabilityDialogs : public LedgerFixtureOf<ScratchHome> {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    // Writes an item list into the employees folder, one record per title. A title's index is the
    // item number by which a register follows it. A failed ASSERT here leaves only this helper,
    // and the test goes on.
    void writeItems(const char* file, const std::vector<std::string>& titles) {
        ASSERT_EQ(HCreate(0, employees_, Str255(file), FourCC("DivA"), FourCC("Pr05")), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, employees_, Str255(file), fsRdWrPerm, &ref), noErr);
        for (std::size_t i = 0; i < titles.size(); ++i) {
            IncWithRec item{};
            item.title = PStr<32>(titles[i]);
            item.position = SmallInt(i);
            LongInt count = sizeof item;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &item, Str255("IncWithRec")), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }
    // The point of list row `row` of the dialog's list box: relative to the
    // list item's corner, or global (where the dialog opens).
    static Point RowPoint(SmallInt row, bool global = false) {
        // Opens a dialog of the same kind just to measure it, as the place of a row depends on the
        // list's own layout. It is disposed of before the test's dialog opens, and the point holds
        // because both are laid out alike.
        DialogPtr dialog = GetNewDialog(kNewLiabilityRegisterDialog, nullptr, kFirstWindowOfClass);
        Point p{0, 20};
        if (dialog && CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, 5, kDisabledListKind, 0)) {
            ListHandle list = CUSTOMLISTS_LISTOFITEM(dialog, 5);
            const Rect item = platform::DialogItemRect(dialog, 5);
            // Adds enough rows for the wanted cell to exist; the point is then taken a few pixels
            // inside it so that a click falls on the row and not on its edge.
            LAddRow(SmallInt(row + 1), 0, list);
            Rect cell{};
            LRect(&cell, Cell{row, 0}, list);
            p = Point{SmallInt(cell.top + 3), SmallInt(cell.left + 20)};
            if (global) {
                GrafPtr save = nullptr;
                // LocalToGlobal converts by the current port, so the dialog's port is made current
                // for the call and the former one is restored.
                GetPort(&save);
                SetPortWindowPort(GetDialogWindow(dialog));
                LocalToGlobal(&p);
                SetPort(save);
            } else {
                p.v = SmallInt(p.v - item.top);
                p.h = SmallInt(p.h - item.left);
            }
        }
        if (dialog) DisposeDialog(dialog);
        return p;
    }
    // Uses the same date formatting as the dialog field it is compared with, so the test does not
    // depend on the date format in use.
    std::string today() {
        unsigned long now = 0;
        GetDateTime(&now);
        Str255 text;
        UTILITIES_DATESTRINGWRAPPER(LongWord(now), 0, text, nullptr);
        return text.utf8();
    }
};

TEST_F(LiabilityDialogs, NewRegistersForTheChosenItemsOnly) {
    TheDefaults().fileNames[kFileDeductionItems] = PStr<33>(kDeductionTypesName);
    TheDefaults().fileNames[kFileEmployerItems] = PStr<33>(kEmployerContributionsName);
    writeItems(kDeductionTypesName, {"Federal Income Tax", "Medicare", "Dues"});
    writeItems(kEmployerContributionsName, {"FUTA", "Medicare Match"});
    // An empty employee list, so that seeding finds no history to read.
    writeMasterList({});
    ASSERT_TRUE(LIABILITYREGS_CREATEREGISTER(Str255("Medicare"), 2, 1, false));
    // Measured before the script is set up, since measuring opens a dialog of its own. The third
    // point is global because clickAt takes it so, while clickItemAt counts from the item's
    // corner.
    const Point row0 = RowPoint(0), row1 = RowPoint(1), row2 = RowPoint(2, true);
    // Looks the list up anew on every use, as the dialog exists only while the script runs and
    // each call opens another one.
    auto list = [&] { return CUSTOMLISTS_LISTOFITEM(GetDialogFromWindow(user.frontWindow()), 5); };
    auto shown = [&] {
        std::vector<std::string> rows;
        for (SmallInt r = 0; r < LRowCount(list()); ++r) {
            Str255 text;
            UTILITIES_GETSTRINGINLIST(list(), Cell{r, 0}, text);
            rows.push_back(std::string(text.bytes()));
        }
        return rows;
    };
    // With false as its first argument LGetSelect tests just the given cell and does not search on
    // to the next chosen one.
    auto chosen = [&] {
        std::vector<SmallInt> rows;
        for (SmallInt r = 0; r < LRowCount(list()); ++r) {
            Cell cell{r, 0};
            if (LGetSelect(false, &cell, list())) rows.push_back(r);
        }
        return rows;
    };
    using Rows = std::vector<std::string>;
    using Chosen = std::vector<SmallInt>;
    // The steps are only queued here and run once the call below opens its dialog. Item 4 is the
    // pop-up that switches between deductions (1) and employer items (2), and a leading return
    // character marks a title that already has a register.
    user.waitDialog(kNewLiabilityRegisterDialog)
        .then([&] { EXPECT_EQ(shown(), (Rows{"Federal Income Tax", "\rMedicare", "Dues"})); })
        .key("return")         // nothing chosen: OK does nothing
        .clickItemAt(5, row1)  // an item with a register cannot stay chosen
        .then([&] { EXPECT_EQ(chosen(), Chosen{}); })
        .popup(4, 2)
        .then([&] { EXPECT_EQ(shown(), (Rows{"FUTA", "Medicare Match"})); })
        .clickItemAt(5, row0)
        .popup(4, 1)  // back to the deductions: the choice is gone
        .then([&] { EXPECT_EQ(chosen(), Chosen{}); })
        .clickItemAt(5, row0)
        .clickAt(row2, shiftKey)  // extends the choice over the marked row, which drops out
        .then([&] { EXPECT_EQ(chosen(), (Chosen{0, 2})); })
        .clickItem(6)
        .key("return");
    EXPECT_TRUE(LIABILITYREGS_CREATELIABREGISTER());
    EXPECT_TRUE(user.finished());
    // The new registers follow the existing one in the order of the rows chosen. Row 1 was
    // skipped, so the item numbers are 0 and 2, not 0 and 1.
    EXPECT_EQ(listed(), (std::vector<std::string>{"Medicare", "Federal Income Tax", "Dues"}));
    const RegisterConfigHndl second = (**GLOBALVARIABLES_FIRSTLIABREGISTER).next;
    EXPECT_EQ(Packed((**second).rec.kind), 2);
    EXPECT_EQ(Packed((**second).rec.item), 0);
    EXPECT_EQ(Packed((**(**second).next).rec.item), 2);

    // Cancel creates nothing; an item with a register is never made again.
    user.waitDialog(kNewLiabilityRegisterDialog).clickItemAt(5, row0).key("cmd-w");
    EXPECT_FALSE(LIABILITYREGS_CREATELIABREGISTER());
    // Every deduction now has a register, so the click leaves nothing chosen and Return does not
    // close the dialog; Escape is needed to end it.
    user.waitDialog(kNewLiabilityRegisterDialog)
        .then([&] { EXPECT_EQ(shown(), (Rows{"\rFederal Income Tax", "\rMedicare", "\rDues"})); })
        .clickItemAt(5, row0)
        .key("return")
        .key("escape");
    EXPECT_FALSE(LIABILITYREGS_CREATELIABREGISTER());
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(listed().size(), 3u);
}

TEST_F(LiabilityDialogs, APaymentIsValidatedThenEnteredInDateOrder) {
    const LongWord jan5 = Day(2026, 1, 5), jan12 = Day(2026, 1, 12);
    writeLiability("FIT", 2, 0, {Row(101, jan5, 1000), Row(102, jan12, 500)});
    // Brings the balance to 1000 + 500 = 1500, which the dialog offers as a payment of 15.00.
    LIABILITYREGS_REBALANCELIABREG(Str255("FIT"), 0);
    GLOBALVARIABLES_CHECKNUMBER = 345;
    // Counted beforehand so that only the alerts raised by this dialog are compared.
    const std::size_t alerts = AlertCount();
    user.waitDialog(kLiabilityEntryDialog).then([&] {
        EXPECT_EQ(user.frontTitle(), "Enter Payment");
        EXPECT_EQ(user.itemText(8), "345");
        EXPECT_EQ(user.itemText(9), today());
        EXPECT_EQ(user.itemText(10), "");
        EXPECT_EQ(user.itemText(11), "15.00") << "what is owed now";
        EXPECT_EQ(user.itemValue(12), 1);
        EXPECT_EQ(user.itemValue(13), 0);
    });
    // A refused entry leaves the dialog open with its fields as they are, so each step mends one
    // field and the next complaint concerns another. Answer also confirms the dialog, while
    // Replace only fills in the field.
    Answer(user.clickItem(9), "").waitAlert().alertButton(1);
    Answer(user.clickItem(9), "13/45/26").waitAlert().alertButton(1);
    Answer(user.clickItem(9), "03/16/26").waitAlert().alertButton(1);
    Replace(user.clickItem(10), "Paid the IRS");
    Answer(user.clickItem(11), "0.00").waitAlert().alertButton(1);
    Answer(user.clickItem(11), "1,5.00").waitAlert().alertButton(1);
    // A payment is an amount of 0 or more: below zero it would raise what is owed.
    Answer(user.clickItem(11), "-5.00").waitAlert().alertButton(1);
    // The amount still reads -5.00, yet the alert is about the check number, so the number is read
    // before the amount.
    Answer(user.clickItem(8), "12a").waitAlert().alertButton(1);
    Replace(user.clickItem(8), "DD");
    Answer(user.clickItem(11), "15.00");
    // A row of -1 asks for a new entry; 0 or more edits the row with that index.
    EXPECT_TRUE(LIABILITYREGS_ADDPAYMENT(Str255("FIT"), -1));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(AlertMessages(alerts), (std::vector<std::string>{
                                         "Please provide a date for this transaction!",
                                         "I don't understand the date you typed in!  Please use the MM/DD/YY format.",
                                         "Please provide a description for this transaction!",
                                         "Please provide an amount for this transaction!",
                                         "The amount \"1,5.00\" is not an amount of money from 0.00 to 21,474,836.47.  "
                                         "Please type an amount such as 1,250.00.",
                                         "The amount \"-5.00\" is not an amount of money from 0.00 to 21,474,836.47.  "
                                         "Please type an amount such as 1,250.00.",
                                         "Please type the check number as a whole number from 1 to 99,999,999, or DD "
                                         "for an entry without one.",
                                     }));
    const std::vector<LiabilityRegister> rows = readLiability("FIT");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Packed(rows[2].number), -111);
    // A typed date is stored with a time of 1:01:01 on that day.
    EXPECT_EQ(Packed(rows[2].date), LongWord(platform::MacSeconds(2026, 3, 16, 1, 1, 1)));
    EXPECT_EQ(Packed(rows[2].flags), 1);
    EXPECT_EQ(rows[2].description.utf8(), "Paid the IRS");
    EXPECT_EQ(Balances(rows), (std::vector<LongInt>{1000, 1500, 0})) << "the payment settles what was owed";

    // An empty check number is -111 too; a payment dated before every row goes first.
    user.waitDialog(kLiabilityEntryDialog);
    Replace(user.clickItem(8), "");
    Replace(user.clickItem(9), "1/1/26");
    Replace(user.clickItem(10), "Early");
    Answer(user.clickItem(11), "1.00");
    EXPECT_TRUE(LIABILITYREGS_ADDPAYMENT(Str255("FIT"), -1));
    EXPECT_EQ(Packed(readLiability("FIT")[0].number), -111);
    // The early payment lowers every later balance by 100: -100, 900, 1400, and then 1400 - 1500 =
    // -100.
    EXPECT_EQ(Balances(readLiability("FIT")), (std::vector<LongInt>{-100, 900, 1400, -100}));

    // Cancel changes nothing.
    const std::string before = rawBytes("FIT");
    user.waitDialog(kLiabilityEntryDialog).clickItem(2);
    EXPECT_FALSE(LIABILITYREGS_ADDPAYMENT(Str255("FIT"), -1));
    EXPECT_EQ(rawBytes("FIT"), before);
    // No dialog is scripted for this call: an index past the last row has to return before one
    // opens.
    EXPECT_FALSE(LIABILITYREGS_ADDPAYMENT(Str255("FIT"), 9)) << "no such row";
}

// Enter Payment proposes the next check number and gives out the number
// entered: the next proposal is past it, and never falls back to a number
// given out before (a lower number typed, or none).
TEST_F(LiabilityDialogs, EveryNumberEnteredMovesTheCounterPastIt) {
    writeLiability("FIT", 2, 0, {Row(101, Day(2026, 1, 5), 1000)});
    LIABILITYREGS_REBALANCELIABREG(Str255("FIT"), 0);
    GLOBALVARIABLES_CHECKNUMBER = 345;
    // One entry: what is typed, the number the dialog should offer, and the counter expected
    // afterwards.
    struct Case {
        const char* typed;  // nullptr: the number proposed is kept
        const char* proposed;
        LongInt next;
    };
    // The cases run in order on one counter. Keeping 345 moves it to 346; DD and the lower 200
    // leave it there; 2000 moves it to 2001; keeping that number gives 2002.
    const Case cases[] = {
        {nullptr, "345", 346}, {"DD", "346", 346}, {"200", "346", 346}, {"2000", "346", 2001}, {nullptr, "2001", 2002},
    };
    for (const Case& c : cases) {
        const std::string typed = c.typed ? c.typed : "(proposed)";
        // The step captures by reference, which holds because the dialog runs and finishes within
        // the same pass of the loop.
        user.waitDialog(kLiabilityEntryDialog).then([&] { EXPECT_EQ(user.itemText(8), c.proposed) << typed; });
        if (c.typed) Replace(user.clickItem(8), c.typed);
        Replace(user.clickItem(10), "Paid the IRS");
        Answer(user.clickItem(11), "1.00");
        EXPECT_TRUE(LIABILITYREGS_ADDPAYMENT(Str255("FIT"), -1)) << typed;
        EXPECT_TRUE(user.finished()) << typed;
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, c.next) << typed;
    }
    // The company opened again: the register's rows are not read for the
    // counter, the highest number entered is kept for it.
    EXPECT_EQ(UTILITIES_GETHIGHCHECKNUM(newutils::CurrentRegisterName(), 0), 2002);
}

// A typed check number is a whole number from 1 to 99,999,999 (or DD, or
// nothing, or blanks): any other text is named, the dialog stays, and Cancel then
// leaves the register as it was.
TEST_F(LiabilityDialogs, TheCheckNumberIsReadStrictly) {
    writeLiability("FIT", 2, 0, {Row(101, Day(2026, 1, 5), 1000)});
    LIABILITYREGS_REBALANCELIABREG(Str255("FIT"), 0);
    GLOBALVARIABLES_CHECKNUMBER = 345;
    const std::string before = rawBytes("FIT");
    // The texts cover separators, signs, exponent and hexadecimal forms, trailing letters, zero,
    // the first number above the limit (100000000), and one too large for 32 bits.
    for (const char* typed : {"1,2,3", "12.345", "-5", "--1", "1e5", "99999999999", "100000000", "0x10", "12abc",
                              "0"}) {
        SCOPED_TRACE(typed);
        const std::size_t alerts = AlertCount();
        user.waitDialog(kLiabilityEntryDialog);
        // Description and amount are filled in correctly first, so the check number is the only
        // thing left to refuse.
        Replace(user.clickItem(10), "Paid the IRS");
        Replace(user.clickItem(11), "1.00");
        Answer(user.clickItem(8), typed).waitAlert().alertButton(1);
        // The dialog must still be open after the alert; item 2 is Cancel, which ends the call
        // without an entry.
        user.expectDialog(kLiabilityEntryDialog).clickItem(2);
        EXPECT_FALSE(LIABILITYREGS_ADDPAYMENT(Str255("FIT"), -1));
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(AlertMessages(alerts), (std::vector<std::string>{"Please type the check number as a whole number "
                                                                   "from 1 to 99,999,999, or DD for an entry without "
                                                                   "one."}));
        EXPECT_EQ(rawBytes("FIT"), before);
        // A refused number must not move the counter either, however large it was.
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 345);
    }
}

TEST_F(LiabilityDialogs, EditingARowMovesItAndChangesTheLaterBalances) {
    const LongWord jan5 = Day(2026, 1, 5), jan12 = Day(2026, 1, 12), jan19 = Day(2026, 1, 19);
    writeLiability("FIT", 2, 0, {Row(-111, jan5, 1000, false, "Ann"), Row(102, jan12, 500, false, "Bob"),
                                 Row(103, jan19, 200, false, "Cy")});
    // The balances before the edits are 1000, 1500 and 1700.
    LIABILITYREGS_REBALANCELIABREG(Str255("FIT"), 0);
    Str255 jan12Text;
    UTILITIES_DATESTRINGWRAPPER(jan12, 0, jan12Text, nullptr);
    // An accrual turned into a payment: every later balance drops by twice its amount.
    user.waitDialog(kLiabilityEntryDialog)
        .then([&] {
            // Editing shows the row's own values: its amount of 5.00 and not the balance owed, and
            // its kind through items 12 (payment) and 13, of which one is on at a time.
            EXPECT_EQ(user.frontTitle(), "Edit Entry");
            EXPECT_TRUE(platform::IsDialogItemHidden(GetDialogFromWindow(user.frontWindow()), 3));
            EXPECT_EQ(user.itemText(8), "102");
            EXPECT_EQ(user.itemText(9), jan12Text.utf8());
            EXPECT_EQ(user.itemText(10), "Bob");
            EXPECT_EQ(user.itemText(11), "5.00");
            EXPECT_EQ(user.itemValue(12), 0);
            EXPECT_EQ(user.itemValue(13), 1);
        })
        .clickItem(12)
        .then([&] { EXPECT_EQ(user.itemValue(13), 0); })
        .key("return");
    EXPECT_TRUE(LIABILITYREGS_ADDPAYMENT(Str255("FIT"), 1));
    // Bob's 500 is now taken away and not added: 1000 - 500 = 500, then 500 + 200 = 700. Both were
    // 1000 higher before.
    EXPECT_EQ(Balances(readLiability("FIT")), (std::vector<LongInt>{1000, 500, 700}));

    // A new date moves the row to its place; "DD" shows for a row without a number.
    user.waitDialog(kLiabilityEntryDialog).then([&] { EXPECT_EQ(user.itemText(8), "DD"); });
    Answer(user.clickItem(9), "1/26/26");
    // Ann's row moves from first to last, so the balances are recomputed from the first row on,
    // not from the row's new place.
    EXPECT_TRUE(LIABILITYREGS_ADDPAYMENT(Str255("FIT"), 0));
    const std::vector<LiabilityRegister> rows = readLiability("FIT");
    std::vector<std::string> order;
    for (const LiabilityRegister& r : rows) order.push_back(r.description.utf8());
    EXPECT_EQ(order, (std::vector<std::string>{"Bob", "Cy", "Ann"}));
    // Without Ann's 1000 in front the sum starts at -500, then -500 + 200 = -300, and her row
    // brings it to 700, the same final balance as before the move.
    EXPECT_EQ(Balances(rows), (std::vector<LongInt>{-500, -300, 700}));
    EXPECT_TRUE(LiabilityBalancesHold(rows));
}

}  // namespace
