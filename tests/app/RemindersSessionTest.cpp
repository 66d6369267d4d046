// A session with the sample company: a reminder set on today's date in the
// reminders calendar is listed by the due check of the next start.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/ProgramRunFixture.h"
#include "tests/app/ReminderSessionSteps.h"

namespace {

using namespace programrun;

class RemindersSession : public ProgramRun {};

TEST_F(RemindersSession, AReminderSetForTodayIsShownAtTheNextStart) {
    FirstStart();
    std::vector<SessionStep> steps = ReminderForTodaySteps(user, "File the deposit");
    steps.push_back([this] { user.menu(15001, 20); });
    Steps(steps);
    runToEnd();

    // The next start lists it once the company is open.
    NewProcess();
    std::string row;
    Steps(NextStartDueSteps(user, row));
    runToEnd();
    EXPECT_EQ(row, "12/12/26\tFile the deposit");
}

}  // namespace
