/*
 * Reports employee and employer pension contributions from posted checks, each with its percentage
 * of the pay it was based on. The summary adds up the rows of each employee into one line and ends
 * with totals; the detail prints dated lines under each employee's name. Both walk the same
 * employees and checks, and the detail flag chooses between adding to sums and filling a pending
 * line. That line is shared by the lambdas: rows fill its fields, and flush prints and clears it
 * before a field would be used twice and at the end of each check.
 */
#include <cstdint>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "items/BitChecker.h"
#include "platform/QuickDraw.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/standard/PageFrame.h"
#include "reports/standard/ReportFrame.h"
#include "reports/standard/V95Reports.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"

namespace {

// The share of amount in base as a percentage with two decimals; "0" when
// either is 0.
Str255 Percentage(int64_t amount, int64_t base) {
    if (amount == 0 || base == 0) return Str255("0");
    // The factor 10000 yields hundredths of a percent, which Money prints like cents: 50.00 on a
    // base of 1,000.00 is 0.05, then 500, shown as 5.00.
    return reportframe::Money(int64_t(UTILITIES_ROUND(double(amount) / double(base) * 10000.0)));
}

}  // namespace

void V95REPORTS_PENSIONSUMMARY(WhereMode where, const FSSpec& list, bool detail) {
    const Str255 title(detail ? "Pension Detail Report" : "Pension Summary Report");
    reportframe::Pen pen;
    pen.text = where == TextFile;
    if (pen.text && !reportutils::AskForTextReportFile(Str255("Pension Report"), pen.fileRef)) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    GrafPtr port = reportutils::NewReportDrawingPort();
    Rect r = CARBONSUPPORT_RETURNPRINTERPAGERECT();
    InsetRect(&r, 20, 20);
    pen.lineHeight = pageframe::SetBodyFont();
    auto width = [](const char* s) { return StringWidth(Str255(s)); };
    SmallInt t[7] = {};
    t[1] = r.left;
    t[2] = SmallInt(t[1] + width("Mmmmmmmmmm Mmmmmmmmmmmmmmm") + 20);
    t[3] = SmallInt(t[2] + width("Date: 12/12/1997") + width("Employee Contrib") + 20);
    t[4] = SmallInt(t[3] + width("100.00%") + 20);
    t[5] = SmallInt(t[4] + width("Employer Contrib") + 20);
    t[6] = SmallInt(t[5] + width("100.00%") + 20);
    SmallInt page = 0;
    // The first column holds names in the summary and dates in the detail. The detail repeats
    // these titles below each employee's name, so its page header leaves them out.
    auto columnTitles = [&](bool withDate) {
        if (withDate)
            pen.right(t[2], Str255("Date"), false, underline);
        else
            pen.left(t[1], Str255("Employee Name"), false, underline);
        pen.right(t[3], Str255("Employee Cont."), false, underline);
        pen.right(t[4], Str255("Pct."), false, underline);
        pen.right(t[5], Str255("Employer Cont."), false, underline);
        pen.right(t[6], Str255("Pct."), true, underline);
    };
    auto header = [&] {
        ++page;
        pen.y = 15;
        pen.lineHeight = pageframe::SetBodyFont();
        pen.centred(title, true);
        pen.down();
        pen.centred(Str255("Printed on: ") + reportframe::Today(), true);
        pen.down();
        pen.centred(GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().companyName) : Str255(), true);
        pen.down();
        Str255 limit;
        UTILITIES_GETLIMITSTRING(limit);
        pen.centred(limit, true);
        pen.down(2);
        if (!detail) columnTitles(false);
        if (!pen.text) {
            const SmallInt y = pen.y;
            pen.y = SmallInt(r.bottom - pen.lineHeight);
            pen.left(r.left, title);
            pen.right(r.right, Str255("Page: ") + Str255(std::to_string(page)));
            pen.y = y;
        }
        pen.down();
    };
    // These tell which half of the pending detail line is already filled, the employee's or the
    // employer's.
    bool employeeLine = false, employerLine = false;
    auto newPage = [&] {
        reportutils::EndReportPage();
        reportutils::StartReportPage();
        header();
        employeeLine = employerLine = false;
    };
    // Five line heights are kept free so that the summary's blank line and totals still fit above
    // the footer.
    auto pageTest = [&] {
        if (!pen.text && pen.y > r.bottom - 5 * pen.lineHeight) newPage();
    };
    reportutils::StartReportPage();
    header();

    int64_t totals[4] = {};
    bool anyShown = false;
    // The detail line being made: date, employee amount and share, employer
    // amount and share; every text line holds the five fields.
    Str255 fields[5];
    bool open = false;
    // Prints the pending line, if there is one, with blanks for a side that had no row. Fields and
    // flags are cleared before pageTest, so a page break can't carry old amounts over to the next
    // line.
    auto flush = [&] {
        if (!open) return;
        const SmallInt at[5] = {t[2], t[3], t[4], t[5], t[6]};
        for (int i = 0; i < 5; ++i) {
            if (i == 0)
                pen.left(at[0], fields[0]);
            else
                pen.right(at[i], fields[i], i == 4);
            fields[i] = Str255();
        }
        open = employeeLine = employerLine = false;
        pen.down();
        pageTest();
    };
    pageframe::ForEachListEmployee(list, true, [&](const Str255& name, const NewRecord& e) {
        // A new employee's block of the detail starts a fresh page.
        if (detail && anyShown && !pen.text) newPage();
        int64_t sums[4] = {};  // employee contributions and their base; employer's and theirs
        bool shown = false;
        reportframe::ForEachPostedCheck(
            name, GLOBALVARIABLES_ALTVREFS[1], [](LongWord date) { return thisDateIncluded(date); },
            [&](const YTDIndexRec& index, const YTDRecord* rows, int count) {
                bool dateShown = false;
                employeeLine = employerLine = false;
                for (int i = 0; i < count; ++i) {
                    const YTDRecord& row = rows[i];
                    // A row has one kind, so it can't be both an employee's deduction and an
                    // employer's contribution; rows that are neither are passed over.
                    const bool employee = row.kind == ytdDeduction && BITCHECKER_DEDISPENSION(row.typeWord);
                    const bool employer = row.kind == ytdEmployer && BITCHECKER_CONTISPENSION(row.typeWord);
                    if (!employee && !employer) continue;
                    // The cast comes before the addition, so the sum is formed in 64 bits.
                    const int64_t base = int64_t(LineTips(row)) + row.rate;
                    if (!detail) {
                        // An employee row without an amount adds no base either, so it doesn't
                        // lower the percentage: 50.00 on 1,000.00 followed by 0 on 1,000.00 stays
                        // at 5.00. Employer rows add their base even when the amount is 0.
                        if (employee && row.amount == 0) continue;
                        sums[employee ? 0 : 2] += row.amount;
                        sums[employee ? 1 : 3] += base;
                        continue;
                    }
                    if (row.amount == 0) continue;
                    // The name block waits for the first row with an amount, so the detail prints
                    // no name for an employee without contributions.
                    if (!shown) {
                        shown = anyShown = true;
                        pen.endLine();
                        pen.left(t[1], Str255(e.name), pen.text, bold);
                        pen.right(SmallInt(r.right - 20), Str255(e.ssn), true, bold);
                        pen.down();
                        columnTitles(true);
                        pen.down();
                    }
                    bool& lineShown = employee ? employeeLine : employerLine;
                    // An employee row and an employer row of the same check share a line; a second
                    // row for the same side starts another. Rows in the order employee, employer,
                    // employee give a full line and then one with only the employee's half.
                    if (lineShown) flush();
                    // Only the first line of a check carries the date; further lines of that check
                    // leave the field blank.
                    if (!dateShown) fields[0] = reportframe::ShortDate(index.postingDate);
                    dateShown = open = lineShown = true;
                    fields[employee ? 1 : 3] = reportframe::Money(row.amount);
                    fields[employee ? 2 : 4] = Percentage(row.amount, base);
                }
                // The line is closed at the end of the check, so contributions of different dates
                // never share one.
                flush();
                return true;
            });
        if (!detail) {
            // Bases are totalled along with amounts, so the final percentage is weighted: 50.00 on
            // 1,000.00 and 30.00 on 3,000.00 give 80.00 on 4,000.00, or 2.00, not the average of
            // 5.00 and 1.00.
            for (int i = 0; i < 4; ++i) totals[i] += sums[i];
            pen.left(t[1], Str255(e.name));
            pen.right(t[3], reportframe::Money(sums[0]));
            pen.right(t[4], Percentage(sums[0], sums[1]));
            pen.right(t[5], reportframe::Money(sums[2]));
            pen.right(t[6], Percentage(sums[2], sums[3]), true);
            pen.down();
            pageTest();
        }
    });
    // The sums are gathered in the summary only, so the detail ends without a totals line.
    if (!detail) {
        pen.down();
        pen.left(t[1], Str255("Totals"), false, bold);
        pen.right(t[3], Str255("$ ") + reportframe::Money(totals[0]), false, bold);
        pen.right(t[4], Percentage(totals[0], totals[1]) + Str255(" %"), false, bold);
        pen.right(t[5], Str255("$ ") + reportframe::Money(totals[2]), false, bold);
        pen.right(t[6], Percentage(totals[2], totals[3]) + Str255(" %"), true, bold);
    }
    pageframe::FinishRun(where, port, saved, pen.fileRef);
}
