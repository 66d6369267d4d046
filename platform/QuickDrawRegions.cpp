// Regions: handles in the scan-line form (see Region in QuickDraw.h), worked
// on as pixel sets (cairo regions).
#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/QuickDrawInternal.h"

namespace qd = platform::qd;

namespace {

// Converts between region handles and cairo pixel sets, and does the region arithmetic on the
// latter. RegionOf decodes a handle into a new cairo region, an operation works on that, and
// Replace or SetRegion encodes the result back into a handle. A cairo region returned by a
// function here belongs to the caller, who must destroy it or pass it to Replace. A rectangle is
// stored as its bounding box alone; other shapes add scan lines, each a vertical coordinate, the
// horizontal edges that change there, and kEnd.
constexpr int16_t kEnd = 0x7FFF;

// Coordinates in the scan lines of the stored form stop short of 32767, the
// word that ends a line and the region.
int ClampScan(long v) { return int(std::clamp(v, -32767L, 32766L)); }

// Sorted edge list of one band of a region, with touching spans merged.
std::vector<int> BandEdges(const cairo_region_t* region, int first, int last) {
    std::vector<int> edges;
    for (int i = first; i < last; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region, i, &r);
        const int x1 = ClampScan(r.x), x2 = ClampScan(long(r.x) + r.width);
        // Clamping can squeeze a span at the limit to nothing; it must not leave a pair of equal
        // edges.
        if (x2 <= x1) continue;
        if (!edges.empty() && edges.back() == x1)
            edges.back() = x2;
        else {
            edges.push_back(x1);
            edges.push_back(x2);
        }
    }
    return edges;
}

// Both lists must be sorted. Applied to two bands it gives the edges to store, and applied to a
// band and its stored edges it gives the next band, so encoding and decoding share it.
std::vector<int> SymmetricDifference(const std::vector<int>& a, const std::vector<int>& b) {
    std::vector<int> out;
    std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

// Only v is clamped here; the points must already be in range, as BandEdges leaves them.
void Emit(std::vector<int16_t>& out, int v, const std::vector<int>& points) {
    out.push_back(int16_t(ClampScan(v)));
    for (int p : points) out.push_back(int16_t(p));
    out.push_back(kEnd);
}

Region* Deref(RgnHandle rgn) { return rgn && *rgn ? *rgn : nullptr; }

// Takes ownership of region and destroys it even when dst is null or cannot be resized.
void Replace(RgnHandle dst, cairo_region_t* region) {
    qd::SetRegion(dst, region);
    cairo_region_destroy(region);
}

}  // namespace

// Returns the words that follow the 10-byte header. For 0..10 across in rows 0 to 5 and 0..20 in
// rows 5 to 10 they are 0 0 10 kEnd, 5 10 20 kEnd, 10 0 20 kEnd, kEnd: the line at 5 lists only 10
// and 20, since edge 0 carries on.
std::vector<int16_t> qd::EncodeRegion(const cairo_region_t* region, Rect* bbox) {
    std::vector<int16_t> out;
    const int n = cairo_region_num_rectangles(region);
    if (n == 0) {
        *bbox = Rect{0, 0, 0, 0};
        return out;
    }
    cairo_rectangle_int_t e;
    cairo_region_get_extents(region, &e);
    *bbox = ClampRect(e.x, e.y, long(e.x) + e.width, long(e.y) + e.height);
    // No words mark a plain rectangle, which RegionOf rebuilds from the box. Returning here also
    // spares its box the tighter scan-line limit.
    if (n == 1) return out;
    bbox->right = SmallInt(ClampScan(bbox->right));
    bbox->bottom = SmallInt(ClampScan(bbox->bottom));
    std::vector<int> prev;
    int prevEnd = INT_MIN;
    for (int i = 0; i < n;) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region, i, &r);
        int j = i + 1;
        // Cairo keeps rectangles sorted by y, then x, so the rectangles of one band stand next to
        // each other.
        for (; j < n; ++j) {
            cairo_rectangle_int_t s;
            cairo_region_get_rectangle(region, j, &s);
            if (s.y != r.y) break;
        }
        const std::vector<int> edges = BandEdges(region, i, j);
        // A gap below the previous band needs a line of its own that switches its spans off;
        // otherwise they would run on down to this band.
        if (!prev.empty() && r.y != prevEnd) {
            Emit(out, prevEnd, prev);
            prev.clear();
        }
        const std::vector<int> inv = SymmetricDifference(prev, edges);
        // A band with the same edges as the one it touches changes nothing and gets no line.
        if (!inv.empty()) Emit(out, r.y, inv);
        prev = edges;
        prevEnd = r.y + r.height;
        i = j;
    }
    if (!prev.empty()) Emit(out, prevEnd, prev);
    // This second kEnd stands where a vertical coordinate would, which is how DecodeRegion
    // recognises the end of the region.
    out.push_back(kEnd);
    return out;
}

// Adds the decoded spans to out without clearing it first. True means the end word was reached; on
// false, the bands completed up to that point have still been added.
bool qd::DecodeRegion(const int16_t* words, std::size_t count, const Rect& /*bbox*/, cairo_region_t* out) {
    // The spans of each band are collected and turned into a region at once
    // (adding rectangles one by one costs the square of their number). Lines
    // that change nothing do not end a band, so a few words cannot stand for
    // millions of rectangles; a region of more than kMaxRegionRects is refused.
    std::vector<cairo_rectangle_int_t> rects;
    auto finish = [&](bool ok) {
        if (!rects.empty()) {
            cairo_region_t* decoded = cairo_region_create_rectangles(rects.data(), int(rects.size()));
            cairo_region_union(out, decoded);
            cairo_region_destroy(decoded);
        }
        return ok;
    };
    std::vector<int> cur;
    std::size_t i = 0;
    int bandTop = 0;
    int prevV = 0;
    bool started = false;
    while (i < count) {
        const int v = words[i++];
        if (v == kEnd) return finish(true);
        // Equal coordinates are accepted: two lines at the same v just combine their edges, as no
        // band of zero height is written.
        if (started && v < prevV) return finish(false);
        std::vector<int> points;
        while (i < count && words[i] != kEnd) points.push_back(words[i++]);
        if (i >= count) return finish(false);
        ++i;
        // Updated even for lines skipped below, so the order check follows the last line read
        // while bandTop stays at the last change.
        prevV = v;
        if (started && points.empty()) continue;
        // Stored points may come in any order, but SymmetricDifference needs them sorted.
        std::sort(points.begin(), points.end());
        std::vector<int> next = SymmetricDifference(cur, points);
        if (started && next == cur) continue;
        // The edges in cur held from bandTop down to v, so they become rectangles only now. With
        // cur 0 10, bandTop 0 and v 5, that is one rectangle 10 wide and 5 high.
        if (started && v > bandTop) {
            // Edges pair up as left and right; an odd one left over at the end is ignored.
            for (std::size_t k = 0; k + 1 < cur.size(); k += 2) {
                if (cur[k + 1] <= cur[k]) continue;
                if (rects.size() >= kMaxRegionRects) return finish(false);
                rects.push_back(cairo_rectangle_int_t{cur[k], bandTop, cur[k + 1] - cur[k], v - bandTop});
            }
        }
        cur = std::move(next);
        bandTop = v;
        started = true;
    }
    return finish(false);
}

cairo_region_t* qd::RegionOf(RgnHandle rgn) {
    const Region* r = Deref(rgn);
    if (!r) return cairo_region_create();
    const Rect bb = r->rgnBBox;
    const long handleSize = GetHandleSize(reinterpret_cast<Handle>(rgn));
    // Taking the smaller of the recorded size and the real block size keeps the decoder from
    // reading past the block.
    const long size = std::min<long>(r->rgnSize, handleSize);
    if (size <= 10) {
        if (EmptyRect(&bb)) return cairo_region_create();
        const cairo_rectangle_int_t rr{bb.left, bb.top, bb.right - bb.left, bb.bottom - bb.top};
        return cairo_region_create_rectangle(&rr);
    }
    const auto* words = reinterpret_cast<const int16_t*>(reinterpret_cast<const char*>(r) + 10);
    cairo_region_t* out = cairo_region_create();
    DecodeRegion(words, std::size_t(size - 10) / 2, bb, out);
    return out;
}

void qd::SetRegion(RgnHandle rgn, const cairo_region_t* region) {
    if (!rgn) return;
    Rect bbox;
    const std::vector<int16_t> words = EncodeRegion(region, &bbox);
    const long size = 10 + 2 * long(words.size());
    // rgnSize is a 16-bit field. At two bytes a word plus the header, 16378 words (32766 bytes)
    // still fit.
    if (size > 32767) {
        // Too large for the stored form: keep the bounding box.
        SetHandleSize(reinterpret_cast<Handle>(rgn), 10);
        if (Deref(rgn)) {
            (**rgn).rgnSize = 10;
            (**rgn).rgnBBox = bbox;
        }
        return;
    }
    SetHandleSize(reinterpret_cast<Handle>(rgn), Size(size));
    // If the block did not grow, the old size and box are left as they were.
    if (MemError() != noErr || !Deref(rgn) || GetHandleSize(reinterpret_cast<Handle>(rgn)) < size) return;
    (**rgn).rgnSize = SmallInt(size);
    (**rgn).rgnBBox = bbox;
    if (!words.empty()) std::memcpy(reinterpret_cast<char*>(*rgn) + 10, words.data(), words.size() * 2);
}

// Builds the oval row by row, measuring each row at its pixel centre. In a 4 by 4 box, row 0 has
// dy -0.75 and dx about 1.32, so it covers 1..3; row 1 covers 0..4.
cairo_region_t* qd::OvalRegion(const Rect& r) {
    cairo_region_t* out = cairo_region_create();
    if (EmptyRect(&r)) return out;
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
    for (int v = r.top; v < r.bottom; ++v) {
        const double dy = (v + 0.5 - cy) / ry;
        if (std::fabs(dy) >= 1) continue;
        const double dx = rx * std::sqrt(1 - dy * dy);
        const int x1 = int(std::lround(cx - dx)), x2 = int(std::lround(cx + dx));
        // Near the tip of a narrow oval both ends can round to the same column, leaving no pixels
        // in that row.
        if (x2 <= x1) continue;
        const cairo_rectangle_int_t row{x1, v, x2 - x1, 1};
        cairo_region_union_rectangle(out, &row);
    }
    return out;
}

// ovalWidth and ovalHeight are the full diameters of the corners, halved here and capped at half
// the rectangle. With a 20 by 20 rectangle and 8 by 8 corners, row 0 is inset by about 2.06 and
// covers 2..18.
cairo_region_t* qd::RoundRectRegion(const Rect& r, int ovalWidth, int ovalHeight) {
    cairo_region_t* out = cairo_region_create();
    if (EmptyRect(&r)) return out;
    const double rx = std::min(ovalWidth / 2.0, (r.right - r.left) / 2.0);
    const double ry = std::min(ovalHeight / 2.0, (r.bottom - r.top) / 2.0);
    for (int v = r.top; v < r.bottom; ++v) {
        double inset = 0;
        const double y = v + 0.5;
        // If either radius is zero or less, the inset stays 0 and the rows form a plain rectangle.
        if (rx > 0 && ry > 0) {
            double dy = 0;
            if (y < r.top + ry)
                dy = (r.top + ry - y) / ry;
            else if (y > r.bottom - ry)
                dy = (y - (r.bottom - ry)) / ry;
            if (dy >= 1) continue;
            inset = rx - rx * std::sqrt(1 - dy * dy);
        }
        const int x1 = int(std::lround(r.left + inset)), x2 = int(std::lround(r.right - inset));
        if (x2 <= x1) continue;
        const cairo_rectangle_int_t row{x1, v, x2 - x1, 1};
        cairo_region_union_rectangle(out, &row);
    }
    return out;
}

// Positive distances shrink and negative ones grow, by intersecting or uniting copies shifted by
// each step from -n to n. With dh 2, a span 0..10 becomes 2..8; with dh -2 it becomes -2..12. The
// input region is left unchanged.
cairo_region_t* qd::InsetRegion(const cairo_region_t* region, int dh, int dv) {
    cairo_region_t* cur = cairo_region_copy(region);
    auto pass = [&](int d, bool horizontal) {
        if (d == 0) return;
        // Each step costs a copy and a region operation, so the distance is capped.
        const int n = std::min(std::abs(d), 4096);
        cairo_region_t* acc = cairo_region_copy(cur);
        for (int k = -n; k <= n; ++k) {
            if (k == 0) continue;
            cairo_region_t* shifted = cairo_region_copy(cur);
            cairo_region_translate(shifted, horizontal ? k : 0, horizontal ? 0 : k);
            if (d > 0)
                cairo_region_intersect(acc, shifted);
            else
                cairo_region_union(acc, shifted);
            cairo_region_destroy(shifted);
        }
        cairo_region_destroy(cur);
        cur = acc;
    };
    pass(dh, true);
    // Works on the result of the horizontal pass, as cur was replaced there.
    pass(dv, false);
    return cur;
}

// ---------------------------------------------------------------------------
// The region calls
// ---------------------------------------------------------------------------

RgnHandle NewRgn() {
    // Ten bytes hold just the size and the box, and a zero box with no scan lines is the empty
    // region.
    Handle h = NewHandleClear(10);
    if (!h) return nullptr;
    auto rgn = TypedHandle<Region>(h);
    (**rgn).rgnSize = 10;
    (**rgn).rgnBBox = Rect{0, 0, 0, 0};
    return rgn;
}

void DisposeRgn(RgnHandle rgn) {
    if (rgn) DisposeHandle(reinterpret_cast<Handle>(rgn));
}

void CopyRgn(RgnHandle src, RgnHandle dst) {
    if (!src || !dst || src == dst) return;
    Replace(dst, qd::RegionOf(src));
}

void SetEmptyRgn(RgnHandle rgn) { Replace(rgn, cairo_region_create()); }

void SetRectRgn(RgnHandle rgn, SmallInt left, SmallInt top, SmallInt right, SmallInt bottom) {
    const Rect r{top, left, bottom, right};
    RectRgn(rgn, &r);
}

void RectRgn(RgnHandle rgn, const Rect* r) {
    if (!r || EmptyRect(r)) {
        SetEmptyRgn(rgn);
        return;
    }
    const cairo_rectangle_int_t rr{r->left, r->top, r->right - r->left, r->bottom - r->top};
    Replace(rgn, cairo_region_create_rectangle(&rr));
}

void OpenRgn() {
    GrafPort* p = qd::Current();
    platform::PortBacking& b = *p->backing;
    // A second open before the close is ignored, so HidePen runs once for the one ShowPen in
    // CloseRgn.
    if (b.rgnOpen) return;
    b.rgnOpen = true;
    if (b.openRgn) cairo_region_destroy(b.openRgn);
    b.openRgn = cairo_region_create();
    HidePen();
}

void CloseRgn(RgnHandle dst) {
    GrafPort* p = qd::Current();
    platform::PortBacking& b = *p->backing;
    if (!b.rgnOpen) return;
    b.rgnOpen = false;
    // SetRegion only reads the region, so it is destroyed here and the pointer cleared, ready for
    // the next OpenRgn.
    qd::SetRegion(dst, b.openRgn);
    cairo_region_destroy(b.openRgn);
    b.openRgn = nullptr;
    ShowPen();
}

// The shift is done in cairo's int coordinates; the 16-bit limits apply only when the result is
// stored.
void OffsetRgn(RgnHandle rgn, SmallInt dh, SmallInt dv) {
    if (!Deref(rgn)) return;
    cairo_region_t* r = qd::RegionOf(rgn);
    cairo_region_translate(r, dh, dv);
    Replace(rgn, r);
}

void InsetRgn(RgnHandle rgn, SmallInt dh, SmallInt dv) {
    if (!Deref(rgn)) return;
    cairo_region_t* r = qd::RegionOf(rgn);
    cairo_region_t* inset = qd::InsetRegion(r, dh, dv);
    cairo_region_destroy(r);
    Replace(rgn, inset);
}

namespace {
// Both operands are decoded before dst is written, so dst may be the same handle as a or b. The
// result builds up in ra, which Replace then frees. A null operand counts as empty.
template <typename Op>
void Combine(RgnHandle a, RgnHandle b, RgnHandle dst, Op op) {
    if (!dst) return;
    cairo_region_t* ra = qd::RegionOf(a);
    cairo_region_t* rb = qd::RegionOf(b);
    op(ra, rb);
    cairo_region_destroy(rb);
    Replace(dst, ra);
}
}  // namespace

void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { Combine(a, b, dst, cairo_region_intersect); }
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { Combine(a, b, dst, cairo_region_union); }
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { Combine(a, b, dst, cairo_region_subtract); }
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { Combine(a, b, dst, cairo_region_xor); }

// Right and bottom edges lie outside: a region 0..10 across contains column 0 but not 10.
bool PtInRgn(Point pt, RgnHandle rgn) {
    cairo_region_t* r = qd::RegionOf(rgn);
    const bool in = cairo_region_contains_point(r, pt.h, pt.v);
    cairo_region_destroy(r);
    return in;
}

// True for any shared pixel, tested against the region's real shape and not just its bounding box.
bool RectInRgn(const Rect* rect, RgnHandle rgn) {
    if (!rect || EmptyRect(rect)) return false;
    cairo_region_t* r = qd::RegionOf(rgn);
    const cairo_rectangle_int_t rr{rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top};
    const bool any = cairo_region_contains_rectangle(r, &rr) != CAIRO_REGION_OVERLAP_OUT;
    cairo_region_destroy(r);
    return any;
}

// Compares pixel sets, so differences in how the scan lines are written do not matter.
bool EqualRgn(RgnHandle a, RgnHandle b) {
    cairo_region_t* ra = qd::RegionOf(a);
    cairo_region_t* rb = qd::RegionOf(b);
    const bool same = cairo_region_equal(ra, rb);
    cairo_region_destroy(ra);
    cairo_region_destroy(rb);
    return same;
}

bool EmptyRgn(RgnHandle rgn) {
    cairo_region_t* r = qd::RegionOf(rgn);
    const bool empty = cairo_region_is_empty(r);
    cairo_region_destroy(r);
    return empty;
}

// Reads the stored box without decoding the scan lines, and gives a zero box for a null region.
Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds) {
    if (bounds) *bounds = Deref(rgn) ? (**rgn).rgnBBox : Rect{0, 0, 0, 0};
    return bounds;
}
