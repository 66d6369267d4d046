// A company folder for the to-do lists, the clock on 20 May 2026, and the
// tasks in display order.
#pragma once

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "hr/ToDoList.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "tests/support/ScratchHome.h"

class ToDoFixture : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        // Fixed before a list is loaded: the tests read 9:30:00 back from the seeded due dates and
        // from a new task.
        platform::SetClockForTesting(platform::MacSeconds(2026, 5, 20, 9, 30, 0));
        LongInt employees = 0;
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Employee Files", &employees), noErr);
        // Tests open the list files in this folder through slot 1, so it is filled before the
        // first load.
        GLOBALVARIABLES_ALTVREFS[1] = employees;
    }
    void TearDown() override {
        TODOLIST_DISPOSETODOLIST();
        ScratchHome::TearDown();
    }
    static std::vector<std::string> Shown() {
        std::vector<std::string> out;
        // Follows nextShown, the display chain, so a hidden done task is left out.
        for (ToDoTask* t = TODOLIST_V14CURRENTTODOLIST; t; t = t->nextShown) out.push_back(t->rec.description.utf8());
        return out;
    }
};
