/*
 * Runs a one-document notes editor in its own event loop: TEDITOR_TMEDIT swaps in the editor's
 * menu bar, opens or creates a note, and calls TEDITOR_MAINEVENT until Quit sets TEDITOR_DONE.
 * Events go to the window, to typing or, through TEDITOR_DOCOMMANDER, to the file, edit, style and
 * date commands, which work on one window, text handle, password and undo record held in globals.
 * DoReadFile fills a hidden window that its caller then shows, and SaveStuff writes the text back,
 * sealed with the password when TEDITOR_ENCRYPT is set. DisposeDocument ends a document, and only
 * then can New or Open start another.
 */
#include "app/TEditor.h"

#include <sodium.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainMenus.h"
#include "app/ToolbarSupport.h"
#include "platform/Platform.h"
#include "platform/MenuBarService.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Scrap.h"
#include "platform/Sound.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

// Nil while no document is open. SetUpWindow sets it together with TEDITOR_TEH and DisposeDocument
// clears both, so either one tells whether there is a document.
WindowPtr TEDITOR_MYWIND = nullptr;
TEHandle TEDITOR_TEH = nullptr;
ControlHandle TEDITOR_VSCROLL = nullptr;
Str255 TEDITOR_THEFILENM;
// A directory ID: it is passed as dirID to FSMakeFSSpec with volume 0. Together with
// TEDITOR_THEFILENM it names the file that Save writes.
LongInt TEDITOR_THEVREFNUM = 0;
// True when closing has to ask about saving first. SaveStuff clears it only after the text, the
// file type and the settings have been written, so a save that fails halfway leaves the note
// marked as changed.
bool TEDITOR_TEDIRTY = false;
// Chooses the form of the next save: sealed with gPassword when true, plain text when false. It
// becomes true when a new file is given a password or a locked note is opened.
bool TEDITOR_ENCRYPT = false;
bool TEDITOR_DONE = false;
// In the order top, left, bottom, right. In the window a quarter of the left and right margins is
// taken off the text width; printing adds the full top margin above the first line.
Rect TEDITOR_MARGRECT{72, 72, 72, 72};
// How many spaces a typed tab puts into the text; both the margins dialog and ReadSettings accept
// 1 to 79 only.
SmallInt TEDITOR_TABWIDTH = 5;

namespace {

constexpr SmallInt kScrollBarWidth = 15;
constexpr SmallInt kTextInset = 4;
constexpr Rect kWindowBounds{50, 40, 450, 560};
constexpr SmallInt kMinWindowSize = 80;
// The order matters: in the margins dialog value k belongs to item 6 + k (top and bottom) and to
// item 11 + k (left and right).
constexpr SmallInt kMarginValues[5] = {18, 36, 54, 72, 108};
constexpr SmallInt kSizes[6] = {9, 10, 12, 14, 18, 24};
// The first of two quit items, 11 and 12. Their distance from this number, 0 or 1, becomes the
// editor's return value.
constexpr SmallInt kQuitItemFirst = 11;
// File menu items.
enum : SmallInt {
    kFileNew = 1,
    kFileOpen = 2,
    kFileClose = 4,
    kFileSave = 5,
    kFileSaveAs = 6,
    kFileMargins = 8,
    kFilePageSetup = 9,
    kFilePrint = 10,
};
// Edit menu items.
enum : SmallInt { kEditUndo = 1, kEditCut = 3, kEditCopy = 4, kEditPaste = 5, kEditClear = 6, kEditSelectAll = 8 };
// Date menu items and their bits in the defaults' noteDateFlags.
enum : SmallInt {
    kDateStampOnOpen = 1,
    kDateInsert = 2,
    kDateDay = 4,
    kDateDate = 5,
    kDateTime = 6,
    kDateFullDay = 8,
    kDateShortDay = 9,
    kDateFirstFormat = 11,
    kDateLastFormat = 16,
    kDate12Hour = 18,
    kDate24Hour = 19,
};

// The Date menu's item of each bit of noteDateFlags.
constexpr SmallInt kDateBitItems[14] = {4, 5, 6, 8, 9, 11, 12, 13, 14, 15, 16, 18, 19, 1};

const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// The undo record: the range [start, end) of the text holds what the last
// command put there, saved what it replaced (sized to that text).
struct UndoRecord {
    uint8_t kind = 0;  // 0 none; 1-4 undo cut, paste, typing, clear; 5-8 redo them
    long start = 0;
    long end = 0;
    // After an undo this holds the text just taken out, so that the same record can redo it.
    std::string saved;
};

UndoRecord gUndo;
// The open note's password, kept so that later saves need not ask again; DisposeDocument wipes it
// along with the document.
std::string gPassword;
// Set when the password was just given for a file about to be created, so that DoReadFile, which
// opens that file next, does not ask for it a second time.
bool gPasswordJustTyped = false;
// The open note was read in the older scrambled form. It counts as changed from the start, which
// gets it written in the sealed form.
bool gOldForm = false;
uint8_t gQuitChoice = 0;
// Shift and Option were both held at Quit; TEDITOR_TMEDIT then returns 255 instead of gQuitChoice.
bool gDieOnExit = false;
Handle gSavedMenuBar = nullptr;

// Overwrites the characters before clearing the string, since clear() alone leaves them in memory.
// The size test keeps sodium_memzero from being called for an empty string.
void WipePassword() {
    if (!gPassword.empty()) sodium_memzero(gPassword.data(), gPassword.size());
    gPassword.clear();
}

// Sets the pointers to nil without disposing of what they point to, so it must not run while a
// document is open. TEDITOR_TMEDIT calls it before it builds any window, which also gives each
// session the default margins and tab width.
void ResetTEditorModule() {
    TEDITOR_MYWIND = nullptr;
    TEDITOR_TEH = nullptr;
    TEDITOR_VSCROLL = nullptr;
    TEDITOR_THEFILENM = Str255();
    TEDITOR_THEVREFNUM = 0;
    TEDITOR_TEDIRTY = false;
    TEDITOR_ENCRYPT = false;
    TEDITOR_DONE = false;
    TEDITOR_MARGRECT = Rect{72, 72, 72, 72};
    TEDITOR_TABWIDTH = 5;
    gUndo = UndoRecord{};
    WipePassword();
    gPasswordJustTyped = false;
    gOldForm = false;
    gQuitChoice = 0;
    gDieOnExit = false;
    gSavedMenuBar = nullptr;
}
const GlobalReset kResetTEditor(&ResetTEditorModule);

MenuRef Menu(SmallInt id) { return GetMenuHandle(id); }

// Does nothing when the menu is not in the bar, so callers need not test for it.
void SetItemEnabled(SmallInt menu, SmallInt item, bool on) {
    if (MenuRef m = Menu(menu)) {
        if (on)
            EnableMenuItem(m, item);
        else
            DisableMenuItem(m, item);
    }
}

TextStyle DefaultStyle() {
    TextStyle s{};
    GetFNum(Str255("Geneva"), &s.tsFont);
    s.tsSize = 12;
    s.tsFace = 0;
    return s;
}

// Pads to two places: 7 gives "07" and 12 gives "12".
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// ---- Window and layout -------------------------------------------------------

Rect ViewRect() {
    Rect r{};
    GetWindowPortBounds(TEDITOR_MYWIND, &r);
    // The scroll bar's strip comes off before the inset. A port 520 wide and 400 high gives a view
    // from 4 to 501 across and 392 high.
    r.right = SmallInt(r.right - kScrollBarWidth);
    InsetRect(&r, kTextInset, kTextInset);
    return r;
}

void LayOut() {
    if (!TEDITOR_MYWIND || !TEDITOR_TEH) return;
    Rect port{};
    GetWindowPortBounds(TEDITOR_MYWIND, &port);
    const Rect view = ViewRect();
    Rect dest = view;
    // Only a quarter of each side margin is shown on screen, and the text never gets narrower than
    // 40. With a view 497 wide and margins of 72 the width is 497 - 18 - 18 = 461.
    const SmallInt width = SmallInt(std::max<int>(40, (view.right - view.left) - TEDITOR_MARGRECT.left / 4 -
                                                          TEDITOR_MARGRECT.right / 4));
    dest.right = SmallInt(dest.left + width);
    (**TEDITOR_TEH).viewRect = view;
    (**TEDITOR_TEH).destRect = dest;
    // The line breaks depend on destRect, so they are worked out again after it changes. As
    // destRect starts at the top of the view again, any scrolling is undone as well.
    TECalText(TEDITOR_TEH);
    if (TEDITOR_VSCROLL) {
        MoveControl(TEDITOR_VSCROLL, SmallInt(port.right - kScrollBarWidth), SmallInt(port.top - 1));
        // One pixel wider than the strip and starting one pixel above the port, so the bar's frame
        // falls on the window's edge. The height leaves the bottom corner free for the grow box: a
        // port 400 high gets a bar of 387, ending at 386.
        SizeControl(TEDITOR_VSCROLL, SmallInt(kScrollBarWidth + 1), SmallInt(port.bottom - port.top - 13));
    }
}

SmallInt LineHeight() {
    TextStyle s{};
    SmallInt height = 0, ascent = 0;
    // The height at the start of the text stands for every line. The fallback of 16 keeps the
    // divisions in LinesInView, SetScrollBar and ScrollTo from dividing by zero.
    TEGetStyle(0, &s, &height, &ascent, TEDITOR_TEH);
    return height > 0 ? height : 16;
}

SmallInt LinesInView() {
    const Rect view = ViewRect();
    // At least 1, so that a page step in ScrollAction always moves, even in a window lower than
    // one line.
    return SmallInt(std::max(1, (view.bottom - view.top) / LineHeight()));
}

void SetScrollBar() {
    if (!TEDITOR_VSCROLL || !TEDITOR_TEH) return;
    const SmallInt lines = (**TEDITOR_TEH).nLines;
    // The last top line that still fills the view: 30 lines with 24 in view give a maximum of 6,
    // and a text that fits gives 0.
    SetControlMaximum(TEDITOR_VSCROLL, SmallInt(std::max(0, lines - LinesInView())));
    // Scrolling moves destRect up past viewRect, so the distance between their tops, divided by
    // the line height, is the number of lines scrolled off.
    const SmallInt top = SmallInt(((**TEDITOR_TEH).viewRect.top - (**TEDITOR_TEH).destRect.top) / LineHeight());
    SetControlValue(TEDITOR_VSCROLL, top);
}

void ScrollTo(SmallInt line) {
    // Taken from the rectangles and not from the control, because after the indicator is dragged
    // the control already holds the new value and the difference would come out as 0.
    const SmallInt current = SmallInt(((**TEDITOR_TEH).viewRect.top - (**TEDITOR_TEH).destRect.top) / LineHeight());
    TEScroll(0, SmallInt((current - line) * LineHeight()), TEDITOR_TEH);
    SetControlValue(TEDITOR_VSCROLL, line);
}

void ScrollAction(ControlHandle control, ControlPartCode part) {
    const SmallInt page = LinesInView();
    SmallInt value = GetControlValue(control);
    if (part == kControlUpButtonPart) value = SmallInt(value - 1);
    if (part == kControlDownButtonPart) value = SmallInt(value + 1);
    if (part == kControlPageUpPart) value = SmallInt(value - page);
    if (part == kControlPageDownPart) value = SmallInt(value + page);
    value = SmallInt(std::clamp<int>(value, 0, GetControlMaximum(control)));
    ScrollTo(value);
}

void SetTitle() {
    if (TEDITOR_MYWIND) SetWTitle(TEDITOR_MYWIND, TEDITOR_THEFILENM);
}

void SetUpWindow() {
    // Made invisible, so that a note can be loaded, or refused and disposed of, before anything
    // appears. The caller shows it with ShowWindow.
    TEDITOR_MYWIND = NewCWindow(nullptr, &kWindowBounds, Str255(kNotesUntitled), false, zoomDocProc,
                                kFirstWindowOfClass, true, 0);
    // Its own loop serves the menus of the bar, opened over a modal window too.
    platform::ServeMenuBarIn(TEDITOR_MYWIND);
    // TextEdit ties a new record to the current port, so the port has to be set before TEStyleNew.
    SetPortWindowPort(TEDITOR_MYWIND);
    const Rect view = ViewRect();
    TEDITOR_TEH = TEStyleNew(&view, &view);
    TextStyle s = DefaultStyle();
    TESetStyle(doAll, &s, false, TEDITOR_TEH);
    Rect bar{0, 0, 16, 16};
    TEDITOR_VSCROLL = NewControl(TEDITOR_MYWIND, &bar, Str255(), true, 0, 0, 0, scrollBarProc, 0);
    LayOut();
    SetScrollBar();
    TEDITOR_THEFILENM = Str255(kNotesUntitled);
    TEDITOR_TEDIRTY = false;
    gUndo = UndoRecord{};
}

// Also safe with no document open, as each part is tested first; TEDITOR_TMEDIT relies on this
// when Quit has closed the document already. The scroll bar is only set to nil because
// DisposeWindow disposes of a window's controls.
void DisposeDocument() {
    if (TEDITOR_TEH) TEDispose(TEDITOR_TEH);
    TEDITOR_TEH = nullptr;
    if (TEDITOR_MYWIND) DisposeWindow(TEDITOR_MYWIND);
    TEDITOR_MYWIND = nullptr;
    TEDITOR_VSCROLL = nullptr;
    TEDITOR_TEDIRTY = false;
    TEDITOR_ENCRYPT = false;
    gOldForm = false;
    gUndo = UndoRecord{};
    WipePassword();
}

// ---- Menus -------------------------------------------------------------------------

void InstallMenus() {
    // A copy of the application's bar, taken before it is cleared. RemoveMenus puts it back and
    // disposes of it.
    gSavedMenuBar = GetMenuBar();
    ClearMenuBar();
    if (MenuRef apple = GetMenu(kAppleMenu)) InsertMenu(apple, 0);
    for (SmallInt id : {kNotesFileMenu, kNotesEditMenu, kNotesFontMenu, kNotesStyleMenu, kNotesSizeMenu,
                        kNotesDateMenu})
        if (MenuRef m = GetMenu(id)) InsertMenu(m, 0);
    // Font names are added only to an empty menu, so that a menu already filled does not list each
    // font twice.
    if (MenuRef fonts = Menu(kNotesFontMenu); fonts && CountMenuItems(fonts) == 0) AppendResMenu(fonts, FourCC("FONT"));
    if (MenuRef date = Menu(kNotesDateMenu)) {
        for (SmallInt k = 1; k <= 2; ++k) {
            Str255 text;
            // The string list with the File menu's ID supplies titles for the first two date
            // formats, items 11 and 12; an empty string leaves the title from the resource.
            GetIndString(text, kNotesFileMenu, k);
            if (!text.empty()) SetMenuItemText(date, SmallInt(kDateFirstFormat + k - 1), text);
        }
    }
    DrawMenuBar();
}

void RemoveMenus() {
    if (gSavedMenuBar) {
        SetMenuBar(gSavedMenuBar);
        DisposeHandle(gSavedMenuBar);
        gSavedMenuBar = nullptr;
    }
    DrawMenuBar();
}

void SetDateMenu(LongInt flags) {
    MenuRef m = Menu(kNotesDateMenu);
    if (!m) return;
    // Sets or clears the mark for each of the 14 bits, so no mark from earlier flags is left
    // behind.
    for (int bit = 0; bit < 14; ++bit) CheckMenuItem(m, kDateBitItems[bit], (flags >> bit) & 1);
}

LongInt DateMenuFlags() {
    MenuRef m = Menu(kNotesDateMenu);
    LongInt flags = 0;
    if (!m) return flags;
    for (int bit = 0; bit < 14; ++bit) {
        SmallInt mark = 0;
        GetItemMark(m, kDateBitItems[bit], &mark);
        if (mark) flags |= LongInt(1) << bit;
    }
    return flags;
}

// With a document open New and Open are off, which keeps the editor to one document. It has to be
// called after each change between open and closed; Save and the Edit items are left to
// MaintainMenus.
void SetDocumentMenus(bool open) {
    SetItemEnabled(kNotesFileMenu, kFileNew, !open);
    SetItemEnabled(kNotesFileMenu, kFileOpen, !open);
    for (SmallInt item : {kFileClose, kFileSaveAs, kFileMargins, kFilePrint}) SetItemEnabled(kNotesFileMenu, item, open);
    for (SmallInt id : {kNotesFontMenu, kNotesStyleMenu, kNotesSizeMenu, kNotesDateMenu}) {
        if (MenuRef m = Menu(id)) {
            // Item 0 stands for the menu as a whole.
            if (open)
                EnableMenuItem(m, 0);
            else
                DisableMenuItem(m, 0);
        }
    }
}

const char* UndoTitle(uint8_t kind) {
    static constexpr const char* kTitles[8] = {"Undo Cut",  "Undo Paste", "Undo Typing", "Undo Clear",
                                               "Redo Cut",  "Redo Paste", "Redo Typing", "Redo Clear"};
    // Kinds 1 to 8 map to positions 0 to 7, so kind 3 is "Undo Typing" and kind 7 "Redo Typing".
    // Kind 0 and anything above 8 must not index the table.
    return kind >= 1 && kind <= 8 ? kTitles[kind - 1] : "Can't Undo";
}

// Runs before each wait for an event, so the items match the selection, the clipboard and the undo
// record by the time a menu or a command key is used.
void MaintainMenus() {
    MenuRef edit = Menu(kNotesEditMenu);
    if (!edit) return;
    // Returns before the lines below that go through TEDITOR_TEH, which is nil when there is no
    // window.
    if (!TEDITOR_MYWIND) {
        SetMenuItemText(edit, kEditUndo, Str255("Undo"));
        for (SmallInt item : {kEditUndo, kEditCut, kEditCopy, kEditPaste, kEditClear, kEditSelectAll})
            DisableMenuItem(edit, item);
        return;
    }
    // Save is offered only for a changed note that has a file; an untitled one has to go through
    // Save As.
    SetItemEnabled(kNotesFileMenu, kFileSave,
                   TEDITOR_TEDIRTY && !EqualString(TEDITOR_THEFILENM, Str255(kNotesUntitled), true, true));
    SetMenuItemText(edit, kEditUndo, Str255(UndoTitle(gUndo.kind)));
    SetItemEnabled(kNotesEditMenu, kEditUndo, gUndo.kind != 0);
    const bool selection = (**TEDITOR_TEH).selStart < (**TEDITOR_TEH).selEnd;
    for (SmallInt item : {kEditCut, kEditCopy, kEditClear}) SetItemEnabled(kNotesEditMenu, item, selection);
    SetItemEnabled(kNotesEditMenu, kEditPaste, platform::ScrapHas(kScrapFlavorTypeText));
    SetItemEnabled(kNotesEditMenu, kEditSelectAll, (**TEDITOR_TEH).teLength > 0);
}

// ---- Editing -------------------------------------------------------------------------

std::string SelectedText() {
    const std::string text = platform::TEText(TEDITOR_TEH);
    const long a = (**TEDITOR_TEH).selStart, b = (**TEDITOR_TEH).selEnd;
    // An empty selection, or one that does not lie within the text, gives an empty string instead
    // of a bad substr.
    if (a < 0 || b <= a || std::size_t(b) > text.size()) return std::string();
    return text.substr(std::size_t(a), std::size_t(b - a));
}

void Changed() {
    TEDITOR_TEDIRTY = true;
    SetScrollBar();
}

// Text the editor may still take: none beyond its most characters.
bool Fits(long adding) {
    const long length = (**TEDITOR_TEH).teLength;
    const long selected = (**TEDITOR_TEH).selEnd - (**TEDITOR_TEH).selStart;
    // The selection is about to be replaced, so it does not count: pasting 8 characters over 5
    // selected ones adds only 3. Reaching the limit exactly is allowed.
    return length - selected + adding <= kNotesMostChars;
}

// Has to be called before the edit, while the selection still shows what will be replaced. The end
// it sets, equal to the start, is right for cut and clear, which leave nothing behind; paste and
// typing move it afterwards.
void NewUndo(uint8_t kind) {
    gUndo.kind = kind;
    gUndo.start = (**TEDITOR_TEH).selStart;
    gUndo.saved = SelectedText();
    gUndo.end = gUndo.start;
}

void DoUndo() {
    if (gUndo.kind == 0) return;
    // Swaps the range with the saved text, so a second call reverses the first. If "abc" was typed
    // at 10, the range is 10 to 13 and saved is empty; undo removes "abc", leaves the range 10 to
    // 10 with "abc" saved, and turns kind 3 into 7. Calling it again puts "abc" back and kind 7
    // becomes 3.
    TESetSelect(gUndo.start, gUndo.end, TEDITOR_TEH);
    const std::string removed = SelectedText();
    TEReplaceSelection(gUndo.saved, TEDITOR_TEH);
    gUndo.end = gUndo.start + long(gUndo.saved.size());
    TESetSelect(gUndo.start, gUndo.end, TEDITOR_TEH);
    gUndo.saved = removed;
    gUndo.kind = uint8_t(gUndo.kind <= 4 ? gUndo.kind + 4 : gUndo.kind - 4);
    Changed();
}

void DoEdit(SmallInt item) {
    if (!TEDITOR_TEH) return;
    switch (item) {
        case kEditUndo:
            DoUndo();
            break;
        case kEditCut:
            NewUndo(1);
            TECut(TEDITOR_TEH);
            Changed();
            break;
        case kEditCopy:
            TECopy(TEDITOR_TEH);
            break;
        case kEditPaste: {
            const std::string pasted = platform::ScrapBytes(kScrapFlavorTypeText);
            // Tested before NewUndo, so a paste that is refused leaves both the text and the last
            // undo record as they were.
            if (!Fits(long(pasted.size()))) {
                SysBeep(1);
                break;
            }
            NewUndo(2);
            TEReplaceSelection(pasted, TEDITOR_TEH);
            // After the paste the insertion point stands behind the new text, which is the end of
            // the range an undo must take out.
            gUndo.end = (**TEDITOR_TEH).selEnd;
            Changed();
            break;
        }
        case kEditClear:
            NewUndo(4);
            TEDelete(TEDITOR_TEH);
            Changed();
            break;
        case kEditSelectAll:
            // The whole text selected: the notes stay as they are.
            TESetSelect(0, 32767, TEDITOR_TEH);
            break;
        default:
            break;
    }
}

void TypeKey(char c) {
    // The codes 28 to 31 are the arrow keys. They change no text but move the insertion point, so
    // the typing record, which covers one unbroken range, has to end here.
    const bool arrow = c >= 28 && c <= 31;
    if (arrow) {
        gUndo = UndoRecord{};
        TEKey(c, TEDITOR_TEH);
        return;
    }
    // A tab counts as the spaces it becomes, 5 by default, and a backspace as nothing, so it still
    // works in a note that is exactly full.
    const long adding = c == 9 ? TEDITOR_TABWIDTH : (c == 8 ? 0 : 1);
    if (!Fits(adding)) {
        SysBeep(1);
        return;
    }
    // One record covers a whole run of typing: only its first key starts the record, and the later
    // ones move its end.
    if (gUndo.kind != 3) NewUndo(3);
    if (c == 8 && (**TEDITOR_TEH).selStart == (**TEDITOR_TEH).selEnd && (**TEDITOR_TEH).selStart > 0) {
        // A backspace before the typing began takes that character into the record.
        if ((**TEDITOR_TEH).selStart <= gUndo.start) {
            const std::string text = platform::TEText(TEDITOR_TEH);
            // Example: typing began at 10 and the insertion point is back at 10. The backspace
            // moves the start to 9 and puts the character at 9 in front of saved, so undo restores
            // it. This has to happen before TEKey removes the character from the text.
            gUndo.start = (**TEDITOR_TEH).selStart - 1;
            gUndo.saved.insert(0, 1, text[std::size_t(gUndo.start)]);
        }
    }
    if (c == 9)
        TEReplaceSelection(std::string(std::size_t(TEDITOR_TABWIDTH), ' '), TEDITOR_TEH);
    else
        TEKey(c, TEDITOR_TEH);
    gUndo.end = (**TEDITOR_TEH).selEnd;
    Changed();
}

void ApplyStyle(SmallInt mode, const TextStyle& style) {
    TextStyle s = style;
    TESetStyle(mode, &s, true, TEDITOR_TEH);
    TEDITOR_TEDIRTY = true;
}

void DoStyle(SmallInt menu, SmallInt item) {
    if (!TEDITOR_TEH) return;
    TextStyle s{};
    if (menu == kNotesFontMenu) {
        Str255 name;
        GetMenuItemText(Menu(menu), item, name);
        // The menu holds names, while the style wants a font number, so the item's text is looked
        // up.
        GetFNum(name, &s.tsFont);
        ApplyStyle(doFont, s);
    } else if (menu == kNotesSizeMenu && item >= 1 && item <= 6) {
        s.tsSize = kSizes[item - 1];
        ApplyStyle(doSize, s);
    } else if (menu == kNotesStyleMenu) {
        SmallInt mode = doFace;
        TextStyle current{};
        // Gives the faces that the whole selection shares, which is the base for turning a single
        // one on or off.
        TEContinuousStyle(&mode, &current, TEDITOR_TEH);
        // Item 1 clears the faces and item n flips bit n - 2. With face 1 in effect, item 3 gives
        // 1 ^ 2 = 3, and choosing it again gives back 1.
        s.tsFace = item == 1 ? Style(0) : Style(current.tsFace ^ (1 << (item - 2)));
        ApplyStyle(doFace, s);
    }
}

// ---- Date stamp --------------------------------------------------------------------

void InsertDateStamp() {
    if (!TEDITOR_TEH) return;
    unsigned long now = 0;
    GetDateTime(&now);
    // The flags come from the menu's marks and not from the defaults, so a choice made in this
    // session counts at once.
    const std::string stamp = teditor::DateStamp(now, DateMenuFlags());
    // Inserts nothing, without a beep, when day, date and time are all off or the stamp would make
    // the note too long. The stamp holds ASCII characters only, so its length here is also its
    // length in MacRoman.
    if (stamp.empty() || !Fits(long(stamp.size()))) return;
    TEReplaceSelection(Utf8ToMacRoman(stamp), TEDITOR_TEH);
    Changed();
}

void DoDate(SmallInt item) {
    MenuRef m = Menu(kNotesDateMenu);
    if (!m) return;
    auto mark = [&](SmallInt i, bool on) { CheckMenuItem(m, i, on); };
    auto marked = [&](SmallInt i) {
        SmallInt c = 0;
        GetItemMark(m, i, &c);
        return c != 0;
    };
    if (item == kDateInsert) {
        InsertDateStamp();
    } else if (item == kDateStampOnOpen || (item >= kDateDay && item <= kDateTime)) {
        // The stamp-on-open item and the day, date and time items are switches that stand on their
        // own; the groups below allow one mark each, so choosing an item clears the others of its
        // group.
        mark(item, !marked(item));
    } else if (item == kDateFullDay || item == kDateShortDay) {
        mark(kDateFullDay, item == kDateFullDay);
        mark(kDateShortDay, item == kDateShortDay);
    } else if (item >= kDateFirstFormat && item <= kDateLastFormat) {
        for (SmallInt i = kDateFirstFormat; i <= kDateLastFormat; ++i) mark(i, i == item);
    } else if (item == kDate12Hour || item == kDate24Hour) {
        mark(kDate12Hour, item == kDate12Hour);
        mark(kDate24Hour, item == kDate24Hour);
    }
}

// ---- Passwords ---------------------------------------------------------------------

void ShowBullets(DialogPtr dialog, std::size_t count) {
    // The field gets only as many bullets (0xA5 in MacRoman) as characters were typed; the
    // password itself stays in the caller's string.
    utilities::SetDialogItemString(dialog, kNotesPasswordItem, Str255::fromBytes(std::string(count, char(0xA5))));
    SelectDialogItemText(dialog, kNotesPasswordItem, 32767, 32767);
}

// Dialog 2605: true with the typed password (never shown: one bullet per
// character); false when cancelled. An empty password beeps and asks on.
bool AskPassword(std::string& password) {
    DialogPtr dialog = GetNewDialog(kNotesPasswordDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, 1);
    SetDialogCancelItem(dialog, 2);
    std::string typed;
    // At most 255 characters are taken, so the string never has to grow and leave a copy of the
    // password in freed memory.
    typed.reserve(256);
    ShowBullets(dialog, 0);
    ShowWindow(GetDialogWindow(dialog));
    SelectWindow(GetDialogWindow(dialog));
    UTILITIES_SETUPMM(dialog);
    platform::ServeMenusIn(GetDialogWindow(dialog), {kEditMenuID, kMainEditMenuID});
    bool result = false;
    for (bool done = false; !done;) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        int step = 0;  // 1 OK, 2 Cancel
        // Keys are dealt with here and not passed on to DialogSelect, so the typed characters
        // never get into the dialog's text field.
        if (event.what == keyDown || event.what == autoKey) {
            const char c = char(event.message & charCodeMask);
            if (c == 13 || c == 3)
                step = 1;
            else if (c == 27 || ((event.modifiers & cmdKey) && c == '.'))
                step = 2;
            else if (c == 8) {
                // A backspace empties the whole password: with only bullets to see, typing starts
                // over.
                if (!typed.empty()) {
                    sodium_memzero(typed.data(), typed.size());
                    typed.clear();
                }
                ShowBullets(dialog, 0);
            } else if (!(event.modifiers & cmdKey) && c != 9 && typed.size() < 255) {
                typed.push_back(c);
                ShowBullets(dialog, typed.size());
            }
        } else if (event.what == updateEvt) {
            if (EventWindow(event) == GetDialogWindow(dialog)) {
                BeginUpdate(GetDialogWindow(dialog));
                DrawDialog(dialog);
                EndUpdate(GetDialogWindow(dialog));
            }
        } else if (event.what == mouseDown && UTILITIES_HANDLEMMMDOWN(event, dialog)) {
        } else {
            DialogPtr hit = nullptr;
            DialogItemIndex item = 0;
            if (IsDialogEvent(&event) && DialogSelect(&event, &hit, &item) && hit == dialog && (item == 1 || item == 2))
                step = item;
            // The field shows bullets only, whatever the dialog manager put there.
            if (hit == dialog && item == kNotesPasswordItem) ShowBullets(dialog, typed.size());
        }
        if (step == 2) {
            result = false;
            done = true;
        } else if (step == 1) {
            if (typed.empty()) {
                SysBeep(1);
            } else {
                // The caller's string is written only on OK with something typed; a cancel leaves
                // it as it was.
                password = typed;
                result = true;
                done = true;
            }
        }
    }
    if (!typed.empty()) sodium_memzero(typed.data(), typed.size());
    DisposeDialog(dialog);
    return result;
}

// The question of a new notes file: lock it with a password? True when the
// answer was given (locked or not); a password typed is kept.
void AskToLockNewFile() {
    for (;;) {
        // Answer 1 asks for a password, and cancelling that comes back to this question. Answer 3
        // shows the explanation and asks again. Any other answer leaves the file unlocked.
        const DialogItemIndex answer = NoteAlert(kNotesLockQuestionAlert, nullptr);
        if (answer == 1) {
            std::string typed;
            if (AskPassword(typed)) {
                gPassword = typed;
                sodium_memzero(typed.data(), typed.size());
                TEDITOR_ENCRYPT = true;
                gPasswordJustTyped = true;
                return;
            }
            continue;
        }
        if (answer == 3) {
            if (DialogPtr d = GetNewDialog(kNotesExplainDialog, nullptr, kFirstWindowOfClass)) {
                ShowWindow(GetDialogWindow(d));
                DialogItemIndex item = 0;
                do ModalDialog(nullptr, &item);
                while (item != 1);
                DisposeDialog(d);
            }
            continue;
        }
        TEDITOR_ENCRYPT = false;
        return;
    }
}

// ---- Files ---------------------------------------------------------------------------

// Reads a notes file's data fork; one longer than kNotesMostBytes is not
// read (tooLong gets its length).
OSErr ReadWholeFork(const FSSpec& spec, std::string& bytes, int64_t& tooLong) {
    bytes.clear();
    tooLong = 0;
    SmallInt ref = 0;
    OSErr err = FSpOpenDF(&spec, fsRdPerm, &ref);
    if (err != noErr) return err;
    LongInt size = 0;
    err = GetEOF(ref, &size);
    // A file over the limit returns noErr with no bytes, so a caller that wants the text has to
    // look at tooLong before it trusts the result.
    if (err == noErr && size > teditor::kNotesMostBytes) {
        tooLong = size;
    } else if (err == noErr) {
        bytes.resize(std::size_t(std::max<LongInt>(size, 0)));
        LongInt count = size;
        if (size > 0) err = PAYROLLVARIABLES_ADJREAD(ref, &count, bytes.data(), "raw data");
        // Reaching the end early is no failure here: the bytes are cut to the count really read.
        if (err == eofErr) err = noErr;
        bytes.resize(std::size_t(std::max<LongInt>(count, 0)));
    }
    FSClose(ref);
    return err;
}

void ReadSettings(const FSSpec& spec) {
    const SmallInt saved = CurResFile();
    const SmallInt ref = FSpOpenResFile(&spec, fsRdPerm);
    // A note without a resource fork keeps the margins and tab width now in effect.
    if (ref == -1) return;
    UseResFile(ref);
    if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kNotesSettingsType, kNotesSettingsID, "SetUpHndl")) {
        // Five values of two bytes each: top, left, bottom, right and tab width. A shorter
        // resource is left unread, as reading it would run past its end.
        if (GetHandleSize(h) >= 10) {
            const auto* v = reinterpret_cast<const SmallInt*>(*h);
            TEDITOR_MARGRECT = Rect{v[0], v[1], v[2], v[3]};
            if (v[4] >= 1 && v[4] <= 79) TEDITOR_TABWIDTH = v[4];
        }
        ReleaseResource(h);
    }
    CloseResFile(ref);
    // The program's own resource file has to be current again, since later calls look up menus and
    // dialogs through it.
    UseResFile(saved);
}

OSErr WriteSettings(const FSSpec& spec, OSType type) {
    const SmallInt saved = CurResFile();
    SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
    // The data fork may exist without a resource fork, so one is made and the open tried a second
    // time.
    if (ref == -1) {
        FSpCreateResFile(&spec, FourCC("DivA"), type, 0);
        ref = FSpOpenResFile(&spec, fsRdWrPerm);
    }
    if (ref == -1) return ResError() != noErr ? ResError() : OSErr(fnfErr);
    UseResFile(ref);
    const SmallInt values[5] = {TEDITOR_MARGRECT.top, TEDITOR_MARGRECT.left, TEDITOR_MARGRECT.bottom,
                                TEDITOR_MARGRECT.right, TEDITOR_TABWIDTH};
    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kNotesSettingsType, kNotesSettingsID, "SetUpHndl");
    if (h) {
        SetHandleSize(h, sizeof values);
        std::memcpy(*h, values, sizeof values);
        PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, "SetUpHndl");
    } else {
        h = NewHandle(sizeof values);
        std::memcpy(*h, values, sizeof values);
        PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(h, "SetUpHndl");
        // From here the handle belongs to the resource file, and CloseResFile releases it; it must
        // not be disposed of here.
        AddResource(h, kNotesSettingsType, kNotesSettingsID, Str255());
    }
    // Read before the close, as the next Resource Manager call replaces it. The close writes the
    // changes out, so its own error is checked too.
    OSErr err = ResError();
    CloseResFile(ref);
    if (err == noErr) err = ResError();
    UseResFile(saved);
    return err;
}

void ShowReadRefusal() {
    utilities::StopMessage(Str255("The password is wrong, or the notes file has been changed since it was saved.  "
                                  "The notes were not opened."));
}

// Reads the file into a new window. False (no document open) when the
// password was cancelled or refused.
bool DoReadFile(const Str255& name, LongInt dirID) {
    FSSpec spec{};
    FSMakeFSSpec(0, dirID, name, &spec);
    FInfo info{};
    FSpGetFInfo(&spec, &info);
    std::string bytes;
    int64_t tooLong = 0;
    const OSErr err = ReadWholeFork(spec, bytes, tooLong);
    // The window and the text record are needed from here on, so each refusal below has to undo
    // them with DisposeDocument and set the menus back before it returns false.
    SetUpWindow();
    if (tooLong > 0) {
        DisposeDocument();
        SetDocumentMenus(false);
        utilities::StopMessage(Str255(utilities::FileTooLongText("The notes file \"" + name.utf8() + "\"", tooLong,
                                                                 teditor::kNotesMostBytes) +
                                      ", so it was not opened."));
        return false;
    }
    if (err != noErr) {
        // A file that cannot be read still opens an empty window, but under the untitled name, so
        // that Save asks for a place and does not write over the file that failed.
        SysBeep(1);
        TEDITOR_THEFILENM = Str255(kNotesUntitled);
        return true;
    }
    std::string text;
    bool untitled = false;
    // A sealed note is known by its own header, whatever its type says.
    if (info.fdType == kNotesLockedType || teditor::IsSealedNotes(bytes)) {
        TEDITOR_ENCRYPT = true;
        // Asks unless the password was given a moment ago for a new file. The old one is wiped
        // first, so that no earlier password is tried on this note.
        if (!gPasswordJustTyped || gPassword.empty()) {
            WipePassword();
            if (!AskPassword(gPassword)) {
                DisposeDocument();
                SetDocumentMenus(false);
                return false;
            }
        }
        gPasswordJustTyped = false;
        bool opened = false;
        // A locked file just created has no contents yet, so there is nothing to check the
        // password against and the note opens empty.
        if (bytes.empty()) {
            opened = true;
        } else if (teditor::IsSealedNotes(bytes)) {
            opened = teditor::OpenSealedNotes(bytes, gPassword, text);
        } else {
            // The older form is turned back in place. Whether the result looks like notes text
            // decides if the password is taken as right.
            text = bytes;
            teditor::OldScramble(text, gPassword);
            opened = teditor::LooksLikeNotesText(text);
            gOldForm = opened;
        }
        sodium_memzero(bytes.data(), bytes.size());
        if (!opened) {
            if (!text.empty()) sodium_memzero(text.data(), text.size());
            DisposeDocument();
            SetDocumentMenus(false);
            ShowReadRefusal();
            return false;
        }
    } else {
        text = bytes;
    }
    if (long(text.size()) > kNotesMostChars) {
        // The cut text gets the untitled name, so that Save goes to Save As and cannot replace the
        // long file with its shortened contents.
        text.resize(std::size_t(kNotesMostChars));
        utilities::StopMessage(Str255("That file is too large!  I will only read the first 30000 characters of it."));
        untitled = true;
    }
    TESetText(text.data(), long(text.size()), TEDITOR_TEH);
    if (!text.empty()) sodium_memzero(text.data(), text.size());
    TESetSelect(0, 32767, TEDITOR_TEH);
    TextStyle s = DefaultStyle();
    // The file holds characters only, so the whole text, selected just above, gets the default
    // style.
    TESetStyle(doAll, &s, false, TEDITOR_TEH);
    // Has to come before LayOut, which uses the margins read here.
    ReadSettings(spec);
    TEDITOR_THEFILENM = untitled ? Str255(kNotesUntitled) : name;
    TEDITOR_THEVREFNUM = dirID;
    // A note in the older form is written in the sealed form at the next save.
    TEDITOR_TEDIRTY = gOldForm;
    // Bit 13 is the stamp-on-open mark. The stamp goes to the end after two returns.
    if (CARBONSUPPORT_BTST(TheDefaults().noteDateFlags, 13)) {
        TESetSelect(32767, 32767, TEDITOR_TEH);
        TEReplaceSelection(std::string("\r\r"), TEDITOR_TEH);
        InsertDateStamp();
        // InsertDateStamp marks the note as changed. Taking that back means that just opening and
        // closing a note does not ask about saving; a note in the older form stays changed.
        TEDITOR_TEDIRTY = gOldForm;
    }
    TESetSelect(32767, 32767, TEDITOR_TEH);
    LayOut();
    SetScrollBar();
    SetTitle();
    SetDocumentMenus(true);
    return true;
}

// Writes the document into the file; the old content stays until the whole
// new content is written (the file layer writes beside and swaps in).
OSErr SaveStuff(const FSSpec& spec) {
    const std::string text = platform::TEText(TEDITOR_TEH);
    std::string bytes;
    if (TEDITOR_ENCRYPT) {
        // Asked for before the file is opened, so a cancel leaves it untouched.
        if (gPassword.empty()) {
            std::string typed;
            if (!AskPassword(typed)) return userCanceledErr;
            gPassword = typed;
            sodium_memzero(typed.data(), typed.size());
        }
        bytes = teditor::SealNotes(text, gPassword);
        // An empty result means that sealing failed. Returning here keeps an empty file from
        // taking the note's place.
        if (bytes.empty()) return ioErr;
    } else {
        // Plain text never goes into a sealed note.
        std::string old;
        int64_t tooLong = 0;  // (longer than any note the editor seals)
        // Refuses with wrPermErr. A file that cannot be read goes on to the open below, which
        // reports its own error.
        if (ReadWholeFork(spec, old, tooLong) == noErr && teditor::IsSealedNotes(old)) return wrPermErr;
        bytes = text;
    }
    SmallInt ref = 0;
    OSErr err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
    if (err != noErr) return err;
    err = SetEOF(ref, 0);
    LongInt count = LongInt(bytes.size());
    if (err == noErr && count > 0) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, bytes.data(), "string data");
    if (err == noErr) err = UTILITIES_MYFLUSHFILE(ref);
    // Closed whatever happened before, and its error counts when the writing itself went well,
    // because a failed close can mean that the contents did not arrive.
    const OSErr closeErr = FSClose(ref);
    if (err == noErr) err = closeErr;
    if (err != noErr) return err;
    const OSType type = TEDITOR_ENCRYPT ? kNotesLockedType : kNotesPlainType;
    FInfo info{};
    // The type tells a locked note from a plain one when it is opened, so it follows the form just
    // written; a file that already has the right type and creator is left alone.
    if (FSpGetFInfo(&spec, &info) == noErr && (info.fdType != type || info.fdCreator != FourCC("DivA"))) {
        info.fdType = type;
        info.fdCreator = FourCC("DivA");
        err = FSpSetFInfo(&spec, &info);
        if (err != noErr) return err;
    }
    err = WriteSettings(spec, type);
    if (err != noErr) return err;
    TEDITOR_TEDIRTY = false;
    gOldForm = false;
    return noErr;
}

// Saves the document into the file and tells the file written, or why
// nothing was (a full disk, a folder that may not be written); a password
// asked for and cancelled writes nothing and tells nothing.
OSErr SaveTold(const FSSpec& spec) {
    // Taken before the save, so that TellFileWritten gets the count as it stood before any failure
    // of this save.
    const long fullBefore = platform::FullDiskFailures();
    const OSErr err = SaveStuff(spec);
    if (err != userCanceledErr) utilities::TellFileWritten("note", spec, err, fullBefore);
    return err;
}

bool SaveAs() {
    FSSpec spec{};
    if (!CARBONSUPPORT_MYPUTFILE(Str255("Save TEXT file as:"), TEDITOR_THEFILENM, FourCC("DivA"), kNotesPlainType,
                                 spec))
        return false;
    // A file that cannot be made (a full disk, a folder that may not be
    // written) is named as the save's failure.
    FInfo info{};
    // Only a file that does not exist yet is created; an existing one keeps its contents until
    // SaveStuff replaces them.
    if (FSpGetFInfo(&spec, &info) == fnfErr) {
        if (const OSErr made = FSpCreate(&spec, FourCC("DivA"), TEDITOR_ENCRYPT ? kNotesLockedType : kNotesPlainType, 0);
            made != noErr) {
            utilities::TellFileWritten("note", spec, made);
            return false;
        }
    }
    if (SaveTold(spec) != noErr) return false;
    // The document takes the new name and folder only after the save went through, so a failure
    // leaves it tied to its earlier file.
    TEDITOR_THEFILENM = Str255(spec.name);
    TEDITOR_THEVREFNUM = spec.parID;
    SetTitle();
    return true;
}

bool Save() {
    if (EqualString(TEDITOR_THEFILENM, Str255(kNotesUntitled), true, true)) return SaveAs();
    return TEDITOR_SAVEFILE(TEDITOR_THEFILENM, TEDITOR_THEVREFNUM);
}

void DoOpen() {
    static constexpr OSType kTypes[2] = {kNotesPlainType, kNotesLockedType};
    FSSpec spec{};
    if (!CARBONSUPPORT_MYGETFILE(FourCC("DivA"), kTypes, 2, Str255(), spec)) return;
    // When DoReadFile returns false it has already disposed of the window, so there is nothing to
    // show.
    if (DoReadFile(Str255(spec.name), spec.parID)) ShowWindow(TEDITOR_MYWIND);
}

// ---- Printing ------------------------------------------------------------------------

void PrintText() {
    PMPrintSettings settings = nullptr;
    if (!CARBONSUPPORT_HANDLEPRINTWINDOW(settings)) return;
    DialogPtr note = GetNewDialog(kNotesPrintingDialog, nullptr, kFirstWindowOfClass);
    if (note) {
        ShowWindow(GetDialogWindow(note));
        DrawDialog(note);
    }
    CARBONSUPPORT_READYPRINTINGNOPAGEOPEN(settings);
    const std::string text = platform::TEText(TEDITOR_TEH);
    // The first page is opened before the loop and the last one closed after it, so an empty note
    // still prints one page.
    Rect page = CARBONSUPPORT_PRINTINGOPENNEXTPAGE(settings);
    const SmallInt width = SmallInt(page.right - page.left);
    TextStyle s = DefaultStyle();
    TextFont(s.tsFont);
    TextSize(s.tsSize);
    const SmallInt height = LineHeight();
    // DrawText draws on the baseline, so the first line starts one line height below the margin:
    // page top 0, margin 72 and height 16 give 88.
    SmallInt y = SmallInt(page.top + TEDITOR_MARGRECT.top + height);
    // Wrapped again for the width of the page, so line breaks on paper can differ from those in
    // the window.
    for (const platform::TextLine& line : platform::WrapText(text, width)) {
        if (y >= page.bottom) {
            CARBONSUPPORT_PRINTINGCLOSEPAGE();
            page = CARBONSUPPORT_PRINTINGOPENNEXTPAGE(settings);
            y = SmallInt(page.top + TEDITOR_MARGRECT.top + height);
            TextFont(s.tsFont);
            TextSize(s.tsSize);
        }
        MoveTo(page.left, y);
        const std::string part = text.substr(line.start, line.end - line.start);
        DrawText(part.data(), 0, SmallInt(part.size()));
        y = SmallInt(y + height);
    }
    CARBONSUPPORT_PRINTINGCLOSEPAGE();
    CARBONSUPPORT_PRINTINGCLOSEDOCUMENT(settings);
    if (note) DisposeDialog(note);
}

// ---- Commands ------------------------------------------------------------------------

void Quit(SmallInt item, const EventRecord& event) {
    // A cancel, or a save that failed, keeps the document and the editor running.
    if (TEDITOR_MYWIND && !TEDITOR_DOCLOSE()) return;
    // Item 11 gives 0 and item 12 gives 1.
    gQuitChoice = uint8_t(item - kQuitItemFirst);
    gDieOnExit = (event.modifiers & shiftKey) && (event.modifiers & optionKey);
    TEDITOR_DONE = true;
}

void DoFile(SmallInt item, const EventRecord& event) {
    switch (item) {
        case kFileNew:
            if (!TEDITOR_MYWIND) {
                SetUpWindow();
                SetDocumentMenus(true);
                ShowWindow(TEDITOR_MYWIND);
            }
            break;
        case kFileOpen:
            if (!TEDITOR_MYWIND) DoOpen();
            break;
        case kFileClose:
            TEDITOR_DOCLOSE();
            break;
        case kFileSave:
            if (TEDITOR_MYWIND) Save();
            break;
        case kFileSaveAs:
            if (TEDITOR_MYWIND) SaveAs();
            break;
        case kFileMargins: {
            Rect margins = TEDITOR_MARGRECT;
            SmallInt tab = TEDITOR_TABWIDTH;
            TEDITOR_GETMARGININFO(margins, tab);
            // Compared with the old values first, so that cancelling the dialog or confirming the
            // same settings does not mark the note as changed.
            if (!EqualRect(&margins, &TEDITOR_MARGRECT) || tab != TEDITOR_TABWIDTH) TEDITOR_TEDIRTY = true;
            TEDITOR_MARGRECT = margins;
            TEDITOR_TABWIDTH = tab;
            LayOut();
            break;
        }
        case kFilePageSetup:
            if (CARBONSUPPORT_HANDLEPAGESETUP() && TEDITOR_TEH) LayOut();
            break;
        case kFilePrint:
            if (TEDITOR_TEH) PrintText();
            break;
        case kQuitItemFirst:
        case kQuitItemFirst + 1:
            Quit(item, event);
            break;
        default:
            break;
    }
}

void DoContent(const EventRecord& event) {
    Point where = event.where;
    SetPortWindowPort(TEDITOR_MYWIND);
    // Events carry screen coordinates, while FindControl, PtInRect and TEClick work in those of
    // the window.
    GlobalToLocal(&where);
    ControlHandle control = nullptr;
    const ControlPartCode part = FindControl(where, TEDITOR_MYWIND, &control);
    if (control && control == TEDITOR_VSCROLL) {
        if (part == kControlIndicatorPart) {
            // A drag moves the text only once the button is let go inside the control; the control
            // then holds the chosen line.
            if (TrackControl(control, where, nullptr)) ScrollTo(GetControlValue(control));
        } else if (part) {
            // The other parts scroll one step for each click.
            ScrollAction(control, part);
        }
        return;
    }
    if (PtInRect(where, &(**TEDITOR_TEH).viewRect)) {
        // A click can move the insertion point away from the typed range, so the undo record ends
        // here.
        gUndo = UndoRecord{};
        TEClick(where, (event.modifiers & shiftKey) != 0, TEDITOR_TEH);
    }
}

void UpdateWindow() {
    // BeginUpdate and EndUpdate have to enclose the drawing: they limit it to the part that needs
    // it and clear that part, and without them the update event would keep coming back.
    BeginUpdate(TEDITOR_MYWIND);
    SetPortWindowPort(TEDITOR_MYWIND);
    Rect r{};
    GetWindowPortBounds(TEDITOR_MYWIND, &r);
    EraseRect(&r);
    DrawControls(TEDITOR_MYWIND);
    if (TEDITOR_TEH) TEUpdate(&r, TEDITOR_TEH);
    EndUpdate(TEDITOR_MYWIND);
}

}  // namespace

bool TEDITOR_OURS(WindowPtr window) { return window && window == TEDITOR_MYWIND; }

void TEDITOR_DOCOMMANDER(long menuResult, const EventRecord& event) {
    // The menu's ID is in the high 16 bits and the item in the low 16. When nothing was chosen the
    // ID is 0, which no case matches.
    const SmallInt menu = SmallInt(menuResult >> 16);
    const SmallInt item = SmallInt(menuResult & 0xFFFF);
    switch (menu) {
        case kAppleMenu:
            if (item == 1 || item == 2) UTILITIES_DOABOUT(item == 2);
            if (item == 3) UTILITIES_DOHELPFAX();
            break;
        case kNotesFileMenu:
            DoFile(item, event);
            break;
        case kNotesEditMenu:
            DoEdit(item);
            break;
        case kNotesFontMenu:
        case kNotesStyleMenu:
        case kNotesSizeMenu:
            DoStyle(menu, item);
            break;
        case kNotesDateMenu:
            DoDate(item);
            break;
        default:
            break;
    }
    // MenuSelect and MenuKey leave the menu's title highlighted until this call.
    HiliteMenu(0);
}

bool TEDITOR_SAVEFILE(const Str255& name, LongInt dirID) {
    FSSpec spec{};
    FSMakeFSSpec(0, dirID, name, &spec);
    const OSErr err = SaveTold(spec);
    // Callers get only true or false; the error itself is left in this global.
    GLOBALVARIABLES_THEERR = err;
    return err == noErr;
}

bool TEDITOR_DOCLOSE() {
    // With nothing open the close counts as done, so callers may go on.
    if (!TEDITOR_MYWIND) return true;
    if (TEDITOR_TEDIRTY) {
        ParamText(TEDITOR_THEFILENM.empty() ? Str255(kNotesUntitled) : TEDITOR_THEFILENM, Str255("closing"), Str255(),
                  Str255());
        // Answer 1 saves first, 3 cancels the close, and any other answer drops the changes.
        const DialogItemIndex answer = StopAlert(kNotesSaveChangesAlert, nullptr);
        if (answer == 3) return false;
        // A save that did not go through keeps the document open.
        if (answer == 1 && !Save()) return false;
    }
    DisposeDocument();
    SetDocumentMenus(false);
    return true;
}

void TEDITOR_GETMARGININFO(Rect& margins, SmallInt& tabWidth) {
    DialogPtr d = GetNewDialog(kNotesMarginsDialog, nullptr, kFirstWindowOfClass);
    if (!d) return;
    SetDialogDefaultItem(d, 1);
    SetDialogCancelItem(d, 2);
    // Lets five check boxes act as one choice: only the box whose value matches is on. A margin
    // that is none of the five values leaves the group empty.
    auto setGroup = [&](DialogItemIndex first, SmallInt value) {
        for (int k = 0; k < 5; ++k) utilities::SetCheckBox(d, DialogItemIndex(first + k), kMarginValues[k] == value);
    };
    setGroup(6, margins.top);
    setGroup(11, margins.left);
    Str255 n;
    NumToString(tabWidth, n);
    utilities::SetDialogItemString(d, kNotesTabWidthItem, n);
    ShowWindow(GetDialogWindow(d));
    SelectDialogItemText(d, kNotesTabWidthItem, 0, 32767);
    for (;;) {
        DialogItemIndex item = 0;
        ModalDialog(nullptr, &item);
        if (item == 2) break;
        // The item gives the position in the list: item 9 is number 3, a margin of 72.
        if (item >= 6 && item <= 10) setGroup(6, kMarginValues[item - 6]);
        if (item >= 11 && item <= 15) setGroup(11, kMarginValues[item - 11]);
        if (item != 1) continue;
        for (int k = 0; k < 5; ++k) {
            // One choice sets both top and bottom, and the next line does the same for left and
            // right. A group with no box on leaves its margins as they were.
            if (utilities::CheckBoxOn(d, DialogItemIndex(6 + k))) margins.top = margins.bottom = kMarginValues[k];
            if (utilities::CheckBoxOn(d, DialogItemIndex(11 + k))) margins.left = margins.right = kMarginValues[k];
        }
        const Str255 typed = utilities::DialogItemString(d, kNotesTabWidthItem);
        LongInt width = 0;
        // A tab width outside 1 to 79 is reported and the old one kept, but the dialog still
        // closes and the margins chosen above are used.
        if (utilities::ReadWholeNumber(typed, width, 1, 79)) {
            tabWidth = SmallInt(width);
        } else {
            Str255 m("The tab spaces \"" + typed.utf8() + "\" are not a whole number " +
                     utilities::RangeText(1, 79, 0) + ".  The old value remains unchanged.");
            utilities::MessageAlert(utilities::MessageIcon::Caution, m);
        }
        break;
    }
    DisposeDialog(d);
}

void TEDITOR_MAINEVENT() {
    // Keeps the insertion point blinking, which is why the wait below lasts only one tick.
    if (TEDITOR_TEH) TEIdle(TEDITOR_TEH);
    MaintainMenus();
    EventRecord event{};
    if (!WaitNextEvent(everyEvent, &event, 1, nullptr)) return;  // the editor's event loop waits for the person
    switch (event.what) {
        case mouseDown: {
            WindowPtr window = nullptr;
            const WindowPartCode part = FindWindow(event.where, &window);
            if (part == inMenuBar) {
                TEDITOR_DOCOMMANDER(MenuSelect(event.where), event);
            } else if (TEDITOR_OURS(window)) {
                if (part == inContent) {
                    // A click in a window that is not in front only brings it forward; the text
                    // and the scroll bar react from the next click on.
                    if (window != FrontNonFloatingWindow())
                        SelectWindow(window);
                    else
                        DoContent(event);
                } else if (part == inDrag) {
                    DragWindow(window, event.where, &GLOBALVARIABLES_DRAGRECT);
                } else if (part == inGrow) {
                    const Rect limits{kMinWindowSize, kMinWindowSize, 32767, 32767};
                    const long size = GrowWindow(window, event.where, &limits);
                    if (size) {
                        // The result holds the width in its low 16 bits and the height in its high
                        // 16; 0 means that the size did not change.
                        SizeWindow(window, SmallInt(size & 0xFFFF), SmallInt(size >> 16), true);
                        // Both the wrapping and the bar's place depend on the window's size, and
                        // the bar's range on the new number of lines, so the two calls keep this
                        // order.
                        LayOut();
                        SetScrollBar();
                    }
                } else if (part == inGoAway) {
                    if (TrackGoAway(window, event.where)) TEDITOR_DOCLOSE();
                } else if (part == inZoomIn || part == inZoomOut) {
                    ZoomWindow(window, part, true);
                    LayOut();
                    SetScrollBar();
                }
            }
            break;
        }
        case updateEvt:
            if (TEDITOR_OURS(reinterpret_cast<WindowPtr>(EventWindow(event)))) UpdateWindow();
            break;
        case activateEvt:
            if (TEDITOR_OURS(reinterpret_cast<WindowPtr>(EventWindow(event))) && TEDITOR_TEH) {
                if (event.modifiers & activeFlag) {
                    TEActivate(TEDITOR_TEH);
                    ShowControl(TEDITOR_VSCROLL);
                    // TextEdit keeps its own clipboard. It is filled from the system's when the
                    // window comes to the front and handed back when it leaves.
                    TEFromScrap();
                } else {
                    TEDeactivate(TEDITOR_TEH);
                    HideControl(TEDITOR_VSCROLL);
                    // The old clipboard has to be cleared before TEToScrap puts its text there.
                    ClearCurrentScrap();
                    TEToScrap();
                }
            }
            break;
        case keyDown:
        case autoKey: {
            const char c = char(event.message & charCodeMask);
            if (event.modifiers & cmdKey) {
                // Handled before MenuKey and always taken as the second quit item, so the return
                // value is 1, or 255 if Shift and Option are held as well.
                if (c == 'q' || c == 'Q')
                    DoFile(kQuitItemFirst + 1, event);
                else
                    TEDITOR_DOCOMMANDER(MenuKey(c), event);
            } else if (TEDITOR_MYWIND && TEDITOR_TEH) {
                TypeKey(c);
            }
            break;
        }
        default:
            break;
    }
}

uint8_t TEDITOR_TMEDIT(const Str255& fileName, LongInt dirID) {
    // The Date menu's marks live in the program's defaults.
    if (!GLOBALVARIABLES_THEDEFAULTS) return 0;
    MenuRef appFile = GetMenuHandle(kFileMenu);
    // The editor has to be left through its own Quit, so the application's Quit is off until the
    // loop has ended.
    if (appFile) DisableMenuItem(appFile, kQuitItem);
    ResetTEditorModule();
    InstallMenus();
    SetDateMenu(TheDefaults().noteDateFlags);
    InitCursor();

    if (!fileName.empty()) {
        Str255 name = fileName;
        name += ".TXT";
        FSSpec spec{};
        FInfo info{};
        FSMakeFSSpec(0, dirID, name, &spec);
        bool opened = true;
        // A missing file is created empty after the question about a password, and DoReadFile then
        // opens it like any other.
        if (FSpGetFInfo(&spec, &info) == fnfErr) {
            AskToLockNewFile();
            const OSErr err = FSpCreate(&spec, FourCC("DivA"), TEDITOR_ENCRYPT ? kNotesLockedType : kNotesPlainType, 0);
            if (err != noErr) {
                utilities::TellFileWritten("note", spec, err);
                opened = false;
                SetDocumentMenus(false);
            }
        }
        // When the note was not created or not opened, the loop still runs without a document, and
        // New and Open are available.
        if (opened && DoReadFile(name, dirID)) ShowWindow(TEDITOR_MYWIND);
    } else {
        SetUpWindow();
        SetDocumentMenus(true);
        ShowWindow(TEDITOR_MYWIND);
    }

    while (!TEDITOR_DONE) TEDITOR_MAINEVENT();

    // Has to come before RemoveMenus: the marks are read from the Date menu, and without that menu
    // in the bar the flags would come back as 0.
    TheDefaults().noteDateFlags = DateMenuFlags();
    DisposeDocument();
    RemoveMenus();
    if (MenuRef edit = GetMenuHandle(kEditMenu)) SetMenuItemText(edit, 1, Str255("Undo"));
    if (appFile) EnableMenuItem(appFile, kQuitItem);
    WipePassword();
    return gDieOnExit ? 255 : gQuitChoice;
}

namespace teditor {

std::string DateStamp(unsigned long secs, LongInt flags) {
    auto on = [&](int bit) { return ((flags >> bit) & 1) != 0; };
    DateTimeRec d{};
    SecondsToDate(secs, &d);
    std::string stamp;
    if (on(0)) {
        // Days count from 1 for Sunday: 1 gives (1 + 6) % 7 = 0 and 7 gives 6. The remainder also
        // keeps a 0 inside the table.
        const std::string day = kDayNames[(d.dayOfWeek + 6) % 7];
        stamp += on(4) ? day.substr(0, 3) : day;
    }
    if (on(1)) {
        // Month 1 gives (1 + 11) % 12 = 0 and month 12 gives 11.
        const std::string month = kMonthNames[(d.month + 11) % 12];
        const std::string yy = TwoDigits(d.year % 100);
        std::string date;
        // The lowest format bit that is on wins. For day 5 of month 3, bit 5 starts with "03/05/",
        // bit 7 with "March 05, " and bit 10 with "05 Mar ".
        if (on(5)) date = TwoDigits(d.month) + "/" + TwoDigits(d.day) + "/" + yy;
        else if (on(6)) date = yy + "/" + TwoDigits(d.month) + "/" + TwoDigits(d.day);
        else if (on(7)) date = month + " " + TwoDigits(d.day) + ", " + std::to_string(d.year);
        else if (on(8)) date = month.substr(0, 3) + " " + TwoDigits(d.day) + ", " + std::to_string(d.year);
        else if (on(9)) date = TwoDigits(d.day) + " " + month + " " + std::to_string(d.year);
        else if (on(10)) date = TwoDigits(d.day) + " " + month.substr(0, 3) + " " + std::to_string(d.year);
        stamp += " " + date;
    }
    if (on(2)) {
        // Bit 12 alone decides: without it the 12-hour form is used, whether or not bit 11 is on.
        if (on(12)) {
            stamp += " " + TwoDigits(d.hour) + ":" + TwoDigits(d.minute);
        } else {
            // Hours 0 and 12 both show as 12, so 0:07 becomes "12:07 AM", 12:07 becomes "12:07 PM"
            // and 14:07 becomes "2:07 PM".
            const int hour = d.hour % 12 == 0 ? 12 : d.hour % 12;
            stamp += " " + std::to_string(hour) + ":" + TwoDigits(d.minute) + (d.hour >= 12 ? " PM" : " AM");
        }
    }
    return stamp;
}

void EditEmployeeNotes(const Str255& employee, LongInt dirID) {
    WindowPtr main = GLOBALVARIABLES_EZWINDOW ? static_cast<WindowPtr>(GLOBALVARIABLES_EZWINDOW) : nullptr;
    WindowPtr toolbar =
        GLOBALVARIABLES_G_TOOLBARWINDOW ? GetDialogWindow(GLOBALVARIABLES_G_TOOLBARWINDOW) : nullptr;
    // Noted before anything is hidden, so that afterwards only the windows that were showing come
    // back.
    const bool mainShown = main && IsWindowVisible(main);
    const bool toolbarShown = toolbar && IsWindowVisible(toolbar);
    if (toolbarShown) HideWindow(toolbar);
    if (mainShown) HideWindow(main);
    // Returns only when the editor has been quit, so the application's windows stay hidden for the
    // whole session.
    TEDITOR_TMEDIT(employee, dirID);
    if (mainShown) ShowWindow(main);
    if (toolbarShown) ShowWindow(toolbar);
}

}  // namespace teditor
