// The shared behaviour of the program's modal dialogs: the set-up after a
// dialog is shown, mouse-downs in the menu bar and the title bar while it
// runs, and one step of a dialog's own event loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/MenuBarService.h"
#include "platform/Menus.h"
#include "platform/Scrap.h"
#include "platform/ScriptedUser.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "tests/support/ScratchHome.h"
#include "ui/Utilities.h"

namespace {

using platform::ScriptedUser;

constexpr SmallInt kTestDialog = 30000;  // OK, Cancel, a text field (3), a check box, a pop-up, "^0"
constexpr SmallInt kFileMenuID = 1001;

class ModalDialogHelpersTest : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();
    DialogPtr dialog = nullptr;

    void SetUp() override {
        ScratchHome::SetUp();
        GLOBALVARIABLES_RESETALL();
        MenuRef file = NewMenu(kFileMenuID, Str255("File"));
        AppendMenu(file, Str255("New;Close"));
        InsertMenu(file, 0);
        MenuRef edit = NewMenu(kEditMenuID, Str255("Edit"));
        AppendMenu(edit, Str255("Undo;(-;Cut;Copy;Paste;Clear"));
        InsertMenu(edit, 0);
        dialog = GetNewDialog(kTestDialog, nullptr, kFirstWindowOfClass);
        ASSERT_NE(dialog, nullptr);
        SetItemText(3, "Acme Payroll");
    }

    void SetItemText(DialogItemIndex item, const char* text) {
        DialogItemType kind;
        Handle h;
        Rect box;
        GetDialogItem(dialog, item, &kind, &h, &box);
        SetDialogItemText(h, Str255(text));
    }

    std::string ItemText(DialogItemIndex item) { return platform::DialogItemTextUtf8(dialog, item); }

    // The loop of a dialog: every mouse-down is offered to
    // UTILITIES_HANDLEMMMDOWN first (its answers are collected), the rest
    // goes through one loop step, until item 1 or 2.
    DialogItemIndex Run(std::vector<bool>& answers) {
        DialogItemIndex item = 0;
        while (item != 1 && item != 2) {
            EventRecord e{};
            WaitNextEvent(everyEvent, &e, 15, nullptr);
            if (e.what == mouseDown) {
                answers.push_back(UTILITIES_HANDLEMMMDOWN(e, dialog));
                if (answers.back()) continue;
            }
            item = utilities::HandleModalDialogEvent(dialog, e);
        }
        return item;
    }
};

TEST_F(ModalDialogHelpersTest, SetUpSelectsTheFieldAndInvalidatesTheDialogKeepingThePort) {
    Rect r{500, 500, 600, 700};
    WindowPtr other = NewCWindow(nullptr, &r, Str255("Other"), true, documentProc, nullptr, false, 0);
    SetPortWindowPort(other);
    ValidWindowRect(dialog, &dialog->portRect);
    UTILITIES_SETUPMM(dialog);
    GrafPtr port = nullptr;
    GetPort(&port);
    EXPECT_EQ(port, GetWindowPort(other));
    TEHandle te = GetDialogTextEditHandle(dialog);
    ASSERT_NE(te, nullptr);
    EXPECT_TRUE((**te).active);
    EXPECT_EQ((**te).selStart, 0);
    EXPECT_EQ((**te).selEnd, 12);
    EXPECT_TRUE(IsWindowUpdatePending(dialog));
    DialogItemIndex hit = 0;
    EventRecord e{};
    EXPECT_TRUE(UTILITIES_FAKEMMFILTER(dialog, &e, &hit));
    EXPECT_EQ(hit, 1);
}

TEST_F(ModalDialogHelpersTest, EditMenuCopyAndPasteActOnTheDialogsTextWhileOtherMenusDoNothing) {
    UTILITIES_SETUPMM(dialog);  // all of "Acme Payroll" selected
    ZeroScrap();
    user.menu(kEditMenuID, 4)  // Copy
        .key("end")
        .type(" Inc")
        .menu(kEditMenuID, 5)  // Paste
        .menu(kFileMenuID, 2)  // Close: not for the dialog
        .clickAt(Point{5, 1000})  // the menu bar, no choice
        .then([&] { EXPECT_EQ(FrontWindow(), dialog) << "the dialog stays up"; })
        .key("return");
    std::vector<bool> answers;
    EXPECT_EQ(Run(answers), 1);
    EXPECT_EQ(answers, (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(platform::ScrapBytes(kScrapFlavorTypeText), "Acme Payroll");
    EXPECT_EQ(ItemText(3), "Acme Payroll IncAcme Payroll");
    EXPECT_EQ(platform::HilitedMenu(), 0) << "the menu title is taken off";

    // Cut moves the selection to the clipboard.
    SelectDialogItemText(dialog, 3, 0, 5);
    user.menu(kEditMenuID, 3).key("return");
    answers.clear();
    Run(answers);
    EXPECT_EQ(platform::ScrapBytes(kScrapFlavorTypeText), "Acme ");
    EXPECT_EQ(ItemText(3), "Payroll IncAcme Payroll");
}

// A dialog that runs its own loop through HandleModalDialogEvent serves the
// Edit menu on its text and no other menu: while it waits the File menu is
// shown dimmed and chooses nothing, the Edit menu is shown as it is and acts
// on the text; once the dialog is put away the bar is shown enabled again.
TEST_F(ModalDialogHelpersTest, WhileItsOwnLoopWaitsTheBarIsDimmedButTheEditMenu) {
    UTILITIES_SETUPMM(dialog);  // all of "Acme Payroll" selected
    ZeroScrap();
    bool fileShown = true, editShown = false;
    user.then([&] {
            fileShown = platform::MenuTitleShownEnabled(kFileMenuID);
            editShown = platform::MenuTitleShownEnabled(kEditMenuID);
        })
        .menu(kFileMenuID, 1)
        .menu(kEditMenuID, 4)  // Copy
        .key("return");
    std::vector<long> chosen;
    DialogItemIndex item = 0;
    while (item != 1 && item != 2) {
        EventRecord e{};
        WaitNextEvent(everyEvent, &e, 15, nullptr);
        WindowPtr hit = nullptr;
        if (e.what == mouseDown && FindWindow(e.where, &hit) == inMenuBar) {
            // What the bar gives, then the choice as the loop takes it.
            chosen.push_back(MenuSelect(e.where));
            HiliteMenu(0);
            if ((chosen.back() >> 16) == kEditMenuID) UTILITIES_EDITDIALOGTEXT(dialog, SmallInt(chosen.back() & 0xFFFF));
            continue;
        }
        item = utilities::HandleModalDialogEvent(dialog, e);
    }
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_FALSE(fileShown) << "the File menu looked enabled behind the dialog";
    EXPECT_TRUE(editShown);
    EXPECT_EQ(chosen, (std::vector<long>{0, long(kEditMenuID) << 16 | 4}));
    EXPECT_EQ(platform::ScrapBytes(kScrapFlavorTypeText), "Acme Payroll");
    HideWindow(GetDialogWindow(dialog));
    EXPECT_TRUE(platform::MenuTitleShownEnabled(kFileMenuID));
    EXPECT_TRUE(platform::MenuTitleShownEnabled(kEditMenuID));
}

// The main menu bar's Edit menu (its items disabled while no text is
// edited) and the edit keys act on the text of a dialog run by the shared
// loop: Select All by Command-A, Copy and Cut by key, Paste and Clear by the
// menu; the menu's items are disabled again afterwards.
TEST_F(ModalDialogHelpersTest, TheMainEditMenuAndTheEditKeysActOnTheDialogsText) {
    MenuRef edit = NewMenu(kMainEditMenuID, Str255("Edit"));
    AppendMenu(edit, Str255("Undo;(-;Cut;Copy;Paste;Clear;(-;Find and Replace…"));
    InsertMenu(edit, 0);
    for (SmallInt item = kEditCutItem; item <= kEditClearItem; ++item) DisableMenuItem(edit, item);
    ZeroScrap();
    user.key("cmd-a")
        .key("cmd-c")
        .key("end")
        .type(" Inc")
        .menu(kMainEditMenuID, kEditPasteItem)
        .then([&] { EXPECT_EQ(ItemText(3), "Acme Payroll IncAcme Payroll"); })
        .key("cmd-a")
        .menu(kMainEditMenuID, kEditClearItem)
        .type("25")
        .then([&] { EXPECT_EQ(ItemText(3), "25"); })
        .key("cmd-a")
        .key("cmd-x")
        .then([&] { EXPECT_EQ(ItemText(3), ""); })
        .key("cmd-v")
        .key("cmd-a")
        .key("clear")  // the Clear key: the selected text goes, the dialog stays
        .type("12.50")
        .key("return");
    std::vector<bool> answers;
    EXPECT_EQ(Run(answers), 1);
    EXPECT_EQ(ItemText(3), "12.50");
    EXPECT_EQ(platform::ScrapBytes(kScrapFlavorTypeText), "25");
    for (SmallInt item = kEditCutItem; item <= kEditClearItem; ++item)
        EXPECT_FALSE(IsMenuItemEnabled(edit, item)) << item;
}

// In a field of several lines (a bank's name and address) Return starts a
// line; Enter is OK.
TEST_F(ModalDialogHelpersTest, ReturnStartsALineInAMultiLineFieldAndEnterIsOK) {
    Rect bounds{100, 100, 250, 400};
    std::string ditl = platform::EncodeDITL({{ctrlItem + btnCtrl, Rect{120, 220, 140, 290}, "OK", 0},
                                             {ctrlItem + btnCtrl, Rect{120, 140, 140, 210}, "Cancel", 0},
                                             {editText, Rect{10, 10, 74, 290}, "", 0}});
    Handle items = nullptr;
    PtrToHand(ditl.data(), &items, Size(ditl.size()));
    DisposeDialog(dialog);
    dialog = NewDialog(nullptr, &bounds, Str255("Bank"), true, movableDBoxProc, kFirstWindowOfClass, false, 0, items);
    DisposeHandle(items);
    ASSERT_NE(dialog, nullptr);
    user.type("First Bank").key("return").type("1 Main St").key("enter");
    std::vector<bool> answers;
    EXPECT_EQ(Run(answers), 1);
    EXPECT_EQ(ItemText(3), "First Bank\r1 Main St");
}

TEST_F(ModalDialogHelpersTest, WithoutATextFieldTheEditCommandsLeaveTheClipboardAlone) {
    Rect bounds{100, 100, 200, 300};
    std::string ditl = platform::EncodeDITL({{ctrlItem + btnCtrl, Rect{60, 120, 80, 190}, "OK", 0}});
    Handle items = nullptr;
    PtrToHand(ditl.data(), &items, Size(ditl.size()));
    DialogPtr plain = NewDialog(nullptr, &bounds, Str255("Plain"), true, movableDBoxProc, kFirstWindowOfClass, false,
                                0, items);
    DisposeHandle(items);
    PutScrap(4, kScrapFlavorTypeText, "kept");
    user.menu(kEditMenuID, 3).menu(kEditMenuID, 5);
    for (int i = 0; i < 2; ++i) {
        EventRecord e{};
        for (;;) {
            WaitNextEvent(everyEvent, &e, 15, nullptr);
            if (e.what == mouseDown) break;
            utilities::HandleModalDialogEvent(plain, e);
        }
        EXPECT_TRUE(UTILITIES_HANDLEMMMDOWN(e, plain));
    }
    EXPECT_EQ(platform::ScrapBytes(kScrapFlavorTypeText), "kept");
    DisposeDialog(plain);
}

TEST_F(ModalDialogHelpersTest, TitleBarDragsStayInTheDragRectangleAndOtherWindowsAreLeftAlone) {
    GLOBALVARIABLES_DRAGRECT = Rect{25, 4, 400, 600};
    Rect r{500, 650, 600, 950};
    WindowPtr behind = NewCWindow(nullptr, &r, Str255("Behind"), true, documentProc, nullptr, false, 0);
    const Rect before = dialog->content;
    const Rect behindTitle = platform::TitleBarRect(behind);
    user.dragTitleBar(2000, 2000)
        .clickAt(Point{SmallInt(behindTitle.top + 3), SmallInt(behindTitle.left + 60)})
        .key("escape");
    std::vector<bool> answers;
    EXPECT_EQ(Run(answers), 2);
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    // The mouse was held inside the drag rectangle: the grabbed point of the
    // title bar ends at its bottom-right corner.
    const Rect title = platform::TitleBarRect(dialog);
    const Point corner{399, 599};
    EXPECT_TRUE(PtInRect(corner, &title));
    EXPECT_GT(dialog->content.top, before.top);
    EXPECT_EQ(behind->content.top, r.top) << "the window behind is not dragged";
    EXPECT_EQ(FrontNonFloatingWindow(), dialog);
}

TEST_F(ModalDialogHelpersTest, AClickOnAButtonIsLeftToTheCallerAndOtherUpdatesAreDrawn) {
    Rect r{500, 650, 600, 950};
    WindowPtr behind = NewCWindow(nullptr, &r, Str255("Behind"), true, documentProc, nullptr, false, 0);
    Rect all{0, 0, 100, 300};
    InvalWindowRect(behind, &all);
    user.clickItem(2);
    std::vector<bool> answers;
    EXPECT_EQ(Run(answers), 2) << "the Dialog Manager reports the Cancel button";
    EXPECT_EQ(answers, (std::vector<bool>{false}));
    EXPECT_FALSE(IsWindowUpdatePending(behind)) << "DotheUpdate took the other window's update";
    EXPECT_FALSE(IsWindowUpdatePending(dialog));
}

TEST_F(ModalDialogHelpersTest, ItemTextsAndCheckBoxesByItemNumber) {
    utilities::SetDialogItemString(dialog, 3, Str255("Payroll"));
    EXPECT_EQ(utilities::DialogItemString(dialog, 3).utf8(), "Payroll");
    EXPECT_EQ(utilities::DialogItemString(dialog, 4).utf8(), "Check box");

    EXPECT_FALSE(utilities::CheckBoxOn(dialog, 4));
    utilities::ToggleCheckBox(dialog, 4);
    EXPECT_TRUE(utilities::CheckBoxOn(dialog, 4));
    utilities::SetCheckBox(dialog, 4, false);
    EXPECT_FALSE(utilities::CheckBoxOn(dialog, 4));

    // An item the dialog does not have reads as empty and takes no text; a
    // text field is no check box.
    EXPECT_EQ(utilities::DialogItemString(dialog, 99).utf8(), "");
    utilities::SetDialogItemString(dialog, 99, Str255("lost"));
    utilities::SetCheckBox(dialog, 3, true);
    utilities::ToggleCheckBox(dialog, 99);
    EXPECT_FALSE(utilities::CheckBoxOn(dialog, 3));
    EXPECT_FALSE(utilities::CheckBoxOn(dialog, 99));
    EXPECT_EQ(ItemText(3), "Payroll");
}

struct KeyCase {
    const char* key;
    utilities::EscapeKey escape;
    DialogItemIndex item;
};

class ModalKeys : public ModalDialogHelpersTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ModalKeys, ReturnEnterEscapeAndCommandW) {
    user.key(GetParam().key).key("cmd-.");  // the second key ends the loops that ignore the first
    utilities::ModalEventOptions options;
    options.escape = GetParam().escape;
    DialogItemIndex item = 0;
    while (item == 0) item = utilities::NextModalDialogItem(dialog, options);
    EXPECT_EQ(item, GetParam().item);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ModalKeys,
    ::testing::Values(KeyCase{"return", utilities::EscapeKey::Cancel, 1},
                      KeyCase{"enter", utilities::EscapeKey::Cancel, 1},
                      KeyCase{"escape", utilities::EscapeKey::Cancel, 2},
                      KeyCase{"cmd-w", utilities::EscapeKey::Cancel, 2},
                      KeyCase{"escape", utilities::EscapeKey::OK, 1}, KeyCase{"cmd-w", utilities::EscapeKey::OK, 1},
                      KeyCase{"escape", utilities::EscapeKey::Ignored, 3}));

}  // namespace
