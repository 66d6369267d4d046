// The sample company with checks posted for its three employees on the given
// days, the employee list "Master List" current, and the helpers of the
// report tests: the text file's place and the scripted save dialog.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "ledgers/LiabilityRegs.h"
#include "reports/framework/ReportUtils.h"
#include "tests/payrun/SampleCompanyFixture.h"

namespace reporttest {

inline const char* const kEmployees[] = {"Carter, James", "Lopez, Maria", "Shah, Priya"};

inline LongWord Day(int y, int m, int d) { return LongWord(platform::MacSeconds(y, m, d, 1, 1, 1)); }

class PostedChecks : public payruntest::SampleCompany {
protected:
    // Posts a check for every employee on each day.
    void postChecks(std::initializer_list<LongWord> days) {
        LIABILITYREGS_DOWNLOADLIABREGS();
        defaults().fileNames[kFileEmployeeList] = PStr<33>("Master List");
        for (LongWord date : days) {
            GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = date;
            for (const char* e : kEmployees) {
                open(e);
                ASSERT_FALSE(HasFatalFailure());
                ASSERT_TRUE(SETPRINTUNIT_POSTCHECK()) << e;
            }
        }
        DISKUTILS_NEWCLOSEFILE();
        user.clear();
    }
    void TearDown() override {
        reportutils::DisposePreviewChain();
        SampleCompany::TearDown();
    }
    std::string documents() const { return home() + "/Documents/"; }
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
