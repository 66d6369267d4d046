// The to-do window driven by the scripted user: the checklist seeded and
// read back, every way of closing saves an edit in progress, orderings by
// the column titles, done tasks kept on screen until the next ordering, the
// scroll bar and the new line, and the printout.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "hr/ToDoList.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/platform/PdfProbe.h"
#include "tests/hr/ToDoFixture.h"
#include "tests/support/Screens.h"
#include "tests/support/WindowSession.h"

using platform::MacSeconds;
using platform::ScriptedUser;
using testsupport::Step;

namespace {

// Table layout of the window: the header strip ends at 30, rows are 17 high;
// the Done column ends at 70, the Due Date column at 160.
Point Cell(SmallInt h, SmallInt line) { return testsupport::GlobalPoint(Point{SmallInt(30 + 17 * (line - 1) + 8), h}); }
constexpr SmallInt kDoneH = 45, kDueH = 115, kDescriptionH = 250;

class ToDoWindowTest : public ToDoFixture {
protected:
    void SetUp() override {
        ToDoFixture::SetUp();
        platform::ResetPrintingForTesting();
    }
    void TearDown() override {
        platform::ResetPrintingForTesting();
        ToDoFixture::TearDown();
    }
    static void Run(SmallInt list, std::vector<Step> steps) {
        testsupport::RunWindowSession(kToDoWindowDialog, std::move(steps), [list] { TODOLIST_V14OPENTODOLIST(list); });
        EXPECT_TRUE(ScriptedUser::Get().finished());
    }
    // Writes list 0 with tasks due on the given days of June 2026.
    static void WriteList(const std::vector<std::pair<std::string, SmallInt>>& tasks) {
        TODOLIST_V14DOWNLOADTODOLIST(0);
        TODOLIST_DISPOSETODOLIST();
        for (const auto& [text, day] : tasks) {
            TODOLIST_V14TODOLISTCURRENTHNDL = nullptr;
            TODOLIST_V14TODOEDITINGRIGHT = true;
            TODOLIST_V14SAVETODOLISTUPDATE(Str255(text));
            TODOLIST_V14TODOLISTCURRENTHNDL->rec.dueDate = LongWord(MacSeconds(2026, 6, day, 0, 0, 0));
        }
        ASSERT_TRUE(TODOLIST_V14SAVETODOLIST(0));
        TODOLIST_DISPOSETODOLIST();
    }
    // The tasks of a list as stored: description and due date.
    static std::vector<std::pair<std::string, LongWord>> Stored(SmallInt list) {
        TODOLIST_V14DOWNLOADTODOLIST(list);
        std::vector<std::pair<std::string, LongWord>> out;
        for (ToDoTask* t = TODOLIST_V14MASTERTODOLIST; t; t = t->next) out.emplace_back(t->rec.description.utf8(), LongWord(t->rec.dueDate));
        TODOLIST_DISPOSETODOLIST();
        return out;
    }
};

TEST_F(ToDoWindowTest, TheChecklistIsSeededThenReadBackWithTheNewTask) {
    std::string title;
    std::size_t seeded = 0;
    Run(1, {[&] {
                Str255 t;
                GetWTitle(testsupport::FrontWindow(), t);
                title = t.utf8();
                seeded = Shown().size();
                ScriptedUser::Get().screenshot(testsupport::ScreensFolder("hr") + "/todo-window.png");
            },
            [] { ScriptedUser::Get().clickItem(4).type("01/15/27").key("tab").type("File state forms").key("return"); }});
    EXPECT_EQ(title, "Year End Checklist");
    ASSERT_GT(seeded, 0u);
    const auto first = Stored(1);
    ASSERT_EQ(first.size(), seeded + 1);
    EXPECT_EQ(first.back().first, "File state forms");
    DateTimeRec due{};
    SecondsToDate(first.back().second, &due);
    EXPECT_EQ((std::vector<int>{due.year, due.month, due.day}), (std::vector<int>{2027, 1, 15}));
    // The second opening shows the same tasks, read from the file.
    std::size_t again = 0;
    Run(1, {[&] {
        again = Shown().size();
        ScriptedUser::Get().key("escape");
    }});
    EXPECT_EQ(again, seeded + 1);
    EXPECT_EQ(Stored(1), first);
}

TEST_F(ToDoWindowTest, EveryWayOfClosingSavesTheEditInProgress) {
    const std::vector<std::pair<const char*, std::function<void()>>> closers = {
        {"return", [] { ScriptedUser::Get().key("return"); }},
        {"enter", [] { ScriptedUser::Get().key("enter"); }},
        {"escape", [] { ScriptedUser::Get().key("escape"); }},
        {"cmd-.", [] { ScriptedUser::Get().key("cmd-."); }},
        {"cmd-w", [] { ScriptedUser::Get().key("cmd-w"); }},
        {"close box", [] { ScriptedUser::Get().clickCloseBox(); }},
        {"Close", [] { ScriptedUser::Get().clickItem(1); }},
    };
    for (const auto& [name, close] : closers) {
        SCOPED_TRACE(name);
        WriteList({{"Old", 2}});
        Run(0, {[] { ScriptedUser::Get().clickAt(Cell(kDescriptionH, 1)).type("Renamed"); }, close});
        const auto stored = Stored(0);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].first, "Renamed");
    }
}

// Shift-Tab goes back: from a description to its due date, from a due date
// to the description of the task before.
TEST_F(ToDoWindowTest, ShiftTabGoesBackThroughTheCells) {
    WriteList({{"First", 2}, {"Second", 3}});
    Run(0, {[] {
        ScriptedUser::Get()
            .clickAt(Cell(kDescriptionH, 2))
            .key("shift-tab")
            .type("06/20/26")
            .key("shift-tab")
            .type("First renamed")
            .key("return");
    }});
    const auto stored = Stored(0);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].first, "First renamed");
    EXPECT_EQ(stored[1].first, "Second");
    DateTimeRec due{};
    SecondsToDate(stored[1].second, &due);
    EXPECT_EQ(due.day, 20) << "the second task's date took the date typed";
}

TEST_F(ToDoWindowTest, TitlesOrderTheTableAndDoneTasksStayUntilTheNextOrdering) {
    WriteList({{"Beta", 1}, {"Alpha", 3}, {"Gamma", 2}});
    std::vector<std::vector<std::string>> seen;
    auto look = [&] { seen.push_back(Shown()); };
    Run(0, {[&] {
                look();
                ScriptedUser::Get().clickAt(Cell(kDueH, 0));  // the Due Date title: already the key
            },
            [&] {
                look();
                ScriptedUser::Get().clickAt(Cell(kDescriptionH, 0));
            },
            [&] {
                look();
                ScriptedUser::Get().clickItem(5).clickAt(Cell(kDoneH, 1));  // hide done, tick Alpha
            },
            [&] {
                look();
                EXPECT_TRUE(TODOLIST_V14CURRENTTODOLIST->rec.flags & kToDoDone);
                ScriptedUser::Get()
                    .screenshot(testsupport::ScreensFolder("hr") + "/todo-window-done.png")
                    .clickAt(Cell(kDueH, 0));
            },
            [&] {
                look();
                ScriptedUser::Get().key("return");
            }});
    using V = std::vector<std::string>;
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], (V{"Beta", "Gamma", "Alpha"}));
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(seen[2], (V{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(seen[3], seen[2]);  // the ticked task stays on screen
    EXPECT_EQ(seen[4], (V{"Beta", "Gamma"}));
}

TEST_F(ToDoWindowTest, ScrollingAndTheNewLineBelowAFullTable) {
    std::vector<std::pair<std::string, SmallInt>> tasks;
    for (SmallInt i = 1; i <= 25; ++i) tasks.emplace_back("Task " + std::to_string(100 + i), i);
    WriteList(tasks);
    SmallInt rows = 0, max = 0, afterPage = 0, afterNew = 0, newMax = 0;
    Run(0, {[&] {
                rows = TODOLIST_V14VISIBLEROWS();
                max = GetControlMaximum(TODOLIST_V14TODOSCROLL);
                TODOLIST_V14HANDLETODOLISTSCROLL(TODOLIST_V14TODOSCROLL, kControlPageDownPart);
                afterPage = GetControlValue(TODOLIST_V14TODOSCROLL);
                ScriptedUser::Get().clickItem(4);
            },
            [&] {
                afterNew = GetControlValue(TODOLIST_V14TODOSCROLL);
                newMax = GetControlMaximum(TODOLIST_V14TODOSCROLL);
                ScriptedUser::Get().type("06/29/26").key("tab").type("Last").key("escape");
            }});
    EXPECT_EQ(max, 25 - rows);
    EXPECT_EQ(afterPage, max);  // a page of 20 stops at the maximum
    EXPECT_EQ(newMax, max + 1);
    EXPECT_EQ(afterNew, newMax);
    const auto stored = Stored(0);
    ASSERT_EQ(stored.size(), 26u);
    EXPECT_EQ(stored.back().first, "Last");
}

// The first New Task after the list opens shows its new line at once: the
// due-date field with its frame, drawn where the table was (the field's frame
// lies outside its text and was left undrawn).
TEST_F(ToDoWindowTest, NewTaskShowsTheNewLinesFieldAtOnce) {
    WriteList({{"Order forms", 3}});
    bool framed = false;
    Run(0, {[&] { ScriptedUser::Get().clickItem(4); },
            [&] {
                // The frame's top edge, one pixel inside the second line's cell.
                const RGBColor c = platform::PortPixel(GetWindowPort(testsupport::FrontWindow()), kDueH, 30 + 17 + 1);
                framed = c.red < 0x8000 && c.green < 0x8000 && c.blue < 0x8000;
                ScriptedUser::Get().key("escape");
            }});
    EXPECT_TRUE(framed) << "the new line's field was not drawn";
}

TEST_F(ToDoWindowTest, ThePrintoutOfTheChecklist) {
    Run(1, {[] { ScriptedUser::Get().clickItem(2); }, [] { ScriptedUser::Get().key("return"); }});
    const std::string pdf = platform::LastPrintedPDF();
    ASSERT_FALSE(pdf.empty());
    // The document is named by what it is.
    EXPECT_EQ(std::filesystem::path(pdf).filename().string().rfind("Year End Checklist ", 0), 0u) << pdf;
    const auto text = pdfprobe::Text(pdf);
    if (!text) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_NE(text->find("Year End Checklist"), std::string::npos) << *text;
    EXPECT_NE(text->find("Printed on"), std::string::npos);
    EXPECT_NE(text->find("Not Done"), std::string::npos);
    const auto info = pdfprobe::Probe(pdf);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->pages, 1);
}

}  // namespace
