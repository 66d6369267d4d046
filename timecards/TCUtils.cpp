// Time-card hours into the pay run: the frame, the sorting of punches into
// regular, overtime and double-overtime hours, and the writing of the totals.
#include "timecards/TCUtils.h"

#include <algorithm>
#include <limits>
#include <string>

#include "app/GlobalVariables.h"
#include "app/NewPrefs.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "payrun/ProcessPayrollHours.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Windows.h"
#include "timecards/ImportEmployees.h"
#include "timecards/TimeCard.h"
#include "ui/Utilities.h"

namespace {

constexpr LongWord kDay = 86400;
constexpr LongWord kWeek = 7 * kDay;
// Holiday flag bits of NEWPREFS_AUTOHOLIDAYS.flags for punches on a paid holiday.
constexpr int kHolidayOvertimeBit = 1;
constexpr int kHolidayDoubleBit = 2;

bool Bit(LongInt word, int bit) { return (LongWord(word) >> bit) & 1u; }

LongWord StartOfDay(LongWord t) { return t - t % kDay; }

// The month may run past 12: FrameSpan asks for month 13 as the end of December, so this relies on
// DateToSeconds carrying it into January of the next year.
LongWord MonthStart(SmallInt year, SmallInt month) {
    DateTimeRec d{};
    d.year = year;
    d.month = month;
    d.day = 1;
    unsigned long s = 0;
    DateToSeconds(&d, &s);
    return LongWord(s);
}

// Where one punch of the frame goes: a paid holiday first, then the rules
// every report of the hours shares.
enum class Bucket { Regular, Overtime, Double };

// A holiday comes before everything else, even a punch's own overtime code. The day is that of the
// time in, and of the two holiday bits overtime is tested first. With neither bit set, the punch
// falls through to the shared rules as on an ordinary day.
Bucket SortOne(const P7TCRec& p, const TimeCardRec& rules) {
    for (PaidHolidayCheckHndl h = GLOBALVARIABLES_FIRSTPAIDHOLIDAY; h; h = (**h).next) {
        if (!UTILITIES_SAMEDAY(p.timeIn, (**h).date)) continue;
        if (Bit(NEWPREFS_AUTOHOLIDAYS.flags, kHolidayOvertimeBit)) return Bucket::Overtime;
        if (Bit(NEWPREFS_AUTOHOLIDAYS.flags, kHolidayDoubleBit)) return Bucket::Double;
    }
    switch (tcutils::RuledBucket(p, rules)) {
    case tcutils::Ruled::Overtime: return Bucket::Overtime;
    case tcutils::Ruled::Double: return Bucket::Double;
    case tcutils::Ruled::None: break;
    }
    return Bucket::Regular;
}

tcutils::Split operator+(tcutils::Split a, const tcutils::Split& b) {
    a.regular += b.regular;
    a.overtime += b.overtime;
    a.doubleOvertime += b.doubleOvertime;
    return a;
}
// Used by ByWeeks to take the split of hours worked before the frame off the split of the whole
// week.
tcutils::Split operator-(tcutils::Split a, const tcutils::Split& b) {
    a.regular -= b.regular;
    a.overtime -= b.overtime;
    a.doubleOvertime -= b.doubleOvertime;
    return a;
}

SmallInt FirstWeekDay(const TimeCardRec& rules) {
    for (SmallInt d = 1; d <= 7; ++d)
        if (Bit(rules.flags, tcFirstWeekDayBit + d)) return d;
    return 1;
}

// Both moments must be midnights. They move outward a day at a time, first back to the day that
// opens a week and last on to the day that closes one. With weeks from Monday (2) to Sunday (1), a
// frame from Wednesday to Friday becomes Monday to Sunday.
void WidenToWeeks(const TimeCardRec& rules, LongWord& first, LongWord& last) {
    const SmallInt start = FirstWeekDay(rules);
    const SmallInt end = start == 1 ? 7 : SmallInt(start - 1);
    while (DayOfWeekOf(first) != start) first -= kDay;
    while (DayOfWeekOf(last) != end) last += kDay;
}

// Adds up the punches whose time in lies from first up to, but not including, end. Hours that a
// holiday or rule sends to overtime go straight to the totals. The rest are gathered by day, so
// two shifts of one day share a single limit: shifts of 5,000 and 6,000 under a limit of 8,000
// give 8,000 regular and the other 3,000 to overtime, if the band is that wide.
tcutils::Split ByDays(const std::vector<P7TCRec>& punches, LongWord first, LongWord end, const TimeCardRec& rules) {
    tcutils::Split totals;
    std::vector<std::pair<LongWord, long long>> days;  // in the order of their first punch
    for (const P7TCRec& p : punches) {
        if (p.timeIn < first || p.timeIn >= end) continue;
        const LongInt h = tcutils::PunchThousandths(p);
        switch (SortOne(p, rules)) {
        case Bucket::Overtime: totals.overtime += h; break;
        case Bucket::Double: totals.doubleOvertime += h; break;
        case Bucket::Regular: {
            const LongWord day = StartOfDay(p.timeIn);
            auto it = days.begin();
            while (it != days.end() && it->first != day) ++it;
            if (it == days.end()) days.emplace_back(day, h);
            else it->second += h;
            break;
        }
        }
    }
    for (const auto& [day, hours] : days)
        totals = totals + tcutils::SplitHours(hours, rules.regularLimit, rules.overtimeBand);
    return totals;
}

// Works like ByDays but measures the limits against whole weeks. The frame is widened to full
// weeks to find where they begin and end, yet only punches inside the frame itself are paid. Those
// before it in the first week merely use up that week's limit.
tcutils::Split ByWeeks(const std::vector<P7TCRec>& punches, LongWord first, LongWord end, const TimeCardRec& rules) {
    tcutils::Split totals;
    LongWord weekFirst = first;
    // The widening works on the frame's last day, while end is the midnight after it.
    LongWord weekLast = end - kDay;
    WidenToWeeks(rules, weekFirst, weekLast);
    std::vector<long long> blocks;
    // One block for each week. weekLast is the midnight of a week's closing day, 6 days after its
    // start, so a single week gives one block and the next start, at 7 days, already lies beyond
    // it.
    for (LongWord start = weekFirst; start < weekLast; start += kWeek) blocks.push_back(0);
    if (blocks.empty()) return totals;
    // Bounds the index used below: a punch at or before this second falls into an existing block,
    // since (timeIn - weekFirst) / kWeek stays under blocks.size().
    const LongWord lastSecond = weekFirst + LongWord(blocks.size()) * kWeek - 1;
    long long earlier = 0;
    for (const P7TCRec& p : punches) {
        if (p.timeIn < weekFirst || p.timeIn > lastSecond) continue;
        const LongInt h = tcutils::PunchThousandths(p);
        if (p.timeIn < first) {
            // Worked earlier in the frame's first week: counts towards its limit only.
            earlier += h;
            continue;
        }
        // The last week may reach past the frame. Those punches are left for a later frame, where
        // they will meet this frame's hours as earlier ones.
        if (p.timeIn >= end) continue;
        switch (SortOne(p, rules)) {
        case Bucket::Overtime: totals.overtime += h; break;
        case Bucket::Double: totals.doubleOvertime += h; break;
        case Bucket::Regular: blocks[(p.timeIn - weekFirst) / kWeek] += h; break;
        }
    }
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const long long before = k == 0 ? earlier : 0;
        // With a limit of 40,000, 35,000 earlier and 10,000 in the frame, the whole 45,000 passes
        // the limit by 5,000. Taking off the split of the 35,000 leaves 5,000 regular and 5,000
        // overtime. For later weeks before is 0 and nothing is taken off.
        totals = totals + (tcutils::SplitHours(blocks[k] + before, rules.regularLimit, rules.overtimeBand) -
                           tcutils::SplitHours(before, rules.regularLimit, rules.overtimeBand));
    }
    return totals;
}

// The built-in line or item of a pay code (1 regular, 2 overtime, 3 double overtime).
YTDRecInMemHndl GeneralLine(SmallInt code) {
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next)
        if ((**line).rec.kind == ytdGeneral && (**line).rec.item == code) return line;
    return nullptr;
}
RecInMemHndl GeneralItem(SmallInt code) {
    for (RecInMemHndl item = GLOBALVARIABLES_FIRSTINCOME; item; item = (**item).next)
        if ((**item).rec.kind == kItemGeneral && (**item).rec.itemIndex == code) return item;
    return nullptr;
}

// The hours are kept in extra whatever the item's type, and also in the entry field that the type
// uses. TCUTILS_PUTHOURSININCOME reads extra back as its running sum, so the two must be set
// together.
void SetItemHours(RecInMem& item, double hours) {
    item.rec.extra = hours;
    if (BITCHECKER_INCISPERSOMETHING(item.rec.typeWord)) item.entryValue = hours;
    else item.entryUnits = hours;
}

// Whether hours (thousandths) fit a check, as the hours import has them fit;
// when they do not, the person is told, naming the employee and the limit:
// the hours of the check are then left as they were, never cut.
bool HoursFit(const Str255& employee, long long hours) {
    if (hours <= kMostCheckHours) return true;
    utilities::StopMessage(Str255("The time card of " + employee.utf8() + " gives " +
                                  utilities::TooLargeText("hours", hours, kMostCheckHours, 3) +
                                  " a check holds; the hours of this check were left as they were."));
    return false;
}

bool WriteTotals(const Str255& employee, const tcutils::Split& s) {
    // All three sums are checked before the first is stored, so a refusal cannot leave a check
    // with new regular hours beside old overtime. The check also keeps the casts below within a
    // LongInt.
    for (long long hours : {s.regular, s.overtime, s.doubleOvertime})
        if (!HoursFit(employee, hours)) return false;
    const LongInt values[3] = {LongInt(s.regular), LongInt(s.overtime), LongInt(s.doubleOvertime)};
    for (SmallInt code = ytdCodeRegular; code <= ytdCodeDoubleOvertime; ++code) {
        const LongInt v = values[code - ytdCodeRegular];
        // Loaded year-to-date lines take the hours, and their amounts are worked out anew. The
        // income items are used only when there are no such lines. A code without a line or item
        // of its own is passed over.
        if (GLOBALVARIABLES_FIRSTYTD) {
            if (YTDRecInMemHndl line = GeneralLine(code)) {
                (**line).rec.hours = v;
                TCUTILS_FORCETHEYTDCALC(line);
            }
        } else if (RecInMemHndl item = GeneralItem(code)) {
            SetItemHours(**item, double(v) / 1000.0);
        }
    }
    return true;
}

// The employee's punches; false (the user told) when the file cannot be read,
// and false (nothing to tell) when the employee has no time card: his hours
// are then his own, never what another employee's card left.
bool ReadOrSay(const Str255& employee, std::vector<P7TCRec>& punches) {
    std::string why;
    const OSErr err = timecard::ReadPunches(employee, punches, &why);
    // No punches and no error can mean either a missing file or an empty one, so the file is
    // looked up again by name to tell them apart. Both return false, but only the empty card is
    // mentioned.
    if (err == noErr && punches.empty()) {
        // A time card that is there and holds no punch gives no hours: said
        // as an empty hours file is, and the check keeps the hours it has.
        FInfo info{};
        const Str255 card = timecard::PunchFileName(employee);
        if (HGetFInfo(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[1], card, &info) == noErr) {
            // The message prefers the name in the loaded master record and falls back on the
            // employee's file name when no record is loaded or its name is empty.
            const NewRecord* loaded =
                GLOBALVARIABLES_MAINBLOCK ? *reinterpret_cast<NewRecord**>(GLOBALVARIABLES_MAINBLOCK) : nullptr;
            const std::string name = loaded && Str255(loaded->name).size() > 0 ? Str255(loaded->name).utf8() : employee.utf8();
            utilities::StopMessage(Str255(importemployees::NoHoursText(
                "The time card file " + utilities::Quoted(card).utf8(), " is empty", name)));
        }
        return false;
    }
    if (err == noErr) return true;
    utilities::StopMessage(
        timecard::PunchFileRefusal(employee, err, why, "so the hours of this check were left as they were."));
    return false;
}

}  // namespace

namespace tcutils {

// Returns a copy, so callers can keep the rules while the handle's block moves. A missing handle,
// or one too small for the record, gives the built-in rules.
TimeCardRec Rules() {
    if (NEWPREFS_TCDEFAULTS && GetHandleSize(NEWPREFS_TCDEFAULTS) >= Size(sizeof(TimeCardRec)))
        return **TypedHandle<TimeCardRec>(NEWPREFS_TCDEFAULTS);
    return TimeCardRec{kDefaultTimeCardFlags, kDefaultRegularLimit, kDefaultOvertimeBand};
}

// Turns a frame into the midnight of its first day and the midnight after its last, so a punch
// belongs to it when first <= timeIn < end. Callers may use the two values only when true is
// returned.
bool FrameSpan(const TCDateRec& frame, LongWord& first, LongWord& end) {
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec today{};
    SecondsToDate(now, &today);
    switch (frame.choice) {
    case tcFrameMonth: {
        if (frame.month < 1 || frame.month > 12) return false;
        // A month that has not come yet this year means last year's: in March, month 11 is last
        // November, while month 3 is the current one.
        const SmallInt year = SmallInt(today.year - (frame.month > today.month ? 1 : 0));
        first = MonthStart(year, frame.month);
        end = MonthStart(year, SmallInt(frame.month + 1));
        return true;
    }
    case tcFrameQuarter: {
        if (frame.quarter < 1 || frame.quarter > 4) return false;
        const SmallInt current = SmallInt((today.month - 1) / 3 + 1);
        const SmallInt year = SmallInt(today.year - (frame.quarter > current ? 1 : 0));
        // Quarter 4 begins in month 3 * 3 + 1 = 10 and ends at month 13, which MonthStart hands on
        // to be carried into the next year. The year is chosen as for months.
        const SmallInt month = SmallInt(3 * (frame.quarter - 1) + 1);
        first = MonthStart(year, month);
        end = MonthStart(year, SmallInt(month + 3));
        return true;
    }
    case tcFrameDay:
        first = StartOfDay(frame.date8);
        end = first + kDay;
        return true;
    case tcFrameBetween:
        first = StartOfDay(frame.date12);
        // The last day counts in full, whatever time of day date16 carries. Two equal dates make a
        // frame of one day, and only a last day before the first gives an empty span.
        end = StartOfDay(frame.date16) + kDay;
        return first < end;
    default:
        return false;
    }
}

// Fills regular up to limit, then overtime up to band, and puts what is left into double overtime.
// A day of 13,000 with a limit of 8,000 and a band of 4,000 gives 8,000, 4,000 and 1,000. Hours
// exactly at the limit are all regular. The three parts always add up to hours, which the week
// sums rely on when they subtract one split from another.
Split SplitHours(long long hours, LongInt limit, LongInt band) {
    Split s;
    if (hours <= limit) {
        s.regular = hours;
        return s;
    }
    s.regular = limit;
    const long long rest = hours - limit;
    if (rest <= band) {
        s.overtime = rest;
    } else {
        s.overtime = band;
        s.doubleOvertime = rest - band;
    }
    return s;
}

// A code on the punch itself outranks the weekday rules. The weekday is that of the time in, so a
// shift begun late on Friday is no Saturday work. If both bits of a weekend day are set, overtime
// wins because it is tested first.
Ruled RuledBucket(const P7TCRec& punch, const TimeCardRec& rules) {
    if (punch.code == kPunchOvertime) return Ruled::Overtime;
    if (punch.code == kPunchDoubleOvertime) return Ruled::Double;
    const SmallInt weekday = DayOfWeekOf(punch.timeIn);
    if (weekday == 7) {
        if (Bit(rules.flags, tcSaturdayOvertime)) return Ruled::Overtime;
        if (Bit(rules.flags, tcSaturdayDouble)) return Ruled::Double;
    } else if (weekday == 1) {
        if (Bit(rules.flags, tcSundayOvertime)) return Ruled::Overtime;
        if (Bit(rules.flags, tcSundayDouble)) return Ruled::Double;
    }
    return Ruled::None;
}

LongInt PunchThousandths(const P7TCRec& punch) {
    // 7 hours and 50 hundredths become 7.5 * 1000 = 7,500. Hundredths have no exact binary form,
    // so the product is rounded instead of cut, which could lose a thousandth.
    return UTILITIES_ROUND((double(punch.hundredths) / 100.0 + double(punch.hours)) * 1000.0);
}

Split SortPunches(const std::vector<P7TCRec>& punches, const TCDateRec& frame, const TimeCardRec& rules) {
    LongWord first = 0, end = 0;
    if (!FrameSpan(frame, first, end)) return Split{};
    // A frame of a single day is split by day even under weekly rules. TCUTILS_RETURNTCDATA makes
    // the same choice, and the two must stay alike.
    if (Bit(rules.flags, tcSplitByDay) || frame.choice == tcFrameDay) return ByDays(punches, first, end, rules);
    return ByWeeks(punches, first, end, rules);
}

}  // namespace tcutils

bool TCUTILS_BLOCKINPERIOD(const P7TCRec& punch) {
    LongWord first = 0, end = 0;
    // The order of the && terms matters, as first and end hold the frame only once FrameSpan has
    // returned true.
    return tcutils::FrameSpan(TCUTILS_GLOBALTCTIMEFRAME, first, end) && punch.timeIn >= first && punch.timeIn < end;
}

// Gives the frame widened to whole weeks, with last as the midnight that opens its final day and
// not the one after it. A frame without a span gives 0 for both.
void TCUTILS_RETURNFRAMEDATES(LongWord& first, LongWord& last) {
    LongWord end = 0;
    if (!tcutils::FrameSpan(TCUTILS_GLOBALTCTIMEFRAME, first, end)) {
        first = last = 0;
        return;
    }
    last = end - kDay;
    WidenToWeeks(tcutils::Rules(), first, last);
}

SmallInt TCUTILS_GETLASTDAY(const DateTimeRec& date) {
    switch (date.month) {
    case 4: case 6: case 9: case 11: return 30;
    case 2: {
        // Years divisible by 100 are leap years only when 400 divides them too: 2000 has a
        // February 29, 1900 has none.
        const bool leap = date.year % 4 == 0 && (date.year % 100 != 0 || date.year % 400 == 0);
        return leap ? 29 : 28;
    }
    default: return 31;
    }
}

// Must follow each change of a line's hours or rate, as the amount is stored and not worked out on
// reading.
void TCUTILS_FORCETHEYTDCALC(YTDRecInMemHndl line) {
    YTDRecord& r = (**line).rec;
    const LongInt type = (**line).itemTypeWord;
    // For these types the rate is multiplied by the hours. Both carry three decimals, so the
    // product has six, and dividing by 10,000 leaves two: a rate of 12,500 and hours of 8,000 give
    // 10,000, that is 100.00. Other types take the rate alone, where dividing by 10 drops the
    // third decimal.
    if (Bit(type, 1) || Bit(type, 13) || Bit(type, 14))
        r.amount = UTILITIES_ROUND(double(r.rate) * double(r.hours) / 10000.0);
    else
        r.amount = UTILITIES_ROUND(double(r.rate) / 10.0);
}

// Reads the card first, so an unreadable, empty or missing one returns false before any hours are
// touched. If the card has punches but none in the frame, the totals are 0 and replace the hours
// the check had.
bool TCUTILS_GRABHOURSFROMDAYS(const Str255& employee) {
    std::vector<P7TCRec> punches;
    if (!ReadOrSay(employee, punches)) return false;
    LongWord first = 0, end = 0;
    tcutils::Split totals;
    if (tcutils::FrameSpan(TCUTILS_GLOBALTCTIMEFRAME, first, end)) totals = ByDays(punches, first, end, tcutils::Rules());
    return WriteTotals(employee, totals);
}

// Runs the same steps as TCUTILS_GRABHOURSFROMDAYS, with the limits measured against weeks.
bool TCUTILS_GRABHOURSFROMWEEKS(const Str255& employee) {
    std::vector<P7TCRec> punches;
    if (!ReadOrSay(employee, punches)) return false;
    LongWord first = 0, end = 0;
    tcutils::Split totals;
    if (tcutils::FrameSpan(TCUTILS_GLOBALTCTIMEFRAME, first, end))
        totals = ByWeeks(punches, first, end, tcutils::Rules());
    return WriteTotals(employee, totals);
}

// Credits each punch to the line or item of its own code, without limits, weekend rules or
// holidays. A negative code names a built-in line, so -2 goes to built-in item 2, and other codes
// name an income. The sums are built and checked in full before the old hours are cleared, so a
// refusal changes nothing.
bool TCUTILS_PUTHOURSININCOME(const Str255& employee) {
    std::vector<P7TCRec> punches;
    if (!ReadOrSay(employee, punches)) return false;
    const bool lines = GLOBALVARIABLES_FIRSTYTD != nullptr;
    if (lines) {
        // The hours of each line, summed whole before anything is written:
        // a sum the line cannot hold leaves every line as it was.
        std::vector<std::pair<YTDRecInMemHndl, long long>> sums;
        // Keeps one sum for each line, found by its handle. The sums are long long, so many
        // punches can add up past a LongInt and still be compared correctly with the limit.
        const auto credit = [&sums](YTDRecInMemHndl line, LongInt h) {
            auto sum = std::find_if(sums.begin(), sums.end(), [line](const auto& s) { return s.first == line; });
            if (sum == sums.end()) sum = sums.insert(sums.end(), {line, 0LL});
            sum->second += h;
        };
        for (const P7TCRec& p : punches) {
            if (!TCUTILS_BLOCKINPERIOD(p)) continue;
            const LongInt h = tcutils::PunchThousandths(p);
            if (p.code < 0) {
                if (YTDRecInMemHndl line = GeneralLine(SmallInt(-p.code))) credit(line, h);
                continue;
            }
            // The built-in lines stand at the head of the list with the incomes right behind them.
            // The walk skips the first group and stops at the first line that is no income, so an
            // equal item number in a later group is not credited.
            YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD;
            while (line && (**line).rec.kind == ytdGeneral) line = (**line).next;
            for (; line && (**line).rec.kind == ytdIncome; line = (**line).next)
                if ((**line).rec.item == p.code) credit(line, h);
        }
        for (const auto& sum : sums)
            if (!HoursFit(employee, sum.second)) return false;
        // Clears every line of the list, so one without a punch ends at 0 and does not keep hours
        // from before. This comes only after the last check that can still refuse.
        for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next) {
            YTDRecord& r = (**line).rec;
            r.hours = r.amount = r.hours2 = r.amount2 = r.hours3 = r.amount3 = 0;
        }
        for (const auto& [line, hours] : sums) {
            (**line).rec.hours = LongInt(hours);
            TCUTILS_FORCETHEYTDCALC(line);
        }
        return true;
    }
    // The items' sums are checked whole before any is written, as the lines' are.
    const auto eachItem = [&punches](auto&& add) {
        for (const P7TCRec& p : punches) {
            if (!TCUTILS_BLOCKINPERIOD(p)) continue;
            if (p.code < 0) {
                if (RecInMemHndl item = GeneralItem(SmallInt(-p.code))) add(item, p);
                continue;
            }
            RecInMemHndl item = GLOBALVARIABLES_FIRSTINCOME;
            while (item && (**item).rec.kind == kItemGeneral) item = (**item).next;
            for (; item && (**item).rec.kind == kItemIncome; item = (**item).next)
                if ((**item).rec.itemIndex == p.code) add(item, p);
        }
    };
    std::vector<std::pair<RecInMemHndl, long long>> sums;
    eachItem([&sums](RecInMemHndl item, const P7TCRec& p) {
        auto sum = std::find_if(sums.begin(), sums.end(), [item](const auto& s) { return s.first == item; });
        if (sum == sums.end()) sum = sums.insert(sums.end(), {item, 0LL});
        sum->second += tcutils::PunchThousandths(p);
    });
    for (const auto& sum : sums)
        if (!HoursFit(employee, sum.second)) return false;
    // The second walk adds to what an item holds, so all of them must start from 0, or the old
    // hours would be counted in.
    for (RecInMemHndl item = GLOBALVARIABLES_FIRSTINCOME; item; item = (**item).next) SetItemHours(**item, 0.0);
    eachItem([](RecInMemHndl item, const P7TCRec& p) {
        // Items hold hours as a plain number and not in thousandths: punches of 7 hours 50
        // hundredths and 8 hours 25 bring extra to 15.75.
        SetItemHours(**item, (**item).rec.extra + double(p.hours) + double(p.hundredths) / 100.0);
    });
    return true;
}

bool TCUTILS_RETURNTCDATA(const Str255& employee) {
    const TimeCardRec rules = tcutils::Rules();
    // Hours by code come first and set the other two choices aside. The result tells whether the
    // check received new hours; on false it keeps the ones it had.
    if (Bit(rules.flags, tcHoursByCode)) return TCUTILS_PUTHOURSININCOME(employee);
    if (Bit(rules.flags, tcSplitByDay) || TCUTILS_GLOBALTCTIMEFRAME.choice == tcFrameDay)
        return TCUTILS_GRABHOURSFROMDAYS(employee);
    return TCUTILS_GRABHOURSFROMWEEKS(employee);
}

// ---- The time-frame dialog ------------------------------------------------------

namespace {

constexpr SmallInt kFrameDialog = 9001;
constexpr SmallInt kQuarterMenu = 9002;
constexpr SmallInt kMonthMenu = 9003;
// The code counts on these numbers being consecutive. Radios 4 to 7 stand for the frame choices 1
// to 4, the popups 8 and 9 belong to radios 4 and 5 in that order, and the report radios run from
// 14 to 17. Moving an item in the dialog breaks the arithmetic below.
enum : DialogItemIndex {
    kFrameOK = 1,
    kFrameCancel = 2,
    kFrameMonthRadio = 4,
    kFrameBetweenRadio = 7,
    kFrameMonthPopup = 8,
    kFrameQuarterPopup = 9,
    kFrameDayField = 10,
    kFrameFirstField = 11,
    kFrameSecondField = 12,
    kFirstReportRadio = 14,
};

Str255 PurposeWord(SmallInt purpose) {
    switch (purpose) {
    case tcPurposeImport: return Str255("Import");
    case tcPurposeExport: return Str255("Export");
    default: return Str255("Print");
    }
}

ControlHandle ItemControl(DialogPtr d, DialogItemIndex item) {
    ControlHandle c = nullptr;
    GetDialogItemAsControl(d, item, &c);
    return c;
}

// Radio 5 gives 5 - 4 + 1 = 2, the number stored in frame.choice. 0 means that no radio is on.
SmallInt ChosenRadio(DialogPtr d) {
    for (DialogItemIndex item = kFrameMonthRadio; item <= kFrameBetweenRadio; ++item)
        if (utilities::CheckBoxOn(d, item)) return SmallInt(item - kFrameMonthRadio + 1);
    return 0;
}

// Sets all four each time, so turning one on turns the others off.
void ChooseRadio(DialogPtr d, DialogItemIndex chosen) {
    for (DialogItemIndex item = kFrameMonthRadio; item <= kFrameBetweenRadio; ++item)
        utilities::SetCheckBox(d, item, item == chosen);
}

// The field's date at the given time of day; false when it is no date.
bool FieldDate(DialogPtr d, DialogItemIndex item, SmallInt hour, SmallInt minute, SmallInt second, LongWord& seconds) {
    DateTimeRec date{};
    if (!UTILITIES_MYSTRINGTODATE(utilities::DialogItemString(d, item), date)) return false;
    date.hour = hour;
    date.minute = minute;
    date.second = second;
    unsigned long s = 0;
    DateToSeconds(&date, &s);
    seconds = LongWord(s);
    return true;
}

// Each field of the chosen kind that is no date is named in its own message.
bool FrameFieldsRead(DialogPtr d, const Str255& word) {
    struct Field {
        DialogItemIndex item;
        const char* name;
    };
    std::vector<Field> fields;
    const SmallInt kind = ChosenRadio(d);
    // Only the day and between choices depend on typed dates. Whatever stands in the fields of the
    // other choices is not read.
    if (kind == tcFrameDay) fields.push_back({kFrameDayField, "day"});
    if (kind == tcFrameBetween) {
        fields.push_back({kFrameFirstField, "first between"});
        fields.push_back({kFrameSecondField, "second between"});
    }
    bool good = true;
    for (const Field& f : fields) {
        LongWord seconds = 0;
        if (FieldDate(d, f.item, 0, 0, 0, seconds)) continue;
        good = false;
        Str255 message("Your \"");
        message += f.name;
        message += "\" entry of \"";
        message += utilities::DialogItemString(d, f.item);
        message += "\" can't be turned into a regular date.  Please use the ";
        message += "MM/DD/YY";
        message += " format.";
        utilities::StopMessage(message);
        // The ParamText strings are shared by all dialogs and alerts, so the word of this dialog
        // is put back after a message that may have replaced it.
        ParamText(word, Str255(), Str255(), Str255());
    }
    // A between frame runs forward: one that ends before it begins holds no day.
    LongWord first = 0, second = 0;
    // The two dates are compared only when both could be read. Equal dates pass and make a frame
    // of one day.
    if (good && kind == tcFrameBetween && FieldDate(d, kFrameFirstField, 0, 0, 0, first) &&
        FieldDate(d, kFrameSecondField, 0, 0, 0, second) && second < first) {
        Str255 message("Your \"second between\" entry of \"");
        message += utilities::DialogItemString(d, kFrameSecondField);
        message += "\" comes before the first one of \"";
        message += utilities::DialogItemString(d, kFrameFirstField);
        message += "\".  Please type the earlier date first.";
        utilities::StopMessage(message);
        ParamText(word, Str255(), Str255(), Str255());
        SelectDialogItemText(d, kFrameSecondField, 0, 32767);
        good = false;
    }
    return good;
}

}  // namespace

// Shows the frame, lets the user change it and writes it back only on OK. Cancel, or a dialog that
// cannot be loaded, returns false and leaves frame and reportKind as they were. A null reportKind
// means the dialog offers no choice of report, and the OK button is then named after the purpose.
bool tcutils::RunFrameDialog(SmallInt dialogID, TCDateRec& frame, SmallInt* reportKind) {
    const Str255 word = PurposeWord(frame.kind);
    ParamText(word, Str255(), Str255(), Str255());
    DialogPtr d = GetNewDialog(dialogID, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    SetDialogDefaultItem(d, kFrameOK);
    if (!reportKind)
        if (ControlHandle ok = ItemControl(d, kFrameOK)) SetControlTitle(ok, word);
    const struct {
        DialogItemIndex item;
        SmallInt menu;
        SmallInt value;
    } popups[] = {{kFrameMonthPopup, kMonthMenu, frame.month}, {kFrameQuarterPopup, kQuarterMenu, frame.quarter}};
    for (const auto& p : popups) {
        ControlHandle c = ItemControl(d, p.item);
        MenuRef menu = GetMenu(p.menu);
        if (!c || !menu) continue;
        // hierMenu puts the menu into the menu list without showing it in the menu bar. It stays
        // there until DeleteMenu removes it at the end.
        InsertMenu(menu, hierMenu);
        utilities::AttachPopupMenu(c, menu, p.value);
        Str255 title;
        GetMenuItemText(menu, GetControlValue(c), title);
        SetControlTitle(c, title);
    }
    if (frame.choice >= tcFrameMonth && frame.choice <= tcFrameBetween)
        ChooseRadio(d, DialogItemIndex(frame.choice + kFrameMonthRadio - 1));
    // The report choice always opens on the first report.
    auto chooseReport = [d](DialogItemIndex chosen) {
        // The four report radios are also set together, so one at most is on.
        for (DialogItemIndex r = kFirstReportRadio; r < kFirstReportRadio + 4; ++r) utilities::SetCheckBox(d, r, r == chosen);
    };
    if (reportKind) chooseReport(kFirstReportRadio);
    utilities::SetDialogItemString(d, kFrameDayField, utilities::ShortDateText(frame.date8));
    utilities::SetDialogItemString(d, kFrameFirstField, utilities::ShortDateText(frame.date12));
    utilities::SetDialogItemString(d, kFrameSecondField, utilities::ShortDateText(frame.date16));
    ShowWindow(GetDialogWindow(d));
    SelectDialogItemText(d, kFrameDayField, 0, 32767);
    UTILITIES_SETUPMM(d);

    DialogItemIndex item = 0;
    for (;;) {
        item = utilities::NextModalDialogItem(d);
        if (item == kFrameCancel) break;
        if (item == kFrameOK) {
            // OK closes the dialog only when the fields of the chosen kind hold usable dates.
            // Otherwise the loop goes on with everything the user typed still in place.
            if (FrameFieldsRead(d, word)) break;
            continue;
        }
        if (item >= kFrameMonthRadio && item <= kFrameBetweenRadio) ChooseRadio(d, item);
        // Using a popup also chooses its radio: item 9 gives 9 - 8 + 4 = 5, the quarter.
        if ((item == kFrameMonthPopup || item == kFrameQuarterPopup) &&
            !utilities::CheckBoxOn(d, DialogItemIndex(item - kFrameMonthPopup + kFrameMonthRadio)))
            ChooseRadio(d, DialogItemIndex(item - kFrameMonthPopup + kFrameMonthRadio));
        if (reportKind && item >= kFirstReportRadio && item < kFirstReportRadio + 4) chooseReport(item);
    }
    if (item == kFrameOK) {
        frame.choice = ChosenRadio(d);
        // Month and quarter are stored whichever choice is on, so the popups open on the same
        // values next time. The dates below change only for the kind chosen.
        if (ControlHandle c = ItemControl(d, kFrameMonthPopup)) frame.month = GetControlValue(c);
        if (ControlHandle c = ItemControl(d, kFrameQuarterPopup)) frame.quarter = GetControlValue(c);
        LongWord seconds = 0;
        if (frame.choice == tcFrameDay && FieldDate(d, kFrameDayField, 0, 0, 0, seconds)) frame.date8 = seconds;
        if (frame.choice == tcFrameBetween) {
            if (FieldDate(d, kFrameFirstField, 0, 0, 0, seconds)) frame.date12 = seconds;
            // The second date is stored as the last second of its day and the first as its
            // midnight, so the pair spans both days even if compared as plain moments. FrameSpan
            // cuts both back to midnights and gets the same days.
            if (FieldDate(d, kFrameSecondField, 23, 59, 59, seconds)) frame.date16 = seconds;
        }
        if (reportKind) {
            *reportKind = 1;
            // The report radios 14 to 17 give the report kinds 1 to 4, with 1 kept if none is on.
            for (DialogItemIndex r = kFirstReportRadio; r < kFirstReportRadio + 4; ++r)
                if (utilities::CheckBoxOn(d, r)) *reportKind = SmallInt(r - kFirstReportRadio + 1);
        }
    }
    // Both ways out of the loop pass through here, so the menus inserted above are taken out again
    // after Cancel as well.
    DeleteMenu(kMonthMenu);
    DeleteMenu(kQuarterMenu);
    DisposeDialog(d);
    return item == kFrameOK;
}

bool TCUTILS_TCDATEOPTIONS(TCDateRec& frame) { return tcutils::RunFrameDialog(kFrameDialog, frame, nullptr); }
