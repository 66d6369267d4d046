// Fonts: font numbers and names of the original platform, the real fonts
// that draw them, and their metrics.
//
// The original names are drawn with metric-compatible families of Debian's
// fonts-liberation2 package, loaded from their files through fontconfig:
//   Liberation Sans:  Chicago (the system font, 0), Geneva (3, also the
//                     application font, 1), Helvetica, Charcoal, Arial
//   Liberation Serif: Times, New York, Palatino, Times New Roman
//   Liberation Mono:  Courier, Monaco, Courier New
// Bold and italic faces use the family's bold and italic files.
// "E-13B" (also known by the name "MICR") is the magnetic-ink font of check
// lines. No font file draws it: its glyphs are outlines of this layer's own
// (platform/MicrFont.h), filled as paths, so a PDF holds them as vector
// shapes. Its metrics come through the same calls as every font's; the rules
// for its widths and line metrics are in MicrFont.h (fixed pitch, 9 points at
// 12 point size; face styles other than underline are ignored).
//
// Widths are whole points and do not depend on hinting or on the machine: a
// character's width is its unhinted advance (font units x size / units per em)
// rounded to the nearest whole point (halves up), plus 1 for outline, 2 for
// shadow, -1 for condense and +1 for extend (never below 0). Control
// characters (below 32, and 127) have no width and draw nothing. The width of
// a text is the sum of its characters' widths, so the pen advances by exactly
// StringWidth and texts measured in pieces add up.
// GetFontInfo: ascent, descent and leading are the font's line metrics
// (hhea) scaled to the size and rounded the same way; widMax is the widest
// character of the MacRoman set (32 to 255) in the face.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "MacTypes.h"

#pragma pack(push, 2)
struct FontInfo {
    SmallInt ascent;
    SmallInt descent;
    SmallInt widMax;
    SmallInt leading;
};
#pragma pack(pop)

// Font numbers.
enum : SmallInt {
    systemFont = 0,
    applFont = 1,
    kFontIDNewYork = 2,
    kFontIDGeneva = 3,
    kFontIDMonaco = 4,
    kFontIDPalatino = 16,
    kFontIDTimes = 20,
    kFontIDHelvetica = 21,
    kFontIDCourier = 22,
    // Numbers of this layer's own for the later names it knows.
    kFontIDCharcoal = 1024,
    kFontIDArial = 1025,
    kFontIDTimesNewRoman = 1026,
    kFontIDCourierNew = 1027,
    kFontIDE13B = 1028,  // the magnetic-ink font of check lines, drawn from outlines of our own
};

// The number of a font name, compared ignoring case; 0 for a name it does not
// know. "MICR" is a second name of "E-13B".
void GetFNum(const Str255& name, SmallInt* familyID);
// The name of a font number ("Chicago" for 0, "Geneva" for 1); empty when unknown.
void GetFontName(SmallInt familyID, Str255& name);
// True when the font number is one this layer draws with a real font.
bool RealFont(SmallInt fontNum, SmallInt size);

namespace platform {
// The font names this layer knows, sorted (for a font menu).
std::vector<std::string> FontNames();
// The family that draws a font number ("Liberation Sans"; "E-13B" for the
// magnetic-ink font, drawn from this layer's outlines); unknown numbers are
// drawn as the application font.
std::string RealFamilyOf(SmallInt fontNum);
// The font file that draws a font number in a face, as fontconfig found it;
// empty when no file could be loaded, and for the magnetic-ink font.
std::string FontFileOf(SmallInt fontNum, uint8_t face);
// Metrics in whole points; size 0 means 12.
SmallInt CharWidthIn(SmallInt fontNum, SmallInt size, uint8_t face, uint8_t macRomanChar);
LongInt TextWidthIn(SmallInt fontNum, SmallInt size, uint8_t face, std::string_view macRoman);
FontInfo FontInfoIn(SmallInt fontNum, SmallInt size, uint8_t face);
}  // namespace platform
