// Entering punches: what a typed date, time or number of hours becomes when
// the user leaves the field, and the hours computed from In and Out.
#include <gtest/gtest.h>

#include "tests/timecards/TimeCardFixture.h"
#include "timecards/TCUtils.h"
#include "timecards/TimeCard.h"

namespace {

using namespace timecardtest;

class TimeCardEntry : public TimeCardHome {
protected:
    void SetUp() override {
        TimeCardHome::SetUp();
        platform::SetClockForTesting(platform::MacSeconds(2005, 3, 10, 9));
    }
};

TEST_F(TimeCardEntry, TimesAreCompletedFromTheTimeBefore) {
    struct Case {
        const char* previous;  // nullptr: the In field
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"8:00 AM", "5", "5:00 PM"},   {"8:00 AM", "5:30", "5:30 PM"}, {"5:00 PM", "2", "2:00 AM"},
        {"5:00 PM", "11", "11:00 PM"}, {"12:15 PM", "3", "3:00 PM"},   {"9:00 PM", "12", "12:00 AM"},
        {"9:00 AM", "12", "12:00 PM"}, {nullptr, "6", "6:00 PM"},      {nullptr, "7", "7:00 AM"},
        {nullptr, "10 p", "10:00 PM"}, {nullptr, "", ""},
        // The hour of a 24-hour clock, a one-digit minute, a suffix with or without blanks.
        {nullptr, "23:59", "11:59 PM"}, {nullptr, "8:5", "8:05 AM"},   {nullptr, "5PM", "5:00 PM"},
        {"8:00 AM", "12:30 pm", "12:30 PM"}, {nullptr, " 9:15 am ", "9:15 AM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.previous ? c.previous : "-") + " then " + c.typed);
        Str255 text(c.typed);
        const Str255 previous(c.previous ? c.previous : "");
        EXPECT_TRUE(timecard::ReadTimeText(text, c.previous ? &previous : nullptr));
        EXPECT_EQ(text.utf8(), c.shown);
    }
}

// A time that is no time of day is refused and kept as typed, never wrapped
// round or cut to the nearest hour or minute.
TEST_F(TimeCardEntry, ImpossibleTimesAreRefused) {
    for (const char* typed : {"25:00", "24", "12:61", "1a:00", "830", "13 PM", "0 AM", "8:30 XM", "8::30", "8:", ":30",
                              "12.345", "1,2,3", "-5", "1e5", "0x10", "12abc", " "}) {
        SCOPED_TRACE(typed);
        Str255 text(typed);
        EXPECT_FALSE(timecard::ReadTimeText(text, nullptr));
        EXPECT_EQ(text.utf8(), typed);
        EXPECT_FALSE(timecard::TimeProblem(text).empty());
    }
}

TEST_F(TimeCardEntry, HoursBetweenInAndOut) {
    struct Case {
        const char* in;
        const char* out;
        const char* hours;
    };
    for (const Case& c : {Case{"10:00 PM", "2:00 AM", "4.00"}, Case{"9:00 AM", "8:00 AM", "23.00"},
                          Case{"9:30 AM", "9:15 AM", "23.75"}, Case{"12:30 AM", "1:30 PM", "13.00"},
                          Case{"8:10 AM", "5:00 PM", "8.83"}, Case{"11:00 PM", "11:00 PM", "0.00"},
                          Case{"11:30 PM", "11:15 AM", "11.75"}, Case{"10:00 AM", "9:59 AM", "23.98"}}) {
        SCOPED_TRACE(std::string(c.in) + " to " + c.out);
        Str255 hours;
        ASSERT_TRUE(timecard::HoursBetween(Str255(c.in), Str255(c.out), hours));
        EXPECT_EQ(hours.utf8(), c.hours);
    }
    Str255 hours("7.00");
    EXPECT_FALSE(timecard::HoursBetween(Str255(), Str255("5:00 PM"), hours));
}

TEST_F(TimeCardEntry, DatesAndHoursAreReadAndRewritten) {
    struct Case {
        bool date;
        const char* typed;
        bool valid;
        const char* shown;
    };
    const Case cases[] = {
        {true, "7", true, "3/7/05"},          {true, "12/25/2004", true, "12/25/04"}, {true, "13/1/05", false, "13/1/05"},
        {true, "", true, ""},                 {false, "8.5", true, "8.50"},           {false, "8.05", true, "8.05"},
        {false, "25", false, "25"},           {false, "-2.50", false, "-2.50"},       {false, "", true, ""},
        // Hours are read strictly: refused texts stay as typed.
        {false, "-60.00", false, "-60.00"},   {false, "40,5", false, "40,5"},         {false, "1.2.3", false, "1.2.3"},
        {false, "8.125", false, "8.125"},     {false, " 23.99 ", true, "23.99"},      {false, "24", false, "24"},
        {false, "7:30", true, "7.30"},
        // A date off the calendar or with a year that cannot be stored stays as typed.
        {true, "2/30/05", false, "2/30/05"},  {true, "2/29/04", true, "2/29/04"},   {true, "12/25/2104", false, "12/25/2104"},
        {true, "1/1/123456", false, "1/1/123456"}, {true, "00/10/26", false, "00/10/26"}, {true, "1/5/1999", true, "1/5/99"},
        // A date has one to three parts of its own widths, one "/", "-" or "." between them: a fourth part,
        // other separators, a doubled or trailing separator are refused and stay as typed.
        {true, "12/04/26/99", false, "12/04/26/99"}, {true, "1,2,3", false, "1,2,3"}, {true, "12//4", false, "12//4"},
        {true, "12/4/", false, "12/4/"},      {true, "1 2 3", false, "1 2 3"},      {true, "123", false, "123"},
        {true, "1/2/345", false, "1/2/345"},  {true, "12/4", true, "12/4/05"},      {true, " 1-2-03 ", true, "1/2/03"},
        {true, "12.31.2026", true, "12/31/26"}, {true, "   ", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Str255 text(c.typed);
        EXPECT_EQ(c.date ? timecard::ReadDateText(text) : timecard::ReadHoursText(text), c.valid);
        EXPECT_EQ(text.utf8(), c.shown);
    }
    SmallInt hours = 0, hundredths = 0;
    timecard::SplitDuration(Str255("-2.50"), hours, hundredths);
    EXPECT_EQ(hours, -2);
    EXPECT_EQ(hundredths, -50);  // minus two and a half hours, not minus one and a half
}

}  // namespace
