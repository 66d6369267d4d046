// The reminders calendar window: one month of the open company's reminders,
// the days on which reminders fall marked, months and years to switch to.
#pragma once

#include "hr/ReminderUtils.h"
#include "platform/Dialogs.h"
#include "platform/MacTypes.h"

extern DialogPtr REMINDERUTILS_REMINDERSDLOG;
extern Rect REMINDERUTILS_MONTHRECTS[13];         // 1..12
extern Rect REMINDERUTILS_DAYRECTS[43];           // 1..42, six rows of seven, Sunday first
extern bool REMINDERUTILS_DISPLAYDAYRECTS[43];    // the cell holds a day of the shown month
extern bool REMINDERUTILS_DAYISVALID[43];         // at least one reminder falls on it

// The first and last years the calendar shows: the stored dates (unsigned
// seconds from 1904) reach into February 2040, so 2039 is the last whole year.
constexpr SmallInt kFirstCalendarYear = 1980;
constexpr SmallInt kLastCalendarYear = 2039;
constexpr SmallInt kRemindersCalendarDialog = 9100;
constexpr SmallInt kReminderFileMenu = 144;

// Opens the calendar on today's month and runs it until it is closed.
void OpenReminders();
void REMINDERS_OPENREMINDERS_HANDLEREMINDERMENU(LongInt menuResult);
void REMINDERUTILS_SETUPRECTS();
void REMINDERUTILS_RECONFIGUREMONTH();
bool REMINDERUTILS_CHECKDAY(SmallInt day);
void REMINDERS_UPDATEREMINDERS();
SmallInt REMINDERS_CENTRESTRING(Rect r, const Str255& s);
namespace reminders {
// The shown month's name in the calendar's title type (bold 24 points) at (h, v).
void DrawMonthName(SmallInt h, SmallInt v);
}  // namespace reminders
// Printing: the options dialog (9109) and then month calendars or a list of
// the reminders day by day; the shown month is restored afterwards.
constexpr SmallInt kReminderPrintOptionsDialog = 9109;
void REMINDERS_PRINTREMINDERS();
// The reminders of one day of the shown month: titles into a calendar box, or
// list lines (day number and description) from line position v on.
void REMINDERS_PRDUMPDAY(Rect r, SmallInt day, SmallInt& v, bool listMode);
// The reminder editor's day list, printed with recurrence and next date.
void REMINDERS_OPENREMINDEREDIT_PRINTREMINDERLIST();

namespace reminders {
// The shown month and year moved (a year outside the calendar's range is held to it).
void ShowMonth(SmallInt year, SmallInt month);
}  // namespace reminders
