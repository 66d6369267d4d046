// Pictures: recording a port's drawing calls as version 2 picture opcodes,
// and playing pictures (version 2 and version 1) back into a rectangle.
#include "platform/Pictures.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "platform/QuickDrawInternal.h"
#include "platform/Resources.h"

namespace qd = platform::qd;
using platform::PortBacking;

namespace {

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

long FloorDiv(long long a, long long b) {
    // C++ division rounds towards zero, so the quotient is lowered by one when there is a
    // remainder and the signs differ: -7 / 2 gives -3 with remainder -1, and the result is -4.
    // Coordinates left of or above the frame therefore round the same way as those inside it. The
    // divisor must not be zero; the mapping methods check the frame's size before calling.
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return long(q);
}

// Keeps the low eight bits, so negative values may be passed: a PackBits count of -2 is stored as
// 0xFE. The wider writers below rely on this truncation too.
void Put8(std::string& b, int v) { b.push_back(char(uint8_t(v))); }
void Put16(std::string& b, int v) {
    Put8(b, v >> 8);
    Put8(b, v);
}
// The high word goes first, as in the rest of the format. Each half is cut to 16 bits further
// down, so -1 is written as four 0xFF bytes even where long has 64 bits.
void Put32(std::string& b, long v) {
    Put16(b, int(v >> 16));
    Put16(b, int(v & 0xFFFF));
}
// The vertical coordinate comes first, the order in which Player::ReadPoint takes it back.
void PutPoint(std::string& b, Point p) {
    Put16(b, p.v);
    Put16(b, p.h);
}
void PutRect(std::string& b, const Rect& r) {
    Put16(b, r.top);
    Put16(b, r.left);
    Put16(b, r.bottom);
    Put16(b, r.right);
}
void PutPattern(std::string& b, const Pattern& p) { b.append(reinterpret_cast<const char*>(p.pat), 8); }
void PutColor(std::string& b, const RGBColor& c) {
    Put16(b, c.red);
    Put16(b, c.green);
    Put16(b, c.blue);
}
// Opcodes start on even offsets; a byte of 0 pads odd-sized data.
void Op(std::string& b, int opcode) {
    // The padding is written in front of the next opcode, not behind the data, so code that
    // appends odd-sized data need not care. The test works because the buffer begins with the
    // picture's own first byte; Player::Play skips the same byte by the same test.
    if (b.size() & 1) Put8(b, 0);
    Put16(b, opcode);
}

// Writes a size word, the bounding box and the region's encoded words. The size counts itself (2
// bytes) and the box (8 bytes), so a region without words has size 10 and is read back by
// ReadRegion as the plain box.
void PutRegion(std::string& b, const cairo_region_t* region) {
    Rect bbox;
    std::vector<int16_t> words = qd::EncodeRegion(region, &bbox);
    // The size has to stay within 32767, which allows 16378 words. A more complex region is
    // widened to its box, so a clip or mask of that kind lets more through than the original did.
    if (10 + 2 * words.size() > 32767) words.clear();  // too large: its bounding box
    Put16(b, int(10 + 2 * words.size()));
    PutRect(b, bbox);
    for (int16_t w : words) Put16(b, w);
}

// PackBits: a run of 3 to 128 equal bytes is a count byte of 1 - n and the
// byte; other bytes go in literal packets of a count byte of n - 1 and up to
// 128 bytes.
void PackBits(std::string& b, const uint8_t* row, std::size_t n) {
    // Goes through the row greedily, each pass writing one packet. The bytes 5 5 5 5 7 8 become
    // 0xFD 5 for the run of four (1 - 4 = -3), then 1 7 8 for the two literals. Both kinds of
    // packet stop at 128 bytes, so the count byte 0x80 is not produced.
    std::size_t i = 0;
    auto triple = [&](std::size_t j) { return j + 2 < n && row[j] == row[j + 1] && row[j] == row[j + 2]; };
    while (i < n) {
        if (triple(i)) {
            std::size_t run = 3;
            while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
            Put8(b, int(1 - long(run)));
            Put8(b, row[i]);
            i += run;
            continue;
        }
        // Position i was just found not to start a run, so the literal holds at least this byte
        // and the loop always advances. It ends before the next run of three; a mere pair stays in
        // the literal.
        std::size_t j = i + 1;
        while (j < n && j - i < 128 && !triple(j)) ++j;
        Put8(b, int(j - i - 1));
        b.append(reinterpret_cast<const char*>(row + i), j - i);
        i = j;
    }
}

// The pixel map record of a picture after its rowBytes and bounds.
void PutPixMapRest(std::string& b, int packType, int pixelType, int pixelSize, int cmpCount, int cmpSize) {
    // These fields take 36 bytes, and DoBits reads or skips them in exactly this order and width.
    // A field added or resized here has to change there as well.
    Put16(b, 0);           // version
    Put16(b, packType);
    Put32(b, 0);           // packed size
    // Resolution is a fixed-point number with 16 fraction bits, hence the shift.
    Put32(b, 72L << 16);   // resolution, 72 dpi
    Put32(b, 72L << 16);
    Put16(b, pixelType);
    Put16(b, pixelSize);
    Put16(b, cmpCount);
    Put16(b, cmpSize);
    Put32(b, 0);           // plane bytes
    Put32(b, 0);           // colour table (follows for indexed pixels)
    Put32(b, 0);           // reserved
}

// Compares the three things PutPixPat stores, the type, the pattern and the colour. When they
// match, writing the pattern again would not change the player's state.
bool SamePixPat(const PixPat& a, const PixPat& b) {
    return a.patType == b.patType && qd::SamePattern(a.pat1Data, b.pat1Data) && qd::SameColor(a.rgb, b.rgb);
}

// The type is written as 2 whatever the record says, so callers come here only after finding
// patType equal to 2. DoPixPat reads the same 16 bytes: type, eight pattern bytes, colour.
void PutPixPat(std::string& b, const PixPat& pp) {
    Put16(b, 2);
    PutPattern(b, pp.pat1Data);
    PutColor(b, pp.rgb);
}

}  // namespace

namespace platform::pict {

// Holds the bytes of a picture being recorded together with a copy of the drawing state a player
// would have at that point. The Sync functions compare the port with this copy, write an opcode
// for what differs and update the copy. The initial values must agree with the state DrawPicture
// and Player::Play set up before the first opcode; if one side changes alone, a recorded picture
// lacks an opcode it needs.
struct Recorder {
    GrafPort* port = nullptr;
    PicHandle pic = nullptr;
    std::string buf;
    // The state a player has reached after the bytes written so far.
    bool clipKnown = true;
    cairo_region_t* clip = nullptr;
    // While this is false, the first text writes the font even if it is the system font, so that
    // the picture also carries the font's name for its number.
    bool fontNamed = false;
    SmallInt font = systemFont;
    Style face = normal;
    SmallInt txMode = srcOr;
    SmallInt txSize = 0;
    Point pnSize{1, 1};
    SmallInt pnMode = patCopy;
    Pattern pnPat = qd::kBlackPat;
    // A patType of 2 here means the player's pen has a coloured pattern, and 0 means it has the
    // plain one in pnPat. bkPix and bkPat divide the background in the same way.
    PixPat pnPix{0, qd::kBlackPat, qd::kBlack};
    Pattern fillPat = qd::kBlackPat;
    Pattern bkPat = qd::kWhitePat;
    PixPat bkPix{0, qd::kWhitePat, qd::kWhite};
    RGBColor fg = qd::kBlack;
    RGBColor bg = qd::kWhite;
    Point ovSize{0, 0};
    // False until a text has been written, and again after a change of origin. Without a known
    // position the next text must give its full coordinates; penKnown does the same for lines.
    bool txKnown = false;
    Point txLoc{0, 0};
    bool penKnown = false;
    Point pen{0, 0};

    ~Recorder() {
        if (clip) cairo_region_destroy(clip);
    }
};

// Holds the recorders from OpenPicture until they are deleted. KillPicture is given just a picture
// handle, and this set is how it finds a recorder that still writes to that handle. Being a local
// static, the set is constructed on first use.
std::set<Recorder*>& LiveRecorders() {
    static std::set<Recorder*> live;
    return live;
}

// Does not touch the port. The caller must first clear the recorder pointer in the port's backing,
// or the next drawing call would use freed memory.
void DeleteRecorder(Recorder* r) {
    LiveRecorders().erase(r);
    delete r;
}

namespace {
// Writes the clip when the player's differs, and keeps a copy of its own so that a later change to
// the port's region can be noticed. After RecordOrigin, clipKnown is false and the clip is written
// even if its numbers are unchanged, because the same numbers then mean another place.
void SyncClip(Recorder& r, GrafPort* p) {
    const cairo_region_t* clip = p->backing->clip;
    if (r.clipKnown && cairo_region_equal(r.clip, clip)) return;
    Op(r.buf, 0x0001);
    PutRegion(r.buf, clip);
    cairo_region_destroy(r.clip);
    r.clip = cairo_region_copy(clip);
    r.clipKnown = true;
}

// The two colours are compared and written separately, so changing one costs a single opcode.
// Shapes, lines, text and bitmaps all pass through here before their own opcode.
void SyncColors(Recorder& r, GrafPort* p) {
    if (!qd::SameColor(r.fg, p->rgbFgColor)) {
        Op(r.buf, 0x001A);
        PutColor(r.buf, p->rgbFgColor);
        r.fg = p->rgbFgColor;
    }
    if (!qd::SameColor(r.bg, p->rgbBkColor)) {
        Op(r.buf, 0x001B);
        PutColor(r.buf, p->rgbBkColor);
        r.bg = p->rgbBkColor;
    }
}

// Brings the player's pen size, mode and pattern up to date. It has to run before the opcode that
// draws, since a player applies opcodes strictly in sequence.
void SyncPen(Recorder& r, GrafPort* p) {
    if (r.pnSize.h != p->pnSize.h || r.pnSize.v != p->pnSize.v) {
        Op(r.buf, 0x0007);
        PutPoint(r.buf, p->pnSize);
        r.pnSize = p->pnSize;
    }
    if (r.pnMode != p->pnMode) {
        Op(r.buf, 0x0008);
        Put16(r.buf, p->pnMode);
        r.pnMode = p->pnMode;
    }
    if (p->pnPixPat.patType == 2) {
        if (!SamePixPat(r.pnPix, p->pnPixPat)) {
            Op(r.buf, 0x0013);
            PutPixPat(r.buf, p->pnPixPat);
            r.pnPix = p->pnPixPat;
            r.pnPat = p->pnPixPat.pat1Data;
        }
    } else if (r.pnPix.patType != 0 || !qd::SamePattern(r.pnPat, p->pnPat)) {
        // The plain pattern is also written when its eight bytes are unchanged but the player's
        // pen still has a coloured pattern. Without the patType test, switching from a coloured
        // pen back to a plain one with the same bits would go unrecorded.
        Op(r.buf, 0x0009);
        PutPattern(r.buf, p->pnPat);
        r.pnPat = p->pnPat;
        r.pnPix.patType = 0;
    }
}

// Follows the scheme of SyncPen for the background: coloured patterns use opcode 0x12, plain ones
// 0x02, and leaving a coloured pattern forces a plain one to be written.
void SyncErase(Recorder& r, GrafPort* p) {
    if (p->bkPixPat.patType == 2) {
        if (!SamePixPat(r.bkPix, p->bkPixPat)) {
            Op(r.buf, 0x0012);
            PutPixPat(r.buf, p->bkPixPat);
            r.bkPix = p->bkPixPat;
            r.bkPat = p->bkPixPat.pat1Data;
        }
    } else if (r.bkPix.patType != 0 || !qd::SamePattern(r.bkPat, p->bkPat)) {
        Op(r.buf, 0x0002);
        PutPattern(r.buf, p->bkPat);
        r.bkPat = p->bkPat;
        r.bkPix.patType = 0;
    }
}

// The pattern comes from the shape call rather than from the port. A player remembers it in
// fillPat_, so several fills with one pattern store it once.
void SyncFill(Recorder& r, const Pattern& pat) {
    if (qd::SamePattern(r.fillPat, pat)) return;
    Op(r.buf, 0x000A);
    PutPattern(r.buf, pat);
    r.fillPat = pat;
}

// Writes font, style, mode and size where they differ. The font name has to precede the font
// number, because the player looks the number up in its table of names at the moment it meets
// opcode 0x03.
void SyncText(Recorder& r, GrafPort* p) {
    if (!r.fontNamed || r.font != p->txFont) {
        Str255 name;
        GetFontName(p->txFont, name);
        if (!name.empty()) {
            Op(r.buf, 0x002C);
            // The length covers the font number (2 bytes), the name's length byte and the name. A
            // name of six letters gives 9, and the odd total is evened out by the next opcode.
            Put16(r.buf, int(2 + 1 + name.size()));
            Put16(r.buf, p->txFont);
            Put8(r.buf, int(name.size()));
            r.buf.append(name.bytes());
        }
        Op(r.buf, 0x0003);
        Put16(r.buf, p->txFont);
        r.font = p->txFont;
        r.fontNamed = true;
    }
    if (r.face != p->txFace) {
        Op(r.buf, 0x0004);
        Put8(r.buf, p->txFace);
        r.face = p->txFace;
    }
    if (r.txMode != p->txMode) {
        Op(r.buf, 0x0005);
        Put16(r.buf, p->txMode);
        r.txMode = p->txMode;
    }
    if (r.txSize != p->txSize) {
        Op(r.buf, 0x000D);
        Put16(r.buf, p->txSize);
        r.txSize = p->txSize;
    }
}
}  // namespace

// Writes the state this verb uses, then the shape. The port must have a recorder, which is used
// without a check. The opcode is the shape's base plus the verb's number, and the player casts the
// number back to a Verb, so the numeric values of qd::Verb are part of the stored format.
void RecordShape(GrafPort* p, const qd::ShapeArgs& s) {
    Recorder& r = *p->backing->recorder;
    SyncClip(r, p);
    SyncColors(r, p);
    // Frame and paint use the pen, erase the background pattern, fill the pattern passed in, and
    // invert none of them. Pending differences in the unused state are left for a later call that
    // needs them.
    switch (s.verb) {
        case qd::Verb::Frame:
        case qd::Verb::Paint: SyncPen(r, p); break;
        case qd::Verb::Erase: SyncErase(r, p); break;
        case qd::Verb::Fill: SyncFill(r, s.pat); break;
        case qd::Verb::Invert: break;
    }
    const int verb = int(s.verb);
    switch (s.shape) {
        case qd::Shape::Rect:
            Op(r.buf, 0x0030 + verb);
            PutRect(r.buf, s.r);
            break;
        case qd::Shape::RRect:
            if (r.ovSize.h != s.a || r.ovSize.v != s.b) {
                // A Point is built with the vertical part first, while the shape gives width in a
                // and height in b. A corner oval 16 wide and 10 high arrives as a = 16, b = 10 and
                // becomes Point{10, 16}.
                r.ovSize = Point{s.b, s.a};
                Op(r.buf, 0x000B);
                PutPoint(r.buf, r.ovSize);
            }
            Op(r.buf, 0x0040 + verb);
            PutRect(r.buf, s.r);
            break;
        case qd::Shape::Oval:
            Op(r.buf, 0x0050 + verb);
            PutRect(r.buf, s.r);
            break;
        case qd::Shape::Arc:
            Op(r.buf, 0x0060 + verb);
            PutRect(r.buf, s.r);
            Put16(r.buf, s.a);
            Put16(r.buf, s.b);
            break;
        case qd::Shape::Poly: {
            // Takes the smaller of the polygon's own size field and the real size of its handle,
            // so that no points are read past the end. A size of 22 gives (22 - 10) / 4 = 3
            // points, and the size written is rebuilt from that count.
            const long size = std::min<long>((**s.poly).polySize, GetHandleSize(reinterpret_cast<Handle>(s.poly)));
            const long n = std::max(0L, (size - 10) / 4);
            Op(r.buf, 0x0070 + verb);
            Put16(r.buf, int(10 + 4 * n));
            PutRect(r.buf, (**s.poly).polyBBox);
            for (long i = 0; i < n; ++i) PutPoint(r.buf, (**s.poly).polyPoints[i]);
            break;
        }
        case qd::Shape::Rgn: {
            // RegionOf hands over a region that belongs to this function, so it is destroyed once
            // its words are written.
            cairo_region_t* region = qd::RegionOf(s.rgn);
            Op(r.buf, 0x0080 + verb);
            PutRegion(r.buf, region);
            cairo_region_destroy(region);
            break;
        }
    }
}

// A line that starts where the last recorded one ended needs just its end point, saving four
// bytes. Moves of the pen are not recorded themselves; they show up as a start that differs from
// r.pen and lead to the long form.
void RecordLine(GrafPort* p, Point from, Point to) {
    Recorder& r = *p->backing->recorder;
    SyncClip(r, p);
    SyncColors(r, p);
    SyncPen(r, p);
    if (r.penKnown && r.pen.h == from.h && r.pen.v == from.v) {
        Op(r.buf, 0x0021);
        PutPoint(r.buf, to);
    } else {
        Op(r.buf, 0x0020);
        PutPoint(r.buf, from);
        PutPoint(r.buf, to);
    }
    r.pen = to;
    r.penKnown = true;
}

// The stored length is one byte, so longer text is cut into pieces of at most 255 bytes, each with
// its own position.
void RecordText(GrafPort* p, Point loc, std::string_view text) {
    if (text.empty()) return;  // draws nothing
    Recorder& r = *p->backing->recorder;
    SyncClip(r, p);
    SyncColors(r, p);
    SyncText(r, p);
    while (!text.empty()) {
        const std::string_view chunk = text.substr(0, 255);
        text.remove_prefix(chunk.size());
        const long dh = long(loc.h) - r.txLoc.h;
        // The short form holds an unsigned byte of horizontal movement on the same baseline. A
        // text at h = 140 after one at h = 100 is stored with a distance of 40; a move left,
        // beyond 255 or to another line takes the full point.
        if (r.txKnown && loc.v == r.txLoc.v && dh >= 0 && dh <= 255) {
            Op(r.buf, 0x0029);
            Put8(r.buf, int(dh));
        } else {
            Op(r.buf, 0x0028);
            PutPoint(r.buf, loc);
        }
        Put8(r.buf, int(chunk.size()));
        r.buf.append(chunk);
        // Remembers where this piece starts, not where it ends, because the player adds the next
        // distance to the start of the previous text.
        r.txLoc = loc;
        r.txKnown = true;
        // The next piece begins after the measured width of this one. The sum is computed as long
        // and clamped, so text running far to the right does not wrap round to negative
        // coordinates.
        loc.h = SmallInt(std::clamp<long>(loc.h + TextWidthIn(p->txFont, p->txSize, p->txFace, chunk), -32767, 32767));
    }
}

void RecordOrigin(GrafPort* p, SmallInt dh, SmallInt dv) {
    // Stores the change rather than the new origin; the player adds up these changes and subtracts
    // the sum before mapping. Its remembered pen and text positions remain in the old coordinates,
    // which is why relative forms cannot follow directly.
    Recorder& r = *p->backing->recorder;
    Op(r.buf, 0x000C);
    Put16(r.buf, dh);
    Put16(r.buf, dv);
    // Positions and the clip are written afresh in the new coordinates.
    r.penKnown = false;
    r.txKnown = false;
    r.clipKnown = false;
}

// Records a copy of pixels: first the source is sampled and a mask worked out, then the state and
// the opcode's header are written, then the rows. The field order has to match what DoBits reads.
// Indexed and one-bit sources keep their depth, anything else is stored as 32-bit direct pixels.
void RecordBits(GrafPort* p, const qd::BitsSource& src, const Rect& from, const Rect& to, SmallInt mode,
                RgnHandle mask) {
    using Kind = qd::BitsSource::Kind;
    if (src.kind == Kind::Port) {
        if (!src.port->backing->surface) return;  // a port without pixels has none to record
        // BitsPixel reads the surface's memory, so drawing that cairo still holds back has to be
        // finished first.
        cairo_surface_flush(src.port->backing->surface);
    }
    Recorder& r = *p->backing->recorder;
    // A source larger than a played picture may hold is recorded sampled down.
    const long sw = long(from.right) - from.left, sh = long(from.bottom) - from.top;
    const int w = int(std::min<long>(sw, platform::kMaxBitsSide));
    const int h = int(std::min<long>(sh, platform::kMaxBitsSide));
    // Picks one source column for each recorded column. When 10 columns are reduced to 5, x = 3
    // reads column 3 * 10 / 5 = 6; when nothing is reduced, the mapping is one to one.
    auto sx = [&](int x) { return int(from.left + long(x) * sw / w); };
    auto sy = [&](int y) { return int(from.top + long(y) * sh / h); };
    const bool oneBit = src.kind == Kind::Bits1;
    const bool indexed = src.kind == Kind::Indexed;
    const bool direct = !oneBit && !indexed;

    // Direct pixels are stored as red, green and blue over white; where a
    // source with alpha is less than half covered, the mask leaves the
    // destination alone. Scaled, a destination pixel shows the source pixel
    // under its centre, one exactly between two showing the first (as the
    // drawing does): source pixel x covers destination pixels First(x) to
    // First(x + 1).
    std::vector<uint32_t> rgb;
    // This region is owned here, whether it comes from the mask or from the alpha test below, and
    // it is released after being written. A null value means that the opcode without a mask is
    // used.
    cairo_region_t* region = (mask && *mask) ? qd::RegionOf(mask) : nullptr;
    if (direct) {
        rgb.resize(std::size_t(w) * std::size_t(h));
        std::vector<cairo_rectangle_int_t> drawn;
        bool anyClear = false;
        const long dw = long(to.right) - to.left, dh = long(to.bottom) - to.top;
        // The first destination pixel j whose centre lies past source pixel
        // x's left edge: (2j + 1) * source > 2 * x * destination.
        auto first = [](long x, long source, long dest) {
            if (x <= 0) return 0L;
            // With 2 source pixels over 5 destination pixels, x = 1 gives (10 - 2) / 4 + 1 = 3.
            // Source pixel 0 then covers 0 to 2 and pixel 1 covers 3 and 4; the centre of
            // destination pixel 2 lies exactly on the border and goes to the first.
            return std::max(0L, FloorDiv((long long)2 * x * dest - source, 2LL * source) + 1);
        };
        for (int y = 0; y < h; ++y) {
            int runStart = -1;
            const int top = int(to.top + first(y, h, dh)), bottom = int(to.top + first(y + 1, h, dh));
            // Runs one step past the last column. In that step shown stays false, which closes a
            // run reaching the right edge of the row.
            for (int x = 0; x <= w; ++x) {
                bool shown = false;
                if (x < w) {
                    const uint32_t v = qd::BitsPixel(src, sx(x), sy(y));
                    uint32_t red, green, blue, alpha = 255;
                    if (src.kind == Kind::Direct16) {
                        // Spreads five bits over eight by repeating the top bits at the bottom, so
                        // that 31 becomes 255 rather than 248, and 16 becomes 132.
                        auto five = [](uint32_t c) { return ((c & 31) << 3) | ((c & 31) >> 2); };
                        red = five(v >> 10), green = five(v >> 5), blue = five(v);
                    } else {
                        red = (v >> 16) & 0xFF, green = (v >> 8) & 0xFF, blue = v & 0xFF;
                        if (src.alpha) alpha = v >> 24;
                    }
                    // Mixes the colour with white, adding 127 to round to the nearest value. Black
                    // at alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127.
                    auto over = [&](uint32_t c) { return (c * alpha + 255 * (255 - alpha) + 127) / 255; };
                    rgb[std::size_t(y) * std::size_t(w) + std::size_t(x)] = (over(red) << 16) | (over(green) << 8) | over(blue);
                    shown = alpha >= 128;
                    anyClear = anyClear || !shown;
                }
                if (shown && runStart < 0) runStart = x;
                if (!shown && runStart >= 0) {
                    const int left = int(to.left + first(runStart, w, dw)), right = int(to.left + first(x, w, dw));
                    // When the picture is scaled down, a run may contain no destination pixel's
                    // centre, and then it contributes nothing to the mask.
                    if (right > left && bottom > top) drawn.push_back(cairo_rectangle_int_t{left, top, right - left, bottom - top});
                    runStart = -1;
                }
            }
        }
        // A source whose pixels are all at least half covered needs no extra mask. Otherwise the
        // covered area is intersected with the caller's mask or becomes the mask itself; if no
        // pixel is covered, it is an empty region and nothing is drawn.
        if (anyClear) {
            cairo_region_t* shown = drawn.empty() ? cairo_region_create()
                                                  : cairo_region_create_rectangles(drawn.data(), int(drawn.size()));
            if (region) {
                cairo_region_intersect(region, shown);
                cairo_region_destroy(shown);
            } else {
                region = shown;
            }
        }
    }

    SyncClip(r, p);
    SyncColors(r, p);
    // Keeps the source's top left corner but takes the sampled size, so the bounds describe the
    // pixels really stored. The same rectangle is written again as the source rectangle of the
    // copy.
    const Rect bounds{from.top, from.left, SmallInt(from.top + h), SmallInt(from.left + w)};
    const int depth = direct ? 32 : src.depth;
    // Rows of indexes are rounded up to whole 16-bit words: 10 pixels of 4 bits are 40 bits, (40 +
    // 15) / 16 = 3 words, 6 bytes.
    const long rowBytes = direct ? 4L * w : ((long(w) * depth + 15) / 16) * 2;
    // ReadPixels treats rows below 8 bytes as unpacked whatever the opcode or packing field says,
    // so the writer must apply the same limit.
    const bool packed = rowBytes >= 8;
    if (direct) {
        Op(r.buf, 0x009A + (region ? 1 : 0));
        Put32(r.buf, 0x000000FF);  // base address
        // The top bit of rowBytes marks a pixel map as opposed to a one-bit bitmap. DoBits tests
        // that bit and masks it off before using the length.
        Put16(r.buf, int(rowBytes | 0x8000));
        PutRect(r.buf, bounds);
        PutPixMapRest(r.buf, packed ? 4 : 1, 16, 32, 3, 8);
    } else {
        // The base tells packed rows from unpacked ones, and adding one announces the mask region
        // after the transfer mode. The reader tests the lowest opcode bit for it.
        Op(r.buf, (packed ? 0x0098 : 0x0090) + (region ? 1 : 0));
        if (oneBit) {
            Put16(r.buf, int(rowBytes));
            PutRect(r.buf, bounds);
        } else {
            Put16(r.buf, int(rowBytes | 0x8000));
            PutRect(r.buf, bounds);
            PutPixMapRest(r.buf, 0, 0, depth, 1, depth);
            Put32(r.buf, 0);  // seed
            Put16(r.buf, 0);  // flags: each entry gives its index
            // The format stores the number of entries less one; ReadColorTable adds it back.
            Put16(r.buf, int(src.colors.size()) - 1);
            for (std::size_t i = 0; i < src.colors.size(); ++i) {
                Put16(r.buf, int(i));
                PutColor(r.buf, src.colors[i]);
            }
        }
    }
    PutRect(r.buf, bounds);  // source rectangle
    PutRect(r.buf, to);
    Put16(r.buf, mode);
    if (region) {
        PutRegion(r.buf, region);
        cairo_region_destroy(region);
    }
    // The rows: direct ones packed as a row of red, one of green, one of blue.
    std::vector<uint8_t> row;
    for (int y = 0; y < h; ++y) {
        // A packed direct row has three bytes a pixel because the unused byte is left out,
        // although rowBytes in the header still counts four. The row is cleared each time because
        // index pixels are combined into it with or.
        row.assign(std::size_t(direct && packed ? 3L * w : rowBytes), 0);
        for (int x = 0; x < w; ++x) {
            if (direct) {
                const uint32_t c = rgb[std::size_t(y) * std::size_t(w) + std::size_t(x)];
                if (packed) {
                    row[std::size_t(x)] = uint8_t(c >> 16);
                    row[std::size_t(w + x)] = uint8_t(c >> 8);
                    row[std::size_t(2 * w + x)] = uint8_t(c);
                } else {
                    row[std::size_t(4 * x + 1)] = uint8_t(c >> 16);
                    row[std::size_t(4 * x + 2)] = uint8_t(c >> 8);
                    row[std::size_t(4 * x + 3)] = uint8_t(c);
                }
            } else {
                const uint32_t v = qd::BitsPixel(src, sx(x), sy(y));
                const long bit = long(x) * depth;
                // Pixels fill each byte from its high end. At depth 4, x = 2 starts at bit 8 and
                // is shifted up by 4 into byte 1, and x = 3 starts at bit 12 and goes unshifted
                // into the lower half.
                row[std::size_t(bit / 8)] |= uint8_t(v << (8 - depth - bit % 8));
            }
        }
        if (!packed) {
            r.buf.append(reinterpret_cast<const char*>(row.data()), row.size());
            continue;
        }
        std::string data;
        PackBits(data, row.data(), row.size());
        // The width of the count depends on rowBytes, not on the packed length, since rowBytes is
        // what the reader knows beforehand. Up to this limit a byte is enough: 250 bytes without
        // any runs pack into 252.
        if (rowBytes > 250)
            Put16(r.buf, int(data.size()));
        else
            Put8(r.buf, int(data.size()));
        r.buf += data;
    }
}

}  // namespace platform::pict

using platform::pict::Recorder;

// ---------------------------------------------------------------------------
// Recording calls
// ---------------------------------------------------------------------------

PicHandle OpenPicture(const Rect* picFrame) {
    // Starts recording the current port and returns the handle that ClosePicture will fill. The
    // result is null without a frame, when the port is already recording, or when the handle
    // cannot be allocated. The finished bytes gather in the recorder, and the handle holds just
    // the ten-byte header meanwhile.
    if (!picFrame) return nullptr;
    GrafPort* p = qd::Current();
    PortBacking& b = *p->backing;
    if (b.recorder) return nullptr;
    Handle h = NewHandleClear(10);
    if (!h) return nullptr;
    auto pic = TypedHandle<Picture>(h);
    auto* rec = new Recorder;
    rec->port = p;
    rec->pic = pic;
    // A player starts with the destination's clip: the wide-open clip of a new port.
    const cairo_rectangle_int_t wide{-32767, -32767, 2 * 32767, 2 * 32767};
    // Covers -32767 to 32767 both ways. Drawing under that clip records no clip opcode, because
    // the recorder counts it as already known to the player.
    rec->clip = cairo_region_create_rectangle(&wide);
    std::string& buf = rec->buf;
    // Holds the place of the size word, which is known and filled in when the picture is closed.
    Put16(buf, 0);
    PutRect(buf, *picFrame);
    Put16(buf, 0x0011);
    Put16(buf, 0x02FF);
    // This opcode carries 24 bytes: -1, the frame as four fixed-point numbers, and a final zero.
    // The player skips it through its general rule of twice the opcode's high byte, 2 * 0x0C = 24.
    Put16(buf, 0x0C00);
    Put32(buf, -1);
    Put32(buf, long(picFrame->left) * 65536);
    Put32(buf, long(picFrame->top) * 65536);
    Put32(buf, long(picFrame->right) * 65536);
    Put32(buf, long(picFrame->bottom) * 65536);
    Put32(buf, 0);
    // Puts the frame into the handle at once, so that QDGetPictureBounds gives an answer while the
    // recording is still going on.
    std::memcpy(*h, buf.data(), 10);
    b.recorder = rec;
    platform::pict::LiveRecorders().insert(rec);
    // Keeps the recorded drawing from appearing in the port. Each way a recording can end here
    // undoes it once: ClosePicture with ShowPen, KillPicture by raising pnVis.
    HidePen();
    return pic;
}

// Ends the recording of the current port, so that port must be the one OpenPicture was called for.
// Without a recording it does nothing. It adds the end opcode, fills in the size, moves the bytes
// to the handle and deletes the recorder.
void ClosePicture() {
    GrafPort* p = qd::Current();
    PortBacking& b = *p->backing;
    Recorder* rec = b.recorder;
    if (!rec) return;
    b.recorder = nullptr;
    Op(rec->buf, 0x00FF);
    const std::size_t size = rec->buf.size();
    // Only the low 16 bits of the size fit: a picture of 70000 bytes stores 4464. DrawPicture and
    // PictureBytes take the length from the handle instead.
    rec->buf[0] = char((size >> 8) & 0xFF);
    rec->buf[1] = char(size & 0xFF);
    Handle h = reinterpret_cast<Handle>(rec->pic);
    SetHandleSize(h, Size(size));
    // The handle must really have grown before the copy; if it has not, nothing is written past
    // its end and the handle does not receive the recorded bytes.
    if (MemError() == noErr && GetHandleSize(h) == Size(size)) std::memcpy(*h, rec->buf.data(), size);
    platform::pict::DeleteRecorder(rec);
    ShowPen();
}

void KillPicture(PicHandle pic) {
    if (!pic) return;
    // A picture still being recorded stops being recorded.
    for (Recorder* rec : std::vector<Recorder*>(platform::pict::LiveRecorders().begin(),
                                                platform::pict::LiveRecorders().end())) {
        // The loop goes over a copy of the set, because DeleteRecorder removes entries and would
        // invalidate the iterator of the set itself.
        if (rec->pic != pic) continue;
        GrafPort* port = rec->port;
        port->backing->recorder = nullptr;
        // Balances the HidePen of OpenPicture on the port that was recording. ShowPen would act on
        // the current port, which may be another one.
        ++port->pnVis;
        platform::pict::DeleteRecorder(rec);
    }
    DisposeHandle(reinterpret_cast<Handle>(pic));
}

// Adds an application's comment to the recording and does nothing when the port is not recording.
// Without usable data the short form holds the kind alone; with data, the stored length is limited
// to what the handle really contains.
void PicComment(SmallInt kind, SmallInt dataSize, Handle dataHandle) {
    GrafPort* p = qd::Current();
    Recorder* rec = p->backing->recorder;
    if (!rec) return;
    if (dataSize <= 0 || !dataHandle || !*dataHandle) {
        Op(rec->buf, 0x00A0);
        Put16(rec->buf, kind);
        return;
    }
    const long n = std::min<long>(dataSize, GetHandleSize(dataHandle));
    Op(rec->buf, 0x00A1);
    Put16(rec->buf, kind);
    Put16(rec->buf, int(n));
    rec->buf.append(*dataHandle, std::size_t(n));
}

Rect* QDGetPictureBounds(PicHandle pic, Rect* frame) {
    if (!frame) return frame;
    *frame = Rect{0, 0, 0, 0};
    // The frame has already been zeroed, so a missing or too short picture yields an empty
    // rectangle instead of leaving the caller's old values.
    if (!pic || !*pic || GetHandleSize(reinterpret_cast<Handle>(pic)) < 10) return frame;
    const uint8_t* d = (**pic).picFrameBE;
    // Builds each coordinate from two bytes, high byte first, so the result does not depend on the
    // machine's byte order. The cast through int16_t restores the sign.
    auto s16 = [&](int i) { return SmallInt(int16_t(uint16_t((d[i] << 8) | d[i + 1]))); };
    *frame = Rect{s16(0), s16(2), s16(4), s16(6)};
    return frame;
}

PicHandle GetPicture(SmallInt picID) { return reinterpret_cast<PicHandle>(GetResource(FourCC("PICT"), picID)); }

// ---------------------------------------------------------------------------
// Playing
// ---------------------------------------------------------------------------

namespace {

// The range is symmetric, so -32768 does not occur in the result.
SmallInt Clamp16(long v) { return SmallInt(std::clamp(v, -32767L, 32767L)); }

// Plays a private copy of a picture's bytes into a port, which must be the current one since much
// of the drawing goes through calls such as MoveTo and PenSize. Positions stay in the picture's
// coordinates and are mapped when something is drawn. A handler returning false, or ok_ turning
// false, ends the playback; what was drawn before remains. Restoring the port is left to the
// caller.
class Player {
public:
    Player(std::string bytes, const Rect& frame, const Rect& dst, GrafPort* port)
        : d_(std::move(bytes)), frame_(frame), dst_(dst), port_(port) {}

    void Play() {
        // The smallest picture that can be recognised has the ten header bytes and a two-byte
        // version 1 mark.
        if (d_.size() < 12) return;
        const auto* u = reinterpret_cast<const uint8_t*>(d_.data());
        // Version 2 starts with the word 0x0011 and the word 0x02FF, version 1 with the bytes 0x11
        // and 0x01. The version decides the width of opcodes and whether they are aligned; other
        // beginnings draw nothing.
        if (d_.size() >= 14 && u[10] == 0x00 && u[11] == 0x11 && u[12] == 0x02 && u[13] == 0xFF) {
            v2_ = true;
            pos_ = 14;
        } else if (u[10] == 0x11 && u[11] == 0x01) {
            v2_ = false;
            pos_ = 12;
        } else {
            return;
        }
        // Clips in the picture are intersected with this copy, so that playing cannot reach
        // outside the clip the port had at the start.
        savedClip_ = cairo_region_copy(port_->backing->clip);
        clipRects_ = cairo_region_num_rectangles(savedClip_);
        // A picture that sets no text size still needs the default one scaled to the destination.
        SetTextSize(0);
        while (ok_ && pos_ < d_.size()) {
            // Skips the padding that Op writes. Positions count from the picture's first byte,
            // header included, so both sides agree on what is even.
            if (v2_ && (pos_ & 1)) ++pos_;
            const int op = v2_ ? U16() : U8();
            if (!ok_ || op == 0x00FF || (!v2_ && op == 0xFF)) break;
            // Charging a unit for each opcode limits even pictures made of opcodes that draw
            // nothing.
            if (!Charge(1) || !Do(op)) break;
        }
        cairo_region_destroy(savedClip_);
    }

private:
    // The work done so far (see kPictureMaxWork): false, and the playback
    // ends, once the limit is passed.
    bool Charge(long long units) {
        work_ += units;
        if (work_ > platform::kPictureMaxWork) ok_ = false;
        return ok_;
    }
    // A drawing call: the clip it is cut to, its own units, and the pixels of
    // `area` inside the port.
    bool ChargeDrawing(long long units, const Rect& area) {
        // The cost follows the pixels that can really be touched. A 320 by 200 area inside the
        // port costs 64000 / 32 = 2000, plus the caller's units and one unit for each clip
        // rectangle. An area outside the port adds no pixels.
        long long pixels = 0;
        Rect inside;
        if (SectRect(&area, &port_->portRect, &inside))
            pixels = (long long)(inside.right - inside.left) * (inside.bottom - inside.top);
        return Charge(clipRects_ + units + pixels / 32);
    }

    // Reading, bounds-checked: past the end, ok_ turns false and 0 is read.
    bool Need(std::size_t n) {
        // Once ok_ is false it stays so and later reads give 0 without moving. Handlers can
        // therefore read several fields in a row and check ok_ once before acting on them.
        if (!ok_ || pos_ + n > d_.size()) {
            ok_ = false;
            return false;
        }
        return true;
    }
    int U8() {
        if (!Need(1)) return 0;
        return uint8_t(d_[pos_++]);
    }
    int U16() {
        if (!Need(2)) return 0;
        const int v = (uint8_t(d_[pos_]) << 8) | uint8_t(d_[pos_ + 1]);
        pos_ += 2;
        return v;
    }
    int S16() { return int16_t(uint16_t(U16())); }
    long S32() {
        // The two halves are read in separate statements because the order of evaluation inside
        // one expression is not fixed. The casts then give the value its sign as a 32-bit number.
        const long hi = U16();
        const long lo = U16();
        return long(int32_t(uint32_t((hi << 16) | lo)));
    }
    bool Skip(std::size_t n) {
        if (!Need(n)) return false;
        pos_ += n;
        return true;
    }
    Point ReadPoint() {
        const SmallInt v = SmallInt(S16());
        const SmallInt h = SmallInt(S16());
        return Point{v, h};
    }
    Rect ReadRect() {
        Rect r;
        r.top = SmallInt(S16());
        r.left = SmallInt(S16());
        r.bottom = SmallInt(S16());
        r.right = SmallInt(S16());
        return r;
    }
    Pattern ReadPattern() {
        Pattern p{};
        for (auto& row : p.pat) row = uint8_t(U8());
        return p;
    }
    RGBColor ReadColor() {
        RGBColor c;
        c.red = uint16_t(U16());
        c.green = uint16_t(U16());
        c.blue = uint16_t(U16());
        return c;
    }
    std::string ReadText(int count) {
        if (!Need(std::size_t(count))) return {};
        std::string t = d_.substr(pos_, std::size_t(count));
        pos_ += std::size_t(count);
        return t;
    }
    // A region in the stored form, as pixels in the picture's coordinates.
    cairo_region_t* ReadRegion() {
        // The size counts its own two bytes, so size - 2 bytes must follow. The caller owns the
        // region returned; null comes back only together with ok_ being false.
        const int size = U16();
        if (!ok_ || size < 10 || !Need(std::size_t(size - 2))) {
            ok_ = false;
            return nullptr;
        }
        const Rect bbox = ReadRect();
        const std::size_t words = std::size_t(size - 10) / 2;
        cairo_region_t* region = nullptr;
        // Without further words the region is its bounding box, and an empty box gives an empty
        // region. PutRegion relies on this for regions it found too large.
        if (words == 0) {
            region = cairo_region_create();
            if (!EmptyRect(&bbox)) {
                const cairo_rectangle_int_t rr{bbox.left, bbox.top, bbox.right - bbox.left, bbox.bottom - bbox.top};
                cairo_region_union_rectangle(region, &rr);
            }
        } else {
            std::vector<int16_t> w(words);
            for (auto& x : w) x = int16_t(S16());
            region = cairo_region_create();
            qd::DecodeRegion(w.data(), w.size(), bbox, region);
        }
        // An odd size leaves one byte over after the whole words, and the next field starts behind
        // it.
        if (size & 1) Skip(1);
        return region;
    }

    // Mapping from the frame to the destination.
    long FrameW() const { return long(frame_.right) - frame_.left; }
    long FrameH() const { return long(frame_.bottom) - frame_.top; }
    long DstW() const { return long(dst_.right) - dst_.left; }
    long DstH() const { return long(dst_.bottom) - dst_.top; }
    // Takes off the accumulated origin, then scales from the frame to the destination. With a
    // frame from 0 to 100 and a destination from 50 to 250, h = 25 becomes 50 + 25 * 200 / 100 =
    // 100. A frame without width cannot be divided by, so the position is just shifted.
    SmallInt MapH(long h) const {
        h -= origin_.h;
        if (FrameW() <= 0) return Clamp16(dst_.left + h - frame_.left);
        return Clamp16(dst_.left + FloorDiv((long long)(h - frame_.left) * DstW(), FrameW()));
    }
    SmallInt MapV(long v) const {
        v -= origin_.v;
        if (FrameH() <= 0) return Clamp16(dst_.top + v - frame_.top);
        return Clamp16(dst_.top + FloorDiv((long long)(v - frame_.top) * DstH(), FrameH()));
    }
    Point MapPt(Point p) const { return Point{MapV(p.v), MapH(p.h)}; }
    // Maps the edges rather than the size, so rectangles that share an edge in the picture still
    // share it after scaling, without gaps or overlaps.
    Rect MapRect(const Rect& r) const { return Rect{MapV(r.top), MapH(r.left), MapV(r.bottom), MapH(r.right)}; }
    // Scales a length, so neither the origin nor the frame's position matters. A positive length
    // stays at least 1: a pen 1 wide in a frame of 100 drawn into 20 would otherwise scale to 0
    // and vanish.
    SmallInt ScaleW(long w) const {
        if (FrameW() <= 0) return Clamp16(w);
        const long s = FloorDiv((long long)w * DstW(), FrameW());
        return Clamp16(w > 0 && s <= 0 ? 1 : s);
    }
    SmallInt ScaleH(long h) const {
        if (FrameH() <= 0) return Clamp16(h);
        const long s = FloorDiv((long long)h * DstH(), FrameH());
        return Clamp16(h > 0 && s <= 0 ? 1 : s);
    }
    // Mapped rectangle by rectangle and made into a region at once (adding
    // them one by one costs the square of their number).
    cairo_region_t* MapRegion(const cairo_region_t* region) const {
        std::vector<cairo_rectangle_int_t> mapped;
        const int n = cairo_region_num_rectangles(region);
        mapped.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(region, i, &r);
            const Rect m = MapRect(qd::ClampRect(r.x, r.y, long(r.x) + r.width, long(r.y) + r.height));
            // Rectangles that scaling reduces to nothing are left out. The caller owns the region
            // returned, which may be empty.
            if (EmptyRect(&m)) continue;
            mapped.push_back(cairo_rectangle_int_t{m.left, m.top, m.right - m.left, m.bottom - m.top});
        }
        if (mapped.empty()) return cairo_region_create();
        return cairo_region_create_rectangles(mapped.data(), int(mapped.size()));
    }

    // At the original height the size is passed on as it is, up to the limit, and 0 keeps its
    // meaning as the default. When scaling, the default must first become a real number, hence
    // EffectiveSize. The result is rounded to the nearest: 9 in a frame of 100 drawn 150 high
    // gives (2700 + 100) / 200 = 14.
    void SetTextSize(int size) {
        if (FrameH() <= 0 || FrameH() == DstH()) {
            TextSize(SmallInt(std::min<int>(size, platform::kPictureMaxTextSize)));
            return;
        }
        const long s = platform::fonts::EffectiveSize(SmallInt(size));
        const long scaled = FloorDiv((long long)s * DstH() * 2 + FrameH(), 2LL * FrameH());
        TextSize(SmallInt(std::clamp<long>(scaled, 1, platform::kPictureMaxTextSize)));
    }

    static SmallInt PenLimit(SmallInt size) { return std::min(size, platform::kPictureMaxPenSize); }

    void DrawTextAt(const std::string& text) {
        if (!ok_) return;
        const long long size = platform::fonts::EffectiveSize(port_->txSize);
        // Each character costs more with the square of the size, as its pixels do: at size 64 it
        // is 1 + 4096 / 64 = 65 units. The empty rectangle means that no area is charged on top.
        if (!ChargeDrawing((long long)text.size() * (1 + size * size / 64), Rect{})) return;
        const Point at = MapPt(txLoc_);
        // Moves the port's pen but not pen_, so text between two lines does not disturb where a
        // continuing line starts.
        MoveTo(at.h, at.v);
        qd::DrawTextRun(text);
    }

    void DrawLine(Point from, Point to) {
        const Point a = MapPt(from), b = MapPt(to);
        // The pen's sweep: about its length and size times its thickness.
        const long long pw = std::max<int>(0, port_->pnSize.h), ph = std::max<int>(0, port_->pnSize.v);
        // A horizontal line of 100 with a 4 by 4 pen has a reach of 108 and costs 1 + 108 * 4 / 64
        // = 7 units. Negative pen sizes count as zero.
        const long long reach = std::abs(long(b.h) - a.h) + std::abs(long(b.v) - a.v) + pw + ph;
        if (!ChargeDrawing(1 + reach * std::max({pw, ph, 1LL}) / 64, Rect{})) return;
        MoveTo(a.h, a.v);
        LineTo(b.h, b.v);
        // Remembers the end in the picture's coordinates, not the mapped ones, because opcodes
        // 0x21 and 0x23 continue from it and are mapped afresh.
        pen_ = to;
    }

    void DoShape(qd::Shape shape, int verb, const Rect& raw, int a = 0, int b = 0) {
        // Verbs 5 to 7 have no meaning. Their operands have been read by now, so the opcode is
        // passed over and playing goes on.
        if (verb > 4) return;
        const Rect r = MapRect(raw);
        if (!ChargeDrawing(1, r)) return;
        // The corner oval is stored unscaled and scaled at each use. For arcs, a and b are angles
        // and pass through unchanged.
        if (shape == qd::Shape::RRect) {
            a = ScaleW(ovSize_.h);
            b = ScaleH(ovSize_.v);
        }
        qd::ShapeArgs s;
        s.shape = shape;
        s.verb = qd::Verb(verb);
        s.r = r;
        s.a = SmallInt(a);
        s.b = SmallInt(b);
        s.pat = fillPat_;
        qd::DrawShape(s);
    }

    // Draws a stored polygon, or the previous one again when `same` is set. The points are kept
    // unmapped, so a repeat after a change of origin lands in the right place. A new polygon is
    // read even for a verb that draws nothing, since a later opcode may refer to it.
    bool DoPoly(int verb, bool same) {
        if (!same) {
            const int size = U16();
            if (!ok_ || size < 10 || !Need(std::size_t(size - 2))) return false;
            lastPoly_.clear();
            // The stored bounding box is read past. The box is worked out from the mapped points
            // below, so it fits what is drawn.
            ReadRect();
            for (int i = 0; i < (size - 10) / 4; ++i) lastPoly_.push_back(ReadPoint());
            if ((size - 10) % 4) Skip(std::size_t((size - 10) % 4));
        }
        if (verb > 4) return ok_;
        std::vector<Point> pts;
        for (const Point& p : lastPoly_) pts.push_back(MapPt(p));
        Rect bounds{0, 0, 0, 0};
        if (!pts.empty()) {
            bounds = Rect{pts[0].v, pts[0].h, pts[0].v, pts[0].h};
            for (const Point& p : pts) {
                bounds.top = std::min(bounds.top, p.v);
                bounds.left = std::min(bounds.left, p.h);
                bounds.bottom = std::max(bounds.bottom, p.v);
                bounds.right = std::max(bounds.right, p.h);
            }
        }
        if (!ChargeDrawing(1 + 2 * (long long)pts.size(), bounds)) return false;
        const Size size = Size(10 + 4 * pts.size());
        Handle h = NewHandleClear(size);
        if (!h) return ok_;
        auto poly = TypedHandle<Polygon>(h);
        (**poly).polySize = SmallInt(size);
        (**poly).polyBBox = bounds;
        for (std::size_t i = 0; i < pts.size(); ++i) (**poly).polyPoints[i] = pts[i];
        qd::ShapeArgs s;
        s.shape = qd::Shape::Poly;
        s.verb = qd::Verb(verb);
        s.r = bounds;
        s.poly = poly;
        s.pat = fillPat_;
        qd::DrawShape(s);
        DisposeHandle(h);
        return ok_;
    }

    bool DoRgn(int verb, bool same) {
        if (!same) {
            cairo_region_t* r = ReadRegion();
            if (!r) return false;
            if (lastRgn_) cairo_region_destroy(lastRgn_);
            lastRgn_ = r;
            // The mapped copy belongs to the previous region and must go whenever a new one is
            // read.
            DropMappedRegion();
        }
        if (verb > 4 || !lastRgn_) return ok_;
        // The region mapped into the port is kept for the "same region" opcodes.
        if (!mappedRgn_ || !EqualPt(mappedOrigin_, origin_)) {
            DropMappedRegion();
            cairo_region_t* mapped = MapRegion(lastRgn_);
            mappedRects_ = cairo_region_num_rectangles(mapped);
            mappedRgn_ = NewRgn();
            if (mappedRgn_) qd::SetRegion(mappedRgn_, mapped);
            cairo_region_destroy(mapped);
            mappedOrigin_ = origin_;
            if (!mappedRgn_) return ok_;
        }
        // Each rectangle is handled twice (into the stored form of a region
        // and out), and framing insets the region once per point of pen width
        // and height.
        long long passes = 2;
        // A pen 3 wide and 2 high makes 2 + 2 * 5 = 12 passes over each rectangle when framing;
        // the other verbs make 2.
        if (verb == int(qd::Verb::Frame))
            passes += 2LL * (std::clamp<int>(port_->pnSize.h, 0, 4096) + std::clamp<int>(port_->pnSize.v, 0, 4096));
        if (!ChargeDrawing(passes * mappedRects_, (**mappedRgn_).rgnBBox)) return false;
        qd::ShapeArgs s;
        s.shape = qd::Shape::Rgn;
        s.verb = qd::Verb(verb);
        s.r = (**mappedRgn_).rgnBBox;
        s.rgn = mappedRgn_;
        s.pat = fillPat_;
        qd::DrawShape(s);
        return ok_;
    }

    void DropMappedRegion() {
        if (mappedRgn_) DisposeRgn(mappedRgn_);
        mappedRgn_ = nullptr;
        mappedRects_ = 0;
    }

    bool DoPixPat(int which) {
        const int type = U16();
        const Pattern pat = ReadPattern();
        // The size of other pattern types is not worked out, so the next opcode could not be found
        // and the playback ends here.
        if (type != 2 || !ok_) return false;  // a full pixel map: not played
        const RGBColor rgb = ReadColor();
        if (!ok_) return false;
        PixPat pp{2, pat, rgb};
        // The pattern setters take a handle, a pointer to a pointer, and the address of this local
        // pointer serves as one. It is gone when the method returns.
        PixPat* ptr = &pp;
        if (which == 0) {
            BackPixPat(&ptr);
        } else if (which == 1) {
            PenPixPat(&ptr);
        } else {
            fillPat_ = pat;
        }
        return true;
    }

    // ---- Bitmaps and pixel maps ----

    // Unpacks n PackBits bytes at pos_ into out (len bytes, zero at first),
    // in units of 1 or 2 bytes; what runs past len is dropped, what falls
    // short stays zero.
    void UnpackBits(std::size_t n, uint8_t* out, std::size_t len, std::size_t unit) {
        // The caller must have checked that n bytes are there, since this reads the buffer
        // directly.
        const auto* in = reinterpret_cast<const uint8_t*>(d_.data()) + pos_;
        std::size_t i = 0, o = 0;
        while (i < n && o < len) {
            const int c = in[i++];
            // A count c below 128 announces c + 1 literal units, one above 128 repeats the next
            // unit 257 - c times, so 0xFE gives three copies. The value 128 is passed over.
            if (c < 128) {
                const std::size_t take = std::min<std::size_t>(std::size_t(c + 1) * unit, n - i);
                const std::size_t put = std::min(take, len - o);
                std::memcpy(out + o, in + i, put);
                i += take;
                o += put;
            } else if (c > 128) {
                if (i + unit > n) break;
                for (int k = 0; k < 257 - c && o + unit <= len; ++k, o += unit) std::memcpy(out + o, in + i, unit);
                i += unit;
            }
        }
        // Moves on by the whole packed length even if the row was full or broken off early, so the
        // next row starts at its proper place.
        pos_ += n;
    }

    // A row of `len` bytes: as it stands (`packed` false), or packed after a
    // byte count (a word when rowBytes is over 250).
    bool ReadRow(bool packed, long rowBytes, uint8_t* out, std::size_t len, std::size_t unit = 1) {
        if (!packed) {
            if (!Need(len)) return false;
            std::memcpy(out, d_.data() + pos_, len);
            pos_ += len;
            return true;
        }
        // The limit is tested against the rowBytes in the header, as the writer does, and not
        // against len, which may be smaller for packed direct pixels.
        const std::size_t n = std::size_t(rowBytes > 250 ? U16() : U8());
        if (!Need(n)) return false;
        UnpackBits(n, out, len, unit);
        return true;
    }

    // A colour table: the colour of each index at this depth (standard
    // colours for the indexes it leaves out).
    bool ReadColorTable(int depth, std::vector<RGBColor>& colors) {
        Skip(4);  // seed
        const int flags = U16();
        const long n = long(S16()) + 1;
        if (!ok_ || n < 0 || n > 256 || !Need(std::size_t(n) * 8)) return false;
        // Other depths get no colours: their table is still read past, and ReadPixels then refuses
        // the depth.
        const uint32_t count = (depth == 1 || depth == 2 || depth == 4 || depth == 8) ? 1u << depth : 0;
        colors.clear();
        for (uint32_t i = 0; i < count; ++i) colors.push_back(qd::StandardColor(depth, i));
        for (long i = 0; i < n; ++i) {
            const long value = U16();
            const RGBColor c = ReadColor();
            // With the top flag bit set, entries are numbered by position; otherwise each names
            // its index. With flags 0, an entry of value 3 replaces colour 3 wherever it stands,
            // and values beyond the depth's range are ignored.
            const long index = (flags & 0x8000) ? i : value;
            if (index < long(count)) colors[std::size_t(index)] = c;
        }
        return Charge(n);
    }

    // 0x90/0x91 rows as they stand, 0x98/0x99 rows packed (a bitmap, or a
    // pixel map of indexes with its colour table), 0x9A/0x9B direct pixels;
    // the odd ones carry a mask region. The pixels are copied into the port
    // by CopyBits, so that a port recording a picture records them again.
    bool DoBits(int op) {
        const bool direct = op >= 0x9A;
        // Version 1 pictures have no direct pixels, so the opcode is unknown there and ends the
        // playback.
        if (direct && !v2_) return false;
        if (direct) Skip(4);  // base address
        const int rowWord = U16();
        const bool pixmap = direct || (rowWord & 0x8000) != 0;
        const long rowBytes = rowWord & 0x3FFF;
        const Rect bounds = ReadRect();
        int packType = 0, pixelSize = 1, cmpCount = 1;
        if (pixmap) {
            U16();  // version
            packType = U16();
            Skip(12);  // packed size, resolution
            U16();     // pixel type
            pixelSize = U16();
            cmpCount = U16();
            U16();     // component size
            Skip(12);  // plane bytes, table, reserved
        }
        std::vector<RGBColor> colors;
        if (!ok_ || (pixmap && !direct && !ReadColorTable(pixelSize, colors))) return false;
        const Rect srcRect = ReadRect();
        const Rect dstRect = ReadRect();
        const SmallInt mode = SmallInt(S16());
        cairo_region_t* mask = nullptr;
        if (op & 1) {
            mask = ReadRegion();
            if (!mask) return false;
        }
        // From here on there is a single way out at the bottom, because the mask, when present,
        // has to be destroyed there.
        std::vector<uint8_t> pixels;
        long stride = 0;
        const bool read = ok_ && ReadPixels(direct, pixmap, op >= 0x98, rowBytes, bounds, packType, pixelSize,
                                            cmpCount, pixels, stride);
        if (read) {
            BitMap bits{reinterpret_cast<Ptr>(pixels.data()), SmallInt(stride), bounds, nullptr};
            PixMap pm;
            pm.baseAddr = bits.baseAddr;
            // The top bit tells CopyBits that it is given a PixMap, although the pointer is passed
            // as one to a BitMap. A plain bitmap goes in without it.
            pm.rowBytes = SmallInt(stride | 0x8000);
            pm.bounds = bounds;
            pm.pixelSize = SmallInt(pixelSize);
            pm.cmpCount = SmallInt(direct ? 3 : 1);
            Handle table = nullptr;
            if (pixmap && !direct) {
                table = NewHandleClear(Size(offsetof(ColorTable, ctTable) + colors.size() * sizeof(ColorSpec)));
                if (table) {
                    auto t = TypedHandle<ColorTable>(table);
                    (**t).ctFlags = SmallInt(0x8000);
                    (**t).ctSize = SmallInt(colors.size() - 1);
                    for (std::size_t i = 0; i < colors.size(); ++i) (**t).ctTable[i] = ColorSpec{SmallInt(i), colors[i]};
                    pm.pmTable = t;
                }
            }
            const BitMap* source = pixmap ? reinterpret_cast<const BitMap*>(&pm) : &bits;
            // The destination and the mask are in the picture's coordinates and are mapped. The
            // source rectangle refers to `bounds` and is handed over as read.
            const Rect to = MapRect(dstRect);
            RgnHandle maskRgn = nullptr;
            long long maskRects = 0;
            if (mask) {
                cairo_region_t* mapped = MapRegion(mask);
                maskRects = cairo_region_num_rectangles(mapped);
                maskRgn = NewRgn();
                if (maskRgn) qd::SetRegion(maskRgn, mapped);
                cairo_region_destroy(mapped);
            }
            if (ChargeDrawing(1 + 2 * maskRects, to))
                CopyBits(source, GetPortBitMapForCopyBits(port_), &srcRect, &to, mode, maskRgn);
            if (maskRgn) DisposeRgn(maskRgn);
            if (table) DisposeHandle(table);
        }
        if (mask) cairo_region_destroy(mask);
        return read && ok_;
    }

    // The rows of a bitmap opcode, in the form CopyBits reads: bitmaps and
    // indexes as stored (stride rowBytes), 16-bit pixels as words, 32-bit
    // pixels as x r g b (stride 2 or 4 bytes a pixel). False, and the playback
    // ends, for sizes out of bounds, packing it does not know, or rows
    // running past the end.
    bool ReadPixels(bool direct, bool pixmap, bool packedOp, long rowBytes, const Rect& bounds, int packType,
                    int& pixelSize, int cmpCount, std::vector<uint8_t>& pixels, long& stride) {
        const long width = long(bounds.right) - bounds.left, height = long(bounds.bottom) - bounds.top;
        if (width <= 0 || height <= 0 || width > platform::kMaxBitsSide || height > platform::kMaxBitsSide)
            return false;
        if (!pixmap) pixelSize = 1;
        const bool sizeOk = direct ? (pixelSize == 16 || pixelSize == 32)
                                   : (pixelSize == 1 || pixelSize == 2 || pixelSize == 4 || pixelSize == 8);
        // The stored row must hold all pixels of the width. The copies below depend on this, as
        // they take a full `stride` out of a row of rowBytes.
        if (!sizeOk || rowBytes * 8 < width * pixelSize) return false;
        // Decoding costs about a thirty-second of a unit a pixel.
        if (!Charge(width * height / 32)) return false;
        if (!direct) {
            stride = rowBytes;
            const bool packed = packedOp && rowBytes >= 8;
            for (long y = 0; y < height; ++y) {
                // The buffer grows row by row, so large bounds with little data behind them do not
                // reserve the whole size before the data runs out. New bytes are zero, which short
                // packed rows and the unused first byte of 32-bit pixels rely on.
                pixels.resize(std::size_t((y + 1) * stride));
                if (!ReadRow(packed, rowBytes, pixels.data() + y * stride, std::size_t(stride))) return false;
            }
            return true;
        }
        // Rows shorter than 8 bytes, and packing 1, are stored as they stand;
        // 32-bit pixels may drop their unused byte (packing 2) or be packed a
        // component at a time (0 or 4), 16-bit ones packed a word at a time (0 or 3).
        const int pack = rowBytes < 8 ? 1 : packType;
        const int bytes = pixelSize / 8;
        stride = width * bytes;
        std::vector<uint8_t> row;
        for (long y = 0; y < height; ++y) {
            pixels.resize(std::size_t((y + 1) * stride));
            uint8_t* out = pixels.data() + y * stride;
            if (pack == 1) {
                row.assign(std::size_t(rowBytes), 0);
                if (!ReadRow(false, rowBytes, row.data(), row.size())) return false;
                std::memcpy(out, row.data(), std::size_t(stride));
            } else if (pixelSize == 16 && (pack == 0 || pack == 3)) {
                if (!ReadRow(true, rowBytes, out, std::size_t(stride), 2)) return false;
            } else if (pixelSize == 32 && pack == 2) {
                row.assign(std::size_t(3 * width), 0);
                if (!ReadRow(false, rowBytes, row.data(), row.size())) return false;
                for (long x = 0; x < width; ++x) std::memcpy(out + 4 * x + 1, row.data() + 3 * x, 3);
            } else if (pixelSize == 32 && (pack == 0 || pack == 4) && (cmpCount == 3 || cmpCount == 4)) {
                row.assign(std::size_t(cmpCount * width), 0);
                if (!ReadRow(true, rowBytes, row.data(), row.size())) return false;
                // A row of each component; alpha, when there, comes first and is not used.
                const uint8_t* planes = row.data() + (cmpCount - 3) * width;
                // With four components and a width of 10, the planes start at byte 10, so red is
                // at 10, green at 20 and blue at 30 of the unpacked row. The first byte of each
                // output pixel stays zero.
                for (long x = 0; x < width; ++x)
                    for (int c = 0; c < 3; ++c) out[4 * x + 1 + c] = planes[c * width + x];
            } else {
                return false;
            }
        }
        return true;
    }

    bool SkipWordLength() {
        const int n = U16();
        return ok_ && Skip(std::size_t(n));
    }
    bool SkipLongLength() {
        const long n = S32();
        // A negative length would turn into a huge unsigned one, so it ends the playback.
        return ok_ && n >= 0 && Skip(std::size_t(n));
    }

    // Carries out one opcode, reading its operands at pos_, and returns false when playing should
    // end. Opcodes that are not drawn must still be passed over by their exact length, or the
    // bytes after them would be taken for opcodes.
    bool Do(int op) {
        switch (op) {
            case 0x00: return true;
            case 0x01: {
                cairo_region_t* r = ReadRegion();
                if (!r) return false;
                if (!Charge(cairo_region_num_rectangles(r))) {
                    cairo_region_destroy(r);
                    return false;
                }
                cairo_region_t* mapped = MapRegion(r);
                cairo_region_destroy(r);
                // The intersection is with the clip from the start of the playback, not the
                // current one, so a later clip in the picture can be wider than an earlier one.
                cairo_region_intersect(mapped, savedClip_);
                cairo_region_destroy(port_->backing->clip);
                // The port takes over this region, after its old one has been destroyed.
                // SavedState later destroys it when it puts the original back.
                port_->backing->clip = mapped;
                clipRects_ = cairo_region_num_rectangles(mapped);
                return true;
            }
            case 0x02: {
                const Pattern p = ReadPattern();
                BackPat(&p);
                return ok_;
            }
            case 0x03: {
                SmallInt f = SmallInt(S16());
                // A number the picture has named is replaced by the local font of that name; a
                // number without a usable name is taken as it is.
                auto it = fontMap_.find(f);
                if (it != fontMap_.end()) f = it->second;
                TextFont(f);
                return ok_;
            }
            case 0x04: TextFace(StyleParameter(U8())); return ok_;
            case 0x05: TextMode(SmallInt(S16())); return ok_;
            case 0x06: return Skip(4);
            case 0x07: {
                const Point p = ReadPoint();
                PenSize(PenLimit(ScaleW(p.h)), PenLimit(ScaleH(p.v)));
                return ok_;
            }
            case 0x08: PenMode(SmallInt(S16())); return ok_;
            case 0x09: {
                const Pattern p = ReadPattern();
                PenPat(&p);
                return ok_;
            }
            case 0x0A: fillPat_ = ReadPattern(); return ok_;
            case 0x0B: ovSize_ = ReadPoint(); return ok_;
            case 0x0C: {
                const int dh = S16();
                const int dv = S16();
                // Offsets add up over the picture, matching the differences RecordOrigin writes.
                origin_.h += dh;
                origin_.v += dv;
                return ok_;
            }
            case 0x0D: SetTextSize(S16()); return ok_;
            case 0x0E: ForeColor(S32()); return ok_;
            case 0x0F: BackColor(S32()); return ok_;
            case 0x10: return Skip(8);
            case 0x11: return Skip(v2_ ? 2 : 1);
            case 0x20: {
                const Point a = ReadPoint();
                const Point b = ReadPoint();
                if (ok_) DrawLine(a, b);
                return ok_;
            }
            case 0x21: {
                const Point b = ReadPoint();
                if (ok_) DrawLine(pen_, b);
                return ok_;
            }
            case 0x22: {
                const Point a = ReadPoint();
                // The two signed bytes give the horizontal distance first, unlike a stored point,
                // and reach from -128 to 127.
                const int dh = int8_t(U8());
                const int dv = int8_t(U8());
                if (ok_) DrawLine(a, Point{Clamp16(long(a.v) + dv), Clamp16(long(a.h) + dh)});
                return ok_;
            }
            case 0x23: {
                const int dh = int8_t(U8());
                const int dv = int8_t(U8());
                if (ok_) DrawLine(pen_, Point{Clamp16(long(pen_.v) + dv), Clamp16(long(pen_.h) + dh)});
                return ok_;
            }
            case 0x28: {
                txLoc_ = ReadPoint();
                const std::string t = ReadText(U8());
                DrawTextAt(t);
                return ok_;
            }
            case 0x29: {
                // The distance is an unsigned byte and counts from the start of the previous text.
                // Even if the text is empty, the position moves.
                txLoc_.h = Clamp16(long(txLoc_.h) + U8());
                const std::string t = ReadText(U8());
                DrawTextAt(t);
                return ok_;
            }
            case 0x2A: {
                txLoc_.v = Clamp16(long(txLoc_.v) + U8());
                const std::string t = ReadText(U8());
                DrawTextAt(t);
                return ok_;
            }
            case 0x2B: {
                txLoc_.h = Clamp16(long(txLoc_.h) + U8());
                txLoc_.v = Clamp16(long(txLoc_.v) + U8());
                const std::string t = ReadText(U8());
                DrawTextAt(t);
                return ok_;
            }
            case 0xA0: return Skip(2);
            case 0xA1: {
                U16();
                const int n = U16();
                return ok_ && Skip(std::size_t(n));
            }
            default: break;
        }
        if (op >= 0x30 && op <= 0x8F) return DoShapeOp(op);
        if (op == 0x90 || op == 0x91 || op == 0x98 || op == 0x99 || op == 0x9A || op == 0x9B) return DoBits(op);
        if (!v2_) return false;  // version 1 has nothing else
        return DoVersion2Op(op);
    }

    bool DoShapeOp(int op) {
        // The low three bits hold the verb and the next bit asks for the previous shape again.
        // Opcode 0x39 has verb 1 and base 0x30: it paints the last rectangle once more. The shape
        // kinds each remember their own last operand.
        const int verb = op & 7;
        const bool same = (op & 8) != 0;
        switch (op & 0xF0) {
            case 0x30:
                if (!same) lastRect_ = ReadRect();
                if (ok_) DoShape(qd::Shape::Rect, verb, lastRect_);
                return ok_;
            case 0x40:
                if (!same) lastRRect_ = ReadRect();
                if (ok_) DoShape(qd::Shape::RRect, verb, lastRRect_);
                return ok_;
            case 0x50:
                if (!same) lastOval_ = ReadRect();
                if (ok_) DoShape(qd::Shape::Oval, verb, lastOval_);
                return ok_;
            case 0x60:
                // The angles are stored even when the rectangle is repeated, so they are read in
                // both cases.
                if (!same) lastArc_ = ReadRect();
                {
                    const int start = S16();
                    const int angle = S16();
                    if (ok_) DoShape(qd::Shape::Arc, verb, lastArc_, start, angle);
                }
                return ok_;
            case 0x70: return DoPoly(verb, same);
            case 0x80: return DoRgn(verb, same);
            default: break;
        }
        return false;
    }

    bool DoVersion2Op(int op) {
        switch (op) {
            case 0x12: return DoPixPat(0);
            case 0x13: return DoPixPat(1);
            case 0x14: return DoPixPat(2);
            case 0x15:
            case 0x16: return Skip(2);
            case 0x17:
            case 0x18:
            case 0x19:
            case 0x1C:
            case 0x1E: return true;
            case 0x1A: {
                const RGBColor c = ReadColor();
                RGBForeColor(&c);
                return ok_;
            }
            case 0x1B: {
                const RGBColor c = ReadColor();
                RGBBackColor(&c);
                return ok_;
            }
            case 0x1D:
            case 0x1F: return Skip(6);
            case 0x2C: {
                const int len = U16();
                // The end is fixed before the parts are read, and pos_ is set to it afterwards, so
                // a name shorter than the record or one that does not fit leaves the position
                // right.
                const std::size_t end = pos_ + std::size_t(len);
                if (!Need(std::size_t(len)) || len < 3) return Skip(std::size_t(len));
                const SmallInt oldID = SmallInt(S16());
                const int nameLen = U8();
                if (nameLen <= len - 3) {
                    const std::string name = ReadText(nameLen);
                    SmallInt num = 0;
                    GetFNum(Str255::fromBytes(name), &num);
                    Str255 known;
                    GetFontName(num, known);
                    // GetFNum also answers 0 for a name it does not know, so 0 is accepted only if
                    // font 0 really has that name. Otherwise the number stays unmapped.
                    if (num != 0 || known == Str255::fromBytes(name)) fontMap_[oldID] = num;
                }
                pos_ = end;
                return ok_;
            }
            default: break;
        }
        if ((op >= 0x24 && op <= 0x27) || (op >= 0x2D && op <= 0x2F) || (op >= 0x92 && op <= 0x97) ||
            (op >= 0x9C && op <= 0x9F) ||
            (op >= 0xA2 && op <= 0xAF))
            return SkipWordLength();
        if (op >= 0xB0 && op <= 0xCF) return true;
        if (op >= 0xD0 && op <= 0xFE) return SkipLongLength();
        // The high byte of these opcodes gives the number of data words: 0x0C00 has 12 words, 24
        // bytes.
        if (op >= 0x0100 && op <= 0x7FFF) return Skip(std::size_t(2 * (op >> 8)));
        if (op >= 0x8000 && op <= 0x80FF) return true;
        if (op >= 0x8100) return SkipLongLength();
        return false;
    }

    std::string d_;
    Rect frame_, dst_;
    GrafPort* port_;
    std::size_t pos_ = 0;
    bool ok_ = true;
    bool v2_ = true;
    cairo_region_t* savedClip_ = nullptr;
    long long work_ = 0;
    long long clipRects_ = 0;  // rectangles of the port's clip
    Point origin_{0, 0};
    Point txLoc_{0, 0};
    Point pen_{0, 0};
    Point ovSize_{0, 0};
    Pattern fillPat_ = qd::kBlackPat;
    Rect lastRect_{}, lastRRect_{}, lastOval_{}, lastArc_{};
    std::vector<Point> lastPoly_;
    cairo_region_t* lastRgn_ = nullptr;
    RgnHandle mappedRgn_ = nullptr;
    long long mappedRects_ = 0;
    Point mappedOrigin_{0, 0};
    std::map<SmallInt, SmallInt> fontMap_;

public:
    // The saved clip is not released here, since Play creates and destroys it itself.
    ~Player() {
        if (lastRgn_) cairo_region_destroy(lastRgn_);
        DropMappedRegion();
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
};

// A copy of the port's drawing state, taken before a picture is played and put back after it. It
// owns its copy of the clip until RestoreTo hands that to the port, and can therefore restore
// once. Being the owner, it must not be copied.
struct SavedState {
    Point pnLoc, pnSize;
    SmallInt pnMode;
    Pattern pnPat, bkPat, fillPat;
    PixPat pnPixPat, bkPixPat;
    SmallInt txFont;
    Style txFace;
    SmallInt txMode, txSize;
    RGBColor fg, bg;
    cairo_region_t* clip;

    explicit SavedState(const GrafPort* p)
        : pnLoc(p->pnLoc), pnSize(p->pnSize), pnMode(p->pnMode), pnPat(p->pnPat), bkPat(p->bkPat),
          fillPat(p->fillPat), pnPixPat(p->pnPixPat), bkPixPat(p->bkPixPat), txFont(p->txFont), txFace(p->txFace),
          txMode(p->txMode), txSize(p->txSize), fg(p->rgbFgColor), bg(p->rgbBkColor),
          clip(cairo_region_copy(p->backing->clip)) {}
    void RestoreTo(GrafPort* p) {
        p->pnLoc = pnLoc;
        p->pnSize = pnSize;
        p->pnMode = pnMode;
        p->pnPat = pnPat;
        p->bkPat = bkPat;
        p->fillPat = fillPat;
        p->pnPixPat = pnPixPat;
        p->bkPixPat = bkPixPat;
        p->txFont = txFont;
        p->txFace = txFace;
        p->txMode = txMode;
        p->txSize = txSize;
        p->rgbFgColor = fg;
        p->rgbBkColor = bg;
        cairo_region_destroy(p->backing->clip);
        p->backing->clip = clip;
        // Clearing the pointer keeps the destructor from destroying a region that now belongs to
        // the port.
        clip = nullptr;
    }
    ~SavedState() {
        if (clip) cairo_region_destroy(clip);
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;
};

}  // namespace

// Plays a picture into the current port, scaled from its frame to dstRect, and leaves the port's
// state as it was. The colours for the log entry are taken before the reset below, so they are the
// caller's.
void DrawPicture(PicHandle pic, const Rect* dstRect) {
    if (!pic || !*pic || !dstRect) return;
    const Size size = GetHandleSize(reinterpret_cast<Handle>(pic));
    if (size < 10) return;
    Rect frame;
    QDGetPictureBounds(pic, &frame);
    GrafPort* p = qd::Current();
    if (p->pnVis >= 0 && p->backing->logOps) {
        platform::DrawOp op;
        op.op = "DrawPicture";
        op.rect = *dstRect;
        op.color = p->rgbFgColor;
        op.backColor = p->rgbBkColor;
        p->backing->ops.push_back(op);
    }
    // Must be taken before the calls that follow, which give the port the starting state a
    // Recorder assumes for its player.
    SavedState saved(p);
    PenNormal();
    TextFont(systemFont);
    TextFace(normal);
    TextMode(srcOr);
    RGBForeColor(&qd::kBlack);
    RGBBackColor(&qd::kWhite);
    BackPat(&qd::kWhitePat);
    // The bytes are copied out of the handle, so playing does not depend on the handle staying
    // where it is while drawing allocates others.
    Player player(std::string(reinterpret_cast<const char*>(*pic), std::size_t(size)), frame, *dstRect, p);
    player.Play();
    saved.RestoreTo(p);
}

namespace platform {
// The bytes are not examined. Fewer than ten still give a handle, which DrawPicture then ignores.
PicHandle PictureFromBytes(std::string_view bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    if (!h) return nullptr;
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    return TypedHandle<Picture>(h);
}

std::string PictureBytes(PicHandle pic) {
    if (!pic || !*pic) return {};
    return std::string(reinterpret_cast<const char*>(*pic), std::size_t(GetHandleSize(reinterpret_cast<Handle>(pic))));
}

// Plays the picture into a temporary port that logs its operations. DrawPicture works on the
// current port, so the port is switched and switched back, and the log is copied out before the
// temporary port is disposed of. Without a rectangle the picture's own frame is used.
std::vector<DrawOp> ListPictureOps(PicHandle pic, const Rect* dst) {
    Rect frame;
    QDGetPictureBounds(pic, &frame);
    const Rect target = dst ? *dst : frame;
    GrafPtr old;
    GetPort(&old);
    GrafPtr port = NewRecordingPort(target);
    SetDrawOpLogging(port, true);
    SetPort(port);
    DrawPicture(pic, &target);
    std::vector<DrawOp> ops = DrawOps(port);
    SetPort(old);
    DisposePort(port);
    return ops;
}

namespace {
// The picture drawn at its frame's size on white into a new offscreen port
// (the caller disposes of it); nullptr for an empty frame or one larger than
// kPictureMaxPNGSide.
GrafPtr DrawnPicture(PicHandle pic) {
    if (!pic) return nullptr;
    Rect frame;
    QDGetPictureBounds(pic, &frame);
    if (EmptyRect(&frame)) return nullptr;
    const long width = long(frame.right) - frame.left, height = long(frame.bottom) - frame.top;
    if (width > kPictureMaxPNGSide || height > kPictureMaxPNGSide) return nullptr;
    // Moves the frame to the origin without changing its size: a frame from 100 to 300 is drawn
    // from 0 to 200 at scale 1. The size limit has been checked before the casts to SmallInt.
    const Rect bounds{0, 0, SmallInt(height), SmallInt(width)};
    GrafPtr old;
    GetPort(&old);
    GrafPtr port = NewOffscreenPort(bounds);
    SetPort(port);
    DrawPicture(pic, &bounds);
    SetPort(old);
    return port;
}

// The read position of cairo's PNG reader. The bytes are viewed, not copied, so they must outlive
// the decoding.
struct PngSource {
    std::string_view bytes;
    std::size_t at = 0;
};

cairo_status_t ReadPngSource(void* closure, unsigned char* out, unsigned int length) {
    auto* source = static_cast<PngSource*>(closure);
    // `at` does not pass the size, so the subtraction cannot wrap. Cairo expects the full length
    // asked for, so a shorter rest is an error rather than a partial read.
    if (source->bytes.size() - source->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, source->bytes.data() + source->at, length);
    source->at += length;
    return CAIRO_STATUS_SUCCESS;
}
}  // namespace

// Gives paramErr when there is nothing to draw or the frame is too large, and otherwise the result
// of writing the file. The temporary port is disposed of in both outcomes of the write.
OSErr WritePicturePNG(PicHandle pic, const std::string& linuxPath) {
    GrafPtr port = DrawnPicture(pic);
    if (!port) return paramErr;
    const OSErr err = WritePortPNG(port, linuxPath);
    DisposePort(port);
    return err;
}

// An empty string stands for a picture that could not be drawn, in the cases listed at
// DrawnPicture.
std::string PicturePNGBytes(PicHandle pic) {
    GrafPtr port = DrawnPicture(pic);
    if (!port) return "";
    std::string png = PortPNGBytes(port);
    DisposePort(port);
    return png;
}

PicHandle PictureFromPNGBytes(std::string_view png) {
    // The size from the header first: nothing larger than a picture can hold is decoded.
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    // A PNG has an eight-byte signature, a four-byte chunk length and the chunk name at offset 12.
    // Width and height follow at 16 and 20, so 24 bytes are needed before they can be read.
    if (png.size() < 24 || png.substr(0, 8) != std::string_view(kSignature, 8) || png.substr(12, 4) != "IHDR")
        return nullptr;
    auto be32 = [&](std::size_t at) {
        return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
               uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
    };
    const uint32_t width = be32(16), height = be32(20);
    if (width == 0 || height == 0 || width > uint32_t(kPictureMaxPNGSide) || height > uint32_t(kPictureMaxPNGSide))
        return nullptr;
    PngSource source{png};
    cairo_surface_t* image = cairo_image_surface_create_from_png_stream(ReadPngSource, &source);
    // A failed decode still returns a surface, which carries the error and has to be destroyed as
    // well. The decoded size must equal the header's, as the ports below are made from the
    // header's numbers.
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(image) != int(width) ||
        cairo_image_surface_get_height(image) != int(height)) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    const Rect bounds{0, 0, SmallInt(height), SmallInt(width)};
    // The image over white in a port of its own, copied into a picture.
    GrafPtr pixels = NewOffscreenPort(bounds);
    cairo_t* cr = cairo_create(PortSurface(pixels));
    // Painting white first turns transparent parts of the image white, so the recorded picture
    // needs no mask for them.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    cairo_surface_mark_dirty(PortSurface(pixels));
    GrafPtr old;
    GetPort(&old);
    GrafPtr recorder = NewOffscreenPort(bounds);
    // OpenPicture records the current port, so the recording port has to be current before it.
    // CopyBits then goes to that port and ends up in the picture, while `pixels` serves as the
    // source.
    SetPort(recorder);
    PicHandle pic = OpenPicture(&bounds);
    if (pic) {
        CopyBits(GetPortBitMapForCopyBits(pixels), GetPortBitMapForCopyBits(recorder), &bounds, &bounds, srcCopy,
                 nullptr);
        ClosePicture();
    }
    // The old port is made current again before the two temporary ones are disposed of. If the
    // recording could not start, pic is null and is returned as such.
    SetPort(old);
    DisposePort(recorder);
    DisposePort(pixels);
    return pic;
}
}  // namespace platform
