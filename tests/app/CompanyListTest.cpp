// The folder reader behind the company list and "Payroll Lists": it keeps the
// files of one kind, in alphabetical order, and lists only company files
// that carry the company marker 'v10v' 128.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/InitUtils.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "tests/support/ScratchHome.h"

namespace {

namespace fs = std::filesystem;

// Builds small payroll files in a scratch home and checks what INITUTILS_INITBUILDFILELIST makes
// of the folder holding them. A test creates its input with makeFile, then looks at the result in
// one of two ways: listRows reads back the rows of a list, while written has records put into a
// file and decodes them. That file lives in out_, apart from folder_, so writing it does not alter
// the folder being read. SetUp creates both folders before asking for their directory IDs, which
// the helpers then share.
class CompanyList : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        fs::create_directories(home() + "/Documents/Zeruvu Varezev/Defaults ƒ");
        folder_ = platform::DirIDOfPath(home() + "/Documents/Zeruvu Varezev/Defaults ƒ");
        ASSERT_NE(folder_, 0);
        fs::create_directories(home() + "/out");
        out_ = platform::DirIDOfPath(home() + "/out");
    }
    // list_ may come from listRows or straight from a test; either way it is freed here.
    void TearDown() override {
        if (list_) LDispose(list_);
        ScratchHome::TearDown();
    }
    void makeFile(const char* name, OSType type, bool marker = false) {
        ASSERT_EQ(HCreate(0, folder_, Str255(name), FourCC("DivA"), type), noErr);
        HCreateResFile(0, folder_, Str255(name));
        if (!marker) return;
        SmallInt ref = HOpenResFile(0, folder_, Str255(name), fsRdWrPerm);
        ASSERT_NE(ref, -1);
        // AddResource puts the handle into the current resource file, which HOpenResFile has just
        // set, and that file then owns it, so it is not disposed of here. CloseResFile writes the
        // resource out. The four bytes are left unfilled, as the tests rely on the type and ID
        // alone.
        Handle h = NewHandle(4);
        AddResource(h, FourCC("v10v"), 128, "");
        CloseResFile(ref);
    }
    // Each call starts from a new list, so a second call in the same test does not see old rows.
    // Cells hold Mac Roman text and are converted to compare with the UTF-8 literals.
    std::vector<std::string> listRows(SmallInt kind = 99) {
        if (list_) LDispose(list_);
        list_ = LNewSimple(0, 1);
        Str255 name;
        INITUTILS_INITBUILDFILELIST(folder_, kind, -1, list_, false, name);
        std::vector<std::string> rows;
        for (const std::string& cell : list_->cells) rows.push_back(MacRomanToUtf8(cell));
        return rows;
    }
    // Runs a kind into a new file and reads the records back as (name, dirID, kind).
    struct Entry {
        std::string name;
        LongInt dirID;
        SmallInt kind;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> written(SmallInt kind, LongInt folder) {
        // A test may call this several times; without the delete, HCreate would fail on the file
        // left by the call before.
        HDelete(0, out_, "Payroll Lists");
        EXPECT_EQ(HCreate(0, out_, "Payroll Lists", FourCC("DivA"), FourCC("Pdfs")), noErr);
        SmallInt ref = 0;
        EXPECT_EQ(HOpenDF(0, out_, "Payroll Lists", fsRdWrPerm, &ref), noErr);
        Str255 name;
        INITUTILS_INITBUILDFILELIST(folder, kind, ref, nullptr, false, name);
        // Writing leaves the file mark after the last record, so reading has to go back to the
        // start.
        SetFPos(ref, fsFromStart, 0);
        std::vector<Entry> entries;
        for (;;) {
            // The kind asked for decides the record type, and with it how many bytes each read
            // takes. Kind 7 records give no kind to compare, so 0 is filled in. The loop ends at
            // the first read that fails, normally at the end of the file, and a file without
            // records gives an empty vector.
            if (kind == 7) {
                EZEntryRec rec;
                LongInt count = sizeof rec;
                if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, "EZEntryRec") != noErr) break;
                entries.push_back({rec.name.utf8(), rec.dirID, 0});
            } else {
                FileDefaults rec;
                LongInt count = sizeof rec;
                if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, "FileDefaults") != noErr) break;
                entries.push_back({rec.name.utf8(), rec.dirID, rec.kind});
            }
        }
        FSClose(ref);
        return entries;
    }

    LongInt folder_ = 0;
    LongInt out_ = 0;
    ListHandle list_ = nullptr;
};

TEST_F(CompanyList, ListsOnlyMarkedCompanyFilesInAlphabeticalOrder) {
    makeFile("Zeta Co", FourCC("PayC"), true);
    // The lower-case name tells two orderings apart: by byte value 'a' (0x61) comes after 'Z'
    // (0x5A) and acme would be last, yet it is expected first.
    makeFile("acme", FourCC("PayC"), true);
    makeFile("Unmarked Co", FourCC("PayC"), false);
    // Carries the marker but has another file type, so the marker alone is not enough.
    makeFile("Pay Defaults", FourCC("PrDf"), true);
    fs::create_directories(home() + "/Documents/Zeruvu Varezev/Defaults ƒ/Beta Co");
    makeFile("Sample Company", FourCC("PayC"), true);

    const SmallInt before = CurResFile();
    EXPECT_EQ(listRows(), (std::vector<std::string>{"acme", "Sample Company", "Zeta Co"}));
    EXPECT_EQ(written(1, folder_), (std::vector<Entry>{{"acme", folder_, 1}, {"Sample Company", folder_, 1},
                                                       {"Zeta Co", folder_, 1}}));
    // The company files are closed again.
    EXPECT_EQ(CurResFile(), before);

    // The open company's file stays open for its owner, and current.
    const SmallInt held = HOpenResFile(0, folder_, "Zeta Co", fsRdWrPerm);
    ASSERT_GT(held, 0);
    EXPECT_EQ(listRows(), (std::vector<std::string>{"acme", "Sample Company", "Zeta Co"}));
    // GetResFileAttrs sets an error for a reference number that is not open, so noErr here shows
    // that the listing did not close the file.
    GetResFileAttrs(held);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(CurResFile(), held);
    CloseResFile(held);
}

TEST_F(CompanyList, FirstCompanyThatIsNotTheSampleCompany) {
    makeFile("Sample Company", FourCC("PayC"), true);
    // Starts with text in it, so the empty result below shows that the name is cleared when only
    // the sample company exists.
    Str255 name("left over");
    list_ = LNewSimple(0, 1);
    INITUTILS_INITBUILDFILELIST(folder_, 99, -1, list_, true, name);
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(LRowCount(list_), 1);  // the choice list still shows it

    makeFile("Acme", FourCC("PayC"), false);  // found before its marker is asked for
    // A count of 0 removes every row. The list is still empty after the next call, so neither the
    // unmarked Acme nor the marked Sample Company was added once the name was found.
    LDelRow(0, 0, list_);
    INITUTILS_INITBUILDFILELIST(folder_, 99, -1, list_, true, name);
    EXPECT_TRUE(name == "Acme");
    EXPECT_EQ(LRowCount(list_), 0);
}

TEST_F(CompanyList, EachKindKeepsItsFileTypes) {
    makeFile("Old Register", FourCC("Pr07"));
    makeFile("Main Register", FourCC("PReg"));
    makeFile("Master List", FourCC("PrEz"));
    makeFile("Calc A", FourCC("PMPi"));
    makeFile("Calc B", FourCC("PyMd"));
    makeFile("Calc C", FourCC("PMPw"));
    makeFile("Calc D", FourCC("PMPe"));
    makeFile("Standard Check", FourCC("PrLo"));
    makeFile("Doe, Jane", FourCC("Pr01"));
    makeFile("Acme", FourCC("PayC"), true);
    struct Case {
        SmallInt kind;
        std::vector<Entry> expected;
    };
    const LongInt f = folder_;
    // The kind recorded is not always the kind asked for: 4 and 5 both record 5, and 6 records 7.
    // Kind 8 matches none of the files, and Acme, a marked company file, appears under none of
    // these kinds.
    const Case cases[] = {
        {2, {{"Main Register", f, 2}, {"Old Register", f, 2}}},
        {3, {{"Master List", f, 3}}},
        {4, {{"Calc A", f, 5}, {"Calc B", f, 5}, {"Calc C", f, 5}, {"Calc D", f, 5}}},
        {5, {{"Calc A", f, 5}, {"Calc B", f, 5}, {"Calc C", f, 5}, {"Calc D", f, 5}}},
        {6, {{"Standard Check", f, 7}}},
        {7, {{"Doe, Jane", f, 0}}},
        {8, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(written(c.kind, folder_), c.expected) << "kind " << c.kind;
}

// A folder read, whatever it found, leaves the arrow cursor.
TEST_F(CompanyList, TheArrowComesBackAfterTheFolderIsRead) {
    makeFile("Acme", FourCC("PayC"), true);
    Cursor watch{};
    watch.hotSpot = Point{8, 8};
    for (int row = 0; row < 16; ++row) watch.data[row] = 0x0FF0;
    SetCursor(&watch);
    Str255 name;
    INITUTILS_INITBUILDFILELIST(folder_, 99, -1, list_, false, name);
    Cursor arrow{};
    GetQDGlobalsArrow(&arrow);
    EXPECT_EQ(std::memcmp(&platform::CurrentCursor(), &arrow, sizeof arrow), 0);
    // Guards the check above: if the two cursors were equal, it would pass even with the cursor
    // left alone.
    EXPECT_NE(std::memcmp(&watch, &arrow, sizeof arrow), 0);
}

TEST_F(CompanyList, UnreadableFolderGivesNothing) {
    makeFile("Acme", FourCC("PayC"), true);
    // The number is kept while its folder is deleted, which gives a directory ID that no longer
    // leads anywhere. out_ lies outside Documents, so written can still create its file.
    const LongInt gone = folder_;
    fs::remove_all(home() + "/Documents");
    EXPECT_TRUE(written(1, gone).empty());
    EXPECT_TRUE(written(1, 0).empty());
    Str255 name("x");
    INITUTILS_INITBUILDFILELIST(gone, 1, -1, nullptr, true, name);
    EXPECT_TRUE(name.empty());
}

}  // namespace
