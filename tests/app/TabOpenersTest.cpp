// Opening the tabs of the main window: the text fields, frames and scroll bar
// of the Liabilities and Company tabs, the department and group pop-ups of
// the Employees tab, the menus the openers put in the menu bar, the add-item
// list of the pay run, the HR tab's item menus, the check state that the Pay
// History tab puts aside, and the scroll actions of the tab scroll bar.
//
// Each test builds the main window as the mode switch leaves it for the
// opener: the eight shared items, then the tab's own item list.
#include <gtest/gtest.h>

#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "app/NewPrefsStorage.h"
#include "app/ToolbarSupport.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "hr/HumanResources.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "storage/PayrollVariables.h"
#include "tests/support/Packed.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/MainWindow.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"

namespace {

// The same name goes into the defaults' file table and into writeCompanyFile(), so the company
// file a test writes is the one the defaults name.
constexpr const char* kCompanyName = "Test Co";

// Rect lists its members top, left, bottom, right, while the tables below read better as left,
// top, right, bottom. LTRB(164, 380, 224, 392) gives top 380, left 164, bottom 392, right 224.
Rect LTRB(int left, int top, int right, int bottom) {
    return Rect{SmallInt(top), SmallInt(left), SmallInt(bottom), SmallInt(right)};
}
bool SameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
std::string RectText(const Rect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// The texts and enabled states of a menu's items.
struct MenuItemSeen {
    std::string text;
    bool enabled;
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of items, so a wrong text, a
    // wrong enabled state and a wrong count all fail the same check.
    bool operator==(const MenuItemSeen&) const = default;
};
std::vector<MenuItemSeen> ItemsOf(MenuRef menu) {
    std::vector<MenuItemSeen> items;
    // Menu items are numbered from 1, so the loop runs up to and including the count; an empty
    // menu gives an empty vector.
    for (SmallInt i = 1; i <= CountMenuItems(menu); ++i) {
        Str255 text;
        GetMenuItemText(menu, i, text);
        items.push_back({text.utf8(), IsMenuItemEnabled(menu, i)});
    }
    return items;
}
std::vector<std::string> TextsOf(MenuRef menu) {
    std::vector<std::string> texts;
    for (const MenuItemSeen& item : ItemsOf(menu)) texts.push_back(item.text);
    return texts;
}
// Counts the menus with this ID among the submenus and in the menu bar together. The tests expect
// exactly 1 after a second opening: 2 would mean that the earlier opening's menu was left behind,
// 0 that none was inserted.
int MenusWithID(SmallInt id) {
    int n = 0;
    for (MenuRef m : platform::SubmenuList()) n += GetMenuID(m) == id;
    for (MenuRef m : platform::MenuBarMenus()) n += GetMenuID(m) == id;
    return n;
}

// A check line of the check in memory with its two extra rows.
void AddCheckLine(bool diff1, bool diff2) {
    // The cleared block leaves the line's next link null, which is what ends the list once the
    // line is hung on its tail. It is allocated before the walk below, because link ends up
    // pointing inside the last line's record.
    auto line = reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(sizeof(YTDRecinMem)));
    (**line).diff1On = diff1;
    (**line).diff2On = diff2;
    // Walks the links rather than the lines: link starts at the list's head and stops at the first
    // null link. An empty list and a list with lines are then served by the same assignment, and
    // lines stay in the order they were added.
    YTDRecInMemHndl* link = &GLOBALVARIABLES_FIRSTYTD;
    while (*link) link = &(***link).next;
    *link = line;
}

// Gives each test a scratch home with the defaults, the menus and an open main window. A test then
// calls prepare() for its mode, runs the opener, checks what it made, and calls freeTab() before
// opening again.
class TabOpeners : public ScratchHome {
protected:
    // The directory IDs of the two folders made in SetUp(). The company file is written to the
    // first and the item files to the second.
    LongInt defaultsFolder = 0;
    LongInt itemsFolder = 0;
    DialogPtr window = nullptr;

    void SetUp() override {
        ScratchHome::SetUp();
        // A fixed clock keeps the results that depend on the date the same on every run: the
        // Reports test expects the second quarter and the fifth month to be marked.
        platform::SetClockForTesting(platform::MacSeconds(2026, 5, 20, 9, 0, 0));
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Defaults", &defaultsFolder), noErr);
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Items", &itemsFolder), noErr);
        // The two slots hand the folders to the program: the tests write through the folder
        // members, and the openers are given no folder, so both sides must mean the same
        // directories.
        GLOBALVARIABLES_ALTVREFS[0] = defaultsFolder;
        GLOBALVARIABLES_ALTVREFS[18] = itemsFolder;
        // The block is cleared, so the settings not filled in below are zero. TearDown() disposes
        // of it.
        GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(sizeof(DefaultBlock));
        DefaultBlock& d = TheDefaults();
        d.fileNames[kFileCompany] = PStr<33>(kCompanyName);
        d.fileNames[kFileEmployeeList] = PStr<33>("Master List");
        d.fileNames[kFileIncomeItems] = PStr<33>(kIncomeSourcesName);
        d.fileNames[kFileDeductionItems] = PStr<33>(kDeductionTypesName);
        d.fileNames[kFileEmployerItems] = PStr<33>(kEmployerContributionsName);
        // The tests read entries 1, 11, 12 and 13 of GLOBALVARIABLES_NEWP7MENUS without making
        // them, so the program's menus are set up here for each test.
        MAINMENUS_NEWMSETUP();

        window = mainwindowtest::OpenMainWindow();
        // A fatal failure in SetUp() keeps the test's body from running, so the tests may use
        // window without checking it.
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        // The tab's own data goes first, then the check lines and the loaded employee; the
        // defaults and the scratch home are given up last, after everything that was opened on top
        // of them.
        mainwindowtest::FreeTabData();
        DISKUTILS_DISPOSYTDS();
        // The employee an Employees tab loaded, with its pop-up menus.
        DISKUTILS_NEWCLOSEFILE();
        // TearDown() runs even when SetUp() stopped at a failed assertion, for example at the
        // first DirCreate, before the block was allocated; the handle can then still be null.
        if (GLOBALVARIABLES_THEDEFAULTS) DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
        // Cleared so that a later test whose SetUp() stops early does not dispose of the same
        // handle again.
        GLOBALVARIABLES_THEDEFAULTS = nullptr;
        ScratchHome::TearDown();
    }

    // Tells only whether the item list is in the resources. The handle is released at once and
    // prepare() fetches its own, so the answer holds nothing open.
    static bool HasItemList(SmallInt id) {
        Handle h = GetResource(FourCC("DITL"), id);
        if (h) ReleaseResource(h);
        return h != nullptr;
    }
    // The window as the mode switch leaves it: the shared items and item list
    // `items`, the mode set, no frames. False when the item list is missing.
    bool prepare(SmallInt mode, SmallInt items) {
        const DialogItemIndex count = CountDITL(window);
        // Cuts off the items of the previous opening, so that the new list is numbered from
        // kMainSharedItems + 1 each time. Without it a second opening would append behind the
        // first, and the fixed item numbers used by the tests would point at old items.
        if (count > kMainSharedItems) ShortenDITL(window, SmallInt(count - kMainSharedItems));
        // The mode and the frame count are set before the item list is looked up. A test can
        // therefore still run the opener after a false result and check what does not depend on
        // the list, as the Liabilities and Company tests do with their text fields.
        GLOBALVARIABLES_G_CURRENTMODE = mode;
        GLOBALVARIABLES_G_MAXMAINFRAMES = 0;
        Handle h = GetResource(FourCC("DITL"), items);
        if (!h) return false;
        // overlayDITL lays the new items over the window at their own coordinates instead of
        // placing them to the right of or below the items already there, so the resource's
        // rectangles are the window's rectangles.
        AppendDITL(window, h, overlayDITL);
        ReleaseResource(h);
        return true;
    }
    // Closes what the last opening made, as the tab closers do for the tests here.
    void freeTab() {
        // The text fields and the scroll bar are what would pile up between two openings of one
        // test. The scroll bar's handle is cleared after disposal, so a second call, or an opening
        // that makes no bar, finds nothing to dispose of.
        FreeTabTextFields();
        if (TheTabData().scrollBar) DisposeControl(TheTabData().scrollBar);
        TheTabData().scrollBar = nullptr;
    }

    // An item that is no control gives null, so the callers can assert on the result or, like the
    // HR test's kind pop-up, leave the check out.
    ControlHandle control(SmallInt item) const {
        ControlHandle c = nullptr;
        if (GetDialogItemAsControl(window, item, &c) != noErr) return nullptr;
        return c;
    }
    // Collects the fields in the order of their links, so field n of the tables below is element n
    // - 1 here.
    static std::vector<VOVudTextHndl> fields() {
        std::vector<VOVudTextHndl> out;
        for (VOVudTextHndl f = TheTabData().firstText; f; f = (**f).next) out.push_back(f);
        return out;
    }

    // The company file: its CompanyRec and then (title, kind) entries.
    void writeCompanyFile(const std::vector<std::pair<std::string, SmallInt>>& entries) {
        // The file has to be new: the assertion wants noErr from creating it, so a test that
        // writes it more than once deletes the old one first, as the loop over the department
        // cases does.
        ASSERT_EQ(HCreate(0, defaultsFolder, Str255(kCompanyName), kCompanyCreator, kCompanyFileType), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, defaultsFolder, Str255(kCompanyName), fsRdWrPerm, &ref), noErr);
        CompanyRec company{};
        company.name = PStr<50>(kCompanyName);
        // The count is passed by address to each write, so it is set from the record's size before
        // every call and not carried over from the last one.
        LongInt count = sizeof company;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &company, "CompanyRec"), noErr);
        // One number runs through departments and groups alike. For Shop (kind 0), Drivers (kind
        // 1) and Office (kind 0) the entries are numbered 1, 2 and 3, not counted anew for each
        // kind.
        SmallInt number = 1;
        for (const auto& [title, kind] : entries) {
            DivisionRecord entry{};
            entry.title = PStr<50>(title);
            entry.kind = kind;
            entry.number = number++;
            count = sizeof entry;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &entry, "DivisionRecord"), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }
    // An item file of a kind with one record per title.
    void writeItems(SmallInt kind, const std::vector<std::string>& titles) {
        // The name is asked of the program by kind, after SetUp() has put the three item file
        // names into the defaults. All three kinds are created with the same file type, so only
        // the name tells them apart.
        const Str255 name = ItemFileNameOfKind(kind);
        ASSERT_EQ(HCreate(0, itemsFolder, name, kItemFileCreator, kIncomeItemsFileType), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, itemsFolder, name, fsRdWrPerm, &ref), noErr);
        // With no titles the loop writes nothing and the file is left empty, which is a different
        // case from a missing file; the add-item test uses both.
        for (std::size_t i = 0; i < titles.size(); ++i) {
            IncWithRec item{};
            item.title = PStr<32>(titles[i]);
            // Positions count from 0 in the order of the titles, so the file's order and its
            // positions agree.
            item.position = SmallInt(i);
            LongInt count = sizeof item;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &item, "IncWithRec"), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }
    void addEmployeeRows(const std::vector<std::string>& rows) {
        for (const std::string& row : rows) {
            // Adds the row behind the last one and takes the row number the list returns, so rows
            // already there keep their places and the new text goes to the row just made. The
            // cell's column stays 0.
            const SmallInt r = LAddRow(1, LRowCount(GLOBALVARIABLES_EZEMPLIST), GLOBALVARIABLES_EZEMPLIST);
            Cell cell{};
            cell.v = r;
            LSetCell(row.data(), SmallInt(row.size()), cell, GLOBALVARIABLES_EZEMPLIST);
        }
    }
};

// ---- Text fields ------------------------------------------------------------------------------

struct FieldCase {
    // Counts from 1, as the tab's field numbers do; ExpectFields() subtracts 1 to index the fields
    // it was given.
    int number;
    Rect view;
    Byte kind;
    SmallInt just;
    // The text's right edge where it differs from the box's. The Liabilities amounts have it 2
    // pixels further in: field 6 has a box ending at 626 and text ending at 624. The other three
    // sides are those of view.
    SmallInt destRight;
};

// shorter: the fields that take fewer characters than the tab's table gives, with what they take.
void ExpectFields(const std::vector<VOVudTextHndl>& got, const std::vector<FieldCase>& want,
                  const std::map<int, int>& shorter = {}) {
    // Fatal, because the loop indexes got by field number; with too few fields it would read past
    // the end of the vector.
    ASSERT_EQ(got.size(), want.size());
    for (const FieldCase& c : want) {
        SCOPED_TRACE("field " + std::to_string(c.number));
        VOVudTextHndl field = got[std::size_t(c.number - 1)];
        TEHandle te = (**field).te;
        ASSERT_NE(te, nullptr);
        EXPECT_TRUE(SameRect((**te).viewRect, c.view)) << RectText((**te).viewRect);
        // The destination rectangle is built from the view with only the right side replaced, so a
        // field whose text starts at another left or top than its box fails here.
        Rect dest = c.view;
        dest.right = c.destRight;
        EXPECT_TRUE(SameRect((**te).destRect, dest)) << RectText((**te).destRect);
        EXPECT_EQ(Packed((**field).kind), c.kind);
        EXPECT_EQ((**te).just, c.just);
        // A field listed in shorter is held to its own limit, any other to the program's table.
        // With {{5, 40}, {8, 40}}, fields 5 and 8 must take 40 characters and field 7 what the
        // table says for 7.
        const auto limit = shorter.find(c.number);
        const int maxLength =
            limit != shorter.end() ? limit->second : UTILITIES_RETURNRCNFMAXLENGTH(SmallInt(c.number));
        // The limit is compared as one byte, the width to which the expected value is cut here.
        EXPECT_EQ(Packed((**field).maxLength), Byte(maxLength));
    }
}

// Checks the opened Liabilities tab in two parts: fields, caret and scroll bar first, which do not
// need the item list, then the frames, whose places are read from its items.
TEST_F(TabOpeners, LiabilitiesFieldsFramesAndScrollBar) {
    const bool hasItems = prepare(kModeLiabilities, 612);
    // The 15th, while the fixture's clock stands at the 20th: "05/15/26" in the date field then
    // shows that the date came from this variable and not from the clock.
    GLOBALVARIABLES_TODAYSDATE = LongWord(platform::MacSeconds(2026, 5, 15, 1, 1, 1));
    GLOBALVARIABLES_CHECKNUMBER = 2417;
    MAINLOOPS_OPENLIABILITIESTAB(kModeLiabilities);

    std::vector<FieldCase> want = {
        {1, LTRB(164, 380, 224, 392), 1, teFlushDefault, 224}, {2, LTRB(164, 401, 164, 413), 1, teFlushDefault, 164},
        {3, LTRB(466, 130, 530, 142), 1, teFlushDefault, 530}, {4, LTRB(592, 130, 656, 142), 3, teFlushDefault, 656},
        {5, LTRB(305, 175, 486, 187), 0, teFlushDefault, 486}, {6, LTRB(545, 175, 626, 187), 2, teFlushRight, 624},
        {7, LTRB(305, 195, 486, 239), 0, teFlushDefault, 486}, {8, LTRB(305, 249, 486, 261), 0, teFlushDefault, 486},
    };
    for (int n = 9; n <= 15; ++n) {
        // The seven breakout rows lie 25 pixels apart: field 9 has its top at 309, field 10 at
        // 334, and field 15, with dv = 150, at 459.
        const int dv = 25 * (n - 9);
        // Every breakout row writes 2 pixels short of the right edge, so that the amounts line up.
        want.push_back({n, LTRB(562, 309 + dv, 643, 321 + dv), 2, teFlushRight, 641});
    }
    // The payee and the memo take no more than the 40 characters a register entry keeps.
    ExpectFields(fields(), want, {{5, 40}, {8, 40}});

    // The check date and number are filled in; the date field has the caret with its text selected.
    TEHandle date = (**fields()[2]).te;
    // Field 3, element 2, is the check date. The active text must be this very handle, since it is
    // what the tab treats as the field being edited.
    EXPECT_EQ(TheTabData().activeText, date);
    EXPECT_TRUE((**date).active);
    EXPECT_EQ(platform::TEText(date), "05/15/26");
    // A selection from 0 to the text's length covers all of it, so the first key typed replaces
    // the date.
    EXPECT_EQ((**date).selStart, 0);
    EXPECT_EQ((**date).selEnd, (**date).teLength);
    EXPECT_EQ(platform::TEText((**fields()[3]).te), "2417");

    ASSERT_NE(TheTabData().scrollBar, nullptr);
    EXPECT_EQ(GetControlMaximum(TheTabData().scrollBar), 3);
    EXPECT_EQ(GetControlValue(TheTabData().scrollBar), 0);
    // The skip stands after the checks that need no item list, so those still count when the list
    // is missing; a failure recorded above it remains a failure.
    if (!hasItems) GTEST_SKIP() << "'DITL' 612 (Liabilities) is not in the resources yet: frames not checked";
    EXPECT_EQ(GLOBALVARIABLES_G_MAXMAINFRAMES, 4);
    // Frames are counted from 1 and this array from 0: item 30 gives frame 1 and item 51 gives
    // frame 4. The items only mark places, so they must be hidden once their rectangles are taken.
    const SmallInt frameItems[4] = {30, 42, 43, 51};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k + 1));
        EXPECT_TRUE(SameRect(GLOBALVARIABLES_G_MAINFRAMES[k + 1], platform::DialogItemRect(window, frameItems[k])));
        EXPECT_TRUE(platform::IsDialogItemHidden(window, frameItems[k]));
    }
    Rect bar{};
    GetControlBounds(TheTabData().scrollBar, &bar);
    EXPECT_TRUE(SameRect(bar, platform::DialogItemRect(window, 41))) << RectText(bar);
    EXPECT_TRUE(platform::IsDialogItemHidden(window, kMainEmployeeListItem));
}

// Opens the tab twice over one registers menu and expects the same pop-up both times. A filling
// that appended to the old menu would double the names at the second opening.
TEST_F(TabOpeners, LiabilitiesRegisterPopupListsTheRegistersOnce) {
    const bool hasItems = prepare(kModeLiabilities, 612);
    // The registers menu: six commands, then the registers, the current one marked.
    MenuRef registers = NewMenu(73, Str255("Registers"));
    // In AppendMenu's text "(" disables an item and "-" makes it a separator, so these are six
    // fillers that put the first register at item 7.
    for (int i = 0; i < 6; ++i) AppendMenu(registers, Str255("(-"));
    // AppendMenuItemText takes the name literally. Through AppendMenu the ";" of "Payroll; Taxes
    // (2026)" would start another item and the "(" would disable one.
    for (const char* name : {"Check Register", "Payroll; Taxes (2026)", "Savings"}) AppendMenuItemText(registers, Str255(name));
    // Item 8 is the second register. The pop-up has two entries of its own ahead of the names
    // instead of six, so the mark and the control's value are expected at 8 - 6 + 2 = 4.
    CheckMenuItem(registers, 8, true);
    GLOBALVARIABLES_THEMENU[10] = registers;

    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        MAINLOOPS_OPENLIABILITIESTAB(kModeLiabilities);
        MenuRef menu = TheTabData().menus[9];
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(GetMenuID(menu), 9909);
        // A name is an item's text as it stands: no character of it acts on the menu.
        EXPECT_EQ(TextsOf(menu),
                  (std::vector<std::string>{"New Register…", "-", "Check Register", "Payroll; Taxes (2026)", "Savings"}));
        SmallInt mark = 0;
        GetItemMark(menu, 4, &mark);
        EXPECT_NE(mark, noMark);
        EXPECT_EQ(MenusWithID(9909), 1);
        if (hasItems) {
            ControlHandle popup = control(kMainListPopupItem);
            ASSERT_NE(popup, nullptr);
            // The control must use the very menu kept in the tab's data; a copy would let the two
            // drift apart when one of them is changed.
            EXPECT_EQ(GetControlPopupMenuHandle(popup), menu);
            EXPECT_EQ(GetControlValue(popup), 4);
            // Two entries ahead of the names and three registers make 5. A lower maximum would
            // keep the last registers from being set as the value.
            EXPECT_EQ(GetControlMaximum(popup), 5);
            EXPECT_EQ(platform::DialogItemTextUtf8(window, kMainListLabelItem), "Register:");
        }
        freeTab();
    }
    // This menu was made by the test, not by the fixture, so it is disposed of here and its slot
    // cleared; the slot would otherwise keep a dead handle for the next test.
    DisposeMenu(registers);
    GLOBALVARIABLES_THEMENU[10] = nullptr;
}

TEST_F(TabOpeners, CompanyFieldsFramesAndStateIDScrollBar) {
    const bool hasItems = prepare(kModeCompany, 611);
    // Two rows are put in beforehand so that the row count of 0 expected after the opening shows
    // that the opener emptied the list, not that it was empty all along.
    addEmployeeRows({"Baker, Ann", "Cole, Ray"});
    MAINLOOPS_OPENCOMPANYTAB(kModeCompany);

    const Rect rects[13] = {
        LTRB(280, 130, 478, 142), LTRB(543, 130, 654, 142), LTRB(280, 150, 478, 162), LTRB(543, 150, 654, 162),
        LTRB(280, 170, 478, 182), LTRB(543, 170, 654, 182), LTRB(280, 190, 478, 202), LTRB(543, 190, 654, 223),
        LTRB(280, 210, 365, 222), LTRB(405, 210, 429, 222), LTRB(459, 210, 530, 222), LTRB(224, 262, 309, 274),
        LTRB(224, 301, 309, 313),
    };
    std::vector<FieldCase> want;
    // The two ID fields take amounts' characters but stay left-aligned.
    for (int n = 1; n <= 13; ++n)
        want.push_back({n, rects[n - 1], Byte(n >= 12 ? 2 : 0), teFlushDefault, rects[n - 1].right});
    ExpectFields(fields(), want);
    TEHandle name = (**fields()[0]).te;
    EXPECT_EQ(TheTabData().activeText, name);
    EXPECT_TRUE((**name).active);

    // Fewer than five state IDs: the state-ID list does not scroll.
    ASSERT_NE(TheTabData().scrollBar, nullptr);
    EXPECT_EQ(GetControlMaximum(TheTabData().scrollBar), 0);
    // The employee list now lists the companies (none in this folder).
    EXPECT_EQ(LRowCount(GLOBALVARIABLES_EZEMPLIST), 0);
    for (int k = 0; k < 3; ++k) {
        // Only the menus that are in the resources are checked: 9800, 9801 and 9802 belong in
        // slots 0, 1 and 2 of the tab's menus, and a missing one is passed over without failing.
        if (!GetResource(FourCC("MENU"), SmallInt(9800 + k))) continue;
        ASSERT_NE(TheTabData().menus[k], nullptr);
        EXPECT_EQ(GetMenuID(TheTabData().menus[k]), 9800 + k);
    }
    MenuRef file = GLOBALVARIABLES_NEWP7MENUS[1];
    ASSERT_NE(file, nullptr);
    Str255 first;
    GetMenuItemText(file, 1, first);
    // The File menu's first item follows the tab: here it reads "New Company", and for the
    // stationery it is switched off. An opener that left it alone would show the last tab's
    // wording.
    EXPECT_EQ(first.utf8(), "New Company");
    EXPECT_FALSE(IsMenuItemEnabled(file, 14));
    EXPECT_FALSE(IsMenuItemEnabled(file, 17));

    if (!hasItems) GTEST_SKIP() << "'DITL' 611 (Company) is not in the resources yet: frames not checked";
    // The count is 7 although eight rectangles are checked below: the eighth is the scroll bar's
    // place, kept behind the counted frames, so loops up to the count do not take it for a frame.
    EXPECT_EQ(GLOBALVARIABLES_G_MAXMAINFRAMES, 7);
    for (int frame = 1; frame <= 8; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        // Frame 1 comes from item 38 and frame 8 from item 45. The items are hidden because only
        // their rectangles are used.
        EXPECT_TRUE(SameRect(GLOBALVARIABLES_G_MAINFRAMES[frame], platform::DialogItemRect(window, SmallInt(37 + frame))));
        EXPECT_TRUE(platform::IsDialogItemHidden(window, SmallInt(37 + frame)));
    }
    Rect bar{};
    GetControlBounds(TheTabData().scrollBar, &bar);
    EXPECT_TRUE(SameRect(bar, GLOBALVARIABLES_G_MAINFRAMES[8]));
    EXPECT_NE(TheTabData().list, nullptr);
    EXPECT_EQ(LColumnCount(TheTabData().list), 2);
    EXPECT_EQ(platform::DialogItemTextUtf8(window, kMainListLabelItem), "Company:");
}

// ---- The Employees tab's department and group pop-ups ------------------------------------------

TEST_F(TabOpeners, DepartmentAndGroupPopupsListTheCompanysEntries) {
    if (!HasItemList(9090)) GTEST_SKIP() << "'DITL' 9090 (Employees) is not in the resources yet";
    // What a pop-up shows when its kind has no entries. The two lines of advice and the separator
    // are off, so "Not Assigned" is the only entry that can be chosen.
    const std::vector<MenuItemSeen> noneDefined = {
        {"None Defined, Use Edit", false}, {"Company Info to create.", false}, {"-", false}, {"Not Assigned", true}};
    struct Case {
        const char* name;
        bool file;
        // Each entry has a title and a kind: 0 goes to the departments' pop-up, 1 to the groups'.
        // In the last case Drivers lies between two departments in the file and must still be left
        // out of their list.
        std::vector<std::pair<std::string, SmallInt>> entries;
        std::vector<MenuItemSeen> departments;
        std::vector<MenuItemSeen> groups;
    };
    const Case cases[] = {
        {"no company file", false, {}, noneDefined, noneDefined},
        {"no departments or groups", true, {}, noneDefined, noneDefined},
        {"departments only", true, {{"Shop", 0}, {"Office (North)", 0}},
         {{"Shop", true}, {"Office (North)", true}, {"-", false}, {"Not Assigned", true}}, noneDefined},
        {"both", true, {{"Shop", 0}, {"Drivers", 1}, {"Office", 0}},
         {{"Shop", true}, {"Office", true}, {"-", false}, {"Not Assigned", true}},
         {{"Drivers", true}, {"-", false}, {"Not Assigned", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's file, so a case without a file really has none and
        // writeCompanyFile() can create a new one. In the first case there is nothing to delete,
        // so the result is not checked.
        HDelete(0, defaultsFolder, Str255(kCompanyName));
        if (c.file) writeCompanyFile(c.entries);
        // Opened twice: the pop-ups are filled anew, never appended to.
        for (int opening = 1; opening <= 2; ++opening) {
            prepare(kModeEmployees, 15580);
            MAINLOOPS_V14OPENEMPLOYEESTAB(true, false, kModeEmployees, 1);
            // Item 29 is the departments' pop-up and item 30 the groups'. They are compared
            // separately, since one can have entries while the other shows the advice.
            for (SmallInt item : {29, 30}) {
                ControlHandle popup = control(item);
                ASSERT_NE(popup, nullptr);
                MenuRef menu = GetControlPopupMenuHandle(popup);
                ASSERT_NE(menu, nullptr);
                EXPECT_EQ(ItemsOf(menu), item == 29 ? c.departments : c.groups) << "item " << item;
                // The employee the tab loads (a new one) has none: "Not Assigned".
                EXPECT_EQ(GetControlValue(popup), CountMenuItems(menu));
                // The last entry, "Not Assigned", is the value expected above, so the maximum must
                // reach the full item count for the control to be able to hold it.
                EXPECT_EQ(GetControlMaximum(popup), CountMenuItems(menu));
            }
            freeTab();
        }
    }
}

// The Employees tab's help topic (item 9) picks the page the quick help shows.
TEST_F(TabOpeners, TheEmployeesHelpTopicPicksTheQuickHelpPage) {
    if (!HasItemList(9090)) GTEST_SKIP() << "'DITL' 9090 (Employees) is not in the resources yet";
    prepare(kModeEmployees, 15580);
    MAINLOOPS_V14OPENEMPLOYEESTAB(true, false, kModeEmployees, 1);
    GLOBALVARIABLES_G_CURRENTMODE = kModeEmployees;
    ControlHandle topic = control(9);
    ASSERT_NE(topic, nullptr);
    // Read before any value is set: the topic of a freshly opened tab must already lead to page
    // 200, the same page as value 1 in the list below.
    EXPECT_EQ(QuickHelpPage(false), 200);
    for (const auto& [value, page] : {std::pair{1, 200}, std::pair{2, 225}, std::pair{3, 230}}) {
        SetControlValue(topic, SmallInt(value));
        EXPECT_EQ(QuickHelpPage(false), page) << value;
    }
    freeTab();
}

// Opens the two kinds of stationery through the employee opener. It gets kModeEmployees both
// times; what differs is its second argument and the mode and item list given to prepare().
TEST_F(TabOpeners, NewEmployeeTakesTheStationeryName) {
    if (!HasItemList(9090)) GTEST_SKIP() << "'DITL' 9090 (Employees) is not in the resources yet";
    for (bool second : {false, true}) {
        prepare(second ? kModeMCStationery : kModeStationery, SmallInt(second ? 606 : 605));
        MAINLOOPS_V14OPENEMPLOYEESTAB(false, second, kModeEmployees, 1);
        EXPECT_EQ(TheTabData().title.utf8(), second ? "MC Default Stationery" : "Default Stationery");
        EXPECT_FALSE(IsMenuItemEnabled(GLOBALVARIABLES_NEWP7MENUS[1], 1));
        // Filling in the title and the fields must not count as an edit, or leaving an untouched
        // stationery would look like leaving unsaved work.
        EXPECT_FALSE(TheTabData().changed);
        freeTab();
    }
}

// ---- The menu tail ------------------------------------------------------------------------------

TEST_F(TabOpeners, MenuTailPutsTheTabMenusAtTheEndInOrder) {
    // The optional menus are in the bar from start-up, ahead of where the tab's menus go.
    MenuRef link = NewMenu(15012, Str255("Link"));
    MenuRef internet = NewMenu(16000, Str255("Internet"));
    MenuRef help = NewMenu(167, Str255("Help"));
    // Inserting before menu 0 puts each menu at the end of the bar, so the three are already there
    // when the tail is built. The tail has to bring them behind the tab's menu and Utilities
    // rather than just add what is missing.
    for (MenuRef m : {link, internet, help}) InsertMenu(m, 0);
    GLOBALVARIABLES_BROVIKMENU = link;
    GLOBALVARIABLES_INTERNETMENU = internet;
    // A null menu must leave no gap and no entry in the bar; the order expected below has nothing
    // between 16000 and 167.
    GLOBALVARIABLES_PURCHASESMENU = nullptr;  // not installed
    GLOBALVARIABLES_G_HELPMENU = help;
    MenuRef process = GLOBALVARIABLES_NEWP7MENUS[11];
    ASSERT_NE(process, nullptr);

    MAINLOOPS_INSERTMENUTAIL(process);
    MAINLOOPS_INSERTMENUTAIL(process);  // a second time changes nothing
    std::vector<SmallInt> ids;
    for (MenuRef m : platform::MenuBarMenus()) ids.push_back(GetMenuID(m));
    // 15007 is the tab's menu and 15004 is Utilities, followed by the optional menus. Each ID
    // stands once although the tail was built twice.
    EXPECT_EQ(ids, (std::vector<SmallInt>{15000, 15001, 15002, 15007, 15004, 15012, 16000, 167}));

    // Without a tab menu and with no optional menu, only Utilities follows.
    for (MenuRef m : {link, internet, help, process}) DeleteMenu(GetMenuID(m));
    // The variables are cleared as well as the bar, because a menu still named by one of them
    // would be put back by the next call.
    GLOBALVARIABLES_BROVIKMENU = GLOBALVARIABLES_INTERNETMENU = GLOBALVARIABLES_G_HELPMENU = nullptr;
    MAINLOOPS_INSERTMENUTAIL(nullptr);
    ids.clear();
    for (MenuRef m : platform::MenuBarMenus()) ids.push_back(GetMenuID(m));
    EXPECT_EQ(ids, (std::vector<SmallInt>{15000, 15001, 15002, 15004}));
    for (MenuRef m : {link, internet, help}) DisposeMenu(m);
}

// ---- The pay run's add-item list and check area -----------------------------------------------

TEST_F(TabOpeners, AddItemListHoldsTheThreeItemFilesWithSeparators) {
    // A dialog with the add-item dialog's list item (item 6).
    std::vector<platform::DITLItemSpec> items(6, platform::DITLItemSpec{userItem, Rect{10, 10, 200, 200}});
    // The list is encoded to bytes and copied into a handle because NewDialog takes its items in
    // that form. All six are user items of the same size, put in so that the list's item gets the
    // number 6.
    const std::string ditl = platform::EncodeDITL(items);
    Handle h = nullptr;
    PtrToHand(ditl.data(), &h, Size(ditl.size()));
    Rect bounds{40, 40, 300, 300};
    GLOBALVARIABLES_G_ADDITEMINPPDLOG = NewDialog(nullptr, &bounds, Str255("Add"), false, 0, kFirstWindowOfClass, false, 0, h);
    DisposeHandle(h);
    ASSERT_NE(GLOBALVARIABLES_G_ADDITEMINPPDLOG, nullptr);

    struct Case {
        const char* name;
        std::vector<std::string> incomes, deductions, contributions;
        std::vector<std::string> rows;
        // Rows counted from 0. With two incomes, row 2 is a separator, the deduction is at 3, row
        // 4 is a separator and the contributions start at 5.
        SmallInt firstDeduction, firstContribution;
    };
    // The text of a separator row as the list stores it: a return character first, then the dash.
    const std::string sep = "\r-";
    // Both separators stay when a kind has no items, so the first row of that kind is the row
    // behind its separator. Without deductions that is 2, the second separator itself; without any
    // files the contributions start at 2, one past the last row.
    const Case cases[] = {
        {"all three", {"Salary", "Tips"}, {"Dental"}, {"Pension", "Match"},
         {"Salary", "Tips", sep, "Dental", sep, "Pension", "Match"}, 3, 5},
        {"no deductions", {"Salary"}, {}, {"Match"}, {"Salary", sep, sep, "Match"}, 2, 3},
        {"no item files", {}, {}, {}, {sep, sep}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The kinds are consecutive values, so one loop removes all three files of the previous
        // case. The result is not checked, as there may be none.
        for (SmallInt kind = kItemIncome; kind <= kItemEmployer; ++kind) HDelete(0, itemsFolder, ItemFileNameOfKind(kind));
        // When one kind has items, all three files are written, the empty ones without records.
        // Only the last case leaves the files out altogether.
        if (!c.incomes.empty() || !c.deductions.empty() || !c.contributions.empty()) {
            writeItems(kItemIncome, c.incomes);
            writeItems(kItemDeduction, c.deductions);
            writeItems(kItemEmployer, c.contributions);
        }
        // Called once for each case on the same dialog, so the row comparison also shows that a
        // new filling does not keep the previous case's rows.
        MAINLOOPS_CREATEADDPPVARSLIST();
        ListHandle list = GLOBALVARIABLES_G_ADDITEMINPPLIST;
        ASSERT_NE(list, nullptr);
        std::vector<std::string> rows;
        for (SmallInt r = 0; r < LRowCount(list); ++r) {
            Cell cell{};
            cell.v = r;
            rows.push_back(platform::ListCellText(list, cell));
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(GLOBALVARIABLES_G_ADDPPFIRSTDED, c.firstDeduction);
        EXPECT_EQ(GLOBALVARIABLES_G_ADDPPFIRSTCONT, c.firstContribution);
    }
    DisposeDialog(GLOBALVARIABLES_G_ADDITEMINPPDLOG);
    // Cleared together with the dialog, so that a later check for an existing add-item dialog
    // cannot be met by a disposed one.
    GLOBALVARIABLES_G_ADDITEMINPPDLOG = nullptr;
}

TEST_F(TabOpeners, CheckScrollMaximumCountsTheRowsThatDoNotFit) {
    // The main window is 535 pixels high: from the check's first line at 174
    // down to the scroll bar's end 14 pixels above the bottom, 29 rows show.
    Rect port{};
    GetWindowPortBounds(GetDialogWindow(window), &port);
    // Fatal, because the maximums below hold for this height only; a window of another size would
    // make every one of them meaningless.
    ASSERT_EQ(port.bottom, 535);
    struct Case {
        const char* name;
        int plain, oneExtra, twoExtra;
        // The expected maximum is the number of rows less 28, and not below 0: 28 rows give 0, 29
        // give 1 and 46 give 18. The 15 in the sums counts the rows an empty check already has.
        SmallInt maximum;
    };
    const Case cases[] = {
        {"empty check", 0, 0, 0, 0},
        {"one row short of the window", 13, 0, 0, 0},  // 15 + 13 = 28 rows
        {"as many rows as show", 14, 0, 0, 1},          // 29 rows
        {"extra rows count", 5, 4, 6, 18},              // 15 + 5 + 2 x 4 + 3 x 6 = 46 rows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // AddCheckLine() appends, so the last case's lines have to go first or each case would
        // count them too.
        DISKUTILS_DISPOSYTDS();
        for (int i = 0; i < c.plain; ++i) AddCheckLine(false, false);
        // Even lines get the first extra row and odd lines the second, so either one alone is
        // shown to add a single row. A count that looked at one flag only would come out short.
        for (int i = 0; i < c.oneExtra; ++i) AddCheckLine(i % 2 == 0, i % 2 == 1);
        for (int i = 0; i < c.twoExtra; ++i) AddCheckLine(true, true);
        EXPECT_EQ(MAINLOOPS_COUNTRECINMEMHNDLS(), c.maximum);
    }
}

TEST_F(TabOpeners, CheckAreaScrollsByRowsAndPagesAndMovesTheField) {
    // 455 pixels high: 23 rows show, 22 rows a page.
    SizeWindow(GetDialogWindow(window), 693, 455, false);
    GLOBALVARIABLES_G_CURRENTMODE = kModeProcessPayroll;
    // Top, left, bottom, right: the bar ends at 441, which is 14 pixels above the bottom of a
    // window 455 high, and starts at 678, which is 15 pixels left of its right edge.
    Rect barRect{118, 678, 441, 694};
    ControlHandle bar = NewControl(GetDialogWindow(window), &barRect, Str255(), true, 0, 0, 40, scrollBarProc, 0);
    TheTabData().scrollBar = bar;
    // The field is 12 pixels high, one row of the check, so each step of the bar moves it by
    // exactly its own height.
    Rect fieldRect{400, 300, 412, 380};
    TEHandle te = TENew(&fieldRect, &fieldRect);
    // The scroll action gets only the bar and the part, so it has to find the field through the
    // tab's data.
    TheTabData().activeText = te;

    struct Step {
        ControlPartCode part;
        SmallInt value;
    };
    // The steps act on one bar in turn, each from the value the last one left: 1 + 22 = 23, then
    // 23 + 22 = 45 is held at 40, 40 - 22 = 18, and one line up gives 17.
    const Step steps[] = {
        {kControlUpButtonPart, 0},     // at the top: nothing moves
        {kControlPageUpPart, 0},
        {kControlDownButtonPart, 1},
        {kControlPageDownPart, 23},
        {kControlPageDownPart, 40},    // held at the maximum
        {kControlDownButtonPart, 40},  // at the bottom: nothing moves
        {kControlPageUpPart, 18},
        {kControlUpButtonPart, 17},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("part " + std::to_string(s.part));
        MAINLOOPS_PPSCROLLTEXT(bar, s.part);
        EXPECT_EQ(GetControlValue(bar), s.value);
        // The field being edited stays with its line.
        const SmallInt top = SmallInt(fieldRect.top - 12 * s.value);
        // Both rectangles must move by 12 pixels a row from the field's first place at 400: value
        // 23 puts the top at 124 and value 40 at -80, outside the window. It is measured from the
        // start and not from the last step, so an error that adds up over the steps shows.
        EXPECT_EQ((**te).viewRect.top, top);
        EXPECT_EQ((**te).destRect.top, top);
        EXPECT_EQ((**te).viewRect.bottom - (**te).viewRect.top, 12);
    }
    // The test made this field, so it is taken out of the tab's data before it is disposed of;
    // TearDown() frees the tab's data and must not come upon it.
    TheTabData().activeText = nullptr;
    TEDispose(te);
}

TEST_F(TabOpeners, StateIDListScrollsByOneOrFour) {
    Rect barRect{266, 657, 334, 673};
    ControlHandle bar = NewControl(GetDialogWindow(window), &barRect, Str255(), true, 0, 0, 6, scrollBarProc, 0);
    struct Step {
        ControlPartCode part;
        SmallInt value;
    };
    // A page is 4 here. From 4 the next page would reach 8 and is held at 6; on the way back 5 - 4
    // = 1, and the last page up would reach -3 and is held at 0.
    const Step steps[] = {
        {kControlUpButtonPart, 0}, {kControlPageDownPart, 4}, {kControlPageDownPart, 6}, {kControlDownButtonPart, 6},
        {kControlUpButtonPart, 5}, {kControlPageUpPart, 1},   {kControlPageUpPart, 0},
    };
    for (const Step& s : steps) {
        MAINLOOPS_EDITCOSCROLLTEXT(bar, s.part);
        EXPECT_EQ(GetControlValue(bar), s.value) << "part " << s.part;
    }
    // The breakout rows of the Liabilities tab move by one for every part.
    SetControlMaximum(bar, 3);
    SetControlValue(bar, 0);
    const Step breakout[] = {{kControlPageDownPart, 1}, {kControlDownButtonPart, 2}, {kControlPageDownPart, 3},
                             {kControlPageDownPart, 3}, {kControlPageUpPart, 2}};
    for (const Step& s : breakout) {
        MAINLOOPS_LIABILITIESSCREENSCROLL(bar, s.part);
        EXPECT_EQ(GetControlValue(bar), s.value) << "part " << s.part;
    }
}

// ---- Pay History ---------------------------------------------------------------------------------

TEST_F(TabOpeners, PayHistoryPutsThePayRunsCheckAside) {
    const bool hasItems = prepare(kModePayHistory, 604);
    AddCheckLine(false, false);
    YTDRecInMemHndl check = GLOBALVARIABLES_FIRSTYTD;
    // A line of its own, not linked into the check's list, so it can be told apart from the check
    // when the saved handles are compared below.
    auto ignored = reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(sizeof(YTDRecinMem)));
    GLOBALVARIABLES_G_IGNOREDFIRSTYTD = ignored;
    NEWPREFS_QUICKCALC = true;
    GLOBALVARIABLES_PROCESSDIRTY = true;
    // Above 2,147,483,647, so a date passed through a signed 32-bit value would be altered. The
    // second date is different, which shows if the two are saved in each other's place.
    GLOBALVARIABLES_TODAYSDATE = 3'000'000'000u;
    GLOBALVARIABLES_TODAYSDATE2 = 2'999'000'000u;
    GLOBALVARIABLES_CHECKNUMBER = 1044;

    // The employee has no pay history file: the tab says so and lists no check.
    platform::ScriptedUser::Get().alertButton(1);
    MAINLOOPS_OPENPAYHISTORYTAB(kModePayHistory);
    // An answer still waiting would mean that the alert never came up.
    EXPECT_TRUE(platform::ScriptedUser::Get().finished());
    ASSERT_FALSE(platform::ShownAlerts().empty());
    EXPECT_EQ(platform::ShownAlerts().back().texts.front(), "Error #-43 opening \".RECS\" file.  It may not exist.");

    EXPECT_EQ(MAINMENUS_SAVEDFIRSTYTD, check);
    EXPECT_EQ(GLOBALVARIABLES_FIRSTYTD, nullptr);
    EXPECT_EQ(GLOBALVARIABLES_G_IGNOREDFIRSTYTD, nullptr);
    EXPECT_TRUE(MAINMENUS_SAVEDQUICKCALC);
    EXPECT_FALSE(NEWPREFS_QUICKCALC);
    EXPECT_TRUE(MAINMENUS_SAVEDPROCESSDIRTY);
    EXPECT_FALSE(GLOBALVARIABLES_PROCESSDIRTY);
    EXPECT_EQ(MAINMENUS_SAVEDTODAYSDATE, 3'000'000'000u);
    EXPECT_EQ(MAINMENUS_SAVEDCHECKNUMBER, 1044);
    // The first date is kept in two places, among the main menu's saved values and here with the
    // second date; both are checked, since each is a variable of its own.
    EXPECT_EQ(MAINLOOPS_STODAYSDATE1, 3'000'000'000u);
    EXPECT_EQ(MAINLOOPS_STODAYSDATE2, 2'999'000'000u);
    // The lines left out of the pay run's check are kept too, given back once.
    EXPECT_EQ(TakeSavedIgnoredCheckLines(), ignored);
    EXPECT_EQ(TakeSavedIgnoredCheckLines(), nullptr);
    // The pay-history edit menu heads the tail, its commands but the first off.
    MenuRef edit = GLOBALVARIABLES_NEWP7MENUS[13];
    ASSERT_NE(edit, nullptr);
    // Finding the menu by its ID shows that it was inserted, not merely that it exists.
    EXPECT_EQ(GetMenuHandle(15009), edit);
    for (SmallInt item = 2; item <= CountMenuItems(edit); ++item) EXPECT_FALSE(IsMenuItemEnabled(edit, item));
    ASSERT_NE(TheTabData().scrollBar, nullptr);
    Rect bar{};
    GetControlBounds(TheTabData().scrollBar, &bar);
    EXPECT_EQ(bar.top, 158);

    // Gives the check back to the working list and clears the saved handle, so that one place owns
    // the lines when TearDown() disposes of them. It stands before the skip, which leaves the test
    // at once.
    GLOBALVARIABLES_FIRSTYTD = MAINMENUS_SAVEDFIRSTYTD;
    MAINMENUS_SAVEDFIRSTYTD = nullptr;
    GLOBALVARIABLES_G_IGNOREDFIRSTYTD = ignored;
    if (!hasItems) GTEST_SKIP() << "'DITL' 604 (Pay History) is not in the resources yet: the check pop-up not checked";
    // No posted checks: the check pop-up is off, on "None".
    ControlHandle checks = control(18);
    ASSERT_NE(checks, nullptr);
    MenuRef periods = GetControlPopupMenuHandle(checks);
    ASSERT_NE(periods, nullptr);
    // The tab's data and the control must hold the same menu, so that entries changed through one
    // are those the other shows.
    EXPECT_EQ(TheTabData().menus[0], periods);
    EXPECT_EQ(TextsOf(periods).front(), "None");
    EXPECT_FALSE(IsControlActive(checks));
    EXPECT_TRUE(platform::IsDialogItemHidden(window, kMainWizardButtonItem));
}

// ---- HR -------------------------------------------------------------------------------------------

TEST_F(TabOpeners, HRItemMenusCopyTheItemFilesAndReopenWithoutDuplicates) {
    if (!HasItemList(15590) || !HasItemList(15591)) GTEST_SKIP() << "'DITL' 15590/15591 (HR) are not in the resources yet";
    writeItems(kItemIncome, {"Salary", "Bonus"});
    // The ";" would split the title in two in AppendMenu's text. It must come out as one entry in
    // each of the deduction menus.
    writeItems(kItemDeduction, {"Flex; Medical"});
    // No employer contributions file: its menus hold "None" and the separator only.
    addEmployeeRows({"Baker, Ann"});

    // The kind pop-up's menu (15588) as the resources hold it.
    const SmallInt kindsBefore = CountMenuItems(GetMenu(15588));
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        prepare(kModeHR, 15590);
        MAINLOOPS_V14OPENHRTAB(true, false, kModeHR, 1);

        const std::vector<std::string> incomes = {"None", "-", "Salary", "Bonus"};
        const std::vector<std::string> deductions = {"None", "-", "Flex; Medical"};
        const std::vector<std::string> contributions = {"None", "-"};
        struct PopupCase {
            SmallInt item;
            SmallInt menuID;
            // A reference, so the three lists above must outlive the table; they are declared in
            // the same pass of the loop, ahead of it.
            const std::vector<std::string>& texts;
        };
        const PopupCase popups[] = {
            {20, 15552, incomes},  {22, 15553, incomes},  {59, 15554, incomes},  {68, 15555, incomes},
            {19, 15556, deductions}, {21, 15557, deductions}, {49, 15562, deductions},
            {34, 15563, contributions}, {38, 15564, contributions}, {50, 15567, contributions},
            {115, 15568, deductions},  // the loan's repaying deduction: a menu of its own
        };
        // Pop-ups with the same texts still need a menu each, as their differing IDs show. The
        // value 1 stands on "None", and the maximum counts "None" and the separator too.
        for (const PopupCase& p : popups) {
            ControlHandle popup = control(p.item);
            ASSERT_NE(popup, nullptr) << "item " << p.item;
            MenuRef menu = GetControlPopupMenuHandle(popup);
            ASSERT_NE(menu, nullptr) << "item " << p.item;
            EXPECT_EQ(GetMenuID(menu), p.menuID) << "item " << p.item;
            EXPECT_EQ(TextsOf(menu), p.texts) << "item " << p.item;
            EXPECT_EQ(GetControlValue(popup), 1) << "item " << p.item;
            EXPECT_EQ(GetControlMaximum(popup), SmallInt(p.texts.size())) << "item " << p.item;
        }
        // Covers the whole range of IDs, more than the pop-ups listed above, so a leftover menu of
        // any of them is found at the second opening.
        for (SmallInt id = 15552; id <= 15568; ++id) EXPECT_EQ(MenusWithID(id), 1) << "menu " << id;

        // The first section shows, with its separator only.
        for (int k = 0; k < kHRTabSeparators; ++k) {
            ASSERT_NE(HUMANRESOURCES_G_HRTABSEPARATORS[k], nullptr);
            EXPECT_EQ(IsControlVisible(HUMANRESOURCES_G_HRTABSEPARATORS[k]), k == 0) << "separator " << k + 1;
        }
        // The settings rows head the employee list.
        Cell cell{};
        // The cell starts at row 0, so the two settings rows must have been put ahead of "Baker,
        // Ann", who was in the list before.
        EXPECT_EQ(platform::ListCellText(GLOBALVARIABLES_EZEMPLIST, cell), "\rEmployee List Settings");
        cell.v = 1;
        EXPECT_EQ(platform::ListCellText(GLOBALVARIABLES_EZEMPLIST, cell), "New Employee Settings");
        EXPECT_EQ(HUMANRESOURCES_G_PREVIOUSHRMODE, 1);
        // The kind pop-up loses its third entry, once.
        if (ControlHandle kind = control(57)) {
            EXPECT_EQ(CountMenuItems(GetControlPopupMenuHandle(kind)), kindsBefore - 1);
        }

        // As the HR closer leaves things.
        for (ControlHandle& separator : HUMANRESOURCES_G_HRTABSEPARATORS) {
            if (separator) DisposeControl(separator);
            separator = nullptr;
        }
        // Both calls delete row 0: once the first settings row is gone, the second one has moved
        // up into its place. The next opening then starts again with the employee alone.
        LDelRow(1, 0, GLOBALVARIABLES_EZEMPLIST);
        LDelRow(1, 0, GLOBALVARIABLES_EZEMPLIST);
        freeTab();
    }
}

}  // namespace

namespace {

// ---- Process Payroll and Reports -----------------------------------------------------------

TEST_F(TabOpeners, ProcessPayrollSizesTheWindowAndSetsTheCheckScrollBar) {
    if (!HasItemList(602) || !HasItemList(613)) GTEST_SKIP() << "'DITL' 602/613 (Process Payroll) are not in the resources yet";
    // From 25 to 764 is a height of 739: a saved height of 600 fits in it and 745 does not.
    GLOBALVARIABLES_DRAGRECT = Rect{25, 4, 764, 1020};
    // Thirty lines make 45 rows with the check's own 15, enough to need scrolling at the wizard's
    // heights.
    for (int i = 0; i < 30; ++i) AddCheckLine(false, false);
    struct Case {
        const char* name;
        SmallInt mode;
        SmallInt savedHeight;
        // A saved height that is too large or too small is replaced by 455, not cut to the nearest
        // limit: 745 gives 455 and not 739.
        SmallInt height;
    };
    const Case cases[] = {
        {"the saved height", kModeProcessPayroll, 600, 600},
        {"a height past the screen", kModeProcessPayroll, 745, 455},
        {"a height below the smallest (damaged preferences)", kModeWizardPayroll, 0, 455},
        {"the wizard's pay run", kModeWizardPayroll, 520, 520},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.mode, c.mode == kModeWizardPayroll ? 613 : 602);
        MAINLOOPS_EXPWINDOW.v = c.savedHeight;
        MAINLOOPS_OPENPROCESSPAYROLLTAB(c.mode);
        Rect port{};
        GetWindowPortBounds(GetDialogWindow(window), &port);
        EXPECT_EQ(port.right - port.left, 693);
        EXPECT_EQ(port.bottom - port.top, c.height);
        ControlHandle bar = TheTabData().scrollBar;
        ASSERT_NE(bar, nullptr);
        Rect r{};
        GetControlBounds(bar, &r);
        // The bar hangs on the window's right and bottom edges: at a height of 600 it runs from
        // 118 to 586, and its right side lies one pixel past the port's.
        EXPECT_TRUE(SameRect(r, Rect{118, SmallInt(port.right - 15), SmallInt(port.bottom - 14), SmallInt(port.right + 1)}))
            << RectText(r);
        // The wizard's pay run scrolls the check in memory; the tab's own
        // check is not loaded yet (its maximum stays 0).
        EXPECT_EQ(GetControlMaximum(bar), c.mode == kModeWizardPayroll ? MAINLOOPS_COUNTRECINMEMHNDLS() : 0);
        // Guards the comparison above, which two zeros would also satisfy.
        if (c.mode == kModeWizardPayroll) {
            EXPECT_GT(GetControlMaximum(bar), 0);
        }
        EXPECT_EQ(GetMenuHandle(15007), GLOBALVARIABLES_NEWP7MENUS[11]);
        EXPECT_NE(GLOBALVARIABLES_G_ADDITEMINPPDLOG, nullptr);
        freeTab();
    }
    // freeTab() does not dispose of the add-item dialog, so it lasts through all the cases and
    // goes once, after the loop.
    DisposeDialog(GLOBALVARIABLES_G_ADDITEMINPPDLOG);
    GLOBALVARIABLES_G_ADDITEMINPPDLOG = nullptr;
}

TEST_F(TabOpeners, ReportsMenusMarkTodayAndListTheEmployees) {
    if (!HasItemList(607)) GTEST_SKIP() << "'DITL' 607 (Reports) is not in the resources yet";
    writeCompanyFile({{"Shop", 0}, {"Drivers", 1}});
    // Rows as the employee list shows them: a missing file and an inactive employee carry a marker.
    addEmployeeRows({"Baker, Ann", "\x03" "Cole, Ray", "\rDunn, Lee"});
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        prepare(kModeReports, 607);
        MAINLOOPS_OPENREPORTSTAB(kModeReports);
        VOVudDLogRec& tab = TheTabData();
        // Wednesday 20 May 2026: the second quarter, the fifth month.
        ASSERT_NE(tab.menus[2], nullptr);
        ASSERT_NE(tab.menus[3], nullptr);
        for (SmallInt item = 1; item <= CountMenuItems(tab.menus[2]); ++item) {
            SmallInt mark = 0;
            GetItemMark(tab.menus[2], item, &mark);
            // Compares both ways for each item, so a missing mark on the second quarter and a
            // stray mark on another one both fail.
            EXPECT_EQ(mark != noMark, item == 2) << "quarter " << item;
        }
        for (SmallInt item = 1; item <= CountMenuItems(tab.menus[3]); ++item) {
            SmallInt mark = 0;
            GetItemMark(tab.menus[3], item, &mark);
            EXPECT_EQ(mark != noMark, item == 5) << "month " << item;
        }
        ASSERT_NE(tab.menus[6], nullptr);
        EXPECT_EQ(GetMenuID(tab.menus[6]), 19163);
        // The leading marker characters must be gone from the menu, while the missing and the
        // inactive employee stay in it, in the list's order.
        EXPECT_EQ(TextsOf(tab.menus[6]), (std::vector<std::string>{"Baker, Ann", "Cole, Ray", "Dunn, Lee"}));
        // The company's departments follow the department menu's own items.
        ASSERT_NE(tab.menus[1], nullptr);
        // Drivers comes after Shop in the company file, so Shop in last place also shows that the
        // group was not added to the departments.
        EXPECT_EQ(TextsOf(tab.menus[1]).back(), "Shop");
        ASSERT_NE(tab.list, nullptr);
        EXPECT_EQ(LColumnCount(tab.list), 4);  // title, report number, form setting, name
        EXPECT_TRUE(SameRect(tab.frames[0], platform::DialogItemRect(window, 19)));
        EXPECT_EQ(GetMenuHandle(15008), GLOBALVARIABLES_NEWP7MENUS[12]);
        for (SmallInt id : {19162, 19163}) EXPECT_EQ(MenusWithID(id), 1) << "menu " << id;
        // One separator, whatever was opened before.
        ASSERT_NE(MAINLOOPS_G_REPORTSTABSEPARATOR, nullptr);
        int separators = 0;
        const Rect place = platform::DialogItemRect(window, 48);
        for (ControlHandle c : platform::ControlsOf(GetDialogWindow(window))) {
            Rect r{};
            GetControlBounds(c, &r);
            // Adds 1 for a control that is a separator and lies exactly on item 48. Counting by
            // place finds one left from an earlier opening, which the global handle alone would
            // not reveal.
            separators += platform::KindOfControl(c) == platform::ControlKind::Separator && SameRect(r, place);
        }
        EXPECT_EQ(separators, 1);
        // As the Reports closer leaves the menus of the resources.
        for (MenuRef& menu : tab.menus) {
            if (!menu) continue;
            DeleteMenu(GetMenuID(menu));
            DisposeMenu(menu);
            menu = nullptr;
        }
        freeTab();
    }
}

}  // namespace
