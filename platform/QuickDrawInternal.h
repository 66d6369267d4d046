// Internals shared by the drawing layer's sources (QuickDraw*.cpp, Fonts.cpp,
// Pictures.cpp). Not for use outside platform/.
#pragma once

#include <cairo.h>

#include <array>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Pictures.h"
#include "platform/QuickDraw.h"

namespace platform {
namespace qd {
struct ShapeArgs;
struct BitsSource;
}
namespace pict {
// The picture being recorded in a port, and what each drawing call adds to it.
struct Recorder;
void DeleteRecorder(Recorder* r);
void RecordShape(GrafPort* port, const qd::ShapeArgs& s);
void RecordLine(GrafPort* port, Point from, Point to);
void RecordText(GrafPort* port, Point loc, std::string_view macRoman);
void RecordOrigin(GrafPort* port, SmallInt dh, SmallInt dv);
// CopyBits of `from` of the source into `to` of the port (both already cut
// to the source's bounds), mask in the port's coordinates or nil.
void RecordBits(GrafPort* port, const qd::BitsSource& src, const Rect& from, const Rect& to, SmallInt mode,
                RgnHandle mask);
}  // namespace pict

struct PortBacking {
    cairo_surface_t* surface = nullptr;  // the port's own image, or nullptr
    cairo_t* cr = nullptr;               // what it draws through, or nullptr
    cairo_matrix_t base{};               // cr's transformation when the port was made
    // What cr can draw on (its surface, inside any clip it came with), in
    // the coordinates of base: a clip that holds all of it need not be set.
    double reachLeft = 0, reachTop = 0, reachRight = 0, reachBottom = 0;
    bool smooth = false;                 // antialiased shapes (vector surfaces)
    bool onScreen = false;               // a window's port: what it draws may show on the screen
    bool logOps = platform::DrawOpLoggingByDefault();
    cairo_region_t* clip = nullptr;      // local coordinates
    cairo_region_t* vis = nullptr;       // local coordinates
    std::vector<DrawOp> ops;
    pict::Recorder* recorder = nullptr;  // picture being recorded
    bool rgnOpen = false;                // OpenRgn in progress
    cairo_region_t* openRgn = nullptr;
    PolyHandle openPoly = nullptr;       // OpenPoly in progress
    std::vector<Point> polyPoints;
    // A page's port (JoinTextRuns): plain text runs drawn one after another
    // in one font, colour and place, each wholly inside the clip, wait here
    // and go to cr as one run when something else is drawn, cr is handed
    // out or the port goes (qd::DrawPendingText). A document then holds one
    // operation for them instead of one for each run.
    bool joinText = false;
    struct PendingText {
        cairo_font_face_t* face = nullptr;  // a reference while glyphs wait
        SmallInt size = 0;
        double sx = 1.0;
        RGBColor ink{};
        SmallInt left = 0, top = 0;  // the port's corner (portRect) when they were drawn
        std::vector<cairo_glyph_t> glyphs;
    } pendingText;

    PortBacking() = default;
    PortBacking(const PortBacking&) = delete;
    PortBacking& operator=(const PortBacking&) = delete;
    ~PortBacking();
};

namespace qd {
// Draws the text runs a page's port keeps waiting (PortBacking::joinText).
void DrawPendingText(PortBacking& b);
// While a document's pages are written by another thread, the fonts drawn
// with are kept alive until that thread is done: the writer uses a page's
// fonts while the next page is drawn, and the font library cannot let a
// font go on one thread while another thread uses it. KeepFontsDrawn(true)
// starts keeping them, KeepFontsDrawn(false) lets them go (only once no other
// thread draws); HoldFontOf keeps the font cr is about to draw with.
void KeepFontsDrawn(bool on);
void HoldFontOf(cairo_t* cr);
// The font library's caches are shared by every thread, and its own locks
// are not always taken in one order: text drawn on this thread and a page
// written by the document's writer take turns, so that neither waits for a
// font the other holds while holding one itself.
std::recursive_mutex& FontLibraryTurn();
// Notes that drawing into the port touched local rectangle r (nothing for ports not on the screen).
void NoteDrawn(const GrafPort* p, Rect r);
constexpr Pattern kWhitePat{{0, 0, 0, 0, 0, 0, 0, 0}};
constexpr Pattern kBlackPat{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
constexpr Pattern kGrayPat{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
constexpr Pattern kLightGrayPat{{0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}};
constexpr Pattern kDarkGrayPat{{0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}};
constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
// The system's character for the Command key (as in "Find \x11F"): no font
// file has it at that code, so text gives it a width of its own and draws
// its four loops round a square.
constexpr uint8_t kCommandKeyChar = 0x11;
inline long CommandKeyAdvance(int size) { return (long(size) * 11 + 6) / 12 + 1; }

enum class Shape { Rect, RRect, Oval, Arc, Poly, Rgn };
enum class Verb { Frame = 0, Paint = 1, Erase = 2, Invert = 3, Fill = 4 };

struct ShapeArgs {
    Shape shape = Shape::Rect;
    Verb verb = Verb::Frame;
    Rect r{};
    SmallInt a = 0;  // oval width / start angle
    SmallInt b = 0;  // oval height / arc angle
    PolyHandle poly = nullptr;
    RgnHandle rgn = nullptr;
    Pattern pat{};  // the fill pattern (Verb::Fill)
};

GrafPort* Current();
bool SamePattern(const Pattern& a, const Pattern& b);
bool SameColor(const RGBColor& a, const RGBColor& b);

// The drawing entry points every call goes through: the open picture records
// it, an open region or polygon takes it, and unless the pen is hidden it is
// drawn and listed.
void DrawShape(const ShapeArgs& s);
void DrawLineTo(Point to);
void DrawTextRun(std::string_view macRoman);

// Regions as cairo regions (pixel sets) and back; RegionOf never returns null.
cairo_region_t* RegionOf(RgnHandle rgn);
void SetRegion(RgnHandle rgn, const cairo_region_t* region);
cairo_region_t* OvalRegion(const Rect& r);
cairo_region_t* RoundRectRegion(const Rect& r, int ovalWidth, int ovalHeight);
cairo_region_t* InsetRegion(const cairo_region_t* region, int dh, int dv);
// The stored scan-line form (host order words after size and bbox) of a region.
std::vector<int16_t> EncodeRegion(const cairo_region_t* region, Rect* bbox);
// The most rectangles a region in the stored form may decode to. The stored
// form is at most 32 KB, and the program's regions (clips, ovals, polygons,
// window areas) have at most one or two rectangles per scan line; but its
// inversion points can describe far more, so a damaged or hostile region
// could otherwise ask for gigabytes.
constexpr std::size_t kMaxRegionRects = 65536;
// Builds a region from scan-line words (after size and bbox); false when
// malformed or larger than kMaxRegionRects (out then holds what was decoded
// before the point of refusal).
bool DecodeRegion(const int16_t* words, std::size_t count, const Rect& bbox, cairo_region_t* out);
Rect ClampRect(long left, long top, long right, long bottom);

// ---- Bitmaps and pixel maps (QuickDrawBits.cpp) ----
// What a CopyBits source is, read from its BitMap.
struct BitsSource {
    enum class Kind { Bits1, Indexed, Direct16, Direct32, Port };
    Kind kind = Kind::Bits1;
    const uint8_t* base = nullptr;  // rows (all but Port)
    long rowBytes = 0;
    Rect bounds{};                  // Port: the port's portRect
    int depth = 1;                  // bits a pixel (Port: 32)
    bool alpha = false;             // Direct32 with cmpCount 4, Port
    std::vector<RGBColor> colors;   // Indexed: the colour of each index (1 << depth of them)
    GrafPort* port = nullptr;       // Port
};
// Reads a BitMap (a port's, a bitmap or a pixel map); false when it is
// nothing CopyBits can copy from.
bool ReadBitsSource(const BitMap* bits, BitsSource& out);
// Cuts `from` to the source's bounds and `to` in proportion; false when
// nothing is left of either.
bool FitBitsSource(const BitsSource& src, Rect& from, Rect& to);
// The raw value of the pixel (x, y) in the source's coordinates (inside its
// bounds): the bit or index, the 16-bit word, or the 32-bit x r g b (Port:
// alpha r g b, not premultiplied).
uint32_t BitsPixel(const BitsSource& src, int x, int y);
// The area `from` (inside the bounds) as a premultiplied ARGB32 image of its
// size, ready to be painted with the operator *oper. A 1-bit source is drawn
// in fg and bg as `mode` says. Nil for a port without pixels of its own and
// for an area too large for an image.
cairo_surface_t* BitsImage(const BitsSource& src, const Rect& from, SmallInt mode, const RGBColor& fg,
                           const RGBColor& bg, cairo_operator_t* oper);
// The platform's standard colour of an index at a pixel depth of 1, 2, 4 or 8.
RGBColor StandardColor(int depth, uint32_t index);
}  // namespace qd

namespace fonts {
// The real font that draws a font number in a face.
struct StyledFont {
    cairo_font_face_t* face = nullptr;  // nullptr when no font could be loaded
    std::array<uint32_t, 256> glyphs{};  // glyph index of each MacRoman character
};
const StyledFont& Styled(SmallInt fontNum, uint8_t face);
SmallInt EffectiveSize(SmallInt size);
// The name the program knows the font by ("Helvetica"; "Geneva" for 1).
std::string NameOf(SmallInt fontNum);
}  // namespace fonts
}  // namespace platform
