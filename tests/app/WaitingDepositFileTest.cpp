// The main job and the direct-deposit files waiting to be sent, with the
// built program as the run command starts it: a waiting transmit file
// emptied between two runs is named at the next start, set aside so that it
// is not sent, and its deposit is written again from the pay histories; the
// closing lines name every file still waiting and the one set aside.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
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

// The next run on what a person may leave: the waiting file's deposit for
// Maria Lopez lowered to 1,000.00 (the control records made to agree, as an
// editor of the file makes them) and its companion (its list of checks)
// deleted, beside a desktop copy of the file as written, with its companion;
// and a file standing where the day's backup folder goes. The main job goes
// to its end: the lowered file, compared with the books by its entries, is
// set aside (not taken for a damaged employee file), her deposit of
// 1,754.82 stands in one sendable file, and the backup that could not be
// written is named, with exit status 7.
TEST_F(WaitingDepositFile, AChangedFileWithoutItsListIsSetAsideAndAFailedBackupIsNamed) {
    std::string output;
    int status = runMainJob("12/11/26", output);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    const std::string folder = home() + "/" + kEmployeeFiles;
    namespace fs = std::filesystem;
    fs::copy_file(folder + "/ACH Transmit File.txt", folder + "/ACH Transmit File copy.txt");
    fs::copy_file(folder + "/._ACH Transmit File.txt", folder + "/._ACH Transmit File copy.txt");
    std::string bytes = readFile(std::string(kEmployeeFiles) + "/ACH Transmit File.txt");
    ASSERT_EQ(bytes.substr(2 * 96 + 29, 10), "0000175482") << "Maria Lopez's deposit of 1,754.82";
    // Lowered, and the batch and file control records made to agree.
    const auto put = [&bytes](std::size_t at, const std::string& digits) { bytes.replace(at, digits.size(), digits); };
    put(2 * 96 + 29, "0000100000");
    for (std::size_t at = 0; at + 96 <= bytes.size(); at += 96) {
        if (bytes[at] == '6' && (bytes.compare(at + 1, 2, "27") == 0 || bytes.compare(at + 1, 2, "37") == 0))
            put(at + 29, "0000100000");
        if (bytes[at] == '8') {
            if (bytes.compare(at + 20, 12, "000000175482") == 0) put(at + 20, "000000100000");
            put(at + 32, "000000100000");
        }
        if (bytes[at] == '9' && bytes.compare(at, 94, std::string(94, '9')) != 0) {
            if (bytes.compare(at + 31, 12, "000000175482") == 0) put(at + 31, "000000100000");
            put(at + 43, "000000100000");
        }
    }
    ASSERT_TRUE(achtest::ReadAch(bytes).problems.empty()) << ::testing::PrintToString(achtest::ReadAch(bytes).problems);
    writeFile(std::string(kEmployeeFiles) + "/ACH Transmit File.txt", bytes);
    fs::remove(folder + "/._ACH Transmit File.txt");
    const std::string day = home() + "/Documents/Payroll Backups/Sample Company/12:18:26 backup";
    writeFile("Documents/Payroll Backups/Sample Company/12:18:26 backup", "not a folder");

    status = runMainJob("12/18/26", output);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 7) << output;
    EXPECT_NE(output.find("Not written:      " + day + "/Payroll Backup (error "), std::string::npos) << output;
    EXPECT_EQ(output.find("The run ended normally"), std::string::npos) << output;
    EXPECT_NE(output.find("Not to be sent:   " + folder + "/DO NOT SEND ACH Transmit.txt\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("Waiting to send:  " + folder + "/ACH Transmit File copy.txt\n"), std::string::npos)
        << output;
    EXPECT_EQ(readFile(std::string(kEmployeeFiles) + "/DO NOT SEND ACH Transmit.txt"), bytes);
    const std::string log = readFile("Documents/Zeruvu Debug Log.txt");
    EXPECT_EQ(log.find("is damaged: its companion is missing"), std::string::npos) << log;
    // Her deposit of the books in one sendable file.
    int hers = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("ACH Transmit File", 0) != 0) continue;
        const achtest::AchFile f = achtest::ReadAch(readFile(std::string(kEmployeeFiles) + "/" + name));
        EXPECT_TRUE(f.problems.empty()) << name << ::testing::PrintToString(f.problems);
        for (const achtest::Entry& entry : f.entries)
            if (entry.amount == 175482 && achtest::Trimmed(entry.name) == "MARIA LOPEZ") ++hers;
    }
    EXPECT_EQ(hers, 1);
}

}  // namespace
