// The main window's own drawing: the check totals, the Liabilities tab's
// company block, the Company tab's state-ID list and the totals bar of the
// check tabs, read from what was drawn into the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "company/EditCompInfo.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "tests/support/ScratchHome.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

// The shift runs in the unsigned type and only the result is converted, so setting the top bit is
// no signed overflow. The bit number must be zero or more and below the width of LongWord; Bit(11)
// gives 2048.
constexpr LongInt Bit(int n) { return LongInt(LongWord(1) << n); }

// Red, green and blue of the classic eight colours.
constexpr RGBColor kRed{0xDD6B, 0x08C2, 0x06A2};
constexpr RGBColor kGreen{0x0000, 0x8000, 0x11B0};
constexpr RGBColor kBlue{0x0000, 0x0000, 0xD400};
constexpr RGBColor kBlack{0, 0, 0};
// Compares channel by channel with no tolerance, so a shade that is off by one in a single channel
// counts as a different colour.
bool SameColor(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The tests fill this by position, so the field order matters: {1, 10000, 0, 0, Bit(11)} sets
// flags, while {1, 5000, 0, 0, 0, Bit(11)} sets typeWord. The same bit number means different
// things in the two words. The defaults let a plain line be written as {8, 5000}.
struct Line {
    SmallInt kind;
    LongInt amount;
    LongInt amount2 = 0;
    LongInt amount3 = 0;
    LongInt flags = 0;
    LongInt typeWord = 0;
};

// Appends a line to the check in memory.
void AddLine(const Line& l) {
    // The zeroed block leaves the next link null, which ends the list once the line is hung on its
    // end.
    auto line = reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(sizeof(YTDRecinMem)));
    YTDRecord& r = (**line).rec;
    r.kind = l.kind;
    r.amount = l.amount;
    r.amount2 = l.amount2;
    r.amount3 = l.amount3;
    r.empFlags = l.flags;
    r.typeWord = l.typeWord;
    (**line).title = PStr<32>("Line");
    // Following the address of each link, rather than the node, makes the empty list and the end
    // of a longer one the same case. Lines stay in the order in which they were added.
    YTDRecInMemHndl* link = &GLOBALVARIABLES_FIRSTYTD;
    while (*link) link = &(***link).next;
    *link = line;
}

// Expected figures go through the program's own formatter, so the drawing tests check where and
// how an amount is drawn and do not depend on its text format.
std::string Money(LongInt cents) {
    Str255 text;
    UTILITIES_DOLLARTOSTRING(cents, text, 2);
    return text.utf8();
}

// Each test builds its records directly in the program's globals, calls draw for a tab and then
// searches the recorded operations by kind or by text.
class MainWindowDrawing : public ScratchHome {
protected:
    // Item 31 of the Liabilities tab, where the company block goes.
    const Rect companyBox{60, 600, 110, 800};
    WindowPtr window = nullptr;

    void SetUp() override {
        ScratchHome::SetUp();
        // A zeroed block means that every preference bit starts off; a test that needs an option
        // sets it itself.
        GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(sizeof(DefaultBlock));
        // The main window with the shared items and user items 9 to 31.
        DialogPtr dialog = GetNewDialog(600, nullptr, kFirstWindowOfClass);
        ASSERT_NE(dialog, nullptr);
        std::vector<platform::DITLItemSpec> items;
        // Appended items are numbered after those the dialog already has, so this range holds only
        // while dialog 600 brings eight of its own. Items other than 31 get a one-pixel box, each
        // on its own row: item 9 is at top 209, left 300.
        for (int i = 9; i <= 31; ++i)
            items.push_back({userItem, i == 31 ? companyBox : Rect{SmallInt(200 + i), 300, SmallInt(201 + i), 301}});
        const std::string ditl = platform::EncodeDITL(items);
        Handle h = nullptr;
        PtrToHand(ditl.data(), &h, Size(ditl.size()));
        // Method 0 overlays the new items at their own coordinates, so companyBox is already in
        // window coordinates when the tests compare against it.
        AppendDITL(dialog, h, 0);
        DisposeHandle(h);
        GLOBALVARIABLES_EZWINDOW = dialog;
        window = GetDialogWindow(dialog);
        SetPortWindowPort(window);
    }

    // Must run before TheTabData() is used. It is not part of SetUp because the tabs are also
    // drawn without a record, which the totals bar test relies on.
    void newTabRecord() { GLOBALVARIABLES_EZDATAHANDLE = NewHandleClear(sizeof(VOVudDLogRec)); }

    // Runs the main window's drawing for the tab and gives what it drew.
    std::vector<platform::DrawOp> draw(SmallInt mode) {
        // The mode has to be set before the drawing call, which takes no tab argument. Clearing
        // the recorded operations first keeps those of an earlier case out of the result.
        GLOBALVARIABLES_G_CURRENTMODE = mode;
        platform::ClearDrawOps(window);
        UPDATEER_CARBONDRAWEZWINDOW(EventRecord{});
        return platform::DrawOps(window);
    }
    // Returns copies in drawing order, so a caller that wants the last of several matches can
    // simply keep overwriting its result.
    static std::vector<platform::DrawOp> named(const std::vector<platform::DrawOp>& ops, const std::string& name) {
        std::vector<platform::DrawOp> out;
        for (const auto& op : ops)
            if (op.op == name) out.push_back(op);
        return out;
    }
    // The whole string must match, and the first match wins. The pointer refers into ops, so the
    // vector must outlive it; null means the text was not drawn.
    static const platform::DrawOp* text(const std::vector<platform::DrawOp>& ops, const std::string& t) {
        for (const auto& op : ops)
            if (op.op == "Text" && op.text == t) return &op;
        return nullptr;
    }
};

TEST_F(MainWindowDrawing, GrossNetSumsTheCheckInMemory) {
    const LongInt reimbursement = Bit(11);  // income type bit of a reimbursement
    // In the second case the reimbursement stays out of gross but is added to net: 100000 + 5000 -
    // 20000 = 85000. The employer's 8000 is reported separately and does not lower net. In the two
    // flag cases the line still counts in gross, 10000, while net stays 0.
    struct Case {
        const char* name;
        std::vector<Line> lines;
        bool kind4Option;
        LongInt gross, deductions, employer, net;
    } cases[] = {
        {"empty check", {}, false, 0, 0, 0, 0},
        {"reimbursement, wages, deduction and employer",
         {{1, 5000, 0, 0, 0, reimbursement}, {8, 100000}, {2, 20000}, {3, 8000}},
         false, 100000, 20000, 8000, 85000},
        {"flag bit 11 keeps the line out of net", {{1, 10000, 0, 0, Bit(11)}}, false, 10000, 0, 0, 0},
        {"flag bit 15 keeps the line out of net", {{5, 10000, 0, 0, Bit(15)}}, false, 10000, 0, 0, 0},
        {"kind 4 without the option", {{4, 10000}, {8, 5000}}, false, 5000, 0, 0, 5000},
        {"kind 4 with the option", {{4, 10000}, {8, 5000}}, true, 15000, 0, 0, 15000},
        {"overtime amounts count with the regular amount", {{8, 100000, 30000, 20000}}, false, 150000, 0, 0, 150000},
        {"other kinds are ignored", {{6, 10000}, {7, 500}, {0, 300}}, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset AddLine would append to the lines of the previous case and the sums
        // would run on.
        GLOBALVARIABLES_FIRSTYTD = nullptr;
        for (const Line& l : c.lines) AddLine(l);
        // Assigned in both directions, so the option cannot carry over from one case to the next.
        TheDefaults().prefFlags = c.kind4Option ? Bit(pfKind4InGrossNet) : 0;
        // No case expects -1, so an output the function fails to set shows up even where the
        // expected sum is 0.
        LongInt gross = -1, net = -1, deductions = -1, employer = -1;
        // The arguments run gross, net, deductions, employer, unlike the order in Case. All four
        // are the same type, so the compiler would not notice a swap.
        UPDATEER_GETGROSSNET(gross, net, deductions, employer);
        EXPECT_EQ(gross, c.gross);
        EXPECT_EQ(deductions, c.deductions);
        EXPECT_EQ(employer, c.employer);
        EXPECT_EQ(net, c.net);
    }
}

TEST_F(MainWindowDrawing, LiabilitiesShowTheCompanyInThreeOrFourLinesAndFrameTheFields) {
    GLOBALVARIABLES_CURRENTCOMPANY = NewHandleClear(sizeof(NewCompRec));
    NewCompRec& company = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
    company.name = PStr<50>("Lakeside Bakery");
    company.address = PStr<100>("12 Harbor Road");
    company.city = PStr<30>("Springfield");
    company.state = PStr<5>("IL");
    company.zip = PStr<15>("62701");
    GLOBALVARIABLES_G_VERSION10COMPINFO = NewHandleClear(sizeof(version10CompInfoRec));

    // Two text fields; the second has an empty view and is left alone.
    newTabRecord();
    const Rect view{300, 400, 316, 500};
    VOVudTextHndl* link = &TheTabData().firstText;
    // The second rectangle has left and right both at 400, so it has height but no width.
    for (const Rect& r : {view, Rect{320, 400, 336, 400}}) {
        auto field = reinterpret_cast<VOVudTextHndl>(NewHandleClear(sizeof(VOVudTextRec)));
        (**field).te = TENew(&r, &r);
        *link = field;
        link = &(**field).next;
    }

    struct Case {
        const char* secondLine;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {"Lakeside Bakery", "12 Harbor Road", "Springfield, IL  62701"}},
        {"Suite 4", {"Lakeside Bakery", "12 Harbor Road", "Suite 4", "Springfield, IL  62701"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondLine);
        (**TypedHandle<version10CompInfoRec>(GLOBALVARIABLES_G_VERSION10COMPINFO)).address2 = PStr<50>(c.secondLine);
        const auto ops = draw(kModeLiabilities);
        // The italic face tells the company block apart from the tab's other texts, so the count
        // below covers only its lines.
        std::vector<platform::DrawOp> italics;
        for (const auto& op : named(ops, "Text"))
            if (op.face & italic) italics.push_back(op);
        // Has to stop the test on a mismatch, since the loop below indexes italics by the expected
        // count.
        ASSERT_EQ(italics.size(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(italics[i].text, c.lines[i]);
            EXPECT_EQ(italics[i].from.h, companyBox.left);
            // Baselines start 9 below the top of the box and step by 10: 69, 79, 89, and 99 when
            // there is a second address line.
            EXPECT_EQ(italics[i].from.v, companyBox.top + 9 + 10 * SmallInt(i));
        }
        // The field is framed one pixel outside its view; the empty one is not.
        const auto frames = named(ops, "FrameRect");
        ASSERT_EQ(frames.size(), 1u);
        const Rect framed{299, 399, 317, 501};
        EXPECT_TRUE(EqualRect(&frames[0].rect, &framed));
    }
}

TEST_F(MainWindowDrawing, StateListShowsFiveRowsFromTheScrollValue) {
    // The expected positions below derive from these frames. Columns start 2 pixels inside frames
    // 5, 6 and 7, at 182, 242 and 422. The separator runs from 171 to 878, just inside frame 1, at
    // 200 - 8 = 192.
    GLOBALVARIABLES_G_MAINFRAMES[1] = Rect{60, 170, 280, 880};
    GLOBALVARIABLES_G_MAINFRAMES[4] = Rect{200, 180, 270, 700};
    GLOBALVARIABLES_G_MAINFRAMES[5] = Rect{210, 180, 280, 240};
    GLOBALVARIABLES_G_MAINFRAMES[6] = Rect{210, 240, 280, 420};
    GLOBALVARIABLES_G_MAINFRAMES[7] = Rect{210, 420, 280, 600};
    GLOBALVARIABLES_G_MAXMAINFRAMES = 7;
    // Seven states S0 … S6.
    StateIDinMemHndl* link = &GLOBALVARIABLES_V10FIRSTSTATE;
    for (int i = 0; i < 7; ++i) {
        auto node = reinterpret_cast<StateIDinMemHndl>(NewHandleClear(sizeof(StateIDinMemRec)));
        (**node).rec.state = PStr<3>(("S" + std::to_string(i)).c_str());
        (**node).rec.firstID = PStr<32>(("ID" + std::to_string(i)).c_str());
        (**node).rec.secondID = PStr<32>(("X" + std::to_string(i)).c_str());
        *link = node;
        link = &(**node).next;
    }
    newTabRecord();
    const Rect barRect{210, 600, 280, 616};
    // The maximum of 20 is well beyond the seven states, so the control accepts the values 7 and
    // 12 that scroll past the end of the list.
    TheTabData().scrollBar = NewControl(window, &barRect, Str255(""), true, 0, 0, 20, scrollBarProc, 0);

    // From scroll value 4 only S4, S5 and S6 remain, hence three rows. A value at or past the
    // count of seven must draw no rows.
    struct Case {
        SmallInt scroll;
        int first, rows;
    } cases[] = {{0, 0, 5}, {4, 4, 3}, {7, 0, 0}, {12, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scroll);
        SetControlValue(TheTabData().scrollBar, c.scroll);
        const auto ops = draw(kModeCompany);
        int rows = 0;
        // Looks for all seven states, not just the expected ones, so a row drawn outside the
        // visible range raises the count and fails the test.
        for (int r = 0; r < 7; ++r) {
            const auto* code = text(ops, "S" + std::to_string(r));
            if (!code) continue;
            ++rows;
            // The first visible row has its baseline at 219 and the fifth at 219 + 4 * 13 = 271,
            // still above the frame's bottom at 280. A sixth would fall at 284.
            const SmallInt v = SmallInt(210 + 9 + 13 * (r - c.first));
            EXPECT_EQ(code->from.v, v) << r;
            EXPECT_EQ(code->from.h, 182);
            const auto* id = text(ops, "ID" + std::to_string(r));
            const auto* second = text(ops, "X" + std::to_string(r));
            ASSERT_TRUE(id && second);
            EXPECT_EQ(id->from.h, 242);
            EXPECT_EQ(second->from.h, 422);
            EXPECT_EQ(id->from.v, v);
            EXPECT_EQ(second->from.v, v);
        }
        EXPECT_EQ(rows, c.rows);
        if (c.rows > 0) {
            EXPECT_NE(text(ops, "S" + std::to_string(c.first)), nullptr);
        }
        // The gray separator 8 pixels above frame 4.
        bool separator = false;
        for (const auto& l : named(ops, "Line"))
            separator |= l.from.v == 192 && l.to.v == 192 && l.from.h == 171 && l.to.h == 878;
        EXPECT_TRUE(separator);
    }
}

TEST_F(MainWindowDrawing, TotalsBarOfTheCheckTabs) {
    // These three lines give gross 100000, deductions 20000, employer 8000 and net 100000 - 20000
    // = 80000, four different amounts, so no figure can pass for another.
    AddLine({8, 100000});
    AddLine({2, 20000});
    AddLine({3, 8000});
    newTabRecord();
    Rect port;
    GetWindowPortBounds(window, &port);

    const char* queue = "You are editing this check in the queue.  Click Done to return to the queue.";
    const char* history = "You are editing this check in Pay History.  Click Done to return to the main screen.";
    // A null message means that neither text may appear. Point lists v before h, so {15, 100} is
    // baseline 15 at x 100. A v of 0 stands for a baseline that is only checked to lie within a
    // range.
    struct Case {
        SmallInt mode;
        SmallInt top, bottom;
        const char* message;
        Point messageAt;
    } cases[] = {
        {kModeProcessPayroll, 96, 122, nullptr, {}},
        {kModeWizardPayroll, 96, 122, queue, {15, 100}},
        {kModePayHistory, 131, 157, history, {0, 140}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto ops = draw(c.mode);
        // Labels in the small system font, figures in the system font, in colour.
        struct Column {
            // Labels are checked by their left edge and figures by their right end, because the
            // figures are right-aligned in their columns.
            const char* label;
            SmallInt labelX;
            std::string figure;
            SmallInt figureEnd;
            RGBColor colour;
        } columns[] = {{"Gross Pay", 202, Money(100000), 278, kBlue},
                       {"Deductions", 285, Money(20000), 366, kRed},
                       {"Employer Paid", 373, Money(8000), 453, kGreen},
                       {"Net Pay", 460, Money(80000), 540, kBlack}};
        for (const Column& col : columns) {
            SCOPED_TRACE(col.label);
            const auto* label = text(ops, col.label);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->from.h, col.labelX);
            EXPECT_EQ(label->from.v, c.bottom - 15);
            EXPECT_EQ(label->size, 10);
            // The figure: the last text drawn with that value (the preview
            // draws some of the same amounts further down).
            const platform::DrawOp* figure = nullptr;
            // Kept in a named variable because figure points into it after the loop.
            const auto texts = named(ops, "Text");
            // No break on purpose: later matches replace earlier ones. The baseline, 119 for a bar
            // ending at 122, leaves out equal amounts drawn elsewhere.
            for (const auto& op : texts)
                if (op.text == col.figure && op.from.v == c.bottom - 3) figure = &op;
            ASSERT_NE(figure, nullptr);
            EXPECT_EQ(figure->to.h, col.figureEnd);
            EXPECT_EQ(figure->size, 12);
            EXPECT_TRUE(SameColor(figure->color, col.colour));
        }
        // The rules: two across, three down, 2 pixels wide.
        int across = 0, down = 0;
        for (const auto& l : named(ops, "Line")) {
            // The upper rule reaches the right edge of the window, while the lower one stops 16
            // pixels short of it.
            if (l.from.h == 198 && l.from.v == c.top && l.to.h == port.right && l.to.v == c.top) ++across;
            if (l.from.h == 198 && l.from.v == c.bottom && l.to.h == port.right - 16) ++across;
            // Each upright rule stands in the gap between two columns: 281 lies between the gross
            // figure's end at 278 and the next label at 285.
            for (SmallInt x : {281, 369, 456})
                if (l.from.h == x && l.to.h == x && l.from.v == c.top && l.to.v == c.bottom) ++down;
        }
        EXPECT_EQ(across, 2);
        EXPECT_EQ(down, 3);
        // The preview is drawn under the bar.
        EXPECT_NE(text(ops, "Income:"), nullptr);
        // The tab's message.
        for (const char* m : {queue, history}) {
            const auto* shown = text(ops, m);
            // This compares pointers, not characters. It works because the cases store the same
            // queue and history pointers that the loop runs over.
            if (m != c.message) {
                EXPECT_EQ(shown, nullptr);
                continue;
            }
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->from.h, c.messageAt.h);
            if (c.messageAt.v != 0) {
                EXPECT_EQ(shown->from.v, c.messageAt.v);
            } else {
                EXPECT_GT(shown->from.v, 68);
                EXPECT_LE(shown->from.v, 85);
            }
        }
        // Only the queue's check dims the list pop-up and the list.
        int dimmed = 0;
        for (const auto& p : named(ops, "PaintRect")) dimmed += p.mode == patBic;
        EXPECT_EQ(dimmed, c.mode == kModeWizardPayroll ? 2 : 0);
    }

    // Without a tab record there is neither bar nor preview.
    GLOBALVARIABLES_EZDATAHANDLE = nullptr;
    // The check lines are still in memory here, so the missing bar and preview come from the
    // absent tab record and not from an empty check.
    for (SmallInt mode : {kModeProcessPayroll, kModePayHistory, kModeWizardPayroll}) {
        const auto ops = draw(mode);
        EXPECT_EQ(text(ops, "Gross Pay"), nullptr) << mode;
        EXPECT_EQ(text(ops, "Income:"), nullptr) << mode;
    }
}

}  // namespace
