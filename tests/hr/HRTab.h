// The main window on its HR tab with employees in its list, the row of the
// first employee selected and a section shown.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "company/DiskUtils.h"
#include "hr/HumanResources.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Resources.h"
#include "platform/Files.h"
#include "tests/support/MainWindow.h"
#include "ui/Utilities.h"

namespace hrtabtest {

// Builds the tab in the order the handlers need: window, the tab's dialog items, list rows, then
// the section. Returns null if no window opened, which callers assert on. Pair it with Close.
inline DialogPtr Open(std::initializer_list<const char*> employees, SmallInt subTab) {
    MAINMENUS_NEWMSETUP();
    DialogPtr window = mainwindowtest::OpenMainWindow();
    EXPECT_NE(window, nullptr);
    if (!window) return nullptr;
    const DialogItemIndex count = CountDITL(window);
    // AppendDITL numbers new items on from the last one present, so leftovers of another tab would
    // shift every item number the tests use.
    if (count > kMainSharedItems) ShortenDITL(window, SmallInt(count - kMainSharedItems));
    GLOBALVARIABLES_G_CURRENTMODE = kModeHR;
    Handle h = GetResource(FourCC("DITL"), 15590);
    EXPECT_NE(h, nullptr);
    AppendDITL(window, h, overlayDITL);
    ReleaseResource(h);
    for (const std::string row : employees) {
        LAddRow(1, LRowCount(GLOBALVARIABLES_EZEMPLIST), GLOBALVARIABLES_EZEMPLIST);
        // The row was added at the end, so its index is the new count less one: with 3 rows
        // before, the count is 4 and the cell is row 3.
        LSetCell(row.data(), SmallInt(row.size()), Cell{SmallInt(LRowCount(GLOBALVARIABLES_EZEMPLIST) - 1), 0},
                 GLOBALVARIABLES_EZEMPLIST);
    }
    MAINLOOPS_V14OPENHRTAB(true, false, kModeHR, 1);
    LSetSelect(false, Cell{0, 0}, GLOBALVARIABLES_EZEMPLIST);
    // The first employee stands in row 2 and the second in row 3; tests that switch employees
    // count on this.
    LSetSelect(true, Cell{2, 0}, GLOBALVARIABLES_EZEMPLIST);
    // Setting the value does not switch the section, so the pop-up and the switch below must be
    // given the same number.
    if (ControlHandle popup = EZControl(9)) SetControlValue(popup, subTab);
    HUMANRESOURCES_V14SWITCHHRSUBTAB(subTab);
    return window;
}

// A text typed into an item of the tab, with its keystroke.
inline void Type(SmallInt item, const char* text) {
    utilities::SetDialogItemString(EZDialog(), item, Str255(text));
    // The text is already in place; the '1' is not added to it and only lets the tab handle an
    // edit of this item.
    EventRecord key{};
    key.what = keyDown;
    key.message = '1';
    HUMANRESOURCES_V14HANDLEHRTABEVENT(key, item);
}

inline void Click(SmallInt item) {
    // A zeroed event is no keyDown, so the item number alone tells what was hit.
    EventRecord click{};
    HUMANRESOURCES_V14HANDLEHRTABEVENT(click, item);
}

// The company file "Acme" in the folder, the current company.
inline void MakeCompanyFile(LongInt folder) {
    // Fails if "Acme" is already in the folder; the assertion then leaves only this helper, not
    // the calling test.
    ASSERT_EQ(HCreate(0, folder, "Acme", kEmployeeFileCreator, FourCC("Pr02")), noErr);
    HCreateResFile(0, folder, "Acme");
    TheDefaults().fileNames[kFileCompany] = PStr<33>("Acme");
}

inline void Close() {
    // Taken by reference so that the global entries become null and a later Close cannot dispose a
    // control twice.
    for (ControlHandle& separator : HUMANRESOURCES_G_HRTABSEPARATORS) {
        if (separator) DisposeControl(separator);
        separator = nullptr;
    }
    mainwindowtest::FreeTabData();
}

}  // namespace hrtabtest
