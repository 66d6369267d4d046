// Whole runs of the program in which a person types into the everyday
// windows: the Company tab's state-ID cells take the typing and Tab, and the
// field that had the caret before gets none of it; the bank's name and
// address take Return as a line break while Enter is OK; a new employee's
// form starts in the name, and a click into another field selects its text;
// the Edit menu's Cut, Copy, Paste and Clear are offered for a field's
// selection and work on the field with the caret; on the Payroll Items tab
// the Command keys other than C, V and X reach the menus; Shift-Tab goes back
// through the Process Payroll tab's check grid.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "company/EditCompInfoScreen.h"
#include "company/EditCompInfoSwitch.h"
#include "items/BitChecker.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Scrap.h"
#include "platform/Sound.h"
#include "platform/ScriptedUser.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/support/Screens.h"
#include "tests/support/WindowSession.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"

namespace {

using namespace programrun;

constexpr SmallInt kFileMenu = 15001, kNewEmployeeItem = 1, kQuitItem = 20;
constexpr SmallInt kEditMenu = 15002, kUndoItem = 1, kCutItem = 3, kCopyItem = 4, kPasteItem = 5, kClearItem = 6;
constexpr SmallInt kNameItem = 20, kStreetItem = 21;  // the Employees tab's name and street address
constexpr SmallInt kCompanyTab = 1, kHRTab = 2, kEmployeesTab = 3, kPayrollItemsTab = 4, kProcessPayrollTab = 5,
                  kLiabilitiesTab = 7;
constexpr SmallInt kHRSectionPopup = 9, kPTOSection = 3;  // the HR tab's section pop-up
constexpr SmallInt kBankInfoIcon = 1100;
constexpr SmallInt kStateRowPitch = 13;  // the state box's rows

class TextFieldsSession : public ProgramRun {
protected:
    static std::string Item(SmallInt item) { return utilities::DialogItemString(EZDialog(), item).utf8(); }
    // Cell part (1 state, 2 and 3 the IDs) of row (from 1) of the Company
    // tab's state box opened as a click in it does.
    static void OpenStateCell(SmallInt part, SmallInt row) {
        const Rect column = GLOBALVARIABLES_G_MAINFRAMES[part + 4];
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(EZWindow());
        EDITCOMPINFO_HANDLECLICKINSTATEIDBOX(
            Point{SmallInt(GLOBALVARIABLES_G_MAINFRAMES[6].top + (row - 1) * kStateRowPitch + 6),
                  SmallInt((column.left + column.right) / 2)},
            false, part);
        SetPort(saved);
    }
    static std::string Clipboard() { return platform::ScrapBytes(kScrapFlavorTypeText); }
    // The Edit menu's Cut, Copy, Paste and Clear as the menu bar offers them
    // (E enabled, D dimmed), set as a click in the menu bar sets them.
    static std::string EditItems() {
        MAINLOOPS_NEWCHECKMENUS();
        std::string states;
        for (SmallInt item : {kCutItem, kCopyItem, kPasteItem, kClearItem})
            states += IsMenuItemEnabled(GetMenuHandle(kEditMenu), item) ? 'E' : 'D';
        return states;
    }
    // Whether the main window shows row of the employee list highlighted: the
    // end of its cell, past the text, is not white.
    static bool Highlighted(SmallInt row) {
        Rect r{};
        LRect(&r, Cell{row, 0}, GLOBALVARIABLES_EZEMPLIST);
        const RGBColor c = platform::PortPixel(GetWindowPort(EZWindow()), SmallInt(r.right - 3),
                                               SmallInt((r.top + r.bottom) / 2));
        return c.red < 0xF000 || c.green < 0xF000 || c.blue < 0xF000;
    }
    static std::string StateOfRow(SmallInt index, SmallInt part) {
        Str255 state, id1, id2;
        EDITCOMPINFO_RETURNSTATEFROMINDEX(index, state, id1, id2);
        return (part == 1 ? state : part == 2 ? id1 : id2).utf8();
    }
};

TEST_F(TextFieldsSession, TheStateCellsTakeTheTypingAndTabWhileTheCompanyNameGetsNone) {
    FirstStart();
    SmallInt blank = 0;
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(kCompanyTab)); },
        [&] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeCompany);
            ASSERT_EQ(Field(1), "Sample Company");
            // The first row of the box.
            blank = 1;
            ASSERT_NE(EDITCOMPINFO_RETURNSTATEHNDLFROMINDEX(blank), nullptr);
            // The cell opened as a click in it opens it (the live test clicks it).
            OpenStateCell(1, blank);
            user.type("IL").key("tab").type("12345678");
        },
        [&] {
            EXPECT_EQ(TheTabData().activeText, nullptr) << "the company name is no longer the active field";
            EXPECT_EQ(Field(1), "Sample Company");
            EXPECT_EQ(EDITCOMPINFO_G_CURRENTSTATEPART, 2);
            EXPECT_EQ(StateOfRow(blank, 1), "IL");
            // The open cell is the field the edit commands work on.
            user.key("cmd-a").menu(kEditMenu, kCopyItem);
        },
        [&] {
            EXPECT_EQ(Clipboard(), "12345678");
            // Tab past the last cell: the ID is kept and the tab's first field has the caret.
            user.key("tab").type("99").key("tab");
        },
        [&] {
            EXPECT_EQ(StateOfRow(blank, 2), "12345678");
            EXPECT_EQ(StateOfRow(blank, 3), "99");
            EXPECT_EQ(EDITCOMPINFO_G_CURRENTSTATEEDIT, nullptr);
            ASSERT_NE(TheTabData().activeText, nullptr);
            EXPECT_EQ(TheTabData().activeText, (**TheTabData().firstText).te);
            EXPECT_EQ(Field(1), "Sample Company");
            // A click into the name field closes a cell opened again, keeping its text.
            OpenStateCell(2, blank);
            user.type("5");
        },
        [&] {
            const TEHandle name = (**TheTabData().firstText).te;
            user.clickAt(GlobalCentre(EZWindow(), (**name).viewRect)).type("Acme");
        },
        [&] {
            EXPECT_EQ(StateOfRow(blank, 2), "5");
            EXPECT_EQ(EDITCOMPINFO_G_CURRENTSTATEEDIT, nullptr);
            EXPECT_EQ(Field(1), "Acme") << "a click into the field selects its text";
            user.menu(kFileMenu, kQuitItem);
        },
    });
    runToEnd();
}

// Shift-Tab in a state cell goes back along the row, and from its first
// cell to the tab's field before its first one (round to the last).
TEST_F(TextFieldsSession, ShiftTabInAStateCellGoesBack) {
    FirstStart();
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(kCompanyTab)); },
        [&] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeCompany);
            ASSERT_NE(EDITCOMPINFO_RETURNSTATEHNDLFROMINDEX(1), nullptr);
            OpenStateCell(3, 1);
            user.key("shift-tab");
        },
        [&] {
            EXPECT_EQ(EDITCOMPINFO_G_CURRENTSTATEPART, 2);
            user.key("shift-tab").key("shift-tab");
        },
        [&] {
            EXPECT_EQ(EDITCOMPINFO_G_CURRENTSTATEEDIT, nullptr);
            ASSERT_NE(TheTabData().activeText, nullptr);
            EXPECT_NE(TheTabData().activeText, (**TheTabData().firstText).te) << "not the first field: the last";
            user.key("tab");
        },
        [&] {
            ASSERT_NE(TheTabData().activeText, nullptr);
            EXPECT_EQ(TheTabData().activeText, (**TheTabData().firstText).te) << "Tab from the last goes round";
            user.menu(kFileMenu, kQuitItem);
        },
    });
    runToEnd();
}

// A point of the Company tab in no item, frame, field or the state box, where
// a click lands on the tab's blank background.
Point BlankPointOfTheCompanyTab() {
    Rect port{};
    GetWindowPortBounds(EZWindow(), &port);
    for (SmallInt v = SmallInt(port.bottom - 12); v > 120; v = SmallInt(v - 7)) {
        for (SmallInt h = 210; h < port.right - 30; h = SmallInt(h + 13)) {
            const Point p{v, h};
            bool taken = FindDialogItem(EZDialog(), p) >= 0;
            for (int frame = 1; frame <= 8 && !taken; ++frame) {
                Rect r = GLOBALVARIABLES_G_MAINFRAMES[frame];
                InsetRect(&r, -4, -4);
                taken = PtInRect(p, &r);
            }
            for (VOVudTextHndl f = TheTabData().firstText; f && !taken; f = (**f).next) {
                Rect r = (**(**f).te).viewRect;
                InsetRect(&r, -4, -4);
                taken = PtInRect(p, &r);
            }
            if (!taken) return GlobalOf(EZWindow(), p);
        }
    }
    ADD_FAILURE() << "no blank point on the Company tab";
    return Point{0, 0};
}

// Any click outside an open state-ID cell ends its editing, keeping its
// text: after a click on the tab's blank background the keys typed reach no
// cell (they once went on into it: "ABZZYY"), and after a click into the
// company's name they go there, the cell gone with its caret.
TEST_F(TextFieldsSession, AClickOutsideAnOpenStateCellEndsItsEditing) {
    FirstStart();
    SmallInt row = 1;
    std::string stateBefore;
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(kCompanyTab)); },
        [&] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeCompany);
            ASSERT_NE(EDITCOMPINFO_RETURNSTATEHNDLFROMINDEX(row), nullptr);
            stateBefore = StateOfRow(row, 2);
            OpenStateCell(2, row);
            user.key("cmd-a").type("AB");
        },
        [&] { user.clickAt(BlankPointOfTheCompanyTab()).type("ZZ"); },
        [&] {
            EXPECT_EQ(EDITCOMPINFO_G_CURRENTSTATEEDIT, nullptr) << "the click ended the cell's editing";
            EXPECT_EQ(StateOfRow(row, 2), "AB");
            EXPECT_EQ(Field(1), "Sample Company");
            OpenStateCell(2, row);
            user.key("end").type("C");
        },
        [&] {
            const TEHandle name = (**TheTabData().firstText).te;
            user.clickAt(GlobalCentre(EZWindow(), (**name).viewRect)).type("Acme");
        },
        [&] {
            EXPECT_EQ(EDITCOMPINFO_G_CURRENTSTATEEDIT, nullptr);
            EXPECT_EQ(StateOfRow(row, 2), "ABC");
            EXPECT_EQ(Field(1), "Acme");
            user.screenshot(testsupport::ScreensFolder("app") + "/company-tab-state-cell-closed.png");
            user.menu(kFileMenu, kQuitItem);
        },
    });
    runToEnd();
}

TEST_F(TextFieldsSession, TheBanksAddressTakesReturnAsALineBreakAndEnterIsOK) {
    FirstStart();
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(kCompanyTab)); },
        [&] {
            user.clickAt(GlobalCentre(EZWindow(), MYICONUTILS_GETICONLOCATION(kBankInfoIcon)));
            user.waitDialog(kBankInfoDialog).type("First Bank").key("return").type("1 Main St").key("return");
        },
        [&] {
            DialogPtr d = GetDialogFromWindow(FrontNonFloatingWindow());
            ASSERT_NE(d, nullptr);
            ASSERT_NE(d, EZDialog()) << "Return closed the dialog";
            EXPECT_EQ(platform::DialogItemTextUtf8(d, 8), "First Bank\r1 Main St\r");
            user.type("Springfield").key("enter");
        },
        [&] {
            EXPECT_EQ(GetDialogFromWindow(FrontNonFloatingWindow()), EZDialog());
            EXPECT_EQ(Str255(editcompinfo::MICRBankInfo().text102).utf8(), "First Bank\r1 Main St\rSpringfield");
            EXPECT_EQ(Field(1), "Sample Company");
            user.menu(kFileMenu, kQuitItem);
        },
    });
    runToEnd();
}

TEST_F(TextFieldsSession, ANewEmployeeStartsInTheNameAndAClickIntoAFieldSelectsItsText) {
    FirstStart();
    Steps({
        [&] { user.menu(kFileMenu, kNewEmployeeItem); },
        [&] {
            EXPECT_EQ(GetDialogKeyboardFocusItem(EZDialog()), 20) << "the name";
            user.type("Dana Whitfield");
            user.clickItem(40).type("22.00");  // the pay rate, which showed "0.00"
        },
        [&] {
            EXPECT_EQ(Item(20), "Dana Whitfield");
            EXPECT_EQ(Item(40), "22.00");
            user.menu(kFileMenu, kQuitItem);
            user.waitAlert().alertButton(2);  // the new employee: not saved
        },
    });
    runToEnd();
}

// The Employees tab's fields are the window's own text items: the Edit
// menu offers Cut, Copy and Clear while one has a selection (Paste while the
// clipboard holds text), and its commands work on the field with the caret.
TEST_F(TextFieldsSession, TheEditMenuWorksOnTheEmployeesTabsFields) {
    FirstStart();
    Steps({
        [&] { user.menu(kFileMenu, kNewEmployeeItem); },
        [&] {
            ASSERT_EQ(GetDialogKeyboardFocusItem(EZDialog()), kNameItem);
            ZeroScrap();
            user.type("Dana Whitfield");
        },
        [&] {
            EXPECT_EQ(EditItems(), "DDDD") << "a caret, no selection, an empty clipboard";
            user.key("cmd-a");
        },
        [&] {
            EXPECT_EQ(EditItems(), "EEDE") << "the name selected";
            user.menu(kEditMenu, kCopyItem).clickItem(kStreetItem).menu(kEditMenu, kPasteItem);
        },
        [&] {
            EXPECT_EQ(Clipboard(), "Dana Whitfield");
            EXPECT_EQ(Item(kStreetItem), "Dana Whitfield");
            EXPECT_EQ(Item(kNameItem), "Dana Whitfield");
            EXPECT_EQ(EditItems(), "DDED") << "the caret after the text pasted";
            user.key("cmd-a").menu(kEditMenu, kClearItem);
        },
        [&] {
            EXPECT_EQ(Item(kStreetItem), "");
            user.clickItem(kNameItem).menu(kEditMenu, kCutItem);
        },
        [&] {
            EXPECT_EQ(Item(kNameItem), "");
            EXPECT_EQ(Clipboard(), "Dana Whitfield");
            user.menu(kEditMenu, kPasteItem);
        },
        [&] {
            EXPECT_EQ(Item(kNameItem), "Dana Whitfield");
            EXPECT_TRUE(TheTabData().changed);
            user.menu(kFileMenu, kQuitItem);
            user.waitAlert().alertButton(2);  // the new employee: not saved
        },
    });
    runToEnd();
}

// Escape in a field of the Employees tab types nothing and changes nothing:
// choosing another employee asks no question. The Pay History tab opened for
// the employee loaded highlights his row of the list.
TEST_F(TextFieldsSession, EscapeChangesNothingAndPayHistoryHighlightsTheLoadedEmployee) {
    FirstStart();
    SmallInt carter = -1;
    std::size_t alerts = 0;
    Steps({
        [&] {
            carter = RowOf("Carter, James");
            ASSERT_GT(carter, 0);
            clickRow(carter);
        },
        [&] {
            ASSERT_EQ(Item(kNameItem), "James Carter");
            alerts = platform::ShownAlerts().size();
            user.clickItem(kStreetItem).key("escape").key("left").key("home");
        },
        [&] {
            EXPECT_FALSE(TheTabData().changed) << "keys that type nothing change nothing";
            clickRow(RowOf("Shah, Priya"));
        },
        [&] {
            EXPECT_EQ(platform::ShownAlerts().size(), alerts) << "no question about changes";
            EXPECT_EQ(Item(kNameItem), "Priya Shah");
            MYICONUTILS_ENABLEICON(1003);
            user.clickAt(GlobalCentre(EZWindow(), MYICONUTILS_GETICONLOCATION(1003)));
        },
        [&] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModePayHistory);
            Cell cell{0, 0};
            ASSERT_TRUE(LGetSelect(true, &cell, GLOBALVARIABLES_EZEMPLIST));
            EXPECT_EQ(platform::ListCellText(GLOBALVARIABLES_EZEMPLIST, cell), "Shah, Priya");
            EXPECT_EQ(TheTabData().title, Str255("Shah, Priya"));
            EXPECT_TRUE(Highlighted(RowOf("Shah, Priya")));
            // Another row clicked: its checks are loaded and the list, which
            // draws nothing by itself on this tab, shows the highlight on it.
            clickRow(RowOf("Carter, James"));
        },
        [&] {
            EXPECT_EQ(TheTabData().title, Str255("Carter, James"));
            EXPECT_TRUE(Highlighted(RowOf("Carter, James"))) << "the row of the checks loaded is highlighted";
            EXPECT_FALSE(Highlighted(RowOf("Shah, Priya"))) << "the row left is no longer highlighted";
            user.screenshot(testsupport::ScreensFolder("app") + "/pay-history-highlight.png");
            user.clickItem(17);
        },
        [&] { user.menu(kFileMenu, kQuitItem); },
    });
    runToEnd();
}

// The cell of the check grid that has the caret: the line (or row code), the
// right edge of the field and the extra row it is in.
struct GridCaret {
    void* line = nullptr;
    SmallInt right = 0;
    bool extra1 = false, extra2 = false;
    bool operator==(const GridCaret&) const = default;
};
GridCaret CaretOfTheGrid() {
    const VOVudDLogRec& tab = TheTabData();
    if (!tab.activeText) return GridCaret{};
    return GridCaret{tab.focusedLine, (**tab.activeText).viewRect.right, tab.extraRow1, tab.extraRow2};
}
std::ostream& operator<<(std::ostream& out, const GridCaret& c) {
    return out << c.line << " right " << c.right << (c.extra1 ? " extra 1" : "") << (c.extra2 ? " extra 2" : "");
}

// On the Process Payroll tab Shift-Tab goes back through the check's cells
// the way Tab came, and from the first cell round to the last line's last
// cell, from which Tab comes back to the first.
TEST_F(TextFieldsSession, ShiftTabGoesBackThroughTheCheckGrid) {
    FirstStart();
    constexpr int kSteps = 5;
    std::vector<GridCaret> forward, backward;
    GridCaret first;
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(kProcessPayrollTab)); },
        [&] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeProcessPayroll);
            clickRow(RowOf("Carter, James"));
        },
        [&] {
            YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD;
            ASSERT_NE(line, nullptr);
            ASSERT_NE((**line).next, nullptr);
            // The first line's first cell, where Tab goes round to: its hours
            // when it is paid by the hour, else its rate.
            const SmallInt kind = (**line).rec.kind;
            SmallInt h = 330;
            if (kind == 2 || kind == 3)
                h = 500;
            else if (BITCHECKER_INCISPERSOMETHING((**line).itemTypeWord))
                h = 420;
            user.clickAt(GlobalOf(EZWindow(), Point{181, h}));
        },
        [&] {
            first = CaretOfTheGrid();
            ASSERT_EQ(first.line, GLOBALVARIABLES_FIRSTYTD);
            for (int k = 0; k < kSteps; ++k)
                user.key("tab").then([&] { forward.push_back(CaretOfTheGrid()); });
        },
        [&] {
            for (int k = 0; k < kSteps; ++k)
                user.key("shift-tab").then([&] { backward.push_back(CaretOfTheGrid()); });
        },
        [&] {
            ASSERT_EQ(backward.size(), std::size_t(kSteps));
            // Back through the cells Tab went through, to the first.
            std::vector<GridCaret> expected(forward.rbegin() + 1, forward.rend());
            expected.push_back(first);
            EXPECT_EQ(backward, expected);
            user.key("shift-tab");
        },
        [&] {
            YTDRecInMemHndl last = GLOBALVARIABLES_FIRSTYTD;
            while ((**last).next) last = (**last).next;
            const GridCaret end = CaretOfTheGrid();
            EXPECT_EQ(end.line, static_cast<void*>(last)) << "from the first cell round to the last line";
            const SmallInt kind = (**last).rec.kind;
            EXPECT_GT(end.right, kind == 2 || kind == 3 ? 455 : 385) << "in its last column";
            user.key("tab");
        },
        [&] {
            EXPECT_EQ(CaretOfTheGrid(), first) << "Tab from there comes back to the first cell";
            user.screenshot(testsupport::ScreensFolder("app") + "/check-grid-shift-tab.png");
            user.menu(kFileMenu, kQuitItem);
        },
    });
    runToEnd();
}

// A check cell of the Process Payroll tab undoes typing as the payroll
// wizard's cells do: Edit > Undo is offered once something was typed, and
// the menu item and Command-Z both put back what the cell held.
TEST_F(TextFieldsSession, TheCheckCellsUndoTyping) {
    FirstStart();
    std::string before;
    const auto text = [] {
        TEHandle te = TheTabData().activeText;
        return te ? std::string(*(**te).hText, std::size_t((**te).teLength)) : std::string("(no field)");
    };
    const auto undoOffered = [] {
        MAINLOOPS_NEWCHECKMENUS();
        return IsMenuItemEnabled(GetMenuHandle(kEditMenu), kUndoItem);
    };
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(kProcessPayrollTab)); },
        [&] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeProcessPayroll);
            clickRow(RowOf("Lopez, Maria"));
        },
        [&] { user.clickAt(GlobalOf(EZWindow(), Point{181, 330})); },
        [&] {
            ASSERT_NE(TheTabData().activeText, nullptr);
            before = text();
            EXPECT_FALSE(undoOffered()) << "nothing typed yet";
            user.type("12");
        },
        [&] {
            EXPECT_EQ(text(), "12");
            EXPECT_TRUE(undoOffered());
            user.menu(kEditMenu, kUndoItem);
        },
        [&] {
            EXPECT_EQ(text(), before);
            user.type("7");
        },
        [&] {
            ASSERT_EQ(text(), "7");
            user.key("cmd-z");
        },
        [&] {
            EXPECT_EQ(text(), before);
            user.menu(kFileMenu, kQuitItem);
            user.parse("if alert\nalert button 2\nend\n");
        },
    });
    runToEnd();
}

// On the tabs whose fields are the window's dialog items (HR, Employees) and
// on those that keep their own (Company, Liabilities) Shift-Tab goes back
// through the fields Tab went through.
TEST_F(TextFieldsSession, ShiftTabGoesBackAmongTheFieldsOfTheTabs) {
    FirstStart();
    struct Visit {
        SmallInt tab;
        SmallInt mode;
    };
    static const std::vector<Visit> visits = {{kCompanyTab, kModeCompany},
                                              {kHRTab, kModeHR},
                                              {kLiabilitiesTab, kModeLiabilities},
                                              {kEmployeesTab, kModeEmployees}};
    // The field with the caret: the tab's own active field, or the window's
    // text item with the keyboard focus.
    using Focus = std::pair<TEHandle, DialogItemIndex>;
    auto focus = [] {
        TEHandle own = TheTabData().activeText;
        return Focus{own && (**own).active ? own : nullptr, GetDialogKeyboardFocusItem(EZDialog())};
    };
    std::vector<Focus> starts(visits.size());
    std::vector<std::function<void()>> steps;
    for (std::size_t i = 0; i < visits.size(); ++i) {
        const Visit v = visits[i];
        steps.push_back([this, v] { user.clickAt(ToolbarTabPoint(v.tab)); });
        if (v.mode == kModeHR) {
            // An employee's Paid Time Off section.
            steps.push_back([this] { clickRow(RowOf("Carter, James")); });
            steps.push_back([this] { user.popup(kHRSectionPopup, kPTOSection); });
        }
        steps.push_back([this, v] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, v.mode);
            if (v.mode == kModeEmployees)
                user.clickItem(kNameItem);
            else if (VOVudTextHndl first = TheTabData().firstText)
                user.clickAt(GlobalCentre(EZWindow(), (**(**first).te).viewRect));
            else
                user.key("tab");
        });
        steps.push_back([this, &starts, i, focus] {
            starts[i] = focus();
            ASSERT_TRUE(starts[i].first || starts[i].second > 0) << "a field has the caret on tab " << visits[i].tab;
            user.key("tab").key("tab");
        });
        steps.push_back([this, &starts, i, focus] {
            EXPECT_NE(focus(), starts[i]) << "Tab moved on, tab " << visits[i].tab;
            user.key("shift-tab").key("shift-tab");
        });
        steps.push_back([&starts, i, focus] {
            EXPECT_EQ(focus(), starts[i]) << "back where Tab started, tab " << visits[i].tab;
        });
    }
    steps.push_back([this] { user.menu(kFileMenu, kQuitItem); });
    Steps(steps);
    runToEnd();
}

// The characters a stored text keeps.
template <class Text>
struct RoomOf;
template <std::size_t N>
struct RoomOf<PStr<N>> {
    static constexpr std::size_t value = N;
};
template <class Text>
constexpr std::size_t Room = RoomOf<Text>::value;

// The census of the windows' text fields against the records they are
// stored in: each field takes, typed or pasted, no more than its record
// field keeps (the rest is left out with a beep), so that what is shown is
// what is saved.
TEST_F(TextFieldsSession, EveryTextFieldTakesNoMoreThanItsRecordKeeps) {
    FirstStart();
    struct EmployeeField {
        SmallInt item;
        std::size_t room;
    };
    static const EmployeeField employeeFields[] = {
        {kNameItem, Room<decltype(NewRecord::name)>}, {kStreetItem, Room<decltype(NewRecord::street)>},
        {22, Room<decltype(NewRecord::city)>},        {23, Room<decltype(NewRecord::state)>},
        {24, Room<decltype(NewRecord::zip)>},         {25, Room<decltype(NewRecord::phone)>},
        {26, Room<decltype(NewRecord::ssn)>},
    };
    // The Company tab's fields 1-13 (in the tab's order) and its state-ID cells.
    static const std::size_t companyFields[] = {
        Room<decltype(NewCompRec::name)>,  Room<decltype(NewCompRec::phone)>,
        Room<decltype(NewCompRec::name2)>, Room<decltype(version10CompInfoRec::contact)>,
        Room<decltype(NewCompRec::address)>, Room<decltype(version10CompInfoRec::fax)>,
        Room<decltype(version10CompInfoRec::address2)>, Room<decltype(version10CompInfoRec::email)>,
        Room<decltype(NewCompRec::city)>,  Room<decltype(NewCompRec::state)>,
        Room<decltype(NewCompRec::zip)>,   Room<decltype(NewCompRec::ein)>,
        Room<decltype(version10CompInfoRec::field13)>,
    };
    static const std::size_t stateCells[] = {Room<decltype(NewStateIDRec::state)>,
                                             Room<decltype(NewStateIDRec::firstID)>,
                                             Room<decltype(NewStateIDRec::secondID)>};
    const std::string longStreet(97, 'S');
    int beeps = 0;
    std::vector<std::function<void()>> steps;
    steps.push_back([&] { clickRow(RowOf("Lopez, Maria")); });
    for (const EmployeeField& f : employeeFields) {
        steps.push_back([this, f, &beeps] {
            beeps = platform::BeepCount();
            user.clickItem(f.item).key("cmd-a").type(std::string(f.room + 3, '7'));
        });
        steps.push_back([f, &beeps] {
            EXPECT_EQ(Item(f.item), std::string(f.room, '7')) << "Employees tab item " << f.item;
            EXPECT_GT(platform::BeepCount(), beeps) << "the keys left out are told, item " << f.item;
        });
    }
    steps.push_back([&] {
        // A paste longer than the street address keeps its first 50
        // characters, and Command-S saves what the field shows.
        ZeroScrap();
        PutScrap(long(longStreet.size()), kScrapFlavorTypeText, longStreet.data());
        user.clickItem(kStreetItem).key("cmd-a").menu(kEditMenu, kPasteItem);
    });
    steps.push_back([&] {
        const std::string shown = Item(kStreetItem);
        EXPECT_EQ(shown, longStreet.substr(0, Room<decltype(NewRecord::street)>));
        // Fields the save checks back to what passes, the name as it was.
        user.clickItem(kNameItem).key("cmd-a").type("Maria Lopez");
        user.clickItem(23).key("cmd-a").type("IL");
        user.clickItem(24).key("cmd-a").type("60601");
        user.clickItem(26).key("cmd-a").type("123456789");
        user.key("cmd-s");
        user.waitAlert().alertButton(1);  // the employee file written
    });
    steps.push_back([&] {
        const NewRecord& rec = **TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK);
        EXPECT_EQ(std::string(rec.street.bytes()), Item(kStreetItem)) << "what is shown is what is stored";
        user.clickAt(ToolbarTabPoint(kCompanyTab));
    });
    std::vector<std::string> companyTexts(std::size(companyFields));
    for (std::size_t n = 0; n < std::size(companyFields); ++n) {
        const std::size_t room = companyFields[n];
        steps.push_back([this, n, room, &companyTexts] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeCompany);
            TEHandle te = (**UTILITIES_RETURNEZTFIELD(TheTabData().firstText, SmallInt(n + 1))).te;
            companyTexts[n] = platform::TEText(te);
            user.clickAt(GlobalCentre(EZWindow(), (**te).viewRect)).key("cmd-a").type(std::string(room + 3, '7'));
        });
        steps.push_back([n, room, &companyTexts] {
            EXPECT_EQ(Field(SmallInt(n + 1)).size(), room) << "Company tab field " << n + 1;
            // The company is left as it was.
            TEHandle te = (**UTILITIES_RETURNEZTFIELD(TheTabData().firstText, SmallInt(n + 1))).te;
            TESetText(companyTexts[n].data(), long(companyTexts[n].size()), te);
        });
    }
    for (SmallInt part = 1; part <= 3; ++part) {
        const std::size_t room = stateCells[part - 1];
        steps.push_back([this, part, room] {
            OpenStateCell(part, 1);
            user.key("cmd-a").type(std::string(room + 3, 'A'));
        });
        steps.push_back([this, part, room] {
            ASSERT_NE(EDITCOMPINFO_G_CURRENTSTATEEDIT, nullptr);
            EXPECT_EQ(std::size_t((**EDITCOMPINFO_G_CURRENTSTATEEDIT).teLength), room) << "state cell " << part;
            // The row is left as it was.
            user.key("cmd-a").type(part == 1 ? "IL" : "");
        });
    }
    steps.push_back([this] { user.menu(kFileMenu, kQuitItem); });
    Steps(steps);
    runToEnd();
}

// A state cell takes a state's code or nothing: "XX" is refused where it is
// typed, with the State field's message, the cell staying open with it, and
// Command-S says nothing of success while it is there; a code typed in its
// place is kept across a switch of tabs.
TEST_F(TextFieldsSession, AStateCellRefusesWhatIsNoStatesCode) {
    FirstStart();
    SmallInt blank = 0;
    std::size_t alerts = 0;
    const std::string refused =
        "The state \"XX\" is not a two-letter state code.  Please type the state's code such as IL, or leave it empty.";
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(kCompanyTab)); },
        [&] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeCompany);
            blank = EDITCOMPINFO_COUNTVALIDSTATES();  // the blank row at the end
            ASSERT_EQ(StateOfRow(blank, 1), "");
            OpenStateCell(1, blank);
            alerts = platform::ShownAlerts().size();
            user.type("XX").key("tab");
            user.waitAlert().alertButton(1);
        },
        [&] {
            EXPECT_EQ(testsupport::AlertTextsSince(alerts), std::vector<std::string>{refused});
            EXPECT_EQ(EDITCOMPINFO_G_CURRENTSTATEPART, 1) << "the cell stays open";
            ASSERT_NE(EDITCOMPINFO_G_CURRENTSTATEEDIT, nullptr);
            EXPECT_EQ(StateOfRow(blank, 1), "") << "nothing stored";
            alerts = platform::ShownAlerts().size();
            user.key("cmd-s");
            user.waitAlert().alertButton(1);
        },
        [&] {
            EXPECT_EQ(testsupport::AlertTextsSince(alerts), std::vector<std::string>{refused}) << "no success";
            user.key("cmd-a").type("WI").key("tab").type("1234567").key("tab").key("tab");
        },
        [&] {
            EXPECT_EQ(StateOfRow(blank, 1), "WI");
            alerts = platform::ShownAlerts().size();
            user.key("cmd-s");
            user.waitAlert().alertButton(1);
        },
        [&] {
            EXPECT_EQ(testsupport::AlertTextsSince(alerts), std::vector<std::string>{"Company information updated!"});
            user.clickAt(ToolbarTabPoint(kHRTab));
        },
        [&] { user.clickAt(ToolbarTabPoint(kCompanyTab)); },
        [&] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeCompany);
            bool kept = false;
            for (SmallInt row = 1; row <= EDITCOMPINFO_COUNTVALIDSTATES(); ++row)
                kept = kept || (StateOfRow(row, 1) == "WI" && StateOfRow(row, 2) == "1234567");
            EXPECT_TRUE(kept) << "the row is kept";
            user.menu(kFileMenu, kQuitItem);
        },
    });
    runToEnd();
}

// Command-Q on the Payroll Items tab quits, as on every other tab.
TEST_F(TextFieldsSession, OnThePayrollItemsTabCommandKeysReachTheMenus) {
    FirstStart();
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(kPayrollItemsTab)); },
        [&] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModePayrollItems);
            user.key("cmd-q");
        },
    });
    runToEnd();
}

}  // namespace
