// The account designation and posting dialog (dialog 527), the new-account
// dialog of Foresight Financials (dialog 999) and the link-list file the
// dialog keeps.
#include "links/DesignateAccounts.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoopsRights.h"
#include "links/BrovikLink.h"
#include "links/BrovikPosting.h"
#include "links/ExportedFiles.h"
#include "links/ForesightLink.h"
#include "links/IIFExport.h"
#include "links/QIFExport.h"
#include "links/LinkListReport.h"
#include "links/PostingDrivers.h"
#include "links/QuickBooksLink.h"
#include "links/QuickenSupport.h"
#include "links/ZarbSupport.h"
#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/UnwrittenFiles.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/V11Logger.h"
#include "ui/HMHelpManager.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

// Runs the dialog that links payroll variables to accounts of the chosen accounting program and
// posts paychecks or liability checks to it. The state lives in one record, g, which Open fills
// and Close wipes. Open builds the variables list before it loads the links, because the link
// texts are made from that list's rows. The main loop takes item numbers from NextItem and passes
// them to handlers; the links list with its six columns is the working copy of the links. Post
// writes those rows to disk before it calls a posting driver, and Close saves them again.
bool GLOBALVARIABLES_G_FERLOWVERSIONON = false;

namespace {

GlobalReset g_reset([] { GLOBALVARIABLES_G_FERLOWVERSIONON = false; });

constexpr ResType kConnectionType = FourCC("ConM");
constexpr ResID kCompanyNameID = 128;
constexpr ResID kCashAccountID = 129;
constexpr ResID kLiabilityCashID = 998;
constexpr ResType kLiabilityCashType = FourCC("Acct");
constexpr SmallInt kSideMenuID = 5271;
constexpr SmallInt kLinkLimitAlert = 1059;
constexpr SmallInt kRegistersMenuSlot = 10;  // GLOBALVARIABLES_THEMENU: menu 73
constexpr SmallInt kRegistersMenuEntry = 9;  // GLOBALVARIABLES_NEWP7MENUS
constexpr SmallInt kEmployeeListsEntry = 19; // GLOBALVARIABLES_P7MENUS: menu 13500
constexpr SmallInt kBulletMark = 0xA5;
constexpr SmallInt kDefaultRegisterItem = 7;
constexpr SmallInt kListScrollRoom = 15;
constexpr SmallInt kListCellHeight = 11;
// STR# 527 items of the dialog.
constexpr SmallInt kLinkLimitText = 20;
constexpr SmallInt kPaycheckOptionLabel = 22;
constexpr SmallInt kLiabilityOptionLabel = 23;

LongInt LinkFolder() { return GLOBALVARIABLES_ALTVREFS[links::kLinkListFolderSlot]; }

// Targets 5 and 98 word their links as negative and positive instead of debit and credit, may post
// without a net-pay link, and have QIF files named when a posting is refused.
bool IsQIFTarget(SmallInt target) { return target == 5 || target == 98; }
bool IsForesight(SmallInt target) { return target == 2; }

std::string Bytes(const Str255& s) { return std::string(s.bytes()); }
Str255 FromBytes(const std::string& s) { return Str255::fromBytes(s); }
Str255 Message(SmallInt item) {
    Str255 text;
    GetIndString(text, kLinkMessages, item);
    return text;
}
Str255 Number(LongInt n) { return Str255(std::to_string(n)); }

// ---- List cells ---------------------------------------------------------------------------------

Str255 CellText(ListHandle list, SmallInt row, SmallInt column) {
    Str255 text;
    if (list) UTILITIES_GETSTRINGINLIST(list, Cell{row, column}, text);
    return text;
}
void SetCellText(ListHandle list, SmallInt row, SmallInt column, const Str255& text) {
    if (list) LSetCell(text.bytes().data(), SmallInt(text.size()), Cell{row, column}, list);
}
// LGetSelect with true searches onward from the given cell, so the search has to start at 0,0 to
// find the first selected row. When nothing is selected, row keeps the caller's value.
bool SelectedRow(ListHandle list, SmallInt& row) {
    Cell cell{0, 0};
    if (!list || !LGetSelect(true, &cell, list)) return false;
    row = cell.v;
    return true;
}

// A list over a dialog item: the item's rectangle less room for the scroll
// bar, one column as wide as the view (added columns stay out of view),
// cells 11 pixels high, one cell selectable, the item framed.
ListHandle CreateList(DialogPtr dialog, DialogItemIndex item, SmallInt columns, SmallInt listDefinition) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    WindowPtr window = GetDialogWindow(dialog);
    SetPortWindowPort(window);
    const Rect box = platform::DialogItemRect(dialog, item);
    Rect view = box;
    view.right = SmallInt(view.right - kListScrollRoom);
    const ListBounds bounds{0, 0, 0, 1};
    // The List Manager draws with the font of the current port, which is why the dialog's window
    // is made the port and set to Geneva 9 before LNew; the caller's port is put back at the end.
    TextFont(kFontIDGeneva);
    TextSize(9);
    // A listDefinition of 130 stands for the standard definition 0 created with drawing switched
    // off; any other value is passed on as it is, with drawing on. UpdateDialog switches drawing
    // on for the dialog's own lists in either case.
    ListHandle list = LNew(&view, &bounds, Point{kListCellHeight, SmallInt(view.right - view.left)},
                           listDefinition == 130 ? 0 : listDefinition, window, listDefinition != 130, false, false,
                           true);
    if (list) {
        if (columns > 1) LAddColumn(SmallInt(columns - 1), 1, list);
        SetListSelectionFlags(list, lOnlyOne);
        Rect frame = box;
        InsetRect(&frame, -1, -1);
        FrameRect(&frame);
    }
    SetPort(saved);
    return list;
}

// ---- The dialog's state ---------------------------------------------------------------------------

struct Designate {
    DialogPtr dialog = nullptr;
    HMRuntimeDataHndl help = nullptr;  // the dialog's quick help; nil when the file is missing
    SmallInt target = 0;
    Str255 fileName;
    ListHandle variables = nullptr;
    ListHandle accounts = nullptr;
    ListHandle links = nullptr;
    // Section bounds of the variables list, worked out in BuildVariables: r8 is the base row of
    // the summary variables, r4 the first income, r2 the first deduction, r3 the first employer
    // contribution. They must match the rows of the list, since a link stores a kind and an index
    // and not a row.
    SmallInt r8 = 0, r4 = 0, r2 = 0, r3 = 0;
    bool expanded = false;
    LongWord checkDate = 0, postDate = 0;
    Str255 liabilityCash;
    MenuRef listMenu = nullptr;
    MenuRef registerMenu = nullptr;
    MenuRef sideMenu = nullptr;
    SmallInt markedList = 0;  // the item marked in the employee-lists menu
    // The links a save could not write (the person was told): leaving the
    // dialog with the same links does not try and tell again.
    bool saveFailed = false;
    std::vector<links::DesignatedLink> notSaved;
};
// There is one dialog at a time. A set g.dialog is what marks it as open, for
// DesignateBrovikAccounts as well as for DesignateDialogList.
Designate g;

WindowPtr Window() { return GetDialogWindow(g.dialog); }
ControlHandle Control(DialogItemIndex item) {
    ControlHandle c = nullptr;
    return GetDialogItemAsControl(g.dialog, item, &c) == noErr ? c : nullptr;
}
// A missing control reads as 0, the same as a box or radio button that is off.
SmallInt Value(DialogItemIndex item) {
    ControlHandle c = Control(item);
    return c ? GetControlValue(c) : 0;
}
void SetValue(DialogItemIndex item, SmallInt value) {
    if (ControlHandle c = Control(item)) SetControlValue(c, value);
}
// Part code 255 is the Control Manager's inactive state; 0 makes the control active again.
void Dim(DialogItemIndex item, bool dim) {
    if (ControlHandle c = Control(item)) HiliteControl(c, dim ? 255 : 0);
}
void Hide(DialogItemIndex item) { HideDialogItem(g.dialog, item); }
void Show(DialogItemIndex item) { ShowDialogItem(g.dialog, item); }
void SetText(DialogItemIndex item, const Str255& text) { utilities::SetDialogItemString(g.dialog, item, text); }
Str255 Text(DialogItemIndex item) { return utilities::DialogItemString(g.dialog, item); }
Str255 PopupText(DialogItemIndex item) {
    ControlHandle c = Control(item);
    if (!c) return Str255();
    // The value is checked against the menu before it is used, because AttachPopup keeps the
    // control's value and maximum at 1 or more even for an empty menu.
    MenuRef menu = GetControlPopupMenuHandle(c);
    Str255 text;
    if (menu && GetControlValue(c) >= 1 && GetControlValue(c) <= CountMenuItems(menu))
        GetMenuItemText(menu, GetControlValue(c), text);
    return text;
}
void Redraw() { InvalWindowRect(Window(), &Window()->portRect); }

// Sized, the dialog keeps its whole frame on the screen: grown past the
// bottom, it moves up (its title bar no higher than just under the menu bar).
void SizeDialog(SmallInt height) {
    WindowPtr window = Window();
    SizeWindow(window, kDesignateWidth, height, true);
    const Rect frame = platform::StructureRect(window);
    // If the frame ends 40 pixels below the screen and the content starts at 120, the new top is
    // 80, or the lowest allowed top under the menu bar when that is greater. The window is only
    // ever moved up here, and its left edge stays.
    const int over = frame.bottom - platform::kScreenHeight;
    if (over > 0) {
        const int titleBar = window->content.top - frame.top;
        const int top = std::max(window->content.top - over, platform::kMenuBarHeight + titleBar);
        if (top < window->content.top) MoveWindow(window, window->content.left, SmallInt(top), false);
    }
    Redraw();
}
void Expand() {
    Hide(kDesignateExpand);
    Show(kDesignateCollapse);
    SizeDialog(kDesignateExpandedHeight);
    g.expanded = true;
}
void Collapse() {
    Hide(kDesignateCollapse);
    Show(kDesignateExpand);
    SizeDialog(kDesignateCollapsedHeight);
    g.expanded = false;
}

// ---- Variables and link texts ---------------------------------------------------------------------

Str255 VariableName(SmallInt kind, SmallInt index) {
    // Turns the stored kind and index back into a row and reads the name there, so it gives
    // sensible text only once BuildVariables has filled the list and the section bounds.
    const SmallInt row = links::VariableRowOfLink(kind, index, g.r8, g.r4, g.r2, g.r3);
    return CellText(g.variables, row, 0);
}
Str255 Connector(bool debit, bool switched) { return links::LinkConnector(g.target, debit, switched); }

// BROVIKLINK_DESIGNATEBROVIKACCOUNTS_COUNTEXISTING
SmallInt CountExisting(const Str255& kind, const Str255& index) {
    // The cells are compared as text, so callers pass both values through Number, which writes
    // them the way AppendDesignatedLinkRow did.
    SmallInt count = 0;
    for (SmallInt row = 0; row < LRowCount(g.links); ++row)
        if (CellText(g.links, row, 1) == kind && CellText(g.links, row, 2) == index) ++count;
    return count;
}

// RETURNBROVIKNETACCT and RETURNBROVIKDEFINCOMEACCT: column 4 of the last
// net-pay link, of the last gross-pay link.
Str255 LastTotalsAccount(bool net) {
    Str255 account;
    for (SmallInt row = 0; row < LRowCount(g.links); ++row) {
        if (CellText(g.links, row, 1) != "1") continue;
        // Within kind 1, index 0 is net pay and all other indexes count as gross pay. The
        // comparison with net therefore picks the one group or the other, and a later row replaces
        // an earlier one. The result is empty when no row fits.
        if ((CellText(g.links, row, 2) == "0") == net) account = CellText(g.links, row, 4);
    }
    return account;
}
// A link of any kind 1 variable other than index 0 is enough, so a link made for a single
// department also satisfies the question in Post.
bool HasGrossPayLink() {
    for (SmallInt row = 0; row < LRowCount(g.links); ++row)
        if (CellText(g.links, row, 1) == "1" && CellText(g.links, row, 2) != "0") return true;
    return false;
}

void AppendLinkRow(const links::DesignatedLink& link) { links::AppendDesignatedLinkRow(g.links, link); }

// ---- Opening --------------------------------------------------------------------------------------

void BuildVariables() {
    // Fills the list in the order PayrollVariables returns and counts the sections on the way. The
    // section bounds assume that this order is totals, summary, incomes, deductions, employer
    // contributions.
    g.variables = CreateList(g.dialog, kDesignateVariables, 1, 0);
    const std::vector<links::PayrollVariable> variables = links::PayrollVariables();
    SmallInt departments = 0, incomes = 0, deductions = 0;
    for (const links::PayrollVariable& v : variables) {
        if (v.kind == kLinkKindTotals && v.index >= 2) ++departments;
        if (v.kind == kLinkKindIncome) ++incomes;
        if (v.kind == kLinkKindDeduction) ++deductions;
        if (g.variables) UTILITIES_SETSTRINGINLIST(g.variables, Cell{0, 0}, v.name, true);
    }
    // With 2 departments, 3 incomes and 4 deductions, r8 is 5, r4 is 10, r2 is 13 and r3 is 17.
    // Rows 0 to 3 are then totals, 4 to 9 summary, 10 to 12 incomes, 13 to 16 deductions, and
    // employer contributions start at 17. The summary section has six rows because its first one
    // lies just before r8 and has index -1.
    g.r8 = SmallInt(departments + 3);
    g.r4 = SmallInt(g.r8 + 5);
    g.r2 = SmallInt(g.r4 + incomes);
    g.r3 = SmallInt(g.r2 + deductions);
}

// Column 0 is never read from disk: it is composed afresh from the variable's name, the connector
// and the account. Loading also fills g.liabilityCash and the global company name and cash account
// when the link file holds them.
void LoadLinks() {
    std::vector<links::DesignatedLink> rows = links::LoadDesignatedLinks(g.target, g.fileName, &g.liabilityCash);
    for (links::DesignatedLink& l : rows) {
        Str255 display;
        if (links::UsesBrovikLinks(g.target))
            display = FromBytes(l.account + " " + l.name);
        else if (GLOBALVARIABLES_G_FERLOWVERSIONON)
            display = BROVIKLINK_GETFULLFORESIGHTACCOUNT(FromBytes(l.account));
        else
            display = FromBytes(l.account);
        Str255 text = VariableName(l.kind, l.index);
        text += Connector(l.debit, false);
        text += display;
        l.text = Bytes(text);
        AppendLinkRow(l);
        if (IsQIFTarget(g.target) && g.sideMenu) {
            SetMenuItemText(g.sideMenu, 1, Str255("Debit"));
            SetMenuItemText(g.sideMenu, 2, Str255("Credit"));
        }
    }
}

// Only asks whether a saved chart can be read; the rows read here are dropped, and the target's
// own reader fills the accounts list. These readers get true where ImportChart passes false.
// Targets without a case of their own, such as 1 and 99, use the QuickBooks reader.
void FillSavedChart() {
    std::vector<std::string> accounts;
    if (!links::ReadChartList(accounts)) return;
    switch (g.target) {
        case 2: ReadForesightList(g.accounts, g.dialog, true); break;
        case 5: QUICKENSUPPORT_READQUICKENLIST(g.accounts, g.dialog, true); break;
        case 98: BROVIKLINK_READBIGBUSINESSLIST(g.accounts, g.dialog, true); break;
        case 6:
        case 7: ZARBSUPPORT_READZARBLIST(g.accounts, g.dialog, true); break;
        default: ReadQuickBooksList(g.accounts, g.dialog, true); break;
    }
}

// The menu belongs to the application, so Close detaches it from the popup but must not dispose
// it.
MenuRef RegisterMenu() {
    return GLOBALVARIABLES_THEMENU[kRegistersMenuSlot] ? GLOBALVARIABLES_THEMENU[kRegistersMenuSlot]
                                                       : GLOBALVARIABLES_NEWP7MENUS[kRegistersMenuEntry];
}

void AttachPopup(DialogItemIndex item, MenuRef menu, SmallInt value) {
    ControlHandle c = Control(item);
    if (!c || !menu) return;
    SetControlPopupMenuHandle(c, menu);
    SetControlMinimum(c, 1);
    // The maximum stays at least 1, so an empty menu does not give the control a range that ends
    // below its minimum.
    SetControlMaximum(c, std::max<SmallInt>(1, CountMenuItems(menu)));
    SetControlValue(c, value);
}

void BuildMenus() {
    // Menu 3505: plain copies of the employee lists, the marked one bulleted.
    g.listMenu = NewMenu(kDesignateListMenuID, Str255());
    InsertMenu(g.listMenu, hierMenu);
    MenuRef lists = GLOBALVARIABLES_P7MENUS[kEmployeeListsEntry];
    SmallInt shown = 1;
    if (lists) {
        for (SmallInt k = 1; k <= CountMenuItems(lists); ++k) {
            Str255 text;
            GetMenuItemText(lists, k, text);
            // AppendMenu gives characters such as a semicolon, slash or opening parenthesis a
            // special meaning. The item is therefore added as a plain x, and its real text is set
            // with SetMenuItemText, which takes it literally.
            AppendMenu(g.listMenu, Str255("x"));
            SetMenuItemText(g.listMenu, k, text);
            SmallInt mark = noMark;
            GetItemMark(lists, k, &mark);
            if (mark != noMark) {
                SetItemMark(g.listMenu, k, kBulletMark);
                // If several lists are marked, the last one becomes the popup's value, while each
                // of them gets a bullet.
                shown = k;
                g.markedList = k;
            }
        }
    }
    // The popup always has an entry, even when the application's list menu is absent or empty.
    if (CountMenuItems(g.listMenu) == 0) AppendMenuItemText(g.listMenu, Str255("Master List"));
    AttachPopup(kDesignateListPopup, g.listMenu, shown);
    // The register menu of the application.
    g.registerMenu = RegisterMenu();
    if (g.registerMenu) {
        SmallInt marked = 0;
        for (SmallInt k = 1; k <= CountMenuItems(g.registerMenu) && !marked; ++k) {
            SmallInt mark = noMark;
            GetItemMark(g.registerMenu, k, &mark);
            if (mark != noMark) marked = k;
        }
        // With no marked register, item 7 is chosen if the menu has that many entries. The check
        // mark goes into the application's own menu and is still there after the dialog has
        // closed.
        if (!marked && CountMenuItems(g.registerMenu) >= kDefaultRegisterItem) {
            marked = kDefaultRegisterItem;
            CheckMenuItem(g.registerMenu, marked, true);
        }
        AttachPopup(kDesignateRegisterPopup, g.registerMenu, std::max<SmallInt>(marked, 1));
    }
    // The side of a new link.
    g.sideMenu = GetMenu(kSideMenuID);
    // When the menu resource cannot be loaded, the same two items are built by hand. Their order
    // matters: AddLink takes item 1 as debit.
    if (!g.sideMenu) {
        g.sideMenu = NewMenu(kSideMenuID, Str255());
        AppendMenuItemText(g.sideMenu, Str255("Debit"));
        AppendMenuItemText(g.sideMenu, Str255("Credit"));
    }
    InsertMenu(g.sideMenu, hierMenu);
    AttachPopup(kDesignateSidePopup, g.sideMenu, 1);
}

void PaycheckMode();

// The order is fixed in several places: the window before its controls and lists, the variables
// before the links, and the cleared company globals before the load that may fill them. Gives
// false only when the dialog cannot be created; the caller then wipes g.
bool Open() {
    g = Designate{};
    g.target = GLOBALVARIABLES_MENULINKTO;
    g.fileName = links::LinkListFileName(g.target);
    if (g.fileName.empty()) g.fileName = Str255(links::brovik::kLinkFileName);
    BROVIKLINK_SETRIGHTLINKS();
    g.dialog = GetNewDialog(kDesignateDialogID, nullptr, kFirstWindowOfClass);
    if (!g.dialog) return false;
    SetPortWindowPort(Window());
    SetDialogDefaultItem(g.dialog, kDesignatePost);
    for (DialogItemIndex item = 1; item <= CountDITL(g.dialog); ++item) {
        ControlHandle c = Control(item);
        if (!c || (item >= kDesignateCheckDate && item <= kDesignateLiabilityCash)) continue;
        ControlFontStyleRec style{};
        // Items 28, 53 and 54 are bold, and all except 28 and 53 get size 10, so 54 receives both.
        // The fields from the check date to the liability cash account are skipped above and keep
        // their own style.
        if (item == 28 || item == 53 || item == 54) {
            style.flags = kControlUseFaceMask;
            style.style = bold;
        }
        if (item != 28 && item != 53) {
            style.flags = SmallInt(style.flags | kControlUseSizeMask);
            style.size = 10;
        }
        SetControlFontStyle(c, &style);
    }
    TextSize(10);

    // 2.
    if (!GLOBALVARIABLES_G_FERLOWVERSIONON) Hide(kDesignateAddForesight);
    if (g.target == 5)
        SetText(kDesignateHowTo,
                Str255("To create a link:  Select a variable, select the appropriate Quicken category, then click"));
    for (DialogItemIndex item : {47, 48, 49, 50}) Hide(item);
    SetValue(kDesignateSummaryRadio, 1);
    for (DialogItemIndex item : {6, 22, 46}) Hide(item);
    BuildMenus();
    // Both globals are cleared first because the load sets them only when the link file has the
    // matching resource. Otherwise the values of a previously used target would stay and be saved
    // into this one's file.
    QUICKBOOKSLINK_BROVIKCONAME = PStr<50>();
    QUICKBOOKSLINK_BROVIKCASHACCT = Str32();

    // 3. and 4.
    g.accounts = CreateList(g.dialog, kDesignateAccounts, IsForesight(g.target) ? 3 : 2, 0);
    BuildVariables();
    g.links = CreateList(g.dialog, kDesignateLinks, 6, 0);
    LoadLinks();

    // 5. to 7.
    for (DialogItemIndex item : {kDesignateAddLink, kDesignateDeleteLink, kDesignateSwitchSide}) Dim(item, true);
    Hide(25);
    Hide(kDesignateCashField);
    SetText(kDesignateCashField, Str255(QUICKBOOKSLINK_BROVIKCASHACCT));
    FillSavedChart();
    // The field is filled even if it is about to be hidden: Post reads its text for every target,
    // whether or not it can be seen.
    SetText(kDesignateLiabilityCash, g.liabilityCash);

    // 9.
    unsigned long now = 0;
    GetDateTime(&now);
    const Str255 today = utilities::ShortDateText(LongWord(now));
    SetText(kDesignateCheckDate, today);
    SetText(kDesignatePostDate, today);
    PaycheckMode();

    // 10. and 11.
    if (LastTotalsAccount(true).empty()) {
        Expand();
    } else {
        Hide(kDesignateCollapse);
        Show(kDesignateExpand);
    }
    if (IsQIFTarget(g.target)) {
        if (ControlHandle c = Control(kDesignateImportChart)) SetControlTitle(c, Str255("Import Categories…"));
        if (ControlHandle c = Control(kDesignateSidePopup)) SetControlTitle(c, Str255("Negative…"));
    }
    g.help = hmhelp::OpenDialogHelp(Window());
    ShowWindow(Window());
    SelectWindow(Window());
    // The check date is selected whole, so typing replaces today's date at once.
    SelectDialogItemText(g.dialog, kDesignateCheckDate, 0, 255);
    return true;
}

// ---- Modes -----------------------------------------------------------------------------------------

void PaycheckMode() {
    // Switches the two radio buttons by hand and shows the employee-list popup in place of the
    // register popup. The option box remains for targets 1 and 2 only, and target 1 also changes
    // its label. Open calls this too, so it has to work on a window that is not visible yet.
    SetValue(kDesignatePaycheckRadio, 1);
    SetValue(kDesignateLiabilityRadio, 0);
    Hide(kDesignateLiabilityNote1);
    const bool cashTarget = g.target == 2 || g.target == 3;
    if (cashTarget) Hide(kDesignateLiabilityNote2);
    if (g.target == 1) {
        SetText(kDesignateOptionLabel, Message(kPaycheckOptionLabel));
    } else if (!IsForesight(g.target)) {
        Hide(kDesignateOptionBox);
        Hide(kDesignateOptionLabel);
    }
    if (cashTarget) Hide(kDesignateLiabilityCash);
    Hide(kDesignateRegisterPopup);
    Show(kDesignateListPopup);
    Show(kDesignateListLabel);
    if (!cashTarget) {
        // The targets without a liability cash account never show its field.
        Hide(kDesignateLiabilityNote2);
        Hide(kDesignateLiabilityCash);
    }
    Redraw();
}

// The counterpart of PaycheckMode: whatever one hides for a target, the other has to show again.
// The option box appears for every target here, and the liability cash account for targets 2 and
// 3.
void LiabilityMode() {
    SetValue(kDesignatePaycheckRadio, 0);
    SetValue(kDesignateLiabilityRadio, 1);
    Show(kDesignateLiabilityNote1);
    const bool cashTarget = g.target == 2 || g.target == 3;
    if (cashTarget) Show(kDesignateLiabilityNote2);
    if (g.target == 1) {
        SetText(kDesignateOptionLabel, Message(kLiabilityOptionLabel));
    } else {
        Show(kDesignateOptionBox);
        Show(kDesignateOptionLabel);
    }
    if (cashTarget) Show(kDesignateLiabilityCash);
    Show(kDesignateRegisterPopup);
    Hide(kDesignateListPopup);
    Hide(kDesignateListLabel);
    Redraw();
}

// ---- Links ------------------------------------------------------------------------------------------

// Kind and index of a row of the variables list.
void KindOfRow(SmallInt r, SmallInt& kind, SmallInt& index) {
    links::KindOfVariableRow(r, g.r8, g.r4, g.r2, g.r3, kind, index);
}

// A link needs both a variable and an account, so the button is active only while both lists have
// a selected row.
void CheckAddButton() {
    SmallInt v = 0, a = 0;
    Dim(kDesignateAddLink, !(SelectedRow(g.variables, v) && SelectedRow(g.accounts, a)));
}
void CheckLinkButtons() {
    SmallInt row = 0;
    const bool selected = SelectedRow(g.links, row);
    Dim(kDesignateDeleteLink, !selected);
    Dim(kDesignateSwitchSide, !selected);
}

// Builds the link from the selected variable, the selected account and the side popup, and appends
// it to the list only; the disk is written by SaveTheLinks. It tests the selections itself because
// Command-L arrives here even while the button is dimmed.
void AddLink() {
    SmallInt r = 0, accountRow = 0;
    if (!SelectedRow(g.variables, r) || !SelectedRow(g.accounts, accountRow)) return;
    const bool debit = Value(kDesignateSidePopup) == 1;
    const Str255 accountText = CellText(g.accounts, accountRow, 0);
    SmallInt kind = 0, index = 0;
    KindOfRow(r, kind, index);
    // An employer contribution may be linked twice without a question, any other variable once.
    // The count is taken before the new row is added, so the second link of an income, for
    // example, brings up the alert.
    const SmallInt limit = kind == kLinkKindEmployer ? 2 : 1;
    if (CountExisting(Number(kind), Number(index)) >= limit) {
        ParamText(Message(kLinkLimitText), Str255(), Str255(), Str255());
        // The limit is a warning and not a bar: alert item 2 goes on and adds the link, any other
        // answer leaves the list unchanged.
        if (CautionAlert(kLinkLimitAlert, nullptr) != 2) return;
    }
    links::DesignatedLink l;
    Str255 text = CellText(g.variables, r, 0);
    text += Connector(debit, false);
    text += accountText;
    l.text = Bytes(text);
    l.kind = kind;
    l.index = index;
    l.debit = debit;
    // The link text above keeps the account as the list shows it, tab included. SplitAccountText
    // then changes account in place to the part before the tab and puts the rest into name.
    Str255 account = accountText, name;
    links::SplitAccountText(account, name);
    l.account = Bytes(account);
    l.name = Bytes(name);
    AppendLinkRow(l);
    // Only the account is deselected. The variable stays chosen, and the button goes dim until
    // another account is picked, so a second click cannot add the same link again.
    LSetSelect(false, Cell{accountRow, 0}, g.accounts);
    CheckAddButton();
}

void DeleteLink() {
    SmallInt row = 0;
    if (SelectedRow(g.links, row)) LDelRow(1, row, g.links);
    // The selection goes with the deleted row, so both buttons that need one are dimmed.
    Dim(kDesignateDeleteLink, true);
    Dim(kDesignateSwitchSide, true);
}

void SwitchSide() {
    SmallInt row = 0;
    if (!SelectedRow(g.links, row)) return;
    const Str255 side = CellText(g.links, row, 3);
    // debit is the new side, not the old one: a row holding N becomes Y, and its text is rebuilt
    // with the debit wording.
    const bool debit = side == "N" || side == "n";
    SetCellText(g.links, row, 3, Str255(debit ? "Y" : "N"));
    const SmallInt kind = SmallInt(std::atoi(Bytes(CellText(g.links, row, 1)).c_str()));
    const SmallInt index = SmallInt(std::atoi(Bytes(CellText(g.links, row, 2)).c_str()));
    // The visible text has to be composed anew because it contains the side. A name made from kind
    // and index matches the one AddLink took from the variables list, since both address the same
    // row.
    Str255 text = VariableName(kind, index);
    text += Connector(debit, true);
    text += CellText(g.links, row, 4);
    text += Str255(" ");
    text += CellText(g.links, row, 5);
    SetCellText(g.links, row, 0, text);
}

std::vector<links::DesignatedLink> LinksOfList() { return links::DesignatedLinksOfList(g.links); }

// BROVIKLINK_DESIGNATEBROVIKACCOUNTS_SAVETHELINKS
// A failed save names the file and its cause (a full disk, a folder that may
// not be written); a save that closes the window (tellDone) also tells the
// file written.
bool SaveTheLinks(bool again = true, bool tellDone = false) {
    const std::vector<links::DesignatedLink> rows = LinksOfList();
    // Close passes again as false, so a save that already failed with exactly these rows is not
    // tried and reported twice. After any change to the links the rows differ and the save is
    // tried once more. Post uses the default and always tries.
    if (!again && g.saveFailed && rows == g.notSaved) return false;
    // The count of full-disk failures has to be read before the save, as TellFileWritten receives
    // it as the state beforehand.
    const long fullBefore = platform::FullDiskFailures();
    const OSErr err = links::SaveDesignatedLinks(g.target, g.fileName, rows);
    g.saveFailed = err != noErr;
    g.notSaved = g.saveFailed ? rows : std::vector<links::DesignatedLink>{};
    // A successful save is silent unless tellDone asks for the message; a failure always goes on
    // to be recorded and told.
    if (err == noErr && !tellDone) return true;
    FSSpec file{};
    file.parID = GLOBALVARIABLES_ALTVREFS[links::kLinkListFolderSlot];
    file.name = Str63(g.fileName);
    // The file is among the run's files not written.
    if (err != noErr && file.parID != 0) platform::NoteFileNotWritten(platform::PathOfSpec(file), err);
    return utilities::TellFileWritten("list of account links", file, err, fullBefore);
}

// Reads the chart afresh for the current target, in contrast to FillSavedChart, which works from
// the saved one. A target without a case leaves the accounts list as it is.
void ImportChart() {
    const LongInt folder = 0;
    switch (g.target) {
        case 1: ReadBrovikList(g.accounts, g.dialog, false, folder); break;
        case 2: ReadForesightList(g.accounts, g.dialog, false); break;
        case 3: ReadQuickBooksList(g.accounts, g.dialog, false); break;
        case 5: QUICKENSUPPORT_READQUICKENLIST(g.accounts, g.dialog, false); break;
        case 6:
        case 7: ZARBSUPPORT_READZARBLIST(g.accounts, g.dialog, false); break;
        case 98: BROVIKLINK_READBIGBUSINESSLIST(g.accounts, g.dialog, false); break;
        case 99: BROVIKLINK_READZERUVUACCTLIST(g.accounts, g.dialog, false, folder); break;
        default: break;
    }
    Redraw();
}

void PrintLists() {
    // The dialog is hidden while the report runs and is brought back to the front afterwards; g
    // and its lists stay alive, as the report reads them.
    HideWindow(Window());
    BROVIKLINK_PRINTEXPORTLIST(g.variables, g.links, g.r8, g.r4, g.r2, g.r3);
    ShowWindow(Window());
    SelectWindow(Window());
}

// ---- Posting -------------------------------------------------------------------------------------

bool ParseDate(DialogItemIndex item, LongWord& seconds) {
    const Str255 text = Text(item);
    if (UTILITIES_STRINGTOSECONDS(text, seconds)) return true;
    Str255 message("I can't convert \"");
    message += text;
    message += Str255("\" into a valid date.  Please use the MM/DD/YY format.");
    utilities::StopMessage(message);
    return false;
}

// The file the posting of the dialog's choice was to write: named among the
// files not written when the posting is refused before it starts.
void NoteRefusedPosting(bool paychecks, const std::string& why) {
    // Targets 6 and 7 name a file for paychecks only, and targets without a case, such as 1 and
    // 99, name none.
    switch (g.target) {
        case 2:
            links::NoteExportRefused(paychecks ? links::foresight::kPayrollFile : links::foresight::kLiabilityFile, why);
            break;
        case 3:
            links::NoteExportRefused(
                links::iif::ChooseDestination(paychecks ? Str255("Zeruvu Varezev Export.iif")
                                                        : Str255("Zeruvu Varezev Liabs Export.iif"))
                    .file,
                why);
            break;
        case 5:
        case 98: {
            const bool bigBusiness = g.target == 98;
            links::NoteExportRefused(paychecks ? (bigBusiness ? links::qif::kPaycheckFileBB : links::qif::kPaycheckFile)
                                               : (bigBusiness ? links::qif::kLiabilityFileBB : links::qif::kLiabilityFile),
                                     why);
            break;
        }
        case 6:
        case 7:
            if (paychecks) links::NoteExportRefused(g.target == 7 ? links::zarb::kZarbFile : links::zarb::kQBAccountsFile, why);
            break;
        default: break;
    }
}

// Works in fixed steps: check the required links, read the dates, save the links, call the
// target's driver, then log or expand. Each early return leaves before a driver is called, so
// nothing has been posted by then.
void Post() {
    bool refused = false;
    std::string why;
    // 1.
    const Str255 net = LastTotalsAccount(true);
    // Only the QIF targets may go on without a net-pay account; they then set the global cash
    // account to an empty string below.
    if (net.empty() && !IsQIFTarget(g.target)) {
        Str255 message("You must link \"Net Pay\" to the account which ");
        message += Str255(QUICKBOOKSLINK_LINKTOAPPNAME);
        message += Str255(" uses to track the account payroll checks are written from.");
        utilities::StopMessage(message);
        refused = true;
        why = "refused: \"Net Pay\" has no link";
    } else {
        QUICKBOOKSLINK_BROVIKCASHACCT = Str32::fromBytes(net.bytes());
    }
    // 2.
    if (!HasGrossPayLink()) {
        Str255 question("You should link \"Gross Pay (Not assigned or all)\" to your payroll expenses account.");
        question += Str255("\r\rDo you want to do so before posting?");
        // Answering yes means the person wants to make the link first, which ends this posting; no
        // goes on without it. The question comes even when net pay has already caused a refusal,
        // and the earlier reason is kept in that case.
        if (utilities::AskQuestion(question)) {
            refused = true;
            if (why.empty()) why = "refused: \"Gross Pay (Not assigned or all)\" has no link";
        }
    }
    if (refused) {
        NoteRefusedPosting(Value(kDesignatePaycheckRadio) != 0, why);
        return;
    }
    // 3.
    LongWord checkDate = 0;
    if (!ParseDate(kDesignateCheckDate, checkDate)) return;
    // The posting date follows the check date unless its box is ticked, so the second field is not
    // even parsed, and cannot stop the posting, while the box is off.
    LongWord postDate = checkDate;
    if (Value(kDesignatePostDateBox) != 0 && !ParseDate(kDesignatePostDate, postDate)) return;
    g.checkDate = checkDate;
    g.postDate = postDate;
    // 4.
    Redraw();
    g.liabilityCash = Text(kDesignateLiabilityCash);
    // 5. Nothing is posted with links that are not on disk: the posting
    // reads them from their file.
    const bool paychecks = Value(kDesignatePaycheckRadio) != 0;
    if (!SaveTheLinks()) {
        QUICKBOOKSLINK_QB_EXPORTISVALID = false;
        NoteRefusedPosting(paychecks, "refused: the account links could not be saved");
        return;
    }
    // The flag is raised before the driver runs. The calls for targets 1 and 2 give nothing back
    // that is looked at here, so for them a flag cleared during the call is the only sign of
    // failure.
    QUICKBOOKSLINK_QB_EXPORTISVALID = true;
    const Str255 list = PopupText(kDesignateListPopup);
    const Str255 reg = PopupText(kDesignateRegisterPopup);
    const bool option = Value(kDesignateOptionBox) != 0;
    switch (g.target) {
        case 1:
            if (paychecks)
                BROVIKLINK_POSTBROVIKPAYROLL(false, list, checkDate, postDate, Str255(), g.liabilityCash, false, option);
            else
                BROVIKLINK_POSTBROVIKLIABILITYCHECKS(LongInt(checkDate), LongInt(postDate), reg, Str255(),
                                                     g.liabilityCash, option);
            break;
        case 2:
            if (paychecks)
                BROVIKLINK_POSTK7PAYROLLV10(checkDate, postDate, list, Value(kDesignatePerCheckRadio) != 0, option);
            else
                BROVIKLINK_POSTK7LIABILITIESV10(LongInt(checkDate), LongInt(postDate), g.liabilityCash, reg, option);
            break;
        case 3:
        case 5:
        case 6:
        case 7:
        case 98:
            // Exactly one of the two drivers runs, depending on the mode, and a false result from
            // it clears the flag.
            if (paychecks ? !BROVIKLINK_POSTQBPAYROLL(checkDate, postDate, list)
                          : !BROVIKLINK_POSTQBLIABS(LongInt(checkDate), LongInt(postDate), g.liabilityCash, reg,
                                                    option))
                QUICKBOOKSLINK_QB_EXPORTISVALID = false;
            break;
        default: break;
    }
    // 6.
    if (!QUICKBOOKSLINK_QB_EXPORTISVALID) {
        Expand();
    } else {
        Str255 entry("Posted payroll records to ");
        entry += Str255(QUICKBOOKSLINK_LINKTOAPPNAME);
        entry += Str255(".");
        V11LOGGER_ADDTOLOGFILE(entry);
    }
    Redraw();
    Cursor arrow;
    SetCursor(GetQDGlobalsArrow(&arrow));
}

// ---- The loop -------------------------------------------------------------------------------------

void UpdateDialog() {
    // Drawing happens between BeginUpdate and EndUpdate, which limit it to the part of the window
    // that needs it and clear that part; without the pair the update event would keep coming back.
    // The previous port is restored at the end.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(Window());
    BeginUpdate(Window());
    DrawDialog(g.dialog);
    for (ListHandle list : {g.variables, g.accounts, g.links}) {
        if (!list) continue;
        Rect view{};
        GetListViewBounds(list, &view);
        // While the dialog is collapsed, lists that start below the window's bottom edge are
        // passed over.
        if (view.top >= Window()->portRect.bottom) continue;
        LSetDrawingMode(true, list);
        // DrawDialog may leave another font in the port, and the lists draw with whatever is set
        // there.
        TextFont(kFontIDGeneva);
        TextSize(9);
        RgnHandle rgn = NewRgn();
        RectRgn(rgn, &Window()->portRect);
        LUpdate(rgn, list);
        DisposeRgn(rgn);
        // Rebuilds the frame CreateList drew. An item reaching from 20 to 220 has a view ending at
        // 205; one pixel outward and 15 for the scroll bar give 221, which is the item's edge plus
        // one.
        InsetRect(&view, -1, -1);
        view.right = SmallInt(view.right + kListScrollRoom);
        FrameRect(&view);
    }
    EndUpdate(Window());
    SetPort(saved);
}

// A click in one of the three lists (or its scroll bar): the list's item, else 0.
DialogItemIndex ListClick(const EventRecord& event) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(Window());
    // The event holds screen coordinates, whereas list views use the window's own, so the point is
    // converted while the dialog's window is the port.
    Point where = event.where;
    GlobalToLocal(&where);
    DialogItemIndex hit = 0;
    const std::pair<ListHandle, DialogItemIndex> lists[] = {
        {g.variables, kDesignateVariables}, {g.accounts, kDesignateAccounts}, {g.links, kDesignateLinks}};
    for (const auto& [list, item] : lists) {
        if (!list) continue;
        Rect view{};
        GetListViewBounds(list, &view);
        view.right = SmallInt(view.right + kListScrollRoom + 1);
        if (!PtInRect(where, &view)) continue;
        TextFont(kFontIDGeneva);
        TextSize(9);
        LClick(where, event.modifiers, list);
        hit = item;
        break;
    }
    SetPort(saved);
    return hit;
}

// Fetches one event and turns it into an item number, or 0 when there is nothing to act on. Close
// box, list clicks, redrawing and Command-L are dealt with here; everything else goes to the
// shared dialog handler. The lists come first because that handler is not given them.
DialogItemIndex NextItem() {
    EventRecord event{};
    WaitNextEvent(everyEvent, &event, 15, nullptr);
    switch (event.what) {
        case mouseDown: {
            WindowPtr window = nullptr;
            const WindowPartCode part = FindWindow(event.where, &window);
            // Releasing the mouse inside the close box counts as Done, so closing that way also
            // passes through Close and its save.
            if (window == Window() && part == inGoAway) return TrackGoAway(window, event.where) ? kDesignateDone : 0;
            if (window == Window() && part == inContent)
                if (const DialogItemIndex hit = ListClick(event)) return hit;
            break;
        }
        case updateEvt:
            if (EventWindow(event) == Window()) {
                // The dialog's own updates are not passed on, as the lists have to be drawn
                // together with the items.
                UpdateDialog();
                return 0;
            }
            break;
        case keyDown:
        case autoKey: {
            const uint8_t c = uint8_t(event.message & charCodeMask);
            if ((event.modifiers & cmdKey) && (c == 'l' || c == 'L')) return kDesignateAddLink;
            break;
        }
        default: break;
    }
    utilities::ModalEventOptions options;
    options.helpViewer = &g.help;
    return utilities::HandleModalDialogEvent(g.dialog, event, options);
}

// Takes everything down in the reverse of its dependencies: the links are saved while their list
// still exists, and the window goes last. g is then wiped, which allows the dialog to be opened
// again.
void Close() {
    HMHELPMANAGER_HMSHUTDOWN(g.help);
    SaveTheLinks(false, true);
    // The popups let go of their menus first. Otherwise the controls would still refer to disposed
    // menus, or to the application's register menu, when DisposeDialog removes them.
    for (DialogItemIndex item : {kDesignateListPopup, kDesignateRegisterPopup, kDesignateSidePopup})
        if (ControlHandle c = Control(item)) SetControlPopupMenuHandle(c, nullptr);
    // A menu has to leave the menu list before its memory is disposed, or the Menu Manager would
    // keep a reference to it.
    DeleteMenu(kDesignateListMenuID);
    DisposeMenu(g.listMenu);
    DeleteMenu(kSideMenuID);
    DisposeMenu(g.sideMenu);
    // A list owns scroll bars in the dialog's window, so it must be disposed while that window
    // still exists.
    for (ListHandle list : {g.variables, g.accounts, g.links})
        if (list) LDispose(list);
    DisposeDialog(g.dialog);
    g = Designate{};
}

}  // namespace

// ---- The link-list file -----------------------------------------------------------------------------

namespace links {

// Lends out a list of the open dialog, or null when no dialog is open or the item is no list. The
// handle belongs to the dialog and becomes invalid in Close, so callers must not dispose or keep
// it.
ListHandle DesignateDialogList(DialogItemIndex item) {
    if (!g.dialog) return nullptr;
    switch (item) {
        case kDesignateVariables: return g.variables;
        case kDesignateAccounts: return g.accounts;
        case kDesignateLinks: return g.links;
        default: return nullptr;
    }
}

// The inverse of KindOfVariableRow. With an income base of 10, income 2 is row 12; a summary index
// of -1 gives the row just before firstGen. An unknown kind falls back to row 0.
SmallInt VariableRowOfLink(SmallInt kind, SmallInt index, SmallInt firstGen, SmallInt firstInc, SmallInt firstWith,
                           SmallInt firstCont) {
    switch (kind) {
        case kLinkKindTotals: return index;
        case kLinkKindSummary: return SmallInt(index + firstGen);
        case kLinkKindIncome: return SmallInt(index + firstInc);
        case kLinkKindDeduction: return SmallInt(index + firstWith);
        case kLinkKindEmployer: return SmallInt(index + firstCont);
        default: return 0;
    }
}

// Defines the column layout that the rest of the dialog relies on: text, kind, index, side as Y or
// N, account, name. The row is added at the end, so list order is also the order in which links
// are saved.
void AppendDesignatedLinkRow(ListHandle list, const DesignatedLink& link) {
    if (!list) return;
    const SmallInt row = LAddRow(1, LRowCount(list), list);
    SetCellText(list, row, 0, FromBytes(link.text));
    SetCellText(list, row, 1, Number(link.kind));
    SetCellText(list, row, 2, Number(link.index));
    SetCellText(list, row, 3, Str255(link.debit ? "Y" : "N"));
    SetCellText(list, row, 4, FromBytes(link.account));
    SetCellText(list, row, 5, FromBytes(link.name));
}

// Reads back what AppendDesignatedLinkRow wrote. Cells that hold no number give 0 through atoi,
// any side other than a capital Y counts as credit, and a null list gives no links.
std::vector<DesignatedLink> DesignatedLinksOfList(ListHandle list) {
    std::vector<DesignatedLink> out;
    for (SmallInt row = 0; list && row < LRowCount(list); ++row) {
        DesignatedLink l;
        l.text = Bytes(CellText(list, row, 0));
        l.kind = SmallInt(std::atoi(Bytes(CellText(list, row, 1)).c_str()));
        l.index = SmallInt(std::atoi(Bytes(CellText(list, row, 2)).c_str()));
        l.debit = CellText(list, row, 3) == "Y";
        l.account = Bytes(CellText(list, row, 4));
        l.name = Bytes(CellText(list, row, 5));
        out.push_back(l);
    }
    return out;
}

void KindOfVariableRow(SmallInt r, SmallInt firstGen, SmallInt firstInc, SmallInt firstWith, SmallInt firstCont,
                       SmallInt& kind, SmallInt& index) {
    // The tests run upward, so each one may rely on the lower bounds being passed. With bounds 5,
    // 10, 13 and 17, row 3 is total 3, row 4 is summary -1, row 9 is summary 4, row 10 is income 0
    // and row 17 is employer contribution 0. The bound less one puts the row before firstGen into
    // the summary section.
    if (r < firstGen - 1) {
        kind = kLinkKindTotals;
        index = r;
    } else if (r < firstInc) {
        kind = kLinkKindSummary;
        index = SmallInt(r - firstGen);
    } else if (r < firstWith) {
        kind = kLinkKindIncome;
        index = SmallInt(r - firstInc);
    } else if (r < firstCont) {
        kind = kLinkKindDeduction;
        index = SmallInt(r - firstWith);
    } else {
        kind = kLinkKindEmployer;
        index = SmallInt(r - firstCont);
    }
}

// The spaces at both ends are part of the text, since callers simply join name, connector and
// account. Switched changes the wording for QIF targets only: a new debit link reads "as negative
// to", a switched one "negative to".
Str255 LinkConnector(SmallInt target, bool debit, bool switched) {
    if (!IsQIFTarget(target)) return Str255(debit ? " debit to " : " credit to ");
    if (switched) return Str255(debit ? " negative to " : " positive to ");
    return Str255(debit ? " as negative to " : " as positive to ");
}

// BROVIKLINK_DESIGNATEBROVIKACCOUNTS_SPLITSTRING
void SplitAccountText(Str255& text, Str255& name) {
    // Splits at the first tab and removes further tabs from the rest: "4010", tab, "Wages", tab,
    // "A" gives the account "4010" and the name "WagesA". Without a tab the whole text stays the
    // account and the name becomes empty.
    const std::string all = Bytes(text);
    const std::size_t tab = all.find('\t');
    if (tab == std::string::npos) {
        name = Str255();
        return;
    }
    std::string rest = all.substr(tab + 1);
    rest.erase(std::remove(rest.begin(), rest.end(), '\t'), rest.end());
    text = FromBytes(all.substr(0, tab));
    name = FromBytes(rest);
}

// Reads one of two link chains, chosen by the target, and copies it into plain rows with text left
// empty. After that it reads the strings kept in the same file's resource fork. A resource that is
// not there leaves its global or liabilityCash untouched, so callers set their defaults
// beforehand.
std::vector<DesignatedLink> LoadDesignatedLinks(SmallInt target, const Str255& fileName, Str255* liabilityCash) {
    std::vector<DesignatedLink> rows;
    if (UsesBrovikLinks(target)) {
        BrovikLinkHndl chain = LoadBrovikLinks(fileName);
        for (BrovikLinkHndl n = chain; n; n = (**n).next) {
            // The record is copied out of its handle before any strings are made, because those
            // allocate memory and a relocatable block may move meanwhile.
            const BrovikLinkRec r = (**n).link;
            DesignatedLink l;
            l.kind = r.kind;
            l.index = r.index;
            l.debit = r.debit != 0;
            l.account = std::string(Str255(r.number).bytes());
            l.name = std::string(Str255(r.name).bytes());
            rows.push_back(l);
        }
        DisposeBrovikLinks(chain);
    } else {
        QBLinkHndl chain = LoadQBLinks(fileName);
        for (QBLinkHndl n = chain; n; n = (**n).next) {
            const QBLinkRec r = (**n).link;
            DesignatedLink l;
            l.kind = r.kind;
            l.index = r.index;
            l.debit = r.debit != 0;
            // This kind of link has an account but no name, so name stays empty here.
            l.account = std::string(Str255(r.account).bytes());
            rows.push_back(l);
        }
        DisposeQBLinks(chain);
    }
    // The company and cash account kept with the links.
    auto text = [](Handle h) {
        // Reads a Pascal string but trusts the length byte only as far as the handle reaches: a
        // 10-byte handle whose length byte says 40 gives 9 characters. The handle must not be
        // empty, which each caller tests first.
        return std::string_view(reinterpret_cast<const char*>(*h) + 1,
                                std::min<std::size_t>(uint8_t(**h), std::size_t(GetHandleSize(h) - 1)));
    };
    // Opening a resource file makes it the current one, so the previous file is remembered and
    // made current again whether or not the open succeeds.
    const SmallInt saved = CurResFile();
    const SmallInt ref = HOpenResFile(0, LinkFolder(), fileName, fsRdPerm);
    if (ref != -1) {
        UseResFile(ref);
        if (Handle h = Get1Resource(kConnectionType, kCompanyNameID)) {
            if (GetHandleSize(h) > 0) QUICKBOOKSLINK_BROVIKCONAME = PStr<50>::fromBytes(text(h));
            ReleaseResource(h);
        }
        if (Handle h = Get1Resource(kConnectionType, kCashAccountID)) {
            if (GetHandleSize(h) > 0) QUICKBOOKSLINK_BROVIKCASHACCT = Str32::fromBytes(text(h));
            ReleaseResource(h);
        }
        if (Handle h = Get1Resource(kLiabilityCashType, kLiabilityCashID)) {
            if (liabilityCash && GetHandleSize(h) > 0) *liabilityCash = Str255::fromBytes(text(h));
            ReleaseResource(h);
        }
        CloseResFile(ref);
    }
    UseResFile(saved);
    return rows;
}

namespace {
// Replaces a string resource in the current resource file; the caller has to select that file
// beforehand. Text beyond 255 bytes is cut, as a Pascal string has a single length byte.
OSErr WriteStringResource(ResType type, ResID id, std::string_view text) {
    if (Handle old = Get1Resource(type, id)) {
        // RemoveResource takes the resource out of the file's map but leaves its memory to the
        // caller, hence the DisposeHandle.
        RemoveResource(old);
        DisposeHandle(old);
    }
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    Handle h = NewHandleClear(Size(n + 1));
    if (!h) return memFullErr;
    **h = char(uint8_t(n));
    std::copy_n(text.data(), n, *h + 1);
    AddResource(h, type, id, Str255());
    OSErr err = ResError();
    if (err != noErr) {
        // A handle that AddResource did not accept is still an ordinary one and is disposed here.
        // Once accepted it belongs to the resource map and has to go through ReleaseResource
        // instead.
        DisposeHandle(h);
        return err;
    }
    WriteResource(h);
    err = ResError();
    ReleaseResource(h);
    return err;
}
}  // namespace

// Builds the chain that fits the target, saves it and then adds the company name and cash account
// to the same file. The chain is disposed on both outcomes, and the first error met is returned.
OSErr SaveDesignatedLinks(SmallInt target, const Str255& fileName, const std::vector<DesignatedLink>& rows) {
    OSErr err = noErr;
    if (UsesBrovikLinks(target)) {
        BrovikLinkHndl chain = nullptr;
        for (const DesignatedLink& l : rows) {
            BrovikLinkRec r{};
            r.kind = l.kind;
            r.index = l.index;
            r.debit = l.debit ? 1 : 0;
            r.number = PStr<33>::fromBytes(l.account);
            r.name = PStr<33>::fromBytes(l.name);
            // A failed append is remembered and the chain is then not saved at all, so a list cut
            // short by lack of memory does not replace the links on disk.
            if (!AppendBrovikLink(chain, r)) err = memFullErr;
        }
        if (err == noErr) err = SaveBrovikLinks(fileName, chain);
        DisposeBrovikLinks(chain);
    } else {
        QBLinkHndl chain = nullptr;
        for (const DesignatedLink& l : rows) {
            QBLinkRec r{};
            r.kind = l.kind;
            r.index = l.index;
            r.debit = l.debit ? 1 : 0;
            r.account = PStr<81>::fromBytes(l.account);
            if (!AppendQBLink(chain, r)) err = memFullErr;
        }
        if (err == noErr) err = SaveQBLinks(fileName, chain);
        DisposeQBLinks(chain);
    }
    // After a failed save, or when there are no links, the strings are left alone.
    if (err != noErr || rows.empty()) return err;
    // The company and cash account beside the links, in the resource fork.
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kLinkListFolderSlot];
    const SmallInt saved = CurResFile();
    SmallInt ref = HOpenResFile(0, folder, fileName, fsRdWrPerm);
    // The links file may exist without a resource fork, so one is created after the first failed
    // open and the open is tried again.
    if (ref == -1) {
        HCreateResFile(0, folder, fileName);
        ref = HOpenResFile(0, folder, fileName, fsRdWrPerm);
    }
    if (ref == -1) {
        UseResFile(saved);
        return ResError() != noErr ? ResError() : OSErr(resFNotFound);
    }
    UseResFile(ref);
    err = WriteStringResource(kConnectionType, kCompanyNameID, QUICKBOOKSLINK_BROVIKCONAME.bytes());
    // Both strings are written even if the first one fails; the first error is the one reported.
    const OSErr cash = WriteStringResource(kConnectionType, kCashAccountID, QUICKBOOKSLINK_BROVIKCASHACCT.bytes());
    if (err == noErr) err = cash;
    CloseResFile(ref);
    if (err == noErr) err = ResError();
    UseResFile(saved);
    return err;
}

}  // namespace links

// ---- The dialog ------------------------------------------------------------------------------------

void DesignateBrovikAccounts() {
    // A second call while the dialog is open does nothing, as g can hold the state of one dialog
    // only.
    if (g.dialog) return;
    // The accounting link's set-up is the full-access login's, however it is reached.
    if (mainloops::RefuseDoor(mainloops::Door::AccountingLinkSetup)) return;
    if (!Open()) {
        // Open may have filled parts of g before it failed; wiping them leaves the next call a
        // clean start.
        g = Designate{};
        return;
    }
    DialogItemIndex hit = 0;
    // Handles one item per turn until Done. NextItem gives 0 for events that hit nothing, which
    // falls through to the default.
    while (hit != kDesignateDone) {
        hit = NextItem();
        switch (hit) {
            case kDesignatePost: Post(); break;
            case kDesignateImportChart: ImportChart(); break;
            case kDesignateAddLink: AddLink(); break;
            case kDesignateDeleteLink: DeleteLink(); break;
            case kDesignatePrint: PrintLists(); break;
            case kDesignateVariables:
            case kDesignateAccounts: CheckAddButton(); break;
            case kDesignateLinks: CheckLinkButtons(); break;
            case kDesignateHelp:
                hmhelp::ShowDialogHelp(g.help, Window(), 34);
                break;
            case kDesignateSwitchSide: SwitchSide(); break;
            case kDesignatePaycheckRadio:
            case kDesignatePaycheckLabel: PaycheckMode(); break;
            case kDesignateLiabilityRadio:
            case kDesignateLiabilityLabel: LiabilityMode(); break;
            case kDesignatePostDateBox:
            case kDesignatePostDateLabel: utilities::ToggleCheckBox(g.dialog, kDesignatePostDateBox); break;
            case kDesignateOptionBox:
            case kDesignateOptionLabel: utilities::ToggleCheckBox(g.dialog, kDesignateOptionBox); break;
            case kDesignateExpand: Expand(); break;
            case kDesignateCollapse: Collapse(); break;
            // Items 47 and 48 choose one posting per check, 49 and 50 the summary; each pair
            // switches both radio buttons, so exactly one is on.
            case 47:
            case 48:
                SetValue(kDesignatePerCheckRadio, 1);
                SetValue(kDesignateSummaryRadio, 0);
                break;
            case 49:
            case 50:
                SetValue(kDesignatePerCheckRadio, 0);
                SetValue(kDesignateSummaryRadio, 1);
                break;
            case kDesignateAddForesight: {
                const Str255 account = BROVIKLINK_ADDFORESIGHTACCOUNT();
                if (!account.empty() && g.accounts) UTILITIES_SETSTRINGINLIST(g.accounts, Cell{0, 0}, account, true);
                break;
            }
            default: break;
        }
    }
    Close();
}

// ---- Foresight Financials accounts -------------------------------------------------------------------

Str255 BROVIKLINK_ADDFORESIGHTACCOUNT() {
    // Asks for the two parts of an account and returns them joined by a tab, the form
    // SplitAccountText takes apart later. The result is empty when the dialog cannot be created or
    // is cancelled.
    DialogPtr dialog = GetNewDialog(kAddForesightDialogID, nullptr, kFirstWindowOfClass);
    if (!dialog) return Str255();
    SetDialogDefaultItem(dialog, 1);
    SetDialogCancelItem(dialog, 2);
    ShowWindow(GetDialogWindow(dialog));
    SelectWindow(GetDialogWindow(dialog));
    SelectDialogItemText(dialog, 6, 0, 255);
    DialogItemIndex hit = 0;
    while (hit != 1 && hit != 2) hit = utilities::NextModalDialogItem(dialog);
    Str255 result;
    if (hit == 1) {
        std::string text = Bytes(utilities::DialogItemString(dialog, 6)) + "\t" +
                           Bytes(utilities::DialogItemString(dialog, 7));
        // The joined text is cut to the length limit before it is used, so the returned text and
        // the saved row are the same.
        if (text.size() > links::kChainAccountMax) text.resize(links::kChainAccountMax);
        result = FromBytes(text);
        std::vector<std::string> accounts;
        links::ReadChartList(accounts);
        accounts.push_back(text);
        // A failed save is reported but does not take the account back: it is still returned, and
        // the dialog adds it to its list for this session.
        if (const OSErr err = links::WriteChartList(accounts); err != noErr)
            links::ReportChartFailure("The account could not be added to the saved accounts: " +
                                      links::ChartListNotWritten(err) + ".");
    }
    DisposeDialog(dialog);
    return result;
}

// Looks an account code up in the saved chart, ignoring case and diacritics, and returns the first
// match as code, space and name: "4010", tab, "Wages" becomes "4010 Wages". If the chart cannot be
// read or lacks the code, the argument comes back unchanged.
Str255 BROVIKLINK_GETFULLFORESIGHTACCOUNT(const Str255& account) {
    std::vector<std::string> accounts;
    if (!links::ReadChartList(accounts)) return account;
    for (const std::string& row : accounts) {
        const std::size_t tab = row.find('\t');
        // Without a tab the position is npos, and substr then takes the whole row as the code.
        const std::string code = row.substr(0, tab);
        if (!EqualString(FromBytes(code), account, false, false)) continue;
        std::string rest = tab == std::string::npos ? std::string() : row.substr(tab + 1);
        rest.erase(std::remove(rest.begin(), rest.end(), '\t'), rest.end());
        return FromBytes(code + " " + rest);
    }
    return account;
}

// Makes a two-column list through the shared CreateList and adds the wanted number of empty rows
// at the top. The caller owns the list and disposes it before the dialog.
ListHandle BROVIKLINK_CREATEK7SMALLLIST(DialogPtr dialog, SmallInt item, SmallInt rows, SmallInt listDefinition) {
    if (!dialog) return nullptr;
    ListHandle list = CreateList(dialog, item, 2, listDefinition);
    if (list && rows > 0) LAddRow(rows, 0, list);
    return list;
}
