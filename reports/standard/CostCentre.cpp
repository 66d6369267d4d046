/*
 * Builds a table that spreads deductions and employer-paid items over the kinds of pay in
 * proportion to their amounts. COSTCENTRE_PRINTTOCCREPORT first gathers the pay rows into three
 * chains, since the shares need the complete income total, and only then opens a page and prints.
 * Incomes become columns, cut into blocks of as many as CostCentreColumns allows, and each block
 * repeats the deduction and employer rows with its own shares. Drawn and text output run through
 * the same code, told apart by pen.text.
 */
#include "reports/standard/CostCentre.h"

#include <cstdint>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "items/BitChecker.h"
#include "platform/QuickDraw.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/standard/PageFrame.h"
#include "reports/standard/PayCheckReports.h"
#include "reports/standard/ReportFrame.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"

namespace {

constexpr int kMaxColumns = 30;

// Amounts are in hundredths, as the division by 100.0 in itemRows shows. Only the income chain
// gets its share filled in; in the other two chains it stays 0.
struct CCItem {
    SmallInt item;
    int64_t amount;
    double share;
};

// An item occurs once in a chain, however many rows carry it. Entries keep the order of first
// appearance, which becomes the order of the columns and rows.
void Add(std::vector<CCItem>& chain, SmallInt item, int64_t value) {
    for (CCItem& c : chain)
        if (c.item == item) {
            c.amount += value;
            return;
        }
    chain.push_back({item, value, 0.0});
}

Str255 Real(double value) {
    Str255 s;
    UTILITIES_REALTOSTRING(value, s, 2);
    return s;
}

}  // namespace

// With a limit of 500, a first column at 150 and a width of 70, the columns start at 150, 230, 310
// and 390; a fifth at 470 would end at 540, so the result is 4. The result is at least 1 even on a
// page too narrow for one column, which keeps the block loop of the report advancing.
int CostCentreColumns(SmallInt rightLimit, SmallInt firstColumn, SmallInt columnWidth) {
    int n = 1;
    int64_t x = firstColumn;
    while (n < kMaxColumns) {
        x += 10 + columnWidth;
        ++n;
        if (x + columnWidth > rightLimit) break;
    }
    return n - 1;
}

void COSTCENTRE_GETCCTITLE(SmallInt item, SmallInt kind, Str255& title, const Str255& prefix) {
    static const char* const kCodes[] = {" pay", " OT", " dbl OT", " comm.", " bonus"};
    // Items 10001 to 10005 index kCodes from 0, so 10002 gives the prefix followed by " OT". Item
    // 10006 ignores the prefix, and higher numbers get an empty title.
    if (item > 10000) {
        title = item <= 10005 ? prefix + Str255(kCodes[item - 10001]) : item == 10006 ? Str255("Adv. EIC") : Str255();
        return;
    }
    const int slot = kind == 2 ? kFileDeductionItems : kind == 3 ? kFileEmployerItems : kFileIncomeItems;
    title = GLOBALVARIABLES_THEDEFAULTS ? pageframe::ItemTitle(Str255(TheDefaults().fileNames[slot]), item) : Str255();
}

void COSTCENTRE_PRINTTOCCREPORT(const Str255& prefix, WhereMode where, const FSSpec& file) {
    // Gathering.
    std::vector<CCItem> incomes, deductions, employer;
    FInfo info{};
    // Files of these two types hold a list of names; a file of another type, or one whose info
    // can't be read, is taken as a single employee's own file.
    const bool list = CARBONSUPPORT_GETFINFO(Str255(file.name), file.parID, &info) == noErr &&
                      (info.fdType == FourCC("PrEz") || info.fdType == FourCC("temp"));
    auto gather = [&](const Str255& name) {
        pageframe::ForEachRowInLimit(name, [&](const YTDRecord& r) {
            // General pay lines are moved above 10000 so that they can't merge with an income
            // source of the same number; COSTCENTRE_GETCCTITLE undoes the shift.
            const SmallInt item = r.kind == ytdGeneral ? SmallInt(10000 + r.item) : r.item;
            const int64_t value = pageframe::FullAmount(r);
            if (r.kind == ytdDeduction)
                Add(deductions, item, value);
            else if (r.kind == ytdEmployer)
                Add(employer, item, value);
            else
                Add(incomes, item, BITCHECKER_INCISANYREIMBURSEMENT(r.typeWord) ? 0 : value);
        });
    };
    if (list) {
        for (const Str255& name : pageframe::ReadListNames(file))
            if (MeetsCriteria(name)) gather(name);
    } else {
        gather(Str255(file.name));
    }
    int64_t incomeTotal = 0;
    for (const CCItem& c : incomes) incomeTotal += c.amount;
    // Two incomes of 75000 and 25000 get the shares 0.75 and 0.25. A zero total gives every centre
    // the share 0 instead of dividing by zero.
    for (CCItem& c : incomes) c.share = incomeTotal != 0 ? double(c.amount) / double(incomeTotal) : 0.0;

    reportframe::Pen pen;
    pen.text = where == TextFile;
    // Leaving here is harmless because no port or page has been opened yet; from the next lines
    // on, the run must reach FinishRun.
    if (pen.text && !reportutils::AskForTextReportFile(Str255("Cost Center Analysis"), pen.fileRef)) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    GrafPtr port = reportutils::NewReportDrawingPort();
    reportutils::StartReportPage();
    const Rect page = CARBONSUPPORT_RETURNPRINTERPAGERECT();
    const SmallInt bottomLimit = SmallInt(page.bottom - page.top - 40);
    const SmallInt rightLimit = SmallInt(page.right - 10);
    SmallInt centreX = SmallInt((page.right - page.left) / 2);
    pen.lineHeight = reportframe::SetReportFont(pen.text);
    SmallInt pageNumber = 1;
    auto header = [&] {
        pen.y = 15;
        pen.left(10, Str255("Cost Center Analysis"), pen.text);
        pen.right(rightLimit, Str255("Page ") + Str255(std::to_string(pageNumber)), true);
        pen.down();
        pen.left(10, Str255("Reporting on: \"") + Str255(file.name) + Str255("\""), pen.text);
        Str255 limit;
        UTILITIES_GETLIMITSTRING(limit);
        pen.right(rightLimit, limit, true);
        pen.down();
        // The criteria appear on the first drawn page only; the test relies on pageNumber being
        // raised at the end of this lambda.
        if (pageNumber == 1 && !pen.text) {
            SmallInt lh = pen.lineHeight;
            PrintCriteria(pen.y, centreX, lh);
        }
        pen.rule(SmallInt(pen.y - 2), 10, rightLimit);
        pen.down();
        ++pageNumber;
    };
    header();
    // Called after a line is finished, so the line that passes the limit stays on the old page.
    // Only the page header is repeated, not the column titles.
    auto pageBreak = [&] {
        if (pen.y <= bottomLimit) return;
        reportutils::EndReportPage();
        reportutils::StartReportPage();
        pen.lineHeight = reportframe::SetReportFont(pen.text);
        header();
    };
    // StringWidth measures in the current font, so these widths must be taken after SetReportFont.
    const SmallInt w = StringWidth(Str255("Sample name"));
    const SmallInt first = SmallInt(StringWidth(Str255("A littlelonger sample name")) + 10);
    // The columns a page holds, never more than the column table's.
    const int used = CostCentreColumns(rightLimit, first, w);
    // Columns count from 1 and entry 0 stays unused. An entry is a left edge, and at() adds the
    // width because amounts are set flush right.
    SmallInt x[kMaxColumns + 1] = {};
    x[1] = first;
    for (int i = 2; i <= kMaxColumns; ++i) x[i] = SmallInt(x[i - 1] + 10 + w);
    auto at = [&](int column) { return SmallInt(x[column] + w); };
    auto endLine = [&] {
        if (pen.text)
            PutLine(Str255(), pen.fileRef, true);
        else
            pen.down();
    };
    auto rule = [&] { pen.rule(SmallInt(pen.y + 2), 10, rightLimit); };

    bool totalsShown = false;
    // The rows of deductions and employer-paid items for the centres of a block
    // (none with the Totals column alone) and, when shown, the Totals column.
    auto itemRows = [&](const std::vector<CCItem>& block, int totalsColumn) {
        const struct {
            const std::vector<CCItem>* chain;
            SmallInt kind;
            const char* label;
        } parts[] = {{&deductions, 2, "Deductions:"},
                     {&employer, 3, pen.text ? "Employer Paid:" : "Employer paid:"}};
        for (const auto& part : parts) {
            if (part.chain->empty()) continue;
            pen.down();
            pen.left(10, Str255(part.label), true, italic);
            pen.down();
            for (const CCItem& d : *part.chain) {
                Str255 title;
                COSTCENTRE_GETCCTITLE(d.item, part.kind, title, prefix);
                pen.left(10, title);
                // A deduction of 5000 and a share of 0.25 print as 12.50. The Totals column shows
                // the stored amount, not the sum of these cells.
                for (std::size_t i = 0; i < block.size(); ++i)
                    pen.right(at(int(i) + 1), Real(double(d.amount) / 100.0 * block[i].share));
                if (totalsColumn) pen.right(at(totalsColumn), reportframe::Money(d.amount));
                endLine();
                pageBreak();
            }
            if (part.kind == 2) {
                pen.down();
                rule();
            }
        }
    };
    for (std::size_t start = 0; start < incomes.size(); start += std::size_t(used)) {
        const std::vector<CCItem> block(incomes.begin() + std::ptrdiff_t(start),
                                        incomes.begin() + std::ptrdiff_t(std::min(incomes.size(), start + used)));
        const bool last = start + block.size() == incomes.size();
        // Totals goes beside the last block if a column is free. With 4 columns, 6 incomes give
        // blocks of 4 and 2 with Totals in column 3; 8 incomes fill both blocks, and Totals
        // follows in a block of its own.
        const int totalsColumn = last && int(block.size()) < used ? int(block.size()) + 1 : 0;
        if (totalsColumn) totalsShown = true;
        // The title row has no label, so a text file needs an empty first field to keep the titles
        // above their amounts.
        if (pen.text) PutLine(Str255(), pen.fileRef, false);
        for (std::size_t i = 0; i < block.size(); ++i) {
            Str255 title;
            COSTCENTRE_GETCCTITLE(block[i].item, 1, title, prefix);
            if (!pen.text) PAYCHECKREPORTS_PCSHRINKSTRING(title, w);
            pen.right(at(int(i) + 1), title);
        }
        if (totalsColumn) pen.right(at(totalsColumn), Str255("Totals"));
        rule();
        endLine();
        pen.left(10, Str255("Amount:"));
        for (std::size_t i = 0; i < block.size(); ++i)
            pen.right(at(int(i) + 1), reportframe::Money(block[i].amount));
        if (totalsColumn) pen.right(at(totalsColumn), reportframe::Money(incomeTotal));
        endLine();
        pen.left(10, Str255("Percents:"));
        const Str255 percent(pen.text ? "" : "%");
        for (std::size_t i = 0; i < block.size(); ++i) pen.right(at(int(i) + 1), Real(100.0 * block[i].share) + percent);
        if (totalsColumn) pen.right(at(totalsColumn), Str255("100.00") + percent);
        endLine();
        rule();
        itemRows(block, totalsColumn);
        pen.down(3);
    }
    // Reached when the last block was full or there were no incomes at all; column 1 then holds
    // the totals.
    if (!totalsShown) {
        if (incomes.empty()) pen.down(3);
        pageBreak();
        if (pen.text) PutLine(Str255(), pen.fileRef, false);
        pen.right(at(1), Str255("Totals"));
        rule();
        endLine();
        pen.left(10, Str255("Amount:"));
        pen.right(at(1), reportframe::Money(incomeTotal));
        endLine();
        pen.left(10, Str255("Percents:"));
        pen.right(at(1), Str255("100.00") + Str255(pen.text ? "" : "%"));
        endLine();
        rule();
        // An empty block leaves out the centre cells, so each item shows its total alone.
        itemRows({}, 1);
    }
    pageframe::FinishRun(where, port, saved, pen.fileRef);
}
