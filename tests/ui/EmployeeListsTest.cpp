/*
 * Builds small folders of employee files in a scratch home, runs the list rebuild or the
 * validating scan over them, and compares the result with the bytes on disk. The fixture makes the
 * folder, points the program's globals at it and offers helpers that write employee files and
 * decode list files independently of the code under test. Rebuild tests follow a caller's order:
 * create and open the master list, scan, close. They then check both the lists and the full set of
 * names in the folder, so stray scratch files show up. The validate tests expect only rows in a
 * list box and no change on disk.
 */
#include "ui/Utilities.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "tests/support/ScratchHome.h"

namespace {

// The ef constants are bit numbers, not masks, so each has to be shifted before it can be combined
// into a flag word.
constexpr LongInt k1099 = LongInt(1) << ef1099Recipient;
constexpr LongInt kInactive = LongInt(1) << efTerminated;

// What a test needs to say about one employee. The name serves as both the file name and the name
// in the record, and `period` may lie outside 1 to 9 to get an employee who belongs in no
// pay-period list.
struct Employee {
    const char* name;
    LongInt flags;
    SmallInt period;
};

// One entry of a list file as it stands on disk.
struct Entry {
    // Held as UTF-8 for comparison with the literals in the tests, while the disk holds MacRoman.
    std::string name;
    LongInt dirID;
    bool operator==(const Entry&) const = default;
};
// Lets a failed comparison print names and folder IDs in place of raw bytes.
std::ostream& operator<<(std::ostream& os, const Entry& e) { return os << "{" << e.name << ", " << e.dirID << "}"; }

// Shared setup for the list tests: an "Employee Files" folder inside the scratch home, the globals
// that refer to it, and helpers to fill and read it. `dir_` is valid only after SetUp has run.
class EmployeeLists : public ScratchHome {
protected:
    void SetUp() override {
        // The base class goes first because the folder is created inside the home it prepares. The
        // sort state is then cleared so that nothing from an earlier test is carried over.
        ScratchHome::SetUp();
        FILESORTUTILS_RESETALL();
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Employee Files", &dir_), noErr);
        GLOBALVARIABLES_ALTVREFS[1] = dir_;
        // The defaults block must exist before the next line writes a list name into it. Its other
        // fields start as zero, which leaves the automatic lists switched on unless a test sets
        // the flag.
        GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(sizeof(DefaultBlock));
        TheDefaults().fileNames[kFileEmployeeList] = PStr<33>(kMasterListName);
    }
    void TearDown() override {
        // Undoes the setup in reverse: sort state, then the defaults handle, then the home. The
        // global is set to null after the dispose so that it does not refer to a freed block.
        FILESORTUTILS_RESETALL();
        DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
        GLOBALVARIABLES_THEDEFAULTS = nullptr;
        ScratchHome::TearDown();
    }

    // An employee file: its master record (through the record store) and one
    // item setting after it.
    void MakeEmployee(const Employee& e, LongInt folder = 0) {
        // Folder 0 stands for the fixture's own folder. A real ID is passed only to put an
        // employee somewhere the scan should not look.
        const LongInt in = folder ? folder : dir_;
        ASSERT_EQ(HCreate(0, in, e.name, kEmployeeFileCreator, kEmployeeFileType), noErr) << e.name;
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, in, e.name, fsRdWrPerm, &ref), noErr);
        NewRecord rec{};
        rec.name = PStr<40>(e.name);
        // The opened flag is added to every record, so the check of the stored flag word below
        // compares with `rec.flags` and not with the flags the test passed in.
        rec.flags = e.flags | (LongInt(1) << efOpened);
        rec.payPeriod = e.period;
        rec.group = rec.department = 255;
        LongInt count = LongInt(sizeof rec);
        // Written through the record store and not as raw memory, because the layout on disk
        // differs: 806 bytes with big-endian numbers.
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "NewRecord"), noErr);
        // Data after the master record makes the file 910 bytes long, so a reader that expects the
        // file to end with the record would fail here.
        const std::string setting(104, '\x01');
        count = LongInt(setting.size());
        ASSERT_EQ(FSWrite(ref, &count, setting.data()), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
        // The stored form: pay period and flag word big-endian at 278 and 280.
        if (folder == 0) {
            // Limited to the fixture's folder because RawBytes looks only there. Checking fixed
            // offsets catches a change in the stored layout that reading back through the same
            // record store would hide.
            const std::string stored = RawBytes(e.name).value();
            ASSERT_EQ(stored.size(), 806u + 104u);
            EXPECT_EQ(BigEndian(stored, 278, 2), uint32_t(uint16_t(e.period)));
            EXPECT_EQ(BigEndian(stored, 280, 4), uint32_t(rec.flags));
        }
    }
    // Puts a number together from the highest byte down, so the bytes 00 0C give 12. The cast to
    // uint8_t keeps bytes of 0x80 and above from being sign-extended, and a width over 4 would
    // lose the upper bytes.
    static uint32_t BigEndian(const std::string& s, std::size_t at, int width) {
        uint32_t v = 0;
        for (int i = 0; i < width; ++i) v = v << 8 | uint8_t(s[at + std::size_t(i)]);
        return v;
    }
    // Makes any other kind of file. The type code is what separates these from employee files, as
    // the creator is the same for all of them.
    void MakeFile(const char* name, OSType type, const std::string& bytes = "") {
        ASSERT_EQ(HCreate(0, dir_, name, FourCC("DivA"), type), noErr) << name;
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, dir_, name, fsRdWrPerm, &ref), noErr);
        LongInt count = LongInt(bytes.size());
        ASSERT_EQ(FSWrite(ref, &count, bytes.data()), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
    }

    // What a caller does: "Master List" afresh, opened, the rebuild, closed.
    void Rebuild(ListHandle list = nullptr) {
        // The result is not checked because on the first run there is no old master list to
        // delete. The create after it is checked, and would fail if an old one were still in the
        // way.
        CARBONSUPPORT_FSDELETE(kMasterListName, dir_);
        ASSERT_EQ(CARBONSUPPORT_CREATE(kMasterListName, dir_, kEmployeeListCreator, kEmployeeListFileType), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(CARBONSUPPORT_FSOPEN(kMasterListName, dir_, &ref), noErr);
        // The caller owns the file reference: it is opened before the scan and closed after it,
        // and only then do the tests read the file. A null list means that no list box is filled.
        UTILITIES_BUILDEMPLOYEELISTS(dir_, kScanEmployeeFiles, ref, list);
        ASSERT_EQ(FSClose(ref), noErr);
    }

    // Gives nullopt when the file cannot be opened and an empty string when it is there but has no
    // data. The tests depend on that difference to tell an absent list from an empty one.
    std::optional<std::string> RawBytes(const Str255& name) const {
        SmallInt ref = 0;
        if (HOpenDF(0, dir_, name, fsRdPerm, &ref) != noErr) return std::nullopt;
        LongInt length = 0;
        GetEOF(ref, &length);
        std::string bytes(std::size_t(length), '\0');
        FSRead(ref, &length, bytes.data());
        FSClose(ref);
        return bytes;
    }

    // The entries of a list file, decoded from its stored bytes; nullopt when
    // the file does not exist. Checks type, creator and record size.
    std::optional<std::vector<Entry>> ReadList(const Str255& name) const {
        auto bytes = RawBytes(name);
        if (!bytes) return std::nullopt;
        FInfo info{};
        EXPECT_EQ(HGetFInfo(0, dir_, name, &info), noErr);
        EXPECT_EQ(FourCCToString(info.fdType), "PrEz") << name.utf8();
        EXPECT_EQ(FourCCToString(info.fdCreator), "DivA") << name.utf8();
        // A list file is a row of 38-byte records: a length byte, up to 32 name bytes, one byte of
        // padding, then the folder ID at offset 34, high byte first. Two entries make 76 bytes.
        EXPECT_EQ(bytes->size() % 38, 0u) << name.utf8();
        std::vector<Entry> out;
        // The bound admits only whole records, so a damaged file fails the size check above
        // without the loop reading past its end.
        for (std::size_t at = 0; at + 38 <= bytes->size(); at += 38) {
            const auto* b = reinterpret_cast<const uint8_t*>(bytes->data() + at);
            EXPECT_LE(b[0], 32);
            const LongInt id = LongInt(uint32_t(b[34]) << 24 | uint32_t(b[35]) << 16 | uint32_t(b[36]) << 8 | b[37]);
            out.push_back({MacRomanToUtf8(std::string_view(reinterpret_cast<const char*>(b + 1), b[0])), id});
        }
        return out;
    }

    // Names of every entry of the employee folder.
    std::set<std::string> FolderNames() const {
        std::set<std::string> names;
        CatInfo info;
        // Catalog entries are numbered from 1, and the first index past the last entry returns an
        // error, which ends the loop. Sub-folders are listed by name but not entered.
        for (SmallInt i = 1; GetCatInfo(0, dir_, i, Str255(), &info) == noErr; ++i) names.insert(info.name.utf8());
        return names;
    }

    // Expected entries for employees in the fixture's folder, in the order given. Order matters,
    // since the lists are compared as vectors.
    std::vector<Entry> Entries(const std::vector<std::string>& names) const {
        std::vector<Entry> out;
        for (const auto& n : names) out.push_back({n, dir_});
        return out;
    }

    LongInt dir_ = 0;
};

// The standard list names apart from "Master List".
std::vector<std::string> StandardListNames() {
    // Four fixed names and the nine pay-period names, 13 in all. The latter are asked for and not
    // spelled out because a string list can change them.
    std::vector<std::string> names = {kEmployeeListName, k1099ListName, kActiveListName, kInactiveListName};
    for (SmallInt p = 1; p <= 9; ++p) names.push_back(PayPeriodListName(p).utf8());
    return names;
}

// One folder to rebuild and everything that must be there afterwards. `master` is kept apart from
// `lists` because the master list is written even when it has no entries, while another list
// without entries gets no file.
struct RebuildCase {
    const char* label;
    bool automaticListsOff;
    bool clutter;  // companions, other files, a sub-folder, a damaged employee file
    std::vector<Employee> employees;
    std::vector<std::string> master;
    // The standard lists that exist afterwards and their names in order; every
    // other standard list is absent (or, with the automatic lists off, kept
    // as it was).
    std::map<std::string, std::vector<std::string>> lists;
};

// Deliberately out of order, so sorted lists can only come from the rebuild. Bob, for example, is
// a 1099 recipient, inactive and paid monthly: he belongs in the master, 1099, inactive and
// monthly lists but not in "Employee List", which takes everyone who is not a 1099 recipient,
// inactive or not.
const std::vector<Employee> kStaff = {
    {"Smith, Ann", 0, kPayWeekly},
    {"adams, Bob", k1099 | kInactive, kPayMonthly},  // an inactive 1099 recipient
    {"Zed, Carl", kInactive, 0},                    // no pay period
    {"Baker, Dee", 0, 12},                          // a pay period above 9
    {"Éclair, Eve", 0, kPayAnnually},               // É sorts after Z (MacRoman 0x83)
    {"Baker, Deb", k1099, kPayWeekly},
};

// Sorting ignores case, so "adams" comes before "Baker". "Short, Sam" is expected in the master
// list alone: the file has the employee type, but its record is too short to give flags or a pay
// period. In the empty folder every stale standard list must disappear.
const RebuildCase kRebuildCases[] = {
    {"AutomaticListsOn",
     false,
     true,
     kStaff,
     {"adams, Bob", "Baker, Deb", "Baker, Dee", "Short, Sam", "Smith, Ann", "Zed, Carl", "Éclair, Eve"},
     {
         {"Employee List", {"Baker, Dee", "Smith, Ann", "Zed, Carl", "Éclair, Eve"}},
         {"1099 Recipients", {"adams, Bob", "Baker, Deb"}},
         {"Active Employees", {"Baker, Deb", "Baker, Dee", "Smith, Ann", "Éclair, Eve"}},
         {"Inactive Employees", {"adams, Bob", "Zed, Carl"}},
         {"Weekly Employees", {"Baker, Deb", "Smith, Ann"}},
         {"Monthly Employees", {"adams, Bob"}},
         {"Annually Employees", {"Éclair, Eve"}},
     }},
    {"AutomaticListsOff",
     true,
     true,
     kStaff,
     {"adams, Bob", "Baker, Deb", "Baker, Dee", "Short, Sam", "Smith, Ann", "Zed, Carl", "Éclair, Eve"},
     {
         {"Employee List", {"Baker, Dee", "Smith, Ann", "Zed, Carl", "Éclair, Eve"}},
         {"1099 Recipients", {"adams, Bob", "Baker, Deb"}},
     }},
    {"NoOneIs1099OrInactive",
     false,
     false,
     {{"Doe, Jane", 0, kPayBiweekly}, {"Roe, Rick", 0, kPayBiweekly}},
     {"Doe, Jane", "Roe, Rick"},
     {
         {"Employee List", {"Doe, Jane", "Roe, Rick"}},
         {"Active Employees", {"Doe, Jane", "Roe, Rick"}},
         {"Biweekly Employees", {"Doe, Jane", "Roe, Rick"}},
     }},
    {"EmptyFolder", false, false, {}, {}, {}},
};

// Without this, the test framework would print the whole case as bytes when a check fails.
void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.label; }

class EmployeeListsRebuild : public EmployeeLists, public ::testing::WithParamInterface<RebuildCase> {};

TEST_P(EmployeeListsRebuild, WritesEachListFromTheEmployeeFiles) {
    const RebuildCase& c = GetParam();
    if (c.automaticListsOff) TheDefaults().prefFlags = LongInt(1) << pfNoActiveInactiveLists;

    // Lists left by an earlier rebuild: every standard list, with stale
    // entries that must not survive (or, with the automatic lists off, the
    // status and pay-period lists must keep as they stand).
    std::map<std::string, std::string> before;
    for (const auto& name : StandardListNames()) {
        // One well-formed record: length 5, the name "Stale" and folder ID 0. Because it is valid,
        // a rebuild that added to old lists would leave a readable extra entry, which the
        // comparison would catch.
        std::string stale(38, '\0');
        stale[0] = 5;
        stale.replace(1, 5, "Stale");
        before[name] = stale;
        MakeFile(name.c_str(), FourCC("PrEz"), stale);
    }
    for (const auto& e : c.employees) MakeEmployee(e);
    if (c.clutter) {
        MakeFile("Smith, Ann.RECS", FourCC("Pr08"));
        MakeFile("Payroll Queue", FourCC("PWPq"));
        // As long as a full master record but of another type, so it must be passed over for its
        // type and not its size.
        MakeFile("Default Stationery", FourCC("PrSA"), std::string(806, '\0'));
        MakeFile("Short, Sam", FourCC("Pr01"), std::string(100, '\0'));  // master record cut short
        LongInt sub = 0;
        ASSERT_EQ(DirCreate(0, dir_, "Archive", &sub), noErr);
        // A valid weekly employee one level down. If the scan entered sub-folders, his name would
        // turn up in the master and weekly lists.
        MakeEmployee({"Old, Otto", 0, kPayWeekly}, sub);
    }

    // Two columns: the name and the folder ID as text. Cells are stored row by row, so row r
    // starts at index r * 2.
    ListHandle box = LNewSimple(0, 2);
    Rebuild(box);

    EXPECT_EQ(ReadList(kMasterListName), Entries(c.master));
    // This has to stop the test on failure, because the loop uses the row number as an index into
    // the expected names and extra rows would read past their end.
    ASSERT_EQ(LRowCount(box), SmallInt(c.master.size()));
    for (SmallInt row = 0; row < LRowCount(box); ++row) {
        // Cell text is compared as MacRoman bytes, so the expected UTF-8 name goes through Str255
        // first.
        EXPECT_EQ(box->cells[std::size_t(row) * 2], Str255(c.master[std::size_t(row)]).bytes());
        EXPECT_EQ(box->cells[std::size_t(row) * 2 + 1], std::to_string(dir_));
    }
    LDispose(box);

    // The 11 status and pay-period lists that the preference switches off. "Employee List" and the
    // 1099 list are not among them and are rebuilt either way.
    const std::set<std::string> keptWhenOff = [] {
        std::set<std::string> s = {kActiveListName, kInactiveListName};
        for (SmallInt p = 1; p <= 9; ++p) s.insert(PayPeriodListName(p).utf8());
        return s;
    }();
    for (const auto& name : StandardListNames()) {
        SCOPED_TRACE(name);
        // This has to be tested first: with the automatic lists off, these names are not in the
        // case's lists, and the last branch would wrongly expect them to be gone.
        if (c.automaticListsOff && keptWhenOff.count(name)) {
            EXPECT_EQ(RawBytes(name), before[name]);
        } else if (auto it = c.lists.find(name); it != c.lists.end()) {
            EXPECT_EQ(ReadList(name), Entries(it->second));
        } else {
            // A list that nobody belongs to is deleted, not left behind as an empty file.
            EXPECT_FALSE(RawBytes(name).has_value());
        }
    }
    // Nothing else was left in the folder (no scratch files).
    std::set<std::string> expected = {kMasterListName};
    // Every name is collected into a set and the whole folder compared at once, so one extra or
    // lost file fails the test. Otto is left out because he is inside "Archive", which counts as a
    // single name.
    for (const auto& e : c.employees) expected.insert(e.name);
    for (const auto& [name, entries] : c.lists) expected.insert(name);
    if (c.automaticListsOff)
        for (const auto& name : keptWhenOff) expected.insert(name);
    if (c.clutter)
        for (const char* n : {"Smith, Ann.RECS", "Payroll Queue", "Default Stationery", "Short, Sam", "Archive"})
            expected.insert(n);
    EXPECT_EQ(FolderNames(), expected);
}

// The label becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EmployeeListsRebuild, ::testing::ValuesIn(kRebuildCases),
                         [](const auto& param) { return std::string(param.param.label); });

TEST_F(EmployeeLists, PayPeriodNamesComeFromTheStringListWhenItHasThem) {
    EXPECT_EQ(PayPeriodListName(kPayWeekly).utf8(), "Weekly Employees");
    EXPECT_EQ(PayPeriodListName(kPayTenMonthly).utf8(), "Ten Monthly Employees");
    // Pay periods run from 1 to 9. The values on either side give an empty name, which is how an
    // employee with period 0 or 12 ends up in no pay-period list.
    EXPECT_TRUE(PayPeriodName(0).empty());
    EXPECT_TRUE(PayPeriodName(10).empty());

    // A string list with two items, the second empty: item 1 is taken, the
    // others fall back to the program's names.
    FSSpec spec{};
    // The resource file goes in the home's root, outside the employee folder, so the scan does not
    // meet it.
    FSMakeFSSpec(0, fsRtDirID, "Names.rsrc", &spec);
    FSpCreateResFile(&spec, FourCC("DivA"), FourCC("rsrc"), 0);
    const SmallInt res = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(res, 0);
    // A string list is a two-byte count followed by strings that each start with a length byte: 2,
    // then 8 and "Per Diem", then 0 for the empty one, 12 bytes in all. The explicit lengths are
    // needed because a zero byte would otherwise end the literal.
    const std::string list = std::string("\x00\x02", 2) + "\x08" + "Per Diem" + std::string("\x00", 1);
    Handle h = NewHandle(Size(list.size()));
    BlockMove(list.data(), *h, Size(list.size()));
    // From here on the handle belongs to the resource file and is released when that is closed, so
    // the test must not dispose of it.
    AddResource(h, FourCC("STR#"), kPayPeriodNamesStrID, Str255(""));
    ASSERT_EQ(ResError(), noErr);

    MakeEmployee({"Day, Dan", 0, kPayDaily});
    MakeEmployee({"Week, Wes", 0, kPayWeekly});
    Rebuild();
    // The custom name replaces only the first word: "Per Diem" gives "Per Diem Employees", and no
    // file with the built-in daily name may appear beside it.
    EXPECT_EQ(ReadList("Per Diem Employees"), Entries({"Day, Dan"}));
    EXPECT_EQ(ReadList("Weekly Employees"), Entries({"Week, Wes"}));
    EXPECT_FALSE(RawBytes("Daily Employees").has_value());
    // Closing the file takes its string list out of the search path, so later tests get the
    // built-in names again.
    CloseResFile(res);
}

TEST_F(EmployeeLists, ScratchFilesNeverTakeAnotherFilesName) {
    // An employee whose file name is the first scratch name of a list, and a
    // scratch file left by an interrupted rebuild.
    MakeEmployee({"1099 Recipients.tmp", k1099, kPayWeekly});
    // The only employee is a 1099 recipient, so "Employee List" has no entries and is not written.
    // The leftover scratch file must be cleared away all the same, as the folder check below
    // shows.
    MakeFile("Employee List.tmp", FourCC("temp"), "left over");
    Rebuild();
    EXPECT_EQ(ReadList("1099 Recipients"), Entries({"1099 Recipients.tmp"}));
    EXPECT_EQ(ReadList("Weekly Employees"), Entries({"1099 Recipients.tmp"}));
    EXPECT_EQ(FolderNames(), (std::set<std::string>{"1099 Recipients.tmp", "1099 Recipients", "Active Employees",
                                                    "Master List", "Weekly Employees"}));
    FInfo info{};
    ASSERT_EQ(HGetFInfo(0, dir_, "1099 Recipients.tmp", &info), noErr);
    // The type shows that the employee file itself survived, and not a scratch file that took over
    // its name.
    EXPECT_EQ(FourCCToString(info.fdType), "Pr01");
}

TEST_F(EmployeeLists, ListThatCannotBeReplacedKeepsItsOldContents) {
    MakeEmployee({"Able, Amy", 0, kPayWeekly});
    MakeEmployee({"Best, Ben", 0, kPayWeekly});
    // As long as one record but not a valid one, so contents that stay the same cannot be mistaken
    // for a fresh list.
    const std::string old(38, 'x');
    MakeFile("Employee List", FourCC("PrEz"), old);
    // Someone holds the old list open: it cannot be deleted, so it stays as
    // it stands and no scratch file is left behind.
    SmallInt holder = 0;
    ASSERT_EQ(HOpenDF(0, dir_, "Employee List", fsRdPerm, &holder), noErr);
    Rebuild();
    // Closed only after the rebuild, since the open file is what blocks the delete.
    FSClose(holder);
    EXPECT_EQ(RawBytes("Employee List"), old);
    // One list that cannot be replaced must not stop the others: the weekly list is still written
    // in full.
    EXPECT_EQ(ReadList("Weekly Employees"), Entries({"Able, Amy", "Best, Ben"}));
    EXPECT_EQ(FolderNames(), (std::set<std::string>{"Able, Amy", "Best, Ben", "Employee List", "Active Employees",
                                                    "Master List", "Weekly Employees"}));
}

// An employee file whose companion cannot be read shows in no list: it is
// named, not passed over without a word.
TEST_F(EmployeeLists, DamagedEmployeeFilesAreNamed) {
    namespace fs = std::filesystem;
    MakeEmployee({"Able, Amy", 0, kPayWeekly});
    MakeEmployee({"Best, Ben", 0, kPayWeekly});
    // Kept so that the same bytes can be put back later, to show that the employee returns once
    // the companion is whole.
    const std::string companion = readFile("Employee Files/._Best, Ben");
    writeFile("Employee Files/._Best, Ben", "damaged");
    Rebuild();
    std::vector<std::string> named;
    // The names describe the latest scan and do not add up: after a second failed rebuild there is
    // still one name, and after a good one there are none.
    for (const Str255& name : utilities::DamagedEmployeeFiles()) named.push_back(name.utf8());
    EXPECT_EQ(named, (std::vector<std::string>{"Best, Ben"}));
    EXPECT_EQ(ReadList("Weekly Employees"), Entries({"Able, Amy"}));
    EXPECT_EQ(readFile("Employee Files/._Best, Ben"), "damaged") << "left as it is";
    // Without its companion it is named still; mended, it is named no more.
    ASSERT_TRUE(fs::remove(fs::path(home()) / "Employee Files/._Best, Ben"));
    Rebuild();
    EXPECT_EQ(utilities::DamagedEmployeeFiles().size(), 1u);
    writeFile("Employee Files/._Best, Ben", companion);
    Rebuild();
    EXPECT_TRUE(utilities::DamagedEmployeeFiles().empty());
    EXPECT_EQ(ReadList("Weekly Employees"), Entries({"Able, Amy", "Best, Ben"}));
}

// One state of the current list and the employees that the scan must then report, in sorted order.
struct ValidateCase {
    const char* label;
    std::optional<std::string> currentList;  // raw bytes of the current list; nullopt: missing
    std::vector<std::string> rows;
};

// Builds a list record by hand with folder ID 0. The up-to-date case still matches with such
// records, although the files are in another folder, so entries are matched by name alone.
std::string EntryBytes(const std::string& utf8Name) {
    std::string rec(38, '\0');
    const Str255 name(utf8Name);
    // The length counts MacRoman bytes, not UTF-8 ones: "Éclair, Eve" is 11 here but 12 in the
    // source text.
    rec[0] = char(name.size());
    rec.replace(1, name.size(), name.bytes());
    return rec;
}

// In the last case the file is 38 + 10 = 48 bytes long. The name in the 10-byte tail is complete,
// yet Ben is still reported because the record is not.
const ValidateCase kValidateCases[] = {
    {"UpToDateList", EntryBytes("Able, Amy") + EntryBytes("Best, Ben") + EntryBytes("Éclair, Eve"), {}},
    {"MissingList", std::nullopt, {"Able, Amy", "Best, Ben", "Éclair, Eve"}},
    {"EmptyList", "", {"Able, Amy", "Best, Ben", "Éclair, Eve"}},
    // Entries that differ only in case or diacritical marks hide their files.
    {"CaseAndMarksIgnored", EntryBytes("BEST, BEN") + EntryBytes("Eclair, eve"), {"Able, Amy"}},
    // A trailing piece shorter than a record is not an entry.
    {"PartialRecordIgnored",
     EntryBytes("Able, Amy") + std::string("\x09") + "Best, Ben",
     {"Best, Ben", "Éclair, Eve"}},
};

void PrintTo(const ValidateCase& c, std::ostream* os) { *os << c.label; }

class EmployeeListsValidate : public EmployeeLists, public ::testing::WithParamInterface<ValidateCase> {};

TEST_P(EmployeeListsValidate, ListsTheEmployeesMissingFromTheCurrentList) {
    const ValidateCase& c = GetParam();
    // Made in reverse order, so sorted rows cannot be a side effect of the order of creation.
    for (const char* n : {"Éclair, Eve", "Best, Ben", "Able, Amy"}) MakeEmployee({n, 0, kPayWeekly});
    MakeFile("Able, Amy.RECS", FourCC("Pr08"));
    // A name other than the standard ones shows that the current list is looked up through the
    // defaults.
    TheDefaults().fileNames[kFileEmployeeList] = PStr<33>("Favourites");
    if (c.currentList) MakeFile("Favourites", FourCC("PrEz"), *c.currentList);
    // Taken after the list file is made and before the scan, so that it can show that the scan
    // adds and removes nothing.
    const std::set<std::string> folderBefore = FolderNames();

    ListHandle box = LNewSimple(0, 1);
    // Unlike the rebuild, this passes 0 for the file reference, as no list is written. The result
    // goes only to the one-column list box.
    UTILITIES_BUILDEMPLOYEELISTSWITHVALIDATE(dir_, kScanEmployeeFiles, 0, box);
    std::vector<std::string> rows;
    for (SmallInt r = 0; r < LRowCount(box); ++r) rows.push_back(MacRomanToUtf8(box->cells[std::size_t(r)]));
    LDispose(box);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(FolderNames(), folderBefore);
    if (c.currentList) {
        EXPECT_EQ(RawBytes("Favourites"), *c.currentList);
    }
    // The chain of sort records must be empty again after the scan, or the next sort would start
    // with old entries in it.
    EXPECT_EQ(FILESORTUTILS_FIRSTFILESORT, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, EmployeeListsValidate, ::testing::ValuesIn(kValidateCases),
                         [](const auto& param) { return std::string(param.param.label); });

}  // namespace
