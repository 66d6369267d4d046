// Opening the company window at start-up: the main window (dialog 600), its
// shared items, the tab-data record and the first tab, chosen from the rights
// of whoever signed in.
#include <new>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "app/NewPrefsStorage.h"
#include "app/Program.h"
#include "app/ToolbarSupport.h"
#include "company/DiskUtils.h"
#include "company/MultiMainDLogs.h"
#include "company/NewTypes.h"
#include "ledgers/LiabilityRegs.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "ui/HMHelpManager.h"
#include "ui/MyIconUtils.h"
#include "timecards/TimeCard.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kMainWindowDialog = 600;
constexpr SmallInt kHelpIconFamily = 19620;
constexpr SmallInt kFirstIconGroup = 128;

void AppendTabItems(DialogPtr dialog, SmallInt ditl, SmallInt mode) {
    Str255 name;
    if (Handle items = GetResource(FourCC("DITL"), ditl)) {
        ResID id = 0;
        ResType type = 0;
        GetResInfo(items, &id, &type, name);
        AppendDITL(dialog, items, overlayDITL);
        ReleaseResource(items);
    }
    const Str255 company = GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[kFileCompany]) : Str255();
    SetWTitle(GetDialogWindow(dialog), Str255::fromBytes(std::string(company.bytes()) + " " + std::string(name.bytes())));
    MYICONUTILS_LOADICONGROUP(GetDialogWindow(dialog), SmallInt(kFirstIconGroup + mode));
    GLOBALVARIABLES_G_CURRENTMODE = mode;
    // The toolbar highlights the tab the window opens on.
    ShowModeInToolbar(mode);
}

void OpenProcessPayrollFirst(DialogPtr dialog) {
    ShowDialogItem(dialog, 9);
    AppendTabItems(dialog, 602, kModeProcessPayroll);
    // The start-up gives this tab the Employees tab's font rule.
    ApplyTabFontRule(kModeEmployees);
    HideDialogItem(dialog, 13);
    BuildEmpsList(GLOBALVARIABLES_EZEMPLIST, dialog, kModeProcessPayroll, kMainEmployeeListItem);
    TheTabData().title = Str255("Untitled");
    TheTabData().firstText = nullptr;
    // The tab's opener lays out the rest: the quick-calculation items, the
    // title in item 17, the icons, the scroll bar, the check and the menus.
    MAINLOOPS_OPENPROCESSPAYROLLTAB(kModeProcessPayroll);
    // The Activities menu stands before the tab's menus.
    InsertMenu(GLOBALVARIABLES_NEWP7MENUS[3], kProcessMenu);
    DrawMenuBar();
}

void OpenEmployeesFirst(DialogPtr dialog) {
    AppendTabItems(dialog, 15580, kModeEmployees);
    MAINLOOPS_V14OPENEMPLOYEESTAB(true, true, 0, 1);
    TheTabData().activeText = nullptr;
    TheTabData().firstText = nullptr;
    BuildEmpsList(GLOBALVARIABLES_EZEMPLIST, dialog, kModeEmployees, kMainEmployeeListItem);
    MAINLOOPS_RESIZEEMPLIST();
    // The tab first shows a new employee made from the default stationery.
    FSSpec none{};
    DISKUTILS_NEWOPENFILE(true, none);
    TheTabData().untitled = true;
    for (SmallInt icon : {1003, 1001, 1004, 1005}) MYICONUTILS_DISABLEICON(icon);
    DeleteMenu(kUtilitiesMenu);
    InsertMenu(GLOBALVARIABLES_NEWP7MENUS[3], 0);
    InsertMenu(GLOBALVARIABLES_NEWP7MENUS[kUtilitiesSlot], 0);
    DrawMenuBar();
    DISKUTILS_V14LOADEZDIALOG(1);
}

}  // namespace

void DONEWOPEN() {
    // Common start. 1.
    WindowPtr behind = NEWTYPES_THEOPENINGDIALOG ? GetDialogWindow(NEWTYPES_THEOPENINGDIALOG) : nullptr;
    DialogPtr dialog = GetNewDialog(kMainWindowDialog, nullptr, behind);
    if (!dialog) {
        utilities::StopMessage(Str255("crashola."));
        initutils::EndRun();
        return;
    }
    GLOBALVARIABLES_EZWINDOW = dialog;
    WindowPtr window = GetDialogWindow(dialog);
    // 2.
    MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(dialog, kHelpIconFamily, kMainHelpItem, Str255(),
                                             kPermanentMainWindowIcon);
    HideDialogItem(dialog, kMainListLabelItem);
    ShowWindow(window);
    BringToFront(window);
    // 3.
    AttachListsPopup();
    if (GLOBALVARIABLES_THEDEFAULTS)
        UTILITIES_SETPOPUPMENUTOSTRING(dialog, kMainListPopupItem, Str255(TheDefaults().fileNames[kFileEmployeeList]), 8);
    // 4.
    SETPRINTUNIT_LEDGERWARNONCE = false;
    DisposeLiabilityRegisterList();
    GLOBALVARIABLES_EMPLOYEEVACATION = nullptr;
    LIABILITYREGS_DOWNLOADLIABREGS();
    // 5.
    GLOBALVARIABLES_EZDATAHANDLE = NewHandleClear(sizeof(VOVudDLogRec));
    if (!GLOBALVARIABLES_EZDATAHANDLE) {
        utilities::StopMessage(Str255(
            "Can't allocate memory for window.  Select the program icon, select \"Get Info\" from the Finder File "
            "menu and increase the amount of available memory."));
        initutils::EndRun();
        return;
    }
    new (*GLOBALVARIABLES_EZDATAHANDLE) VOVudDLogRec{};
    TheTabData().extraRow1 = false;
    TheTabData().extraRow2 = false;
    // 6.
    const SecurityRec& rights = GLOBALVARIABLES_THESECURITY;
    if (rights.signedIn && !(rights.accessBits & 1))
        DisableMenuItem(GLOBALVARIABLES_NEWP7MENUS[kUtilitiesSlot], 1);
    // 7.
    if (rights.signedIn && !(rights.accessBits & 2))
        OpenProcessPayrollFirst(dialog);
    else
        OpenEmployeesFirst(dialog);

    // Common end. 1.
    if (GLOBALVARIABLES_SECONDARYSEC.signedIn) {
        // The time-card user's only window; the program then ends. No tab is
        // open to this login: the toolbar is not shown to it.
        if (GLOBALVARIABLES_G_TOOLBARWINDOW) HideWindow(GetDialogWindow(GLOBALVARIABLES_G_TOOLBARWINDOW));
        TIMECARD_ACCESSTIMECARD(false);
        initutils::EndRun();
        return;
    }
    // 2. The quick help of the defaults folder on the tab's page, unless turned off.
    if (GLOBALVARIABLES_THEDEFAULTS && !CARBONSUPPORT_BTST(TheDefaults().prefFlags, pfNoQuickhelp))
        hmhelp::ShowDialogHelp(UPDATEER_G_HMMAINHELPDATA, EZWindow(),
                               GLOBALVARIABLES_G_CURRENTMODE == kModeProcessPayroll ? 400 : 200);
}
