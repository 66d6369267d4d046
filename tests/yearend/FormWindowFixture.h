// The sample company after a year of pay runs, with the program's Apple,
// File and Edit menus in the menu bar and no W-2 queue: the setting of the
// W-2 and 1099 form windows and of the queue window they open.
#pragma once

#include <string>
#include <vector>

#include "app/MainMenus.h"
#include "platform/Menus.h"
#include "platform/Windows.h"
#include "tests/yearend/YearEndFixture.h"
#include "yearend/FormData.h"
#include "yearend/W2FormWindow.h"

namespace yearendtest {

class FormWindowRun : public YearEnd {
protected:
    std::vector<MenuRef> bar;

    void SetUp() override {
        YearEnd::SetUp();
        if (HasFatalFailure()) return;
        for (SmallInt id : {kAppleMenu, kFileMenu, kEditMenu}) {
            MenuRef menu = GetMenu(id);
            ASSERT_NE(menu, nullptr) << id;
            InsertMenu(menu, 0);
            bar.push_back(menu);
        }
        HDelete(0, GLOBALVARIABLES_ALTVREFS[1], Str255(yearend::kW2QueueName));
        user.clear();
    }
    void TearDown() override {
        for (MenuRef menu : bar) {
            DeleteMenu(GetMenuID(menu));
            DisposeMenu(menu);
        }
        YearEnd::TearDown();
    }
    // The form window's title, UTF-8.
    static std::string title() {
        Str255 t;
        GetWTitle(W2REPORTUTILS_W2PREVWINDOW, t);
        return t.utf8();
    }
};

}  // namespace yearendtest
