// The Zarb journals: the link amounts of a paycheck, the link-list journal
// of the posting driver and the numbered journal of the older set-up, each
// read back from the file of the sample company's pay run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "links/ExportUpdateUtils.h"
#include "links/PostingDrivers.h"
#include "links/ZarbSupport.h"
#include "platform/Memory.h"
#include "tests/links/LinkChain.h"
#include "tests/links/ZarbJournalFixture.h"

namespace {

using journaltest::Code;
using journaltest::Sides;
using links::journal::Posting;

// Checks two journal formats, first on hand-made pay lines and then on the files exported from a
// posted pay run. The pure tests turn pay lines into link amounts and those into postings. The
// file tests set up account links, script the dialogs, export, read the file back into ReadEntry
// values and compare these with the sides the fixture works out from the pay history. Links,
// options and the next journal number are globals, so they must be set before an export, and the
// links are released in TearDown.
YTDRecord Row(SmallInt kind, SmallInt item, LongInt amount, LongInt flags = 0) {
    YTDRecord r{};
    r.kind = kind;
    r.item = item;
    r.amount = amount;
    r.empFlags = flags;
    return r;
}

using linkstest::Chain;

// The chain has no link for overtime, which is what sends it to a wage link: department 3 has one
// of its own, department 2 falls back to the company's. Employer contributions have two links, one
// for each side.
TEST(ZarbJournalEntries, EachPaycheckLineGoesToItsLinkAndTheEntryBalances) {
    const Chain chain{{kLinkKindTotals, 0, "1000", false},   {kLinkKindTotals, 1, "5001", true},
                      {kLinkKindTotals, 3, "5003", true},    {kLinkKindIncome, 0, "5100", true},
                      {kLinkKindSummary, -1, "5901", true},  {kLinkKindDeduction, 0, "2100", false},
                      {kLinkKindEmployer, 0, "6300", true},  {kLinkKindEmployer, 0, "2300", false}};
    const YTDRecord regular = Row(ytdGeneral, ytdCodeRegular, 100000);
    const YTDRecord overtime = Row(ytdGeneral, ytdCodeOvertime, 15000);
    const YTDRecord income0 = Row(ytdIncome, 0, 20000);
    const YTDRecord federal = Row(ytdDeduction, 0, 12000);
    const YTDRecord employer = Row(ytdEmployer, 0, 6200);
    const struct {
        const char* name;
        std::vector<YTDRecord> rows;
        SmallInt dept;
        std::vector<Posting> entry;
        bool balanced;
    } cases[] = {
        {"a pay line, a deduction and an employer contribution",
         {regular, federal, employer},
         1,
         {{"1000", 0, 88000}, {"5901", 100000, 0}, {"2100", 0, 12000}, {"6300", 6200, 0}, {"2300", 0, 6200}},
         true},
        {"income item 0 goes to its income link, never to the net-pay link",
         {income0},
         1,
         {{"1000", 0, 20000}, {"5100", 20000, 0}},
         true},
        {"a line without a link of its own goes to the department's wage link",
         {overtime},
         3,
         {{"1000", 0, 15000}, {"5003", 15000, 0}},
         true},
        {"else to the company's wage link", {overtime}, 2, {{"1000", 0, 15000}, {"5001", 15000, 0}}, true},
        {"a negative pay line lands on the other side",
         {regular, Row(ytdGeneral, ytdCodeRegular, -30000)},
         1,
         {{"1000", 0, 70000}, {"5901", 70000, 0}},
         true},
        {"lines that move no money on the check are not posted",
         {regular, Row(ytdIncomeNotPaid, 0, 5000), Row(ytdIncome, 0, 7000, LongInt(1) << 11),
          Row(ytdIncome, 0, 9000, LongInt(1) << 15)},
         1,
         {{"1000", 0, 100000}, {"5901", 100000, 0}},
         true},
        {"a deduction without a link unbalances the entry",
         {regular, Row(ytdDeduction, 5, 4000)},
         1,
         {{"1000", 0, 96000}, {"5901", 100000, 0}},
         false},
    };
    // A posting is account, debit, credit, in cents. In the first case the net is 100000 - 12000 =
    // 88000, and the employer's 6200 stands on both sides without touching it: debits 100000 +
    // 6200 equal credits 88000 + 12000 + 6200. In the last case the net drops to 96000 but the
    // 4000 withheld has no account, so debits stay 4000 ahead.
    for (const auto& c : cases) {
        const auto amounts = links::journal::LinkAmounts(c.rows, chain.head, c.dept);
        const std::vector<Posting> entry = links::zarb::PaycheckEntry(amounts, chain.head, "1000");
        EXPECT_EQ(entry, c.entry) << c.name;
        EXPECT_EQ(links::journal::Debits(entry) == links::journal::Credits(entry), c.balanced) << c.name;
    }
}

TEST(ZarbJournalEntries, AccountsOfTheOlderJournalAreTheirDigits) {
    EXPECT_EQ(links::zarb::DigitsOnly("1-2000 Cash"), "12000");
    EXPECT_EQ(links::zarb::DigitsOnly("Cash"), "");
    // The arguments are debits, then credits, in cents: 800 - 500 = 300 reads as $ 3.00, and the
    // larger side is named first.
    EXPECT_EQ(links::journal::DifferenceText(500, 800), "(credits exceed debits by $ 3.00).");
    EXPECT_EQ(links::journal::DifferenceText(900, 800), "(debits exceed credits by $ 1.00).");
}

// One entry of a journal file as read back.
struct ReadEntry {
    std::string journal, date, memo;
    // Amounts are summed by account, so several lines on one account compare as one total whatever
    // their order.
    Sides sides;
    LongInt debits = 0, credits = 0;
};

// The link-list journal: a header, then entries that each begin with a line
// carrying the date. Amount fields must be plain or empty.
std::vector<ReadEntry> ReadLinkListJournal(const std::string& path) {
    const auto lines = journaltest::ReadFields(path);
    std::vector<ReadEntry> entries;
    EXPECT_FALSE(lines.empty());
    // An EXPECT does not end the function, so an empty file has to return here before its first
    // line is read.
    if (lines.empty()) return entries;
    EXPECT_EQ(lines[0], (std::vector<std::string>{"Journal", "Date", "Memo", "Account", "Debit", "Credit", "Job"}));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto& f = lines[i];
        EXPECT_EQ(f.size(), 7u) << i;
        // A line with the wrong number of fields is reported and skipped, which keeps the indexes
        // up to f[5] in range.
        if (f.size() != 7) continue;
        // Only the first line of an entry carries the date. Lines with an empty date belong to the
        // entry opened last.
        if (!f[1].empty()) entries.push_back({f[0], f[1], f[2], {}, 0, 0});
        EXPECT_FALSE(entries.empty());
        // Guards back() against a file whose first line after the header has no date.
        if (entries.empty()) continue;
        const LongInt d = journaltest::Cents(f[4]), c = journaltest::Cents(f[5]);
        // Exactly one side may hold an amount. An empty field counts as 0, and a malformed one
        // comes back as -999999999, which the sign test catches.
        EXPECT_TRUE(d >= 0 && c >= 0 && (d == 0) != (c == 0)) << f[3] << " " << f[4] << " " << f[5];
        entries.back().sides[f[3]].first += d;
        entries.back().sides[f[3]].second += c;
        entries.back().debits += d;
        entries.back().credits += c;
    }
    return entries;
}

class ZarbJournal : public journaltest::PostedPayRun {
protected:
    void TearDown() override {
        // The downloaded links hang on a global and would otherwise reach the next test. Killing
        // them also suits the tests that never made such links.
        EXPORTUPDATEUTILS_KILLLINKS();
        PostedPayRun::TearDown();
    }
    bool exportLinkList() {
        // Queued before the call because the export ends by showing an alert, with the import
        // advice or the refusal.
        user.alertButton(1);
        return ZARBSUPPORT_EXPORTZARBPAYROLL(Str255(kMasterListName), GLOBALVARIABLES_TODAYSDATE,
                                             GLOBALVARIABLES_TODAYSDATE, false, Str255("1000"), chain);
    }
};

TEST_F(ZarbJournal, ThePayRunReadsBackBalancedWithTheLinkedAccounts) {
    linkEverything(false);
    const struct {
        SmallInt target;
        const char* file;
    } targets[] = {{7, links::zarb::kZarbFile}, {6, links::zarb::kQBAccountsFile}};
    for (const auto& t : targets) {
        SCOPED_TRACE(t.file);
        // The link target chooses the file written; the entries expected in it are the same for
        // both targets.
        GLOBALVARIABLES_MENULINKTO = t.target;
        ASSERT_TRUE(exportLinkList());
        EXPECT_NE(lastAlertText().find(std::string("import the file \"") + t.file), std::string::npos)
            << lastAlertText();
        const auto entries = ReadLinkListJournal(payrollFile(t.file));
        const auto checks = daysChecks();
        // Entries and checks are paired by position below, so a differing count must end the test.
        ASSERT_EQ(entries.size(), checks.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(checks[i].first);
            EXPECT_EQ(entries[i].debits, entries[i].credits);
            EXPECT_EQ(entries[i].date, "12/11/2026");
            EXPECT_EQ(entries[i].sides, expectedSides(checks[i].second));
            // Two empty sides would balance as well; this makes sure money was posted.
            EXPECT_GT(entries[i].debits, 0);
        }
    }
}

TEST_F(ZarbJournal, AnUnbalancedPaycheckRefusesTheExportAndLeavesNoFile) {
    linkEverything(false);
    // The amount withheld still lowers the net credited to the bank but is credited nowhere
    // itself, so the alert must say that debits exceed credits.
    unlink(kLinkKindDeduction, 0);
    GLOBALVARIABLES_MENULINKTO = 7;
    const std::string path = payrollFile(links::zarb::kZarbFile);
    EXPECT_FALSE(exportLinkList());
    EXPECT_NE(lastAlertText().find("does not balance"), std::string::npos) << lastAlertText();
    EXPECT_NE(lastAlertText().find("(debits exceed credits by $ "), std::string::npos) << lastAlertText();
    EXPECT_NE(lastAlertText().find("dated 12/11/2026"), std::string::npos) << lastAlertText();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(QUICKBOOKSLINK_QB_EXPORTISVALID);
    // An export made before stays as it was.
    linkEverything(false);
    ASSERT_TRUE(exportLinkList());
    // The good file is kept byte by byte, so that even a rewrite with other content by the refused
    // export would show.
    const std::string good = journaltest::Bytes(path);
    unlink(kLinkKindDeduction, 0);
    EXPECT_FALSE(exportLinkList());
    EXPECT_EQ(journaltest::Bytes(path), good);
}

TEST_F(ZarbJournal, ThePostingDriverWritesTheJournal) {
    GLOBALVARIABLES_MENULINKTO = 7;
    linkEverything(false);
    // The driver is not handed the chain. It has to find the links in the link file of target 7,
    // so they are saved first.
    ASSERT_EQ(links::SaveQBLinks(links::PostingLinkFile(7), chain), noErr);
    user.alertButton(1);
    EXPECT_TRUE(BROVIKLINK_POSTQBPAYROLL(GLOBALVARIABLES_TODAYSDATE, GLOBALVARIABLES_TODAYSDATE,
                                         Str255(kMasterListName)));
    const auto entries = ReadLinkListJournal(payrollFile(links::zarb::kZarbFile));
    EXPECT_EQ(entries.size(), daysChecks().size());
    // Saves an empty chain over the links made for this test.
    links::SaveQBLinks(links::PostingLinkFile(7), nullptr);
}

// ---- The older set-up's numbered journal --------------------------------------------------------

// The downloaded links of a Zarb format file: the credit account first
// (AccountName), the debit account second (CategoryName), names after the number.
void Download(SmallInt kind, SmallInt index, const std::string& credit, const std::string& debit) {
    auto h = reinterpret_cast<AltQIFInMemHndl>(NewHandleClear(sizeof(AltQIFInMemRec)));
    (**h).AccountName = PStr<32>(credit);
    (**h).CategoryName = PStr<32>(debit);
    (**h).VariableKind = Byte(kind);
    (**h).VariableIndex = index;
    (**h).next = nullptr;
    // Walks the address of each link field, so an empty chain and the end of a longer one are
    // handled alike. The global chain owns the new handle, and links keep the order in which they
    // were added.
    AltQIFInMemHndl* p = &EXPORTUPDATEUTILS_FIRSTLINKMATCH;
    while (*p) p = &(***p).next;
    *p = h;
}

// The numbered journal: entries separated by an empty line, one more empty line at the end.
std::vector<ReadEntry> ReadNumberedJournal(const std::string& path) {
    const auto lines = journaltest::ReadFields(path);
    std::vector<ReadEntry> entries;
    // False before the first line of an entry. An empty line closes the entry, and the next filled
    // line opens a new one.
    bool open = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& f = lines[i];
        // An empty line reads as a single empty field, not as no fields.
        if (f.size() == 1 && f[0].empty()) {
            open = false;
            continue;
        }
        EXPECT_EQ(f.size(), 7u) << i;
        if (f.size() != 7) continue;
        if (!open) entries.push_back({f[0], f[1], f[2], {}, 0, 0});
        open = true;
        // Every line repeats the number of its entry, so a change without an empty line between is
        // an error.
        EXPECT_EQ(f[0], entries.back().journal) << "one journal number per entry";
        const LongInt d = journaltest::Cents(f[4]), c = journaltest::Cents(f[5]);
        EXPECT_TRUE(d >= 0 && c >= 0 && (d == 0) != (c == 0)) << f[3] << " " << f[4] << " " << f[5];
        entries.back().sides[f[3]].first += d;
        entries.back().sides[f[3]].second += c;
        entries.back().debits += d;
        entries.back().credits += c;
    }
    // The last entry's own empty line and the extra one at the end must both be there.
    if (lines.size() >= 2) {
        EXPECT_EQ(lines[lines.size() - 1], std::vector<std::string>{""});
        EXPECT_EQ(lines[lines.size() - 2], std::vector<std::string>{""});
    }
    return entries;
}

class ZarbOlderJournal : public ZarbJournal {
protected:
    void SetUp() override {
        ZarbJournal::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // asked for here before its results are used.
        if (HasFatalFailure()) return;
        // Download appends, so links left in the global chain would come before these.
        EXPORTUPDATEUTILS_KILLLINKS();
        for (SmallInt i = 0; i < 20; ++i) {
            // The names after the numbers hold no digits, so "5100-Pay" still comes down to
            // account 5100, the one expectedSides names.
            Download(ytdIncome, i, "<NA>", Code(kLinkKindIncome, i) + "-Pay");
            Download(ytdDeduction, i, Code(kLinkKindDeduction, i) + "-Withheld", "<NA>");
            Download(ytdEmployer, i, Code(kLinkKindEmployer, i, true) + "-Owed", Code(kLinkKindEmployer, i) + "-Cost");
        }
        // Pay codes 1 to 6 map to summary indexes -1 to 4, as in expectedSides: regular pay, code
        // 1, gets index -1 and account 5900 - 1 = 5899.
        for (SmallInt c = 1; c <= 6; ++c) Download(ytdGeneral, c, "", Code(kLinkKindSummary, SmallInt(c - 2)));
        EXPORTUPDATEUTILS_THEZARBBLOCK = ZarbLinkRec{};
        // Comes down to 1000 once only its digits are kept, the bank account that expectedSides
        // credits with the net.
        EXPORTUPDATEUTILS_THEZARBBLOCK.bankAccount = PStr<32>("1-000 Checking");
        EXPORTUPDATEUTILS_THEZARBBLOCK.options = kZarbNameInMemo;
        EXPORTUPDATEUTILS_OVERRIDEDATE = false;
        list.vRefNum = kVolumeRefNum;
        list.parID = GLOBALVARIABLES_ALTVREFS[1];
        list.name = Str63(kMasterListName);
        path = payrollFile("December Export.Zarb");
    }
    bool dump(bool alertAfter = false) {
        // The answers must be queued before the export runs. An alert button is added only where a
        // refusal is expected.
        user.answerSave(path);
        if (alertAfter) user.alertButton(1);
        return EXPORTUPDATEUTILS_DUMPZARB(list, GLOBALVARIABLES_TODAYSDATE);
    }

    FSSpec list{};
    std::string path;
};

TEST_F(ZarbOlderJournal, EveryEntryBalancesAndTwoExportsNumberOnFromEachOther) {
    // The export numbers its entries from here and leaves the next free number behind: three
    // checks take 100, 101 and 102 and leave 103 for the second export.
    NEWPREFS_FIRSTZARBNUMBER = 100;
    ASSERT_TRUE(dump());
    const auto checks = daysChecks();
    auto entries = ReadNumberedJournal(path);
    ASSERT_EQ(entries.size(), checks.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(checks[i].first);
        EXPECT_EQ(entries[i].journal, std::to_string(100 + i));
        EXPECT_EQ(entries[i].date, "12/11/2026");
        EXPECT_EQ(entries[i].debits, entries[i].credits);
        EXPECT_EQ(entries[i].sides, expectedSides(checks[i].second));
    }
    EXPECT_EQ(entries[0].memo, "James Carter");
    EXPECT_EQ(NEWPREFS_FIRSTZARBNUMBER, LongInt(100 + checks.size()));

    ASSERT_TRUE(dump());
    entries = ReadNumberedJournal(path);
    // The count is that of one export, so the second one replaced the file and did not add to it.
    ASSERT_EQ(entries.size(), checks.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].journal, std::to_string(100 + checks.size() + i));
}

TEST_F(ZarbOlderJournal, TheFirstNumberIsAskedForOnce) {
    // -1 stands for a number not yet asked for, which makes the export open the dialog.
    NEWPREFS_FIRSTZARBNUMBER = -1;
    // OK on the empty field is refused; then a number is typed.
    user.waitDialog(353).clickItem(1).alertButton(1).type("500").clickItem(1);
    ASSERT_TRUE(dump());
    const auto entries = ReadNumberedJournal(path);
    ASSERT_FALSE(entries.empty());
    // The typed number goes straight to the first entry.
    EXPECT_EQ(entries[0].journal, "500");
    // Cancelled, nothing is written.
    std::filesystem::remove(path);
    NEWPREFS_FIRSTZARBNUMBER = -1;
    user.clear();
    user.waitDialog(353).clickItem(2);
    // Called directly, because dump would also queue a save answer that a cancelled number dialog
    // leaves unused.
    EXPECT_FALSE(EXPORTUPDATEUTILS_DUMPZARB(list, GLOBALVARIABLES_TODAYSDATE));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(NEWPREFS_FIRSTZARBNUMBER, -1);
}

// The first number as typed: a whole number from 1 to 99999999. Anything
// else is named, the dialog stays with the text selected, and Cancel then
// leaves the number unasked.
TEST_F(ZarbOlderJournal, TheFirstNumberIsReadStrictly) {
    // Blank text, separators, a fraction, signs, an exponent, a value too large, a hexadecimal
    // prefix, trailing letters and zero, which lies just below the range.
    const char* const kRefused[] = {" ", "1,2,3", "12.345", "-5", "--1", "1e5", "99999999999", "0x10", "12abc", "0"};
    for (const char* typed : kRefused) {
        SCOPED_TRACE(typed);
        NEWPREFS_FIRSTZARBNUMBER = -1;
        user.clear();
        // Types the text, presses OK, dismisses the alert, checks that field 4 still holds the
        // text and then cancels.
        user.waitDialog(353).type(typed).clickItem(1).alertButton(1).expectItemText(4, typed).clickItem(2);
        EXPECT_FALSE(EXPORTUPDATEUTILS_RETURNFIRSTZARB());
        // The script is used up only if the dialog stayed open after the refusal and took the
        // Cancel.
        EXPECT_TRUE(user.finished());
        ASSERT_NE(user.lastAlert(), nullptr);
        EXPECT_EQ(user.lastAlert()->texts.front(),
                  "The first journal entry number must be a whole number from 1 to 99999999.");
        EXPECT_EQ(NEWPREFS_FIRSTZARBNUMBER, -1);
    }
    user.clear();
    // Blanks around the number are accepted, and the upper limit itself is allowed.
    user.waitDialog(353).type(" 99999999 ").clickItem(1);
    EXPECT_TRUE(EXPORTUPDATEUTILS_RETURNFIRSTZARB());
    EXPECT_EQ(NEWPREFS_FIRSTZARBNUMBER, 99999999);
}

TEST_F(ZarbOlderJournal, LinesWithoutALinkUseTheSettingsAccountsOrRefuseTheExport) {
    NEWPREFS_FIRSTZARBNUMBER = 1;
    // Removes the links made in SetUp, so each line has to fall back on the accounts of the
    // settings.
    EXPORTUPDATEUTILS_KILLLINKS();
    // Without any link and without the settings' deduction accounts the entries cannot balance.
    EXPORTUPDATEUTILS_THEZARBBLOCK.incomeDebit = PStr<32>("5000");
    EXPORTUPDATEUTILS_THEZARBBLOCK.employerDebit = PStr<32>("6000");
    EXPORTUPDATEUTILS_THEZARBBLOCK.employerCredit = PStr<32>("2200");
    // The deduction account is still empty here, so the amounts withheld lower the net without
    // being credited. The extra button dismisses the refusal.
    EXPECT_FALSE(dump(true));
    EXPECT_NE(lastAlertText().find("does not balance"), std::string::npos) << lastAlertText();
    EXPECT_FALSE(std::filesystem::exists(path));
    // A refused export must not use up journal numbers.
    EXPECT_EQ(NEWPREFS_FIRSTZARBNUMBER, 1);
    // With them every entry balances on the settings' accounts.
    EXPORTUPDATEUTILS_THEZARBBLOCK.deductionCredit = PStr<32>("2-100");
    ASSERT_TRUE(dump());
    for (const ReadEntry& e : ReadNumberedJournal(path)) {
        EXPECT_EQ(e.debits, e.credits);
        // Accounts appear in the file as digits only: "2-100" from the settings is read back as
        // 2100.
        for (const auto& [account, sides] : e.sides)
            EXPECT_TRUE(account == "1000" || account == "5000" || account == "6000" || account == "2200" ||
                        account == "2100")
                << account;
    }
}

}  // namespace
