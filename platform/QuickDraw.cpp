// Ports, the current port, pen and colour state, patterns, cursor state and
// the point and rectangle helpers. Drawing itself is in QuickDrawDraw.cpp,
// regions in QuickDrawRegions.cpp.
#include "platform/QuickDraw.h"

#include <algorithm>
#include <cstring>

#include "platform/Memory.h"
#include "platform/QuickDrawInternal.h"
#include "platform/Resources.h"
#include "platform/ScreenDamage.h"
#include "platform/Windows.h"

using platform::PortBacking;
namespace qd = platform::qd;

namespace {

constexpr SmallInt kWide = 32767;

// Null means that no port is set. Read the port through qd::Current(), which then puts the default
// port in its place.
GrafPort*& CurrentRef() {
    static GrafPort* current = nullptr;
    return current;
}

// Needs p.backing to exist already. It also runs again on a used port (ResetDrawingForTesting),
// which is why it releases the old clip and visible regions before making new ones.
void InitState(GrafPort& p, const Rect& bounds) {
    p.portRect = bounds;
    p.pnLoc = Point{0, 0};
    p.pnSize = Point{1, 1};
    p.pnMode = patCopy;
    p.pnPat = qd::kBlackPat;
    p.pnVis = 0;
    p.txFont = systemFont;
    p.txFace = normal;
    p.txMode = srcOr;
    p.txSize = 0;
    p.rgbFgColor = qd::kBlack;
    p.rgbBkColor = qd::kWhite;
    p.bkPat = qd::kWhitePat;
    p.fillPat = qd::kBlackPat;
    p.pnPixPat = PixPat{0, qd::kBlackPat, qd::kBlack};
    p.bkPixPat = PixPat{0, qd::kWhitePat, qd::kWhite};
    p.globalOrigin = Point{0, 0};
    p.portBits = BitMap{nullptr, 0, bounds, &p};
    PortBacking& b = *p.backing;
    if (b.clip) cairo_region_destroy(b.clip);
    if (b.vis) cairo_region_destroy(b.vis);
    // Reaches from -32767 to 32767 both ways, the same range that Clamp16 allows, so a new port's
    // clip cuts off no clamped coordinate.
    const cairo_rectangle_int_t wide{-kWide, -kWide, 2 * kWide, 2 * kWide};
    b.clip = cairo_region_create_rectangle(&wide);
    // Bounds with their sides reversed give an empty visible region instead of a negative size.
    const cairo_rectangle_int_t whole{bounds.left, bounds.top, std::max(0, bounds.right - bounds.left),
                                      std::max(0, bounds.bottom - bounds.top)};
    b.vis = cairo_region_create_rectangle(&whole);
}

// Built on the first call and shared by all later ones. Rect takes top, left, bottom, right, so
// this is 1024 wide and 768 high.
GrafPort* Fallback() {
    static GrafPort* port = [] {
        auto* p = new GrafPort(Rect{0, 0, 768, 1024}, GrafPort::RecordOnly{});
        p->backing->logOps = false;
        return p;
    }();
    return port;
}

struct CursorState {
    Cursor cursor{};
    // HideCursor calls not yet matched by ShowCursor; it does not go below 0.
    int hidden = 0;
    bool obscured = false;
    uint64_t generation = 0;
};
CursorState& TheCursor() {
    static CursorState c;
    return c;
}

const Cursor kArrow = [] {
    Cursor c{};
    // The rows are written as unsigned words because those above 0x7FFF do not fit a SmallInt
    // initializer; the cast in the loop keeps their bits.
    const uint16_t data[16] = {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
                               0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000};
    const uint16_t mask[16] = {0xC000, 0xE000, 0xF000, 0xF800, 0xFC00, 0xFE00, 0xFF00, 0xFF80,
                               0xFFC0, 0xFFE0, 0xFE00, 0xEF00, 0xCF00, 0x8780, 0x0780, 0x0380};
    for (int i = 0; i < 16; ++i) {
        c.data[i] = SmallInt(data[i]);
        c.mask[i] = SmallInt(mask[i]);
    }
    c.hotSpot = Point{1, 1};
    return c;
}();

// Callers add in long and clamp afterwards, so a sum stops at the edge instead of wrapping: 32760
// + 20 gives 32767. The lower limit is -32767, so a clamped value can be negated.
SmallInt Clamp16(long v) { return SmallInt(std::clamp(v, -32767L, 32767L)); }

}  // namespace

// ---------------------------------------------------------------------------
// Ports
// ---------------------------------------------------------------------------

namespace platform {
PortBacking::~PortBacking() {
    // Text still waiting to be joined has to be drawn while the context exists, or the last run
    // would be lost.
    qd::DrawPendingText(*this);
    if (recorder) pict::DeleteRecorder(recorder);
    if (openRgn) cairo_region_destroy(openRgn);
    if (clip) cairo_region_destroy(clip);
    if (vis) cairo_region_destroy(vis);
    // Drops only this port's reference; a context that the caller passed in lives on while the
    // caller holds its own.
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
}
}  // namespace platform

GrafPort::GrafPort(const Rect& bounds) : backing(std::make_unique<PortBacking>()) {
    InitState(*this, bounds);
    // At least one pixel each way, so that empty bounds still give a usable surface and context.
    const int w = std::max(1, bounds.right - bounds.left);
    const int h = std::max(1, bounds.bottom - bounds.top);
    backing->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    backing->cr = cairo_create(backing->surface);
    // A new ARGB32 surface is fully transparent; this makes it opaque white.
    cairo_set_source_rgb(backing->cr, 1, 1, 1);
    cairo_paint(backing->cr);
    // Keeps the untransformed state of the context. For a new 10 x 20 image the base is the
    // identity and the reach runs from (0, 0) to (10, 20).
    cairo_get_matrix(backing->cr, &backing->base);
    cairo_clip_extents(backing->cr, &backing->reachLeft, &backing->reachTop, &backing->reachRight,
                       &backing->reachBottom);
}

GrafPort::GrafPort(const Rect& bounds, RecordOnly) : backing(std::make_unique<PortBacking>()) { InitState(*this, bounds); }

// Leaves backing->surface alone, so PortSurface finds no surface here even when cr draws on an
// image. With a null cr the port has no context either and acts like a record-only one.
GrafPort::GrafPort(cairo_t* cr, const Rect& portRect_) : backing(std::make_unique<PortBacking>()) {
    InitState(*this, portRect_);
    if (cr) {
        backing->cr = cairo_reference(cr);
        cairo_get_matrix(cr, &backing->base);
        cairo_clip_extents(cr, &backing->reachLeft, &backing->reachTop, &backing->reachRight, &backing->reachBottom);
        // Only targets that are not images, a PDF page for instance, get smooth edges.
        backing->smooth = cairo_surface_get_type(cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE;
    }
}

// Keeps CurrentRef from pointing at a deleted port; drawing then goes to the default port. The
// backing is released after this body, as a member.
GrafPort::~GrafPort() {
    if (CurrentRef() == this) CurrentRef() = nullptr;
}

// Gives a port in every case, so the calls in this file use the result without a null check.
GrafPort* qd::Current() {
    GrafPort* c = CurrentRef();
    return c ? c : Fallback();
}

void GetPort(GrafPtr* port) {
    if (port) *port = qd::Current();
}
// A null port selects the invisible default port.
void SetPort(GrafPtr port) { CurrentRef() = port; }
GrafPtr GetQDGlobalsThePort() { return qd::Current(); }

void SetOrigin(SmallInt h, SmallInt v) {
    GrafPort* p = qd::Current();
    const int dh = h - p->portRect.left;
    const int dv = v - p->portRect.top;
    // Nothing moves, so a picture being recorded gets no origin entry either.
    if (dh == 0 && dv == 0) return;
    OffsetRect(&p->portRect, SmallInt(dh), SmallInt(dv));
    OffsetRect(&p->portBits.bounds, SmallInt(dh), SmallInt(dv));
    // The visible region is stored in local coordinates, so it has to move with them to stay on
    // its pixels. With portRect at (0, 0), SetOrigin(10, 20) shifts it by 10 and 20. The clip is
    // left out on purpose.
    cairo_region_translate(p->backing->vis, dh, dv);
    if (p->backing->recorder) platform::pict::RecordOrigin(p, SmallInt(dh), SmallInt(dv));
}

Rect* GetPortBounds(CGrafPtr port, Rect* rect) {
    if (rect) *rect = (port ? port : qd::Current())->portRect;
    return rect;
}

// Replaces the clip rather than intersecting with it. A reversed rectangle gives an empty clip; a
// null one leaves the clip unchanged.
void ClipRect(const Rect* r) {
    if (!r) return;
    PortBacking& b = *qd::Current()->backing;
    cairo_region_destroy(b.clip);
    const cairo_rectangle_int_t rr{r->left, r->top, std::max(0, r->right - r->left), std::max(0, r->bottom - r->top)};
    b.clip = cairo_region_create_rectangle(&rr);
}

void GetClip(RgnHandle rgn) { qd::SetRegion(rgn, qd::Current()->backing->clip); }

void SetClip(RgnHandle rgn) {
    PortBacking& b = *qd::Current()->backing;
    cairo_region_destroy(b.clip);
    // The port takes over the region that RegionOf returns and destroys it at the next clip change
    // or at its own end.
    b.clip = qd::RegionOf(rgn);
}

RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle rgn) {
    qd::SetRegion(rgn, (port ? port : qd::Current())->backing->clip);
    return rgn;
}

RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle rgn) {
    qd::SetRegion(rgn, (port ? port : qd::Current())->backing->vis);
    return rgn;
}

void SetPortVisibleRegion(CGrafPtr port, RgnHandle rgn) {
    PortBacking& b = *(port ? port : qd::Current())->backing;
    cairo_region_destroy(b.vis);
    b.vis = qd::RegionOf(rgn);
}

// Takes the distance from the port's top-left corner and adds that corner's place on the screen.
// With portRect.left 10 and globalOrigin.h 100, h 15 becomes 105. GlobalToLocal undoes it, unless
// a value was clamped.
void LocalToGlobal(Point* pt) {
    if (!pt) return;
    const GrafPort* p = qd::Current();
    pt->h = Clamp16(long(pt->h) - p->portRect.left + p->globalOrigin.h);
    pt->v = Clamp16(long(pt->v) - p->portRect.top + p->globalOrigin.v);
}

void GlobalToLocal(Point* pt) {
    if (!pt) return;
    const GrafPort* p = qd::Current();
    pt->h = Clamp16(long(pt->h) + p->portRect.left - p->globalOrigin.h);
    pt->v = Clamp16(long(pt->v) + p->portRect.top - p->globalOrigin.v);
}

OSErr NewGWorld(GWorldPtr* offscreenGWorld, SmallInt /*pixelDepth*/, const Rect* boundsRect, void* /*cTable*/,
                GDHandle /*aGDevice*/, LongInt /*flags*/) {
    // The result is set to null before the bounds are checked, so a caller that ignores the error
    // does not keep a stale pointer.
    if (!offscreenGWorld) return paramErr;
    *offscreenGWorld = nullptr;
    if (!boundsRect || EmptyRect(boundsRect)) return paramErr;
    *offscreenGWorld = new GrafPort(*boundsRect);
    return noErr;
}

void DisposeGWorld(GWorldPtr offscreenWorld) { delete offscreenWorld; }

void GetGWorld(CGrafPtr* port, GDHandle* gdh) {
    if (port) *port = qd::Current();
    // There are no graphics devices here, so the handle is null and SetGWorld ignores the one it
    // gets.
    if (gdh) *gdh = nullptr;
}

void SetGWorld(CGrafPtr port, GDHandle /*gdh*/) { SetPort(port); }

// Points into the port itself, so it is valid only while the port lives. A null port gives null,
// not the current port's bitmap.
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port) { return port ? &port->portBits : nullptr; }

// ---------------------------------------------------------------------------
// Pen, patterns, colours
// ---------------------------------------------------------------------------

void MoveTo(SmallInt h, SmallInt v) { qd::Current()->pnLoc = Point{v, h}; }
// Point holds v before h, so the vertical value comes first here and in the calls below.
void Move(SmallInt dh, SmallInt dv) {
    GrafPort* p = qd::Current();
    p->pnLoc = Point{Clamp16(long(p->pnLoc.v) + dv), Clamp16(long(p->pnLoc.h) + dh)};
}
void LineTo(SmallInt h, SmallInt v) { qd::DrawLineTo(Point{v, h}); }
// Works out the absolute end from the pen position, then draws just as LineTo does.
void Line(SmallInt dh, SmallInt dv) {
    const GrafPort* p = qd::Current();
    qd::DrawLineTo(Point{Clamp16(long(p->pnLoc.v) + dv), Clamp16(long(p->pnLoc.h) + dh)});
}
void GetPen(Point* pt) {
    if (pt) *pt = qd::Current()->pnLoc;
}
void PenSize(SmallInt width, SmallInt height) { qd::Current()->pnSize = Point{height, width}; }
void PenMode(SmallInt mode) { qd::Current()->pnMode = mode; }

namespace {
// Screen rectangles drawn on since the last TakeScreenDamage, in global coordinates.
std::vector<Rect>& Damage() {
    static std::vector<Rect> rects;
    return rects;
}
}  // namespace

void qd::NoteDrawn(const GrafPort* p, Rect r) {
    if (!p || !p->backing->onScreen || EmptyRect(&r)) return;
    // Local to global, a point more on every side for antialiased edges.
    const long dh = long(p->globalOrigin.h) - p->portRect.left, dv = long(p->globalOrigin.v) - p->portRect.top;
    // Clamping to the screen turns a rectangle that lies wholly outside it into an empty one,
    // which is then dropped.
    const auto clampH = [](long v) { return SmallInt(std::clamp<long>(v, 0, platform::kScreenWidth)); };
    const auto clampV = [](long v) { return SmallInt(std::clamp<long>(v, 0, platform::kScreenHeight)); };
    // With portRect.left 0 and globalOrigin.h 100, a shape from h 10 to 20 is noted as 109 to 121.
    const Rect g{clampV(r.top + dv - 1), clampH(r.left + dh - 1), clampV(r.bottom + dv + 1), clampH(r.right + dh + 1)};
    if (EmptyRect(&g)) return;
    std::vector<Rect>& rects = Damage();
    // Overlapping or touching rectangles are kept as one.
    for (Rect& d : rects) {
        // The <= lets rectangles that share only an edge count as touching. The first match grows
        // and the search ends, so entries in the list may still overlap each other.
        if (g.left <= d.right && d.left <= g.right && g.top <= d.bottom && d.top <= g.bottom) {
            UnionRect(&d, &g, &d);
            return;
        }
    }
    rects.push_back(g);
}

platform::ScreenDamage platform::TakeScreenDamage() {
    ScreenDamage out;
    // The swap hands the whole list over without copying it and leaves an empty one for the next
    // drawing.
    out.rects.swap(Damage());
    return out;
}

// A fixed light blue; each channel is an 8-bit value repeated in both bytes (0xB5 becomes 0xB5B5).
void LMGetHiliteRGB(RGBColor* color) { *color = RGBColor{0xB5B5, 0xD5D5, 0xFFFF}; }
void PenPat(const Pattern* pat) {
    if (!pat) return;
    GrafPort* p = qd::Current();
    p->pnPat = *pat;
    // Without this, a pixel pattern set earlier by PenPixPat would still be used in place of
    // pnPat.
    p->pnPixPat.patType = 0;
}
// Copies the pattern into the port, so the caller may change or dispose of pp afterwards. pnPat
// gets the one-bit form for those who read only that, such as GetPenState.
void PenPixPat(PixPatHandle pp) {
    if (!pp || !*pp) return;
    GrafPort* p = qd::Current();
    p->pnPixPat = **pp;
    p->pnPat = (**pp).pat1Data;
}
void BackPat(const Pattern* pat) {
    if (!pat) return;
    GrafPort* p = qd::Current();
    p->bkPat = *pat;
    p->bkPixPat.patType = 0;
}
// The same arrangement as PenPixPat, for erasing: a copy in bkPixPat and the one-bit form in
// bkPat.
void BackPixPat(PixPatHandle pp) {
    if (!pp || !*pp) return;
    GrafPort* p = qd::Current();
    p->bkPixPat = **pp;
    p->bkPat = (**pp).pat1Data;
}
void PenNormal() {
    GrafPort* p = qd::Current();
    p->pnSize = Point{1, 1};
    p->pnMode = patCopy;
    p->pnPat = qd::kBlackPat;
    p->pnPixPat.patType = 0;
}
// Calls nest: after two HidePen calls pnVis is -2 and two ShowPen calls are needed. ShowPen does
// not stop at 0, so an extra one cancels a later HidePen.
void HidePen() { --qd::Current()->pnVis; }
void ShowPen() { ++qd::Current()->pnVis; }
void GetPenState(PenState* state) {
    if (!state) return;
    const GrafPort* p = qd::Current();
    *state = PenState{p->pnLoc, p->pnSize, p->pnMode, p->pnPat};
}
void SetPenState(const PenState* state) {
    if (!state) return;
    GrafPort* p = qd::Current();
    p->pnLoc = state->pnLoc;
    p->pnSize = state->pnSize;
    p->pnMode = state->pnMode;
    p->pnPat = state->pnPat;
    // PenState has no room for a pixel pattern, so the pen goes back to pnPat. A colour pattern
    // saved by GetPenState returns as its one-bit form.
    p->pnPixPat.patType = 0;
}

PixPatHandle NewPixPat() {
    Handle h = NewHandleClear(Size(sizeof(PixPat)));
    if (!h) return nullptr;
    auto pp = TypedHandle<PixPat>(h);
    (**pp).patType = 0;
    (**pp).pat1Data = qd::kBlackPat;
    (**pp).rgb = qd::kBlack;
    return pp;
}
void DisposePixPat(PixPatHandle pp) { DisposeHandle(reinterpret_cast<Handle>(pp)); }
// The weights for the brightness add up to 1000, so white stays 65535. Full red gives 19594, below
// 0x8000, and gets the black pattern; full green gives 38469 and gets the white one.
void MakeRGBPat(PixPatHandle pp, const RGBColor* rgb) {
    if (!pp || !*pp || !rgb) return;
    (**pp).patType = 2;
    (**pp).rgb = *rgb;
    // The one-bit form: black for dark colours, white for light ones.
    const long luma = (299L * rgb->red + 587L * rgb->green + 114L * rgb->blue) / 1000;
    (**pp).pat1Data = luma < 0x8000 ? qd::kBlackPat : qd::kWhitePat;
}

void RGBForeColor(const RGBColor* color) {
    if (color) qd::Current()->rgbFgColor = *color;
}
void RGBBackColor(const RGBColor* color) {
    if (color) qd::Current()->rgbBkColor = *color;
}
void GetForeColor(RGBColor* color) {
    if (color) *color = qd::Current()->rgbFgColor;
}
void GetBackColor(RGBColor* color) {
    if (color) *color = qd::Current()->rgbBkColor;
}

namespace {
// The hues of the eight classic colours.
RGBColor ClassicColor(LongInt c) {
    switch (c) {
        case whiteColor: return RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
        case redColor: return RGBColor{0xDD6B, 0x08C2, 0x06A2};
        case greenColor: return RGBColor{0x0000, 0x8000, 0x11B0};
        case blueColor: return RGBColor{0x0000, 0x0000, 0xD400};
        case cyanColor: return RGBColor{0x0241, 0xAB54, 0xEAFF};
        case magentaColor: return RGBColor{0xF2D7, 0x0856, 0x8452};
        case yellowColor: return RGBColor{0xFC00, 0xF37D, 0x052F};
        // blackColor has no case of its own: it ends here with the unknown numbers, and both give
        // black.
        default: break;
    }
    return RGBColor{0, 0, 0};
}
}  // namespace

void ForeColor(LongInt color) { qd::Current()->rgbFgColor = ClassicColor(color); }
void BackColor(LongInt color) { qd::Current()->rgbBkColor = ClassicColor(color); }

// Returns its argument, as the getters below do, so that a call can stand directly where a pattern
// pointer is wanted.
Pattern* GetQDGlobalsWhite(Pattern* pat) {
    if (pat) *pat = qd::kWhitePat;
    return pat;
}
Pattern* GetQDGlobalsBlack(Pattern* pat) {
    if (pat) *pat = qd::kBlackPat;
    return pat;
}
Pattern* GetQDGlobalsGray(Pattern* pat) {
    if (pat) *pat = qd::kGrayPat;
    return pat;
}
Pattern* GetQDGlobalsLightGray(Pattern* pat) {
    if (pat) *pat = qd::kLightGrayPat;
    return pat;
}
Pattern* GetQDGlobalsDarkGray(Pattern* pat) {
    if (pat) *pat = qd::kDarkGrayPat;
    return pat;
}
Cursor* GetQDGlobalsArrow(Cursor* arrow) {
    if (arrow) *arrow = kArrow;
    return arrow;
}

void InitCursor() {
    TheCursor().cursor = kArrow;
    TheCursor().hidden = 0;
    TheCursor().obscured = false;
    ++TheCursor().generation;
}
void SetCursor(const Cursor* crsr) {
    // Setting the same cursor again leaves the generation alone, so a program may call this
    // repeatedly without making a front end refresh. The hot spot is compared too.
    if (!crsr || std::memcmp(crsr, &TheCursor().cursor, sizeof(Cursor)) == 0) return;
    TheCursor().cursor = *crsr;
    ++TheCursor().generation;
}
void HideCursor() {
    ++TheCursor().hidden;
    ++TheCursor().generation;
}
void ShowCursor() {
    // Stopping at 0 means that an extra ShowCursor does not cancel a later HideCursor.
    if (TheCursor().hidden > 0) --TheCursor().hidden;
    TheCursor().obscured = false;
    ++TheCursor().generation;
}
void ObscureCursor() { TheCursor().obscured = true; }

CursHandle GetCursor(SmallInt cursorID) {
    Handle h = GetResource(FourCC("CURS"), cursorID);
    // 68 bytes are 32 of image, 32 of mask and 4 for the hot spot.
    if (!h || GetHandleSize(h) < 68) return nullptr;
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    // Puts the high byte first whatever the host's order: bytes 0xC0, 0x00 give 0xC000, which is
    // -16384 as a SmallInt.
    auto s16 = [p](int i) { return SmallInt(int16_t(uint16_t(p[i] << 8 | p[i + 1]))); };
    Cursor c{};
    for (int k = 0; k < 16; ++k) {
        // Row 15, the last, is read from byte 30 for the image and byte 62 for the mask.
        c.data[k] = s16(2 * k);
        c.mask[k] = s16(32 + 2 * k);
    }
    c.hotSpot = Point{s16(64), s16(66)};
    // The caller gets a separate handle, so disposing of it leaves the resource itself loaded.
    Handle copy = NewHandle(Size(sizeof(Cursor)));
    if (!copy) return nullptr;
    std::memcpy(*copy, &c, sizeof c);
    return reinterpret_cast<CursHandle>(copy);
}

const Cursor& platform::CurrentCursor() { return TheCursor().cursor; }
bool platform::CursorHidden() { return TheCursor().hidden > 0; }
uint64_t platform::CursorGeneration() { return TheCursor().generation; }

bool qd::SamePattern(const Pattern& a, const Pattern& b) { return std::equal(a.pat, a.pat + 8, b.pat); }
bool qd::SameColor(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// ---------------------------------------------------------------------------
// Points and rectangles
// ---------------------------------------------------------------------------

void SetPt(Point* pt, SmallInt h, SmallInt v) {
    if (pt) *pt = Point{v, h};
}
bool EqualPt(Point a, Point b) { return a.h == b.h && a.v == b.v; }
void AddPt(Point src, Point* dst) {
    if (dst) *dst = Point{Clamp16(long(dst->v) + src.v), Clamp16(long(dst->h) + src.h)};
}
// Subtracts src from dst: dst (10, 10) less src (3, 4) leaves (7, 6).
void SubPt(Point src, Point* dst) {
    if (dst) *dst = Point{Clamp16(long(dst->v) - src.v), Clamp16(long(dst->h) - src.h)};
}
// The arguments start with left, while Rect starts with top, so the order changes here.
void SetRect(Rect* r, SmallInt left, SmallInt top, SmallInt right, SmallInt bottom) {
    if (r) *r = Rect{top, left, bottom, right};
}
// Each side is clamped by itself, so a rectangle pushed against the limit shrinks: sides 32700 and
// 32760 moved by 100 both become 32767.
void OffsetRect(Rect* r, SmallInt dh, SmallInt dv) {
    if (!r) return;
    *r = Rect{Clamp16(long(r->top) + dv), Clamp16(long(r->left) + dh), Clamp16(long(r->bottom) + dv),
              Clamp16(long(r->right) + dh)};
}
void InsetRect(Rect* r, SmallInt dh, SmallInt dv) {
    if (!r) return;
    Rect n{Clamp16(long(r->top) + dv), Clamp16(long(r->left) + dh), Clamp16(long(r->bottom) - dv),
           Clamp16(long(r->right) - dh)};
    if (EmptyRect(&n)) n = Rect{0, 0, 0, 0};
    *r = n;
}
// dst may be null when only the answer matters, and may be a or b, since the result is built
// first. Rectangles that only share an edge do not intersect. A null a or b leaves dst unchanged.
bool SectRect(const Rect* a, const Rect* b, Rect* dst) {
    if (!a || !b) return false;
    Rect s{std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
           std::min(a->right, b->right)};
    const bool any = !EmptyRect(&s);
    if (dst) *dst = any ? s : Rect{0, 0, 0, 0};
    return any;
}
// Takes the outermost sides without skipping empty rectangles: joining (0, 0, 0, 0) stretches the
// result to the origin. dst may be one of the inputs, as NoteDrawn relies on.
void UnionRect(const Rect* a, const Rect* b, Rect* dst) {
    if (!a || !b || !dst) return;
    *dst = Rect{std::min(a->top, b->top), std::min(a->left, b->left), std::max(a->bottom, b->bottom),
                std::max(a->right, b->right)};
}
// The right and bottom edges are outside: a rectangle from 0 to 10 holds 0 to 9.
bool PtInRect(Point pt, const Rect* r) {
    return r && pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}
bool EqualRect(const Rect* a, const Rect* b) {
    return a && b && a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}
// A null rectangle counts as empty, so callers can cover both cases with one test.
bool EmptyRect(const Rect* r) { return !r || r->bottom <= r->top || r->right <= r->left; }
// The points may be any two opposite corners, in either order; points that share an h or a v give
// an empty rectangle.
void Pt2Rect(Point a, Point b, Rect* dst) {
    if (dst)
        *dst = Rect{std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h)};
}

// Narrows sides worked out in long; the arguments start with left, the Rect with top.
Rect qd::ClampRect(long left, long top, long right, long bottom) {
    return Rect{Clamp16(top), Clamp16(left), Clamp16(bottom), Clamp16(right)};
}

// ---------------------------------------------------------------------------
// Port helpers of the platform layer
// ---------------------------------------------------------------------------

namespace platform {
GrafPtr NewOffscreenPort(const Rect& bounds) { return new GrafPort(bounds); }
GrafPtr NewRecordingPort(const Rect& bounds) { return new GrafPort(bounds, GrafPort::RecordOnly{}); }
void DisposePort(GrafPtr port) { delete port; }

// Refers to the port's own list, so later drawing changes it and it ends with the port. Copy it to
// keep it.
const std::vector<DrawOp>& DrawOps(GrafPtr port) { return (port ? port : qd::Current())->backing->ops; }
void ClearDrawOps(GrafPtr port) { (port ? port : qd::Current())->backing->ops.clear(); }
void SetDrawOpLogging(GrafPtr port, bool on) { (port ? port : qd::Current())->backing->logOps = on; }

namespace {
bool gLogOpsByDefault = false;
}
void SetDrawOpLoggingByDefault(bool on) { gLogOpsByDefault = on; }
bool DrawOpLoggingByDefault() { return gLogOpsByDefault; }

cairo_surface_t* PortSurface(GrafPtr port) { return port ? port->backing->surface : nullptr; }
cairo_t* PortContext(GrafPtr port) {
    if (!port) return nullptr;
    // Waiting text goes out first, so that what the caller draws through the context comes after
    // it.
    qd::DrawPendingText(*port->backing);
    return port->backing->cr;
}
void JoinTextRuns(GrafPtr port, bool on) {
    if (!port) return;
    // The waiting runs are drawn before joining ends, which keeps them ahead of the text that
    // follows.
    if (!on) qd::DrawPendingText(*port->backing);
    port->backing->joinText = on;
}

void ResetDrawingForTesting() {
    CurrentRef() = nullptr;
    // The default port is reset in place instead of being replaced, so pointers to it from GetPort
    // stay valid.
    GrafPort* f = Fallback();
    PortBacking& b = *f->backing;
    if (b.recorder) pict::DeleteRecorder(b.recorder);
    // Cleared after the release, as is openRgn below, because the backing's destructor and the
    // next reset test these pointers.
    b.recorder = nullptr;
    if (b.openRgn) cairo_region_destroy(b.openRgn);
    b.openRgn = nullptr;
    b.rgnOpen = false;
    b.openPoly = nullptr;
    b.polyPoints.clear();
    // Renews the pen, text, colours and both regions; it does not touch the recorder, open shapes
    // or list, which are cleared separately.
    InitState(*f, Rect{0, 0, 768, 1024});
    b.ops.clear();
    // Raises the generation instead of zeroing it, so a front end still notices the change.
    InitCursor();
}
}  // namespace platform
