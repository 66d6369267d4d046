// Whole runs of the program under the scripted user, for the tests of the
// start-up and of the main window: a fresh account (a scratch HOME), the
// starting data beside the program, and the script of a first start.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/NewPrefsPasswords.h"
#include "app/Program.h"
#include "app/ToolbarSupport.h"
#include "ledgers/Payments.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Lists.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/support/ScratchHome.h"
#include "ui/Utilities.h"

#ifndef PAYROLL_STARTING_DATA
#error "PAYROLL_STARTING_DATA names the starting data the build makes"
#endif

namespace programrun {

namespace fs = std::filesystem;
using platform::ScriptedUser;

inline int gEndRuns = 0;
inline void CountEndRun() { ++gEndRuns; }

inline constexpr const char* kDefaultsFile = "Documents/Zeruvu Varezev/Defaults ƒ/Pay Defaults";
inline constexpr const char* kDefaultsCompanion = "Documents/Zeruvu Varezev/Defaults ƒ/._Pay Defaults";
inline constexpr const char* kAgreementMarker = "Documents/Zeruvu Varezev/Defaults ƒ/Zeruvu Varezev Agreement";
inline constexpr const char* kTaxTableFile = "Documents/Zeruvu Varezev/Tax Tables ƒ/Zeruvu Rivodadi.tax";
inline constexpr const char* kTaxTableCompanion = "Documents/Zeruvu Varezev/Tax Tables ƒ/._Zeruvu Rivodadi.tax";

// The script of a start on an account whose payroll folder exists and whose
// agreement was accepted, up to the quit. The questions of a new year (tax
// rates, holiday dates) are put until they are answered.
// The forms program is not installed: the first start says so (a later one
// only writes it to the diagnostic log).
inline void FormsProgramMissing(ScriptedUser& user) { user.waitAlert().alertButton(1); }
// A first start on files that an earlier start already used (the missing
// forms program noted there) may say nothing of it: answered if said.
inline void FormsProgramMissingIfSaid(ScriptedUser& user) { user.parse("if alert \"support files\"\nalert button 1\nend\n"); }

// Every start shows the payment history (until the user turns it off there).
inline void ClosePaymentHistory(ScriptedUser& user) { user.waitDialog(kPaymentInquiryDialog).clickItem(kPayInqDone); }

// The start wizard's File menu and its Quit.
inline constexpr SmallInt kStartWizardFileMenu = 9099;
inline constexpr SmallInt kStartWizardQuitItem = 12;
// Every start ends on the start wizard: on to the Employees tab.
inline void LeaveStartWizard(ScriptedUser& user) { user.waitDialog(22000).clickItem(6); }

inline void OpenSampleCompany(ScriptedUser& user, bool firstTime = true, bool formsNotedBefore = false,
                              bool leaveStartWizard = true) {
    if (formsNotedBefore)
        FormsProgramMissingIfSaid(user);
    else if (firstTime)
        FormsProgramMissing(user);
    user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
    if (firstTime) user.waitAlert().alertButton(2);  // this year's tax rates: Accept
    user.waitDialog(735).type("payclerk").key("return");
    ClosePaymentHistory(user);
    user.waitDialog(19004).clickItem(2);
    if (firstTime) user.waitAlert().alertButton(1);  // this year's holiday dates: Update Now
    if (leaveStartWizard) LeaveStartWizard(user);
}

// The main job's pay run (payrun.script) pays the employees of the
// frequencies that are due; a test that plays it pays everybody.
inline void PayEveryFrequency(ScriptedUser& user) {
    for (const char* frequency : {"weekly", "biweekly", "semimonthly", "monthly"}) user.setFlag(frequency);
}

// A posted check's gross pay (incomes and the general pay lines) and net pay
// (less the deductions), in cents.
inline LongInt Gross(const setprintunit::PostedCheck& check) {
    LongInt gross = 0;
    for (const YTDRecord& row : check.rows)
        if (row.kind == ytdIncome || (row.kind == ytdGeneral && row.item >= 1 && row.item <= 5))
            gross += row.amount + row.amount2 + row.amount3;
    return gross;
}
inline LongInt Net(const setprintunit::PostedCheck& check) {
    LongInt net = Gross(check);
    for (const YTDRecord& row : check.rows)
        if (row.kind == ytdDeduction) net -= row.amount;
    return net;
}

// A local point of a window in global coordinates.
inline Point GlobalOf(WindowPtr window, Point local) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    LocalToGlobal(&local);
    SetPort(saved);
    return local;
}
// The centre of a local rectangle of a window in global coordinates.
inline Point GlobalCentre(WindowPtr window, Rect local) {
    return GlobalOf(window, Point{SmallInt((local.top + local.bottom) / 2), SmallInt((local.left + local.right) / 2)});
}
// The centre of a tab (1 to 7) of the toolbar, where a person clicks it.
inline Point ToolbarTabPoint(SmallInt tab) {
    ControlHandle tabs = nullptr;
    GetDialogItemAsControl(GLOBALVARIABLES_G_TOOLBARWINDOW, kToolbarTabsItem, &tabs);
    return GlobalCentre(GetDialogWindow(GLOBALVARIABLES_G_TOOLBARWINDOW), platform::ControlPartRect(tabs, tab));
}

// A chart of accounts (one account, "Sample Checking") left in the hand-off
// folder as the accounting program leaves it; its path.
inline std::string LeaveHandOff(const std::string& name) {
    SmallInt volume = 0;
    LongInt folder = 0;
    EXPECT_EQ(FindFolder(kOnSystemDisk, kChewableItemsFolderType, kCreateFolder, &volume, &folder), noErr);
    const std::string path = platform::PathOfDirID(folder) + "/" + name;
    {
        std::ofstream(path, std::ios::binary) << "!ACCNT\tNAME\r\n!CLASS\r\n!X\r\nACCNT\tSample Checking\tBANK\r\n";
    }
    FSSpec spec{};
    EXPECT_EQ(FSMakeFSSpec(0, folder, Str255(name.c_str()), &spec), noErr);
    FInfo info{};
    EXPECT_EQ(FSpGetFInfo(&spec, &info), noErr);
    info.fdCreator = FourCC("QB40");
    info.fdType = FourCC("TEXT");
    EXPECT_EQ(FSpSetFInfo(&spec, &info), noErr);
    return path;
}

class ProgramRun : public ScratchHome {
protected:
    // Text field n (from 1) of the open tab.
    static std::string Field(SmallInt n) {
        VOVudTextHndl field = UTILITIES_RETURNINDEXEDTEXT(TheTabData().firstText, n);
        Str255 text;
        if (field) UTILITIES_TEXTFIELDSTRING((**field).te, text, true);
        return text.utf8();
    }
    ScriptedUser& user = ScriptedUser::Get();

    void SetUp() override {
        ScratchHome::SetUp();
        gEndRuns = 0;
        unsetenv(newprefs::kDefaultPasswordVariable);
        Prepare();
    }
    void TearDown() override {
        initutils::SetEndRunHandlerForTesting(nullptr);
        ScratchHome::TearDown();
    }
    // The platform and the program's state as a new process finds them.
    void Prepare() {
        newprefs::SetFastPasswordHashingForTesting(true);
        initutils::SetEndRunHandlerForTesting(&CountEndRun);
        initutils::SetInstallationFolderForTesting(fs::path(PAYROLL_STARTING_DATA).parent_path().string());
    }
    void NewProcess() {
        platform::ResetForTesting();
        GLOBALVARIABLES_RESETALL();
        ASSERT_GT(platform::OpenApplicationResFile(PAYROLL_RESOURCE_FILE), 0);
        Prepare();
    }
    // The steps of a first start up to the open sample company: the payroll
    // folder, the agreement, the company choice, the login.
    void FirstStart(bool leaveStartWizard = true) {
        user.waitAlert().alertButton(1);  // install a new payroll folder
        user.waitDialog(kAgreementDialog).clickItem(2);
        OpenSampleCompany(user, true, false, leaveStartWizard);
    }
    // A first start that puts this year's tax rates off ("Later"), takes
    // the holiday dates and quits: the script only, for runToEnd or RunPayroll.
    void FirstStartPuttingTaxRatesOff() {
        user.waitAlert().alertButton(1);  // install a new payroll folder
        user.waitDialog(kAgreementDialog).clickItem(2);
        FormsProgramMissing(user);
        user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
        user.waitAlert().alertButton(1);  // this year's tax rates: Later
        user.waitDialog(735).type("payclerk").key("return");
        ClosePaymentHistory(user);
        user.waitDialog(19004).clickItem(2);
        user.waitAlert().alertButton(1);  // this year's holiday dates: Update Now
        LeaveStartWizard(user);
        user.menu(15001, 20);  // File > Quit
    }
    std::string bytesOf(const char* relPath) const { return readFile(relPath); }
    // Runs the program on the script loaded to its end: a script failure
    // fails the test with what the screen shows, the program must end well
    // and the script be used up.
    void runToEnd() {
        int result = -1;
        try {
            result = RunPayroll();
        } catch (const platform::ScriptFailure& failure) {
            FAIL() << failure.what() << "\n" << user.describeScreen();
        }
        ASSERT_EQ(result, 0);
        EXPECT_TRUE(user.finished());
    }

    // Plays the steps one after another: each runs once the program has
    // played what the one before it scheduled.
    void Steps(std::vector<std::function<void()>> steps, std::size_t from = 0) {
        if (from >= steps.size()) return;
        user.then([this, steps, from] {
            steps[from]();
            if (!HasFatalFailure()) Steps(steps, from + 1);
        });
    }
    // The row of the main window's list that reads text, or -1.
    static SmallInt RowOf(const std::string& text) {
        for (SmallInt row = 0; row < LRowCount(GLOBALVARIABLES_EZEMPLIST); ++row)
            if (platform::ListCellText(GLOBALVARIABLES_EZEMPLIST, Cell{row, 0}) == text) return row;
        return -1;
    }
    // A click on a row of the main window's list, as a person makes it.
    void clickRow(SmallInt row) {
        const Rect view = (*GLOBALVARIABLES_EZEMPLIST).rView;
        const SmallInt height = (*GLOBALVARIABLES_EZEMPLIST).cellSize.v;
        const Rect item = platform::DialogItemRect(EZDialog(), kMainEmployeeListItem);
        user.clickItemAt(kMainEmployeeListItem, Point{SmallInt(view.top - item.top + row * height + height / 2),
                                                      SmallInt(view.left - item.left + 8)});
    }
};

}  // namespace programrun
