/*
 * Holds the layout as two lists walked in step, the field nodes and their rectangles, and gives
 * the editor its coordinates, drawing, selection, undo and menu states. The nth rectangle belongs
 * to the nth field, so whatever adds, removes, copies or swaps entries must treat both lists
 * alike. Rectangles are kept in layout coordinates and pass through SUTILITIES_OFFRECT on their
 * way to the screen, while pointer positions come back through SUTILITIES_ZOFFPOINT. New texts and
 * pictures are built as a LayoutField, checked against the limits, and turned into a node by
 * AddNewField, which also selects and draws them. Much of the state is global, above all the look
 * mode, which decides the current window and the band that is drawn.
 */
#include "layout/SUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/GlobalVariables.h"
#include "layout/SUContent.h"
#include "platform/MenuBarService.h"
#include "platform/Fonts.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Pictures.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Scrap.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kRulerWidth = 15;
// One inch at the 72 pixels per inch used throughout, so a band also adds one whole inch to the
// vertical ruler.
constexpr SmallInt kBandHeight = 72;
constexpr SmallInt kScrollBarProc = 16;

// 8.5 inches give 612 pixels. The cap of 32000 leaves some room below the 16-bit limit for the
// ruler and bands added later.
SmallInt PagePixels(double inches) { return SmallInt(std::clamp(72.0 * inches, 0.0, 32000.0)); }

bool ShiftsForHeader() {
    return SGLOBALVARIABLES_CURLOOKMODE == LookMode::Normal && SGLOBALVARIABLES_SHOWHEAD;
}

// Reads an optional minus and the leading digits: "-12a" gives -12 and an empty text 0. The value
// is capped at 32767 after each digit, so a long row of digits can neither overflow the sum nor
// wrap in the cast.
SmallInt Number(std::string_view digits) {
    long value = 0;
    bool negative = false;
    std::size_t i = 0;
    if (!digits.empty() && digits[0] == '-') negative = true, i = 1;
    for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) value = std::min(value * 10 + (digits[i] - '0'), 32767L);
    return SmallInt(negative ? -value : value);
}

// Lines may be stored from right to left or from bottom to top; bounds built with min and max need
// the edges in order.
Rect Ordered(Rect r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

}  // namespace

// The result depends on the look mode and is null for FooterPicture, as well as when the mode's
// window is not there, so callers test it before drawing.
WindowPtr SUTILITIES_GETCURWINDOW() {
    switch (SGLOBALVARIABLES_CURLOOKMODE) {
        case LookMode::Normal: return SGLOBALVARIABLES_SETUPWINDOW;
        case LookMode::Header: return SGLOBALVARIABLES_HEADERWINDOW;
        case LookMode::Footer: return SGLOBALVARIABLES_FOOTERWINDOW;
        case LookMode::FooterPicture: return nullptr;
    }
    return nullptr;
}

// Makes the current window the port for the lifetime of the object and reads the pointer in that
// window's own coordinates. Without a window the port stays untouched and the pointer is not read.
CurWindowPointer::CurWindowPointer() : window(SUTILITIES_GETCURWINDOW()) {
    if (!window) return;
    GetPort(&saved_);
    SetPortWindowPort(window);
    GetMouse(&mouse);
}

CurWindowPointer::~CurWindowPointer() {
    // The same test as in the constructor: saved_ was filled only if there was a window.
    if (window) SetPort(saved_);
}

// The offset is the negated scroll value: a bar at 30 shifts the drawing by -30. Without a bar
// nothing is shifted.
SmallInt SUTILITIES_ZOFFH() { return SGLOBALVARIABLES_HSCROLL ? SmallInt(-GetControlValue(SGLOBALVARIABLES_HSCROLL)) : 0; }
SmallInt SUTILITIES_ZOFFV() { return SGLOBALVARIABLES_VSCROLL ? SmallInt(-GetControlValue(SGLOBALVARIABLES_VSCROLL)) : 0; }

// From layout to window coordinates. With the page scrolled down by 30, rulers shown and a header
// band, v 100 becomes 100 - 30 + 15 + 72 = 157. The sum is made in int and then clamped, so a far
// point stops at the edge of the 16-bit range and does not wrap round.
void SUTILITIES_OFFPOINT(Point source, Point& destination) {
    int h = source.h + SUTILITIES_ZOFFH();
    int v = source.v + SUTILITIES_ZOFFV();
    if (SGLOBALVARIABLES_SHOWRULES) h += kRulerWidth, v += kRulerWidth;
    if (ShiftsForHeader()) v += kBandHeight;
    destination = Point{SmallInt(std::clamp(v, -32767, 32767)), SmallInt(std::clamp(h, -32767, 32767))};
}

// The exact reverse of SUTILITIES_OFFPOINT as long as nothing is clamped: 157 in the example there
// leads back to 100. A new shift added to one of the two must be added to the other.
void SUTILITIES_ZOFFPOINT(Point source, Point& destination) {
    int h = source.h - SUTILITIES_ZOFFH();
    int v = source.v - SUTILITIES_ZOFFV();
    if (SGLOBALVARIABLES_SHOWRULES) h -= kRulerWidth, v -= kRulerWidth;
    if (ShiftsForHeader()) v -= kBandHeight;
    destination = Point{SmallInt(std::clamp(v, -32767, 32767)), SmallInt(std::clamp(h, -32767, 32767))};
}

// The two corners are converted one by one and not put in order, so a line's direction survives.
void SUTILITIES_OFFRECT(const Rect& source, Rect& destination) {
    Point a{}, b{};
    SUTILITIES_OFFPOINT(Point{source.top, source.left}, a);
    SUTILITIES_OFFPOINT(Point{source.bottom, source.right}, b);
    destination = Rect{a.v, a.h, b.v, b.h};
}

void SUTILITIES_ZOFFRECT(const Rect& source, Rect& destination) {
    Point a{}, b{};
    SUTILITIES_ZOFFPOINT(Point{source.top, source.left}, a);
    SUTILITIES_ZOFFPOINT(Point{source.bottom, source.right}, b);
    destination = Rect{a.v, a.h, b.v, b.h};
}

void SUTILITIES_SMAKEDIRTY() {
    SGLOBALVARIABLES_SETUPDIRTY = true;
    if (MenuRef file = SGLOBALVARIABLES_STHEMENU.file) {
        // SUTILITIES_SETMENUS does not enable item 5 when a layout opens; it becomes available
        // here, with the first change.
        EnableMenuItem(file, 5);
        EnableMenuItem(file, 8);
    }
}

void SUTILITIES_OPENWINDOW(const Str255& title) {
    Rect bounds = GLOBALVARIABLES_DRAGRECT;
    // A drag rectangle under 200 pixels either way is replaced by 640 by 480 less a 40-pixel strip
    // at the top. With the palette shown, the window then runs from 35, 60 to 620, 460.
    if (bounds.right - bounds.left < 200 || bounds.bottom - bounds.top < 200) bounds = Rect{40, 0, 480, 640};
    bounds.left = SmallInt(bounds.left + (SGLOBALVARIABLES_SHOWTOOLS ? 35 : 20));  // room for the palette
    bounds.top = SmallInt(bounds.top + 20);
    bounds.right = SmallInt(bounds.right - 20);
    bounds.bottom = SmallInt(bounds.bottom - 20);
    SGLOBALVARIABLES_SETUPWINDOW = NewCWindow(nullptr, &bounds, title, true, 8, WindowPtr(-1), true, 0);
    // Its own loop serves the menus of the bar, opened over a modal window too.
    platform::ServeMenuBarIn(SGLOBALVARIABLES_SETUPWINDOW);
    SetPortWindowPort(SGLOBALVARIABLES_SETUPWINDOW);
    Rect port{};
    GetWindowPortBounds(SGLOBALVARIABLES_SETUPWINDOW, &port);
    // Each bar is 16 pixels thick and lies one pixel over the window's edge, from right - 15 to
    // right + 1. The ends stop short of the corner where the two bars would meet.
    const Rect v{SmallInt(port.top - 1), SmallInt(port.right - 15), SmallInt(port.bottom - 14), SmallInt(port.right + 1)};
    const Rect h{SmallInt(port.bottom - 15), SmallInt(port.left - 1), SmallInt(port.bottom + 1), SmallInt(port.right - 14)};
    // Both bars start with the range 0 to 0 and cannot scroll until SUTILITIES_SETCONTROLVALUES
    // gives them one.
    SGLOBALVARIABLES_VSCROLL = NewControl(SGLOBALVARIABLES_SETUPWINDOW, &v, Str255(), true, 0, 0, 0, kScrollBarProc, 0);
    SGLOBALVARIABLES_HSCROLL = NewControl(SGLOBALVARIABLES_SETUPWINDOW, &h, Str255(), true, 0, 0, 0, kScrollBarProc, 0);
    SGLOBALVARIABLES_SETUPDIRTY = false;
}

void SUTILITIES_ERASEWINDOW(WindowPtr window) {
    if (!window) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    Rect r{};
    GetWindowPortBounds(window, &r);
    // The strips of the scroll bars are left alone; outside the page view the erasing goes on to
    // the right edge.
    r.bottom = SmallInt(r.bottom - 15);
    if (SGLOBALVARIABLES_CURLOOKMODE == LookMode::Normal) r.right = SmallInt(r.right - 15);
    EraseRect(&r);
    SetPort(saved);
}

// Places the bars after a change of window size, with the geometry of SUTILITIES_OPENWINDOW: from
// top - 1 to bottom - 14 is the window height less 13. The two places must be changed together.
void SUTILITIES_SETCONTROLS(WindowPtr window) {
    if (!window || window != SGLOBALVARIABLES_SETUPWINDOW) return;
    Rect port{};
    GetWindowPortBounds(window, &port);
    if (SGLOBALVARIABLES_VSCROLL) {
        MoveControl(SGLOBALVARIABLES_VSCROLL, SmallInt(port.right - 15), SmallInt(port.top - 1));
        SizeControl(SGLOBALVARIABLES_VSCROLL, 16, SmallInt(port.bottom - port.top - 13));
    }
    if (SGLOBALVARIABLES_HSCROLL) {
        MoveControl(SGLOBALVARIABLES_HSCROLL, SmallInt(port.left - 1), SmallInt(port.bottom - 15));
        SizeControl(SGLOBALVARIABLES_HSCROLL, SmallInt(port.right - port.left - 13), 16);
    }
}

void SUTILITIES_SETCONTROLVALUES() {
    WindowPtr window = SUTILITIES_GETCURWINDOW();
    if (!window) return;
    Rect port{};
    GetWindowPortBounds(window, &port);
    const int rulers = SGLOBALVARIABLES_SHOWRULES ? kRulerWidth : 0;
    // A bar scrolls a page that does not fit; one that fits is dimmed at 0.
    auto range = [](ControlHandle bar, int page, int visible, int bands) {
        // A page that fits is put back to 0 before its range closes, so no old offset remains in
        // SUTILITIES_ZOFFH and SUTILITIES_ZOFFV. The highlight value 255 makes a control inactive.
        if (visible >= page) {
            SetControlValue(bar, 0);
            SetControlMaximum(bar, 0);
            HiliteControl(bar, 255);
            return;
        }
        HiliteControl(bar, 0);
        SetControlMinimum(bar, 0);
        // Ten pixels beyond the page's end can be seen: a page of 792 with 500 visible and one
        // band gives 792 - 500 + 10 + 72 = 374.
        SetControlMaximum(bar, SmallInt(std::min(page - visible + 10 + bands, 32767)));
    };
    if (window == SGLOBALVARIABLES_SETUPWINDOW && SGLOBALVARIABLES_VSCROLL) {
        const bool page = SGLOBALVARIABLES_CURLOOKMODE == LookMode::Normal;
        const int bands = (page && SGLOBALVARIABLES_SHOWHEAD ? kBandHeight : 0) + (page && SGLOBALVARIABLES_SHOWFOOT ? kBandHeight : 0);
        range(SGLOBALVARIABLES_VSCROLL, PagePixels(SGLOBALVARIABLES_SPAGEHT), port.bottom - port.top - 15 - rulers, bands);
    }
    if (SGLOBALVARIABLES_HSCROLL)
        range(SGLOBALVARIABLES_HSCROLL, PagePixels(SGLOBALVARIABLES_SPAGEWD), port.right - port.left - 15 - rulers, 0);
}

// Switches the menus between an open layout and none. Commands that depend on a selection or a
// change are not enabled here; opening turns on only item 7 of the Edit menu, while closing turns
// off 1 to 13 and 16.
void SUTILITIES_SETMENUS(bool open) {
    const EditorMenus& m = SGLOBALVARIABLES_STHEMENU;
    auto whole = [](MenuRef menu, bool on) {
        // Item 0 stands for the menu as a whole, title included, which is why the menu bar is
        // drawn again at the end.
        if (menu) on ? EnableMenuItem(menu, 0) : DisableMenuItem(menu, 0);
    };
    if (m.file) {
        for (SmallInt item : {1, 2}) open ? DisableMenuItem(m.file, item) : EnableMenuItem(m.file, item);
        for (SmallInt item : {4, 6, 8, 10, 13}) open ? EnableMenuItem(m.file, item) : DisableMenuItem(m.file, item);
        if (!open) DisableMenuItem(m.file, 5);
    }
    whole(m.fields, open);
    whole(m.view, open);
    whole(m.font, open);
    whole(m.size, open);
    if (m.edit) {
        if (open) {
            EnableMenuItem(m.edit, 7);
        } else {
            for (SmallInt item = 1; item <= 13; ++item) DisableMenuItem(m.edit, item);
            DisableMenuItem(m.edit, 16);
        }
    }
    if (open && m.header) {
        // These two items need an existing header; the footer menu below follows the same rule.
        for (SmallInt item : {2, 3})
            SGLOBALVARIABLES_HEADEREXISTS ? EnableMenuItem(m.header, item) : DisableMenuItem(m.header, item);
    }
    if (open && m.footer) {
        for (SmallInt item : {2, 3})
            SGLOBALVARIABLES_FOOTEREXISTS ? EnableMenuItem(m.footer, item) : DisableMenuItem(m.footer, item);
    }
    DrawMenuBar();
}

// ---- Fields and their lists ---------------------------------------------------------------------

namespace layouteditor {

namespace {

// The block is the caller's to dispose of. The result is null when memory runs out.
Handle HandleOf(const void* bytes, std::size_t size) {
    Handle h = NewHandle(Size(size));
    if (h && size) std::memcpy(*h, bytes, size);
    return h;
}

Handle CopyOfHandle(Handle h) {
    if (!h) return nullptr;
    // HandToHand replaces the handle in its argument with that of the duplicate, so it is given a
    // local copy and the caller's handle stays what it was.
    Handle copy = h;
    return HandToHand(&copy) == noErr ? copy : nullptr;
}

}  // namespace

// Builds a node that owns its own copies of the formula and the picture; DisposeFieldNode releases
// them. Null means there was no memory for the node itself.
TemplateHndl NewFieldNode(const LayoutField& field) {
    TemplateHndl node = TypedHandle<TemplateNode>(NewHandleClear(Size(sizeof(TemplateNode))));
    if (!node) return nullptr;
    **node = TemplateNode{};
    (**node).rec = field.rec;
    (**node).rec.nextLink = 0;
    // A formula or picture that does not fit in memory leaves its handle null, and the node is
    // still returned.
    if (field.rec.kind == kTemplateAccumulator && field.formula)
        (**node).formula = HandleOf(&*field.formula, sizeof(AccumulatorRec));
    // The picture bytes go into a plain handle, which is what a PicHandle is: a handle to the
    // picture's data.
    if (field.rec.kind == kTemplatePicture && !field.picture.empty())
        (**node).picture = reinterpret_cast<PicHandle>(HandleOf(field.picture.data(), field.picture.size()));
    return node;
}

// A deep copy: formula and picture get blocks of their own, so the layout, the undo lists and the
// clipboard can each be freed without touching the others. The link to the next node is not
// copied.
TemplateHndl CopyFieldNode(TemplateHndl source) {
    if (!source) return nullptr;
    TemplateHndl node = TypedHandle<TemplateNode>(NewHandleClear(Size(sizeof(TemplateNode))));
    if (!node) return nullptr;
    **node = TemplateNode{};
    (**node).rec = (**source).rec;
    (**node).formula = CopyOfHandle((**source).formula);
    (**node).picture = reinterpret_cast<PicHandle>(CopyOfHandle(reinterpret_cast<Handle>((**source).picture)));
    return node;
}

// Takes null. It does not unlink the node, so a caller must first lead the list past it or be
// giving up the whole list.
void DisposeFieldNode(TemplateHndl node) {
    if (!node) return;
    // The inner handles are reachable only through the node and so have to go first.
    if ((**node).formula) DisposeHandle((**node).formula);
    if ((**node).picture) KillPicture((**node).picture);
    DisposeHandle(reinterpret_cast<Handle>(node));
}

// The way back from a node to a self-contained value, with formula and picture copied out of their
// handles. The node must not be null.
LayoutField FieldOf(TemplateHndl node) {
    LayoutField field;
    field.rec = (**node).rec;
    field.rec.nextLink = 0;
    // The size is checked first, so that a shorter block is not read past its end; the field then
    // simply has no formula.
    if (Handle f = (**node).formula; f && GetHandleSize(f) >= Size(sizeof(AccumulatorRec)))
        field.formula = *reinterpret_cast<const AccumulatorRec*>(*f);
    if (Handle p = reinterpret_cast<Handle>((**node).picture)) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(*p);
        field.picture.assign(bytes, bytes + GetHandleSize(p));
    }
    return field;
}

// Works out a field's rectangle in layout coordinates from its record. Texts are measured in their
// font, shapes carry their far corner as text, and pictures use the size of their frame.
Rect MeasureField(const TemplateNode& node) {
    const TemplateRec& rec = node.rec;
    const SmallInt kind = rec.kind;
    // Starts as an empty rectangle at the field's position, which is also the result for a kind
    // not handled below or a picture without data.
    Rect r{rec.top, rec.left, rec.top, rec.left};
    if ((kind >= 0 && kind <= 199) || (kind >= 210 && kind <= 231)) {
        SmallInt font = 0;
        GetFNum(Str255(rec.fontName), &font);
        // Kinds 198 and 199 show nameText, which has room for 50 characters against 20 in label.
        // DrawField makes the same choice, so what is measured is what is drawn.
        const std::string_view text = (kind == 198 || kind == 199) ? rec.nameText.bytes() : rec.label.bytes();
        const uint8_t face = uint8_t(rec.fontStyle);
        const LongInt width = platform::TextWidthIn(font, rec.fontSize, face, text);
        const FontInfo info = platform::FontInfoIn(font, rec.fontSize, face);
        // Two pixels are added to the text's width: left 40 and width 60 give right 102. The sum
        // is capped in LongInt before it is narrowed.
        r.right = SmallInt(std::min<LongInt>(rec.left + width + 2, 32767));
        r.bottom = SmallInt(std::min<LongInt>(rec.top + info.ascent + info.descent + info.leading, 32767));
    } else if (kind >= 200 && kind <= 202) {
        // Taken as stored, without ordering, so a line's end may lie above or to the left of its
        // start.
        r.bottom = Number(rec.label.bytes());
        r.right = Number(rec.valueText.bytes());
    } else if (kind == kTemplatePicture && node.picture) {
        Rect frame{};
        QDGetPictureBounds(node.picture, &frame);
        r.bottom = SmallInt(std::min(rec.top + (frame.bottom - frame.top), 32767));
        r.right = SmallInt(std::min(rec.left + (frame.right - frame.left), 32767));
    }
    return r;
}

// Takes over the node and adds a rectangle for it, at the end of both lists, so the pairs keep
// their positions. The node must not be null.
void AppendField(TemplateHndl node, bool selected) {
    auto* rect = new SURectManageRec{MeasureField(**node), selected, nullptr};
    (**node).next = nullptr;
    // The lists are empty together, so the test of one is enough for both.
    if (!SGLOBALVARIABLES_SFIRSTLOCATION) {
        SGLOBALVARIABLES_SFIRSTLOCATION = node;
        SGLOBALVARIABLES_SFIRSTRECT = rect;
        return;
    }
    TemplateHndl last = SGLOBALVARIABLES_SFIRSTLOCATION;
    SURectManagePtr lastRect = SGLOBALVARIABLES_SFIRSTRECT;
    while ((**last).next) last = (**last).next;
    while (lastRect->next) lastRect = lastRect->next;
    (**last).next = node;
    lastRect->next = rect;
}

// Each list is followed to its own end, and both variables are null afterwards. The link is read
// before its node goes.
void FreeLists(TemplateHndl& fields, SURectManagePtr& rects) {
    while (fields) {
        TemplateHndl next = (**fields).next;
        DisposeFieldNode(fields);
        fields = next;
    }
    while (rects) {
        SURectManagePtr next = rects->next;
        delete rects;
        rects = next;
    }
}

// Copies both lists with their selection flags. The targets are overwritten, not freed, so they
// must not own anything when this is called.
void CopyLists(TemplateHndl fields, SURectManagePtr rects, TemplateHndl& fieldsCopy, SURectManagePtr& rectsCopy) {
    fieldsCopy = nullptr;
    rectsCopy = nullptr;
    TemplateHndl lastField = nullptr;
    SURectManagePtr lastRect = nullptr;
    for (; fields && rects; fields = (**fields).next, rects = rects->next) {
        TemplateHndl node = CopyFieldNode(fields);
        // When memory runs out the copy ends here. The rectangle is created only after its node,
        // so even a shortened copy has matching pairs.
        if (!node) break;
        auto* rect = new SURectManageRec{rects->rectangle, rects->selected, nullptr};
        if (lastField) (**lastField).next = node; else fieldsCopy = node;
        if (lastRect) lastRect->next = rect; else rectsCopy = rect;
        lastField = node;
        lastRect = rect;
    }
}

int FieldCount() {
    int n = 0;
    for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f; f = (**f).next) ++n;
    return n;
}

// Positions count from 1. Zero, a negative number or one past the end gives null.
TemplateHndl FieldAt(int n) {
    TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION;
    for (; f && n > 1; --n) f = (**f).next;
    return n == 1 ? f : nullptr;
}

SURectManagePtr RectAt(int n) {
    SURectManagePtr r = SGLOBALVARIABLES_SFIRSTRECT;
    for (; r && n > 1; --n) r = r->next;
    return n == 1 ? r : nullptr;
}

// The band that new fields get and that the window draws: 0 for the page, 1 for the header, 2 for
// the footer.
SmallInt CurrentBand() {
    switch (SGLOBALVARIABLES_CURLOOKMODE) {
        case LookMode::Header: return 1;
        case LookMode::Footer:
        case LookMode::FooterPicture: return 2;
        case LookMode::Normal: break;
    }
    return 0;
}

// Grows bounds, in window coordinates, to take in every selected field, and tells whether there
// was one. Callers start from {32000, 32000, 0, 0}, an inside-out rectangle: a field at {10, 20,
// 50, 90} turns it into exactly that field's rectangle.
bool WidenBySelection(Rect& bounds) {
    bool any = false;
    for (SURectManagePtr r = SGLOBALVARIABLES_SFIRSTRECT; r; r = r->next) {
        if (!r->selected) continue;
        any = true;
        Rect w{};
        SUTILITIES_OFFRECT(r->rectangle, w);
        w = Ordered(w);
        bounds = Rect{std::min(bounds.top, w.top), std::min(bounds.left, w.left), std::max(bounds.bottom, w.bottom),
                      std::max(bounds.right, w.right)};
    }
    return any;
}

void DiscardUndo() {
    FreeLists(SGLOBALVARIABLES_UNDO1, SGLOBALVARIABLES_UNDO2);
    SGLOBALVARIABLES_UNDOWHAT = kUndoNothing;
}

void EmptyClipboard() {
    // The clipboard holds a single pair, one node and one rectangle, and both steps also work when
    // it is empty already.
    DisposeFieldNode(SGLOBALVARIABLES_CLIP1);
    SGLOBALVARIABLES_CLIP1 = nullptr;
    delete SGLOBALVARIABLES_CLIP2;
    SGLOBALVARIABLES_CLIP2 = nullptr;
}

// Keeps a copy of the whole layout, so it has to be called before the change that it is meant to
// undo. An earlier record is lost, which makes undo one step deep.
void RecordUndo(SmallInt what) {
    DiscardUndo();
    CopyLists(SGLOBALVARIABLES_SFIRSTLOCATION, SGLOBALVARIABLES_SFIRSTRECT, SGLOBALVARIABLES_UNDO1,
              SGLOBALVARIABLES_UNDO2);
    SGLOBALVARIABLES_UNDOWHAT = what;
}

void SwapUndo() {
    if (SGLOBALVARIABLES_UNDOWHAT == kUndoNothing) return;
    // The present layout takes the place of the record, so a second call brings it back. No memory
    // is needed for this.
    std::swap(SGLOBALVARIABLES_SFIRSTLOCATION, SGLOBALVARIABLES_UNDO1);
    std::swap(SGLOBALVARIABLES_SFIRSTRECT, SGLOBALVARIABLES_UNDO2);
    // The sign tells the direction: a record made for command n becomes -n once undone and n again
    // when redone.
    SGLOBALVARIABLES_UNDOWHAT = SmallInt(-SGLOBALVARIABLES_UNDOWHAT);
    // The fields that come back selected are the selection the keys and the
    // Edit menu act on, as after a click on them.
    SGLOBALVARIABLES_FIELDSELECTED = 0;
    SmallInt index = 0;
    for (SURectManagePtr r = SGLOBALVARIABLES_SFIRSTRECT; r; r = r->next) {
        ++index;
        if (r->selected) {
            SGLOBALVARIABLES_FIELDSELECTED = index;
            break;
        }
    }
    // The selection may have changed with the lists, so its bounds are built anew. Drawing is left
    // to the caller.
    SGLOBALVARIABLES_MAJORRECT = Rect{32000, 32000, 0, 0};
    WidenBySelection(SGLOBALVARIABLES_MAJORRECT);
    SUTILITIES_SMAKEDIRTY();
}

}  // namespace layouteditor

// ---- Drawing and selection ----------------------------------------------------------------------

void SUTILITIES_DOTRECT(const Rect& r, bool show) {
    WindowPtr window = SUTILITIES_GETCURWINDOW();
    // Without a current window nothing is marked. In the FooterPicture mode, where
    // SUTILITIES_UPDATESETUPWINDOW still draws the fields, they therefore appear without dots.
    if (!window) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    bool line = false;
    SURectManagePtr rect = SGLOBALVARIABLES_SFIRSTRECT;
    for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f && rect; f = (**f).next, rect = rect->next) {
        Rect w{};
        SUTILITIES_OFFRECT(rect->rectangle, w);
        // The field is found again by its window rectangle, so r must come straight from
        // SUTILITIES_OFFRECT and not be put in order. Without a match the marks are those of a
        // rectangle.
        if (std::memcmp(&w, &r, sizeof w) == 0) {
            line = (**f).rec.kind == kTemplateLine;
            break;
        }
    }
    PenSize(3, 3);
    if (!show) ForeColor(whiteColor);
    // A line of no length leaves one print of the pen, here three by three pixels. Starting at
    // left - 2, the dot covers the edge and the two pixels before it.
    auto dot = [](SmallInt h, SmallInt v) {
        MoveTo(h, v);
        LineTo(h, v);
    };
    dot(SmallInt(r.left - 2), SmallInt(r.top - 2));
    dot(r.right, r.bottom);
    // A line gets dots only at its two ends; the other corners of its rectangle are not on it.
    if (!line) {
        dot(r.right, SmallInt(r.top - 2));
        dot(SmallInt(r.left - 2), r.bottom);
    }
    ForeColor(blackColor);
    PenNormal();
    SetPort(saved);
}

void layouteditor::DrawField(const TemplateNode& node, const Rect& w) {
    // Draws into the current port, with w in window coordinates. Font settings stay changed
    // afterwards, and the callers' own resets deal with them.
    const SmallInt kind = node.rec.kind;
    if ((kind >= 0 && kind <= 199) || (kind >= 210 && kind <= 231)) {
        SmallInt font = 0;
        GetFNum(Str255(node.rec.fontName), &font);
        TextFont(font);
        TextSize(node.rec.fontSize);
        TextFace(uint8_t(node.rec.fontStyle));
        FontInfo info{};
        GetFontInfo(&info);
        // Text is placed by its baseline: with top 100, ascent 9 and leading 1 it stands at 110.
        MoveTo(w.left, SmallInt(w.top + info.ascent + info.leading));
        DrawString((kind == 198 || kind == 199) ? Str255(node.rec.nameText) : Str255(node.rec.label));
    } else if (kind >= 200 && kind <= 202) {
        // Limited to 1 to 3 like the pen of the drawing tool, so a record with another number
        // still draws a visible line.
        const SmallInt pen = SmallInt(std::clamp<LongInt>(node.rec.itemNumber, 1, 3));
        PenSize(pen, pen);
        if (kind == kTemplateBox) FrameRect(&w);
        if (kind == kTemplateOval) FrameOval(&w);
        if (kind == kTemplateLine) {
            // Drawn from corner to corner as stored, which is why w must not be put in order
            // first.
            MoveTo(w.left, w.top);
            LineTo(w.right, w.bottom);
        }
        PenNormal();
    } else if (kind == kTemplatePicture && node.picture) {
        DrawPicture(node.picture, &w);
    }
}

// Redraws the window from back to front: background, grid, fields, then rulers and desk, and the
// controls last. Later layers cover what sticks out of earlier ones, so the order matters.
void SUTILITIES_UPDATESETUPWINDOW() {
    WindowPtr window = SUTILITIES_GETCURWINDOW();
    // This mode has no window of its own; the footer's fields are drawn in the main one.
    if (SGLOBALVARIABLES_CURLOOKMODE == LookMode::FooterPicture) window = SGLOBALVARIABLES_SETUPWINDOW;
    if (!window) return;
    const SmallInt band = layouteditor::CurrentBand();
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    Rect port{};
    GetWindowPortBounds(window, &port);
    Rect area = port;
    area.right = SmallInt(area.right - 15);
    area.bottom = SmallInt(area.bottom - 15);
    // The clip leaves out rulers and scroll bars, so that fields scrolled to the edge do not paint
    // over them.
    if (SGLOBALVARIABLES_SHOWRULES) area.top = SmallInt(area.top + kRulerWidth), area.left = SmallInt(area.left + kRulerWidth);
    ClipRect(&area);
    EraseRect(&area);
    if (SGLOBALVARIABLES_SUBACKGROUNDPICT) {
        Rect b = SGLOBALVARIABLES_SUBACKGROUNDRECT;
        // The background follows the scrolling, but not the shifts for rulers and header.
        OffsetRect(&b, SUTILITIES_ZOFFH(), SUTILITIES_ZOFFV());
        DrawPicture(reinterpret_cast<PicHandle>(SGLOBALVARIABLES_SUBACKGROUNDPICT), &b);
        ForeColor(redColor);
    }
    // The steps must be above zero: with a step of 0 a line would never reach the window's edge
    // and the loop would not end.
    if (SGLOBALVARIABLES_SHOWGRID && SGLOBALVARIABLES_VSNAP > 0 && SGLOBALVARIABLES_HSNAP > 0) {
        Point origin{};
        // The grid starts where layout point 0, 0 now lies, so it moves with the page.
        SUTILITIES_OFFPOINT(Point{0, 0}, origin);
        Pattern gray{};
        PenPat(GetQDGlobalsGray(&gray));
        for (int k = 0; origin.v + k * SGLOBALVARIABLES_VSNAP < port.bottom; ++k) {
            // Every SGLOBALVARIABLES_NUMLINES-th line is thicker, except the first. With 4 and a
            // step of 18 these are the lines at 72, 144 and so on. The test for zero also protects
            // the remainder operation.
            const bool heavy = k > 0 && SGLOBALVARIABLES_NUMLINES > 0 && k % SGLOBALVARIABLES_NUMLINES == 0;
            PenSize(heavy ? 2 : 1, heavy ? 2 : 1);
            MoveTo(0, SmallInt(origin.v + k * SGLOBALVARIABLES_VSNAP));
            LineTo(SmallInt(port.right - 16), SmallInt(origin.v + k * SGLOBALVARIABLES_VSNAP));
        }
        for (int k = 0; origin.h + k * SGLOBALVARIABLES_HSNAP < port.right; ++k) {
            const bool heavy = k > 0 && SGLOBALVARIABLES_NUMLINES > 0 && k % SGLOBALVARIABLES_NUMLINES == 0;
            PenSize(heavy ? 2 : 1, heavy ? 2 : 1);
            MoveTo(SmallInt(origin.h + k * SGLOBALVARIABLES_HSNAP), 0);
            LineTo(SmallInt(origin.h + k * SGLOBALVARIABLES_HSNAP), SmallInt(port.bottom - 16));
        }
        PenNormal();
    }
    SURectManagePtr rect = SGLOBALVARIABLES_SFIRSTRECT;
    for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f && rect; f = (**f).next, rect = rect->next) {
        const TemplateNode& node = **f;
        // Skipped only inside the loop, since both lists still have to move on together.
        if (node.rec.band != band) continue;
        Rect w{};
        SUTILITIES_OFFRECT(rect->rectangle, w);
        layouteditor::DrawField(node, w);
        if (rect->selected) SUTILITIES_DOTRECT(w, true);
    }
    TextFont(0);
    TextSize(12);
    TextFace(0);
    ForeColor(blackColor);
    // Rulers, the page's edges and the gray desk around the page.
    Rect desk = port;
    // A wider clip than that of the fields, because the rulers are now drawn too, over whatever
    // lies in their strips.
    desk.bottom = SmallInt(desk.bottom - 15);
    if (SGLOBALVARIABLES_CURLOOKMODE == LookMode::Normal) desk.right = SmallInt(desk.right - 15);
    ClipRect(&desk);
    SUTILITIES_DRAWGRAYFIELD();
    PenNormal();
    // The controls lie outside the clip used so far, so it is opened to the whole window before
    // they are drawn.
    ClipRect(&port);
    DrawControls(window);
    SetPort(saved);
}

namespace {

// The marks of one ruler: along x (horizontal) or y, for a length in inches
// with extra whole inches, scrolled by offset.
void RulerMarks(bool horizontal, double inches, int extraInches, int offset) {
    // A mark runs from the given distance to the ruler's inner edge at 15: from 0 for an inch, 6
    // for a half, 11 for a quarter.
    auto mark = [horizontal](int at, int from) {
        horizontal ? MoveTo(SmallInt(at), SmallInt(from)) : MoveTo(SmallInt(from), SmallInt(at));
        horizontal ? LineTo(SmallInt(at), 15) : LineTo(15, SmallInt(at));
    };
    const int whole = std::clamp(int(std::floor(inches)), 0, 255);
    const int n = std::min(whole + extraInches, 255);
    for (int i = 1; i <= n; ++i) {
        // For the first inch without scrolling the marks fall at 87, 51, 33 and 69, which is 15
        // for the ruler plus 72, 36, 18 and 54.
        mark(72 * i + 15 - offset, 0);
        mark(72 * i - 21 - offset, 6);
        mark(72 * (i - 1) + 33 - offset, 11);
        mark(72 * i - 3 - offset, 11);
        horizontal ? MoveTo(SmallInt(72 * i + 18 - offset), 8) : MoveTo(2, SmallInt(72 * i + 13 - offset));
        DrawString(Str255(std::to_string(i)));
    }
    // The rest of a broken length, placed after the last whole inch. The tests are strict: 8.5
    // inches get the mark at a quarter but not the one at the half, which is the page's edge.
    const double part = inches - whole;
    if (part > 0.25) mark(72 * n + 33 - offset, 11);
    if (part > 0.5) mark(72 * n + 51 - offset, 6);
    if (part > 0.75) mark(72 * n + 69 - offset, 11);
}

}  // namespace

void SUTILITIES_DRAWGRAYFIELD() {
    const LookMode mode = SGLOBALVARIABLES_CURLOOKMODE;
    WindowPtr window = SUTILITIES_GETCURWINDOW();
    // Draws into the port and clip that the caller has set.
    if (mode == LookMode::FooterPicture || !window) return;
    const int bands = (SGLOBALVARIABLES_SHOWHEAD ? 1 : 0) + (SGLOBALVARIABLES_SHOWFOOT ? 1 : 0);
    if (SGLOBALVARIABLES_SHOWRULES) {
        Rect bounds{};
        GetWindowPortBounds(window, &bounds);
        Rect across{0, 0, 15, bounds.right}, down{0, 0, bounds.bottom, 15};
        EraseRect(&across);
        EraseRect(&down);
        SGLOBALVARIABLES_LASTGREYPT = Point{-32760, -32760};  // the pointer's marks went with them
        Rect corner{0, 0, 14, 14};
        Pattern black{};
        FillRect(&corner, GetQDGlobalsBlack(&black));
        PenSize(1, 2);
        MoveTo(0, 14);
        // The ruler's edge line is as long as the page, so it also shows where the page ends.
        LineTo(SmallInt(PagePixels(SGLOBALVARIABLES_SPAGEWD) + 15), 14);
        PenSize(2, 1);
        MoveTo(14, 0);
        LineTo(14, SmallInt(std::min(PagePixels(SGLOBALVARIABLES_SPAGEHT) + 15 + 72 * bands, 32000)));
        PenNormal();
        TextFont(kFontIDGeneva);
        TextFace(0);
        TextSize(9);
        const int h = SGLOBALVARIABLES_HSCROLL ? GetControlValue(SGLOBALVARIABLES_HSCROLL) : 0;
        const int v = SGLOBALVARIABLES_VSCROLL ? GetControlValue(SGLOBALVARIABLES_VSCROLL) : 0;
        RulerMarks(true, SGLOBALVARIABLES_SPAGEWD, 0, h);
        RulerMarks(false, SGLOBALVARIABLES_SPAGEHT, bands, v);
        TextFont(0);
        TextSize(12);
    }
    Rect port{};
    GetWindowPortBounds(window, &port);
    if (mode == LookMode::Normal && (SGLOBALVARIABLES_SHOWHEAD || SGLOBALVARIABLES_SHOWFOOT)) {
        // The bands shown above and below the page body, as their pictures.
        RgnHandle clip = NewRgn();
        // The clip is narrowed for the band pictures only. The caller's clip is kept in a region
        // and put back, and the region is disposed of.
        GetClip(clip);
        Rect area = port;
        area.right = SmallInt(area.right - 15);
        area.bottom = SmallInt(area.bottom - 15);
        if (SGLOBALVARIABLES_SHOWRULES) area.top = SmallInt(area.top + kRulerWidth), area.left = SmallInt(area.left + kRulerWidth);
        ClipRect(&area);
        const SmallInt rulers = SGLOBALVARIABLES_SHOWRULES ? kRulerWidth : 0;
        auto place = [rulers](PicHandle pict, SmallInt below) {
            if (!pict) return;
            Rect frame{};
            QDGetPictureBounds(pict, &frame);
            // The pictures scroll with the page, at the place their own frames give. The footer
            // goes 72 pixels lower when the header is shown as well.
            OffsetRect(&frame, SmallInt(rulers + SUTILITIES_ZOFFH()), SmallInt(rulers + SUTILITIES_ZOFFV() + below));
            DrawPicture(pict, &frame);
        };
        if (SGLOBALVARIABLES_SHOWHEAD) place(SGLOBALVARIABLES_HEADERPICT, 0);
        if (SGLOBALVARIABLES_SHOWFOOT) place(SGLOBALVARIABLES_FOOTERPICT, SGLOBALVARIABLES_SHOWHEAD ? kBandHeight : 0);
        SetClip(clip);
        DisposeRgn(clip);
    }
    // Only the page view has a vertical scroll bar to leave out at the right.
    const int a = mode == LookMode::Normal ? 15 : 0;
    Point corner{};
    // The page's bottom right corner in the window. For 8.5 by 11 inches, unscrolled, with rulers
    // and both bands, it is h 612 + 15 = 627 and v 792 + 15 + 72 + 72 = 951; the header's 72 is
    // added by SUTILITIES_OFFPOINT, the footer's in the next line.
    SUTILITIES_OFFPOINT(Point{PagePixels(SGLOBALVARIABLES_SPAGEHT), PagePixels(SGLOBALVARIABLES_SPAGEWD)}, corner);
    if (mode == LookMode::Normal && SGLOBALVARIABLES_SHOWFOOT) corner.v = SmallInt(corner.v + 72);
    Pattern gray{};
    GetQDGlobalsGray(&gray);
    PenSize(2, 2);
    // The gray is painted only if the page ends inside the visible part. It starts two pixels
    // further on, beside the edge line of that width.
    if (port.right - a > corner.h) {
        MoveTo(corner.h, 0);
        LineTo(corner.h, mode == LookMode::Normal ? std::min<SmallInt>(corner.v, SmallInt(port.bottom - 16))
                                                  : SmallInt(port.bottom - 16));
        Rect right{0, SmallInt(corner.h + 2), SmallInt(port.bottom - 15), SmallInt(port.right - a)};
        FillRect(&right, &gray);
    }
    if (mode == LookMode::Normal && port.bottom - 15 > corner.v) {
        MoveTo(0, corner.v);
        LineTo(std::min<SmallInt>(corner.h, SmallInt(port.right - 1 - a)), corner.v);
        Rect below{SmallInt(corner.v + 2), 0, SmallInt(port.bottom - 15), SmallInt(port.right - a)};
        FillRect(&below, &gray);
    }
    PenNormal();
}

void SUTILITIES_SETFONTMENU(bool fonts, bool sizes, const Str255& name, SmallInt size, uint8_t style) {
    static constexpr SmallInt kMenuSizes[] = {9, 10, 12, 14, 18};
    MenuRef fontMenu = SGLOBALVARIABLES_STHEMENU.font, sizeMenu = SGLOBALVARIABLES_STHEMENU.size;
    if (fonts && fontMenu) {
        for (SmallInt i = 1; i <= CountMenuItems(fontMenu); ++i) {
            Str255 text;
            GetMenuItemText(fontMenu, i, text);
            // The two false arguments make the comparison ignore case and diacritical marks.
            CheckMenuItem(fontMenu, i, EqualString(text, name, false, false));
        }
        if (sizeMenu) {
            SmallInt family = 0;
            GetFNum(name, &family);
            // Sizes the font really has are shown in outline style; the others would have to be
            // scaled.
            for (SmallInt i = 1; i <= 5; ++i)
                SetItemStyle(sizeMenu, i, RealFont(family, kMenuSizes[i - 1]) ? outline : normal);
        }
    }
    if (!sizeMenu) return;
    if (sizes) {
        for (SmallInt i = 1; i <= 7; ++i) CheckMenuItem(sizeMenu, i, false);
        // Item 6 is checked for a size that is not among the five fixed ones.
        SmallInt item = 6;
        for (SmallInt i = 1; i <= 5; ++i)
            if (kMenuSizes[i - 1] == size) item = i;
        CheckMenuItem(sizeMenu, item, true);
    }
    // Item 8 is the plain style and is checked only for 0; items 9 to 13 stand for bits 0 to 4, so
    // style 3 checks items 9 and 10.
    for (SmallInt i = 8; i <= 13; ++i) CheckMenuItem(sizeMenu, i, i == 8 ? style == 0 : (style & (1 << (i - 9))) != 0);
}

// Changes the flags alone. Dots already on the screen stay until the window is drawn again, unlike
// in DeselectAll.
void SUTILITIES_CLEARSELFLAGS() {
    for (SURectManagePtr r = SGLOBALVARIABLES_SFIRSTRECT; r; r = r->next) r->selected = false;
}

// Paints over the dots of each selected field in white and resets the selection's bounds, without
// redrawing the window.
void layouteditor::DeselectAll() {
    for (SURectManagePtr r = SGLOBALVARIABLES_SFIRSTRECT; r; r = r->next) {
        if (!r->selected) continue;
        r->selected = false;
        Rect w{};
        SUTILITIES_OFFRECT(r->rectangle, w);
        SUTILITIES_DOTRECT(w, false);
    }
    SGLOBALVARIABLES_MAJORRECT = Rect{32000, 32000, 0, 0};
}

// Handles a click on a field, or on none when given is null. Without Shift the others are
// deselected first; with Shift the field is added or, if already selected, taken out.
void SUTILITIES_SELECTFIELD(SURectManagePtr given) {
    Rect& major = SGLOBALVARIABLES_MAJORRECT;
    if (!SGLOBALVARIABLES_SHIFTKEYDOWN) {
        layouteditor::DeselectAll();
    }
    if (!given) {
        major = Rect{32000, 32000, 0, 0};
        return;
    }
    Rect w{};
    SUTILITIES_OFFRECT(given->rectangle, w);
    const Rect o = Ordered(w);
    // Widening is enough when a field is added, since bounds never shrink then.
    major = Rect{std::min(major.top, o.top), std::min(major.left, o.left), std::max(major.bottom, o.bottom),
                 std::max(major.right, o.right)};
    if (SGLOBALVARIABLES_SHIFTKEYDOWN && given->selected) {
        given->selected = false;
        SUTILITIES_DOTRECT(w, false);
        // Taking a field out can make the bounds smaller, so they are gathered again from those
        // that remain. -999 records that none does.
        major = Rect{32000, 32000, 0, 0};
        if (!layouteditor::WidenBySelection(major)) SGLOBALVARIABLES_FIELDSELECTED = -999;
        return;
    }
    given->selected = true;
    SUTILITIES_DOTRECT(w, true);
}

// Removes the selected fields for good, from both lists at once. It makes no undo record and draws
// nothing itself.
void SUTILITIES_SDOHFCLEAR() {
    SGLOBALVARIABLES_MAJORRECT = Rect{32000, 32000, 0, 0};
    TemplateHndl field = SGLOBALVARIABLES_SFIRSTLOCATION;
    SURectManagePtr rect = SGLOBALVARIABLES_SFIRSTRECT;
    TemplateHndl prevField = nullptr;
    SURectManagePtr prevRect = nullptr;
    while (field && rect) {
        TemplateHndl nextField = (**field).next;
        SURectManagePtr nextRect = rect->next;
        if (rect->selected) {
            // prevField is the last node kept, so a run of selected neighbours is bridged one
            // after another. Without one the head of the list moves on.
            if (prevField) (**prevField).next = nextField; else SGLOBALVARIABLES_SFIRSTLOCATION = nextField;
            if (prevRect) prevRect->next = nextRect; else SGLOBALVARIABLES_SFIRSTRECT = nextRect;
            layouteditor::DisposeFieldNode(field);
            delete rect;
        } else {
            prevField = field;
            prevRect = rect;
        }
        field = nextField;
        rect = nextRect;
    }
    SGLOBALVARIABLES_FIELDSELECTED = 0;
    SUTILITIES_SMAKEDIRTY();
}

// ---- Text and picture fields --------------------------------------------------------------------

// The insertion point of a new field, in layout coordinates.
Point layouteditor::InsertionPoint() {
    // Ten pixels inside the visible page area. The ruler and header shifts added here are taken
    // off again by the conversion, which leaves 10 plus the scroll value: scrolled down by 30, a
    // new field gets v 40.
    Point at{10, 10};
    if (SGLOBALVARIABLES_SHOWRULES) at.h = SmallInt(at.h + 15), at.v = SmallInt(at.v + 15);
    if (ShiftsForHeader()) at.v = SmallInt(at.v + 72);
    Point position{};
    SUTILITIES_ZOFFPOINT(at, position);
    return position;
}

namespace {
constexpr SmallInt kTextDialog = 5007;
}  // namespace

// False when memory ran out.
bool layouteditor::AddNewField(LayoutField& field) {
    // The result is false for a full layout too, in which case the user has already been told.
    if (!layouteditor::RoomForFields(1)) return false;
    const Point at = layouteditor::InsertionPoint();
    field.rec.top = at.v;
    field.rec.left = at.h;
    field.rec.band = layouteditor::CurrentBand();
    // Created before the undo record and the selection are touched, so a failure leaves both as
    // they were.
    TemplateHndl node = layouteditor::NewFieldNode(field);
    if (!node) return false;
    // The new field is the one selected, so that it can be moved off
    // whatever lies under it at once; an undo record of the old selection
    // would pair with the wrong fields now.
    layouteditor::DiscardUndo();
    layouteditor::DeselectAll();
    layouteditor::AppendField(node, true);
    // The new field is the last, so the count is its index.
    SGLOBALVARIABLES_FIELDSELECTED = SmallInt(layouteditor::FieldCount());
    SUCONTENT_BUILDMAJORRECT();
    SUTILITIES_SMAKEDIRTY();
    SUTILITIES_UPDATESETUPWINDOW();
    return true;
}

namespace {

// Runs dialog 5007 on text and the kind's check box; true on OK.
bool AskText(Str255& text, bool& plain) {
    Str255 prompt;
    GetIndString(prompt, kEditorStrings, 25);
    // The prompt has to be set before the dialog is created, as its text takes the place of the
    // parameter there.
    ParamText(prompt, Str255(), Str255(), Str255());
    DialogPtr dialog = GetNewDialog(kTextDialog, nullptr, WindowPtr(-1));
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, 1);
    utilities::SetDialogItemString(dialog, 4, text);
    SelectDialogItemText(dialog, 4, 0, 32767);
    utilities::SetCheckBox(dialog, 5, plain);
    DialogItemIndex item = 0;
    while (item != 1 && item != 2) {
        item = utilities::NextModalDialogItem(dialog);
        if (item == 5) utilities::ToggleCheckBox(dialog, 5);
    }
    // Both outputs are written on Cancel as well, so callers must look at the result before using
    // them.
    text = utilities::DialogItemString(dialog, 4);
    plain = utilities::CheckBoxOn(dialog, 5);
    DisposeDialog(dialog);
    return item == 1;
}

}  // namespace

bool SUTILITIES_ADDTEXT() {
    // Asked before the dialog opens, so that nobody types a text that cannot be stored.
    if (!layouteditor::RoomForFields(1)) return false;
    Str255 text;
    bool plain = false;
    if (!AskText(text, plain)) return false;
    LayoutField field;
    TemplateRec& rec = field.rec;
    rec.kind = rec.group = plain ? kTemplateFixedText : kTemplateFixedText2;
    rec.fontName = PStr<20>(SGLOBALVARIABLES_SFONTNAME);
    rec.fontSize = SGLOBALVARIABLES_SFONTSIZE;
    rec.fontStyle = int8_t(SGLOBALVARIABLES_SFONTSTYLE);
    // The text goes into both fields, which hold up to 20 and 50 characters.
    rec.label = PStr<20>::fromBytes(text.bytes());
    rec.nameText = PStr<50>::fromBytes(text.bytes());
    return layouteditor::AddNewField(field);
}

namespace {

// Puts commas in from the right, which keeps the earlier positions valid: 1234567 becomes 1234,567
// and then 1,234,567. Up to three digits stay as they are.
std::string Grouped(std::size_t n) {
    std::string digits = std::to_string(n);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(std::size_t(at), ",");
    return digits;
}

}  // namespace

// Reaching the limit exactly is allowed. On false the message has been shown, so callers just
// return.
bool layouteditor::RoomForFields(int more) {
    const int count = layouteditor::FieldCount();
    if (count + more <= kMaxLayoutFields) return true;
    utilities::StopMessage(Str255("No more fields can be added: a layout can hold at most " +
                                  Grouped(std::size_t(kMaxLayoutFields)) + " fields, and this one holds " +
                                  Grouped(std::size_t(count)) + "."));
    return false;
}

bool layouteditor::PicturesFit(std::size_t added) {
    // The resources a save writes: the version stamp, the data file, the
    // background, every formula and every picture.
    constexpr std::size_t kLength = 4;
    // Each resource costs its data plus a 4-byte length; the start value counts the 2-byte version
    // stamp and the data file's record.
    std::size_t used = kLength + 2 + kLength + sizeof(EZEntryRec);
    if (Handle b = SGLOBALVARIABLES_SUBACKGROUNDPICT) used += kLength + std::size_t(GetHandleSize(b));
    for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f; f = (**f).next) {
        if ((**f).formula) used += kLength + sizeof(AccumulatorRec);
        if ((**f).picture) used += kLength + std::size_t(GetHandleSize(reinterpret_cast<Handle>((**f).picture)));
    }
    // The sizes are unsigned, so used is first held to the maximum; otherwise an overfull layout
    // would make the difference wrap to a huge number and accept any picture.
    if (added + kLength <= kMaxLayoutResourceBytes - std::min(used, kMaxLayoutResourceBytes) ) return true;
    utilities::StopMessage(Str255("This picture cannot be added: it takes " + Grouped(added) +
                                  " bytes, and the pictures of a layout can take at most " +
                                  Grouped(kMaxLayoutResourceBytes) + " bytes together (" + Grouped(used) +
                                  " are taken). Use a smaller picture."));
    return false;
}

bool SUTILITIES_ADDPICTURE() {
    ScrapRef scrap = nullptr;
    // A picture begins with a 2-byte size and an 8-byte frame, so fewer than 10 bytes cannot be
    // one.
    Size size = 0;
    if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorSize(scrap, FourCC("PICT"), &size) != noErr || size < 10)
        return false;
    // Both limits are checked before the data is copied from the scrap.
    if (!layouteditor::RoomForFields(1) || !layouteditor::PicturesFit(std::size_t(size))) return false;
    LayoutField field;
    field.picture.resize(std::size_t(size));
    if (GetScrapFlavorData(scrap, FourCC("PICT"), &size, field.picture.data()) != noErr) return false;
    TemplateRec& rec = field.rec;
    rec.kind = rec.group = kTemplatePicture;
    rec.valueText = "Not Defined";
    rec.nameText = PStr<50>(std::to_string(size));
    return layouteditor::AddNewField(field);
}

// Runs the same dialog on an existing text. Cancel leaves the record untouched. It neither
// measures the field again nor redraws the window.
void SUTILITIES_EDITTHETEXT(TemplateHndl field) {
    if (!field) return;
    Str255 text((**field).rec.nameText);
    bool plain = (**field).rec.kind == kTemplateFixedText;
    if (!AskText(text, plain)) return;
    // The reference is taken only after the dialog, because the block behind a handle may move
    // while other memory is allocated.
    TemplateRec& rec = (**field).rec;
    rec.kind = plain ? kTemplateFixedText : kTemplateFixedText2;
    rec.label = PStr<20>::fromBytes(text.bytes());
    rec.nameText = PStr<50>::fromBytes(text.bytes());
    SUTILITIES_SMAKEDIRTY();
}
