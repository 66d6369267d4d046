// The Reports tab showing the HR forms: "Process Form…" with no form chosen
// says why nothing is processed.
#include <gtest/gtest.h>

#include <string>

#include "tests/reports/ReportsTabFixture.h"

namespace {

class ReportsTabHRForms : public reportstab::ReportsTab {};

TEST_F(ReportsTabHRForms, ProcessFormWithNoFormChosenSaysWhy) {
    SetControlValue(control(59), 4);  // Show: HR Forms
    P7REPORTS_HANDLEREPORTSDIALOG(59, EventRecord{});
    user.clear();
    user.alertButton(1);
    P7REPORTS_HANDLEREPORTSDIALOG(65, EventRecord{});  // Process Form…
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    const platform::ShownAlert* shown = user.lastAlert();
    ASSERT_NE(shown, nullptr);
    ASSERT_FALSE(shown->texts.empty());
    EXPECT_EQ(shown->texts.front(), "Please select a form in the list to process!");
}

}  // namespace
