// Time-card hours into the pay run: the sorting of a frame's punches into
// regular, overtime and double-overtime hours, the frames themselves, and
// the writing of the totals into the check's lines or the employee's items.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/NewPrefs.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "payrun/ProcessPayrollHours.h"
#include "payrun/SetPrintUnit.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"
#include "tests/timecards/TimeCardFixture.h"
#include "timecards/TCUtils.h"

namespace {

using namespace timecardtest;

// Makes weeks begin on Sunday. The weekly cases rest on it: with 10 hours on each day from Sunday
// 6 to Thursday 10 December, a frame from Wednesday has 30 earlier hours in its week. With weeks
// from Monday it would be 20, and the expected split would change.
constexpr LongInt kWeeksFromSunday = LongInt(1) << (tcFirstWeekDayBit + 1);

// Both arguments are midnights. Adding 86399 seconds moves the second to 23:59:59, so punches on
// the last day still count. A time other than midnight would carry the frame into the next day.
TCDateRec Between(LongWord first, LongWord second) {
    TCDateRec f{};
    f.kind = tcPurposeImport;
    f.choice = tcFrameBetween;
    f.date12 = first;
    f.date16 = second + 86399;
    return f;
}

// Leaves kind at zero and sets just the day, since the choice is what selects the punches.
TCDateRec OneDay(LongWord day) {
    TCDateRec f{};
    f.choice = tcFrameDay;
    f.date8 = day;
    return f;
}

// Hours in thousandths, so 13.50 hours is 13500. The defaulted comparison lets a whole split be
// checked in one expectation.
struct Totals {
    long long regular, overtime, doubleOvertime;
    bool operator==(const Totals&) const = default;
};
// GoogleTest uses this when an expectation fails, so a wrong split prints as 8000/4000/1500 and
// not as raw bytes.
std::ostream& operator<<(std::ostream& os, const Totals& t) {
    return os << t.regular << "/" << t.overtime << "/" << t.doubleOvertime;
}
Totals Of(const tcutils::Split& s) { return {s.regular, s.overtime, s.doubleOvertime}; }

class SortingPunches : public TimeCardHome {
protected:
    // The holiday test leaves a node on a global list and a flag in the global settings. Both are
    // undone here, or a later test's punches on 9 December could be sorted as holiday hours.
    void TearDown() override {
        PROCESSPAYROLL_DISPOSEPAIDHOLIDAYS();
        NEWPREFS_AUTOHOLIDAYS = AutoHolidayRec{};
        TimeCardHome::TearDown();
    }
};

// The week of Sunday 6 to Saturday 12 December 2026.
TEST_F(SortingPunches, DaysAndWeeksSplitByTheRules) {
    // The two numbers are the limit and the overtime band above it, in thousandths. Up to 8 hours
    // of a day are regular, the next 4 overtime and the rest double overtime, so 13.50 hours split
    // into 8, 4 and 1.50.
    const TimeCardRec byDay{(1 << tcSplitByDay) | kWeeksFromSunday, 8000, 4000};
    const TimeCardRec byWeek{kWeeksFromSunday, 40000, 10000};
    const LongWord sun = At(2026, 12, 6, 8), mon = At(2026, 12, 7, 8), tue = At(2026, 12, 8, 8),
                   wed = At(2026, 12, 9, 8), thu = At(2026, 12, 10, 8), fri = At(2026, 12, 11, 8);
    const TCDateRec week = Between(At(2026, 12, 6), At(2026, 12, 12));
    // Starts in mid-week on purpose. Punches from Sunday to Tuesday are not paid in this frame but
    // still use up the week's limit. After 30 such hours, Wednesday's 10 fill the 40 and
    // Thursday's 10 are overtime. After 45, half the band is gone too, so Wednesday's 10 split
    // into 5 overtime and 5 double overtime.
    const TCDateRec fromWednesday = Between(At(2026, 12, 9), At(2026, 12, 12));
    struct Case {
        const char* what;
        TimeCardRec rules;
        TCDateRec frame;
        std::vector<P7TCRec> punches;
        Totals want;
    };
    // Each row isolates one rule. Five punches of 10.40 make exactly 52 hours: 40, 10 and 2. In
    // the one-day row the neighbours lie one second before the day and at the next midnight, so
    // both edges are tested. Code 7 has no total of its own here and counts as regular.
    const Case cases[] = {
        {"a day of 13.50 with limit 8 and band 4", byDay, week, {Punch(wed, 13, 50)}, {8000, 4000, 1500}},
        {"a day of exactly 8", byDay, week, {Punch(wed, 8)}, {8000, 0, 0}},
        {"a day of exactly 12", byDay, week, {Punch(wed, 12)}, {8000, 4000, 0}},
        {"two days split apart", byDay, week, {Punch(wed, 9), Punch(thu, 7)}, {15000, 1000, 0}},
        {"a week of 52", byWeek, week,
         {Punch(mon, 10, 40), Punch(tue, 10, 40), Punch(wed, 10, 40), Punch(thu, 10, 40), Punch(fri, 10, 40)},
         {40000, 10000, 2000}},
        {"30 earlier hours of the week count towards the limit", byWeek, fromWednesday,
         {Punch(sun, 10), Punch(mon, 10), Punch(tue, 10), Punch(wed, 10), Punch(thu, 10)}, {10000, 10000, 0}},
        {"45 earlier hours and 10 in the frame never go below zero", byWeek, fromWednesday,
         {Punch(sun, 15), Punch(mon, 15), Punch(tue, 15), Punch(wed, 10)}, {0, 5000, 5000}},
        {"punches after the frame in its last week are ignored", byWeek, Between(At(2026, 12, 6), At(2026, 12, 9)),
         {Punch(mon, 8), Punch(thu, 40)}, {8000, 0, 0}},
        {"a one-day frame splits by day and counts 23:59:59", byWeek, OneDay(At(2026, 12, 9)),
         {Punch(At(2026, 12, 9, 23, 59, 59), 9), Punch(At(2026, 12, 10), 5), Punch(At(2026, 12, 8, 23, 59, 59), 5)},
         {9000, 0, 0}},
        {"codes -2 and -3 go to their own totals", byWeek, week,
         {Punch(mon, 2, 0, kPunchOvertime), Punch(tue, 3, 0, kPunchDoubleOvertime), Punch(wed, 4, 0, 7)},
         {4000, 2000, 3000}},
        {"a Saturday punch coded -3 counts once, as double overtime",
         TimeCardRec{kWeeksFromSunday | (1 << tcSaturdayOvertime), 40000, 10000}, week,
         {Punch(At(2026, 12, 12, 8), 5, 0, kPunchDoubleOvertime), Punch(At(2026, 12, 12, 14), 1)}, {0, 1000, 5000}},
        {"a Sunday with bit 13 is double overtime", TimeCardRec{kWeeksFromSunday | (1 << tcSundayDouble), 40000, 10000},
         week, {Punch(sun, 6)}, {0, 0, 6000}},
        {"no frame kind selects nothing", byWeek, TCDateRec{}, {Punch(mon, 8)}, {0, 0, 0}},
    };
    // The trace names the row that failed, and EXPECT rather than ASSERT lets the remaining rows
    // run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Of(tcutils::SortPunches(c.punches, c.frame, c.rules)), c.want);
    }
}

TEST_F(SortingPunches, AHolidayPunchCountsOnceByTheHolidaySetting) {
    // The holiday is stamped one second past midnight and the punch starts at 8:00, so the two can
    // match only when compared by day.
    auto node = TypedHandle<PaidHolidayCheckRec>(NewHandleClear(sizeof(PaidHolidayCheckRec)));
    (**node).date = At(2026, 12, 9, 0, 0, 1);
    // From here the global list holds the node, so the test does not dispose of it; TearDown
    // empties the list.
    GLOBALVARIABLES_FIRSTPAIDHOLIDAY = node;
    const TimeCardRec rules{kWeeksFromSunday, 40000, 10000};
    const std::vector<P7TCRec> punches{Punch(At(2026, 12, 9, 8), 4, 0, kPunchOvertime), Punch(At(2026, 12, 10, 8), 8)};
    const TCDateRec week = Between(At(2026, 12, 6), At(2026, 12, 12));
    // With this bit the holiday outranks the punch's own overtime code, and its 4 hours become
    // double overtime. The totals still add up to the 12 hours punched, which shows that nothing
    // is counted under both rules.
    NEWPREFS_AUTOHOLIDAYS.flags = 1 << 2;
    EXPECT_EQ(Of(tcutils::SortPunches(punches, week, rules)), (Totals{8000, 0, 4000}));
    NEWPREFS_AUTOHOLIDAYS.flags = 0;  // no holiday rule: the code decides
    EXPECT_EQ(Of(tcutils::SortPunches(punches, week, rules)), (Totals{8000, 4000, 0}));
}

TEST_F(SortingPunches, MonthAndQuarterFramesTakeLastYearWhenLaterThanToday) {
    // On 1 March 2027 the coming December is still ahead, so month 12 means December 2026. Quarter
    // 1 has already begun and stays in 2027.
    platform::SetClockForTesting(platform::MacSeconds(2027, 3, 1, 9));
    TCDateRec month{};
    month.choice = tcFrameMonth;
    month.month = 12;
    LongWord first = 0, end = 0;
    // The end is the first moment after the frame, midnight of 1 January, unlike the 23:59:59 that
    // closes a between frame.
    ASSERT_TRUE(tcutils::FrameSpan(month, first, end));
    EXPECT_EQ(first, At(2026, 12, 1));
    EXPECT_EQ(end, At(2027, 1, 1));
    const TimeCardRec rules{kWeeksFromSunday, 40000, 10000};
    EXPECT_EQ(Of(tcutils::SortPunches({Punch(At(2026, 12, 31, 17), 3)}, month, rules)), (Totals{3000, 0, 0}));
    TCDateRec quarter{};
    quarter.choice = tcFrameQuarter;
    quarter.quarter = 1;
    ASSERT_TRUE(tcutils::FrameSpan(quarter, first, end));
    EXPECT_EQ(first, At(2027, 1, 1));
    EXPECT_EQ(end, At(2027, 4, 1));
}

TEST(TimeCardMonths, LastDayOfTheMonth) {
    struct Case {
        SmallInt year, month, days;
    };
    // The century years carry the leap rule: 1900 divides by 100 but not by 400 and has 28 days in
    // February, while 2000 divides by 400 and has 29.
    for (const Case& c : {Case{2026, 2, 28}, Case{2024, 2, 29}, Case{1900, 2, 28}, Case{2000, 2, 29},
                          Case{2026, 4, 30}, Case{2026, 11, 30}, Case{2026, 12, 31}}) {
        DateTimeRec d{};
        d.year = c.year;
        d.month = c.month;
        EXPECT_EQ(TCUTILS_GETLASTDAY(d), c.days) << c.year << "-" << c.month;
    }
}

// ---- The totals in the check and in the employee's items -----------------------------

class HoursIntoTheCheck : public TimeCardHome {
protected:
    // The handle must be allocated before rules() is used, because rules() dereferences it. The
    // import takes its rules and its time frame from these globals, not from arguments.
    void SetUp() override {
        TimeCardHome::SetUp();
        NEWPREFS_TCDEFAULTS = NewHandleClear(sizeof(TimeCardRec));
        rules() = TimeCardRec{(1 << tcSplitByDay) | kWeeksFromSunday, 8000, 4000};
        TCUTILS_GLOBALTCTIMEFRAME = Between(At(2026, 12, 6), At(2026, 12, 12));
    }
    // Some tests have already disposed of one chain when they get here, so disposing of an emptied
    // chain must do no harm. The rules handle is cleared as well, so that no later test finds a
    // dangling one.
    void TearDown() override {
        DisposeHandleChain(GLOBALVARIABLES_FIRSTYTD);
        DisposeHandleChain(GLOBALVARIABLES_FIRSTINCOME);
        DisposeHandle(NEWPREFS_TCDEFAULTS);
        NEWPREFS_TCDEFAULTS = nullptr;
        TimeCardHome::TearDown();
    }
    // Refers straight into the handle's block, so it is valid only between SetUp and TearDown.
    static TimeCardRec& rules() { return **TypedHandle<TimeCardRec>(NEWPREFS_TCDEFAULTS); }
    // Lines: regular, overtime and double overtime at $20, $30 and $40 an
    // hour, then an income line of item 7 paid by the hour at $10.
    static void buildLines() {
        // Points at the slot to fill next: first the global head, then the next field of the line
        // just added. The chain therefore keeps the order of the table, which the expected pairs
        // rely on.
        YTDRecInMemHndl* link = &GLOBALVARIABLES_FIRSTYTD;
        const struct {
            SmallInt kind, item;
            LongInt rate;
        } lines[] = {{ytdGeneral, 1, 20000}, {ytdGeneral, 2, 30000}, {ytdGeneral, 3, 40000}, {ytdIncome, 7, 10000}};
        for (const auto& l : lines) {
            // The cleared block starts with no amount and no next line. The 99 hours set below are
            // a marker: a line that still reads {99000, 0} was not touched by the import.
            auto h = TypedHandle<YTDRecinMem>(NewHandleClear(sizeof(YTDRecinMem)));
            (**h).rec.kind = l.kind;
            (**h).rec.item = l.item;
            (**h).rec.rate = l.rate;
            (**h).rec.hours = 99000;
            (**h).itemTypeWord = 1 << 1;  // paid by the hour
            *link = h;
            link = &(**h).next;
        }
    }
    // Items hold hours as plain numbers, so the marker is 99 here and not 99000. It goes into both
    // extra and entryValue, which itemHours expects to agree.
    static void buildItems() {
        RecInMemHndl* link = &GLOBALVARIABLES_FIRSTINCOME;
        const struct {
            SmallInt kind, index;
        } items[] = {{kItemGeneral, 1}, {kItemGeneral, 2}, {kItemGeneral, 3}, {kItemIncome, 7}};
        for (const auto& i : items) {
            auto h = TypedHandle<RecInMem>(NewHandleClear(sizeof(RecInMem)));
            (**h).rec.kind = i.kind;
            (**h).rec.itemIndex = i.index;
            (**h).rec.typeWord = 1 << 1;
            (**h).rec.extra = (**h).entryValue = 99;
            *link = h;
            link = &(**h).next;
        }
    }
    // One pair per line in chain order, hours in thousandths and the amount in cents: 8 hours at
    // $20 read as {8000, 16000}.
    static std::vector<std::pair<LongInt, LongInt>> lineHoursAndAmounts() {
        std::vector<std::pair<LongInt, LongInt>> out;
        for (YTDRecInMemHndl l = GLOBALVARIABLES_FIRSTYTD; l; l = (**l).next)
            out.emplace_back(Packed((**l).rec.hours), Packed((**l).rec.amount));
        return out;
    }
    // Also checks, on each walk, that the two copies of an item's hours agree, so an import that
    // updated just one of them fails here.
    static std::vector<double> itemHours() {
        std::vector<double> out;
        for (RecInMemHndl i = GLOBALVARIABLES_FIRSTINCOME; i; i = (**i).next) {
            EXPECT_EQ(Packed((**i).rec.extra), (**i).entryValue);
            out.push_back(Packed((**i).rec.extra));
        }
        return out;
    }
};

using Pairs = std::vector<std::pair<LongInt, LongInt>>;

TEST_F(HoursIntoTheCheck, SplitHoursGoToTheCheckLinesOrTheItems) {
    // 13.50 hours on Wednesday, and a punch of another week that is not paid.
    writePunches({Punch(At(2026, 12, 1, 8), 6), Punch(At(2026, 12, 9, 8), 13, 50)});
    buildLines();
    EXPECT_TRUE(TCUTILS_RETURNTCDATA(Str255(kEmployee)));
    // 8 hours at $20 make $160.00, 4 at $30 make $120.00 and 1.50 at $40 make $60.00. The income
    // line keeps its marker, because without hours by code only the three general lines are
    // written.
    EXPECT_EQ(lineHoursAndAmounts(), (Pairs{{8000, 16000}, {4000, 12000}, {1500, 6000}, {99000, 0}}));
    // With the check's lines gone, the same call has to put the hours into the items instead.
    DisposeHandleChain(GLOBALVARIABLES_FIRSTYTD);
    buildItems();
    EXPECT_TRUE(TCUTILS_RETURNTCDATA(Str255(kEmployee)));
    EXPECT_EQ(itemHours(), (std::vector<double>{8.0, 4.0, 1.5, 99.0}));
}

TEST_F(HoursIntoTheCheck, HoursByCodeGoToTheirOwnLines) {
    rules().flags |= 1 << tcHoursByCode;
    writePunches({Punch(At(2026, 12, 7, 8), 3, 25, 7), Punch(At(2026, 12, 8, 8), 2, 0, kPunchOvertime),
                  Punch(At(2026, 12, 9, 8), 1, 0, 7), Punch(At(2026, 12, 14, 8), 5, 0, 7)});
    buildLines();
    EXPECT_TRUE(TCUTILS_RETURNTCDATA(Str255(kEmployee)));
    // The two punches of code 7 add up to 4.25 hours, or $42.50 at $10; the one on 14 December
    // lies outside the frame. The regular and double-overtime lines are set to zero and do not
    // keep their 99 hours.
    EXPECT_EQ(lineHoursAndAmounts(), (Pairs{{0, 0}, {2000, 6000}, {0, 0}, {4250, 4250}}));
    DisposeHandleChain(GLOBALVARIABLES_FIRSTYTD);
    buildItems();
    EXPECT_TRUE(TCUTILS_RETURNTCDATA(Str255(kEmployee)));
    EXPECT_EQ(itemHours(), (std::vector<double>{0.0, 2.0, 0.0, 4.25}));
}

// Punches that add up past what a check holds (every hour of a leap year,
// as the hours import has it) are never cut: the check keeps its hours and
// the person is told, with the employee and the limit, whether the hours go
// to the check's lines or to its items.
TEST_F(HoursIntoTheCheck, HoursBeyondWhatACheckHoldsAreRefusedNamingTheLimit) {
    rules().flags |= 1 << tcHoursByCode;
    // Seventy punches of 32,000 hours make 2,240,000,000 thousandths, more than a signed 32-bit
    // number holds, so a sum that wrapped round would show up here. The second case passes the
    // 8,784 hours by the smallest step a punch can carry.
    const struct {
        const char* what;
        std::vector<P7TCRec> punches;
        const char* told;
    } cases[] = {
        {"far past", std::vector<P7TCRec>(70, Punch(At(2026, 12, 7, 8), 32000, 0, 7)),
         "hours of 2,240,000.00, the most is 8,784.00"},
        {"a hundredth past",
         {Punch(At(2026, 12, 7, 8), 8000, 0, 7), Punch(At(2026, 12, 8, 8), 784, 0, 7),
          Punch(At(2026, 12, 9, 8), 0, 1, 7)},
         "hours of 8,784.01, the most is 8,784.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writePunches(c.punches);
        // Each pass builds one target and disposes of it at the end, so that the next pass meets
        // only its own.
        for (bool lines : {true, false}) {
            SCOPED_TRACE(lines ? "lines" : "items");
            if (lines) buildLines(); else buildItems();
            user.clear();
            // The answer is scripted before the call, since the alert comes up while the import is
            // running.
            user.alertButton(1);
            EXPECT_FALSE(TCUTILS_RETURNTCDATA(Str255(kEmployee)));
            EXPECT_TRUE(user.finished());
            if (lines) {
                EXPECT_EQ(lineHoursAndAmounts(), (Pairs{{99000, 0}, {99000, 0}, {99000, 0}, {99000, 0}}));
                DisposeHandleChain(GLOBALVARIABLES_FIRSTYTD);
            } else {
                EXPECT_EQ(itemHours(), (std::vector<double>{99.0, 99.0, 99.0, 99.0}));
                DisposeHandleChain(GLOBALVARIABLES_FIRSTINCOME);
            }
            EXPECT_NE(lastAlertText().find(c.told), std::string::npos) << lastAlertText();
            EXPECT_NE(lastAlertText().find(kEmployee), std::string::npos) << lastAlertText();
        }
    }
    // Exactly the most is taken.
    writePunches({Punch(At(2026, 12, 7, 8), 8000, 0, 7), Punch(At(2026, 12, 8, 8), 784, 0, 7)});
    buildLines();
    EXPECT_TRUE(TCUTILS_RETURNTCDATA(Str255(kEmployee)));
    // The limit itself is allowed: 8,784.00 hours are 8784000 thousandths, all on the last line,
    // which is the one for item 7.
    EXPECT_EQ(lineHoursAndAmounts().back().first, 8784000);
}

// A time card whose punch carries hours its times do not make gives the
// check nothing: the import names the file, the punch and why.
TEST_F(HoursIntoTheCheck, ADamagedTimeCardIsNamedAndTheCheckKeepsItsHours) {
    // Starts as a consistent punch from 8:00 AM to 5:00 PM. Overwriting only the stored hours
    // afterwards leaves the times at 9.00, and that contradiction is what the import must notice.
    P7TCRec contradicted = Punch(At(2026, 12, 7, 8), 9);
    contradicted.hours = 32767;
    contradicted.hundredths = 99;
    writePunches({contradicted});
    buildLines();
    user.alertButton(1);
    EXPECT_FALSE(TCUTILS_RETURNTCDATA(Str255(kEmployee)));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(lineHoursAndAmounts(), (Pairs{{99000, 0}, {99000, 0}, {99000, 0}, {99000, 0}}));
    EXPECT_EQ(lastAlertText(), std::string("The time card file \"") + kEmployee +
                                   ".Logs\" is damaged: punch 1 (12/07/26, 8:00 AM to 5:00 PM): it carries "
                                   "32,767.99 hours, but its times make 9.00; so the hours of this check were left "
                                   "as they were.");
}

// An employee without a time card keeps his own hours: nothing is put into
// the check, and nothing is said.
TEST_F(HoursIntoTheCheck, WithoutAPunchFileTheHoursStayTheEmployeesOwn) {
    buildLines();
    // Here too the result is false, as after an error; what sets this case apart is that no alert
    // is shown.
    const Pairs before = lineHoursAndAmounts();
    EXPECT_FALSE(TCUTILS_RETURNTCDATA(Str255(kEmployee)));
    EXPECT_EQ(lineHoursAndAmounts(), before);
    EXPECT_EQ(user.lastAlert(), nullptr);
}

TEST_F(HoursIntoTheCheck, AnUnreadablePunchFileKeepsTheHoursAndSaysSo) {
    // A named pipe exists under the time card's name but is no regular file. That separates a file
    // that cannot be read from one that is absent, which the import passes over in silence.
    ASSERT_EQ(::mkfifo((home() + "/Employees/" + kEmployee + ".Logs").c_str(), 0600), 0);
    buildLines();
    user.alertButton(1);
    EXPECT_FALSE(TCUTILS_RETURNTCDATA(Str255(kEmployee)));
    EXPECT_EQ(lineHoursAndAmounts(), (Pairs{{99000, 0}, {99000, 0}, {99000, 0}, {99000, 0}}));
    EXPECT_NE(lastAlertText().find("cannot be read"), std::string::npos) << lastAlertText();
}

}  // namespace

// ---- The time-frame dialog -------------------------------------------------------------

namespace {

class FrameDialog : public TimeCardHome {
protected:
    // GoogleTest builds a new fixture for each test, so each one starts from this frame: November,
    // with the same date in all three date fields.
    TCDateRec frame = [] {
        TCDateRec f{};
        f.kind = tcPurposeImport;
        f.choice = tcFrameMonth;
        f.month = 11;
        f.quarter = 4;
        f.date8 = f.date12 = f.date16 = At(2026, 12, 1);
        return f;
    }();
    // Compares the whole record as memory, so a change to any field shows without listing them.
    static std::string Bytes(const TCDateRec& f) { return std::string(reinterpret_cast<const char*>(&f), sizeof f); }
};

TEST_F(FrameDialog, CancelLeavesTheFrameAsItWas) {
    const TCDateRec before = frame;
    // Chooses another kind and picks from a popup before escaping, so the test fails if the dialog
    // writes into the caller's frame before it is accepted.
    user.waitDialog(9001).expectItemText(1, "Import").screenshot(testsupport::ScreensFolder("timecards") + "/frame.png").clickItem(7).popup(8, 3).key("escape");
    EXPECT_FALSE(TCUTILS_TCDATEOPTIONS(frame));
    EXPECT_EQ(Bytes(frame), Bytes(before));
}

TEST_F(FrameDialog, OnlyTheChosenKindsDatesAreTested) {
    // The text is no date, but the frame is by month, so it is neither complained about nor
    // stored: date8 keeps its value.
    user.waitDialog(9001).type("nonsense").clickItem(1);
    ASSERT_TRUE(TCUTILS_TCDATEOPTIONS(frame));
    EXPECT_EQ(frame.choice, tcFrameMonth);
    EXPECT_EQ(frame.date8, At(2026, 12, 1));
    EXPECT_EQ(user.lastAlert(), nullptr);
}

TEST_F(FrameDialog, EachBadBetweenDateIsNamedAndTheSecondTakesTheWholeDay) {
    // Both dates are bad at once. Each gets its own alert, and then the dialog comes back for
    // another try.
    user.waitDialog(9001).clickItem(7).key("tab").type("13/45/26").key("tab").type("x").clickItem(1);
    user.waitAlert().alertButton(1).waitAlert().alertButton(1);
    // A frame that ends before it begins is refused too, naming both dates.
    user.waitDialog(9001).key("tab").key("tab").type("12/07/26").key("tab").type("12/31/05").clickItem(1);
    user.waitAlert().alertButton(1);
    // Only the second date is typed again; the first is kept from the round before, as the
    // expected 7 December shows.
    user.waitDialog(9001).type("12/31/26").clickItem(1);
    ASSERT_TRUE(TCUTILS_TCDATEOPTIONS(frame));
    // The newest alert is last, so counting back from the end gives the order of events: the first
    // date, the second date, then the reversed pair.
    const auto& alerts = platform::ShownAlerts();
    ASSERT_GE(alerts.size(), 3u);
    EXPECT_EQ(alerts.back().texts[0],
              "Your \"second between\" entry of \"12/31/05\" comes before the first one of \"12/07/26\".  Please "
              "type the earlier date first.");
    EXPECT_EQ(alerts[alerts.size() - 3].texts[0],
              "Your \"first between\" entry of \"13/45/26\" can't be turned into a regular date.  Please use the "
              "MM/DD/YY format.");
    EXPECT_NE(alerts[alerts.size() - 2].texts[0].find("\"second between\" entry of \"x\""), std::string::npos);
    EXPECT_EQ(frame.choice, tcFrameBetween);
    EXPECT_EQ(frame.date12, At(2026, 12, 7));
    // The typed day is stretched to its last second, the same form the Between helper builds by
    // hand.
    EXPECT_EQ(frame.date16, At(2026, 12, 31, 23, 59, 59));
}

TEST_F(FrameDialog, PickingAQuarterChoosesTheQuarterFrame) {
    // Item 7 first selects the between frame, so the quarter expected below can come only from the
    // pick in the popup.
    user.waitDialog(9001).clickItem(7).popup(9, 2).clickItem(1);
    ASSERT_TRUE(TCUTILS_TCDATEOPTIONS(frame));
    EXPECT_EQ(frame.choice, tcFrameQuarter);
    EXPECT_EQ(frame.quarter, 2);
    // The purpose belongs to the caller, and the dialog hands it back unchanged.
    EXPECT_EQ(frame.kind, tcPurposeImport);
}

}  // namespace
