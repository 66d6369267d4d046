// Stored payments: the file and its default rows, removing and rewriting
// rows, the liability scan over a small company's pay history and check
// register, and the payment editor played by the scripted user.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/Payments.h"
#include "platform/Dialogs.h"
#include "platform/Platform.h"
#include "platform/ScriptedUser.h"
#include "platform/Scrap.h"
#include "platform/Sound.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/ledgers/LedgerFixture.h"
#include "tests/support/Screens.h"

namespace {

using employeetest::Check;
using ledgertest::Day;
using ledgertest::Entry;

constexpr SmallInt kDed = 2, kEmp = 3;
// Deductions and employer items 1-4 (indexes 0-3).
enum : SmallInt { kFIT = 0, kSS = 1, kMed = 2, kState = 3 };

LongWord At(int year, int month, int day, int hour, int minute = 0) {
    return LongWord(platform::MacSeconds(year, month, day, hour, minute, 0));
}

YTDRecord Line(SmallInt kind, SmallInt item, LongInt amount, LongInt amount2 = 0, LongInt amount3 = 0) {
    YTDRecord r = employeetest::Row(item, kind, amount);
    r.amount2 = amount2;
    r.amount3 = amount3;
    return r;
}

PaymentRec Payment(const char* title, std::vector<SmallInt> codes, SmallInt kind = 3, const char* payee = "") {
    PaymentRec p{};
    p.title = PStr<50>(title);
    p.payee = PStr<50>(payee);
    for (std::size_t i = 0; i < codes.size(); ++i) p.items[i] = codes[i];
    p.kind = kind;
    p.origin = -1;
    p.flags = 1;
    return p;
}

// A liability payment in the register for a period (code, year).
V9Register Deposit(LongWord written, SmallInt period, SmallInt year, std::vector<std::pair<LongInt, LongInt>> paid,
                   LongInt flags = 0x1001, const char* payee = "Internal Revenue", SmallInt kind = 3) {
    LongInt total = 0;
    for (const auto& [code, amount] : paid) total += amount;
    V9Register e = Entry(600, written, flags, total, payee);
    for (std::size_t i = 0; i < paid.size(); ++i) {
        e.items[i] = paid[i].first;
        e.itemAmounts[i] = paid[i].second;
    }
    e.period = period;
    e.periodYear = year;
    e.depositKind = kind;
    return e;
}

class Payments : public ledgertest::LedgerFixtureOf<employeetest::EmployeeFixture> {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();

    void SetUp() override {
        ledgertest::LedgerFixtureOf<employeetest::EmployeeFixture>::SetUp();
        TheDefaults().fileNames[kFileEmployeeList] = PStr<33>("Master List");
        writeItems(kDeductionTypesName, kDeductionItemsFileType,
                   {{"Federal Income Tax", 0}, {"Social Security", 1}, {"Medicare", 2}, {"State Tax", 3}});
        writeItems(kEmployerContributionsName, kEmployerItemsFileType,
                   {{"FUTA", 0}, {"Social Security Match", 1}, {"Medicare Match", 2}, {"SUTA", 3}});
    }
    void TearDown() override {
        user.clear();
        ResetPaymentsGlobals();
        ledgertest::LedgerFixtureOf<employeetest::EmployeeFixture>::TearDown();
    }

    void writeItems(const char* name, OSType type, const std::vector<std::pair<std::string, int>>& items) {
        std::vector<IncWithRec> recs;
        for (const auto& [title, bit] : items) {
            IncWithRec r{};
            r.title = PStr<32>(title);
            r.typeWord = LongInt(1) << bit;
            r.taxTableID = -1;
            recs.push_back(r);
        }
        HDelete(0, items_, Str255(name));
        WriteItemRecords(name, type, recs);
    }
    void writePayments(const std::vector<PaymentRec>& rows) {
        writeRecords(kStoredPaymentsName, kStoredPaymentsFileType, rows, "PaymentRec");
    }
    std::vector<PaymentRec> stored() {
        std::vector<PaymentRec> rows;
        EXPECT_EQ(payments::ReadPayments(rows), noErr);
        return rows;
    }
    static std::vector<SmallInt> codes(const PaymentRec& p) { return {std::begin(p.items), std::end(p.items)}; }
    std::string payrollLog() {
        const employeetest::Bytes b = DataForkBytes("Payroll Log");
        return std::string(b.begin(), b.end());
    }
};

// ---- The file ------------------------------------------------------------------------------

// A new company's file holds exactly the four default rows, stored big-endian
// 288 bytes each; a second call leaves an existing file as it is.
TEST_F(Payments, DefaultPaymentsAreFourRowsAndAnExistingFileIsLeftAlone) {
    CreateDefaultPayments();
    const std::string raw = rawBytes(kStoredPaymentsName);
    ASSERT_EQ(raw.size(), 4u * 288u);
    EXPECT_EQ(uint8_t(raw[258]), 0x00) << "item codes are stored big-endian";
    EXPECT_EQ(uint8_t(raw[259]), 0x01);
    EXPECT_EQ(uint8_t(raw[264]), 0xFF) << "-2";
    EXPECT_EQ(uint8_t(raw[265]), 0xFE);

    struct Row {
        const char* title;
        const char* payee;
        std::vector<SmallInt> codes;
        SmallInt kind;
    };
    const Row expected[] = {
        {"941 Liability", "Internal Revenue", {1, 2, 3, -2, -3, 0, 0, 0, 0, 0}, 3},
        {"FUTA Liability", "Internal Revenue", {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 4},
        {"State Tax Liability", "State Tax Department", {4, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 6},
        {"SUTA Liability", "State Tax Department", {-4, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 5},
    };
    const std::vector<PaymentRec> rows = stored();
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(rows[i].title.utf8(), expected[i].title);
        EXPECT_EQ(rows[i].payee.utf8(), expected[i].payee);
        EXPECT_EQ(codes(rows[i]), expected[i].codes);
        EXPECT_EQ(rows[i].kind, expected[i].kind);
        EXPECT_EQ(rows[i].flags, 0x10) << "quarterly";
        EXPECT_EQ(rows[i].origin, 0);
        EXPECT_TRUE(rows[i].memo.empty());
        EXPECT_TRUE(rows[i].category.empty());
    }

    PAYMENTS_DELETEPAYMENT(3);
    CreateDefaultPayments();
    EXPECT_EQ(stored().size(), 3u) << "an existing file keeps its payments";
}

// A removal is written to the "Payroll Log"; a file that cannot be
// rewritten is told, the rows stay and the result is false. A default file
// that cannot be written leaves no file behind, so that it can be made again.
TEST_F(Payments, RemovalsAreLoggedAndFileErrorsAreTold) {
    writePayments({Payment("A", {1}), Payment("B", {2})});
    user.waitAlert().alertButton(1);
    platform::test::FailNthWrite(1);
    EXPECT_FALSE(PAYMENTS_DELETEPAYMENT(0));
    platform::test::FailNthWrite(0);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(stored().size(), 2u);
    EXPECT_EQ(payrollLog().find("Removed payment"), std::string::npos);

    EXPECT_TRUE(PAYMENTS_DELETEPAYMENT(0));
    EXPECT_NE(payrollLog().find("Removed payment \"A\""), std::string::npos);
    EXPECT_FALSE(PAYMENTS_DELETEPAYMENT(1)) << "past the end";
    ASSERT_EQ(stored().size(), 1u);

    ASSERT_EQ(HDelete(0, payments::PaymentsFolder(), Str255(kStoredPaymentsName)), noErr);
    user.clear();
    user.waitAlert().alertButton(1);
    platform::test::FailNthWrite(2);
    EXPECT_FALSE(CreateDefaultPayments());
    platform::test::FailNthWrite(0);
    EXPECT_TRUE(user.finished());
    FSSpec spec{};
    EXPECT_EQ(FSMakeFSSpec(0, payments::PaymentsFolder(), Str255(kStoredPaymentsName), &spec), fnfErr);
    EXPECT_TRUE(CreateDefaultPayments());
    EXPECT_EQ(stored().size(), 4u);
}

// Removing a row moves the later ones forward; rewriting row 2 of three
// touches its 288 bytes only; rows out of range change nothing.
TEST_F(Payments, RemovingAndRewritingRows) {
    writePayments({Payment("A", {1}), Payment("B", {2}), Payment("C", {-3})});
    const std::string before = rawBytes(kStoredPaymentsName);

    PaymentRec c = Payment("C2", {4, -4});
    ASSERT_EQ(payments::WritePayment(2, c), noErr);
    const std::string after = rawBytes(kStoredPaymentsName);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, 576), before.substr(0, 576));
    EXPECT_NE(after.substr(576), before.substr(576));
    EXPECT_EQ(payments::WritePayment(3, c), paramErr) << "past the end is no row to rewrite";
    EXPECT_EQ(rawBytes(kStoredPaymentsName), after);

    PAYMENTS_DELETEPAYMENT(5);
    PAYMENTS_DELETEPAYMENT(-1);
    EXPECT_EQ(stored().size(), 3u);
    PAYMENTS_DELETEPAYMENT(0);
    const std::vector<PaymentRec> rows = stored();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title.utf8(), "B");
    EXPECT_EQ(rows[1].title.utf8(), "C2");
    EXPECT_EQ(codes(rows[1]), (std::vector<SmallInt>{4, -4, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// ---- Small rules -------------------------------------------------------------------------------

TEST_F(Payments, PeriodCodesFrequenciesAndDays) {
    struct PeriodCase {
        SmallInt code;
        int month;  // 0: no date
    };
    for (const PeriodCase& c : {PeriodCase{1, 12}, {2, 1}, {3, 4}, {4, 7}, {5, 10}, {6, 1}, {13, 8}, {17, 12},
                                {0, 0}, {18, 0}, {-1, 0}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(payments::LiabilityDate(c.code, 2026),
                  c.month ? LongWord(platform::MacSeconds(2026, c.month, 1, 1, 1, 1)) : 0u);
    }

    struct FrequencyCase {
        LongInt flags;
        SmallInt perYear, menuItem;
    };
    for (const FrequencyCase& c : {FrequencyCase{0x01, 0, 1}, {0x02, 26, 3}, {0x04, 24, 4}, {0x08, 12, 5},
                                   {0x10, 4, 6}, {0x20, 2, 7}, {0x40, 1, 8}, {0x00, 0, 1}, {0x12, 4, 3}}) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(payments::DepositsPerYear(c.flags), c.perYear);
        EXPECT_EQ(payments::FrequencyItem(c.flags), c.menuItem);
    }
    for (SmallInt v = 1; v <= 8; ++v) {
        const LongInt flags = payments::FlagsForFrequencyItem(0x7F | 0x100, v);
        EXPECT_EQ(flags & 0x100, 0x100) << "bits above the frequency stay";
        EXPECT_EQ(flags & 0x7F, v <= 2 ? 1 : 1 << (v - 2)) << v;
    }

    struct DayCase {
        int year, month;
        SmallInt last;
    };
    for (const DayCase& c : {DayCase{2024, 2, 29}, {2026, 2, 28}, {1900, 2, 28}, {2000, 2, 29}, {2026, 4, 30},
                             {2026, 11, 30}, {2026, 12, 31}, {2026, 13, 31}}) {
        EXPECT_EQ(PAYMENTS_GETLASTDAY(SmallInt(c.month), SmallInt(c.year)), c.last) << c.year << "-" << c.month;
    }
    EXPECT_TRUE(PAYMENTS_SAMEYEAR(At(2026, 1, 1, 0), At(2026, 12, 31, 23, 59)));
    EXPECT_FALSE(PAYMENTS_SAMEYEAR(At(2025, 12, 31, 23, 59), At(2026, 1, 1, 0)));

    // The window compares calendar days at both ends.
    const LongWord start = At(2026, 1, 1, 12), finish = At(2026, 12, 31, 12);
    struct WindowCase {
        LongWord date;
        bool in;
    };
    for (const WindowCase& c : {WindowCase{At(2026, 1, 1, 0, 5), true}, {At(2026, 12, 31, 23, 59), true},
                                {At(2026, 6, 1, 0), true}, {At(2025, 12, 31, 23, 59), false},
                                {At(2027, 1, 1, 0), false}}) {
        EXPECT_EQ(payments::InWindow(c.date, start, finish), c.in) << c.date;
    }

    struct LabelCase {
        SmallInt kind, bit;
        const char* label;
    };
    for (const LabelCase& c : {LabelCase{8, 9, "Advanced EIC"}, {3, 0, "FUTA"}, {3, 3, "SUTA"}, {3, 11, "Spec3"},
                               {3, 12, "Employer Paid"}, {2, 0, "Federal"}, {2, 3, "State"}, {2, 10, "Child Support"},
                               {2, 14, "Spec3"}}) {
        EXPECT_EQ(PAYMENTS_RETURNSTRFROMEPTYPE(c.kind, c.bit).utf8(), c.label) << c.kind << "/" << c.bit;
    }
}

// Deposits fill the expected cells first; once the grid is full the oldest
// date drops off the front and the new one takes the last cell.
TEST_F(Payments, DepositsFillTheGridThenShiftIt) {
    std::array<LongInt, kPaymentViewCells> cells{};
    cells.fill(-1);
    for (int i = 0; i < 4; ++i) cells[std::size_t(i)] = 0;
    payments::AddDeposit(cells, 100);
    payments::AddDeposit(cells, 200);
    EXPECT_EQ(cells[0], 100);
    EXPECT_EQ(cells[1], 200);
    EXPECT_EQ(cells[2], 0);
    EXPECT_EQ(cells[4], -1);
    cells.fill(7);
    payments::AddDeposit(cells, 300);
    EXPECT_EQ(cells[0], 7);
    EXPECT_EQ(cells[kPaymentViewCells - 1], 300);
}

// ---- The scan ----------------------------------------------------------------------------------

class PaymentScan : public Payments {
protected:
    void SetUp() override {
        Payments::SetUp();
        WriteEmployeeList("Master List", {"Ann Able", "Bob Baker"});
        WriteEmployeeList("Crew", {"Bob Baker"});
        // Ann: one check of last year (posted at 23:00 on 31 December) and
        // three of this year, the first and last at the edges of the year.
        WriteRecs("Ann Able",
                  {Check{At(2025, 12, 31, 23), {Line(kDed, kFIT, 99999), Line(kEmp, kSS, 99999)}},
                   Check{At(2026, 1, 1, 0, 30), {Line(kDed, kFIT, 1000), Line(kDed, kSS, 600), Line(kEmp, kSS, 600),
                                                 Line(kDed, kMed, 150), Line(kEmp, kMed, 150)}},
                   Check{At(2026, 3, 6, 9), {Line(kDed, kFIT, 1000), Line(kDed, kSS, 600), Line(kEmp, kSS, 600),
                                             Line(kDed, kMed, 150), Line(kEmp, kMed, 150), Line(kDed, kState, 300),
                                             Line(8, 6, 50)}},
                   Check{At(2026, 12, 31, 23, 30), {Line(kDed, kFIT, 1000)}}});
        // Bob: one check whose federal line has amounts at three rates.
        WriteRecs("Bob Baker", {Check{At(2026, 3, 20, 9), {Line(kDed, kFIT, 500, 20, 3), Line(kEmp, kSS, 310)}}});
        // The register: the first quarter's deposit, a void one, last year's
        // fourth quarter paid in January, a deposit for an item of no
        // payment, and an overpaid employer Medicare.
        std::vector<V9Register> entries = {
            Entry(0, Day(2026, 1, 1), kOpeningBalanceFlags, 1000000, "Opening"),
            Deposit(At(2026, 1, 10, 9), 5, 2025, {{1, 99999}, {-2, 99999}}),
            Deposit(At(2026, 4, 10, 9), 2, 2026, {{1, 1500}, {2, 600}, {-2, 600}, {-3, 900}}),
            Deposit(At(2026, 4, 11, 9), 2, 2026, {{1, 77777}}, 0x1005),
            Deposit(At(2026, 4, 12, 9), 2, 2026, {{4, 300}}, 0x1001, "State Tax Department", 6),
        };
        ASSERT_TRUE(newutils::Rebalance(entries, 0));
        writeRegister(entries);
    }
};

// The year's liability per slot: accrued this year less what this year's
// periods paid, never below 0; a deduction and an employer item of the
// same number are told apart by the sign of the code.
TEST_F(PaymentScan, YearToDateLiabilityPerSlot) {
    const PaymentRec p = Payment("941 Liability", {1, 2, 3, -2, -3, kAdvanceEICCode});
    PaymentTransferRec transfer;
    std::array<PStr<32>, kPaymentSlots> titles;
    int64_t paid = -1;
    const int64_t owed = PAYMENTS_GETYEARTODATELIABILITY(p, transfer, titles, 2026, paid);

    struct Slot {
        uint8_t kind;
        SmallInt index;
        const char* title;
        LongInt amount;
    };
    const Slot expected[] = {
        {2, 1, "Federal Income Tax", 3000 + 523 - 1500},  // three checks of Ann, Bob's three rates
        {2, 2, "Social Security", 1200 - 600},
        {2, 3, "Medicare", 300},
        {3, 2, "Social Security Match", 1200 + 310 - 600},
        {3, 3, "Medicare Match", 0},  // 300 accrued, 900 paid
        {8, 7, "Advanced EIC", 50},   // never reduced
        {0, 0, "", 0},
    };
    LongInt sum = 0;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(transfer.kinds[i], expected[i].kind);
        EXPECT_EQ(transfer.indexes[i], expected[i].index);
        EXPECT_EQ(titles[i].utf8(), expected[i].title);
        EXPECT_EQ(transfer.amounts[i], expected[i].amount);
        sum += expected[i].amount;
    }
    EXPECT_EQ(owed, sum);
    EXPECT_EQ(paid, 1500 + 600 + 600 + 900) << "void and other years' deposits are not paid this year";

    // Last year: only Ann's December check, less the fourth quarter paid in January.
    EXPECT_EQ(PAYMENTS_GETYEARTODATELIABILITY(p, transfer, titles, 2025, paid), 0);
    EXPECT_EQ(paid, 99999 * 2);
}

// The window scan adds to what the slots hold, for the employees of the list
// named, and goes by the posting date's day.
TEST_F(PaymentScan, AmountsForAListAndAWindow) {
    PaymentTransferRec transfer;
    PaymentTransferFromRec(Payment("x", {1, -2, 4}), transfer);
    struct Case {
        const char* list;
        LongWord start, finish;
        std::array<LongInt, 3> amounts;
    };
    const Case cases[] = {
        // March: the first quarter's deposit counts for 1 January, outside.
        {"Master List", At(2026, 3, 1, 12), At(2026, 3, 31, 12), {1000 + 523, 600 + 310, 300}},
        {"Master List", At(2026, 1, 1, 12), At(2026, 3, 31, 12), {2000 + 523 - 1500, 1200 + 310 - 600, 300 - 300}},
        {"Crew", At(2026, 3, 20, 23), At(2026, 3, 20, 23), {523, 310, 0}},
        {"Crew", At(2026, 5, 1, 0), At(2026, 5, 31, 0), {0, 0, 0}},
        {"Master List", At(2026, 12, 31, 0), At(2026, 12, 31, 0), {1000, 0, 0}},
        {"No Such List", At(2026, 1, 1, 0), At(2026, 12, 31, 0), {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        for (int64_t& a : transfer.amounts) a = 0;
        EXPECT_TRUE(PAYMENTS_GETPAYMENTAMOUNTS(transfer, Str255(c.list), c.start, c.finish));
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(transfer.amounts[i], c.amounts[i]) << i;
    }
    // A window that holds no period start pays nothing; the scan adds to the slots.
    for (int64_t& a : transfer.amounts) a = 0;
    transfer.amounts[0] = 5;
    int64_t paid = 3;
    PayIncludeDateRec dates;
    dates.start = At(2026, 3, 20, 0);
    dates.finish = At(2026, 3, 20, 0);
    PAYMENTS_DLPAYMENT(Str255("Crew"), dates, transfer, paid);
    EXPECT_EQ(transfer.amounts[0], 5 + 523);
    EXPECT_EQ(paid, 3);
}

// Missing files end the loops quietly: nothing accrued, nothing paid.
TEST_F(Payments, MissingHistoryAndRegisterGiveNothing) {
    WriteEmployeeList("Master List", {"Nobody Here"});
    PaymentTransferRec transfer;
    std::array<PStr<32>, kPaymentSlots> titles;
    int64_t paid = 9;
    EXPECT_EQ(PAYMENTS_GETYEARTODATELIABILITY(Payment("x", {1, 9}), transfer, titles, 2026, paid), 0);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(titles[1].utf8(), "") << "an item that no longer exists has no title";
}

// ---- The editor's item list --------------------------------------------------------------------

// The list: the advance EIC entry, then deductions, then employer items,
// each with its type bit; an eleventh item cannot be included.
TEST_F(Payments, ItemListAndTheTenItemLimit) {
    writeItems(kDeductionTypesName, kDeductionItemsFileType,
               {{"D1", 0}, {"D2", 1}, {"D3", 2}, {"D4", 3}, {"D5", 4}, {"D6", 9}, {"D7", 5}, {"D8", 6}});
    ASSERT_EQ(PAYMENTS_DLPAYHANDLES(), 1 + 8 + 4);
    std::vector<std::tuple<std::string, int, int, int>> got;
    for (PayIncludeItemHndl h = PAYMENTS_FIRSTINCLUDE; h; h = (**h).next)
        got.emplace_back((**h).title.utf8(), (**h).kind, (**h).typeBit, (**h).index);
    EXPECT_EQ(got[0], std::make_tuple(std::string("Advanced EIC"), 8, 1, 6));
    EXPECT_EQ(got[6], std::make_tuple(std::string("D6"), 2, 9, 6));
    EXPECT_EQ(got[9], std::make_tuple(std::string("FUTA"), 3, 0, 1));
    EXPECT_EQ(got[12], std::make_tuple(std::string("SUTA"), 3, 3, 4));

    for (SmallInt top = 0; top < 10; ++top) EXPECT_TRUE(PAYMENTS_SWITCHFLAG(top, 0));
    EXPECT_EQ(PAYMENTS_NUMITEMSINCLUDED(), 10);
    EXPECT_FALSE(PAYMENTS_SWITCHFLAG(10, 0)) << "an eleventh item";
    EXPECT_EQ(PAYMENTS_NUMITEMSINCLUDED(), 10);
    EXPECT_TRUE(PAYMENTS_SWITCHFLAG(0, 0)) << "taking one out is always allowed";
    EXPECT_TRUE(PAYMENTS_SWITCHFLAG(10, 0));
    EXPECT_FALSE(PAYMENTS_SWITCHFLAG(5, 8)) << "below the eighth visible row";
    EXPECT_FALSE(PAYMENTS_SWITCHFLAG(12, 1)) << "past the last entry";
    EXPECT_FALSE(PAYMENTS_SWITCHFLAG(0, -1));
    PAYMENTS_KILLPAYHANDLES();
    EXPECT_EQ(PAYMENTS_FIRSTINCLUDE, nullptr);
}

// ---- The editor --------------------------------------------------------------------------------

class PaymentEditor : public Payments {
protected:
    // Clicks the list row (0-7 of the visible rows).
    void clickRow(SmallInt row) { user.clickItemAt(kPayEditListFrame, Point{SmallInt(20 + 11 * row + 5), 100}); }
    void retype(DialogItemIndex item, const std::string& text) {
        user.clickItem(item);
        user.key("cmd-a");
        user.type(text);
    }
};

// A new payment: its fields, kind, frequency and three items in list order;
// the confirmation names the kind, the deductions and the other items; the
// row is appended and the log says so.
TEST_F(PaymentEditor, NewPaymentIsConfirmedAndAppended) {
    // Four payments that leave Medicare and the employer's Social Security
    // and Medicare to the new one.
    writePayments({Payment("941 Liability", {1, 2}), Payment("FUTA Liability", {-1}),
                   Payment("State Tax Liability", {4}), Payment("SUTA Liability", {-4})});
    const std::string png = testsupport::ScreensFolder("ledgers") + "/payment-editor.png";
    user.waitDialog(kPaymentEditDialog);
    user.expectItemText(kPayEditCount, "0");
    retype(kPayEditTitle, "Medicare Deposit");
    retype(kPayEditPayee, "Treasury");
    retype(kPayEditMemo, "monthly");
    user.popup(kPayEditKindPopup, 3);
    user.popup(kPayEditFrequencyPopup, 5);
    clickRow(6);  // Social Security Match
    clickRow(3);  // Medicare
    clickRow(0);  // Advanced EIC
    clickRow(7);
    clickRow(7);  // in and out again
    user.expectItemText(kPayEditCount, "3");
    user.screenshot(png);
    user.clickItem(kPayEditOK);
    user.alertButton(1);
    EXPECT_TRUE(PAYMENTS_EDITPAYMENT(-1, false, PaymentRec{}));
    EXPECT_TRUE(user.finished()) << user.describeScreen();

    const platform::ShownAlert* alert = user.lastAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertID, kPaymentConfirmAlert);
    EXPECT_EQ(alert->texts, (std::vector<std::string>{"Save the new payment “Medicare Deposit”?",
                                                      "Deposit: Federal 941 Deposit", "Deductions: Medicare",
                                                      "Other items: Advanced EIC, Social Security Match"}));
    const std::vector<PaymentRec> rows = stored();
    ASSERT_EQ(rows.size(), 5u);
    const PaymentRec& p = rows[4];
    EXPECT_EQ(p.title.utf8(), "Medicare Deposit");
    EXPECT_EQ(p.payee.utf8(), "Treasury");
    EXPECT_EQ(p.memo.utf8(), "monthly");
    EXPECT_EQ(p.kind, 3);
    EXPECT_EQ(p.flags, 1 << 3) << "monthly";
    EXPECT_EQ(p.origin, -1);
    EXPECT_EQ(codes(p), (std::vector<SmallInt>{kAdvanceEICCode, 3, -2, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_NE(payrollLog().find("Created payment \"Medicare Deposit\""), std::string::npos) << payrollLog();
    EXPECT_TRUE(std::ifstream(png).good());
}

// Each text takes no more than the payment keeps of it: typing past the end
// beeps and is left out, and a paste puts in only what fits; what is shown is
// what is saved.
TEST_F(PaymentEditor, EachTextTakesNoMoreThanThePaymentKeeps) {
    CreateDefaultPayments();
    struct Case {
        DialogItemIndex item;
        std::size_t kept;
    };
    // The payee, memo and address (the category) go to the check and the
    // register entry, which keep 40, 40 and 80 characters of them.
    const Case cases[] = {{kPayEditTitle, 50}, {kPayEditPayee, 40}, {kPayEditMemo, 40}, {kPayEditCategory, 80}};
    const std::string typed(120, 'W');
    const int beeps = platform::BeepCount();
    user.waitDialog(kPaymentEditDialog);
    for (const Case& c : cases) {
        retype(c.item, typed.substr(0, c.kept + 19));
        user.then([this, c] { EXPECT_EQ(user.itemText(c.item), std::string(c.kept, 'W')) << c.item; });
    }
    // A paste into the memo: what fits of it.
    user.then([] {
        ZeroScrap();
        const std::string pasted = "Quarterly deposit for the federal taxes withheld from wages";
        PutScrap(long(pasted.size()), kScrapFlavorTypeText, pasted.data());
    });
    user.clickItem(kPayEditMemo).key("cmd-a").key("cmd-v");
    user.then([this] { EXPECT_EQ(user.itemText(kPayEditMemo), "Quarterly deposit for the federal taxes "); });
    // The text the check prints as its address is labelled as such.
    user.expectItemText(19, "Address:");
    user.clickItem(kPayEditOK).alertButton(1);
    EXPECT_TRUE(PAYMENTS_EDITPAYMENT(-1, false, PaymentRec{}));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_GE(platform::BeepCount() - beeps, 5);
    const std::vector<PaymentRec> rows = stored();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[4].title.utf8(), std::string(50, 'W'));
    EXPECT_EQ(rows[4].memo.utf8(), "Quarterly deposit for the federal taxes ");
    EXPECT_EQ(rows[4].payee.utf8(), std::string(40, 'W'));
    EXPECT_EQ(rows[4].category.utf8(), std::string(80, 'W'));
}

// Editing row 1 shows its record, writes it back in place without a
// question, and logs the change; Cancel writes nothing.
TEST_F(PaymentEditor, EditingRewritesTheRowInPlaceAndCancelWritesNothing) {
    CreateDefaultPayments();
    const std::string before = rawBytes(kStoredPaymentsName);

    user.waitDialog(kPaymentEditDialog);
    user.expectItemText(kPayEditTitle, "FUTA Liability");
    user.expectItemValue(kPayEditKindPopup, 4);
    user.expectItemValue(kPayEditFrequencyPopup, 6);
    user.expectItemText(kPayEditCount, "1");
    retype(kPayEditTitle, "Federal Unemployment");
    user.clickItem(kPayEditCancel);
    EXPECT_FALSE(PAYMENTS_EDITPAYMENT(1, false, PaymentRec{}));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(rawBytes(kStoredPaymentsName), before);

    user.waitDialog(kPaymentEditDialog);
    retype(kPayEditTitle, "Federal Unemployment");
    user.popup(kPayEditFrequencyPopup, 8);
    clickRow(5);  // FUTA out
    clickRow(0);  // Advanced EIC in
    user.key("return");
    EXPECT_TRUE(PAYMENTS_EDITPAYMENT(1, false, PaymentRec{}));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    const std::string after = rawBytes(kStoredPaymentsName);
    EXPECT_EQ(after.substr(0, 288), before.substr(0, 288));
    EXPECT_EQ(after.substr(576), before.substr(576));
    const PaymentRec p = stored()[1];
    EXPECT_EQ(p.title.utf8(), "Federal Unemployment");
    EXPECT_EQ(codes(p), (std::vector<SmallInt>{kAdvanceEICCode, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(p.flags, 1 << 6) << "annually";
    EXPECT_EQ(p.origin, 0) << "kept from the record";
    EXPECT_NE(payrollLog().find("Modified payment \"Federal Unemployment\""), std::string::npos);
}

// An empty title is refused with a message; a payment memorized from a
// record is always appended (even for row 0), and one without items is
// confirmed with "NONE SELECTED" and saved with ten empty slots.
TEST_F(PaymentEditor, EmptyTitleIsRefusedAndAMemorizedPaymentIsAppended) {
    CreateDefaultPayments();
    PaymentRec from = Payment("", {}, 1, "County");
    from.flags = 0x10;

    user.waitDialog(kPaymentEditDialog);
    user.expectItemText(kPayEditPayee, "County");
    user.clickItem(kPayEditOK);
    user.alertButton(1);
    user.then([this] {
        ASSERT_NE(user.lastAlert(), nullptr);
        EXPECT_EQ(user.lastAlert()->texts.back(), "You must provide a title!");
    });
    retype(kPayEditTitle, "County Tax");
    user.clickItem(kPayEditOK);
    user.alertButton(2);  // back to the dialog
    user.clickItem(kPayEditOK);
    user.alertButton(1);
    EXPECT_TRUE(PAYMENTS_EDITPAYMENT(0, true, from));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    const platform::ShownAlert* alert = user.lastAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->texts[1], "Deposit: NONE SELECTED");
    EXPECT_EQ(alert->texts[2], "Deductions: NONE SELECTED");
    EXPECT_EQ(alert->texts[3], "Other items: NONE SELECTED");

    const std::vector<PaymentRec> rows = stored();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].title.utf8(), "941 Liability");
    EXPECT_EQ(rows[4].title.utf8(), "County Tax");
    EXPECT_EQ(rows[4].payee.utf8(), "County");
    EXPECT_EQ(codes(rows[4]), std::vector<SmallInt>(10, 0));
    EXPECT_EQ(rows[4].flags, 0x10);
}

// An item is paid by one stored payment: a click that would include an item
// another payment pays is refused with a message naming both, and nothing
// is included; the payment being edited may take its own items out and in
// again; a payment that starts from a record holding such an item (a
// memorized check) is not saved until the item is taken out.
TEST_F(PaymentEditor, AnItemAnotherPaymentPaysIsRefused) {
    CreateDefaultPayments();
    const std::string refusal =
        "\"State Tax\" is already paid by the stored payment \"State Tax Liability\".  An item is paid by one stored "
        "payment only: take it out of \"State Tax Liability\" first.";

    // A new payment for the union dues.
    user.waitDialog(kPaymentEditDialog);
    retype(kPayEditTitle, "Union Dues Remit");
    clickRow(4);  // State Tax, paid by "State Tax Liability"
    user.alertButton(1);
    user.then([&] { ASSERT_NE(user.lastAlert(), nullptr); EXPECT_EQ(user.lastAlert()->texts.back(), refusal); });
    user.expectItemText(kPayEditCount, "0");
    clickRow(6);  // Social Security Match, paid by "941 Liability"
    user.alertButton(1);
    clickRow(0);  // Advanced EIC: no payment pays it
    user.expectItemText(kPayEditCount, "1");
    user.clickItem(kPayEditOK).alertButton(1);
    EXPECT_TRUE(PAYMENTS_EDITPAYMENT(-1, false, PaymentRec{}));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    std::vector<PaymentRec> rows = stored();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(codes(rows[4]), (std::vector<SmallInt>{kAdvanceEICCode, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // "State Tax Liability" itself takes its item out and in again.
    user.clear();
    user.waitDialog(kPaymentEditDialog).expectItemText(kPayEditCount, "1");
    clickRow(4);
    clickRow(4);
    user.expectItemText(kPayEditCount, "1");
    user.clickItem(kPayEditOK);
    EXPECT_TRUE(PAYMENTS_EDITPAYMENT(2, false, PaymentRec{}));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(codes(stored()[2]), (std::vector<SmallInt>{4, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // A memorized check that pays the state tax: refused at OK until it is taken out.
    user.clear();
    user.waitDialog(kPaymentEditDialog).expectItemText(kPayEditCount, "1");
    user.clickItem(kPayEditOK).alertButton(1);
    user.then([&] { ASSERT_NE(user.lastAlert(), nullptr); EXPECT_EQ(user.lastAlert()->texts.back(), refusal); });
    user.expectDialog(kPaymentEditDialog);
    clickRow(4);  // out
    user.clickItem(kPayEditOK).alertButton(1);
    EXPECT_TRUE(PAYMENTS_EDITPAYMENT(0, true, Payment("Memorized", {4}, 1, "State Tax Department")));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    rows = stored();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(codes(rows[5]), std::vector<SmallInt>(10, 0));
    EXPECT_EQ(codes(rows[2]), (std::vector<SmallInt>{4, 0, 0, 0, 0, 0, 0, 0, 0, 0})) << "the state's payment keeps it";
}

// A file made before the editor refused it: the first payment that holds an
// item pays it, later ones are read without it (their other items close up),
// and an item twice in one payment counts once.
TEST_F(Payments, AFileThatHoldsAnItemTwiceIsReadWithEachItemPaidOnce) {
    writePayments({Payment("State Tax Liability", {4}), Payment("Union Dues Remit", {4, -2, 4, 3}),
                   Payment("941 Liability", {1, 1, -2})});
    const std::vector<PaymentRec> rows = stored();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(codes(rows[0]), (std::vector<SmallInt>{4, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(codes(rows[1]), (std::vector<SmallInt>{-2, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(codes(rows[2]), (std::vector<SmallInt>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    PaymentRec one{};
    ASSERT_TRUE(payments::ReadPayment(1, one));
    EXPECT_EQ(codes(one), codes(rows[1]));
}

// The editor makes the file when the company has none.
TEST_F(PaymentEditor, SavingCreatesAMissingFile) {
    user.waitDialog(kPaymentEditDialog);
    retype(kPayEditTitle, "Only");
    user.clickItem(kPayEditOK);
    user.alertButton(1);
    EXPECT_TRUE(PAYMENTS_EDITPAYMENT(-1, false, PaymentRec{}));
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].flags, 1);
    EXPECT_EQ(stored()[0].kind, 1);
    EXPECT_FALSE(PAYMENTS_EDITPAYMENT(3, false, PaymentRec{})) << "no such row: no dialog";
}

}  // namespace
