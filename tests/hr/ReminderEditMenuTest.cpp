// The reminder editor's Edit menu and Command keys, driven by the scripted
// user: they act on the focused field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "hr/Reminders.h"
#include "hr/RemindersCalendar.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "platform/Scrap.h"
#include "platform/ScriptedUser.h"
#include "platform/TextEdit.h"
#include "tests/hr/ReminderFixture.h"
#include "tests/support/WindowSession.h"
#include "ui/BassTextSupport.h"

using platform::ScriptedUser;

namespace {

using remindertest::At;
using remindertest::Reminder;

class ReminderEditMenuTest : public remindertest::ReminderFixture {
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

// In the editor the calendar's dimmed Edit menu is on with only Cut, Copy,
// Paste and Clear, acting on the focused field: Command-A and Command-X take
// the typed title to the clipboard, Edit > Paste puts it into the
// description, and a change enables Save. Closed, the menu is as it was.
TEST_F(ReminderEditMenuTest, TheEditMenuAndCommandKeysActOnTheFocusedField) {
    WriteReminders({Reminder("Monthly", At(2024, 1, 20), kReminderMonthly)});
    GLOBALVARIABLES_NEWP7MENUS[2] = GetMenu(15002);
    ASSERT_NE(GLOBALVARIABLES_NEWP7MENUS[2], nullptr);
    MenuRef edit = GLOBALVARIABLES_NEWP7MENUS[2];
    ClearMenuBar();
    InsertMenu(GetMenu(15001), 0);
    InsertMenu(edit, 0);
    DisableMenuItem(edit, 0);
    auto fieldText = [](SmallInt n) {
        TEHandle te = BASSTEXTSUPPORT_GETBASSTEFROMINDEX(n);
        return te ? platform::TEText(te) : std::string("(no field)");
    };
    bool menuOn = false, editItemsOn = false, othersOff = false;
    std::string titleAfterCut, clipboard, description;
    bool saveOn = false;
    RunEditor({[&] {
                   menuOn = IsMenuItemEnabled(edit, 0);
                   editItemsOn = IsMenuItemEnabled(edit, 3) && IsMenuItemEnabled(edit, 4) &&
                                 IsMenuItemEnabled(edit, 5) && IsMenuItemEnabled(edit, 6);
                   othersOff = !IsMenuItemEnabled(edit, 1) && !IsMenuItemEnabled(edit, 8) &&
                               !IsMenuItemEnabled(edit, 9) && !IsMenuItemEnabled(edit, 13);
                   ScriptedUser::Get().type("Pay the staff").key("cmd-a").key("cmd-x");
               },
               [&] {
                   titleAfterCut = fieldText(1);
                   clipboard = platform::ScrapBytes(kScrapFlavorTypeText);
                   ScriptedUser::Get().key("tab").menu(15002, 5);
               },
               [&] {
                   description = fieldText(2);
                   ControlHandle save = nullptr;
                   GetDialogItemAsControl(GetDialogFromWindow(ScriptedUser::Get().frontWindow()), 4, &save);
                   saveOn = save && IsControlActive(save);
                   ScriptedUser::Get().clickItem(7).alertButton(2);
               }});
    EXPECT_TRUE(ScriptedUser::Get().finished()) << ScriptedUser::Get().describeScreen();
    EXPECT_TRUE(menuOn);
    EXPECT_TRUE(editItemsOn);
    EXPECT_TRUE(othersOff);
    EXPECT_EQ(titleAfterCut, "");
    EXPECT_EQ(clipboard, "Pay the staff");
    EXPECT_EQ(description, "Pay the staff");
    EXPECT_TRUE(saveOn);
    EXPECT_FALSE(IsMenuItemEnabled(edit, 0));
    EXPECT_EQ(ReadReminders().size(), 1u);
}

}  // namespace
