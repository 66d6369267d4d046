// The diagnostic log: where it lives, its start-up header, the writers, and
// that failures are silent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "storage/PayrollVariables.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Packed.h"

namespace {

const std::string kDashes(70, '-');

class ConsoleLog : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        PAYROLLVARIABLES_RESETALL();
    }
    void TearDown() override {
        PAYROLLVARIABLES_RESETALL();
        ScratchHome::TearDown();
    }
    std::string LogText() const {
        std::ifstream in(platform::PathOfSpec(PAYROLLVARIABLES_LOGFILESPEC), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(ConsoleLog, StartCreatesTheLogInDocumentsWithItsHeader) {
    PAYROLLVARIABLES_INITCONSOLELOGFILE();
    SmallInt vRef = 0;
    LongInt docs = 0;
    ASSERT_EQ(FindFolder(kUserDomain, kDocumentsFolderType, kDontCreateFolder, &vRef, &docs), noErr);
    EXPECT_EQ(Packed(PAYROLLVARIABLES_LOGFILESPEC.parID), docs);
    EXPECT_TRUE(PAYROLLVARIABLES_LOGFILESPEC.name == "Zeruvu Debug Log.txt");
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&PAYROLLVARIABLES_LOGFILESPEC, &info), noErr);
    EXPECT_EQ(info.fdCreator, FourCC("R*ch"));
    EXPECT_EQ(info.fdType, FourCC("TEXT"));
    // The clock of the tests stands at Saturday 12 December 2026, 9:30:00.
    EXPECT_EQ(LogText(), kDashes + "\nPayroll log 12/12/26 @ 9:30:00 AM\n");
}

// A symbolic link planted where the log belongs is not followed: its target
// receives nothing, and the log stays owner-only when the program makes it.
TEST_F(ConsoleLog, ALinkAtTheLogIsNotFollowed) {
    SmallInt vRef = 0;
    LongInt docs = 0;
    ASSERT_EQ(FindFolder(kUserDomain, kDocumentsFolderType, kCreateFolder, &vRef, &docs), noErr);
    const std::string target = home() + "/elsewhere.txt";
    writeFile("elsewhere.txt", "kept\n");
    std::filesystem::create_symlink(target, platform::PathOfDirID(docs) + "/Zeruvu Debug Log.txt");
    PAYROLLVARIABLES_INITCONSOLELOGFILE();
    PAYROLLVARIABLES_CONSOLEWRITE("pay data");
    LogFailure("a failure", -36);
    EXPECT_EQ(readFile("elsewhere.txt"), "kept\n");
}

TEST_F(ConsoleLog, EachStartAppendsAHeaderAfterTheOldContent) {
    PAYROLLVARIABLES_INITCONSOLELOGFILE();
    PAYROLLVARIABLES_CONSOLEWRITE("first run");
    platform::SetClockForTesting(platform::MacSeconds(2026, 12, 13, 14, 5, 9));
    PAYROLLVARIABLES_RESETALL();
    PAYROLLVARIABLES_INITCONSOLELOGFILE();
    EXPECT_EQ(LogText(), kDashes + "\nPayroll log 12/12/26 @ 9:30:00 AM\nfirst run\n" + kDashes +
                             "\nPayroll log 12/13/26 @ 2:05:09 PM\n");
}

TEST_F(ConsoleLog, WritersAppendTheirTextAsItStands) {
    PAYROLLVARIABLES_INITCONSOLELOGFILE();
    const std::size_t header = LogText().size();
    PAYROLLVARIABLES_CONSOLEWRITE("abc");
    PAYROLLVARIABLES_CONSOLEWRITENONEWLINE("x");
    PAYROLLVARIABLES_CONSOLEWRITENUMBER(-42);
    PAYROLLVARIABLES_CONSOLEWRITENUMBERNONEWLINE(7);
    PAYROLLVARIABLES_CONSOLEWRITENUMBER(0);
    PAYROLLVARIABLES_CONSOLEWRITETOFILE("caf\xC3\xA9\t");  // MacRoman e-acute is 0x8E
    PAYROLLVARIABLES_CONSOLEWRITE("");
    PAYROLLVARIABLES_CONSOLEWRITENUMBER(-2147483647 - 1);
    EXPECT_EQ(LogText().substr(header), "abc\nx-42\n70\ncaf\x8E\t\n-2147483648\n");
}

// The log never troubles the program: with no location, or no Documents
// folder to be had, the text is lost quietly.
TEST_F(ConsoleLog, FailuresAreIgnored) {
    PAYROLLVARIABLES_CONSOLEWRITE("before the start");
    PAYROLLVARIABLES_CONSOLEWRITENUMBER(1);
    EXPECT_FALSE(exists("Documents/Zeruvu Debug Log.txt"));

    writeFile("Documents", "a file where the folder should be");
    PAYROLLVARIABLES_INITCONSOLELOGFILE();
    PAYROLLVARIABLES_CONSOLEWRITE("lost");
    EXPECT_EQ(readFile("Documents"), "a file where the folder should be");
}

}  // namespace
