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
#include "hr/HumanResources.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Resources.h"
#include "tests/support/MainWindow.h"

namespace hrtabtest {

inline DialogPtr Open(std::initializer_list<const char*> employees, SmallInt subTab) {
    MAINMENUS_NEWMSETUP();
    DialogPtr window = mainwindowtest::OpenMainWindow();
    EXPECT_NE(window, nullptr);
    if (!window) return nullptr;
    const DialogItemIndex count = CountDITL(window);
    if (count > kMainSharedItems) ShortenDITL(window, SmallInt(count - kMainSharedItems));
    GLOBALVARIABLES_G_CURRENTMODE = kModeHR;
    Handle h = GetResource(FourCC("DITL"), 15590);
    EXPECT_NE(h, nullptr);
    AppendDITL(window, h, overlayDITL);
    ReleaseResource(h);
    for (const std::string row : employees) {
        LAddRow(1, LRowCount(GLOBALVARIABLES_EZEMPLIST), GLOBALVARIABLES_EZEMPLIST);
        LSetCell(row.data(), SmallInt(row.size()), Cell{SmallInt(LRowCount(GLOBALVARIABLES_EZEMPLIST) - 1), 0},
                 GLOBALVARIABLES_EZEMPLIST);
    }
    MAINLOOPS_V14OPENHRTAB(true, false, kModeHR, 1);
    LSetSelect(false, Cell{0, 0}, GLOBALVARIABLES_EZEMPLIST);
    LSetSelect(true, Cell{2, 0}, GLOBALVARIABLES_EZEMPLIST);
    if (ControlHandle popup = EZControl(9)) SetControlValue(popup, subTab);
    HUMANRESOURCES_V14SWITCHHRSUBTAB(subTab);
    return window;
}

inline void Close() {
    for (ControlHandle& separator : HUMANRESOURCES_G_HRTABSEPARATORS) {
        if (separator) DisposeControl(separator);
        separator = nullptr;
    }
    mainwindowtest::FreeTabData();
}

}  // namespace hrtabtest
