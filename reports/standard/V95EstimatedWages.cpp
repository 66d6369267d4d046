/*
 * Scales each listed employee's pay rate to a yearly wage and prints the results as a table with a
 * grand total, on numbered pages or as rows of a text file. Column positions are measured once in
 * the body font; the header, the rows and the total then go through one shared pen. Page and text
 * output make the same calls, and the pen's text flag turns off line advance, page breaks and
 * footers.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "reports/standard/PageFrame.h"
#include "reports/standard/ReportFrame.h"
#include "reports/standard/V95Reports.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"

namespace {
constexpr SmallInt kPayPeriodNames = 129;
constexpr const char* kTitle = "Estimated Annual Wage Report";
}  // namespace

namespace v95reports {
// Pay period 3 gives 26, so a salary of 1,000.00 a period becomes 26,000.00 a year. A number
// outside 1 to 9 gives 0, which makes the annual wage 0 instead of reading outside the table.
SmallInt AnnualFactor(SmallInt payPeriod) {
    static const SmallInt kFactors[] = {365, 52, 26, 24, 12, 10, 4, 2, 1};
    return payPeriod >= 1 && payPeriod <= 9 ? kFactors[payPeriod - 1] : SmallInt(0);
}
}  // namespace v95reports

void V95REPORTS_ESTIMATEDWAGESREPORT(WhereMode where, const FSSpec& list) {
    reportframe::Pen pen;
    pen.text = where == TextFile;
    if (pen.text && !reportutils::AskForTextReportFile(Str255("Wage Report"), pen.fileRef)) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    GrafPtr port = reportutils::NewReportDrawingPort();
    Rect r = CARBONSUPPORT_RETURNPRINTERPAGERECT();
    InsetRect(&r, 20, 20);
    SmallInt lh = pageframe::SetBodyFont();
    auto width = [](const char* s) { return StringWidth(Str255(s)); };
    SmallInt t[7] = {};
    t[1] = r.left;
    t[2] = SmallInt(t[1] + width("Mmmmmmmmmmmmmmmmmmmmmmmmmmmmmm") + 20);
    t[3] = SmallInt(t[2] + width("000-00-0000") + 20);
    t[4] = SmallInt(t[3] + width("Salary/") + 20);
    // t[5] and t[6] are right edges, so t[5] must leave room for both the pay period text and the
    // rate.
    t[5] = SmallInt(t[4] + width("Semi-Monthly") + width("000,000.00") + 20);
    t[6] = SmallInt(t[5] + width("000,000.00") + 20);
    SmallInt page = 0;
    // Text mode does not move the pen, so the file gets one header.
    auto down = [&](int n = 1) {
        if (!pen.text) pen.y = SmallInt(pen.y + n * lh);
    };
    auto header = [&] {
        ++page;
        pen.y = 15;
        lh = pageframe::SetBodyFont();
        pen.centred(Str255(kTitle), true);
        down();
        pen.centred(Str255("Printed on: ") + reportframe::Today(), true);
        down();
        pen.centred(GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().companyName) : Str255(), true);
        down(2);
        if (!pen.text) {
            pen.left(t[3], Str255("Salary/"));
            down();
        }
        pen.left(t[1], Str255("Employee Name"), false, underline);
        pen.left(t[2], Str255("SSN"), false, underline);
        pen.left(t[3], Str255(pen.text ? "Salary/Hourly" : "Hourly"), false, underline);
        pen.left(t[4], Str255("Pay Period"), false, underline);
        pen.right(t[5], Str255("Pay Rate"), false, underline);
        pen.right(t[6], Str255("Annual Wage"), true, underline);
        if (!pen.text) {
            const SmallInt y = pen.y;
            // The footer is drawn by moving the pen to the foot of the page and then putting it
            // back, so the rows carry on below the titles.
            pen.y = SmallInt(r.bottom - lh);
            pen.left(r.left, Str255(kTitle));
            pen.right(r.right, Str255("Page: ") + Str255(std::to_string(page)));
            pen.y = y;
        }
        down();
    };
    reportutils::StartReportPage();
    header();
    int64_t total = 0;
    pageframe::ForEachListEmployee(list, true, [&](const Str255&, const NewRecord& e) {
        const bool hourly = (e.flags >> efHourly) & 1;
        // An hourly rate is multiplied by 2080 whatever the pay period: 10.00 an hour gives
        // 20,800.00.
        const SmallInt factor = hourly ? SmallInt(2080) : v95reports::AnnualFactor(e.payPeriod);
        // A NaN would pass through the clamp below and make the cast to int64_t undefined, so a
        // rate that is not finite counts as 0.
        const double rate = std::isfinite(e.payRate) ? e.payRate : 0.0;
        // The wage in cents, kept within what a total can hold.
        const double cents = std::clamp(std::round(double(factor) * rate * 100.0), -9.0e15, 9.0e15);
        Str255 period, rateText, annual;
        if (e.payPeriod >= 1 && e.payPeriod <= 9) GetIndString(period, kPayPeriodNames, e.payPeriod);
        UTILITIES_REALTOSTRING(rate, rateText, 2);
        pen.left(t[1], Str255(e.name));
        pen.left(t[2], Str255(e.ssn));
        pen.left(t[3], Str255(hourly ? "Hourly" : "Salary"));
        pen.left(t[4], period);
        pen.right(t[5], rateText);
        pen.right(t[6], reportframe::Money(int64_t(cents)), true);
        // Holding the sum within half the int64_t range means that adding the next row, at most
        // 9.0e15, cannot overflow.
        total = std::clamp<int64_t>(total + int64_t(cents), INT64_MIN / 2, INT64_MAX / 2);
        down();
        // After this test the pen is at least three line heights above the bottom. The blank line
        // after the last row then puts the total at two, clear of the footer at one.
        if (!pen.text && pen.y > r.bottom - 3 * lh) {
            reportutils::EndReportPage();
            reportutils::StartReportPage();
            header();
        }
    });
    down();
    if (pen.text)
        for (int i = 0; i < 4; ++i) PutLine(Str255(), pen.fileRef, false);  // every row has six fields
    pen.right(t[5], Str255("Total"), false, bold);
    pen.right(t[6], reportframe::Money(total), true, bold);
    pageframe::FinishRun(where, port, saved, pen.fileRef);
}
