/*
 * Checks how the year-end code hands a form to the external forms program: the start-up file it
 * writes, the program it picks and the exchange file that goes with it. Each test starts from the
 * fixture's sample company and calls the launcher, then compares files in the private exchange
 * folder and the recorded launch attempts with expected values. The environment setting, the
 * launch record, the control number and the captured start-up text are process-wide, so their
 * state matters between steps. Alert answers are queued before the call that shows the alert.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/EditCompInfo.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Launch.h"
#include "platform/Resources.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/ApplicationFile.h"
#include "tests/support/Screens.h"
#include "yearend/ExchangeFile.h"
#include "yearend/FormsLauncher.h"

namespace {

// Binary mode keeps the carriage returns that Lines splits on. A file that cannot be opened gives
// an empty string, so a missing file shows up as a failed comparison.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits at carriage returns and marks an unterminated last line, so a comparison also checks the
// final return: "a\rb" gives "a" and "b <no CR>", while "a\rb\r" gives "a" and "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char ch : text) {
        if (ch == '\r') {
            lines.push_back(line);
            line.clear();
        } else {
            line += ch;
        }
    }
    if (!line.empty()) lines.push_back(line + " <no CR>");
    return lines;
}

std::string FolderPath(LongInt dirID) { return platform::PathOfDirID(dirID) + "/"; }

// What the started forms program was given: its start-up file, read at once.
std::string gStartupSeen;
// Expects exactly the program and one file argument; with any other count the captured text is
// emptied. Returning noErr makes the start count as successful without running a real program.
OSStatus RecordStart(const std::vector<std::string>& argv) {
    gStartupSeen = argv.size() == 2 ? Slurp(argv[1]) : std::string();
    return noErr;
}

class FormsLauncher : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so this stops
        // before the company handle is used.
        if (HasFatalFailure()) return;
        ASSERT_NE(GLOBALVARIABLES_CURRENTCOMPANY, nullptr);
        ein = std::string(reinterpret_cast<const NewCompRec*>(*GLOBALVARIABLES_CURRENTCOMPANY)->ein.bytes());
        ASSERT_EQ(yearend::ExchangeFolder(privateFolder), noErr);
        // A value inherited from the shell would decide which program is tried, so each test
        // begins with the setting absent.
        unsetenv("PAYROLL_APP_RFrt");
        platform::ResetLaunchForTesting();
        gStartupSeen.clear();
    }
    void TearDown() override {
        unsetenv("PAYROLL_APP_RFrt");
        platform::ResetLaunchForTesting();
        SampleCompany::TearDown();
    }
    std::string privatePath(const char* name) const { return FolderPath(privateFolder) + name; }
    bool present(const char* name) const {
        struct stat st {};
        return ::stat(privatePath(name).c_str(), &st) == 0;
    }

    std::string ein;
    // Directory ID of the exchange folder, filled in by SetUp; privatePath and present build on
    // it.
    LongInt privateFolder = 0;
};

TEST_F(FormsLauncher, TheStartupFileNamesTheFormTheDataAndTheCompany) {
    // These lines are expected only when a control number is set, between "HelpFile=" and
    // "[Info]".
    const std::vector<std::string> builder = {"[Builder]", "SkipWizard=1", "ControlNumOption=1",
                                              "ControlNumStart=A-1001", "ControlNumPrefixName=0"};
    struct Case {
        const char* form;
        SmallInt mode;
        const char* controlNumber;
        const char* modeLine;
        const char* formLine;
    } cases[] = {
        {"941 Form", 0, "", "Mode=Normal", "Form=941 Form"},
        {"941 Form", 1, "", "Mode=History", "Form=941 Form"},
        {"HR Review", 2, "", "Mode=HRHistory", "Form=HR Review"},
        {"941 Form", 7, "", "Mode=Normal", "Form=941 Form"},
        {"W-2 Copy A", 0, "A-1001", "Mode=Normal", "Form=W-2 Copy A"},
        {"Caf\xC3\xA9 \x01" "Form", 0, "", "Mode=Normal", "Form=Caf Form"},  // é and a control character dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        // The control number reaches the start-up file through this global, not through an
        // argument, so it must be set before the call.
        RFINDER_G_OUFW2CONTROLNUM = Str255(c.controlNumber);
        FSSpec config{};
        ASSERT_EQ(RFINDER_MAKECONFIGREF(config, Str255(c.form), c.mode), noErr);
        EXPECT_EQ(LongInt(config.parID), privateFolder);
        EXPECT_EQ(Str255(config.name).utf8(), kFormsStartupFileName);
        std::string dataFile(yearend::ExchangeFileName(Str255(c.form).bytes(), ".OUF").bytes());
        // The expected data file name gets the same reduction to printable ASCII, 32 to 126, as
        // the form line: the accented letter and byte 1 go, while the space stays, giving "Caf
        // Form".
        std::erase_if(dataFile, [](char ch) { return uint8_t(ch) < 32 || uint8_t(ch) > 126; });
        std::vector<std::string> want = {"[config]", c.modeLine, c.formLine, "DataFile=" + dataFile,
                                         "Company=" + ein, "CompanyDir=", "HelpFile="};
        if (*c.controlNumber) want.insert(want.end(), builder.begin(), builder.end());
        want.insert(want.end(), {"[Info]", std::string("VendorCode=") + kFormsVendorCode});
        EXPECT_EQ(Lines(Slurp(platform::PathOfSpec(config))), want);
        struct stat st {};
        ASSERT_EQ(::stat(platform::PathOfSpec(config).c_str(), &st), 0);
        // The mask removes the file type bits; what remains must be read and write for the owner
        // alone.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    RFINDER_G_OUFW2CONTROLNUM = Str255();

    // All forms at once: the batch form, with paths and no "[Info]".
    FSSpec config{};
    // An empty form name selects the batch layout.
    ASSERT_EQ(RFINDER_MAKECONFIGREF(config, Str255(), 0), noErr);
    SmallInt volume = 0;
    LongInt desktop = 0;
    ASSERT_EQ(FindFolder(kUserDomain, kDesktopFolderType, kCreateFolder, &volume, &desktop), noErr);
    EXPECT_EQ(Lines(Slurp(platform::PathOfSpec(config))),
              (std::vector<std::string>{"[config]", "mode=batch", "outputPath=" + FolderPath(desktop),
                                        "DataFile=" + privatePath("all_forms.ouf"),
                                        "formsTextPath=" + FolderPath(GLOBALVARIABLES_ALTVREFS[7]) + "forms.txt"}));
}

TEST_F(FormsLauncher, AMissingFormsProgramIsReportedAndNothingIsLeft) {
    user.waitAlert().screenshot(testsupport::ScreensFolder("yearend") + "/forms-program-missing.png").alertButton(1);
    EXPECT_FALSE(LaunchZavurozarWithForm(Str255("941 Form"), 0));
    EXPECT_TRUE(user.finished());
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_NE(user.lastAlert()->texts.front().find("is not installed on this computer"), std::string::npos)
        << user.lastAlert()->texts.front();
    ASSERT_EQ(platform::Launches().size(), 1u);
    // With the setting absent, its own name is what the launcher tries to start, and the failed
    // attempt is still recorded.
    EXPECT_EQ(platform::Launches()[0].argv.front(), "PAYROLL_APP_RFrt");
    EXPECT_FALSE(present(kFormsStartupFileName));
}

TEST_F(FormsLauncher, TheFormsProgramGetsTheStartupFile) {
    setenv("PAYROLL_APP_RFrt", "/opt/forms/program", 1);
    platform::SetLaunchHookForTesting(&RecordStart);
    EXPECT_TRUE(LaunchZavurozarWithForm(Str255("941 Form"), 1));
    ASSERT_EQ(platform::Launches().size(), 1u);
    EXPECT_EQ(platform::Launches()[0].argv,
              (std::vector<std::string>{"/opt/forms/program", privatePath(kFormsStartupFileName)}));
    // Index 1 is the line after "[config]"; mode 1 must come out as History.
    EXPECT_EQ(Lines(gStartupSeen).at(1), "Mode=History");
    // The files stay for the forms program until the next hand-off.
    EXPECT_TRUE(present(kFormsStartupFileName));
    yearend::RemoveHandOffFiles();
    EXPECT_FALSE(present(kFormsStartupFileName));
}

TEST_F(FormsLauncher, TheSavedLocationIsKeptBigEndianAndUsedWhileTheProgramIsThere) {
    FSSpec found{};
    EXPECT_FALSE(RFINDER_RFFINDRUNTIME(found));
    LongInt programs = 0;
    ASSERT_EQ(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Programs"), &programs), noErr);
    ASSERT_EQ(HCreate(kVolumeRefNum, programs, Str255("forms"), FourCC("APPL"), kFormsProgramCreator), noErr);
    FSSpec program{};
    ASSERT_EQ(FSMakeFSSpec(kVolumeRefNum, programs, Str255("forms"), &program), noErr);
    testsupport::MakeApplicationFile(platform::PathOfSpec(program));
    RFINDER_RFSAVERUNTIME(program);

    const SmallInt ref = initutils::OpenPayDefaultsResourceFork();
    ASSERT_GT(ref, 0);
    // Get1Resource searches only the current resource file, so the saved location must really be
    // in the payroll defaults file.
    Handle raw = Get1Resource(kFormsRuntimeResType, kFormsRuntimeResID);
    ASSERT_NE(raw, nullptr);
    // A classic FSSpec: 2 bytes of volume, 4 of parent directory ID and 64 of name.
    ASSERT_EQ(GetHandleSize(raw), 70);
    const auto* b = reinterpret_cast<const uint8_t*>(*raw);
    // The directory ID is put together byte by byte, so the check does not depend on the host's
    // byte order: ID 300 must be stored as 0, 0, 1, 44. Widening to unsigned first keeps the shift
    // by 24 out of the sign bit.
    EXPECT_EQ(LongInt((uint32_t(b[2]) << 24) | (uint32_t(b[3]) << 16) | (uint32_t(b[4]) << 8) | b[5]), programs);
    // The handle belongs to the open resource file, so raw and b must not be used from here on.
    ReleaseResource(raw);
    CloseResFile(ref);

    ASSERT_TRUE(RFINDER_RFFINDRUNTIME(found));
    EXPECT_EQ(LongInt(found.parID), programs);
    platform::SetLaunchHookForTesting(&RecordStart);
    EXPECT_TRUE(LaunchZavurozarWithForm(Str255("941 Form"), 0));
    ASSERT_EQ(platform::Launches().size(), 2u);  // the setting first (not there), then the saved program
    EXPECT_EQ(platform::Launches()[1].argv.front(), platform::PathOfSpec(program));

    // The saved record stays in place; only the program goes, which shows that the lookup checks
    // the file itself.
    ASSERT_EQ(FSpDelete(&program), noErr);
    EXPECT_FALSE(RFINDER_RFFINDRUNTIME(found));
}

TEST_F(FormsLauncher, TheHandOverWritesTheExchangeFileAndLaunchesOnlyForTheCurrentPeriod) {
    // A tax year: the exchange file is written, nothing is started.
    FSSpec spec{};
    EXPECT_TRUE(RFINDER_TESTRFRUNTIME(Str255("941 Form"), Str255(kMasterListFileName), spec, false, 2026, false, 0));
    EXPECT_EQ(LongInt(spec.parID), privateFolder);
    EXPECT_TRUE(present("941 Form.OUF"));
    EXPECT_TRUE(platform::Launches().empty());

    // The current period with no forms program: reported, false, nothing left.
    user.alertButton(1);
    EXPECT_FALSE(RFINDER_STARTSIM(Str255(kMasterListFileName), Str255("941 Form")));
    EXPECT_TRUE(user.finished());
    // One attempt in total confirms that the tax-year call above added none.
    EXPECT_EQ(platform::Launches().size(), 1u);
    EXPECT_FALSE(present("941 Form.OUF"));
    EXPECT_FALSE(present(kFormsStartupFileName));

    // A company name with a slash and a form name that climbs stay inside the folder.
    for (const char* form : {"A/B", "../x"}) {
        SCOPED_TRACE(form);
        FSSpec inside{};
        EXPECT_TRUE(RFINDER_TESTRFRUNTIME(Str255(form), Str255(kMasterListFileName), inside, false, 2026, false, 0));
        EXPECT_EQ(LongInt(inside.parID), privateFolder);
        struct stat st {};
        EXPECT_EQ(::stat(platform::PathOfSpec(inside).c_str(), &st), 0);
        // Searching from position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(platform::PathOfSpec(inside).rfind(FolderPath(privateFolder), 0), 0u);
    }
}

}  // namespace
