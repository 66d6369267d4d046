// A setting that names a folder, a file or a program by a relative path
// would be taken from whatever folder the program was started in: the
// program names it and stops before anything starts (exit status 2),
// making nothing in that folder or in the payroll folder. The program is run
// as a process of its own, started in a scratch folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/MainJob.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchHome.h"

#ifndef PAYROLL_PROGRAM
#error "PAYROLL_PROGRAM names the program built"
#endif

namespace {

namespace fs = std::filesystem;

using PathSettings = ScratchHome;

TEST_F(PathSettings, ARelativePathInASettingIsRefusedBeforeAnythingStarts) {
    const struct {
        const char* name;
        const char* value;
    } cases[] = {{"PAYROLL_PRINT_FOLDER", "relative/pf"},
                 {"PAYROLL_REPORT_FILE", "report.txt"},
                 {"PAYROLL_OPEN_COMMAND", "opener"},
                 {"PAYROLL_PRINT_COMMAND", "bin/lp"},
                 {"PAYROLL_APP_QB40", "apps/books"},
                 {"PAYROLL_SCRIPT", "session.script"}};
    const std::string start = home() + "/start";
    fs::create_directories(start);
    // A script the relative setting would find in the folder the program starts in.
    std::ofstream(start + "/session.script") << "wait dialog 1000\n";
    const fs::path before = fs::current_path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output;
        fs::current_path(start);
        const int status = testsupport::RunProgram(PAYROLL_PROGRAM, {}, home(), {{c.name, c.value}},
                                                   home() + "/output.txt", output);
        fs::current_path(before);
        ASSERT_TRUE(WIFEXITED(status)) << output;
        EXPECT_EQ(WEXITSTATUS(status), mainjob::kStatusArguments) << output;
        EXPECT_NE(output.find(std::string("the setting ") + c.name + " (\"" + c.value + "\") is not a full path"),
                  std::string::npos)
            << output;
        EXPECT_EQ(std::distance(fs::directory_iterator(start), fs::directory_iterator()), 1);
        EXPECT_FALSE(fs::exists(home() + "/Documents/Zeruvu Varezev"));
    }
}

}  // namespace
