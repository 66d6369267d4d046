// A company of 1,000 employees paid 150,000.00 a year, every two weeks, for
// the whole of 2026, made as the benchmarks make theirs: the sample
// company's three employees salaried at 5,769.23 a check, their 26 checks
// calculated and posted by the pay run's code, then copied to 1,000
// employees. Its wages (149,999,980.00) are seven times what 32 bits of
// cents hold. Its 941 summaries, the unemployment summary's return lines,
// the standard reports' totals, the payment history's liabilities, the
// W-2s and the W-3 are checked against the sums of its pay histories.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchCompany.h"
#include "items/BitChecker.h"
#include "ledgers/Payments.h"
#include "ledgers/V11Utilities.h"
#include "ledgers/V9CheckRoutines.h"
#include "reports/framework/P7Reports.h"
#include "reports/standard/Nine41Utils.h"
#include "reports/standard/PageFrame.h"
#include "reports/standard/ZeruvuReportsII.h"
#include "tests/reports/PostedChecksFixture.h"
#include "tests/reports/TextReport.h"
#include "tests/yearend/YearEndFixture.h"
#include "yearend/BoxMapping.h"
#include "yearend/FormData.h"
#include "yearend/W2ReportUtils.h"
#include "yearend/W3Summary.h"

namespace {

using textreport::Lines;
using textreport::ReadReport;

constexpr std::size_t kCompanySize = 1000;
constexpr double kPayPerCheck = 5769.23;  // 150,000.00 a year over 26 checks

// A figure of a report ("1,234,567,890.12", "-5.00") in cents, in 64 bits.
int64_t Cents(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ',' && c != '.' && c != '$' && c != ' ') digits += c;
    return digits.empty() || digits == "-" ? 0 : std::stoll(digits);
}

// What the pay histories hold, summed in 64 bits.
struct Sums {
    int64_t gross = 0, reimbursed = 0, notPaid = 0, deductions = 0, employer = 0;
    int64_t fedWages = 0, federal = 0, ssWages = 0, ssTips = 0, ss = 0, medWages = 0, medicare = 0;
    int64_t ssMatch = 0, medMatch = 0, futaWages = 0, futa = 0, sutaWages = 0, suta = 0;
    int64_t net() const { return gross + reimbursed - deductions - notPaid; }

    void add(const YTDRecord& r) {
        const int64_t full = pageframe::FullAmount(r);
        switch (r.kind) {
            case ytdDeduction:
                deductions += r.amount;
                if (BITCHECKER_DEDISFEDERAL(r.typeWord)) federal += r.amount, fedWages += int64_t(r.rate) + LineTips(r);
                if (BITCHECKER_DEDISSS(r.typeWord)) ss += r.amount, ssWages += r.rate, ssTips += LineTips(r);
                if (BITCHECKER_DEDISMEDICARE(r.typeWord))
                    medicare += r.amount, medWages += int64_t(r.rate) + LineTips(r);
                return;
            case ytdEmployer:
                employer += r.amount;
                if (BITCHECKER_CONTISSS(r.typeWord)) ssMatch += r.amount;
                if (BITCHECKER_CONTISMEDICARE(r.typeWord)) medMatch += r.amount;
                if (BITCHECKER_CONTISFUTA(r.typeWord)) futa += r.amount, futaWages += r.rate;
                if (BITCHECKER_CONTISSUTA(r.typeWord)) suta += r.amount, sutaWages += r.rate;
                return;
            default: break;
        }
        if (r.kind != ytdGeneral && BITCHECKER_INCISANYREIMBURSEMENT(r.typeWord)) {
            reimbursed += full;
            return;
        }
        gross += full;
        if (r.kind == ytdIncomeNotPaid) notPaid += full;
    }
};

class LargeCompany : public reporttest::PostedChecks {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        LIABILITYREGS_DOWNLOADLIABREGS();
        benchcompany::Company company;
        company.employeeFolder = GLOBALVARIABLES_ALTVREFS[1];
        benchcompany::gHistoryChecks = 26;
        benchcompany::gPeriodPay = kPayPerCheck;
        const bool made = benchcompany::PostHistory(company) && benchcompany::MakeEmployees(company);
        benchcompany::gHistoryChecks = 0;
        benchcompany::gPeriodPay = 0;
        ASSERT_TRUE(made) << company.error;
        ASSERT_EQ(company.employees.size(), kCompanySize);
        employees = company.employees;
        list.parID = GLOBALVARIABLES_ALTVREFS[1];
        list.name = Str63(kMasterListName);
        GLOBALVARIABLES_THEDATEMODE = {};
        GLOBALVARIABLES_THEDATEMODE.mode = DateMode::YTD;
        GLOBALVARIABLES_THEDATEMODE.year = 2026;
        for (const Str255& name : employees) {
            NewRecord rec{};
            SmallInt ref = 0;
            LongInt count = sizeof rec;
            ASSERT_EQ(HOpenDF(0, list.parID, name, fsRdPerm, &ref), noErr);
            PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord"));
            FSClose(ref);
            const bool contractor = (rec.flags >> ef1099Recipient) & 1;
            (contractor ? contractors : employed).insert(name.utf8());
            Sums own;
            int64_t paidBefore = 0, overFutaBase = 0;
            histories.push_back(setprintunit::ReadPayHistory(name, list.parID));
            ASSERT_EQ(histories.back().size(), 26u);
            for (const setprintunit::PostedCheck& check : histories.back()) {
                DateTimeRec d{};
                SecondsToDate(check.index.postingDate, &d);
                ASSERT_EQ(d.year, 2026);
                Sums& q = quarter[(d.month - 1) / 3];
                for (const YTDRecord& r : check.rows) {
                    all.add(r);
                    own.add(r);
                    if (r.kind != ytdDeduction && r.kind != ytdEmployer &&
                        (r.kind == ytdGeneral || !BITCHECKER_INCISANYREIMBURSEMENT(r.typeWord))) {
                        const int64_t full = pageframe::FullAmount(r);
                        overFutaBase += std::max<int64_t>(0, std::min(full, paidBefore + full - 700000));
                        paidBefore += full;
                    }
                    (contractor ? contractorSums : employeeSums).add(r);
                    if (!contractor) q.add(r);
                }
                if (!contractor) paidInQuarter[(d.month - 1) / 3].insert(name.utf8());
            }
            // The yearly unemployment return's lines 3 to 5 over the employees:
            // their payments, those above the wage base, the others not taxed.
            if (!contractor) {
                const int64_t notTaxed = std::max<int64_t>(0, own.gross - own.futaWages);
                const int64_t over = std::min(overFutaBase, notTaxed);
                line3 += own.gross;
                line5 += over;
                line4 += notTaxed - over;
            }
        }
        // What the company is: 1,000 people paid 149,999,980.00.
        ASSERT_EQ(all.gross, int64_t(kCompanySize) * 26 * 576923);
        ASSERT_GT(employeeSums.fedWages, int64_t(INT32_MAX));
        ASSERT_GT(employeeSums.federal, 0);
    }
    void TearDown() override {
        GLOBALVARIABLES_THEDATEMODE = {};
        PostedChecks::TearDown();
    }

    // Runs a report of the Reports tab to a text file and reads it back;
    // answer, when given, answers the report's own dialog first.
    Lines report(SmallInt number, const std::function<void()>& answer = {}, bool option = false, bool scopeList = false) {
        const std::string file = std::to_string(number) + ".txt";
        if (answer) answer();
        saveAs(file);
        EXPECT_TRUE(p7reports::RunListedReport(number, TextFile, list, option, scopeList, false, [] {}));
        EXPECT_TRUE(user.finished()) << number << ": " << user.describeScreen();
        user.clear();
        return ReadReport(documents() + file);
    }

    std::vector<Str255> employees;
    std::vector<std::vector<setprintunit::PostedCheck>> histories;  // of each employee, in list order
    std::set<std::string> employed, contractors;
    std::set<std::string> paidInQuarter[4];
    Sums all, employeeSums, contractorSums, quarter[4];
    int64_t line3 = 0, line4 = 0, line5 = 0;
    FSSpec list{};
};

// The 941 summary of each quarter: every wage line, every tax and the total
// against the quarter's pay history, on the page as in the accumulator.
TEST_F(LargeCompany, The941SummaryOfEachQuarter) {
    for (SmallInt q = 1; q <= 4; ++q) {
        SCOPED_TRACE(q);
        const Sums& s = quarter[q - 1];
        NINE41UTILS_THE941DATA = NFOData{};
        NINE41UTILS_THE941DATA.year = 2026;
        NINE41UTILS_THE941DATA.quarter = Byte(q);
        ASSERT_TRUE(NINE41UTILS_READIN941DATA(Str255(kMasterListName), list.parID));
        const NFOData& d = NINE41UTILS_THE941DATA;
        EXPECT_EQ(d.employees, LongInt(paidInQuarter[q - 1].size()));
        EXPECT_EQ(d.federalWages, s.fedWages);
        EXPECT_GT(d.federalWages, int64_t(INT32_MAX));
        EXPECT_EQ(d.federalTax, s.federal);
        EXPECT_EQ(d.ssWages, s.ssWages);
        EXPECT_EQ(d.ssTax, s.ss + s.ssMatch);
        EXPECT_EQ(d.medicareWages, s.medWages);
        EXPECT_EQ(d.medicareTax, s.medicare + s.medMatch);
        const int64_t taxes = s.federal + s.ss + s.ssMatch + s.medicare + s.medMatch;
        EXPECT_EQ(d.quarterTotal, taxes);

        const std::string file = "941-" + std::to_string(q) + ".txt";
        saveAs(file);
        nine41::Deliver941(TextFile);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        user.clear();
        const Lines lines = ReadReport(documents() + file);
        auto figures = [&](const char* label) {
            std::vector<int64_t> v;
            if (const auto* l = textreport::LineStarting(lines, label))
                for (std::size_t i = 1; i < l->size(); ++i)
                    if (!(*l)[i].empty()) v.push_back(Cents((*l)[i]));
            return v;
        };
        EXPECT_EQ(figures("Federal"), (std::vector<int64_t>{s.fedWages, s.federal}));
        // The form's taxes of the wages (lines 5a to 5d) and the fractions of cents (line 7).
        auto tax = [](int64_t wages, int64_t tenths) { return (wages * tenths + 500) / 1000; };
        const int64_t ss = tax(s.ssWages, 124) + tax(s.ssTips, 124), medicare = tax(s.medWages, 29);
        EXPECT_EQ(figures("Social Security"), (std::vector<int64_t>{s.ssTips, s.ssWages, ss}));
        EXPECT_EQ(figures("Medicare"), (std::vector<int64_t>{s.medWages, medicare}));
        EXPECT_EQ(figures("Additional Medicare"), (std::vector<int64_t>{0, 0}));
        EXPECT_EQ(figures("Fractions of Cents"),
                  (std::vector<int64_t>{s.ss + s.ssMatch + s.medicare + s.medMatch - ss - medicare}));
        EXPECT_EQ(figures("Total"), (std::vector<int64_t>{taxes}));
        EXPECT_EQ(figures("Tax Due"), (std::vector<int64_t>{taxes}));
    }
}

// The sample company's deduction and employer-paid items, in file order.
enum : SmallInt { kFederalTax = 0, kMedicare = 1, kSocialSecurity = 2, kStateTax = 3 };
enum : SmallInt { kFUTA = 0, kMedicareMatch = 1, kSSMatch = 2, kSUTA = 3 };

// The standard reports of the Reports tab, to text files: each total line
// against the pay histories' sums, and no figure held at the 32-bit limit.
TEST_F(LargeCompany, StandardReportTotals) {
    std::map<SmallInt, Lines> reports;
    // A figure of a report's line (the line whose first field is label).
    auto figure = [&](SmallInt number, const std::string& label, std::size_t field) -> int64_t {
        const auto* l = textreport::LineStarting(reports[number], label);
        if (!l || l->size() <= field) {
            ADD_FAILURE() << "report " << number << " has no figure " << field << " on \"" << label << "\"";
            return -1;
        }
        return Cents((*l)[field]);
    };
    // The line whose first field starts with the label.
    auto lineStarting = [&](SmallInt number, const std::string& label) -> const std::vector<std::string>* {
        for (const auto& l : reports[number])
            if (!l.empty() && l[0].rfind(label, 0) == 0) return &l;
        return nullptr;
    };
    for (SmallInt n : {4, 5, 6, 7, 11, 14, 29, 41, 42}) reports[n] = report(n);
    reports[9] = report(9, [&] {
        user.waitDialog(830);
        user.clickItem(1);
    });
    reports[8] = report(8, {}, true, true);  // with the item totals of each employee and of the whole run
    reports[12] = report(12, [&] {
        user.waitDialog(820);
        choose(7, kFederalTax + 1);
        choose(8, kSocialSecurity + 1);
        choose(9, kMedicare + 1);
        user.clickItem(1);
    });
    reports[13] = report(13, [&] {
        user.waitDialog(820);
        choose(7, kFUTA + 1);
        choose(8, kSUTA + 1);
        user.clickItem(1);
    });
    for (const auto& [number, lines] : reports) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(lines.empty());
        for (const auto& l : lines)
            for (const std::string& f : l) EXPECT_TRUE(f.find("21,474,836.4") == std::string::npos) << f;
    }

    // The paycheck summary, detail and register: the contributions, the
    // deductions and the regular income of the run.
    EXPECT_EQ(figure(5, "Totals:", 6), all.employer);
    EXPECT_EQ(figure(6, "Totals:", 8), all.deductions);
    EXPECT_EQ(figure(7, "Totals:", 8), all.gross);
    // The estimated wages: each employee's 26 checks of 5,769.23 a year.
    int64_t estimated = -1;
    for (const auto& l : reports[29])
        for (std::size_t i = 0; i + 1 < l.size(); ++i)
            if (l[i] == "Total") estimated = Cents(l[i + 1]);
    EXPECT_EQ(estimated, int64_t(kCompanySize) * 26 * 576923);
    // The income history's and the departmental breakout's totals.
    EXPECT_EQ(figure(14, "TOTALS:", 9), all.gross);
    EXPECT_EQ(figure(42, "All Department Totals", 2), all.gross + all.reimbursed);
    EXPECT_EQ(figure(42, "All Department Totals", 3), all.deductions);
    EXPECT_EQ(figure(42, "All Department Totals", 4), all.employer);
    EXPECT_EQ(figure(42, "All Department Totals", 5), all.net());
    // The federal tax report's total wages and taxes.
    EXPECT_EQ(figure(12, "TOTAL WAGES", 1), all.fedWages);
    EXPECT_EQ(figure(12, "TOTAL WAGES", 2), all.ssWages);
    EXPECT_EQ(figure(12, "TOTAL WAGES", 4), all.medWages);
    EXPECT_EQ(figure(12, "TOTAL TAXES", 6), all.federal + all.ss + all.ssMatch + all.medicare + all.medMatch);
    // The unemployment summary's totals and the yearly return's lines.
    EXPECT_EQ(figure(13, "TOTAL WAGES", 1), all.futaWages);
    EXPECT_EQ(figure(13, "TOTAL WAGES", 2), all.sutaWages);
    EXPECT_EQ(figure(13, "TOTAL TAXES", 5), all.futa + all.suta);
    const std::pair<const char*, int64_t> returnLines[] = {
        {"Line 3:", line3}, {"Line 4:", line4}, {"Line 5:", line5}, {"Line 6:", line4 + line5}, {"Line 7:", all.futaWages}};
    for (const auto& [label, cents] : returnLines) {
        const auto* l = lineStarting(13, label);
        ASSERT_TRUE(l) << label;
        ASSERT_EQ(l->size(), 6u) << label;
        EXPECT_EQ(Cents((*l)[5]), cents) << label;
    }
    EXPECT_GT(line3, int64_t(INT32_MAX));
}

// The payment history's liabilities for the year: each stored payment's
// amount is what its items accrued in the pay histories (no payment was
// made), shown whole; a liability check for the year, which one check
// cannot hold, is refused with the limit named, one for a quarter is filled.
TEST_F(LargeCompany, PaymentHistoryAndLiabilityChecks) {
    std::vector<PaymentRec> payments;
    ASSERT_EQ(payments::ReadPayments(payments), noErr);
    // The pay histories' rows of a payment's items: (deduction or employer, item index).
    auto accrued = [&](const PaymentRec& p, int firstMonth, int lastMonth) {
        int64_t sum = 0;
        for (const auto& history : histories)
            for (const setprintunit::PostedCheck& check : history) {
                DateTimeRec d{};
                SecondsToDate(check.index.postingDate, &d);
                if (d.month < firstMonth || d.month > lastMonth) continue;
                for (const YTDRecord& r : check.rows)
                    for (SmallInt code : p.items) {
                        if (code == 0 || code == kLiabItemAdvEIC) continue;
                        const bool employerItem = code < 0;
                        if (r.kind == (employerItem ? ytdEmployer : ytdDeduction) &&
                            r.item == (employerItem ? -code : code) - 1)
                            sum += pageframe::FullAmount(r);
                    }
            }
        return sum;
    };
    int federalRow = -1;
    for (std::size_t i = 0; i < payments.size(); ++i)
        if (Str255(payments[i].title).utf8() == "941 Liability") federalRow = int(i);
    ASSERT_GE(federalRow, 0);
    const PaymentRec& federal = payments[std::size_t(federalRow)];
    const int64_t year = accrued(federal, 1, 12);
    ASSERT_GT(year, int64_t(INT32_MAX));

    PAYMENTS_DOWNLOADPAYMENTVIEWS(benchcompany::gLastEntryDate);
    std::map<std::string, int64_t> shown;
    for (PaymentViewHndl h = PAYMENTS_FIRSTPAYMENTVIEW; h; h = (**h).next) shown[Str255((**h).title).utf8()] = (**h).remaining;
    PAYMENTS_DISPOSEPAYMENTVIEWS();
    ASSERT_EQ(shown.size(), payments.size());
    for (const PaymentRec& p : payments) EXPECT_EQ(shown.at(Str255(p.title).utf8()), accrued(p, 1, 12)) << Str255(p.title).utf8();

    // The post-payroll list: the amount due whole, no check offered for it.
    V11UTILITIES_LOOKUPVALUES();
    Str255 title;
    int64_t due = 0, paid = 0;
    V11UTILITIES_GETLIABILITYDATA(SmallInt(federalRow + 1), title, due, paid);
    EXPECT_EQ(title.utf8(), "941 Liability");
    EXPECT_EQ(due, year);
    EXPECT_EQ(paid, 0);
    V11LiabilityHndl entry = V11UTILITIES_G_FIRSTV11LIABILITY;
    for (int i = 0; i < federalRow && entry; ++i) entry = (**entry).next;
    ASSERT_TRUE(entry);
    EXPECT_EQ((**entry).amountDue, year);
    EXPECT_FALSE((**entry).pay) << "no one check holds it";
    EXPECT_EQ((**entry).amountToPay, 0);
    V11UTILITIES_KILLVALUES();

    // A check for the year is refused, with the limit named; one for the
    // first quarter is filled with the quarter's liability.
    v9checkroutines::FilledPayment filled;
    user.alertButton(1);
    EXPECT_FALSE(v9checkroutines::FillFromPayment(SmallInt(federalRow), Str255(kMasterListName),
                                                  LongWord(platform::MacSeconds(2026, 1, 1, 1, 1, 1)),
                                                  LongWord(platform::MacSeconds(2026, 12, 31, 1, 1, 1)), filled));
    ASSERT_NE(user.lastAlert(), nullptr);
    const std::string told = user.lastAlert()->texts.front();
    EXPECT_NE(told.find("21,474,836.47"), std::string::npos) << told;
    EXPECT_NE(told.find(Str255(utilities::MoneyText(year)).utf8()), std::string::npos) << told;
    EXPECT_TRUE(user.finished());
    user.clear();
    ASSERT_TRUE(v9checkroutines::FillFromPayment(SmallInt(federalRow), Str255(kMasterListName),
                                                 LongWord(platform::MacSeconds(2026, 1, 1, 1, 1, 1)),
                                                 LongWord(platform::MacSeconds(2026, 3, 31, 1, 1, 1)), filled));
    EXPECT_EQ(filled.total, accrued(federal, 1, 3));
}

// Every W-2 of the year gathered and queued as the W-2 window does it, and
// the W-3's totals of the queue against the pay histories.
TEST_F(LargeCompany, W2sAndTheW3) {
    ASSERT_TRUE(yearend::LoadW2Match());
    W2MatchRec& m = W2REPORTUTILS_THEW2MATCH;
    m = yearend::DefaultW2Match();
    m.nextControl = 1;
    m.federal = yearendtest::Choice(yearendtest::DeductionIndex("Federal Income Tax"));
    m.socialSecurity = yearendtest::Choice(yearendtest::DeductionIndex("Social Security"));
    m.medicare = yearendtest::Choice(yearendtest::DeductionIndex("Medicare"));
    ASSERT_TRUE(yearend::SaveW2Match());
    W2REPORTUTILS_MAXIMUMFIELDS = yearend::kW2FieldCount;
    W2REPORTUTILS_THEW2DATA.year = 2026;
    W2REPORTUTILS_EZREPLY = FSSpec{};
    std::size_t queued = 0;
    for (W2REPORTUTILS_ONFILENUMBER = 0; W2REPORTUTILS_READW2DATA(false); ++W2REPORTUTILS_ONFILENUMBER) {
        const std::string file = W2REPORTUTILS_CURRFILE.name.utf8();
        const std::string name = file.substr(0, file.size() - std::string(kPayHistorySuffix).size());
        if (employed.count(name)) {
            yearend::FormTexts form = yearend::FormFromW2Data(W2REPORTUTILS_THEW2DATA, false);
            form.text[yearend::kW2Employer] = "Large Company";
            form.text[yearend::kW2EmployerID] = "36-1234567";
            ASSERT_TRUE(yearend::WriteW2QueueRecord(yearend::W2QDataFromForm(form), -1)) << name;
            ++queued;
        }
        if (W2REPORTUTILS_NOWONLASTONE) break;
    }
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_EQ(queued, employed.size());
    std::vector<yearend::W2QData> queue;
    ASSERT_TRUE(yearend::ReadW2Queue(queue));
    ASSERT_EQ(queue.size(), employed.size());
    const struct {
        int field;
        int64_t cents;
    } boxes[] = {
        {yearend::kW2Wages, employeeSums.fedWages},      {yearend::kW2FederalTax, employeeSums.federal},
        {yearend::kW2SSWages, employeeSums.ssWages},     {yearend::kW2SSTax, employeeSums.ss},
        {yearend::kW2MedicareWages, employeeSums.medWages}, {yearend::kW2MedicareTax, employeeSums.medicare},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.field);
        EXPECT_EQ(yearend::W3FieldTotal(queue, b.field), b.cents);
        EXPECT_EQ(yearend::TotalText(b.cents), std::string(utilities::MoneyText(b.cents).bytes()));
    }
    EXPECT_GT(employeeSums.fedWages, int64_t(INT32_MAX));
}

}  // namespace
