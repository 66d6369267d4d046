// Drawing: shapes, lines, text, CopyBits and ScrollRect, with cairo, and the
// list of drawing calls each port keeps.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "platform/Durable.h"
#include "platform/MicrFont.h"
#include "platform/QuickDrawInternal.h"
#include "platform/PortText.h"
#include "platform/Windows.h"

using platform::DrawOp;
using platform::PortBacking;
namespace qd = platform::qd;
namespace fonts = platform::fonts;

namespace {

constexpr std::size_t kMaxOps = 200000;
constexpr double kPi = 3.14159265358979323846;

SmallInt Clamp16(long v) { return SmallInt(std::clamp(v, -32767L, 32767L)); }

// ---------------------------------------------------------------------------
// The list of drawing calls
// ---------------------------------------------------------------------------

DrawOp* Log(GrafPort* p, const char* op) {
    PortBacking& b = *p->backing;
    if (!b.logOps) return nullptr;
    if (b.ops.size() >= kMaxOps) b.ops.erase(b.ops.begin(), b.ops.begin() + std::ptrdiff_t(kMaxOps / 2));
    DrawOp& d = b.ops.emplace_back();
    d.op = op;
    d.fontNum = p->txFont;
    d.font = fonts::NameOf(p->txFont);
    d.size = fonts::EffectiveSize(p->txSize);
    d.face = p->txFace;
    d.color = p->rgbFgColor;
    d.backColor = p->rgbBkColor;
    return &d;
}

const char* VerbName(qd::Verb v) {
    switch (v) {
        case qd::Verb::Frame: return "Frame";
        case qd::Verb::Paint: return "Paint";
        case qd::Verb::Erase: return "Erase";
        case qd::Verb::Invert: return "Invert";
        case qd::Verb::Fill: return "Fill";
    }
    return "";
}

const char* ShapeName(qd::Shape s) {
    switch (s) {
        case qd::Shape::Rect: return "Rect";
        case qd::Shape::RRect: return "RoundRect";
        case qd::Shape::Oval: return "Oval";
        case qd::Shape::Arc: return "Arc";
        case qd::Shape::Poly: return "Poly";
        case qd::Shape::Rgn: return "Rgn";
    }
    return "";
}

// ---------------------------------------------------------------------------
// Setting up cairo for a port
// ---------------------------------------------------------------------------

// What the port may draw on now: its clip and visible region together, in
// local coordinates (the caller destroys it).
cairo_region_t* OpenArea(const GrafPort* p) {
    cairo_region_t* c = cairo_region_copy(p->backing->clip);
    cairo_region_intersect(c, p->backing->vis);
    return c;
}

// Whether the open area holds everything the port's context can draw on: a
// clip of it changes nothing (and costs a document a clip of its own for
// every drawing call).
bool HoldsAll(const GrafPort* p, const cairo_region_t* area) {
    const PortBacking& b = *p->backing;
    if (cairo_region_num_rectangles(area) != 1) return false;
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(area, 0, &r);
    // (Local coordinates are those of base moved by the port's corner.)
    return r.x <= std::floor(b.reachLeft + p->portRect.left) && r.y <= std::floor(b.reachTop + p->portRect.top) &&
           r.x + r.width >= std::ceil(b.reachRight + p->portRect.left) &&
           r.y + r.height >= std::ceil(b.reachBottom + p->portRect.top);
}

// Whether the port draws pixels now: a hidden window shows nothing (what
// would be drawn into it is not drawn; showing it erases it and asks its
// owner to draw it whole).
bool Draws(const GrafPort* p) {
    const PortBacking& b = *p->backing;
    return b.cr && !(b.onScreen && !static_cast<const WindowRecord*>(p)->visible);
}

// Makes local coordinates of the port with its corner at (left, top) the
// context's user space.
void SetLocal(cairo_t* cr, const PortBacking& b, SmallInt left, SmallInt top) {
    cairo_set_matrix(cr, &b.base);
    cairo_translate(cr, -left, -top);
}

// Prepares the port's context for drawing in local coordinates inside the
// clip and visible region; nullptr when the port draws no pixels.
cairo_t* Begin(GrafPort* p) {
    PortBacking& b = *p->backing;
    if (!Draws(p)) return nullptr;
    qd::DrawPendingText(b);
    cairo_t* cr = b.cr;
    cairo_save(cr);
    SetLocal(cr, b, p->portRect.left, p->portRect.top);
    cairo_region_t* c = OpenArea(p);
    cairo_new_path(cr);
    const int n = cairo_region_num_rectangles(c);
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(c, i, &r);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
    if (n == 0) cairo_rectangle(cr, 0, 0, 0, 0);
    const bool holdsAll = HoldsAll(p, c);
    cairo_region_destroy(c);
    if (holdsAll) cairo_new_path(cr);
    else cairo_clip(cr);
    cairo_set_antialias(cr, b.smooth ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    return cr;
}

void End(cairo_t* cr) {
    cairo_new_path(cr);
    cairo_restore(cr);
}

void SetRGB(cairo_t* cr, const RGBColor& c, double alpha = 1.0) {
    cairo_set_source_rgba(cr, c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0, alpha);
}

bool Bit(const Pattern& pat, int x, int y) { return (pat.pat[y & 7] >> (7 - (x & 7))) & 1; }

// Sets the source and operator for drawing `pat` in a pattern mode (or the
// source mode of the same number); false when the drawing changes nothing.
bool SetPatternSource(cairo_t* cr, const GrafPort* p, Pattern pat, SmallInt mode, RGBColor fg, RGBColor bg) {
    const int op = mode & 3;
    if (mode & 4)
        for (auto& row : pat.pat) row = uint8_t(~row);
    bool allOn = true, allOff = true;
    for (uint8_t row : pat.pat) {
        allOn = allOn && row == 0xFF;
        allOff = allOff && row == 0x00;
    }
    // Colour of set bits and of clear bits (alpha 0 = left alone).
    RGBColor on = fg, off = bg;
    bool offShows = false;
    cairo_operator_t oper = CAIRO_OPERATOR_OVER;
    switch (op) {
        case 0: offShows = true; break;                        // copy
        case 1: break;                                         // or
        case 2: on = qd::kWhite; oper = CAIRO_OPERATOR_DIFFERENCE; break;  // xor
        case 3: on = bg; break;                                // bic
        default: break;
    }
    cairo_set_operator(cr, oper);
    if (allOn) {
        SetRGB(cr, on);
        return true;
    }
    if (allOff) {
        if (!offShows) return false;
        SetRGB(cr, off);
        return true;
    }
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_surface_flush(tile);
    unsigned char* data = cairo_image_surface_get_data(tile);
    const int stride = cairo_image_surface_get_stride(tile);
    auto argb = [](const RGBColor& c) {
        return 0xFF000000u | (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
    };
    for (int y = 0; y < 8; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < 8; ++x) row[x] = Bit(pat, x, y) ? argb(on) : (offShows ? argb(off) : 0u);
    }
    cairo_surface_mark_dirty(tile);
    cairo_pattern_t* source = cairo_pattern_create_for_surface(tile);
    cairo_surface_destroy(tile);
    cairo_pattern_set_extend(source, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(source, CAIRO_FILTER_NEAREST);
    // Patterns stay aligned to the port's pixels, wherever its origin is.
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, -p->portRect.left, -p->portRect.top);
    cairo_pattern_set_matrix(source, &m);
    cairo_set_source(cr, source);
    cairo_pattern_destroy(source);
    return true;
}

// The pen's source: its pattern, or the colour of a pixel pattern.
bool SetPenSource(cairo_t* cr, const GrafPort* p) {
    if (p->pnPixPat.patType == 2) return SetPatternSource(cr, p, qd::kBlackPat, p->pnMode, p->pnPixPat.rgb, p->rgbBkColor);
    return SetPatternSource(cr, p, p->pnPat, p->pnMode, p->rgbFgColor, p->rgbBkColor);
}

bool SetEraseSource(cairo_t* cr, const GrafPort* p) {
    if (p->bkPixPat.patType == 2) return SetPatternSource(cr, p, qd::kBlackPat, patCopy, p->bkPixPat.rgb, p->rgbBkColor);
    return SetPatternSource(cr, p, p->bkPat, patCopy, p->rgbFgColor, p->rgbBkColor);
}

// ---------------------------------------------------------------------------
// Paths in local coordinates
// ---------------------------------------------------------------------------

void RectPath(cairo_t* cr, double l, double t, double r, double b) {
    if (r > l && b > t) cairo_rectangle(cr, l, t, r - l, b - t);
}

void EllipseArcPath(cairo_t* cr, double cx, double cy, double rx, double ry, double a1, double a2, bool negative,
                    bool fromCentre) {
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    if (fromCentre)
        cairo_move_to(cr, 0, 0);
    else
        cairo_new_sub_path(cr);
    if (negative)
        cairo_arc_negative(cr, 0, 0, 1, a1, a2);
    else
        cairo_arc(cr, 0, 0, 1, a1, a2);
    cairo_restore(cr);
}

void OvalPath(cairo_t* cr, double l, double t, double r, double b) {
    if (r <= l || b <= t) return;
    EllipseArcPath(cr, (l + r) / 2, (t + b) / 2, (r - l) / 2, (b - t) / 2, 0, 2 * kPi, false, false);
    cairo_close_path(cr);
}

void RoundRectPath(cairo_t* cr, double l, double t, double r, double b, double ow, double oh) {
    if (r <= l || b <= t) return;
    const double rx = std::min(ow / 2, (r - l) / 2), ry = std::min(oh / 2, (b - t) / 2);
    if (rx <= 0 || ry <= 0) {
        RectPath(cr, l, t, r, b);
        return;
    }
    cairo_new_sub_path(cr);
    auto corner = [&](double cx, double cy, double a1, double a2) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, a1, a2);
        cairo_restore(cr);
    };
    corner(r - rx, t + ry, -kPi / 2, 0);
    corner(r - rx, b - ry, 0, kPi / 2);
    corner(l + rx, b - ry, kPi / 2, kPi);
    corner(l + rx, t + ry, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// Angles of the original (degrees, 0 up, clockwise) as cairo angles.
double ArcAngle(double degrees) { return (degrees - 90) * kPi / 180; }

void WedgePath(cairo_t* cr, const Rect& r, int start, int arc) {
    if (EmptyRect(&r) || arc == 0) return;
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
    if (std::abs(arc) >= 360) {
        OvalPath(cr, r.left, r.top, r.right, r.bottom);
        return;
    }
    EllipseArcPath(cr, cx, cy, rx, ry, ArcAngle(start), ArcAngle(start + arc), arc < 0, true);
    cairo_close_path(cr);
}

void ArcBandPath(cairo_t* cr, const Rect& r, int start, int arc, double pw, double ph) {
    if (EmptyRect(&r) || arc == 0) return;
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
    const int a = std::clamp(arc, -360, 360);
    const double a1 = ArcAngle(start), a2 = ArcAngle(start + a);
    EllipseArcPath(cr, cx, cy, rx, ry, a1, a2, a < 0, false);
    if (rx - pw > 0 && ry - ph > 0)
        EllipseArcPath(cr, cx, cy, rx - pw, ry - ph, a2, a1, a >= 0, false);
    else
        cairo_line_to(cr, cx, cy);
    cairo_close_path(cr);
}

// The area the pen sweeps going from a to b: the hull of its rectangle at both ends.
void PenSweepPath(cairo_t* cr, Point a, Point b, int pw, int ph) {
    if (pw <= 0 || ph <= 0) return;
    struct P {
        double x, y;
    };
    P pts[8] = {{double(a.h), double(a.v)},           {double(a.h + pw), double(a.v)},
                {double(a.h + pw), double(a.v + ph)}, {double(a.h), double(a.v + ph)},
                {double(b.h), double(b.v)},           {double(b.h + pw), double(b.v)},
                {double(b.h + pw), double(b.v + ph)}, {double(b.h), double(b.v + ph)}};
    std::sort(pts, pts + 8, [](const P& p, const P& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
    auto cross = [](const P& o, const P& p, const P& q) { return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x); };
    P hull[16];
    int k = 0;
    for (int i = 0; i < 8; ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    for (int i = 6, lower = k + 1; i >= 0; --i) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    if (k < 4) return;
    cairo_move_to(cr, hull[0].x, hull[0].y);
    for (int i = 1; i < k - 1; ++i) cairo_line_to(cr, hull[i].x, hull[i].y);
    cairo_close_path(cr);
}

std::vector<Point> PolyPoints(PolyHandle poly) {
    std::vector<Point> pts;
    if (!poly || !*poly) return pts;
    const long size = std::min<long>((**poly).polySize, GetHandleSize(reinterpret_cast<Handle>(poly)));
    const long n = (size - 10) / 4;
    for (long i = 0; i < n; ++i) pts.push_back((**poly).polyPoints[i]);
    return pts;
}

void PolyPath(cairo_t* cr, const std::vector<Point>& pts) {
    if (pts.size() < 2) return;
    cairo_move_to(cr, pts[0].h, pts[0].v);
    for (std::size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].h, pts[i].v);
    cairo_close_path(cr);
}

void RegionPath(cairo_t* cr, const cairo_region_t* region) {
    const int n = cairo_region_num_rectangles(region);
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region, i, &r);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
}

// The pixels of a polygon (even-odd rule, sampled at pixel centres).
cairo_region_t* PolyRegion(const std::vector<Point>& pts) {
    cairo_region_t* out = cairo_region_create();
    if (pts.size() < 3) return out;
    int top = pts[0].v, bottom = pts[0].v;
    for (const Point& p : pts) {
        top = std::min<int>(top, p.v);
        bottom = std::max<int>(bottom, p.v);
    }
    for (int v = top; v < bottom; ++v) {
        const double y = v + 0.5;
        std::vector<double> xs;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const Point a = pts[i], b = pts[(i + 1) % pts.size()];
            if ((a.v <= y) == (b.v <= y)) continue;
            xs.push_back(a.h + (y - a.v) * (b.h - a.h) / double(b.v - a.v));
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            const int x1 = int(std::lround(xs[i])), x2 = int(std::lround(xs[i + 1]));
            if (x2 <= x1) continue;
            const cairo_rectangle_int_t row{x1, v, x2 - x1, 1};
            cairo_region_union_rectangle(out, &row);
        }
    }
    return out;
}

Rect PolyBounds(const std::vector<Point>& pts) {
    if (pts.empty()) return Rect{0, 0, 0, 0};
    Rect r{pts[0].v, pts[0].h, pts[0].v, pts[0].h};
    for (const Point& p : pts) {
        r.top = std::min(r.top, p.v);
        r.left = std::min(r.left, p.h);
        r.bottom = std::max(r.bottom, p.v);
        r.right = std::max(r.right, p.h);
    }
    return r;
}

// ---------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------

void AddToOpenRegion(PortBacking& b, const qd::ShapeArgs& s) {
    cairo_region_t* area = nullptr;
    switch (s.shape) {
        case qd::Shape::Rect:
        case qd::Shape::Arc:
            if (!EmptyRect(&s.r)) {
                const cairo_rectangle_int_t rr{s.r.left, s.r.top, s.r.right - s.r.left, s.r.bottom - s.r.top};
                area = cairo_region_create_rectangle(&rr);
            }
            break;
        case qd::Shape::Oval: area = qd::OvalRegion(s.r); break;
        case qd::Shape::RRect: area = qd::RoundRectRegion(s.r, s.a, s.b); break;
        case qd::Shape::Poly: area = PolyRegion(PolyPoints(s.poly)); break;
        case qd::Shape::Rgn: area = qd::RegionOf(s.rgn); break;
    }
    if (area) {
        cairo_region_union(b.openRgn, area);
        cairo_region_destroy(area);
    }
}

// Moves one colour channel (8 bits) by the weight of the way from one colour to another.
uint32_t Shifted(uint32_t c, int from, int to, double weight) {
    return uint32_t(std::clamp(int(std::lround(double(c) + (to - from) * weight)), 0, 255));
}

// The hilite mode: under the path (in the clip), pixels of the background
// colour take the highlight colour and pixels of the highlight colour the
// background colour; the edges of text, part background, move as far as they
// are near it, and colours far from both stay. On paper (no pixels) the
// highlight colour is laid over what is there. Consumes the path.
void FillHilite(cairo_t* cr, const GrafPort* p) {
    const RGBColor bg = p->bkPixPat.patType == 2 ? p->bkPixPat.rgb : p->rgbBkColor;
    RGBColor hl;
    LMGetHiliteRGB(&hl);
    cairo_surface_t* target = cairo_get_target(cr);
    const cairo_format_t format = cairo_image_surface_get_format(target);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)) {
        cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
        SetRGB(cr, hl);
        cairo_fill(cr);
        return;
    }
    // The device pixels the path may touch.
    double x1, y1, x2, y2, cx1, cy1, cx2, cy2;
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
    x1 = std::max(x1, cx1), y1 = std::max(y1, cy1), x2 = std::min(x2, cx2), y2 = std::min(y2, cy2);
    if (x2 <= x1 || y2 <= y1) {
        cairo_new_path(cr);
        return;
    }
    double dx[4] = {x1, x2, x1, x2}, dy[4] = {y1, y1, y2, y2};
    for (int k = 0; k < 4; ++k) cairo_user_to_device(cr, &dx[k], &dy[k]);
    double offX = 0, offY = 0;
    cairo_surface_get_device_offset(target, &offX, &offY);
    const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    const int left = std::max(0, int(std::floor(*std::min_element(dx, dx + 4) + offX)));
    const int top = std::max(0, int(std::floor(*std::min_element(dy, dy + 4) + offY)));
    const int right = std::min(width, int(std::ceil(*std::max_element(dx, dx + 4) + offX)));
    const int bottom = std::min(height, int(std::ceil(*std::max_element(dy, dy + 4) + offY)));
    if (right <= left || bottom <= top) {
        cairo_new_path(cr);
        return;
    }
    // The path and the clip as a mask of those pixels.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, right - left, bottom - top);
    cairo_t* m = cairo_create(mask);
    cairo_matrix_t userToDevice;
    cairo_get_matrix(cr, &userToDevice);
    cairo_translate(m, offX - left, offY - top);
    cairo_transform(m, &userToDevice);
    cairo_set_antialias(m, CAIRO_ANTIALIAS_NONE);
    if (cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(cr); clips->status == CAIRO_STATUS_SUCCESS) {
        for (int k = 0; k < clips->num_rectangles; ++k) {
            const cairo_rectangle_t& c = clips->rectangles[k];
            cairo_rectangle(m, c.x, c.y, c.width, c.height);
        }
        cairo_clip(m);
        cairo_rectangle_list_destroy(clips);
    } else {
        cairo_rectangle_list_destroy(clips);
    }
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_append_path(m, path);
    cairo_path_destroy(path);
    cairo_set_fill_rule(m, cairo_get_fill_rule(cr));
    cairo_fill(m);
    cairo_destroy(m);
    cairo_surface_flush(mask);
    cairo_surface_flush(target);
    const unsigned char* mbits = cairo_image_surface_get_data(mask);
    const int mstride = cairo_image_surface_get_stride(mask);
    unsigned char* bits = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    const int bgc[3] = {bg.red >> 8, bg.green >> 8, bg.blue >> 8}, hlc[3] = {hl.red >> 8, hl.green >> 8, hl.blue >> 8};
    for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bits + std::size_t(y) * std::size_t(stride));
        const unsigned char* mrow = mbits + std::size_t(y - top) * std::size_t(mstride);
        for (int x = left; x < right; ++x) {
            if (mrow[x - left] < 128) continue;
            const uint32_t v = row[x];
            const int c[3] = {int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
            int nearBg = 0, nearHl = 0;
            for (int k = 0; k < 3; ++k) {
                nearBg = std::max(nearBg, std::abs(c[k] - bgc[k]));
                nearHl = std::max(nearHl, std::abs(c[k] - hlc[k]));
            }
            const bool fromBg = nearBg <= nearHl;
            const int* from = fromBg ? bgc : hlc;
            const int* to = fromBg ? hlc : bgc;
            const double weight = std::max(0.0, 1.0 - (fromBg ? nearBg : nearHl) / 128.0);
            row[x] = (v & 0xFF000000u) | (Shifted(uint32_t(c[0]), from[0], to[0], weight) << 16) |
                     (Shifted(uint32_t(c[1]), from[1], to[1], weight) << 8) |
                     Shifted(uint32_t(c[2]), from[2], to[2], weight);
        }
    }
    cairo_surface_mark_dirty_rectangle(target, left, top, right - left, bottom - top);
    cairo_surface_destroy(mask);
    cairo_new_path(cr);
}

void Render(GrafPort* p, const qd::ShapeArgs& s) {
    cairo_t* cr = Begin(p);
    if (!cr) return;
    bool draw = false;
    const bool hiliting = (s.verb == qd::Verb::Frame || s.verb == qd::Verb::Paint) && p->pnMode == hilite;
    switch (s.verb) {
        case qd::Verb::Frame:
        case qd::Verb::Paint: draw = hiliting || SetPenSource(cr, p); break;
        case qd::Verb::Erase: draw = SetEraseSource(cr, p); break;
        case qd::Verb::Invert:
            cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
            SetRGB(cr, qd::kWhite);
            draw = true;
            break;
        case qd::Verb::Fill: draw = SetPatternSource(cr, p, s.pat, patCopy, p->rgbFgColor, p->rgbBkColor); break;
    }
    if (!draw) {
        End(cr);
        return;
    }
    const Rect& r = s.r;
    const bool frame = s.verb == qd::Verb::Frame;
    const int pw = p->pnSize.h, ph = p->pnSize.v;
    if (frame && (pw <= 0 || ph <= 0)) {
        End(cr);
        return;
    }
    switch (s.shape) {
        case qd::Shape::Rect:
            RectPath(cr, r.left, r.top, r.right, r.bottom);
            if (frame) {
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                if (r.right - r.left > 2 * pw && r.bottom - r.top > 2 * ph)
                    RectPath(cr, r.left + pw, r.top + ph, r.right - pw, r.bottom - ph);
            }
            break;
        case qd::Shape::Oval:
            OvalPath(cr, r.left, r.top, r.right, r.bottom);
            if (frame) {
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                OvalPath(cr, r.left + pw, r.top + ph, r.right - pw, r.bottom - ph);
            }
            break;
        case qd::Shape::RRect:
            RoundRectPath(cr, r.left, r.top, r.right, r.bottom, s.a, s.b);
            if (frame) {
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                RoundRectPath(cr, r.left + pw, r.top + ph, r.right - pw, r.bottom - ph, std::max(0, s.a - 2 * pw),
                              std::max(0, s.b - 2 * ph));
            }
            break;
        case qd::Shape::Arc:
            if (frame)
                ArcBandPath(cr, r, s.a, s.b, pw, ph);
            else
                WedgePath(cr, r, s.a, s.b);
            break;
        case qd::Shape::Poly: {
            const std::vector<Point> pts = PolyPoints(s.poly);
            if (frame) {
                for (std::size_t i = 0; i + 1 < pts.size(); ++i) PenSweepPath(cr, pts[i], pts[i + 1], pw, ph);
            } else {
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                PolyPath(cr, pts);
            }
            break;
        }
        case qd::Shape::Rgn: {
            cairo_region_t* area = qd::RegionOf(s.rgn);
            if (frame) {
                cairo_region_t* inner = qd::InsetRegion(area, pw, ph);
                cairo_region_subtract(area, inner);
                cairo_region_destroy(inner);
            }
            RegionPath(cr, area);
            cairo_region_destroy(area);
            break;
        }
    }
    if (hiliting)
        FillHilite(cr, p);
    else
        cairo_fill(cr);
    End(cr);
}

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

// How text is rendered: outlines unhinted, metrics unrounded, grey antialiasing.
const cairo_font_options_t* TextOptions() {
    static cairo_font_options_t* const options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        return o;
    }();
    return options;
}

// Sets the font of a run: the face at `size`, its glyphs widened by sx.
void SetRunFont(cairo_t* cr, cairo_font_face_t* face, SmallInt size, double sx) {
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    if (sx != 1.0) {
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, size * sx, size);
        cairo_set_font_matrix(cr, &m);
    }
    cairo_set_font_options(cr, TextOptions());
    qd::HoldFontOf(cr);
}

void RenderText(GrafPort* p, std::string_view text, const FontInfo& fi, long width) {
    if (!Draws(p)) return;
    PortBacking& b = *p->backing;
    const fonts::StyledFont& sf = fonts::Styled(p->txFont, p->txFace);
    const SmallInt size = fonts::EffectiveSize(p->txSize);
    const double x0 = p->pnLoc.h, y0 = p->pnLoc.v;
    // Condensed and extended type: each character's advance is one pixel
    // less or more. The run keeps that width, but its glyphs are narrowed or
    // widened by one factor and placed where the plain run would put them
    // scaled by it, so narrow letters ("ll") never run into each other.
    const uint8_t widthBits = p->txFace & (condense | extend);
    const bool scaled = widthBits != 0 && widthBits != (condense | extend);
    const Style plainFace = Style(p->txFace & ~(condense | extend));
    double sx = 1.0;
    if (scaled) {
        const long plain = platform::TextWidthIn(p->txFont, p->txSize, plainFace, text);
        const long styled = platform::TextWidthIn(p->txFont, p->txSize, p->txFace, text);
        if (plain > 0 && styled > 0) sx = double(styled) / double(plain);
    }
    std::vector<cairo_glyph_t> glyphs;
    glyphs.reserve(text.size());
    std::vector<double> commandKeys;  // where a Command-key symbol starts
    double x = x0;
    for (char ch : text) {
        const uint8_t c = uint8_t(ch);
        const SmallInt w = platform::CharWidthIn(p->txFont, p->txSize, scaled ? plainFace : Style(p->txFace), c);
        if (c >= 32 && c != 127) glyphs.push_back(cairo_glyph_t{sf.glyphs[c], x, y0});
        if (c == qd::kCommandKeyChar && p->txFont != kFontIDE13B) commandKeys.push_back(x);
        x += scaled ? w * sx : double(w);
    }
    RGBColor ink = p->rgbFgColor;
    const RGBColor paper = p->rgbBkColor;
    cairo_operator_t oper = CAIRO_OPERATOR_OVER;
    double alpha = 1.0;
    bool box = false;
    if (p->txMode == grayishTextOr) {
        alpha = 0.5;
    } else {
        switch (p->txMode & 7) {
            case srcCopy: box = true; break;
            case notSrcCopy:
                box = true;
                ink = paper;
                break;
            case srcXor:
            case notSrcXor:
                ink = qd::kWhite;
                oper = CAIRO_OPERATOR_DIFFERENCE;
                break;
            case srcBic:
            case notSrcOr: ink = paper; break;
            default: break;
        }
    }
    // Plain text wholly inside the clip joins the runs waiting on a page's port.
    const double runSx = scaled && sx != 1.0 ? sx : 1.0;
    if (b.joinText && !box && oper == CAIRO_OPERATOR_OVER && alpha == 1.0 && sf.face && !glyphs.empty() &&
        !(p->txFace & (outline | shadow)) && commandKeys.empty() && p->txFont != kFontIDE13B &&
        !((p->txFace & underline) && width > 0)) {
        cairo_region_t* area = OpenArea(p);
        const bool holdsAll = HoldsAll(p, area);
        cairo_region_destroy(area);
        if (holdsAll) {
            PortBacking::PendingText& run = b.pendingText;
            if (!run.glyphs.empty() &&
                (run.face != sf.face || run.size != size || run.sx != runSx || !qd::SameColor(run.ink, ink) ||
                 run.left != p->portRect.left || run.top != p->portRect.top))
                qd::DrawPendingText(b);
            if (run.glyphs.empty()) run.face = cairo_font_face_reference(sf.face);
            run.size = size;
            run.sx = runSx;
            run.ink = ink;
            run.left = p->portRect.left;
            run.top = p->portRect.top;
            run.glyphs.insert(run.glyphs.end(), glyphs.begin(), glyphs.end());
            return;
        }
    }
    const std::lock_guard<std::recursive_mutex> turn(qd::FontLibraryTurn());
    cairo_t* cr = Begin(p);
    if (box) {
        SetRGB(cr, (p->txMode & 7) == notSrcCopy ? p->rgbFgColor : paper);
        cairo_rectangle(cr, x0, y0 - fi.ascent, double(width), fi.ascent + fi.descent);
        cairo_fill(cr);
    }
    cairo_set_operator(cr, oper);
    if (sf.face && !glyphs.empty()) {
        SetRunFont(cr, sf.face, size, runSx);
        if (p->txFace & (outline | shadow)) {
            if (p->txFace & shadow) {
                cairo_save(cr);
                cairo_translate(cr, 1, 1);
                cairo_glyph_path(cr, glyphs.data(), int(glyphs.size()));
                cairo_restore(cr);
                SetRGB(cr, ink, alpha);
                cairo_fill(cr);
            }
            cairo_glyph_path(cr, glyphs.data(), int(glyphs.size()));
            SetRGB(cr, paper, alpha);
            cairo_fill_preserve(cr);
            SetRGB(cr, ink, alpha);
            cairo_set_line_width(cr, 1.0);
            cairo_stroke(cr);
        } else {
            SetRGB(cr, ink, alpha);
            cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
        }
    }
    if (!commandKeys.empty()) {
        // The Command-key symbol as the menus draw it beside a keyboard
        // equivalent, scaled to the text's size (at 12 points: four loops 5
        // pixels across at the corners of an 11-pixel square, joined by a
        // square of 5, from 10 pixels above the baseline to 1 below), on
        // whole pixels on the screen so that each loop keeps its hole (the
        // advance's spare pixel after it, before the next letter).
        const double unit = size / 12.0;
        const double lineWidth = std::max(1.0, std::round(unit));
        cairo_save(cr);
        cairo_set_line_width(cr, lineWidth);
        SetRGB(cr, ink, alpha);
        for (double at : commandKeys) {
            double left = at + (double(qd::CommandKeyAdvance(size)) - 11.0 * unit) / 2.0;
            double top = y0 - 10.0 * unit;
            if (!p->backing->smooth) {
                left = std::floor(left);
                top = std::round(top);
            }
            const double loop = 5.0 * unit, step = 6.0 * unit, half = lineWidth / 2.0;
            for (double dv : {0.0, step})
                for (double dh : {0.0, step}) {
                    cairo_new_sub_path(cr);
                    cairo_arc(cr, left + dh + loop / 2, top + dv + loop / 2, loop / 2 - half, 0, 2 * 3.14159265358979);
                }
            cairo_rectangle(cr, left + 3.0 * unit + half, top + 3.0 * unit + half, 5.0 * unit - lineWidth,
                            5.0 * unit - lineWidth);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
    }
    if (p->txFont == kFontIDE13B) {
        // The magnetic-ink font has no font file: its glyphs are filled from
        // their outlines, antialiased like other text; a document (a PDF)
        // holds them as a font of those outlines.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
        SetRGB(cr, ink, alpha);
        if (p->backing->smooth) {
            platform::micr::ShowText(cr, text, x0, y0, size);
        } else {
            platform::micr::AppendTextPath(cr, text, x0, y0, size);
            cairo_fill(cr);
        }
    }
    if ((p->txFace & underline) && width > 0) {
        SetRGB(cr, ink, alpha);
        const double thick = std::max(1.0, std::floor(size / 12.0));
        cairo_rectangle(cr, x0, y0 + 1, double(width), thick);
        cairo_fill(cr);
    }
    End(cr);
}

}  // namespace

void qd::DrawPendingText(PortBacking& b) {
    PortBacking::PendingText& run = b.pendingText;
    if (run.glyphs.empty()) return;
    if (b.cr) {
        const std::lock_guard<std::recursive_mutex> turn(FontLibraryTurn());
        // As Begin and RenderText draw a run wholly inside the clip.
        cairo_t* cr = b.cr;
        cairo_save(cr);
        SetLocal(cr, b, run.left, run.top);
        cairo_new_path(cr);
        cairo_set_antialias(cr, b.smooth ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        SetRunFont(cr, run.face, run.size, run.sx);
        SetRGB(cr, run.ink);
        cairo_show_glyphs(cr, run.glyphs.data(), int(run.glyphs.size()));
        End(cr);
    }
    run.glyphs.clear();
    cairo_font_face_destroy(run.face);
    run.face = nullptr;
}

// ---------------------------------------------------------------------------
// The entry points
// ---------------------------------------------------------------------------

void qd::DrawShape(const ShapeArgs& s) {
    GrafPort* p = Current();
    PortBacking& b = *p->backing;
    // Shapes that define a region are not drawing.
    if (b.rgnOpen && b.openRgn) {
        AddToOpenRegion(b, s);
        return;
    }
    if (b.recorder) platform::pict::RecordShape(p, s);
    if (p->pnVis < 0) return;
    if (DrawOp* d = Log(p, (std::string(VerbName(s.verb)) + ShapeName(s.shape)).c_str())) {
        d->rect = s.r;
        d->a = s.a;
        d->b = s.b;
        switch (s.verb) {
            case Verb::Frame:
            case Verb::Paint:
                d->mode = p->pnMode;
                d->pattern = p->pnPat;
                break;
            case Verb::Erase:
                d->mode = patCopy;
                d->pattern = p->bkPat;
                break;
            case Verb::Invert: d->mode = patXor; d->pattern = kBlackPat; break;
            case Verb::Fill:
                d->mode = patCopy;
                d->pattern = s.pat;
                break;
        }
        if (s.shape == Shape::Poly) {
            d->points = PolyPoints(s.poly);
            d->rect = PolyBounds(d->points);
        } else if (s.shape == Shape::Rgn) {
            d->rect = Rect{0, 0, 0, 0};
            GetRegionBounds(s.rgn, &d->rect);
        }
    }
    Render(p, s);
    if (p->backing->onScreen) {
        Rect touched = s.r;
        if (s.shape == Shape::Poly) {
            touched = PolyBounds(PolyPoints(s.poly));
            touched.right = Clamp16(long(touched.right) + p->pnSize.h);
            touched.bottom = Clamp16(long(touched.bottom) + p->pnSize.v);
        } else if (s.shape == Shape::Rgn) {
            GetRegionBounds(s.rgn, &touched);
        }
        NoteDrawn(p, touched);
    }
}

void qd::DrawLineTo(Point to) {
    GrafPort* p = Current();
    PortBacking& b = *p->backing;
    const Point from = p->pnLoc;
    p->pnLoc = to;
    // Lines that define a polygon or region are not drawing.
    if (b.openPoly) {
        if (b.polyPoints.empty()) b.polyPoints.push_back(from);
        b.polyPoints.push_back(to);
        return;
    }
    if (b.rgnOpen) return;
    if (b.recorder) platform::pict::RecordLine(p, from, to);
    if (p->pnVis < 0) return;
    if (DrawOp* d = Log(p, "Line")) {
        d->from = from;
        d->to = to;
        d->mode = p->pnMode;
        d->pattern = p->pnPat;
        d->rect = Rect{std::min(from.v, to.v), std::min(from.h, to.h), Clamp16(long(std::max(from.v, to.v)) + p->pnSize.v),
                       Clamp16(long(std::max(from.h, to.h)) + p->pnSize.h)};
    }
    cairo_t* cr = Begin(p);
    if (!cr) return;
    if (SetPenSource(cr, p)) {
        PenSweepPath(cr, from, to, p->pnSize.h, p->pnSize.v);
        cairo_fill(cr);
    }
    End(cr);
    NoteDrawn(p, Rect{std::min(from.v, to.v), std::min(from.h, to.h),
                      Clamp16(long(std::max(from.v, to.v)) + p->pnSize.v),
                      Clamp16(long(std::max(from.h, to.h)) + p->pnSize.h)});
}

void qd::DrawTextRun(std::string_view text) {
    GrafPort* p = Current();
    PortBacking& b = *p->backing;
    if (b.recorder) platform::pict::RecordText(p, p->pnLoc, text);
    const long width = platform::TextWidthIn(p->txFont, p->txSize, p->txFace, text);
    const Point start = p->pnLoc;
    const Point end{start.v, Clamp16(long(start.h) + width)};
    if (p->pnVis >= 0) {
        const FontInfo fi = platform::FontInfoIn(p->txFont, p->txSize, p->txFace);
        if (DrawOp* d = Log(p, "Text")) {
            d->from = start;
            d->to = end;
            d->text = MacRomanToUtf8(text);
            d->mode = p->txMode;
            d->rect = qd::ClampRect(start.h, long(start.v) - fi.ascent, long(start.h) + width, long(start.v) + fi.descent);
        }
        RenderText(p, text, fi, width);
        // Shadows, outlines and slanted faces reach a little past the advance.
        const long slack = 2 + p->txSize / 2;
        NoteDrawn(p, qd::ClampRect(long(start.h) - slack, long(start.v) - fi.ascent - slack,
                                   long(start.h) + width + slack, long(start.v) + fi.descent + slack));
    }
    p->pnLoc = end;
}

// ---------------------------------------------------------------------------
// Shape calls
// ---------------------------------------------------------------------------

namespace {
void ShapeCall(qd::Shape shape, qd::Verb verb, const Rect* r, SmallInt a = 0, SmallInt b = 0, const Pattern* pat = nullptr) {
    if (!r) return;
    qd::ShapeArgs s;
    s.shape = shape;
    s.verb = verb;
    s.r = *r;
    s.a = a;
    s.b = b;
    if (pat) s.pat = *pat;
    if (verb == qd::Verb::Fill && !pat) return;
    qd::DrawShape(s);
}
void PolyShape(qd::Verb verb, PolyHandle poly, const Pattern* pat = nullptr) {
    if (!poly || !*poly || (verb == qd::Verb::Fill && !pat)) return;
    qd::ShapeArgs s;
    s.shape = qd::Shape::Poly;
    s.verb = verb;
    s.r = (**poly).polyBBox;
    s.poly = poly;
    if (pat) s.pat = *pat;
    qd::DrawShape(s);
}
void RgnShape(qd::Verb verb, RgnHandle rgn, const Pattern* pat = nullptr) {
    if (!rgn || !*rgn || (verb == qd::Verb::Fill && !pat)) return;
    qd::ShapeArgs s;
    s.shape = qd::Shape::Rgn;
    s.verb = verb;
    s.r = (**rgn).rgnBBox;
    s.rgn = rgn;
    if (pat) s.pat = *pat;
    qd::DrawShape(s);
}
using V = qd::Verb;
using S = qd::Shape;
}  // namespace

void FrameRect(const Rect* r) { ShapeCall(S::Rect, V::Frame, r); }
void PaintRect(const Rect* r) { ShapeCall(S::Rect, V::Paint, r); }
void EraseRect(const Rect* r) { ShapeCall(S::Rect, V::Erase, r); }
void InvertRect(const Rect* r) { ShapeCall(S::Rect, V::Invert, r); }
void FillRect(const Rect* r, const Pattern* pat) { ShapeCall(S::Rect, V::Fill, r, 0, 0, pat); }

void FrameOval(const Rect* r) { ShapeCall(S::Oval, V::Frame, r); }
void PaintOval(const Rect* r) { ShapeCall(S::Oval, V::Paint, r); }
void EraseOval(const Rect* r) { ShapeCall(S::Oval, V::Erase, r); }
void InvertOval(const Rect* r) { ShapeCall(S::Oval, V::Invert, r); }
void FillOval(const Rect* r, const Pattern* pat) { ShapeCall(S::Oval, V::Fill, r, 0, 0, pat); }

void FrameRoundRect(const Rect* r, SmallInt w, SmallInt h) { ShapeCall(S::RRect, V::Frame, r, w, h); }
void PaintRoundRect(const Rect* r, SmallInt w, SmallInt h) { ShapeCall(S::RRect, V::Paint, r, w, h); }
void EraseRoundRect(const Rect* r, SmallInt w, SmallInt h) { ShapeCall(S::RRect, V::Erase, r, w, h); }
void InvertRoundRect(const Rect* r, SmallInt w, SmallInt h) { ShapeCall(S::RRect, V::Invert, r, w, h); }
void FillRoundRect(const Rect* r, SmallInt w, SmallInt h, const Pattern* pat) { ShapeCall(S::RRect, V::Fill, r, w, h, pat); }

void FrameArc(const Rect* r, SmallInt s, SmallInt a) { ShapeCall(S::Arc, V::Frame, r, s, a); }
void PaintArc(const Rect* r, SmallInt s, SmallInt a) { ShapeCall(S::Arc, V::Paint, r, s, a); }
void EraseArc(const Rect* r, SmallInt s, SmallInt a) { ShapeCall(S::Arc, V::Erase, r, s, a); }
void InvertArc(const Rect* r, SmallInt s, SmallInt a) { ShapeCall(S::Arc, V::Invert, r, s, a); }
void FillArc(const Rect* r, SmallInt s, SmallInt a, const Pattern* pat) { ShapeCall(S::Arc, V::Fill, r, s, a, pat); }

void FramePoly(PolyHandle poly) { PolyShape(V::Frame, poly); }
void PaintPoly(PolyHandle poly) { PolyShape(V::Paint, poly); }
void ErasePoly(PolyHandle poly) { PolyShape(V::Erase, poly); }
void InvertPoly(PolyHandle poly) { PolyShape(V::Invert, poly); }
void FillPoly(PolyHandle poly, const Pattern* pat) { PolyShape(V::Fill, poly, pat); }

void FrameRgn(RgnHandle rgn) { RgnShape(V::Frame, rgn); }
void PaintRgn(RgnHandle rgn) { RgnShape(V::Paint, rgn); }
void EraseRgn(RgnHandle rgn) { RgnShape(V::Erase, rgn); }
void InvertRgn(RgnHandle rgn) { RgnShape(V::Invert, rgn); }
void FillRgn(RgnHandle rgn, const Pattern* pat) { RgnShape(V::Fill, rgn, pat); }

// ---------------------------------------------------------------------------
// Polygons
// ---------------------------------------------------------------------------

PolyHandle OpenPoly() {
    GrafPort* p = qd::Current();
    PortBacking& b = *p->backing;
    if (b.openPoly) return nullptr;
    Handle h = NewHandleClear(10);
    if (!h) return nullptr;
    b.openPoly = TypedHandle<Polygon>(h);
    (**b.openPoly).polySize = 10;
    b.polyPoints.clear();
    HidePen();
    return b.openPoly;
}

void ClosePoly() {
    GrafPort* p = qd::Current();
    PortBacking& b = *p->backing;
    if (!b.openPoly) return;
    PolyHandle poly = b.openPoly;
    b.openPoly = nullptr;
    ShowPen();
    const std::size_t n = std::min<std::size_t>(b.polyPoints.size(), (32767 - 10) / 4);
    const Size size = Size(10 + 4 * n);
    SetHandleSize(reinterpret_cast<Handle>(poly), size);
    if (MemError() != noErr || GetHandleSize(reinterpret_cast<Handle>(poly)) < size) {
        b.polyPoints.clear();
        return;
    }
    (**poly).polySize = SmallInt(size);
    const std::vector<Point> pts(b.polyPoints.begin(), b.polyPoints.begin() + std::ptrdiff_t(n));
    (**poly).polyBBox = PolyBounds(pts);
    for (std::size_t i = 0; i < n; ++i) (**poly).polyPoints[i] = pts[i];
    b.polyPoints.clear();
}

void KillPoly(PolyHandle poly) {
    if (!poly) return;
    GrafPort* p = qd::Current();
    if (p->backing->openPoly == poly) {
        p->backing->openPoly = nullptr;
        p->backing->polyPoints.clear();
        ShowPen();
    }
    DisposeHandle(reinterpret_cast<Handle>(poly));
}

void OffsetPoly(PolyHandle poly, SmallInt dh, SmallInt dv) {
    if (!poly || !*poly) return;
    const long size = std::min<long>((**poly).polySize, GetHandleSize(reinterpret_cast<Handle>(poly)));
    OffsetRect(&(**poly).polyBBox, dh, dv);
    for (long i = 0; i < (size - 10) / 4; ++i) {
        Point& pt = (**poly).polyPoints[i];
        pt = Point{Clamp16(long(pt.v) + dv), Clamp16(long(pt.h) + dh)};
    }
}

// ---------------------------------------------------------------------------
// Text calls
// ---------------------------------------------------------------------------

void TextFont(SmallInt font) { qd::Current()->txFont = font; }
void TextFace(StyleParameter face) { qd::Current()->txFace = Style(face & 0x7F); }
void TextMode(SmallInt mode) { qd::Current()->txMode = mode; }
void TextSize(SmallInt size) { qd::Current()->txSize = size; }

platform::KeepPortText::KeepPortText()
    : port_(qd::Current()), font_(port_->txFont), size_(port_->txSize), face_(port_->txFace) {}
platform::KeepPortText::~KeepPortText() {
    port_->txFont = font_;
    port_->txSize = size_;
    port_->txFace = face_;
}

void DrawChar(SmallInt ch) {
    const char c = char(uint8_t(ch));
    qd::DrawTextRun(std::string_view(&c, 1));
}
void DrawString(const Str255& s) { qd::DrawTextRun(s.bytes()); }
void DrawText(const void* textBuf, SmallInt firstByte, SmallInt byteCount) {
    if (!textBuf || byteCount <= 0 || firstByte < 0) return;
    qd::DrawTextRun(std::string_view(static_cast<const char*>(textBuf) + firstByte, std::size_t(byteCount)));
}
SmallInt CharWidth(SmallInt ch) {
    const GrafPort* p = qd::Current();
    return platform::CharWidthIn(p->txFont, p->txSize, p->txFace, uint8_t(ch));
}
SmallInt StringWidth(const Str255& s) { return platform::MacRomanWidth(s.bytes()); }
SmallInt TextWidth(const void* textBuf, SmallInt firstByte, SmallInt byteCount) {
    if (!textBuf || byteCount <= 0 || firstByte < 0) return 0;
    return platform::MacRomanWidth(std::string_view(static_cast<const char*>(textBuf) + firstByte, std::size_t(byteCount)));
}
void GetFontInfo(FontInfo* info) {
    if (!info) return;
    const GrafPort* p = qd::Current();
    *info = platform::FontInfoIn(p->txFont, p->txSize, p->txFace);
}

namespace platform {
void DrawMacRoman(std::string_view macRoman) { qd::DrawTextRun(macRoman); }
SmallInt MacRomanWidth(std::string_view macRoman) {
    const GrafPort* p = qd::Current();
    return Clamp16(TextWidthIn(p->txFont, p->txSize, p->txFace, macRoman));
}
}  // namespace platform

// ---------------------------------------------------------------------------
// Pixels: CopyBits, ScrollRect, PNG
// ---------------------------------------------------------------------------

namespace {
// Paints `from` of the source into `to` of the port, scaled, within the
// port's clip and visible region and the mask.
void PaintBits(GrafPort* dst, const qd::BitsSource& src, Rect from, Rect to, SmallInt mode, RgnHandle maskRgn) {
    // Only what the port's clip and visible region let through is read from
    // the source: a window copied onto the screen for a blinking caret's few
    // pixels makes an image of those pixels, not of the whole window. (Copies
    // that scale keep their whole source, so that each pixel lands where the
    // whole copy puts it.)
    if (dst->backing->cr && from.right - from.left == to.right - to.left &&
        from.bottom - from.top == to.bottom - to.top) {
        cairo_region_t* open = cairo_region_copy(dst->backing->clip);
        cairo_region_intersect(open, dst->backing->vis);
        cairo_rectangle_int_t e;
        cairo_region_get_extents(open, &e);
        cairo_region_destroy(open);
        const Rect reach = {SmallInt(std::clamp(e.y, -32768, 32767)), SmallInt(std::clamp(e.x, -32768, 32767)),
                            SmallInt(std::clamp(e.y + e.height, -32768, 32767)),
                            SmallInt(std::clamp(e.x + e.width, -32768, 32767))};
        Rect seen;
        if (!SectRect(&to, &reach, &seen)) return;
        from = Rect{SmallInt(from.top + (seen.top - to.top)), SmallInt(from.left + (seen.left - to.left)),
                    SmallInt(from.bottom - (to.bottom - seen.bottom)), SmallInt(from.right - (to.right - seen.right))};
        to = seen;
    }
    cairo_t* cr = Begin(dst);
    if (!cr) return;
    cairo_operator_t oper = CAIRO_OPERATOR_OVER;
    cairo_surface_t* image = qd::BitsImage(src, from, mode, dst->rgbFgColor, dst->rgbBkColor, &oper);
    if (image) {
        if (maskRgn && *maskRgn) {
            cairo_region_t* m = qd::RegionOf(maskRgn);
            RegionPath(cr, m);
            cairo_region_destroy(m);
            cairo_clip(cr);
        }
        const int sw = from.right - from.left, sh = from.bottom - from.top;
        cairo_translate(cr, to.left, to.top);
        cairo_scale(cr, double(to.right - to.left) / sw, double(to.bottom - to.top) / sh);
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_set_operator(cr, oper);
        cairo_rectangle(cr, 0, 0, sw, sh);
        cairo_fill(cr);
        cairo_surface_destroy(image);
    }
    End(cr);
    qd::NoteDrawn(dst, to);
}
}  // namespace

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, SmallInt mode,
              RgnHandle maskRgn) {
    // Only a port is copied into (a pixel map passed as a BitMap has bit 15 of rowBytes set).
    if (!srcBits || !dstBits || (dstBits->rowBytes & SmallInt(0x8000)) || !dstBits->port || !srcRect || !dstRect)
        return;
    GrafPort* dst = dstBits->port;
    qd::BitsSource src;
    if (!qd::ReadBitsSource(srcBits, src)) return;
    Rect from = *srcRect, to = *dstRect;
    if (!qd::FitBitsSource(src, from, to)) return;
    if (dst->backing->recorder) {
        platform::pict::RecordBits(dst, src, from, to, mode, maskRgn);
        if (dst->pnVis < 0) return;  // recording hides the pen: nothing shows
    }
    if (dst->pnVis >= 0) {
        if (DrawOp* d = Log(dst, "CopyBits")) {
            d->rect = to;
            d->mode = mode;
        }
    }
    PaintBits(dst, src, from, to, mode, maskRgn);
}

void ScrollRect(const Rect* r, SmallInt dh, SmallInt dv, RgnHandle updateRgn) {
    if (!r || EmptyRect(r)) {
        if (updateRgn) SetEmptyRgn(updateRgn);
        return;
    }
    GrafPort* p = qd::Current();
    const cairo_rectangle_int_t whole{r->left, r->top, r->right - r->left, r->bottom - r->top};
    cairo_region_t* exposed = cairo_region_create_rectangle(&whole);
    cairo_region_t* moved = cairo_region_create_rectangle(&whole);
    cairo_region_translate(moved, dh, dv);
    cairo_region_subtract(exposed, moved);
    cairo_region_destroy(moved);
    if (DrawOp* d = Log(p, "ScrollRect")) {
        d->rect = *r;
        d->from = Point{0, 0};
        d->to = Point{dv, dh};
    }
    if (p->backing->surface) {
        Rect from = *r, to = *r;
        OffsetRect(&to, dh, dv);
        Rect within;
        qd::BitsSource self;
        if (SectRect(&to, r, &within) && qd::ReadBitsSource(GetPortBitMapForCopyBits(p), self)) {
            from = within;
            OffsetRect(&from, SmallInt(-dh), SmallInt(-dv));
            PaintBits(p, self, from, within, srcCopy, nullptr);
        }
        cairo_t* cr = Begin(p);
        if (cr) {
            if (SetEraseSource(cr, p)) {
                RegionPath(cr, exposed);
                cairo_fill(cr);
            }
            End(cr);
        }
    }
    qd::NoteDrawn(p, *r);
    if (updateRgn) qd::SetRegion(updateRgn, exposed);
    cairo_region_destroy(exposed);
}

namespace {
// The image surface of a port's pixels (its own, or its context's target), flushed; nullptr when it has none.
cairo_surface_t* PortImage(GrafPtr port) {
    if (!port) return nullptr;
    cairo_surface_t* s = port->backing->surface;
    if (!s && port->backing->cr) {
        cairo_surface_t* target = cairo_get_target(port->backing->cr);
        if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) s = target;
    }
    if (s) cairo_surface_flush(s);
    return s;
}

cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}
}  // namespace

namespace platform {
OSErr WritePortPNG(GrafPtr port, const std::string& linuxPath) {
    cairo_surface_t* s = PortImage(port);
    if (!s) return paramErr;
    std::string png;
    if (cairo_surface_write_to_png_stream(s, AppendPng, &png) != CAIRO_STATUS_SUCCESS) return ioErr;
    // A picture of the screen shows pay data: the owner's alone, never written through a link.
    return durable::WriteOwnersFile(linuxPath, png) ? noErr : ioErr;
}

std::string PortPNGBytes(GrafPtr port) {
    std::string png;
    cairo_surface_t* s = PortImage(port);
    if (!s || cairo_surface_write_to_png_stream(s, AppendPng, &png) != CAIRO_STATUS_SUCCESS) return "";
    return png;
}

RGBColor PortPixel(GrafPtr port, SmallInt h, SmallInt v) {
    if (!port || !port->backing->surface) return RGBColor{0, 0, 0};
    cairo_surface_t* s = port->backing->surface;
    cairo_surface_flush(s);
    const int x = h - port->portRect.left, y = v - port->portRect.top;
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s))
        return RGBColor{0, 0, 0};
    const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                        y * cairo_image_surface_get_stride(s));
    const uint32_t px = row[x];
    auto channel = [&](int shift) { return uint16_t(((px >> shift) & 0xFF) * 0x101); };
    return RGBColor{channel(16), channel(8), channel(0)};
}
}  // namespace platform

// ---------------------------------------------------------------------------
// Fonts kept while another thread writes pages
// ---------------------------------------------------------------------------

namespace {
struct KeptFonts {
    int keepers = 0;
    std::unordered_set<cairo_scaled_font_t*> fonts;
};
KeptFonts& Kept() {
    static KeptFonts k;
    return k;
}
}  // namespace

void platform::qd::KeepFontsDrawn(bool on) {
    KeptFonts& k = Kept();
    if (on) {
        ++k.keepers;
        return;
    }
    if (k.keepers > 0 && --k.keepers > 0) return;
    const std::lock_guard<std::recursive_mutex> turn(FontLibraryTurn());
    for (cairo_scaled_font_t* f : k.fonts) cairo_scaled_font_destroy(f);
    k.fonts.clear();
}

std::recursive_mutex& platform::qd::FontLibraryTurn() {
    static std::recursive_mutex turn;
    return turn;
}

void platform::qd::HoldFontOf(cairo_t* cr) {
    KeptFonts& k = Kept();
    if (k.keepers == 0) return;
    const std::lock_guard<std::recursive_mutex> turn(FontLibraryTurn());
    cairo_scaled_font_t* f = cairo_get_scaled_font(cr);
    if (cairo_scaled_font_status(f) == CAIRO_STATUS_SUCCESS && k.fonts.insert(f).second)
        cairo_scaled_font_reference(f);
}
