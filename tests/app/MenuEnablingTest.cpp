// The enabled, disabled and checked states of the shared menus, set from the
// current tab, its data, the user's rights, the active text field and what
// the clipboard holds, for the main window and for another window in front.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "company/MultiMainDLogs.h"
#include "platform/Scrap.h"
#include "tests/app/MenuFixture.h"
#include "timecards/ImportEmployees.h"

namespace {

constexpr int kFile = 1, kEdit = 2, kActivities = 3;

// One state of the program and the menu items it must leave as expected.
// The expected states are letters in the order of kColumns: E enabled,
// D disabled, - not looked at (blanks are for reading only). Item 4 of the
// registers menu is a separator, disabled in itself.
struct MenuCase {
    const char* name;
    SmallInt priorMode;  // the tab the menus were set for before (0: none)
    bool companyWindow = true;
    bool otherWindowInFront = false;
    SmallInt mode = kModeEmployees;
    const char* title = "Untitled";
    int selectedRow = -1;
    bool changed = false;
    bool activeFieldWithSelection = false;
    bool restricted = false;
    const char* hoursImport = "";
    bool hoursFromTimeCards = false;
    const char* expected = "";
    const char* importTitle = nullptr;  // File item 10's text (nil: not looked at)
    bool importChecked = false;
    bool timeCardsChecked = false;
};

struct Column {
    int slot;
    SmallInt item;
    const char* label;
};
constexpr Column kColumns[] = {
    {kFile, 1, "File 1"},          {kFile, 3, "File 3"},          {kFile, 10, "File 10"},
    {kFile, 11, "File 11"},        {kFile, 15, "File 15"},        {kFile, 16, "File 16"},
    {kEdit, 1, "Edit 1"},          {kEdit, 3, "Edit 3"},          {kEdit, 4, "Edit 4"},
    {kEdit, 5, "Edit 5"},          {kEdit, 6, "Edit 6"},          {kEdit, 8, "Edit 8"},
    {kEdit, 13, "Edit 13"},
    {kActivities, 2, "Activities 2"}, {kActivities, 3, "Activities 3"},
    {kUtilitiesSlot, 1, "Utilities 1"}, {kUtilitiesSlot, 7, "Utilities 7"}, {kUtilitiesSlot, 10, "Utilities 10"},
    {kUtilitiesSlot, 11, "Utilities 11"},
    {kRegisterSlot, 2, "Registers 2"}, {kRegisterSlot, 3, "Registers 3"}, {kRegisterSlot, 4, "Registers 4"},
    {kProcessSlot, 1, "Process 1"},  {kProcessSlot, 2, "Process 2"},  {kProcessSlot, 3, "Process 3"},
    {kProcessSlot, 10, "Process 10"},
};

//                               File        Edit        Act Util  Reg  Process
const MenuCase kCases[] = {
    {.name = "NoCompanyWindow", .priorMode = 0, .companyWindow = false, .mode = kModeNoTab,
     .expected = "------ DEEEE-- -E ---- --- ----"},
    {.name = "EmployeesNothingSelected", .priorMode = kModeCompany,
     .expected = "EDEDEE DDDDDEE EE EEEE EE- ----", .importTitle = "Import Employees…"},
    {.name = "EmployeeLoadedAndEdited", .priorMode = kModeCompany, .title = "Baker, Ann", .selectedRow = 1,
     .changed = true, .activeFieldWithSelection = true, .hoursFromTimeCards = true,
     .expected = "EEEDEE DEEEEEE EE EEEE EE- ----", .importTitle = "Import Employees…", .timeCardsChecked = true},
    {.name = "RestrictedUserWithoutBits0And3", .priorMode = kModeCompany, .title = "Baker, Ann", .selectedRow = 1,
     .restricted = true, .expected = "EDEDED DDDDDD- EE DDDE DDD ----", .importTitle = "Import Employees…"},
    {.name = "ProcessPayrollImportingHours", .priorMode = kModeCompany, .mode = kModeProcessPayroll,
     .title = "Baker, Ann", .selectedRow = 1, .hoursImport = "Week 12.txt",
     .expected = "DDEEEE DDDDDED EE EEEE EE- EEEE", .importTitle = "Importing from Week 12.txt",
     .importChecked = true},
    {.name = "ProcessPayrollNoEmployee", .priorMode = kModeCompany, .mode = kModeProcessPayroll,
     .expected = "DDEEEE DDDDDED DE EEEE EE- DDDD", .importTitle = "Import Hours…"},
    {.name = "PayHistory", .priorMode = kModeCompany, .mode = kModePayHistory, .title = "Baker, Ann",
     .selectedRow = 1, .expected = "DDDDEE DDDDDDD EE EEEE EE- EEE-", .importTitle = "Import…"},
    {.name = "CompanyTab", .priorMode = kModeEmployees, .mode = kModeCompany,
     .expected = "EEDDDD DDDDDEE DD EDED EE- ----", .importTitle = "Import…"},
    {.name = "AnotherWindowInFront", .priorMode = kModeEmployees, .otherWindowInFront = true, .mode = kModeCompany,
     .restricted = true, .expected = "------ DEEEED- -D ---- --- ----"},
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class MenuEnabling : public MenuFixture, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuEnabling, SetsTheItemsOfTheState) {
    const MenuCase& c = GetParam();
    if (c.priorMode != kModeNoTab) {
        GLOBALVARIABLES_G_CURRENTMODE = c.priorMode;
        MAINLOOPS_NEWCHECKMENUS();
    }

    GLOBALVARIABLES_G_CURRENTMODE = c.mode;
    tab().title = Str255(c.title);
    tab().changed = c.changed;
    setRows({"New Employee Settings", "Baker, Ann", "Clark, Bo"}, c.selectedRow);
    if (c.activeFieldWithSelection) {
        activeField("Ann Baker", 0, 3);
        const char text[] = "pasted";
        PutScrap(long(sizeof text - 1), FourCC("TEXT"), text);
    }
    if (c.restricted) {
        GLOBALVARIABLES_THESECURITY.signedIn = true;
        GLOBALVARIABLES_THESECURITY.accessBits = 0b0110;
    }
    IMPORTEMPLOYEES_IMPORTHOURSFROM = Str255(c.hoursImport);
    MULTIMAINDLOGS_IMPORTFROMTC = c.hoursFromTimeCards;
    if (c.otherWindowInFront) {
        DialogPtr other = GetNewDialog(19004, nullptr, reinterpret_cast<WindowPtr>(-1));
        ASSERT_NE(other, nullptr);
        ShowWindow(GetDialogWindow(other));
        SelectWindow(GetDialogWindow(other));
    }
    if (!c.companyWindow) GLOBALVARIABLES_EZWINDOW = nullptr;

    MAINLOOPS_NEWCHECKMENUS();

    std::string expected;
    for (const char* p = c.expected; *p; ++p)
        if (*p != ' ') expected += *p;
    ASSERT_EQ(expected.size(), std::size(kColumns));
    for (std::size_t k = 0; k < expected.size(); ++k) {
        if (expected[k] == '-') continue;
        const Column& col = kColumns[k];
        ASSERT_NE(slot(col.slot), nullptr) << col.label;
        EXPECT_EQ(IsMenuItemEnabled(slot(col.slot), col.item), expected[k] == 'E') << col.label;
    }
    if (c.importTitle) {
        EXPECT_EQ(itemText(kFile, 10), c.importTitle);
        EXPECT_EQ(checked(kFile, 10), c.importChecked);
        EXPECT_EQ(checked(kFile, 11), c.timeCardsChecked);
    }
    // The Activities menu as a whole is always offered.
    EXPECT_TRUE(IsMenuEnabled(slot(kActivities)));
}

INSTANTIATE_TEST_SUITE_P(States, MenuEnabling, ::testing::ValuesIn(kCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

// Paste is offered when the field in front can take what the clipboard holds:
// the main window's active text field takes text (and pictures); another
// window in front decides for itself, so Paste is offered there.
TEST_F(MenuFixture, PasteFollowsWhatTheClipboardHoldsAndWhoTakesIt) {
    const struct {
        const char* name;
        bool field;
        bool otherWindow;
        OSType flavour;  // 0: empty clipboard
        bool pasteEnabled;
    } cases[] = {
        {"text into the field", true, false, FourCC("TEXT"), true},
        {"picture into the field", true, false, FourCC("PICT"), true},
        {"nothing to paste", true, false, 0, false},
        {"only styles", true, false, FourCC("styl"), false},
        {"text but no field", false, false, FourCC("TEXT"), false},
        {"another window, empty clipboard", false, true, 0, true},
    };
    GLOBALVARIABLES_G_CURRENTMODE = kModeEmployees;
    activeField("Ann Baker", 4, 4);
    const TEHandle field = tab().activeText;
    DialogPtr other = GetNewDialog(19004, nullptr, reinterpret_cast<WindowPtr>(-1));
    ASSERT_NE(other, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZeroScrap();
        if (c.flavour) PutScrap(3, c.flavour, "abc");
        tab().activeText = c.field ? field : nullptr;
        if (c.otherWindow) {
            ShowWindow(GetDialogWindow(other));
            SelectWindow(GetDialogWindow(other));
        } else {
            HideWindow(GetDialogWindow(other));
            SelectWindow(EZWindow());
        }
        MAINLOOPS_NEWCHECKMENUS();
        EXPECT_EQ(IsMenuItemEnabled(slot(kEdit), 5), c.pasteEnabled);
        // Cut, Copy and Clear need a selection, which the caret is not.
        if (!c.otherWindow) {
            EXPECT_FALSE(IsMenuItemEnabled(slot(kEdit), 3));
        }
    }
}

// On the Reports tab the edit commands work on the window's own text item.
TEST_F(MenuFixture, ReportsTabOffersCutAndCopyForItsOwnTextItem) {
    Handle items = nullptr;
    const std::string ditl =
        platform::EncodeDITL({{.type = editText, .rect = Rect{60, 200, 76, 300}, .text = "01/31/26"}});
    ASSERT_EQ(PtrToHand(ditl.data(), &items, long(ditl.size())), noErr);
    AppendDITL(EZDialog(), items, overlayDITL);
    DisposeHandle(items);
    GLOBALVARIABLES_G_CURRENTMODE = kModeReports;
    SelectDialogItemText(EZDialog(), 9, 0, 2);
    MAINLOOPS_NEWCHECKMENUS();
    EXPECT_TRUE(IsMenuItemEnabled(slot(kEdit), 3));
    EXPECT_TRUE(IsMenuItemEnabled(slot(kEdit), 4));

    choose(kEditMenu, 4);
    EXPECT_EQ(platform::ScrapBytes(kScrapFlavorTypeText), "01");
}

}  // namespace
