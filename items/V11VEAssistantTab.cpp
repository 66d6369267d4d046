// The Payroll Items tab: the grid of the company's items in three sections
// (incomes, deductions, employer-paid items) beside the main window's
// employee list, whose selection chooses the view (all employees of the
// list, the new-employee settings, or one employee).
//
// The grid is drawn from one list of lines (V11VEASSISTANT_GRIDLINES), which
// the click handling reads too, so what a person clicks is what was drawn.
#include "items/V11VEAssistantTab.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/NewPrefsStorage.h"
#include "calc/JobCosting.h"
#include "company/DiskUtils.h"
#include "company/MultiMainDLogs.h"
#include "items/BitChecker.h"
#include "items/V11VEAssign.h"
#include "items/V11VariableEditors.h"
#include "platform/Appearance.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "taxtables/RivodadiSupportPayroll.h"
#include "ui/HMHelpManager.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

// The selected entry's employee setting as LocalOf finds it, so it is nil in the all-employees and
// new-employee views. It is refreshed whenever the selection changes and put back after a click in
// the check column.
RecInMem** GLOBALVARIABLES_EDITVARIABLELOCALHANDLE = nullptr;
// A line number as VEGridLine counts them, where the first line under the header row is 2; -1
// means no line is selected. It names a place on the screen, not an item, so scrolling, sorting or
// resizing makes it stale and the code deselects first.
SmallInt GLOBALVARIABLES_EDITVARIABLECURRENTLINEEDIT = -1;
TEHandle GLOBALVARIABLES_EDITVARIABLETEXTFIELD = nullptr;
// SELECTCURRENTVELINE sets 1 while the open field holds a title and 2 while it holds an amount.
SmallInt GLOBALVARIABLES_EDITVARIABLETEXTALLOW = 1;
SmallInt GLOBALVARIABLES_EDITVARIABLETEXTCOLUMN = 2;
SmallInt GLOBALVARIABLES_EDITVARIABLEDISPLAYOPTION = kShowAllItems;
// Column boundaries as x positions in the window: column n runs from element n - 1 to element n.
// Column 7 is the exception and runs to the scroll bar, whatever element 7 says.
SmallInt GLOBALVARIABLES_EDITVARIABLETABS[10] = {};
bool GLOBALVARIABLES_EDITVARIABLEINWIDENMODE = false;
// The boundary under the mouse, 3 to 8, where value n stands for element n - 1 of the tabs. It is
// read when a click arrives in widen mode, so CHECKVEWIDENMODE must have set it before that.
SmallInt GLOBALVARIABLES_EDITVARIABLEWHICHWIDEN = 0;
bool V11VEASSISTANT_G_CANCLICKINVEWINDOW = false;
SmallInt GLOBALVARIABLES_EDITVARIABLELISTMAXLINES = 0;
// How many grid lines fit below the header row, a partly visible one included. The scroll maximum
// and the page step are both worked out from it.
SmallInt GLOBALVARIABLES_EDITVARIABLERIGHTMAXLINES = 0;
// Place and tick of the previous click in the grid, for recognising double-clicks. A tick of 0
// means there is no earlier click to pair with.
VELastClick V11VEASSISTANT_G_THELAST = {};
Str255 V11VEASSISTANT_ORIGINALFILENAME;
Str255 V11VEASSISTANT_G_PEROTHERTITLE;
VEPrefRec GLOBALVARIABLES_EDITVARIABLEPREFS = {};
ControlHandle V11VEASSISTANT_G_GRIDSCROLL = nullptr;

namespace {

constexpr SmallInt kHeaderHeight = 16;
constexpr SmallInt kLineHeight = 11;
constexpr SmallInt kScrollWidth = 16;
// A stored window size is applied when the tab opens if it reaches both of these minimums. They
// are also the fallback for a height or width too big for the screen.
constexpr SmallInt kMinWindowWidth = 663;
constexpr SmallInt kMinWindowHeight = 455;
// Dialog items of the main window on this tab.
constexpr SmallInt kGridScrollItem = 9, kTitleItem = 10, kGridItem = 11;
constexpr SmallInt kKeyItem = 20, kColourKeyItem = 23, kDisplayItem = 22;
constexpr SmallInt kDisplayMenu = 11200;
constexpr SmallInt kColumnTitles = 11200;
// String lists indexed by kind - 1, in the order income, deduction, employer-paid. Within a list
// the string number is the bit number + 1, since string lists count from 1.
constexpr SmallInt kTypeNames[3] = {654, 655, 656};
constexpr SmallInt kMethodNames[3] = {657, 658, 659};
constexpr SmallInt kTabMenus[] = {11210, 11211, 11212, 11215, 11216, 11217, 11220, 11221, 11222, 11202};
constexpr SmallInt kJobsMenu = 9400, kStatesMenu = 9401;
constexpr SmallInt kWidenCursor = 300;
constexpr SmallInt kAssignAllAlert = 13201;
constexpr SmallInt kDeleteAlert = 1059;
// The smallest width of a column while it is widened, by position n (3 to 8).
constexpr SmallInt kMinColumnWidth[9] = {0, 0, 0, 100, 45, 100, 45, 45, 0};

// State that lives from opening to closing the tab. INITIALIZEVARIABLEEDITOR starts with a fresh
// copy, so nothing from an earlier opening carries over.
struct TabLayout {
    Rect grid{};          // the grid's frame, header row included
    // UpdateVariableEditor compares this with the window's present size to find out that a new
    // layout is due.
    Point laidOut{};      // the window's size when last laid out
    Point baseSize{};     // the window's size when the tab opened
    // Places of the two key items before any move. Each layout offsets from these and not from the
    // last position, so repeated resizing adds up no error.
    Rect keyBase{}, colourKeyBase{};
    bool open = false;
    // Set when the tab opens on one of the stationery names. Closing then leaves the title alone
    // instead of putting the original one back.
    bool showNewEmployeeSettings = false;
    Str255 originalTitle;  // the window's employee name when the tab opened
    MenuRef displayMenu = nullptr;
    // Menus this tab inserted and must delete and dispose of at closing. A menu made for the tab
    // but not added here would stay in the menu list.
    std::vector<MenuRef> menus;
    Cursor widen{};
    bool haveWiden = false;
};
TabLayout gTab;

// Puts the tab's globals back to their starting values. The text field is disposed of here; the
// scroll bar and the menus are just forgotten, as their normal release is in
// SHUTDOWNVARIABLEEDITOR.
void Reset() {
    GLOBALVARIABLES_EDITVARIABLELOCALHANDLE = nullptr;
    GLOBALVARIABLES_EDITVARIABLECURRENTLINEEDIT = -1;
    // A line still being edited when the program ends (a quit on the tab).
    if (GLOBALVARIABLES_EDITVARIABLETEXTFIELD) TEDispose(GLOBALVARIABLES_EDITVARIABLETEXTFIELD);
    GLOBALVARIABLES_EDITVARIABLETEXTFIELD = nullptr;
    GLOBALVARIABLES_EDITVARIABLETEXTALLOW = 1;
    GLOBALVARIABLES_EDITVARIABLETEXTCOLUMN = 2;
    GLOBALVARIABLES_EDITVARIABLEDISPLAYOPTION = kShowAllItems;
    std::fill(std::begin(GLOBALVARIABLES_EDITVARIABLETABS), std::end(GLOBALVARIABLES_EDITVARIABLETABS), SmallInt(0));
    GLOBALVARIABLES_EDITVARIABLEINWIDENMODE = false;
    GLOBALVARIABLES_EDITVARIABLEWHICHWIDEN = 0;
    V11VEASSISTANT_G_CANCLICKINVEWINDOW = false;
    GLOBALVARIABLES_EDITVARIABLELISTMAXLINES = 0;
    GLOBALVARIABLES_EDITVARIABLERIGHTMAXLINES = 0;
    V11VEASSISTANT_G_THELAST = {};
    V11VEASSISTANT_ORIGINALFILENAME = Str255();
    V11VEASSISTANT_G_PEROTHERTITLE = Str255();
    GLOBALVARIABLES_EDITVARIABLEPREFS = {};
    V11VEASSISTANT_G_GRIDSCROLL = nullptr;
    gTab = TabLayout{};
}
const GlobalReset kResetTab(&Reset);

// False during most of INITIALIZEVARIABLEEDITOR, as the open flag is set after the scroll bar
// exists. Routines guarded by this do nothing until then, and again once closing has finished.
bool TabOpen() { return gTab.open && GLOBALVARIABLES_EZWINDOW != nullptr; }

VERecInMemHndl ChainOf(SmallInt kind) {
    switch (kind) {
        case kItemIncome: return GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME;
        case kItemDeduction: return GLOBALVARIABLES_EDITVARIABLEFIRSTWITH;
        default: return GLOBALVARIABLES_EDITVARIABLEFIRSTCONT;
    }
}
// Returns the address of the chain's head, not its value, because sorting can put a different
// entry first and must be able to store it.
VERecInMemHndl* ChainHeadOf(SmallInt kind) {
    switch (kind) {
        case kItemIncome: return &GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME;
        case kItemDeduction: return &GLOBALVARIABLES_EDITVARIABLEFIRSTWITH;
        default: return &GLOBALVARIABLES_EDITVARIABLEFIRSTCONT;
    }
}
// Counts the entries of one chain whether or not the display option shows them; an empty chain
// gives 0.
SmallInt CountChain(VERecInMemHndl e) {
    SmallInt n = 0;
    for (; e; e = (**e).next) ++n;
    return n;
}

// Leaves the pen in the kind's colour, so the caller has to return to black. Without colour it
// changes nothing and the text stays black.
void KindColour(SmallInt kind) {
    if (!GLOBALVARIABLES_COLOUROK()) return;
    ForeColor(kind == kItemIncome ? blueColor : kind == kItemDeduction ? redColor : greenColor);
}

// Compares without regard to case or accents, so a view name still matches if its capitals differ.
bool SameName(const Str255& a, const char* b) { return EqualString(a, Str255(b), false, false); }

// A list row's text without a leading return or character 3, at most 32 characters.
Str255 RowName(SmallInt row) {
    Str255 text = Str255::fromBytes(platform::ListCellText(GLOBALVARIABLES_EZEMPLIST, Cell{row, 0}));
    std::string s = std::string(text.bytes());
    // Heading rows in the list start with a marker character. Taking it off lets the text be
    // compared with the view names and used as an employee name.
    if (!s.empty() && (uint8_t(s.front()) == 13 || uint8_t(s.front()) == 3)) s.erase(0, 1);
    if (s.size() > 32) s.resize(32);
    return Str255::fromBytes(s);
}

ControlHandle DialogControl(SmallInt item) {
    ControlHandle control = nullptr;
    if (GetDialogItemAsControl(EZDialog(), item, &control) != noErr) return nullptr;
    return control;
}

// The value is the number of entries scrolled away at the top, and 0 while the bar does not exist.
SmallInt ScrollValue() { return V11VEASSISTANT_G_GRIDSCROLL ? GetControlValue(V11VEASSISTANT_G_GRIDSCROLL) : 0; }

// The text cut at its end, with "...", to fit width pixels (V11VEASSISTANT_SHRINKSTRINGTOLIST).
Str255 ShrinkStringToList(Str255 text, SmallInt width) {
    if (StringWidth(text) <= width) return text;
    // Characters go one at a time until the rest plus "..." fits. The loop also ends when nothing
    // is left, so in a very narrow column the result is just "...". Widths depend on the port's
    // current font and face, which must be set before the call.
    std::string s = std::string(text.bytes());
    while (!s.empty() && StringWidth(Str255::fromBytes(s + "...")) > width) s.pop_back();
    return Str255::fromBytes(s + "...");
}

void DrawAt(SmallInt h, SmallInt v, const Str255& text) {
    MoveTo(h, v);
    DrawString(text);
}

// The sample texts of the default column widths (positions 1 to 7).
constexpr const char* kSampleTexts[7] = {"√", "1999 Federal Withholding", "State Tax", "Federal Tax Code Module",
                                         "100,000 / year", "100,000", "This is some sort of link"};
// Each boundary builds on the one before it, so element from - 1 must already be right. If element
// 0 is 205 and the check mark measures 7 pixels, element 1 becomes 205 + 5 + 7 = 217. The font is
// set first because StringWidth measures in the current one.
void ComputeDefaultTabs(SmallInt from, SmallInt to) {
    UseThemeFont(kThemeSmallSystemFont, smSystemScript);
    for (SmallInt n = from; n <= to; ++n)
        GLOBALVARIABLES_EDITVARIABLETABS[n] =
            SmallInt(GLOBALVARIABLES_EDITVARIABLETABS[n - 1] + 5 + StringWidth(Str255(kSampleTexts[n - 1])));
}

void SetDefaultPrefs() {
    GLOBALVARIABLES_EDITVARIABLEPREFS = VEPrefRec{};
    // Point holds the vertical value first, so this is 404 high and 621 wide. When loading fails,
    // the opening code does not apply this size or place; it computes the columns and sorts by
    // order 0.
    GLOBALVARIABLES_EDITVARIABLEPREFS.size = Point{404, 621};
    GLOBALVARIABLES_EDITVARIABLEPREFS.topLeft = Point{55, 24};
}

Rect WindowRect() { return EZPortRect(); }

// The entry's employee setting in an employee view; nil in item views.
RecInMem** LocalOf(VERecInMemHndl entry) {
    if (GLOBALVARIABLES_EDITVARIABLESINGLOBAL || V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES) return nullptr;
    return V11VEASSISTANT_RETURNCORRECTLOCALHANDLE(entry);
}

// Both conditions matter: after a deselect that keeps the item, the current handle is still set
// but the line is -1, and the entry must be drawn without its highlight.
bool IsSelected(VERecInMemHndl entry) {
    return entry && entry == GLOBALVARIABLES_EDITVARIABLECURRENTHANDLE && GLOBALVARIABLES_EDITVARIABLECURRENTLINEEDIT >= 0;
}

// The grid's right edge less its scroll bar.
SmallInt GridRight() { return SmallInt(gTab.grid.right - kScrollWidth); }
SmallInt ColumnLeft(SmallInt n) { return GLOBALVARIABLES_EDITVARIABLETABS[n - 1]; }
// Cut off at the scroll bar, so a column pushed past it gets a zero or negative width. The drawing
// code tests for that and skips the text.
SmallInt ColumnRight(SmallInt n) { return n >= 7 ? GridRight() : std::min(GLOBALVARIABLES_EDITVARIABLETABS[n], GridRight()); }
SmallInt Baseline(SmallInt line) { return SmallInt(gTab.grid.top + line * kLineHeight + 5); }

// ---- Layout --------------------------------------------------------------------------

void SetRightListMaximum() {
    if (!V11VEASSISTANT_G_GRIDSCROLL) return;
    // Entries hidden by the display option count too, because GRIDLINES uses up the scroll value
    // on them as well.
    const SmallInt items = SmallInt(CountChain(GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME) +
                                    CountChain(GLOBALVARIABLES_EDITVARIABLEFIRSTWITH) +
                                    CountChain(GLOBALVARIABLES_EDITVARIABLEFIRSTCONT));
    // The 5 covers the three section headers and the two blank lines between sections. With 40
    // items and room for 30 lines the maximum is 5 + 40 - 30 = 15; if all fits, the maximum is 0.
    const SmallInt max = std::max<SmallInt>(0, SmallInt(5 + items - GLOBALVARIABLES_EDITVARIABLERIGHTMAXLINES));
    SetControlMaximum(V11VEASSISTANT_G_GRIDSCROLL, max);
    // After items are deleted or the window grows, the old position can lie past the new end, so
    // it is pulled back.
    if (GetControlValue(V11VEASSISTANT_G_GRIDSCROLL) > max) SetControlValue(V11VEASSISTANT_G_GRIDSCROLL, max);
}

// Moves an item to its base rectangle plus an offset. The item's kind and handle are read first
// and written back as they were, since SetDialogItem replaces all three together.
void MoveItemBy(SmallInt item, const Rect& base, SmallInt dh, SmallInt dv) {
    DialogItemType kind = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(EZDialog(), item, &kind, &h, &box);
    Rect moved = base;
    OffsetRect(&moved, dh, dv);
    SetDialogItem(EZDialog(), item, kind, h, &moved);
}

// V11VEASSISTANT_HANDLEVARIABLEEDITCHANGE.
void HandleVariableEditChange(bool opening) {
    const Rect port = WindowRect();
    const Rect item = platform::DialogItemRect(EZDialog(), kGridItem);
    // The grid keeps the placeholder item's top left corner and stretches with the window, leaving
    // 41 pixels below and 14 at the right.
    gTab.grid = Rect{item.top, item.left, SmallInt(port.bottom - 41), SmallInt(port.right - 14)};
    // However small the window gets, the header and one line remain, so the heights used below
    // never turn negative.
    if (gTab.grid.bottom < gTab.grid.top + kHeaderHeight + kLineHeight)
        gTab.grid.bottom = SmallInt(gTab.grid.top + kHeaderHeight + kLineHeight);
    GLOBALVARIABLES_EDITVARIABLELISTMAXLINES = SmallInt((port.bottom - port.top - 31) / kLineHeight + 1);
    // A grid 304 pixels high gives (304 - 16) / 11 + 1 = 27; the added 1 counts the line that is
    // cut off at the bottom.
    GLOBALVARIABLES_EDITVARIABLERIGHTMAXLINES =
        SmallInt((gTab.grid.bottom - gTab.grid.top - kHeaderHeight) / kLineHeight + 1);
    if (V11VEASSISTANT_G_GRIDSCROLL) {
        // The bar starts under the header row and lies inside the grid rectangle. Click handling
        // therefore has to test for the bar before it tests for the grid.
        const Rect bar{SmallInt(gTab.grid.top + kHeaderHeight), GridRight(), gTab.grid.bottom, gTab.grid.right};
        SetControlBounds(V11VEASSISTANT_G_GRIDSCROLL, &bar);
    }
    // How much larger the window is than the size the dialog was laid out for: 700 wide against a
    // base of 663 moves the key items 37 to the right.
    const SmallInt dh = SmallInt(port.right - port.left - gTab.baseSize.h);
    const SmallInt dv = SmallInt(port.bottom - port.top - gTab.baseSize.v);
    MoveItemBy(kKeyItem, gTab.keyBase, dh, dv);
    MoveItemBy(kColourKeyItem, gTab.colourKeyBase, dh, dv);
    gTab.laidOut = Point{SmallInt(port.bottom - port.top), SmallInt(port.right - port.left)};
    // While opening, the caller sets the scroll maximum itself once the items are sorted, so the
    // redraw and the maximum are left out here.
    if (!opening) {
        InvalWindowRect(EZWindow(), &port);
        SetRightListMaximum();
    }
}

// ---- Preferences ---------------------------------------------------------------------

void ReadWidenCursor() {
    Handle h = GetResource(FourCC("CURS"), kWidenCursor);
    // A cursor resource has 68 bytes: 16 words of image, 16 words of mask and the hot spot. If it
    // is missing or shorter, haveWiden stays false and widening works with the ordinary cursor.
    if (!h || GetHandleSize(h) < 68) return;
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    for (int k = 0; k < 16; ++k) {
        // The words are stored high byte first and are put together byte by byte, so the result
        // does not depend on the processor's byte order. Bytes 01 and 80 give 0x0180.
        gTab.widen.data[k] = uint16_t(p[2 * k] << 8 | p[2 * k + 1]);
        gTab.widen.mask[k] = uint16_t(p[32 + 2 * k] << 8 | p[32 + 2 * k + 1]);
    }
    gTab.widen.hotSpot = Point{SmallInt(p[64] << 8 | p[65]), SmallInt(p[66] << 8 | p[67])};
    gTab.haveWiden = true;
}

// ---- Texts of the columns ---------------------------------------------------------------

SmallInt HighestBitIn(LongInt word, int from, int to) {
    // Searches downwards with both ends included, so the highest set bit wins when several are
    // set. The -1 for none becomes string number 0 in the callers, which IndString turns into an
    // empty text.
    for (int b = to; b >= from; --b)
        if (CARBONSUPPORT_BTST(word, b)) return SmallInt(b);
    return -1;
}

Str255 IndString(SmallInt list, SmallInt index) {
    Str255 s;
    if (index >= 1) GetIndString(s, list, index);
    return s;
}

// ---- Selection ----------------------------------------------------------------------------

Rect LineRect(SmallInt line) {
    return Rect{SmallInt(gTab.grid.top + (line - 2) * kLineHeight + 17), SmallInt(gTab.grid.left + 1),
                SmallInt(gTab.grid.top + (line - 2) * kLineHeight + 30), GridRight()};
}

void InvalLine(SmallInt line) {
    // A line of -1 is accepted and ignored, so callers can pass the current line without testing
    // whether one is selected.
    if (line < 0 || !TabOpen()) return;
    Rect r = LineRect(line);
    InvalWindowRect(EZWindow(), &r);
}

void CloseTextField() {
    if (GLOBALVARIABLES_EDITVARIABLETEXTFIELD) TEDispose(GLOBALVARIABLES_EDITVARIABLETEXTFIELD);
    // The global must be nil after disposal, because drawing, clicks and the Command keys take a
    // non-nil handle for a live field.
    GLOBALVARIABLES_EDITVARIABLETEXTFIELD = nullptr;
}

// 1201 and 1202 are the commands that edit and delete the selected item, so they are switched on
// and off together with the selection.
void EnableEditIcons(bool enable) {
    if (enable) {
        MYICONUTILS_ENABLEICON(1201);
        MYICONUTILS_ENABLEICON(1202);
    } else {
        MYICONUTILS_DISABLEICON(1201);
        MYICONUTILS_DISABLEICON(1202);
    }
}

// ---- Drawing --------------------------------------------------------------------------------

void DrawHeaderRow() {
    Rect header{gTab.grid.top, gTab.grid.left, SmallInt(gTab.grid.top + kHeaderHeight), gTab.grid.right};
    const RGBColor headerColour{0xDDDD, 0xDDDD, 0xDDDD};
    RGBForeColor(&headerColour);
    PaintRect(&header);
    ForeColor(blackColor);
    FrameRect(&header);
    // Rules are drawn at the right edges of columns 1 to 6 over the full height of the grid.
    // Column 7 needs none because the scroll bar ends it, and a boundary at or beyond the bar is
    // skipped.
    for (SmallInt n = 1; n <= 6; ++n) {
        const SmallInt x = GLOBALVARIABLES_EDITVARIABLETABS[n];
        if (x >= GridRight()) continue;
        MoveTo(x, gTab.grid.top);
        LineTo(x, SmallInt(gTab.grid.bottom - 1));
    }
    for (SmallInt n = 2; n <= 7; ++n) {
        const SmallInt left = SmallInt(ColumnLeft(n) + 5);
        const SmallInt width = SmallInt(ColumnRight(n) - left - 2);
        if (width <= 0) continue;
        // Sort order 0 belongs to column 2, so order + 2 is the sorted column, whose title is
        // drawn in red. The click on the header row uses the same mapping in reverse.
        if (n == GLOBALVARIABLES_EDITVARIABLESORTTYPE + 2 && GLOBALVARIABLES_COLOUROK()) ForeColor(redColor);
        DrawAt(left, SmallInt(gTab.grid.top + 12), ShrinkStringToList(IndString(kColumnTitles, SmallInt(n - 1)), width));
        ForeColor(blackColor);
    }
}

void DrawSectionHeader(const VEGridLine& l) {
    static constexpr const char* kTitles[3] = {"Income:", "Deductions:", "Employer Paid:"};
    const SmallInt v = Baseline(l.line);
    KindColour(l.kind);
    TextFace(underline);
    DrawAt(SmallInt(ColumnLeft(1) + 2), v, Str255(kTitles[l.kind - 1]));
    TextFace(normal);
    ForeColor(blackColor);
    // The button appears when the section is shown in full, not in the assigned views. Its span,
    // 32 to 5 pixels left of the second boundary, is repeated in the click handling; change both
    // together.
    if (V11VEASSISTANT_SHOWINGALLITEMS(l.kind)) {
        Rect button{SmallInt(v - 9), SmallInt(GLOBALVARIABLES_EDITVARIABLETABS[2] - 32), SmallInt(v + 2),
                    SmallInt(GLOBALVARIABLES_EDITVARIABLETABS[2] - 5)};
        PaintRect(&button);
        ForeColor(whiteColor);
        const Str255 text("New");
        // Centres the label in the button's 27 pixels: a text 19 wide starts (27 - 19) / 2 = 4
        // pixels in.
        DrawAt(SmallInt(button.left + (button.right - button.left - StringWidth(text)) / 2), v, text);
        ForeColor(blackColor);
    }
}

// Whether an entry's title is marked "P" (the employee's own values).
bool TitleMarked(VERecInMemHndl entry) {
    return !GLOBALVARIABLES_EDITVARIABLESINGLOBAL && !V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES && (**entry).differs;
}

// Where an entry's title starts, after its "P" when it has one: the line's
// title and the field that edits it start there (in the grid's font).
SmallInt TitleLeft(VERecInMemHndl entry) {
    SmallInt h = SmallInt(ColumnLeft(2) + 5);
    if (TitleMarked(entry)) {
        GrafPtr port = GetQDGlobalsThePort();
        // "P " must be measured in the bold italic face it is drawn with, or the title and its
        // edit field would start at different places. The caller's face is put back afterwards.
        const Style face = port->txFace;
        TextFace(bold | italic);
        h = SmallInt(h + StringWidth(Str255("P ")));
        TextFace(face);
    }
    return h;
}

// Draws one item across the seven columns. It relies on UPDATERIGHTLIST having set the port, the
// clip and the font, and it returns the pen to black and the face to normal for the next line.
void DrawEntry(const VEGridLine& l) {
    VERecInMemHndl entry = l.entry;
    const SmallInt v = Baseline(l.line);
    const bool selected = IsSelected(entry);
    // The highlight has to be painted before any text of the line, since it covers the whole line,
    // including the column rules drawn earlier.
    if (selected) {
        Rect r = LineRect(l.line);
        const RGBColor highlight{0xCCCC, 0xDDDD, 0xFFFF};
        RGBForeColor(&highlight);
        PaintRect(&r);
        ForeColor(blackColor);
    }
    // When this is not nil, method, amount, limit, job and exemptions come from the employee's
    // setting; title, type and linked account still come from the item itself.
    RecInMem** local = LocalOf(entry);
    // 1. Assigned.
    if ((**entry).assigned) {
        TextFace(bold);
        const Str255 check("√");
        DrawAt(SmallInt((ColumnLeft(1) + ColumnRight(1) - StringWidth(check)) / 2), v, check);
        TextFace(normal);
    }
    // 2. "P" and the title.
    const bool differs = TitleMarked(entry);
    if (differs) {
        TextFace(bold | italic);
        DrawAt(SmallInt(ColumnLeft(2) + 5), v, Str255("P"));
        TextFace(italic);
    }
    const SmallInt h = TitleLeft(entry);
    KindColour(l.kind);
    // While the title is being edited the field shows it, so drawing it here as well would put two
    // texts on top of each other.
    if (!(selected && GLOBALVARIABLES_EDITVARIABLETEXTFIELD))
        DrawAt(h, v, ShrinkStringToList(Str255((**entry).title), SmallInt(ColumnRight(2) - h - 5)));
    TextFace(normal);
    // Bit 0 of the options is the short display: lines that are not selected stop after the title.
    // Command 1200 flips it.
    if (!selected && (GLOBALVARIABLES_EDITVARIABLEPREFS.options & 1) != 0) {
        ForeColor(blackColor);
        return;
    }
    // 3. Type.
    auto cell = [&](SmallInt n, const Str255& text) {
        // Leaves 5 pixels on both sides of the text, so a column 60 wide has 50 for it.
        const SmallInt left = SmallInt(ColumnLeft(n) + 5);
        const SmallInt width = SmallInt(ColumnRight(n) - left - 5);
        if (width > 0) DrawAt(left, v, ShrinkStringToList(text, width));
    };
    cell(3, V11VEASSISTANT_RETURNTYPENAME(entry));
    // 4. Method and amount.
    bool showAmount = false;
    const Str255 method = V11VEASSISTANT_RETURNCALCMETHOD(entry, local, showAmount);
    SmallInt amountWidth = 0;
    if (showAmount) {
        Str255 amount;
        UTILITIES_REALTOSTRING(local ? (**local).rec.amount : (**entry).amount, amount, 5);
        amountWidth = StringWidth(amount);
        // The amount is set flush right, 5 pixels before the column's edge. Its width was measured
        // first because the method text gets what is left over.
        DrawAt(SmallInt(ColumnRight(4) - 5 - amountWidth), v, amount);
    }
    {
        // In a column 100 wide with an amount of 30, the method gets 100 - 5 - 10 - 30 = 55
        // pixels, which keeps a gap between the two.
        const SmallInt left = SmallInt(ColumnLeft(4) + 5);
        const SmallInt width = SmallInt(ColumnRight(4) - left - 10 - amountWidth);
        if (width > 0) DrawAt(left, v, ShrinkStringToList(method, width));
    }
    // 5. Limit or job.
    cell(5, l.kind == kItemIncome ? V11VEASSISTANT_RETURNJOBTITLE(entry, local)
                                  : V11VEASSISTANT_RETURNUPPERLIMIT(entry, local));
    // 6. Exemptions, centred.
    const Str255 exempt = V11VEASSISTANT_RETURNEXEMPTSTRING(entry, local);
    // Needs no shortening, as RETURNEXEMPTSTRING gives "some" or "--" and nothing longer.
    DrawAt(SmallInt((ColumnLeft(6) + ColumnRight(6) - StringWidth(exempt)) / 2), v, exempt);
    // 7. The linked account.
    cell(7, Str255((**entry).linkedAccount));
    ForeColor(blackColor);
}

// ---- Scrolling -----------------------------------------------------------------------------

void VariableEditScroll(ControlHandle bar, ControlPartCode part) {
    // Action procedure that TrackControl calls repeatedly while the mouse is held on an arrow or
    // page area. It redraws the grid at once instead of invalidating it, because no update event
    // is handled until the button is released.
    const SmallInt value = GetControlValue(bar);
    const SmallInt max = GetControlMaximum(bar);
    const SmallInt page = std::max<SmallInt>(1, SmallInt(GLOBALVARIABLES_EDITVARIABLERIGHTMAXLINES - 1));
    SmallInt next = value;
    switch (part) {
        case kControlUpButtonPart: next = SmallInt(value - 1); break;
        case kControlDownButtonPart: next = SmallInt(value + 1); break;
        // A page step that would end fewer than 10 from an end goes all the way. With a page of
        // 20, paging up from 25 gives 5 and so 0; with a maximum of 50, paging down from 25 gives
        // 45 and so 50.
        case kControlPageUpPart: next = value - page < 10 ? SmallInt(0) : SmallInt(value - page); break;
        case kControlPageDownPart: next = value + page > max - 10 ? max : SmallInt(value + page); break;
        default: return;
    }
    next = std::clamp<SmallInt>(next, 0, max);
    if (next == value) return;
    SetControlValue(bar, next);
    V11VEASSISTANT_UPDATERIGHTLIST();
}

void HandleVariableEditScroll(Point local) {
    // The selection is held as a line number, which means another item once the grid has scrolled.
    // The current item itself is kept, so the edit and delete commands still have their target.
    V11VEASSISTANT_DESELECTCURRENTVELINE(false);
    ControlHandle bar = V11VEASSISTANT_G_GRIDSCROLL;
    const ControlPartCode part = TestControl(bar, local);
    // Dragging the thumb needs no action procedure: TrackControl sets the new value on release,
    // and one redraw follows.
    if (part == kControlIndicatorPart) {
        TrackControl(bar, local, nullptr);
        V11VEASSISTANT_INVALVECOLUMNS();
    } else if (part != kControlNoPart) {
        TrackControl(bar, local, &VariableEditScroll);
    }
}

// ---- Widening a column ----------------------------------------------------------------------

void HandleVEWiden(Point start) {
    // Boundary n is element n - 1 of the tabs, so dragging it changes the width of column n - 1.
    // With n = 3 that is the title column, between elements 1 and 2.
    const SmallInt n = GLOBALVARIABLES_EDITVARIABLEWHICHWIDEN;
    if (n < 3 || n > 8) return;
    const SmallInt widthBefore = SmallInt(GLOBALVARIABLES_EDITVARIABLETABS[n - 1] - GLOBALVARIABLES_EDITVARIABLETABS[n - 2]);
    SmallInt x = start.h;
    // In exclusive-or mode drawing the same line twice removes it. Each call that shows the line
    // must therefore be paired with one that takes it away, which is also why the line is drawn
    // once more after the loop.
    PenMode(patXor);
    Pattern grey;
    PenPat(GetQDGlobalsGray(&grey));
    auto drawLine = [](SmallInt at) {
        MoveTo(at, gTab.grid.top);
        LineTo(at, SmallInt(gTab.grid.bottom - 1));
    };
    drawLine(x);
    while (StillDown()) {
        Point p{};
        GetMouse(&p);
        // Leaving the grid ends the drag at the last position shown and does not cancel it.
        if (!PtInRect(p, &gTab.grid)) break;
        const SmallInt newWidth = SmallInt(widthBefore + (p.h - start.h));
        // The line stays where it is while the mouse asks for too narrow a column. A table value
        // of 0, as for n = 8, means there is no limit.
        if (kMinColumnWidth[n] > 0 && newWidth <= kMinColumnWidth[n]) continue;
        if (p.h == x) continue;
        drawLine(x);
        x = p.h;
        drawLine(x);
    }
    drawLine(x);
    PenNormal();
    // A column that was already too narrow is widened even if the mouse did not move: with n = 4,
    // a limit of 45 and a width of 40, moved becomes 45 + 1 - 40 = 6, giving 46.
    SmallInt moved = SmallInt(x - start.h);
    if (kMinColumnWidth[n] > 0 && widthBefore + moved <= kMinColumnWidth[n])
        moved = SmallInt(kMinColumnWidth[n] + 1 - widthBefore);
    // The boundaries to the right shift by the same amount, so the columns after the widened one
    // keep their widths.
    for (SmallInt k = SmallInt(n - 1); k <= 7; ++k)
        GLOBALVARIABLES_EDITVARIABLETABS[k] = SmallInt(GLOBALVARIABLES_EDITVARIABLETABS[k] + moved);
    V11VEASSISTANT_INVALVECOLUMNS();
}

// ---- Menus --------------------------------------------------------------------------------

MenuRef LoadTabMenu(SmallInt id) {
    MenuRef menu = GetMenu(id);
    if (menu) {
        // hierMenu adds the menu to the menu list without a title in the menu bar, which lets it
        // serve as a submenu or pop-up. Only a menu that was found is remembered for disposal.
        InsertMenu(menu, hierMenu);
        gTab.menus.push_back(menu);
    }
    return menu;
}

// V11VEASSISTANT_LOADTAXTABLESMENU: the titles of the older tax file's
// records (86 bytes each) into the employer methods menu.
void LoadTaxTablesMenu(MenuRef menu) {
    if (!menu || GLOBALVARIABLES_ALTVREFS[6] == 0) return;
    SmallInt ref = 0;
    // If the volume reference is 0 or the file does not open, the menu simply stays as its
    // resource defines it.
    if (CARBONSUPPORT_FSOPEN(Str255("Zeruvu Rivodadi"), GLOBALVARIABLES_ALTVREFS[6], &ref) != noErr) return;
    for (;;) {
        uint8_t rec[86] = {};
        LongInt count = sizeof rec;
        if (FSRead(ref, &count, rec) != noErr || count != LongInt(sizeof rec)) break;
        // The record begins with a length byte followed by the title. The length is held to 85,
        // the bytes that remain in the record, so a damaged record cannot cause a read past the
        // buffer.
        const Str255 title = Str255::fromBytes(std::string(reinterpret_cast<const char*>(rec + 1), std::min<int>(rec[0], 85)));
        // AppendMenu gives characters such as "(", "/" and ";" a special meaning, while
        // SetMenuItemText takes text as it is. Adding a plain "x" and then replacing it keeps
        // titles with such characters intact. The state and job menus do the same.
        AppendMenu(menu, Str255("x"));
        SetMenuItemText(menu, CountMenuItems(menu), title);
    }
    FSClose(ref);
}

// V11VEASSISTANT_INSERTSTATESMENU: the first two characters of every
// state-tax deduction's title.
MenuRef InsertStatesMenu() {
    MenuRef menu = NewMenu(kStatesMenu, Str255("States"));
    const SmallInt count = CountItemRecords(kItemDeduction);
    for (SmallInt i = 0; i < count; ++i) {
        IncWithRec rec{};
        if (ReadItemRecord(kItemDeduction, i, rec) != noErr || !BITCHECKER_DEDISSTATE(rec.typeWord)) continue;
        std::string title = std::string(Str255(rec.title).bytes());
        // "CA Withholding" becomes "CA"; a title shorter than two characters is kept whole.
        title.resize(std::min<std::size_t>(title.size(), 2));
        AppendMenu(menu, Str255("x"));
        SetMenuItemText(menu, CountMenuItems(menu), Str255::fromBytes(title));
    }
    InsertMenu(menu, hierMenu);
    gTab.menus.push_back(menu);
    return menu;
}

// Sorts each section on its own, so items never move between sections. The order is recorded for
// the red column title, for a repeated click on the same header and for the stored preferences.
void SortAllChains(SmallInt order) {
    for (SmallInt kind = kItemIncome; kind <= kItemEmployer; ++kind)
        V11VEASSISTANT_SORTEDITVARIABLEDATA(ChainHeadOf(kind), order, kind);
    GLOBALVARIABLES_EDITVARIABLESORTTYPE = order;
}

// Reloads the item table and the view's settings after an editor saved.
void ReloadAfterEdit(SmallInt kind) {
    V11VEASSISTANT_RELOADVARIABLEHANDLES(kind);
    SetRightListMaximum();
}

// Opens the editor of the kind for the item of index (-1 new); true when saved.
bool OpenEditor(SmallInt kind, SmallInt& index, VERecInMemHndl entry, Str255& title) {
    // An existing item is passed as its entry with no chain; for a new one the entry is nil and
    // the head of the kind's chain is passed instead. Only the income editor is given the title,
    // so callers cannot count on title for the other two kinds.
    if (kind == kItemIncome)
        return V11EditIncome(index, title, entry, entry ? nullptr : GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME);
    return V11VARIABLEEDITORS_V11EDITDEDUCTIONCONTRIBUTION(index, kind == kItemDeduction, entry,
                                                           entry ? nullptr : ChainOf(kind));
}

// A click on a section header's "New" button.
void NewItemOfKind(SmallInt kind) {
    const hmhelp::MainHelpHidden hidden;  // while the editor is open
    V11VEASSISTANT_DESELECTCURRENTVELINE(true);
    SmallInt index = -1;
    Str255 title;
    if (OpenEditor(kind, index, nullptr, title)) {
        ReloadAfterEdit(kind);
        if (V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES) {
            // Takes the last record as the one just made. In the all-employees view the new item
            // is assigned to everyone at once, and the view is then loaded again to show it.
            const SmallInt newest = SmallInt(CountItemRecords(kind) - 1);
            if (newest >= 0) V11VEASSISTANT_V11ASSIGNALLBYINDEX(kind, newest);
            V11VEASSISTANT_LOADVARIABLEEDITFROMFILE(false);
        }
    }
    // Done after a cancelled editor too, because the selection was dropped before it opened.
    V11VEASSISTANT_INVALVECOLUMNS();
}

// The current employee list's name, for the assign-to-all question.
Str255 CurrentListName() {
    if (!GLOBALVARIABLES_THEDEFAULTS) return Str255("Master List");
    return Str255(TheDefaults().fileNames[kFileEmployeeList]);
}

// A click in the check column of an entry.
void FlipAssignment(VERecInMemHndl entry) {
    // For all employees the change touches the whole list, so it is confirmed first. The alert's
    // texts read as "assign ... to" or "remove ... from", chosen by the present state.
    if (V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES) {
        const bool assigned = (**entry).assigned;
        ParamText(Str255(assigned ? "remove" : "assign"), Str255((**entry).title), Str255(assigned ? "from" : "to"),
                  CurrentListName());
        // Button 1 leaves everything as it was. The delete alert further down is tested
        // differently: there the action goes ahead on button 2.
        if (CautionAlert(kAssignAllAlert, nullptr) == 1) return;
        if (assigned)
            V11VEASSISTANT_V11UNASSIGNALL(entry);
        else
            V11VEASSISTANT_V11ASSIGNALL(entry);
        (**entry).assigned = !assigned;
        return;
    }
    const bool assigned = (**entry).assigned;
    if (assigned)
        V11VEASSISTANT_V11UNASSIGNONE(entry);
    else
        V11AssignOne(entry);
    (**entry).assigned = !assigned;
    // CHANGEHANDLESINMEMORY runs with the clicked entry as the current item. The real current item
    // is put back right after, so a click on a check mark does not move the selection.
    VERecInMemHndl previous = GLOBALVARIABLES_EDITVARIABLECURRENTHANDLE;
    GLOBALVARIABLES_EDITVARIABLECURRENTHANDLE = entry;
    V11VEASSISTANT_CHANGEHANDLESINMEMORY();
    GLOBALVARIABLES_EDITVARIABLECURRENTHANDLE = previous;
}

}  // namespace

// ---- Small routines ---------------------------------------------------------------------

Rect V11VEASSISTANT_GRIDRECT() { return gTab.grid; }

// True when the option shows the kind without asking whether its items are assigned. Drawing and
// click handling both use it, so a "New" button reacts exactly where it is drawn.
bool V11VEASSISTANT_SHOWINGALLITEMS(SmallInt kind) {
    return GLOBALVARIABLES_EDITVARIABLEDISPLAYOPTION == kShowAllItems ||
           GLOBALVARIABLES_EDITVARIABLEDISPLAYOPTION == kind + 1;
}

bool V11VEASSISTANT_INCLUDETHISDISPLAYITEM(VERecInMemHndl entry) {
    // The option numbers follow the kinds in order: a deduction, kind 2, is shown alone by option
    // 2 + 1 = 3, and by option 2 + 6 = 8 if it is assigned.
    const SmallInt kind = (**entry).kind;
    switch (GLOBALVARIABLES_EDITVARIABLEDISPLAYOPTION) {
        case kShowAllItems: return true;
        case kShowIncomes:
        case kShowDeductions:
        case kShowEmployer: return kind + 1 == GLOBALVARIABLES_EDITVARIABLEDISPLAYOPTION;
        case kShowAssigned: return (**entry).assigned;
        case kShowAssignedIncomes:
        case kShowAssignedDeductions:
        case kShowAssignedEmployer:
            return (**entry).assigned && kind + 6 == GLOBALVARIABLES_EDITVARIABLEDISPLAYOPTION;
        default: return false;
    }
}

std::vector<VEGridLine> V11VEASSISTANT_GRIDLINES() {
    std::vector<VEGridLine> lines;
    // Scrolling is counted in entries, not lines; headers and blank lines use up none of it.
    SmallInt skip = ScrollValue();
    // Numbering starts at 2 so that the Baseline formula puts the first line just below the header
    // row.
    SmallInt line = 2;
    // The last line whose baseline is at least 2 pixels above the bottom. A grid 304 high gives
    // (304 - 2 - 5) / 11 = 27, with its baseline at 27 * 11 + 5 = 302.
    const SmallInt lastLine = SmallInt((gTab.grid.bottom - 2 - gTab.grid.top - 5) / kLineHeight);
    for (SmallInt kind = kItemIncome; kind <= kItemEmployer; ++kind) {
        if (!ChainOf(kind)) {
            // An empty section keeps its header: its "New" makes the first item.
            if (kind != kItemIncome && !lines.empty()) ++line;
            if (line > lastLine) return lines;
            lines.push_back(VEGridLine{line++, kind, nullptr});
            continue;
        }
        bool first = true;
        for (VERecInMemHndl e = ChainOf(kind); e; e = (**e).next) {
            // Skipping happens before the display option is looked at, so a hidden entry also uses
            // up a step. Clearing first means that a section whose top has scrolled away shows its
            // remaining entries without a header.
            if (skip > 0) {
                --skip;
                first = false;
                continue;
            }
            // The header goes in before the first entry is tested against the display option, so a
            // section with entries keeps its header even when the option hides them all. The blank
            // line is left out at the top of the grid.
            if (first) {
                if (kind != kItemIncome && !lines.empty()) ++line;  // a blank line above the section
                if (line > lastLine) return lines;
                lines.push_back(VEGridLine{line++, kind, nullptr});
                first = false;
            }
            if (!V11VEASSISTANT_INCLUDETHISDISPLAYITEM(e)) continue;
            if (line > lastLine) return lines;
            lines.push_back(VEGridLine{line++, kind, e});
        }
    }
    return lines;
}

Str255 V11VEASSISTANT_RETURNTYPENAME(VERecInMemHndl entry) {
    const SmallInt kind = (**entry).kind;
    const LongInt type = (**entry).typeWord;
    SmallInt bit = kind == kItemIncome     ? BITCHECKER_RETURNINCTYPEBIT(type)
                   : kind == kItemDeduction ? BITCHECKER_RETURNDEDTYPEBIT(type)
                                            : BITCHECKER_RETURNCONTTYPEBIT(type);
    // Income type "per other" has a name of the company's own, built when the tab opened, and so
    // does not come from the string list.
    if (kind == kItemIncome && bit == itPerOther) return V11VEASSISTANT_G_PEROTHERTITLE;
    if (bit == kNoBitSet) return Str255();
    // Bit 0 is string 1. The clamp keeps an unexpected kind within the three lists.
    return IndString(kTypeNames[std::clamp<SmallInt>(kind, 1, 3) - 1], SmallInt(bit + 1));
}

// Gives the text for the method column and tells through showAmount whether an amount belongs
// beside it. The type word is read from the item, while method and table come from the employee's
// setting when there is one.
Str255 V11VEASSISTANT_RETURNCALCMETHOD(VERecInMemHndl entry, RecInMem** local, bool& showAmount) {
    const SmallInt kind = (**entry).kind;
    const LongInt method = local ? (**local).rec.methodWord : (**entry).methodWord;
    const Str255 file = local ? Str255((**local).rec.table) : Str255((**entry).fileName);
    showAmount = true;
    if (kind == kItemIncome) {
        const SmallInt bit = HighestBitIn(method, 10, 15);
        std::string text = std::string(IndString(kMethodNames[0], SmallInt(bit + 1)).bytes());
        // Bits 12 and 13 are the income methods that work from a table: the table's name follows
        // the method's, and there is no single amount to show.
        if (bit == 12 || bit == 13 || CARBONSUPPORT_BTST(method, 12) || CARBONSUPPORT_BTST(method, 13)) {
            text += " " + std::string(file.bytes());
            showAmount = false;
        }
        // Bit 14 also hides the amount but adds nothing to the text.
        if (CARBONSUPPORT_BTST(method, 14)) showAmount = false;
        return Str255::fromBytes(text);
    }
    const SmallInt list = kMethodNames[kind == kItemDeduction ? 1 : 2];
    const bool taxDeduction = kind == kItemDeduction &&
                              (BITCHECKER_DEDISFEDERAL((**entry).typeWord) || BITCHECKER_DEDISSTATE((**entry).typeWord));
    // The order of the tests decides when several bits are set: calculation by code comes first,
    // then a table, then the remaining methods.
    if (CARBONSUPPORT_BTST(method, mwCode)) {
        showAmount = false;
        return Str255(kind == kItemDeduction ? "Tax Calculation" : "Tax calculation");
    }
    if (CARBONSUPPORT_BTST(method, mwTable)) {
        showAmount = false;
        // For federal and state tax deductions the table's name says enough, so the method's name
        // is left out.
        if (taxDeduction) return file;
        return Str255::fromBytes(std::string(IndString(list, SmallInt(mwTable + 1)).bytes()) + " " + std::string(file.bytes()));
    }
    if (taxDeduction) return Str255();
    // This bit is tested by itself, ahead of the search over bits 10 to 16, and has the fixed
    // string 25. Otherwise a highest bit of 12 gives string 13.
    if (CARBONSUPPORT_BTST(method, mwNetPercent)) return IndString(list, 25);
    return IndString(list, SmallInt(HighestBitIn(method, 10, 16) + 1));
}

Str255 V11VEASSISTANT_RETURNUPPERLIMIT(VERecInMemHndl entry, RecInMem** local) {
    const LongInt method = local ? (**local).rec.methodWord : (**entry).methodWord;
    const double limit = local ? (**local).rec.limitOrFactor : (**entry).limit;
    const LongInt taxID = local ? (**local).rec.taxItemID : (**entry).taxTableID;
    // A tax-table item id counts only above 0: new items store 0 for none, older ones -1.
    if (taxID > 0) return RIVODADISUPPORT_GETRIVODADILIMITFROMID(taxID, (**entry).kind == kItemDeduction);
    const bool upper = CARBONSUPPORT_BTST(method, mwUpperLimit);
    const bool lower = CARBONSUPPORT_BTST(method, mwLowerLimit);
    // Shown when the item has neither kind of limit; the stored limit value is then not looked at.
    if (!upper && !lower) return Str255("--");
    Str255 amount;
    UTILITIES_REALTOSTRING(limit, amount, 2);
    std::string text = std::string(amount.bytes());
    // If the amount's text is 500, an upper limit reads "500% of net" or "500% of gross" as a
    // percentage, and otherwise, say, "500 wages/yr" or "500 amount/pd". The same option bit
    // chooses net over gross in the first form and year over period in the second.
    if (upper && CARBONSUPPORT_BTST(method, mwLimitPercent)) {
        text += std::string("% of ") + (CARBONSUPPORT_BTST(method, mwLimitOption) ? "net" : "gross");
    } else if (upper) {
        text += CARBONSUPPORT_BTST(method, mwWageBase) ? " wages" : " amount";
        text += CARBONSUPPORT_BTST(method, mwLimitOption) ? "/yr" : "/pd";
    }
    // Put in front of whatever has been built, so with both bits set the text can read "Lower
    // limit 500 amount/pd".
    if (lower) text = "Lower limit " + text;
    return Str255::fromBytes(text);
}

Str255 V11VEASSISTANT_RETURNJOBTITLE(VERecInMemHndl entry, RecInMem** local) {
    const LongInt job = local ? (**local).jobId : (**entry).jobID;
    return JOBCOSTING_RETURNJOBTITLEFROMID(job);
}

Str255 V11VEASSISTANT_RETURNEXEMPTSTRING(VERecInMemHndl entry, RecInMem** local) {
    if (local) {
        // For an employee the list itself decides: nil or fewer than 4 bytes counts as no
        // exemptions. In the item views the item's list id is tested instead.
        const Handle list = (**local).relatedItems;
        return Str255(list && GetHandleSize(list) >= 4 ? "some" : "--");
    }
    return Str255((**entry).exemptionListID > 0 ? "some" : "--");
}

SmallInt V11VEASSISTANT_RETURNCURRENTITEMINDEX(SmallInt& kind) {
    kind = 0;
    VERecInMemHndl current = GLOBALVARIABLES_EDITVARIABLECURRENTHANDLE;
    // Looks the current entry up in the three chains by address before reading anything from it.
    // An entry that is in none of them gives -1 and kind 0, which callers take as nothing
    // selected.
    if (!current) return -1;
    for (SmallInt k = kItemIncome; k <= kItemEmployer; ++k)
        for (VERecInMemHndl e = ChainOf(k); e; e = (**e).next)
            if (e == current) {
                kind = k;
                return (**e).index;
            }
    return -1;
}

// ---- Selection ----------------------------------------------------------------------------

void V11VEASSISTANT_DESELECTCURRENTVELINE(bool clearItem) {
    // With clearItem false just the line and its field go, and the item stays current for the edit
    // and delete commands. Pass true when the entries are about to be replaced or the view
    // changes.
    CloseTextField();
    // Must come before the line number is cleared, or the old highlight would not be redrawn.
    InvalLine(GLOBALVARIABLES_EDITVARIABLECURRENTLINEEDIT);
    GLOBALVARIABLES_EDITVARIABLECURRENTLINEEDIT = -1;
    if (clearItem) {
        GLOBALVARIABLES_EDITVARIABLECURRENTHANDLE = nullptr;
        GLOBALVARIABLES_EDITVARIABLELOCALHANDLE = nullptr;
        if (TabOpen()) EnableEditIcons(false);
    }
}

void V11VEASSISTANT_SELECTCURRENTVELINE(SmallInt column) {
    // Opens the edit field on the selected line. The caller sets the current entry and its line
    // first; without both, or with the tab closed, nothing happens.
    VERecInMemHndl entry = GLOBALVARIABLES_EDITVARIABLECURRENTHANDLE;
    const SmallInt line = GLOBALVARIABLES_EDITVARIABLECURRENTLINEEDIT;
    if (!entry || line < 0 || !TabOpen()) return;
    CloseTextField();
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(EZWindow());
    // The field is made in the grid's font, its text on the line's baseline;
    // the window keeps its own font.
    ThemeDrawingState state = nullptr;
    GetThemeDrawingState(&state);
    UseThemeFont(kThemeSmallSystemFont, smSystemScript);
    FontInfo info{};
    GetFontInfo(&info);
    // TextEdit places its first baseline one ascent below the top of the field, so starting that
    // far above the line's baseline makes the two texts coincide.
    const SmallInt top = SmallInt(Baseline(line) - info.ascent);
    Rect view{top, 0, SmallInt(Baseline(line) + info.descent + info.leading), 0};
    if (column == 2) {
        // The title's field lies over the title, its text where the title's is.
        view.left = TitleLeft(entry);
        view.right = SmallInt(GLOBALVARIABLES_EDITVARIABLETABS[2] - 2);
    } else {
        // An amount is edited in a box that ends 9 pixels before the column's right edge: 51 wide,
        // and 47 after the inset.
        view.left = SmallInt(GLOBALVARIABLES_EDITVARIABLETABS[column] - 60);
        view.right = SmallInt(GLOBALVARIABLES_EDITVARIABLETABS[column] - 9);
        InsetRect(&view, 2, 0);
    }
    // The title's field draws its text in the kind's colour, as the line does.
    if (column == 2) KindColour((**entry).kind);
    // A new field takes its font and colour from the port at this moment, which is why both are
    // set before this call and restored after it.
    TEHandle te = TENew(&view, &view);
    ForeColor(blackColor);
    if (state) SetThemeDrawingState(state, true);
    Str255 text;
    if (column == 2) {
        text = Str255((**entry).title);
        GLOBALVARIABLES_EDITVARIABLETEXTALLOW = 1;
    } else {
        RecInMem** local = LocalOf(entry);
        UTILITIES_REALTOSTRING(local ? (**local).rec.amount : (**entry).amount, text, 5);
        GLOBALVARIABLES_EDITVARIABLETEXTALLOW = 2;
        TESetAlignment(teFlushRight, te);
    }
    TESetText(text.text, text.len, te);
    // The whole text starts out selected, so typing replaces it.
    TESetSelect(0, text.len, te);
    TEActivate(te);
    GLOBALVARIABLES_EDITVARIABLETEXTFIELD = te;
    GLOBALVARIABLES_EDITVARIABLETEXTCOLUMN = column;
    SetPort(saved);
    InvalLine(line);
}

// Works while a line is still selected; after a deselect the line is -1 and the call does nothing.
void V11VEASSISTANT_RESELECTITEM() { V11VEASSISTANT_SELECTCURRENTVELINE(2); }

void V11VEASSISTANT_INVALVECOLUMNS() {
    if (!TabOpen()) return;
    Rect r = gTab.grid;
    InvalWindowRect(EZWindow(), &r);
}

// ---- Drawing --------------------------------------------------------------------------------

void V11VEASSISTANT_UPDATERIGHTLIST() {
    if (!TabOpen()) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(EZWindow());
    // The grid is drawn in its font and colours; the window keeps its own.
    ThemeDrawingState state = nullptr;
    GetThemeDrawingState(&state);
    // The caller's clip is saved and the grid's set in its place, so that no line can draw over
    // the rest of the window.
    RgnHandle clip = NewRgn();
    GetClip(clip);
    Rect grid = gTab.grid;
    ClipRect(&grid);
    UseThemeFont(kThemeSmallSystemFont, smSystemScript);
    ForeColor(blackColor);
    // Leaves out the header row, which DrawHeaderRow paints itself, and the scroll bar, which is
    // drawn at the end.
    Rect body{SmallInt(grid.top + kHeaderHeight), grid.left, grid.bottom, GridRight()};
    EraseRect(&body);
    FrameRect(&grid);
    DrawHeaderRow();
    for (const VEGridLine& l : V11VEASSISTANT_GRIDLINES()) {
        if (l.entry)
            DrawEntry(l);
        else
            DrawSectionHeader(l);
    }
    ForeColor(blackColor);
    TextFace(normal);
    // The open title field shows the title in its kind's colour, as the line did.
    if (TEHandle field = GLOBALVARIABLES_EDITVARIABLETEXTFIELD) {
        if (GLOBALVARIABLES_EDITVARIABLETEXTCOLUMN == 2)
            for (const VEGridLine& l : V11VEASSISTANT_GRIDLINES())
                if (l.entry && l.entry == GLOBALVARIABLES_EDITVARIABLECURRENTHANDLE) KindColour(l.kind);
        // The field is drawn after the lines, because DrawEntry leaves the edited title's place
        // empty for it.
        TEUpdate(&grid, field);
        ForeColor(blackColor);
    }
    SetClip(clip);
    DisposeRgn(clip);
    if (state) SetThemeDrawingState(state, true);
    if (V11VEASSISTANT_G_GRIDSCROLL) Draw1Control(V11VEASSISTANT_G_GRIDSCROLL);
    SetPort(saved);
}

void UpdateVariableEditor(EventRecord* event) {
    (void)event;
    if (!TabOpen()) return;
    const Rect port = WindowRect();
    // The window was resized (grow box, zoom): the layout follows.
    if (port.bottom - port.top != gTab.laidOut.v || port.right - port.left != gTab.laidOut.h) {
        // Goes first so that the old line is invalidated where it was drawn, before the layout
        // moves the grid and changes how many lines fit.
        V11VEASSISTANT_DESELECTCURRENTVELINE(false);
        HandleVariableEditChange(false);
    }
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(EZWindow());
    UseThemeFont(kThemeSmallSystemFont, smSystemScript);
    V11VEASSISTANT_UPDATERIGHTLIST();
    SetPort(saved);
}

// ---- Clicks ---------------------------------------------------------------------------------

void V11VEASSISTANT_HANDLEEDITPICTURECLICK() {
    const hmhelp::MainHelpHidden hidden;  // while the editor is open
    SmallInt kind = 0;
    SmallInt index = V11VEASSISTANT_RETURNCURRENTITEMINDEX(kind);
    if (index < 0) return;
    VERecInMemHndl entry = GLOBALVARIABLES_EDITVARIABLECURRENTHANDLE;
    // The title is copied now, because the entry is not used again after the reload; from then on
    // the item is found by its index.
    const Str255 oldTitle((**entry).title);
    const SmallInt line = GLOBALVARIABLES_EDITVARIABLECURRENTLINEEDIT;
    Str255 newTitle = oldTitle;
    // After a cancelled editor the selection and its field are left as they were.
    if (!OpenEditor(kind, index, entry, newTitle)) return;
    V11VEASSISTANT_DESELECTCURRENTVELINE(true);
    ReloadAfterEdit(kind);
    // The item keeps its line when only its values changed.
    if (kind != kItemIncome) {
        // The editor for these two kinds returns no title, so the new one is read from the
        // reloaded chain.
        for (VERecInMemHndl e = ChainOf(kind); e; e = (**e).next)
            if ((**e).index == index) newTitle = Str255((**e).title);
    }
    // With the same title the item is taken to have kept its place and is selected again on its
    // old line. After a new title it may have moved in the sort order, so nothing is selected.
    if (EqualString(newTitle, oldTitle, false, false)) {
        for (VERecInMemHndl e = ChainOf(kind); e; e = (**e).next) {
            if ((**e).index != index) continue;
            GLOBALVARIABLES_EDITVARIABLECURRENTHANDLE = e;
            GLOBALVARIABLES_EDITVARIABLELOCALHANDLE = LocalOf(e);
            GLOBALVARIABLES_EDITVARIABLECURRENTLINEEDIT = line;
            EnableEditIcons(true);
            V11VEASSISTANT_SELECTCURRENTVELINE(2);
            break;
        }
    }
    V11VEASSISTANT_INVALVECOLUMNS();
}

void V11VEASSISTANT_HANDLERIGHTLISTSELECTION(Point where) {
    // 1. A double-click opens the selected item's editor.
    const VELastClick last = V11VEASSISTANT_G_THELAST;
    // The second click counts as a double-click if it is within 5 pixels of the first in both
    // directions and comes before twice the system's double-click time has passed.
    const UInt32 now = UInt32(TickCount());
    if (last.when != 0 && std::abs(where.h - last.where.h) <= 5 && std::abs(where.v - last.where.v) <= 5 &&
        now < last.when + 2 * GetDblTime()) {
        // Forgetting the click keeps a third one from pairing with the second. If no item is
        // current, the click goes on as an ordinary one and is recorded again.
        V11VEASSISTANT_G_THELAST = {};
        if (GLOBALVARIABLES_EDITVARIABLECURRENTHANDLE) {
            V11VEASSISTANT_HANDLEEDITPICTURECLICK();
            return;
        }
    }
    V11VEASSISTANT_G_THELAST = VELastClick{where, now};
    // 2. The selected line's field keeps its clicks.
    if (GLOBALVARIABLES_EDITVARIABLETEXTFIELD && PtInRect(where, &(**GLOBALVARIABLES_EDITVARIABLETEXTFIELD).viewRect))
        return;
    const Rect grid = gTab.grid;
    // 3. The header row sorts.
    if (where.v < grid.top + kHeaderHeight) {
        // Finds the column as the first boundary to the right of the click. A click in column 4
        // passes elements 2 and 3, stops at n = 5 and gives order 2, matching the red title at
        // order + 2. Columns 1 and 2 both give order 0.
        SmallInt n = 3;
        while (n <= 8 && GLOBALVARIABLES_EDITVARIABLETABS[n - 1] <= where.h) ++n;
        if (n > 8) n = 8;
        const SmallInt order = SmallInt(n - 3);
        if (order == GLOBALVARIABLES_EDITVARIABLESORTTYPE) return;
        V11VEASSISTANT_DESELECTCURRENTVELINE(true);
        SortAllChains(order);
        V11VEASSISTANT_INVALVECOLUMNS();
        return;
    }
    // 4. The line hit.
    const SmallInt line = SmallInt((where.v - grid.top + 2) / kLineHeight);
    const std::vector<VEGridLine> lines = V11VEASSISTANT_GRIDLINES();
    const auto hit = std::find_if(lines.begin(), lines.end(), [line](const VEGridLine& l) { return l.line == line; });
    if (hit == lines.end()) return;
    // 5. A section header's "New" button.
    if (!hit->entry) {
        const SmallInt right = GLOBALVARIABLES_EDITVARIABLETABS[2];
        if (V11VEASSISTANT_SHOWINGALLITEMS(hit->kind) && where.h >= right - 32 && where.h <= right - 5) {
            // The click that opened the editor must not become the first half of a double-click in
            // the grid afterwards.
            V11VEASSISTANT_G_THELAST = {};
            NewItemOfKind(hit->kind);
        }
        return;
    }
    // 6. An entry.
    VERecInMemHndl entry = hit->entry;
    EnableEditIcons(true);
    GLOBALVARIABLES_EDITVARIABLELOCALHANDLE = LocalOf(entry);
    if (where.h < GLOBALVARIABLES_EDITVARIABLETABS[1]) {
        FlipAssignment(entry);
        // The local handle was pointed at the clicked entry for the change; here it goes back to
        // the entry that is really selected.
        GLOBALVARIABLES_EDITVARIABLELOCALHANDLE = LocalOf(GLOBALVARIABLES_EDITVARIABLECURRENTHANDLE);
        InvalLine(line);
        return;
    }
    // A further, slower click on the selected line opens its title field again if it lies in the
    // title column. In an employee's view the item must also be assigned.
    if (entry == GLOBALVARIABLES_EDITVARIABLECURRENTHANDLE && line == GLOBALVARIABLES_EDITVARIABLECURRENTLINEEDIT) {
        const bool itemView = GLOBALVARIABLES_EDITVARIABLESINGLOBAL || V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES;
        if ((itemView || (**entry).assigned) && where.h < GLOBALVARIABLES_EDITVARIABLETABS[2])
            V11VEASSISTANT_SELECTCURRENTVELINE(2);
        return;
    }
    // Runs before the new line is stored, since it invalidates the line that is still recorded as
    // current.
    V11VEASSISTANT_DESELECTCURRENTVELINE(false);
    GLOBALVARIABLES_EDITVARIABLECURRENTHANDLE = entry;
    GLOBALVARIABLES_EDITVARIABLECURRENTLINEEDIT = line;
    V11VEASSISTANT_SELECTCURRENTVELINE(2);
}

// ---- Icon commands and events ---------------------------------------------------------------

void V11VEASSISTANT_HANDLEPAYROLLITEMSICONCOMMAND(SmallInt command) {
    if (!TabOpen()) return;
    switch (command) {
        case 1200:
            // DrawEntry reads this bit, and it is saved with the tab's other preferences, so the
            // short display lasts beyond closing.
            GLOBALVARIABLES_EDITVARIABLEPREFS.options ^= 1;
            V11VEASSISTANT_INVALVECOLUMNS();
            break;
        case 1201: V11VEASSISTANT_HANDLEEDITPICTURECLICK(); break;
        case 1202: {
            SmallInt kind = 0;
            const SmallInt index = V11VEASSISTANT_RETURNCURRENTITEMINDEX(kind);
            // The icon can be used while no entry is found as current; the question is then not
            // asked at all.
            if (index < 0) break;
            ParamText(Str255("Are you sure that you want to delete that item?"), Str255(), Str255(), Str255());
            if (CautionAlert(kDeleteAlert, nullptr) != 2) break;
            // On success the selection is dropped, the item table reloaded
            // for the kind and the grid redrawn.
            if (!V11VEASSISTANT_DELETEVARIABLE(kind, index)) break;
            V11VEASSISTANT_DESELECTCURRENTVELINE(true);
            V11VEASSISTANT_RELOADVARIABLEHANDLES(kind);
            V11VEASSISTANT_INVALVECOLUMNS();
            break;
        }
        case 1203:
            V11VEASSISTANT_GENERATEVEREPORT();
            break;
        default: break;
    }
}

// The result tells the caller whether the event has been dealt with here. Plain keys, clicks
// outside the grid and other dialog items give false.
bool V11VEASSISTANT_HANDLEVARIABLEEDITOREVENT(EventRecord* event, SmallInt item) {
    if (!TabOpen() || !event) return false;
    if (item == kDisplayItem) {
        // The new option changes which lines are shown, so the line number and its field are
        // dropped while the item stays current.
        V11VEASSISTANT_DESELECTCURRENTVELINE(false);
        if (ControlHandle popup = DialogControl(kDisplayItem))
            GLOBALVARIABLES_EDITVARIABLEDISPLAYOPTION = GetControlValue(popup);
        V11VEASSISTANT_INVALVECOLUMNS();
        return true;
    }
    if (item != 0) return false;
    if (event->what == keyDown || event->what == autoKey) {
        if (!(event->modifiers & cmdKey)) return false;
        // Command-C, X and V act on the cell's field while one is open.
        if (TEHandle field = GLOBALVARIABLES_EDITVARIABLETEXTFIELD) {
            GrafPtr saved = nullptr;
            GetPort(&saved);
            SetPortWindowPort(EZWindow());
            switch (event->message & charCodeMask) {
            case 'c':
            case 'C': TECopy(field); break;
            case 'x':
            case 'X': TECut(field); break;
            case 'v':
            case 'V': TEPaste(field); break;
            default: break;
            }
            SetPort(saved);
        }
        // A Command key counts as handled even when no field is open or the letter means nothing
        // here.
        return true;
    }
    if (event->what != mouseDown) return false;
    WindowPtr window = nullptr;
    if (FindWindow(event->where, &window) != inContent || window != EZWindow()) return false;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    // The grid's rectangle is in the window's own coordinates, while the event's position is in
    // screen coordinates; the port set above decides the conversion.
    Point local = event->where;
    GlobalToLocal(&local);
    bool handled = false;
    // Tested first, because in widen mode the mouse is over the header row and the click would
    // otherwise sort the column.
    if (GLOBALVARIABLES_EDITVARIABLEINWIDENMODE) {
        V11VEASSISTANT_DESELECTCURRENTVELINE(false);
        HandleVEWiden(local);
        handled = true;
    } else if (V11VEASSISTANT_G_GRIDSCROLL && local.h >= GridRight() && PtInRect(local, &gTab.grid)) {
        HandleVariableEditScroll(local);
        handled = true;
    } else if (PtInRect(local, &gTab.grid)) {
        V11VEASSISTANT_HANDLERIGHTLISTSELECTION(local);
        handled = true;
    }
    SetPort(saved);
    return handled;
}

void V11VEASSISTANT_CHECKVEWIDENMODE() {
    if (!TabOpen()) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(EZWindow());
    Point p{};
    // GetMouse answers in the current port's coordinates, so the window's port has to be set
    // around it.
    GetMouse(&p);
    SetPort(saved);
    SmallInt which = 0;
    if (p.v >= gTab.grid.top && p.v < gTab.grid.top + kHeaderHeight && p.h < GridRight()) {
        // A boundary can be caught from 2 pixels to either side: one at 250 reacts from 248 to
        // 252. If two lie close together, the left one wins. Boundaries 3 to 8 are elements 2 to
        // 7, so the check column's edge cannot be moved.
        for (SmallInt n = 3; n <= 8; ++n)
            if (std::abs(p.h - GLOBALVARIABLES_EDITVARIABLETABS[n - 1]) <= 2) {
                which = n;
                break;
            }
    }
    if (which != 0) {
        GLOBALVARIABLES_EDITVARIABLEINWIDENMODE = true;
        GLOBALVARIABLES_EDITVARIABLEWHICHWIDEN = which;
        if (gTab.haveWiden) SetCursor(&gTab.widen);
    } else if (GLOBALVARIABLES_EDITVARIABLEINWIDENMODE) {
        // The cursor is reset once, on leaving the boundary, so a cursor set elsewhere is not
        // disturbed while the mouse is away from it.
        GLOBALVARIABLES_EDITVARIABLEINWIDENMODE = false;
        InitCursor();
    }
}

// ---- Switching the view ---------------------------------------------------------------------

bool V11VEASSISTANT_HANDLEVEEMPLOYEESWAP() {
    if (!TabOpen()) return true;
    V11VEASSISTANT_DESELECTCURRENTVELINE(true);
    ListHandle list = GLOBALVARIABLES_EZEMPLIST;
    Cell cell{0, 0};
    // LGetSelect moves cell to the first selected row. Row 0 is the heading row added when the tab
    // opened and stands for all employees; no selection is treated the same way.
    const bool any = list && LGetSelect(true, &cell, list);
    if (!any || cell.v == 0) {
        GLOBALVARIABLES_EDITVARIABLEFILENAME = Str255(kAllEmployeeSettingsName);
        V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = true;
        // The two flags encode the view: both true for all employees, only this one for the
        // new-employee settings, neither for a single employee. LocalOf and the title marks depend
        // on them.
        GLOBALVARIABLES_EDITVARIABLESINGLOBAL = true;
        TheTabData().title = Str255("Untitled");
        if (GLOBALVARIABLES_THEDEFAULTS) TheDefaults().fileNames[kFileEmployee] = PStr<33>("Untitled");
        if (!any && list) LSetSelect(true, Cell{0, 0}, list);
    } else {
        const Str255 name = RowName(cell.v);
        GLOBALVARIABLES_EDITVARIABLEFILENAME = name;
        V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = false;
        GLOBALVARIABLES_EDITVARIABLESINGLOBAL = SameName(name, kNewEmployeeSettingsName);
        TheTabData().title = name;
        if (GLOBALVARIABLES_THEDEFAULTS) TheDefaults().fileNames[kFileEmployee] = PStr<33>(name);
    }
    V11VEASSISTANT_INVALVECOLUMNS();
    V11VEASSISTANT_LOADVARIABLEEDITFROMFILE(true);
    return true;
}

// ---- Preferences ----------------------------------------------------------------------------

bool V11VEASSISTANT_HANDLEVARIABLEEDITPREFS(bool load) {
    // The fork object must exist while the resource calls run, so it is made first and lasts to
    // the end of the function, for loading and saving alike.
    newprefs::PayDefaultsFork fork;
    if (load) {
        if (!fork.ok()) {
            SetDefaultPrefs();
            return false;
        }
        Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kVEPrefsType, kVEPrefsID, Str255("VEPrefHndl"));
        // A record shorter than the structure is refused and replaced by defaults, since the copy
        // below would read past its end.
        if (!h || GetHandleSize(h) < Size(sizeof(VEPrefRec))) {
            if (h) ReleaseResource(h);
            SetDefaultPrefs();
            return false;
        }
        // The structure is stored byte for byte. Changing the order or size of its fields would
        // make records already saved read wrongly.
        std::memcpy(&GLOBALVARIABLES_EDITVARIABLEPREFS, *h, sizeof(VEPrefRec));
        ReleaseResource(h);
        return true;
    }
    if (!fork.ok()) return false;
    return newprefs::PutResource(kVEPrefsType, kVEPrefsID, "", &GLOBALVARIABLES_EDITVARIABLEPREFS, sizeof(VEPrefRec),
                                 "VEPrefHndl") == noErr;
}

// ---- Opening and closing ----------------------------------------------------------------------

void V11InsertJobsMenu(MenuRef menu) {
    if (!menu) return;
    AppendMenu(menu, Str255("x"));
    SetMenuItemText(menu, CountMenuItems(menu), Str255("None"));
    AppendMenu(menu, Str255("x"));
    SetMenuItemText(menu, CountMenuItems(menu), Str255("Edit Job List…"));
    // One item per job at its menu number + 3; inactive jobs disabled.
    AppendMenu(menu, Str255("-"));
    JOBCOSTING_FILLJOBMENU(menu);
    // A menu number of 0 is passed over: with the three fixed items added it would be item 3, the
    // dividing line, and not a job.
    for (JobListHndl j = JOBCOSTING_FIRSTJOB; j; j = (**j).next)
        if (((**j).flags & 1) && (**j).menuNumber > 0)
            DisableMenuItem(menu, SmallInt((**j).menuNumber + kFixedJobMenuItems));
}

void V11VEASSISTANT_INITIALIZEVARIABLEEDITOR() {
    if (!GLOBALVARIABLES_EZWINDOW) return;
    gTab = TabLayout{};
    // 1. The type name of income type 14.
    std::string perOther = "Per other";
    if (GLOBALVARIABLES_THEDEFAULTS) {
        // With the company's text "mile" the type reads "Per mile"; an empty text leaves "Per
        // other". The result is cut at 25 characters.
        const std::string unit = std::string(Str255(TheDefaults().optionTexts[2]).bytes());
        if (!unit.empty()) perOther = "Per " + unit;
    }
    if (perOther.size() > 25) perOther.resize(25);
    V11VEASSISTANT_G_PEROTHERTITLE = Str255::fromBytes(perOther);
    // 2. The lock stays closed; the new-employee template shows as its view.
    V11VEASSISTANT_G_CANCLICKINVEWINDOW = false;
    gTab.originalTitle = TheTabData().title;
    if (SameName(TheTabData().title, kDefaultStationeryName) || SameName(TheTabData().title, kMCStationeryName)) {
        TheTabData().title = Str255("Untitled");
        gTab.showNewEmployeeSettings = true;
    }
    // 3. No selection.
    GLOBALVARIABLES_EDITVARIABLEINWIDENMODE = false;
    GLOBALVARIABLES_EDITVARIABLECURRENTLINEEDIT = -1;
    GLOBALVARIABLES_EDITVARIABLECURRENTHANDLE = nullptr;
    GLOBALVARIABLES_EDITVARIABLELOCALHANDLE = nullptr;
    GLOBALVARIABLES_EDITVARIABLETEXTFIELD = nullptr;
    V11VEASSISTANT_G_THELAST = {};
    // 4. Menus, cursor, the display pop-up.
    for (SmallInt id : kTabMenus) {
        MenuRef menu = LoadTabMenu(id);
        if (id == 11217) LoadTaxTablesMenu(menu);
    }
    MenuRef jobs = NewMenu(kJobsMenu, Str255("Jobs"));
    V11InsertJobsMenu(jobs);
    InsertMenu(jobs, hierMenu);
    gTab.menus.push_back(jobs);
    InsertStatesMenu();
    ReadWidenCursor();
    gTab.displayMenu = LoadTabMenu(kDisplayMenu);
    if (ControlHandle popup = DialogControl(kDisplayItem); popup && gTab.displayMenu) {
        SetControlPopupMenuHandle(popup, gTab.displayMenu);
        SetControlMinimum(popup, 1);
        SetControlMaximum(popup, CountMenuItems(gTab.displayMenu));
        SetControlValue(popup, kShowAllItems);
    }
    GLOBALVARIABLES_EDITVARIABLEDISPLAYOPTION = kShowAllItems;
    // 5. The left list's heading row and the view.
    ListHandle list = GLOBALVARIABLES_EZEMPLIST;
    Cell cell{0, 0};
    bool any = list && LGetSelect(true, &cell, list);
    if (list) {
        // The new row goes in above row 0 and pushes the others down, so a selection found earlier
        // in row 4 is now in row 5 and cell.v has to follow.
        LAddRow(1, 0, list);
        // The leading return marks a heading row.
        const Str255 row = Str255::fromBytes("\r" + Utf8ToMacRoman(kEmployeeListSettingsRow));
        LSetCell(row.text, row.len, Cell{0, 0}, list);
        if (any) ++cell.v;
    }
    auto selectOnly = [list](SmallInt row) {
        // All selected rows are cleared before the one is set, so the list ends with a single
        // selection that agrees with the view.
        Cell c{0, 0};
        while (LGetSelect(true, &c, list)) LSetSelect(false, c, list);
        LSetSelect(true, Cell{row, 0}, list);
    };
    if (gTab.showNewEmployeeSettings || !any) {
        // Row 1, the first one under the new heading row, is used for the new-employee settings;
        // row 0 is all employees.
        const SmallInt row = gTab.showNewEmployeeSettings ? 1 : 0;
        if (list) selectOnly(row);
        if (row == 1) {
            GLOBALVARIABLES_EDITVARIABLEFILENAME = Str255(kNewEmployeeSettingsName);
            V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = false;
            GLOBALVARIABLES_EDITVARIABLESINGLOBAL = true;
        } else {
            GLOBALVARIABLES_EDITVARIABLEFILENAME = Str255(kAllEmployeeSettingsName);
            V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = true;
            GLOBALVARIABLES_EDITVARIABLESINGLOBAL = true;
        }
    } else {
        GLOBALVARIABLES_EDITVARIABLEFILENAME = RowName(cell.v);
        V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = false;
        GLOBALVARIABLES_EDITVARIABLESINGLOBAL = SameName(GLOBALVARIABLES_EDITVARIABLEFILENAME, kNewEmployeeSettingsName);
    }
    // 6. The item table and the view's settings.
    V11VEASSISTANT_ORIGINALFILENAME = GLOBALVARIABLES_EDITVARIABLEFILENAME;
    GLOBALVARIABLES_EDITVARIABLESORTTYPE = kSortByTitle;
    V11VEASSISTANT_DOWNLOADVARIABLES();
    V11VEASSISTANT_LOADVARIABLEEDITFROMFILE(true);
    // 7. The grid's scroll bar; the placeholders hidden.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(EZWindow());
    // The item list places items 20 and 23 for a window whose grid keeps 14
    // pixels right and 41 below it.
    const Rect gridItem = platform::DialogItemRect(EZDialog(), kGridItem);
    // Taken from the dialog's item, not from the window: a grid item ending at 414 and 649 gives a
    // base of 455 by 663. Every later move of items 20 and 23 is measured against it.
    gTab.baseSize = Point{SmallInt(gridItem.bottom + 41), SmallInt(gridItem.right + 14)};
    gTab.keyBase = platform::DialogItemRect(EZDialog(), kKeyItem);
    gTab.colourKeyBase = platform::DialogItemRect(EZDialog(), kColourKeyItem);
    const Rect bar = platform::DialogItemRect(EZDialog(), kGridScrollItem);
    // Made with a range of 0 to 0; the layout gives it its bounds, and its maximum comes at the
    // end, when the lines that fit are known.
    V11VEASSISTANT_G_GRIDSCROLL = NewControl(EZWindow(), &bar, Str255(), true, 0, 0, 0, scrollBarProc, 0);
    for (SmallInt item : {9, 11, 12, 13, 15, 17, 18, 19}) HideDialogItem(EZDialog(), item);
    // From here on TabOpen is true and the routines guarded by it take effect.
    gTab.open = true;
    // 8. Preferences: column positions, sort order, the window's place.
    gTab.grid = platform::DialogItemRect(EZDialog(), kGridItem);
    HandleVariableEditChange(true);
    const bool stored = V11VEASSISTANT_HANDLEVARIABLEEDITPREFS(true);
    // The first boundary follows the grid's present left edge and not the stored value, which is
    // why the copy below starts at element 1.
    GLOBALVARIABLES_EDITVARIABLETABS[0] = SmallInt(gTab.grid.left + 5);
    if (!stored) {
        ComputeDefaultTabs(1, 7);
        GLOBALVARIABLES_EDITVARIABLETABS[8] = GLOBALVARIABLES_EDITVARIABLETABS[9] = GLOBALVARIABLES_EDITVARIABLETABS[7];
    } else {
        std::copy(std::begin(GLOBALVARIABLES_EDITVARIABLEPREFS.tabs) + 1, std::end(GLOBALVARIABLES_EDITVARIABLEPREFS.tabs),
                  std::begin(GLOBALVARIABLES_EDITVARIABLETABS) + 1);
        // Stored boundaries must not run backwards, or columns would have negative widths. A
        // single one out of order discards them all in favour of the computed ones.
        bool ordered = true;
        for (int n = 1; n <= 7; ++n)
            if (GLOBALVARIABLES_EDITVARIABLETABS[n] < GLOBALVARIABLES_EDITVARIABLETABS[n - 1]) ordered = false;
        if (!ordered) {
            ComputeDefaultTabs(1, 6);
            GLOBALVARIABLES_EDITVARIABLETABS[7] = SmallInt(gTab.grid.right - 5);
        }
        const Rect drag = GLOBALVARIABLES_DRAGRECT;
        Point size = GLOBALVARIABLES_EDITVARIABLEPREFS.size;
        // A size saved on a larger screen falls back to the minimum in the direction that is too
        // big. With a drag area ending at 768, a height of 760 exceeds 748 and becomes 455.
        if (size.v > drag.bottom - 20) size.v = kMinWindowHeight;
        if (size.h > drag.right - 20) size.h = kMinWindowWidth;
        // If either value is below its minimum the window keeps both its present size and its
        // place.
        if (size.v >= kMinWindowHeight && size.h >= kMinWindowWidth) {
            SizeWindow(EZWindow(), size.h, size.v, true);
            MoveWindow(EZWindow(), GLOBALVARIABLES_EDITVARIABLEPREFS.topLeft.h, GLOBALVARIABLES_EDITVARIABLEPREFS.topLeft.v,
                       false);
        }
    }
    // Orders 0 to 5 stand for columns 2 to 7. An out-of-range value is held to the nearest end, so
    // a stored 9 sorts by order 5.
    const SmallInt order = std::clamp<SmallInt>(SmallInt(stored ? GLOBALVARIABLES_EDITVARIABLEPREFS.sortOrder : 0), 0, 5);
    // 9. Layout, sorting, the scroll maximum.
    HandleVariableEditChange(true);
    // The layout just above was done a second time because the window may have been resized since
    // the first; the maximum below needs its line count.
    SortAllChains(order);
    SetRightListMaximum();
    utilities::SetDialogItemString(EZDialog(), kTitleItem, GLOBALVARIABLES_EDITVARIABLEFILENAME);
    EnableEditIcons(false);
    SetPort(saved);
}

void V11VEASSISTANT_RELOADFROMFILES() {
    if (!TabOpen()) return;
    V11VEASSISTANT_DESELECTCURRENTVELINE(true);
    // The items and the view's settings as the files hold them: what the
    // grid held is let go, so that nothing of it is written back.
    V11VEASSISTANT_RELOADVARIABLEHANDLES(kItemIncome);
    // Sorting again keeps the order the person chose, since the reloaded chains replace the sorted
    // ones.
    SortAllChains(GLOBALVARIABLES_EDITVARIABLESORTTYPE);
    SetRightListMaximum();
    V11VEASSISTANT_INVALVECOLUMNS();
}

bool V11VEASSISTANT_SHUTDOWNVARIABLEEDITOR() {
    if (!TabOpen()) return true;
    V11VEASSISTANT_DESELECTCURRENTVELINE(true);
    // Comes before the view's name and flags are put back further down; later, the settings of the
    // view on screen would be saved under the original name.
    V11VEASSISTANT_SAVEVARIABLEEDITTOFILE();
    // The heading row is removed only if it is really in row 0, so the list never loses an
    // employee here.
    if (GLOBALVARIABLES_EZEMPLIST && LRowCount(GLOBALVARIABLES_EZEMPLIST) > 0 &&
        SameName(RowName(0), kEmployeeListSettingsRow))
        LDelRow(1, 0, GLOBALVARIABLES_EZEMPLIST);
    if (V11VEASSISTANT_G_GRIDSCROLL) DisposeControl(V11VEASSISTANT_G_GRIDSCROLL);
    V11VEASSISTANT_G_GRIDSCROLL = nullptr;
    // The preferences: the window's place and size, the columns, the order.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(EZWindow());
    const Rect port = WindowRect();
    // The port's corner is in the window's own coordinates and is turned into a screen position,
    // which is what MoveWindow takes when the tab next opens.
    Point topLeft{port.top, port.left};
    LocalToGlobal(&topLeft);
    SetPort(saved);
    GLOBALVARIABLES_EDITVARIABLEPREFS.topLeft = topLeft;
    GLOBALVARIABLES_EDITVARIABLEPREFS.size = Point{SmallInt(port.bottom - port.top), SmallInt(port.right - port.left)};
    std::copy(std::begin(GLOBALVARIABLES_EDITVARIABLETABS), std::end(GLOBALVARIABLES_EDITVARIABLETABS),
              std::begin(GLOBALVARIABLES_EDITVARIABLEPREFS.tabs));
    GLOBALVARIABLES_EDITVARIABLEPREFS.sortOrder = GLOBALVARIABLES_EDITVARIABLESORTTYPE;
    V11VEASSISTANT_HANDLEVARIABLEEDITPREFS(false);
    // The employee who was current when the tab opened is in memory again.
    GLOBALVARIABLES_EDITVARIABLEFILENAME = V11VEASSISTANT_ORIGINALFILENAME;
    // The flags are worked out again from the name the tab opened with, by the same rule as in the
    // employee swap, and must be right before the load that follows.
    V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = SameName(V11VEASSISTANT_ORIGINALFILENAME, kAllEmployeeSettingsName);
    GLOBALVARIABLES_EDITVARIABLESINGLOBAL = V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES ||
                                            SameName(V11VEASSISTANT_ORIGINALFILENAME, kNewEmployeeSettingsName);
    V11VEASSISTANT_LOADVARIABLEEDITFROMFILE(false);
    if (!gTab.showNewEmployeeSettings) {
        TheTabData().title = gTab.originalTitle;
        if (GLOBALVARIABLES_THEDEFAULTS) TheDefaults().fileNames[kFileEmployee] = PStr<33>(gTab.originalTitle);
    }
    // Menus and the item table.
    if (ControlHandle popup = DialogControl(kDisplayItem)) SetControlPopupMenuHandle(popup, nullptr);
    // The pop-up lets go of its menu before this loop disposes of it. Each menu leaves the menu
    // list first, while its id can still be read from it.
    for (MenuRef menu : gTab.menus) {
        DeleteMenu(GetMenuID(menu));
        DisposeMenu(menu);
    }
    gTab.menus.clear();
    V11VEASSISTANT_KILLEDITVARIABLES();
    InitCursor();
    GLOBALVARIABLES_EDITVARIABLEINWIDENMODE = false;
    // Cleared last, so that a second call to this routine finds the tab closed and returns at
    // once.
    gTab.open = false;
    return true;
}
