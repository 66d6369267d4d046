// Dates as text: the typed-date parser and its two-digit-year window, text to
// seconds, same day, year to date and the anniversary year.
#include <gtest/gtest.h>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Dates.h"
#include "ui/Utilities.h"

namespace {

// Builds expected times with the platform's own calendar arithmetic. With the last three arguments
// left out the result is midnight, while the typed-date functions give 1:01:01, so rows that
// expect their output pass 1, 1, 1.
LongWord At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return LongWord(platform::MacSeconds(year, month, day, hour, minute, second));
}

}  // namespace

TEST(DateText, TypedDates) {
    // One typed date and what must come back. `valid` is the return value and `filled` tells
    // whether the text split into three parts at all, so a row can be refused and still have its
    // parts stored.
    struct Case {
        const char* text;
        bool valid;
        bool filled;  // year, month and day were set
        // -1 stands for a month, day or year that could not be read, such as letters or 67541,
        // which is too big for 16 bits. An empty month also gives -1, but an empty year reads as 0
        // and becomes 2000.
        SmallInt year, month, day;
    };
    // The year rows all fit one rule: a year below 100 gets 1900 added, then a result below 1940
    // gets another 100. So 39 becomes 1939 and then 2039, 40 stops at 1940, 1850 becomes 1950 and
    // 100 becomes 200. The upper end is a storage limit: 6 February 2040 is accepted and the next
    // day is refused.
    const Case cases[] = {
        {"12/31/05", true, true, 2005, 12, 31},
        {"1/5/2005", true, true, 2005, 1, 5},
        {"1/5/39", true, true, 2039, 1, 5},
        {"1/5/40", true, true, 1940, 1, 5},
        {"1/5/99", true, true, 1999, 1, 5},
        {"1/5/0", true, true, 2000, 1, 5},
        {"1/5/", true, true, 2000, 1, 5},
        {"1/5/1939", true, true, 2039, 1, 5},
        {"1/5/1850", true, true, 1950, 1, 5},
        {"1/5/2040", true, true, 2040, 1, 5},
        {"12/31/2040", false, true, 2040, 12, 31},
        {"1/5/2041", false, true, 2041, 1, 5},
        {"1/5/100", false, true, 200, 1, 5},
        // Only dates on the calendar that can be stored are valid.
        {"0/0/05", false, true, 2005, 0, 0},
        {"00/15/27", false, true, 2027, 0, 15},
        {"12/0/26", false, true, 2026, 12, 0},
        {"2/30/05", false, true, 2005, 2, 30},
        {"02/30/26", false, true, 2026, 2, 30},
        {"4/31/26", false, true, 2026, 4, 31},
        {"4/30/26", true, true, 2026, 4, 30},
        {"2/29/28", true, true, 2028, 2, 29},
        {"2/29/27", false, true, 2027, 2, 29},
        {"2/29/2000", true, true, 2000, 2, 29},
        {"1/1/1904", true, true, 2004, 1, 1},  // the year window moves it on a century
        {"2/6/2040", true, true, 2040, 2, 6},
        {"2/7/2040", false, true, 2040, 2, 7},  // past the last storable moment
        {"13/1/05", false, true, 2005, 13, 1},
        {"1/32/05", false, true, 2005, 1, 32},
        {"12-31-05", false, false, 0, 0, 0},
        {"1/2/3/4", false, false, 0, 0, 0},
        {"", false, false, 0, 0, 0},
        // Blanks around a part are allowed; other characters and numbers
        // that do not fit in 16 bits make the date invalid, never wrap.
        {" 1 / 5 / 05 ", true, true, 2005, 1, 5},
        {"1/5/67541", false, true, -1, 1, 5},
        {"65537/5/05", false, true, 2005, -1, 5},
        {"/5/05", false, true, 2005, -1, 5},
        {"1/x/05", false, true, 2005, 1, -1},
        {"1/5/0 5", false, true, -1, 1, 5},
    };
    for (const Case& c : cases) {
        // Each field starts with a value that the parser would not produce here, so a field it
        // leaves alone can be told from one it sets.
        DateTimeRec date{1234, 7, 8, 9, 10, 11, 6};
        EXPECT_EQ(UTILITIES_MYSTRINGTODATE(Str255(c.text), date), c.valid) << c.text;
        // The time is set to 1:01:01 for every row, even for text that has no date in it, while
        // the day of the week keeps the 6 it came in with.
        EXPECT_EQ(date.hour, 1) << c.text;
        EXPECT_EQ(date.minute, 1) << c.text;
        EXPECT_EQ(date.second, 1) << c.text;
        EXPECT_EQ(date.dayOfWeek, 6) << c.text;
        if (c.filled) {
            EXPECT_EQ(date.year, c.year) << c.text;
            EXPECT_EQ(date.month, c.month) << c.text;
            EXPECT_EQ(date.day, c.day) << c.text;
        } else {
            // Text without exactly three parts between slashes must leave the caller's year, month
            // and day as they were.
            EXPECT_EQ(date.year, 1234) << c.text;
            EXPECT_EQ(date.month, 7) << c.text;
            EXPECT_EQ(date.day, 8) << c.text;
        }
    }
}

TEST(DateText, StringToSeconds) {
    struct Case {
        const char* text;
        bool valid;
        bool set;
        LongWord seconds;
    };
    // A start value that matches none of the expected dates, so a row that expects it proves that
    // the function did not write to its output.
    const LongWord untouched = 4242;
    // A false return does not mean that the seconds were left alone. Three readable numbers are
    // converted even when refused, and the excess rolls over: month 13 of 2005 becomes 1 January
    // 2006. Only "1/5", with two parts, keeps the start value.
    const Case cases[] = {
        {"12/31/05", true, true, At(2005, 12, 31, 1, 1, 1)},
        {"2/29/05", false, true, At(2005, 3, 1, 1, 1, 1)},  // not on the calendar: refused
        {"1/5", false, false, untouched},
        {"13/1/05", false, true, At(2006, 1, 1, 1, 1, 1)},  // refused, but seconds are set
        {"1/5/2041", false, true, At(2041, 1, 5, 1, 1, 1)},
        {"1/5/39", true, true, At(2039, 1, 5, 1, 1, 1)},
    };
    for (const Case& c : cases) {
        LongWord seconds = untouched;
        EXPECT_EQ(UTILITIES_STRINGTOSECONDS(Str255(c.text), seconds), c.valid) << c.text;
        EXPECT_EQ(seconds, c.seconds) << c.text;
    }
}

TEST(DateText, SameDay) {
    // The first and last second of one day match in either argument order. Further down, one
    // second across midnight is enough to differ, and so is the same day and hour a year apart,
    // which a check of month and day alone would let through.
    EXPECT_TRUE(UTILITIES_SAMEDAY(At(2006, 3, 10, 0, 0, 0), At(2006, 3, 10, 23, 59, 59)));
    EXPECT_TRUE(UTILITIES_SAMEDAY(At(2006, 3, 10, 23, 59, 59), At(2006, 3, 10, 0, 0, 0)));
    EXPECT_FALSE(UTILITIES_SAMEDAY(At(2006, 3, 10, 23, 59, 59), At(2006, 3, 11, 0, 0, 0)));
    EXPECT_FALSE(UTILITIES_SAMEDAY(At(2005, 3, 10, 12), At(2006, 3, 10, 12)));
}

TEST(DateText, YearToDate) {
    // The period ends in mid January on purpose: 31 December 2006 still counts, so the test is for
    // the whole calendar year and not for dates up to the period end.
    const LongWord periodEnd = At(2006, 1, 15, 1, 1, 1);
    EXPECT_FALSE(utilities::DateInSameYear(At(2005, 12, 31, 23, 59, 59), periodEnd));
    EXPECT_TRUE(utilities::DateInSameYear(At(2006, 1, 1), periodEnd));
    EXPECT_TRUE(utilities::DateInSameYear(At(2006, 12, 31, 23, 59, 59), periodEnd));
    EXPECT_FALSE(utilities::DateInSameYear(At(2007, 1, 1), periodEnd));
    // This check accepts both a zero date and one from 1990, so callers cannot use it to filter by
    // year.
    EXPECT_TRUE(UTILITIES_DATEINFYTD(0));
    EXPECT_TRUE(UTILITIES_DATEINFYTD(At(1990, 6, 1)));
}

TEST(DateText, AnniversaryYear) {
    struct Case {
        // Printed when the row fails, since the three times alone would show up as bare numbers.
        const char* why;
        LongWord hire;
        LongWord now;
        LongWord date;
        bool inside;
    };
    // Hired on 15 March and asked on 10 March 2006, the employee has not reached this year's
    // anniversary, so the year runs from 15 March 2005 to 15 March 2006 with both end days
    // included. The hire time is 1:01:01, yet midnight on the start day is inside: whole days are
    // compared, not seconds.
    const LongWord hire = At(2001, 3, 15, 1, 1, 1);
    const LongWord asked = At(2006, 3, 10, 12);
    const Case cases[] = {
        {"the day before the start", hire, asked, At(2005, 3, 14, 23, 59, 59), false},
        {"the start day, at midnight", hire, asked, At(2005, 3, 15), true},
        {"the start anniversary", hire, asked, At(2005, 3, 15, 1, 1, 1), true},
        {"inside", hire, asked, At(2006, 1, 1), true},
        {"the end anniversary", hire, asked, At(2006, 3, 15, 1, 1, 1), true},
        {"the end day, last second", hire, asked, At(2006, 3, 15, 23, 59, 59), true},
        {"the day after the end", hire, asked, At(2006, 3, 16), false},
        {"the year before", hire, asked, At(2004, 6, 1), false},
        {"asked after this year's anniversary", hire, At(2006, 3, 20), At(2007, 3, 15), true},
        {"... the year before is over", hire, At(2006, 3, 20), At(2006, 3, 14), false},
        {"hire date in the future: the year before it", At(2007, 6, 1), asked, At(2006, 6, 1), true},
        {"hire date in the future: before that", At(2007, 6, 1), asked, At(2006, 5, 31), false},
        // In other years the anniversary of 29 February falls on 1 March.
        {"hired on 29 February", At(2004, 2, 29, 1, 1, 1), At(2006, 3, 10), At(2006, 3, 1), true},
        {"hired on 29 February: the day before", At(2004, 2, 29, 1, 1, 1), At(2006, 3, 10), At(2006, 2, 28), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utilities::DateInAnniversaryYear(c.date, c.hire, c.now), c.inside) << c.why;
    }
}

TEST(DateText, NoCurrentEmployeeMeansNoAnniversaryYear) {
    GLOBALVARIABLES_RESETALL();
    // With no employee block loaded there is no hire date to count from, and the answer must be
    // false for a date that would otherwise be plausible.
    EXPECT_FALSE(UTILITIES_DATEINANNIVYEAR(At(2006, 1, 1)));
}

TEST(DateText, TheLoadedEmployeeAndThePayRunSetTheYears) {
    GLOBALVARIABLES_RESETALL();
    // The anniversary year depends on the current time, so the clock is fixed before the hire date
    // of 2001 is tried. This gives the year from 15 March 2005 that the two checks below probe at
    // its first day.
    platform::SetClockForTesting(At(2006, 3, 10, 12));
    Handle employee = NewHandleClear(sizeof(NewRecord));
    ASSERT_NE(employee, nullptr);
    (**TypedHandle<NewRecord>(employee)).hireDate = At(2001, 3, 15, 1, 1, 1);
    GLOBALVARIABLES_MAINBLOCK = employee;
    EXPECT_TRUE(UTILITIES_DATEINANNIVYEAR(At(2005, 3, 15)));
    EXPECT_FALSE(UTILITIES_DATEINANNIVYEAR(At(2005, 3, 14)));

    // Year to date follows this global and not the clock: the clock says 2006, but 2005 dates
    // count and 1 January 2006 does not.
    GLOBALVARIABLES_TODAYSDATE2 = At(2005, 12, 31, 1, 1, 1);  // last year's period, run in the new year
    EXPECT_TRUE(UTILITIES_DATEINYTD(At(2005, 1, 1)));
    EXPECT_FALSE(UTILITIES_DATEINYTD(At(2006, 1, 1)));
    // The globals are reset before the handle is disposed, so that the main block does not go on
    // pointing at freed memory.
    GLOBALVARIABLES_RESETALL();
    DisposeHandle(employee);
    platform::ResetForTesting();
}

TEST(DateText, StrictDateReading) {
    struct Case {
        const char* text;
        bool valid;
        LongWord seconds;
    };
    // Unlike the conversion tested above, nothing rolls over here: 02/30/26 and 13/1/26 are
    // refused outright. Blanks around the date are still allowed, and an accepted date is again
    // stored at 1:01:01.
    const Case cases[] = {
        {" 12/15/26 ", true, At(2026, 12, 15, 1, 1, 1)},
        {"2/29/2028", true, At(2028, 2, 29, 1, 1, 1)},
        {"00/15/27", false, 0},
        {"02/30/26", false, 0},
        {"12/0/26", false, 0},
        {"13/1/26", false, 0},
        {"12/15", false, 0},
        {"1/1/2041", false, 0},
        {"a/b/c", false, 0},
    };
    for (const Case& c : cases) {
        LongWord seconds = 4242;
        EXPECT_EQ(utilities::ReadDate(Str255(c.text), seconds), c.valid) << c.text;
        // The 0 in the refused rows is only a filler. For those the check is that the start value
        // 4242 is still there.
        EXPECT_EQ(seconds, c.valid ? c.seconds : 4242u) << c.text;
    }
}
