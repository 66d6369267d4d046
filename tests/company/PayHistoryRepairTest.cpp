// The check and repair of an employee's pay history: a version-1 pay history
// is brought to version 2 once.
#include <gtest/gtest.h>

#include "company/DiskUtils.h"
#include "platform/ScriptedUser.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/company/ScriptedAnswers.h"
#include "tests/support/Packed.h"

namespace {

using namespace employeetest;

constexpr const char* kName = "Old, Timer";
constexpr const char* kRecs = "Old, Timer.RECS";

class PayHistoryRepair : public EmployeeFixture {
protected:
    // Rows of two checks: a marked deduction row, an unmarked one, and rows of
    // other kinds with the same mark.
    void MakeHistory() {
        WriteEmployee(kName, Employee("Timer Old", 10.0, kPayWeekly, true), {});
        const LongInt mark = Bit(1);
        WriteRecs(kName, {
                             {LongWord(platform::MacSeconds(2023, 5, 5)),
                              {Row(1, kItemGeneral, 40000, 40000, 0, mark), Row(0, kItemDeduction, 300, 500, 700, mark),
                               Row(1, kItemDeduction, 100, 11, 22)},
                              1001},
                             {LongWord(platform::MacSeconds(2023, 5, 12)),
                              {Row(0, kItemIncome, 900, 1, 2, mark), Row(2, kItemDeduction, 50, 8, 9, mark | Bit(4)),
                               Row(3, kItemEmployer, 60, 5, 6, mark)},
                              1002},
                         });
    }
    // The rows of the pay history as they stand, in host order.
    std::vector<YTDRecord> Rows() {
        const Bytes b = DataForkBytes(kRecs);
        std::vector<YTDRecord> rows(b.size() / sizeof(YTDRecord));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            std::memcpy(&rows[i], b.data() + i * sizeof(YTDRecord), sizeof(YTDRecord));
            recordstore::ConvertFields(reinterpret_cast<uint8_t*>(&rows[i]), LayoutOf("YTDRecord"), sizeof(YTDRecord));
        }
        return rows;
    }
    static const recordstore::Layout& LayoutOf(std::string_view name) {
        for (const recordstore::RecordType& t : recordstore::RecordTypes())
            if (t.name == name) return t.layout;
        throw std::runtime_error("no layout");
    }
    std::optional<SmallInt> Version() {
        const auto v = ResRecord<VersionRec>(kName, kVersionResType, 0, "VersionHndl");
        return v ? std::optional<SmallInt>(v->version) : std::nullopt;
    }
};

TEST_F(PayHistoryRepair, VersionOneSwapsOnlyMarkedDeductionRowsAndRebuildsIndexes) {
    struct Case {
        const char* what;
        std::optional<SmallInt> stored;  // 'PyVs' 0 before, none when missing
    };
    for (const Case c : {Case{"version 1", SmallInt(1)}, Case{"no version", std::nullopt}}) {
        SCOPED_TRACE(c.what);
        MakeHistory();
        if (c.stored) PutRes(kName, kVersionResType, 0, VersionRec{*c.stored}, "VersionHndl");
        const std::vector<YTDRecord> before = Rows();

        DISKUTILS_CHECKRECSFILE(kName, emp_);

        EXPECT_EQ(Version(), SmallInt(2));
        const std::vector<YTDRecord> after = Rows();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            SCOPED_TRACE(i);
            YTDRecord expected = before[i];
            if (expected.kind == kItemDeduction && (expected.empFlags & Bit(1))) std::swap(expected.hours, expected.rate);
            EXPECT_EQ(std::memcmp(&after[i], &expected, sizeof expected), 0);
        }
        EXPECT_EQ(Packed(after[1].hours), 700);
        EXPECT_EQ(Packed(after[1].rate), 500);
        EXPECT_EQ(Packed(after[2].hours), 11) << "an unmarked deduction row stays";
        EXPECT_EQ(Packed(after[0].hours), 40000) << "a marked row of another kind stays";

        // Each index keeps its start, end and date; everything else is 0.
        const LongWord dates[2] = {LongWord(platform::MacSeconds(2023, 5, 5)), LongWord(platform::MacSeconds(2023, 5, 12))};
        for (ResID id = 1; id <= 2; ++id) {
            const auto ix = ResRecord<YTDIndexRec>(kRecs, kYTDIndexType, id, "YTDIndexHndl");
            ASSERT_TRUE(ix);
            YTDIndexRec expected{};
            expected.start = id == 1 ? 0 : 150;
            expected.end = id == 1 ? 150 : 300;
            expected.postingDate = dates[id - 1];
            EXPECT_EQ(std::memcmp(&*ix, &expected, sizeof expected), 0) << "index " << id;
        }

        // A second call changes nothing.
        const Bytes rowsOnce = DataForkBytes(kRecs);
        const auto index1 = ResBytes(kRecs, kYTDIndexType, 1);
        DISKUTILS_CHECKRECSFILE(kName, emp_);
        EXPECT_EQ(DataForkBytes(kRecs), rowsOnce);
        EXPECT_EQ(ResBytes(kRecs, kYTDIndexType, 1), index1);

        ASSERT_EQ(HDelete(0, emp_, kName), noErr);
        ASSERT_EQ(HDelete(0, emp_, kRecs), noErr);
    }
}

TEST_F(PayHistoryRepair, CurrentOrLaterVersionIsLeftAlone) {
    for (SmallInt version : {SmallInt(2), SmallInt(3)}) {
        SCOPED_TRACE(version);
        MakeHistory();
        PutRes(kName, kVersionResType, 0, VersionRec{version}, "VersionHndl");
        const Bytes rows = DataForkBytes(kRecs);
        const auto index = ResBytes(kRecs, kYTDIndexType, 2);
        DISKUTILS_CHECKRECSFILE(kName, emp_);
        EXPECT_EQ(Version(), version);
        EXPECT_EQ(DataForkBytes(kRecs), rows);
        EXPECT_EQ(ResBytes(kRecs, kYTDIndexType, 2), index);
        ASSERT_EQ(HDelete(0, emp_, kName), noErr);
        ASSERT_EQ(HDelete(0, emp_, kRecs), noErr);
    }
}

// A file found current is not looked at again while it stays as it was; one
// changed since (here brought back to version 1) is checked and repaired.
TEST_F(PayHistoryRepair, AFileFoundCurrentIsCheckedAgainOnceItChanges) {
    MakeHistory();
    PutRes(kName, kVersionResType, 0, VersionRec{2}, "VersionHndl");
    DISKUTILS_CHECKRECSFILE(kName, emp_);
    DISKUTILS_CHECKRECSFILE(kName, emp_);
    EXPECT_EQ(Packed(Rows()[1].hours), 500);
    PutRes(kName, kVersionResType, 0, VersionRec{1}, "VersionHndl");
    DISKUTILS_CHECKRECSFILE(kName, emp_);
    EXPECT_EQ(Version(), SmallInt(2));
    EXPECT_EQ(Packed(Rows()[1].hours), 700);
}

TEST_F(PayHistoryRepair, MissingIndexIsSkippedAndMissingHistoryStillGetsTheVersion) {
    MakeHistory();
    // A third index whose predecessor is missing: ids 1 and 3 of a count of 2.
    {
        const SmallInt ref = HOpenResFile(0, emp_, kRecs, fsRdWrPerm);
        ASSERT_GT(ref, 0);
        Handle second = Get1Resource(kYTDIndexType, 2);
        ASSERT_TRUE(second);
        SetResInfo(second, 3, Str255());
        CloseResFile(ref);
    }
    DISKUTILS_CHECKRECSFILE(kName, emp_);
    EXPECT_TRUE(ResBytes(kRecs, kYTDIndexType, 1));
    EXPECT_FALSE(ResBytes(kRecs, kYTDIndexType, 2));
    const auto third = ResRecord<YTDIndexRec>(kRecs, kYTDIndexType, 3, "YTDIndexHndl");
    ASSERT_TRUE(third);
    EXPECT_EQ(third->checkNumber, 1002) << "an id past the count is not converted";

    // An employee without a pay history: the version is set all the same.
    WriteEmployee("New, Hire", Employee("Hire New", 10.0, kPayWeekly, true), {});
    DISKUTILS_CHECKRECSFILE("New, Hire", emp_);
    const auto v = ResRecord<VersionRec>("New, Hire", kVersionResType, 0, "VersionHndl");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->version, 2);
    EXPECT_FALSE(FileExists("New, Hire.RECS"));
}

TEST_F(PayHistoryRepair, PayHistoryThatCannotBeOpenedIsRepairedLater) {
    MakeHistory();
    PutRes(kName, kVersionResType, 0, VersionRec{1}, "VersionHndl");
    SmallInt busy = 0;
    ASSERT_EQ(HOpenDF(0, emp_, kRecs, fsRdWrPerm, &busy), noErr);
    DISKUTILS_CHECKRECSFILE(kName, emp_);
    EXPECT_EQ(Version(), SmallInt(1)) << "the version is not advanced past a repair that could not run";
    FSClose(busy);
    DISKUTILS_CHECKRECSFILE(kName, emp_);
    EXPECT_EQ(Version(), SmallInt(2));
    EXPECT_EQ(Packed(Rows()[1].hours), 700);
}

TEST_F(PayHistoryRepair, VersionIsReadFromTheEmployeeFileOnly) {
    // Another employee file holding version 2 is open: it must not stand in
    // for the missing version of this one.
    MakeHistory();
    WriteEmployee("Other", Employee("Other One", 10.0, kPayWeekly, true), {});
    PutRes("Other", kVersionResType, 0, VersionRec{2}, "VersionHndl");
    const SmallInt other = HOpenResFile(0, emp_, "Other", fsRdWrPerm);
    ASSERT_GT(other, 0);
    DISKUTILS_CHECKRECSFILE(kName, emp_);
    CloseResFile(other);
    EXPECT_EQ(Version(), SmallInt(2));
    EXPECT_EQ(Packed(Rows()[1].hours), 700);
}

// Looking for a file that is not where it should be: the open dialog until a
// file is chosen; Cancel asks whether to look again.
TEST_F(PayHistoryRepair, WhereIsTheFileAsksAgainUntilChosenOrGivenUp) {
    WriteEmployee("Moved, Mo", Employee("Mo Moved", 10.0, kPayWeekly, true), {});
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.cancelOpen().waitAlert().alertButton(1).answerOpen("~/Employee Files/Moved, Mo");
    Str255 name("Gone, Mo");
    DISKUTILS_GETTHENEWFILELOC(name, emp_, kEmployeeFileType);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(name.utf8(), "Moved, Mo");
    const platform::ShownAlert& asked = scriptedanswers::LastAlert();
    EXPECT_EQ(asked.alertID, 1041);
    EXPECT_EQ(asked.kind, kAlertCautionAlert);
    EXPECT_EQ(asked.texts, std::vector<std::string>{"If you don't find the file, you are in for a bunch of errors.  "
                                                    "Do you want another chance?"});

    // Any answer but 1 gives up and leaves the name as it was.
    user.cancelOpen().waitAlert().alertButton(2);
    name = Str255("Gone, Mo");
    DISKUTILS_GETTHENEWFILELOC(name, emp_, kEmployeeFileType);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(name.utf8(), "Gone, Mo");
}

}  // namespace
