#include "hr/ReminderUtils.h"

#include <cstdint>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "storage/MoreUtilities.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"
#include "ui/Utilities.h"

ReminderInMemHndl REMINDERUTILS_FIRSTREMINDER = nullptr;
SmallInt REMINDERUTILS_CURRENTYEAR = 0;
SmallInt REMINDERUTILS_CURRENTMONTH = 0;
SmallInt REMINDERUTILS_CURRENTDAY = 0;
SmallInt REMINDERUTILS_WHICHDL = 0;
SmallInt REMINDERUTILS_DLMONTH = 0;
SmallInt REMINDERUTILS_DLYEAR = 0;
SmallInt REMINDERUTILS_DLQUARTER = 0;
LongWord REMINDERUTILS_DLDATE = 0;
MenuRef REMINDERUTILS_CFMENU = nullptr;
MenuRef REMINDERUTILS_RGMENU = nullptr;

namespace {

constexpr LongInt kEventsSlot = 19;

void Reset() {
    // The list's handles belong to the memory the reset clears with it.
    REMINDERUTILS_FIRSTREMINDER = nullptr;
    REMINDERUTILS_CURRENTYEAR = 0;
    REMINDERUTILS_CURRENTMONTH = 0;
    REMINDERUTILS_CURRENTDAY = 0;
    REMINDERUTILS_WHICHDL = 0;
    REMINDERUTILS_DLMONTH = 0;
    REMINDERUTILS_DLYEAR = 0;
    REMINDERUTILS_DLQUARTER = 0;
    REMINDERUTILS_DLDATE = 0;
    REMINDERUTILS_CFMENU = nullptr;
    REMINDERUTILS_RGMENU = nullptr;
}
const GlobalReset kResetReminderUtils(&Reset);

DateTimeRec Fields(LongWord date) {
    DateTimeRec d{};
    SecondsToDate(date, &d);
    return d;
}

LongWord Seconds(const DateTimeRec& d) {
    unsigned long secs = 0;
    DateToSeconds(&d, &secs);
    return LongWord(secs);
}

// The day of the month a rule's day falls on: the month's last day for a
// day the month does not have.
SmallInt ClampedDay(SmallInt day, const DateTimeRec& month) {
    const SmallInt last = REMINDERUTILS_GETLASTDAY(month);
    if (day == kLastDayOfMonth || day > last) return last;
    return day < 1 ? SmallInt(1) : day;
}

// The rule's day in the month that lies months after date's month, at
// date's time of day.
LongWord MonthsOn(LongWord date, SmallInt months, SmallInt ruleDay) {
    DateTimeRec d = Fields(date);
    const int index = (d.month - 1) + months;
    d.year = SmallInt(d.year + index / 12);
    d.month = SmallInt(index % 12 + 1);
    d.day = 1;
    d.day = ClampedDay(ruleDay, d);
    return Seconds(d);
}

// The day of the month a monthly, quarterly, twice-yearly or yearly
// reminder falls on: the start's day, or for the first three the month's
// last day when the second day is 32 (a month-end reminder, such as one
// started on 30 April). A yearly reminder keeps its day: one started on
// 28 February stays on the 28th in a leap year.
SmallInt RuleDay(SmallInt kind, LongWord start, SmallInt secondDay) {
    return secondDay == kLastDayOfMonth && kind != kReminderYearly ? kLastDayOfMonth : Fields(start).day;
}

// One step of the kind's rule from date (kinds 1-8). The months step from
// the rule's own day (the start's, or the two days of a twice-monthly
// rule), so that a day a month lacks falls on that month's last day and the
// next month is back on the rule's day.
LongWord Step(LongWord date, const ReminderRec& rec) {
    switch (rec.kind) {
    case kReminderDaily: return date + kSecondsPerDay;
    case kReminderWeekly: return date + 7 * kSecondsPerDay;
    case kReminderBiweekly: return date + 14 * kSecondsPerDay;
    default: break;
    }
    switch (rec.kind) {
    case kReminderTwiceMonthly: {
        // The first of the rule's days in this month or the next that lies after date.
        LongWord best = 0;
        for (SmallInt months = 0; months <= 1; ++months)
            for (SmallInt day : {rec.firstDay, rec.secondDay}) {
                const LongWord when = MonthsOn(date, months, day);
                if (when > date && (best == 0 || when < best)) best = when;
            }
        return best != 0 ? best : date;
    }
    case kReminderMonthly:
    case kReminderQuarterly:
    case kReminderTwiceYearly:
    case kReminderYearly: {
        const SmallInt months = rec.kind == kReminderMonthly     ? 1
                                : rec.kind == kReminderQuarterly ? 3
                                : rec.kind == kReminderYearly    ? 12
                                                                 : 6;
        return MonthsOn(date, months, RuleDay(rec.kind, rec.start, rec.secondDay));
    }
    default: return date;
    }
}

bool Falls(LongWord start, SmallInt kind, SmallInt firstDay, SmallInt secondDay, SmallInt day) {
    DateTimeRec target{};
    target.year = REMINDERUTILS_CURRENTYEAR;
    target.month = REMINDERUTILS_CURRENTMONTH;
    target.day = day;
    target.hour = target.minute = target.second = 1;
    const LongWord when = Seconds(target);
    if (start > when) return false;
    const DateTimeRec s = Fields(start);
    const SmallInt month = REMINDERUTILS_CURRENTMONTH;
    const SmallInt ruleDay = ClampedDay(RuleDay(kind, start, secondDay), target);
    switch (kind) {
    case kReminderDaily: return true;
    case kReminderWeekly: return (when - start) % (7 * kSecondsPerDay) == 0;
    case kReminderBiweekly: return (when - start) % (14 * kSecondsPerDay) == 0;
    // A rule's day that the month lacks falls on the month's last day.
    case kReminderTwiceMonthly: return day == ClampedDay(firstDay, target) || day == ClampedDay(secondDay, target);
    case kReminderMonthly: return day == ruleDay;
    case kReminderQuarterly: {
        const SmallInt q = SmallInt((s.month - 1) % 3 + 1);
        return day == ruleDay && (month == q || month == q + 3 || month == q + 6 || month == q + 9);
    }
    case kReminderTwiceYearly:
        return day == ruleDay && (month == s.month || (s.month > 6 && month == s.month - 6) ||
                                  (s.month < 7 && month == s.month + 6));
    case kReminderYearly: return month == s.month && day == ruleDay;
    case kReminderOnce: return REMINDERUTILS_CURRENTYEAR == s.year && month == s.month && day == s.day;
    default: return false;
    }
}

}  // namespace

LongWord REMINDERUTILS_CALCULATENEXT(ReminderRec rec, bool noticeAware) {
    unsigned long clock = 0;
    GetDateTime(&clock);
    const LongWord now = LongWord(clock);
    if (noticeAware) {
        if (int64_t(rec.start) - int64_t(rec.notice) * kSecondsPerDay > int64_t(now)) return rec.start;
    } else if (rec.start > now) {
        return rec.start;
    }
    if (rec.kind == kReminderOnce) return rec.start;
    if (rec.kind < kReminderDaily || rec.kind > kReminderYearly) return rec.next;
    LongWord date = rec.next;
    do {
        const LongWord stepped = Step(date, rec);
        if (stepped <= date) return stepped;  // the clock's range is exhausted
        date = stepped;
    } while (date <= now);
    return date;
}

SmallInt REMINDERUTILS_GETLASTDAY(DateTimeRec date) {
    switch (date.month) {
    case 2: {
        const int y = date.year;
        return (y % 400 == 0 || (y % 4 == 0 && y % 100 != 0)) ? 29 : 28;
    }
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
    }
}

bool REMINDERUTILS_HANDLEVALIDFORDATE(ReminderInMemHndl entry, SmallInt day) {
    if (!entry) return false;
    const ReminderInMemRec& e = **entry;
    return Falls(e.start, e.kind, e.firstDay, e.secondDay, day);
}

bool REMINDERUTILS_BLOCKVALIDFORDATE(const ReminderRec& rec) {
    return Falls(rec.start, rec.kind, SmallInt(rec.firstDay & 0xFF), SmallInt(rec.secondDay & 0xFF),
                 REMINDERUTILS_CURRENTDAY);
}

bool REMINDERUTILS_THISDATEINCLUDED(LongWord date) {
    const DateTimeRec d = Fields(date);
    switch (REMINDERUTILS_WHICHDL) {
    case 1: return d.month == REMINDERUTILS_DLMONTH && d.year == REMINDERUTILS_DLYEAR;
    case 2:
        if (d.year != REMINDERUTILS_DLYEAR || REMINDERUTILS_DLQUARTER < 1 || REMINDERUTILS_DLQUARTER > 4) return false;
        return (d.month - 1) / 3 + 1 == REMINDERUTILS_DLQUARTER;
    case 3: return UTILITIES_SAMEDAY(date, REMINDERUTILS_DLDATE);
    default: return false;
    }
}

namespace reminders {

bool IsDisabled(const ReminderRec& rec) { return rec.title.len > 0 && rec.title.text[0] == 0; }

bool IsDue(const ReminderRec& rec, LongWord now) {
    return !IsDisabled(rec) && int64_t(rec.next) - int64_t(rec.notice) * kSecondsPerDay <= int64_t(now);
}

LongInt FileFolder() { return GLOBALVARIABLES_ALTVREFS[kEventsSlot]; }

Str255 FileName() {
    Str255 name = GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[kFileCompany]) : Str255();
    name += ".e";
    return name;
}

OSErr ReadAt(SmallInt refNum, LongInt position, ReminderRec& rec) {
    OSErr err = SetFPos(refNum, fsFromStart, position);
    if (err != noErr) return err;
    LongInt count = kReminderSize;
    err = PAYROLLVARIABLES_ADJREAD(refNum, &count, &rec, "ReminderRec");
    if (err == noErr && count != kReminderSize) err = eofErr;
    return err;
}

OSErr WriteAt(SmallInt refNum, LongInt position, const ReminderRec& rec) {
    OSErr err = SetFPos(refNum, fsFromStart, position);
    if (err != noErr) return err;
    LongInt count = kReminderSize;
    return PAYROLLVARIABLES_ADJWRITE(refNum, &count, &rec, "ReminderRec");
}

OSErr SetMarkForNewRecord(SmallInt refNum) {
    return SetMarkForAppend(refNum, kReminderSize, "The reminder file \"" + FileName().utf8() + "\"");
}

void CutTornTail() {
    SmallInt ref = 0;
    if (HOpenDF(0, FileFolder(), FileName(), fsRdWrPerm, &ref) != noErr) return;
    LongInt cut = 0;
    SetMarkForAppend(ref, kReminderSize, "The reminder file \"" + FileName().utf8() + "\"", &cut);
    FSClose(ref);
    if (cut > 0)
        utilities::NoteMessage(Str255("The reminder file \"" + FileName().utf8() + "\" ended in a reminder cut short (" +
                                      std::to_string(cut) +
                                      " bytes), which was removed.  The reminders before it are unchanged."));
}

bool ReadNext(SmallInt refNum, LongInt& position, ReminderRec& rec) {
    if (GetFPos(refNum, &position) != noErr) return false;
    LongInt count = kReminderSize;
    return PAYROLLVARIABLES_ADJREAD(refNum, &count, &rec, "ReminderRec") == noErr && count == kReminderSize;
}

}  // namespace reminders
