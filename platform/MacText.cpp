// MacRoman text: conversion to and from Unicode (UTF-8), upper-casing and
// diacritic stripping, the platform's comparisons and number conversion.
#include "platform/MacText.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// Unicode code points of the MacRoman bytes 0x80-0xFF (the public mapping;
// 0xDB is the euro sign, 0xF0 the private-use apple character).
constexpr std::array<char32_t, 128> kHighHalf = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // A8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // B8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // C8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // D0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // D8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // E8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // F8
};

// Combining marks that MacRoman letters carry.
enum : char32_t {
    kGrave = 0x0300,
    kAcute = 0x0301,
    kCircumflex = 0x0302,
    kTilde = 0x0303,
    kDiaeresis = 0x0308,
    kRing = 0x030A,
    kCedilla = 0x0327,
};

// The MacRoman letters with a diacritical mark: the letter, its base letter
// and the mark.
struct Decomposition {
    uint8_t letter;
    // An ASCII letter. Its case matches that of the composed letter, so stripping a mark leaves
    // the case alone.
    char base;
    char32_t mark;
};
// Read in both directions by Tables: letter to base for stripping, and base plus mark to letter
// for joining decomposed Unicode text.
constexpr Decomposition kDecompositions[] = {
    {0x80, 'A', kDiaeresis}, {0x81, 'A', kRing},       {0x82, 'C', kCedilla},    {0x83, 'E', kAcute},
    {0x84, 'N', kTilde},     {0x85, 'O', kDiaeresis},  {0x86, 'U', kDiaeresis},  {0x87, 'a', kAcute},
    {0x88, 'a', kGrave},     {0x89, 'a', kCircumflex}, {0x8A, 'a', kDiaeresis},  {0x8B, 'a', kTilde},
    {0x8C, 'a', kRing},      {0x8D, 'c', kCedilla},    {0x8E, 'e', kAcute},      {0x8F, 'e', kGrave},
    {0x90, 'e', kCircumflex}, {0x91, 'e', kDiaeresis}, {0x92, 'i', kAcute},      {0x93, 'i', kGrave},
    {0x94, 'i', kCircumflex}, {0x95, 'i', kDiaeresis}, {0x96, 'n', kTilde},      {0x97, 'o', kAcute},
    {0x98, 'o', kGrave},     {0x99, 'o', kCircumflex}, {0x9A, 'o', kDiaeresis},  {0x9B, 'o', kTilde},
    {0x9C, 'u', kAcute},     {0x9D, 'u', kGrave},      {0x9E, 'u', kCircumflex}, {0x9F, 'u', kDiaeresis},
    {0xCB, 'A', kGrave},     {0xCC, 'A', kTilde},      {0xCD, 'O', kTilde},      {0xD8, 'y', kDiaeresis},
    {0xD9, 'Y', kDiaeresis}, {0xE5, 'A', kCircumflex}, {0xE6, 'E', kCircumflex}, {0xE7, 'A', kAcute},
    {0xE8, 'E', kDiaeresis}, {0xE9, 'E', kGrave},      {0xEA, 'I', kAcute},      {0xEB, 'I', kCircumflex},
    {0xEC, 'I', kDiaeresis}, {0xED, 'I', kGrave},      {0xEE, 'O', kAcute},      {0xEF, 'O', kCircumflex},
    {0xF1, 'O', kGrave},     {0xF2, 'U', kAcute},      {0xF3, 'U', kCircumflex}, {0xF4, 'U', kGrave},
};

// Lower-case letters of the high half and their upper-case forms.
constexpr std::pair<uint8_t, uint8_t> kHighUpper[] = {
    {0x87, 0xE7}, {0x88, 0xCB}, {0x89, 0xE5}, {0x8A, 0x80}, {0x8B, 0xCC}, {0x8C, 0x81}, {0x8D, 0x82},
    {0x8E, 0x83}, {0x8F, 0xE9}, {0x90, 0xE6}, {0x91, 0xE8}, {0x92, 0xEA}, {0x93, 0xED}, {0x94, 0xEB},
    {0x95, 0xEC}, {0x96, 0x84}, {0x97, 0xEE}, {0x98, 0xF1}, {0x99, 0xEF}, {0x9A, 0x85}, {0x9B, 0xCD},
    {0x9C, 0xF2}, {0x9D, 0xF4}, {0x9E, 0xF3}, {0x9F, 0x86}, {0xBE, 0xAE}, {0xBF, 0xAF}, {0xCF, 0xCE},
    {0xD8, 0xD9},
};

// Lookup tables derived from the constant arrays above. They are filled once by the constructor
// and only read afterwards through T().
struct Tables {
    std::array<uint8_t, 256> upper{};
    std::array<uint8_t, 256> strip{};
    // Unicode character to MacRoman byte. Several characters may lead to the same byte, so this is
    // not a strict inverse of kHighHalf.
    std::unordered_map<char32_t, uint8_t> fromUnicode;
    // (base letter << 16 | mark) -> composed MacRoman letter.
    std::unordered_map<uint32_t, uint8_t> compose;

    Tables() {
        // Both byte tables start as the identity, so a byte with no upper-case form or no mark
        // maps to itself and callers need no "not found" case. The steps below overwrite only the
        // exceptions, so this loop has to come first.
        for (int c = 0; c < 256; ++c) {
            upper[std::size_t(c)] = uint8_t(c);
            strip[std::size_t(c)] = uint8_t(c);
        }
        for (int c = 'a'; c <= 'z'; ++c) upper[std::size_t(c)] = uint8_t(c - 'a' + 'A');
        // High bytes that are not listed, such as 0xA7 (sharp s), keep the identity entry and are
        // left alone by upper-casing.
        for (auto [lower, up] : kHighUpper) upper[lower] = up;
        for (const Decomposition& d : kDecompositions) {
            strip[d.letter] = uint8_t(d.base);
            // For 0x8E the base 'e' is 0x65 and the acute mark 0x0301, so the key is 0x00650301.
            // Utf8ToMacRoman has to build its key in the same way.
            compose[(uint32_t(uint8_t(d.base)) << 16) | uint32_t(d.mark)] = d.letter;
        }
        // The slashed O is a letter with a mark too, as far as comparisons go.
        strip[0xAF] = 'O';
        // The slashed letters are set only in strip and not in compose, so an 'o' followed by a
        // combining slash is not joined into one letter.
        strip[0xBF] = 'o';

        for (int c = 0; c < 128; ++c) fromUnicode[char32_t(c)] = uint8_t(c);
        // Index i stands for byte 0x80 + i, the reverse of the lookup in MacRomanToUtf8.
        for (int i = 0; i < 128; ++i) fromUnicode[kHighHalf[std::size_t(i)]] = uint8_t(0x80 + i);
        // Unicode characters that older mappings used for the same MacRoman bytes.
        fromUnicode.emplace(0x2126, 0xBD);  // ohm sign
        // These aliases work one way only: U+0394 becomes 0xC6, but 0xC6 converts back to U+2206,
        // the value in kHighHalf.
        fromUnicode.emplace(0x0394, 0xC6);  // Greek capital delta
        fromUnicode.emplace(0x03BC, 0xB5);  // Greek small mu
        fromUnicode.emplace(0x00A4, 0xDB);  // currency sign
    }
};

// The function-local static is built on the first call, and the language makes that initialisation
// thread-safe. It also lets code that runs during static initialisation use the tables.
const Tables& T() {
    static const Tables tables;
    return tables;
}

// Picks the shortest UTF-8 form by range and does not check for surrogates or values above
// U+10FFFF. For example U+20AC falls in the three-byte range and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    } else {
        out += char(0xF0 | (u >> 18));
        out += char(0x80 | ((u >> 12) & 0x3F));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    }
}

// Decodes one UTF-8 character at s[i], advancing i. A malformed sequence
// (bad lead byte, missing continuation, overlong form, surrogate, beyond
// U+10FFFF) gives U+FFFD and consumes one byte.
char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
    // The caller must make sure that i < s.size(), since this read is not checked.
    const uint8_t lead = uint8_t(s[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int extra = 0;
    char32_t u = 0;
    // The smallest code point that needs this many bytes. Anything below it is an overlong form:
    // C0 80 decodes to 0, which is under 0x80 and is refused further down.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        u = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        u = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        u = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    // i + extra is the index of the last byte needed, so it must lie inside the text before the
    // loop below reads that far.
    if (i + std::size_t(extra) >= s.size()) {
        // Only the lead byte is skipped, so the bytes after it are decoded afresh. A text ending
        // in the cut-off pair E2 82 therefore gives U+FFFD twice.
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const uint8_t c = uint8_t(s[i + std::size_t(k)]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        u = (u << 6) | (c & 0x3F);
    }
    if (u < minimum || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += std::size_t(extra) + 1;
    return u;
}

// Reduces one character to the form in which it is compared. With both flags off 0x8E becomes 'e'
// and then 'E'; with only diacSens on it becomes 0x83, the capital with its accent.
uint8_t Fold(uint8_t c, bool caseSens, bool diacSens) {
    if (!diacSens) c = MacRomanStripDiacritic(c);
    if (!caseSens) c = MacRomanUpper(c);
    return c;
}

}  // namespace

// The four characters of a code as UTF-8 text (each byte read as MacRoman).
std::string FourCCToString(OSType code) {
    std::string bytes(4, '\0');
    // Takes the most significant byte first, whatever the byte order of the machine: 0x54455854
    // gives "TEXT".
    for (int i = 0; i < 4; ++i) bytes[std::size_t(i)] = char((code >> (24 - 8 * i)) & 0xFF);
    return MacRomanToUtf8(bytes);
}

std::string MacRomanToUtf8(std::string_view macRoman) {
    std::string out;
    // A lower bound only, as a high byte grows to two or three bytes in UTF-8.
    out.reserve(macRoman.size());
    for (char ch : macRoman) {
        // Plain char may be signed, and a high byte would then be negative and fail both the
        // comparison and the index.
        const uint8_t c = uint8_t(ch);
        AppendUtf8(out, c < 0x80 ? char32_t(c) : kHighHalf[c - 0x80u]);
    }
    return out;
}

// Each pass consumes at least one input byte and writes exactly one output byte, so the result is
// never longer than the input. Characters without a MacRoman byte, and malformed bytes (decoded as
// U+FFFD), come out as '?'.
std::string Utf8ToMacRoman(std::string_view utf8) {
    const Tables& t = T();
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        // ASCII not followed by a combining mark (whose first byte is never
        // ASCII) is itself: most texts are nothing else.
        if (uint8_t(utf8[i]) < 0x80 && (i + 1 == utf8.size() || uint8_t(utf8[i + 1]) < 0x80)) {
            out += utf8[i++];
            continue;
        }
        const char32_t u = DecodeUtf8(utf8, i);
        // A letter followed by a combining mark (decomposed text, as some
        // file systems store names) becomes the one MacRoman letter.
        if (u < 0x80 && i < utf8.size()) {
            // Looks ahead with a separate index, so i moves past the mark only when the pair is
            // known. 'e' followed by U+0301 gives 0x8E, while 'x' followed by U+0301 gives 'x' and
            // then, on the next pass, '?'.
            std::size_t next = i;
            const char32_t mark = DecodeUtf8(utf8, next);
            auto c = t.compose.find((uint32_t(u) << 16) | uint32_t(mark));
            if (c != t.compose.end()) {
                out += char(c->second);
                i = next;
                continue;
            }
        }
        auto f = t.fromUnicode.find(u);
        out += f != t.fromUnicode.end() ? char(f->second) : '?';
    }
    return out;
}

uint8_t MacRomanUpper(uint8_t c) { return T().upper[c]; }

uint8_t MacRomanStripDiacritic(uint8_t c) { return T().strip[c]; }

namespace {
// The ASCII spelling of the MacRoman bytes 0x80..0xFF ("": none).
constexpr std::array<const char*, 128> kMacRomanAscii = {
    "A", "A", "C", "E", "N", "O", "U", "a", "a", "a", "a", "a", "a", "c", "e", "e",     // 80
    "e", "e", "i", "i", "i", "i", "n", "o", "o", "o", "o", "o", "u", "u", "u", "u",     // 90
    "",  "",  "",  "",  "",  "",  "",  "ss", "", "",  "",  "'", "",  "",  "AE", "O",    // A0
    "",  "",  "",  "",  "",  "",  "",  "",  "",  "",  "",  "a", "o", "",  "ae", "o",    // B0
    "",  "",  "",  "",  "",  "",  "",  "",  "",  "",  "",  "A", "A", "O", "OE", "oe",   // C0
    "-", "-", "\"", "\"", "'", "'", "", "",  "y", "Y", "/", "",  "",  "",  "fi", "fl",  // D0
    "",  "",  "",  "",  "",  "A", "E", "A", "E", "E", "I", "I", "I", "I", "O", "O",     // E0
    "",  "O", "U", "U", "U", "i", "",  "",  "",  "",  "",  "",  "",  "",  "",  "",      // F0
};
}  // namespace

// The result may be longer than the input, as ligatures and the sharp s are spelt with two
// letters. Bytes without a spelling, which include control characters and 0x7F, are replaced by
// noSpelling, or dropped when it is '\0'.
std::string MacRomanToAscii(std::string_view macRoman, bool upper, char noSpelling) {
    std::string out;
    out.reserve(macRoman.size());
    for (unsigned char ch : macRoman) {
        // An ASCII byte gets the empty spelling so that it goes on to the range test. A high byte
        // with no spelling fails that test and ends at noSpelling.
        const char* spelt = ch >= 0x80 ? kMacRomanAscii[ch - 0x80] : "";
        if (*spelt) {
            out += spelt;
        } else if (ch >= 0x20 && ch < 0x7F) {
            out += char(ch);
        } else if (noSpelling != '\0') {
            out += noSpelling;
        }
    }
    // Done on the finished ASCII text, so that spellings are raised as well: 0xBE gives "ae" and
    // then "AE". A lower-case letter passed as noSpelling is raised too.
    if (upper)
        for (char& ch : out)
            if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    return out;
}

// Folding maps one byte to one byte, so texts of different length can't be equal and are refused
// at once. Characters are numbered from 1 up to size().
bool EqualString(const Str255& a, const Str255& b, bool caseSens, bool diacSens) {
    if (a.size() != b.size()) return false;
    const Tables& t = T();
    for (std::size_t i = 1; i <= a.size(); ++i) {
        uint8_t x = a[i], y = b[i];
        // Equal bytes stay equal under any folding, so the table lookups are needed only where the
        // bytes differ.
        if (x == y) continue;
        // Applies the same mapping as Fold, with the tables fetched once before the loop.
        if (!diacSens) x = t.strip[x], y = t.strip[y];
        if (!caseSens) x = t.upper[x], y = t.upper[y];
        if (x != y) return false;
    }
    return true;
}

// Works in place and keeps the length, since each character is replaced by a single byte.
void UpperString(Str255& s, bool diacSens) {
    for (std::size_t i = 1; i <= s.size(); ++i) s[i] = Fold(s[i], false, diacSens);
}

// Gives -1, 0 or 1 from the first pair that differs after folding. The order is that of the byte
// values, not of a dictionary: with diacSens on, an accented capital such as 0x83 comes after 'Z'
// (0x5A).
SmallInt RelString(const Str255& a, const Str255& b, bool caseSens, bool diacSens) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 1; i <= n; ++i) {
        const uint8_t x = Fold(a[i], caseSens, diacSens);
        const uint8_t y = Fold(b[i], caseSens, diacSens);
        if (x != y) return x < y ? -1 : 1;
    }
    // One text is now a prefix of the other, and the shorter comes first: "ab" before "abc".
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// The number is the platform's 32-bit long: wider values are cut to 32 bits
// first, as the original sees only those.
void NumToString(long n, Str255& s) {
    // Going through unsigned types keeps the low 32 bits: where long has 64 bits, 4294967295
    // becomes -1.
    const int32_t v = int32_t(uint32_t(uint64_t(n)));
    s.assignBytes(std::to_string(v));
}

// Reads an optional sign and then takes every remaining character as a digit, without checking it.
// An empty text, or a sign alone, gives 0. n must point to a valid long.
void StringToNum(const Str255& s, long* n) {
    std::size_t i = 1;
    bool negative = false;
    if (s.size() >= 1 && (s[1] == '-' || s[1] == '+')) {
        negative = s[1] == '-';
        i = 2;
    }
    uint32_t value = 0;
    // The low four bits of '0' to '9' are the digit's value; other characters count by their low
    // bits too, so "1:" gives 20. Unsigned arithmetic makes overflow wrap modulo 2^32, so
    // "4294967297" gives 1.
    for (; i <= s.size(); ++i) value = value * 10u + (s[i] & 0x0Fu);
    // Two's complement negation on the unsigned value, which avoids signed overflow for
    // "-2147483648".
    if (negative) value = ~value + 1u;
    *n = long(int32_t(value));
}

// Returns the reason for the first control byte not listed in allowed, or an empty string if there
// is none. Bytes from 0x80 up are not examined, and the reported position counts bytes from 1.
std::string ControlByteWhy(std::string_view raw, std::string_view allowed) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const auto c = static_cast<unsigned char>(raw[i]);
        if ((c < 0x20 || c == 0x7F) && allowed.find(raw[i]) == std::string_view::npos)
            return "it holds a control byte (" + std::to_string(c) + ") at character " + std::to_string(i + 1) +
                   ", which is no text";
    }
    return {};
}

// Returns 2, 3 or 4 for a well-formed multi-byte character at i, and otherwise 0. ASCII gives 0 as
// well, so callers have to deal with it first, as IsUtf8Text does. malformed separates the zeros:
// it is set for forms that UTF-8 forbids, and stays false where a continuation byte is merely
// missing.
std::size_t Utf8CharLength(std::string_view s, std::size_t i, bool& malformed) {
    // Past the end this yields 0, which is not a continuation byte, so a character cut off by the
    // end of the text fails the cont tests without separate bounds checks.
    const auto at = [&s](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    const unsigned c = at(i);
    const auto cont = [&](std::size_t k) { return (at(k) & 0xC0) == 0x80; };
    malformed = false;
    if (c >= 0xF5) {
        malformed = true;
        return 0;
    }
    if (c == 0xC0 || c == 0xC1) {
        // These leads could only encode values below 0x80, an overlong form, but count as
        // malformed only if a continuation byte really follows.
        malformed = cont(i + 1);
        return 0;
    }
    if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(i + 1) || !cont(i + 2)) return 0;
        const unsigned d = at(i + 1);
        // E0 followed by 80 to 9F would be an overlong form of a value below U+0800; ED followed
        // by A0 to BF would be a surrogate, U+D800 to U+DFFF.
        if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d >= 0xA0)) {
            malformed = true;
            return 0;
        }
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
        const unsigned d = at(i + 1);
        // F0 followed by 80 to 8F would be a value below U+10000, again overlong; F4 followed by
        // 90 or more would lie beyond U+10FFFF.
        if ((c == 0xF0 && d < 0x90) || (c == 0xF4 && d >= 0x90)) {
            malformed = true;
            return 0;
        }
        return 4;
    }
    return 0;  // a byte 80 to BF alone
}

// An empty text passes. Both kinds of failure count the same here, so the malformed flag is not
// looked at.
bool IsUtf8Text(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        bool malformed = false;
        const std::size_t n = Utf8CharLength(s, i, malformed);
        if (n == 0) return false;
        i += n;
    }
    return true;
}
