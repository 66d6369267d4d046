#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "yearend/Des.h"

namespace {

struct Block {
    uint8_t b[8];
};

Block Hex(const std::string& hex) {
    Block out{};
    for (int i = 0; i < 8; ++i) out.b[i] = uint8_t(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    return out;
}

std::string ToHex(const uint8_t* b) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (int i = 0; i < 8; ++i) {
        s += digits[b[i] >> 4];
        s += digits[b[i] & 0xF];
    }
    return s;
}

struct Vector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// The standard's worked example first, then known answers checked against an
// independent implementation.
constexpr Vector kVectors[] = {
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
    {"0101010101010101", "95F8A5E5DD31D900", "8000000000000000"},
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "ED39D950FA74BCC4"},
    {"0000000000000000", "0000000000000000", "8CA64DE9C1B123A7"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "7359B2163E4EDC58"},
};

TEST(Des, KnownAnswersBothWays) {
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.key);
        uint8_t schedule[kDesScheduleBytes];
        Block key = Hex(v.key);
        fsetkey(key.b, schedule);
        Block block = Hex(v.plain);
        fencrypt(block.b, 0, schedule);
        EXPECT_EQ(ToHex(block.b), v.cipher);
        fencrypt(block.b, 1, schedule);
        EXPECT_EQ(ToHex(block.b), v.plain);
    }
}

TEST(Des, ParityBitsDoNotEnterTheSchedule) {
    uint8_t a[kDesScheduleBytes];
    uint8_t b[kDesScheduleBytes];
    Block key = Hex("133457799BBCDFF1");
    fsetkey(key.b, a);
    for (uint8_t& byte : key.b) byte ^= 1;
    fsetkey(key.b, b);
    EXPECT_EQ(std::string(a, a + sizeof a), std::string(b, b + sizeof b));
}

TEST(Des, EveryBlockComesBack) {
    uint8_t schedule[kDesScheduleBytes];
    Block key = Hex("3B3898371520F75E");
    fsetkey(key.b, schedule);
    for (int n = 0; n < 64; ++n) {
        Block block{};
        for (int i = 0; i < 8; ++i) block.b[i] = uint8_t(n * 37 + i * 11);
        const Block original = block;
        fencrypt(block.b, 0, schedule);
        EXPECT_NE(ToHex(block.b), ToHex(original.b));
        fencrypt(block.b, 7, schedule);  // any non-zero value deciphers
        EXPECT_EQ(ToHex(block.b), ToHex(original.b));
    }
}

}  // namespace
