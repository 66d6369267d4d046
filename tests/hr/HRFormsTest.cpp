// The HR forms of "HRForms.txt": which lines are forms, their fields, the
// list of the HR tab's section, and the hand-offs to the forms program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hr/HRForms.h"
#include "hr/HumanResources.h"
#include "platform/Launch.h"
#include "platform/ScriptedUser.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/hr/HRTab.h"
#include "tests/support/WindowSession.h"

using platform::ScriptedUser;

namespace {

// Checks how the forms index is read and how the HR tab uses it. The first test feeds text
// straight to the reader, and this helper reduces each result to its shown name so that whole
// lists can be compared. The section tests write an index file, open the tab on it and click the
// form buttons, with a launch hook in place of real program starts. What counts there is the
// number of recorded launches and the alert the user gets.
std::vector<std::string> Shown(std::string_view text) {
    std::vector<std::string> names;
    for (const hrforms::Form& f : hrforms::ReadForms(text)) names.push_back(f.shown.utf8());
    return names;
}

// A line is a form when its fourth tab-separated field starts with exactly "HR:"; lower case, a
// leading blank or a line of three fields rules it out. CR, CRLF and LF all end a line, and a CRLF
// must not yield an extra entry.
TEST(HRFormsIndex, WhichLinesAreFormsAndTheirFields) {
    const std::string a = "I9\tEmployment Eligibility\tx\tHR: Hiring\t\t\tF-1";
    const std::string b = "W4\tWithholding\tx\tHR:\t\t\tF-2";
    struct Case {
        std::string text;
        std::vector<std::string> shown;
    } cases[] = {
        {a + "\r" + b + "\r", {"Employment Eligibility", "Withholding"}},
        {a + "\r\n" + b + "\r\n", {"Employment Eligibility", "Withholding"}},
        {a + "\n" + b, {"Employment Eligibility", "Withholding"}},  // the last line without a line end
        {"X\tLower\tx\thr: Hiring\r", {}},
        {"X\tBlank\tx\t HR: Hiring\r", {}},
        {"X\tThree\tx\r", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Shown(c.text), c.shown) << c.text;
    // Counting from 0, field 1 is the shown name, cut from 60 characters to 50, and field 6 is the
    // number, here "7". Further fields do no harm.
    const std::vector<hrforms::Form> forms = hrforms::ReadForms("ID\t" + std::string(60, 'n') + "\t\tHR:\t\t\t7\t8\t9\t10\t11\t12\x03");
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0].shown.utf8(), std::string(50, 'n'));
    EXPECT_EQ(forms[0].id.utf8(), "ID");
    EXPECT_EQ(forms[0].number.utf8(), "7");
}

// Reports success without starting anything; the launch is still recorded, which is what the test
// counts.
OSStatus Started(const std::vector<std::string>&) { return noErr; }

class HRFormsSectionTest : public employeetest::EmployeeFixture {
protected:
    static constexpr const char* kEmployee = "Lee, Ana";
    ScriptedUser& user = ScriptedUser::Get();

    void SetUp() override {
        EmployeeFixture::SetUp();
        user.clear();
        // The environment belongs to the whole process, so TearDown has to remove this again.
        setenv("PAYROLL_APP_RFrt", "/usr/bin/true", 1);
        platform::SetLaunchHookForTesting(&Started);
        const std::filesystem::path folder = std::filesystem::path(home()) / "Library/Application Support/Zavurozar";
        std::filesystem::create_directories(folder);
        // Written before the tab opens, since the list is read from it. Of the three lines, the
        // one marked Tax is no HR form, and the last has neither a line end nor the fields after
        // "HR:".
        std::ofstream(folder / kHRFormsFileName, std::ios::binary)
            << "I9\tEmployment Eligibility\tx\tHR: Hiring\t\t\tF-1\r\nPAY\tPayroll\tx\tTax\r\nW4\tWithholding\tx\tHR:";
        WriteEmployee(kEmployee, Employee("Ana Lee", 20.0, kPayBiweekly, true), {});
        ASSERT_NE(hrtabtest::Open({kEmployee}, 6), nullptr);
    }
    void TearDown() override {
        hrtabtest::Close();
        platform::ResetLaunchForTesting();
        unsetenv("PAYROLL_APP_RFrt");
        EmployeeFixture::TearDown();
    }
};

TEST_F(HRFormsSectionTest, TheListAndTheHandOffs) {
    ListHandle list = HUMANRESOURCES_G_HRTABDATA.HRFormsList;
    ASSERT_NE(list, nullptr);
    // Two rows from three lines: the payroll form is left out.
    ASSERT_EQ(LRowCount(list), 2);
    Str255 cell;
    UTILITIES_GETSTRINGINLIST(list, Cell{1, 0}, cell);
    EXPECT_EQ(cell.utf8(), "Withholding");
    // A Cell gives the row first, then the column: column 0 holds the shown name and column 3 the
    // form's id.
    UTILITIES_GETSTRINGINLIST(list, Cell{0, 3}, cell);
    // The baseline for the launch checks that follow is taken after this, so launches made while
    // opening the tab do not count.
    EXPECT_EQ(cell.utf8(), "I9");
    // No form chosen: nothing is handed over.
    const std::size_t launched = platform::Launches().size();
    hrtabtest::Click(126);
    EXPECT_EQ(platform::Launches().size(), launched);
    // A form without an employee: told so.
    LSetSelect(true, Cell{0, 0}, list);
    for (SmallInt row = 0; row < LRowCount(GLOBALVARIABLES_EZEMPLIST); ++row)
        LSetSelect(false, Cell{row, 0}, GLOBALVARIABLES_EZEMPLIST);
    // Queued before the click, because the alert is answered while the click is being handled.
    user.alertButton(1);
    hrtabtest::Click(126);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(testsupport::LastAlertText(), "Please select an employee to process this form for!");
    EXPECT_EQ(platform::Launches().size(), launched);
    // The master list needs neither.
    hrtabtest::Click(127);
    // Exactly one more launch, although no employee is selected any longer.
    EXPECT_EQ(platform::Launches().size(), launched + 1);
}

}  // namespace
