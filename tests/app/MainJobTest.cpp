// The program's main job run after run on one home: each run pays the
// employees whose period ends in its week, which the pay histories say
// (whatever the main job's record holds), as they do for session scripts;
// its summary names the checks the pay histories hold; a bad date, one the
// pay histories already paid or a year without tax tables stops it before
// anything is written; the year-end example can be played again on the same
// home.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainJob.h"
#include "company/BackupRestore.h"
#include "ledgers/LiabilityRegs.h"
#include "platform/Dialogs.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Durable.h"
#include "platform/FrontEnd.h"
#include "platform/Journal.h"
#include "platform/Platform.h"
#include "platform/Printing.h"
#include "platform/ScriptedUser.h"
#include "platform/AppleDouble.h"
#include "platform/Seal.h"
#include "platform/Windows.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/support/FileTree.h"
#include "ui/GroupedCount.h"
#include "yearend/FormData.h"
#include "tests/support/LeanFork.h"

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

// Books of hand: each employee's frequency and the period ends of his checks
// (check date the same), to plan runs on.
mainjob::Books BooksOf(std::vector<std::pair<std::string, std::vector<Day>>> employees) {
    mainjob::Books books;
    const std::map<std::string, std::string> frequency = {
        {"Carter, James", "weekly"}, {"Lopez, Maria", "biweekly"}, {"Shah, Priya", "monthly"},
        {"Wu, Ann", "semimonthly"}};
    long number = 100;
    for (auto& [name, ends] : employees) {
        mainjob::BookedEmployee e{name, frequency.at(name), {}};
        for (const Day& end : ends) e.checks.push_back({end, end, name == "Lopez, Maria" ? 0 : ++number});
        books.employees.push_back(e);
    }
    return books;
}

TEST(MainJobBooks, TheBooksSayWhenEachEmployeesNextPeriodEndsAndWhoARunPays) {
    // Runs of 12/04 (everybody: 30 November ends a month), 12/11 (weekly),
    // 12/18 (weekly, biweekly, semimonthly: the 15th).
    const mainjob::Books paid = BooksOf({{"Carter, James", {{2026, 12, 4}, {2026, 12, 11}, {2026, 12, 18}}},
                                         {"Lopez, Maria", {{2026, 12, 4}, {2026, 12, 18}}},
                                         {"Shah, Priya", {{2026, 12, 4}}},
                                         {"Wu, Ann", {{2026, 12, 4}, {2026, 12, 18}}}});
    EXPECT_EQ(mainjob::NextRunDate(paid), (Day{2026, 12, 25}));
    EXPECT_EQ(mainjob::NextRunDate(BooksOf({{"Carter, James", {}}})), std::nullopt);  // nothing paid yet
    // Only monthly checks: the run goes to the week of the month's end.
    EXPECT_EQ(mainjob::NextRunDate(BooksOf({{"Shah, Priya", {{2026, 11, 30}}}})), (Day{2027, 1, 4}));

    struct Case {
        Day run;
        std::vector<std::string> frequencies;
        std::string refusedFor;  // the employee and check a refusal names
    } cases[] = {
        {{2026, 12, 25}, {"weekly"}, ""},
        {{2027, 1, 1}, {"biweekly", "semimonthly", "monthly"}, ""},  // 12/31 is in the week; Carter's 12/25 not
        {{2026, 12, 15}, {}, "Carter, James already holds check 102 of 12/11/26"},
        {{2026, 12, 18}, {}, "Carter, James already holds check 103 of 12/18/26"},
        {{2026, 12, 22}, {}, "Carter, James already holds check 103 of 12/18/26"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(mainjob::RunDateText(c.run));
        const mainjob::RunPlan plan = mainjob::PlanRun(paid, c.run);
        if (c.refusedFor.empty()) {
            EXPECT_EQ(plan.refusal, "");
            EXPECT_EQ(plan.frequencies, c.frequencies);
        } else {
            EXPECT_NE(plan.refusal.find(c.refusedFor), std::string::npos) << plan.refusal;
        }
    }
    EXPECT_EQ(mainjob::PlanRun(paid, {2027, 1, 1}).behind, std::vector<std::string>{"Carter, James (12/25/26)"});
    // Before the company is installed every frequency of the week is due.
    EXPECT_EQ(mainjob::PlanRun(mainjob::Books{}, {2026, 12, 4}).frequencies,
              (std::vector<std::string>{"weekly", "biweekly", "semimonthly", "monthly"}));  // 30 November
    // A biweekly employee whose last deposit is a week old is not due; a
    // week later he is, and a week after his period he is behind (named).
    const mainjob::Books lopez = BooksOf({{"Lopez, Maria", {{2026, 12, 18}}}});
    EXPECT_TRUE(mainjob::PlanRun(lopez, {2026, 12, 25}).due.empty());
    EXPECT_EQ(mainjob::PlanRun(lopez, {2027, 1, 1}).due, std::vector<std::string>{"Lopez, Maria"});
    EXPECT_EQ(mainjob::PlanRun(lopez, {2027, 1, 8}).behind, std::vector<std::string>{"Lopez, Maria (01/01/27)"});
    // The semimonthly and monthly periods after a period end typed days late.
    EXPECT_EQ(mainjob::NextPeriodEnd("semimonthly", {2026, 12, 18}), (Day{2026, 12, 31}));
    EXPECT_EQ(mainjob::NextPeriodEnd("semimonthly", {2027, 1, 4}), (Day{2027, 1, 15}));
    EXPECT_EQ(mainjob::NextPeriodEnd("monthly", {2027, 1, 1}), (Day{2027, 1, 31}));
    EXPECT_EQ(mainjob::NextPeriodEnd("monthly", {2026, 2, 28}), (Day{2026, 3, 31}));
}

// The books after a run of 12/18 that stopped once Maria Lopez's deposit was
// posted and before James Carter's check was: the week of 12/18 is the next
// run's (it pays Carter, not Lopez again), and a run dated later finishes it
// first; so does a check of Carter's of 12/18 left in the queue when nothing
// of that week reached the books.
TEST(MainJobBooks, AWeekThatStoppedHalfwayIsTheNextRunsAndIsFinishedBeforeALaterOne) {
    const mainjob::Books stopped = BooksOf({{"Carter, James", {{2026, 12, 4}, {2026, 12, 11}}},
                                            {"Lopez, Maria", {{2026, 12, 4}, {2026, 12, 18}}},
                                            {"Shah, Priya", {{2026, 12, 4}}}});
    EXPECT_EQ(mainjob::NextRunDate(stopped), (Day{2026, 12, 18}));
    const mainjob::RunPlan plan = mainjob::PlanRun(stopped, {2026, 12, 18});
    EXPECT_EQ(plan.refusal, "");
    EXPECT_EQ(plan.due, std::vector<std::string>{"Carter, James"});
    EXPECT_EQ(plan.frequencies, std::vector<std::string>{"weekly"});
    EXPECT_EQ(mainjob::StoppedWeek(stopped, {}, {2026, 12, 25}), (Day{2026, 12, 18}));
    EXPECT_EQ(mainjob::StoppedWeek(stopped, {}, {2026, 12, 18}), std::nullopt);  // that run is the week's own
    // A date before the books' checks is still refused.
    EXPECT_NE(mainjob::PlanRun(stopped, {2026, 12, 15}).refusal.find("Carter, James already holds check 102"),
              std::string::npos);

    const mainjob::Books queuedOnly = BooksOf({{"Carter, James", {{2026, 12, 4}, {2026, 12, 11}}}});
    EXPECT_EQ(mainjob::StoppedWeek(queuedOnly, {}, {2026, 12, 18}), std::nullopt);
    EXPECT_EQ(mainjob::StoppedWeek(queuedOnly, {{"Carter, James", {2026, 12, 18}}}, {2026, 12, 25}),
              (Day{2026, 12, 18}));
    // A queued check the books already hold the period of is nothing to finish.
    EXPECT_EQ(mainjob::StoppedWeek(queuedOnly, {{"Carter, James", {2026, 12, 11}}}, {2026, 12, 18}), std::nullopt);
}

// A period that no run paid is paid by the next run first, each in the week
// of its own and in order: one left behind by a run dated past it (Maria
// Lopez's of 12/18 when 12/25 or 01/08 is run; James Carter's of 12/11 after
// a run of 12/18 that paid her only), and that of an employee without a
// check whom the first run, which stopped, did not pay. An employee without
// a check after runs of several weeks is new, due from the week his period
// ends in.
TEST(MainJobBooks, APeriodNoRunPaidIsPaidFirstInTheWeekOfItsOwn) {
    const mainjob::Books lopezBehind = BooksOf({{"Carter, James", {{2026, 12, 4}, {2026, 12, 11}, {2026, 12, 18}}},
                                                {"Lopez, Maria", {{2026, 12, 4}}}});
    EXPECT_EQ(mainjob::NextRunDate(lopezBehind), (Day{2026, 12, 18}));
    EXPECT_EQ(mainjob::StoppedWeek(lopezBehind, {}, {2026, 12, 25}), (Day{2026, 12, 18}));
    EXPECT_EQ(mainjob::StoppedWeek(lopezBehind, {}, {2027, 1, 8}), (Day{2026, 12, 18}));
    EXPECT_EQ(mainjob::StoppedWeek(lopezBehind, {}, {2026, 12, 18}), std::nullopt);  // that run is the week's own

    const mainjob::Books carterBehind = BooksOf({{"Carter, James", {{2026, 12, 4}}},
                                                 {"Lopez, Maria", {{2026, 12, 4}, {2026, 12, 18}}}});
    EXPECT_EQ(mainjob::NextRunDate(carterBehind), (Day{2026, 12, 18}));
    // The run of 12/18 is not refused (Lopez's deposit of it is booked): it pays Carter's 12/11 first.
    EXPECT_EQ(mainjob::PlanRun(carterBehind, {2026, 12, 18}).refusal, "");
    EXPECT_EQ(mainjob::StoppedWeek(carterBehind, {}, {2026, 12, 18}), (Day{2026, 12, 11}));
    EXPECT_EQ(mainjob::StoppedWeek(carterBehind, {}, {2026, 12, 25}), (Day{2026, 12, 11}));

    const mainjob::Books firstStopped = BooksOf({{"Carter, James", {}}, {"Lopez, Maria", {{2026, 12, 4}}},
                                                 {"Shah, Priya", {}}});
    EXPECT_EQ(mainjob::NextRunDate(firstStopped), (Day{2026, 12, 4}));
    EXPECT_EQ(mainjob::StoppedWeek(firstStopped, {}, {2026, 12, 11}), (Day{2026, 12, 4}));
    const mainjob::RunPlan plan = mainjob::PlanRun(firstStopped, {2026, 12, 4});
    EXPECT_EQ(plan.refusal, "");
    EXPECT_EQ(plan.due, (std::vector<std::string>{"Carter, James", "Shah, Priya"}));

    const mainjob::Books newHire = BooksOf({{"Carter, James", {{2026, 12, 4}, {2026, 12, 11}}}, {"Shah, Priya", {}}});
    EXPECT_EQ(mainjob::StoppedWeek(newHire, {}, {2026, 12, 18}), std::nullopt);
    EXPECT_EQ(mainjob::NextRunDate(newHire), (Day{2026, 12, 18}));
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
    // runMainJob with what it printed: its status, standard output and error.
    struct Told {
        int status = 0;
        std::string shown, said;
    };
    Told runMainJobTelling(mainjob::Summary* summary, const char* date = nullptr) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Told told;
        told.status = runMainJob(summary, date);
        told.said = testing::internal::GetCapturedStderr();
        told.shown = testing::internal::GetCapturedStdout();
        return told;
    }
    int runYearEnd() {
        NewProcess();
        unsetenv(mainjob::kRunDateVariable);
        const std::string dir = installation();
        setenv(mainjob::kRunDateVariable, "06/26/26", 1);
        mainjob::SetRunClock(Day{2026, 6, 26});
        return mainjob::RunSession({dir + "/start-again.script", dir + "/year-end.script"});
    }
    // The installation with the pay-run script changed: each text at is
    // replaced by its put.
    std::string installationWith(const std::vector<std::pair<std::string, std::string>>& changes) const {
        const fs::path changed = home() + "/installation";
        fs::remove_all(changed);
        fs::create_directories(changed);
        for (const auto& entry : fs::directory_iterator(installation())) {
            if (entry.path().filename() != "payrun.script") {
                fs::create_symlink(entry.path(), changed / entry.path().filename());
                continue;
            }
            std::ifstream in(entry.path());
            std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (const auto& [at, put] : changes) {
                const std::size_t where = script.find(at);
                EXPECT_NE(where, std::string::npos) << at;
                if (where != std::string::npos) script.replace(where, at.size(), put);
            }
            std::ofstream(changed / "payrun.script") << script;
        }
        return changed.string();
    }
    bool payrollFolderExists() const { return fs::exists(home() + "/" + kPayrollFolder); }
    std::string recordPath() const { return home() + "/" + kPayrollFolder + "/" + mainjob::kRecordFileName; }
    static std::vector<std::string> Names(const std::vector<RecordedCheck>& checks) {
        std::vector<std::string> names;
        for (const RecordedCheck& c : checks) names.push_back(c.employee);
        std::sort(names.begin(), names.end());
        return names;
    }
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

// The record's lines are read back exactly as they are written: a number
// with anything else in it, or out of its range, names the line as damaged
// instead of being misread; the line is left out and the lines around it are
// still read. A last line without its line end is cut short, whatever its
// fields hold. Damage on many lines is counted and the first lines named;
// a record longer than its bound is not read.
TEST(MainJobRecord, ALineWhoseNumbersDoNotReadIsNamedAndTheOthersAreRead) {
    const std::string path = testing::TempDir() + "/main-job-record.txt";
    const struct {
        const char* line;
        bool good;
    } cases[] = {
        {"check\t12/04/26\tCarter, James\t1042\t150000\t112345", true},
        {"check\t12/04/26\tLopez, Maria\tDD\t-500\t-400", true},
        {"yearend\t2026", true},
        {"check\t12/04/26\tCarter, James\t12abc\t150000\t112345", false},
        {"check\t12/04/26\tCarter, James\t1042\t1,2,3\t112345", false},
        {"check\t12/04/26\tCarter, James\t1042\t150000\t12.345", false},
        {"check\t12/04/26\tCarter, James\t-5\t150000\t112345", false},
        {"check\t12/04/26\tCarter, James\t--1\t150000\t112345", false},
        {"check\t12/04/26\tCarter, James\t1e5\t150000\t112345", false},
        {"check\t12/04/26\tCarter, James\t1042\t99999999999\t112345", false},
        {"check\t12/04/26\tCarter, James\t0x10\t150000\t112345", false},
        {"check\t12/04/26\tCarter, James\t 1042\t150000\t112345", false},
        {"check\t12/04/26\tCarter, James\t1042\t150000\t", false},
        {"check\t12/04/26\tCarter, James\t1042\t150000\t112345\t", false},
        {"check\t02/30/26\tCarter, James\t1042\t150000\t112345", false},
        {"yearend\t12abc", false},
        {"yearend\t1903", false},
        {"yearend\t+2026", false},
    };
    const std::string before = "check\t12/04/26\tShah, Priya\t1040\t90000\t80000";
    const std::string after = "yearend\t2025";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::ofstream(path, std::ios::trunc) << "# the main job's record\n"
                                             << before << "\n"
                                             << c.line << "\n"
                                             << after << "\n";
        mainjob::Record record;
        std::string why;
        ASSERT_TRUE(mainjob::ReadRecord(path, &record, &why)) << why;
        EXPECT_EQ(record.checks.size(), std::size_t(std::string(c.line).rfind("check", 0) == 0 && c.good ? 2 : 1));
        EXPECT_EQ(record.checks.front().checkNumber, 1040);
        EXPECT_TRUE(record.yearEnds.count(2025));
        if (c.good)
            EXPECT_TRUE(record.damaged.empty());
        else
            EXPECT_EQ(record.damaged, std::vector<std::string>{"line 3 of \"" + path + "\" is damaged"});
    }
    // A last line without its line end: cut short, even when its fields read.
    for (const char* cut : {"check\t12/04/26\tCarter, James\t1042\t150000\t70",
                            "check\t12/04/26\tCarter, James\t1042\t150000\t112345", "yearend\t20"}) {
        SCOPED_TRACE(cut);
        std::ofstream(path, std::ios::trunc) << before << "\n" << cut;
        mainjob::Record record;
        std::string why;
        ASSERT_TRUE(mainjob::ReadRecord(path, &record, &why)) << why;
        ASSERT_EQ(record.checks.size(), 1u);
        EXPECT_EQ(record.checks.front().checkNumber, 1040);
        EXPECT_TRUE(record.yearEnds.empty());
        EXPECT_EQ(record.damaged,
                  std::vector<std::string>{"line 2 of \"" + path + "\" is cut short (it has no line end)"});
    }
    // Damage on every line is counted, the first lines named; the lines
    // that read are read.
    {
        std::ofstream out(path, std::ios::trunc | std::ios::binary);
        out << before << "\n";
        for (int k = 0; k < 200000; ++k) out << "junk\n";
        out << after << "\n";
    }
    mainjob::Record record;
    std::string why;
    ASSERT_TRUE(mainjob::ReadRecord(path, &record, &why)) << why;
    EXPECT_EQ(record.checks.size(), 1u);
    EXPECT_TRUE(record.yearEnds.count(2025));
    EXPECT_EQ(record.damagedCount, 200000u);
    ASSERT_EQ(record.damaged.size(), mainjob::kNamedRecordDamage);
    EXPECT_EQ(record.damaged.front(), "line 2 of \"" + path + "\" is damaged");
    // A record longer than its bound is not read, and says so with the bound.
    std::filesystem::resize_file(path, std::uintmax_t(mainjob::kMostRecordBytes) + 1);
    EXPECT_FALSE(mainjob::ReadRecord(path, &record, &why));
    EXPECT_EQ(why, "\"" + path + "\" holds 16,777,217 bytes, more than the 16,777,216 bytes it may hold");
    EXPECT_TRUE(record.checks.empty());
    EXPECT_EQ(record.damagedCount, 0u);
}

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

// The record names employees and their pay: it is the owner's alone whatever
// the umask, and a link planted in its place is not written through.
// A pay history or a liability register damaged after the last run (junk
// among its rows, between good ones; junk after its rows: a part of a row,
// whole rows that no check holds, whole rows that do not read as a
// register's, up to 100 MB of them) is named when the main job starts,
// before anything is printed or posted, with the first row that does not
// read, and the run ends as for books that cannot be read.
TEST_F(MainJob, ADamagedPayHistoryOrLiabilityRegisterIsNamedBeforeAnythingPrints) {
    // The rows' own checks, which hold whether the books are sealed or not
    // (with seals on, a changed byte is named by its seal first: SealCensus).
    platform::seal::SetEnabledForTesting(false);
    struct SealsAsSet {
        ~SealsAsSet() { platform::seal::UseTheSettingForTesting(); }
    } sealsAsSet;
    // Two weeks, so that a register holds rows on both sides of its middle.
    mainjob::Summary first, second;
    ASSERT_EQ(runMainJob(&first, "12/04/26"), mainjob::kStatusOK);
    ASSERT_EQ(runMainJob(&second), mainjob::kStatusOK);
    const fs::path documents = home() + "/Documents";
    const fs::path kept = home() + "/kept";
    fs::copy(documents, kept, fs::copy_options::recursive);
    const fs::path company = home() + "/" + kPayrollFolder + "/Sample Company";
    const fs::path carter = company / "Employee Files \xC6\x92" / "Carter, James.RECS";
    // A liability register of the company (its companion says so).
    std::string register_;
    {
        NewProcess();
        const LongInt folder = platform::DirIDOfPath((company / "Registers \xC6\x92").string());
        ASSERT_NE(folder, 0);
        for (SmallInt index = 1;; ++index) {
            CatInfo info;
            if (GetCatInfo(0, folder, index, Str255(), &info) != noErr) break;
            if (!info.isFolder && info.finderInfo.fdType == FourCC("Preg")) {
                register_ = Str255(info.name).utf8();
                break;
            }
        }
    }
    ASSERT_FALSE(register_.empty());
    // (Written a megabyte at a time: 100 MB is never a string of the test's own.)
    const auto append = [](const fs::path& path, std::size_t bytes, char fill) {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        const std::string piece(std::min(bytes, std::size_t(1) << 20), fill);
        for (std::size_t left = bytes; left > 0; left -= std::min(left, piece.size()))
            out.write(piece.data(), std::streamsize(std::min(left, piece.size())));
    };
    // Junk written over the bytes at `at`, the length unchanged.
    const auto overwrite = [](const fs::path& path, std::size_t at, std::size_t bytes, char fill) {
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(std::streamoff(at));
        f << std::string(bytes, fill);
    };
    constexpr std::size_t k100MB = std::size_t(100) << 20;
    constexpr std::size_t kRow = sizeof(LiabilityRegister);
    constexpr std::size_t kHistoryRow = sizeof(YTDRecord);
    const fs::path liabilities = company / "Registers \xC6\x92" / register_;
    const std::size_t rows = std::size_t(fs::file_size(liabilities)) / kRow;
    ASSERT_GE(rows, 3u);  // a row in the middle has good rows on both sides
    ASSERT_GE(fs::file_size(carter) / kHistoryRow, 3u);
    const std::size_t middle = rows / 2;  // 0-based, neither the first nor the last
    const std::string registerDamaged = "the liability register \"" + register_ + "\" is damaged (";
    const std::string historyDamaged = "the pay history of \"Carter, James\" is damaged (";
    const auto rowOf = [&](std::size_t row, std::size_t of) {
        return registerDamaged + "its row " + std::to_string(row) + " of " + std::to_string(of) + " does not read: ";
    };
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::string named;
    } cases[] = {
        {"junk over a pay history's second row, between good rows",
         [&] { overwrite(carter, kHistoryRow, kHistoryRow, '\x5A'); },
         historyDamaged + "row 2 of the "},
        {"a part of a row after a pay history's rows", [&] { append(carter, 100, '\x5A'); }, historyDamaged},
        {"whole rows no check holds after a pay history's rows", [&] { append(carter, 4 * kHistoryRow, '\x5A'); },
         historyDamaged},
        {"100 MB of whole rows after a pay history's rows",
         [&] { append(carter, k100MB / kHistoryRow * kHistoryRow, '\x5A'); }, historyDamaged},
        {"junk over a liability register's middle row, between good rows",
         [&] { overwrite(liabilities, middle * kRow, kRow, '\x5A'); }, rowOf(middle + 1, rows)},
        {"the balance of a liability register's middle row changed by one cent",
         [&] {
             std::fstream f(liabilities, std::ios::binary | std::ios::in | std::ios::out);
             const std::streamoff at = std::streamoff(middle * kRow + offsetof(LiabilityRegister, balance) + 3);
             f.seekg(at);
             const char c = char(f.get() ^ 1);
             f.seekp(at);
             f.put(c);
         },
         rowOf(middle + 1, rows) + "its balance is not the balance before it with its amount"},
        {"a part of a row after a liability register's rows", [&] { append(liabilities, 37, '\x5A'); },
         registerDamaged + "its last row is cut short)"},
        {"whole rows of junk after a liability register's rows", [&] { append(liabilities, 4 * kRow, '\x5A'); },
         rowOf(rows + 1, rows + 4)},
        {"a row of zeros after a liability register's rows", [&] { append(liabilities, kRow, '\0'); },
         registerDamaged + "its last row (row " + std::to_string(rows + 1) + ") does not read: "},
        {"100 MB of whole junk rows after a liability register's rows",
         [&] { append(liabilities, k100MB / kRow * kRow, '\x5A'); }, rowOf(rows + 1, rows + k100MB / kRow)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(documents);
        fs::copy(kept, documents, fs::copy_options::recursive);
        c.damage();
        // (Read in one piece: they may be 100 MB long.)
        const std::string carterBefore = filetree::Read(carter);
        const std::string registerBefore = filetree::Read(liabilities);
        mainjob::Summary next;
        const Told told = runMainJobTelling(&next);
        EXPECT_EQ(told.status, mainjob::kStatusFailed) << told.said;
        EXPECT_NE(told.said.find(c.named), std::string::npos) << told.said;
        EXPECT_TRUE(next.checks.empty());
        EXPECT_TRUE(platform::PrintedPDFs().empty());
        EXPECT_EQ(filetree::Read(carter), carterBefore);
        EXPECT_EQ(filetree::Read(liabilities), registerBefore);
    }
}

TEST_F(MainJob, TheRecordIsTheOwnersAloneAndNeverWrittenThroughALink) {
    mainjob::Summary summary;
    const mode_t umaskBefore = ::umask(0);
    const int status = runMainJob(&summary, "06/19/26");
    ::umask(umaskBefore);
    ASSERT_EQ(status, mainjob::kStatusOK);
    struct stat st {};
    ASSERT_EQ(::stat(recordPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // The record moved elsewhere and a link to it planted in its place.
    const std::string elsewhere = home() + "/elsewhere.txt";
    fs::rename(recordPath(), elsewhere);
    const std::string kept = readFile("elsewhere.txt");
    fs::create_symlink(elsewhere, recordPath());
    runMainJob(&summary);
    EXPECT_EQ(readFile("elsewhere.txt"), kept);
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

TEST_F(MainJob, TheRunsDateAndWhoIsDueComeFromThePayHistoriesWhateverTheRecordSays) {
    // Three runs: 12/04 (everybody), 12/11 (James Carter), 12/18 (Carter and
    // Maria Lopez, biweekly).
    const Day dates[] = {{2026, 12, 4}, {2026, 12, 11}, {2026, 12, 18}};
    long carterOf1211 = 0;
    for (int run = 0; run < 3; ++run) {
        mainjob::Summary summary;
        ASSERT_EQ(runMainJob(&summary, run == 0 ? "12/04/26" : nullptr), mainjob::kStatusOK) << run;
        ASSERT_EQ(summary.runDate, dates[run]);
        for (const RecordedCheck& c : summary.checks)
            if (run == 1 && c.employee == "Carter, James") carterOf1211 = c.checkNumber;
    }
    ASSERT_GT(carterOf1211, 0);
    const fs::path documents = home() + "/Documents";
    const fs::path kept = home() + "/kept";
    fs::copy(documents, kept, fs::copy_options::recursive);
    const auto restore = [&] {
        fs::remove_all(documents);
        fs::copy(kept, documents, fs::copy_options::recursive);
    };
    const std::string carterHistory =
        std::string(kPayrollFolder) + "/Sample Company/Employee Files ƒ/Carter, James.RECS";

    // The record deleted, emptied or edited a week ahead: the next run is the
    // week of 12/25, paying Carter only (Lopez's next period ends 01/01), and
    // the record that disagrees with the books is named.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;
    } cases[] = {
        {"deleted", [](const std::string& path) { fs::remove(path); }},
        {"emptied", [](const std::string& path) { std::ofstream(path, std::ios::trunc); }},
        {"edited ahead",
         [](const std::string& path) {
             std::ifstream in(path);
             std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
             for (std::size_t at; (at = text.find("12/18/26")) != std::string::npos;) text.replace(at, 8, "12/25/26");
             std::ofstream(path, std::ios::trunc) << text;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restore();
        c.change(recordPath());
        mainjob::Summary next;
        testing::internal::CaptureStderr();
        const int status = runMainJob(&next);
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(status, mainjob::kStatusOK) << said;
        EXPECT_EQ(next.runDate, (Day{2026, 12, 25}));
        EXPECT_EQ(Names(next.checks), std::vector<std::string>{"Carter, James"});
        EXPECT_NE(said.find(recordPath()), std::string::npos) << said;
        EXPECT_NE(said.find("the last checks of the pay histories are of 12/18/26"), std::string::npos) << said;
    }

    // Today's date (12/15), earlier than checks already paid, with the record
    // gone: refused before anything starts, naming the employee and the check.
    restore();
    fs::remove(recordPath());
    const std::string historyBefore = bytesOf(carterHistory.c_str());
    mainjob::Summary refused;
    testing::internal::CaptureStderr();
    const int status = runMainJob(&refused, "12/15/26");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, mainjob::kStatusArguments);
    EXPECT_TRUE(refused.checks.empty());
    EXPECT_NE(said.find("Carter, James already holds check " + std::to_string(carterOf1211) + " of 12/11/26"),
              std::string::npos)
        << said;
    EXPECT_EQ(bytesOf(carterHistory.c_str()), historyBefore);
    EXPECT_FALSE(fs::exists(recordPath()));

    // The company's files left in the middle of a change: the books are not
    // whole until a start undoes it, so the run first starts the program,
    // which does (a journal cut short in its header changed nothing), and
    // then pays the week by the books.
    restore();
    std::ofstream(home() + "/" + kPayrollFolder + "/Sample Company/.journal") << "unfinished";
    mainjob::Summary halfway;
    const Told afterUndo = runMainJobTelling(&halfway);
    EXPECT_EQ(afterUndo.status, mainjob::kStatusOK) << afterUndo.shown << afterUndo.said;
    EXPECT_NE(afterUndo.shown.find("Unfinished:       a change of \"Sample Company\" was left unfinished"),
              std::string::npos)
        << afterUndo.shown;
    EXPECT_FALSE(fs::exists(home() + "/" + kPayrollFolder + "/Sample Company/.journal"));
    EXPECT_EQ(halfway.runDate, (Day{2026, 12, 25}));
    EXPECT_EQ(Names(halfway.checks), std::vector<std::string>{"Carter, James"});
}

// The record's last line lost its line end, cut inside its net pay: the
// next run names it, and its own lines start on lines of their own; from
// then on that one line is named as damaged and left out at every run, and
// every other line is read.
TEST_F(MainJob, ARecordLineCutShortIsLeftOutAndTheNextRunsLinesStartOnTheirOwn) {
    mainjob::Summary first;
    ASSERT_EQ(runMainJob(&first, "12/04/26"), mainjob::kStatusOK);
    ASSERT_GE(first.checks.size(), 2u);
    std::string text = readFile(std::string(kPayrollFolder) + "/" + mainjob::kRecordFileName);
    ASSERT_EQ(text.back(), '\n');
    const std::size_t lines = std::size_t(std::count(text.begin(), text.end(), '\n'));
    text.resize(text.size() - 3);  // the line end and the last two digits of the net pay
    std::ofstream(recordPath(), std::ios::trunc | std::ios::binary) << text;

    mainjob::Summary second;
    testing::internal::CaptureStderr();
    ASSERT_EQ(runMainJob(&second), mainjob::kStatusOK);
    std::string said = testing::internal::GetCapturedStderr();
    const std::string cutLine = "line " + std::to_string(lines) + " of \"" + recordPath() + "\"";
    EXPECT_NE(said.find(cutLine + " is cut short (it has no line end); the line was left out"), std::string::npos)
        << said;
    ASSERT_FALSE(second.checks.empty());

    mainjob::Summary third;
    testing::internal::CaptureStderr();
    ASSERT_EQ(runMainJob(&third), mainjob::kStatusOK);
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(cutLine + " is damaged; the line was left out"), std::string::npos) << said;

    // Every check but the cut one, as the runs posted them.
    mainjob::Record record;
    std::string why;
    ASSERT_TRUE(mainjob::ReadRecord(recordPath(), &record, &why)) << why;
    EXPECT_EQ(record.damaged, std::vector<std::string>{cutLine + " is damaged"});
    std::vector<RecordedCheck> expected(first.checks.begin(), first.checks.end() - 1);
    expected.insert(expected.end(), second.checks.begin(), second.checks.end());
    expected.insert(expected.end(), third.checks.begin(), third.checks.end());
    ASSERT_EQ(record.checks.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_TRUE(Same(record.checks[k], expected[k])) << k;
    EXPECT_EQ(record.lastRun(), third.runDate);
}

// Junk appended to the record: a megabyte of damaged lines is read through,
// the first lines named and the rest counted in one line ("and N more"), not
// one message a line; 100 MB past the record's bound is refused unread by
// its length and set aside, so that the next run's record reads again.
// Either way the run pays its week by the pay histories.
TEST_F(MainJob, ARecordWithJunkAppendedIsReadWithinItsBoundAndItsDamageCounted) {
    mainjob::Summary first;
    ASSERT_EQ(runMainJob(&first, "12/04/26"), mainjob::kStatusOK);
    {
        std::ofstream out(recordPath(), std::ios::app | std::ios::binary);
        for (int k = 0; k < 200000; ++k) out << "junk\n";
    }
    mainjob::Summary second;
    const Told damaged = runMainJobTelling(&second);
    EXPECT_EQ(damaged.status, mainjob::kStatusOK) << damaged.said;
    EXPECT_EQ(second.runDate, (Day{2026, 12, 11}));
    const auto count = [](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(damaged.said, " is damaged; the line was left out"), mainjob::kNamedRecordDamage) << damaged.said;
    EXPECT_NE(damaged.said.find("payroll: the main job's record: and " +
                                utilities::GroupedCount(int64_t(200000 - mainjob::kNamedRecordDamage)) +
                                " more damaged lines; they were left out, the others were read."),
              std::string::npos)
        << damaged.said;

    const std::size_t junkBytes = std::size_t(100) << 20;
    {
        std::ofstream out(recordPath(), std::ios::app | std::ios::binary);
        const std::string piece(1 << 20, 'j');
        for (std::size_t left = junkBytes; left > 0; left -= piece.size()) out << piece;
    }
    const auto length = int64_t(fs::file_size(recordPath()));
    const std::string aside = (fs::path(recordPath()).parent_path() / "Main Job Record (damaged).txt").string();
    mainjob::Summary third;
    const Told tooLong = runMainJobTelling(&third);
    EXPECT_EQ(tooLong.status, mainjob::kStatusOK) << tooLong.said;
    EXPECT_EQ(third.runDate, (Day{2026, 12, 18}));
    EXPECT_NE(tooLong.said.find("payroll: the main job's record is damaged (\"" + recordPath() + "\" holds " +
                                utilities::GroupedCount(length) +
                                " bytes, more than the 16,777,216 bytes it may hold); the run follows the pay "
                                "histories. It was set aside as \"" + aside + "\" and a new record begun."),
              std::string::npos)
        << tooLong.said;
    EXPECT_EQ(count(tooLong.said, "is damaged; the line was left out"), 0u);
    // The damaged record is kept whole beside the new one, which holds the
    // run's own lines; the next run reads it without a word of damage.
    EXPECT_EQ(int64_t(fs::file_size(aside)), length);
    mainjob::Record begun;
    std::string why;
    ASSERT_TRUE(mainjob::ReadRecord(recordPath(), &begun, &why)) << why;
    EXPECT_EQ(begun.lastRun(), (Day{2026, 12, 18}));
    EXPECT_EQ(begun.damagedCount, 0u);
    mainjob::Summary fourth;
    const Told after = runMainJobTelling(&fourth);
    EXPECT_EQ(after.status, mainjob::kStatusOK) << after.said;
    EXPECT_EQ(fourth.runDate, (Day{2026, 12, 25}));
    EXPECT_EQ(after.said.find("the main job's record"), std::string::npos) << after.said;
    EXPECT_EQ(int64_t(fs::file_size(aside)), length);
}

// The record cannot be written (a folder has its name): the run's checks
// are posted, and the run ends naming the record among the files it did not
// write, with status 7.
TEST_F(MainJob, ARecordThatCannotBeWrittenIsNamedAndTheRunEndsWithStatus7) {
    mainjob::Summary first;
    ASSERT_EQ(runMainJob(&first, "12/04/26"), mainjob::kStatusOK);
    fs::remove(recordPath());
    fs::create_directory(recordPath());
    mainjob::Summary next;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = runMainJob(&next);
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, mainjob::kStatusFilesNotWritten) << shown << said;
    ASSERT_EQ(Names(next.checks), std::vector<std::string>{"Carter, James"});
    EXPECT_EQ(PostedChecks("Carter, James").size(), 2u);
    EXPECT_NE(shown.find("Not written:      " + recordPath()), std::string::npos) << shown;
    EXPECT_EQ(shown.find("The run ended normally"), std::string::npos) << shown;
    EXPECT_NE(said.find("could not be written (the pay histories hold the checks)"), std::string::npos) << said;
}

// A "Printed" folder that is a link to a folder elsewhere: nothing is
// printed through it. The link is named as every other linked folder, the
// run ends with status 7 naming the document it did not write, and no check
// is called printed (there is no paper to void), then or at the next run.
TEST_F(MainJob, ALinkedPrintedFolderIsNamedAndTheRunEndsWithStatus7AskingToVoidNothing) {
    mainjob::Summary first;
    ASSERT_EQ(runMainJob(&first, "12/04/26"), mainjob::kStatusOK);
    const std::string printed = home() + "/" + kPayrollFolder + "/Printed";
    const std::string elsewhere = home() + "/Elsewhere";
    fs::remove_all(printed);
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(elsewhere, printed);

    mainjob::Summary linked;
    const Told told = runMainJobTelling(&linked);
    EXPECT_EQ(told.status, mainjob::kStatusFilesNotWritten) << told.shown << told.said;
    EXPECT_NE(told.said.find("\"" + printed + "\" is a symbolic link: nothing is written through it"),
              std::string::npos)
        << told.said;
    EXPECT_NE(told.shown.find("Not written:      " + printed + "/"), std::string::npos) << told.shown;
    EXPECT_EQ(told.shown.find("void the paper check"), std::string::npos) << told.shown;
    EXPECT_EQ(told.said.find("void the paper check"), std::string::npos) << told.said;
    EXPECT_TRUE(fs::is_empty(elsewhere));

    EXPECT_TRUE(linked.checks.empty());

    // The folder back: the next run asks to void nothing either, and prints
    // the check that waited with the number no paper holds yet.
    fs::remove(printed);
    mainjob::Summary next;
    const Told again = runMainJobTelling(&next);
    EXPECT_EQ(again.status, mainjob::kStatusOK) << again.shown << again.said;
    EXPECT_EQ(again.shown.find("void the paper check"), std::string::npos) << again.shown;
    EXPECT_EQ(again.said.find("oid the paper check"), std::string::npos) << again.said;
    ASSERT_FALSE(next.checks.empty()) << again.shown;
    EXPECT_EQ(next.checks.front().employee, "Carter, James");
    EXPECT_EQ(next.checks.front().checkNumber, 102);
}

// A print command that refuses the run's documents: every PDF is still
// written, each is named "Not printed:" with why in the closing lines instead
// of "Printed:", and the run ends with status 9, not "normally". A print
// command that takes them leaves status 0 and names them "Printed:".
TEST_F(MainJob, DocumentsThePrintCommandRefusedAreNamedAndTheRunEndsWithStatus9) {
    const struct {
        const char* script;
        int status;
    } cases[] = {
        {"#!/bin/sh\necho 'lp: Error - No default destination.' >&2\nexit 1\n", mainjob::kStatusNotPrinted},
        {"#!/bin/sh\nexit 0\n", mainjob::kStatusOK},
    };
    const char* dates[] = {"12/04/26", "12/11/26"};
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].script);
        const std::string program = home() + "/print-" + std::to_string(k) + ".sh";
        writeFile("print-" + std::to_string(k) + ".sh", cases[k].script);
        fs::permissions(program, fs::perms::owner_all);
        setenv("PAYROLL_PRINT_COMMAND", program.c_str(), 1);
        mainjob::Summary summary;
        const Told told = runMainJobTelling(&summary, dates[k]);
        unsetenv("PAYROLL_PRINT_COMMAND");
        EXPECT_EQ(told.status, cases[k].status) << told.shown << told.said;
        EXPECT_FALSE(summary.checks.empty());
        const std::string notPrinted = "Not printed:      ";
        const std::string why = " (the print command \"" + program + "\" ended with status 1; the PDF was written)";
        std::size_t named = 0;
        for (std::size_t at = told.shown.find(notPrinted); at != std::string::npos;
             at = told.shown.find(notPrinted, at + 1)) {
            ++named;
            const std::string line = told.shown.substr(at, told.shown.find('\n', at) - at);
            const std::string pdf = line.substr(notPrinted.size(), line.size() - notPrinted.size() - why.size());
            EXPECT_EQ(line, notPrinted + pdf + why);
            EXPECT_TRUE(fs::is_regular_file(pdf)) << pdf;
            EXPECT_EQ(told.shown.find("Printed:          " + pdf), std::string::npos) << told.shown;
        }
        if (cases[k].status == mainjob::kStatusNotPrinted) {
            EXPECT_GT(named, 0u) << told.shown;
            EXPECT_NE(told.shown.find("The run ended without printing "), std::string::npos) << told.shown;
            EXPECT_EQ(told.shown.find("The run ended normally"), std::string::npos) << told.shown;
        } else {
            EXPECT_EQ(named, 0u) << told.shown;
            EXPECT_NE(told.shown.find("Printed:          "), std::string::npos) << told.shown;
            EXPECT_NE(told.shown.find("The run ended normally"), std::string::npos) << told.shown;
        }
    }
}

// The sample company's employer ID is nine zeros, which is no EIN: the bank
// file of a run (its company ID 1000000000 comes from it) and the W-2s of the
// year end are made all the same, and the closing lines name each.
TEST_F(MainJob, WhatIsMadeWithAnEmployerIDThatIsNoEINIsNamedAndTheRunsEndNormally) {
    mainjob::Summary summary;
    const Told told = runMainJobTelling(&summary, "06/19/26");
    ASSERT_EQ(told.status, mainjob::kStatusOK) << told.shown << told.said;
    const std::regex bank("\nTo be refused: +/[^\n]*/ACH Transmit File[^\n]* carries the company ID 1000000000 "
                          "made from the employer ID \\(EIN\\) \"00-0000000\", which is not a valid EIN of nine "
                          "digits \\(the bank refuses it\\)\n");
    EXPECT_TRUE(std::regex_search(told.shown, bank)) << told.shown;
    EXPECT_NE(told.shown.find("The run ended normally"), std::string::npos) << told.shown;

    testing::internal::CaptureStdout();
    const int status = runYearEnd();
    const std::string shown = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, mainjob::kStatusOK) << shown;
    const std::string w2 = "\nTo be refused:    W-2 forms printed with the employer ID (EIN) \"00-0000000\", which "
                           "is not a valid EIN of nine digits (the W-2 file refuses it)\n";
    EXPECT_NE(shown.find(w2), std::string::npos) << shown;
    EXPECT_EQ(shown.find(w2, shown.find(w2) + 1), std::string::npos) << "named once";
}

// A pre-note made on the run's day marks the account pre-noted at once, but
// a live deposit may follow it only three banking days after it settles:
// until then the run pays the account as one not yet pre-noted (no deposit
// is posted), and says why; everyone else is paid. Once the wait is over the
// deposit goes out.
TEST_F(MainJob, ADepositToAnAccountPrenotedThatDayWaitsThreeBankingDays) {
    mainjob::Summary first;
    ASSERT_EQ(runMainJob(&first, "12/04/26"), mainjob::kStatusOK);
    // The pre-note file of Maria Lopez's account, as made on 12/18 (her
    // account, marked pre-noted, is the one the last deposit went to).
    const fs::path folder = fs::path(home()) / kPayrollFolder / "Sample Company" / "Employee Files \xC6\x92";
    std::string deposit;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("ACH Transmit File", 0) == 0) {
            std::ifstream in(entry.path(), std::ios::binary);
            deposit.assign(std::istreambuf_iterator<char>(in), {});
        }
    ASSERT_EQ(deposit.size() % 96, 0u) << deposit;
    std::string prenote;
    for (std::size_t at = 0; at < deposit.size(); at += 96) {
        std::string line = deposit.substr(at, 96);
        if (line[0] == '5') line.replace(69, 6, "261218");
        if (line[0] == '6') line.replace(1, 2, "23").replace(29, 10, "0000000000");
        prenote += line;
    }
    ASSERT_NE(prenote.find("\r\n6"), std::string::npos) << deposit;
    std::ofstream(folder / "ACH Prenote File.txt", std::ios::binary) << prenote;

    // The week of 12/11 (Carter) and then that of 12/18 (Carter and Lopez).
    const std::string changed =
        installationWith({{"# An employee given a pension plan since his last check has no pension",
                           "if alert \"was not posted\"\nalert button 1\nend\n"
                           "# An employee given a pension plan since his last check has no pension"}});
    mainjob::Summary waiting;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    NewProcess();
    setenv(mainjob::kRunDateVariable, "12/18/26", 1);
    const int status = mainjob::Run(changed, &waiting);
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string shown = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, mainjob::kStatusOK) << shown << said;
    EXPECT_EQ(Names(waiting.checks), (std::vector<std::string>{"Carter, James", "Carter, James"})) << shown;
    EXPECT_EQ(PostedChecks("Lopez, Maria").size(), 1u) << "her check of 12/04 alone";
    const std::regex why("Answered: +The direct deposit of Maria Lopez was not posted: its account's pre-note "
                         "settles on 12/18/(20)?26; a deposit may follow from 12/23/(20)?26, three banking days later");
    EXPECT_TRUE(std::regex_search(shown, why)) << shown;

    // A pre-note of 12/10 has settled three banking days before 12/18 (12/15):
    // the next run pays her period of 12/18 first, and its deposit goes out.
    const std::size_t batch = prenote.find("\r\n5") + 2;
    prenote.replace(batch + 69, 6, "261210");
    std::ofstream(folder / "ACH Prenote File.txt", std::ios::binary | std::ios::trunc) << prenote;
    mainjob::Summary later;
    const Told told = runMainJobTelling(&later, "12/25/26");
    ASSERT_EQ(told.status, mainjob::kStatusOK) << told.shown << told.said;
    EXPECT_NE(std::find_if(later.checks.begin(), later.checks.end(),
                           [](const RecordedCheck& c) { return c.employee == "Lopez, Maria" && c.checkNumber == 0; }),
              later.checks.end())
        << told.shown;
}

// A run dated past a week in which somebody was due (the run of 12/18 after
// that of 12/04: James Carter's period of 12/11 no run paid) pays that
// period first, in a session of its own with the dates a run of that week
// gives, then the run's own week. A week in which nobody goes into the
// payroll queue (after a session of 12/18 that paid Carter only, the main
// job's run of 12/18 pays Maria Lopez's deposit alone): the empty queue is
// said, and the run goes on to its end. Each run ends 0 with every deposit
// file completed and the day's backups written.
TEST_F(MainJob, AWeekNoRunPaidIsPaidFirstAndAWeekWithNobodyInTheQueueRunsToItsEnd) {
    mainjob::Summary first;
    ASSERT_EQ(runMainJob(&first, "12/04/26"), mainjob::kStatusOK);
    const fs::path documents = home() + "/Documents";
    const fs::path kept = home() + "/kept";
    fs::copy(documents, kept, fs::copy_options::recursive);
    // The waiting deposit files, each completed to whole blocks; the backups.
    const auto waitingFiles = [](const std::string& shown) {
        std::set<std::string> waiting;  // (each session's closing lines name every waiting file)
        std::istringstream lines(shown);
        for (std::string line; std::getline(lines, line);) {
            const std::string tag = "Waiting to send:  ";
            if (line.rfind(tag, 0) != 0 || !waiting.insert(line).second) continue;
            std::ifstream in(line.substr(tag.size()), std::ios::binary);
            const std::string ach((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(ach.size() % 960, 0u) << line;
            EXPECT_NE(ach.find("\r\n9"), std::string::npos) << line;
        }
        return waiting.size();
    };
    const auto backups = [&] {
        std::size_t archives = 0;
        for (const auto& f : fs::recursive_directory_iterator(documents / "Payroll Backups"))
            if (f.path().filename() == kBackupArchiveName) ++archives;
        return archives;
    };
    {
        SCOPED_TRACE("12/18 run after 12/04");
        mainjob::Summary next;
        const Told told = runMainJobTelling(&next, "12/18/26");
        ASSERT_EQ(told.status, mainjob::kStatusOK) << told.shown << told.said;
        EXPECT_EQ(next.runDate, (Day{2026, 12, 18}));
        EXPECT_EQ(Names(next.checks), (std::vector<std::string>{"Carter, James", "Carter, James", "Lopez, Maria"}));
        EXPECT_NE(told.shown.find("Unpaid week:      the pay period of Carter, James in the week up to 12/11/26"),
                  std::string::npos)
            << told.shown;
        EXPECT_EQ(told.said.find("was not paid"), std::string::npos) << told.said;
        // Carter's checks in order, each with the dates of its own week.
        mainjob::Books books;
        std::string why;
        ASSERT_TRUE(mainjob::ReadBooks(home() + "/" + kPayrollFolder, mainjob::kMainJobCompany, &books, &why,
                                       mainjob::Histories::kWhole))
            << why;
        std::map<std::string, std::vector<std::pair<Day, Day>>> paid;
        for (const mainjob::BookedEmployee& e : books.employees)
            for (const mainjob::BookedCheck& c : e.checks) paid[e.employee].push_back({c.periodEnd, c.checkDate});
        EXPECT_EQ(paid["Carter, James"], (std::vector<std::pair<Day, Day>>{{{2026, 12, 4}, {2026, 12, 4}},
                                                                           {{2026, 12, 11}, {2026, 12, 11}},
                                                                           {{2026, 12, 18}, {2026, 12, 18}}}));
        EXPECT_EQ(paid["Lopez, Maria"].size(), 2u);
        EXPECT_NE(told.shown.find("The run ended normally"), std::string::npos) << told.shown;
        EXPECT_EQ(waitingFiles(told.shown), 2u) << told.shown;
        EXPECT_EQ(backups(), 3u);  // 12/04, 12/11 and 12/18
    }
    {
        // A pay-run script that never pays Carter: the week of 12/11 does
        // not pay him, which is named, and the run goes on to 12/18 (it
        // never stops there run after run).
        SCOPED_TRACE("12/18 run whose script does not pay Carter");
        fs::remove_all(documents);
        fs::copy(kept, documents, fs::copy_options::recursive);
        NewProcess();
        setenv(mainjob::kRunDateVariable, "12/18/26", 1);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        mainjob::Summary next;
        const int status = mainjob::Run(installationWith({{"if set \"weekly\"", "if set \"never\""}}), &next);
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string shown = testing::internal::GetCapturedStdout();
        ASSERT_EQ(status, mainjob::kStatusOK) << shown << said;
        EXPECT_EQ(Names(next.checks), std::vector<std::string>{"Lopez, Maria"});
        EXPECT_NE(said.find("the pay run of 12/11/26 did not pay Carter, James for the period ending in that week"),
                  std::string::npos)
            << said;
    }
    // A session of 12/18 that paid one of them, then the run command with no date.
    for (const bool carterPaid : {true, false}) {
        SCOPED_TRACE(carterPaid ? "Carter paid by a session of 12/18" : "Lopez paid by a session of 12/18");
        fs::remove_all(documents);
        fs::copy(kept, documents, fs::copy_options::recursive);
        NewProcess();
        setenv(mainjob::kRunDateVariable, "12/18/26", 1);
        mainjob::SetRunClock(Day{2026, 12, 18});
        platform::ScriptedUser::Get().setFlag(carterPaid ? "weekly" : "biweekly");
        ASSERT_EQ(mainjob::RunSession({installation() + "/start-again.script", installation() + "/payrun.script"}),
                  mainjob::kStatusOK);
        mainjob::Summary next;
        const Told told = runMainJobTelling(&next);
        ASSERT_EQ(told.status, mainjob::kStatusOK) << told.shown << told.said;
        EXPECT_EQ(next.runDate, (Day{2026, 12, 18}));
        // (Carter's week of 12/11 is paid first when the session did not pay him.)
        const std::vector<std::string> paid = carterPaid ? std::vector<std::string>{"Lopez, Maria"}
                                                         : std::vector<std::string>{"Carter, James", "Carter, James"};
        EXPECT_EQ(Names(next.checks), paid);
        EXPECT_NE(told.shown.find("The run ended normally"), std::string::npos) << told.shown;
        EXPECT_EQ(waitingFiles(told.shown), 2u) << told.shown;
        EXPECT_EQ(backups(), carterPaid ? 2u : 3u);  // 12/04, (12/11) and 12/18
        if (carterPaid) continue;
        // Carter queued on 12/18, the tab goes on to Lopez, who holds her
        // deposit of 12/18: not a rewrite of it (the answer loses nothing):
        // Carter's checks have his overtime, as on 12/04, and she is not
        // paid again.
        std::string asked;
        for (const auto& alert : platform::ShownAlerts()) asked += alert.texts.front() + "\n";
        EXPECT_NE(asked.find("Lopez, Maria already has a check dated 12/18/26"), std::string::npos) << asked;
        const std::vector<RecordedCheck> carter = PostedChecks("Carter, James");
        ASSERT_EQ(carter.size(), 3u);
        for (const RecordedCheck& c : carter) EXPECT_EQ(c.gross, carter.front().gross);
        EXPECT_EQ(PostedChecks("Lopez, Maria").size(), 2u);
    }
}

// The very first run stopped once Maria Lopez's deposit was posted, before
// James Carter and Priya Shah were queued (the script stopped there): they
// are due in that week, not paid yet. The run command with no date pays them
// for 12/04 (the first run's week) and her not again; one dated 12/11 pays
// them for 12/04 first, then Carter's week of 12/11.
TEST_F(MainJob, AFirstRunThatStoppedIsFinishedForEmployeesWithoutACheck) {
    const std::string stopping = installationWith({{"if set \"weekly\"", "if set \"never\""},
                                                   {"# Priya Shah's check", "wait dialog 31999\n#"}});
    NewProcess();
    setenv(mainjob::kRunDateVariable, "12/04/26", 1);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int stopped = mainjob::Run(stopping, nullptr);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(stopped, mainjob::kStatusScript);
    const fs::path documents = home() + "/Documents";
    const fs::path kept = home() + "/kept";
    fs::copy(documents, kept, fs::copy_options::recursive);
    const struct {
        const char* date;
        std::vector<Day> carter;
    } cases[] = {{nullptr, {{2026, 12, 4}}}, {"12/11/26", {{2026, 12, 4}, {2026, 12, 11}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date ? c.date : "no date");
        fs::remove_all(documents);
        fs::copy(kept, documents, fs::copy_options::recursive);
        mainjob::Summary again;
        const Told told = runMainJobTelling(&again, c.date);
        ASSERT_EQ(told.status, mainjob::kStatusOK) << told.shown << told.said;
        EXPECT_EQ(again.runDate, (c.date ? Day{2026, 12, 11} : Day{2026, 12, 4}));
        EXPECT_EQ(told.said.find("did not pay"), std::string::npos) << told.said;
        std::vector<Day> carter, shah, lopez;
        for (const RecordedCheck& k : PostedChecks("Carter, James")) carter.push_back(k.date);
        for (const RecordedCheck& k : PostedChecks("Shah, Priya")) shah.push_back(k.date);
        for (const RecordedCheck& k : PostedChecks("Lopez, Maria")) lopez.push_back(k.date);
        EXPECT_EQ(carter, c.carter) << told.shown;
        EXPECT_EQ(shah, std::vector<Day>{(Day{2026, 12, 4})}) << told.shown;
        EXPECT_EQ(lopez, std::vector<Day>{(Day{2026, 12, 4})}) << told.shown;
    }
}

// A kill while the payroll wizard queued its first check left the queue
// file just made (no byte in it, no companion) and the wizard's note naming
// James Carter: the next start removes the half-made file and the note, and
// the run pays as usual. A queue with lines whose entries cannot be read is
// set aside under a name of its own and named; it blocks no run either.
TEST_F(MainJob, AQueueFileThatCannotBeReadNeverBlocksThePayRun) {
    mainjob::Summary first;
    ASSERT_EQ(runMainJob(&first, "12/04/26"), mainjob::kStatusOK);
    const fs::path documents = home() + "/Documents";
    const fs::path kept = home() + "/kept";
    fs::copy(documents, kept, fs::copy_options::recursive);
    const std::string company = home() + "/" + kPayrollFolder + "/Sample Company";
    const std::string employees = company + "/Employee Files ƒ";
    for (const bool withLines : {false, true}) {
        SCOPED_TRACE(withLines ? "a queue with lines" : "a queue just made");
        fs::remove_all(documents);
        fs::copy(kept, documents, fs::copy_options::recursive);
        ASSERT_FALSE(fs::exists(employees + "/Payroll Queue"));
        std::ofstream(employees + "/Payroll Queue", std::ios::binary) << (withLines ? std::string(62, '\1') : "");
        std::ofstream(company + "/.wizard-queue") << "open\nentry\tCarter, James\n";
        mainjob::Summary next;
        testing::internal::CaptureStderr();
        const int status = runMainJob(&next);
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(status, mainjob::kStatusOK) << said;
        EXPECT_EQ(Names(next.checks), std::vector<std::string>{"Carter, James"});
        EXPECT_FALSE(fs::exists(company + "/.wizard-queue"));
        EXPECT_FALSE(fs::exists(employees + "/Payroll Queue"));
        EXPECT_EQ(fs::exists(employees + "/Payroll Queue (damaged)"), withLines);
        std::string told;
        for (const auto& alert : platform::ShownAlerts()) told += alert.texts.front() + "\n";
        EXPECT_EQ(told.find("could not be taken out of the payroll queue"), std::string::npos) << told;
        if (withLines) {
            EXPECT_NE(told.find("it was set aside as \"Payroll Queue (damaged)\""), std::string::npos) << told;
        }
    }
}

// Without a check form the run can use (the company's overwritten with zeros
// in place or cut in half, or both "CheckForms ƒ" folders gone) the run of
// 12/18 names the form or the folder by its path and ends with status 1:
// a damaged form pays what needs none (Maria Lopez's deposit), James
// Carter's check waits in the queue unprinted (no paper check to void);
// without the folders nothing is started and the run says nothing was paid.
// Once the forms are back, the next run pays Carter's week.
TEST_F(MainJob, WithoutAUsableCheckFormTheRunNamesItPaysOnlyWhatNeedsNoFormAndEndsOne) {
    mainjob::Summary first, second;
    ASSERT_EQ(runMainJob(&first, "12/04/26"), mainjob::kStatusOK);
    ASSERT_EQ(runMainJob(&second, "12/11/26"), mainjob::kStatusOK);
    const fs::path documents = home() + "/Documents";
    const fs::path kept = home() + "/kept";
    fs::copy(documents, kept, fs::copy_options::recursive);
    const std::string payroll = home() + "/" + kPayrollFolder;
    const std::string forms = payroll + "/Sample Company/CheckForms ƒ";
    const std::string form = forms + "/Voucher Check";
    const std::string employees = std::string(kPayrollFolder) + "/Sample Company/Employee Files ƒ/";
    enum class Damage { kZeros, kHalf, kFoldersGone };
    const struct Case {
        Damage damage;
        const char* named;  // what the run says, after the path
        std::vector<std::string> paid;
    } cases[] = {
        {Damage::kZeros, "/Voucher Check: field 1 is blank (all of its 174 bytes are zero); no check was printed on it",
         {"Lopez, Maria"}},
        {Damage::kHalf, "/Voucher Check: it ends inside a field record (149 bytes of 174); no check was printed on it",
         {"Lopez, Maria"}},
        {Damage::kFoldersGone, " is missing, and ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        fs::remove_all(documents);
        fs::copy(kept, documents, fs::copy_options::recursive);
        const std::uintmax_t length = fs::file_size(form);
        if (c.damage == Damage::kZeros)
            std::ofstream(form, std::ios::binary | std::ios::trunc) << std::string(std::size_t(length), '\0');
        if (c.damage == Damage::kHalf) fs::resize_file(form, length / 2);
        if (c.damage == Damage::kFoldersGone) {
            fs::remove_all(forms);
            fs::remove_all(payroll + "/CheckForms ƒ");
        }
        const std::string carter = bytesOf((employees + "Carter, James.RECS").c_str());
        const std::string lopez = bytesOf((employees + "Lopez, Maria.RECS").c_str());
        mainjob::Summary next;
        const Told told = runMainJobTelling(&next, "12/18/26");
        EXPECT_EQ(told.status, mainjob::kStatusFailed) << told.said << told.shown;
        EXPECT_NE((told.said + told.shown).find(forms + c.named), std::string::npos) << told.said << told.shown;
        EXPECT_EQ(Names(next.checks), c.paid) << told.shown;
        EXPECT_EQ(bytesOf((employees + "Carter, James.RECS").c_str()), carter);
        if (c.paid.empty()) {
            EXPECT_NE(told.said.find("Nothing was paid"), std::string::npos) << told.said;
            EXPECT_EQ(bytesOf((employees + "Lopez, Maria.RECS").c_str()), lopez);
        } else {
            EXPECT_NE(told.shown.find("The run could not use 1 check form to print checks on"), std::string::npos)
                << told.shown;
        }
        // No paper check of Carter was printed: none is named to be voided.
        EXPECT_EQ((told.said + told.shown).find("not posted"), std::string::npos) << told.said << told.shown;

        // The forms back: the next run pays Carter's week.
        for (const char* folder : {"Sample Company/CheckForms ƒ", "CheckForms ƒ"}) {
            fs::remove_all(payroll + "/" + folder);
            if (fs::exists(kept / "Zeruvu Varezev" / folder))
                fs::copy(kept / "Zeruvu Varezev" / folder, payroll + "/" + folder, fs::copy_options::recursive);
        }
        mainjob::Summary mended;
        const Told after = runMainJobTelling(&mended);
        ASSERT_EQ(after.status, mainjob::kStatusOK) << after.said << after.shown;
        EXPECT_EQ(mended.runDate, (Day{2026, 12, 18}));
        std::vector<Day> carterPaid;
        for (const RecordedCheck& k : PostedChecks("Carter, James")) carterPaid.push_back(k.date);
        EXPECT_EQ(carterPaid, (std::vector<Day>{{2026, 12, 4}, {2026, 12, 11}, {2026, 12, 18}})) << after.shown;
    }
}

// A week whose only deposit is a weekly employee's: James Carter, given a
// bank account after the run of 12/04, is paid by deposit from the queue on
// 12/11, where the deposit starts the week's own direct-deposit file and asks
// for its dates; the pay-run script answers them and the run ends normally.
TEST_F(MainJob, AWeekWhoseOnlyDepositIsAWeeklyEmployeesRunsToItsEnd) {
    mainjob::Summary first;
    ASSERT_EQ(runMainJob(&first, "12/04/26"), mainjob::kStatusOK);
    const std::string steps = home() + "/carter-deposit.script";
    std::ofstream(steps) << "wait window \"Sample Company [ Employees ]\"\nclick at 85 181\npopup item 52 choose 2\n"
                            "wait dialog 11311\nclick item 16\ntype \"021000021\"\nclick item 17\n"
                            "type \"4417009999\"\nclick item 8\nclick item 1\nmenu 15001 3\nalert button 1\nmenu 15001 20\n"
                            "if alert 1059\nalert button 2\nend\n";
    NewProcess();
    setenv(mainjob::kRunDateVariable, "12/04/26", 1);
    ASSERT_EQ(mainjob::RunSession({installation() + "/start-again.script", steps}), mainjob::kStatusOK);
    mainjob::Summary next;
    const Told told = runMainJobTelling(&next, "12/11/26");
    ASSERT_EQ(told.status, mainjob::kStatusOK) << told.said << told.shown;
    ASSERT_EQ(next.checks.size(), 1u) << told.shown;
    EXPECT_EQ(next.checks[0].employee, "Carter, James");
    EXPECT_EQ(next.checks[0].checkNumber, 0) << "a direct deposit";
    EXPECT_TRUE(fs::exists(home() + "/" + kPayrollFolder +
                           "/Sample Company/Employee Files ƒ/ACH Transmit File 261211A.txt"))
        << told.shown;
}

// A session plays without the books' records of checks in memory: the main
// job and a dated session read them for the date and the frequencies due
// and let them go before the session's first step (the records held are
// counted there, in a session of each kind, on books of three runs).
TEST_F(MainJob, ASessionPlaysWithNoRecordOfTheBooksHeld) {
    mainjob::Summary summary;
    ASSERT_EQ(runMainJob(&summary, "12/04/26"), mainjob::kStatusOK);
    ASSERT_EQ(runMainJob(&summary, "12/11/26"), mainjob::kStatusOK);
    ASSERT_EQ(mainjob::BookedChecksHeld(), 0u);
    {
        mainjob::Books books;
        std::string why;
        ASSERT_TRUE(mainjob::ReadBooks(home() + "/" + kPayrollFolder, mainjob::kMainJobCompany, &books, &why,
                                       mainjob::Histories::kWhole))
            << why;
        EXPECT_EQ(mainjob::BookedChecksHeld(), 4u) << "the books hold four checks: each record is counted";
    }
    EXPECT_EQ(mainjob::BookedChecksHeld(), 0u);
    std::vector<std::size_t> held;
    NewProcess();
    setenv(mainjob::kRunDateVariable, "12/18/26", 1);
    user.then([&] { held.push_back(mainjob::BookedChecksHeld()); });
    ASSERT_EQ(mainjob::RunDatedSession({installation() + "/start-again.script", installation() + "/payrun.script"}),
              mainjob::kStatusOK);
    NewProcess();
    setenv(mainjob::kRunDateVariable, "12/25/26", 1);
    user.then([&] { held.push_back(mainjob::BookedChecksHeld()); });
    ASSERT_EQ(mainjob::Run(installation(), &summary), mainjob::kStatusOK);
    EXPECT_EQ(held, (std::vector<std::size_t>{0, 0})) << "a dated session, the main job's pay run";
    EXPECT_EQ(summary.checks.size(), 1u) << "the main job paid its week";
}

// What the main job holds of the books once read is the same for a short
// year and a long one: each employee's checks of his last week (his last
// period's among them), of the others their number and dates only. What it
// holds plans every run date as the whole pay histories do: who is due, who
// is behind, the frequencies, whether it is refused, the next run, the week
// to finish first, and which weeks hold a check.
TEST_F(MainJob, TheBooksHeldForAPlanAreTheSameForAShortYearAndALongOnePlanningAsTheWholeBooks) {
    struct Read {
        std::size_t held = 0, whole = 0, earlier = 0;
    };
    const auto readBoth = [&](const Day& firstDay, const Day& lastDay) {
        Read read;
        mainjob::Books plan, whole;
        std::string why;
        EXPECT_TRUE(mainjob::ReadBooks(home() + "/" + kPayrollFolder, mainjob::kMainJobCompany, &plan, &why)) << why;
        read.held = mainjob::BookedChecksHeld();
        EXPECT_TRUE(mainjob::ReadBooks(home() + "/" + kPayrollFolder, mainjob::kMainJobCompany, &whole, &why,
                                       mainjob::Histories::kWhole))
            << why;
        read.whole = mainjob::BookedChecksHeld() - read.held;
        for (const mainjob::BookedEmployee& e : plan.employees) read.earlier += e.earlier;
        EXPECT_EQ(mainjob::NextRunDate(plan), mainjob::NextRunDate(whole));
        EXPECT_EQ(plan.lastCheckDate(), whole.lastCheckDate());
        for (Day day = firstDay; day <= lastDay; day = mainjob::AddDays(day, 1)) {
            SCOPED_TRACE(mainjob::RunDateText(day));
            const mainjob::RunPlan a = mainjob::PlanRun(plan, day), b = mainjob::PlanRun(whole, day);
            EXPECT_EQ(a.due, b.due);
            EXPECT_EQ(a.behind, b.behind);
            EXPECT_EQ(a.frequencies, b.frequencies);
            EXPECT_EQ(a.refusal.empty(), b.refusal.empty()) << a.refusal << " / " << b.refusal;
            EXPECT_EQ(mainjob::StoppedWeek(plan, {}, day), mainjob::StoppedWeek(whole, {}, day));
            EXPECT_EQ(plan.holdCheckDated(mainjob::AddDays(day, -6), day),
                      whole.holdCheckDated(mainjob::AddDays(day, -6), day));
        }
        return read;
    };
    mainjob::Summary summary;
    ASSERT_EQ(runMainJob(&summary, "11/06/26"), mainjob::kStatusOK);
    ASSERT_EQ(runMainJob(&summary), mainjob::kStatusOK);  // 11/13
    NewProcess();
    const Read shortYear = readBoth({2026, 10, 30}, {2026, 12, 31});
    for (int week = 0; week < 5; ++week) ASSERT_EQ(runMainJob(&summary), mainjob::kStatusOK);  // to 12/18
    ASSERT_EQ(summary.runDate, (Day{2026, 12, 18}));
    NewProcess();
    const Read longYear = readBoth({2026, 10, 30}, {2027, 1, 15});
    EXPECT_EQ(shortYear.held, 3u) << "one check of each employee";
    EXPECT_EQ(longYear.held, shortYear.held);
    EXPECT_GT(longYear.whole, shortYear.whole + 6) << "five more weeks of checks in the pay histories";
    EXPECT_EQ(shortYear.held + shortYear.earlier, shortYear.whole);
    EXPECT_EQ(longYear.held + longYear.earlier, longYear.whole);
    // A run dated before the books' last week is refused naming the first
    // check of its week, which the plan does not hold: read from the whole pay
    // history.
    mainjob::Summary refused;
    const Told told = runMainJobTelling(&refused, "11/20/26");
    EXPECT_EQ(told.status, mainjob::kStatusArguments);
    EXPECT_NE(told.said.find("Carter, James already holds check "), std::string::npos) << told.said;
    EXPECT_NE(told.said.find(" of 11/20/26 (period ending 11/20/26)"), std::string::npos) << told.said;
}

TEST_F(MainJob, SessionScriptsPayABiweeklyEmployeeEveryOtherWeekByHerPayHistory) {
    // Four weekly sessions of the pay-run script on dates of their own; no
    // session writes the main job's record.
    const std::string dir = installation();
    const char* const dates[] = {"11/06/26", "11/13/26", "11/20/26", "11/27/26"};
    for (int week = 0; week < 4; ++week) {
        SCOPED_TRACE(dates[week]);
        NewProcess();
        setenv(mainjob::kRunDateVariable, dates[week], 1);
        const std::string start = dir + (week == 0 ? "/start-first.script" : "/start-again.script");
        ASSERT_EQ(mainjob::RunDatedSession({start, dir + "/payrun.script"}), mainjob::kStatusOK);
    }
    EXPECT_FALSE(fs::exists(recordPath()));
    NewProcess();
    mainjob::Books books;
    std::string why;
    ASSERT_TRUE(mainjob::ReadBooks(home() + "/" + kPayrollFolder, mainjob::kMainJobCompany, &books, &why,
                                   mainjob::Histories::kWhole))
        << why;
    std::map<std::string, std::vector<Day>> paid;
    for (const mainjob::BookedEmployee& e : books.employees)
        for (const mainjob::BookedCheck& c : e.checks) paid[e.employee].push_back(c.checkDate);
    EXPECT_EQ(paid["Lopez, Maria"], (std::vector<Day>{{2026, 11, 6}, {2026, 11, 20}}));
    EXPECT_EQ(paid["Carter, James"].size(), 4u);
    EXPECT_EQ(paid["Shah, Priya"], (std::vector<Day>{{2026, 11, 6}}));  // 31 October, in the first week
}


// A run that stops (exit 3: its script waits for a window that never comes,
// after Maria Lopez's deposit was posted and before the program quits) leaves
// the day's transmit file unfinished: the closing lines name it as
// unfinished, never as a file ready to send.
TEST_F(MainJob, ARunThatStopsAfterADepositNamesItsBankFileAsUnfinished) {
    // The installation with a pay-run script that stops before the quit.
    const fs::path stopping = home() + "/installation";
    fs::create_directories(stopping);
    for (const auto& entry : fs::directory_iterator(installation())) {
        if (entry.path().filename() == "payrun.script") {
            std::ifstream in(entry.path());
            std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::size_t quit = script.find("\nmenu 15001 20\n");
            ASSERT_NE(quit, std::string::npos);
            script.insert(quit + 1, "wait dialog 31999\n");
            std::ofstream(stopping / "payrun.script") << script;
        } else {
            fs::create_symlink(entry.path(), stopping / entry.path().filename());
        }
    }
    mainjob::Summary summary;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    NewProcess();
    setenv(mainjob::kRunDateVariable, "12/04/26", 1);
    const int status = mainjob::Run(stopping.string(), &summary);
    testing::internal::GetCapturedStderr();
    const std::string shown = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, mainjob::kStatusScript) << shown;
    ASSERT_NE(std::find_if(summary.checks.begin(), summary.checks.end(),
                           [](const RecordedCheck& c) { return c.employee == "Lopez, Maria" && c.checkNumber == 0; }),
              summary.checks.end())
        << shown;
    const std::string file = home() + "/" + kPayrollFolder + "/Sample Company/Employee Files ƒ/ACH Transmit File.txt";
    std::ifstream in(file, std::ios::binary);
    const std::string ach((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(ach.size(), 3u * 96) << "a file header, a batch header and her entry";
    EXPECT_NE(shown.find("Direct deposit:   " + file + " (unfinished: do not send it; the next start completes it)\n"),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("Waiting to send:  " + file), std::string::npos) << shown;
}

// A front end that plays the script as the headless one does and raises a
// signal once, when the program waits for input with a dialog in front.
class SignalAtDialog final : public platform::FrontEnd {
public:
    SignalAtDialog(SmallInt dialog, int sig) : dialog_(dialog), sig_(sig) {}
    bool live() const override { return false; }
    void present() override { inner().present(); }
    bool waitForInput(UInt32 ticks) override {
        if (!raised && FrontWindow() && platform::WindowResourceID(FrontWindow()) == dialog_) {
            raised = true;
            std::raise(sig_);
        }
        return inner().waitForInput(ticks);
    }
    void idle(UInt32 ticks) override { inner().idle(ticks); }
    bool pollButton() override { return inner().pollButton(); }
    bool raised = false;

private:
    static platform::FrontEnd& inner() { return platform::ScriptedUser::Get(); }
    SmallInt dialog_;
    int sig_;
};

// The week of 12/18 stopped after Maria Lopez's deposit was posted and before
// James Carter's queued check was recorded, in each way a week stops: killed
// or the disk full while the queue is recorded, SIGTERM while it prints or
// while the record dialog waits, that dialog never answered, the day's "ACH File IDs" made a folder (its
// alert, which the pay-run script answers, left unanswered); and with no fault, Carter queued and the program
// quit. The run command with no date then finishes that week (one with a
// later date finishes it first): it ends 0, everybody due is paid once, the
// queue is empty, and a check printed and not posted was named at the start
// with its number.
TEST_F(MainJob, AStoppedWeekIsFinishedByTheNextRunAndEveryPrintedCheckIsNamed) {
    mainjob::Summary summary;
    ASSERT_EQ(runMainJob(&summary, "12/04/26"), mainjob::kStatusOK);
    ASSERT_EQ(runMainJob(&summary), mainjob::kStatusOK);
    const fs::path documents = home() + "/Documents";
    const fs::path kept = home() + "/kept";
    fs::copy(documents, kept, fs::copy_options::recursive);
    const std::string employees = home() + "/" + kPayrollFolder + "/Sample Company/Employee Files ƒ";
    enum class Act { kNone, kKill, kDiskFull, kSigterm, kSigtermAtRecordDialog };
    const struct Case {
        const char* name;
        const char* journalHolds;  // the journal flushed when the child acts
        Act act;
        const char* scriptAt;      // changed in the pay-run script
        const char* scriptPut;
        bool idsFolder;
        const char* rerunDate;
        bool printed;              // a check of Carter's was printed and not posted
    } cases[] = {
        {"killed while the queue is recorded", "recording checks from the payroll queue", Act::kKill, "", "", false,
         nullptr, true},
        {"the disk full while the queue is recorded", "recording checks from the payroll queue", Act::kDiskFull, "",
         "", false, nullptr, true},
        {"SIGTERM while the queue prints", "numbering the checks printed", Act::kSigterm, "", "", false, nullptr,
         true},
        {"SIGTERM while the record dialog waits", nullptr, Act::kSigtermAtRecordDialog, "", "", false, nullptr, true},
        {"the record dialog never answered", nullptr, Act::kNone, "wait dialog 677\nclick item 1\n",
         "wait dialog 677\nwait dialog 31999\n", false, nullptr, true},
        {"\"ACH File IDs\" a folder", nullptr, Act::kNone, "if alert \"ACH File IDs\"",
         "if alert \"ACH File IDs (never answered)\"", true, nullptr, false},
        {"Carter queued and the program quit", nullptr, Act::kNone, "click at 650 108\n", "menu 15001 20\n", false,
         "12/25/26", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(documents);
        fs::copy(kept, documents, fs::copy_options::recursive);
        if (c.idsFolder) {
            fs::remove(employees + "/ACH File IDs");
            fs::create_directory(employees + "/ACH File IDs");
        }
        // (The pay-run script answers "ACH File IDs" after the deposit and at the quit.)
        std::vector<std::pair<std::string, std::string>> changes{{c.scriptAt, c.scriptPut}};
        if (c.idsFolder) changes.push_back(changes.front());
        const std::string install = *c.scriptAt ? installationWith(changes) : installation();
        std::fflush(nullptr);
        const pid_t pid = testsupport::Fork();
        if (pid == 0) {
            NewProcess();
            setenv(mainjob::kRunDateVariable, "12/18/26", 1);
            bool acted = c.journalHolds == nullptr;
            platform::durable::SetFlushObserverForTesting([&acted, &c](int fd) {
                if (acted) return;
                char target[4096] = {};
                const ssize_t n =
                    ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
                const std::string path(target, n > 0 ? std::size_t(n) : 0);
                if (path.size() < 9 || path.compare(path.size() - 9, 9, "/.journal") != 0) return;
                std::string bytes(4096, '\0');
                const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
                if (got <= 0 || bytes.substr(0, std::size_t(got)).find(c.journalHolds) == std::string::npos) return;
                acted = true;
                if (c.act == Act::kKill) std::raise(SIGKILL);
                if (c.act == Act::kSigterm) std::raise(SIGTERM);
                if (c.act == Act::kDiskFull) platform::test::FailNthWrite(1);
            });
            SignalAtDialog atRecordDialog(677, SIGTERM);
            if (c.act == Act::kSigtermAtRecordDialog) platform::SetFrontEnd(&atRecordDialog);
            const int code = mainjob::Run(install, nullptr);
            platform::SetFrontEnd(nullptr);
            if (c.act == Act::kSigtermAtRecordDialog) acted = atRecordDialog.raised;
            std::fflush(nullptr);
            ::_exit(acted ? code : 99);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (c.act == Act::kKill) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_NE(WEXITSTATUS(status), 99) << "the child never came to its stop";
        }
        // A start and a quit before the run: the quit's question about the
        // waiting queue names the check that was printed (once, kept cheap).
        if (c.printed && c.act == Act::kNone) {
            const std::string quit = home() + "/quit.script";
            std::ofstream(quit) << "wait window \"Sample Company [ Employees ]\"\nmenu 15001 20\n"
                                   "if alert 1017\nalert button 1\nend\n"
                                   "if alert 1059 \"A backup for this date already exists\"\nalert button 2\nend\n";
            NewProcess();
            setenv(mainjob::kRunDateVariable, "12/18/26", 1);
            EXPECT_EQ(mainjob::RunDatedSession({installation() + "/start-again.script", quit}), mainjob::kStatusOK);
            std::string asked;
            for (const auto& alert : platform::ShownAlerts())
                if (alert.alertID == 1017) asked += alert.texts.back() + "\n";
            EXPECT_NE(asked.find("Checks are waiting in the payroll queue.  Printed and not posted: check "),
                      std::string::npos)
                << asked;
            EXPECT_NE(asked.find(" of Carter, James.  Quit anyway?"), std::string::npos) << asked;
        }
        // Carter's check of 12/18 is not in the books (read as they are, when
        // no unfinished change waits for the start to undo it).
        {
            NewProcess();
            mainjob::Books books;
            std::string why;
            if (mainjob::ReadBooks(home() + "/" + kPayrollFolder, mainjob::kMainJobCompany, &books, &why))
                for (const mainjob::BookedEmployee& e : books.employees)
                    if (e.employee == "Carter, James") {
                        EXPECT_EQ(e.checks.back().checkDate, (Day{2026, 12, 11}));
                    }
        }

        mainjob::Summary again;
        const Told rerun = runMainJobTelling(&again, c.rerunDate);
        const std::string& shown = rerun.shown;
        ASSERT_EQ(rerun.status, mainjob::kStatusOK) << shown << rerun.said;
        EXPECT_EQ(rerun.said.find("did not pay"), std::string::npos) << rerun.said;
        EXPECT_EQ(again.runDate, (c.rerunDate ? Day{2026, 12, 25} : Day{2026, 12, 18}));
        // Everybody due paid once: Carter each week, Lopez on 12/18.
        std::map<std::string, std::vector<Day>> paid;
        for (const char* employee : {"Carter, James", "Lopez, Maria"})
            for (const RecordedCheck& c2 : PostedChecks(employee))
                if (c2.date >= Day{2026, 12, 18}) paid[employee].push_back(c2.date);
        EXPECT_EQ(paid["Lopez, Maria"], std::vector<Day>{(Day{2026, 12, 18})}) << shown;
        std::vector<Day> carter{{2026, 12, 18}};
        if (c.rerunDate) carter.push_back({2026, 12, 25});
        EXPECT_EQ(paid["Carter, James"], carter) << shown;
        for (const queueutils::QueuedCheck& q : queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1]))
            EXPECT_EQ(QueueRowCount(q.entry), 0) << Str255(q.entry.employee).utf8();
        // A check printed and not posted was named at the start, by its number.
        std::string told;
        for (const auto& alert : platform::ShownAlerts()) told += alert.texts.front() + "\n";
        const std::size_t named = told.find("Printed and not posted, waiting in the payroll queue: check ");
        EXPECT_EQ(named != std::string::npos, c.printed) << told;
        if (named != std::string::npos) {
            EXPECT_NE(told.find(" of Carter, James.  Void the paper check", named), std::string::npos) << told;
            // The number named (to be voided) is not the one his check was posted with.
            const long voided = std::atol(told.c_str() + named + std::strlen("Printed and not posted, waiting in the "
                                                                              "payroll queue: check "));
            EXPECT_GT(voided, 0) << told;
            for (const RecordedCheck& posted : PostedChecks("Carter, James")) EXPECT_NE(posted.checkNumber, voided);
        }
    }
}

// The reminders calendar made once (Activities > Reminders Calendar…,
// Create with its default reminders: the federal deposits every 15th and
// month end among them): at the next main job the deposit of 12/15 is due at
// start-up. The run closes the list, names the reminders in its summary and
// pays the week.
TEST_F(MainJob, TheRemindersDueAtStartAreNamedAndTheRunGoesOn) {
    mainjob::Summary summary;
    ASSERT_EQ(runMainJob(&summary, "12/04/26"), mainjob::kStatusOK);
    ASSERT_EQ(runMainJob(&summary), mainjob::kStatusOK);
    const std::string calendar = home() + "/calendar.script";
    std::ofstream(calendar) << "wait window \"Sample Company [ Employees ]\"\n"
                               "menu 15003 5\nwait dialog 9102\nclick item 1\nwait dialog 9100\nclick item 7\n"
                               "menu 15001 20\n"
                               "if alert 1059 \"A backup for this date already exists\"\nalert button 2\nend\n";
    NewProcess();
    unsetenv(mainjob::kRunDateVariable);
    ASSERT_EQ(mainjob::RunDatedSession({installation() + "/start-again.script", calendar}), mainjob::kStatusOK);

    mainjob::Summary next;
    const Told told = runMainJobTelling(&next);
    ASSERT_EQ(told.status, mainjob::kStatusOK) << told.shown << told.said;
    EXPECT_EQ(next.runDate, (Day{2026, 12, 18}));
    EXPECT_EQ(Names(next.checks), (std::vector<std::string>{"Carter, James", "Lopez, Maria"}));
    EXPECT_NE(told.shown.find("Reminder due:     12/15/26 "), std::string::npos) << told.shown;
}

// Every question a start and a pay run can meet is answered and named, and
// the run pays everyone it can: a damaged tax-table file (kept aside and
// replaced), a time-card file that cannot be read (named), an employee
// exchange file left by another program (left for a person), and the file
// that keeps the letters of the day's bank files made a folder (named, not
// taken for the quit's word on the bank file).
TEST_F(MainJob, EveryQuestionOfTheStartAndPayRunIsAnsweredAndNamedAndEveryoneDueIsPaid) {
    mainjob::Summary summary;
    ASSERT_EQ(runMainJob(&summary, "12/04/26"), mainjob::kStatusOK);
    const std::string folder = home() + "/" + kPayrollFolder;
    const std::string employees = folder + "/Sample Company/Employee Files \xC6\x92";
    {
        const std::string tables = folder + "/Tax Tables \xC6\x92/._Zeruvu Rivodadi.tax";
        std::string bytes = readFile(std::string(kPayrollFolder) + "/Tax Tables \xC6\x92/._Zeruvu Rivodadi.tax");
        ASSERT_GT(bytes.size(), 100u);
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0xFF);
        std::ofstream(tables, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::ofstream(folder + "/Defaults \xC6\x92/DARUEmployeeExport") << "1\r\nAnna\t\tBell\t\t1 Main\tSpringfield\tIL\t62701\r\n";
    std::ofstream(employees + "/Carter, James.Logs") << "x";
    fs::create_directory(employees + "/._Carter, James.Logs");
    fs::remove(employees + "/ACH File IDs");
    fs::remove(employees + "/._ACH File IDs");
    fs::create_directory(employees + "/ACH File IDs");

    mainjob::Summary next;
    // 12/18: James Carter's week of 12/11 first, then the week of 12/18 with
    // Maria Lopez's deposit.
    const Told told = runMainJobTelling(&next, "12/18/26");
    ASSERT_EQ(told.status, mainjob::kStatusOK) << told.shown << told.said;
    EXPECT_EQ(Names(next.checks), (std::vector<std::string>{"Carter, James", "Carter, James", "Lopez, Maria"}));
    for (const char* answered :
         {"Answered:         The tax-table file \"Zeruvu Rivodadi.tax\" in the Tax Tables \xC6\x92 folder is damaged",
          "Answered:         These employee files are damaged and cannot be read: \"Carter, James.Logs\"",
          "Answered:         Another program has left 1 employee record to import in \"DARUEmployeeExport\"",
          "Answered:         The file \"ACH File IDs\" of the \"Employee Files \xC6\x92\" folder",
          "Answered:         Your Direct Deposit file (\"ACH Transmit File"})
        EXPECT_NE(told.shown.find(answered), std::string::npos) << answered << "\n" << told.shown;
    EXPECT_NE(told.shown.find("import them now? (No)"), std::string::npos) << told.shown;
    EXPECT_TRUE(fs::exists(folder + "/Tax Tables \xC6\x92/Damaged Zeruvu Rivodadi.tax"));
    EXPECT_TRUE(fs::exists(folder + "/Defaults \xC6\x92/DARUEmployeeExport")) << "left for a person";
}

}  // namespace

// The run of 12/18 stops with James Carter's check in the payroll queue, in
// every way a run can stop: a failed disk step (the alert that names it is
// not answered by the script: exit 3), SIGTERM while the direct deposit's
// posting waits for its dates (^C is the same stop), or SIGKILL there (the
// next start undoes that posting). The next run of 12/18 pays each employee
// once: the check left in the queue and the one queued again are never both
// posted. A folder at the day's bank file name, which once stopped the run
// there, no longer does: that run pays each employee once.
TEST_F(MainJob, ARunStoppedWithACheckQueuedPaysEachEmployeeOnceWhenRunAgain) {
    mainjob::Summary summary;
    ASSERT_EQ(runMainJob(&summary, "12/04/26"), mainjob::kStatusOK);
    ASSERT_EQ(runMainJob(&summary), mainjob::kStatusOK);
    ASSERT_EQ(summary.runDate, (Day{2026, 12, 11}));
    const fs::path documents = home() + "/Documents";
    const fs::path kept = home() + "/kept";
    fs::copy(documents, kept, fs::copy_options::recursive);
    const std::string employees = home() + "/" + kPayrollFolder + "/Sample Company/Employee Files ƒ";
    const std::string planted = employees + "/ACH Transmit File 261218A.txt";

    // What the child does when the posting of Maria Lopez's deposit begins
    // (its journal is first flushed): nothing of it is written yet, and James
    // Carter is in the queue.
    enum class Way { kFolderAtTransmitFile, kFailedDiskStep, kSigterm, kSigkill };
    const struct {
        const char* name;
        Way way;
    } ways[] = {{"a folder at the transmit file's name", Way::kFolderAtTransmitFile},
                {"a failed disk step", Way::kFailedDiskStep},
                {"SIGTERM", Way::kSigterm},
                {"SIGKILL", Way::kSigkill}};
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        fs::remove_all(documents);
        fs::copy(kept, documents, fs::copy_options::recursive);
        if (w.way == Way::kFolderAtTransmitFile) fs::create_directory(planted);
        std::fflush(nullptr);
        const pid_t pid = testsupport::Fork();
        if (pid == 0) {
            NewProcess();
            setenv(mainjob::kRunDateVariable, "12/18/26", 1);
            const Way way = w.way;
            bool acted = false;
            platform::durable::SetFlushObserverForTesting([&acted, way](int fd) {
                if (acted || way == Way::kFolderAtTransmitFile) return;
                char target[4096] = {};
                const ssize_t n =
                    ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
                const std::string path(target, n > 0 ? std::size_t(n) : 0);
                const std::string tail = "/.journal";
                if (path.size() < tail.size() || path.compare(path.size() - tail.size(), tail.size(), tail) != 0)
                    return;
                std::string bytes(4096, '\0');
                const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
                if (got <= 0 || bytes.substr(0, std::size_t(got)).find("direct deposit") == std::string::npos) return;
                acted = true;
                switch (way) {
                    case Way::kFailedDiskStep: platform::test::FailNthWrite(1); break;
                    case Way::kSigterm: std::raise(SIGTERM); break;
                    case Way::kSigkill: std::raise(SIGKILL); break;
                    case Way::kFolderAtTransmitFile: break;
                }
            });
            const int code = mainjob::Run(installation(), nullptr);
            std::fflush(nullptr);
            ::_exit(acted || way == Way::kFolderAtTransmitFile ? code : 99);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (w.way == Way::kSigkill) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            // The next start undoes the posting cut short.
            const platform::journal::Recovery r =
                platform::journal::Recover(home() + "/" + kPayrollFolder + "/Sample Company");
            EXPECT_EQ(r.outcome, platform::journal::Outcome::kUndone);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_NE(WEXITSTATUS(status), 99) << "the posting of the deposit never began";
            // A folder at the bank file's name no longer stops the run: the
            // deposit goes into the day's next file.
            if (w.way == Way::kFolderAtTransmitFile) { EXPECT_EQ(WEXITSTATUS(status), mainjob::kStatusOK); }
            if (w.way == Way::kFailedDiskStep) { EXPECT_EQ(WEXITSTATUS(status), mainjob::kStatusScript); }
        }
        fs::remove_all(planted);
        const bool stopped = w.way != Way::kFolderAtTransmitFile;

        // The run again, on the same date: nothing of 12/18 was posted (after
        // a run that went to its end, the next week's run).
        mainjob::Summary again;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int rerun = runMainJob(&again, stopped ? "12/18/26" : "12/25/26");
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string shown = testing::internal::GetCapturedStdout();
        ASSERT_EQ(rerun, mainjob::kStatusOK) << shown << said;
        if (stopped) {
            EXPECT_EQ(Names(again.checks), (std::vector<std::string>{"Carter, James", "Lopez, Maria"})) << shown;
        }
        for (const char* employee : {"Carter, James", "Lopez, Maria"}) {
            SCOPED_TRACE(employee);
            std::size_t on18 = 0;
            for (const RecordedCheck& c : PostedChecks(employee)) on18 += c.date == Day{2026, 12, 18} ? 1 : 0;
            EXPECT_EQ(on18, 1u);
        }
        // Nothing is left in the queue to be paid again later.
        for (const queueutils::QueuedCheck& c : queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1]))
            EXPECT_EQ(QueueRowCount(c.entry), 0) << Str255(c.entry.employee).utf8();
    }
}


namespace {

// One bit changed in a file of the books after a run (the pay rate, the flag
// word, the name, item records of an employee file; a pay history; a
// liability register): the next run names the file and the block that does
// not match its seal, starts nothing (exit status 1) and posts nothing.
TEST_F(MainJob, OneChangedBitInAFileOfTheBooksIsNamedAndNothingIsPaid) {
    struct Sealing {
        Sealing() { platform::seal::SetEnabledForTesting(true); }
        ~Sealing() { platform::seal::UseTheSettingForTesting(); }
    } sealing;
    mainjob::Summary first;
    ASSERT_EQ(runMainJob(&first, "12/04/26"), mainjob::kStatusOK);
    // (The start sealed the starting data, which had no seals, and said so once.)
    const std::string log = readFile("Documents/Zeruvu Debug Log.txt");
    const std::size_t said = log.find(" files of the books that had no seal");
    EXPECT_NE(said, std::string::npos);
    EXPECT_EQ(log.find(" files of the books that had no seal", said + 1), std::string::npos);
    const fs::path documents = home() + "/Documents";
    const fs::path kept = home() + "/kept";
    fs::copy(documents, kept, fs::copy_options::recursive);
    const std::string company = std::string(kPayrollFolder) + "/Sample Company/";
    const std::string employees = company + "Employee Files \xC6\x92/";
    struct Case {
        std::string file;
        long offset;
        std::string named;
        std::string sealSays = " does not match the file's seal";
    };
    // One bit of Maria Lopez's stored account (4417001234 read as
    // 4417011234), in her employee file's resources.
    const std::string lopezCompanion = employees + "._Lopez, Maria";
    const std::string lopez = bytesOf(lopezCompanion.c_str());
    const std::size_t account = lopez.find("4417001234");
    ASSERT_NE(account, std::string::npos);
    platform::appledouble::Companion lopezEntries;
    ASSERT_EQ(platform::appledouble::ReadCompanion(home() + "/" + lopezCompanion, lopezEntries), noErr);
    const std::size_t inFork = account + 5 - (lopez.size() - lopezEntries.resourceFork.size());
    const std::size_t block = inFork / platform::seal::kBlockSize;
    const std::string lopezBlock =
        "block " + std::to_string(block + 1) + " (bytes " + std::to_string(block * platform::seal::kBlockSize) + "-" +
        std::to_string(std::min(lopezEntries.resourceFork.size(), (block + 1) * platform::seal::kBlockSize) - 1) + ")";
    const Case cases[] = {
        {lopezCompanion, long(account + 5),
         "the employee file \"Lopez, Maria\" cannot be read (error -36; " + lopezBlock,
         " of its resources (in \"._Lopez, Maria\") does not match their seal"},
        {employees + "Carter, James", 343, "the employee file \"Carter, James\" cannot be read (error -36; block 1 (bytes 0-511)"},
        {employees + "Carter, James", 281, "the employee file \"Carter, James\" cannot be read (error -36; block 1 (bytes 0-511)"},
        {employees + "Carter, James", 0, "the employee file \"Carter, James\" cannot be read (error -36; block 1 (bytes 0-511)"},
        {employees + "Carter, James", 806,
         "the employee file \"Carter, James\" cannot be read (error -36; block 2 (bytes 512-1023)"},
        {employees + "Carter, James", 1100,
         "the employee file \"Carter, James\" cannot be read (error -36; block 3 (bytes 1024-1535)"},
        {employees + "Carter, James.RECS", 137,
         "the pay history of \"Carter, James\" cannot be read (error -36; block 1 (bytes 0-511)"},
        {company + "Registers \xC6\x92/Federal Income Tax", 64,
         "the register \"Federal Income Tax\" cannot be read (error -36; block 1 (bytes 0-123)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " at byte " + std::to_string(c.offset));
        fs::remove_all(documents);
        fs::copy(kept, documents, fs::copy_options::recursive);
        {
            std::fstream f(home() + "/" + c.file, std::ios::in | std::ios::out | std::ios::binary);
            f.seekg(c.offset);
            char b = 0;
            ASSERT_TRUE(f.get(b));
            f.seekp(c.offset);
            f.put(char(b ^ (c.file == lopezCompanion ? 0x01 : 0x04)));
        }
        const std::string history = bytesOf((employees + "Carter, James.RECS").c_str());
        const std::string lopezHistory = bytesOf((employees + "Lopez, Maria.RECS").c_str());
        const auto bankFiles = [&] {
            std::map<std::string, std::string> files;
            for (const auto& e : fs::recursive_directory_iterator(home() + "/" + company))
                if (e.is_regular_file() && e.path().filename().string().find("ACH") != std::string::npos)
                    files[e.path().string()] = bytesOf(fs::relative(e.path(), home()).c_str());
            return files;
        };
        const std::map<std::string, std::string> banked = bankFiles();
        mainjob::Summary next;
        const Told told = runMainJobTelling(&next);
        EXPECT_EQ(told.status, mainjob::kStatusFailed) << told.said << told.shown;
        EXPECT_NE(told.said.find(c.named + c.sealSays + "). Nothing was started."), std::string::npos) << told.said;
        EXPECT_TRUE(next.checks.empty());
        EXPECT_EQ(bytesOf((employees + "Carter, James.RECS").c_str()), history);
        EXPECT_EQ(bytesOf((employees + "Lopez, Maria.RECS").c_str()), lopezHistory);
        EXPECT_EQ(bankFiles(), banked) << "no bank file written or set aside";
    }
}

// Seals switched on for one test, whatever the setting says.
struct SealsOn {
    SealsOn() { platform::seal::SetEnabledForTesting(true); }
    ~SealsOn() { platform::seal::UseTheSettingForTesting(); }
};

// One bit of the file at home-relative path flipped at offset.
void FlipBit(const std::string& path, long offset) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(offset);
    char b = 0;
    ASSERT_TRUE(f.get(b)) << path << " at " << offset;
    f.seekp(offset);
    f.put(char(b ^ 0x04));
}

// The questions and messages a session's "if alert" blocks answered, each
// its texts joined.
std::vector<std::string> AlertsAnswered() {
    std::vector<std::string> shown;
    for (const platform::ShownAlert& alert : platform::ScriptedUser::Get().questionsAnswered()) {
        std::string text;
        for (const std::string& t : alert.texts) text += (text.empty() ? "" : " ") + t;
        shown.push_back(text);
    }
    return shown;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

// A file of the books that does not match its seal is offered back at the
// start, once the login has signed in, from the newest backup that holds a
// whole copy of it (an older whole one is passed by for a newer; a newer
// whose copy is itself damaged is passed by for an older; a backup made
// since the damage holds no copy of it). Yes puts that copy
// in its place, its seal matching, and says so; No leaves every file as it
// is; with no backup that holds it whole the file is named with what to do.
// The files offered are those the start's readers (or the main job's reading
// of the books before it) found broken, and every broken file of the check
// forms and defaults folders.
TEST_F(MainJob, AFileThatDoesNotMatchItsSealIsOfferedBackFromTheNewestBackupThatHoldsItWhole) {
    const SealsOn sealing;
    mainjob::Summary run;
    ASSERT_EQ(runMainJob(&run, "12/04/26"), mainjob::kStatusOK);
    const fs::path documents = home() + "/Documents";
    const fs::path after04 = home() + "/after-12-04", after11 = home() + "/after-12-11";
    fs::copy(documents, after04, fs::copy_options::recursive);
    ASSERT_EQ(runMainJob(&run, "12/11/26"), mainjob::kStatusOK);
    fs::copy(documents, after11, fs::copy_options::recursive);
    const std::string employees = std::string(kPayrollFolder) + "/Sample Company/Employee Files \xC6\x92/";
    // The archives of the two quits.
    std::string archive11;
    for (const auto& f : fs::recursive_directory_iterator(after11 / "Payroll Backups"))
        if (f.path().filename() == kBackupArchiveName && f.path().parent_path().filename() == "12:11:26 backup")
            archive11 = "Documents/" + fs::relative(f.path(), after11).string();
    ASSERT_FALSE(archive11.empty());
    const auto keptBytes = [&](const fs::path& kept, const std::string& file) {
        std::ifstream in(kept / fs::path(file).lexically_relative("Documents"), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };

    // The start as the main job plays it on day, with the offer answered by
    // answer; then File > Backup… when backUp, and the quit.
    const std::string installed = installation();
    const auto startAnswering = [&](int answer, const Day& day, bool backUp = false, bool booksReadFirst = false) {
        std::ifstream in(installed + "/start-again.script");
        std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string offer = "if alert \"Put it back from the backup of\"\nalert button 2\n";
        const std::size_t at = script.find(offer);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos)
            script.replace(at, offer.size(),
                           "if alert \"Put it back from the backup of\"\nalert button " + std::to_string(answer) +
                               "\nend\nif alert \"were put back from their backups\"\nalert button 1\n");
        if (backUp) script += "menu 15001 18\nif alert 1045 \"ackup\"\nalert button 1\nend\n";
        script += "menu 15001 20\nif alert 1017\nalert button 1\nend\nif alert \"ACH File IDs\"\nalert button 1\nend\n"
                  "if alert \"Your Direct Deposit file (\"\nalert button 1\nend\n"
                  "if alert 1059 \"A backup for this date already exists\"\nalert button 2\nend\n"
                  "if alert 1045 \"ackup\"\nalert button 1\nend\n";
        const std::string path = home() + "/offer.script";
        std::ofstream(path) << script;
        NewProcess();
        setenv(mainjob::kRunDateVariable, mainjob::RunDateText(day).c_str(), 1);
        mainjob::SetRunClock(day);
        if (booksReadFirst) {
            // As the main job reads them before its start: what the books'
            // readers found broken is offered at the start.
            mainjob::Books books;
            std::string why;
            EXPECT_FALSE(mainjob::ReadBooks(home() + "/" + kPayrollFolder, "Sample Company", &books, &why));
        }
        const int status = mainjob::RunSession({path});
        return std::pair{status, Joined(AlertsAnswered())};
    };

    struct Case {
        const char* what;
        std::string file;
        long offset;
        bool newerCopyDamaged, noBackups;
        bool backedUpSince;  // File > Backup… on 12/12, after the damage (the offer answered No)
        bool booksReadFirst;  // the start follows a reading of the whole books (the main job's)
        int answer;  // 1 Yes, 2 No
        std::string told;
        const fs::path* putBackFrom;  // nullptr: the damaged file stays
    };
    const std::string carter = employees + "Carter, James", history = employees + "Carter, James.RECS";
    const std::string form = std::string(kPayrollFolder) + "/Sample Company/CheckForms \xC6\x92/Voucher Check";
    const std::string offered = "\"Carter, James\" does not match its seal (block 1, bytes 0-511), and nothing of it "
                                "is used.  Put it back from the backup of ";
    const Case cases[] = {
        {"an employee file, from the newest backup", carter, 343, false, false, false, false, 1,
         offered + "12/11/26?\nThese files were put back from their backups, and their seals match: \"Carter, "
                   "James\" (12/11/26).",
         &after11},
        {"a backup made since the damage holds no copy of it", carter, 343, false, false, true, false, 1,
         offered + "12/11/26?\nThese files were put back from their backups, and their seals match: \"Carter, "
                   "James\" (12/11/26).",
         &after11},
        {"the newest backup's copy damaged, from the one before", carter, 343, true, false, false, false, 1,
         offered + "12/04/26?\nThese files were put back from their backups, and their seals match: \"Carter, "
                   "James\" (12/04/26).",
         &after04},
        {"a pay history, found by a reading of the whole books (the start reads its last checks alone)", history, 137,
         false, false, false, true, 1,
         "\"Carter, James.RECS\" does not match its seal (block 1, bytes 0-511), and nothing of it is used.  Put it "
         "back from the backup of 12/11/26?\nThese files were put back from their backups, and their seals match: "
         "\"Carter, James.RECS\" (12/11/26).",
         &after11},
        {"a check form (its folder is looked through whole)", form, 600, false, false, false, false, 1,
         "\"Voucher Check\" does not match its seal (block 2, bytes 512-1023), and nothing of it is used.  Put it back "
         "from the backup of 12/11/26?\nThese files were put back from their backups, and their seals match: "
         "\"Voucher Check\" (12/11/26).",
         &after11},
        {"No", carter, 343, false, false, false, false, 2, offered + "12/11/26?", nullptr},
        {"no backup", carter, 343, false, true, false, false, 1,
         "No backup holds a whole copy of a file that does not match its seal: \"Carter, James\" (block 1, bytes "
         "0-511).  It was left as it is, and nothing of it is used: put it back with File > Restore\xE2\x80\xA6 from "
         "a copy you trust, or enter it again.",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(documents);
        fs::copy(after11, documents, fs::copy_options::recursive);
        FlipBit(home() + "/" + c.file, c.offset);
        if (c.newerCopyDamaged) {
            // Carter's copy in the archive of 12/11, found by its bytes.
            const std::string archive = bytesOf(archive11.c_str());
            const std::size_t member = archive.find(keptBytes(after11, carter));
            ASSERT_NE(member, std::string::npos);
            FlipBit(home() + "/" + archive11, long(member + 343));
        }
        if (c.noBackups) fs::remove_all(documents / "Payroll Backups");
        const std::string damaged = bytesOf(c.file.c_str()), other = bytesOf(c.file == carter ? history.c_str() : carter.c_str());
        if (c.backedUpSince) {
            const std::string backupTold = startAnswering(2, Day{2026, 12, 12}, true).second;
            EXPECT_TRUE(backupTold.find("Some files could not be copied into the backup: \"Carter, James\"") !=
                            std::string::npos ||
                        backupTold.find("The backup could not be completed.") != std::string::npos)
                << backupTold;
            bool attempted = false;  // (its folder made)
            for (const auto& f : fs::recursive_directory_iterator(documents / "Payroll Backups"))
                attempted = attempted || f.path().filename() == "12:12:26 backup";
            EXPECT_TRUE(attempted);
        }
        const auto [status, told] = startAnswering(c.answer, Day{2026, 12, 11}, false, c.booksReadFirst);
        EXPECT_EQ(status, mainjob::kStatusOK) << told;
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        mainjob::Books books;
        std::string why;
        const bool whole = mainjob::ReadBooks(home() + "/" + kPayrollFolder, "Sample Company", &books, &why);
        if (c.putBackFrom) {
            // The copy is in place and its seal matches: the books read whole.
            EXPECT_EQ(bytesOf(c.file.c_str()), keptBytes(*c.putBackFrom, c.file));
            EXPECT_TRUE(whole) << why;
        } else {
            EXPECT_EQ(bytesOf(c.file.c_str()), damaged);
            EXPECT_FALSE(whole);
            EXPECT_NE(why.find("does not match the file's seal"), std::string::npos) << why;
        }
        // The other file of the employee is untouched.
        EXPECT_EQ(bytesOf(c.file == carter ? history.c_str() : carter.c_str()), other);
    }
}

// The copy offered is the copy put back: a backup whose copy of the file
// changed between the question and the answer Yes (either fork of the
// member) is named as such, and nothing is swapped: the damaged file stays as
// it is, and no passing file is left beside it.
TEST_F(MainJob, ABackupCopyThatChangedAfterTheOfferIsNamedAndNothingIsPutBack) {
    const SealsOn sealing;
    mainjob::Summary run;
    ASSERT_EQ(runMainJob(&run, "12/04/26"), mainjob::kStatusOK);
    const fs::path documents = home() + "/Documents", kept = home() + "/kept";
    fs::copy(documents, kept, fs::copy_options::recursive);
    const std::string folder = std::string(kPayrollFolder) + "/Sample Company/Employee Files \xC6\x92/";
    const std::string carter = folder + "Carter, James";
    std::string archive;
    for (const auto& f : fs::recursive_directory_iterator(documents / "Payroll Backups"))
        if (f.path().filename() == kBackupArchiveName && f.path().parent_path().filename() == "12:04:26 backup")
            archive = "Documents/" + fs::relative(f.path(), documents).string();
    ASSERT_FALSE(archive.empty());
    // Carter's two forks, found in the archive by their bytes.
    const std::string dataFork = bytesOf(carter.c_str());
    platform::appledouble::Companion companion;
    ASSERT_EQ(platform::appledouble::ReadCompanion(home() + "/" + folder + "._Carter, James", companion), noErr);
    ASSERT_FALSE(companion.resourceFork.empty());
    const std::string resources(companion.resourceFork.begin(), companion.resourceFork.end());

    const std::string installed = installation();
    std::ifstream in(installed + "/start-again.script");
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The steps up to the login's password, and those after the offer.
    const std::string login = "type \"payclerk\"\nkey return\n";
    const std::string offer = "if alert \"Put it back from the backup of\"\nalert button 2\nend\n";
    const std::size_t signedIn = script.find(login), offered = script.find(offer);
    ASSERT_NE(signedIn, std::string::npos);
    ASSERT_NE(offered, std::string::npos);
    const std::string before = script.substr(0, signedIn + login.size());
    const std::string after = "if alert \"could not be put back\"\nalert button 1\nend\n" +
                              script.substr(offered + offer.size()) +
                              "menu 15001 20\nif alert 1017\nalert button 1\nend\nif alert \"ACH File IDs\"\n"
                              "alert button 1\nend\nif alert \"Your Direct Deposit file (\"\nalert button 1\nend\n"
                              "if alert 1059 \"A backup for this date already exists\"\nalert button 2\nend\n"
                              "if alert 1045 \"ackup\"\nalert button 1\nend\n";
    const struct {
        const char* what;
        const std::string* fork;
        std::size_t at;  // the byte of the fork changed in the archive
    } cases[] = {
        {"its data fork", &dataFork, 600},
        {"its resources", &resources, resources.size() / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(documents);
        fs::copy(kept, documents, fs::copy_options::recursive);
        FlipBit(home() + "/" + carter, 343);
        const std::string damaged = bytesOf(carter.c_str());
        const std::size_t member = bytesOf(archive.c_str()).find(*c.fork);
        ASSERT_NE(member, std::string::npos);
        NewProcess();
        setenv(mainjob::kRunDateVariable, "12/04/26", 1);
        mainjob::SetRunClock(Day{2026, 12, 4});
        platform::ScriptedUser& user = platform::ScriptedUser::Get();
        user.parse(before);
        // The question is up (its copy found whole); the backup changes, then Yes.
        std::string asked;
        user.waitAlert()
            .then([&] {
                if (const platform::ShownAlert* alert = user.lastAlert())
                    for (const std::string& t : alert->texts) asked += t;
                FlipBit(home() + "/" + archive, long(member + c.at));
            })
            .alertButton(1);
        user.parse(after);
        const int status = mainjob::RunSession({});
        const std::string told = Joined(AlertsAnswered());
        EXPECT_EQ(status, mainjob::kStatusOK) << told;
        EXPECT_NE(asked.find("\"Carter, James\" does not match its seal (block 1, bytes 0-511), and nothing of it is "
                             "used.  Put it back from the backup of 12/04/26?"),
                  std::string::npos)
            << asked;
        EXPECT_NE(told.find("These files could not be put back from their backups: \"Carter, James\" (its copy in "
                            "the backup of 12/04/26 changed since it was checked and does not match its checksum).  "
                            "They were left as they are, and nothing of them is used."),
                  std::string::npos)
            << told;
        EXPECT_EQ(told.find("were put back from their backups"), std::string::npos) << told;
        EXPECT_EQ(bytesOf(carter.c_str()), damaged);
        for (const auto& f : fs::directory_iterator(home() + "/" + folder))
            EXPECT_FALSE(IsRestoreScratchName(f.path().filename().string())) << f.path();
        EXPECT_NE(readFile("Documents/Zeruvu Debug Log.txt").find("could not be put back from the backup of 12/04/26 "
                                                                 "(its copy in the backup of 12/04/26 changed"),
                  std::string::npos);
    }
}

// The main job answers the start's offer to put back a file that does not
// match its seal: No, the books stay as they are; the closing lines name the
// file and the question, and the run starts nothing (status 1).
TEST_F(MainJob, TheMainJobAnswersTheOfferToPutBackADamagedFileAndNamesIt) {
    const SealsOn sealing;
    mainjob::Summary first;
    ASSERT_EQ(runMainJob(&first, "12/04/26"), mainjob::kStatusOK);
    const std::string carter = std::string(kPayrollFolder) + "/Sample Company/Employee Files \xC6\x92/Carter, James";
    FlipBit(home() + "/" + carter, 343);
    const std::string damaged = bytesOf(carter.c_str());
    mainjob::Summary next;
    const Told told = runMainJobTelling(&next);
    EXPECT_EQ(told.status, mainjob::kStatusFailed) << told.shown << told.said;
    EXPECT_NE(told.shown.find("Damaged:          \"Carter, James\" does not match its seal: block 1 (bytes 0-511); "
                              "a start of the program offers to put it back from a backup\n"),
              std::string::npos)
        << told.shown;
    EXPECT_NE(told.shown.find("Answered:         \"Carter, James\" does not match its seal (block 1, bytes 0-511), "
                              "and nothing of it is used.  Put it back from the backup of 12/04/26? (No)\n"),
              std::string::npos)
        << told.shown;
    EXPECT_NE(told.said.find("does not match the file's seal). Nothing was started."), std::string::npos) << told.said;
    EXPECT_TRUE(next.checks.empty());
    EXPECT_EQ(bytesOf(carter.c_str()), damaged);
}

// A waiting bank file whose deposit goes to an account the employee file no
// longer holds is not set aside when that employee file is damaged: it is
// left as it is, byte for byte, and the damage is named.
TEST_F(MainJob, AWaitingBankFileIsNotJudgedOnTheWordOfADamagedEmployeeFile) {
    const SealsOn sealing;
    mainjob::Summary first;
    ASSERT_EQ(runMainJob(&first, "12/04/26"), mainjob::kStatusOK);
    const fs::path employees = home() + "/" + kPayrollFolder + "/Sample Company/Employee Files \xC6\x92";
    std::vector<fs::path> waiting;
    for (const auto& f : fs::directory_iterator(employees))
        if (f.path().filename().string().rfind("ACH Transmit File", 0) == 0) waiting.push_back(f.path());
    ASSERT_EQ(waiting.size(), 1u);
    std::ifstream in(waiting.front(), std::ios::binary);
    const std::string bankFile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Her stored account changed by one bit, and her file's bytes no longer
    // match its seal.
    const fs::path companion = employees / "._Lopez, Maria";
    std::ifstream cin(companion, std::ios::binary);
    const std::string companionBytes((std::istreambuf_iterator<char>(cin)), std::istreambuf_iterator<char>());
    const std::size_t account = companionBytes.find("4417001234");
    ASSERT_NE(account, std::string::npos);
    FlipBit(companion.string(), long(account + 5));
    FlipBit((employees / "Lopez, Maria").string(), 343);

    mainjob::Summary next;
    const Told told = runMainJobTelling(&next);
    EXPECT_EQ(told.status, mainjob::kStatusFailed) << told.shown << told.said;
    EXPECT_NE(told.shown.find("was left as it is: the employee file \"Lopez, Maria\" is damaged (its bytes do not "
                              "match its seal: block 1, bytes 0-511)"),
              std::string::npos)
        << told.shown;
    std::ifstream again(waiting.front(), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), bankFile);
    for (const auto& f : fs::directory_iterator(employees))
        EXPECT_EQ(f.path().filename().string().find("DO NOT SEND"), std::string::npos) << f.path();
    EXPECT_TRUE(next.checks.empty());
}

}  // namespace
