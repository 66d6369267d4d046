/*
 * Keeps menus as heap-allocated item lists, arranges them in a bar and a submenu list, and turns
 * mouse tracking, a key or a scripted choice into one number: menu ID in the high 16 bits, item in
 * the low 16. Items count from 1; 0 means no item or the whole menu. One shared state holds the
 * bar, the lit title and pending choices, another the stack of menus shown open. Selecting fills
 * that stack, grows and cuts it as the mouse moves, reads the choice and empties it. Drawing only
 * reads both. Items name submenus by ID, so a submenu must be inserted to be found.
 */
#include "Menus.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/Events.h"
#include "platform/Fonts.h"
#include "platform/MacText.h"
#include "platform/ScreenDamage.h"
#include "platform/Memory.h"
#include "platform/MenuBarService.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"

// An item whose cmd is hMenuCmd opens a submenu, and its mark then holds that submenu's ID instead
// of a mark character. Code that reads or writes mark has to look at cmd first.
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

// The accessors leave their checking to this: a nil menu, item 0, a negative number or one past
// the end all give null. With 3 items, 1 to 3 give a pointer while 0 and 4 do not. The pointer
// goes into the vector, so it holds only until items are inserted or deleted.
MenuInfo::Item* ItemOf(MenuRef menu, SmallInt item) {
    if (!menu || item < 1 || std::size_t(item) > menu->items.size()) return nullptr;
    return &menu->items[std::size_t(item) - 1];
}

// Each letter has a bit of its own, so several instructions add up: "<B<U" gives 1 | 4 = 5.
// Letters are matched in upper case, and an unknown one adds nothing.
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
    // "Open/O;(Close" gives two items: Open with the key O, and a disabled Close. Instructions may
    // stand anywhere within an item, as the text is gathered around them.
    std::vector<MenuInfo::Item> out;
    std::string_view s = data.bytes();
    // An empty definition gives no item at all; without this return the finish after the loop
    // would add a blank one.
    if (s.empty()) return out;
    MenuInfo::Item cur;
    std::string text;
    // Starting again from a fresh Item keeps the mark, key, style and disabled state of one item
    // from leaking into the next.
    auto finish = [&] {
        cur.text = Str255::fromBytes(text);
        out.push_back(cur);
        cur = MenuInfo::Item{};
        text.clear();
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        uint8_t c = uint8_t(s[i]);
        // An instruction that needs an operand but stands last in the data is dropped, without
        // reading past the end.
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
            // The icon number is the operand's distance from '0', so "^3" gives 3. Stepping i over
            // the operand keeps it out of the text, and also keeps a ';' used as an operand from
            // ending the item.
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
    // The last item has no separator behind it. It also follows that "A;" makes two items, the
    // second with empty text.
    finish();
    return out;
}

// The position is clamped rather than refused: 0 or a negative number inserts at the front, a
// number past the end appends. With 3 items, afterItem 1 puts the new ones before the old item 2,
// and 10 puts them last. Items behind the insertion get higher numbers.
void InsertItems(MenuRef menu, std::vector<MenuInfo::Item> items, SmallInt afterItem) {
    if (!menu) return;
    std::size_t at = afterItem < 0 ? 0 : std::min<std::size_t>(std::size_t(afterItem), menu->items.size());
    menu->items.insert(menu->items.begin() + std::ptrdiff_t(at), items.begin(), items.end());
}

// Every menu made and not yet disposed of: a saved menu list put back with
// SetMenuBar never brings back a menu that went away in the meantime.
std::set<MenuRef>& LiveMenus() {
    static std::set<MenuRef> live;
    return live;
}

}  // namespace

// The new menu is in no list until InsertMenu puts it there, and it lives until DisposeMenu.
// Registering it as live is what lets SetMenuBar accept its pointer later. IDs are not checked for
// duplicates; a search by ID takes the first match.
MenuRef NewMenu(SmallInt menuID, const Str255& title) {
    auto* m = new MenuInfo;
    m->id = menuID;
    m->title = title;
    LiveMenus().insert(m);
    return m;
}

namespace {
// The pointers kept here do not keep a menu alive, so each one has to be taken out before its menu
// is deleted. DisposeMenu does that through Forget.
struct MenuBarState {
    std::vector<MenuRef> bar;
    std::vector<MenuRef> hier;
    // Keyed by the resource ID asked for, which need not equal the ID stored in the menu itself.
    std::map<SmallInt, MenuRef> fromResource;  // GetMenu
    // The ID of the title drawn lit, or 0 for none.
    SmallInt hilited = 0;
    bool menuChoicePending = false;
    SmallInt choiceMenu = 0;
    SmallInt choiceItem = 0;
    bool popupChoicePending = false;
    SmallInt popupItem = 0;
    int notServed = 0;             // MenuBarNotServed scopes open: the bar's menus are shown dimmed
    std::vector<SmallInt> kept;    // the menus the innermost scope keeps served
};
MenuBarState& MB() {
    // Lives to the very end: menus handed out stay valid while the program
    // shuts down.
    static MenuBarState* s = new MenuBarState;
    return *s;
}
// A menu shown open: its box (global, frame included) and its highlighted item.
struct OpenMenu {
    MenuRef menu = nullptr;
    Rect box{};
    // Counted from 1; 0 when nothing in this menu is highlighted.
    SmallInt hilite = 0;
};
// Each menu after the first was opened from an item of the one before it, so shortening the vector
// closes a menu together with everything below it.
struct OpenState {
    std::vector<OpenMenu> open;  // outermost first
    bool fromBar = false;        // the outermost hangs from a title of the bar
};
OpenState& OS() {
    static OpenState s;
    return s;
}
// Has to run before the menu is deleted: the open stack, both lists and the resource cache would
// otherwise keep a pointer to freed memory.
void Forget(MenuRef menu) {
    // A menu that goes away while shown open closes, with the menus opened from it.
    auto& open = OS().open;
    for (std::size_t i = 0; i < open.size(); ++i)
        if (open[i].menu == menu) {
            // Keeps the i menus outside this one. If the second of three open menus goes, i is 1
            // and only the outermost stays.
            open.resize(i);
            break;
        }
    auto& st = MB();
    st.bar.erase(std::remove(st.bar.begin(), st.bar.end(), menu), st.bar.end());
    st.hier.erase(std::remove(st.hier.begin(), st.hier.end(), menu), st.hier.end());
    // Erasing invalidates the iterator, so the loop goes on from the one erase returns and steps
    // forward only when nothing was erased.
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
    LiveMenus().erase(menu);
    delete menu;
}

SmallInt GetMenuID(MenuRef menu) { return menu ? menu->id : 0; }

void GetMenuTitle(MenuRef menu, Str255& title) { title = menu ? menu->title : Str255(); }

// The current item count serves as the insert position, which puts the parsed items at the end.
void AppendMenu(MenuRef menu, const Str255& data) {
    if (menu) InsertItems(menu, ParseItems(data), SmallInt(menu->items.size()));
}

// The text is taken literally, without ParseItems: "A;B" makes one item that shows the semicolon,
// where AppendMenu would make two.
void AppendMenuItemText(MenuRef menu, const Str255& text) {
    if (menu) InsertMenuItemText(menu, text, SmallInt(menu->items.size()));
}

// One string can insert several items, since it goes through ParseItems; InsertMenuItemText adds
// exactly one.
void InsertMenuItem(MenuRef menu, const Str255& itemString, SmallInt afterItem) {
    InsertItems(menu, ParseItems(itemString), afterItem);
}

void InsertMenuItemText(MenuRef menu, const Str255& text, SmallInt afterItem) {
    MenuInfo::Item item;
    item.text = text;
    InsertItems(menu, {item}, afterItem);
}

// The items behind the deleted one move down by one number, so item numbers a caller has stored
// beyond it no longer fit.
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

// The check is simply the item's mark, so checking or unchecking replaces whatever other mark the
// item had.
void CheckMenuItem(MenuRef menu, SmallInt item, bool checked) { SetItemMark(menu, item, checked ? checkMark : noMark); }

// On a submenu item this changes which submenu opens, because the mark is read there as a menu ID.
void SetItemMark(MenuRef menu, SmallInt item, SmallInt markChar) {
    if (auto* it = ItemOf(menu, item)) it->mark = markChar;
}

// An item that does not exist reads as noMark, so the result alone does not tell a missing item
// from an unmarked one.
void GetItemMark(MenuRef menu, SmallInt item, SmallInt* markChar) {
    auto* it = ItemOf(menu, item);
    if (markChar) *markChar = it ? it->mark : noMark;
}

// Setting hMenuCmd here turns the item into a submenu item, and its present mark is then taken as
// the submenu's ID.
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

// Item 0 stands for the menu as a whole. The menu's flag is separate from those of its items, so
// disabling and enabling the menu again brings each item back as it was.
void EnableMenuItem(MenuRef menu, SmallInt item) {
    if (menu && item == 0) menu->enabled = true;
    if (auto* it = ItemOf(menu, item)) it->enabled = true;
}

void DisableMenuItem(MenuRef menu, SmallInt item) {
    if (menu && item == 0) menu->enabled = false;
    if (auto* it = ItemOf(menu, item)) it->enabled = false;
}

// For an item this reports the item's own flag only, even in a disabled menu. Choosable and
// Hilitable check both flags.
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

// An ID of 0 makes the item a plain one again by writing 0 to both fields. Since cmd carries the
// submenu code, an item cannot have a submenu and a keyboard equivalent at once.
OSErr SetMenuItemHierarchicalID(MenuRef menu, SmallInt item, SmallInt hierID) {
    auto* it = ItemOf(menu, item);
    if (!it) return paramErr;
    it->cmd = hierID ? hMenuCmd : 0;
    it->mark = hierID;
    return noErr;
}

// An item with an ordinary mark reports 0: the mark counts as an ID only when cmd says so. A
// missing item gives paramErr instead.
OSErr GetMenuItemHierarchicalID(MenuRef menu, SmallInt item, SmallInt* outHierID) {
    auto* it = ItemOf(menu, item);
    if (!it || !outHierID) return paramErr;
    *outHierID = it->cmd == hMenuCmd ? it->mark : 0;
    return noErr;
}

namespace {
// Reads a 'MENU' in its stored form into a new menu; nil when damaged.
MenuRef MenuFromBytes(const uint8_t* p, std::size_t size) {
    // 14 bytes of header and the title's length byte are the least a menu can have; the fixed
    // reads below rely on this.
    if (size < 15) return nullptr;
    // Words are stored high byte first, whatever the machine's own order: 0x01 0x80 reads as 384.
    auto word = [&](std::size_t at) { return SmallInt(uint16_t((p[at] << 8) | p[at + 1])); };
    const SmallInt id = word(0);
    const uint32_t flags = (uint32_t(p[10]) << 24) | (uint32_t(p[11]) << 16) | (uint32_t(p[12]) << 8) | p[13];
    std::size_t at = 14;
    const std::size_t tlen = p[at++];
    // Checked before NewMenu, so a damaged title leaves no half-made menu behind.
    if (at + tlen > size) return nullptr;
    MenuRef m = NewMenu(id, Str255::fromBytes(std::string_view(reinterpret_cast<const char*>(p + at), tlen)));
    at += tlen;
    // Bit 0 of the flags is the menu's own state; bits 1 to 31 belong to the items with those
    // numbers.
    m->enabled = (flags & 1) != 0;
    SmallInt n = 0;
    // A zero length byte ends the item list.
    while (at < size && p[at] != 0) {
        const std::size_t len = p[at++];
        // An item needs its text and four more bytes. One that is cut short ends the reading, and
        // the items before it are kept.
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
        // With flags 0xFFFFFFFB only bit 2 is clear, so only item 2 is disabled. Items from 32 on
        // have no bit and count as enabled. The test of n must come first, as shifting a 32-bit
        // value by 32 is undefined.
        item.enabled = n > 31 || (flags & (1u << n)) != 0;
        m->items.push_back(item);
    }
    return m;
}
}  // namespace

// A resource is turned into a menu once. Later calls return the same menu with the changes made to
// it since, until DisposeMenu drops it from the cache and the next call reads it afresh. A failed
// read is not remembered, so it is tried again.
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

// Finds only menus that were inserted, looking in the bar before the submenu list. A menu just
// made with NewMenu or GetMenu is not found yet.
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
    // hierMenu as the position means the submenu list: the menu gets no title in the bar, but
    // items can open it by its ID.
    if (beforeID == hierMenu) {
        if (std::find(st.hier.begin(), st.hier.end(), menu) == st.hier.end()) st.hier.push_back(menu);
        return;
    }
    // A menu already in the bar keeps its place; inserting it again does not move it. The
    // comparison is by pointer, not by ID.
    if (std::find(st.bar.begin(), st.bar.end(), menu) != st.bar.end()) return;
    auto at = std::find_if(st.bar.begin(), st.bar.end(), [&](MenuRef m) { return m->id == beforeID; });
    // A beforeID that no menu has leaves at on the end, so the menu is appended just as for 0.
    st.bar.insert(beforeID == 0 ? st.bar.end() : at, menu);
}

// Takes the menu out of the lists without freeing it; that remains the task of DisposeMenu. All
// menus with this ID go, from the bar and the submenu list alike.
void DeleteMenu(SmallInt menuID) {
    auto& st = MB();
    auto gone = [&](MenuRef m) { return m->id == menuID; };
    st.bar.erase(std::remove_if(st.bar.begin(), st.bar.end(), gone), st.bar.end());
    st.hier.erase(std::remove_if(st.hier.begin(), st.hier.end(), gone), st.hier.end());
    if (st.hilited == menuID) st.hilited = 0;
}

// The menus themselves stay alive, and those read from resources stay cached, so GetMenu still
// returns the same ones afterwards.
void ClearMenuBar() {
    MB().bar.clear();
    MB().hier.clear();
    MB().hilited = 0;
}

// Neither call has anything to do: DrawMenuBarInto draws from the current state whenever it runs.
void DrawMenuBar() {}
void InvalMenuBar() {}

namespace {
// The layout is a 2-byte count and the bar's pointers, then a 2-byte count and the submenus'
// pointers. With 8-byte pointers, 3 menus and 1 submenu take 2 + 24 + 2 + 8 = 36 bytes. The
// pointers start at an offset of 2 and so may be unaligned, hence memcpy. Holding pointers, the
// list means something only within this run of the program.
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

// Turns a stored list of menu IDs into the pointer form SetMenuBar reads, without installing it.
// The resource has its numbers high byte first, unlike the list returned.
Handle GetNewMBar(SmallInt menuBarID) {
    Handle h = GetResource(FourCC("MBAR"), menuBarID);
    if (!h || GetHandleSize(h) < 2) return nullptr;
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    const int count = (p[0] << 8) | p[1];
    // The count has to fit the data before any ID is read: 5 menus need 2 + 2 * 5 = 12 bytes.
    if (GetHandleSize(h) < 2 + 2 * count) return nullptr;
    std::vector<MenuRef> bar;
    for (int i = 0; i < count; ++i) {
        SmallInt id = SmallInt(uint16_t((p[2 + 2 * i] << 8) | p[3 + 2 * i]));
        MenuRef m = GetMenu(id);
        // One menu that cannot be read fails the whole bar. Those read before it stay in GetMenu's
        // cache.
        if (!m) return nullptr;
        bar.push_back(m);
    }
    return EncodeMenuList(bar, {});
}

Handle GetMenuBar() { return EncodeMenuList(MB().bar, MB().hier); }

// Reads the list into local vectors, bounded by the handle's size as well as by the counts, and
// replaces the present bar only at the end. A nil or too short handle changes nothing.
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
        // The stored pointer is only looked up as a value, not followed, so one left over from a
        // deleted menu does no more than drop out of the list.
        if (LiveMenus().count(m)) bar.push_back(m);
    }
    // The submenu part may be missing; the submenu list then ends up empty.
    if (p + 2 <= end) {
        std::memcpy(&n, p, 2);
        p += 2;
        for (int i = 0; i < n && p + sizeof(MenuRef) <= end; ++i, p += sizeof(MenuRef)) {
            MenuRef m;
            std::memcpy(&m, p, sizeof m);
            if (LiveMenus().count(m)) hier.push_back(m);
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
    // The depth limit ends the search when submenus refer to each other in a circle: if A opens B
    // and B opens A and neither hangs from the bar, the climb would otherwise never stop.
    if (!menu || depth > 8) return nullptr;
    auto& st = MB();
    if (std::find(st.bar.begin(), st.bar.end(), menu) != st.bar.end()) return menu;
    // Menus of the bar are tried as parents first, so a submenu used both there and in another
    // submenu resolves directly.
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

// Applied to scripted choices, which have not been through the highlighting that limits a mouse
// choice. A submenu item is no choice in itself, as it only opens another menu.
bool Choosable(MenuRef menu, SmallInt item) {
    if (!menu || !menu->enabled) return false;
    auto* it = ItemOf(menu, item);
    return it && it->enabled && it->cmd != hMenuCmd;
}

// Whether a menu of the bar (or one hanging from it) is served now: the
// innermost MenuBarNotServed scope keeps its menu of the bar, or with no
// scope open the windows say so (MenuBarService.h).
bool Served(MenuRef m) {
    const auto& st = MB();
    if (!m) return true;
    MenuRef top = TopMenuOf(m);
    // A menu that hangs from nothing in the bar is judged by its own ID.
    if (!top) top = m;
    if (st.notServed <= 0) return platform::WindowsServeMenu(top->id);
    return std::find(st.kept.begin(), st.kept.end(), top->id) != st.kept.end();
}

// Waits for the button to come up and takes that event from the queue, so the release that belongs
// to a menu call is not delivered as a click elsewhere.
void TakeMouseUp() {
    while (StillDown()) {
    }
    platform::TakeQueuedEvent(mUpMask, nullptr);
}
}  // namespace

long MenuKey(SmallInt ch) {
    // Both sides are put in upper case, so 's' finds an item whose key is 'S'.
    const uint8_t want = MacRomanUpper(uint8_t(ch));
    auto search = [&](MenuRef m) -> long {
        if (!m->enabled) return 0;
        MenuRef top = TopMenuOf(m);
        // A submenu's keys work only while it hangs from an enabled menu of the bar.
        if (!top || !top->enabled) return 0;
        for (std::size_t i = 0; i < m->items.size(); ++i) {
            const auto& it = m->items[i];
            // The submenu code shares the field with the keys and must not be matched as one.
            if (it.cmd == 0 || it.cmd == hMenuCmd || !it.enabled) continue;
            if (MacRomanUpper(uint8_t(it.cmd)) == want) {
                // For a submenu it is the title in the bar that lights up. It stays lit after the
                // return until HiliteMenu or another call changes it.
                MB().hilited = top->id;
                // Item 3 of menu 129 gives 129 * 65536 + 3 = 8454147. Going through uint16_t keeps
                // a negative ID's sign out of the upper bits.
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

void AppendResMenu(MenuRef menu, ResType theType) {
    if (!menu || theType != FourCC("FONT")) return;
    // Font names go in literally, so one containing '(' or '/' is not taken apart as instructions.
    for (const std::string& name : platform::FontNames()) AppendMenuItemText(menu, Str255(name));
}

namespace platform {

std::vector<MenuRef> MenuBarMenus() { return MB().bar; }
std::vector<MenuRef> SubmenuList() { return MB().hier; }
SmallInt HilitedMenu() { return MB().hilited; }

namespace {
constexpr SmallInt kFirstTitleLeft = 10;
constexpr SmallInt kTitlePadding = 16;
constexpr uint8_t kAppleChar = 0x14;  // the first menu's title: the apple, drawn as a glyph of its own
constexpr SmallInt kAppleGlyphWidth = 12;
// The size is tested first, which keeps an empty title from being indexed.
bool IsAppleTitle(MenuRef m) { return m->title.size() == 1 && uint8_t(m->title.bytes()[0]) == kAppleChar; }
SmallInt TitleWidth(MenuRef m) {
    if (IsAppleTitle(m)) return kAppleGlyphWidth;
    return SmallInt(TextWidthIn(systemFont, 12, 0, m->title.bytes()));
}
}  // namespace

// Titles have no stored places; the widths are added up from the left on each call. An apple title
// takes 12 + 16 = 28, so it spans 10 to 38 and the next one starts at 38. A submenu's ID gives the
// title it hangs from, and a menu not reachable from the bar an empty rectangle.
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
// The text is tried as given first, so "Open..." finds an item spelled with three dots as well as
// one spelled with the ellipsis character.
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

// The first match wins when several items have the same text; 0 means none.
SmallInt FindMenuItem(MenuRef menu, const std::string& utf8Text) {
    if (!menu) return 0;
    for (std::size_t i = 0; i < menu->items.size(); ++i)
        if (SameText(menu->items[i].text, utf8Text)) return SmallInt(i + 1);
    return 0;
}

// Only titles in the bar are searched; submenus are not found this way.
MenuRef FindMenuByTitle(const std::string& utf8Title) {
    for (MenuRef m : MB().bar)
        if (SameText(m->title, utf8Title)) return m;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Drawing the menu bar and the open menus
// ---------------------------------------------------------------------------

namespace {
constexpr SmallInt kItemHeight = 16;
constexpr SmallInt kDividerHeight = 8;
constexpr SmallInt kTextLeft = 18;      // from the box's left edge; the mark column is left of it
constexpr SmallInt kRightMargin = 10;   // right of a keyboard equivalent or a submenu triangle
constexpr SmallInt kKeyGap = 20;        // between an item's text and its keyboard equivalent
constexpr SmallInt kCommandGlyphWidth = 11;
constexpr SmallInt kSubmenuArrowWidth = 14;
constexpr uint8_t kCommandChar = 0x11;
constexpr uint8_t kDiamondChar = 0x13;

const RGBColor kBlack{0, 0, 0}, kGrey{0x8888, 0x8888, 0x8888}, kWhite{0xFFFF, 0xFFFF, 0xFFFF};

std::function<void()>& Observer() {
    static std::function<void()> f;
    return f;
}
void NoteDisplayChanged() {
    // No observer is set at the start or after a reset, and calling an empty std::function would
    // throw.
    if (Observer()) Observer()();
}

// The first character alone decides: any item whose text starts with '-' is a divider, whatever
// follows, and can be neither highlighted nor chosen by mouse.
bool IsDivider(const MenuInfo::Item& it) { return !it.text.bytes().empty() && it.text.bytes()[0] == '-'; }
bool HasSubmenu(const MenuInfo::Item& it) { return it.cmd == hMenuCmd; }
// Keyboard equivalents below the space are the platform's special codes (submenu, script, icon kinds).
bool HasKey(const MenuInfo::Item& it) { return it.cmd >= 0x20; }
// A divider right after another takes no room and is not drawn: items a
// menu keeps only for the numbers of the items after them show as one line.
SmallInt RowHeight(MenuRef m, SmallInt item) {
    const auto& items = m->items;
    const MenuInfo::Item& it = items[std::size_t(item) - 1];
    // The items A, -, -, B get the heights 16, 8, 0 and 16: the second divider keeps its number
    // but takes no room.
    if (!IsDivider(it)) return kItemHeight;
    return item > 1 && IsDivider(items[std::size_t(item) - 2]) ? SmallInt(0) : kDividerHeight;
}

SmallInt KeyWidth(const MenuInfo::Item& it) {
    const char key = char(it.cmd);
    return SmallInt(kCommandGlyphWidth + 2 + TextWidthIn(systemFont, 12, 0, std::string_view(&key, 1)));
}

// Submenu arrows and keyboard equivalents share one column at the right, so the wider of the two
// counts, not their sum. A widest text of 80 with a submenu arrow gives 18 + 80 + (20 + 14) + 10 =
// 142. The result stays between 60 and the screen's width.
SmallInt MenuWidth(MenuRef m) {
    long text = 0, right = 0;
    for (const auto& it : m->items) {
        if (IsDivider(it)) continue;
        text = std::max<long>(text, TextWidthIn(systemFont, 12, uint8_t(it.style), it.text.bytes()));
        if (HasSubmenu(it)) right = std::max<long>(right, kKeyGap + kSubmenuArrowWidth);
        if (HasKey(it)) right = std::max<long>(right, kKeyGap + KeyWidth(it));
    }
    const long w = kTextLeft + text + right + kRightMargin;
    return SmallInt(std::clamp<long>(w, 60, kScreenWidth));
}

SmallInt MenuHeight(MenuRef m) {
    // The 2 is the frame's top and bottom line. The items A, -, B make 2 + 16 + 8 + 16 = 42. The
    // sum is a long so that many items cannot overflow before the limit is applied.
    long h = 2;
    for (SmallInt i = 1; std::size_t(i) <= m->items.size(); ++i) h += RowHeight(m, i);
    return SmallInt(std::min<long>(h, kScreenHeight));
}

// The top of an item's row from the box's top.
SmallInt RowOffset(MenuRef m, SmallInt item) {
    // Starts at 1, just below the frame. With the items A, -, B the third row begins at 1 + 16 + 8
    // = 25.
    long v = 1;
    for (SmallInt i = 1; i < item && std::size_t(i) <= m->items.size(); ++i) v += RowHeight(m, i);
    return SmallInt(std::min<long>(v, kScreenHeight));
}

// Drawing and hit testing both use this, so what is seen and what is clicked agree. The row lies
// inside the frame; a divider without height gives an empty rectangle that no point can hit.
Rect RowRect(const OpenMenu& o, SmallInt item) {
    const MenuInfo::Item* it = ItemOf(o.menu, item);
    if (!it) return Rect{};
    const SmallInt top = SmallInt(o.box.top + RowOffset(o.menu, item));
    return Rect{top, SmallInt(o.box.left + 1), SmallInt(top + RowHeight(o.menu, item)), SmallInt(o.box.right - 1)};
}

// Keeps a box on the screen below the menu bar, moving it left or up as needed.
Rect KeptOnScreen(Rect box) {
    // The order of the moves matters. The left edge is settled after the right and the top after
    // the bottom, so a box too large for the room starts at the screen's left edge and below the
    // bar, and the excess hangs over the right or bottom.
    const SmallInt w = SmallInt(box.right - box.left), h = SmallInt(box.bottom - box.top);
    if (box.right > kScreenWidth) OffsetRect(&box, SmallInt(kScreenWidth - box.right), 0);
    if (box.left < 0) OffsetRect(&box, SmallInt(-box.left), 0);
    if (box.bottom > kScreenHeight) OffsetRect(&box, 0, SmallInt(kScreenHeight - box.bottom));
    if (box.top < kMenuBarHeight - 1) OffsetRect(&box, 0, SmallInt(kMenuBarHeight - 1 - box.top));
    box.right = SmallInt(box.left + w);
    // The height is cut to the screen at last. Rows beyond the cut keep their computed places, and
    // DrawOpenMenu stops before them.
    box.bottom = SmallInt(std::min<long>(box.top + h, kScreenHeight));
    return box;
}

OpenMenu BelowTitle(MenuRef m) {
    const Rect title = platform::MenuTitleRect(m->id);
    // The box begins on the bar's last pixel row, where the title's rectangle ends.
    Rect box{SmallInt(kMenuBarHeight - 1), title.left, SmallInt(kMenuBarHeight - 1 + MenuHeight(m)),
             SmallInt(title.left + MenuWidth(m))};
    return OpenMenu{m, KeptOnScreen(box), 0};
}

// A submenu opens beside its item, to the right, or to the left where the screen ends.
OpenMenu Beside(const OpenMenu& parent, SmallInt item, MenuRef sub) {
    const Rect row = RowRect(parent, item);
    const SmallInt w = MenuWidth(sub), h = MenuHeight(sub);
    // Starting one pixel above the item's row makes up for the submenu's frame, so its first row
    // lines up with the item. The box overlaps its parent by 2 pixels, which lets the mouse cross
    // without a gap.
    Rect box{SmallInt(row.top - 1), SmallInt(parent.box.right - 2), SmallInt(row.top - 1 + h),
             SmallInt(parent.box.right - 2 + w)};
    // Puts the right edge at the parent's left edge plus 2, the same overlap on the other side.
    // KeptOnScreen then corrects a box that sticks out there too.
    if (box.right > kScreenWidth) OffsetRect(&box, SmallInt(parent.box.left + 2 - box.right), 0);
    return OpenMenu{sub, KeptOnScreen(box), 0};
}

// A pop-up opens with popUpItem's row at (top, left).
OpenMenu PopUpAt(MenuRef m, SmallInt top, SmallInt left, SmallInt popUpItem) {
    // For plain items the third row lies at 1 + 16 + 16 = 33, so a pop-up asked for at top 100
    // with item 3 starts at 67. An item that does not exist lines up the first row instead.
    const SmallInt offset = ItemOf(m, popUpItem) ? RowOffset(m, popUpItem) : 1;
    Rect box{SmallInt(top - offset), left, SmallInt(top - offset + MenuHeight(m)), SmallInt(left + MenuWidth(m))};
    return OpenMenu{m, KeptOnScreen(box), 0};
}

// The submenu an item opens, unless it is already open (a menu never opens inside itself).
MenuRef SubmenuOf(MenuRef m, SmallInt item) {
    const MenuInfo::Item* it = ItemOf(m, item);
    if (!it || !HasSubmenu(*it)) return nullptr;
    MenuRef sub = GetMenuHandle(it->mark);
    for (const OpenMenu& o : OS().open)
        if (o.menu == sub) return nullptr;
    return sub;
}

// An item that can be highlighted: enabled, in an enabled menu, no divider.
bool Hilitable(MenuRef m, SmallInt item) {
    const MenuInfo::Item* it = ItemOf(m, item);
    // Being served matters only for menus opened from the bar; a pop-up ignores it. Submenu items
    // do count as highlightable, since highlighting is what opens them.
    return it && m->enabled && !(OS().fromBar && !Served(m)) && it->enabled && !IsDivider(*it);
}

// Gives 0 on the frame, on a divider and on a disabled item, which all look the same to the
// caller: nothing to highlight.
SmallInt ItemAt(const OpenMenu& o, Point g) {
    if (!PtInRect(g, &o.box)) return 0;
    for (SmallInt i = 1; std::size_t(i) <= o.menu->items.size(); ++i) {
        Rect r = RowRect(o, i);
        if (PtInRect(g, &r)) return Hilitable(o.menu, i) ? i : 0;
    }
    return 0;
}

// Highlights item in the open menu at level and shows its submenu; deeper menus close.
void HiliteAt(std::size_t level, SmallInt item) {
    auto& open = OS().open;
    // Cutting first closes whatever the old highlight had opened, so open[level] is the innermost
    // menu when the new submenu is added.
    open.resize(level + 1);
    open[level].hilite = item;
    // Beside returns a finished value before push_back can move the vector's storage, so its
    // reference to open[level] is not left dangling.
    if (MenuRef sub = item ? SubmenuOf(open[level].menu, item) : nullptr) open.push_back(Beside(open[level], item, sub));
}

MenuRef TitleAt(Point g) {
    if (g.v < 0 || g.v >= kMenuBarHeight) return nullptr;
    for (MenuRef m : MB().bar) {
        Rect r = platform::MenuTitleRect(m->id);
        if (PtInRect(g, &r)) return m;
    }
    return nullptr;
}

// Follows the mouse at g (global); true when what is shown changed.
bool Follow(Point g) {
    auto& st = OS();
    if (st.open.empty()) return false;
    // Sliding onto another title replaces the whole stack, submenus included. A pop-up does not
    // react to the bar.
    if (st.fromBar) {
        MenuRef over = TitleAt(g);
        if (over && over != st.open.front().menu) {
            st.open = {BelowTitle(over)};
            MB().hilited = over->id;
            return true;
        }
    }
    // The deepest open menu under the mouse takes it (a submenu overlaps its parent's edge).
    for (std::size_t level = st.open.size(); level-- > 0;) {
        if (!PtInRect(g, &st.open[level].box)) continue;
        const SmallInt item = ItemAt(st.open[level], g);
        if (item != st.open[level].hilite) {
            HiliteAt(level, item);
            return true;
        }
        // Back on the item whose submenu is open: the submenu stays, without highlight.
        bool changed = false;
        // The menu under the mouse and its direct submenu stay; deeper ones close. With three
        // menus open and the mouse back on the outermost one's highlighted item, level is 0 and
        // the stack is cut to 2.
        if (st.open.size() > level + 2) {
            st.open.resize(level + 2);
            changed = true;
        }
        if (st.open.size() == level + 2 && st.open[level + 1].hilite) {
            st.open[level + 1].hilite = 0;
            changed = true;
        }
        return changed;
    }
    // Outside every menu: the innermost loses its highlight, open submenus stay.
    OpenMenu& inner = st.open.back();
    // The outer menus keep their highlights, which mark the path to the submenus still open.
    if (!inner.hilite) return false;
    inner.hilite = 0;
    return true;
}

// The choice where the mouse was let go: the highlighted item of the menu under it.
long ChoiceAt(Point g) {
    auto& open = OS().open;
    if (open.empty()) return 0;
    // A disabled or unserved outermost menu can be opened and looked at, but nothing is chosen
    // from it.
    if (!open.front().menu->enabled || (OS().fromBar && !Served(open.front().menu))) return 0;
    for (std::size_t level = open.size(); level-- > 0;) {
        const OpenMenu& o = open[level];
        // The innermost menu under the mouse decides alone. If it has no valid item there, the
        // parent beneath the overlap is not asked.
        if (!PtInRect(g, &o.box)) continue;
        const MenuInfo::Item* it = ItemOf(o.menu, o.hilite);
        if (!it || !Hilitable(o.menu, o.hilite) || HasSubmenu(*it)) return 0;
        return (long(uint16_t(o.menu->id)) << 16) | uint16_t(o.hilite);
    }
    return 0;
}

// The mouse in global coordinates, read through GetMouse.
Point MouseGlobal() {
    // GetMouse answers in the current port's coordinates and LocalToGlobal converts from them, so
    // the port must not change in between. The menu boxes are global.
    Point p;
    GetMouse(&p);
    LocalToGlobal(&p);
    return p;
}

void CloseAll() {
    // The observer hears only of a real closing, so callers may close again after a key has
    // already closed the menus.
    const bool wasOpen = !OS().open.empty();
    OS().open.clear();
    OS().fromBar = false;
    if (wasOpen) NoteDisplayChanged();
}

// The keys pressed while a menu is held belong to the menu, never to the
// window under it: they are taken from the queue here. True when one of them
// closes the menu: Escape (not Clear, which types the same character) or
// command-period.
bool TakeKeysOfHeldMenu() {
    // The loop goes on after a closing key is found, because the remaining keys have to leave the
    // queue too.
    bool closes = false;
    EventRecord e{};
    while (platform::TakeQueuedEvent(keyDownMask | autoKeyMask, &e)) {
        const auto ch = uint8_t(e.message & charCodeMask);
        if ((ch == kEscapeCharCode && !IsClearKey(e)) || ((e.modifiers & cmdKey) && ch == '.')) closes = true;
    }
    return closes;
}

// Tracks the mouse over the menus opened (the scripted or the real mouse),
// until the button goes up; the choice under the mouse then, or 0. A key
// that closes the menu while it is held closes it at once: nothing is chosen
// when the button then goes up.
long TrackOpenMenus() {
    // The caller has already put the first menu on the stack; this call makes it show before the
    // mouse moves.
    NoteDisplayChanged();
    // If the button is already up at the first look, held stays false and the result is 0, even
    // with the mouse over an item.
    bool held = false, closed = false;
    Follow(MouseGlobal());
    while (StillDown()) {
        held = true;
        if (closed) {
            // The repeats of the key that closed it go with the menu.
            while (platform::TakeQueuedEvent(autoKeyMask, nullptr)) {
            }
            continue;
        }
        if (TakeKeysOfHeldMenu()) {
            // The menu goes at once, its title unlit, while the button is still down.
            closed = true;
            // Has to come before CloseAll, which clears fromBar and then calls the observer: the
            // title should already be unlit when that happens.
            if (OS().fromBar) MB().hilited = 0;
            CloseAll();
            continue;
        }
        if (Follow(MouseGlobal())) NoteDisplayChanged();
    }
    // Keys that came with the release were still pressed over the menu.
    if (held && !closed && TakeKeysOfHeldMenu()) closed = true;
    // The release ended the tracking and is used up here, so no window receives it.
    platform::TakeQueuedEvent(mUpMask, nullptr);
    if (closed) {
        CloseAll();
        return 0;
    }
    const Point at = MouseGlobal();
    // The mouse may have moved since the last pass of the loop. Following it once more makes the
    // highlight match the point the choice is read from.
    Follow(at);
    return held ? ChoiceAt(at) : 0;
}

// The menus from a menu of the bar down to menu, each with the item that
// opens the next; empty when menu cannot be reached from the bar.
std::vector<std::pair<MenuRef, SmallInt>> PathTo(MenuRef menu) {
    // A depth-first search with backtracking: each step is noted before going down and taken back
    // when it leads nowhere. If item 4 of a bar menu F opens R, the path to R is {F, 4}, {R, 0}.
    std::vector<std::pair<MenuRef, SmallInt>> path;
    std::function<bool(MenuRef, int)> walk = [&](MenuRef m, int depth) {
        // Bounds the search when submenus open each other in a circle.
        if (depth > 8) return false;
        if (m == menu) return true;
        for (SmallInt i = 1; std::size_t(i) <= m->items.size(); ++i) {
            const auto& it = m->items[std::size_t(i) - 1];
            if (!HasSubmenu(it)) continue;
            MenuRef sub = GetMenuHandle(it.mark);
            if (!sub || sub == m) continue;
            path.emplace_back(m, i);
            if (walk(sub, depth + 1)) return true;
            path.pop_back();
        }
        return false;
    };
    for (MenuRef top : MB().bar) {
        if (walk(top, 0)) {
            // The last entry is the menu looked for; its item is 0 because it opens nothing
            // further.
            path.emplace_back(menu, 0);
            return path;
        }
        path.clear();
    }
    return {};
}

// The small drawn glyphs of the system font that the fonts do not have.
void DrawAppleGlyph(SmallInt h, SmallInt baseline, const RGBColor& ink, const RGBColor& paper) {
    auto oval = [](int top, int left, int bottom, int right) {
        Rect r{SmallInt(top), SmallInt(left), SmallInt(bottom), SmallInt(right)};
        PaintOval(&r);
    };
    RGBForeColor(&ink);
    // Two lobes with a notch at the top, joined below.
    oval(baseline - 9, h, baseline + 2, h + 7);
    oval(baseline - 9, h + 4, baseline + 2, h + 11);
    oval(baseline - 6, h + 1, baseline + 2, h + 10);
    // The leaf above, leaning right.
    oval(baseline - 13, h + 6, baseline - 10, h + 9);
    oval(baseline - 14, h + 7, baseline - 12, h + 10);
    // The bite on the right.
    RGBForeColor(&paper);
    oval(baseline - 7, h + 9, baseline - 1, h + 14);
    RGBForeColor(&ink);
}

// Loops 5 pixels wide at offsets 0 and 6 make the glyph 11 wide, which is the room
// kCommandGlyphWidth reserves. It is drawn in the current foreground colour.
void DrawCommandGlyph(SmallInt h, SmallInt baseline) {
    // Four loops joined by a square: the command key's symbol.
    const SmallInt top = SmallInt(baseline - 10);
    for (SmallInt dv : {SmallInt(0), SmallInt(6)})
        for (SmallInt dh : {SmallInt(0), SmallInt(6)}) {
            Rect loop{SmallInt(top + dv), SmallInt(h + dh), SmallInt(top + dv + 5), SmallInt(h + dh + 5)};
            FrameOval(&loop);
        }
    Rect square{SmallInt(top + 3), SmallInt(h + 3), SmallInt(top + 8), SmallInt(h + 8)};
    FrameRect(&square);
}

void DrawCheckGlyph(SmallInt h, SmallInt baseline) {
    // The same stroke is drawn twice, one pixel apart, to make it thicker.
    for (SmallInt d = 0; d < 2; ++d) {
        MoveTo(SmallInt(h + 1 + d), SmallInt(baseline - 5));
        LineTo(SmallInt(h + 4 + d), SmallInt(baseline - 1));
        LineTo(SmallInt(h + 10 + d), SmallInt(baseline - 10));
    }
}

void DrawDiamondGlyph(SmallInt h, SmallInt baseline) {
    PolyHandle p = OpenPoly();
    MoveTo(SmallInt(h + 4), SmallInt(baseline - 9));
    LineTo(SmallInt(h + 8), SmallInt(baseline - 5));
    LineTo(SmallInt(h + 4), SmallInt(baseline - 1));
    LineTo(SmallInt(h), SmallInt(baseline - 5));
    LineTo(SmallInt(h + 4), SmallInt(baseline - 9));
    ClosePoly();
    PaintPoly(p);
    KillPoly(p);
}

// right is the tip of the triangle and mid its middle height, so the shape reaches 5 pixels to the
// left and 5 up and down.
void DrawSubmenuArrow(SmallInt right, SmallInt mid) {
    PolyHandle p = OpenPoly();
    MoveTo(SmallInt(right - 5), SmallInt(mid - 5));
    LineTo(SmallInt(right), mid);
    LineTo(SmallInt(right - 5), SmallInt(mid + 5));
    LineTo(SmallInt(right - 5), SmallInt(mid - 5));
    ClosePoly();
    PaintPoly(p);
    KillPoly(p);
}

void DrawMark(SmallInt mark, SmallInt h, SmallInt baseline, const RGBColor& paper) {
    switch (mark) {
    case noMark: return;
    case checkMark: DrawCheckGlyph(h, baseline); return;
    case kCommandChar: DrawCommandGlyph(h, baseline); return;
    case kDiamondChar: DrawDiamondGlyph(h, baseline); return;
    case kAppleChar: {
        // The glyph needs its ink as a value, because it switches to paper and back; the other
        // marks just use the port's colour.
        RGBColor ink;
        GetForeColor(&ink);
        DrawAppleGlyph(h, baseline, ink, paper);
        return;
    }
    default:
        // Codes outside the one-byte printable range draw nothing.
        if (mark >= 0x20 && mark <= 0xFF) {
            MoveTo(h, baseline);
            DrawChar(mark);
        }
    }
}

void DrawOpenMenu(const OpenMenu& o) {
    const FontInfo fi = FontInfoIn(systemFont, 12, 0);
    // Shadow, box, frame.
    RGBForeColor(&kBlack);
    // The shadow lies one pixel outside the box at the right and below, and starts 2 pixels in
    // from the corner.
    Rect shadowRight{SmallInt(o.box.top + 2), o.box.right, SmallInt(o.box.bottom + 1), SmallInt(o.box.right + 1)};
    Rect shadowBottom{o.box.bottom, SmallInt(o.box.left + 2), SmallInt(o.box.bottom + 1), SmallInt(o.box.right + 1)};
    PaintRect(&shadowRight);
    PaintRect(&shadowBottom);
    RGBForeColor(&kWhite);
    PaintRect(&o.box);
    RGBForeColor(&kBlack);
    FrameRect(&o.box);
    // The same condition as in Hilitable, so a menu drawn grey is also one whose items cannot be
    // highlighted.
    const bool menuOn = o.menu->enabled && !(OS().fromBar && !Served(o.menu));
    for (SmallInt i = 1; std::size_t(i) <= o.menu->items.size(); ++i) {
        const MenuInfo::Item& it = o.menu->items[std::size_t(i) - 1];
        const Rect row = RowRect(o, i);
        if (row.top >= o.box.bottom - 1) break;  // past the screen's end
        if (IsDivider(it)) {
            // A repeated divider has a row without height and draws no line.
            if (EmptyRect(&row)) continue;
            RGBForeColor(&kGrey);
            const SmallInt v = SmallInt((row.top + row.bottom) / 2);
            MoveTo(row.left, v);
            LineTo(SmallInt(row.right - 1), v);
            continue;
        }
        const bool hilite = o.hilite == i;
        const bool on = menuOn && it.enabled;
        if (hilite) {
            RGBForeColor(&kBlack);
            PaintRect(&row);
        }
        const RGBColor& ink = hilite ? kWhite : (on ? kBlack : kGrey);
        const RGBColor& paper = hilite ? kBlack : kWhite;
        RGBForeColor(&ink);
        // Centres the line of text in the row. With an ascent of 12 and a descent of 3 the spare
        // pixel halves to 0, and the baseline lies 12 below the row's top.
        const SmallInt baseline = SmallInt(row.top + (kItemHeight - fi.ascent - fi.descent) / 2 + fi.ascent);
        // A submenu item's mark is a menu ID and would show as a stray character.
        if (!HasSubmenu(it)) DrawMark(it.mark, SmallInt(o.box.left + 4), baseline, paper);
        RGBForeColor(&ink);
        TextFace(StyleParameter(it.style));
        MoveTo(SmallInt(o.box.left + kTextLeft), baseline);
        DrawString(it.text);
        // The item's style applies to its text alone. The face must be plain again for the
        // keyboard equivalent, whose width KeyWidth measures unstyled.
        TextFace(normal);
        if (HasSubmenu(it)) {
            DrawSubmenuArrow(SmallInt(o.box.right - kRightMargin), SmallInt((row.top + row.bottom) / 2));
        } else if (HasKey(it)) {
            // Measured back from the right margin, so the keys end on one line although their
            // characters differ in width.
            const SmallInt left = SmallInt(o.box.right - kRightMargin - KeyWidth(it));
            DrawCommandGlyph(left, baseline);
            MoveTo(SmallInt(left + kCommandGlyphWidth + 2), baseline);
            DrawChar(it.cmd);
        }
    }
    RGBForeColor(&kBlack);
}
}  // namespace

// Hashes what decides the look of the bar and where menus are open, so two equal values suggest
// that nothing there needs redrawing. The texts and marks of items are not part of it.
uint64_t MenuStateSignature() {
    StateHash h;
    const auto mix = [&h](const void* data, std::size_t n) { h.add(data, n); };
    for (MenuRef m : MB().bar) {
        mix(&m->id, sizeof m->id);
        // Whether a menu is served can change without any menu call, as windows or scopes come and
        // go, so the combined state is hashed and not just the flag.
        const char on = char(m->enabled && Served(m));
        mix(&on, 1);
        mix(m->title.bytes().data(), m->title.bytes().size());
    }
    mix(&MB().hilited, sizeof MB().hilited);
    for (const OpenMenu& o : OS().open) {
        const std::uintptr_t id = reinterpret_cast<std::uintptr_t>(o.menu);
        mix(&id, sizeof id);
        mix(&o.box, sizeof o.box);
        mix(&o.hilite, sizeof o.hilite);
    }
    return h.value;
}

// Scopes nest: each one replaces the kept list and saves the outer one for its destructor. If the
// outer keeps 128 and the inner 129, only 129 is served inside the inner scope, and 128 again once
// it ends. They must therefore end in the reverse order of their creation.
MenuBarNotServed::MenuBarNotServed(std::initializer_list<SmallInt> kept) : outerKept_(MB().kept) {
    MB().kept.assign(kept.begin(), kept.end());
    ++MB().notServed;
}
MenuBarNotServed::~MenuBarNotServed() {
    MB().kept = outerKept_;
    // ResetMenusForTesting can set the count to 0 while a scope is still open; the test keeps it
    // from going negative then.
    if (MB().notServed > 0) --MB().notServed;
}

bool MenuTitleShownEnabled(SmallInt menuID) {
    MenuRef m = GetMenuHandle(menuID);
    return m && m->enabled && Served(m);
}

void DrawMenuBarInto(GrafPort* screen) {
    // The caller's port is put back at the end, but the font, size and face set here stay changed
    // in screen. Only titles and highlights are painted, not the bar's background.
    GrafPtr save;
    GetPort(&save);
    SetPort(screen);
    TextFont(systemFont);
    TextSize(12);
    TextFace(normal);
    for (MenuRef m : MB().bar) {
        Rect r = MenuTitleRect(m->id);
        const bool hilite = MB().hilited == m->id;
        if (hilite) {
            RGBForeColor(&kBlack);
            PaintRect(&r);
        }
        const RGBColor& ink = hilite ? kWhite : (m->enabled && Served(m) ? kBlack : kGrey);
        RGBForeColor(&ink);
        // The first menu's title is the apple, a character the fonts do not have.
        if (IsAppleTitle(m)) {
            DrawAppleGlyph(SmallInt(r.left + kTitlePadding / 2), 15, ink, hilite ? kBlack : kWhite);
            continue;
        }
        MoveTo(SmallInt(r.left + kTitlePadding / 2), 14);
        DrawString(m->title);
    }
    RGBForeColor(&kBlack);
    SetPort(save);
}

void DrawOpenMenusInto(GrafPort* screen) {
    if (OS().open.empty()) return;
    GrafPtr save;
    GetPort(&save);
    SetPort(screen);
    PenNormal();
    TextFont(systemFont);
    TextSize(12);
    TextFace(normal);
    // Outermost first, so each submenu covers the edge of its parent, matching the way Follow lets
    // the deepest menu take the mouse.
    for (const OpenMenu& o : OS().open) DrawOpenMenu(o);
    RGBForeColor(&kBlack);
    PenNormal();
    SetPort(save);
}

std::vector<MenuRef> OpenMenus() {
    std::vector<MenuRef> out;
    for (const OpenMenu& o : OS().open) out.push_back(o.menu);
    return out;
}

namespace {
// The pointer goes into the open stack and holds only until a menu opens or closes.
const OpenMenu* FindOpen(MenuRef menu) {
    for (const OpenMenu& o : OS().open)
        if (o.menu == menu) return &o;
    return nullptr;
}
}  // namespace

Rect OpenMenuRect(MenuRef menu) {
    const OpenMenu* o = FindOpen(menu);
    return o ? o->box : Rect{};
}

Rect OpenMenuItemRect(MenuRef menu, SmallInt item) {
    const OpenMenu* o = FindOpen(menu);
    return o ? RowRect(*o, item) : Rect{};
}

SmallInt OpenMenuHilitedItem(MenuRef menu) {
    const OpenMenu* o = FindOpen(menu);
    return o ? o->hilite : 0;
}

// Builds the stack tracking would have reached, without a mouse: every menu on the path is opened
// with the item leading onward highlighted. It replaces what was open and stays until something
// closes it. A menu that cannot be reached from the bar changes nothing.
void ShowMenuOpen(SmallInt menuID, SmallInt item) {
    auto path = PathTo(GetMenuHandle(menuID));
    if (path.empty()) return;
    auto& st = OS();
    st.open = {BelowTitle(path.front().first)};
    st.fromBar = true;
    MB().hilited = path.front().first->id;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const SmallInt via = path[i].second;
        st.open[i].hilite = via;
        st.open.push_back(Beside(st.open[i], via, path[i + 1].first));
    }
    // An item that cannot be highlighted still leaves its menu open, with no highlight.
    if (Hilitable(path.back().first, item)) st.open.back().hilite = item;
    NoteDisplayChanged();
}

void CloseOpenMenus() { CloseAll(); }

void SetMenuDisplayObserver(std::function<void()> observer) { Observer() = std::move(observer); }

// There is room for one choice: a second call before MenuSelect overwrites the first. Whether the
// item can be chosen is checked only when MenuSelect uses it.
void SetNextMenuChoice(SmallInt menuID, SmallInt item) {
    MB().menuChoicePending = true;
    MB().choiceMenu = menuID;
    MB().choiceItem = item;
}

// Kept apart from the choice for the bar, so one of each can wait. No menu ID is needed, since
// PopUpMenuSelect is given its menu.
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
    // A menu can be in the bar and in the resource cache at once; the set reduces it to one entry.
    // Menus never inserted nor read from a resource are not touched and still belong to whoever
    // made them.
    owned.insert(st.hier.begin(), st.hier.end());
    for (auto& [id, m] : st.fromResource) owned.insert(m);
    // The shared states are emptied before the menus are deleted, so they hold no pointer to a
    // deleted one.
    st = MenuBarState{};
    OS() = OpenState{};
    Observer() = nullptr;
    for (MenuRef m : owned) {
        LiveMenus().erase(m);
        delete m;
    }
}

}  // namespace platform

// ---------------------------------------------------------------------------
// MenuSelect and PopUpMenuSelect
// ---------------------------------------------------------------------------

long MenuSelect(Point startPt) {
    using namespace platform;
    auto& st = MB();
    if (st.menuChoicePending) {
        // The press that led here is still in progress or its release is queued; it is used up as
        // real tracking would do.
        TakeMouseUp();
        // Cleared before the choice is checked, so a refused choice is used up too and does not
        // return at the next click.
        st.menuChoicePending = false;
        MenuRef m = GetMenuHandle(st.choiceMenu);
        // Shown open for a moment with the choice highlighted, as a person would see it.
        platform::ShowMenuOpen(st.choiceMenu, st.choiceItem);
        // Showing and closing each call the observer, which gives it the chance to display the
        // menu in between.
        CloseAll();
        if (MenuRef top = TopMenuOf(m)) st.hilited = top->id;
        if (!Choosable(m, st.choiceItem) || !Served(m)) return 0;
        MenuRef top = TopMenuOf(m);
        if (!top || !top->enabled) return 0;
        return (long(uint16_t(st.choiceMenu)) << 16) | uint16_t(st.choiceItem);
    }
    MenuRef first = TitleAt(startPt);
    // A press that is not on a title opens nothing, but its release is still taken.
    if (!first) {
        TakeMouseUp();
        return 0;
    }
    OS().open = {BelowTitle(first)};
    OS().fromBar = true;
    st.hilited = first->id;
    const long choice = TrackOpenMenus();
    CloseAll();
    // After a choice the title stays lit while the caller carries it out; the caller ends that
    // with HiliteMenu(0). Without a choice it goes dark at once.
    if (!choice) st.hilited = 0;
    return choice;
}

long PopUpMenuSelect(MenuRef menu, SmallInt top, SmallInt left, SmallInt popUpItem) {
    using namespace platform;
    auto& st = MB();
    if (st.popupChoicePending) {
        TakeMouseUp();
        // A nil menu leaves the scripted choice waiting for the next pop-up.
        if (!menu) return 0;
        st.popupChoicePending = false;
        OS().open = {PopUpAt(menu, top, left, popUpItem)};
        if (Hilitable(menu, st.popupItem)) OS().open.front().hilite = st.popupItem;
        NoteDisplayChanged();
        CloseAll();
        if (!menu->enabled) return 0;
        auto* it = ItemOf(menu, st.popupItem);
        if (!it || !it->enabled) return 0;
        return (long(uint16_t(menu->id)) << 16) | uint16_t(st.popupItem);
    }
    if (!menu) {
        TakeMouseUp();
        return 0;
    }
    OS().open = {PopUpAt(menu, top, left, popUpItem)};
    // Keeps Follow from switching to titles of the bar, and Hilitable and ChoiceAt from asking
    // whether the menu is served.
    OS().fromBar = false;
    const long choice = TrackOpenMenus();
    CloseAll();
    return choice;
}
