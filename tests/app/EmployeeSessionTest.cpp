// A whole run of the program in which a person adds an employee on the
// Employees tab: every field typed or chosen as a person would, the employee
// saved, another employee shown and the new one chosen again, with every
// field read back from the employee's file; the employee file and the
// employee lists of the company change with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "company/DiskUtils.h"
#include "company/MultiMainDLogs.h"
#include "ledgers/ACHSupport.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/Lists.h"
#include "platform/ScriptedUser.h"
#include "storage/CarbonSupport.h"
#include "platform/Windows.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/support/Packed.h"
#include "tests/support/WindowSession.h"
#include "ui/Utilities.h"

namespace {

using namespace programrun;

constexpr SmallInt kFileMenu = 15001;
constexpr SmallInt kNewEmployeeItem = 1, kSaveItem = 3, kSaveAsItem = 4, kQuitItem = 20;
constexpr SmallInt kPhoneItem = 25, kSaveIcon = 1005, kNamingDialog = 615;
constexpr SmallInt kDirectDepositDialog = 11311;
constexpr const char* kEmployeeFolder = "Documents/Zeruvu Varezev/Sample Company/Employee Files ƒ";

class EmployeeSession : public ProgramRun {
protected:
    static std::string Text(SmallInt item) { return utilities::DialogItemString(EZDialog(), item).utf8(); }
    static SmallInt Value(SmallInt item) { return platform::DialogItemValue(EZDialog(), item); }
    // The new employee saved: another employee is shown, then the new one
    // again, whose every field reads back.
    void switchAwayAndBack(const std::vector<std::pair<SmallInt, std::string>>& typed) {
        // The file is named after the typed name, last name first, and the
        // company's full employee list names it.
        EXPECT_TRUE(exists(std::string(kEmployeeFolder) + "/Whitfield, Dana"));
        EXPECT_NE(readFile(std::string(kEmployeeFolder) + "/Master List").find("Whitfield, Dana"), std::string::npos);
        ASSERT_GE(RowOf("Whitfield, Dana"), 0);
        const SmallInt other = RowOf("Carter, James");
        ASSERT_GE(other, 0);
        clickRow(other);
        user.then([this, typed] {
            EXPECT_EQ(Text(20), "James Carter");
            clickRow(RowOf("Whitfield, Dana"));
            user.then([this, typed] {
                for (const auto& [item, text] : typed) EXPECT_EQ(Text(item), text) << "item " << item;
                EXPECT_EQ(Text(28), "dana@example.com");
                EXPECT_EQ(Text(34), "02/01/26");
                EXPECT_EQ(Text(55), "2");
                EXPECT_EQ(Text(56), "15.00");
                EXPECT_EQ(Value(42), kPayBiweekly);
                EXPECT_EQ(Text(40), "2,000.00");
                EXPECT_EQ(Text(41), "52,000.00");
                EXPECT_EQ(Value(61), 2);
                EXPECT_EQ(Value(52), 2);
                const NewRecord& rec = **TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK);
                EXPECT_EQ(Packed(rec.payRate), 2000.0);
                EXPECT_TRUE(CARBONSUPPORT_BTST(rec.flags, efDirectDeposit));
                ASSERT_NE(GLOBALVARIABLES_G_EMPLOYEEACHDATA, nullptr);
                const ACHEmployeeRec& deposit = **TypedHandle<ACHEmployeeRec>(GLOBALVARIABLES_G_EMPLOYEEACHDATA);
                EXPECT_EQ(Str255(deposit.routing).utf8(), "121000358");
                EXPECT_EQ(Str255(deposit.account).utf8(), "4417001234");
                user.menu(kFileMenu, kQuitItem);
            });
        });
    }
    // Text typed into an empty field.
    void typeInto(SmallInt item, const std::string& text) { user.clickItem(item).type(text); }
};

TEST_F(EmployeeSession, ANewEmployeeTypedSavedAndChosenAgainReadsBack) {
    FirstStart();
    const std::vector<std::pair<SmallInt, std::string>> typed = {
        {20, "Dana Whitfield"}, {21, "88 Harbor Road"}, {22, "Eugene"}, {23, "OR"}, {24, "97401"},
        {25, "(541) 555-0142"},  {26, "531-22-9087"}};
    user.menu(kFileMenu, kNewEmployeeItem);
    user.then([this, typed] {
        EXPECT_TRUE(TheTabData().untitled);
        for (const auto& [item, text] : typed) typeInto(item, text);
        // Tab from the SSN selects the e-mail address and then the date hired
        // (today's date for a new employee), which the typing replaces.
        user.key("tab").type("dana@example.com").key("tab").type("02/01/26");
        // A salary of 52,000.00 a year, paid every other week: Tab from the
        // pay rate into the annual amount selects it, Tab out of it works
        // out the pay rate and selects the federal allowances, and so on.
        user.popup(42, kPayBiweekly);
        user.clickItem(40).key("tab").type("52000").key("tab").type("2").key("tab").type("15.00");
        user.popup(61, 2);  // married
        // Paid by direct deposit into a checking account.
        user.popup(52, 2);
        user.waitDialog(kDirectDepositDialog).clickItem(16).type("121000358").clickItem(17).type("4417001234").clickItem(1);
        user.then([this, typed] {
            EXPECT_EQ(Text(40), "2,000.00");
            user.menu(kFileMenu, kSaveItem);
            user.waitAlert().alertButton(1);  // saved and added to the employee list
            user.then([this, typed] { switchAwayAndBack(typed); });
        });
    });
    ASSERT_EQ(RunPayroll(), 0);
    EXPECT_TRUE(user.finished());
}

// Every door of Save tells the person the employee file written and where:
// File > Save, Command-S and the tab's Save icon; the file holds the change.
// Save As... tells the new file and the list it joined. A save with nothing
// changed writes nothing and tells nothing.
TEST_F(EmployeeSession, EveryDoorOfSaveTellsTheEmployeeFileWritten) {
    const std::string carter = std::string(kEmployeeFolder) + "/Carter, James";
    const std::function<void(ScriptedUser&)> doors[] = {
        [](ScriptedUser& u) { u.menu(kFileMenu, kSaveItem); },
        [](ScriptedUser& u) { u.key("cmd-s"); },
        [](ScriptedUser& u) { u.clickAt(testsupport::IconPicturePoint(kSaveIcon)); },
    };
    const char* phones[] = {"(312) 555-0101", "(312) 555-0102", "(312) 555-0103"};
    FirstStart();
    std::vector<std::function<void()>> steps;
    std::size_t alerts = 0;
    std::string folder;
    steps.push_back([&] { clickRow(RowOf("Carter, James")); });
    for (std::size_t k = 0; k < std::size(doors); ++k) {
        steps.push_back([&, k] {
            SCOPED_TRACE(k);
            ASSERT_EQ(Text(20), "James Carter");
            folder = platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]);
            alerts = platform::ShownAlerts().size();
            user.clickItem(kPhoneItem).key("cmd-a").type(phones[k]);
            doors[k](user);
            user.waitAlert().alertButton(1);
        });
        steps.push_back([&, k] {
            SCOPED_TRACE(k);
            EXPECT_EQ(testsupport::AlertTextsSince(alerts),
                      std::vector<std::string>{"The employee file of Carter, James was written: \"Carter, James\" in "
                                               "the folder \"" + folder + "\"."});
            EXPECT_NE(readFile(carter).find(phones[k]), std::string::npos) << "what was told is in the file";
            EXPECT_FALSE(TheTabData().changed);
        });
    }
    steps.push_back([&] {
        // Nothing changed: Command-S writes nothing and says nothing.
        alerts = platform::ShownAlerts().size();
        user.key("cmd-s");
    });
    steps.push_back([&] {
        EXPECT_TRUE(testsupport::AlertTextsSince(alerts).empty());
        user.menu(kFileMenu, kSaveAsItem);
        user.waitDialog(kNamingDialog).type("Carter, Jim").clickItem(1);
        user.waitAlert().alertButton(1);
    });
    steps.push_back([&] {
        EXPECT_EQ(testsupport::LastAlertText(),
                  "File \"Carter, Jim\" saved in the employees folder and added to the employee list \"Master List\".");
        EXPECT_TRUE(exists(std::string(kEmployeeFolder) + "/Carter, Jim"));
        user.menu(kFileMenu, kQuitItem);
    });
    Steps(steps);
    runToEnd();
}

// A social security number typed wrong is refused when the employee is
// saved on the way to another tab: the tab stays, with what was typed, and
// the employee's file keeps what it held; not saving leaves the tab and the
// file as they were.
TEST_F(EmployeeSession, AnInvalidFieldKeepsTheTabAndLosesNothing) {
    FirstStart();
    user.then([this] {
        const SmallInt row = RowOf("Carter, James");
        ASSERT_GE(row, 0);
        clickRow(row);
        user.then([this] {
            const std::string file = std::string(kEmployeeFolder) + "/Carter, James";
            const std::string before = readFile(file);
            typeInto(26, "12");
            user.clickAt(Point{47, 46});  // the Company tab of the toolbar
            user.waitAlert().alertButton(1);  // save the changes
            user.waitAlert().alertButton(1);  // the number is refused
            user.then([this, file, before] {
                EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeEmployees);
                EXPECT_EQ(Text(26), "12") << "the click selected the number, which the typing replaced";
                EXPECT_EQ(readFile(file), before);
                user.clickAt(Point{47, 46});
                user.waitAlert().alertButton(2);  // don't save
                user.then([this, file, before] {
                    EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeCompany);
                    EXPECT_EQ(readFile(file), before);
                    user.menu(kFileMenu, kQuitItem);
                });
            });
        });
    });
    ASSERT_EQ(RunPayroll(), 0);
    EXPECT_TRUE(user.finished());
    bool refused = false;
    for (const auto& a : platform::ShownAlerts())
        for (const std::string& t : a.texts) refused |= t.find("social security number must be nine digits") != std::string::npos;
    EXPECT_TRUE(refused);
}

// The save question Cancelled when "New Employee Settings" is clicked with
// changes unsaved: the employee stays loaded and every field works as before
// the click (ZIP, telephone and the group pop-up take clicks and keys, and
// what is typed goes where it is typed).
TEST_F(EmployeeSession, CancellingTheSaveQuestionLeavesEveryFieldWorking) {
    FirstStart();
    std::string annual;
    Steps({
        [&] { clickRow(RowOf("Lopez, Maria")); },
        [&] {
            ASSERT_EQ(Text(20), "Maria Lopez");
            user.clickItem(40).type("30.00");
        },
        [&] {
            annual = Text(41);
            clickRow(0);  // "New Employee Settings"
            user.waitAlert().alertButton(3);  // Cancel
        },
        [&] {
            EXPECT_EQ(Text(20), "Maria Lopez") << "still loaded";
            for (SmallInt item : {24, 25, 30}) EXPECT_TRUE(platform::DialogItemOn(EZDialog(), item)) << "item " << item;
            ControlHandle group = nullptr;
            ASSERT_EQ(GetDialogItemAsControl(EZDialog(), 30, &group), noErr);
            EXPECT_TRUE(IsControlActive(group));
            user.clickItem(24).type("60601");
            user.clickItem(25).type("312-555-0100");
        },
        [&] {
            EXPECT_EQ(Text(24), "60601");
            EXPECT_EQ(Text(25), "312-555-0100");
            EXPECT_EQ(Text(41), annual) << "nothing typed went into the annual amount";
            user.menu(kFileMenu, kQuitItem);
            user.waitAlert().alertButton(2);  // not saved
        },
    });
    runToEnd();
}

}  // namespace
