// Dates and times: unsigned seconds since 1 January 1904, local wall-clock
// time, and the clock, which tests set.
#pragma once

#include "MacTypes.h"

#pragma pack(push, 2)
struct DateTimeRec {
    SmallInt year;
    SmallInt month;
    SmallInt day;
    SmallInt hour;
    SmallInt minute;
    SmallInt second;
    SmallInt dayOfWeek;  // 1 = Sunday
};
#pragma pack(pop)
static_assert(sizeof(DateTimeRec) == 14);

void GetDateTime(unsigned long* secs);
void SecondsToDate(unsigned long secs, DateTimeRec* d);
// Fields out of range carry as the original does (month 13 is January of the
// next year, day 0 the last day of the month before, day 32 runs on).
void DateToSeconds(const DateTimeRec* d, unsigned long* secs);
SmallInt DayOfWeekOf(unsigned long secs);  // 1 = Sunday

enum DateForm : SignedByte { shortDate = 0, longDate = 1, abbrevDate = 2 };
// shortDate "MM/DD/YY"; longDate "Saturday, December 12, 2026"; abbrevDate "Sat, Dec 12, 2026".
void DateString(unsigned long secs, DateForm form, Str255& s);
// "h:mm AM" or with seconds "h:mm:ss AM".
void TimeString(unsigned long secs, bool wantSeconds, Str255& s);
unsigned long TickCount();

namespace platform {
// The clock: by default the real local time; tests fix it (and TickCount) with
// SetClockForTesting and move it with AdvanceClockForTesting. A fixed clock
// never reads real time: GetDateTime is the set moment plus the ticks advanced
// (60 to a second), and TickCount restarts at the same count at every set.
void SetClockForTesting(unsigned long secs);
void AdvanceClockForTesting(long ticks);
void UseRealClock();
// A front end on a display holds the real clock: while held, the clock is the
// real one and the two calls above leave it so (a script playing in a window
// moves no clock of its own).
void HoldRealClock(bool hold);
// Seconds since 1904 of a civil date (no carrying), for tests and tools.
unsigned long MacSeconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
}  // namespace platform
