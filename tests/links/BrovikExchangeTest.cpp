// The exchange records of the Brovik link: the sample company's posted pay
// run and its liability checks read back by a small reader (every record
// balances, amounts and accounts are the links', void checks are absent),
// and the records that must never be written (offsetting imbalances on two
// checks, a negative link, an allocation without a link).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/EditCompInfo.h"
#include "items/V11VEAssistant.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/V9CheckRoutines.h"
#include "links/BrovikExchange.h"
#include "links/RegisterMarks.h"
#include "links/IIFLiabilities.h"
#include "links/QuickBooksLink.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Screens.h"
#include "ui/Utilities.h"

namespace {

using platform::ShownAlert;
using platform::ShownAlerts;

// ---- The reader ---------------------------------------------------------------------------------

struct Split {
    std::string number, name, credit, debit;
};
struct Record {
    std::vector<std::string> head;  // fields 1 to 6
    std::vector<Split> splits;
};

// Cents of "123.45"; -1 for anything that is not a plain positive amount.
long long Cents(const std::string& s) {
    const std::size_t point = s.find('.');
    if (s.empty() || point == std::string::npos || point == 0 || s.size() - point != 3) return -1;
    long long v = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (i == point) continue;
        if (s[i] < '0' || s[i] > '9') return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

std::vector<std::string> SplitAt(const std::string& s, char c) {
    std::vector<std::string> parts(1);
    for (char x : s) {
        if (x == c)
            parts.emplace_back();
        else
            parts.back() += x;
    }
    return parts;
}

// The records of a batch: lines ended by CR, six TAB-ended fields, then the
// splits separated by TABs, each four parts separated by byte 7.
std::vector<Record> ReadBatch(const std::string& batch) {
    std::vector<Record> records;
    EXPECT_TRUE(batch.empty() || batch.back() == '\r') << "the last record ends with CR";
    std::size_t start = 0;
    while (start < batch.size()) {
        const std::size_t cr = batch.find('\r', start);
        if (cr == std::string::npos) break;
        const std::vector<std::string> fields = SplitAt(batch.substr(start, cr - start), '\t');
        start = cr + 1;
        EXPECT_GE(fields.size(), 7u);
        if (fields.size() < 7) continue;
        Record r;
        r.head.assign(fields.begin(), fields.begin() + 6);
        for (std::size_t i = 6; i < fields.size(); ++i) {
            if (i == 6 && fields.size() == 7 && fields[6].empty()) break;  // no splits
            const std::vector<std::string> parts = SplitAt(fields[i], '\x07');
            EXPECT_EQ(parts.size(), 4u) << fields[i];
            if (parts.size() == 4) r.splits.push_back({parts[0], parts[1], parts[2], parts[3]});
        }
        records.push_back(r);
    }
    return records;
}

// Debits minus credits of a record's splits; every split on exactly one side.
long long Balance(const Record& r) {
    long long balance = 0;
    for (const Split& s : r.splits) {
        EXPECT_NE(s.credit.empty(), s.debit.empty()) << s.number;
        const std::string& amount = s.credit.empty() ? s.debit : s.credit;
        const long long cents = Cents(amount);
        EXPECT_GT(cents, 0) << "a written split carries a plain amount above 0: " << amount;
        balance += s.credit.empty() ? cents : -cents;
    }
    return balance;
}

std::string ShortDate(LongWord seconds) {
    Str255 text;
    UTILITIES_DATESTRINGWRAPPER(seconds, 0, text, nullptr);
    return std::string(text.bytes());
}

LongWord Day(int month, int day) { return LongWord(platform::MacSeconds(2026, month, day, 1, 1, 1)); }

constexpr const char* kEmployeeFiles[] = {"Lopez, Maria", "Carter, James", "Shah, Priya"};
constexpr LongInt kLiabilityCheck = LongInt(1) << kRegFlagSystemCheck;
constexpr LongInt kPosted = LongInt(1) << kRegFlagPostedToAccounting;
constexpr LongInt kVoid = LongInt(1) << kRegFlagVoid;

// ---- The fixture --------------------------------------------------------------------------------

class BrovikExchange : public payruntest::SampleCompany {
protected:
    BrovikLinkHndl links = nullptr;
    std::vector<std::pair<SmallInt, SmallInt>> deductionLinks, employerLinks;  // (item, chain position)
    Str255 registerName;

    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        registerName = Str255(defaults().fileNames[kFileRegister]);
        QUICKBOOKSLINK_BROVIKCASHACCT = Str32("1010");
        QUICKBOOKSLINK_QB_EXPORTISVALID = true;
        // The net pay from the bank, the wages as one expense, every deduction
        // to a liability, every employer contribution to an expense and a liability.
        add(kLinkKindTotals, 0, "1010", "Checking", false);
        add(kLinkKindTotals, 1, "6000", "Wages", true);
        for (SmallInt i = 0; i < CountItemRecords(kItemDeduction); ++i)
            add(kLinkKindDeduction, i, std::to_string(2100 + i), "Withheld " + std::to_string(i), false);
        for (SmallInt i = 0; i < CountItemRecords(kItemEmployer); ++i) {
            add(kLinkKindEmployer, i, std::to_string(6200 + i), "Employer expense " + std::to_string(i), true);
            add(kLinkKindEmployer, i, std::to_string(2200 + i), "Employer liability " + std::to_string(i), false);
        }
        user.clear();
    }
    void TearDown() override {
        links::DisposeBrovikLinks(links);
        SampleCompany::TearDown();
    }

    void add(SmallInt kind, SmallInt index, const std::string& number, const std::string& name, bool debit) {
        BrovikLinkRec r{};
        r.kind = kind;
        r.index = index;
        r.number = PStr<33>(number);
        r.name = PStr<33>(name);
        r.debit = debit ? 1 : 0;
        links::AppendBrovikLink(links, r);
    }
    // The link of an account number.
    BrovikLinkRec link(const std::string& number) const {
        for (BrovikLinkHndl l = links; l; l = (**l).next)
            if (std::string((**l).link.number.bytes()) == number) return (**l).link;
        ADD_FAILURE() << "no link of account " << number;
        return BrovikLinkRec{};
    }
    void postPayRun() {
        for (const char* file : kEmployeeFiles) {
            open(file);
            ASSERT_TRUE(SETPRINTUNIT_POSTCHECK()) << file;
        }
        DISKUTILS_NEWCLOSEFILE();
        user.clear();
    }
    static LongWord payDay() { return Day(12, 11); }
    std::vector<ShownAlert> alertsSince(std::size_t before) const {
        return {ShownAlerts().begin() + long(before), ShownAlerts().end()};
    }

    // A hand-made check of Lopez, Maria: an income of 100.00 plus the given lines.
    void postCheck(LongInt number, std::vector<YTDRecord> rows, LongWord date) {
        const Str255 file("Lopez, Maria");
        const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
        ASSERT_EQ(setprintunit::CreatePayHistory(file, folder), noErr);
        YTDRecord income{};
        income.kind = ytdIncome;
        income.item = 0;
        income.amount = 10000;
        rows.insert(rows.begin(), income);
        YTDIndexRec index{};
        index.postingDate = date;
        index.checkNumber = number;
        SmallInt id = 0;
        ASSERT_EQ(setprintunit::AppendPostedCheck(file, folder, rows, index, id), noErr);
    }
    static YTDRecord Line(SmallInt kind, SmallInt item, LongInt amount) {
        YTDRecord r{};
        r.kind = kind;
        r.item = item;
        r.amount = amount;
        return r;
    }

    static V9Register Deposit(LongInt number, LongInt flags, std::vector<std::pair<LongInt, LongInt>> items,
                              LongInt amount, LongWord date = Day(12, 11)) {
        V9Register e{};
        e.number = number;
        e.date = date;
        e.flags = flags;
        e.amount = amount;
        e.payee = PStr<40>("United States Treasury");
        for (std::size_t i = 0; i < items.size(); ++i) {
            e.items[i] = items[i].first;
            e.itemAmounts[i] = items[i].second;
        }
        return e;
    }
    void insert(const V9Register& e) { ASSERT_GE(NEWUTILS_INSERTCHECKENTRY(0, e, false), 0); }
};

// ---- Paychecks ----------------------------------------------------------------------------------

TEST_F(BrovikExchange, PayRunRecordsBalanceAndCarryTheLinkedAmounts) {
    postPayRun();
    if (HasFatalFailure()) return;
    const LongWord posting = Day(12, 14);
    std::string batch = "earlier batch\r";
    bool failed = false;
    const std::size_t before = ShownAlerts().size();
    BROVIKLINK_EXPORTBROVIK(Str255("Master List"), payDay(), posting, batch, links, failed);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(alertsSince(before).empty());
    ASSERT_EQ(batch.rfind("earlier batch\r", 0), 0u) << "the records are appended";
    const std::vector<Record> records = ReadBatch(batch.substr(14));
    ASSERT_EQ(records.size(), 3u) << "one record per paycheck";

    std::set<std::string> numbers;
    for (const Record& r : records) {
        SCOPED_TRACE("check " + r.head[0]);
        numbers.insert(r.head[0]);
        EXPECT_EQ(r.head[1], ShortDate(posting)) << "the posting date";
        EXPECT_EQ(r.head[4], "") << "no memo";
        EXPECT_EQ(r.head[5], "1010") << "the cash account";
        EXPECT_EQ(Balance(r), 0) << "debits equal credits";

        // The check as the pay history holds it.
        std::vector<setprintunit::PostedCheck> checks;
        for (const char* file : kEmployeeFiles) {
            const auto more = setprintunit::ReadPayHistory(Str255(file), GLOBALVARIABLES_ALTVREFS[1]);
            checks.insert(checks.end(), more.begin(), more.end());
        }
        const setprintunit::PostedCheck* check = nullptr;
        for (const auto& c : checks)
            if (std::to_string(c.index.checkNumber) == r.head[0] && UTILITIES_SAMEDAY(c.index.postingDate, payDay()))
                check = &c;
        ASSERT_NE(check, nullptr) << "a posted check of " << r.head[3];
        std::map<std::string, long long> expected;  // account number -> amount
        long long deductions = 0;
        for (const YTDRecord& line : check->rows) {
            const long long total = line.amount + line.amount2 + line.amount3;
            if (line.kind == ytdDeduction) {
                expected[std::to_string(2100 + line.item)] += total;
                deductions += line.amount;
            } else if (line.kind == ytdEmployer) {
                expected[std::to_string(6200 + line.item)] += total;
                expected[std::to_string(2200 + line.item)] += total;
            }
        }
        const long long net = Cents(r.head[2]);
        ASSERT_GT(net, 0) << r.head[2];
        expected["1010"] = net;
        expected["6000"] = net + deductions;
        for (auto it = expected.begin(); it != expected.end();)
            it = it->second == 0 ? expected.erase(it) : std::next(it);

        std::map<std::string, long long> written;
        for (const Split& s : r.splits) {
            const BrovikLinkRec l = link(s.number);
            EXPECT_EQ(s.name, std::string(l.name.bytes())) << "the link's account name";
            EXPECT_EQ(s.debit.empty(), l.debit == 0) << s.number << " on the link's side";
            written[s.number] += Cents(s.debit.empty() ? s.credit : s.debit);
        }
        EXPECT_EQ(written, expected);
    }
    EXPECT_EQ(numbers, (std::set<std::string>{"1001", "1002", "1003"}));
    std::set<std::string> names;
    for (const Record& r : records) names.insert(r.head[3]);
    EXPECT_EQ(names, (std::set<std::string>{"Maria Lopez", "James Carter", "Priya Shah"})) << "paid to the employees";

    // The paycheck export marks nothing: the same day's records again.
    std::string again;
    BROVIKLINK_EXPORTBROVIK(Str255("Master List"), payDay(), posting, again, links, failed);
    EXPECT_EQ(again, batch.substr(14));
}

TEST_F(BrovikExchange, ADayWithoutChecksOrAMissingListWritesNothing) {
    postPayRun();
    if (HasFatalFailure()) return;
    struct Case {
        const char* list;
        LongWord day;
        const char* message;
    } cases[] = {
        {"Master List", Day(12, 10), "No records were exported"},
        {"No Such List", Day(12, 11), "\"No Such List\" could not be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        user.clear();
        user.alertButton(1);
        std::string batch;
        bool failed = false;
        const std::size_t before = ShownAlerts().size();
        BROVIKLINK_EXPORTBROVIK(Str255(c.list), c.day, c.day, batch, links, failed);
        EXPECT_TRUE(failed);
        EXPECT_TRUE(batch.empty());
        const std::vector<ShownAlert> alerts = alertsSince(before);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_NE(alerts[0].texts.back().find(c.message), std::string::npos) << alerts[0].texts.back();
    }
}

// Records that would not balance are never written, even when their
// differences cancel out over the batch or hide in a link that is not written.
TEST_F(BrovikExchange, NoUnbalancedRecordIsWritten) {
    struct Case {
        const char* what;
        int day;                                     // each case on its own day
        std::vector<std::vector<YTDRecord>> checks;  // each with the 100.00 income
        const char* check;                           // the check the message names
        const char* difference;
    } cases[] = {
        {"offsetting imbalances on two checks", 18,
         // Employer item 0 has only its expense link here, item 1 only its liability link.
         {{Line(ytdEmployer, 0, 500)}, {Line(ytdEmployer, 1, 500)}},
         "check 501 of",
         "(debits exceed credits by $ 5.00)."},
        {"a negative link", 21,
         // A refunded deduction: the net pay grows, the deduction link goes below 0 and is not written.
         {{Line(ytdDeduction, 0, -500)}},
         "check 501 of",
         "(credits exceed debits by $ 5.00)."},
    };
    // Employer item 0 without its liability link, item 1 without its expense link.
    links::DisposeBrovikLinks(links);
    add(kLinkKindTotals, 0, "1010", "Checking", false);
    add(kLinkKindTotals, 1, "6000", "Wages", true);
    add(kLinkKindDeduction, 0, "2100", "Withheld 0", false);
    add(kLinkKindEmployer, 0, "6200", "Employer expense 0", true);
    add(kLinkKindEmployer, 1, "2201", "Employer liability 1", false);

    LongInt number = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        number = 500;
        for (const auto& rows : c.checks) postCheck(++number, rows, Day(12, c.day));
        if (HasFatalFailure()) return;

        user.clear();
        if (c.day == 18) user.waitAlert().screenshot(testsupport::ScreensFolder("links") + "/brovik-unbalanced.png");
        user.alertButton(1);
        QUICKBOOKSLINK_QB_EXPORTISVALID = true;
        std::string batch = "kept\r";
        bool failed = false;
        const std::size_t before = ShownAlerts().size();
        BROVIKLINK_EXPORTBROVIK(Str255("Master List"), Day(12, c.day), Day(12, c.day), batch, links, failed);
        EXPECT_TRUE(failed);
        EXPECT_EQ(batch, "kept\r") << "nothing of the export is written";
        EXPECT_FALSE(QUICKBOOKSLINK_QB_EXPORTISVALID);
        const std::vector<ShownAlert> alerts = alertsSince(before);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].alertID, links::brovik::kUnbalancedExportAlert);
        const std::string text = alerts[0].texts.back();
        EXPECT_NE(text.find(c.check), std::string::npos) << text;
        EXPECT_NE(text.find(c.difference), std::string::npos) << text;
        EXPECT_NE(text.find("Brovik"), std::string::npos) << text;
    }
}

TEST_F(BrovikExchange, SplitsKeepAccountBytesAndFieldsAreCleaned) {
    BrovikLinkRec l{};
    l.number = PStr<33>::fromBytes("4000");
    l.name = PStr<33>::fromBytes("Caf\x8e\tBar");  // MacRoman e-acute and a TAB, unescaped in a split
    l.amount = 123456;
    l.debit = 1;
    std::string record;
    BROVIKLINK_ALTPUTLINE(l, record, true);
    l.debit = 0;
    BROVIKLINK_ALTPUTLINE(l, record, false);
    EXPECT_EQ(record, "4000\x07" "Caf\x8e\tBar\x07\x07" "1234.56\t4000\x07" "Caf\x8e\tBar\x07" "1234.56\x07");

    const std::string head = links::brovik::RecordHead(-111, Day(12, 11), -5, Str255::fromBytes("Jos\x8e\rA"),
                                                       Str255("1010"));
    // The name's accented letter spelt without its mark, never dropped.
    EXPECT_EQ(head, "-111\t" + ShortDate(Day(12, 11)) + "\t-0.05\tJose\\rA\t\t1010\t");
}

// ---- Liability checks ---------------------------------------------------------------------------

TEST_F(BrovikExchange, LiabilityChecksBalanceAndSkipVoidPostedAndOrdinaryChecks) {
    insert(Deposit(7001, kLiabilityCheck, {{1, 60000}, {-1, 40000}}, 100000));
    insert(Deposit(7002, kLiabilityCheck | kVoid, {{1, 60000}, {-1, 40000}}, 100000));
    insert(Deposit(7003, kLiabilityCheck | kPosted, {{1, 30000}}, 30000));
    insert(Deposit(7004, 0, {{1, 30000}}, 30000));
    if (HasFatalFailure()) return;

    struct Case {
        bool includePosted;
        const char* cashAccount;
        const char* cashName;
        std::vector<std::string> numbers;
        const char* cash;
    } cases[] = {
        {false, "", "", {"7001"}, "1010"},
        {true, "1020", "Tax Account", {"7001", "7003"}, "1020"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cash);
        std::string batch;
        bool failed = false;
        std::vector<V9Register> taken;
        const std::size_t before = ShownAlerts().size();
        BROVIKLINK_EXPORTBROVIKLIABS(batch, links, registerName, Day(12, 11), Day(12, 11), Str255(c.cashAccount),
                                     Str255(c.cashName), c.includePosted, failed, taken);
        EXPECT_FALSE(failed);
        EXPECT_TRUE(alertsSince(before).empty());
        const std::vector<Record> records = ReadBatch(batch);
        std::vector<std::string> numbers;
        for (const Record& r : records) {
            numbers.push_back(r.head[0]);
            EXPECT_EQ(r.head[1], ShortDate(Day(12, 11)));
            EXPECT_EQ(r.head[3], "United States Treasury");
            EXPECT_EQ(r.head[5], c.cash);
            EXPECT_EQ(Balance(r), 0) << r.head[0];
            // The cash account pays the check; the liabilities the paychecks credited are debited.
            std::map<std::string, std::pair<std::string, std::string>> sides;
            for (const Split& s : r.splits) sides[s.number] = {s.credit, s.debit};
            EXPECT_EQ(sides[c.cash].first, r.head[2]);
            EXPECT_EQ(sides["2100"].second, r.head[0] == "7001" ? "600.00" : "300.00");
            if (r.head[0] == "7001") {
                EXPECT_EQ(sides["2200"].second, "400.00");
            }
            EXPECT_EQ(sides.count("6200"), 0u) << "the employer's expense is not touched";
            if (*c.cashName) {
                for (const Split& s : r.splits) {
                    if (s.number == c.cash) {
                        EXPECT_EQ(s.name, c.cashName);
                    }
                }
            }
        }
        EXPECT_EQ(numbers, c.numbers) << "void, ordinary and (unless asked) posted checks are absent";
        ASSERT_EQ(taken.size(), c.numbers.size());
        // Nothing is marked by the export itself.
        for (const V9Register& e : taken) EXPECT_EQ(e.flags & kPosted, e.number == 7003 ? kPosted : 0);
    }
    // The chain is as it was.
    EXPECT_EQ(int(link("1010").debit), 0);
    EXPECT_EQ(std::string(link("1010").name.bytes()), "Checking");
    EXPECT_EQ(int(link("2100").debit), 0);
}

TEST_F(BrovikExchange, AnUnbalancedLiabilityCheckRefusesTheBatch) {
    struct Case {
        const char* what;
        int day;  // each case on its own day
        std::vector<std::pair<LongInt, LongInt>> items;
        LongInt amount;
    } cases[] = {
        {"an allocation to an item without a liability link", 1, {{1, 60000}, {9, 40000}}, 100000},
        {"allocations that fall short of the amount", 2, {{1, 60000}}, 100000},
    };
    LongInt number = 7100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        insert(Deposit(++number, kLiabilityCheck, {{1, 10000}}, 10000, Day(11, c.day)));  // a good one first
        insert(Deposit(++number, kLiabilityCheck, c.items, c.amount, Day(11, c.day)));
        if (HasFatalFailure()) return;
        user.clear();
        user.alertButton(1);
        QUICKBOOKSLINK_QB_EXPORTISVALID = true;
        std::string batch;
        bool failed = false;
        std::vector<V9Register> taken;
        const std::size_t before = ShownAlerts().size();
        BROVIKLINK_EXPORTBROVIKLIABS(batch, links, registerName, Day(11, c.day), Day(11, c.day), Str255(), Str255(),
                                     false, failed, taken);
        EXPECT_TRUE(failed);
        EXPECT_TRUE(batch.empty()) << "no record of the day is written";
        EXPECT_TRUE(taken.empty());
        EXPECT_FALSE(QUICKBOOKSLINK_QB_EXPORTISVALID);
        const std::vector<ShownAlert> alerts = alertsSince(before);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].alertID, 550);
        EXPECT_NE(alerts[0].texts.back().find(std::to_string(number)), std::string::npos) << alerts[0].texts.back();
    }
}

TEST_F(BrovikExchange, MarkingPostedSetsTheBitOfTheTakenEntriesOnly) {
    insert(Deposit(7201, kLiabilityCheck, {{1, 10000}}, 10000));
    insert(Deposit(7202, kLiabilityCheck, {{1, 20000}}, 20000));
    if (HasFatalFailure()) return;
    std::string batch;
    bool failed = false;
    std::vector<V9Register> taken;
    BROVIKLINK_EXPORTBROVIKLIABS(batch, links, registerName, Day(12, 11), Day(12, 11), Str255(), Str255(), false,
                                 failed, taken);
    ASSERT_EQ(taken.size(), 2u);
    taken.pop_back();
    ASSERT_EQ(links::MarkExported(registerName, GLOBALVARIABLES_ALTVREFS[2], taken), noErr);
    std::map<LongInt, bool> posted;
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[2], registerName, fsRdPerm, &ref), noErr);
    for (;;) {
        V9Register r{};
        LongInt count = sizeof r;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &r, Str255("V9Register")) != noErr || count != LongInt(sizeof r))
            break;
        posted[r.number] = (r.flags & kPosted) != 0;
    }
    FSClose(ref);
    EXPECT_TRUE(posted[7201]);
    EXPECT_FALSE(posted[7202]);
}

}  // namespace
