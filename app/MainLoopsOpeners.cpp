// Opening the tabs of the main window: each opener lays out its tab after the
// mode switch has put the tab's items in place (the Employees and HR openers
// put them in place themselves). An opener hides the items the tab does not
// use, makes the tab's text fields, records the frames of its panes, makes
// its scroll bar, lists and pop-up menus, loads what the tab shows and puts
// the tab's menus into the menu bar. What it makes lives until the tab's
// closer undoes it. Also here: the three actions of the tab scroll bar and the
// routines of the Process Payroll tab's add-item dialog and check area.
#include <algorithm>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "app/NewPrefs.h"
#include "app/NewPrefsStorage.h"
#include "benefits/LoanManager.h"
#include "calc/JobCosting.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "company/EditCompInfoScreen.h"
#include "company/EditCompInfoSwitch.h"
#include "company/MultiMainDLogs.h"
#include "hr/HumanResources.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "items/V11VEAssistantTab.h"
#include "ledgers/NewEditYTD.h"
#include "ledgers/V9CheckRoutines.h"
#include "payrun/ProcessPayroll.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Appearance.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "reports/framework/P7Reports.h"
#include "reports/framework/ReportCriteria.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/CustomLists.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

ControlHandle MAINLOOPS_G_REPORTSTABSEPARATOR = nullptr;
YTDRecinMem** MAINMENUS_SAVEDFIRSTYTD = nullptr;
bool MAINMENUS_SAVEDQUICKCALC = false;
bool MAINMENUS_SAVEDPROCESSDIRTY = false;
LongWord MAINMENUS_SAVEDTODAYSDATE = 0;
LongInt MAINMENUS_SAVEDCHECKNUMBER = 0;

namespace {

// The lines left out of the pay run's check while the Pay History tab shows a
// posted check (see TakeSavedIgnoredCheckLines).
YTDRecinMem** gSavedIgnoredLines = nullptr;

// A pop-up menu shared through the resources that an opener shortens, with
// its item count after the cut: the same menu seen again is not cut twice.
struct TrimmedMenu {
    MenuRef menu = nullptr;
    SmallInt count = 0;
};
TrimmedMenu gTrimmedHRMenu;

void Reset() {
    MAINLOOPS_G_REPORTSTABSEPARATOR = nullptr;
    MAINMENUS_SAVEDFIRSTYTD = nullptr;
    MAINMENUS_SAVEDQUICKCALC = false;
    MAINMENUS_SAVEDPROCESSDIRTY = false;
    MAINMENUS_SAVEDTODAYSDATE = 0;
    MAINMENUS_SAVEDCHECKNUMBER = 0;
    gSavedIgnoredLines = nullptr;
    gTrimmedHRMenu = TrimmedMenu{};
}
const GlobalReset kResetOpeners(&Reset);

// ---- Numbers of the tabs' resources ------------------------------------------------------
constexpr SmallInt kEmployeesItemList = 9090;
constexpr SmallInt kFirstHRItemList = 15590;
constexpr SmallInt kHRSharedItems = 11;
constexpr SmallInt kAddItemDialog = 4101;
constexpr SmallInt kAddItemListItem = 6;
constexpr SmallInt kCompanyTabMenus[3] = {9800, 9801, 9802};
constexpr SmallInt kReportKindsMenu = 603;
constexpr SmallInt kDepartmentsMenu = 604;
constexpr SmallInt kQuartersMenu = 139;
constexpr SmallInt kMonthsMenu = 138;
constexpr SmallInt kReportRangeMenu = 136;
constexpr SmallInt kReportListsMenu = 19162;
constexpr SmallInt kReportEmployeesMenu = 19163;
constexpr SmallInt kRegistersPopupMenu = 9909;
constexpr SmallInt kFirstHRItemMenu = 15552;
constexpr SmallInt kDeptGroupMenus[2] = {9129, 9130};

constexpr SmallInt kCheckTabHeightFallback = kExpandedWindowHeight;
constexpr SmallInt kCheckTabWidth = kExpandedWindowWidth;
constexpr SmallInt kLiabilitiesWidth = 690;
constexpr SmallInt kLiabilitiesHeight = 530;
constexpr SmallInt kCheckRowHeight = 12;
// The check area of the check tabs and the part that scrolls.
constexpr SmallInt kCheckAreaLeft = 195;
constexpr SmallInt kCheckAreaTop = 144;
constexpr SmallInt kScrolledLeft = 200;
constexpr SmallInt kScrolledTop = 159;

constexpr const char* kNewEmployeeSettings = kNewEmployeeSettingsName;
constexpr const char* kEmployeeListSettings = ::kEmployeeListSettingsRow;
constexpr const char* kDefaultStationery = kDefaultStationeryName;
constexpr const char* kMCDefaultStationery = kMCStationeryName;
constexpr const char* kMasterList = kMasterListName;
constexpr const char* kNone = "None";
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kMissingFileMarker = 3;

// ---- Small helpers of the main window ---------------------------------------------------

// The current port becomes the main window's for the life of the keeper.
class PortKeeper {
public:
    PortKeeper() {
        GetPort(&saved_);
        SetPortWindowPort(EZWindow());
    }
    ~PortKeeper() { SetPort(saved_); }
    PortKeeper(const PortKeeper&) = delete;
    PortKeeper& operator=(const PortKeeper&) = delete;

private:
    GrafPtr saved_ = nullptr;
};

bool MainWindowReady() { return EZDialog() != nullptr && GLOBALVARIABLES_EZDATAHANDLE != nullptr; }

Rect PortRect() {
    Rect r{};
    GetWindowPortBounds(EZWindow(), &r);
    return r;
}

Rect LTRB(SmallInt left, SmallInt top, SmallInt right, SmallInt bottom) {
    Rect r{};
    SetRect(&r, left, top, right, bottom);
    return r;
}

Cell CellAt(SmallInt row, SmallInt column) {
    Cell c{};
    c.v = row;
    c.h = column;
    return c;
}

ControlHandle ItemControl(SmallInt item) {
    ControlHandle control = nullptr;
    if (GetDialogItemAsControl(EZDialog(), item, &control) != noErr) return nullptr;
    return control;
}

// The rectangle of an item where it shows (also when it is hidden); empty
// for an item the window does not have.
Rect ItemRect(SmallInt item) {
    if (item < 1 || item > CountDITL(EZDialog())) return Rect{};
    return platform::DialogItemRect(EZDialog(), item);
}

void HideItem(SmallInt item) { HideDialogItem(EZDialog(), item); }
void HideItems(std::initializer_list<SmallInt> items) {
    for (SmallInt item : items) HideItem(item);
}
void HideItemRange(SmallInt first, SmallInt last) {
    for (SmallInt item = first; item <= last; ++item) HideItem(item);
}

// A rectangle's frame is taken, then its placeholder item is hidden.
Rect TakeItemRect(SmallInt item) {
    const Rect r = ItemRect(item);
    HideItem(item);
    return r;
}

void SetItemSize(SmallInt item, SmallInt size) {
    ControlHandle control = ItemControl(item);
    if (!control) return;
    ControlFontStyleRec style{};
    style.flags = kControlUseSizeMask;
    style.size = size;
    SetControlFontStyle(control, &style);
}

void SetItemThemeFont(SmallInt item, SmallInt font) {
    ControlHandle control = ItemControl(item);
    if (!control) return;
    ControlFontStyleRec style{};
    style.flags = kControlUseFontMask;
    style.font = font;
    SetControlFontStyle(control, &style);
}

void SetControlItemValue(SmallInt item, SmallInt value) {
    if (ControlHandle control = ItemControl(item)) SetControlValue(control, value);
}

void DisableItemControl(SmallInt item) {
    if (ControlHandle control = ItemControl(item)) DeactivateControl(control);
}

void SetItemText(SmallInt item, const Str255& text) { utilities::SetDialogItemString(EZDialog(), item, text); }

void InvalidateWindow(const Rect& r) { InvalWindowRect(EZWindow(), &r); }

// The first button of the floating toolbar (its tab control).
void DisableToolbarTabs() {
    if (!GLOBALVARIABLES_G_TOOLBARWINDOW) return;
    ControlHandle tabs = nullptr;
    if (GetDialogItemAsControl(GLOBALVARIABLES_G_TOOLBARWINDOW, 1, &tabs) == noErr && tabs) DeactivateControl(tabs);
}

// Keeps the first `kept` items of the window and appends the item list `id`
// after them (a missing item list leaves the kept items alone).
void ReplaceTabItems(SmallInt kept, SmallInt id) {
    DialogPtr dialog = EZDialog();
    const DialogItemIndex count = CountDITL(dialog);
    if (count > kept) ShortenDITL(dialog, SmallInt(count - kept));
    // The tab's items are numbered from kept + 1: without all the kept items
    // they would take the wrong numbers.
    if (CountDITL(dialog) != kept) return;
    if (Handle items = GetResource(FourCC("DITL"), id)) {
        AppendDITL(dialog, items, overlayDITL);
        ReleaseResource(items);
    }
}

// ---- Text fields -----------------------------------------------------------------------

// Appends text field `number` of the tab over r, with its kind and maximum
// length, to the tab's field list. Amount fields flush right unless told
// otherwise; destInset narrows the destination rectangle on the right.
VOVudTextHndl AddTabTextField(SmallInt number, const Rect& r, Byte kind, bool flushRight = true,
                              SmallInt destInset = 0) {
    auto field = reinterpret_cast<VOVudTextHndl>(NewHandleClear(Size(sizeof(VOVudTextRec))));
    if (!field) return nullptr;
    new (*field) VOVudTextRec();
    Rect dest = r;
    dest.right = SmallInt(dest.right - destInset);
    TEHandle te = TENew(&dest, &r);
    if (!te) {
        DisposeHandle(reinterpret_cast<Handle>(field));
        return nullptr;
    }
    // A field of several lines shows each of them whole: its height is made
    // a whole number of its lines (the last one is not cut off at the bottom).
    if (const SmallInt line = (**te).lineHeight; line > 0 && r.bottom - r.top >= 2 * line) {
        const SmallInt lines = SmallInt((r.bottom - r.top + line - 1) / line);
        (**te).viewRect.bottom = SmallInt(r.top + lines * line);
        (**te).destRect.bottom = (**te).viewRect.bottom;
        TECalText(te);
    }
    if (kind == 2 && flushRight) TESetAlignment(teFlushRight, te);
    const SmallInt length = UTILITIES_RETURNRCNFMAXLENGTH(number);
    (**field).te = te;
    (**field).kind = kind;
    (**field).maxLength = Byte(std::clamp<SmallInt>(length, 0, 255));
    (**field).next = nullptr;
    VOVudTextHndl* link = &TheTabData().firstText;
    while (*link) link = &(***link).next;
    *link = field;
    return field;
}

TEHandle FieldTE(SmallInt number) {
    VOVudTextHndl field = UTILITIES_RETURNEZTFIELD(TheTabData().firstText, number);
    return field ? (**field).te : nullptr;
}

// The field becomes the active one, activated with all of its text selected.
void ActivateField(SmallInt number) {
    TEHandle te = FieldTE(number);
    if (!te) return;
    TheTabData().activeText = te;
    TEActivate(te);
    TESetSelect(0, 32767, te);
}

void SetFieldText(SmallInt number, const Str255& text) {
    if (TEHandle te = FieldTE(number)) TESetText(text.text, long(text.size()), te);
}

// ---- Menus -----------------------------------------------------------------------------

// A new, empty pop-up menu of that id in the submenu list. A menu of the same
// id that an earlier opening left there is taken out and released first, so
// that reopening a tab never leaves two menus of one id.
MenuRef FreshPopupMenu(SmallInt id, const char* title = "") {
    if (MenuRef old = GetMenuHandle(id)) {
        DeleteMenu(id);
        DisposeMenu(old);
    }
    MenuRef menu = NewMenu(id, Str255(title));
    if (menu) InsertMenu(menu, hierMenu);
    return menu;
}

// A menu of the resources inserted as a pop-up menu; nil when missing.
MenuRef PopupFromResources(SmallInt id) {
    MenuRef menu = GetMenu(id);
    if (menu) InsertMenu(menu, hierMenu);
    return menu;
}

// Gives the pop-up control of an item its menu: maximum the item count, the
// value, and the text of the chosen item as its title (empty for none).
void AttachPopup(SmallInt item, MenuRef menu, SmallInt value) {
    ControlHandle control = ItemControl(item);
    if (!control || !menu) return;
    SetControlPopupMenuHandle(control, menu);
    SetControlMinimum(control, std::min<SmallInt>(value, 1));
    SetControlMaximum(control, CountMenuItems(menu));
    SetControlValue(control, value);
    Str255 title;
    if (value >= 1) GetMenuItemText(menu, value, title);
    SetControlTitle(control, title);
}

void RemoveAllItems(MenuRef menu) {
    while (CountMenuItems(menu) > 0) DeleteMenuItem(menu, 1);
}

// The marked item of a menu from item `first` on (the last one marked), 0 when none.
SmallInt MarkedItem(MenuRef menu, SmallInt first = 1) {
    SmallInt marked = 0;
    for (SmallInt item = first; item <= CountMenuItems(menu); ++item) {
        SmallInt mark = noMark;
        GetItemMark(menu, item, &mark);
        if (mark != noMark) marked = item;
    }
    return marked;
}

Str255 MenuItemString(MenuRef menu, SmallInt item) {
    Str255 text;
    GetMenuItemText(menu, item, text);
    return text;
}

// Only item `item` of the menu carries the check mark.
void MarkOnly(MenuRef menu, SmallInt item) {
    for (SmallInt i = 1; i <= CountMenuItems(menu); ++i) CheckMenuItem(menu, i, i == item);
}

// ---- Data the tabs show --------------------------------------------------------------------

// The titles of the departments (kind 0) or groups (kind 1) of the open
// company: the DivisionRecord entries that follow the CompanyRec in the data
// fork of the company file, read until a read fails. False when the company
// file cannot be opened.
bool CompanyDivisionTitles(SmallInt kind, std::vector<Str255>& titles) {
    std::vector<DivisionRecord> entries;
    titles.clear();
    if (!ReadCompanyDivisions(entries)) return false;
    for (const DivisionRecord& entry : entries)
        if (entry.kind == kind) titles.push_back(Str255(entry.title));
    return true;
}

// The items of an item file (kind 1 incomes, 2 deductions, 3 employer
// contributions) in file order, read until a read fails; false when the file
// cannot be opened.
bool ItemFileRecords(SmallInt kind, std::vector<IncWithRec>& records) {
    records.clear();
    const Str255 name = ItemFileNameOfKind(kind);
    if (name.empty()) return false;
    SmallInt ref = 0;
    if (KeepTheErr(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[18], name, fsRdPerm, &ref)) != noErr) return false;
    for (;;) {
        IncWithRec rec{};
        LongInt count = LongInt(sizeof rec);
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, "IncWithRec") != noErr || count != LongInt(sizeof rec)) break;
        records.push_back(rec);
    }
    FSClose(ref);
    return true;
}

// Their titles, in the same order.
bool ItemFileTitles(SmallInt kind, std::vector<Str255>& titles) {
    titles.clear();
    std::vector<IncWithRec> records;
    const bool opened = ItemFileRecords(kind, records);
    for (const IncWithRec& rec : records) titles.push_back(Str255(rec.title));
    return opened;
}

// A row of the employee list as a name: a leading character 3, then a
// leading carriage return, taken off.
Str255 EmployeeRowName(SmallInt row) {
    std::string text = platform::ListCellText(GLOBALVARIABLES_EZEMPLIST, CellAt(row, 0));
    if (!text.empty() && uint8_t(text.front()) == kMissingFileMarker) text.erase(text.begin());
    if (!text.empty() && uint8_t(text.front()) == kCarriageReturn) text.erase(text.begin());
    return Str255::fromBytes(text);
}

bool EmployeeSelected(Cell& cell) {
    cell = CellAt(0, 0);
    return GLOBALVARIABLES_EZEMPLIST && LGetSelect(true, &cell, GLOBALVARIABLES_EZEMPLIST);
}

void SetListRow(ListHandle list, SmallInt row, SmallInt column, const std::string& text) {
    LSetCell(text.data(), SmallInt(text.size()), CellAt(row, column), list);
}

// The list box made in an item, with `columns` columns; nil when it cannot be made.
ListHandle MakeTabList(DialogPtr dialog, SmallInt item, SmallInt kind, SmallInt rows, SmallInt columns) {
    if (!dialog || !CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, item, kind, rows)) return nullptr;
    ListHandle list = CUSTOMLISTS_LISTOFITEM(dialog, item);
    if (!list) return nullptr;
    if (LColumnCount(list) < columns) LAddColumn(SmallInt(columns - LColumnCount(list)), LColumnCount(list), list);
    LSetDrawingMode(true, list);
    return list;
}

// ---- The check tabs --------------------------------------------------------------------------

// The height of the main window on a check tab: the saved height, or 455 when
// the saved one does not fit on the screen (or is below the smallest height a
// check tab can have, which only a damaged preferences file gives).
SmallInt CheckTabHeight() {
    if (MAINLOOPS_EXPWINDOW.v > GLOBALVARIABLES_DRAGRECT.bottom - 20 || MAINLOOPS_EXPWINDOW.v < kCheckTabHeightFallback)
        MAINLOOPS_EXPWINDOW.v = kCheckTabHeightFallback;
    return MAINLOOPS_EXPWINDOW.v;
}

// The tab scroll bar: a standard vertical scroll bar, value 0, minimum 0.
void NewTabScrollBar(const Rect& r, SmallInt maximum) {
    TheTabData().scrollBar =
        NewControl(EZWindow(), &r, Str255(), true, 0, 0, std::max<SmallInt>(maximum, 0), scrollBarProc, 0);
}

// The scroll bar of the check tabs: from `top` down to 14 pixels above the
// window's bottom, 16 pixels wide, ending 1 pixel past the right edge.
void NewCheckScrollBar(SmallInt top, SmallInt maximum) {
    const Rect port = PortRect();
    NewTabScrollBar(LTRB(SmallInt(port.right - 15), top, SmallInt(port.right + 1), SmallInt(port.bottom - 14)),
                    maximum);
}

void EnableIcons(SmallInt first, SmallInt last, bool enable) {
    for (SmallInt icon = first; icon <= last; ++icon) {
        if (enable)
            MYICONUTILS_ENABLEICON(icon);
        else
            MYICONUTILS_DISABLEICON(icon);
    }
}

LongWord Now() {
    unsigned long now = 0;
    GetDateTime(&now);
    return LongWord(now);
}

DateTimeRec Today() {
    DateTimeRec d{};
    SecondsToDate(Now(), &d);
    return d;
}

Str255 Number(long n) {
    Str255 text;
    NumToString(n, text);
    return text;
}

}  // namespace

YTDRecinMem** TakeSavedIgnoredCheckLines() {
    YTDRecinMem** lines = gSavedIgnoredLines;
    gSavedIgnoredLines = nullptr;
    return lines;
}

// ---- The menu tail ----------------------------------------------------------------------------

void MAINLOOPS_INSERTMENUTAIL(MenuRef tabMenu) {
    // Each menu goes to the end of the bar, so that the tail keeps its order
    // even when one of its menus was in the bar already.
    auto append = [](MenuRef menu) {
        if (!menu) return;
        DeleteMenu(GetMenuID(menu));
        InsertMenu(menu, 0);
    };
    append(tabMenu);
    append(GLOBALVARIABLES_NEWP7MENUS[kUtilitiesSlot]);
    append(GLOBALVARIABLES_BROVIKMENU);
    append(GLOBALVARIABLES_INTERNETMENU);
    append(GLOBALVARIABLES_PURCHASESMENU);
    append(GLOBALVARIABLES_G_HELPMENU);
    DrawMenuBar();
}

// ---- Payroll Items ----------------------------------------------------------------------------

void MAINLOOPS_OPENPAYROLLITEMSTAB(SmallInt) {
    if (!MainWindowReady()) return;
    PortKeeper port;
    HideItemRange(24, 27);
    // The three item files exist from here on; one that exists is left as it is.
    if (const LongInt folder = GLOBALVARIABLES_ALTVREFS[18]; folder != 0) {
        HCreate(0, folder, Str255(kIncomeSourcesName), kItemFileCreator, kIncomeItemsFileType);
        HCreate(0, folder, Str255(kDeductionTypesName), kItemFileCreator, kDeductionItemsFileType);
        HCreate(0, folder, Str255(kEmployerContributionsName), kItemFileCreator, kEmployerItemsFileType);
    }
    V11VEASSISTANT_INITIALIZEVARIABLEEDITOR();  // the item table, the grid and the view
    MAINLOOPS_RESIZEEMPLIST();
    SetItemSize(10, 10);
    SetItemSize(16, 10);
    MYICONUTILS_DISABLEICON(1201);
    MYICONUTILS_DISABLEICON(1202);
    MAINLOOPS_INSERTMENUTAIL(nullptr);
}

// ---- Liabilities ------------------------------------------------------------------------------

// The characters a register entry keeps of a payee or a memo.
constexpr Byte kLiabilityTextLength = 40;

void MAINLOOPS_OPENLIABILITIESTAB(SmallInt) {
    if (!MainWindowReady()) return;
    PortKeeper port;
    DialogPtr dialog = EZDialog();
    // The liability breakouts start empty.
    for (BreakOutRec& row : V9CHECKROUTINES_THEBREAKOUTS) row = BreakOutRec{};

    UseThemeFont(kThemeSmallSystemFont, smSystemScript);
    HideItemRange(9, 16);
    HideItem(61);

    // The fields: dates, the check number, the payee, amounts and the memo.
    struct FieldSpec {
        Rect r;
        Byte kind;
    };
    const FieldSpec fields[8] = {
        {LTRB(164, 380, 224, 392), 1}, {LTRB(164, 401, 164, 413), 1}, {LTRB(466, 130, 530, 142), 1},
        {LTRB(592, 130, 656, 142), 3}, {LTRB(305, 175, 486, 187), 0}, {LTRB(545, 175, 626, 187), 2},
        {LTRB(305, 195, 486, 231), 0}, {LTRB(305, 249, 486, 261), 0},
    };
    for (SmallInt n = 1; n <= 8; ++n) {
        VOVudTextHndl field = AddTabTextField(n, fields[n - 1].r, fields[n - 1].kind, true, n == 6 ? 2 : 0);
        // The payee and the memo take no more than the register entry keeps.
        if (field && (n == 5 || n == 8)) (**field).maxLength = std::min<Byte>((**field).maxLength, kLiabilityTextLength);
    }
    for (SmallInt n = 9; n <= 15; ++n) {
        const SmallInt dv = SmallInt(25 * (n - 9));
        // Every row's amount ends at the same place.
        AddTabTextField(n, LTRB(562, SmallInt(309 + dv), 643, SmallInt(321 + dv)), 2, true, 2);
    }
    SetFieldText(3, utilities::ShortDateText(GLOBALVARIABLES_TODAYSDATE));
    SetFieldText(4, Number(GLOBALVARIABLES_CHECKNUMBER));
    ActivateField(3);

    // The frames of the panes.
    const SmallInt frameItems[4] = {30, 42, 43, 51};
    for (int k = 0; k < 4; ++k) GLOBALVARIABLES_G_MAINFRAMES[k + 1] = TakeItemRect(frameItems[k]);
    GLOBALVARIABLES_G_MAXMAINFRAMES = 4;
    // The employee list gives way: hidden, inactive, its scroll bar out of sight.
    HideItem(kMainEmployeeListItem);
    if (ListHandle list = GLOBALVARIABLES_EZEMPLIST) {
        LActivate(false, list);
        if (ControlHandle bar = GetListVerticalScrollBar(list)) {
            Rect r{};
            GetControlBounds(bar, &r);
            MoveControl(bar, r.left, SmallInt(r.top + 1000));
        }
    }

    NewTabScrollBar(TakeItemRect(41), 3);
    HideItems({52, 53});

    // The year of a tax payment starts as the current year; then the tab's
    // pop-ups, its list of stored payments and the breakout rows.
    {
        unsigned long now = 0;
        GetDateTime(&now);
        DateTimeRec today{};
        SecondsToDate(now, &today);
        EFTPSLINK_EFTPSYEAR = today.year;
    }
    V9CHECKROUTINES_SETUPWCMENUS();
    V9CHECKROUTINES_BUILDWCLIST(true);
    V9CHECKROUTINES_UPLOADWCBREAKOUTS();

    MAINLOOPS_INSERTMENUTAIL(nullptr);
    EnableIcons(1500, 1508, true);

    // The register pop-up: the registers of the registers menu (from its
    // item 7 on) after "New Register…" and a separator.
    SetItemText(kMainListLabelItem, Str255("Register:"));
    ShowDialogItem(dialog, kMainListLabelItem);
    MenuRef registers = GLOBALVARIABLES_THEMENU[10];
    const SmallInt markedRegister = registers ? MarkedItem(registers, 7) : 0;
    if (markedRegister > 0)
        UTILITIES_SETPOPUPMENUTOSTRING(dialog, kMainListPopupItem, MenuItemString(registers, markedRegister), 0);
    MenuRef menu = FreshPopupMenu(kRegistersPopupMenu, "regs");
    TheTabData().menus[9] = menu;
    if (menu) {
        AppendMenuItemText(menu, Str255("New Register…"));
        AppendMenu(menu, Str255("(-"));
        SmallInt marked = 0;
        for (SmallInt item = 7; registers && item <= CountMenuItems(registers); ++item) {
            AppendMenuItemText(menu, MenuItemString(registers, item));
            if (item == markedRegister) {
                marked = CountMenuItems(menu);
                CheckMenuItem(menu, marked, true);
            }
        }
        AttachPopup(kMainListPopupItem, menu, std::max<SmallInt>(marked, 1));
    }

    // The window's size, the help button and the button under the list.
    SizeWindow(EZWindow(), kLiabilitiesWidth, kLiabilitiesHeight, true);
    const Rect portRect = PortRect();
    Rect help = MYICONUTILS_GETICONLOCATION(101);
    if (!EmptyRect(&help)) {
        const SmallInt height = SmallInt(help.bottom - help.top);
        help.bottom = SmallInt(portRect.bottom - 5);
        help.top = SmallInt(help.bottom - height);
        MYICONUTILS_RELOCATEICON(101, help);
    }
    const Rect button = ItemRect(kMainWizardButtonItem);
    const Rect& frame1 = GLOBALVARIABLES_G_MAINFRAMES[1];
    UTILITIES_MOVECONTROLASDIALOGITEM(dialog, kMainWizardButtonItem, SmallInt(frame1.right - (button.right - button.left)),
                                      SmallInt(portRect.bottom - 12 - (button.bottom - button.top)));
}

// ---- Company ------------------------------------------------------------------------------------

void MAINLOOPS_OPENCOMPANYTAB(SmallInt) {
    if (!MainWindowReady()) return;
    PortKeeper port;
    DialogPtr dialog = EZDialog();
    if (MenuRef file = GLOBALVARIABLES_NEWP7MENUS[1]) {
        SetMenuItemText(file, 1, Str255("New Company"));
        EnableMenuItem(file, 6);
        DisableMenuItem(file, 14);
        DisableMenuItem(file, 17);
    }
    GLOBALVARIABLES_G_CHANGEDDEPTGROUP = false;
    HideItemRange(9, 15);
    HideItem(55);
    UseThemeFont(kThemeSmallSystemFont, smSystemScript);

    // The fields of the company's identity; fields 12 and 13 hold amounts.
    const Rect fields[13] = {
        LTRB(280, 130, 478, 142), LTRB(543, 130, 654, 142), LTRB(280, 150, 478, 162), LTRB(543, 150, 654, 162),
        LTRB(280, 170, 478, 182), LTRB(543, 170, 654, 182), LTRB(280, 190, 478, 202), LTRB(543, 190, 654, 222),
        LTRB(280, 210, 365, 222), LTRB(405, 210, 429, 222), LTRB(459, 210, 530, 222), LTRB(224, 262, 309, 274),
        LTRB(224, 301, 309, 313),
    };
    for (SmallInt n = 1; n <= 13; ++n) AddTabTextField(n, fields[n - 1], n >= 12 ? 2 : 0, false);
    TheTabData().activeText = FieldTE(1);

    HideItems({kMainListLabelItem, kMainListPopupItem});
    for (SmallInt frame = 1; frame <= 8; ++frame) GLOBALVARIABLES_G_MAINFRAMES[frame] = TakeItemRect(SmallInt(37 + frame));
    GLOBALVARIABLES_G_MAXMAINFRAMES = 7;
    NewTabScrollBar(GLOBALVARIABLES_G_MAINFRAMES[8], 47);

    for (int k = 0; k < 3; ++k) TheTabData().menus[k] = PopupFromResources(kCompanyTabMenus[k]);

    SetItemText(kMainListLabelItem, Str255("Company:"));

    // The employee list lists the companies. They are listed afresh in the
    // companies menus too, so that the open company is the one checked there
    // and the one row selected here, however it was opened or made.
    ListHandle list = GLOBALVARIABLES_EZEMPLIST;
    if (list) {
        LDelRow(0, 0, list);
        const Rect listRect = ItemRect(kMainEmployeeListItem);
        EraseRect(&listRect);
    }
    EDITCOMPINFO_BUILDFILELIST(GLOBALVARIABLES_ALTVREFS[0], 99, 0, list);
    MenuRef companies = GLOBALVARIABLES_THEMENU[13];
    const SmallInt markedCompany = companies ? MarkedItem(companies) : 0;
    if (markedCompany > 0)
        UTILITIES_SETPOPUPMENUTOSTRING(dialog, kMainListPopupItem, MenuItemString(companies, markedCompany), 0);

    // The list of departments and groups.
    TheTabData().list = MakeTabList(dialog, 52, kBasicListKind, 0, 2);
    EDITCOMPINFO_BUILDDEPTGROUPLIST(false);
    SetControlItemValue(46, 1);
    DisableItemControl(51);

    EDITCOMPINFO_FILLCOMPANYEZSCREEN();
    ActivateField(1);

    const SmallInt stateIDs = EDITCOMPINFO_COUNTVALIDSTATES();
    if (ControlHandle bar = TheTabData().scrollBar) SetControlMaximum(bar, std::max<SmallInt>(stateIDs - 4, 0));
    MAINLOOPS_INSERTMENUTAIL(nullptr);
}

// ---- Employees ----------------------------------------------------------------------------------

void MAINLOOPS_V14OPENEMPLOYEESTAB(bool loadSelected, bool altStationery, SmallInt, SmallInt) {
    if (!MainWindowReady()) return;
    PortKeeper port;
    ReplaceTabItems(kMainSharedItems, kEmployeesItemList);
    diskutils::LimitScreenFields();
    HideItemRange(62, 64);
    MAINLOOPS_RESIZEEMPLIST();

    // The fields and their labels in the small font, the double-overtime
    // pop-up and the labels after item 75 with them.
    for (SmallInt item = 13; item <= CountDITL(EZDialog()); ++item)
        if (item != 53) SetItemThemeFont(item, kControlFontSmallSystemFont);
    for (SmallInt item : {11, 12, 53}) SetItemThemeFont(item, kControlFontBigSystemFont);
    TheTabData().changed = false;

    AttachPopup(50, DISKUTILS_OTMENUS[0], 1);
    AttachPopup(78, DISKUTILS_OTMENUS[1], 1);

    MAINLOOPS_INSERTMENUTAIL(nullptr);
    MAINLOOPS_V14LOADDEPTGROUPMENUS();

    Cell cell{-1, -1};
    const bool selected = GLOBALVARIABLES_EZEMPLIST && LGetSelect(true, &cell, GLOBALVARIABLES_EZEMPLIST);
    if (!selected) cell = Cell{-1, -1};
    if (!loadSelected) {
        // A new employee, from the stationery.
        MULTIMAINDLOGS_SWAPEMPDATA(true, cell);
        TheTabData().title = Str255(altStationery ? kMCDefaultStationery : kDefaultStationery);
        MYICONUTILS_DISABLEICON(1005);
        if (MenuRef file = GLOBALVARIABLES_NEWP7MENUS[1]) DisableMenuItem(file, 1);
    } else {
        // The employee of the selected row, or a new employee when none is.
        MULTIMAINDLOGS_SWAPEMPDATA(!selected, cell);
    }
}

void MAINLOOPS_V14LOADDEPTGROUPMENUS() {
    if (!EZDialog()) return;
    // Item 29 lists the departments, item 30 the groups.
    for (SmallInt kind = 0; kind <= 1; ++kind) {
        ControlHandle control = ItemControl(SmallInt(29 + kind));
        if (!control) continue;
        // A pop-up without a menu of its own gets a new one; a menu it has is
        // filled anew (it may be shared through the resources).
        MenuRef menu = GetControlPopupMenuHandle(control);
        if (!menu) menu = FreshPopupMenu(kDeptGroupMenus[kind]);
        if (!menu) continue;
        RemoveAllItems(menu);
        std::vector<Str255> titles;
        CompanyDivisionTitles(kind, titles);
        for (const Str255& title : titles) AppendMenuItemText(menu, title);
        if (titles.empty()) {
            AppendMenu(menu, Str255("(None Defined, Use Edit"));
            AppendMenu(menu, Str255("(Company Info to create."));
        }
        AppendMenu(menu, Str255("(-"));
        AppendMenuItemText(menu, Str255("Not Assigned"));
        // Nothing is chosen yet: the employee's own entries are chosen when it is loaded.
        AttachPopup(SmallInt(29 + kind), menu, 0);
    }
}

// ---- HR -------------------------------------------------------------------------------------------

void MAINLOOPS_V14OPENHRTAB(bool, bool, SmallInt, SmallInt subTab) {
    if (!MainWindowReady()) return;
    PortKeeper port;
    WindowPtr window = EZWindow();
    ReplaceTabItems(kHRSharedItems, SmallInt(kFirstHRItemList + subTab));
    for (SmallInt item = 9; item <= CountDITL(EZDialog()); ++item) SetItemThemeFont(item, kControlFontBigSystemFont);
    SetItemThemeFont(11, kControlFontSmallSystemFont);
    // Item 57's pop-up loses its item 3; its menu is shared through the
    // resources, so a menu cut before is not cut again.
    if (ControlHandle control = ItemControl(57)) {
        MenuRef menu = GetControlPopupMenuHandle(control);
        const bool cutBefore = menu && gTrimmedHRMenu.menu == menu && gTrimmedHRMenu.count == CountMenuItems(menu);
        if (menu && !cutBefore && CountMenuItems(menu) >= 3) {
            DeleteMenuItem(menu, 3);
            gTrimmedHRMenu = TrimmedMenu{menu, CountMenuItems(menu)};
        }
        if (menu) SetControlMaximum(control, CountMenuItems(menu));
    }

    // Separators in place of five placeholder items; the middle three hidden.
    const SmallInt separatorItems[kHRTabSeparators] = {13, 28, 70, 81, 88};
    for (int k = 0; k < kHRTabSeparators; ++k) {
        const Rect r = TakeItemRect(separatorItems[k]);
        if (HUMANRESOURCES_G_HRTABSEPARATORS[k]) DisposeControl(HUMANRESOURCES_G_HRTABSEPARATORS[k]);
        HUMANRESOURCES_G_HRTABSEPARATORS[k] =
            NewControl(window, &r, Str255(), true, 0, 0, 0, kControlSeparatorLineProc, 0);
    }
    for (int k = 1; k <= 3; ++k)
        if (HUMANRESOURCES_G_HRTABSEPARATORS[k]) HideControl(HUMANRESOURCES_G_HRTABSEPARATORS[k]);

    // The two settings rows on top of the employee list, which the tab names
    // beside its section pop-up; the list keeps its label.
    if (ListHandle list = GLOBALVARIABLES_EZEMPLIST) {
        LAddRow(2, 0, list);
        SetListRow(list, 0, 0, std::string(1, char(kCarriageReturn)) + kEmployeeListSettings);
        SetListRow(list, 1, 0, kNewEmployeeSettings);
    }
    ShowCurrentListName();
    ShowDialogItem(EZDialog(), kMainListLabelItem);

    MAINLOOPS_INSERTMENUTAIL(nullptr);
    HUMANRESOURCES_G_PREVIOUSHRMODE = -1;
    MAINLOOPS_V14LOADPAYROLLVARMENUS();
    HUMANRESOURCES_V14SETUPEVALUATESCREEN();
    HUMANRESOURCES_V16SETUPHRFORMSSCREEN();
    TheTabData().changed = false;
    HUMANRESOURCES_V14SWITCHHRSUBTAB(subTab);
}

void MAINLOOPS_V14COPYPAYROLLVARMENU(MenuRef source, MenuRef dest) {
    if (!source || !dest) return;
    for (SmallInt item = 1; item <= CountMenuItems(source); ++item)
        AppendMenuItemText(dest, MenuItemString(source, item));
}

void MAINLOOPS_V14LOADPAYROLLVARMENUS() {
    if (!EZDialog()) return;
    SmallInt nextID = kFirstHRItemMenu;
    auto attach = [](SmallInt item, MenuRef menu) { AttachPopup(item, menu, 1); };
    // The source menu of an item file and its copies, in the order of the ids.
    auto build = [&](SmallInt kind, SmallInt sourceItem, std::initializer_list<SmallInt> copyItems) {
        MenuRef source = FreshPopupMenu(nextID++);
        if (source) {
            AppendMenuItemText(source, Str255(kNone));
            AppendMenu(source, Str255("(-"));
            std::vector<Str255> titles;
            ItemFileTitles(kind, titles);
            for (const Str255& title : titles) AppendMenuItemText(source, title);
        }
        attach(sourceItem, source);
        for (SmallInt item : copyItems) {
            MenuRef copy = FreshPopupMenu(nextID++);
            MAINLOOPS_V14COPYPAYROLLVARMENU(source, copy);
            attach(item, copy);
        }
        return source;
    };
    build(kItemIncome, 20, {22, 59, 68});
    MenuRef deductions = build(kItemDeduction, 19, {});
    for (SmallInt item : {21, 33, 37, 41, 45, 49}) {
        MenuRef copy = FreshPopupMenu(nextID++);
        MAINLOOPS_V14COPYPAYROLLVARMENU(deductions, copy);
        attach(item, copy);
    }
    build(kItemEmployer, 34, {38, 42, 46, 50});
    // The loan's repaying deduction: the same deductions in the same places,
    // a tax shown but not to be chosen.
    MenuRef repaying = FreshPopupMenu(nextID++);
    MAINLOOPS_V14COPYPAYROLLVARMENU(deductions, repaying);
    if (repaying) {
        std::vector<IncWithRec> records;
        ItemFileRecords(kItemDeduction, records);
        for (std::size_t k = 0; k < records.size(); ++k)
            if (!loanmanager::CanRepayLoan(records[k].typeWord, records[k].taxTableID))
                DisableMenuItem(repaying, SmallInt(k + 3));
    }
    attach(115, repaying);
    HUMANRESOURCES_V14SETUPPENSIONSCREEN();
}

// ---- Process Payroll ------------------------------------------------------------------------------

void MAINLOOPS_OPENPROCESSPAYROLLTAB(SmallInt mode) {
    if (!MainWindowReady()) return;
    PortKeeper port;
    HLock(GLOBALVARIABLES_EZDATAHANDLE);
    if (mode == kModeWizardPayroll) HideItem(kMainListLabelItem);
    HideItemRange(9, 15);
    HideItems({19, 22, 23});

    SizeWindow(EZWindow(), kCheckTabWidth, CheckTabHeight(), true);
    MAINLOOPS_RESIZEEMPLIST();

    SetItemText(17, TheTabData().title);
    if (NEWPREFS_QUICKCALC) {
        HideItem(16);
        SetControlItemValue(18, 1);
    }

    Cell cell{};
    if (!EmployeeSelected(cell)) {
        EnableIcons(1302, 1305, false);
        if (mode != kModeWizardPayroll) EnableIcons(1300, 1301, false);
    }

    GLOBALVARIABLES_FIRSTMODULEINMEM = nullptr;
    // The check of the selected employee is loaded; its lines give the
    // scroll maximum.
    const SmallInt maximum = mode == kModeWizardPayroll ? MAINLOOPS_COUNTRECINMEMHNDLS() : LoadUpNewPreview(Str255());
    NewCheckScrollBar(118, maximum);
    HUnlock(GLOBALVARIABLES_EZDATAHANDLE);

    MAINLOOPS_INSERTMENUTAIL(GLOBALVARIABLES_NEWP7MENUS[kProcessSlot]);

    // The dialog that adds an item to the check, in front (one an earlier
    // opening left goes first).
    if (GLOBALVARIABLES_G_ADDITEMINPPDLOG) DisposeDialog(GLOBALVARIABLES_G_ADDITEMINPPDLOG);
    GLOBALVARIABLES_G_ADDITEMINPPDLOG = GetNewDialog(kAddItemDialog, nullptr, kFirstWindowOfClass);
    if (GLOBALVARIABLES_G_ADDITEMINPPDLOG) SetDialogDefaultItem(GLOBALVARIABLES_G_ADDITEMINPPDLOG, 1);
    for (SmallInt item = 16; item <= 18; ++item) SetItemSize(item, 10);
    for (SmallInt item = 4; item <= 6; ++item) {
        ControlHandle control = nullptr;
        if (GLOBALVARIABLES_G_ADDITEMINPPDLOG &&
            GetDialogItemAsControl(GLOBALVARIABLES_G_ADDITEMINPPDLOG, item, &control) == noErr && control) {
            ControlFontStyleRec style{};
            style.flags = kControlUseSizeMask;
            style.size = 10;
            SetControlFontStyle(control, &style);
        }
    }
    MAINLOOPS_CREATEADDPPVARSLIST();

    if (GLOBALVARIABLES_PAYPERIODENDING == 0 && NEWPREFS_AUTOHOLIDAYS.flags != 0)
        PROCESSPAYROLL_REQUESTPAYPERIODENDINGDATE();
}

void MAINLOOPS_CREATEADDPPVARSLIST() {
    std::vector<Str255> incomes, deductions, contributions;
    ItemFileTitles(kItemIncome, incomes);
    ItemFileTitles(kItemDeduction, deductions);
    ItemFileTitles(kItemEmployer, contributions);
    const auto incomeCount = SmallInt(incomes.size());
    const auto deductionCount = SmallInt(deductions.size());
    GLOBALVARIABLES_G_ADDPPFIRSTDED = SmallInt(incomeCount + 1);
    GLOBALVARIABLES_G_ADDPPFIRSTCONT = SmallInt(incomeCount + deductionCount + 2);

    const auto rows = SmallInt(incomes.size() + deductions.size() + contributions.size() + 2);
    ListHandle list = MakeTabList(GLOBALVARIABLES_G_ADDITEMINPPDLOG, kAddItemListItem, kDisabledListKind, rows, 1);
    GLOBALVARIABLES_G_ADDITEMINPPLIST = list;
    if (!list) return;
    // The incomes, a separator, the deductions, a separator, the contributions.
    const std::string separator = std::string(1, char(kCarriageReturn)) + "-";
    SmallInt row = 0;
    auto put = [&](const std::string& text) { SetListRow(list, row++, 0, text); };
    for (const Str255& title : incomes) put(std::string(title.bytes()));
    put(separator);
    for (const Str255& title : deductions) put(std::string(title.bytes()));
    put(separator);
    for (const Str255& title : contributions) put(std::string(title.bytes()));
}

SmallInt MAINLOOPS_COUNTRECINMEMHNDLS() {
    long rows = 15;
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next)
        rows += 1 + ((**line).diff1On ? 1 : 0) + ((**line).diff2On ? 1 : 0);
    const long visible = EZDialog() ? updateer::CheckRowsShown(PortRect().bottom) : 0;
    return SmallInt(std::clamp<long>(rows - visible + 1, 0, 32767));
}

// ---- Reports --------------------------------------------------------------------------------------

void MAINLOOPS_OPENREPORTSTAB(SmallInt) {
    if (!MainWindowReady()) return;
    PortKeeper port;
    DialogPtr dialog = EZDialog();
    VOVudDLogRec& tab = TheTabData();

    // 1. Sizes of the labels.
    HideItem(64);
    for (SmallInt item = 9; item <= 53; ++item) {
        const bool keeps = item == 24 || (item >= 28 && item <= 31) || item == 35 || item == 36;
        if (!keeps) SetItemSize(item, 10);
    }
    for (SmallInt item : {24, 25, 28, 42, 43, 60, 61, 62, 63, 65, 66}) SetItemSize(item, 12);
    HideItems({65, 66});

    // 2. The report catalogue, when it is empty.
    if (!GLOBALVARIABLES_G_FIRSTREPORTCACHE) CacheReports();
    HideItem(kMainListPopupItem);
    HideItemRange(9, 14);
    HideItems({19, 27, 44, 45, 46, 48, 54, 55, 37, 53, 43});
    CheckTabHeight();  // the window keeps its size here
    MAINLOOPS_RESIZEEMPLIST();

    // 3. The report area and the separator.
    for (int k = 0; k < 5; ++k) tab.frames[k] = Rect{};
    tab.frames[0] = ItemRect(19);
    HideItems({19, 20, 22, 26, 32, 33, 40, 41, 47, 53});
    const Rect separator = ItemRect(48);
    HideItem(48);
    // The separator is a control of the window, not an item: one an earlier
    // opening left goes first.
    if (MAINLOOPS_G_REPORTSTABSEPARATOR) DisposeControl(MAINLOOPS_G_REPORTSTABSEPARATOR);
    MAINLOOPS_G_REPORTSTABSEPARATOR =
        NewControl(EZWindow(), &separator, Str255(), true, 0, 0, 0, kControlSeparatorLineProc, 0);
    SetItemSize(58, 10);
    SetItemSize(57, 12);
    SetItemSize(59, 12);

    // 4. The reports list.
    tab.list = MakeTabList(dialog, 21, kDisabledListKind, 0, 4);
    P7REPORTS_BUILDREPORTSLIST(1);

    // 5. The tab's pop-up menus.
    const DateTimeRec today = Today();
    const SmallInt quarter = SmallInt((today.month - 1) / 3 + 1);
    tab.menus[0] = PopupFromResources(kReportKindsMenu);
    tab.menus[1] = PopupFromResources(kDepartmentsMenu);
    AttachPopup(27, tab.menus[1], 1);
    tab.menus[2] = PopupFromResources(kQuartersMenu);
    if (tab.menus[2]) MarkOnly(tab.menus[2], quarter);
    const Str255 date = utilities::ShortDateText(Now());
    SetItemText(30, date);
    SetItemText(31, date);
    SetItemText(35, Number(today.year));
    SetItemText(36, Number(today.year));
    tab.menus[3] = PopupFromResources(kMonthsMenu);
    if (tab.menus[3]) MarkOnly(tab.menus[3], today.month);
    tab.menus[4] = PopupFromResources(kReportRangeMenu);
    AttachPopup(44, tab.menus[4], 1);

    // The employee lists of the lists menu (from its item 8 on), the open one marked.
    tab.menus[5] = FreshPopupMenu(kReportListsMenu);
    if (MenuRef lists = tab.menus[5]) {
        MenuRef source = GLOBALVARIABLES_NEWP7MENUS[kEmployeeListsPopupSlot];
        SmallInt marked = 0;
        for (SmallInt item = 8; source && item <= CountMenuItems(source); ++item) {
            const Str255 name = MenuItemString(source, item);
            AppendMenuItemText(lists, name);
            if (marked == 0 && EqualString(name, Str255(kMasterList), false, false)) {
                marked = CountMenuItems(lists);
                CheckMenuItem(lists, marked, true);
            }
        }
        AttachPopup(42, lists, std::max<SmallInt>(marked, 1));
    }
    // Every row of the employee list.
    tab.menus[6] = FreshPopupMenu(kReportEmployeesMenu);
    if (MenuRef employees = tab.menus[6]) {
        for (SmallInt row = 0; GLOBALVARIABLES_EZEMPLIST && row < LRowCount(GLOBALVARIABLES_EZEMPLIST); ++row)
            AppendMenuItemText(employees, EmployeeRowName(row));
        AttachPopup(43, employees, 1);
    }

    // 6.
    P7REPORTS_G_OLDREPORT = 0;
    EnableIcons(1403, 1408, false);
    SetControlItemValue(17, 1);
    HideItems({23, 51, 52, 29, 30, 31, 34, 35, 36, 38, 39});

    // 7. The company's departments join menu 604.
    if (MenuRef departments = tab.menus[1]) {
        std::vector<Str255> titles;
        CompanyDivisionTitles(0, titles);
        for (const Str255& title : titles) AppendMenuItemText(departments, title);
        if (ControlHandle control = ItemControl(27)) SetControlMaximum(control, CountMenuItems(departments));
    }

    // 8.
    UseThemeFont(kThemeSystemFont, smSystemScript);
    InvalidateWindow(PortRect());
    MenuRef reports = GLOBALVARIABLES_NEWP7MENUS[kReportsSlot];
    for (SmallInt item = 3; reports && item < CountMenuItems(reports); ++item) DisableMenuItem(reports, item);
    MAINLOOPS_INSERTMENUTAIL(reports);

    // 9.
    if (GLOBALVARIABLES_THEDEFAULTS && !CARBONSUPPORT_BTST(TheDefaults().prefFlags, pfKeepReportsBox40))
        SetControlItemValue(40, 1);
    AttachPopup(39, JOBCOSTING_JOBREPORTPOPUP, 1);
    if (MenuRef kinds = tab.menus[0]) {
        for (SmallInt item = 1; item <= CountMenuItems(kinds); ++item) EnableMenuItem(kinds, item);
        AttachPopup(25, kinds, 1);
    }
    if (tab.menus[2]) AttachPopup(34, tab.menus[2], quarter);
    if (REPORTUTILS_THECRITERIA.enabled & kCriteriaPaidInLimit) SetControlItemValue(49, 1);
    MYICONUTILS_DISABLEICON(1401);
}

// ---- Pay History ---------------------------------------------------------------------------------

void MAINLOOPS_OPENPAYHISTORYTAB(SmallInt) {
    if (!MainWindowReady()) return;
    PortKeeper port;
    WindowPtr window = EZWindow();

    // 1.-2.
    for (SmallInt item = 18; item <= 20; ++item) SetItemSize(item, 10);
    HideItemRange(10, 16);
    HideItem(21);
    MAINLOOPS_STODAYSDATE1 = GLOBALVARIABLES_TODAYSDATE;
    MAINLOOPS_STODAYSDATE2 = GLOBALVARIABLES_TODAYSDATE2;
    if (!GLOBALVARIABLES_USEPP) SetItemText(19, Str255("Select Check Date:"));

    // 3.-5.
    SizeWindow(window, kCheckTabWidth, CheckTabHeight(), true);
    MAINLOOPS_RESIZEEMPLIST();
    HLock(GLOBALVARIABLES_EZDATAHANDLE);
    DisableToolbarTabs();
    HideItems({kMainListLabelItem, kMainListPopupItem});
    for (SmallInt item = 1; item <= 3; ++item) {
        Rect r = ItemRect(item);
        HideItem(item);
        InsetRect(&r, -1, -1);
        InvalidateWindow(r);
    }
    SetItemText(20, TheTabData().title);
    NewCheckScrollBar(158, 0);
    HUnlock(GLOBALVARIABLES_EZDATAHANDLE);

    // 6.
    MenuRef editMenu = GLOBALVARIABLES_NEWP7MENUS[kPayHistorySlot];
    MAINLOOPS_INSERTMENUTAIL(editMenu);

    // 7. The pay run's check is put aside while the tab shows posted checks.
    MAINMENUS_SAVEDFIRSTYTD = GLOBALVARIABLES_FIRSTYTD;
    GLOBALVARIABLES_FIRSTYTD = nullptr;
    gSavedIgnoredLines = GLOBALVARIABLES_G_IGNOREDFIRSTYTD;
    GLOBALVARIABLES_G_IGNOREDFIRSTYTD = nullptr;
    MAINMENUS_SAVEDQUICKCALC = NEWPREFS_QUICKCALC;
    NEWPREFS_QUICKCALC = false;
    MAINMENUS_SAVEDPROCESSDIRTY = GLOBALVARIABLES_PROCESSDIRTY;
    GLOBALVARIABLES_PROCESSDIRTY = false;
    MAINMENUS_SAVEDTODAYSDATE = GLOBALVARIABLES_TODAYSDATE;
    MAINMENUS_SAVEDCHECKNUMBER = GLOBALVARIABLES_CHECKNUMBER;

    // 8.
    for (SmallInt item = 10; item <= 16; ++item) DisableItemControl(item);
    for (SmallInt item = 2; editMenu && item <= CountMenuItems(editMenu); ++item) DisableMenuItem(editMenu, item);

    // 9. The employee's posted checks.
    ControlHandle checks = ItemControl(18);
    MenuRef periods = checks ? GetControlPopupMenuHandle(checks) : nullptr;
    TheTabData().menus[0] = periods;
    while (periods && CountMenuItems(periods) > 0) DeleteMenuItem(periods, 1);
    NEWEDITYTD_LOADP7YTDS();
    // A pay history that cannot be opened shows no check either.
    if (periods && CountMenuItems(periods) == 0) AppendMenuItemText(periods, Str255(kNone));
    if (checks && periods) {
        const SmallInt last = CountMenuItems(periods);
        SetControlMaximum(checks, last);
        SetControlValue(checks, last);
        SetControlTitle(checks, MenuItemString(periods, last));
        if (EqualString(MenuItemString(periods, 1), Str255(kNone), false, false)) {
            DisableItemControl(21);
            DeactivateControl(checks);
        } else {
            ActivateControl(checks);
            NEWEDITYTD_READTHEYTDS(last);
            CheckMenuItem(periods, last, true);  // the check on screen
            const Rect portRect = PortRect();
            const Rect area = LTRB(kCheckAreaLeft, kCheckAreaTop, SmallInt(portRect.right - 16), portRect.bottom);
            EraseRect(&area);
            InvalidateWindow(area);
            PROCESSPAYROLL_DRAWGROSSANDNET();
            PROCESSPAYROLL_SELECTPPFIELD(3, 1);
        }
    }

    // 10.
    DrawMenuBar();
    HideItem(kMainWizardButtonItem);
}

// ---- The scroll actions of the tab scroll bar ------------------------------------------------------

namespace {

// The new value of a scroll bar for a part: value, or value moved by `arrow`
// for the arrows and `page` for the page parts, within 0 and max. `moved`
// says whether the part may move at all (not up at 0, not down at the maximum).
SmallInt Scrolled(ControlHandle control, ControlPartCode part, SmallInt arrow, SmallInt page, bool& moved) {
    const SmallInt value = GetControlValue(control);
    const SmallInt maximum = GetControlMaximum(control);
    const bool up = part == kControlUpButtonPart || part == kControlPageUpPart;
    const bool down = part == kControlDownButtonPart || part == kControlPageDownPart;
    moved = (up && value > 0) || (down && value < maximum);
    if (!moved) return value;
    const SmallInt step = (part == kControlPageUpPart || part == kControlPageDownPart) ? page : arrow;
    return SmallInt(std::clamp<long>(long(value) + (up ? -step : step), 0, std::max<SmallInt>(maximum, 0)));
}

}  // namespace

void MAINLOOPS_EDITCOSCROLLTEXT(ControlHandle control, ControlPartCode part) {
    if (!control) return;
    bool moved = false;
    const SmallInt value = Scrolled(control, part, 1, 4, moved);
    if (!moved) return;
    SetControlValue(control, value);
    if (!EZDialog()) return;
    PortKeeper port;
    for (int frame = 5; frame <= 7; ++frame) {
        Rect r = GLOBALVARIABLES_G_MAINFRAMES[frame];
        InsetRect(&r, 1, 1);
        InvalidateWindow(r);
    }
    UPDATEER_UPDATESTATELIST();
}

void MAINLOOPS_LIABILITIESSCREENSCROLL(ControlHandle control, ControlPartCode part) {
    if (!control) return;
    bool moved = false;
    const SmallInt value = Scrolled(control, part, 1, 1, moved);
    if (!moved) return;
    // The amounts typed into the rows are kept before the rows move.
    LongArray5 amounts{}, kinds{}, typeWords{};
    V9CHECKROUTINES_DOWNLOADWCBREAKOUTS(amounts, kinds, typeWords);
    SetControlValue(control, value);
    V9CHECKROUTINES_UPLOADWCBREAKOUTS();
}

void MAINLOOPS_PPSCROLLTEXT(ControlHandle control, ControlPartCode part) {
    if (!control || !EZDialog()) return;
    const Rect portRect = PortRect();
    const bool page = part == kControlPageUpPart || part == kControlPageDownPart;
    const SmallInt oldValue = GetControlValue(control);
    bool moved = false;
    const SmallInt pageRows = SmallInt(std::max(updateer::CheckRowsShown(portRect.bottom) - 1, 1));
    SetControlValue(control, Scrolled(control, part, 1, pageRows, moved));
    if (!moved) return;
    const SmallInt newValue = GetControlValue(control);

    PortKeeper port;
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    // The field being edited moves with the lines.
    if (GLOBALVARIABLES_EZDATAHANDLE) {
        if (TEHandle te = TheTabData().activeText) {
            Rect r = (**te).viewRect;
            OffsetRect(&r, 0, SmallInt((oldValue - newValue) * kCheckRowHeight));
            (**te).destRect = r;
            (**te).viewRect = r;
        }
    }
    Rect area = LTRB(kScrolledLeft, kScrolledTop, SmallInt(portRect.right - 16), portRect.bottom);
    if (page) {
        EraseRect(&area);
    } else {
        area.bottom = SmallInt(area.bottom - 2);
        InvalidateWindow(area);
    }
    ClipRect(&area);
    UPDATEER_DRAWPPEZWINDOW(0, 0);
    SetClip(savedClip);
    DisposeRgn(savedClip);
}
