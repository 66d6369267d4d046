// Bitmaps and pixel maps built from bytes and copied into ports by CopyBits.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Memory.h"
#include "platform/QuickDraw.h"

namespace {

constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kRed{0xFFFF, 0, 0};
constexpr RGBColor kBlue{0, 0, 0xFFFF};
constexpr RGBColor kYellow{0xFFFF, 0xFFFF, 0};

std::string Hex(const RGBColor& c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02x%02x%02x", c.red >> 8, c.green >> 8, c.blue >> 8);
    return buf;
}

class BitmapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetDrawingForTesting();
        port_ = platform::NewOffscreenPort(Rect{0, 0, 60, 80});
        SetPort(port_);
    }
    void TearDown() override {
        platform::DisposePort(port_);
        platform::ResetDrawingForTesting();
    }
    std::string At(int h, int v) { return Hex(platform::PortPixel(port_, SmallInt(h), SmallInt(v))); }
    const BitMap* Port() { return GetPortBitMapForCopyBits(port_); }

    GrafPtr port_ = nullptr;
};

// Two pixels side by side (a third, the same as the first, for depths whose
// rows would otherwise be one byte), copied each to a 4 x 4 square.
TEST_F(BitmapsTest, EachDepthIsCopiedInItsColours) {
    struct Case {
        const char* what;
        SmallInt pixelSize;
        std::string bytes;
        std::vector<RGBColor> colors;
        bool alpha;
        RGBColor first, second;  // kWhite for a pixel that leaves the port as it was
    } cases[] = {
        {"1 bit, standard colours", 1, std::string("\x40\x00", 2), {}, false, kWhite, kBlack},
        {"2 bits, own table", 2, std::string("\x20\x00", 2), {kBlue, kYellow, kRed}, false, kBlue, kRed},
        {"4 bits, standard colours", 4, std::string("\x3F\x00", 2), {}, false, RGBColor{0xDDDD, 0x0808, 0x0606},
         kBlack},
        {"8 bits, own table", 8, std::string("\x01\x00", 2), {kYellow, kBlue}, false, kBlue, kYellow},
        {"16 bits", 16, std::string("\x7C\x00\x00\x1F", 4), {}, false, kRed, kBlue},
        {"32 bits", 32, std::string("\x00\xFF\x00\x00\x00\x00\x00\xFF", 8), {}, false, kRed, kBlue},
        {"32 bits with alpha", 32, std::string("\x00\xFF\x00\x00\xFF\x00\x00\xFF", 8), {}, true, kWhite, kBlue},
    };
    SmallInt top = 0;
    for (const Case& c : cases) {
        const Rect bounds{0, 0, 1, 2};
        PixMapHandle pm = platform::NewPixMapFromBytes(bounds, c.pixelSize, c.bytes, 0, c.colors, c.alpha);
        ASSERT_NE(pm, nullptr) << c.what;
        EXPECT_EQ((**pm).rowBytes & 0x8000, 0x8000) << c.what;
        const Rect dst{top, 0, SmallInt(top + 4), 8};
        CopyBits(reinterpret_cast<const BitMap*>(*pm), Port(), &bounds, &dst, srcCopy, nullptr);
        EXPECT_EQ(At(1, top + 2), Hex(c.first)) << c.what;
        EXPECT_EQ(At(6, top + 2), Hex(c.second)) << c.what;
        DisposePixMap(pm);
        top = SmallInt(top + 5);
    }
}

TEST_F(BitmapsTest, BitmapModesUseTheColoursOfThePort) {
    // One 1 bit and one 0 bit, on a white port with a blue pen on yellow.
    struct Case {
        SmallInt mode;
        RGBColor one, zero;
    } cases[] = {
        {srcCopy, kBlue, kYellow},   {srcOr, kBlue, kWhite},       {srcXor, kBlack, kWhite},
        {srcBic, kYellow, kWhite},   {notSrcCopy, kYellow, kBlue}, {notSrcOr, kWhite, kBlue},
        {notSrcXor, kWhite, kBlack}, {notSrcBic, kWhite, kYellow},
    };
    BitMapHandle bm = platform::NewBitMapFromBytes(Rect{0, 0, 1, 2}, std::string(1, '\x80'));
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ((**bm).rowBytes, 2);
    RGBForeColor(&kBlue);
    RGBBackColor(&kYellow);
    SmallInt top = 0;
    for (const Case& c : cases) {
        const Rect src{0, 0, 1, 2};
        const Rect dst{top, 0, SmallInt(top + 2), 4};
        CopyBits(*bm, Port(), &src, &dst, c.mode, nullptr);
        EXPECT_EQ(At(0, top), Hex(c.one)) << c.mode;
        EXPECT_EQ(At(3, top + 1), Hex(c.zero)) << c.mode;
        top = SmallInt(top + 3);
    }
    const std::vector<platform::DrawOp>& ops = platform::DrawOps(port_);
    ASSERT_EQ(ops.size(), 8u);
    EXPECT_EQ(ops[4].op, "CopyBits");
    EXPECT_EQ(ops[4].mode, notSrcCopy);
    EXPECT_EQ(ops[4].rect.top, 12);
    platform::DisposeBitMap(bm);
}

TEST_F(BitmapsTest, SourceIsCutToItsBoundsAndMasked) {
    // A 4 x 4 black square at (10, 10) in its own coordinates, copied twice as large.
    BitMapHandle bm = platform::NewBitMapFromBytes(Rect{10, 10, 14, 14}, std::string(8, '\xF0'));
    ASSERT_NE(bm, nullptr);
    // Half of the source rectangle lies left of the bitmap: the destination keeps the right half.
    const Rect src{10, 6, 14, 14};
    const Rect dst{0, 0, 8, 16};
    CopyBits(*bm, Port(), &src, &dst, srcCopy, nullptr);
    ASSERT_EQ(platform::DrawOps(port_).size(), 1u);
    const Rect listed = platform::DrawOps(port_)[0].rect;
    EXPECT_EQ(listed.left, 8);
    EXPECT_EQ(listed.right, 16);
    EXPECT_EQ(At(7, 4), Hex(kWhite));
    EXPECT_EQ(At(8, 4), Hex(kBlack));
    EXPECT_EQ(At(15, 7), Hex(kBlack));
    // A source rectangle outside the bitmap copies nothing and lists nothing.
    const Rect away{20, 20, 30, 30};
    CopyBits(*bm, Port(), &away, &dst, srcCopy, nullptr);
    EXPECT_EQ(platform::DrawOps(port_).size(), 1u);
    // The mask region keeps the copy to its pixels.
    RgnHandle mask = NewRgn();
    SetRectRgn(mask, 30, 30, 34, 34);
    const Rect whole{10, 10, 14, 14};
    const Rect big{28, 28, 36, 36};
    CopyBits(*bm, Port(), &whole, &big, srcCopy, mask);
    EXPECT_EQ(At(29, 31), Hex(kWhite));
    EXPECT_EQ(At(31, 31), Hex(kBlack));
    EXPECT_EQ(At(35, 31), Hex(kWhite));
    DisposeRgn(mask);
    // A pixel map is not a destination.
    PixMapHandle pm = platform::NewPixMapFromBytes(whole, 8, std::string(16, '\0'));
    ASSERT_NE(pm, nullptr);
    CopyBits(*bm, reinterpret_cast<const BitMap*>(*pm), &whole, &whole, srcCopy, nullptr);
    EXPECT_EQ(platform::DrawOps(port_).size(), 2u);
    DisposePixMap(pm);
    platform::DisposeBitMap(bm);
}

TEST_F(BitmapsTest, AnAreaTooLargeForAnImageDrawsNothingAndThePortGoesOn) {
    // A bitmap of the caller's, 64,000 pixels wide: wider than an image can be.
    std::vector<char> row(8000, '\xFF');
    const BitMap huge{row.data(), 8000, Rect{0, -32000, 1, 32000}, nullptr};
    const Rect src{0, -32000, 1, 32000}, dst{0, 0, 10, 10};
    CopyBits(&huge, Port(), &src, &dst, srcCopy, nullptr);
    EXPECT_EQ(At(5, 5), Hex(kWhite));
    const Rect after{20, 20, 30, 30};
    PaintRect(&after);
    EXPECT_EQ(At(25, 25), Hex(kBlack));
}

TEST_F(BitmapsTest, BuildersCheckSizesAndGiveTheirMemoryBack) {
    const long before = platform::LiveMemoryBytes();
    const std::string many(1 << 20, '\0');
    struct Case {
        const char* what;
        Rect bounds;
        SmallInt pixelSize, rowBytes;
        std::size_t bytes, colors;
        bool made;
    } cases[] = {
        {"smallest", Rect{0, 0, 1, 1}, 1, 0, 1, 0, true},
        {"last row needs only its pixels", Rect{0, 0, 2, 9}, 8, 10, 19, 0, true},
        {"one byte short", Rect{0, 0, 2, 9}, 8, 10, 18, 0, false},
        {"empty bounds", Rect{5, 5, 5, 9}, 1, 0, 16, 0, false},
        {"wider than the limit", Rect{0, 0, 1, platform::kMaxBitsSide + 1}, 1, 0, 1024, 0, false},
        {"as wide as the limit", Rect{0, 0, 1, platform::kMaxBitsSide}, 32, 0, 4 * 4095, 0, true},
        {"no such depth", Rect{0, 0, 1, 1}, 3, 0, 16, 0, false},
        {"row too short", Rect{0, 0, 1, 16}, 4, 6, 16, 0, false},
        {"row longer than 14 bits", Rect{0, 0, 1, 16}, 8, 0x4000, 0x4000, 0, false},
        {"16 colours for 4 bits", Rect{0, 0, 1, 1}, 4, 0, 2, 16, true},
        {"17 colours for 4 bits", Rect{0, 0, 1, 1}, 4, 0, 2, 17, false},
        {"colours for direct pixels", Rect{0, 0, 1, 1}, 32, 0, 4, 1, false},
    };
    for (const Case& c : cases) {
        const std::vector<RGBColor> colors(c.colors, kRed);
        PixMapHandle pm =
            platform::NewPixMapFromBytes(c.bounds, c.pixelSize, std::string_view(many).substr(0, c.bytes), c.rowBytes, colors);
        EXPECT_EQ(pm != nullptr, c.made) << c.what;
        if (pm) {
            EXPECT_EQ((**pm).rowBytes & 0x3FFF, c.rowBytes ? c.rowBytes : (((c.bounds.right - c.bounds.left) * c.pixelSize + 15) / 16) * 2)
                << c.what;
            EXPECT_EQ((**pm).pmTable != nullptr, c.colors > 0) << c.what;
        }
        DisposePixMap(pm);
        if (c.pixelSize == 1) {
            BitMapHandle bm = platform::NewBitMapFromBytes(c.bounds, std::string_view(many).substr(0, c.bytes), c.rowBytes);
            EXPECT_EQ(bm != nullptr, c.made) << c.what;
            platform::DisposeBitMap(bm);
        }
    }
    PixMapHandle empty = NewPixMap();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ((**empty).pixelSize, 1);
    // An empty pixel map copies nothing.
    const Rect r{0, 0, 4, 4};
    CopyBits(reinterpret_cast<const BitMap*>(*empty), Port(), &r, &r, srcCopy, nullptr);
    EXPECT_TRUE(platform::DrawOps(port_).empty());
    DisposePixMap(empty);
    EXPECT_EQ(platform::LiveMemoryBytes(), before);
}

}  // namespace
