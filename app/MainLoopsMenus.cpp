// The states of the shared menus, brought up to date just before the menu bar
// is used (a click in it or a Command key).
#include "app/MainLoops.h"
#include "ui/EditUndo.h"
#include "app/MainLoopsRights.h"
#include "app/MainMenus.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfoScreen.h"
#include "company/MultiMainDLogs.h"
#include "items/V11VEAssistantTab.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Scrap.h"
#include "platform/Windows.h"
#include "timecards/ImportEmployees.h"

namespace {

constexpr SmallInt kActivitiesSlot = 3;
constexpr SmallInt kEditSlot = 2;
constexpr SmallInt kFileSlot = 1;

// File menu items.
enum : SmallInt {
    kFileNew = 1,
    kFileSave = 3,
    kFileSaveAs = 4,
    kFileReportQueue = 6,
    kFileOpenLiabilityRegister = 7,
    kFileLiabilityPayment = 8,
    kFileImport = 10,
    kFileHoursFromTimeCards = 11,
    kFileSeparator12 = 12,
    kFilePageSetup = 13,
    kFileMailingLabels = 15,
    kFileDirectDeposit = 16,
};
// Edit menu items.
enum : SmallInt {
    kEditUndo = 1,
    kEditCut = 3,
    kEditCopy = 4,
    kEditPaste = 5,
    kEditClear = 6,
    kEditFind = 8,
    kEditSeparator10 = 10,
    kEditDirectDepositSetup = 13,
};
constexpr SmallInt kActivitiesNotes = 2;
constexpr SmallInt kActivitiesTimeCards = 3;
constexpr SmallInt kActivitiesCheckReminders = 6;
constexpr SmallInt kActivitiesItem13 = 13;
constexpr SmallInt kProcessItem10 = 10;

MenuRef Slot(int k) { return GLOBALVARIABLES_NEWP7MENUS[k]; }

void Enable(int slot, SmallInt item, bool on) {
    MenuRef menu = Slot(slot);
    if (!menu) return;
    if (on)
        EnableMenuItem(menu, item);
    else
        DisableMenuItem(menu, item);
}
void EnableRange(int slot, SmallInt first, SmallInt last, bool on) {
    for (SmallInt item = first; item <= last; ++item) Enable(slot, item, on);
}
// Items first to the menu's last item.
void EnableFrom(int slot, SmallInt first, bool on) {
    if (Slot(slot)) EnableRange(slot, first, CountMenuItems(Slot(slot)), on);
}
void Check(int slot, SmallInt item, bool on) {
    if (Slot(slot)) CheckMenuItem(Slot(slot), item, on);
}
void Title(int slot, SmallInt item, const Str255& text) {
    if (Slot(slot)) SetMenuItemText(Slot(slot), item, text);
}

bool RestrictedUser() { return GLOBALVARIABLES_THESECURITY.signedIn; }

// The tab's state as far as the menus read it; an empty state when no tab is open.
struct TabState {
    Str255 title;
    bool changed = false;
};
TabState CurrentTab() {
    TabState s;
    if (!GLOBALVARIABLES_EZDATAHANDLE) return s;
    const VOVudDLogRec& tab = TheTabData();
    s.title = tab.title;
    s.changed = tab.changed;
    return s;
}

bool EmployeeRowSelected() {
    Cell cell{0, 0};
    return GLOBALVARIABLES_EZEMPLIST && LGetSelect(true, &cell, GLOBALVARIABLES_EZEMPLIST);
}

// With the restricted user signed in, the layout editor (7) and the item
// after it (10) are not offered on the Utilities menu.
void RestrictUtilities() {
    if (!RestrictedUser()) return;
    Enable(kUtilitiesSlot, 7, false);
    Enable(kUtilitiesSlot, 10, false);
}

// The last two steps of the tail, run for every front window.
// The commands the login may not use are dimmed last, whatever the tab made of them.
void FinalSteps(SmallInt mode) {
    Enable(kActivitiesSlot, kActivitiesTimeCards, mode != kModeCompany);
    mainloops::DimRefusedCommands();
}

// Reports, Company and Liabilities.
void ReportLikeTabs(SmallInt mode) {
    EnableRange(kFileSlot, 1, kFilePageSetup, false);
    Title(kFileSlot, kFileImport, Str255("Import…"));
    Enable(kFileSlot, kFilePageSetup, true);
    Enable(kFileSlot, kFileOpenLiabilityRegister, true);
    Enable(kFileSlot, kFileDirectDeposit, false);
    Enable(kFileSlot, kFileHoursFromTimeCards, false);
    EnableFrom(kUtilitiesSlot, 3, true);
    RestrictUtilities();
    Enable(kEditSlot, kEditFind, true);
    Enable(kEditSlot, kEditSeparator10, false);
    // The Company tab's Direct Deposit icon runs the same setup: the menu
    // offers it there too.
    Enable(kEditSlot, kEditDirectDepositSetup, mode == kModeCompany);
    if (mode != kModeCompany) return;
    Enable(kActivitiesSlot, kActivitiesItem13, false);
    for (SmallInt item : {4, 7, 11, 12}) Enable(kUtilitiesSlot, item, false);
    for (SmallInt item : {kFileNew, kFileSave, kFileReportQueue}) Enable(kFileSlot, item, true);
    Enable(kFileSlot, kFileSeparator12, false);
    Enable(kFileSlot, kFileMailingLabels, false);
}

// Process Payroll and Pay History.
void CheckTabs(SmallInt mode, const TabState& tab) {
    EnableRange(kFileSlot, 1, 9, false);
    if (mode == kModeProcessPayroll) {
        Enable(kProcessSlot, kProcessItem10, !(tab.title == kUntitledName));
        if (IMPORTEMPLOYEES_IMPORTHOURSFROM.size() > 0) {
            Str255 text("Importing from ");
            text.append(IMPORTEMPLOYEES_IMPORTHOURSFROM.bytes());
            Title(kFileSlot, kFileImport, text);
            Check(kFileSlot, kFileImport, true);
            // The item is how the import is switched off again, so it is
            // offered whatever tab the menu was last set for.
            Enable(kFileSlot, kFileImport, true);
            Enable(kFileSlot, kFileHoursFromTimeCards, true);
        } else {
            Title(kFileSlot, kFileImport, Str255("Import Hours…"));
            Enable(kFileSlot, kFileImport, true);
            Enable(kFileSlot, kFileHoursFromTimeCards, true);
        }
    } else {
        Title(kFileSlot, kFileImport, Str255("Import…"));
        Enable(kFileSlot, kFileImport, false);
        Enable(kFileSlot, kFileHoursFromTimeCards, false);
    }
    Enable(kFileSlot, kFileMailingLabels, true);
    Enable(kFileSlot, kFileDirectDeposit, true);
    EnableFrom(kUtilitiesSlot, 3, true);
    RestrictUtilities();
    Enable(kEditSlot, kEditFind, mode == kModeProcessPayroll);
    Enable(kEditSlot, kEditSeparator10, false);
    Enable(kEditSlot, kEditDirectDepositSetup, false);
    EnableRange(kProcessSlot, 1, 3, EmployeeRowSelected());
}

// Employees (with the two stationeries), Payroll Items, HR and no tab.
void EmployeeLikeTabs(SmallInt mode, const TabState& tab) {
    const bool employeesTab = mode == kModeEmployees || mode == kModeStationery || mode == kModeMCStationery;
    if (Slot(kActivitiesSlot)) {
        const SmallInt last = CountMenuItems(Slot(kActivitiesSlot));
        for (SmallInt item = 1; item <= last; ++item)
            if (item != kActivitiesCheckReminders) Enable(kActivitiesSlot, item, true);
    }
    EnableFrom(kUtilitiesSlot, 3, true);
    Enable(kUtilitiesSlot, 12, true);
    Enable(kUtilitiesSlot, 14, true);
    RestrictUtilities();
    EnableRange(kFileSlot, 1, 9, true);
    if (!employeesTab) {
        Enable(kFileSlot, kFileNew, false);
        Enable(kFileSlot, kFileSaveAs, false);
    }
    Enable(kFileSlot, kFileImport, true);
    Title(kFileSlot, kFileImport, Str255("Import Employees…"));
    Enable(kFileSlot, kFileHoursFromTimeCards, false);
    Enable(kFileSlot, kFileMailingLabels, true);
    Enable(kFileSlot, kFileDirectDeposit, true);
    Enable(kFileSlot, kFileSave, tab.changed && (employeesTab || mode == kModeHR));
    if (tab.title == kDefaultStationeryName || tab.title == kMCStationeryName) {
        EnableFrom(kActivitiesSlot, 1, false);
        EnableFrom(kUtilitiesSlot, 3, true);
        Enable(kFileSlot, kFileNew, false);
    } else if (!RestrictedUser()) {
        EnableRange(kUtilitiesSlot, 3, 9, true);
    }
    EnableFrom(kUtilitiesSlot, 13, true);
    RestrictUtilities();
    Enable(kEditSlot, kEditFind, true);
    Enable(kEditSlot, kEditSeparator10, true);
    Enable(kEditSlot, kEditDirectDepositSetup, true);
}

}  // namespace

TEHandle mainloops::EditableField() {
    if (!EZDialog()) return nullptr;
    const SmallInt mode = GLOBALVARIABLES_G_CURRENTMODE;
    const TEHandle item = GetDialogTextEditHandle(EZDialog());
    if (mode == kModeReports) return item;
    if (GLOBALVARIABLES_EZDATAHANDLE && TheTabData().activeText) return TheTabData().activeText;
    if (mode == kModeCompany && EDITCOMPINFO_G_CURRENTSTATEEDIT) return EDITCOMPINFO_G_CURRENTSTATEEDIT;
    if (mode == kModePayrollItems && GLOBALVARIABLES_EDITVARIABLETEXTFIELD)
        return GLOBALVARIABLES_EDITVARIABLETEXTFIELD;
    // A text item of another tab is hidden, and hiding it deactivated it.
    return item && (**item).active ? item : nullptr;
}

void MAINLOOPS_NEWCHECKMENUS() {
    const SmallInt mode = GLOBALVARIABLES_G_CURRENTMODE;

    // 1. Another window in front (or no company window yet): the edit
    // commands are that window's to use.
    if (!EZDialog() || FrontNonFloatingWindow() != EZWindow()) {
        // Undo only where the window's field has a change to undo.
        Enable(kEditSlot, kEditUndo, platform::TECanUndo(platform::ActiveTextIn(FrontNonFloatingWindow())));
        EnableRange(kEditSlot, kEditCut, kEditClear, true);
        FinalSteps(mode);
        return;
    }

    // 2. The main window, whatever its tab.
    const TabState tab = CurrentTab();
    Check(kFileSlot, kFileImport, false);
    Check(kFileSlot, kFileHoursFromTimeCards, MULTIMAINDLOGS_IMPORTFROMTC);
    Enable(kActivitiesSlot, kActivitiesNotes, !(tab.title == kUntitledName));
    Enable(kUtilitiesSlot, 12, false);
    Enable(kUtilitiesSlot, 14, false);

    // 3. By tab.
    switch (mode) {
    case kModeWizardPayroll:
        break;
    case kModeReports:
    case kModeCompany:
    case kModeLiabilities:
        ReportLikeTabs(mode);
        break;
    case kModeProcessPayroll:
    case kModePayHistory:
        CheckTabs(mode, tab);
        break;
    default:
        EmployeeLikeTabs(mode, tab);
        break;
    }

    // 4. The tail.
    // Undo while the tab's field has a change to undo.
    const TEHandle text = mainloops::EditableField();
    Enable(kEditSlot, kEditUndo, platform::TECanUndo(text));
    const bool selection = text && (**text).selEnd > (**text).selStart;
    Enable(kEditSlot, kEditCut, selection);
    Enable(kEditSlot, kEditCopy, selection);
    Enable(kEditSlot, kEditClear, selection);
    // Paste is offered when the field can take what the clipboard holds: text
    // (or a picture, as the field's owner may take one).
    Enable(kEditSlot, kEditPaste,
           text && (platform::ScrapHas(kScrapFlavorTypeText) || platform::ScrapHas(kScrapFlavorTypePicture)));
    if (Slot(kActivitiesSlot)) EnableMenuItem(Slot(kActivitiesSlot), 0);
    Enable(kFileSlot, kFileLiabilityPayment, mode == kModeLiabilities);
    FinalSteps(mode);
}
