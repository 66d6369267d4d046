// The two loan reports: "Loan Manager Detail" (every ledger entry of each
// employee with a running balance and a block of figures) and "Loan Manager
// Summary" (one line per employee with a balance), printed, previewed or
// written as a tab-separated text file. Reading the loans changes no file.
#include <cstdint>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "benefits/BenefitFiles.h"
#include "benefits/BenefitReports.h"
#include "benefits/LoanManager.h"
#include "company/DiskUtils.h"
#include "platform/Files.h"
#include "platform/QuickDraw.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/framework/ReportUtils.h"
#include "reports/standard/ReportFrame.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

using benefitreports::Employees;
using benefitreports::EmployeeName;
using benefitreports::LineCell;
using benefitreports::Output;
using benefitreports::RunReport;

// Shifted as unsigned, so that bit 31 (lmVoided), the sign bit of a LongInt, is read like the
// other bits.
bool HasBit(LongInt word, int n) { return (uint32_t(word) >> n) & 1u; }
using benefitreports::Held;

// The figures of a ledger: entries not voided only.
struct Figures {
    // Both sums are 64 bits wide, so adding many LongInt amounts cannot overflow; they go through
    // Held when they are turned back into a LongInt.
    int64_t payments = 0;
    int count = 0;
    LongWord lastDate = 0;
    LongInt lastAmount = 0;
    int64_t interest = 0;
};
// Walks the ledger once in stored order. The last payment is therefore the Payment entry stored
// last, whatever its date: each further payment overwrites lastDate and lastAmount. Without
// payments everything stays 0, and callers use count to tell that apart.
Figures FiguresOf(const std::vector<LMDetailRec>& ledger) {
    Figures f;
    for (const LMDetailRec& e : ledger) {
        // Tested before the kinds, because a voided entry keeps its kind bit and would otherwise
        // still be counted.
        if (HasBit(e.flags, lmVoided)) continue;
        if (HasBit(e.flags, lmKindPayment)) {
            f.payments += e.amount;
            ++f.count;
            f.lastDate = e.date;
            f.lastAmount = e.amount;
        }
        if (HasBit(e.flags, lmKindInterest)) f.interest += e.amount;
    }
    return f;
}
// Whole cents, the fraction dropped: three payments adding up to 10000 give 3333. A ledger without
// payments gives 0 instead of a division by zero.
LongInt Average(const Figures& f) { return f.count ? Held(f.payments / f.count) : 0; }

// ---- Detail -------------------------------------------------------------------------------

enum { kDateCol, kDescCol, kDecrCol, kIncrCol, kBalCol };

// Serves both ways of output: RunReport receives it as the header routine, and the text output
// calls it directly for each employee. It prints out.employee, so that must be set before a header
// is made.
void DetailHeader(Output& out) {
    out.line({{kDateCol, Str255("Loan History Report")}}, normal, true);
    out.line({{kDateCol, out.employee}}, normal, true);
    out.line({{kDateCol, reportframe::Today()}}, normal, true);
    if (!out.text()) out.down(1);
    out.line({{kDateCol, Str255("Date")},
              {kDescCol, Str255("Description")},
              {kDecrCol, Str255("Decrease"), true},
              {kIncrCol, Str255("Increase"), true},
              {kBalCol, Str255("Balance"), true}},
             underline);
}

// Measures sample texts to place the columns, each edge building on the one before. The edges of
// the three amount columns lie beyond their own sample text, since those cells are placed from the
// right. The order returned must match the column enum above, which indexes it.
std::vector<SmallInt> DetailEdges() {
    const SmallInt x0 = 10;
    const SmallInt x1 = SmallInt(x0 + StringWidth(Str255("Typical Date")));
    const SmallInt x2 =
        SmallInt(x1 + StringWidth(Str255("Typical Description")) + StringWidth(Str255("Typical Decr")) + 10);
    const SmallInt x3 = SmallInt(x2 + StringWidth(Str255("Typical Incr")) + 10);
    const SmallInt x4 = SmallInt(x3 + StringWidth(Str255("Typical Bala")) + 10);
    return {x0, x1, x2, x3, x4};
}

// ---- Summary ------------------------------------------------------------------------------

enum { kNameCol, kAverageCol, kAmountCol };

void SummaryHeader(Output& out) {
    out.line({{kNameCol, Str255("Employee Loan Report")}}, normal, true);
    out.line({{kNameCol, benefitfiles::FileTableEntry(kFileCompany)}}, normal, true);
    out.line({{kNameCol, reportframe::Today()}}, normal, true);
    out.line({{kNameCol, Str255("Employee Name")},
              {kAverageCol, Str255("Average Payment"), true},
              {kAmountCol, Str255("Loan Amount"), true}},
             underline);
}

// The order must match kNameCol, kAverageCol and kAmountCol. The first amount's edge leaves room
// for both the long sample name and the payment itself.
std::vector<SmallInt> SummaryEdges() {
    const SmallInt x0 = 10;
    const SmallInt x1 = SmallInt(x0 + StringWidth(Str255("Typical Employee Name Extended")) +
                                 StringWidth(Str255("Typical Payment")) + 10);
    const SmallInt x2 = SmallInt(x1 + StringWidth(Str255("Typical Payment")) + 10);
    return {x0, x1, x2};
}

}  // namespace

Str255 LOANMANAGER_LMFIGUREAVERAGEPAYMENT(LongInt& total) {
    std::vector<LMDetailRec> ledger;
    // The linked entries are copied into a vector so that the same FiguresOf serves the held loan
    // and the loans read for the reports.
    for (LMDetailHndl n = LOANMANAGER_G_LMGLOBALS.firstDetail; n; n = (**n).next) ledger.push_back((**n).rec);
    const LongInt average = Average(FiguresOf(ledger));
    // Added in 64 bits first, so the sum cannot overflow before Held narrows it.
    total = Held(int64_t(total) + average);
    return utilities::MoneyText(average);
}

void LOANMANAGER_LOANMANAGERREPORTDETAIL(uint8_t where, const FSSpec& spec) {
    const std::vector<Str255> employees = Employees(spec);
    RunReport(where, "Loan Manager Detail", &DetailEdges, &DetailHeader, [&](Output& out) {
        out.padColumns = false;
        bool first = true;
        bool started = false;
        for (const Str255& file : employees) {
            LMDataRec setup{};
            std::vector<LMDetailRec> ledger;
            // Skipped before any page is started, so an employee without a set-up or without
            // entries leaves no empty page behind.
            if (!loanmanager::ReadLoan(file, setup, ledger) || ledger.empty()) continue;
            // Set before the header is made, which prints this name.
            out.employee = EmployeeName(file);
            // Text output gets a header block for each employee in one stream. On paper the first
            // employee opens the report's first page and each later one begins a new page.
            if (out.text()) DetailHeader(out);
            else if (first) out.startPage();
            else out.newPage();
            first = false;
            started = true;
            // The balance is built up from the entries and starts at 0 for each employee; the
            // stored set-up balance is not used. An advance of 50000 and then a payment of 5000
            // show 500.00 and 450.00.
            int64_t running = 0;
            for (const LMDetailRec& e : ledger) {
                const bool voided = HasBit(e.flags, lmVoided);
                std::string kind = loanmanager::KindText(e.flags, true);
                if (voided) kind += " (voided)";
                std::vector<LineCell> cells = {{kDateCol, reportframe::ShortDate(e.date)}, {kDescCol, Str255(kind)}};
                // A voided entry gets no amount in either column and leaves the running balance
                // alone, but its line still shows that balance.
                if (!voided) {
                    const bool lowers = HasBit(e.flags, lmLowersBalance);
                    running += lowers ? -int64_t(e.amount) : e.amount;
                    cells.push_back({lowers ? kDecrCol : kIncrCol, reportframe::Money(e.amount), true});
                }
                cells.push_back({kBalCol, reportframe::Money(Held(running)), true});
                out.line(cells);
                out.checkPage();
            }
            const Figures f = FiguresOf(ledger);
            if (!out.text()) out.down(1);
            out.checkPage();
            auto figure = [&](const char* label, const Str255& value) {
                out.line({{kDescCol, Str255(label)}, {kIncrCol, value, true}});
                out.checkPage();
            };
            figure("Average Loan Payment", reportframe::Money(Average(f)));
            figure("Number of payments", Str255(std::to_string(f.count)));
            // lastDate is 0 without a payment, which would print as a date in 1904, so the count
            // decides.
            figure("Date of Last Payment", f.count ? reportframe::ShortDate(f.lastDate) : Str255("(never)"));
            figure("Amount of Last Payment", reportframe::Money(f.lastAmount));
            figure("Accumulated Interest", reportframe::Money(Held(f.interest)));
        }
        // When no employee had anything to show, no page was started in the loop; this gives the
        // printed report its one page.
        if (!started && !out.text()) out.startPage();
    });
}

void LOANMANAGER_LOANMANAGERREPORTSUMMARY(uint8_t where, const FSSpec& spec) {
    const std::vector<Str255> employees = Employees(spec);
    RunReport(where, "Loan Manager Summary", &SummaryEdges, &SummaryHeader, [&](Output& out) {
        out.padColumns = false;
        if (out.text()) SummaryHeader(out);
        else out.startPage();
        int64_t averages = 0, balances = 0;
        for (const Str255& file : employees) {
            LMDataRec setup{};
            std::vector<LMDetailRec> ledger;
            // The stored balance decides who is listed, not the ledger. An employee who owes
            // something but has made no payment is listed with an average of 0.
            if (!loanmanager::ReadLoan(file, setup, ledger) || setup.balance == 0) continue;
            const LongInt average = Average(FiguresOf(ledger));
            // The totals line shows the sum of the employees' averages, that is, what an average
            // round of payments brings in, not an average over all payments.
            averages += average;
            balances += setup.balance;
            out.line({{kNameCol, EmployeeName(file)},
                      {kAverageCol, reportframe::Money(average), true},
                      {kAmountCol, reportframe::Money(setup.balance), true}});
            out.checkPage();
        }
        if (!out.text()) out.down(1);
        out.line({{kNameCol, Str255("Totals")},
                  {kAverageCol, reportframe::Money(Held(averages)), true},
                  {kAmountCol, reportframe::Money(Held(balances)), true}});
    });
}
