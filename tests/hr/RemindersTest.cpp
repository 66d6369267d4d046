// Reminder dates (the step to the next occurrence, the calendar's occurrence
// test, the due rule) and the due-reminder check with the positions it holds.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "hr/Reminders.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "storage/PayrollVariables.h"
#include "tests/hr/ReminderFixture.h"
#include "tests/support/Screens.h"
#include "tests/support/WindowSession.h"

using platform::MacSeconds;
using platform::ScriptedUser;

namespace {

using remindertest::At;
using remindertest::Reminder;

class RemindersTest : public remindertest::ReminderFixture {};

TEST_F(RemindersTest, NextDateOfEachKind) {
    const LongWord now = At(2024, 6, 15, 12, 0, 0);
    const LongWord start = At(2024, 1, 10);
    struct Case {
        SmallInt kind;
        LongWord expected;
    } cases[] = {
        {kReminderDaily, At(2024, 6, 16)},        {kReminderWeekly, At(2024, 6, 19)},
        {kReminderBiweekly, At(2024, 6, 26)},     {kReminderTwiceMonthly, At(2024, 7, 1)},
        {kReminderMonthly, At(2024, 7, 10)},      {kReminderQuarterly, At(2024, 7, 10)},
        {kReminderTwiceYearly, At(2024, 7, 10)},  {kReminderYearly, At(2025, 1, 10)},
        {kReminderOnce, start},                   {0, start},
    };
    for (const Case& c : cases) {
        const LongWord next = REMINDERUTILS_CALCULATENEXT(Reminder("r", start, c.kind), false);
        EXPECT_EQ(next, c.expected) << "kind " << c.kind;
        if (c.kind >= kReminderDaily && c.kind <= kReminderYearly) {
            EXPECT_GT(next, now) << "kind " << c.kind;
        }
    }
    // A start in the future is the next date; with the notice it counts from start − notice.
    EXPECT_EQ(REMINDERUTILS_CALCULATENEXT(Reminder("r", At(2024, 6, 20), kReminderDaily), false), At(2024, 6, 20));
    EXPECT_EQ(REMINDERUTILS_CALCULATENEXT(Reminder("r", At(2024, 6, 20), kReminderDaily, 1, 15, 2), true),
              At(2024, 6, 20));
    EXPECT_EQ(REMINDERUTILS_CALCULATENEXT(Reminder("r", At(2024, 6, 17), kReminderDaily, 1, 15, 5), true),
              At(2024, 6, 18));
}

// A rule's day that a month lacks falls on that month's last day, and the
// months after it step from the rule's day again; the calendar marks the
// same days.
TEST_F(RemindersTest, DaysAMonthLacksFallOnItsLastDay) {
    struct Case {
        const char* what;
        ReminderRec rec;
        std::vector<LongWord> steps;
    };
    const Case cases[] = {
        {"monthly from 31 January", Reminder("r", At(2023, 1, 31), kReminderMonthly),
         {At(2023, 2, 28), At(2023, 3, 31), At(2023, 4, 30), At(2023, 5, 31)}},
        {"monthly from 31 January of a leap year", Reminder("r", At(2024, 1, 31), kReminderMonthly),
         {At(2024, 2, 29), At(2024, 3, 31)}},
        {"quarterly from 31 May", Reminder("r", At(2023, 5, 31), kReminderQuarterly),
         {At(2023, 8, 31), At(2023, 11, 30), At(2024, 2, 29), At(2024, 5, 31)}},
        {"twice monthly on the 30th and the last day", Reminder("r", At(2023, 1, 30), kReminderTwiceMonthly, 30, 32),
         {At(2023, 1, 31), At(2023, 2, 28), At(2023, 3, 30), At(2023, 3, 31), At(2023, 4, 30), At(2023, 5, 30)}},
        {"yearly from 29 February", Reminder("r", At(2024, 2, 29), kReminderYearly),
         {At(2025, 2, 28), At(2026, 2, 28), At(2027, 2, 28), At(2028, 2, 29)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReminderRec r = c.rec;
        for (LongWord want : c.steps) {
            platform::SetClockForTesting(r.next);
            r.next = REMINDERUTILS_CALCULATENEXT(r, false);
            EXPECT_EQ(r.next, want);
            // The calendar marks that day of the month and no later one.
            DateTimeRec d{};
            SecondsToDate(want, &d);
            REMINDERUTILS_CURRENTYEAR = d.year;
            REMINDERUTILS_CURRENTMONTH = d.month;
            REMINDERUTILS_CURRENTDAY = d.day;
            EXPECT_TRUE(REMINDERUTILS_BLOCKVALIDFORDATE(r)) << d.month << "/" << d.day;
            if (c.rec.kind != kReminderTwiceMonthly) {
                for (SmallInt day = SmallInt(d.day + 1); day <= REMINDERUTILS_GETLASTDAY(d); ++day) {
                    REMINDERUTILS_CURRENTDAY = day;
                    EXPECT_FALSE(REMINDERUTILS_BLOCKVALIDFORDATE(r)) << day;
                }
            }
        }
    }
}

// Every step of a twice-monthly reminder moves strictly forward, whatever its day pair.
TEST_F(RemindersTest, TwiceMonthlyAlwaysStepsForward) {
    const struct {
        SmallInt first, second;
    } pairs[] = {{1, 15}, {15, 15}, {31, 32}, {30, 32}, {20, 5}};
    for (const auto& p : pairs) {
        LongWord now = At(2024, 1, p.first == 31 ? 31 : p.first == 30 ? 30 : p.first, 12, 0, 0);
        platform::SetClockForTesting(now);
        ReminderRec r = Reminder("r", At(2024, 1, 1), kReminderTwiceMonthly, p.first, p.second);
        r.next = At(2024, 1, p.first > 28 ? p.first : p.first);
        for (int i = 0; i < 40; ++i) {
            const LongWord next = REMINDERUTILS_CALCULATENEXT(r, false);
            ASSERT_GT(next, now) << p.first << "/" << p.second << " step " << i;
            r.next = next;
            now = next;
            platform::SetClockForTesting(now);
        }
    }
    // The pair 1/15 alternates between the two days.
    platform::SetClockForTesting(At(2024, 3, 2, 12, 0, 0));
    ReminderRec r = Reminder("r", At(2024, 1, 1), kReminderTwiceMonthly, 1, 15);
    r.next = At(2024, 3, 1);
    EXPECT_EQ(REMINDERUTILS_CALCULATENEXT(r, false), At(2024, 3, 15));
}

TEST_F(RemindersTest, NoticeMakesAReminderDueEarlier) {
    ReminderRec r = Reminder("r", At(2024, 1, 1), kReminderMonthly, 1, 15, 3);
    r.next = At(2024, 7, 1);
    EXPECT_TRUE(reminders::IsDue(r, r.next - 259200));
    EXPECT_FALSE(reminders::IsDue(r, r.next - 259201));
    r.title = PStr<32>::fromBytes(std::string("\0r", 2));
    EXPECT_FALSE(reminders::IsDue(r, r.next));
}

TEST_F(RemindersTest, MonthLengthsAndOccurrences) {
    EXPECT_EQ(REMINDERUTILS_GETLASTDAY(DateTimeRec{1900, 2, 1, 0, 0, 0, 0}), 28);
    EXPECT_EQ(REMINDERUTILS_GETLASTDAY(DateTimeRec{2000, 2, 1, 0, 0, 0, 0}), 29);
    EXPECT_EQ(REMINDERUTILS_GETLASTDAY(DateTimeRec{2024, 2, 1, 0, 0, 0, 0}), 29);
    EXPECT_EQ(REMINDERUTILS_GETLASTDAY(DateTimeRec{2024, 13, 1, 0, 0, 0, 0}), 31);
    // Quarterly started in May marks February, May, August and November on the start's day.
    const ReminderRec quarterly = Reminder("q", At(2023, 5, 12), kReminderQuarterly);
    REMINDERUTILS_CURRENTYEAR = 2024;
    REMINDERUTILS_CURRENTDAY = 12;
    for (SmallInt m = 1; m <= 12; ++m) {
        REMINDERUTILS_CURRENTMONTH = m;
        EXPECT_EQ(REMINDERUTILS_BLOCKVALIDFORDATE(quarterly), m % 3 == 2) << "month " << m;
    }
    // Nothing before the start; a once-only reminder only on its own date.
    REMINDERUTILS_CURRENTYEAR = 2023;
    REMINDERUTILS_CURRENTMONTH = 2;
    EXPECT_FALSE(REMINDERUTILS_BLOCKVALIDFORDATE(quarterly));
    const ReminderRec once = Reminder("o", At(2024, 3, 12), kReminderOnce);
    REMINDERUTILS_CURRENTYEAR = 2024;
    REMINDERUTILS_CURRENTMONTH = 3;
    EXPECT_TRUE(REMINDERUTILS_BLOCKVALIDFORDATE(once));
    REMINDERUTILS_CURRENTYEAR = 2025;
    EXPECT_FALSE(REMINDERUTILS_BLOCKVALIDFORDATE(once));
}

TEST_F(RemindersTest, TheListHoldsEveryRecordWithItsPosition) {
    WriteReminders({Reminder("A", At(2024, 6, 1), kReminderOnce), Reminder("B", At(2024, 6, 1), kReminderWeekly),
                    Reminder("C", At(2024, 6, 1), kReminderMonthly, 4, 20)});
    ASSERT_TRUE(REMINDERS_DLREMINDERS());
    std::vector<LongInt> positions;
    for (ReminderInMemHndl e = REMINDERUTILS_FIRSTREMINDER; e; e = (**e).next) positions.push_back((**e).position);
    EXPECT_EQ(positions, (std::vector<LongInt>{0, 132, 264}));
    EXPECT_EQ((**(**(**REMINDERUTILS_FIRSTREMINDER).next).next).firstDay, 4);
}

// A torn tail (a record cut short at the end) is named and cut when the
// reminders are loaded; the whole records before it stay as they were.
TEST_F(RemindersTest, ATornTailIsNamedAndCutWhenTheFileIsLoaded) {
    WriteReminders({Reminder("A", At(2024, 6, 1), kReminderOnce), Reminder("B", At(2024, 6, 1), kReminderWeekly)});
    const std::string whole = FileBytes();
    writeFile("Zeruvu Events/Acme.e", whole + std::string(40, 'x'));
    ASSERT_GT(platform::OpenApplicationResFile(PAYROLL_RESOURCE_FILE), 0);  // the alert
    ScriptedUser::Get().waitAlert().alertButton(1);
    ASSERT_TRUE(REMINDERS_DLREMINDERS());
    EXPECT_TRUE(ScriptedUser::Get().finished());
    const auto& shown = platform::ShownAlerts();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().texts.at(0).find("\"Acme.e\" ended in a reminder cut short (40 bytes)"), std::string::npos)
        << shown.back().texts.at(0);
    EXPECT_EQ(FileBytes(), whole);
    std::size_t listed = 0;
    for (ReminderInMemHndl e = REMINDERUTILS_FIRSTREMINDER; e; e = (**e).next) ++listed;
    EXPECT_EQ(listed, 2u);
    // Loaded again: nothing more to say or cut.
    ASSERT_TRUE(REMINDERS_DLREMINDERS());
    EXPECT_EQ(FileBytes(), whole);
}

// Acknowledging a once-only reminder deletes it; the rows behind it still
// reach their own records, so acknowledging C afterwards changes C, not B.
TEST_F(RemindersTest, AcknowledgeAfterADeleteChangesTheRightRecord) {
    const ReminderRec a = Reminder("A", At(2024, 6, 10), kReminderOnce);
    const ReminderRec b = Reminder("B", At(2024, 6, 11), kReminderWeekly);
    const ReminderRec c = Reminder("C", At(2024, 6, 12), kReminderDaily);
    WriteReminders({a, b, c});
    const std::string bBytes = FileBytes().substr(132, 132);
    testsupport::RunWindowSession(kRemindersDueDialog,
                                  {[] { testsupport::ClickListRow(5, 0); },
                                   [] { ScriptedUser::Get().clickItem(3); },
                                   [] { testsupport::ClickListRow(5, 1); },
                                   [] { ScriptedUser::Get().clickItem(3); },
                                   [] { ScriptedUser::Get().clickItem(6); }},
                                  [] { REMINDERS_CHECKREMINDERS(true); });
    const std::vector<ReminderRec> left = ReadReminders();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(FileBytes().substr(0, 132), bBytes);
    EXPECT_EQ(left[1].title, PStr<32>("C"));
    EXPECT_EQ(left[1].next, At(2024, 6, 16));
}

// A due row shows its date and its text apart, as the list draws it.
TEST_F(RemindersTest, TheDueRowShowsAGapBetweenTheDateAndTheText) {
    ReminderRec due = Reminder("Taxes", At(2024, 6, 10), kReminderWeekly);
    due.description = PStr<80>("Check whether the deposit went out");
    WriteReminders({due});
    std::string drawn;
    testsupport::RunWindowSession(kRemindersDueDialog,
                                  {[&] {
                                       for (const platform::DrawOp& op : platform::DrawOps(
                                                GetWindowPort(testsupport::FrontWindow())))
                                           if (op.op == "Text" && op.text.find("Check whether") != std::string::npos)
                                               drawn = op.text;
                                       ScriptedUser::Get().screenshot(testsupport::ScreensFolder("hr") +
                                                                      "/reminders-due.png");
                                   },
                                   [] { ScriptedUser::Get().clickItem(6); }},
                                  [] { REMINDERS_CHECKREMINDERS(true); });
    const std::size_t text = drawn.find("Check whether");
    ASSERT_NE(text, std::string::npos) << drawn;
    ASSERT_GE(text, 2u) << drawn;
    EXPECT_EQ(drawn.substr(text - 2, 2), "  ") << drawn;
    EXPECT_NE(drawn.find("06/10/24"), std::string::npos) << drawn;
}

TEST_F(RemindersTest, DisableMarksTheTitleAndTheStartupBitFollowsTheBox) {
    WriteReminders({Reminder("Due", At(2024, 6, 10), kReminderWeekly)});
    testsupport::RunWindowSession(kRemindersDueDialog,
                                  {[] { testsupport::ClickListRow(5, 0); },
                                   [] { ScriptedUser::Get().clickItem(7); },
                                   [] { ScriptedUser::Get().clickItem(8).alertButton(1); },
                                   [] { ScriptedUser::Get().clickItem(6); }},
                                  [] { REMINDERS_CHECKREMINDERS(false); });
    EXPECT_TRUE(reminders::IsDisabled(ReadReminders().at(0)));
    EXPECT_EQ(ReadReminders().at(0).title.size(), 4u);
    EXPECT_NE(TheDefaults().prefFlags2 & (1 << pf2NoDueReminders), 0);
    EXPECT_NE(testsupport::LastAlertText().find("Show Reminders Due"), std::string::npos);
    // Bit set: nothing at start-up; from the menu, nothing due is said.
    const std::size_t before = platform::ShownAlerts().size();
    REMINDERS_CHECKREMINDERS(false);
    EXPECT_EQ(platform::ShownAlerts().size(), before);
    ScriptedUser::Get().alertButton(1);
    REMINDERS_CHECKREMINDERS(true);
    EXPECT_EQ(testsupport::LastAlertText(), "No reminders are due at this time.");
}

// The federal reminders made with a new reminder file: the 941 is due at
// the end of each quarter's first month, 30 April, 31 July, 31 October and
// 31 January, and the calendar marks those days; a month-end reminder made
// in the editor (second day 32) follows the month's end the same way, while
// a yearly one keeps its day (28 February stays the 28th in a leap year).
TEST_F(RemindersTest, AMonthEndReminderFallsOnTheLastDayOfEachMonth) {
    ASSERT_GT(platform::OpenApplicationResFile(PAYROLL_RESOURCE_FILE), 0);  // the templates and dialog 9102
    ScriptedUser::Get().waitDialog(9102).clickItem(6).clickItem(7).clickItem(1);
    ASSERT_TRUE(REMINDERS_HANDLEEVENTCREATE(Str255("Acme.e")));
    EXPECT_TRUE(ScriptedUser::Get().finished());
    std::optional<ReminderRec> form941;
    for (const ReminderRec& r : ReadReminders())
        if (r.title == PStr<32>("941 due")) form941 = r;
    ASSERT_TRUE(form941);
    ReminderRec monthly = Reminder("rent", At(2024, 4, 30), kReminderMonthly, 1, kLastDayOfMonth);
    ReminderRec yearly = Reminder("yearly", At(2027, 2, 28), kReminderYearly, 1, kLastDayOfMonth);
    const struct {
        ReminderRec* rec;
        std::vector<LongWord> steps;
    } cases[] = {
        {&*form941, {At(2024, 10, 31), At(2025, 1, 31), At(2025, 4, 30), At(2025, 7, 31)}},
        {&monthly, {At(2024, 7, 31), At(2024, 8, 31), At(2024, 9, 30), At(2024, 10, 31)}},
        {&yearly, {At(2028, 2, 28), At(2029, 2, 28)}},  // a yearly reminder keeps its day
    };
    // Made on 15 June 2024: the 941's next date is 31 July.
    DateTimeRec next{};
    SecondsToDate(form941->next, &next);
    EXPECT_EQ(std::vector<int>({next.year, next.month, next.day}), std::vector<int>({2024, 7, 31}));
    monthly.next = At(2024, 6, 30);
    yearly.next = At(2027, 2, 28);
    for (const auto& c : cases) {
        SCOPED_TRACE(Str255(c.rec->title).utf8());
        ReminderRec& r = *c.rec;
        for (LongWord want : c.steps) {
            platform::SetClockForTesting(r.next);  // acknowledged on its day
            r.next = REMINDERUTILS_CALCULATENEXT(r, false);
            DateTimeRec got{}, d{};
            SecondsToDate(r.next, &got);
            SecondsToDate(want, &d);
            EXPECT_EQ(std::vector<int>({got.year, got.month, got.day}), std::vector<int>({d.year, d.month, d.day}));
            // The calendar marks that day, not the day before it.
            REMINDERUTILS_CURRENTYEAR = d.year;
            REMINDERUTILS_CURRENTMONTH = d.month;
            REMINDERUTILS_CURRENTDAY = d.day;
            EXPECT_TRUE(REMINDERUTILS_BLOCKVALIDFORDATE(r)) << d.month << "/" << d.day;
            REMINDERUTILS_CURRENTDAY = SmallInt(d.day - 1);
            EXPECT_FALSE(REMINDERUTILS_BLOCKVALIDFORDATE(r)) << d.month << "/" << d.day - 1;
        }
    }
}

}  // namespace
