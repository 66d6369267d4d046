// The IIF export of liability checks from the sample company's check
// register: the lines of one tax deposit, which entries are taken, the
// refusal of a check whose lines do not add up, failed writes and the
// hand-off, and the posted marks that only a completed export sets.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/EditCompInfo.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/V9CheckRoutines.h"
#include "links/IIFExport.h"
#include "links/IIFHandoff.h"
#include "links/IIFLiabilities.h"
#include "links/QuickBooksLink.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Processes.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Screens.h"

namespace {

using Fields = std::vector<std::string>;

constexpr LongInt kLiabilityCheck = LongInt(1) << kRegFlagSystemCheck;
constexpr LongInt kPosted = LongInt(1) << kRegFlagPostedToAccounting;
constexpr LongInt kVoid = LongInt(1) << kRegFlagVoid;

// The time is fixed at 01:01:01, so two calls for the same date give equal values.
LongWord Day(int month, int day) { return LongWord(platform::MacSeconds(2026, month, day, 1, 1, 1)); }

// The lines of an IIF file split into fields; crlfOnly tells whether every line ended with CR LF.
std::vector<Fields> Lines(const std::string& text, bool& crlfOnly) {
    std::vector<Fields> lines;
    crlfOnly = true;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        // The order of these tests matters: lf == start is tried before text[lf - 1], which for a
        // line feed at position 0 would read in front of the text. Text after the last line feed
        // also ends here, since a complete file ends with CR LF. The lines read so far are still
        // returned.
        if (lf == std::string::npos || lf == start || text[lf - 1] != '\r') {
            crlfOnly = false;
            break;
        }
        // Leaves off both end characters: for "A\tB\r\n" lf is 4, so 3 characters are taken.
        const std::string line = text.substr(start, lf - 1 - start);
        if (line.find('\r') != std::string::npos) crlfOnly = false;
        Fields fields;
        std::size_t f = 0;
        // A line with n tabs gives n + 1 fields, empty ones included. "ENDTRNS" followed by a tab
        // therefore reads as {"ENDTRNS", ""}, and an empty line could never give zero fields.
        for (;;) {
            const std::size_t tab = line.find('\t', f);
            fields.push_back(line.substr(f, tab == std::string::npos ? std::string::npos : tab - f));
            if (tab == std::string::npos) break;
            f = tab + 1;
        }
        lines.push_back(fields);
        start = lf + 1;
    }
    return lines;
}

// Cents of a plain amount ("-1000.00"); -1 marks text that is not one.
long long Cents(const std::string& s) {
    std::size_t i = 0;
    const bool minus = !s.empty() && s[0] == '-';
    if (minus) i = 1;
    const std::size_t point = s.find('.');
    // Requires a point with exactly two digits after it and at least one before: "-1000.00" has 8
    // characters and its point at 5, and 8 - 5 = 3. "1000", "5.0" and ".50" are refused.
    if (point == std::string::npos || s.size() - point != 3 || point == i) return -1;
    long long v = 0;
    for (std::size_t k = i; k < s.size(); ++k) {
        if (k == point) continue;
        if (s[k] < '0' || s[k] > '9') return -1;
        // Builds the number digit by digit with the point skipped, so "-1000.00" becomes 100000
        // and then -100000 without any rounding.
        v = v * 10 + (s[k] - '0');
    }
    return minus ? -v : v;
}

class IIFLiabilities : public payruntest::SampleCompanyFolders {
protected:
    void SetUp() override {
        SampleCompanyFolders::SetUp();
        if (HasFatalFailure()) return;
        // With manual import the export leaves its file in a folder the tests can read and asks
        // nothing of QuickBooks. The hand-off test switches this off again.
        manualImport(true);
        registerName = Str255(defaults().fileNames[kFileRegister]);
        ASSERT_FALSE(registerName.empty());
        // The links of the deposit's items as the paychecks post them: the
        // liabilities on the credit side, the employer's expense on the debit side.
        add(kLinkKindTotals, 0, "Checking", false);
        add(kLinkKindDeduction, 0, "Payroll Liabilities:Federal Withholding", false);
        add(kLinkKindEmployer, 0, "Payroll Expenses:Social Security", true);
        add(kLinkKindEmployer, 0, "Payroll Liabilities:Social Security", false);
        add(kLinkKindSummary, 4, "Payroll Liabilities:Advance EIC", true);
        // A refused export sets this global to false, and it would stay so for the next test.
        QUICKBOOKSLINK_QB_EXPORTISVALID = true;
    }
    void TearDown() override {
        links::SetImportRequestSenderForTesting(nullptr);
        // Switches the failing writes off before the chain and the folders are taken down, in case
        // a test ended while one was still set.
        platform::test::FailNthWrite(0);
        // The fixture owns the chain that add builds up, and the exports only borrow it.
        links::DisposeQBLinks(chain);
        SampleCompanyFolders::TearDown();
    }

    // Appends at the end of the chain, so the links stand in the order of the calls in SetUp. The
    // test of the unchanged chain counts on that order.
    void add(SmallInt kind, SmallInt index, const char* account, bool debit) {
        QBLinkRec r{};
        r.kind = kind;
        r.index = index;
        r.account = PStr<81>(account);
        r.debit = debit ? 1 : 0;
        links::AppendQBLink(chain, r);
    }
    void manualImport(bool on) {
        const LongInt bit = LongInt(1) << pf2FixedQuickBooksFile;
        defaults().prefFlags2 = on ? (defaults().prefFlags2 | bit) : (defaults().prefFlags2 & ~bit);
    }
    // A tax deposit of 1,000.00 on 11 December: 600.00 withheld federal tax,
    // 400.00 employer social security (or the allocations given).
    static V9Register Deposit(LongInt number, LongInt flags = kLiabilityCheck, LongWord date = Day(12, 11),
                              std::vector<std::pair<LongInt, LongInt>> items = {{1, 60000}, {-1, 40000}},
                              LongInt amount = 100000) {
        V9Register e{};
        e.number = number;
        e.date = date;
        e.flags = flags;
        // The amount is set by the caller and not computed from the items, so that a check can be
        // built whose allocations do not add up to it.
        e.amount = amount;
        e.payee = PStr<40>("United States Treasury");
        for (std::size_t i = 0; i < items.size(); ++i) {
            e.items[i] = items[i].first;
            e.itemAmounts[i] = items[i].second;
        }
        return e;
    }
    void insert(const V9Register& e) { ASSERT_GE(NEWUTILS_INSERTCHECKENTRY(0, e, false), 0); }
    std::vector<V9Register> registerEntries() {
        std::vector<V9Register> out;
        SmallInt ref = 0;
        // An unopened register reads as an empty list, so tests that compare entries also compare
        // their number.
        if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[2], registerName, fsRdPerm, &ref) != noErr) return out;
        for (;;) {
            V9Register r{};
            LongInt count = sizeof r;
            // Stops at the first read that fails or comes back short, so only whole records are
            // returned. count is set anew for each read because the call changes it.
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &r, Str255("V9Register")) != noErr || count != LongInt(sizeof r))
                break;
            out.push_back(r);
        }
        FSClose(ref);
        return out;
    }
    // The posted mark of the entry numbered number.
    bool posted(LongInt number) {
        // Reads the register from disk at each call, so it sees what an export has really stored.
        for (const V9Register& e : registerEntries())
            if (e.number == number) return (e.flags & kPosted) != 0;
        ADD_FAILURE() << "no entry " << number;
        return false;
    }
    bool exportDay(bool includePosted = false, LongWord date = Day(12, 11)) {
        return QUICKBOOKSLINK_EXPORTQBLIABILITIES(registerName, Str255(), date, chain, includePosted);
    }
    FSSpec manualFile() const {
        FSSpec f{};
        // The result is not looked at because the file may not exist yet. FSMakeFSSpec fills in
        // the name and folder in that case too, which is what the tests need to look for the file.
        FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ORIGINALVREFNUM, Str255("Zeruvu Varezev Liabs Export.iif"), &f);
        return f;
    }
    static std::string read(const FSSpec& f) {
        // Opened in binary so that CR LF arrives unchanged. A missing file reads as empty text,
        // which lets a test compare before and after without asking whether there was one.
        std::ifstream in(platform::PathOfSpec(f), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool fileExists(const FSSpec& f) {
        FInfo info{};
        return FSpGetFInfo(&f, &info) == noErr;
    }
    std::size_t alertsContaining(const std::string& part) const {
        std::size_t n = 0;
        for (const platform::ShownAlert& a : platform::ShownAlerts())
            for (const std::string& t : a.texts)
                if (t.find(part) != std::string::npos) ++n;
        return n;
    }
    // Every transaction of the file sums to zero; the number of transactions.
    static int BalancedTransactions(const std::vector<Fields>& lines) {
        // A transaction runs from TRNS to ENDTRNS, and field 5 is its AMOUNT column. The heading
        // lines start with "!" and match none of the three names. at() throws on a line that is
        // too short, which fails the test instead of reading past its end.
        int count = 0;
        long long sum = 0;
        bool open = false;
        for (const Fields& l : lines) {
            if (l[0] == "TRNS") {
                EXPECT_FALSE(open);
                open = true;
                sum = Cents(l.at(5));
            } else if (l[0] == "SPL") {
                EXPECT_TRUE(open);
                sum += Cents(l.at(5));
            } else if (l[0] == "ENDTRNS") {
                EXPECT_TRUE(open);
                EXPECT_EQ(sum, 0) << "transaction " << count + 1;
                open = false;
                ++count;
            }
        }
        EXPECT_FALSE(open);
        return count;
    }

    Str255 registerName;
    QBLinkHndl chain = nullptr;
};

TEST_F(IIFLiabilities, OneTaxDepositIsOneBalancedTransaction) {
    insert(Deposit(5001));
    user.alertButton(1);
    ASSERT_TRUE(exportDay());

    bool crlf = false;
    const std::vector<Fields> lines = Lines(read(manualFile()), crlf);
    EXPECT_TRUE(crlf);
    // The bank line is negative and the splits positive: -1000.00 + 600.00 + 400.00 = 0. Employer
    // contribution 0 has two links, and the split goes to the liability, since a deposit pays off
    // what is owed and the expense was booked with the paycheck.
    const std::vector<Fields> expected = {
        {"!TRNS", "TRNSTYPE", "DATE", "ACCNT", "NAME", "AMOUNT", "DOCNUM", "MEMO", "CLEAR", "TOPRINT", "ADDR1",
         "ADDR2", "ADDR3"},
        {"!SPL", "TRNSTYPE", "DATE", "ACCNT", "NAME", "AMOUNT", "DOCNUM", "MEMO", "CLEAR", "QNTY", "INVITEM"},
        {"!ENDTRNS", ""},
        {"TRNS", "CHECK", "12/11/2026", "Checking", "United States Treasury", "-1000.00", "5001",
         "Payroll Liability Check", "N", "N", "United States Treasury", "", ""},
        {"SPL", "CHECK", "12/11/2026", "Payroll Liabilities:Federal Withholding", "", "600.00", "",
         "Payroll Liability Check", "N", "", ""},
        {"SPL", "CHECK", "12/11/2026", "Payroll Liabilities:Social Security", "", "400.00", "",
         "Payroll Liability Check", "N", "", ""},
        {"ENDTRNS", ""},
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(BalancedTransactions(lines), 1);
    EXPECT_EQ(alertsContaining("Liability checks have been exported."), 1u);
    EXPECT_TRUE(posted(5001));
    // The chain is as it was before the export.
    const bool debits[] = {false, false, true, false, true};
    int i = 0;
    for (QBLinkHndl l = chain; l; l = (**l).next, ++i) {
        EXPECT_EQ((**l).link.debit, debits[i]) << i;
        EXPECT_EQ((**l).link.amount, 0) << i;
    }
}

TEST_F(IIFLiabilities, AdvanceEICCreditGetsItsOwnSplit) {
    // 1,000.00 paid after an advance EIC credit of 50.00: the items add up to 1,050.00.
    insert(Deposit(5002, kLiabilityCheck, Day(12, 11), {{1, 60000}, {-1, 45000}, {kLiabItemAdvEIC, -5000}}));
    user.alertButton(1);
    ASSERT_TRUE(exportDay());
    bool crlf = false;
    const std::vector<Fields> lines = Lines(read(manualFile()), crlf);
    EXPECT_EQ(BalancedTransactions(lines), 1);
    // Three heading lines, TRNS, three splits and ENDTRNS. The credit is the last item of the
    // check and so the last split, at index 6.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[6][3], "Payroll Liabilities:Advance EIC");
    EXPECT_EQ(lines[6][5], "-50.00");
}

TEST_F(IIFLiabilities, OnlyTheDaysUnpostedLiabilityChecksAreTaken) {
    insert(Deposit(6001));                                // taken
    insert(Deposit(6002, kLiabilityCheck | kVoid));       // void
    insert(Deposit(6003, kPaperPaycheckFlags));           // an ordinary check
    insert(Deposit(6004, kLiabilityCheck | kPosted));     // posted before
    insert(Deposit(6005, kLiabilityCheck, Day(12, 10)));  // another day
    struct Case {
        bool includePosted;
        bool result;
        std::vector<std::string> numbers;  // DOCNUMs written
    };
    // The order matters: the first case marks 6001 as posted, and that is why the second finds
    // nothing and the third gets it back together with 6004.
    const Case cases[] = {
        {false, true, {"6001"}},           // the first export
        {false, false, {}},                // again: everything of the day is posted now
        {true, true, {"6001", "6004"}},    // asked for posted checks too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.includePosted ? "with posted checks" : "without posted checks");
        user.clear();
        user.alertButton(1);
        const std::size_t warnings = alertsContaining("No records were exported.");
        const std::string before = read(manualFile());
        EXPECT_EQ(exportDay(c.includePosted), c.result);
        if (!c.result) {
            EXPECT_EQ(alertsContaining("No records were exported."), warnings + 1);
            EXPECT_EQ(read(manualFile()), before);  // the last file stays as it was
            continue;
        }
        bool crlf = false;
        std::vector<std::string> numbers;
        // Field 6 of a TRNS line is DOCNUM, the check number. The numbers are compared in file
        // order, which is the order of the entries in the register.
        for (const Fields& l : Lines(read(manualFile()), crlf))
            if (l[0] == "TRNS") numbers.push_back(l[6]);
        EXPECT_EQ(numbers, c.numbers);
    }
    EXPECT_TRUE(posted(6001));
    EXPECT_FALSE(posted(6002));
    EXPECT_FALSE(posted(6003));
    EXPECT_FALSE(posted(6005));
}

TEST_F(IIFLiabilities, CheckThatDoesNotAddUpRefusesTheExport) {
    struct Case {
        const char* what;
        V9Register entry;
        const char* difference;
    };
    const Case cases[] = {
        // 100.00 of the deposit goes to deduction 3, which has no link.
        {"an item without a link", Deposit(7001, kLiabilityCheck, Day(12, 11), {{1, 50000}, {-1, 40000}, {3, 10000}}),
         "(Difference of $100.00)"},
        // The allocations add up to less than the check.
        {"allocations short", Deposit(7002, kLiabilityCheck, Day(12, 11), {{1, 60000}, {-1, 30000}}),
         "(Difference of $100.00)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One unbalanced check has to hold back the balanced one as well: below, neither is marked
        // and no file exists.
        insert(Deposit(7000));  // a good check of the same day
        insert(c.entry);
        user.clear();
        if (c.entry.number == 7001)
            user.waitAlert().screenshot(testsupport::ScreensFolder("links") + "/liability-unbalanced.png");
        user.alertButton(1);
        // Set again for each case, so that the false expected after the export comes from this
        // refusal and not from the case before.
        QUICKBOOKSLINK_QB_EXPORTISVALID = true;
        EXPECT_FALSE(exportDay());
        EXPECT_FALSE(QUICKBOOKSLINK_QB_EXPORTISVALID);
        const platform::ShownAlert* alert = user.lastAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->alertID, links::kUnbalancedLiabilityAlert);
        const std::string text = alert->texts.front();
        EXPECT_NE(text.find("Liability check number " + std::to_string(c.entry.number) + " to United States Treasury"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(c.difference), std::string::npos) << text;
        EXPECT_FALSE(fileExists(manualFile()));
        EXPECT_FALSE(posted(7000));
        EXPECT_FALSE(posted(c.entry.number));
        for (QBLinkHndl l = chain; l; l = (**l).next) EXPECT_EQ((**l).link.amount, 0);
        // The next case starts from an empty day.
        std::vector<V9Register> keep;
        for (const V9Register& e : registerEntries())
            if (e.number < 7000) keep.push_back(e);
        // Exactly the two checks of this case may go. This is checked before the register is
        // emptied, since the kept entries are all that is written back.
        ASSERT_EQ(keep.size(), registerEntries().size() - 2);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[2], registerName, fsRdWrPerm, &ref), noErr);
        // Empties the register, and the kept records are then written from its start. Without
        // this, old records would remain behind the shorter list.
        ASSERT_EQ(SetEOF(ref, 0), noErr);
        for (const V9Register& e : keep) {
            // Reset for each record because the write takes a pointer to it and may change it.
            LongInt count = sizeof e;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &e, Str255("V9Register")), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }
}

TEST_F(IIFLiabilities, FailedWriteReportsAndMarksNothing) {
    insert(Deposit(8001));
    const std::vector<V9Register> before = registerEntries();
    // Every disk step of the export in turn fails: a false result leaves the
    // register as it was, writes no file and shows no success message; a
    // register that cannot be marked after the file was written is reported.
    bool completed = false;
    // Round k lets the k-th disk step fail, so the failure moves through the export step by step
    // until a round has fewer steps than k and completes. The bound of 60 ends the loop if that
    // never happens.
    for (long k = 1; !completed && k < 60; ++k) {
        SCOPED_TRACE("failing disk step " + std::to_string(k));
        const FSSpec old = manualFile();
        // Removes the file a round before may have written, so that the checks below are about
        // this round only.
        FSpDelete(&old);
        user.clear();
        // Two presses, because a round in which only the marking fails shows two messages: the one
        // about the marks and the one about the finished export.
        user.alertButton(1).alertButton(1);
        const std::size_t successes = alertsContaining("have been exported");
        const std::size_t unmarked = alertsContaining("not marked as posted");
        platform::test::FailNthWrite(k);
        const bool ok = exportDay();
        // Switched off before anything is checked, since the failure is meant for the export and
        // not for the reading that follows.
        platform::test::FailNthWrite(0);
        if (ok) {
            EXPECT_EQ(alertsContaining("have been exported"), successes + 1);
            EXPECT_TRUE(fileExists(manualFile()));
            // A true result means the file is written, not that the marking worked. If it did not,
            // the check is still unposted and the next round exports it again.
            completed = posted(8001);
            if (!completed) {
                EXPECT_EQ(alertsContaining("not marked as posted"), unmarked + 1);
            }
            continue;
        }
        EXPECT_EQ(alertsContaining("have been exported"), successes);
        EXPECT_FALSE(fileExists(manualFile()));
        const std::vector<V9Register> after = registerEntries();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].flags, before[i].flags) << i;
    }
    // Tells a loop that ended with a full export from one that only ran into the bound.
    EXPECT_TRUE(completed);
}

TEST_F(IIFLiabilities, FolderThatIsGoneIsReported) {
    insert(Deposit(8101));
    LongInt gone = 0;
    // A folder is made and deleted again to get a directory ID that was valid once and now leads
    // nowhere. The export takes its folder from ORIGINALVREFNUM.
    ASSERT_EQ(DirCreate(0, fsRtDirID, Str255("Gone"), &gone), noErr);
    FSSpec folder{};
    ASSERT_EQ(FSMakeFSSpec(kVolumeRefNum, fsRtDirID, Str255("Gone"), &folder), noErr);
    ASSERT_EQ(FSpDelete(&folder), noErr);
    GLOBALVARIABLES_ORIGINALVREFNUM = gone;
    user.alertButton(1);
    EXPECT_FALSE(exportDay());
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_NE(user.lastAlert()->texts.front().find("Error #"), std::string::npos);
    EXPECT_EQ(alertsContaining("have been exported"), 0u);
    EXPECT_FALSE(posted(8101));
}

OSErr gHandOffAnswer = noErr;
std::vector<std::string> gHandedOver;
OSErr AnswerHandOff(const AppleEvent& event, links::AESendIdleProc) {
    FSSpec f{};
    if (links::ImportRequestFile(event, f)) gHandedOver.push_back(f.name.utf8());
    return gHandOffAnswer;
}

TEST_F(IIFLiabilities, HandOffMarksOnlyWhatQuickBooksTook) {
    // Switches to the automatic way, where the file goes to QuickBooks and the marks depend on its
    // answer.
    manualImport(false);
    // The file name comes from the company's number, so a company record is needed: "12-3456789"
    // without its dash gives PAY123456789.iif.
    GLOBALVARIABLES_CURRENTCOMPANY = NewHandleClear(sizeof(NewCompRec));
    (**TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY)).ein = PStr<15>("12-3456789");
    platform::AddProcessForTesting(FourCC("APPL"), FourCC("QB40"));
    links::SetImportRequestSenderForTesting(&AnswerHandOff);
    insert(Deposit(9001));
    struct Case {
        OSErr answer;
        bool result;
    };
    // The success comes last because it marks the check as posted, and a later case would find
    // nothing to export. The two failures leave it unposted, so each round can hand over the same
    // check.
    for (const Case& c : {Case{-1712, false}, Case{userCanceledErr, false}, Case{noErr, true}}) {
        SCOPED_TRACE(c.answer);
        gHandOffAnswer = c.answer;
        gHandedOver.clear();
        user.clear();
        if (!c.result) user.alertButton(1);
        EXPECT_EQ(exportDay(), c.result);
        // One request per round, also for the failed ones: the file was offered, and only the
        // answer decides about the mark.
        EXPECT_EQ(gHandedOver, std::vector<std::string>{"PAY123456789.iif"});
        EXPECT_EQ(posted(9001), c.result);
    }
    EXPECT_EQ(alertsContaining("have been exported"), 0u);
    SmallInt volume = 0;
    LongInt cleanup = 0;
    ASSERT_EQ(FindFolder(kOnSystemDisk, kChewableItemsFolderType, false, &volume, &cleanup), noErr);
    FSSpec handed{};
    // noErr means that the file exists: it is still in the temporary items folder after QuickBooks
    // has taken it.
    EXPECT_EQ(FSMakeFSSpec(kVolumeRefNum, cleanup, Str255("PAY123456789.iif"), &handed), noErr);
}

}  // namespace
