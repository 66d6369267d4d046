#include "taxtables/engine/RBConversions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "calc/MoneyMath.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "storage/PayrollVariables.h"

namespace {

std::size_t BoundedLength(const char* text, std::size_t limit) {
    std::size_t n = 0;
    while (n < limit && text[n] != 0) ++n;
    return n;
}

// The number text with `places` decimals; insignificant decimals become
// filler spaces (fill) or are left out (!fill).
std::string FormatNumber(double value, int places, bool fill) {
    if (!std::isfinite(value)) value = 0.0;
    // The decimal the value stands for, rounded half up (away from zero) as
    // the tax law rounds; the Double nearest to that is then written exactly
    // (every step of a formula writes its result as text).
    value = money::RoundedValue(value, places);
    char buf[400];
    const std::to_chars_result written =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, places);
    const char* const end = written.ec == std::errc() ? written.ptr : buf;
    const char* const dot = std::find(static_cast<const char*>(buf), end, '.');
    const char* const decimals = dot == end ? end : dot + 1;
    // Trailing zero decimals are not significant, nor a leading zero of the
    // integer part.
    const char* kept = end;
    while (kept > decimals && kept[-1] == '0') --kept;
    const char* first = buf;
    while (first < dot && *first == '0') ++first;
    const bool zero = first == dot && kept == decimals;
    std::string out;
    out.reserve(std::size_t(end - buf) + std::size_t(dot - first) / 3 + 3);
    if (value < 0 && !zero) out.push_back('-');
    if (first == dot) out.push_back('0');
    // Integer digits grouped in threes by ",".
    const std::size_t digits = std::size_t(dot - first);
    for (std::size_t i = 0; i < digits; ++i) {
        if (i > 0 && (digits - i) % 3 == 0) out.push_back(',');
        out.push_back(first[i]);
    }
    if (fill || kept > decimals) {
        out.push_back('.');
        out.append(decimals, kept);
        if (fill) out.append(std::size_t(end - kept), ' ');
    }
    return out;
}

void CopyBytesToCString(std::string_view bytes, char* dest) {
    std::memcpy(dest, bytes.data(), bytes.size());
    dest[bytes.size()] = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Text copies.

void RBLCopyFromStr255(const Str255& source, char* dest) { CopyBytesToCString(source.bytes(), dest); }

void RBLCopyFromStr255NoCommas(const Str255& source, char* dest) {
    std::size_t n = 0;
    for (char c : source.bytes())
        if (c != ',') dest[n++] = c;
    dest[n] = 0;
}

void RBLCopyFromStr255(Str255& source, char* dest, SmallInt limit) {
    if (limit >= 0 && source.size() > std::size_t(limit)) source.len = uint8_t(limit);
    RBLCopyFromStr255(static_cast<const Str255&>(source), dest);
}

void RBLCopyPStringToStr255(Str255& dest, const Str255& source) { dest = source; }

void RBLCopyPStringToStr255(Str255& dest, const Str255& source, const char* text) {
    dest = source;
    RBLAppendFromCharPointer(dest, text);
}

void RBLCopyToStr255(Str255& dest, const Str255& source) { RBLCopyPStringToStr255(dest, source); }

void RBLCopyToStr255(Str255& dest, const Str255& source, const char* text) {
    RBLCopyPStringToStr255(dest, source, text);
}

void RBLAppendPStringToStr255(Str255& dest, const Str255& source) { dest.append(source.bytes()); }

void RBLAppendToStr255(Str255& dest, const Str255& source) { dest.append(source.bytes()); }

void RBLAppendFromCharPointer(Str255& dest, const char* text) {
    if (text == nullptr) return;
    dest.append(std::string_view(text, BoundedLength(text, 255)));
}

void RBLCopyFromCharPointer(Str255& dest, const char* text) {
    dest = Str255();
    RBLAppendFromCharPointer(dest, text);
}

// ---------------------------------------------------------------------------
// Numbers.

double RBLCharPointerToReal(const char* text) {
    if (text == nullptr) return 0.0;
    const char* b = text;
    const char* e = text + BoundedLength(text, 1000);
    auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    auto trim = [&] {
        while (b < e && isSpace(*b)) ++b;
        while (e > b && isSpace(e[-1])) --e;
    };
    trim();
    bool negative = false;
    if (e - b >= 2 && *b == '(' && e[-1] == ')') {
        negative = true;
        ++b;
        --e;
    } else if (b < e && *b == '-') {
        negative = true;
        ++b;
    }
    // Spaces inside the parentheses or after the sign, and filler spaces.
    trim();
    char clean[1001];
    std::size_t n = 0;
    bool seenDot = false;
    bool seenDigit = false;
    for (const char* p = b; p < e; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            clean[n++] = c;
            seenDigit = true;
        } else if (c == ',' && !seenDot) {
            continue;
        } else if (c == '.' && !seenDot) {
            seenDot = true;
            clean[n++] = c;
        } else {
            return 0.0;
        }
    }
    if (!seenDigit) return 0.0;
    clean[n] = 0;
    // Correctly rounded as strtod; strtod itself for a number out of range.
    double v = 0.0;
    if (std::from_chars(clean, clean + n, v, std::chars_format::fixed).ec != std::errc())
        v = std::strtod(clean, nullptr);
    return negative ? -v : v;
}

double RBLStringToReal(const Str255& text) {
    std::string s(text.bytes());
    return RBLCharPointerToReal(s.c_str());
}

void RBLRealToString(double value, Str255& text) { text = Str255::fromBytes(FormatNumber(value, 2, true)); }

void RBLRealToCharPointer(double value, char* out) {
    Str255 s;
    RBLRealToString(value, s);
    RBLCopyFromStr255(s, out);
}

void RBLRealToCString(double value, char* out) { RBLRealToCharPointer(value, out); }

void RBLRealToStringManyPlaces(double value, Str255& text) {
    text = Str255::fromBytes(FormatNumber(value, 6, false));
}

double RBLDoubleBigToHost(double value) {
    uint8_t b[8];
    std::memcpy(b, &value, 8);
    for (int i = 0; i < 4; ++i) std::swap(b[i], b[7 - i]);
    double r;
    std::memcpy(&r, b, 8);
    return r;
}

double RBLDoubleHostToBig(double value) { return RBLDoubleBigToHost(value); }

Boolean RBLBitTester(const LongInt* word, SmallInt n) {
    int bit = ((n % 32) + 32) % 32;
    return (uint32_t(*word) >> bit) & 1u;
}

Boolean RBLFlagBit(LongInt word, SmallInt n) { return RBLBitTester(&word, n); }

// ---------------------------------------------------------------------------
// Debug alerts: the program has no caller of them; they leave their text in
// the diagnostic log.

void RBLDebugAlert(const char* text) {
    Str255 line("Debug alert: ");
    RBLAppendFromCharPointer(line, text);
    PAYROLLVARIABLES_CONSOLEWRITE(line);
}

void RBLDebugAlertOSErr(SmallInt err) {
    Str255 n;
    NumToString(err, n);
    std::string s(n.bytes());
    RBLDebugAlert(s.c_str());
}

LongInt RBGetRecordSize() { return 30; }

// ---------------------------------------------------------------------------

void RBLCopyCString(char* dest, std::size_t capacity, const char* source) {
    if (capacity == 0) return;
    std::size_t n = source ? BoundedLength(source, capacity - 1) : 0;
    if (n) std::memcpy(dest, source, n);
    dest[n] = 0;
}

char* RBLNewCString(const char* bytes, std::size_t length) {
    Ptr p = NewPtr(Size(length + 1));
    if (p == nullptr) return nullptr;
    if (length) std::memcpy(p, bytes, length);
    p[length] = 0;
    return p;
}
