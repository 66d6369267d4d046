// Direct deposits of the sample company's pay run in the transmit file: a
// check replaced or deleted after its deposit leaves one entry per paid check
// (the file read back by the NACHA reader of the tests), a deposit in a file
// completed for the bank is not changed behind the bank's back, and a posting
// cut short never leaves a deposit without its check.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/MainJob.h"
#include "app/MainMenus.h"
#include "company/BackupRestore.h"
#include "company/BackupRestoreRestore.h"
#include "ledgers/ACHSupport.h"
#include "ledgers/NewEditYTD.h"
#include "platform/Dialogs.h"
#include "platform/Journal.h"
#include "platform/Platform.h"
#include "storage/PostingJournal.h"
#include "ui/CheckNumbers.h"
#include "ui/Utilities.h"
#include "tests/ledgers/AchReader.h"
#include "tests/support/FileTree.h"
#include "tests/support/KillAtEachStep.h"
#include "tests/support/MasterRecordFlags.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Packed.h"
#include "tests/support/ProcessIo.h"
#include "tests/support/LeanFork.h"

namespace {

constexpr const char* kLopez = "Lopez, Maria";
constexpr const char* kCarter = "Carter, James";
// Edit > Direct Deposit Setup: its dialog and the dialog's "Create Pre-note File".
constexpr SmallInt kDirectDepositSetupItem = 13;
constexpr SmallInt kPrefsDialogID = 11310;
constexpr DialogItemIndex kPrenoteButton = 27;

class DirectDepositPosting : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        writeDirectDepositSettings();
        GLOBALVARIABLES_G_SCRIPTINGON = true;  // the transmit file's dates are not asked
        ACHSUPPORT_ACHINITIALIZE();
    }
    void TearDown() override {
        GLOBALVARIABLES_DIRECTDEPOSIT = false;
        SampleCompany::TearDown();
    }

    bool storeAccounts = false;

    // Opens the employee, calculates the check and posts it as a direct
    // deposit into a pre-noted account. The same-date question is answered
    // with `answer`.
    bool postDeposit(const char* file, int answer = 0) {
        open(file);
        employee().flags |= LongInt(1) << efDirectDeposit;
        if (!GLOBALVARIABLES_G_EMPLOYEEACHDATA) GLOBALVARIABLES_G_EMPLOYEEACHDATA = NewHandleClear(sizeof(ACHEmployeeRec));
        ACHEmployeeRec& account = **TypedHandle<ACHEmployeeRec>(GLOBALVARIABLES_G_EMPLOYEEACHDATA);
        account.routing = PStr<15>("021000021");
        account.account = PStr<20>(file == std::string(kLopez) ? "1111" : "2222");
        account.flags = LongInt(1) << achEmpPrenoted;
        // Kept in the employee file too, as the employee's Direct Deposit dialog keeps it.
        if (storeAccounts) {
            EXPECT_EQ(ACHSUPPORT_ACHUPDATEPRENOTESTATUSFIXEDFILE(Str255(file)), noErr);
        }
        if (answer != 0) user.alertButton(answer);
        GLOBALVARIABLES_DIRECTDEPOSIT = true;
        const bool posted = SETPRINTUNIT_POSTCHECK();
        GLOBALVARIABLES_DIRECTDEPOSIT = false;
        return posted;
    }

    static std::string fileBytes(const std::string& name) {
        SmallInt ref = 0;
        if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255(name.c_str()), fsRdPerm, &ref) != noErr) return {};
        LongInt size = 0;
        GetEOF(ref, &size);
        std::string bytes(std::size_t(size), '\0');
        FSRead(ref, &size, bytes.data());
        FSClose(ref);
        return bytes;
    }
    // The net pay of every check of an employee's pay history.
    static std::vector<long long> nets(const char* file) {
        std::vector<long long> out;
        for (const setprintunit::PostedCheck& c : history(file)) out.push_back(neweditytd::NetPayOfRows(c.rows));
        return out;
    }
    // Lopez's and Carter's deposits posted into one waiting file, which is
    // then closed as at the end of a run: the nets of their checks.
    std::vector<long long> twoDepositsWaiting() {
        storeAccounts = true;
        EXPECT_TRUE(postDeposit(kLopez));
        EXPECT_TRUE(postDeposit(kCarter));
        std::vector<long long> paid{nets(kLopez).at(0), nets(kCarter).at(0)};
        ACHSUPPORT_ACHSHUTDOWN(false);
        return paid;
    }
    // The Linux paths of the two forks of an employee's pay history.
    static std::vector<std::string> payHistoryPaths(const char* file) {
        FSSpec spec{};
        FSMakeFSSpec(0, GLOBALVARIABLES_ALTVREFS[1], DISKUTILS_RECSNAME(Str255(file)), &spec);
        return {platform::PathOfSpec(spec), platform::CompanionPathOfSpec(spec)};
    }
    // The Linux paths of the forks of a file of the company folder, and a file's bytes.
    static std::string dataPath(const std::string& name) {
        FSSpec spec{};
        FSMakeFSSpec(0, GLOBALVARIABLES_ALTVREFS[1], Str255(name.c_str()), &spec);
        return platform::PathOfSpec(spec);
    }
    static std::string companionPath(const std::string& name) {
        FSSpec spec{};
        FSMakeFSSpec(0, GLOBALVARIABLES_ALTVREFS[1], Str255(name.c_str()), &spec);
        return platform::CompanionPathOfSpec(spec);
    }
    static std::string linuxBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The day's backup, then a run after it: Maria Lopez's direct deposit and
    // James Carter's paper check 1001, the transmit file completed and the
    // main job's record of the run written.
    struct RunAfterBackup {
        long long lopez = 0, carter = 0;  // their net pay
        std::string waiting;              // the transmit file
    };
    RunAfterBackup backUpThenPay() {
        RunAfterBackup run;
        storeAccounts = true;
        DISKUTILS_NEWCLOSEFILE();
        BACKUPRESTORE_BACKUPVIAHARDDRIVE(true);
        EXPECT_TRUE(postDeposit(kLopez));
        run.lopez = nets(kLopez).at(0);
        open(kCarter);
        EXPECT_TRUE(SETPRINTUNIT_POSTCHECK());
        run.carter = nets(kCarter).at(0);
        DISKUTILS_NEWCLOSEFILE();
        ACHSUPPORT_ACHSHUTDOWN(false);
        run.waiting = fileBytes(kACHTransmitFileName);
        EXPECT_TRUE(achtest::ReadAch(run.waiting).problems.empty());
        std::ofstream(std::filesystem::path(mainjob::PayrollFolderPath()) / mainjob::kRecordFileName)
            << "check\t12/11/26\t" << kLopez << "\tDD\t0\t" << run.lopez << "\ncheck\t12/11/26\t" << kCarter
            << "\t1001\t0\t" << run.carter << "\n";
        return run;
    }

    // The amounts of the employees' entries of a completed transmit file.
    static std::vector<long long> deposits(const achtest::AchFile& f) {
        std::vector<long long> out;
        for (const achtest::Entry& e : f.entries)
            if (e.code == "22" || e.code == "32") out.push_back(e.amount);
        return out;
    }
};

// The employee is paid once for every check that stays in the pay history:
// Maria Lopez's deposit replaced by a larger one, James Carter's deleted.
// Edit > Direct Deposit Setup's "Create Pre-note File" on the sample company
// when no account waits for a pre-note: the message says why and names every
// employee looked at by what kept him out (list order). Each step changes one
// employee, then runs the command as a person does.
TEST_F(DirectDepositPosting, APrenoteFileNotMadeSaysWhyAndNamesTheEmployees) {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    auto markDirectDeposit = [&](const char* file) { testsupport::SetMasterFlag(folder, file, efDirectDeposit); };
    auto prenotedAccount = [&](const char* file) {
        if (!GLOBALVARIABLES_G_EMPLOYEEACHDATA) GLOBALVARIABLES_G_EMPLOYEEACHDATA = NewHandleClear(sizeof(ACHEmployeeRec));
        ACHEmployeeRec& account = **TypedHandle<ACHEmployeeRec>(GLOBALVARIABLES_G_EMPLOYEEACHDATA);
        account.routing = PStr<15>("021000021");
        account.account = PStr<20>("1111");
        ASSERT_EQ(ACHSUPPORT_ACHUPDATEPRENOTESTATUSFIXEDFILE(Str255(file)), noErr);
    };
    const std::string dd = "\"Direct Deposit\"";
    const struct Step {
        const char* what;
        std::function<void()> change;
        int problems;  // stop alerts before the message, one for each account refused
        std::string message;
    } steps[] = {
        {"nobody on direct deposit", [] {}, 0,
         "No employee is marked as " + dd + ", so no pre-note file was created.  Not marked as " + dd +
             ": James Carter, Maria Lopez, Priya Shah."},
        {"Maria Lopez's account pre-noted already",
         [&] {
             markDirectDeposit(kLopez);
             prenotedAccount(kLopez);
         },
         0,
         "Every direct-deposit account is pre-noted already, so no pre-note file was created.  Pre-noted already: "
         "Maria Lopez.  Not marked as " + dd + ": James Carter, Priya Shah."},
        {"James Carter on direct deposit with a blank account", [&] { markDirectDeposit(kCarter); }, 1,
         "No account is waiting to be pre-noted, so no pre-note file was created.  Pre-noted already: Maria Lopez.  "
         "Left out for the account problem named before: James Carter.  Not marked as " + dd + ": Priya Shah."},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        ASSERT_FALSE(HasFatalFailure());
        user.clear();
        // The dialog's button asks first whether to make the file now (Create),
        // then tells the settings written.
        user.waitDialog(kPrefsDialogID).clickItem(kPrenoteButton).waitAlert().alertButton(1);
        user.waitAlert().alertButton(1);
        for (int i = 0; i <= step.problems; ++i) user.waitAlert().alertButton(1);
        const std::size_t shown = platform::ShownAlerts().size();
        MAINMENUS_DONEWCOMMAND(long(kEditMenu) << 16 | kDirectDepositSetupItem, EventRecord{});
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        ASSERT_EQ(platform::ShownAlerts().size(), shown + 3 + std::size_t(step.problems));
        EXPECT_EQ(platform::ShownAlerts()[shown + 1].texts.at(0).rfind("The direct deposit setup was written: ", 0), 0u);
        const platform::ShownAlert& alert = platform::ShownAlerts().back();
        ASSERT_FALSE(alert.texts.empty());
        EXPECT_EQ(alert.texts[0], step.message);
        FSSpec prenoteFile{};
        EXPECT_EQ(FSMakeFSSpec(0, folder, Str255(kACHPrenoteFileName), &prenoteFile), fnfErr);
    }
}

TEST_F(DirectDepositPosting, AReplacedAndADeletedDepositLeaveOneEntryPerPaidCheck) {
    storeAccounts = true;  // (a waiting file's deposits are compared with the employees' accounts)
    ASSERT_TRUE(postDeposit(kLopez));
    ASSERT_TRUE(postDeposit(kCarter));
    const long long carter = nets(kCarter).at(0);
    // Maria's check again the same day: Replace.
    ASSERT_TRUE(postDeposit(kLopez, 1));
    EXPECT_TRUE(user.finished());
    ASSERT_EQ(nets(kLopez).size(), 1u);
    const long long lopez = nets(kLopez)[0];

    // James's check deleted from his pay history.
    ASSERT_EQ(neweditytd::DeletePostedCheck(Str255(kCarter), GLOBALVARIABLES_ALTVREFS[1], 1), noErr);
    EXPECT_TRUE(history(kCarter).empty());

    ACHSUPPORT_ACHSHUTDOWN(false);
    const achtest::AchFile f = achtest::ReadAch(fileBytes(kACHTransmitFileName));
    EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
    EXPECT_EQ(deposits(f), std::vector<long long>{lopez});
    ASSERT_EQ(f.entries.size(), 2u);
    EXPECT_EQ(f.entries[1].amount, lopez) << "the offset balances the one deposit";
    EXPECT_NE(carter, 0);

    // Deleting the deposit of the day before its file is completed: the file
    // holds James's alone, numbered from 1.
    ACHSUPPORT_ACHINITIALIZE();
    ASSERT_TRUE(postDeposit(kCarter));
    ASSERT_TRUE(postDeposit(kLopez, 2));  // Add: a second check of the day
    ASSERT_EQ(history(kLopez).size(), 2u);
    const long long second = nets(kLopez)[1];
    ASSERT_EQ(neweditytd::DeletePostedCheck(Str255(kLopez), GLOBALVARIABLES_ALTVREFS[1], 2), noErr);
    ACHSUPPORT_ACHSHUTDOWN(false);
    const std::string name = "ACH Transmit File 261212B.txt";
    const achtest::AchFile g = achtest::ReadAch(fileBytes(name));
    EXPECT_TRUE(g.problems.empty()) << ::testing::PrintToString(g.problems);
    EXPECT_EQ(deposits(g), std::vector<long long>{carter});
    EXPECT_NE(second, 0);
}

// A deposit in a file completed for the bank cannot leave it: replacing or
// deleting its check is refused with the reason, and nothing changes. Once
// the file is out of the folder (sent), the check may go.
TEST_F(DirectDepositPosting, ADepositInACompletedFileIsNotReplacedOrDeleted) {
    storeAccounts = true;  // (a waiting file's deposits are compared with the employees' accounts)
    ASSERT_TRUE(postDeposit(kLopez));
    ACHSUPPORT_ACHSHUTDOWN(false);
    const std::string completed = fileBytes(kACHTransmitFileName);
    ASSERT_TRUE(achtest::ReadAch(completed).problems.empty());
    // The program is started again.
    ACHSUPPORT_ACHINITIALIZE();
    const std::size_t shown = platform::ShownAlerts().size();

    user.alertButton(1);  // the same-date question: Replace; then the refusal
    EXPECT_FALSE(postDeposit(kLopez, 1));
    user.alertButton(1);
    EXPECT_EQ(neweditytd::DeletePostedCheck(Str255(kLopez), GLOBALVARIABLES_ALTVREFS[1], 1), userCanceledErr);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(history(kLopez).size(), 1u);
    EXPECT_EQ(fileBytes(kACHTransmitFileName), completed);
    EXPECT_EQ(achsupport::TransmitFilesInFolder(), std::vector<std::string>{kACHTransmitFileName});

    const std::vector<platform::ShownAlert> alerts = platform::ShownAlerts();
    ASSERT_EQ(alerts.size(), shown + 3);  // the same-date question, then two refusals
    const std::string refusal =
        "The direct deposit of 12/11/26 of Maria Lopez is in the Direct Deposit file \"ACH Transmit File.txt\", which "
        "has been completed for sending to your bank, so the check cannot be ";
    EXPECT_EQ(alerts[shown + 1].texts.front().substr(0, refusal.size() + 8), refusal + "replaced");
    EXPECT_EQ(alerts[shown + 2].texts.front().substr(0, refusal.size() + 7), refusal + "deleted");

    // Sent and moved out of the folder: the check may be deleted.
    ASSERT_EQ(HDelete(0, GLOBALVARIABLES_ALTVREFS[1], kACHTransmitFileName), noErr);
    EXPECT_EQ(neweditytd::DeletePostedCheck(Str255(kLopez), GLOBALVARIABLES_ALTVREFS[1], 1), noErr);
    EXPECT_TRUE(history(kLopez).empty());
}

using DepositKill = killtest::InMemory<DirectDepositPosting>;

// A deposit posted while an earlier transmit file waits to be sent begins a
// dated file of its own. Killed at any disk step of that posting, the next
// start finds the company's files as before the posting or as after it: the
// dated file goes with an undone posting, so that no start completes it with
// a deposit whose check is in no pay history.
TEST_F(DepositKill, AKilledPostingTakesTheTransmitFileItBeganWithIt) {
    namespace fs = std::filesystem;
    storeAccounts = true;  // (the waiting file's deposit is compared with his account)
    ASSERT_TRUE(postDeposit(kCarter));
    storeAccounts = false;
    ACHSUPPORT_ACHSHUTDOWN(false);
    ACHSUPPORT_ACHINITIALIZE();  // "ACH Transmit File.txt" waits to be sent
    open(kLopez);
    DISKUTILS_NEWCLOSEFILE();
    const std::string company = postingjournal::CompanyFolderPath();
    ASSERT_FALSE(company.empty());
    const filetree::Files before = filetree::Below(company);

    // Maria Lopez's deposit posted in a child stopped at its k-th disk step
    // (0: never); with keep, the files after it and the steps it took.
    auto postInChild = [&](long k, const std::string& keep) {
        return killtest::RunChild(k, [&] {
            const bool posted = postDeposit(kLopez);
            if (!keep.empty()) {
                fs::copy(company, keep, fs::copy_options::recursive);
                std::ofstream(keep + ".steps") << platform::test::WriteSteps();
            }
            return posted;
        });
    };
    const std::string side = home() + "-after";
    fs::remove_all(side);
    ASSERT_EQ(postInChild(0, side), 0);
    const filetree::Files after = filetree::Below(side);
    long steps = 0;
    std::ifstream(side + ".steps") >> steps;
    fs::remove_all(side);
    fs::remove(side + ".steps");
    killtest::PutBack(company, before);
    bool dated = false;
    for (const auto& [path, bytes] : after) dated |= path.find("ACH Transmit File 261212") != std::string::npos;
    ASSERT_TRUE(dated) << "the posting begins a dated transmit file";
    ASSERT_GT(steps, 10);

    for (long k = 1; k <= steps; ++k) {
        SCOPED_TRACE("stopped at disk step " + std::to_string(k) + " of " + std::to_string(steps));
        const int status = postInChild(k, "");
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        // The next start.
        const platform::journal::Recovery r = platform::journal::Recover(company);
        ASSERT_NE(r.outcome, platform::journal::Outcome::kUnreadable);
        ASSERT_NE(r.outcome, platform::journal::Outcome::kFailed);
        const filetree::Files now = filetree::Below(company);
        if (!filetree::Differences(now, before).empty() && !filetree::Differences(now, after).empty()) {
            std::string which;
            for (const std::string& path : filetree::Differences(now, before)) which += " \"" + path + "\"";
            ADD_FAILURE() << "the files are in no whole state; changed since before the posting:" << which;
        }
        killtest::PutBack(company, before);
    }
}

// A deposit whose check is in no pay history (its posting was cut short and
// only its pay history was put back) is taken out of the unfinished transmit
// file at the next start, and the person is told; the file is then completed
// with the deposits whose checks were posted.
TEST_F(DirectDepositPosting, AStartTakesOutADepositWhoseCheckIsInNoPayHistory) {
    storeAccounts = true;  // (the deposit kept is compared with the employee's accounts)
    ASSERT_TRUE(postDeposit(kCarter));
    const long long carter = nets(kCarter).at(0);
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const std::string& path : payHistoryPaths(kLopez)) {
        std::optional<std::string> bytes;
        if (std::filesystem::exists(path)) {
            std::ifstream in(path, std::ios::binary);
            bytes = std::string(std::istreambuf_iterator<char>(in), {});
        }
        saved.emplace_back(path, bytes);
    }
    ASSERT_TRUE(postDeposit(kLopez));
    ASSERT_EQ(nets(kLopez).size(), 1u);
    const long long lopez = nets(kLopez)[0];
    for (const auto& [path, bytes] : saved) {
        if (bytes)
            std::ofstream(path, std::ios::binary | std::ios::trunc) << *bytes;
        else
            std::filesystem::remove(path);
    }
    DISKUTILS_NEWCLOSEFILE();
    ASSERT_TRUE(history(kLopez).empty());

    // The next start.
    const std::size_t shown = platform::ShownAlerts().size();
    user.alertButton(1).alertButton(1);
    ACHSUPPORT_ACHINITIALIZE();
    EXPECT_TRUE(user.finished());
    const std::vector<platform::ShownAlert> alerts = platform::ShownAlerts();
    ASSERT_EQ(alerts.size(), shown + 2);
    Str255 amount;
    UTILITIES_DOLLARTOSTRING(LongInt(lopez), amount, 2);
    const std::string told = alerts[shown].texts.front();
    EXPECT_NE(told.find("The Direct Deposit file \"ACH Transmit File.txt\" held deposits whose checks are in no pay "
                        "history"),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("$" + amount.utf8() + " to Lopez, Maria"), std::string::npos) << told;
    EXPECT_NE(alerts[shown + 1].texts.front().find("now completed"), std::string::npos);

    const achtest::AchFile f = achtest::ReadAch(fileBytes(kACHTransmitFileName));
    EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
    EXPECT_EQ(deposits(f), std::vector<long long>{carter});
    // Its deposit is no longer found in any file: the check may be posted again.
    EXPECT_EQ(achsupport::FindPaycheckDeposit(Str255(kLopez), GLOBALVARIABLES_TODAYSDATE, LongInt(lopez)).kind,
              achsupport::DepositPlace::Nowhere);
}


// A completed transmit file waiting to be sent is read whole at every start
// and compared with its list of checks and with the pay histories: one that
// was emptied, cut short or changed is named and set aside so that it is not
// sent, and the deposits it should hold are written again from the pay
// histories into a new file that the bank can read.
TEST_F(DirectDepositPosting, AWaitingFileThatFailsIsSetAsideAndItsDepositsWrittenAgainFromTheBooks) {
    const std::vector<long long> paid = twoDepositsWaiting();
    ASSERT_FALSE(HasFailure());
    const std::string good = fileBytes(kACHTransmitFileName);
    ASSERT_TRUE(achtest::ReadAch(good).problems.empty());
    const std::string companion = linuxBytes(companionPath(kACHTransmitFileName));
    std::string changedAmount = good;
    changedAmount[2 * 96 + 38] = changedAmount[2 * 96 + 38] == '9' ? '8' : '9';  // Maria's amount, last digit
    struct Case {
        const char* what;
        std::string bytes;
        const char* told;
    };
    const std::vector<Case> cases = {
        {"emptied", "", "it is empty, though 2 checks' deposits were written into it"},
        {"cut short after its batch control", good.substr(0, 6 * 96),
         "it is cut short before its file control record"},
        {"an amount changed", changedAmount, "its offset entry does not balance its deposits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dataPath(kACHTransmitFileName), std::ios::binary | std::ios::trunc) << c.bytes;
        std::ofstream(companionPath(kACHTransmitFileName), std::ios::binary | std::ios::trunc) << companion;
        // The next start.
        const std::size_t shown = platform::ShownAlerts().size();
        user.alertButton(1).alertButton(1);
        ACHSUPPORT_ACHINITIALIZE();
        // The file is named, then (in a second message, when one cannot hold it) where its deposits went.
        std::string told;
        for (std::size_t a = shown; a < platform::ShownAlerts().size(); ++a)
            told += platform::ShownAlerts()[a].texts.front() + " ";
        EXPECT_EQ(told.rfind("The Direct Deposit file \"ACH Transmit File.txt\" is damaged: ", 0), 0u) << told;
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_NE(told.find("It is now \"DO NOT SEND ACH Transmit.txt\" so that it is not sent."), std::string::npos)
            << told;
        EXPECT_NE(told.find("Its 2 deposits of checks in the pay histories"), std::string::npos) << told;
        EXPECT_EQ(fileBytes("DO NOT SEND ACH Transmit.txt"), c.bytes);
        // The deposits are in one new file again, whole, and the next start leaves it alone.
        const std::vector<std::string> waiting = achsupport::TransmitFilesInFolder();
        ASSERT_EQ(waiting.size(), 1u);
        EXPECT_NE(told.find("now in \"" + waiting[0] + "\""), std::string::npos) << told;
        const achtest::AchFile f = achtest::ReadAch(fileBytes(waiting[0]));
        EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
        EXPECT_EQ(deposits(f), paid);
        const std::string rewritten = fileBytes(waiting[0]);
        const std::size_t told2 = platform::ShownAlerts().size();
        user.clear();
        ACHSUPPORT_ACHINITIALIZE();
        EXPECT_EQ(platform::ShownAlerts().size(), told2);
        EXPECT_EQ(fileBytes(waiting[0]), rewritten);
        // As it was, for the next case.
        ASSERT_EQ(HDelete(0, GLOBALVARIABLES_ALTVREFS[1], Str255(waiting[0].c_str())), noErr);
        ASSERT_EQ(HDelete(0, GLOBALVARIABLES_ALTVREFS[1], Str255("DO NOT SEND ACH Transmit.txt")), noErr);
    }
}

// A field of a transmit file's record written over (at: the offset in the
// file, first: the field's first column, counted from 1).
std::string WithField(std::string bytes, std::size_t record, std::size_t first, const std::string& field) {
    bytes.replace(record * 96 + first - 1, field.size(), field);
    return bytes;
}

// The file with its offset entry and control records made to agree with its
// deposits again, as any editor of the file would make them.
std::string Rebalanced(std::string bytes) {
    long long credit = 0;
    bool offset = false;
    for (std::size_t at = 0; at + 96 <= bytes.size(); at += 96) {
        const std::string code = bytes.substr(at + 1, 2);
        if (bytes[at] == '6' && (code == "22" || code == "32")) credit += std::stoll(bytes.substr(at + 29, 10));
        if (bytes[at] == '6' && (code == "27" || code == "37")) offset = true;
    }
    const auto put = [&](std::size_t at, std::size_t first, std::size_t width, long long v) {
        std::string d = std::to_string(v);
        d.insert(0, width - d.size(), '0');
        bytes.replace(at + first - 1, width, d);
    };
    for (std::size_t at = 0; at + 96 <= bytes.size(); at += 96) {
        const std::string code = bytes.substr(at + 1, 2);
        if (bytes[at] == '6' && (code == "27" || code == "37")) put(at, 30, 10, credit);
        if (bytes[at] == '8') {
            put(at, 21, 12, offset ? credit : 0);
            put(at, 33, 12, credit);
        }
        if (bytes[at] == '9' && bytes.compare(at, 94, std::string(94, '9')) != 0) {
            put(at, 32, 12, offset ? credit : 0);
            put(at, 44, 12, credit);
        }
    }
    return bytes;
}

// Each deposit of a waiting file is compared exactly with the direct-deposit
// check of the pay histories that wrote it (employee, account, amount,
// date), not only its total: Maria Lopez's deposit lowered or raised (the
// control records made to agree), paid into another account or dated before
// her payday. The file is set aside and the deposits are written again from
// the pay histories; the person is told.
TEST_F(DirectDepositPosting, EachDepositOfAWaitingFileIsExactlyThatOfItsCheck) {
    const std::vector<long long> paid = twoDepositsWaiting();
    ASSERT_FALSE(HasFailure());
    const std::string good = fileBytes(kACHTransmitFileName);
    ASSERT_TRUE(achtest::ReadAch(good).problems.empty());
    ASSERT_EQ(good.substr(2 * 96 + 54, 11), "MARIA LOPEZ");
    const std::string companion = linuxBytes(companionPath(kACHTransmitFileName));
    struct Case {
        const char* what;
        std::string bytes;
        std::string told;
    };
    const std::string hers = "the deposit of Lopez, Maria of 12/11/26";
    const std::string disagrees = "does not agree with the pay histories: ";
    const std::vector<Case> cases = {
        {"lowered to 1,000.00", Rebalanced(WithField(good, 2, 30, "0000100000")),
         disagrees + hers + " is not the amount of its check"},
        {"raised by a cent", Rebalanced(WithField(good, 2, 30, std::to_string(1000000000LL + paid[0] + 1).substr(1))),
         disagrees + hers + " is not the amount of its check"},
        {"into another account", WithField(good, 2, 13, "9999"),
         disagrees + hers + " goes to an account that is not the employee's."},
        {"dated before her payday", WithField(good, 1, 70, "261210"), disagrees + hers + " is dated before its payday"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(achtest::ReadAch(c.bytes).problems.empty()) << ::testing::PrintToString(achtest::ReadAch(c.bytes).problems);
        std::ofstream(dataPath(kACHTransmitFileName), std::ios::binary | std::ios::trunc) << c.bytes;
        std::ofstream(companionPath(kACHTransmitFileName), std::ios::binary | std::ios::trunc) << companion;
        // The next start.
        const std::size_t shown = platform::ShownAlerts().size();
        user.clear();
        user.alertButton(1).alertButton(1);
        ACHSUPPORT_ACHINITIALIZE();
        std::string told;
        for (std::size_t a = shown; a < platform::ShownAlerts().size(); ++a)
            told += platform::ShownAlerts()[a].texts.front() + " ";
        EXPECT_EQ(told.rfind("The Direct Deposit file \"ACH Transmit File.txt\" " + c.told, 0), 0u) << told;
        EXPECT_NE(told.find("It is now \"DO NOT SEND ACH Transmit.txt\" so that it is not sent."), std::string::npos)
            << told;
        EXPECT_NE(told.find("Its 2 deposits of checks in the pay histories"), std::string::npos) << told;
        EXPECT_EQ(fileBytes("DO NOT SEND ACH Transmit.txt"), c.bytes);
        const std::vector<std::string> waiting = achsupport::TransmitFilesInFolder();
        ASSERT_EQ(waiting.size(), 1u);
        const achtest::AchFile f = achtest::ReadAch(fileBytes(waiting[0]));
        EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
        EXPECT_EQ(deposits(f), paid);
        ASSERT_EQ(HDelete(0, GLOBALVARIABLES_ALTVREFS[1], Str255(waiting[0].c_str())), noErr);
        ASSERT_EQ(HDelete(0, GLOBALVARIABLES_ALTVREFS[1], Str255("DO NOT SEND ACH Transmit.txt")), noErr);
    }
    // The file as it was written is left waiting without a word.
    std::ofstream(dataPath(kACHTransmitFileName), std::ios::binary | std::ios::trunc) << good;
    std::ofstream(companionPath(kACHTransmitFileName), std::ios::binary | std::ios::trunc) << companion;
    const std::size_t shown = platform::ShownAlerts().size();
    user.clear();
    ACHSUPPORT_ACHINITIALIZE();
    EXPECT_EQ(platform::ShownAlerts().size(), shown);
    EXPECT_EQ(achsupport::TransmitFilesInFolder(), std::vector<std::string>{kACHTransmitFileName});
    EXPECT_EQ(fileBytes(kACHTransmitFileName), good);
}

// A waiting file whose list of checks is gone (its companion deleted) is
// compared with the books by its entries (employee, account, amount): as
// written, it stays waiting and its list is made again; with Maria Lopez's
// deposit lowered it is set aside, James Carter's deposit is written again
// and hers is named. Either way the person is told.
TEST_F(DirectDepositPosting, AWaitingFileWithoutItsListIsComparedWithTheBooksByItsEntries) {
    const std::vector<long long> paid = twoDepositsWaiting();
    ASSERT_FALSE(HasFailure());
    const std::string good = fileBytes(kACHTransmitFileName);
    Str255 total;
    UTILITIES_DOLLARTOSTRING(LongInt(paid[0] + paid[1]), total, 2);

    std::filesystem::remove(companionPath(kACHTransmitFileName));
    std::size_t shown = platform::ShownAlerts().size();
    user.clear();
    user.alertButton(1);
    ACHSUPPORT_ACHINITIALIZE();
    ASSERT_EQ(platform::ShownAlerts().size(), shown + 1);
    EXPECT_EQ(platform::ShownAlerts()[shown].texts.front(),
              "The Direct Deposit file \"ACH Transmit File.txt\" had lost its list of the checks whose deposits it "
              "holds.  Its 2 deposits ($" + total.utf8() +
                  ") are exactly those of direct deposits of the pay histories, so the list was made again from them.");
    EXPECT_EQ(fileBytes(kACHTransmitFileName), good);
    EXPECT_TRUE(std::filesystem::exists(companionPath(kACHTransmitFileName)));
    const std::vector<achsupport::HeldDeposit> held = achsupport::DepositsOfWaitingFiles();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].check.employee, Str255(kLopez));
    EXPECT_EQ(held[0].check.net, LongInt(paid[0]));
    EXPECT_EQ(held[1].check.employee, Str255(kCarter));
    // The next start says nothing.
    shown = platform::ShownAlerts().size();
    user.clear();
    ACHSUPPORT_ACHINITIALIZE();
    EXPECT_EQ(platform::ShownAlerts().size(), shown);

    // Lowered, without its list.
    const std::string lowered = Rebalanced(WithField(good, 2, 30, "0000100000"));
    std::ofstream(dataPath(kACHTransmitFileName), std::ios::binary | std::ios::trunc) << lowered;
    std::filesystem::remove(companionPath(kACHTransmitFileName));
    shown = platform::ShownAlerts().size();
    user.clear();
    user.alertButton(1).alertButton(1);
    ACHSUPPORT_ACHINITIALIZE();
    std::string told;
    for (std::size_t a = shown; a < platform::ShownAlerts().size(); ++a)
        told += platform::ShownAlerts()[a].texts.front() + " ";
    // What was done is said in one message (the file set aside, James
    // Carter's deposit written again from its entries, then hers as booked).
    EXPECT_EQ(told.rfind("The Direct Deposit files were checked against the pay histories.  Set aside, not to be "
                         "sent: \"DO NOT SEND ACH Transmit.txt\".  Their deposits are now in \"",
                         0),
              0u)
        << told;
    EXPECT_NE(told.find("The Payroll Log has all 3 messages."), std::string::npos) << told;
    EXPECT_EQ(fileBytes("DO NOT SEND ACH Transmit.txt"), lowered);
    // Her deposit of the books is written again too, as booked: every
    // deposit of the books stands in one sendable file.
    std::vector<long long> sendable;
    for (const std::string& name : achsupport::TransmitFilesInFolder()) {
        const achtest::AchFile f = achtest::ReadAch(fileBytes(name));
        EXPECT_TRUE(f.problems.empty()) << name << ::testing::PrintToString(f.problems);
        for (long long d : deposits(f)) sendable.push_back(d);
    }
    std::sort(sendable.begin(), sendable.end());
    std::vector<long long> booked = paid;
    std::sort(booked.begin(), booked.end());
    EXPECT_EQ(sendable, booked);
}

// A waiting file copied beside itself ("ACH Transmit File copy.txt", as a
// desktop duplicate makes it), with its companion or without: the files are
// compared with the books together, so the copy, whose deposits the first
// file holds, is set aside and nothing is written again; each deposit stands
// in one sendable file.
TEST_F(DirectDepositPosting, ACopiedWaitingFileLeavesEachDepositInOneSendableFile) {
    twoDepositsWaiting();
    ASSERT_FALSE(HasFailure());
    const std::string good = fileBytes(kACHTransmitFileName);
    const std::string companion = linuxBytes(companionPath(kACHTransmitFileName));
    const std::string copy = "ACH Transmit File copy.txt";
    struct Case {
        const char* what;
        bool withCompanion;
        const char* told;
    } cases[] = {
        {"with its companion", true,
         "the deposit of Lopez, Maria of 12/11/26 is in \"ACH Transmit File.txt\" too.  It is now \"DO NOT SEND "
         "ACH copy.txt\" so that it is not sent."},
        {"without its companion", false,
         "it lost its list of checks, and entry 1 ($"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dataPath(copy), std::ios::binary | std::ios::trunc) << good;
        if (c.withCompanion) std::ofstream(companionPath(copy), std::ios::binary | std::ios::trunc) << companion;
        const std::size_t shown = platform::ShownAlerts().size();
        user.clear();
        user.alertButton(1).alertButton(1);
        ACHSUPPORT_ACHINITIALIZE();
        std::string told;
        for (std::size_t a = shown; a < platform::ShownAlerts().size(); ++a)
            told += platform::ShownAlerts()[a].texts.front() + " ";
        EXPECT_EQ(told.rfind("The Direct Deposit file \"ACH Transmit File copy.txt\" does not agree with the pay "
                             "histories: " + std::string(c.told),
                             0),
                  0u)
            << told;
        EXPECT_EQ(told.find("now in"), std::string::npos) << told;
        if (c.withCompanion)
            EXPECT_NE(told.find("2 of its deposits ($"), std::string::npos) << told;
        else
            EXPECT_NE(told.find("to MARIA LOPEZ) is in \"ACH Transmit File.txt\" already."), std::string::npos) << told;
        EXPECT_EQ(achsupport::TransmitFilesInFolder(), std::vector<std::string>{kACHTransmitFileName});
        EXPECT_EQ(fileBytes(kACHTransmitFileName), good);
        EXPECT_EQ(fileBytes("DO NOT SEND ACH copy.txt"), good);
        ASSERT_EQ(HDelete(0, GLOBALVARIABLES_ALTVREFS[1], Str255("DO NOT SEND ACH copy.txt")), noErr);
    }
}

// The open period's file is read whole before each deposit is added to it:
// emptied behind the program's back, it is set aside, and the next deposit
// goes into a new file together with the earlier deposits of the books.
TEST_F(DirectDepositPosting, ADepositIsNeverAddedToAnOpenFileThatWasChanged) {
    storeAccounts = true;
    ASSERT_TRUE(postDeposit(kLopez));
    const long long lopez = nets(kLopez).at(0);
    std::ofstream(dataPath(kACHTransmitFileName), std::ios::binary | std::ios::trunc);
    const std::size_t shown = platform::ShownAlerts().size();
    user.alertButton(1).alertButton(1);
    ASSERT_TRUE(postDeposit(kCarter));
    EXPECT_TRUE(user.finished());
    std::string told;
    for (std::size_t a = shown; a < platform::ShownAlerts().size(); ++a)
        told += platform::ShownAlerts()[a].texts.front() + " ";
    EXPECT_NE(told.find("was changed since its deposits were written, so it could not be completed: it is empty."),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("Its 1 deposit of checks in the pay histories"), std::string::npos) << told;
    EXPECT_EQ(fileBytes("DO NOT SEND ACH Transmit.txt"), "");
    ACHSUPPORT_ACHSHUTDOWN(false);
    const std::vector<std::string> waiting = achsupport::TransmitFilesInFolder();
    ASSERT_EQ(waiting.size(), 1u);
    const achtest::AchFile f = achtest::ReadAch(fileBytes(waiting[0]));
    EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
    EXPECT_EQ(deposits(f), (std::vector<long long>{lopez, nets(kCarter).at(0)}));
}

// The open file is read again only when something other than the program's
// own appends changed it: a change of one digit of a deposit (the file's
// length unchanged) made after the file was read is found before the next
// deposit, and the file is set aside.
TEST_F(DirectDepositPosting, AnOpenFileChangedInPlaceIsFoundBeforeTheNextDeposit) {
    storeAccounts = true;
    ASSERT_TRUE(postDeposit(kLopez));
    const std::string written = fileBytes(kACHTransmitFileName);
    ASSERT_EQ(written.size(), 3u * 96u);
    {
        // The amount of the deposit (columns 30-39 of the third record), one digit changed.
        std::fstream f(dataPath(kACHTransmitFileName), std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(2 * 96 + 29 + 8);
        f.put(written[2 * 96 + 29 + 8] == '9' ? '8' : '9');
    }
    ASSERT_EQ(fileBytes(kACHTransmitFileName).size(), written.size());
    const std::size_t shown = platform::ShownAlerts().size();
    user.alertButton(1).alertButton(1);
    ASSERT_TRUE(postDeposit(kCarter));
    std::string told;
    for (std::size_t a = shown; a < platform::ShownAlerts().size(); ++a)
        told += platform::ShownAlerts()[a].texts.front() + " ";
    EXPECT_NE(told.find("it no longer holds the entries written into it"), std::string::npos) << told;
    EXPECT_FALSE(fileBytes("DO NOT SEND ACH Transmit.txt").empty());
    ACHSUPPORT_ACHSHUTDOWN(false);
    const std::vector<std::string> waiting = achsupport::TransmitFilesInFolder();
    ASSERT_EQ(waiting.size(), 1u);
    const achtest::AchFile f = achtest::ReadAch(fileBytes(waiting[0]));
    EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
    EXPECT_EQ(deposits(f), (std::vector<long long>{nets(kLopez).at(0), nets(kCarter).at(0)}));
}

namespace {
using testsupport::ProcessIo;
using testsupport::ProcessIoSoFar;

// Every file under a folder and its bytes, to put the folder's files back
// as they were (the folders themselves stay: their ids are the program's).
using FilesOfFolder = std::map<std::filesystem::path, std::string>;
FilesOfFolder FilesUnder(const std::filesystem::path& root) {
    FilesOfFolder files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[e.path()] = filetree::Read(e.path());
    return files;
}
void PutBack(const std::filesystem::path& root, const FilesOfFolder& files) {
    for (const auto& [path, bytes] : FilesUnder(root)) {
        const auto kept = files.find(path);
        if (kept == files.end())
            std::filesystem::remove(path);
        else if (kept->second != bytes)
            std::ofstream(path, std::ios::binary | std::ios::trunc) << kept->second;
    }
    for (const auto& [path, bytes] : files)
        if (!std::filesystem::exists(path)) std::ofstream(path, std::ios::binary) << bytes;
}
}  // namespace

// What posting a direct deposit reads and writes does not grow with the
// deposits the open transmit file holds already: Maria Lopez's check posted
// into a file of 50 deposits and into one of 200 (each run in a child from
// the same company, put back between them) costs the same bytes. (The file
// is not read whole before the deposit, nor kept whole to undo it.)
TEST_F(DirectDepositPosting, ADepositCostsTheSameBytesWhateverTheOpenFileHolds) {
    storeAccounts = true;
    const std::filesystem::path payroll = mainjob::PayrollFolderPath();
    const FilesOfFolder before = FilesUnder(payroll);
    auto postingCost = [&](int held) -> std::optional<ProcessIo> {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return std::nullopt;
        const pid_t child = testsupport::Fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            // The earlier deposits of the pass, written by the bank-file writer.
            open(kCarter);
            if (!GLOBALVARIABLES_G_EMPLOYEEACHDATA)
                GLOBALVARIABLES_G_EMPLOYEEACHDATA = NewHandleClear(sizeof(ACHEmployeeRec));
            ACHEmployeeRec& account = **TypedHandle<ACHEmployeeRec>(GLOBALVARIABLES_G_EMPLOYEEACHDATA);
            account.routing = PStr<15>("021000021");
            account.account = PStr<20>("2222");
            account.flags = LongInt(1) << achEmpPrenoted;
            account.netAmount = 12345;
            for (int i = 0; i < held; ++i) ACHSUPPORT_ACHWRITEINFO();
            const bool heldAll = fileBytes(kACHTransmitFileName).size() == std::size_t(held + 2) * 96u;
            // The file's list of checks, kept whole in its companion, is left
            // out of the comparison: the file holds its deposits without it.
            achsupport::PeriodState state = achsupport::SaveState();
            state.links.clear();
            achsupport::RestoreState(state);
            std::filesystem::remove(companionPath(kACHTransmitFileName));
            const ProcessIo start = ProcessIoSoFar();
            const bool posted = postDeposit(kLopez);
            const ProcessIo end = ProcessIoSoFar();
            const ProcessIo cost = testsupport::IoBetween(start, end);
            const bool ok = heldAll && posted && fileBytes(kACHTransmitFileName).size() == std::size_t(held + 3) * 96u;
            if (::write(pipeFds[1], &cost, sizeof cost) != ssize_t(sizeof cost)) ::_exit(2);
            ::_exit(ok ? 0 : 1);
        }
        ::close(pipeFds[1]);
        ProcessIo cost;
        const bool got = child > 0 && ::read(pipeFds[0], &cost, sizeof cost) == ssize_t(sizeof cost);
        ::close(pipeFds[0]);
        int status = 0;
        if (child > 0) ::waitpid(child, &status, 0);
        PutBack(payroll, before);
        if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
        return cost;
    };
    const std::optional<ProcessIo> fifty = postingCost(50);
    const std::optional<ProcessIo> twoHundred = postingCost(200);
    ASSERT_TRUE(fifty && twoHundred);
    EXPECT_EQ(twoHundred->read, fifty->read) << "bytes read: 50 deposits " << fifty->read << ", 200 " << twoHundred->read;
    EXPECT_EQ(twoHundred->written, fifty->written)
        << "bytes written: 50 deposits " << fifty->written << ", 200 " << twoHundred->written;
}

// A deposit is never sent before its payday: a check dated later than the
// open file's effective entry date begins a file of its own, dated by it;
// each file is a good NACHA file.
TEST_F(DirectDepositPosting, ADepositOfALaterPaydayGoesIntoAFileOfItsOwnDate) {
    ASSERT_TRUE(postDeposit(kLopez));  // dated 12/11/26: the settings' three days' lead give 12/17/26
    GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = LongWord(platform::MacSeconds(2026, 12, 22, 1, 1, 1));
    ASSERT_TRUE(postDeposit(kCarter));
    GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = LongWord(platform::MacSeconds(2026, 12, 11, 1, 1, 1));
    ACHSUPPORT_ACHSHUTDOWN(false);
    struct Expected {
        std::string file, effective;
        long long deposit;
    };
    const std::vector<Expected> files = {
        {kACHTransmitFileName, "261217", nets(kLopez).at(0)},
        {"ACH Transmit File 261212B.txt", "261222", nets(kCarter).at(0)},
    };
    EXPECT_EQ(achsupport::TransmitFilesInFolder().size(), files.size());
    for (const Expected& e : files) {
        SCOPED_TRACE(e.file);
        const achtest::AchFile f = achtest::ReadAch(fileBytes(e.file));
        EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
        EXPECT_EQ(achtest::Field(f.batchHeader, 70, 75), e.effective);
        EXPECT_EQ(deposits(f), std::vector<long long>{e.deposit});
    }
}

// A restore puts the books of its backup back. A waiting transmit file that
// holds deposits the restored pay histories do not hold is set aside so that
// it is not sent, and the person is told which checks and deposits posted
// after the backup the restore took out (from the transmit file's list of
// checks and the main job's record), to void them or pay them again.
TEST_F(DirectDepositPosting, ARestoreSetsAsideDepositsItTookOutAndNamesTheChecks) {
    const RunAfterBackup run = backUpThenPay();
    if (HasFatalFailure()) return;
    const long long lopez = run.lopez, carter = run.carter;
    const std::string& waiting = run.waiting;

    const std::size_t shown = platform::ShownAlerts().size();
    user.waitDialog(11115).clickItem(5).clickItem(1);  // the day's backup: Mark All, Restore
    for (int i = 0; i < 4; ++i) user.alertButton(1);
    BACKUPRESTORE_RESTORERECORDS(false);
    EXPECT_TRUE(history(kLopez).empty());
    EXPECT_TRUE(history(kCarter).empty());
    std::vector<std::string> told;
    for (std::size_t a = shown; a < platform::ShownAlerts().size(); ++a)
        told.push_back(platform::ShownAlerts()[a].texts.front());
    ASSERT_EQ(told.size(), 3u) << ::testing::PrintToString(told);
    EXPECT_EQ(told[2].rfind("Restored \"", 0), 0u) << "last, which files the restore put back";
    Str255 lopezText, carterText;
    UTILITIES_DOLLARTOSTRING(LongInt(lopez), lopezText, 2);
    UTILITIES_DOLLARTOSTRING(LongInt(carter), carterText, 2);
    EXPECT_EQ(told[0], "The Direct Deposit file \"ACH Transmit File.txt\" does not agree with the restored pay "
                       "histories: it holds 1 deposit ($" + lopezText.utf8() +
                           ") of checks that are in no pay history.  It is now \"DO NOT SEND ACH Transmit.txt\" so "
                           "that it is not sent.");
    EXPECT_EQ(told[1], "The restore took out of the books what was posted after its backup was made; void these or pay "
                       "them again: the direct deposit of Lopez, Maria dated 12/11/26 ($" + lopezText.utf8() +
                           ", in \"ACH Transmit File.txt\"); check 1001 of Carter, James dated 12/11/26 ($" +
                           carterText.utf8() + ").");
    EXPECT_EQ(fileBytes("DO NOT SEND ACH Transmit.txt"), waiting);
    EXPECT_TRUE(achsupport::TransmitFilesInFolder().empty());
}

// After a restore into the open company of the backup made before check
// 1001 was printed, the counter kept outside the backup is lost, emptied,
// lowered, damaged, set to a number that leaves no next one, or cannot be
// written (a folder of its name): the number is still known, whether or not
// the main job's record names the check (a check printed by another path),
// so the company opened again never proposes 1001 or a number below it; a
// counter that cannot be read or written is named to the person with the
// next number, and one that can be written is rebuilt.
struct LostCounter {
    const char* what;
    const char* text;  // what the counter holds; nullptr: deleted
    bool folder;       // a folder of its name instead
    bool named;        // the person is told
};
const LostCounter kLostCounters[] = {
    {"Deleted", nullptr, false, false},        {"Garbage", "garbage\n", false, true},
    {"Negative", "-5\n", false, true},         {"TooLarge", "99999999999\n", false, true},
    {"Low", "50\n", false, false},             {"Folder", nullptr, true, true},
    {"Emptied", "", false, true},              {"Lowered", "1000\n", false, false},
    {"NoNextNumber", "2147483647\n", false, true}, {"LargestCheckNumber", "99999999\n", false, true},
};

class CounterAfterRestore : public DirectDepositPosting,
                            public ::testing::WithParamInterface<std::tuple<LostCounter, bool>> {};

TEST_P(CounterAfterRestore, ANumberPrintedBeforeIsNeverProposedAgain) {
    const auto& [c, recorded] = GetParam();
    backUpThenPay();
    if (HasFatalFailure()) return;
    // James Carter's check 1001 was printed by a path that leaves no line in
    // the main job's record.
    if (!recorded)
        std::ofstream(std::filesystem::path(mainjob::PayrollFolderPath()) / mainjob::kRecordFileName)
            << "check\t12/11/26\t" << kLopez << "\tDD\t0\t1\n";
    const std::string counter = postingjournal::CompanyFolderPath() + "/" + checknumbers::kKeptNumberFileName;
    if (c.folder) std::filesystem::create_directory(counter);
    const std::size_t shown = platform::ShownAlerts().size();
    user.waitDialog(11115).clickItem(5).clickItem(1);  // the day's backup: Mark All, Restore
    for (int i = 0; i < 5; ++i) user.alertButton(1);
    BACKUPRESTORE_RESTORERECORDS(false);
    ASSERT_TRUE(history(kCarter).empty());
    if (!c.folder) {
        std::filesystem::remove(counter);
        if (c.text) std::ofstream(counter, std::ios::binary) << c.text;
    }
    // The company opened again: its counter starts above every number it knows of.
    user.alertButton(1);
    GLOBALVARIABLES_CHECKNUMBER = UTILITIES_GETHIGHCHECKNUM(newutils::CurrentRegisterName(), 0);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1002);
    std::string told;
    for (std::size_t a = shown; a < platform::ShownAlerts().size(); ++a)
        told += platform::ShownAlerts()[a].texts.front() + "\n";
    if (c.folder) {
        EXPECT_NE(told.find("1001, could not be kept in the check-number counter"), std::string::npos) << told;
        EXPECT_NE(told.find("\".check-numbers\" of the company folder cannot be read or written"), std::string::npos)
            << told;
        EXPECT_NE(told.find("The next check number, 1002,"), std::string::npos) << told;
        EXPECT_TRUE(std::filesystem::is_directory(counter));
    } else {
        EXPECT_EQ(told.find("check-number counter") != std::string::npos, c.named) << told;
        if (c.named) {
            EXPECT_NE(told.find("was damaged; it was rebuilt"), std::string::npos) << told;
            EXPECT_NE(told.find("The next check number is 1002."), std::string::npos) << told;
        }
        EXPECT_EQ(linuxBytes(counter), "1001\n");
    }
    // Opened once more: nothing left to name, and the same next number.
    const std::size_t before = platform::ShownAlerts().size();
    EXPECT_EQ(UTILITIES_GETHIGHCHECKNUM(newutils::CurrentRegisterName(), 0), 1002);
    if (!c.folder) { EXPECT_EQ(platform::ShownAlerts().size(), before); }
}

INSTANTIATE_TEST_SUITE_P(Counters, CounterAfterRestore,
                         ::testing::Combine(::testing::ValuesIn(kLostCounters), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<LostCounter, bool>>& c) {
                             return std::string(std::get<0>(c.param).what) +
                                    (std::get<1>(c.param) ? "_Recorded" : "_NotRecorded");
                         });

// What a restore takes out of the books is read from the pay histories
// before and after it: every check and deposit is named whatever the main
// job's record holds (here nothing: it is gone, or it names another week).
class RestoreNaming : public DirectDepositPosting, public ::testing::WithParamInterface<bool> {};

TEST_P(RestoreNaming, ARestoreNamesWhatItTookOutOfThePayHistoriesWhateverTheRecordHolds) {
    const bool recordGone = GetParam();
    const RunAfterBackup run = backUpThenPay();
    if (HasFatalFailure()) return;
    const std::filesystem::path record = std::filesystem::path(mainjob::PayrollFolderPath()) / mainjob::kRecordFileName;
    if (recordGone)
        std::filesystem::remove(record);
    else
        std::ofstream(record) << "check\t12/04/26\t" << kCarter << "\t1000\t0\t100\n";
    const std::size_t shown = platform::ShownAlerts().size();
    user.waitDialog(11115).clickItem(5).clickItem(1);  // the day's backup: Mark All, Restore
    for (int i = 0; i < 4; ++i) user.alertButton(1);
    BACKUPRESTORE_RESTORERECORDS(false);
    EXPECT_TRUE(history(kCarter).empty());
    std::string all;
    for (std::size_t a = shown; a < platform::ShownAlerts().size(); ++a)
        all += platform::ShownAlerts()[a].texts.front() + "\n";
    Str255 lopezText, carterText;
    UTILITIES_DOLLARTOSTRING(LongInt(run.lopez), lopezText, 2);
    UTILITIES_DOLLARTOSTRING(LongInt(run.carter), carterText, 2);
    EXPECT_NE(all.find("The restore took out of the books what was posted after its backup was made; void these or "
                       "pay them again: the direct deposit of Lopez, Maria dated 12/11/26 ($" +
                       lopezText.utf8() + ", in \"ACH Transmit File.txt\"); check 1001 of Carter, James dated "
                       "12/11/26 ($" + carterText.utf8() + ")."),
              std::string::npos)
        << all;
}

INSTANTIATE_TEST_SUITE_P(Records, RestoreNaming, ::testing::Bool(),
                         [](const auto& tested) { return tested.param ? std::string("NoRecord") : "OtherWeek"; });

// A restore into a new company (or into a fresh employee folder of the open
// company) gives those books the files of the backup as well: the check
// numbers given out since the backup are kept in that company's folder, so
// they are never handed out again there, and the person is told which checks
// and deposits posted after the backup those books lack (from the open
// company's waiting transmit file and the main job's record). A new
// company leaves the open company's books and its waiting file as they were.
struct RestoreRun {
    const char* what;
    bool newCompany;
    const char* lead;   // how the list of what the books lack begins
    const char* where;  // how the deposit's place is named
};
const RestoreRun kRestoreRuns[] = {
    {"NewCompany", true,
     "The new company \"Gamma\" holds the books of the backup, not what was posted after it was made",
     ", in \"ACH Transmit File.txt\" of \"Sample Company\")"},
    {"FreshEmployeeFolder", false, "The restore took out of the books what was posted after its backup was made", ")"},
};

class DirectDepositRestore : public DirectDepositPosting, public ::testing::WithParamInterface<RestoreRun> {};

TEST_P(DirectDepositRestore, TheRestoredBooksKeepTheNumbersGivenOutAndTheirLackIsNamed) {
    const RestoreRun& c = GetParam();
    const RunAfterBackup run = backUpThenPay();
    if (HasFatalFailure()) return;
    const long long lopez = run.lopez, carter = run.carter;
    const std::string& waiting = run.waiting;
    const LongInt openEmployees = GLOBALVARIABLES_ALTVREFS[1];
    const std::string companyFolder = postingjournal::CompanyFolderPath();

    const std::size_t shown = platform::ShownAlerts().size();
    user.waitDialog(11115).clickItem(13).waitDialog(11116);
    if (c.newCompany)
        user.clickItem(5).key("cmd-a").type("Gamma");
    else
        user.clickItem(4);
    user.clickItem(1).waitDialog(11115).clickItem(5).clickItem(1);  // Mark All, Restore
    for (int i = 0; i < 4; ++i) user.alertButton(1);
    BACKUPRESTORE_RESTORERECORDS(false);
    std::vector<std::string> told;
    for (std::size_t a = shown; a < platform::ShownAlerts().size(); ++a)
        told.push_back(platform::ShownAlerts()[a].texts.front());
    Str255 lopezText, carterText;
    UTILITIES_DOLLARTOSTRING(LongInt(lopez), lopezText, 2);
    UTILITIES_DOLLARTOSTRING(LongInt(carter), carterText, 2);
    // (A list longer than a message goes on in the next.)
    std::string all;
    for (const std::string& t : told) all += t + "\n";
    // (Each is named once, in the order the books give them.)
    for (const std::string& lacking :
         {std::string(c.lead) + "; void these or pay them again: ",
          "the direct deposit of Lopez, Maria dated 12/11/26 ($" + lopezText.utf8() + c.where,
          "check 1001 of Carter, James dated 12/11/26 ($" + carterText.utf8() + ")"}) {
        EXPECT_NE(all.find(lacking), std::string::npos) << lacking << "\n" << all;
        EXPECT_EQ(all.find(lacking), all.rfind(lacking)) << lacking << "\n" << all;
    }
    // The restored books' numbers start past the check posted after the backup.
    const std::string restored =
        c.newCompany ? std::filesystem::path(companyFolder).parent_path().string() + "/Gamma" : companyFolder;
    EXPECT_EQ(linuxBytes(restored + "/" + checknumbers::kKeptNumberFileName), "1001\n");
    if (c.newCompany) {
        EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[1], openEmployees);
        EXPECT_EQ(nets(kLopez), std::vector<long long>{lopez});
        EXPECT_EQ(fileBytes(kACHTransmitFileName), waiting);
        EXPECT_TRUE(std::filesystem::exists(restored + "/Employee Files ƒ/Lopez, Maria"));
        EXPECT_TRUE(linuxBytes(restored + "/Employee Files ƒ/Lopez, Maria.RECS").empty());
    } else {
        EXPECT_NE(GLOBALVARIABLES_ALTVREFS[1], openEmployees);
        EXPECT_TRUE(history(kLopez).empty());
        EXPECT_GT(GLOBALVARIABLES_CHECKNUMBER, 1001);
    }
}

// A whole company restored from the company choice as a new company: its
// counter starts past the checks the main job's record holds since the
// backup, and the person is told which of them its books lack.
TEST_F(DirectDepositPosting, AWholeCompanyRestoredFromTheChoiceKeepsTheRecordedNumbers) {
    const RunAfterBackup run = backUpThenPay();
    if (HasFatalFailure()) return;
    std::string folder;
    for (const auto& e : std::filesystem::recursive_directory_iterator(home() + "/Documents/Payroll Backups"))
        if (e.path().filename() == "Payroll Backup") folder = e.path().string();
    ASSERT_FALSE(folder.empty());
    const std::size_t shown = platform::ShownAlerts().size();
    user.waitDialog(11118).key("cmd-a").type("Delta").clickItem(1).waitDialog(11115);
    user.popup(3, 1).answerOpen(folder);
    user.clickItem(5).clickItem(1);  // Mark All, Restore
    for (int i = 0; i < 4; ++i) user.alertButton(1);
    Str255 name("Sample Company");
    ASSERT_TRUE(RestoreAll(name));
    EXPECT_EQ(name, "Delta");
    std::string all;
    for (std::size_t a = shown; a < platform::ShownAlerts().size(); ++a)
        all += platform::ShownAlerts()[a].texts.front() + "\n";
    Str255 carterText;
    UTILITIES_DOLLARTOSTRING(LongInt(run.carter), carterText, 2);
    EXPECT_NE(all.find("The restore took out of the books what was posted after its backup was made; void these or "
                       "pay them again: the direct deposit of Lopez, Maria dated 12/11/26"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("check 1001 of Carter, James dated 12/11/26 ($" + carterText.utf8() + ")"), std::string::npos)
        << all;
    EXPECT_EQ(linuxBytes(postingjournal::CompanyFolderPath() + "/" + checknumbers::kKeptNumberFileName), "1001\n");
    EXPECT_TRUE(history(kLopez).empty());
}

INSTANTIATE_TEST_SUITE_P(Runs, DirectDepositRestore, ::testing::ValuesIn(kRestoreRuns),
                         [](const ::testing::TestParamInfo<RestoreRun>& run) { return std::string(run.param.what); });


// The messages a start shows, one string each.
std::vector<std::string> AlertsSince(std::size_t shown) {
    std::vector<std::string> texts;
    for (std::size_t a = shown; a < platform::ShownAlerts().size(); ++a)
        texts.push_back(platform::ShownAlerts()[a].texts.front());
    return texts;
}

// Two waiting files of two paydays, the later one given the earlier one's
// list of checks (its companion copied over its own): every deposit of the
// books stays in exactly one sendable file. The later file's entries are
// exactly her later deposit, which no other file holds, so its list is made
// again from them; nothing is set aside and nothing is written twice.
TEST_F(DirectDepositPosting, AListCopiedFromAnotherWaitingFileLeavesEveryDepositInOneSendableFile) {
    storeAccounts = true;
    ASSERT_TRUE(postDeposit(kLopez));
    GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = LongWord(platform::MacSeconds(2026, 12, 22, 1, 1, 1));
    ASSERT_TRUE(postDeposit(kLopez));
    ACHSUPPORT_ACHSHUTDOWN(false);
    const std::string later = "ACH Transmit File 261212B.txt";
    ASSERT_EQ(achsupport::TransmitFilesInFolder().size(), 2u);
    const std::string earlierBytes = fileBytes(kACHTransmitFileName), laterBytes = fileBytes(later);
    std::filesystem::copy_file(companionPath(kACHTransmitFileName), companionPath(later),
                               std::filesystem::copy_options::overwrite_existing);

    const std::size_t shown = platform::ShownAlerts().size();
    user.clear();
    user.alertButton(1).alertButton(1);
    ACHSUPPORT_ACHINITIALIZE();
    const std::vector<std::string> told = AlertsSince(shown);
    ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
    EXPECT_EQ(told[0].rfind("The Direct Deposit file \"" + later + "\" had a list of checks that is not its own.", 0),
              0u)
        << told[0];
    EXPECT_TRUE(achsupport::SetAsideTransmitFilePaths().empty());
    EXPECT_EQ(fileBytes(kACHTransmitFileName), earlierBytes);
    EXPECT_EQ(fileBytes(later), laterBytes);
    // Each of her deposits of the books in one file, with its amount.
    const std::vector<setprintunit::PostedCheck> checks = history(kLopez);
    ASSERT_EQ(checks.size(), 2u);
    std::vector<std::pair<std::string, LongWord>> held;
    for (const achsupport::HeldDeposit& d : achsupport::DepositsOfWaitingFiles()) {
        EXPECT_EQ(d.check.employee, Str255(kLopez));
        held.emplace_back(d.file, d.check.postingDate);
    }
    std::sort(held.begin(), held.end());
    const LongWord first = checks[0].index.postingDate, second = checks[1].index.postingDate;
    const std::vector<std::pair<std::string, LongWord>> expected = {{kACHTransmitFileName, first}, {later, second}};
    EXPECT_EQ(held, (std::vector<std::pair<std::string, LongWord>>{expected[1], expected[0]}));
}

// A copy of a waiting file whose name differs only by the case of its
// letters ("ACH Transmit File.TXT") is a file the bank could be sent: the
// start finds it, and its deposits stand in one sendable file.
TEST_F(DirectDepositPosting, ACopyNamedInOtherCaseIsFoundAndSetAside) {
    twoDepositsWaiting();
    ASSERT_FALSE(HasFailure());
    const std::string good = fileBytes(kACHTransmitFileName);
    const std::string copy = "ACH Transmit File.TXT";
    std::ofstream(std::filesystem::path(dataPath(kACHTransmitFileName)).parent_path() / copy, std::ios::binary)
        << good;
    std::filesystem::copy_file(companionPath(kACHTransmitFileName),
                               std::filesystem::path(companionPath(kACHTransmitFileName)).parent_path() / ("._" + copy));
    EXPECT_EQ(achsupport::TransmitFilesInFolder(), (std::vector<std::string>{copy, kACHTransmitFileName}));

    const std::size_t shown = platform::ShownAlerts().size();
    user.clear();
    user.alertButton(1).alertButton(1);
    ACHSUPPORT_ACHINITIALIZE();
    const std::vector<std::string> told = AlertsSince(shown);
    ASSERT_EQ(told.size(), 2u) << ::testing::PrintToString(told);
    EXPECT_EQ(told[0].rfind("The Direct Deposit file \"" + copy + "\" does not agree with the pay histories", 0), 0u)
        << told[0];
    EXPECT_EQ(achsupport::TransmitFilesInFolder(), std::vector<std::string>{kACHTransmitFileName});
    EXPECT_EQ(fileBytes(kACHTransmitFileName), good);
    ASSERT_EQ(achsupport::SetAsideTransmitFilePaths().size(), 1u);
    EXPECT_EQ(linuxBytes(achsupport::SetAsideTransmitFilePaths()[0]), good);
}

// One waiting file's list of checks, or its contents, copied over another's
// (James Carter's deposit of 12/11, with Maria Lopez's or alone, in one
// file, both of theirs of 12/18 in the next): after the start's check every
// direct deposit of the books stands in exactly one sendable file, whose
// list and entries agree.
class WaitingFilesCopied : public DirectDepositPosting, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(FirstFileWithLopez, WaitingFilesCopied, ::testing::Bool());

TEST_P(WaitingFilesCopied, EveryBookedDepositIsInOneSendableFileWhateverFileWasCopiedOverAnother) {
    const bool lopezFirst = GetParam();
    storeAccounts = true;
    if (lopezFirst) {
        ASSERT_TRUE(postDeposit(kLopez));
    }
    ASSERT_TRUE(postDeposit(kCarter));
    GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = LongWord(platform::MacSeconds(2026, 12, 18, 1, 1, 1));
    ASSERT_TRUE(postDeposit(kLopez));
    ASSERT_TRUE(postDeposit(kCarter));
    ACHSUPPORT_ACHSHUTDOWN(false);
    const std::vector<std::string> files = achsupport::TransmitFilesInFolder();
    ASSERT_EQ(files.size(), 2u);
    const std::string first = kACHTransmitFileName;
    const std::string second = files[0] == first ? files[1] : files[0];
    const std::map<std::string, std::string> kept = {
        {dataPath(first), linuxBytes(dataPath(first))},        {companionPath(first), linuxBytes(companionPath(first))},
        {dataPath(second), linuxBytes(dataPath(second))},      {companionPath(second), linuxBytes(companionPath(second))},
    };
    // The direct deposits of the books: employee, posting date, net pay.
    std::vector<std::tuple<std::string, LongWord, LongInt>> booked;
    for (const char* e : {kLopez, kCarter})
        for (const setprintunit::PostedCheck& c : history(e))
            if (c.index.checkNumber == kDirectDepositCheckNumber)
                booked.emplace_back(e, LongWord(c.index.postingDate), LongInt(neweditytd::NetPayOfRows(c.rows)));
    ASSERT_EQ(booked.size(), lopezFirst ? 4u : 3u);

    const std::filesystem::path folder = std::filesystem::path(dataPath(first)).parent_path();
    struct Case {
        const char* what;
        bool list;  // the list (the companion), else the contents (the data fork)
        bool firstOverSecond;
    } cases[] = {{"the first file's list over the second's", true, true},
                 {"the second file's list over the first's", true, false},
                 {"the first file's contents over the second's", false, true},
                 {"the second file's contents over the first's", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            for (const std::string prefix : {"ACH Transmit File", "._ACH Transmit File", "DO NOT SEND", "._DO NOT SEND"})
                if (name.rfind(prefix, 0) == 0) std::filesystem::remove(entry.path());
        }
        for (const auto& [path, bytes] : kept) std::ofstream(path, std::ios::binary) << bytes;
        const std::string from = c.firstOverSecond ? first : second, to = c.firstOverSecond ? second : first;
        std::ofstream(c.list ? companionPath(to) : dataPath(to), std::ios::binary | std::ios::trunc)
            << kept.at(c.list ? companionPath(from) : dataPath(from));
        user.clear();
        for (int k = 0; k < 6; ++k) user.alertButton(1);
        ACHSUPPORT_ACHINITIALIZE();

        const std::vector<achsupport::HeldDeposit> held = achsupport::DepositsOfWaitingFiles();
        for (const auto& deposit : booked) {
            const auto& [employee, date, net] = deposit;
            const auto holds = [&deposit](const achsupport::HeldDeposit& d) {
                return d.check.employee == Str255(std::get<0>(deposit).c_str()) &&
                       d.check.postingDate == std::get<1>(deposit) && d.check.net == std::get<2>(deposit);
            };
            EXPECT_EQ(std::count_if(held.begin(), held.end(), holds), 1) << employee << " " << date;
        }
        EXPECT_EQ(held.size(), booked.size());
        for (const std::string& file : achsupport::TransmitFilesInFolder()) {
            const achtest::AchFile read = achtest::ReadAch(fileBytes(file));
            EXPECT_TRUE(read.problems.empty()) << file << ": " << ::testing::PrintToString(read.problems);
            long long listed = 0;
            for (const achsupport::HeldDeposit& d : held)
                if (d.file == file) listed += d.check.net;
            long long entries = 0;
            for (long long amount : deposits(read)) entries += amount;
            EXPECT_EQ(entries, listed) << file;
        }
    }
}

// A waiting file whose bytes cannot be read (as mode 000 makes it) is named
// and set aside at the start, never left listed as ready to send; the
// deposits its list names are written again from the pay histories.
TEST_F(DirectDepositPosting, AWaitingFileThatCannotBeReadIsNamedAndNeverListedAsReady) {
    const std::vector<long long> paid = twoDepositsWaiting();
    ASSERT_FALSE(HasFailure());
    platform::test::RefuseReading(dataPath(kACHTransmitFileName));

    const std::size_t shown = platform::ShownAlerts().size();
    user.clear();
    user.alertButton(1).alertButton(1);
    ACHSUPPORT_ACHINITIALIZE();
    std::string told;
    for (const std::string& t : AlertsSince(shown)) told += t + " ";
    EXPECT_EQ(told.rfind("The Direct Deposit file \"ACH Transmit File.txt\" is damaged: it cannot be read (error ", 0),
              0u)
        << told;
    EXPECT_NE(told.find("It is now \"DO NOT SEND ACH Transmit.txt\" so that it is not sent."), std::string::npos)
        << told;
    EXPECT_NE(told.find("Its 2 deposits of checks in the pay histories"), std::string::npos) << told;
    // What is listed as ready to send is a file that reads whole.
    const std::vector<std::string> ready = achsupport::WaitingTransmitFilePaths();
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0], dataPath(kACHTransmitFileName));
    const achtest::AchFile f = achtest::ReadAch(fileBytes(kACHTransmitFileName));
    EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
    EXPECT_EQ(deposits(f), paid);
    EXPECT_TRUE(achsupport::UnfinishedTransmitFilePaths().empty());
}

// A waiting file the bank would refuse, though its totals agree: it is
// checked against the rules of its format as the program writes it, set
// aside with the reason, and its deposits are written again.
TEST_F(DirectDepositPosting, AWaitingFileTheBankWouldRefuseIsSetAsideWithTheReason) {
    const std::vector<long long> paid = twoDepositsWaiting();
    ASSERT_FALSE(HasFailure());
    const std::string good = fileBytes(kACHTransmitFileName);
    const std::string companion = linuxBytes(companionPath(kACHTransmitFileName));
    const achtest::AchFile read = achtest::ReadAch(good);
    ASSERT_EQ(read.entries.size(), 3u);  // two deposits and the offset entry
    // Every record of a kind given another field.
    const auto everyRecord = [&good](char kind, std::size_t first, const std::string& field) {
        std::string bytes = good;
        for (std::size_t at = 0; at + 96 <= bytes.size(); at += 96)
            if (bytes[at] == kind && bytes.compare(at, 94, std::string(94, '9')) != 0)
                bytes.replace(at + first - 1, field.size(), field);
        return bytes;
    };
    const std::string otherBank = everyRecord('6', 80, "02100002");
    const std::string otherBatchBank = WithField(WithField(otherBank, 1, 80, "02100002"), 5, 80, "02100002");
    const std::string otherCompany =
        WithField(WithField(WithField(good, 0, 14, "1999999999"), 1, 41, "1999999999"), 5, 45, "1999999999");
    const struct {
        const char* what;
        std::string bytes;
        const char* told;
    } cases[] = {
        {"trace numbers of another bank", otherBank,
         "entry 1's trace number is of the bank \"02100002\", not the batch's \"07100001\""},
        {"the batch of another bank", otherBatchBank,
         "its batch's originating bank \"02100002\" is not that of the Direct Deposit settings (\"07100001\")"},
        {"another company", otherCompany, "its company identification \"1999999999\" is not that of the company"},
        {"an effective date of letters", WithField(good, 1, 70, "26AB01"),
         "its effective entry date \"26AB01\" is not a date"},
        {"an effective date of month 13", WithField(good, 1, 70, "261318"),
         "its effective entry date \"261318\" is not a date"},
        {"an addenda flag without its addenda", WithField(good, 2, 79, "1"),
         "entry 1 says an addenda record follows it, but none does"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dataPath(kACHTransmitFileName), std::ios::binary | std::ios::trunc) << c.bytes;
        std::ofstream(companionPath(kACHTransmitFileName), std::ios::binary | std::ios::trunc) << companion;
        const std::size_t shown = platform::ShownAlerts().size();
        user.clear();
        user.alertButton(1).alertButton(1);
        ACHSUPPORT_ACHINITIALIZE();
        std::string told;
        for (const std::string& t : AlertsSince(shown)) told += t + " ";
        EXPECT_EQ(told.rfind("The Direct Deposit file \"ACH Transmit File.txt\" would be refused by the bank: " +
                                 std::string(c.told),
                             0),
                  0u)
            << told;
        EXPECT_EQ(fileBytes("DO NOT SEND ACH Transmit.txt"), c.bytes);
        const std::vector<std::string> waiting = achsupport::TransmitFilesInFolder();
        ASSERT_EQ(waiting.size(), 1u);
        const achtest::AchFile f = achtest::ReadAch(fileBytes(waiting[0]));
        EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
        EXPECT_EQ(deposits(f), paid);
        ASSERT_EQ(HDelete(0, GLOBALVARIABLES_ALTVREFS[1], Str255(waiting[0].c_str())), noErr);
        ASSERT_EQ(HDelete(0, GLOBALVARIABLES_ALTVREFS[1], Str255("DO NOT SEND ACH Transmit.txt")), noErr);
    }
}

// A waiting file the start must set aside (the bank would refuse it: its
// effective date is of month 13), whose deposit it writes again from the pay
// history into a new file with its list and the day's file ID: the start
// stopped at each disk step of that repair. The next start finds the files
// as before the repair or as after it (the Payroll Log, which tells what was
// done, aside), and once it has checked them again the booked deposit stands
// in exactly one sendable file, with its amount.
TEST_F(DepositKill, ARepairOfAWaitingFileStoppedAtAnyStepLeavesTheDepositInOneSendableFile) {
    namespace fs = std::filesystem;
    storeAccounts = true;
    ASSERT_TRUE(postDeposit(kLopez));
    ACHSUPPORT_ACHSHUTDOWN(false);
    const long long lopez = nets(kLopez).at(0);
    const std::string refused = WithField(fileBytes(kACHTransmitFileName), 1, 70, "261318");
    std::ofstream(dataPath(kACHTransmitFileName), std::ios::binary | std::ios::trunc) << refused;
    const std::string company = postingjournal::CompanyFolderPath();
    ASSERT_FALSE(company.empty());
    const auto withoutLog = [](filetree::Files out) {
        std::erase_if(out, [](const auto& f) { return f.first.find("Payroll Log") != std::string::npos; });
        return out;
    };
    const auto files = [&] { return withoutLog(filetree::Below(company)); };
    const filetree::Files before = filetree::Below(company);
    const filetree::Files beforeBooks = files();
    // The start's check of the waiting files, answering what it says.
    const auto start = [this] {
        user.clear();
        for (int i = 0; i < 3; ++i) user.alertButton(1);
        ACHSUPPORT_ACHINITIALIZE();
        return true;
    };
    // The amounts of the deposits of every sendable file, each file read whole.
    const auto sendable = [] {
        std::vector<long long> amounts;
        for (const std::string& name : achsupport::TransmitFilesInFolder()) {
            const achtest::AchFile f = achtest::ReadAch(fileBytes(name));
            EXPECT_TRUE(f.problems.empty()) << name << ::testing::PrintToString(f.problems);
            for (const long long d : deposits(f)) amounts.push_back(d);
        }
        return amounts;
    };
    // The files below the company folder put back to saved where they differ.
    // (now: the files as they are, when just read.)
    const auto putBack = [&company](const filetree::Files& saved, const filetree::Files* now = nullptr) {
        const filetree::Files read = now ? filetree::Files{} : filetree::Below(company);
        for (const std::string& path : filetree::Differences(now ? *now : read, saved)) {
            const fs::path at = fs::path(company) / path;
            if (const auto kept = saved.find(path); kept != saved.end())
                std::ofstream(at, std::ios::binary | std::ios::trunc) << kept->second;
            else
                fs::remove(at);
        }
        // (The scratch copies of rewrites a stop left behind too.)
        std::vector<fs::path> scratch;
        for (const auto& e : fs::recursive_directory_iterator(company))
            if (e.path().filename().string().rfind("._._", 0) == 0) scratch.push_back(e.path());
        for (const fs::path& p : scratch) fs::remove(p);
    };
    const std::string stepsFile = home() + "-steps";
    ASSERT_EQ(killtest::RunChild(0, start, stepsFile), 0);
    long steps = 0;
    std::ifstream(stepsFile) >> steps;
    fs::remove(stepsFile);
    const filetree::Files afterAll = filetree::Below(company);
    const filetree::Files after = files();
    ASSERT_TRUE(std::any_of(after.begin(), after.end(), [](const auto& f) {
        return f.first.find("DO NOT SEND ACH Transmit.txt") != std::string::npos;
    })) << "the file is set aside";
    ASSERT_GT(steps, 4);
    putBack(before);

    // Which whole states the stops left (as before the repair, as after it).
    bool leftBefore = false, leftAfter = false;
    for (long k = 1; k <= steps; ++k) {
        SCOPED_TRACE("stopped at disk step " + std::to_string(k) + " of " + std::to_string(steps));
        const int status = killtest::RunChild(k, start);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        // The next start undoes the journal.
        const platform::journal::Recovery r = platform::journal::Recover(company);
        ASSERT_NE(r.outcome, platform::journal::Outcome::kUnreadable);
        ASSERT_NE(r.outcome, platform::journal::Outcome::kFailed);
        const filetree::Files all = filetree::Below(company);
        const filetree::Files now = withoutLog(all);
        const bool asBefore = filetree::Differences(now, beforeBooks).empty();
        const bool asAfter = filetree::Differences(now, after).empty();
        leftBefore |= asBefore;
        leftAfter |= asAfter;
        if (!asBefore && !asAfter) {
            std::string which;
            for (const std::string& path : filetree::Differences(now, beforeBooks)) which += " \"" + path + "\"";
            ADD_FAILURE() << "the files are in no whole state; changed since before the repair:" << which;
        }
        putBack(before, &all);
    }
    EXPECT_TRUE(leftBefore && leftAfter);
    // From each whole state a stop left, the next start checks the waiting
    // files again: the booked deposit is then in exactly one sendable file.
    // (In a child, so that each starts from the same memory.)
    for (const filetree::Files* state : {&before, &afterAll}) {
        putBack(*state);
        const int next = killtest::RunChild(0, [&] { return start() && sendable() == std::vector<long long>{lopez}; });
        EXPECT_TRUE(WIFEXITED(next) && WEXITSTATUS(next) == 0)
            << "after the next start the deposit is not in exactly one sendable file: " << next;
    }
    putBack(before);
}

// A waiting file whose companion (its list of checks) is damaged: cut short,
// emptied, garbage or a folder. It is not taken for a damaged employee file;
// the start sets it aside and makes its deposits again from the books into a
// file with a sound list, and says so once: the next start is quiet, and
// the next deposit is written.
TEST_F(DirectDepositPosting, AWaitingFileWithADamagedCompanionIsMadeAgainFromTheBooks) {
    const std::vector<long long> paid = twoDepositsWaiting();
    ASSERT_FALSE(HasFailure());
    const std::string good = fileBytes(kACHTransmitFileName);
    const std::string companion = linuxBytes(companionPath(kACHTransmitFileName));
    ASSERT_GT(companion.size(), 40u);
    namespace fs = std::filesystem;
    const struct {
        const char* what;
        std::optional<std::string> bytes;  // none: a folder at its name
    } cases[] = {
        {"cut short", companion.substr(0, companion.size() / 2)},
        {"emptied", std::string()},
        {"garbage", std::string(companion.size(), 'x')},
        {"a folder", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dataPath(kACHTransmitFileName), std::ios::binary | std::ios::trunc) << good;
        fs::remove_all(companionPath(kACHTransmitFileName));
        if (c.bytes)
            std::ofstream(companionPath(kACHTransmitFileName), std::ios::binary) << *c.bytes;
        else
            fs::create_directory(companionPath(kACHTransmitFileName));
        // The start's list of employee files does not name it.
        UTILITIES_BUILDEMPLOYEELISTS(GLOBALVARIABLES_ALTVREFS[1], kScanEmployeeFiles, 0, nullptr);
        for (const Str255& damaged : utilities::DamagedEmployeeFiles()) ADD_FAILURE() << damaged.utf8();

        const std::size_t shown = platform::ShownAlerts().size();
        user.clear();
        user.alertButton(1).alertButton(1);
        ACHSUPPORT_ACHINITIALIZE();
        std::string told;
        for (const std::string& t : AlertsSince(shown)) told += t + " ";
        EXPECT_EQ(told.rfind("The Direct Deposit file \"ACH Transmit File.txt\" is damaged: its companion (the list of "
                             "the checks whose deposits it holds) is damaged.  It is now \"DO NOT SEND ACH "
                             "Transmit.txt\" so that it is not sent.",
                             0),
                  0u)
            << told;
        EXPECT_EQ(told.find("the list was made again"), std::string::npos) << told;
        EXPECT_EQ(fileBytes("DO NOT SEND ACH Transmit.txt"), good);
        // Made again, with a list that reads.
        ASSERT_EQ(achsupport::TransmitFilesInFolder(), std::vector<std::string>{kACHTransmitFileName});
        const achtest::AchFile f = achtest::ReadAch(fileBytes(kACHTransmitFileName));
        EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
        EXPECT_EQ(deposits(f), paid);
        EXPECT_EQ(achsupport::DepositsOfWaitingFiles().size(), 2u);
        // The next start says nothing.
        const std::size_t again = platform::ShownAlerts().size();
        user.clear();
        ACHSUPPORT_ACHINITIALIZE();
        EXPECT_EQ(AlertsSince(again), std::vector<std::string>{});
        // As it was, for the next case.
        ASSERT_EQ(HDelete(0, GLOBALVARIABLES_ALTVREFS[1], Str255("DO NOT SEND ACH Transmit.txt")), noErr);
        fs::remove_all(companionPath("DO NOT SEND ACH Transmit.txt"));
    }
}

// "ACH File IDs", which keeps the letters of the day's files, cut off from
// the program (a folder at its name, or its companion garbage): a deposit is
// still written into a sound transmit file; a folder that cannot be mended is
// named once, with what to do.
TEST_F(DirectDepositPosting, FileIDsThatCannotBeKeptNeverRefuseADeposit) {
    storeAccounts = true;
    namespace fs = std::filesystem;
    const struct {
        const char* what;
        bool folder;
        bool named;
        const char* employee;
    } cases[] = {
        {"a folder at its name", true, true, kLopez},
        {"its companion garbage", false, false, kCarter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dataPath(kACHFileIDsName));
        fs::remove_all(companionPath(kACHFileIDsName));
        if (c.folder) {
            fs::create_directory(dataPath(kACHFileIDsName));
        } else {
            std::ofstream(dataPath(kACHFileIDsName)) << "20261211A";
            std::ofstream(companionPath(kACHFileIDsName)) << std::string(100, 'x');
        }
        ACHSUPPORT_ACHINITIALIZE();
        const std::size_t shown = platform::ShownAlerts().size();
        user.clear();
        if (c.named) user.alertButton(1);
        ASSERT_TRUE(postDeposit(c.employee));
        const std::vector<std::string> told = AlertsSince(shown);
        if (c.named) {
            ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
            EXPECT_NE(told[0].find("The file \"ACH File IDs\""), std::string::npos) << told[0];
            EXPECT_NE(told[0].find("Please move whatever is at that name out of the folder."), std::string::npos);
        } else {
            EXPECT_EQ(told, std::vector<std::string>{});
        }
        ACHSUPPORT_ACHSHUTDOWN(false);
        const std::vector<std::string> waiting = achsupport::TransmitFilesInFolder();
        ASSERT_EQ(waiting.size(), 1u);
        const achtest::AchFile f = achtest::ReadAch(fileBytes(waiting[0]));
        EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
        EXPECT_EQ(deposits(f), std::vector<long long>{nets(c.employee).back()});
        ASSERT_EQ(HDelete(0, GLOBALVARIABLES_ALTVREFS[1], Str255(waiting[0].c_str())), noErr);
    }
}

// Three waiting files that fail at one start (one emptied, two copies of
// it): the start says what it did in one message, which names the files set
// aside and the file their deposits are in now; the log keeps each message.
TEST_F(DirectDepositPosting, AStartWithMoreThanTwoThingsToSayTellsThemInOneMessage) {
    twoDepositsWaiting();
    ASSERT_FALSE(HasFailure());
    const std::string good = fileBytes(kACHTransmitFileName);
    const std::string companion = linuxBytes(companionPath(kACHTransmitFileName));
    for (const std::string copy : {"ACH Transmit File copy.txt", "ACH Transmit File copy 2.txt"}) {
        std::ofstream(dataPath(copy), std::ios::binary) << good;
        std::ofstream(companionPath(copy), std::ios::binary) << companion;
    }
    std::ofstream(dataPath(kACHTransmitFileName), std::ios::binary | std::ios::trunc);

    const std::size_t shown = platform::ShownAlerts().size();
    user.clear();
    user.alertButton(1);
    ACHSUPPORT_ACHINITIALIZE();
    const std::vector<std::string> told = AlertsSince(shown);
    ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
    // (The files are named as far as the message holds their names.)
    EXPECT_EQ(told[0], "The Direct Deposit files were checked against the pay histories.  Set aside, not to be sent: 3 "
                       "files.  Their deposits are now in \"ACH Transmit File.txt\".  The Payroll Log has all 6 "
                       "messages.");
    EXPECT_EQ(achsupport::SetAsideTransmitFilePaths().size(), 3u);
    EXPECT_EQ(achsupport::TransmitFilesInFolder(), std::vector<std::string>{kACHTransmitFileName});
    EXPECT_EQ(achsupport::DepositsOfWaitingFiles().size(), 2u);
}

// A file left unfinished that cannot be completed and whose deposits cannot
// be told (its list gone, its entry into no employee's account) is set aside
// at the opening of the company, which asks nothing before the login; the
// late file is offered after a login that may make it, and only then.
TEST_F(DirectDepositPosting, TheLateFileIsOfferedOnlyAfterALoginThatMayMakeIt) {
    storeAccounts = true;
    ASSERT_TRUE(postDeposit(kLopez));
    // The program stopped in the open period: the file has no control records.
    const std::string unfinished = WithField(fileBytes(kACHTransmitFileName), 2, 13, "5555");
    ASSERT_EQ(unfinished.size(), 3u * 96);
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "a login that may" : "a login that may not");
        std::filesystem::remove_all(dataPath("DO NOT SEND ACH Transmit.txt"));
        std::filesystem::remove_all(companionPath("DO NOT SEND ACH Transmit.txt"));
        std::ofstream(dataPath(kACHTransmitFileName), std::ios::binary | std::ios::trunc) << unfinished;
        std::filesystem::remove(companionPath(kACHTransmitFileName));
        // The opening: one message, no question.
        const std::size_t shown = platform::ShownAlerts().size();
        user.clear();
        user.alertButton(1);
        ACHSUPPORT_ACHINITIALIZE();
        const std::vector<std::string> told = AlertsSince(shown);
        ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
        EXPECT_EQ(told[0].rfind("The Direct Deposit file \"ACH Transmit File.txt\" was left unfinished and cannot be "
                                "completed: ",
                                0),
                  0u)
            << told[0];
        EXPECT_EQ(told[0].find("Make a late Direct Deposit file now?"), std::string::npos) << told[0];
        EXPECT_EQ(fileBytes("DO NOT SEND ACH Transmit.txt"), unfinished);
        // After the login.
        if (allowed) user.alertButton(2);  // not now
        achsupport::AskLateFileQuestion(allowed);
        const std::vector<std::string> asked = AlertsSince(shown + 1);
        if (allowed) {
            ASSERT_EQ(asked.size(), 1u) << ::testing::PrintToString(asked);
            EXPECT_NE(asked[0].find("Make a late Direct Deposit file now?"), std::string::npos) << asked[0];
        } else {
            EXPECT_EQ(asked, std::vector<std::string>{});
        }
        EXPECT_TRUE(user.finished());
        // Asked once only.
        achsupport::AskLateFileQuestion(true);
        EXPECT_EQ(AlertsSince(shown + 1).size(), asked.size());
    }
}

}  // namespace
