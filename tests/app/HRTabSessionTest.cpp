// A session with the sample company: the HR tab's six sections shown in turn
// for one employee, each pictured in <build>/screens/hr.
#include <gtest/gtest.h>

#include <string>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "hr/HumanResources.h"
#include "platform/ScriptedUser.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/support/Screens.h"

namespace {

using namespace programrun;

class HRTabSession : public ProgramRun {};

TEST_F(HRTabSession, EachSectionForAnEmployee) {
    const std::string pictures = testsupport::ScreensFolder("hr");
    const char* names[] = {"flex", "pension", "pto", "evaluations", "loans", "forms"};
    FirstStart();
    std::vector<std::function<void()>> steps = {
        [&] { user.clickAt(ToolbarTabPoint(2)); },
        [&] { clickRow(RowOf("Carter, James")); },
    };
    for (SmallInt section = 1; section <= 6; ++section) {
        steps.push_back([&, section] { user.popup(9, section); });
        steps.push_back([&, section] {
            EXPECT_EQ(HUMANRESOURCES_G_PREVIOUSHRMODE, section);
            EXPECT_FALSE(HUMANRESOURCES_G_HRTABDATA.SettingsMode) << section;
            EXPECT_EQ(HUMANRESOURCES_G_HRTABDATA.EmployeeName, PStr<32>("Carter, James")) << section;
            user.screenshot(pictures + "/section-" + std::to_string(section) + "-" + names[section - 1] + ".png");
        });
    }
    steps.push_back([&] { user.menu(15001, 20); });
    Steps(steps);
    runToEnd();
}

}  // namespace
