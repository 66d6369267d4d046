#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Launch.h"
#include "platform/Navigation.h"
#include "platform/ScriptedUser.h"
#include "platform/Sound.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Packed.h"

namespace {

using platform::ScriptedUser;

class NavigationTest : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();
    LongInt documents = 0;

    void SetUp() override {
        ScratchHome::SetUp();
        SmallInt vRef;
        ASSERT_EQ(FindFolder(kOnSystemDisk, kDocumentsFolderType, true, &vRef, &documents), noErr);
    }
};

TEST_F(NavigationTest, TheScriptAnswersOpenAndSaveDialogs) {
    writeFile("Documents/Acme.txt", "data");
    user.answerOpen("~/Documents/Acme.txt").answerSave(home() + "/Documents/New:Report").cancelSave();
    NavReplyRecord reply;
    ASSERT_EQ(NavGetFile(nullptr, &reply, nullptr), noErr);
    ASSERT_TRUE(reply.validRecord);
    ASSERT_EQ(reply.selection.size(), 1u);
    EXPECT_EQ(Packed(reply.selection[0].parID), documents);
    EXPECT_EQ(reply.selection[0].name, "Acme.txt");

    NavDialogOptions options;
    NavGetDefaultDialogOptions(&options);
    options.savedFileName = "Untitled";
    ASSERT_EQ(NavPutFile(nullptr, &reply, &options, FourCC("TEXT"), FourCC("ttxt")), noErr);
    EXPECT_TRUE(reply.validRecord);
    EXPECT_FALSE(reply.replacing);
    EXPECT_EQ(reply.selection[0].name, "New/Report") << "a \":\" on disk is a \"/\" in the name";
    EXPECT_EQ(reply.fileType, FourCC("TEXT"));
    EXPECT_EQ(NavPutFile(nullptr, &reply, &options, FourCC("TEXT"), FourCC("ttxt")), userCanceledErr);
    EXPECT_FALSE(reply.validRecord);

    // Answers the program did not ask for, or that name nothing, stop the run.
    user.answerOpen("~/Documents/Missing.txt");
    EXPECT_THROW(NavGetFile(nullptr, &reply, nullptr), platform::ScriptFailure);
    user.clear();
    user.answerSave("~/Documents/x");
    EXPECT_THROW(NavGetFile(nullptr, &reply, nullptr), platform::ScriptFailure);
    user.clear();
    user.answerSave("/etc/passwd");
    EXPECT_THROW(NavPutFile(nullptr, &reply, nullptr, 0, 0), platform::ScriptFailure) << "outside the volume";
}

TEST_F(NavigationTest, WithoutAnAnswerTheLayersOwnDialogIsShown) {
    writeFile("Documents/Existing.txt", "x");
    writeFile("Documents/Sub/Inner.txt", "x");
    // Save: a bad name is refused with a beep, a good one is taken.
    user.waitDialog(platform::kNavSaveDialogID)
        .expectItemText(7, "Report.txt")
        .type(".")  // the proposed name is selected: typing replaces it
        .key("return")
        .expectDialog(platform::kNavSaveDialogID)
        .key("backspace")
        .type("Payroll Report")
        .key("return");
    NavDialogOptions options;
    options.savedFileName = "Report.txt";
    NavReplyRecord reply;
    const int beeps = platform::BeepCount();
    ASSERT_EQ(NavPutFile(nullptr, &reply, &options, FourCC("TEXT"), FourCC("ttxt")), noErr);
    EXPECT_EQ(platform::BeepCount(), beeps + 1);
    EXPECT_EQ(reply.selection[0].name, "Payroll Report");
    EXPECT_EQ(Packed(reply.selection[0].parID), documents);
    EXPECT_EQ(FrontWindow(), nullptr);

    // Open: the rows are the folder's entries in name order; a double click on
    // a folder opens it, on a file chooses it.
    const SmallInt row = 16;
    user.waitDialog(platform::kNavOpenDialogID)
        .doubleClickItemAt(4, Point{SmallInt(1 + row + 8), 40})   // "Sub"
        .doubleClickItemAt(4, Point{SmallInt(1 + 8), 40});        // "Inner.txt"
    ASSERT_EQ(NavGetFile(nullptr, &reply, nullptr), noErr);
    EXPECT_EQ(reply.selection[0].name, "Inner.txt");

    user.waitDialog(platform::kNavOpenDialogID).key("escape");
    EXPECT_EQ(NavGetFile(nullptr, &reply, nullptr), userCanceledErr);
}

// A folder of more entries than the list shows: the arrow keys move the
// selection past its last row and the list follows, so that every entry can
// be chosen (with Return), and back up to the first.
TEST_F(NavigationTest, TheArrowKeysReachEveryEntryOfALongFolder) {
    for (int k = 1; k <= 30; ++k) writeFile("Documents/File " + std::string(k < 10 ? "0" : "") + std::to_string(k), "x");
    NavReplyRecord reply;
    const struct {
        int downs, ups;
        const char* chosen;
    } cases[] = {{1, 0, "File 01"}, {25, 0, "File 25"}, {40, 0, "File 30"}, {30, 29, "File 01"}, {30, 3, "File 27"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.downs << " down, " << c.ups << " up");
        user.waitDialog(platform::kNavOpenDialogID);
        for (int k = 0; k < c.downs; ++k) user.key("down");
        for (int k = 0; k < c.ups; ++k) user.key("up");
        user.key("return");
        ASSERT_EQ(NavGetFile(nullptr, &reply, nullptr), noErr);
        EXPECT_EQ(reply.selection[0].name, c.chosen);
    }
    // The row shown under the pointer after scrolling is the one a click takes.
    user.waitDialog(platform::kNavOpenDialogID);
    for (int k = 0; k < 25; ++k) user.key("down");
    user.doubleClickItemAt(4, Point{SmallInt(1 + 8), 40});
    ASSERT_EQ(NavGetFile(nullptr, &reply, nullptr), noErr);
    // (Eleven rows show: the 25th entry is the last of them.)
    EXPECT_EQ(reply.selection[0].name, "File 15");
}

std::vector<std::string> gStarted;
OSStatus Started(const std::vector<std::string>& argv) {
    gStarted = argv;
    return noErr;
}

TEST_F(NavigationTest, OtherProgramsStartOnlyWhenASettingNamesThem) {
    unsetenv("PAYROLL_APP_RFrt");
    unsetenv("PAYROLL_OPEN_COMMAND");
    platform::SetLaunchHookForTesting(&Started);
    EXPECT_EQ(platform::LaunchSettingName(FourCC("R*ch")), "PAYROLL_APP_R_2Ach");
    EXPECT_EQ(platform::LaunchApplication(FourCC("RFrt"), {"--quiet"}), kNotInstalledErr);
    EXPECT_TRUE(gStarted.empty());

    setenv("PAYROLL_APP_RFrt", "/opt/forms program; rm -rf ~", 1);
    EXPECT_EQ(platform::LaunchApplication(FourCC("RFrt"), {"--quiet"}), noErr);
    EXPECT_EQ(gStarted, (std::vector<std::string>{"/opt/forms program; rm -rf ~", "--quiet"}))
        << "the setting is one program path, never a command line";
    setenv("PAYROLL_OPEN_COMMAND", "/usr/bin/opener", 1);
    EXPECT_EQ(platform::OpenURL("javascript:alert(1)"), paramErr);
    EXPECT_EQ(platform::OpenURL("https://example.com/help?q=1"), noErr);
    EXPECT_EQ(gStarted.back(), "https://example.com/help?q=1");
    writeFile("Documents/Report.txt", "x");
    FSSpec spec;
    ASSERT_EQ(FSMakeFSSpec(0, documents, "Report.txt", &spec), noErr);
    EXPECT_EQ(platform::OpenDocument(spec), noErr);
    EXPECT_EQ(gStarted.back(), home() + "/Documents/Report.txt");
    EXPECT_EQ(platform::Launches().size(), 4u);
    unsetenv("PAYROLL_APP_RFrt");
    unsetenv("PAYROLL_OPEN_COMMAND");
}

}  // namespace
