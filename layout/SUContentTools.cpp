// The layout editor's drawing tools: new boxes, ovals and lines drawn with
// the pointer, shapes resized by their corner boxes, and the Align command.
#include <algorithm>
#include <string>

#include "layout/SUContent.h"
#include "layout/Setup.h"
#include "layout/SUtilities.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/QuickDraw.h"
#include "platform/Sound.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kAlignDialog = 150;
constexpr SmallInt kLockedAlert = 1006;

bool IsShape(SmallInt kind) { return kind >= kTemplateBox && kind <= kTemplateLine; }

// A line drawn leftwards or upwards keeps its ends in that order, so its rectangle can have left >
// right or top > bottom. Min and max comparisons therefore go through this copy, while the stored
// rectangle keeps its direction.
Rect Ordered(Rect r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

// Half-open test: the right and bottom edges are outside, so a box from l - 4 to l + 2 accepts six
// pixels, l - 4 to l + 1.
bool InBox(Point p, SmallInt left, SmallInt top, SmallInt right, SmallInt bottom) {
    return p.h >= left && p.h < right && p.v >= top && p.v < bottom;
}

// The preview of a shape between two window points, in XOR.
void Preview(ToolMode tool, Point anchor, Point corner) {
    // A line needs its two ends as they are; ordering them first would flip a line that runs up or
    // to the left.
    if (tool == ToolMode::DrawLine) {
        MoveTo(anchor.h, anchor.v);
        LineTo(corner.h, corner.v);
        return;
    }
    Rect r = Ordered(Rect{anchor.v, anchor.h, corner.v, corner.h});
    tool == ToolMode::DrawCircle ? FrameOval(&r) : FrameRect(&r);
}

// Stores a shape's rectangle in its record: the position and the bottom and right texts.
void StoreShape(TemplateRec& rec, const Rect& r) {
    // MeasureField reads these texts back as numbers, so {top 10, left 20, bottom 50, right 90}
    // becomes position 10, 20 with label "50" and valueText "90".
    rec.top = r.top;
    rec.left = r.left;
    rec.label = PStr<20>(std::to_string(r.bottom));
    rec.valueText = PStr<50>(std::to_string(r.right));
}

}  // namespace

// Tests a global point against the corner boxes of the selected shapes and succeeds only when
// exactly one field is selected. The grabbed corner goes to SGLOBALVARIABLES_MOVEFROM and the
// opposite one to SGLOBALVARIABLES_PINTO, in window coordinates, where SUCONTENT_DODRAWING picks
// them up. The outputs mean something only when the result is true. The port stays set to the
// current window.
bool SUCONTENT_LITTLEBOX(SURectManagePtr& element, TemplateHndl& field, Point where) {
    WindowPtr window = SUTILITIES_GETCURWINDOW();
    if (!window) return false;
    SetPortWindowPort(window);
    Point p = where;
    GlobalToLocal(&p);
    int selected = 0;
    bool matched = false;
    SURectManagePtr rect = SGLOBALVARIABLES_SFIRSTRECT;
    for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f && rect; f = (**f).next, rect = rect->next) {
        if (!rect->selected) continue;
        ++selected;
        const TemplateRec& rec = (**f).rec;
        // The field has already been counted at this point, so a selected text or a field of
        // another band still makes the selection a multiple one.
        if (!IsShape(rec.kind) || rec.band != 0) continue;
        Rect w{};
        SUTILITIES_OFFRECT(rect->rectangle, w);
        const SmallInt l = w.left, t = w.top, r = w.right, b = w.bottom;
        // The boxes surround the three-pixel dots of SUTILITIES_DOTRECT: the dot at the left edge
        // covers l - 2 to l, and its box reaches two pixels further left and one further right.
        // Points are written v first, then h.
        struct Corner {
            bool hit;
            Point fixed, moving;
        } corners[] = {
            {InBox(p, l - 4, t - 4, l + 2, t + 2), {b, r}, {t, l}},
            {InBox(p, l - 4, b - 2, l + 2, b + 4), {t, r}, {b, l}},
            {InBox(p, r - 2, b - 2, r + 4, b + 4), {t, l}, {b, r}},
            {InBox(p, r - 2, t - 4, r + 4, t + 2), {b, l}, {t, r}},
        };
        for (const Corner& c : corners)
            if (c.hit) {
                matched = true;
                element = rect;
                field = f;
                SGLOBALVARIABLES_PINTO = c.fixed;
                SGLOBALVARIABLES_MOVEFROM = c.moving;
            }
    }
    return matched && selected == 1;
}

// Runs a whole drag, from the mouse press to the stored shape. With both element and field given
// it resizes that shape, which needs the corners left by SUCONTENT_LITTLEBOX; otherwise it draws a
// new one with the current tool.
void SUCONTENT_DODRAWING(const EventRecord& event, SURectManagePtr element, TemplateHndl field) {
    const bool resize = element && field;
    if (!resize) layouteditor::DiscardUndo();
    if (!resize && !layouteditor::RoomForFields(1)) return;
    WindowPtr window = SUTILITIES_GETCURWINDOW();
    if (!window) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    const bool command = (event.modifiers & cmdKey) != 0;
    ToolMode tool = SGLOBALVARIABLES_CURMODE;
    Point anchor{}, corner{};
    // From the pointer to the moving corner: a corner box is grabbed
    // anywhere in it, and the corner keeps its distance from the pointer.
    Point grip{};
    if (resize) {
        const SmallInt kind = (**field).rec.kind;
        tool = kind == kTemplateBox ? ToolMode::DrawBox : kind == kTemplateOval ? ToolMode::DrawCircle : ToolMode::DrawLine;
        anchor = SGLOBALVARIABLES_PINTO;
        corner = SGLOBALVARIABLES_MOVEFROM;
        Point click = event.where;
        GlobalToLocal(&click);
        // With the corner at h 100 and the click at h 98 the grip is 2, so a pointer at h 150 puts
        // the corner at 152 and the shape does not jump when grabbed.
        grip = Point{SmallInt(corner.v - click.v), SmallInt(corner.h - click.h)};
    } else {
        anchor = event.where;
        GlobalToLocal(&anchor);
        corner = anchor;
    }
    // Taken before any scrolling. The anchor's window position changes as the page scrolls, but
    // this layout point stays valid and becomes the first corner of the stored rectangle.
    Point layoutAnchor{};
    SUTILITIES_ZOFFPOINT(anchor, layoutAnchor);
    Rect port{};
    GetWindowPortBounds(window, &port);
    ClipRect(&port);
    PenNormal();
    // In XOR a second identical drawing removes the first. Each Preview that shows a shape must be
    // matched by one with the same anchor, corner and pen, or traces stay on the screen.
    PenMode(patXor);
    const SmallInt width = resize ? SmallInt(std::clamp<LongInt>((**field).rec.itemNumber, 1, 3))
                                  : SmallInt(std::clamp<SmallInt>(SGLOBALVARIABLES_CURLINEWIDTH, 1, 3));
    PenSize(width, width);
    if (resize) {
        Pattern gray{};
        PenPat(GetQDGlobalsGray(&gray));
    }
    Preview(tool, anchor, corner);
    // Undoing the grip gives back the click itself, so a button released before the loop runs once
    // still ends at the original corner.
    Point mouse = corner;
    mouse.v = SmallInt(mouse.v - grip.v);
    mouse.h = SmallInt(mouse.h - grip.h);
    const auto gripped = [&grip](Point at) { return Point{SmallInt(at.v + grip.v), SmallInt(at.h + grip.h)}; };
    ControlHandle v = SGLOBALVARIABLES_VSCROLL, h = SGLOBALVARIABLES_HSCROLL;
    const bool page = SGLOBALVARIABLES_CURLOOKMODE == LookMode::Normal;
    while (StillDown()) {
        GetMouse(&mouse);
        if (InBox(mouse, port.left, port.top, port.right, port.bottom)) {
            const Point at = gripped(mouse);
            // Redrawing an unmoved shape would only make it flicker.
            if (at.h == corner.h && at.v == corner.v) continue;
            Preview(tool, anchor, corner);
            corner = at;
            Preview(tool, anchor, corner);
            continue;
        }
        // Outside the window: one scroll step, the anchor kept on its layout point.
        ControlHandle bar = nullptr;
        // One bar moves per turn, the vertical one being tried first, by 10 or by what is left: at
        // value 4 an upward step is -4. The vertical bar serves only the page view.
        int step = 0;
        if (page && v && mouse.v < port.top && GetControlValue(v) > GetControlMinimum(v))
            bar = v, step = -std::min<int>(10, GetControlValue(v));
        else if (page && v && mouse.v >= port.bottom && GetControlValue(v) < GetControlMaximum(v))
            bar = v, step = std::min<int>(10, GetControlMaximum(v) - GetControlValue(v));
        else if (h && mouse.h >= port.right && GetControlValue(h) < GetControlMaximum(h))
            bar = h, step = std::min<int>(10, GetControlMaximum(h) - GetControlValue(h));
        else if (h && mouse.h < port.left && GetControlValue(h) > GetControlMinimum(h))
            bar = h, step = -std::min<int>(10, GetControlValue(h));
        if (!bar) continue;
        // The old preview has to go before the page moves beneath it, since XOR over changed
        // pixels would not erase it.
        Preview(tool, anchor, corner);
        SetControlValue(bar, SmallInt(GetControlValue(bar) + step));
        (bar == v ? anchor.v : anchor.h) = SmallInt((bar == v ? anchor.v : anchor.h) - step);
        PenNormal();
        SUCONTENT_DELESCROLL();
        // Port, clip and pen are set up afresh, because the redraw of a scroll uses them for its
        // own drawing.
        SetPortWindowPort(window);
        ClipRect(&port);
        PenMode(patXor);
        PenSize(width, width);
        if (resize) {
            Pattern gray{};
            PenPat(GetQDGlobalsGray(&gray));
        }
        Preview(tool, anchor, corner);
    }
    Preview(tool, anchor, corner);
    PenNormal();
    SUTILITIES_CLEARSELFLAGS();
    Point last{};
    // Converted with the scroll values of this moment, while layoutAnchor used those of the start;
    // in layout coordinates the two fit together. The end comes from the last pointer position
    // read, which may lie outside the window.
    SUTILITIES_ZOFFPOINT(gripped(mouse), last);
    Rect r{layoutAnchor.v, layoutAnchor.h, last.v, last.h};
    if (tool != ToolMode::DrawLine) r = Ordered(r);
    SURectManagePtr rect = element;
    TemplateHndl node = field;
    if (!resize) {
        LayoutField shape;
        shape.rec.kind = shape.rec.group =
            tool == ToolMode::DrawBox ? kTemplateBox : tool == ToolMode::DrawCircle ? kTemplateOval : kTemplateLine;
        shape.rec.band = layouteditor::CurrentBand();
        // For shapes itemNumber holds the pen width, which DrawField and a later resize read back.
        shape.rec.itemNumber = width;
        StoreShape(shape.rec, r);
        node = layouteditor::NewFieldNode(shape);
        if (node) {
            layouteditor::AppendField(node);
            // AppendField puts the node last, so the field count is also its 1-based position in
            // the rectangle list.
            rect = layouteditor::RectAt(layouteditor::FieldCount());
        }
    }
    if (node && rect) {
        StoreShape((**node).rec, r);
        // Measured from the record just written, so that the rectangle on the screen and the saved
        // texts agree.
        rect->rectangle = layouteditor::MeasureField(**node);
        rect->selected = true;
        int index = 1;
        for (SURectManagePtr x = SGLOBALVARIABLES_SFIRSTRECT; x && x != rect; x = x->next) ++index;
        SGLOBALVARIABLES_FIELDSELECTED = SmallInt(index);
    }
    // The command key keeps the drawing tool for another new shape; a resize ends in selecting
    // mode with or without it.
    if ((resize || !command) && SGLOBALVARIABLES_CURMODE != ToolMode::Selecting) {
        SGLOBALVARIABLES_CURMODE = ToolMode::Selecting;
        // The palette shows the tool now in use: it is drawn again.
        if (WindowPtr palette = SETUP_TOOLSWINDOW()) {
            Rect all{};
            GetWindowPortBounds(palette, &all);
            InvalWindowRect(palette, &all);
        }
    }
    Cursor arrow{};
    SetCursor(GetQDGlobalsArrow(&arrow));
    SUTILITIES_SMAKEDIRTY();
    SUTILITIES_ERASEWINDOW(window);
    SUCONTENT_BUILDMAJORRECT();
    SUTILITIES_UPDATESETUPWINDOW();
    SetPort(saved);
}

// Lines up the selected fields on their outermost edge in each direction. Items 6 to 8 and 9 to 11
// each act as a radio group, where 8 and 11 mean no movement.
void SUCONTENT_ALIGN() {
    DialogPtr dialog = GetNewDialog(kAlignDialog, nullptr, WindowPtr(-1));
    if (!dialog) return;
    SetDialogDefaultItem(dialog, 1);
    HideDialogItem(dialog, 12);
    DialogItemIndex across = 8, down = 11, item = 0;
    for (;;) {
        for (DialogItemIndex b = 6; b <= 11; ++b) utilities::SetCheckBox(dialog, b, b == across || b == down);
        item = utilities::NextModalDialogItem(dialog);
        if (item == 1 || item == 2) break;
        if (item >= 6 && item <= 8) across = item;
        if (item >= 9 && item <= 11) down = item;
    }
    DisposeDialog(dialog);
    if (item != 1) return;
    if (across == 8 && down == 11) {
        SysBeep(1);
        return;
    }
    // The snapshot has to be taken before the first rectangle changes. Cancel and a choice without
    // movement return earlier and leave the previous undo record in place.
    layouteditor::RecordUndo(kUndoAlign);
    SmallInt right = -32767, left = 32767, bottom = -32767, top = 32767;
    for (SURectManagePtr r = SGLOBALVARIABLES_SFIRSTRECT; r; r = r->next) {
        if (!r->selected) continue;
        // Selected fields of other bands count towards the extremes too, although the second pass
        // does not move them.
        const Rect o = Ordered(r->rectangle);
        right = std::max(right, o.right), left = std::min(left, o.left);
        bottom = std::max(bottom, o.bottom), top = std::min(top, o.top);
    }
    bool locked = false;
    SURectManagePtr rect = SGLOBALVARIABLES_SFIRSTRECT;
    for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f && rect; f = (**f).next, rect = rect->next) {
        if (!rect->selected) continue;
        TemplateRec& rec = (**f).rec;
        if (rec.band != 0) {
            locked = true;
            continue;
        }
        const Rect o = Ordered(rect->rectangle);
        // With right edges at 100 and 140, right is 140, so the first field moves by 40 and the
        // second by 0.
        const int dh = across == 6 ? right - o.right : across == 7 ? left - o.left : 0;
        const int dv = down == 9 ? bottom - o.bottom : down == 10 ? top - o.top : 0;
        // The offset comes from ordered edges but is applied to the stored rectangle, so a line
        // keeps its direction.
        OffsetRect(&rect->rectangle, SmallInt(dh), SmallInt(dv));
        rec.top = SmallInt(rec.top + dv);
        rec.left = SmallInt(rec.left + dh);
        // A shape keeps its bottom and right edges as texts, which must follow the move; other
        // kinds get their size from their contents.
        if (IsShape(rec.kind)) {
            rec.label = PStr<20>(std::to_string(rect->rectangle.bottom));
            rec.valueText = PStr<50>(std::to_string(rect->rectangle.right));
        }
    }
    SUTILITIES_ERASEWINDOW(SUTILITIES_GETCURWINDOW());
    SUCONTENT_BUILDMAJORRECT();
    SUTILITIES_UPDATESETUPWINDOW();
    SUTILITIES_SMAKEDIRTY();
    if (locked) {
        ParamText(Str255("One or more fields were locked (with the command in the Edit menu) and were not aligned."),
                  Str255(), Str255(), Str255());
        NoteAlert(kLockedAlert, nullptr);
    }
}

// Moves the pointer's marks along the rulers. They are drawn in XOR, so the old pair is erased by
// drawing it again at SGLOBALVARIABLES_LASTGREYPT. The port is put back when at goes out of scope.
void SUCONTENT_DRAWMOUSE() {
    const CurWindowPointer at;
    WindowPtr window = at.window;
    if (!window) return;
    const Point mouse = at.mouse;
    Point& last = SGLOBALVARIABLES_LASTGREYPT;
    if (mouse.h == last.h && mouse.v == last.v) return;
    Rect port{};
    GetWindowPortBounds(window, &port);
    ClipRect(&port);
    PenNormal();
    PenMode(patXor);
    Pattern gray{};
    PenPat(GetQDGlobalsGray(&gray));
    auto marks = [](Point p) {
        MoveTo(0, p.v);
        LineTo(13, p.v);
        MoveTo(p.h, 0);
        LineTo(p.h, 13);
    };
    // -32760 means that no marks are on the screen; drawing at it would add marks instead of
    // removing them.
    if (last.h != -32760) marks(last);
    const int bands = (SGLOBALVARIABLES_SHOWHEAD ? 72 : 0) + (SGLOBALVARIABLES_SHOWFOOT ? 72 : 0);
    Rect area = SGLOBALVARIABLES_THEPAGERECT;
    OffsetRect(&area, 15, 15);
    area.bottom = SmallInt(std::min(area.bottom + bands, 32767));
    // Marks appear only over the page, clear of the 15-pixel rulers and of the strips at the right
    // and bottom edges.
    if (InBox(mouse, area.left, area.top, area.right, area.bottom) && mouse.v >= 16 && mouse.h >= 16 &&
        mouse.v < port.bottom - 15 && mouse.h < port.right - 15) {
        marks(mouse);
        last = mouse;
    } else {
        last = Point{-32760, -32760};
    }
    PenNormal();
}
