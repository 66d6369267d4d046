// The employee loaded on the Employees tab: switching rows with and without
// unsaved changes (each answer of the save question), a listed employee whose
// file is missing, the template row, a new employee and deleting one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "company/EZEntryEditor.h"
#include "company/MultiMainDLogs.h"
#include "platform/Dialogs.h"
#include "storage/CarbonSupport.h"
#include "tests/company/EmployeeScreenFixture.h"
#include "tests/company/ScriptedAnswers.h"

namespace {

using employeescreentest::EmployeeScreenFixture;

constexpr SmallInt kPhoneField = 25;  // the employee's phone on the tab

class CurrentEmployee : public EmployeeScreenFixture {
protected:
    static ListHandle list() { return GLOBALVARIABLES_EZEMPLIST; }
    static std::string rowText(SmallInt row) {
        char buffer[256];
        SmallInt len = sizeof buffer;
        LGetCell(buffer, &len, Cell{row, 0}, list());
        return std::string(buffer, std::size_t(len > 0 ? len : 0));
    }
    static std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (SmallInt r = 0; r < LRowCount(list()); ++r) out.push_back(rowText(r));
        return out;
    }
    // The row whose name (without its marker) is name, or -1.
    static SmallInt rowOf(const std::string& name) {
        for (SmallInt r = 0; r < LRowCount(list()); ++r) {
            std::string t = rowText(r);
            if (!t.empty() && (t[0] == '\x03' || t[0] == '\r')) t.erase(0, 1);
            if (t == name) return r;
        }
        return -1;
    }
    static SmallInt selectedRow() {
        Cell cell{0, 0};
        return LGetSelect(true, &cell, list()) ? cell.v : SmallInt(-1);
    }
    // Selects only `row`, as a click in the list box does.
    static void select(SmallInt row) {
        for (SmallInt r = 0; r < LRowCount(list()); ++r) LSetSelect(r == row, Cell{r, 0}, list());
    }
    static std::string loaded() { return TheTabData().title.utf8(); }
    static std::vector<std::string> listEntries() {
        std::vector<EZEntryRec> entries;
        EZReadList(Str255("Master List"), entries);
        std::vector<std::string> out;
        for (const EZEntryRec& e : entries) out.push_back(Str255(e.name).utf8());
        return out;
    }
    static NewRecord stored(const char* name) {
        NewRecord rec{};
        EXPECT_EQ(DISKUTILS_READINDATA(Str255(name), GLOBALVARIABLES_ALTVREFS[1], rec), noErr) << name;
        return rec;
    }
    // Whether an item locked for the template is locked: a dimmed control, a
    // text field that takes no clicks.
    bool locked(SmallInt item) const {
        if (ControlHandle c = control(item)) return GetControlHilite(c) == 255;
        DialogItemType type = 0;
        Handle h = nullptr;
        Rect box{};
        GetDialogItem(window, item, &type, &h, &box);
        return (type & itemDisable) != 0;
    }

    // The two employees the switch goes between: the one loaded and another.
    std::string first = "Carter, James";
    std::string second;
    void SetUp() override {
        EmployeeScreenFixture::SetUp();
        if (HasFatalFailure()) return;
        // The list box filled from the current list, as opening the company does.
        BuildEmpsList(GLOBALVARIABLES_EZEMPLIST, GLOBALVARIABLES_EZWINDOW, GLOBALVARIABLES_G_CURRENTMODE, 5);
        ASSERT_GE(rowOf(first), 1) << ::testing::PrintToString(rows());
        for (SmallInt r = 1; r < LRowCount(list()) && second.empty(); ++r)
            if (const std::string t = rowText(r); r != rowOf(first) && !t.empty() && t[0] != '\r' && t[0] != '\x03')
                second = t;
        ASSERT_FALSE(second.empty());
        select(rowOf(first));
    }
    bool switchTo(const std::string& name, bool asNew = false) {
        const SmallInt previous = selectedRow();
        select(rowOf(name));
        return MULTIMAINDLOGS_SWAPEMPDATA(asNew, Point{previous, 0});
    }
};

TEST_F(CurrentEmployee, RowZeroIsTheTemplateRowAboveTheListEntries) {
    EXPECT_EQ(rowText(0), "New Employee Settings");
    EXPECT_EQ(rows().size(), listEntries().size() + 1);
}

TEST_F(CurrentEmployee, SwitchingWithoutChangesAsksNothing) {
    const std::size_t alerts = scriptedanswers::AlertCount();
    ASSERT_TRUE(switchTo(second));
    EXPECT_EQ(loaded(), second);
    EXPECT_EQ(Str255(employee().name).utf8(), text(20));
    EXPECT_EQ(scriptedanswers::AlertCount(), alerts);
    EXPECT_FALSE(TheTabData().changed);
    EXPECT_FALSE(TheTabData().untitled);
    EXPECT_TRUE(GLOBALVARIABLES_ISOPEN);
}

// The save question when the loaded employee has unsaved changes: 1 saves
// and switches, 2 switches without saving, 3 keeps the employee, its changes
// and the list box as they were.
TEST_F(CurrentEmployee, EachAnswerOfTheSaveQuestion) {
    const struct Case {
        DialogItemIndex answer;
        bool switched;
        bool saved;
    } cases[] = {{1, true, true}, {2, true, false}, {3, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        if (loaded() != first) {
            select(rowOf(first));
            openEmployee(first.c_str());
        }
        const std::string before = Str255(stored(first.c_str()).phone).utf8();
        const std::vector<std::string> rowsBefore = rows();
        setText(kPhoneField, "(541) 555-0" + std::to_string(100 + c.answer));
        TheTabData().changed = true;
        const std::size_t alerts = scriptedanswers::AlertCount();
        user.clear();
        user.alertButton(c.answer);

        EXPECT_EQ(switchTo(second), c.switched);
        ASSERT_EQ(scriptedanswers::AlertCount(), alerts + 1);
        EXPECT_EQ(scriptedanswers::LastAlert().alertID, 1000);
        EXPECT_EQ(Str255(stored(first.c_str()).phone).utf8(),
                  c.saved ? "(541) 555-0" + std::to_string(100 + c.answer) : before);
        if (c.switched) {
            EXPECT_EQ(loaded(), second);
            EXPECT_FALSE(TheTabData().changed);
        } else {
            EXPECT_EQ(loaded(), first);
            EXPECT_TRUE(TheTabData().changed);
            EXPECT_EQ(text(kPhoneField), "(541) 555-0103");
            EXPECT_EQ(rows(), rowsBefore);
        }
    }
}

// A listed employee whose file is gone: alert 719; OK takes exactly that
// entry off the list file (row 0 of the list box is the template row, not an
// entry), Cancel keeps it. No switch takes place either way.
TEST_F(CurrentEmployee, MissingFileOffersToTakeTheEntryOff) {
    const std::string gone = second;
    ASSERT_EQ(CARBONSUPPORT_FSDELETE(Str255(gone), GLOBALVARIABLES_ALTVREFS[1]), noErr);
    BuildEmpsList(GLOBALVARIABLES_EZEMPLIST, GLOBALVARIABLES_EZWINDOW, GLOBALVARIABLES_G_CURRENTMODE, 5);
    ASSERT_EQ(rowText(rowOf(gone)), "\x03" + gone);
    std::vector<std::string> entries = listEntries();

    for (DialogItemIndex answer : {2, 1}) {
        SCOPED_TRACE(answer);
        user.clear();
        user.alertButton(answer);
        EXPECT_FALSE(switchTo(gone));
        EXPECT_EQ(scriptedanswers::LastAlert().alertID, 719);
        EXPECT_NE(scriptedanswers::LastAlert().texts.front().find(gone), std::string::npos);
        EXPECT_EQ(loaded(), first);
        if (answer == 2) {
            EXPECT_EQ(listEntries(), entries);
            EXPECT_GE(rowOf(gone), 1);
        } else {
            std::erase(entries, gone);
            EXPECT_EQ(listEntries(), entries);
            EXPECT_EQ(rowOf(gone), -1);
            EXPECT_EQ(rows().size(), entries.size() + 1);
        }
    }
}

// Row 0 loads the template and locks controls 24, 25 and 30; icon 1000 then
// makes a new untitled employee from it with the controls free again.
TEST_F(CurrentEmployee, TemplateRowThenNewEmployee) {
    ASSERT_TRUE(switchTo("New Employee Settings", true));
    EXPECT_EQ(loaded(), "Default Stationery");
    for (SmallInt item : {24, 25, 30}) EXPECT_TRUE(locked(item)) << item;
    const NewRecord stationery = employee();

    MULTIMAINDLOGS_HANDLEEMPLOYEEICONCOMMAND(1000);
    EXPECT_EQ(loaded(), "Untitled");
    EXPECT_TRUE(TheTabData().untitled);
    EXPECT_EQ(selectedRow(), -1);
    for (SmallInt item : {24, 25, 30}) EXPECT_FALSE(locked(item)) << item;
    EXPECT_EQ(employee().payPeriod, stationery.payPeriod);
    EXPECT_EQ(Str255(employee().state).utf8(), Str255(stationery.state).utf8());

    // Back to a saved employee: the controls stay free.
    select(-1);
    ASSERT_TRUE(switchTo(second));
    for (SmallInt item : {24, 25, 30}) EXPECT_FALSE(locked(item)) << item;
}

// Icon 1001 deletes the loaded employee: its file and its row are gone and a
// new untitled employee is loaded.
TEST_F(CurrentEmployee, DeleteTakesTheFileAndTheRow) {
    ASSERT_TRUE(switchTo(second));
    user.clear();
    user.alertButton(2);  // Delete
    MULTIMAINDLOGS_HANDLEEMPLOYEEICONCOMMAND(1001);
    FInfo info{};
    EXPECT_NE(CARBONSUPPORT_GETFINFO(Str255(second), GLOBALVARIABLES_ALTVREFS[1], &info), noErr);
    EXPECT_EQ(rowOf(second), -1);
    const std::vector<std::string> entries = listEntries();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), second), 0);
    EXPECT_EQ(loaded(), "Untitled");
    EXPECT_TRUE(TheTabData().untitled);
}

// Icon 1005 saves; the row of an employee just marked terminated gets its
// carriage-return marker, which a switch away keeps.
TEST_F(CurrentEmployee, SavingATerminatedEmployeeMarksTheRow) {
    const SmallInt row = rowOf(first);
    ASSERT_EQ(rowText(row), first);
    utilities::SetCheckBox(window, 37, true);
    setText(35, "11/30/2026");
    TheTabData().changed = true;
    user.clear();
    user.alertButton(1);  // the file written is told
    MULTIMAINDLOGS_HANDLEEMPLOYEEICONCOMMAND(1005);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(platform::ShownAlerts().back().texts.at(0).rfind("The employee file of " + first + " was written: ", 0), 0u);
    EXPECT_FALSE(TheTabData().changed);
    EXPECT_TRUE(stored(first.c_str()).flags & (1 << efTerminated));
    EXPECT_EQ(rowText(row), "\r" + first);
    ASSERT_TRUE(switchTo(second));
    EXPECT_EQ(rowText(row), "\r" + first);
}

// Opening another employee on the Employees tab redraws the two date areas
// of the pane (they showed the previous employee's dates).
TEST_F(CurrentEmployee, OpeningAnEmployeeRedrawsThePanesDateAreas) {
    WindowPtr w = GetDialogWindow(window);
    SetPortWindowPort(w);
    Rect all{};
    GetPortBounds(GetWindowPort(w), &all);
    ValidWindowRect(w, &all);
    FSSpec spec{};
    spec.parID = GLOBALVARIABLES_ALTVREFS[1];
    spec.name = Str63(second);
    DISKUTILS_NEWOPENFILE(false, spec);
    RgnHandle update = NewRgn();
    ASSERT_EQ(GetWindowRegion(w, kWindowUpdateRgn, update), noErr);
    for (Point local : {Point{256, 380}, Point{300, 490}}) {
        Point global = local;
        LocalToGlobal(&global);
        EXPECT_TRUE(PtInRgn(global, update)) << local.v << "," << local.h;
    }
    Point outside{200, 100};
    LocalToGlobal(&outside);
    EXPECT_FALSE(PtInRgn(outside, update));
    DisposeRgn(update);
}

TEST_F(CurrentEmployee, OtherIconNumbersDoNothing) {
    const std::size_t alerts = scriptedanswers::AlertCount();
    for (SmallInt icon : {999, 1003, 1006}) MULTIMAINDLOGS_HANDLEEMPLOYEEICONCOMMAND(icon);
    EXPECT_EQ(loaded(), first);
    EXPECT_EQ(scriptedanswers::AlertCount(), alerts);
}

}  // namespace
