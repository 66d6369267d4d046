// The pay-history file: the bytes a posted check leaves, reading checks back,
// removing one check (ids, offsets, rows and the hours it accrued), and that
// a failure at any write leaves every file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "benefits/HoursCalculators.h"
#include "payrun/SetPrintUnit.h"
#include "payrun/SetPrintUtils.h"
#include "platform/Platform.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/Packed.h"

namespace {

using namespace employeetest;
namespace spu = setprintunit;

constexpr const char* kName = "Poe, Ed";
constexpr const char* kRecs = "Poe, Ed.RECS";

// Big-endian bytes built by hand.
struct Be {
    Bytes b;
    Be& i16(int64_t v) { return put(v, 2); }
    Be& i32(int64_t v) { return put(v, 4); }
    Be& zeros(std::size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    Be& put(int64_t v, int width) {
        for (int i = width - 1; i >= 0; --i) b.push_back(uint8_t(uint64_t(v) >> (8 * i)));
        return *this;
    }
};

bool SameBytes(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

// Every file of a Linux folder (companions and scratch files included) with its bytes.
using FolderBytes = std::map<std::string, std::string>;
FolderBytes ReadFolder(const std::string& path) {
    FolderBytes files;
    for (const auto& e : std::filesystem::directory_iterator(path)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}
void WriteFolder(const std::string& path, const FolderBytes& files) {
    for (const auto& e : std::filesystem::directory_iterator(path)) std::filesystem::remove(e.path());
    for (const auto& [name, bytes] : files) {
        std::ofstream out(path + "/" + name, std::ios::binary);
        out << bytes;
    }
}

class PayHistoryFile : public EmployeeFixture {
protected:
    // One posted check as a test makes it.
    struct Posted {
        std::vector<YTDRecord> rows;
        YTDIndexRec index{};
    };

    static YTDIndexRec Index(LongWord date, LongInt number) {
        YTDIndexRec ix{};
        ix.postingDate = date;
        ix.checkNumber = number;
        ix.otherDate = date - 7 * 86400;
        return ix;
    }

    // Three checks of 2, 3 and 1 rows, each with its own dates, number and hours.
    static std::vector<Posted> ThreeChecks() {
        std::vector<Posted> checks(3);
        const LongWord d = LongWord(platform::MacSeconds(2024, 6, 7));
        checks[0].rows = {Row(1, ytdGeneral, 200000, 80000, 25000), Row(2, ytdDeduction, 15300, 0, 200000)};
        checks[1].rows = {Row(1, ytdGeneral, 210000, 84000, 25000), Row(0, ytdIncome, 5000, 8000, 6250, Bit(20)),
                          Row(3, ytdEmployer, 1240, 0, 215000)};
        checks[2].rows = {Row(1, ytdGeneral, 190000, 76000, 25000)};
        for (int i = 0; i < 3; ++i) {
            YTDIndexRec ix = Index(d + LongWord(i) * 14 * 86400, 1001 + i);
            ix.hours[0] = YTDHoursGroup{4000 + i, 100 * (i + 1), 1000 * (i + 1), 5000 + i};  // vacation
            ix.hours[1] = YTDHoursGroup{200, 250 + i, 4000, 300};                           // sick
            ix.hours[3] = YTDHoursGroup{0, 30, 0, 30};                                      // other
            ix.reserved92[7] = 0;
            checks[size_t(i)].index = ix;
        }
        return checks;
    }

    // An employee whose pay history is current, with a set of accrued-hours
    // balances, loaded as the current employee.
    void MakeEmployee(const char* name, const std::vector<LongInt>& balances = {10000, 5000, 2000, 1000}) {
        WriteEmployee(name, Employee("Ed Poe", 20.0, kPayBiweekly, true), {});
        const VersionRec current{kCurrentRecsVersion};
        PutRes(name, kVersionResType, kVersionResID, current, "VersionHndl");
        for (std::size_t k = 0; k < balances.size(); ++k) {
            CalcHoursRec rec{};
            rec.incomeSource = kNoIncomeSource;
            rec.balance = balances[k];
            PutRes(name, kHoursRulesResType, ResID(kFirstHoursResID + k), rec, "CalcHoursHndl");
        }
        GLOBALVARIABLES_G_CURRENTFILENAME = PStr<32>(name);
        GLOBALVARIABLES_MAINVREFNUM = emp_;
        TheDefaults().fileNames[kFileEmployee] = PStr<33>(name);
    }

    void Post(const char* name, const std::vector<Posted>& checks) {
        ASSERT_EQ(spu::CreatePayHistory(Str255(name), emp_), noErr);
        for (const Posted& p : checks) {
            YTDIndexRec ix = p.index;
            SmallInt id = 0;
            ASSERT_EQ(spu::AppendPostedCheck(Str255(name), emp_, p.rows, ix, id), noErr);
        }
    }

    LongInt Balance(const char* name, SmallInt kind) {
        auto rec = ResRecord<CalcHoursRec>(name, kHoursRulesResType, ResID(kFirstHoursResID + kind - 1), "CalcHoursHndl");
        return rec ? LongInt(rec->balance) : -1;
    }

    std::string EmployeeFolderPath() { return platform::PathOfDirID(emp_); }

    static void ExpectSameChecks(const std::vector<spu::PostedCheck>& got, const std::vector<spu::PostedCheck>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].id, want[i].id);
            EXPECT_TRUE(SameBytes(&got[i].index, &want[i].index, sizeof(YTDIndexRec))) << "index of id " << got[i].id;
            ASSERT_EQ(got[i].rows.size(), want[i].rows.size());
            for (std::size_t r = 0; r < got[i].rows.size(); ++r)
                EXPECT_TRUE(SameBytes(&got[i].rows[r], &want[i].rows[r], sizeof(YTDRecord))) << "row " << r;
        }
    }
};

// ---- Writing ------------------------------------------------------------------------

// A check of three lines and one line that adds up to nothing: the data fork
// holds the three rows big-endian one after another, and 'YTDs' 1 addresses
// them with the check's dates, number and hours.
TEST_F(PayHistoryFile, AppendingOneCheckLeavesTheseBytes) {
    ASSERT_EQ(spu::CreatePayHistory(Str255(kName), emp_), noErr);
    YTDRecord regular = Row(ytdCodeRegular, ytdGeneral, 123456, 80000, 15432, Bit(20), 2);
    regular.job = 7;
    YTDRecord nothing = Row(4, ytdIncome, -5, 5, 0);  // adds up to 0: not stored
    YTDRecord deduction = Row(3, ytdDeduction, 9876, 0, 123456, 0, Bit(15), 1);
    YTDRecord income = Row(0, ytdIncome, 5000, 10000, 5000);
    income.hours2 = 2000;
    income.amount2 = 1500;
    income.hours3 = -1000;
    income.amount3 = 1000;
    const LongWord posted = LongWord(platform::MacSeconds(2024, 6, 14));
    const LongWord other = LongWord(platform::MacSeconds(2024, 6, 7));
    YTDIndexRec ix = Index(posted, 1001);
    ix.otherDate = other;
    ix.hours[0] = YTDHoursGroup{4000, 1600, 8000, -2400};
    ix.hours[1] = YTDHoursGroup{100, 200, 0, 300};
    SmallInt id = 0;
    ASSERT_EQ(spu::AppendPostedCheck(Str255(kName), emp_, {regular, nothing, deduction, income}, ix, id), noErr);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(Packed(ix.start), 0);
    EXPECT_EQ(Packed(ix.end), 150);

    Be rows;
    rows.i16(1).i16(8).i32(123456).i32(80000).i32(15432).i32(0x100000).i32(7).i16(0);
    rows.i32(0).i32(0).i32(0).i32(0).i32(2).i32(0);
    rows.i16(3).i16(2).i32(9876).i32(0).i32(123456).i32(0).i32(0).i16(0);
    rows.i32(0).i32(0).i32(0).i32(0).i32(0x8000).i32(1);
    rows.i16(0).i16(1).i32(5000).i32(10000).i32(5000).i32(0).i32(0).i16(0);
    rows.i32(2000).i32(1500).i32(-1000).i32(1000).i32(0).i32(0);
    EXPECT_EQ(DataForkBytes(kRecs), rows.b);

    Be index;
    index.i32(0).i32(150).i32(posted).i32(1001).i32(other).i32(0).i32(0);
    index.i32(4000).i32(1600).i32(8000).i32(-2400).i32(100).i32(200).i32(0).i32(300);
    index.zeros(8 * 4).zeros(120);
    ASSERT_EQ(index.b.size(), 212u);
    EXPECT_EQ(ResBytes(kRecs, kYTDIndexType, 1), index.b);
    EXPECT_EQ(CountRes(kRecs, kYTDIndexType), 1);
    EXPECT_EQ(CountRes(kRecs, kVCHoursType), 0);

    // The file is the pay history's type, and only its owner may read it.
    FInfo info{};
    ASSERT_EQ(HGetFInfo(0, emp_, kRecs, &info), noErr);
    EXPECT_EQ(Packed(info.fdType), FourCC("Pr08"));
    EXPECT_EQ(Packed(info.fdCreator), FourCC("DivA"));
    struct stat st {};
    ASSERT_EQ(::stat(platform::PathOfSpec(SpecOf(kRecs)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The next check follows the first: id 2 from byte 150.
    YTDIndexRec next = Index(posted + 7 * 86400, 1002);
    ASSERT_EQ(spu::AppendPostedCheck(Str255(kName), emp_, {Row(ytdCodeRegular, ytdGeneral, 0)}, next, id), noErr);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(Packed(next.start), 150);
    EXPECT_EQ(Packed(next.end), 200);
    const std::vector<spu::PostedCheck> back = spu::ReadPayHistory(Str255(kName), emp_);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].rows.size(), 3u);
    ASSERT_EQ(back[1].rows.size(), 1u);
    EXPECT_EQ(Packed(back[1].index.checkNumber), 1002);
}

// Which rows posting stores: those whose amount, hours and third field add
// up to something, and always the regular-pay line.
TEST_F(PayHistoryFile, RowsThatAddUpToNothingAreNotStored) {
    struct Case {
        const char* what;
        YTDRecord row;
        bool stored;
    };
    YTDRecord secondRateOnly = Row(0, ytdIncome, 0, 0, 0);
    secondRateOnly.amount2 = 500;  // only the base fields count
    const Case cases[] = {
        {"a zero regular-pay line", Row(ytdCodeRegular, ytdGeneral, 0), true},
        {"a zero overtime line", Row(ytdCodeOvertime, ytdGeneral, 0), false},
        {"-5 cents and 5 thousandths", Row(4, ytdIncome, -5, 5, 0), false},
        {"only a third field", Row(2, ytdDeduction, 0, 0, 1), true},
        {"only a second-rate amount", secondRateOnly, false},
        {"sums that wrap round in 32 bits", Row(1, ytdIncome, 0x7FFFFFFF, 0x7FFFFFFF, 2), true},
        {"a regular-pay code on an income line", Row(ytdCodeRegular, ytdIncome, 0), false},
    };
    for (const Case& c : cases) EXPECT_EQ(spu::RowIsStored(c.row), c.stored) << c.what;

    // The writer keeps to it: a check of only a zero regular-pay line spans 50 bytes.
    ASSERT_EQ(spu::CreatePayHistory(Str255(kName), emp_), noErr);
    YTDIndexRec ix{};
    SmallInt id = 0;
    ASSERT_EQ(spu::AppendPostedCheck(Str255(kName), emp_, {Row(4, ytdIncome, -5, 5, 0), Row(ytdCodeRegular, ytdGeneral, 0)},
                                     ix, id),
              noErr);
    EXPECT_EQ(ix.end - ix.start, 50);
    EXPECT_EQ(DataForkBytes(kRecs).size(), 50u);
}

// A pay history that does not exist is not made by appending.
TEST_F(PayHistoryFile, AppendingNeedsThePayHistory) {
    YTDIndexRec ix{};
    SmallInt id = 5;
    EXPECT_EQ(spu::AppendPostedCheck(Str255(kName), emp_, {Row(ytdCodeRegular, ytdGeneral, 0)}, ix, id), fnfErr);
    EXPECT_EQ(id, 0);
    EXPECT_FALSE(FileExists(kRecs));
}

// In a damaged file whose ids have a gap (1 and 3 of a count of 2), id n + 1
// is taken: the new check gets id 4 and check 3 keeps its index.
TEST_F(PayHistoryFile, AppendingNeverReplacesAnotherChecksIndex) {
    const std::vector<Posted> checks = ThreeChecks();
    Post(kName, checks);
    {
        // Id 2 goes, so that the ids are 1 and 3.
        const SmallInt ref = HOpenResFile(0, emp_, kRecs, fsRdWrPerm);
        ASSERT_GT(ref, 0);
        Handle h = Get1Resource(kYTDIndexType, 2);
        ASSERT_NE(h, nullptr);
        RemoveResource(h);
        DisposeHandle(h);
        CloseResFile(ref);
        ASSERT_EQ(ResError(), noErr);
    }
    const std::optional<Bytes> third = ResBytes(kRecs, kYTDIndexType, 3);
    ASSERT_TRUE(third);
    YTDIndexRec ix = Index(LongWord(platform::MacSeconds(2024, 8, 2)), 1004);
    SmallInt id = 0;
    ASSERT_EQ(spu::AppendPostedCheck(Str255(kName), emp_, {Row(ytdCodeRegular, ytdGeneral, 100)}, ix, id), noErr);
    EXPECT_EQ(id, 4);
    EXPECT_EQ(ResBytes(kRecs, kYTDIndexType, 3), third);
    spu::PostedCheck check;
    ASSERT_EQ(spu::ReadPostedCheck(Str255(kName), emp_, 4, check), noErr);
    EXPECT_EQ(Packed(check.index.checkNumber), 1004);
    ASSERT_EQ(check.rows.size(), 1u);
    EXPECT_EQ(Packed(check.rows[0].amount), 100);
}

// ---- Reading ------------------------------------------------------------------------

// Indexes that address more than the file holds: a check gets the whole rows
// that are there, none when its span is reversed or starts past the end.
TEST_F(PayHistoryFile, ReadingADamagedFileStaysInsideIt) {
    Post(kName, ThreeChecks());  // 300 bytes of rows
    struct Case {
        LongInt start, end;
        std::size_t rows;        // what ReadPayHistory gives
        OSErr postedCheck;       // what ReadPostedCheck says
    };
    const Case cases[] = {
        {250, 400, 1, eofErr},   // runs past the end: the one row that is there
        {300, 350, 0, eofErr},   // starts at the end
        {1000, 1050, 0, eofErr}, // starts past the end
        {100, 50, 0, paramErr},  // reversed
        {-50, 50, 0, paramErr},  // before the file
        {0, 75, 1, noErr},       // one and a half rows: one row
    };
    for (const Case& c : cases) {
        YTDIndexRec ix = Index(1, 9);
        ix.start = c.start;
        ix.end = c.end;
        PutRes(kRecs, kYTDIndexType, 2, ix, "YTDIndexHndl");
        const std::vector<spu::PostedCheck> checks = spu::ReadPayHistory(Str255(kName), emp_);
        ASSERT_EQ(checks.size(), 3u);
        EXPECT_EQ(checks[1].rows.size(), c.rows) << c.start << ".." << c.end;
        spu::PostedCheck one;
        EXPECT_EQ(spu::ReadPostedCheck(Str255(kName), emp_, 2, one), c.postedCheck) << c.start << ".." << c.end;
        EXPECT_EQ(one.rows.size(), c.rows);
    }
    spu::PostedCheck none;
    EXPECT_EQ(spu::ReadPostedCheck(Str255(kName), emp_, 7, none), resNotFound);
    OSErr err = noErr;
    EXPECT_TRUE(spu::ReadPayHistory(Str255("Nobody"), emp_, &err).empty());
    EXPECT_EQ(err, fnfErr);
}

// The indexes are read from the stored fork when no one holds the pay
// history's resource map open, and from the map when someone does (what it
// holds in memory counts): both give the same checks, and the highest paid
// check number follows the same indexes.
TEST_F(PayHistoryFile, AHistoryReadsTheSameFromItsStoredForkAsFromAnOpenMap) {
    Post(kName, ThreeChecks());
    const std::vector<spu::PostedCheck> stored = spu::ReadPayHistory(Str255(kName), emp_);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(spu::HighestPaidCheckNumber(emp_), 1003);

    FSSpec spec{};
    ASSERT_EQ(FSMakeFSSpec(0, emp_, Str255(kRecs), &spec), noErr);
    const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    ExpectSameChecks(spu::ReadPayHistory(Str255(kName), emp_), stored);
    // A number changed in the open map's memory (stored order: big-endian).
    UseResFile(ref);
    Handle h = Get1Resource(kYTDIndexType, 3);
    ASSERT_TRUE(h);
    uint8_t* number = reinterpret_cast<uint8_t*>(*h) + offsetof(YTDIndexRec, checkNumber);
    const std::vector<uint8_t> was(number, number + 4);
    const uint8_t held[4] = {0, 0, 0x13, 0x88};  // 5000
    std::memcpy(number, held, 4);
    const std::vector<spu::PostedCheck> open = spu::ReadPayHistory(Str255(kName), emp_);
    ASSERT_EQ(open.size(), 3u);
    EXPECT_EQ(Packed(open[2].index.checkNumber), 5000);
    EXPECT_EQ(spu::HighestPaidCheckNumber(emp_), 5000);
    std::memcpy(number, was.data(), 4);
    CloseResFile(ref);
    ExpectSameChecks(spu::ReadPayHistory(Str255(kName), emp_), stored);

    // An index resource of no bytes (the first one read) reads the same both ways.
    const SmallInt again = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(again, 0);
    UseResFile(again);
    Handle empty = Get1Resource(kYTDIndexType, 1);
    ASSERT_TRUE(empty);
    SetHandleSize(empty, 0);
    ChangedResource(empty);
    const std::vector<spu::PostedCheck> fromMap = spu::ReadPayHistory(Str255(kName), emp_);
    CloseResFile(again);
    ExpectSameChecks(spu::ReadPayHistory(Str255(kName), emp_), fromMap);
}

// ---- Removing a check ------------------------------------------------------------------

// Deleting the first, the middle or the last of three checks leaves a file
// exactly like one that had only the other two posted, keeps the 'VHrs'
// records, and gives the deleted check's hours back: the taken hours
// (thousandths) become hundredths, the earned hours are hundredths already.
TEST_F(PayHistoryFile, DeletingOneOfThreeChecksLeavesTheOtherTwo) {
    for (SmallInt deleted = 1; deleted <= 3; ++deleted) {
        SCOPED_TRACE(deleted);
        WriteFolder(EmployeeFolderPath(), {});
        MakeEmployee(kName);
        const std::vector<Posted> checks = ThreeChecks();
        Post(kName, checks);
        for (ResID v = 1; v <= 3; ++v) PutRes(kRecs, kVCHoursType, v, VCHoursRec{LongWord(v), 80 * v, 8 * v}, "VCHoursHndl");
        std::map<ResID, Bytes> vacation;
        for (ResID v = 1; v <= 3; ++v) vacation[v] = *ResBytes(kRecs, kVCHoursType, v);

        ASSERT_EQ(SETPRINTUNIT_DELETEPAYPERIOD(deleted), noErr);

        // The same two checks posted into a file of their own.
        std::vector<Posted> kept = checks;
        kept.erase(kept.begin() + (deleted - 1));
        Post("Reference", kept);
        EXPECT_EQ(DataForkBytes(kRecs), DataForkBytes("Reference.RECS"));
        EXPECT_EQ(CountRes(kRecs, kYTDIndexType), 2);
        for (ResID id = 1; id <= 2; ++id)
            EXPECT_EQ(ResBytes(kRecs, kYTDIndexType, id), ResBytes("Reference.RECS", kYTDIndexType, id)) << "id " << id;
        for (ResID v = 1; v <= 3; ++v) EXPECT_EQ(ResBytes(kRecs, kVCHoursType, v), vacation[v]);

        const std::vector<spu::PostedCheck> back = spu::ReadPayHistory(Str255(kName), emp_);
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[0].id, 1);
        EXPECT_EQ(back[1].id, 2);
        EXPECT_EQ(Packed(back[0].index.start), 0);
        EXPECT_EQ(Packed(back[1].index.start), Packed(back[0].index.end));
    }
}

TEST_F(PayHistoryFile, DeletingGivesTheChecksAccruedHoursBack) {
    MakeEmployee(kName, {10000, 5000, 2000, 1000});
    const std::vector<Posted> checks = ThreeChecks();
    Post(kName, checks);
    ASSERT_EQ(SETPRINTUNIT_DELETEPAYPERIOD(2), noErr);
    // Check 2: vacation earned 200, took 2000 thousandths; sick earned 251,
    // took 4000 thousandths; holiday nothing; other earned 30.
    EXPECT_EQ(Balance(kName, 1), 10000 + 200 - 200);
    EXPECT_EQ(Balance(kName, 2), 5000 + 400 - 251);
    EXPECT_EQ(Balance(kName, 3), 2000);
    EXPECT_EQ(Balance(kName, 4), 1000 - 30);
}

// The check and its hours go together: when the hours cannot be given back
// (here: no employee file to keep them) the check stays, and a check that
// recorded no hours is deleted without touching the hours at all.
TEST_F(PayHistoryFile, TheCheckGoesOnlyWithItsHours) {
    GLOBALVARIABLES_G_CURRENTFILENAME = PStr<32>(kName);
    GLOBALVARIABLES_MAINVREFNUM = emp_;
    TheDefaults().fileNames[kFileEmployee] = PStr<33>(kName);
    std::vector<Posted> checks = ThreeChecks();
    checks[2].index.hours[0] = checks[2].index.hours[1] = checks[2].index.hours[3] = YTDHoursGroup{};
    Post(kName, checks);
    const FolderBytes before = ReadFolder(EmployeeFolderPath());
    EXPECT_NE(SETPRINTUNIT_DELETEPAYPERIOD(1), noErr);
    EXPECT_EQ(ReadFolder(EmployeeFolderPath()), before);
    EXPECT_EQ(SETPRINTUNIT_DELETEPAYPERIOD(3), noErr);
    EXPECT_EQ(spu::ReadPayHistory(Str255(kName), emp_).size(), 2u);
    EXPECT_FALSE(FileExists(kName));
}

// A check that is not there, or whose index does not address whole rows of
// the file, is not deleted: the files and the hours stay as they were.
TEST_F(PayHistoryFile, DeletingRefusesWhatItCannotFind) {
    MakeEmployee(kName);
    Post(kName, ThreeChecks());
    YTDIndexRec broken = Index(5, 1005);
    broken.start = 250;
    broken.end = 350;  // past the end
    PutRes(kRecs, kYTDIndexType, 4, broken, "YTDIndexHndl");
    YTDIndexRec ragged = Index(6, 1006);
    ragged.start = 0;
    ragged.end = 75;  // half a row
    PutRes(kRecs, kYTDIndexType, 5, ragged, "YTDIndexHndl");
    const FolderBytes before = ReadFolder(EmployeeFolderPath());
    EXPECT_EQ(SETPRINTUNIT_DELETEPAYPERIOD(9), resNotFound);
    EXPECT_EQ(SETPRINTUNIT_DELETEPAYPERIOD(4), paramErr);
    EXPECT_EQ(SETPRINTUNIT_DELETEPAYPERIOD(5), paramErr);
    EXPECT_EQ(GLOBALVARIABLES_THEERR, paramErr);
    EXPECT_EQ(ReadFolder(EmployeeFolderPath()), before);
}

// Deleting a check moves the checks whose rows lay after it; an index whose
// span is reversed addresses no rows and stays exactly as it was, even one
// whose end would pass below -2^31 if it moved.
TEST_F(PayHistoryFile, AReversedIndexAfterTheDeletedRowsStaysAsItIs) {
    MakeEmployee(kName);
    Post(kName, ThreeChecks());
    YTDIndexRec reversed = Index(5, 1005);
    reversed.start = 250;
    reversed.end = -2147483647 - 1;
    PutRes(kRecs, kYTDIndexType, 4, reversed, "YTDIndexHndl");
    const std::optional<Bytes> before = ResBytes(kRecs, kYTDIndexType, 4);
    ASSERT_EQ(SETPRINTUNIT_DELETEPAYPERIOD(1), noErr);
    EXPECT_EQ(ResBytes(kRecs, kYTDIndexType, 3), before) << "renumbered, not moved";
    const std::vector<spu::PostedCheck> back = spu::ReadPayHistory(Str255(kName), emp_);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(Packed(back[0].index.start), 0);
    EXPECT_EQ(Packed(back[1].index.start), 150);
    EXPECT_TRUE(back[2].rows.empty());
}

// A failure at any disk step of a deletion (the rows, the indexes, the hours
// given back, or the swaps of the forks) leaves the pay history, the employee
// file and the folder exactly as they were, and is reported.
TEST_F(PayHistoryFile, AFailedDeletionLeavesEveryFileAsItWas) {
    MakeEmployee(kName);
    Post(kName, ThreeChecks());
    const FolderBytes before = ReadFolder(EmployeeFolderPath());
    long n = 1;
    for (; n < 500; ++n) {
        WriteFolder(EmployeeFolderPath(), before);
        platform::test::FailNthWrite(n);
        const OSErr err = SETPRINTUNIT_DELETEPAYPERIOD(1);
        const long steps = platform::test::WriteSteps();
        platform::test::FailNthWrite(0);
        if (err == noErr) {
            // Done whole (the layer got over the failure, or there was none).
            EXPECT_EQ(spu::ReadPayHistory(Str255(kName), emp_).size(), 2u) << "step " << n;
            EXPECT_EQ(Balance(kName, 1), 10000 + 100 - 100) << "step " << n;
            EXPECT_EQ(Balance(kName, 2), 5000 + 400 - 250) << "step " << n;
            if (steps < n) break;  // the failure would come after the last step
            continue;
        }
        EXPECT_EQ(ReadFolder(EmployeeFolderPath()), before) << "step " << n;
    }
    EXPECT_GT(n, 3) << "the deletion writes in several steps";
}

// The same for appending, also when someone holds the pay history's
// resource map open meanwhile: that map does not keep the failed check
// either, so that its next write cannot bring it back.
TEST_F(PayHistoryFile, AFailedAppendLeavesThePayHistoryAsItWas) {
    const std::vector<Posted> checks = ThreeChecks();
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "map held open" : "map closed");
        WriteFolder(EmployeeFolderPath(), {});
        Post(kName, {checks[0], checks[1]});
        const FolderBytes before = ReadFolder(EmployeeFolderPath());
        const std::vector<spu::PostedCheck> checksBefore = spu::ReadPayHistory(Str255(kName), emp_);
        long n = 1;
        for (; n < 500; ++n) {
            WriteFolder(EmployeeFolderPath(), before);
            const SmallInt holder = held ? HOpenResFile(0, emp_, kRecs, fsRdWrPerm) : 0;
            if (held) {
                ASSERT_GT(holder, 0);
            }
            platform::test::FailNthWrite(n);
            YTDIndexRec ix = checks[2].index;
            SmallInt id = 0;
            const OSErr err = spu::AppendPostedCheck(Str255(kName), emp_, checks[2].rows, ix, id);
            const long steps = platform::test::WriteSteps();
            platform::test::FailNthWrite(0);
            if (held) {
                UseResFile(holder);
                EXPECT_EQ(Count1Resources(kYTDIndexType), err == noErr ? 3 : 2) << "step " << n;
                CloseResFile(holder);
            }
            if (err == noErr) {
                EXPECT_EQ(id, 3);
                EXPECT_EQ(spu::ReadPayHistory(Str255(kName), emp_).size(), 3u) << "step " << n;
                if (steps < n) break;
                continue;
            }
            EXPECT_EQ(id, 0);
            if (held) {
                ExpectSameChecks(spu::ReadPayHistory(Str255(kName), emp_), checksBefore);
            } else {
                EXPECT_EQ(ReadFolder(EmployeeFolderPath()), before) << "step " << n;
            }
        }
        EXPECT_GT(n, 2);
        EXPECT_EQ(spu::ReadPayHistory(Str255(kName), emp_).size(), 3u);
    }
}

// ---- Opening a gap ------------------------------------------------------------------

// The bytes from the position on move rowCount rows toward the end, the gap
// holds zeros and the mark stands at the position; a file larger than one
// move's buffer moves whole.
TEST_F(PayHistoryFile, InsertingAGapMovesTheLaterRows) {
    struct Case {
        LongInt rows, position, gapRows;
        OSErr result;
    };
    const Case cases[] = {
        {5, 0, 1, noErr}, {5, 100, 3, noErr}, {5, 250, 2, noErr}, {5, 100, 0, noErr}, {200, 50, 7, noErr},
        {0, 0, 2, noErr}, {5, 300, 1, paramErr}, {5, -50, 1, paramErr}, {5, 0, -1, paramErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, gap of " << c.gapRows << " at " << c.position);
        Bytes before(std::size_t(c.rows * 50));
        for (std::size_t i = 0; i < before.size(); ++i) before[i] = uint8_t(i * 7 + 1);
        HDelete(0, emp_, "Gap");
        ASSERT_EQ(HCreate(0, emp_, "Gap", FourCC("DivA"), FourCC("Pr08")), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, emp_, "Gap", fsRdWrPerm, &ref), noErr);
        LongInt count = LongInt(before.size());
        if (count) {
            ASSERT_EQ(FSWrite(ref, &count, before.data()), noErr);
        }
        EXPECT_EQ(SETPRINTUTILS_INSERTAPAYROLLCHECK(ref, c.position, c.gapRows), c.result);
        LongInt mark = -1;
        GetFPos(ref, &mark);
        ASSERT_EQ(FSClose(ref), noErr);
        Bytes want = before;
        if (c.result == noErr) {
            EXPECT_EQ(mark, c.position);
            want.insert(want.begin() + c.position, std::size_t(c.gapRows * 50), 0);
        }
        EXPECT_EQ(DataForkBytes("Gap"), want);
    }
}

}  // namespace
