// The to-do lists: seeding of a missing checklist, a list that cannot be
// read is left alone, a failed write keeps the old file, the orderings and
// one edit applied to a task.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "hr/ToDoList.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "platform/ScriptedUser.h"
#include "tests/hr/ToDoFixture.h"
#include "tests/support/Packed.h"
#include "tests/support/WindowSession.h"

using platform::MacSeconds;
using platform::ScriptedUser;

namespace {

class ToDoListTest : public ToDoFixture {
protected:
    static void Add(const char* text, LongWord due, bool done = false) {
        // With no current task the update below makes a new one and leaves it as the current one,
        // so the lines after it can use the handle.
        TODOLIST_V14TODOLISTCURRENTHNDL = nullptr;
        // True sends the text to the description; false would have it read as a due date.
        TODOLIST_V14TODOEDITINGRIGHT = true;
        TODOLIST_V14SAVETODOLISTUPDATE(Str255(text));
        TODOLIST_V14TODOLISTCURRENTHNDL->rec.dueDate = due;
        if (done) TODOLIST_V14TODOLISTCURRENTHNDL->rec.flags |= kToDoDone;
    }
};

TEST_F(ToDoListTest, AMissingChecklistIsSeededAndWrittenAtTheClose) {
    TODOLIST_V14DOWNLOADTODOLIST(1);
    std::vector<std::string> tasks = Shown();
    ASSERT_EQ(tasks.size(), 6u);
    EXPECT_EQ(tasks.front(), "Print the last payroll reports of the year");
    // Walks next, the chain of the whole list, not the display chain that Shown() follows.
    for (ToDoTask* t = TODOLIST_V14MASTERTODOLIST; t; t = t->next)
        EXPECT_EQ(Packed(t->rec.dueDate), LongWord(MacSeconds(2026, 12, 30, 9, 30, 0)));
    ASSERT_TRUE(TODOLIST_V14SAVETODOLIST(1));
    const std::string stored = readFile("Employee Files/Year End Checklist");
    // Six records of 118 bytes make 708; the last 8 bytes of the first one, at 110 to 117, are its
    // links.
    ASSERT_EQ(stored.size(), 6u * 118);
    // Links are stored as 0.
    EXPECT_EQ(stored.substr(110, 8), std::string(8, '\0'));
    TODOLIST_V14DOWNLOADTODOLIST(1);
    EXPECT_EQ(Shown(), tasks);
    // An existing, empty checklist is not seeded again.
    writeFile("Employee Files/Year End Checklist", "");
    TODOLIST_V14DOWNLOADTODOLIST(1);
    EXPECT_TRUE(Shown().empty());
    // A missing to-do list is empty.
    TODOLIST_V14DOWNLOADTODOLIST(0);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ToDoListTest, AListThatCannotBeReadIsLeftAsItIs) {
    Add("Keep me", LongWord(MacSeconds(2026, 6, 1)));
    ASSERT_TRUE(TODOLIST_V14SAVETODOLIST(0));
    const std::string before = readFile("Employee Files/My To Do List");
    // Another holder of the file: opening it for writing fails.
    SmallInt holder = 0;
    ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], "My To Do List", fsRdWrPerm, &holder), noErr);
    // The answer is queued first, because the alert comes up inside the load.
    ScriptedUser::Get().alertButton(1);
    TODOLIST_V14DOWNLOADTODOLIST(0);
    EXPECT_NE(testsupport::LastAlertText().find("could not be read"), std::string::npos);
    EXPECT_TRUE(Shown().empty());
    // The failed load left the list empty in memory, so a save that went through would replace
    // "Keep me" with nothing.
    EXPECT_FALSE(TODOLIST_V14SAVETODOLIST(0));
    FSClose(holder);
    EXPECT_EQ(readFile("Employee Files/My To Do List"), before);
}

TEST_F(ToDoListTest, AFailedWriteKeepsTheOldFile) {
    Add("Old", LongWord(MacSeconds(2026, 6, 1)));
    ASSERT_TRUE(TODOLIST_V14SAVETODOLIST(0));
    const std::string before = readFile("Employee Files/My To Do List");
    Add("New", LongWord(MacSeconds(2026, 6, 2)));
    // Fails the first, second and third write step in turn; after each the stored file must still
    // hold the one old task.
    for (long step = 1; step <= 3; ++step) {
        platform::test::FailNthWrite(step);
        ScriptedUser::Get().alertButton(1);
        EXPECT_FALSE(TODOLIST_V14SAVETODOLIST(0)) << "step " << step;
        EXPECT_EQ(readFile("Employee Files/My To Do List"), before) << "step " << step;
    }
    // 0 turns the failures off, and the list still in memory is then written whole: 2 tasks, 236
    // bytes.
    platform::test::FailNthWrite(0);
    EXPECT_TRUE(TODOLIST_V14SAVETODOLIST(0));
    EXPECT_EQ(readFile("Employee Files/My To Do List").size(), 2u * 118);
}

TEST_F(ToDoListTest, OrderingsPutOpenTasksFirst) {
    Add("apple", LongWord(MacSeconds(2026, 7, 1)));
    Add("Zebra", LongWord(MacSeconds(2026, 6, 1)), true);
    Add("Taxes", LongWord(MacSeconds(2039, 12, 1)));
    Add("Tax", LongWord(MacSeconds(2026, 7, 1)));
    TODOLIST_V14SORTTODOLIST(1);
    // Ordering 1 goes by due date. Zebra has the earliest one, 1 June, but is done and so comes
    // last.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"apple", "Tax", "Taxes", "Zebra"}));
    TODOLIST_V14SORTTODOLIST(2);
    // Ordering 2 goes by text, with capitals before small letters and Tax before the longer Taxes.
    // Zebra would come before apple if it were open.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Tax", "Taxes", "apple", "Zebra"}));
    TODOLIST_HIDEDONE = true;
    TODOLIST_V14SORTTODOLIST(2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Tax", "Taxes", "apple"}));
}

TEST_F(ToDoListTest, AnEditAppliesToTheTask) {
    TODOLIST_V14TODOLISTCURRENTHNDL = nullptr;
    TODOLIST_V14TODOEDITINGRIGHT = false;
    ScriptedUser::Get().alertButton(1);
    TODOLIST_V14SAVETODOLISTUPDATE(Str255("13/45/04"));
    ASSERT_NE(TODOLIST_V14TODOLISTCURRENTHNDL, nullptr);
    // Month 13 is refused, yet the new task is made and has the clock's time as its due date.
    EXPECT_EQ(Packed(TODOLIST_V14TODOLISTCURRENTHNDL->rec.dueDate), LongWord(MacSeconds(2026, 5, 20, 9, 30, 0)));
    EXPECT_EQ(testsupport::LastAlertText(), "Invalid date, please use the format MM/DD/YY.  Due date unchanged.");
    TODOLIST_V14SAVETODOLISTUPDATE(Str255("4/7/05"));
    // Month first: 7 April, not 4 July, with 05 read as 2005 and the time set to 1:01:01.
    EXPECT_EQ(Packed(TODOLIST_V14TODOLISTCURRENTHNDL->rec.dueDate), LongWord(MacSeconds(2005, 4, 7, 1, 1, 1)));
    TODOLIST_V14TODOEDITINGRIGHT = true;
    TODOLIST_V14SAVETODOLISTUPDATE(Str255(std::string(120, 'x')));
    // 120 characters go in and 100 are kept.
    EXPECT_EQ(TODOLIST_V14TODOLISTCURRENTHNDL->rec.description.size(), 100u);
}

}  // namespace
