/*
 * Prints three summaries of posted pay, one row per listed employee and a totals row at the end:
 * federal taxes, unemployment taxes, and income by kind of pay. A report gives a Pages object its
 * column headings, starts it, sums the posted rows of an employee into a row of 64-bit cents,
 * draws that row and finally finishes the run. The two tax reports first ask
 * PV75REPORTS_RETURNMATCHES which payroll items stand for the taxes and end at once when it fails.
 * The same Pen serves the drawn page and the text file; in text mode headings and rules are left
 * out.
 */
#include "reports/standard/PV75Reports.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/NewPrefsStorage.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/standard/PageFrame.h"
#include "reports/standard/ReportFrame.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"
#include "yearend/BoxMapping.h"

namespace {

constexpr SmallInt kFederalForm = 1000;
constexpr SmallInt kUnemploymentForm = 1001;
constexpr int64_t kAdditionalMedicareThreshold = 20000000;  // cents of Medicare wages in a year
constexpr int64_t kFutaWageBase = 700000;                   // cents of each employee's yearly wages
constexpr int64_t kFutaNetRateTenths = 6;                   // 0.6%, in tenths of a percent

// One run's pages: the page routine of both summaries (9-point body, page
// bottom 40 points above the printer page's bottom).
class Pages {
public:
    // Keeps the title as a pointer, not a copy, so the text must outlive the object; the reports
    // pass string literals.
    Pages(WhereMode where, const char* title) : where_(where), title_(title) { pen.text = where == TextFile; }
    // Must be called after columns is set, since it already draws the first page's header. On
    // false nothing has been started, and the caller returns without calling Finish.
    bool Start(const char* fileName) {
        if (pen.text && !reportutils::AskForTextReportFile(Str255(fileName), pen.fileRef)) return false;
        // The current port is noted before the report's own port is made, because FinishRun is
        // handed both at the end.
        GetPort(&saved_);
        port_ = reportutils::NewReportDrawingPort();
        bottom_ = SmallInt(reportframe::PrinterPageBottom() - 40);
        reportutils::StartReportPage();
        Header();
        return true;
    }
    // After a line: a new page when the pen is past the bottom.
    void CheckLineOver() {
        // Tested after a row is drawn, so a pen standing exactly at bottom_ still gets its line on
        // this page.
        if (pen.y > bottom_) NewPage();
    }
    void NewPage() {
        reportutils::EndReportPage();
        reportutils::StartReportPage();
        // Raised before Header, which prints the number. Header also calls columns again, so a
        // report can change columns first and get other headings from the new page on.
        ++page_;
        Header();
    }
    void Finish() {
        pageframe::FinishRun(where_, port_, saved_, pen.fileRef);
    }
    void Body() {
        const SmallInt lh = pageframe::SetBodyFont();
        // A line height of zero in text mode, where the pen has no position on a page to keep.
        pen.lineHeight = pen.text ? SmallInt(0) : lh;
    }
    // Draws from the given left edge to 10 points inside the right page edge; above lifts the rule
    // over the pen's baseline without moving the pen.
    void Rule(SmallInt from, SmallInt above = 0) const {
        if (!pen.text) pen.rule(SmallInt(pen.y - above), from, SmallInt(reportframe::PageRight() - 10));
    }
    // The double rule over a totals line.
    void DoubleRule(SmallInt from) {
        // With the pen at 200 the rules fall at 192 and 194 and the totals are then written at
        // 205.
        pen.y = SmallInt(pen.y + 2);
        Rule(from, 10);
        Rule(from, 8);
        pen.y = SmallInt(pen.y + 3);
    }
    void CentredAt(SmallInt c, const char* text) {
        if (pen.text) return;
        MoveTo(SmallInt(c - StringWidth(Str255(text)) / 2), pen.y);
        DrawString(Str255(text));
    }
    void At(SmallInt x, const char* text) {
        if (pen.text) return;
        MoveTo(x, pen.y);
        DrawString(Str255(text));
    }
    // Draws the column headings, starting at the pen's position below the page title and leaving
    // the pen at the first row. Header calls it on each page, but not in text mode.
    std::function<void()> columns;
    reportframe::Pen pen;

private:
    // Puts the pen back at the top. The page number shares the baseline of the title; four centred
    // lines of 14 points follow, so the column headings begin at 15 + 4 x 14 = 71.
    void Header() {
        pen.y = 15;
        if (!pen.text) {
            TextFont(GLOBALVARIABLES_GENEVAFNUM);
            TextSize(9);
            TextFace(normal);
            const Str255 page = Str255("Page ") + Str255(std::to_string(page_));
            MoveTo(SmallInt(reportframe::PageRight() - StringWidth(page)), pen.y);
            DrawString(page);
            TextSize(12);
            TextFace(bold);
            Str255 limit;
            UTILITIES_GETLIMITSTRING(limit);
            const Str255 company = GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().companyName) : Str255();
            for (const Str255& line : {Str255(title_), company, reportframe::Today(), limit}) {
                MoveTo(Centre(line), pen.y);
                DrawString(line);
                pen.y = SmallInt(pen.y + 14);
            }
            TextSize(10);
            if (columns) columns();
        }
        // Comes last because the header changes font size and face; the rows, and the widths
        // measured for the tab stops after Start, need the body font.
        Body();
    }
    WhereMode where_;
    const char* title_;
    GrafPtr saved_ = nullptr;
    GrafPtr port_ = nullptr;
    SmallInt bottom_ = 0;
    SmallInt page_ = 1;
};

// The name finds the employee's checks and shelter lists; what the reports print is the name
// inside the record.
struct Employee {
    Str255 name;
    NewRecord record;
};

// Collects the list in memory, so that the federal summary can go through it twice, for wages and
// for taxes, after reading it once.
std::vector<Employee> ListedEmployees(const FSSpec& list) {
    std::vector<Employee> employees;
    pageframe::ForEachListEmployee(list, true, [&](const Str255& name, const NewRecord& e) {
        employees.push_back({name, e});
    });
    return employees;
}

// Every row of the employee's checks of the report period; before visits the
// rows of all his checks of a year of the period with in saying whether the
// check is in the period (for the yearly limits of a tax).
void ForEachRow(const Str255& employee, const std::function<void(const YTDRecord&, LongWord date, bool in)>& visit) {
    // The filter accepts everything on purpose: checks outside the period must still reach visit,
    // with in false, so that a yearly limit counts what was paid before the period.
    reportframe::ForEachPostedCheck(
        employee, GLOBALVARIABLES_ALTVREFS[1], [](LongWord) { return true; },
        [&](const YTDIndexRec& index, const YTDRecord* rows, int count) {
            const bool in = PV75REPORTS_P75THISDATEINCLUDED(index.postingDate);
            for (int i = 0; i < count; ++i) visit(rows[i], index.postingDate, in);
            return true;
        });
}

// Gives the key under which the running yearly sums are kept, so that a period touching two
// calendar years starts its limit afresh in the second.
int YearOf(LongWord date) {
    DateTimeRec d{};
    SecondsToDate(date, &d);
    return d.year;
}

// The part of amount that lies above limit when before was already counted.
int64_t Above(int64_t before, int64_t amount, int64_t limit) {
    // With a limit of 700000, 650000 counted before and an amount of 100000, after is 750000 and
    // 50000 lies above. Once before has reached the limit the whole amount does.
    const int64_t after = before + amount;
    if (after <= limit) return 0;
    return before >= limit ? amount : after - limit;
}

// Needs at least as many stops as amounts. The last amount is flagged as the end of the row.
void AmountRow(reportframe::Pen& pen, const Str255& name, const SmallInt* stops, const std::vector<int64_t>& amounts) {
    pen.left(10, name);
    for (std::size_t i = 0; i < amounts.size(); ++i)
        pen.right(stops[i], reportframe::Money(amounts[i]), i + 1 == amounts.size());
}

}  // namespace

// Both row walks ask this with the check's posting date, so that date alone decides whether a
// check belongs to the period.
bool PV75REPORTS_P75THISDATEINCLUDED(LongWord date) { return thisDateIncluded(date); }

// On entry first chooses the form: -1 asks for the unemployment items, any other value for the
// federal ones. On success the three numbers are replaced by the items found; on failure the
// caller must not use them.
bool PV75REPORTS_RETURNMATCHES(SmallInt& first, SmallInt& second, SmallInt& third, bool deductions) {
    const bool unemployment = first == -1;
    if (!yearend::RunFedFormItems(unemployment ? kUnemploymentForm : kFederalForm, unemployment, deductions, first,
                                  second, third))
        return false;
    // The items come back counted from 1, while the posted rows count from 0. A 0 thus turns into
    // -1, which the FUTA shelter test checks for.
    --first, --second, --third;
    return true;
}

void PV75REPORTS_FEDERALTAXREPORT(WhereMode where, const FSSpec& list) {
    SmallInt federal = 0, ss = 0, medicare = 0;
    if (!PV75REPORTS_RETURNMATCHES(federal, ss, medicare, true)) return;
    Pages pages(where, "Federal Tax Summary Report");
    reportframe::Pen& pen = pages.pen;
    // Right edges of the amount columns, used from index 1. The five wage columns take t[3] to
    // t[7] and the six tax columns t[2] to t[7], so both tables end at the same edge.
    SmallInt t[8] = {};
    auto wagesHeader = [&] {
        pages.Rule(10);
        pen.y = SmallInt(pen.y + 14);
        pages.CentredAt(363, "WAGES");
        pen.y = SmallInt(pen.y + 5);
        pages.Rule(184);
        pen.y = SmallInt(pen.y + 14);
        pages.At(10, "Name");
        const char* titles[] = {"Federal", "SS", "SS Tips", "Medicare", "Add'l Med."};
        for (int i = 0; i < 5; ++i) pages.CentredAt(SmallInt(226 + 71 * i), titles[i]);
        pen.y = SmallInt(pen.y + 5);
        pages.Rule(10);
        pen.y = SmallInt(pen.y + 14);
    };
    auto taxesHeader = [&] {
        pages.Rule(10);
        pen.y = SmallInt(pen.y + 14);
        pages.CentredAt(363, "TAXES");
        pen.y = SmallInt(pen.y + 5);
        pages.Rule(113);
        pen.y = SmallInt(pen.y + 14);
        pages.CentredAt(297, "SS");
        pages.CentredAt(439, "Medicare");
        pen.y = SmallInt(pen.y + 14);
        pages.At(10, "Name");
        const char* titles[] = {"Federal", "SS", "Match", "Medicare", "Match", "Total Taxes"};
        for (int i = 0; i < 6; ++i) pages.CentredAt(SmallInt(155 + 71 * i), titles[i]);
        pen.y = SmallInt(pen.y + 5);
        pages.Rule(10);
        pen.y = SmallInt(pen.y + 14);
    };
    pages.columns = wagesHeader;
    if (!pages.Start("Federal Tax Summary")) return;
    // Measured after Start, when the body font is set. The other stops go leftwards in steps of
    // 71, the same spacing as the centred headings.
    t[7] = SmallInt(469 + StringWidth(Str255("Medicare")));
    for (int i = 6; i >= 1; --i) t[i] = SmallInt(t[i + 1] - 71);
    const std::vector<Employee> employees = ListedEmployees(list);

    // Wages: the applicable wages of the withholding rows; the Medicare
    // wages are wages and tips (a Medicare row keeps its tips apart, as the
    // Social Security row does); the Additional Medicare wages are the
    // Medicare wages above the year's threshold.
    std::vector<int64_t> totals(5, 0);
    for (const Employee& e : employees) {
        std::vector<int64_t> row(5, 0);
        // Medicare wages counted so far, by year. A year not met yet starts at zero.
        std::map<int, int64_t> medicareYear;
        ForEachRow(e.name, [&](const YTDRecord& r, LongWord date, bool in) {
            // Item numbers are compared only within one kind of row; here only withholding rows
            // matter, whose rate field holds the applicable wages.
            if (r.kind != ytdDeduction) return;
            if (r.item == medicare) {
                const int64_t wages = int64_t(r.rate) + LineTips(r);
                int64_t& before = medicareYear[YearOf(date)];
                // The part above the threshold is taken before this check is added to the sum.
                // With 19500000 cents before and a check of 800000, the sum reaches 20300000 and
                // 300000 goes to the last column. A check outside the period only raises the sum.
                if (in) row[3] += wages, row[4] += Above(before, wages, kAdditionalMedicareThreshold);
                before += wages;
            }
            if (!in) return;
            if (r.item == federal) row[0] += r.rate;
            if (r.item == ss) row[1] += r.rate, row[2] += LineTips(r);
        });
        AmountRow(pen, Str255(e.record.name), t + 3, row);
        for (int i = 0; i < 5; ++i) totals[std::size_t(i)] += row[std::size_t(i)];
        pen.down();
        pages.CheckLineOver();
    }
    pages.DoubleRule(184);
    AmountRow(pen, Str255("TOTAL WAGES"), t + 3, totals);
    pen.down();

    // Taxes, on a page of their own.
    pages.columns = taxesHeader;
    // The new headings have to be in columns by now, because NewPage draws them at once.
    pages.NewPage();
    std::vector<int64_t> taxTotals(6, 0);
    for (const Employee& e : employees) {
        std::vector<int64_t> row(6, 0);
        ForEachRow(e.name, [&](const YTDRecord& r, LongWord, bool in) {
            if (!in) return;
            // The employer's shares are recognised by the row's type word, not by the item
            // numbers, which name the withholding items. Columns 2 and 4 are the matches beside
            // the employee's 1 and 3.
            if (r.kind == ytdEmployer && BITCHECKER_CONTISSS(r.typeWord)) row[2] += r.amount;
            if (r.kind == ytdEmployer && BITCHECKER_CONTISMEDICARE(r.typeWord)) row[4] += r.amount;
            if (r.kind != ytdDeduction) return;
            if (r.item == federal) row[0] += r.amount;
            if (r.item == ss) row[1] += r.amount;
            if (r.item == medicare) row[3] += r.amount;
        });
        row[5] = row[0] + row[1] + row[2] + row[3] + row[4];
        AmountRow(pen, Str255(e.record.name), t + 2, row);
        for (int i = 0; i < 6; ++i) taxTotals[std::size_t(i)] += row[std::size_t(i)];
        pen.down();
        pages.CheckLineOver();
    }
    pages.DoubleRule(113);
    AmountRow(pen, Str255("TOTAL TAXES"), t + 2, taxTotals);
    pages.Finish();
}

void PV75REPORTS_UNEMPLOYMENTSUMMARY(WhereMode where, const FSSpec& list) {
    // The -1 asks for the unemployment form; the third item is required by the call but not used
    // here.
    SmallInt futa = -1, suta = 0, unused = 0;
    if (!PV75REPORTS_RETURNMATCHES(futa, suta, unused, false)) return;
    Pages pages(where, "Unemployment Summary Report");
    reportframe::Pen& pen = pages.pen;
    pages.columns = [&] {
        pages.Rule(10);
        pen.y = SmallInt(pen.y + 14);
        pages.CentredAt(262, "WAGES");
        pages.CentredAt(440, "TAXES");
        pen.y = SmallInt(pen.y + 5);
        if (!pen.text) {
            pen.rule(pen.y, 184, 327);
            pen.rule(pen.y, 345, SmallInt(reportframe::PageRight() - 10));
        }
        pen.y = SmallInt(pen.y + 14);
        pages.At(10, "Name");
        const char* titles[] = {"FUTA", "SUTA", "FUTA", "SUTA", "Total Taxes"};
        for (int i = 0; i < 5; ++i) pages.CentredAt(SmallInt(226 + 71 * i), titles[i]);
        pen.y = SmallInt(pen.y + 5);
        pages.Rule(10);
        pen.y = SmallInt(pen.y + 14);
    };
    if (!pages.Start("Unemployment Summary")) return;
    SmallInt t[8] = {};
    // StringWidth measures in the current font, so the body font is set before the stops are
    // worked out.
    TextFont(GLOBALVARIABLES_GENEVAFNUM);
    TextSize(9);
    t[7] = SmallInt(489 + StringWidth(Str255("Total Taxes")));
    for (int i = 6; i >= 1; --i) t[i] = SmallInt(t[i + 1] - 71);

    std::vector<int64_t> totals(5, 0);
    // The yearly return's total payments to employees (1099 recipients are
    // no employees: neither their payments nor their FUTA wages count), and
    // of them those exempt from the tax (the deductions taken before it) and
    // those above each employee's wage base once the exempt payments are
    // left out, worked out employee by employee and check by check.
    int64_t payments = 0, exempt = 0, over = 0, taxable = 0, futaTax = 0;
    for (const Employee& e : ListedEmployees(list)) {
        std::vector<int64_t> row(5, 0);
        // Pay counted towards the FUTA wage base so far, by year, including checks before the
        // period.
        std::map<int, int64_t> paidYear;
        int64_t paid = 0, overBase = 0;
        // The employee's shelter lists, each read once.
        std::map<LongInt, Handle> shelters;
        auto sheltersFuta = [&](LongInt id) {
            // try_emplace adds the entry only for an id not met before, so a list is loaded on its
            // first use and found in the map afterwards. The handles belong to this map until they
            // are disposed of after the employee's last check.
            auto [at, added] = shelters.try_emplace(id, nullptr);
            if (added) at->second = diskutils::LoadEmployeeShelterList(id, e.name, GLOBALVARIABLES_ALTVREFS[1]);
            return futa >= 0 && BITCHECKER_ITEMISINPACKEDHANDLE(at->second, kItemEmployer, futa);
        };
        reportframe::ForEachPostedCheck(
            e.name, GLOBALVARIABLES_ALTVREFS[1], [](LongWord) { return true; },
            [&](const YTDIndexRec& index, const YTDRecord* rows, int count) {
                const bool in = PV75REPORTS_P75THISDATEINCLUDED(index.postingDate);
                int64_t full = 0, sheltered = 0;
                bool sheltersCount = true;
                for (int i = 0; i < count; ++i) {
                    const YTDRecord& r = rows[i];
                    if (r.kind == ytdDeduction) {
                        if (r.exemption != 0 && sheltersFuta(r.exemption)) sheltered += r.amount;
                    } else if (r.kind == ytdEmployer) {
                        // Looked at before the period test, because earlier checks also need it
                        // for the running wage base. The flag on the FUTA row says that shelters
                        // do not lower its wages.
                        if (r.item == futa && CARBONSUPPORT_BTST(r.empFlags, mwNoShelterReduces)) sheltersCount = false;
                        if (!in) continue;
                        if (r.item == futa) row[0] += r.rate, row[2] += r.amount;
                        if (r.item == suta) row[1] += r.rate, row[3] += r.amount;
                    } else if (!BITCHECKER_INCISANYREIMBURSEMENT(r.typeWord)) {
                        full += pageframe::FullAmount(r);
                    }
                }
                // Worked out only after all rows of the check are read, since the FUTA row with
                // its flag may come after the sheltered deductions.
                const int64_t counted = full - (sheltersCount ? sheltered : 0);
                int64_t& before = paidYear[YearOf(index.postingDate)];
                // The payments are counted in full, but the wage base is used up only by pay after
                // shelters. With 650000 before, 120000 paid and 20000 sheltered, 100000 counts and
                // 50000 of it is over the base of 700000.
                if (in) paid += full, overBase += Above(before, counted, kFutaWageBase);
                before += counted;
                return true;
            });
        for (auto& [id, h] : shelters)
            if (h) DisposeHandle(h);
        // A 1099 recipient still gets his row and adds to the column totals; only the figures of
        // the yearly return leave him out.
        if (!((LongWord(e.record.flags) >> ef1099Recipient) & 1u)) {
            const int64_t notTaxable = std::max<int64_t>(0, paid - row[0]);
            const int64_t overHere = std::min(overBase, notTaxable);
            payments += paid;
            over += overHere;
            exempt += notTaxable - overHere;
            taxable += row[0];
            futaTax += row[2];
        }
        row[4] = row[2] + row[3];
        AmountRow(pen, Str255(e.record.name), t + 3, row);
        for (int i = 0; i < 5; ++i) totals[std::size_t(i)] += row[std::size_t(i)];
        pen.down();
        pages.CheckLineOver();
    }
    pages.DoubleRule(184);
    // Every row of the text file has the name and five amount fields.
    auto partRow = [&](const char* label, int from, int to) {
        pen.left(10, Str255(label));
        for (int i = 0; i < 5; ++i) {
            // Columns outside from to to stay blank on the page, but in the text file an empty
            // field is written for them, so that the amounts keep their columns.
            const Str255 amount =
                i >= from && i < to ? reportframe::Money(totals[std::size_t(i)]) : Str255();
            if (i >= from && i < to)
                pen.right(t[i + 3], amount, i == 4);
            else if (pen.text)
                PutLine(amount, pen.fileRef, i == 4);
        }
    };
    // The totals array holds both tables' sums: 0 and 1 are wages, 2 to 4 taxes, hence two lines
    // from one array.
    partRow("TOTAL WAGES", 0, 2);
    pen.y = SmallInt(pen.y + 14);
    partRow("TOTAL TAXES", 2, 5);
    pen.down(2);
    pages.CheckLineOver();

    // The figures of the yearly federal unemployment return: total payments,
    // the payments exempt from the tax and those above each employee's wage
    // base, the taxable wages, the tax at the net rate, and the credit
    // reduction as the posted tax holds it beyond that rate.
    const int64_t beforeAdjustments = (taxable * kFutaNetRateTenths + 500) / 1000;
    const struct {
        const char* label;
        int64_t amount;
    } lines[] = {{"Line 3: Total payments to all employees", payments},
                 {"Line 4: Payments exempt from FUTA tax", exempt},
                 {"Line 5: Payments over the FUTA wage base", over},
                 {"Line 6: Subtotal (line 4 + line 5)", exempt + over},
                 {"Line 7: Total taxable FUTA wages", taxable},
                 {"Line 8: FUTA tax before adjustments", beforeAdjustments},
                 {"Line 11: Credit reduction", std::max<int64_t>(0, futaTax - beforeAdjustments)}};
    for (const auto& l : lines) {
        pen.left(10, Str255(l.label));
        // Four empty fields move the amount into the fifth, the last column of the text file,
        // under the total taxes.
        if (pen.text)
            for (int i = 0; i < 4; ++i) PutLine(Str255(), pen.fileRef, false);
        pen.right(t[7], reportframe::Money(l.amount), true);
        pen.down();
        pages.CheckLineOver();
    }
    pages.Finish();
}

void PV75REPORTS_INCOMEHISTORY(WhereMode where, const FSSpec& list) {
    Pages pages(where, "Income History Report");
    reportframe::Pen& pen = pages.pen;
    // Right edges of the columns, with the name's left edge in tab[1]. The headings read it by
    // reference when they are drawn, so it must be filled before Start.
    SmallInt tab[11] = {};
    pages.columns = [&] {
        pages.Rule(10);
        pen.y = SmallInt(pen.y + 14);
        auto right = [&](int t, const char* s) {
            if (!pen.text) {
                MoveTo(SmallInt(tab[t] - StringWidth(Str255(s))), pen.y);
                DrawString(Str255(s));
            }
        };
        for (int t : {3, 4, 5}) right(t, "Per");
        right(8, "Min.");
        pen.y = SmallInt(pen.y + 11);
        pages.At(tab[1], "Name");
        const char* titles[] = {"Salary", "Hour", "Unit", "Other", "Comm.", "Bonus", "Pay", "Tips", "Total"};
        for (int i = 0; i < 9; ++i) right(i + 2, titles[i]);
        pen.y = SmallInt(pen.y + 5);
        pages.Rule(10);
        pen.y = SmallInt(pen.y + 14);
    };
    // The tabs, in the body font, before the first page's header.
    {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        TextFont(GLOBALVARIABLES_GENEVAFNUM);
        TextSize(9);
        TextFace(normal);
        const SmallInt money = StringWidth(Str255("999,999.99"));
        tab[1] = 10;
        // The first amount column ends a name's width, an amount's width and 10 points after the
        // name's left edge. If the sample amount is 50 points wide, the later stops follow 60
        // apart.
        tab[2] = SmallInt(tab[1] + StringWidth(Str255("Mmmmmmmmmm Mmmmmmmmmm")) + money + 10);
        for (int t = 3; t <= 10; ++t) tab[t] = SmallInt(tab[t - 1] + money + 10);
        SetPort(saved);
    }
    if (!pages.Start("Income History")) return;
    // The order must match the headings: column n is printed at tab[n + 2], and index 8, after
    // these eight, is the total.
    enum { kSalary, kHour, kUnit, kOther, kComm, kBonus, kMinPay, kTips };
    std::vector<int64_t> totals(9, 0);
    for (const Employee& e : ListedEmployees(list)) {
        std::vector<int64_t> row(9, 0);
        // Regular pay is kept under one code for both kinds of employee, so the employee's present
        // flag decides between the Salary and Hour columns.
        const bool hourly = (e.record.flags >> efHourly) & 1;
        ForEachRow(e.name, [&](const YTDRecord& r, LongWord, bool in) {
            if (!in || r.kind == ytdDeduction || r.kind == ytdEmployer) return;
            int column = kSalary;
            if (r.kind == ytdGeneral) {
                column = r.item == ytdCodeRegular ? (hourly ? kHour : kSalary)
                         : r.item == 2 || r.item == 3 ? kHour
                         : r.item == 4               ? kComm
                         : r.item == 5               ? kBonus
                                                     : kSalary;
            } else {
                // Reimbursements are not income and enter neither a column nor the total.
                if (BITCHECKER_INCISANYREIMBURSEMENT(r.typeWord)) return;
                const struct {
                    int bit, column;
                } order[] = {{0, kSalary}, {1, kHour}, {18, kUnit}, {19, kOther}, {2, kComm},
                             {3, kBonus},  {11, kTips}, {4, kMinPay}, {5, kMinPay}};
                // The loop does not stop at the first match, so the last set bit in the table's
                // order wins: a row with bits 1 and 4 goes to minimum pay, not to hourly. With
                // none of the bits set it stays under Salary.
                for (const auto& o : order)
                    if ((uint32_t(r.empFlags) >> o.bit) & 1u) column = o.column;
            }
            row[std::size_t(column)] += pageframe::FullAmount(r);
        });
        // The total adds the eight columns, tips and minimum pay among them; each row went into
        // exactly one column, so nothing is counted twice.
        for (int i = 0; i < 8; ++i) row[8] += row[std::size_t(i)];
        pen.left(tab[1], Str255(e.record.name));
        for (int i = 0; i < 9; ++i) {
            pen.right(tab[i + 2], reportframe::Money(row[std::size_t(i)]), i == 8);
            totals[std::size_t(i)] += row[std::size_t(i)];
        }
        pen.down();
        pages.CheckLineOver();
    }
    pen.y = SmallInt(pen.y + 2);
    if (!pen.text) {
        // The rules start at the left edge of the first amount column and end at the last stop,
        // unlike DoubleRule, which runs on towards the page edge.
        const SmallInt from = SmallInt(tab[2] - StringWidth(Str255("999,999.99")));
        pen.rule(SmallInt(pen.y - 10), from, tab[10]);
        pen.rule(SmallInt(pen.y - 8), from, tab[10]);
    }
    pen.y = SmallInt(pen.y + 3);
    pen.left(SmallInt(tab[1] + 10), Str255("TOTALS:"));
    for (int i = 0; i < 9; ++i) pen.right(tab[i + 2], reportframe::Money(totals[std::size_t(i)]), i == 8);
    pages.Finish();
}
