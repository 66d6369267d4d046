#include "Menus.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/Events.h"
#include "platform/Fonts.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"

struct MenuInfo {
    struct Item {
        Str255 text;
        bool enabled = true;
        SmallInt mark = noMark;
        SmallInt cmd = 0;
        SmallInt style = 0;
        SmallInt icon = 0;
    };
    SmallInt id = 0;
    Str255 title;
    bool enabled = true;
    std::vector<Item> items;
};

namespace {

MenuInfo::Item* ItemOf(MenuRef menu, SmallInt item) {
    if (!menu || item < 1 || std::size_t(item) > menu->items.size()) return nullptr;
    return &menu->items[std::size_t(item) - 1];
}

SmallInt StyleBit(uint8_t c) {
    switch (c) {
    case 'B': return 1;
    case 'I': return 2;
    case 'U': return 4;
    case 'O': return 8;
    case 'S': return 16;
    case 'C': return 32;
    case 'E': return 64;
    default: return 0;
    }
}

// Splits a menu definition into items, taking the instruction characters out.
std::vector<MenuInfo::Item> ParseItems(const Str255& data) {
    std::vector<MenuInfo::Item> out;
    std::string_view s = data.bytes();
    if (s.empty()) return out;
    MenuInfo::Item cur;
    std::string text;
    auto finish = [&] {
        cur.text = Str255::fromBytes(text);
        out.push_back(cur);
        cur = MenuInfo::Item{};
        text.clear();
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        uint8_t c = uint8_t(s[i]);
        bool hasNext = i + 1 < s.size();
        switch (c) {
        case ';':
        case '\r':
            finish();
            break;
        case '(':
            cur.enabled = false;
            break;
        case '^':
            if (hasNext) cur.icon = SmallInt(uint8_t(s[++i]) - '0');
            break;
        case '!':
            if (hasNext) cur.mark = uint8_t(s[++i]);
            break;
        case '<':
            if (hasNext) cur.style |= StyleBit(uint8_t(s[++i]));
            break;
        case '/':
            if (hasNext) cur.cmd = uint8_t(s[++i]);
            break;
        default:
            text.push_back(char(c));
        }
    }
    finish();
    return out;
}

void InsertItems(MenuRef menu, std::vector<MenuInfo::Item> items, SmallInt afterItem) {
    if (!menu) return;
    std::size_t at = afterItem < 0 ? 0 : std::min<std::size_t>(std::size_t(afterItem), menu->items.size());
    menu->items.insert(menu->items.begin() + std::ptrdiff_t(at), items.begin(), items.end());
}

}  // namespace

MenuRef NewMenu(SmallInt menuID, const Str255& title) {
    auto* m = new MenuInfo;
    m->id = menuID;
    m->title = title;
    return m;
}

namespace {
struct MenuBarState {
    std::vector<MenuRef> bar;
    std::vector<MenuRef> hier;
    std::map<SmallInt, MenuRef> fromResource;  // GetMenu
    SmallInt hilited = 0;
    bool menuChoicePending = false;
    SmallInt choiceMenu = 0;
    SmallInt choiceItem = 0;
    bool popupChoicePending = false;
    SmallInt popupItem = 0;
};
MenuBarState& MB() {
    static MenuBarState s;
    return s;
}
void Forget(MenuRef menu) {
    auto& st = MB();
    st.bar.erase(std::remove(st.bar.begin(), st.bar.end(), menu), st.bar.end());
    st.hier.erase(std::remove(st.hier.begin(), st.hier.end(), menu), st.hier.end());
    for (auto it = st.fromResource.begin(); it != st.fromResource.end();) {
        if (it->second == menu)
            it = st.fromResource.erase(it);
        else
            ++it;
    }
}
}  // namespace

void DisposeMenu(MenuRef menu) {
    if (!menu) return;
    Forget(menu);
    delete menu;
}

SmallInt GetMenuID(MenuRef menu) { return menu ? menu->id : 0; }

void GetMenuTitle(MenuRef menu, Str255& title) { title = menu ? menu->title : Str255(); }

void AppendMenu(MenuRef menu, const Str255& data) {
    if (menu) InsertItems(menu, ParseItems(data), SmallInt(menu->items.size()));
}

void AppendMenuItemText(MenuRef menu, const Str255& text) {
    if (menu) InsertMenuItemText(menu, text, SmallInt(menu->items.size()));
}

void InsertMenuItem(MenuRef menu, const Str255& itemString, SmallInt afterItem) {
    InsertItems(menu, ParseItems(itemString), afterItem);
}

void InsertMenuItemText(MenuRef menu, const Str255& text, SmallInt afterItem) {
    MenuInfo::Item item;
    item.text = text;
    InsertItems(menu, {item}, afterItem);
}

void DeleteMenuItem(MenuRef menu, SmallInt item) {
    if (ItemOf(menu, item)) menu->items.erase(menu->items.begin() + (item - 1));
}

SmallInt CountMenuItems(MenuRef menu) { return menu ? SmallInt(menu->items.size()) : 0; }

void SetMenuItemText(MenuRef menu, SmallInt item, const Str255& text) {
    if (auto* it = ItemOf(menu, item)) it->text = text;
}

void GetMenuItemText(MenuRef menu, SmallInt item, Str255& text) {
    auto* it = ItemOf(menu, item);
    text = it ? it->text : Str255();
}

void CheckMenuItem(MenuRef menu, SmallInt item, bool checked) { SetItemMark(menu, item, checked ? checkMark : noMark); }

void SetItemMark(MenuRef menu, SmallInt item, SmallInt markChar) {
    if (auto* it = ItemOf(menu, item)) it->mark = markChar;
}

void GetItemMark(MenuRef menu, SmallInt item, SmallInt* markChar) {
    auto* it = ItemOf(menu, item);
    if (markChar) *markChar = it ? it->mark : noMark;
}

void SetItemCmd(MenuRef menu, SmallInt item, SmallInt cmdChar) {
    if (auto* it = ItemOf(menu, item)) it->cmd = cmdChar;
}

void GetItemCmd(MenuRef menu, SmallInt item, SmallInt* cmdChar) {
    auto* it = ItemOf(menu, item);
    if (cmdChar) *cmdChar = it ? it->cmd : 0;
}

void SetItemStyle(MenuRef menu, SmallInt item, SmallInt style) {
    if (auto* it = ItemOf(menu, item)) it->style = style;
}

void GetItemStyle(MenuRef menu, SmallInt item, SmallInt* style) {
    auto* it = ItemOf(menu, item);
    if (style) *style = it ? it->style : 0;
}

void SetItemIcon(MenuRef menu, SmallInt item, SmallInt iconIndex) {
    if (auto* it = ItemOf(menu, item)) it->icon = iconIndex;
}

void GetItemIcon(MenuRef menu, SmallInt item, SmallInt* iconIndex) {
    auto* it = ItemOf(menu, item);
    if (iconIndex) *iconIndex = it ? it->icon : 0;
}

void EnableMenuItem(MenuRef menu, SmallInt item) {
    if (menu && item == 0) menu->enabled = true;
    if (auto* it = ItemOf(menu, item)) it->enabled = true;
}

void DisableMenuItem(MenuRef menu, SmallInt item) {
    if (menu && item == 0) menu->enabled = false;
    if (auto* it = ItemOf(menu, item)) it->enabled = false;
}

bool IsMenuItemEnabled(MenuRef menu, SmallInt item) {
    if (menu && item == 0) return menu->enabled;
    auto* it = ItemOf(menu, item);
    return it && it->enabled;
}

// ---------------------------------------------------------------------------
// Titles, submenus, resources
// ---------------------------------------------------------------------------

void SetMenuTitle(MenuRef menu, const Str255& title) {
    if (menu) menu->title = title;
}

bool IsMenuEnabled(MenuRef menu) { return menu && menu->enabled; }

OSErr SetMenuItemHierarchicalID(MenuRef menu, SmallInt item, SmallInt hierID) {
    auto* it = ItemOf(menu, item);
    if (!it) return paramErr;
    it->cmd = hierID ? hMenuCmd : 0;
    it->mark = hierID;
    return noErr;
}

OSErr GetMenuItemHierarchicalID(MenuRef menu, SmallInt item, SmallInt* outHierID) {
    auto* it = ItemOf(menu, item);
    if (!it || !outHierID) return paramErr;
    *outHierID = it->cmd == hMenuCmd ? it->mark : 0;
    return noErr;
}

namespace {
// Reads a 'MENU' in its stored form into a new menu; nil when damaged.
MenuRef MenuFromBytes(const uint8_t* p, std::size_t size) {
    if (size < 15) return nullptr;
    auto word = [&](std::size_t at) { return SmallInt(uint16_t((p[at] << 8) | p[at + 1])); };
    const SmallInt id = word(0);
    const uint32_t flags = (uint32_t(p[10]) << 24) | (uint32_t(p[11]) << 16) | (uint32_t(p[12]) << 8) | p[13];
    std::size_t at = 14;
    const std::size_t tlen = p[at++];
    if (at + tlen > size) return nullptr;
    MenuRef m = NewMenu(id, Str255::fromBytes(std::string_view(reinterpret_cast<const char*>(p + at), tlen)));
    at += tlen;
    m->enabled = (flags & 1) != 0;
    SmallInt n = 0;
    while (at < size && p[at] != 0) {
        const std::size_t len = p[at++];
        if (at + len + 4 > size) break;
        MenuInfo::Item item;
        item.text = Str255::fromBytes(std::string_view(reinterpret_cast<const char*>(p + at), len));
        at += len;
        item.icon = p[at];
        item.cmd = p[at + 1];
        item.mark = p[at + 2];
        item.style = p[at + 3];
        at += 4;
        ++n;
        item.enabled = n > 31 || (flags & (1u << n)) != 0;
        m->items.push_back(item);
    }
    return m;
}
}  // namespace

MenuRef GetMenu(SmallInt resourceID) {
    auto& st = MB();
    auto it = st.fromResource.find(resourceID);
    if (it != st.fromResource.end()) return it->second;
    Handle h = GetResource(FourCC("MENU"), resourceID);
    if (!h) return nullptr;
    MenuRef m = MenuFromBytes(reinterpret_cast<const uint8_t*>(*h), std::size_t(GetHandleSize(h)));
    if (m) st.fromResource[resourceID] = m;
    return m;
}

MenuRef GetMenuHandle(SmallInt menuID) {
    for (MenuRef m : MB().bar)
        if (m->id == menuID) return m;
    for (MenuRef m : MB().hier)
        if (m->id == menuID) return m;
    return nullptr;
}

// ---------------------------------------------------------------------------
// The menu bar
// ---------------------------------------------------------------------------

void InsertMenu(MenuRef menu, SmallInt beforeID) {
    if (!menu) return;
    auto& st = MB();
    if (beforeID == hierMenu) {
        if (std::find(st.hier.begin(), st.hier.end(), menu) == st.hier.end()) st.hier.push_back(menu);
        return;
    }
    if (std::find(st.bar.begin(), st.bar.end(), menu) != st.bar.end()) return;
    auto at = std::find_if(st.bar.begin(), st.bar.end(), [&](MenuRef m) { return m->id == beforeID; });
    st.bar.insert(beforeID == 0 ? st.bar.end() : at, menu);
}

void DeleteMenu(SmallInt menuID) {
    auto& st = MB();
    auto gone = [&](MenuRef m) { return m->id == menuID; };
    st.bar.erase(std::remove_if(st.bar.begin(), st.bar.end(), gone), st.bar.end());
    st.hier.erase(std::remove_if(st.hier.begin(), st.hier.end(), gone), st.hier.end());
    if (st.hilited == menuID) st.hilited = 0;
}

void ClearMenuBar() {
    MB().bar.clear();
    MB().hier.clear();
    MB().hilited = 0;
}

void DrawMenuBar() {}
void InvalMenuBar() {}

namespace {
Handle EncodeMenuList(const std::vector<MenuRef>& bar, const std::vector<MenuRef>& hier) {
    const std::size_t size = 2 + bar.size() * sizeof(MenuRef) + 2 + hier.size() * sizeof(MenuRef);
    Handle h = NewHandleClear(Size(size));
    if (!h) return nullptr;
    char* p = *h;
    SmallInt n = SmallInt(bar.size());
    std::memcpy(p, &n, 2);
    p += 2;
    for (MenuRef m : bar) {
        std::memcpy(p, &m, sizeof m);
        p += sizeof m;
    }
    n = SmallInt(hier.size());
    std::memcpy(p, &n, 2);
    p += 2;
    for (MenuRef m : hier) {
        std::memcpy(p, &m, sizeof m);
        p += sizeof m;
    }
    return h;
}
}  // namespace

Handle GetNewMBar(SmallInt menuBarID) {
    Handle h = GetResource(FourCC("MBAR"), menuBarID);
    if (!h || GetHandleSize(h) < 2) return nullptr;
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    const int count = (p[0] << 8) | p[1];
    if (GetHandleSize(h) < 2 + 2 * count) return nullptr;
    std::vector<MenuRef> bar;
    for (int i = 0; i < count; ++i) {
        SmallInt id = SmallInt(uint16_t((p[2 + 2 * i] << 8) | p[3 + 2 * i]));
        MenuRef m = GetMenu(id);
        if (!m) return nullptr;
        bar.push_back(m);
    }
    return EncodeMenuList(bar, {});
}

Handle GetMenuBar() { return EncodeMenuList(MB().bar, MB().hier); }

void SetMenuBar(Handle menuList) {
    if (!menuList || GetHandleSize(menuList) < 2) return;
    const char* p = *menuList;
    const char* end = p + GetHandleSize(menuList);
    SmallInt n = 0;
    std::memcpy(&n, p, 2);
    p += 2;
    std::vector<MenuRef> bar, hier;
    for (int i = 0; i < n && p + sizeof(MenuRef) <= end; ++i, p += sizeof(MenuRef)) {
        MenuRef m;
        std::memcpy(&m, p, sizeof m);
        bar.push_back(m);
    }
    if (p + 2 <= end) {
        std::memcpy(&n, p, 2);
        p += 2;
        for (int i = 0; i < n && p + sizeof(MenuRef) <= end; ++i, p += sizeof(MenuRef)) {
            MenuRef m;
            std::memcpy(&m, p, sizeof m);
            hier.push_back(m);
        }
    }
    MB().bar = bar;
    MB().hier = hier;
}

SmallInt CountMenusInBar() { return SmallInt(MB().bar.size()); }

// ---------------------------------------------------------------------------
// Choosing
// ---------------------------------------------------------------------------

namespace {
// The menu of the bar a menu hangs from (itself when it is in the bar).
MenuRef TopMenuOf(MenuRef menu, int depth = 0) {
    if (!menu || depth > 8) return nullptr;
    auto& st = MB();
    if (std::find(st.bar.begin(), st.bar.end(), menu) != st.bar.end()) return menu;
    for (MenuRef parent : st.bar) {
        for (auto& item : parent->items)
            if (item.cmd == hMenuCmd && item.mark == menu->id) return parent;
    }
    for (MenuRef parent : st.hier) {
        if (parent == menu) continue;
        for (auto& item : parent->items)
            if (item.cmd == hMenuCmd && item.mark == menu->id) return TopMenuOf(parent, depth + 1);
    }
    return nullptr;
}

bool Choosable(MenuRef menu, SmallInt item) {
    if (!menu || !menu->enabled) return false;
    auto* it = ItemOf(menu, item);
    return it && it->enabled && it->cmd != hMenuCmd;
}

void TakeMouseUp() {
    while (StillDown()) {
    }
    platform::TakeQueuedEvent(mUpMask, nullptr);
}
}  // namespace

long MenuSelect(Point) {
    TakeMouseUp();
    auto& st = MB();
    if (!st.menuChoicePending) return 0;
    st.menuChoicePending = false;
    MenuRef m = GetMenuHandle(st.choiceMenu);
    if (MenuRef top = TopMenuOf(m)) st.hilited = top->id;
    if (!Choosable(m, st.choiceItem)) return 0;
    MenuRef top = TopMenuOf(m);
    if (!top || !top->enabled) return 0;
    return (long(uint16_t(st.choiceMenu)) << 16) | uint16_t(st.choiceItem);
}

long MenuKey(SmallInt ch) {
    const uint8_t want = MacRomanUpper(uint8_t(ch));
    auto search = [&](MenuRef m) -> long {
        if (!m->enabled) return 0;
        MenuRef top = TopMenuOf(m);
        if (!top || !top->enabled) return 0;
        for (std::size_t i = 0; i < m->items.size(); ++i) {
            const auto& it = m->items[i];
            if (it.cmd == 0 || it.cmd == hMenuCmd || !it.enabled) continue;
            if (MacRomanUpper(uint8_t(it.cmd)) == want) {
                MB().hilited = top->id;
                return (long(uint16_t(m->id)) << 16) | long(i + 1);
            }
        }
        return 0;
    };
    for (MenuRef m : MB().bar)
        if (long r = search(m)) return r;
    for (MenuRef m : MB().hier)
        if (long r = search(m)) return r;
    return 0;
}

void HiliteMenu(SmallInt menuID) { MB().hilited = menuID; }

long PopUpMenuSelect(MenuRef menu, SmallInt, SmallInt, SmallInt) {
    TakeMouseUp();
    auto& st = MB();
    if (!st.popupChoicePending || !menu) return 0;
    st.popupChoicePending = false;
    if (!menu->enabled) return 0;
    auto* it = ItemOf(menu, st.popupItem);
    if (!it || !it->enabled) return 0;
    return (long(uint16_t(menu->id)) << 16) | uint16_t(st.popupItem);
}

void AppendResMenu(MenuRef menu, ResType theType) {
    if (!menu || theType != FourCC("FONT")) return;
    for (const std::string& name : platform::FontNames()) AppendMenuItemText(menu, Str255(name));
}

namespace platform {

std::vector<MenuRef> MenuBarMenus() { return MB().bar; }
std::vector<MenuRef> SubmenuList() { return MB().hier; }
SmallInt HilitedMenu() { return MB().hilited; }

namespace {
constexpr SmallInt kFirstTitleLeft = 10;
constexpr SmallInt kTitlePadding = 16;
SmallInt TitleWidth(MenuRef m) { return SmallInt(TextWidthIn(systemFont, 12, 0, m->title.bytes())); }
}  // namespace

Rect MenuTitleRect(SmallInt menuID) {
    MenuRef top = TopMenuOf(GetMenuHandle(menuID));
    if (!top) return Rect{};
    SmallInt h = kFirstTitleLeft;
    for (MenuRef m : MB().bar) {
        SmallInt w = SmallInt(TitleWidth(m) + kTitlePadding);
        if (m == top) return Rect{0, h, SmallInt(kMenuBarHeight - 1), SmallInt(h + w)};
        h = SmallInt(h + w);
    }
    return Rect{};
}

namespace {
Str255 Mac(const std::string& utf8) { return Str255(utf8); }
bool SameText(const Str255& a, const std::string& utf8) {
    if (EqualString(a, Mac(utf8), false, false)) return true;
    // "..." stands for the ellipsis character.
    std::string alt = utf8;
    if (alt.size() >= 3 && alt.compare(alt.size() - 3, 3, "...") == 0) {
        alt.replace(alt.size() - 3, 3, "\xE2\x80\xA6");
        return EqualString(a, Mac(alt), false, false);
    }
    return false;
}
}  // namespace

SmallInt FindMenuItem(MenuRef menu, const std::string& utf8Text) {
    if (!menu) return 0;
    for (std::size_t i = 0; i < menu->items.size(); ++i)
        if (SameText(menu->items[i].text, utf8Text)) return SmallInt(i + 1);
    return 0;
}

MenuRef FindMenuByTitle(const std::string& utf8Title) {
    for (MenuRef m : MB().bar)
        if (SameText(m->title, utf8Title)) return m;
    return nullptr;
}

void DrawMenuBarInto(GrafPort* screen) {
    GrafPtr save;
    GetPort(&save);
    SetPort(screen);
    TextFont(systemFont);
    TextSize(12);
    TextFace(normal);
    RGBColor black{0, 0, 0}, grey{0x8888, 0x8888, 0x8888}, white{0xFFFF, 0xFFFF, 0xFFFF};
    for (MenuRef m : MB().bar) {
        Rect r = MenuTitleRect(m->id);
        const bool hilite = MB().hilited == m->id;
        if (hilite) {
            RGBForeColor(&black);
            PaintRect(&r);
        }
        RGBForeColor(hilite ? &white : (m->enabled ? &black : &grey));
        MoveTo(SmallInt(r.left + kTitlePadding / 2), 14);
        DrawString(m->title);
    }
    RGBForeColor(&black);
    SetPort(save);
}

void SetNextMenuChoice(SmallInt menuID, SmallInt item) {
    MB().menuChoicePending = true;
    MB().choiceMenu = menuID;
    MB().choiceItem = item;
}

void SetNextPopUpChoice(SmallInt item) {
    MB().popupChoicePending = true;
    MB().popupItem = item;
}

bool HasPendingMenuChoice() { return MB().menuChoicePending || MB().popupChoicePending; }

void ResetMenusForTesting() {
    auto& st = MB();
    // The menus of the bar, the hierarchical ones and those read from
    // resources belong to the menu bar; each is deleted once.
    std::set<MenuRef> owned(st.bar.begin(), st.bar.end());
    owned.insert(st.hier.begin(), st.hier.end());
    for (auto& [id, m] : st.fromResource) owned.insert(m);
    st = MenuBarState{};
    for (MenuRef m : owned) delete m;
}

}  // namespace platform
