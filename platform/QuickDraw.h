// The drawing model: graphics ports with their own coordinates, origin and
// clip; a pen with position, size, mode and pattern; foreground and
// background colours; rectangles, round rectangles, ovals, arcs, polygons and
// regions, each framed, painted, erased, inverted or filled; text in a font,
// size and face; offscreen ports; bitmaps and pixel maps in memory, copied
// into ports by CopyBits. Drawing is done with cairo.
//
// Coordinates are integers. The pixel (h, v) covers [h, h+1) x [v, v+1), so a
// rectangle covers the pixels inside its edges and a framed rectangle draws
// inside them. The pen hangs below and to the right of its position. Text is
// drawn with its baseline at the pen's v and moves the pen right by its width.
//
// A port can keep a list of what was drawn in it (platform::DrawOps, when
// asked for), so that layouts can be checked without looking at pixels.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Fonts.h"
#include "MacTypes.h"
#include "Memory.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

// ---------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------

// An 8 x 8 one-bit pattern, one byte per row, the most significant bit at the left.
struct Pattern {
    uint8_t pat[8];
};
using PatPtr = Pattern*;
using PatHandle = Pattern**;

using Bits16 = SmallInt[16];
struct Cursor {
    Bits16 data;
    Bits16 mask;
    Point hotSpot;
};
using CursPtr = Cursor*;
using CursHandle = Cursor**;

#pragma pack(push, 2)
// A region: its size in bytes and bounding box, followed (unless it is a
// rectangle or empty, size 10) by its scan lines: for each line where the
// region changes, v then the h positions where it changes, ended by 0x7FFF;
// the whole data ends with 0x7FFF. In memory in host order.
struct Region {
    SmallInt rgnSize;
    Rect rgnBBox;
};
// A polygon: size in bytes, bounding box, then its points.
struct Polygon {
    SmallInt polySize;
    Rect polyBBox;
    Point polyPoints[1];
};
struct PenState {
    Point pnLoc;
    Point pnSize;
    SmallInt pnMode;
    Pattern pnPat;
};
#pragma pack(pop)
static_assert(sizeof(Region) == 10 && sizeof(Polygon) == 14);

using RgnPtr = Region*;
using RgnHandle = Region**;
using PolyPtr = Polygon*;
using PolyHandle = Polygon**;

struct Picture;  // Pictures.h
using PicPtr = Picture*;
using PicHandle = Picture**;

// A pixel pattern: an 8 x 8 pattern drawn in one RGB colour (MakeRGBPat) or
// the plain pattern it was made from.
struct PixPat {
    SmallInt patType;  // 0 plain, 2 RGB
    Pattern pat1Data;
    RGBColor rgb;
};
using PixPatPtr = PixPat*;
using PixPatHandle = PixPat**;

// Text faces.
using Style = uint8_t;
using StyleParameter = SmallInt;
enum : Style {
    normal = 0,
    bold = 1,
    italic = 2,
    underline = 4,
    outline = 8,
    shadow = 16,
    condense = 32,
    extend = 64,
};

// Transfer modes of the pen, of text and of CopyBits.
enum : SmallInt {
    srcCopy = 0,
    srcOr = 1,
    srcXor = 2,
    srcBic = 3,
    notSrcCopy = 4,
    notSrcOr = 5,
    notSrcXor = 6,
    notSrcBic = 7,
    patCopy = 8,
    patOr = 9,
    patXor = 10,
    patBic = 11,
    notPatCopy = 12,
    notPatOr = 13,
    notPatXor = 14,
    notPatBic = 15,
    grayishTextOr = 49,  // text drawn dimmed, half way to the background colour
    hilite = 50,         // pen: swaps the background colour and the highlight colour under the shape
};

// The system's highlight colour (selections drawn in the hilite mode).
void LMGetHiliteRGB(RGBColor* color);

// The classic eight colours (ForeColor, BackColor).
enum : LongInt {
    blackColor = 33,
    whiteColor = 30,
    redColor = 205,
    greenColor = 341,
    blueColor = 409,
    cyanColor = 273,
    magentaColor = 137,
    yellowColor = 69,
};

struct GrafPort;
using GrafPtr = GrafPort*;
using CGrafPtr = GrafPort*;
using GWorldPtr = GrafPort*;
struct GDevice;
using GDHandle = GDevice**;

// What CopyBits copies from and to. A BitMap is one of three things:
//  - a port's pixels: `port` set, rowBytes 0 (GetPortBitMapForCopyBits; a
//    port's portBits). Only a port can be copied into.
//  - a bitmap in memory, the classic way: baseAddr, rowBytes (bit 15 clear),
//    bounds; one bit a pixel, rows from the top, each rowBytes long, the most
//    significant bit at the left; 1 is black and 0 white, drawn in the
//    destination port's foreground and background colours. The rows are the
//    caller's memory (rowBytes x the height of bounds bytes at baseAddr).
//  - a pixel map (PixMap below) passed as `(const BitMap*)*pixMapHandle`: bit
//    15 of rowBytes tells it from a bitmap, the fields before it are shared.
struct BitMap {
    Ptr baseAddr = nullptr;
    SmallInt rowBytes = 0;
    Rect bounds{};
    GrafPort* port = nullptr;
};
using BitMapPtr = BitMap*;
using BitMapHandle = BitMap**;

#pragma pack(push, 2)
// A colour table: entries of an index (`value`) and its colour. With bit 15
// of ctFlags set the entries are in index order and `value` is ignored.
// ctSize is the number of entries less one.
struct ColorSpec {
    SmallInt value;
    RGBColor rgb;
};
struct ColorTable {
    LongInt ctSeed;
    SmallInt ctFlags;
    SmallInt ctSize;
    ColorSpec ctTable[1];
};
#pragma pack(pop)
static_assert(sizeof(ColorSpec) == 8 && sizeof(ColorTable) == 16);
using CTabPtr = ColorTable*;
using CTabHandle = ColorTable**;

// A pixel map: rows of pixels in memory, rowBytes long (bit 15 set: it marks
// a pixel map; rowBytes & 0x3FFF is the length), from the top, pixels in
// big-endian order:
//   pixelSize 1, 2, 4, 8: indexes into pmTable (pixelType 0), the most
//     significant bits at the left; a missing table or index takes the
//     platform's standard colours of that depth (1 bit: 0 white, 1 black);
//   pixelSize 16: one word a pixel, x rrrrr ggggg bbbbb (pixelType 16);
//   pixelSize 32: four bytes a pixel, x r g b, where x is the pixel's alpha
//     (0 transparent, 255 opaque) when cmpCount is 4 and unused when it is 3
//     (pixelType 16).
// packType, packSize, hRes, vRes and pmVersion are kept for those who read
// them; CopyBits ignores them.
struct PixMap {
    Ptr baseAddr = nullptr;
    SmallInt rowBytes = SmallInt(0x8000);
    Rect bounds{};
    SmallInt pmVersion = 0;
    SmallInt packType = 0;
    LongInt packSize = 0;
    LongInt hRes = 72 << 16;
    LongInt vRes = 72 << 16;
    SmallInt pixelType = 0;
    SmallInt pixelSize = 1;
    SmallInt cmpCount = 1;
    SmallInt cmpSize = 1;
    CTabHandle pmTable = nullptr;
};
using PixMapPtr = PixMap*;
using PixMapHandle = PixMap**;

namespace platform {
struct PortBacking;

// One drawing call as a port saw it, in the port's local coordinates.
struct DrawOp {
    // "FrameRect", "PaintRect", "EraseRect", "InvertRect", "FillRect", the
    // same for Oval, RoundRect, Arc, Poly and Rgn, "Line", "Text",
    // "DrawPicture", "CopyBits", "ScrollRect".
    std::string op;
    Rect rect{};         // shapes: the rectangle (bounding box for polygons and regions);
                         // text: from the pen's h and baseline-ascent to h+width and baseline+descent
    Point from{};        // lines: start; text: the pen before (baseline start)
    Point to{};          // lines: end; text: the pen after
    SmallInt a = 0;      // round rects: oval width; arcs: start angle
    SmallInt b = 0;      // round rects: oval height; arcs: arc angle
    std::vector<Point> points;  // polygons
    std::string text;    // text, UTF-8
    std::string font;    // font name as the program chose it ("Helvetica")
    SmallInt fontNum = 0;
    SmallInt size = 0;   // the size drawn (12 when the port's size is 0)
    Style face = 0;
    SmallInt mode = 0;   // pen mode for shapes and lines, text mode for text
    Pattern pattern{};   // the pattern used (pen, fill or background pattern)
    RGBColor color{};    // foreground colour
    RGBColor backColor{};
};
}  // namespace platform

// A graphics port. Its drawing state is public so that the window and
// printing layers built on it can read it; the program uses the calls below.
//
// Ports are made in one of three ways:
//  - GrafPort(bounds): pixels of its own (an ARGB32 image, white at first);
//    local coordinates are `bounds`, so its top-left pixel is (bounds.left, bounds.top).
//  - GrafPort(bounds, GrafPort::RecordOnly{}): no pixels; it measures text and
//    lists its drawing calls (invisible drawing ports, tests).
//  - GrafPort(cr, portRect): draws through a cairo context of the caller, for
//    instance over a PDF page. The context's transformation at the time of the
//    call is the base: local point (portRect.left, portRect.top) lands on the
//    context's user-space origin, one local unit per user-space unit. (A page
//    whose paper rectangle is (-18,-18,774,594) on a 612 x 792 PDF surface is
//    GrafPort(cr, Rect{-18, -18, 774, 594}) with cr untransformed: local (0,0)
//    is then 18 points in from the paper's corner.) The port takes a reference
//    to cr; the caller ends pages (cairo_show_page) and finishes the surface;
//    the same port can go on drawing on the next page. Shapes are drawn
//    pixel-exact on image surfaces and antialiased on vector surfaces.
//    WritePortPNG works when the context's target is an image surface.
struct GrafPort {
    // The clip (wide open at first) and the visible region (the whole port at
    // first) are kept inside; GetClip/SetClip, GetPortVisibleRegion and
    // SetPortVisibleRegion read and set them, in local coordinates.
    Rect portRect;           // local coordinates of the port's area; SetOrigin moves it
    Point pnLoc;
    Point pnSize;
    SmallInt pnMode;
    Pattern pnPat;
    SmallInt pnVis;          // drawing shows while 0 or more (HidePen, ShowPen)
    SmallInt txFont;
    Style txFace;
    SmallInt txMode;
    SmallInt txSize;
    RGBColor rgbFgColor;
    RGBColor rgbBkColor;
    Pattern bkPat;
    Pattern fillPat;
    PixPat pnPixPat;         // patType 0 when the pen uses pnPat
    PixPat bkPixPat;         // patType 0 when erasing uses bkPat
    Point globalOrigin;      // where the port's top-left pixel is on the screen (windows set it)
    BitMap portBits;

    struct RecordOnly {};

    explicit GrafPort(const Rect& bounds);
    GrafPort(const Rect& bounds, RecordOnly);
    GrafPort(cairo_t* cr, const Rect& portRect);
    virtual ~GrafPort();
    GrafPort(const GrafPort&) = delete;
    GrafPort& operator=(const GrafPort&) = delete;

    std::unique_ptr<platform::PortBacking> backing;  // drawing surface, op list, recorders
};

// ---------------------------------------------------------------------------
// Ports
// ---------------------------------------------------------------------------
// There is always a current port: until one is set, an invisible port of
// 1024 x 768 that draws nothing and keeps no list.
void GetPort(GrafPtr* port);
void SetPort(GrafPtr port);
GrafPtr GetQDGlobalsThePort();
// Moves the port's local coordinates so that its top-left is (h, v). The clip
// region keeps its local coordinates (so it moves on the pixels), as does the
// pen; the visible region stays on the same pixels.
void SetOrigin(SmallInt h, SmallInt v);
Rect* GetPortBounds(CGrafPtr port, Rect* rect);
void ClipRect(const Rect* r);
void GetClip(RgnHandle rgn);   // copies the clip into rgn
void SetClip(RgnHandle rgn);   // copies rgn into the clip
RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle rgn);
RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle rgn);
void SetPortVisibleRegion(CGrafPtr port, RgnHandle rgn);
void LocalToGlobal(Point* pt);
void GlobalToLocal(Point* pt);
// Offscreen ports (pixel depth, colour table, device and flags are accepted and ignored).
OSErr NewGWorld(GWorldPtr* offscreenGWorld, SmallInt pixelDepth, const Rect* boundsRect, void* cTable = nullptr,
                GDHandle aGDevice = nullptr, LongInt flags = 0);
void DisposeGWorld(GWorldPtr offscreenWorld);
void GetGWorld(CGrafPtr* port, GDHandle* gdh);
void SetGWorld(CGrafPtr port, GDHandle gdh);
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);
// Copies pixels from a port, a bitmap or a pixel map (see BitMap) into a
// port, scaled from srcRect (in the source's coordinates) to dstRect (in the
// destination port's), within the destination's clip and maskRgn (nil: no
// mask; in the destination's coordinates). The part of srcRect outside the
// source's bounds (a port: its portRect) is not copied, and dstRect shrinks
// in proportion. Modes: for a bitmap, srcCopy paints its 1 bits in the
// foreground colour and its 0 bits in the background colour, srcOr paints
// only the 1 bits, srcXor inverts the destination under them, srcBic paints
// them in the background colour, and the notSrc modes do the same with the
// bits inverted; for ports and pixel maps, srcCopy paints the source (its
// transparent pixels leave the destination), srcXor inverts where the source
// is light, srcOr/srcBic darken/lighten by the source. The destination lists
// "CopyBits" (rect = the destination rectangle, mode) while its pen shows;
// a port that records a picture records the source pixels (Pictures.h) and,
// its pen being hidden, shows nothing.
void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, SmallInt mode,
              RgnHandle maskRgn);
// A new pixel map with no pixels and no colour table (pixelSize 1, bounds
// empty); DisposePixMap frees it, its colour table and, for a pixel map made
// by NewPixMapFromBytes, its pixels.
PixMapHandle NewPixMap();
void DisposePixMap(PixMapHandle pm);
// Moves the pixels inside r by (dh, dv), erases what was uncovered and gives
// it in updateRgn (which may be nil).
void ScrollRect(const Rect* r, SmallInt dh, SmallInt dv, RgnHandle updateRgn);

// ---------------------------------------------------------------------------
// Pen, patterns and colours
// ---------------------------------------------------------------------------
void MoveTo(SmallInt h, SmallInt v);
void Move(SmallInt dh, SmallInt dv);
void LineTo(SmallInt h, SmallInt v);
void Line(SmallInt dh, SmallInt dv);
void GetPen(Point* pt);
void PenSize(SmallInt width, SmallInt height);
void PenMode(SmallInt mode);
void PenPat(const Pattern* pat);
void PenPixPat(PixPatHandle pp);
void BackPat(const Pattern* pat);
void BackPixPat(PixPatHandle pp);
// Pen size 1 x 1, mode patCopy, black pattern (the position stays).
void PenNormal();
void HidePen();
void ShowPen();
void GetPenState(PenState* state);
void SetPenState(const PenState* state);
PixPatHandle NewPixPat();
void DisposePixPat(PixPatHandle pp);
// Makes pp a pattern that paints in the colour rgb.
void MakeRGBPat(PixPatHandle pp, const RGBColor* rgb);

void RGBForeColor(const RGBColor* color);
void RGBBackColor(const RGBColor* color);
void GetForeColor(RGBColor* color);
void GetBackColor(RGBColor* color);
void ForeColor(LongInt color);  // one of the eight classic colours
void BackColor(LongInt color);

// The standard patterns.
Pattern* GetQDGlobalsWhite(Pattern* pat);
Pattern* GetQDGlobalsBlack(Pattern* pat);
Pattern* GetQDGlobalsGray(Pattern* pat);
Pattern* GetQDGlobalsLightGray(Pattern* pat);
Pattern* GetQDGlobalsDarkGray(Pattern* pat);
Cursor* GetQDGlobalsArrow(Cursor* arrow);

// The cursor has no picture here; the calls keep its state for those who ask
// (CurrentCursor below), and the live front end shows it as its pointer.
void InitCursor();
void SetCursor(const Cursor* crsr);
void HideCursor();
void ShowCursor();
void ObscureCursor();
// The cursor of resource 'CURS' cursorID (through the resource chain: 68
// bytes, 16 rows of image, 16 of mask, the hot spot v, h; big-endian) as a
// new handle in host order that the caller owns (DisposeHandle); nil when
// there is no such resource or it is short.
CursHandle GetCursor(SmallInt cursorID);
namespace platform {
// The cursor last set (the arrow after InitCursor), and whether it is hidden.
const Cursor& CurrentCursor();
bool CursorHidden();
// Counts every change of the cursor (SetCursor of another cursor, InitCursor,
// HideCursor, ShowCursor), so that a front end can tell whether the pointer
// may have changed since it looked.
uint64_t CursorGeneration();
}  // namespace platform

// ---------------------------------------------------------------------------
// Points and rectangles
// ---------------------------------------------------------------------------
void SetPt(Point* pt, SmallInt h, SmallInt v);
bool EqualPt(Point a, Point b);
void AddPt(Point src, Point* dst);
void SubPt(Point src, Point* dst);
void SetRect(Rect* r, SmallInt left, SmallInt top, SmallInt right, SmallInt bottom);
void OffsetRect(Rect* r, SmallInt dh, SmallInt dv);
// Moves each side in by dh/dv (out when negative); a rectangle that becomes empty is set to (0,0,0,0).
void InsetRect(Rect* r, SmallInt dh, SmallInt dv);
// The intersection; false (and dst set to (0,0,0,0)) when it is empty.
bool SectRect(const Rect* a, const Rect* b, Rect* dst);
void UnionRect(const Rect* a, const Rect* b, Rect* dst);
bool PtInRect(Point pt, const Rect* r);
bool EqualRect(const Rect* a, const Rect* b);
bool EmptyRect(const Rect* r);
void Pt2Rect(Point a, Point b, Rect* dst);

// ---------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------
void FrameRect(const Rect* r);
void PaintRect(const Rect* r);
void EraseRect(const Rect* r);
void InvertRect(const Rect* r);
void FillRect(const Rect* r, const Pattern* pat);

void FrameOval(const Rect* r);
void PaintOval(const Rect* r);
void EraseOval(const Rect* r);
void InvertOval(const Rect* r);
void FillOval(const Rect* r, const Pattern* pat);

void FrameRoundRect(const Rect* r, SmallInt ovalWidth, SmallInt ovalHeight);
void PaintRoundRect(const Rect* r, SmallInt ovalWidth, SmallInt ovalHeight);
void EraseRoundRect(const Rect* r, SmallInt ovalWidth, SmallInt ovalHeight);
void InvertRoundRect(const Rect* r, SmallInt ovalWidth, SmallInt ovalHeight);
void FillRoundRect(const Rect* r, SmallInt ovalWidth, SmallInt ovalHeight, const Pattern* pat);

// Angles in degrees, 0 at the top, clockwise, measured against the rectangle
// (45 points at its top-right corner); a negative arc angle goes anticlockwise.
void FrameArc(const Rect* r, SmallInt startAngle, SmallInt arcAngle);
void PaintArc(const Rect* r, SmallInt startAngle, SmallInt arcAngle);
void EraseArc(const Rect* r, SmallInt startAngle, SmallInt arcAngle);
void InvertArc(const Rect* r, SmallInt startAngle, SmallInt arcAngle);
void FillArc(const Rect* r, SmallInt startAngle, SmallInt arcAngle, const Pattern* pat);

// Polygons: OpenPoly, then MoveTo/LineTo give the points, ClosePoly ends it.
PolyHandle OpenPoly();
void ClosePoly();
void KillPoly(PolyHandle poly);
void OffsetPoly(PolyHandle poly, SmallInt dh, SmallInt dv);
void FramePoly(PolyHandle poly);
void PaintPoly(PolyHandle poly);
void ErasePoly(PolyHandle poly);
void InvertPoly(PolyHandle poly);
void FillPoly(PolyHandle poly, const Pattern* pat);

// ---------------------------------------------------------------------------
// Regions
// ---------------------------------------------------------------------------
RgnHandle NewRgn();
void DisposeRgn(RgnHandle rgn);
void CopyRgn(RgnHandle src, RgnHandle dst);
void SetEmptyRgn(RgnHandle rgn);
void SetRectRgn(RgnHandle rgn, SmallInt left, SmallInt top, SmallInt right, SmallInt bottom);
void RectRgn(RgnHandle rgn, const Rect* r);
// Between OpenRgn and CloseRgn the rectangles, ovals, round rectangles,
// polygons, regions and arcs (their rectangles) drawn make up the region, as
// the union of their areas; lines are not taken. Nothing is drawn meanwhile.
void OpenRgn();
void CloseRgn(RgnHandle dst);
void OffsetRgn(RgnHandle rgn, SmallInt dh, SmallInt dv);
void InsetRgn(RgnHandle rgn, SmallInt dh, SmallInt dv);
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
bool PtInRgn(Point pt, RgnHandle rgn);
bool RectInRgn(const Rect* r, RgnHandle rgn);  // true when they share a pixel
bool EqualRgn(RgnHandle a, RgnHandle b);
bool EmptyRgn(RgnHandle rgn);
Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds);
void FrameRgn(RgnHandle rgn);
void PaintRgn(RgnHandle rgn);
void EraseRgn(RgnHandle rgn);
void InvertRgn(RgnHandle rgn);
void FillRgn(RgnHandle rgn, const Pattern* pat);

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------
// Font numbers and names are in Fonts.h. Size 0 means 12 point.
void TextFont(SmallInt font);
void TextFace(StyleParameter face);
void TextMode(SmallInt mode);
void TextSize(SmallInt size);
// Text is MacRoman; its width is the sum of the characters' widths (Fonts.h).
void DrawChar(SmallInt ch);
void DrawString(const Str255& s);
void DrawText(const void* textBuf, SmallInt firstByte, SmallInt byteCount);
SmallInt CharWidth(SmallInt ch);
SmallInt StringWidth(const Str255& s);
SmallInt TextWidth(const void* textBuf, SmallInt firstByte, SmallInt byteCount);
void GetFontInfo(FontInfo* info);

namespace platform {
// The widest and tallest bitmap or pixel map the layer builds from bytes or
// plays from a picture: the widest row of 32-bit pixels the stored form of a
// pixel map can describe (its row length has 14 bits).
constexpr int kMaxBitsSide = 4095;
// Bitmaps and pixel maps built from bytes, which are copied: the result owns
// its rows (baseAddr points to them) until DisposeBitMap / DisposePixMap.
// rowBytes 0 takes the shortest even length that holds a row; a longer one is
// kept. The bytes hold the rows from the top (at least rowBytes x height;
// more are ignored). colors are the pixel map's table for indexes 0, 1, ...
// (pixel sizes 1 to 8; none: the standard colours). Nil when the bounds are
// empty or wider or taller than kMaxBitsSide, the pixel size is not 1, 2, 4,
// 8, 16 or 32, rowBytes is too short for a row or longer than 0x3FFF, there
// are fewer bytes than the rows need, or more colours than the pixel size has.
// A 32-bit pixel map from bytes is opaque (cmpCount 3) unless withAlpha.
BitMapHandle NewBitMapFromBytes(const Rect& bounds, std::string_view bits, SmallInt rowBytes = 0);
void DisposeBitMap(BitMapHandle bm);
PixMapHandle NewPixMapFromBytes(const Rect& bounds, SmallInt pixelSize, std::string_view pixels, SmallInt rowBytes = 0,
                                const std::vector<RGBColor>& colors = {}, bool withAlpha = false);

// A new offscreen port with pixels (local coordinates = bounds); DisposePort frees it.
GrafPtr NewOffscreenPort(const Rect& bounds);
// A new port without pixels that measures text and lists what is drawn in it
// when listing is on (SetDrawOpLoggingByDefault, SetDrawOpLogging).
GrafPtr NewRecordingPort(const Rect& bounds);
void DisposePort(GrafPtr port);

// The drawing calls seen by a port, oldest first, and clearing them. Every
// call made while the pen shows is listed, also one the clip hides; a played
// picture lists "DrawPicture" (its destination) and then its calls. A port
// keeps at most 200,000; past that the oldest half is dropped.
const std::vector<DrawOp>& DrawOps(GrafPtr port);
void ClearDrawOps(GrafPtr port);
// Whether a port lists its drawing calls (the invisible default port never
// lists).
void SetDrawOpLogging(GrafPtr port, bool on);
// Whether ports made from now on list their drawing calls: off unless a
// program asks for it (the test programs do, to check what was drawn where);
// a pay run draws thousands of checks and windows without looking at the list.
void SetDrawOpLoggingByDefault(bool on);
bool DrawOpLoggingByDefault();

// Draws MacRoman text at the pen, as DrawText does (no 255-character limit).
void DrawMacRoman(std::string_view macRoman);
SmallInt MacRomanWidth(std::string_view macRoman);

// The port's pixels (an image surface), or nullptr for a port without pixels
// of its own (record-only, or drawing through another context).
cairo_surface_t* PortSurface(GrafPtr port);
// The context the port draws through, or nullptr for a record-only port.
cairo_t* PortContext(GrafPtr port);
// The port draws plain text runs that follow one another in one font,
// colour and place as one run of its context (a page of a document: fewer
// operations to record and write out). The runs wait for the next drawing
// of another kind, for PortContext and for the port's end. Off: each run is
// drawn as it comes (the runs waiting are drawn first).
void JoinTextRuns(GrafPtr port, bool on = true);
// Writes the port's pixels as a PNG file of the port's size; paramErr for a
// port without an image surface, ioErr when the file cannot be written.
OSErr WritePortPNG(GrafPtr port, const std::string& linuxPath);
// The same PNG as bytes ("" for a port without pixels).
std::string PortPNGBytes(GrafPtr port);
// RGB of the pixel at local (h, v) of a port with pixels (0,0,0 outside it).
RGBColor PortPixel(GrafPtr port, SmallInt h, SmallInt v);

// Resets the drawing layer: the current port becomes the invisible default
// port, the cursor state is cleared.
void ResetDrawingForTesting();
}  // namespace platform
