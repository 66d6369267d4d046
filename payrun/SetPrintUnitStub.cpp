// Check stub columns: a detail-column field draws a whole table of the
// check's incomes, deductions or employer-paid contributions with totals.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <utility>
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
#include "payrun/StubBooks.h"
#include "platform/Fonts.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"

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

// The smallest text size a stub column is drawn in.
constexpr SmallInt kSmallestStubSize = 5;

// How far right a detail column of `height` points may reach: to a gap
// before the nearest field of the loaded layout that stands to its right on
// its rows (same band); no limit when none does.
int RightEdgeOfRoom(TemplateHndl field, int height) {
    const TemplateRec& own = (**field).rec;
    int edge = std::numeric_limits<int>::max();
    for (TemplateHndl f = GLOBALVARIABLES_FIRSTTEMPLATE; f; f = (**f).next) {
        if (f == field) continue;
        const TemplateRec& other = (**f).rec;
        if (other.band != own.band || other.left <= own.left) continue;
        if (other.top + other.fontSize < own.top || other.top >= own.top + height) continue;
        edge = std::min(edge, int(other.left) - 5);
    }
    return edge;
}
SmallInt Add(int a, int b) { return SmallInt(std::clamp(a + b, -32768, 32767)); }

// Whether a pay line shows its amount in the rate column (it has no rate):
// every line but the regular pay of an employee paid by the hour, overtime,
// and an income paid by the hour or unit.
bool NoRateOf(const YTDRecord& r) {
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

}  // namespace

bool SETPRINTUNIT_NOTZERO(YTDRecInMemHndl line) { return line && *line && (**line).rec.amount != 0; }

bool SETPRINTUNIT_NOTHOURLYRATE(YTDRecInMemHndl line) { return !line || !*line || NoRateOf((**line).rec); }

LongInt SETPRINTUNIT_ALLHOURS() {
    int64_t hours = 0;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const YTDRecord& r = (**h).rec;
        if (!IsDeductionOrEmployer(r)) hours += TotalHours(r);
    }
    return Clamped(hours);
}

namespace setprintunit {

namespace {

// A check line of the column: on the check, or an item of the year's books
// that the check does not carry.
struct ColumnLine {
    YTDRecord rec{};
    Str255 title;
    int64_t ytdAmount = 0;
    int64_t ytdHours = 0;
    bool onCheck = false;
    YTDRecInMemHndl line = nullptr;  // the check's line, when on the check
};

bool InColumn(SmallInt kind, bool incomes, SmallInt ownKind) {
    const bool deductionOrEmployer = kind == ytdDeduction || kind == ytdEmployer;
    return incomes ? !deductionOrEmployer : kind == ownKind;
}

// The year's figures of each line of the books before this check: the
// posted checks of the employee's pay history in the check's year (a
// reprinted check: those dated before it, as its own lines' figures are).
struct BookLine {
    int64_t ytdAmount = 0;
    int64_t ytdHours = 0;
    LongInt typeWord = 0;
    LongInt empFlags = 0;
};
using BookLines = std::map<std::pair<SmallInt, SmallInt>, BookLine>;

// The books read for the form being drawn (BooksOfOneForm), once.
struct FormBooks {
    int depth = 0;
    std::optional<BookLines> lines;
};
FormBooks& TheFormBooks() {
    static FormBooks books;
    return books;
}

BookLines ReadYearLinesOfTheBooks() {
    BookLines lines;
    const Str255 employee(GLOBALVARIABLES_G_CURRENTFILENAME);
    if (employee.empty()) return lines;
    const LongInt folder = GLOBALVARIABLES_MAINVREFNUM != 0 ? GLOBALVARIABLES_MAINVREFNUM : GLOBALVARIABLES_ALTVREFS[1];
    const bool reprint = GLOBALVARIABLES_IMREPRINTINGACHECK;
    for (const PostedCheck& check : ReadPayHistory(employee, folder)) {
        const LongWord date = check.index.postingDate;
        const bool counts = reprint ? date < GLOBALVARIABLES_TODAYSDATE2 &&
                                          utilities::DateInSameYear(date, GLOBALVARIABLES_TODAYSDATE)
                                    : UTILITIES_DATEINYTD(date);
        if (!counts) continue;
        for (const YTDRecord& row : check.rows) {
            BookLine& line = lines[{row.kind, row.item}];
            line.ytdAmount += TotalAmount(row);
            line.ytdHours += TotalHours(row);
            line.typeWord = row.typeWord;
            line.empFlags = row.empFlags;
        }
    }
    return lines;
}

const BookLines& YearLinesOfTheBooks(BookLines& outsideAForm) {
    FormBooks& form = TheFormBooks();
    if (form.depth == 0) return outsideAForm = ReadYearLinesOfTheBooks();
    if (!form.lines) form.lines = ReadYearLinesOfTheBooks();
    return *form.lines;
}

// The lines of the column: the check's, in their order, then each item of
// the year's books that the check does not carry (Social Security past its
// wage base, overtime paid on an earlier check), 0.00 now, so that the
// column shows every item of the year and its rows add up to the year's
// totals however the check came to be printed.
std::vector<ColumnLine> LinesOfColumn(bool incomes, SmallInt ownKind) {
    std::vector<ColumnLine> lines;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const YTDRecinMem& l = **h;
        // A line with nothing on this check (no amount, quantity or wages:
        // one that posting does not store) is an item the check does not
        // carry, as a queued check leaves it out.
        if (!InColumn(l.rec.kind, incomes, ownKind) || !RowIsStored(l.rec)) continue;
        const bool eic = l.rec.kind == ytdGeneral && l.rec.item == ytdCodeEICPayment;
        ColumnLine c;
        c.rec = l.rec;
        c.title = l.rec.kind == ytdGeneral ? printqueue::LineTitle(l.rec.kind, l.rec.item, false) : Str255(l.title);
        c.ytdAmount = eic ? NEWTYPES_EICPAYMENTYTD : l.ytdAmount;
        c.ytdHours = l.ytdHours;
        c.onCheck = true;
        c.line = h;
        lines.push_back(std::move(c));
    }
    BookLines read;
    for (const auto& [key, book] : YearLinesOfTheBooks(read)) {
        const SmallInt kind = key.first, item = key.second;
        if (!InColumn(kind, incomes, ownKind) || book.ytdAmount == 0) continue;
        const bool carried = std::any_of(lines.begin(), lines.end(), [&](const ColumnLine& c) {
            return c.onCheck && c.rec.kind == kind && c.rec.item == item;
        });
        if (carried) continue;
        ColumnLine c;
        c.rec.kind = kind;
        c.rec.item = item;
        c.rec.typeWord = book.typeWord;
        c.rec.empFlags = book.empFlags;
        c.title = printqueue::LineTitle(kind, item, false);
        c.ytdAmount = book.ytdAmount;
        c.ytdHours = book.ytdHours;
        lines.push_back(std::move(c));
    }
    return lines;
}

}  // namespace

BooksOfOneForm::BooksOfOneForm() { ++TheFormBooks().depth; }
BooksOfOneForm::~BooksOfOneForm() {
    if (--TheFormBooks().depth == 0) TheFormBooks().lines.reset();
}

std::vector<StubRow> StubColumnRows(LongInt variable) {
    std::vector<StubRow> rows;
    if (variable < kIncomesWithHeaders || variable > kEmployer) return rows;
    const bool incomes = variable == kIncomesWithHeaders || variable == kIncomes;
    const bool deductions = variable == kDeductionsWithHeaders || variable == kDeductions;
    const bool headers = variable == kIncomesWithHeaders || variable == kDeductionsWithHeaders ||
                         variable == kEmployerWithHeaders;
    const SmallInt ownKind = deductions ? ytdDeduction : ytdEmployer;
    const auto row = [&rows](std::initializer_list<StubCell> cells, int spaceAfter = 0) {
        rows.push_back(StubRow{std::vector<StubCell>(cells), spaceAfter});
    };

    if (headers) {
        // The headers stand over their columns: each ends at its column's right edge.
        if (incomes)
            row({{-1, Str255("Description"), underline},
                 {0, Str255("Rate"), underline},
                 {1, Str255("Hours"), underline},
                 {2, Str255("Current"), underline},
                 {3, Str255("YTD"), underline}},
                4);
        else
            row({{-1, Str255("Description"), underline}, {0, Str255("Current"), underline}, {1, Str255("YTD"), underline}},
                4);
    }

    int64_t currentTotal = 0, ytdHours = 0, ownYTDTotal = 0;
    for (const ColumnLine& c : LinesOfColumn(incomes, ownKind)) {
        const YTDRecord& r = c.rec;
        if (!incomes) {
            row({{-1, c.title, normal}, {0, Money(r.amount), normal}, {1, Money(int64_t(r.amount) + c.ytdAmount), normal}});
            currentTotal += r.amount;
            ownYTDTotal += int64_t(r.amount) + c.ytdAmount;
            continue;
        }
        // An income with nothing on this check has its row only when it was
        // paid earlier in the year.
        if (TotalAmount(r) == 0 && r.amount == 0 && c.ytdAmount == 0) continue;
        ytdHours += TotalHours(r) + c.ytdHours;
        const bool noRate = NoRateOf(r);
        StubRow line{{{-1, c.title, normal}}, 0};
        if (noRate)
            line.cells.push_back({0, Money(r.amount), normal});
        else if (r.hours != 0)
            line.cells.push_back({0, Money(RateOf(r.amount, r.hours)), normal});
        line.cells.push_back({1, Hours(r.hours), normal});
        line.cells.push_back({2, Money(r.amount), normal});
        line.cells.push_back({3, Money(TotalAmount(r) + c.ytdAmount), normal});
        rows.push_back(std::move(line));
        // The second- and third-rate parts of the line, each on a row of its own.
        const struct {
            const char* title;
            LongInt hours, amount;
        } parts[] = {{"   Overtime", r.hours2, r.amount2}, {"   Double Overtime", r.hours3, r.amount3}};
        for (const auto& part : parts) {
            if (part.hours <= 0) continue;
            row({{-1, Str255(part.title), normal},
                 {0, Money(noRate ? part.amount : RateOf(part.amount, part.hours)), normal},
                 {1, Hours(part.hours), normal},
                 {2, Money(part.amount), normal}});
        }
    }

    // A blank row before the totals keeps them on the rows of the column
    // beside, so that the stub's incomes and deductions read across.
    row({});
    const int64_t ytdGross = int64_t(NEWTYPES_YTDGROSS) + SETPRINTUNIT_GROSSPAY;
    const int64_t ytdNet = int64_t(NEWTYPES_YTDNET) + SETPRINTUNIT_NETPAY;
    if (incomes) {
        const bool stubTotals = StubTotalsOn();
        const LongInt allHours = SETPRINTUNIT_ALLHOURS();
        StubRow gross{{{-1, Str255("Gross Pay"), bold}}, 0};
        if (stubTotals && allHours != 0) gross.cells.push_back({0, Money(RateOf(SETPRINTUNIT_GROSSPAY, allHours)), normal});
        gross.cells.push_back({1, Hours(allHours), normal});
        gross.cells.push_back({2, Money(SETPRINTUNIT_GROSSPAY), normal});
        gross.cells.push_back({3, Money(ytdGross), normal});
        rows.push_back(std::move(gross));
        row({{-1, Str255("Net Pay"), bold}, {2, Money(SETPRINTUNIT_NETPAY), normal}, {3, Money(ytdNet), normal}});
        if (stubTotals) {
            StubRow year{{{-1, Str255("YTD Gross"), bold}}, 0};
            if (ytdHours != 0) year.cells.push_back({0, Money(RateOf(ytdGross, ytdHours)), normal});
            year.cells.push_back({1, Hours(ytdHours), normal});
            year.cells.push_back({3, Money(ytdGross), normal});
            rows.push_back(std::move(year));
        }
    } else {
        // The deductions' year-to-date total is the year's: gross less net,
        // whatever lines this check carries.
        const int64_t ytdTotal = deductions ? ytdGross - ytdNet : ownYTDTotal;
        row({{-1, Str255("Totals"), bold}, {0, Money(currentTotal), bold}, {1, Money(ytdTotal), bold}});
    }
    return rows;
}

}  // namespace setprintunit

void SETPRINTUNIT_DRAWDETAILCOLUMN(TemplateHndl field, SmallInt verticalOffset) {
    if (!field || !*field) return;
    const TemplateRec rec = (**field).rec;
    const LongInt variable = rec.itemNumber;
    if (variable < kIncomesWithHeaders || variable > kEmployer) return;
    const bool incomes = variable == kIncomesWithHeaders || variable == kIncomes;
    const std::vector<setprintunit::StubRow> rows = setprintunit::StubColumnRows(variable);

    GrafPtr port = nullptr;
    GetPort(&port);
    const SmallInt savedFont = port->txFont;
    const SmallInt savedSize = port->txSize;
    const Style savedFace = port->txFace;

    // The first baseline lies one line height (ascent and leading) below the
    // field's top; rows follow one another a whole line apart, descent
    // included, so that a row's descenders never touch the next row.
    checkform::UseFieldFont(rec);
    int firstLine = 0, lineHeight = 0;
    const SmallInt x = rec.left;

    // Each number column is as wide as its widest amount (measured in the
    // face it is drawn in), so that a million or more never runs into the
    // column beside. When the columns so widened run into the field to the
    // right of the column on its rows (the deductions beside the incomes),
    // the column is drawn a size smaller, down to the smallest size that is
    // still read.
    SmallInt c[4] = {};
    const int lastColumn = incomes ? 3 : 1;
    for (SmallInt size = port->txSize;; --size) {
        TextSize(size);
        TextFace(normal);
        FontInfo info{};
        GetFontInfo(&info);
        firstLine = info.ascent + info.leading;
        lineHeight = firstLine + info.descent;
        const int description = Width("this is a sample income item");
        const int wide = Width("999,999.99");
        int widths[4] = {incomes ? Width("999.99") : wide, wide, wide, wide};
        for (const setprintunit::StubRow& row : rows)
            for (const setprintunit::StubCell& cell : row.cells) {
                if (cell.column < 0 || cell.column > 3) continue;
                TextFace(cell.face);
                widths[cell.column] = std::max<int>(widths[cell.column], StringWidth(cell.text));
            }
        int right = x + description;
        for (int k = 0; k < 4; ++k) {
            right += widths[k] + 5;
            c[k] = Add(right, 0);
        }
        int height = 0;
        for (const setprintunit::StubRow& row : rows) height += lineHeight + row.spaceAfter;
        if (c[lastColumn] <= RightEdgeOfRoom(field, height) || size <= kSmallestStubSize) break;
    }

    int y = rec.top + firstLine + verticalOffset;
    for (const setprintunit::StubRow& row : rows) {
        const SmallInt baseline = SmallInt(std::clamp(y, -32768, 32767));
        for (const setprintunit::StubCell& cell : row.cells) {
            TextFace(cell.face);
            if (cell.column < 0)
                DrawAt(cell.text, x, baseline);
            else if (cell.column <= 3)
                DrawRight(cell.text, c[cell.column], baseline);
        }
        y += lineHeight + row.spaceAfter;
    }

    TextFont(savedFont);
    TextSize(savedSize);
    TextFace(savedFace);
}
