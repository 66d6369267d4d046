// The program's main window for the tests of its tabs: dialog 600 in front,
// its employee list box (item 5) and an empty tab-data record.
#pragma once

#include <new>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/Windows.h"
#include "ui/CustomLists.h"

namespace mainwindowtest {

// Opens the main window with its list box and a tab-data record titled
// "Untitled"; nil when the dialog or the list box cannot be made.
inline DialogPtr OpenMainWindow() {
    DialogPtr window = GetNewDialog(600, nullptr, kFirstWindowOfClass);
    if (!window) return nullptr;
    GLOBALVARIABLES_EZWINDOW = window;
    ShowWindow(GetDialogWindow(window));
    SetPortWindowPort(GetDialogWindow(window));
    if (!CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(window, kMainEmployeeListItem, kEmployeesListKind, 0)) return nullptr;
    GLOBALVARIABLES_EZEMPLIST = CUSTOMLISTS_LISTOFITEM(window, kMainEmployeeListItem);
    GLOBALVARIABLES_EZDATAHANDLE = NewHandleClear(sizeof(VOVudDLogRec));
    new (*GLOBALVARIABLES_EZDATAHANDLE) VOVudDLogRec();
    TheTabData().title = Str255("Untitled");
    return window;
}

// Frees the tab-data record with its text fields and scroll bar.
inline void FreeTabData() {
    if (!GLOBALVARIABLES_EZDATAHANDLE) return;
    FreeTabTextFields();
    if (TheTabData().scrollBar) DisposeControl(TheTabData().scrollBar);
    TheTabData().~VOVudDLogRec();
    DisposeHandle(GLOBALVARIABLES_EZDATAHANDLE);
    GLOBALVARIABLES_EZDATAHANDLE = nullptr;
}

}  // namespace mainwindowtest
