// The reminders calendar (month layout, the years it can show) and the
// reminder editor driven by the scripted user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "hr/Reminders.h"
#include "hr/RemindersCalendar.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "platform/PrintDialogs.h"
#include "platform/Printing.h"
#include "platform/ScriptedUser.h"
#include "platform/Sound.h"
#include "storage/PayrollVariables.h"
#include "tests/support/Screens.h"
#include "tests/hr/ReminderFixture.h"
#include "ui/BassTextSupport.h"
#include "tests/support/WindowSession.h"

using platform::MacSeconds;
using platform::ScriptedUser;

namespace {

using remindertest::At;
using remindertest::Reminder;

class ReminderCalendarTest : public remindertest::ReminderFixture {
protected:
    // Runs the editor on 20 June 2024 with the steps.
    void RunEditor(std::vector<testsupport::Step> steps) {
        REMINDERUTILS_CURRENTYEAR = 2024;
        REMINDERUTILS_CURRENTMONTH = 6;
        REMINDERUTILS_CURRENTDAY = 20;
        ASSERT_TRUE(REMINDERS_DLREMINDERS());
        testsupport::RunWindowSession(kReminderEditorDialog, std::move(steps), [] { REMINDERS_OPENREMINDEREDIT(); });
    }
};

std::vector<SmallInt> DisplayedCells() {
    std::vector<SmallInt> cells;
    for (SmallInt i = 1; i <= 42; ++i)
        if (REMINDERUTILS_DISPLAYDAYRECTS[i]) cells.push_back(i);
    return cells;
}

TEST_F(ReminderCalendarTest, MonthLayout) {
    REMINDERUTILS_SETUPRECTS();
    const struct {
        SmallInt year, month, firstCell, lastCell;
    } cases[] = {{2009, 2, 1, 28}, {2024, 6, 7, 36}, {2025, 3, 7, 37}};
    for (const auto& c : cases) {
        REMINDERUTILS_CURRENTYEAR = c.year;
        REMINDERUTILS_CURRENTMONTH = c.month;
        REMINDERUTILS_RECONFIGUREMONTH();
        const std::vector<SmallInt> cells = DisplayedCells();
        ASSERT_FALSE(cells.empty());
        EXPECT_EQ(cells.front(), c.firstCell) << c.year << "-" << c.month;
        EXPECT_EQ(cells.back(), c.lastCell) << c.year << "-" << c.month;
        EXPECT_EQ(SmallInt(cells.size()), c.lastCell - c.firstCell + 1);
    }
    EXPECT_EQ(REMINDERUTILS_DAYRECTS[9].left, 80 + 49);
    EXPECT_EQ(REMINDERUTILS_DAYRECTS[9].top, 62 + 37);
}

// The shown year stays within the dates the stored form holds.
TEST_F(ReminderCalendarTest, YearsStayWithinTheStoredDates) {
    REMINDERUTILS_CURRENTMONTH = 3;
    reminders::ShowMonth(2045, 3);
    EXPECT_EQ(REMINDERUTILS_CURRENTYEAR, kLastCalendarYear);
    reminders::ShowMonth(1950, 3);
    EXPECT_EQ(REMINDERUTILS_CURRENTYEAR, kFirstCalendarYear);
    // The next-year button stops at the last year; the days of March 2039 are laid out.
    WriteReminders({Reminder("Monthly", At(2024, 1, 20), kReminderMonthly)});
    platform::SetClockForTesting(MacSeconds(2039, 3, 10, 12, 0, 0));
    SmallInt shown = 0;
    bool marked = false;
    testsupport::RunWindowSession(kRemindersCalendarDialog,
                                  {[] { ScriptedUser::Get().clickItem(4); },
                                   [] { ScriptedUser::Get().clickItem(4); },
                                   [&] {
                                       shown = REMINDERUTILS_CURRENTYEAR;
                                       marked = REMINDERUTILS_DAYISVALID[20 + 2];  // 1 March 2039 is a Tuesday
                                       ScriptedUser::Get().screenshot(testsupport::ScreensFolder("hr") +
                                                                      "/reminders-calendar.png");
                                   },
                                   [] { ScriptedUser::Get().clickItem(7); }},
                                  [] { OpenReminders(); });
    EXPECT_EQ(shown, kLastCalendarYear);
    EXPECT_TRUE(marked);
}

// While the calendar is open the bar holds the Apple menu, its File menu
// and the Edit menu dimmed as a whole, with the check-form and register
// menus as submenus; File > Page Setup shows the page set-up dialog. On
// closing the bar is as before.
TEST_F(ReminderCalendarTest, TheCalendarsMenuBarAndPageSetup) {
    WriteReminders({Reminder("Monthly", At(2024, 1, 20), kReminderMonthly)});
    GLOBALVARIABLES_NEWP7MENUS[0] = GetMenu(15000);
    GLOBALVARIABLES_NEWP7MENUS[2] = GetMenu(15002);
    GLOBALVARIABLES_NEWP7MENUS[8] = NewMenu(9201, Str255("Check Forms"));
    GLOBALVARIABLES_NEWP7MENUS[9] = NewMenu(9202, Str255("Registers"));
    ASSERT_NE(GLOBALVARIABLES_NEWP7MENUS[0], nullptr);
    ASSERT_NE(GLOBALVARIABLES_NEWP7MENUS[2], nullptr);
    ClearMenuBar();
    InsertMenu(GetMenu(15001), 0);
    platform::SetPrintDialogAnswerer(platform::PrintDialogAnswerer(platform::ShowPrintDialog));
    SmallInt menusOpen = 0;
    bool apple = false, file = false, edit = false, editDimmed = false, submenus = false;
    testsupport::RunWindowSession(
        kRemindersCalendarDialog,
        {[&] {
             menusOpen = CountMenusInBar();
             apple = GetMenuHandle(15000) != nullptr;
             file = GetMenuHandle(kReminderFileMenu) != nullptr;
             edit = GetMenuHandle(15002) != nullptr;
             editDimmed = !IsMenuItemEnabled(GLOBALVARIABLES_NEWP7MENUS[2], 0);
             submenus = GetMenuHandle(9201) != nullptr && GetMenuHandle(9202) != nullptr;
             ScriptedUser::Get().menu(kReminderFileMenu, 3);
         },
         [] { ScriptedUser::Get().waitDialog(platform::kPageSetupDialogID).clickItem(platform::kPageSetupCancel); },
         [] { ScriptedUser::Get().waitDialog(kRemindersCalendarDialog).clickItem(7); }},
        [] { OpenReminders(); });
    platform::SetPrintDialogAnswerer(nullptr);
    EXPECT_TRUE(ScriptedUser::Get().finished());
    EXPECT_EQ(menusOpen, 3);
    EXPECT_TRUE(apple);
    EXPECT_TRUE(file);
    EXPECT_TRUE(edit);
    EXPECT_TRUE(editDimmed);
    EXPECT_TRUE(submenus);
    EXPECT_EQ(CountMenusInBar(), 1);
    EXPECT_NE(GetMenuHandle(15001), nullptr);
    EXPECT_TRUE(IsMenuItemEnabled(GLOBALVARIABLES_NEWP7MENUS[2], 0));
    for (int i : {8, 9}) {
        DisposeMenu(GLOBALVARIABLES_NEWP7MENUS[i]);
        GLOBALVARIABLES_NEWP7MENUS[i] = nullptr;
    }
}

// The print button: the options dialog cancelled, the calendar stays up
// and redraws whole.
TEST_F(ReminderCalendarTest, PrintButtonCancelledKeepsTheCalendar) {
    WriteReminders({Reminder("Monthly", At(2024, 1, 20), kReminderMonthly)});
    SmallInt shownAfter = 0;
    testsupport::RunWindowSession(kRemindersCalendarDialog,
                                  {[] { ScriptedUser::Get().clickItem(6); },
                                   [] { ScriptedUser::Get().expectDialog(kReminderPrintOptionsDialog).clickItem(2); },
                                   [&] {
                                       shownAfter = ScriptedUser::Get().frontDialogID();
                                       ScriptedUser::Get().clickItem(7);
                                   }},
                                  [] { OpenReminders(); });
    EXPECT_TRUE(ScriptedUser::Get().finished());
    EXPECT_EQ(shownAfter, kRemindersCalendarDialog);
}

// A twice-monthly reminder on the 5th and 20th keeps its days when edited;
// enabling it and then saving an edit leaves it enabled.
TEST_F(ReminderCalendarTest, EditKeepsTheDayPairAndTheEnabling) {
    WriteReminders({Reminder(std::string("\0Pay", 4), At(2024, 6, 5), kReminderTwiceMonthly, 5, 20)});
    RunEditor({[] { testsupport::ClickListRow(8, 0); },
               [] { ScriptedUser::Get().clickItem(10); },
               [] { ScriptedUser::Get().key("tab").type("Pay the staff"); },
               [] { ScriptedUser::Get().clickItem(4).alertButton(1); },
               [] { ScriptedUser::Get().clickItem(7); }});
    const std::vector<ReminderRec> recs = ReadReminders();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_FALSE(reminders::IsDisabled(recs[0]));
    EXPECT_EQ(recs[0].title, PStr<32>("Pay"));
    EXPECT_EQ(recs[0].description, PStr<80>("Pay the staff"));
    EXPECT_EQ(recs[0].kind, kReminderTwiceMonthly);
    EXPECT_EQ(recs[0].firstDay, 5);
    EXPECT_EQ(recs[0].secondDay, 20);
}

// Disable keeps a title typed and not yet saved: the save then writes the
// typed title, disabled.
TEST_F(ReminderCalendarTest, DisableKeepsATypedTitle) {
    WriteReminders({Reminder("Pay", At(2024, 6, 20), kReminderMonthly)});
    RunEditor({[] { testsupport::ClickListRow(8, 0); },
               [] { ScriptedUser::Get().type("Pay the staff"); },
               [] { ScriptedUser::Get().clickItem(10); },
               [] { ScriptedUser::Get().clickItem(4).alertButton(1); },
               [] { ScriptedUser::Get().clickItem(7); }});
    const std::vector<ReminderRec> recs = ReadReminders();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_TRUE(reminders::IsDisabled(recs[0]));
    EXPECT_EQ(recs[0].title, PStr<32>::fromBytes(std::string("\0Pay the staff", 14)));
}

// After a delete the rows behind it still reach their own records.
TEST_F(ReminderCalendarTest, SaveAfterADeleteChangesTheRightRecord) {
    WriteReminders({Reminder("A", At(2024, 6, 1), kReminderDaily), Reminder("B", At(2024, 6, 1), kReminderDaily),
                    Reminder("C", At(2024, 6, 1), kReminderDaily)});
    RunEditor({[] { testsupport::ClickListRow(8, 0); },
               [] { ScriptedUser::Get().clickItem(6).alertButton(1); },
               [] { testsupport::ClickListRow(8, 1); },
               [] { ScriptedUser::Get().type("C2"); },
               [] { ScriptedUser::Get().clickItem(4).alertButton(1); },
               [] {
                   ScriptedUser::Get().screenshot(testsupport::ScreensFolder("hr") + "/reminder-editor.png");
                   ScriptedUser::Get().clickItem(7);
               }});
    const std::vector<ReminderRec> recs = ReadReminders();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].title, PStr<32>("B"));
    EXPECT_EQ(recs[1].title, PStr<32>("C2"));
}

// The days of notice as typed: the field takes two characters, digits, commas
// and minus signs only, and what it then holds must be a whole number from 0
// to 99 (empty is 0). Anything else is named, the text stays in the field and
// nothing is saved.
TEST_F(ReminderCalendarTest, NoticeDaysAreReadStrictly) {
    const std::string kRefused = "The days of notice must be a whole number from 0 to 99.";
    const struct {
        const char* typed;
        const char* shown;  // what the field holds
        SmallInt saved;     // -1: refused
    } cases[] = {
        {"", "", 0},        {" ", "", 0},          {"1,2,3", "1,", -1},     {"12.345", "12", 12},
        {"-5", "-5", -1},   {"--1", "--", -1},     {"1e5", "15", 15},       {"99999999999", "99", 99},
        {"0x10", "01", 1},  {"12abc", "12", 12},   {"14", "14", 14},        {",5", ",5", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        WriteReminders({Reminder("Pay", At(2024, 6, 20), kReminderMonthly, 1, 15, 3)});
        const std::size_t shown = platform::ShownAlerts().size();
        std::string held;
        std::vector<std::string> alerts;
        RunEditor({[] { testsupport::ClickListRow(8, 0); },
                   [&c] {
                       ScriptedUser::Get().key("tab").key("tab").key("tab").key("backspace");
                       if (*c.typed) ScriptedUser::Get().type(c.typed);
                   },
                   [] {
                       ScriptedUser::Get().clickItem(4).alertButton(1);  // refused, or told written
                   },
                   [&] {
                       held = basstext::FieldText(4).utf8();
                       alerts = testsupport::AlertTextsSince(shown);
                       ScriptedUser::Get().clickItem(7);
                       if (c.saved < 0) ScriptedUser::Get().alertButton(2);  // close without saving
                   }});
        EXPECT_EQ(held, c.saved < 0 ? c.shown : "");
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].rfind(c.saved < 0 ? kRefused : "The reminder \"Pay\" was written: \"Acme.e\"", 0), 0u)
            << alerts[0];
        const std::vector<ReminderRec> recs = ReadReminders();
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_EQ(recs[0].notice, c.saved < 0 ? 3 : c.saved);
    }
}

TEST_F(ReminderCalendarTest, NewReminderNeedsATitleAndADate) {
    WriteReminders({});
    RunEditor({[] { ScriptedUser::Get().key("tab").key("tab").key("tab").type("3").clickItem(4).alertButton(1); },
               [] {
                   ScriptedUser::Get().key("tab").type("Review").key("tab").key("tab").type("13/45/24");
                   ScriptedUser::Get().clickItem(4).alertButton(1);
               },
               [] {
                   ScriptedUser::Get().clickItem(7).alertButton(2);
               }});
    const auto& shown = platform::ShownAlerts();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 3].texts.at(0), "You can't leave the title blank.");
    EXPECT_EQ(shown[shown.size() - 2].texts.at(0), "Please enter a valid starting date, using the format MM/DD/YY.");
    EXPECT_TRUE(ReadReminders().empty());
}

// A title keeps every character typed through a disable and an enable: the
// title field takes 31 characters (the record keeps 32, one of them the mark
// of a disabled reminder) and beeps at the keys past them; a title of 32 from
// an earlier file is not cut by a disable, which is refused naming it.
TEST_F(ReminderCalendarTest, DisablingAndEnablingKeepTheWholeTitle) {
    const std::string typed(31, 'T');
    const std::string full(32, 'F');
    WriteReminders({Reminder("Pay", At(2024, 6, 20), kReminderMonthly), Reminder(full, At(2024, 6, 20), kReminderMonthly)});
    int beeps = 0;
    std::size_t alerts = 0;
    RunEditor({[] { testsupport::ClickListRow(8, 0); },
               [&] {
                   beeps = platform::BeepCount();
                   ScriptedUser::Get().key("cmd-a").type(typed + "XYZ");
               },
               [&] {
                   EXPECT_EQ(basstext::FieldText(1).utf8(), typed);
                   EXPECT_GT(platform::BeepCount(), beeps) << "the field at its limit says so";
                   ScriptedUser::Get().clickItem(4).alertButton(1);  // the reminder written, told
               },
               [] { testsupport::ClickListRow(8, 0); },
               [] { ScriptedUser::Get().clickItem(10); },
               [] { ScriptedUser::Get().clickItem(10); },
               [&] {
                   testsupport::ClickListRow(8, 1);
                   alerts = platform::ShownAlerts().size();
               },
               [] { ScriptedUser::Get().clickItem(10).alertButton(1); },
               [&] {
                   EXPECT_EQ(testsupport::AlertTextsSince(alerts),
                             std::vector<std::string>{"The title \"" + full +
                                                      "\" is longer than 31 characters.  Please shorten it and save "
                                                      "the reminder before disabling it."});
                   ScriptedUser::Get().clickItem(7);
               }});
    const std::vector<ReminderRec> recs = ReadReminders();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(std::string(recs[0].title.bytes()), typed);
    EXPECT_FALSE(reminders::IsDisabled(recs[0]));
    EXPECT_EQ(std::string(recs[1].title.bytes()), full);
}

// The editor's Save tells the reminder written and its file, a new one and an
// edited one, with the note of a new reminder that is not of the day shown;
// on a full disk or in a folder that may not be written it tells why nothing
// was and the reminder stays to be saved. The Save the question before
// closing asks for writes without a note.
TEST_F(ReminderCalendarTest, SaveTellsTheReminderWrittenOrWhyNot) {
    enum class Fault { None, DiskFull, ReadOnly };
    const struct Case {
        const char* what;
        bool edit;          // the first reminder chosen and edited, else a new one
        const char* start;  // the start date typed for a new one
        Fault fault;
        const char* told;   // the message after the file's place ("" written, else its cause)
        std::size_t reminders;
    } cases[] = {
        {"edited", true, nullptr, Fault::None, ".", 1},
        {"new of the day", false, "06/20/24", Fault::None, ".", 2},
        {"new of another day", false, "06/21/24", Fault::None,
         ".  This entry has been added on the proper date(s).  Since the reminder won't appear on the date you are "
         "editting, the reminder will not appear in the right list.",
         2},
        {"disk full", false, "06/20/24", Fault::DiskFull, " could not be written: the disk is full (error -34).", 1},
        {"folder read-only", true, nullptr, Fault::ReadOnly,
         " could not be written: writing there is not permitted (error -54).", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HDelete(0, events_, "Acme.e");
        WriteReminders({Reminder("Pay", At(2024, 6, 20), kReminderMonthly)});
        const std::string folder = platform::PathOfDirID(events_);
        std::size_t shown = 0;
        std::vector<std::string> alerts;
        RunEditor({[&c] {
                       if (c.edit) testsupport::ClickListRow(8, 0);
                   },
                   [&c] {
                       if (c.edit) {
                           ScriptedUser::Get().key("cmd-a").type("Payday");
                       } else {
                           ScriptedUser::Get().type("Payday").key("tab").key("tab").key("cmd-a").type(c.start);
                       }
                   },
                   [&] {
                       shown = platform::ShownAlerts().size();
                       if (c.fault == Fault::DiskFull) platform::test::FillDiskAfterBytes(0);
                       if (c.fault == Fault::ReadOnly) platform::test::RefuseWritingIn(folder);
                       ScriptedUser::Get().clickItem(4).alertButton(1);
                   },
                   [&] {
                       platform::test::FillDiskAfterBytes(-1);
                       platform::test::RefuseWritingIn("");
                       alerts = testsupport::AlertTextsSince(shown);
                       ScriptedUser::Get().clickItem(7);
                       if (c.fault != Fault::None) ScriptedUser::Get().alertButton(2);  // close without saving
                   }});
        const std::string where = "reminder \"Payday\" was written: \"Acme.e\" in the folder \"" + folder + "\"";
        ASSERT_EQ(alerts.size(), 1u) << ::testing::PrintToString(alerts);
        EXPECT_EQ(alerts[0], (c.fault == Fault::None ? "The " + where : "No " + where) + c.told);
        const std::vector<ReminderRec> recs = ReadReminders();
        ASSERT_EQ(recs.size(), c.reminders);
        const bool written = c.fault == Fault::None;
        EXPECT_EQ(recs.back().title, PStr<32>(written ? "Payday" : "Pay"));
    }

    // The question's Save on closing: written, and only the question shown.
    HDelete(0, events_, "Acme.e");
    WriteReminders({Reminder("Pay", At(2024, 6, 20), kReminderMonthly)});
    const std::size_t shown = platform::ShownAlerts().size();
    RunEditor({[] { testsupport::ClickListRow(8, 0); },
               [] { ScriptedUser::Get().key("cmd-a").type("Payday"); },
               [] { ScriptedUser::Get().clickItem(7).alertButton(1); }});
    EXPECT_EQ(platform::ShownAlerts().size(), shown + 1) << "the question alone";
    ASSERT_EQ(ReadReminders().size(), 1u);
    EXPECT_EQ(ReadReminders()[0].title, PStr<32>("Payday"));
}

}  // namespace
