// The main loop's small rules: who may open which tab, which characters a
// tab's text field takes, the font rule of a tab's items and where Tab moves
// the caret of the check grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "items/BitChecker.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Memory.h"
#include "platform/TextEdit.h"
#include "tests/app/MenuFixture.h"

namespace {

class MainLoopRules : public MenuFixture {
protected:
    void TearDown() override {
        FreeLines();
        if (tab().activeText && tab().activeText != FieldTE()) TEDispose(tab().activeText);
        tab().activeText = nullptr;
        FreeTabTextFields();
        GLOBALVARIABLES_THESECURITY = SecurityRec{};
        MenuFixture::TearDown();
    }

    // The TextEdit record of the first field, if any.
    static TEHandle FieldTE() { return tab().firstText ? (**tab().firstText).te : nullptr; }
    // A field of the tab (kind, maximum length) holding text, caret at its end.
    VOVudTextHndl Field(Byte kind, Byte maxLength, const std::string& text, Rect box = Rect{100, 200, 112, 300}) {
        SetPortWindowPort(EZWindow());
        auto field = reinterpret_cast<VOVudTextHndl>(NewHandleClear(sizeof(VOVudTextRec)));
        (**field).te = TENew(&box, &box);
        (**field).kind = kind;
        (**field).maxLength = maxLength;
        TESetText(text.data(), long(text.size()), (**field).te);
        TESetSelect(SmallInt(text.size()), SmallInt(text.size()), (**field).te);
        (**field).next = tab().firstText;
        tab().firstText = field;
        return field;
    }

    // The check in memory: one line per kind (with its item paid per hour or not).
    struct Line {
        SmallInt kind;
        bool perHour = false;
        bool extra1 = false;
    };
    std::vector<YTDRecInMemHndl> lines;
    void Check(const std::vector<Line>& spec) {
        YTDRecInMemHndl* link = &GLOBALVARIABLES_FIRSTYTD;
        for (const Line& l : spec) {
            auto h = reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(sizeof(YTDRecinMem)));
            (**h).rec.kind = l.kind;
            (**h).itemTypeWord = l.perHour ? LongInt(1) << itHourly : 0;
            (**h).diff1On = l.extra1;
            *link = h;
            link = &(**h).next;
            lines.push_back(h);
        }
    }
    void FreeLines() {
        for (YTDRecInMemHndl h : lines) DisposeHandle(reinterpret_cast<Handle>(h));
        lines.clear();
        GLOBALVARIABLES_FIRSTYTD = nullptr;
    }
    // The caret in a field whose right edge is right, on a line (its own row) or a code.
    void Caret(void* focus, SmallInt right) {
        tab().focusedLine = focus;
        tab().extraRow1 = tab().extraRow2 = false;
        if (tab().activeText) TEDispose(tab().activeText);
        const Rect box{180, SmallInt(right - 40), 192, right};
        SetPortWindowPort(EZWindow());
        tab().activeText = TENew(&box, &box);
    }
    static void* Code(intptr_t code) { return reinterpret_cast<void*>(code); }
};

// Only a signed-in restricted user is refused, and only the tabs that need a
// right it lacks: Employees and every tab of the employees' own records need
// bit 1, Reports bit 2, Liabilities bit 3, and no bit opens the Company tab.
TEST_F(MainLoopRules, TheRightsToTheTabs) {
    struct Case {
        bool signedIn;
        LongInt bits;
        std::vector<SmallInt> refused;
    };
    const std::vector<SmallInt> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (const Case& c : {Case{false, 0, {}},
                          Case{true, 0, {1, 3, 4, 5, 6, 7, 8, 10, 11}},
                          Case{true, 1 << 1, {3, 7, 8}},
                          Case{true, 1 << 2, {1, 4, 5, 6, 7, 8, 10, 11}},
                          Case{true, 1 << 3, {1, 3, 4, 5, 6, 7, 10, 11}},
                          Case{true, 0xF, {7}}}) {
        GLOBALVARIABLES_THESECURITY.signedIn = c.signedIn;
        GLOBALVARIABLES_THESECURITY.accessBits = c.bits;
        for (std::size_t k = 0; k < c.refused.size(); ++k) user.alertButton(1);
        std::vector<SmallInt> refused;
        for (SmallInt mode : all) {
            const std::size_t before = platform::ShownAlerts().size();
            if (MAINLOOPS_FAILSSECURITY(mode)) {
                refused.push_back(mode);
                ASSERT_EQ(platform::ShownAlerts().size(), before + 1);
                EXPECT_EQ(platform::ShownAlerts().back().texts.at(0),
                          "You don't have security access to this feature.");
            }
        }
        EXPECT_EQ(refused, c.refused) << "signed in " << c.signedIn << ", bits " << c.bits;
        EXPECT_TRUE(user.finished());
    }
}

TEST_F(MainLoopRules, AFieldTakesTheCharactersOfItsKindUpToItsLength) {
    struct Case {
        Byte kind;
        const char* accepted;
        const char* refused;
    };
    for (const Case& c : {Case{1, "0123456789/", "a,.-"}, Case{2, "0123456789,-.", "a/ "},
                          Case{3, "0123456789,", "-./a"}, Case{0, "a1/ ,", ""}}) {
        VOVudTextHndl field = Field(c.kind, 10, "");
        for (const char* p = c.accepted; *p; ++p) EXPECT_TRUE(MAINLOOPS_ALLOWCHAR(uint8_t(*p), field)) << *p;
        for (const char* p = c.refused; *p; ++p) EXPECT_FALSE(MAINLOOPS_ALLOWCHAR(uint8_t(*p), field)) << *p;
        // Backspace and the arrows always; Return and Enter only in a field of several lines.
        for (uint8_t ch : {8, 28, 29, 30, 31}) EXPECT_TRUE(MAINLOOPS_ALLOWCHAR(ch, field));
        for (uint8_t ch : {3, 13}) EXPECT_FALSE(MAINLOOPS_ALLOWCHAR(ch, field));
    }
    VOVudTextHndl tall = Field(0, 60, "", Rect{100, 200, 136, 300});
    EXPECT_TRUE(MAINLOOPS_MULTILINETE(tall));
    EXPECT_TRUE(MAINLOOPS_ALLOWCHAR(13, tall));

    // An eleventh character into a full 10-character field is refused, but it
    // may replace a selection.
    VOVudTextHndl full = Field(3, 10, "1234567890");
    EXPECT_FALSE(MAINLOOPS_ALLOWCHAR('1', full));
    TESetSelect(0, 3, (**full).te);
    EXPECT_TRUE(MAINLOOPS_ALLOWCHAR('1', full));
}

TEST_F(MainLoopRules, TheFontRuleOfTheTabs) {
    struct Case {
        SmallInt mode;
        std::vector<SmallInt> small, notSmall, bold;
    };
    for (const Case& c : {Case{1, {5, 9, 40}, {1, 4, 6, 8}, {51, 62, 63, 64}},
                          Case{2, {5, 16, 18}, {17, 3}, {}},
                          Case{3, {9, 28, 37}, {29, 30, 31, 34, 35, 36, 38, 39}, {16, 20, 24, 26, 42, 43, 47}},
                          Case{4, {}, {5, 9, 20}, {}},
                          Case{7, {5, 16}, {7}, {16, 17, 18}},
                          Case{8, {5, 17}, {2}, {17, 18, 20, 22, 24, 38, 39, 40}},
                          Case{10, {5, 20, 23}, {21, 22}, {}}}) {
        for (SmallInt item : c.small) EXPECT_TRUE(MAINLOOPS_USESMALLDIALOGFONT(c.mode, item)) << c.mode << "/" << item;
        for (SmallInt item : c.notSmall) EXPECT_FALSE(MAINLOOPS_USESMALLDIALOGFONT(c.mode, item)) << c.mode << "/" << item;
        for (SmallInt item = 1; item < 80; ++item) {
            const bool bold = std::find(c.bold.begin(), c.bold.end(), item) != c.bold.end();
            EXPECT_EQ(MAINLOOPS_USESMALLDIALOGBOLD(c.mode, item), bold) << c.mode << "/" << item;
        }
    }
}

// The check grid's rows: lines from row 2, a gap of three rows where the
// incomes end and between deductions and employer-paid items; the hours
// block three rows under the lines.
TEST_F(MainLoopRules, TabMovesThroughTheCheckGrid) {
    GLOBALVARIABLES_G_CURRENTMODE = kModeProcessPayroll;
    Check({{1, true}, {1}, {2}, {3}});
    using mainloops::GridCell;
    EXPECT_EQ(MAINLOOPS_RETURNHOURSLINE(), 15);
    struct Case {
        const char* what;
        void* focus;
        SmallInt right;
        SmallInt row, column;
    };
    const std::vector<Case> cases = {
        {"first income, hours column: to its amount", lines[0], 300, 2, 2},
        {"first income, last column: the next line (not paid by the hour)", lines[0], 420, 3, 1},
        {"deduction before its last column", lines[2], 420, 7, 3},
        {"deduction's last column: the employer line", lines[2], 470, 11, 3},
        {"the last line wraps to the first", lines[3], 470, 2, 2},
        {"the footer's first field: the hours block", Code(-1), 300, 15, 2},
        {"the footer's last field: the first line", Code(-1), 400, 2, 2},
        {"the first hours row's last field: the next row", Code(-3), 470, 17, 1},
        {"the second hours row, middle", Code(-4), 420, 17, 3},
        {"the last hours row's end: the first line", Code(-5), 470, 2, 2},
        {"no focused line on Process Payroll: nothing", Code(0), 470, -1, -1},
    };
    for (const Case& c : cases) {
        Caret(c.focus, c.right);
        const GridCell cell = mainloops::NextGridCell();
        EXPECT_EQ(cell.row, c.row) << c.what;
        EXPECT_EQ(cell.column, c.column) << c.what;
    }
    // With the preference set, Tab from the last line goes to the hours block.
    Handle defaults = NewHandleClear(sizeof(DefaultBlock));
    GLOBALVARIABLES_THEDEFAULTS = defaults;
    TheDefaults().prefFlags = 1 << 2;
    Caret(lines[3], 470);
    EXPECT_EQ(mainloops::NextGridCell().row, 15);
    GLOBALVARIABLES_THEDEFAULTS = nullptr;
    DisposeHandle(defaults);

    // A line with an extra row keeps the caret on the line, one row down.
    FreeLines();
    Check({{1, false, true}, {1}});
    Caret(lines[0], 420);
    EXPECT_EQ(mainloops::NextGridCell().row, 3);
    tab().extraRow1 = true;
    EXPECT_EQ(mainloops::NextGridCell().row, 4) << "from the extra row to the next line";
    // Not in its last column the caret stays in the extra row (it went back
    // to the line's own row, which sent it to the extra row again: Tab went
    // round those two cells for ever).
    Caret(lines[0], 380);
    tab().extraRow1 = true;
    EXPECT_EQ(mainloops::NextGridCell().row, 3);
    EXPECT_EQ(mainloops::NextGridCell().column, 2);
}

// Shift-Tab goes back the way Tab came: along a line, to the line before's
// last cell, from the first line's first cell round to the last line's last
// cell (with the preference, to the hours row Tab went to from there); from
// an hours row's first cell to the row before, and from the first of those
// rows, which Tab never reaches, to the cell before the first line.
TEST_F(MainLoopRules, ShiftTabGoesBackThroughTheCheckGrid) {
    GLOBALVARIABLES_G_CURRENTMODE = kModeProcessPayroll;
    Check({{1, true}, {1}, {2}, {3}});
    using mainloops::GridCell;
    struct Case {
        const char* what;
        void* focus;
        SmallInt right;
        SmallInt row, column;
    };
    auto check = [&](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            Caret(c.focus, c.right);
            const GridCell cell = mainloops::PreviousGridCell();
            EXPECT_EQ(cell.row, c.row) << c.what;
            EXPECT_EQ(cell.column, c.column) << c.what;
        }
    };
    check({
        {"second income's amount: its hours", lines[1], 420, 3, 1},
        {"second income's hours: the first income's last cell", lines[1], 300, 2, 2},
        {"the deduction: the last income's last cell", lines[2], 470, 3, 2},
        {"the employer line: the deduction", lines[3], 470, 7, 3},
        {"the first cell: round to the last line's last cell", lines[0], 420, 11, 3},
        {"the rate of a line paid by the hour (Tab goes on to its hours): the cell before those", lines[0], 300,
         11, 3},
        {"the footer's second field: its first", Code(-1), 400, 15, 1},
        {"the footer's first field: the cell before the first line", Code(-1), 300, 11, 3},
        {"an hours row's middle: its first field", Code(-4), 420, 17, 1},
        {"the second hours row's first field: the first row's last", Code(-4), 300, 16, 3},
        {"the first hours row's first field: the cell before the first line", Code(-3), 300, 11, 3},
        {"no focused line on Process Payroll: nothing", Code(0), 470, -1, -1},
    });
    // With the preference Tab goes from the last line to the hours row and
    // from there to the first line: Shift-Tab the other way.
    Handle defaults = NewHandleClear(sizeof(DefaultBlock));
    GLOBALVARIABLES_THEDEFAULTS = defaults;
    TheDefaults().prefFlags = 1 << 2;
    check({
        {"the first cell: the hours row's last", lines[0], 420, 15, 2},
        {"the hours row's first: the last line's last cell", Code(-1), 300, 11, 3},
        {"the first hours row's first field: the cell before the first line", Code(-3), 300, 15, 2},
    });
    GLOBALVARIABLES_THEDEFAULTS = nullptr;
    DisposeHandle(defaults);

    // A line's extra row: back along it, then to the line's own row.
    FreeLines();
    Check({{1, false, true}, {1}});
    check({{"the next line's first cell: the extra row's last", lines[1], 300, 3, 2}});
    Caret(lines[0], 420);
    tab().extraRow1 = true;
    EXPECT_EQ(mainloops::PreviousGridCell().row, 3);
    EXPECT_EQ(mainloops::PreviousGridCell().column, 1);
    Caret(lines[0], 380);
    tab().extraRow1 = true;
    EXPECT_EQ(mainloops::PreviousGridCell().row, 2);
    EXPECT_EQ(mainloops::PreviousGridCell().column, 2);

    // On Pay History Tab's order starts at the posted check's number and
    // goes along its heading into the lines: Shift-Tab back along it, and from
    // the number round to the last line's last cell.
    GLOBALVARIABLES_G_CURRENTMODE = kModePayHistory;
    check({
        {"the first line's first cell: the pay-period ending date", lines[0], 300, 3, 3},
        {"the pay-period ending date: the check date", Code(-2), 650, 3, 2},
        {"the check date: the check number", Code(0), 450, 3, 1},
        {"the check number: round to the last line's last cell", Code(0), 300, 8, 2},
        {"the first hours row's first field: the last line's last cell", Code(-3), 300, 8, 2},
    });
}

}  // namespace
