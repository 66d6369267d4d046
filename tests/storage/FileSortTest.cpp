/*
 * Checks a global, alphabetically ordered list of names, each entry carrying up to two data
 * values, and the ways it leaves memory: as list box rows, as menu items and as fixed-size records
 * in a file. Adding a name links a new entry in order and makes it the current one, and data
 * values then go to that current entry, so a name has to be added before its values. The head, the
 * current entry and the value count are globals, which is why they are reset around each test. The
 * last test follows a neighbouring path, opening a register, which ticks its menu item, stores its
 * place in the defaults and works out the next check number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "storage/FileListUtils.h"
#include "storage/FileSortUtils.h"
#include "tests/support/ScratchHome.h"

namespace {

// The list lives in globals, so entries left by one test would show up in the next. The scratch
// home is set up first and torn down last, with the list reset inside that span.
class FileSort : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        GLOBALVARIABLES_RESETALL();
        FILESORTUTILS_RESETALL();
    }
    void TearDown() override {
        FILESORTUTILS_RESETALL();
        ScratchHome::TearDown();
    }

    // Follows the next handles from the head until a null one, so an empty list gives an empty
    // vector. Names are turned into UTF-8 to compare with the literals in the tests.
    static std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (FileSortHandle e = FILESORTUTILS_FIRSTFILESORT; e; e = (**e).next) out.push_back((**e).name.utf8());
        return out;
    }
    // Leaves the last name as the current entry, so a data value added right afterwards belongs to
    // that name and not to the first one in order.
    static void AddAll(const std::vector<std::string>& names) {
        for (const auto& n : names) FILESORTUTILS_ADDTOFILESORT(n);
    }

    // Creates an empty file in the home folder and opens its data fork.
    static SmallInt OpenNew(const char* name) {
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. If
        // opening fails the caller gets whatever is in ref, which starts at 0.
        EXPECT_EQ(HCreate(0, fsRtDirID, name, FourCC("DivA"), FourCC("Pdfs")), noErr);
        SmallInt ref = 0;
        EXPECT_EQ(HOpenDF(0, fsRtDirID, name, fsRdWrPerm, &ref), noErr);
        return ref;
    }
};

// Takes the column before the row, while Cell is built row first: Cell0(l, 2, 1) reads column 2 of
// row 1. The length goes in as the room in the buffer and comes back as the bytes stored.
std::string Cell0(ListHandle l, SmallInt h, SmallInt v) {
    char buf[256];
    SmallInt len = sizeof buf;
    LGetCell(buf, &len, Cell{v, h}, l);
    return std::string(buf, std::size_t(len));
}

// Each byte passes through uint8_t before it is widened, because a signed char of 0xFF would
// otherwise spread ones over the higher bytes. FF FF FF FE gives 0xFFFFFFFE, which the tests cast
// to int32_t to get -2.
uint32_t BigEndian32(const std::string& s, std::size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint32_t(uint8_t(s[at + 3]));
}
uint16_t BigEndian16(const std::string& s, std::size_t at) {
    return uint16_t(uint8_t(s[at]) << 8 | uint8_t(s[at + 1]));
}

}  // namespace

// Entries are compared by upper-cased name, and a name equal to one already there goes after it.
// "Smith" then "SMITH" therefore stays in that order, and so does the reverse.
TEST_F(FileSort, OrdersByUpperCasedNameAndKeepsEqualNamesInArrivalOrder) {
    struct Case {
        std::vector<std::string> added;
        std::vector<std::string> expected;
    };
    // Rows whose names differ only in case can show arrival order. Rows repeating the very same
    // text show just that duplicates are kept rather than merged.
    const Case cases[] = {
        {{"beta", "Alpha", "alpha", "Gamma"}, {"Alpha", "alpha", "beta", "Gamma"}},
        {{"Smith", "SMITH"}, {"Smith", "SMITH"}},
        {{"SMITH", "Smith", "smith"}, {"SMITH", "Smith", "smith"}},
        {{"Ab", "A"}, {"A", "Ab"}},
        {{"b", "a", "c", "a"}, {"a", "a", "b", "c"}},
        // Names that mostly come in order, as a folder lists them.
        {{"a", "A", "a", "b", "B", "c"}, {"a", "A", "a", "b", "B", "c"}},
        {{"m", "a", "n", "b", "o", "b"}, {"a", "b", "b", "m", "n", "o"}},
        {{"d", "e", "f", "c", "g", "e"}, {"c", "d", "e", "e", "f", "g"}},
        // Accented letters keep their accent: É sorts after Z in MacRoman order;
        // é and É are the same letter once upper-cased.
        {{"\u00e9cole", "Ezra", "zeta", "\u00c9COLE"}, {"Ezra", "zeta", "\u00e9cole", "\u00c9COLE"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // Each row starts with a fresh list and ends with a clean-up, which has to leave the head
        // and the current entry null and the count at 0.
        FILESORTUTILS_INITFILESORT();
        AddAll(c.added);
        EXPECT_EQ(Names(), c.expected) << "first added: " << (c.added.empty() ? "" : c.added[0]);
        FILESORTUTILS_CLEANUPFILESORT();
        EXPECT_EQ(FILESORTUTILS_FIRSTFILESORT, nullptr);
        EXPECT_EQ(FILESORTUTILS_CURRENTFILESORT, nullptr);
        EXPECT_EQ(FILESORTUTILS_DATACOUNT, 0);
    }
}

TEST_F(FileSort, DataValuesGoToTheEntryAddedLastAndAThirdIsIgnored) {
    FILESORTUTILS_ADDDATATOFILESORT("lost");  // no current entry: nothing happens
    EXPECT_EQ(FILESORTUTILS_FIRSTFILESORT, nullptr);

    FILESORTUTILS_ADDTOFILESORT("Zed");
    FILESORTUTILS_ADDNUMBERTOFILESORT(-7);
    FILESORTUTILS_ADDTOFILESORT("Able");
    FILESORTUTILS_ADDNUMBERTOFILESORT(1);
    FILESORTUTILS_ADDNUMBERTOFILESORT(2);
    FILESORTUTILS_ADDNUMBERTOFILESORT(3);
    // The count belongs to the current entry and starts again with each name: "Zed" took one
    // value, "Able" took two, and the third value for "Able" neither raised the count nor replaced
    // "2".
    EXPECT_EQ(FILESORTUTILS_DATACOUNT, 2);

    FileSortHandle first = FILESORTUTILS_FIRSTFILESORT;
    ASSERT_NE(first, nullptr);
    // "Able" was added last but sorts first, so the current entry is found by arrival and not by
    // its place in the list.
    EXPECT_EQ(FILESORTUTILS_CURRENTFILESORT, first);
    EXPECT_EQ((**first).name, "Able");
    EXPECT_EQ((**first).data1, "1");
    EXPECT_EQ((**first).data2, "2");
    FileSortHandle second = (**first).next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ((**second).data1, "-7");
    EXPECT_TRUE((**second).data2.empty());
    EXPECT_EQ((**second).next, nullptr);

    // Out of memory: the name is not added and its data values go nowhere.
    platform::SetMemoryLimitForTesting(platform::LiveMemoryBytes() + 10);
    FILESORTUTILS_ADDTOFILESORT("Middle");
    FILESORTUTILS_ADDNUMBERTOFILESORT(8);
    platform::SetMemoryLimitForTesting(-1);
    // The current entry must become null when an add fails. If it still pointed at an older entry,
    // the 8 meant for "Middle" could end up under another name.
    EXPECT_EQ(FILESORTUTILS_CURRENTFILESORT, nullptr);
    EXPECT_EQ((**first).data1, "1");
    // "Middle" would have gone between these two, so an unchanged link shows that the failed add
    // did not touch the chain.
    EXPECT_EQ((**first).next, second);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Able", "Zed"}));
}

// Column 0 holds the name, column 1 the first value and column 2 the second. Rows follow the
// sorted order, so "Álpha", whose accented letter sorts after plain ones, is in row 2 below
// "Gamma".
TEST_F(FileSort, ListBoxGetsOneRowPerNameWithDataAndMatchesIgnoringCase) {
    AddAll({"beta"});
    FILESORTUTILS_ADDNUMBERTOFILESORT(5);
    AddAll({"\u00c1lpha"});  // Á
    FILESORTUTILS_ADDNUMBERTOFILESORT(7);
    FILESORTUTILS_ADDNUMBERTOFILESORT(9);
    AddAll({"Gamma"});
    FILESORTUTILS_ADDDATATOFILESORT("");
    FILESORTUTILS_ADDNUMBERTOFILESORT(4);  // data2 is not shown when data1 is empty

    ListHandle l = LNewSimple(0, 3);
    FILESORTUTILS_POPULATEFILELISTWITHMATCH(l, "BETA");
    ASSERT_EQ(LRowCount(l), 3);
    EXPECT_EQ(Cell0(l, 0, 0), "beta");
    EXPECT_EQ(Cell0(l, 1, 0), "5");
    EXPECT_EQ(Cell0(l, 0, 1), "Gamma");
    EXPECT_EQ(Cell0(l, 2, 1), "");
    EXPECT_EQ(Cell0(l, 0, 2), Utf8ToMacRoman("\u00c1lpha"));
    EXPECT_EQ(Cell0(l, 1, 2), "7");
    EXPECT_EQ(Cell0(l, 2, 2), "9");
    Cell c{0, 0};
    ASSERT_TRUE(LGetSelect(true, &c, l));
    EXPECT_EQ(c.v, 0);
    // The search starts at the cell passed in and moves it to the selected one it finds. Going on
    // from row 1 shows that no row below "beta" was selected too.
    c.v = 1;
    EXPECT_FALSE(LGetSelect(true, &c, l));

    // Accents are ignored by the match as well.
    ListHandle l2 = LNewSimple(0, 1);
    FILESORTUTILS_POPULATEFILELISTWITHMATCH(l2, "alpha");
    c = Cell{0, 0};
    ASSERT_TRUE(LGetSelect(true, &c, l2));
    EXPECT_EQ(c.v, 2);
    LDispose(l);
    LDispose(l2);
}

TEST_F(FileSort, MenuItemsShowNamesAsTheyStandAfterTheItemsKept) {
    // AppendMenu would give these characters a meaning: a semicolon splits items, a leading
    // parenthesis disables one and a slash sets a command key. Names must go in as plain text, or
    // "a;b" would become two items.
    AddAll({"Zed", "a;b", "(Paren/X"});
    MenuRef m = NewMenu(68, "Companies");
    AppendMenu(m, "Kept one;Kept two");
    FILESORTUTILS_POPULATEFILEMENUWITHMATCH(m, "zed");
    ASSERT_EQ(CountMenuItems(m), 5);
    const char* expected[] = {"Kept one", "Kept two", "(Paren/X", "a;b", "Zed"};
    for (SmallInt i = 1; i <= 5; ++i) {
        Str255 text;
        GetMenuItemText(m, i, text);
        EXPECT_EQ(text.utf8(), expected[i - 1]);
        SmallInt mark = 0, cmd = 0;
        GetItemMark(m, i, &mark);
        GetItemCmd(m, i, &cmd);
        // Menu items count from 1, and the two kept ones come first, so "Zed" is item 5. It is
        // ticked although the name asked for was "zed".
        EXPECT_EQ(mark, i == 5 ? checkMark : noMark) << i;
        EXPECT_EQ(cmd, 0) << i;
        EXPECT_TRUE(IsMenuItemEnabled(m, i)) << i;
    }
    DisposeMenu(m);
}

TEST_F(FileSort, AnEmptyListAddsNothingAndWritesNothing) {
    FILESORTUTILS_INITFILESORT();
    ListHandle l = LNewSimple(0, 3);
    MenuRef m = NewMenu(74, "Modules");
    FILESORTUTILS_POPULATEFILELIST(l);
    FILESORTUTILS_POPULATEFILEMENU(m);
    EXPECT_EQ(LRowCount(l), 0);
    EXPECT_EQ(CountMenuItems(m), 0);
    SmallInt ref = OpenNew("Empty");
    FILESORTUTILS_FILESORTWRITEFILEDEFAULTS(ref);
    FILESORTUTILS_FILESORTWRITEEZENTRYREC(ref);
    EXPECT_EQ(FSClose(ref), noErr);
    EXPECT_EQ(readFile("Empty").size(), 0u);
    LDispose(l);
    DisposeMenu(m);
}

// A defaults record takes 42 bytes: a length byte, 32 bytes for the name, the first number at
// offset 34 and the second, 16 bits wide, at offset 40. The other format stops after the first
// number and takes 38. Numbers are big-endian, and record n starts at n times the record size.
TEST_F(FileSort, WritesStoredRecordsInOrderWithNamesCutTo32) {
    const std::string longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";  // 40 characters
    FILESORTUTILS_ADDTOFILESORT(longName);
    FILESORTUTILS_ADDNUMBERTOFILESORT(1052);
    FILESORTUTILS_ADDNUMBERTOFILESORT(3);
    FILESORTUTILS_ADDTOFILESORT("Acme");
    FILESORTUTILS_ADDNUMBERTOFILESORT(-2);
    FILESORTUTILS_ADDNUMBERTOFILESORT(65536 + 7);  // only the low 16 bits are kept
    FILESORTUTILS_ADDTOFILESORT("Zero");           // no data values: numbers 0

    SmallInt ref = OpenNew("Payroll Lists");
    FILESORTUTILS_FILESORTWRITEFILEDEFAULTS(ref);
    EXPECT_EQ(GLOBALVARIABLES_THEERR, noErr);
    EXPECT_EQ(FSClose(ref), noErr);
    const std::string fd = readFile("Payroll Lists");
    ASSERT_EQ(fd.size(), 3u * 42u);
    // First record "ABC…" (A before Acme as "AB" < "AC").
    EXPECT_EQ(uint8_t(fd[0]), 32);
    // Of the 40 characters the first 32 are stored, ending with the digit 5, and the length byte
    // says 32, not 40.
    EXPECT_EQ(fd.substr(1, 32), longName.substr(0, 32));
    EXPECT_EQ(BigEndian32(fd, 34), 1052u);
    EXPECT_EQ(fd[38], 0);
    EXPECT_EQ(BigEndian16(fd, 40), 3);
    // The literal is in two parts because a hex escape takes in every hex digit that follows, and
    // the A and c of "Acme" are hex digits.
    EXPECT_EQ(fd.substr(42, 5), std::string("\x04" "Acme"));
    EXPECT_EQ(int32_t(BigEndian32(fd, 42 + 34)), -2);
    EXPECT_EQ(BigEndian16(fd, 42 + 40), 7);
    EXPECT_EQ(fd.substr(84, 5), std::string("\x04" "Zero"));
    EXPECT_EQ(BigEndian32(fd, 84 + 34), 0u);
    EXPECT_EQ(BigEndian16(fd, 84 + 40), 0);

    ref = OpenNew("Master List");
    FILESORTUTILS_FILESORTWRITEEZENTRYREC(ref);
    EXPECT_EQ(GLOBALVARIABLES_THEERR, noErr);
    EXPECT_EQ(FSClose(ref), noErr);
    const std::string ez = readFile("Master List");
    ASSERT_EQ(ez.size(), 3u * 38u);
    EXPECT_EQ(uint8_t(ez[0]), 32);
    EXPECT_EQ(ez.substr(1, 32), longName.substr(0, 32));
    EXPECT_EQ(BigEndian32(ez, 34), 1052u);
    EXPECT_EQ(ez.substr(38, 5), std::string("\x04" "Acme"));
    EXPECT_EQ(int32_t(BigEndian32(ez, 38 + 34)), -2);
}

TEST_F(FileSort, WriteKeepsGoingAfterAFailedWriteAndKeepsTheCode) {
    AddAll({"One", "Two"});
    // The writer's outcome is read from GLOBALVARIABLES_THEERR, so a caller has to look there
    // after the call to learn that a record was not stored.
    FILESORTUTILS_FILESORTWRITEEZENTRYREC(-1234);  // no such open file
    EXPECT_NE(GLOBALVARIABLES_THEERR, noErr);
}

TEST_F(FileSort, OpeningARegisterChecksItsItemAndReadsItsNextCheckNumber) {
    // Register "Payroll": checks 1052, then a direct deposit (-111) and a
    // liability payment (-1); only the check number at the start of each
    // 284-byte entry matters here.
    std::string reg;
    for (int32_t n : {1052, -111, -1}) {
        std::string entry(284, '\0');
        // Puts the number in big-endian order, highest byte first: 1052 is 0x41C and becomes 00 00
        // 04 1C, while -111 becomes FF FF FF 91.
        for (int i = 0; i < 4; ++i) entry[std::size_t(i)] = char(uint32_t(n) >> (24 - 8 * i));
        reg += entry;
    }
    LongInt registers = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, "Registers", &registers), noErr);
    writeFile("Registers/Payroll", reg);
    GLOBALVARIABLES_ALTVREFS[2] = registers;

    MenuRef menu = NewMenu(73, "Registers");
    AppendMenu(menu, "New;Open;-;Payroll;Edit;-");  // the six items kept; item 4 shares the name
    AppendMenuItemText(menu, "Payroll");
    AppendMenuItemText(menu, "Second");
    // Item 8 stands for the register open before, whose tick must go. Item 2 is one of the kept
    // items, whose tick must stay, so marks may be changed only from item 7 on.
    CheckMenuItem(menu, 8, true);
    CheckMenuItem(menu, 2, true);
    GLOBALVARIABLES_THEMENU[10] = menu;
    GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(sizeof(DefaultBlock));
    ASSERT_NE(GLOBALVARIABLES_THEDEFAULTS, nullptr);

    FSSpec spec{};
    spec.vRefNum = 0;
    spec.parID = registers;
    // The case differs from the menu's "Payroll", yet item 7 is ticked, and the defaults keep the
    // name as given here.
    spec.name = "PAYROLL";
    FILELISTUTILS_OPENLLIST(spec);

    SmallInt mark = 0;
    for (SmallInt item : {1, 2, 3, 4, 5, 6, 7, 8}) {
        GetItemMark(menu, item, &mark);
        SmallInt expected = (item == 7 || item == 2) ? checkMark : noMark;
        EXPECT_EQ(mark, expected) << "item " << item;
    }
    EXPECT_EQ(TheDefaults().fileNames[0], "PAYROLL");
    EXPECT_EQ(TheDefaults().fileDirIDs[0], registers);
    // 1052 + 1: the direct deposit and the liability payment after it carry negative numbers and
    // do not affect the result.
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1053);

    DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
    DisposeMenu(menu);
}
