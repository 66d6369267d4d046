// The tabs of the main window: the mode switch, the rights to a tab, and the
// closers that let a tab save, ask or refuse before it is left and that undo
// what its opener made.
#include <algorithm>
#include <initializer_list>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/MainLoopsRights.h"
#include "app/MainMenus.h"
#include "app/NewPrefsStorage.h"
#include "app/ToolbarSupport.h"
#include "ui/Updateer.h"
#include "items/V11VEAssistantTab.h"
#include "reports/framework/ReportCriteria.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfoScreen.h"
#include "company/MultiMainDLogs.h"
#include "hr/HumanResources.h"
#include "ledgers/NewEditYTD.h"
#include "payrun/ProcessPayrollHours.h"
#include "platform/Appearance.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "payrun/SetPrintUnit.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"

// Moves the main window from one tab to another and undoes on the way what the old tab set up.
// HandleModeSwitch checks the login's right to the new tab, lets the closer of the old one run
// through MAINLOOPS_HANDLECLOSEOLDTAB, swaps the icons and dialog items, and then calls the
// opener. A refused right or a closer that returns false ends the switch with the old tab still in
// place. The closers, the openers and the switch share TheTabData() and
// GLOBALVARIABLES_G_CURRENTMODE, which names the old tab until its items have been replaced, so a
// closer can still ask which tab it is leaving.
LongWord MAINLOOPS_STODAYSDATE1 = 0;
// The Pay History closer copies this pair back into GLOBALVARIABLES_TODAYSDATE and
// GLOBALVARIABLES_TODAYSDATE2 without a test, so both must be filled before that closer can run.
LongWord MAINLOOPS_STODAYSDATE2 = 0;

namespace {

void Reset() {
    MAINLOOPS_STODAYSDATE1 = 0;
    MAINLOOPS_STODAYSDATE2 = 0;
}
const GlobalReset kResetMainLoopsTabs(&Reset);

constexpr const char* kNewEmployeeSettings = kNewEmployeeSettingsName;
constexpr const char* kDefaultStationery = kDefaultStationeryName;
constexpr const char* kMCDefaultStationery = kMCStationeryName;
constexpr const char* kMasterList = kMasterListName;
constexpr SmallInt kFirstIconGroup = 128;
constexpr SmallInt kCompactWidth = 693;
constexpr SmallInt kCompactHeight = 455;
// Menus that every closer takes out of the menu bar (the next opener puts back what it needs).
constexpr SmallInt kHelpMenuID = 167;
constexpr SmallInt kFirstLinkMenuID = 15009;
constexpr SmallInt kInternetMenuID = 16000;
constexpr SmallInt kPurchasesMenuID = 16001;

// Both flags are false, so EqualString ignores case and diacritical marks: "MASTER LIST" and
// "Master List" would count as the same name.
bool SameName(const Str255& a, const char* b) { return EqualString(a, Str255(b), false, false); }

// The item list of a tab.
SmallInt ItemListOf(SmallInt mode) {
    switch (mode) {
        case kModeEmployees: return 15580;
        case kModeProcessPayroll: return 602;
        case kModeReports: return 607;
        case kModePayHistory: return 604;
        case kModeStationery: return 605;
        case kModeMCStationery: return 606;
        case kModeCompany: return 611;
        case kModeLiabilities: return 612;
        case kModeWizardPayroll: return 613;
        case kModePayrollItems: return 625;
        case kModeHR: return 15590;
        // A mode without a case of its own takes its item list by position: mode 20 would give
        // 620. A new tab whose list does not follow that numbering needs a case above.
        default: return SmallInt(600 + mode);
    }
}

// The access bit that guards a tab for the restricted user, -1 for none.
//  - bit 1 guards the Employees tab and every tab that shows or edits the
//    employees' own records: the two default-stationery forms (the Employees
//    screen itself), Pay History (the employee's posted checks, opened from
//    the Employees tab), Payroll Items (each employee's item settings) and
//    HR (the employee's plans, time off, evaluations and loans);
//  - bit 2 the Reports tab; bit 3 the Liabilities tab;
//  - the Company tab (the company's identity, bank and MICR numbers, new
//    companies) is a setting like the preferences, which the restricted user
//    may never open: no bit opens it.
constexpr int kNoBitOpens = 32;
int GuardingBit(SmallInt mode) {
    switch (mode) {
        case kModeEmployees:
        case kModeStationery:
        case kModeMCStationery:
        case kModePayHistory:
        case kModePayrollItems:
        case kModeHR: return 1;
        case kModeReports: return 2;
        case kModeLiabilities: return 3;
        // This value is a marker and not a shift count, so MAINLOOPS_FAILSSECURITY has to test for
        // it before it shifts by the bit.
        case kModeCompany: return kNoBitOpens;
        // Process Payroll, the payroll wizard and the window without a tab end here, so the
        // restricted user may open them whatever the access bits.
        default: return -1;
    }
}

void InvalidateAll() {
    const Rect r = EZPortRect();
    InvalWindowRect(EZWindow(), &r);
}

ControlHandle ItemControl(SmallInt item) {
    ControlHandle control = nullptr;
    // Callers take null to mean that the item is absent or is not a control, and skip their work
    // on it.
    if (GetDialogItemAsControl(EZDialog(), item, &control) != noErr) return nullptr;
    return control;
}

// The first button of the floating toolbar (its tab control).
void EnableToolbarTabs(bool enable) {
    if (!GLOBALVARIABLES_G_TOOLBARWINDOW) return;
    ControlHandle tabs = nullptr;
    if (GetDialogItemAsControl(GLOBALVARIABLES_G_TOOLBARWINDOW, 1, &tabs) != noErr || !tabs) return;
    if (enable)
        ActivateControl(tabs);
    else
        DeactivateControl(tabs);
}

void EnableEmployeeList(bool enable) {
    if (ControlHandle c = ItemControl(kMainEmployeeListItem)) {
        if (enable)
            ActivateControl(c);
        else
            DeactivateControl(c);
    }
    // The List Manager keeps an active state of its own, apart from the control's, so both have to
    // be set or the rows and the control would disagree.
    if (GLOBALVARIABLES_EZEMPLIST) LActivate(enable, GLOBALVARIABLES_EZEMPLIST);
}

// Hides (or shows) the tab strip, marking its bands one pixel larger for redrawing.
void ShowTabStrip(bool show) {
    for (SmallInt item = 1; item <= 3; ++item) {
        if (show)
            ShowDialogItem(EZDialog(), item);
        else
            HideDialogItem(EZDialog(), item);
        Rect r = platform::DialogItemRect(EZDialog(), item);
        InsetRect(&r, -1, -1);
        InvalWindowRect(EZWindow(), &r);
    }
}

void RemoveMenu(SmallInt id) {
    // DeleteMenu takes the menu out of the menu bar but does not release it; a menu that the tab
    // owns goes through ReleaseTabMenu instead.
    if (GetMenuHandle(id)) DeleteMenu(id);
}

// Takes a tab menu out of the menu bar and releases it.
void ReleaseTabMenu(MenuRef& menu) {
    if (!menu) return;
    // The menu leaves the menu bar before it is disposed, since the bar must not keep a reference
    // to released memory and GetMenuID needs a living menu. The caller's slot is then nulled
    // through the reference, which makes a second release harmless.
    RemoveMenu(GetMenuID(menu));
    DisposeMenu(menu);
    menu = nullptr;
}

// Every tab menu whose id is one of ids.
void ReleaseTabMenus(std::initializer_list<SmallInt> ids) {
    // The loop takes each slot by reference, so ReleaseTabMenu clears the slot in the tab's data
    // and not a copy of it.
    for (MenuRef& menu : TheTabData().menus)
        if (menu && std::find(ids.begin(), ids.end(), GetMenuID(menu)) != ids.end()) ReleaseTabMenu(menu);
}

void RemoveCommonMenus() {
    if (GLOBALVARIABLES_G_HELPMENU) RemoveMenu(kHelpMenuID);
    // The link number counts from 1, so link 1 stands for menu 15010 and link 3 for 15012; 0 means
    // that there is no link menu to remove.
    if (GLOBALVARIABLES_MENULINKTO > 0) RemoveMenu(SmallInt(kFirstLinkMenuID + GLOBALVARIABLES_MENULINKTO));
    if (GLOBALVARIABLES_INTERNETMENU) RemoveMenu(kInternetMenuID);
    if (GLOBALVARIABLES_PURCHASESMENU) RemoveMenu(kPurchasesMenuID);
    RemoveMenu(kUtilitiesMenu);
}

void DisposeScrollBar() {
    if (TheTabData().scrollBar) DisposeControl(TheTabData().scrollBar);
    TheTabData().scrollBar = nullptr;
}

void ForgetTabList() {
    if (TheTabData().list) LDispose(TheTabData().list);
    TheTabData().list = nullptr;
}

void SizeCompact(SmallInt newMode) {
    // These three tabs keep the size the window has; a switch to another tab shrinks it first, and
    // FitWindowToTab later enlarges it as far as the new tab needs.
    if (newMode == kModeProcessPayroll || newMode == kModeReports || newMode == kModeWizardPayroll) return;
    SizeWindow(EZWindow(), kCompactWidth, kCompactHeight, true);
}

Str255 RowText(SmallInt row) {
    if (!GLOBALVARIABLES_EZEMPLIST) return Str255();
    return Str255::fromBytes(platform::ListCellText(GLOBALVARIABLES_EZEMPLIST, Cell{row, 0}));
}

// "New Employee Settings" heads the employee list exactly on the tabs that edit employees.
void FitNewEmployeeSettingsRow(SmallInt mode) {
    ListHandle list = GLOBALVARIABLES_EZEMPLIST;
    if (!list) return;
    const bool wanted = mode == kModeEmployees || mode == kModeStationery || mode == kModeMCStationery ||
                        mode == kModePayrollItems;
    // The row is recognised by its text, so a switch between two tabs that both want it neither
    // adds a second one nor deletes an employee's row. An empty list counts as not having it.
    const bool present = LRowCount(list) > 0 && SameName(RowText(0), kNewEmployeeSettings);
    if (wanted && !present) {
        LAddRow(1, 0, list);
        const Str255 text(kNewEmployeeSettings);
        LSetCell(text.text, text.len, Cell{0, 0}, list);
    } else if (!wanted && present) {
        LDelRow(1, 0, list);
    }
}

void SetListLabel(const char* text) { utilities::SetDialogItemString(EZDialog(), kMainListLabelItem, Str255(text)); }

// The smallest window of a tab (the sizes the grow box keeps to).
void FitWindowToTab(SmallInt mode) {
    // Check modes and the window without a tab have no smallest size here and are left as they
    // are.
    if (mode == kModeNoTab || IsCheckMode(mode)) return;
    const bool employees = mode == kModeEmployees;
    const SmallInt minWidth = employees ? 915 : 690;
    const SmallInt minHeight = employees ? 535 : 530;
    const Rect port = EZPortRect();
    const SmallInt width = SmallInt(port.right - port.left), height = SmallInt(port.bottom - port.top);
    // Each side grows on its own. From 693 by 455, the Employees tab gives 915 by 535, while
    // another tab gives 693 by 530, because 693 already exceeds its 690. The window is never made
    // smaller here.
    if (width >= minWidth && height >= minHeight) return;
    SizeWindow(EZWindow(), std::max(width, minWidth), std::max(height, minHeight), true);
    MAINLOOPS_RESIZEEMPLIST();
}

}  // namespace

void FreeTabTextFields() {
    if (!GLOBALVARIABLES_EZDATAHANDLE) return;
    VOVudDLogRec& tab = TheTabData();
    VOVudTextHndl field = tab.firstText;
    while (field) {
        // The link to the next field lives inside the record, so it has to be read before the
        // handle is disposed.
        VOVudTextHndl next = (**field).next;
        if ((**field).te) TEDispose((**field).te);
        DisposeHandle(reinterpret_cast<Handle>(field));
        field = next;
    }
    // Both pointers lead into the chain just released; clearing them also makes a further call do
    // nothing.
    tab.firstText = nullptr;
    tab.activeText = nullptr;
}

Rect EZPortRect() {
    Rect r{};
    GetWindowPortBounds(EZWindow(), &r);
    return r;
}

void InvalEZWindow() {
    if (!GLOBALVARIABLES_EZWINDOW) return;
    const Rect r = EZPortRect();
    InvalWindowRect(EZWindow(), &r);
}

void AttachListsPopup() {
    ControlHandle popup = ItemControl(kMainListPopupItem);
    MenuRef lists = GLOBALVARIABLES_NEWP7MENUS[kEmployeeListsPopupSlot];
    if (!popup || !lists) return;
    SetControlPopupMenuHandle(popup, lists);
    const SmallInt count = CountMenuItems(lists);
    // The maximum is set before the value, because a control's value is held within its range and
    // a high item number would otherwise be cut down.
    SetControlMaximum(popup, count);
    SmallInt checked = 0;
    for (SmallInt item = 1; item <= count; ++item) {
        SmallInt mark = 0;
        GetItemMark(lists, item, &mark);
        // If several items carry a mark, the last one wins. With none marked, the value becomes 0
        // and the popup keeps the title it had.
        if (mark != 0) checked = item;
    }
    SetControlValue(popup, checked);
    if (checked > 0) {
        Str255 title;
        GetMenuItemText(lists, checked, title);
        SetControlTitle(popup, title);
    }
}

void ApplyTabFontRule(SmallInt mode) {
    for (DialogItemIndex item = 1; item <= CountDITL(EZDialog()); ++item) {
        // Bold takes precedence: an item named by the bold rule gets size 9 and the bold face,
        // whether or not the small-font rule names it too. An item that neither rule names keeps
        // its own font.
        const bool inBold = MAINLOOPS_USESMALLDIALOGBOLD(mode, item);
        if (!inBold && !MAINLOOPS_USESMALLDIALOGFONT(mode, item)) continue;
        ControlHandle control = ItemControl(item);
        if (!control) continue;
        ControlFontStyleRec style{};
        style.flags = kControlUseSizeMask | (inBold ? kControlUseFaceMask : 0);
        style.size = 9;
        style.style = inBold ? bold : 0;
        SetControlFontStyle(control, &style);
    }
}

bool MAINLOOPS_FAILSSECURITY(SmallInt mode) {
    // True means refused, with the message already shown, so a caller only has to stop. A run
    // without the restricted user's sign-in passes for every tab.
    if (!GLOBALVARIABLES_THESECURITY.signedIn) return false;
    const int bit = GuardingBit(mode);
    if (bit < 0) return false;
    // With access bits 6 (binary 110), Reports passes, since bit 2 gives 4 and 6 & 4 is not 0.
    // Liabilities is refused, since bit 3 gives 8 and 6 & 8 is 0.
    if (bit != kNoBitOpens && (GLOBALVARIABLES_THESECURITY.accessBits & (LongInt(1) << bit)) != 0) return false;
    mainloops::ShowRefusal();
    return true;
}

bool HandleModeSwitch(SmallInt newMode, SmallInt) {
    DialogPtr dialog = EZDialog();
    if (!dialog || !GLOBALVARIABLES_EZDATAHANDLE) return false;
    WindowPtr window = EZWindow();
    // 1.
    const SmallInt oldMode = GLOBALVARIABLES_G_CURRENTMODE;
    // The caller's port and the theme drawing state are saved here, and each way out below has to
    // call restore() so that the caller goes on drawing where it was.
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    ThemeDrawingState state = nullptr;
    GetThemeDrawingState(&state);
    auto restore = [&] {
        if (state) SetThemeDrawingState(state, true);
        SetPort(savedPort);
    };
    // 2.
    if (MAINLOOPS_FAILSSECURITY(newMode)) {
        // The right is checked before anything is closed or saved, so a refusal leaves the old tab
        // as it was.
        restore();
        return false;
    }
    SetPortWindowPort(window);
    // 3.
    if (oldMode == kModeWizardPayroll) {
        EnableToolbarTabs(true);
        EnableEmployeeList(true);
        ShowDialogItem(dialog, kMainListPopupItem);
    }
    // 4.
    if (!MAINLOOPS_HANDLECLOSEOLDTAB(newMode)) {
        // The closer said no: icons, items and current mode are still those of the old tab, and it
        // only needs to be drawn again.
        InvalidateAll();
        restore();
        InitCursor();
        return false;
    }
    // 5.
    MYICONUTILS_KILLICONS(window);
    MYICONUTILS_LOADICONGROUP(window, SmallInt(kFirstIconGroup + newMode));
    // 6.
    const DialogItemIndex count = CountDITL(dialog);
    // The first kMainSharedItems items belong to the window and stay through every switch. What
    // the old tab appended comes off, so that the new tab's own items start at the same number
    // each time.
    if (count > kMainSharedItems) ShortenDITL(dialog, SmallInt(count - kMainSharedItems));
    InvalidateAll();
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    // An empty clip keeps the items from drawing one by one while they are appended and given
    // their fonts. The old clip is back before the opener runs, and the whole window is
    // invalidated at the end.
    Rect nothing{0, 0, 0, 0};
    ClipRect(&nothing);
    // 7.
    const Str255 company = GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[kFileCompany]) : Str255();
    Str255 title = company;
    if (newMode != kModeNoTab) {
        if (Handle items = GetResource(FourCC("DITL"), ItemListOf(newMode))) {
            ResID id = 0;
            ResType type = 0;
            Str255 name;
            GetResInfo(items, &id, &type, name);
            // The name of the item list resource serves as the tab's title: company "Acme" and a
            // list named "Reports" give "Acme Reports". The Company tab shows the company name
            // alone.
            if (newMode != kModeCompany) title = Str255::fromBytes(std::string(company.bytes()) + " " + std::string(name.bytes()));
            // 8.
            AppendDITL(dialog, items, overlayDITL);
            ReleaseResource(items);
        }
    }
    SetWTitle(window, title);
    ApplyTabFontRule(newMode);
    SetClip(savedClip);
    DisposeRgn(savedClip);
    // 9.
    GLOBALVARIABLES_G_CURRENTMODE = newMode;
    // The list is switched on for the new tab first; steps 10 and 11 switch it off again for the
    // stationery forms and the wizard, so this has to come before them.
    EnableEmployeeList(true);
    // 10.
    SmallInt openAs = newMode;
    bool tabStrip = true;
    bool secondStationery = false;
    if (newMode == kModeStationery || newMode == kModeMCStationery) {
        // MAINLOOPS_CLOSEEMPLOYEESTAB compares this title to find out that a stationery form is
        // being left, so the names here and there must stay the same.
        TheTabData().title = Str255(newMode == kModeStationery ? kDefaultStationery : kMCDefaultStationery);
        HideDialogItem(dialog, kMainListLabelItem);
        HideDialogItem(dialog, kMainListPopupItem);
        ShowTabStrip(false);
        EnableEmployeeList(false);
        // The forms borrow the opener of the Employees tab, but GLOBALVARIABLES_G_CURRENTMODE
        // keeps the stationery mode. From here on, openAs and newMode differ for them.
        openAs = kModeEmployees;
        tabStrip = false;
        secondStationery = newMode == kModeMCStationery;
    }
    // 11.
    if (newMode == kModeWizardPayroll) {
        EnableToolbarTabs(false);
        HideDialogItem(dialog, kMainListPopupItem);
        EnableEmployeeList(false);
    }
    // 12.
    if (newMode == kModeReports &&
        (SameName(TheTabData().title, kNewEmployeeSettings) || SameName(TheTabData().title, kDefaultStationery)))
        TheTabData().title = Str255("Untitled");
    // The list's label belongs to the tabs that show it (HR, Liabilities):
    // whatever the tab before left there, the next tab starts without it.
    HideDialogItem(dialog, kMainListLabelItem);
    // 13.
    FitNewEmployeeSettingsRow(newMode);
    // 14.
    GLOBALVARIABLES_G_MAXMAINFRAMES = 0;
    // 15.
    switch (openAs) {
        // Both stationery forms arrive here as well, with tabStrip false; secondStationery tells
        // the two apart.
        case kModeEmployees: MAINLOOPS_V14OPENEMPLOYEESTAB(tabStrip, secondStationery, openAs, 1); break;
        case kModeHR: MAINLOOPS_V14OPENHRTAB(tabStrip, secondStationery, openAs, 1); break;
        case kModeProcessPayroll:
        case kModeWizardPayroll: MAINLOOPS_OPENPROCESSPAYROLLTAB(openAs); break;
        case kModeReports: MAINLOOPS_OPENREPORTSTAB(openAs); break;
        case kModePayHistory: MAINLOOPS_OPENPAYHISTORYTAB(openAs); break;
        case kModeCompany: MAINLOOPS_OPENCOMPANYTAB(openAs); break;
        case kModeLiabilities: MAINLOOPS_OPENLIABILITIESTAB(openAs); break;
        case kModePayrollItems: MAINLOOPS_OPENPAYROLLITEMSTAB(openAs); break;
        // A mode without an opener, such as kModeNoTab, shows just the shared items and whatever
        // item list was found for it.
        default: break;
    }
    // A window that an earlier tab left smaller than this tab's smallest size
    // (a closer shrinks it to 693 x 455) grows to that size, so that none of
    // the tab's items lie outside it.
    FitWindowToTab(openAs);
    ShowModeInToolbar(newMode);
    // 16.
    InvalidateAll();
    // The bounds are read afresh because the opener or FitWindowToTab may have resized the window
    // since the clip was saved; the old region could cut off the new part.
    const Rect port = EZPortRect();
    ClipRect(&port);
    restore();
    InitCursor();
    // The open quick-help viewer turns to the tab's page.
    if (UPDATEER_G_HMMAINHELPDATA != nullptr) HandleIconHelp(false, false);
    return true;
}

namespace {
// Set while a tab closes to be read again from files put back from a backup:
// what it holds is let go, never saved.
bool gDroppingScreen = false;
}  // namespace

const char* mainloops::ReloadFromFiles(bool companyFile) {
    if (!GLOBALVARIABLES_EZWINDOW || !GLOBALVARIABLES_EZDATAHANDLE) return nullptr;
    // The company records are read before the tab is opened again, so that its opener finds the
    // restored values in memory.
    if (companyFile && GLOBALVARIABLES_THEDEFAULTS)
        initutils::ReadCompanyRecords(Str255(TheDefaults().fileNames[kFileCompany]));
    const SmallInt mode = GLOBALVARIABLES_G_CURRENTMODE;
    const char* name = nullptr;
    switch (mode) {
        case kModePayrollItems:
            // Payroll Items and HR reload themselves in place, without a mode switch, and so are
            // reported as reloaded at once.
            V11VEASSISTANT_RELOADFROMFILES();
            return "Payroll Items";
        case kModeEmployees:
        case kModeStationery:
        case kModeMCStationery: name = "Employees"; break;
        case kModeHR:
            HUMANRESOURCES_RELOADFROMFILES();
            return "HR";
        case kModePayHistory:
            GLOBALVARIABLES_PROCESSDIRTY = false;
            name = "Pay History";
            break;
        case kModeCompany: name = "Company"; break;
        case kModeLiabilities: name = "Liabilities"; break;
        default: return nullptr;
    }
    // The switch below runs the tab's closer, and closers may save or ask. The changed flag is
    // therefore cleared first, as the dirty flag of Pay History is above, to mark the old screen
    // as having nothing to keep.
    TheTabData().changed = false;
    // The Company closer reads this flag to choose between dropping and saving its screen. It must
    // be true only during the switch; left on, the next ordinary close would throw away the user's
    // entries.
    gDroppingScreen = true;
    // Switching to the mode that is already current closes the tab and opens it again from the
    // files. If the switch is refused, null tells the caller that no tab was read again.
    const bool shown = HandleModeSwitch(mode, 1);
    gDroppingScreen = false;
    return shown ? name : nullptr;
}

// The closer is chosen by the current mode, not by newMode, which is only passed on to the
// closers. A mode without a closer counts as closed.
bool MAINLOOPS_HANDLECLOSEOLDTAB(SmallInt newMode) {
    bool closed = true;
    switch (GLOBALVARIABLES_G_CURRENTMODE) {
        case kModeEmployees:
        case kModeStationery:
        case kModeMCStationery: closed = MAINLOOPS_CLOSEEMPLOYEESTAB(newMode); break;
        case kModeProcessPayroll:
        case kModeWizardPayroll: closed = MAINLOOPS_CLOSEPROCESSPAYROLLTAB(newMode); break;
        case kModeReports: closed = MAINLOOPS_CLOSEREPORTSTAB(newMode); break;
        case kModePayHistory: closed = MAINLOOPS_CLOSEPAYHISTORYTAB(newMode); break;
        case kModeCompany: closed = MAINLOOPS_CLOSECOMPANYTAB(newMode); break;
        case kModeLiabilities: closed = MAINLOOPS_CLOSELIABILITIESTAB(newMode); break;
        case kModePayrollItems: closed = MAINLOOPS_CLOSEPAYROLLITEMSTAB(newMode); break;
        case kModeHR: closed = MAINLOOPS_V14CLOSEHRTAB(newMode); break;
        default: break;
    }
    // A tab that refused to close stays on screen and so keeps its icons.
    if (closed) MYICONUTILS_KILLICONS(EZWindow());
    return closed;
}

// ---- The closers -------------------------------------------------------------------------

bool MAINLOOPS_CLOSEEMPLOYEESTAB(SmallInt newMode) {
    // Nothing has been released yet, so false leaves the tab whole. On the way to the payroll
    // wizard, MULTIMAINDLOGS_CLOSEEMPDATA is not called at all, and the close cannot be refused.
    if (newMode != kModeWizardPayroll && !MULTIMAINDLOGS_CLOSEEMPDATA()) return false;
    FreeTabTextFields();
    RemoveCommonMenus();
    const Str255& title = TheTabData().title;
    // A stationery form hid the tab strip and the lists popup when it opened; both have to return
    // here, because the next opener counts on them as shared items.
    if (SameName(title, kDefaultStationery) || SameName(title, kMCDefaultStationery)) {
        ShowTabStrip(true);
        ShowDialogItem(EZDialog(), kMainListPopupItem);
        ShowDialogItem(EZDialog(), kMainListLabelItem);
        HideDialogItem(EZDialog(), 17);
        MYICONUTILS_ENABLEICON(1000);
        EnableMenuItem(GLOBALVARIABLES_NEWP7MENUS[1], 1);
        EnableToolbarTabs(true);
    }
    return true;
}

bool MAINLOOPS_CLOSEPROCESSPAYROLLTAB(SmallInt newMode) {
    FreeTabTextFields();
    RemoveCommonMenus();
    if (GLOBALVARIABLES_G_ADDITEMINPPDLOG) {
        DisposeDialog(GLOBALVARIABLES_G_ADDITEMINPPDLOG);
        GLOBALVARIABLES_G_ADDITEMINPPDLOG = nullptr;
    }
    GLOBALVARIABLES_G_ADDITEMINPPLIST = nullptr;
    DisposeScrollBar();
    PROCESSPAYROLL_DISPOSMODULES();
    SETPRINTUNIT_SHOWDATEDLOG = true;
    RemoveMenu(kProcessMenu);
    // The current mode still names the tab being left, which is how this closer, shared by Process
    // Payroll and the wizard, tells which of them it is undoing.
    const bool leavingWizard = GLOBALVARIABLES_G_CURRENTMODE == kModeWizardPayroll;
    // The list is fitted after the window has its new size, since its layout follows the window.
    SizeCompact(newMode);
    MAINLOOPS_RESIZEEMPLIST();
    if (leavingWizard) ShowDialogItem(EZDialog(), kMainListPopupItem);
    return true;
}

bool MAINLOOPS_CLOSEREPORTSTAB(SmallInt) {
    FreeTabTextFields();
    RemoveCommonMenus();
    // Check box 49 ("paid in the period") becomes the criterion of its own.
    if (ControlHandle paidInPeriod = ItemControl(49)) {
        // The box is read while the tab's items still exist; HandleModeSwitch removes them once
        // the closer has returned. If the item is missing, the criterion keeps its earlier state.
        if (GetControlValue(paidInPeriod))
            REPORTUTILS_THECRITERIA.enabled |= kCriteriaPaidInLimit;
        else
            REPORTUTILS_THECRITERIA.enabled &= ~kCriteriaPaidInLimit;
    }
    ForgetTabList();
    ShowDialogItem(EZDialog(), kMainListPopupItem);
    ReleaseTabMenus({603, 604, 138, 139, 136});
    // This sweep takes whatever other menus the tab still holds; slots emptied by the call above
    // are null and are passed over.
    for (MenuRef& menu : TheTabData().menus) ReleaseTabMenu(menu);
    RemoveMenu(kReportsMenu);
    if (MAINLOOPS_G_REPORTSTABSEPARATOR) {
        DisposeControl(MAINLOOPS_G_REPORTSTABSEPARATOR);
        MAINLOOPS_G_REPORTSTABSEPARATOR = nullptr;
    }
    // Unlike SizeCompact, this shrinks the window whichever tab comes next.
    SizeWindow(EZWindow(), kCompactWidth, kCompactHeight, true);
    MAINLOOPS_RESIZEEMPLIST();
    return true;
}

bool MAINLOOPS_CLOSEPAYHISTORYTAB(SmallInt) {
    // The question comes before any teardown: a false answer has to find the tab's fields, menus
    // and check still in place.
    if (!NEWEDITYTD_ASKTOSAVE()) return false;
    FreeTabTextFields();
    RemoveCommonMenus();
    ShowDialogItem(EZDialog(), kMainWizardButtonItem);
    // The check the tab showed goes; the pay run's check comes back.
    DISKUTILS_DISPOSYTDS();
    // The pay run's values are put back only after DISKUTILS_DISPOSYTDS has let go of the tab's
    // check, so that the restored lines are not the ones in the globals when it runs.
    GLOBALVARIABLES_TODAYSDATE = MAINLOOPS_STODAYSDATE1;
    GLOBALVARIABLES_TODAYSDATE2 = MAINLOOPS_STODAYSDATE2;
    GLOBALVARIABLES_CHECKNUMBER = MAINMENUS_SAVEDCHECKNUMBER;
    GLOBALVARIABLES_FIRSTYTD = MAINMENUS_SAVEDFIRSTYTD;
    // The lines belong to GLOBALVARIABLES_FIRSTYTD again; clearing the saved copy leaves one
    // holder, so they cannot be restored or released a second time from here.
    MAINMENUS_SAVEDFIRSTYTD = nullptr;
    GLOBALVARIABLES_G_IGNOREDFIRSTYTD = TakeSavedIgnoredCheckLines();
    NEWPREFS_QUICKCALC = MAINMENUS_SAVEDQUICKCALC;
    GLOBALVARIABLES_PROCESSDIRTY = MAINMENUS_SAVEDPROCESSDIRTY;
    ReleaseTabMenu(TheTabData().menus[0]);
    RemoveMenu(kPayHistoryMenu);
    DisposeScrollBar();
    HideDialogItem(EZDialog(), 17);
    ShowTabStrip(true);
    ShowDialogItem(EZDialog(), kMainListPopupItem);
    ShowDialogItem(EZDialog(), kMainListLabelItem);
    EnableToolbarTabs(true);
    SizeWindow(EZWindow(), kCompactWidth, kCompactHeight, true);
    MAINLOOPS_RESIZEEMPLIST();
    return true;
}

bool MAINLOOPS_CLOSECOMPANYTAB(SmallInt) {
    // The company screen is saved first; a save refused (no check form chosen
    // while there are check forms) or failed keeps the tab open. Over files
    // put back from a backup it is let go instead.
    if (gDroppingScreen)
        EDITCOMPINFO_DROPCOMPANYEZSCREEN();
    else if (!EDITCOMPINFO_DUMPCOMPANYEZSCREEN(true))
        return false;
    if (MenuRef file = GLOBALVARIABLES_NEWP7MENUS[1]) {
        SetMenuItemText(file, 1, Str255("New Employee"));
        EnableMenuItem(file, 14);
        EnableMenuItem(file, 17);
    }
    FreeTabTextFields();
    RemoveCommonMenus();
    // Item 9 stays visible only where MICR check printing is enabled; otherwise it is hidden again
    // before the next tab opens.
    if (!GLOBALVARIABLES_G_MICRCHECKPRINTENABLED) HideDialogItem(EZDialog(), 9);
    ShowDialogItem(EZDialog(), kMainListPopupItem);
    ShowDialogItem(EZDialog(), kMainListLabelItem);
    ForgetTabList();
    DisposeScrollBar();
    ReleaseTabMenus({9800, 9801, 9802});
    SetListLabel("Employee List:");
    UTILITIES_SETPOPUPMENUTOSTRING(EZDialog(), kMainListPopupItem, Str255(kMasterList), 8);
    // The list of companies becomes the employee list of the Employees tab again.
    Rect frame = platform::DialogItemRect(EZDialog(), kMainEmployeeListItem);
    InsetRect(&frame, -1, -1);
    EraseRect(&frame);
    const SmallInt mode = GLOBALVARIABLES_G_CURRENTMODE;
    // BuildEmpsList runs with the global mode set to Employees as well as the argument, so that
    // both agree on which list is being built. The real mode is put back afterwards, because the
    // tab is still closing and the caller has yet to set the new one.
    GLOBALVARIABLES_G_CURRENTMODE = kModeEmployees;
    BuildEmpsList(GLOBALVARIABLES_EZEMPLIST, EZDialog(), kModeEmployees, kMainEmployeeListItem);
    GLOBALVARIABLES_G_CURRENTMODE = mode;
    return true;
}

bool MAINLOOPS_CLOSELIABILITIESTAB(SmallInt) {
    FreeTabTextFields();
    RemoveCommonMenus();
    ForgetTabList();
    DisposeScrollBar();
    ShowDialogItem(EZDialog(), kMainEmployeeListItem);
    EnableEmployeeList(true);
    if (GLOBALVARIABLES_EZEMPLIST) {
        if (ControlHandle bar = GetListVerticalScrollBar(GLOBALVARIABLES_EZEMPLIST)) {
            // The move is relative: a bar with its top at 1120 ends at 120. It must happen once
            // per close, as a second run would carry the bar off the top of the window.
            Rect r{};
            GetControlBounds(bar, &r);
            MoveControl(bar, r.left, SmallInt(r.top - 1000));
        }
    }
    ShowDialogItem(EZDialog(), kMainListPopupItem);
    // The tab had put the wizard button under its first pane: it goes back
    // under the employee list, where every other tab has it.
    {
        // The button's right edge meets the list's right edge, and its foot stands 12 pixels above
        // the window's. For a button of 100 by 20, a list ending at 200 and a window 530 high,
        // that gives left 100 and top 498.
        const Rect button = platform::DialogItemRect(EZDialog(), kMainWizardButtonItem);
        const Rect list = platform::DialogItemRect(EZDialog(), kMainEmployeeListItem);
        const Rect whole = EZPortRect();
        UTILITIES_MOVECONTROLASDIALOGITEM(EZDialog(), kMainWizardButtonItem, SmallInt(list.right - (button.right - button.left)),
                                          SmallInt(whole.bottom - 12 - (button.bottom - button.top)));
    }
    ReleaseTabMenus({19163, 19162, 415, 416, 417, 418, 419});
    if (GLOBALVARIABLES_FIRSTLIABILITY) {
        DisposeHandle(GLOBALVARIABLES_FIRSTLIABILITY);
        GLOBALVARIABLES_FIRSTLIABILITY = nullptr;
    }
    ReleaseTabMenus({9909});
    // ReleaseTabMenus finds only menus held in the tab's slots; this also removes a menu 9909 that
    // is in the menu bar without being in a slot.
    RemoveMenu(9909);
    TextFont(GLOBALVARIABLES_CHICAGOFNUM);
    TextSize(12);
    SetListLabel("Employee List:");
    AttachListsPopup();
    return true;
}

bool MAINLOOPS_CLOSEPAYROLLITEMSTAB(SmallInt newMode) {
    // The tab writes the view's settings back and brings back the employee
    // who was current when it opened; false would keep the tab open.
    if (!V11VEASSISTANT_SHUTDOWNVARIABLEEDITOR()) return false;
    // The fields are released only after the editor has shut down, so a refusal above leaves them
    // usable.
    FreeTabTextFields();
    RemoveCommonMenus();
    SizeCompact(newMode);
    MAINLOOPS_RESIZEEMPLIST();
    // Row 0 is "New Employee Settings" on this tab. It is deselected here because the next tab may
    // delete that row.
    if (GLOBALVARIABLES_EZEMPLIST) LSetSelect(false, Cell{0, 0}, GLOBALVARIABLES_EZEMPLIST);
    return true;
}

bool MAINLOOPS_V14CLOSEHRTAB(SmallInt) {
    // The sub-tab is closed with -1 before the fields, menus and separators around it are
    // released.
    HUMANRESOURCES_V14SWITCHHRSUBTAB(-1);
    FreeTabTextFields();
    RemoveCommonMenus();
    for (ControlHandle& separator : HUMANRESOURCES_G_HRTABSEPARATORS) {
        if (separator) DisposeControl(separator);
        separator = nullptr;
    }
    // The third argument clears attributes: the window can be activated again once HR is left.
    ChangeWindowAttributes(EZWindow(), 0, kWindowNoActivatesAttribute);
    // A missing control counts as sub-tab 0, and the first row of the list is then deleted as for
    // the other sub-tabs; only sub-tab 6 keeps it.
    const SmallInt subTab = ItemControl(9) ? GetControlValue(ItemControl(9)) : 0;
    if (subTab != 6 && GLOBALVARIABLES_EZEMPLIST && LRowCount(GLOBALVARIABLES_EZEMPLIST) > 0)
        LDelRow(1, 0, GLOBALVARIABLES_EZEMPLIST);
    return true;
}

bool MAINLOOPS_NOT941() {
    // No tab data, no list or no selected row all answer true, so false always means that a row
    // was really found and read.
    ListHandle list = GLOBALVARIABLES_EZDATAHANDLE ? TheTabData().list : nullptr;
    if (!list) return true;
    Cell cell{0, 0};
    if (!LGetSelect(true, &cell, list)) return true;
    // Only the first selected row counts, and its second column holds the number: "1" gives false,
    // while "2" gives true.
    const std::string number = platform::ListCellText(list, Cell{cell.v, 1});
    long value = 0;
    StringToNum(Str255::fromBytes(number), &value);
    return value != 1;
}
