// The Payroll Items tab: a session on the sample company (the three sections,
// sorting by a column's header, the display pop-up, another employee's view
// and closing the tab), and the texts of the limit column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "items/BitChecker.h"
#include "items/V11VEAssign.h"
#include "items/V11VEAssistantTab.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/TextEdit.h"
#include "taxtables/RivodadiSupportPayroll.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/support/Screens.h"

namespace {

using namespace programrun;

constexpr SmallInt kFileMenu = 15001, kQuitItem = 20;
constexpr SmallInt kEmployeesTab = 3, kPayrollItemsTab = 4;
constexpr SmallInt kDisplayPopupItem = 22;

LongInt Bit(int b) { return LongInt(LongWord(1) << b); }

class PayrollItemsTab : public ProgramRun {
protected:
    // A global point of the grid: dv below its top, at window position h.
    static Point GridPoint(SmallInt h, SmallInt dv) {
        const Rect grid = V11VEASSISTANT_GRIDRECT();
        return GlobalOf(EZWindow(), Point{SmallInt(grid.top + dv), h});
    }
    // The middle of column n (2 to 6) of the header row.
    static Point HeaderOf(SmallInt n) {
        return GridPoint(SmallInt((GLOBALVARIABLES_EDITVARIABLETABS[n - 1] + GLOBALVARIABLES_EDITVARIABLETABS[n]) / 2), 8);
    }
    static std::vector<SmallInt> SectionKinds() {
        std::vector<SmallInt> kinds;
        for (const VEGridLine& l : V11VEASSISTANT_GRIDLINES())
            if (!l.entry) kinds.push_back(l.kind);
        return kinds;
    }
    static int EntryLines() {
        int n = 0;
        for (const VEGridLine& l : V11VEASSISTANT_GRIDLINES()) n += l.entry != nullptr;
        return n;
    }
    static std::vector<LongInt> TypeWords(VERecInMemHndl e) {
        std::vector<LongInt> words;
        for (; e; e = (**e).next) words.push_back((**e).typeWord);
        return words;
    }
};

// Opening the tab shows the three sections; a header sorts every section
// (a second click on it changes nothing); "Headers Only" leaves only the
// section headers; choosing an employee in the left list shows his view, and
// closing the tab brings back the employee who was current when it opened.
TEST_F(PayrollItemsTab, TheGridSortsFiltersAndClosingRestoresTheEmployee) {
    FirstStart();
    std::string current;
    user.then([&] {
        current = TheTabData().title.utf8();
        user.clickAt(ToolbarTabPoint(kPayrollItemsTab));
        user.then([&] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModePayrollItems);
            EXPECT_EQ(SectionKinds(), (std::vector<SmallInt>{kItemIncome, kItemDeduction, kItemEmployer}));
            EXPECT_GT(EntryLines(), 3);
            EXPECT_EQ(platform::ListCellText(GLOBALVARIABLES_EZEMPLIST, Cell{0, 0}), "\rEmployee List Settings");
            EXPECT_EQ(platform::ListCellText(GLOBALVARIABLES_EZEMPLIST, Cell{1, 0}), "New Employee Settings");
            EXPECT_EQ(GLOBALVARIABLES_EDITVARIABLESORTTYPE, kSortByTitle);
            user.screenshot(testsupport::ScreensFolder("payroll-items") + "/tab.png");
            // The Type header: every section by type.
            user.clickAt(HeaderOf(3));
            user.then([&] {
                EXPECT_EQ(GLOBALVARIABLES_EDITVARIABLESORTTYPE, kSortByType);
                for (VERecInMemHndl head : {GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME, GLOBALVARIABLES_EDITVARIABLEFIRSTWITH,
                                            GLOBALVARIABLES_EDITVARIABLEFIRSTCONT}) {
                    const std::vector<LongInt> words = TypeWords(head);
                    EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
                }
                const VERecInMemHndl firstIncome = GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME;
                user.clickAt(HeaderOf(3));
                user.then([&, firstIncome] {
                    EXPECT_EQ(GLOBALVARIABLES_EDITVARIABLESORTTYPE, kSortByType);
                    EXPECT_EQ(GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME, firstIncome);
                    user.popup(kDisplayPopupItem, "Headers Only");
                    user.then([&] {
                        EXPECT_EQ(GLOBALVARIABLES_EDITVARIABLEDISPLAYOPTION, kShowHeadersOnly);
                        EXPECT_EQ(EntryLines(), 0);
                        EXPECT_EQ(SectionKinds().size(), 3u);
                        user.screenshot(testsupport::ScreensFolder("payroll-items") + "/headers-only.png");
                        // Another employee's view.
                        SmallInt other = -1;
                        for (SmallInt row = 2; row < LRowCount(GLOBALVARIABLES_EZEMPLIST); ++row)
                            if (platform::ListCellText(GLOBALVARIABLES_EZEMPLIST, Cell{row, 0}) != current) other = row;
                        ASSERT_GE(other, 2);
                        const std::string otherName = platform::ListCellText(GLOBALVARIABLES_EZEMPLIST, Cell{other, 0});
                        clickRow(other);
                        user.then([&, otherName] {
                            EXPECT_EQ(GLOBALVARIABLES_EDITVARIABLEFILENAME.utf8(), otherName);
                            EXPECT_FALSE(V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES);
                            EXPECT_EQ(TheTabData().title.utf8(), otherName);
                            user.clickAt(ToolbarTabPoint(kEmployeesTab));
                            user.then([&] {
                                EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeEmployees);
                                EXPECT_EQ(GLOBALVARIABLES_EDITVARIABLEFILENAME.utf8(), V11VEASSISTANT_ORIGINALFILENAME.utf8());
                                EXPECT_NE(platform::ListCellText(GLOBALVARIABLES_EZEMPLIST, Cell{0, 0}),
                                          "\rEmployee List Settings");
                                EXPECT_EQ(GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME, nullptr);  // the table is freed
                                user.menu(kFileMenu, kQuitItem);
                            });
                        });
                    });
                });
            });
        });
    });
    runToEnd();
}

// The chosen item's title is a field in its kind's colour: what TextEdit
// draws in it by itself (Select All, a cut, a paste) is in that colour at
// once, not in black until the next redraw of the grid (the caret alone is
// black).
TEST_F(PayrollItemsTab, TheTitleFieldDrawsInTheKindsColourAtOnce) {
    FirstStart();
    std::string title;
    // The pixels of the title's field that are red ink and that are black or
    // grey ink (the caret's columns left out).
    auto inks = [](int& red, int& black) {
        red = black = 0;
        TEHandle te = GLOBALVARIABLES_EDITVARIABLETEXTFIELD;
        ASSERT_NE(te, nullptr);
        const Rect view = (**te).viewRect;
        const SmallInt caret = TEGetPoint((**te).selStart, te).h;
        GrafPtr port = GetWindowPort(EZWindow());
        for (SmallInt v = view.top; v < view.bottom; ++v)
            for (SmallInt h = view.left; h < view.right; ++h) {
                if ((**te).selStart == (**te).selEnd && std::abs(h - caret) <= 2) continue;
                const RGBColor c = platform::PortPixel(port, h, v);
                const int r = c.red >> 8, g = c.green >> 8, b = c.blue >> 8;
                if (r > g + 48 && r > b + 48)
                    ++red;
                else if (std::max({r, g, b}) - std::min({r, g, b}) < 24 && std::max({r, g, b}) < 160)
                    ++black;
            }
    };
    auto expectRed = [&](const char* when) {
        int red = 0, black = 0;
        inks(red, black);
        EXPECT_GT(red, 20) << when << ": the title is drawn in the deductions' red";
        EXPECT_EQ(black, 0) << when << ": nothing of it is drawn in black";
    };
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(kPayrollItemsTab)); },
        // A deduction's title, clicked: its line is chosen and the title is a field.
        [&] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModePayrollItems);
            const std::vector<VEGridLine> lines = V11VEASSISTANT_GRIDLINES();
            const auto line = std::find_if(lines.begin(), lines.end(),
                                           [](const VEGridLine& l) { return l.kind == kItemDeduction && l.entry; });
            ASSERT_NE(line, lines.end());
            title = Str255((**line->entry).title).utf8();
            const Rect grid = V11VEASSISTANT_GRIDRECT();
            user.clickAt(GlobalOf(EZWindow(), Point{SmallInt(grid.top + (line->line - 2) * 11 + 23),
                                                    SmallInt(GLOBALVARIABLES_EDITVARIABLETABS[1] + 20)}));
        },
        [&] {
            ASSERT_NE(GLOBALVARIABLES_EDITVARIABLETEXTFIELD, nullptr) << title;
            EXPECT_EQ(platform::TEText(GLOBALVARIABLES_EDITVARIABLETEXTFIELD), title);
            expectRed("chosen");
            user.key("cmd-a");
        },
        [&] {
            expectRed("Select All");
            user.key("cmd-x").key("cmd-v");
        },
        [&] {
            EXPECT_EQ(platform::TEText(GLOBALVARIABLES_EDITVARIABLETEXTFIELD), title);
            expectRed("cut and pasted");
            user.screenshot(testsupport::ScreensFolder("payroll-items") + "/title-pasted.png");
            user.menu(kFileMenu, kQuitItem);
        },
    });
    runToEnd();
}

// The limit column: a tax-table item counts only above 0 (new items store 0
// for none, older ones -1); otherwise the limit and its kind.
TEST(PayrollItemsLimitCell, TaxIdsAboveZeroAloneNameATaxTableLimit) {
    const LongInt upperPerYear = Bit(mwUpperLimit) | Bit(mwLimitOption) | Bit(mwWageBase);
    const struct {
        LongInt taxID;
        LongInt method;
        double limit;
        std::string expected;  // empty: the tax tables' own text
    } cases[] = {
        {0, upperPerYear, 2500.0, "2,500.00 wages/yr"},
        {-1, upperPerYear, 2500.0, "2,500.00 wages/yr"},
        {0, Bit(mwUpperLimit), 40.0, "40.00 amount/pd"},
        {0, Bit(mwUpperLimit) | Bit(mwLimitPercent), 10.0, "10.00% of gross"},
        {0, Bit(mwUpperLimit) | Bit(mwLimitPercent) | Bit(mwLimitOption), 10.0, "10.00% of net"},
        {0, Bit(mwLowerLimit), 100.0, "Lower limit 100.00"},
        {-1, Bit(mwNormal), 0.0, "--"},
        {0, Bit(mwNormal), 0.0, "--"},
        {7, Bit(mwNormal), 0.0, ""},
        {12, upperPerYear, 2500.0, ""},
    };
    VERecInMemHndl entry = reinterpret_cast<VERecInMemHndl>(NewHandleClear(sizeof(VERecInMemRec)));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tax id " << c.taxID << ", method " << c.method);
        (**entry).kind = kItemDeduction;
        (**entry).taxTableID = c.taxID;
        (**entry).methodWord = c.method;
        (**entry).limit = c.limit;
        const std::string expected =
            c.expected.empty() ? RIVODADISUPPORT_GETRIVODADILIMITFROMID(c.taxID, true).utf8() : c.expected;
        EXPECT_EQ(V11VEASSISTANT_RETURNUPPERLIMIT(entry, nullptr).utf8(), expected);
    }
    DisposeHandle(reinterpret_cast<Handle>(entry));
}

}  // namespace
