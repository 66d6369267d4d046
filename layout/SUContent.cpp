/*
 * Turns mouse clicks on the layout canvas into selecting, moving, resizing or editing fields, and
 * handles scrolling and clearing. SUCONTENT_CHECKCONTENT is the entry for a click: it tries a
 * corner box first, then HitField, then either a rubber band on empty ground or an outline drag
 * whose offset goes to MoveSelection. Fields and their rectangles are two parallel lists walked in
 * step, and an index counts from 1 over the whole list. Stored rectangles are in layout
 * coordinates while the mouse and outlines are in window coordinates, so values are converted
 * between the two. Undo is recorded before the lists change, because it is a copy of them.
 */
#include "layout/SUContent.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "layout/SDiskUtils.h"
#include "layout/SUtilities.h"
#include "platform/Controls.h"
#include "platform/QuickDraw.h"

namespace {

constexpr SmallInt kPartUp = 20;
constexpr SmallInt kPartDown = 21;
constexpr SmallInt kPartPageUp = 22;
constexpr SmallInt kPartPageDown = 23;
constexpr SmallInt kPartThumb = 129;
SmallInt gOldValue = 0;

// Shapes can be stored with their corners reversed, and tests against left < right or top < bottom
// would then fail.
Rect Ordered(Rect r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

// The right and bottom edges are excluded, so an empty or inverted rectangle contains no point.
bool InRect(Point p, const Rect& r) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

// Whether an oval inscribed in r contains p.
bool InOval(Point p, const Rect& r) {
    // The centre of the pixel is tested, hence the 0.5. In a 10 by 10 rectangle at the origin, (0,
    // 5) gives 0.81 + 0.01 and is inside; the corner (0, 0) gives 0.81 + 0.81 and is outside. A
    // rectangle without width or height is rejected before the division.
    const double a = (r.right - r.left) / 2.0, b = (r.bottom - r.top) / 2.0;
    if (a <= 0 || b <= 0) return false;
    const double x = p.h + 0.5 - (r.left + a), y = p.v + 0.5 - (r.top + b);
    return (x * x) / (a * a) + (y * y) / (b * b) <= 1.0;
}

// Boxes and ovals are hit only on a rim 6 pixels wide, so a field lying inside one can still be
// clicked. A shape 12 pixels or less across has no inner part left and is hit all over. Other
// kinds are hit anywhere in their rectangle.
bool Hits(const TemplateNode& node, const Rect& window, Point p) {
    switch (node.rec.kind) {
        case kTemplateBox: {
            Rect inner = window;
            InsetRect(&inner, 6, 6);
            return InRect(p, window) && !InRect(p, inner);
        }
        case kTemplateOval: {
            Rect inner = window;
            InsetRect(&inner, 6, 6);
            return InOval(p, window) && !InOval(p, inner);
        }
        case kTemplateLine: {
            Rect r = Ordered(window);
            // A horizontal or vertical line has a rectangle without height or width; growing it by
            // 4 on each side gives it an area to hit. A slanted line is hit anywhere in its
            // bounding rectangle.
            InsetRect(&r, -4, -4);
            return InRect(p, r);
        }
        default: return InRect(p, window);
    }
}

void Scroll(ControlHandle bar, ControlPartCode part) {
    if (!bar) return;
    const SmallInt value = GetControlValue(bar), maximum = GetControlMaximum(bar), minimum = GetControlMinimum(bar);
    // At either end of the range nothing would change, so returning here spares the erase and full
    // redraw below.
    if ((part == kPartDown || part == kPartPageDown) && value == maximum) return;
    if ((part == kPartUp || part == kPartPageUp) && value == minimum) return;
    if (part == kPartThumb && value == gOldValue) return;
    // Page steps are 50 and stop at the end: from 90 with a maximum of 120 the new value is 120.
    // The arrow parts step by 1.
    if (part == kPartPageDown) SetControlValue(bar, SmallInt(std::min(value + 50, int(maximum))));
    if (part == kPartPageUp) SetControlValue(bar, SmallInt(std::max(value - 50, 0)));
    if (part == kPartUp && value - 1 >= 0) SetControlValue(bar, SmallInt(value - 1));
    if (part == kPartDown && value + 1 <= maximum) SetControlValue(bar, SmallInt(value + 1));
    SUCONTENT_DELESCROLL();
}

// The outline (or band) in XOR: drawing it twice leaves the window as it was.
void XorFrame(const Rect& r) {
    Pattern gray{};
    PenPat(GetQDGlobalsGray(&gray));
    PenMode(patXor);
    FrameRect(&r);
    // The pen goes back to its defaults, not to the caller's settings, so a pen set up before this
    // call is lost.
    PenNormal();
}

}  // namespace

void SUCONTENT_DELESCROLL() {
    SUTILITIES_ERASEWINDOW(SUTILITIES_GETCURWINDOW());
    // An inverted rectangle (left greater than right) stands for no selection bounds. The selected
    // flags in the rectangle list are left alone, so a selection survives scrolling in the middle
    // of a drag.
    SGLOBALVARIABLES_MAJORRECT = Rect{32000, 32000, 0, 0};
    SGLOBALVARIABLES_FIELDSELECTED = 0;
    SUTILITIES_UPDATESETUPWINDOW();
}

// The control passed in is ignored; these four entry points act on the editor's own vertical or
// horizontal bar.
void SUCONTENT_SCROLLTHETEXT(ControlHandle, ControlPartCode part) { Scroll(SGLOBALVARIABLES_VSCROLL, part); }
void SUCONTENT_SCROLLTHETEXT2(ControlHandle, ControlPartCode part) { Scroll(SGLOBALVARIABLES_HSCROLL, part); }
void SETUP_FDSCROLLTEXT(ControlHandle, ControlPartCode part) { Scroll(SGLOBALVARIABLES_VSCROLL, part); }
void SETUP_FDSCROLLTEXT2(ControlHandle, ControlPartCode part) { Scroll(SGLOBALVARIABLES_HSCROLL, part); }

// Shrinks r, passed in as the window's port bounds, to the part where fields can be dragged. The
// result depends on the current scroll values, so it goes stale when the window scrolls.
void SUCONTENT_GETWRECT(Rect& r) {
    const bool rulers = SGLOBALVARIABLES_SHOWRULES;
    if (rulers) r.top = SmallInt(r.top + 15), r.left = SmallInt(r.left + 15);
    ControlHandle v = SGLOBALVARIABLES_VSCROLL, h = SGLOBALVARIABLES_HSCROLL;
    // With no vertical range the page height sets the bottom, at 72 per unit. With rulers, a
    // header, a height of 11 and r.top first 0, the bottom is 15 + 792 + 15 + 72 = 894, and 880
    // after the last adjustments; the top ends at 88, which leaves exactly 792.
    if (!v || GetControlMaximum(v) == 0) {
        int bottom = r.top + int(72.0 * SGLOBALVARIABLES_SPAGEHT) + (rulers ? 15 : 0) + (SGLOBALVARIABLES_SHOWHEAD ? 72 : 0);
        r.bottom = SmallInt(std::min(bottom, 32767));
    }
    // The last 10 units of horizontal scrolling lie past the page: with a maximum of 100 and a
    // value of 97, 3 remain and the right edge moves in by 7.
    if (h && GetControlMaximum(h) != 0 && GetControlMaximum(h) - GetControlValue(h) < 10)
        r.right = SmallInt(r.right - (10 - (GetControlMaximum(h) - GetControlValue(h))));
    if (!h || GetControlMaximum(h) == 0)
        r.right = SmallInt(std::min(r.left + int(72.0 * SGLOBALVARIABLES_SPAGEWD) + (rulers ? 15 : 0), 32767));
    if (SGLOBALVARIABLES_CURLOOKMODE == LookMode::Normal && v) {
        // The header takes 72 units at the top of the scroll range, so at value 30 the remaining
        // 42 are cut off the area. At the other end, a shown footer makes the margin 82: with 50
        // units left to scroll, the bottom rises by 32.
        const int above = 72 - GetControlValue(v);
        if (SGLOBALVARIABLES_SHOWHEAD && above > 0) r.top = SmallInt(r.top + above);
        const int margin = SGLOBALVARIABLES_SHOWFOOT ? 82 : 10;
        const int room = GetControlMaximum(v) - GetControlValue(v);
        if (GetControlMaximum(v) > 0 && room < margin) r.bottom = SmallInt(r.bottom - (margin - room));
    }
    OffsetRect(&r, 0, 1);
    r.bottom = SmallInt(r.bottom - 15);
    r.right = SmallInt(r.right - 15);
}

void SUCONTENT_BUILDMAJORRECT() {
    // Starts inverted so that the first selected field sets all four edges. With nothing selected,
    // left stays greater than right, which SUCONTENT_CHECKCONTENT tests for.
    Rect m{32767, 32767, -32767, -32767};
    if (layouteditor::WidenBySelection(m)) {
        m = Ordered(m);
        // A lone horizontal or vertical line would give an empty rectangle; one extra unit keeps
        // the bounds from being empty.
        if (m.left == m.right) m.right = SmallInt(m.right + 1);
        if (m.top == m.bottom) m.bottom = SmallInt(m.bottom + 1);
    }
    SGLOBALVARIABLES_MAJORRECT = m;
}

int layouteditor::HitField(Point p) {
    // Later fields are drawn over earlier ones: the last one hit is the one seen.
    const SmallInt band = CurrentBand();
    // Fields of other bands are skipped but still counted, since FieldAt and RectAt take a
    // position in the whole list.
    int index = 1;
    int topmost = 0;
    SURectManagePtr rect = SGLOBALVARIABLES_SFIRSTRECT;
    for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f && rect; f = (**f).next, rect = rect->next, ++index) {
        if ((**f).rec.band != band) continue;
        Rect w{};
        SUTILITIES_OFFRECT(rect->rectangle, w);
        if (Hits(**f, w, p)) topmost = index;
    }
    return topmost;
}

// Changes only the records and rectangles. The caller records the undo beforehand, marks the
// layout dirty and redraws.
void layouteditor::MoveSelection(Point offset) {
    SURectManagePtr rect = SGLOBALVARIABLES_SFIRSTRECT;
    for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f && rect; f = (**f).next, rect = rect->next) {
        if (!rect->selected) continue;
        TemplateRec& rec = (**f).rec;
        // The sum is formed as int and clamped, so a far move stops at the limit instead of
        // wrapping round in SmallInt.
        rec.top = SmallInt(std::clamp(rec.top + offset.v, -32767, 32767));
        rec.left = SmallInt(std::clamp(rec.left + offset.h, -32767, 32767));
        if (rec.kind >= kTemplateBox && rec.kind <= kTemplateLine) {
            Rect& r = rect->rectangle;
            r.top = rec.top;
            r.left = rec.left;
            r.bottom = SmallInt(std::clamp(r.bottom + offset.v, -32767, 32767));
            r.right = SmallInt(std::clamp(r.right + offset.h, -32767, 32767));
            // A shape keeps its bottom and right edges as text in label and valueText, so they
            // must be rewritten with the rectangle: a bottom of 200 moved by 15 is stored as
            // "215".
            rec.label = PStr<20>(std::to_string(r.bottom));
            rec.valueText = PStr<50>(std::to_string(r.right));
        } else {
            // Other fields store no extent; their rectangle is measured afresh from the moved
            // record.
            rect->rectangle = MeasureField(**f);
        }
    }
}

// Tracks the mouse with an XOR outline until the button is released. Axis 0 holds the move to one
// direction; any other value leaves it free. A result of (0, 0) means a plain click or a cancelled
// drag.
Point SUCONTENT_DRAGGREYRGN(const Rect& outlineStart, Point start, SmallInt axis) {
    WindowPtr window = SUTILITIES_GETCURWINDOW();
    Rect area{};
    GetWindowPortBounds(window, &area);
    SUCONTENT_GETWRECT(area);
    const SmallInt startV = SGLOBALVARIABLES_VSCROLL ? GetControlValue(SGLOBALVARIABLES_VSCROLL) : 0;
    const SmallInt startH = SGLOBALVARIABLES_HSCROLL ? GetControlValue(SGLOBALVARIABLES_HSCROLL) : 0;
    // Taken before any scrolling, because the same window point maps to another layout point
    // afterwards.
    Point startLayout{};
    SUTILITIES_ZOFFPOINT(start, startLayout);
    const int top = start.v - outlineStart.top, left = start.h - outlineStart.left;
    const int bottom = outlineStart.bottom - start.v, right = outlineStart.right - start.h;
    // Snaps the outline's top left corner, not the pointer. With a step of 10, an outline at 37
    // grabbed at 40 has left = 3; a mouse at 58 gives 55, cut to 50, so the pointer becomes 53 and
    // the outline starts at 50.
    auto snap = [&](Point p) {
        if (!SGLOBALVARIABLES_SNAPTOGRID || SGLOBALVARIABLES_HSNAP == 0 || SGLOBALVARIABLES_VSNAP == 0) return p;
        const int h = p.h - left, v = p.v - top;
        auto down = [](int x, int step) { return (x / step) * step; };  // truncating, as the grid rule says
        return Point{SmallInt(down(v, SGLOBALVARIABLES_VSNAP) + top), SmallInt(down(h, SGLOBALVARIABLES_HSNAP) + left)};
    };
    Rect outline = outlineStart;
    XorFrame(outline);
    bool drawn = true, cancelled = false, decided = false, horizontal = true;
    Point last = start;
    while (StillDown()) {
        Point mouse{};
        GetMouse(&mouse);
        if (mouse.h == last.h && mouse.v == last.v && !cancelled) continue;
        if (axis == 0) {
            // The first movement fixes the direction for the whole drag; if both coordinates
            // changed at once, horizontal wins.
            if (!decided && (mouse.h != start.h || mouse.v != start.v)) {
                horizontal = mouse.h != start.h;
                decided = true;
            }
            if (horizontal) mouse.v = start.v; else mouse.h = start.h;
        }
        // The outline must be off the screen before the window scrolls and is redrawn; otherwise
        // the next XOR would draw a stray frame instead of erasing one.
        if (drawn) XorFrame(outline);
        drawn = false;
        // Cancelling is not final: bringing the outline back inside the area makes the drag valid
        // again. Releasing while it is outside with no scrolling left moves nothing.
        cancelled = false;
        const Rect moved{SmallInt(mouse.v - top), SmallInt(mouse.h - left), SmallInt(mouse.v + bottom), SmallInt(mouse.h + right)};
        ControlHandle v = SGLOBALVARIABLES_VSCROLL, h = SGLOBALVARIABLES_HSCROLL;
        const bool page = SGLOBALVARIABLES_CURLOOKMODE == LookMode::Normal;
        bool outside = false;
        if (moved.bottom > area.bottom) {
            outside = true;
            if (page && v && GetControlMaximum(v) > 0 && GetControlValue(v) < GetControlMaximum(v)) {
                SUCONTENT_SCROLLTHETEXT(v, kPartPageDown);
                GetWindowPortBounds(window, &area);
                SUCONTENT_GETWRECT(area);
            } else {
                cancelled = true;
            }
        } else if (moved.top < area.top) {
            outside = true;
            if (page && v && GetControlMaximum(v) > 0 && GetControlValue(v) > GetControlMinimum(v))
                SUCONTENT_SCROLLTHETEXT(v, kPartPageUp);
            else
                cancelled = true;
        } else if (moved.right > area.right) {
            outside = true;
            if (h && GetControlMaximum(h) > 0 && GetControlValue(h) < GetControlMaximum(h))
                SUCONTENT_SCROLLTHETEXT2(h, kPartPageDown);
            else
                cancelled = true;
        } else if (moved.left < area.left) {
            outside = true;
            if (h && GetControlMaximum(h) > 0 && GetControlValue(h) > GetControlMinimum(h))
                SUCONTENT_SCROLLTHETEXT2(h, kPartPageUp);
            else
                cancelled = true;
        }
        mouse = snap(mouse);
        // The outline moves by the difference from the last position, so outline and last must
        // change together, even on passes where nothing is drawn.
        OffsetRect(&outline, SmallInt(mouse.h - last.h), SmallInt(mouse.v - last.v));
        last = mouse;
        if (!outside) {
            XorFrame(outline);
            drawn = true;
        }
    }
    if (drawn) XorFrame(outline);
    // Scrolling during the drag resets these bounds through SUCONTENT_DELESCROLL, so the final
    // outline is stored only now.
    SGLOBALVARIABLES_MAJORRECT = outline;
    if (cancelled || (last.h == start.h && last.v == start.v)) return Point{0, 0};
    last = snap(last);
    const SmallInt endV = SGLOBALVARIABLES_VSCROLL ? GetControlValue(SGLOBALVARIABLES_VSCROLL) : 0;
    const SmallInt endH = SGLOBALVARIABLES_HSCROLL ? GetControlValue(SGLOBALVARIABLES_HSCROLL) : 0;
    // Without scrolling, the window distance is also the layout distance. Otherwise both ends are
    // compared in layout coordinates, so that the scrolled distance counts too.
    if (endV == startV && endH == startH) return Point{SmallInt(last.v - start.v), SmallInt(last.h - start.h)};
    Point lastLayout{};
    SUTILITIES_ZOFFPOINT(last, lastLayout);
    return Point{SmallInt(lastLayout.v - startLayout.v), SmallInt(lastLayout.h - startLayout.h)};
}

// Selects the fields of the current band that the rubber band touches. Without Shift the old
// selection is replaced, in other bands too; with Shift fields are only added. A click without
// movement touches nothing, so without Shift it deselects everything.
void SUCONTENT_SELRECT(Point start, bool shift) {
    Point anchor{};
    SUTILITIES_ZOFFPOINT(start, anchor);
    Point last = start;
    Rect band{start.v, start.h, start.v, start.h};
    XorFrame(band);
    while (StillDown()) {
        Point mouse{};
        GetMouse(&mouse);
        if (mouse.h == last.h && mouse.v == last.v) continue;
        XorFrame(band);
        Point a{};
        SUTILITIES_OFFPOINT(anchor, a);
        band = Ordered(Rect{a.v, a.h, mouse.v, mouse.h});
        XorFrame(band);
        last = mouse;
    }
    XorFrame(band);
    Rect layoutBand{};
    const bool empty = last.h == start.h && last.v == start.v;
    if (!empty) SUTILITIES_ZOFFRECT(band, layoutBand);
    const SmallInt section = layouteditor::CurrentBand();
    SGLOBALVARIABLES_FIELDSELECTED = 0;
    int index = 1;
    SURectManagePtr rect = SGLOBALVARIABLES_SFIRSTRECT;
    for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f && rect; f = (**f).next, rect = rect->next, ++index) {
        Rect r = Ordered(rect->rectangle);
        // SectRect reports no overlap for an empty rectangle, so a flat line could never be
        // caught. Only the copy is widened, not the stored rectangle.
        if (r.right == r.left) r.right = SmallInt(r.right + 1);
        if (r.bottom == r.top) r.bottom = SmallInt(r.bottom + 1);
        Rect common{};
        const bool hit = !empty && (**f).rec.band == section && SectRect(&r, &layoutBand, &common);
        const bool was = rect->selected;
        rect->selected = shift ? (was || hit) : hit;
        Rect w{};
        SUTILITIES_OFFRECT(rect->rectangle, w);
        if (rect->selected) {
            SUTILITIES_DOTRECT(w, true);
            // Ends up as the index of the last selected field in the list, or 0 when there is
            // none.
            SGLOBALVARIABLES_FIELDSELECTED = SmallInt(index);
        } else if (was) {
            SUTILITIES_DOTRECT(w, false);
        }
    }
}

void SUCONTENT_CHECKCONTENT(Point where, const EventRecord& event) {
    // Any click gives up the previous undo, even one that only changes the selection.
    layouteditor::DiscardUndo();
    WindowPtr window = SUTILITIES_GETCURWINDOW();
    if (!window) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    const bool shift = (event.modifiers & shiftKey) != 0;
    if (!shift) {
        SURectManagePtr element = nullptr;
        TemplateHndl shape = nullptr;
        // Takes the global point, so it comes before the conversion to local coordinates. A resize
        // returns early and is not remembered as the first click of a double click.
        if (SUCONTENT_LITTLEBOX(element, shape, where)) {
            layouteditor::RecordUndo(kUndoResize);
            SUCONTENT_DODRAWING(event, element, shape);
            SetPort(saved);
            return;
        }
    }
    SGLOBALVARIABLES_SHIFTKEYDOWN = shift;
    Point local = where;
    GlobalToLocal(&local);
    const Point lastPoint = SGLOBALVARIABLES_THELASTPOINT;
    // The second click must come within twice the system's double-click time and close to the
    // first: after a click at 100, positions 95 to 104 count, in both directions.
    const bool twice = TickCount() < SGLOBALVARIABLES_THELASTTICKS + 2 * GetDblTime() && local.h >= lastPoint.h - 5 &&
                       local.h < lastPoint.h + 5 && local.v >= lastPoint.v - 5 && local.v < lastPoint.v + 5;
    SGLOBALVARIABLES_THELASTPOINT = local;
    SGLOBALVARIABLES_THELASTTICKS = UInt32(TickCount());
    // A quick click is hit-tested like a held one.
    const int hit = layouteditor::HitField(local);
    if (hit == 0) {
        SUCONTENT_SELRECT(local, shift);
    } else {
        TemplateHndl field = layouteditor::FieldAt(hit);
        SURectManagePtr rect = layouteditor::RectAt(hit);
        // Clicking a field that is already selected keeps the whole selection, so a group can be
        // dragged by any member. With Shift the flag waits until the release shows whether this
        // was a click or a drag.
        if (!rect->selected && !shift) layouteditor::DeselectAll();
        if (!shift) rect->selected = true;
        const SmallInt kind = (**field).rec.kind;
        if (twice && !(kind >= 200 && kind <= 209) && kind != kTemplatePicture) {
            // A double click edits the field in the dialog of its kind.
            if (kind == kTemplateFixedText || kind == kTemplateFixedText2) {
                SUTILITIES_EDITTHETEXT(field);
                rect->rectangle = layouteditor::MeasureField(**field);
            } else {
                // The field to edit is handed over in these two globals, so they must be set
                // before the dialog call.
                SGLOBALVARIABLES_STHETEMPLATE = field;
                SGLOBALVARIABLES_RECTFIELD = rect;
                kind >= 210 && kind <= 231 ? SDISKUTILS_ADDSPECIAL(true) : SDISKUTILS_ADDNORMAL(true);
            }
            SGLOBALVARIABLES_FIELDSELECTED = SmallInt(hit);
        } else {
            SUCONTENT_BUILDMAJORRECT();
            Rect outline = SGLOBALVARIABLES_MAJORRECT;
            if (outline.left > outline.right) {
                // Nothing selected yet (a Shift-drag): the clicked field's own outline.
                SUTILITIES_OFFRECT(rect->rectangle, outline);
                outline = Ordered(outline);
            }
            // Recorded before the drag because it is not yet known whether anything will move; a
            // zero offset discards it again.
            layouteditor::RecordUndo(kUndoMove);
            SGLOBALVARIABLES_FIELDSELECTED = 0;
            // Shift toggles the field on a plain click but locks the direction once the mouse
            // moves.
            const Point offset = SUCONTENT_DRAGGREYRGN(outline, local, shift ? 0 : 1);
            if (offset.h == 0 && offset.v == 0) {
                layouteditor::DiscardUndo();
                // Without Shift the field alone is selected; with Shift it is toggled.
                SUTILITIES_SELECTFIELD(rect);
                SGLOBALVARIABLES_FIELDSELECTED = SGLOBALVARIABLES_FIELDSELECTED == -999 ? 0 : SmallInt(hit);
            } else {
                // MoveSelection skips unselected fields, so a field dragged with Shift has to join
                // the selection first.
                if (shift && !rect->selected) rect->selected = true;
                SUTILITIES_SMAKEDIRTY();
                layouteditor::MoveSelection(offset);
                SGLOBALVARIABLES_FIELDSELECTED = SmallInt(hit);
            }
            const TemplateRec& hitRec = (**field).rec;
            SUTILITIES_SETFONTMENU(true, true, Str255(hitRec.fontName), hitRec.fontSize, uint8_t(hitRec.fontStyle));
        }
        SUTILITIES_ERASEWINDOW(window);
        SUTILITIES_UPDATESETUPWINDOW();
    }
    if (SGLOBALVARIABLES_FIELDSELECTED == -999) SGLOBALVARIABLES_FIELDSELECTED = 0;
    DrawControls(window);
    SetPort(saved);
}

void SUCONTENT_SDOCLEAR(WindowPtr) {
    // The undo copy must be taken while the fields are still in the list.
    layouteditor::RecordUndo(kUndoDelete);
    SUTILITIES_SDOHFCLEAR();
    SUTILITIES_ERASEWINDOW(SUTILITIES_GETCURWINDOW());
    SUTILITIES_UPDATESETUPWINDOW();
    SGLOBALVARIABLES_FIELDSELECTED = 0;
    // With no field selected, the font menu shows the editor's current font settings again instead
    // of those of a field.
    SUTILITIES_SETFONTMENU(true, true, Str255(SGLOBALVARIABLES_SFONTNAME), SGLOBALVARIABLES_SFONTSIZE,
                           SGLOBALVARIABLES_SFONTSTYLE);
}
