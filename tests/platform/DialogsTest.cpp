#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/MenuBarService.h"
#include "platform/Menus.h"
#include "platform/Fonts.h"
#include "platform/QuickDraw.h"
#include "platform/Memory.h"
#include "platform/Scrap.h"
#include "platform/ScriptedUser.h"
#include "platform/Sound.h"
#include "platform/StopSignals.h"
#include "platform/Windows.h"
#include "tests/support/ScratchHome.h"

namespace {

using platform::ScriptedUser;

constexpr SmallInt kTestDialog = 30000;  // OK, Cancel, a text field, a check box, a pop-up, "^0"

class DialogsTest : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    // Dialog 30000 with a second text field appended below the first.
    DialogPtr OpenTestDialog() {
        DialogPtr d = GetNewDialog(kTestDialog, nullptr, kFirstWindowOfClass);
        if (!d) return nullptr;
        std::string extra = platform::EncodeDITL({{editText, Rect{0, 100, 16, 320}, "", 0}});
        Handle h = nullptr;
        PtrToHand(extra.data(), &h, Size(extra.size()));
        AppendDITL(d, h, appendDITLBottom);  // the dialog grows to hold it
        DisposeHandle(h);
        SetDialogDefaultItem(d, 1);
        SetDialogCancelItem(d, 2);
        return d;
    }

    // The loop of a typical modal dialog: check boxes toggle, 1 and 2 end it.
    DialogItemIndex Run(DialogPtr d) {
        DialogItemIndex item = 0;
        do {
            ModalDialog(nullptr, &item);
            if (item == 4) {
                ControlHandle c;
                GetDialogItemAsControl(d, 4, &c);
                SetControlValue(c, SmallInt(1 - GetControlValue(c)));
            }
        } while (item != 1 && item != 2);
        return item;
    }

    std::string Text(DialogPtr d, DialogItemIndex n) {
        DialogItemType type;
        Handle h;
        Rect box;
        GetDialogItem(d, n, &type, &h, &box);
        Str255 s;
        GetDialogItemText(h, s);
        return s.utf8();
    }
};

TEST_F(DialogsTest, TheScriptedUserFillsTheTestDialog) {
    ParamText("Pay period ends 12/31/26", "", "", "");
    DialogPtr d = OpenTestDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(CountDITL(d), 7);
    EXPECT_EQ(GetDialogKeyboardFocusItem(d), 3);

    user.waitDialog(kTestDialog)
        .type("Acme")
        .key("tab")
        .type("42")
        .key("shift-tab")  // back to item 3, all of it selected
        .key("right")
        .key("backspace")
        .type("s")
        .clickItem(4)
        .popup(5, "Three")
        .then([&] {
            EXPECT_EQ(user.itemText(3), "Acms");
            EXPECT_EQ(user.itemText(6), "Pay period ends 12/31/26");
            EXPECT_EQ(user.itemValue(4), 1);
        })
        .key("return");
    EXPECT_EQ(Run(d), 1);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(Text(d, 3), "Acms");
    EXPECT_EQ(Text(d, 7), "42");
    EXPECT_EQ(platform::DialogItemValue(d, 4), 1);
    EXPECT_EQ(platform::DialogItemValue(d, 5), 3);
    // The static text keeps its own "^0"; what is shown has the parameter.
    EXPECT_EQ(Text(d, 6), "^0");
    DisposeDialog(d);
    EXPECT_EQ(FrontWindow(), nullptr);
}

struct EndCase {
    const char* lastStep;
    DialogItemIndex item;
};

class DialogEndKeys : public DialogsTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(DialogEndKeys, ReturnAndEnterAreOkEscapeAndCommandPeriodCancel) {
    DialogPtr d = OpenTestDialog();
    ASSERT_NE(d, nullptr);
    user.parse(std::string("wait dialog 30000\ntype \"x\"\n") + GetParam().lastStep + "\n");
    EXPECT_EQ(Run(d), GetParam().item);
    EXPECT_EQ(Text(d, 3), "x");
    DisposeDialog(d);
}

INSTANTIATE_TEST_SUITE_P(Keys, DialogEndKeys,
                         ::testing::Values(EndCase{"key return", 1}, EndCase{"key enter", 1}, EndCase{"key escape", 2},
                                           EndCase{"key cmd-.", 2}, EndCase{"click item 2", 2},
                                           EndCase{"click item 1", 1}));

TEST_F(DialogsTest, AModalLoopWithoutScriptedInputFailsNamingTheDialog) {
    DialogPtr d = OpenTestDialog();
    ASSERT_NE(d, nullptr);
    user.setIdleLimit(50);
    try {
        Run(d);
        FAIL() << "the loop came back without input";
    } catch (const platform::ScriptExhausted& e) {
        EXPECT_NE(std::string(e.what()).find("\"Test Dialog\" (dialog 30000)"), std::string::npos) << e.what();
    }
}

// The loop most of the program's dialogs run: their own keys first, then the
// dialog's events to DialogSelect.
TEST_F(DialogsTest, ALoopOfItsOwnPassesTheRestToDialogSelect) {
    DialogPtr d = OpenTestDialog();
    ASSERT_NE(d, nullptr);
    int drawn = 0;
    user.type("Bolt").key("tab").type("7").clickItem(4).key("cmd-w");
    DialogItemIndex item = 0;
    while (item != 1 && item != 2) {
        EventRecord e;
        if (!WaitNextEvent(everyEvent, &e, 15, nullptr) && e.what != nullEvent) continue;
        if (e.what == keyDown) {
            const char c = char(e.message & charCodeMask);
            if (c == kReturnCharCode || c == kEnterCharCode) {
                item = 1;
                continue;
            }
            if (c == kEscapeCharCode || ((e.modifiers & cmdKey) && (c == 'w' || c == 'W'))) {
                item = 2;
                continue;
            }
        }
        if (e.what == updateEvt && EventWindow(e) == d) ++drawn;
        DialogPtr which = nullptr;
        DialogItemIndex hit = 0;
        if (IsDialogEvent(&e) && DialogSelect(&e, &which, &hit) && which == d && hit == 4) {
            ControlHandle c;
            GetDialogItemAsControl(d, 4, &c);
            SetControlValue(c, 1);
        }
    }
    EXPECT_EQ(item, 2);
    EXPECT_EQ(drawn, 1);
    EXPECT_FALSE(IsWindowUpdatePending(d)) << "DialogSelect drew it";
    EXPECT_EQ(Text(d, 3), "Bolt");
    EXPECT_EQ(Text(d, 7), "7");
    EXPECT_EQ(platform::DialogItemValue(d, 4), 1);
    DisposeDialog(d);
}

int gUserDrawn = 0;
void DrawUserItem(DialogPtr, DialogItemIndex item) { gUserDrawn = item; }

TEST_F(DialogsTest, UserItemsAreDrawnByTheirProcedureAndReportClicks) {
    std::string ditl = platform::EncodeDITL({{ctrlItem + btnCtrl, Rect{70, 120, 90, 190}, "Done", 0},
                                             {userItem, Rect{10, 10, 60, 190}, "", 0},
                                             {picItem | itemDisable, Rect{70, 10, 90, 40}, "", 31999},
                                             {iconItem, Rect{70, 50, 102, 82}, "", 31999}});
    Handle h = nullptr;
    PtrToHand(ditl.data(), &h, Size(ditl.size()));
    Rect bounds{100, 100, 210, 300};
    DialogPtr d = NewDialog(nullptr, &bounds, "Built", true, movableDBoxProc, kFirstWindowOfClass, false, 5, h);
    DisposeHandle(h);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(GetWRefCon(d), 5);
    EXPECT_EQ(GetDialogFromWindow(d), d);
    Rect box;
    DialogItemType type;
    Handle item;
    GetDialogItem(d, 2, &type, &item, &box);
    SetDialogItem(d, 2, userItem, UserItemHandle(&DrawUserItem), &box);
    DrawDialog(d);
    EXPECT_EQ(gUserDrawn, 2);
    user.clickItemAt(2, Point{5, 5}).clickItem(3).clickItem(4).clickItem(1);
    DialogItemIndex hit = 0;
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 2);
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 4) << "the disabled picture is passed over";
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 1);
    EXPECT_EQ(FindDialogItem(d, Point{20, 20}), 1) << "counted from 0";
    DisposeDialog(d);
}

TEST_F(DialogsTest, ClicksOnDisabledOrHiddenItemsAreNotReported) {
    DialogPtr d = OpenTestDialog();
    ASSERT_NE(d, nullptr);
    // Item 6 is a disabled static text; a hidden OK button cannot be clicked.
    HideDialogItem(d, 1);
    Rect r;
    DialogItemType t;
    Handle h;
    GetDialogItem(d, 1, &t, &h, &r);
    EXPECT_GE(r.left, 16384);
    user.clickItem(6).clickItem(2);
    EXPECT_EQ(Run(d), 2);
    EXPECT_TRUE(user.finished());
    user.clickItem(1);
    EXPECT_THROW(Run(d), platform::ScriptFailure);
    ShowDialogItem(d, 1);
    EXPECT_EQ(platform::DialogItemRect(d, 1).left, 250);
}

TEST_F(DialogsTest, AlertTextsComeFromParamText) {
    ParamText("The disk is full.", "", "", "");
    user.alertButton(1);
    EXPECT_EQ(StopAlert(1045, nullptr), 1);
    const platform::ShownAlert* a = user.lastAlert();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->alertID, 1045);
    EXPECT_EQ(a->kind, kAlertStopAlert);
    EXPECT_EQ(a->texts, std::vector<std::string>{"The disk is full."});
    EXPECT_EQ(a->buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(a->answer, 1);
    EXPECT_EQ(FrontWindow(), nullptr);
    // Return takes the default button; the stage's beep is heard (counted).
    const int beeps = platform::BeepCount();
    user.key("return");
    EXPECT_EQ(NoteAlert(1045, nullptr), 1);
    EXPECT_GT(platform::BeepCount(), beeps);
}

// While an alert (or any dialog run by ModalDialog) waits, the menus of the
// bar are shown dimmed and a menu chosen does nothing; their own enabling is
// kept, and they are shown enabled again once it is answered.
TEST_F(DialogsTest, TheMenusAreShownDimmedWhileAModalDialogWaits) {
    MenuRef file = NewMenu(301, "File");
    AppendMenu(file, "Quit");
    InsertMenu(file, 0);
    ASSERT_TRUE(platform::MenuTitleShownEnabled(301));
    bool shown = true, ownEnabling = false;
    ParamText("The disk is full.", "", "", "");
    user.then([&] {
        shown = platform::MenuTitleShownEnabled(301);
        ownEnabling = IsMenuItemEnabled(file, 0) && IsMenuItemEnabled(file, 1);
    });
    user.menu(301, 1).alertButton(1);
    EXPECT_EQ(StopAlert(1045, nullptr), 1);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_FALSE(shown) << "the File menu looked enabled behind the alert";
    EXPECT_TRUE(ownEnabling);
    EXPECT_TRUE(platform::MenuTitleShownEnabled(301));
    DeleteMenu(301);
    DisposeMenu(file);
}

// Which menus of the bar a loop that waits serves is decided by the window
// in front: a modal dialog whose own loop said nothing serves none, one whose
// loop serves some menus or the whole bar serves those, a document window the
// whole bar, a document window shown in front of a modal dialog (help opened
// from it) leaves it to the dialog behind, and the main loop's wait serves
// the whole bar whatever is in front. A menu not served is shown dimmed and
// chooses nothing; once the windows are gone the bar is served again.
TEST_F(DialogsTest, TheWindowInFrontDecidesWhichMenusOfTheBarAreServed) {
    constexpr SmallInt kFile = 301, kEdit = 302;
    MenuRef file = NewMenu(kFile, "File");
    AppendMenu(file, "Quit");
    InsertMenu(file, 0);
    MenuRef edit = NewMenu(kEdit, "Edit");
    AppendMenu(edit, "Copy");
    InsertMenu(edit, 0);
    enum Said { kNothing, kFileOnly, kWholeBar };
    struct Case {
        const char* what;
        bool modal;
        Said said;
        bool documentInFront;
        bool mainLoop;
        bool fileServed, editServed;
    };
    const Case cases[] = {
        {"a modal dialog's own loop", true, kNothing, false, false, false, false},
        {"a modal dialog whose loop serves its File menu", true, kFileOnly, false, false, true, false},
        {"a modal dialog whose loop serves the whole bar", true, kWholeBar, false, false, true, true},
        {"help opened from a modal dialog", true, kNothing, true, false, false, false},
        {"help opened from a dialog that serves its File menu", true, kFileOnly, true, false, true, false},
        {"the main loop with a modal dialog up", true, kNothing, false, true, true, true},
        {"a document window", false, kNothing, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogPtr d = c.modal ? GetNewDialog(kTestDialog, nullptr, kFirstWindowOfClass) : nullptr;
        if (c.modal) {
            ASSERT_NE(d, nullptr);
            ShowWindow(GetDialogWindow(d));
        }
        if (c.said == kFileOnly) platform::ServeMenusIn(GetDialogWindow(d), {kFile});
        if (c.said == kWholeBar) platform::ServeMenuBarIn(GetDialogWindow(d));
        WindowPtr document = nullptr;
        if (c.documentInFront) {
            Rect r{300, 300, 400, 500};
            document = NewCWindow(nullptr, &r, "Help", false, documentProc, kFirstWindowOfClass, true, 0);
            ShowWindow(document);
        }
        bool fileShown = !c.fileServed, editShown = !c.editServed;
        user.then([&] {
                fileShown = platform::MenuTitleShownEnabled(kFile);
                editShown = platform::MenuTitleShownEnabled(kEdit);
            })
            .menu(kFile, 1);
        long chosen = -1;
        while (chosen < 0) {
            EventRecord e{};
            if (c.mainLoop) {
                const platform::MainLoopWait mainLoop;
                WaitNextEvent(everyEvent, &e, 15, nullptr);
            } else {
                WaitNextEvent(everyEvent, &e, 15, nullptr);
            }
            WindowPtr hit = nullptr;
            if (e.what == updateEvt) {
                BeginUpdate(reinterpret_cast<WindowPtr>(e.message));
                EndUpdate(reinterpret_cast<WindowPtr>(e.message));
            } else if (e.what == mouseDown && FindWindow(e.where, &hit) == inMenuBar) {
                chosen = MenuSelect(e.where);
                HiliteMenu(0);
            }
        }
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(fileShown, c.fileServed);
        EXPECT_EQ(editShown, c.editServed);
        EXPECT_EQ(chosen, c.fileServed ? (long(kFile) << 16 | 1) : 0L);
        if (document) DisposeWindow(document);
        if (d) DisposeDialog(d);
        EXPECT_TRUE(platform::MenuTitleShownEnabled(kFile)) << "the bar is served again";
        EXPECT_TRUE(platform::MenuTitleShownEnabled(kEdit));
    }
    DeleteMenu(kEdit);
    DeleteMenu(kFile);
    DisposeMenu(edit);
    DisposeMenu(file);
}

// Button titles given for the next alert serve that alert only.
TEST_F(DialogsTest, TheNextAlertCanTitleItsButtonsForItsQuestion) {
    ParamText("Go on?", "", "", "");
    platform::SetNextAlertButtons({"No", "Yes"});
    user.alertButton(2).alertButton(2);
    EXPECT_EQ(CautionAlert(1059, nullptr), 2);
    EXPECT_EQ(user.lastAlert()->buttons, (std::vector<std::string>{"No", "Yes"}));
    EXPECT_EQ(CautionAlert(1059, nullptr), 2);
    EXPECT_EQ(user.lastAlert()->buttons, (std::vector<std::string>{"Cancel", "OK"}));
}

TEST_F(DialogsTest, AlertsBuiltInCodeHaveTheirOwnButtonsAndKeepCaretsInTheirTexts) {
    ParamText("not this", "", "", "");
    user.waitAlert().alertButton(2);
    DialogItemIndex hit = platform::AlertInCode(kAlertCautionAlert, "Delete ^0 employees?", "This cannot be undone.",
                                                {"Delete", "Keep"}, 2, 2);
    EXPECT_EQ(hit, 2);
    const platform::ShownAlert* a = user.lastAlert();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->alertID, 0);
    EXPECT_EQ(a->kind, kAlertCautionAlert);
    EXPECT_EQ(a->texts, (std::vector<std::string>{"Delete ^0 employees?", "This cannot be undone."}));
    EXPECT_EQ(a->buttons, (std::vector<std::string>{"Delete", "Keep"}));

    user.key("escape");
    EXPECT_EQ(platform::AlertInCode(kAlertStopAlert, "Quit?", "", {"Quit", "Cancel", "Save"}, 1, 2), 2);
    user.key("return");
    AlertStdAlertParamRec param;
    param.cancelText = kAlertDefaultCancelText;
    DialogItemIndex std = 0;
    EXPECT_EQ(StandardAlert(kAlertNoteAlert, "Saved.", "", &param, &std), noErr);
    EXPECT_EQ(std, kAlertStdAlertOKButton);
    EXPECT_EQ(user.lastAlert()->buttons, (std::vector<std::string>{"OK", "Cancel"}));
}

TEST_F(DialogsTest, CutCopyAndPasteGoThroughTheDeskScrap) {
    DialogPtr d = OpenTestDialog();
    ASSERT_NE(d, nullptr);
    DialogItemType t;
    Handle h;
    Rect r;
    GetDialogItem(d, 3, &t, &h, &r);
    SetDialogItemText(h, "Payroll");
    SelectDialogItemText(d, 3, 0, 3);
    DialogCopy(d);
    EXPECT_EQ(platform::ScrapBytes(kScrapFlavorTypeText), "Pay");
    SelectDialogItemText(d, 3, 7, 7);
    DialogPaste(d);
    EXPECT_EQ(Text(d, 3), "PayrollPay");
    SelectDialogItemText(d, 3, 0, 3);
    DialogCut(d);
    EXPECT_EQ(Text(d, 3), "rollPay");
    ZeroScrap();
    PutScrap(4, kScrapFlavorTypeText, "Acme");
    SelectDialogItemText(d, 3, 0, 32767);
    DialogPaste(d);
    EXPECT_EQ(Text(d, 3), "Acme");
    // The same with the keys while ModalDialog runs.
    user.key("cmd-a").key("cmd-x").type("Bolt ").key("cmd-v").key("return");
    EXPECT_EQ(Run(d), 1);
    EXPECT_EQ(Text(d, 3), "Bolt Acme");
    DisposeDialog(d);
}

// A loop of the program's own hands the edit keys to DialogSelect, which
// carries them out on the current text item and reports it as typed in:
// Command-A, C, X, V and Clear; other Command keys are left to the loop.
TEST_F(DialogsTest, DialogSelectTakesTheEditKeysOnTheCurrentTextItem) {
    struct Case {
        const char* keys;      // after the field holds "12.5", its caret at the end
        const char* expected;  // the field's text after typing "25"
    };
    const Case cases[] = {
        {"cmd-a", "25"},                         // all of it replaced
        {"cmd-a cmd-c right cmd-v", "12.512.525"},  // copied and pasted after itself
        {"cmd-a cmd-x", "25"},                   // cut away
        {"cmd-a cmd-x cmd-v cmd-v", "12.512.525"},
        {"cmd-a clear", "25"},                   // the Clear key deletes the selection
        {"cmd-q", "12.525"},                     // no edit key: nothing happens to the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        DialogPtr d = OpenTestDialog();
        ASSERT_NE(d, nullptr);
        user.type("12.5");
        std::string keys = c.keys;
        for (std::size_t at = 0; at < keys.size();) {
            const std::size_t end = keys.find(' ', at);
            user.key(keys.substr(at, end == std::string::npos ? std::string::npos : end - at));
            at = end == std::string::npos ? keys.size() : end + 1;
        }
        user.type("25").key("escape");
        DialogItemIndex reported = 0;
        bool ended = false;
        while (!ended) {
            EventRecord e;
            if (!WaitNextEvent(everyEvent, &e, 15, nullptr) && e.what != nullEvent) continue;
            if (e.what == keyDown && char(e.message & charCodeMask) == kEscapeCharCode && !IsClearKey(e)) {
                ended = true;
                continue;
            }
            DialogPtr which = nullptr;
            DialogItemIndex hit = 0;
            if (IsDialogEvent(&e) && DialogSelect(&e, &which, &hit) && (e.modifiers & cmdKey)) reported = hit;
        }
        EXPECT_EQ(Text(d, 3), c.expected);
        EXPECT_EQ(reported, std::string(c.keys) == "cmd-q" ? 0 : 3);
        DisposeDialog(d);
    }
}

// In a text field several lines high Return starts a line and only Enter
// presses the default button; in a one-line field Return presses it too.
TEST_F(DialogsTest, ReturnStartsALineInAMultiLineFieldAndEnterPressesOK) {
    std::string ditl = platform::EncodeDITL({{ctrlItem + btnCtrl, Rect{120, 220, 140, 290}, "OK", 0},
                                             {ctrlItem + btnCtrl, Rect{120, 140, 140, 210}, "Cancel", 0},
                                             {editText, Rect{10, 10, 74, 290}, "", 0},
                                             {editText, Rect{84, 10, 100, 290}, "", 0}});
    Handle items = nullptr;
    PtrToHand(ditl.data(), &items, Size(ditl.size()));
    const Rect bounds{100, 100, 250, 400};
    DialogPtr d = NewDialog(nullptr, &bounds, "Bank", true, 0, kFirstWindowOfClass, false, 0, items);
    DisposeHandle(items);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(DialogReturnStartsLine(d));
    user.type("First Bank").key("return").type("1 Main St").key("return").type("Springfield");
    user.key("enter");
    const auto run = [] {
        DialogItemIndex item = 0;
        do ModalDialog(nullptr, &item);
        while (item != 1 && item != 2);
        return item;
    };
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(Text(d, 3), "First Bank\r1 Main St\rSpringfield");
    // A one-line field: Return is OK.
    user.key("tab").type("x").key("return");
    EXPECT_EQ(run(), 1);
    EXPECT_FALSE(DialogReturnStartsLine(d));
    EXPECT_EQ(Text(d, 4), "x");
    DisposeDialog(d);
}

// Editable items appended to a dialog are made in the dialog's own text
// style, whatever font and size a drawing routine left in its port: a window
// whose items change with its tabs keeps its fields' size.
TEST_F(DialogsTest, AppendedFieldsTakeTheDialogsTextStyleNotThePortsOfTheMoment) {
    DialogPtr d = GetNewDialog(kTestDialog, nullptr, kFirstWindowOfClass);
    ASSERT_NE(d, nullptr);
    const DialogItemIndex first = 3;  // the resource's text field
    ASSERT_NE(d->items[first - 1].te, nullptr);
    const SmallInt font = (**d->items[first - 1].te).txFont, size = (**d->items[first - 1].te).txSize;
    const SmallInt lineHeight = (**d->items[first - 1].te).lineHeight;
    SetPortWindowPort(GetDialogWindow(d));
    TextFont(kFontIDGeneva);
    TextSize(9);
    TextFace(bold);
    std::string extra = platform::EncodeDITL({{editText, Rect{0, 100, 16, 320}, "", 0}});
    Handle h = nullptr;
    PtrToHand(extra.data(), &h, Size(extra.size()));
    AppendDITL(d, h, appendDITLBottom);
    DisposeHandle(h);
    const TEHandle appended = d->items.back().te;
    ASSERT_NE(appended, nullptr);
    EXPECT_EQ((**appended).txFont, font);
    EXPECT_EQ((**appended).txSize, size);
    EXPECT_EQ((**appended).txFace, normal);
    EXPECT_EQ((**appended).lineHeight, lineHeight);
    // The port keeps what its owner set.
    GrafPtr port = GetDialogPort(d);
    EXPECT_EQ(port->txFont, kFontIDGeneva);
    EXPECT_EQ(port->txSize, 9);
    DisposeDialog(d);
}

// A loop of the program's own that hands Return to DialogSelect: a
// one-line field never takes the line break (typed, or in a paste, whose
// lines it takes without their breaks), a field several lines high does.
TEST_F(DialogsTest, AOneLineFieldNeverTakesALineBreak) {
    std::string ditl = platform::EncodeDITL({{ctrlItem + btnCtrl, Rect{120, 220, 140, 290}, "Done", 0},
                                             {editText, Rect{10, 10, 26, 290}, "", 0},
                                             {editText, Rect{40, 10, 104, 290}, "", 0}});
    Handle items = nullptr;
    PtrToHand(ditl.data(), &items, Size(ditl.size()));
    const Rect bounds{100, 100, 250, 400};
    DialogPtr d = NewDialog(nullptr, &bounds, "Fields", true, 0, kFirstWindowOfClass, false, 0, items);
    DisposeHandle(items);
    ASSERT_NE(d, nullptr);
    ZeroScrap();
    PutScrap(7, kScrapFlavorTypeText, "12\r34\r5");
    user.type("5").key("return").type("0").key("cmd-v");
    user.key("tab").type("a").key("return").type("b").key("cmd-v").clickItem(1);
    for (DialogItemIndex hit = 0; hit != 1;) {
        EventRecord e;
        WaitNextEvent(everyEvent, &e, 15, nullptr);
        DialogPtr which = nullptr;
        if (!(IsDialogEvent(&e) && DialogSelect(&e, &which, &hit) && which == d)) hit = 0;
    }
    EXPECT_EQ(Text(d, 2), "5012345");
    EXPECT_EQ(Text(d, 3), "a\rb12\r34\r5");
    DisposeDialog(d);
}

TEST_F(DialogsTest, ShortenAndRemoveItems) {
    DialogPtr d = OpenTestDialog();
    ASSERT_NE(d, nullptr);
    ShortenDITL(d, 2);
    EXPECT_EQ(CountDITL(d), 5);
    EXPECT_EQ(GetDialogKeyboardFocusItem(d), 3);
    EXPECT_EQ(RemoveDialogItems(d, 3, 1, true), noErr);
    EXPECT_EQ(CountDITL(d), 4);
    EXPECT_EQ(GetDialogKeyboardFocusItem(d), 0);
    EXPECT_EQ(platform::DialogItemTextUtf8(d, 3), "Check box");
    DisposeDialog(d);
}

TEST_F(DialogsTest, ADialogIsDrawnOnTheScreen) {
    ParamText("Drawn for a person to look at.", "", "", "");
    DialogPtr d = OpenTestDialog();
    ASSERT_NE(d, nullptr);
    GrafPtr save;
    GetPort(&save);
    SetPortWindowPort(d);
    BeginUpdate(d);
    DrawDialog(d);
    EndUpdate(d);
    SetPort(save);
    const std::string path = home() + "/screen.png";
    ASSERT_EQ(platform::WriteScreenPNG(path), noErr);
    EXPECT_TRUE(exists("screen.png"));
    // The title is drawn in the title bar, and the dialog's own drawing is on the screen.
    bool titled = false;
    for (const auto& op : platform::DrawOps(platform::ScreenPort()))
        if (op.op == "Text" && op.text == "Test Dialog") titled = true;
    EXPECT_TRUE(titled);
    Rect ok = platform::DialogItemRect(d, 1);
    const Point at{SmallInt(d->content.top + ok.top), SmallInt(d->content.left + ok.left + 2)};
    RGBColor c = platform::PortPixel(platform::ScreenPort(), SmallInt(at.h + 6), SmallInt(at.v));
    EXPECT_EQ(c.red, 0) << "the OK button's frame";
    if (const char* keep = std::getenv("PAYROLL_SCREEN_PNG")) platform::WriteScreenPNG(keep);
    DisposeDialog(d);
}

}  // namespace

// What a person sees of a dialog drawn on a background of its own: the
// window, the strips of its texts, the margins of its fields and what its
// controls leave uncovered are all that background.
namespace {
const RGBColor kDialogGrey{0xEEEE, 0xEEEE, 0xEEEE};

bool Same(const RGBColor& a, const RGBColor& b) {
    return (a.red >> 8) == (b.red >> 8) && (a.green >> 8) == (b.green >> 8) && (a.blue >> 8) == (b.blue >> 8);
}
std::string Hex(const RGBColor& c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02x%02x%02x", c.red >> 8, c.green >> 8, c.blue >> 8);
    return buf;
}

// Draws the dialog as its update does.
void Update(DialogPtr d) {
    GrafPtr save;
    GetPort(&save);
    SetPortWindowPort(d);
    Rect all;
    GetWindowPortBounds(d, &all);
    InvalWindowRect(d, &all);
    BeginUpdate(d);
    DrawDialog(d);
    EndUpdate(d);
    SetPort(save);
}

// The Text draw operations of a port whose text is `text`.
std::vector<platform::DrawOp> TextOps(GrafPtr port, const std::string& text) {
    std::vector<platform::DrawOp> found;
    for (const auto& op : platform::DrawOps(port))
        if (op.op == "Text" && op.text == text) found.push_back(op);
    return found;
}
}  // namespace

TEST_F(DialogsTest, AWindowAppearsAndIsUpdatedOnItsBackground) {
    const Rect bounds{100, 100, 200, 300};
    WindowPtr w = NewCWindow(nullptr, &bounds, Str255("Grey"), false, documentProc, kFirstWindowOfClass, false, 0);
    ASSERT_NE(w, nullptr);
    GrafPtr save;
    GetPort(&save);
    SetPortWindowPort(w);
    RGBBackColor(&kDialogGrey);
    ShowWindow(w);
    EXPECT_EQ(Hex(platform::PortPixel(w, 50, 50)), Hex(kDialogGrey)) << "erased when it appears";

    // Something drawn and then invalidated is erased again by the update.
    const Rect spot{10, 10, 30, 30};
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    PaintRect(&spot);
    InvalWindowRect(w, &spot);
    BeginUpdate(w);
    EXPECT_EQ(Hex(platform::PortPixel(w, 20, 20)), Hex(kDialogGrey)) << "erased by the update";
    EndUpdate(w);
    SetPort(save);
    DisposeWindow(w);
}

TEST_F(DialogsTest, TextsFieldsAndControlsOfADialogShowItsBackground) {
    ParamText("Short", "", "", "");
    DialogPtr d = OpenTestDialog();
    ASSERT_NE(d, nullptr);
    GrafPtr save;
    GetPort(&save);
    SetPortWindowPort(d);
    RGBBackColor(&kDialogGrey);
    SetPort(save);
    Update(d);

    const Rect text = platform::DialogItemRect(d, 6), field = platform::DialogItemRect(d, 3),
               check = platform::DialogItemRect(d, 4), ok = platform::DialogItemRect(d, 1);
    struct Spot {
        const char* what;
        SmallInt h, v;
    };
    const Spot spots[] = {
        {"the window away from any item", 4, 4},
        {"the static text's strip past its text", SmallInt(text.right - 4), SmallInt(text.top + 2)},
        {"the margin between the field and its frame", SmallInt(field.left + 20), SmallInt(field.top - 2)},
        {"the check box past its title", SmallInt(check.right - 4), SmallInt(check.top + 2)},
        {"the corner outside the button's rounded body", ok.left, ok.top},
    };
    for (const Spot& s : spots)
        EXPECT_EQ(Hex(platform::PortPixel(d, s.h, s.v)), Hex(kDialogGrey)) << s.what;
    // The check box's own box stays white.
    const SmallInt mid = SmallInt((check.top + check.bottom) / 2);
    EXPECT_TRUE(Same(platform::PortPixel(d, SmallInt(check.left + 8), mid), RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
    DisposeDialog(d);
}

TEST_F(DialogsTest, AStaticTextIsDrawnInItsControlFontStyle) {
    ParamText("Styled words", "", "", "");
    DialogPtr d = OpenTestDialog();
    ASSERT_NE(d, nullptr);
    ControlHandle text = nullptr;
    ASSERT_EQ(GetDialogItemAsControl(d, 6, &text), noErr);
    ASSERT_NE(text, nullptr);

    struct Case {
        const char* what;
        ControlFontStyleRec style;
        SmallInt size;
        Style face;
    };
    const Case cases[] = {
        {"bold at 10", {kControlUseSizeMask | kControlUseFaceMask, 0, 10, bold, 0, 0, {}, {}}, 10, bold},
        {"the small system font", {kControlUseFontMask, -2, 0, 0, 0, 0, {}, {}}, 10, normal},
        {"the small bold system font", {kControlUseFontMask, -3, 0, 0, 0, 0, {}, {}}, 10, bold},
    };
    for (const Case& c : cases) {
        SetControlFontStyle(text, &c.style);
        platform::ClearDrawOps(d);
        Update(d);
        const auto ops = TextOps(d, "Styled words");
        ASSERT_EQ(ops.size(), 1u) << c.what;
        EXPECT_EQ(ops[0].size, c.size) << c.what;
        EXPECT_EQ(ops[0].face, c.face) << c.what;
    }
    // The port's own text settings are as they were.
    EXPECT_EQ(d->txFace, normal);
    // The item's text is still its handle's.
    EXPECT_EQ(Text(d, 6), "^0");
    DisposeDialog(d);
}

TEST_F(DialogsTest, AStaticTextIsAlignedByItsControlFontStyle) {
    ParamText("1,234.56", "", "", "");
    DialogPtr d = OpenTestDialog();
    ASSERT_NE(d, nullptr);
    ControlHandle text = nullptr;
    ASSERT_EQ(GetDialogItemAsControl(d, 6, &text), noErr);
    Rect box{};
    DialogItemType type = 0;
    Handle h = nullptr;
    GetDialogItem(d, 6, &type, &h, &box);

    struct Case {
        const char* what;
        SmallInt flags, just;
        bool atLeft, atRight;
    };
    const Case cases[] = {
        {"no justification given", 0, teFlushRight, true, false},
        {"flush right", kControlUseJustMask, teFlushRight, false, true},
        {"centred", kControlUseJustMask, teCenter, false, false},
    };
    for (const Case& c : cases) {
        const ControlFontStyleRec style{c.flags, 0, 0, 0, 0, c.just, {}, {}};
        SetControlFontStyle(text, &style);
        platform::ClearDrawOps(d);
        Update(d);
        const auto ops = TextOps(d, "1,234.56");
        ASSERT_EQ(ops.size(), 1u) << c.what;
        EXPECT_EQ(ops[0].rect.left == box.left, c.atLeft) << c.what;
        EXPECT_EQ(std::abs(ops[0].rect.right - box.right) <= 1, c.atRight) << c.what;
        if (!c.atLeft && !c.atRight) {
            EXPECT_LE(std::abs((ops[0].rect.left - box.left) - (box.right - ops[0].rect.right)), 1) << c.what;
        }
    }
    DisposeDialog(d);
}

TEST_F(DialogsTest, AnAlertBuiltInCodeEmphasisesItsMessageOverItsExplanation) {
    std::vector<platform::DrawOp> message, explanation;
    user.waitAlert().then([&] {
        WindowPtr w = user.frontWindow();
        message = TextOps(w, "Delete the employee?");
        explanation = TextOps(w, "This cannot be undone.");
    });
    user.alertButton(1);
    platform::AlertInCode(kAlertCautionAlert, "Delete the employee?", "This cannot be undone.", {"Delete"});
    ASSERT_EQ(message.size(), 1u);
    ASSERT_EQ(explanation.size(), 1u);
    EXPECT_EQ(message[0].face & bold, bold) << "the message is emphasised";
    EXPECT_EQ(explanation[0].face & bold, 0) << "the explanation is not";
    EXPECT_LT(explanation[0].size, message[0].size) << "the explanation is smaller";
    EXPECT_LT(message[0].rect.bottom, explanation[0].rect.top) << "the explanation is below the message";
}

TEST_F(DialogsTest, ADialogWhoseControlsWereKilledIsDisposedSafely) {
    DialogPtr d = OpenTestDialog();
    ASSERT_NE(d, nullptr);
    ControlHandle item = nullptr;
    ASSERT_EQ(GetDialogItemAsControl(d, 4, &item), noErr);
    KillControls(GetDialogWindow(d));
    EXPECT_EQ(GetControlValue(item), 0);  // the item's control is gone: refused, not read
    DisposeDialog(d);                     // must not touch the killed controls again
}

namespace {

// A scroll bar made with NewControl beside the items is drawn with them,
// when the dialog opens and on every update; a hidden one is not.
TEST_F(DialogsTest, DrawingADialogDrawsItsFreeControlsToo) {
    DialogPtr d = OpenTestDialog();
    ASSERT_NE(d, nullptr);
    WindowPtr w = GetDialogWindow(d);
    const Rect barRect{0, 330, 80, 346};
    ControlHandle bar = NewControl(w, &barRect, Str255(), true, 0, 0, 10, scrollBarProc, 0);
    ASSERT_NE(bar, nullptr);
    const auto drewInBar = [&] {
        for (const platform::DrawOp& op : platform::DrawOps(GetWindowPort(w)))
            if (op.op != "Text" && op.rect.left >= barRect.left && op.rect.right <= barRect.right &&
                op.rect.top >= barRect.top && op.rect.bottom <= barRect.bottom)
                return true;
        return false;
    };
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible);
        if (!visible) HideControl(bar);
        platform::ClearDrawOps(GetWindowPort(w));
        GrafPtr save = nullptr;
        GetPort(&save);
        SetPortWindowPort(w);
        BeginUpdate(w);
        DrawDialog(d);
        EndUpdate(w);
        SetPort(save);
        EXPECT_EQ(drewInBar(), visible);
    }
    DisposeDialog(d);
}

}  // namespace

namespace {

// A text field that is off (its item disabled): dimmed, no click, no key, no
// Tab stop; turning off the field with the focus hands the focus on.
class OffFields : public DialogsTest {
protected:
    DialogPtr Open() {
        std::string ditl = platform::EncodeDITL({{ctrlItem + btnCtrl, Rect{120, 220, 140, 290}, "OK", 0},
                                                 {ctrlItem + btnCtrl, Rect{120, 140, 140, 210}, "Cancel", 0},
                                                 {editText, Rect{10, 100, 26, 290}, "first", 0},
                                                 {editText, Rect{40, 100, 56, 290}, "kept", 0},
                                                 {editText, Rect{70, 100, 86, 290}, "third", 0}});
        Handle items = nullptr;
        PtrToHand(ditl.data(), &items, Size(ditl.size()));
        const Rect bounds{100, 100, 250, 400};
        DialogPtr d = NewDialog(nullptr, &bounds, "Fields", true, 0, kFirstWindowOfClass, false, 0, items);
        DisposeHandle(items);
        return d;
    }
    static void SetOn(DialogPtr d, DialogItemIndex n, bool on) {
        DialogItemType type = 0;
        Handle h = nullptr;
        Rect box{};
        GetDialogItem(d, n, &type, &h, &box);
        SetDialogItem(d, n, DialogItemType(on ? (type & ~itemDisable) : (type | itemDisable)), h, nullptr);
    }
    static DialogItemIndex RunToEnd() {
        DialogItemIndex item = 0;
        do ModalDialog(nullptr, &item);
        while (item != 1 && item != 2);
        return item;
    }
};

TEST_F(OffFields, AFieldThatIsOffTakesNoClickKeyOrTabStop) {
    DialogPtr d = Open();
    ASSERT_NE(d, nullptr);
    SetOn(d, 4, false);
    // A click on the off field leaves the caret where it was; the typing goes there.
    user.clickItem(4).type("X");
    // Tab from the first field passes the off field by.
    user.clickItem(3).key("tab").type("Y").key("shift-tab").type("Z");
    user.clickItem(1);
    EXPECT_EQ(RunToEnd(), 1);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(Text(d, 4), "kept");
    EXPECT_EQ(Text(d, 5), "Y");
    EXPECT_EQ(Text(d, 3), "Z");
    // It never takes the focus from the program either.
    SelectDialogItemText(d, 4, 0, 32767);
    EXPECT_NE(GetDialogKeyboardFocusItem(d), 4);
    // On again, it is a field like the others.
    SetOn(d, 4, true);
    user.clickItem(4).key("cmd-a").type("typed").clickItem(1);
    EXPECT_EQ(RunToEnd(), 1);
    EXPECT_EQ(Text(d, 4), "typed");
    DisposeDialog(d);
}

TEST_F(OffFields, TurningOffTheFieldWithTheFocusHandsItOn) {
    DialogPtr d = Open();
    ASSERT_NE(d, nullptr);
    SelectDialogItemText(d, 4, 0, 32767);
    SetOn(d, 4, false);
    EXPECT_EQ(GetDialogKeyboardFocusItem(d), 5);
    user.type("new").clickItem(1);
    EXPECT_EQ(RunToEnd(), 1);
    EXPECT_EQ(Text(d, 4), "kept");
    EXPECT_EQ(Text(d, 5), "new");
    // With every field off, no field has the focus and typing changes nothing.
    SetOn(d, 3, false);
    SetOn(d, 5, false);
    EXPECT_EQ(GetDialogKeyboardFocusItem(d), 0);
    user.type("lost").key("tab").type("lost").clickItem(1);
    EXPECT_EQ(RunToEnd(), 1);
    EXPECT_EQ(Text(d, 3), "first");
    EXPECT_EQ(Text(d, 4), "kept");
    EXPECT_EQ(Text(d, 5), "new");
    DisposeDialog(d);
}

TEST_F(OffFields, AFieldThatIsOffIsDrawnDimmed) {
    DialogPtr d = Open();
    ASSERT_NE(d, nullptr);
    SetOn(d, 4, false);
    GrafPtr save;
    GetPort(&save);
    SetPortWindowPort(d);
    BeginUpdate(d);
    DrawDialog(d);
    EndUpdate(d);
    SetPort(save);
    if (const char* keep = std::getenv("PAYROLL_SCREEN_PNG")) platform::WriteScreenPNG(keep);
    // The frames of the fields, one pixel outside their margins: black when
    // on, grey when off.
    const auto frame = [d](DialogItemIndex n) {
        const Rect r = platform::DialogItemRect(d, n);
        return platform::PortPixel(GetDialogPort(d), SmallInt(r.left + 20), SmallInt(r.top - 3));
    };
    EXPECT_EQ(frame(3).red >> 8, 0);
    EXPECT_EQ(frame(4).red >> 8, 0x88);
    DisposeDialog(d);
}

}  // namespace

namespace {

// A frame drawn around a group (a disabled user item before the group's
// items in item order) does not stand in front of them: a click finds the
// field or the box inside it.
TEST_F(DialogsTest, AClickInsideAFrameFindsTheItemUnderIt) {
    std::string ditl = platform::EncodeDITL({{ctrlItem + btnCtrl, Rect{120, 220, 140, 290}, "OK", 0},
                                             {ctrlItem + btnCtrl, Rect{120, 140, 140, 210}, "Cancel", 0},
                                             {editText, Rect{10, 20, 26, 100}, "top", 0},
                                             {userItem | itemDisable, Rect{40, 10, 110, 290}, "", 0},
                                             {editText, Rect{50, 20, 66, 100}, "", 0},
                                             {ctrlItem + chkCtrl, Rect{80, 20, 98, 200}, "Print", 0}});
    Handle items = nullptr;
    PtrToHand(ditl.data(), &items, Size(ditl.size()));
    const Rect bounds{100, 100, 250, 400};
    DialogPtr d = NewDialog(nullptr, &bounds, "Frames", true, 0, kFirstWindowOfClass, false, 0, items);
    DisposeHandle(items);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(FindDialogItem(d, Point{58, 50}), 4) << "the field, counted from 0";
    EXPECT_EQ(FindDialogItem(d, Point{100, 250}), 3) << "the frame alone";
    user.clickItem(5).type("DD").clickItem(6);
    std::vector<DialogItemIndex> hits;
    while (!user.finished()) {
        DialogItemIndex item = 0;
        ModalDialog(nullptr, &item);
        hits.push_back(item);
    }
    EXPECT_EQ(hits, (std::vector<DialogItemIndex>{5, 5, 5, 6}));
    EXPECT_EQ(Text(d, 5), "DD");
    EXPECT_EQ(Text(d, 3), "top");
    DisposeDialog(d);
}

}  // namespace
