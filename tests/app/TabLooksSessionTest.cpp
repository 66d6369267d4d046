// What the main window's tabs look like after one another: a tab's drawing
// leaves the next tab's fields their size, the list's label belongs to the
// tabs that show it, and a new employee is asked about by the name typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "company/EditCompInfoScreen.h"
#include "company/EditCompInfoSwitch.h"
#include "items/V11VEAssistant.h"
#include "items/V11VEAssistantTab.h"
#include "payrun/ProcessPayroll.h"
#include "platform/Menus.h"
#include "platform/Dialogs.h"
#include "platform/TextEdit.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/support/Screens.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"

namespace {

using namespace programrun;

constexpr SmallInt kFileMenu = 15001, kNewEmployeeItem = 1, kQuitItem = 20;
constexpr DialogItemIndex kNameField = 20;

std::string Screens() { return testsupport::ScreensFolder("tabs"); }

// The text style of the Employees tab's name field.
struct FieldStyle {
    SmallInt font = -1, size = -1, lineHeight = -1;
    bool operator==(const FieldStyle&) const = default;
};
FieldStyle NameFieldStyle() {
    FieldStyle style;
    if (CountDITL(EZDialog()) < kNameField) return style;
    const TEHandle te = EZDialog()->items[kNameField - 1].te;
    if (!te) return style;
    style.font = (**te).txFont;
    style.size = (**te).txSize;
    style.lineHeight = (**te).lineHeight;
    return style;
}

// Draws the main window as an update does.
void Redraw() {
    platform::ClearDrawOps(GetWindowPort(EZWindow()));
    InvalEZWindow();
    EventRecord update{};
    update.what = updateEvt;
    update.message = reinterpret_cast<EventMessage>(EZWindow());
    DotheUpdate(update);
}

std::vector<platform::DrawOp> TextOps(const std::string& text) {
    std::vector<platform::DrawOp> found;
    for (const platform::DrawOp& op : platform::DrawOps(GetWindowPort(EZWindow())))
        if (op.op == "Text" && op.text == text) found.push_back(op);
    return found;
}

// The global point of an item's title on the Payroll Items tab's grid.
Point ItemTitlePoint(const char* title) {
    for (const VEGridLine& l : V11VEASSISTANT_GRIDLINES())
        if (l.entry && Str255((**l.entry).title).utf8() == title) {
            const Rect grid = V11VEASSISTANT_GRIDRECT();
            return GlobalOf(EZWindow(), Point{SmallInt(grid.top + (l.line - 2) * 11 + 23),
                                              SmallInt(GLOBALVARIABLES_EDITVARIABLETABS[1] + 20)});
        }
    ADD_FAILURE() << "no line " << title;
    return Point{};
}

class TabLooks : public ProgramRun {};

// An item chosen on the Payroll Items tab opens a field over its title in
// the grid's small font; the Employees tab shown next has its fields in
// their own size, as on its first showing. The chosen item's field shows
// the title where the line showed it, in the same colour, once.
TEST_F(TabLooks, APayrollItemChosenLeavesTheEmployeesFieldsTheirSizeAndItsTitleInPlace) {
    FirstStart();
    FieldStyle first;
    platform::DrawOp title;
    Steps({[&] {
               first = NameFieldStyle();
               ASSERT_GT(first.lineHeight, 0);
               ASSERT_TRUE(HandleModeSwitch(kModePayrollItems, 0));
               Redraw();
               const std::vector<platform::DrawOp> ops = TextOps("Medicare");
               ASSERT_EQ(ops.size(), 1u);
               title = ops.front();
               user.clickAt(ItemTitlePoint("Medicare"));
           },
           [&] {
               ASSERT_NE(GLOBALVARIABLES_EDITVARIABLETEXTFIELD, nullptr) << "the title's field is open";
               user.pause(1).screenshot(Screens() + "/payroll-item-chosen.png");
           },
           [&] {
               Redraw();
               const std::vector<platform::DrawOp> ops = TextOps("Medicare");
               ASSERT_EQ(ops.size(), 1u) << "the title is drawn once, by its field";
               EXPECT_EQ(ops.front().from.h, title.from.h);
               EXPECT_EQ(ops.front().from.v, title.from.v);
               EXPECT_EQ(ops.front().size, title.size);
               EXPECT_EQ(ops.front().color.red, title.color.red);
               EXPECT_EQ(ops.front().color.green, title.color.green);
               EXPECT_EQ(ops.front().color.blue, title.color.blue);
               ASSERT_TRUE(HandleModeSwitch(kModeEmployees, 0));
               EXPECT_EQ(NameFieldStyle(), first) << "the Employees tab's fields keep their size";
           },
           [&] { user.pause(1).screenshot(Screens() + "/employees-after-payroll-items.png"); },
           [&] { user.menu(kFileMenu, kQuitItem); }});
    runToEnd();
}

// "Employee List:" stands over the list on the tabs that name their list
// (HR) and "Register:" on Liabilities; the tab after them starts without it.
TEST_F(TabLooks, TheListLabelStaysWithTheTabsThatShowIt) {
    FirstStart();
    struct Case {
        SmallInt before, mode;
        bool shown;
    };
    const std::vector<Case> cases = {
        {kModeHR, kModePayrollItems, false}, {kModeHR, kModeReports, false},   {kModeHR, kModeEmployees, false},
        {kModeCompany, kModeEmployees, false}, {kModeHR, kModeProcessPayroll, false},
        {kModeEmployees, kModeHR, true},     {kModeEmployees, kModeLiabilities, true},
    };
    user.then([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.before) + " then " + std::to_string(c.mode));
            ASSERT_TRUE(HandleModeSwitch(c.before, 0));
            ASSERT_TRUE(HandleModeSwitch(c.mode, 0));
            EXPECT_EQ(!platform::IsDialogItemHidden(EZDialog(), kMainListLabelItem), c.shown);
            Redraw();
            const bool drawn = !TextOps("Employee List:").empty() || !TextOps("Register:").empty();
            EXPECT_EQ(drawn, c.shown);
        }
        ASSERT_TRUE(HandleModeSwitch(kModeHR, 0));
        ASSERT_TRUE(HandleModeSwitch(kModeReports, 0));
    });
    user.pause(1).screenshot(Screens() + "/reports-after-hr.png");
    user.menu(kFileMenu, kQuitItem);
    runToEnd();
}

// A new employee with a name typed and not saved: leaving the tab asks about
// him by that name, not as "Untitled"; Cancel keeps him, Don't Save lets go.
TEST_F(TabLooks, TheSaveQuestionNamesANewEmployeeAsTyped) {
    FirstStart();
    std::string asked;
    Steps({[&] { user.menu(kFileMenu, kNewEmployeeItem); },
           [&] { user.clickItem(kNameField).type("Dana Whitfield"); },
           [&] {
               EXPECT_EQ(TheTabData().title.utf8(), "Untitled");
               user.clickAt(ToolbarTabPoint(1));  // the Company tab
               user.waitAlert().then([&] {
                   const platform::ShownAlert* alert = user.lastAlert();
                   for (const std::string& text : alert ? alert->texts : std::vector<std::string>{}) asked += text;
               });
               user.alertButton(3);  // Cancel
           },
           [&] {
               EXPECT_NE(asked.find("\u201cDana Whitfield\u201d"), std::string::npos) << asked;
               EXPECT_EQ(asked.find("Untitled"), std::string::npos) << asked;
               EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeEmployees);
               EXPECT_EQ(user.itemText(kNameField), "Dana Whitfield");
               user.menu(kFileMenu, kQuitItem);
               user.waitAlert().alertButton(2);  // Don't Save
           }});
    runToEnd();
}

// Opens cell part (1 state, 2 and 3 the IDs) of the Company tab's first
// state row as a click in it does.
void OpenFirstStateCell(SmallInt part) {
    const Rect column = GLOBALVARIABLES_G_MAINFRAMES[part + 4];
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(EZWindow());
    EDITCOMPINFO_HANDLECLICKINSTATEIDBOX(
        Point{SmallInt(GLOBALVARIABLES_G_MAINFRAMES[6].top + 6), SmallInt((column.left + column.right) / 2)}, false, part);
    SetPort(saved);
}

// The screen's pixels inside a rectangle of the main window, row by row.
std::vector<RGBColor> PixelsIn(Rect r) {
    platform::DrawScreen();
    std::vector<RGBColor> pixels;
    for (SmallInt v = r.top; v < r.bottom; ++v)
        for (SmallInt h = r.left; h < r.right; ++h) {
            const Point at = GlobalOf(EZWindow(), Point{v, h});
            pixels.push_back(platform::PortPixel(platform::ScreenPort(), at.h, at.v));
        }
    return pixels;
}

// Ink (not white) on the screen inside a rectangle of the main window.
int InkIn(Rect r) {
    int ink = 0;
    for (const RGBColor& c : PixelsIn(r)) ink += !(c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF);
    return ink;
}

// A state ID as long as the row keeps (32 characters) stays in its column:
// the next column shows none of it; the open cell is drawn in the rows' font
// on the row's baseline, not larger than the other rows.
TEST_F(TabLooks, ALongStateIDKeepsToItsColumnAndItsOpenCellToTheRowsSize) {
    FirstStart();
    const std::string id(32, 'W');
    Steps({[&] { user.clickAt(ToolbarTabPoint(1)); },
           [&] {
               ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeCompany);
               ASSERT_NE(EDITCOMPINFO_RETURNSTATEHNDLFROMINDEX(1), nullptr);
               OpenFirstStateCell(1);
               user.key("cmd-a").type("IL").key("tab").type(id).key("tab");
           },
           [&] {
               EXPECT_EQ(EDITCOMPINFO_G_CURRENTSTATEPART, 3) << "the second ID's cell is open, empty";
               OpenFirstStateCell(1);  // the state's cell: both IDs drawn as rows
           },
           [&] {
               Redraw();
               const std::vector<platform::DrawOp> ids = TextOps(id);
               const std::vector<platform::DrawOp> states = TextOps("IL");
               ASSERT_FALSE(ids.empty());
               ASSERT_FALSE(states.empty());
               // The second ID's column, below its header, holds no ink on the first row.
               Rect next = GLOBALVARIABLES_G_MAINFRAMES[7];
               InsetRect(&next, 2, 1);
               next.bottom = SmallInt(next.top + 12);
               EXPECT_EQ(InkIn(next), 0) << "the first ID runs into the next column";
               // The open cell (the state) is drawn as the row is: the same size, the same baseline.
               const platform::DrawOp& row = ids.front();
               const Rect stateColumn = GLOBALVARIABLES_G_MAINFRAMES[5];
               for (const platform::DrawOp& op : states) {
                   if (op.from.h < stateColumn.left || op.from.h >= stateColumn.right) continue;  // the address's state
                   EXPECT_EQ(op.size, row.size);
                   EXPECT_EQ(op.from.v, row.from.v);
               }
               ASSERT_NE(EDITCOMPINFO_G_CURRENTSTATEEDIT, nullptr);
               EXPECT_EQ((**EDITCOMPINFO_G_CURRENTSTATEEDIT).txSize, row.size);
               user.pause(1).screenshot(Screens() + "/company-long-state-id.png");
           },
           [&] { user.menu(kFileMenu, kQuitItem); }});
    runToEnd();
}

// A field of several lines (the Company tab's E-mail, the Liabilities tab's
// address) shows each line whole: its height is a whole number of lines, the
// third line of an address of three included.
TEST_F(TabLooks, AFieldOfSeveralLinesShowsEachLineWhole) {
    FirstStart();
    for (const SmallInt mode : {kModeCompany, kModeLiabilities}) {
        user.then([mode] {
            SCOPED_TRACE(mode);
            ASSERT_TRUE(HandleModeSwitch(mode, 0));
            int multiLine = 0;
            for (VOVudTextHndl f = TheTabData().firstText; f; f = (**f).next) {
                const TERec& te = **(**f).te;
                const SmallInt height = SmallInt(te.viewRect.bottom - te.viewRect.top);
                if (height < 2 * te.lineHeight) continue;
                ++multiLine;
                EXPECT_EQ(height % te.lineHeight, 0) << "a line is cut at the field's bottom";
                EXPECT_GE(height, 3 * te.lineHeight);
            }
            EXPECT_EQ(multiLine, 1);
        });
    }
    user.then([] {
        ASSERT_TRUE(HandleModeSwitch(kModeCompany, 0));
        // The E-mail box (field 8) with three addresses.
        SmallInt n = 0;
        for (VOVudTextHndl f = TheTabData().firstText; f; f = (**f).next)
            if (++n == 8) {
                const Str255 text("ann@example.com\rbob@example.com\rcy@example.com");
                TESetText(text.text, text.len, (**f).te);
            }
        InvalEZWindow();
    });
    user.pause(1).screenshot(Screens() + "/company-email-three-lines.png");
    user.menu(kFileMenu, kQuitItem);
    runToEnd();
}

// The help button at the window's bottom left lies clear of the Company
// tab's boxes (the Departments box among them), whichever tab came before.
TEST_F(TabLooks, TheHelpButtonLiesClearOfTheCompanyTabsBoxes) {
    FirstStart();
    user.then([] {
        for (const SmallInt before : {kModeEmployees, kModeReports, kModeProcessPayroll, kModeLiabilities,
                                      kModePayrollItems, kModeHR, kModeNoTab}) {
            SCOPED_TRACE(before);
            ASSERT_TRUE(HandleModeSwitch(before, 0));
            ASSERT_TRUE(HandleModeSwitch(kModeCompany, 0));
            const Rect help = MYICONUTILS_GETICONLOCATION(kPermanentMainWindowIcon);
            ASSERT_FALSE(EmptyRect(&help));
            const Rect port = EZPortRect();
            EXPECT_LE(help.bottom, port.bottom);
            for (int frame = 1; frame <= GLOBALVARIABLES_G_MAXMAINFRAMES; ++frame) {
                Rect overlap{};
                EXPECT_FALSE(SectRect(&help, &GLOBALVARIABLES_G_MAINFRAMES[frame], &overlap)) << "frame " << frame;
            }
            for (DialogItemIndex item = kMainSharedItems + 1; item <= CountDITL(EZDialog()); ++item) {
                if (platform::IsDialogItemHidden(EZDialog(), item)) continue;
                const Rect r = platform::DialogItemRect(EZDialog(), item);
                Rect overlap{};
                EXPECT_FALSE(SectRect(&help, &r, &overlap)) << "item " << item;
            }
        }
    });
    user.menu(kFileMenu, kQuitItem);
    runToEnd();
}

bool SamePixels(const std::vector<RGBColor>& a, const std::vector<RGBColor>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].red != b[i].red || a[i].green != b[i].green || a[i].blue != b[i].blue) return false;
    return true;
}

// The Job List opened from Job Allocation (a check line's job pop-up) lies
// over the Process Payroll tab's icon labels while it is open; once it
// closes, every label is drawn again as it was before.
TEST_F(TabLooks, TheIconLabelsUnderTheJobListAreThereAgainWhenItCloses) {
    FirstStart();
    constexpr SmallInt kPayrollItemsTab = 4, kProcessPayrollTab = 5;
    constexpr SmallInt kIncomeDialog = 11302, kJobListDialog = 15300, kAllocationDialog = 15301;
    Rect labels{};
    std::vector<RGBColor> before;
    int looked = 0;
    Steps({[&] { user.clickAt(ToolbarTabPoint(kPayrollItemsTab)); },
           [&] { clickRow(RowOf("Carter, James")); },
           // An income item of Carter's own, whose check line can be shared among jobs.
           [&] {
               Point newIncome{};
               for (const VEGridLine& l : V11VEASSISTANT_GRIDLINES())
                   if (l.kind == kItemIncome && !l.entry) {
                       const Rect grid = V11VEASSISTANT_GRIDRECT();
                       newIncome = GlobalOf(EZWindow(), Point{SmallInt(grid.top + (l.line - 2) * 11 + 23),
                                                              SmallInt(GLOBALVARIABLES_EDITVARIABLETABS[2] - 18)});
                   }
               user.clickAt(newIncome);
               user.waitDialog(kIncomeDialog).type("Site Work").clickItem(1);
           },
           [&] { user.clickAt(ToolbarTabPoint(kProcessPayrollTab)); },
           [&] { clickRow(RowOf("Carter, James")); },
           [&] {
               Redraw();
               for (const char* label : {"Record", "Queue", "Add Item", "Remove", "Reload", "As Report", "Accounts"})
                   for (const platform::DrawOp& op : TextOps(label)) UnionRect(&labels, &op.rect, &labels);
               ASSERT_FALSE(EmptyRect(&labels)) << "the icons' labels are drawn";
               YTDRecInMemHndl income = nullptr;
               for (YTDRecInMemHndl l = GLOBALVARIABLES_FIRSTYTD; l && !income; l = (**l).next)
                   if ((**l).rec.kind == ytdIncome) income = l;
               ASSERT_NE(income, nullptr) << "Site Work's line";
               SmallInt row = -1;
               for (SmallInt r = 1; r < 200 && row < 0; ++r) {
                   bool ot = false, dot = false;
                   if (PROCESSPAYROLL_RETURNPPRECORD(r, ot, dot) == income && !ot && !dot) row = r;
               }
               ASSERT_GT(row, 0);
               before = PixelsIn(labels);
               platform::SetNextPopUpChoice(2);  // Divide Among Jobs…
               user.clickAt(GlobalOf(EZWindow(), Point{SmallInt(175 + 12 * (row - 2) + 6), 590}));
               user.waitDialog(kAllocationDialog).clickItem(3).waitDialog(kJobListDialog).then([&] {
                   ++looked;
                   EXPECT_FALSE(SamePixels(PixelsIn(labels), before)) << "the Job List lies over the labels";
               });
               user.clickItem(2).waitDialog(kAllocationDialog).then([&] {
                   ++looked;
                   EXPECT_TRUE(SamePixels(PixelsIn(labels), before)) << "every label is drawn again";
               });
               user.screenshot(Screens() + "/job-allocation-after-the-job-list.png").clickItem(2);
           },
           [&] { user.menu(kFileMenu, kQuitItem); }});
    runToEnd();
    EXPECT_EQ(looked, 2) << "the labels were looked at under the Job List and after it";
}

}  // namespace
