// Session steps shared by the program runs that set a reminder on today's
// date in the reminders calendar (making the company's empty reminder file
// first) and by the next start that lists the reminders due.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "hr/Reminders.h"
#include "hr/RemindersCalendar.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/ScriptedUser.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/support/Screens.h"
#include "ui/CustomLists.h"

namespace programrun {

using SessionStep = std::function<void()>;

// From the main window: Activities > Show Reminders, the reminder file made
// empty, a once-only reminder titled `title` set on today's cell, the editor
// and the calendar closed. The calendar and the editor are pictured.
inline std::vector<SessionStep> ReminderForTodaySteps(ScriptedUser& user, const std::string& title) {
    return {
        [&user] {
            user.menu(15003, 5);
            user.waitDialog(kReminderCreateDialog).clickItem(5).clickItem(6).clickItem(7).clickItem(1);
            user.waitDialog(kRemindersCalendarDialog);
        },
        [&user] {
            SmallInt day = 0, cell = 0;
            for (SmallInt i = 1; i <= 42 && day < REMINDERUTILS_CURRENTDAY; ++i)
                if (REMINDERUTILS_DISPLAYDAYRECTS[i]) {
                    ++day;
                    cell = i;
                }
            user.screenshot(testsupport::ScreensFolder("hr") + "/session-calendar.png");
            user.clickAt(GlobalCentre(GetDialogWindow(REMINDERUTILS_REMINDERSDLOG), REMINDERUTILS_DAYRECTS[cell]));
            user.waitDialog(kReminderEditorDialog);
        },
        [&user, title] { user.type(title).popup(9, 10).clickItem(4).alertButton(1); },  // the reminder written, told
        [&user] {
            user.screenshot(testsupport::ScreensFolder("hr") + "/session-editor.png");
            user.clickItem(7);
        },
        [&user] { user.waitDialog(kRemindersCalendarDialog).clickItem(7); },
    };
}

// A later start of the program up to the list of reminders due, whose first
// row goes into `row` (the list pictured); the list closed, the payment
// history and the question after it answered, and the start wizard's File >
// Quit.
inline std::vector<SessionStep> NextStartDueSteps(ScriptedUser& user, std::string& row) {
    user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
    user.waitDialog(735).type("payclerk").key("return");
    user.waitDialog(kRemindersDueDialog);
    return {
        [&user, &row] {
            ListHandle list = CUSTOMLISTS_LISTOFITEM(GetDialogFromWindow(user.frontWindow()), 5);
            if (list && LRowCount(list) > 0) row = platform::ListCellText(list, Cell{0, 0});
            user.screenshot(testsupport::ScreensFolder("hr") + "/session-due.png");
            user.clickItem(6);
        },
        [&user] {
            ClosePaymentHistory(user);
            user.waitDialog(19004).clickItem(2);
        },
        [&user] { user.waitDialog(22000).menu(kStartWizardFileMenu, kStartWizardQuitItem); },
    };
}

}  // namespace programrun
