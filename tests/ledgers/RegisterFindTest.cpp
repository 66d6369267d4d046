// The check register window's limits and find: the text comparisons, the
// limits and find criteria as tables of entries accepted and refused, the
// limit and find dialogs through the window, and the criteria kept in
// "Pay Defaults".
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/NewPrefsStorage.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/Sound.h"
#include "tests/ledgers/RegisterWindowFixture.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"
#include "ui/Utilities.h"

namespace {

using namespace registerwindowtest;

// ---- Text comparison -----------------------------------------------------------------------

TEST(RegisterTextComparison, ContainsBeginsEndsAndEquals) {
    // The pattern is the first argument and the text searched the second; swapping them turns
    // {"fee", "Service Fee", 3} from found into not found. Modes 1 to 4 are contains, begins, ends
    // and equals, and the last two rows show that a mode outside that range, such as 0 or 5,
    // accepts even texts that differ.
    struct Case {
        const char* pattern;
        const char* text;
        uint8_t mode;
        bool found;
    };
    const Case cases[] = {
        {"AN", "Bank", 1, true},
        {"AN", "an", 1, true},
        {"AN", "Canada", 1, true},
        {"AN", "A N", 1, false},
        {"an", "Service Fee", 1, false},
        {"cafe", "Le Café du Coin", 1, true},     // contains ignores diacritical marks
        {"X", "", 1, false},                       // an empty text contains nothing
        {"Bankers", "Bank", 1, false},             // a pattern longer than the text
        {"BA", "bank deposit", 2, true},
        {"BA", "a bank", 2, false},
        {"café", "CAFÉ AU LAIT", 2, true},
        {"cafe", "Café au lait", 2, false},        // begins with keeps diacritical marks
        {"fee", "Service Fee", 3, true},
        {"fee", "Fee waived", 3, false},
        {"Service Fee", "fee", 3, false},
        {"rent", "RENT", 4, true},
        {"rent", "Rent due", 4, false},
        {"anything", "else", 0, true},             // no comparison accepts
        {"anything", "else", 5, true},
    };
    // The message repeats pattern, text and mode, because one EXPECT serves the whole table and
    // its line alone would not tell which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(V9REGISTERS_ITSINTHERE(Str255(c.pattern), Str255(c.text), c.mode), c.found)
            << "\"" << c.pattern << "\" in \"" << c.text << "\" mode " << int(c.mode);
}

// ---- Limits and find criteria ---------------------------------------------------------------

constexpr LongInt Word(int comparison) { return 1 | (1 << comparison); }
// Comparisons for amounts, dates and numbers, used as bit positions in a criterion word. Bit 0
// switches the criterion on and bit n picks comparison n: Word(kBetween) is 1 | 16 = 17, while 16
// alone means "between" but switched off.
enum : int { kIs = 1, kLess = 2, kMore = 3, kBetween = 4 };
// Comparisons for descriptions and memos. They fill the same bit positions as the numeric ones, so
// Word(kContains) and Word(kIs) are both 3 and only the field that holds the word tells them
// apart.
enum : int { kContains = 1, kBegins = 2, kEnds = 3, kEquals = 4 };

// Each of these helpers varies one property and keeps the rest fixed, so an entry is accepted or
// refused because of the property the case is about. The amount is in cents: Amount(1001) is
// 10.01.
V9Register Amount(LongInt cents) { return Entry(101, Day(2026, 1, 1), 0, cents, "x"); }
V9Register Dated(LongWord date) { return Entry(101, date, 0, 100, "x"); }
V9Register Numbered(LongInt number) { return Entry(number, Day(2026, 1, 1), 0, 100, "x"); }
V9Register Described(const char* description, const char* memo = "") {
    V9Register e = Entry(101, Day(2026, 1, 1), 0, 100, description);
    e.memo = PStr<40>(memo);
    return e;
}

// One limit (or find criterion) and the entries it accepts and refuses.
struct CriterionCase {
    const char* what;
    // Runs after the criteria have been reset, so it sets only the fields its case needs. It
    // writes to the global criteria and returns nothing.
    std::function<void()> set;
    std::vector<V9Register> accepted;
    std::vector<V9Register> refused;
};

// The view options and limits being set up.
IncludeCriteria& L() { return RECONCILER_REGCRITERIA; }

// Every case gives values on or next to the boundary, since that is where a wrong comparison
// shows. For unsigned dates the pair is 0x7FFFFFFF and 0x80000000: read as signed, the second
// would be negative and would wrongly count as earlier.
std::vector<CriterionCase> LimitCases() {
    // Noon, so that it differs from Day(2026, 1, 15): the same calendar day is refused by "equal"
    // and accepted by "less than", which shows that dates are compared to the second. The lambdas
    // copy this value because they outlive the function in the returned table.
    const LongWord jan15 = platform::MacSeconds(2026, 1, 15, 12, 0, 0);
    return {
        {"amount between 10.00 and 20.00 leaves out both ends",
         [] { L().amountWord = Word(kBetween), L().amount1 = 1000, L().amount2 = 2000; },
         {Amount(1001), Amount(1500), Amount(1999)},
         {Amount(1000), Amount(2000), Amount(500), Amount(2500)}},
        {"amount between with the values typed the other way round",
         [] { L().amountWord = Word(kBetween), L().amount1 = 2000, L().amount2 = 1000; },
         {Amount(1500)},
         {Amount(1000), Amount(2000)}},
        {"amount less than", [] { L().amountWord = Word(kLess), L().amount1 = 1000; }, {Amount(999)}, {Amount(1000)}},
        {"date equal to the second", [jan15] { L().dateWord = Word(kIs), L().date1 = jan15; },
         {Dated(jan15)}, {Dated(jan15 + 1), Dated(jan15 - 1), Dated(Day(2026, 1, 15))}},
        {"date before an exact date and time", [jan15] { L().dateWord = Word(kLess), L().date1 = jan15; },
         {Dated(jan15 - 1), Dated(Day(2026, 1, 15))}, {Dated(jan15)}},
        {"dates compare unsigned", [] { L().dateWord = Word(kMore), L().date1 = 0x7FFFFFFF; },
         {Dated(0x80000000u)}, {Dated(0x7FFFFFFF)}},
        {"number greater than (signed)", [] { L().numberWord = Word(kMore), L().number1 = -112; },
         {Numbered(-111), Numbered(101)}, {Numbered(-112), Numbered(-113)}},
        {"description contains AN",
         [] { L().descWord = Word(kContains), L().descText = PStr<41>("AN"); },
         {Described("Bank"), Described("an"), Described("Canada")},
         {Described("A N")}},
        {"description begins with BA", [] { L().descWord = Word(kBegins), L().descText = PStr<41>("BA"); },
         {Described("bank deposit")}, {Described("a bank")}},
        {"description ends with fee", [] { L().descWord = Word(kEnds), L().descText = PStr<41>("fee"); },
         {Described("Service Fee"), Described("fee")}, {Described("Fee waived"), Described("Coffee cups")}},
        {"memo equals", [] { L().memoWord = Word(kEquals), L().memoText = PStr<41>("march rent"); },
         {Described("x", "March Rent")}, {Described("March Rent", ""), Described("x", "March Rent 2")}},
        {"an inactive limit keeps everything",
         [] { L().amountWord = 1 << kIs, L().amount1 = 5; },
         {Amount(4), Amount(5)},
         {}},
        {"limits add up",
         [] {
             // Both limits must accept the entry. "Rent" at 50.00 passes both, "Rent" at 5.00
             // passes the text but fails the amount, and "Payroll" with its fixed 1.00 fails both.
             L().amountWord = Word(kMore), L().amount1 = 1000;
             L().descWord = Word(kContains), L().descText = PStr<41>("rent");
         },
         {[] { V9Register e = Described("Rent"); e.amount = 5000; return e; }()},
         {[] { V9Register e = Described("Rent"); e.amount = 500; return e; }(), Described("Payroll")}},
    };
}

TEST(RegisterLimits, EachLimitKeepsExactlyItsEntries) {
    for (const CriterionCase& k : LimitCases()) {
        SCOPED_TRACE(k.what);
        // The criteria are global and active limits add up, so without this reset the limits of
        // the case before would still refuse entries here.
        V9REGISTERS_INITCRITERIA();
        k.set();
        for (const V9Register& e : k.accepted) EXPECT_TRUE(V9REGISTERS_VALIDREGINCLUSION(e)) << e.payee.utf8();
        for (const V9Register& e : k.refused) EXPECT_FALSE(V9REGISTERS_VALIDREGINCLUSION(e)) << e.payee.utf8();
    }
    // Leaves no limit on for whatever test runs next in the same process; the last case has
    // switched on both an amount and a description limit.
    V9REGISTERS_INITCRITERIA();
}

TEST(RegisterFindCriteria, MatchLikeTheLimitsAndIgnoreTheCategory) {
    const LongWord jan15 = platform::MacSeconds(2026, 1, 15, 12, 0, 0);
    // A reference to the global itself, so the set lambdas write where V9REGISTERS_VALIDFIND
    // reads. It stays good across V9REGISTERS_INITCRITERIA, which resets the contents in place.
    // Find texts hold 32 characters here, against 41 for the limits.
    FindCriteria& f = RECONCILER_THEFIND;
    const std::vector<CriterionCase> cases = {
        {"amount between", [&] { f.amountWord = Word(kBetween), f.amount1 = 1000, f.amount2 = 2000; },
         {Amount(1500)}, {Amount(1000), Amount(2000)}},
        {"date equal to the second", [&] { f.dateWord = Word(kIs), f.date1 = jan15; },
         {Dated(jan15)}, {Dated(jan15 + 1)}},
        {"number less than", [&] { f.numberWord = Word(kLess), f.number1 = 105; }, {Numbered(104)}, {Numbered(105)}},
        {"memo contains", [&] { f.memoWord = Word(kContains), f.memoText = PStr<32>("STATE"); },
         {Described("x", "Statement")}, {Described("Statement", "")}},
        {"the category is never tested",
         [&] { f.categoryWord = Word(kEquals), f.categoryText = PStr<32>("Utilities"); },
         {Described("Anything")}, {}},
    };
    // The category case switches its criterion on with "Utilities" and still expects an entry that
    // was given no such category to match. Its refused list is empty because no entry can fail on
    // a category that is not tested.
    for (const CriterionCase& k : cases) {
        SCOPED_TRACE(k.what);
        V9REGISTERS_INITCRITERIA();
        k.set();
        for (const V9Register& e : k.accepted) EXPECT_TRUE(V9REGISTERS_VALIDFIND(e));
        for (const V9Register& e : k.refused) EXPECT_FALSE(V9REGISTERS_VALIDFIND(e));
    }
}

TEST(RegisterCriteria, DefaultsAreInactiveEqualsAndKeepTheSearchFromFirst) {
    // Both flags are set before the reset so that it has something to act on: hideCleared must go
    // back to false, while fromFirst must come through unchanged.
    RECONCILER_THEFIND.fromFirst = true;
    RECONCILER_REGCRITERIA.hideCleared = true;
    V9REGISTERS_INITCRITERIA();
    const IncludeCriteria& c = RECONCILER_REGCRITERIA;
    // 2 is 1 << 1: comparison 1 chosen with bit 0 clear, so the criterion is off.
    for (LongInt w : {c.amountWord, c.dateWord, c.numberWord, c.descWord, c.memoWord}) EXPECT_EQ(w, 2);
    EXPECT_FALSE(c.hideCleared || c.hideUncleared || c.hidePaychecks || c.hideWithdrawals || c.hideDeposits ||
                 c.twoLines || c.voidsOnly);
    const FindCriteria& f = RECONCILER_THEFIND;
    for (LongInt w : {f.descWord, f.memoWord, f.categoryWord, f.numberWord, f.dateWord, f.amountWord}) EXPECT_EQ(w, 2);
    EXPECT_TRUE(f.fromFirst);
    EXPECT_TRUE(c.descText.empty() && f.descText.empty());
}

// ---- The dialogs through the window -----------------------------------------------------------

class RegisterFind : public RegisterWindowFixture {
protected:
    // The criteria outlive a single test, so they are reset before each one; otherwise a limit
    // left on by another test would hide part of the sample written here.
    void SetUp() override {
        RegisterWindowFixture::SetUp();
        V9REGISTERS_INITCRITERIA();
        writeSample();
    }
    // The steps only queue actions for the scripted user; they are played while ViewRegister runs,
    // and the Done click queued last ends it. Checks on the window therefore belong inside then().
    // Since steps() has returned by that time, a then() lambda may refer to variables of the test
    // body but not to locals declared inside steps. The final check catches a script that stopped
    // halfway.
    void run(const std::function<void()>& steps) {
        steps();
        user.clickItem(v9registers::kDoneItem);
        ViewRegister();
        EXPECT_TRUE(user.finished()) << user.describeScreen();
    }
    // Gives an empty string when no alert has been shown or the alert has no texts, so a missing
    // alert fails the comparison with a readable message instead of reading through a null
    // pointer.
    static std::string lastAlertText() {
        const platform::ShownAlert* a = platform::ScriptedUser::Get().lastAlert();
        return a && !a->texts.empty() ? a->texts.front() : std::string();
    }
    // Checks the row selected and the first visible scratch index.
    static std::function<void()> expectSelection(SmallInt row, LongInt top) {
        // Row and top are captured by value because the returned function runs long after this
        // call has ended. Rows count from 1, so the selected entry is top + row - 1: row 8 with
        // top 2 is entry 9. Row 0 means nothing is selected.
        return [row, top] {
            EXPECT_EQ(RECONCILER_REGLINESELECTED, row);
            EXPECT_EQ(v9registers::FirstVisibleIndex(), top);
            EXPECT_LE(v9registers::FirstVisibleIndex(), v9registers::ScrollMaximum());
        };
    }
};

// The amount limit between 25.00 and 80.00 through its dialog: the list
// keeps the entries strictly between (not the 25.00 and the 80.00 ones), the box is on, the list draws the
// running balances in italics; removing the limit brings everything back.
TEST_F(RegisterFind, TheAmountLimitDialogNarrowsTheListAndRemovingItWidensItAgain) {
    // Dialog 403 serves each of the limits, with item 4 naming the one being edited. Item 5 is the
    // comparison pop-up, 7 the first value and 9 the second; 1 accepts, 2 cancels and 3 removes
    // the limit.
    run([&] {
        user.clickItem(v9registers::kAmountLimitItem)
            .waitDialog(403)
            .expectItemText(4, "List only the entries whose amount:")
            .popup(5, 4)
            .then([] {
                // The dialog is looked up while the script plays, because it does not exist yet
                // when the steps are queued.
                DialogPtr limit = GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow());
                EXPECT_FALSE(platform::IsDialogItemHidden(limit, 9)) << "a \"between\" shows the second value";
                EXPECT_TRUE(platform::IsDialogItemHidden(limit, 6));
                platform::WriteScreenPNG(testsupport::ScreensFolder("registers") + "/limit-dialog.png");
            })
            .type("25.00")
            .key("tab")
            .type("80.00")
            .clickItem(1)
            .then([&] {
                EXPECT_EQ(scratchIndexes(), (std::vector<int>{kCheck102, kVoidCheck, kCheck104, kCheck105, kCheck106}));
                EXPECT_TRUE(utilities::CheckBoxOn(RECONCILER_REGISTERWINDOW, v9registers::kAmountLimitItem));
                EXPECT_EQ(Packed(RECONCILER_REGCRITERIA.amountWord), Word(kBetween));
                // The typed amounts are kept in cents, so 25.00 becomes 2500. Both ends are left
                // out, which is why the 25.00 and 80.00 entries are missing from the list above.
                EXPECT_EQ(Packed(RECONCILER_REGCRITERIA.amount1), 2500);
                EXPECT_EQ(Packed(RECONCILER_REGCRITERIA.amount2), 8000);
                EXPECT_TRUE(RECONCILER_LIMITED());
                EXPECT_EQ(RECONCILER_MAINFULLBALANCE, kFull);
            });
        // Cancel changes nothing; Remove Limit keeps the values but turns it off.
        user.clickItem(v9registers::kAmountLimitItem).waitDialog(403).clickItem(2).then([&] {
            EXPECT_EQ(scratchIndexes().size(), 5u);
            EXPECT_TRUE(utilities::CheckBoxOn(RECONCILER_REGISTERWINDOW, v9registers::kAmountLimitItem));
        });
        user.clickItem(v9registers::kAmountLimitItem).waitDialog(403).clickItem(3).then([&] {
            EXPECT_EQ(scratchIndexes().size(), std::size_t(kSampleSize));
            EXPECT_FALSE(utilities::CheckBoxOn(RECONCILER_REGISTERWINDOW, v9registers::kAmountLimitItem));
            // Removing the limit clears only bit 0: the word goes from 17 to 16, and the chosen
            // comparison and the amounts remain.
            EXPECT_EQ(Packed(RECONCILER_REGCRITERIA.amountWord), 1 << kBetween);
            EXPECT_EQ(Packed(RECONCILER_REGCRITERIA.amount1), 2500);
        });
    });
}

// A date limit whose date cannot be read is named and the dialog stays; a
// description limit takes its text (cut to 41 characters).
TEST_F(RegisterFind, TheDateAndDescriptionLimitDialogs) {
    // The date is set and saved before the window opens, and the dialog must then offer it as
    // 01/20/26 although the date limit itself is off.
    RECONCILER_REGCRITERIA.date1 = Day(2026, 1, 20);
    V9REGISTERS_SAVEFINDERPREFS();
    run([&] {
        user.clickItem(v9registers::kDateLimitItem)
            .waitDialog(403)
            .expectItemText(7, "01/20/26")
            .popup(5, 3)
            .type("13/45/26")
            .clickItem(1)
            .waitAlert()
            .then([&] { EXPECT_EQ(lastAlertText(), "I don't understand your date entry.  Please use the MM/DD/YY format."); })
            .alertButton(1)
            .expectDialog(403)
            .expectItemText(7, "13/45/26")
            .type("01/20/26")
            .clickItem(1)
            .then([&] {
                // A date typed without a time is stored as 01:01:01 on that day, so "more than"
                // compares with that second and not with the end of the day.
                EXPECT_EQ(Packed(RECONCILER_REGCRITERIA.date1), LongWord(platform::MacSeconds(2026, 1, 20, 1, 1, 1)));
                EXPECT_EQ(Packed(RECONCILER_REGCRITERIA.dateWord), Word(kMore));
                EXPECT_EQ(scratchIndexes(), (std::vector<int>{kBankDeposit, kVoidCheck, kServiceFee, kEfiled,
                                                              kCheck104, kInterest, kCheck105, kNegativeNumber,
                                                              kCheck106}));
            });
        // The date limit is still on, so this second limit narrows a list that is already
        // narrowed; an "an" entry dated too early stays out.
        user.clickItem(v9registers::kDescriptionLimitItem)
            .waitDialog(403)
            .expectItemText(4, "List only the entries whose description:")
            .popup(5, 1)
            .type("an")
            .clickItem(1)
            .then([&] {
                // With the date limit still on: "Bank deposit" and "Canada Post".
                EXPECT_EQ(scratchIndexes(), (std::vector<int>{kBankDeposit, kCheck104}));
                EXPECT_EQ(RECONCILER_REGCRITERIA.descText.utf8(), "an");
            })
            .clickItem(v9registers::kDescriptionLimitItem)
            .waitDialog(403)
            .type(std::string(60, 'n'))
            .clickItem(1)
            .then([&] { EXPECT_EQ(RECONCILER_REGCRITERIA.descText.size(), 41u); });
    });
}

// The number and amount limits read their values strictly (the second one
// only for "between"): a text that does not read is named, stays selected,
// and the limit is not changed.
TEST_F(RegisterFind, TheLimitDialogsReadTheirValuesStrictly) {
    // An empty second value means that only the first one is typed. It also decides which field is
    // checked after the alert: item 7 for a single value, item 9 for the second value of a
    // "between".
    struct Case {
        DialogItemIndex limit;
        SmallInt comparison;  // pop-up item: 4 "between"
        const char* first;
        const char* second;   // typed after a Tab for "between"
        std::string message;
    };
    std::vector<Case> cases;
    // Each text starts out like a number but must not be read in part: misplaced commas, three
    // decimals, a double sign, an exponent, a value too large for 32 bits, a hexadecimal prefix
    // and trailing letters.
    for (const char* bad : {"1,2,3", "12.345", "--1", "1e5", "99999999999", "0x10", "12abc"}) {
        cases.push_back({v9registers::kNumberLimitItem, 1, bad, "",
                         "The check number \"" + std::string(bad) +
                             "\" is not a whole number.  Please type a number such as 1042."});
        // The first value is good and the second bad, which shows that the second is read too and
        // that the good one is not stored on its own.
        cases.push_back({v9registers::kAmountLimitItem, 4, "25.00", bad,
                         "The amount \"" + std::string(bad) +
                             "\" is not an amount of money.  Please type an amount such as 1,250.00."});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + " " + c.first + " " + c.second);
        V9REGISTERS_INITCRITERIA();
        run([&] {
            user.clickItem(c.limit).waitDialog(403).popup(5, c.comparison).type(c.first);
            if (*c.second) user.key("tab").type(c.second);
            user.clickItem(1).waitAlert().then([&] { EXPECT_EQ(lastAlertText(), c.message); }).alertButton(1)
                .expectDialog(403).expectItemText(*c.second ? 9 : 7, *c.second ? c.second : c.first).clickItem(2)
                .then([&] {
                    EXPECT_EQ(Packed(RECONCILER_REGCRITERIA.number1), 0);
                    // Still 0 although 25.00 was readable: nothing is stored until every value the
                    // comparison needs has been read.
                    EXPECT_EQ(Packed(RECONCILER_REGCRITERIA.amount1), 0);
                    EXPECT_FALSE(RECONCILER_LIMITED());
                });
        });
    }
}

// Find through its dialog and again with command-G: the match becomes the
// first visible row when the list can scroll that far, and is selected on
// the last page without scrolling past the maximum; a repeated find with no
// further match beeps and keeps the selection; a find with no match says so.
TEST_F(RegisterFind, FindSelectsTheMatchAndFindAgainContinuesFromIt) {
    // The beep counter keeps running across tests, so the checks below compare with its value at
    // the start and not with zero.
    const int beeps = platform::BeepCount();
    run([&] {
        // Scroll maximum 2 (14 entries, 12 rows).
        user.key("cmd-f").waitDialog(401).clickItem(4).clickItem(16).type("ann").then([] {
            platform::WriteScreenPNG(testsupport::ScreensFolder("registers") + "/find-dialog.png");
        }).clickItem(1).then(
            expectSelection(1, 1));  // "Ann Able", entry 1
        // Repeating the search does not wrap round to the same entry: with no further "ann" it
        // beeps and leaves the selection where it was.
        user.key("cmd-g").then(expectSelection(1, 1)).then([&] {
            EXPECT_EQ(platform::BeepCount(), beeps + 1) << "no second \"ann\"";
        });
        // The dialog comes back with the last search filled in. Clicking item 4 unticks the
        // description, since criteria that are on must all match and "ann" would rule out check
        // 104. Entry 9 cannot become the top row because the list scrolls no further than 2, so it
        // is selected in row 9 - 2 + 1 = 8.
        user.key("cmd-f").waitDialog(401).expectItemValue(4, 1).expectItemText(16, "ann").clickItem(4).clickItem(6)
            .clickItem(18).type("104").clickItem(1).then(expectSelection(8, 2));  // check 104: entry 9, last page
        // From the selection on: the next paper check above 102 after 104.
        user.key("cmd-f").waitDialog(401).popup(12, 3).type("102").clickItem(28)
            .clickItem(1).then(expectSelection(10, 2));  // check 105, entry 11
        // The search goes on after entry 11 and passes over entry 12, whose negative number is not
        // above 102, to entry 13: row 12 with top 2.
        user.key("cmd-g").then(expectSelection(12, 2));  // check 106, the last entry
        user.key("cmd-g").then(expectSelection(12, 2)).then([&] { EXPECT_EQ(platform::BeepCount(), beeps + 2); });
        // Item 6 unticks the number and item 7 ticks the amount. A search started from the dialog
        // reports failure with an alert, where command-G only beeps, and the selection on entry 13
        // survives it.
        user.key("cmd-f").waitDialog(401).clickItem(6).clickItem(7).clickItem(21).type("1,234.56").clickItem(1)
            .waitAlert().then([] {
                EXPECT_EQ(lastAlertText(), "Sorry, nothing was found that matched what you searched for.");
            }).alertButton(1).then(expectSelection(12, 2));
    });
    // The criterion is kept even though it found nothing. The comma in 1,234.56 is a valid
    // thousands separator, so the text reads as 123456 cents.
    EXPECT_EQ(Packed(RECONCILER_THEFIND.amount1), 123456);
}

// A criterion that is on needs a value that reads: a whole number, an
// amount of money, a date on the calendar as MM/DD/YY; a value typed beside
// a criterion that is off must read too. Otherwise the dialog says so and
// stays open.
TEST_F(RegisterFind, TheFindDialogRefusesMissingValuesAndUnreadableDates) {
    struct Case {
        const char* what;
        // The item of the check box to tick and the item of the field beside it. Box 0 ticks
        // nothing, for the cases where a value is typed beside a criterion that is off.
        DialogItemIndex box, field;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"empty description", 4, 16, "",
         "Please type in a description to search for, or uncheck the \"Description\" box."},
        {"empty memo", 5, 17, "", "Please type in a memo to search for, or uncheck the \"Memo\" box."},
        {"empty number", 6, 18, "",
         "Please type in a check number to search for, or uncheck the \"Check Number\" box."},
        {"empty amount", 7, 21, "", "Please type in an amount to search for, or uncheck the \"Amount\" box."},
        {"empty date", 8, 24, "", "Please type in a date to search for, or uncheck the \"Date\" box."},
        {"unreadable date", 8, 24, "January 5", "I don't understand your date entry.  Please use the MM/DD/YY format."},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Numbers and amounts are read strictly, never cut, wrapped or zeroed.
    static const std::vector<std::string> kMessages = [] {
        // The cases hold plain pointers into these strings, so the vector is static and is not
        // changed once built; adding to it later could move the strings and leave the pointers
        // dangling.
        std::vector<std::string> m;
        for (const char* t : {"1,2,3", "12.345", "--1", "1e5", "99999999999", "0x10", "12abc"})
            m.push_back("The check number \"" + std::string(t) +
                        "\" is not a whole number.  Please type a number such as 1042.");
        for (const char* t : {"1,2,3", "12.345", "--1", "1e5", "99999999999", "0x10", "12abc"})
            m.push_back("The amount \"" + std::string(t) +
                        "\" is not an amount of money.  Please type an amount such as 1,250.00.");
        return m;
    }();
    const char* const kBad[] = {"1,2,3", "12.345", "--1", "1e5", "99999999999", "0x10", "12abc"};
    // The messages for numbers come first (0 to 6) and those for amounts after them (7 to 13), so
    // "12.345" at i = 1 uses messages 1 and 8. The texts here and in the two loops above must keep
    // the same order and count.
    for (std::size_t i = 0; i < 7; ++i) {
        all.push_back({"number", 6, 18, kBad[i], kMessages[i].c_str()});
        all.push_back({"amount", 7, 21, kBad[i], kMessages[7 + i].c_str()});
    }
    // These have the right MM/DD/YY shape but name no real day, so checking the pattern alone
    // would let them through.
    for (const char* date : {"02/30/26", "13/01/26", "00/10/26"})
        all.push_back({"date off the calendar", 8, 24, date,
                       "I don't understand your date entry.  Please use the MM/DD/YY format."});
    // A value that does not read beside a box that is not ticked (box 0: left
    // as it is) is named too, never passed over for the first entry.
    all.push_back({"unticked date", 0, 24, "99/99/99",
                   "The \"Date\" box is not ticked, and \"99/99/99\" beside it cannot be read.  Please tick the box "
                   "to find by it, or clear the field."});
    all.push_back({"unticked amount", 0, 21, "12abc",
                   "The \"Amount\" box is not ticked, and \"12abc\" beside it cannot be read.  Please tick the box "
                   "to find by it, or clear the field."});
    for (const Case& c : all) {
        SCOPED_TRACE(std::string(c.what) + " " + c.typed);
        V9REGISTERS_INITCRITERIA();
        run([&] {
            user.key("cmd-f").waitDialog(401);
            // A click toggles the box, so this depends on the reset above having left every
            // criterion off.
            if (c.box) user.clickItem(c.box);
            user.clickItem(c.field).type(c.typed).clickItem(1)
                .waitAlert().then([&] { EXPECT_EQ(lastAlertText(), c.message); }).alertButton(1)
                .expectDialog(401).clickItem(2).then(expectSelection(0, 2));
        });
    }
}

// ---- Criteria kept in "Pay Defaults" -------------------------------------------------------------

class FinderPrefs : public RegisterWindowFixture {
protected:
    // Get1Resource looks only in the current resource file, so the fork must stay open until the
    // resource is gone. RemoveResource takes it out of the file's map but does not free its
    // memory, hence the DisposeHandle. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    void removePrefs(SmallInt id) {
        newprefs::PayDefaultsFork fork;
        ASSERT_TRUE(fork.ok());
        Handle h = Get1Resource(FourCC("Fpfs"), id);
        ASSERT_NE(h, nullptr);
        RemoveResource(h);
        DisposeHandle(h);
    }
    // Changes fields in both halves, the view options and the find. 0x01020304 has four different
    // bytes, so a wrong byte order cannot go unnoticed, and 0xF0000001 has its top bit set, which
    // checks that a date survives as an unsigned value.
    static void setNonDefault() {
        V9REGISTERS_INITCRITERIA();
        RECONCILER_REGCRITERIA.hideDeposits = true;
        RECONCILER_REGCRITERIA.amountWord = Word(kBetween);
        RECONCILER_REGCRITERIA.amount2 = 0x01020304;
        RECONCILER_REGCRITERIA.memoText = PStr<41>("rent");
        RECONCILER_THEFIND.dateWord = Word(kLess);
        RECONCILER_THEFIND.date1 = 0xF0000001;
        RECONCILER_THEFIND.descText = PStr<32>("fee");
    }
};

TEST_F(FinderPrefs, SavedCriteriaComeBackAndAMissingHalfResetsBoth) {
    struct Case {
        const char* what;
        SmallInt removed;  // 0: none
        bool kept;
    };
    // Resource 128 holds the view options and 129 the find criteria. Losing either one must reset
    // both, so that a half-saved state is never mixed with defaults.
    const Case cases[] = {{"both there", 0, true}, {"view options missing", 128, false}, {"find missing", 129, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setNonDefault();
        V9REGISTERS_SAVEFINDERPREFS();
        if (c.removed) removePrefs(c.removed);
        // Clears the values from memory, so whatever is found after loading can only have come
        // from storage.
        V9REGISTERS_INITCRITERIA();
        RECONCILER_REGCRITERIA.voidsOnly = true;  // what was in memory does not count
        V9REGISTERS_GETFINDERPREFS();
        EXPECT_EQ(RECONCILER_REGCRITERIA.hideDeposits, c.kept);
        EXPECT_FALSE(RECONCILER_REGCRITERIA.voidsOnly);
        EXPECT_EQ(Packed(RECONCILER_REGCRITERIA.amount2), c.kept ? 0x01020304 : 0);
        EXPECT_EQ(RECONCILER_REGCRITERIA.memoText.utf8(), c.kept ? "rent" : "");
        EXPECT_EQ(Packed(RECONCILER_THEFIND.date1), c.kept ? 0xF0000001u : 0u);
        EXPECT_EQ(RECONCILER_THEFIND.descText.utf8(), c.kept ? "fee" : "");
        // Word(kLess) is 1 | 4 = 5 when the criteria were kept; otherwise the default 2, which is
        // switched off.
        EXPECT_EQ(Packed(RECONCILER_THEFIND.dateWord), c.kept ? Word(kLess) : 2);
    }
}

TEST_F(FinderPrefs, AreStoredBigEndianUnderTheirNames) {
    setNonDefault();
    V9REGISTERS_SAVEFINDERPREFS();
    // Opened after saving and kept open for the whole loop, because Get1Resource searches the
    // current resource file.
    newprefs::PayDefaultsFork fork;
    ASSERT_TRUE(fork.ok());
    struct Case {
        SmallInt id;
        const char* name;
        Size size;
        std::size_t offset;
        uint32_t value;
    };
    // The offsets are where the first byte of amount2 (in 128) and of the find's date1 (in 129)
    // must lie. Adding, resizing or reordering fields in either record moves them and makes
    // criteria already stored unreadable.
    const Case cases[] = {{128, "Finder Prefs A", 136, 14, 0x01020304}, {129, "Finder Prefs B", 152, 134, 0xF0000001}};
    for (const Case& c : cases) {
        Handle h = Get1Resource(FourCC("Fpfs"), c.id);
        ASSERT_NE(h, nullptr) << c.id;
        Str255 name;
        ResType type = 0;
        ResID id = 0;
        GetResInfo(h, &id, &type, name);
        EXPECT_EQ(name.utf8(), c.name);
        EXPECT_EQ(GetHandleSize(h), c.size);
        const auto* b = reinterpret_cast<const uint8_t*>(*h) + c.offset;
        // The value is put together byte by byte, so the check does not depend on the byte order
        // of the machine running it: 01 02 03 04 gives 0x01020304, where a little-endian store
        // would give 0x04030201. The casts come before the shifts because 0xF0 << 24 does not fit
        // a signed int.
        EXPECT_EQ(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3], c.value);
    }
}

}  // namespace
