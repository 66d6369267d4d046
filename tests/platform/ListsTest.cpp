#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/Lists.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "platform/WorkCounts.h"
#include "tests/support/ScratchHome.h"

namespace {

using platform::ScriptedUser;

// What a list definition was told.
struct DefCall {
    SmallInt message;
    bool selected;
    Rect rect;
    Cell cell;
    std::string data;
};
std::vector<DefCall>& Calls() {
    static std::vector<DefCall> calls;
    return calls;
}
void RecordingDef(SmallInt message, bool selected, Rect* r, Cell cell, SmallInt offset, SmallInt len, ListHandle l) {
    Calls().push_back({message, selected, r ? *r : Rect{}, cell, platform::ListCellBytes(l, offset, len)});
}

std::vector<SmallInt> RowsDrawn() {
    std::vector<SmallInt> rows;
    for (const DefCall& c : Calls())
        if (c.message == lDrawMsg) rows.push_back(c.cell.v);
    return rows;
}

std::vector<SmallInt> SelectedRows(ListHandle l) {
    std::vector<SmallInt> rows;
    Cell c{0, 0};
    while (LGetSelect(true, &c, l)) {
        rows.push_back(c.v);
        if (!LNextCell(true, true, &c, l)) break;
    }
    return rows;
}

std::vector<SmallInt> Range(SmallInt from, SmallInt to) {
    std::vector<SmallInt> r;
    for (SmallInt i = from; i <= to; ++i) r.push_back(i);
    return r;
}

// A window with a list of 200 rows "Row 0" ... "Row 199", 20-pixel cells,
// ten rows in view, and a vertical scroll bar.
class ListsTest : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        Calls().clear();
        const Rect bounds{100, 100, 400, 400};
        window = NewCWindow(nullptr, &bounds, "Lists", true, documentProc, kFirstWindowOfClass, false, 0);
        SetPortWindowPort(window);
    }

    ListHandle MakeList(SignedByte flags = 0, bool customDef = false, SmallInt rows = 200) {
        const Rect view{10, 10, 210, 190};
        const ListBounds data{0, 0, 0, 1};
        ListDefSpec spec;
        spec.defType = customDef ? kListDefUserProcType : kListDefStandardTextType;
        spec.u.userProc = customDef ? RecordingDef : nullptr;
        ListHandle l = nullptr;
        EXPECT_EQ(CreateCustomList(&view, &data, Point{20, 0}, &spec, window, false, false, false, true, &l), noErr);
        LAddRow(rows, 0, l);
        for (SmallInt r = 0; r < rows; ++r) {
            const std::string s = "Row " + std::to_string(r);
            LSetCell(s.data(), SmallInt(s.size()), Cell{r, 0}, l);
        }
        LSetDrawingMode(true, l);
        SetListSelectionFlags(l, flags);
        return l;
    }

    // The local point in the middle of a row that is in view.
    Point RowPoint(ListHandle l, SmallInt row) {
        Rect r;
        LRect(&r, Cell{row, 0}, l);
        return Point{SmallInt((r.top + r.bottom) / 2), SmallInt((r.left + r.right) / 2)};
    }

    // A click by the scripted user at a local point, handed to LClick as an
    // event loop would; the double-click answer.
    bool Click(ListHandle l, Point local, EventModifiers mods = 0) {
        Point g = local;
        SetPortWindowPort(window);
        LocalToGlobal(&g);
        user.clickAt(g, mods);
        return NextClickToList(l);
    }

    bool NextClickToList(ListHandle l) {
        EventRecord e;
        for (int i = 0; i < 100; ++i) {
            WaitNextEvent(everyEvent, &e, 0, nullptr);
            if (e.what == updateEvt) {
                BeginUpdate(EventWindow(e));
                LUpdate(nullptr, l);
                EndUpdate(EventWindow(e));
            } else if (e.what == mouseDown) {
                SetPortWindowPort(window);
                Point p = e.where;
                GlobalToLocal(&p);
                return LClick(p, e.modifiers, l);
            }
        }
        ADD_FAILURE() << "no mouse-down came";
        return false;
    }

    ScriptedUser& user = ScriptedUser::Get();
    WindowPtr window = nullptr;
};

TEST_F(ListsTest, TwoHundredRowsScrollByTheBarAndByCalls) {
    ListHandle l = MakeList();
    ControlHandle bar = GetListVerticalScrollBar(l);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetControlMaximum(bar), 190);  // 200 rows, 10 in view
    Rect barRect;
    GetControlBounds(bar, &barRect);
    EXPECT_EQ(barRect.left, 189);
    EXPECT_EQ(barRect.right, 205);
    EXPECT_EQ(barRect.top, 9);
    EXPECT_EQ(barRect.bottom, 211);

    // The down arrow: one row; the page area below the thumb: a view less one row.
    const Point downArrow{SmallInt(barRect.bottom - 5), SmallInt(barRect.left + 8)};
    EXPECT_FALSE(Click(l, downArrow));
    EXPECT_EQ(l->visible.top, 1);
    EXPECT_EQ(GetControlValue(bar), 1);
    const Point pageDown{SmallInt(barRect.bottom - 30), SmallInt(barRect.left + 8)};
    Click(l, pageDown);
    EXPECT_EQ(l->visible.top, 10);
    EXPECT_EQ(GetControlValue(bar), 10);
    EXPECT_TRUE(SelectedRows(l).empty());

    // Past the end stops at the last full view; a click then finds the rows shown.
    LScroll(0, 1000, l);
    EXPECT_EQ(l->visible.top, 190);
    EXPECT_EQ(l->visible.bottom, 200);
    EXPECT_EQ(GetControlValue(bar), 190);
    Click(l, RowPoint(l, 195));
    EXPECT_EQ(SelectedRows(l), std::vector<SmallInt>{195});
    EXPECT_EQ(LLastClick(l).v, 195);

    // Back up, and LAutoScroll brings the selection to the top of the view.
    LScroll(0, -1000, l);
    EXPECT_EQ(l->visible.top, 0);
    LAutoScroll(l);
    EXPECT_EQ(l->visible.top, 190);  // 195 cannot be the top row: the view stays full
    LSetSelect(false, Cell{195, 0}, l);
    LSetSelect(true, Cell{42, 0}, l);
    LAutoScroll(l);
    EXPECT_EQ(l->visible.top, 42);
    EXPECT_EQ(GetControlValue(bar), 42);

    // A smaller view shows fewer rows and scrolls further.
    LSize(180, 100, l);
    EXPECT_EQ(GetControlMaximum(bar), 195);
    GetControlBounds(bar, &barRect);
    EXPECT_EQ(barRect.bottom, 111);
    LDispose(l);
}

TEST_F(ListsTest, ClicksSelectWithShiftAndCommandAndReportDoubleClicks) {
    ListHandle l = MakeList();
    EXPECT_FALSE(Click(l, RowPoint(l, 3)));
    EXPECT_EQ(SelectedRows(l), std::vector<SmallInt>{3});
    // Shift extends from the first selected row.
    Click(l, RowPoint(l, 6), shiftKey);
    EXPECT_EQ(SelectedRows(l), Range(3, 6));
    // Command adds a row without touching the others, and takes one away.
    Click(l, RowPoint(l, 8), cmdKey);
    EXPECT_EQ(SelectedRows(l), (std::vector<SmallInt>{3, 4, 5, 6, 8}));
    Click(l, RowPoint(l, 4), cmdKey);
    EXPECT_EQ(SelectedRows(l), (std::vector<SmallInt>{3, 5, 6, 8}));
    // A Shift-click above the selection extends from its last row.
    Click(l, RowPoint(l, 1), shiftKey);
    EXPECT_EQ(SelectedRows(l), Range(1, 8));
    // A plain click starts again; below the last row it selects nothing.
    Click(l, RowPoint(l, 2));
    EXPECT_EQ(SelectedRows(l), std::vector<SmallInt>{2});

    // A second click on the same row within the double-click time is a double click.
    platform::AdvanceClockForTesting(GetDblTime() + 1);
    EXPECT_FALSE(Click(l, RowPoint(l, 7)));
    platform::AdvanceClockForTesting(GetDblTime() - 5);
    EXPECT_TRUE(Click(l, RowPoint(l, 7)));
    // Too late, or on another row, it is not.
    platform::AdvanceClockForTesting(GetDblTime() + 1);
    EXPECT_FALSE(Click(l, RowPoint(l, 7)));
    EXPECT_FALSE(Click(l, RowPoint(l, 8)));
    EXPECT_EQ(SelectedRows(l), std::vector<SmallInt>{8});
    LDispose(l);

    // Under the last row of a short list nothing is selected and nothing is a double click.
    ListHandle shortList = MakeList(0, false, 3);
    Click(shortList, RowPoint(shortList, 1));
    const Point below{150, 50};
    EXPECT_FALSE(Click(shortList, below));
    EXPECT_FALSE(Click(shortList, below));
    EXPECT_TRUE(SelectedRows(shortList).empty());
    EXPECT_EQ(LLastClick(shortList).v, -1);
    LDispose(shortList);
}

TEST_F(ListsTest, SelectionFlagsChangeWhatClicksDo) {
    struct Step {
        SmallInt row;
        EventModifiers mods;
    };
    struct Case {
        const char* name;
        SignedByte flags;
        std::vector<Step> steps;
        std::vector<SmallInt> selected;
    } cases[] = {
        {"plain", 0, {{2, 0}, {5, shiftKey}}, Range(2, 5)},
        {"only one ignores Shift", lOnlyOne, {{2, 0}, {5, shiftKey}}, {5}},
        {"only one ignores Command", lOnlyOne, {{2, 0}, {5, cmdKey}}, {5}},
        {"no disjoint: Command is a plain click", lNoDisjoint, {{2, 0}, {5, cmdKey}}, {5}},
        {"no extend: Shift starts anew", lNoExtend, {{2, 0}, {5, shiftKey}}, {5}},
        {"use sense: Shift from a selected row deselects", lUseSense, {{2, 0}, {5, shiftKey}, {4, shiftKey}}, {5}},
        {"no nil hilite: empty rows stay unselected", lNoNilHilite, {{4, 0}, {7, shiftKey}}, {4, 5, 7}},
    };
    for (const Case& c : cases) {
        ListHandle l = MakeList(c.flags);
        LClrCell(Cell{6, 0}, l);
        for (const Step& s : c.steps) Click(l, RowPoint(l, s.row), s.mods);
        EXPECT_EQ(SelectedRows(l), c.selected) << c.name;
        LDispose(l);
        platform::AdvanceClockForTesting(100);
    }
}

TEST_F(ListsTest, DraggingExtendsAndScrollsAtTheEdge) {
    ListHandle l = MakeList(lExtendDrag);
    // Down on row 2, let go on row 6 after three polls with the button held.
    SetPortWindowPort(window);
    Point down = RowPoint(l, 2), up = RowPoint(l, 6);
    LocalToGlobal(&down);
    LocalToGlobal(&up);
    EventRecord e{mouseDown, 0, UInt32(TickCount()), down, 0};
    platform::PostEventRecord(e);
    e.what = mouseUp;
    e.where = up;
    platform::PostEventRecord(e);
    platform::Mouse().where = down;
    platform::Mouse().target = up;
    platform::Mouse().holdPolls = 3;
    NextClickToList(l);
    EXPECT_EQ(SelectedRows(l), Range(2, 6));

    // Held below the view, the list scrolls a row for each poll.
    Point below{230, 50};
    LocalToGlobal(&below);
    Point start = RowPoint(l, 9);
    LocalToGlobal(&start);
    e = EventRecord{mouseDown, 0, UInt32(TickCount()), start, 0};
    platform::PostEventRecord(e);
    e.what = mouseUp;
    e.where = below;
    platform::PostEventRecord(e);
    platform::Mouse().target = below;
    platform::Mouse().holdPolls = 6;  // from row 9 to 20 pixels below the view, 5 pixels a poll
    NextClickToList(l);
    EXPECT_EQ(l->visible.top, 5);
    EXPECT_EQ(SelectedRows(l), Range(9, 14));
    LDispose(l);
}

TEST_F(ListsTest, ACustomDefinitionDrawsOnlyTheRowsInView) {
    ListHandle l = MakeList(0, true);
    ASSERT_FALSE(Calls().empty());
    EXPECT_EQ(Calls().front().message, lInitMsg);
    Calls().clear();
    LUpdate(nullptr, l);
    EXPECT_EQ(RowsDrawn(), Range(0, 9));
    // Each draw gets its cell's rectangle and data.
    EXPECT_EQ(Calls()[3].rect.top, 70);
    EXPECT_EQ(Calls()[3].rect.left, 10);
    EXPECT_EQ(Calls()[3].rect.bottom, 90);
    EXPECT_EQ(Calls()[3].rect.right, 190);
    EXPECT_EQ(Calls()[3].data, "Row 3");

    // A view 5 pixels taller shows part of an eleventh row.
    LSize(180, 205, l);
    Calls().clear();
    LScroll(0, 50, l);
    EXPECT_EQ(RowsDrawn(), Range(50, 60));

    // Selecting a row in view highlights it; out of view nothing is drawn.
    Calls().clear();
    LSetSelect(true, Cell{52, 0}, l);
    LSetSelect(true, Cell{150, 0}, l);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].message, lHiliteMsg);
    EXPECT_TRUE(Calls()[0].selected);
    EXPECT_EQ(Calls()[0].cell.v, 52);

    // With drawing off nothing is drawn until the next update.
    LSetDrawingMode(false, l);
    Calls().clear();
    LSetCell("x", 1, Cell{51, 0}, l);
    LScroll(0, 1, l);
    EXPECT_TRUE(Calls().empty());
    LUpdate(nullptr, l);
    EXPECT_EQ(RowsDrawn(), Range(51, 61));
    for (const DefCall& c : Calls())
        if (c.message == lDrawMsg) {
            EXPECT_EQ(c.selected, c.cell.v == 52) << c.cell.v;
        }

    Calls().clear();
    LDispose(l);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].message, lCloseMsg);
}

// A list whose drawing is off changes its selection without drawing, and
// leaves the rows whose highlight changed to the window's next update: a
// window that draws it there shows the row clicked, not the one before.
TEST_F(ListsTest, WithDrawingOffAChangedSelectionIsDrawnByTheNextUpdate) {
    ListHandle l = MakeList(lOnlyOne, true, 8);
    LSetSelect(true, Cell{1, 0}, l);
    LSetDrawingMode(false, l);
    BeginUpdate(window);
    EndUpdate(window);
    Calls().clear();
    Click(l, RowPoint(l, 3));
    EXPECT_EQ(SelectedRows(l), std::vector<SmallInt>{3});
    EXPECT_TRUE(Calls().empty()) << "nothing is drawn while drawing is off";
    RgnHandle update = NewRgn();
    ASSERT_EQ(GetWindowRegion(window, kWindowUpdateRgn, update), noErr);
    SetPortWindowPort(window);
    auto waiting = [&](SmallInt row) {
        Rect r;
        LRect(&r, Cell{row, 0}, l);
        Point topLeft{r.top, r.left}, bottomRight{r.bottom, r.right};
        LocalToGlobal(&topLeft);
        LocalToGlobal(&bottomRight);
        const Rect global{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
        return RectInRgn(&global, update);
    };
    EXPECT_TRUE(waiting(1)) << "the row left";
    EXPECT_TRUE(waiting(3)) << "the row clicked";
    EXPECT_FALSE(waiting(6));
    DisposeRgn(update);
    LDispose(l);
}

TEST_F(ListsTest, CellDataSearchAndGeometry) {
    ListHandle l = MakeList();
    SmallInt offset = 0, len = 0;
    LGetCellDataLocation(&offset, &len, Cell{2, 0}, l);
    EXPECT_EQ(offset, 10);  // "Row 0" and "Row 1"
    EXPECT_EQ(len, 5);
    EXPECT_EQ(platform::ListCellBytes(l, offset, len), "Row 2");
    LAddToCell("!", 1, Cell{2, 0}, l);
    EXPECT_EQ(platform::ListCellText(l, Cell{2, 0}), "Row 2!");

    // The search ignores case and diacritical marks and matches whole texts.
    const std::string nameMac = Utf8ToMacRoman("Zoë");
    LSetCell(nameMac.data(), SmallInt(nameMac.size()), Cell{120, 0}, l);
    Cell found{0, 0};
    EXPECT_TRUE(LSearch("zoe", 3, nullptr, &found, l));
    EXPECT_EQ(found.v, 120);
    found = Cell{121, 0};
    EXPECT_FALSE(LSearch("zoe", 3, nullptr, &found, l));
    found = Cell{0, 0};
    EXPECT_FALSE(LSearch("Row", 3, nullptr, &found, l));
    auto prefix = [](const void* cell, const void* want, SmallInt cellLen, SmallInt wantLen) -> SmallInt {
        return cellLen >= wantLen && std::memcmp(cell, want, std::size_t(wantLen)) == 0 ? 0 : 1;
    };
    found = Cell{0, 0};
    EXPECT_TRUE(LSearch("Row 19", 6, prefix, &found, l));
    EXPECT_EQ(found.v, 19);

    // Cells keep their selection when rows come and go before them.
    LSetSelect(true, Cell{5, 0}, l);
    LAddRow(2, 0, l);
    EXPECT_EQ(SelectedRows(l), std::vector<SmallInt>{7});
    LDelRow(3, 0, l);
    EXPECT_EQ(SelectedRows(l), std::vector<SmallInt>{4});
    EXPECT_EQ(LRowCount(l), 199);
    EXPECT_EQ(platform::ListCellText(l, Cell{4, 0}), "Row 5");

    Rect r;
    LRect(&r, Cell{4, 0}, l);
    EXPECT_EQ(r.top, 90);
    LRect(&r, Cell{500, 0}, l);
    EXPECT_TRUE(EmptyRect(&r));
    LCellSize(Point{40, 0}, l);
    EXPECT_EQ(l->visible.bottom - l->visible.top, 5);
    EXPECT_EQ(GetControlMaximum(GetListVerticalScrollBar(l)), 194);
    LDispose(l);
}

// The first selected cell is found wherever the selection goes (a cell
// selected above the last one found, rows taken out or added above it, all
// deselected), and a search from the first cell looks at a cell or two
// when the selection moves one row down, as a pass down a list of every
// employee moves it, not at every row above it.
TEST_F(ListsTest, TheSelectionIsFoundWhereverItGoesAndASearchLooksOnlyPastTheLastFound) {
    ListHandle l = MakeList();
    const auto first = [&] {
        Cell c{0, 0};
        return LGetSelect(true, &c, l) ? c.v : SmallInt(-1);
    };
    const auto anyFrom = [&](SmallInt row) {  // every cell asked, from row down
        for (SmallInt r = row; r < LRowCount(l); ++r)
            if (Cell c{r, 0}; LGetSelect(false, &c, l)) return r;
        return SmallInt(-1);
    };
    struct Step {
        const char* name;
        std::function<void()> change;
        SmallInt found;
    };
    const Step steps[] = {
        {"row 150 selected", [&] { LSetSelect(true, Cell{150, 0}, l); }, 150},
        {"row 3 selected above it", [&] { LSetSelect(true, Cell{3, 0}, l); }, 3},
        {"row 3 deselected", [&] { LSetSelect(false, Cell{3, 0}, l); }, 150},
        {"the first 100 rows taken out", [&] { LDelRow(100, 0, l); }, 50},
        {"five rows added at the top", [&] { LAddRow(5, 0, l); }, 55},
        {"row 55 deselected", [&] { LSetSelect(false, Cell{55, 0}, l); }, -1},
        {"row 0 selected", [&] { LSetSelect(true, Cell{0, 0}, l); }, 0},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(first(), s.found) << s.name;
        EXPECT_EQ(anyFrom(0), s.found) << s.name;
        Cell from{20, 0};  // a search from a later cell
        const SmallInt later = anyFrom(20);
        EXPECT_EQ(LGetSelect(true, &from, l) ? from.v : SmallInt(-1), later) << s.name;
    }

    // The selection moved down the list a row at a time.
    long most = 0;
    for (SmallInt row = 1; row < LRowCount(l); ++row) {
        LSetSelect(false, Cell{SmallInt(row - 1), 0}, l);
        LSetSelect(true, Cell{row, 0}, l);
        const long before = platform::ListStepsSoFar();
        ASSERT_EQ(first(), row);
        most = std::max(most, platform::ListStepsSoFar() - before);
    }
    EXPECT_LE(most, 1) << "cells looked at to find the selection one row down";
    LDispose(l);
}

// Where each cell's data start (what a definition is told and
// LGetCellDataLocation gives) follows every change of the cells: each is the
// lengths of the cells before it summed, and the definition draws each
// cell's own text.
TEST_F(ListsTest, WhereEachCellsDataStartFollowsEveryChangeOfTheCells) {
    ListHandle l = MakeList(0, true, 30);
    struct Change {
        const char* name;
        std::function<void()> change;
    };
    const std::string longer = "A much longer row";
    const Change changes[] = {
        {"as made", [] {}},
        {"a cell set longer", [&] { LSetCell(longer.data(), SmallInt(longer.size()), Cell{3, 0}, l); }},
        {"a cell added to", [&] { LAddToCell("!!!", 3, Cell{0, 0}, l); }},
        {"a cell cleared", [&] { LClrCell(Cell{1, 0}, l); }},
        {"rows added between", [&] { LAddRow(4, 2, l); }},
        {"rows taken out at the top", [&] { LDelRow(5, 0, l); }},
        {"a column added", [&] { LAddColumn(1, 0, l); }},
        {"a cell of the new column set", [&] { LSetCell("xy", 2, Cell{2, 0}, l); }},
        {"the column taken out", [&] { LDelColumn(1, 0, l); }},
    };
    for (const Change& c : changes) {
        c.change();
        // (Asked from the last cell up and from the first down.)
        for (bool up : {true, false}) {
            std::vector<long> starts;
            long sum = 0;
            for (SmallInt v = 0; v < LRowCount(l); ++v)
                for (SmallInt h = 0; h < LColumnCount(l); ++h) {
                    starts.push_back(sum);
                    sum += long(platform::ListCellText(l, Cell{v, h}).size());
                }
            const std::size_t n = starts.size();
            for (std::size_t k = 0; k < n; ++k) {
                const std::size_t i = up ? n - 1 - k : k;
                const Cell cell{SmallInt(i / std::size_t(LColumnCount(l))), SmallInt(i % std::size_t(LColumnCount(l)))};
                SmallInt offset = -1, len = -1;
                LGetCellDataLocation(&offset, &len, cell, l);
                EXPECT_EQ(offset, starts[i]) << c.name << ": cell " << cell.v << "," << cell.h;
                EXPECT_EQ(platform::ListCellBytes(l, offset, len), platform::ListCellText(l, cell))
                    << c.name << ": cell " << cell.v << "," << cell.h;
            }
        }
        // What the definition is given to draw is each cell's own text.
        Calls().clear();
        LUpdate(nullptr, l);
        for (const DefCall& d : Calls()) {
            if (d.message == lDrawMsg) {
                EXPECT_EQ(d.data, platform::ListCellText(l, d.cell)) << c.name;
            }
        }
    }
    LDispose(l);
}

// Moving the selection down a list a row at a time and keeping it in view,
// as a pass down a list of every employee does, sums no more cells' lengths
// for a row far down a long list than for one near the top of a short one:
// where a cell's data start is not added up again from the first cell each
// time the cell is drawn or highlighted.
TEST_F(ListsTest, MovingTheSelectionDownALongListSumsNoMoreCellsEachRow) {
    const auto mostStepsForARow = [&](SmallInt rows) {
        ListHandle l = MakeList(0, true, rows);
        long most = 0;
        for (SmallInt row = 1; row < rows; ++row) {
            const long before = platform::ListStepsSoFar();
            LSetSelect(false, Cell{SmallInt(row - 1), 0}, l);
            LSetSelect(true, Cell{row, 0}, l);
            LAutoScroll(l);
            most = std::max(most, platform::ListStepsSoFar() - before);
        }
        EXPECT_GT(l->visible.top, rows - 20) << "the list scrolled with the selection";
        LDispose(l);
        return most;
    };
    const long small = mostStepsForARow(200), large = mostStepsForARow(800);
    EXPECT_EQ(large, small) << "the most list steps one row down took: 200 rows " << small << ", 800 rows " << large;
    EXPECT_LE(large, 11) << "a page of rows scrolled into view, and the row selected";
}

TEST_F(ListsTest, AnInactiveListHidesItsSelection) {
    ListHandle l = MakeList(0, true);
    LSetSelect(true, Cell{1, 0}, l);
    Calls().clear();
    LActivate(false, l);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].message, lHiliteMsg);
    EXPECT_FALSE(Calls()[0].selected);
    EXPECT_EQ(GetControlHilite(GetListVerticalScrollBar(l)), kControlInactivePart);
    Calls().clear();
    LUpdate(nullptr, l);
    for (const DefCall& c : Calls()) EXPECT_FALSE(c.selected);
    Calls().clear();
    LActivate(true, l);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_TRUE(Calls()[0].selected);
    EXPECT_TRUE(LGetSelect(false, &Calls()[0].cell, l));
    LDispose(l);
}

TEST_F(ListsTest, AListBoxControlTakesClicksAndGoesWithItsWindow) {
    const Rect box{20, 20, 120, 220};
    ControlHandle control = nullptr;
    ASSERT_EQ(CreateListBoxControl(window, &box, false, 30, 1, false, true, 16, 0, false, nullptr, &control), noErr);
    ListHandle l = GetListBoxListHandle(control);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(GetListBoxControl(l), control);
    EXPECT_EQ(l->rView.right, 205);  // room for the scroll bar
    EXPECT_EQ(l->cellSize.v, 16);
    EXPECT_EQ(l->cellSize.h, 185);
    // The scroll bar is the list box's own, not one of the window's controls.
    EXPECT_EQ(platform::ControlsOf(window).size(), 1u);
    for (SmallInt r = 0; r < 30; ++r) {
        const std::string s = "Name " + std::to_string(r);
        LSetCell(s.data(), SmallInt(s.size()), Cell{r, 0}, l);
    }
    ListHandle data = nullptr;
    Size size = 0;
    EXPECT_EQ(platform::GetListBoxControlData(control, kControlListBoxListHandleTag, sizeof data, &data, &size), noErr);
    EXPECT_EQ(data, l);
    EXPECT_EQ(size, Size(sizeof(ListHandle)));

    // The window's controls are drawn with the list's rows.
    platform::ClearDrawOps(GetWindowPort(window));
    DrawControls(window);
    int texts = 0;
    for (const platform::DrawOp& op : platform::DrawOps(GetWindowPort(window)))
        if (op.op == "Text" && op.text.rfind("Name ", 0) == 0) ++texts;
    EXPECT_EQ(texts, 7);  // rows 0 to 6: 100 pixels of 16-pixel rows

    // Clicks go through the control layer to the list.
    auto clickRow = [&](SmallInt row) {
        Point local = RowPoint(l, row);
        Point g = local;
        SetPortWindowPort(window);
        LocalToGlobal(&g);
        user.clickAt(g);
        EventRecord e;
        do {
            WaitNextEvent(everyEvent, &e, 0, nullptr);
            if (e.what == updateEvt) {
                BeginUpdate(EventWindow(e));
                EndUpdate(EventWindow(e));
            }
        } while (e.what != mouseDown);
        Point p = e.where;
        GlobalToLocal(&p);
        ControlHandle hit = nullptr;
        EXPECT_NE(FindControl(p, window, &hit), kControlNoPart);
        EXPECT_EQ(hit, control);
        return TrackControl(hit, p, nullptr);
    };
    EXPECT_EQ(clickRow(4), kControlListBoxPart);
    EXPECT_EQ(SelectedRows(l), std::vector<SmallInt>{4});
    EXPECT_FALSE(platform::ListBoxDoubleClicked(control));
    clickRow(4);
    bool dbl = false;
    EXPECT_EQ(platform::GetListBoxControlData(control, kControlListBoxDoubleClickTag, 1, &dbl, nullptr), noErr);
    EXPECT_TRUE(dbl);

    DisposeWindow(window);
    window = nullptr;
    EXPECT_FALSE(platform::IsLiveList(l));
}

// The edges of a list box's scroll bars stand on the view's last column and
// row: whatever the list draws (rows added or deleted, a cell set, a row
// selected, a scroll) leaves those edges dark.
TEST_F(ListsTest, DrawingTheRowsLeavesTheScrollBarsEdgesStanding) {
    const Rect box{20, 20, 140, 220};
    ControlHandle control = nullptr;
    ASSERT_EQ(CreateListBoxControl(window, &box, false, 0, 1, true, true, 16, 0, false, nullptr, &control), noErr);
    ListHandle l = GetListBoxListHandle(control);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->vScroll, nullptr);
    ASSERT_NE(l->hScroll, nullptr);
    const Rect v = (*l->vScroll)->contrlRect, h = (*l->hScroll)->contrlRect;
    // The pixels of an edge that are not dark, as "h,v" (empty: the edge stands).
    const auto lightPixels = [&]() {
        std::string light;
        const auto look = [&](SmallInt x, SmallInt y) {
            const RGBColor c = platform::PortPixel(GetWindowPort(window), x, y);
            if (c.red > 0x4000 || c.green > 0x4000 || c.blue > 0x4000)
                light += std::to_string(x) + "," + std::to_string(y) + " ";
        };
        for (SmallInt y = SmallInt(v.top + 1); y < v.bottom - 1; ++y) look(v.left, y);
        for (SmallInt x = SmallInt(h.left + 1); x < h.right - 1; ++x) look(x, h.top);
        return light;
    };
    const auto setRow = [&](SmallInt r, const std::string& s) { LSetCell(s.data(), SmallInt(s.size()), Cell{r, 0}, l); };
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Change> changes = {
        {"drawn", [&] { DrawControls(window); }},
        {"rows added", [&] {
             for (SmallInt r = 0; r < 12; ++r) setRow(LAddRow(1, r, l), "Question " + std::to_string(r));
         }},
        {"a cell set", [&] { setRow(2, "A much longer question that runs past the view's right edge"); }},
        {"a row selected", [&] { LSetSelect(true, Cell{2, 0}, l); }},
        {"scrolled", [&] { LScroll(0, 3, l); }},
        {"updated", [&] { LUpdate(nullptr, l); }},
        {"rows deleted", [&] { LDelRow(0, 0, l); }},
    };
    for (const Change& c : changes) {
        c.make();
        EXPECT_EQ(lightPixels(), "") << "after " << c.what;
    }
}

TEST_F(ListsTest, AListOutlivingItsWindowIsSafeToDispose) {
    ListHandle l = MakeList();
    DisposeWindow(window);
    window = nullptr;
    EXPECT_EQ(GetListVerticalScrollBar(l), nullptr);
    LSetCell("x", 1, Cell{0, 0}, l);  // drawing on, but there is nothing to draw in
    LDispose(l);
    EXPECT_FALSE(platform::IsLiveList(l));
}

}  // namespace
