/*
 * Keeps the program's windows in one front-to-back list and does what hangs on it: layers, the
 * active window, hit testing, tracking the mouse, update regions and drawing the screen. Calls
 * that change order or visibility edit the list, mostly through Place, and then run Reactivate,
 * which works out the active window and posts the events. A window draws in local coordinates into
 * a surface of its own, while its content rectangle, update region and frame parts are global.
 * DrawScreen copies those surfaces onto one screen port from back to front. Calls such as
 * SelectWindow or MoveWindow do nothing for a pointer that is not in the list.
 */
#include "platform/Windows.h"

#include <algorithm>

#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/Memory.h"
#include "platform/MenuBarService.h"
#include "platform/Menus.h"
#include "platform/QuickDrawInternal.h"
#include "platform/ScreenDamage.h"
#include "platform/Resources.h"
#include "platform/StopSignals.h"

namespace {

// The pointers here are raw, so a window that goes away must leave every one of these lists.
// DisposeWindow clears it from hiddenBySuspend, and the WindowRecord destructor from list, active,
// overModal and served.
struct WindowState {
    std::vector<WindowPtr> list;  // front to back
    // The window that last got an activate event, nil when none; Reactivate compares against it so
    // that events go out on a change alone.
    WindowPtr active = nullptr;
    RgnHandle gray = nullptr;
    GrafPtr screen = nullptr;
    std::vector<WindowPtr> hiddenBySuspend;  // to show again on resume
    // Selected while a modal window was shown: in front of the modal windows
    // until none is shown.
    std::vector<WindowPtr> overModal;
    // The menus of the bar each window's own loop serves (ServeMenusIn).
    struct ServedMenus {
        WindowPtr window = nullptr;
        // When true, the menus list below is not consulted.
        bool wholeBar = false;
        std::vector<SmallInt> menus;
    };
    std::vector<ServedMenus> served;
};
// Built on first use, so it is ready whatever order the program's static objects are initialised
// in.
WindowState& W() {
    static WindowState s;
    return s;
}

bool InRange(SmallInt v, int lo, int hi) { return v >= lo && v <= hi; }

// Both ends of a range belong to it: 1056 and 1087 are floating, 1055 and 1088 are not.
bool IsFloatProc(SmallInt p) { return InRange(p, 1056, 1087) || InRange(p, 1984, 1999); }
bool IsModalProc(SmallInt p) {
    return p == dBoxProc || p == plainDBox || p == altDBoxProc || p == movableDBoxProc || InRange(p, 1040, 1046);
}

bool OverModal(WindowPtr w) {
    const auto& over = W().overModal;
    return !over.empty() && std::find(over.begin(), over.end(), w) != over.end();
}

// Larger numbers lie in front: 1 for documents, 2 for floating windows, 3 for modal ones. A window
// in overModal counts as 3 whatever its class, which is how a document can stand in front of a
// dialog. The answer rests on windowClass and overModal, so both must be right before Place is
// called.
int Layer(WindowPtr w) {
    if (OverModal(w)) return 3;
    if (w->windowClass == kFloatingWindowClass) return 2;
    if (w->windowClass == kAlertWindowClass || w->windowClass == kMovableAlertWindowClass ||
        w->windowClass == kModalWindowClass || w->windowClass == kMovableModalWindowClass)
        return 3;
    return 1;
}

// The order of the tests matters: movableDBoxProc also passes IsModalProc, so the movable and
// alert procs are picked out before that test, or they could end as plain modal windows without a
// class that says they move.
WindowClass ClassOfProc(SmallInt p) {
    if (IsFloatProc(p)) return kFloatingWindowClass;
    if (p == kWindowAlertProc) return kAlertWindowClass;
    if (p == kWindowMovableAlertProc) return kMovableAlertWindowClass;
    if (p == movableDBoxProc || p == kWindowMovableModalDialogProc || p == kWindowMovableModalGrowProc)
        return kMovableModalWindowClass;
    if (IsModalProc(p)) return kModalWindowClass;
    if (p == plainDBox) return kPlainWindowClass;
    return kDocumentWindowClass;
}

bool HasTitleBar(WindowPtr w) {
    SmallInt p = w->procID;
    if (IsFloatProc(p)) return true;
    // Tested ahead of IsModalProc, which accepts movableDBoxProc too and would deny it a title
    // bar.
    if (p == movableDBoxProc || p == kWindowMovableModalDialogProc || p == kWindowMovableAlertProc ||
        p == kWindowMovableModalGrowProc)
        return true;
    if (IsModalProc(p)) return false;
    if (w->windowClass == kPlainWindowClass) return false;
    return true;
}

// Answers for a window without a title bar as well, so its callers ask HasTitleBar first.
SmallInt TitleHeight(WindowPtr w) { return IsFloatProc(w->procID) ? 16 : 22; }

bool HasGrow(WindowPtr w) {
    SmallInt p = w->procID;
    if (w->attributes & kWindowResizableAttribute) return true;
    if (p == documentProc || p == zoomDocProc || p == kWindowMovableModalGrowProc || p == floatGrowProc ||
        p == floatZoomGrowProc)
        return true;
    // In this range the lowest bit tells: 1025 has a grow box, 1026 has none.
    if (InRange(p, 1024, 1031)) return (p & 1) != 0;
    // Here it is the second bit: 1058 has a grow box, 1057 has none, and kWindowFloatProc is left
    // out by name.
    if (InRange(p, 1056, 1071)) return (p & 2) != 0 && p != kWindowFloatProc;
    return false;
}

bool HasZoom(WindowPtr w) {
    SmallInt p = w->procID;
    if (w->attributes & kWindowFullZoomAttribute) return true;
    return p == zoomDocProc || p == zoomNoGrow || InRange(p, 1026, 1031) || InRange(p, 1061, 1071) ||
           p == floatZoomProc || p == floatZoomGrowProc;
}

bool HasClose(WindowPtr w) { return HasTitleBar(w) && (w->goAwayFlag || (w->attributes & kWindowCloseBoxAttribute)); }

// Compares the pointer with those in the list and does not look behind it, so it can be asked
// about a window that has already been disposed of.
bool Listed(WindowPtr w) {
    if (!w) return false;
    auto& l = W().list;
    return std::find(l.begin(), l.end(), w) != l.end();
}

// Global <-> local of a window's port.
Point LocalOffset(WindowPtr w) {
    // This is what must be added to a global point to make it local. With the port starting at 0,0
    // and the content at v 100, h 50, it is v -100, h -50, and the global point v 120, h 60
    // becomes v 20, h 10. LocalToGlobalRgn takes the same offset away again.
    return Point{SmallInt(w->portRect.top - w->globalOrigin.v), SmallInt(w->portRect.left - w->globalOrigin.h)};
}

void LocalToGlobalRgn(WindowPtr w, RgnHandle rgn) {
    Point o = LocalOffset(w);
    OffsetRgn(rgn, SmallInt(-o.h), SmallInt(-o.v));
}

void ContentRgn(WindowPtr w, RgnHandle rgn) { RectRgn(rgn, &w->content); }

// The region is cut to the content before it is joined on, so the update region does not reach
// into the frame or past the window's edge. Both regions are global.
void AddUpdate(WindowPtr w, RgnHandle globalRgn) {
    RgnHandle c = NewRgn();
    ContentRgn(w, c);
    SectRgn(globalRgn, c, c);
    UnionRgn(w->updateRgn, c, w->updateRgn);
    DisposeRgn(c);
}

// Needs no cut to the content, since taking away cannot add anything outside it.
void RemoveUpdate(WindowPtr w, RgnHandle globalRgn) { DiffRgn(w->updateRgn, globalRgn, w->updateRgn); }

void InvalidateAll(WindowPtr w) {
    RgnHandle c = NewRgn();
    ContentRgn(w, c);
    UnionRgn(w->updateRgn, c, w->updateRgn);
    DisposeRgn(c);
}

// Erases a local region of the window to its background: the background
// colour and pattern of its port, the same ones its items erase with. The
// port's clipping and visible regions do not limit it; the current port is
// kept.
void EraseToBackground(WindowPtr w, RgnHandle localRgn) {
    GrafPtr save;
    GetPort(&save);
    SetPort(w);
    RgnHandle clip = NewRgn(), vis = NewRgn(), all = NewRgn();
    // Both regions are copied out before they are widened to the whole port, and put back after
    // the erase. BeginUpdate counts on getting its visible region back unchanged.
    GetClip(clip);
    GetPortVisibleRegion(w, vis);
    RectRgn(all, &w->portRect);
    SetClip(all);
    SetPortVisibleRegion(w, all);
    EraseRgn(localRgn);
    SetPortVisibleRegion(w, vis);
    SetClip(clip);
    DisposeRgn(all);
    DisposeRgn(vis);
    DisposeRgn(clip);
    SetPort(save);
}

void EraseAllToBackground(WindowPtr w) {
    RgnHandle r = NewRgn();
    RectRgn(r, &w->portRect);
    EraseToBackground(w, r);
    DisposeRgn(r);
}

// Puts a window into the list: behind kFirstWindowOfClass means the front of
// its layer, nil the back of its layer, a window: right behind it (within the
// layer's bounds).
void Place(WindowPtr w, WindowPtr behind) {
    auto& l = W().list;
    // Taken out first, so a window that is already listed moves instead of standing there twice,
    // and so the iterators found below stay valid until the insert.
    l.erase(std::remove(l.begin(), l.end(), w), l.end());
    const int layer = Layer(w);
    // The list is kept sorted from the highest layer down, so these two bound the run of windows
    // in this layer. With layers 3, 2, 1, 1 and a window of layer 1, firstOfLayer is index 2 and
    // pastLayer the end. When the layer has no window yet, both give the one spot where it
    // belongs.
    auto firstOfLayer = std::find_if(l.begin(), l.end(), [&](WindowPtr x) { return Layer(x) <= layer; });
    auto pastLayer = std::find_if(l.begin(), l.end(), [&](WindowPtr x) { return Layer(x) < layer; });
    auto at = firstOfLayer;
    if (behind == nullptr) {
        at = pastLayer;
    } else if (behind != kFirstWindowOfClass && Listed(behind)) {
        auto b = std::find(l.begin(), l.end(), behind) + 1;
        // The clamp keeps the list sorted. In the example above, a document asked to go behind the
        // dialog at index 0 would get index 1, in front of the floating window; it is held to
        // index 2, the front of the documents. A behind that is not listed leaves the window at
        // the front of its layer.
        at = std::clamp(b, firstOfLayer, pastLayer);
    }
    l.insert(at, w);
}

// Floating windows are left out, so clicking or showing one does not take the active state from
// the document or dialog below it.
bool Activatable(WindowPtr w) {
    return w->visible && Layer(w) != 2 && !(w->attributes & kWindowNoActivatesAttribute);
}

// Recomputes the active window and posts activate and deactivate events.
void Reactivate() {
    auto& st = W();
    // A window brought in front of the modal windows goes back to its own
    // layer (in front of it) once no modal window is shown.
    const bool modalShown = std::any_of(st.list.begin(), st.list.end(),
                                        [](WindowPtr w) { return w->visible && !OverModal(w) && Layer(w) == 3; });
    if (!modalShown && !st.overModal.empty()) {
        std::vector<WindowPtr> over;
        // Gathered from the list, which gives front-to-back order; overModal itself is in the
        // order the windows were shown.
        for (WindowPtr w : st.list)
            if (OverModal(w)) over.push_back(w);
        // Emptied before Place runs, since Layer would otherwise still answer 3 and the windows
        // would stay among the modal ones.
        st.overModal.clear();
        // Walked backwards because each one goes to the front of its layer: for A in front of B, B
        // is placed first and then A, which leaves A in front.
        for (auto it = over.rbegin(); it != over.rend(); ++it) Place(*it, kFirstWindowOfClass);
    }
    WindowPtr now = nullptr;
    for (WindowPtr w : st.list) {
        // Floating windows look active whenever they are visible, apart from the one active window
        // and without an event.
        if (Layer(w) == 2) w->hilited = w->visible;
        if (!now && Activatable(w)) now = w;
    }
    // With the same window active there is nothing to post, so callers can run this after any
    // change to the list.
    if (now == st.active) return;
    // The old window is told first and the new one after it. DisposeWindow sets active to nil
    // beforehand, so a window that is gone gets no event.
    if (st.active && Listed(st.active)) {
        st.active->hilited = false;
        platform::PostActivateEvent(st.active, false);
    }
    st.active = now;
    if (now) {
        now->hilited = true;
        platform::PostActivateEvent(now, true);
    }
}

// The outline that follows the mouse while a window is dragged or grown
// (DrawScreen draws it; empty when there is none).
Rect gTrackOutline{0, 0, 0, 0};

// While the button is held, the outline of frame follows the mouse: moved by
// its travel from startPt (grow: its bottom right corner moved, the size kept
// within sizeRect).
void FollowWithOutline(const Rect& frame, Point startPt, bool grow, const Rect* sizeRect) {
    // The window stays where it is during this loop; the caller moves or sizes it after the button
    // is released.
    while (StillDown()) {
        const Point m = platform::Mouse().where;
        Rect r = frame;
        if (grow) {
            // Travel is added to the starting size: a frame 300 wide, pressed at h 500 with the
            // mouse now at h 520, gives a width of 320. Working in long keeps the sum from
            // wrapping before it is limited.
            long w = frame.right - frame.left + (m.h - startPt.h), h = frame.bottom - frame.top + (m.v - startPt.v);
            if (sizeRect) {
                // sizeRect holds limits and not a place: left and top are the smallest width and
                // height, right and bottom the largest. std::clamp needs its upper bound to be no
                // lower than its lower one, so a right of 50 with a left of 100 is raised and the
                // width becomes 100.
                w = std::clamp<long>(w, sizeRect->left, std::max<long>(sizeRect->left, sizeRect->right));
                h = std::clamp<long>(h, sizeRect->top, std::max<long>(sizeRect->top, sizeRect->bottom));
            }
            r.right = SmallInt(frame.left + std::max<long>(w, 1));
            r.bottom = SmallInt(frame.top + std::max<long>(h, 1));
        } else {
            OffsetRect(&r, SmallInt(m.h - startPt.h), SmallInt(m.v - startPt.v));
        }
        gTrackOutline = r;
    }
    // An empty outline tells the next DrawScreen to draw none.
    gTrackOutline = Rect{0, 0, 0, 0};
}

// Takes the mouse-up that ends the current click (holding polls first).
Point MouseUpPoint() {
    while (StillDown()) {
    }
    EventRecord up;
    // Taking the event off the queue keeps it from reaching the event loop as a click of its own.
    // Its place is where the button was let go, while the mouse may have moved on since; the
    // present place serves when no mouse-up is queued.
    if (platform::TakeQueuedEvent(mUpMask, &up)) return up.where;
    return platform::Mouse().where;
}

// Replaces the port's surface with one of the new size: white first, then the old picture at its
// top left corner. What lies past a smaller edge is lost, and what is gained stays white until the
// window draws there.
void ResizePort(WindowPtr w, SmallInt width, SmallInt height) {
    using platform::PortBacking;
    PortBacking& b = *w->backing;
    const int nw = std::max<int>(1, width), nh = std::max<int>(1, height);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, nw, nh);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (b.surface) {
        // Drawing still pending in cairo must reach the old surface before it is read as a source.
        cairo_surface_flush(b.surface);
        cairo_set_source_surface(cr, b.surface, 0, 0);
        cairo_paint(cr);
    }
    cairo_identity_matrix(cr);
    if (b.cr) cairo_destroy(b.cr);
    if (b.surface) cairo_surface_destroy(b.surface);
    b.surface = s;
    b.cr = cr;
    cairo_get_matrix(cr, &b.base);
    w->portRect.right = SmallInt(w->portRect.left + width);
    w->portRect.bottom = SmallInt(w->portRect.top + height);
    // The visible region follows the new port; left at the old size it would hide drawing in the
    // area gained.
    RgnHandle vis = NewRgn();
    RectRgn(vis, &w->portRect);
    SetPortVisibleRegion(w, vis);
    DisposeRgn(vis);
}

// A negative d makes the rectangle larger, which is how StructureRect gets from the content to the
// frame.
Rect Inset(Rect r, SmallInt d) {
    r.top = SmallInt(r.top + d);
    r.left = SmallInt(r.left + d);
    r.bottom = SmallInt(r.bottom - d);
    r.right = SmallInt(r.right - d);
    return r;
}

// Draws one window's frame and content on the screen port (the current port).
void DrawFrame(WindowPtr w) {
    // Everything here is in global coordinates, which are the screen port's own, so the frame
    // parts can be used as they come.
    const Rect s = platform::StructureRect(w);
    const bool active = w->hilited;
    RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF}, grey{0xDDDD, 0xDDDD, 0xDDDD},
        dim{0x8888, 0x8888, 0x8888};
    PenNormal();
    RGBForeColor(&white);
    PaintRect(&s);
    RGBForeColor(&black);
    FrameRect(&s);
    if (HasTitleBar(w)) {
        Rect tb = platform::TitleBarRect(w);
        Rect inner = Inset(tb, 1);
        inner.bottom = SmallInt(tb.bottom - 1);
        RGBForeColor(&grey);
        PaintRect(&inner);
        RGBForeColor(&black);
        MoveTo(tb.left, SmallInt(tb.bottom - 1));
        LineTo(SmallInt(tb.right - 1), SmallInt(tb.bottom - 1));
        // The title, centred, in the system font (smaller on floating windows).
        TextFont(systemFont);
        TextFace(normal);
        TextSize(IsFloatProc(w->procID) ? 9 : 12);
        // The width depends on the font, face and size set just above, so those must come first.
        // For a bar from 99 to 301 the middle is 200, and a title 60 wide starts at 170.
        SmallInt tw = StringWidth(w->title);
        SmallInt mid = SmallInt((tb.left + tb.right) / 2);
        SmallInt tl = SmallInt(mid - tw / 2);
        if (active) {
            // Stripes either side of the title.
            for (SmallInt v = SmallInt(inner.top + 3); v < inner.bottom - 3; v = SmallInt(v + 2)) {
                // Leaves room for the close box, which ends 20 pixels into the bar, and on the
                // other side for the zoom box, so the stripes do not run into either.
                SmallInt left = SmallInt(inner.left + (HasClose(w) ? 24 : 4));
                SmallInt right = SmallInt(inner.right - (HasZoom(w) ? 24 : 4));
                // A long title can reach past where the stripes begin; that side then gets none.
                if (tl - 6 > left) {
                    MoveTo(left, v);
                    LineTo(SmallInt(tl - 6), v);
                }
                if (tl + tw + 6 < right) {
                    MoveTo(SmallInt(tl + tw + 6), v);
                    LineTo(right, v);
                }
            }
            if (!w->title.empty()) {
                Rect back{SmallInt(inner.top + 1), SmallInt(tl - 5), SmallInt(inner.bottom - 1), SmallInt(tl + tw + 5)};
                RGBForeColor(&grey);
                PaintRect(&back);
            }
        }
        RGBForeColor(active ? &black : &dim);
        // The baseline below the top of the bar: (22 + 9) / 2 + 2 = 17 for an ordinary window, (16
        // + 9) / 2 + 1 = 13 for a floating one.
        MoveTo(tl, SmallInt(tb.top + (TitleHeight(w) + 9) / 2 + (IsFloatProc(w->procID) ? 1 : 2)));
        DrawString(w->title);
        RGBForeColor(&black);
        if (active && HasClose(w)) {
            Rect b = platform::CloseBoxRect(w);
            RGBForeColor(&white);
            PaintRect(&b);
            RGBForeColor(&black);
            FrameRect(&b);
        }
        if (active && HasZoom(w)) {
            Rect b = platform::ZoomBoxRect(w);
            RGBForeColor(&white);
            PaintRect(&b);
            RGBForeColor(&black);
            FrameRect(&b);
            Rect in{b.top, b.left, SmallInt(b.top + 7), SmallInt(b.left + 7)};
            FrameRect(&in);
        }
    } else if (!(w->procID == plainDBox || w->procID == kWindowPlainDialogProc ||
                 w->procID == kWindowShadowDialogProc || w->windowClass == kPlainWindowClass)) {
        // The double frame of modal dialogs and alerts.
        Rect in = Inset(s, 2);
        // The frame reaches 4 pixels past the content here. The thin line drawn above takes the
        // first, the second stays white, and this 2-pixel line takes the third and fourth, right
        // up to the content.
        PenSize(2, 2);
        FrameRect(&in);
        PenNormal();
    }
    // The content goes on last, over the white laid down for the whole structure. SizeWindow
    // changes portRect and content together, so the copy keeps its scale.
    Rect src = w->portRect;
    CopyBits(GetPortBitMapForCopyBits(w), GetPortBitMapForCopyBits(platform::ScreenPort()), &src, &w->content, srcCopy,
             nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------
// The window record
// ---------------------------------------------------------------------------

WindowRecord::WindowRecord(const Rect& bounds)
    : GrafPort(Rect{0, 0, SmallInt(std::max(1, bounds.bottom - bounds.top)),
                    SmallInt(std::max(1, bounds.right - bounds.left))}),
      updateRgn(NewRgn()),
      savedVis(NewRgn()) {
    // The content keeps the bounds as given even when they are empty, while the port is made at
    // least 1 by 1.
    content = bounds;
    globalOrigin = Point{bounds.top, bounds.left};
    // Starting with the first bounds means that a zoom in before any zoom out goes back to where
    // the window was made.
    userState = bounds;
    stdState = Rect{SmallInt(platform::kMenuBarHeight + 24), 4, SmallInt(platform::kScreenHeight - 4),
                    SmallInt(platform::kScreenWidth - 4)};
}

// Clears the window from the shared state on its own, because ResetWindowsForTesting deletes
// windows without going through DisposeWindow.
WindowRecord::~WindowRecord() {
    KillControls(this);
    auto& l = W().list;
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    if (W().active == this) W().active = nullptr;
    auto& over = W().overModal;
    over.erase(std::remove(over.begin(), over.end(), this), over.end());
    auto& served = W().served;
    served.erase(std::remove_if(served.begin(), served.end(), [this](const auto& s) { return s.window == this; }),
                 served.end());
    platform::ForgetEventsOfWindow(this);
    DisposeRgn(updateRgn);
    DisposeRgn(savedVis);
}

// ---------------------------------------------------------------------------
// Making and disposing
// ---------------------------------------------------------------------------

namespace {
// The first time a window of the document layer is shown, its title bar is
// kept clear of the visible floating windows (a toolbar across the top of the
// screen): it moves down below them, and a window that then reaches past the
// bottom of the screen loses that much height. Later moves are the user's
// and the program's.
void KeepClearOfFloatingWindows(WindowPtr w) {
    // Marked on the first showing whatever the layer. ShowWindow reads placed to tell a first
    // showing, so it must do that before calling here.
    if (w->placed) return;
    w->placed = true;
    if (Layer(w) != 1) return;
    const Rect frame = platform::StructureRect(w);
    // Starting at the menu bar's lower edge means that a title bar under the menu bar is moved
    // down even when no floating window is there.
    SmallInt below = platform::kMenuBarHeight;
    for (WindowPtr f : W().list) {
        if (f == w || !f->visible || Layer(f) != 2) continue;
        const Rect bar = platform::StructureRect(f);
        // Only what covers the window's title bar (its top edge) counts.
        if (bar.left >= frame.right || bar.right <= frame.left) continue;
        // Skips a floating window that lies wholly above or below the title bar. The strip
        // compared is at least one pixel high.
        if (bar.bottom <= frame.top || bar.top >= std::max<SmallInt>(w->content.top, SmallInt(frame.top + 1))) continue;
        below = std::max(below, bar.bottom);
    }
    if (below <= frame.top) return;
    const SmallInt top = SmallInt(w->content.top - frame.top);  // the title bar's height
    SmallInt contentTop = SmallInt(below + top);
    const SmallInt bottomFrame = SmallInt(frame.bottom - w->content.bottom);
    const SmallInt height = SmallInt(w->content.bottom - w->content.top);
    // The content height that still fits. On a screen 600 high, with floating windows down to 80,
    // a title bar of 22 and a bottom frame of 1, the content starts at 102 and has 600 - 1 - 102 =
    // 497.
    const SmallInt room = SmallInt(platform::kScreenHeight - bottomFrame - contentTop);
    MoveWindow(w, w->content.left, contentTop, false);
    // The move comes first because SizeWindow keeps the top left corner. When no room is left at
    // all, the height stays as it was.
    if (height > room && room > 0) SizeWindow(w, SmallInt(w->content.right - w->content.left), room, false);
}

WindowPtr Install(WindowPtr w, bool visible, WindowPtr behind) {
    w->backing->onScreen = true;
    // Listed before anything else, since MoveWindow and SizeWindow, used to keep it clear of
    // floating windows, ignore a window that is not in the list.
    Place(w, behind);
    if (visible) {
        KeepClearOfFloatingWindows(w);
        w->visible = true;
        EraseAllToBackground(w);
        InvalidateAll(w);
    }
    Reactivate();
    return w;
}
}  // namespace

// The storage argument is not used: the record is made on the heap, and DisposeWindow deletes it.
// Without bounds the answer is nil.
WindowPtr NewCWindow(void*, const Rect* boundsRect, const Str255& title, bool visible, SmallInt procID,
                     WindowPtr behind, bool goAwayFlag, SRefCon refCon) {
    if (!boundsRect) return nullptr;
    return platform::InstallNewWindow(new WindowRecord(*boundsRect), title, visible, procID, behind, goAwayFlag,
                                      refCon);
}

WindowPtr NewWindow(void* storage, const Rect* boundsRect, const Str255& title, bool visible, SmallInt procID,
                    WindowPtr behind, bool goAwayFlag, SRefCon refCon) {
    return NewCWindow(storage, boundsRect, title, visible, procID, behind, goAwayFlag, refCon);
}

WindowPtr GetNewCWindow(SmallInt windowID, void* storage, WindowPtr behind) {
    Handle h = GetResource(FourCC("WIND"), windowID);
    // Eighteen bytes of fixed fields and the title's length byte are the least that can be read
    // here; a shorter resource gives nil.
    if (!h || GetHandleSize(h) < 19) return nullptr;
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    const Size size = GetHandleSize(h);
    // Words are stored high byte first and are signed: bytes 01 2C give 300, FF FE give -2.
    auto word = [&](int at) { return SmallInt(uint16_t((p[at] << 8) | p[at + 1])); };
    Rect r{word(0), word(2), word(4), word(6)};
    SmallInt procID = word(8);
    bool visible = p[10] != 0 || p[11] != 0;
    bool goAway = p[12] != 0 || p[13] != 0;
    SRefCon refCon = SRefCon(int32_t((uint32_t(p[14]) << 24) | (uint32_t(p[15]) << 16) | (uint32_t(p[16]) << 8) | p[17]));
    int len = p[18];
    // A title that claims to run past the end of the resource is refused before its bytes are
    // read.
    if (19 + len > size) return nullptr;
    Str255 title = Str255::fromBytes(std::string_view(reinterpret_cast<const char*>(p + 19), std::size_t(len)));
    int at = 19 + len;
    // The word after the title sits at an even offset: a title of 4 bytes ends at 23, so the word
    // is read at 24. A resource that ends before it keeps the bounds it gives.
    if (at & 1) ++at;
    if (at + 2 <= size && word(at) != 0) {
        // Centred on the screen below the menu bar.
        SmallInt w = SmallInt(r.right - r.left), hgt = SmallInt(r.bottom - r.top);
        r.left = SmallInt((platform::kScreenWidth - w) / 2);
        // A third of the spare height goes above the window and the rest below. With a menu bar of
        // 20, a screen of 620 and a window 300 high, the spare height is 300 and the top lands at
        // 20 + 100 = 120.
        r.top = SmallInt(platform::kMenuBarHeight + (platform::kScreenHeight - platform::kMenuBarHeight - hgt) / 3);
        r.right = SmallInt(r.left + w);
        r.bottom = SmallInt(r.top + hgt);
    }
    WindowPtr win = NewCWindow(storage, &r, title, visible, procID, behind, goAway, refCon);
    if (win) win->resourceID = windowID;
    return win;
}

WindowPtr GetNewWindow(SmallInt windowID, void* storage, WindowPtr behind) {
    return GetNewCWindow(windowID, storage, behind);
}

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowPtr* outWindow) {
    if (!contentBounds || !outWindow) return paramErr;
    SmallInt proc = kWindowDocumentProc;
    switch (windowClass) {
    case kAlertWindowClass: proc = kWindowAlertProc; break;
    case kMovableAlertWindowClass: proc = kWindowMovableAlertProc; break;
    case kModalWindowClass: proc = kWindowModalDialogProc; break;
    case kMovableModalWindowClass: proc = kWindowMovableModalDialogProc; break;
    case kFloatingWindowClass: proc = kWindowFloatProc; break;
    case kPlainWindowClass: proc = plainDBox; break;
    default: proc = kWindowDocumentProc; break;
    }
    auto* w = new WindowRecord(*contentBounds);
    // All of these are set before Install, because Place reads the class and Reactivate the
    // attributes. The class is stored as it was asked for, not worked out from the procID as in
    // InstallNewWindow. The window starts hidden at the front of its layer.
    w->procID = proc;
    w->windowClass = windowClass;
    w->attributes = attributes;
    w->goAwayFlag = (attributes & kWindowCloseBoxAttribute) != 0;
    *outWindow = Install(w, false, kFirstWindowOfClass);
    return noErr;
}

// Frees a window that is in the list and ignores any other pointer, nil included.
void DisposeWindow(WindowPtr window) {
    if (!Listed(window)) return;
    auto& st = W();
    st.list.erase(std::remove(st.list.begin(), st.list.end(), window), st.list.end());
    st.hiddenBySuspend.erase(std::remove(st.hiddenBySuspend.begin(), st.hiddenBySuspend.end(), window),
                             st.hiddenBySuspend.end());
    // Set to nil before the delete so that the Reactivate below neither touches the freed record
    // nor posts a deactivate event for it, and goes straight to the next window.
    if (st.active == window) st.active = nullptr;
    platform::ForgetEventsOfWindow(window);
    delete window;
    Reactivate();
}

void CloseWindow(WindowPtr window) { DisposeWindow(window); }

// ---------------------------------------------------------------------------
// Order and visibility
// ---------------------------------------------------------------------------

WindowPtr FrontWindow() {
    // Floating windows count here, so a visible one in front is the answer; FrontNonFloatingWindow
    // passes over them.
    for (WindowPtr w : W().list)
        if (w->visible) return w;
    return nullptr;
}

WindowPtr FrontNonFloatingWindow() {
    for (WindowPtr w : W().list)
        if (w->visible && Layer(w) != 2) return w;
    return nullptr;
}

namespace {
// The pointer leads into the served vector, so it holds until an entry is added or removed; use it
// at once. With add false, a window that has said nothing gives nil and no entry is made.
WindowState::ServedMenus* ServedBy(WindowPtr w, bool add) {
    auto& served = W().served;
    for (auto& s : served)
        if (s.window == w) return &s;
    if (!add || !Listed(w)) return nullptr;
    served.push_back(WindowState::ServedMenus{w, false, {}});
    return &served.back();
}
}  // namespace

namespace platform {
// Calls add up: menus named earlier stay, and one named twice is kept once. Nothing here takes a
// menu away; the entry ends with its window.
void ServeMenusIn(WindowPtr window, std::initializer_list<SmallInt> menus) {
    WindowState::ServedMenus* s = ServedBy(window, true);
    if (!s) return;
    for (SmallInt id : menus)
        if (std::find(s->menus.begin(), s->menus.end(), id) == s->menus.end()) s->menus.push_back(id);
}

void ServeMenuBarIn(WindowPtr window) {
    if (WindowState::ServedMenus* s = ServedBy(window, true)) s->wholeBar = true;
}

bool WindowsServeMenu(SmallInt menuID) {
    // The main loop serves the bar whatever window is in front.
    if (MainLoopWaitedLast()) return true;
    // The first visible window that is not floating decides, unless it was brought in front of the
    // modal windows and has no entry; then the next one is asked. What a window's loop has said
    // counts before its layer does, so a modal window can serve menus too.
    for (WindowPtr w : W().list) {
        if (!w->visible || Layer(w) == 2) continue;
        if (const WindowState::ServedMenus* s = ServedBy(w, false))
            return s->wholeBar || std::find(s->menus.begin(), s->menus.end(), menuID) != s->menus.end();
        // A window brought in front of the modal windows: the modal window's
        // loop (which passes it its events) serves the bar, unless it runs a
        // loop of its own that said so.
        if (OverModal(w)) continue;
        // A modal window whose loop said nothing serves no menu.
        return Layer(w) != 3;
    }
    return true;
}
}  // namespace platform

// Walks the whole list, hidden windows included, and gives nil after the last one or for a window
// that is not listed.
WindowPtr GetNextWindow(WindowPtr window) {
    auto& l = W().list;
    auto it = std::find(l.begin(), l.end(), window);
    if (it == l.end() || ++it == l.end()) return nullptr;
    return *it;
}

WindowPtr GetWindowList() { return W().list.empty() ? nullptr : W().list.front(); }

void SelectWindow(WindowPtr window) {
    // The front means the front of its own layer, so a document selected this way still stays
    // behind floating and modal windows.
    if (!Listed(window)) return;
    Place(window, kFirstWindowOfClass);
    Reactivate();
}

void BringToFront(WindowPtr window) {
    if (!Listed(window)) return;
    Place(window, kFirstWindowOfClass);
    Reactivate();
}

// A nil behindWindow sends the window to the back of its layer, and one from another layer is held
// to the nearest end of the window's own.
void SendBehind(WindowPtr window, WindowPtr behindWindow) {
    if (!Listed(window)) return;
    Place(window, behindWindow ? behindWindow : nullptr);
    Reactivate();
}

void ShowWindow(WindowPtr window) {
    if (!Listed(window) || window->visible) return;
    // A document window shown for the first time while a modal window is
    // shown (help, or a further dialog opened from a modal dialog) opens in
    // front of it, where the person sees it and its clicks go to it; a
    // document shown before stays behind the modal windows.
    if (!window->placed && Layer(window) == 1 && std::any_of(W().list.begin(), W().list.end(), [&](WindowPtr w) {
            return w != window && w->visible && Layer(w) == 3;
        })) {
        // Noted before Place, since Layer looks here: the window now counts as 3 and can take the
        // place in front of the dialog.
        W().overModal.push_back(window);
        Place(window, kFirstWindowOfClass);
    }
    // Comes after the test above, which needs placed as it was. A window just put over a modal one
    // is no longer in layer 1, so it is marked as placed but not moved.
    KeepClearOfFloatingWindows(window);
    window->visible = true;
    // A window appears erased to its background; its owner draws the rest
    // on the update.
    EraseAllToBackground(window);
    InvalidateAll(window);
    Reactivate();
}

// The window keeps its place in the list. If it was the last modal window shown, Reactivate also
// sends the documents brought in front of it back to their own layer.
void HideWindow(WindowPtr window) {
    if (!Listed(window) || !window->visible) return;
    window->visible = false;
    Reactivate();
}

void ShowHide(WindowPtr window, bool showFlag) {
    if (showFlag)
        ShowWindow(window);
    else
        HideWindow(window);
}

bool IsWindowVisible(WindowPtr window) { return Listed(window) && window->visible; }
bool IsWindowHilited(WindowPtr window) { return Listed(window) && window->hilited; }
void HiliteWindow(WindowPtr window, bool fHilite) {
    if (Listed(window)) window->hilited = fHilite;
}
bool IsValidWindowPtr(WindowPtr window) { return Listed(window); }

// ---------------------------------------------------------------------------
// The mouse on windows
// ---------------------------------------------------------------------------

WindowPartCode FindWindow(Point pt, WindowPtr* window) {
    if (window) *window = nullptr;
    // The menu bar wins over any window that reaches under it, and window stays nil then.
    if (pt.v >= 0 && pt.v < platform::kMenuBarHeight && pt.h >= 0 && pt.h < platform::kScreenWidth) return inMenuBar;
    for (WindowPtr w : W().list) {
        if (!w->visible) continue;
        Rect s = platform::StructureRect(w);
        if (!PtInRect(pt, &s)) continue;
        if (window) *window = w;
        if (PtInRect(pt, &w->content)) {
            Rect g = platform::GrowBoxRect(w);
            // The grow box lies inside the content, so it is tested before the content is
            // reported. Like the close and zoom boxes, it answers on a hilited window alone;
            // elsewhere the click counts as plain content or title bar.
            if (w->hilited && HasGrow(w) && PtInRect(pt, &g)) return inGrow;
            return inContent;
        }
        if (HasTitleBar(w)) {
            Rect c = platform::CloseBoxRect(w);
            if (w->hilited && HasClose(w) && PtInRect(pt, &c)) return inGoAway;
            Rect z = platform::ZoomBoxRect(w);
            if (w->hilited && HasZoom(w) && PtInRect(pt, &z)) return w->zoomed ? inZoomIn : inZoomOut;
            return inDrag;
        }
        // A click on the frame of a window without a title bar counts as content.
        return inContent;
    }
    return inDesk;
}

void DragWindow(WindowPtr window, Point startPt, const Rect* boundsRect) {
    if (!Listed(window)) return;
    // Read before the mouse is followed, so the keys held as tracking starts count and not those
    // at the release. With Command held the window moves without coming to the front.
    const EventModifiers mods = platform::Mouse().modifiers;
    FollowWithOutline(platform::StructureRect(window), startPt, false, nullptr);
    Point up = MouseUpPoint();
    if (boundsRect && !EmptyRect(boundsRect)) {
        // The bounds limit the mouse and not the window: with a right edge of 640, a release at
        // 900 counts as 639. An empty boundsRect sets no limit.
        up.h = std::clamp<SmallInt>(up.h, boundsRect->left, SmallInt(boundsRect->right - 1));
        up.v = std::clamp<SmallInt>(up.v, boundsRect->top, SmallInt(boundsRect->bottom - 1));
    }
    SmallInt dh = SmallInt(up.h - startPt.h), dv = SmallInt(up.v - startPt.v);
    if (dh || dv) MoveWindow(window, SmallInt(window->content.left + dh), SmallInt(window->content.top + dv), false);
    if (!(mods & cmdKey)) SelectWindow(window);
}

long GrowWindow(WindowPtr window, Point startPt, const Rect* sizeRect) {
    if (!Listed(window)) return 0;
    // The window is not resized here; the caller hands the two halves of the result to SizeWindow.
    // The limits are applied again below because the place of the release can differ from the last
    // one polled.
    FollowWithOutline(window->content, startPt, true, sizeRect);
    Point up = MouseUpPoint();
    long w = window->content.right - window->content.left + (up.h - startPt.h);
    long h = window->content.bottom - window->content.top + (up.v - startPt.v);
    if (sizeRect) {
        w = std::clamp<long>(w, sizeRect->left, std::max<long>(sizeRect->left, sizeRect->right));
        h = std::clamp<long>(h, sizeRect->top, std::max<long>(sizeRect->top, sizeRect->bottom));
    }
    if (w == window->content.right - window->content.left && h == window->content.bottom - window->content.top)
        return 0;
    // Height in the high 16 bits, width in the low: 200 high and 300 wide give 200 * 65536 + 300 =
    // 13107500. A result of 0 means that the size did not change.
    return (h << 16) | (w & 0xFFFF);
}

void SizeWindow(WindowPtr window, SmallInt w, SmallInt h, bool fUpdate) {
    // A width or height of zero or less is refused and leaves the window as it was.
    if (!Listed(window) || w <= 0 || h <= 0) return;
    Rect old = window->content;
    // A clip that holds the whole port (a window that clipped to its port
    // rectangle) holds the whole port at its new size too, so that what the
    // window draws in the area it gains shows.
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    SetPort(window);
    RgnHandle clip = NewRgn(), outside = NewRgn();
    GetClip(clip);
    RectRgn(outside, &window->portRect);
    // What remains is the part of the port that the clip leaves out; nothing left means the clip
    // held the whole port. This must be settled before ResizePort changes portRect.
    DiffRgn(outside, clip, outside);
    const bool clipHeldPort = EmptyRgn(outside);
    window->content.right = SmallInt(window->content.left + w);
    window->content.bottom = SmallInt(window->content.top + h);
    ResizePort(window, w, h);
    if (clipHeldPort) {
        RectRgn(outside, &window->portRect);
        // Joined to the old clip and not put in its place, so a clip wider than the port stays as
        // wide.
        UnionRgn(clip, outside, clip);
        SetClip(clip);
    }
    DisposeRgn(outside);
    DisposeRgn(clip);
    SetPort(savedPort);
    // Keep the update region inside the new content.
    RgnHandle c = NewRgn();
    ContentRgn(window, c);
    SectRgn(window->updateRgn, c, window->updateRgn);
    // Without fUpdate the caller sees to the redrawing. With it, just the area gained is added:
    // going from 100 by 100 to 120 by 100 marks a strip 20 wide on the right.
    if (fUpdate) {
        RgnHandle o = NewRgn();
        RectRgn(o, &old);
        DiffRgn(c, o, c);
        UnionRgn(window->updateRgn, c, window->updateRgn);
        DisposeRgn(o);
    }
    DisposeRgn(c);
}

void MoveWindow(WindowPtr window, SmallInt hGlobal, SmallInt vGlobal, bool front) {
    if (!Listed(window)) return;
    SmallInt dh = SmallInt(hGlobal - window->content.left), dv = SmallInt(vGlobal - window->content.top);
    OffsetRect(&window->content, dh, dv);
    // The update region is global, so it must travel with the content. No new update is needed,
    // because the window's picture is in its own surface and local coordinates do not change.
    OffsetRgn(window->updateRgn, dh, dv);
    window->globalOrigin = Point{window->content.top, window->content.left};
    if (front) SelectWindow(window);
}

namespace {
// The standard state a document window zooms out to, its title bar kept clear
// of the visible floating windows across its top (a toolbar under the menu
// bar): the content's top moves down below them by the title bar's height,
// and the height shrinks by as much.
Rect ZoomedOutState(WindowPtr w) {
    Rect to = w->stdState;
    // Modal and floating windows take the standard state as it stands.
    if (Layer(w) != 1) return to;
    const Rect frame = platform::StructureRect(w);
    const SmallInt titleBar = SmallInt(w->content.top - frame.top);
    SmallInt below = 0;
    for (WindowPtr f : W().list) {
        if (f == w || !f->visible || Layer(f) != 2) continue;
        const Rect bar = platform::StructureRect(f);
        if (bar.left >= to.right || bar.right <= to.left) continue;
        // Only what covers the zoomed title bar counts.
        if (bar.bottom <= to.top - titleBar || bar.top >= to.top) continue;
        below = std::max(below, bar.bottom);
    }
    // With a standard top of 44, a title bar of 22 and a toolbar from 30 to 60, below is 60 and
    // the content starts at 82. The bottom edge stays, which is what takes the height. The stored
    // stdState is not changed, so a later zoom looks at the floating windows afresh.
    const SmallInt top = SmallInt(below + titleBar);
    if (below > 0 && top > to.top && top < to.bottom) to.top = top;
    return to;
}
}  // namespace

void ZoomWindow(WindowPtr window, WindowPartCode partCode, bool front) {
    if (!Listed(window)) return;
    Rect to;
    if (partCode == inZoomOut) {
        // Saved before the move, so that zooming in returns to this place. Any part code other
        // than inZoomOut is taken as a zoom in, and FindWindow reads zoomed to tell which of the
        // two a click means.
        window->userState = window->content;
        to = ZoomedOutState(window);
        window->zoomed = true;
    } else {
        to = window->userState;
        window->zoomed = false;
    }
    MoveWindow(window, to.left, to.top, false);
    SizeWindow(window, SmallInt(to.right - to.left), SmallInt(to.bottom - to.top), false);
    // SizeWindow is told not to mark the gained area, so the whole content is marked here once.
    InvalidateAll(window);
    if (front) SelectWindow(window);
}

bool TrackGoAway(WindowPtr window, Point) {
    if (!Listed(window)) return false;
    // A window without a close box gives an empty rectangle, which holds no point, so the answer
    // is false. The mouse-up is taken from the queue either way.
    Rect b = platform::CloseBoxRect(window);
    Point up = MouseUpPoint();
    return PtInRect(up, &b);
}

bool TrackBox(WindowPtr window, Point, WindowPartCode) {
    if (!Listed(window)) return false;
    Rect b = platform::ZoomBoxRect(window);
    Point up = MouseUpPoint();
    return PtInRect(up, &b);
}

void DrawGrowIcon(WindowPtr window) {
    if (!Listed(window) || !HasGrow(window)) return;
    GrafPtr save;
    GetPort(&save);
    SetPort(window);
    PenState ps;
    GetPenState(&ps);
    PenNormal();
    Rect g = platform::GrowBoxRect(window);
    Point o = LocalOffset(window);
    // GrowBoxRect is global while the port draws in local coordinates, hence the shift.
    OffsetRect(&g, o.h, o.v);
    EraseRect(&g);
    FrameRect(&g);
    if (window->hilited) {
        Rect a{SmallInt(g.top + 4), SmallInt(g.left + 4), SmallInt(g.top + 10), SmallInt(g.left + 10)};
        Rect b{SmallInt(g.top + 6), SmallInt(g.left + 6), SmallInt(g.bottom - 3), SmallInt(g.right - 3)};
        FrameRect(&b);
        FrameRect(&a);
    }
    SetPenState(&ps);
    SetPort(save);
}

void SetWindowStandardState(WindowPtr window, const Rect* r) {
    if (Listed(window) && r) window->stdState = *r;
}
void GetWindowStandardState(WindowPtr window, Rect* r) {
    if (Listed(window) && r) *r = window->stdState;
}
void SetWindowUserState(WindowPtr window, const Rect* r) {
    if (Listed(window) && r) window->userState = *r;
}
void GetWindowUserState(WindowPtr window, Rect* r) {
    if (Listed(window) && r) *r = window->userState;
}

// ---------------------------------------------------------------------------
// Updates
// ---------------------------------------------------------------------------

void BeginUpdate(WindowPtr window) {
    if (!Listed(window)) return;
    // Calls may nest: the outermost one saves the visible region, and the EndUpdate that matches
    // it puts it back.
    if (window->updating++ == 0) GetPortVisibleRegion(window, window->savedVis);
    RgnHandle r = NewRgn();
    CopyRgn(window->updateRgn, r);
    Point o = LocalOffset(window);
    OffsetRgn(r, o.h, o.v);
    RgnHandle vis = NewRgn();
    GetPortVisibleRegion(window, vis);
    // The update region, now local, is narrowed to what is visible, so the program's drawing
    // reaches just the part that needs it.
    SectRgn(vis, r, vis);
    // What is to be drawn again starts as the window's background.
    EraseToBackground(window, vis);
    SetPortVisibleRegion(window, vis);
    DisposeRgn(vis);
    DisposeRgn(r);
    // Emptied now and not in EndUpdate, so that anything invalidated during the drawing stays for
    // a later update.
    SetEmptyRgn(window->updateRgn);
}

void EndUpdate(WindowPtr window) {
    // An EndUpdate without its BeginUpdate is ignored, which keeps the count from going below
    // zero.
    if (!Listed(window) || window->updating == 0) return;
    if (--window->updating == 0) SetPortVisibleRegion(window, window->savedVis);
}

namespace {
// Adds a local region of the window to its update region, or takes it away.
OSStatus ChangeUpdateRgn(WindowPtr window, RgnHandle region, void (*change)(WindowPtr, RgnHandle)) {
    if (!Listed(window) || !region) return paramErr;
    // Works on a copy, so the caller's region is not shifted to global coordinates. The change
    // function passed in is AddUpdate or RemoveUpdate, and both take a global region.
    RgnHandle g = NewRgn();
    CopyRgn(region, g);
    LocalToGlobalRgn(window, g);
    change(window, g);
    DisposeRgn(g);
    return noErr;
}
OSStatus ChangeUpdateRect(WindowPtr window, const Rect* bounds, void (*change)(WindowPtr, RgnHandle)) {
    if (!bounds) return paramErr;
    RgnHandle r = NewRgn();
    RectRgn(r, bounds);
    OSStatus e = ChangeUpdateRgn(window, r, change);
    DisposeRgn(r);
    return e;
}
}  // namespace

OSStatus InvalWindowRgn(WindowPtr window, RgnHandle region) { return ChangeUpdateRgn(window, region, &AddUpdate); }
OSStatus InvalWindowRect(WindowPtr window, const Rect* bounds) { return ChangeUpdateRect(window, bounds, &AddUpdate); }
OSStatus ValidWindowRgn(WindowPtr window, RgnHandle region) { return ChangeUpdateRgn(window, region, &RemoveUpdate); }
OSStatus ValidWindowRect(WindowPtr window, const Rect* bounds) {
    return ChangeUpdateRect(window, bounds, &RemoveUpdate);
}

// These four older calls work on the current port. When that port is no window, GetWindowFromPort
// gives nil and nothing is marked.
void InvalRect(const Rect* badRect) { InvalWindowRect(GetWindowFromPort(GetQDGlobalsThePort()), badRect); }
void InvalRgn(RgnHandle badRgn) { InvalWindowRgn(GetWindowFromPort(GetQDGlobalsThePort()), badRgn); }
void ValidRect(const Rect* goodRect) { ValidWindowRect(GetWindowFromPort(GetQDGlobalsThePort()), goodRect); }
void ValidRgn(RgnHandle goodRgn) { ValidWindowRgn(GetWindowFromPort(GetQDGlobalsThePort()), goodRgn); }

bool IsWindowUpdatePending(WindowPtr window) { return Listed(window) && !EmptyRgn(window->updateRgn); }

// ---------------------------------------------------------------------------
// Titles, reference constants, kinds, ports
// ---------------------------------------------------------------------------

void SetWTitle(WindowPtr window, const Str255& title) {
    if (Listed(window)) window->title = title;
}
void GetWTitle(WindowPtr window, Str255& title) { title = Listed(window) ? window->title : Str255(); }
void SetWRefCon(WindowPtr window, SRefCon data) {
    if (Listed(window)) window->refCon = data;
}
SRefCon GetWRefCon(WindowPtr window) { return Listed(window) ? window->refCon : 0; }
SmallInt GetWindowKind(WindowPtr window) { return Listed(window) ? window->windowKind : 0; }
void SetWindowKind(WindowPtr window, SmallInt kind) {
    if (Listed(window)) window->windowKind = kind;
}
OSStatus GetWindowClass(WindowPtr window, WindowClass* outClass) {
    if (!Listed(window) || !outClass) return paramErr;
    *outClass = window->windowClass;
    return noErr;
}
OSStatus GetWindowAttributes(WindowPtr window, WindowAttributes* outAttributes) {
    if (!Listed(window) || !outAttributes) return paramErr;
    *outAttributes = window->attributes;
    return noErr;
}
OSStatus ChangeWindowAttributes(WindowPtr window, WindowAttributes setThese, WindowAttributes clearThese) {
    if (!Listed(window)) return paramErr;
    // A bit named in both arguments ends up cleared.
    window->attributes = (window->attributes | setThese) & ~clearThese;
    // The attributes can decide whether a window may be active, so the active window is worked out
    // again.
    Reactivate();
    return noErr;
}

// A window record is itself a port, so this is the same object and the pointer is handed back
// without a look at the list.
CGrafPtr GetWindowPort(WindowPtr window) { return window; }
void SetPortWindowPort(WindowPtr window) {
    if (Listed(window)) SetPort(window);
}
WindowPtr GetWindowFromPort(CGrafPtr port) {
    for (WindowPtr w : W().list)
        if (static_cast<GrafPtr>(w) == port) return w;
    return nullptr;
}
Rect* GetWindowPortBounds(WindowPtr window, Rect* bounds) {
    if (bounds) *bounds = Listed(window) ? window->portRect : Rect{};
    return bounds;
}

OSStatus GetWindowBounds(WindowPtr window, uint16_t regionCode, Rect* globalBounds) {
    if (!Listed(window) || !globalBounds) return paramErr;
    Rect r{};
    switch (regionCode) {
    case kWindowStructureRgn: r = platform::StructureRect(window); break;
    case kWindowContentRgn: r = window->content; break;
    case kWindowTitleBarRgn:
    case kWindowDragRgn: r = platform::TitleBarRect(window); break;
    case kWindowTitleTextRgn: r = platform::TitleBarRect(window); break;
    case kWindowCloseBoxRgn: r = platform::CloseBoxRect(window); break;
    case kWindowZoomBoxRgn: r = platform::ZoomBoxRect(window); break;
    case kWindowGrowRgn: r = platform::GrowBoxRect(window); break;
    case kWindowUpdateRgn: GetRegionBounds(window->updateRgn, &r); break;
    default: return paramErr;
    }
    *globalBounds = r;
    // An empty rectangle means that the window has no such part, a close box for one, and is
    // reported as an error. An empty update region is an ordinary answer: nothing needs drawing.
    return EmptyRect(&r) && regionCode != kWindowUpdateRgn ? paramErr : noErr;
}

OSStatus GetWindowRegion(WindowPtr window, uint16_t regionCode, RgnHandle rgn) {
    if (!Listed(window) || !rgn) return paramErr;
    if (regionCode == kWindowUpdateRgn) {
        // The update region is copied in its true shape; the other codes give a rectangle.
        CopyRgn(window->updateRgn, rgn);
        return noErr;
    }
    Rect r;
    OSStatus e = GetWindowBounds(window, regionCode, &r);
    if (e != noErr) {
        SetEmptyRgn(rgn);
        return e;
    }
    RectRgn(rgn, &r);
    return noErr;
}

RgnHandle GetGrayRgn() {
    auto& st = W();
    if (!st.gray) st.gray = NewRgn();
    // Set again on each call, so a caller's change to the shared region does not last. The region
    // belongs to this code and must not be disposed of by the caller.
    SetRectRgn(st.gray, 0, platform::kMenuBarHeight, platform::kScreenWidth, platform::kScreenHeight);
    return st.gray;
}

// ---------------------------------------------------------------------------
// The layer's own calls
// ---------------------------------------------------------------------------

namespace platform {

Rect ScreenBounds() { return Rect{0, 0, kScreenHeight, kScreenWidth}; }

// A copy, so the caller can walk it while windows are shown, moved or closed; a window closed on
// the way is still named in it.
std::vector<WindowPtr> AllWindows() { return W().list; }
WindowPtr ActiveWindow() { return W().active; }
bool IsFloatingWindow(WindowPtr window) { return Listed(window) && Layer(window) == 2; }
bool IsModalLayerWindow(WindowPtr window) { return Listed(window) && Layer(window) == 3; }
SmallInt WindowResourceID(WindowPtr window) { return Listed(window) ? window->resourceID : 0; }
std::string WindowTitleUtf8(WindowPtr window) { return Listed(window) ? window->title.utf8() : std::string(); }

// Derived from the content on each call. For a titled window with content top 100, left 50, bottom
// 300, right 400 it gives 78, 49, 301, 401: 22 for the title bar and a line of 1 on the other
// sides. Hit testing and drawing both use it.
Rect StructureRect(WindowPtr w) {
    if (!w) return Rect{};
    const Rect& c = w->content;
    if (HasTitleBar(w)) return Rect{SmallInt(c.top - TitleHeight(w)), SmallInt(c.left - 1), SmallInt(c.bottom + 1),
                                    SmallInt(c.right + 1)};
    if (w->procID == plainDBox || w->procID == kWindowPlainDialogProc || w->procID == kWindowShadowDialogProc ||
        w->windowClass == kPlainWindowClass)
        return Inset(c, -1);
    return Inset(c, -4);
}

Rect TitleBarRect(WindowPtr w) {
    if (!w || !HasTitleBar(w)) return Rect{};
    const Rect& c = w->content;
    return Rect{SmallInt(c.top - TitleHeight(w)), SmallInt(c.left - 1), c.top, SmallInt(c.right + 1)};
}

Rect CloseBoxRect(WindowPtr w) {
    if (!w || !HasClose(w)) return Rect{};
    Rect tb = TitleBarRect(w);
    SmallInt size = IsFloatProc(w->procID) ? 9 : 12;
    // Centred in the height of the bar: a bar of 22 from 78 leaves (22 - 12) / 2 = 5 above the
    // box, so it starts at 83; a floating bar of 16 leaves 3.
    SmallInt top = SmallInt(tb.top + (tb.bottom - tb.top - size) / 2);
    return Rect{top, SmallInt(tb.left + 8), SmallInt(top + size), SmallInt(tb.left + 8 + size)};
}

Rect ZoomBoxRect(WindowPtr w) {
    if (!w || !HasTitleBar(w) || !HasZoom(w)) return Rect{};
    Rect tb = TitleBarRect(w);
    SmallInt size = IsFloatProc(w->procID) ? 9 : 12;
    SmallInt top = SmallInt(tb.top + (tb.bottom - tb.top - size) / 2);
    return Rect{top, SmallInt(tb.right - 8 - size), SmallInt(top + size), SmallInt(tb.right - 8)};
}

Rect GrowBoxRect(WindowPtr w) {
    if (!w || !HasGrow(w)) return Rect{};
    const Rect& c = w->content;
    // The box covers the last 15 pixels of the content itself and not of the frame, so a window
    // that draws its own corner shares that space.
    return Rect{SmallInt(c.bottom - 15), SmallInt(c.right - 15), c.bottom, c.right};
}

// Made on first use and kept, ResetWindowsForTesting included, so a pointer to it stays good.
GrafPtr ScreenPort() {
    auto& st = W();
    if (!st.screen) st.screen = new GrafPort(ScreenBounds());
    return st.screen;
}

void DrawScreen() {
    // The order of drawing sets what covers what: desktop, menu bar, windows from back to front,
    // the drag outline, and open menus on top of all. The caller's current port is put back at the
    // end.
    GrafPtr save;
    GetPort(&save);
    GrafPtr screen = ScreenPort();
    SetPort(screen);
    ClearDrawOps(screen);
    PenNormal();
    Rect all = ScreenBounds();
    RGBColor desk{0x6666, 0x7777, 0x9999}, white{0xFFFF, 0xFFFF, 0xFFFF}, black{0, 0, 0};
    RGBForeColor(&desk);
    PaintRect(&all);
    Rect bar{0, 0, kMenuBarHeight, kScreenWidth};
    RGBForeColor(&white);
    PaintRect(&bar);
    RGBForeColor(&black);
    MoveTo(0, SmallInt(kMenuBarHeight - 1));
    LineTo(SmallInt(kScreenWidth - 1), SmallInt(kMenuBarHeight - 1));
    DrawMenuBarInto(screen);
    auto list = W().list;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->visible) DrawFrame(*it);
    if (!EmptyRect(&gTrackOutline)) {
        PenPat(&platform::qd::kGrayPat);
        // Exclusive-or makes the grey outline show on light and dark ground alike.
        PenMode(patXor);
        FrameRect(&gTrackOutline);
    }
    DrawOpenMenusInto(screen);
    RGBForeColor(&black);
    PenNormal();
    SetPort(save);
}

void DrawScreenParts(const std::vector<Rect>& parts) {
    // Without this test an empty list would set an empty clip, and the whole screen would be gone
    // through to draw nothing.
    if (parts.empty()) return;
    GrafPtr screen = ScreenPort();
    RgnHandle saved = NewRgn(), clip = NewRgn(), one = NewRgn();
    GrafPtr save;
    GetPort(&save);
    SetPort(screen);
    GetClip(saved);
    for (const Rect& r : parts) {
        RectRgn(one, &r);
        UnionRgn(clip, one, clip);
    }
    // DrawScreen still goes through everything, and this clip on the screen port is what limits
    // the change to the parts. It does not set a clip of its own, so this one holds until the
    // saved one is put back.
    SetClip(clip);
    SetPort(save);
    DrawScreen();
    SetPort(screen);
    SetClip(saved);
    SetPort(save);
    DisposeRgn(one);
    DisposeRgn(clip);
    DisposeRgn(saved);
}

uint64_t ScreenStateSignature() {
    // What the screen shows of each window, and the menus.
    StateHash h;
    const auto mix = [&h](const void* data, std::size_t n) { h.add(data, n); };
    // Taken in list order, so a change of order alone changes the result. What a window has drawn
    // inside its content is not part of it, so new drawing there must be noticed by other means.
    for (WindowPtr w : W().list) {
        // The address serves to tell one window from another.
        const std::uintptr_t id = reinterpret_cast<std::uintptr_t>(w);
        mix(&id, sizeof id);
        const char flags[3] = {char(w->visible), char(w->hilited), char(w->goAwayFlag)};
        mix(flags, sizeof flags);
        mix(&w->content, sizeof w->content);
        mix(&w->procID, sizeof w->procID);
        mix(w->title.bytes().data(), w->title.bytes().size());
    }
    mix(&gTrackOutline, sizeof gTrackOutline);
    const uint64_t menus = MenuStateSignature();
    mix(&menus, sizeof menus);
    return h.value;
}

OSErr WriteScreenPNG(const std::string& linuxPath) {
    DrawScreen();
    return WritePortPNG(ScreenPort(), linuxPath);
}

WindowPtr InstallNewWindow(WindowRecord* w, const Str255& title, bool visible, SmallInt procID, WindowPtr behind,
                           bool goAwayFlag, SRefCon refCon) {
    if (!w) return nullptr;
    w->title = title;
    w->procID = procID;
    // Worked out before Install, because Place picks the layer from it.
    w->windowClass = ClassOfProc(procID);
    w->goAwayFlag = goAwayFlag;
    w->refCon = refCon;
    return Install(w, visible, behind);
}

// Asks from front to back, so the frontmost window is drawn first. It gives the same window again
// until BeginUpdate or a Valid call empties its update region.
WindowPtr WindowNeedingUpdate() {
    for (WindowPtr w : W().list)
        if (w->visible && !EmptyRgn(w->updateRgn)) return w;
    return nullptr;
}

void SuspendWindows(bool suspended) {
    auto& st = W();
    if (suspended) {
        // A copy is walked, since HideWindow runs Reactivate, which can reorder the list.
        const std::vector<WindowPtr> windows = st.list;
        for (WindowPtr w : windows) {
            if (!w->visible || !(w->attributes & kWindowHideOnSuspendAttribute)) continue;
            st.hiddenBySuspend.push_back(w);
            HideWindow(w);
        }
        return;
    }
    // Taken out of the shared state before any window is shown. ShowWindow passes over those that
    // were shown again in the meantime.
    const std::vector<WindowPtr> hidden = std::move(st.hiddenBySuspend);
    st.hiddenBySuspend.clear();
    for (WindowPtr w : hidden) ShowWindow(w);
}

void ResetWindowsForTesting() {
    auto& st = W();
    st.hiddenBySuspend.clear();
    st.overModal.clear();
    st.served.clear();
    while (!st.list.empty()) {
        WindowPtr w = st.list.front();
        // Each round looks at the front anew, because the destructor edits the same list.
        // Reactivate is not called, so no activate events are posted for windows about to go.
        st.list.erase(st.list.begin());
        delete w;
    }
    st.active = nullptr;
    if (st.screen) ClearDrawOps(st.screen);
}

}  // namespace platform
