// The script runner's pay run ("run payroll") on the sample company: every
// employee of the list is paid without a window, each check posted once, and
// the payroll queue is gone afterwards; a queue left from before is replaced
// only when the script says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "payrun/QueueUtils.h"
#include "payrun/V17Wizard.h"
#include "platform/Files.h"
#include "tests/payrun/WizardFixture.h"
#include "tests/support/Packed.h"

namespace {

class WizardScripting : public payruntest::WizardRun {
protected:
    void SetUp() override {
        WizardRun::SetUp();
        if (HasFatalFailure()) return;
        GLOBALVARIABLES_G_SCRIPTINGON = true;
        GLOBALVARIABLES_G_SCRIPTINGPRINTCHECKS = false;
    }
};

TEST_F(WizardScripting, EveryEmployeeIsPaidOnceWithoutAWindow) {
    GLOBALVARIABLES_G_SCRIPTINGOVERWRITE = true;
    // No dialog or alert is shown: the scripted user has no answer for one.
    EXPECT_TRUE(V17WIZARD_V17PROCESSPAYROLLSCRIPTING());
    EXPECT_TRUE(user.finished());
    for (const char* name : payruntest::kWizardEmployees) EXPECT_EQ(history(name).size(), 1u) << name;
    EXPECT_FALSE(queueExists());
}

// A queue of one check left from before: kept and paid as it stands, or
// replaced by a check for every employee.
TEST_F(WizardScripting, AQueueLeftFromBeforeIsReplacedOnlyWhenAsked) {
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        emptyHistories();
        queueChecks(std::vector<const char*>{"Shah, Priya"});
        GLOBALVARIABLES_G_SCRIPTINGOVERWRITE = overwrite;
        EXPECT_TRUE(V17WIZARD_V17PROCESSPAYROLLSCRIPTING());
        EXPECT_EQ(history("Shah, Priya").size(), 1u);
        EXPECT_EQ(history("Lopez, Maria").size(), overwrite ? 1u : 0u);
        EXPECT_FALSE(queueExists());
    }
}

}  // namespace
