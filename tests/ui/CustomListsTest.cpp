#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "platform/Appearance.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kListItem = 2;
const Rect kItemRect{20, 20, 220, 420};

RGBColor ColourOf(LongInt classic) {
    GrafPtr port = platform::NewRecordingPort(Rect{0, 0, 1, 1});
    GrafPtr saved = GetQDGlobalsThePort();
    SetPort(port);
    ForeColor(classic);
    const RGBColor c = port->rgbFgColor;
    SetPort(saved);
    platform::DisposePort(port);
    return c;
}

bool SameColour(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// A dialog whose item 2 is the placeholder of the list box.
class CustomListsTest : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        const std::string ditl = platform::EncodeDITL({{ctrlItem + btnCtrl, Rect{240, 340, 260, 410}, "OK", 0},
                                                       {userItem, kItemRect, "", 0},
                                                       {statText, Rect{240, 20, 256, 200}, "Employees", 0}});
        Handle h = nullptr;
        PtrToHand(ditl.data(), &h, Size(ditl.size()));
        const Rect bounds{50, 50, 320, 500};
        dialog_ = NewDialog(nullptr, &bounds, "Lists", true, documentProc, kFirstWindowOfClass, false, 0, h);
        DisposeHandle(h);
        port_ = GetDialogPort(dialog_);
    }
    void TearDown() override {
        DisposeDialog(dialog_);
        ScratchHome::TearDown();
    }

    ListHandle Make(SmallInt kind, SmallInt rows) {
        if (!CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog_, kListItem, kind, rows)) return nullptr;
        return CUSTOMLISTS_LISTOFITEM(dialog_, kListItem);
    }

    // The drawing calls of one cell drawn afresh.
    std::vector<platform::DrawOp> Draw(ListHandle list, SmallInt row) {
        platform::ClearDrawOps(port_);
        LDraw(Cell{row, 0}, list);
        return platform::DrawOps(port_);
    }

    Rect CellRect(ListHandle list, SmallInt row) {
        Rect r;
        LRect(&r, Cell{row, 0}, list);
        return r;
    }

    void SetRow(ListHandle list, SmallInt row, const std::string& macRoman) {
        LSetCell(macRoman.data(), SmallInt(macRoman.size()), Cell{row, 0}, list);
    }

    DialogPtr dialog_ = nullptr;
    GrafPtr port_ = nullptr;
};

std::vector<platform::DrawOp> TextsOf(const std::vector<platform::DrawOp>& ops) {
    std::vector<platform::DrawOp> out;
    for (const auto& op : ops)
        if (op.op == "Text" && !op.text.empty()) out.push_back(op);
    return out;
}

TEST_F(CustomListsTest, EachKindHasItsScrollBarAndRowHeight) {
    FontInfo small = platform::FontInfoIn(platform::ThemeFontOf(kThemeSmallSystemFont).font,
                                          platform::ThemeFontOf(kThemeSmallSystemFont).size, normal);
    const SmallInt fontRow = SmallInt(small.ascent + small.descent + small.leading);
    struct Case {
        SmallInt kind;
        bool scroll;
        SmallInt height;
    } cases[] = {{1, true, fontRow},  {2, true, fontRow},  {3, true, fontRow},  {4, true, fontRow},
                 {5, false, fontRow}, {6, true, fontRow},  {7, true, fontRow},  {8, false, fontRow},
                 {9, false, fontRow}, {10, true, fontRow}, {11, true, 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TearDown();
        SetUp();
        GrafPtr caller = platform::NewRecordingPort(Rect{0, 0, 10, 10});
        SetPort(caller);
        ListHandle list = Make(c.kind, 4);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(GetQDGlobalsThePort(), caller);
        EXPECT_EQ(CountDITL(dialog_), 3);  // the same item numbers
        EXPECT_EQ(LRowCount(list), 4);
        EXPECT_EQ(LColumnCount(list), 1);
        EXPECT_EQ(GetListVerticalScrollBar(list) != nullptr, c.scroll);
        EXPECT_EQ(GetListHorizontalScrollBar(list), nullptr);
        Point size;
        GetListCellSize(list, &size);
        EXPECT_EQ(size.v, c.height);
        EXPECT_EQ(platform::DialogItemTextUtf8(dialog_, 3), "Employees");
        platform::DisposePort(caller);
    }
}

TEST_F(CustomListsTest, KindsOutsideOneToElevenAreRefused) {
    for (SmallInt kind : {0, 12, -1}) {
        EXPECT_FALSE(CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog_, kListItem, kind, 3));
        EXPECT_EQ(platform::DialogItemKind(dialog_, kListItem) & 0x7F, userItem);
    }
    EXPECT_FALSE(CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog_, 9, kBasicListKind, 3));
}

// How one row is drawn by each list kind.
struct RowCase {
    SmallInt kind;
    std::string row;         // MacRoman
    std::string drawn;       // UTF-8 of the text drawn ("" for none)
    Style face;
    LongInt colour;
    SmallInt indent;
    bool check;              // a check mark at (left + 4, bottom - 2)
    SmallInt textMode = srcOr;
};

TEST_F(CustomListsTest, RowMarkersSteerTheMarkTheTextItsStyleAndColour) {
    const RowCase cases[] = {
        // Check lists: a space or no marker draws the word alone, a carriage return adds the mark.
        {1, " Hours", "Hours", normal, blackColor, 15, false},
        {1, "Hours", "Hours", normal, blackColor, 15, false},
        {1, "\r\rHours", "Hours", normal, blackColor, 15, true},
        {1, " \x03 Hours", " Hours", normal, blackColor, 15, false},  // the third marker stays
        {1, "", "", normal, blackColor, 15, false},
        {6, "\rHours", "Hours", normal, blackColor, 15, false},
        {6, " Hours", "Hours", normal, blackColor, 15, true},
        {6, "Hours", "Hours", normal, blackColor, 15, true},
        {7, "\rHours", "Hours", normal, blackColor, 15, false},
        // Employee lists.
        {2, "\x03" "Ann Lee", "Ann Lee", italic, blackColor, 5, false},
        {2, "\rBob Ray", "Bob Ray", bold, redColor, 5, false},
        {2, "new EMPLOYEE settings", "new EMPLOYEE settings", bold, greenColor, 5, false},
        {2, "\rNew Employee Settings", "New Employee Settings", bold, redColor, 5, false},
        {2, "Carl Oz", "Carl Oz", normal, blueColor, 5, false},
        // Basic lists keep every character.
        {3, "\rSalary", "\rSalary", normal, blackColor, 5, false},
        // Disabled and preference lists.
        {4, "\x03" "FICA", "FICA", normal, blackColor, 5, false},
        {4, "\rFICA", "FICA", normal, blackColor, 5, false, grayishTextOr},
        {5, "\rFICA", "FICA", normal, blackColor, 5, false, grayishTextOr},
        {9, "Medicare", "Medicare", normal, blackColor, 5, false},
        // Process-payroll lists.
        {11, "\rAnn Lee", "Ann Lee", normal, greenColor, 5, false},
        {11, "\x03" "Bob Ray", "Bob Ray", normal, redColor, 5, false},
        {11, "Carl Oz", "Carl Oz", normal, blueColor, 5, false},
    };
    const FontInfo fi = platform::FontInfoIn(platform::ThemeFontOf(kThemeSmallSystemFont).font,
                                             platform::ThemeFontOf(kThemeSmallSystemFont).size, normal);
    for (const RowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " row \"" << MacRomanToUtf8(c.row) << "\"");
        TearDown();
        SetUp();
        ListHandle list = Make(c.kind, 2);
        ASSERT_NE(list, nullptr);
        if (c.kind == kProcessPayrollListKind) LAddColumn(4, 1, list);
        SetRow(list, 0, c.row);
        const Rect r = CellRect(list, 0);
        const auto texts = TextsOf(Draw(list, 0));
        std::vector<platform::DrawOp> words, marks;
        for (const auto& op : texts) (op.text == "√" ? marks : words).push_back(op);
        EXPECT_EQ(marks.size(), c.check ? 1u : 0u);
        if (c.check && !marks.empty()) {
            EXPECT_EQ(marks[0].from.h, r.left + 4);
            EXPECT_EQ(marks[0].from.v, r.bottom - 2);
        }
        if (c.drawn.empty()) {
            EXPECT_TRUE(words.empty());
            continue;
        }
        ASSERT_EQ(words.size(), 1u);
        const auto& w = words[0];
        EXPECT_EQ(w.text, c.drawn);
        EXPECT_EQ(w.face, c.face);
        EXPECT_TRUE(SameColour(w.color, ColourOf(c.colour)));
        EXPECT_EQ(w.from.h, r.left + c.indent);
        const SmallInt top = SmallInt(r.top + (c.kind == kProcessPayrollListKind ? 2 : 0));
        EXPECT_EQ(w.from.v, top + fi.ascent);
        EXPECT_EQ(w.mode, c.textMode);
        EXPECT_EQ(w.fontNum, platform::ThemeFontOf(kThemeSmallSystemFont).font);
    }
}

TEST_F(CustomListsTest, HyphenRowsAreSeparatorsInDisabledAndPreferenceLists) {
    for (SmallInt kind : {kDisabledListKind, kDisabledListNoScrollKind, kPreferencesListKind}) {
        for (const char* row : {"-", "\r-", "\x03-"}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " row " << int(row[0]));
            TearDown();
            SetUp();
            ListHandle list = Make(kind, 1);
            SetRow(list, 0, row);
            const Rect r = CellRect(list, 0);
            const auto ops = Draw(list, 0);
            EXPECT_TRUE(TextsOf(ops).empty());
            int lines = 0;
            for (const auto& op : ops) {
                if (op.op != "Line") continue;
                ++lines;
                EXPECT_EQ(op.mode, grayishTextOr);
                EXPECT_EQ(op.from.h, r.left);
                EXPECT_EQ(op.to.h, r.right);
                EXPECT_EQ(op.from.v, r.bottom - (r.bottom - r.top) / 2 - 1);
            }
            EXPECT_EQ(lines, 1);
        }
    }
    // In a basic list a hyphen is a hyphen.
    TearDown();
    SetUp();
    ListHandle basic = Make(kBasicListKind, 1);
    SetRow(basic, 0, "-");
    EXPECT_EQ(TextsOf(Draw(basic, 0)).size(), 1u);
}

TEST_F(CustomListsTest, CheckListWithSelectionDrawsItsBox) {
    ListHandle list = Make(kCheckListWithSelKind, 2);
    SetRow(list, 0, " Hours");
    SetRow(list, 1, "\rHours");
    for (SmallInt row : {0, 1}) {
        const Rect r = CellRect(list, row);
        const auto ops = Draw(list, row);
        const Rect box{SmallInt(r.top + 4), SmallInt(r.left + 4), SmallInt(r.bottom - 2), SmallInt(r.left + 12)};
        int frames = 0;
        for (const auto& op : ops)
            if (op.op == "FrameRect" && EqualRect(&op.rect, &box)) {
                ++frames;
                Pattern gray;
                GetQDGlobalsGray(&gray);
                EXPECT_EQ(std::memcmp(&op.pattern, &gray, sizeof gray) == 0, row == 1);
            }
        EXPECT_EQ(frames, 1);
        const auto texts = TextsOf(ops);
        ASSERT_EQ(texts.size(), row == 1 ? 2u : 1u);
        if (row == 1) {
            EXPECT_EQ(texts[0].text, "√");
            EXPECT_EQ(texts[0].face, bold);
        }
        EXPECT_EQ(texts.back().text, "Hours");
        EXPECT_EQ(texts.back().from.h, r.left + 15);
    }
}

TEST_F(CustomListsTest, LoanRowsAreFourColumns) {
    ListHandle list = Make(kLoanManagerListKind, 3);
    SetRow(list, 0, "\x01\t01/15/26\t250.00\tAdvance\t750.00");
    SetRow(list, 1, "\x02\t02/15/26\t100.00\tRepayment\t650.00");
    SetRow(list, 2, "\x01\t03/01/26");
    const Rect r = CellRect(list, 0);
    const SmallInt c[5] = {r.left, SmallInt(r.left + 90), SmallInt(r.left + 180), SmallInt(r.right - 120), r.right};

    auto texts = TextsOf(Draw(list, 0));
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, "01/15/26");
    EXPECT_EQ(texts[0].to.h, c[1] - 5);  // flush right
    EXPECT_EQ(texts[1].text, "250.00");
    EXPECT_EQ(texts[1].to.h, c[2] - 5);
    EXPECT_TRUE(SameColour(texts[1].color, ColourOf(greenColor)));
    EXPECT_EQ(texts[2].text, "Advance");
    EXPECT_EQ(texts[2].from.h, c[2] + 5);  // flush left
    EXPECT_TRUE(SameColour(texts[2].color, ColourOf(blackColor)));
    EXPECT_EQ(texts[3].text, "750.00");
    EXPECT_EQ(texts[3].to.h, c[4] - 5);

    texts = TextsOf(Draw(list, 1));
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_TRUE(SameColour(texts[1].color, ColourOf(redColor)));

    // Missing pieces leave their columns empty.
    texts = TextsOf(Draw(list, 2));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "03/01/26");
}

TEST_F(CustomListsTest, WideRowsAreCondensedThenShortened) {
    ListHandle list = Make(kEmployeesListKind, 3);
    const Rect r = CellRect(list, 0);
    const SmallInt width = SmallInt(r.right - r.left);
    UseThemeFont(kThemeSmallSystemFont, smSystemScript);
    // A name a little wider than the cell less 20 fits once condensed.
    std::string name = "Bob";
    auto widthIn = [&](const std::string& s, Style face) {
        const auto f = platform::ThemeFontOf(kThemeSmallSystemFont);
        return platform::TextWidthIn(f.font, f.size, face, s);
    };
    while (widthIn(name, bold) <= width - 20) name += "o";
    ASSERT_LE(widthIn(name, bold | condense), width - 10);
    SetRow(list, 0, "\r" + name);
    auto texts = TextsOf(Draw(list, 0));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, name);
    EXPECT_EQ(texts[0].face, bold | condense);

    // Far too wide: condensed and shortened with "...".
    const std::string longName(200, 'W');
    SetRow(list, 1, longName);
    texts = TextsOf(Draw(list, 1));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].face, condense);
    ASSERT_GT(texts[0].text.size(), 3u);
    EXPECT_EQ(texts[0].text.substr(texts[0].text.size() - 3), "...");
    EXPECT_LE(widthIn(Utf8ToMacRoman(texts[0].text), condense), width - 10);

    // The process-payroll list keeps 94 pixels for its boxes.
    TearDown();
    SetUp();
    ListHandle pp = Make(kProcessPayrollListKind, 1);
    LAddColumn(4, 1, pp);
    std::string mid = "Ann";
    while (widthIn(mid, normal) <= width - 94 - 20) mid += "a";
    ASSERT_LT(widthIn(mid, normal), width - 20);
    SetRow(pp, 0, mid);
    texts = TextsOf(Draw(pp, 0));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].face, condense);
}

// A row too wide for its cell is drawn condensed, as the row in plain type
// narrowed evenly: a run of narrow letters keeps its share of the row instead
// of crowding together (the 1099 kind chooser's "Miscellaneous"), drawn at the
// same places when the row is selected.
TEST_F(CustomListsTest, CondensedRowsAreThePlainRowNarrowedEvenly) {
    ListHandle list = Make(kBasicListKind, 2);
    const Rect r = CellRect(list, 0);
    const auto f = platform::ThemeFontOf(kThemeSmallSystemFont);
    const std::string narrow = "llllllllll";
    std::string text = narrow;
    while (platform::TextWidthIn(f.font, f.size, normal, text) <= r.right - r.left - 20) text += "W";
    ASSERT_LE(platform::TextWidthIn(f.font, f.size, condense, text), r.right - r.left - 10);
    SetRow(list, 0, text);
    SetRow(list, 1, text);
    const auto texts = TextsOf(Draw(list, 0));
    ASSERT_EQ(texts.size(), 1u);
    ASSERT_EQ(texts[0].face, condense);
    const SmallInt start = texts[0].from.h;
    LSetSelect(true, Cell{1, 0}, list);
    // Where the first W's dark stroke begins in a row, from the text's start.
    auto firstW = [&](const Rect& cell) {
        for (SmallInt h = start; h < cell.right; ++h)
            for (SmallInt v = cell.top; v < cell.bottom; ++v)
                if (platform::PortPixel(port_, h, v).red < 0x2000) return h - start;
        return -1;
    };
    const double share = double(platform::TextWidthIn(f.font, f.size, normal, narrow)) *
                         double(platform::TextWidthIn(f.font, f.size, condense, text)) /
                         double(platform::TextWidthIn(f.font, f.size, normal, text));
    EXPECT_NEAR(firstW(r), share, 1.5);
    EXPECT_EQ(firstW(CellRect(list, 1)), firstW(r));
}

// The cell's paper shows the system's highlight colour.
bool Highlighted(GrafPtr port, const Rect& r) {
    RGBColor highlight;
    LMGetHiliteRGB(&highlight);
    const RGBColor c = platform::PortPixel(port, SmallInt(r.left + 2), SmallInt(r.top + 2));
    return (c.red >> 8) == (highlight.red >> 8) && (c.green >> 8) == (highlight.green >> 8) &&
           (c.blue >> 8) == (highlight.blue >> 8);
}

// A selected row keeps its text's own colour on the system's highlight: an
// employee list with its blue, red and green rows, each selected in turn.
TEST_F(CustomListsTest, SelectedRowsKeepTheirTextColourOnTheSystemHighlight) {
    ListHandle list = Make(2, 3);
    ASSERT_NE(list, nullptr);
    const char* const rows[] = {"Carl Oz", "\rBob Ray", "new EMPLOYEE settings"};  // blue, red, green
    for (SmallInt k = 0; k < 3; ++k) SetRow(list, k, rows[k]);
    LUpdate(nullptr, list);
    for (SmallInt k = 0; k < 3; ++k) {
        SCOPED_TRACE(rows[k]);
        const Rect r = CellRect(list, k);
        // The text's strokes: pixels far from the white paper, in the row's colour.
        std::vector<std::pair<Point, RGBColor>> strokes;
        for (SmallInt v = r.top; v < r.bottom; ++v)
            for (SmallInt h = r.left; h < r.right - 2; ++h) {  // the text, not the scroll bar's edge
                const RGBColor c = platform::PortPixel(port_, h, v);
                if (std::max({0xFFFF - c.red, 0xFFFF - c.green, 0xFFFF - c.blue}) >= 0xD000)
                    strokes.push_back({Point{v, h}, c});
            }
        ASSERT_FALSE(strokes.empty());
        LSetSelect(true, Cell{k, 0}, list);
        if (k == 0) platform::WritePortPNG(port_, testsupport::ScreensFolder("lists") + "/selected-blue-row.png");
        EXPECT_TRUE(Highlighted(port_, r));
        for (const auto& [at, c] : strokes) ASSERT_TRUE(SameColour(platform::PortPixel(port_, at.h, at.v), c));
        LSetSelect(false, Cell{k, 0}, list);
        EXPECT_FALSE(Highlighted(port_, r));
    }
}

TEST_F(CustomListsTest, SelectionIsShownByTheListsThatHighlight) {
    struct Case {
        SmallInt kind;
        bool shows;
    } cases[] = {{1, false}, {6, false}, {7, false}, {2, true}, {3, true}, {4, true}, {9, true}, {10, true}, {11, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TearDown();
        SetUp();
        ListHandle list = Make(c.kind, 3);
        if (c.kind == kProcessPayrollListKind) LAddColumn(4, 1, list);
        for (SmallInt row = 0; row < 3; ++row) SetRow(list, row, "Row");
        LUpdate(nullptr, list);
        const Rect r = CellRect(list, 1);
        EXPECT_FALSE(Highlighted(port_, r));
        LSetSelect(true, Cell{1, 0}, list);
        EXPECT_EQ(Highlighted(port_, r), c.shows);
        // Selecting again or redrawing keeps one highlight, not two.
        LDraw(Cell{1, 0}, list);
        EXPECT_EQ(Highlighted(port_, r), c.shows);
        LSetSelect(false, Cell{1, 0}, list);
        EXPECT_FALSE(Highlighted(port_, r));
        EXPECT_FALSE(Highlighted(port_, CellRect(list, 0)));

        // A row selected while drawing was off shows no highlight; when it is
        // then deselected it must not start showing one.
        LSetDrawingMode(false, list);
        LSetSelect(true, Cell{2, 0}, list);
        LSetDrawingMode(true, list);
        LSetSelect(false, Cell{2, 0}, list);
        EXPECT_FALSE(Highlighted(port_, CellRect(list, 2)));
    }
}

TEST_F(CustomListsTest, DisabledRowsNeverStaySelectedPreferenceRowsStayHidden) {
    for (SmallInt kind : {kDisabledListKind, kPreferencesListKind}) {
        SCOPED_TRACE(kind);
        TearDown();
        SetUp();
        ListHandle list = Make(kind, 2);
        SetRow(list, 0, "\rFICA");
        SetRow(list, 1, "Medicare");
        LUpdate(nullptr, list);
        const Rect r = CellRect(list, 0);
        Point pt{SmallInt(r.top + 3), SmallInt(r.left + 30)};
        LClick(pt, 0, list);
        Cell cell{0, 0};
        EXPECT_EQ(LGetSelect(false, &cell, list), kind == kPreferencesListKind);
        EXPECT_FALSE(Highlighted(port_, r));
        // An enabled row is selected and shown as usual.
        const Rect r1 = CellRect(list, 1);
        LClick(Point{SmallInt(r1.top + 3), SmallInt(r1.left + 30)}, 0, list);
        Cell second{1, 0};
        EXPECT_TRUE(LGetSelect(false, &second, list));
        EXPECT_TRUE(Highlighted(port_, r1));
    }
}

TEST_F(CustomListsTest, ShorteningStopsAtTheRectangleLessTen) {
    GrafPtr port = platform::NewRecordingPort(Rect{0, 0, 500, 500});
    SetPort(port);
    TextFont(kFontIDGeneva);
    TextSize(10);
    const Str255 text("Quarterly Payroll Summary");
    const SmallInt w = StringWidth(text);

    Str255 s = text;
    CUSTOMLISTS_CUSTOMLISTSHRINKSTRING(s, Rect{0, 0, 20, SmallInt(w + 11)});  // one pixel to spare
    EXPECT_EQ(s, text);

    s = text;
    const Rect exact{0, 0, 20, SmallInt(w + 10)};  // exactly as wide as the limit
    CUSTOMLISTS_CUSTOMLISTSHRINKSTRING(s, exact);
    ASSERT_GT(s.size(), 3u);
    EXPECT_EQ(s.bytes().substr(s.size() - 3), "...");
    EXPECT_LE(StringWidth(s), w);
    EXPECT_EQ(s.bytes().substr(0, s.size() - 3), text.bytes().substr(0, s.size() - 3));

    Str255 none;
    CUSTOMLISTS_CUSTOMLISTSHRINKSTRING(none, Rect{0, 0, 20, 5});
    EXPECT_EQ(none, "");
    platform::DisposePort(port);
}

TEST_F(CustomListsTest, PiecesAreTabSeparated) {
    const Str255 row = Str255::fromBytes("\x01\t01/15/26\t\tLoan");
    struct Case {
        SmallInt n;
        const char* piece;
    } cases[] = {{1, "\x01"}, {2, "01/15/26"}, {3, ""}, {4, "Loan"}, {5, ""}, {0, ""}};
    for (const Case& c : cases) EXPECT_EQ(CUSTOMLISTS_GETSTRPIECE(row, c.n), Str255::fromBytes(c.piece)) << c.n;
    EXPECT_EQ(CUSTOMLISTS_GETSTRPIECE(Str255(), 1), "");
}

}  // namespace
