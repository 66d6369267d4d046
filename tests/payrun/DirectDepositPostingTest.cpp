// Direct deposits of the sample company's pay run in the transmit file: a
// check replaced or deleted after its deposit leaves one entry per paid check
// (the file read back by the NACHA reader of the tests), and a deposit in a
// file completed for the bank is not changed behind the bank's back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledgers/ACHSupport.h"
#include "ledgers/NewEditYTD.h"
#include "platform/Dialogs.h"
#include "tests/ledgers/AchReader.h"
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

}  // namespace
