#include "platform/Pictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ScratchHome.h"

namespace {

uint16_t BE16(const std::string& b, std::size_t i) { return uint16_t((uint8_t(b[i]) << 8) | uint8_t(b[i + 1])); }

// A scene using every kind of call a picture records.
void DrawScene() {
    TextFace(normal);
    PenNormal();
    Rect clip{0, 0, 90, 190};
    ClipRect(&clip);
    PenSize(2, 1);
    MoveTo(10, 20);
    LineTo(60, 20);
    LineTo(60, 30);  // line-from
    TextFont(kFontIDHelvetica);
    TextSize(9);
    MoveTo(10, 40);
    DrawString(Str255("Gross Pay"));
    ForeColor(redColor);
    MoveTo(80, 40);
    DrawString(Str255("1,000.00"));  // same line: DH text
    ForeColor(blackColor);
    TextFace(bold | italic);
    TextFont(kFontIDTimes);
    MoveTo(10, 55);
    DrawString(Str255("Total"));
    PenNormal();
    Rect r{60, 10, 70, 50};
    FrameRect(&r);
    Pattern gray;
    GetQDGlobalsGray(&gray);
    Rect f{60, 60, 70, 100};
    FillRect(&f, &gray);
    Rect o{72, 10, 80, 30};
    PaintOval(&o);
    Rect rr{72, 40, 80, 70};
    FrameRoundRect(&rr, 6, 4);
    Rect a{72, 80, 88, 96};
    PaintArc(&a, 0, 90);
    PenMode(patBic);
    PenPat(&gray);
    Rect dim{60, 120, 70, 150};
    PaintRect(&dim);
    PenNormal();
    PolyHandle poly = OpenPoly();
    MoveTo(110, 10);
    LineTo(130, 30);
    LineTo(110, 30);
    LineTo(110, 10);
    ClosePoly();
    FramePoly(poly);
    KillPoly(poly);
    RgnHandle l = NewRgn(), cut = NewRgn();
    SetRectRgn(l, 140, 10, 160, 30);
    SetRectRgn(cut, 150, 20, 160, 30);
    DiffRgn(l, cut, l);
    PaintRgn(l);
    DisposeRgn(l);
    DisposeRgn(cut);
    Rect inv{80, 150, 88, 170};
    InvertRect(&inv);
}

class PicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetDrawingForTesting();
        port_ = platform::NewRecordingPort(kFrame);
        SetPort(port_);
    }
    void TearDown() override {
        platform::DisposePort(port_);
        platform::ResetDrawingForTesting();
    }
    PicHandle Record() {
        PicHandle pic = OpenPicture(&kFrame);
        DrawScene();
        ClosePicture();
        return pic;
    }
    static constexpr Rect kFrame{0, 0, 100, 200};
    GrafPtr port_ = nullptr;
};

TEST_F(PicturesTest, StoredFormAndScaledPlayback) {
    // What the scene draws directly, in a port of the frame's size.
    DrawScene();
    const std::vector<platform::DrawOp> direct = platform::DrawOps(port_);
    platform::ClearDrawOps(port_);
    ASSERT_EQ(direct.size(), 14u);

    Rect wide{0, 0, 32767, 32767};
    ClipRect(&wide);
    PicHandle pic = Record();
    ASSERT_NE(pic, nullptr);
    EXPECT_TRUE(platform::DrawOps(port_).empty());  // nothing shows while recording

    // The stored form.
    const std::string bytes = platform::PictureBytes(pic);
    ASSERT_GT(bytes.size(), 40u);
    EXPECT_EQ(BE16(bytes, 0), bytes.size() & 0xFFFF);
    EXPECT_EQ(BE16(bytes, 2), 0);    // top
    EXPECT_EQ(BE16(bytes, 4), 0);    // left
    EXPECT_EQ(BE16(bytes, 6), 100);  // bottom
    EXPECT_EQ(BE16(bytes, 8), 200);  // right
    EXPECT_EQ(BE16(bytes, 10), 0x0011);
    EXPECT_EQ(BE16(bytes, 12), 0x02FF);
    EXPECT_EQ(BE16(bytes, 14), 0x0C00);
    EXPECT_EQ(BE16(bytes, 16), 0xFFFF);
    EXPECT_EQ(BE16(bytes, 28), 200);  // fixed-point right
    EXPECT_EQ(BE16(bytes, bytes.size() - 2), 0x00FF);
    EXPECT_EQ(bytes.size() % 2, 0u);
    Rect frame;
    QDGetPictureBounds(pic, &frame);
    EXPECT_TRUE(EqualRect(&frame, &kFrame));

    // Read back from its bytes and played at its own size: the same calls.
    PicHandle back = platform::PictureFromBytes(bytes);
    const std::vector<platform::DrawOp> same = platform::ListPictureOps(back, &kFrame);
    ASSERT_EQ(same.size(), direct.size() + 1);
    EXPECT_EQ(same[0].op, "DrawPicture");
    for (std::size_t i = 0; i < direct.size(); ++i) {
        const platform::DrawOp& d = direct[i];
        const platform::DrawOp& p = same[i + 1];
        EXPECT_EQ(p.op, d.op) << i;
        EXPECT_TRUE(EqualRect(&p.rect, &d.rect)) << i << " " << d.op;
        EXPECT_EQ(p.text, d.text) << i;
        EXPECT_EQ(p.font, d.font) << i;
        EXPECT_EQ(p.size, d.size) << i;
        EXPECT_EQ(p.face, d.face) << i;
        EXPECT_EQ(p.mode, d.mode) << i;
        EXPECT_EQ(p.color.red, d.color.red) << i;
        EXPECT_EQ(p.points.size(), d.points.size()) << i;
    }

    // Twice the size, moved to (20, 10): every call at the scaled place.
    const Rect dst{10, 20, 210, 420};
    const std::vector<platform::DrawOp> big = platform::ListPictureOps(back, &dst);
    ASSERT_EQ(big.size(), direct.size() + 1);
    EXPECT_TRUE(EqualRect(&big[0].rect, &dst));
    auto scaledH = [](int h) { return 20 + 2 * h; };
    auto scaledV = [](int v) { return 10 + 2 * v; };
    for (std::size_t i = 0; i < direct.size(); ++i) {
        const platform::DrawOp& d = direct[i];
        const platform::DrawOp& p = big[i + 1];
        EXPECT_EQ(p.op, d.op) << i;
        EXPECT_EQ(p.from.h, d.op == "Line" || d.op == "Text" ? scaledH(d.from.h) : 0) << i << " " << d.op;
        EXPECT_EQ(p.from.v, d.op == "Line" || d.op == "Text" ? scaledV(d.from.v) : 0) << i << " " << d.op;
        if (d.op == "Text") {
            EXPECT_EQ(p.size, 2 * d.size) << i;
            EXPECT_EQ(p.text, d.text) << i;
        } else if (d.op == "Line") {
            EXPECT_EQ(p.to.h, scaledH(d.to.h)) << i;
            EXPECT_EQ(p.to.v, scaledV(d.to.v)) << i;
        } else {
            EXPECT_EQ(p.rect.left, scaledH(d.rect.left)) << i << " " << d.op;
            EXPECT_EQ(p.rect.top, scaledV(d.rect.top)) << i << " " << d.op;
            EXPECT_EQ(p.rect.right, scaledH(d.rect.right)) << i << " " << d.op;
            EXPECT_EQ(p.rect.bottom, scaledV(d.rect.bottom)) << i << " " << d.op;
        }
        if (d.op == "FrameRoundRect") {
            EXPECT_EQ(p.a, 12);
            EXPECT_EQ(p.b, 8);
        }
    }
    // Played into a port, the port's own state is back as it was afterwards.
    TextFont(kFontIDCourier);
    PenSize(3, 3);
    MoveTo(7, 8);
    DrawPicture(back, &dst);
    EXPECT_EQ(port_->txFont, kFontIDCourier);
    EXPECT_EQ(port_->pnSize.h, 3);
    EXPECT_EQ(port_->pnLoc.h, 7);
    EXPECT_EQ(platform::DrawOps(port_).size(), big.size());
    KillPicture(back);
    KillPicture(pic);
}

TEST_F(PicturesTest, ClipIsRecordedAndScaled) {
    GrafPtr pixels = platform::NewOffscreenPort(Rect{0, 0, 40, 40});
    SetPort(pixels);
    const Rect frame{0, 0, 20, 20};
    PicHandle pic = OpenPicture(&frame);
    const Rect clip{0, 0, 10, 10};
    ClipRect(&clip);
    PaintRect(&frame);
    ClosePicture();
    const Rect all{0, 0, 32767, 32767};
    ClipRect(&all);
    const Rect dst{0, 0, 40, 40};
    DrawPicture(pic, &dst);
    EXPECT_EQ(platform::PortPixel(pixels, 19, 19).red, 0);       // inside the scaled clip
    EXPECT_EQ(platform::PortPixel(pixels, 20, 20).red, 0xFFFF);  // outside it
    EXPECT_EQ(platform::PortPixel(pixels, 30, 5).red, 0xFFFF);
    KillPicture(pic);
    SetPort(port_);
    platform::DisposePort(pixels);
}

// Hand-made pictures: a frame, version 2 header, then the given opcodes.
std::string HandMade(const std::string& ops, int frameBottom = 50, int frameRight = 50) {
    std::string b;
    auto put16 = [&](int v) {
        b.push_back(char((v >> 8) & 0xFF));
        b.push_back(char(v & 0xFF));
    };
    put16(0);
    for (int v : {0, 0, frameBottom, frameRight}) put16(v);
    put16(0x0011);
    put16(0x02FF);
    put16(0x0C00);
    b.append(24, '\0');
    b += ops;
    return b;
}
const std::string kPaintRect("\x00\x31\x00\x01\x00\x02\x00\x03\x00\x04", 10);
const std::string kEnd("\x00\xFF", 2);

TEST_F(PicturesTest, ForeignOpcodesAndBadBytes) {
    struct Case {
        const char* what;
        std::string ops;
        std::size_t paints;
    } cases[] = {
        {"plain", kPaintRect + kEnd, 1},
        {"reserved word-length opcode skipped", std::string("\x00\xA2\x00\x03xyz\x00", 8) + kPaintRect + kEnd, 1},
        {"reserved long-length opcode skipped", std::string("\x81\x00\x00\x00\x00\x02zz", 8) + kPaintRect + kEnd, 1},
        {"nnXX opcode skipped", std::string("\x02\x00\x00\x00\x00\x00", 6) + kPaintRect + kEnd, 1},
        {"long comment skipped", std::string("\x00\xA1\x00\x64\x00\x02hi", 8) + kPaintRect + kEnd, 1},
        {"bitmap stops playback", std::string("\x00\x98\x00\x10", 4) + kPaintRect + kEnd, 0},
        {"length past the end stops", std::string("\x00\xA2\x7F\xFF", 4) + kPaintRect + kEnd, 0},
        {"truncated rectangle", kPaintRect.substr(0, 6), 0},
        {"no end opcode", kPaintRect + kPaintRect, 2},
    };
    for (const Case& c : cases) {
        PicHandle pic = platform::PictureFromBytes(HandMade(c.ops));
        std::size_t paints = 0;
        for (const platform::DrawOp& op : platform::ListPictureOps(pic))
            if (op.op == "PaintRect") {
                ++paints;
                EXPECT_EQ(op.rect.top, 1) << c.what;
                EXPECT_EQ(op.rect.right, 4) << c.what;
            }
        EXPECT_EQ(paints, c.paints) << c.what;
        KillPicture(pic);
    }
    // Every cut and many damaged bytes of a real picture play without harm.
    PicHandle pic = Record();
    const std::string good = platform::PictureBytes(pic);
    KillPicture(pic);
    for (std::size_t n = 0; n <= good.size(); ++n) {
        PicHandle cut = platform::PictureFromBytes(good.substr(0, n));
        platform::ListPictureOps(cut, &kFrame);
        KillPicture(cut);
    }
    uint32_t seed = 12345;
    for (int round = 0; round < 300; ++round) {
        std::string bad = good;
        for (int k = 0; k < 4; ++k) {
            seed = seed * 1103515245u + 12345u;
            const std::size_t at = 10 + (seed >> 8) % (bad.size() - 10);
            bad[at] = char(seed >> 24);
        }
        PicHandle damaged = platform::PictureFromBytes(bad);
        platform::ListPictureOps(damaged, &kFrame);
        KillPicture(damaged);
    }
}

// Opcode bytes written word by word.
struct Ops {
    std::string b;
    Ops& w(int v) {
        b.push_back(char((v >> 8) & 0xFF));
        b.push_back(char(v & 0xFF));
        return *this;
    }
    Ops& rect(int top, int left, int bottom, int right) { return w(top).w(left).w(bottom).w(right); }
    // Long text (0x28) at (h, v), padded to an even length.
    Ops& text(int v, int h, const std::string& t) {
        w(0x28).w(v).w(h);
        b.push_back(char(t.size()));
        b += t;
        if (b.size() & 1) b.push_back(0);
        return *this;
    }
    // A region: its size, bounding box, then the scan lines (v, inversion points).
    Ops& region(const std::vector<std::vector<int>>& lines, const Rect& bbox) {
        std::size_t words = 1;
        for (const auto& l : lines) words += l.size() + 1;
        w(int(10 + 2 * words)).rect(bbox.top, bbox.left, bbox.bottom, bbox.right);
        for (const auto& l : lines) {
            for (int x : l) w(x);
            w(0x7FFF);
        }
        return w(0x7FFF);
    }
};

std::vector<platform::DrawOp> Played(const std::string& ops, const Rect& frame, const Rect* dst = nullptr) {
    PicHandle pic = platform::PictureFromBytes(HandMade(ops + kEnd, frame.bottom, frame.right));
    std::vector<platform::DrawOp> drawn = platform::ListPictureOps(pic, dst);
    KillPicture(pic);
    drawn.erase(drawn.begin());  // "DrawPicture"
    return drawn;
}

TEST_F(PicturesTest, PlayedTextAndPenSizesStayWithinLimits) {
    const Rect frame{0, 0, 100, 100};
    struct Case {
        const char* what;
        int size;
        Rect dst;
        int drawn;
    } texts[] = {
        {"the program's largest size stays", 254, frame, 254},
        {"a stored size of 4000", 4000, frame, platform::kPictureMaxTextSize},
        {"the largest 16-bit size", 32767, frame, platform::kPictureMaxTextSize},
        {"12 points scaled up a hundredfold", 12, Rect{0, 0, 10000, 10000}, platform::kPictureMaxTextSize},
        {"scaled down stays scaled", 200, Rect{0, 0, 50, 50}, 100},
    };
    for (const Case& c : texts) {
        const std::vector<platform::DrawOp> drawn = Played(Ops().w(0x0D).w(c.size).text(20, 10, "W").b, frame, &c.dst);
        ASSERT_EQ(drawn.size(), 1u) << c.what;
        EXPECT_EQ(drawn[0].op, "Text") << c.what;
        EXPECT_EQ(drawn[0].size, c.drawn) << c.what;
    }
    // A line of no length shows the pen's size: its rectangle is the pen.
    struct PenCase {
        int width, height;
        Rect dst;
        int drawnWidth, drawnHeight;
    } pens[] = {
        {2, 1, frame, 2, 1},
        {4000, 30000, frame, platform::kPictureMaxPenSize, platform::kPictureMaxPenSize},
        {3, 2, Rect{0, 0, 10000, 10000}, platform::kPictureMaxPenSize, 200},
    };
    for (const PenCase& c : pens) {
        const std::vector<platform::DrawOp> drawn =
            Played(Ops().w(0x07).w(c.height).w(c.width).w(0x20).w(0).w(0).w(0).w(0).b, frame, &c.dst);
        ASSERT_EQ(drawn.size(), 1u) << c.width;
        EXPECT_EQ(drawn[0].op, "Line");
        EXPECT_EQ(drawn[0].rect.right - drawn[0].rect.left, c.drawnWidth) << c.width;
        EXPECT_EQ(drawn[0].rect.bottom - drawn[0].rect.top, c.drawnHeight) << c.height;
    }
}

TEST_F(PicturesTest, PlaybackWorkIsBounded) {
    // Two-byte opcodes that draw their shape again, long texts at the largest
    // size, a clip of many rectangles: each picture asks for far more work than
    // the limit allows, and playback ends once the limit is reached.
    const Rect frame{0, 0, 600, 600};
    const int kRepeats = 10000;
    auto repeat = [](Ops o, int times, const std::string& again) {
        for (int i = 0; i < times; ++i) o.b += again;
        return o.b;
    };
    Ops bigPoly;
    bigPoly.w(0x71).w(10 + 4 * 4000).rect(0, 0, 600, 600);
    for (int i = 0; i < 4000; ++i) bigPoly.w(i % 600).w((i * 7) % 600);
    // A region of 40 bands of 100 squares each (4,000 rectangles).
    std::vector<std::vector<int>> checker;
    for (int band = 0; band <= 40; ++band) {
        std::vector<int> line{band * 10};
        if (band == 0 || band == 40)
            for (int k = 0; k < 100; ++k) line.insert(line.end(), {k * 6, k * 6 + 3});
        else
            for (int k = 0; k < 100; ++k) line.insert(line.end(), {k * 6, k * 6 + 3, k * 6 + 3, k * 6 + 6});
        checker.push_back(line);
    }
    const Rect checkerBox{0, 0, 400, 600};
    const std::string text255(255, 'M');
    struct Case {
        const char* what;
        std::string ops;
        const char* op;
        long unitsEach;  // at least this much work per call
    } cases[] = {
        {"invert the whole frame again and again",
         repeat(Ops().w(0x33).rect(0, 0, 600, 600), kRepeats, std::string("\x00\x3B", 2)), "InvertRect",
         600 * 600 / 32},
        {"paint a polygon of 4,000 points again and again",
         repeat(bigPoly, kRepeats, std::string("\x00\x79", 2)), "PaintPoly", 2 * 4000},
        {"paint a region of 4,000 rectangles again and again",
         repeat(Ops().w(0x81).region(checker, checkerBox), kRepeats, std::string("\x00\x89", 2)), "PaintRgn",
         2 * 4000},
        {"frame a region with the widest pen",
         repeat(Ops().w(0x07).w(4000).w(4000).w(0x80).w(10).rect(0, 0, 600, 600), kRepeats,
                std::string("\x00\x88", 2)),
         "FrameRgn", 4 * platform::kPictureMaxPenSize},
        {"long texts at the largest size",
         repeat(Ops().w(0x0D).w(4000).text(300, 10, text255), kRepeats / 10,
                std::string("\x00\x29\x00\xFF", 4) + text255 + std::string(1, '\0')),
         "Text", 255L * platform::kPictureMaxTextSize * platform::kPictureMaxTextSize / 64},
        {"small squares inside a clip of 4,000 rectangles",
         repeat(Ops().w(0x01).region(checker, checkerBox).w(0x31).rect(1, 1, 2, 2), kRepeats,
                std::string("\x00\x39", 2)),
         "PaintRect", 4000},
    };
    for (const Case& c : cases) {
        std::size_t drawn = 0;
        for (const platform::DrawOp& op : Played(c.ops, frame))
            if (op.op == c.op) ++drawn;
        EXPECT_GT(drawn, 0u) << c.what;
        EXPECT_LE(long(drawn), platform::kPictureMaxWork / c.unitsEach + 1) << c.what;
    }

    // A page crowded with the program's own report text plays whole.
    GrafPtr page = platform::NewRecordingPort(Rect{0, 0, 792, 612});
    SetPort(page);
    const Rect pageFrame{0, 0, 792, 612};
    PicHandle pic = OpenPicture(&pageFrame);
    TextFont(kFontIDHelvetica);
    TextSize(12);
    for (int line = 0; line < 75; ++line) {
        for (int col = 0; col < 8; ++col) {
            MoveTo(SmallInt(20 + col * 72), SmallInt(30 + line * 10));
            DrawString(Str255("1,234,567.89"));
        }
        MoveTo(20, SmallInt(32 + line * 10));
        LineTo(590, SmallInt(32 + line * 10));
    }
    ClosePicture();
    SetPort(port_);
    platform::DisposePort(page);
    EXPECT_EQ(platform::ListPictureOps(pic).size(), 1u + 75 * 9);
    KillPicture(pic);
}

TEST_F(PicturesTest, RegionOfTooManyRectanglesIsCut) {
    // 600 squares on the first scan line, then 200 lines that each add or
    // take away one more square: few bytes, but 120,000 rectangles. Decoding
    // stops at kMaxRegionRects, so only the upper part of the region is drawn.
    std::vector<std::vector<int>> lines;
    std::vector<int> first{0};
    for (int k = 0; k < 600; ++k) first.insert(first.end(), {2 * k, 2 * k + 1});
    lines.push_back(first);
    for (int v = 1; v <= 200; ++v) lines.push_back({v, 1300, 1302});
    std::vector<int> last = first;
    last[0] = 201;
    lines.push_back(last);
    const Rect frame{0, 0, 300, 1400};
    const std::vector<platform::DrawOp> drawn =
        Played(Ops().w(0x81).region(lines, Rect{0, 0, 201, 1302}).b, frame);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].op, "PaintRgn");
    EXPECT_EQ(drawn[0].rect.top, 0);
    EXPECT_GT(drawn[0].rect.bottom, 100);
    EXPECT_LT(drawn[0].rect.bottom, 200);

    // The same shape with lines that change nothing in between is whole.
    std::vector<std::vector<int>> quiet{first};
    for (int v = 1; v <= 200; ++v) quiet.push_back({v});
    quiet.push_back(last);
    const std::vector<platform::DrawOp> whole = Played(Ops().w(0x81).region(quiet, Rect{0, 0, 201, 1199}).b, frame);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].rect.bottom, 201);
    EXPECT_EQ(whole[0].rect.right, 1199);
}

class PicturesPngTest : public ScratchHome {};

TEST_F(PicturesPngTest, PictureWrittenAsPng) {
    platform::ResetDrawingForTesting();
    GrafPtr port = platform::NewRecordingPort(Rect{0, 0, 100, 200});
    SetPort(port);
    const Rect frame{0, 0, 60, 150};
    PicHandle pic = OpenPicture(&frame);
    TextFont(kFontIDHelvetica);
    TextSize(12);
    MoveTo(10, 30);
    DrawString(Str255("Paycheck preview"));
    ClosePicture();
    ASSERT_EQ(platform::WritePicturePNG(pic, home() + "/pic.png"), noErr);
    const std::string png = readFile("pic.png");
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(BE16(png, 18), 150);  // width
    EXPECT_EQ(BE16(png, 22), 60);   // height
    KillPicture(pic);

    // A frame too large for a picture of pixels is refused, and nothing is written.
    const Rect huge{-30000, -30000, 30000, 30000};
    PicHandle big = OpenPicture(&huge);
    ClosePicture();
    EXPECT_EQ(platform::WritePicturePNG(big, home() + "/big.png"), paramErr);
    EXPECT_EQ(readFile("big.png"), "");
    KillPicture(big);
    platform::DisposePort(port);
    platform::ResetDrawingForTesting();
}

}  // namespace
