// The IIF export of a day's paychecks: the sample company's pay run posted by
// the pay run's own code, exported through the account links and read back
// as the accounting program reads it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <locale>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/InitUtils.h"
#include "app/NewPrefsStorage.h"
#include "company/EditCompInfo.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "links/IIFExport.h"
#include "links/IIFHandoff.h"
#include "links/QuickBooksLink.h"
#include "payrun/SetPrintUnit.h"
#include "platform/UnwrittenFiles.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "tests/links/PostedPayRunFixture.h"
#include "tests/support/Screens.h"

namespace {

using Fields = std::vector<std::string>;
using platform::ShownAlert;
using platform::ShownAlerts;

// A reference rather than a copy: the type of the fixture's list is kept, so std::size below still
// counts its entries, and a change to the paid employees changes the expected number of
// transactions with it.
constexpr const auto& kEmployees = linkstest::kPaidEmployees;
constexpr const char* kBank = "Checking at First Bank";
constexpr const char* kWages = "Payroll Expenses:Wages";

// The lines of an IIF file split at TABs; each line must end with CR LF.
std::vector<Fields> IIFLines(const std::string& bytes, bool& crlfOnly) {
    std::vector<Fields> lines;
    crlfOnly = true;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t cr = bytes.find('\r', start);
        // Reading stops at the first line end that is not CR LF, and the lines read so far are
        // returned with crlfOnly false. The size test keeps a CR in the last byte from being
        // looked past. "A\tB\r\nC" gives the one line {A, B} and false, as no CR follows C.
        if (cr == std::string::npos || cr + 1 >= bytes.size() || bytes[cr + 1] != '\n') {
            crlfOnly = false;
            break;
        }
        const std::string line = bytes.substr(start, cr - start);
        if (line.find('\n') != std::string::npos) crlfOnly = false;
        // Starting with one empty field means f[0] exists even for an empty line, and a TAB at the
        // end still opens a last empty field. "ENDTRNS\t" is read as {"ENDTRNS", ""}, which the
        // tests compare against.
        Fields f(1);
        for (char c : line) {
            if (c == '\t')
                f.emplace_back();
            else
                f.back() += c;
        }
        lines.push_back(f);
        start = cr + 2;
    }
    return lines;
}

// Dollars text "123.45" / "-0.50" in cents; false when it is not a plain amount.
bool Cents(const std::string& text, long long& cents) {
    // regex_match needs the whole text to fit: at least one digit before the point and exactly two
    // after it. "1234.5", "1,234.50" and ".50" are refused, so a grouping mark or a decimal comma
    // in an amount shows up here.
    static const std::regex plain(R"(-?\d+\.\d\d)");
    if (!std::regex_match(text, plain)) return false;
    // The sign is taken off before the number is split. In "-0.50" the dollars part "-0" would be
    // read as plain 0 and the minus lost; here 0 * 100 + 50 gives 50, then turned to -50.
    const bool negative = text[0] == '-';
    const std::string digits = negative ? text.substr(1) : text;
    const std::size_t dot = digits.find('.');
    cents = std::stoll(digits.substr(0, dot)) * 100 + std::stoll(digits.substr(dot + 1));
    if (negative) cents = -cents;
    return true;
}

// Each test starts from a freshly posted pay run and a full set of account links. A test exports
// with exportDay, then looks at its result, at alerts for what that one call showed, and at the
// file behind exportPath.
class IIFPaychecks : public linkstest::PostedPayRun {
protected:
    // Starts null and grows through addLink. The fixture owns it: TearDown disposes of it, and a
    // test that wants other links disposes of it first and adds its own.
    QBLinkHndl links = nullptr;
    // Every account name passed to addLink, kept apart from the links themselves so that a split
    // line can be checked against a list the exporter never sees.
    std::set<std::string> linkAccounts;

    void SetUp() override {
        PostedPayRun::SetUp();
        // A fatal failure in the base SetUp only returns from that function. Without this test the
        // code below would go on to read item records and change preferences of a company that was
        // not fully set up.
        if (HasFatalFailure()) return;
        // Manual import: the file is left in the payroll folder.
        defaults().prefFlags2 |= LongInt(1) << pf2FixedQuickBooksFile;
        // The net pay from the bank, the wages as one expense, every
        // deduction to its liability account, every employer contribution
        // to an expense and a liability account; incomes are not linked.
        addLink(kLinkKindTotals, 0, kBank, false);
        addLink(kLinkKindTotals, 1, kWages, true);
        // The loop index is both the record number in the item file and the index of the link,
        // which is what ties the link to that deduction. The links are therefore made from
        // whatever items the sample company has, not from a fixed list.
        for (SmallInt i = 0; i < CountItemRecords(kItemDeduction); ++i) {
            IncWithRec rec{};
            ASSERT_EQ(ReadItemRecord(kItemDeduction, i, rec), noErr);
            addLink(kLinkKindDeduction, i, "Payroll Liabilities:" + rec.title.utf8(), false);
        }
        for (SmallInt i = 0; i < CountItemRecords(kItemEmployer); ++i) {
            IncWithRec rec{};
            ASSERT_EQ(ReadItemRecord(kItemEmployer, i, rec), noErr);
            addLink(kLinkKindEmployer, i, "Payroll Expenses:" + rec.title.utf8(), true);
            // The employer's cost is no part of the employee's pay, so it needs two lines that
            // cancel out: 76.50 to the expense and -76.50 to the liability leave the transaction
            // at zero. The word "Employer" keeps this account apart from that of a deduction with
            // the same title.
            addLink(kLinkKindEmployer, i, "Payroll Liabilities:Employer " + rec.title.utf8(), false);
        }
        user.clear();
    }
    void TearDown() override {
        links::DisposeQBLinks(links);
        PostedPayRun::TearDown();
    }

    void addLink(SmallInt kind, SmallInt index, const std::string& account, bool debit) {
        QBLinkRec l{};
        l.kind = kind;
        l.index = index;
        // The link record holds the account as a Pascal string of fixed size, while linkAccounts
        // below keeps the full text. The two must agree for the test of the split lines, so
        // account names have to fit the record.
        l.account = PStr<81>(account);
        l.debit = debit ? 1 : 0;
        links::AppendQBLink(links, l);
        linkAccounts.insert(account);
    }

    static std::string exportPath() {
        // The folder is looked up at each call, so the path follows the current value of the
        // global. A test that points the global elsewhere must put it back before it uses this
        // path again.
        return platform::PathOfDirID(GLOBALVARIABLES_ORIGINALVREFNUM) + "/Zeruvu Varezev Export.iif";
    }
    // Exports the day's paychecks, answering one alert (pictured as shot when given).
    bool exportDay(LongWord day, LongWord alt = 0, bool override = false, const std::string& shot = "") {
        user.clear();
        // The script is played in order, so the picture has to be queued before the button that
        // closes the alert.
        if (!shot.empty()) user.waitAlert().screenshot(testsupport::ScreensFolder("links") + "/" + shot);
        user.alertButton(1);
        // ShownAlerts keeps growing over the whole run. Its size before the call marks where this
        // export's alerts begin: with 4 before and 5 after, alerts holds just the fifth.
        const std::size_t before = ShownAlerts().size();
        const bool ok = QUICKBOOKSLINK_EXPORTQUICKBOOKS4(masterList(), day, alt, override, Str255("Unused"), links);
        alerts.assign(ShownAlerts().begin() + long(before), ShownAlerts().end());
        return ok;
    }
    std::vector<ShownAlert> alerts;
};

TEST_F(IIFPaychecks, PayRunBecomesBalancedTransactionsInThePublicFormat) {
    // Cleared first, so that the flag found true afterwards was set by this export and not left
    // over from an earlier one.
    QUICKBOOKSLINK_G_EXPORTEDLINKFILE = false;
    const SmallInt linkTo = NEWPREFS_LINKTO;
    ASSERT_TRUE(exportDay(payDay(), 0, false, "iif-paychecks-exported.png"));
    EXPECT_TRUE(QUICKBOOKSLINK_G_EXPORTEDLINKFILE);
    EXPECT_EQ(NEWPREFS_LINKTO, linkTo);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].kind, kAlertNoteAlert);
    EXPECT_NE(alerts[0].texts.back().find("Payroll records have been exported."), std::string::npos);

    struct stat st {};
    ASSERT_EQ(::stat(exportPath().c_str(), &st), 0);
    // The mask 0077 picks the permission bits of group and others. Mode 0600 leaves 0 and passes;
    // 0644 leaves 044 and fails.
    EXPECT_EQ(st.st_mode & 0077, 0u) << "the file is the owner's alone";
    bool crlf = false;
    const std::vector<Fields> lines = IIFLines(read(exportPath()), crlf);
    EXPECT_TRUE(crlf) << "every line ends with CR LF";
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], (Fields{"!TRNS", "TRNSTYPE", "DATE", "ACCNT", "NAME", "AMOUNT", "DOCNUM", "MEMO", "CLEAR",
                                "TOPRINT", "ADDR1", "ADDR2", "ADDR3"}));
    EXPECT_EQ(lines[1], (Fields{"!SPL", "TRNSTYPE", "DATE", "ACCNT", "NAME", "AMOUNT", "DOCNUM", "MEMO", "CLEAR", "QNTY",
                                "INVITEM"}));
    EXPECT_EQ(lines[2], (Fields{"!ENDTRNS", ""}));

    // Every transaction: one TRNS line, its SPL lines, ENDTRNS; the amounts sum to zero.
    std::vector<std::string> names, docs;
    // The sum starts anew at each TRNS line, takes in every SPL line and must be back at zero at
    // ENDTRNS. A net pay of -800.00, wages of 1000.00 and a deduction of -200.00 give -80000 +
    // 100000 - 20000 = 0. Whole cents are used so that no rounding can hide or cause a difference.
    long long sum = 0;
    // True between a TRNS line and its ENDTRNS. It catches a split line outside a transaction, a
    // second TRNS before the first is closed, and a file that ends in the middle of one.
    bool open = false;
    for (std::size_t i = 3; i < lines.size(); ++i) {
        const Fields& f = lines[i];
        SCOPED_TRACE("line " + std::to_string(i + 1));
        if (f[0] == "ENDTRNS") {
            EXPECT_TRUE(open);
            EXPECT_EQ(f, (Fields{"ENDTRNS", ""}));
            EXPECT_EQ(sum, 0) << "transaction of " << names.back();
            open = false;
            continue;
        }
        long long cents = 0;
        // Fields up to index 10 are read below, so a shorter line must end the test here. Eleven
        // is the full length of an SPL line; a TRNS line has two address columns more.
        ASSERT_GE(f.size(), 11u);
        EXPECT_TRUE(Cents(f[5], cents)) << "plain amount: " << f[5];
        EXPECT_EQ(f[2], "12/11/2026");
        EXPECT_EQ(f[7], "Payroll Check");
        if (f[0] == "TRNS") {
            EXPECT_FALSE(open);
            open = true;
            sum = cents;
            ASSERT_EQ(f.size(), 13u);
            EXPECT_EQ(f[1], "CHECK");
            EXPECT_EQ(f[3], kBank);
            EXPECT_LT(cents, 0) << "the net pay leaves the bank";
            names.push_back(f[4]);
            docs.push_back(f[6]);
            EXPECT_EQ(f[10], f[4]);
        } else {
            ASSERT_EQ(f[0], "SPL");
            EXPECT_TRUE(open);
            sum += cents;
            EXPECT_EQ(f.size(), 11u);
            EXPECT_EQ(linkAccounts.count(f[3]), 1u) << "a linked account: " << f[3];
            EXPECT_NE(f[3], kBank);
            EXPECT_NE(cents, 0);
        }
    }
    EXPECT_FALSE(open);
    EXPECT_EQ(names.size(), std::size(kEmployees)) << "one transaction per paycheck";
    // Compared as a set because the order in which the employees are exported is not part of what
    // this test promises. The count of names above already rules out an extra transaction that
    // repeats a number.
    EXPECT_EQ(std::set<std::string>(docs.begin(), docs.end()), (std::set<std::string>{"1001", "1002", "1003"}));
}

// Names with marks are spelt without them, every letter kept.
TEST_F(IIFPaychecks, NamesWithMarksAreSpeltWithoutThem) {
    for (const linkstest::NameAsTyped& n : linkstest::kNamesWithMarks) rename(n.file, n.typed);
    ASSERT_TRUE(exportDay(payDay()));
    bool crlf = false;
    std::set<std::string> names, expected;
    for (const Fields& f : IIFLines(read(exportPath()), crlf))
        if (f[0] == "TRNS" && f.size() > 10) {
            // The payee's name is written twice, in NAME and in ADDR1, and both have to be spelt
            // the same way. Comparing sets then shows a misspelt name as well as a missing one.
            names.insert(f[4]);
            EXPECT_EQ(f[10], f[4]);
        }
    for (const linkstest::NameAsTyped& n : linkstest::kNamesWithMarks) expected.insert(n.ascii);
    EXPECT_EQ(names, expected);
}

TEST_F(IIFPaychecks, PostingDateOverridesEveryLineAndOtherDaysOrListsExportNothing) {
    const LongWord posted = LongWord(platform::MacSeconds(2027, 1, 4, 1, 1, 1));
    ASSERT_TRUE(exportDay(payDay(), posted, true));
    bool crlf = false;
    const std::vector<Fields> lines = IIFLines(read(exportPath()), crlf);
    for (std::size_t i = 3; i < lines.size(); ++i) {
        // ENDTRNS lines carry no date. The loop starts at 3 because the header lines hold column
        // titles in that place.
        if (lines[i][0] == "ENDTRNS") continue;
        EXPECT_EQ(lines[i][2], "01/04/2027") << i;
    }

    // The first export left a file behind. It has to go before the two refused exports, or the
    // checks that no file exists would find the old one.
    std::filesystem::remove(exportPath());
    EXPECT_FALSE(exportDay(LongWord(platform::MacSeconds(2026, 12, 10, 1, 1, 1))));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].texts.back().find("no records were exported"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(exportPath())) << "no file for a day without checks";

    // exportDay passes the fixture's own list, so the call with a missing list is made directly,
    // with its own scripted button and its own count of alerts.
    FSSpec missing = masterList();
    missing.name = Str63("No Such List");
    user.clear();
    user.alertButton(1);
    const std::size_t before = ShownAlerts().size();
    EXPECT_FALSE(QUICKBOOKSLINK_EXPORTQUICKBOOKS4(missing, payDay(), 0, false, Str255(), links));
    ASSERT_EQ(ShownAlerts().size(), before + 1);
    EXPECT_NE(ShownAlerts().back().texts.back().find("\"No Such List\" could not be opened"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(exportPath()));
}

TEST_F(IIFPaychecks, UnbalancedCheckIsRefusedAndLeavesNoFile) {
    // Without the wage link the gross pay is in no split line.
    links::DisposeQBLinks(links);
    // The links to deductions and employer items are gone as well. Only the bank line is left,
    // with nothing to set against the net pay, so no check can come to zero.
    addLink(kLinkKindTotals, 0, kBank, false);
    // Set to true beforehand, so that the false read after the export was put there by the
    // refusal.
    QUICKBOOKSLINK_QB_EXPORTISVALID = true;
    EXPECT_FALSE(exportDay(payDay(), 0, false, "iif-paycheck-unbalanced.png"));
    EXPECT_FALSE(QUICKBOOKSLINK_QB_EXPORTISVALID);
    ASSERT_EQ(alerts.size(), 1u);
    const std::string& text = alerts[0].texts.back();
    EXPECT_EQ(alerts[0].kind, kAlertStopAlert);
    EXPECT_EQ(alerts[0].alertID, 552);
    // No check of this pay run balances, yet one alert is expected: the export stops at the first
    // such check instead of reporting each.
    EXPECT_NE(text.find("Paycheck number 1002 of James Carter"), std::string::npos) << text;  // first of the list
    EXPECT_NE(text.find("Difference of $"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(exportPath()));    // The run names the file it did not write, and why.
    const std::vector<platform::UnwrittenFile>& unwritten = platform::FilesNotWritten();
    ASSERT_EQ(unwritten.size(), 1u);
    EXPECT_EQ(unwritten[0].path, exportPath());
    EXPECT_EQ(unwritten[0].why, "refused: paycheck number 1002 of James Carter does not balance");
}

TEST_F(IIFPaychecks, FailedWriteIsReportedAndChangesNothing) {
    const std::string payroll = platform::PathOfDirID(GLOBALVARIABLES_ORIGINALVREFNUM);
    const std::string gone = home() + "/gone";
    std::filesystem::create_directories(gone);
    // The ID is taken while the folder still exists and the folder is removed afterwards. That
    // gives an ID that was once valid and now leads nowhere; in the other order there would be no
    // folder to take it from.
    const LongInt goneID = platform::DirIDOfPath(gone);
    std::filesystem::remove(gone);
    const LongInt payrollID = GLOBALVARIABLES_ORIGINALVREFNUM;
    const std::vector<setprintunit::PostedCheck> before = history(kEmployees[0]);
    const struct {
        const char* name;
        bool readOnly;  // else the payroll folder has gone
    } cases[] = {{"payroll folder not writable", true}, {"payroll folder gone", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        { std::ofstream(exportPath(), std::ios::binary) << "old"; }
        if (c.readOnly) {
            // Without write permission on the folder no file in it can be created, renamed or
            // removed, but the existing file can still be opened and written. A writer that went
            // straight into the old file would therefore destroy it, which the check for "old"
            // below would show.
            std::filesystem::permissions(payroll, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::remove);
            // Permission bits do not stop the superuser, so the failure cannot be brought about
            // and the case is left out. The permission is given back before continue, as the next
            // case writes into the same folder.
            if (::access(payroll.c_str(), W_OK) == 0) {  // the superuser writes anyway
                std::filesystem::permissions(payroll, std::filesystem::perms::owner_write,
                                             std::filesystem::perm_options::add);
                continue;
            }
        } else {
            GLOBALVARIABLES_ORIGINALVREFNUM = goneID;
        }
        QUICKBOOKSLINK_G_EXPORTEDLINKFILE = false;
        const bool ok = exportDay(payDay());
        // Folder and global are restored before the first ASSERT, because a failed ASSERT leaves
        // the test at once. exportPath and the reading of the folder below also depend on both
        // being back.
        std::filesystem::permissions(payroll, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
        GLOBALVARIABLES_ORIGINALVREFNUM = payrollID;
        EXPECT_FALSE(ok);
        EXPECT_FALSE(QUICKBOOKSLINK_G_EXPORTEDLINKFILE);
        ASSERT_EQ(alerts.size(), 1u) << "the error, and no success message";
        EXPECT_EQ(alerts[0].kind, kAlertStopAlert);
        // rfind with position 0 looks only at the start of the text, so the alert must begin with
        // "Error #" and not just contain it.
        EXPECT_EQ(alerts[0].texts.back().rfind("Error #", 0), 0u) << alerts[0].texts.back();
        EXPECT_EQ(read(exportPath()), "old");
        for (const auto& entry : std::filesystem::directory_iterator(payroll))
            EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos) << "no scratch file left";
    }
    const std::vector<setprintunit::PostedCheck> after = history(kEmployees[0]);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(std::memcmp(&after[i].index, &before[i].index, sizeof(YTDIndexRec)), 0) << "pay history unchanged";
}

// What the stand-in for QuickBooks answered and which file it was asked to import.
OSErr gHandOffAnswer = noErr;
// The sender is installed as a plain function, which cannot capture a test's variables. The two
// globals carry the wanted answer in and the file name out; the test sets both before each export.
std::string gHandedOver;
OSErr AnswerImportRequest(const AppleEvent& event, links::AESendIdleProc) {
    FSSpec file{};
    gHandedOver = links::ImportRequestFile(event, file) ? std::string(file.name.bytes()) : "";
    return gHandOffAnswer;
}

TEST_F(IIFPaychecks, HandOffSucceedsOnlyWhenQuickBooksTakesTheFile) {
    // SetUp sets this bit for a manual import. Clearing it makes the export send an import request
    // instead, which is the path tested here.
    defaults().prefFlags2 &= ~(LongInt(1) << pf2FixedQuickBooksFile);
    std::string digits;
    // The file name is built from the digits of the employer number alone: 12-3456789 would give
    // PAY123456789.iif.
    for (char c : (**TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY)).ein.bytes())
        if (c >= '0' && c <= '9') digits += c;
    const std::string name = "PAY" + digits + ".iif";
    SmallInt volume = 0;
    LongInt cleanup = 0;
    ASSERT_EQ(FindFolder(kOnSystemDisk, kChewableItemsFolderType, kCreateFolder, &volume, &cleanup), noErr);
    links::SetImportRequestSenderForTesting(&AnswerImportRequest);
    const struct {
        OSErr answer;
        bool result;
    } cases[] = {{noErr, true}, {userCanceledErr, false}, {OSErr(-1712), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("QuickBooks answers " + std::to_string(c.answer));
        gHandOffAnswer = c.answer;
        gHandedOver.clear();
        QUICKBOOKSLINK_G_EXPORTEDLINKFILE = false;
        EXPECT_EQ(exportDay(payDay()), c.result);
        EXPECT_EQ(QUICKBOOKSLINK_G_EXPORTEDLINKFILE, c.result);
        EXPECT_EQ(gHandedOver, name);
        // The file has to be there in all three cases: a refusal makes the export fail but does
        // not take the file away.
        EXPECT_TRUE(std::filesystem::exists(platform::PathOfDirID(cleanup) + "/" + name));
        for (const ShownAlert& a : alerts)
            EXPECT_EQ(a.texts.back().find("have been exported"), std::string::npos) << "no note of a manual import";
    }
    // The replaced sender is held outside the fixture and would answer the requests of later tests
    // too. The loop above uses only EXPECT, so this line is reached even when a case fails.
    links::SetImportRequestSenderForTesting(nullptr);
}

// Stands in where the system has no German locale. With it a stream prints 1234.56 as 1.234,56, in
// groups of three, which would break both the amounts and any number written through a stream.
struct GermanPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST_F(IIFPaychecks, GermanLocaleChangesNothing) {
    ASSERT_TRUE(exportDay(payDay()));
    const std::string plain = read(exportPath());
    // A default-made std::locale is a copy of the global one at that moment, so it must be made
    // before the global locale is replaced.
    const std::locale oldLocale;
    // Copied into a string because the text setlocale returns may be overwritten by the next call
    // to it.
    const std::string oldC = std::setlocale(LC_ALL, nullptr);
    const bool system = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    // The new std::locale takes ownership of the facet, so GermanPunct is not deleted here.
    std::locale::global(system ? std::locale("de_DE.UTF-8") : std::locale(std::locale::classic(), new GermanPunct));
    const bool ok = exportDay(payDay());
    std::locale::global(oldLocale);
    // Setting the global C++ locale can change the C locale as well, so the C locale is put back
    // last. Both are restored before the ASSERT, which could otherwise leave the rest of the run
    // in German.
    std::setlocale(LC_ALL, oldC.c_str());
    ASSERT_TRUE(ok);
    EXPECT_EQ(read(exportPath()), plain);
    if (!system)
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed: checked with a German number facet in the "
                        "C++ locale only";
}

// The text rules every IIF writer shares.
TEST(IIFText, FieldsDatesAndAmounts) {
    const struct {
        LongInt cents;
        // The case of -5 matters most: -5 / 100 is 0, which has no sign, so the minus must be
        // written apart from the dollars to get "-0.05".
        const char* text;
    } amounts[] = {{0, "0.00"}, {5, "0.05"}, {-5, "-0.05"}, {123456, "1234.56"}, {-123456789, "-1234567.89"}};
    for (const auto& a : amounts) EXPECT_EQ(links::iif::Amount(a.cents), a.text) << a.cents;
    EXPECT_EQ(links::iif::Date(LongWord(platform::MacSeconds(2004, 1, 5, 0, 0, 0))), "01/05/2004");
    EXPECT_EQ(links::iif::Date(LongWord(platform::MacSeconds(1999, 12, 31, 23, 59, 59))), "12/31/1999");
    // TAB and CR would split a field or a line, so each becomes a backslash and a letter; the
    // bytes 01 and A5 are dropped. The literal is written in two pieces because "\xA5d" would be
    // read as one longer hex escape.
    EXPECT_EQ(links::iif::Field("a\tb\rc\x01\xA5" "d"), "a\\tb\\rcd");
    links::iif::Writer w;
    w.add("X").add("");
    w.endLine();
    w.add("Y");
    w.endLine();
    // The TAB stands between fields and not after the last one. An empty second field therefore
    // leaves "X\t", the form in which the ENDTRNS lines end, while a single field has no TAB at
    // all.
    EXPECT_EQ(w.text(), "X\t\r\nY\r\n");
}

}  // namespace
