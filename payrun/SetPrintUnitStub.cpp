// Check stub columns: a detail-column field draws a whole table of the
// check's incomes, deductions or employer-paid contributions with totals.
#include <algorithm>
#include <cstdint>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "company/NewTypes.h"
#include "layout/TemplateFiles.h"
#include "payrun/CheckFormDrawing.h"
#include "payrun/CheckFormValues.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Fonts.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "storage/CarbonSupport.h"

namespace {

// Detail-column variables of class 4: incomes, deductions, employer-paid
// contributions, each with and without headers.
enum : LongInt {
    kIncomesWithHeaders = 14,
    kIncomes = 15,
    kDeductionsWithHeaders = 16,
    kDeductions = 17,
    kEmployerWithHeaders = 18,
    kEmployer = 19,
};

using checkform::Clamped;
using checkform::Hours;
using checkform::Money;
using checkform::RateOf;
using checkform::TotalAmount;
using checkform::TotalHours;

bool IsDeductionOrEmployer(const YTDRecord& r) { return r.kind == ytdDeduction || r.kind == ytdEmployer; }

// The stub-totals option of the printing preferences.
bool StubTotalsOn() {
    Handle h = GLOBALVARIABLES_THEDEFAULTS;
    if (!h || !*h || GetHandleSize(h) < Size(sizeof(DefaultBlock))) return false;
    return CARBONSUPPORT_BTST(TheDefaults().prefFlags2, pf2StubAverageRate);
}

// Draws text at the pen position (h, baseline).
void DrawAt(const Str255& text, SmallInt h, SmallInt baseline) {
    MoveTo(h, baseline);
    DrawString(text);
}
// Draws text so that it ends at the right edge.
void DrawRight(const Str255& text, SmallInt right, SmallInt baseline) {
    DrawAt(text, SmallInt(right - StringWidth(text)), baseline);
}

SmallInt Width(const char* text) { return StringWidth(Str255(text)); }
SmallInt Add(int a, int b) { return SmallInt(std::clamp(a + b, -32768, 32767)); }

}  // namespace

bool SETPRINTUNIT_NOTZERO(YTDRecInMemHndl line) { return line && *line && (**line).rec.amount != 0; }

bool SETPRINTUNIT_NOTHOURLYRATE(YTDRecInMemHndl line) {
    if (!line || !*line) return true;
    const YTDRecord r = (**line).rec;
    if (r.kind == ytdGeneral) {
        switch (r.item) {
        case ytdCodeRegular: {
            // The regular pay of an employee paid by the hour has a rate.
            Handle h = GLOBALVARIABLES_MAINBLOCK;
            if (!h || !*h || GetHandleSize(h) < Size(sizeof(NewRecord))) return true;
            return !CARBONSUPPORT_BTST((**TypedHandle<NewRecord>(h)).flags, efHourly);
        }
        case ytdCodeOvertime:
        case ytdCodeDoubleOvertime:
            return false;
        default:
            return true;
        }
    }
    return !checkform::PaidByHourOrUnit(r.typeWord);
}

LongInt SETPRINTUNIT_ALLHOURS() {
    int64_t hours = 0;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const YTDRecord& r = (**h).rec;
        if (!IsDeductionOrEmployer(r)) hours += TotalHours(r);
    }
    return Clamped(hours);
}

void SETPRINTUNIT_DRAWDETAILCOLUMN(TemplateHndl field, SmallInt verticalOffset) {
    if (!field || !*field) return;
    const TemplateRec rec = (**field).rec;
    const LongInt variable = rec.itemNumber;
    if (variable < kIncomesWithHeaders || variable > kEmployer) return;
    const bool incomes = variable == kIncomesWithHeaders || variable == kIncomes;
    const bool deductions = variable == kDeductionsWithHeaders || variable == kDeductions;
    const bool headers = variable == kIncomesWithHeaders || variable == kDeductionsWithHeaders ||
                         variable == kEmployerWithHeaders;
    const SmallInt ownKind = deductions ? ytdDeduction : ytdEmployer;

    GrafPtr port = nullptr;
    GetPort(&port);
    const SmallInt savedFont = port->txFont;
    const SmallInt savedSize = port->txSize;
    const Style savedFace = port->txFace;

    // The first baseline lies one line height (ascent and leading) below the
    // field's top; rows follow one another a whole line apart, descent
    // included, so that a row's descenders never touch the next row.
    const int firstLine = checkform::UseFieldFont(rec);
    FontInfo info{};
    GetFontInfo(&info);
    const int lineHeight = firstLine + info.descent;
    int y = rec.top + firstLine + verticalOffset;
    const SmallInt x = rec.left;

    // The right edges of the number columns.
    const int description = Width("this is a sample income item");
    const int wide = Width("999,999.99");
    const SmallInt c1 = Add(x, description + (incomes ? Width("999.99") : wide) + 5);
    const SmallInt c2 = Add(c1, wide + 5);
    const SmallInt c3 = Add(c2, wide + 5);
    const SmallInt c4 = Add(c3, wide + 5);
    auto baseline = [&] { return SmallInt(std::clamp(y, -32768, 32767)); };

    if (headers) {
        // The headers stand over their columns: each ends at its column's right edge.
        TextFace(normal);
        TextFace(underline);
        DrawAt(Str255("Description"), x, baseline());
        if (incomes) {
            DrawRight(Str255("Rate"), c1, baseline());
            DrawRight(Str255("Hours"), c2, baseline());
            DrawRight(Str255("Current"), c3, baseline());
            DrawRight(Str255("YTD"), c4, baseline());
        } else {
            DrawRight(Str255("Current"), c1, baseline());
            DrawRight(Str255("YTD"), c2, baseline());
        }
        y += lineHeight + 4;
        TextFace(normal);
    }

    int64_t currentTotal = 0, ytdTotal = 0, ytdHours = 0;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const YTDRecinMem line = **h;
        const YTDRecord& r = line.rec;
        // An income with nothing on this check still has its row when it was
        // paid earlier in the year (overtime on an earlier check, say), so
        // that the year-to-date rows add up to the year-to-date gross.
        const bool eicLine = r.kind == ytdGeneral && r.item == ytdCodeEICPayment;
        if (!IsDeductionOrEmployer(r) && !SETPRINTUNIT_NOTZERO(h) && TotalAmount(r) == 0 &&
            (eicLine ? NEWTYPES_EICPAYMENTYTD : line.ytdAmount) == 0)
            continue;
        if (IsDeductionOrEmployer(r)) {
            if (incomes || r.kind != ownKind) continue;
            DrawAt(Str255(line.title), x, baseline());
            DrawRight(Money(r.amount), c1, baseline());
            DrawRight(Money(int64_t(r.amount) + line.ytdAmount), c2, baseline());
            currentTotal += r.amount;
            ytdTotal += int64_t(r.amount) + line.ytdAmount;
            y += lineHeight;
            continue;
        }
        if (!incomes) continue;
        ytdHours += TotalHours(r) + line.ytdHours;
        const bool noRate = SETPRINTUNIT_NOTHOURLYRATE(h);
        // A built-in pay line is named as on a queued check, wherever the check was made.
        DrawAt(r.kind == ytdGeneral ? printqueue::LineTitle(r.kind, r.item, false) : Str255(line.title), x,
               baseline());
        if (noRate)
            DrawRight(Money(r.amount), c1, baseline());
        else if (r.hours != 0)
            DrawRight(Money(RateOf(r.amount, r.hours)), c1, baseline());
        DrawRight(Hours(r.hours), c2, baseline());
        DrawRight(Money(r.amount), c3, baseline());
        const bool eic = r.kind == ytdGeneral && r.item == ytdCodeEICPayment;
        DrawRight(Money(TotalAmount(r) + (eic ? NEWTYPES_EICPAYMENTYTD : line.ytdAmount)), c4, baseline());
        y += lineHeight;
        // The second- and third-rate parts of the line, each on a row of its own.
        const struct {
            const char* title;
            LongInt hours, amount;
        } parts[] = {{"   Overtime", r.hours2, r.amount2}, {"   Double Overtime", r.hours3, r.amount3}};
        for (const auto& part : parts) {
            if (part.hours <= 0) continue;
            DrawAt(Str255(part.title), x, baseline());
            DrawRight(Money(noRate ? part.amount : RateOf(part.amount, part.hours)), c1, baseline());
            DrawRight(Hours(part.hours), c2, baseline());
            DrawRight(Money(part.amount), c3, baseline());
            y += lineHeight;
        }
    }

    // A blank row before the totals keeps them on the rows of the column
    // beside, so that the stub's incomes and deductions read across.
    y += lineHeight;
    if (incomes) {
        const bool stubTotals = StubTotalsOn();
        const LongInt allHours = SETPRINTUNIT_ALLHOURS();
        const int64_t ytdGross = int64_t(NEWTYPES_YTDGROSS) + SETPRINTUNIT_GROSSPAY;
        TextFace(bold);
        DrawAt(Str255("Gross Pay"), x, baseline());
        TextFace(normal);
        if (stubTotals && allHours != 0) DrawRight(Money(RateOf(SETPRINTUNIT_GROSSPAY, allHours)), c1, baseline());
        DrawRight(Hours(allHours), c2, baseline());
        DrawRight(Money(SETPRINTUNIT_GROSSPAY), c3, baseline());
        DrawRight(Money(ytdGross), c4, baseline());
        y += lineHeight;
        TextFace(bold);
        DrawAt(Str255("Net Pay"), x, baseline());
        TextFace(normal);
        DrawRight(Money(SETPRINTUNIT_NETPAY), c3, baseline());
        DrawRight(Money(int64_t(NEWTYPES_YTDNET) + SETPRINTUNIT_NETPAY), c4, baseline());
        if (stubTotals) {
            y += lineHeight;
            TextFace(bold);
            DrawAt(Str255("YTD Gross"), x, baseline());
            TextFace(normal);
            if (ytdHours != 0) DrawRight(Money(RateOf(ytdGross, ytdHours)), c1, baseline());
            DrawRight(Hours(ytdHours), c2, baseline());
            DrawRight(Money(ytdGross), c4, baseline());
        }
    } else {
        TextFace(bold);
        DrawAt(Str255("Totals"), x, baseline());
        DrawRight(Money(currentTotal), c1, baseline());
        DrawRight(Money(ytdTotal), c2, baseline());
    }

    TextFont(savedFont);
    TextSize(savedSize);
    TextFace(savedFace);
}
