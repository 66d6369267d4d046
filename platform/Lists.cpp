#include "platform/Lists.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/Fonts.h"
#include "platform/ListWheel.h"
#include "platform/MacText.h"
#include "platform/WorkCounts.h"

namespace {

constexpr SmallInt kScrollBarWidth = 16;

struct ListsState {
    std::set<ListRec*> live;
    std::map<SmallInt, ListDefUPP> definitions;
    std::map<ControlRecord*, ListRec*> boxes;       // list box control -> its list
    std::map<ControlRecord*, bool> doubleClicked;   // list box control -> its last click was a double click
    // list -> the index of its cells before which none is selected (none
    // kept: 0), so that a search for the selection starts there instead of
    // at the list's first cell: a pass that moves the selection down a list
    // of every employee then looks at a cell or two for each, not at every
    // cell above it.
    std::unordered_map<const ListRec*, std::size_t> noneSelectedBefore;
    // list -> where its cells' data start, each the sum of the lengths of
    // the cells before it, summed once up to the highest cell asked about
    // and kept until a cell at or before one of them changes, so that
    // drawing or selecting a cell far down a list of every employee does not
    // add up every cell above it again.
    std::unordered_map<const ListRec*, std::vector<long>> dataStarts;
};

ListsState& St() {
    static ListsState s;
    return s;
}

bool InList(Cell c, const ListRec* list) {
    return list && c.v >= 0 && c.h >= 0 && c.v < list->dataBounds.bottom && c.h < list->dataBounds.right;
}

std::size_t IndexOf(Cell c, const ListRec* list) {
    return std::size_t(c.v) * std::size_t(list->dataBounds.right) + std::size_t(c.h);
}

Cell CellOfIndex(const ListRec& l, std::size_t i) {
    const std::size_t cols = std::size_t(std::max<SmallInt>(1, l.dataBounds.right));
    return Cell{SmallInt(i / cols), SmallInt(i % cols)};
}

bool Selected(const ListRec* list, Cell c) { return InList(c, list) && list->selected[IndexOf(c, list)]; }

std::size_t NoneSelectedBefore(const ListRec& l) {
    const auto& kept = St().noneSelectedBefore;
    const auto it = kept.find(&l);
    return it == kept.end() ? 0 : it->second;
}
// A cell at index i may now be selected, or every cell may have moved.
void MaySelectFrom(const ListRec& l, std::size_t i) {
    auto& kept = St().noneSelectedBefore;
    if (const auto it = kept.find(&l); it != kept.end() && i < it->second) it->second = i;
}

// The data of the cell at index i may have changed, or every cell from i on
// may have moved: where the data of the cells after it start is summed
// again when next asked.
void CellsChangedFrom(const ListRec& l, std::size_t i) {
    auto& kept = St().dataStarts;
    if (const auto it = kept.find(&l); it != kept.end() && it->second.size() > i + 1) it->second.resize(i + 1);
}

// Rebuilds the cell grid with new dimensions, keeping cell (h, v) of the new
// grid from cell (mapH(h), mapV(v)) of the old one (or empty when -1).
template <typename MapRow, typename MapCol>
void Regrid(ListHandle list, SmallInt rows, SmallInt cols, MapRow mapRow, MapCol mapCol) {
    std::vector<std::string> cells(std::size_t(rows) * std::size_t(cols));
    std::vector<bool> sel(cells.size(), false);
    for (SmallInt v = 0; v < rows; ++v) {
        for (SmallInt h = 0; h < cols; ++h) {
            int ov = mapRow(v), oh = mapCol(h);
            if (ov < 0 || oh < 0) continue;
            std::size_t from = std::size_t(ov) * std::size_t(list->dataBounds.right) + std::size_t(oh);
            std::size_t to = std::size_t(v) * std::size_t(cols) + std::size_t(h);
            cells[to] = std::move(list->cells[from]);
            sel[to] = list->selected[from];
        }
    }
    list->cells = std::move(cells);
    list->selected = std::move(sel);
    MaySelectFrom(*list, 0);
    CellsChangedFrom(*list, 0);
    list->dataBounds.bottom = rows;
    list->dataBounds.right = cols;
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

SmallInt ViewWidth(const ListRec& l) { return SmallInt(std::max(0, l.rView.right - l.rView.left)); }
SmallInt ViewHeight(const ListRec& l) { return SmallInt(std::max(0, l.rView.bottom - l.rView.top)); }

// Rows (columns) that fit wholly in the view, at least one.
SmallInt FullRows(const ListRec& l) {
    return l.cellSize.v > 0 ? SmallInt(std::max(1, ViewHeight(l) / l.cellSize.v)) : SmallInt(1);
}
SmallInt FullCols(const ListRec& l) {
    return l.cellSize.h > 0 ? SmallInt(std::max(1, ViewWidth(l) / l.cellSize.h)) : SmallInt(1);
}
SmallInt MaxTop(const ListRec& l) { return SmallInt(std::max(0, l.dataBounds.bottom - FullRows(l))); }
SmallInt MaxLeft(const ListRec& l) { return SmallInt(std::max(0, l.dataBounds.right - FullCols(l))); }

// The visible rectangle from its top-left, after a change of view, cell size or data.
void Recompute(ListRec& l) {
    l.visible.top = std::clamp<SmallInt>(l.visible.top, 0, MaxTop(l));
    l.visible.left = std::clamp<SmallInt>(l.visible.left, 0, MaxLeft(l));
    const int rowsIn = l.cellSize.v > 0 ? (ViewHeight(l) + l.cellSize.v - 1) / l.cellSize.v : 0;
    const int colsIn = l.cellSize.h > 0 ? (ViewWidth(l) + l.cellSize.h - 1) / l.cellSize.h : 0;
    l.visible.bottom = SmallInt(std::min(32767, l.visible.top + rowsIn));
    l.visible.right = SmallInt(std::min(32767, l.visible.left + colsIn));
}

Rect CellRectOf(const ListRec& l, Cell c) {
    Rect r;
    r.left = SmallInt(l.rView.left + (c.h - l.visible.left) * l.cellSize.h);
    r.top = SmallInt(l.rView.top + (c.v - l.visible.top) * l.cellSize.v);
    r.right = SmallInt(r.left + l.cellSize.h);
    r.bottom = SmallInt(r.top + l.cellSize.v);
    return r;
}

bool InView(const ListRec& l, Cell c) {
    return c.v >= l.visible.top && c.v < l.visible.bottom && c.h >= l.visible.left && c.h < l.visible.right;
}

// The cell under a local point (may lie outside the data).
Cell CellAt(const ListRec& l, Point pt) {
    Cell c;
    const int dv = pt.v - l.rView.top, dh = pt.h - l.rView.left;
    c.v = SmallInt(l.visible.top + (l.cellSize.v > 0 ? (dv >= 0 ? dv / l.cellSize.v : -1) : 0));
    c.h = SmallInt(l.visible.left + (l.cellSize.h > 0 ? (dh >= 0 ? dh / l.cellSize.h : -1) : 0));
    return c;
}

Rect VScrollRect(const ListRec& l) {
    Rect r{SmallInt(l.rView.top - 1), SmallInt(l.rView.right - 1), SmallInt(l.rView.bottom + 1),
           SmallInt(l.rView.right - 1 + kScrollBarWidth)};
    if (l.hasGrow && !l.hScroll) r.bottom = SmallInt(r.bottom - (kScrollBarWidth - 1));
    return r;
}

Rect HScrollRect(const ListRec& l) {
    Rect r{SmallInt(l.rView.bottom - 1), SmallInt(l.rView.left - 1), SmallInt(l.rView.bottom - 1 + kScrollBarWidth),
           SmallInt(l.rView.right + 1)};
    if (l.hasGrow && !l.vScroll) r.right = SmallInt(r.right - (kScrollBarWidth - 1));
    return r;
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

// Whether the list has a port that still exists.
bool CanDraw(const ListRec& l) {
    if (!l.port) return false;
    if (l.window && !IsValidWindowPtr(l.window)) return false;
    if (l.ownerControl && !IsControlVisible(l.ownerControl)) return false;
    return true;
}

// The part of the view that cells may paint: the view less the edge of a
// shown scroll bar where the bar's rectangle reaches into it (a list box's
// bar stands on the view's last column and row), so that drawing a cell or
// erasing below the last one never wipes the bar's edge.
Rect PaintableView(const ListRec& l) {
    Rect r = l.rView;
    const auto shown = [](ControlHandle bar) { return bar && *bar && IsControlVisible(bar); };
    if (shown(l.vScroll)) r.right = std::min(r.right, (*l.vScroll)->contrlRect.left);
    if (shown(l.hScroll)) r.bottom = std::min(r.bottom, (*l.hScroll)->contrlRect.top);
    return r;
}

// Sets the list's port and clips to a rectangle within the view (and the
// old clip); puts everything back when it ends.
struct ListPortScope {
    GrafPtr save = nullptr;
    RgnHandle clip = nullptr;
    ListPortScope(const ListRec& l, const Rect& within) {
        GetPort(&save);
        SetPort(l.port);
        clip = NewRgn();
        GetClip(clip);
        Rect r;
        const Rect paintable = PaintableView(l);
        if (!SectRect(&within, &paintable, &r)) r = Rect{0, 0, 0, 0};
        RgnHandle area = NewRgn();
        RectRgn(area, &r);
        SectRgn(clip, area, area);
        SetClip(area);
        DisposeRgn(area);
    }
    ~ListPortScope() {
        SetClip(clip);
        DisposeRgn(clip);
        SetPort(save);
    }
    ListPortScope(const ListPortScope&) = delete;
    ListPortScope& operator=(const ListPortScope&) = delete;
};

// Where the data of a cell start: the lengths of the cells before it
// summed (at most 32,767).
SmallInt DataOffset(const ListRec& l, Cell c) {
    const std::size_t end = std::min(IndexOf(c, &l), l.cells.size());
    std::vector<long>& starts = St().dataStarts[&l];
    if (starts.empty()) starts.push_back(0);
    long looked = 0;
    for (std::size_t i = starts.size() - 1; i < end; ++i, ++looked) starts.push_back(starts.back() + long(l.cells[i].size()));
    platform::CountListSteps(looked);
    return SmallInt(std::min(starts[end], 32767L));
}

// The standard text definition.
void StandardDef(SmallInt message, bool selected, Rect* r, Cell cell, SmallInt, SmallInt, ListHandle list) {
    switch (message) {
    case lInitMsg: {
        GrafPtr p = list->port ? list->port : GetQDGlobalsThePort();
        const FontInfo fi = platform::FontInfoIn(p->txFont, p->txSize, p->txFace);
        if (list->indent.h == 0 && list->indent.v == 0) list->indent = Point{fi.ascent, 5};
        break;
    }
    case lDrawMsg: {
        EraseRect(r);
        const std::string& s = list->cells[IndexOf(cell, list)];
        MoveTo(SmallInt(r->left + list->indent.h), SmallInt(r->top + list->indent.v));
        platform::DrawMacRoman(s);
        if (selected) InvertRect(r);
        break;
    }
    case lHiliteMsg: InvertRect(r); break;
    default: break;
    }
}

void Call(ListRec& l, SmallInt message, bool selected, Rect* r, Cell cell) {
    SmallInt offset = 0, len = 0;
    if (InList(cell, &l)) {
        offset = DataOffset(l, cell);
        len = SmallInt(std::min<std::size_t>(l.cells[IndexOf(cell, &l)].size(), 32767));
    }
    if (l.listDefProc)
        l.listDefProc(message, selected, r, cell, offset, len, &l);
    else
        StandardDef(message, selected, r, cell, offset, len, &l);
}

// Draws one cell in view (drawing mode not looked at).
void DrawCell(ListRec& l, Cell c) {
    if (!CanDraw(l) || !InList(c, &l) || !InView(l, c)) return;
    Rect r = CellRectOf(l, c);
    ListPortScope ps(l, r);
    Call(l, lDrawMsg, l.lActive && Selected(&l, c), &r, c);
}

// Tells the definition that a cell in view changed its selected state. With
// drawing off the cell is left to the window's next update, so that the
// window shows the selection the list holds once it is drawn.
void HiliteCell(ListRec& l, Cell c) {
    if (!l.lActive || !CanDraw(l) || !InList(c, &l) || !InView(l, c)) return;
    Rect r = CellRectOf(l, c);
    if (!l.drawIt) {
        if (l.window && l.port == GetWindowPort(l.window)) InvalWindowRect(l.window, &r);
        return;
    }
    ListPortScope ps(l, r);
    Call(l, lHiliteMsg, Selected(&l, c), &r, c);
}

void SetSelected(ListRec& l, Cell c, bool on) {
    if (!InList(c, &l)) return;
    const std::size_t i = IndexOf(c, &l);
    if (l.selected[i] == on) return;
    l.selected[i] = on;
    if (on) MaySelectFrom(l, i);
    HiliteCell(l, c);
}

void DrawScrollBars(ListRec& l) {
    if (!CanDraw(l)) return;
    if (l.vScroll) Draw1Control(l.vScroll);
    if (l.hScroll) Draw1Control(l.hScroll);
}

// Draws every cell in view that meets rgn (nil: all), erasing the part of
// the view that no cell covers.
void DrawAll(ListRec& l, RgnHandle rgn) {
    if (!CanDraw(l)) return;
    {
        ListPortScope ps(l, l.rView);
        Rect covered{l.rView.top, l.rView.left, l.rView.top, l.rView.left};
        const SmallInt lastRow = std::min(l.visible.bottom, l.dataBounds.bottom);
        const SmallInt lastCol = std::min(l.visible.right, l.dataBounds.right);
        if (lastRow > l.visible.top && lastCol > l.visible.left) {
            covered.bottom = std::min<SmallInt>(l.rView.bottom, CellRectOf(l, Cell{SmallInt(lastRow - 1), 0}).bottom);
            covered.right = std::min<SmallInt>(l.rView.right, CellRectOf(l, Cell{0, SmallInt(lastCol - 1)}).right);
        }
        if (covered.bottom < l.rView.bottom) {
            Rect below{covered.bottom, l.rView.left, l.rView.bottom, l.rView.right};
            EraseRect(&below);
        }
        if (covered.right < l.rView.right) {
            Rect right{l.rView.top, covered.right, covered.bottom, l.rView.right};
            EraseRect(&right);
        }
    }
    for (SmallInt v = l.visible.top; v < l.visible.bottom && v < l.dataBounds.bottom; ++v) {
        for (SmallInt h = l.visible.left; h < l.visible.right && h < l.dataBounds.right; ++h) {
            const Cell c{v, h};
            if (rgn) {
                Rect r = CellRectOf(l, c);
                if (!RectInRgn(&r, rgn)) continue;
            }
            DrawCell(l, c);
        }
    }
}

void SyncScrollBars(ListRec& l) {
    if (l.vScroll) {
        SetControlMaximum(l.vScroll, MaxTop(l));
        SetControlValue(l.vScroll, l.visible.top);
    }
    if (l.hScroll) {
        SetControlMaximum(l.hScroll, MaxLeft(l));
        SetControlValue(l.hScroll, l.visible.left);
    }
}

// After a change of the data: the view, the scroll bars and (drawing on) the cells.
void Changed(ListRec& l) {
    Recompute(l);
    if (l.drawIt) {
        SyncScrollBars(l);
        DrawAll(l, nullptr);
    } else {
        // The scroll bars are kept in step without drawing.
        if (l.vScroll) {
            (*l.vScroll)->contrlMax = MaxTop(l);
            (*l.vScroll)->contrlValue = l.visible.top;
        }
        if (l.hScroll) {
            (*l.hScroll)->contrlMax = MaxLeft(l);
            (*l.hScroll)->contrlValue = l.visible.left;
        }
    }
}

// Scrolls to a new top-left (clamped); true when it moved.
bool ScrollTo(ListRec& l, SmallInt top, SmallInt left) {
    top = std::clamp<SmallInt>(top, 0, MaxTop(l));
    left = std::clamp<SmallInt>(left, 0, MaxLeft(l));
    if (top == l.visible.top && left == l.visible.left) return false;
    l.visible.top = top;
    l.visible.left = left;
    Changed(l);
    return true;
}

// ---------------------------------------------------------------------------
// Scroll bars
// ---------------------------------------------------------------------------

ListRec* ListOfScrollBar(ControlHandle c) {
    for (ListRec* l : St().live)
        if (l->vScroll == c || l->hScroll == c) return l;
    return nullptr;
}

void ScrollAction(ControlHandle c, ControlPartCode part) {
    ListRec* l = ListOfScrollBar(c);
    if (!l) return;
    const bool vert = c == l->vScroll;
    const SmallInt page = SmallInt(std::max(1, (vert ? FullRows(*l) : FullCols(*l)) - 1));
    SmallInt delta = 0;
    switch (part) {
    case kControlUpButtonPart: delta = -1; break;
    case kControlDownButtonPart: delta = 1; break;
    case kControlPageUpPart: delta = SmallInt(-page); break;
    case kControlPageDownPart: delta = page; break;
    case kControlIndicatorPart: {
        // The thumb: the bar's value is where the list goes.
        const SmallInt v = GetControlValue(c);
        if (vert)
            ScrollTo(*l, v, l->visible.left);
        else
            ScrollTo(*l, l->visible.top, v);
        return;
    }
    default: return;
    }
    if (vert)
        ScrollTo(*l, SmallInt(l->visible.top + delta), l->visible.left);
    else
        ScrollTo(*l, l->visible.top, SmallInt(l->visible.left + delta));
}

ControlHandle NewScrollBar(ListRec& l, const Rect& r, bool vertical) {
    ControlHandle c = NewControl(l.window, &r, Str255(), true, 0, 0, vertical ? MaxTop(l) : MaxLeft(l),
                                 scrollBarProc, 0);
    return c;
}

// ---------------------------------------------------------------------------
// Clicks
// ---------------------------------------------------------------------------

// A character compared ignoring case and diacritical marks.
uint8_t Folded(uint8_t c) { return MacRomanStripDiacritic(MacRomanUpper(c)); }

bool Before(Cell a, Cell b) { return a.v < b.v || (a.v == b.v && a.h < b.h); }

// Cells of the rectangle spanned by two cells.
template <typename F>
void ForRange(Cell a, Cell b, F f) {
    const SmallInt top = std::min(a.v, b.v), bottom = std::max(a.v, b.v);
    const SmallInt left = std::min(a.h, b.h), right = std::max(a.h, b.h);
    for (SmallInt v = top; v <= bottom; ++v)
        for (SmallInt h = left; h <= right; ++h) f(Cell{v, h});
}

bool Selectable(const ListRec& l, Cell c) {
    if (!InList(c, &l)) return false;
    if ((l.selFlags & lNoNilHilite) && l.cells[IndexOf(c, &l)].empty()) return false;
    return true;
}

void SetIfSelectable(ListRec& l, Cell c, bool on) {
    if (!on || Selectable(l, c)) SetSelected(l, c, on);
}

void DeselectAllBut(ListRec& l, Cell keep) {
    for (SmallInt v = 0; v < l.dataBounds.bottom; ++v)
        for (SmallInt h = 0; h < l.dataBounds.right; ++h) {
            const Cell c{v, h};
            if (!(c.v == keep.v && c.h == keep.h)) SetSelected(l, c, false);
        }
}

// What a click does while the mouse moves over the cells.
struct ClickState {
    enum class Mode { Single, Toggle, Range, Path } mode = Mode::Single;
    Cell anchor{-1, -1};
    Cell current{-1, -1};
    bool sense = true;
    std::vector<bool> before;  // the selection when the click began (Range, Path)
};

void RestoreFromBefore(ListRec& l, const ClickState& cs, Cell c) {
    if (InList(c, &l)) SetSelected(l, c, cs.before[IndexOf(c, &l)]);
}

// Applies the click to the cell under the mouse.
void Track(ListRec& l, ClickState& cs, Cell c) {
    if (!InList(c, &l)) return;
    if (c.v == cs.current.v && c.h == cs.current.h) return;
    const Cell previous = cs.current;
    cs.current = c;
    switch (cs.mode) {
    case ClickState::Mode::Single:
        DeselectAllBut(l, c);
        SetIfSelectable(l, c, true);
        break;
    case ClickState::Mode::Toggle:
    case ClickState::Mode::Path: SetIfSelectable(l, c, cs.sense); break;
    case ClickState::Mode::Range: {
        // Cells of the old rectangle that leave it go back to how they were.
        if (InList(previous, &l)) {
            ForRange(cs.anchor, previous, [&](Cell x) {
                const bool inNew = x.v >= std::min(cs.anchor.v, c.v) && x.v <= std::max(cs.anchor.v, c.v) &&
                                   x.h >= std::min(cs.anchor.h, c.h) && x.h <= std::max(cs.anchor.h, c.h);
                if (!inNew) RestoreFromBefore(l, cs, x);
            });
        }
        ForRange(cs.anchor, c, [&](Cell x) { SetIfSelectable(l, x, cs.sense); });
        break;
    }
    }
}

bool ClickInScrollBar(ListRec& l, ControlHandle bar, Point pt) {
    if (!bar) return false;
    Rect r;
    GetControlBounds(bar, &r);
    if (!PtInRect(pt, &r)) return false;
    if (TestControl(bar, pt) != kControlNoPart)
        TrackControl(bar, pt, ScrollAction);
    else
        platform::TakeQueuedEvent(mUpMask, nullptr);
    (void)l;
    return true;
}

// Follows a click in the view; the double-click answer.
bool ClickInView(ListRec& l, Point pt, EventModifiers modifiers) {
    const Cell cell = CellAt(l, pt);
    const long now = long(TickCount());
    const bool inData = InList(cell, &l);
    const bool dbl = inData && cell.v == l.lastClick.v && cell.h == l.lastClick.h &&
                     now - l.clikTime <= long(GetDblTime());
    l.clikTime = now;
    l.clikLoc = pt;
    l.mouseLoc = pt;
    bool shift = (modifiers & shiftKey) != 0;
    bool cmd = (modifiers & cmdKey) != 0;
    if (l.selFlags & lOnlyOne) shift = cmd = false;
    if (l.selFlags & lNoDisjoint) cmd = false;

    ClickState cs;
    cs.before = l.selected;
    if (!inData) {
        if (!shift && !cmd) DeselectAllBut(l, Cell{-1, -1});
        cs.mode = ClickState::Mode::Single;
    } else if (cmd) {
        cs.mode = ClickState::Mode::Toggle;
        cs.sense = !Selected(&l, cell);
    } else if (shift) {
        cs.mode = (l.selFlags & lNoRect) ? ClickState::Mode::Path : ClickState::Mode::Range;
        cs.sense = (l.selFlags & lUseSense) ? !Selected(&l, cell) : true;
        if (l.selFlags & lNoExtend) {
            DeselectAllBut(l, Cell{-1, -1});
            cs.before.assign(cs.before.size(), false);
            cs.anchor = cell;
        } else {
            // From the first selected cell, or the last one when the click is before it.
            Cell first{0, 0}, last{-1, -1};
            bool any = LGetSelect(true, &first, &l);
            if (any) {
                Cell c = first;
                last = first;
                while (true) {
                    if (!LNextCell(true, true, &c, &l)) break;
                    if (!LGetSelect(true, &c, &l)) break;
                    last = c;
                }
                cs.anchor = Before(cell, first) ? last : first;
            } else {
                cs.anchor = cell;
            }
        }
    } else if ((l.selFlags & lExtendDrag) && !(l.selFlags & lOnlyOne)) {
        DeselectAllBut(l, Cell{-1, -1});
        cs.before.assign(cs.before.size(), false);
        cs.anchor = cell;
        cs.mode = (l.selFlags & lNoRect) ? ClickState::Mode::Path : ClickState::Mode::Range;
    } else {
        cs.mode = ClickState::Mode::Single;
    }
    Track(l, cs, cell);

    // Follow the mouse while the button is held, scrolling at the edges.
    GrafPtr save;
    GetPort(&save);
    if (l.port) SetPort(l.port);
    while (StillDown()) {
        Point m;
        GetMouse(&m);
        l.mouseLoc = m;
        if (l.lClickLoop && !l.lClickLoop()) break;
        SmallInt dv = 0, dh = 0;
        if (l.listFlags & lDoVAutoscroll) {
            if (m.v < l.rView.top) dv = -1;
            if (m.v >= l.rView.bottom) dv = 1;
        }
        if (l.listFlags & lDoHAutoscroll) {
            if (m.h < l.rView.left) dh = -1;
            if (m.h >= l.rView.right) dh = 1;
        }
        if (dv || dh) ScrollTo(l, SmallInt(l.visible.top + dv), SmallInt(l.visible.left + dh));
        Point inside{std::clamp<SmallInt>(m.v, l.rView.top, SmallInt(l.rView.bottom - 1)),
                     std::clamp<SmallInt>(m.h, l.rView.left, SmallInt(l.rView.right - 1))};
        if (inData && cs.mode != ClickState::Mode::Single)
            Track(l, cs, CellAt(l, inside));
        else if (inData && PtInRect(m, &l.rView))
            Track(l, cs, CellAt(l, m));
    }
    EventRecord up;
    if (platform::TakeQueuedEvent(mUpMask, &up)) {
        Point p = up.where;
        GlobalToLocal(&p);
        l.mouseLoc = p;
        if (inData && PtInRect(p, &l.rView)) Track(l, cs, CellAt(l, p));
    }
    SetPort(save);
    l.lastClick = inData ? (InList(cs.current, &l) ? cs.current : cell) : Cell{-1, -1};
    return dbl && cs.current.v == cell.v && cs.current.h == cell.h;
}

// The view and scroll bars of a list box from its control's rectangle.
void FitToControl(ListRec& l) {
    if (!l.ownerControl) return;
    const Rect b = (*l.ownerControl)->contrlRect;
    Rect view = b;
    if (l.vScroll || l.hasGrow) view.right = SmallInt(view.right - (kScrollBarWidth - 1));
    if (l.hScroll) view.bottom = SmallInt(view.bottom - (kScrollBarWidth - 1));
    if (EqualRect(&view, &l.rView)) return;
    l.rView = view;
    Recompute(l);
    if (l.vScroll) {
        const Rect r = VScrollRect(l);
        SetControlBounds(l.vScroll, &r);
    }
    if (l.hScroll) {
        const Rect r = HScrollRect(l);
        SetControlBounds(l.hScroll, &r);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Making and disposing of lists
// ---------------------------------------------------------------------------

ListHandle LNewSimple(SmallInt rows, SmallInt cols) {
    auto* l = new ListRec;
    rows = std::max<SmallInt>(rows, 0);
    cols = std::max<SmallInt>(cols, 0);
    l->dataBounds = Rect{0, 0, rows, cols};
    l->cells.assign(std::size_t(rows) * std::size_t(cols), std::string());
    l->selected.assign(l->cells.size(), false);
    St().live.insert(l);
    St().noneSelectedBefore.erase(l);
    St().dataStarts.erase(l);
    return l;
}

OSStatus CreateCustomList(const Rect* rView, const ListBounds* dataBounds, Point cellSize, const ListDefSpec* theSpec,
                          WindowPtr theWindow, bool drawIt, bool hasGrow, bool scrollHoriz, bool scrollVert,
                          ListHandle* outList) {
    if (outList) *outList = nullptr;
    if (!rView || !theWindow || !outList || EmptyRect(rView)) return paramErr;
    const SmallInt rows = dataBounds ? SmallInt(std::max(0, dataBounds->bottom - dataBounds->top)) : SmallInt(0);
    const SmallInt cols = dataBounds ? SmallInt(std::max(0, dataBounds->right - dataBounds->left)) : SmallInt(0);
    ListHandle l = LNewSimple(rows, cols);
    l->rView = *rView;
    l->window = theWindow;
    l->port = GetWindowPort(theWindow);
    l->hasGrow = hasGrow;
    l->drawIt = drawIt;
    if (theSpec && theSpec->defType == kListDefUserProcType) l->listDefProc = theSpec->u.userProc;
    const FontInfo fi = platform::FontInfoIn(l->port->txFont, l->port->txSize, l->port->txFace);
    l->cellSize.v = cellSize.v > 0 ? cellSize.v : SmallInt(std::max(1, fi.ascent + fi.descent + fi.leading));
    l->cellSize.h = cellSize.h > 0 ? cellSize.h : SmallInt(std::max(1, ViewWidth(*l) / std::max<int>(1, cols)));
    l->listFlags = SignedByte((scrollVert ? lDoVAutoscroll : 0) | (scrollHoriz ? lDoHAutoscroll : 0));
    Recompute(*l);
    // Each scroll bar's length depends on whether the other one exists, so
    // both are marked as coming before either rectangle is worked out.
    if (scrollVert) l->vScroll = reinterpret_cast<ControlHandle>(1);
    if (scrollHoriz) l->hScroll = reinterpret_cast<ControlHandle>(1);
    const Rect vr = VScrollRect(*l), hr = HScrollRect(*l);
    l->vScroll = scrollVert ? NewScrollBar(*l, vr, true) : nullptr;
    l->hScroll = scrollHoriz ? NewScrollBar(*l, hr, false) : nullptr;
    Rect r = l->rView;
    {
        GrafPtr save;
        GetPort(&save);
        SetPort(l->port);
        Call(*l, lInitMsg, false, &r, Cell{0, 0});
        SetPort(save);
    }
    if (l->drawIt) DrawAll(*l, nullptr);
    *outList = l;
    return noErr;
}

ListHandle LNew(const Rect* rView, const ListBounds* dataBounds, Point cSize, SmallInt theProc, WindowPtr theWindow,
                bool drawIt, bool hasGrow, bool scrollHoriz, bool scrollVert) {
    ListDefSpec spec;
    spec.defType = kListDefStandardTextType;
    if (theProc != 0) {
        auto it = St().definitions.find(theProc);
        if (it != St().definitions.end()) {
            spec.defType = kListDefUserProcType;
            spec.u.userProc = it->second;
        }
    }
    ListHandle l = nullptr;
    CreateCustomList(rView, dataBounds, cSize, &spec, theWindow, drawIt, hasGrow, scrollHoriz, scrollVert, &l);
    return l;
}

OSStatus RegisterListDefinition(SmallInt listDefID, const ListDefSpec* listDef) {
    if (!listDef || listDef->defType != kListDefUserProcType || !listDef->u.userProc) return paramErr;
    St().definitions[listDefID] = listDef->u.userProc;
    return noErr;
}

void LDispose(ListHandle list) {
    if (!list || !St().live.count(list)) return;
    if (list->port && (!list->window || IsValidWindowPtr(list->window))) {
        GrafPtr save;
        GetPort(&save);
        SetPort(list->port);
        Rect r = list->rView;
        Call(*list, lCloseMsg, false, &r, Cell{0, 0});
        SetPort(save);
    }
    St().live.erase(list);
    St().noneSelectedBefore.erase(list);
    St().dataStarts.erase(list);
    ControlHandle v = list->vScroll, h = list->hScroll;
    list->vScroll = list->hScroll = nullptr;
    if (v) DisposeControl(v);
    if (h) DisposeControl(h);
    if (list->ownerControl) {
        St().boxes.erase(*list->ownerControl);
        St().doubleClicked.erase(*list->ownerControl);
    }
    delete list;
}

// ---------------------------------------------------------------------------
// Rows, columns and cells
// ---------------------------------------------------------------------------

SmallInt LRowCount(ListHandle list) { return list ? list->dataBounds.bottom : 0; }
SmallInt LColumnCount(ListHandle list) { return list ? list->dataBounds.right : 0; }

SmallInt LAddRow(SmallInt count, SmallInt rowNum, ListHandle list) {
    if (!list) return 0;
    const SmallInt rows = list->dataBounds.bottom;
    const SmallInt at = std::clamp<SmallInt>(rowNum, 0, rows);
    if (count <= 0) return at;
    count = SmallInt(std::min<int>(count, 32767 - rows));
    // Rows are runs of the row-major cell array.
    const std::size_t cols = std::size_t(list->dataBounds.right);
    const std::size_t from = std::size_t(at) * cols, n = std::size_t(count) * cols;
    list->cells.insert(list->cells.begin() + std::ptrdiff_t(from), n, std::string());
    list->selected.insert(list->selected.begin() + std::ptrdiff_t(from), n, false);
    CellsChangedFrom(*list, from);
    list->dataBounds.bottom = SmallInt(rows + count);
    Changed(*list);
    return at;
}

void LDelRow(SmallInt count, SmallInt rowNum, ListHandle list) {
    if (!list) return;
    const SmallInt rows = list->dataBounds.bottom;
    if (count == 0) {
        rowNum = 0;
        count = rows;
    }
    if (rowNum < 0 || rowNum >= rows || count <= 0) return;
    count = std::min<SmallInt>(count, SmallInt(rows - rowNum));
    const std::size_t cols = std::size_t(list->dataBounds.right);
    const auto from = std::ptrdiff_t(std::size_t(rowNum) * cols);
    const auto to = std::ptrdiff_t(std::size_t(rowNum + count) * cols);
    list->cells.erase(list->cells.begin() + from, list->cells.begin() + to);
    list->selected.erase(list->selected.begin() + from, list->selected.begin() + to);
    MaySelectFrom(*list, std::size_t(from));  // (the cells after those taken out move up)
    CellsChangedFrom(*list, std::size_t(from));
    list->dataBounds.bottom = SmallInt(rows - count);
    Changed(*list);
}

SmallInt LAddColumn(SmallInt count, SmallInt colNum, ListHandle list) {
    if (!list) return 0;
    SmallInt cols = list->dataBounds.right;
    SmallInt at = std::clamp<SmallInt>(colNum, 0, cols);
    if (count <= 0) return at;
    count = SmallInt(std::min<int>(count, 32767 - cols));
    Regrid(
        list, list->dataBounds.bottom, SmallInt(cols + count), [](SmallInt v) { return int(v); },
        [&](SmallInt h) { return h < at ? h : (h < at + count ? -1 : h - count); });
    Changed(*list);
    return at;
}

void LDelColumn(SmallInt count, SmallInt colNum, ListHandle list) {
    if (!list) return;
    SmallInt cols = list->dataBounds.right;
    if (count == 0) {
        colNum = 0;
        count = cols;
    }
    if (colNum < 0 || colNum >= cols || count <= 0) return;
    count = std::min<SmallInt>(count, SmallInt(cols - colNum));
    Regrid(
        list, list->dataBounds.bottom, SmallInt(cols - count), [](SmallInt v) { return int(v); },
        [&](SmallInt h) { return h < colNum ? h : h + count; });
    Changed(*list);
}

void LSetCell(const void* data, SmallInt dataLen, Cell cell, ListHandle list) {
    if (!InList(cell, list)) return;
    std::size_t n = dataLen > 0 && data ? std::size_t(dataLen) : 0;
    list->cells[IndexOf(cell, list)].assign(static_cast<const char*>(data), n);
    CellsChangedFrom(*list, IndexOf(cell, list));
    if (list->drawIt) DrawCell(*list, cell);
}

void LGetCell(void* data, SmallInt* dataLen, Cell cell, ListHandle list) {
    if (!dataLen) return;
    if (!InList(cell, list) || !data || *dataLen <= 0) {
        *dataLen = 0;
        return;
    }
    const std::string& s = list->cells[IndexOf(cell, list)];
    std::size_t n = std::min<std::size_t>(s.size(), std::size_t(*dataLen));
    std::memcpy(data, s.data(), n);
    *dataLen = SmallInt(n);
}

void LAddToCell(const void* data, SmallInt dataLen, Cell cell, ListHandle list) {
    if (!InList(cell, list) || !data || dataLen <= 0) return;
    list->cells[IndexOf(cell, list)].append(static_cast<const char*>(data), std::size_t(dataLen));
    CellsChangedFrom(*list, IndexOf(cell, list));
    if (list->drawIt) DrawCell(*list, cell);
}

void LClrCell(Cell cell, ListHandle list) { LSetCell(nullptr, 0, cell, list); }

void LGetCellDataLocation(SmallInt* offset, SmallInt* len, Cell cell, ListHandle list) {
    if (!InList(cell, list)) {
        if (offset) *offset = -1;
        if (len) *len = 0;
        return;
    }
    if (offset) *offset = DataOffset(*list, cell);
    if (len) *len = SmallInt(std::min<std::size_t>(list->cells[IndexOf(cell, list)].size(), 32767));
}

// ---------------------------------------------------------------------------
// Selection and searching
// ---------------------------------------------------------------------------

void LSetSelect(bool setIt, Cell cell, ListHandle list) {
    if (InList(cell, list)) SetSelected(*list, cell, setIt);
}

bool LGetSelect(bool next, Cell* cell, ListHandle list) {
    if (!cell || !list) return false;
    if (!next) return InList(*cell, list) && list->selected[IndexOf(*cell, list)];
    Cell c = *cell;
    if (c.v < 0) c = Cell{0, 0};
    if (c.h < 0) c.h = 0;
    if (c.v >= list->dataBounds.bottom || list->dataBounds.right <= 0) return false;
    // (Cells are kept row by row, so the search goes through the indexes.)
    const std::size_t from = c.h < list->dataBounds.right ? IndexOf(c, list) : IndexOf(Cell{SmallInt(c.v + 1), 0}, list);
    const std::size_t none = NoneSelectedBefore(*list);
    std::size_t i = std::max(from, none);
    long looked = 0;
    for (; i < list->selected.size() && !list->selected[i]; ++i) ++looked;
    platform::CountListSteps(looked);
    // What was looked at from the first cell up is known to hold no selection.
    if (from <= none) St().noneSelectedBefore[list] = i;
    if (i >= list->selected.size()) return false;
    *cell = CellOfIndex(*list, i);
    return true;
}

bool LNextCell(bool hNext, bool vNext, Cell* cell, ListHandle list) {
    if (!cell || !list) return false;
    Cell c = *cell;
    if (hNext) {
        ++c.h;
        if (c.h >= list->dataBounds.right) {
            if (!vNext) return false;
            c.h = 0;
            ++c.v;
        }
    } else if (vNext) {
        ++c.v;
    } else {
        return false;
    }
    if (!InList(c, list)) return false;
    *cell = c;
    return true;
}

Cell LLastClick(ListHandle list) { return list ? list->lastClick : Cell{-1, -1}; }

bool LSearch(const void* dataPtr, SmallInt dataLen, ListSearchUPP searchProc, Cell* cell, ListHandle list) {
    if (!cell || !list) return false;
    Cell c = *cell;
    if (c.v < 0) c = Cell{0, 0};
    if (c.h < 0) c.h = 0;
    const std::size_t wantLen = dataPtr ? std::size_t(std::max<SmallInt>(0, dataLen)) : 0;
    const std::string_view want(static_cast<const char*>(dataPtr), wantLen);
    for (; c.v < list->dataBounds.bottom; ++c.v, c.h = 0) {
        for (; c.h < list->dataBounds.right; ++c.h) {
            const std::string& s = list->cells[IndexOf(c, list)];
            bool match;
            if (searchProc) {
                match = searchProc(s.data(), want.data(), SmallInt(s.size()), SmallInt(want.size())) == 0;
            } else {
                match = s.size() == want.size();
                for (std::size_t i = 0; match && i < s.size(); ++i)
                    match = Folded(uint8_t(s[i])) == Folded(uint8_t(want[i]));
            }
            if (match) {
                *cell = c;
                return true;
            }
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Drawing, scrolling and size
// ---------------------------------------------------------------------------

void LSetDrawingMode(bool drawIt, ListHandle list) {
    if (!list) return;
    list->drawIt = drawIt;
    if (drawIt) SyncScrollBars(*list);
}

void LDraw(Cell cell, ListHandle list) {
    if (list) DrawCell(*list, cell);
}

void LUpdate(RgnHandle theRgn, ListHandle list) {
    if (!list) return;
    SyncScrollBars(*list);
    DrawAll(*list, theRgn);
    DrawScrollBars(*list);
}

void LScroll(SmallInt dCols, SmallInt dRows, ListHandle list) {
    if (!list) return;
    ScrollTo(*list, SmallInt(list->visible.top + dRows), SmallInt(list->visible.left + dCols));
}

void LAutoScroll(ListHandle list) {
    if (!list) return;
    Cell c{0, 0};
    if (!LGetSelect(true, &c, list)) return;
    const bool rowShown = c.v >= list->visible.top && c.v < list->visible.top + FullRows(*list);
    const bool colShown = c.h >= list->visible.left && c.h < list->visible.left + FullCols(*list);
    if (rowShown && colShown) return;
    ScrollTo(*list, rowShown ? list->visible.top : c.v, colShown ? list->visible.left : c.h);
}

void LSize(SmallInt listWidth, SmallInt listHeight, ListHandle list) {
    if (!list) return;
    list->rView.right = SmallInt(list->rView.left + std::max<SmallInt>(0, listWidth));
    list->rView.bottom = SmallInt(list->rView.top + std::max<SmallInt>(0, listHeight));
    if (list->vScroll) {
        const Rect r = VScrollRect(*list);
        SetControlBounds(list->vScroll, &r);
    }
    if (list->hScroll) {
        const Rect r = HScrollRect(*list);
        SetControlBounds(list->hScroll, &r);
    }
    Changed(*list);
}

void LActivate(bool act, ListHandle list) {
    if (!list || list->lActive == act) {
        if (list) {
            if (list->vScroll) HiliteControl(list->vScroll, act ? kControlNoPart : kControlInactivePart);
            if (list->hScroll) HiliteControl(list->hScroll, act ? kControlNoPart : kControlInactivePart);
        }
        return;
    }
    if (!act) {
        // Hide the selection while still active, then go inactive.
        for (std::size_t i = 0; i < list->selected.size(); ++i) {
            if (!list->selected[i]) continue;
            const Cell c = CellOfIndex(*list, i);
            list->selected[i] = false;
            HiliteCell(*list, c);
            list->selected[i] = true;
        }
        list->lActive = false;
    } else {
        list->lActive = true;
        for (std::size_t i = 0; i < list->selected.size(); ++i) {
            if (!list->selected[i]) continue;
            const Cell c = CellOfIndex(*list, i);
            HiliteCell(*list, c);
        }
    }
    if (list->vScroll) HiliteControl(list->vScroll, act ? kControlNoPart : kControlInactivePart);
    if (list->hScroll) HiliteControl(list->hScroll, act ? kControlNoPart : kControlInactivePart);
}

void LCellSize(Point cSize, ListHandle list) {
    if (!list) return;
    if (cSize.v > 0) list->cellSize.v = cSize.v;
    if (cSize.h > 0) list->cellSize.h = cSize.h;
    Changed(*list);
}

void LRect(Rect* cellRect, Cell cell, ListHandle list) {
    if (!cellRect) return;
    if (!InList(cell, list)) {
        *cellRect = Rect{0, 0, 0, 0};
        return;
    }
    *cellRect = CellRectOf(*list, cell);
}

bool LClick(Point pt, EventModifiers modifiers, ListHandle list) {
    if (!list || !list->port) {
        platform::TakeQueuedEvent(mUpMask, nullptr);
        return false;
    }
    FitToControl(*list);
    if (ClickInScrollBar(*list, list->vScroll, pt) || ClickInScrollBar(*list, list->hScroll, pt)) return false;
    if (!PtInRect(pt, &list->rView)) {
        while (StillDown()) {
        }
        platform::TakeQueuedEvent(mUpMask, nullptr);
        return false;
    }
    return ClickInView(*list, pt, modifiers);
}

// ---------------------------------------------------------------------------
// Accessors
// ---------------------------------------------------------------------------

GrafPtr GetListPort(ListHandle list) { return list ? list->port : nullptr; }
Rect* GetListViewBounds(ListHandle list, Rect* view) {
    if (list && view) *view = list->rView;
    return view;
}
Rect* GetListVisibleCells(ListHandle list, ListBounds* visible) {
    if (list && visible) *visible = list->visible;
    return visible;
}
Rect* GetListDataBounds(ListHandle list, ListBounds* bounds) {
    if (list && bounds) *bounds = list->dataBounds;
    return bounds;
}
Point* GetListCellSize(ListHandle list, Point* size) {
    if (list && size) *size = list->cellSize;
    return size;
}
Point* GetListCellIndent(ListHandle list, Point* indent) {
    if (list && indent) *indent = list->indent;
    return indent;
}
void SetListCellIndent(ListHandle list, Point* indent) {
    if (list && indent) list->indent = *indent;
}
ControlHandle GetListVerticalScrollBar(ListHandle list) { return list ? list->vScroll : nullptr; }
ControlHandle GetListHorizontalScrollBar(ListHandle list) { return list ? list->hScroll : nullptr; }
bool GetListActive(ListHandle list) { return list && list->lActive; }
long GetListClickTime(ListHandle list) { return list ? list->clikTime : 0; }
Point* GetListClickLocation(ListHandle list, Point* click) {
    if (list && click) *click = list->clikLoc;
    return click;
}
Point* GetListMouseLocation(ListHandle list, Point* mouse) {
    if (list && mouse) *mouse = list->mouseLoc;
    return mouse;
}
ListClickLoopUPP GetListClickLoop(ListHandle list) { return list ? list->lClickLoop : nullptr; }
void SetListClickLoop(ListHandle list, ListClickLoopUPP clickLoop) {
    if (list) list->lClickLoop = clickLoop;
}
long GetListRefCon(ListHandle list) { return list ? list->refCon : 0; }
void SetListRefCon(ListHandle list, long refCon) {
    if (list) list->refCon = refCon;
}
Handle GetListUserHandle(ListHandle list) { return list ? list->userHandle : nullptr; }
void SetListUserHandle(ListHandle list, Handle userHandle) {
    if (list) list->userHandle = userHandle;
}
SignedByte GetListSelectionFlags(ListHandle list) { return list ? list->selFlags : SignedByte(0); }
void SetListSelectionFlags(ListHandle list, SignedByte selectionFlags) {
    if (list) list->selFlags = selectionFlags;
}
SignedByte GetListFlags(ListHandle list) { return list ? list->listFlags : SignedByte(0); }
void SetListFlags(ListHandle list, SignedByte listFlags) {
    if (list) list->listFlags = listFlags;
}
void SetListViewBounds(ListHandle list, const Rect* view) {
    if (!list || !view) return;
    list->rView = *view;
    Changed(*list);
}
void SetListPort(ListHandle list, GrafPtr port) {
    if (list) list->port = port;
}

// ---------------------------------------------------------------------------
// List box controls
// ---------------------------------------------------------------------------

OSStatus CreateListBoxControl(WindowPtr window, const Rect* boundsRect, bool, SmallInt numRows, SmallInt numColumns,
                              bool horizScroll, bool vertScroll, SmallInt cellHeight, SmallInt cellWidth,
                              bool hasGrowSpace, const ListDefSpec* listDef, ControlHandle* outControl) {
    if (outControl) *outControl = nullptr;
    if (!window || !boundsRect || !outControl || EmptyRect(boundsRect)) return paramErr;
    Rect view = *boundsRect;
    if (vertScroll || hasGrowSpace) view.right = SmallInt(view.right - (kScrollBarWidth - 1));
    if (horizScroll) view.bottom = SmallInt(view.bottom - (kScrollBarWidth - 1));
    if (EmptyRect(&view)) return paramErr;
    const ListBounds data{0, 0, std::max<SmallInt>(0, numRows), std::max<SmallInt>(0, numColumns)};
    ListHandle list = nullptr;
    const OSStatus err = CreateCustomList(&view, &data, Point{cellHeight, cellWidth}, listDef, window, true,
                                          hasGrowSpace, horizScroll, vertScroll, &list);
    if (err != noErr) return err;
    // The scroll bars belong to the list box, not to the window's own list of controls.
    auto& controls = window->controls;
    for (ControlHandle bar : {list->vScroll, list->hScroll})
        if (bar) controls.erase(std::remove(controls.begin(), controls.end(), *bar), controls.end());
    ControlHandle c = NewControl(window, boundsRect, Str255(), true, 0, 0, 0, kControlListBoxProc, 0);
    if (!c) {
        LDispose(list);
        return paramErr;
    }
    list->ownerControl = c;
    St().boxes[*c] = list;
    platform::DrawListBoxControl(c);
    *outControl = c;
    return noErr;
}

ListHandle GetListBoxListHandle(ControlHandle control) {
    if (!control || !*control) return nullptr;
    auto it = St().boxes.find(*control);
    return it == St().boxes.end() ? nullptr : it->second;
}

ControlHandle GetListBoxControl(ListHandle list) {
    return list && St().live.count(list) ? list->ownerControl : nullptr;
}

namespace platform {

std::string ListCellBytes(ListHandle list, SmallInt offset, SmallInt len) {
    if (!list || offset < 0 || len <= 0) return std::string();
    std::string all;
    for (const std::string& s : list->cells) all += s;
    if (std::size_t(offset) >= all.size()) return std::string();
    return all.substr(std::size_t(offset), std::size_t(len));
}

std::string ListCellText(ListHandle list, Cell cell) {
    return InList(cell, list) ? list->cells[IndexOf(cell, list)] : std::string();
}

bool IsLiveList(ListHandle list) { return list && St().live.count(list) != 0; }

ControlHandle ListScrollBarUnder(WindowPtr window, Point local, bool sideways, bool& overList) {
    overList = false;
    if (!window) return nullptr;
    const auto shownBar = [](ControlHandle bar) { return bar && *bar && IsControlVisible(bar); };
    for (ListRec* l : St().live) {
        if (l->window != window) continue;
        if (l->ownerControl ? !IsControlVisible(l->ownerControl) : !shownBar(l->vScroll) && !shownBar(l->hScroll))
            continue;
        Rect area = l->rView;
        for (ControlHandle bar : {l->vScroll, l->hScroll})
            if (shownBar(bar)) UnionRect(&area, &(*bar)->contrlRect, &area);
        if (!PtInRect(local, &area)) continue;
        overList = true;
        return sideways ? l->hScroll : l->vScroll;
    }
    return nullptr;
}

bool ShowListRow(WindowPtr window, const Rect& over, const std::string& text, Rect* cellRect) {
    if (!window) return false;
    const GrafPtr port = GetWindowPort(window);
    for (ListRec* l : St().live) {
        if (l->window != window && l->port != port) continue;
        Rect common{};
        if (!SectRect(&l->rView, &over, &common)) continue;
        if (l->dataBounds.right < 1) continue;
        for (SmallInt row = 0; row < l->dataBounds.bottom; ++row) {
            if (l->cells[IndexOf(Cell{row, 0}, l)] != text) continue;
            const SmallInt shown = std::max<SmallInt>(1, FullRows(*l));
            if (row < l->visible.top)
                ScrollTo(*l, row, l->visible.left);
            else if (row >= l->visible.top + shown)
                ScrollTo(*l, SmallInt(row - shown + 1), l->visible.left);
            Rect r{};
            LRect(&r, Cell{row, 0}, l);
            Rect inView{};
            if (!SectRect(&r, &l->rView, &inView)) return false;
            if (cellRect) *cellRect = inView;
            return true;
        }
    }
    return false;
}

bool ListBoxDoubleClicked(ControlHandle control) {
    if (!control || !*control) return false;
    auto it = St().doubleClicked.find(*control);
    return it != St().doubleClicked.end() && it->second;
}

OSErr GetListBoxControlData(ControlHandle control, ResType tag, Size bufferSize, void* buffer, Size* actualSize) {
    ListHandle list = GetListBoxListHandle(control);
    if (!list) return paramErr;
    if (tag == kControlListBoxListHandleTag) {
        if (actualSize) *actualSize = Size(sizeof(ListHandle));
        if (buffer && bufferSize >= Size(sizeof(ListHandle))) std::memcpy(buffer, &list, sizeof(ListHandle));
        return noErr;
    }
    if (tag == kControlListBoxDoubleClickTag) {
        const bool dbl = ListBoxDoubleClicked(control);
        if (actualSize) *actualSize = 1;
        if (buffer && bufferSize >= 1) *static_cast<bool*>(buffer) = dbl;
        return noErr;
    }
    return paramErr;
}

void DrawListBoxControl(ControlHandle control) {
    ListHandle list = GetListBoxListHandle(control);
    if (!list || !IsControlVisible(control)) return;
    FitToControl(*list);
    SyncScrollBars(*list);
    DrawAll(*list, nullptr);
    DrawScrollBars(*list);
}

ControlPartCode TrackListBoxControl(ControlHandle control, Point localPoint, EventModifiers modifiers) {
    ListHandle list = GetListBoxListHandle(control);
    if (!list) {
        TakeQueuedEvent(mUpMask, nullptr);
        return kControlNoPart;
    }
    FitToControl(*list);
    const bool dbl = LClick(localPoint, modifiers, list);
    St().doubleClicked[*control] = dbl;
    return kControlListBoxPart;
}

void ListControlGoing(ControlHandle control) {
    if (!control || !*control) return;
    auto it = St().boxes.find(*control);
    if (it != St().boxes.end()) {
        ListRec* list = it->second;
        St().boxes.erase(it);
        St().doubleClicked.erase(*control);
        list->ownerControl = nullptr;
        LDispose(list);
        return;
    }
    for (ListRec* l : St().live) {
        if (l->vScroll == control) l->vScroll = nullptr;
        if (l->hScroll == control) l->hScroll = nullptr;
    }
}

void ResetListsForTesting() {
    // Lists of windows are freed without touching their controls (the windows
    // and their controls are gone by now).
    for (ListRec* l : std::vector<ListRec*>(St().live.begin(), St().live.end())) {
        if (!l->window) continue;
        St().live.erase(l);
        delete l;
    }
    St().boxes.clear();
    St().doubleClicked.clear();
    St().definitions.clear();
}

}  // namespace platform
