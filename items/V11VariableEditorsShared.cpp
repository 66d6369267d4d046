// The routines that the income editor and the deduction and
// employer-contribution editor share: the title test, the question which
// employees a change goes to, the file and account menus, the code menus and
// the choice of the incomes a deduction or contribution applies to.
#include <array>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainMenus.h"
#include "items/BitChecker.h"
#include "items/V11VariableEditors.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"

VOVudTextHndl V11VARIABLEEDITORS_G_FIRSTTF = nullptr;
VOVudTextHndl V11VARIABLEEDITORS_G_CURRENTTF = nullptr;

namespace {

constexpr SmallInt kUpdateListDialog = 11305;
constexpr SmallInt kUpdateListMenu = 11305;
constexpr SmallInt kApplicableIncomeDialog = 11205;
constexpr DialogItemIndex kOK = 1;
constexpr DialogItemIndex kCancel = 2;
// Dialog 11305: the lists pop-up, the small-font note and the check box of
// the new-employee settings.
constexpr DialogItemIndex kListPopup = 5;
constexpr DialogItemIndex kSmallNote = 6;
constexpr DialogItemIndex kSettingsBox = 7;
// The first item of the employee-lists menu that names a list.
constexpr SmallInt kFirstListMenuItem = 8;
// Dialog 11205: the list box and the all-or-none control.
constexpr DialogItemIndex kIncomeList = 4;
constexpr DialogItemIndex kAllOrNone = 5;

inline constexpr const char* kLinkChartListName = "Link Chart List";
constexpr LongInt kLinkChartRecordSize = 92;
inline constexpr const char* kPlaceholderItem = "x";
constexpr uint8_t kGroupCode = 3;

void ResetShared() {
    V11VARIABLEEDITORS_G_FIRSTTF = nullptr;
    V11VARIABLEEDITORS_G_CURRENTTF = nullptr;
}
const GlobalReset kResetShared(&ResetShared);

// Appends an item whose text comes from data, so that no character of it
// acts on the menu.
void AppendDataItem(MenuRef menu, const Str255& text) {
    AppendMenu(menu, Str255(kPlaceholderItem));
    SetMenuItemText(menu, CountMenuItems(menu), text);
}

ControlHandle ItemControl(DialogPtr d, DialogItemIndex item) {
    ControlHandle c = nullptr;
    return GetDialogItemAsControl(d, item, &c) == noErr ? c : nullptr;
}

// The Finder types that a kind of file menu collects.
bool TypeBelongsToKind(OSType type, SmallInt kind) {
    switch (kind) {
        case kScanDeductionTables: return type == FourCC("PLTw");
        case kScanDeductionCode: return type == FourCC("PCDw") || type == FourCC("PMPw");
        case kScanIncomeTables: return type == FourCC("PLTi");
        case kScanIncomeCode: return type == FourCC("PCDi") || type == FourCC("PMPi");
        case kScanEmployerTables: return type == FourCC("PLTe");
        case kScanEmployerCode: return type == FourCC("PCDe") || type == FourCC("PMPe");
        default: return false;
    }
}

// ---- The choice of incomes ---------------------------------------------------------

std::string RowText(bool included, const Str255& title) {
    std::string text(1, char(included ? kRowMarkerOff : kRowMarkerOn));
    text += char(kGroupCode);
    text += std::string(title.bytes());
    return text;
}

bool RowIncluded(ListHandle list, SmallInt row) {
    const std::string text = platform::ListCellText(list, Cell{row, 0});
    return text.empty() || uint8_t(text[0]) != kRowMarkerOn;
}

void SetRowIncluded(ListHandle list, SmallInt row, bool included) {
    std::string text = platform::ListCellText(list, Cell{row, 0});
    if (text.empty()) return;
    text[0] = char(included ? kRowMarkerOff : kRowMarkerOn);
    LSetCell(text.data(), SmallInt(text.size()), Cell{row, 0}, list);
}

// The two halves of the all-or-none control: every income left out (left)
// or every income counted (right).
void DrawAllOrNone(DialogPtr d, DialogItemIndex item) {
    const Rect r = platform::DialogItemRect(d, item);
    const SmallInt middle = SmallInt((r.left + r.right) / 2);
    FrameRect(&r);
    MoveTo(middle, r.top);
    LineTo(middle, SmallInt(r.bottom - 1));
    TextFont(kFontIDGeneva);
    TextSize(10);
    const Str255 left("Check All");
    const Str255 right("Uncheck All");
    const SmallInt base = SmallInt(r.bottom - 5);
    MoveTo(SmallInt(r.left + (middle - r.left - StringWidth(left)) / 2), base);
    DrawString(left);
    MoveTo(SmallInt(middle + (r.right - middle - StringWidth(right)) / 2), base);
    DrawString(right);
    TextFont(0);
    TextSize(0);
}

// Every item's text in 10 points.
void TenPointItems(DialogPtr d) {
    ControlFontStyleRec style{};
    style.flags = kControlUseSizeMask;
    style.size = 10;
    for (DialogItemIndex item = 1; item <= CountDITL(d); ++item)
        if (ControlHandle c = ItemControl(d, item)) SetControlFontStyle(c, &style);
}

// One row per record of the income item file, marked from the list.
void FillIncomeRows(ListHandle list, Handle packedList) {
    const Str255 name = ItemFileNameOfKind(kItemIncome);
    if (name.empty()) return;
    SmallInt ref = 0;
    if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[18], name, fsRdPerm, &ref) != noErr) return;
    for (SmallInt index = 0;; ++index) {
        IncWithRec rec{};
        LongInt count = LongInt(sizeof rec);
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("IncWithRec")) != noErr ||
            count != LongInt(sizeof rec))
            break;
        const bool included = BITCHECKER_ITEMISINPACKEDHANDLE(packedList, kItemIncome, index);
        const std::string text = RowText(included, Str255(rec.title));
        const SmallInt row = LAddRow(1, LRowCount(list), list);
        LSetCell(text.data(), SmallInt(text.size()), Cell{row, 0}, list);
    }
    FSClose(ref);
}

}  // namespace

// ---- Titles -------------------------------------------------------------------------

bool V11VARIABLEEDITORS_TITLEOK(const Str255& title, VERecInMemHndl own) {
    if (title.empty()) {
        utilities::StopMessage(Str255("You must provide a title for this item!"));
        return false;
    }
    for (VERecInMemHndl head : {GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME, GLOBALVARIABLES_EDITVARIABLEFIRSTWITH,
                                GLOBALVARIABLES_EDITVARIABLEFIRSTCONT}) {
        for (VERecInMemHndl e = head; e; e = (**e).next) {
            // The edited item may keep its title, also in other letter case.
            if (e == own) continue;
            if (EqualString(Str255((**e).title), title, false, false)) {
                utilities::StopMessage(Str255("That title is already in use!  Please provide a different one."));
                return false;
            }
        }
    }
    return true;
}

// ---- Which employees a change goes to -----------------------------------------------

bool V11VARIABLEEDITORS_RETURNUPDATELIST(Str255& listName, bool& update, bool changed, const Str255& title) {
    ParamText(title, Str255(), Str255(), Str255());
    DialogPtr d = GetNewDialog(kUpdateListDialog, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    SetDialogDefaultItem(d, kOK);
    if (ControlHandle note = ItemControl(d, kSmallNote)) {
        ControlFontStyleRec style{};
        style.flags = kControlUseFontMask;
        style.font = -2;  // the small system font
        SetControlFontStyle(note, &style);
    }

    MenuRef menu = NewMenu(kUpdateListMenu, Str255("lists"));
    SmallInt chosen = 1;
    if (changed) {
        AppendDataItem(menu, Str255(kMasterListName));
    } else {
        if (MenuRef lists = GLOBALVARIABLES_NEWP7MENUS[kEmployeeListsPopupSlot]) {
            for (SmallInt i = kFirstListMenuItem; i <= CountMenuItems(lists); ++i) {
                Str255 text;
                GetMenuItemText(lists, i, text);
                AppendDataItem(menu, text);
                if (EqualString(text, listName, false, false)) chosen = SmallInt(CountMenuItems(menu));
            }
        }
        // Every company has its master list, also when the menu is not filled.
        if (CountMenuItems(menu) == 0) AppendDataItem(menu, Str255(kMasterListName));
    }
    CheckMenuItem(menu, chosen, true);
    InsertMenu(menu, hierMenu);
    if (ControlHandle popup = ItemControl(d, kListPopup)) {
        SetControlPopupMenuHandle(popup, menu);
        SetControlMinimum(popup, 1);
        SetControlMaximum(popup, CountMenuItems(menu));
        SetControlValue(popup, chosen);
        if (changed) HiliteControl(popup, 255);
    }
    utilities::SetCheckBox(d, kSettingsBox, true);
    if (changed) utilities::EnableDialogItem(d, kSettingsBox, false);
    if (changed)
        if (ControlHandle box = ItemControl(d, kSettingsBox)) HiliteControl(box, 255);

    ShowWindow(GetDialogWindow(d));
    SelectWindow(GetDialogWindow(d));
    UTILITIES_SETUPMM(d);

    DialogItemIndex item = 0;
    while (item != kOK && item != kCancel) {
        item = utilities::NextModalDialogItem(d);
        if (item == kSettingsBox && !changed) utilities::ToggleCheckBox(d, kSettingsBox);
    }
    if (item == kOK) {
        SmallInt value = chosen;
        if (ControlHandle popup = ItemControl(d, kListPopup)) value = GetControlValue(popup);
        GetMenuItemText(menu, value, listName);
        update = utilities::CheckBoxOn(d, kSettingsBox);
    }
    DisposeDialog(d);
    DeleteMenu(kUpdateListMenu);
    DisposeMenu(menu);
    return item == kOK;
}

// ---- File, account and code menus ---------------------------------------------------

void V11VARIABLEEDITORS_FILLSCANMENU(LongInt folderID, MenuRef menu, SmallInt kind) {
    FILESORTUTILS_CLEANUPFILESORT();
    FILESORTUTILS_INITFILESORT();
    for (SmallInt index = 1; index > 0; ++index) {
        CatInfo info;
        if (GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, folderID, index, Str255(), &info) != noErr) break;
        if (info.isFolder) continue;
        if (TypeBelongsToKind(info.finderInfo.fdType, kind)) FILESORTUTILS_ADDTOFILESORT(Str255(info.name));
    }
    FILESORTUTILS_POPULATEFILEMENU(menu);
    FILESORTUTILS_CLEANUPFILESORT();
    InitCursor();
}

void V11VARIABLEEDITORS_LOADACCOUNTINGLINKMENUS(MenuRef first, MenuRef second) {
    const std::array<MenuRef, 2> menus{first, second};
    for (MenuRef m : menus) {
        if (!m) continue;
        AppendMenu(m, Str255("None"));
        AppendMenu(m, Str255("(-"));
    }
    SmallInt ref = 0;
    if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255(kLinkChartListName), fsRdPerm, &ref) != noErr) return;
    for (;;) {
        std::array<uint8_t, kLinkChartRecordSize> rec{};
        LongInt count = kLinkChartRecordSize;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, rec.data(), Str255("string data")) != noErr ||
            count != kLinkChartRecordSize)
            break;
        // The account is the length-prefixed text at the start of the record.
        const std::size_t length = std::min<std::size_t>(rec[0], kLinkChartRecordSize - 1);
        const Str255 account =
            Str255::fromBytes(std::string_view(reinterpret_cast<const char*>(rec.data() + 1), length));
        for (MenuRef m : menus)
            if (m) AppendDataItem(m, account);
    }
    FSClose(ref);
}

void V11VARIABLEEDITORS_BROVIKSPLITSTRING(Str255& text, Str255& second) {
    const std::string whole(text.bytes());
    std::string before, after;
    bool tabSeen = false;
    for (char c : whole) {
        if (c == '\t') {
            tabSeen = true;
            continue;
        }
        (tabSeen ? after : before) += c;
    }
    text = Str255::fromBytes(before);
    second = Str255::fromBytes(after);
}

void V11VARIABLEEDITORS_GETFEDSTATECODEZ(MenuRef menu) { RIVODADISUPPORT_DOWNLOADCODESMENU(true, menu); }

void V11VARIABLEEDITORS_GETLOCALCODEZ(MenuRef menu) { RIVODADISUPPORT_DOWNLOADCODESMENU(false, menu); }

LongInt V11VARIABLEEDITORS_HANDLELOCALGMENU(MenuRef menu, SmallInt top, SmallInt left, SmallInt item) {
    return UTILITIES_HANDLEGENEVAMENU(menu, top, left, item);
}

// ---- The incomes an item applies to -------------------------------------------------

bool V11VARIABLEEDITORS_SELECTAPPLICABLEINCOME(Handle& packedList) {
    DialogPtr d = GetNewDialog(kApplicableIncomeDialog, nullptr, kFirstWindowOfClass);
    if (!d) return packedList != nullptr;
    SetDialogDefaultItem(d, kOK);
    TenPointItems(d);
    if (!CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(d, kIncomeList, kCheckListKind, 0)) {
        utilities::StopMessage(Str255("List creation failure!"));
        DisposeDialog(d);
        return false;
    }
    ListHandle list = CUSTOMLISTS_LISTOFITEM(d, kIncomeList);
    FillIncomeRows(list, packedList);
    const Rect allOrNone = platform::DialogItemRect(d, kAllOrNone);
    SetDialogItem(d, kAllOrNone, userItem, UserItemHandle(DrawAllOrNone), &allOrNone);

    ShowWindow(GetDialogWindow(d));
    SelectWindow(GetDialogWindow(d));
    UTILITIES_SETUPMM(d);

    DialogItemIndex item = 0;
    while (item != kOK && item != kCancel) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        item = utilities::HandleModalDialogEvent(d, event);
        if (item == kIncomeList) {
            Cell cell{0, 0};
            while (LGetSelect(true, &cell, list)) {
                SetRowIncluded(list, cell.v, !RowIncluded(list, cell.v));
                LSetSelect(false, cell, list);
            }
        } else if (item == kAllOrNone) {
            GrafPtr saved = nullptr;
            GetPort(&saved);
            SetPortWindowPort(GetDialogWindow(d));
            Point where = event.where;
            GlobalToLocal(&where);
            SetPort(saved);
            const bool include = where.h > (allOrNone.left + allOrNone.right) / 2;
            for (SmallInt row = 0; row < LRowCount(list); ++row) SetRowIncluded(list, row, include);
        }
    }
    if (item == kOK) {
        if (packedList) DisposeHandle(packedList);
        packedList = BITCHECKER_PACKITEMLISTHANDLE(list, nullptr, true);
    }
    DisposeDialog(d);
    return packedList != nullptr;
}
