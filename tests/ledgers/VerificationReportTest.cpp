// The verification report: which pay-history lines and register entries
// count for the breakout items and the period, the day-by-day list, and the
// report's pages for a small company whose March liabilities are accrued on
// two paychecks and paid by one liability check plus the check on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/V9CheckRoutines.h"
#include "platform/Dialogs.h"
#include "platform/Pictures.h"
#include "platform/ScriptedUser.h"
#include "reports/framework/ReportGlobals.h"
#include "reports/framework/ReportUtils.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/ledgers/LedgerFixture.h"
#include "tests/support/Screens.h"

namespace {

using employeetest::Check;
using ledgertest::Day;
using ledgertest::Entry;

constexpr SmallInt kDeduction = 2, kEmployer = 3;
// Deductions 1-4 (indexes 0-3) and employer contributions 1-4 alike:
// federal income tax, Social Security, Medicare, dental.
enum : SmallInt { kFIT = 0, kSS = 1, kMed = 2, kDental = 3 };
constexpr SmallInt kMarch = 8;  // period code of March

LongWord At(int month, int day, int hour) { return Day(2026, month, day) + LongWord(hour) * 3600; }

YTDRecord Line(SmallInt kind, SmallInt item, LongInt amount) { return employeetest::Row(item, kind, amount); }

// One paycheck's liability lines: the employee's and the employer's shares.
std::vector<YTDRecord> Paycheck(LongInt fit, LongInt ss, LongInt med, LongInt dental, LongInt dentalEmployer) {
    return {employeetest::Row(0, 1, 100000), Line(kDeduction, kFIT, fit),     Line(kDeduction, kSS, ss),
            Line(kDeduction, kMed, med),     Line(kEmployer, kSS, ss),        Line(kEmployer, kMed, med),
            Line(kDeduction, kDental, dental), Line(kEmployer, kDental, dentalEmployer)};
}

BreakOutRec Breakout(SmallInt code, SmallInt type, LongInt amount = 0) {
    BreakOutRec r{};
    r.itemCode = code;
    r.itemType = type;
    r.itemIndex = code < 0 ? -code : code;
    r.amount = amount;
    return r;
}

class VerificationReport : public ledgertest::LedgerFixtureOf<employeetest::EmployeeFixture> {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();

    void SetUp() override {
        ledgertest::LedgerFixtureOf<employeetest::EmployeeFixture>::SetUp();
        TheDefaults().fileNames[kFileEmployeeList] = PStr<33>("Master List");
        WriteEmployeeList("Master List", {"Ann Able", "Bob Baker"});
        WriteRecs("Ann Able", {Check{At(2, 27, 9), Paycheck(9999, 9999, 9999, 9999, 9999)},
                               Check{At(3, 6, 9), Paycheck(10000, 6200, 1450, 500, 700)},
                               Check{At(3, 20, 9), Paycheck(10000, 6200, 1450, 500, 700)}});
        WriteRecs("Bob Baker", {Check{At(3, 6, 9), Paycheck(5000, 3100, 725, 0, 0)}});
        // The register: the March deposit (which also pays dental, not a
        // breakout item), a void check and a check for the whole year.
        V9Register march = Entry(500, At(4, 10, 14), 0x1001, 38450, "Treasury");
        const LongInt items[] = {1, 2, 3, -2, -3, 4};
        const LongInt amounts[] = {15000, 9300, 2175, 9300, 2175, 500};
        for (int i = 0; i < 6; ++i) {
            march.items[i] = items[i];
            march.itemAmounts[i] = amounts[i];
        }
        V9Register voided = Entry(499, At(4, 9, 14), 0x1005, 9999, "Treasury");
        voided.items[0] = 1;
        voided.itemAmounts[0] = 9999;
        V9Register year = Entry(501, At(4, 12, 14), 0x1001, 1000, "Treasury");
        year.items[0] = 1;
        year.itemAmounts[0] = 1000;
        for (V9Register* e : {&march, &voided}) {
            e->period = kMarch;
            e->periodYear = 2026;
        }
        year.period = 1;
        year.periodYear = 2026;
        std::vector<V9Register> entries = {Entry(0, Day(2026, 1, 1), kOpeningBalanceFlags, 500000, "Opening"), voided,
                                           march, year};
        ASSERT_TRUE(newutils::Rebalance(entries, 0));
        writeRegister(entries);
        setBreakouts({});
        V9CHECKROUTINES_SUPERIOD = kMarch;
        V9CHECKROUTINES_SUYEAR = 2026;
    }
    void TearDown() override {
        user.clear();
        V9CHECKROUTINES_KILLVRITEMS();
        setBreakouts({});
        ledgertest::LedgerFixtureOf<employeetest::EmployeeFixture>::TearDown();
    }
    static void setBreakouts(const std::vector<BreakOutRec>& rows) {
        for (int i = 0; i < kBreakoutRows; ++i)
            V9CHECKROUTINES_THEBREAKOUTS[i] = i < int(rows.size()) ? rows[std::size_t(i)] : BreakOutRec{};
    }
    // The list as (date, amount, payment) triples.
    struct Item {
        LongWord date;
        int64_t amount;
        bool deposit;
        bool operator==(const Item&) const = default;
    };
    static std::vector<Item> list() {
        std::vector<Item> out;
        for (AmtInMemHndl h = V9CHECKROUTINES_FIRSTVRITEM; h; h = (**h).next)
            out.push_back({(**h).date, (**h).amount, (**h).deposit});
        return out;
    }
    // The texts of a page, line by line (by baseline), left to right, joined by " | ".
    static std::vector<std::string> PageLines(PicHandle page) {
        std::map<SmallInt, std::vector<std::pair<SmallInt, std::string>>> byLine;
        for (const platform::DrawOp& op : platform::ListPictureOps(page))
            if (op.op == "Text") byLine[op.from.v].push_back({op.from.h, op.text});
        std::vector<std::string> out;
        for (auto& [v, texts] : byLine) {
            std::sort(texts.begin(), texts.end());
            std::string line;
            for (const auto& t : texts) line += (line.empty() ? "" : " | ") + t.second;
            out.push_back(line);
        }
        return out;
    }
    // Runs the report; pages receives the lines of every page shown.
    std::vector<std::vector<std::string>> Run(const std::string& png = std::string()) {
        std::vector<std::vector<std::string>> pages;
        user.waitWindowStarting("Report Preview:").then([&pages, png] {
            for (PreviewHndl p = GLOBALVARIABLES_FIRSTPREVIEW; p; p = (**p).next) pages.push_back(PageLines((**p).picture));
            if (!png.empty() && GLOBALVARIABLES_FIRSTPREVIEW) {
                EXPECT_EQ(platform::WritePicturePNG((**GLOBALVARIABLES_FIRSTPREVIEW).picture, png), noErr);
            }
        });
        user.clickCloseBox();
        V9CHECKROUTINES_VERIFYREPORT();
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(GLOBALVARIABLES_FIRSTPREVIEW, nullptr) << "the pages are released";
        EXPECT_EQ(V9CHECKROUTINES_FIRSTVRITEM, nullptr) << "the list is released";
        return pages;
    }
};

// ---- What counts ---------------------------------------------------------------------------------

// An entry counts by the period stored in it: a year's payment counts for
// the year, its fourth quarter and December; a March payment for March, the
// first quarter and the year; an entry without a period never.
TEST_F(VerificationReport, AnEntryCountsForTheReportPeriodsItsStoredPeriodLiesIn) {
    struct Case {
        SmallInt stored;  // the entry's period code (0 none)
        SmallInt report;  // the report's period code
        bool counts;
    };
    const Case cases[] = {
        {1, 1, true},  {1, 5, true},  {1, 17, true}, {1, 8, false}, {1, 2, false},
        {8, 8, true},  {8, 2, true},  {8, 1, true},  {8, 9, false}, {8, 3, false},
        {2, 2, true},  {2, 8, false}, {0, 8, false}, {0, 1, false},
    };
    for (const Case& c : cases) {
        V9Register e = Entry(1, At(6, 1, 12), 0x1001, 100);
        e.period = c.stored;
        e.periodYear = c.stored ? 2026 : 0;
        V9CHECKROUTINES_SUPERIOD = c.report;
        EXPECT_EQ(V9CHECKROUTINES_DATEINVRREPORT(e.date, &e), c.counts) << "stored " << c.stored << ", report " << c.report;
    }
    // Without an entry the date itself decides, the first and last days included.
    V9CHECKROUTINES_SUPERIOD = kMarch;
    for (const auto& [date, in] : {std::pair{At(3, 1, 0), true}, std::pair{At(3, 31, 23), true},
                                   std::pair{At(2, 28, 23), false}, std::pair{At(4, 1, 0), false}})
        EXPECT_EQ(V9CHECKROUTINES_DATEINVRREPORT(date, nullptr), in);
}

// A pay-history line belongs to a breakout item by the item's own kind: a
// deduction without a tax type (-1) takes its own lines, not those of the
// employer contribution of the same number; the special items take none.
// A register entry matches by its item codes.
TEST_F(VerificationReport, ItemsMatchByTheirOwnKind) {
    struct Case {
        const char* what;
        BreakOutRec row;
        std::vector<YTDRecord> matched, unmatched;
        std::vector<LongInt> entryCodesMatched, entryCodesUnmatched;
    };
    const Case cases[] = {
        {"deduction of type -1", Breakout(4, -1), {Line(kDeduction, kDental, 1)},
         {Line(kEmployer, kDental, 1), Line(kDeduction, kMed, 1)}, {4}, {-4, 3}},
        {"deduction of a tax type", Breakout(1, 1), {Line(kDeduction, kFIT, 1)}, {Line(kEmployer, kFIT, 1)}, {1}, {-1}},
        {"employer contribution", Breakout(-2, -1), {Line(kEmployer, kSS, 1)}, {Line(kDeduction, kSS, 1)}, {-2}, {2}},
        {"Adv. EIC", Breakout(kLiabItemAdvEIC, kLiabItemAdvEIC), {},
         {Line(kDeduction, 32764, 1), Line(kEmployer, 32764, 1), Line(8, 6, 1)}, {kLiabItemAdvEIC}, {kLiabItemPen}},
        {"Int.", Breakout(kLiabItemInt, kLiabItemInt), {}, {Line(kDeduction, 32765, 1)}, {kLiabItemInt}, {kLiabItemAdvEIC}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setBreakouts({c.row});
        for (const YTDRecord& l : c.matched) EXPECT_TRUE(V9CHECKROUTINES_YTDINVRREPORT(l)) << l.kind << " " << l.item;
        for (const YTDRecord& l : c.unmatched) EXPECT_FALSE(V9CHECKROUTINES_YTDINVRREPORT(l)) << l.kind << " " << l.item;
        for (LongInt code : c.entryCodesMatched) {
            V9Register e = Entry(1, At(4, 1, 1), 0x1001, 300);
            e.items[3] = code;
            e.itemAmounts[3] = 200;
            e.items[4] = 1 == code ? 2 : 1;  // another item
            e.itemAmounts[4] = 100;
            EXPECT_TRUE(V9CHECKROUTINES_ITEMINVRREPORT(e)) << code;
            EXPECT_EQ(V9CHECKROUTINES_MATCHEDVRAMOUNT(e), 200) << "only the item's own allocation";
        }
        for (LongInt code : c.entryCodesUnmatched) {
            V9Register e = Entry(1, At(4, 1, 1), 0x1001, 300);
            e.items[0] = code;
            e.itemAmounts[0] = 300;
            EXPECT_FALSE(V9CHECKROUTINES_ITEMINVRREPORT(e)) << code;
            EXPECT_EQ(V9CHECKROUTINES_MATCHEDVRAMOUNT(e), 0);
        }
    }
}

// The list holds one amount per calendar day and side, in date order: a
// paycheck at 9:00 and another at 17:00 make one accrual, a payment of the
// same day stays apart.
TEST_F(VerificationReport, TheListAddsUpEachDayAndSide) {
    V9CHECKROUTINES_INSERTVRITEM(At(3, 20, 9), 100, false);
    V9CHECKROUTINES_INSERTVRITEM(At(3, 6, 9), 300, false);
    V9CHECKROUTINES_INSERTVRITEM(At(3, 6, 17), 200, false);
    V9CHECKROUTINES_INSERTVRITEM(At(3, 6, 14), 50, true);
    V9CHECKROUTINES_INSERTVRITEM(At(3, 1, 14), 7, true);
    V9CHECKROUTINES_INSERTVRITEM(At(3, 20, 23), 1, false);
    const std::vector<Item> expected = {
        {At(3, 1, 14), 7, true}, {At(3, 6, 9), 500, false}, {At(3, 6, 14), 50, true}, {At(3, 20, 9), 101, false}};
    EXPECT_EQ(list(), expected);
    V9CHECKROUTINES_KILLVRITEMS();
    EXPECT_EQ(V9CHECKROUTINES_FIRSTVRITEM, nullptr);
}

// A day's accruals add in 64 bits: two paychecks of 20,000,000.00 on one
// day make one accrual of 40,000,000.00.
TEST_F(VerificationReport, ADaysAccrualsPassingThirtyTwoBitsAreWhole) {
    V9CHECKROUTINES_INSERTVRITEM(At(3, 6, 9), 2000000000, false);
    V9CHECKROUTINES_INSERTVRITEM(At(3, 6, 17), 2000000000, false);
    const std::vector<Item> expected = {{At(3, 6, 9), 4000000000, false}};
    EXPECT_EQ(list(), expected);
    V9CHECKROUTINES_KILLVRITEMS();
}

// What the report collects for the March federal deposit: both paychecks of
// 6 March in one accrual, 20 March, and of the register only the March
// check's allocations to the breakout items (not its dental share, not the
// void check, not the year's check).
TEST_F(VerificationReport, CollectsAccrualsAndTheMatchingAllocations) {
    setBreakouts({Breakout(1, 1), Breakout(2, 2), Breakout(3, 3), Breakout(-2, -1), Breakout(-3, -1)});
    V9CHECKROUTINES_DOWNLOADPAYMENTS();
    V9CHECKROUTINES_DOWNLOADDEPOSITS();
    const std::vector<Item> expected = {
        {At(3, 6, 9), 37950, false}, {At(3, 20, 9), 25300, false}, {At(4, 10, 14), 37950, true}};
    EXPECT_EQ(list(), expected);
}

// ---- The report ----------------------------------------------------------------------------------

// The check on screen pays what is still owed: accrued and paid agree and
// the difference is 0.00.
TEST_F(VerificationReport, ShowsNoDifferenceWhenTheCheckOnScreenPaysTheRest) {
    setBreakouts({Breakout(1, 1, 10000), Breakout(2, 2, 6200), Breakout(3, 3, 1450), Breakout(-2, -1, 6200),
                  Breakout(-3, -1, 1450)});
    const std::string png = testsupport::ScreensFolder("ledgers") + "/verification-report.png";
    const auto pages = Run(png);
    ASSERT_EQ(pages.size(), 1u);
    const std::vector<std::string>& lines = pages[0];
    const std::vector<std::string> body(lines.begin() + 2, lines.end());
    const std::vector<std::string> expected = {
        "Pay Periods: | Deposits:",
        "03/06/26 | 379.50",
        "03/20/26 | 253.00 | 04/10/26 | 379.50",
        "This check | 253.00",
        "Total | 632.50 | Total | 632.50",
        "Difference | 0.00",
    };
    EXPECT_EQ(body, expected);
    EXPECT_EQ(lines[0], "Verification Report");
    EXPECT_EQ(lines[1], "Printed on 03/16/26 | Page 1");
    EXPECT_TRUE(std::ifstream(png).good());
}

// A deduction without a tax type: its own lines accrue (5.00 a paycheck, not
// the employer's 7.00), and of the March check only its 5.00 counts.
TEST_F(VerificationReport, ADeductionWithoutATaxTypeIsNotTakenForTheEmployerContribution) {
    setBreakouts({Breakout(4, -1)});
    const auto pages = Run();
    ASSERT_EQ(pages.size(), 1u);
    const std::vector<std::string>& lines = pages[0];
    EXPECT_NE(std::find(lines.begin(), lines.end(), "03/06/26 | 5.00"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "03/20/26 | 5.00 | 04/10/26 | 5.00"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Total | 10.00 | Total | 5.00"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Difference | 5.00"), lines.end());
}

// The two notes: no breakout item, and nothing found in the period.
TEST_F(VerificationReport, TellsWhenThereIsNothingToReport) {
    struct Case {
        const char* what;
        std::vector<BreakOutRec> rows;
        SmallInt period;
        const char* note;
    };
    const Case cases[] = {
        {"no item", {}, kMarch, "This report doesn't do anything if you don't have items selected"},
        {"nothing in May", {Breakout(1, 1)}, 10, "I didn't find any paychecks or other checks written during the period"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setBreakouts(c.rows);
        V9CHECKROUTINES_SUPERIOD = c.period;
        const std::size_t before = platform::ShownAlerts().size();
        user.alertButton(1);
        V9CHECKROUTINES_VERIFYREPORT();
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        ASSERT_EQ(platform::ShownAlerts().size(), before + 1);
        EXPECT_EQ(platform::ShownAlerts().back().texts.at(0).find(c.note), 0u) << platform::ShownAlerts().back().texts.at(0);
        EXPECT_TRUE(reportutils::ScreenPreviews().empty());
    }
}

}  // namespace
