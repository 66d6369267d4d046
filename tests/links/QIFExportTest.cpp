// The QIF export of a day's paychecks and liability checks: the splits of a
// check, and the files of the sample company's pay run read back by an
// independent QIF reader (the Finance::QIF module of Perl).
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <locale>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "links/IIFExport.h"
#include "links/QIFExport.h"
#include "platform/Dialogs.h"
#include "platform/UnwrittenFiles.h"
#include "tests/links/LinkChain.h"
#include "tests/links/QIFReader.h"
#include "tests/links/PostedPayRunFixture.h"
#include "ui/Utilities.h"

namespace {

using links::qif::CheckSplits;
using links::qif::Split;

using linkstest::Chain;

// Fields not given here stay zero. Amounts are in cents, so 100000 is 1000.00.
YTDRecord Row(SmallInt kind, SmallInt item, LongInt amount, LongInt flags = 0) {
    YTDRecord r{};
    r.kind = kind;
    r.item = item;
    r.amount = amount;
    r.empFlags = flags;
    return r;
}

// Splits carry the sign of the bank account: wages are negative, withheld amounts positive, and
// the total is the net pay as a negative number. For the first case that is -100000 + 10000 =
// -90000.
TEST(QIFSplits, PaychecksGiveBalancedSplitsOrSayWhyNot) {
    const YTDRecord regular = Row(ytdGeneral, ytdCodeRegular, 100000);
    const YTDRecord federal = Row(ytdDeduction, 0, 10000);
    const YTDRecord bonus = Row(ytdIncome, 3, 20000);
    const YTDRecord employer = Row(ytdEmployer, 0, 6200);
    // The flag bits of this row and the next keep them out of the net. The fourth case holds both,
    // and its total stays at the wages alone.
    const YTDRecord notInNet = Row(ytdIncome, 4, 5000, LongInt(1) << 15);
    const YTDRecord paidOutside = Row(ytdIncome, 5, 7000, LongInt(1) << 11);
    const struct {
        const char* name;
        std::vector<YTDRecord> rows;
        // The index of the totals link that takes the wages. In the chain below, 1 is "Wages" and
        // 3 is "Shop Wages".
        SmallInt deptLinkIndex;
        LongInt total;
        std::vector<Split> splits;
        bool balanced;
    } cases[] = {
        {"wages and a withheld deduction", {regular, federal}, 1, -90000,
         {{"Wages", -100000}, {"Federal Withholding", 10000}}, true},
        {"the department's wage link before the company's", {regular, federal}, 3, -90000,
         {{"Shop Wages", -100000}, {"Federal Withholding", 10000}}, true},
        {"an income with a link of its own", {regular, bonus, federal}, 1, -110000,
         {{"Wages", -100000}, {"Bonus", -20000}, {"Federal Withholding", 10000}}, true},
        {"employer lines and lines outside the net move no money", {regular, employer, notInNet, paidOutside}, 1,
         -100000, {{"Wages", -100000}}, true},
        {"a deduction without a link", {regular, federal, Row(ytdDeduction, 7, 2500)}, 1, -87500,
         {{"Wages", -100000}, {"Federal Withholding", 10000}}, false},
    };
    // Rows find their link by kind and index, so income item 3 goes to "Bonus". "Checking" is the
    // net-pay link and never shows up as a split.
    Chain chain{{kLinkKindTotals, 0, "Checking"},   {kLinkKindTotals, 1, "Wages"},
                {kLinkKindTotals, 3, "Shop Wages"}, {kLinkKindIncome, 3, "Bonus"},
                {kLinkKindDeduction, 0, "Federal Withholding"}};
    for (const auto& c : cases) {
        // In the last case the total counts the unlinked 2500 (-100000 + 10000 + 2500 = -87500)
        // but the splits add up to -90000, so the check is not balanced.
        const CheckSplits s = links::qif::PaycheckSplits(c.rows, chain.head, c.deptLinkIndex);
        EXPECT_EQ(s.total, c.total) << c.name;
        EXPECT_EQ(s.splits, c.splits) << c.name;
        EXPECT_EQ(s.balanced(), c.balanced) << c.name;
    }
    // Without any link the transaction has no splits, and that balances.
    const CheckSplits none = links::qif::PaycheckSplits({regular, federal}, nullptr, 1);
    EXPECT_TRUE(none.splits.empty());
    EXPECT_TRUE(none.balanced());
}

// A debit link gives a negative split and a credit link a positive one. With both, the 6200
// cancels out: -100000 + 10000 - 6200 + 6200 = -90000, the same total as without the employer
// line.
TEST(QIFSplits, LinkedEmployerContributionsArePostedUnderTheirOwnKind) {
    // Employer FICA (employer item 0) linked to an expense (debit) and a
    // payable (credit), as the IIF export posts it.
    Chain chain{{kLinkKindTotals, 0, "Checking", false},
                {kLinkKindTotals, 1, "Wages", true},
                {kLinkKindDeduction, 0, "Federal Withholding", false},
                {kLinkKindEmployer, 0, "Payroll Tax Expense", true},
                {kLinkKindEmployer, 0, "FICA Payable", false}};
    const std::vector<YTDRecord> rows = {Row(ytdGeneral, ytdCodeRegular, 100000), Row(ytdDeduction, 0, 10000),
                                         Row(ytdEmployer, 0, 6200)};
    const CheckSplits s = links::qif::PaycheckSplits(rows, chain.head, 1);
    EXPECT_EQ(s.total, -90000);
    const std::vector<Split> expected = {{"Wages", -100000},
                                         {"Federal Withholding", 10000},
                                         {"Payroll Tax Expense", -6200},
                                         {"FICA Payable", 6200}};
    EXPECT_EQ(s.splits, expected);
    EXPECT_TRUE(s.balanced());
    // Adds the splits up separately, so the test does not rest on balanced() alone.
    LongInt sum = 0;
    for (const Split& split : s.splits) sum += split.amount;
    EXPECT_EQ(sum, s.total);

    // Linked on the expense side only: the check does not balance and says so.
    chain.dropLast();
    // The expense split of -6200 now has nothing against it. An employer line with no link at all
    // is left out and does no harm, as the test before shows; half a pair does.
    const CheckSplits oneSided = links::qif::PaycheckSplits(rows, chain.head, 1);
    EXPECT_FALSE(oneSided.balanced());
    EXPECT_GT(oneSided.unlinked, 0);
}

TEST(QIFSplits, LiabilityChecksPayEachItemOff) {
    // Fills the item slots from the first one on and leaves the rest zero. The amount is given
    // separately, so a case can state a check whose slots and links do not agree.
    const auto entry = [](LongInt amount, std::vector<std::pair<LongInt, LongInt>> slots) {
        V9Register e{};
        e.amount = amount;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            e.items[i] = slots[i].first;
            e.itemAmounts[i] = slots[i].second;
        }
        return e;
    };
    const struct {
        const char* name;
        V9Register entry;
        std::vector<Split> splits;
        bool balanced;
    } cases[] = {
        {"two deductions", entry(100000, {{1, 60000}, {2, 40000}}), {{"Federal", -60000}, {"Medicare", -40000}}, true},
        {"an advance credit lowers the check", entry(95000, {{1, 60000}, {2, 40000}, {-32765, -5000}}),
         {{"Federal", -60000}, {"Medicare", -40000}, {"Advance EIC", 5000}}, true},
        {"one item in two slots", entry(70000, {{1, 60000}, {1, 10000}}), {{"Federal", -70000}}, true},
        {"an employer contribution", entry(6200, {{-1, 6200}}), {{"Employer FICA", -6200}}, true},
        {"an item without a link", entry(100000, {{1, 60000}, {9, 40000}}), {{"Federal", -60000}}, false},
    };
    // Item codes in the slots are not link indexes. A positive code is one above its deduction
    // index (1 finds index 0, "Federal"), -1 finds employer index 0, and -32765 finds the summary
    // link with index 4.
    Chain chain{{kLinkKindDeduction, 0, "Federal"},
                {kLinkKindDeduction, 1, "Medicare"},
                {kLinkKindEmployer, 0, "Employer FICA"},
                {kLinkKindSummary, 4, "Advance EIC"}};
    for (const auto& c : cases) {
        // Splits have the opposite sign of their slots, so the credit of -5000 becomes +5000:
        // -60000 - 40000 + 5000 = -95000. Two slots with the same item are merged into one split,
        // 60000 + 10000 giving -70000.
        const CheckSplits s = links::qif::LiabilitySplits(c.entry, chain.head);
        // The total is the check's whole amount even when an item has no link. That is how the
        // last case comes out unbalanced: -60000 against -100000.
        EXPECT_EQ(s.total, -c.entry.amount) << c.name;
        EXPECT_EQ(s.splits, c.splits) << c.name;
        EXPECT_EQ(s.balanced(), c.balanced) << c.name;
    }
}

using qifreader::ReadBack;

// German number punctuation, for when the system has no German locale.
struct GermanPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The string holds the character with value 3, not the digit: groups of three, so 1234567
    // prints as 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

// Exports the posted pay run through a chain that links every payroll variable, then checks the
// file both as raw bytes and as the Perl reader sees it. Tests change the chain or the global
// folder to bring about a failure.
class QIFExport : public linkstest::PostedPayRun {
protected:
    void SetUp() override {
        PostedPayRun::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here.
        if (HasFatalFailure()) return;
        // Every payroll variable linked to an account of its own; an employer
        // contribution to its expense (debit) and its liability (credit).
        for (const links::PayrollVariable& v : links::PayrollVariables()) {
            QBLinkRec l{};
            l.kind = v.kind;
            l.index = v.index;
            l.account = PStr<81>("Payroll:" + v.name.utf8());
            // Withheld deductions are credits and all other kinds debits, which gives the splits
            // of a paycheck their opposite signs.
            l.debit = v.kind != kLinkKindDeduction;
            links::AppendQBLink(chain, l);
            // An employer contribution needs the second, credit link: with the expense alone, each
            // check that has one would be out of balance.
            if (v.kind == kLinkKindEmployer) {
                l.account = PStr<81>("Payroll:" + v.name.utf8() + " Payable");
                l.debit = false;
                links::AppendQBLink(chain, l);
            }
        }
    }
    void TearDown() override {
        links::DisposeQBLinks(chain);
        PostedPayRun::TearDown();
    }

    static std::string payrollFile(const char* name) {
        // The folder is read from the global at the time of the call, so a test that changes the
        // global gets another path. The result of FSMakeFSSpec is not checked, because the path is
        // also wanted for a file that must not exist.
        FSSpec spec{};
        FSMakeFSSpec(0, GLOBALVARIABLES_ORIGINALVREFNUM, Str255(name), &spec);
        return platform::PathOfSpec(spec);
    }
    static std::string bytes(const std::string& path) {
        // Binary mode keeps the CR LF line ends as they are in the file. A file that cannot be
        // opened gives an empty string.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The transactions of a QIF file by the Perl reader (none, and the test
    // is skipped, when Perl or its QIF module is not installed).
    std::vector<ReadBack> readBack(const std::string& path) {
        // A missing reader looks like an empty file here, so a test must look at readerMissing
        // before it judges the count. The skip itself has to be in the test body, as GTEST_SKIP
        // only leaves the function it stands in.
        const auto all = qifreader::Read(path);
        if (!all) readerMissing = true;
        return all.value_or(std::vector<ReadBack>{});
    }
    // Every transaction has splits that add up to its total, and plain amounts.
    static void expectBalanced(const std::vector<ReadBack>& all) {
        // Takes "-465.00" but neither "1,234.56" nor "1.234,56": no grouping, a point, and exactly
        // two decimals.
        const std::regex plain(R"(-?\d+\.\d\d)");
        for (const ReadBack& r : all) {
            EXPECT_EQ(r.header, "Type:Bank");
            EXPECT_TRUE(std::regex_match(r.total, plain)) << r.total;
            EXPECT_GT(r.splits, 0) << r.payee;
            // Compared as text. The Perl program prints the sum with two decimals, so the total in
            // the file must have the same form.
            EXPECT_EQ(r.splitSum, r.total) << r.payee;
        }
    }
    // Adds a liability check of the pay date to the current register.
    void addLiabilityCheck() {
        V9Register e{};
        e.number = 2001;
        e.date = GLOBALVARIABLES_TODAYSDATE;
        e.flags = (LongInt(1) << kRegFlagCheck) | (LongInt(1) << kRegFlagSystemCheck);
        e.payee = PStr<40>("Internal Revenue Service");
        e.memo = PStr<40>("Withholding");
        // The slots add up to 30000 + 12000 + 7000 - 2500 = 46500, which the loop below also puts
        // into the check's amount, so the entry agrees with itself.
        const LongInt slots[][2] = {{1, 30000}, {2, 12000}, {-1, 7000}, {-32765, -2500}};
        for (int i = 0; i < 4; ++i) {
            e.items[i] = slots[i][0];
            e.itemAmounts[i] = slots[i][1];
            e.amount += slots[i][1];
        }
        // A negative result means the entry was not inserted. The assertion only leaves this
        // helper, so callers check HasFatalFailure before they go on.
        ASSERT_GE(NEWUTILS_INSERTCHECKENTRY(0, e, false), 0);
    }
    bool exportLiabilities(bool includePosted) {
        // With includePosted false, checks already marked as exported are left out.
        return QUICKENSUPPORT_EXPORTQUICKENLIABS(chain, newutils::CurrentRegisterName(), GLOBALVARIABLES_TODAYSDATE,
                                                 GLOBALVARIABLES_TODAYSDATE, includePosted, false);
    }
    static std::string lastAlertText() {
        const auto& shown = platform::ShownAlerts();
        // Gives the first text of the latest alert, or an empty string when there is none. A later
        // export replaces it, so a test reads it before the next call.
        return shown.empty() || shown.back().texts.empty() ? "" : shown.back().texts[0];
    }

    // Owned by the fixture: SetUp builds it, the exports only read it, and TearDown disposes of
    // it.
    QBLinkHndl chain = nullptr;
    bool readerMissing = false;
};

TEST_F(QIFExport, ThePayRunReadsBackBalanced) {
    // Each export ends with an alert, so one answer is made ready before every call.
    user.alertButton(1);
    ASSERT_TRUE(QUICKENSUPPORT_EXPORTQUICKENPAYROLL(Str255(kMasterListName), GLOBALVARIABLES_TODAYSDATE,
                                                    GLOBALVARIABLES_TODAYSDATE, false, false, Str255(), chain));
    EXPECT_NE(lastAlertText().find("Payroll records have been exported"), std::string::npos) << lastAlertText();
    const std::string path = payrollFile(links::qif::kPaycheckFile);
    const std::string text = bytes(path);
    // rfind with position 0 tests for a prefix: the header must be the very first bytes.
    ASSERT_EQ(text.rfind("!Type:Bank\r\n", 0), 0u);
    // Looks for an LF without a CR before it, or a CR without an LF after it.
    EXPECT_EQ(std::regex_search(text, std::regex("[^\r]\n|\r[^\n]")), false) << "every line ends with CR LF";
    // Exactly read and write for the owner: the file holds names and pay, so no bit for group or
    // others may be set.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The employer contributions of the run are there, on both of their links.
    EXPECT_NE(text.find(" Payable\r\n$"), std::string::npos) << text;
    // The byte checks above run even without Perl; only what follows depends on the reader.
    const std::vector<ReadBack> all = readBack(path);
    if (readerMissing) GTEST_SKIP() << qifreader::kReaderMissing;
    ASSERT_EQ(all.size(), 3u);
    expectBalanced(all);
    // One transaction per posted check, in the order of the employee list.
    std::vector<std::string> numbers, expected;
    for (const ReadBack& r : all) {
        EXPECT_EQ(r.date, "12/11/2026");
        numbers.push_back(r.number);
    }
    // The pay run was posted with Lopez first, so this order shows that the export follows the
    // list and not the order of posting.
    for (const char* file : {"Carter, James", "Lopez, Maria", "Shah, Priya"})
        expected.push_back(std::to_string(history(file).back().index.checkNumber));
    EXPECT_EQ(numbers, expected);
    // The posting date replaces the check's date when it differs.
    user.alertButton(1);
    ASSERT_TRUE(QUICKENSUPPORT_EXPORTQUICKENPAYROLL(Str255(kMasterListName), GLOBALVARIABLES_TODAYSDATE,
                                                    platform::MacSeconds(2026, 12, 14, 1, 1, 1), true, false, Str255(),
                                                    chain));
    for (const ReadBack& r : readBack(path)) EXPECT_EQ(r.date, "12/14/2026");
    // A day without checks: a warning, and the last export stays.
    const std::string last = bytes(path);
    user.alertButton(1);
    // A day with nothing to export still counts as success; only the alert tells the difference.
    EXPECT_TRUE(QUICKENSUPPORT_EXPORTQUICKENPAYROLL(Str255(kMasterListName), platform::MacSeconds(2026, 12, 12, 1, 1, 1),
                                                    platform::MacSeconds(2026, 12, 12, 1, 1, 1), false, false, Str255(),
                                                    chain));
    EXPECT_EQ(lastAlertText().rfind("Warning:  No records were exported.", 0), 0u) << lastAlertText();
    EXPECT_EQ(bytes(path), last);
}

// Names with marks are spelt without them, every letter kept, as the QIF
// reader reads the payees.
TEST_F(QIFExport, NamesWithMarksAreSpeltWithoutThem) {
    // The checks were posted under the old names. The export takes the payee from the employee
    // record, so a rename after posting is enough.
    for (const linkstest::NameAsTyped& n : linkstest::kNamesWithMarks) rename(n.file, n.typed);
    user.alertButton(1);
    ASSERT_TRUE(QUICKENSUPPORT_EXPORTQUICKENPAYROLL(Str255(kMasterListName), GLOBALVARIABLES_TODAYSDATE,
                                                    GLOBALVARIABLES_TODAYSDATE, false, false, Str255(), chain));
    const std::vector<ReadBack> all = readBack(payrollFile(links::qif::kPaycheckFile));
    if (readerMissing) GTEST_SKIP() << qifreader::kReaderMissing;
    // Sets leave the order of the transactions out of the comparison; the pay run test covers
    // that. "Zoë Ærøe-Straße" must come out as "Zoe AEroe-Strasse", with Æ and ß each becoming two
    // letters.
    std::set<std::string> payees, expected;
    for (const ReadBack& r : all) payees.insert(r.payee);
    for (const linkstest::NameAsTyped& n : linkstest::kNamesWithMarks) expected.insert(n.ascii);
    EXPECT_EQ(payees, expected);
}

TEST_F(QIFExport, AGermanLocaleChangesNothing) {
    user.alertButton(1);
    ASSERT_TRUE(QUICKENSUPPORT_EXPORTQUICKENPAYROLL(Str255(kMasterListName), GLOBALVARIABLES_TODAYSDATE,
                                                    GLOBALVARIABLES_TODAYSDATE, false, false, Str255(), chain));
    const std::string path = payrollFile(links::qif::kPaycheckFile);
    // Taken under the locale the tests run in, as the pattern for the second export.
    const std::string before = bytes(path);
    // A default-constructed locale is a copy of the current global one. The C locale's name is
    // copied into a string, because a later setlocale may overwrite the buffer it returns.
    const std::locale oldLocale;
    const std::string oldC = std::setlocale(LC_ALL, nullptr);
    const bool system = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    // The locale takes over the new facet and deletes it. A locale built this way has no name, so
    // making it global leaves the C locale alone and only stream output is put to the test.
    std::locale::global(system ? std::locale("de_DE.UTF-8") : std::locale(std::locale::classic(), new GermanPunct));
    user.alertButton(1);
    const bool written = QUICKENSUPPORT_EXPORTQUICKENPAYROLL(Str255(kMasterListName), GLOBALVARIABLES_TODAYSDATE,
                                                             GLOBALVARIABLES_TODAYSDATE, false, false, Str255(), chain);
    // Both are put back before the assertion, which would leave the test early. The C locale comes
    // second, since making a named C++ locale global also sets the C one.
    std::locale::global(oldLocale);
    std::setlocale(LC_ALL, oldC.c_str());
    ASSERT_TRUE(written);
    EXPECT_EQ(bytes(path), before);
    if (!system)
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed: checked with a German number facet in the "
                        "C++ locale only";
}

TEST_F(QIFExport, AnUnbalancedCheckIsRefusedAndNoFileIsLeft) {
    // The federal withholding has no link: every paycheck is off by its amount.
    QBLinkHndl* p = &chain;
    // p points at the place that holds the current handle, first the head and then some link's
    // next field. Writing to *p therefore takes a link out without a special case for the head.
    while (*p) {
        if ((***p).link.kind == kLinkKindDeduction && std::string((***p).link.account.bytes()) ==
                                                          "Payroll:Federal Income Tax") {
            QBLinkHndl gone = *p;
            *p = (**gone).next;
            (**gone).next = nullptr;
            // DisposeQBLinks frees a whole chain. With next cleared above it frees just this link;
            // otherwise the rest of the fixture's chain would go too. p stays put, as *p already
            // holds the following link.
            links::DisposeQBLinks(gone);
        } else {
            p = &(***p).next;
        }
    }
    user.alertButton(1);
    EXPECT_FALSE(QUICKENSUPPORT_EXPORTQUICKENPAYROLL(Str255(kMasterListName), GLOBALVARIABLES_TODAYSDATE,
                                                     GLOBALVARIABLES_TODAYSDATE, false, false, Str255(), chain));
    // The message must name the check, the employee and the date, so the user can find the
    // paycheck that stopped the export.
    EXPECT_TRUE(std::regex_search(lastAlertText(), std::regex(R"(^The paycheck -?\d+ of \w+ \w+ dated 12/11/2026 does not balance)")))
        << lastAlertText();
    // Nothing was exported earlier in this test, so a file here could only come from the refused
    // run.
    EXPECT_FALSE(std::filesystem::exists(payrollFile(links::qif::kPaycheckFile)));
    // The run names the file it did not write, and why.
    const std::vector<platform::UnwrittenFile>& unwritten = platform::FilesNotWritten();
    ASSERT_EQ(unwritten.size(), 1u);
    // Compared as paths, so a doubled separator in one of them makes no difference.
    EXPECT_EQ(std::filesystem::path(unwritten[0].path), std::filesystem::path(payrollFile(links::qif::kPaycheckFile)));
    EXPECT_TRUE(std::regex_search(unwritten[0].why, std::regex(R"(^refused: the paycheck -?\d+ of \w+ \w+ does not balance$)")))
        << unwritten[0].why;
}

TEST_F(QIFExport, ALiabilityCheckIsExportedOnce) {
    addLiabilityCheck();
    if (HasFatalFailure()) return;
    user.alertButton(1);
    ASSERT_TRUE(exportLiabilities(false));
    EXPECT_NE(lastAlertText().find("Liability records have been exported"), std::string::npos) << lastAlertText();
    const std::string path = payrollFile(links::qif::kLiabilityFile);
    const std::vector<ReadBack> all = readBack(path);
    if (readerMissing) GTEST_SKIP() << qifreader::kReaderMissing;
    ASSERT_EQ(all.size(), 1u);
    expectBalanced(all);
    // The 46500 cents of the four slots, negative because the money leaves the account.
    EXPECT_EQ(all[0].total, "-465.00");
    // Four different items, so none are merged.
    EXPECT_EQ(all[0].splits, 4);
    EXPECT_EQ(all[0].number, "2001");
    // Marked: a second export leaves it out and leaves the file as it was.
    const std::string first = bytes(path);
    user.alertButton(1);
    // Finding nothing new is still a success, as with the paychecks.
    EXPECT_TRUE(exportLiabilities(false));
    EXPECT_NE(lastAlertText().find("No records were exported"), std::string::npos) << lastAlertText();
    EXPECT_EQ(bytes(path), first);
    // Asked for, the exported check goes out again.
    user.alertButton(1);
    EXPECT_TRUE(exportLiabilities(true));
    EXPECT_EQ(readBack(path).size(), 1u);
}

TEST_F(QIFExport, AFailedWriteIsReportedAndMarksNothing) {
    addLiabilityCheck();
    if (HasFatalFailure()) return;
    const LongInt payrollFolder = GLOBALVARIABLES_ORIGINALVREFNUM;
    GLOBALVARIABLES_ORIGINALVREFNUM = 0x7ffffff0;  // a folder that does not exist
    user.alertButton(1);
    const bool paychecks = QUICKENSUPPORT_EXPORTQUICKENPAYROLL(
        Str255(kMasterListName), GLOBALVARIABLES_TODAYSDATE, GLOBALVARIABLES_TODAYSDATE, false, false, Str255(), chain);
    // Kept at once, because the liability export below shows an alert of its own.
    const std::string paycheckAlert = lastAlertText();
    user.alertButton(1);
    const bool liabilities = exportLiabilities(false);
    const std::string liabilityAlert = lastAlertText();
    // Put back before the checks and TearDown, which need the real payroll folder.
    GLOBALVARIABLES_ORIGINALVREFNUM = payrollFolder;
    EXPECT_FALSE(paychecks);
    EXPECT_FALSE(liabilities);
    for (const std::string& alert : {paycheckAlert, liabilityAlert}) {
        EXPECT_NE(alert.find("Error #"), std::string::npos) << alert;
        EXPECT_EQ(alert.find("have been exported"), std::string::npos) << alert;
    }
    for (const V9Register& e : registerEntries())
        if (e.number == 2001) {
            // The mark may only be set once the file is written. A check marked after a failed
            // write would be left out of the next export and never reach the file.
            EXPECT_FALSE((e.flags >> links::qif::kRegFlagExported) & 1);
        }
}

}  // namespace
