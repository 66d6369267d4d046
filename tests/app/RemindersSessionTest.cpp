// A session with the sample company: a reminder set on today's date in the
// reminders calendar is listed by the due check of the next start.
#include <gtest/gtest.h>

#include <string>

#include "app/GlobalVariables.h"
#include "app/Program.h"
#include "hr/Reminders.h"
#include "hr/RemindersCalendar.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/ScriptedUser.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/support/Screens.h"
#include "ui/CustomLists.h"

namespace {

using namespace programrun;

// Two program runs in one test share the fixture's scripted user and the files of the account: the
// first run leaves a reminder behind, and the second reads it back from the list on screen. Each
// run queues its answers first, and the steps look at live windows only when they are reached.
class RemindersSession : public ProgramRun {};

TEST_F(RemindersSession, AReminderSetForTodayIsShownAtTheNextStart) {
    FirstStart();
    user.menu(15003, 5);
    // No reminder file yet: it is made empty.
    user.waitDialog(kReminderCreateDialog).clickItem(5).clickItem(6).clickItem(7).clickItem(1);
    user.waitDialog(kRemindersCalendarDialog);
    Steps({[this] {
               SmallInt day = 0, cell = 0;
               // Counts only the grid cells that show a day, so the loop stops on today's cell,
               // not on the cell whose index equals the date. If the first shown day is in cell 3,
               // day 12 is reached at i = 14.
               for (SmallInt i = 1; i <= 42 && day < REMINDERUTILS_CURRENTDAY; ++i)
                   if (REMINDERUTILS_DISPLAYDAYRECTS[i]) {
                       ++day;
                       cell = i;
                   }
               user.screenshot(testsupport::ScreensFolder("hr") + "/session-calendar.png");
               user.clickAt(GlobalCentre(GetDialogWindow(REMINDERUTILS_REMINDERSDLOG), REMINDERUTILS_DAYRECTS[cell]));
               user.waitDialog(kReminderEditorDialog);
           },
           [this] { user.type("File the deposit").popup(9, 10).clickItem(4); },
           [this] {
               user.screenshot(testsupport::ScreensFolder("hr") + "/session-editor.png");
               user.clickItem(7);
           },
           [this] { user.waitDialog(kRemindersCalendarDialog).clickItem(7); },
           [this] { user.menu(15001, 20); }});
    runToEnd();

    // The next start lists it once the company is open.
    NewProcess();
    FormsProgramMissing(user);
    user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
    user.waitDialog(735).type("payclerk").key("return");
    // Declared outside the steps because one fills it by reference; it has to outlive the run
    // below.
    std::string row;
    user.waitDialog(kRemindersDueDialog);
    Steps({[&] {
               ListHandle list = CUSTOMLISTS_LISTOFITEM(GetDialogFromWindow(user.frontWindow()), 5);
               // With no list or no rows, row stays empty and the comparison at the end fails
               // instead of a missing cell being read.
               if (list && LRowCount(list) > 0) row = platform::ListCellText(list, Cell{0, 0});
               user.screenshot(testsupport::ScreensFolder("hr") + "/session-due.png");
               user.clickItem(6);
           },
           [this] {
               ClosePaymentHistory(user);
               user.waitDialog(19004).clickItem(2);
           },
           [this] { user.waitDialog(22000).menu(kStartWizardFileMenu, kStartWizardQuitItem); }});
    runToEnd();
    // The date is fixed text, so this holds only while the program's current date is 12/12/26; a
    // tab separates it from the title typed in the first run.
    EXPECT_EQ(row, "12/12/26\tFile the deposit");
}

}  // namespace
