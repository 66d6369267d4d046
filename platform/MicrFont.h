// The E-13B magnetic-ink character font, drawn from outlines of our own.
//
// E-13B has fourteen characters: the digits 0 to 9 and four control symbols,
// reached through the letters "A" (transit), "B" (amount), "C" (on-us) and
// "D" (dash); "a" to "d" draw the same symbols. Every other character draws
// nothing, so a space keeps its place in the line.
//
// Geometry: characters are designed on a grid of 0.013-inch squares (the
// outlines here use half squares, 0.0065 inch), 0.117 inch (9 squares) tall
// and at most 0.091 inch (7 squares) wide; the on-us and dash symbols are
// shorter. Digits sit on the baseline. The pitch is fixed at 0.125 inch
// (8 characters per inch) at the design size of 12 points, and the right
// edges of all characters stand at the same place in their cells, so right
// edges of neighbours are one pitch apart, as readers of the line expect.
// At other sizes everything scales with size / 12.
//
// Metrics (whole points, size 0 meaning 12 as for every font):
//   advance  size x 3/4 rounded to the nearest point, halves up (9 at 12 pt,
//            8 at 10 pt); the same for every character that is not a
//            control character (below 32, and 127), which has no width, as
//            in every other font. A text's width is the sum of its
//            characters' widths.
//   ascent   the glyph height (0.117 inch = size x 0.702 points) rounded up,
//            so every glyph lies inside the ascent (9 at 12 pt);
//   descent  size / 12 rounded to the nearest point (1 at 12 pt); nothing is
//            drawn below the baseline;
//   leading  0; widMax the advance.
// Bold, italic, outline, shadow, condense and extend change neither the
// widths nor the drawing: the line must keep its pitch and its shapes.
// Underline, text modes, colours and the clip apply as for every font.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Fonts.h"

namespace platform::micr {

// The width of a character in whole points at a size (0 means 12).
SmallInt CharAdvance(SmallInt size, uint8_t macRomanChar);
FontInfo Info(SmallInt size);

// Whether a character has a glyph (0-9, A-D, a-d).
bool HasGlyph(uint8_t macRomanChar);

// A closed contour of a glyph in grid units of half a square (0.0065 inch),
// x to the right from the left edge of the character's cell, y downwards
// from the top of the 0.117-inch character box (the baseline is at y = 18).
// Outer contours run clockwise on the page and holes counter-clockwise, so
// the glyph is the nonzero-winding fill of its contours.
struct GridPoint {
    int x;
    int y;
};
using Contour = std::vector<GridPoint>;
// The contours of a character's glyph; empty for a character without one.
const std::vector<Contour>& Outline(uint8_t macRomanChar);

// Half a square in points at a size (0.468 at 12 points).
double GridUnit(SmallInt size);

// Adds the glyph outlines of a text to the current path of cr (no fill): the
// first character's cell starts at x, glyphs stand on the baseline, and each
// character moves on by its CharAdvance.
void AppendTextPath(cairo_t* cr, std::string_view macRoman, double x, double baseline, SmallInt size);

// Fills the same glyphs, in the same places, as text of a font whose glyphs
// are these outlines, with cr's source: a document (a PDF) holds each glyph
// once and each line as text that refers to it, where filled paths would
// repeat every outline on every page.
void ShowText(cairo_t* cr, std::string_view macRoman, double x, double baseline, SmallInt size);

}  // namespace platform::micr
