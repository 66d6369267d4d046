// The payroll items report: the items assigned in the view of the Payroll
// Items tab, in three sections (incomes, deductions, employer-paid items),
// each item with its type, method, limit, shelter and linked account. Rows
// that do not fit on a page continue on the next one under the section's
// titles again.
#include <string>

#include "app/GlobalVariables.h"
#include "items/BitChecker.h"
#include "items/V11VEAssign.h"
#include "items/V11VEAssistant.h"
#include "items/V11VEAssistantTab.h"
#include "platform/Lists.h"
#include "platform/QuickDraw.h"
#include "reports/framework/ReportUtils.h"
#include "reports/standard/ReportFrame.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"

namespace {

struct Columns {
    SmallInt x[6];
};

Columns FigureColumns() {
    Columns c{};
    c.x[0] = 20;
    const char* samples[] = {"1999 Federal Withholding", "State Tax", "Federal Tax Code Module", "100,000 / year",
                             "100,000"};
    for (int i = 1; i < 6; ++i) c.x[i] = SmallInt(c.x[i - 1] + 20 + StringWidth(Str255(samples[i - 1])));
    return c;
}

Str255 Shortened(Str255 text, SmallInt left, SmallInt right) {
    UTILITIES_SHRINKSTRINGFIXED(text, left, right);
    TextFace(normal);
    return text;
}

// The left edge that centres text between a and b.
SmallInt CentredIn(SmallInt a, SmallInt b, const Str255& text) {
    return SmallInt(a + (b - a) / 2 - StringWidth(text) / 2);
}

// The second header line: the view.
Str255 ViewText() {
    if (V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES) return Str255("Employee List Settings");
    Cell cell{0, 0};
    if (GLOBALVARIABLES_EZEMPLIST && LGetSelect(true, &cell, GLOBALVARIABLES_EZEMPLIST)) {
        Str255 text;
        SmallInt length = 255;
        char buffer[256] = {};
        LGetCell(buffer, &length, cell, GLOBALVARIABLES_EZEMPLIST);
        text = Str255::fromBytes(std::string_view(buffer, std::size_t(length)));
        return text;
    }
    return Str255();
}

class Report {
public:
    explicit Report(WhereMode where, SmallInt fileRef) {
        pen_.text = where == TextFile;
        pen_.fileRef = fileRef;
        pen_.lineHeight = reportframe::SetReportFont(false);
        lineHeight_ = pen_.lineHeight;
        if (pen_.text) pen_.lineHeight = 0;
        columns_ = FigureColumns();
        bottom_ = SmallInt(reportframe::PrinterPageBottom() - CARBONSUPPORT_RETURNPRINTERPAGERECTTOP() - 20);
    }

    void run() {
        startPage();
        section(kItemIncome, "Income Sources", GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME);
        section(kItemDeduction, "Deductions", GLOBALVARIABLES_EDITVARIABLEFIRSTWITH);
        section(kItemEmployer, "Employer Paid", GLOBALVARIABLES_EDITVARIABLEFIRSTCONT);
        if (!pen_.text) reportutils::EndReportPage();
    }

private:
    reportframe::Pen pen_;
    SmallInt lineHeight_ = 0;
    Columns columns_{};
    SmallInt bottom_ = 0;

    SmallInt x(int i) const { return columns_.x[i]; }
    void down(int lines = 1) { pen_.y = SmallInt(pen_.y + lines * lineHeight_); }

    void startPage() {
        if (!pen_.text) reportutils::StartReportPage();
        reportframe::SetReportFont(false);
        pen_.y = 20;
        pen_.centred(Str255("Payroll Items Report"), true);
        down();
        pen_.centred(ViewText(), true);
        down(2);
    }
    // A new page when the next lines would pass the bottom.
    bool breakPage(int lines = 1) {
        if (pen_.text || pen_.y + lines * lineHeight_ <= bottom_) return false;
        reportutils::EndReportPage();
        startPage();
        return true;
    }

    void titles(SmallInt kind, const char* title) {
        pen_.left(x(0), Str255(title), true, bold);
        down();
        const bool deductions = kind == kItemDeduction;
        pen_.left(x(0), Str255("Title"), false, underline);
        pen_.left(x(1), Str255("Type"), false, underline);
        pen_.left(x(2), Str255("Method"), false, underline);
        if (kind == kItemIncome) {
            pen_.left(x(3), Str255("Link"), true, underline);
        } else {
            pen_.left(x(3), Str255("Upper Limit"), false, underline);
            if (deductions) pen_.left(x(4), Str255("Sheltered"), false, underline);
            pen_.left(deductions ? x(5) : x(4), Str255("Link"), true, underline);
        }
        down();
    }

    void section(SmallInt kind, const char* title, VERecInMemHndl head) {
        bool drawn = false;
        for (VERecInMemHndl e = head; e; e = (**e).next) {
            if (!(**e).assigned) continue;
            // A section's titles never stand alone at the foot of a page.
            if (breakPage(drawn ? 1 : 3) || !drawn) titles(kind, title);
            drawn = true;
            row(kind, e);
            down();
        }
        if (drawn) down();
    }

    void row(SmallInt kind, VERecInMemHndl e) {
        const Str255 title((**e).title);
        pen_.left(x(0), kind == kItemIncome && !pen_.text ? Shortened(title, x(0), x(1)) : title);
        pen_.left(x(1), V11VEASSISTANT_RETURNTYPENAME(e));
        bool showAmount = false;
        const Str255 method = V11VEASSISTANT_RETURNCALCMETHOD(e, nullptr, showAmount);
        if (showAmount) {
            Str255 amount;
            UTILITIES_REALTOSTRING((**e).amount, amount, 5);
            // Normal, look-up table, code and per-hour amounts are no percentages.
            const LongInt word = (**e).methodWord;
            const bool percent = !CARBONSUPPORT_BTST(word, 10) && !CARBONSUPPORT_BTST(word, 14) &&
                                 !CARBONSUPPORT_BTST(word, 15) && !CARBONSUPPORT_BTST(word, 16);
            if (percent) amount.append("%");
            pen_.right(SmallInt(x(3) - 10), amount);
        }
        const bool last = kind == kItemIncome;
        if (kind == kItemIncome) {
            pen_.left(SmallInt(x(2) + 5), pen_.text ? method : Shortened(method, SmallInt(x(2) + 5), x(3)));
            pen_.left(SmallInt(x(3) + 5), Str255((**e).linkedAccount), last);
            return;
        }
        pen_.left(SmallInt(x(2) + 5), pen_.text ? method : Shortened(method, SmallInt(x(2) + 5), x(3)));
        const Str255 limit = V11VEASSISTANT_RETURNUPPERLIMIT(e, nullptr);
        if (!limit.empty())
            pen_.left(SmallInt(x(3) + 5), pen_.text ? limit : Shortened(limit, SmallInt(x(3) + 5), x(4)));
        else
            pen_.left(CentredIn(x(3), x(4), Str255("--")), Str255("--"));
        if (kind == kItemDeduction) {
            const Str255 sheltered = V11VEASSISTANT_RETURNEXEMPTSTRING(e, nullptr);
            pen_.left(CentredIn(x(4), x(5), sheltered), sheltered);
            pen_.left(SmallInt(x(5) + 5), Str255((**e).linkedAccount), true);
        } else {
            pen_.left(SmallInt(x(4) + 5), Str255((**e).linkedAccount), true);
        }
    }
};

}  // namespace

void V11VEASSISTANT_GENERATEVEREPORT(WhereMode where) {
    SmallInt fileRef = 0;
    if (where == TextFile && !reportutils::AskForTextReportFile(Str255("Payroll Items Report"), fileRef)) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    GrafPtr port = reportutils::NewReportDrawingPort();
    Report(where, fileRef).run();
    reportutils::DisposeReportDrawingPort(port);
    SetPort(saved);
    InitCursor();
    bool nextEmployee = false;
    reportutils::DeliverReport(where, nextEmployee, fileRef);
    reportutils::DisposePreviewChain();
    SetPort(saved);
}

void V11VEASSISTANT_GENERATEVEREPORT() { V11VEASSISTANT_GENERATEVEREPORT(Screen); }
