// The automation script runner: it runs only with its preference on after a
// full-access login, checks every line and argument before it carries out
// any, stops at the first line that cannot be carried out, and quits through
// the normal shutdown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/NewPrefsPasswords.h"
#include "app/Scripting.h"
#include "company/MultiMainDLogsLogin.h"
#include "company/DiskUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Platform.h"
#include "platform/ScriptedUser.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/app/DefaultsHome.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/ScratchHome.h"

namespace {

namespace fs = std::filesystem;
using newprefs::PasswordRole;
using platform::ScriptedUser;

// Both paths are relative to the test's home folder; code that goes to the file system directly
// has to put home() in front.
constexpr const char* kScriptPath = "Desktop/payroll auto script.txt";
constexpr const char* kLogPath = ".local/state/log/Payroll Test Log";
// A marker for the payroll date that no script here sets, so finding it afterwards shows that no
// "set payroll date" line was carried out.
constexpr LongWord kUntouched = 12345;

// Gives each test a home with three passwords, the runner's preference on and a marked payroll
// date. A test signs in first and then calls run(), since what the runner does depends on who
// signed in last.
class ScriptRunner : public DefaultsHome {
protected:
    void SetUp() override {
        DefaultsHome::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be looked for here before going on.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(MAINLOOPS_LOADSUPPLPREFS());
        // With this bit cleared GetP7Password asks for a password, which signIn() answers; the
        // passwords-off case sets it again.
        TheDefaults().prefFlags &= ~(1 << pfNoPassword);
        ASSERT_TRUE(newprefs::SetPassword(PasswordRole::FullAccess, "boss"));
        ASSERT_TRUE(newprefs::SetPassword(PasswordRole::Restricted, "clerk"));
        ASSERT_TRUE(newprefs::SetPassword(PasswordRole::TimeCard, "clock"));
        GLOBALVARIABLES_TODAYSDATE = kUntouched;
        // Set after the preferences have been loaded, so that a loaded value cannot replace it.
        GLOBALVARIABLES_G_V10PREFFLAGS |= 1 << kScriptRunnerPrefBit;
    }
    // The steps are queued first because GetP7Password does not return until the dialog has been
    // answered. The typed password alone decides the role that is signed in.
    void signIn(const char* typed) {
        user.waitDialog(kLoginDialog).type(typed).key("return");
        ASSERT_TRUE(GetP7Password());
        ASSERT_TRUE(user.finished());
    }
    // Puts the script in place and lets the runner look for it once. The scripting flag must be
    // off again afterwards, whether the script ran, was refused or stopped halfway.
    void run(const std::string& script) {
        writeFile(kScriptPath, script);
        SCRIPTING_CHECKSCRIPTING();
        EXPECT_FALSE(GLOBALVARIABLES_G_SCRIPTINGON);
    }
    // A log that was never written reads as empty, so comparing with "" also covers the missing
    // file.
    std::string log() const { return exists(kLogPath) ? readFile(kLogPath) : std::string(); }
};

TEST_F(ScriptRunner, RunsNothingWithoutThePreferenceOrAFullAccessLogin) {
    struct Case {
        const char* what;
        bool preference;
        bool passwordsOff;
        const char* typed;
    };
    const Case cases[] = {
        {"preference off", false, false, "boss"},
        {"restricted user", true, false, "clerk"},
        {"time-card user", true, false, "clock"},
        {"passwords off: nobody signed in", true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigns the whole word instead of adding a bit, so the bit set by SetUp or by an earlier
        // case is gone when the preference should be off.
        GLOBALVARIABLES_G_V10PREFFLAGS = c.preference ? 1 << kScriptRunnerPrefBit : 0;
        if (c.passwordsOff) {
            TheDefaults().prefFlags |= 1 << pfNoPassword;
            // No steps are queued here: with passwords off the call has to succeed without a
            // dialog, and nobody is signed in.
            ASSERT_TRUE(GetP7Password());
        } else {
            signIn(c.typed);
        }
        // Both lines are valid and would leave a trace, a changed date and a quit request, if the
        // runner took the script.
        run("set payroll date 01/02/26\rquit\r");
        EXPECT_EQ(GLOBALVARIABLES_TODAYSDATE, kUntouched);
        EXPECT_FALSE(scripting::QuitRequested());
        EXPECT_FALSE(GLOBALVARIABLES_DONEFLAG);
        EXPECT_EQ(log(), "");
        TheDefaults().prefFlags &= ~(1 << pfNoPassword);
    }
}

TEST_F(ScriptRunner, ABadLineOrArgumentRunsNothingOfTheScript) {
    struct Case {
        const char* line;
        const char* message;
    };
    // The dates fail for different reasons: 13/45/99 has no such month, 02/30/26 no such day, and
    // the range ends before it starts. An empty line between others counts as an unrecognized
    // command and is not skipped.
    const Case cases[] = {
        {"clear records 13/45/99", "Invalid value on line 2.  Your script will not be run."},
        {"clear records yesterday", "Invalid value on line 2.  Your script will not be run."},
        {"set report Quarter 7", "Invalid value on line 2.  Your script will not be run."},
        {"set report month 13", "Invalid value on line 2.  Your script will not be run."},
        {"set report year 1800", "Invalid value on line 2.  Your script will not be run."},
        {"open company \"::x\"", "Invalid value on line 2.  Your script will not be run."},
        {"open company ..", "Invalid value on line 2.  Your script will not be run."},
        {"set payroll date 02/30/26", "Invalid value on line 2.  Your script will not be run."},
        {"set report range 03/01/26 01/01/26", "Invalid value on line 2.  Your script will not be run."},
        {"set payroll print mode maybe", "Invalid value on line 2.  Your script will not be run."},
        {"set report period weekly", "Invalid value on line 2.  Your script will not be run."},
        {"make coffee", "Unrecognized command on line 2.  Your script will not be run."},
        {"", "Unrecognized command on line 2.  Your script will not be run."},
    };
    signIn("boss");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case compares the whole log, so a message left by the case before must not be
        // there.
        fs::remove(home() + "/" + kLogPath);
        run(std::string("set payroll date 01/02/26\r") + c.line + "\rdelete script\rquit\r");
        EXPECT_EQ(GLOBALVARIABLES_TODAYSDATE, kUntouched);
        EXPECT_FALSE(scripting::QuitRequested());
        EXPECT_TRUE(exists(kScriptPath));
        EXPECT_EQ(log(), std::string(c.message) + "\r");
    }
}

TEST_F(ScriptRunner, TheFirstLineThatFailsEndsTheRun) {
    signIn("boss");
    // Every line here passes the check; the first fails only when it is carried out, as there is
    // no such company. The lines after it must then leave the date alone and request no quit.
    run("open company Nowhere\rclear records all\rset payroll date 01/02/26\rquit\r");
    EXPECT_EQ(GLOBALVARIABLES_TODAYSDATE, kUntouched);
    EXPECT_FALSE(scripting::QuitRequested());
    EXPECT_FALSE(GLOBALVARIABLES_DONEFLAG);
    EXPECT_EQ(log(), "Line 1 could not be carried out.  The rest of your script was not run.\r");
}

TEST_F(ScriptRunner, AGoodScriptSetsThePeriodDeletesItselfAndQuitsNormally) {
    signIn("boss");
    // Mixes what the runner has to accept: lines ended by either return or newline, a quoted
    // keyword, capitals, and a last line with extra words and no line end.
    run("LogState on\r\"set\" payroll date 01/02/26\nset report period quarter\rset report year 99\r"
        "set report Quarter 3\rset payroll overwrite mode false\rdelete script\rquit now please");
    EXPECT_EQ(GLOBALVARIABLES_TODAYSDATE, platform::MacSeconds(2026, 1, 2));
    // The one date line sets the pay period's end as well as today's date.
    EXPECT_EQ(GLOBALVARIABLES_PAYPERIODENDING, platform::MacSeconds(2026, 1, 2));
    EXPECT_EQ(GLOBALVARIABLES_THEDATEMODE.mode, DateMode::Quarter);
    // The two-digit year 99 is taken as 1999, while 26 in the payroll date above gives 2026.
    EXPECT_EQ(GLOBALVARIABLES_THEDATEMODE.year, 1999);
    EXPECT_EQ(GLOBALVARIABLES_THEDATEMODE.quarter, 3);
    EXPECT_FALSE(GLOBALVARIABLES_G_SCRIPTINGOVERWRITE);
    EXPECT_FALSE(exists(kScriptPath));
    // The program goes on to its normal shutdown, which writes the defaults back.
    EXPECT_TRUE(scripting::QuitRequested());
    EXPECT_TRUE(GLOBALVARIABLES_DONEFLAG);
    EXPECT_EQ(log(), "");
}

TEST_F(ScriptRunner, LogStateOffShowsTheMessageAsAnAlert) {
    signIn("boss");
    // Queued before run(), because the alert comes up inside it. The logstate line counts even
    // though the bad second line keeps the script from being run: the message about that line
    // already goes to the alert and not to the log.
    user.waitAlert().alertButton(1);
    run("logstate off\rbogus\r");
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(log(), "");
}

TEST(ScriptParser, WordsKeywordsAndArguments) {
    struct Case {
        const char* line;
        SmallInt code;
        const char* arg1;
        const char* arg2;
    };
    // Keywords match in any case and with several spaces between them. Quotes keep the space in
    // "Acme Tools", while tabs in an unquoted argument are dropped, so "\tAc\tme" gives "Acme".
    // Words after a complete command are ignored, but "open" alone is no command.
    const Case cases[] = {
        {"OPEN COMPANY \"Acme Tools\"", kScriptOpenCompany, "Acme Tools", ""},
        {"open   company \tAc\tme", kScriptOpenCompany, "Acme", ""},
        {"clear records all", kScriptClearRecords, "all", ""},
        {"set report range 01/01/26 03/31/26", kScriptReportRange, "01/01/26", "03/31/26"},
        {"set payroll print mode true", kScriptPrintMode, "true", ""},
        {"print bundle \"Quarter End\"", kScriptPrintBundle, "Quarter End", ""},
        {"quit and more words", kScriptQuit, "", ""},
        {"run payroll", kScriptRunPayroll, "", ""},
        {"open", kScriptNotACommand, "", ""},
        {"", kScriptNotACommand, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Str255 a1, a2;
        EXPECT_EQ(SCRIPTING_PARSESCRIPTCOMMAND(Str255(c.line), a1, a2), c.code);
        EXPECT_EQ(a1.utf8(), c.arg1);
        EXPECT_EQ(a2.utf8(), c.arg2);
    }
}

TEST(ScriptParser, ReportYears) {
    // Years of one or two digits pass as well as full ones; 1800, a letter among the digits and an
    // empty argument are refused.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {{"99", true}, {"5", true}, {"2004", true}, {"1800", false}, {"x9", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(scripting::ArgumentsValid(kScriptReportYear, Str255(c.text), Str255()), c.valid) << c.text;
}

}  // namespace

namespace {

// Adds nothing to its base; its name becomes the name of the test suite.
class ScriptedProgramRun : public programrun::ProgramRun {};

// A whole run: the script left on the desktop runs after the full-access login
// and its quit goes through the normal shutdown, which writes the defaults back.
TEST_F(ScriptedProgramRun, AQuitLineEndsTheRunThroughTheNormalShutdown) {
    user.waitAlert().alertButton(1);  // install a new payroll folder
    user.waitDialog(kAgreementDialog).clickItem(2);
    programrun::FormsProgramMissing(user);
    user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
    user.waitAlert().alertButton(2);  // this year's tax rates: Accept
    user.waitDialog(kLoginDialog).type("payclerk").key("return");
    // Runs in the middle of the program's run, once the login has been answered, so the preference
    // and the script are in place before the runner looks for them. No step chooses Quit: the
    // script's last line has to end the run.
    user.then([this] {
        GLOBALVARIABLES_G_V10PREFFLAGS |= 1 << kScriptRunnerPrefBit;
        writeFile(kScriptPath, "set payroll date 01/02/26\rdelete script\rquit\r");
    });
    programrun::ClosePaymentHistory(user);
    user.waitDialog(19004).clickItem(2);
    user.waitAlert().alertButton(1);  // this year's holiday dates: Update Now
    runToEnd();
    EXPECT_EQ(GLOBALVARIABLES_TODAYSDATE, platform::MacSeconds(2026, 1, 2));
    EXPECT_FALSE(exists(kScriptPath));
    EXPECT_EQ(DefaultsSaveResult(), noErr);
    // The preference the run began with was written back with the defaults.
    NewProcess();
    fs::create_directories(home() + "/Library/Application Support/Zavurozar/Forms");
    ASSERT_TRUE(LocatePayrollFolders());
    ASSERT_TRUE(LoadProgramDefaults());
    ASSERT_TRUE(MAINLOOPS_LOADSUPPLPREFS());
    // The preferences have just been loaded again, so the bit tested here comes from what the run
    // saved.
    EXPECT_TRUE((GLOBALVARIABLES_G_V10PREFFLAGS >> kScriptRunnerPrefBit) & 1);
}

}  // namespace

namespace {

// The sample company with checks of December 2025 and December 2026 in an
// employee's pay history, the runner on and the full-access user signed in.
class ScriptedCloseOut : public payruntest::SampleCompany {
protected:
    static constexpr const char* kEmployee = "Carter, James";

    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        platform::SetPrintFolder(home() + "/Printed");
        // Posts one check on each side of January 1, 2026, the date the test clears by. Both date
        // globals are set before the employee is opened, and the file is closed before the next
        // round opens it again.
        for (LongWord date : {LongWord(platform::MacSeconds(2025, 12, 12)), LongWord(platform::MacSeconds(2026, 12, 11))}) {
            GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = date;
            open(kEmployee);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
            DISKUTILS_NEWCLOSEFILE();
        }
        // The counts in the test start from these two checks, so a setup that posted fewer must
        // stop here.
        ASSERT_EQ(history(kEmployee).size(), 2u);
        ASSERT_TRUE(MAINLOOPS_LOADSUPPLPREFS());
        defaults().prefFlags &= ~(1 << pfNoPassword);
        ASSERT_TRUE(newprefs::SetPassword(PasswordRole::FullAccess, "boss"));
        ASSERT_TRUE(newprefs::SetPassword(PasswordRole::Restricted, "clerk"));
        ASSERT_TRUE(newprefs::SetPassword(PasswordRole::TimeCard, "clock"));
        GLOBALVARIABLES_G_V10PREFFLAGS |= 1 << kScriptRunnerPrefBit;
        user.waitDialog(kLoginDialog).type("boss").key("return");
        ASSERT_TRUE(GetP7Password());
        user.clear();
    }
    void run(const std::string& script) {
        writeFile(kScriptPath, script);
        SCRIPTING_CHECKSCRIPTING();
    }
    // Every file of the employees' folder but the log, by name.
    static std::map<std::string, std::string> employeeFiles() {
        // Sorted by name, so two snapshots compare equal whatever order the folder is listed in.
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]))) {
            if (!e.is_regular_file() || e.path().filename().string().find("Payroll Log") != std::string::npos) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            out[e.path().filename().string()] = bytes.str();
        }
        return out;
    }
};

TEST_F(ScriptedCloseOut, ABadArgumentOrAFailedLineClearsNothingAndAGoodDateClosesOut) {
    const std::map<std::string, std::string> before = employeeFiles();
    for (const char* script : {"clear records 13/45/99\r", "set report Quarter 7\rclear records all\r",
                               "open company \"::x\"\rclear records all\r",
                               "open company Nowhere\rclear records all\r"}) {
        SCOPED_TRACE(script);
        run(script);
        EXPECT_EQ(employeeFiles(), before);
        EXPECT_EQ(history(kEmployee).size(), 2u);
    }
    // Of the checks of 12/12/2025 and 12/11/2026 one lies before this date, so one is left; "all"
    // then takes that one too.
    run("clear records 01/01/26\r");
    EXPECT_EQ(history(kEmployee).size(), 1u);
    run("clear records all\r");
    EXPECT_TRUE(history(kEmployee).empty());
}

}  // namespace
