/*
 * Prepares the layout editor's shared state, takes it down again, and moves selected fields by
 * arrow key. SETUP_SINITIALIZE resets the globals, builds menus and tools, reads the display
 * settings from the defaults and then opens a layout. SETUP_SETUPDIES reverses this once the
 * layout has agreed to close, and copies those settings back. The crosshair cursors live longer
 * than an editing session: a first-time call loads them and SETUP_KILLSETUPHANDLES frees them.
 * Field records and their rectangles are parallel lists, so nudging changes both by the same
 * amount.
 */
#include "layout/Setup.h"

#include <algorithm>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "layout/SDiskUtils.h"
#include "layout/SGlobalVariables.h"
#include "layout/SUContent.h"
#include "layout/SUtilities.h"
#include "platform/Controls.h"
#include "platform/Fonts.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"

namespace {

// Bits of the defaults' option word that the editor keeps.
constexpr LongInt kRulersBit = 1L << 4;
constexpr LongInt kSnapBit = 1L << 6;
constexpr LongInt kGridBit = 1L << 12;
// The crosshair cursors of the pen widths 1 to 3.
constexpr SmallInt kFirstCrossCursor = 3997;

// Each menu may be nil when its resource is absent, so every use tests it. The order of the
// insertions is the order in the bar: File, Edit, Fields, Font, Size. The menus inserted with
// hierMenu take no place in the bar and serve as submenus.
void InstallMenus() {
    EditorMenus& m = SGLOBALVARIABLES_STHEMENU;
    m.file = GetMenu(kEditorFileMenu);
    m.edit = GetMenu(kEditorEditMenu);
    m.fields = GetMenu(kEditorFieldsMenu);
    m.view = GetMenu(kEditorViewMenu);
    m.font = GetMenu(kEditorFontMenu);
    m.size = GetMenu(kEditorSizeMenu);
    m.header = GetMenu(kEditorHeaderMenu);
    m.footer = GetMenu(kEditorFooterMenu);
    m.options = GetMenu(kEditorOptionsMenu);
    // Filled only while empty, so the font names cannot be added twice.
    if (m.font && CountMenuItems(m.font) == 0)
        for (const std::string& name : platform::FontNames()) InsertMenuItemText(m.font, Str255(name), CountMenuItems(m.font));
    for (MenuRef menu : {m.file, m.edit, m.fields}) if (menu) InsertMenu(menu, 0);
    if (m.view) InsertMenu(m.view, hierMenu);
    for (MenuRef menu : {m.font, m.size}) if (menu) InsertMenu(menu, 0);
    for (MenuRef menu : {m.header, m.footer, m.options}) if (menu) InsertMenu(menu, hierMenu);
    DrawMenuBar();
}

}  // namespace

void SETUP_SINITIALIZE(bool firstTime, SmallInt kind, const FSSpec& file) {
    if (firstTime) {
        // The crosshairs of the drawing tools live until the program ends.
        for (int width = 1; width <= 3; ++width) {
            // A cursor left by an earlier call is freed before its slot is filled again. Widths 1,
            // 2 and 3 load cursors 3997, 3998 and 3999.
            if (SGLOBALVARIABLES_THECROSS[width]) DisposeHandle(reinterpret_cast<Handle>(SGLOBALVARIABLES_THECROSS[width]));
            SGLOBALVARIABLES_THECROSS[width] = GetCursor(SmallInt(kFirstCrossCursor + width - 1));
        }
        return;
    }
    // The reset comes first, because everything after it fills the state it clears. The layout is
    // opened last, when menus, tools and settings are in place.
    SGLOBALVARIABLES_RESET();
    InstallMenus();
    SETUP_CREATETOOLS();
    SGLOBALVARIABLES_SHOWTOOLS = true;
    // The Fields menu's two spare items go (its item numbers count after them).
    if (MenuRef fields = SGLOBALVARIABLES_STHEMENU.fields)
        for (int i = 0; i < 2 && CountMenuItems(fields) >= 8; ++i) DeleteMenuItem(fields, 8);
    SGLOBALVARIABLES_ISREPORT = kind == 1;
    GetPort(&SGLOBALVARIABLES_FRONTPORT);
    SUTILITIES_SETMENUS(false);
    // Item 8 stands for plain style; SETUPLOOPS_HANDLESUSIZEMENU keeps its mark in step with the
    // style items after it.
    if (MenuRef size = SGLOBALVARIABLES_STHEMENU.size) CheckMenuItem(size, 8, true);
    // Without a defaults block the settings stay as they were after the reset.
    if (GLOBALVARIABLES_THEDEFAULTS) {
        const DefaultBlock& defaults = TheDefaults();
        SGLOBALVARIABLES_SHOWRULES = (defaults.prefFlags & kRulersBit) != 0;
        SGLOBALVARIABLES_SHOWGRID = (defaults.prefFlags & kGridBit) != 0;
        SGLOBALVARIABLES_SNAPTOGRID = (defaults.prefFlags & kSnapBit) != 0;
        const Point grid = defaults.gridPoints[9];
        // The snap distances are single bytes, so only 2 to 255 are taken. A stored 0, 1, negative
        // number or 300 becomes 10.
        SGLOBALVARIABLES_VSNAP = uint8_t(grid.v > 1 && grid.v <= 255 ? grid.v : 10);
        SGLOBALVARIABLES_HSNAP = uint8_t(grid.h > 1 && grid.h <= 255 ? grid.h : 10);
    }
    // The marks must match the flags from the start, since SETUPLOOPS_HANDLESUDOPTIONS flips the
    // flags and not the marks.
    if (MenuRef options = SGLOBALVARIABLES_STHEMENU.options) {
        CheckMenuItem(options, 1, SGLOBALVARIABLES_SNAPTOGRID);
        CheckMenuItem(options, 3, SGLOBALVARIABLES_SHOWGRID);
        CheckMenuItem(options, 4, SGLOBALVARIABLES_SHOWRULES);
    }
    SGLOBALVARIABLES_THELASTTICKS = UInt32(TickCount());
    SGLOBALVARIABLES_CPAPERHEIGHT =
        SmallInt(CARBONSUPPORT_RETURNPRINTERPAGERECTBOTTOM() - CARBONSUPPORT_RETURNPRINTERPAGERECTTOP());
    FInfo info{};
    // The type is looked at only after the file was found. A missing file, or a form where a
    // report is asked for, leads to a new layout instead.
    const bool usable = HGetFInfo(0, file.parID, Str255(file.name), &info) == noErr &&
                        info.fdType == (SGLOBALVARIABLES_ISREPORT ? kReportLayoutType : kFormLayoutType);
    if (usable)
        SDISKUTILS_OPENFILE(Str255(file.name), file.parID);
    else
        SDISKUTILS_NEWFILE();
}

bool SETUP_SETUPDIES() {
    // A refused close returns before anything is torn down, so the editor can simply go on.
    if (!SDISKUTILS_CLOSEIT(Str255("leaving the layout editor"))) return false;
    // The menus leave the bar before they are disposed of; otherwise the bar would still refer to
    // freed menus.
    for (SmallInt id : {kEditorFileMenu, kEditorEditMenu, kEditorFieldsMenu, kEditorViewMenu, kEditorFontMenu,
                        kEditorSizeMenu, kEditorHeaderMenu, kEditorFooterMenu, kEditorOptionsMenu})
        DeleteMenu(id);
    EditorMenus& m = SGLOBALVARIABLES_STHEMENU;
    for (MenuRef menu : {m.file, m.edit, m.fields, m.view, m.font, m.size, m.header, m.footer, m.options})
        if (menu) DisposeMenu(menu);
    // Other code tests these fields for null before using a menu, so they must not keep freed
    // ones.
    m = EditorMenus{};
    SUTILITIES_LOADPOPUPS(false);
    SETUP_DISPOSETOOLS();
    SGLOBALVARIABLES_SHOWTOOLS = false;
    layouteditor::EmptyClipboard();
    layouteditor::DiscardUndo();
    if (GLOBALVARIABLES_THEDEFAULTS) {
        LongInt& flags = TheDefaults().prefFlags;
        // Sets or clears one bit and leaves the rest of the option word as it was.
        auto put = [&flags](LongInt bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); };
        put(kSnapBit, SGLOBALVARIABLES_SNAPTOGRID);
        put(kGridBit, SGLOBALVARIABLES_SHOWGRID);
        put(kRulersBit, SGLOBALVARIABLES_SHOWRULES);
    }
    return true;
}

void SETUP_KILLSETUPHANDLES() {
    for (CursHandle& cross : SGLOBALVARIABLES_THECROSS) {
        if (cross) DisposeHandle(reinterpret_cast<Handle>(cross));
        // Cleared so that a second call, or a later load, does not free the same cursor twice.
        cross = nullptr;
    }
}

uint8_t SETUP_DOSETUP(bool) { return 0; }

void SETUP_SDOUPDATE(const EventRecord& event) {
    WindowPtr window = reinterpret_cast<WindowPtr>(event.message);
    // BeginUpdate limits drawing to the damaged part and clears it, so this update event does not
    // return. EndUpdate must follow to lift the limit.
    BeginUpdate(window);
    SUTILITIES_UPDATESETUPWINDOW();
    EndUpdate(window);
}

void SETUP_NUDGE(uint8_t key, bool large) {
    SUCONTENT_BUILDMAJORRECT();
    // Recorded before the loop, while the fields still have their old positions.
    layouteditor::RecordUndo(kUndoMove);
    const SmallInt step = large ? 5 : 1;
    const Rect page = SGLOBALVARIABLES_THEPAGERECT;
    // The bottom and right edges count as outside, as in PtInRect.
    auto inside = [&page](int v, int h) { return v >= page.top && v < page.bottom && h >= page.left && h < page.right; };
    bool any = false;
    SURectManagePtr rect = SGLOBALVARIABLES_SFIRSTRECT;
    for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f && rect; f = (**f).next, rect = rect->next) {
        if (!rect->selected) continue;
        any = true;
        const Rect& r = rect->rectangle;
        int dh = 0, dv = 0;
        bool fits = false;
        switch (key) {
            // Each direction tests one point of the moved rectangle. With a page ending at 500 and
            // a right edge at 498, a step of 1 reaches 499 and is allowed, while a step of 5
            // reaches 503 and is not.
            case 28: dh = -step, fits = inside(r.bottom, r.left - step); break;
            case 29: dh = step, fits = inside(r.bottom, r.right + step); break;
            case 30: dv = -step, fits = inside(r.top - step, r.left); break;
            case 31: dv = step, fits = inside(r.bottom + step, r.left); break;
            default: break;
        }
        // Decided field by field: one that would leave the page, or an unknown key, changes
        // nothing, while other selected fields still move.
        if (!fits) continue;
        TemplateRec& rec = (**f).rec;
        rec.top = SmallInt(rec.top + dv);
        rec.left = SmallInt(rec.left + dh);
        Rect& mr = rect->rectangle;
        OffsetRect(&mr, SmallInt(dh), SmallInt(dv));
        // Shapes keep their bottom and right edges as text in these two fields, so the text must
        // follow the rectangle: a bottom of 120 is stored as "120".
        if (rec.kind >= kTemplateBox && rec.kind <= kTemplateLine) {
            rec.label = PStr<20>(std::to_string(mr.bottom));
            rec.valueText = PStr<50>(std::to_string(mr.right));
        }
    }
    if (any) SUTILITIES_SMAKEDIRTY();
    // Erased first, or the fields would also remain visible at their old places.
    SUTILITIES_ERASEWINDOW(SUTILITIES_GETCURWINDOW());
    SUCONTENT_BUILDMAJORRECT();
    SUTILITIES_UPDATESETUPWINDOW();
}
