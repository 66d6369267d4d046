// The send/post set-up (dialog 350) and its link editing.
#include "links/ExportSetup.h"

#include <array>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoopsRights.h"
#include "app/MainMenus.h"
#include "app/NewPrefsStorage.h"
#include "links/CheckWriter.h"
#include "links/ExportOptions.h"
#include "links/ExportUpdate.h"
#include "links/ExportUpdateUtils.h"
#include "links/ExportedFiles.h"
#include "links/K7Export.h"
#include "links/LinkListReport.h"
#include "links/OlderQIFExport.h"
#include "links/ZarbSupport.h"
#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "ui/Help.h"
#include "ui/NewUtils.h"
#include "ui/Utilities.h"

namespace {

// A cell by column and row.
Cell CellAt(SmallInt column, SmallInt row) {
    Cell c{};
    c.h = column;
    c.v = row;
    return c;
}

using links::format::kFormatMenuID;
using links::format::kLinkKindMenuID;

constexpr SmallInt kFirstFormatItem = 3;  // item 1 makes a new file, item 2 separates
constexpr char kTab = '\t';
constexpr uint8_t kHeadingMark = 0x0D;
const char* const kNoneShown = "<< None >>";
const char* const kNotUsed = "<NA>";

// State of the one open set-up dialog, shared by the handlers below. A null dialog means that the
// set-up is closed: EXPORTUPDATE_SETUPEXPORT tests it to refuse a second opening, and Close puts
// the whole record back to its defaults. The variables and links lists are not here but in the
// EXPORTUPDATE_THELIST globals.
struct SetupDialog {
    DialogPtr dialog = nullptr;
    MenuRef kindMenu = nullptr;
    MenuRef formatMenu = nullptr;
    // Set from NEWPREFS_LINKTO at opening and kept in step with it by ChangeKind, which receives
    // the chosen item number of the kind menu as the new kind.
    SmallInt kind = 0;
    SmallInt listMarkBefore = 0;  // the employee-list menu's mark at opening
    Str255 listName;              // the chosen employee list
    std::array<Str255, 3> popupText;  // shown by items 11, 12 and 13
};
SetupDialog g;

GlobalReset g_reset([] { g = SetupDialog{}; });

WindowPtr Window() { return GetDialogWindow(g.dialog); }

bool NoLinksKind(SmallInt kind) { return kind == kTextLinkKind || kind == kBigBusinessLinkKind; }
bool CheckWriterKind(SmallInt kind) { return kind == kCheckWriterLinkKindA || kind == kCheckWriterLinkKindB; }
// Kinds whose first account may be a transfer account in brackets.
bool TransferKind(SmallInt kind) { return kind != kZarbLinkKind && kind != kK7LinkKind; }

Str255 Text(DialogPtr dialog, SmallInt item) { return utilities::DialogItemString(dialog, item); }

// A real control is dimmed through its highlight, where 255 means inactive and 0 active. Items
// that have no control are handed to the utility instead.
void SetButton(DialogPtr dialog, SmallInt item, bool enabled) {
    ControlHandle c = nullptr;
    if (GetDialogItemAsControl(dialog, item, &c) == noErr && c)
        HiliteControl(c, enabled ? 0 : 255);
    else
        utilities::EnableDialogItem(dialog, item, enabled);
}

Str255 CellText(ListHandle list, SmallInt column, SmallInt row) {
    Str255 s;
    UTILITIES_GETSTRINGINLIST(list, CellAt(column, row), s);
    return s;
}
void SetCellText(ListHandle list, SmallInt column, SmallInt row, const Str255& text) {
    LSetCell(text.bytes().data(), SmallInt(text.size()), CellAt(column, row), list);
}
// Finds the first selected cell, searching from the top left one. row is written only on success,
// so callers must test the result first; a null list counts as no selection.
bool SelectedRow(ListHandle list, SmallInt& row) {
    Cell cell{0, 0};
    if (!list || !LGetSelect(true, &cell, list)) return false;
    row = cell.v;
    return true;
}
void ClearSelection(ListHandle list) {
    if (!list) return;
    for (SmallInt r = 0; r < LRowCount(list); ++r)
        for (SmallInt c = 0; c < LColumnCount(list); ++c) LSetSelect(false, CellAt(c, r), list);
}
// Builds the text of column 0 of a link row: "Rent", "Cash" and "<NA>" become the three parts of
// one cell with a TAB between them. DrawSetupCell cuts at these TABs again to draw the columns,
// and VariableName takes the part before the first.
Str255 Joined(const Str255& a, const Str255& b, const Str255& c) {
    std::string s(a.bytes());
    s += kTab;
    s += b.bytes();
    s += kTab;
    s += c.bytes();
    return Str255::fromBytes(s);
}

// The text of column 0 up to its first TAB (the variable's name).
Str255 VariableName(const Str255& row) {
    const std::string_view s = row.bytes();
    return Str255::fromBytes(s.substr(0, s.find(kTab)));
}

// The variable (kind, index) of row v of the variables list.
void VariableOfRow(SmallInt v, SmallInt& kind, SmallInt& index) {
    // Sections are tested from the bottom of the list up, which works only while the start rows
    // rise in the order FINCLINE, FGENLINE, FWITHLINE, FEMPLINE. Indexes count from 1: with
    // FEMPLINE at 40, row 42 gives kind 3 and index 42 + 1 - 40 = 3. Rows 1 and 2 stand apart as
    // kind 99 with indexes -1 and -2. Headings are not recognised here, so the caller has to rule
    // them out first.
    if (v == 1 || v == 2) {
        kind = 99;
        index = SmallInt(-v);
    } else if (v >= EXPORTUPDATE_FEMPLINE) {
        kind = 3;
        index = SmallInt(v + 1 - EXPORTUPDATE_FEMPLINE);
    } else if (v >= EXPORTUPDATE_FWITHLINE) {
        kind = 2;
        index = SmallInt(v + 1 - EXPORTUPDATE_FWITHLINE);
    } else if (v >= EXPORTUPDATE_FGENLINE) {
        kind = 8;
        index = SmallInt(v + 1 - EXPORTUPDATE_FGENLINE);
    } else {
        kind = 1;
        index = SmallInt(v + 1 - EXPORTUPDATE_FINCLINE);
    }
}

bool IsHeading(const Str255& text) { return !text.empty() && uint8_t(text.bytes()[0]) == kHeadingMark; }

// After Link: item 28 empty; item 27 empty and selected (kinds 9 and 99) or
// "[]" with the caret between the brackets.
void ResetAccountFields(DialogPtr dialog, SmallInt kind) {
    utilities::SetDialogItemString(dialog, esSecondAccount, Str255());
    if (TransferKind(kind)) {
        utilities::SetDialogItemString(dialog, esFirstAccount, Str255("[]"));
        SelectDialogItemText(dialog, esFirstAccount, 1, 1);
    } else {
        utilities::SetDialogItemString(dialog, esFirstAccount, Str255());
        SelectDialogItemText(dialog, esFirstAccount, 0, 0);
    }
}

void ShowBadTransfer(const Str255& typed) {
    utilities::StopMessage(Str255("The transfer account ") + typed +
                           Str255(" can't be the name of an account file in the account file's folder.  Please type "
                                  "the account file's name between the brackets."));
}

// The current link kind: the kind menu's mark, else the kind the dialog keeps.
SmallInt CurrentKind() {
    // While the dialog is open its own kind decides; the menu mark is asked only when the set-up
    // is closed, so EXPORTUPDATE_MAKEALINK can find a kind then too.
    if (g.dialog) return g.kind;
    return links::format::MarkedLinkKind();
}

// ---- List definitions ---------------------------------------------------------------
// 131 draws the variables list (headings bold, without their carriage
// return); 130 the links list, column 0 as three columns: the variable, the
// first account and the second account.

constexpr SmallInt kLinksListDef = 130;
constexpr SmallInt kVariablesListDef = 131;

std::string CellBytes(ListHandle list, Cell cell) {
    char data[256];
    // LGetCell reads this as the room in the buffer and writes back the number of bytes it copied,
    // so the string is built by count and not by a terminator.
    SmallInt length = 255;
    LGetCell(data, &length, cell, list);
    return std::string(data, std::size_t(length > 0 ? length : 0));
}

void DrawClipped(const std::string& text, SmallInt left, SmallInt right, SmallInt baseline) {
    Str255 s = Str255::fromBytes(text);
    Rect r{SmallInt(baseline - 10), left, SmallInt(baseline + 2), SmallInt(right - 4)};
    UTILITIES_SHRINKSTRING(s, r);
    MoveTo(left, baseline);
    DrawString(s);
}

void DrawSetupCell(SmallInt message, bool selected, Rect* r, Cell cell, SmallInt, SmallInt, ListHandle list,
                   bool links) {
    // Highlighting inverts the cell, so a second inversion takes it off again and no text has to
    // be redrawn. Messages other than highlight and draw need no work, because these definitions
    // keep no storage of their own.
    if (message == lHiliteMsg) {
        InvertRect(r);
        return;
    }
    if (message != lDrawMsg) return;
    EraseRect(r);
    const std::string text = CellBytes(list, cell);
    const SmallInt baseline = SmallInt(r->bottom - 2);
    if (!links) {
        const bool heading = !text.empty() && uint8_t(text[0]) == kHeadingMark;
        TextFace(heading ? bold : normal);
        DrawClipped(heading ? text.substr(1) : text, SmallInt(r->left + (heading ? 2 : 10)), r->right, baseline);
        TextFace(normal);
    } else {
        const SmallInt width = SmallInt(r->right - r->left);
        // Columns start at 3 pixels, two fifths and seven tenths of the width. A cell 300 pixels
        // wide from 0 gives 3, 120 and 210, with 300 as the right edge.
        const SmallInt stops[4] = {SmallInt(r->left + 3), SmallInt(r->left + width * 2 / 5),
                                   SmallInt(r->left + width * 7 / 10), r->right};
        std::size_t start = 0;
        for (int field = 0; field < 3; ++field) {
            // The last field takes whatever is left, even a further TAB. A text with fewer than
            // two TABs ends the loop early and leaves the remaining columns blank.
            const std::size_t tab = field < 2 ? text.find(kTab, start) : std::string::npos;
            DrawClipped(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start), stops[field],
                        stops[field + 1], baseline);
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
    }
    if (selected) InvertRect(r);
}

void DrawLinkCell(SmallInt m, bool sel, Rect* r, Cell c, SmallInt o, SmallInt l, ListHandle list) {
    DrawSetupCell(m, sel, r, c, o, l, list, true);
}
void DrawVariableCell(SmallInt m, bool sel, Rect* r, Cell c, SmallInt o, SmallInt l, ListHandle list) {
    DrawSetupCell(m, sel, r, c, o, l, list, false);
}

// Ties the two drawing routines to the definition numbers 130 and 131. Open calls this before it
// builds either list, since a list looks up its definition when it is made.
void RegisterListDefinitions() {
    ListDefSpec links{};
    links.u.userProc = NewListDefUPP(&DrawLinkCell);
    RegisterListDefinition(kLinksListDef, &links);
    ListDefSpec variables{};
    variables.u.userProc = NewListDefUPP(&DrawVariableCell);
    RegisterListDefinition(kVariablesListDef, &variables);
}

// ---- Pop-ups 11 to 13 ---------------------------------------------------------

Str255& PopupText(SmallInt item) { return g.popupText[std::size_t(item - esKindPopup)]; }

// Shortens the text to the item's width less 18 pixels, which are left for the triangle. Text
// width depends on the current port's font, so the window has to be the port and Geneva 9, the
// font DrawPopup uses, has to be set before the string is shrunk. What is kept is the shortened
// text, so code that needs the full name must take it from the menu or the preferences.
void SetPopupText(SmallInt item, Str255 text) {
    const Rect r = platform::DialogItemRect(g.dialog, item);
    Rect inside{r.top, r.left, r.bottom, SmallInt(r.right - 18)};
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(Window());
    TextFont(kFontIDGeneva);
    TextSize(9);
    UTILITIES_SHRINKSTRING(text, inside);
    PopupText(item) = text;
    InvalWindowRect(Window(), &r);
    SetPort(saved);
}

void DrawPopup(SmallInt item, bool dimmed) {
    Rect r = platform::DialogItemRect(g.dialog, item);
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, black{0, 0, 0}, grey{0x8888, 0x8888, 0x8888};
    RGBBackColor(&white);
    EraseRect(&r);
    RGBForeColor(dimmed ? &grey : &black);
    PenNormal();
    FrameRect(&r);
    MoveTo(SmallInt(r.left + 1), r.bottom);
    LineTo(r.right, r.bottom);
    LineTo(r.right, SmallInt(r.top + 1));
    TextFont(kFontIDGeneva);
    TextSize(9);
    TextFace(normal);
    MoveTo(SmallInt(r.left + 6), SmallInt(r.bottom - 5));
    DrawString(PopupText(item));
    // The pop-up's triangle.
    const SmallInt cx = SmallInt(r.right - 11), cy = SmallInt(r.top + (r.bottom - r.top) / 2 - 2);
    // Four lines, each 2 pixels shorter than the one above: they reach 4 pixels to either side of
    // cx at the top and 1 at the bottom. For an item from 100 to 120, cy is 100 + 10 - 2 = 108 and
    // the triangle fills rows 108 to 111.
    for (SmallInt i = 0; i < 4; ++i) {
        MoveTo(SmallInt(cx - 4 + i), SmallInt(cy + i));
        LineTo(SmallInt(cx + 4 - i), SmallInt(cy + i));
    }
    RGBForeColor(&black);
}

// Pops up menu at the item's top left with its marked item current; the
// chosen item (0 for none).
SmallInt PopMenu(SmallInt item, MenuRef menu) {
    if (!menu) return 0;
    const Rect r = platform::DialogItemRect(g.dialog, item);
    Point where{r.top, r.left};
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(Window());
    LocalToGlobal(&where);
    SetPort(saved);
    SmallInt marked = NEWUTILS_RETURNITEMSELECTED(menu);
    if (marked == 0) marked = 1;
    const LongInt choice = UTILITIES_HANDLEGENEVAMENU(menu, where.v, where.h, marked);
    // The item number is in the low half of the result: 0x00640003 gives 3, and 0 means that
    // nothing was chosen.
    return SmallInt(choice & 0xFFFF);
}

// Items count from 1, so passing 0 clears all marks.
void MarkOnly(MenuRef menu, SmallInt item) {
    if (!menu) return;
    for (SmallInt i = 1; i <= CountMenuItems(menu); ++i) CheckMenuItem(menu, i, i == item);
}

// This menu belongs to the program and not to the dialog. The dialog moves its mark while it is
// open, and Close puts the old mark back.
MenuRef EmployeeListMenu() { return GLOBALVARIABLES_P7MENUS[kEmployeeListsSlot]; }

// ---- Lists ----------------------------------------------------------------------

void NewEmptyLinksList() {
    if (EXPORTUPDATE_THELIST2) LDispose(EXPORTUPDATE_THELIST2);
    EXPORTUPDATE_THELIST2 = UTILITIES_CREATESMALLLIST(g.dialog, esLinks, 0, kLinksListDef);
    if (EXPORTUPDATE_THELIST2) {
        // Columns 1 and 2 carry the variable's kind and index as digits, written by
        // EXPORTUPDATE_MAKEALINK. Column 0 holds the text that is drawn.
        LAddColumn(2, 1, EXPORTUPDATE_THELIST2);
        // With drawing off, changes to the list do not appear by themselves. Code that changes it
        // invalidates the item, and the next update draws it through DrawListArea.
        LSetDrawingMode(false, EXPORTUPDATE_THELIST2);
    }
}

void RebuildVariablesList() {
    if (EXPORTUPDATE_THELIST1) LDispose(EXPORTUPDATE_THELIST1);
    EXPORTUPDATE_THELIST1 = nullptr;
    ListHandle list = nullptr;
    EXPORTUPDATE_LOADINLISTOFVARS(g.dialog, list);
    EXPORTUPDATE_THELIST1 = list;
    if (list) LSetDrawingMode(false, list);
}

void InvalidateItem(SmallInt item) {
    Rect r = platform::DialogItemRect(g.dialog, item);
    InsetRect(&r, -2, -2);
    InvalWindowRect(Window(), &r);
}

void InvalidateAll() {
    Rect bounds{};
    GetWindowPortBounds(Window(), &bounds);
    InvalWindowRect(Window(), &bounds);
}

// ---- Labels and format menu -------------------------------------------------------

void SetLabels(SmallInt kind) {
    const char* first = "Account name:";
    const char* second = "Category name:";
    if (kind == kZarbLinkKind) {
        first = "Credit Account:";
        second = "Debit Account:";
    } else if (kind == kK7LinkKind) {
        first = "Liability account:";
        second = "Expense account:";
    }
    utilities::SetDialogItemString(g.dialog, esFirstLabel, Str255(first));
    utilities::SetDialogItemString(g.dialog, esSecondLabel, Str255(second));
}

SmallInt FileKindOf(SmallInt kind) {
    if (kind == kZarbLinkKind) return 4;
    if (kind == kK7LinkKind) return 3;
    return 2;
}

void ReleaseFormatMenu() {
    // DeleteMenu takes the menu out of the menu list before DisposeMenu frees it; the other order
    // would leave the list holding a freed menu.
    if (!g.formatMenu) return;
    DeleteMenu(kFormatMenuID);
    DisposeMenu(g.formatMenu);
    g.formatMenu = nullptr;
}

// EXPORTUPDATE_SETUPEXPORT_SETUPLINKS
void SetupLinks(SmallInt kind) {
    // The menu is rebuilt from scratch, since the formats to be listed depend on the kind. The old
    // one has to go first because both use the same ID.
    ReleaseFormatMenu();
    g.formatMenu = GetMenu(kFormatMenuID);
    if (!g.formatMenu) g.formatMenu = NewMenu(kFormatMenuID, Str255());
    InsertMenu(g.formatMenu, hierMenu);
    EXPORTUPDATE_LOADLINKMENU(GLOBALVARIABLES_ALTVREFS[1], FileKindOf(kind), g.formatMenu);
    SmallInt found = 0;
    // Item 1 is the command for a new format, so the search leaves it out. The comparison ignores
    // case and accents: "Payroll" in the preferences finds "PAYROLL" in the menu. With no match
    // found stays 0, no item is marked and the pop-up shows the none text.
    for (SmallInt i = 2; i <= CountMenuItems(g.formatMenu); ++i) {
        Str255 t;
        GetMenuItemText(g.formatMenu, i, t);
        if (EqualString(t, Str255(NEWPREFS_LINKUSING), false, false)) {
            found = i;
            break;
        }
    }
    MarkOnly(g.formatMenu, found);
    SetPopupText(esFormatPopup, found ? Str255(NEWPREFS_LINKUSING) : Str255(kNoneShown));
    SetLabels(kind);
}

// Empty when no real format is marked: items 1 and 2 lie below kFirstFormatItem and do not count.
Str255 MarkedFormatName() {
    const SmallInt item = g.formatMenu ? NEWUTILS_RETURNITEMSELECTED(g.formatMenu) : 0;
    Str255 name;
    if (item >= kFirstFormatItem) GetMenuItemText(g.formatMenu, item, name);
    return name;
}

FSSpec AccountSpec() {
    FSSpec spec{};
    // The volume is not among what ChooseAccountFile stores, so 0, the default volume, is used
    // with the saved directory and name.
    spec.vRefNum = 0;
    spec.parID = NEWPREFS_LINKTOACCOUNT.dirID;
    spec.name = Str63(NEWPREFS_LINKTOACCOUNT.name);
    return spec;
}

// The account-file chooser; false on Cancel.
bool ChooseAccountFile(SmallInt kind) {
    // The preferences change only after a file was chosen. On Cancel they keep the former account
    // file, and the caller decides what that means: ChangeKind writes a "<None>" entry, while the
    // account file button leaves things as they are.
    std::vector<OSType> types;
    const SmallInt count = EXPORTUPDATE_GETCREATORANDFILETYPE(kind, types);
    FSSpec spec{};
    if (!CARBONSUPPORT_MYGETFILE(FourCC("DivA"), types.empty() ? nullptr : types.data(), count,
                                 Str255("Select the file to post to:"), spec))
        return false;
    NEWPREFS_LINKTOACCOUNT.name = PStr<63>(spec.name);
    NEWPREFS_LINKTOACCOUNT.dirID = spec.parID;
    return true;
}

void ShowAccountName() { utilities::SetDialogItemString(g.dialog, esAccountName, Str255(NEWPREFS_LINKTOACCOUNT.name)); }

void ShowLinkItems(bool show) {
    for (SmallInt item : {esFirstLabel, esSecondLabel, esFirstAccount, esSecondAccount, esLinkHeading, esLinksTitle,
                          esLinkHint, esVariables, esLinks}) {
        // The two list items are shown but not hidden; for kinds without links DrawListArea blanks
        // their area instead.
        if (show)
            ShowDialogItem(g.dialog, item);
        else if (item != esVariables && item != esLinks)
            HideDialogItem(g.dialog, item);
    }
}

// ---- Drawing ---------------------------------------------------------------------

void DrawListArea(SmallInt item, ListHandle list) {
    Rect r = platform::DialogItemRect(g.dialog, item);
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    if (!list || NoLinksKind(g.kind)) {
        EraseRect(&r);
        return;
    }
    UTILITIES_UPDATESMALLLIST(list);
}

void Draw() {
    // This paints the whole window, so it has to come before the frames, pop-ups and lists that
    // are drawn on top of it.
    links::options::DrawDialogInStyle(g.dialog);
    PenNormal();
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    for (SmallInt item : {esFrameTop, esFrameBottom}) {
        Rect r = platform::DialogItemRect(g.dialog, item);
        FrameRect(&r);
    }
    const Rect top = platform::DialogItemRect(g.dialog, esFrameTop);
    for (SmallInt dy : {3, 5}) {
        MoveTo(-1, SmallInt(top.bottom + dy));
        LineTo(500, SmallInt(top.bottom + dy));
    }
    const Rect sep = platform::DialogItemRect(g.dialog, esSeparator);
    PenSize(2, 2);
    MoveTo(-1, SmallInt(sep.top - 1));
    LineTo(500, SmallInt(sep.top - 1));
    PenNormal();
    DrawPopup(esKindPopup, false);
    DrawPopup(esFormatPopup, g.kind == kTextLinkKind);
    DrawPopup(esListPopup, false);
    DrawListArea(esVariables, EXPORTUPDATE_THELIST1);
    DrawListArea(esLinks, EXPORTUPDATE_THELIST2);
    if (!platform::IsDialogItemHidden(g.dialog, esLinkHeading)) {
        Rect r = platform::DialogItemRect(g.dialog, esLinkHeading);
        const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBBackColor(&white);
        EraseRect(&r);
        TextFont(kFontIDGeneva);
        TextSize(9);
        TextFace(bold);
        MoveTo(r.left, SmallInt(r.top + 11));
        DrawString(Text(g.dialog, esLinkHeading));
        TextFace(normal);
    }
    UTILITIES_DRAWLILDEFAULT(g.dialog);
}

// ---- Item handlers --------------------------------------------------------------

void ApplyKindLayout(SmallInt kind) {
    if (NoLinksKind(kind)) {
        SetButton(g.dialog, esOptions, kind == kBigBusinessLinkKind);
        // The range goes by item number, so items numbered between Link and the account file
        // button are dimmed too. The other branch leaves Link, Remove and Save alone, since those
        // follow the selection and the unsaved changes.
        for (SmallInt item = esLink; item <= esAccountFile; ++item) SetButton(g.dialog, item, false);
        ShowLinkItems(false);
    } else {
        for (SmallInt item : {esOptions, esPrint, esAccountFile}) SetButton(g.dialog, item, true);
        ShowLinkItems(true);
    }
}

void ChangeKind(SmallInt kind) {
    // Both the preference and the dialog's copy change before anything else, because the drawing
    // and the click handling read g.kind.
    NEWPREFS_LINKTO = kind;
    g.kind = kind;
    if (NoLinksKind(kind)) {
        // Kinds without links drop the rows, the marked format and the saved format name, so that
        // no format of the former kind is left selected.
        NewEmptyLinksList();
        MarkOnly(g.formatMenu, 0);
        NEWPREFS_LINKUSING = PStr<32>("<<NONE>>");
        ApplyKindLayout(kind);
        SelectDialogItemText(g.dialog, esExportDate, 0, 32767);
    } else {
        ApplyKindLayout(kind);
        if (!ChooseAccountFile(kind)) {
            NEWPREFS_LINKTOACCOUNT.name = PStr<63>("<None>");
            NEWPREFS_LINKTOACCOUNT.dirID = 0;
        }
        ShowAccountName();
        SetupLinks(kind);
    }
    MarkOnly(g.kindMenu, kind);
    SetPopupText(esKindPopup, links::setup::LinkKindName(kind));
    SetPopupText(esFormatPopup, Str255(kNoneShown));
    RebuildVariablesList();
    InvalidateAll();
}

void ChooseFormat() {
    const SmallInt choice = PopMenu(esFormatPopup, g.formatMenu);
    if (choice == 1) {
        Str255 name;
        FSSpec spec = AccountSpec();
        if (EXPORTUPDATE_CREATELINKFORMAT(name, spec, g.kind)) {
            // AppendMenuItemText takes the name literally, where AppendMenu would read characters
            // such as a semicolon or a slash as commands. The new item is the last one, so its
            // number equals the count.
            AppendMenuItemText(g.formatMenu, name);
            MarkOnly(g.formatMenu, CountMenuItems(g.formatMenu));
            NEWPREFS_LINKUSING = PStr<32>(name);
            SetPopupText(esFormatPopup, name);
        }
    } else if (choice >= kFirstFormatItem) {
        Str255 name;
        GetMenuItemText(g.formatMenu, choice, name);
        if (EXPORTUPDATE_SETUPEXPORT_OKTOSWITCH(name, AccountSpec(), g.kind)) {
            MarkOnly(g.formatMenu, choice);
            NEWPREFS_LINKUSING = PStr<32>(name);
            SetPopupText(esFormatPopup, name);
        }
        InvalidateAll();
    }
    if (choice > 0) {
        EXPORTUPDATE_LOADLINKSETUP(g.dialog);
        InvalidateItem(esLinks);
    }
}

void ChooseEmployeeList() {
    MenuRef menu = EmployeeListMenu();
    const SmallInt choice = PopMenu(esListPopup, menu);
    if (choice <= 0) return;
    MarkOnly(menu, choice);
    GetMenuItemText(menu, choice, g.listName);
    SetPopupText(esListPopup, g.listName);
}

void ClickList(SmallInt item, const EventRecord& event) {
    if (NoLinksKind(g.kind)) return;
    ListHandle list = item == esVariables ? EXPORTUPDATE_THELIST1 : EXPORTUPDATE_THELIST2;
    ListHandle other = item == esVariables ? EXPORTUPDATE_THELIST2 : EXPORTUPDATE_THELIST1;
    if (!list) return;
    Point where = event.where;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(Window());
    GlobalToLocal(&where);
    SetPort(saved);
    LClick(where, event.modifiers, list);
    // A click in one list drops the selection in the other, so that Link can tell adding a new
    // link from editing an existing one.
    ClearSelection(other);
    SmallInt row = 0;
    if (item == esVariables) {
        // Link is on only for a real variable. A heading can be selected but has nothing to link.
        SetButton(g.dialog, esLink, SelectedRow(list, row) && !IsHeading(CellText(list, 0, row)));
        SetButton(g.dialog, esRemove, false);
    } else if (SelectedRow(list, row)) {
        Str255 variable, first, second;
        EXPORTUPDATE_SPLITSTRING(CellText(list, 0, row), variable, first, second);
        utilities::SetDialogItemString(g.dialog, esFirstAccount, first);
        utilities::SetDialogItemString(g.dialog, esSecondAccount, second);
        SelectDialogItemText(g.dialog, esFirstAccount, 0, 32767);
        SetButton(g.dialog, esLink, true);
        SetButton(g.dialog, esRemove, true);
    } else {
        SetButton(g.dialog, esLink, false);
        SetButton(g.dialog, esRemove, false);
    }
    InvalidateItem(esVariables);
    InvalidateItem(esLinks);
}

// Selects a row of the variables list and scrolls to it. A row outside the list selects nothing,
// and Link is then dimmed. The selection in the links list is left as it is.
void JumpTo(SmallInt row) {
    ListHandle list = EXPORTUPDATE_THELIST1;
    if (!list || NoLinksKind(g.kind)) return;
    ClearSelection(list);
    if (row >= 0 && row < LRowCount(list)) {
        LSetSelect(true, CellAt(0, row), list);
        LAutoScroll(list);
    }
    SmallInt selected = 0;
    SetButton(g.dialog, esLink, SelectedRow(list, selected));
    InvalidateItem(esVariables);
}

bool SaveFormat() {
    if (!EXPORTUPDATE_SAVELINKSETUP(g.dialog)) return false;
    SetButton(g.dialog, esSave, false);
    return true;
}

void SaveItem() {
    // With the automatic export on, a check writer format must pass EXPORTUPDATE_CHECKCWPRO before
    // it is saved. ExportItem makes the same test whether or not the option is on.
    if (CheckWriterKind(g.kind) && NEWPREFS_QUICKLINK && !EXPORTUPDATE_CHECKCWPRO()) {
        utilities::StopMessage(Str255("You can't save this format until you fix the error I just reported, or turn off "
                                      "the \"Quick-link\" auto export option in the \"More Options\" dialog."));
        return;
    }
    SaveFormat();
}

void OptionsItem() {
    bool ok = false;
    if (g.kind == kZarbLinkKind) {
        ok = EXPORTUPDATE_ZARBOPTIONS();
        // The Zarb dialog put the kind's name into the ParamText strings, which the program's
        // dialogs share; this sets them back to what Open gave.
        ParamText(Str255("Varezev"), Str255(), Str255(), Str255());
    } else if (g.kind == kK7LinkKind) {
        ok = EXPORTUPDATE_IFFOPTIONS(g.kind);
    } else {
        ok = EXPORTUPDATE_QIFOPTIONS(g.kind);
    }
    if (ok) {
        EXPORTUPDATE_SETUPDIRTY = true;
        SetButton(g.dialog, esSave, true);
    }
    InvalidateAll();
}

// A date field read into seconds; false (with the message) when it cannot be.
bool ReadDate(SmallInt item, LongWord& seconds) {
    const Str255 text = Text(g.dialog, item);
    LongWord parsed = 0;
    // Parsed into a local first, so a text that cannot be read leaves the caller's date as it was.
    if (UTILITIES_STRINGTOSECONDS(text, parsed)) {
        seconds = parsed;
        return true;
    }
    utilities::StopMessage(Str255("Sorry, but I can't convert \"") + text +
                           Str255("\" into a valid date.  Please use the format MM/DD/YY."));
    return false;
}

FSSpec EmployeeListSpec() {
    FSSpec spec{};
    spec.vRefNum = 0;
    spec.parID = GLOBALVARIABLES_ALTVREFS[1];
    spec.name = Str63(g.listName);
    return spec;
}

void RunWriters(SmallInt kind) {
    const FSSpec list = EmployeeListSpec();
    const LongWord date = EXPORTUPDATEUTILS_EXPORTDATE;
    // The writers do not tell their file themselves: it is told here.
    const std::size_t before = links::ExportsNoted();
    if (kind == kTextLinkKind) {
        EXPORTUPDATEUTILS_EXPORTTEXT(list, date);
        links::TellExported(before);
        return;
    }
    if (kind == kK7LinkKind) {
        EXPORTUPDATEUTILS_EXPORTK7(list, date, 0);
        links::TellExported(before);
        return;
    }
    // The text and K7 writers have returned by now; the rest work from the links. The format name
    // has to be in the preferences and the links loaded before a writer starts, and
    // EXPORTUPDATEUTILS_KILLLINKS must follow the writer to drop them, so no early return belongs
    // between the two calls.
    NEWPREFS_LINKUSING = PStr<32>(MarkedFormatName());
    EXPORTUPDATEUTILS_DOWNLOADLINKS();
    if (CheckWriterKind(kind))
        EXPORTUPDATEUTILS_EXPORTCWLIST(Str255(list.name), date);
    else if (kind == kZarbLinkKind)
        EXPORTUPDATEUTILS_DUMPZARB(list, date);
    else
        EXPORTUPDATEUTILS_EXPORTIT(list, date, true, false, false);
    EXPORTUPDATEUTILS_KILLLINKS();
    links::TellExported(before);
}

void ExportItem() {
    // Collects refusals in place of returning at once, so a single click reports a failed check
    // writer test and bad dates together. The one early exit is for a missing format, which the
    // text kind does not need.
    bool refused = false;
    if (CheckWriterKind(g.kind) && !EXPORTUPDATE_CHECKCWPRO()) refused = true;
    EXPORTUPDATEUTILS_OVERRIDEDATE = utilities::CheckBoxOn(g.dialog, esAltDateBox);
    const bool formatChosen = g.formatMenu && NEWUTILS_RETURNITEMSELECTED(g.formatMenu) >= kFirstFormatItem;
    if (formatChosen || g.kind == kTextLinkKind) {
        if (!ReadDate(esExportDate, EXPORTUPDATEUTILS_EXPORTDATE)) refused = true;
        if (EXPORTUPDATEUTILS_OVERRIDEDATE && !ReadDate(esAltDate, EXPORTUPDATEUTILS_ALTEXPORTDATE)) refused = true;
    } else {
        utilities::StopMessage(Str255("Please select an export format file or create a new one before continuing!"));
        return;
    }
    if (EXPORTUPDATE_SETUPDIRTY) {
        ParamText(Str255("Is it ok to save changes to \"") + MarkedFormatName() +
                      Str255("\"?\r\rI can't export with an unsaved format file."),
                  Str255(), Str255(), Str255());
        // Answer 2 declines and stops the export. Any other answer saves first, and a save that
        // fails stops it as well, so the writers do not run while the format differs from its
        // file.
        if (StopAlert(kQuestionAlertID, nullptr) == 2)
            refused = true;
        else if (!SaveFormat())
            refused = true;
    }
    if (refused) return;
    HideWindow(Window());
    NEWPREFS_LINKTO = g.kind;
    RunWriters(g.kind);
    SelectWindow(Window());
    ShowWindow(Window());
    InvalidateAll();
}

// Done: true when the dialog may close.
bool CloseItem() {
    if (!EXPORTUPDATE_SETUPDIRTY) return true;
    // With no format marked the question names the window itself.
    const Str255 name = MarkedFormatName();
    ParamText(name.empty() ? Str255("Send/Post Payroll") : name, Str255("closing"), Str255(), Str255());
    // Answer 1 closes only if the save worked, answer 2 drops the changes, and any other answer,
    // also a failed alert, keeps the dialog open.
    switch (CautionAlert(kSaveChangesAlertID, nullptr)) {
    case 1: return SaveFormat();
    case 2: return true;
    default: return false;
    }
}

// ---- Opening and closing ------------------------------------------------------------

bool Open() {
    EXPORTUPDATEUTILS_FIRSTLINKMATCH = nullptr;
    EXPORTUPDATE_SETUPDIRTY = false;
    g = SetupDialog{};
    RegisterListDefinitions();
    g.dialog = GetNewDialog(kExportSetupDialogID, nullptr, kFirstWindowOfClass);
    // Nothing that Close would release has been made before this point, so the caller only has to
    // reset g.
    if (!g.dialog) return false;
    SetPortWindowPort(Window());
    TextFont(kFontIDGeneva);
    TextSize(9);
    SetDialogDefaultItem(g.dialog, esExport);
    SetDialogCancelItem(g.dialog, esDone);
    g.kind = NEWPREFS_LINKTO;
    g.kindMenu = GetMenu(kLinkKindMenuID);
    if (!g.kindMenu) g.kindMenu = NewMenu(kLinkKindMenuID, Str255());
    InsertMenu(g.kindMenu, hierMenu);
    for (SmallInt item : {esFrameTop, esFrameBottom, esSeparator}) HideDialogItem(g.dialog, item);
    MarkOnly(g.kindMenu, g.kind);
    RebuildVariablesList();
    NewEmptyLinksList();
    SetPopupText(esKindPopup, links::setup::LinkKindName(g.kind));
    ShowAccountName();
    SetupLinks(g.kind);
    for (SmallInt item = esLink; item <= esSave; ++item) SetButton(g.dialog, item, false);

    // The employee list: the one the defaults name, else the menu's first.
    const Str255 defaultList(TheDefaults().fileNames[kFileEmployeeList]);
    g.listName = defaultList;
    if (MenuRef menu = EmployeeListMenu()) {
        g.listMarkBefore = NEWUTILS_RETURNITEMSELECTED(menu);
        SmallInt chosen = 0;
        for (SmallInt i = 1; i <= CountMenuItems(menu) && !chosen; ++i) {
            Str255 t;
            GetMenuItemText(menu, i, t);
            if (EqualString(t, defaultList, false, false)) chosen = i;
        }
        if (!chosen && CountMenuItems(menu) > 0) chosen = 1;
        if (chosen) {
            MarkOnly(menu, chosen);
            GetMenuItemText(menu, chosen, g.listName);
        }
    }
    SetPopupText(esListPopup, g.listName);

    EXPORTUPDATE_LOADLINKSETUP(g.dialog);
    unsigned long now = 0;
    GetDateTime(&now);
    Str255 today;
    UTILITIES_DATESTRINGWRAPPER(LongWord(now), 0, today, nullptr);
    utilities::SetDialogItemString(g.dialog, esExportDate, today);
    utilities::SetDialogItemString(g.dialog, esAltDate, today);
    ParamText(Str255("Varezev"), Str255(), Str255(), Str255());

    ApplyKindLayout(g.kind);
    ShowWindow(Window());
    SelectWindow(Window());
    UTILITIES_SETUPMM(g.dialog);
    // The kind decides where typing starts: the export date for kinds without links, the first
    // account for Zarb and K7, and the space between the brackets for the others.
    if (NoLinksKind(g.kind)) {
        SelectDialogItemText(g.dialog, esExportDate, 0, 32767);
    } else if (!TransferKind(g.kind)) {
        SelectDialogItemText(g.dialog, esFirstAccount, 0, 32767);
    } else {
        utilities::SetDialogItemString(g.dialog, esFirstAccount, Str255("[]"));
        SelectDialogItemText(g.dialog, esFirstAccount, 1, 1);
    }
    return true;
}

void Close() {
    if (MenuRef menu = EmployeeListMenu()) MarkOnly(menu, g.listMarkBefore);
    // The lists are disposed of before the dialog because their scroll bars belong to its window,
    // which frees its own controls when it goes.
    if (EXPORTUPDATE_THELIST1) LDispose(EXPORTUPDATE_THELIST1);
    if (EXPORTUPDATE_THELIST2) LDispose(EXPORTUPDATE_THELIST2);
    EXPORTUPDATE_THELIST1 = EXPORTUPDATE_THELIST2 = nullptr;
    if (g.kindMenu) {
        DeleteMenu(kLinkKindMenuID);
        DisposeMenu(g.kindMenu);
    }
    ReleaseFormatMenu();
    DisposeDialog(g.dialog);
    g = SetupDialog{};
}

// Command keys of the dialog; true when the key was used.
bool CommandKey(const EventRecord& event, DialogItemIndex& hit) {
    // Sets hit for Command-L alone, which the caller then handles like a click on Link. The jump
    // keys do their work here and leave hit at 0. Other Command keys return false and go on to the
    // dialog.
    if (!(event.modifiers & cmdKey)) return false;
    const char c = char(event.message & charCodeMask);
    switch (c) {
    case 'l':
    case 'L': hit = esLink; return true;
    case 'i':
    case 'I': JumpTo(EXPORTUPDATE_FINCLINE); return true;
    case 'd':
    case 'D': JumpTo(EXPORTUPDATE_FWITHLINE); return true;
    case 'c':
    case 'C':
    case 'e':
    case 'E': JumpTo(EXPORTUPDATE_FEMPLINE); return true;
    default: return false;
    }
}

}  // namespace

namespace links::setup {

// K7 has a fixed name. The other names come from the kind menu, where the kind is the item number.
// The menu is loaded for the moment when the dialog has not inserted it, and only such a temporary
// copy is disposed of here. A kind outside the menu's items gives an empty string.
Str255 LinkKindName(SmallInt kind) {
    if (kind == kK7LinkKind) return Str255("K7 Export");
    Str255 text;
    MenuRef menu = GetMenuHandle(kLinkKindMenuID);
    MenuRef loaded = nullptr;
    if (!menu) menu = loaded = GetMenu(kLinkKindMenuID);
    if (menu && kind >= 1 && kind <= CountMenuItems(menu)) GetMenuItemText(menu, kind, text);
    if (loaded) DisposeMenu(loaded);
    return text;
}

// Drops one empty pair of brackets before or after the text: "[]Cash" and "Cash[]" both become
// "Cash". "[Cash]" is left alone, and so is "[]" by itself, because the size must exceed 2.
// Callers therefore test for "[]" as well as for an empty text.
Str255 WithoutUnusedBrackets(const Str255& typed) {
    std::string_view s = typed.bytes();
    if (s.size() > 2 && s.substr(0, 2) == "[]")
        s.remove_prefix(2);
    else if (s.size() > 2 && s.substr(s.size() - 2) == "[]")
        s.remove_suffix(2);
    return Str255::fromBytes(s);
}

// Turns the typed account into what a link stores. Nothing typed, or just "[]", is stored as
// "<NA>". "[Cash]" is kept with its brackets, but "Cash" must be a good file name, since a
// transfer account names an account file. On false stored has already been written, so callers
// must go by the result.
bool NormalizeFirstAccount(const Str255& typed, Str255& stored) {
    const Str255 account = WithoutUnusedBrackets(typed);
    const std::string_view s = account.bytes();
    if (s.empty() || s == "[]") {
        stored = Str255(kNotUsed);
        return true;
    }
    stored = account;
    if (s.size() >= 2 && s.front() == '[' && s.back() == ']')
        return platform::IsGoodFileName(Str255::fromBytes(s.substr(1, s.size() - 2)));
    return true;
}

Str255 ShownPopupText(SmallInt item) {
    if (!g.dialog || item < esKindPopup || item > esListPopup) return Str255();
    return PopupText(item);
}

}  // namespace links::setup

// Edits the selected link when asked to, then adds a link for a selected variable. Each step needs
// its own selection, and SelectedRow takes a null list as having none. When neither step changed
// anything an alert says so, and the buttons and the unsaved mark stay as they were.
void EXPORTUPDATE_MAKEALINK(DialogPtr dialog, bool editSelected) {
    bool changed = false;
    const SmallInt kind = CurrentKind();
    ListHandle links = EXPORTUPDATE_THELIST2;
    ListHandle vars = EXPORTUPDATE_THELIST1;
    // Shared by editing and adding. Both texts are made ready to store, with "<NA>" for an empty
    // one; false means that the transfer account was refused and the user was told, so the caller
    // leaves without changing a row.
    const auto readFields = [&](Str255& first, Str255& second) {
        const Str255 typedFirst = Text(dialog, esFirstAccount);
        second = Text(dialog, esSecondAccount);
        if (second.empty()) second = Str255(kNotUsed);
        if (!TransferKind(kind)) {
            // The brackets a transfer kind offered stay in the field when
            // the kind changes; they mean nothing to these kinds.
            const Str255 account = links::setup::WithoutUnusedBrackets(typedFirst);
            first = account.empty() || account.bytes() == "[]" ? Str255(kNotUsed) : account;
            return true;
        }
        if (links::setup::NormalizeFirstAccount(typedFirst, first)) return true;
        ShowBadTransfer(typedFirst);
        return false;
    };
    SmallInt r = 0;
    if (editSelected && SelectedRow(links, r)) {
        const Str255 typedFirst = Text(dialog, esFirstAccount), typedSecond = Text(dialog, esSecondAccount);
        LSetDrawingMode(true, links);
        // Two empty fields mean deletion. For a transfer kind the offered "[]" counts as text, so
        // it has to be cleared too.
        if (typedFirst.empty() && typedSecond.empty()) {
            LDelRow(1, r, links);
            changed = true;
        } else {
            Str255 first, second;
            if (!readFields(first, second)) {
                LSetDrawingMode(false, links);
                return;
            }
            // Only column 0 is rewritten, so the kind and index in columns 1 and 2 still name the
            // same variable.
            SetCellText(links, 0, r, Joined(VariableName(CellText(links, 0, r)), first, second));
            changed = true;
        }
        LSetDrawingMode(false, links);
    }
    SmallInt v = 0;
    if (SelectedRow(vars, v) && !IsHeading(CellText(vars, 0, v))) {
        SmallInt varKind = 0, varIndex = 0;
        VariableOfRow(v, varKind, varIndex);
        const Str255 typedFirst = Text(dialog, esFirstAccount), typedSecond = Text(dialog, esSecondAccount);
        if (!typedFirst.empty() || !typedSecond.empty()) {
            Str255 first, second;
            if (!readFields(first, second)) return;
            if (links) {
                LSetDrawingMode(true, links);
                const SmallInt row = LAddRow(1, LRowCount(links), links);
                SetCellText(links, 0, row, Joined(CellText(vars, 0, v), first, second));
                SetCellText(links, 1, row, Str255(std::to_string(varKind)));
                SetCellText(links, 2, row, Str255(std::to_string(varIndex)));
                LSetDrawingMode(false, links);
                changed = true;
            }
        }
        ResetAccountFields(dialog, kind);
    }
    if (!changed) {
        ParamText(links::setup::LinkKindName(kind), Str255(kind == kZarbLinkKind ? "account id#" : "category name"),
                  Str255(), Str255());
        StopAlert(kNothingToLinkAlertID, nullptr);
        return;
    }
    SetButton(dialog, esLink, false);
    SetButton(dialog, esSave, true);
    ClearSelection(vars);
    EXPORTUPDATE_SETUPDIRTY = true;
    // InvalidateItem works on g.dialog, so it is called only when that is the dialog being edited.
    if (dialog == g.dialog) {
        InvalidateItem(esVariables);
        InvalidateItem(esLinks);
    }
}

void EXPORTUPDATE_WHACKALINK(DialogPtr dialog) {
    SmallInt r = 0;
    if (SelectedRow(EXPORTUPDATE_THELIST2, r)) {
        EXPORTUPDATE_SETUPDIRTY = true;
        SetButton(dialog, esSave, true);
        LSetDrawingMode(true, EXPORTUPDATE_THELIST2);
        LDelRow(1, r, EXPORTUPDATE_THELIST2);
        LSetDrawingMode(false, EXPORTUPDATE_THELIST2);
        if (dialog == g.dialog) InvalidateItem(esLinks);
    }
    SetButton(dialog, esRemove, false);
}

void EXPORTUPDATE_SETUPEXPORT() {
    if (g.dialog) return;
    // The accounting link's set-up is the full-access login's, however it is reached.
    if (mainloops::RefuseDoor(mainloops::Door::AccountingLinkSetup)) return;
    if (!Open()) {
        g = SetupDialog{};
        return;
    }
    WindowPtr window = Window();
    bool done = false;
    while (!done) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        if (event.what == updateEvt && EventWindow(event) == window) {
            GrafPtr saved = nullptr;
            GetPort(&saved);
            SetPortWindowPort(window);
            BeginUpdate(window);
            Draw();
            EndUpdate(window);
            SetPort(saved);
            continue;
        }
        DialogItemIndex hit = 0;
        if ((event.what == keyDown || event.what == autoKey) && CommandKey(event, hit)) {
            if (hit == 0) continue;
        } else {
            hit = utilities::HandleModalDialogEvent(g.dialog, event);
        }
        switch (hit) {
        case esExport: ExportItem(); break;
        case esDone: done = CloseItem(); break;
        case esOptions: OptionsItem(); break;
        case esLink: {
            SmallInt row = 0;
            // The variables list is asked first. JumpTo can leave a selection in both lists, and
            // the variable then wins: a new link is added and the selected one is not edited.
            if (SelectedRow(EXPORTUPDATE_THELIST1, row))
                EXPORTUPDATE_MAKEALINK(g.dialog, false);
            else if (SelectedRow(EXPORTUPDATE_THELIST2, row))
                EXPORTUPDATE_MAKEALINK(g.dialog, true);
            break;
        }
        case esRemove: EXPORTUPDATE_WHACKALINK(g.dialog); break;
        case esSave: SaveItem(); break;
        case esPrint: EXPORTUPDATE_PRINTEXPORTLISTREPORT(g.kind); break;
        case esAccountFile:
            if (ChooseAccountFile(g.kind)) {
                ShowAccountName();
                SetupLinks(g.kind);
                InvalidateAll();
            }
            break;
        case esVariables:
        case esLinks: ClickList(hit, event); break;
        case esKindPopup: {
            const SmallInt choice = PopMenu(esKindPopup, g.kindMenu);
            if (choice > 0 && choice != g.kind) ChangeKind(choice);
            break;
        }
        case esFormatPopup:
            if (g.kind != kTextLinkKind) ChooseFormat();
            break;
        case esListPopup: ChooseEmployeeList(); break;
        case esAltDateCaption:
        case esAltDateBox: utilities::ToggleCheckBox(g.dialog, esAltDateBox); break;
        case esHelp:
            HELP_BRINGUPHELP(g.dialog, esHelp, true, 154);  // the Help button was tracked already
            InvalidateAll();
            break;
        default: break;
        }
    }
    Close();
}
