#include "app/MainMenus.h"

#include <string_view>

#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/NewPrefsStorage.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfoScreen.h"
#include "company/MultiMainDLogs.h"
#include "hr/HumanResources.h"
#include "items/V11VEAssign.h"
#include "ledgers/ACHSupport.h"
#include "ledgers/NewEditYTD.h"
#include "payrun/QueueUtils.h"
#include "payrun/V8MiscUtils.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/MacText.h"
#include "timecards/ImportEmployees.h"
#include "ui/AlertText.h"
#include "ui/Utilities.h"

MenuRef MAINMENUS_G_USERMANUALMENU = nullptr;
MenuRef MAINMENUS_G_USERMANUALMENU2 = nullptr;

namespace {

void Reset() {
    MAINMENUS_G_USERMANUALMENU = nullptr;
    MAINMENUS_G_USERMANUALMENU2 = nullptr;
}
const GlobalReset kResetMainMenus(&Reset);

constexpr SmallInt kEmployeeListsMenu = 13500;
constexpr SmallInt kEmployeeListsPopupMenu = 13501;
constexpr SmallInt kManualsMenu = 83;
constexpr SmallInt kHelpDocumentsMenu = 84;

// The size whose outline item 7 of the size menu shows.
constexpr SmallInt kOtherOutlineSize = 11;
constexpr SmallInt kOutlineStyle = 8;

// A menu of the resources in the list of submenus; nil when it does not exist.
MenuRef InsertSubmenu(SmallInt menuID) {
    MenuRef menu = GetMenu(menuID);
    if (menu) InsertMenu(menu, hierMenu);
    return menu;
}

void DeleteItemTimes(MenuRef menu, SmallInt item, int times) {
    if (!menu) return;
    for (int k = 0; k < times; ++k) DeleteMenuItem(menu, item);
}

}  // namespace

void MarkMenuItemsNamed(MenuRef menu, SmallInt first, const Str255& name, bool unmarkOthers) {
    if (!menu) return;
    const SmallInt count = CountMenuItems(menu);
    for (SmallInt item = first; item <= count; ++item) {
        Str255 text;
        GetMenuItemText(menu, item, text);
        const bool match = EqualString(text, name, false, false);
        if (match || unmarkOthers) CheckMenuItem(menu, item, match);
    }
}

void MAINMENUS_NEWMSETUP() {
    MenuRef* menus = GLOBALVARIABLES_NEWP7MENUS;
    // 1. Apple, File and Edit go into the bar; the other four are kept for the tabs.
    for (int k = 0; k <= kSizeSlot; ++k) menus[k] = GetMenu(SmallInt(kAppleMenu + k));
    for (int k = 0; k <= 2; ++k)
        if (menus[k]) InsertMenu(menus[k], 0);

    // 2. Where the system's application menu carries Preferences and Quit,
    // the File menu gives up its last two items. This platform has no such
    // application menu, so the File menu keeps its Quit.

    // 3. The Utilities menu loses its items 11 to 13.
    DeleteItemTimes(menus[kUtilitiesSlot], 11, 3);

    // 4. The installed fonts.
    if (menus[kFontSlot]) AppendResMenu(menus[kFontSlot], FourCC("FONT"));

    // 5. The list submenus and the menus of the tabs.
    menus[kCompanySlot] = InsertSubmenu(kCompanyMenu);
    menus[kCheckFormSlot] = InsertSubmenu(kCheckFormMenu);
    menus[kRegisterSlot] = InsertSubmenu(kRegisterMenu);
    menus[kUnusedSlot] = nullptr;
    GLOBALVARIABLES_P7MENUS[kEmployeeListsSlot] = InsertSubmenu(kEmployeeListsMenu);
    menus[kProcessSlot] = GetMenu(kProcessMenu);
    DeleteItemTimes(menus[kProcessSlot], 10, 2);
    menus[kReportsSlot] = GetMenu(kReportsMenu);
    DeleteItemTimes(menus[kReportsSlot], 1, 1);
    menus[kPayHistorySlot] = GetMenu(kPayHistoryMenu);
    menus[kEmployeeListsPopupSlot] = InsertSubmenu(kEmployeeListsPopupMenu);
    DrawMenuBar();

    // 6. No hours import is chosen yet.
    IMPORTEMPLOYEES_IMPORTHOURSFROM = Str255();

    // 7. The marks of the list menus, when the program defaults are read already.
    if (GLOBALVARIABLES_THEDEFAULTS) {
        const DefaultBlock& defaults = TheDefaults();
        MarkMenuItemsNamed(menus[kCompanySlot], kFirstCompanyItem, Str255(defaults.fileNames[kFileCompany]), false);
        MarkMenuItemsNamed(menus[kCheckFormSlot], kFirstCheckFormItem, Str255(defaults.fileNames[kFileCheckForm]),
                           false);
        MarkMenuItemsNamed(menus[kRegisterSlot], kFirstRegisterItem, Str255(defaults.fileNames[kFileRegister]),
                           false);
    }

    // 8. The documentation submenus.
    MAINMENUS_G_USERMANUALMENU = InsertSubmenu(kManualsMenu);
    MAINMENUS_G_USERMANUALMENU2 = InsertSubmenu(kHelpDocumentsMenu);
}

namespace {

// What alert 1017 (kChecksInQueueAlert) shows after its ^0.
constexpr std::string_view kQuitAnywayText = "  Quit anyway?";

// The Pay History tab's check pop-up (its value: the item of tab menu 1 shown).
constexpr DialogItemIndex kCheckPopupItem = 18;

// The value of the Pay History tab's check pop-up (0 when there is none).
SmallInt CheckPopupValue() {
    if (!EZDialog()) return 0;
    ControlHandle popup = nullptr;
    if (GetDialogItemAsControl(EZDialog(), kCheckPopupItem, &popup) != noErr || !popup) return 0;
    return GetControlValue(popup);
}

// The Pay History tab at Quit: an edited check is offered for saving, and the
// check state the tab put aside comes back. False keeps the program running.
bool QuitPayHistory() {
    // A check that could not be saved keeps the program running rather than
    // drop the edits.
    if (CheckPopupValue() != 0 && !NEWEDITYTD_ASKTOSAVE()) return false;
    V8MISCUTILS_CHECKCHECKSTOCK();
    DISKUTILS_DISPOSYTDS();
    GLOBALVARIABLES_FIRSTYTD = MAINMENUS_SAVEDFIRSTYTD;
    MAINMENUS_SAVEDFIRSTYTD = nullptr;
    NEWPREFS_QUICKCALC = MAINMENUS_SAVEDQUICKCALC;
    GLOBALVARIABLES_PROCESSDIRTY = MAINMENUS_SAVEDPROCESSDIRTY;
    return true;
}

void Quit() {
    const SmallInt mode = GLOBALVARIABLES_G_CURRENTMODE;
    // 1. The current tab decides first.
    switch (mode) {
    case kModeCompany:
        // The company screen is saved; a refused save (no check form chosen) keeps the program running.
        GLOBALVARIABLES_DONEFLAG = EDITCOMPINFO_DUMPCOMPANYEZSCREEN(true);
        break;
    case kModeEmployees:
        GLOBALVARIABLES_DONEFLAG = MULTIMAINDLOGS_CLOSEEMPDATA();
        break;
    case kModeHR:
        // The section's unsaved changes are not dropped without a word.
        GLOBALVARIABLES_DONEFLAG = HUMANRESOURCES_SAVEBEFOREQUIT();
        break;
    default:
        GLOBALVARIABLES_DONEFLAG = true;
        break;
    }
    // On the Payroll Items tab the settings of the view shown are written
    // back (the tab itself stays open: the quit may still be refused).
    if (mode == kModePayrollItems) V11VEASSISTANT_SAVEVARIABLEEDITTOFILE();

    // 2. Checks waiting in the payroll queue: queued in this session, or left
    // in the open company's queue by an earlier one.
    if (!GLOBALVARIABLES_STUFFINQUEUE && GLOBALVARIABLES_DONEFLAG && GLOBALVARIABLES_ALTVREFS[1] != 0)
        GLOBALVARIABLES_STUFFINQUEUE = queueutils::ChecksWaiting(GLOBALVARIABLES_ALTVREFS[1]);
    if (GLOBALVARIABLES_STUFFINQUEUE && GLOBALVARIABLES_DONEFLAG) {
        // The message says which of them were printed (with their numbers).
        std::string waiting = "Checks are waiting in the payroll queue and have not been printed yet.";
        if (GLOBALVARIABLES_ALTVREFS[1] != 0)
            if (const std::vector<std::string> printed = queueutils::PrintedChecksWaiting(GLOBALVARIABLES_ALTVREFS[1]);
                !printed.empty()) {
                waiting = queueutils::NamePrintedChecks(
                    GLOBALVARIABLES_ALTVREFS[1], printed,
                    "Checks are waiting in the payroll queue.  Printed and not posted: ", ".", ".",
                    utilities::kAlertTextRoom - kQuitAnywayText.size());
            }
        ParamText(Str255::fromBytes(waiting), Str255(), Str255(), Str255());
        if (StopAlert(kChecksInQueueAlert, nullptr) == kKeepRunningButton) GLOBALVARIABLES_DONEFLAG = false;
    }

    // 3. and 4. The Pay History tab's edited check; on every tab a warning
    // when the check stock runs low.
    if (GLOBALVARIABLES_DONEFLAG) {
        if (mode == kModePayHistory)
            GLOBALVARIABLES_DONEFLAG = QuitPayHistory();
        else
            V8MISCUTILS_CHECKCHECKSTOCK();
    }
    // 5. The direct-deposit file of the open company is completed.
    if (GLOBALVARIABLES_DONEFLAG) ACHSUPPORT_ACHSHUTDOWN(true);
}

}  // namespace

void MAINMENUS_HANDLEFILE(SmallInt item) {
    if (item == kQuitItem)
        Quit();
    else
        HandleFileMenuCommand(item);
}

void MAINMENUS_ADJUSTP7SIZEMENU() {
    MenuRef sizes = GLOBALVARIABLES_NEWP7MENUS[kSizeSlot];
    if (!sizes || !GLOBALVARIABLES_THEDEFAULTS) return;
    SmallInt fontNum = 0;
    GetFNum(Str255(TheDefaults().reportFontName), &fontNum);
    // This platform's fonts are scalable: every size of a font it knows is a real size.
    auto outline = [&](SmallInt item, SmallInt size) {
        SetItemStyle(sizes, item, RealFont(fontNum, size) ? kOutlineStyle : 0);
    };
    for (SmallInt k = 0; k < SmallInt(std::size(kMenuSizes)); ++k) outline(SmallInt(k + 1), kMenuSizes[k]);
    outline(kOtherSizeItem, kOtherOutlineSize);
}
