// The check register window's commands on the selected entry and on the
// shown list: void and unvoid, delete, writing a changed entry back, export to
// text and the printout. The window's scratch copy is built as the window
// builds it; the selection is set as a click on a row sets it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "company/NewTypes.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/V9Registers.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "platform/Printing.h"
#include "platform/ScriptedUser.h"
#include "storage/CarbonSupport.h"
#include "tests/ledgers/LedgerFixture.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"
#include "tests/support/ScratchHome.h"

namespace {

using namespace ledgertest;
using platform::ScriptedUser;

// The kRegFlag names are bit positions, so each is shifted into a mask here before it can be
// tested against an entry's flags or combined with other masks by |.
constexpr LongInt kVoid = 1 << kRegFlagVoid;
constexpr LongInt kDeposit = 1 << kRegFlagDeposit;
constexpr LongInt kCleared = 1 << kRegFlagCleared;
constexpr LongInt kDD = kDirectDepositPaycheckFlags;  // withdrawal + direct deposit

std::string ScreensFolder() { return testsupport::ScreensFolder(); }

// Expected log texts get their dates from the program's own DateString in the short form, so the
// comparison does not depend on how a date is spelled out in the test.
std::string DateText(LongWord date) {
    Str255 s;
    DateString(date, shortDate, s);
    return s.utf8();
}

// Every test on this fixture goes in the same order: setRegister writes the register file and
// builds the scratch copy, select sets the row, the answers to the coming dialogs are queued on
// user, and then the command runs. Answers have to be queued before the command, because it asks
// while it is running. Afterwards user.finished() is checked where answers were queued for a
// command, and the register is read back from disk, not taken from memory.
class RegisterCommands : public LedgerFixtureOf<ScratchHome> {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    // The selected row and the view criteria are globals that outlive the fixture object. Left
    // set, they would give the next test a selection or a filtered list it never asked for.
    void TearDown() override {
        RECONCILER_REGLINESELECTED = 0;
        RECONCILER_REGCRITERIA = IncludeCriteria{};
        LedgerFixtureOf<ScratchHome>::TearDown();
    }

    // A register with its running balances, and the window's scratch copy of it.
    void setRegister(std::vector<V9Register> entries) {
        // Amounts are positive cents and the deposit bit alone gives the sign. A voided entry adds
        // nothing but still carries the balance reached so far. For small() the balances come out
        // as 100000, 80000, 85000 and 82000. The list is taken by value, so the caller's copy does
        // not get these balances.
        LongInt balance = 0;
        for (V9Register& e : entries) {
            if (!(e.flags & kVoid)) balance += (e.flags & kDeposit) ? e.amount : -e.amount;
            e.balance = balance;
        }
        // The scratch copy is built from the register, so the register has to be written first. A
        // test that calls writeRegister alone afterwards leaves the scratch copy out of date,
        // which the case of the moved entry uses.
        writeRegister(entries);
        V9REGISTERS_CREATESCRATCHREGISTER();
    }
    // The row of scratch entry index (from 0) selected; -1 for no selection.
    static void select(LongInt index) { RECONCILER_REGLINESELECTED = SmallInt(index < 0 ? 0 : index + 1); }

    // If there is no log file yet the stream gives no characters and the result is an empty
    // string, so a search for a line simply finds nothing.
    std::string log() {
        std::ifstream in(platform::PathOfDirID(employees_) + "/Payroll Log", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The numbers come in the order the entries have in the register file, so comparing the list
    // checks both which entries are left and where they stand. An entry without a number shows up
    // as -111.
    std::vector<LongInt> numbers() {
        std::vector<LongInt> out;
        for (const V9Register& e : readRegister()) out.push_back(Packed(e.number));
        return out;
    }

    // Opening balance 1,000.00; check 101 of 200.00; deposit 50.00; check 102 of 30.00.
    static std::vector<V9Register> small() {
        // Dates rise from entry to entry, as the tests of date order need, and the opening balance
        // counts as a deposit. The numbers 0, 101, -111 and 102 are all different, so numbers() is
        // enough to tell the four entries apart.
        return {Entry(0, Day(2026, 1, 1), kOpeningBalanceFlags, 100000, "Opening Balance"),
                Entry(101, Day(2026, 1, 8), kPaperPaycheckFlags, 20000, "Ann Able"),
                Entry(kRegisterNoNumber, Day(2026, 1, 9), kDeposit, 5000, "Deposit"),
                Entry(102, Day(2026, 1, 15), kPaperPaycheckFlags, 3000, "Bob Baker")};
    }
};

// ---- Void -------------------------------------------------------------------------------

TEST_F(RegisterCommands, VoidingAndVoidingAgainRestoresTheEntryAndEveryBalance) {
    setRegister(small());
    // The raw bytes are kept, not the parsed entries, so that the comparison at the end covers
    // every field and the file's length as well as the flags and balances.
    const std::string before = rawBytes("Check Register");

    select(1);
    user.alertButton(1);  // the void written, told
    V9REGISTERS_VOIDENTRY();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(platform::ShownAlerts().back().texts.back(),
              "The check register \"Check Register\" was written: the entry 101 of 01/08/26 \"Ann Able\" payment "
              "200.00 voided.");
    std::vector<V9Register> after = readRegister();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_TRUE(after[1].flags & kVoid);
    EXPECT_EQ(after[1].amount, 20000) << "the amount stays";
    // The last balance was 82000 with check 101 counted. Without its 20000 it must be 102000, so
    // the void has to be carried through to the entries after it.
    EXPECT_EQ(after[3].balance, 100000 + 5000 - 3000) << "the void check counts for nothing";
    EXPECT_TRUE(CheckBalancesHold(after));

    select(1);  // the scratch copy was rebuilt: the same row is the same entry
    user.alertButton(1);
    V9REGISTERS_VOIDENTRY();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(rawBytes("Check Register"), before);

    const std::string text = log();
    EXPECT_NE(text.find("Voided check register entry 101 of 01/08/26 \"Ann Able\" payment 200.00 in \"Check "
                        "Register\" by full access"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Unvoided check register entry 101"), std::string::npos) << text;
}

// Void and delete change exactly the entry of the selected row, or nothing,
// and say which: the entry changed and the register, or why nothing was
// (an entry moved since the list was made, a register that may not be
// written). A click with no entry selected does nothing and says nothing.
TEST_F(RegisterCommands, VoidAndDeleteActOnlyOnTheSelectedEntry) {
    // Direct deposits, interest and the opening balance share numbers -111 and 0.
    const std::vector<V9Register> entries = {
        Entry(0, Day(2026, 1, 1), kOpeningBalanceFlags, 100000, "Opening Balance"),
        Entry(kRegisterNoNumber, Day(2026, 1, 31), kDeposit | kCleared, 250, "Interest earned"),
        Entry(kRegisterNoNumber, Day(2026, 1, 31), kDD, 40000, "Cy Cole"),
        Entry(kRegisterNoNumber, Day(2026, 1, 31), (1 << kRegFlagWithdrawal) | kCleared, 500, "Service Charge"),
        Entry(kRegisterNoNumber, Day(2026, 1, 31), kDD, 40000, "Di Dunn"),
    };
    // One row of the table is run for both commands. The selection counts from 0 in the scratch
    // copy, while the changed index counts in the register itself; with nothing hidden from the
    // list the two agree.
    struct Case {
        const char* what;
        LongInt selected;      // scratch index, -1 none
        bool staleScratch;     // the register changed after the scratch copy was made
        bool readOnly;         // the registers' folder may not be written
        int changed;           // register index expected to change, -1 none
        const char* told;      // what the message after it starts with (nullptr: none)
    };
    // Only the start of the message is fixed here. The rest names the entry and the outcome, which
    // differ from case to case and are checked separately below.
    constexpr const char* kDone = "The check register \"Check Register\" was written: the entry ";
    constexpr const char* kNotDone = "No change to the check register \"Check Register\" was written: the entry ";
    const Case cases[] = {
        {"the first direct deposit", 2, false, false, 2, kDone},
        {"the second direct deposit, same number, date and amount", 4, false, false, 4, kDone},
        {"the interest entry", 1, false, false, 1, kDone},
        {"the opening balance", 0, false, false, 0, kDone},
        {"no row selected", -1, false, false, -1, nullptr},
        {"a row below the last entry", 5, false, false, -1, nullptr},
        {"an entry that moved after the list was made", 2, true, false, -1, kNotDone},
        {"a register that may not be written", 2, false, true, -1, kNotDone},
    };
    for (const bool deleting : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(deleting ? "delete: " : "void: ") + c.what);
            // Register and scratch copy are made anew each round, since the round before may have
            // voided or deleted an entry.
            setRegister(entries);
            if (c.staleScratch) {
                // Entries 2 and 4 change places in the register while the scratch copy keeps the
                // old order. They agree in number, date, amount and flags and differ in payee and
                // balance, so a command that compared only the first four would change the wrong
                // entry.
                std::vector<V9Register> moved = readRegister();
                std::swap(moved[2], moved[4]);
                writeRegister(moved);
            }
            // Read after the swap, so that a case expecting no change is measured against the
            // register as the command found it, not as setRegister wrote it.
            const std::vector<V9Register> before = readRegister();
            select(c.selected);
            // Delete asks first when an entry is selected.
            const bool asked = deleting && c.selected >= 0 && c.selected < LongInt(entries.size());
            // Answers left over from a failed round are dropped, so that they cannot be given to
            // this round's dialogs. Button 2 confirms the deletion; button 1 closes the message
            // that follows.
            user.clear();
            if (asked) user.alertButton(2);
            if (c.told) user.alertButton(1);
            const std::size_t shown = platform::ShownAlerts().size();
            // Writing is refused only now, because setRegister had to write into the same folder.
            // It is allowed again straight after the command, or the next round could not set up
            // its register.
            if (c.readOnly) platform::test::RefuseWritingIn(platform::PathOfDirID(newutils::RegistersFolder()));
            if (deleting)
                V9REGISTERS_DELETEENTRY();
            else
                V9REGISTERS_VOIDENTRY();
            platform::test::RefuseWritingIn("");
            EXPECT_TRUE(user.finished());
            if (c.told) {
                ASSERT_GT(platform::ShownAlerts().size(), shown);
                const std::string told = platform::ShownAlerts().back().texts.back();
                // rfind with position 0 can match only at the very start, so a result of 0 means
                // that the message begins with the expected text.
                EXPECT_EQ(told.rfind(c.told, 0), 0u) << told;
                const std::string done = deleting ? "deleted" : "voided";
                if (c.staleScratch) {
                    EXPECT_NE(told.find("is no longer where the list showed it"), std::string::npos) << told;
                } else if (c.readOnly) {
                    EXPECT_NE(told.find("could not be " + done + " (error "), std::string::npos) << told;
                } else {
                    EXPECT_EQ(told.substr(told.size() - done.size() - 1), done + ".") << told;
                }
            } else {
                // In the cases without a message no entry is selected, so asked is false for them
                // and the number of alerts must not have grown at all: not even the delete
                // question may appear.
                EXPECT_EQ(platform::ShownAlerts().size(), shown + (asked ? 1 : 0));
            }
            const std::vector<V9Register> after = readRegister();
            // Whole entries are compared byte by byte here, balances included, so a register
            // rewritten with the same entries but other balances would fail too.
            if (c.changed < 0) {
                EXPECT_EQ(after.size(), before.size());
                for (std::size_t i = 0; i < after.size() && i < before.size(); ++i)
                    EXPECT_EQ(std::memcmp(&after[i], &before[i], sizeof after[i]), 0) << "entry " << i;
                continue;
            }
            // The expected list keeps its old balances, so only flags and payees are compared with
            // it and CheckBalancesHold judges the new balances. The payee is what tells the two
            // direct deposits apart. No entry starts out voided, so the XOR sets the bit.
            std::vector<V9Register> expected = before;
            if (deleting)
                expected.erase(expected.begin() + c.changed);
            else
                expected[std::size_t(c.changed)].flags ^= kVoid;
            ASSERT_EQ(after.size(), expected.size());
            for (std::size_t i = 0; i < after.size(); ++i) {
                EXPECT_EQ(after[i].flags, expected[i].flags) << "entry " << i;
                EXPECT_EQ(Str255(after[i].payee).utf8(), Str255(expected[i].payee).utf8()) << "entry " << i;
            }
            EXPECT_TRUE(CheckBalancesHold(after));
        }
    }
}

TEST_F(RegisterCommands, AnEntryBeyondTheFirst32KBytesIsFoundByItsFullPosition) {
    // An entry takes 284 bytes, so those from index 116 on start beyond byte 32,767 (116 x 284 =
    // 32,944). The 150 entries reach well past that. They lie an hour apart, which keeps them in
    // date order.
    std::vector<V9Register> entries;
    for (int i = 0; i < 150; ++i)
        entries.push_back(Entry(1000 + i, Day(2026, 1, 1) + LongWord(i) * 3600, kPaperPaycheckFlags, 100 + i));
    setRegister(entries);
    select(140);  // byte 39,760: cut to 16 bits it would name entry 25
    user.alertButton(1);
    V9REGISTERS_VOIDENTRY();
    EXPECT_TRUE(user.finished());
    const std::vector<V9Register> after = readRegister();
    // Every entry is looked at, not just 140, because a wrongly computed position would void some
    // other check and leave 140 as it was.
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ((after[i].flags & kVoid) != 0, i == 140) << i;
    EXPECT_TRUE(CheckBalancesHold(after));
}

// ---- Delete -------------------------------------------------------------------------------

TEST_F(RegisterCommands, DeleteAsksFirstAndRecomputesTheBalancesFromTheGap) {
    // The answer is the button pressed on the question: 1 keeps the entry, 2 deletes it. Only
    // after 2 does a second alert follow, which is why the number of queued answers and the number
    // of alerts both depend on it.
    struct Case {
        const char* what;
        LongInt selected;
        DialogItemIndex answer;
        std::vector<LongInt> numbers;
        LongInt lastBalance;
    };
    // The last balance is the sum of what remains. With the opening balance deleted it is -20000 +
    // 5000 - 3000 = -18000, so a balance may fall below zero and must not be held at 0.
    const Case cases[] = {
        {"the declining button keeps it", 1, 1, {0, 101, -111, 102}, 100000 - 20000 + 5000 - 3000},
        {"a middle entry", 1, 2, {0, -111, 102}, 100000 + 5000 - 3000},
        {"the first entry: balances start from 0", 0, 2, {101, -111, 102}, -20000 + 5000 - 3000},
        {"the last entry", 3, 2, {0, 101, -111}, 100000 - 20000 + 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setRegister(small());
        user.clear();
        user.alertButton(c.answer);
        if (c.answer == 2) user.alertButton(1);  // the deletion written, told
        select(c.selected);
        const std::size_t shown = platform::ShownAlerts().size();
        V9REGISTERS_DELETEENTRY();
        EXPECT_TRUE(user.finished());
        ASSERT_EQ(platform::ShownAlerts().size(), shown + (c.answer == 2 ? 2 : 1));
        // The index shown was the alert count before the command, so it now points at the first
        // new alert, the question. The message about the deletion, if there is one, comes after
        // it.
        const platform::ShownAlert& alert = platform::ShownAlerts()[shown];
        EXPECT_EQ(alert.alertID, 1059);
        EXPECT_EQ(alert.kind, kAlertCautionAlert);
        ASSERT_FALSE(alert.texts.empty());
        EXPECT_NE(alert.texts.back().find("PERMANENTLY delete that transaction?"), std::string::npos);
        EXPECT_EQ(numbers(), c.numbers);
        const std::vector<V9Register> after = readRegister();
        EXPECT_TRUE(CheckBalancesHold(after));
        EXPECT_EQ(after.back().balance, c.lastBalance);
        // The declined case stands first in the table, so no earlier deletion in this test can
        // have put the word into the log before it is checked to be absent.
        EXPECT_EQ(log().find("Deleted") != std::string::npos, c.answer == 2);
    }
}

TEST_F(RegisterCommands, AVoidedEntryCanBeDeletedAndTheLogNamesBoth) {
    setRegister(small());
    select(1);
    user.alertButton(1);  // the void, told
    V9REGISTERS_VOIDENTRY();
    user.alertButton(2).alertButton(1);  // the question, then the deletion told
    select(1);
    V9REGISTERS_DELETEENTRY();
    EXPECT_TRUE(user.finished());
    // The voided check already counted for nothing, so deleting it leaves the other balances at
    // 100000, 105000 and 102000.
    EXPECT_EQ(numbers(), (std::vector<LongInt>{0, -111, 102}));
    EXPECT_TRUE(CheckBalancesHold(readRegister()));
    EXPECT_EQ(V9REGISTERS_ENTRIESINSCRATCH(), 3) << "the list follows";
    const std::string text = log();
    const std::size_t voided = text.find("Voided check register entry 101");
    const std::size_t deleted = text.find("Deleted check register entry 101");
    ASSERT_NE(voided, std::string::npos) << text;
    ASSERT_NE(deleted, std::string::npos) << text;
    // Both lines must be there and in the order the commands were given, so the deletion may not
    // replace the earlier record of the void.
    EXPECT_LT(voided, deleted);
}

// ---- Writing an entry back ---------------------------------------------------------------------

TEST_F(RegisterCommands, AnEntryWrittenBackKeepsDateOrderAndBalances) {
    struct Case {
        const char* what;
        LongInt selected;
        LongWord newDate;
        LongInt newAmount;
        std::vector<LongInt> numbers;
    };
    // Entries are ordered by day, not by time of day. Check 102 moved to 2:00 on January 8 goes
    // after check 101 of that day, and check 101 given a time of 50,000 seconds into its own day,
    // less than the 86,400 of a full day, stays where it was.
    const Case cases[] = {
        {"a later day moves it after the later entries", 1, Day(2026, 1, 20), 20000, {0, -111, 102, 101}},
        {"an earlier day moves it before the later entries", 3, Day(2026, 1, 5), 3000, {0, 102, 101, -111}},
        {"a day that has entries puts it after them", 3, Day(2026, 1, 8) + 7200, 3000, {0, 101, 102, -111}},
        {"another time of the same day keeps its place", 1, Day(2026, 1, 8) + 50000, 25000, {0, 101, -111, 102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setRegister(small());
        select(c.selected);
        V9Register e{};
        // The entry is fetched through the selected row, changed in memory and handed back while
        // the same row is still selected, so the selection must not be touched between the two
        // calls.
        ASSERT_TRUE(V9REGISTERS_RETRIEVEREGISTERBLOCK(e));
        e.date = c.newDate;
        e.amount = c.newAmount;
        V9REGISTERS_UPDATEREGISTERBLOCK(e);
        EXPECT_EQ(numbers(), c.numbers);
        const std::vector<V9Register> after = readRegister();
        EXPECT_TRUE(CheckBalancesHold(after));
        for (const V9Register& r : after) EXPECT_EQ(r.reserved280, 0) << "a register holds no scratch positions";
        EXPECT_EQ(V9REGISTERS_ENTRIESINSCRATCH(), 4);
        // A change is logged in two parts, the entry as it was and the entry it became. The new
        // date is looked for only in the second part, since the number is the same in both.
        const std::string text = log();
        EXPECT_NE(text.find("Changed check register entry " + std::to_string(Packed(e.number))), std::string::npos)
            << text;
        EXPECT_NE(text.find("  to check register entry " + std::to_string(Packed(e.number)) + " of " +
                            DateText(c.newDate)),
                  std::string::npos)
            << text;
    }
}

TEST_F(RegisterCommands, ImportantFlagsAreTheCheckDepositAndVoidBits) {
    const V9Register base = Entry(1, 0, 0, 0);
    // The base entry has no flags, so each round differs from it in exactly one bit. Bits 0 to 2
    // must count as a change and bits 3 to 15 must not.
    for (SmallInt bit = 0; bit < 16; ++bit) {
        V9Register other = base;
        other.flags = LongInt(1) << bit;
        EXPECT_EQ(V9REGISTERS_IMPORTANTFLAGCHANGED(base, other), bit <= 2) << "bit " << bit;
    }
}

// ---- Export ---------------------------------------------------------------------------------------

class RegisterExport : public RegisterCommands {
protected:
    std::string exportPath() { return home() + "/Exported Register"; }
    // Answers the save dialog with the path and closes the message that follows, then returns the
    // file's exact bytes. Binary mode matters, because the lines end in a carriage return alone.
    std::string exported() {
        user.clear();
        user.answerSave(exportPath()).alertButton(1);  // what was written
        V9REGISTERS_EXPORTREGISTER();
        std::ifstream in(exportPath(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(RegisterExport, EveryShownEntryIsOneTabSeparatedLine) {
    const char* kTitle = "Number\tDate\tDescription\tMemo\tWithdrawal\tDeposit\tCleared (X)\r\r";
    struct Row {
        V9Register entry;
        const char* line;
    };
    // A tab or a return inside a text would break the columns or the line. The export has to write
    // each as a backslash and a letter, as the last row of the table expects.
    V9Register memo = Entry(103, Day(2026, 2, 3), kPaperPaycheckFlags | kCleared, 123456, "Tab\there");
    memo.memo = PStr<40>("Line\rbreak");
    // An entry numbered -111 shows DD if it is a direct deposit and an empty number otherwise; the
    // EFTPS and e-filed numbers show as words, and any other number, even -7, as it is. A voided
    // entry keeps its number and date but shows VOID for the payee and no amount in either column.
    const Row rows[] = {
        {Entry(0, Day(2026, 1, 1), kOpeningBalanceFlags, 100000, "Opening Balance"),
         "0\t01/01/26\tOpening Balance\t\t\t1,000.00\t\r"},
        {Entry(kRegisterNoNumber, Day(2026, 1, 2), kDD, 40000, "Cy Cole"), "DD\t01/02/26\tCy Cole\t\t400.00\t\t\r"},
        {Entry(kRegisterNoNumber, Day(2026, 1, 3), kDeposit | kCleared, 250, "Interest earned"),
         "\t01/03/26\tInterest earned\t\t\t2.50\tX\r"},
        {Entry(kRegisterNoNumber, Day(2026, 1, 3), (1 << kRegFlagWithdrawal) | kCleared, 500, "Service Charge"),
         "\t01/03/26\tService Charge\t\t5.00\t\tX\r"},
        {Entry(kRegisterEFTPSNumber, Day(2026, 1, 4), 1 << kRegFlagEFTPS, 9900, "IRS"),
         "EFTPS\t01/04/26\tIRS\t\t99.00\t\t\r"},
        {Entry(kRegisterEFiledNumber, Day(2026, 1, 5), 1 << kRegFlagEFiled, 1000, "State"),
         "Efiled\t01/05/26\tState\t\t10.00\t\t\r"},
        {Entry(-7, Day(2026, 1, 6), kPaperPaycheckFlags, 100, "Odd"), "-7\t01/06/26\tOdd\t\t1.00\t\t\r"},
        {Entry(102, Day(2026, 1, 7), kDeposit | kVoid, 7000, "Returned"), "102\t01/07/26\tVOID\t\t\t\t\r"},
        {Entry(101, Day(2026, 1, 8), kPaperPaycheckFlags | kVoid, 7000, "Ann Able"), "101\t01/08/26\tVOID\t\t\t\t\r"},
        {memo, "103\t02/03/26\tTab\\there\tLine\\rbreak\t1,234.56\t\tX\r"},
    };
    std::vector<V9Register> entries;
    std::string expected = kTitle;
    for (const Row& r : rows) {
        entries.push_back(r.entry);
        expected += r.line;
    }
    setRegister(entries);
    EXPECT_EQ(exported(), expected);
    // The export leaves its file in the most recent file spec, through which the type and creator
    // codes are read back. On the Mac these tell the system what the file holds and which program
    // opens it.
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&CARBONSUPPORT_G_MOSTRECENTFSSPEC, &info), noErr);
    EXPECT_EQ(info.fdType, FourCC("TEXT"));
    EXPECT_EQ(info.fdCreator, FourCC("XCEL"));
}

TEST_F(RegisterExport, TheExportFollowsTheViewAndACancelWritesNothing) {
    setRegister(small());
    RECONCILER_REGCRITERIA.hideDeposits = true;
    // The criteria take effect when the scratch copy is built, and setRegister built it with
    // everything shown. Without this second build the deposits would still be exported. The
    // opening balance disappears with them, as it carries the deposit bit.
    V9REGISTERS_CREATESCRATCHREGISTER();
    EXPECT_EQ(exported(), "Number\tDate\tDescription\tMemo\tWithdrawal\tDeposit\tCleared (X)\r\r"
                          "101\t01/08/26\tAnn Able\t\t200.00\t\t\r"
                          "102\t01/15/26\tBob Baker\t\t30.00\t\t\r");

    // The file from the export above is removed first; otherwise it would still be there after the
    // cancel and the check could not tell who wrote it.
    std::filesystem::remove(exportPath());
    user.clear();
    user.cancelSave();
    V9REGISTERS_EXPORTREGISTER();
    EXPECT_FALSE(std::filesystem::exists(exportPath()));
}

// The export says where it wrote the file; a write that fails at any step
// leaves no file cut short, and once the file is open it says why nothing
// was written.
TEST_F(RegisterExport, TheExportTellsTheFileWrittenOrWhyNothingWas) {
    setRegister(small());
    int toldWhyNot = 0, notMade = 0;
    bool written = false;
    // Each round makes a later write fail, first the 1st, then the 2nd and so on, until k is
    // greater than the number of writes and the export succeeds. The limit of 200 keeps the loop
    // from running on if that never happens.
    for (long k = 1; k < 200 && !written; ++k) {
        SCOPED_TRACE(k);
        std::filesystem::remove(exportPath());
        const std::size_t alerts = platform::ShownAlerts().size();
        user.clear();
        // The script presses the button only if an alert comes up, so a round without one does not
        // stop on an unused answer and the missing message is caught by the text checks below.
        user.answerSave(exportPath()).parse("if alert\nalert button 1\nend\n");
        platform::test::FailNthWrite(k);
        V9REGISTERS_EXPORTREGISTER();
        // The failure is switched off before anything is checked, so that it can only strike a
        // write made by the export itself.
        platform::test::FailNthWrite(0);
        ASSERT_TRUE(user.finished()) << user.describeScreen();
        const std::vector<platform::ShownAlert>& shown = platform::ShownAlerts();
        const std::string told = shown.size() > alerts ? shown.back().texts.at(0) : std::string();
        written = told.rfind("The register export was written: ", 0) == 0;
        if (written) {
            EXPECT_EQ(told, "The register export was written: \"Exported Register\" in the folder \"" + home() + "\".");
            EXPECT_TRUE(std::filesystem::exists(exportPath()));
            break;
        }
        EXPECT_FALSE(std::filesystem::exists(exportPath())) << "no file cut short";
        // The file that the save dialog could not make is named by the dialog.
        if (told.rfind("No file was written: \"Exported Register\" in the folder \"" + home() + "\" could not be written",
                       0) == 0) {
            ++notMade;
            continue;
        }
        EXPECT_EQ(told.rfind("No register export was written: error ", 0), 0u) << told;
        ++toldWhyNot;
    }
    EXPECT_TRUE(written);
    // Both counts have to be above their limits, or the loop could pass without ever reaching a
    // failure in the dialog or in the writing of the lines.
    EXPECT_GT(toldWhyNot, 5) << "every write of the lines can fail";
    EXPECT_GT(notMade, 0) << "the save dialog's own steps can fail";

    // A folder that may not be written: the save dialog names it, and no
    // file is left.
    const std::size_t alerts = platform::ShownAlerts().size();
    user.clear();
    user.answerSave(exportPath()).alertButton(1);
    platform::test::RefuseWritingIn(home());
    V9REGISTERS_EXPORTREGISTER();
    platform::test::RefuseWritingIn("");
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    // Exactly one alert may appear: once the dialog has said that the file could not be made, the
    // export must not add a message of its own.
    ASSERT_EQ(platform::ShownAlerts().size(), alerts + 1);
    EXPECT_EQ(platform::ShownAlerts().back().texts.at(0).rfind(
                  "No file was written: \"Exported Register\" in the folder \"" + home() +
                      "\" could not be written: writing there is not permitted (error ",
                  0),
              0u)
        << platform::ShownAlerts().back().texts.at(0);
}

// ---- Print ----------------------------------------------------------------------------------------

TEST_F(RegisterCommands, ThePrintoutListsTheShownEntriesWithTotalsWithoutVoids) {
    std::vector<V9Register> entries = small();
    // The amounts of the voided entries are large enough to show in the totals. If they were
    // counted, payments would be 1,241.34 and deposits 1,938.00.
    entries.push_back(Entry(103, Day(2026, 1, 20), kPaperPaycheckFlags | kVoid, 99900, "Voided Check"));
    entries.push_back(Entry(kRegisterNoNumber, Day(2026, 1, 21), kDeposit | kVoid, 88800, "Voided Deposit"));
    entries.push_back(Entry(kRegisterNoNumber, Day(2026, 1, 22), kDD | kCleared, 1234, "Cy Cole"));
    setRegister(entries);
    V9REGISTERS_PRINTREGISTER();
    const std::string pdf = platform::LastPrintedPDF();
    ASSERT_FALSE(pdf.empty());
    // The contents are checked only when the probe returns something. That a printout was made at
    // all is asserted before this and does not depend on the probe.
    if (const auto info = pdfprobe::Probe(pdf)) {
        EXPECT_EQ(info->pages, 1);
    }
    if (const auto text = pdfprobe::Text(pdf)) {
        EXPECT_NE(text->find("Check Register"), std::string::npos) << *text;
        EXPECT_NE(text->find("Page 1"), std::string::npos) << *text;
        EXPECT_NE(text->find("VOID"), std::string::npos) << *text;
        EXPECT_NE(text->find("DD"), std::string::npos) << *text;
        EXPECT_NE(text->find("Totals"), std::string::npos) << *text;
        // Payments 200.00 + 30.00 + 12.34; deposits 1,000.00 + 50.00.
        EXPECT_NE(text->find("242.34"), std::string::npos) << *text;
        EXPECT_NE(text->find("1,050.00"), std::string::npos) << *text;
    }
    int exitCode = 0;
    // Draws the page as a picture for looking at; no check depends on the exit code.
    pdfprobe::Run({"pdftoppm", "-r", "80", "-png", "-singlefile", pdf, ScreensFolder() + "/register-printout"},
                  &exitCode);
}

TEST_F(RegisterCommands, ALongRegisterGoesOnToMorePagesAndAnEmptyOnePrintsZeroTotals) {
    // The checks are numbered 500 to 619 at 1.00 each, so finding 619 shows that the list ran to
    // its end, and the payments must total 120.00.
    std::vector<V9Register> entries;
    for (int i = 0; i < 120; ++i)
        entries.push_back(Entry(500 + i, Day(2026, 1, 1) + LongWord(i) * 3600, kPaperPaycheckFlags, 100));
    setRegister(entries);
    V9REGISTERS_PRINTREGISTER();
    if (const auto info = pdfprobe::Probe(platform::LastPrintedPDF())) {
        EXPECT_GE(info->pages, 2);
    }
    if (const auto text = pdfprobe::Text(platform::LastPrintedPDF())) {
        EXPECT_NE(text->find("Page 2"), std::string::npos);
        EXPECT_NE(text->find("619"), std::string::npos) << "the last entry";
        EXPECT_NE(text->find("120.00"), std::string::npos) << "the payment total";
    }

    setRegister({});
    V9REGISTERS_PRINTREGISTER();
    if (const auto text = pdfprobe::Text(platform::LastPrintedPDF())) {
        EXPECT_NE(text->find("Totals"), std::string::npos) << *text;
        EXPECT_NE(text->find("0.00"), std::string::npos) << *text;
    }
}

// The printout's totals add in 64 bits: two payments and two deposits of
// 15,000,000.00 each (the balance never leaving what an entry holds) total
// 30,000,000.00 a side.
TEST_F(RegisterCommands, PrintoutTotalsPassingThirtyTwoBitsAreWhole) {
    // Amounts are in cents, so each side totals 3,000,000,000, above the 2,147,483,647 that a
    // signed 32-bit number holds. Deposits and payments alternate by date, so the running balance
    // goes 1,500,000,000, 0, 1,500,000,000, 0 and still fits.
    std::vector<V9Register> entries;
    for (int i = 0; i < 2; ++i) {
        entries.push_back(Entry(kRegisterNoNumber, Day(2026, 1, 2 + 2 * i), kDeposit, 1500000000, "Transfer"));
        entries.push_back(Entry(700 + i, Day(2026, 1, 3 + 2 * i), kPaperPaycheckFlags, 1500000000, "Ann Able"));
    }
    setRegister(entries);
    V9REGISTERS_PRINTREGISTER();
    ASSERT_FALSE(platform::LastPrintedPDF().empty());
    if (const auto text = pdfprobe::Text(platform::LastPrintedPDF())) {
        // The search starts at the word Totals and then goes on one character past the first
        // match, so the sum has to be printed twice, once for each side.
        const std::size_t totals = text->find("Totals");
        ASSERT_NE(totals, std::string::npos) << *text;
        const std::size_t payments = text->find("30,000,000.00", totals);
        ASSERT_NE(payments, std::string::npos) << *text;
        EXPECT_NE(text->find("30,000,000.00", payments + 1), std::string::npos) << "deposits too: " << *text;
    }
}

TEST_F(RegisterCommands, ACancelledPrintDialogPrintsNothing) {
    setRegister(small());
    // The answer is false whichever kind of print dialog is shown, so the command is cancelled at
    // the first one it opens.
    platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return false; });
    V9REGISTERS_PRINTREGISTER();
    EXPECT_TRUE(platform::LastPrintedPDF().empty());
}

}  // namespace
