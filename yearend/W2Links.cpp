// W-2 links for the forms-exchange export: the 'W2mh' records of the company
// file and dialog 15700.
#include "yearend/W2Links.h"

#include <algorithm>
#include <cstring>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/NewPrefsStorage.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"
#include "yearend/FormsLauncher.h"

// Links payroll items to W-2 codes, lets the user edit the links in a modal dialog, and keeps them
// as resources in the company file. Building the dialog fills the code table and the item menus.
// The stored links are then read into the dialog's own vector, where each link has the list row of
// the same position. Reading drops links whose code is not in the table, so the table must be
// filled first. When the dialog ends, the edited or the loaded links go to the shared vector, and
// only OK writes them back.
std::vector<OUFW2MatchingRec> RFUNIVERSALEXPORTER_G_OUFW2MATCHES;
std::vector<W2CodeEntry> RFUNIVERSALEXPORTER_G_OUFW2PIMCODES;

namespace {

GlobalReset g_reset([] {
    RFUNIVERSALEXPORTER_G_OUFW2MATCHES.clear();
    RFUNIVERSALEXPORTER_G_OUFW2PIMCODES.clear();
});

// An item menu value minus this constant is the record's position in its file, from 0. Value 5,
// for example, is record 2, while values 1 and 2 choose no item.
constexpr SmallInt kItemMenuFirstReal = 3;  // item 1 "Not a ...", item 2 the separator

using newprefs::CompanyFork;

// The result is signed, so bytes FF FF give -1 in either order. Bytes 00 02 give 2 when read
// big-endian and 512 when read little-endian.
SmallInt Get16(const unsigned char* b, bool bigEndian) {
    return SmallInt(bigEndian ? uint16_t(b[0] << 8 | b[1]) : uint16_t(b[1] << 8 | b[0]));
}
void Put16(unsigned char* b, SmallInt v) {
    b[0] = uint8_t(uint16_t(v) >> 8);
    b[1] = uint8_t(uint16_t(v) & 0xFF);
}
bool KnownKind(SmallInt kind) { return kind >= kItemIncome && kind <= kItemEmployer; }

// The position of code in the table (from 0), -1 when it is none.
int CodePosition(SmallInt code) {
    const auto& table = RFUNIVERSALEXPORTER_G_OUFW2PIMCODES;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].code == code) return int(i);
    return -1;
}

// ---- Dialog 15700 ---------------------------------------------------------

struct LinkDialog {
    // Null while no dialog is open; RFUNIVERSALEXPORTER_GETW2LINKINGINFO relies on this to refuse
    // a second one.
    DialogPtr dialog = nullptr;
    ListHandle list = nullptr;
    // The index doubles as the item kind for 1 to 3, which ItemMenuOfKind uses; 0 is the code
    // menu.
    MenuRef menus[4] = {};  // codes, incomes, deductions, employer items
    // links[n] belongs to list row n, so additions and removals must be made in both at the same
    // position.
    std::vector<OUFW2MatchingRec> links;
    WindowPtr window() const { return GetDialogWindow(dialog); }
    ControlHandle control(DialogItemIndex item) const {
        ControlHandle c = nullptr;
        // An item that is not a control gives null, which value() turns into 0, the same as
        // nothing chosen.
        return GetDialogItemAsControl(dialog, item, &c) == noErr ? c : nullptr;
    }
    SmallInt value(DialogItemIndex item) const {
        ControlHandle c = control(item);
        return c ? GetControlValue(c) : 0;
    }
};
LinkDialog g;

MenuRef ItemMenuOfKind(SmallInt kind) { return kind >= 1 && kind <= 3 ? g.menus[kind] : nullptr; }
// Needs the three item popups to have consecutive dialog numbers in the order of the kinds.
DialogItemIndex PopupOfKind(SmallInt kind) { return DialogItemIndex(w2lIncomePopup + kind - 1); }

void ShowPopupValue(DialogItemIndex item, MenuRef menu, SmallInt value) {
    ControlHandle c = g.control(item);
    if (!c) return;
    SetControlValue(c, value);
    // The title stays empty for value 0, so a cleared code popup shows no text.
    Str255 title;
    if (menu && value >= 1) GetMenuItemText(menu, value, title);
    SetControlTitle(c, title);
}

void SetButton(DialogItemIndex item, bool enabled) {
    // Highlight 255 dims a control and stops it taking clicks; 0 makes it active again.
    if (ControlHandle c = g.control(item)) HiliteControl(c, enabled ? 0 : 255);
}

// CHECKW2ADDBUTTON
void CheckAddButton() {
    int chosen = 0;
    for (DialogItemIndex item = w2lIncomePopup; item <= w2lEmployerPopup; ++item)
        if (g.value(item) >= kItemMenuFirstReal) ++chosen;
    // A link joins one code to one item. Item popups at 4, 1 and 1 count as one choice and enable
    // Add; 1, 2 and 1 count as none, because 2 is the separator.
    SetButton(w2lAdd, g.value(w2lCodePopup) > 0 && chosen == 1);
}

// CLEARW2MENUS
void ClearMenus() {
    // The codes have no "Not a ..." entry, so their empty state is 0, which BuildDialog allows by
    // lowering the control's minimum.
    ShowPopupValue(w2lCodePopup, g.menus[0], 0);
    for (SmallInt kind = 1; kind <= 3; ++kind) ShowPopupValue(PopupOfKind(kind), ItemMenuOfKind(kind), 1);
}

// RESTOREW2PIMOPTION: every code-menu item of the code is enabled again.
void RestoreCodeOption(SmallInt code) {
    const auto& table = RFUNIVERSALEXPORTER_G_OUFW2PIMCODES;
    // Menu items count from 1 and the table from 0, hence i + 1.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].code == code && g.menus[0]) EnableMenuItem(g.menus[0], SmallInt(i + 1));
}

// CANSELECTMORETHANONCE
bool CanSelectMoreThanOnce(SmallInt code) { return code == kW2RepeatableCode; }

// The row text of a link: the item's title, " - " and the code's text. A
// link whose item is gone from its file keeps a row naming the lost item, so
// that rows and links stay in step.
Str255 RowText(const OUFW2MatchingRec& link) {
    std::string title;
    MenuRef menu = ItemMenuOfKind(link.kind);
    // A link with index 2 needs menu item 5, so a menu with only four items means that the record
    // is gone.
    if (menu && link.index + kItemMenuFirstReal <= CountMenuItems(menu)) {
        Str255 t;
        GetMenuItemText(menu, SmallInt(link.index + kItemMenuFirstReal), t);
        title = std::string(t.bytes());
    } else {
        title = "(missing item " + std::to_string(link.index + 1) + ")";
    }
    const int pos = CodePosition(link.code);
    const std::string code = pos >= 0 ? RFUNIVERSALEXPORTER_G_OUFW2PIMCODES[std::size_t(pos)].text : "";
    return Str255::fromBytes(title + " - " + code);
}

void AppendRow(const OUFW2MatchingRec& link) {
    if (!g.list) return;
    // Row 32767 lies past the end, so the list appends and returns the real row number, which the
    // cell below needs.
    const SmallInt row = LAddRow(1, 32767, g.list);
    const Str255 text = RowText(link);
    LSetCell(text.bytes().data(), SmallInt(text.size()), Cell{row, 0}, g.list);
}

bool SelectedRow(SmallInt& row) {
    Cell cell{0, 0};
    // The search starts at the cell passed in and moves that cell to the first selected one.
    // Without a list or a selection, row keeps its old value.
    if (!g.list || !LGetSelect(true, &cell, g.list)) return false;
    row = cell.v;
    return true;
}

// ADDW2LINK
void AddLink() {
    const SmallInt codeValue = g.value(w2lCodePopup);
    const auto& table = RFUNIVERSALEXPORTER_G_OUFW2PIMCODES;
    if (codeValue < 1 || codeValue > SmallInt(table.size())) return;
    OUFW2MatchingRec link;
    // Code popup value 4 takes table entry 3, since the menu was filled in table order.
    link.code = table[std::size_t(codeValue - 1)].code;
    for (SmallInt kind = 1; kind <= 3; ++kind) {
        const SmallInt v = g.value(PopupOfKind(kind));
        if (v >= kItemMenuFirstReal) {
            link.kind = kind;
            link.index = SmallInt(v - kItemMenuFirstReal);
            break;
        }
    }
    if (link.kind == 0) return;
    // A code that may be used once is dimmed until RemoveLink enables it again.
    if (!CanSelectMoreThanOnce(link.code)) DisableMenuItem(g.menus[0], codeValue);
    g.links.push_back(link);
    AppendRow(link);
    // Clearing the popups also drops the code just used, so a second click on Add finds nothing to
    // link.
    ClearMenus();
    CheckAddButton();
}

// REMOVEW2LINK
void RemoveLink() {
    SmallInt row = 0;
    if (SelectedRow(row) && row >= 0 && std::size_t(row) < g.links.size()) {
        // The code is copied first because erase destroys the link that holds it.
        const SmallInt code = g.links[std::size_t(row)].code;
        g.links.erase(g.links.begin() + row);
        RestoreCodeOption(code);
        LDelRow(1, row, g.list);
    }
    // The selected row has just gone, so there is nothing left to remove until another row is
    // clicked.
    SetButton(w2lRemove, false);
}

void DrawSeparator(DialogPtr dialog, DialogItemIndex item) {
    const Rect r = platform::DialogItemRect(dialog, item);
    MoveTo(r.left, r.top);
    // The line ends at right - 1 to stay inside the item: with left 10 and right 200 it covers
    // pixels 10 to 199.
    LineTo(r.right - 1, r.top);
}

bool BuildDialog() {
    g.dialog = GetNewDialog(kW2LinkDialogID, nullptr, kFirstWindowOfClass);
    if (!g.dialog) return false;
    SetPortWindowPort(g.window());
    SetDialogDefaultItem(g.dialog, w2lOK);
    SetDialogCancelItem(g.dialog, w2lCancel);
    for (DialogItemIndex item : {w2lSeparator1, w2lSeparator2}) {
        const Rect box = platform::DialogItemRect(g.dialog, item);
        SetDialogItem(g.dialog, item, userItem + itemDisable, UserItemHandle(NewUserItemUPP(&DrawSeparator)), &box);
    }
    const SmallInt menuIDs[4] = {kW2CodeMenuID, kW2IncomeMenuID, kW2DeductionMenuID, kW2EmployerMenuID};
    const DialogItemIndex popups[4] = {w2lCodePopup, w2lIncomePopup, w2lDeductionPopup, w2lEmployerPopup};
    // The code menu comes first and fills the code table as a side effect; LoadMatches later looks
    // codes up in it.
    for (int k = 0; k < 4; ++k) {
        MenuRef menu = GetMenu(menuIDs[k]);
        if (!menu) menu = NewMenu(menuIDs[k], Str255());
        InsertMenu(menu, hierMenu);
        g.menus[k] = menu;
        if (k == 0)
            RFUNIVERSALEXPORTER_GETW2PIMCODES(menu);
        else
            RFUNIVERSALEXPORTER_LOADW2MENU(menu, SmallInt(k));
        if (ControlHandle c = g.control(popups[k])) {
            SetControlPopupMenuHandle(c, menu);
            if (k == 0) SetControlMinimum(c, 0);  // no code chosen: value 0, an empty title
            // The maximum is the item count, so the menu must already be filled here.
            SetControlMaximum(c, CountMenuItems(menu));
        }
    }
    // If the list can't be made, g.list stays null, which AppendRow and SelectedRow check for.
    if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(g.dialog, w2lList, kBasicListKind, 0))
        g.list = CUSTOMLISTS_LISTOFITEM(g.dialog, w2lList);
    ClearMenus();
    return true;
}

void CloseDialog() {
    const DialogItemIndex popups[4] = {w2lCodePopup, w2lIncomePopup, w2lDeductionPopup, w2lEmployerPopup};
    for (int k = 0; k < 4; ++k) {
        // The control lets go of the menu before the menu is disposed, so it never points at a
        // freed one.
        if (ControlHandle c = g.control(popups[k])) SetControlPopupMenuHandle(c, nullptr);
        if (g.menus[k]) {
            DeleteMenu(GetMenuID(g.menus[k]));
            DisposeMenu(g.menus[k]);
        }
    }
    DisposeDialog(g.dialog);
    // Clears the dialog pointer too, which allows the dialog to be opened again.
    g = LinkDialog{};
}

// LOADW2MATCHES: the stored links whose code is in the table, each with its
// row; their codes are disabled in the code menu unless repeatable.
void LoadMatches() {
    g.links.clear();
    std::vector<OUFW2MatchingRec> stored;
    // A failed load leaves the vector empty, so the dialog simply opens without links.
    yearend::LoadW2Links(stored);
    for (const OUFW2MatchingRec& link : stored) {
        const int pos = CodePosition(link.code);
        if (pos < 0) continue;
        if (!CanSelectMoreThanOnce(link.code)) DisableMenuItem(g.menus[0], SmallInt(pos + 1));
        g.links.push_back(link);
        AppendRow(link);
    }
}

}  // namespace

namespace yearend {

// Reads code, kind and index as three 16-bit numbers and finds their byte order by testing which
// one gives a known kind and an index of at least 0. Kind bytes 02 00 read as 512 big-endian and
// are rejected, then as 2 little-endian and are accepted. If neither order fits, link is left
// unchanged.
bool DecodeW2Link(const unsigned char* b, OUFW2MatchingRec& link) {
    for (bool bigEndian : {true, false}) {
        OUFW2MatchingRec r{Get16(b, bigEndian), Get16(b + 2, bigEndian), Get16(b + 4, bigEndian)};
        if (!KnownKind(r.kind) || r.index < 0) continue;
        link = r;
        return true;
    }
    return false;
}

bool LoadW2Links(std::vector<OUFW2MatchingRec>& out) {
    out.clear();
    CompanyFork fork;
    if (!fork.ok()) return false;
    const SmallInt count = Count1Resources(kW2LinkType);
    // The ids are taken to run on from kFirstW2LinkID: with three resources, the first three ids
    // are tried.
    for (SmallInt id = kFirstW2LinkID; id < kFirstW2LinkID + count; ++id) {
        Handle h = Get1Resource(kW2LinkType, id);
        if (!h) continue;
        OUFW2MatchingRec link;
        // The size test comes first, so that decoding never reads past a short record.
        const bool ok = GetHandleSize(h) >= Size(6) && DecodeW2Link(reinterpret_cast<const unsigned char*>(*h), link) &&
                        CodePosition(link.code) >= 0;
        ReleaseResource(h);
        if (ok) out.push_back(link);
    }
    // True means that the company file could be opened, even when no link was found; false comes
    // only from failing to open it.
    return true;
}

// Replaces the whole stored set: the old records are removed, then the links are written with ids
// from kFirstW2LinkID in vector order. An empty vector therefore leaves no new records. Work goes
// on after most errors, and the first one decides the result.
bool SaveW2Links(const std::vector<OUFW2MatchingRec>& links) {
    CompanyFork fork;
    if (!fork.ok()) return false;
    OSErr err = noErr;
    const SmallInt count = Count1Resources(kW2LinkType);
    for (SmallInt id = kFirstW2LinkID; id < kFirstW2LinkID + count; ++id) {
        if (Handle h = Get1Resource(kW2LinkType, id)) {
            RemoveResource(h);
            if (err == noErr) err = ResError();
            // RemoveResource takes the handle out of the resource map without freeing it, so it
            // must be disposed of here.
            DisposeHandle(h);
        }
    }
    ResID id = kFirstW2LinkID;
    for (const OUFW2MatchingRec& link : links) {
        Handle h = NewHandleClear(Size(sizeof(W2LinkStoredRec)));
        if (!h) return false;
        auto* b = reinterpret_cast<unsigned char*>(*h);
        // Written big-endian, the order that DecodeW2Link tries first.
        Put16(b, link.code);
        Put16(b + 2, link.kind);
        Put16(b + 4, link.index);
        AddResource(h, kW2LinkType, id++, Str255());
        if (OSErr e = ResError(); e != noErr) {
            // A handle that was not added still belongs to this code; once added it belongs to the
            // resource file and is released below instead.
            DisposeHandle(h);
            if (err == noErr) err = e;
            continue;
        }
        WriteResource(h);
        if (err == noErr) err = ResError();
        ReleaseResource(h);
    }
    // Closed explicitly, so that an error on closing also counts as a failed save.
    const OSErr closed = fork.close();
    if (err == noErr) err = closed;
    return err == noErr;
}

}  // namespace yearend

void RFUNIVERSALEXPORTER_GETW2PIMCODES(MenuHandle menu) {
    auto& table = RFUNIVERSALEXPORTER_G_OUFW2PIMCODES;
    table.clear();
    // The first empty string ends the table, so a gap in the string list hides whatever follows
    // it.
    for (SmallInt i = 1; i <= kW2MaxCodes; ++i) {
        Str255 s;
        GetIndString(s, kW2CodeListID, i);
        if (s.empty()) break;
        const std::string_view row = s.bytes();
        const std::size_t semi = row.find(';');
        W2CodeEntry entry;
        // The number before the first semicolon is the code and the rest is its text, without
        // further semicolons and cut at 100 characters. "7;ab;c" gives code 7 and text "abc"; a
        // row without a semicolon gives a code and an empty text.
        entry.code = SmallInt(std::atoi(std::string(row.substr(0, semi)).c_str()));
        if (semi != std::string_view::npos)
            for (char c : row.substr(semi + 1))
                if (c != ';' && entry.text.size() < 100) entry.text += c;
        table.push_back(entry);
        if (menu) AppendMenuItemText(menu, Str255::fromBytes(entry.text));
    }
}

void RFUNIVERSALEXPORTER_LOADW2MENU(MenuHandle menu, SmallInt kind) {
    if (!menu) return;
    const SmallInt count = CountItemRecords(kind);
    for (SmallInt i = 0; i < count; ++i) {
        IncWithRec rec{};
        // An unreadable record still gets a menu item, with an empty title, because later items
        // would otherwise no longer match their record positions.
        if (ReadItemRecord(kind, i, rec) != noErr) rec.title = PStr<32>();
        AppendMenuItemText(menu, Str255(rec.title));
    }
}

Str255 RFUNIVERSALEXPORTER_GETW2PIMTITLE(const OUFW2MatchingRec& link) {
    IncWithRec rec{};
    // An empty string stands for a record that can't be read.
    if (ReadItemRecord(link.kind, link.index, rec) != noErr) return Str255();
    return Str255(rec.title);
}

bool RFUNIVERSALEXPORTER_GETW2LINKINGINFO() {
    if (g.dialog) return false;
    if (!BuildDialog()) {
        g = LinkDialog{};
        return false;
    }
    LoadMatches();
    // Copied before any editing, so that Cancel can go back to it.
    const std::vector<OUFW2MatchingRec> loaded = g.links;
    SetButton(w2lAdd, false);
    SetButton(w2lRemove, false);
    ShowWindow(g.window());
    SelectWindow(g.window());
    DialogItemIndex hit = 0;
    while (hit != w2lOK && hit != w2lCancel) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        hit = utilities::HandleModalDialogEvent(g.dialog, event);
        switch (hit) {
        case w2lCodePopup:
            // The control already has this value; the call brings its title into line with the new
            // choice.
            ShowPopupValue(w2lCodePopup, g.menus[0], g.value(w2lCodePopup));
            CheckAddButton();
            break;
        case w2lIncomePopup:
        case w2lDeductionPopup:
        case w2lEmployerPopup:
            // hit - w2lIncomePopup + 1 turns the popup back into its kind, the reverse of
            // PopupOfKind. The other two popups then return to item 1, so at most one item stays
            // chosen.
            ShowPopupValue(hit, ItemMenuOfKind(SmallInt(hit - w2lIncomePopup + 1)), g.value(hit));
            for (SmallInt kind = 1; kind <= 3; ++kind)
                if (PopupOfKind(kind) != hit) ShowPopupValue(PopupOfKind(kind), ItemMenuOfKind(kind), 1);
            CheckAddButton();
            break;
        case w2lAdd: AddLink(); break;
        case w2lList: {
            SmallInt row = 0;
            SetButton(w2lRemove, SelectedRow(row));
            break;
        }
        case w2lRemove: RemoveLink(); break;
        default: break;
        }
    }
    // Read while the dialog still exists, and kept after Cancel as well as after OK.
    RFINDER_G_OUFW2CONTROLNUM = utilities::DialogItemString(g.dialog, w2lControlNumber);
    const bool ok = hit == w2lOK;
    // Cancel discards the edits: the links in memory are those the dialog loaded.
    RFUNIVERSALEXPORTER_G_OUFW2MATCHES = ok ? g.links : loaded;
    CloseDialog();
    if (ok && !yearend::SaveW2Links(RFUNIVERSALEXPORTER_G_OUFW2MATCHES))
        utilities::StopMessage(
            Str255("The W-2 links could not be saved with the company; they are used for this "
                   "export only."));
    // Still true when saving failed, since the links in memory serve this export.
    return ok;
}
