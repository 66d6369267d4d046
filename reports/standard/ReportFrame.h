// The frame that the standard reports share: the report font and line
// height, the page's right edge, fields drawn into the page picture or
// written as text-report fields, money, hours and date texts, and reading the
// posted checks of an employee's pay history.
#pragma once

#include <cstdint>
#include <functional>

#include "payrun/SetPrintUnit.h"
#include "platform/MacTypes.h"
#include "platform/QuickDraw.h"

namespace reportframe {

// Sets the report font and size of the program's defaults in the current
// port; the line height (ascent + descent + leading), or 0 in text mode.
SmallInt SetReportFont(bool textMode);
// The right edge of the page picture (the printer page rectangle).
SmallInt PageRight();
// The printer page's bottom.
SmallInt PrinterPageBottom();

// Amount in cents with thousands separators and two decimals, of any size
// (totals are summed and printed in 64 bits).
Str255 Money(int64_t cents);
// Thousandths with three decimals ("12.500").
Str255 Hours(int64_t thousandths);
// A date (seconds since 1904) as a short date.
Str255 ShortDate(LongWord seconds);
// Today's date as a short date.
Str255 Today();
// The heading of an hours column: "Hours/Units/", the user's unit word and
// "s:"; "Hours/Units:" when no unit word is set.
Str255 HoursHeading(const Str255& unit);

// One run's pen: draws fields at the pen line y, or, in text mode, writes each
// field through PutLine (endOfLine true ends the line of the file). Faces are
// drawing styles; the text file carries none.
struct Pen {
    bool text = false;
    SmallInt fileRef = 0;
    SmallInt y = 15;
    SmallInt lineHeight = 0;

    // The text with its left end at x.
    void left(SmallInt x, const Str255& s, bool endOfLine = false, Style face = normal);
    // The text ending at x.
    void right(SmallInt x, const Str255& s, bool endOfLine = false, Style face = normal);
    // The text centred on the page.
    void centred(const Str255& s, bool endOfLine = false, Style face = normal);
    // An empty field that ends the line (text mode only).
    void endLine();
    // A rule from x1 to x2 at line v (drawn only, never written).
    void rule(SmallInt v, SmallInt x1, SmallInt x2) const;
    void down(int lines = 1) { y = SmallInt(y + lines * lineHeight); }
};

// The posted checks of the pay history of the employee file (its name
// followed by ".RECS" in folder), in 'YTDs' id order, missing ids skipped:
// each check whose posting date passes include is given to visit with its
// index and the rows read from its start (a failed read ends its rows). A
// check whose start is not below its end gets no rows. visit returns false to
// stop. False when the pay history cannot be opened; err receives the error.
// everyIndex, when given, is told the dates of every check of the pay
// history, whether include takes it or not, before any check is visited.
struct CheckDates {
    LongWord postingDate = 0;
    LongWord otherDate = 0;  // the run's other date; 0 when none was kept
    bool hasRows = false;    // the check's start is below its end
};
using CheckVisitor = std::function<bool(const YTDIndexRec& index, const YTDRecord* rows, int count)>;
bool ForEachPostedCheck(const Str255& employeeFile, LongInt folder, const std::function<bool(LongWord)>& include,
                        const CheckVisitor& visit, OSErr* err = nullptr,
                        const std::function<void(const CheckDates&)>& everyIndex = {});

}  // namespace reportframe
