// Correcting a posted check: loading it with its rates, saving an hours and a
// deduction change into the pay history with the change log, and that a
// failed save leaves the pay history whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ledgers/NewEditYTD.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Platform.h"
#include "tests/company/EmployeeFixture.h"

namespace {

using namespace employeetest;
namespace spu = setprintunit;
namespace ney = neweditytd;

constexpr const char* kName = "Poe, Ed";
constexpr LongInt kHourly = 1L << 1;

class PostedCheckEdit : public EmployeeFixture {
protected:
    void SetUp() override {
        EmployeeFixture::SetUp();
        WriteEmployee(kName, Employee("Ed Poe", 20.0, kPayBiweekly, true), {});
        ASSERT_EQ(spu::CreatePayHistory(Str255(kName), emp_), noErr);
        const LongWord d = LongWord(platform::MacSeconds(2024, 6, 7));
        // Three checks; the middle one is corrected, the last one must follow it.
        for (int i = 0; i < 3; ++i) {
            YTDRecord regular = Row(1, ytdGeneral, 200000, 80000, 25000);
            regular.typeWord = kHourly;
            std::vector<YTDRecord> rows = {regular, Row(2, ytdDeduction, 15300 + i, 0, 200000)};
            YTDIndexRec ix{};
            ix.postingDate = d + LongWord(i) * 14 * 86400;
            ix.otherDate = ix.postingDate;
            ix.checkNumber = 1001 + i;
            SmallInt id = 0;
            ASSERT_EQ(spu::AppendPostedCheck(Str255(kName), emp_, rows, ix, id), noErr);
        }
    }

    std::string Log() {
        std::ifstream in(platform::PathOfDirID(emp_) + "/Payroll Log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<spu::PostedCheck> History() { return spu::ReadPayHistory(Str255(kName), emp_); }
};

TEST_F(PostedCheckEdit, RatesNeverDivideByZero) {
    struct Case {
        LongInt amount, hours, rate;
    } cases[] = {{120000, 80000, 1500}, {0, 80000, 0}, {1200, 0, 0}, {-500, 0, 0}, {500, -1000, 0}, {0, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(ney::RateOf(+c.amount, +c.hours), c.rate) << +c.amount << "/" << +c.hours;
}

TEST_F(PostedCheckEdit, AnHourlyLineWithoutHoursLoadsWithOneHour) {
    YTDRecord row = Row(1, ytdGeneral, 1200, 0, 0);
    row.typeWord = kHourly;
    YTDIndexRec ix{};
    SmallInt id = 0;
    ASSERT_EQ(spu::AppendPostedCheck(Str255(kName), emp_, {row}, ix, id), noErr);
    ney::EditedCheck check;
    ASSERT_EQ(ney::LoadPostedCheck(Str255(kName), emp_, id, check), noErr);
    ASSERT_EQ(check.lines.size(), 1u);
    EXPECT_EQ(+check.lines[0].row.hours, 1000);
    EXPECT_EQ(check.lines[0].rate, 1200);
}

TEST_F(PostedCheckEdit, SavingHoursAndADeductionFollowsInHistoryAndLog) {
    ney::EditedCheck check;
    ASSERT_EQ(ney::LoadPostedCheck(Str255(kName), emp_, 2, check), noErr);
    ASSERT_EQ(check.lines.size(), 2u);
    EXPECT_EQ(check.lines[0].name, "Regular Pay");
    EXPECT_EQ(check.lines[0].rate, 2500);
    const auto before = History();
    check.lines[0].row.hours = 84000;
    check.lines[0].row.amount = 210000;
    check.lines[1].row.amount = 16000;
    ASSERT_EQ(ney::SavePostedCheck(Str255(kName), emp_, check, "Ed Poe", "Full access"), noErr);

    const auto after = History();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(+after[1].rows[0].hours, 84000);
    EXPECT_EQ(+after[1].rows[0].amount, 210000);
    EXPECT_EQ(+after[1].rows[1].amount, 16000);
    EXPECT_EQ(+after[1].index.checkNumber, 1002);
    for (int i : {0, 2}) {
        EXPECT_EQ(+after[size_t(i)].rows[1].amount, +before[size_t(i)].rows[1].amount);
        EXPECT_EQ(+after[size_t(i)].index.start, +before[size_t(i)].index.start);
    }
    const std::string log = Log();
    EXPECT_NE(log.find("Modified pay history record of"), std::string::npos) << log;
    EXPECT_NE(log.find("for \"Ed Poe\" by Full access"), std::string::npos) << log;
    EXPECT_NE(log.find("(Changed \"Regular Pay\" hours from \"80.00\" to \"84.00\")"), std::string::npos) << log;
    EXPECT_NE(log.find("(Changed \"Regular Pay\" amount from \"2,000.00\" to \"2,100.00\")"), std::string::npos)
        << log;
    EXPECT_NE(log.find("(Changed \"Deduction 3\" amount from \"153.01\" to \"160.00\")"), std::string::npos) << log;
}

TEST_F(PostedCheckEdit, AddedAndRemovedLinesMoveTheLaterChecks) {
    ney::EditedCheck check;
    ASSERT_EQ(ney::LoadPostedCheck(Str255(kName), emp_, 1, check), noErr);
    const auto before = History();
    check.lines.push_back({Row(3, ytdEmployer, 1240, 0, 200000), "Employer item 4", 0, 0, 0});
    ASSERT_EQ(ney::SavePostedCheck(Str255(kName), emp_, check, "Ed Poe", "Full access"), noErr);
    auto after = History();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].rows.size(), 3u);
    for (int i : {1, 2}) {
        EXPECT_EQ(+after[size_t(i)].index.start, +before[size_t(i)].index.start + 50);
        EXPECT_EQ(+after[size_t(i)].rows[1].amount, +before[size_t(i)].rows[1].amount);
    }
    // Removing it again puts every byte back.
    ASSERT_EQ(ney::LoadPostedCheck(Str255(kName), emp_, 1, check), noErr);
    check.lines.pop_back();
    ASSERT_EQ(ney::SavePostedCheck(Str255(kName), emp_, check, "Ed Poe", "Full access"), noErr);
    after = History();
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(+after[i].index.start, +before[i].index.start);
        EXPECT_EQ(after[i].rows.size(), before[i].rows.size());
    }
}

TEST_F(PostedCheckEdit, AFailedSaveLeavesThePayHistoryWhole) {
    ney::EditedCheck check;
    ASSERT_EQ(ney::LoadPostedCheck(Str255(kName), emp_, 1, check), noErr);
    const ney::EditedCheck original = check;
    check.lines[1].row.amount = 99;
    check.lines.push_back({Row(3, ytdEmployer, 1240, 0, 200000), "Employer item 4", 0, 0, 0});
    const auto before = History();
    const Bytes bytesBefore = DataForkBytes(kName);
    long n = 1;
    for (; n < 300; ++n) {
        platform::test::FailNthWrite(n);
        const OSErr err = ney::SavePostedCheck(Str255(kName), emp_, check, "Ed Poe", "Full access");
        const long steps = platform::test::WriteSteps();
        platform::test::FailNthWrite(0);
        if (err == noErr) {
            // Done whole (the failure hit the log, or came after the last step).
            EXPECT_EQ(+History()[0].rows[1].amount, 99) << "step " << n;
            if (steps < n) break;
            ASSERT_EQ(ney::SavePostedCheck(Str255(kName), emp_, original, "Ed Poe", "Full access"), noErr);
            continue;
        }
        const auto now = History();
        ASSERT_EQ(now.size(), before.size()) << "step " << n;
        EXPECT_EQ(DataForkBytes(kName), bytesBefore) << "step " << n;
        for (std::size_t i = 0; i < now.size(); ++i)
            EXPECT_EQ(+now[i].index.start, +before[i].index.start) << "step " << n;
        EXPECT_LE(n, steps);
    }
    EXPECT_GT(n, 2) << "the save writes in several steps";
}

}  // namespace
