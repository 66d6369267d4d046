// The program's main job run after run on one home: each run pays the
// employees whose period ends in its week, a week after the run before; its
// summary names the checks the pay histories hold; a bad date or a year
// without tax tables stops it before anything is written; the year-end
// example can be played again on the same home.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainJob.h"
#include "payrun/SetPrintUnit.h"
#include "tests/app/ProgramRunFixture.h"
#include "yearend/FormData.h"

namespace {

using namespace programrun;
using mainjob::Day;
using mainjob::RecordedCheck;

constexpr const char* kPayrollFolder = "Documents/Zeruvu Varezev";

TEST(MainJobDates, RunDatesAreReadStrictly) {
    EXPECT_EQ(mainjob::ParseRunDate("06/19/26"), (Day{2026, 6, 19}));
    EXPECT_EQ(mainjob::ParseRunDate("02/29/28"), (Day{2028, 2, 29}));
    for (const char* bad : {"13/45/26", "02/29/26", "6/19/26", "06/19/2026", "06-19-26", "", "ab/cd/ef", "00/10/26",
                            "06/00/26", "06/19/26 "})
        EXPECT_FALSE(mainjob::ParseRunDate(bad)) << bad;
    EXPECT_EQ(mainjob::RunDateText(Day{2027, 1, 4}), "01/04/27");
    EXPECT_EQ(mainjob::AddDays(Day{2026, 12, 28}, 7), (Day{2027, 1, 4}));
}

TEST(MainJobDates, EachFrequencyIsDueWhenItsPeriodEndsInTheWeek) {
    const Day first{2026, 6, 12};
    struct Case {
        Day run;
        std::vector<std::string> due;
    } cases[] = {
        {{2026, 6, 12}, {"weekly", "biweekly"}},                           // the first run
        {{2026, 6, 19}, {"weekly", "semimonthly"}},                        // the 15th
        {{2026, 6, 26}, {"weekly", "biweekly"}},
        {{2026, 7, 3}, {"weekly", "semimonthly", "monthly"}},              // 30 June
        {{2026, 12, 31}, {"weekly", "biweekly", "semimonthly", "monthly"}},  // the last day itself
        {{2027, 1, 1}, {"weekly", "semimonthly", "monthly"}},              // 31 December, the day before
        {{2027, 1, 7}, {"weekly"}},                                        // 31 December is a week back
    };
    for (const Case& c : cases)
        EXPECT_EQ(mainjob::DueFrequencies(c.run, first), c.due) << mainjob::RunDateText(c.run);
}

class MainJob : public ProgramRun {
protected:
    void TearDown() override {
        unsetenv(mainjob::kRunDateVariable);
        ProgramRun::TearDown();
    }
    static std::string installation() { return fs::path(PAYROLL_STARTING_DATA).parent_path().string(); }
    // One run of the program's main job, as a new process.
    int runMainJob(mainjob::Summary* summary, const char* date = nullptr) {
        NewProcess();
        if (date)
            setenv(mainjob::kRunDateVariable, date, 1);
        else
            unsetenv(mainjob::kRunDateVariable);
        return mainjob::Run(installation(), summary);
    }
    int runYearEnd() {
        NewProcess();
        unsetenv(mainjob::kRunDateVariable);
        const std::string dir = installation();
        setenv(mainjob::kRunDateVariable, "06/26/26", 1);
        mainjob::SetRunClock(Day{2026, 6, 26});
        return mainjob::RunSession({dir + "/start-again.script", dir + "/year-end.script"});
    }
    bool payrollFolderExists() const { return fs::exists(home() + "/" + kPayrollFolder); }
    // The posted checks of an employee as a summary lists them.
    static std::vector<RecordedCheck> PostedChecks(const char* employee) {
        std::vector<RecordedCheck> out;
        for (const setprintunit::PostedCheck& check :
             setprintunit::ReadPayHistory(Str255(employee), GLOBALVARIABLES_ALTVREFS[1])) {
            DateTimeRec d{};
            SecondsToDate(check.index.postingDate, &d);
            const long number = check.index.checkNumber == kDirectDepositCheckNumber ? 0 : check.index.checkNumber;
            out.push_back({Day{d.year, d.month, d.day}, employee, number, Gross(check), Net(check)});
        }
        return out;
    }
    static bool Earlier(const RecordedCheck& a, const RecordedCheck& b) {
        return std::tie(a.date, a.checkNumber) < std::tie(b.date, b.checkNumber);
    }
    static bool Same(const RecordedCheck& a, const RecordedCheck& b) {
        return std::tie(a.date, a.employee, a.checkNumber, a.gross, a.net) ==
               std::tie(b.date, b.employee, b.checkNumber, b.gross, b.net);
    }
};

TEST_F(MainJob, ThreeRunsPayEachFrequencyInItsWeekAndTheYearEndRunsTwice) {
    // 19 June (the first run: everybody but the monthly contractor), 26 June
    // (weekly only), 3 July (everybody: 30 June ends the month).
    const Day dates[] = {{2026, 6, 19}, {2026, 6, 26}, {2026, 7, 3}};
    const std::vector<std::string> paid[] = {
        {"Carter, James", "Lopez, Maria"}, {"Carter, James"}, {"Carter, James", "Lopez, Maria", "Shah, Priya"}};
    std::vector<RecordedCheck> all;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        mainjob::Summary summary;
        ASSERT_EQ(runMainJob(&summary, run == 0 ? "06/19/26" : nullptr), mainjob::kStatusOK);
        ASSERT_TRUE(summary.runDate);
        EXPECT_EQ(*summary.runDate, dates[run]);
        std::vector<std::string> names;
        for (const RecordedCheck& c : summary.checks) {
            names.push_back(c.employee);
            EXPECT_EQ(c.date, dates[run]);
            EXPECT_GT(c.gross, 0);
            EXPECT_GT(c.net, 0);
            EXPECT_LE(c.net, c.gross);
            all.push_back(c);
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, paid[run]);
    }
    // The pay histories hold what the summaries listed, amounts included:
    // three weekly, two biweekly (direct deposits) and one monthly check.
    std::map<std::string, std::vector<RecordedCheck>> listed;
    for (const RecordedCheck& c : all) listed[c.employee].push_back(c);
    const std::map<std::string, std::size_t> counts = {{"Carter, James", 3}, {"Lopez, Maria", 2}, {"Shah, Priya", 1}};
    for (const auto& [employee, count] : counts) {
        SCOPED_TRACE(employee);
        std::vector<RecordedCheck> posted = PostedChecks(employee.c_str());
        std::vector<RecordedCheck>& summed = listed[employee];
        std::sort(posted.begin(), posted.end(), Earlier);
        std::sort(summed.begin(), summed.end(), Earlier);
        ASSERT_EQ(posted.size(), count);
        ASSERT_EQ(summed.size(), count);
        for (std::size_t k = 0; k < count; ++k) EXPECT_TRUE(Same(posted[k], summed[k])) << k;
    }
    for (const RecordedCheck& c : listed["Lopez, Maria"]) EXPECT_EQ(c.checkNumber, 0);  // direct deposits

    // The record the next run reads lists every check.
    mainjob::Record record;
    std::string why;
    ASSERT_TRUE(mainjob::ReadRecord(home() + "/" + kPayrollFolder + "/" + mainjob::kRecordFileName, &record, &why))
        << why;
    EXPECT_EQ(record.checks.size(), all.size());
    EXPECT_EQ(record.lastRun(), dates[2]);

    // A date that is not later than the last run is refused before anything starts.
    const std::string historyBefore = bytesOf((std::string(kPayrollFolder) + "/Sample Company/Employee Files ƒ/Carter, James.RECS").c_str());
    mainjob::Summary again;
    EXPECT_EQ(runMainJob(&again, "07/03/26"), mainjob::kStatusArguments);
    EXPECT_TRUE(again.checks.empty());
    EXPECT_EQ(bytesOf((std::string(kPayrollFolder) + "/Sample Company/Employee Files ƒ/Carter, James.RECS").c_str()),
              historyBefore);

    // The year-end example, twice: the second replaces the queue the first made.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE("year end " + std::to_string(pass + 1));
        ASSERT_EQ(runYearEnd(), mainjob::kStatusOK);
        std::vector<yearend::W2QData> queue;
        ASSERT_TRUE(yearend::ReadW2Queue(queue));
        EXPECT_EQ(queue.size(), 2u);
        EXPECT_TRUE(fs::exists(home() + "/" + kPayrollFolder + "/W2REPORT"));
    }
}

TEST_F(MainJob, ABadRunDateOrAYearWithoutTablesStopsBeforeAnythingIsWritten) {
    for (const char* date : {"13/45/26", "6/19/26", "tomorrow", "01/08/27", "12/31/25"}) {
        SCOPED_TRACE(date);
        mainjob::Summary summary;
        const int status = runMainJob(&summary, date);
        EXPECT_EQ(status, mainjob::ParseRunDate(date) ? mainjob::kStatusNoTaxTables : mainjob::kStatusArguments);
        EXPECT_TRUE(summary.checks.empty());
        EXPECT_FALSE(payrollFolderExists());
    }
}

TEST_F(MainJob, TheFirstRunOfANewYearDoesTheOldYearsYearEndAndPostsNothingWithoutItsTables) {
    mainjob::Summary summary;
    ASSERT_EQ(runMainJob(&summary, "12/25/26"), mainjob::kStatusOK);
    ASSERT_FALSE(summary.checks.empty());
    const std::string history =
        bytesOf((std::string(kPayrollFolder) + "/Sample Company/Employee Files ƒ/Carter, James.RECS").c_str());

    // 1 January 2027: the W-2s of 2026, then a stop: the program has no 2027 tables.
    mainjob::Summary next;
    EXPECT_EQ(runMainJob(&next, nullptr), mainjob::kStatusNoTaxTables);
    EXPECT_EQ(next.runDate, (Day{2027, 1, 1}));
    EXPECT_TRUE(next.yearEnd);
    EXPECT_TRUE(next.checks.empty());
    EXPECT_TRUE(fs::exists(home() + "/" + kPayrollFolder + "/W2REPORT"));
    mainjob::Record record;
    std::string why;
    ASSERT_TRUE(mainjob::ReadRecord(home() + "/" + kPayrollFolder + "/" + mainjob::kRecordFileName, &record, &why));
    EXPECT_EQ(record.yearEnds, std::set<int>{2026});
    EXPECT_EQ(bytesOf((std::string(kPayrollFolder) + "/Sample Company/Employee Files ƒ/Carter, James.RECS").c_str()),
              history);

    // The run after that does not do the year end again, and still posts nothing.
    mainjob::Summary third;
    EXPECT_EQ(runMainJob(&third, nullptr), mainjob::kStatusNoTaxTables);
    EXPECT_FALSE(third.yearEnd);
    EXPECT_TRUE(third.checks.empty());
}

}  // namespace
