// Time-card hours into the pay run, and the time frame of time-card work.
//
// The punches of the chosen frame are sorted into regular, overtime and
// double-overtime hours by the company's time-card rules (NEWPREFS_TCDEFAULTS)
// and put into the check being built (GLOBALVARIABLES_FIRSTYTD) or, before it
// has lines, into the loaded employee's built-in pay items.
#pragma once

#include <vector>

#include "app/NewPrefsStorage.h"
#include "platform/MacTypes.h"
#include "timecards/TimeCard.h"

struct YTDRecinMem;

// Flag bits of TimeCardRec::flags.
enum : int {
    tcSplitByDay = 0,
    tcSaturdayOvertime = 10,
    tcSaturdayDouble = 11,
    tcSundayOvertime = 12,
    tcSundayDouble = 13,
    tcHoursByCode = 19,
    tc24HourClock = 20,
    tcDecimalHours = 21,
    tcFirstWeekDayBit = 23,  // + 1 (Sunday) … 7 (Saturday)
};

// Frame kinds (TCDateRec::choice) and purposes of the frame dialog (TCDateRec::kind).
enum : SmallInt { tcFrameMonth = 1, tcFrameQuarter = 2, tcFrameDay = 3, tcFrameBetween = 4 };
enum : SmallInt { tcPurposePrint = 1, tcPurposeImport = 2, tcPurposeExport = 3 };

// Puts the employee's hours of the frame TCUTILS_GLOBALTCTIMEFRAME into the
// check or the income items, by the rules' method. False (the user told, the
// hours as they were) when the punch file exists but cannot be read; false
// (the hours as they were) when the employee has no time card.
bool TCUTILS_RETURNTCDATA(const Str255& employee);
bool TCUTILS_GRABHOURSFROMDAYS(const Str255& employee);
bool TCUTILS_GRABHOURSFROMWEEKS(const Str255& employee);
bool TCUTILS_PUTHOURSININCOME(const Str255& employee);
// The punch's time in lies in the frame.
bool TCUTILS_BLOCKINPERIOD(const P7TCRec& punch);
// The frame's first and last day, widened to whole weeks of the rules.
void TCUTILS_RETURNFRAMEDATES(LongWord& first, LongWord& last);
// Days in the month of date.
SmallInt TCUTILS_GETLASTDAY(const DateTimeRec& date);
// Recomputes a check line's amount from its rate and hours.
void TCUTILS_FORCETHEYTDCALC(YTDRecinMem** line);
// The frame dialog (9001); the frame is changed only when confirmed.
bool TCUTILS_TCDATEOPTIONS(TCDateRec& frame);

namespace tcutils {
// The company's rules (the defaults when none are loaded).
TimeCardRec Rules();
// The frame as a span of seconds [first, end): false for a frame kind
// outside 1-4. A month or quarter frame lies in this year, or in last year
// when it is later in the year than today.
bool FrameSpan(const TCDateRec& frame, LongWord& first, LongWord& end);
// Regular, overtime and double-overtime thousandths of an hour (wide, so
// that no file of punches can make a sum overflow).
struct Split {
    long long regular = 0;
    long long overtime = 0;
    long long doubleOvertime = 0;
};
Split SplitHours(long long hours, LongInt limit, LongInt band);
// The totals of the punches for the frame and rules (no file, no targets).
Split SortPunches(const std::vector<P7TCRec>& punches, const TCDateRec& frame, const TimeCardRec& rules);
// The frame dialog (9001) or the report choice (9002, which also sets
// *reportKind to the report chosen, 1-4); the frame is changed only when
// confirmed, and each date of the chosen kind must read as one.
bool RunFrameDialog(SmallInt dialogID, TCDateRec& frame, SmallInt* reportKind);
// The rule that takes a punch whatever the hours of its day or week, in
// this order: code -2 overtime, code -3 double overtime, then Saturday's
// and Sunday's rules (overtime before double overtime). The pay run and the
// TimeCard Summary both sort by it (the pay run puts a paid holiday first).
enum class Ruled { None, Overtime, Double };
Ruled RuledBucket(const P7TCRec& punch, const TimeCardRec& rules);
// Hours of one punch in thousandths.
LongInt PunchThousandths(const P7TCRec& punch);
}  // namespace tcutils
