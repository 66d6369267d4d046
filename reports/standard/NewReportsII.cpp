/*
 * Prints a personal data summary for the employees of a list, either as a table of one line each
 * or as one page each. The entry point sets up the port, font, pen and column positions, then
 * walks the list. For each name it reads the employee file afresh into a master record and three
 * withholding slots (federal, state, local) and passes them to one of two local drawing routines.
 * These share the pen, so each leaves it where the next line belongs. The last page is still open
 * when the run is handed to the finishing call.
 */
#include "reports/standard/NewReportsII.h"

#include <string>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/standard/PageFrame.h"
#include "reports/standard/ReportFrame.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kFilingStatusNames = 128;
constexpr SmallInt kPayPeriodNames = 129;

// With found still false, the table prints "None found" and the page form "Tax not assigned"
// instead of zeros.
struct Withholding {
    bool found = false;
    SmallInt claims = 0;
    double extra = 0;
};

// The employee's record and the withholding of his federal, state and local
// income-tax deductions (the last of each in the file).
bool ReadEmployee(const Str255& name, NewRecord& e, Withholding (&w)[3]) {
    SmallInt ref = 0;
    if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], name, fsRdPerm, &ref) != noErr) return false;
    LongInt count = sizeof e;
    const bool ok = PAYROLLVARIABLES_ADJREAD(ref, &count, &e, Str255("NewRecord")) == noErr;
    for (;;) {
        OtherRecord o{};
        count = sizeof o;
        // A failed master read also leaves through this break, so the file is closed below. A read
        // error or a short record ends the list of items.
        if (!ok || PAYROLLVARIABLES_ADJREAD(ref, &count, &o, Str255("OtherRecord")) != noErr || count != LongInt(sizeof o))
            break;
        if (o.kind != ytdDeduction) continue;
        // The three tests are independent: a deduction that answers to two levels fills both
        // slots.
        const bool levels[3] = {BITCHECKER_DEDISFEDERAL(o.typeWord), BITCHECKER_DEDISSTATE(o.typeWord),
                                BITCHECKER_DEDISLOCAL(o.typeWord)};
        for (int i = 0; i < 3; ++i)
            if (levels[i]) w[i] = {true, o.claims, o.extra};
    }
    FSClose(ref);
    return ok;
}

// String lists count from 1, so an index of zero or below gives an empty string.
Str255 Entry(SmallInt list, SmallInt index) {
    Str255 s;
    if (index > 0) GetIndString(s, list, index);
    return s;
}

Str255 Real(double value) {
    Str255 s;
    UTILITIES_REALTOSTRING(value, s, 2);
    return s;
}

// Zero stands for no date and prints as blank.
Str255 DateOrEmpty(LongWord date) { return date == 0 ? Str255() : reportframe::ShortDate(date); }

}  // namespace

void NEWREPORTSII_PERSONALDATA(WhereMode where, const FSSpec& listFile, bool tableForm) {
    reportframe::Pen pen;
    pen.text = where == TextFile;
    // Asked before the port is made, so a cancel returns with nothing to release.
    if (pen.text && !reportutils::AskForTextReportFile(Str255("Personal Data Summary"), pen.fileRef)) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    GrafPtr port = reportutils::NewReportDrawingPort();
    const SmallInt bottom = SmallInt(reportframe::PrinterPageBottom() - 80);
    reportutils::StartReportPage();
    pen.lineHeight = reportframe::SetReportFont(pen.text);
    pen.y = 15;
    const SmallInt right = reportframe::PageRight();
    SmallInt page = 1;

    // The table's columns.
    auto w = [](const char* s) { return StringWidth(Str255(s)); };
    // The widths are measured in the current font, so the font must be set before this. Each
    // column is as wide as a sample string plus a gap; x[10] is no column but the right end of the
    // last one.
    SmallInt x[11] = {};
    x[0] = 15;
    x[1] = SmallInt(x[0] + w("Mmmmmmmmmmm Mmmmmmmmmmm") + 5);
    x[2] = SmallInt(x[1] + w("222-22-2222") + 5);
    x[3] = SmallInt(x[2] + w("Married, Filing Sep.") + 5);
    x[4] = SmallInt(x[3] + w("Semimonthly") + 5);
    x[5] = SmallInt(x[4] + w("Claims") + 5);
    x[6] = SmallInt(x[5] + w("Extra With.") + 10);
    x[7] = SmallInt(x[6] + w("Claims") + 5);
    x[8] = SmallInt(x[7] + w("Extra With.") + 10);
    x[9] = SmallInt(x[8] + w("Claims") + 5);
    x[10] = SmallInt(x[9] + w("Extra With."));
    // Where each group's Claims column starts, plus the end of the table, so that group g spans
    // claimsAt[g] to claimsAt[g + 1].
    const SmallInt claimsAt[4] = {x[4], x[6], x[8], x[10]};
    auto tableHeader = [&] {
        pen.centred(Str255("Personal Data Summary"), true);
        pen.down(2);
        const char* groups[] = {"Federal", "State", "Local"};
        for (int g = 0; g < 3; ++g) {
            const SmallInt c = claimsAt[g], n = claimsAt[g + 1];
            // Centres the group name over its two columns, a little to the left. With c = 300 and
            // n = 420 the federal centre is 300 + 105 / 2 = 352.
            pen.left(SmallInt(c + (n - c - (g == 0 ? 15 : 10)) / 2 - w(groups[g]) / 2), Str255(groups[g]), g == 2);
        }
        pen.down();
        const char* titles[] = {"Name", "SSN", "Marital Status", "Pay Period", "Claims", "Extra With.",
                                "Claims", "Extra With.", "Claims", "Extra With."};
        for (int i = 0; i < 10; ++i) pen.left(x[i], Str255(titles[i]), i == 9, underline);
        pen.down();
    };
    auto tableLine = [&](const NewRecord& e, const Withholding (&wh)[3]) {
        pen.left(x[0], Str255(e.name));
        pen.left(x[1], Str255(e.ssn));
        pen.left(x[2], Entry(kFilingStatusNames, e.filingStatus));
        pen.left(x[3], Entry(kPayPeriodNames, e.payPeriod));
        for (int g = 0; g < 3; ++g) {
            const SmallInt c = claimsAt[g], n = claimsAt[g + 1];
            if (wh[g].found) {
                // x[5 + 2 * g] is the start of the group's Extra With. column (x[5], x[7], x[9]);
                // the claims end 20 short of it.
                pen.right(SmallInt(x[5 + 2 * g] - 20), Str255(std::to_string(wh[g].claims)));
                pen.right(SmallInt(n - 20), Real(wh[g].extra), g == 2);
            } else {
                const Str255 none("None found");
                pen.left(SmallInt(c + (n - c - 15) / 2 - StringWidth(none) / 2), none);
                // A found group writes two fields to a text file, so this one needs a second as
                // well to keep later columns in place.
                if (pen.text) PutLine(g == 0 ? Str255() : none, pen.fileRef, g == 2);
            }
        }
        pen.down();
        // Tested after the line is drawn, so the bottom limit must leave room for one more line.
        if (pen.y > bottom) {
            reportutils::EndReportPage();
            reportutils::StartReportPage();
            pen.lineHeight = reportframe::SetReportFont(pen.text);
            pen.y = 15;
            tableHeader();
        }
    };
    auto employeePage = [&](const Str255& fileName, const NewRecord& e, const Withholding (&wh)[3]) {
        pen.y = 15;
        // Labels end 10 left of this position and values start 10 right of it: with right = 540,
        // at 170 and 190.
        const SmallInt middle = SmallInt(right / 3);
        auto pair = [&](const char* label, const Str255& value) {
            pen.right(SmallInt(middle - 10), Str255(label));
            pen.left(SmallInt(middle + 10), value, true);
        };
        pen.centred(Str255("Personal Data Summary"), true);
        pen.down();
        pen.centred(Str255("Reporting on: ") + fileName, true);
        pen.down();
        pen.centred(Str255("Printed on ") + reportframe::Today());
        if (pen.text)
            pen.endLine();
        else
            pen.right(SmallInt(right - 40), Str255("Page ") + Str255(std::to_string(page)));
        pen.down();
        pen.rule(SmallInt(pen.y - 5), 20, SmallInt(right - 20));
        pen.endLine();
        pen.down();
        pen.left(20, Str255(e.name));
        pen.right(SmallInt(right - 40), Str255("SSN:  ") + Str255(e.ssn), true);
        pen.down();
        pen.left(20, Str255(e.street));
        if (!e.idNumber.empty())
            pen.right(SmallInt(right - 40), Str255("ID #:  ") + Str255(e.idNumber), true);
        else
            pen.endLine();
        pen.down();
        pen.left(20, Str255(e.city) + Str255(", ") + Str255(e.state) + Str255("  ") + Str255(e.zip), true);
        pen.down(2);
        pair("Phone Number:", Str255(e.phone));
        pen.down();
        pair("Contact:", Str255(e.contact));
        pen.down();
        pair("Contact Phone:", Str255(e.contactPhone));
        pen.down(2);
        pair("Hired on:", DateOrEmpty(e.hireDate));
        // The flag decides, not the date: a termination date without the flag is not printed.
        if ((e.flags >> efTerminated) & 1) {
            pen.down();
            pair("Terminated on:", DateOrEmpty(e.termDate));
        }
        pen.down();
        pair("Birthday:", DateOrEmpty(e.birthDate));
        pen.down(2);
        pair("Marital Status:", Entry(kFilingStatusNames, e.filingStatus));
        pen.down();
        pair("Pay Period:", Entry(kPayPeriodNames, e.payPeriod));
        pen.down(2);
        // An empty first field in a text file puts the two headings above the values, not above
        // the labels.
        if (pen.text) PutLine(Str255(), pen.fileRef, false);
        pen.left(SmallInt(middle + 10), Str255("Claims:"), false, underline);
        pen.left(SmallInt(middle + 10 + w("Claims:") + 20), Str255("Extra Withholding:"), true, underline);
        pen.down();
        const char* labels[] = {"Federal:", "State:", "Local:"};
        for (int g = 0; g < 3; ++g) {
            pen.right(SmallInt(middle - 10), Str255(labels[g]));
            if (wh[g].found) {
                pen.right(SmallInt(middle + 10 + w("Claims")), Str255(std::to_string(wh[g].claims)));
                // Ends under the last letter of the Extra Withholding heading, which starts 20
                // after the Claims heading.
                pen.right(SmallInt(middle + 30 + w("Claims") + w("Extra Withholding")), Real(wh[g].extra), true);
            } else {
                pen.left(SmallInt(middle + 10), Str255("Tax not assigned"), true);
            }
            pen.down();
        }
    };

    if (tableForm) tableHeader();
    bool first = true;
    pageframe::ForEachListEmployee(listFile, true, [&](const Str255& name, const NewRecord&) {
        NewRecord e{};
        // Fresh for each employee; otherwise a tax found for the one before would show for one who
        // has none.
        Withholding wh[3];
        // The record the list walk supplies is ignored, as the withholding items have to be read
        // from the file too. An unreadable employee is skipped before any page break, so he leaves
        // no blank page and takes no page number.
        if (!ReadEmployee(name, e, wh)) return;
        if (tableForm) {
            tableLine(e, wh);
            return;
        }
        // One page per employee, none after the last.
        if (!first) {
            reportutils::EndReportPage();
            reportutils::StartReportPage();
            pen.lineHeight = reportframe::SetReportFont(pen.text);
            // Must be raised before employeePage is called, which prints it in the heading.
            ++page;
        }
        first = false;
        employeePage(name, e, wh);
    });
    pageframe::FinishRun(where, port, saved, pen.fileRef);
}
