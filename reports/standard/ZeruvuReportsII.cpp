/*
 * Sums pay-history rows and prints the sums. CalcGrossAndNet stands apart: it totals one check
 * straight from the open file and leaves the item totals alone. The item totals work in two steps
 * through the shared ZERUVUREPORTSII_YTDVARS: ZERUVUREPORTSII_ADDTOYTDVARS adds each row to an
 * employee sum and a run sum side by side, and ZERUVUREPORTSII_DOYTDTOTALS prints one of the two
 * sets. Printing changes no sum, so the report must zero the employee sums between employees and
 * bring the run's net up to date before the final totals. Position, page and page number travel
 * through reference parameters, so a page break reaches the caller.
 */
#include "reports/standard/ZeruvuReportsII.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "items/BitChecker.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/QuickDraw.h"
#include "reports/framework/ReportUtils.h"
#include "reports/standard/ReportFrame.h"
#include "ui/Utilities.h"
#include "storage/PayrollVariables.h"

bool ZERUVUREPORTSII_TOTALEMP = false;
bool ZERUVUREPORTSII_TOTALREP = false;
std::vector<YTDVarRec> ZERUVUREPORTSII_YTDVARS;
int64_t ZERUVUREPORTSII_YTDTHISNET = 0;
int64_t ZERUVUREPORTSII_YTDTOTALNET = 0;

namespace {

// Clamps instead of casting, because plain narrowing could turn an oversized sum into an unrelated
// or even negative figure.
LongInt HeldToLongInt(int64_t v) {
    return LongInt(std::clamp<int64_t>(v, std::numeric_limits<LongInt>::min(), std::numeric_limits<LongInt>::max()));
}

}  // namespace

// Example in cents: an income of 100000, an unpaid income of 3000, a reimbursement of 5000 and a
// deduction of 20000 give gross 103000 and net 103000 + 5000 - 20000 - 3000 = 85000. An empty
// range or a failed seek gives 0 for both.
void CalcGrossAndNet(LongInt& gross, LongInt& net, LongInt firstByte, LongInt endByte, SmallInt refNum) {
    int64_t grossSum = 0, deductions = 0, reimbursements = 0, notPaid = 0;
    // The division drops a partial row at the end: with 50-byte rows, bytes 1000 to 1150 hold 3
    // rows and bytes 1000 to 1149 hold 2.
    const int64_t rows = endByte > firstByte ? (int64_t(endByte) - firstByte) / int64_t(sizeof(YTDRecord)) : 0;
    if (rows > 0 && SetFPos(refNum, fsFromStart, firstByte) == noErr) {
        for (int64_t i = 0; i < rows; ++i) {
            YTDRecord row{};
            LongInt count = sizeof row;
            const OSErr err = PAYROLLVARIABLES_ADJREAD(refNum, &count, &row, Str255("YTDRecord"));
            if (err == eofErr) break;
            // The counter still moves on after a bad read, so the loop ends after the computed
            // number of tries at the latest.
            if (err != noErr || count != LongInt(sizeof row)) continue;
            const int64_t value = int64_t(row.amount) + row.amount2 + row.amount3;
            if (row.kind == ytdDeduction) {
                deductions += row.amount;
            } else if (row.kind == ytdEmployer) {
                continue;
            } else if (BITCHECKER_INCISANYREIMBURSEMENT(row.typeWord)) {
                // Tested before the unpaid kind, so a row that is both counts as a reimbursement
                // and stays out of gross and notPaid.
                reimbursements += value;
            } else {
                grossSum += value;
                if (row.kind == ytdIncomeNotPaid) notPaid += value;
            }
        }
    }
    gross = HeldToLongInt(grossSum);
    net = HeldToLongInt(grossSum + reimbursements - deductions - notPaid);
}

namespace {

// Null until the defaults handle exists, so callers test the result before using it.
const DefaultBlock* Defaults() {
    return GLOBALVARIABLES_THEDEFAULTS ? *reinterpret_cast<DefaultBlock**>(GLOBALVARIABLES_THEDEFAULTS) : nullptr;
}

// The key without its kind mark.
Str255 NameOf(const YTDVarRec& v) {
    // Drops the first byte: mark 0xB7 followed by "Dental" gives "Dental". A key with nothing
    // after its mark gives an empty name.
    Str255 name;
    if (v.key.size() > 1) name.assignBytes(v.key.bytes().substr(1));
    return name;
}

// Restores the values the globals are defined with, so a global added above needs its line here
// too.
void ResetZeruvuReportsII() {
    ZERUVUREPORTSII_TOTALEMP = false;
    ZERUVUREPORTSII_TOTALREP = false;
    ZERUVUREPORTSII_YTDVARS.clear();
    ZERUVUREPORTSII_YTDTHISNET = 0;
    ZERUVUREPORTSII_YTDTOTALNET = 0;
}
const GlobalReset kResetZeruvuReportsII(&ResetZeruvuReportsII);

}  // namespace

SmallInt ZERUVUREPORTSII_CENTER(const Str255& text) { return Centre(text); }

// Finds the entry by a linear search or makes it, then adds the row to the employee and run sums
// together. The two sets differ only through the resets made between employees.
void ZERUVUREPORTSII_ADDTOYTDVARS(const Str255& key, const YTDRecord& row) {
    YTDVarRec* entry = nullptr;
    // EqualString ignores case and accents here, so "Bonus" and "BONUS" under the same mark share
    // one entry, which keeps the spelling of the first.
    for (YTDVarRec& v : ZERUVUREPORTSII_YTDVARS)
        if (EqualString(v.key, key, false, false)) {
            entry = &v;
            break;
        }
    if (!entry) {
        YTDVarRec v;
        v.key.assignBytes(key.bytes().substr(0, 33));
        v.kind = Byte(row.kind);
        ZERUVUREPORTSII_YTDVARS.push_back(v);
        // Taken after push_back, since growing the vector can move its elements and leave an
        // earlier pointer dangling.
        entry = &ZERUVUREPORTSII_YTDVARS.back();
    }
    const int64_t amount = int64_t(row.amount) + row.amount2 + row.amount3;
    entry->empAmount += amount;
    entry->runAmount += amount;
    // For deductions and employer items the rate field is summed as the applicable wages; the
    // other kinds sum their three hours fields.
    if (row.kind == ytdDeduction || row.kind == ytdEmployer) {
        entry->empHoursOrWages += row.rate;
        entry->runHoursOrWages += row.rate;
    } else {
        const int64_t hours = int64_t(row.hours) + row.hours2 + row.hours3;
        entry->empHoursOrWages += hours;
        entry->runHoursOrWages += hours;
    }
    if (row.kind == ytdDeduction && BITCHECKER_DEDISFICA(row.typeWord)) {
        entry->empTips += LineTips(row);
        entry->runTips += LineTips(row);
    }
    // A deduction lowers the net by its base amount alone, as in CalcGrossAndNet. Employer rows
    // leave it unchanged, and so does an income row with bit 11 or bit 15 of empFlags set.
    if (row.kind == ytdDeduction)
        ZERUVUREPORTSII_YTDTHISNET -= row.amount;
    else if (row.kind != ytdEmployer && !((row.empFlags >> 11) & 1) && !((row.empFlags >> 15) & 1))
        ZERUVUREPORTSII_YTDTHISNET += amount;
}

void ZERUVUREPORTSII_CHECKOVERFLOW(SmallInt& y, SmallInt& pageBottom, SmallInt& pageNumber, PreviewHndl& page,
                                   bool payHistory, LongWord continuedDate, const Str255& name) {
    // A y exactly at pageBottom still fits; only a larger one breaks the page.
    if (y <= pageBottom) return;
    reportutils::EndReportPage();
    ++pageNumber;
    page = reportutils::StartReportPage();
    // The font is set once the new page is open, because the header's line spacing and the widths
    // measured below depend on it.
    const SmallInt lineHeight = reportframe::SetReportFont(false);
    reportframe::Pen pen{false, 0, 15, lineHeight};
    pen.centred(Str255(payHistory ? "Pay History Detail" : "Payroll Summary"));
    pen.down();
    if (!name.empty()) {
        pen.centred(Str255("Reporting on: ") + name);
        pen.down();
    }
    pen.centred(Str255("Printed on ") + reportframe::Today());
    Str255 number;
    NumToString(pageNumber, number);
    pen.right(SmallInt(reportframe::PageRight() - 40), Str255("Page ") + number);
    pen.down();
    pen.rule(SmallInt(pen.y - 5), 20, SmallInt(reportframe::PageRight() - 20));
    pen.down();
    if (continuedDate != 0) {
        pen.left(30, Str255("(Pay period "));
        const SmallInt x = SmallInt(30 + StringWidth(Str255("(Pay period ")));
        pen.left(x, reportframe::ShortDate(continuedDate), false, bold);
        // The date is drawn bold, so it is measured bold too; a plain width could let "
        // continued)" run into it.
        TextFace(bold);
        const SmallInt w = StringWidth(reportframe::ShortDate(continuedDate));
        TextFace(normal);
        pen.left(SmallInt(x + w), Str255(" continued)"));
        pen.down();
    }
    // Hands back the position below the header, where the caller's next line goes.
    y = pen.y;
}

void ZERUVUREPORTSII_DOYTDTOTALS(bool final, PreviewHndl& page, SmallInt& y, SmallInt& pageBottom,
                                 SmallInt& pageNumber, SmallInt fileRef, bool textMode) {
    using reportframe::Hours;
    using reportframe::Money;
    reportframe::Pen pen{textMode, fileRef, y, reportframe::SetReportFont(textMode)};
    const SmallInt right = reportframe::PageRight();
    const SmallInt r40 = SmallInt(right - 40);
    // Works on pen.y itself, so after a break the next line lands under the new header. Text
    // output has no pages to break.
    auto overflow = [&] {
        if (textMode) return;
        ZERUVUREPORTSII_CHECKOVERFLOW(pen.y, pageBottom, pageNumber, page, true, 0, Str255());
    };
    auto figure = [final](int64_t run, int64_t emp) { return final ? run : emp; };
    const DefaultBlock* d = Defaults();
    // The final totals start again at the top, so the caller must already have opened a fresh
    // page; none is started here.
    if (final) {
        pen.y = 15;
        pen.centred(Str255("Pay History Detail"), true);
        pen.down();
        Str255 limit;
        UTILITIES_GETLIMITSTRING(limit);
        pen.left(10, limit);
        pen.centred(Str255("Printed on ") + reportframe::Today());
        Str255 number;
        NumToString(pageNumber, number);
        if (textMode)
            pen.endLine();
        else
            pen.right(r40, Str255("Page ") + number);
        pen.down();
        Str255 list("For the Employee List: \"");
        if (d) list += Str255(d->fileNames[kFileEmployeeList]);
        list += "\"";
        pen.centred(list);
        pen.down();
    }
    pen.down();
    if (!textMode) {
        overflow();
        pen.rule(SmallInt(pen.y - pen.lineHeight - 3), 10, SmallInt(right - 20));
    }
    pen.down();
    pen.left(10, Str255(final ? "Final totals:" : "Employee totals:"), false, bold);
    pen.down();

    // Incomes.
    const Str255 hoursHeading = reportframe::HoursHeading(d ? Str255(d->optionTexts[2]) : Str255());
    pen.left(30, Str255("Income:"), true, italic);
    pen.right(400, hoursHeading, true, italic);
    pen.right(r40, Str255("Amount:"), true, italic);
    pen.down();
    int64_t hoursSum = 0, amountSum = 0;
    // Takes in every kind but deductions and employer items, so reimbursements are listed here
    // although CalcGrossAndNet keeps them out of gross.
    for (const YTDVarRec& v : ZERUVUREPORTSII_YTDVARS) {
        if (v.kind == ytdDeduction || v.kind == ytdEmployer) continue;
        const int64_t amount = figure(v.runAmount, v.empAmount);
        // Entries stay in the list for the whole run, so an item with nothing for this employee is
        // passed over. Its hours are then left out of the hours sum as well.
        if (amount == 0) continue;
        const int64_t hours = figure(v.runHoursOrWages, v.empHoursOrWages);
        pen.left(50, NameOf(v));
        pen.right(400, Hours(hours));
        pen.right(r40, Money(amount), true, bold);
        hoursSum += hours;
        amountSum += amount;
        pen.down();
        overflow();
    }
    // A sum in bold with a rule above it from its left end to the edge.
    auto sum = [&](SmallInt edge, SmallInt ruleEnd, const Str255& s, bool endOfLine) {
        // The width is measured in bold because the sum is printed bold. With edge 400, width 45,
        // y 100 and line height 12, the rule runs from 355 to 400 at height 90.
        if (!textMode) {
            TextFace(bold);
            const SmallInt w = StringWidth(s);
            TextFace(normal);
            pen.rule(SmallInt(pen.y - pen.lineHeight + 2), SmallInt(edge - w), ruleEnd);
        }
        pen.right(edge, s, endOfLine, bold);
    };
    sum(400, 400, Hours(hoursSum), false);
    sum(r40, SmallInt(right - 20), Money(amountSum), true);
    pen.down();
    overflow();
    pen.down();

    // The deductions or the employer-paid items, each with its applicable
    // wages (and a social security deduction with its tips), then their sum.
    auto itemsOfKind = [&](Byte kind) {
        int64_t total = 0;
        for (const YTDVarRec& v : ZERUVUREPORTSII_YTDVARS) {
            if (v.kind != kind) continue;
            const int64_t amount = figure(v.runAmount, v.empAmount);
            if (amount == 0) continue;
            pen.left(50, NameOf(v));
            // In a Pascal string, byte 0 is the length, so key[1] is the kind mark.
            if (kind == ytdDeduction && v.key[1] == kMarkFica) pen.right(300, Money(figure(v.runTips, v.empTips)));
            pen.right(400, Money(figure(v.runHoursOrWages, v.empHoursOrWages)));
            pen.right(r40, Money(amount), true, bold);
            total += amount;
            pen.down();
            overflow();
        }
        sum(r40, SmallInt(right - 20), Money(total), true);
        pen.down();
        overflow();
    };

    // Deductions.
    pen.left(30, Str255("Deductions:"), false, italic);
    pen.right(300, Str255("App. Tips:"), false, italic);
    pen.right(400, Str255("App. Wages:"), false, italic);
    pen.right(r40, Str255("Amount:"), true, italic);
    pen.down();
    itemsOfKind(ytdDeduction);
    pen.down();
    overflow();

    // Employer-paid items.
    pen.left(30, Str255("Employer Paid:"), false, italic);
    pen.right(400, Str255("App. Wages:"), false, italic);
    pen.right(r40, Str255("Amount:"), true, italic);  // each item's name starts its own line
    pen.down();
    itemsOfKind(ytdEmployer);
    // Only the run's totals show a net; it is printed as it stands in ZERUVUREPORTSII_YTDTOTALNET,
    // not worked out from the sums above.
    if (final) {
        pen.down();
        pen.left(50, Str255("Net Pay"), false, bold);
        pen.right(r40, Money(ZERUVUREPORTSII_YTDTOTALNET), true);
    }
    y = pen.y;
}
