// The engine's text and number conversions and the payroll's string bridge.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "taxtables/RivodadiLibraryWrapper.h"
#include "taxtables/engine/RivodadiEngine.h"

namespace {

std::string Text(double v) {
    Str255 s;
    RBLRealToString(v, s);
    return std::string(s.bytes());
}

TEST(EngineConversions, NumberTexts) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.5, "0.5 "},        {1234.56, "1,234.56"}, {0, "0.  "},          {12, "12.  "},
        {0.05, "0.05"},       {1234567.891, "1,234,567.89"}, {-700, "-700.  "}, {-0.001, "0.  "},
        {100.1, "100.1 "},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.value), c.text) << c.value;
    char out[32];
    RBLRealToCharPointer(0.5, out);
    EXPECT_STREQ(out, "0.5 ");
    Str255 many;
    RBLRealToStringManyPlaces(0.0145, many);
    EXPECT_EQ(std::string(many.bytes()), "0.0145");
    RBLRealToStringManyPlaces(1234.5, many);
    EXPECT_EQ(std::string(many.bytes()), "1,234.5");
}

TEST(EngineConversions, ReadingNumbers) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1,234.56", 1234.56}, {"(12.00)", -12},  {"abc", 0},     {"", 0},        {"0.5 ", 0.5},
        {"-700.  ", -700},     {"1.234", 1.234},  {" 42 ", 42},   {"12abc", 0},   {"1.2.3", 0},
        {".", 0},              {"1,000", 1000},   {"-", 0},       {"( 3 )", -3},  {".25", 0.25},
        {"7.", 7},             {"0.1", 0.1},      {"-0.30000000000000004", -0.30000000000000004},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(RBLCharPointerToReal(c.text), c.value) << c.text;
    EXPECT_DOUBLE_EQ(RBLStringToReal(Str255("2,500.50")), 2500.5);
    EXPECT_DOUBLE_EQ(RBLCharPointerToReal(nullptr), 0.0);
    // Past the range of a double: as large as it gets, with its sign.
    const std::string huge = "1" + std::string(400, '0');
    EXPECT_EQ(RBLCharPointerToReal(huge.c_str()), HUGE_VAL);
    EXPECT_EQ(RBLCharPointerToReal(("-" + huge).c_str()), -HUGE_VAL);
}

TEST(EngineConversions, TextCopies) {
    char out[256];
    RBLCopyFromStr255NoCommas(Str255("1,234,567.00"), out);
    EXPECT_STREQ(out, "1234567.00");
    Str255 source("abcdef");
    RBLCopyFromStr255(source, out, 3);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(source.size(), 3u);  // the source itself is cut
    Str255 dest = Str255::fromBytes(std::string(250, 'x'));
    RBLAppendFromCharPointer(dest, "0123456789");
    EXPECT_EQ(dest.size(), 255u);
    RBLAppendFromCharPointer(dest, nullptr);
    EXPECT_EQ(dest.size(), 255u);
    RBLCopyFromCharPointer(dest, nullptr);
    EXPECT_TRUE(dest.empty());
    RBLCopyPStringToStr255(dest, Str255("ab"), "cd");
    EXPECT_TRUE(dest == "abcd");
    RBLAppendToStr255(dest, Str255("e"));
    EXPECT_TRUE(dest == "abcde");
}

TEST(EngineConversions, BitsAndByteOrder) {
    LongInt word = 0x2;
    EXPECT_TRUE(RBLBitTester(&word, 1));
    EXPECT_TRUE(RBLBitTester(&word, 33));
    EXPECT_FALSE(RBLBitTester(&word, 0));
    word = LongInt(0x80000000u);
    EXPECT_TRUE(RBLBitTester(&word, 31));
    double d = 1234.5;
    EXPECT_DOUBLE_EQ(RBLDoubleBigToHost(RBLDoubleHostToBig(d)), d);
    unsigned char bytes[8];
    double big = RBLDoubleHostToBig(1.0);
    std::memcpy(bytes, &big, 8);
    EXPECT_EQ(bytes[0], 0x3F);  // stored most significant byte first
    EXPECT_EQ(RBGetRecordSize(), 30);
}

// Swaps a record placed at `offset` bytes past an 8-byte boundary: the file
// format packs records to 2 bytes, so a record may start at any even
// address. Swapping twice gives the bytes back; once, the LongInt at
// `fieldAt` reads as `expected` from the big-endian bytes 00 00 01 02.
template <typename Rec>
void SwapWherever(std::size_t offset, std::size_t fieldAt) {
    alignas(8) unsigned char buffer[sizeof(Rec) + 8];
    unsigned char pattern[sizeof(Rec)];
    for (std::size_t i = 0; i < sizeof pattern; ++i) pattern[i] = (unsigned char)(i * 7 + 3);
    const unsigned char big[4] = {0, 0, 1, 2};
    std::memcpy(pattern + fieldAt, big, 4);
    Rec* rec = new (buffer + offset) Rec;
    std::memcpy(static_cast<void*>(rec), pattern, sizeof pattern);
    RBLSwapRecord(*rec);
    LongInt field = 0;
    std::memcpy(&field, reinterpret_cast<unsigned char*>(rec) + fieldAt, 4);
    EXPECT_EQ(field, 0x102) << "offset " << offset;
    RBLSwapRecord(*rec);
    EXPECT_EQ(std::memcmp(static_cast<void*>(rec), pattern, sizeof pattern), 0) << "offset " << offset;
}

TEST(EngineConversions, StoredRecordsSwapWhereverThePackingPlacesThem) {
    for (std::size_t offset : {0u, 2u, 4u, 6u}) {
        SwapWherever<RBSimpleMethodRec>(offset, 48);
        SwapWherever<RBComplexMethodRec>(offset, 36);
        SwapWherever<RBLocationRec>(offset, 260);
        SwapWherever<RBTableSetRec>(offset, 268);
        SwapWherever<RBTableRowRec>(offset, 40);
        SwapWherever<RBVariableRec>(offset, 782);
        SwapWherever<RBBaseTaxRec>(offset, 528);
        SwapWherever<RBFileSettingsRec>(offset, 1028);
        SwapWherever<RBHolidayDatesRec>(offset, 60);
    }
}

TEST(EngineConversions, StringBridge) {
    RBShortString shortText;
    RIVODADILIBRARYWRAPPER_RBW_CONVERTTOSHORTSTRING(shortText, Str255(std::string(40, 'a')));
    EXPECT_EQ(std::strlen(shortText), 31u);
    Str255 back;
    RIVODADILIBRARYWRAPPER_RBW_CONVERTFROMSHORTSTRING(shortText, back);
    EXPECT_EQ(back.size(), 31u);
    RBMediumString medium;
    RIVODADILIBRARYWRAPPER_RBW_CONVERTTOMEDIUMSTRING(medium, Str255(std::string(120, 'b')));
    EXPECT_EQ(std::strlen(medium), 99u);
    RBLongString longText;
    RIVODADILIBRARYWRAPPER_RBW_CONVERTTOLONGSTRING(longText, Str255(std::string(255, 'c')));
    EXPECT_EQ(std::strlen(longText), 255u);
    RIVODADILIBRARYWRAPPER_RBW_CONVERTFROMLONGSTRING(longText, back);
    EXPECT_EQ(back.size(), 255u);
    RIVODADILIBRARYWRAPPER_RBW_CONVERTFROMRAWPOINTER("12-3456789", back);
    EXPECT_TRUE(back == "12-3456789");
    EXPECT_TRUE(RIVODADILIBRARYWRAPPER_RBW_CONVERTFROMRAWPOINTERFUNCTION(nullptr).empty());
    RIVODADILIBRARYWRAPPER_DEBUGRB();
}

}  // namespace
