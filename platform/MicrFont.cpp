#include "platform/MicrFont.h"
#include "platform/QuickDrawInternal.h"

#include <array>
#include <cstddef>
#include <string>

namespace {

// Height of the character box in grid units (9 squares of 0.013 inch).
constexpr int kBoxHeight = 18;
// Where the right edge of every character stands in its cell, in grid units
// from the cell's left edge. The cell is 0.125 inch = 19.23 units wide, so the
// widest characters (14 units) have about 3 units on their left and 2 on their
// right.
constexpr int kRightEdge = 17;

// The glyphs, drawn on the half-square grid: 18 rows from the top of the
// character box to the baseline, '#' for ink. Upper parts of the digits are
// thin strokes (one square) and lower parts heavy, as in E-13B, so that each
// character gives its own magnetic signal when read from left to right.
struct GlyphArt {
    char ch;
    std::array<const char*, kBoxHeight> rows;
};

// clang-format off
constexpr GlyphArt kArt[] = {
    {'0', {".##########.",
           "############",
           "####....####",
           "####....####",
           "####....####",
           "####....####",
           "####....####",
           "####....####",
           "####....####",
           "####....####",
           "####....####",
           "####....####",
           "####....####",
           "####....####",
           "####....####",
           "####....####",
           "############",
           ".##########."}},
    {'1', {"..######",
           "..######",
           ".....###",
           ".....###",
           ".....###",
           ".....###",
           ".....###",
           ".....###",
           ".....###",
           ".....###",
           "########",
           "########",
           "########",
           "########",
           "########",
           "########",
           "########",
           "########"}},
    {'2', {"##########",
           "##########",
           ".......###",
           ".......###",
           ".......###",
           ".......###",
           ".......###",
           ".......###",
           "##########",
           "##########",
           "#####.....",
           "#####.....",
           "#####.....",
           "#####.....",
           "#####.....",
           "#####.....",
           "##########",
           "##########"}},
    {'3', {"##########..",
           "##########..",
           ".......###..",
           ".......###..",
           ".......###..",
           ".......###..",
           ".......###..",
           ".......###..",
           "...#########",
           "...#########",
           ".......#####",
           ".......#####",
           ".......#####",
           ".......#####",
           ".......#####",
           ".......#####",
           "############",
           "############"}},
    {'4', {"###...........",
           "###...........",
           "###...........",
           "###...........",
           "###...........",
           "###...........",
           "###.....#####.",
           "###.....#####.",
           "###.....#####.",
           "###.....#####.",
           "##############",
           "##############",
           "##############",
           "........#####.",
           "........#####.",
           "........#####.",
           "........#####.",
           "........#####."}},
    {'5', {"###########.",
           "###########.",
           "###.........",
           "###.........",
           "###.........",
           "###.........",
           "###.........",
           "###.........",
           "############",
           "############",
           ".......#####",
           ".......#####",
           ".......#####",
           ".......#####",
           ".......#####",
           ".......#####",
           "############",
           "############"}},
    {'6', {"#########...",
           "#########...",
           "###.........",
           "###.........",
           "###.........",
           "###.........",
           "###.........",
           "###.........",
           "############",
           "############",
           "####....####",
           "####....####",
           "####....####",
           "####....####",
           "####....####",
           "####....####",
           "############",
           "############"}},
    {'7', {"##########",
           "##########",
           ".......###",
           ".......###",
           ".......###",
           ".......###",
           ".......###",
           ".......###",
           ".....#####",
           ".....#####",
           ".....#####",
           ".....#####",
           ".....#####",
           ".....#####",
           ".....#####",
           ".....#####",
           ".....#####",
           ".....#####"}},
    {'8', {".##########.",
           ".##########.",
           ".###....###.",
           ".###....###.",
           ".###....###.",
           ".###....###.",
           ".###....###.",
           ".###....###.",
           "############",
           "############",
           "####....####",
           "####....####",
           "####....####",
           "####....####",
           "####....####",
           "####....####",
           "############",
           "############"}},
    {'9', {"############",
           "############",
           "###......###",
           "###......###",
           "###......###",
           "###......###",
           "###......###",
           "###......###",
           "############",
           "############",
           ".......#####",
           ".......#####",
           ".......#####",
           ".......#####",
           ".......#####",
           ".......#####",
           ".......#####",
           ".......#####"}},
    // Transit: a bar with two squares beside it, one at the top, one at the bottom.
    {'A', {"........######",
           "........######",
           "........######",
           "#####...######",
           "#####...######",
           "#####...######",
           "#####.........",
           "#####.........",
           "#####.........",
           "#####.........",
           "#####.........",
           "#####.........",
           "#####...######",
           "#####...######",
           "#####...######",
           "........######",
           "........######",
           "........######"}},
    // Amount: a square low on the left, a thin bar, a square high on the right.
    {'B', {".........#####",
           ".........#####",
           ".........#####",
           ".........#####",
           ".........#####",
           "......##.#####",
           "......##......",
           "......##......",
           "......##......",
           "......##......",
           "......##......",
           "......##......",
           "#####.##......",
           "#####.##......",
           "#####.........",
           "#####.........",
           "#####.........",
           "#####........."}},
    // On-us: two bars and a square at their upper right; shorter than the digits.
    {'C', {"..............",
           "..............",
           "..............",
           "..............",
           ".........#####",
           ".........#####",
           "###..###.#####",
           "###..###.#####",
           "###..###.#####",
           "###..###......",
           "###..###......",
           "###..###......",
           "###..###......",
           "###..###......",
           "###..###......",
           "###..###......",
           "###..###......",
           "###..###......"}},
    // Dash: two blocks and a thin bar, low and short.
    {'D', {"..............",
           "..............",
           "..............",
           "..............",
           "..............",
           "..............",
           "..............",
           "..............",
           "..............",
           "..............",
           "..............",
           "..............",
           "####.####...##",
           "####.####...##",
           "####.####...##",
           "####.####...##",
           "####.####...##",
           "####.####...##"}},
};
// clang-format on

using platform::micr::Contour;
using platform::micr::GridPoint;

// The boundary of the inked cells of a glyph as closed contours, shifted
// `left` units to the right. Each inked cell's edge that borders an empty cell
// becomes a directed edge with the ink on its right when walked (clockwise on
// the page, y downwards); shared edges cancel. Chaining the edges gives outer
// contours clockwise and holes counter-clockwise. Where two cells touch only
// at a corner, the walk turns right, keeping the two cells' contours apart.
std::vector<Contour> Trace(const GlyphArt& art, int left) {
    const int height = kBoxHeight;
    const int width = int(std::string(art.rows[0]).size());
    auto ink = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && art.rows[std::size_t(y)][x] == '#';
    };
    struct Edge {
        GridPoint a, b;
        bool used = false;
    };
    std::vector<Edge> edges;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!ink(x, y)) continue;
            if (!ink(x, y - 1)) edges.push_back({{x, y}, {x + 1, y}});
            if (!ink(x + 1, y)) edges.push_back({{x + 1, y}, {x + 1, y + 1}});
            if (!ink(x, y + 1)) edges.push_back({{x + 1, y + 1}, {x, y + 1}});
            if (!ink(x - 1, y)) edges.push_back({{x, y + 1}, {x, y}});
        }
    }
    auto same = [](GridPoint p, GridPoint q) { return p.x == q.x && p.y == q.y; };
    std::vector<Contour> contours;
    for (std::size_t start = 0; start < edges.size(); ++start) {
        if (edges[start].used) continue;
        Contour points;
        std::size_t cur = start;
        while (true) {
            Edge& e = edges[cur];
            e.used = true;
            points.push_back(e.a);
            if (same(e.b, edges[start].a)) break;
            const int dx = e.b.x - e.a.x, dy = e.b.y - e.a.y;
            std::size_t next = edges.size();
            for (std::size_t i = 0; i < edges.size(); ++i) {
                if (edges[i].used || !same(edges[i].a, e.b)) continue;
                const int ndx = edges[i].b.x - edges[i].a.x, ndy = edges[i].b.y - edges[i].a.y;
                const bool rightTurn = ndx == -dy && ndy == dx;
                if (next == edges.size() || rightTurn) next = i;
            }
            if (next == edges.size()) break;  // cannot happen for a closed boundary
            cur = next;
        }
        // Drop points in the middle of straight runs.
        Contour simple;
        const std::size_t n = points.size();
        for (std::size_t i = 0; i < n; ++i) {
            const GridPoint prev = points[(i + n - 1) % n], p = points[i], nxt = points[(i + 1) % n];
            const bool straight = (prev.x == p.x && p.x == nxt.x) || (prev.y == p.y && p.y == nxt.y);
            if (!straight) simple.push_back(GridPoint{p.x + left, p.y});
        }
        if (simple.size() >= 3) contours.push_back(std::move(simple));
    }
    return contours;
}

const std::array<std::vector<Contour>, 256>& Outlines() {
    static const std::array<std::vector<Contour>, 256> table = [] {
        std::array<std::vector<Contour>, 256> t;
        for (const GlyphArt& art : kArt) {
            const int width = int(std::string(art.rows[0]).size());
            const uint8_t upper = uint8_t(art.ch);
            t[upper] = Trace(art, kRightEdge - width);
            if (upper >= 'A' && upper <= 'D') t[uint8_t(upper - 'A' + 'a')] = t[upper];
        }
        return t;
    }();
    return table;
}

int Effective(SmallInt size) { return size <= 0 ? 12 : size; }

}  // namespace

namespace platform::micr {

SmallInt CharAdvance(SmallInt size, uint8_t macRomanChar) {
    if (macRomanChar < 32 || macRomanChar == 127) return 0;
    return SmallInt((3 * Effective(size) + 2) / 4);
}

FontInfo Info(SmallInt size) {
    const int s = Effective(size);
    FontInfo fi{};
    fi.ascent = SmallInt((702 * s + 999) / 1000);
    fi.descent = SmallInt((s + 6) / 12);
    fi.leading = 0;
    fi.widMax = CharAdvance(size, '0');
    return fi;
}

bool HasGlyph(uint8_t macRomanChar) { return !Outlines()[macRomanChar].empty(); }

const std::vector<Contour>& Outline(uint8_t macRomanChar) { return Outlines()[macRomanChar]; }

double GridUnit(SmallInt size) { return Effective(size) * (0.0065 * 72.0 / 12.0); }

void AppendTextPath(cairo_t* cr, std::string_view macRoman, double x, double baseline, SmallInt size) {
    const double unit = GridUnit(size);
    const double top = baseline - kBoxHeight * unit;
    double cellLeft = x;
    for (char ch : macRoman) {
        const uint8_t c = uint8_t(ch);
        for (const Contour& contour : Outline(c)) {
            cairo_move_to(cr, cellLeft + contour[0].x * unit, top + contour[0].y * unit);
            for (std::size_t i = 1; i < contour.size(); ++i)
                cairo_line_to(cr, cellLeft + contour[i].x * unit, top + contour[i].y * unit);
            cairo_close_path(cr);
        }
        cellLeft += CharAdvance(size, c);
    }
}

namespace {

// A glyph of the font, in font units of one grid unit with its origin on the
// baseline at the left of its cell.
cairo_status_t RenderGlyph(cairo_scaled_font_t*, unsigned long glyph, cairo_t* cr, cairo_text_extents_t*) {
    if (glyph > 255) return CAIRO_STATUS_SUCCESS;
    for (const Contour& contour : Outline(uint8_t(glyph))) {
        cairo_move_to(cr, contour[0].x, contour[0].y - kBoxHeight);
        for (std::size_t i = 1; i < contour.size(); ++i) cairo_line_to(cr, contour[i].x, contour[i].y - kBoxHeight);
        cairo_close_path(cr);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    return CAIRO_STATUS_SUCCESS;
}

// The font's extents in the same units: every glyph inside the character box.
cairo_status_t InitFont(cairo_scaled_font_t*, cairo_t*, cairo_font_extents_t* extents) {
    extents->ascent = kBoxHeight;
    extents->descent = 0;
    extents->height = kBoxHeight;
    extents->max_x_advance = kBoxHeight;
    extents->max_y_advance = 0;
    return CAIRO_STATUS_SUCCESS;
}

cairo_font_face_t* Face() {
    static cairo_font_face_t* const face = [] {
        cairo_font_face_t* f = cairo_user_font_face_create();
        cairo_user_font_face_set_init_func(f, InitFont);
        cairo_user_font_face_set_render_glyph_func(f, RenderGlyph);
        return f;
    }();
    return face;
}

// The character a glyph stands for, as a document's text gives it: the
// digit, or the symbol's own character (transit, amount, on-us, dash: the
// OCR block's branch bank identification, amount of check, customer
// account number and dash).
const char* Unicode(uint8_t c) {
    static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const char* const symbols[] = {"\u2446", "\u2447", "\u2449", "\u2448"};
    if (c >= '0' && c <= '9') return digits[c - '0'];
    if (c >= 'A' && c <= 'D') return symbols[c - 'A'];
    if (c >= 'a' && c <= 'd') return symbols[c - 'a'];
    return "";
}

}  // namespace

void ShowText(cairo_t* cr, std::string_view macRoman, double x, double baseline, SmallInt size) {
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    std::string utf8;
    double cellLeft = x;
    for (char ch : macRoman) {
        const uint8_t c = uint8_t(ch);
        if (HasGlyph(c)) {
            glyphs.push_back({c, cellLeft, baseline});
            const std::string_view text = Unicode(c);
            utf8 += text;
            clusters.push_back({int(text.size()), 1});
        }
        cellLeft += CharAdvance(size, c);
    }
    if (glyphs.empty()) return;
    const std::lock_guard<std::recursive_mutex> turn(qd::FontLibraryTurn());
    cairo_save(cr);
    cairo_set_font_face(cr, Face());
    const double unit = GridUnit(size);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, unit, unit);
    cairo_set_font_matrix(cr, &m);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, opts);
    cairo_font_options_destroy(opts);
    qd::HoldFontOf(cr);
    cairo_show_text_glyphs(cr, utf8.data(), int(utf8.size()), glyphs.data(), int(glyphs.size()), clusters.data(),
                           int(clusters.size()), cairo_text_cluster_flags_t(0));
    cairo_restore(cr);
}

}  // namespace platform::micr
