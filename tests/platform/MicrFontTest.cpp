#include "platform/MicrFont.h"

#include <cairo-pdf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/Fonts.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/ScratchHome.h"

namespace {

const char kAllGlyphs[] = "0123456789ABCD";

bool Dark(const RGBColor& c) { return c.red < 0x8000 && c.green < 0x8000 && c.blue < 0x8000; }
bool Touched(const RGBColor& c) { return c.red != 0xFFFF || c.green != 0xFFFF || c.blue != 0xFFFF; }

class MicrFontTest : public ::testing::Test {
protected:
    void SetUp() override { platform::ResetDrawingForTesting(); }
    void TearDown() override {
        for (GrafPtr p : ports_) platform::DisposePort(p);
        platform::ResetDrawingForTesting();
    }
    GrafPtr Port(const Rect& r, bool pixels) {
        GrafPtr p = pixels ? platform::NewOffscreenPort(r) : platform::NewRecordingPort(r);
        ports_.push_back(p);
        SetPort(p);
        TextFont(kFontIDE13B);
        return p;
    }
    std::vector<GrafPtr> ports_;
};

TEST_F(MicrFontTest, NamesAndNumbers) {
    for (const char* name : {"E-13B", "e-13b", "MICR", "micr"}) {
        SmallInt num = -1;
        GetFNum(Str255(name), &num);
        EXPECT_EQ(num, kFontIDE13B) << name;
    }
    Str255 name;
    GetFontName(kFontIDE13B, name);
    EXPECT_EQ(name.utf8(), "E-13B");
    EXPECT_TRUE(RealFont(kFontIDE13B, 12));
    EXPECT_EQ(platform::RealFamilyOf(kFontIDE13B), "E-13B");
    EXPECT_EQ(platform::FontFileOf(kFontIDE13B, normal), "");
    // The font menu lists the font once, by its own name.
    const std::vector<std::string> names = platform::FontNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "E-13B"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "MICR"), 0);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST_F(MicrFontTest, FixedPitchOfEightCharactersPerInchAtTwelvePoint) {
    Port(Rect{0, 0, 100, 100}, false);
    struct Case {
        SmallInt size;
        StyleParameter face;
        const char* text;
        SmallInt width;
    } cases[] = {
        {12, normal, "0123456789", 90},      // 10 characters = 1.25 inch
        {0, normal, "0123456789", 90},       // size 0 is 12 point
        {12, normal, "A123456789A", 99},     // symbols have the same pitch
        {12, normal, "a b-x", 45},           // so do spaces and characters without a glyph
        {12, normal, "12\r34", 36},          // control characters have no width, as in every font
        {24, normal, "0123456789", 180},
        {10, normal, "0123456789", 80},      // 7.5 rounds to 8 per character
        {14, normal, "0123456789", 110},     // 10.5 rounds to 11
        {9, normal, "0123456789", 70},       // 6.75 rounds to 7
        {12, bold | italic | condense | shadow, "0123456789", 90},  // styles keep the pitch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " \"" + c.text + "\"");
        TextSize(c.size);
        TextFace(c.face);
        const Str255 s(c.text);
        EXPECT_EQ(StringWidth(s), c.width);
        EXPECT_EQ(TextWidth(s.text, 0, SmallInt(s.size())), c.width);
        EXPECT_EQ(platform::MacRomanWidth(s.bytes()), c.width);
        int sum = 0;
        for (std::size_t i = 1; i <= s.size(); ++i) sum += CharWidth(s[i]);
        EXPECT_EQ(sum, c.width);
    }
}

TEST_F(MicrFontTest, FontInfoHoldsTheGlyphBox) {
    Port(Rect{0, 0, 100, 100}, false);
    const struct {
        SmallInt size;
        FontInfo info;  // ascent, descent, widMax, leading
    } cases[] = {{12, {9, 1, 9, 0}}, {0, {9, 1, 9, 0}}, {24, {17, 2, 18, 0}}, {10, {8, 1, 8, 0}}, {48, {34, 4, 36, 0}}};
    for (const auto& c : cases) {
        TextSize(c.size);
        FontInfo fi{};
        GetFontInfo(&fi);
        EXPECT_EQ(fi.ascent, c.info.ascent) << c.size;
        EXPECT_EQ(fi.descent, c.info.descent) << c.size;
        EXPECT_EQ(fi.widMax, c.info.widMax) << c.size;
        EXPECT_EQ(fi.leading, c.info.leading) << c.size;
        // The glyphs (0.117 inch at 12 point) fit under the ascent.
        EXPECT_GE(fi.ascent, 18 * platform::micr::GridUnit(c.size) - 1e-9) << c.size;
    }
}

// The outlines follow the E-13B grid: digits and the transit and amount
// symbols 9 squares tall on the baseline, on-us and dash shorter, none wider
// than 7 squares, and every right edge at the same place in its cell.
TEST_F(MicrFontTest, OutlinesFollowTheE13BGrid) {
    for (const char* p = kAllGlyphs; *p; ++p) {
        const uint8_t c = uint8_t(*p);
        SCOPED_TRACE(std::string(1, *p));
        ASSERT_TRUE(platform::micr::HasGlyph(c));
        int minX = 1000, maxX = -1000, minY = 1000, maxY = -1000;
        for (const auto& contour : platform::micr::Outline(c)) {
            ASSERT_GE(contour.size(), 4u);
            for (const auto& pt : contour) {
                minX = std::min(minX, pt.x), maxX = std::max(maxX, pt.x);
                minY = std::min(minY, pt.y), maxY = std::max(maxY, pt.y);
            }
        }
        EXPECT_EQ(maxY, 18);  // on the baseline
        if (c == 'C' || c == 'D')
            EXPECT_GT(minY, 0);
        else
            EXPECT_EQ(minY, 0);
        EXPECT_EQ(maxX, 17);
        EXPECT_LE(maxX - minX, 14);
        EXPECT_GE(maxX - minX, 8);  // at least 4 squares
    }
    // Lower-case a-d are the symbols too; other characters have no glyph.
    for (char c = 'a'; c <= 'd'; ++c) {
        const auto& lower = platform::micr::Outline(uint8_t(c));
        const auto& upper = platform::micr::Outline(uint8_t(c - 'a' + 'A'));
        ASSERT_EQ(lower.size(), upper.size()) << c;
        for (std::size_t i = 0; i < lower.size(); ++i) {
            ASSERT_EQ(lower[i].size(), upper[i].size()) << c;
            for (std::size_t j = 0; j < lower[i].size(); ++j) {
                EXPECT_EQ(lower[i][j].x, upper[i][j].x) << c;
                EXPECT_EQ(lower[i][j].y, upper[i][j].y) << c;
            }
        }
    }
    for (uint8_t c : {uint8_t(' '), uint8_t('E'), uint8_t('-'), uint8_t('x'), uint8_t(0xA5)})
        EXPECT_FALSE(platform::micr::HasGlyph(c)) << int(c);
}

// Drawn into pixels, the glyphs ink only their own boxes (from the pen to the
// pen plus the text's width, from baseline - ascent to the baseline), every
// glyph inks its cell, and no two of the fourteen glyphs look alike.
TEST_F(MicrFontTest, DrawsInsideTheGlyphBoxAndEveryGlyphDiffers) {
    const SmallInt size = 48;  // advance 36, ascent 34
    GrafPtr port = Port(Rect{0, 0, 80, 560}, true);
    TextSize(size);
    MoveTo(12, 50);
    DrawString(Str255(kAllGlyphs));
    const SmallInt advance = 36, ascent = 34, n = SmallInt(sizeof kAllGlyphs - 1);
    EXPECT_EQ(port->pnLoc.h, 12 + n * advance);
    std::vector<std::vector<bool>> cells(static_cast<std::size_t>(n));
    for (SmallInt v = 0; v < 80; ++v) {
        for (SmallInt h = 0; h < 560; ++h) {
            const RGBColor px = platform::PortPixel(port, h, v);
            const bool inBox = h >= 12 && h < 12 + n * advance && v >= 50 - ascent && v < 50;
            if (!inBox) {
                ASSERT_FALSE(Touched(px)) << "ink outside the glyph box at " << h << "," << v;
                continue;
            }
            cells[std::size_t((h - 12) / advance)].push_back(Dark(px));
        }
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto inked = std::count(cells[i].begin(), cells[i].end(), true);
        EXPECT_GT(inked, 100) << kAllGlyphs[i];
        for (std::size_t j = 0; j < i; ++j) {
            int differing = 0;
            for (std::size_t k = 0; k < cells[i].size(); ++k) differing += cells[i][k] != cells[j][k];
            EXPECT_GT(differing, 40) << kAllGlyphs[i] << " looks like " << kAllGlyphs[j];
        }
    }

    // The list of drawing calls shows the text in this font, with its box.
    const auto& ops = platform::DrawOps(port);
    ASSERT_FALSE(ops.empty());
    const platform::DrawOp& op = ops.back();
    EXPECT_EQ(op.op, "Text");
    EXPECT_EQ(op.font, "E-13B");
    EXPECT_EQ(op.fontNum, kFontIDE13B);
    EXPECT_EQ(op.text, kAllGlyphs);
    EXPECT_EQ(op.rect.top, 50 - ascent);
    EXPECT_EQ(op.rect.right, 12 + n * advance);
}

TEST_F(MicrFontTest, TextModesAndClipApply) {
    GrafPtr port = Port(Rect{0, 0, 40, 100}, true);
    TextSize(24);  // advance 18, ascent 17
    // srcCopy paints the background of the whole text box.
    RGBColor grey{0x8000, 0x8000, 0x8000};
    RGBBackColor(&grey);
    TextMode(srcCopy);
    MoveTo(10, 30);
    DrawString(Str255(" "));
    const RGBColor box = platform::PortPixel(port, 15, 20);
    EXPECT_TRUE(Touched(box) && !Dark(box));
    // A clip hides what lies outside it.
    RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    TextMode(srcOr);
    Rect clip{0, 50, 40, 100};
    ClipRect(&clip);
    MoveTo(40, 30);
    DrawString(Str255("88"));
    bool leftInked = false, rightInked = false;
    for (SmallInt v = 13; v < 30; ++v) {
        for (SmallInt h = 40; h < 76; ++h) {
            if (!Dark(platform::PortPixel(port, h, v))) continue;
            (h < 50 ? leftInked : rightInked) = true;
        }
    }
    EXPECT_FALSE(leftInked);
    EXPECT_TRUE(rightInked);
}

// A page printed to PDF carries the MICR line as text of a font of the
// glyphs' outlines (vector shapes held once in the file, no image), which
// reads as the line's characters, and ink exactly where the line was drawn.
class MicrPrintTest : public ScratchHome {};

TEST_F(MicrPrintTest, PrintedLineIsTextOfAFontOfItsOutlinesAtItsPlace) {
    platform::ResetPrintingForTesting();
    const std::string folder = home() + "/printed";
    setenv("PAYROLL_PRINT_FOLDER", folder.c_str(), 1);
    PMPrintSession session = nullptr;
    PMPageFormat format = nullptr;
    PMPrintSettings settings = nullptr;
    ASSERT_EQ(PMCreateSession(&session), noErr);
    ASSERT_EQ(PMCreatePageFormat(&format), noErr);
    ASSERT_EQ(PMSessionDefaultPageFormat(session, format), noErr);
    ASSERT_EQ(PMCreatePrintSettings(&settings), noErr);
    ASSERT_EQ(PMSessionDefaultPrintSettings(session, settings), noErr);
    ASSERT_EQ(PMSessionBeginDocument(session, settings, format), noErr);
    ASSERT_EQ(PMSessionBeginPage(session, format, nullptr), noErr);
    GrafPtr port = nullptr;
    ASSERT_EQ(PMSessionGetGraphicsContext(session, &port), noErr);
    SetPort(port);
    // Local (0,0) is a quarter inch in from the paper's corner: the line's
    // baseline is 1 inch from the left edge of the paper and 2 inches from its top.
    TextFont(kFontIDE13B);
    TextSize(12);
    MoveTo(54, 126);
    DrawString(Str255("A123456789A"));
    ASSERT_EQ(PMSessionEndPage(session), noErr);
    ASSERT_EQ(PMSessionEndDocument(session), noErr);
    PMRelease(settings);
    PMRelease(format);
    PMRelease(session);
    unsetenv("PAYROLL_PRINT_FOLDER");
    const std::string pdf = platform::LastPrintedPDF();
    ASSERT_FALSE(pdf.empty());

    int exitCode = 0;
    auto fonts = pdfprobe::Run({"pdffonts", pdf}, &exitCode);
    if (!fonts) GTEST_SKIP() << "poppler-utils is not installed: the PDF was not looked at";
    ASSERT_EQ(exitCode, 0);
    // The two heading lines of the table and one font, of outlines.
    EXPECT_EQ(std::count(fonts->begin(), fonts->end(), '\n'), 3) << *fonts;
    EXPECT_NE(fonts->find("Type 3"), std::string::npos) << *fonts;
    auto images = pdfprobe::Run({"pdfimages", "-list", pdf}, &exitCode);
    ASSERT_TRUE(images);
    EXPECT_EQ(std::count(images->begin(), images->end(), '\n'), 2) << *images;
    auto text = pdfprobe::Text(pdf);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\u2446123456789\u2446"), std::string::npos) << *text;

    // At 100 pixels per inch the line is 11 characters of 12.5 pixels, the
    // glyphs 11.7 pixels tall standing on the baseline at (100, 200).
    auto page = pdfprobe::RenderGray(pdf, 100, 1, home() + "/page");
    ASSERT_TRUE(page);
    ASSERT_GT(page->width, 0);
    int inked = 0, minX = page->width, maxX = -1, minY = page->height, maxY = -1;
    for (int y = 0; y < page->height; ++y) {
        for (int x = 0; x < page->width; ++x) {
            if (!page->dark(x, y)) continue;
            ++inked;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    }
    ASSERT_GT(inked, 200);
    EXPECT_GE(minX, 100);
    EXPECT_LE(maxX, 100 + 11 * 125 / 10);
    EXPECT_GE(minY, 200 - 12);
    EXPECT_LE(maxY, 200);
    EXPECT_LE(minY, 189);  // the glyphs are 0.117 inch tall
    EXPECT_GE(maxX, 100 + 10 * 125 / 10);  // the last transit symbol ends the line
}

}  // namespace

namespace {

// In a document the line reads as its digits and the symbols' own
// characters: transit, amount, on-us and dash (the lower-case letters too).
TEST_F(MicrPrintTest, TheLineReadsAsItsDigitsAndSymbols) {
    const std::string pdf = home() + "/line.pdf";
    cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 400, 100);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    platform::micr::ShowText(cr, "C12D34C A0A B5b c6d", 20, 50, 12);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    auto text = pdfprobe::Text(pdf);
    if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed or failed: the PDF was not looked at";
    std::string flat;
    for (char ch : *text)
        if (ch != ' ' && ch != '\n' && ch != '\f') flat += ch;
    EXPECT_EQ(flat, "\u244912\u244834\u2449\u24460\u2446\u24475\u2447\u24496\u2448");
}

}  // namespace
