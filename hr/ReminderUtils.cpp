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

// One step of the kind's rule from date (kinds 1-8).
LongWord Step(LongWord date, const ReminderRec& rec) {
    switch (rec.kind) {
    case kReminderDaily: return date + kSecondsPerDay;
    case kReminderWeekly: return date + 7 * kSecondsPerDay;
    case kReminderBiweekly: return date + 14 * kSecondsPerDay;
    default: break;
    }
    DateTimeRec d = Fields(date);
    switch (rec.kind) {
    case kReminderTwiceMonthly: {
        if (d.day == rec.firstDay) {
            d.day = rec.secondDay == kLastDayOfMonth ? REMINDERUTILS_GETLASTDAY(d) : rec.secondDay;
            const LongWord second = Seconds(d);
            if (second > date) return second;
            // A second day on or before the first one: on to the next month.
            d = Fields(date);
        }
        d.month = SmallInt(d.month + 1);
        if (d.month > 12) {
            d.month = SmallInt(d.month - 12);
            d.year = SmallInt(d.year + 1);
        }
        d.day = rec.firstDay;
        LongWord stepped = Seconds(d);
        if (stepped <= date) {
            // A first day of 0 or less would land on or before the date.
            d.day = 1;
            stepped = Seconds(d);
        }
        return stepped;
    }
    case kReminderMonthly:
    case kReminderQuarterly:
    case kReminderTwiceYearly: {
        const SmallInt months = rec.kind == kReminderMonthly ? 1 : rec.kind == kReminderQuarterly ? 3 : 6;
        d.month = SmallInt(d.month + months);
        if (d.month > 12) {
            d.month = SmallInt(d.month - 12);
            d.year = SmallInt(d.year + 1);
        }
        return Seconds(d);
    }
    case kReminderYearly: d.year = SmallInt(d.year + 1); return Seconds(d);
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
    switch (kind) {
    case kReminderDaily: return true;
    case kReminderWeekly: return (when - start) % (7 * kSecondsPerDay) == 0;
    case kReminderBiweekly: return (when - start) % (14 * kSecondsPerDay) == 0;
    case kReminderTwiceMonthly:
        return day == firstDay || day == secondDay ||
               (secondDay == kLastDayOfMonth && day == REMINDERUTILS_GETLASTDAY(target));
    case kReminderMonthly: return day == s.day;
    case kReminderQuarterly: {
        const SmallInt q = SmallInt((s.month - 1) % 3 + 1);
        return day == s.day && (month == q || month == q + 3 || month == q + 6 || month == q + 9);
    }
    case kReminderTwiceYearly:
        return day == s.day && (month == s.month || (s.month > 6 && month == s.month - 6) ||
                                (s.month < 7 && month == s.month + 6));
    case kReminderYearly: return month == s.month && day == s.day;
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
