// The updater hand-off: the settings file in Cleanup At Startup names the
// folders and the builds, the updater is started by the platform's program
// launcher (a missing one is told), and documents open only when they are
// regular files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainMenus.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Launch.h"
#include "platform/Platform.h"
#include "platform/ScriptedUser.h"
#include "tests/app/DefaultsHome.h"
#include "tests/support/ScratchHome.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::vector<std::string>> gLaunches;
OSStatus gAnswer = noErr;
OSStatus RecordLaunch(const std::vector<std::string>& argv) {
    gLaunches.push_back(argv);
    return gAnswer;
}

constexpr const char* kHandOff = ".cache/cleanup-at-startup/payrollupdateconfig.ini";

class Updater : public DefaultsHome {
protected:
    void SetUp() override {
        DefaultsHome::SetUp();
        if (HasFatalFailure()) return;
        fs::create_directories(home() + "/Program");
        initutils::SetInstallationFolderForTesting(home() + "/Program");
        GLOBALVARIABLES_G_NEWVIEWERINSTALLED = true;
        gLaunches.clear();
        gAnswer = noErr;
        setenv("PAYROLL_OPEN_COMMAND", "/usr/bin/xdg-open", 1);
        setenv(platform::LaunchSettingName(kUpdaterSignature).c_str(), "/opt/updater/updater", 1);
        platform::SetLaunchHookForTesting(&RecordLaunch);
    }
    void TearDown() override {
        unsetenv("PAYROLL_OPEN_COMMAND");
        unsetenv(platform::LaunchSettingName(kUpdaterSignature).c_str());
        platform::ResetLaunchForTesting();
        ScratchHome::TearDown();
    }
    std::vector<std::vector<std::string>> handOffLines() const {
        std::vector<std::vector<std::string>> lines;
        std::stringstream in(readFile(kHandOff));
        for (std::string line; std::getline(in, line, '\r');) {
            std::vector<std::string> fields;
            std::stringstream f(line);
            for (std::string field; std::getline(f, field, '\t');) fields.push_back(field);
            lines.push_back(fields);
        }
        return lines;
    }
};

TEST_F(Updater, TheHandOffNamesFoldersAndBuildsAndTheLauncherStartsTheUpdater) {
    ASSERT_TRUE(LaunchUpdater());
    const auto lines = handOffLines();
    ASSERT_EQ(lines.size(), 8u);  // no forms-program line: the newer one is installed
    EXPECT_EQ(lines[0], (std::vector<std::string>{"1"}));
    EXPECT_EQ(lines[1].size(), 10u);
    EXPECT_EQ(lines[1][1], std::to_string(GLOBALVARIABLES_ALTVREFS[0]));
    EXPECT_EQ(lines[2][2], "Zeruvu Varezev");
    EXPECT_EQ(lines[3], (std::vector<std::string>{"2", "2", "Zeruvu Payroll Resources", "Zeruvu Payroll Resources",
                                                  "100", "175"}));
    // A time-card program that is absent still has its line, with build 100.
    EXPECT_EQ(lines[7], (std::vector<std::string>{"7", "1", kTimeCardProgramName, kTimeCardProgramName, "100", "175"}));
    ASSERT_EQ(gLaunches.size(), 1u);
    EXPECT_EQ(gLaunches[0].back(), home() + "/" + kHandOff);
}

TEST_F(Updater, AMissingUpdaterOrAFailedStartIsTold) {
    const struct {
        OSStatus answer;
        const char* text;
    } cases[] = {
        {kNotInstalledErr,
         "Sorry, but the application \"Zeruvu Updater\" must be in the same folder as payroll to run updates."},
        {-36, "Error #-36 running the update application."},
    };
    setenv(platform::LaunchSettingName(kUpdaterSignature).c_str(), "/opt/updater/updater", 1);
    for (const auto& c : cases) {
        // A launcher setting that names no program is an updater that is not installed.
        if (c.answer == kNotInstalledErr)
            unsetenv(platform::LaunchSettingName(kUpdaterSignature).c_str());
        else
            setenv(platform::LaunchSettingName(kUpdaterSignature).c_str(), "/opt/updater/updater", 1);
        gAnswer = c.answer == kNotInstalledErr ? noErr : c.answer;
        user.alertButton(1);
        EXPECT_FALSE(LaunchUpdater());
        EXPECT_TRUE(user.finished());
        ASSERT_FALSE(platform::ShownAlerts().empty());
        EXPECT_EQ(platform::ShownAlerts().back().texts.at(0), c.text);
    }
}

// Check for Updates… tells the hand-off file written and where, once the
// updater started with it; on a full disk or in a folder that may not be written the person
// is told why it was not, and the updater is not started.
TEST_F(Updater, TheHandOffIsToldWrittenOrWhyNot) {
    enum class Fault { None, DiskFull, ReadOnly };
    const struct Case {
        const char* what;
        Fault fault;
        const char* why;  // after the file's place
    } cases[] = {
        {"written", Fault::None, "; the update application was started with it."},
        {"disk full", Fault::DiskFull, " could not be written: the disk is full (error -34)."},
        {"folder read-only", Fault::ReadOnly, " could not be written: writing there is not permitted (error -54)."},
    };
    const fs::path file = fs::path(home()) / kHandOff;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gLaunches.clear();
        if (c.fault == Fault::DiskFull) platform::test::FillDiskAtNthWrite(1);
        if (c.fault == Fault::ReadOnly) platform::test::RefuseWritingIn(file.parent_path().string());
        const std::size_t shown = platform::ShownAlerts().size();
        user.alertButton(1);
        MAINMENUS_HANDLEINTERNETMENU(1);  // Check for Updates…
        platform::test::FailNthWrite(0);
        platform::test::RefuseWritingIn("");
        EXPECT_TRUE(user.finished());
        const std::string where =
            "update application's settings file was written: \"" + file.filename().string() + "\" in the folder \"" +
            file.parent_path().string() + "\"";
        ASSERT_EQ(platform::ShownAlerts().size(), shown + 1);
        EXPECT_EQ(platform::ShownAlerts().back().texts.at(0), (c.fault == Fault::None ? "The " : "No ") + where + c.why);
        const auto updaters = std::count_if(gLaunches.begin(), gLaunches.end(),
                                            [](const auto& argv) { return argv.front() == "/opt/updater/updater"; });
        EXPECT_EQ(updaters, c.fault == Fault::None ? 1 : 0);
    }
}

TEST_F(Updater, OnlyRegularFilesAreOpened) {
    fs::create_directories(home() + "/Docs/Folder");
    writeFile("Docs/Manual.pdf", "%PDF");
    const LongInt docs = platform::DirIDOfPath(home() + "/Docs");
    FSSpec spec{};
    spec.parID = docs;
    for (const char* name : {"Folder", "Missing.pdf"}) {
        spec.name = Str63(name);
        EXPECT_NE(PopFinderItem(spec), noErr) << name;
    }
    spec.name = Str63("Manual.pdf");
    EXPECT_EQ(PopFinderItem(spec), noErr);
    ASSERT_EQ(gLaunches.size(), 1u);
    EXPECT_EQ(gLaunches[0].back(), home() + "/Docs/Manual.pdf");
}

}  // namespace
