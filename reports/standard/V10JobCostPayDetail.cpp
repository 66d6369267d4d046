/*
 * Prints the pay rows inside the report's limit, one employee after another, summed into lines
 * under three sections. For an employee, the rows from ForEachRowInLimit are first merged into a
 * chain of lines, then section totals are taken from the finished chain, and only then are the
 * lines printed. Printing walks the chain once and relies on lines of a section standing together,
 * which the insertion step keeps true. Chain and totals are local to the employee callback, so no
 * sums carry over to the next employee.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "calc/MoneyMath.h"
#include "app/InitUtils.h"
#include "calc/JobCosting.h"
#include "items/V11VEAssistant.h"
#include "platform/QuickDraw.h"
#include "reports/standard/PageFrame.h"
#include "reports/standard/V10Reports.h"
#include "storage/PayrollVariables.h"

namespace {

// One summed report line. Job ids are kept whole (32 bits).
struct JCReptRec {
    SmallInt kind = 0;
    SmallInt number = 0;
    LongInt job = 0;
    int64_t quantityA = 0;  // deductions and employer-paid: tips; others: byte 12 (not shown)
    int64_t quantityB = 0;  // deductions and employer-paid: wages; others: hours
    int64_t amount = 0;
};

// These two kinds are summed across jobs, and their quantity columns show tips and wages instead
// of rate and hours.
bool Itemized(SmallInt kind) { return kind == ytdDeduction || kind == ytdEmployer; }
// The section of a line: 1 income (every kind but 2 and 3), 2 deductions, 3 employer-paid.
int SectionOf(SmallInt kind) { return kind == ytdDeduction ? 2 : kind == ytdEmployer ? 3 : 1; }

// Decides which rows merge into one printed line. Only incomes outside the built-in pay lines are
// split by job: income item 3 on jobs 7 and 9 gives two lines, while deduction 3 on the same jobs
// gives one.
bool ItsAMatch(const JCReptRec& r, const YTDRecord& line) {
    return r.kind == line.kind && r.number == line.item &&
           (Itemized(line.kind) || line.kind == ytdGeneral || r.job == line.job);
}

Str255 ItemTitle(SmallInt slot, SmallInt index) {
    return GLOBALVARIABLES_THEDEFAULTS ? pageframe::ItemTitle(Str255(TheDefaults().fileNames[slot]), index) : Str255();
}

Str255 GetItemTitle(const JCReptRec& r) {
    static const char* const kGeneral[] = {"Regular Pay",        "Regular Overtime", "Regular Double Overtime",
                                           "Regular Commission", "Regular Bonus",    "EIC Payment"};
    if (r.kind == ytdGeneral) return r.number >= 1 && r.number <= 6 ? Str255(kGeneral[r.number - 1]) : Str255();
    if (r.kind == ytdDeduction) return ItemTitle(kFileDeductionItems, r.number);
    if (r.kind == ytdEmployer) return ItemTitle(kFileEmployerItems, r.number);
    Str255 title = ItemTitle(kFileIncomeItems, r.number);
    if (r.job != 0) {
        // Job 0 means the row has no job and the title stays bare. A job id whose title comes back
        // empty still gets a suffix, "None", so the line remains distinct from the bare one.
        Str255 job = JOBCOSTING_RETURNJOBTITLEFROMID(r.job);
        if (job.empty()) job = Str255("None");
        title = title + Str255(":") + job;
    }
    return title;
}

}  // namespace

void V10REPORTS_JOBCOSTPAYDETAIL(WhereMode where, const FSSpec& listSpec) {
    using reportframe::Money;
    pageframe::PageRun run(where, Str255("Job Costing Report"), pageframe::LimitLine::Numbered);
    if (!run.Start()) return;
    reportframe::Pen& pen = run.pen;
    // c1, c2 and c3 are right edges, since the figures are right-aligned to them. The sample
    // behind c1 ends in an amount, which leaves room for the first figure beside a long item
    // title.
    const SmallInt number = StringWidth(Str255("1,000,000.00  "));
    const SmallInt c1 =
        SmallInt(10 + StringWidth(Str255("A fairly long string name name fairly long string name name 1,000,000.00  ")));
    const SmallInt c2 = SmallInt(c1 + number), c3 = SmallInt(c2 + number);
    // Called only while JOBCOSTING_FIRSTJOB is unset, and before the employee loop, because
    // GetItemTitle looks up job titles by id there.
    if (!JOBCOSTING_FIRSTJOB) JOBCOSTING_DLJOBLIST();

    bool first = true;
    pageframe::ForEachListEmployee(listSpec, false, [&](const Str255& name, const NewRecord& e) {
        // Every employee after the first starts a page of his own; no page is
        // begun after the last.
        if (!first) run.NewPage();
        first = false;
        pen.left(10, Str255(e.name), false, bold);
        pen.right(SmallInt(reportframe::PageRight() - 10), Str255(e.ssn), true, bold);
        pen.down();
        pen.left(10, Str255(e.street), true, bold);
        pen.down();
        pen.left(10, Str255(e.city) + Str255(", ") + Str255(e.state) + Str255("  ") + Str255(e.zip), true, bold);
        pen.down(2);

        std::vector<JCReptRec> chain;
        // The six built-in pay lines are seeded at zero in the order of kGeneral, so they print
        // for an employee who has no such rows, and the Income section always opens first.
        for (SmallInt n = 1; n <= 6; ++n) chain.push_back({ytdGeneral, n, 0, 0, 0, 0});
        pageframe::ForEachRowInLimit(name, [&](const YTDRecord& line) {
            std::size_t at = chain.size();
            for (std::size_t i = 0; i < chain.size(); ++i)
                if (ItsAMatch(chain[i], line)) {
                    at = i;
                    break;
                }
            if (at == chain.size()) {
                JCReptRec r{line.kind, line.item, Itemized(line.kind) || line.kind == ytdGeneral ? 0 : line.job};
                // After the last record of the same item; else before the
                // first record of a later section.
                at = chain.size();
                // Finds where a new line goes so that sections stay contiguous. With the six
                // built-in lines and one deduction in the chain, income item 4 for job 9 finds no
                // line of its item and goes in at index 6, before the deduction. Item 4 for job 12
                // then finds that line and goes in at index 7. With neither a line of the item nor
                // a later section, the line is appended.
                bool same = false;
                for (std::size_t i = chain.size(); i-- > 0;)
                    if (chain[i].kind == line.kind && chain[i].number == line.item) {
                        at = i + 1;
                        same = true;
                        break;
                    }
                if (!same)
                    for (std::size_t i = 0; i < chain.size(); ++i)
                        if (SectionOf(chain[i].kind) > SectionOf(line.kind)) {
                            at = i;
                            break;
                        }
                chain.insert(chain.begin() + std::ptrdiff_t(at), r);
            }
            // The reference is taken only after the insertion, because inserting into the vector
            // can move its records and would leave an earlier reference dangling.
            JCReptRec& r = chain[at];
            r.amount += pageframe::FullAmount(line);
            if (Itemized(line.kind)) {
                // Tips count only for rows with bit 2 of empFlags set, while the wages in rate are
                // added for all rows of these kinds.
                if (line.empFlags & (1 << 2)) r.quantityA += LineTips(line);
                r.quantityB += line.rate;
            } else {
                // The hours at every rate, as the amount is at every rate, so
                // that the rate is the average the line was paid.
                r.quantityA += line.rate;
                r.quantityB += pageframe::FullHours(line);
            }
        });
        // Indexed by section number, 1 to 3; entry 0 stays zero because SectionOf never returns
        // it.
        int64_t totals[4] = {};
        for (const JCReptRec& r : chain) totals[SectionOf(r.kind)] += r.amount;

        // The sections follow the kinds: each opens before its first line
        // and closes with its total.
        static const char* const kSectionTitles[] = {"", "Income:", "Deductions:", "Employer Paid:"};
        static const char* const kTotals[] = {"", "Total Income", "Total Deductions", "Total Employer Paid"};
        int section = 0;
        auto closeSection = [&] {
            // Section 0 means nothing has been opened yet, so the call made before the first
            // heading prints no total.
            if (section == 0) return;
            pen.down();
            // Underlined blanks draw the rule above the total; a text file gets no such rule.
            if (!pen.text) pen.right(c3, Str255("                    "), false, underline);
            pen.down();
            pen.left(10, Str255(kTotals[section]), false, bold);
            pen.right(c3, Money(totals[section]), true, bold);
            run.NewLine(2);
        };
        for (const JCReptRec& r : chain) {
            const int s = SectionOf(r.kind);
            if (s != section) {
                closeSection();
                section = s;
                pen.down();
                pen.left(10, Str255(kSectionTitles[s]), false, bold);
                pen.right(c1, Str255(s == 1 ? "Rate" : "Tips"), false, underline);
                pen.right(c2, Str255(s == 1 ? "Hours" : "Wages"), false, underline);
                pen.right(c3, Str255("Amount"), true, underline);
                run.NewLine();
            }
            pen.left(10, GetItemTitle(r));
            // Hours are held in thousandths and amounts in cents, hence the factor 1000 in the
            // rate: 250.00 for 20 hours is 25000 * 1000 / 20000 = 1250, printed as 12.50. The
            // product is formed in the wide type so that a large amount does not overflow. With
            // zero hours the division is skipped and the rate column left blank.
            if (Itemized(r.kind)) {
                pen.right(c1, r.quantityA != 0 ? Money(r.quantityA) : Str255());
                pen.right(c2, Money(r.quantityB));
            } else {
                // The rate in cents per hour: amount / hours, rounded to the cent.
                const int64_t rate =
                    r.quantityB != 0 ? money::RoundedQuotient(money::Wide(r.amount) * 1000, r.quantityB) : 0;
                pen.right(c1, r.quantityB != 0 ? Money(rate) : Str255());
                pen.right(c2, reportframe::Hours(r.quantityB));
            }
            pen.right(c3, Money(r.amount), true);
            run.NewLine();
        }
        // The loop closes a section only when the next one begins, so the last one has to be
        // closed here.
        closeSection();
    });
    run.Finish();
}
