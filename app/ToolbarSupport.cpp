/*
 * Keeps the toolbar's tabs in step with the main window and carries clicks on it to the program.
 * TOOLBARSUPPORT_HANDLETOOLBAR notes the selected tab, tracks the click and then calls TabChosen
 * or IconCommand, while ShowModeInToolbar goes the other way, from mode to tab. These functions
 * share GLOBALVARIABLES_G_TOOLBARWINDOW and do nothing to the tabs while there is no toolbar. The
 * help functions share one viewer, UPDATEER_G_HMMAINHELPDATA, made on request and turned to the
 * page that QuickHelpPage picks.
 */
#include "app/ToolbarSupport.h"

#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "links/BrovikLink.h"
#include "payrun/V17Wizard.h"
#include "platform/Appearance.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "ui/HMHelpManager.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

// The main window's tab of each toolbar tab (1 to 7).
constexpr SmallInt kTabModes[7] = {kModeCompany,        kModeHR,      kModeEmployees,  kModePayrollItems,
                                   kModeProcessPayroll, kModeReports, kModeLiabilities};

// The accounting tab's title for each accounting link.
const char* AccountingTabTitle(SmallInt link) {
    // A null title means no known program: ShowLinkInToolbar then takes the tab away, while
    // TOOLBARSUPPORT_INITIALIZETOOLBAR leaves the title as the dialog came.
    switch (link) {
    case 1: return "Brovik";
    case 2: return "Foresight";
    case 3: return "QuickBooks";
    case 4: return "K7";
    case 5: return "Quicken";
    case 6: return "QuickBooks Accounts";
    case 7: return "Zarb";
    case 98: return "Big Business";
    default: return nullptr;
    }
}

// The help pages.
constexpr SmallInt kOverviewHelpPage = 60;
// The HR tab's sub-tab pop-up of the main window.
constexpr DialogItemIndex kHRSubTabItem = 9;
constexpr DialogItemIndex kEmployeesHelpTopicItem = 9;

WindowPtr ToolbarWindow() {
    return GLOBALVARIABLES_G_TOOLBARWINDOW != nullptr ? GetDialogWindow(GLOBALVARIABLES_G_TOOLBARWINDOW) : nullptr;
}

ControlHandle TabControl() {
    ControlHandle tabs = nullptr;
    if (GLOBALVARIABLES_G_TOOLBARWINDOW == nullptr ||
        GetDialogItemAsControl(GLOBALVARIABLES_G_TOOLBARWINDOW, kToolbarTabsItem, &tabs) != noErr)
        return nullptr;
    return tabs;
}

// A click on one of the toolbar's icon buttons.
void IconCommand(SmallInt command) {
    if (command == 1) {
        HandleIconHelp(true, false);
        return;
    }
    if (command == 2) {
        TOOLBARSUPPORT_HANDLEICONMANUAL(0);
        return;
    }
    // Commands are taken by whole hundreds: 1350 goes on to DispatchIconCommand, 1500 is dropped.
    const bool company = command >= 1100 && command <= 1199;
    const bool payRun = command >= 1300 && command <= 1399;
    const bool reports = command >= 1400 && command <= 1499;
    const bool payHistory = command >= 1600 && command <= 1699;
    const bool hr = command >= 2100 && command <= 2199;
    if (!(company || payRun || reports || payHistory || hr)) return;
    // The same handlers as the main window's icons of these ranges.
    DispatchIconCommand(command);
}

// A tab chosen in the toolbar; before is the tab selected until then.
void TabChosen(SmallInt before) {
    ControlHandle tabs = TabControl();
    if (tabs == nullptr) return;
    // TrackControl has already moved the control to the new tab, which is why the earlier one has
    // to be handed in for going back.
    const SmallInt tab = GetControlValue(tabs);
    if (tab == kToolbarAccountingTab) {
        // The accounting tab works as a button: it starts the program and the selection returns.
        // The control is looked up again, since the old handle is no good if the toolbar went away
        // during the launch.
        LaunchLinkedProgram();
        if ((tabs = TabControl()) != nullptr) SetControlValue(tabs, before);
        return;
    }
    // Keeps tab - 1 within the seven entries of kTabModes.
    if (tab < 1 || tab > 7) return;
    // Over the start window the tab is reached as the start window's buttons reach it.
    if (V17WIZARD_LEAVEFORTAB(kTabModes[tab - 1])) return;
    const bool switched = HandleModeSwitch(kTabModes[tab - 1], tab);
    // The switch may have closed the toolbar (the program is quitting). A
    // refused or cancelled switch leaves the toolbar on the tab shown.
    if (!switched && (tabs = TabControl()) != nullptr) {
        // The earlier tab goes back first because the current mode may have no tab; where it has
        // one, ShowModeInToolbar then corrects the selection.
        SetControlValue(tabs, before);
        ShowModeInToolbar(GLOBALVARIABLES_G_CURRENTMODE);
    }
}

}  // namespace

void ShowModeInToolbar(SmallInt mode) {
    ControlHandle tabs = TabControl();
    if (tabs == nullptr) return;
    // The stationery forms are the Employees tab; the tabs without a toolbar
    // tab (Pay History, the wizard's pay run) leave it as it is.
    if (mode == kModeStationery || mode == kModeMCStationery) mode = kModeEmployees;
    // A mode missing from kTabModes matches nothing and changes nothing; kModeReports, the sixth
    // entry, selects tab 6. The value is set only when it differs, which spares a needless redraw.
    for (SmallInt tab = 1; tab <= 7; ++tab)
        if (kTabModes[tab - 1] == mode && GetControlValue(tabs) != tab) SetControlValue(tabs, tab);
}

void ShowLinkInToolbar(SmallInt link) {
    ControlHandle tabs = TabControl();
    if (tabs == nullptr) return;
    const char* title = AccountingTabTitle(link);
    HideControl(tabs);
    SetTabTitle(tabs, kToolbarAccountingTab, Str255(title != nullptr ? title : ""));
    // Without an accounting program there is no tab for it.
    SetControlMaximum(tabs, title != nullptr ? kToolbarAccountingTab : SmallInt(kToolbarAccountingTab - 1));
    ShowControl(tabs);
}

void TOOLBARSUPPORT_INITIALIZETOOLBAR() {
    DialogPtr toolbar = GetNewDialog(kToolbarDialog, nullptr, kFirstWindowOfClass);
    // Set before the rest, since TabControl reads it.
    GLOBALVARIABLES_G_TOOLBARWINDOW = toolbar;
    if (toolbar == nullptr) return;
    WindowPtr window = GetDialogWindow(toolbar);
    // A click on the toolbar must not take activation from the window the user works in, and the
    // toolbar goes out of sight when the program is suspended or a full screen is shown.
    ChangeWindowAttributes(window,
                           kWindowNoActivatesAttribute | kWindowHideOnSuspendAttribute |
                               kWindowHideOnFullScreenAttribute,
                           kWindowNoAttributes);

    ControlHandle tabs = TabControl();
    if (tabs != nullptr) {
        SetControlValue(tabs, 1);
        if (const char* title = AccountingTabTitle(GLOBALVARIABLES_MENULINKTO))
            SetTabTitle(tabs, kToolbarAccountingTab, Str255(title));
        ControlFontStyleRec style{};
        style.flags = kControlUseSizeMask;
        style.size = 12;
        SetControlFontStyle(tabs, &style);
    }

    // As wide as the screen.
    const Rect screen = CARBONSUPPORT_GETDRAGRECT();
    const SmallInt width = SmallInt(screen.right - screen.left);
    Rect bounds;
    GetWindowPortBounds(window, &bounds);
    SizeWindow(window, width, SmallInt(bounds.bottom - bounds.top), true);
    if (tabs != nullptr) {
        Rect r;
        GetControlBounds(tabs, &r);
        SizeControl(tabs, width, SmallInt(r.bottom - r.top));
        SetControlValue(tabs, kToolbarEmployeesTab);
        DialogItemType type = 0;
        Handle item = nullptr;
        Rect box;
        // SizeControl changes the control alone; the dialog item has a rectangle of its own, which
        // must grow too or the Dialog Manager would go on using the old width.
        GetDialogItem(toolbar, kToolbarTabsItem, &type, &item, &box);
        box.right = screen.right;
        SetDialogItem(toolbar, kToolbarTabsItem, type, item, &box);
    }

    // UseThemeFont acts on the current port, so the toolbar's is set for it and the caller's put
    // back.
    GrafPtr saved = GetQDGlobalsThePort();
    SetPortWindowPort(window);
    UseThemeFont(kThemeSmallSystemFont, smRoman);
    SetPort(saved);
}

void TOOLBARSUPPORT_SHUTDOWNTOOLBAR() {
    if (GLOBALVARIABLES_G_TOOLBARWINDOW == nullptr) return;
    // The icons go while the window still exists and the global still leads to it; clearing the
    // global afterwards makes later toolbar calls return early.
    MYICONUTILS_KILLICONS(ToolbarWindow());
    DisposeDialog(GLOBALVARIABLES_G_TOOLBARWINDOW);
    GLOBALVARIABLES_G_TOOLBARWINDOW = nullptr;
}

void TOOLBARSUPPORT_HANDLETOOLBAR(EventRecord& event) {
    DialogPtr toolbar = GLOBALVARIABLES_G_TOOLBARWINDOW;
    if (toolbar == nullptr) return;
    WindowPtr window = GetDialogWindow(toolbar);
    ControlHandle tabs = TabControl();
    const SmallInt before = tabs != nullptr ? GetControlValue(tabs) : 0;

    if (event.what == updateEvt) {
        GrafPtr saved = GetQDGlobalsThePort();
        SetPortWindowPort(window);
        // BeginUpdate clears the window's update region; without it the same update event would
        // keep coming.
        BeginUpdate(window);
        DrawDialog(toolbar);
        MYICONUTILS_UPDATEWINDOWICONS(window);
        EndUpdate(window);
        SetPort(saved);
        return;
    }

    bool handled = false;
    bool tabChoice = false;
    SmallInt iconCommand = 0;
    if (event.what == mouseDown) {
        WindowPtr hit = nullptr;
        const WindowPartCode part = FindWindow(event.where, &hit);
        if (part == inDrag && hit == window) {
            // The toolbar moves where the user drags it; windows opened
            // later keep clear of it.
            DragWindow(window, event.where, &GLOBALVARIABLES_DRAGRECT);
            return;
        }
        if (part == inContent && hit == window) {
            Point where = event.where;
            // Icons are tried first; a click that hits one is not tracked as a tab.
            if (MYICONUTILS_CHECKICONCLICK(iconCommand, where, window)) {
                handled = true;
            } else if (tabs != nullptr) {
                GrafPtr saved = GetQDGlobalsThePort();
                SetPortWindowPort(window);
                Point local = event.where;
                // GlobalToLocal converts by the current port, so the toolbar's port has to be set
                // before it; FindControl and TrackControl want local points.
                GlobalToLocal(&local);
                ControlHandle control = nullptr;
                if (FindControl(local, window, &control) != kControlNoPart && control == tabs &&
                    TrackControl(tabs, local, nullptr) != kControlNoPart) {
                    handled = true;
                    tabChoice = true;
                }
                SetPort(saved);
            }
        }
    }
    // A click handled above is kept from DialogSelect, which would track it a second time.
    if (!handled && IsDialogEvent(&event)) {
        DialogPtr dialog = nullptr;
        DialogItemIndex item = 0;
        DialogSelect(&event, &dialog, &item);
    }

    // Run last, with the port restored, because a tab switch may close the toolbar; window and
    // tabs are not to be used after this.
    if (tabChoice) TabChosen(before);
    if (iconCommand != 0) IconCommand(iconCommand);
}

SmallInt QuickHelpPage(bool overview) {
    if (overview) return kOverviewHelpPage;
    switch (GLOBALVARIABLES_G_CURRENTMODE) {
    case kModeEmployees: {
        // The tab's help topic (item 9): employee information, pay, or taxes and withholding.
        const SmallInt topic = EZDialog() != nullptr ? platform::DialogItemValue(EZDialog(), kEmployeesHelpTopicItem) : 0;
        // Without the main window's dialog the topic is 0, which gives page 200, as topic 1 does.
        return topic == 2 ? 225 : topic == 3 ? 230 : 200;
    }
    case kModeProcessPayroll: return 400;
    case kModeReports: return 500;
    case kModePayHistory: return 19;
    case kModeCompany: return 100;
    case kModeLiabilities: return 600;
    case kModePayrollItems: return 300;
    case kModeHR: {
        const SmallInt subTab = EZDialog() != nullptr ? platform::DialogItemValue(EZDialog(), kHRSubTabItem) : 0;
        // The pages do not follow the order of the sub-tabs: 4 gives 860 and 5 gives 855. Without
        // the main window's dialog subTab is 0, which gives the overview page.
        switch (subTab) {
        case 1: return 810;
        case 2: return 830;
        case 3: return 850;
        case 4: return 860;
        case 5: return 855;
        case 6: return 871;
        default: return kOverviewHelpPage;
        }
    }
    default: return kOverviewHelpPage;  // the wizard's pay run and the stationery
    }
}

void HandleIconHelp(bool ownerFlag, bool overview) {
    // The viewer is kept once made, so ownerFlag counts only in the call that makes it.
    if (UPDATEER_G_HMMAINHELPDATA == nullptr) {
        FSSpec spec{};
        // Leaving here keeps the viewer null, so the next request looks for the file again.
        if (!hmhelp::DefaultHelpFile(spec)) {
            utilities::StopMessage(
                Str255("The file \"Dodazer Ozeruroda\" must be in the \"Defaults ƒ\" folder.  You can download this "
                       "file from our website if it is missing."));
            return;
        }
        UPDATEER_G_HMMAINHELPDATA =
            HMHELPMANAGER_HMINITIALIZE(spec, EZDialog() != nullptr ? EZWindow() : nullptr, 1, true, true, ownerFlag);
    }
    HMHELPMANAGER_HMSETHELPPAGE(UPDATEER_G_HMMAINHELPDATA, QuickHelpPage(overview));
}

void TOOLBARSUPPORT_HANDLEICONMANUAL(LongInt) {
    HandleIconHelp(false, false);
    HMHELPMANAGER_HMPROCESSMANUALCLICK(UPDATEER_G_HMMAINHELPDATA);
}
