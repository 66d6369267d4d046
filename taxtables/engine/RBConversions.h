// The engine's small conversions: text copies between length-prefixed strings
// (Str255) and zero-terminated texts, number texts in both directions, byte
// order of Doubles and bit tests.
//
// Number texts. Written: the value rounded to two places, integer digits
// grouped by ",", "." as the decimal point, insignificant decimal places shown
// as filler spaces, "0" put in front of an empty integer part ("0.5 ",
// "1,234.56", "0.  ", "12.  "); negative values begin with "-". Read: digits
// with optional "," separators and one ".", surrounding spaces allowed, a
// leading "-" or enclosing parentheses make the value negative ("(12.00)" is
// -12); any other text reads as 0.0.
#pragma once

#include <cstddef>

#include "platform/MacTypes.h"
#include "taxtables/engine/RBTypes.h"

// ---- Text copies (a length-prefixed result keeps at most 255 characters) ----
void RBLCopyFromStr255(const Str255& source, char* dest);
void RBLCopyFromStr255NoCommas(const Str255& source, char* dest);
// Cuts the source itself to limit characters first, then copies.
void RBLCopyFromStr255(Str255& source, char* dest, SmallInt limit);
void RBLCopyPStringToStr255(Str255& dest, const Str255& source);
void RBLCopyPStringToStr255(Str255& dest, const Str255& source, const char* text);
void RBLCopyToStr255(Str255& dest, const Str255& source);
void RBLCopyToStr255(Str255& dest, const Str255& source, const char* text);
void RBLAppendPStringToStr255(Str255& dest, const Str255& source);
void RBLAppendToStr255(Str255& dest, const Str255& source);
// Appends a zero-terminated text; nothing for nil.
void RBLAppendFromCharPointer(Str255& dest, const char* text);
// dest := the text; empty for nil.
void RBLCopyFromCharPointer(Str255& dest, const char* text);

// ---- Numbers ---------------------------------------------------------------
double RBLStringToReal(const Str255& text);
double RBLCharPointerToReal(const char* text);
void RBLRealToString(double value, Str255& text);  // two places
// The same as zero-terminated text; out must hold at least 32 bytes.
void RBLRealToCharPointer(double value, char* out);
void RBLRealToCString(double value, char* out);
void RBLRealToStringManyPlaces(double value, Str255& text);  // up to six places
double RBLDoubleBigToHost(double value);
double RBLDoubleHostToBig(double value);
// Bit n mod 32 of the word, bit 0 the least significant.
Boolean RBLBitTester(const LongInt* word, SmallInt n);
// The same on a word given by value: the flag words of the stored records
// are packed fields, whose address may be misaligned.
Boolean RBLFlagBit(LongInt word, SmallInt n);

// ---- Debug alerts (no operation of the system calls them) ------------------
void RBLDebugAlert(const char* text);
void RBLDebugAlertOSErr(SmallInt err);
LongInt RBGetRecordSize();  // 30

// ---- Small helpers of the engine ------------------------------------------
// Copies a zero-terminated text into a buffer of capacity bytes (cut to
// capacity - 1 characters, always terminated; nothing for capacity 0).
void RBLCopyCString(char* dest, std::size_t capacity, const char* source);
// A new NewPtr block holding the text and a zero byte (nil when memory is short).
char* RBLNewCString(const char* bytes, std::size_t length);
