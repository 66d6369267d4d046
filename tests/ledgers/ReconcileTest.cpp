// Bank reconciliation of the check register, driven through its dialog by
// the scripted user: ticking entries and the totals, the statement's interest
// and service charge, confirming (the ticked entries cleared, the extra
// entries added) and cancelling (nothing changes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ledgers/Reconciler.h"
#include "ledgers/V9Registers.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Sound.h"
#include "platform/Windows.h"
#include "tests/ledgers/LedgerFixture.h"
#include "tests/support/Screens.h"
#include "tests/support/WindowSession.h"
#include "tests/support/ScratchHome.h"

namespace {

using namespace ledgertest;
using platform::ScriptedUser;

// The kRegFlag constants are bit positions, so each is shifted into a mask before it is tested
// against an entry's flags.
constexpr LongInt kDeposit = 1 << kRegFlagDeposit;
constexpr LongInt kCleared = 1 << kRegFlagCleared;
constexpr LongInt kVoid = 1 << kRegFlagVoid;

// What the dialog counts, as read at one moment.
struct Totals {
    // Amounts are in cents. In the totals these tests expect, current is cleared plus uncleared:
    // 77500 = -7500 + 85000 for the untouched statement month.
    int64_t current, cleared, uncleared;
    SmallInt checks, deposits;
    int64_t checkSum, depositSum;
    // Compares all seven fields, so one EXPECT_EQ checks the whole state of the dialog.
    bool operator==(const Totals&) const = default;
};
// Lets a failed comparison print the figures by name; checks and deposits appear as count/sum.
std::ostream& operator<<(std::ostream& os, const Totals& t) {
    return os << "{current " << t.current << ", cleared " << t.cleared << ", uncleared " << t.uncleared << ", checks "
              << t.checks << "/" << t.checkSum << ", deposits " << t.deposits << "/" << t.depositSum << "}";
}
// The values are matched to the fields of Totals by position, so both counts come before both sums
// here as they do there.
Totals Now() {
    return {RECONCILER_CURBAL,      RECONCILER_CLEAREDBAL,   RECONCILER_UNCLEAREDBAL,  RECONCILER_NUMCHECKS,
            RECONCILER_NUMDEPOSITS, RECONCILER_CHECKAMOUNTS, RECONCILER_DEPOSITAMOUNTS};
}

std::string ScreensFolder() { return testsupport::ScreensFolder(); }

enum List { Checks, Deposits };

// A test writes a register, queues the user's steps, and calls run, which opens the dialog and
// lets the steps play; afterwards it reads the register and the log back. Queuing does nothing by
// itself, so whatever must be seen while the dialog is open is read inside a then callback, and
// the variables it fills have to live until run returns.
class Reconcile : public LedgerFixtureOf<ScratchHome> {
protected:
    ScriptedUser& user = ScriptedUser::Get();
    Point origin_{};

    // The dialog is opened once and thrown away to learn its place on the screen, because tick
    // clicks at screen coordinates rather than on a dialog item.
    void SetUp() override {
        LedgerFixtureOf<ScratchHome>::SetUp();
        // Where the dialog opens: its content's top-left corner on the screen.
        DialogPtr d = GetNewDialog(402, nullptr, reinterpret_cast<WindowPtr>(-1));
        ASSERT_NE(d, nullptr);
        GrafPtr saved = nullptr;
        GetPort(&saved);
        // LocalToGlobal converts from the current port, so the dialog's port must be current;
        // origin_ is still (0, 0), the content's top-left corner.
        SetPortWindowPort(GetDialogWindow(d));
        LocalToGlobal(&origin_);
        // Restored before the dialog goes, or the current port would be one that no longer exists.
        SetPort(saved);
        DisposeDialog(d);
    }

    // Fills in the running balance before writing. A void entry adds nothing but still carries the
    // balance reached so far. The statement month gives 100000, 80000, 50000, 100000, 85000,
    // 77500.
    void setRegister(std::vector<V9Register> entries) {
        LongInt balance = 0;
        for (V9Register& e : entries) {
            if (!(e.flags & kVoid)) balance += (e.flags & kDeposit) ? e.amount : -e.amount;
            e.balance = balance;
        }
        writeRegister(entries);
    }
    // A click on row (from 0, as shown) of a list.
    void tick(List list, int row) {
        const SmallInt top = list == Checks ? 108 : 221;  // the lists' frames in dialog 402
        // Rows start 13 below the frame's top and are 10 high; the 5 aims at the middle of the
        // row. Row 1 of the checks is hit at 108 + 13 + 10 + 5 = 136 below the dialog's top edge.
        user.clickAt(Point{SmallInt(origin_.v + top + 13 + 10 * row + 5), SmallInt(origin_.h + 40)});
    }
    // Queues a reading of the totals, taken when the script gets there, after the steps queued
    // before it.
    void record(std::vector<Totals>& seen) {
        user.then([&seen] { seen.push_back(Now()); });
    }
    std::string log() {
        std::ifstream in(platform::PathOfDirID(employees_) + "/Payroll Log", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Both temporary files must be reported as not found; any other answer, including another
    // error, counts as still there.
    bool tempFilesGone() {
        FInfo info{};
        return HGetFInfo(0, registers_, Str255(kReconcileChecksName), &info) == fnfErr &&
               HGetFInfo(0, registers_, Str255(kReconcileDepositsName), &info) == fnfErr;
    }
    // The dialog has to be closed by the script, so each script ends by confirming (item 1 or
    // Return) or cancelling (item 2). The check afterwards catches steps that were queued but
    // never played.
    void run() {
        RECONCILER_RECONCILE();
        EXPECT_TRUE(user.finished()) << user.describeScreen();
    }

    // Opening balance 1,000.00, checks 101 (200.00), 102 (300.00) and 103
    // (150.00), a deposit of 500.00 and check 104 (75.00) already cleared.
    static std::vector<V9Register> statementMonth() {
        // In the dialog the deposits list shows the opening balance as row 0 and the deposit as
        // row 1; the checks list shows 101, 102 and 103 as rows 0 to 2. Check 104 is already
        // cleared and gets no row, so an entry added after it becomes row 3.
        return {Entry(0, Day(2026, 1, 1), kOpeningBalanceFlags, 100000, "Opening Balance"),
                Entry(101, Day(2026, 1, 8), kPaperPaycheckFlags, 20000, "Ann Able"),
                Entry(102, Day(2026, 1, 10), kPaperPaycheckFlags, 30000, "Bob Baker"),
                Entry(kRegisterNoNumber, Day(2026, 1, 12), kDeposit, 50000, "Deposit"),
                Entry(103, Day(2026, 1, 20), kPaperPaycheckFlags, 15000, "Cy Cole"),
                Entry(104, Day(2026, 1, 25), kPaperPaycheckFlags | kCleared, 7500, "Di Dunn")};
    }
};

TEST_F(Reconcile, AStatementWithTwoOutstandingChecksBalancesAndClearsExactlyTheTickedEntries) {
    setRegister(statementMonth());
    // The statement: the opening balance, check 101, the deposit, check 104,
    // interest of 2.50 on 5 January (before check 101, so every later entry
    // moves when it is added) and a service charge of 5.00; 102 and 103 are
    // outstanding. Ending balance 1,000.00 - 200.00 + 500.00 - 75.00 + 2.50 - 5.00.
    std::vector<Totals> seen;
    tick(Deposits, 0);
    tick(Checks, 0);
    tick(Deposits, 1);
    // Tab goes from the statement balance to the interest, its date and the service charge. The
    // last tab leaves the service charge field, which is what makes the charge count.
    user.type("1,222.50").key("tab").type("2.50").key("tab").type("01/05/26").key("tab").type("5.00").key("tab");
    record(seen);
    user.screenshot(ScreensFolder() + "/reconcile.png");
    user.clickItem(1);
    run();

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].cleared, 122250) << "the difference to the statement is 0.00";
    // The current balance takes in the two outstanding checks as well: 77250, which is 45000 below
    // the cleared balance.
    EXPECT_EQ(seen[0].current, 100000 - 20000 - 30000 + 50000 - 15000 - 7500 + 250 - 500);
    // Check 101 and the service charge; check 104 was cleared before and is in the cleared balance
    // but not in this count.
    EXPECT_EQ(seen[0].checks, 2);
    EXPECT_EQ(seen[0].checkSum, 20000 + 500);
    // The opening balance, the deposit and the interest.
    EXPECT_EQ(seen[0].deposits, 3);
    EXPECT_EQ(seen[0].depositSum, 100000 + 50000 + 250);

    struct Expect {
        const char* payee;
        bool cleared;
    };
    // The interest, dated 5 January, goes in between the opening balance and check 101; the
    // service charge, dated 03/16/26 as the log below shows, goes last.
    const Expect expected[] = {{"Opening Balance", true}, {"Interest earned", true}, {"Ann Able", true},
                               {"Bob Baker", false},      {"Deposit", true},         {"Cy Cole", false},
                               {"Di Dunn", true},         {"Service Charge", true}};
    const std::vector<V9Register> after = readRegister();
    // Stops the test on a wrong count, since the code below indexes expected by position and reads
    // entries 1 and 7.
    ASSERT_EQ(after.size(), std::size(expected));
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(Str255(after[i].payee).utf8(), expected[i].payee) << i;
        EXPECT_EQ((after[i].flags & kCleared) != 0, expected[i].cleared) << expected[i].payee;
    }
    EXPECT_EQ(after[1].number, kRegisterNoNumber);
    EXPECT_EQ(after[1].flags, kDeposit | kCleared) << "no direct-deposit mark on interest";
    EXPECT_EQ(after[1].amount, 250);
    EXPECT_EQ(after[7].flags, (1 << kRegFlagWithdrawal) | kCleared);
    // Stored as a positive amount; the withdrawal flag is what makes it lower the balance.
    EXPECT_EQ(after[7].amount, 500);
    EXPECT_TRUE(CheckBalancesHold(after));
    // The cleared entries add up to the statement.
    LongInt cleared = 0;
    // Worked out again from the entries as stored, independently of the dialog's own total, with
    // the sign taken from the deposit flag.
    for (const V9Register& e : after)
        if (e.flags & kCleared) cleared += (e.flags & kDeposit) ? e.amount : -e.amount;
    EXPECT_EQ(cleared, 122250);
    EXPECT_TRUE(tempFilesGone());

    const std::string text = log();
    for (const char* line :
         {"Reconciled check register \"Check Register\" by full access",
          "Added check register entry without number of 01/05/26 \"Interest earned\" deposit 2.50",
          "Added check register entry without number of 03/16/26 \"Service Charge\" payment 5.00",
          "Reconciled (cleared) check register entry 101 of 01/08/26 \"Ann Able\" payment 200.00 in \"Check "
          "Register\" by full access",
          "Reconciled (cleared) check register entry 0 of 01/01/26 \"Opening Balance\""})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // An entry left outstanding must not be logged as reconciled.
    EXPECT_EQ(text.find("Bob Baker"), std::string::npos) << text;
}

// A direct-deposit paycheck has no number: the list shows "DD" for it, as
// the register does; an interest entry, also numbered -111, shows none.
TEST_F(Reconcile, ADirectDepositShowsAsDDInTheList) {
    std::vector<V9Register> entries = statementMonth();
    // Both added entries carry the same "no number" value and differ in their flags, so "DD" can
    // come just from the direct-deposit flag.
    entries.push_back(Entry(kRegisterNoNumber, Day(2026, 1, 29), kPaperPaycheckFlags | (1 << kRegFlagDirectDeposit), 40000,
                            "Ed Evans"));
    entries.push_back(Entry(kRegisterNoNumber, Day(2026, 1, 30), 0, 500, "Service charge"));
    setRegister(entries);
    std::vector<std::string> numbers;
    user.then([&] {
        WindowPtr w = FrontWindow();
        // Texts are kept in drawing order. Two places before a description stands the row's number
        // if it has one; otherwise it is the amount of the row above, which is not "DD".
        std::vector<std::string> texts;
        for (const platform::DrawOp& op : platform::DrawOps(reinterpret_cast<GrafPtr>(GetWindowPort(w))))
            if (op.op == "Text") texts.push_back(op.text);
        // Each row: its number (when it has one), date, description, amount.
        for (std::size_t i = 2; i < texts.size(); ++i)
            if (texts[i] == "Ed Evans" || texts[i] == "Service charge")
                numbers.push_back(texts[i] + ": " + (texts[i - 2] == "DD" ? "DD" : "no number"));
    });
    user.clickItem(2);
    run();
    // The list may be drawn more than once.
    std::sort(numbers.begin(), numbers.end());
    // unique removes equal neighbours, so the list has to be sorted first; the sorted order is
    // also the order expected below.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    EXPECT_EQ(numbers, (std::vector<std::string>{"Ed Evans: DD", "Service charge: no number"}));
}

TEST_F(Reconcile, TickingAndUntickingMovesAmountsBetweenClearedAndUncleared) {
    std::vector<V9Register> entries = statementMonth();
    // A void check of 999.00 that must leave the totals at the figures of the plain statement
    // month.
    entries.push_back(Entry(105, Day(2026, 1, 28), kPaperPaycheckFlags | kVoid, 99900, "Voided"));
    setRegister(entries);
    // Cleared holds just check 104 (-7500); uncleared is 100000 - 20000 - 30000 + 50000 - 15000 =
    // 85000.
    const Totals start{77500, -7500, 85000, 0, 0, 0, 0};
    struct Step {
        const char* what;
        List list;
        int row;
        Totals after;
    };
    // Each row gives the totals after its click, building on the rows before. Ticking check 102
    // takes cleared from -7500 to -37500 and raises uncleared by the same 30000; current stays at
    // 77500 throughout. The checks list has rows 0 to 3 and the deposits list rows 0 and 1, so
    // rows 6 and 3 lie below the last line.
    const Step steps[] = {
        {"tick check 102", Checks, 1, {77500, -37500, 115000, 1, 0, 30000, 0}},
        {"tick the deposit", Deposits, 1, {77500, 12500, 65000, 1, 1, 30000, 50000}},
        {"untick check 102", Checks, 1, {77500, 42500, 35000, 0, 1, 0, 50000}},
        {"the void line counts nothing", Checks, 3, {77500, 42500, 35000, 0, 1, 0, 50000}},
        {"untick the deposit", Deposits, 1, start},
        {"below the last check: a beep", Checks, 6, start},
        {"below the last deposit: a beep", Deposits, 3, start},
    };
    std::vector<Totals> seen;
    std::vector<int> beeps;
    record(seen);
    for (const Step& s : steps) {
        tick(s.list, s.row);
        record(seen);
        // The beep count is cumulative, hence 0 after the fifth step, then 1 and 2 after the two
        // clicks below the lists.
        user.then([&beeps] { beeps.push_back(platform::BeepCount()); });
    }
    user.clickItem(2);
    run();
    // One more reading than steps, because the state before the first click is recorded too; step
    // i is therefore compared with seen[i + 1].
    ASSERT_EQ(seen.size(), std::size(steps) + 1);
    EXPECT_EQ(seen[0], start);
    for (std::size_t i = 0; i < std::size(steps); ++i) EXPECT_EQ(seen[i + 1], steps[i].after) << steps[i].what;
    ASSERT_EQ(beeps.size(), std::size(steps));
    EXPECT_EQ(beeps[4], 0);
    EXPECT_EQ(beeps[5], 1);
    EXPECT_EQ(beeps[6], 2);
}

TEST_F(Reconcile, InterestAndServiceChargeCountWhenTheFieldIsLeftAndStopCountingWhenCleared) {
    struct Case {
        const char* what;
        int tabs;  // from the statement field to the amount
        const char* amount;
        Totals added;
    };
    const Totals start{77500, -7500, 85000, 0, 0, 0, 0};
    // An extra counts as cleared at once, so current and cleared move together and uncleared stays
    // at 85000. Interest counts as a deposit, a service charge as a check.
    const Case cases[] = {
        {"interest of 2.50", 1, "2.50", {77750, -7250, 85000, 0, 1, 0, 250}},
        {"a service charge of 5.00", 3, "5.00", {77000, -8000, 85000, 1, 0, 500, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setRegister(statementMonth());
        // Each case starts with an empty script, so that steps left by a failed case cannot run
        // into the next one.
        user.clear();
        std::vector<Totals> seen;
        for (int i = 0; i < c.tabs; ++i) user.key("tab");
        user.type(c.amount).key("tab");
        record(seen);
        // Going back into the field selects its text, so one backspace empties it; the tab then
        // leaves the field and the totals must return to the start.
        user.key("shift-tab").key("backspace").key("tab");
        record(seen);
        // Cancelled, as the totals on screen are what is tested here and not the register.
        user.clickItem(2);
        run();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], c.added);
        EXPECT_EQ(seen[1], start);
    }
}

TEST_F(Reconcile, CancellingLeavesTheRegisterAsItWas) {
    setRegister(statementMonth());
    // Comparing raw bytes also catches a file that was rewritten with entries that merely look the
    // same.
    const std::string before = rawBytes("Check Register");
    tick(Checks, 0);
    tick(Deposits, 0);
    // The second tab in a row passes over the interest date, so both extras are entered before
    // cancelling and neither may reach the register.
    user.key("tab").type("2.50").key("tab").key("tab").type("5.00").key("tab");
    user.clickItem(2);
    run();
    EXPECT_EQ(rawBytes("Check Register"), before);
    EXPECT_TRUE(tempFilesGone());
    EXPECT_EQ(log().find("Reconciled"), std::string::npos);
}

TEST_F(Reconcile, ConfirmingWithoutExtrasAddsNoEntryAndClearsATickedVoid) {
    std::vector<V9Register> entries = statementMonth();
    entries.push_back(Entry(105, Day(2026, 1, 28), kPaperPaycheckFlags | kVoid, 99900, "Voided"));
    setRegister(entries);
    // Row 3 is the void check, since check 104 has no row.
    tick(Checks, 3);
    user.key("return");
    run();
    const std::vector<V9Register> after = readRegister();
    ASSERT_EQ(after.size(), entries.size());
    // Entry 5 is check 104, cleared from the start; entry 6 is the void check just ticked.
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ((after[i].flags & kCleared) != 0, i == 5 || i == 6) << Str255(after[i].payee).utf8();
    EXPECT_TRUE(CheckBalancesHold(after));
}

TEST_F(Reconcile, ATickInAScrolledListTicksTheLineShownThere) {
    // Twelve checks are more than the list shows at once, so it can scroll. There is no opening
    // balance, and the balances simply run negative.
    std::vector<V9Register> entries;
    for (int i = 0; i < 12; ++i)
        entries.push_back(Entry(201 + i, Day(2026, 2, 1 + i), kPaperPaycheckFlags, 1000 * (i + 1), "Payee"));
    setRegister(entries);
    std::vector<SmallInt> values;
    // Takes the first scroll bar among the window's controls as that of the checks list, and gives
    // an empty handle when there is none.
    const auto checksBar = [] {
        for (ControlHandle c : platform::ControlsOf(ScriptedUser::Get().frontWindow()))
            if (platform::KindOfControl(c) == platform::ControlKind::ScrollBar) return c;
        return ControlHandle{};
    };
    // Reads the bar while the dialog is open; -1 marks a missing bar, so it cannot be mistaken for
    // a list at its top.
    const auto note = [&] {
        user.then([&values, checksBar] {
            ControlHandle bar = checksBar();
            values.push_back(bar ? GetControlValue(bar) : SmallInt(-1));
        });
    };
    note();
    user.clickControl(3, kControlDownButtonPart);
    note();
    user.clickControl(3, kControlPageDownPart);  // by 4 lines, but not past the last page
    note();
    // With the list scrolled to 4, the first line shown is entry 4, check 205, and that is the one
    // that must be cleared.
    tick(Checks, 0);
    user.clickItem(1);
    run();
    // One line down gives 1; a page of 4 more would be 5 but stops at 4, the last position for
    // twelve lines with eight showing.
    EXPECT_EQ(values, (std::vector<SmallInt>{0, 1, 4}));
    const std::vector<V9Register> after = readRegister();
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ((after[i].flags & kCleared) != 0, i == 4) << i;
}

// Nothing is confirmed on a guess: a statement balance that does not read
// (not 0), an interest date that is no date (not today) and a service charge
// that is no amount of 0 or more are each named and selected in turn.
TEST_F(Reconcile, UnreadableStatementAmountsAndDatesAreRefusedInTurn) {
    setRegister(statementMonth());
    const std::vector<V9Register> before = readRegister();
    // All four fields are filled before the first Return, three of them with bad values.
    // 21474836.48 is one cent more than a signed 32-bit count of cents can hold (2,147,483,647).
    user.type("21474836.48").key("tab").type("1.00").key("tab").type("13/45").key("tab").type("-5").key("tab");
    user.key("return").alertButton(1).then([] {
        EXPECT_EQ(testsupport::LastAlertText(),
                  "The statement balance \"21474836.48\" is not an amount of money from -21,474,836.48 to "
                  "21,474,836.47.  Please type an amount such as 1,250.00.");
    });
    // The refused field is left selected, so typing replaces its text. Digits with misplaced
    // commas are refused too and not read as 123.
    user.type("1,2,3").key("return").alertButton(1).then([] {
        EXPECT_EQ(testsupport::LastAlertText(),
                  "The statement balance \"1,2,3\" is not an amount of money from -21,474,836.48 to "
                  "21,474,836.47.  Please type an amount such as 1,250.00.");
    });
    // A negative statement balance is allowed, so the next complaint is about the date. The
    // balance does not match the cleared total of -74.00, and confirming at the end still goes
    // through.
    user.type("-12.00").key("return").alertButton(1).then([] {
        EXPECT_EQ(testsupport::LastAlertText(),
                  "The date of the interest \"13/45\" is not a date on the calendar.  Please type a date such as "
                  "12/31/2026.");
    });
    user.type("03/02/26").key("return").alertButton(1).then([] {
        EXPECT_EQ(testsupport::LastAlertText(),
                  "The service charge \"-5\" is not an amount of money from 0.00 to 21,474,836.47.  Please type an "
                  "amount such as 1,250.00.");
    });
    // Read while the dialog is still open: the refused attempts must have added nothing to the
    // register, not even the valid interest.
    user.then([&] { EXPECT_EQ(readRegister().size(), before.size()); });
    // An emptied service charge means no charge, so this Return confirms and adds the interest
    // alone.
    user.key("backspace").key("return");
    run();
    const std::vector<V9Register> after = readRegister();
    ASSERT_EQ(after.size(), statementMonth().size() + 1);
    EXPECT_EQ(Str255(after.back().payee).utf8(), "Interest earned");
    // The date is stored with the time 1:01:01 of that day, so a comparison with midnight would
    // fail.
    EXPECT_EQ(after.back().date, LongWord(platform::MacSeconds(2026, 3, 2, 1, 1, 1))) << "the date typed";
    EXPECT_EQ(after.back().amount, 100);
    EXPECT_TRUE(CheckBalancesHold(after));
}

TEST_F(Reconcile, ARegisterWithNothingUnclearedOpensWithEmptyLists) {
    setRegister({Entry(0, Day(2026, 1, 1), kOpeningBalanceFlags | kCleared, 100000, "Opening Balance")});
    // Collects the maximum of each scroll bar; 0 for both means there is nothing to scroll.
    std::vector<SmallInt> maxima;
    user.then([&maxima] {
        for (ControlHandle c : platform::ControlsOf(ScriptedUser::Get().frontWindow()))
            if (platform::KindOfControl(c) == platform::ControlKind::ScrollBar) maxima.push_back(GetControlMaximum(c));
    });
    // Clicks in an empty list are ignored silently, unlike a click below the last line of a list
    // that has entries, which beeps.
    tick(Checks, 0);
    tick(Deposits, 0);
    user.clickItem(1);
    run();
    EXPECT_EQ(maxima, (std::vector<SmallInt>{0, 0}));
    EXPECT_EQ(platform::BeepCount(), 0) << "a click in an empty list does nothing";
    // Confirming with nothing ticked and no extras leaves the single entry alone.
    EXPECT_EQ(readRegister().size(), 1u);
}

}  // namespace
