// Makes the seeds of the picture harness: every 'PICT' resource of the
// program's resource file, pictures recorded by the drawing layer (lines,
// text, shapes, polygons, regions, clips, patterns and colours, comments,
// bitmaps and pixel maps of each kind), and a few written by hand for what
// the layer does not record (version 1, pixel patterns, the other packings
// of pixels, long-length opcodes).
//   PictureSeeds <seed folder>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Memory.h"
#include "platform/Pictures.h"
#include "platform/QuickDraw.h"
#include "platform/ResourceFork.h"

namespace {

std::string gFolder;
int gCount = 0;

void Write(const std::string& name, const std::string& bytes) {
    if (!fuzz::WriteFile(gFolder + "/" + name + "-" + std::to_string(++gCount), bytes))
        fuzz::Fail("cannot write a seed");
}

// Records what draw() draws into a picture of that frame.
template <typename Draw>
void Recorded(const std::string& name, const Rect& frame, Draw draw) {
    GrafPtr port = platform::NewRecordingPort(frame);
    SetPort(port);
    PicHandle pic = OpenPicture(&frame);
    if (!pic) fuzz::Fail("cannot open a picture");
    draw();
    ClosePicture();
    Write(name, platform::PictureBytes(pic));
    KillPicture(pic);
    platform::DisposePort(port);
}

struct Bytes {
    std::string b;
    Bytes& w(int v) {
        b.push_back(char((v >> 8) & 0xFF));
        b.push_back(char(v & 0xFF));
        return *this;
    }
    Bytes& byte(int v) {
        b.push_back(char(v & 0xFF));
        return *this;
    }
};

// A version 2 picture of frame (0, 0, 100, 100) around the given opcodes.
std::string Version2(const std::string& ops) {
    Bytes p;
    p.w(0).w(0).w(0).w(100).w(100).w(0x0011).w(0x02FF).w(0x0C00);
    p.b.append(24, '\0');
    p.b += ops;
    p.w(0x00FF);
    return p.b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: PictureSeeds <seed folder>");
    gFolder = argv[1];
    fuzz::ResetPlatform();

    // The program's own pictures.
    const std::string file = fuzz::ReadFile(PAYROLL_RESOURCE_FILE);
    platform::rfork::Fork fork;
    if (platform::rfork::Parse(std::vector<uint8_t>(file.begin(), file.end()), fork) != noErr)
        fuzz::Fail("cannot read the program's resource file");
    for (const auto& type : fork.types) {
        if (type.type != FourCC("PICT")) continue;
        for (const auto& r : type.resources) Write("resource", std::string(r.data.begin(), r.data.end()));
    }

    const Rect page{0, 0, 120, 160};
    Recorded("lines", page, [] {
        MoveTo(10, 10);
        LineTo(150, 10);
        LineTo(150, 110);
        PenSize(3, 2);
        Line(-40, -30);
        MoveTo(20, 100);
        Line(5, -4);  // short line
        PenMode(patXor);
        Pattern gray;
        PenPat(GetQDGlobalsGray(&gray));
        LineTo(100, 20);
    });
    Recorded("text", page, [] {
        TextFont(kFontIDHelvetica);
        TextSize(9);
        MoveTo(10, 20);
        DrawString(Str255("Gross Pay"));
        MoveTo(90, 20);
        DrawString(Str255("1,234.56"));
        TextFont(kFontIDTimes);
        TextFace(bold | italic | underline);
        TextSize(24);
        MoveTo(10, 60);
        DrawString(Str255("One thousand two hundred thirty four and 56/100"));
        TextMode(srcCopy);
        TextFace(outline | shadow);
        MoveTo(10, 100);
        DrawString(Str255::fromBytes("\xA5 Caf\x8E"));
    });
    Recorded("shapes", page, [] {
        const Rect r{10, 10, 50, 70};
        FrameRect(&r);
        const Rect o{10, 80, 50, 150};
        PaintOval(&o);
        const Rect rr{60, 10, 100, 70};
        FrameRoundRect(&rr, 12, 8);
        EraseRoundRect(&rr, 12, 8);
        const Rect a{60, 80, 110, 150};
        PaintArc(&a, 45, 270);
        FrameArc(&a, -30, -90);
        Pattern pat;
        FillRect(&r, GetQDGlobalsLightGray(&pat));
        FillOval(&o, GetQDGlobalsDarkGray(&pat));
        InvertRect(&o);
        InvertOval(&r);
    });
    Recorded("colours", page, [] {
        ForeColor(redColor);
        BackColor(yellowColor);
        const Rect r{10, 10, 60, 80};
        PaintRect(&r);
        EraseRect(&r);
        const RGBColor teal{0x0000, 0x8000, 0x8000};
        RGBForeColor(&teal);
        PixPatHandle pp = NewPixPat();
        MakeRGBPat(pp, &teal);
        PenPixPat(pp);
        BackPixPat(pp);
        const Rect s{20, 90, 100, 150};
        PaintOval(&s);
        EraseRect(&s);
        DisposePixPat(pp);
    });
    Recorded("polygon", page, [] {
        PolyHandle poly = OpenPoly();
        MoveTo(10, 10);
        LineTo(150, 40);
        LineTo(80, 110);
        LineTo(20, 70);
        LineTo(10, 10);
        ClosePoly();
        FramePoly(poly);
        PaintPoly(poly);
        OffsetPoly(poly, 5, 5);
        InvertPoly(poly);
        KillPoly(poly);
    });
    Recorded("regions", page, [] {
        RgnHandle a = NewRgn(), b = NewRgn();
        SetRectRgn(a, 10, 10, 100, 80);
        SetRectRgn(b, 40, 30, 140, 110);
        XorRgn(a, b, a);
        PaintRgn(a);
        FrameRgn(a);
        OpenRgn();
        const Rect o{20, 20, 90, 120};
        FrameOval(&o);
        CloseRgn(b);
        SetClip(b);
        const Rect all{0, 0, 120, 160};
        PaintRect(&all);
        ClipRect(&all);
        InvertRgn(b);
        DisposeRgn(a);
        DisposeRgn(b);
    });
    Recorded("origin-and-comments", page, [] {
        PicComment(100, 0, nullptr);
        Handle data = NewHandle(6);
        if (data) {
            for (int i = 0; i < 6; ++i) (*data)[i] = char('a' + i);
            PicComment(101, 6, data);
            DisposeHandle(data);
        }
        SetOrigin(-20, -10);
        const Rect r{0, 0, 30, 30};
        PaintRect(&r);
        MoveTo(0, 40);
        DrawString(Str255("moved"));
        SetOrigin(0, 0);
    });

    Recorded("bitmaps", page, [] {
        // A bitmap with rows under 8 bytes and one packed, in colours and
        // modes; indexed and direct pixel maps; a port's pixels with
        // transparent ones; masks.
        GrafPtr port = GetQDGlobalsThePort();
        const BitMap* dst = GetPortBitMapForCopyBits(port);
        BitMapHandle small = platform::NewBitMapFromBytes(Rect{0, 0, 4, 16}, std::string("\xF0\x0F\x3C\xC3\xAA\x55\xFF\x00", 8));
        std::string rows;
        for (int i = 0; i < 3 * 10; ++i) rows += char(i % 7 == 0 ? 0xFF : i * 13);
        BitMapHandle packed = platform::NewBitMapFromBytes(Rect{0, 0, 3, 80}, rows);
        PixMapHandle four = platform::NewPixMapFromBytes(Rect{0, 0, 2, 16}, 4, rows.substr(0, 16), 0,
                                                         {RGBColor{0xFFFF, 0, 0}, RGBColor{0, 0x8000, 0}});
        std::string argb;
        for (int i = 0; i < 6 * 5; ++i) argb += std::string{char(0), char(i * 8), char(255 - i * 8), char(i * 3)};
        PixMapHandle direct = platform::NewPixMapFromBytes(Rect{0, 0, 5, 6}, 32, argb);
        if (!small || !packed || !four || !direct) fuzz::Fail("cannot make the bitmaps");
        const Rect s1{0, 0, 4, 16}, d1{5, 5, 13, 37};
        CopyBits(*small, dst, &s1, &d1, srcCopy, nullptr);
        ForeColor(blueColor);
        BackColor(yellowColor);
        const Rect s2{0, 0, 3, 80}, d2{20, 5, 23, 85};
        CopyBits(*packed, dst, &s2, &d2, srcOr, nullptr);
        ForeColor(blackColor);
        BackColor(whiteColor);
        RgnHandle mask = NewRgn();
        SetRectRgn(mask, 40, 5, 60, 30);
        const Rect s3{0, 4, 2, 16}, d3{5, 40, 25, 100};
        CopyBits(reinterpret_cast<const BitMap*>(*four), dst, &s3, &d3, srcCopy, mask);
        const Rect s4{0, 0, 5, 6}, d4{30, 5, 80, 65};
        CopyBits(reinterpret_cast<const BitMap*>(*direct), dst, &s4, &d4, srcCopy, nullptr);
        GrafPtr off = platform::NewOffscreenPort(Rect{0, 0, 8, 8});
        SetPort(off);
        const Rect dot{1, 1, 7, 7};
        PaintOval(&dot);
        SetPort(port);
        const Rect s5{0, 0, 8, 8}, d5{90, 100, 106, 116};
        CopyBits(GetPortBitMapForCopyBits(off), dst, &s5, &d5, srcCopy, nullptr);
        const Rect s6{0, 0, 4, 16}, d6{90, 120, 98, 152};
        CopyBits(*small, dst, &s6, &d6, srcXor, mask);
        platform::DisposePort(off);
        DisposeRgn(mask);
        platform::DisposeBitMap(small);
        platform::DisposeBitMap(packed);
        DisposePixMap(four);
        DisposePixMap(direct);
    });

    Recorded("report-page", Rect{0, 0, 792, 612}, [] {
        // A page of a report: columns of amounts under ruled lines (it also
        // lets the fuzzer grow pictures to this size).
        TextFont(kFontIDHelvetica);
        TextSize(9);
        Rect clip{0, 0, 792, 612};
        ClipRect(&clip);
        for (int line = 0; line < 60; ++line) {
            MoveTo(20, SmallInt(40 + line * 12));
            DrawString(Str255("Employee " + std::to_string(line)));
            for (int col = 1; col < 7; ++col) {
                MoveTo(SmallInt(40 + col * 80), SmallInt(40 + line * 12));
                DrawString(Str255(std::to_string(line * 1000 + col * 17) + ".00"));
            }
            MoveTo(20, SmallInt(42 + line * 12));
            LineTo(590, SmallInt(42 + line * 12));
        }
        const Rect box{20, 20, 772, 592};
        FrameRect(&box);
    });

    // By hand: a version 1 picture (one-byte opcodes).
    {
        Bytes p;
        p.w(0).w(0).w(0).w(50).w(50).byte(0x11).byte(0x01);
        p.byte(0x31).w(5).w(5).w(20).w(20);  // paint rect
        p.byte(0x0D).w(12).byte(0x28).w(40).w(5).byte(3).b += "abc";
        p.byte(0xFF);
        Write("version1", p.b);
    }
    // Pixel patterns of both kinds (a full pixel map ends the playback).
    Write("pixpat", Version2(Bytes()
                                 .w(0x0014).w(2).w(0xAA55).w(0xAA55).w(0xAA55).w(0xAA55).w(0x1234).w(0x5678).w(0x9ABC)
                                 .w(0x0034).w(0).w(0).w(50).w(50)
                                 .w(0x0012).w(1).w(0xFFFF).w(0).w(0).w(0)
                                 .b));
    // A bitmap opcode cut short after some drawing.
    Write("bitmap-cut", Version2(Bytes().w(0x0031).w(1).w(1).w(9).w(9).w(0x0098).w(0x8002).w(0).w(0).w(8).w(16).b));
    // Direct pixels packed in the ways the layer does not write: 16 bits a
    // word at a time, 32 bits without their unused byte, 32 bits with alpha.
    auto pixmap = [](Bytes& b, int packType, int pixelSize, int cmpCount) {
        b.w(0).w(packType).w(0).w(0).w(0x48).w(0).w(0x48).w(0).w(16).w(pixelSize).w(cmpCount)
            .w(pixelSize == 16 ? 5 : 8).w(0).w(0).w(0).w(0).w(0).w(0);
    };
    {
        Bytes b;
        b.w(0x009A).w(0).w(0xFF).w(0x8008).w(0).w(0).w(2).w(4);
        pixmap(b, 3, 16, 3);
        b.w(0).w(0).w(2).w(4).w(10).w(10).w(30).w(50).w(srcCopy);
        b.byte(3).byte(0xFD).byte(0x7C).byte(0x00).byte(5).byte(0x03).w(0x001F).w(0x03E0);
        Write("direct16", Version2(b.b));
    }
    {
        Bytes b;
        b.w(0x009B).w(0).w(0xFF).w(0x8008).w(0).w(0).w(2).w(2);
        pixmap(b, 2, 32, 3);
        b.w(0).w(0).w(2).w(2).w(10).w(10).w(50).w(50).w(srcCopy).w(10).w(10).w(10).w(40).w(40);
        for (int i = 0; i < 12; ++i) b.byte(i * 20);
        Write("direct32-unpadded", Version2(b.b));
    }
    {
        Bytes b;
        b.w(0x009A).w(0).w(0xFF).w(0x8008).w(0).w(0).w(1).w(2);
        pixmap(b, 4, 32, 4);
        b.w(0).w(0).w(1).w(2).w(60).w(60).w(90).w(90).w(srcCopy);
        b.byte(9).byte(0x07).byte(0xFF).byte(0x80).byte(0xFF).byte(0).byte(0).byte(0xFF).byte(0x40).byte(0x40);
        Write("direct32-alpha", Version2(b.b));
    }
    // A version 1 picture with a bitmap (one-byte opcodes).
    {
        Bytes p;
        p.w(0).w(0).w(0).w(50).w(50).byte(0x11).byte(0x01);
        p.byte(0x91).w(2).w(0).w(0).w(2).w(16).w(0).w(0).w(2).w(16).w(5).w(5).w(25).w(45).w(srcXor);
        p.w(10).w(5).w(5).w(25).w(25);
        p.w(0xF0F0).w(0x0F0F).byte(0xFF);
        Write("version1-bitmap", p.b);
    }
    // Opcodes of known length that are skipped, and "same shape" forms.
    Write("skipped", Version2(Bytes()
                                  .w(0x00A2).w(3).byte('x').byte('y').byte('z').byte(0)
                                  .w(0x8100).w(0).w(2).w(0)
                                  .w(0x0200).w(0).w(0)
                                  .w(0x0031).w(1).w(1).w(30).w(30).w(0x0039).w(0x003B)
                                  .w(0x0051).w(5).w(5).w(40).w(40).w(0x0058)
                                  .w(0x0022).w(10).w(10).byte(5).byte(-3)
                                  .w(0x0023).byte(-2).byte(7)
                                  .w(0x002B).byte(3).byte(4).byte(2).byte('h').byte('i')
                                  .b));
    return 0;
}
