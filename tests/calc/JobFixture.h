// A company file with jobs: the fixture of the job list tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calc/JobCosting.h"
#include "platform/Menus.h"
#include "platform/ScriptedUser.h"
#include "tests/company/EmployeeFixture.h"

namespace jobtest {

using namespace employeetest;

inline constexpr const char* kCompany = "Acme Co";
inline constexpr const char* kEmployee = "Ray, Tess";

// The record starts zeroed, and its description is made from its title, so Job("Barn", 2) carries
// "about Barn". A test can then tell a description that was left alone from one that was typed.
inline JobInfoRec Job(const std::string& title, LongInt id, LongInt flags = 0) {
    JobInfoRec j{};
    j.title = PStr<50>(Str255::fromBytes(title));
    j.description = PStr<200>(Str255::fromBytes("about " + title));
    j.jobId = id;
    j.flags = flags;
    return j;
}

class JobFixture : public employeetest::EmployeeFixture {
protected:
    void SetUp() override {
        employeetest::EmployeeFixture::SetUp();
        platform::ScriptedUser::Get().clear();
        TheDefaults().fileNames[kFileCompany] = PStr<33>(kCompany);
        // HCreateResFile adds an empty resource map to the file HCreate has just made. Without it
        // there would be no place for the job resources.
        ASSERT_EQ(HCreate(0, defaults_, kCompany, FourCC("DivA"), FourCC("PrCo")), noErr);
        HCreateResFile(0, defaults_, kCompany);
        menu_ = NewMenu(9413, Str255("Jobs"));
        // Three fixed items stand before the jobs, so the job numbered n in the alphabet is menu
        // item n + 3.
        for (const char* item : {"All Jobs", "No Job", "-"}) AppendMenu(menu_, Str255(item));
        JOBCOSTING_JOBREPORTPOPUP = menu_;
    }
    void TearDown() override {
        // The list and the global menu reference go before the menu is disposed of, so neither
        // outlives it.
        JOBCOSTING_KILLJOBLIST();
        JOBCOSTING_JOBREPORTPOPUP = nullptr;
        DisposeMenu(menu_);
        platform::ScriptedUser::Get().clear();
        employeetest::EmployeeFixture::TearDown();
    }

    void PutJob(ResType type, ResID id, const JobInfoRec& j) {
        PutRes(kCompany, defaults_, type, id, &j, sizeof j, "JobInfoHndl");
    }
    void PutJobs(const std::vector<JobInfoRec>& jobs) {
        // Resource ids run on without gaps in the order given. A test that needs a gap calls
        // PutJob itself.
        ResID id = kFirstJobResID;
        for (const JobInfoRec& j : jobs) PutJob(kJobsType, id++, j);
    }
    std::optional<JobInfoRec> Stored(ResType type, ResID id) {
        return ResRecord<JobInfoRec>(kCompany, type, id, "JobInfoHndl", defaults_);
    }
    std::vector<JobListHndl> Jobs() {
        std::vector<JobListHndl> out;
        // The handles still belong to the loaded list, so gather them again after each reload.
        for (JobListHndl j = JOBCOSTING_FIRSTJOB; j; j = (**j).next) out.push_back(j);
        return out;
    }
    std::string MenuText(SmallInt item) {
        Str255 s;
        GetMenuItemText(menu_, item, s);
        return s.utf8();
    }

    MenuRef menu_ = nullptr;
};

}  // namespace jobtest
