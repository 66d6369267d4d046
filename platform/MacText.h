// Text utilities on MacRoman strings: comparison, upper-casing, ordering and
// number conversion, with the behaviour of the original platform.
// (MacRomanToUtf8 and Utf8ToMacRoman are declared in MacTypes.h.)
#pragma once

#include <string>
#include <string_view>

#include "MacTypes.h"

// Equal texts; caseSens false ignores case, diacSens false ignores diacritical marks.
bool EqualString(const Str255& a, const Str255& b, bool caseSens, bool diacSens);
// Upper-cases in place; diacSens false also strips diacritical marks.
void UpperString(Str255& s, bool diacSens);
// Ordering: -1 when a sorts before b, 0 when equal, 1 after. Characters are
// compared by code after the folding asked for (upper-casing, mark stripping);
// when one text is the start of the other, the shorter sorts first.
SmallInt RelString(const Str255& a, const Str255& b, bool caseSens, bool diacSens);
// Decimal text of n, with "-" when negative. n is the platform's 32-bit long:
// wider values are cut to their low 32 bits.
void NumToString(long n, Str255& s);
// The original's conversion: an optional sign, then every character taken as a
// digit by its low four bits, with 32-bit wrap-around; no character is refused.
void StringToNum(const Str255& s, long* n);

// One MacRoman character upper-cased, and with its diacritical mark removed.
uint8_t MacRomanUpper(uint8_t c);
uint8_t MacRomanStripDiacritic(uint8_t c);

// A MacRoman text spelt in plain ASCII, as the files other programs read
// take names: letters with marks lose them (é -> e, Ñ -> N, Æ -> AE, ß -> ss,
// "fi" for its ligature); a character with no ASCII spelling, or a control
// character, becomes noSpelling ('\0': left out); upper-cased when asked.
std::string MacRomanToAscii(std::string_view macRoman, bool upper, char noSpelling = '\0');

// Why bytes that are to be text are none (empty when they are text): the
// first NUL or other control byte (or DEL) among them, by its code and
// place, other than those allowed (a TAB between fields, say).
std::string ControlByteWhy(std::string_view raw, std::string_view allowed);
// The length of the UTF-8 character that starts at s[i] (0: none, or a
// malformed one); malformed tells whether the bytes are a UTF-8 form that no
// valid text holds (overlong, surrogate, beyond U+10FFFF, F5 to FF).
std::size_t Utf8CharLength(std::string_view s, std::size_t i, bool& malformed);
// Whether bytes are UTF-8 text throughout (ASCII is).
bool IsUtf8Text(std::string_view s);
