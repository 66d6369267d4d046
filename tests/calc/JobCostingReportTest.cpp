// The job costing report written as a text file: the shares of divided
// checks, the hours that go with them, the date filter, and the fields of
// every line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calc/JobCosting.h"
#include "platform/ScriptedUser.h"
#include "reports/framework/ReportUtils.h"
#include "storage/CarbonSupport.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/TabLines.h"

namespace {

using namespace employeetest;
using platform::ScriptedUser;

constexpr const char* kEmployee = "Ray, Tess";

using testsupport::TabLines;

class JobCostingReport : public EmployeeFixture {
protected:
    void SetUp() override {
        EmployeeFixture::SetUp();
        ScriptedUser::Get().clear();
        GLOBALVARIABLES_G_SCRIPTINGON = true;
        AddJob("Dock", 1);
        AddJob("Barn", 2);
        WriteItems(kItemIncome, {"Café Wages"});
        WriteEmployeeList("Master List", {kEmployee});
        WriteEmployee(kEmployee, NewRecord{}, {});
        // 500.00 over 40 hours on 30 June, divided 60 / 40 between the jobs;
        // 100.00 on 1 July to the dock alone.
        YTDRecord divided = Row(0, ytdIncome, 50000, 40000);
        divided.job = -128;
        YTDRecord whole = Row(0, ytdIncome, 10000, 8000);
        whole.job = 1;
        WriteRecs(kEmployee, {Check{LongWord(platform::MacSeconds(2024, 6, 30)), {divided, Row(0, ytdDeduction, 700)}},
                              Check{LongWord(platform::MacSeconds(2024, 7, 1)), {whole}}});
        JobAssignHndl chain = JOBCOSTING_NEWJOBASSIGNMENT(1, 6000);
        (**chain).next = JOBCOSTING_NEWJOBASSIGNMENT(2, 4000);
        LongInt key = 0;
        JOBCOSTING_V14SAVEJOBHANDLES(key, chain, Str255(kEmployee), true, true);
        JOBCOSTING_V14DELETEJOBCOSTLIST(chain);
        ASSERT_EQ(key, -128);
        GLOBALVARIABLES_THEDATEMODE = DateFormat{};
        GLOBALVARIABLES_THEDATEMODE.mode = DateMode::Quarter;
        GLOBALVARIABLES_THEDATEMODE.year = 2024;
        GLOBALVARIABLES_THEDATEMODE.quarter = 2;
    }
    void TearDown() override {
        JOBCOSTING_KILLJOBLIST();
        ScriptedUser::Get().clear();
        EmployeeFixture::TearDown();
    }
    void AddJob(const char* title, LongInt id) {
        auto h = reinterpret_cast<JobListHndl>(NewHandleClear(sizeof(JobListRec)));
        (**h).title = PStr<50>(title);
        (**h).jobId = id;
        JobListHndl* link = &JOBCOSTING_FIRSTJOB;
        while (*link) link = &(***link).next;
        *link = h;
    }
    std::string Report(bool detail) {
        ScriptedUser& user = ScriptedUser::Get();
        user.answerSave(home() + "/jobs.txt").waitDialog(kTextProgramDialogID).key("return");
        FSSpec list{};
        list.parID = emp_;
        list.name = Str63("Master List");
        JOBCOSTING_V14JOBCOSTINGREPORT(TextFile, -3, list, detail);
        EXPECT_TRUE(user.finished());
        std::ifstream in(home() + "/jobs.txt", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(JobCostingReport, DividedCheckInTheDetailForm) {
    const auto lines = TabLines(Report(true));
    ASSERT_GE(lines.size(), 7u);
    for (const auto& l : lines) EXPECT_EQ(l.size(), 5u) << l.front();
    EXPECT_EQ(lines[0][0], "Job Costing Detail Report");
    EXPECT_EQ(lines[2], (std::vector<std::string>{"Job", "Employee", "Income Item", "Hours", "Amount"}));
    EXPECT_EQ(lines[3], (std::vector<std::string>{"Dock", kEmployee, "Caf\xC3\xA9 Wages", "24.000", "300.00"}));
    EXPECT_EQ(lines[4], (std::vector<std::string>{"Totals:", "", "", "24.000", "300.00"}))
        << "the check of 1 July lies outside the second quarter";
    EXPECT_EQ(lines[5], (std::vector<std::string>{"Barn", kEmployee, "Caf\xC3\xA9 Wages", "16.000", "200.00"}));
    EXPECT_EQ(lines[6], (std::vector<std::string>{"Totals:", "", "", "16.000", "200.00"}));
    EXPECT_EQ(lines.size(), 7u) << "no line for the income charged to no job";
}

TEST_F(JobCostingReport, SummaryFormHasFourFieldsOnEveryLine) {
    GLOBALVARIABLES_THEDATEMODE.mode = DateMode::YTD;
    const auto lines = TabLines(Report(false));
    ASSERT_EQ(lines.size(), 7u);
    for (const auto& l : lines) EXPECT_EQ(l.size(), 4u) << l.front();
    EXPECT_EQ(lines[3], (std::vector<std::string>{"Dock", "Caf\xC3\xA9 Wages", "32.000", "400.00"}));
    EXPECT_EQ(lines[5], (std::vector<std::string>{"Barn", "Caf\xC3\xA9 Wages", "16.000", "200.00"}));
}

// Each job's share is rounded on the running total of the shares, so that
// the shares of a divided line add up to its amount and hours exactly.
TEST_F(JobCostingReport, SharesAddUpToTheDividedLine) {
    AddJob("Shed", 3);
    GLOBALVARIABLES_THEDATEMODE.mode = DateMode::YTD;
    struct Case {
        LongInt amount, hours;
        std::vector<LongInt> percents;  // hundredths of a percent, jobs 1, 2, 3
        std::vector<std::string> amounts, hourTexts;  // the totals printed per job, jobs with nothing left out
    };
    const Case cases[] = {
        {50001, 1001, {5000, 5000}, {"250.01", "250.00"}, {"0.501", "0.500"}},
        {100001, 1000, {3333, 3333, 3334}, {"333.30", "333.31", "333.40"}, {"0.333", "0.334", "0.333"}},
        {1, 1, {5000, 5000}, {"0.01"}, {"0.001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        HDelete(0, emp_, std::string(kEmployee) + ".RECS");
        YTDRecord divided = Row(0, ytdIncome, c.amount, c.hours);
        divided.job = -128;
        WriteRecs(kEmployee, {Check{LongWord(platform::MacSeconds(2024, 6, 30)), {divided}}});
        JobAssignHndl chain = nullptr;
        JobAssignHndl* link = &chain;
        for (std::size_t j = 0; j < c.percents.size(); ++j) {
            *link = JOBCOSTING_NEWJOBASSIGNMENT(LongInt(j + 1), c.percents[j]);
            link = &(***link).next;
        }
        LongInt key = 0;
        JOBCOSTING_V14SAVEJOBHANDLES(key, chain, Str255(kEmployee), true, true);
        JOBCOSTING_V14DELETEJOBCOSTLIST(chain);
        ASSERT_EQ(key, -128);
        std::vector<std::string> amounts, hours;
        for (const auto& l : TabLines(Report(false)))
            if (l.size() == 4 && l[0] == "Totals:") {
                hours.push_back(l[2]);
                amounts.push_back(l[3]);
            }
        EXPECT_EQ(amounts, c.amounts);
        EXPECT_EQ(hours, c.hourTexts);
    }
}

}  // namespace
