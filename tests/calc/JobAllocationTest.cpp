// Job-cost allocation of a check line: the job key of a stored line, the
// 'Jbcs' resources of divided allocations, and the hours share of a job.
#include <gtest/gtest.h>

#include <vector>

#include "calc/JobCosting.h"
#include "tests/company/EmployeeFixture.h"

namespace {

using namespace employeetest;

constexpr const char* kEmployee = "Ray, Tess";
const char* const kRecs = "Ray, Tess.RECS";
const char* const kQueue = "Payroll Queue";

struct Share {
    LongInt job, share, flags;
};

JobAssignHndl Chain(const std::vector<Share>& shares) {
    JobAssignHndl head = nullptr;
    JobAssignHndl* link = &head;
    for (const Share& s : shares) {
        *link = JOBCOSTING_NEWJOBASSIGNMENT(s.job, s.share, s.flags);
        link = &(***link).next;
    }
    return head;
}

std::vector<Share> Shares(JobAssignHndl chain) {
    std::vector<Share> out;
    for (JobAssignHndl e = chain; e; e = (**e).next) out.push_back({(**e).jobId, (**e).share, (**e).shareFlags});
    return out;
}

class JobAllocation : public EmployeeFixture {
protected:
    void SetUp() override {
        EmployeeFixture::SetUp();
        WriteRecs(kEmployee, {});
        ASSERT_EQ(HCreate(0, emp_, kQueue, kEmployeeFileCreator, FourCC("PrQu")), noErr);
        HCreateResFile(0, emp_, kQueue);
    }
    void TearDown() override {
        JOBCOSTING_V14DELETEJOBCOSTLIST(chain_);
        EmployeeFixture::TearDown();
    }
    JobAssignHndl chain_ = nullptr;
};

TEST_F(JobAllocation, OneEntryIsKeptAsTheJobItself) {
    chain_ = Chain({{7, 4000, kShareIsPercent}});
    LongInt key = 0;
    JOBCOSTING_V14SAVEJOBHANDLES(key, chain_, Str255(kEmployee), true, true);
    EXPECT_EQ(key, 7);
    EXPECT_EQ(CountRes(kRecs, kJobAllocationType), 0);
    JOBCOSTING_V14DELETEJOBCOSTLIST(chain_);
    JOBCOSTING_V14LOADJOBHANDLES(key, 50000, chain_, Str255(kEmployee), true);
    const std::vector<Share> loaded = Shares(chain_);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].job, 7);
    EXPECT_EQ(loaded[0].share, 50000);
    EXPECT_EQ(loaded[0].flags, 0);
}

TEST_F(JobAllocation, TwoEntriesGoIntoTheNamedFileOnly) {
    chain_ = Chain({{7, 6000, kShareIsPercent}, {40000, 4000, kShareIsPercent}});
    LongInt key = 0;
    JOBCOSTING_V14SAVEJOBHANDLES(key, chain_, Str255(kQueue), true, true);
    ASSERT_LT(key, 0);
    EXPECT_EQ(CountRes(kQueue, kJobAllocationType), 1);
    EXPECT_EQ(CountRes(kRecs, kJobAllocationType), 0);
    JOBCOSTING_V14DELETEJOBCOSTLIST(chain_);
    JOBCOSTING_V14LOADJOBHANDLES(key, 50000, chain_, Str255(kQueue), true);
    const std::vector<Share> loaded = Shares(chain_);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1].job, 40000);
    EXPECT_EQ(loaded[1].share, 4000);
    EXPECT_EQ(loaded[1].flags, kShareIsPercent);
    JOBCOSTING_V14DELETEJOBCOSTLIST(chain_);
    JOBCOSTING_V14LOADJOBHANDLES(key, 50000, chain_, Str255(kEmployee), true);
    EXPECT_EQ(chain_, nullptr) << "a key of the queue names nothing in the pay history";
}

TEST_F(JobAllocation, SavingAgainReplacesTheEarlierResource) {
    chain_ = Chain({{7, 6000, kShareIsPercent}, {8, 4000, kShareIsPercent}});
    LongInt key = 0;
    for (int k = 0; k < 3; ++k) JOBCOSTING_V14SAVEJOBHANDLES(key, chain_, Str255(kEmployee), false, true);
    ASSERT_LT(key, 0);
    EXPECT_EQ(CountRes(kRecs, kJobAllocationType), 1);
    // Down to one job: the resource goes and the key is the job.
    JOBCOSTING_V14DELETEJOBCOSTLIST((**chain_).next);
    JOBCOSTING_V14SAVEJOBHANDLES(key, chain_, Str255(kEmployee), false, true);
    EXPECT_EQ(key, 7);
    EXPECT_EQ(CountRes(kRecs, kJobAllocationType), 0);
}

TEST_F(JobAllocation, AFileThatCannotBeOpenedGivesNoKey) {
    chain_ = Chain({{7, 6000, kShareIsPercent}, {8, 4000, kShareIsPercent}});
    LongInt key = -5;
    JOBCOSTING_V14SAVEJOBHANDLES(key, chain_, Str255("Nobody"), true, true);
    EXPECT_EQ(key, 0);
    EXPECT_FALSE(FileExists("Nobody.RECS"));
}

TEST_F(JobAllocation, HoursShare) {
    struct Case {
        LongInt amount, hours;
        Share entry;
        LongInt expected;
    };
    const Case cases[] = {
        {40000, 40000, {1, 2500, kShareIsPercent}, 10000},   // 25.00 % of 40 hours
        {40000, 40000, {1, 10000, 0}, 10000},                // 100.00 of 400.00
        {50000, 0, {1, 6000, kShareIsPercent}, 0},           // no hours
        {0, 8000, {1, 5000, 0}, 0},                          // an amount share of no amount
        {100000, 400000, {1, 10000, kShareIsPercent}, 400000},  // 400 hours, exact
        {300, 1000, {1, 100, 0}, 333},                       // rounded to the thousandth
        {300, 1000, {1, 150, 0}, 500},
    };
    for (const Case& c : cases) {
        JobAssignHndl e = JOBCOSTING_NEWJOBASSIGNMENT(c.entry.job, c.entry.share, c.entry.flags);
        YTDRecord line = Row(0, ytdIncome, c.amount, c.hours);
        EXPECT_EQ(JOBCOSTING_V14FIGUREHOURSFROMAMOUNT(e, line), c.expected) << c.amount << " " << c.hours;
        JOBCOSTING_V14DELETEJOBCOSTLIST(e);
    }
}

TEST_F(JobAllocation, ADamagedResourceLoadsItsWholeEntries) {
    const JobAssignStored e{9, 2500, 1, 0};
    std::vector<uint8_t> bytes(16 + 7, 0);
    Handle one = NewHandle(16);
    std::memcpy(*one, &e, 16);
    PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(one, Str255("JobAssignHndl"));
    std::memcpy(bytes.data(), *one, 16);
    DisposeHandle(one);
    PutRes(kRecs, emp_, kJobAllocationType, 140, bytes.data(), Size(bytes.size()), "");
    JOBCOSTING_V14LOADJOBHANDLES(-140, 1000, chain_, Str255(kEmployee), true);
    const std::vector<Share> loaded = Shares(chain_);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].job, 9);
    JOBCOSTING_V14DELETEJOBCOSTLIST(chain_);
    JOBCOSTING_V14LOADJOBHANDLES(-141, 1000, chain_, Str255(kEmployee), true);
    EXPECT_EQ(chain_, nullptr) << "a missing resource is no allocation";
}

}  // namespace
