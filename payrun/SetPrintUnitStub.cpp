// Check stub columns: a detail-column field draws a whole table of the
// check's incomes, deductions or employer-paid contributions with totals.
#include <algorithm>
#include <cstdint>
#include <vector>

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

    // The deduction items withheld earlier in the year that this check does
    // not carry (Social Security past its wage base, say): each has its row,
    // 0.00 now and its year-to-date amount, so that the column shows every
    // item withheld this year.
    std::vector<RecInMemHndl> earlierOnly;
    if (deductions) {
        for (RecInMemHndl item = GLOBALVARIABLES_FIRSTWITHHOLDING; item; item = (**item).next) {
            if ((**item).ytdAmount == 0) continue;
            bool onCheck = false;
            for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h && !onCheck; h = (**h).next)
                onCheck = (**h).rec.kind == ytdDeduction && (**h).rec.item == (**item).rec.itemIndex;
            if (!onCheck) earlierOnly.push_back(item);
        }
    }

    // The column is laid out twice: first only measured, so that each number
    // column is as wide as its widest amount (a million or more never runs
    // into the column beside), then drawn.
    const int description = Width("this is a sample income item");
    const int wide = Width("999,999.99");
    int widths[4] = {incomes ? Width("999.99") : wide, wide, wide, wide};
    SmallInt c[4] = {};
    bool measuring = true;
    const auto place = [&] {
        int right = x + description;
        for (int k = 0; k < 4; ++k) {
            right += widths[k] + 5;
            c[k] = Add(right, 0);
        }
    };
    auto baseline = [&] { return SmallInt(std::clamp(y, -32768, 32767)); };
    // Text ending at the right edge of number column k (0 to 3).
    const auto right = [&](const Str255& text, int k) {
        if (measuring)
            widths[k] = std::max<int>(widths[k], StringWidth(text));
        else
            DrawRight(text, c[k], baseline());
    };
    const auto left = [&](const Str255& text) {
        if (!measuring) DrawAt(text, x, baseline());
    };
    // Faces change in both passes: a bold amount is measured bold.
    const auto face = [](Style style) { TextFace(style); };
    const int startY = y;

    for (int pass = 0; pass < 2; ++pass) {
        measuring = pass == 0;
        y = startY;
        place();
        if (headers) {
            // The headers stand over their columns: each ends at its column's right edge.
            face(normal);
            face(underline);
            left(Str255("Description"));
            if (incomes) {
                right(Str255("Rate"), 0);
                right(Str255("Hours"), 1);
                right(Str255("Current"), 2);
                right(Str255("YTD"), 3);
            } else {
                right(Str255("Current"), 0);
                right(Str255("YTD"), 1);
            }
            y += lineHeight + 4;
            face(normal);
        }

        int64_t currentTotal = 0, ytdHours = 0;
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
                left(Str255(line.title));
                right(Money(r.amount), 0);
                right(Money(int64_t(r.amount) + line.ytdAmount), 1);
                currentTotal += r.amount;
                y += lineHeight;
                continue;
            }
            if (!incomes) continue;
            ytdHours += TotalHours(r) + line.ytdHours;
            const bool noRate = SETPRINTUNIT_NOTHOURLYRATE(h);
            // A built-in pay line is named as on a queued check, wherever the check was made.
            left(r.kind == ytdGeneral ? printqueue::LineTitle(r.kind, r.item, false) : Str255(line.title));
            if (noRate)
                right(Money(r.amount), 0);
            else if (r.hours != 0)
                right(Money(RateOf(r.amount, r.hours)), 0);
            right(Hours(r.hours), 1);
            right(Money(r.amount), 2);
            const bool eic = r.kind == ytdGeneral && r.item == ytdCodeEICPayment;
            right(Money(TotalAmount(r) + (eic ? NEWTYPES_EICPAYMENTYTD : line.ytdAmount)), 3);
            y += lineHeight;
            // The second- and third-rate parts of the line, each on a row of its own.
            const struct {
                const char* title;
                LongInt hours, amount;
            } parts[] = {{"   Overtime", r.hours2, r.amount2}, {"   Double Overtime", r.hours3, r.amount3}};
            for (const auto& part : parts) {
                if (part.hours <= 0) continue;
                left(Str255(part.title));
                right(Money(noRate ? part.amount : RateOf(part.amount, part.hours)), 0);
                right(Hours(part.hours), 1);
                right(Money(part.amount), 2);
                y += lineHeight;
            }
        }
        for (RecInMemHndl item : earlierOnly) {
            left(Str255((**item).title));
            right(Money(0), 0);
            right(Money((**item).ytdAmount), 1);
            y += lineHeight;
        }

        // A blank row before the totals keeps them on the rows of the column
        // beside, so that the stub's incomes and deductions read across.
        y += lineHeight;
        const int64_t ytdGross = int64_t(NEWTYPES_YTDGROSS) + SETPRINTUNIT_GROSSPAY;
        const int64_t ytdNet = int64_t(NEWTYPES_YTDNET) + SETPRINTUNIT_NETPAY;
        if (incomes) {
            const bool stubTotals = StubTotalsOn();
            const LongInt allHours = SETPRINTUNIT_ALLHOURS();
            face(bold);
            left(Str255("Gross Pay"));
            face(normal);
            if (stubTotals && allHours != 0) right(Money(RateOf(SETPRINTUNIT_GROSSPAY, allHours)), 0);
            right(Hours(allHours), 1);
            right(Money(SETPRINTUNIT_GROSSPAY), 2);
            right(Money(ytdGross), 3);
            y += lineHeight;
            face(bold);
            left(Str255("Net Pay"));
            face(normal);
            right(Money(SETPRINTUNIT_NETPAY), 2);
            right(Money(ytdNet), 3);
            if (stubTotals) {
                y += lineHeight;
                face(bold);
                left(Str255("YTD Gross"));
                face(normal);
                if (ytdHours != 0) right(Money(RateOf(ytdGross, ytdHours)), 0);
                right(Hours(ytdHours), 1);
                right(Money(ytdGross), 3);
            }
        } else {
            // The deductions' year-to-date total is the year's: gross less net,
            // whatever lines this check carries.
            int64_t ytdTotal = ytdGross - ytdNet;
            if (!deductions) {
                ytdTotal = 0;
                for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next)
                    if ((**h).rec.kind == ownKind) ytdTotal += int64_t((**h).rec.amount) + (**h).ytdAmount;
            }
            face(bold);
            left(Str255("Totals"));
            right(Money(currentTotal), 0);
            right(Money(ytdTotal), 1);
        }
    }

    TextFont(savedFont);
    TextSize(savedSize);
    TextFace(savedFace);
}
