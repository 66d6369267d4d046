// The flexible-plan section of the HR tab: an employee saved without a set-up
// gets the next free link and his link record; Update gives everyone the
// company's items without touching balances; the close-out asks first and
// clears before a date unless told otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "benefits/FlexPlan.h"
#include "hr/HumanResources.h"
#include "platform/ScriptedUser.h"
#include "tests/benefits/FlexFixture.h"
#include "tests/hr/HRTab.h"
#include "tests/support/Screens.h"

using platform::ScriptedUser;

namespace {

// Exercises the flexible-plan section with two employees, one linked to the plan as number 1 and
// the other without a set-up. The tests choose a row or set a popup, run the section's command and
// compare three places: the tab's global data, the settings in each employee's file and the list
// of linked files. Edits stay in the tab's data until a save or command writes them, so several
// tests look at both sides. Alerts and dialogs are scripted before the command that shows them.
class FlexSectionTest : public employeetest::FlexFixture {
protected:
    static constexpr const char* kOther = "Other, Ann";
    ScriptedUser& user = ScriptedUser::Get();

    void SetUp() override {
        FlexFixture::SetUp();
        user.clear();
        WriteEmployee(kOther, Employee("Ann Other", 20.0, kPayBiweekly, true), {});
        // Linked before the tab opens, so the section finds kEmployee with link 1 and the next
        // free link is 2.
        ASSERT_EQ(FLEXPLAN_ADDFLEXLINK(Str255(kEmployee), 1), noErr);
        ASSERT_NE(hrtabtest::Open({kEmployee, kOther}, 1), nullptr);
    }
    void TearDown() override {
        hrtabtest::Close();
        FlexFixture::TearDown();
    }
    // Moves the selection and lets the tab react as it would to a click. Rows 2 and 0 are the ones
    // deselected, so row 3 must not already be selected when another row is chosen. Row 0 stands
    // for the company settings and row 3 for kOther.
    static void Choose(SmallInt row) {
        LSetSelect(false, Cell{2, 0}, GLOBALVARIABLES_EZEMPLIST);
        LSetSelect(false, Cell{0, 0}, GLOBALVARIABLES_EZEMPLIST);
        LSetSelect(true, Cell{row, 0}, GLOBALVARIABLES_EZEMPLIST);
        ASSERT_TRUE(HUMANRESOURCES_V14HANDLEHREMPLOYEESWITCH());
    }
    // Setting a control does not by itself tell the section anything; the handler has to be called
    // afterwards to take the value over.
    static void Pick(SmallInt item, SmallInt value) {
        SetControlValue(EZControl(item), value);
        hrtab::HandleFlexItem(item);
    }
    // Sorted, so that comparisons do not depend on the order of the links in the file.
    static std::vector<std::string> Linked() {
        std::vector<std::string> names;
        for (const Str255& n : flexplan::LinkedFiles()) names.emplace_back(n.bytes());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(FlexSectionTest, SavingAnEmployeeWithoutASetUpGivesHimTheNextLink) {
    EXPECT_EQ(HUMANRESOURCES_G_HRTABDATA.FlexBalances[0], 10000);
    Choose(3);
    // -1 marks an employee who has no set-up yet; the save below turns it into a balance of 0.
    EXPECT_EQ(HUMANRESOURCES_G_HRTABDATA.FlexBalances[0], -1);
    // Choosing what the popup already shows changes nothing.
    Pick(19, EZControlValue(19));
    EXPECT_FALSE(TheTabData().changed);
    // Popup values run three ahead of the item numbers: 4 is stored as item 1 here, and 5 as item
    // 2 in the update test.
    Pick(19, 4);
    EXPECT_TRUE(TheTabData().changed);
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.alertButton(1);  // the set-up written, told
    HUMANRESOURCES_HANDLEHUMANRESOURCESICONCOMMAND(2106);
    EXPECT_TRUE(user.finished());
    ASSERT_NE(user.lastAlert(), nullptr);
    // rfind with position 0 matches at the start alone, so this tests the beginning of the message
    // and leaves its ending open.
    EXPECT_EQ(user.lastAlert()->texts.front().rfind("The flexible plan set-up of " + std::string(kOther) + " was written: ", 0),
              0u)
        << user.lastAlert()->texts.front();
    EXPECT_FALSE(TheTabData().changed);
    const FlexConfigRec saved = settings(kOther);
    // Link 1 is taken by kEmployee, whose own number must not move.
    EXPECT_EQ(saved.linkId, 2);
    EXPECT_EQ(saved.contributionItem[0], 1);
    EXPECT_EQ(saved.balance[0], 0);
    EXPECT_EQ(Linked(), (std::vector<std::string>{kEmployee, kOther}));
    EXPECT_EQ(settings(kEmployee).linkId, 1);
}

TEST_F(FlexSectionTest, UpdateGivesEveryoneTheCompanyItemsAndKeepsBalances) {
    Choose(0);
    EXPECT_TRUE(HUMANRESOURCES_G_HRTABDATA.SettingsMode);
    Pick(21, 5);
    // The second run must give the same result as the first: no new link numbers, no doubled links
    // and an untouched balance of 10000.
    for (int run = 0; run < 2; ++run) {
        user.alertButton(1);
        HUMANRESOURCES_HANDLEHUMANRESOURCESICONCOMMAND(2101);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(settings(kEmployee).linkId, 1);
        EXPECT_EQ(settings(kEmployee).balance[0], 10000);
        EXPECT_EQ(settings(kEmployee).contributionItem[1], 2);
        // kOther had no link before the first run; the update gives him number 2 along with the
        // items.
        EXPECT_EQ(settings(kOther).linkId, 2);
        EXPECT_EQ(settings(kOther).contributionItem[1], 2);
        EXPECT_EQ(Linked(), (std::vector<std::string>{kEmployee, kOther}));
    }
}

TEST_F(FlexSectionTest, ClearFileAsksAndClearsBeforeADate) {
    FLEXPLAN_PUTINOPENING(1);
    addEntries({{1001, 1, employeetest::Day(2023, 12, 31), 5000, 1, 1, 0, "December contribution"},
                {1002, 1, employeetest::Day(2024, 1, 1), 3000, 1, 1, 0, "January contribution"}});
    // Counted after the two contributions are added, so it includes them.
    const std::size_t before = entries().size();
    // Button 2 declines, and no entry may be lost.
    user.alertButton(2);
    HUMANRESOURCES_HANDLEHUMANRESOURCESICONCOMMAND(2102);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(entries().size(), before);
    // Button 1 goes on to a dialog in which a cut-off date is typed and accepted.
    user.alertButton(1).waitDialog(9584).clickItem(5).type("01/01/24").clickItem(1);
    HUMANRESOURCES_HANDLEHUMANRESOURCESICONCOMMAND(2102);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    // The cut-off day itself is kept: with 01/01/24, the entry of December 31 goes and the one of
    // January 1 stays.
    ASSERT_EQ(entries().size(), before - 1);
    EXPECT_EQ(entries().back().description, "January contribution");
    // The balance in the employee's file follows the entries: with December's 5000 gone, it is
    // January's 3000.
    EXPECT_EQ(settings(kEmployee).balance[0], 3000);
}

}  // namespace

namespace {

TEST_F(FlexSectionTest, TheOtherAccountsReachTheFileAtTheNextSave) {
    // Queued first, because the handler below runs the dialog to its end before it returns. Popup
    // value 1 means no item, and 4 gives item 1 for the account at index 2.
    user.waitDialog(15450)
        .expectItemValue(12, 1)
        .popup(12, 4)
        .screenshot(testsupport::ScreensFolder("hr") + "/flex-other-accounts.png")
        .clickItem(1);
    hrtab::HandleFlexItem(25);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(HUMANRESOURCES_G_HRTABDATA.FlexDeductionItems[2], 1);
    EXPECT_TRUE(TheTabData().changed);
    // Accepting the dialog changes the tab's data alone; the file still has no item until the
    // save.
    EXPECT_EQ(settings(kEmployee).contributionItem[2], kFlexNoItem);
    HUMANRESOURCES_HANDLEHUMANRESOURCESSAVECOMMAND();
    EXPECT_EQ(settings(kEmployee).contributionItem[2], 1);
    EXPECT_EQ(settings(kEmployee).balance[0], 10000);
    // Cancel changes nothing.
    user.waitDialog(15450).popup(13, 5).clickItem(2);
    hrtab::HandleFlexItem(25);
    // Popup 13 belongs to index 3, which keeps its empty value because button 2 drops the choice.
    EXPECT_EQ(HUMANRESOURCES_G_HRTABDATA.FlexDeductionItems[3], kFlexNoItem);
}

}  // namespace
