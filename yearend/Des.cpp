// The published tables of the standard, and the lookup tables built from
// them: the initial permutation and its inverse byte by byte, and the
// selection functions merged with the permutation P, indexed by the six bits
// of the expanded half that feed each of them.
#include "yearend/Des.h"

#include <array>

namespace {

// Tables in the standard's numbering: entries are bit numbers from 1.
constexpr uint8_t kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                             62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                             57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                             61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
constexpr uint8_t kFP[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                             38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                             36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                             34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
constexpr uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                            2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
constexpr uint8_t kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                              35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                              46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr uint8_t kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                              26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                              51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
constexpr uint8_t kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7, 0, 15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5,  3,  8,  4,  1,  14, 8,  13, 6, 2, 11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0, 6, 13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10, 3, 13, 4, 7,  15, 2,
     8,  14, 12, 0,  1,  10, 6,  9,  11, 5, 0,  14, 7,  11, 10, 4, 13, 1, 5, 8,  12, 6,
     9,  3,  2,  15, 13, 8,  10, 1,  3,  15, 4,  2,  11, 6,  7,  12, 0, 5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8, 13, 7,  0,  9,  3,  4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6,  4,  9,  8,  15, 3,  0,  11, 1,  2,  12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3, 11, 5,  2,  12},
    {7,  13, 14, 3, 0,  6,  9,  10, 1,  2, 8,  5,  11, 12, 4,  15, 13, 8,  11, 5,  6,  15,
     0,  3,  4,  7, 2,  12, 1,  10, 14, 9, 10, 6,  9,  0,  12, 11, 7,  13, 15, 1,  3,  14,
     5,  2,  8,  4, 3,  15, 0,  6,  10, 1, 13, 8,  9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8,  5,  3,  15, 13, 0,  14, 9,  14, 11, 2, 12, 4, 7,
     13, 1,  5, 0,  15, 10, 3,  9, 8,  6,  4,  2,  1,  11, 10, 13, 7,  8,  15, 9, 12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1,  14, 2,  13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0,  13, 3, 4,  14, 7,  5, 11, 10, 15, 4,  2,  7,  12,
     9,  5,  6,  1,  13, 14, 0, 11, 3,  8,  9, 14, 15, 5,  2, 8,  12, 3,  7,  0,  4,  10,
     1,  13, 11, 6,  4,  3,  2, 12, 9,  5,  15, 10, 11, 14, 1, 7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0,  8, 13, 3,  12, 9, 7,  5, 10, 6,  1, 13, 0, 11, 7,  4,  9,
     1,  10, 14, 3,  5,  12, 2, 15, 8,  6,  1, 4,  11, 13, 12, 3, 7,  14, 10, 15, 6, 8,
     0,  5,  9,  2,  6,  11, 13, 8, 1,  4,  10, 7,  9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4, 6,  15, 11, 1,  10, 9, 3,  14, 5,  0,  12, 7, 1, 15, 13, 8,  10, 3,
     7,  4,  12, 5, 6,  11, 0,  14, 9,  2, 7,  11, 4,  1,  9,  12, 14, 2, 0,  6,  10, 13,
     15, 3,  5,  8, 2,  1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5, 6,  11},
};

struct Tables {
    bool built = false;
    // ip[i][v]: the bits of byte i holding value v, after the permutation;
    // fp the same for the inverse permutation.
    std::array<std::array<uint64_t, 256>, 8> ip{};
    std::array<std::array<uint64_t, 256>, 8> fp{};
    // sp[j][six]: selection function j+1 applied to six bits, then P.
    std::array<std::array<uint32_t, 64>, 8> sp{};
};
Tables gTables;

// Bit n (from 1, the most significant first) of a value of `width` bits.
constexpr uint64_t Bit(uint64_t value, int n, int width) { return (value >> (width - n)) & 1; }

uint64_t Permute64(uint64_t in, const uint8_t (&table)[64]) {
    uint64_t out = 0;
    for (int i = 0; i < 64; ++i) out = (out << 1) | Bit(in, table[i], 64);
    return out;
}

uint64_t Load(const uint8_t* b) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | b[i];
    return v;
}

void Store(uint64_t v, uint8_t* b) {
    for (int i = 7; i >= 0; --i) {
        b[i] = uint8_t(v);
        v >>= 8;
    }
}

uint64_t ByTable(uint64_t in, const std::array<std::array<uint64_t, 256>, 8>& table) {
    uint64_t out = 0;
    for (int i = 0; i < 8; ++i) out |= table[i][(in >> (56 - 8 * i)) & 0xFF];
    return out;
}

constexpr uint32_t RotL(uint32_t v, int n) { return n == 0 ? v : (v << n) | (v >> (32 - n)); }

// The cipher function: the expansion picks, for selection function j, the
// six bits 4j .. 4j+5 of the half (bit 0 being bit 32 and bit 33 bit 1).
uint32_t F(uint32_t r, const uint8_t* roundKey) {
    uint32_t out = 0;
    for (int j = 0; j < 8; ++j) {
        const uint32_t six = (RotL(r, (4 * j + 31) % 32) >> 26) & 0x3F;
        out |= gTables.sp[j][six ^ (roundKey[j] & 0x3F)];
    }
    return out;
}

}  // namespace

void buildtables() {
    for (int i = 0; i < 8; ++i) {
        for (int v = 0; v < 256; ++v) {
            const uint64_t in = uint64_t(v) << (56 - 8 * i);
            gTables.ip[i][v] = Permute64(in, kIP);
            gTables.fp[i][v] = Permute64(in, kFP);
        }
    }
    for (int j = 0; j < 8; ++j) {
        for (int six = 0; six < 64; ++six) {
            const int row = ((six >> 4) & 2) | (six & 1);
            const int column = (six >> 1) & 0xF;
            const uint32_t s = uint32_t(kS[j][row * 16 + column]) << (28 - 4 * j);
            uint32_t p = 0;
            for (int i = 0; i < 32; ++i) p = (p << 1) | uint32_t(Bit(s, kP[i], 32));
            gTables.sp[j][six] = p;
        }
    }
    gTables.built = true;
}

void fsetkey(const uint8_t* key, uint8_t* schedule) {
    if (!gTables.built) buildtables();
    const uint64_t k = Load(key);
    uint32_t c = 0;
    uint32_t d = 0;
    for (int i = 0; i < 28; ++i) c = (c << 1) | uint32_t(Bit(k, kPC1[i], 64));
    for (int i = 28; i < 56; ++i) d = (d << 1) | uint32_t(Bit(k, kPC1[i], 64));
    for (int round = 0; round < 16; ++round) {
        for (int s = 0; s < kShifts[round]; ++s) {
            c = ((c << 1) | (c >> 27)) & 0x0FFFFFFF;
            d = ((d << 1) | (d >> 27)) & 0x0FFFFFFF;
        }
        const uint64_t cd = (uint64_t(c) << 28) | d;
        uint8_t* roundKey = schedule + 8 * round;
        for (int j = 0; j < 8; ++j) {
            uint8_t six = 0;
            for (int b = 0; b < 6; ++b) six = uint8_t((six << 1) | Bit(cd, kPC2[6 * j + b], 56));
            roundKey[j] = six;
        }
    }
}

void fencrypt(uint8_t* block, int decipher, const uint8_t* schedule) {
    const uint64_t permuted = ByTable(Load(block), gTables.ip);
    uint32_t l = uint32_t(permuted >> 32);
    uint32_t r = uint32_t(permuted);
    for (int round = 0; round < 16; ++round) {
        const uint8_t* roundKey = schedule + 8 * (decipher ? 15 - round : round);
        const uint32_t next = l ^ F(r, roundKey);
        l = r;
        r = next;
    }
    // The halves are swapped before the inverse permutation.
    Store(ByTable((uint64_t(r) << 32) | l, gTables.fp), block);
}
