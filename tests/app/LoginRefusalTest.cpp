// How a refused start ends: three wrong passwords at the login end the run
// with a status of its own (not the 0 of a normal end), and the attempt is
// kept in the diagnostic log without what was typed; a cancelled login is a
// person's choice and ends as a normal run does.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/ProgramRunFixture.h"
#include "app/InitUtilsRunEnd.h"
#include "app/NewPrefsPasswords.h"

namespace {

using namespace programrun;

class LoginRefusal : public ProgramRun {
protected:
    // A first start up to the login.
    void UpToTheLogin() {
        user.waitAlert().alertButton(1);  // install a new payroll folder
        user.waitDialog(kAgreementDialog).clickItem(2);
        FormsProgramMissing(user);
        user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
        user.waitAlert().alertButton(2);  // this year's tax rates: Accept
    }
    std::string diagnosticLog() const { return exists(kLogFile) ? readFile(kLogFile) : std::string(); }
    static constexpr const char* kLogFile = "Documents/Zeruvu Debug Log.txt";
};

TEST_F(LoginRefusal, ThreeWrongPasswordsEndTheRunWithItsOwnStatusAndALogLine) {
    UpToTheLogin();
    user.waitDialog(735).type("Guess-one").key("return").type("Guess-two").key("return").type("Guess-three").key(
        "return");
    user.alertButton(1);  // the login refused
    EXPECT_NE(RunPayroll(), 0);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(gEndRuns, 1);
    EXPECT_EQ(initutils::EndRunStatus(), initutils::kExitLoginRefused);
    EXPECT_NE(initutils::kExitLoginRefused, 0);
    const std::string log = diagnosticLog();
    EXPECT_NE(log.find("The login was refused after 3 wrong passwords (at start-up)"), std::string::npos) << log;
    for (const char* typed : {"Guess-one", "Guess-two", "Guess-three"})
        EXPECT_EQ(log.find(typed), std::string::npos) << typed;
}

// The passwords of "Pay Defaults" and of the copy kept at quit both damaged:
// nobody can sign in, and the start ends as a refused login does.
TEST_F(LoginRefusal, SettingsNobodyCanSignInWithEndTheRunAsARefusedLogin) {
    FirstStart();
    user.menu(15001, 20);  // quit: the copy of the settings is kept
    runToEnd();
    if (HasFatalFailure()) return;
    const std::string backupCompanion =
        std::string("Documents/Zeruvu Varezev/Defaults ƒ/._") + newprefs::kPayDefaultsBackupName;
    for (const std::string& companion : {std::string(kDefaultsCompanion), backupCompanion}) {
        ASSERT_TRUE(exists(companion)) << companion;
        std::string bytes = readFile(companion);
        const std::size_t at = bytes.find("$argon2id$");
        ASSERT_NE(at, std::string::npos) << companion;
        bytes[at + 60] = char(bytes[at + 60] ^ 0x04);  // one bit of the first password's hash
        writeFile(companion, bytes);
    }
    NewProcess();
    user.clear();
    FormsProgramMissingIfSaid(user);
    user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
    user.waitAlert().alertButton(1);  // nobody can sign in
    EXPECT_NE(RunPayroll(), 0);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_NE(platform::ScriptedUser::Get().lastAlert(), nullptr);
    EXPECT_NE(platform::ScriptedUser::Get().lastAlert()->texts.at(0).find("nobody can sign in"), std::string::npos)
        << platform::ScriptedUser::Get().lastAlert()->texts.at(0);
    EXPECT_EQ(initutils::EndRunStatus(), initutils::kExitLoginRefused);
    EXPECT_NE(diagnosticLog().find("The login was refused: the passwords of \"Pay Defaults\" cannot be read"),
              std::string::npos);
}

TEST_F(LoginRefusal, ACancelledLoginEndsAsANormalRunWithoutALogLine) {
    UpToTheLogin();
    user.waitDialog(735).type("Guess-one").key("return").key("escape");
    RunPayroll();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(gEndRuns, 1);
    EXPECT_EQ(initutils::EndRunStatus(), 0);
    EXPECT_EQ(diagnosticLog().find("The login was refused"), std::string::npos);
}

}  // namespace
