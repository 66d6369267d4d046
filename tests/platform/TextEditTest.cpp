#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/Dates.h"
#include "platform/Events.h"
#include "platform/FieldLimits.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/Scrap.h"
#include "platform/Sound.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "tests/support/ScratchHome.h"

namespace {

// Fields in Courier 10 in a recording port: every character is 6 points wide.
class TextEditTest : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        port = platform::NewRecordingPort(Rect{0, 0, 400, 400});
        SetPort(port);
        TextFont(kFontIDCourier);
        TextSize(10);
        ASSERT_EQ(CharWidth('a'), 6);
        const FontInfo fi = platform::FontInfoIn(kFontIDCourier, 10, 0);
        lineHeight = SmallInt(fi.ascent + fi.descent + fi.leading);
    }
    void TearDown() override {
        for (TEHandle te : made) TEDispose(te);
        platform::DisposePort(port);
        ScratchHome::TearDown();
    }

    TEHandle Field(const Rect& r, bool styled = false) {
        TEHandle te = styled ? TEStyleNew(&r, &r) : TENew(&r, &r);
        made.push_back(te);
        return te;
    }
    static void Type(TEHandle te, const std::string& s) {
        for (char c : s) TEKey(SmallInt(uint8_t(c)), te);
    }
    static std::string Text(TEHandle te) { return platform::TEText(te); }
    static std::pair<int, int> Sel(TEHandle te) { return {(**te).selStart, (**te).selEnd}; }

    GrafPtr port = nullptr;
    SmallInt lineHeight = 0;
    std::vector<TEHandle> made;
};

// A selection shows the system's highlight colour behind its text, not the
// text inverted; the rest of the field keeps its paper.
TEST_F(TextEditTest, ASelectionShowsTheSystemHighlightBehindItsText) {
    GrafPtr pixels = platform::NewOffscreenPort(Rect{0, 0, 40, 200});
    SetPort(pixels);
    TextFont(kFontIDCourier);
    TextSize(10);
    const Rect box{10, 10, 30, 190};
    TEHandle te = Field(box);
    TEActivate(te);
    Type(te, "Payroll");
    TESetSelect(0, 3, te);
    TEUpdate(&box, te);
    RGBColor highlight;
    LMGetHiliteRGB(&highlight);
    const RGBColor selected = platform::PortPixel(pixels, 11, 10), plain = platform::PortPixel(pixels, 10 + 6 * 5, 10);
    EXPECT_EQ(selected.red >> 8, highlight.red >> 8);
    EXPECT_EQ(selected.green >> 8, highlight.green >> 8);
    EXPECT_EQ(selected.blue >> 8, highlight.blue >> 8);
    EXPECT_EQ(plain.red, 0xFFFF);
    EXPECT_EQ(plain.blue, 0xFFFF);
    TEDispose(te);
    made.pop_back();
    SetPort(port);
    platform::DisposePort(pixels);
}

TEST_F(TextEditTest, TypingBackspaceDeleteArrowsAndReturn) {
    TEHandle te = Field(Rect{10, 10, 100, 200});
    TEActivate(te);
    Type(te, "Payroll");
    EXPECT_EQ(Text(te), "Payroll");
    EXPECT_EQ(Sel(te), std::make_pair(7, 7));
    TEKey(kBackspaceCharCode, te);
    TEKey(kLeftArrowCharCode, te);
    TEKey(kLeftArrowCharCode, te);
    TEKey(kDeleteCharCode, te);  // forward delete takes the "o"
    EXPECT_EQ(Text(te), "Payrl");
    EXPECT_EQ(Sel(te), std::make_pair(4, 4));
    Type(te, "ol");
    EXPECT_EQ(Text(te), "Payroll");
    TEKey(kHomeCharCode, te);
    TEKey(kBackspaceCharCode, te);  // nothing before the caret
    EXPECT_EQ(Text(te), "Payroll");
    TEKey(kEndCharCode, te);
    TEKey(kReturnCharCode, te);
    Type(te, "Two");
    EXPECT_EQ(Text(te), "Payroll\rTwo");
    EXPECT_EQ((**te).nLines, 2);
    // Up goes to the same place on the line above, down back again.
    TEKey(kUpArrowCharCode, te);
    EXPECT_EQ(Sel(te), std::make_pair(3, 3));
    TEKey(kDownArrowCharCode, te);
    EXPECT_EQ(Sel(te), std::make_pair(11, 11));
    // A selection is replaced by typing; arrows collapse it to an end.
    TESetSelect(2, 5, te);
    TEKey(kRightArrowCharCode, te);
    EXPECT_EQ(Sel(te), std::make_pair(5, 5));
    TESetSelect(2, 5, te);
    TEKey(kLeftArrowCharCode, te);
    EXPECT_EQ(Sel(te), std::make_pair(2, 2));
    TESetSelect(0, 7, te);
    Type(te, "X");
    EXPECT_EQ(Text(te), "X\rTwo");
    // Control characters other than the keys above are ignored.
    TEKey(7, te);
    EXPECT_EQ(Text(te), "X\rTwo");
}

TEST_F(TextEditTest, ClicksPlaceTheCaretShiftExtendsAndDoubleClickSelectsAWord) {
    TEHandle te = Field(Rect{10, 10, 100, 200});
    TESetText("pay the staff", 13, te);
    TEActivate(te);
    const SmallInt base = SmallInt(10 + (**te).fontAscent);
    TEClick(Point{base, SmallInt(10 + 6 * 4)}, false, te);  // before "the"
    EXPECT_EQ(Sel(te), std::make_pair(4, 4));
    platform::AdvanceClockForTesting(GetDblTime() + 1);
    TEClick(Point{base, SmallInt(10 + 6 * 11 + 1)}, true, te);
    EXPECT_EQ(Sel(te), std::make_pair(4, 11));
    platform::AdvanceClockForTesting(GetDblTime() + 1);
    TEClick(Point{base, SmallInt(10 + 6 * 9 + 1)}, false, te);
    TEClick(Point{base, SmallInt(10 + 6 * 9 + 1)}, false, te);  // a double click in "staff"
    EXPECT_EQ(Sel(te), std::make_pair(8, 13));
    // Past the end of the text the caret goes to the end.
    platform::AdvanceClockForTesting(GetDblTime() + 1);
    TEClick(Point{SmallInt(base + 40), 300}, false, te);
    EXPECT_EQ(Sel(te), std::make_pair(13, 13));
}

// A field with a limit takes no more than it can store and only the
// characters it keeps, typed or pasted; each refusal beeps; text the program
// sets is not cut.
TEST_F(TextEditTest, ALimitedFieldTakesWhatItCanStore) {
    struct Case {
        const char* name;
        SmallInt maxLength;
        bool digitsAndDash;
        const char* before;       // the field's text, all of it selected when select is set
        bool select;
        const char* typed;        // typed key by key
        const char* pasted;       // then pasted at the end
        const char* after;
        int beeps;
    };
    const Case cases[] = {
        {"typing stops at the length", 5, false, "", false, "ABCDEFG", "", "ABCDE", 2},
        {"a paste puts in what fits", 5, false, "AB", false, "", "CDEFG", "ABCDE", 1},
        {"typing over a selection replaces it", 3, false, "XYZ", true, "ab", "", "ab", 0},
        {"only the characters kept", 0, true, "", false, "A1-b2", "x3 4", "1-234", 3},
        {"no limit", 0, false, "", false, "long text", " pasted", "long text pasted", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEHandle te = Field(Rect{10, 10, 30, 200});
        TESetText(c.before, long(std::strlen(c.before)), te);
        platform::TESetLimit(te, c.maxLength,
                             c.digitsAndDash ? +[](uint8_t ch) { return (ch >= '0' && ch <= '9') || ch == '-'; }
                                             : nullptr);
        if (c.select) TESetSelect(0, 32767, te);
        else TESetSelect(32767, 32767, te);
        const int beeps = platform::BeepCount();
        Type(te, c.typed);
        if (*c.pasted) {
            ZeroScrap();
            PutScrap(long(std::strlen(c.pasted)), kScrapFlavorTypeText, c.pasted);
            TEPaste(te);
        }
        EXPECT_EQ(Text(te), c.after);
        EXPECT_EQ(platform::BeepCount() - beeps, c.beeps);
    }
    // Text set by the program stays whole.
    TEHandle te = Field(Rect{10, 10, 30, 200});
    platform::TESetLimit(te, 3);
    TESetText("stored text", 11, te);
    EXPECT_EQ(Text(te), "stored text");
}

TEST_F(TextEditTest, CutCopyAndPasteGoThroughTheDeskScrap) {
    TEHandle te = Field(Rect{10, 10, 100, 200});
    TESetText("net pay", 7, te);
    TESetSelect(0, 4, te);
    TECopy(te);
    EXPECT_EQ(platform::ScrapBytes(kScrapFlavorTypeText), "net ");
    EXPECT_EQ(TEGetScrapLength(), 4);
    TESetSelect(7, 7, te);
    TEPaste(te);
    EXPECT_EQ(Text(te), "net paynet ");
    TESetSelect(3, 7, te);
    TECut(te);
    EXPECT_EQ(Text(te), "netnet ");
    EXPECT_EQ(platform::ScrapBytes(kScrapFlavorTypeText), " pay");
    // What another part of the program put on the scrap is pasted too.
    ZeroScrap();
    PutScrap(5, kScrapFlavorTypeText, "gross");
    TESetSelect(0, 3, te);
    TEPaste(te);
    EXPECT_EQ(Text(te), "grossnet ");
    TESetSelect(0, 5, te);
    TEDelete(te);
    EXPECT_EQ(Text(te), "net ");
}

TEST_F(TextEditTest, AWrappedFieldKnowsItsLineStartsHeightsAndPoints) {
    TEHandle te = Field(Rect{20, 10, 200, 70});  // 60 points: ten characters a line
    const std::string text = "aaaa bbbb cccc dddd\rx";
    TESetText(text.data(), long(text.size()), te);
    EXPECT_EQ((**te).nLines, 3);
    EXPECT_EQ((**te).lineStarts, (std::vector<SmallInt>{0, 10, 20, 21}));
    EXPECT_EQ(TEGetHeight(3, 1, te), 3 * lineHeight);
    EXPECT_EQ(TEGetHeight(2, 2, te), lineHeight);
    // A word wider than the line is cut where it stops fitting.
    TESetText("abcdefghijklmno", 15, te);
    EXPECT_EQ((**te).lineStarts, (std::vector<SmallInt>{0, 10, 15}));
    // Points and offsets agree; flush right moves each line to the right edge.
    TESetText(text.data(), long(text.size()), te);
    Point p = TEGetPoint(12, te);
    EXPECT_EQ(p.h, 10 + 12);
    EXPECT_EQ(p.v, 20 + lineHeight + (**te).fontAscent);
    EXPECT_EQ(TEGetOffset(Point{SmallInt(p.v - 2), SmallInt(p.h + 1)}, te), 12);
    TESetAlignment(teFlushRight, te);
    EXPECT_EQ(TEGetPoint(20, te).h, 70 - 6);      // the line "x"
    EXPECT_EQ(TEGetPoint(10, te).h, 70 - 6 * 9);  // "cccc dddd"
    EXPECT_EQ(TEGetPoint(0, te).h, 70 - 6 * 9);   // "aaaa bbbb " without its last space
    // TETextBox lays text out the same way.
    platform::ClearDrawOps(port);
    const Rect box{0, 0, 100, 60};
    TETextBox(text.data(), long(text.size()), &box, teFlushLeft);
    std::vector<std::string> lines;
    for (const auto& op : platform::DrawOps(port))
        if (op.op == "Text") lines.push_back(op.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"aaaa bbbb ", "cccc dddd", "x"}));
}

TEST_F(TextEditTest, ScrollingIsPinnedAndAutoViewFollowsTheCaret) {
    Rect r{0, 0, 0, 100};
    r.bottom = SmallInt(5 * lineHeight);  // five lines in view
    TEHandle te = Field(r);
    std::string text;
    for (int i = 0; i < 20; ++i) text += "line " + std::to_string(i) + "\r";
    text.pop_back();
    TESetText(text.data(), long(text.size()), te);
    EXPECT_EQ((**te).nLines, 20);
    TEPinScroll(0, 10, te);  // down past the top: nothing
    EXPECT_EQ((**te).destRect.top, 0);
    TEPinScroll(0, SmallInt(-3 * lineHeight), te);
    EXPECT_EQ((**te).destRect.top, -3 * lineHeight);
    TEPinScroll(0, -30000, te);  // stops with the last line at the bottom
    EXPECT_EQ((**te).destRect.top, -15 * lineHeight);
    TEScroll(0, SmallInt(15 * lineHeight), te);
    EXPECT_EQ((**te).destRect.top, 0);

    // Typing at the end with automatic scrolling on brings the caret into view.
    TEAutoView(true, te);
    TEActivate(te);
    TESetSelect(text.size(), text.size(), te);
    TEKey('!', te);
    EXPECT_EQ((**te).destRect.top, -15 * lineHeight);
    TESetSelect(0, 0, te);
    TESelView(te);
    EXPECT_EQ((**te).destRect.top, 0);
}

// A field less than two lines high keeps its text on one line and scrolls it
// sideways so that the caret stays in view, whatever the alignment; it shows
// the start of its text again when it loses the caret.
TEST_F(TextEditTest, AOneLineFieldKeepsOneLineAndScrollsSidewaysWithTheCaret) {
    const Rect r{10, 10, SmallInt(10 + lineHeight + 2), 70};  // 60 points: ten characters in view
    const std::string address = "1 Elm Street Apartment 12B Building";  // 35 characters
    struct Case {
        const char* what;
        SmallInt just;
    };
    for (const Case& c : {Case{"flush left", teFlushLeft}, Case{"flush right", teFlushRight}}) {
        SCOPED_TRACE(c.what);
        TEHandle te = Field(r);
        TESetAlignment(c.just, te);
        EXPECT_TRUE(platform::TEIsOneLine(te));
        TEActivate(te);
        Type(te, address);
        EXPECT_EQ(Text(te), address);
        EXPECT_EQ((**te).nLines, 1);
        // The caret at the end is in view: the text moved left by all but the last ten characters.
        Point caret = TEGetPoint(SmallInt(address.size()), te);
        EXPECT_GE(caret.h, r.left);
        EXPECT_LT(caret.h, r.right);
        EXPECT_EQ((**te).destRect.left, 10 - 6 * 25 - 1);
        // Home brings the start back; End the end again.
        TEKey(kHomeCharCode, te);
        EXPECT_EQ((**te).destRect.left, 10);
        EXPECT_EQ(TEGetPoint(0, te).h, 10);
        TEKey(kEndCharCode, te);
        caret = TEGetPoint(SmallInt(address.size()), te);
        EXPECT_LT(caret.h, r.right);
        // A click lands on the character drawn under it in the scrolled text.
        const SmallInt base = SmallInt(10 + (**te).fontAscent);
        platform::AdvanceClockForTesting(GetDblTime() + 1);
        TEClick(Point{base, SmallInt(TEGetPoint(30, te).h + 1)}, false, te);
        EXPECT_EQ(Sel(te), std::make_pair(30, 30));
        // Left arrows past the view's left edge scroll the text back under the caret.
        for (int i = 0; i < 25; ++i) TEKey(kLeftArrowCharCode, te);
        EXPECT_EQ(Sel(te), std::make_pair(5, 5));
        EXPECT_GE(TEGetPoint(5, te).h, r.left);
        // Only what is in view is drawn, on one line.
        TEDeactivate(te);
        EXPECT_EQ((**te).destRect.left, 10);
        EXPECT_EQ(TEGetPoint(0, te).h, 10);
    }
    // A short text keeps its alignment and does not scroll.
    TEHandle te = Field(r);
    TESetAlignment(teFlushRight, te);
    TEActivate(te);
    Type(te, "12.50");
    EXPECT_EQ((**te).destRect.left, 10);
    EXPECT_EQ(TEGetPoint(0, te).h, 70 - 6 * 5);
    // A field two lines high wraps as before.
    TEHandle tall = Field(Rect{10, 10, SmallInt(10 + 2 * lineHeight), 70});
    EXPECT_FALSE(platform::TEIsOneLine(tall));
    TESetText(address.data(), long(address.size()), tall);
    EXPECT_GT((**tall).nLines, 1);
}

// A multi-line field follows the caret up and down as it is typed into and
// moved, without TEAutoView.
TEST_F(TextEditTest, AMultiLineFieldScrollsUpAndDownWithTheCaret) {
    const Rect r{0, 0, SmallInt(4 * lineHeight), 100};  // four lines in view
    TEHandle te = Field(r);
    TEActivate(te);
    for (int i = 1; i <= 6; ++i) {
        Type(te, "line " + std::to_string(i));
        if (i < 6) TEKey(kReturnCharCode, te);
    }
    EXPECT_EQ((**te).nLines, 6);
    EXPECT_EQ((**te).destRect.top, -2 * lineHeight);  // the last line at the bottom
    for (int i = 0; i < 5; ++i) TEKey(kUpArrowCharCode, te);
    EXPECT_EQ((**te).destRect.top, 0);
    TEKey(kEndCharCode, te);
    EXPECT_EQ((**te).destRect.top, -2 * lineHeight);
}

TEST_F(TextEditTest, TheCaretBlinksOnIdleByTheClock) {
    TEHandle te = Field(Rect{10, 10, 100, 200});
    TESetText("abc", 3, te);
    TEActivate(te);
    EXPECT_TRUE((**te).caretState);
    TEIdle(te);
    EXPECT_TRUE((**te).caretState);  // too soon
    platform::AdvanceClockForTesting(GetCaretTime());
    TEIdle(te);
    EXPECT_FALSE((**te).caretState);
    platform::AdvanceClockForTesting(GetCaretTime());
    platform::ClearDrawOps(port);
    TEIdle(te);
    EXPECT_TRUE((**te).caretState);
    bool caretDrawn = false;
    for (const auto& op : platform::DrawOps(port))
        caretDrawn = caretDrawn || (op.op == "Line" && op.from.h == 10 + 18 - 1);
    EXPECT_TRUE(caretDrawn);
    // An inactive field, or one with a selection, shows no caret.
    TESetSelect(0, 2, te);
    platform::AdvanceClockForTesting(GetCaretTime());
    TEIdle(te);
    EXPECT_TRUE((**te).caretState);
    TEDeactivate(te);
    EXPECT_FALSE((**te).caretState);
}

// The caret is drawn inside the view wherever it stands, also before the
// first character of a line (an empty field, the start of a second line),
// where the column just before the character lies left of the view.
TEST_F(TextEditTest, TheCaretIsDrawnInsideTheViewAtTheStartOfALine) {
    struct Case {
        const char* text;
        SmallInt at;
        SmallInt x;  // the caret's column
    } cases[] = {
        {"", 0, 10},
        {"abc", 0, 10},
        {"ab\rcd", 3, 10},
        {"abc", 3, 10 + 18 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.at));
        TEHandle te = Field(Rect{10, 10, 100, 200});
        TESetText(c.text, long(std::strlen(c.text)), te);
        TESetSelect(c.at, c.at, te);
        platform::ClearDrawOps(port);
        TEActivate(te);
        std::vector<SmallInt> columns;
        for (const auto& op : platform::DrawOps(port))
            if (op.op == "Line") columns.push_back(op.from.h);
        EXPECT_EQ(columns, std::vector<SmallInt>{c.x});
        TEDeactivate(te);
    }
}

// A plain field draws its text in the colour it is shown in: the port's
// colour when it was made and, after that, the colour its owner last drew it
// in (TEUpdate), also when TextEdit redraws it by itself (typing, a click,
// the caret's blink, a paste, activation), whatever the port's colour then.
TEST_F(TextEditTest, APlainFieldDrawsItsTextInTheColourItIsShownIn) {
    const RGBColor red{0xDD6B, 0x08C2, 0x06A2}, blue{0x0000, 0x0000, 0xD400}, black{0, 0, 0};
    auto textColours = [&]() {
        std::vector<std::string> out;
        for (const auto& op : platform::DrawOps(port))
            if (op.op == "Text")
                out.push_back(op.color.red == red.red && op.color.blue == red.blue     ? "red"
                              : op.color.red == blue.red && op.color.blue == blue.blue ? "blue"
                              : op.color.red == 0 && op.color.blue == 0               ? "black"
                                                                                       : "other");
        return out;
    };
    using Colours = std::vector<std::string>;
    const Rect box{10, 10, 24, 200};
    RGBForeColor(&red);
    TEHandle te = Field(box);
    RGBForeColor(&black);
    TESetText("Pay", 3, te);
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* colour;
    };
    const Step steps[] = {
        {"activated", [&] { TEActivate(te); }, "red"},
        {"typed", [&] {
             TESetSelect(3, 3, te);
             Type(te, "W");
         },
         "red"},
        {"drawn by its owner in blue",
         [&] {
             RGBForeColor(&blue);
             TEUpdate(&box, te);
             RGBForeColor(&black);
         },
         "blue"},
        {"typed again", [&] { Type(te, "X"); }, "blue"},
        {"clicked", [&] { TEClick(Point{15, 12}, false, te); }, "blue"},
        {"blinked",
         [&] {
             platform::AdvanceClockForTesting(GetCaretTime());
             TEIdle(te);
         },
         "blue"},
        {"deactivated", [&] { TEDeactivate(te); }, "blue"},
    };
    for (const Step& step : steps) {
        platform::ClearDrawOps(port);
        step.act();
        const Colours drawn = textColours();
        ASSERT_FALSE(drawn.empty()) << step.what;
        for (const std::string& c : drawn) EXPECT_EQ(c, step.colour) << step.what;
    }
    // The port's own colour is left as it was.
    RGBColor now;
    GetForeColor(&now);
    EXPECT_EQ(now.red, 0);
    EXPECT_EQ(now.blue, 0);
}

TEST_F(TextEditTest, StylesSurviveAStyleScrapRoundTrip) {
    TEHandle te = Field(Rect{0, 0, 300, 300}, true);
    Type(te, "Gross pay and net pay");
    TextStyle big;
    big.tsFont = kFontIDTimes;
    big.tsSize = 24;
    big.tsFace = bold;
    big.tsColor = RGBColor{0xFFFF, 0, 0};
    TESetSelect(6, 9, te);
    TESetStyle(doAll, &big, false, te);
    TextStyle italicOnly;
    italicOnly.tsFace = italic;
    TESetSelect(14, 21, te);
    TESetStyle(doFace, &italicOnly, false, te);
    EXPECT_EQ(TENumStyles(0, 21, te), 4);

    TextStyle st;
    SmallInt lh = 0, asc = 0;
    TEGetStyle(7, &st, &lh, &asc, te);
    EXPECT_EQ(st.tsFont, kFontIDTimes);
    EXPECT_EQ(st.tsSize, 24);
    EXPECT_EQ(st.tsFace, bold);
    const FontInfo timesBold = platform::FontInfoIn(kFontIDTimes, 24, bold);
    EXPECT_EQ(lh, timesBold.ascent + timesBold.descent + timesBold.leading);
    EXPECT_EQ(TEGetHeight(1, 1, te), lh);  // the 24-point run makes the line tall
    TEGetStyle(15, &st, nullptr, nullptr, te);
    EXPECT_EQ(st.tsFont, kFontIDCourier);
    EXPECT_EQ(st.tsFace, italic);

    // The scrap of the whole text, in its stored form.
    TESetSelect(0, 21, te);
    StScrpHandle scrap = GetStylScrap(te);
    ASSERT_NE(scrap, nullptr);
    const auto runs = platform::DecodeStyleScrap(scrap);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[1].scrpStartChar, 6);
    EXPECT_EQ(runs[1].scrpSize, 24);
    EXPECT_EQ(runs[1].scrpColor.red, 0xFFFF);
    EXPECT_EQ(runs[3].scrpStartChar, 14);
    EXPECT_EQ(GetHandleSize(scrap), 2 + 4 * 20);
    EXPECT_EQ(uint8_t((*scrap)[1]), 4);                  // the count, big-endian
    EXPECT_EQ(uint8_t((*scrap)[2 + 20 + 3]), 6);         // run 2 starts at 6
    EXPECT_EQ(uint8_t((*scrap)[2 + 20 + 13]), 24);       // size 24
    EXPECT_EQ(platform::EncodeStyleScrap(runs), std::string(*scrap, std::size_t(GetHandleSize(scrap))));

    // A 'styl' resource with the 'TEXT' beside it, as the help file holds them.
    const std::string text = platform::TEText(te);
    Handle textRes = NewHandle(Size(text.size()));
    std::memcpy(*textRes, text.data(), text.size());
    FSSpec spec;
    FSMakeFSSpec(0, fsRtDirID, "Help", &spec);
    FSpCreateResFile(&spec, FourCC("ttxt"), FourCC("rsrc"), 0);
    const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    AddResource(textRes, FourCC("TEXT"), 158, "");
    AddResource(scrap, FourCC("styl"), 158, "");
    CloseResFile(ref);
    const SmallInt again = FSpOpenResFile(&spec, fsRdPerm);
    Handle t = Get1Resource(FourCC("TEXT"), 158);
    Handle s = Get1Resource(FourCC("styl"), 158);
    ASSERT_TRUE(t && s);
    TEHandle copy = Field(Rect{0, 0, 300, 300}, true);
    TEStyleInsert(*t, GetHandleSize(t), s, copy);
    CloseResFile(again);
    EXPECT_EQ(platform::TEText(copy), text);
    const auto a = platform::TEStyleRuns(te), b = platform::TEStyleRuns(copy);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].startChar, b[i].startChar) << i;
        EXPECT_EQ(a[i].style.tsFont, b[i].style.tsFont) << i;
        EXPECT_EQ(a[i].style.tsFace, b[i].style.tsFace) << i;
        EXPECT_EQ(a[i].style.tsSize, b[i].style.tsSize) << i;
        EXPECT_EQ(a[i].style.tsColor.red, b[i].style.tsColor.red) << i;
    }
    EXPECT_EQ(TEGetHeight(1, 1, copy), TEGetHeight(1, 1, te));

    // Each run is drawn in its own font, size and colour.
    platform::ClearDrawOps(port);
    TEUpdate(&(**copy).viewRect, copy);
    std::vector<std::pair<std::string, SmallInt>> drawn;
    for (const auto& op : platform::DrawOps(port))
        if (op.op == "Text") drawn.push_back({op.text, op.size});
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[1], std::make_pair(std::string("pay"), SmallInt(24)));
}

TEST_F(TextEditTest, TypingTakesTheStyleBeforeTheCaretAndStylesPasteWithTheText) {
    TEHandle te = Field(Rect{0, 0, 300, 300}, true);
    Type(te, "ab");
    TextStyle b;
    b.tsFace = bold;
    TESetSelect(1, 2, te);
    TESetStyle(doFace, &b, false, te);
    TESetSelect(2, 2, te);
    Type(te, "c");  // after the bold "b": bold
    TextStyle st;
    TEGetStyle(2, &st, nullptr, nullptr, te);
    EXPECT_EQ(st.tsFace, bold);
    // A style set on the caret is taken by what is typed next.
    TextStyle size18;
    size18.tsSize = 18;
    TESetStyle(doSize, &size18, false, te);
    Type(te, "d");
    TEGetStyle(3, &st, nullptr, nullptr, te);
    EXPECT_EQ(st.tsSize, 18);
    EXPECT_EQ(st.tsFace, bold);
    // Toggling a face that the whole selection has takes it away.
    TESetSelect(1, 4, te);
    TextStyle toggle;
    toggle.tsFace = bold;
    TESetStyle(SmallInt(doFace | doToggle), &toggle, false, te);
    TEGetStyle(1, &st, nullptr, nullptr, te);
    EXPECT_EQ(st.tsFace, normal);
    SmallInt mode = doAll;
    TEContinuousStyle(&mode, &st, te);
    EXPECT_EQ(mode & doSize, 0);  // "bc" are 10 point, "d" 18
    EXPECT_NE(mode & doFont, 0);

    // Copying a styled selection puts its styles on the scrap; the styled paste takes them.
    TESetSelect(3, 4, te);
    TECopy(te);
    EXPECT_TRUE(platform::ScrapHas(FourCC("styl")));
    TEHandle other = Field(Rect{0, 0, 300, 300}, true);
    Type(other, "xy");
    TESetSelect(1, 1, other);
    TEStylePaste(other);
    EXPECT_EQ(platform::TEText(other), "xdy");
    TEGetStyle(1, &st, nullptr, nullptr, other);
    EXPECT_EQ(st.tsSize, 18);
    TEGetStyle(2, &st, nullptr, nullptr, other);
    EXPECT_EQ(st.tsSize, 10);
    // The plain paste takes the text only, in the style where it goes.
    TESetSelect(0, 0, other);
    TEPaste(other);
    EXPECT_EQ(platform::TEText(other), "dxdy");
    TEGetStyle(0, &st, nullptr, nullptr, other);
    EXPECT_EQ(st.tsSize, 10);
    // Deleting everything keeps the style of the first character for what comes next.
    TESetSelect(0, 4, other);
    TEKey(kBackspaceCharCode, other);
    EXPECT_EQ(platform::TEStyleRuns(other).size(), 1u);
}

TEST_F(TextEditTest, DamagedStyleScrapsGiveNoRuns) {
    const std::string good = platform::EncodeStyleScrap({ScrpSTElement{}, ScrpSTElement{5, 12, 9, 3, bold, 12, {}}});
    EXPECT_EQ(good.size(), 42u);
    EXPECT_EQ(platform::DecodeStyleScrap(good.data(), good.size()).size(), 2u);
    EXPECT_TRUE(platform::DecodeStyleScrap(good.data(), good.size() - 1).empty());
    EXPECT_TRUE(platform::DecodeStyleScrap(good.data(), 1).empty());
    // A plain record ignores styles.
    TEHandle te = Field(Rect{0, 0, 100, 100});
    Type(te, "abc");
    TESetSelect(0, 3, te);
    TextStyle b;
    b.tsFace = bold;
    TESetStyle(doFace, &b, true, te);
    EXPECT_EQ(GetStylScrap(te), nullptr);
    EXPECT_EQ(platform::TEStyleRuns(te).size(), 1u);
    EXPECT_EQ(platform::TEStyleRuns(te)[0].style.tsFace, normal);
}

}  // namespace
