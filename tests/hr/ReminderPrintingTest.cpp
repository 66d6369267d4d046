// Printed reminders: the options dialog, calendars a page a month, the list
// form with its month headings, cancelling, and the editor's day list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hr/Reminders.h"
#include "hr/RemindersCalendar.h"
#include "platform/Menus.h"
#include "platform/Printing.h"
#include "platform/ScriptedUser.h"
#include "tests/hr/ReminderFixture.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/Screens.h"
#include "tests/support/WindowSession.h"

using platform::ScriptedUser;

namespace {

using remindertest::At;
using remindertest::Reminder;

// Prints reminders through the scripted user and judges the result by the page count and text of
// the last printed PDF. Print loads the reminder file and answers the options dialog, so a test
// writes its reminders first; the last test goes through the editor's File menu instead. The
// printing state is shared by the whole process, so it is reset before and after each test. Checks
// that need an outside PDF tool are skipped where it gives no result.
class ReminderPrintingTest : public remindertest::ReminderFixture {
protected:
    void SetUp() override {
        ReminderFixture::SetUp();
        platform::ResetPrintingForTesting();
    }
    void TearDown() override {
        platform::ResetPrintingForTesting();
        ReminderFixture::TearDown();
    }
    // Prints from the calendar's month with the option chosen (radio item).
    void Print(SmallInt year, SmallInt month, DialogItemIndex option, DialogItemIndex button = 1,
               const std::string& screen = std::string()) {
        REMINDERUTILS_CURRENTYEAR = year;
        REMINDERUTILS_CURRENTMONTH = month;
        // A failed assertion here leaves only Print, and the calling test carries on.
        ASSERT_TRUE(REMINDERS_DLREMINDERS());
        REMINDERUTILS_SETUPRECTS();
        REMINDERUTILS_RECONFIGUREMONTH();
        testsupport::RunWindowSession(kReminderPrintOptionsDialog,
                                      {[=] {
                                          // Taken before any click, so the picture shows the
                                          // dialog as it opens.
                                          if (!screen.empty())
                                              ScriptedUser::Get().screenshot(testsupport::ScreensFolder("hr") + "/" + screen);
                                          // The option is chosen first because the button ends the
                                          // dialog: 1 accepts, 2 cancels.
                                          ScriptedUser::Get().clickItem(option).clickItem(button);
                                      }},
                                      [] { REMINDERS_PRINTREMINDERS(); });
        EXPECT_TRUE(ScriptedUser::Get().finished());
        // Printing several months must leave the calendar on the month it showed before, and so
        // must cancelling.
        EXPECT_EQ(REMINDERUTILS_CURRENTYEAR, year);
        EXPECT_EQ(REMINDERUTILS_CURRENTMONTH, month);
    }
    // A missing PDF fails the test, while a PDF whose text can't be extracted gives an empty
    // string, which callers take as the sign to skip.
    static std::string PrintedText() {
        const std::string pdf = platform::LastPrintedPDF();
        EXPECT_FALSE(pdf.empty());
        if (pdf.empty()) return std::string();
        return pdfprobe::Text(pdf).value_or(std::string());
    }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        // The search resumes one character after each match, so overlapping matches count too.
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

TEST_F(ReminderPrintingTest, TwelveMonthsFromOctoberAreTwelveCalendarPages) {
    WriteReminders({Reminder("Quarterly deposit", At(2006, 10, 16), kReminderMonthly),
                    Reminder(std::string("\0Paused", 7), At(2006, 10, 16), kReminderMonthly)});
    Print(2006, 10, 8, 1, "reminder-print-options.png");
    const auto info = pdfprobe::Probe(platform::LastPrintedPDF());
    if (!info) GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_EQ(info->pages, 12);
    const std::string text = PrintedText();
    // Both reminders start in 2006, so 2007 can only come from the pages after December: the
    // twelve months run from October 2006 to September 2007.
    EXPECT_NE(text.find("2007"), std::string::npos);
    // A disabled reminder is printed like the others.
    EXPECT_EQ(Count(text, "Paused"), 12) << text;
}

TEST_F(ReminderPrintingTest, TheListHasOneLinePerReminderAndHeadsOnlyMonthsWithReminders) {
    WriteReminders({Reminder("Tax one", At(2024, 6, 10), kReminderOnce), Reminder("Tax two", At(2024, 6, 10), kReminderOnce),
                    Reminder("Tax three", At(2024, 6, 10), kReminderOnce)});
    // The calendar stands on March, which has no reminder, so a March heading would show that
    // empty months are headed too.
    Print(2024, 3, 7);  // the whole year as a list
    const std::string text = PrintedText();
    if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_NE(text.find("June, 2024"), std::string::npos) << text;
    EXPECT_EQ(text.find("March, 2024"), std::string::npos) << text;
    for (const char* title : {"Tax one", "Tax two", "Tax three"}) EXPECT_EQ(Count(text, title), 1) << title;
    // The day number stands once on each of the three lines, and nothing else on the page may
    // contain "10".
    EXPECT_EQ(Count(text, "10"), 3) << text;
}

TEST_F(ReminderPrintingTest, CancellingPrintsNothing) {
    WriteReminders({Reminder("Tax", At(2024, 6, 10), kReminderOnce)});
    // Button 2 cancels in the options dialog itself.
    Print(2024, 6, 4, 2);
    EXPECT_TRUE(platform::LastPrintedPDF().empty());
    // Now the options are accepted and the print dialog that follows is refused, the second place
    // where the user can back out.
    platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return false; });
    Print(2024, 6, 5);
    EXPECT_TRUE(platform::LastPrintedPDF().empty());
}

TEST_F(ReminderPrintingTest, TheEditorPrintsTheDaysList) {
    ReminderRec withText = Reminder("Fees", At(2024, 6, 20), kReminderOnce);
    withText.description = PStr<80>("Bank fees due");
    // Both reminders fall on 20 June 2024, one by its monthly rule and one by its only date, so
    // both belong to the day's list.
    WriteReminders({Reminder("Rent", At(2024, 6, 20), kReminderMonthly), withText});
    REMINDERUTILS_CURRENTYEAR = 2024;
    REMINDERUTILS_CURRENTMONTH = 6;
    REMINDERUTILS_CURRENTDAY = 20;
    ASSERT_TRUE(REMINDERS_DLREMINDERS());
    // The calendar's File menu, in the menu bar while the editor is open.
    MenuRef fileMenu = GetMenu(kReminderFileMenu);
    ASSERT_NE(fileMenu, nullptr);
    // The menu must be in the bar before the session starts, since the first step picks from it.
    InsertMenu(fileMenu, 0);
    // Printing and closing are separate steps, so item 7 is clicked only after the menu command
    // has been given.
    testsupport::RunWindowSession(kReminderEditorDialog,
                                  {[] { ScriptedUser::Get().menu(kReminderFileMenu, 4); },
                                   [] { ScriptedUser::Get().clickItem(7); }},
                                  [] { REMINDERS_OPENREMINDEREDIT(); });
    // The menu bar outlives the test, so the menu is taken out again.
    DeleteMenu(kReminderFileMenu);
    const std::string text = PrintedText();
    if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
    // "Bank fees due" appears only in the second reminder's description, so finding it shows that
    // the text is printed and not just the labels.
    for (const char* s : {"Occurs:", "Next:", "Description:", "Bank fees due", "06/20/24"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
}

}  // namespace
