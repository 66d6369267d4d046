// Reminders: the stored record, the in-memory list the calendar works from
// and the date rules every reminder routine shares (the step to the next
// occurrence, whether a reminder falls on a day, the due rule, the length of
// a month and the period test of the reminder checks).
#pragma once

#include <cstddef>

#include "platform/Dates.h"
#include "platform/MacTypes.h"
#include "platform/Menus.h"

// One reminder of the company's reminder file (132 bytes, stored big-endian
// as "ReminderRec"). A title whose first character is the byte 0 marks a
// disabled reminder.
#pragma pack(push, 2)
struct ReminderRec {
    PStr<32> title;  // 0
    uint8_t pad33;
    PStr<80> description;  // 34
    uint8_t pad115;
    LongWord start;      // 116: first occurrence
    LongWord next;       // 120: the occurrence the due rule looks at
    SmallInt kind;       // 124: recurrence kind (kReminder…)
    SmallInt firstDay;   // 126: twice a month: day of month 1-31
    SmallInt secondDay;  // 128: twice a month: 1-31, or 32 the last day
    SmallInt notice;     // 130: days of advance notice
};
#pragma pack(pop)
static_assert(sizeof(ReminderRec) == 132, "ReminderRec is stored as 132 bytes");
static_assert(offsetof(ReminderRec, description) == 34 && offsetof(ReminderRec, start) == 116 &&
              offsetof(ReminderRec, kind) == 124 && offsetof(ReminderRec, notice) == 130);
constexpr LongInt kReminderSize = 132;

// Recurrence kinds.
enum : SmallInt {
    kReminderDaily = 1,
    kReminderWeekly = 2,
    kReminderBiweekly = 3,
    kReminderTwiceMonthly = 4,
    kReminderMonthly = 5,
    kReminderQuarterly = 6,
    kReminderTwiceYearly = 7,
    kReminderYearly = 8,
    kReminderOnce = 10,
};
constexpr SmallInt kLastDayOfMonth = 32;
constexpr LongWord kSecondsPerDay = 86400;

// One entry of the calendar's in-memory list (memory only).
struct ReminderInMemRec;
using ReminderInMemHndl = ReminderInMemRec**;
struct ReminderInMemRec {
    LongWord start;
    LongInt position;  // byte position of the record in the reminder file
    SmallInt kind;
    uint8_t firstDay;
    uint8_t secondDay;
    ReminderInMemHndl next;
};

// The list head (nil: empty), the month the calendar shows and the day last clicked.
extern ReminderInMemHndl REMINDERUTILS_FIRSTREMINDER;
extern SmallInt REMINDERUTILS_CURRENTYEAR;
extern SmallInt REMINDERUTILS_CURRENTMONTH;
extern SmallInt REMINDERUTILS_CURRENTDAY;
// The period test of the reminder checks: selector 1 month and year, 2 quarter
// and year, 3 the same day as REMINDERUTILS_DLDATE.
extern SmallInt REMINDERUTILS_WHICHDL;
extern SmallInt REMINDERUTILS_DLMONTH;
extern SmallInt REMINDERUTILS_DLYEAR;
extern SmallInt REMINDERUTILS_DLQUARTER;
extern LongWord REMINDERUTILS_DLDATE;
// The check-form and register menus the reminder checks use.
extern MenuRef REMINDERUTILS_CFMENU;
extern MenuRef REMINDERUTILS_RGMENU;

// The next date of the reminder after now; the record is not changed.
LongWord REMINDERUTILS_CALCULATENEXT(ReminderRec rec, bool noticeAware);
// Days of the date's month (28-31); month numbers outside 1-12 give 31.
SmallInt REMINDERUTILS_GETLASTDAY(DateTimeRec date);
// Whether the entry's reminder falls on that day of the shown month.
bool REMINDERUTILS_HANDLEVALIDFORDATE(ReminderInMemHndl entry, SmallInt day);
// The same for a record, on REMINDERUTILS_CURRENTDAY of the shown month.
bool REMINDERUTILS_BLOCKVALIDFORDATE(const ReminderRec& rec);
// The period test of the reminder checks.
bool REMINDERUTILS_THISDATEINCLUDED(LongWord date);

namespace reminders {
// Disabled: the title begins with the byte 0.
bool IsDisabled(const ReminderRec& rec);
// Due at now: next − notice days is not later than now (a disabled reminder never is).
bool IsDue(const ReminderRec& rec, LongWord now);
// The reminder file of the open company: its folder (slot 19 of the folder
// table) and its name (the company's file name followed by ".e").
LongInt FileFolder();
Str255 FileName();
// Reads and writes one record at a byte position of an open reminder file.
OSErr ReadAt(SmallInt refNum, LongInt position, ReminderRec& rec);
OSErr WriteAt(SmallInt refNum, LongInt position, const ReminderRec& rec);
// Reads the record at the file mark and gives its position; false at the end
// (a short tail is no record) or on an error.
bool ReadNext(SmallInt refNum, LongInt& position, ReminderRec& rec);
// Sets the mark of an open reminder file where a new record goes: after the
// last whole record. A torn tail (a record cut short at the end) is cut off,
// and the log names it.
OSErr SetMarkForNewRecord(SmallInt refNum);
// When the file is loaded: a torn tail of the open company's reminder file is
// cut off, and the person is told the file's name and how many bytes went.
void CutTornTail();
// A position held for a record behind one deleted at `deleted` moves up by one record.
inline LongInt AfterDeletion(LongInt held, LongInt deleted) {
    return held > deleted ? held - kReminderSize : held;
}
}  // namespace reminders
