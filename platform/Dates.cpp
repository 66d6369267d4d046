// Dates and times: unsigned 32-bit seconds since 1 January 1904 in local
// wall-clock time. Linux time becomes these seconds only in GetDateTime (real
// clock); everything else is plain calendar arithmetic without time zones.
#include "platform/Dates.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

constexpr int64_t kSecondsPerDay = 86400;

constexpr int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

// Days since 1 March of year 0 of the proleptic Gregorian calendar, shifted
// so that the result counts days from 1 January 1970 (civil-date algorithm).
constexpr int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2);
}

constexpr int64_t kEpochDays = DaysFromCivil(1904, 1, 1);

// Seconds since 1904 of a date whose fields may be out of range; the result
// wraps to 32 bits as the stored form does.
uint32_t CarrySeconds(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second) {
    const int64_t m0 = month - 1;
    const int64_t y = year + FloorDiv(m0, 12);
    const int64_t m = FloorMod(m0, 12) + 1;
    const int64_t days = DaysFromCivil(y, m, 1) - kEpochDays + (day - 1);
    const int64_t total = days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
    return uint32_t(uint64_t(total));
}

const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// The clock. In test mode it never reads real time: seconds are the set
// moment plus the ticks advanced since, and ticks count from a fixed start.
constexpr int64_t kTestStartTicks = 60 * 60;  // one minute after start-up
bool gVirtualClock = false;
uint32_t gVirtualBase = 0;
int64_t gVirtualTicks = 0;  // ticks advanced since the clock was set
bool gRealClockHeld = false;

}  // namespace

void GetDateTime(unsigned long* secs) {
    if (gVirtualClock) {
        *secs = uint32_t(uint64_t(int64_t(gVirtualBase) + FloorDiv(gVirtualTicks, 60)));
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    *secs = CarrySeconds(int64_t(local.tm_year) + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                         local.tm_min, local.tm_sec);
}

void SecondsToDate(unsigned long secs, DateTimeRec* d) {
    const int64_t s = int64_t(uint32_t(secs));
    const int64_t days = s / kSecondsPerDay;
    const int64_t rem = s % kSecondsPerDay;
    int64_t y = 0, m = 0, day = 0;
    CivilFromDays(days + kEpochDays, y, m, day);
    d->year = SmallInt(y);
    d->month = SmallInt(m);
    d->day = SmallInt(day);
    d->hour = SmallInt(rem / 3600);
    d->minute = SmallInt(rem / 60 % 60);
    d->second = SmallInt(rem % 60);
    d->dayOfWeek = DayOfWeekOf(secs);
}

void DateToSeconds(const DateTimeRec* d, unsigned long* secs) {
    *secs = CarrySeconds(d->year, d->month, d->day, d->hour, d->minute, d->second);
}

SmallInt DayOfWeekOf(unsigned long secs) {
    // 1 January 1904 was a Friday (6).
    const int64_t days = int64_t(uint32_t(secs)) / kSecondsPerDay;
    return SmallInt((days + 5) % 7 + 1);
}

void DateString(unsigned long secs, DateForm form, Str255& s) {
    DateTimeRec d{};
    SecondsToDate(secs, &d);
    char buf[64];
    const char* day = kDayNames[d.dayOfWeek - 1];
    const char* month = kMonthNames[d.month - 1];
    switch (form) {
    case longDate:
        std::snprintf(buf, sizeof buf, "%s, %s %d, %d", day, month, d.day, d.year);
        break;
    case abbrevDate:
        std::snprintf(buf, sizeof buf, "%.3s, %.3s %d, %d", day, month, d.day, d.year);
        break;
    case shortDate:
    default:
        std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", d.month, d.day, d.year % 100);
        break;
    }
    s.assignBytes(buf);
}

void TimeString(unsigned long secs, bool wantSeconds, Str255& s) {
    DateTimeRec d{};
    SecondsToDate(secs, &d);
    const int hour12 = d.hour % 12 == 0 ? 12 : d.hour % 12;
    const char* half = d.hour < 12 ? "AM" : "PM";
    char buf[32];
    if (wantSeconds) {
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", hour12, d.minute, d.second, half);
    } else {
        std::snprintf(buf, sizeof buf, "%d:%02d %s", hour12, d.minute, half);
    }
    s.assignBytes(buf);
}

unsigned long TickCount() {
    if (gVirtualClock) return uint32_t(uint64_t(kTestStartTicks + gVirtualTicks));
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return uint32_t(uint64_t(ms) * 60 / 1000);
}

namespace platform {

void SetClockForTesting(unsigned long secs) {
    if (gRealClockHeld) return;
    gVirtualClock = true;
    gVirtualBase = uint32_t(secs);
    gVirtualTicks = 0;
}

void AdvanceClockForTesting(long ticks) {
    if (gRealClockHeld) return;
    if (!gVirtualClock) {
        // Fixed from here on, starting at the real moment.
        unsigned long now = 0;
        GetDateTime(&now);
        SetClockForTesting(now);
    }
    gVirtualTicks += ticks;
}

void UseRealClock() { gVirtualClock = false; }

void HoldRealClock(bool hold) {
    gRealClockHeld = hold;
    if (hold) gVirtualClock = false;
}

unsigned long MacSeconds(int year, int month, int day, int hour, int minute, int second) {
    return CarrySeconds(year, month, day, hour, minute, second);
}

}  // namespace platform
