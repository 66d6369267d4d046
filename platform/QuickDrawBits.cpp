// Bitmaps and pixel maps: reading what a CopyBits source is, building
// bitmaps and pixel maps from bytes, and turning a source's pixels into an
// image cairo can paint.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "platform/QuickDrawInternal.h"

namespace qd = platform::qd;
using Kind = qd::BitsSource::Kind;

namespace {

long MinRowBytes(long width, int depth) { return ((width * depth + 15) / 16) * 2; }

bool ValidDepth(int depth) {
    return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 32;
}

// The colour of each index of an indexed pixel map: its table where it has
// the index, the standard colour otherwise.
std::vector<RGBColor> TableColors(CTabHandle table, int depth) {
    const uint32_t count = 1u << depth;
    std::vector<RGBColor> colors(count);
    for (uint32_t i = 0; i < count; ++i) colors[i] = qd::StandardColor(depth, i);
    if (!table || !*table) return colors;
    const long size = GetHandleSize(reinterpret_cast<Handle>(table));
    const long header = long(offsetof(ColorTable, ctTable));
    const long stored = (size - header) / long(sizeof(ColorSpec));
    const long entries = std::min<long>(stored, long((**table).ctSize) + 1);
    const bool inOrder = ((**table).ctFlags & 0x8000) != 0;
    for (long i = 0; i < entries; ++i) {
        const ColorSpec& c = (**table).ctTable[i];
        const long index = inOrder ? i : long(uint16_t(c.value));
        if (index >= 0 && index < long(count)) colors[std::size_t(index)] = c.rgb;
    }
    return colors;
}

uint32_t Argb(const RGBColor& c) {
    return 0xFF000000u | (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

uint32_t Premultiplied(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    if (a == 255) return 0xFF000000u | (r << 16) | (g << 8) | b;
    auto pre = [&](uint32_t v) { return (v * a + 127) / 255; };
    return (a << 24) | (pre(r) << 16) | (pre(g) << 8) | pre(b);
}

}  // namespace

// ---------------------------------------------------------------------------
// Sources
// ---------------------------------------------------------------------------

bool qd::ReadBitsSource(const BitMap* bits, BitsSource& out) {
    if (!bits) return false;
    out = BitsSource();
    // Bit 15 of rowBytes is read before anything else: a pixel map passed as
    // a BitMap shares only the fields up to its bounds.
    if (bits->rowBytes & SmallInt(0x8000)) {
        const auto* pm = reinterpret_cast<const PixMap*>(bits);
        if (!pm->baseAddr || !ValidDepth(pm->pixelSize)) return false;
        out.base = reinterpret_cast<const uint8_t*>(pm->baseAddr);
        out.rowBytes = pm->rowBytes & 0x3FFF;
        out.bounds = pm->bounds;
        out.depth = pm->pixelSize;
        if (out.depth <= 8) {
            out.kind = Kind::Indexed;
            out.colors = TableColors(pm->pmTable, out.depth);
        } else {
            out.kind = out.depth == 16 ? Kind::Direct16 : Kind::Direct32;
            out.alpha = out.depth == 32 && pm->cmpCount == 4;
        }
    } else if (bits->port) {
        out.kind = Kind::Port;
        out.port = bits->port;
        out.bounds = bits->port->portRect;
        out.depth = 32;
        out.alpha = true;
        return true;
    } else {
        if (!bits->baseAddr) return false;
        out.kind = Kind::Bits1;
        out.base = reinterpret_cast<const uint8_t*>(bits->baseAddr);
        out.rowBytes = bits->rowBytes;
        out.bounds = bits->bounds;
        out.depth = 1;
    }
    const long width = long(out.bounds.right) - out.bounds.left;
    return width > 0 && out.bounds.bottom > out.bounds.top && out.rowBytes * 8 >= width * out.depth;
}

bool qd::FitBitsSource(const BitsSource& src, Rect& from, Rect& to) {
    if (EmptyRect(&from) || EmptyRect(&to)) return false;
    Rect cut;
    if (!SectRect(&from, &src.bounds, &cut)) return false;
    if (!EqualRect(&cut, &from)) {
        const long sw = long(from.right) - from.left, sh = long(from.bottom) - from.top;
        const long dw = long(to.right) - to.left, dh = long(to.bottom) - to.top;
        auto h = [&](long x) { return long(to.left) + (x - from.left) * dw / sw; };
        auto v = [&](long y) { return long(to.top) + (y - from.top) * dh / sh; };
        to = ClampRect(h(cut.left), v(cut.top), h(cut.right), v(cut.bottom));
        from = cut;
    }
    return !EmptyRect(&to);
}

uint32_t qd::BitsPixel(const BitsSource& src, int x, int y) {
    if (src.kind == Kind::Port) {
        cairo_surface_t* s = src.port->backing->surface;
        if (!s) return 0;
        const int px = x - src.port->portRect.left, py = y - src.port->portRect.top;
        if (px < 0 || py < 0 || px >= cairo_image_surface_get_width(s) || py >= cairo_image_surface_get_height(s))
            return 0;
        const uint32_t v = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                             long(py) * cairo_image_surface_get_stride(s))[px];
        const uint32_t a = v >> 24;
        if (a == 255 || a == 0) return a == 0 ? 0 : v;
        auto un = [&](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        return (a << 24) | (un((v >> 16) & 0xFF) << 16) | (un((v >> 8) & 0xFF) << 8) | un(v & 0xFF);
    }
    const long col = long(x) - src.bounds.left;
    const uint8_t* row = src.base + (long(y) - src.bounds.top) * src.rowBytes;
    switch (src.depth) {
        case 1: return (row[col >> 3] >> (7 - (col & 7))) & 1;
        case 2: return (row[col >> 2] >> (6 - 2 * (col & 3))) & 3;
        case 4: return (row[col >> 1] >> (4 - 4 * (col & 1))) & 15;
        case 8: return row[col];
        case 16: return (uint32_t(row[2 * col]) << 8) | row[2 * col + 1];
        default: break;
    }
    const uint8_t* p = row + 4 * col;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

cairo_surface_t* qd::BitsImage(const BitsSource& src, const Rect& from, SmallInt mode, const RGBColor& fg,
                               const RGBColor& bg, cairo_operator_t* oper) {
    const int w = from.right - from.left, h = from.bottom - from.top;
    switch (mode & 3) {
        case srcOr: *oper = CAIRO_OPERATOR_MULTIPLY; break;
        case srcXor: *oper = CAIRO_OPERATOR_DIFFERENCE; break;
        case srcBic: *oper = CAIRO_OPERATOR_SCREEN; break;
        default: *oper = CAIRO_OPERATOR_OVER; break;
    }
    if (src.kind == Kind::Port) {
        cairo_surface_t* pixels = src.port->backing->surface;
        if (!pixels) return nullptr;
        cairo_surface_flush(pixels);
        // A copy of the source area, so that copying within one port is safe.
        cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(copy);
            return nullptr;
        }
        cairo_t* c = cairo_create(copy);
        cairo_set_source_surface(c, pixels, -(from.left - src.port->portRect.left),
                                 -(from.top - src.port->portRect.top));
        cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
        cairo_paint(c);
        cairo_destroy(c);
        return copy;
    }
    // An image cairo cannot make (wider or taller than it allows) draws
    // nothing, and leaves the port's context as it was.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    // A bitmap's 1 bits and 0 bits as the mode draws them (0: left alone).
    uint32_t on = Argb(fg), off = Argb(bg);
    if (src.kind == Kind::Bits1) {
        *oper = CAIRO_OPERATOR_OVER;
        switch (mode & 3) {
            case srcOr: off = 0; break;
            case srcXor:
                on = 0xFFFFFFFFu;
                off = 0;
                *oper = CAIRO_OPERATOR_DIFFERENCE;
                break;
            case srcBic:
                on = Argb(bg);
                off = 0;
                break;
            default: break;
        }
    }
    const uint32_t flip = (src.kind == Kind::Bits1 && (mode & 4)) ? 1 : 0;
    std::vector<uint32_t> indexed;
    if (src.kind == Kind::Indexed)
        for (const RGBColor& c : src.colors) indexed.push_back(Argb(c));
    for (int y = 0; y < h; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(data + long(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = BitsPixel(src, from.left + x, from.top + y);
            switch (src.kind) {
                case Kind::Bits1: out[x] = (v ^ flip) ? on : off; break;
                case Kind::Indexed: out[x] = indexed[v]; break;
                case Kind::Direct16: {
                    auto five = [](uint32_t c) { return ((c & 31) << 3) | ((c & 31) >> 2); };
                    out[x] = 0xFF000000u | (five(v >> 10) << 16) | (five(v >> 5) << 8) | five(v);
                    break;
                }
                default:
                    out[x] = Premultiplied(src.alpha ? v >> 24 : 255, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
                    break;
            }
        }
    }
    cairo_surface_mark_dirty(image);
    return image;
}

RGBColor qd::StandardColor(int depth, uint32_t index) {
    auto rgb = [](uint8_t r, uint8_t g, uint8_t b) {
        return RGBColor{uint16_t(r * 0x101), uint16_t(g * 0x101), uint16_t(b * 0x101)};
    };
    switch (depth) {
        case 1: return (index & 1) ? kBlack : kWhite;
        case 2: {
            static const uint8_t grays[4] = {0xFF, 0xAA, 0x55, 0x00};
            const uint8_t g = grays[index & 3];
            return rgb(g, g, g);
        }
        case 4: {
            static const uint8_t table[16][3] = {
                {0xFF, 0xFF, 0xFF}, {0xFC, 0xF3, 0x05}, {0xFF, 0x64, 0x02}, {0xDD, 0x08, 0x06},
                {0xF2, 0x08, 0x84}, {0x46, 0x00, 0xA5}, {0x00, 0x00, 0xD4}, {0x02, 0xAB, 0xEA},
                {0x1F, 0xB7, 0x14}, {0x00, 0x64, 0x11}, {0x56, 0x2C, 0x05}, {0x90, 0x71, 0x3A},
                {0xC0, 0xC0, 0xC0}, {0x80, 0x80, 0x80}, {0x40, 0x40, 0x40}, {0x00, 0x00, 0x00}};
            const auto& c = table[index & 15];
            return rgb(c[0], c[1], c[2]);
        }
        default: break;
    }
    // 256 colours: the 6 x 6 x 6 cube from white down, then ramps of red,
    // green, blue and gray without the cube's levels, then black.
    const uint32_t i = index & 255;
    if (i < 215) {
        const uint8_t r = uint8_t(5 - i / 36), g = uint8_t(5 - (i / 6) % 6), b = uint8_t(5 - i % 6);
        return rgb(uint8_t(r * 0x33), uint8_t(g * 0x33), uint8_t(b * 0x33));
    }
    if (i == 255) return kBlack;
    static const uint8_t ramp[10] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
    const uint32_t k = i - 215;
    const uint8_t v = ramp[k % 10];
    switch (k / 10) {
        case 0: return rgb(v, 0, 0);
        case 1: return rgb(0, v, 0);
        case 2: return rgb(0, 0, v);
        default: return rgb(v, v, v);
    }
}

// ---------------------------------------------------------------------------
// Building from bytes
// ---------------------------------------------------------------------------

namespace {

// The row length to use, or 0 when the request does not fit.
long RowBytesFor(const Rect& bounds, int depth, SmallInt rowBytes, std::size_t available) {
    const long width = long(bounds.right) - bounds.left, height = long(bounds.bottom) - bounds.top;
    if (width <= 0 || height <= 0 || width > platform::kMaxBitsSide || height > platform::kMaxBitsSide) return 0;
    if (!ValidDepth(depth)) return 0;
    const long need = (width * depth + 7) / 8;
    const long rb = rowBytes == 0 ? MinRowBytes(width, depth) : long(rowBytes);
    if (rb < need || rb > 0x3FFF) return 0;
    // The last row needs only the bytes of its pixels.
    if (long(available) < rb * (height - 1) + need) return 0;
    return rb;
}

// A record of type T followed in its own block by a copy of the rows,
// padded with zeros to rowBytes x height; baseAddr points to them. The rows
// go with the block.
template <typename T>
T** WithRows(std::string_view bytes, long rowBytes, long height) {
    const long total = rowBytes * height;
    Handle h = NewHandleClear(Size(sizeof(T) + std::size_t(total)));
    if (!h) return nullptr;
    auto t = TypedHandle<T>(h);
    T& record = *new (*t) T();
    record.baseAddr = *h + sizeof(T);
    std::memcpy(record.baseAddr, bytes.data(), std::size_t(std::min<long>(total, long(bytes.size()))));
    return t;
}

}  // namespace

PixMapHandle NewPixMap() {
    Handle h = NewHandleClear(Size(sizeof(PixMap)));
    if (!h) return nullptr;
    auto pm = TypedHandle<PixMap>(h);
    new (*pm) PixMap();
    return pm;
}

void DisposePixMap(PixMapHandle pm) {
    if (!pm) return;
    if (*pm && (**pm).pmTable) DisposeHandle(reinterpret_cast<Handle>((**pm).pmTable));
    DisposeHandle(reinterpret_cast<Handle>(pm));
}

namespace platform {

BitMapHandle NewBitMapFromBytes(const Rect& bounds, std::string_view bits, SmallInt rowBytes) {
    const long rb = RowBytesFor(bounds, 1, rowBytes, bits.size());
    if (rb == 0) return nullptr;
    BitMapHandle bm = WithRows<BitMap>(bits, rb, long(bounds.bottom) - bounds.top);
    if (!bm) return nullptr;
    (**bm).rowBytes = SmallInt(rb);
    (**bm).bounds = bounds;
    return bm;
}

void DisposeBitMap(BitMapHandle bm) { DisposeHandle(reinterpret_cast<Handle>(bm)); }

PixMapHandle NewPixMapFromBytes(const Rect& bounds, SmallInt pixelSize, std::string_view pixels, SmallInt rowBytes,
                                const std::vector<RGBColor>& colors, bool withAlpha) {
    const long rb = RowBytesFor(bounds, pixelSize, rowBytes, pixels.size());
    if (rb == 0) return nullptr;
    if (pixelSize > 8 ? !colors.empty() : colors.size() > (1u << pixelSize)) return nullptr;
    PixMapHandle pm = WithRows<PixMap>(pixels, rb, long(bounds.bottom) - bounds.top);
    if (!pm) return nullptr;
    PixMap& m = **pm;
    m.rowBytes = SmallInt(rb | 0x8000);
    m.bounds = bounds;
    m.pixelSize = pixelSize;
    if (pixelSize <= 8) {
        m.pixelType = 0;
        m.cmpCount = 1;
        m.cmpSize = pixelSize;
    } else {
        m.pixelType = 16;
        m.cmpCount = SmallInt(pixelSize == 32 && withAlpha ? 4 : 3);
        m.cmpSize = SmallInt(pixelSize == 32 ? 8 : 5);
    }
    if (!colors.empty()) {
        const std::size_t n = colors.size();
        Handle t = NewHandleClear(Size(offsetof(ColorTable, ctTable) + n * sizeof(ColorSpec)));
        if (!t) {
            DisposePixMap(pm);
            return nullptr;
        }
        auto table = TypedHandle<ColorTable>(t);
        (**table).ctFlags = SmallInt(0x8000);
        (**table).ctSize = SmallInt(n - 1);
        for (std::size_t i = 0; i < n; ++i) (**table).ctTable[i] = ColorSpec{SmallInt(i), colors[i]};
        (**pm).pmTable = table;
    }
    return pm;
}

}  // namespace platform
