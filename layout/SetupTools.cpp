// The layout editor's floating tools palette: the selection, box, oval and
// line tools and the three pen widths, with a drag bar and a close box of
// its own drawn in its content.
#include <algorithm>
#include <string>

#include "app/GlobalVariables.h"
#include "layout/SUContent.h"
#include "layout/SUtilities.h"
#include "layout/Setup.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"

// Draws a small palette window and turns clicks in it into the editor's current tool mode and pen
// width. One table of rectangles serves hit testing and highlighting, while the highlighted
// entries are derived from the shared mode and width variables. The palette is created hidden,
// then shown or hidden, redrawn and clicked through functions that do nothing while no dialog
// exists. A width click also changes the selected shapes in the layout's own lists and redraws the
// layout window.
DialogPtr SGLOBALVARIABLES_TOOLSDIALOG = nullptr;
bool SGLOBALVARIABLES_SHOWTOOLS = false;
bool SGLOBALVARIABLES_TOOLSVISIBLE = false;

namespace {

constexpr SmallInt kToolsDialog = 3999;
// The hot rectangles of the palette, entries 1-9 (left, top, right, bottom in the table of the design).
const Rect kToolRects[10] = {
    {},
    {2, 5, 8, 11},       // 1 close box
    {1, 1, 8, 23},       // 2 drag bar
    {11, 2, 31, 23},     // 3 selection
    {35, 2, 55, 23},     // 4 box
    {59, 2, 78, 23},     // 5 oval
    {81, 2, 101, 23},    // 6 line
    {105, 2, 114, 23},   // 7 width 1
    {117, 2, 126, 23},   // 8 width 2
    {129, 2, 138, 23},   // 9 width 3
};

// The right and bottom edges are outside, so a point at v 31 misses the selection tool, whose
// rectangle spans 11 to 31.
bool In(Point p, const Rect& r) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

// Modes 0 to 3 map to entries 3 to 6, so the enum order must match the table.
int ToolEntry() { return 3 + int(SGLOBALVARIABLES_CURMODE); }
// The clamp keeps the highlight on entries 7 to 9 even for an odd stored width: 0 gives entry 7, 5
// gives entry 9.
int WidthEntry() { return 6 + std::clamp<int>(SGLOBALVARIABLES_CURLINEWIDTH, 1, 3); }

// Inverting twice restores the pixels, so each highlight must be removed by exactly one further
// call.
void Invert(int entry) {
    Rect r = kToolRects[entry];
    InvertRect(&r);
}

void SetToolsItemText(SmallInt stringIndex) {
    if (MenuRef options = SGLOBALVARIABLES_STHEMENU.options) {
        Str255 text;
        GetIndString(text, kEditorStrings, stringIndex);
        SetMenuItemText(options, 6, text);
    }
}

// The palette's face: the drag bar with its close box, the four tools and the three widths.
void DrawPalette() {
    Rect all{0, 0, 140, 25};
    EraseRect(&all);
    FrameRect(&all);
    for (int line = 2; line < 8; line += 2) {
        MoveTo(1, SmallInt(line));
        LineTo(23, SmallInt(line));
    }
    // The drag bar's stripes run across the close box, so its area is erased before it is framed.
    Rect close = kToolRects[1];
    EraseRect(&close);
    FrameRect(&close);
    // The arrow of the selection tool.
    MoveTo(8, 14);
    LineTo(8, 27);
    LineTo(11, 24);
    LineTo(15, 28);
    MoveTo(8, 14);
    LineTo(17, 23);
    LineTo(12, 23);
    Rect box{39, 6, 51, 19};
    FrameRect(&box);
    Rect oval{62, 6, 75, 19};
    FrameOval(&oval);
    MoveTo(6, 97);
    LineTo(19, 85);
    for (int w = 1; w <= 3; ++w) {
        const Rect& r = kToolRects[6 + w];
        // Centres a bar w pixels thick in its entry: for width 2, (117 + 126) / 2 - 1 = 120,
        // giving a bar from 120 to 122.
        const SmallInt mid = SmallInt((r.top + r.bottom) / 2 - w / 2);
        Rect bar{mid, SmallInt(r.left + 3), SmallInt(mid + w), SmallInt(r.right - 3)};
        PaintRect(&bar);
    }
}

}  // namespace

// A second call keeps the existing dialog. The new one is hidden at once, matching the cleared
// visible flag.
void SETUP_CREATETOOLS() {
    if (SGLOBALVARIABLES_TOOLSDIALOG) return;
    SGLOBALVARIABLES_TOOLSDIALOG = GetNewDialog(kToolsDialog, nullptr, WindowPtr(-1));
    if (SGLOBALVARIABLES_TOOLSDIALOG) HideWindow(GetDialogWindow(SGLOBALVARIABLES_TOOLSDIALOG));
    SGLOBALVARIABLES_TOOLSVISIBLE = false;
}

void SETUP_DISPOSETOOLS() {
    if (SGLOBALVARIABLES_TOOLSDIALOG) DisposeDialog(SGLOBALVARIABLES_TOOLSDIALOG);
    // Clearing the pointer turns later palette calls into no-ops and lets the palette be created
    // again.
    SGLOBALVARIABLES_TOOLSDIALOG = nullptr;
    SGLOBALVARIABLES_TOOLSVISIBLE = false;
}

WindowPtr SETUP_TOOLSWINDOW() {
    return SGLOBALVARIABLES_TOOLSDIALOG ? GetDialogWindow(SGLOBALVARIABLES_TOOLSDIALOG) : nullptr;
}

void SETUP_SHOWTOOLS(bool show) {
    WindowPtr palette = SETUP_TOOLSWINDOW();
    if (!palette) return;
    if (show) {
        ShowWindow(palette);
        BringToFront(palette);
    } else {
        HideWindow(palette);
    }
    SGLOBALVARIABLES_TOOLSVISIBLE = show;
    SetToolsItemText(show ? 2 : 3);
}

void SETUP_UPDATETOOLSWINDOW() {
    WindowPtr palette = SETUP_TOOLSWINDOW();
    if (!palette) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(palette);
    BeginUpdate(palette);
    // The face must be erased and redrawn before the highlights, since inverting pixels that are
    // already inverted would clear them.
    DrawPalette();
    Invert(ToolEntry());
    Invert(WidthEntry());
    EndUpdate(palette);
    SetPort(saved);
}

void SETUP_HANDLETOOLS(const EventRecord& event) {
    WindowPtr palette = SETUP_TOOLSWINDOW();
    if (!palette) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(palette);
    Point p = event.where;
    GlobalToLocal(&p);
    // The close box lies inside the drag bar, so it has to be tested first.
    if (In(p, kToolRects[1])) {
        bool inside = true;
        Invert(1);
        while (StillDown()) {
            Point m{};
            GetMouse(&m);
            // Flips the highlight only when the mouse crosses the edge, so it is on exactly while
            // the mouse is inside; releasing outside cancels the close.
            if (In(m, kToolRects[1]) != inside) {
                inside = !inside;
                Invert(1);
            }
        }
        if (inside) {
            Invert(1);
            SETUP_SHOWTOOLS(false);
        }
    } else if (In(p, kToolRects[2])) {
        DragWindow(palette, event.where, &GLOBALVARIABLES_DRAGRECT);
    } else {
        for (int entry = 3; entry <= 9; ++entry) {
            if (!In(p, kToolRects[entry])) continue;
            if (entry <= 6) {
                // The old tool's highlight must go before the mode changes, because ToolEntry
                // reads the mode. Clicking the current tool inverts it twice and leaves it
                // highlighted.
                Invert(ToolEntry());
                Invert(entry);
                SGLOBALVARIABLES_CURMODE = ToolMode(entry - 3);
                if (entry == 3) {
                    Cursor arrow{};
                    SetCursor(GetQDGlobalsArrow(&arrow));
                }
            } else {
                Invert(WidthEntry());
                Invert(entry);
                SGLOBALVARIABLES_CURLINEWIDTH = SmallInt(entry - 6);
                // The selected shapes take the new pen width.
                bool changed = false;
                SURectManagePtr rect = SGLOBALVARIABLES_SFIRSTRECT;
                // The two lists are walked in step, pairing each field with the selection state at
                // the same position, and the walk ends with the shorter one.
                for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f && rect; f = (**f).next, rect = rect->next)
                    if (rect->selected && (**f).rec.kind >= kTemplateBox && (**f).rec.kind <= kTemplateLine) {
                        (**f).rec.itemNumber = SGLOBALVARIABLES_CURLINEWIDTH;
                        changed = true;
                    }
                if (changed) {
                    SUTILITIES_SMAKEDIRTY();
                    SUTILITIES_ERASEWINDOW(SUTILITIES_GETCURWINDOW());
                    SUTILITIES_UPDATESETUPWINDOW();
                }
            }
            break;
        }
    }
    if (WindowPtr current = SUTILITIES_GETCURWINDOW()) SelectWindow(current);
    // Selecting the layout window may cover the palette, so it is raised again, unless the close
    // box has just hidden it.
    if (SGLOBALVARIABLES_TOOLSVISIBLE) BringToFront(palette);
    SetPort(saved);
}
