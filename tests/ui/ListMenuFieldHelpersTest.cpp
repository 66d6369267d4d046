/*
 * Exercises the helpers for list cells and selections, pop-up menus, field length limits, chained
 * text fields, shadowed frames and small dialog lists. One fixture builds a dialog from an encoded
 * item list and keeps the menus it makes; a second one, derived from it, adds a chain of three
 * text fields reached through a global handle. Drawing is checked by reading what a port has
 * recorded, so the record is cleared just before the step under test. Several helpers take input
 * from globals, and the tab handle and shadow pattern are set back to null so that no later test
 * meets a freed one.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "platform/Appearance.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/TextEdit.h"
#include "tests/support/ScratchHome.h"
#include "ui/Utilities.h"

namespace {

// A dialog built in code with a user item 1 (20,20)-(120,220) and a pop-up
// button in item 2.
class ListMenuFieldHelpersTest : public ScratchHome {
protected:
    // The item list is encoded to bytes, copied into a handle for NewDialog and freed once the
    // dialog is built. The caller owns the dialog and must dispose of it.
    DialogPtr MakeDialog() {
        const std::string ditl = platform::EncodeDITL({{userItem, Rect{20, 20, 120, 220}, "", 0},
                                                       {userItem, Rect{140, 20, 160, 220}, "", 0}});
        Handle h = nullptr;
        PtrToHand(ditl.data(), &h, Size(ditl.size()));
        const Rect bounds{60, 60, 260, 360};
        DialogPtr d = NewDialog(nullptr, &bounds, "Helpers", true, movableDBoxProc, kFirstWindowOfClass, false, 0, h);
        DisposeHandle(h);
        return d;
    }

    // Item 2 becomes a pop-up button over menu `items`, showing item 1.
    ControlHandle AddPopup(DialogPtr d, const std::vector<std::string>& items) {
        MenuRef menu = NewMenu(200, "");
        // Adds each text literally, whereas AppendMenu would treat characters such as a semicolon
        // as instructions.
        for (const auto& s : items) AppendMenuItemText(menu, Str255(s.c_str()));
        const Rect r{140, 20, 160, 220};
        ControlHandle c = NewControl(GetDialogWindow(d), &r, Str255(""), true, 0, 0, 0, popupMenuProc, 0);
        SetControlPopupMenuHandle(c, menu);
        // The control was made with a range of 0 to 0, and a value is held within the range. The
        // limits therefore have to be widened before the value 1 is set.
        SetControlMaximum(c, SmallInt(items.size()));
        SetControlMinimum(c, 1);
        SetControlValue(c, 1);
        Str255 first;
        GetMenuItemText(menu, 1, first);
        SetControlTitle(c, first);
        // Puts the control in place of the user item, so that helpers given the dialog and item
        // number 2 find it.
        SetDialogItem(d, 2, DialogItemType(ctrlItem + resCtrl), reinterpret_cast<Handle>(c), &r);
        menus_.push_back(menu);
        return c;
    }

    // Menus are disposed of here rather than in the tests, so they outlive the dialogs whose
    // pop-up buttons use them.
    void TearDown() override {
        for (MenuRef m : menus_) DisposeMenu(m);
        ScratchHome::TearDown();
    }

    std::vector<MenuRef> menus_;
};

// Takes column then row, while Cell is built row first.
Str255 CellOf(ListHandle list, SmallInt h, SmallInt v) {
    Str255 s;
    UTILITIES_GETSTRINGINLIST(list, Cell{v, h}, s);
    return s;
}

TEST_F(ListMenuFieldHelpersTest, CellsAreReadAndWrittenAndAddRowAppendsOneRowInColumnZero) {
    ListHandle list = LNewSimple(3, 2);
    UTILITIES_SETSTRINGINLIST(list, Cell{1, 1}, Str255("Weekly"), false);
    EXPECT_EQ(CellOf(list, 1, 1), "Weekly");
    EXPECT_EQ(LRowCount(list), 3);

    // With addRow the given cell does not matter: a fourth row, column 0.
    UTILITIES_SETSTRINGINLIST(list, Cell{0, 1}, Str255("Added"), true);
    EXPECT_EQ(LRowCount(list), 4);
    // Rows count from zero, so the fourth row is number 3.
    EXPECT_EQ(CellOf(list, 0, 3), "Added");
    // Cell{0, 1} is row 0, column 1, the place named in the call that added the row; it must still
    // be empty.
    EXPECT_EQ(CellOf(list, 1, 0), "");

    // A cell of 300 bytes reads as its first 255.
    const std::string longText(300, 'x');
    LSetCell(longText.data(), SmallInt(longText.size()), Cell{2, 0}, list);
    // A Str255 keeps its length in one byte, so 255 is the most it can hold.
    EXPECT_EQ(CellOf(list, 0, 2).size(), 255u);
    // A cell outside the list reads empty.
    EXPECT_EQ(CellOf(list, 0, 9), "");
    LDispose(list);
}

TEST_F(ListMenuFieldHelpersTest, SelectionCountsAndTheOneRowTest) {
    struct Case {
        std::vector<SmallInt> rows;
        SmallInt count;
        bool moreThanOne;
    } cases[] = {
        {{}, 0, true},           // nothing selected counts as "not exactly one"
        {{4}, 1, false},
        {{2, 5}, 2, true},
        {{0, 1, 2, 3}, 4, true},
    };
    for (const Case& c : cases) {
        // A new list for each case, so no selection carries over from the one before.
        ListHandle list = LNewSimple(8, 1);
        for (SmallInt r : c.rows) LSetSelect(true, Cell{r, 0}, list);
        SCOPED_TRACE(testing::Message() << c.rows.size() << " rows selected");
        EXPECT_EQ(UTILITIES_COUNTLISTITEMSSELECTED(list), c.count);
        EXPECT_EQ(UTILITIES_LMORETHANONESELECTED(list), c.moreThanOne);
        LDispose(list);
    }
    // Several selected cells of one row count as one row.
    ListHandle wide = LNewSimple(3, 3);
    // Row 1 is selected in columns 0 and 2, with column 1 between them left out; counting cells
    // would give 2.
    LSetSelect(true, Cell{1, 0}, wide);
    LSetSelect(true, Cell{1, 2}, wide);
    EXPECT_EQ(UTILITIES_COUNTLISTITEMSSELECTED(wide), 1);
    EXPECT_FALSE(UTILITIES_LMORETHANONESELECTED(wide));
    LDispose(wide);
}

TEST_F(ListMenuFieldHelpersTest, PopupIsSetToTheItemWithTheTextIgnoringCaseAndMarks) {
    DialogPtr d = MakeDialog();
    // Items 1 and 3 differ in case alone, which shows which of two matches is taken, and item 4
    // has accents to be ignored.
    ControlHandle c = AddPopup(d, {"Weekly", "Monthly", "weekly", "Résumé", "Quarterly"});
    struct Case {
        const char* text;
        SmallInt defaultItem;
        // The item showing before the call. It matters most in the last case, where 2 must still
        // be there afterwards; starting from 1 would not tell "unchanged" from "reset to the first
        // item".
        SmallInt before;
        SmallInt value;
        const char* title;
    } cases[] = {
        {"MONTHLY", 0, 1, 2, "Monthly"},
        {"Weekly", 0, 1, 3, "weekly"},       // the last match wins
        {"resume", 0, 1, 4, "Résumé"},       // diacritical marks ignored
        {"Daily", 5, 1, 5, "Quarterly"},     // no match: the default item
        {"Daily", 0, 2, 2, "Monthly"},       // no match, no default: unchanged
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // Value and title are both put back before each case, because the helper is expected to
        // set the two together.
        SetControlValue(c, k.before);
        Str255 title;
        GetMenuItemText(GetControlPopupMenuHandle(c), k.before, title);
        SetControlTitle(c, title);
        UTILITIES_SETPOPUPMENUTOSTRING(d, 2, Str255(k.text), k.defaultItem);
        EXPECT_EQ(GetControlValue(c), k.value);
        GetControlTitle(c, title);
        EXPECT_EQ(title.utf8(), k.title);
    }
    // An item that is no control changes nothing and does not fail.
    UTILITIES_SETPOPUPMENUTOSTRING(d, 1, Str255("Weekly"), 1);
    DisposeDialog(d);
}

TEST_F(ListMenuFieldHelpersTest, GenevaPopupGivesTheChoiceAndPutsTheFontBack) {
    GrafPtr port = platform::NewRecordingPort(Rect{0, 0, 100, 100});
    SetPort(port);
    // Font, size and style are all set to something that is not the default, so a setting the
    // helper fails to restore shows up below.
    TextFont(kFontIDTimes);
    TextSize(14);
    TextFace(bold);
    MenuRef menu = NewMenu(321, "");
    // AppendMenu splits the text at the semicolons, which makes three items.
    AppendMenu(menu, Str255("One;Two;Three"));
    platform::SetNextPopUpChoice(3);
    // The menu's ID is in the high 16 bits and the item in the low ones: 321 * 65536 + 3 =
    // 21037059.
    EXPECT_EQ(UTILITIES_HANDLEGENEVAMENU(menu, 40, 50, 1), (321L << 16) | 3);
    platform::SetNextPopUpChoice(0);
    // A dismissed menu gives plain 0, without the menu's ID in the high half.
    EXPECT_EQ(UTILITIES_HANDLEGENEVAMENU(menu, 40, 50, 2), 0);
    EXPECT_EQ(port->txFont, kFontIDTimes);
    EXPECT_EQ(port->txSize, 14);
    EXPECT_EQ(port->txFace, bold);
    DisposeMenu(menu);
    platform::DisposePort(port);
}

// The limit depends on the tab as well as the field: field 5 allows 3 characters in tab 1, 100 in
// tab 7, 80 in tab 8 and 50 in tab 2. 50 is also the answer for numbers outside a tab's table,
// such as field 0 or 21 of tab 1.
TEST_F(ListMenuFieldHelpersTest, MaximumFieldLengthsByTab) {
    struct Case {
        SmallInt mode;
        SmallInt field;
        SmallInt length;
    } cases[] = {
        {1, 1, 40}, {1, 5, 3}, {1, 20, 10}, {1, 21, 50}, {1, 0, 50},
        {7, 5, 100}, {7, 13, 20}, {7, 14, 50},
        {8, 5, 80}, {8, 6, 40}, {8, 7, 80}, {8, 1, 10},
        {2, 5, 50}, {0, 1, 50}, {11, 3, 50},
    };
    for (const Case& c : cases) {
        // The helper is passed the field number alone and reads the tab from this global.
        GLOBALVARIABLES_G_CURRENTMODE = c.mode;
        EXPECT_EQ(UTILITIES_RETURNRCNFMAXLENGTH(c.field), c.length) << "tab " << c.mode << " field " << c.field;
    }
}

// A chain of three main-window text fields.
class TextFieldChainTest : public ListMenuFieldHelpersTest {
protected:
    void SetUp() override {
        ListMenuFieldHelpersTest::SetUp();
        port_ = platform::NewRecordingPort(Rect{0, 0, 300, 300});
        SetPort(port_);
        VOVudTextHndl prev = nullptr;
        for (int i = 0; i < 3; ++i) {
            // Fields are 16 high and start 30 apart, at 10, 40 and 70, so no two of them overlap.
            const Rect r{SmallInt(10 + 30 * i), 10, SmallInt(26 + 30 * i), 200};
            // The cleared memory leaves next null, which is what ends the chain at the third
            // field.
            fields_[i] = reinterpret_cast<VOVudTextHndl>(NewHandleClear(sizeof(VOVudTextRec)));
            (**fields_[i]).te = TENew(&r, &r);
            if (prev) (**prev).next = fields_[i];
            prev = fields_[i];
        }
        tab_ = NewHandleClear(sizeof(VOVudDLogRec));
        // A handle is raw memory, so the record has to be constructed in place. TearDown calls the
        // destructor by hand for the same reason: DisposeHandle frees the bytes without running
        // it.
        new (*tab_) VOVudDLogRec();
        GLOBALVARIABLES_EZDATAHANDLE = tab_;
        // The global handle is set first, since TheTabData takes no argument and has to find this
        // record by itself.
        TheTabData().firstText = fields_[0];
    }
    void TearDown() override {
        for (VOVudTextHndl f : fields_) {
            // The text record is reached through the field's handle, so it has to go first.
            TEDispose((**f).te);
            DisposeHandle(reinterpret_cast<Handle>(f));
        }
        reinterpret_cast<VOVudDLogRec*>(*tab_)->~VOVudDLogRec();
        DisposeHandle(tab_);
        GLOBALVARIABLES_EZDATAHANDLE = nullptr;
        platform::DisposePort(port_);
        ListMenuFieldHelpersTest::TearDown();
    }
    TEHandle te(int i) { return (**fields_[i]).te; }

    GrafPtr port_ = nullptr;
    VOVudTextHndl fields_[3] = {};
    Handle tab_ = nullptr;
};

TEST_F(TextFieldChainTest, FieldsAreFoundByNumberNodeOrTextRecord) {
    // Fields are numbered from 1; 0 and anything past the end give null.
    EXPECT_EQ(UTILITIES_RETURNEZTFIELD(fields_[0], 1), fields_[0]);
    EXPECT_EQ(UTILITIES_RETURNEZTFIELD(fields_[0], 3), fields_[2]);
    EXPECT_EQ(UTILITIES_RETURNEZTFIELD(fields_[0], 4), nullptr);
    EXPECT_EQ(UTILITIES_RETURNEZTFIELD(fields_[0], 0), nullptr);
    EXPECT_EQ(UTILITIES_RETURNINDEXEDTEXT(fields_[0], 2), fields_[1]);

    EXPECT_EQ(UTILITIES_RETURNEZTFNUM(fields_[0], fields_[1], nullptr), 2);
    EXPECT_EQ(UTILITIES_RETURNEZTFNUM(fields_[0], nullptr, te(2)), 3);
    // The node is asked for first when both are given.
    EXPECT_EQ(UTILITIES_RETURNEZTFNUM(fields_[0], fields_[0], te(2)), 1);
    EXPECT_EQ(UTILITIES_RETURNEZTFNUM(fields_[0], nullptr, nullptr), 0);
    // The search runs forward from the field it is given, so one that comes earlier in the chain
    // is not found.
    EXPECT_EQ(UTILITIES_RETURNEZTFNUM(fields_[1], fields_[0], nullptr), 0);

    EXPECT_EQ(UTILITIES_RETURNEZTFNUMFROMTEXT(te(1)), 2);
    // A valid text record that belongs to no field of the chain.
    TEHandle stranger = TENew(&port_->portRect, &port_->portRect);
    EXPECT_EQ(UTILITIES_RETURNEZTFNUMFROMTEXT(stranger), 0);
    TEDispose(stranger);
    // With no tab there is no chain to search, and the answer must be 0 rather than a failure on
    // the null handle. te(1) still works because it goes through the fixture's own array.
    GLOBALVARIABLES_EZDATAHANDLE = nullptr;
    EXPECT_EQ(UTILITIES_RETURNEZTFNUMFROMTEXT(te(1)), 0);
    GLOBALVARIABLES_EZDATAHANDLE = tab_;
}

TEST_F(TextFieldChainTest, TextFieldsAreWrittenRedrawnAndRead) {
    Str255 text("Acme Tools");
    // The last argument chooses the direction: false writes the string into the field, true reads
    // the field into the string.
    UTILITIES_TEXTFIELDSTRING(te(0), text, false);
    // Filled beforehand, so a read that did nothing would be noticed.
    Str255 read("junk");
    UTILITIES_TEXTFIELDSTRING(te(0), read, true);
    EXPECT_EQ(read, "Acme Tools");

    // An empty text erases the view rectangle.
    platform::ClearDrawOps(port_);
    Str255 empty;
    UTILITIES_TEXTFIELDSTRING(te(0), empty, false);
    UTILITIES_TEXTFIELDSTRING(te(0), read, true);
    EXPECT_EQ(read, "");
    const Rect view = (**te(0)).viewRect;
    bool erased = false;
    for (const auto& op : platform::DrawOps(port_))
        erased = erased || (op.op == "EraseRect" && EqualRect(&op.rect, &view));
    EXPECT_TRUE(erased);

    // A nil field reads empty and takes nothing.
    Str255 nilText("left over");
    UTILITIES_TEXTFIELDSTRING(nullptr, nilText, true);
    EXPECT_EQ(nilText, "");
    Str255 ignored("x");
    UTILITIES_TEXTFIELDSTRING(nullptr, ignored, false);
    // None of the calls above, those with a nil field included, may leave another port current.
    EXPECT_EQ(GetQDGlobalsThePort(), port_);
}

TEST_F(ListMenuFieldHelpersTest, ThreeDFramesAndLinesDrawTheirShadowOnlyWithThePattern) {
    GrafPtr port = platform::NewRecordingPort(Rect{0, 0, 200, 200});
    SetPort(port);
    // Collects straight lines alone. The frame itself is recorded as a rectangle, which is why the
    // first count is 1 and not more.
    auto lines = [&] {
        std::vector<std::pair<Point, Point>> out;
        for (const auto& op : platform::DrawOps(port))
            if (op.op == "Line") out.push_back({op.from, op.to});
        return out;
    };
    const Rect r{10, 20, 50, 120};

    UTILITIES_FRAMERECT3D(r);
    MoveTo(5, 5);
    UTILITIES_MYLINETO3D(60, 5, 5, 5);
    EXPECT_EQ(lines().size(), 1u);  // no pattern: the frame and the line alone

    platform::ClearDrawOps(port);
    PixPatHandle shadow = NewPixPat();
    const RGBColor gray{0x8888, 0x8888, 0x8888};
    MakeRGBPat(shadow, &gray);
    GLOBALVARIABLES_THEPPATS[1] = shadow;
    UTILITIES_FRAMERECT3D(r);
    // The pen is placed again because drawing the frame's shadow has moved it.
    MoveTo(5, 5);
    UTILITIES_MYLINETO3D(60, 5, 5, 5);
    const auto drawn = lines();
    // Two shadow lines inside the frame, then the line and its own shadow.
    ASSERT_EQ(drawn.size(), 4u);
    auto pt = [](SmallInt h, SmallInt v) { return Point{v, h}; };
    auto same = [](Point a, Point b) { return a.h == b.h && a.v == b.v; };
    // The frame's shadow lies two pixels in from the rectangle's edges: along the bottom at 50 - 2
    // = 48, from 22 to 118, and down the right side at 120 - 2 = 118, from 12 to 48.
    EXPECT_TRUE(same(drawn[0].first, pt(22, 48)) && same(drawn[0].second, pt(118, 48)));
    EXPECT_TRUE(same(drawn[1].first, pt(118, 12)) && same(drawn[1].second, pt(118, 48)));
    EXPECT_TRUE(same(drawn[2].first, pt(5, 5)) && same(drawn[2].second, pt(60, 5)));
    // The line's shadow is the same line moved one pixel right and one down.
    EXPECT_TRUE(same(drawn[3].first, pt(6, 6)) && same(drawn[3].second, pt(61, 6)));
    EXPECT_EQ(port->pnPixPat.patType, 0);  // the pen is normal again
    // Cleared before the pattern is disposed of, so that the global does not point at freed
    // memory.
    GLOBALVARIABLES_THEPPATS[1] = nullptr;
    DisposePixPat(shadow);
    platform::DisposePort(port);
}

TEST_F(ListMenuFieldHelpersTest, SmallListsAreMadeInTheItemAndRedrawnWithTheirFrame) {
    DialogPtr d = MakeDialog();
    // The dialog's own text, which its labels and fields are drawn in.
    SetPort(GetDialogPort(d));
    TextFont(kFontIDGeneva);
    TextSize(10);
    // Another port is made current, so the helpers have to switch to the dialog's port and back
    // again for the checks on the caller's port to hold.
    GrafPtr caller = platform::NewRecordingPort(Rect{0, 0, 10, 10});
    SetPort(caller);
    platform::ClearDrawOps(GetDialogPort(d));
    ListHandle list = UTILITIES_CREATESMALLLIST(d, 1, 4, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetQDGlobalsThePort(), caller);

    Rect view;
    GetListViewBounds(list, &view);
    const Rect expectedView{20, 20, 120, 205};  // the item less 15 at the right
    EXPECT_TRUE(EqualRect(&view, &expectedView));
    EXPECT_EQ(LRowCount(list), 4);
    EXPECT_EQ(LColumnCount(list), 1);
    Point cell;
    GetListCellSize(list, &cell);
    EXPECT_EQ(cell.v, 11);
    EXPECT_EQ(GetListSelectionFlags(list), lOnlyOne);
    EXPECT_NE(GetListVerticalScrollBar(list), nullptr);
    EXPECT_EQ(GetListHorizontalScrollBar(list), nullptr);
    GrafPtr dp = GetDialogPort(d);
    // The list's Times leaves the dialog's text as it was, every time.
    auto keptDialogText = [&] {
        EXPECT_EQ(dp->txFont, kFontIDGeneva);
        EXPECT_EQ(dp->txSize, 10);
        EXPECT_EQ(dp->txFace, normal);
    };
    keptDialogText();
    auto framed = [&](const Rect& r) {
        for (const auto& op : platform::DrawOps(dp))
            if (op.op == "FrameRect" && EqualRect(&op.rect, &r)) return true;
        return false;
    };
    // The frame goes one pixel outside the whole item, 20 - 1 = 19 and 220 + 1 = 221. It therefore
    // encloses the scroll bar as well as the cells, which end at 205.
    EXPECT_TRUE(framed(Rect{19, 19, 121, 221}));

    UTILITIES_SETSTRINGINLIST(list, Cell{0, 0}, Str255("Bonus"), false);

    platform::ClearDrawOps(dp);
    UTILITIES_UPDATESMALLLIST(list);
    EXPECT_TRUE(framed(Rect{19, 19, 121, 221}));
    // The font is looked for in the recorded text, because by now the port itself is back in
    // Geneva.
    bool bonusInTimes = false;
    for (const auto& op : platform::DrawOps(dp))
        bonusInTimes = bonusInTimes || (op.op == "Text" && op.text == "Bonus" && op.fontNum == kFontIDTimes &&
                                        op.size == 10 && (op.face & condense));
    EXPECT_TRUE(bonusInTimes);
    // The list's drawing mode is left off after an update, so cells changed later appear at the
    // next update.
    EXPECT_FALSE(list->drawIt);
    keptDialogText();
    EXPECT_EQ(GetQDGlobalsThePort(), caller);
    // The second way to redraw the list has to leave the dialog's text settings alone too.
    utilities::RedrawDialogList(d, list);
    keptDialogText();
    DisposeDialog(d);
    platform::DisposePort(caller);
}

}  // namespace
