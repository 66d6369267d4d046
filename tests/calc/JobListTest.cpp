// The job list: loading the 'Jobs' resources of the company file, the
// alphabetical numbering and the job menus, the look-ups, the test whether a
// job may be deleted, and saving and deleting jobs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "calc/JobCosting.h"
#include "payrun/QueueUtils.h"
#include "platform/Menus.h"
#include "platform/ScriptedUser.h"
#include "tests/calc/JobFixture.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/Packed.h"
#include "ui/Utilities.h"

namespace {

using namespace employeetest;
using platform::ScriptedUser;

using JobList = jobtest::JobFixture;
using jobtest::Job;
using jobtest::kCompany;
using jobtest::kEmployee;

TEST_F(JobList, EqualTitlesKeepListOrderAndEveryTitleIsNumbered) {
    // Case does not count, so "Alpha" and "alpha" are equal and keep their list order. The
    // alphabet runs: empty, Alpha, alpha, beta, byte 254. Read in list order, that gives the
    // numbers 4, 2, 3, 5, 1.
    PutJobs({Job("beta", 1), Job("Alpha", 2), Job("alpha", 3), Job("\xFE" "late", 4), Job("", 5)});
    JOBCOSTING_DLJOBLIST();
    const std::vector<JobListHndl> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 5u);
    EXPECT_EQ(Packed((**jobs[0]).menuNumber), 4);
    EXPECT_EQ(Packed((**jobs[1]).menuNumber), 2);
    EXPECT_EQ(Packed((**jobs[2]).menuNumber), 3);
    EXPECT_EQ(Packed((**jobs[3]).menuNumber), 5) << "a title beginning with byte 254 is numbered too";
    EXPECT_EQ(Packed((**jobs[4]).menuNumber), 1) << "an empty title comes first";
    // Three fixed items and five jobs. "beta" has number 4 and so stands at item 7, and the empty
    // title, number 1, at item 4.
    ASSERT_EQ(CountMenuItems(menu_), 8);
    EXPECT_EQ(MenuText(1), "All Jobs");
    EXPECT_EQ(MenuText(4), "");
    EXPECT_EQ(MenuText(5), "Alpha");
    EXPECT_EQ(MenuText(7), "beta");
}

TEST_F(JobList, TitlesGoIntoMenusAsText) {
    // AppendMenu reads characters such as ; ( / < and ! as commands. Passed on as it is, this
    // title would be split at the semicolon and its second part disabled, hence the checks for one
    // added item and for its being enabled.
    PutJobs({Job("Roof; (repair)/<B!x", 1)});
    JOBCOSTING_DLJOBLIST();
    ASSERT_EQ(CountMenuItems(menu_), 4);
    EXPECT_EQ(MenuText(4), "Roof; (repair)/<B!x");
    EXPECT_TRUE(IsMenuItemEnabled(menu_, 4));
}

TEST_F(JobList, IdsAreThirtyTwoBitsAndGapsDoNotHideJobs) {
    // 40000 is too big for a signed 16-bit number and 70000 for an unsigned one, so an id cut
    // short anywhere on the way would come back changed.
    PutJob(kJobsType, 128, Job("Dock", 40000));
    PutJob(kJobsType, 130, Job("Barn", 70000));
    JOBCOSTING_DLJOBLIST();
    ASSERT_EQ(Jobs().size(), 2u) << "'Jobs' 128 and 130 are both loaded";
    // The menu is alphabetical and the file is not: Barn, stored second, is item 4, and Dock is
    // item 5.
    EXPECT_EQ(JOBCOSTING_RETURNJOBFROMMENUITEM(5), 40000);
    EXPECT_EQ(JOBCOSTING_RETURNJOBFROMMENUITEM(4), 70000);
    // Item 6 is past the last job and gives 0, no job.
    EXPECT_EQ(JOBCOSTING_RETURNJOBFROMMENUITEM(6), 0);
    EXPECT_EQ(JOBCOSTING_RETURNMENUITEMFROMJOB(40000), 5);
    EXPECT_EQ(JOBCOSTING_RETURNJOBTITLEFROMID(70000).utf8(), "Barn");
    // An id that no job has gives the title "None", not an empty one.
    EXPECT_EQ(JOBCOSTING_RETURNJOBTITLEFROMID(3).utf8(), "None");
    EXPECT_EQ(JOBCOSTING_SEARCHFORJOB(Str255("DOCK")), 40000);
    // A title that is not found gives -1, which differs from the 0 of no job. The line before
    // shows that case is ignored in the search.
    EXPECT_EQ(JOBCOSTING_SEARCHFORJOB(Str255("Shed")), -1);
}

TEST_F(JobList, JobInfoLooksAtDeletedJobsFirst) {
    // The flag 1 marks the job as inactive.
    PutJobs({Job("Dock", 1, 1)});
    PutJob(kDeletedJobsType, 128, Job("Old Dock", 2));
    Str255 title, description;
    JobStatus status = JobStatus::Active;
    EXPECT_TRUE(JOBCOSTING_RETURNJOBINFO(1, title, description, status));
    EXPECT_EQ(title.utf8(), "Dock");
    EXPECT_EQ(status, JobStatus::Inactive);
    EXPECT_TRUE(JOBCOSTING_RETURNJOBINFO(2, title, description, status));
    EXPECT_EQ(status, JobStatus::Deleted);
    // The title still holds "Old Dock" from the call before, so the next check proves that a
    // failed look-up clears it.
    EXPECT_FALSE(JOBCOSTING_RETURNJOBINFO(3, title, description, status));
    EXPECT_TRUE(title.empty());
}

// ---- Deleting -------------------------------------------------------------------------

TEST_F(JobList, DeletingKeepsIdsAndRenumbersTheRest) {
    PutJobs({Job("A", 1), Job("B", 2), Job("C", 3)});
    // The delete first looks for uses of the job, and it needs an employee list and an income item
    // file to look through. These have no use in them.
    WriteEmployeeList("Master List", {});
    WriteItems(kItemIncome, {"Wages"});
    JOBCOSTING_DLJOBLIST();
    // The argument is the job's place in the list from 0, not its id or its resource id. Place 0
    // is "A".
    ASSERT_TRUE(JOBCOSTING_V14DELETEJOB(0));
    EXPECT_EQ(CountRes(kCompany, kJobsType, defaults_), 2);
    ASSERT_TRUE(Stored(kDeletedJobsType, 128));
    EXPECT_EQ(Packed(Stored(kDeletedJobsType, 128)->jobId), 1);
    // The jobs behind the deleted one move down a resource id, B from 129 to 128 and C from 130 to
    // 129, but they keep their job ids, since pay records refer to those.
    EXPECT_EQ(Packed(Stored(kJobsType, 128)->jobId), 2);
    EXPECT_EQ(Packed(Stored(kJobsType, 129)->jobId), 3);
    EXPECT_FALSE(Stored(kJobsType, 130));
}

TEST_F(JobList, AGapInTheResourcesNeverMakesADeleteHitAnotherJob) {
    PutJob(kJobsType, 128, Job("A", 1));
    PutJob(kJobsType, 130, Job("C", 3));  // 129 lost by an interrupted delete
    WriteEmployeeList("Master List", {});
    WriteItems(kItemIncome, {"Wages"});
    JOBCOSTING_DLJOBLIST();
    // C is at place 1 but in resource 130. Adding the place to 128 would give 129, which is not
    // there, so the job must be found by what it is and not by counting.
    ASSERT_TRUE(JOBCOSTING_V14DELETEJOB(1));
    EXPECT_EQ(Packed(Stored(kDeletedJobsType, 128)->jobId), 3);
    // A keeps its place at 128.
    EXPECT_EQ(Packed(Stored(kJobsType, 128)->jobId), 1);
    EXPECT_EQ(CountRes(kCompany, kJobsType, defaults_), 1);
}

TEST_F(JobList, DeletedIdsAreNeverGivenAgain) {
    PutJobs({Job("A", 1), Job("B", 2), Job("C", 3)});
    WriteEmployeeList("Master List", {});
    WriteItems(kItemIncome, {"Wages"});
    JOBCOSTING_DLJOBLIST();
    // C has the highest id. With it gone, the highest id among the living jobs is 2.
    ASSERT_TRUE(JOBCOSTING_V14DELETEJOB(2));
    JOBCOSTING_DLJOBLIST();
    JobListHndl last = Jobs().back();
    // Cleared memory leaves the new record's next link null, so it ends the chain. An id of -1
    // marks a job that was never saved, and saving gives it a real one.
    JobListHndl added = reinterpret_cast<JobListHndl>(NewHandleClear(sizeof(JobListRec)));
    (**added).title = PStr<50>("D");
    (**added).jobId = -1;
    (**last).next = added;
    ASSERT_TRUE(JOBCOSTING_V14SAVEJOBSLIST());
    ASSERT_TRUE(Stored(kJobsType, 130));
    // Counting only the living jobs would give 3 again. The deleted job's record is what pushes
    // the new id to 4.
    EXPECT_EQ(Packed(Stored(kJobsType, 130)->jobId), 4);
    EXPECT_EQ(Stored(kJobsType, 130)->title.utf8(), "D");
    EXPECT_EQ(Packed(Stored(kJobsType, 128)->jobId), 1);
    EXPECT_EQ(Stored(kJobsType, 128)->description.utf8(), "about A");
}

TEST_F(JobList, NothingToDeleteLeavesTheFileAlone) {
    PutJobs({Job("A", 1)});
    JOBCOSTING_DLJOBLIST();
    const Bytes before = *ResBytes(kCompany, kJobsType, 128, defaults_);
    // The only job is at place 0, so place 1 is past the end of the list.
    EXPECT_FALSE(JOBCOSTING_V14DELETEJOB(1)) << "the empty line below the last job";
    JobListHndl added = reinterpret_cast<JobListHndl>(NewHandleClear(sizeof(JobListRec)));
    (**added).title = PStr<50>("unsaved");
    (**added).jobId = -1;
    (**JOBCOSTING_FIRSTJOB).next = added;
    EXPECT_FALSE(JOBCOSTING_V14DELETEJOB(1)) << "a job not saved yet";
    EXPECT_EQ(CountRes(kCompany, kJobsType, defaults_), 1);
    EXPECT_EQ(CountRes(kCompany, kDeletedJobsType, defaults_), 0);
    // Both refusals must leave the stored record the same to the byte.
    EXPECT_EQ(*ResBytes(kCompany, kJobsType, 128, defaults_), before);
}

// A job in use in one place, and the reason the deletion is refused.
struct UseCase {
    // Chooses the branch in Use, and is also the name of the test case.
    const char* name;
    // The end of the alert's text, after the words "Can't delete that job ".
    const char* reason;
};

class JobInUse : public JobList, public ::testing::WithParamInterface<UseCase> {
protected:
    // Too big for 16 bits: cut short it would be 4464, and the use would be missed.
    static constexpr LongInt kJob = 70000;

    void SetUp() override {
        JobList::SetUp();
        // The job stands second, behind one that is used by the allocation alone, so its place in
        // the list is 1.
        PutJobs({Job("Other", 2), Job("Dock", kJob)});
        WriteItems(kItemIncome, {"Wages", "Bonus"});
        WriteEmployeeList("Master List", {kEmployee});
        OtherRecord income{};
        income.kind = kItemIncome;
        WriteEmployee(kEmployee, NewRecord{}, {income});
    }
    // Puts the job in one place and leaves the others without it, so each case fails for its own
    // reason. It comes after SetUp, whose files it replaces where they are in the way.
    void Use(const std::string& where) {
        IncomeOverrideRec o = JOBCOSTING_DEFAULTINCOMEOVERRIDE();
        o.jobId = kJob;
        if (where == "item") {
            std::vector<IncWithRec> items(2);
            items[0].title = PStr<32>("Wages");
            items[1].title = PStr<32>("Bonus");
            // Only "Bonus" points to the override. The alert has to name that item and not the
            // first one.
            items[1].overrideID = 200;
            ASSERT_EQ(HDelete(0, items_, kIncomeSourcesName), noErr);
            WriteItemRecords(kIncomeSourcesName, kIncomeItemsFileType, items);
            PutRes(kIncomeSourcesName, items_, kIncomeOverrideType, 200, &o, sizeof o, "IncomeOverrideHndl");
        } else if (where == "override") {
            OtherRecord income{};
            income.kind = kItemIncome;
            // The employee's own income entry points to override 129 in the employee's file, while
            // the income sources stay without the job.
            income.overrideID = 129;
            ASSERT_EQ(HDelete(0, emp_, kEmployee), noErr);
            WriteEmployee(kEmployee, NewRecord{}, {income});
            PutRes(kEmployee, kIncomeOverrideType, 129, o, "IncomeOverrideHndl");
        } else if (where == "kind 1" || where == "kind 5") {
            YTDRecord r = Row(0, SmallInt(where == "kind 1" ? 1 : 5), 50000, 40000);
            r.job = kJob;
            // A row of another kind without the job goes first, so the search has to go past the
            // first row of a check.
            WriteRecs(kEmployee, {Check{LongWord(now_), {Row(0, 2, 100), r}}});
        } else if (where == "allocation") {
            YTDRecord r = Row(0, 1, 50000, 40000);
            // A negative job is not a job id but points to an allocation: -130 stands for resource
            // 130, which lists the jobs that share the row.
            r.job = -130;
            WriteRecs(kEmployee, {Check{LongWord(now_), {r}}});
            // The job is the second of the two entries, so looking at the first alone would not
            // find it.
            const JobAssignStored entries[2] = {{2, 6000, 1, 0}, {kJob, 4000, 1, 0}};
            Handle h = NewHandle(sizeof entries);
            std::memcpy(*h, entries, sizeof entries);
            // The converter is given one 16-byte entry at a time, so each is copied out, put into
            // the file's byte order and copied back to its place.
            for (int k = 0; k < 2; ++k) {
                Handle one = NewHandle(16);
                std::memcpy(*one, *h + 16 * k, 16);
                PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(one, Str255("JobAssignHndl"));
                std::memcpy(*h + 16 * k, *one, 16);
                DisposeHandle(one);
            }
            const SmallInt ref = HOpenResFile(0, emp_, std::string(kEmployee) + ".RECS", fsRdWrPerm);
            ASSERT_GT(ref, 0);
            // From here the handle belongs to the resource file. CloseResFile releases it, so it
            // must not be disposed of here.
            AddResource(h, kJobAllocationType, 130, Str255());
            WriteResource(h);
            CloseResFile(ref);
        } else if (where == "unreadable") {
            // A pay history that exists but is no file that can be read.
            const FSSpec spec = SpecOf(std::string(kEmployee) + ".RECS");
            // A named pipe exists under the file's name but cannot be read as one. The history
            // then counts as unknown, not as empty, and the delete must be refused.
            ASSERT_EQ(::mkfifo(platform::PathOfSpec(spec).c_str(), 0600), 0);
        }
    }
};

TEST_P(JobInUse, IsNotDeleted) {
    Use(GetParam().name);
    JOBCOSTING_DLJOBLIST();
    // Makes sure that place 1 is the job in question before it is used below.
    ASSERT_EQ((**(**JOBCOSTING_FIRSTJOB).next).jobId, kJob);
    ScriptedUser& user = ScriptedUser::Get();
    // The answer is queued first, because the alert waits for it inside the delete.
    user.alertButton(1);
    EXPECT_FALSE(JOBCOSTING_V14DELETEJOB(1));
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_EQ(user.lastAlert()->texts.front(), std::string("Can't delete that job ") + GetParam().reason);
    EXPECT_EQ(CountRes(kCompany, kJobsType, defaults_), 2);
    EXPECT_EQ(CountRes(kCompany, kDeletedJobsType, defaults_), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Uses, JobInUse,
    ::testing::Values(UseCase{"item", "because it is assigned to income source \"Bonus\"."},
                      UseCase{"override", "because it is being used by employee \"Ray, Tess\"."},
                      UseCase{"kind 1", "because it is in the YTD records of employee \"Ray, Tess\"."},
                      UseCase{"kind 5", "because it is in the YTD records of employee \"Ray, Tess\"."},
                      UseCase{"allocation", "because it is in the YTD records of employee \"Ray, Tess\"."},
                      UseCase{"unreadable", "because the file \"Ray, Tess.RECS\" could not be read."}),
    [](const ::testing::TestParamInfo<UseCase>& p) {
        // googletest allows only letters, digits and underscores in these names, so "kind 1"
        // becomes "kind_1".
        std::string n = p.param.name;
        for (char& c : n)
            if (c == ' ') c = '_';
        return n;
    });

// A job charged by a check waiting in the payroll queue is in use; once the
// check has left the queue it is not.
TEST_F(JobList, AJobOfAQueuedCheckIsNotDeleted) {
    PutJobs({Job("Dock", 7)});
    WriteItems(kItemIncome, {"Wages"});
    WriteEmployeeList("Master List", {kEmployee});
    WriteEmployee(kEmployee, NewRecord{}, {});
    QueueIndexRec entry{};
    entry.employee = PStr<32>(kEmployee);
    QueueRec row{};
    row.kind = kItemIncome;
    row.amount = 50000;
    row.job = 7;
    SmallInt id = 0;
    // The employee has no pay history, so the queued row is the only use of job 7.
    ASSERT_EQ(queueutils::AppendQueueEntry(emp_, entry, {row}, nullptr, id), noErr);
    JOBCOSTING_DLJOBLIST();
    ScriptedUser& user = ScriptedUser::Get();
    user.alertButton(1);
    EXPECT_FALSE(JOBCOSTING_V14DELETEJOB(0));
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_EQ(user.lastAlert()->texts.front(),
              "Can't delete that job because it is used by a queued check of employee \"Ray, Tess\".");
    EXPECT_EQ(CountRes(kCompany, kDeletedJobsType, defaults_), 0);

    ASSERT_EQ(HDelete(0, emp_, kPayrollQueueName), noErr);
    // True means that the job is not used and may be deleted, the opposite of what the name
    // suggests.
    EXPECT_TRUE(JOBCOSTING_CHECKJOBUSED(0));
}

TEST_F(JobList, AJobUsedNowhereIsDeleted) {
    PutJobs({Job("Dock", 7)});
    WriteItems(kItemIncome, {"Wages"});
    WriteEmployeeList("Master List", {kEmployee});
    // No pay history is written at all. A missing one counts as no use, unlike one that is there
    // but cannot be read.
    WriteEmployee(kEmployee, NewRecord{}, {});
    JOBCOSTING_DLJOBLIST();
    EXPECT_TRUE(JOBCOSTING_CHECKJOBUSED(0)) << "no pay history is no use";
}

}  // namespace

namespace {

TEST_F(JobList, ConversionsLeaveEveryFileAsItIs) {
    WriteEmployee(kEmployee, NewRecord{}, {});
    // The bytes are taken before the conversions run, so any rewriting of the employee's data
    // would show.
    const Bytes data = DataForkBytes(kEmployee);
    JOBCOSTING_CONVERTEMPLOYEEFOLDER();
    JOBCOSTING_CONVERTTEMPLATEFOLDER(SmallInt(emp_));
    EXPECT_EQ(DataForkBytes(kEmployee), data);
    // "OpenDialog" and "CloseDialog" are commands to the status window. Other text, like the
    // employee's name below, is shown in its item 4.
    JOBCOSTING_UPDATECONVERTSTATUSDLOG(Str255("OpenDialog"));
    ASSERT_NE(JOBCOSTING_CONVERTSTATUSDLOG, nullptr);
    JOBCOSTING_UPDATECONVERTSTATUSDLOG(Str255("Ray, Tess"));
    EXPECT_EQ(utilities::DialogItemString(JOBCOSTING_CONVERTSTATUSDLOG, 4).utf8(), "Ray, Tess");
    JOBCOSTING_UPDATECONVERTSTATUSDLOG(Str255("CloseDialog"));
    // Closing also clears the global, so a later call cannot reach a window that is gone.
    EXPECT_EQ(JOBCOSTING_CONVERTSTATUSDLOG, nullptr);
}

}  // namespace
