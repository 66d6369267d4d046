#include "platform/QuickDraw.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Pictures.h"
#include "tests/support/ScratchHome.h"

namespace {

bool IsBlack(const RGBColor& c) { return c.red == 0 && c.green == 0 && c.blue == 0; }
bool IsWhite(const RGBColor& c) { return c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF; }

// An offscreen port made current for the test and freed afterwards.
class QuickDrawTest : public ::testing::Test {
protected:
    void SetUp() override { platform::ResetDrawingForTesting(); }
    void TearDown() override {
        for (GrafPtr p : ports_) platform::DisposePort(p);
        platform::ResetDrawingForTesting();
    }
    GrafPtr Offscreen(const Rect& bounds) {
        GrafPtr p = platform::NewOffscreenPort(bounds);
        ports_.push_back(p);
        SetPort(p);
        return p;
    }
    std::vector<GrafPtr> ports_;
};

TEST_F(QuickDrawTest, PixelModelClipAndOrigin) {
    GrafPtr port = Offscreen(Rect{0, 0, 40, 40});
    // A 1-pixel frame of (0,0,10,10) draws inside the rectangle.
    Rect r{0, 0, 10, 10};
    FrameRect(&r);
    EXPECT_TRUE(IsBlack(platform::PortPixel(port, 0, 0)));
    EXPECT_TRUE(IsBlack(platform::PortPixel(port, 9, 9)));
    EXPECT_TRUE(IsWhite(platform::PortPixel(port, 10, 10)));
    EXPECT_TRUE(IsWhite(platform::PortPixel(port, 1, 1)));
    EraseRect(&port->portRect);

    // The clip keeps its local coordinates when the origin moves.
    Rect clip{0, 0, 10, 10};
    ClipRect(&clip);
    SetOrigin(5, 5);
    Rect port0;
    GetPortBounds(port, &port0);
    EXPECT_EQ(port0.left, 5);
    EXPECT_EQ(port0.bottom, 45);
    Rect big{0, 0, 20, 20};
    PaintRect(&big);
    ASSERT_FALSE(platform::DrawOps(port).empty());
    const platform::DrawOp& op = platform::DrawOps(port).back();
    EXPECT_EQ(op.op, "PaintRect");
    EXPECT_TRUE(EqualRect(&op.rect, &big));  // listed in local coordinates
    SetOrigin(0, 0);
    // Painted: local (5..10) under origin 5 = pixels 0..4.
    EXPECT_TRUE(IsBlack(platform::PortPixel(port, 0, 0)));
    EXPECT_TRUE(IsBlack(platform::PortPixel(port, 4, 4)));
    EXPECT_TRUE(IsWhite(platform::PortPixel(port, 5, 5)));
    EXPECT_TRUE(IsWhite(platform::PortPixel(port, 12, 12)));

    // A local point becomes global through the port's position.
    port->globalOrigin = Point{100, 50};
    Point pt{3, 4};
    LocalToGlobal(&pt);
    EXPECT_EQ(pt.h, 54);
    EXPECT_EQ(pt.v, 103);
    GlobalToLocal(&pt);
    EXPECT_EQ(pt.h, 4);
}

TEST_F(QuickDrawTest, DrawingInTheXorModeTwiceLeavesEveryPixelAsItWas) {
    GrafPtr port = Offscreen(Rect{0, 0, 60, 80});
    // Something to draw over: colours, a grey pattern and text.
    RGBColor teal{0x1234, 0x8765, 0xABCD};
    RGBForeColor(&teal);
    Rect band{10, 0, 30, 80};
    PaintRect(&band);
    Pattern gray;
    GetQDGlobalsGray(&gray);
    PenPat(&gray);
    Rect patch{35, 5, 55, 40};
    PaintRect(&patch);
    PenNormal();
    MoveTo(42, 50);
    platform::DrawMacRoman("Net");
    auto pixels = [&] {
        std::vector<RGBColor> all;
        for (SmallInt v = 0; v < 60; ++v)
            for (SmallInt h = 0; h < 80; ++h) all.push_back(platform::PortPixel(port, h, v));
        return all;
    };
    auto same = [](const RGBColor& a, const RGBColor& b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    };
    const std::vector<RGBColor> before = pixels();
    // The editor's outlines and shape previews: frames, lines and ovals in
    // widths 1 to 3, black and grey; each drawn twice.
    auto drawAll = [&] {
        for (SmallInt width = 1; width <= 3; ++width) {
            PenNormal();
            PenMode(patXor);
            PenSize(width, width);
            if (width == 2) PenPat(&gray);
            Rect frame{SmallInt(3 + width), SmallInt(2 + width), SmallInt(47 + width), SmallInt(71 - width)};
            FrameRect(&frame);
            FrameOval(&frame);
            MoveTo(SmallInt(1 + width), 58);
            LineTo(SmallInt(70 - width), SmallInt(2 + width * 3));
        }
        PenNormal();
    };
    drawAll();
    bool changed = false;
    const std::vector<RGBColor> between = pixels();
    for (std::size_t i = 0; i < before.size(); ++i)
        changed = changed || !same(before[i], between[i]);
    EXPECT_TRUE(changed);
    drawAll();
    const std::vector<RGBColor> after = pixels();
    ASSERT_EQ(after.size(), before.size());
    int differ = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (!same(before[i], after[i])) ++differ;
    EXPECT_EQ(differ, 0) << "pixels not restored";
}

TEST_F(QuickDrawTest, PatternModes) {
    GrafPtr port = Offscreen(Rect{0, 0, 8, 8});
    Rect all{0, 0, 8, 8};
    PaintRect(&all);
    // Dimming: bit-clear with the gray pattern whitens every other pixel.
    Pattern gray;
    GetQDGlobalsGray(&gray);
    PenMode(patBic);
    PenPat(&gray);
    PaintRect(&all);
    EXPECT_TRUE(IsWhite(platform::PortPixel(port, 0, 0)));
    EXPECT_TRUE(IsBlack(platform::PortPixel(port, 1, 0)));
    EXPECT_TRUE(IsBlack(platform::PortPixel(port, 0, 1)));
    EXPECT_TRUE(IsWhite(platform::PortPixel(port, 1, 1)));
    PenNormal();
    InvertRect(&all);
    EXPECT_TRUE(IsBlack(platform::PortPixel(port, 0, 0)));
    EXPECT_TRUE(IsWhite(platform::PortPixel(port, 1, 0)));
    // Erasing uses the background colour.
    RGBColor blue{0, 0, 0xFFFF};
    RGBBackColor(&blue);
    EraseRect(&all);
    const RGBColor px = platform::PortPixel(port, 3, 3);
    EXPECT_EQ(px.blue, 0xFFFF);
    EXPECT_EQ(px.red, 0);
    // A classic colour paints in its hue.
    ForeColor(redColor);
    PaintRect(&all);
    EXPECT_GT(platform::PortPixel(port, 3, 3).red, 0xC000);
    EXPECT_LT(platform::PortPixel(port, 3, 3).blue, 0x1000);
}

// The hilite pen mode swaps the background colour (white, grey) and the
// system's highlight colour and leaves every other colour; painting again
// takes the highlight away.
TEST_F(QuickDrawTest, HiliteModeSwapsBackgroundAndHighlightOnly) {
    RGBColor highlight;
    LMGetHiliteRGB(&highlight);
    const auto same = [](const RGBColor& a, const RGBColor& b) {
        return (a.red >> 8) == (b.red >> 8) && (a.green >> 8) == (b.green >> 8) && (a.blue >> 8) == (b.blue >> 8);
    };
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, grey{0xEEEE, 0xEEEE, 0xEEEE}, red{0xFFFF, 0, 0},
        black{0, 0, 0};
    for (const RGBColor& paper : {white, grey}) {
        GrafPtr port = Offscreen(Rect{0, 0, 8, 8});
        RGBBackColor(&paper);
        Rect all{0, 0, 8, 8};
        EraseRect(&all);
        Rect ink{0, 0, 1, 1}, marked{0, 1, 1, 2};
        RGBForeColor(&red);
        PaintRect(&ink);
        RGBForeColor(&black);
        PaintRect(&marked);
        Rect within{0, 0, 6, 6};
        PenMode(hilite);
        PaintRect(&within);
        EXPECT_TRUE(same(platform::PortPixel(port, 3, 3), highlight));
        EXPECT_TRUE(same(platform::PortPixel(port, 7, 7), paper));  // outside the shape
        EXPECT_TRUE(same(platform::PortPixel(port, 0, 0), red));
        EXPECT_TRUE(same(platform::PortPixel(port, 1, 0), black));
        EXPECT_EQ(platform::DrawOps(port).back().mode, hilite);
        PaintRect(&within);
        EXPECT_TRUE(same(platform::PortPixel(port, 3, 3), paper));
        EXPECT_TRUE(same(platform::PortPixel(port, 0, 0), red));
        PenNormal();
    }
}

TEST_F(QuickDrawTest, TextIsListedAndAdvancesThePen) {
    GrafPtr port = platform::NewRecordingPort(Rect{0, 0, 200, 300});
    ports_.push_back(port);
    SetPort(port);
    TextFont(kFontIDHelvetica);
    TextSize(9);
    TextFace(bold);
    ForeColor(blueColor);
    MoveTo(202, 107);
    const Str255 s("Gross Pay");
    const SmallInt width = StringWidth(s);
    DrawString(s);
    Point pen;
    GetPen(&pen);
    EXPECT_EQ(pen.h, 202 + width);
    EXPECT_EQ(pen.v, 107);
    DrawString(Str255::fromBytes("Caf\x8E"));  // MacRoman é
    ASSERT_EQ(platform::DrawOps(port).size(), 2u);
    const platform::DrawOp& op = platform::DrawOps(port)[0];
    EXPECT_EQ(op.op, "Text");
    EXPECT_EQ(op.text, "Gross Pay");
    EXPECT_EQ(op.font, "Helvetica");
    EXPECT_EQ(op.size, 9);
    EXPECT_EQ(op.face, bold);
    EXPECT_EQ(op.from.h, 202);
    EXPECT_EQ(op.from.v, 107);
    EXPECT_EQ(op.rect.right, 202 + width);
    EXPECT_EQ(op.color.blue, 0xD400);
    EXPECT_EQ(platform::DrawOps(port)[1].text, "Caf\xC3\xA9");
    EXPECT_EQ(platform::DrawOps(port)[1].from.h, 202 + width);
    // Hidden pen: nothing is listed, the pen still moves.
    HidePen();
    DrawString(s);
    ShowPen();
    EXPECT_EQ(platform::DrawOps(port).size(), 2u);
    platform::ClearDrawOps(port);
    EXPECT_TRUE(platform::DrawOps(port).empty());
}

TEST_F(QuickDrawTest, RegionSetOperations) {
    struct Case {
        const char* what;
        void (*op)(RgnHandle, RgnHandle, RgnHandle);
        Rect a, b;
        std::vector<Point> in, out;  // points (v, h)
        bool empty;
        Rect bbox;
    } cases[] = {
        {"union of apart rects", UnionRgn, {0, 0, 10, 10}, {20, 20, 30, 30},
         {{0, 0}, {9, 9}, {20, 20}, {29, 29}}, {{10, 10}, {15, 15}, {0, 20}}, false, {0, 0, 30, 30}},
        {"sect of overlapping", SectRgn, {0, 0, 10, 10}, {5, 5, 15, 15}, {{5, 5}, {9, 9}}, {{4, 4}, {10, 10}},
         false, {5, 5, 10, 10}},
        {"sect of apart", SectRgn, {0, 0, 10, 10}, {20, 20, 30, 30}, {}, {{0, 0}, {20, 20}}, true, {0, 0, 0, 0}},
        {"diff leaves an L", DiffRgn, {0, 0, 10, 10}, {5, 5, 15, 15}, {{0, 0}, {9, 4}, {4, 9}},
         {{5, 5}, {9, 9}}, false, {0, 0, 10, 10}},
        {"xor of overlapping", XorRgn, {0, 0, 10, 10}, {5, 5, 15, 15}, {{0, 0}, {14, 14}}, {{5, 5}, {9, 9}},
         false, {0, 0, 15, 15}},
        {"diff of itself", DiffRgn, {0, 0, 10, 10}, {0, 0, 10, 10}, {}, {{0, 0}}, true, {0, 0, 0, 0}},
    };
    RgnHandle a = NewRgn(), b = NewRgn(), dst = NewRgn(), copy = NewRgn();
    for (const Case& c : cases) {
        RectRgn(a, &c.a);
        RectRgn(b, &c.b);
        c.op(a, b, dst);
        EXPECT_EQ(EmptyRgn(dst), c.empty) << c.what;
        Rect bbox;
        GetRegionBounds(dst, &bbox);
        EXPECT_TRUE(EqualRect(&bbox, &c.bbox)) << c.what;
        for (Point p : c.in) EXPECT_TRUE(PtInRgn(p, dst)) << c.what << " " << p.h << "," << p.v;
        for (Point p : c.out) EXPECT_FALSE(PtInRgn(p, dst)) << c.what << " " << p.h << "," << p.v;
        // The stored form reads back as the same region.
        CopyRgn(dst, copy);
        EXPECT_TRUE(EqualRgn(dst, copy)) << c.what;
    }
    // A rectangle is stored as 10 bytes; an L shape carries scan lines.
    const Rect r{0, 0, 10, 10};
    RectRgn(a, &r);
    EXPECT_EQ((**a).rgnSize, 10);
    const Rect hole{5, 5, 15, 15};
    RectRgn(b, &hole);
    DiffRgn(a, b, dst);
    EXPECT_GT((**dst).rgnSize, 10);
    // Shrinking the L by one pixel on each side.
    InsetRgn(dst, 1, 1);
    EXPECT_TRUE(PtInRgn(Point{1, 1}, dst));
    EXPECT_FALSE(PtInRgn(Point{0, 0}, dst));
    EXPECT_FALSE(PtInRgn(Point{4, 8}, dst));
    // OpenRgn/CloseRgn collects the shapes drawn.
    OpenRgn();
    FrameRect(&r);
    const Rect second{20, 0, 30, 10};
    PaintRect(&second);
    CloseRgn(copy);
    EXPECT_TRUE(PtInRgn(Point{25, 5}, copy));
    EXPECT_TRUE(PtInRgn(Point{5, 5}, copy));
    EXPECT_FALSE(PtInRgn(Point{15, 5}, copy));
    EXPECT_TRUE(RectInRgn(&second, copy));
    DisposeRgn(a);
    DisposeRgn(b);
    DisposeRgn(dst);
    DisposeRgn(copy);
}

TEST_F(QuickDrawTest, RegionsReachingTheLastCoordinateKeepTheirShape) {
    // The stored form ends scan lines and the region with 32767, so an edge
    // there must not be written as that word: the wide-open clip less a
    // rectangle keeps the rest of its area on every side.
    RgnHandle rgn = NewRgn(), hole = NewRgn(), back = NewRgn();
    SetRectRgn(rgn, -32767, -32767, 32767, 32767);
    SetRectRgn(hole, 10, 10, 20, 20);
    DiffRgn(rgn, hole, rgn);
    SetClip(rgn);
    GetClip(back);
    for (RgnHandle r : {rgn, back}) {
        EXPECT_FALSE(PtInRgn(Point{15, 15}, r));
        EXPECT_TRUE(PtInRgn(Point{15, 25}, r));          // beside the hole
        EXPECT_TRUE(PtInRgn(Point{30000, 30000}, r));    // in the last band
        EXPECT_TRUE(PtInRgn(Point{15, 32700}, r));       // far right beside the hole
        EXPECT_TRUE(PtInRgn(Point{-32767, -32767}, r));
    }
    EXPECT_TRUE(EqualRgn(rgn, back));
    DisposeRgn(rgn);
    DisposeRgn(hole);
    DisposeRgn(back);
}

class QuickDrawPngTest : public ScratchHome {};

TEST_F(QuickDrawPngTest, PortWrittenAsPngOfItsSize) {
    platform::ResetDrawingForTesting();
    GrafPtr port = platform::NewOffscreenPort(Rect{10, 20, 58, 120});  // 100 x 48
    SetPort(port);
    TextFont(kFontIDHelvetica);
    TextSize(12);
    MoveTo(25, 40);
    DrawString(Str255("Net Pay"));
    Rect r{12, 22, 30, 60};
    FrameRect(&r);
    const std::string path = home() + "/port.png";
    ASSERT_EQ(platform::WritePortPNG(port, path), noErr);
    const std::string png = readFile("port.png");
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    auto be32 = [&](std::size_t i) {
        return (uint32_t(uint8_t(png[i])) << 24) | (uint32_t(uint8_t(png[i + 1])) << 16) |
               (uint32_t(uint8_t(png[i + 2])) << 8) | uint32_t(uint8_t(png[i + 3]));
    };
    EXPECT_EQ(be32(16), 100u);
    EXPECT_EQ(be32(20), 48u);
    // A port without pixels cannot be written; a bad path is an I/O error.
    GrafPtr none = platform::NewRecordingPort(Rect{0, 0, 10, 10});
    EXPECT_EQ(platform::WritePortPNG(none, home() + "/none.png"), paramErr);
    EXPECT_EQ(platform::WritePortPNG(port, home() + "/no/such/folder/x.png"), ioErr);
    platform::DisposePort(none);
    platform::DisposePort(port);
    platform::ResetDrawingForTesting();
}

// A picture of the screen shows pay data: the file is the owner's alone
// whatever the umask (and made so when it was readable by others), and a
// link planted at its name is not written through.
TEST_F(QuickDrawPngTest, ThePngIsTheOwnersAloneAndNeverWrittenThroughALink) {
    platform::ResetDrawingForTesting();
    GrafPtr port = platform::NewOffscreenPort(Rect{0, 0, 20, 20});
    const mode_t umaskBefore = ::umask(0);
    writeFile("old.png", "an older picture");
    ::chmod((home() + "/old.png").c_str(), 0644);
    const OSErr fresh = platform::WritePortPNG(port, home() + "/screen.png");
    const OSErr over = platform::WritePortPNG(port, home() + "/old.png");
    ::umask(umaskBefore);
    ASSERT_EQ(fresh, noErr);
    ASSERT_EQ(over, noErr);
    for (const char* name : {"/screen.png", "/old.png"}) {
        struct stat st {};
        ASSERT_EQ(::stat((home() + name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
    }
    writeFile("elsewhere.txt", "kept");
    std::filesystem::create_symlink(home() + "/elsewhere.txt", home() + "/linked.png");
    EXPECT_NE(platform::WritePortPNG(port, home() + "/linked.png"), noErr);
    EXPECT_EQ(readFile("elsewhere.txt"), "kept");
    platform::DisposePort(port);
    platform::ResetDrawingForTesting();
}

}  // namespace

// A port lists its drawing calls only when listing is asked for: by default
// for the ports made from then on (the test programs ask at their start, a
// pay run does not), or for one port. A picture's calls are always listed.
TEST_F(QuickDrawTest, DrawingCallsAreListedOnlyWhenAsked) {
    struct Case {
        const char* what;
        bool byDefault;
        int forThePort;  // -1: as the default, 0: off, 1: on
        bool listed;
    };
    const Case cases[] = {
        {"not asked", false, -1, false},
        {"asked for every port", true, -1, true},
        {"asked for the port only", false, 1, true},
        {"turned off for the port", true, 0, false},
    };
    const Rect bounds{0, 0, 40, 40};
    const GrafPtr base = Offscreen(bounds);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::SetDrawOpLoggingByDefault(c.byDefault);
        for (GrafPtr port : {platform::NewOffscreenPort(bounds), platform::NewRecordingPort(bounds)}) {
            if (c.forThePort >= 0) platform::SetDrawOpLogging(port, c.forThePort == 1);
            SetPort(port);
            const Rect r{5, 5, 20, 20};
            FrameRect(&r);
            MoveTo(5, 30);
            DrawString(Str255("ab"));
            EXPECT_EQ(platform::DrawOps(port).size(), c.listed ? 2u : 0u);
            SetPort(base);
            platform::DisposePort(port);
        }
    }
    platform::SetDrawOpLoggingByDefault(false);
    SetPort(base);
    PicHandle pic = OpenPicture(&bounds);
    const Rect r{5, 5, 20, 20};
    PaintRect(&r);
    ClosePicture();
    EXPECT_EQ(platform::ListPictureOps(pic, nullptr).size(), 2u);  // "DrawPicture", then its rectangle
    KillPicture(pic);
    platform::SetDrawOpLoggingByDefault(true);
}

// Condensed and extended type keep the run's width (one pixel less or more a
// character) and narrow or widen the plain run evenly: every letter keeps its
// share, so a run of narrow letters does not crowd them together while the
// wide ones around it keep their room.
TEST_F(QuickDrawTest, CondensedAndExtendedTextIsThePlainTextNarrowedOrWidenedEvenly) {
    GrafPtr port = Offscreen(Rect{0, 0, 20, 200});
    TextFont(kFontIDGeneva);
    TextSize(10);
    const std::string text = "llllllllllWWWWWWWWWW";
    constexpr SmallInt x0 = 4;
    // The ink's horizontal centre, from the pen's start.
    auto inkCentre = [&](Style face) {
        EraseRect(&port->portRect);
        TextFace(face);
        MoveTo(x0, 14);
        platform::DrawMacRoman(text);
        double sum = 0, weight = 0;
        for (SmallInt x = 0; x < 200; ++x)
            for (SmallInt y = 0; y < 20; ++y) {
                const double ink = 1.0 - platform::PortPixel(port, x, y).red / 65535.0;
                sum += ink * (x + 0.5 - x0);
                weight += ink;
            }
        return weight > 0 ? sum / weight : 0.0;
    };
    const double plain = inkCentre(normal);
    const long plainWidth = platform::TextWidthIn(kFontIDGeneva, 10, normal, text);
    for (Style face : {Style(condense), Style(extend), Style(bold | condense)}) {
        const long width = platform::TextWidthIn(kFontIDGeneva, 10, face, text);
        const long plainOfFace = platform::TextWidthIn(kFontIDGeneva, 10, Style(face & ~condense & ~extend), text);
        EXPECT_EQ(width, plainOfFace + ((face & condense) ? -1 : 1) * long(text.size())) << int(face);
        const double expected = (face & bold) ? inkCentre(bold) * double(width) / double(plainOfFace)
                                              : plain * double(width) / double(plainWidth);
        EXPECT_NEAR(inkCentre(face), expected, 1.0) << "face " << int(face);
    }
}

namespace {

// The Command-key symbol (character 17 of the system font, as in a "Find ⌘F"
// button) drawn in text: the shape the menus draw beside a keyboard
// equivalent, scaled to the size: four loops with their holes at the corners
// of a square 11/12 of the size across, joined by a smaller open square.
TEST_F(QuickDrawTest, TheCommandKeySymbolInTextIsFourOpenLoopsAroundAnOpenSquare) {
    for (SmallInt size : {SmallInt(12), SmallInt(24)}) {
        SCOPED_TRACE(size);
        GrafPtr port = Offscreen(Rect{0, 0, 60, 80});
        TextFont(systemFont);
        TextSize(size);
        constexpr SmallInt x0 = 10, baseline = 40;
        MoveTo(x0, baseline);
        platform::DrawMacRoman("\x11");
        auto ink = [&](int h, int v) {
            const RGBColor c = platform::PortPixel(port, SmallInt(h), SmallInt(v));
            return (c.red >> 8) + (c.green >> 8) + (c.blue >> 8) < 3 * 128;
        };
        int left = 100, right = -1, top = 100, bottom = -1;
        for (int v = 0; v < 60; ++v)
            for (int h = 0; h < 80; ++h)
                if (ink(h, v)) {
                    left = std::min(left, h);
                    right = std::max(right, h);
                    top = std::min(top, v);
                    bottom = std::max(bottom, v);
                }
        const int across = size * 11 / 12;
        EXPECT_EQ(right - left + 1, across);
        EXPECT_EQ(bottom - top + 1, across);
        EXPECT_EQ(bottom, baseline + size / 12 - 1) << "it reaches just below the baseline";
        // Each loop has its hole and is closed round it; the square between them is open.
        const int loop = size * 5 / 12, step = size * 6 / 12;
        for (int dv : {0, step})
            for (int dh : {0, step}) {
                SCOPED_TRACE(std::to_string(dh) + "," + std::to_string(dv));
                const int ch = left + dh + loop / 2, cv = top + dv + loop / 2;
                EXPECT_FALSE(ink(ch, cv)) << "the loop's hole";
                EXPECT_TRUE(ink(left + dh, cv)) << "its left side";
                EXPECT_TRUE(ink(ch, top + dv)) << "its top";
            }
        EXPECT_FALSE(ink(left + across / 2, top + across / 2)) << "the open square";
        EXPECT_TRUE(ink(left + across / 2, top + size * 3 / 12)) << "the square's top edge";
    }
}

}  // namespace
