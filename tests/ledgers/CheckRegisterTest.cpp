// The check register file: entries kept in date order with running balances
// through inserts, voids, re-amounts and deletes; voiding by number; damaged
// registers and failed writes leave the file as it was; naming and creating
// a register.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ledgers/NewUtilsRegisters.h"
#include "payrun/LedgerUtils.h"
#include "payrun/SetPrintUtils.h"
#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "platform/ScriptedUser.h"
#include "platform/Snapshot.h"
#include "storage/PostingJournal.h"
#include "storage/CarbonSupport.h"
#include "storage/MoreUtilities.h"
#include "tests/company/ScriptedAnswers.h"
#include "tests/ledgers/LedgerFixture.h"
#include "tests/support/ProcessIo.h"
#include "tests/support/ScratchHome.h"

namespace {

using namespace ledgertest;
using namespace scriptedanswers;
using platform::ScriptedUser;

// Each helper here goes back to the register file through readRegister(), so a test compares what
// was stored rather than what a call reported. The scripted user is shared state: its answers must
// be queued before the call that opens the dialog, because that call does not return until the
// dialogs are answered.
class CheckRegister : public LedgerFixtureOf<ScratchHome> {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    // Numbers come in file order, which is what a Step's order is compared with. Packed() takes a
    // copy of the packed field.
    std::vector<LongInt> numbers() {
        std::vector<LongInt> out;
        for (const V9Register& e : readRegister()) out.push_back(Packed(e.number));
        return out;
    }
    // Gives the first match, so it suits numbers that occur once in the register; -111 is shared
    // by several entries. A missing number records a failure and returns a zeroed entry, so the
    // caller's own expectations still run.
    V9Register entryNumbered(LongInt number) {
        for (const V9Register& e : readRegister())
            if (e.number == number) return e;
        ADD_FAILURE() << "no entry " << number;
        return V9Register{};
    }
    // A register with its opening balance of 1,000.00 on 1 January.
    void openRegister() {
        V9Register opening = Entry(0, Day(2026, 1, 1), kOpeningBalanceFlags, 100000, "Opening Balance");
        opening.balance = 100000;
        writeRegister({opening});
    }
};

// ---- Date order and running balances ---------------------------------------------------------

// One change of the register and the order of check numbers it leaves.
struct Step {
    const char* what;
    // Insert leaves the balances to the insertion itself, while InsertKeptOpen rebalances in a
    // separate call. Void and ReAmount go through the same function and differ in the amount
    // passed.
    enum Kind { Insert, InsertKeptOpen, Void, ReAmount, VoidByNumber, Delete } kind;
    LongInt number;
    // Seconds, not whole days: the VoidByNumber step passes jan10 + 3600 and still has to find the
    // entry dated jan10.
    LongWord date;
    LongInt flags;
    LongInt amount;  // cents (Insert); the new amount in cents (ReAmount); the index (Delete)
    const char* payee;
    // The numbers expected in file order after the step. -111 stands for an entry inserted with
    // kRegisterNoNumber, and 0 for the opening balance.
    std::vector<LongInt> order;
};

// The steps build on one another: each works on the register the step before it left, so a row
// cannot be moved, added or dropped without reworking the order of the rows after it and the final
// balance.
TEST_F(CheckRegister, EveryChangeKeepsDateOrderAndEveryRunningBalance) {
    openRegister();
    const LongWord jan8 = Day(2026, 1, 8), jan10 = Day(2026, 1, 10), jan15 = Day(2026, 1, 15);
    const Step steps[] = {
        {"a check", Step::Insert, 101, jan15, kPaperPaycheckFlags, 20000, "Ann Able", {0, 101}},
        {"an earlier check goes before it", Step::Insert, 102, jan8, kPaperPaycheckFlags, 5000, "Bob Baker",
         {0, 102, 101}},
        {"a direct deposit of the same date goes after it", Step::Insert, kRegisterNoNumber, jan15,
         kDirectDepositPaycheckFlags, 30000, "Cy Cole", {0, 102, 101, -111}},
        {"posting's insert with the file kept open, then the rebalance", Step::InsertKeptOpen, 103, jan10,
         kPaperPaycheckFlags, 1000, "Di Dunn", {0, 102, 103, 101, -111}},
        {"a deposit dated before the opening balance goes first", Step::Insert, kRegisterNoNumber, Day(2025, 12, 31),
         kOpeningBalanceFlags, 500, "Interest", {-111, 0, 102, 103, 101, -111}},
        {"a replaced paycheck's entry is voided", Step::Void, 101, jan15, 0, 0, "ann able",
         {-111, 0, 102, 103, 101, -111}},
        {"a replaced paycheck's entry takes the new amount", Step::ReAmount, 102, jan8, 0, 12345, "BOB BAKER",
         {-111, 0, 102, 103, 101, -111}},
        {"a deleted paycheck's entries are voided by number", Step::VoidByNumber, 103, jan10 + 3600, 0, 0, "",
         {-111, 0, 102, 103, 101, -111}},
        {"an entry deleted by hand", Step::Delete, 0, 0, 0, 3, "", {-111, 0, 102, 101, -111}},
        {"a check number above 32,767", Step::Insert, 40000, Day(2026, 1, 20), kPaperPaycheckFlags, 700, "Ed Eads",
         {-111, 0, 102, 101, -111, 40000}},
        {"which is voided like any other", Step::Void, 40000, Day(2026, 1, 20), 0, 0, "Ed Eads",
         {-111, 0, 102, 101, -111, 40000}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        switch (s.kind) {
            case Step::Insert: {
                // The result is the byte offset of the new entry, or -1 on failure. It must
                // therefore be zero or more and fall on an entry boundary.
                const LongInt at = NEWUTILS_INSERTCHECKENTRY(0, Entry(s.number, s.date, s.flags, s.amount, s.payee), false);
                EXPECT_GE(at, 0);
                EXPECT_EQ(at % kV9RegisterBytes, 0);
                break;
            }
            case Step::InsertKeptOpen: {
                SmallInt ref = 0;
                ASSERT_EQ(HOpenDF(0, registers_, Str255("Check Register"), fsRdWrPerm, &ref), noErr);
                // With true the caller keeps the file open and owes the rebalance, which starts
                // from the offset returned here.
                const LongInt at =
                    NEWUTILS_INSERTCHECKENTRY(ref, Entry(s.number, s.date, s.flags, s.amount, s.payee), true);
                // 10 January falls after check 102 of 8 January and before check 101 of 15
                // January, so the entry takes index 2, behind the opening balance and check 102.
                ASSERT_EQ(at, 2 * kV9RegisterBytes);
                // The rebalance opens the register by name and works on the caller's path.
                EXPECT_EQ(NEWUTILS_REBALANCEREGISTER(at), noErr);
                // The close must still succeed: the rebalance may not have closed the path that
                // belongs to the caller.
                EXPECT_EQ(FSClose(ref), noErr);
                break;
            }
            case Step::Void:
                // An amount of 0.0 asks for a void; any other amount in this table replaces the
                // entry's own. The payee is matched without regard to case: "ann able" finds "Ann
                // Able".
                EXPECT_EQ(SETPRINTUTILS_VOIDCHECKINLEDGER(s.number, s.date, Str255(s.payee), 0.0), noErr);
                // kRegFlagVoid is a bit number, not a mask, hence the shift before the test.
                EXPECT_TRUE((entryNumbered(s.number).flags >> kRegFlagVoid) & 1);
                EXPECT_NE(Packed(entryNumbered(s.number).amount), 0) << "the amount stays in the file";
                break;
            case Step::ReAmount:
                // The function takes dollars while the register holds cents: 12345 goes in as
                // 123.45 and has to come back as exactly 12345.
                EXPECT_EQ(SETPRINTUTILS_VOIDCHECKINLEDGER(s.number, s.date, Str255(s.payee), s.amount / 100.0), noErr);
                EXPECT_EQ(Packed(entryNumbered(s.number).amount), s.amount);
                break;
            case Step::VoidByNumber:
                EXPECT_EQ(LEDGERUTILS_VOIDCHECKBYNUMBER(LongWord(s.number), s.date), noErr);
                EXPECT_TRUE((entryNumbered(s.number).flags >> kRegFlagVoid) & 1);
                break;
            case Step::Delete: {
                SmallInt ref = 0;
                ASSERT_EQ(HOpenDF(0, registers_, Str255("Check Register"), fsRdWrPerm, &ref), noErr);
                // The deletion is given no position, just the path and the length, so the file
                // mark must stand at the start of the doomed entry. Index 3 is check 103, voided
                // in the step before.
                ASSERT_EQ(SetFPos(ref, fsFromStart, s.amount * kV9RegisterBytes), noErr);
                ASSERT_EQ(MOREUTILITIES_DELETEARECORD(ref, kV9RegisterBytes), noErr);
                ASSERT_EQ(FSClose(ref), noErr);
                // After the deletion the next entry has moved up to this same offset, so the
                // rebalance starts there; the entries before it keep their balances.
                EXPECT_EQ(NEWUTILS_REBALANCEREGISTER(s.amount * kV9RegisterBytes), noErr);
                break;
            }
        }
        // Checked after each step and not just at the end, so that SCOPED_TRACE names the step
        // that first broke the order or a balance.
        EXPECT_EQ(numbers(), s.order);
        EXPECT_TRUE(CheckBalancesHold(readRegister()));
    }
    // 1,000.00 + 5.00 - 123.45 (check 102) - 300.00 (the direct deposit); the voided checks count nothing.
    EXPECT_EQ(Packed(readRegister().back().balance), 100000 + 500 - 12345 - 30000);
}

// The expected positions follow one rule: find the last entry dated earlier, then pass the entries
// of the same date that directly follow it. With no earlier entry the new one goes first, even
// before entries of its own date. For {d1 - 5, d1, d1, d2} and date d1, the last earlier entry is
// index 0 and two of the same date follow, which gives 3.
TEST_F(CheckRegister, WhereAnInsertedEntryGoes) {
    const LongWord d1 = Day(2026, 2, 1), d2 = Day(2026, 2, 2);
    // head, then n entries dated `date`, then tail.
    const auto run = [](std::vector<LongWord> head, std::size_t n, LongWord date, const std::vector<LongWord>& tail) {
        head.insert(head.end(), n, date);
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const struct {
        const char* what;
        std::vector<LongWord> dates;  // of the entries there, numbered 1, 2, ...
        // Dates count seconds, so d1 - 1 is one second before d1 and already counts as earlier.
        LongWord date;
        // For the last case: 301 entries of d1 fill indexes 0 to 300, the earlier one is at 301,
        // and 300 more of d1 fill 302 to 601, so the new entry goes to 602.
        LongInt position;  // entry index of the new one
    } cases[] = {
        {"an empty register", {}, d1, 0},
        {"dated like the last entry: after it", {d1, d2}, d2, 2},
        {"dated before every entry: first", {d1, d2}, d1 - 1, 0},
        {"dated like the only entry (the opening balance): before it", {d1}, d1, 0},
        {"dated like the middle entries: after them", {d1 - 5, d1, d1, d2}, d1, 3},
        {"dated after every entry", {d1, d2}, d2 + 1, 2},
        // Runs of one date longer than what is read back at once.
        {"after 600 entries of its date at the end", run({d1 - 5}, 600, d1, {}), d1, 601},
        {"after 600 entries of its date, before a later one", run({d1 - 5}, 600, d1, {d2}), d1, 601},
        {"600 entries of its date and nothing earlier: first", run({}, 600, d1, {}), d1, 0},
        {"a later entry before 300 of its date: right after the earlier one", run({d1 - 5, d2}, 300, d1, {}), d1, 1},
        {"an earlier entry among them stops the run", run(run({d1}, 300, d1, {d1 - 5}), 300, d1, {}), d1, 602},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<V9Register> there;
        for (std::size_t i = 0; i < c.dates.size(); ++i)
            there.push_back(Entry(LongInt(i + 1), c.dates[i], kOpeningBalanceFlags, 100));
        writeRegister(there);
        // The entries were written without running balances. They are worked out from offset 0
        // first, so that the insertion starts from a consistent register.
        ASSERT_EQ(NEWUTILS_REBALANCEREGISTER(0), noErr);
        EXPECT_EQ(NEWUTILS_INSERTCHECKENTRY(0, Entry(99, c.date, kPaperPaycheckFlags, 10), false),
                  c.position * kV9RegisterBytes);
        const std::vector<V9Register> after = readRegister();
        ASSERT_EQ(after.size(), c.dates.size() + 1);
        // Looked up by position, not by number: in the long runs one of the existing entries is
        // numbered 99 as well.
        EXPECT_EQ(Packed(after[std::size_t(c.position)].number), 99);
        // (A register out of date order keeps its order.)
        if (std::is_sorted(c.dates.begin(), c.dates.end())) {
            EXPECT_TRUE(CheckBalancesHold(after));
        }
    }
}

// The checks of a pass, all of one day, each go after those of the pass
// before them: what an insertion reads does not grow with them (their dates
// are not read back again at each check).
TEST_F(CheckRegister, AnEntryAfterManyOfItsDayReadsNoMoreThanAfterAFew) {
    const LongWord day = Day(2026, 12, 25);
    // The one entry of an earlier date is needed: without it a new check would go before the
    // others of its day instead of after them.
    std::vector<V9Register> there{Entry(1, Day(2026, 12, 18), kOpeningBalanceFlags, 100)};
    writeRegister(there);
    ASSERT_EQ(NEWUTILS_REBALANCEREGISTER(0), noErr);
    // One journaled change, as a pass of postings: the register is written in place.
    platform::FileSnapshot change;
    // The folder has to be in the snapshot before the journal begins, since Begin() is handed the
    // snapshot.
    change.addFolder(registers_);
    std::string whyNot;
    ASSERT_TRUE(postingjournal::Begin(change, "recording checks", "the test's checks", whyNot)) << whyNot;
    std::vector<long long> read;
    // Check n lands at index n - 1, and its reading is stored at read[n - 2]. So read[50] belongs
    // to check 52, which follows 50 checks of its day, and read[200] to check 202, which follows
    // 200.
    for (LongInt n = 2; n <= 202; ++n) {
        // The counters run for the whole process, so they are taken right around the insertion;
        // other file reads between the two would be counted with it.
        const testsupport::ProcessIo start = testsupport::ProcessIoSoFar();
        ASSERT_EQ(NEWUTILS_INSERTCHECKENTRY(0, Entry(n, day, kPaperPaycheckFlags, 10), false),
                  (n - 1) * kV9RegisterBytes);
        read.push_back(testsupport::IoBetween(start, testsupport::ProcessIoSoFar()).read);
    }
    ASSERT_TRUE(change.commit());
    // (Each insertion of a register not changed in between: the 51st and the 201st of the day.)
    EXPECT_EQ(read[200], read[50]) << "after 50 entries of its day " << read[50] << " bytes read, after 200 "
                                   << read[200];
    const std::vector<V9Register> after = readRegister();
    ASSERT_EQ(after.size(), 202u);
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(Packed(after[i].number), LongInt(i + 1));
    EXPECT_TRUE(CheckBalancesHold(after));
}

// ---- Voiding by number ---------------------------------------------------------------------

TEST_F(CheckRegister, VoidingByNumberRefusesNumberZero) {
    // Number 0 is the opening balance's: voiding "check 0" of its day would
    // take the opening balance out of every balance.
    openRegister();
    // A second entry of the same day, so that there is also a balance after the opening one that a
    // wrong void would change.
    NEWUTILS_INSERTCHECKENTRY(0, Entry(500, Day(2026, 1, 1) + 60, kPaperPaycheckFlags, 2500, "Ann"), false);
    // Comparing the raw bytes also catches a changed balance or flag that the entry order would
    // not show.
    const std::string before = rawBytes("Check Register");
    EXPECT_EQ(LEDGERUTILS_VOIDCHECKBYNUMBER(0, Day(2026, 1, 1)), paramErr);
    EXPECT_EQ(rawBytes("Check Register"), before);
    EXPECT_FALSE((entryNumbered(0).flags >> kRegFlagVoid) & 1);
}

// The four entries share a number, a day or neither with the target, check 200 of 5 January.
// Number and day must both fit.
TEST_F(CheckRegister, VoidingByNumberTakesTheNumberOnThatDayOnly) {
    openRegister();
    const LongWord jan5 = Day(2026, 1, 5);
    for (const V9Register& e :
         {Entry(200, jan5, kPaperPaycheckFlags, 1000, "A"), Entry(200, Day(2026, 1, 6), kPaperPaycheckFlags, 2000, "B"),
          Entry(kRegisterNoNumber, jan5, kDirectDepositPaycheckFlags, 4000, "C"),
          Entry(201, jan5, kPaperPaycheckFlags, 8000, "D")})
        ASSERT_GE(NEWUTILS_INSERTCHECKENTRY(0, e, false), 0);
    // Two hours past the entry's own time: the day is compared, not the second.
    EXPECT_EQ(LEDGERUTILS_VOIDCHECKBYNUMBER(200, jan5 + 7200), noErr);
    std::vector<bool> voided;
    for (const V9Register& e : readRegister()) voided.push_back((e.flags >> kRegFlagVoid) & 1);
    // In file order the entries are the opening balance, A, C, D and B. B was inserted second but
    // is dated a day later than C and D, so these went in before it. The one true is A.
    EXPECT_EQ(voided, (std::vector<bool>{false, true, false, false, false}));
    EXPECT_TRUE(CheckBalancesHold(readRegister())) << "the balances after the voided entry no longer count it";
    // 100000 - 2000 - 4000 - 8000 leaves 86000 cents; the 1000 of A no longer counts.
    EXPECT_EQ(Packed(readRegister().back().balance), 100000 - 2000 - 4000 - 8000);
    // A register that cannot be opened is left alone and the failure returned.
    TheDefaults().fileNames[kFileRegister] = PStr<33>("Missing Register");
    EXPECT_NE(LEDGERUTILS_VOIDCHECKBYNUMBER(200, jan5), noErr);
}

// ---- Failures leave the register as it was ----------------------------------------------------

TEST_F(CheckRegister, DamagedRegistersAreLeftAsTheyWereAndLargeBalancesKeptWhole) {
    openRegister();
    // Bytes left over after the last whole entry.
    writeRaw("Check Register", kRegisterFileType, rawBytes("Check Register") + std::string(10, '\x7F'));
    const std::string damaged = rawBytes("Check Register");
    // Inserting, rebalancing and voiding each have to refuse the odd length before writing
    // anything, as the byte comparison below covers all three calls. The insertion returns -1 and
    // leaves the reason in GLOBALVARIABLES_THEERR.
    EXPECT_EQ(NEWUTILS_INSERTCHECKENTRY(0, Entry(300, Day(2026, 2, 1), kPaperPaycheckFlags, 100), false), -1);
    EXPECT_EQ(GLOBALVARIABLES_THEERR, ioErr);
    EXPECT_NE(NEWUTILS_REBALANCEREGISTER(0), noErr);
    EXPECT_NE(SETPRINTUTILS_VOIDCHECKINLEDGER(0, Day(2026, 1, 1), Str255("Opening Balance"), 0.0), noErr);
    EXPECT_EQ(rawBytes("Check Register"), damaged);

    // A balance beyond 32 bits is kept whole (its high bits at offset 280), never wrapped or refused.
    V9Register big = Entry(0, Day(2026, 1, 1), kOpeningBalanceFlags, 2100000000);
    big.balance = 2100000000;
    writeRegister({big});
    // The opening-balance flags make this entry add to the balance: 2100000000 + 100000000 =
    // 2200000000, above the 32-bit limit of 2147483647.
    EXPECT_GE(NEWUTILS_INSERTCHECKENTRY(0, Entry(-111, Day(2026, 1, 2), kOpeningBalanceFlags, 100000000), false), 0);
    const std::vector<V9Register> after = readRegister();
    ASSERT_EQ(after.size(), 2u);
    // The first balance still fits in 32 bits, so its high half stays zero.
    EXPECT_EQ(after[0].reserved280, 0);
    EXPECT_EQ(newutils::RunningBalance(after[1]), int64_t(2200000000));

    // A damaged high half is read as the widest balance of its sign, never
    // past 64 bits.
    const struct {
        // The low half is signed and is added to high * 2^32: -1 and -5 give -4294967296 - 5. By
        // the same sum INT32_MIN and -1 would fall one below the smallest 64-bit value, which is
        // why the result is held at the widest balance.
        LongInt high, low;
        int64_t balance;
    } halves[] = {{INT32_MIN, -1, -newutils::kWidestBalance},
                  {INT32_MAX, INT32_MAX, newutils::kWidestBalance},
                  {-1, -5, -(int64_t(1) << 32) - 5}};
    for (const auto& h : halves) {
        V9Register e{};
        e.reserved280 = h.high;
        e.balance = h.low;
        EXPECT_EQ(newutils::RunningBalance(e), h.balance) << h.high << " " << h.low;
    }
}

TEST_F(CheckRegister, AFailedWriteAtAnyStepLeavesTheRegisterAsItWas) {
    openRegister();
    for (const V9Register& e : {Entry(101, Day(2026, 1, 9), kPaperPaycheckFlags, 1000, "A"),
                                Entry(102, Day(2026, 1, 16), kPaperPaycheckFlags, 2000, "B")})
        ASSERT_GE(NEWUTILS_INSERTCHECKENTRY(0, e, false), 0);
    const std::string before = rawBytes("Check Register");
    // Each pass makes a later write fail. Once n is past the last write of an insertion, the
    // insertion succeeds and the loop ends, so the number of writes need not be known here.
    for (long n = 1;; ++n) {
        SCOPED_TRACE(n);
        // Stops the test if the insertion keeps failing for some other reason, as the loop has no
        // end of its own.
        ASSERT_LT(n, 50);
        platform::test::FailNthWrite(n);
        const LongInt at =
            NEWUTILS_INSERTCHECKENTRY(0, Entry(103, Day(2026, 1, 2), kPaperPaycheckFlags, 300, "C"), false);
        // Switched off before anything else touches the disk, or the pending failure could hit the
        // checks or the restoring write below.
        platform::test::FailNthWrite(0);
        if (at >= 0) {
            // 2 January comes right after the opening balance, so the entry goes to index 1 and
            // both checks behind it have to move.
            EXPECT_EQ(at, kV9RegisterBytes);
            EXPECT_TRUE(CheckBalancesHold(readRegister()));
            break;
        }
        // Never torn: as it was, or (when only the flush of the folder after
        // the swap failed) the whole change.
        EXPECT_NE(GLOBALVARIABLES_THEERR, noErr);
        const std::vector<V9Register> now = readRegister();
        if (rawBytes("Check Register") != before) {
            // The three entries there before and the new one: a change that got through has to be
            // complete.
            EXPECT_EQ(now.size(), 4u);
            EXPECT_TRUE(CheckBalancesHold(now));
            // Puts the old bytes back so that the next pass fails a write of the same insertion,
            // not of one into a longer register.
            writeRaw("Check Register", kRegisterFileType, before);
        }
    }
}

// ---- The register menu --------------------------------------------------------------------------

TEST_F(CheckRegister, TheMenuListsTheRegisterFilesSorted) {
    GLOBALVARIABLES_THEMENU[10] = NewMenu(73, Str255("Registers"));
    MenuRef menu = GLOBALVARIABLES_THEMENU[10];
    // The file names start at item 7, so six items have to be in place before the list is built.
    for (int i = 0; i < 6; ++i) AppendMenuItemText(menu, Str255("fixed"));
    writeRegister({}, "savings");
    writeRegister({}, "Payroll");
    writeRegister({}, "Operating");
    writeLiability("Medicare", 2, 1);  // a liability register is no check register
    LEDGERUTILS_BUILDFILELIST(registers_);
    std::vector<std::string> items;
    for (SmallInt i = 7; i <= CountMenuItems(menu); ++i) {
        Str255 text;
        GetMenuItemText(menu, i, text);
        items.push_back(text.utf8());
    }
    EXPECT_EQ(items, (std::vector<std::string>{"Operating", "Payroll", "savings"}));
    DisposeMenu(menu);
    // The slot is global and would otherwise keep a handle to the disposed menu for later tests.
    GLOBALVARIABLES_THEMENU[10] = nullptr;
}

// ---- Naming and creating a register --------------------------------------------------------------

TEST_F(CheckRegister, TheNameMustBeNewNotEmptyAndShortEnough) {
    writeRegister({}, "Payroll");
    writeLiability("Medicare", 2, 1);
    // 25 characters, the longest name accepted.
    const std::string name25 = "abcdefghijklmnopqrstuvwxy";
    // The whole conversation is queued here and played by the single GETNEWREGNAME call below.
    // After each alert the name is asked for again, so a refused answer is followed by another
    // waitDialog.
    user.waitDialog(kRegisterNameDialog)
        .then([&] {
            EXPECT_EQ(user.frontTitle(), "New Register Name");
            EXPECT_EQ(user.itemText(3), "Please provide a name to save the register as before continuing.");
            EXPECT_EQ(user.itemText(4), "Save register as:");
            EXPECT_EQ(user.itemText(5), "");
        })
        .type("payroll")
        .key("return")
        .waitAlert()
        .alertButton(1);
    Answer(user.waitDialog(kRegisterNameDialog), "medicare").waitAlert().alertButton(1);  // any file counts
    Answer(user.waitDialog(kRegisterNameDialog), "").waitAlert().alertButton(1);
    // Typing stops at 26 characters; 26 are one too many.
    Replace(user.waitDialog(kRegisterNameDialog), name25 + "z!").key("return").waitAlert().alertButton(1);
    // With 26 characters in the field only backspace and the arrows work: clear it first.
    Answer(user.waitDialog(kRegisterNameDialog).key("cmd-a").key("backspace"), "a:b").waitAlert().alertButton(1);
    Answer(user.waitDialog(kRegisterNameDialog), name25);
    // Taken before the call so that AlertMessages() returns just this call's alerts: five refusals
    // for six answers.
    const std::size_t alerts = AlertCount();
    Str255 name;
    EXPECT_TRUE(LEDGERUTILS_GETNEWREGNAME(name));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(name.utf8(), name25);
    const std::vector<std::string> messages = AlertMessages(alerts);
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "A register with the name \"payroll\" already exists!  Please provide a different name.",
                            "A register with the name \"medicare\" already exists!  Please provide a different name.",
                            "You must provide a name to save the register as before continuing.",
                            "The name \"" + name25 + "z\" is 1 characters too long to be used.  Please shorten it.",
                            "The name \"a:b\" can't be used as a file name.  Please provide a different name.",
                        }));
    EXPECT_EQ(LastAlert().kind, kAlertStopAlert);

    // Closing the dialog counts as cancelling: the result is false, whatever was typed.
    user.waitDialog(kRegisterNameDialog).type("Never").key("cmd-w");
    EXPECT_FALSE(LEDGERUTILS_GETNEWREGNAME(name));
    EXPECT_TRUE(user.finished());
}

TEST_F(CheckRegister, ANewRegisterStartsWithItsOpeningBalanceAndBecomesCurrent) {
    GLOBALVARIABLES_THEMENU[10] = NewMenu(73, Str255("Registers"));
    MenuRef menu = GLOBALVARIABLES_THEMENU[10];
    for (int i = 0; i < 6; ++i) AppendMenuItemText(menu, Str255("fixed"));
    AppendMenuItemText(menu, Str255("Check Register"));
    // Item 7 starts out checked, so that the end of the test can show the mark moving to the new
    // register.
    CheckMenuItem(menu, 7, true);
    writeRegister({}, "Check Register");
    Answer(user.waitDialog(kRegisterNameDialog), "Operating");
    user.waitDialog(kOpeningBalanceDialog)
        .then([&] { EXPECT_EQ(user.itemText(3), "Enter the opening balance for the file \"Operating\"."); });
    // An amount with more decimals than cents, or no amount at all, is refused and the field kept.
    Answer(user, "1,234.567").waitAlert().alertButton(1);
    // The comma is misplaced here; " 1,234.56 " below is taken with its blanks and with its comma
    // before three digits.
    Answer(user.waitDialog(kOpeningBalanceDialog), "1,23").waitAlert().alertButton(1);
    Answer(user.waitDialog(kOpeningBalanceDialog), " 1,234.56 ");
    EXPECT_TRUE(LEDGERUTILS_NEWLEDGER(true));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_NE(user.lastAlert(), nullptr);
    EXPECT_EQ(TheDefaults().fileNames[kFileRegister].utf8(), "Operating");
    // The folder is stored along with the name; both are needed to find the current register.
    EXPECT_EQ(Packed(TheDefaults().fileDirIDs[kFileRegister]), registers_);
    const std::vector<V9Register> entries = readRegister("Operating");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(Packed(entries[0].number), 0);
    EXPECT_EQ(Packed(entries[0].flags), 2);
    // 1,234.56 in cents. As the first entry its running balance equals its amount.
    EXPECT_EQ(Packed(entries[0].amount), 123456);
    EXPECT_EQ(Packed(entries[0].balance), 123456);
    // The date carries a time of day, 9:00:00, and not just the day.
    EXPECT_EQ(Packed(entries[0].date), LongWord(platform::MacSeconds(2026, 3, 15, 9, 0, 0)));
    EXPECT_EQ(entries[0].payee.utf8(), "Opening Balance");
    // The menu lists both registers again with the new one checked.
    std::vector<std::string> items;
    std::vector<bool> checked;
    for (SmallInt i = 7; i <= CountMenuItems(menu); ++i) {
        Str255 text;
        GetMenuItemText(menu, i, text);
        SmallInt mark = 0;
        GetItemMark(menu, i, &mark);
        items.push_back(text.utf8());
        checked.push_back(mark != 0);
    }
    EXPECT_EQ(items, (std::vector<std::string>{"Check Register", "Operating"}));
    EXPECT_EQ(checked, (std::vector<bool>{false, true}));
    DisposeMenu(menu);
    GLOBALVARIABLES_THEMENU[10] = nullptr;
}

// The name was already accepted when the second dialog is cancelled. The setting then reads "NO
// FILE" instead of going back to the register before, unlike after a failed creation, where the
// current register stays.
TEST_F(CheckRegister, CancellingTheOpeningBalanceLeavesNoCurrentRegister) {
    Answer(user.waitDialog(kRegisterNameDialog), "Operating");
    user.waitDialog(kOpeningBalanceDialog).key("escape").waitAlert().alertButton(1);
    EXPECT_FALSE(LEDGERUTILS_NEWLEDGER(false));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(TheDefaults().fileNames[kFileRegister].utf8(), "NO FILE");
    EXPECT_EQ(LastAlert().texts.front(), "Creation process has been aborted.");
    EXPECT_FALSE(exists("Registers/Operating"));
}

TEST_F(CheckRegister, ARegisterThatCannotBeCreatedIsReportedNotMadeCurrent) {
    // A failed disk step at any point of the creation: the failure is told,
    // nothing is left behind and the current register stays.
    for (long n = 1;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 50);
        Answer(user.waitDialog(kRegisterNameDialog), "Operating");
        // The failure is armed after the amount is typed and before return is pressed, so n counts
        // from the disk steps that follow the answer.
        Replace(user.waitDialog(kOpeningBalanceDialog), "10.00").then([n] { platform::test::FailNthWrite(n); });
        user.key("return").waitAlert().alertButton(1);
        const bool made = LEDGERUTILS_NEWLEDGER(false);
        platform::test::FailNthWrite(0);
        if (made) {
            // In the pass that succeeds, the answer queued for the failure alert is left over and
            // would be given to the next dialog.
            user.clear();  // no alert came
            EXPECT_EQ(TheDefaults().fileNames[kFileRegister].utf8(), "Operating");
            EXPECT_EQ(readRegister("Operating").size(), 1u);
            break;
        }
        EXPECT_TRUE(user.finished());
        // A failed creation must not touch the setting, so it still names the register that was
        // current before the first pass.
        EXPECT_EQ(TheDefaults().fileNames[kFileRegister].utf8(), "Check Register");
        EXPECT_NE(LastAlert().texts.front().find("could not be created"), std::string::npos);
        // The lookup has to fail for a second reason too: a file left behind would make the next
        // pass's "Operating" a name already in use.
        FInfo info{};
        EXPECT_NE(HGetFInfo(0, registers_, Str255("Operating"), &info), noErr) << "nothing left behind";
    }
    // A registers folder that is gone.
    GLOBALVARIABLES_ALTVREFS[2] = 0;
    Answer(user.waitDialog(kRegisterNameDialog), "Savings");
    Answer(user.waitDialog(kOpeningBalanceDialog), "1.00").waitAlert().alertButton(1);
    EXPECT_FALSE(LEDGERUTILS_NEWLEDGER(false));
    EXPECT_TRUE(user.finished());
    // "Operating" is the register made by the last pass of the loop; the failed "Savings" does not
    // replace it.
    EXPECT_EQ(TheDefaults().fileNames[kFileRegister].utf8(), "Operating");
}

}  // namespace
