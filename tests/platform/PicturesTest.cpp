#include "platform/Pictures.h"

#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/Icons.h"
#include "tests/platform/PdfProbe.h"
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
        {"truncated bitmap stops playback", std::string("\x00\x98\x00\x10", 4) + kPaintRect + kEnd, 0},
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
    Ops& bytes(std::initializer_list<int> list) {
        for (int v : list) b.push_back(char(v & 0xFF));
        return *this;
    }
    // The pixel map record after rowBytes and bounds.
    Ops& pixmap(int packType, int pixelType, int pixelSize, int cmpCount, int cmpSize) {
        w(0).w(packType).w(0).w(0).w(0x48).w(0).w(0x48).w(0).w(pixelType).w(pixelSize).w(cmpCount).w(cmpSize);
        return w(0).w(0).w(0).w(0).w(0).w(0);
    }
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

// A white bitmap opcode of width x height, its rows packed to nothing.
std::string LargeBitmap(int width, int height) {
    const int rowBytes = ((width + 15) / 16) * 2;
    Ops o;
    o.w(0x98).w(rowBytes).rect(0, 0, height, width).rect(0, 0, height, width).rect(0, 0, 600, 600).w(srcCopy);
    for (int y = 0; y < height; ++y) {
        if (rowBytes > 250) o.w(0); else o.bytes({0});
    }
    if (o.b.size() & 1) o.bytes({0});
    return o.b;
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
        {"a bitmap of 2000 x 2000 again and again", repeat(Ops(), 40, LargeBitmap(2000, 2000)), "CopyBits",
         2000L * 2000 / 32},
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

// Every pixel of a port with pixels, row by row.
std::vector<std::string> PixelRows(GrafPtr port, int scale = 1) {
    std::vector<std::string> rows;
    const Rect r = port->portRect;
    for (int v = r.top; v < r.bottom; v += scale) {
        std::string row;
        for (int h = r.left; h < r.right; h += scale) {
            const RGBColor c = platform::PortPixel(port, SmallInt(h), SmallInt(v));
            row += char(c.red >> 8);
            row += char(c.green >> 8);
            row += char(c.blue >> 8);
        }
        rows.push_back(row);
    }
    return rows;
}

// The first row where two pictures of pixels differ, or -1.
int FirstDifferentRow(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) return int(i);
    return a.size() == b.size() ? -1 : int(std::min(a.size(), b.size()));
}

TEST_F(PicturesTest, CopyBitsIsRecordedAndPlayedBack) {
    const RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF}, yellow{0xFFFF, 0xFFFF, 0};
    BitMapHandle narrow = platform::NewBitMapFromBytes(Rect{0, 0, 2, 16}, std::string("\xFF\x00\x0F\xF0", 4));
    std::string rows64(8, '\xFF');
    rows64 += std::string(8, '\xAA') + std::string("\x0F\x00\x00\x00\x00\x00\x00\xF1", 8);
    BitMapHandle packed = platform::NewBitMapFromBytes(Rect{0, 0, 3, 64}, rows64);
    std::string rows2100;
    for (int i = 0; i < 2 * 264; ++i) rows2100 += char(i * 37);
    BitMapHandle wide = platform::NewBitMapFromBytes(Rect{0, 0, 2, 2100}, rows2100);
    PixMapHandle four = platform::NewPixMapFromBytes(Rect{0, 0, 2, 16}, 4, std::string("\x01\x23\x45\x67\x89\xAB\xCD\xEF\xFE\xDC\xBA\x98\x76\x54\x32\x10", 16),
                                                     0, {red, blue, yellow});
    PixMapHandle two = platform::NewPixMapFromBytes(Rect{0, 0, 1, 4}, 2, std::string("\x1B\x00", 2));
    PixMapHandle direct = platform::NewPixMapFromBytes(
        Rect{0, 0, 2, 3}, 32, std::string("\x00\xFF\x00\x00\x00\x00\xFF\x00\x00\x00\x00\xFF"
                                          "\x00\x10\x20\x30\x00\x80\x80\x80\x00\xFE\xFD\xFC", 24));
    PixMapHandle sixteen = platform::NewPixMapFromBytes(Rect{0, 0, 2, 1}, 16, std::string("\x7C\x00\x03\xE0", 4));
    ASSERT_TRUE(narrow && packed && wide && four && two && direct && sixteen);
    GrafPtr painted = platform::NewOffscreenPort(Rect{0, 0, 6, 10});
    GrafPtr see = platform::NewOffscreenPort(Rect{0, 0, 6, 10});  // half of it transparent
    for (GrafPtr g : {painted, see}) {
        SetPort(g);
        RGBForeColor(&blue);
        const Rect r{1, 2, 5, 9};
        PaintOval(&r);
    }
    {
        cairo_t* cr = cairo_create(platform::PortSurface(see));
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_rectangle(cr, 0, 0, 5, 6);
        cairo_fill(cr);
        cairo_destroy(cr);
    }
    auto pix = [](PixMapHandle pm) { return reinterpret_cast<const BitMap*>(*pm); };
    struct Case {
        const char* what;
        int opcode;
        std::function<void(const BitMap*)> copy;
    } cases[] = {
        {"bitmap, rows under 8 bytes, doubled", 0x90,
         [&](const BitMap* d) {
             const Rect s{0, 0, 2, 16}, t{10, 10, 14, 42};
             CopyBits(*narrow, d, &s, &t, srcCopy, nullptr);
         }},
        {"bitmap, packed rows, in colours, or mode", 0x98,
         [&](const BitMap* d) {
             const Rect s{0, 0, 3, 64}, t{20, 10, 23, 74};
             RGBForeColor(&red);
             RGBBackColor(&yellow);
             CopyBits(*packed, d, &s, &t, srcOr, nullptr);
         }},
        {"bitmap with a mask", 0x91,
         [&](const BitMap* d) {
             const Rect s{0, 0, 2, 16}, t{30, 10, 32, 26};
             RgnHandle m = NewRgn();
             SetRectRgn(m, 10, 30, 18, 32);
             CopyBits(*narrow, d, &s, &t, notSrcCopy, m);
             DisposeRgn(m);
         }},
        {"bitmap with rows over 250 bytes", 0x98,
         [&](const BitMap* d) {
             const Rect s{0, 0, 2, 2100}, t{90, 0, 92, 2100};
             CopyBits(*wide, d, &s, &t, srcCopy, nullptr);
         }},
        {"4-bit indexes, part of the source", 0x98,
         [&](const BitMap* d) {
             const Rect s{0, 2, 2, 16}, t{40, 10, 44, 38};
             CopyBits(pix(four), d, &s, &t, srcCopy, nullptr);
         }},
        {"2-bit indexes with a mask", 0x91,
         [&](const BitMap* d) {
             const Rect s{0, 0, 1, 4}, t{46, 10, 48, 18};
             RgnHandle m = NewRgn();
             SetRectRgn(m, 10, 46, 15, 48);
             CopyBits(pix(two), d, &s, &t, srcCopy, m);
             DisposeRgn(m);
         }},
        {"32-bit pixels", 0x9A,
         [&](const BitMap* d) {
             const Rect s{0, 0, 2, 3}, t{50, 10, 56, 19};
             CopyBits(pix(direct), d, &s, &t, srcCopy, nullptr);
         }},
        {"16-bit pixels one wide", 0x9A,
         [&](const BitMap* d) {
             const Rect s{0, 0, 2, 1}, t{58, 10, 62, 12};
             CopyBits(pix(sixteen), d, &s, &t, srcCopy, nullptr);
         }},
        {"a port's pixels", 0x9A,
         [&](const BitMap* d) {
             const Rect s{0, 0, 6, 10}, t{64, 10, 70, 20};
             CopyBits(GetPortBitMapForCopyBits(painted), d, &s, &t, srcCopy, nullptr);
         }},
        {"a port's pixels, some transparent", 0x9B,
         [&](const BitMap* d) {
             const Rect s{0, 0, 6, 10}, t{72, 10, 84, 30};
             CopyBits(GetPortBitMapForCopyBits(see), d, &s, &t, srcCopy, nullptr);
         }},
    };
    for (const Case& c : cases) {
        // Recorded in a port with pixels: nothing shows while recording.
        GrafPtr rec = platform::NewOffscreenPort(kFrame);
        SetPort(rec);
        const std::vector<std::string> blank = PixelRows(rec);
        PicHandle pic = OpenPicture(&kFrame);
        c.copy(GetPortBitMapForCopyBits(rec));
        ClosePicture();
        EXPECT_EQ(FirstDifferentRow(PixelRows(rec), blank), -1) << c.what;
        const std::string bytes = platform::PictureBytes(pic);
        ASSERT_GT(bytes.size(), 42u) << c.what;
        std::size_t at = 40;  // after the header and the colours
        while (BE16(bytes, at) == 0x001A || BE16(bytes, at) == 0x001B) at += 8;
        EXPECT_EQ(BE16(bytes, at), c.opcode) << c.what;
        // The same copy made directly, and the picture played at its size and at twice its size.
        GrafPtr direct1 = platform::NewOffscreenPort(kFrame);
        SetPort(direct1);
        c.copy(GetPortBitMapForCopyBits(direct1));
        GrafPtr played = platform::NewOffscreenPort(kFrame);
        SetPort(played);
        DrawPicture(pic, &kFrame);
        EXPECT_EQ(FirstDifferentRow(PixelRows(played), PixelRows(direct1)), -1) << c.what;
        const Rect twice{0, 0, 200, 400};
        GrafPtr big = platform::NewOffscreenPort(twice);
        SetPort(big);
        DrawPicture(pic, &twice);
        EXPECT_EQ(FirstDifferentRow(PixelRows(big, 2), PixelRows(direct1)), -1) << c.what;
        // A record-only port lists the copy.
        const std::vector<platform::DrawOp> listed = platform::ListPictureOps(pic);
        ASSERT_EQ(listed.size(), 2u) << c.what;
        EXPECT_EQ(listed[1].op, "CopyBits") << c.what;
        EXPECT_TRUE(EqualRect(&listed[1].rect, &platform::DrawOps(direct1).back().rect)) << c.what;
        EXPECT_EQ(listed[1].mode, platform::DrawOps(direct1).back().mode) << c.what;
        SetPort(port_);
        for (GrafPtr g : {rec, direct1, played, big}) platform::DisposePort(g);
        KillPicture(pic);
    }
    platform::DisposePort(painted);
    platform::DisposePort(see);
    platform::DisposeBitMap(narrow);
    platform::DisposeBitMap(packed);
    platform::DisposeBitMap(wide);
    for (PixMapHandle pm : {four, two, direct, sixteen}) DisposePixMap(pm);
}

// Hand-made bitmap opcodes, each played into a port of pixels.
TEST_F(PicturesTest, BitmapOpcodesArePlayed) {
    struct Pixel {
        int h, v;
        const char* rgb;
    };
    struct Case {
        const char* what;
        std::string ops;
        std::vector<Pixel> pixels;
    } cases[] = {
        {"BitsRect, a bitmap",
         Ops().w(0x90).w(2).rect(0, 0, 2, 8).rect(0, 0, 2, 8).rect(10, 10, 12, 18).w(srcCopy)
             .bytes({0xF0, 0x00, 0x0F, 0x00}).b,
         {{10, 10, "000000"}, {14, 10, "ffffff"}, {14, 11, "000000"}, {10, 11, "ffffff"}}},
        {"BitsRgn, a bitmap with a mask",
         Ops().w(0x91).w(2).rect(0, 0, 2, 8).rect(0, 0, 2, 8).rect(10, 10, 12, 18).w(srcCopy)
             .w(10).rect(10, 10, 12, 14).bytes({0xF0, 0x00, 0x0F, 0x00}).b,
         {{10, 10, "000000"}, {14, 11, "ffffff"}}},
        {"PackBitsRect, a bitmap",
         Ops().w(0x98).w(8).rect(0, 0, 2, 64).rect(0, 0, 2, 64).rect(20, 0, 22, 64).w(srcCopy)
             .bytes({2, 0xF9, 0xFF, 9, 0x07, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}).b,
         {{0, 20, "000000"}, {49, 20, "000000"}, {0, 21, "000000"}, {1, 21, "ffffff"}, {48, 21, "000000"},
          {49, 21, "ffffff"}}},
        {"PackBitsRect, 8-bit indexes and their table",
         Ops().w(0x98).w(0x8008).rect(0, 0, 1, 8).pixmap(0, 0, 8, 1, 8)
             .w(0).w(0).w(0).w(1).w(0).w(0xFFFF).w(0).w(0).w(1).w(0).w(0).w(0xFFFF)
             .rect(0, 0, 1, 8).rect(30, 0, 32, 16).w(srcCopy).bytes({9, 0x07, 0, 1, 0, 1, 0, 1, 0, 1}).b,
         {{0, 30, "ff0000"}, {2, 30, "0000ff"}, {1, 31, "ff0000"}, {15, 31, "0000ff"}}},
        {"PackBitsRgn, 2-bit indexes in table order, rows as they stand",
         Ops().w(0x99).w(0x8002).rect(0, 0, 1, 4).pixmap(0, 0, 2, 1, 2)
             .w(0).w(0).w(0x8000).w(3).w(9).w(0xFFFF).w(0xFFFF).w(0xFFFF).w(9).w(0xFFFF).w(0).w(0)
             .w(9).w(0).w(0).w(0xFFFF).w(9).w(0).w(0).w(0)
             .rect(0, 0, 1, 4).rect(34, 20, 36, 28).w(srcCopy).w(10).rect(34, 20, 36, 24).bytes({0x6C, 0x00}).b,
         {{20, 34, "ff0000"}, {22, 35, "0000ff"}, {24, 34, "ffffff"}, {27, 35, "ffffff"}}},
        {"DirectBitsRect, 32 bits packed a component at a time",
         Ops().w(0x9A).w(0).w(0xFF).w(0x8008).rect(0, 0, 1, 2).pixmap(4, 16, 32, 3, 8)
             .rect(0, 0, 1, 2).rect(40, 0, 41, 2).w(srcCopy).bytes({7, 0x05, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF}).b,
         {{0, 40, "ff0000"}, {1, 40, "0000ff"}}},
        {"DirectBitsRect, 32 bits with alpha first",
         Ops().w(0x9A).w(0).w(0xFF).w(0x8008).rect(0, 0, 1, 2).pixmap(4, 16, 32, 4, 8)
             .rect(0, 0, 1, 2).rect(41, 0, 42, 2).w(srcCopy).bytes({9, 0x07, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0}).b,
         {{0, 41, "ff0000"}, {1, 41, "00ff00"}}},
        {"DirectBitsRect, 16 bits packed a word at a time",
         Ops().w(0x9A).w(0).w(0xFF).w(0x8008).rect(0, 0, 1, 4).pixmap(3, 16, 16, 3, 5)
             .rect(0, 0, 1, 4).rect(42, 0, 43, 4).w(srcCopy).bytes({3, 0xFD, 0x7C, 0x00}).b,
         {{0, 42, "ff0000"}, {3, 42, "ff0000"}, {4, 42, "ffffff"}}},
        {"DirectBitsRect, 32 bits without their unused byte",
         Ops().w(0x9A).w(0).w(0xFF).w(0x8008).rect(0, 0, 1, 2).pixmap(2, 16, 32, 3, 8)
             .rect(0, 0, 1, 2).rect(43, 0, 44, 2).w(srcCopy).bytes({0xFF, 0, 0, 0, 0, 0xFF}).b,
         {{0, 43, "ff0000"}, {1, 43, "0000ff"}}},
        {"DirectBitsRgn, 32 bits one wide, rows as they stand",
         Ops().w(0x9B).w(0).w(0xFF).w(0x8004).rect(0, 0, 2, 1).pixmap(0, 16, 32, 3, 8)
             .rect(0, 0, 2, 1).rect(44, 10, 46, 11).w(srcCopy).w(10).rect(44, 10, 45, 11)
             .bytes({0, 0, 0xFF, 0, 0, 0, 0xFF, 0}).b,
         {{10, 44, "00ff00"}, {10, 45, "ffffff"}}},
    };
    const Rect frame{0, 0, 50, 50};
    for (const Case& c : cases) {
        // Played, then the opcode is followed by more drawing that shows.
        const std::string even = c.ops.size() % 2 ? c.ops + std::string(1, '\0') : c.ops;
        PicHandle pic = platform::PictureFromBytes(HandMade(even + kPaintRect + kEnd));
        GrafPtr pixels = platform::NewOffscreenPort(frame);
        SetPort(pixels);
        DrawPicture(pic, &frame);
        for (const Pixel& p : c.pixels) {
            const RGBColor got = platform::PortPixel(pixels, SmallInt(p.h), SmallInt(p.v));
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02x%02x%02x", got.red >> 8, got.green >> 8, got.blue >> 8);
            EXPECT_STREQ(hex, p.rgb) << c.what << " at " << p.h << "," << p.v;
        }
        EXPECT_EQ(platform::PortPixel(pixels, 2, 2).red, 0) << c.what << ": the paint after it";
        SetPort(port_);
        platform::DisposePort(pixels);
        const std::vector<platform::DrawOp> listed = platform::ListPictureOps(pic);
        ASSERT_EQ(listed.size(), 3u) << c.what;
        EXPECT_EQ(listed[1].op, "CopyBits") << c.what;
        KillPicture(pic);
        // Cut anywhere inside the opcode, nothing is copied and nothing after it drawn.
        for (std::size_t n = 0; n < c.ops.size(); ++n) {
            PicHandle cut = platform::PictureFromBytes(HandMade(c.ops.substr(0, n)));
            EXPECT_EQ(platform::ListPictureOps(cut).size(), 1u) << c.what << " cut at " << n;
            KillPicture(cut);
        }
    }

    // A version 1 picture's bitmap opcode (one-byte opcodes, no alignment).
    Ops v1;
    v1.w(0).rect(0, 0, 50, 50).bytes({0x11, 0x01, 0x90}).w(2).rect(0, 0, 1, 8).rect(0, 0, 1, 8).rect(5, 5, 6, 13)
        .w(srcCopy).bytes({0x81, 0x00, 0xFF});
    PicHandle old = platform::PictureFromBytes(v1.b);
    GrafPtr pixels = platform::NewOffscreenPort(frame);
    SetPort(pixels);
    DrawPicture(old, &frame);
    EXPECT_EQ(platform::PortPixel(pixels, 5, 5).red, 0);
    EXPECT_EQ(platform::PortPixel(pixels, 6, 5).red, 0xFFFF);
    EXPECT_EQ(platform::PortPixel(pixels, 12, 5).red, 0);
    SetPort(port_);
    platform::DisposePort(pixels);
    KillPicture(old);

    // Opcodes asking for what is out of bounds end the playback.
    struct Refused {
        const char* what;
        std::string ops;
    } refused[] = {
        {"wider than the limit", Ops().w(0x98).w(0x3FFF).rect(0, 0, 1, platform::kMaxBitsSide + 1)
                                     .rect(0, 0, 1, 8).rect(0, 0, 1, 8).w(0).w(0).b},
        {"taller than the limit", Ops().w(0x90).w(2).rect(0, 0, 32767, 8).rect(0, 0, 1, 8).rect(0, 0, 1, 8).w(0).b},
        {"empty bounds", Ops().w(0x90).w(2).rect(5, 0, 5, 8).rect(0, 0, 1, 8).rect(0, 0, 1, 8).w(0).b},
        {"rows too short for their pixels", Ops().w(0x90).w(2).rect(0, 0, 1, 17).rect(0, 0, 1, 8).rect(0, 0, 1, 8)
                                                .w(0).w(0).w(0).b},
        {"no such depth", Ops().w(0x98).w(0x8002).rect(0, 0, 1, 1).pixmap(0, 0, 3, 1, 3).w(0).w(0).w(0).w(0xFFFF)
                              .rect(0, 0, 1, 1).rect(0, 0, 1, 1).w(0).w(0).b},
        {"a colour table of 300 entries", Ops().w(0x98).w(0x8002).rect(0, 0, 1, 1).pixmap(0, 0, 8, 1, 8).w(0).w(0)
                                              .w(0).w(299).b + std::string(300 * 8, '\0')},
        {"direct pixels of 8 bits", Ops().w(0x9A).w(0).w(0xFF).w(0x8008).rect(0, 0, 1, 8).pixmap(4, 16, 8, 3, 8)
                                        .rect(0, 0, 1, 8).rect(0, 0, 1, 8).w(0).bytes({1, 0x00, 0x00}).b},
        {"an unknown packing", Ops().w(0x9A).w(0).w(0xFF).w(0x8008).rect(0, 0, 1, 2).pixmap(7, 16, 32, 3, 8)
                                   .rect(0, 0, 1, 2).rect(0, 0, 1, 2).w(0).bytes({1, 0x00, 0x00}).b},
    };
    for (const Refused& c : refused) {
        const std::string even = c.ops.size() % 2 ? c.ops + std::string(1, '\0') : c.ops;
        PicHandle pic = platform::PictureFromBytes(HandMade(even + kPaintRect + kEnd));
        EXPECT_EQ(platform::ListPictureOps(pic).size(), 1u) << c.what;
        KillPicture(pic);
    }
}

class PicturesPngTest : public ScratchHome {};

TEST_F(PicturesPngTest, IconsAreRecordedAndBitmapsPrintAsImages) {
    // An icon plotted while recording plays back as it was plotted.
    platform::ResetDrawingForTesting();
    const Rect frame{0, 0, 40, 80};
    GrafPtr direct = platform::NewOffscreenPort(frame);
    SetPort(direct);
    const Rect iconRect{4, 4, 36, 36}, small{4, 50, 20, 66};
    ASSERT_EQ(PlotIconID(&iconRect, kAlignNone, kTransformNone, 30100), noErr);
    ASSERT_EQ(PlotIconID(&small, kAlignNone, kTransformSelected, 30101), noErr);
    GrafPtr rec = platform::NewRecordingPort(frame);
    SetPort(rec);
    PicHandle pic = OpenPicture(&frame);
    PlotIconID(&iconRect, kAlignNone, kTransformNone, 30100);
    PlotIconID(&small, kAlignNone, kTransformSelected, 30101);
    ClosePicture();
    GrafPtr played = platform::NewOffscreenPort(frame);
    SetPort(played);
    DrawPicture(pic, &frame);
    EXPECT_EQ(FirstDifferentRow(PixelRows(played), PixelRows(direct)), -1);
    ASSERT_EQ(platform::WritePicturePNG(pic, home() + "/icons.png"), noErr);

    // Played on a PDF page, the pixels are an image of the page.
    const std::string pdf = home() + "/page.pdf";
    cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 612, 792);
    cairo_t* cr = cairo_create(surface);
    GrafPtr page = new GrafPort(cr, Rect{0, 0, 792, 612});
    SetPort(page);
    const Rect where{72, 72, 152, 232};
    DrawPicture(pic, &where);
    SetPort(nullptr);
    delete page;
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    int exitCode = 0;
    auto images = pdfprobe::Run({"pdfimages", "-list", pdf}, &exitCode);
    if (images) {
        ASSERT_EQ(exitCode, 0);
        EXPECT_EQ(std::count(images->begin(), images->end(), '\n'), 2 + 2) << *images;  // two headings, two images
    }
    KillPicture(pic);
    for (GrafPtr g : {direct, rec, played}) platform::DisposePort(g);
    platform::ResetDrawingForTesting();
    if (!images) GTEST_SKIP() << "poppler-utils is not installed: the PDF was not looked at";
}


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
