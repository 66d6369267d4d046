// Basic types of the platform layer: integer widths of stored records,
// result codes, four-character codes, points and rectangles, and the
// length-prefixed MacRoman string of fixed capacity.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

using SmallInt = int16_t;
using LongInt = int32_t;
using Word = uint16_t;
using LongWord = uint32_t;
using SignedByte = int8_t;
using Byte = uint8_t;
using ShortInt = int8_t;
using Boolean = bool;
using OSErr = int16_t;
using OSStatus = int32_t;
using OSType = uint32_t;
using ResType = OSType;
using Size = int32_t;
using Ptr = char*;
using Handle = char**;
using ResID = int16_t;

static_assert(sizeof(bool) == 1, "Boolean fields of stored records are one byte");

// Four-character code: the first character in the most significant byte.
constexpr OSType FourCC(const char (&s)[5]) {
    return (OSType(uint8_t(s[0])) << 24) | (OSType(uint8_t(s[1])) << 16) | (OSType(uint8_t(s[2])) << 8) |
           OSType(uint8_t(s[3]));
}
std::string FourCCToString(OSType code);

// Result codes of the platform (the values of the original platform).
enum : OSErr {
    noErr = 0,
    dirFulErr = -33,
    dskFulErr = -34,
    nsvErr = -35,
    ioErr = -36,
    bdNamErr = -37,
    fnOpnErr = -38,
    eofErr = -39,
    posErr = -40,
    tmfoErr = -42,
    fnfErr = -43,
    wPrErr = -44,
    fLckdErr = -45,
    fBsyErr = -47,
    dupFNErr = -48,
    opWrErr = -49,
    paramErr = -50,
    rfNumErr = -51,
    permErr = -54,
    wrPermErr = -61,
    memFullErr = -108,
    nilHandleErr = -109,
    memWZErr = -111,
    memLockedErr = -117,
    dirNFErr = -120,
    badMovErr = -122,
    resNotFound = -192,
    resFNotFound = -193,
    addResFailed = -194,
    rmvResFailed = -196,
    resAttrErr = -198,
    mapReadErr = -199,
    userCanceledErr = -128,
};

#pragma pack(push, 2)
struct Point {
    SmallInt v;
    SmallInt h;
};
struct Rect {
    SmallInt top;
    SmallInt left;
    SmallInt bottom;
    SmallInt right;
};
struct RGBColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};
#pragma pack(pop)
static_assert(sizeof(Point) == 4 && sizeof(Rect) == 8 && sizeof(RGBColor) == 6);

std::string MacRomanToUtf8(std::string_view macRoman);
// Characters without a MacRoman form become '?'.
std::string Utf8ToMacRoman(std::string_view utf8);

// A length byte followed by N bytes of MacRoman text: the stored form of a
// string of capacity N, usable inside packed records (size N + 1, alignment 1).
// Bytes past the length are kept as they stand.
template <std::size_t N>
struct PStr {
    static_assert(N >= 1 && N <= 255);
    uint8_t len;
    uint8_t text[N];

    PStr() : len(0) { std::memset(text, 0, N); }
    // From a literal or other UTF-8 text of the program: converted to MacRoman.
    PStr(const char* utf8) : PStr() { assignBytes(Utf8ToMacRoman(utf8)); }
    PStr(const std::string& utf8) : PStr() { assignBytes(Utf8ToMacRoman(utf8)); }
    // From a string of another capacity: cut to N characters.
    template <std::size_t M>
    PStr(const PStr<M>& other) : PStr() {
        assignBytes(other.bytes());
    }
    PStr(const PStr&) = default;
    PStr& operator=(const PStr&) = default;

    // MacRoman bytes as they stand; a longer text is cut to N characters.
    static PStr fromBytes(std::string_view macRoman) {
        PStr s;
        s.assignBytes(macRoman);
        return s;
    }
    void assignBytes(std::string_view macRoman) {
        len = uint8_t(std::min<std::size_t>(macRoman.size(), N));
        if (len) std::memcpy(text, macRoman.data(), len);  // an empty view may have no data
    }

    std::size_t size() const { return std::min<std::size_t>(len, N); }
    bool empty() const { return len == 0; }
    std::string_view bytes() const { return std::string_view(reinterpret_cast<const char*>(text), size()); }
    std::string utf8() const { return MacRomanToUtf8(bytes()); }
    // 1-based as the original's s[i]; s[0] is the length byte.
    uint8_t& operator[](std::size_t i) { return i == 0 ? len : text[i - 1]; }
    uint8_t operator[](std::size_t i) const { return i == 0 ? len : text[i - 1]; }

    // Appends MacRoman bytes, cut at the capacity.
    PStr& append(std::string_view macRoman) {
        std::size_t room = N - size();
        std::size_t n = std::min(room, macRoman.size());
        std::memcpy(text + size(), macRoman.data(), n);
        len = uint8_t(size() + n);
        return *this;
    }
    template <std::size_t M>
    PStr& operator+=(const PStr<M>& other) {
        return append(other.bytes());
    }
    PStr& operator+=(const char* utf8) { return append(Utf8ToMacRoman(utf8)); }

    // Exact byte comparison (the platform's comparisons are in MacText.h).
    template <std::size_t M>
    bool operator==(const PStr<M>& other) const {
        return bytes() == other.bytes();
    }
    bool operator==(const char* utf8) const { return bytes() == Utf8ToMacRoman(utf8); }
};

template <std::size_t N, std::size_t M>
PStr<255> operator+(const PStr<N>& a, const PStr<M>& b) {
    PStr<255> r(a);
    r += b;
    return r;
}
template <std::size_t N>
PStr<255> operator+(const PStr<N>& a, const char* b) {
    PStr<255> r(a);
    r += b;
    return r;
}

using Str255 = PStr<255>;
using Str63 = PStr<63>;
using Str32 = PStr<32>;
using Str31 = PStr<31>;
using Str15 = PStr<15>;
static_assert(sizeof(Str255) == 256 && sizeof(Str31) == 32 && alignof(Str31) == 1);
