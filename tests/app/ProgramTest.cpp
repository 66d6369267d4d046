// Whole runs of the program under the scripted user: the first start on a new
// account installs the starting data, shows the agreement once, opens the
// sample company and quits through the normal shutdown, which writes the
// defaults back; an early end of the start-up writes nothing back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/NewPrefsPasswords.h"
#include "app/Program.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "storage/PayrollVariables.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/support/ScratchHome.h"

#ifndef PAYROLL_STARTING_DATA
#error "PAYROLL_STARTING_DATA names the starting data the build makes"
#endif

namespace {

using namespace programrun;

class Program : public ProgramRun {
protected:
    // The first start: the payroll folder, the agreement, the sample company, Quit.
    void FirstRun() {
        FirstStart();
        user.menu(15001, 20);
        ASSERT_EQ(RunPayroll(), 0);
        ASSERT_EQ(gEndRuns, 0);
        ASSERT_TRUE(user.finished());
    }
};

TEST_F(Program, FirstRunInstallsOpensTheSampleCompanyAndQuitsWritingTheDefaults) {
    FirstRun();
    for (const char* folder : {"Defaults ƒ", "Tax Tables ƒ", "Sample Company"})
        EXPECT_TRUE(exists(std::string("Documents/Zeruvu Varezev/") + folder)) << folder;
    EXPECT_TRUE(exists(kDefaultsFile));
    EXPECT_TRUE(exists(kAgreementMarker));
    EXPECT_EQ(INITUTILS_COMPANYFOLDER.utf8(), "Sample Company:");

    // The block written back at quit names the open company.
    const std::string stored = bytesOf(kDefaultsFile);
    ASSERT_EQ(stored.size(), sizeof(DefaultBlock));
    const std::size_t companyEntry = offsetof(DefaultBlock, fileNames) + 34 * kFileCompany;
    EXPECT_EQ(stored.substr(companyEntry + 1, uint8_t(stored[companyEntry])), "Sample Company");

    EXPECT_EQ(DefaultsSaveResult(), noErr);
    EXPECT_EQ(ClosingLine(), "The run ended normally; the program defaults were written back.");

    // A second start shows neither the first-run question nor the agreement.
    NewProcess();
    OpenSampleCompany(user, false);
    user.menu(15001, 20);
    EXPECT_EQ(RunPayroll(), 0);
    EXPECT_EQ(gEndRuns, 0);
    EXPECT_TRUE(user.finished());
}

// A run on a "Pay Defaults" whose companion is damaged goes on (with the
// holiday dates of a new installation, so their question comes again), and
// its closing line says that the defaults could not be written back; the
// damaged companion is left as it is.
TEST_F(Program, AFailedSaveOfTheDefaultsIsWhatTheClosingLineSays) {
    FirstRun();
    NewProcess();
    OpenSampleCompany(user, false);
    // The companion is damaged while the program runs (one damaged at the
    // start refuses the login: DamagedPayDefaultsTest).
    user.then([this] { writeFile(kDefaultsCompanion, "damaged"); });
    user.menu(15001, 20);
    EXPECT_EQ(RunPayroll(), 0);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(DefaultsSaveResult(), ioErr);
    EXPECT_EQ(ClosingLine(), "The run ended, but the program defaults could not all be written back (error -36); "
                             "the diagnostic log says what was not saved.");
    EXPECT_EQ(bytesOf(kDefaultsCompanion), "damaged");
}

// With the tax-table file removed from the payroll folder, the next start
// installs the program's own copy (the one built beside the program) again
// and says so; the run after that finds it in place.
TEST_F(Program, ARestartWithTheTaxTableFileRemovedInstallsTheProgramsCopy) {
    FirstRun();
    const std::string installed = bytesOf(kTaxTableCompanion);
    ASSERT_FALSE(installed.empty());
    for (const char* file : {kTaxTableFile, kTaxTableCompanion}) fs::remove(home() + "/" + file);

    NewProcess();
    user.waitAlert().alertButton(1);  // the tax tables were installed
    user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
    user.waitDialog(735).type("payclerk").key("return");
    ClosePaymentHistory(user);
    user.waitDialog(19004).clickItem(2);
    user.waitDialog(22000).menu(kStartWizardFileMenu, kStartWizardQuitItem);
    EXPECT_EQ(RunPayroll(), 0);
    EXPECT_TRUE(user.finished());
    // The only word about the tax tables is the note of the new copy.
    std::vector<std::string> taxAlerts;
    for (const platform::ShownAlert& alert : platform::ShownAlerts()) {
        const std::string text = alert.texts.empty() ? std::string() : alert.texts[0];
        if (text.find("Rivodadi") != std::string::npos || text.find("ax tables") != std::string::npos)
            taxAlerts.push_back((alert.kind == kAlertNoteAlert ? "note: " : "other: ") + text);
    }
    EXPECT_EQ(taxAlerts, std::vector<std::string>{"note: Your tax tables have been updated for the year 2026"});
    EXPECT_TRUE(exists(kTaxTableFile));
    std::vector<uint8_t> fork;
    FSSpec spec{};
    ASSERT_EQ(FSMakeFSSpec(0, GLOBALVARIABLES_ALTVREFS[6], Str255("Zeruvu Rivodadi.tax"), &spec), noErr);
    ASSERT_EQ(platform::ReadResourceFork(spec, fork), noErr);
    std::ifstream delivered(PAYROLL_TAX_FILE, std::ios::binary);
    EXPECT_EQ(fork, std::vector<uint8_t>(std::istreambuf_iterator<char>(delivered), {}));

    // The next start has nothing to install.
    NewProcess();
    OpenSampleCompany(user, false);
    user.menu(15001, 20);
    EXPECT_EQ(RunPayroll(), 0);
    EXPECT_TRUE(user.finished());
}

// After every file of the account was opened to everyone (chmod -R a+rwX),
// a run leaves every file and folder the program writes or keeps under
// Documents the owner's alone: the payroll folder and all it holds, the
// backups and their folders (an earlier backup kept as it is), the
// diagnostic log with its companion and the lock file beside the payroll
// folder. Folders that are not the program's (home, Documents) stay as they are.
TEST_F(Program, EveryFileItWritesOrKeepsIsTheOwnersAloneAfterAWideChmod) {
    FirstRun();
    if (HasFatalFailure()) return;
    const std::string kept = "Documents/Payroll Backups/Sample Company/12:04:26 backup/";
    writeFile(kept + "Payroll Backup", "an earlier backup");
    writeFile(kept + "._Payroll Backup", "its companion");
    for (const char* made : {"Documents/.Zeruvu Varezev.lock", "Documents/._Zeruvu Debug Log.txt"})
        ASSERT_TRUE(exists(made)) << made;
    const auto openToEveryone = [](const fs::path& p) {
        if (fs::is_symlink(p)) return;
        fs::permissions(p, fs::is_directory(p) ? fs::perms(0777) : fs::perms(0666), fs::perm_options::add);
    };
    openToEveryone(home());
    for (const auto& e : fs::recursive_directory_iterator(home())) openToEveryone(e.path());

    NewProcess();
    OpenSampleCompany(user, false);
    user.menu(15001, 20);
    EXPECT_EQ(RunPayroll(), 0);
    EXPECT_TRUE(user.finished());

    const auto mode = [](const fs::path& p) {
        struct stat st{};
        EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
        return unsigned(st.st_mode & 07777);
    };
    EXPECT_EQ(mode(home()), 0777u);
    EXPECT_EQ(mode(home() + "/Documents"), 0777u);
    std::size_t checked = 0;
    for (const auto& e : fs::recursive_directory_iterator(home() + "/Documents")) {
        if (e.is_symlink()) continue;
        const unsigned m = mode(e.path());
        // (A file its owner may run, a plug-in, keeps that: 0700.)
        EXPECT_EQ(m, e.is_directory() || (m & 0100) ? 0700u : 0600u) << e.path();
        ++checked;
    }
    EXPECT_GT(checked, 20u);
    for (const std::string& rel :
         {kept + "Payroll Backup", kept + "._Payroll Backup", std::string("Documents/Payroll Backups"),
          std::string("Documents/Zeruvu Debug Log.txt"), std::string("Documents/._Zeruvu Debug Log.txt"),
          std::string("Documents/.Zeruvu Varezev.lock")})
        EXPECT_TRUE(exists(rel)) << rel;
}

// Declining the agreement, quitting the company choice or failing the login
// ends the run at once: "Pay Defaults" stays exactly as it was at that moment.
TEST_F(Program, AnEarlyEndWritesNothingBack) {
    FirstRun();
    struct Case {
        const char* what;
        SmallInt dialog;
        bool agreementAgain;
    };
    // (Declining leaves the agreement unaccepted, so that case comes last.)
    for (const Case& c : {Case{"company choice quit", kCompanyChoiceDialog, false},
                          Case{"login cancelled", 735, false},
                          Case{"agreement declined", kAgreementDialog, true}}) {
        SCOPED_TRACE(c.what);
        NewProcess();
        gEndRuns = 0;
        if (c.agreementAgain) fs::remove(home() + "/" + kAgreementMarker);
        std::string data, companion;
        if (c.dialog == 735) user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
        user.waitDialog(c.dialog).then([&] {
            data = bytesOf(kDefaultsFile);
            companion = bytesOf(kDefaultsCompanion);
        });
        if (c.dialog == kAgreementDialog)
            user.clickItem(3);
        else if (c.dialog == kCompanyChoiceDialog)
            user.clickItem(kChoiceQuitItem);
        else
            user.key("escape");
        EXPECT_EQ(RunPayroll(), 1);
        EXPECT_EQ(gEndRuns, 1);
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(bytesOf(kDefaultsFile), data);
        EXPECT_EQ(bytesOf(kDefaultsCompanion), companion);
        user.clear();
    }
}

}  // namespace
