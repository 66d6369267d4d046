// The list reports of the sample company: the liability report and the tax
// payment report over posted checks and register payments, the departmental
// breakout with income department overrides.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "company/EditCompInfo.h"
#include "app/NewPrefsStorage.h"
#include "benefits/FlexPlan.h"
#include "calc/JobCosting.h"
#include "items/BitChecker.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewUtilsRegisters.h"
#include "reports/standard/CostCentre.h"
#include "reports/standard/FlexReports.h"
#include "reports/standard/NewReports.h"
#include "reports/standard/NewReportsII.h"
#include "reports/standard/PageFrame.h"
#include "reports/standard/PayCheckReports.h"
#include "reports/standard/PV75Reports.h"
#include "reports/standard/V10Reports.h"
#include "reports/standard/V11Reports.h"
#include "reports/standard/V95Reports.h"
#include "links/BrovikPosting.h"
#include "reports/standard/ZeruvuReports.h"
#include "reports/standard/ZeruvuReportsII.h"
#include "payrun/QueueUtils.h"
#include "ui/Utilities.h"
#include "platform/Dialogs.h"
#include "platform/ScriptedUser.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/reports/PostedChecksFixture.h"
#include "tests/platform/PdfProbe.h"
#include "tests/reports/TextReport.h"
#include "tests/support/Screens.h"
#include "tests/support/Packed.h"

namespace {

namespace fs = std::filesystem;
using textreport::Cents;
using textreport::LineStarting;
using textreport::Lines;
using textreport::ReadReport;

using reporttest::Day;
using reporttest::kEmployees;

class ListReports : public reporttest::SpringChecks {
protected:
    static void quarter(SmallInt q) {
        GLOBALVARIABLES_THEDATEMODE = {};
        GLOBALVARIABLES_THEDATEMODE.mode = DateMode::Quarter;
        GLOBALVARIABLES_THEDATEMODE.year = 2026;
        GLOBALVARIABLES_THEDATEMODE.quarter = q;
    }
    // Runs a report to a text file and reads it back.
    template <class Report>
    Lines text(Report report, const std::string& file) {
        saveAs(file);
        report(TextFile, list);
        EXPECT_TRUE(user.finished());
        return ReadReport(documents() + file);
    }
    // Carter's record as stored.
    static NewRecord employee_() {
        NewRecord e{};
        SmallInt ref = 0;
        if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255("Carter, James"), fsRdPerm, &ref) != noErr) return e;
        LongInt count = sizeof e;
        PAYROLLVARIABLES_ADJREAD(ref, &count, &e, Str255("NewRecord"));
        FSClose(ref);
        return e;
    }
    // The pay history summary in the form of the other list reports.
    static auto NEWREPORTS_YTDLINE_() {
        return [](WhereMode where, const FSSpec& file) { NEWREPORTS_YTDLINE(where, file, false); };
    }
};

// Federal withholding of the first quarter, paid on 10 April by three
// payments marked DD, EFTPS and Efiled that name the first quarter, beside a
// void payment. Payments count by their own date: the first quarter shows
// its withholding still due, the second quarter shows the deposits, and the
// tax payment reports list the three in the second quarter and on the day
// they were written, each "for" the first quarter.
TEST_F(ListReports, PaymentsCountByTheirOwnDate) {
    SmallInt federal = -1;
    LongInt q1 = 0;
    for (const char* e : kEmployees)
        for (const auto& check : history(e))
            for (const YTDRecord& r : check.rows)
                if (r.kind == ytdDeduction && BITCHECKER_DEDISFEDERAL(Packed(r.typeWord))) {
                    federal = Packed(r.item);
                    if (check.index.postingDate < Day(2026, 4, 1)) q1 += Packed(r.amount);
                }
    ASSERT_GE(federal, 0);
    ASSERT_GT(q1, 0);
    const struct {
        LongInt number, flags, amount;
    } payments[] = {{kRegisterNoNumber, 1 << kRegFlagDirectDeposit, q1 / 3},
                    {kRegisterEFTPSNumber, 1 << kRegFlagEFTPS, q1 / 3},
                    {kRegisterEFiledNumber, 1 << kRegFlagEFiled, q1 - 2 * (q1 / 3)},
                    {5001, (1 << kRegFlagCheck) | (1 << kRegFlagVoid), 77777}};
    for (const auto& p : payments) {
        V9Register e{};
        e.number = p.number;
        e.date = Day(2026, 4, 10);
        e.flags = p.flags | (1 << kRegFlagWithdrawal);
        e.amount = p.amount;
        e.payee = PStr<40>("US Treasury");
        e.items[0] = federal + 1;
        e.itemAmounts[0] = p.amount;
        e.depositKind = 3;  // a federal 941 deposit
        e.period = 2;       // for the first quarter
        e.periodYear = 2026;
        ASSERT_GE(NEWUTILS_INSERTCHECKENTRY(0, e, false), 0);
    }
    Str255 title;
    {
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[18], Str255(defaults().fileNames[kFileDeductionItems]), fsRdPerm, &ref), noErr);
        IncWithRec item{};
        LongInt count = sizeof item;
        SetFPos(ref, fsFromStart, LongInt(federal) * LongInt(sizeof item));
        ASSERT_EQ(PAYROLLVARIABLES_ADJREAD(ref, &count, &item, Str255("IncWithRec")), noErr);
        FSClose(ref);
        title = Str255(item.title);
    }

    // The liability report: the first quarter's withholding is due until
    // the payments of 10 April, which the second quarter shows.
    quarter(1);
    Lines lines = text(V10REPORTS_QBISHLIABILITYREPORT, "liab1.txt");
    const auto* row = LineStarting(lines, title.utf8());
    ASSERT_TRUE(row);
    ASSERT_EQ(row->size(), 4u);
    EXPECT_EQ(Cents((*row)[1]), q1);
    EXPECT_EQ((*row)[2], "0.00");
    EXPECT_EQ(Cents((*row)[3]), q1);
    EXPECT_TRUE(LineStarting(lines, "Deductions"));
    EXPECT_TRUE(LineStarting(lines, "Employer Paids"));

    quarter(2);
    lines = text(V10REPORTS_QBISHLIABILITYREPORT, "liab2.txt");
    row = LineStarting(lines, title.utf8());
    ASSERT_TRUE(row);
    const LongInt q2 = Cents((*row)[1]);
    EXPECT_GT(q2, 0);
    EXPECT_EQ(Cents((*row)[2]), q1);
    EXPECT_EQ(Cents((*row)[3]), q2 - q1);

    // The tax payment report lists a payment in the limit of its own date:
    // the second quarter and the day 10 April, not the first quarter nor 9 April.
    auto day = [](int d) {
        GLOBALVARIABLES_THEDATEMODE = {};
        GLOBALVARIABLES_THEDATEMODE.mode = DateMode::Day;
        GLOBALVARIABLES_THEDATEMODE.year = 2026;
        GLOBALVARIABLES_THEDATEMODE.month = 4;
        GLOBALVARIABLES_THEDATEMODE.day = SmallInt(d);
    };
    const struct {
        const char* name;
        std::function<void()> limit;
        bool listed;
    } limits[] = {
        {"first quarter", [] { quarter(1); }, false},
        {"second quarter", [] { quarter(2); }, true},
        {"10 April", [&] { day(10); }, true},
        {"9 April", [&] { day(9); }, false},
    };
    for (const auto& l : limits) {
        SCOPED_TRACE(l.name);
        l.limit();
        lines = text(V10REPORTS_TAXDEPOSITSUMMARYREPORT, "tax.txt");
        std::vector<std::string> marks;
        LongInt sections = 0;
        for (const auto& line : lines) {
            if (line.size() == 5 && (line[0] == "DD" || line[0] == "EFTPS" || line[0] == "Efiled" || line[0] == "5001")) {
                marks.push_back(line[0]);
                EXPECT_EQ(line[1], reportframe::ShortDate(Day(2026, 4, 10)).utf8());
                EXPECT_EQ(line[4], "1st Quarter, 2026");
            }
            if (line.size() == 2 && line[0] == "TOTALS") sections += Cents(line[1]);
        }
        const auto* grand = LineStarting(lines, "GRAND TOTAL OF ALL DEPOSITS");
        ASSERT_TRUE(grand);
        EXPECT_TRUE(LineStarting(lines, "Federal 941 Deposit"));
        if (l.listed) {
            EXPECT_EQ(marks, (std::vector<std::string>{"DD", "EFTPS", "Efiled"}));
            EXPECT_EQ(Cents((*grand)[1]), q1);
            EXPECT_EQ(sections, q1);
        } else {
            EXPECT_TRUE(marks.empty());
            EXPECT_EQ((*grand)[1], "0.00");
        }

        // The tax deposit summary of the 941 deposits, the type chosen in its
        // dialog (the first type offered, popped up as its second choice first).
        user.waitDialog(181).popup(4, 2).popup(4, 1).clickItem(1);
        saveAs("deposits.txt");
        ZERUVUREPORTS_TAXDEPOSITSUMMARY(TextFile);
        EXPECT_TRUE(user.finished());
        lines = ReadReport(documents() + "deposits.txt");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], std::vector<std::string>{"Federal 941 Tax Deposit Summary"});
        marks.clear();
        for (const auto& line : lines)
            if (line.size() == 5 && line[0] != "Number") marks.push_back(line[0]);
        const auto* total = LineStarting(lines, "Total");
        ASSERT_TRUE(total);
        if (l.listed) {
            EXPECT_EQ(marks, (std::vector<std::string>{"DD", "EFTPS", "Efiled"}));
            EXPECT_EQ(Cents((*total)[1]), q1);
        } else {
            EXPECT_TRUE(marks.empty());
            EXPECT_EQ((*total)[1], "0.00");
        }
    }
    GLOBALVARIABLES_THEDATEMODE = {};
}


// Departments 41 (Office) and 43 (Shop) and group 42; Carter in the Office,
// Lopez under the group's number, Shah in none. Shah's first income source is
// linked to the Shop (twice: the second is refused), and income source 1 to
// the Office (the built-in Regular Pay, item 1 of its own kind, stays where it
// is). Every cent of gross pay is reported once.
TEST_F(ListReports, DepartmentOverridesMoveLinkedPayOnce) {
    const LongInt folder0 = GLOBALVARIABLES_ALTVREFS[0];
    {
        SmallInt data = 0;
        ASSERT_EQ(HOpenDF(0, folder0, Str255(defaults().fileNames[kFileCompany]), fsRdWrPerm, &data), noErr);
        ASSERT_EQ(SetFPos(data, fsFromLEOF, 0), noErr);
        for (const DivisionRecord& d : {DivisionRecord{"Office", 0, 0, 41}, DivisionRecord{"Group", 0, 1, 42},
                                        DivisionRecord{"Shop", 0, 0, 43}}) {
            LongInt count = sizeof d;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(data, &count, &d, Str255("DivisionRecord")), noErr);
        }
        ASSERT_EQ(FSClose(data), noErr);
    }
    const struct {
        const char* name;
        SmallInt department;
    } placed[] = {{"Carter, James", 41}, {"Lopez, Maria", 42}, {"Shah, Priya", 255}};
    for (const auto& p : placed) {
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255(p.name), fsRdWrPerm, &ref), noErr);
        NewRecord e{};
        LongInt count = sizeof e;
        ASSERT_EQ(PAYROLLVARIABLES_ADJREAD(ref, &count, &e, Str255("NewRecord")), noErr);
        e.department = p.department;
        SetFPos(ref, fsFromStart, 0);
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &e, Str255("NewRecord")), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
    }
    // A check of Shah's with two income sources, the first with overtime
    // amounts at the second and third rates.
    {
        std::vector<YTDRecord> rows(2);
        rows[0].kind = rows[1].kind = ytdIncome;
        rows[0].item = 0, rows[0].amount = 10000, rows[0].amount2 = 2500, rows[0].amount3 = 500;
        rows[1].item = 1, rows[1].amount = 3000;
        YTDIndexRec index{};
        index.postingDate = Day(2026, 5, 1);
        SmallInt id = 0;
        ASSERT_EQ(setprintunit::AppendPostedCheck(Str255("Shah, Priya"), GLOBALVARIABLES_ALTVREFS[1], rows, index, id),
                  noErr);
    }
    auto grossOf = [](const char* e) {
        LongInt gross = 0;
        for (const auto& check : history(e))
            for (const YTDRecord& r : check.rows)
                if (r.kind != ytdDeduction && r.kind != ytdEmployer && r.kind != ytdIncomeNotPaid)
                    gross += Packed(r.amount) + Packed(r.amount2) + Packed(r.amount3);
        return gross;
    };
    GLOBALVARIABLES_G_VORLEKVERSIONON = true;
    EXPECT_TRUE(V10REPORTS_ADDLINK(0, 43, 1));
    EXPECT_FALSE(V10REPORTS_ADDLINK(0, 43, 1)) << "the same pair again";
    EXPECT_TRUE(V10REPORTS_ADDLINK(1, 43, 1));
    ASSERT_EQ(V10REPORTS_SAVEDEPTOVERRIDES(), noErr);
    V10REPORTS_DOWNLOADDEPTOVERRIDES();
    ASSERT_EQ(V10REPORTS_DEPTOVERRIDES.size(), 2u);

    GLOBALVARIABLES_THEDATEMODE = {};
    // The links dialog: the first source to the Shop once more (refused), the
    // links kept as they were.
    writeIncomes({Str255("Piece Work"), Str255("Shift Premium")});
    user.waitDialog(840)
        .clickItemAt(4, Point{5, 20})
        .clickItemAt(6, Point{16, 20})
        .clickItem(8)
        .screenshot(testsupport::ScreensFolder("reports") + "/department-links.png")
        .clickItem(1);
    const Lines lines = text(V10REPORTS_DEPARTMENTALBREAKOUTREPORT, "dept.txt");
    const auto* all = LineStarting(lines, "All Department Totals");
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 6u);
    EXPECT_EQ(Cents((*all)[2]), grossOf("Carter, James") + grossOf("Lopez, Maria") + grossOf("Shah, Priya"));
    const auto* shop = LineStarting(lines, "Shop Totals");
    ASSERT_TRUE(shop);
    EXPECT_EQ(Cents((*shop)[2]), 16000) << "the full amounts of the linked lines";
    const auto* office = LineStarting(lines, "Office Totals");
    ASSERT_TRUE(office);
    EXPECT_EQ(Cents((*office)[2]), grossOf("Carter, James")) << "Regular Pay stays in the Office";
    // Lopez, under a group's number, is listed with the undepartmentalized.
    bool lopez = false;
    std::size_t at = 0;
    while (at < lines.size() && (lines[at].empty() || lines[at][0] != "Undepartmentalized")) ++at;
    for (; at < lines.size(); ++at)
        if (!lines[at].empty() && lines[at][0] == "Maria Lopez") lopez = true;
    EXPECT_TRUE(lopez);
    // The dialog stored the two links and nothing more.
    V10REPORTS_DOWNLOADDEPTOVERRIDES();
    EXPECT_EQ(V10REPORTS_DEPTOVERRIDES.size(), 2u) << "the pair linked already is refused";
}


// Checks of 15 December 2023, 5 January, 29 February and 20 December 2024
// print in date order, each month's line after its checks, named with its
// year; Social Security and Medicare together make FICA, counted once each.
TEST_F(ListReports, PayHistorySummaryOverTwoYears) {
    LongInt ss = 0, medicare = 0, federal = 0;
    for (const auto& check : history("Carter, James"))
        for (const YTDRecord& r : check.rows) {
            const LongInt type = Packed(r.typeWord);
            if (r.kind != ytdDeduction) continue;
            if (BITCHECKER_DEDISSS(type)) ss = type;
            if (BITCHECKER_DEDISMEDICARE(type)) medicare = type;
            if (BITCHECKER_DEDISFEDERAL(type)) federal = type;
        }
    ASSERT_TRUE(ss && medicare && federal);
    const struct {
        int y, m, d;
    } dates[] = {{2024, 12, 20}, {2023, 12, 15}, {2024, 2, 29}, {2024, 1, 5}};  // posted out of order
    LongInt number = 7001;
    for (const auto& day : dates) {
        std::vector<YTDRecord> rows(4);
        rows[0].kind = ytdGeneral, rows[0].item = ytdCodeRegular, rows[0].amount = 100000;
        rows[1].kind = ytdDeduction, rows[1].typeWord = ss, rows[1].amount = 6200;
        rows[2].kind = ytdDeduction, rows[2].typeWord = medicare, rows[2].amount = 1450;
        rows[3].kind = ytdDeduction, rows[3].typeWord = federal, rows[3].amount = 10000;
        YTDIndexRec index{};
        index.postingDate = Day(day.y, day.m, day.d);
        index.checkNumber = number++;
        SmallInt id = 0;
        ASSERT_EQ(setprintunit::AppendPostedCheck(Str255("Carter, James"), GLOBALVARIABLES_ALTVREFS[1], rows, index, id),
                  noErr);
    }
    GLOBALVARIABLES_THEDATEMODE = {};
    GLOBALVARIABLES_THEDATEMODE.mode = DateMode::Tween;
    GLOBALVARIABLES_THEDATEMODE.firstDate = Day(2023, 12, 1);
    GLOBALVARIABLES_THEDATEMODE.lastDate = Day(2024, 12, 31);
    list.name = Str63("Carter, James");
    user.waitDialog(830).clickItem(1);
    const Lines lines = text(NEWREPORTS_YTDLINE_(), "history.txt");
    std::vector<std::string> order;
    for (const auto& l : lines) {
        if (l.size() != 10 || l[0] == "Date") continue;
        EXPECT_TRUE(l[1].empty() || l[1] == std::to_string(std::stol(l[1]))) << l[1];
        order.push_back(l[0]);
        if (!l[1].empty()) {
            EXPECT_EQ(Cents(l[2]), 100000);
            EXPECT_EQ(Cents(l[3]), 10000) << "federal";
            EXPECT_EQ(Cents(l[6]), 7650) << "FICA: Social Security and Medicare once each";
            EXPECT_EQ(Cents(l[9]), 100000 - 17650);
        }
    }
    Str255 d1, d2, d3, d4;
    UTILITIES_DATESTRINGWRAPPER(Day(2023, 12, 15), 0, d1, nullptr);
    UTILITIES_DATESTRINGWRAPPER(Day(2024, 1, 5), 0, d2, nullptr);
    UTILITIES_DATESTRINGWRAPPER(Day(2024, 2, 29), 0, d3, nullptr);
    UTILITIES_DATESTRINGWRAPPER(Day(2024, 12, 20), 0, d4, nullptr);
    const std::vector<std::string> expected = {
        d1.utf8(),       "December 2023", d2.utf8(),       "January 2024",   d3.utf8(),
        "February 2024", "March 2024",    "April 2024",    "May 2024",       "June 2024",
        "July 2024",     "August 2024",   "September 2024", "October 2024",  "November 2024",
        d4.utf8(),       "December 2024", "Totals"};
    EXPECT_EQ(order, expected);
    const auto* total = LineStarting(lines, "Totals");
    ASSERT_TRUE(total);
    EXPECT_EQ(Cents((*total)[2]), 400000);
    EXPECT_EQ(Cents((*total)[6]), 4 * 7650);
}


// A deduction whose type word names several kinds goes to one column only:
// Social Security and Medicare together to FICA, federal and state to
// Federal, two of the other kinds to Misc, each counted once.
TEST_F(ListReports, PayHistorySummaryPutsADeductionInOneColumn) {
    auto deduction = [](LongInt type, LongInt amount) {
        YTDRecord r{};
        r.kind = ytdDeduction, r.typeWord = type, r.amount = amount;
        return r;
    };
    std::vector<YTDRecord> rows(1);
    rows[0].kind = ytdGeneral, rows[0].item = ytdCodeRegular, rows[0].amount = 100000;
    rows.push_back(deduction((1 << dtSocialSecurity) | (1 << dtMedicare), 500));
    rows.push_back(deduction((1 << dtFederal) | (1 << dtState), 300));
    rows.push_back(deduction((1 << dtMisc) | (1 << dtGroup1), 200));
    YTDIndexRec index{};
    index.postingDate = Day(2024, 3, 8);
    index.checkNumber = 7101;
    SmallInt id = 0;
    ASSERT_EQ(setprintunit::AppendPostedCheck(Str255("Carter, James"), GLOBALVARIABLES_ALTVREFS[1], rows, index, id),
              noErr);
    GLOBALVARIABLES_THEDATEMODE = {};
    GLOBALVARIABLES_THEDATEMODE.mode = DateMode::Tween;
    GLOBALVARIABLES_THEDATEMODE.firstDate = Day(2024, 3, 1);
    GLOBALVARIABLES_THEDATEMODE.lastDate = Day(2024, 3, 31);
    list.name = Str63("Carter, James");
    user.waitDialog(830).clickItem(1);
    const Lines lines = text(NEWREPORTS_YTDLINE_(), "columns.txt");
    const auto* total = LineStarting(lines, "Totals");
    ASSERT_TRUE(total);
    ASSERT_EQ(total->size(), 10u);
    std::vector<LongInt> columns;
    for (std::size_t c = 2; c < 10; ++c) columns.push_back(Cents((*total)[c]));
    // Gross, Federal, State, Local, FICA, Misc, Pension, Net Pay.
    EXPECT_EQ(columns, (std::vector<LongInt>{100000, 300, 0, 0, 500, 200, 0, 100000 - 1000}));
}

// The federal tax and unemployment summaries of the first quarter with the
// items picked in their dialog: each employee's row holds what his checks
// carry, and each total row is the sum of the rows above it.
TEST_F(ListReports, FederalAndUnemploymentSummariesAddUp) {
    SmallInt federal = -1, ss = -1, medicare = -1, futa = -1, suta = -1;
    for (const auto& check : history("Carter, James"))
        for (const YTDRecord& r : check.rows) {
            const LongInt type = Packed(r.typeWord);
            if (r.kind == ytdDeduction && BITCHECKER_DEDISFEDERAL(type)) federal = Packed(r.item);
            if (r.kind == ytdDeduction && BITCHECKER_DEDISSS(type)) ss = Packed(r.item);
            if (r.kind == ytdDeduction && BITCHECKER_DEDISMEDICARE(type)) medicare = Packed(r.item);
            if (r.kind == ytdEmployer && BITCHECKER_CONTISFUTA(type)) futa = Packed(r.item);
            if (r.kind == ytdEmployer && BITCHECKER_CONTISSUTA(type)) suta = Packed(r.item);
        }
    ASSERT_TRUE(federal >= 0 && ss >= 0 && medicare >= 0 && futa >= 0);
    quarter(1);
    user.waitDialog(820);
    choose(7, SmallInt(federal + 1));
    choose(8, SmallInt(ss + 1));
    choose(9, SmallInt(medicare + 1));
    user.clickItem(1);
    Lines lines = text(PV75REPORTS_FEDERALTAXREPORT, "federal.txt");
    // Expected per employee: federal wages, SS wages, SS tips, Medicare wages; taxes.
    std::map<std::string, std::vector<LongInt>> wages, taxes;
    for (const char* e : kEmployees) {
        std::vector<LongInt> w(5, 0), t(6, 0);
        for (const auto& check : history(e)) {
            if (check.index.postingDate >= Day(2026, 4, 1)) continue;
            for (const YTDRecord& r : check.rows) {
                const LongInt type = Packed(r.typeWord);
                if (r.kind == ytdEmployer && BITCHECKER_CONTISSS(type)) t[2] += Packed(r.amount);
                if (r.kind == ytdEmployer && BITCHECKER_CONTISMEDICARE(type)) t[4] += Packed(r.amount);
                if (r.kind != ytdDeduction) continue;
                if (Packed(r.item) == federal) w[0] += Packed(r.rate), t[0] += Packed(r.amount);
                if (Packed(r.item) == ss) w[1] += Packed(r.rate), w[2] += Packed(r.hours), t[1] += Packed(r.amount);
                if (Packed(r.item) == medicare) w[3] += Packed(r.rate) + Packed(r.hours), t[3] += Packed(r.amount);
            }
        }
        t[5] = t[0] + t[1] + t[2] + t[3] + t[4];
        SmallInt ref = 0;
        NewRecord rec{};
        LongInt count = sizeof rec;
        ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255(e), fsRdPerm, &ref), noErr);
        PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord"));
        FSClose(ref);
        wages[Str255(rec.name).utf8()] = w;
        taxes[Str255(rec.name).utf8()] = t;
    }
    std::size_t section = 0;
    std::vector<LongInt> sums(6, 0);
    for (const auto& l : lines) {
        ASSERT_GE(l.size(), 6u);
        if (l[0] == "TOTAL WAGES" || l[0] == "TOTAL TAXES") {
            for (std::size_t i = 1; i < l.size(); ++i) EXPECT_EQ(Cents(l[i]), sums[i - 1]) << l[0] << " " << i;
            sums.assign(6, 0);
            ++section;
            continue;
        }
        const auto& expected = section == 0 ? wages.at(l[0]) : taxes.at(l[0]);
        ASSERT_EQ(l.size(), expected.size() + 1);
        for (std::size_t i = 1; i < l.size(); ++i) {
            EXPECT_EQ(Cents(l[i]), expected[i - 1]) << l[0] << " " << i;
            sums[i - 1] += Cents(l[i]);
        }
    }
    EXPECT_EQ(section, 2u);

    user.waitDialog(820);
    choose(7, SmallInt(futa + 1));
    choose(8, SmallInt(suta + 1));
    user.clickItem(1);
    lines = text(PV75REPORTS_UNEMPLOYMENTSUMMARY, "futa.txt");
    std::vector<LongInt> unemp(5, 0);
    LongInt futaWages = 0;
    for (const auto& l : lines) {
        ASSERT_EQ(l.size(), 6u) << l[0];
        if (l[0] == "TOTAL WAGES") {
            EXPECT_EQ(Cents(l[1]), unemp[0]);
            EXPECT_EQ(Cents(l[2]), unemp[1]);
        } else if (l[0] == "TOTAL TAXES") {
            for (std::size_t i = 3; i < 6; ++i) EXPECT_EQ(Cents(l[i]), unemp[i - 1]);
        } else if (l[0].rfind("Line ", 0) == 0) {
            if (l[0].rfind("Line 7:", 0) == 0) {
                EXPECT_EQ(Cents(l[5]), futaWages);
            }
        } else {
            for (std::size_t i = 1; i < 6; ++i) unemp[i - 1] += Cents(l[i]);
            futaWages += Cents(l[1]);
        }
    }
    EXPECT_GT(futaWages, 0);
}

// The Medicare wages of the federal tax summary are wages and tips, as box 5
// of the W-2 and the 941's line 5c hold them, and so are the Additional
// Medicare wages above the year's 200,000.00: a check of May with 60,000.00
// of reported tips (the Medicare row keeps them in its tips field) beside
// 150,000.00 of other Medicare wages takes Carter over the threshold by the
// tips and his spring checks.
TEST_F(ListReports, FederalTaxSummaryCountsTipsAsMedicareWages) {
    SmallInt federal = -1, ss = -1, medicare = -1;
    for (const auto& check : history("Carter, James"))
        for (const YTDRecord& r : check.rows) {
            const LongInt type = Packed(r.typeWord);
            if (r.kind == ytdDeduction && BITCHECKER_DEDISFEDERAL(type)) federal = Packed(r.item);
            if (r.kind == ytdDeduction && BITCHECKER_DEDISSS(type)) ss = Packed(r.item);
            if (r.kind == ytdDeduction && BITCHECKER_DEDISMEDICARE(type)) medicare = Packed(r.item);
        }
    ASSERT_TRUE(federal >= 0 && ss >= 0 && medicare >= 0);
    auto row = [](SmallInt kind, SmallInt item, LongInt amount, LongInt hours, LongInt rate, LongInt type,
                  LongInt method = 0) {
        YTDRecord r{};
        r.kind = kind, r.item = item, r.amount = amount, r.hours = hours, r.rate = rate, r.typeWord = type;
        r.empFlags = method;
        return r;
    };
    const std::vector<YTDRecord> rows = {
        row(ytdGeneral, ytdCodeRegular, 15000000, 0, 0, 0),
        row(ytdIncomeNotPaid, 0, 6000000, 0, 0, 1 << itTips, (1 << 10) | (1 << 11)),
        row(ytdDeduction, federal, 4000000, 0, 21000000, 1 << dtFederal),
        row(ytdDeduction, ss, 930000, 6000000, 9000000, 1 << dtSocialSecurity),
        row(ytdDeduction, medicare, 304500, 6000000, 15000000, 1 << dtMedicare),
    };
    YTDIndexRec index{};
    index.postingDate = Day(2026, 5, 15);
    index.checkNumber = 7001;
    SmallInt id = 0;
    ASSERT_EQ(setprintunit::AppendPostedCheck(Str255("Carter, James"), GLOBALVARIABLES_ALTVREFS[1], rows, index, id),
              noErr);

    GLOBALVARIABLES_THEDATEMODE = {};
    GLOBALVARIABLES_THEDATEMODE.mode = DateMode::Tween;
    GLOBALVARIABLES_THEDATEMODE.firstDate = Day(2026, 1, 1);
    GLOBALVARIABLES_THEDATEMODE.lastDate = Day(2026, 12, 31);
    user.waitDialog(820);
    choose(7, SmallInt(federal + 1));
    choose(8, SmallInt(ss + 1));
    choose(9, SmallInt(medicare + 1));
    user.clickItem(1);
    const Lines lines = text(PV75REPORTS_FEDERALTAXREPORT, "tips.txt");
    // Carter's 2026 rows: federal wages, SS wages, SS tips, Medicare wages and tips.
    std::vector<LongInt> expected(5, 0);
    for (const auto& check : history("Carter, James"))
        for (const YTDRecord& r : check.rows) {
            if (r.kind != ytdDeduction) continue;
            if (Packed(r.item) == federal) expected[0] += Packed(r.rate);
            if (Packed(r.item) == ss) expected[1] += Packed(r.rate), expected[2] += Packed(r.hours);
            if (Packed(r.item) == medicare) expected[3] += Packed(r.rate) + Packed(r.hours);
        }
    ASSERT_GT(expected[3], 20000000);
    expected[4] = expected[3] - 20000000;
    const auto* carter = LineStarting(lines, Str255(employee_().name).utf8());
    ASSERT_TRUE(carter);
    ASSERT_EQ(carter->size(), 6u);
    std::vector<LongInt> shown;
    for (std::size_t i = 1; i < 6; ++i) shown.push_back(Cents((*carter)[i]));
    EXPECT_EQ(shown, expected);
    EXPECT_LT(expected[3] - 6000000, 20000000) << "without the tips he stays under the threshold";
}

// A queued check to be paid and one marked not to be paid: the queue summary
// and the queue hours list only the first; a deduction counts in one column;
// the hours columns are titled with the incomes chosen, an income chosen
// twice filling the first of its columns.
TEST_F(ListReports, QueueReportsListTheChecksToBePaid) {
    auto row = [](SmallInt kind, SmallInt item, LongInt amount, LongInt hours, LongInt type = 0) {
        QueueRec q{};
        q.kind = kind, q.item = item, q.amount = amount, q.hours = hours, q.typeWord = type;
        return q;
    };
    std::vector<QueueRec> rows = {row(ytdGeneral, ytdCodeRegular, 100000, 40000), row(ytdIncome, 0, 5000, 8000),
                                  row(ytdIncome, 2, 3000, 3000), row(ytdDeduction, 0, 1000, 0, 1 | 8),
                                  row(ytdDeduction, 1, 765, 0, 2 | 4)};
    rows[1].hours2 = 2000, rows[1].hours3 = 500;
    for (const auto& [name, process] : {std::pair{"Carter, James", 1}, std::pair{"Lopez, Maria", 0}}) {
        QueueIndexRec entry{};
        entry.employee = PStr<32>(name);
        entry.gross = 108000;
        entry.net = 106235;
        entry.process = process;
        SmallInt id = 0;
        ASSERT_EQ(queueutils::AppendQueueEntry(GLOBALVARIABLES_ALTVREFS[1], entry, rows, nullptr, id), noErr);
    }
    user.waitDialog(134).clickItem(7).clickItem(1);
    saveAs("queue.txt");
    NEWREPORTS_QUEUETOTALS();
    EXPECT_TRUE(user.finished());
    Lines lines = ReadReport(documents() + "queue.txt");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1][0], "Name");
    ASSERT_EQ(lines[2].size(), 10u);
    EXPECT_EQ(lines[2][0], "James Carter");
    const std::vector<std::string> amounts(lines[2].begin() + 2, lines[2].end());
    EXPECT_EQ(amounts, (std::vector<std::string>{"1,080.00", "10.00", "0.00", "0.00", "7.65", "0.00", "0.00",
                                                  "1,062.35"}));
    EXPECT_EQ(std::vector<std::string>(lines[3].begin() + 2, lines[3].end()), amounts) << "the totals";
    EXPECT_TRUE(CARBONSUPPORT_BTST(defaults().prefFlags, pfQueueReportExport));

    // The hours: income 0 chosen for the first two columns, income 2 for the third.
    // Three incomes of the company.
    const std::vector<Str255> titles = {Str255("Piece Work"), Str255("Shift Premium"), Str255("Call-in Pay")};
    writeIncomes(titles);
    user.waitDialog(180).popup(13, 3).popup(14, 3).popup(15, 5).clickItem(7).clickItem(1);
    saveAs("hours.txt");
    ZERUVUREPORTSII_QUEUEHOURS();
    EXPECT_TRUE(user.finished());
    lines = ReadReport(documents() + "hours.txt");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], (std::vector<std::string>{"Name", "Regular", "Overtime", "D. Overtime", titles[0].utf8(),
                                                  titles[0].utf8(), titles[2].utf8(), "Other"}));
    EXPECT_EQ(lines[2], (std::vector<std::string>{"James Carter", "40.000", "2.000", "0.500", "8.000", "0.000",
                                                  "3.000", "0.000"}));
    EXPECT_EQ(std::vector<std::string>(lines[3].begin() + 1, lines[3].end()),
              std::vector<std::string>(lines[2].begin() + 1, lines[2].end()))
        << "the totals";
}


// The options of the pay history summary: lines left out, a style and the
// skipping of empty months; the whole list drops the check lines; a day
// leaves no month or quarter lines; Cancel keeps the last choice.
TEST_F(ListReports, PayHistoryOptionsAreChosenInTheirDialog) {
    quarter(1);
    user.waitDialog(830).clickItem(5).clickItem(14).clickItem(9).clickItem(1);
    ASSERT_TRUE(NEWREPORTS_GETLINEOPTIONS());
    EXPECT_EQ(NEWREPORTS_LINEOPTIONS.lineKinds, 0xE);
    EXPECT_EQ(NEWREPORTS_LINEOPTIONS.options[0], (1 << 5) | (1 << 1)) << "italic, empty months left out";
    EXPECT_EQ(NEWREPORTS_LINEOPTIONS.options[2], 1 << 4);
    EXPECT_FALSE(NEWREPORTS_LINEOPTIONS.wholeList);

    user.waitDialog(830).clickItem(27).clickItem(1);
    ASSERT_TRUE(NEWREPORTS_GETLINEOPTIONS());
    EXPECT_TRUE(NEWREPORTS_LINEOPTIONS.wholeList);
    EXPECT_EQ(NEWREPORTS_LINEOPTIONS.lineKinds, 0xE);
    EXPECT_FALSE(NEWREPORTS_LINEOPTIONS.newPagePerEmployee);

    GLOBALVARIABLES_THEDATEMODE.mode = DateMode::Day;
    user.waitDialog(830).clickItem(1);
    ASSERT_TRUE(NEWREPORTS_GETLINEOPTIONS());
    EXPECT_EQ(NEWREPORTS_LINEOPTIONS.lineKinds, 0x9);

    user.waitDialog(830).clickItem(6).clickItem(2);
    EXPECT_FALSE(NEWREPORTS_GETLINEOPTIONS());
    EXPECT_EQ(NEWREPORTS_LINEOPTIONS.lineKinds, 0x9);
    EXPECT_TRUE(user.finished());
}


// The payroll queue detail from the check-queue window: the checks to be
// paid (one is not), a line of zeros left out, a line of hours alone listed,
// one deduction of two checks in one item total, an income titled like a
// deduction kept apart; with the totals alone no check is listed.
TEST_F(ListReports, QueueDetailTotalsEachItemOnce) {
    const std::vector<IncWithRec> deductions =
        pageframe::ReadItemFile(Str255(defaults().fileNames[kFileDeductionItems]));
    ASSERT_FALSE(deductions.empty());
    const Str255 shared(deductions[0].title);
    writeIncomes({shared, Str255("Standby")});
    auto row = [](SmallInt kind, SmallInt item, LongInt amount, LongInt hours, LongInt wages = 0) {
        QueueRec q{};
        q.kind = kind, q.item = item, q.amount = amount, q.hours = hours, q.rate = wages;
        return q;
    };
    const std::vector<QueueRec> rows = {row(ytdGeneral, ytdCodeRegular, 100000, 40000), row(ytdIncome, 0, 5000, 0),
                                        row(ytdIncome, 1, 0, 0), row(ytdIncome, 1, 0, 2500),
                                        row(ytdDeduction, 0, 1000, 0, 105000), row(ytdEmployer, 0, 300, 0, 105000)};
    for (const auto& [name, process] :
         {std::pair{"Carter, James", 1}, std::pair{"Lopez, Maria", 0}, std::pair{"Shah, Priya", 2}}) {
        QueueIndexRec entry{};
        entry.employee = PStr<32>(name);
        for (int f = 3; f <= 5; ++f) entry.fileNames[f] = PStr<33>(Str255(defaults().fileNames[f]));
        entry.gross = 105000;
        entry.net = 104000;
        entry.process = process;
        SmallInt id = 0;
        ASSERT_EQ(queueutils::AppendQueueEntry(GLOBALVARIABLES_ALTVREFS[1], entry, rows, nullptr, id), noErr);
    }
    user.waitDialog(1231).clickItem(7).clickItem(1);
    saveAs("detail.txt");
    ZERUVUREPORTSII_QUEUESUMMARY();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    user.clear();
    const Lines lines = ReadReport(documents() + "detail.txt");
    int files = 0;
    for (const auto& l : lines) files += !l.empty() && l[0].rfind("File: ", 0) == 0;
    EXPECT_EQ(files, 2) << "the check not to be paid is left out";
    const auto totals = LineStarting(lines, "Total gross pay: 2,100.00");
    ASSERT_NE(totals, nullptr);
    EXPECT_EQ((*totals)[1], "Total net pay: 2,080.00");
    // The item totals follow the queue totals.
    const auto at = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return &l == totals; });
    std::map<std::string, std::vector<std::vector<std::string>>> sections;
    std::string section;
    for (auto l = at; l != lines.end(); ++l) {
        if (l->size() == 1 && !l->front().empty() && l->front().back() == ':') section = l->front();
        else if (l->size() >= 3 && !section.empty()) sections[section].push_back(*l);
    }
    const std::string title = shared.utf8();
    EXPECT_EQ(sections["Income:"], (std::vector<std::vector<std::string>>{{"Regular Pay", "80.000", "2,000.00"},
                                                                          {title, "0.000", "100.00"},
                                                                          {"Standby", "5.000", "0.00"}}));
    EXPECT_EQ(sections["Deductions:"], (std::vector<std::vector<std::string>>{{title, "0.00", "2,100.00", "20.00"}}));
    ASSERT_EQ(sections["Employer Paid:"].size(), 1u);
    EXPECT_EQ(sections["Employer Paid:"][0].back(), "6.00");

    // The totals alone.
    user.waitDialog(1231).clickItem(8).clickItem(1);
    saveAs("totals.txt");
    ZERUVUREPORTSII_QUEUESUMMARY();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    const Lines only = ReadReport(documents() + "totals.txt");
    EXPECT_EQ(LineStarting(only, "File: Carter, James"), nullptr);
    EXPECT_NE(LineStarting(only, "Total gross pay: 2,100.00"), nullptr);
}


// The posting file of the accounting program: a transaction whose memo runs
// to 600 bytes, then one with a split and no final carriage return. The long
// field keeps its first 255 bytes; the next transaction is read whole.
TEST_F(ListReports, PostingSummaryReadsLongFieldsSafely) {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    const std::string memo(600, 'm');
    const std::string bytes = "1001\t12/11/26\t1,062.35\tJames Carter\t" + memo + "\tChecking\r" +
                              "1002\t12/11/26\t900.00\tMaria Lopez\tPay\tChecking\t6000\aWages\a\a900.00";
    const Str255 name(links::brovik::kExchangeFileName);
    ASSERT_EQ(HCreate(0, folder, name, FourCC("DivA"), FourCC("temp")), noErr);
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(0, folder, name, fsRdWrPerm, &ref), noErr);
    LongInt count = LongInt(bytes.size());
    ASSERT_EQ(FSWrite(ref, &count, bytes.data()), noErr);
    ASSERT_EQ(FSClose(ref), noErr);

    // The field reader on its own.
    ASSERT_EQ(HOpenDF(0, folder, name, fsRdPerm, &ref), noErr);
    Str255 field;
    SmallInt number = 0;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(v95reports::READABIT(ref, LongInt(bytes.size()), field, number));
    EXPECT_TRUE(v95reports::READABIT(ref, LongInt(bytes.size()), field, number));
    EXPECT_EQ(field.bytes(), memo.substr(0, 255));
    EXPECT_FALSE(v95reports::READABIT(ref, LongInt(bytes.size()), field, number));
    EXPECT_EQ(field.utf8(), "Checking");
    FSClose(ref);

    saveAs("posting.txt");
    EXPECT_TRUE(V95REPORTS_BROVIKLINKREPORT(TextFile, 0, LongInt(bytes.size()), folder, true));
    EXPECT_TRUE(user.finished());
    const Lines lines = ReadReport(documents() + "posting.txt");
    const auto* second = LineStarting(lines, "Check # 1002");
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, (std::vector<std::string>{"Check # 1002", "Date: 12/11/26", "Amount: $900.00",
                                                  "Paid to: Maria Lopez"}));
    const auto* split = LineStarting(lines, "Account # 6000");
    ASSERT_TRUE(split);
    EXPECT_EQ(*split, (std::vector<std::string>{"Account # 6000", "Account Name: Wages", "Credit $ ",
                                                 "Debit $ 900.00"}));
}


// A posting file that exists but cannot be opened (no file slot left) is
// told, and the review does not go on unseen.
TEST_F(ListReports, AnUnreadablePostingFileIsTold) {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    const Str255 name(links::brovik::kExchangeFileName);
    ASSERT_EQ(HCreate(0, folder, name, FourCC("DivA"), FourCC("temp")), noErr);
    std::vector<SmallInt> held;
    for (SmallInt ref = 0; HOpenDF(0, folder, name, fsRdPerm, &ref) == noErr;) held.push_back(ref);
    ASSERT_FALSE(held.empty());
    const SmallInt spare = held.back();
    held.pop_back();
    FSClose(spare);
    // The one slot left goes to a file of the review's own, so the posting file finds none.
    SmallInt other = 0;
    ASSERT_EQ(HOpenDF(0, folder, Str255("Carter, James"), fsRdPerm, &other), noErr);
    user.waitAlert().alertButton(1);
    const std::size_t before = platform::ShownAlerts().size();
    EXPECT_FALSE(V95REPORTS_BROVIKLINKREPORT(Screen, 0, 10, folder, false));
    FSClose(other);
    for (SmallInt ref : held) FSClose(ref);
    EXPECT_TRUE(user.finished());
    ASSERT_EQ(platform::ShownAlerts().size(), before + 1);
    EXPECT_NE(platform::ShownAlerts().back().texts[0].find("The posting file could not be read"), std::string::npos);
}

// A check register cut short in the middle of an entry: the tax deposit
// summary names it under the deposits it could read.
TEST_F(ListReports, TaxDepositSummaryNamesADamagedRegister) {
    const Str255 name = newutils::CurrentRegisterName();
    ASSERT_FALSE(name.empty());
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(0, newutils::RegistersFolder(), name, fsRdWrPerm, &ref), noErr);
    LongInt end = 0;
    ASSERT_EQ(GetEOF(ref, &end), noErr);
    ASSERT_EQ(SetFPos(ref, fsFromStart, end), noErr);
    LongInt count = 7;
    ASSERT_EQ(FSWrite(ref, &count, "partial"), noErr);
    ASSERT_EQ(FSClose(ref), noErr);
    quarter(1);
    user.waitDialog(181).clickItem(1);
    const Lines lines = text([](WhereMode w, const FSSpec&) { ZERUVUREPORTS_TAXDEPOSITSUMMARY(w); }, "deposits.txt");
    bool named = false;
    for (const auto& l : lines)
        for (const auto& f : l) named = named || f.rfind("The check register could not be read", 0) == 0;
    EXPECT_TRUE(named);
}


// The employee data summary of an employee with one raise and an item rate of
// 10.29: the rate before the raise is shown since the hire date, and the item
// rate is rounded, not cut.
TEST_F(ListReports, EmployeeDataSummaryShowsTheRateBeforeOneRaise) {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    const Str255 carter("Carter, James");
    {
        diskutils::EmployeeResFork fork(carter, folder, fsRdWrPerm);
        ASSERT_TRUE(fork.ok());
        fork.use();
        PayChangeRec change{};
        change.date = Day(2026, 6, 1);
        change.oldAmount = 100000;
        change.newAmount = 120000;
        change.item = PStr<32>("Regular Pay");
        ASSERT_EQ(newprefs::PutResource(kPayChangeResType, 0, "", &change, sizeof change, "PayChangeHndl"), noErr);
    }
    {
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, folder, carter, fsRdWrPerm, &ref), noErr);
        OtherRecord o{};
        LongInt count = sizeof o;
        ASSERT_EQ(SetFPos(ref, fsFromStart, LongInt(sizeof(NewRecord))), noErr);
        ASSERT_EQ(PAYROLLVARIABLES_ADJREAD(ref, &count, &o, Str255("OtherRecord")), noErr);
        o.amount = 10.29;
        o.methodWord = LongInt(1) << 10;
        ASSERT_EQ(SetFPos(ref, fsFromStart, LongInt(sizeof(NewRecord))), noErr);
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &o, Str255("OtherRecord")), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
    }
    FSSpec employee{};
    employee.parID = folder;
    employee.name = Str63("Carter, James");
    list = employee;
    const Lines lines = text(
        [](WhereMode where, const FSSpec& f) { ZERUVUREPORTS_DOPAYROLLSUMMARY(where, f, false, false); }, "data.txt");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], std::vector<std::string>{"Employee Data Summary"});
    Str255 hired;
    UTILITIES_DATESTRINGWRAPPER(Packed(employee_().hireDate), 0, hired, nullptr);
    bool sinceHire = false, rate = false;
    for (const auto& l : lines)
        for (const auto& f : l) {
            if (f.find("$1000.00 since the hire date " + hired.utf8()) != std::string::npos) sinceHire = true;
            if (f == "$10.29") rate = true;
        }
    EXPECT_TRUE(sinceHire);
    EXPECT_TRUE(rate);
}


// Social Security and its match are figured on the tax tables' wage base of
// the year (184,500.00 in 2026): the summary names that base, not the older
// one (90,000.00) the sample company's items hold.
TEST_F(ListReports, EmployeeDataSummaryNamesTheWageBaseTheChecksUse) {
    FSSpec employee{};
    employee.parID = GLOBALVARIABLES_ALTVREFS[1];
    employee.name = Str63("Carter, James");
    list = employee;
    const Lines lines = text(
        [](WhereMode where, const FSSpec& f) { ZERUVUREPORTS_DOPAYROLLSUMMARY(where, f, false, false); }, "data.txt");
    int bases = 0;
    for (const auto& l : lines)
        for (const auto& f : l) {
            if (f == "$184500.00 per year") ++bases;
            EXPECT_EQ(f.find("90000"), std::string::npos) << f;
        }
    EXPECT_EQ(bases, 2) << "Social Security and Social Security Match";
}


// Medicare has no upper limit: the tables' 200,000.00 is where 0.90% more
// begins. The summary says so and calls no figure of Medicare's an upper
// limit; the wage bases of the other taxes stay upper limits.
TEST_F(ListReports, EmployeeDataSummarySaysMedicareHasNoUpperLimit) {
    FSSpec employee{};
    employee.parID = GLOBALVARIABLES_ALTVREFS[1];
    employee.name = Str63("Carter, James");
    list = employee;
    const Lines lines = text(
        [](WhereMode where, const FSSpec& f) { ZERUVUREPORTS_DOPAYROLLSUMMARY(where, f, false, false); }, "data.txt");
    std::vector<std::string> flat;
    for (const auto& l : lines)
        for (const auto& f : l) flat.push_back(f);
    int upper = 0, higherRate = 0;
    for (size_t i = 0; i < flat.size(); ++i) {
        if (flat[i] == "This has an \"Upper Limit\" applied to it:") {
            ++upper;
            ASSERT_LT(i + 1, flat.size());
            EXPECT_NE(flat[i + 1], "$200000.00 per year") << "Medicare's figure is no upper limit";
        }
        if (flat[i] == "This has no \"Upper Limit\"; its rate goes up 0.90% on wages over:") {
            ++higherRate;
            ASSERT_LT(i + 1, flat.size());
            EXPECT_EQ(flat[i + 1], "$200000.00 per year");
        }
    }
    EXPECT_EQ(upper, 4) << "Social Security, its match, FUTA and the state unemployment tax";
    EXPECT_EQ(higherRate, 1) << "employee Medicare";
}


// The employee data summary heads the extra incomes only when the employee has
// one: an employee whose items are deductions alone gets no empty "Extra
// Income:" heading before them.
TEST_F(ListReports, EmployeeDataSummaryHeadsOnlyTheSectionsItHas) {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    int without = 0;
    for (const char* e : kEmployees) {
        SCOPED_TRACE(e);
        bool incomes = false;
        {
            SmallInt ref = 0;
            ASSERT_EQ(HOpenDF(0, folder, Str255(e), fsRdPerm, &ref), noErr);
            ASSERT_EQ(SetFPos(ref, fsFromStart, LongInt(sizeof(NewRecord))), noErr);
            for (;;) {
                OtherRecord o{};
                LongInt count = sizeof o;
                if (PAYROLLVARIABLES_ADJREAD(ref, &count, &o, Str255("OtherRecord")) != noErr ||
                    count != LongInt(sizeof o))
                    break;
                incomes = incomes || (o.kind != ytdDeduction && o.kind != ytdEmployer);
            }
            ASSERT_EQ(FSClose(ref), noErr);
        }
        without += incomes ? 0 : 1;
        FSSpec employee{};
        employee.parID = folder;
        employee.name = Str63(e);
        list = employee;
        const Lines lines = text(
            [](WhereMode where, const FSSpec& f) { ZERUVUREPORTS_DOPAYROLLSUMMARY(where, f, false, false); },
            "data.txt");
        EXPECT_EQ(LineStarting(lines, "Extra Income:") != nullptr, incomes);
    }
    EXPECT_GT(without, 0) << "an employee without extra incomes";
}

// The income history of the first quarter: every row's total is the sum of
// its columns, the totals row the sum of the rows, and the whole the gross pay
// of the quarter's checks.
TEST_F(ListReports, IncomeHistoryAddsUpToTheGrossPay) {
    LongInt gross = 0;
    for (const char* e : kEmployees)
        for (const auto& check : history(e)) {
            if (check.index.postingDate >= Day(2026, 4, 1)) continue;
            for (const YTDRecord& r : check.rows)
                if (r.kind != ytdDeduction && r.kind != ytdEmployer &&
                    (r.kind == ytdGeneral || !BITCHECKER_INCISANYREIMBURSEMENT(Packed(r.typeWord))))
                    gross += Packed(r.amount) + Packed(r.amount2) + Packed(r.amount3);
        }
    ASSERT_GT(gross, 0);
    quarter(1);
    const Lines lines = text(PV75REPORTS_INCOMEHISTORY, "income.txt");
    ASSERT_EQ(lines.size(), 4u) << "three employees and the totals";
    std::vector<LongInt> sums(9, 0);
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(lines[i].size(), 10u);
        LongInt row = 0;
        for (std::size_t c = 1; c < 9; ++c) row += Cents(lines[i][c]);
        EXPECT_EQ(Cents(lines[i][9]), row);
        for (std::size_t c = 1; c < 10; ++c) sums[c - 1] += Cents(lines[i][c]);
    }
    EXPECT_EQ(lines[3][0], "TOTALS:");
    for (std::size_t c = 1; c < 10; ++c) EXPECT_EQ(Cents(lines[3][c]), sums[c - 1]);
    EXPECT_EQ(Cents(lines[3][9]), gross);
}


// Job cost pay detail: income lines of jobs 70000 and 4464 (the same low 16
// bits) stay two lines with their own job titles; an employee without
// deductions has his employer-paid items under their own heading; the report
// ends with the last employee's page.
TEST_F(ListReports, JobCostPayDetailKeepsJobsApart) {
    writeIncomes({Str255("Piece Work")});
    addJobs({{70000, "Dock"}, {4464, "Yard"}});
    std::vector<YTDRecord> rows(3);
    rows[0].kind = rows[1].kind = ytdIncome;
    rows[0].job = 70000, rows[0].amount = 10000, rows[0].hours = 10000;
    rows[1].job = 4464, rows[1].amount = 20000, rows[1].hours = 3000;
    rows[2].kind = ytdEmployer, rows[2].amount = 700, rows[2].rate = 12500;
    YTDIndexRec index{};
    index.postingDate = Day(2026, 5, 1);
    SmallInt id = 0;
    ASSERT_EQ(setprintunit::AppendPostedCheck(Str255("Shah, Priya"), GLOBALVARIABLES_ALTVREFS[1], rows, index, id), noErr);
    GLOBALVARIABLES_THEDATEMODE = {};
    GLOBALVARIABLES_THEDATEMODE.mode = DateMode::Month;
    GLOBALVARIABLES_THEDATEMODE.year = 2026;
    GLOBALVARIABLES_THEDATEMODE.month = 5;
    list.name = Str63("Shah, Priya");
    const Lines lines = text(V10REPORTS_JOBCOSTPAYDETAIL, "jobs.txt");
    JOBCOSTING_KILLJOBLIST();
    std::vector<std::string> titles;
    for (const auto& l : lines) titles.push_back(l.empty() ? "" : l[0]);
    const auto dock = LineStarting(lines, "Piece Work:Dock");
    const auto yard = LineStarting(lines, "Piece Work:Yard");
    ASSERT_TRUE(dock && yard);
    EXPECT_EQ(dock->back(), "100.00");
    EXPECT_EQ((*dock)[1], "10.00") << "the rate per hour";
    EXPECT_EQ(yard->back(), "200.00");
    EXPECT_EQ((*yard)[1], "66.67") << "200.00 over 3 hours, rounded to the cent";
    const auto at = [&](const std::string& t) { return std::find(titles.begin(), titles.end(), t) - titles.begin(); };
    EXPECT_LT(at("Total Income"), at("Employer Paid:"));
    EXPECT_LT(at("Employer Paid:"), at("Total Employer Paid"));
    EXPECT_EQ(LineStarting(lines, "Deductions:"), nullptr);
    EXPECT_EQ(LineStarting(lines, "Total Employer Paid")->back(), "7.00");
}


// Every built-in report of this share on the sample company's checks, to the
// preview, to the printer (a PDF kept for a person to look at) and to a text
// file.
TEST_F(ListReports, EveryReportRunsToScreenPrinterAndText) {
    platform::SetPrintFolder(home() + "/Printed");
    // The federal and unemployment items, chosen once.
    SmallInt picks[5] = {};
    for (const auto& check : history("Carter, James"))
        for (const YTDRecord& r : check.rows) {
            const LongInt type = Packed(r.typeWord);
            if (r.kind == ytdDeduction && BITCHECKER_DEDISFEDERAL(type)) picks[0] = SmallInt(Packed(r.item) + 1);
            if (r.kind == ytdDeduction && BITCHECKER_DEDISSS(type)) picks[1] = SmallInt(Packed(r.item) + 1);
            if (r.kind == ytdDeduction && BITCHECKER_DEDISMEDICARE(type)) picks[2] = SmallInt(Packed(r.item) + 1);
            if (r.kind == ytdEmployer && BITCHECKER_CONTISFUTA(type)) picks[3] = SmallInt(Packed(r.item) + 1);
            if (r.kind == ytdEmployer && BITCHECKER_CONTISSUTA(type)) picks[4] = SmallInt(Packed(r.item) + 1);
        }
    SmallInt a = 0, b = 0, c = 0;
    user.waitDialog(820);
    choose(7, picks[0]);
    choose(8, picks[1]);
    choose(9, picks[2]);
    user.clickItem(1);
    ASSERT_TRUE(PV75REPORTS_RETURNMATCHES(a, b, c, true));
    a = -1;
    user.waitDialog(820);
    choose(7, picks[3]);
    choose(8, picks[4]);
    user.clickItem(1);
    ASSERT_TRUE(PV75REPORTS_RETURNMATCHES(a, b, c, false));

    // The plan options stored once; Carter has a medical balance to be told of.
    user.waitDialog(kFlexOptionsDialog).clickItem(1);
    ASSERT_TRUE(FLEXREPORTS_GETFLEXOPTIONS(2));
    FlexConfigRec flex{};
    for (auto& i : flex.contributionItem) i = kFlexNoItem;
    for (auto& i : flex.reimbursementItem) i = kFlexNoItem;
    flex.balance[0] = 12345;
    ASSERT_EQ(flexplan::WriteSettings(Str255("Carter, James"), flex), noErr);

    quarter(1);
    using Run = std::function<void(WhereMode)>;
    const FSSpec all = list;
    const struct {
        int number;
        const char* title;  // a text the PDF shows
        SmallInt dialog;    // the report's own dialog, accepted as it opens (0: none)
        Run run;
    } reports[] = {
        {4, "Employee Data Summary", 0, [&](WhereMode w) { ZERUVUREPORTS_DOPAYROLLSUMMARY(w, all, false, false); }},
        {6, "Deductions Report", 0, [&](WhereMode w) { PAYCHECKREPORTS_THEPCREPORT(w, all, 0, 1); }},
        {7, "Regular Income Report", 0, [&](WhereMode w) { PAYCHECKREPORTS_THEPCREPORT(w, all, 0, 2); }},
        {5, "Contributions Report", 0, [&](WhereMode w) { PAYCHECKREPORTS_THEPCREPORT(w, all, 0, 3); }},
        {32, "Pension Detail Report", 0, [&](WhereMode w) { V95REPORTS_PENSIONSUMMARY(w, all, true); }},
        {33, "Pension Summary Report", 0, [&](WhereMode w) { V95REPORTS_PENSIONSUMMARY(w, all, false); }},
        {10, "Personal Data Summary", 0, [&](WhereMode w) { NEWREPORTSII_PERSONALDATA(w, all, false); }},
        {45, "Employee Data Detail", 0, [&](WhereMode w) { V11REPORTS_EMPLOYEEDATADETAIL(w, all); }},
        {11, "Cost Center Analysis", 0, [&](WhereMode w) { COSTCENTRE_PRINTTOCCREPORT(Str255("Reg."), w, all); }},
        {30, "New Hire Report", 3501, [&](WhereMode w) { V95REPORTS_NEWHIREREPORT(w, all); }},
        {9, "Pay History Summary Report", 830, [&](WhereMode w) { NEWREPORTS_YTDLINE(w, all, false); }},
        {12, "Federal Tax Summary Report", 820, [&](WhereMode w) { PV75REPORTS_FEDERALTAXREPORT(w, all); }},
        {13, "Unemployment Summary Report", 820, [&](WhereMode w) { PV75REPORTS_UNEMPLOYMENTSUMMARY(w, all); }},
        {14, "Income History Report", 0, [&](WhereMode w) { PV75REPORTS_INCOMEHISTORY(w, all); }},
        {29, "Estimated Annual Wage Report", 0, [&](WhereMode w) { V95REPORTS_ESTIMATEDWAGESREPORT(w, all); }},
        {26, "Tax Deposit Summary", 181, [&](WhereMode w) { ZERUVUREPORTS_TAXDEPOSITSUMMARY(w); }},
        {41, "Job Costing Report", 0, [&](WhereMode w) { V10REPORTS_JOBCOSTPAYDETAIL(w, all); }},
        {22, "Use It or Lose It", kFlexOptionsDialog, [&](WhereMode w) { FLEXREPORTS_FLEXREPORTING(w, all, 1); }},
        {23, "Account Summary", 0, [&](WhereMode w) { FLEXREPORTS_FLEXREPORTING(w, all, 2); }},
        {24, "Register Detail", 0, [&](WhereMode w) { FLEXREPORTS_FLEXREPORTING(w, all, 3); }},
        {34, "Certified Payroll Report", kCertifiedPayrollDialog,
         [&](WhereMode w) { FLEXREPORTS_CERTIFIEDPAYROLLREPORT(w, all); }},
        {42, "Department Report", 0, [&](WhereMode w) { V10REPORTS_DEPARTMENTALBREAKOUTREPORT(w, all); }},
        {43, "Tax Payment Report", 0, [&](WhereMode w) { V10REPORTS_TAXDEPOSITSUMMARYREPORT(w, all); }},
        {44, "Liability Report", 0, [&](WhereMode w) { V10REPORTS_QBISHLIABILITYREPORT(w, all); }},
    };
    for (const auto& r : reports) {
        SCOPED_TRACE(r.number);
        // The preview, left at once.
        if (r.dialog) user.waitDialog(r.dialog).clickItem(1);
        user.waitWindowStarting("Report Preview:").key("cmd-w");
        r.run(Screen);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        user.clear();
        // The printer: one PDF.
        if (r.dialog) user.waitDialog(r.dialog).clickItem(1);
        const std::string before = platform::LastPrintedPDF();
        r.run(Printer);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        user.clear();
        const std::string pdf = platform::LastPrintedPDF();
        ASSERT_NE(pdf, before);
        fs::copy_file(pdf, testsupport::ScreensFolder("reports") + "/report-" + std::to_string(r.number) + ".pdf",
                      fs::copy_options::overwrite_existing);
        if (const auto t = pdfprobe::Text(pdf)) {
            EXPECT_NE(t->find(r.title), std::string::npos) << *t;
        }
        // A text file.
        const std::string file = "report-" + std::to_string(r.number) + ".txt";
        if (r.dialog) user.waitDialog(r.dialog).clickItem(1);
        saveAs(file);
        r.run(TextFile);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        user.clear();
        EXPECT_FALSE(ReadReport(documents() + file).empty());
    }
}


// Estimated annual wages: a salaried employee paid semimonthly (24 periods),
// one whose pay period code names no period (no estimate) and an hourly one
// with an absurd rate (held within the total's range, the total adding up).
// The plan options as typed: the plan year end a date on the calendar (or
// empty), the periods a whole number from 0 to 366 (empty is 0). Anything
// else is named, the dialog stays with the text selected, and Cancel then
// keeps what was stored.
TEST_F(ListReports, CafeteriaPlanOptionsAreReadStrictly) {
    auto typeInto = [this](DialogItemIndex item, const char* typed) {
        user.then([item] {
            SelectDialogItemText(GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow()), item, 0, 32767);
        });
        if (*typed)
            user.type(typed);
        else
            user.key("delete");
    };
    user.waitDialog(kFlexOptionsDialog);
    typeInto(5, "12/31/26");
    typeInto(6, "26");
    user.clickItem(1);
    ASSERT_TRUE(FLEXREPORTS_GETFLEXOPTIONS(1));
    ASSERT_EQ(FLEXREPORTS_PERIODS, 26);
    const char* const kDate = "The plan year end must be a date on the calendar, such as 12/31/2026.";
    const char* const kPeriods = "The number of periods must be a whole number from 0 to 366.";
    struct Case {
        DialogItemIndex item;
        const char* typed;
        const char* message;
    } cases[] = {
        {5, "02/30/26", kDate}, {5, "13/01/26", kDate},   {5, "00/10/26", kDate},   {5, "12abc", kDate},
        {5, " ", nullptr},      {6, "1,2,3", kPeriods},   {6, "12.345", kPeriods},  {6, "-5", kPeriods},
        {6, "--1", kPeriods},   {6, "1e5", kPeriods},     {6, "99999999999", kPeriods}, {6, "0x10", kPeriods},
        {6, "12abc", kPeriods}, {6, "367", kPeriods},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " \"" + c.typed + "\"");
        user.clear();
        user.waitDialog(kFlexOptionsDialog).expectItemText(5, "12/31/26").expectItemText(6, "26");
        typeInto(c.item, c.typed);
        user.clickItem(1);
        if (c.message) user.alertButton(1).expectItemText(c.item, c.typed).clickItem(2);
        else user.waitDialog(kFlexOptionsDialog).expectItemText(5, "").clickItem(2);
        EXPECT_EQ(FLEXREPORTS_GETFLEXOPTIONS(1), c.message == nullptr);
        if (!c.message) {
            // The empty date stored as no date; put the date back.
            EXPECT_FALSE(FLEXREPORTS_GETFLEXOPTIONS(1));
            user.clear();
            user.waitDialog(kFlexOptionsDialog);
            typeInto(5, "12/31/26");
            user.clickItem(1);
            ASSERT_TRUE(FLEXREPORTS_GETFLEXOPTIONS(1));
        }
        EXPECT_TRUE(user.finished());
        if (c.message) {
            ASSERT_NE(user.lastAlert(), nullptr);
            EXPECT_EQ(user.lastAlert()->texts.front(), c.message);
        }
        EXPECT_EQ(FLEXREPORTS_PERIODS, 26);
    }
}

TEST_F(ListReports, EstimatedWagesDefineEveryPeriodAndNeverOverflow) {
    const struct {
        const char* file;
        bool hourly;
        SmallInt period;
        double rate;
    } people[] = {{"Carter, James", false, 4, 1000.0}, {"Lopez, Maria", false, 0, 500.0}, {"Shah, Priya", true, 2, 1e13}};
    for (const auto& p : people) {
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255(p.file), fsRdWrPerm, &ref), noErr);
        NewRecord e{};
        LongInt count = sizeof e;
        ASSERT_EQ(PAYROLLVARIABLES_ADJREAD(ref, &count, &e, Str255("NewRecord")), noErr);
        e.flags = p.hourly ? (e.flags | (1 << efHourly)) : (e.flags & ~(1 << efHourly));
        e.payPeriod = p.period;
        e.payRate = p.rate;
        SetFPos(ref, fsFromStart, 0);
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &e, Str255("NewRecord")), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
    }
    const Lines lines = text(V95REPORTS_ESTIMATEDWAGESREPORT, "wages.txt");
    ASSERT_EQ(lines.size(), 8u) << "three header lines, the titles, three employees and the total";
    EXPECT_EQ(lines[4][5], "24,000.00");
    EXPECT_EQ(lines[4][3], "Semimonthly");
    EXPECT_EQ(lines[5][5], "0.00");
    EXPECT_EQ(lines[6][2], "Hourly");
    LongInt sum = 0;
    for (std::size_t i = 4; i < 7; ++i) sum = LongInt(std::min<int64_t>(INT32_MAX, int64_t(sum) + Cents(lines[i][5])));
    ASSERT_EQ(lines[7].size(), 6u);
    EXPECT_EQ(lines[7][4], "Total");
    EXPECT_EQ(Cents(lines[7][5]), sum);
    const SmallInt factors[][2] = {{1, 365}, {2, 52}, {3, 26}, {4, 24}, {5, 12}, {6, 10}, {7, 4}, {8, 2}, {9, 1}, {0, 0}, {10, 0}, {-1, 0}};
    for (const auto& f : factors) EXPECT_EQ(v95reports::AnnualFactor(f[0]), f[1]) << f[0];
}


// The deductions, regular income and contributions reports of the first
// quarter: each row's total is the sum of its columns, the totals row the sum
// of the rows, and the whole what the checks carry.
TEST_F(ListReports, PerPaycheckReportsAddUp) {
    LongInt deductions = 0, general = 0, employer = 0;
    for (const char* e : kEmployees)
        for (const auto& check : history(e)) {
            if (check.index.postingDate >= Day(2026, 4, 1)) continue;
            for (const YTDRecord& r : check.rows) {
                if (r.kind == ytdDeduction) deductions += Packed(r.amount);
                if (r.kind == ytdEmployer && Packed(r.item) < 4) employer += Packed(r.amount);
                if (r.kind == ytdGeneral && Packed(r.item) >= 1 && Packed(r.item) <= 6)
                    general += Packed(r.amount) + Packed(r.amount2) + Packed(r.amount3);
            }
        }
    quarter(1);
    const struct {
        SmallInt kind;
        LongInt whole;
    } cases[] = {{1, deductions}, {2, general}, {3, employer}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const Lines lines = text([&](WhereMode w, const FSSpec& f) { PAYCHECKREPORTS_THEPCREPORT(w, f, 0, c.kind); },
                                 "paycheck" + std::to_string(c.kind) + ".txt");
        ASSERT_GE(lines.size(), 8u);
        const std::size_t money = c.kind == 3 ? 5 : 7;  // four items and their total on portrait paper
        std::vector<LongInt> sums(money, 0);
        for (std::size_t i = 4; i < 7; ++i) {
            ASSERT_EQ(lines[i].size(), 10u);
            LongInt row = 0;
            for (std::size_t m = 0; m + 1 < money; ++m) row += Cents(lines[i][2 + m]);
            EXPECT_EQ(Cents(lines[i][1 + money]), row);
            for (std::size_t m = 0; m < money; ++m) sums[m] += Cents(lines[i][2 + m]);
        }
        const auto* totals = LineStarting(lines, "Totals:");
        ASSERT_TRUE(totals);
        ASSERT_EQ(totals->size(), 10u);
        for (std::size_t m = 0; m < money; ++m) EXPECT_EQ(Cents((*totals)[2 + m]), sums[m]);
        EXPECT_EQ(Cents((*totals)[1 + money]), c.whole);
    }
}


// Pension amounts of May (only Carter is paid then): 100.00 withheld on wages
// of 2,000.00 is 5.00 per cent, on the row and in the totals; an employer
// pension row of 0.00 still counts its wages; the detail lists the check once.
TEST_F(ListReports, PensionReportsShowTheShareOfTheWages) {
    std::vector<YTDRecord> rows(3);
    rows[0].kind = ytdDeduction, rows[0].typeWord = 1 << 6, rows[0].amount = 10000, rows[0].rate = 200000;
    rows[1].kind = ytdEmployer, rows[1].typeWord = 1 << 6, rows[1].amount = 5000, rows[1].rate = 200000;
    rows[2].kind = ytdEmployer, rows[2].typeWord = 1 << 6, rows[2].amount = 0, rows[2].rate = 50000;
    YTDIndexRec index{};
    index.postingDate = Day(2026, 5, 1);
    SmallInt id = 0;
    ASSERT_EQ(setprintunit::AppendPostedCheck(Str255("Carter, James"), GLOBALVARIABLES_ALTVREFS[1], rows, index, id, true),
              noErr);
    GLOBALVARIABLES_THEDATEMODE = {};
    GLOBALVARIABLES_THEDATEMODE.mode = DateMode::Month;
    GLOBALVARIABLES_THEDATEMODE.year = 2026;
    GLOBALVARIABLES_THEDATEMODE.month = 5;
    Lines lines = text([](WhereMode w, const FSSpec& f) { V95REPORTS_PENSIONSUMMARY(w, f, false); }, "pension.txt");
    const auto* carter = LineStarting(lines, "James Carter");
    ASSERT_TRUE(carter);
    EXPECT_EQ(*carter, (std::vector<std::string>{"James Carter", "100.00", "5.00", "50.00", "2.00"}));
    const auto* totals = LineStarting(lines, "Totals");
    ASSERT_TRUE(totals);
    EXPECT_EQ(*totals, (std::vector<std::string>{"Totals", "$ 100.00", "5.00 %", "$ 50.00", "2.00 %"}));

    lines = text([](WhereMode w, const FSSpec& f) { V95REPORTS_PENSIONSUMMARY(w, f, true); }, "pension-detail.txt");
    Str255 date;
    UTILITIES_DATESTRINGWRAPPER(Day(2026, 5, 1), 0, date, nullptr);
    const auto* check = LineStarting(lines, date.utf8());
    ASSERT_TRUE(check);
    EXPECT_EQ(*check, (std::vector<std::string>{date.utf8(), "100.00", "5.00", "50.00", "2.50"}));
    EXPECT_EQ(LineStarting(lines, "Maria Lopez"), nullptr) << "no block without pension lines";
}


// The personal data table: one line of ten fields per employee; claims of 300
// print whole; a level without a deduction reads "None found".
TEST_F(ListReports, PersonalDataTableShowsTheWithholding) {
    {
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255("Carter, James"), fsRdWrPerm, &ref), noErr);
        LongInt at = LongInt(sizeof(NewRecord));
        for (;;) {
            OtherRecord o{};
            LongInt count = sizeof o;
            SetFPos(ref, fsFromStart, at);
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &o, Str255("OtherRecord")) != noErr || count != LongInt(sizeof o))
                break;
            if (o.kind == ytdDeduction && BITCHECKER_DEDISFEDERAL(o.typeWord)) {
                o.claims = 300;
                o.extra = 12.5;
                SetFPos(ref, fsFromStart, at);
                ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &o, Str255("OtherRecord")), noErr);
            }
            at += LongInt(sizeof o);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }
    const Lines lines = text([](WhereMode w, const FSSpec& f) { NEWREPORTSII_PERSONALDATA(w, f, true); }, "personal.txt");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], (std::vector<std::string>{"Federal", "State", "Local"}));
    const auto* carter = LineStarting(lines, "James Carter");
    ASSERT_TRUE(carter);
    ASSERT_EQ(carter->size(), 10u);
    EXPECT_EQ((*carter)[4], "300");
    EXPECT_EQ((*carter)[5], "12.50");
    EXPECT_EQ((*carter)[8], "None found");
    EXPECT_EQ((*carter)[9], "None found");
}


// The employee data detail: a page for each of the three employees and none
// after the last; the text file shows each one's withholding and items.
TEST_F(ListReports, EmployeeDataDetailGivesEachEmployeeAPage) {
    platform::SetPrintFolder(home() + "/Printed");
    V11REPORTS_EMPLOYEEDATADETAIL(Printer, list);
    const std::string pdf = platform::LastPrintedPDF();
    ASSERT_FALSE(pdf.empty());
    if (const auto info = pdfprobe::Probe(pdf)) {
        EXPECT_EQ(info->pages, 3);
    }
    const Lines lines = text(V11REPORTS_EMPLOYEEDATADETAIL, "detail.txt");
    std::size_t employees = 0, federal = 0;
    for (const auto& l : lines) {
        if (l == std::vector<std::string>{"Employee Data Detail"}) ++employees;
        if (!l.empty() && l[0] == "Federal Claims:") ++federal;
    }
    EXPECT_EQ(employees, 3u);
    EXPECT_EQ(federal, 3u);
    EXPECT_TRUE(LineStarting(lines, "Deductions:"));
    EXPECT_TRUE(LineStarting(lines, "Employer Paid:"));
    // Each heading has a field for every field of the item lines under it.
    for (const char* head : {"Income:", "Deductions:", "Employer Paid:"}) {
        SCOPED_TRACE(head);
        std::size_t i = 0;
        while (i < lines.size() && (lines[i].empty() || lines[i][0] != head)) ++i;
        std::size_t j = i + 1;
        while (j < lines.size() && lines[j].empty()) ++j;
        ASSERT_LT(j, lines.size());
        EXPECT_EQ(lines[i].size(), lines[j].size()) << lines[j][0];
    }
}


// The cost centres of May (only Carter is paid then): regular pay of 800.00
// and overtime of 200.00 are 80 and 20 per cent of all pay, and a federal
// deduction of 100.00 spreads as 80.00 and 20.00.
TEST_F(ListReports, CostCentresSpreadTheDeductions) {
    std::vector<YTDRecord> rows(3);
    rows[0].kind = ytdGeneral, rows[0].item = ytdCodeRegular, rows[0].amount = 80000;
    rows[1].kind = ytdGeneral, rows[1].item = 2, rows[1].amount = 20000;
    rows[2].kind = ytdDeduction, rows[2].item = 0, rows[2].amount = 10000;
    YTDIndexRec index{};
    index.postingDate = Day(2026, 5, 1);
    SmallInt id = 0;
    ASSERT_EQ(setprintunit::AppendPostedCheck(Str255("Carter, James"), GLOBALVARIABLES_ALTVREFS[1], rows, index, id),
              noErr);
    GLOBALVARIABLES_THEDATEMODE = {};
    GLOBALVARIABLES_THEDATEMODE.mode = DateMode::Month;
    GLOBALVARIABLES_THEDATEMODE.year = 2026;
    GLOBALVARIABLES_THEDATEMODE.month = 5;
    const Lines lines = text([](WhereMode w, const FSSpec& f) { COSTCENTRE_PRINTTOCCREPORT(Str255("Reg."), w, f); },
                             "centres.txt");
    Str255 federal;
    COSTCENTRE_GETCCTITLE(0, 2, federal, Str255("Reg."));
    const auto at = [&](const std::string& first) {
        const auto* l = LineStarting(lines, first);
        return l ? *l : std::vector<std::string>{};
    };
    EXPECT_EQ(at(""), (std::vector<std::string>{"", "Reg. pay", "Reg. OT", "Totals", ""}));
    EXPECT_EQ(at("Amount:"), (std::vector<std::string>{"Amount:", "800.00", "200.00", "1,000.00", ""}));
    EXPECT_EQ(at("Percents:"), (std::vector<std::string>{"Percents:", "80.00", "20.00", "100.00", ""}));
    EXPECT_EQ(at(federal.utf8()), (std::vector<std::string>{federal.utf8(), "80.00", "20.00", "100.00", ""}));
    // However wide the paper, the columns stay within the column table.
    EXPECT_EQ(CostCentreColumns(32000, 100, 50), 29);
    EXPECT_EQ(CostCentreColumns(300, 100, 50), 3);
}


// New hires of March 2026 chosen in the report's dialog: hires on the first
// and the last day of the month are in, one of the day before is not; an
// employee first hired years ago who came back in March is in, with the date
// of his return.
// The year of the new hire report as typed: a whole number from 1904 to
// 2039 or its last two digits. Anything else is named and the dialog stays
// with the year selected; Cancel then makes no report.
TEST_F(ListReports, NewHireYearIsReadStrictly) {
    const char* const kRefused[] = {"", " ", "1,2,3", "12.345", "-5", "--1", "1e5", "99999999999", "0x10", "12abc",
                                    "1903", "2040"};
    for (const char* typed : kRefused) {
        SCOPED_TRACE(typed);
        user.clear();
        user.waitDialog(3501).then([] {
            SelectDialogItemText(GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow()), 8, 0, 32767);
        });
        if (*typed)
            user.type(typed);
        else
            user.key("delete");
        user.clickItem(1).alertButton(1).expectItemText(8, typed).clickItem(2);
        V95REPORTS_NEWHIREREPORT(TextFile, list);
        EXPECT_TRUE(user.finished());
        ASSERT_NE(user.lastAlert(), nullptr);
        EXPECT_EQ(user.lastAlert()->texts.front(),
                  "The year must be a whole number from 1904 to 2039, or its last two digits.");
    }
}

TEST_F(ListReports, NewHiresOfAPeriodIncludeItsFirstAndLastDay) {
    const struct {
        const char* file;
        LongWord hired, started;
    } people[] = {{"Carter, James", Day(2026, 3, 1), 0},
                  {"Lopez, Maria", Day(2026, 2, 28), Day(2026, 2, 28)},
                  {"Shah, Priya", Day(2026, 3, 31), 0}};
    for (const auto& p : people) {
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255(p.file), fsRdWrPerm, &ref), noErr);
        NewRecord e{};
        LongInt count = sizeof e;
        ASSERT_EQ(PAYROLLVARIABLES_ADJREAD(ref, &count, &e, Str255("NewRecord")), noErr);
        e.hireDate = p.hired;
        e.secondDate = p.started;
        SetFPos(ref, fsFromStart, 0);
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &e, Str255("NewRecord")), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
    }
    user.waitDialog(3501).popup(7, 3).clickItem(1);
    const Lines lines = text(V95REPORTS_NEWHIREREPORT, "hires.txt");
    EXPECT_TRUE(LineStarting(lines, "James Carter"));
    EXPECT_TRUE(LineStarting(lines, "Priya Shah"));
    EXPECT_EQ(LineStarting(lines, "Maria Lopez"), nullptr);

    // Lopez, first hired in 2019, came back on 16 March.
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255("Lopez, Maria"), fsRdWrPerm, &ref), noErr);
    NewRecord e{};
    LongInt count = sizeof e;
    ASSERT_EQ(PAYROLLVARIABLES_ADJREAD(ref, &count, &e, Str255("NewRecord")), noErr);
    e.hireDate = Day(2019, 6, 3);
    e.secondDate = Day(2026, 3, 16);
    SetFPos(ref, fsFromStart, 0);
    ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &e, Str255("NewRecord")), noErr);
    ASSERT_EQ(FSClose(ref), noErr);
    user.clear();
    user.waitDialog(3501).popup(7, 3).clickItem(1);
    const Lines again = text(V95REPORTS_NEWHIREREPORT, "rehires.txt");
    const auto rehire = LineStarting(again, "Maria Lopez");
    ASSERT_NE(rehire, nullptr);
    EXPECT_EQ((*rehire)[3], reportframe::ShortDate(Day(2026, 3, 16)).utf8());
    const SmallInt days[][3] = {{2, 2024, 29}, {2, 1900, 28}, {2, 2000, 29}, {2, 2026, 28}, {4, 2026, 30}, {12, 2026, 31}};
    for (const auto& d : days) EXPECT_EQ(v95reports::GETLASTDAY(d[0], d[1]), d[2]) << d[0] << "/" << d[1];
    EXPECT_EQ(v95reports::FullYear(7), 2007);
    EXPECT_EQ(v95reports::FullYear(75), 1975);
    EXPECT_EQ(v95reports::FullYear(2026), 2026);
}

}  // namespace
