// Direct deposits of the sample company's pay run in the transmit file: a
// check replaced or deleted after its deposit leaves one entry per paid check
// (the file read back by the NACHA reader of the tests), a deposit in a file
// completed for the bank is not changed behind the bank's back, and a posting
// cut short never leaves a deposit without its check.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "ledgers/ACHSupport.h"
#include "ledgers/NewEditYTD.h"
#include "platform/Dialogs.h"
#include "platform/Journal.h"
#include "platform/Platform.h"
#include "storage/PostingJournal.h"
#include "ui/Utilities.h"
#include "tests/ledgers/AchReader.h"
#include "tests/support/FileTree.h"
#include "tests/support/KillAtEachStep.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Packed.h"

namespace {

constexpr const char* kLopez = "Lopez, Maria";
constexpr const char* kCarter = "Carter, James";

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
    // The Linux paths of the two forks of an employee's pay history.
    static std::vector<std::string> payHistoryPaths(const char* file) {
        FSSpec spec{};
        FSMakeFSSpec(0, GLOBALVARIABLES_ALTVREFS[1], DISKUTILS_RECSNAME(Str255(file)), &spec);
        return {platform::PathOfSpec(spec), platform::CompanionPathOfSpec(spec)};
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
TEST_F(DirectDepositPosting, AReplacedAndADeletedDepositLeaveOneEntryPerPaidCheck) {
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
    ASSERT_TRUE(postDeposit(kCarter));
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

}  // namespace
