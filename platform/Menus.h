// Menus: an in-memory model of the platform's menus. A menu has an id, a
// title and numbered items (from 1); each item has a text, an enabled state,
// a mark character, a keyboard equivalent, a style and an icon number.
//
// The menu bar holds the menus inserted with InsertMenu, left to right, and a
// separate list of hierarchical and pop-up menus (InsertMenu with -1). An item
// with a submenu has the keyboard equivalent hMenuCmd (0x1B) and the
// submenu's id as its mark, as in the stored 'MENU' form.
//
// MenuSelect and MenuKey give the menu id in the high word of their result
// and the item in the low word (0 when nothing was chosen). The menu title
// stays highlighted until HiliteMenu(0). A disabled item or menu cannot be
// chosen.
//
// How a choice is made. When the scripted user has set the next answer
// (SetNextMenuChoice, SetNextPopUpChoice) MenuSelect and PopUpMenuSelect give
// that answer; while they do, the menu is shown open with the chosen item
// highlighted. Otherwise they track the mouse through Button/StillDown and
// GetMouse (Events.h): the menu opens below its title (a pop-up over its
// place), the item under the mouse is highlighted, a hierarchical item opens
// its submenu beside it, moving across the menu bar's titles switches menus,
// and the item under the mouse when the button goes up is the choice. A click
// whose button is already up when tracking starts chooses nothing.
//
// Open menus are drawn onto the screen above the windows (DrawScreen): a
// white box with a frame and a shadow, items in the system font 12, disabled
// items grey, marks on the left, keyboard equivalents on the right as the
// command symbol and the letter, dividers (items whose text starts with "-")
// as grey lines, a triangle at items with a submenu.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "MacTypes.h"

struct MenuInfo;
struct GrafPort;
using MenuRef = MenuInfo*;
using MenuHandle = MenuRef;

// Mark characters (the character drawn left of an item). These two are the
// platform's own names and are declared here only.
constexpr SmallInt noMark = 0;
constexpr SmallInt checkMark = 0x12;

// A new, empty, enabled menu.
MenuRef NewMenu(SmallInt menuID, const Str255& title);
void DisposeMenu(MenuRef menu);
SmallInt GetMenuID(MenuRef menu);
void GetMenuTitle(MenuRef menu, Str255& title);

// An item's style is a set of text-face bits: 1 bold, 2 italic, 4 underline,
// 8 outline, 16 shadow, 32 condense, 64 extend.

// Appends one or more items described by data. Items are separated by ";" or
// a carriage return; within an item these characters are instructions, not
// text: "(" disables the item, "^c" gives it icon number c - '0', "!c" the
// mark character c, "<c" the style c (B bold, I italic, U underline,
// O outline, S shadow, C condense, E extend), "/c" the keyboard equivalent c.
// An empty data string appends nothing.
void AppendMenu(MenuRef menu, const Str255& data);
// Appends one item whose text is taken as it stands (no instructions).
void AppendMenuItemText(MenuRef menu, const Str255& text);
// Inserts the items of itemString (interpreted as AppendMenu does) after item
// afterItem; 0 inserts before the first, past the last appends.
void InsertMenuItem(MenuRef menu, const Str255& itemString, SmallInt afterItem);
// The same with the text as it stands.
void InsertMenuItemText(MenuRef menu, const Str255& text, SmallInt afterItem);
// Removes an item; items after it move up by one. An item out of range is ignored.
void DeleteMenuItem(MenuRef menu, SmallInt item);
SmallInt CountMenuItems(MenuRef menu);

// Texts are taken as they stand. An item out of range is ignored (and read as empty).
void SetMenuItemText(MenuRef menu, SmallInt item, const Str255& text);
void GetMenuItemText(MenuRef menu, SmallInt item, Str255& text);

void CheckMenuItem(MenuRef menu, SmallInt item, bool checked);
void SetItemMark(MenuRef menu, SmallInt item, SmallInt markChar);
void GetItemMark(MenuRef menu, SmallInt item, SmallInt* markChar);
void SetItemCmd(MenuRef menu, SmallInt item, SmallInt cmdChar);
void GetItemCmd(MenuRef menu, SmallInt item, SmallInt* cmdChar);
void SetItemStyle(MenuRef menu, SmallInt item, SmallInt style);
void GetItemStyle(MenuRef menu, SmallInt item, SmallInt* style);
void SetItemIcon(MenuRef menu, SmallInt item, SmallInt iconIndex);
void GetItemIcon(MenuRef menu, SmallInt item, SmallInt* iconIndex);

// Item 0 stands for the whole menu. An item's own state is kept apart from
// the menu's, so disabling and enabling the menu leaves its items as they were.
void EnableMenuItem(MenuRef menu, SmallInt item);
void DisableMenuItem(MenuRef menu, SmallInt item);
bool IsMenuItemEnabled(MenuRef menu, SmallInt item);

// Aliases of the older names.
inline void EnableItem(MenuRef menu, SmallInt item) { EnableMenuItem(menu, item); }
inline void DisableItem(MenuRef menu, SmallInt item) { DisableMenuItem(menu, item); }
inline void CheckItem(MenuRef menu, SmallInt item, bool checked) { CheckMenuItem(menu, item, checked); }
inline void SetItem(MenuRef menu, SmallInt item, const Str255& text) { SetMenuItemText(menu, item, text); }
inline void GetItem(MenuRef menu, SmallInt item, Str255& text) { GetMenuItemText(menu, item, text); }
inline SmallInt CountMItems(MenuRef menu) { return CountMenuItems(menu); }

void SetMenuTitle(MenuRef menu, const Str255& title);
// Whether the menu as a whole (item 0) is enabled.
bool IsMenuEnabled(MenuRef menu);

// Submenus.
constexpr SmallInt hMenuCmd = 0x1B;
OSErr SetMenuItemHierarchicalID(MenuRef menu, SmallInt item, SmallInt hierID);
OSErr GetMenuItemHierarchicalID(MenuRef menu, SmallInt item, SmallInt* outHierID);

// Menus from resources. 'MENU' resources in the standard stored form: id,
// width, height, definition id, a filler word, the enable flags (bit 0 the
// menu, bit n item n; items past 31 are enabled), the title, then each item's
// text, icon, keyboard equivalent, mark and style bytes, ended by a zero byte.
// GetMenu gives the same menu again while it has not been disposed of.
MenuRef GetMenu(SmallInt resourceID);
// The menu of that id in the menu bar or the submenu list, or nil.
MenuRef GetMenuHandle(SmallInt menuID);
inline MenuRef GetMHandle(SmallInt menuID) { return GetMenuHandle(menuID); }

// The menu bar. InsertMenu puts the menu before the menu beforeID (0 or an id
// not in the bar: at the end); beforeID -1 (hierMenu) puts it in the list of
// submenus and pop-up menus. A menu already inserted is not inserted twice.
constexpr SmallInt hierMenu = -1;
constexpr SmallInt kInsertHierarchicalMenu = -1;
void InsertMenu(MenuRef menu, SmallInt beforeID);
void DeleteMenu(SmallInt menuID);
void ClearMenuBar();
void DrawMenuBar();
void InvalMenuBar();
// A menu list is a handle; GetNewMBar reads 'MBAR' (a count, then menu ids),
// gets each menu with GetMenu and returns a new menu list without installing
// it (nil when the resource or one of its menus is missing). SetMenuBar
// installs a copy of a list; GetMenuBar returns a copy of the current one.
Handle GetNewMBar(SmallInt menuBarID);
Handle GetMenuBar();
void SetMenuBar(Handle menuList);
// The number of menus in the bar.
SmallInt CountMenusInBar();

// Choosing. startPt is the global point of the mouse-down in the menu bar.
long MenuSelect(Point startPt);
// The item whose keyboard equivalent is ch (compared ignoring case) in the
// enabled menus of the bar and their submenus; its menu title is highlighted.
long MenuKey(SmallInt ch);
// Highlights the title of that menu (0: none).
void HiliteMenu(SmallInt menuID);
// Shows menu as a pop-up with popUpItem at (top, left) (global) and returns
// the choice as MenuSelect does. The menu need not be in any list.
long PopUpMenuSelect(MenuRef menu, SmallInt top, SmallInt left, SmallInt popUpItem);
// Appends the names of the resources of that type; for 'FONT' the font names
// of the drawing layer, sorted. Other types append nothing.
void AppendResMenu(MenuRef menu, ResType theType);
inline void AddResMenu(MenuRef menu, ResType theType) { AppendResMenu(menu, theType); }

namespace platform {
// The menus of the bar, left to right, and the submenu list.
std::vector<MenuRef> MenuBarMenus();
std::vector<MenuRef> SubmenuList();
// The highlighted menu title (0: none).
SmallInt HilitedMenu();
// Where the title of a menu is in the menu bar (global); for a submenu, the
// title of the menu of the bar it hangs from; empty when it is not reachable.
Rect MenuTitleRect(SmallInt menuID);
// The item numbered as in the menu whose text equals text (ignoring case and
// diacritical marks); 0 when none.
SmallInt FindMenuItem(MenuRef menu, const std::string& utf8Text);
// The menu of the bar whose title equals text (ignoring case and diacritics).
MenuRef FindMenuByTitle(const std::string& utf8Title);
// Draws the menu bar into a screen port (the window layer calls it).
void DrawMenuBarInto(GrafPort* screen);
// Draws the open menus (if any) into a screen port, above the windows (the
// window layer calls it when it composes the screen).
void DrawOpenMenusInto(GrafPort* screen);
// The open menus, outermost first (empty while no menu is shown open).
std::vector<MenuRef> OpenMenus();
// Where an open menu's box is on the screen (global, the frame included,
// the shadow not), and one of its items; empty when the menu is not open or
// the item is not there.
Rect OpenMenuRect(MenuRef menu);
Rect OpenMenuItemRect(MenuRef menu, SmallInt item);
// The highlighted item of an open menu (0: none).
SmallInt OpenMenuHilitedItem(MenuRef menu);
// Shows a menu open as a choice of item would show it: the menu of the bar
// it hangs from below its title (highlighted), the submenus leading to it
// beside their items, item highlighted (0: none). It stays open until
// CloseOpenMenus; a picture of the screen taken meanwhile shows it.
void ShowMenuOpen(SmallInt menuID, SmallInt item);
void CloseOpenMenus();
// Called whenever the open menus or their highlighted items change (opened,
// moved over, closed), so a front end can show the screen again or a test
// can take a picture of it while a menu is open. Empty: none.
void SetMenuDisplayObserver(std::function<void()> observer);
// How a choice is made: the scripted user sets the next answer of MenuSelect
// and PopUpMenuSelect (menu id and item; 0 for "nothing chosen").
void SetNextMenuChoice(SmallInt menuID, SmallInt item);
void SetNextPopUpChoice(SmallInt item);
bool HasPendingMenuChoice();
// Forgets the menu bar, the submenu list and the menus of GetMenu.
void ResetMenusForTesting();
}  // namespace platform
