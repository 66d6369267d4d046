// The Foresight Financials journals of the sample company's pay run and of
// its liability checks, read back: every check's lines balance, each amount
// is on the account its link names, exported checks are marked and left out
// of the next export, void checks never go out, and an unbalanced check
// leaves no file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ledgers/NewUtilsRegisters.h"
#include "links/ForesightLink.h"
#include "links/PostingDrivers.h"
#include "tests/links/ZarbJournalFixture.h"

namespace {

using journaltest::Sides;

// The code ends at the first tab and later tabs do not matter: "1\t2\t3" gives "1". Text without a
// tab is taken whole, and a leading tab gives an empty code, the same as empty text.
TEST(ForesightJournal, TheAccountCodeIsTheTextBeforeTheFirstTab) {
    const struct {
        const char* account;
        const char* code;
    } cases[] = {{"1000\tChecking", "1000"}, {"1000", "1000"}, {"\tChecking", ""}, {"", ""}, {"1\t2\t3", "1"}};
    for (const auto& c : cases)
        EXPECT_EQ(FORESIGHTLINK_STRIPFIRSTPART(Str255(c.account)).utf8(), c.code) << c.account;
}

TEST(ForesightJournal, OnlyChecksOfTheDayNotYetExportedAreTaken) {
    const LongWord day = LongWord(platform::MacSeconds(2026, 12, 11, 1, 1, 1));
    // Day is 01:01:01 and later is 23:00:00 of the same date, almost 22 hours apart. The checks
    // carry later while the export asks for day, so the match has to be by calendar day and not by
    // seconds.
    const LongWord later = LongWord(platform::MacSeconds(2026, 12, 11, 23, 0, 0));
    const LongWord nextDay = LongWord(platform::MacSeconds(2026, 12, 12, 1, 1, 1));
    YTDIndexRec fresh{}, exported{};
    fresh.postingDate = exported.postingDate = later;
    exported.reserved20 = LongInt(links::foresight::kExportedBit);
    EXPECT_TRUE(FORESIGHTLINK_FFDLINCLUDETHIS(fresh, day, false));
    // The last argument lets exported checks in again but does not widen the date: a check of 11
    // December stays out of 12 December even when it is true.
    EXPECT_FALSE(FORESIGHTLINK_FFDLINCLUDETHIS(fresh, nextDay, true));
    EXPECT_FALSE(FORESIGHTLINK_FFDLINCLUDETHIS(exported, day, false));
    EXPECT_TRUE(FORESIGHTLINK_FFDLINCLUDETHIS(exported, day, true));
}

// A block of link lines ("code", "debit", "credit") read into sides.
void AddLine(Sides& sides, LongInt& debits, LongInt& credits, const std::vector<std::string>& f) {
    EXPECT_EQ(f.size(), 3u);
    // EXPECT_EQ records the failure but does not end the function, so this return is what keeps
    // f[1] and f[2] from being read on a short line.
    if (f.size() != 3) return;
    const LongInt d = journaltest::Cents(f[1]), c = journaltest::Cents(f[2]);
    // A link line holds its amount on one side only and without a sign: {"1000", "0.00", "25.00"}
    // passes, while amounts on both sides or a negative one fail.
    EXPECT_TRUE(d >= 0 && c >= 0 && (d == 0 || c == 0)) << f[0] << " " << f[1] << " " << f[2];
    // Amounts add up per account, so several links naming the same code share one entry. The test
    // for zero keeps operator[] from creating an entry for a line with nothing on it.
    if (d) sides[f[0]].first += d;
    if (c) sides[f[0]].second += c;
    debits += d;
    credits += c;
}

// The three head lines of both journals.
void ExpectHead(const std::vector<std::vector<std::string>>& lines, const std::string& date) {
    // Four lines are the least a journal can have here: three head lines and EOF. ASSERT leaves
    // only this helper and not its caller, so callers that index further lines check the size
    // again themselves.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], std::vector<std::string>{"K7ExtDef19990331"});
    EXPECT_EQ(lines[1], (std::vector<std::string>{"Date", "Memo"}));
    EXPECT_EQ(lines[2], (std::vector<std::string>{date, "Zeruvu Payroll Batch Date " + date}));
    EXPECT_EQ(lines.back(), std::vector<std::string>{"EOF"});
}

// One check block of the per-check layout.
struct CheckBlock {
    // The six fields of the line that opens the block. The tests read the check number from field
    // 0, the date from field 1 and the amount from field 2.
    std::vector<std::string> checkLine;
    Sides sides;
    // Totals in cents over the block's link lines. The check line is not counted in them, so its
    // amount is compared separately.
    LongInt debits = 0, credits = 0;
};

// Reads the file with one flag, open. The first line with text after a blank one, or after the
// head, is a check line and starts a block; the lines after it are link lines of that block; a
// blank line closes it. A block with no link lines still counts as a check.
std::vector<CheckBlock> ReadPerCheck(const std::string& path) {
    const auto lines = journaltest::ReadFields(path);
    ExpectHead(lines, "12/11/2026");
    std::vector<CheckBlock> blocks;
    bool open = false;
    // Starts behind the three head lines and stops before EOF. Writing i + 1 < size() instead of i
    // < size() - 1 matters for an empty file, where the unsigned subtraction would wrap to a huge
    // bound.
    for (std::size_t i = 3; i + 1 < lines.size(); ++i) {
        const auto& f = lines[i];
        // A blank line is read as one empty field, not as no fields.
        if (f.size() == 1 && f[0].empty()) {
            open = false;
            continue;
        }
        if (!open) {
            EXPECT_EQ(f.size(), 6u) << "a check line";
            blocks.push_back({f, {}, 0, 0});
            open = true;
            continue;
        }
        // back() has a block to return because open becomes true only after a push.
        AddLine(blocks.back().sides, blocks.back().debits, blocks.back().credits, f);
    }
    return blocks;
}

class ForesightExport : public journaltest::PostedPayRun {
protected:
    void SetUp() override {
        PostedPayRun::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function only. Without this
        // test the links would be set up on a pay run that was never completed.
        if (HasFatalFailure()) return;
        linkEverything(true);
        list.vRefNum = kVolumeRefNum;
        list.parID = GLOBALVARIABLES_ALTVREFS[1];
        list.name = Str63(kMasterListName);
    }
    bool exportPaychecks(bool perCheck, bool includeExported) {
        // Scripts button 1 for the alert the export shows at its end, so each call of this helper
        // needs its own press. The two dates passed below are equal, which limits the export to
        // the one day.
        user.alertButton(1);
        return FORESIGHTLINK_EXPORTK7V10(list, GLOBALVARIABLES_TODAYSDATE, GLOBALVARIABLES_TODAYSDATE, false, perCheck,
                                         includeExported, Str255(), chain);
    }
    // Drops accounts with nothing on either side, so that a comparison is about accounts that
    // carry money. It does not net: {0, 2500} stays, and so would {500, 500}.
    static Sides withoutZeros(const Sides& s) {
        Sides out;
        for (const auto& [account, sides] : s)
            if (sides.first || sides.second) out[account] = sides;
        return out;
    }

    FSSpec list{};
};

TEST_F(ForesightExport, EachPaycheckReadsBackBalancedOnItsLinkedAccounts) {
    ASSERT_TRUE(exportPaychecks(true, false));
    EXPECT_NE(lastAlertText().find("Payroll records have been exported"), std::string::npos) << lastAlertText();
    const std::string path = payrollFile(links::foresight::kPayrollFile);
    const auto blocks = ReadPerCheck(path);
    const auto checks = daysChecks();
    // The loop below pairs blocks[i] with checks[i], so the counts must agree first. The pairing
    // also requires the journal to list the checks in the order daysChecks gives them.
    ASSERT_EQ(blocks.size(), checks.size());
    std::size_t links = 0;
    for (QBLinkHndl n = chain; n; n = (**n).next) ++links;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(checks[i].first);
        const CheckBlock& b = blocks[i];
        ASSERT_EQ(b.checkLine.size(), 6u);
        EXPECT_EQ(b.checkLine[0], std::to_string(checks[i].second.index.checkNumber));
        EXPECT_EQ(b.checkLine[1], "12/11/2026");
        // Account 1000 is the checking account, and its credit is the net pay. The amount on the
        // check line must be the same figure, which ties the line to the block below it.
        EXPECT_EQ(journaltest::Cents(b.checkLine[2]), expectedSides(checks[i].second)["1000"].second);
        EXPECT_EQ(b.debits, b.credits);
        // Debits equal to credits would also hold for a block of zeros, so the block must carry an
        // amount as well.
        EXPECT_GT(b.debits, 0);
        EXPECT_EQ(withoutZeros(b.sides), expectedSides(checks[i].second));
    }
    // Every link has its line in every block, also with nothing on it.
    const auto lines = journaltest::ReadFields(path);
    // Three head lines, then for each check its check line, one line per link and a blank line,
    // then EOF. With 3 checks and 10 links that is 3 + 3 * 12 + 1 = 40.
    EXPECT_EQ(lines.size(), 3 + checks.size() * (links + 2) + 1);

    // Marked: the next export finds nothing, tells so and leaves the file as it was.
    const std::string first = journaltest::Bytes(path);
    EXPECT_FALSE(exportPaychecks(true, false));
    EXPECT_NE(lastAlertText().find("no records were exported"), std::string::npos) << lastAlertText();
    EXPECT_EQ(journaltest::Bytes(path), first);
    // Asked for, the exported checks go out again.
    EXPECT_TRUE(exportPaychecks(true, true));
    EXPECT_EQ(journaltest::Bytes(path), first);
}

TEST_F(ForesightExport, TheSummaryAddsTheDaysChecksUp) {
    ASSERT_TRUE(exportPaychecks(false, false));
    const auto lines = journaltest::ReadFields(payrollFile(links::foresight::kPayrollFile));
    ExpectHead(lines, "12/11/2026");
    ASSERT_GE(lines.size(), 6u);
    // The summary has a blank line and a column heading after the head, so its account lines start
    // at index 5, not 3.
    EXPECT_EQ(lines[3], std::vector<std::string>{""});
    EXPECT_EQ(lines[4], (std::vector<std::string>{"GL Account Code", "Debit", "Credit"}));
    Sides read, expected;
    LongInt debits = 0, credits = 0;
    for (std::size_t i = 5; i + 1 < lines.size(); ++i) AddLine(read, debits, credits, lines[i]);
    for (const auto& [file, check] : daysChecks())
        for (const auto& [account, sides] : expectedSides(check)) {
            // Debits and credits of an account are added up separately and are not netted against
            // each other.
            expected[account].first += sides.first;
            expected[account].second += sides.second;
        }
    EXPECT_EQ(debits, credits);
    EXPECT_EQ(withoutZeros(read), expected);
}

// One payday of 300 checks of 150,000.00 (gross 45,000,000.00, more than 32
// bits of cents hold): the sample employees salaried at 150,000.00 a check
// every two weeks, their checks of Friday 18 December calculated and posted
// by the pay run's code, then copied with their pay histories to 297
// employees more. The day's summary adds each account up over the 300
// checks in 64 bits: every line is the whole sum.
TEST_F(ForesightExport, TheSummaryOfADayOfThreeHundredLargeChecksAddsUpWhole) {
    // Three checks are posted by the pay run and 297 are copies. 300 checks of 15,000,000 cents
    // make 4,500,000,000, above the 2,147,483,647 that a signed 32-bit number holds.
    constexpr int kChecks = 300;
    // The fixture's pay run is dated 11 December. Moving the date before anything is posted puts
    // the new checks on a day of their own, apart from that pay run's checks.
    GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = LongWord(platform::MacSeconds(2026, 12, 18, 1, 1, 1));
    std::vector<std::string> names;
    for (const char* file : linkstest::kPaidEmployees) {
        // The salary is given for the year: 150,000.00 times the 26 biweekly periods is
        // 3,900,000.00, which the calculation divides back into 150,000.00 a check.
        setSalary(file, 150000.0 * 26, kPayBiweekly);
        open(file);
        if (HasFatalFailure()) return;
        ASSERT_EQ(SETPRINTUNIT_GROSSPAY, 15000000) << file << ": 150,000.00 a check";
        ASSERT_TRUE(SETPRINTUNIT_POSTCHECK()) << file;
        names.push_back(file);
    }
    DISKUTILS_NEWCLOSEFILE();
    // Counting starts at 4 because the three originals are numbers 1 to 3. The index (k - 1) % 3
    // goes through them in turn: 4 copies the first, 5 the second, 6 the third, and so on to 300,
    // so each is copied 99 times.
    for (int k = 4; k <= kChecks; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "Employee, %04d", k);
        copyEmployee(names[std::size_t(k - 1) % 3], name);
        names.push_back(name);
    }
    // The export is given the list file and not these names, so the list has to contain the copies
    // before the export runs.
    rebuildMasterList();
    if (HasFatalFailure()) return;
    user.clear();
    ASSERT_TRUE(exportPaychecks(false, false)) << lastAlertText();
    const auto lines = journaltest::ReadFields(payrollFile(links::foresight::kPayrollFile));
    ExpectHead(lines, "12/18/2026");
    ASSERT_GE(lines.size(), 6u);

    // An amount of the file ("45000000.00") in cents, in 64 bits.
    const auto cents = [](const std::string& text) -> int64_t {
        // Dropping the point turns "45000000.00" into 4500000000, which relies on two decimals in
        // the file. Empty text counts as 0. A minus sign is kept, so a negative amount reaches the
        // sign check below instead of being hidden.
        std::string digits;
        for (char c : text)
            if (c != '.') digits += c;
        return digits.empty() ? 0 : std::stoll(digits);
    };
    using WideSides = std::map<std::string, std::pair<int64_t, int64_t>>;
    WideSides read;
    int64_t debits = 0, credits = 0;
    bool wholeGross = false;
    for (std::size_t i = 5; i + 1 < lines.size(); ++i) {
        ASSERT_EQ(lines[i].size(), 3u);
        const int64_t d = cents(lines[i][1]), c = cents(lines[i][2]);
        EXPECT_TRUE(d >= 0 && c >= 0) << lines[i][0] << " " << lines[i][1] << " " << lines[i][2];
        // The comma joins both additions into one statement under the if. A line with no amounts
        // therefore leaves no entry, which the comparison with shown depends on.
        if (d || c) read[lines[i][0]].first += d, read[lines[i][0]].second += c;
        debits += d;
        credits += c;
        // The map would add up a sum that was split over several lines without showing it.
        // Comparing the text of a single line proves that the gross stands there whole.
        wholeGross = wholeGross || lines[i][1] == "45000000.00";
    }
    // What the pay histories hold for the day, each account netted to one side.
    WideSides expected;
    std::size_t checks = 0;
    for (const std::string& name : names)
        for (const auto& check : history(name.c_str())) {
            // An employee's history also holds checks of other days, and the copies carry the same
            // histories. Only those of 18 December belong in the sums, and their count must come
            // to 300.
            if (!UTILITIES_SAMEDAY(check.index.postingDate, GLOBALVARIABLES_TODAYSDATE)) continue;
            ++checks;
            for (const auto& [account, sides] : expectedSides(check)) {
                expected[account].first += sides.first;
                expected[account].second += sides.second;
            }
        }
    EXPECT_EQ(checks, std::size_t(kChecks));
    WideSides shown;
    for (const auto& [account, sides] : expected)
        if (sides.first != sides.second) {
            // One signed balance per account: {500, 200} becomes {300, 0} and {200, 500} becomes
            // {0, 300}. Accounts whose sides are equal are left out, as read leaves out lines of
            // zeros.
            const int64_t v = sides.first - sides.second;
            shown[account] = v > 0 ? std::make_pair(v, int64_t(0)) : std::make_pair(int64_t(0), -v);
        }
    EXPECT_EQ(read, shown);
    EXPECT_TRUE(wholeGross) << "the wages of the day on one line: 45,000,000.00";
    EXPECT_EQ(debits, credits);
    // Makes sure the day is really too large for 32 bits, otherwise the test would pass without
    // testing the wide sums.
    EXPECT_GT(debits, int64_t(INT32_MAX));
}

TEST_F(ForesightExport, AnUnbalancedPaycheckLeavesNoFileAndMarksNothing) {
    // Without this link the first deduction has no account to go to, so the credits of a paycheck
    // that has it fall short of its debits.
    unlink(kLinkKindDeduction, 0);
    EXPECT_FALSE(exportPaychecks(true, false));
    EXPECT_EQ(platform::ShownAlerts().back().alertID, 552);
    EXPECT_NE(allAlertText().find("does not balance"), std::string::npos) << allAlertText();
    EXPECT_FALSE(std::filesystem::exists(payrollFile(links::foresight::kPayrollFile)));
    EXPECT_FALSE(QUICKBOOKSLINK_QB_EXPORTISVALID);
    // The refusal covers the whole day: checks that balance by themselves must stay unmarked too,
    // or the next export would leave them out.
    for (const auto& [file, check] : daysChecks())
        EXPECT_EQ(uint32_t(check.index.reserved20) & links::foresight::kExportedBit, 0u) << file;
}

TEST_F(ForesightExport, ThePostingDriverWritesTheJournal) {
    // The driver is given no chain, so the links are saved under this name before it runs.
    ASSERT_EQ(links::SaveQBLinks(Str255("Foresight Links"), chain), noErr);
    user.alertButton(1);
    BROVIKLINK_POSTK7PAYROLLV10(GLOBALVARIABLES_TODAYSDATE, GLOBALVARIABLES_TODAYSDATE, Str255(kMasterListName), true,
                                true);
    EXPECT_EQ(ReadPerCheck(payrollFile(links::foresight::kPayrollFile)).size(), daysChecks().size());
    // Saves an empty chain under the same name, so that the links of this test are not left in
    // place.
    links::SaveQBLinks(Str255("Foresight Links"), nullptr);
}

// ---- Liability checks ---------------------------------------------------------------------------

class ForesightLiabilities : public ForesightExport {
protected:
    // A liability check of the pay date: two deductions, an employer
    // contribution and an advance credit; voided, a copy that never goes out.
    void addLiabilityCheck(LongInt number, bool voided) {
        V9Register e{};
        e.number = number;
        e.date = GLOBALVARIABLES_TODAYSDATE;
        e.flags = (LongInt(1) << kRegFlagCheck) | (LongInt(1) << kRegFlagSystemCheck);
        if (voided) e.flags |= LongInt(1) << kRegFlagVoid;
        e.payee = PStr<40>("Internal Revenue Service");
        // Each pair is an item code and its cents. Code 1 is deduction 0, code 2 deduction 1, code
        // -1 employer contribution 0, and -32765 the advance credit. The amounts add up to 30000 +
        // 12000 + 7000 - 2500 = 46500, the amount of the check.
        const LongInt slots[][2] = {{1, 30000}, {2, 12000}, {-1, 7000}, {-32765, -2500}};
        for (int i = 0; i < 4; ++i) {
            e.items[i] = slots[i][0];
            e.itemAmounts[i] = slots[i][1];
            e.amount += slots[i][1];
        }
        // A negative result means the entry was not inserted. The ASSERT returns from this helper
        // only, so the tests look at HasFatalFailure after calling it.
        ASSERT_GE(NEWUTILS_INSERTCHECKENTRY(0, e, false), 0);
    }
    bool exportLiabilities(bool includeExported) {
        user.alertButton(1);
        FSSpec reg{};
        // Only the register's name is filled in; the volume and folder of reg stay zero. The name
        // is carried over as bytes, without converting its characters.
        reg.name = Str63::fromBytes(newutils::CurrentRegisterName().bytes());
        return FORESIGHTLINK_EXPORTK7V10LIABS(reg, GLOBALVARIABLES_TODAYSDATE, GLOBALVARIABLES_TODAYSDATE, false,
                                              includeExported, Str255(), chain);
    }
};

TEST_F(ForesightLiabilities, EachItemIsDebitedToItsLiabilityAndTheBankCredited) {
    addLiabilityCheck(2001, false);
    addLiabilityCheck(2002, true);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(exportLiabilities(false));
    EXPECT_NE(lastAlertText().find("Liability checks have been exported"), std::string::npos) << lastAlertText();
    const std::string path = payrollFile(links::foresight::kLiabilityFile);
    const auto lines = journaltest::ReadFields(path);
    ExpectHead(lines, "12/11/2026");
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[4], (std::vector<std::string>{"GL Account Code", "Debit", "Credit"}));
    Sides read;
    LongInt debits = 0, credits = 0;
    for (std::size_t i = 5; i + 1 < lines.size(); ++i) AddLine(read, debits, credits, lines[i]);
    // One check only (the void one is left out): the items paid off, the
    // advance credit back on its pay line's account, the amount from the bank.
    const Sides expected{{journaltest::Code(kLinkKindDeduction, 0), {30000, 0}},
                         {journaltest::Code(kLinkKindDeduction, 1), {12000, 0}},
                         {journaltest::Code(kLinkKindEmployer, 0, true), {7000, 0}},
                         {journaltest::Code(kLinkKindSummary, 4), {0, 2500}},
                         {"1000", {0, 46500}}};
    EXPECT_EQ(withoutZeros(read), expected);
    EXPECT_EQ(debits, credits);
    // Marked: exported once unless asked for again; the void check never.
    for (const V9Register& e : registerEntries()) {
        const bool marked = (e.flags >> links::foresight::kRegFlagExported) & 1;
        // The register can hold other entries of the sample company, so only the two numbers added
        // here are judged.
        if (e.number == 2001 || e.number == 2002) {
            EXPECT_EQ(marked, e.number == 2001) << e.number;
        }
    }
    const std::string first = journaltest::Bytes(path);
    EXPECT_FALSE(exportLiabilities(false));
    EXPECT_NE(lastAlertText().find("No records were exported"), std::string::npos) << lastAlertText();
    EXPECT_EQ(journaltest::Bytes(path), first);
    EXPECT_TRUE(exportLiabilities(true));
    EXPECT_EQ(journaltest::Bytes(path), first);
}

TEST_F(ForesightLiabilities, AnUnbalancedCheckLeavesNoFileAndMarksNothing) {
    addLiabilityCheck(2001, false);
    if (HasFatalFailure()) return;
    // Item 2 of the check, 120.00, now has no account. The debits come to 370.00 against credits
    // of 490.00.
    unlink(kLinkKindDeduction, 1);
    EXPECT_FALSE(exportLiabilities(false));
    EXPECT_EQ(platform::ShownAlerts().back().alertID, 550);
    EXPECT_FALSE(std::filesystem::exists(payrollFile(links::foresight::kLiabilityFile)));
    for (const V9Register& e : registerEntries()) {
        if (e.number == 2001) {
            EXPECT_FALSE((e.flags >> links::foresight::kRegFlagExported) & 1);
        }
    }
}

TEST_F(ForesightLiabilities, WithoutANetPayLinkNothingIsWrittenAndTheLinkIsNamed) {
    addLiabilityCheck(2001, false);
    if (HasFatalFailure()) return;
    unlink(kLinkKindTotals, 0);
    // Neither a cash account nor a net-pay link; then a cash account alone:
    // the bank line needs the link, so both are refused.
    for (const char* cash : {"", "1000\tChecking"}) {
        SCOPED_TRACE(cash);
        user.alertButton(1);
        FSSpec reg{};
        reg.name = Str63::fromBytes(newutils::CurrentRegisterName().bytes());
        // Calls the export directly because exportLiabilities passes an empty cash account, and
        // this test varies that argument.
        EXPECT_FALSE(FORESIGHTLINK_EXPORTK7V10LIABS(reg, GLOBALVARIABLES_TODAYSDATE, GLOBALVARIABLES_TODAYSDATE, false,
                                                    false, Str255(cash), chain));
        EXPECT_NE(lastAlertText().find("\"Net Pay\" has no link"), std::string::npos) << lastAlertText();
        EXPECT_FALSE(std::filesystem::exists(payrollFile(links::foresight::kLiabilityFile)));
    }
    for (const V9Register& e : registerEntries()) {
        if (e.number == 2001) {
            EXPECT_FALSE((e.flags >> links::foresight::kRegFlagExported) & 1);
        }
    }
}

}  // namespace
