/*
 * Prints one line per employee with a sum per column, then a totals line, for deductions, regular
 * income or employer contributions. Titles are chosen first, column positions are worked out next,
 * and the rows and the page header then both use those positions. Contributions can have more
 * items than fit across the paper, so they are split into groups, and the whole employee list is
 * read again for every group. The arrays for titles, positions and sums are indexed from 1, and
 * the count of money columns, which includes the total, is shared by the local helpers.
 */
#include "reports/standard/PayCheckReports.h"

#include <cstdint>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "items/BitChecker.h"
#include "platform/QuickDraw.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/standard/PageFrame.h"
#include "reports/standard/ReportFrame.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"

namespace {
constexpr int kColumns = 10;  // name, SSN and up to eight money columns
}

// Measures with the font of the current port, so the font has to be set first. Text exactly as
// wide as width is shortened too, and a width too small even for the dots leaves just the dots.
void PAYCHECKREPORTS_PCSHRINKSTRING(Str255& text, SmallInt width) {
    if (StringWidth(text) < width) return;
    const Str255 dots("...");
    std::string bytes(text.bytes());
    while (!bytes.empty() && StringWidth(Str255::fromBytes(bytes)) + StringWidth(dots) > width) bytes.pop_back();
    text = Str255::fromBytes(bytes) + dots;
}

void PAYCHECKREPORTS_THEPCREPORT(WhereMode where, const FSSpec& file, SmallInt, SmallInt kind) {
    static const char* const kTitles[] = {"", "Deductions Report", "Regular Income Report", "Contributions Report"};
    // Also keeps kind inside kTitles, whose slot 0 is unused.
    if (kind < 1 || kind > 3) return;
    const char* title = kTitles[kind];
    reportframe::Pen pen;
    pen.text = where == TextFile;
    if (pen.text && !reportutils::AskForTextReportFile(Str255(title), pen.fileRef)) return;

    // The employer-paid items, in groups as wide as the paper allows.
    std::vector<Str255> items;
    if (kind == 3 && GLOBALVARIABLES_THEDEFAULTS)
        for (const IncWithRec& item : pageframe::ReadItemFile(Str255(TheDefaults().fileNames[kFileEmployerItems])))
            items.push_back(Str255(item.title) + Str255(":"));
    const Rect paper = CARBONSUPPORT_RETURNPRINTERPAGERECT();
    const int groupSize = paper.right > paper.bottom ? 6 : 4;
    // Rounds up: 13 items in groups of 6 give (13 + 5) / 6 = 3 groups. Without items there is
    // still one group, so the employees and the total column are printed.
    const int groups = kind == 3 && !items.empty() ? int((items.size() + groupSize - 1) / groupSize) : 1;

    GrafPtr saved = nullptr;
    GetPort(&saved);
    GrafPtr port = reportutils::NewReportDrawingPort();
    const SmallInt bottom = SmallInt(reportframe::PrinterPageBottom() - 40);
    reportutils::StartReportPage();
    auto setFont = [&] {
        reportframe::SetReportFont(pen.text);
        const SmallInt lh = pageframe::SetBodyFont();
        TextFace(condense);
        pen.lineHeight = pen.text ? SmallInt(0) : lh;
    };
    setFont();

    Str255 titles[kColumns + 1];
    int money = 0;
    auto setTitles = [&](int group) {
        // Cleared first, so a short last group does not keep titles of the group before.
        for (Str255& t : titles) t = Str255();
        titles[1] = Str255("Name:");
        titles[2] = Str255("SSN:");
        if (kind == 1) {
            const char* t[] = {"Federal:", "FICA:", "Pension:", "State:", "Local:", "Misc:", "Total:"};
            for (int i = 0; i < 7; ++i) titles[3 + i] = Str255(t[i]);
            money = 7;
        } else if (kind == 2) {
            const char* t[] = {"Reg Pay:", "Overtime:", "Dbl OT:", "Comm:", "Bonus:", "EIC:", "Total:"};
            for (int i = 0; i < 7; ++i) titles[3 + i] = Str255(t[i]);
            money = 7;
        } else {
            money = 0;
            // With 6 items in groups of 4, group 1 puts the fifth and sixth at titles[3] and
            // titles[4] and the total at titles[5], so money ends as 3.
            for (std::size_t i = std::size_t(group * groupSize); i < items.size() && money < groupSize; ++i)
                titles[3 + money++] = items[i];
            titles[3 + money++] = Str255("Total:");
        }
    };
    // The first group's titles have to be in place before the contribution columns are measured,
    // and later groups keep the same positions.
    setTitles(0);
    SmallInt x[kColumns + 1] = {};
    x[1] = 10;
    x[2] = SmallInt(x[1] + StringWidth(Str255("Mmmmmmmmm Mmmmmmmmm Mmmmmmm")));
    const SmallInt sample = StringWidth(Str255("999,999.99"));
    if (kind != 3) {
        x[3] = SmallInt(x[2] + StringWidth(Str255("999-99-9999")) + StringWidth(Str255("9,999,999.00")));
        for (int i = 4; i <= kColumns; ++i) x[i] = SmallInt(x[i - 1] + StringWidth(Str255("9,999,999.00")));
    } else {
        // Gives the wider of the title and the sample amount, so an empty title still gets a
        // usable column.
        auto w = [&](int i) {
            const SmallInt tw = StringWidth(titles[i]);
            return tw < StringWidth(Str255("9,999,999.99")) || i > 3 ? (tw < sample ? sample : tw) : tw;
        };
        x[3] = SmallInt(x[2] + StringWidth(Str255("999-99-9999")) + w(3));
        for (int i = 4; i <= kColumns; ++i) x[i] = SmallInt(x[i - 1] + 10 + w(i));
    }

    // Every line of the text file holds the ten fields of the column titles.
    auto moneyRow = [&](const Str255& first, const Str255& second, const int64_t* sums) {
        pen.left(x[1], first);
        pen.left(x[2], second);
        for (int i = 1; i <= kColumns - 2; ++i) {
            // sums[0] is not used; in the text file the columns beyond money come out blank.
            const Str255 text = i <= money ? reportframe::Money(sums[i]) : Str255();
            if (i <= money || pen.text) pen.right(x[i + 2], text, i == kColumns - 2);
        }
        pen.down();
    };
    auto header = [&] {
        TextFace(bold);
        pen.down(2);
        pen.centred(Str255(title), true, bold);
        pen.down();
        pen.centred(Str255("Reporting on: ") + Str255(file.name), true, bold);
        pen.down();
        Str255 limit;
        UTILITIES_GETLIMITSTRING(limit);
        pen.centred(limit, true, bold);
        pen.down(2);
        Str255 name = titles[1];
        if (!pen.text) PAYCHECKREPORTS_PCSHRINKSTRING(name, SmallInt(x[2] - x[1]));
        pen.left(x[1], name, false, underline);
        pen.left(x[2], titles[2], false, underline);
        for (int i = 3; i <= kColumns; ++i) {
            Str255 t = titles[i];
            if (!pen.text) PAYCHECKREPORTS_PCSHRINKSTRING(t, SmallInt(x[4] - x[3]));
            pen.right(x[i], t, i == kColumns, underline);
        }
        pen.down();
        TextFace(condense);
    };
    // Runs after a line is drawn, so a line may end on the limit itself; the new page gets its
    // font before its header.
    auto checkLineOver = [&] {
        if (pen.y <= bottom) return;
        reportutils::EndReportPage();
        reportutils::StartReportPage();
        setFont();
        pen.y = 15;
        header();
    };
    pen.y = 15;
    header();

    FInfo info{};
    const bool one = CARBONSUPPORT_GETFINFO(Str255(file.name), file.parID, &info) == noErr && info.fdType == FourCC("Pr01");
    for (int group = 0; group < groups; ++group) {
        if (group > 0) {
            setTitles(group);
            // In drawn output this puts the pen far below the page, at 6000 for a line height of
            // 12, so that the check starts a new page; the titles are changed first because its
            // header draws them.
            pen.y = SmallInt(pen.lineHeight * 500);
            checkLineOver();
        }
        int64_t totals[kColumns + 1] = {};
        pageframe::ForEachListEmployee(file, true, [&](const Str255& name, const NewRecord& e) {
            int64_t sums[kColumns + 1] = {};
            pageframe::ForEachRowInLimit(name, [&](const YTDRecord& r) {
                if (kind == 1 && r.kind == ytdDeduction) {
                    const LongInt t = r.typeWord;
                    // The first matching test decides, so a deduction is counted once even if
                    // several would match; what matches none goes to Misc.
                    const int column = BITCHECKER_DEDISFEDERAL(t)                              ? 1
                                       : BITCHECKER_DEDISSS(t) || BITCHECKER_DEDISMEDICARE(t) ? 2
                                       : BITCHECKER_DEDISPENSION(t)                           ? 3
                                       : BITCHECKER_DEDISSTATE(t)                             ? 4
                                       : BITCHECKER_DEDISLOCAL(t)                             ? 5
                                                                                              : 6;
                    sums[column] += r.amount;
                } else if (kind == 2 && r.kind == ytdGeneral && r.item >= 1 && r.item <= 6) {
                    sums[r.item] += pageframe::FullAmount(r);
                } else if (kind == 3 && r.kind == ytdEmployer) {
                    // Item 7 (from 0) in group 1 of width 4 gives 7 + 1 - 4 = 4. The upper bound
                    // leaves column money free for the total.
                    const int column = r.item + 1 - group * groupSize;
                    if (column >= 1 && column < money) sums[column] += r.amount;
                }
            });
            // Filled only after the walk over the rows, when the columns before it are complete.
            for (int i = 1; i < money; ++i) sums[money] += sums[i];
            for (int i = 1; i <= kColumns; ++i) totals[i] += sums[i];
            Str255 shown(e.name);
            if (one && !pen.text) PAYCHECKREPORTS_PCSHRINKSTRING(shown, SmallInt(x[2] - x[1]));
            moneyRow(shown, Str255(e.ssn), sums);
            checkLineOver();
        });
        pen.down();
        moneyRow(Str255("Totals:"), Str255(), totals);
    }
    pageframe::FinishRun(where, port, saved, pen.fileRef);
}
