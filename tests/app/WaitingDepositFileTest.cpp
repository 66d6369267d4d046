// The main job and the direct-deposit files waiting to be sent, with the
// built program as the run command starts it: a waiting transmit file
// emptied between two runs is named at the next start, set aside so that it
// is not sent, and its deposit is written again from the pay histories; the
// closing lines name every file still waiting and the one set aside.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "tests/ledgers/AchReader.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchHome.h"

#ifndef PAYROLL_PROGRAM
#error "PAYROLL_PROGRAM names the program built"
#endif

namespace {

constexpr const char* kEmployeeFiles = "Documents/Zeruvu Varezev/Sample Company/Employee Files ƒ";

class WaitingDepositFile : public ScratchHome {
protected:
    // The main job dated date on this home; its output. The wait status.
    int runMainJob(const char* date, std::string& output) {
        return testsupport::RunProgram(PAYROLL_PROGRAM, {}, home(),
                                       {{"PAYROLL_RUN_DATE", date}, {"PAYROLL_DISK_FLUSH", "off"}},
                                       home() + "/main-job-output.txt", output);
    }
};

TEST_F(WaitingDepositFile, AnEmptiedWaitingFileIsSetAsideAndItsDepositWrittenAgain) {
    std::string output;
    int status = runMainJob("12/11/26", output);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    const std::string waiting = std::string(kEmployeeFiles) + "/ACH Transmit File.txt";
    ASSERT_NE(readFile(waiting).find("0000175482"), std::string::npos) << "Maria Lopez's deposit of 1,754.82";
    writeFile(waiting, "");

    status = runMainJob("12/18/26", output);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    const std::string folder = home() + "/" + kEmployeeFiles;
    EXPECT_NE(output.find("Not to be sent:   " + folder + "/DO NOT SEND ACH Transmit.txt\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("Waiting to send:  " + folder + "/ACH Transmit File.txt\n"), std::string::npos) << output;
    EXPECT_EQ(readFile(std::string(kEmployeeFiles) + "/DO NOT SEND ACH Transmit.txt"), "");
    const achtest::AchFile f = achtest::ReadAch(readFile(waiting));
    EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
    ASSERT_EQ(f.entries.size(), 2u);
    EXPECT_EQ(f.entries[0].amount, 175482);
    EXPECT_EQ(achtest::Trimmed(f.entries[0].name), "MARIA LOPEZ");
}

}  // namespace
