// What the item editors share: the title test, the limit dialogs, the
// question which employees a change goes to, the choice of applicable
// incomes and the file and account menus.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainMenus.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "items/V11VariableEditors.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"
#include "ui/CustomLists.h"

namespace {

namespace fs = std::filesystem;
using platform::ScriptedUser;

// The shift is made in LongWord and converted afterwards, so that bit 31, which the limit cases
// use, is not made by shifting a signed one.
LongInt Bit(int b) { return LongInt(LongWord(1) << b); }

std::string Screens() { return testsupport::ScreensFolder("item-editor-shared"); }

// Base of the dialog tests. The item calls run their dialog before they return, so a test first
// queues the user's steps, then makes the call that plays them, and last checks finished() to see
// that no step was left over.
class ItemEditorShared : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    void TearDown() override {
        // The item chains and the defaults block are globals that outlive a test, so they are let
        // go here, before the scratch home is torn down.
        V11VEASSISTANT_KILLEDITVARIABLES();
        if (GLOBALVARIABLES_THEDEFAULTS) DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
        // Set back to nil because many tests make no defaults block; without this the next
        // teardown would dispose of the same handle again.
        GLOBALVARIABLES_THEDEFAULTS = nullptr;
        ScratchHome::TearDown();
    }

    // Puts an entry of the item table at the head of a chain.
    VERecInMemHndl addEntry(VERecInMemHndl& head, const char* title, uint8_t kind) {
        // The block starts zeroed, so fields a test does not set read as zero or empty. The head
        // is taken by reference and may be one of the global chains; an entry added later comes
        // earlier in its chain.
        auto e = reinterpret_cast<VERecInMemHndl>(NewHandleClear(Size(sizeof(VERecInMemRec))));
        (**e).title = PStr<50>(title);
        (**e).kind = kind;
        (**e).next = head;
        head = e;
        return e;
    }

    // Gives an empty string both when no alert was shown and when the last one had no text, so a
    // case that expects no message can compare with "".
    std::string lastAlertText() const {
        const auto& shown = platform::ShownAlerts();
        return shown.empty() || shown.back().texts.empty() ? std::string() : shown.back().texts.front();
    }

    // Makes the folder with any parents it needs and returns its directory ID, which the file
    // calls take in place of a path.
    LongInt folder(const std::string& rel) {
        fs::create_directories(home() + "/" + rel);
        return platform::DirIDOfPath(home() + "/" + rel);
    }
};

// ---- Titles -----------------------------------------------------------------------

TEST_F(ItemEditorShared, TitleTestRefusesEmptyAndTakenTitlesButLetsAnItemKeepItsOwn) {
    // One entry in each of the three chains, so that a title is seen to be compared with the items
    // of other kinds too.
    addEntry(GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME, "Salary", kItemIncome);
    VERecInMemHndl pension = addEntry(GLOBALVARIABLES_EDITVARIABLEFIRSTWITH, "401(k)", kItemDeduction);
    addEntry(GLOBALVARIABLES_EDITVARIABLEFIRSTCONT, "FUTA", kItemEmployer);
    const std::string kEmpty = "You must provide a title for this item!";
    const std::string kTaken = "That title is already in use!  Please provide a different one.";
    struct Case {
        const char* title;
        bool ownIsPension;
        bool ok;
        std::string message;
    };
    // With the pension as the edited item, "futa" is refused because FUTA in the employer chain
    // matches whatever the letter case, while "401(K)" passes because the one entry it matches is
    // the pension itself. The same title with no own entry, as for a new item, is refused.
    const Case cases[] = {
        {"", false, false, kEmpty},
        {"futa", true, false, kTaken},     // another kind's item, other letter case
        {"Salary", false, false, kTaken},
        {"SALARY", true, false, kTaken},
        {"401(K)", true, true, ""},        // its own title in other letter case
        {"401(k)", true, true, ""},
        {"401(k)", false, false, kTaken},  // a new item
        {"   ", false, true, ""},          // blanks are no empty title
        {"Bonus", false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Clears what earlier cases left behind; otherwise an accepted title would still find the
        // refusal of the case before it as the last alert.
        platform::ResetDialogsForTesting();
        // The alert's button is scripted only where a refusal is expected, so finished() fails if
        // that alert does not come up.
        if (!c.ok) user.alertButton(1);
        EXPECT_EQ(V11VARIABLEEDITORS_TITLEOK(Str255(c.title), c.ownIsPension ? pension : nullptr), c.ok);
        EXPECT_EQ(lastAlertText(), c.message);
        EXPECT_TRUE(user.finished());
    }
}

// ---- Limit dialogs ----------------------------------------------------------------

TEST_F(ItemEditorShared, LowerLimitSetsItsTwoBitsAndTheLimitOnOkOnly) {
    // Bits the dialog must never touch: the limit kinds, the upper-limit options.
    const LongInt others = Bit(17) | Bit(18) | Bit(19) | Bit(29) | Bit(10);
    struct Case {
        const char* name;
        LongInt flags;
        std::vector<DialogItemIndex> clicks;
        const char* typed;  // nullptr: the text stays
        DialogItemIndex end;
        LongInt wantFlags;
        double wantLimit;
    };
    // In the first case items 4 and 8 set bits 30 and 31, and "1,250.5" is read with its thousands
    // comma as 1250.5. In the second, items 5 and 9 clear the same two bits and leave the others,
    // and the untouched text is read back as 300.125.
    const Case cases[] = {
        {"year and first choice", others, {4, 8}, "1,250.5", 1, others | Bit(30) | Bit(31), 1250.5},
        {"period and second choice", others | Bit(30) | Bit(31), {5, 9}, nullptr, 1, others, 300.125},
        {"cancel changes nothing", Bit(30), {5, 8}, "9", 2, Bit(30), 300.125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LongInt flags = c.flags;
        // 300.125 is 300 and an eighth, which a double holds exactly, so showing it and reading it
        // back can lose nothing unless the dialog rounds.
        double limit = 300.125;
        user.waitDialog(656)
            .expectItemText(7, "300.125")
            .expectItemValue(4, CARBONSUPPORT_BTST(c.flags, 30) ? 1 : 0)
            .expectItemValue(8, CARBONSUPPORT_BTST(c.flags, 31) ? 1 : 0)
            .expectItemText(10, "Calculate the deduction based on:");
        for (DialogItemIndex item : c.clicks) user.clickItem(item);
        if (c.typed) user.type(c.typed);  // the limit's text is all selected
        // The loop variable is a reference into the array, so comparing addresses picks out the
        // first case and the picture is taken once.
        if (&c == &cases[0]) user.screenshot(Screens() + "/lower-limit-656.png");
        user.clickItem(c.end);
        EXPECT_EQ(V11VARIABLEEDITORS_NEWLOWERLIMIT(flags, limit, nullptr, nullptr, false), c.end == 1);
        EXPECT_EQ(flags, c.wantFlags);
        EXPECT_DOUBLE_EQ(limit, c.wantLimit);
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(FrontWindow(), nullptr) << "the dialog is gone";
    }
    // The last argument changes the caption from deduction to contribution. Escape ends the dialog
    // with the same false result as the cancel item.
    LongInt flags = 0;
    double limit = 0;
    user.waitDialog(656).expectItemText(10, "Calculate the contribution based on:").key("escape");
    EXPECT_FALSE(V11VARIABLEEDITORS_NEWLOWERLIMIT(flags, limit, nullptr, nullptr, true));
}

TEST_F(ItemEditorShared, UpperLimitSetsTheChosenKindsBitsAndKeepsTheOthers) {
    // Bits the dialog must never touch.
    const LongInt kept = Bit(17) | Bit(29) | Bit(31) | Bit(11);
    struct Case {
        const char* name;
        LongInt flags;
        std::vector<DialogItemIndex> clicks;
        const char* typed;
        LongInt wantFlags;
        double wantLimit;
    };
    // Bit 30 goes with the wages kind, bit 19 with the percent kind, neither with the amount kind,
    // and bit 18 with a limit per year. In the first case bits 30 and 18 become 19 and 18: the
    // kind changes, the year stays. In the last, starting from 0, wages per period gives bit 30
    // alone.
    const Case cases[] = {
        // Opens on the wages kind per year; switches to percent of net pay.
        {"percent of net", kept | Bit(30) | Bit(18), {7, 16}, "12.5", kept | Bit(19) | Bit(18), 12.5},
        // Percent of gross pay to an amount per period: kind 6 never sets 30 or 19.
        {"amount per period", kept | Bit(19), {6, 15}, "75", kept, 75.0},
        {"amount per year", Bit(18), {14}, nullptr, Bit(18), 5000.0},
        {"wages per period", 0, {5, 12}, "7000", Bit(30), 7000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LongInt flags = c.flags;
        double limit = 5000.0;
        // Item 4 shows the 12.5 handed to the call below, not the limit, which starts at 5000 in
        // each case.
        user.waitDialog(655).expectItemText(4, "12.50 %");
        for (DialogItemIndex item : c.clicks) user.clickItem(item);
        if (c.typed) user.type(c.typed);
        if (&c == &cases[0]) user.screenshot(Screens() + "/upper-limit-655.png");
        user.clickItem(1);
        EXPECT_TRUE(V11VARIABLEEDITORS_NEWUPPERLIMIT(false, flags, limit, 12.5, true, 0, 0));
        EXPECT_EQ(flags, c.wantFlags);
        EXPECT_DOUBLE_EQ(limit, c.wantLimit);
        EXPECT_TRUE(user.finished());
    }
}

// A limit typed is read strictly: a text that is no number is named, its
// field stays open and nothing is taken until a number is typed.
TEST_F(ItemEditorShared, ALimitThatIsNoNumberIsRefusedAndTheDialogStays) {
    // A comma not followed by three digits, a second decimal point, a minus sign inside the
    // number, and no digits at all. The accepted "1,250" below differs from the first by one
    // digit.
    for (const char* refused : {"1,25", "12.5.0", "1-5", "abc"}) {
        SCOPED_TRACE(refused);
        LongInt flags = 0;
        double limit = 300.125;
        // The second text is typed with no key to clear the first. The limit comes out as 1250, so
        // after the alert the typing must replace the refused text rather than add to it.
        user.waitDialog(656).type(refused).clickItem(1).alertButton(1).type("1,250").clickItem(1);
        EXPECT_TRUE(V11VARIABLEEDITORS_NEWLOWERLIMIT(flags, limit, nullptr, nullptr, false));
        EXPECT_DOUBLE_EQ(limit, 1250.0);
        EXPECT_NE(lastAlertText().find(std::string("The limit \"") + refused + "\" is not a number"), std::string::npos)
            << lastAlertText();
        EXPECT_TRUE(user.finished());
        // The lower-limit call above left 1250 here, so the limit is set again before the other
        // dialog. This time the refused text is followed by the cancel item, and the old value has
        // to survive.
        limit = 5000.0;
        user.waitDialog(655).type(refused).clickItem(1).alertButton(1).clickItem(2);
        EXPECT_FALSE(V11VARIABLEEDITORS_NEWUPPERLIMIT(false, flags, limit, 12.5, true, 0, 0));
        EXPECT_DOUBLE_EQ(limit, 5000.0) << "a refused limit is never taken";
        EXPECT_TRUE(user.finished());
    }
}

TEST_F(ItemEditorShared, UpperLimitShowsTheLimitInItsKindAndCancelChangesNothing) {
    // Bits 30 and 18 open the dialog on wages per year, so items 5 and 11 start on and item 8
    // holds the limit. Bit 17 is there to be carried through unchanged.
    LongInt flags = Bit(30) | Bit(18) | Bit(17);
    double limit = 7000.0;
    user.waitDialog(655)
        .expectItemValue(5, 1)
        .expectItemValue(11, 1)
        .expectItemText(8, "7,000.00")
        .then([] {
            // This step runs while the dialog is open inside the call below, so the front window
            // is the dialog. Of the fields checked, the one of the chosen kind is visible and
            // those of the two other kinds are hidden.
            DialogPtr d = GetDialogFromWindow(FrontWindow());
            EXPECT_TRUE(platform::IsDialogItemHidden(d, 9));
            EXPECT_TRUE(platform::IsDialogItemHidden(d, 16));
            EXPECT_FALSE(platform::IsDialogItemHidden(d, 12));
        })
        .clickItem(6)  // the amount kind's text is as the dialog holds it: empty
        .expectItemText(9, "")
        .clickItem(1)  // refused: no amount
        .alertButton(1)
        .clickItem(14)
        .type("40")
        .clickItem(2);
    EXPECT_FALSE(V11VARIABLEEDITORS_NEWUPPERLIMIT(true, flags, limit, 40.0, false, 0, 0));
    EXPECT_EQ(flags, Bit(30) | Bit(18) | Bit(17));
    // Compared exactly, not within a tolerance: after the cancel the variable must not have been
    // written, although 40 was typed under another kind.
    EXPECT_EQ(limit, 7000.0);
    // Just the first 40 characters are compared, so the rest of the sentence may change without
    // failing the test.
    EXPECT_EQ(lastAlertText().substr(0, 40), "You must fill in the appropriate box wit");
    EXPECT_TRUE(user.finished());
}

// ---- Which employees a change goes to -----------------------------------------------

class UpdateList : public ItemEditorShared {
protected:
    void SetUp() override {
        ItemEditorShared::SetUp();
        MenuRef lists = NewMenu(13501, Str255("Employee Lists"));
        // In AppendMenu's text a semicolon parts the items and "(-" makes a disabled separator.
        // This gives six commands and a line, so the employee lists added below begin at item 8.
        AppendMenu(lists, Str255("New Employee List…;Add Employees to List…;Add to List;Remove from List;"
                                 "Rename Employee…;Delete Employee…;(-"));
        for (const char* name : {"Active Employees", "Master List", "Office; Shop"}) {
            // Each list is added as "x" and then given its real name, because AppendMenu would
            // split "Office; Shop" at the semicolon into two items, whereas SetMenuItemText takes
            // the text as it is.
            AppendMenu(lists, Str255("x"));
            SetMenuItemText(lists, CountMenuItems(lists), Str255(name));
        }
        GLOBALVARIABLES_NEWP7MENUS[kEmployeeListsPopupSlot] = lists;
    }
    void TearDown() override {
        // The slot is a global, so it is emptied along with the menu; a later test would otherwise
        // find a disposed menu there.
        DisposeMenu(GLOBALVARIABLES_NEWP7MENUS[kEmployeeListsPopupSlot]);
        GLOBALVARIABLES_NEWP7MENUS[kEmployeeListsPopupSlot] = nullptr;
        ItemEditorShared::TearDown();
    }
};

TEST_F(UpdateList, OffersTheListsWithTheCurrentOneChosenAndReturnsTheAnswer) {
    struct Case {
        const char* name;
        const char* listIn;
        bool changed;
        std::string popupChoice;  // "" leaves the pop-up
        bool clickBox;
        DialogItemIndex end;
        bool result;
        std::string listOut;
        bool updateOut;
    };
    // "office; shop" finds its list in other letter case and comes back in the menu's spelling.
    // The box starts on, so one click on it gives false for "Gone". With a changed title the
    // answer is Master List and true, even though another list was passed in and the box was
    // clicked. Cancel writes neither variable.
    const Case cases[] = {
        {"the named list is proposed", "office; shop", false, "", false, 1, true, "Office; Shop", true},
        {"an unknown list proposes the first", "Gone", false, "", true, 1, true, "Active Employees", false},
        {"another list is chosen", "Master List", false, "Active Employees", false, 1, true, "Active Employees", true},
        {"a new title goes to everybody", "Office; Shop", true, "", true, 1, true, "Master List", true},
        {"cancel", "Gone", false, "Master List", true, 2, false, "Gone", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Str255 list(c.listIn);
        // Starts false so that a true afterwards must have come from the dialog, and so that the
        // cancel case can show it was left alone.
        bool update = false;
        user.waitDialog(11305).expectItemText(3, "Apply the changes to “Dental” to the employees of this list:");
        if (&c == &cases[0]) user.screenshot(Screens() + "/update-list-11305.png");
        if (&c == &cases[3]) user.screenshot(Screens() + "/update-list-11305-changed.png");
        if (!c.popupChoice.empty()) user.popup(5, c.popupChoice);
        if (c.clickBox) user.clickItem(7);
        user.clickItem(c.end);
        EXPECT_EQ(V11VARIABLEEDITORS_RETURNUPDATELIST(list, update, c.changed, Str255("Dental")), c.result);
        EXPECT_EQ(list.utf8(), c.listOut);
        EXPECT_EQ(update, c.updateOut);
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(GetMenuHandle(11305), nullptr) << "the pop-up's menu is removed";
    }
}

// ---- The incomes an item applies to -------------------------------------------------

class ApplicableIncome : public ItemEditorShared {
protected:
    // Writes an income item file of three records, whose positions 0, 1 and 2 are the indexes used
    // in the cases below. The dialog finds the file through the folder in slot 18 and the file
    // name in the defaults, so both are set before it opens.
    void SetUp() override {
        ItemEditorShared::SetUp();
        const LongInt items = folder("items");
        GLOBALVARIABLES_ALTVREFS[18] = items;
        GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(Size(sizeof(DefaultBlock)));
        TheDefaults().fileNames[kFileIncomeItems] = PStr<33>(kIncomeSourcesName);
        ASSERT_EQ(CARBONSUPPORT_CREATE(Str255(kIncomeSourcesName), items, kItemFileCreator, kIncomeItemsFileType),
                  noErr);
        SmallInt ref = 0;
        ASSERT_EQ(CARBONSUPPORT_FSOPEN(Str255(kIncomeSourcesName), items, &ref), noErr);
        for (const char* title : {"Salary", "Overtime", "Bonus"}) {
            IncWithRec rec{};
            rec.title = PStr<32>(title);
            // The count is passed by address and the write may change it, so it is set afresh for
            // each record.
            LongInt count = LongInt(sizeof rec);
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "IncWithRec"), noErr);
        }
        FSClose(ref);
        rowOffset_ = RowOffsets();
    }

    // The offset inside item 4 of the middle of rows 0 and 1 of the list.
    std::vector<Point> RowOffsets() {
        // Opens the dialog for measuring only and builds a two-row list of its own in item 4, so
        // the offsets come from the real row height instead of fixed numbers. The dialog is
        // disposed of before any test opens its own.
        DialogPtr d = GetNewDialog(11205, nullptr, kFirstWindowOfClass);
        EXPECT_TRUE(CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(d, 4, kCheckListKind, 2));
        const Rect item = platform::DialogItemRect(d, 4);
        std::vector<Point> out;
        for (SmallInt row = 0; row < 2; ++row) {
            Rect r{};
            LRect(&r, Cell{row, 0}, CUSTOMLISTS_LISTOFITEM(d, 4));
            // The click is given relative to the item, so the item's top is taken off the row's
            // middle: a row from 116 to 132 in an item whose top is 100 gives 24. Any point across
            // the row would do; 40 is used for both.
            out.push_back(Point{SmallInt((r.top + r.bottom) / 2 - item.top), SmallInt(40)});
        }
        DisposeDialog(d);
        return out;
    }

    // Builds the list as pairs of kind and index, so {0, 2} becomes the four numbers kItemIncome,
    // 0, kItemIncome, 2. PtrToHand copies them into a new handle, which the caller has to dispose
    // of.
    static Handle Packed(std::vector<SmallInt> indexes) {
        std::vector<SmallInt> entries;
        for (SmallInt i : indexes) entries.insert(entries.end(), {kItemIncome, i});
        Handle h = nullptr;
        PtrToHand(entries.data(), &h, Size(entries.size() * sizeof(SmallInt)));
        return h;
    }
    // Reads a packed list back into plain indexes. The position starts at 1 and is moved on by the
    // reader itself until no entry is left; a nil list gives no indexes, which the case that
    // leaves every income out relies on.
    static std::vector<SmallInt> Indexes(Handle list) {
        std::vector<SmallInt> out;
        SmallInt at = 1, kind = 0, index = 0;
        while (BITCHECKER_RETURNNEXTITEMINPACKEDHANDLE(list, at, kind, index)) {
            EXPECT_EQ(kind, kItemIncome);
            out.push_back(index);
        }
        return out;
    }
    std::vector<Point> rowOffset_;
};

TEST_F(ApplicableIncome, ClicksTurnIncomesOverAndOkPacksTheCountedOnes) {
    const Rect half{0, 0, 20, 300};  // item 5's size: the left and the right half
    struct Case {
        const char* name;
        std::vector<SmallInt> in;
        std::vector<Point> clicks;  // in item 4 (rows) or, with v < 0, item 5 at h
        DialogItemIndex end;
        bool result;
        std::vector<SmallInt> out;
        bool nilOut;
    };
    // Clicking rows 0 and 1 of {0, 2} takes out 0 and adds 1, which leaves {1, 2}. Item 5 is 300
    // wide, so its centre is at 150 and the click at 151 already belongs to the right half. The
    // result is true wherever a list remains, even after cancel, and false where none does, in
    // which case the handle is nil.
    const Case cases[] = {
        {"rows turn over", {0, 2}, {{0, 0}, {1, 0}}, 1, true, {1, 2}, false},
        {"the left half leaves every income out", {0, 2}, {{-1, 60}}, 1, false, {}, true},
        {"the right half counts every income", {}, {{-1, 240}}, 1, true, {0, 1, 2}, false},
        {"the right of the centre is the right half", {1}, {{-1, SmallInt(half.right / 2 + 1)}}, 1, true, {0, 1, 2},
         false},
        {"cancel keeps the list", {1}, {{-1, 60}, {0, 0}}, 2, true, {1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No incomes is passed as a nil handle, not as an empty one, the same form in which the
        // dialog gives it back.
        Handle list = c.in.empty() ? nullptr : Packed(c.in);
        user.waitDialog(11205);
        if (&c == &cases[0]) user.screenshot(Screens() + "/applicable-income-11205.png");
        for (const Point& p : c.clicks) {
            // A negative v marks a click on item 5 at the given h; otherwise v is the row number,
            // looked up in the measured offsets, and h is not used.
            if (p.v < 0)
                user.clickItemAt(5, Point{10, p.h});
            else
                user.clickItemAt(4, rowOffset_[std::size_t(p.v)]);
        }
        if (&c == &cases[0]) user.screenshot(Screens() + "/applicable-income-11205-clicked.png");
        user.clickItem(c.end);
        EXPECT_EQ(V11VARIABLEEDITORS_SELECTAPPLICABLEINCOME(list), c.result);
        EXPECT_EQ(list == nullptr, c.nilOut);
        EXPECT_EQ(Indexes(list), c.out);
        EXPECT_TRUE(user.finished());
        if (list) DisposeHandle(list);
    }
}

TEST_F(ApplicableIncome, RowsShowTheMarksOfTheList) {
    Handle list = Packed({1});
    user.waitDialog(11205)
        .then([] {
            ListHandle rows = CUSTOMLISTS_LISTOFITEM(GetDialogFromWindow(FrontWindow()), 4);
            ASSERT_EQ(LRowCount(rows), 3);
            // The first character is the mark: a blank for an income in the list, a carriage
            // return for one left out. With {1} packed, Overtime alone has the blank.
            EXPECT_EQ(platform::ListCellText(rows, Cell{0, 0}), "\r\x03Salary");
            EXPECT_EQ(platform::ListCellText(rows, Cell{1, 0}), " \x03Overtime");
            // The literal is in two pieces because B is a hexadecimal digit: written together,
            // \x03B would be read as one longer escape and the title would lose its first letter.
            EXPECT_EQ(platform::ListCellText(rows, Cell{2, 0}), "\r\x03" "Bonus");
        })
        .key("return");
    EXPECT_TRUE(V11VARIABLEEDITORS_SELECTAPPLICABLEINCOME(list));
    EXPECT_EQ(Indexes(list), std::vector<SmallInt>{1});
    DisposeHandle(list);
}

// ---- Menus and the account text -----------------------------------------------------

TEST_F(ItemEditorShared, FileMenusListTheKindsFilesOfTheFolderSorted) {
    const LongInt tables = folder("tables");
    folder("tables/inner");
    // ASSERT_EQ returns from the function it stands in, so a failure here ends only this lambda,
    // not the test, and the lambda must return nothing.
    auto make = [](const char* name, OSType type, LongInt dir) {
        ASSERT_EQ(CARBONSUPPORT_CREATE(Str255(name), dir, FourCC("DivA"), type), noErr);
    };
    // Created before "Alpha", so that the order expected in the menu is not simply the order of
    // creation.
    make("zeta", FourCC("PLTw"), tables);
    make("Alpha", FourCC("PLTw"), tables);
    make("code", FourCC("PCDw"), tables);
    make("plug", FourCC("PMPw"), tables);
    make("income", FourCC("PLTi"), tables);
    // Has the type of the deduction tables but lies one folder down, so it shows that inner
    // folders are not searched.
    make("deep", FourCC("PLTw"), platform::DirIDOfPath(home() + "/tables/inner"));
    struct Case {
        SmallInt kind;
        std::vector<std::string> items;
    };
    // The code kind takes two file types, PCDw and PMPw. A kind with no files in the folder, like
    // the unknown kind 7, adds nothing, and the item already in the menu stays first in each case.
    const Case cases[] = {
        {kScanDeductionTables, {"Existing", "Alpha", "zeta"}},
        {kScanDeductionCode, {"Existing", "code", "plug"}},
        {kScanIncomeTables, {"Existing", "income"}},
        {kScanEmployerTables, {"Existing"}},
        {7, {"Existing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        MenuRef menu = NewMenu(500, Str255("Tables"));
        AppendMenu(menu, Str255("Existing"));
        V11VARIABLEEDITORS_FILLSCANMENU(tables, menu, c.kind);
        std::vector<std::string> items;
        for (SmallInt i = 1; i <= CountMenuItems(menu); ++i) {
            Str255 t;
            GetMenuItemText(menu, i, t);
            items.push_back(t.utf8());
        }
        EXPECT_EQ(items, c.items);
        DisposeMenu(menu);
    }
}

TEST_F(ItemEditorShared, AccountMenusHoldNoneASeparatorAndTheChartsAccounts) {
    GLOBALVARIABLES_ALTVREFS[1] = folder("company");
    auto texts = [](MenuRef m) {
        std::vector<std::string> out;
        for (SmallInt i = 1; i <= CountMenuItems(m); ++i) {
            Str255 t;
            GetMenuItemText(m, i, t);
            out.push_back(t.utf8());
        }
        return out;
    };
    MenuRef first = NewMenu(501, Str255("a"));
    // Has to come before the chart is written, since it shows what the menus hold without one. It
    // also shows that the second menu may be nil.
    V11VARIABLEEDITORS_LOADACCOUNTINGLINKMENUS(first, nullptr);  // no chart yet
    EXPECT_EQ(texts(first), (std::vector<std::string>{"None", "-"}));
    DisposeMenu(first);

    std::string chart;
    for (std::string account : {"Wages;Salaries", "Payroll (Taxes)"}) {
        // Each record is 92 bytes, zero filled, with the account as a length byte followed by its
        // characters: "Wages;Salaries" puts 14 in byte 0 and the text in bytes 1 to 14.
        std::string rec(92, '\0');
        rec[0] = char(account.size());
        rec.replace(1, account.size(), account);
        chart += rec;
    }
    // The file is now 2 × 92 + 5 = 189 bytes long, so a reader that did not check for a full
    // record would add a third account.
    chart += "short";  // a piece of a record is no account
    writeFile("company/Link Chart List", chart);
    first = NewMenu(501, Str255("a"));
    MenuRef second = NewMenu(502, Str255("b"));
    V11VARIABLEEDITORS_LOADACCOUNTINGLINKMENUS(first, second);
    // The semicolon and the parenthesis have a meaning in AppendMenu's text, so finding both
    // accounts whole shows that the names were not read as menu commands.
    const std::vector<std::string> want{"None", "-", "Wages;Salaries", "Payroll (Taxes)"};
    EXPECT_EQ(texts(first), want);
    EXPECT_EQ(texts(second), want);
    DisposeMenu(first);
    DisposeMenu(second);
}

TEST(ItemEditorSplit, AccountTextSplitsAtTheFirstTabDroppingEveryTab) {
    struct Case {
        const char* in;
        const char* text;
        const char* second;
    };
    // In "6000\tWages\tOffice" the first tab ends the text at "6000", and the second is dropped
    // from the remainder, which gives "WagesOffice". A leading tab leaves the text empty and moves
    // everything to the second part.
    const Case cases[] = {
        {"Wages", "Wages", ""},
        {"6000\tWages", "6000", "Wages"},
        {"\tWages", "", "Wages"},
        {"6000\tWages\tOffice", "6000", "WagesOffice"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // The first string is both input and output. The second starts as "old" so that the cases
        // without a tab show it being emptied rather than left alone.
        Str255 text(c.in), second("old");
        V11VARIABLEEDITORS_BROVIKSPLITSTRING(text, second);
        EXPECT_EQ(text.utf8(), c.text) << c.in;
        EXPECT_EQ(second.utf8(), c.second) << c.in;
    }
}

}  // namespace
