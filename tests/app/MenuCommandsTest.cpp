// The dispatch of menu choices and the commands of the main menus: choices
// that do nothing, the to-do lists with Quit disabled while they are open, Quit
// with its questions, the next and previous employee, the edit commands and
// the switching off of an hours import.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/NewPrefsStorage.h"
#include "company/DiskUtils.h"
#include "company/MultiMainDLogs.h"
#include "hr/ToDoList.h"
#include "ledgers/Payments.h"
#include "platform/Controls.h"
#include "platform/Files.h"
#include "platform/Resources.h"
#include "platform/Scrap.h"
#include "taxtables/TaxMaster.h"
#include "tests/app/MenuFixture.h"
#include "timecards/ImportEmployees.h"
#include "ui/HMHelpManager.h"
#include "ui/Updateer.h"

namespace {

using Commands = MenuFixture;

constexpr SmallInt kActivitiesMenu = 15003;
constexpr SmallInt kUtilitiesMenuID = 15004;

// ---- Dispatch -----------------------------------------------------------------------

TEST_F(Commands, NoChoiceAndUnknownMenusDoNothingAndLeaveNoMenuHighlighted) {
    for (long choice : {0L, long(kFileMenu) << 16, long(12345) << 16 | 1, long(kEditMenu) << 16 | 2}) {
        SCOPED_TRACE(choice);
        HiliteMenu(kFileMenu);  // as MenuSelect leaves it
        EventRecord event{};
        MAINMENUS_DONEWCOMMAND(choice, event);
        EXPECT_EQ(platform::HilitedMenu(), 0);
    }
    EXPECT_TRUE(platform::ShownAlerts().empty());
    EXPECT_FALSE(GLOBALVARIABLES_DONEFLAG);
}

// Activities > To-Do List and Year-End Checklist open the to-do window on
// their list, with Quit disabled while it is open.
TEST_F(Commands, TheToDoListsOpenWithQuitDisabled) {
    LongInt folder = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, "Employee Files", &folder), noErr);
    GLOBALVARIABLES_ALTVREFS[1] = folder;
    MenuRef file = GetMenuHandle(kFileMenu);
    ASSERT_NE(file, nullptr);
    for (const auto& [item, title] : {std::pair<SmallInt, std::string>{8, "My To Do List"}, {9, "Year End Checklist"}}) {
        SCOPED_TRACE(title);
        std::string shown;
        bool quitEnabled = true;
        user.waitDialog(kToDoWindowDialog).then([&] {
            Str255 t;
            GetWTitle(user.frontWindow(), t);
            shown = t.utf8();
            quitEnabled = IsMenuItemEnabled(file, kQuitItem);
        });
        user.key("return");
        choose(kActivitiesMenu, item);
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(shown, title);
        EXPECT_FALSE(quitEnabled);
        EXPECT_TRUE(IsMenuItemEnabled(file, kQuitItem));
    }
    EXPECT_TRUE(platform::ShownAlerts().empty());
}

// Activities > Look-up Tables runs the table editor with menus of its own:
// the program's menus and its main window are put aside while it runs and
// come back when Command-Q leaves it; the program goes on.
TEST_F(Commands, LookUpTablesRunWithTheirOwnMenusAndGiveThemBack) {
    auto bar = [] {
        std::vector<SmallInt> ids;
        for (MenuRef m : platform::MenuBarMenus()) ids.push_back(GetMenuID(m));
        return ids;
    };
    const std::vector<SmallInt> before = bar();
    std::vector<SmallInt> during;
    bool mainWindowShown = true;
    user.then([&] {
            during = bar();
            mainWindowShown = IsWindowVisible(EZWindow());
        })
        .key("cmd-q");
    choose(kActivitiesMenu, 1);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(during, (std::vector<SmallInt>{15000, 7500, 7502}));
    EXPECT_FALSE(mainWindowShown);
    EXPECT_EQ(bar(), before);
    EXPECT_TRUE(IsWindowVisible(EZWindow()));
    EXPECT_FALSE(GLOBALVARIABLES_DONEFLAG);
    EXPECT_TRUE(platform::ShownAlerts().empty());
}

// The quick help shown after every start is put aside around the commands of
// the Activities and Utilities menus: the table editor takes the keys typed
// into its grid, and the help comes back afterwards.
TEST_F(Commands, ActivitiesAndUtilitiesRunWithTheQuickHelpHidden) {
    FSSpec file{};
    FSMakeFSSpec(0, fsRtDirID, Str255("Help"), &file);
    ASSERT_TRUE(hmhelp::BuildHelpFile("set 200 Employees\npage 2001 open Employees\n| The list.\n", file, nullptr));
    UPDATEER_G_HMMAINHELPDATA = HMHELPMANAGER_HMINITIALIZE(file, EZWindow(), 1, true, false, false);
    ASSERT_NE(UPDATEER_G_HMMAINHELPDATA, nullptr);
    WindowPtr help = (**UPDATEER_G_HMMAINHELPDATA).dialog;
    ASSERT_TRUE(IsWindowVisible(help));
    std::vector<bool> helpShown;
    const auto note = [&] { helpShown.push_back(IsWindowVisible(help)); };
    user.menu(kTaxMasterTablesMenu, 1)
        .waitDialog(kTaxMasterWindowDialog)
        .then(note)
        .type("123")
        .key("tab")
        .expectItemText(16, "123.00")
        .key("cmd-q")
        .waitAlert()
        .alertButton(2);
    choose(kActivitiesMenu, 1);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_TRUE(IsWindowVisible(help));
    user.waitDialog(kPaymentInquiryDialog).then(note).clickItem(kPayInqDone);
    choose(kUtilitiesMenuID, 9);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_TRUE(IsWindowVisible(help));
    EXPECT_EQ(helpShown, (std::vector<bool>{false, false}));
    HMHELPMANAGER_HMSHUTDOWN(UPDATEER_G_HMMAINHELPDATA);
}

// File > Print Mailing Labels opens the mailing-labels dialog; Cancel leaves it.
TEST_F(Commands, PrintMailingLabelsOpensTheLabelsDialog) {
    user.waitDialog(1042).clickItem(2);
    choose(kFileMenu, 15);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_TRUE(alertTexts().empty());
}

// Edit > Error Checking Rules opens the rules editor; Cancel leaves it.
TEST_F(Commands, ErrorCheckingRulesOpensTheRulesEditor) {
    user.waitDialog(270).clickItem(19);
    choose(kEditMenu, 11);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_TRUE(alertTexts().empty());
}

// The name of the employee loaded, as the Employees tab shows it.
void LoadedName(const char* name) {
    GLOBALVARIABLES_G_CURRENTFILENAME = PStr<32>(Str255(name));
    if (GLOBALVARIABLES_EZDATAHANDLE) TheTabData().title = Str255(name);
}

// Edit > Bonus Tax Rates… sets the flat rates of bonus wages of the employee
// shown (or of the new-employee settings); without one it says so; a login
// without the Edit menu's right is refused.
TEST_F(Commands, EditBonusTaxRatesSetsTheFlatRates) {
    EXPECT_EQ(itemText(2, kEditBonusTaxRatesItem), "Bonus Tax Rates…");
    user.alertButton(1);
    choose(kEditMenu, kEditBonusTaxRatesItem);
    ASSERT_EQ(alertTexts().size(), 1u);
    EXPECT_NE(alertTexts()[0].find("to set the bonus tax rates"), std::string::npos) << alertTexts()[0];

    Handle master = NewHandleClear(sizeof(NewRecord));
    GLOBALVARIABLES_MAINBLOCK = master;
    GLOBALVARIABLES_ISOPEN = true;
    LoadedName("Carter, James");
    auto type = [&](DialogItemIndex item, const char* text) {
        user.clickItem(item).key("end");
        for (int i = 0; i < 12; ++i) user.key("backspace");
        user.type(text);
    };
    user.waitDialog(653).clickItem(7);
    type(8, "22");
    user.clickItem(11);
    type(12, "4.95");
    user.clickItem(1);
    choose(kEditMenu, kEditBonusTaxRatesItem);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    const NewRecord& rec = **TypedHandle<NewRecord>(master);
    EXPECT_TRUE(rec.flags & (1 << efFedBonusRate));
    EXPECT_TRUE(rec.flags & (1 << efStateBonusRate));
    EXPECT_DOUBLE_EQ(rec.fedBonusRate, 22.0);
    EXPECT_DOUBLE_EQ(rec.stateBonusRate, 4.95);

    const std::size_t shown = alertTexts().size();
    GLOBALVARIABLES_THESECURITY.signedIn = true;
    GLOBALVARIABLES_THESECURITY.accessBits = 0;
    user.clear();
    user.alertButton(1);
    choose(kEditMenu, kEditBonusTaxRatesItem);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_EQ(alertTexts().size(), shown + 1);
    EXPECT_NE(alertTexts().back().find("security access"), std::string::npos);
    GLOBALVARIABLES_THESECURITY = SecurityRec{};
    GLOBALVARIABLES_MAINBLOCK = nullptr;
    GLOBALVARIABLES_ISOPEN = false;
    DisposeHandle(master);
}

// With no employee loaded (the blank "Untitled" employee of a company just
// opened) Edit > Bonus Tax Rates… says that one must be chosen and opens no
// dialog for "Untitled".
TEST_F(Commands, BonusTaxRatesWithoutAnEmployeeSaysToChooseOne) {
    Handle master = NewHandleClear(sizeof(NewRecord));
    GLOBALVARIABLES_MAINBLOCK = master;
    GLOBALVARIABLES_ISOPEN = true;
    LoadedName("Untitled");
    user.alertButton(1);
    choose(kEditMenu, kEditBonusTaxRatesItem);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_EQ(alertTexts().size(), 1u);
    EXPECT_EQ(alertTexts()[0], "1045: Please select an employee from the list to set the bonus tax rates.");
    // A loaded employee's rates open as before.
    LoadedName("Carter, James");
    user.clear();
    user.waitDialog(653).clickItem(2);
    choose(kEditMenu, kEditBonusTaxRatesItem);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(alertTexts().size(), 1u);
    GLOBALVARIABLES_MAINBLOCK = nullptr;
    GLOBALVARIABLES_ISOPEN = false;
    GLOBALVARIABLES_G_CURRENTFILENAME = PStr<32>();
    DisposeHandle(master);
}

// The Utilities menu's items from 7 on stand for the action codes two higher:
// item 7 closes out a year (its warning comes first; Cancel ends it), item
// 9 is the payment inquiry, and the separators 3, 6 and 8 do nothing.
TEST_F(Commands, UtilitiesItemsFromSevenOnAreShiftedByTwo) {
    for (SmallInt item : {3, 6, 8}) choose(kUtilitiesMenuID, item);
    EXPECT_TRUE(platform::ShownAlerts().empty());
    user.alertButton(1);
    choose(kUtilitiesMenuID, 7);
    user.waitDialog(kPaymentInquiryDialog).clickItem(kPayInqDone);
    choose(kUtilitiesMenuID, 9);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_EQ(platform::ShownAlerts().size(), 1u);
    EXPECT_EQ(platform::ShownAlerts()[0].alertID, 11400);
}

// ---- Quit -----------------------------------------------------------------------------

// Checks in the payroll queue: button 2 of alert 1017 keeps the program
// running (and the Pay History tab's check state stays as it is), any other
// button quits.
TEST_F(Commands, QuitWithChecksInTheQueueAsksFirst) {
    const struct {
        DialogItemIndex button;
        bool quits;
    } cases[] = {{kKeepRunningButton, false}, {1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        GLOBALVARIABLES_G_CURRENTMODE = kModePayHistory;
        GLOBALVARIABLES_STUFFINQUEUE = true;
        GLOBALVARIABLES_DONEFLAG = false;
        GLOBALVARIABLES_FIRSTYTD = nullptr;
        auto saved = reinterpret_cast<YTDRecinMem**>(NewHandleClear(8));
        MAINMENUS_SAVEDFIRSTYTD = saved;
        const std::size_t before = platform::ShownAlerts().size();
        user.alertButton(c.button);
        choose(kFileMenu, kQuitItem);
        EXPECT_TRUE(user.finished());
        ASSERT_EQ(platform::ShownAlerts().size(), before + 1);
        EXPECT_EQ(platform::ShownAlerts().back().alertID, kChecksInQueueAlert);
        EXPECT_EQ(GLOBALVARIABLES_DONEFLAG, c.quits);
        EXPECT_EQ(GLOBALVARIABLES_FIRSTYTD, c.quits ? saved : nullptr);
        DisposeHandle(reinterpret_cast<Handle>(saved));
        GLOBALVARIABLES_FIRSTYTD = nullptr;
        MAINMENUS_SAVEDFIRSTYTD = nullptr;
    }
}

// On the Pay History tab an edited check is offered for saving only when the
// check pop-up (item 18) shows a check; when the program quits, the check
// state the tab put aside comes back.
TEST_F(Commands, QuitOnPayHistoryOffersToSaveAnEditedCheck) {
    Handle ditl = GetResource(FourCC("DITL"), 604);
    ASSERT_NE(ditl, nullptr);
    AppendDITL(EZDialog(), ditl, overlayDITL);
    ControlHandle popup = nullptr;
    ASSERT_EQ(GetDialogItemAsControl(EZDialog(), 18, &popup), noErr);
    MenuRef checks = NewMenu(30001, Str255("Checks"));
    AppendMenuItemText(checks, Str255("01/09/26  #1001"));
    AppendMenuItemText(checks, Str255("01/16/26  #1002"));
    tab().menus[0] = checks;
    SetControlPopupMenuHandle(popup, checks);
    SetControlMinimum(popup, 0);
    SetControlMaximum(popup, 2);
    GLOBALVARIABLES_G_CURRENTMODE = kModePayHistory;

    const struct {
        const char* name;
        SmallInt shown;              // the pop-up's value
        std::vector<DialogItemIndex> answers;  // alert 709, then the note
        bool quits;
    } cases[] = {
        {"no check shown", 0, {}, true},
        {"cancel", 2, {2}, false},
        {"don't save", 2, {3}, true},
        // The edited check cannot be written back yet: the program says so and keeps running.
        {"save", 2, {1, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetControlValue(popup, c.shown);
        GLOBALVARIABLES_DONEFLAG = false;
        GLOBALVARIABLES_PROCESSDIRTY = true;
        NEWPREFS_QUICKCALC = false;
        GLOBALVARIABLES_FIRSTYTD = nullptr;
        auto saved = reinterpret_cast<YTDRecinMem**>(NewHandleClear(8));
        MAINMENUS_SAVEDFIRSTYTD = saved;
        MAINMENUS_SAVEDQUICKCALC = true;
        MAINMENUS_SAVEDPROCESSDIRTY = false;
        const std::size_t before = platform::ShownAlerts().size();
        for (DialogItemIndex answer : c.answers) user.alertButton(answer);

        choose(kFileMenu, kQuitItem);

        EXPECT_TRUE(user.finished());
        const auto& shown = platform::ShownAlerts();
        ASSERT_EQ(shown.size(), before + c.answers.size());
        if (!c.answers.empty()) {
            EXPECT_EQ(shown[before].alertID, 709);
            EXPECT_NE(shown[before].texts[0].find("01/16/26  #1002"), std::string::npos) << shown[before].texts[0];
        }
        EXPECT_EQ(GLOBALVARIABLES_DONEFLAG, c.quits);
        EXPECT_EQ(GLOBALVARIABLES_FIRSTYTD, c.quits ? saved : nullptr);
        EXPECT_EQ(NEWPREFS_QUICKCALC, c.quits);
        EXPECT_EQ(GLOBALVARIABLES_PROCESSDIRTY, !c.quits);
        DisposeHandle(reinterpret_cast<Handle>(saved));
        GLOBALVARIABLES_FIRSTYTD = nullptr;
        MAINMENUS_SAVEDFIRSTYTD = nullptr;
    }
}

// ---- Next and previous employee ---------------------------------------------------------

// Rows beginning with character 3 (file missing) or a carriage return
// (inactive) are passed over; at either end of the list nothing moves.
TEST_F(Commands, NextAndPreviousEmployeePassOverMarkedRows) {
    const std::vector<std::string> five = {"Adams, Al", "\x03" "Baker, Ann", "Clark, Bo", "\r" "Davis, Cy",
                                           "Evans, Di"};
    const std::vector<std::string> marked = {"\x03" "Adams, Al", "Baker, Ann", "\r" "Clark, Bo"};
    const struct {
        const char* name;
        const std::vector<std::string>* rows;
        int selected;
        SmallInt item;  // 8 next, 9 previous
        int expected;
    } cases[] = {
        {"next passes over a missing file", &five, 0, 8, 2},
        {"next passes over an inactive employee", &five, 2, 8, 4},
        {"next on the last row", &five, 4, 8, 4},
        {"previous on the first row", &five, 0, 9, 0},
        {"previous passes over a marked row", &five, 4, 9, 2},
        {"next with nothing selected starts at the top", &five, -1, 8, 0},
        {"previous with nothing selected starts at the bottom", &five, -1, 9, 4},
        {"next reaches only a marked row", &marked, 1, 8, 1},
        {"previous reaches only a marked row", &marked, 1, 9, 1},
        {"next with nothing selected skips a marked first row", &marked, -1, 8, 1},
    };
    SetPortWindowPort(EZWindow());
    const Rect bar{144, 889, 535, 905};
    ControlHandle scroll = NewControl(EZWindow(), &bar, Str255(), true, 5, 0, 10, scrollBarProc, 0);
    tab().scrollBar = scroll;
    GLOBALVARIABLES_G_CURRENTMODE = kModeProcessPayroll;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetControlMaximum(scroll, 10);
        SetControlValue(scroll, 5);
        setRows(*c.rows, c.selected);
        // Only a move loads a check (and with it the scroll bar's range); these
        // employees have no files, which the load tells in alert 719.
        const bool moved = c.expected != c.selected;
        if (moved) platform::ScriptedUser::Get().alertButton(1);
        choose(kProcessMenu, c.item);
        EXPECT_EQ(selectedRow(), c.expected);
        EXPECT_TRUE(platform::ScriptedUser::Get().finished());
        EXPECT_EQ(GetControlMaximum(scroll), moved ? 0 : 10);
        EXPECT_EQ(GetControlValue(scroll), moved ? 0 : 5);
    }
    setRows({});
    const std::size_t alerts = platform::ShownAlerts().size();
    choose(kProcessMenu, 8);
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_EQ(platform::ShownAlerts().size(), alerts);
}

// ---- Edit --------------------------------------------------------------------------------

// Cut and Copy put the field's selection on the clipboard, Paste takes the
// clipboard's text into the field, Clear removes the selection; every change
// to the field marks the tab edited, as typing does.
TEST_F(Commands, EditCommandsMoveTextThroughTheClipboard) {
    GLOBALVARIABLES_G_CURRENTMODE = kModeEmployees;
    const TEHandle field = activeField("Ann Baker", 0, 4);

    choose(kEditMenu, 4);  // Copy
    EXPECT_EQ(platform::ScrapBytes(kScrapFlavorTypeText), "Ann ");
    EXPECT_EQ(fieldText(field), "Ann Baker");
    EXPECT_FALSE(tab().changed);

    choose(kEditMenu, 3);  // Cut
    EXPECT_EQ(fieldText(field), "Baker");
    EXPECT_EQ(platform::ScrapBytes(kScrapFlavorTypeText), "Ann ");
    EXPECT_TRUE(tab().changed);

    TESetSelect(5, 5, field);
    ZeroScrap();
    PutScrap(5, FourCC("TEXT"), ", Ann");
    choose(kEditMenu, 5);  // Paste
    EXPECT_EQ(fieldText(field), "Baker, Ann");

    TESetSelect(0, 7, field);
    choose(kEditMenu, 6);  // Clear
    EXPECT_EQ(fieldText(field), "Ann");
    EXPECT_EQ(platform::ScrapBytes(kScrapFlavorTypeText), ", Ann");

    // On a check tab the change marks the check edited.
    GLOBALVARIABLES_G_CURRENTMODE = kModeProcessPayroll;
    choose(kEditMenu, 5);
    EXPECT_EQ(fieldText(field), ", AnnAnn");
    EXPECT_TRUE(GLOBALVARIABLES_PROCESSDIRTY);

    // Without an active field there is nothing to work on, and the
    // clipboard keeps what it holds.
    tab().activeText = nullptr;
    ZeroScrap();
    PutScrap(4, FourCC("TEXT"), "kept");
    choose(kEditMenu, 5);
    choose(kEditMenu, 3);
    EXPECT_EQ(fieldText(field), ", AnnAnn");
    EXPECT_EQ(platform::ScrapBytes(kScrapFlavorTypeText), "kept");
    EXPECT_TRUE(platform::ShownAlerts().empty());
}

// ---- Hours imports ----------------------------------------------------------------------

// On the Process Payroll tab File item 10 stops a chosen hours import after
// asking; on a tab other than Employees and Process Payroll it does nothing.
TEST_F(Commands, FileItemTenStopsAnHoursImportAfterAsking) {
    const struct {
        SmallInt mode;
        DialogItemIndex answer;  // 0: no question
        bool cleared;
    } cases[] = {{kModeProcessPayroll, 2, false}, {kModeProcessPayroll, 1, true}, {kModeReports, 0, false},
                 {kModePayHistory, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " answer " << c.answer);
        GLOBALVARIABLES_G_CURRENTMODE = c.mode;
        IMPORTEMPLOYEES_IMPORTHOURSFROM = Str255("Week 12.txt");
        MULTIMAINDLOGS_IMPORTFROMTC = true;
        const std::size_t before = platform::ShownAlerts().size();
        if (c.answer) user.alertButton(c.answer);
        choose(kFileMenu, 10);
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(IMPORTEMPLOYEES_IMPORTHOURSFROM.size() == 0, c.cleared);
        EXPECT_EQ(MULTIMAINDLOGS_IMPORTFROMTC, c.answer == 0);
        ASSERT_EQ(platform::ShownAlerts().size(), before + (c.answer ? 1 : 0));
        if (c.answer) {
            EXPECT_EQ(alertTexts().back(),
                      "1041: Are you sure that you want to stop importing hours from \"Week 12.txt\"?");
        }
    }
}

// File item 11 switches the hours from time cards off: the import name goes
// and neither item keeps its check mark.
TEST_F(Commands, FileItemElevenSwitchesHoursFromTimeCardsOff) {
    GLOBALVARIABLES_G_CURRENTMODE = kModeProcessPayroll;
    MULTIMAINDLOGS_IMPORTFROMTC = true;
    IMPORTEMPLOYEES_IMPORTHOURSFROM = Str255("Week 12.txt");
    CheckMenuItem(slot(1), 10, true);
    CheckMenuItem(slot(1), 11, true);
    choose(kFileMenu, 11);
    EXPECT_FALSE(MULTIMAINDLOGS_IMPORTFROMTC);
    EXPECT_EQ(IMPORTEMPLOYEES_IMPORTHOURSFROM.size(), 0);
    EXPECT_FALSE(checked(1, 10));
    EXPECT_FALSE(checked(1, 11));
    EXPECT_TRUE(platform::ShownAlerts().empty());
}

}  // namespace
