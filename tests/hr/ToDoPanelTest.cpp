// The floating to-do panel in the sample company's folders: the filter by
// mode, tab and employee; notes written, rewritten and deleted in "PNotes";
// the note dialog's refusals; the done mark toggled by a click; the panel's
// place and height kept in "Pay Defaults"; the panel pictured.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hr/ToDoPanel.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Screens.h"
#include "tests/support/WindowSession.h"

namespace {

using platform::ScriptedUser;

LongInt AreaBit(SmallInt bit) { return LongInt(1) << bit; }

class ToDoPanel : public payruntest::SampleCompanyFolders {
protected:
    void SetUp() override {
        SampleCompanyFolders::SetUp();
        if (HasFatalFailure()) return;
        platform::SetClockForTesting(platform::MacSeconds(2026, 12, 12, 9, 0, 0));
        GLOBALVARIABLES_G_CURRENTMODE = 1;
        GLOBALVARIABLES_G_CURRENTFILENAME = PStr<32>("Carter, James");
        TODOLIST_INITIALIZETODOLIST();
        ASSERT_NE(GLOBALVARIABLES_G_TODOLISTHANDLE, nullptr);
        ASSERT_NE(Panel().dialog, nullptr);
    }
    void TearDown() override {
        TODOLIST_KILLTODOLIST();
        SampleCompanyFolders::TearDown();
    }
    static ToDoListRec& Panel() { return *GLOBALVARIABLES_G_TODOLISTHANDLE; }
    static WindowPtr Window() { return GetDialogWindow(Panel().dialog); }

    static ToDoListDataRec Note(const std::string& text, LongWord due, LongInt flags) {
        ToDoListDataRec n{};
        n.text = PStr<50>(text);
        n.dueDate = due;
        n.flags = flags;
        n.colour = RGBColor{256, 256, 256};
        return n;
    }
    static LongInt Add(const std::string& text, LongWord due, LongInt flags, const char* employee = "") {
        ToDoListDataRec n = Note(text, due, flags);
        n.employee = PStr<32>(employee);
        EXPECT_EQ(TODOLIST_UPDATETODOLISTITEM(0, n), noErr);
        return n.id;
    }
    static std::vector<std::string> Shown() {
        std::vector<std::string> out;
        for (const ToDoListDataRec& n : Panel().notes) out.push_back(n.text.utf8());
        return out;
    }
    // A point of the panel (local; the panel is the front window) on the screen.
    static Point Global(Point local) { return testsupport::GlobalPoint(local); }
    static Rect ItemBox(DialogItemIndex item) { return platform::DialogItemRect(Panel().dialog, item); }
    // Runs the program's side of the panel until the script is done: clicks
    // in the panel go to its handler, its updates to its drawing.
    void Pump() {
        ScriptedUser& user = ScriptedUser::Get();
        for (;;) {
            EventRecord e{};
            if (user.finished() && !EventAvail(everyEvent, &e)) break;
            if (!WaitNextEvent(everyEvent, &e, 0, nullptr)) continue;
            if (e.what == updateEvt && reinterpret_cast<WindowPtr>(e.message) == Window()) TODOLIST_UPDATETODOLIST();
            if (e.what == mouseDown) {
                WindowPtr w = nullptr;
                FindWindow(e.where, &w);
                if (w == Window()) TODOLIST_HANDLETODOLIST(e);
            }
        }
    }
    std::string NotesBytes() const {
        return readFile(
            std::filesystem::relative(platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[18]) + "/PNotes", home()).string());
    }
};

// The filter: mode, the main window's tab, the employee and the due date.
TEST_F(ToDoPanel, FilterByModeTabEmployeeAndDate) {
    const LongWord today = LongWord(platform::MacSeconds(2026, 12, 12, 23, 59, 59));
    const LongWord tomorrow = LongWord(platform::MacSeconds(2026, 12, 13, 1, 1, 1));
    const LongWord yesterday = LongWord(platform::MacSeconds(2026, 12, 11, 1, 1, 1));
    const LongInt done = AreaBit(kToDoNoteDone), own = AreaBit(kToDoNoteOwnEmployee);
    struct Case {
        const char* what;
        SmallInt mode, tab;
        LongWord due;
        LongInt flags;
        const char* employee;
        bool shown;
    };
    const Case cases[] = {
        {"all shows everything", kToDoModeAll, 5, tomorrow, done | own | AreaBit(3), "Shah, Priya", true},
        {"due today at 23:59:59 on its tab", kToDoModeDue, 1, today, AreaBit(1), "", true},
        {"due today upcoming too", kToDoModeUpcoming, 1, today, AreaBit(1), "", true},
        {"overdue", kToDoModeDue, 1, yesterday, AreaBit(1), "", true},
        {"overdue is not upcoming", kToDoModeUpcoming, 1, yesterday, AreaBit(1), "", false},
        {"tomorrow is not due", kToDoModeDue, 1, tomorrow, AreaBit(1), "", false},
        {"tomorrow is upcoming", kToDoModeUpcoming, 1, tomorrow, AreaBit(1), "", true},
        {"other tab", kToDoModeDue, 2, today, AreaBit(1), "", false},
        {"Company tab is area 5", kToDoModeDue, 7, today, AreaBit(5), "", true},
        {"Liabilities tab is area 6", kToDoModeDue, 8, today, AreaBit(6), "", true},
        {"no date shows on every tab", kToDoModeDue, 5, 0, AreaBit(1), "", true},
        {"no date, another employee's", kToDoModeDue, 5, 0, AreaBit(1) | own, "Shah, Priya", false},
        {"no date, this employee's", kToDoModeDue, 5, 0, AreaBit(1) | own, "CARTER, JAMES", true},
        {"no date is never upcoming", kToDoModeUpcoming, 1, 0, AreaBit(1), "", false},
        {"done is not due", kToDoModeDue, 1, today, AreaBit(1) | done, "", false},
        {"done", kToDoModeDone, 1, tomorrow, AreaBit(1) | done, "", true},
        {"open is not done", kToDoModeDone, 1, tomorrow, AreaBit(1), "", false},
    };
    for (const Case& c : cases) {
        Panel().mode = c.mode;
        GLOBALVARIABLES_G_CURRENTMODE = c.tab;
        ToDoListDataRec n = Note("x", c.due, c.flags);
        n.employee = PStr<32>(c.employee);
        EXPECT_EQ(TODOLIST_INCLUDETHISTODOITEM(n), c.shown) << c.what;
    }
}

// Notes get ids one above the largest; a rewrite keeps the place; after the
// first of three is deleted the other two are found at their new places.
TEST_F(ToDoPanel, NotesWrittenRewrittenAndDeleted) {
    Panel().mode = kToDoModeAll;
    EXPECT_EQ(Add("Call the bank", 0, AreaBit(1)), 1);
    EXPECT_EQ(Add("Order checks", 0, AreaBit(2)), 2);
    EXPECT_EQ(Add("File the 941", 0, AreaBit(6)), 3);
    FInfo info{};
    ASSERT_EQ(HGetFInfo(0, GLOBALVARIABLES_ALTVREFS[18], Str255("PNotes"), &info), noErr);
    EXPECT_EQ(info.fdType, FourCC("pref"));
    EXPECT_EQ(info.fdCreator, FourCC("DivA"));
    EXPECT_EQ(NotesBytes().size(), 3u * 112u);

    ToDoListDataRec changed = Note("Order more checks", 0, AreaBit(2));
    EXPECT_EQ(TODOLIST_UPDATETODOLISTITEM(2, changed), noErr);
    EXPECT_EQ(changed.position, 112);
    ToDoListDataRec missing = Note("Nobody", 0, AreaBit(2));
    EXPECT_EQ(TODOLIST_UPDATETODOLISTITEM(9, missing), fnfErr);
    LoadCurrentToDoList();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Call the bank", "Order more checks", "File the 941"}));

    // Declined: nothing goes; accepted: the first goes.
    Panel().selected = 1;
    ScriptedUser::Get().alertButton(2);
    EXPECT_FALSE(TODOLIST_DELETETODOLISTITEM());
    EXPECT_EQ(NotesBytes().size(), 3u * 112u);
    Panel().selected = 1;
    ScriptedUser::Get().alertButton(1);
    EXPECT_TRUE(TODOLIST_DELETETODOLISTITEM());
    EXPECT_TRUE(ScriptedUser::Get().finished());
    ASSERT_EQ(Shown(), (std::vector<std::string>{"Order more checks", "File the 941"}));
    EXPECT_EQ(Panel().notes[0].position, 0);
    EXPECT_EQ(Panel().notes[1].position, 112);
    Panel().selected = 2;
    ToDoListDataRec read{};
    ASSERT_TRUE(TODOLIST_LOADTODOLISTENTRY(read));
    EXPECT_EQ(read.id, 3);
    EXPECT_EQ(read.text, PStr<50>("File the 941"));
    EXPECT_EQ(Add("Fourth", 0, AreaBit(1)), 4) << "ids keep growing past the largest";
}

// The note dialog refuses an empty text and a note without an area, then
// writes the note; editing rewrites it in place.
TEST_F(ToDoPanel, NoteDialogRefusesAndWrites) {
    const std::size_t shown = platform::ShownAlerts().size();
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(kToDoNoteDialog)
        .clickItem(1)
        .alertButton(1)
        .type("Send the W-2s")
        .clickItem(1)
        .alertButton(1)
        .popup(9, 1)
        .popup(9, 5)
        .popup(9, 1)
        .clickItem(6)
        .type("1/31/27")
        .clickItem(10)
        .screenshot(testsupport::ScreensFolder("hr") + "/todo-note.png")
        .clickItem(1);
    TODOLIST_HANDLETODOLISTEDIT(true);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(testsupport::AlertTextsSince(shown),
              (std::vector<std::string>{"You can't leave the description field blank.",
                                        "Please select an area of the program from the popup menu."}));
    Panel().mode = kToDoModeAll;
    LoadCurrentToDoList();
    ASSERT_EQ(Panel().notes.size(), 1u);
    const ToDoListDataRec n = Panel().notes[0];
    EXPECT_EQ(n.id, 1);
    EXPECT_EQ(n.text, PStr<50>("Send the W-2s"));
    EXPECT_EQ(n.flags, AreaBit(5) | AreaBit(kToDoNoteOwnEmployee)) << "area 1 chosen twice is off again";
    EXPECT_EQ(n.employee, PStr<32>("Carter, James"));
    EXPECT_EQ(n.dueDate, LongWord(platform::MacSeconds(2027, 1, 31, 1, 1, 1)));

    // Edited: the text changes, a date that is none means no due date.
    Panel().selected = 1;
    user.waitDialog(kToDoNoteDialog).type("Send the W-2s and W-3").clickItem(6).type("13/45/27").clickItem(1);
    TODOLIST_HANDLETODOLISTEDIT(false);
    EXPECT_TRUE(user.finished());
    LoadCurrentToDoList();
    ASSERT_EQ(Panel().notes.size(), 1u);
    EXPECT_EQ(Panel().notes[0].text, PStr<50>("Send the W-2s and W-3"));
    EXPECT_EQ(Panel().notes[0].dueDate, 0u);
    EXPECT_EQ(NotesBytes().size(), 112u);
}

// A click left of a note's text marks it done in the file and keeps the
// selection; a click on the text selects it; below the notes nothing is selected.
TEST_F(ToDoPanel, ClicksMarkDoneAndSelect) {
    Add("Call the bank", 0, AreaBit(1));
    Add("Order checks", 0, AreaBit(1));
    Panel().mode = kToDoModeAll;
    TODOLIST_OPENTODOLIST();
    ASSERT_TRUE(Panel().shown);
    const Rect list = ItemBox(2);
    ScriptedUser& user = ScriptedUser::Get();
    user.clickAt(Global(Point{SmallInt(list.top + 16), SmallInt(list.left + 60)}));
    Pump();
    EXPECT_EQ(Panel().selected, 2);
    user.clickAt(Global(Point{SmallInt(list.top + 5), SmallInt(list.left + 5)}));
    Pump();
    EXPECT_EQ(Panel().selected, 2);
    EXPECT_TRUE((Panel().notes[0].flags >> kToDoNoteDone) & 1);
    LoadCurrentToDoList();
    EXPECT_TRUE((Panel().notes[0].flags >> kToDoNoteDone) & 1) << "written to the file";
    EXPECT_FALSE((Panel().notes[1].flags >> kToDoNoteDone) & 1);
    // The mode tab: its third quarter is Done.
    Panel().selected = 1;
    const Rect tab = ItemBox(7);
    user.clickAt(Global(Point{SmallInt(tab.top + 5), SmallInt(tab.left + (tab.right - tab.left) * 5 / 8)}));
    Pump();
    EXPECT_EQ(Panel().mode, kToDoModeDone);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Call the bank"});
    EXPECT_EQ(Panel().selected, 0);
    user.screenshot(testsupport::ScreensFolder("hr") + "/todo-panel-done.png");
    Pump();
    user.clickAt(Global(Point{SmallInt(tab.top + 5), SmallInt(tab.right - 5)}));
    Pump();
    EXPECT_EQ(Panel().mode, kToDoModeAll);
    user.clickAt(Global(Point{SmallInt(list.top + 16), SmallInt(list.left + 60)}));
    user.screenshot(testsupport::ScreensFolder("hr") + "/todo-panel-all.png");
    Pump();
}

// With the list scrolled, a click selects the note on that line, and the
// note read for editing is that one; the collapse box folds the panel to its
// title bar and opens it again at its height.
TEST_F(ToDoPanel, ScrolledSelectionAndCollapse) {
    for (int k = 1; k <= 10; ++k) Add("Note " + std::to_string(k), 0, AreaBit(1));
    Panel().mode = kToDoModeAll;
    TODOLIST_OPENTODOLIST();
    ASSERT_EQ(Panel().notes.size(), 10u);
    ASSERT_EQ(GetControlMaximum(Panel().scroll), 10 - 80 / 11);
    SetControlValue(Panel().scroll, 3);
    const Rect list = ItemBox(2);
    ScriptedUser& user = ScriptedUser::Get();
    user.clickAt(Global(Point{SmallInt(list.top + 5), SmallInt(list.left + 60)}));
    Pump();
    EXPECT_EQ(Panel().selected, 4);
    ToDoListDataRec note{};
    ASSERT_TRUE(TODOLIST_LOADTODOLISTENTRY(note));
    EXPECT_EQ(note.text, PStr<50>("Note 4"));

    auto height = [] {
        Rect r{};
        GetWindowPortBounds(Window(), &r);
        return r.bottom - r.top;
    };
    user.clickAt(Global(Point{4, 532}));
    Pump();
    EXPECT_EQ(height(), kToDoPanelCollapsedHeight);
    user.clickAt(Global(Point{4, 532}));
    Pump();
    EXPECT_EQ(height(), kToDoPanelMinHeight);
    EXPECT_EQ(ItemBox(2).bottom, list.bottom) << "the list is where it was";
    // The grow box makes the panel and its list taller, never shorter than its least.
    const Rect grow = ItemBox(4);
    const Point from = Global(Point{SmallInt(grow.top + 8), SmallInt(grow.left + 8)});
    user.dragAt(from, Point{SmallInt(from.v - 40), from.h});
    Pump();
    ASSERT_EQ(height(), kToDoPanelMinHeight) << "pulled up: it stays";
    MoveWindow(Window(), 10, 100, false);
    const Point low = Global(Point{SmallInt(grow.top + 8), SmallInt(grow.left + 8)});
    user.dragAt(low, Point{SmallInt(low.v + 40), low.h});
    Pump();
    EXPECT_EQ(height(), kToDoPanelMinHeight + 40);
    EXPECT_EQ(ItemBox(2).bottom, list.bottom + 40);
    // The close box hides the panel.
    user.clickAt(Global(Point{4, 8}));
    Pump();
    EXPECT_FALSE(Panel().shown);
}

// The panel's place and height are kept in "Pay Defaults" and taken back.
TEST_F(ToDoPanel, PlaceAndHeightKept) {
    const Rect listBefore = ItemBox(2);
    MoveWindow(Window(), 40, 300, false);
    SizeWindow(Window(), 540, 200, false);
    TODOLIST_KILLTODOLIST();
    EXPECT_EQ(GLOBALVARIABLES_G_TODOLISTHANDLE, nullptr);
    TODOLIST_INITIALIZETODOLIST();
    ASSERT_NE(GLOBALVARIABLES_G_TODOLISTHANDLE, nullptr);
    Point topLeft{0, 0};
    SetPortWindowPort(Window());
    LocalToGlobal(&topLeft);
    EXPECT_EQ(topLeft.h, 40);
    EXPECT_EQ(topLeft.v, 300);
    Rect bounds{};
    GetWindowPortBounds(Window(), &bounds);
    EXPECT_EQ(bounds.bottom - bounds.top, 200);
    const Rect listAfter = ItemBox(2);
    EXPECT_EQ(listAfter.bottom - listBefore.bottom, 200 - 131) << "the list grows with the panel";
    EXPECT_EQ(ItemBox(5).top - 104, 200 - 131) << "the buttons move down";
}

}  // namespace
