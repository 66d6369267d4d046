// How a refused start ends: three wrong passwords at the login end the run
// with a status of its own (not the 0 of a normal end), and the attempt is
// kept in the diagnostic log without what was typed; a cancelled login is a
// person's choice and ends as a normal run does. Nothing is written before
// the login: a refused start leaves every file as it found it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <utility>
#include <string>

#include "tests/app/ProgramRunFixture.h"
#include "app/InitUtilsRunEnd.h"
#include "app/MainMenus.h"
#include "app/NewPrefsPasswords.h"
#include "tests/support/FileTree.h"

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
    // The inode and mode of every file below home: a file replaced (even by
    // the same bytes) gets a new inode.
    std::map<std::string, std::pair<ino_t, mode_t>> inodes() const {
        std::map<std::string, std::pair<ino_t, mode_t>> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(home())) {
            struct stat st;
            if (e.is_regular_file() && ::stat(e.path().c_str(), &st) == 0)
                out[std::filesystem::relative(e.path(), home()).string()] = {st.st_ino, st.st_mode};
        }
        return out;
    }
    // The files that are not byte for byte, inode and mode as they were
    // (the diagnostic log aside).
    std::vector<std::string> changedSince(const filetree::Files& before,
                                          const std::map<std::string, std::pair<ino_t, mode_t>>& inodesBefore) const {
        filetree::Files after = filetree::Below(home());
        after.erase(kLogFile);
        filetree::Files expected = before;
        expected.erase(kLogFile);
        std::vector<std::string> changed = filetree::Differences(expected, after);
        std::map<std::string, std::pair<ino_t, mode_t>> inodesAfter = inodes();
        for (const auto& [path, node] : inodesBefore)
            if (path != kLogFile && inodesAfter[path] != node) changed.push_back("replaced or its mode changed: " + path);
        return changed;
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

// A start on an existing payroll folder whose company has not taken this
// year's tax rates: the agreement and the question are answered Accept
// before the login, then the login is refused. Every file (the company, its lists, the
// program's settings) is byte for byte as before; the diagnostic log alone
// gains the refusal. The next start asks both again, and a login that signs
// in records the answers given before it.
TEST_F(LoginRefusal, AStartAnsweredAcceptAndThenRefusedLeavesEveryFileAsItWas) {
    constexpr const char* kCompanyCompanion = "Documents/Zeruvu Varezev/Defaults ƒ/._Sample Company";
    FirstStartPuttingTaxRatesOff();
    int result = RunPayroll();
    ASSERT_EQ(result, 0);
    ASSERT_TRUE(user.finished()) << user.describeScreen();

    // The agreement is asked again (its record gone) and accepted too.
    NewProcess();
    user.clear();
    std::filesystem::remove(home() + "/" + kAgreementMarker);
    const filetree::Files before = filetree::Below(home());
    const std::map<std::string, std::pair<ino_t, mode_t>> inodesBefore = inodes();
    user.waitDialog(kAgreementDialog).clickItem(2);
    FormsProgramMissingIfSaid(user);
    user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
    user.waitAlert().alertButton(2);  // this year's tax rates: Accept
    user.waitDialog(735).type("Guess-one").key("return").type("Guess-two").key("return").type("Guess-three").key(
        "return");
    user.alertButton(1);  // the login refused
    EXPECT_NE(RunPayroll(), 0);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(initutils::EndRunStatus(), initutils::kExitLoginRefused);
    filetree::Files after = filetree::Below(home());
    EXPECT_TRUE(after[kLogFile] != (before.count(kLogFile) ? before.at(kLogFile) : std::string()));
    after.erase(kLogFile);
    filetree::Files expected = before;
    expected.erase(kLogFile);
    EXPECT_EQ(filetree::Differences(expected, after), std::vector<std::string>{});
    // Nor is any file replaced by a copy of itself (the lists a start rebuilds).
    std::map<std::string, std::pair<ino_t, mode_t>> inodesAfter = inodes();
    std::vector<std::string> replaced;
    for (const auto& [path, inode] : inodesBefore)
        if (path != kLogFile && inodesAfter[path] != inode) replaced.push_back(path);
    EXPECT_EQ(replaced, std::vector<std::string>{});

    // Asked again; the login that signs in records both.
    NewProcess();
    user.clear();
    user.waitDialog(kAgreementDialog).clickItem(2);
    FormsProgramMissingIfSaid(user);
    user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
    user.waitAlert().alertButton(2);  // this year's tax rates: Accept
    user.waitDialog(735).type("payclerk").key("return");
    ClosePaymentHistory(user);
    user.waitDialog(19004).clickItem(2);
    LeaveStartWizard(user);
    user.menu(kFileMenu, kQuitItem);
    result = RunPayroll();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_TRUE(readFile(kCompanyCompanion) != before.at(kCompanyCompanion));  // this year's rates recorded
    EXPECT_TRUE(exists(kAgreementMarker));

    // Recorded: the next start does not ask.
    NewProcess();
    user.clear();
    FormsProgramMissingIfSaid(user);
    user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
    user.waitDialog(735).key("escape");
    RunPayroll();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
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

// Damage the opening of the company finds: a waiting direct-deposit file
// that fails its check, a payroll queue that cannot be read, a check-number
// counter that cannot be read. A start refused at the login (three wrong
// passwords, or Escape) leaves every file byte for byte, inode and mode; a
// login that signs in has the damage named and mended.
TEST_F(LoginRefusal, DamageFoundBeforeTheLoginIsMendedOnlyAfterALoginSignsIn) {
    const std::string company = "Documents/Zeruvu Varezev/Sample Company";
    const std::string employees = company + "/Employee Files ƒ";
    FirstStart();
    user.menu(kFileMenu, kQuitItem);
    runToEnd();
    if (HasFatalFailure()) return;
    // (Owner-only, as the program makes its files: the start takes from any
    // file what others were given, login or not.)
    for (const auto& [path, bytes] : {std::pair<std::string, std::string>{employees + "/ACH Transmit File.txt",
                                                                           "101 not a transmit file\n"},
                                      {employees + "/Payroll Queue", "not a queue"},
                                      {company + "/.check-numbers", "not a number"}}) {
        writeFile(path, bytes);
        std::filesystem::permissions(home() + "/" + path, std::filesystem::perms(0600));
    }

    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "three wrong passwords");
        NewProcess();
        user.clear();
        const filetree::Files before = filetree::Below(home());
        const auto inodesBefore = inodes();
        FormsProgramMissingIfSaid(user);
        user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
        if (escape) {
            user.waitDialog(735).key("escape");
        } else {
            user.waitDialog(735).type("Guess-one").key("return").type("Guess-two").key("return").type(
                "Guess-three").key("return");
            user.alertButton(1);  // the login refused
        }
        RunPayroll();
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(changedSince(before, inodesBefore), std::vector<std::string>{});
    }

    NewProcess();
    user.clear();
    FormsProgramMissingIfSaid(user);
    user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
    user.waitDialog(735).type("payclerk").key("return");
    // What was damaged is named; no late direct-deposit file is made now.
    for (int k = 0; k < 4; ++k)
        user.parse("if alert \"late Direct Deposit\"\nalert button 2\nend\nif alert\nalert button 1\nend\n");
    ClosePaymentHistory(user);
    user.waitDialog(19004).clickItem(2);
    LeaveStartWizard(user);
    user.menu(kFileMenu, kQuitItem);
    EXPECT_EQ(RunPayroll(), 0);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_TRUE(exists(employees + "/DO NOT SEND ACH Transmit.txt"));
    EXPECT_TRUE(exists(employees + "/Payroll Queue (damaged)"));
    EXPECT_NE(readFile(company + "/.check-numbers"), "not a number");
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
