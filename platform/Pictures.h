// Pictures: the drawing calls of a port recorded between OpenPicture and
// ClosePicture, kept as bytes in the public picture version 2 layout, and
// played back into any rectangle, scaled.
//
// Stored form (big-endian, also in memory, so a picture is the same bytes in
// a handle, a 'PICT' resource or a file):
//   bytes 0-1   size (low 16 bits of the whole length)
//   bytes 2-9   frame: top, left, bottom, right
//   0x0011 0x02FF       version 2
//   0x0C00 + 24 bytes   header (-1, the frame as fixed-point left, top, right, bottom, 4 reserved)
//   opcodes, each on an even offset, ending with 0x00FF.
// Recorded opcodes: clip region (0x0001), background/pen/fill pattern (0x0002,
// 0x0009, 0x000A), pen pixel pattern in one colour (0x0013), text font (the
// font's name, 0x002C, then 0x0003), face, mode, size (0x0004, 0x0005, 0x000D),
// pen size and mode (0x0007, 0x0008), oval size (0x000B), origin (0x000C),
// RGB foreground and background (0x001A, 0x001B), line and line-from (0x0020,
// 0x0021), long text and DH text (0x0028, 0x0029), rectangles, round
// rectangles, ovals, arcs, polygons and regions (0x0030-0x0034, 0x0040-0x0044,
// 0x0050-0x0054, 0x0060-0x0064, 0x0070-0x0074, 0x0080-0x0084), comments
// (0x00A0, 0x00A1), and CopyBits into the port (icons plotted into it too):
//   a bitmap as BitsRect / BitsRgn (0x0090, 0x0091) when its rows are
//     shorter than 8 bytes, else PackBitsRect / PackBitsRgn (0x0098, 0x0099);
//   a pixel map of indexes (1, 2, 4, 8 bits) the same, with its colour table;
//   a pixel map of 16 or 32 bits or a port's pixels as DirectBitsRect /
//     DirectBitsRgn (0x009A, 0x009B), 32 bits, red, green and blue (over
//     white where the source has alpha), rows packed a component at a time
//     (packing 4; rows shorter than 8 bytes stand as they are, packing 1).
//   Each opcode holds the pixel map record (direct: after a base address of
//   0x000000FF), the colour table (indexed), the source rectangle (the part
//   of the source copied, which is all that is stored; a source wider or
//   taller than kMaxBitsSide is sampled down to it), the destination
//   rectangle, the mode, the mask region for the Rgn forms (the caller's
//   mask, cut, for a source with alpha, to its pixels at least half opaque),
//   then the rows: packed ones after a byte count (a word when rowBytes is
//   over 250).
// Playback also knows the other state opcodes, short lines, the "same shape"
// forms, DV/DHDV text, direct pixels of 16 bits (packing 3) or 32 bits without
// their unused byte (packing 2), and version 1 pictures with their bitmap
// opcodes. Bitmap opcodes are played by CopyBits, scaled into the
// destination and within their mask: into a port with pixels, a port
// drawing through a cairo context (a PDF page shows them as images), or a
// record-only port, which lists "CopyBits". Opcodes whose length is known are
// skipped; anything malformed or running past the end of the picture ends
// the playback there, without harm.
//
// Pictures also come from outside (resource files, layouts), and a few bytes
// of opcodes can ask for a great deal of drawing: a text or pen size of
// thousands of points, a large polygon or region drawn again and again by the
// two-byte "same shape" opcodes, a clip of thousands of rectangles that every
// later call is cut to. Playback therefore keeps to the limits below, as
// picture players do; a picture that reaches the work limit ends there, like
// a damaged one. Bitmap opcodes are no wider or taller than kMaxBitsSide
// (QuickDraw.h), and their pixels count towards the work limit before they
// are decoded, so a few bytes cannot ask for more memory than that.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "QuickDraw.h"

// The bytes of a picture; use QDGetPictureBounds for the frame.
struct Picture {
    uint8_t picSizeBE[2];
    uint8_t picFrameBE[8];
};

// Starts recording the current port's drawing into a new picture with the
// given frame. The pen is hidden while recording (nothing shows in the port).
// Nil when the port is already recording.
PicHandle OpenPicture(const Rect* picFrame);
// Ends the recording of the current port.
void ClosePicture();
// Plays the picture into dstRect of the current port, each point mapped from
// the frame to dstRect (sizes of pens and text scaled with it). The port's
// pen, text and colour state are restored afterwards.
void DrawPicture(PicHandle pic, const Rect* dstRect);
void KillPicture(PicHandle pic);
// Records a comment in the open picture (nothing happens otherwise).
void PicComment(SmallInt kind, SmallInt dataSize, Handle dataHandle);
// The frame (bytes 2-9) in host order.
Rect* QDGetPictureBounds(PicHandle pic, Rect* frame);
// The 'PICT' resource of that id (through the resource chain), or nil.
PicHandle GetPicture(SmallInt picID);

namespace platform {
// The largest text size a played picture draws (larger sizes, stored or the
// result of scaling the frame up, are drawn at this size). The program offers
// sizes up to 254 points and draws its pictures at their own size; a glyph's
// cost grows with the square of its size.
constexpr SmallInt kPictureMaxTextSize = 256;
// The widest and tallest pen a played picture draws with (the program's pens
// are a few points wide). The cost of framing a region grows with it.
constexpr SmallInt kPictureMaxPenSize = 256;
// The work one playback may cause, in units of about a quarter of a
// microsecond of drawing: every opcode costs 1; a drawing call costs the
// rectangles of the clip it is cut to, the pixels of its shape inside the
// port / 32, and by its kind: a line its length and pen size times its
// thickness / 64, a polygon 2 per point, a region 2 per rectangle (framing
// 2 more per rectangle for each point of pen width and height), text
// 1 + size x size / 64 per character, a bitmap opcode its pixels / 32 (the
// stored ones, decoded) and 2 per rectangle of its mask. A report page full
// of text comes to some 30,000, a page-sized picture of 300 dots an inch
// some 260,000; the limit is about a quarter of a second of drawing.
constexpr long kPictureMaxWork = 1000000;
// The largest frame (width and height, in pixels) WritePicturePNG draws.
constexpr SmallInt kPictureMaxPNGSide = 4096;

// A new picture handle holding these bytes / the bytes of a picture.
PicHandle PictureFromBytes(std::string_view bytes);
std::string PictureBytes(PicHandle pic);
// The drawing calls a picture makes when played into dst (its own frame when
// dst is nil), as a port would list them.
std::vector<DrawOp> ListPictureOps(PicHandle pic, const Rect* dst = nullptr);
// Draws the picture at its frame's size on white and writes it as PNG;
// paramErr for an empty frame or one larger than kPictureMaxPNGSide.
OSErr WritePicturePNG(PicHandle pic, const std::string& linuxPath);
// The same PNG as bytes ("" where WritePicturePNG gives paramErr).
std::string PicturePNGBytes(PicHandle pic);
// A new picture of a PNG's pixels (over white, as one DirectBitsRect at the
// image's size); nil when the bytes are not a whole PNG or it is larger than
// kPictureMaxPNGSide (told by its header, before anything is decoded).
PicHandle PictureFromPNGBytes(std::string_view png);
}  // namespace platform
