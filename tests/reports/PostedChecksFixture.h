// The sample company with checks posted for its three employees on the given
// days, the employee list "Master List" current, and the helpers of the
// report tests: the text file's place and the scripted save dialog.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "calc/JobCosting.h"
#include "items/V11VEAssistant.h"
#include "ledgers/LiabilityRegs.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "reports/framework/ReportUtils.h"
#include "tests/payrun/SampleCompanyFixture.h"

namespace reporttest {

inline const char* const kEmployees[] = {"Carter, James", "Lopez, Maria", "Shah, Priya"};

inline LongWord Day(int y, int m, int d) { return LongWord(platform::MacSeconds(y, m, d, 1, 1, 1)); }

// The master record of an employee file of the company.
inline NewRecord MasterRecord(const char* employee) {
    NewRecord rec{};
    SmallInt ref = 0;
    LongInt count = sizeof rec;
    EXPECT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255(employee), fsRdPerm, &ref), noErr);
    EXPECT_EQ(PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord")), noErr);
    FSClose(ref);
    return rec;
}
inline bool Is1099Recipient(const char* employee) { return (MasterRecord(employee).flags >> ef1099Recipient) & 1; }

class PostedChecks : public payruntest::SampleCompany {
protected:
    // Posts a check for every employee on each day.
    void postChecks(std::initializer_list<LongWord> days) {
        for (LongWord date : days) {
            postRun(date, date, false);
            ASSERT_FALSE(HasFatalFailure());
        }
    }
    // Posts a check for every employee dated checkDate for the pay period
    // ending periodEnd, the run dating its checks by the period end when
    // byPeriodEnd.
    void postRun(LongWord checkDate, LongWord periodEnd, bool byPeriodEnd) {
        LIABILITYREGS_DOWNLOADLIABREGS();
        defaults().fileNames[kFileEmployeeList] = PStr<33>("Master List");
        GLOBALVARIABLES_TODAYSDATE = checkDate;
        GLOBALVARIABLES_TODAYSDATE2 = periodEnd;
        GLOBALVARIABLES_USEPP = byPeriodEnd;
        for (const char* e : kEmployees) {
            open(e);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(SETPRINTUNIT_POSTCHECK()) << e;
        }
        GLOBALVARIABLES_USEPP = false;
        DISKUTILS_NEWCLOSEFILE();
        user.clear();
    }
    void TearDown() override {
        reportutils::DisposePreviewChain();
        SampleCompany::TearDown();
    }
    std::string documents() const { return home() + "/Documents/"; }
    // Picks position (from 1) of the pop-up menu that a press on item opens.
    void choose(DialogItemIndex item, SmallInt position) {
        user.pressItemChoosing(item, position);
    }
    // Makes the company's income items these, with these type words (0 when not given).
    void writeIncomes(const std::vector<Str255>& titles, const std::vector<LongInt>& typeWords = {}) {
        const LongInt folder = GLOBALVARIABLES_ALTVREFS[18];
        const Str255 file(defaults().fileNames[kFileIncomeItems]);
        HCreate(0, folder, file, FourCC("DivA"), FourCC("DivI"));
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, folder, file, fsRdWrPerm, &ref), noErr);
        ASSERT_EQ(SetEOF(ref, 0), noErr);
        for (std::size_t i = 0; i < titles.size(); ++i) {
            IncWithRec item{};
            item.title = PStr<32>(titles[i]);
            item.typeWord = i < typeWords.size() ? typeWords[i] : 0;
            LongInt count = sizeof item;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &item, Str255("IncWithRec")), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }
    // Puts jobs (id and title) at the head of the job list; the test kills the list.
    static void addJobs(std::initializer_list<std::pair<LongInt, const char*>> jobs) {
        for (const auto& [id, title] : jobs) {
            JobListHndl job = reinterpret_cast<JobListHndl>(NewHandleClear(sizeof(JobListRec)));
            (**job).title = PStr<50>(title);
            (**job).jobId = id;
            (**job).next = JOBCOSTING_FIRSTJOB;
            JOBCOSTING_FIRSTJOB = job;
        }
    }
    // Scripts the save dialog and the text program's question for a text report.
    void saveAs(const std::string& name) {
        user.answerSave(documents() + name).waitDialog(kTextProgramDialogID).key("return");
    }
};

// The sample company with a check of March and one of April 2026 for every
// employee; list is the "Master List".
class SpringChecks : public PostedChecks {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        postChecks({Day(2026, 3, 13), Day(2026, 4, 10)});
        if (HasFatalFailure()) return;
        list.parID = GLOBALVARIABLES_ALTVREFS[1];
        list.name = Str63("Master List");
    }
    FSSpec list{};
};

}  // namespace reporttest
