// The link targets and starting the linked program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "links/BrovikLink.h"
#include "links/QuickBooksLink.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Gestalt.h"
#include "platform/Launch.h"
#include "platform/Processes.h"
#include "platform/ScriptedUser.h"
#include "storage/CarbonSupport.h"
#include "tests/support/ApplicationFile.h"
#include "tests/support/Screens.h"
#include "tests/support/ScratchHome.h"

namespace {

using platform::ScriptedUser;

std::string Codes() {
    std::string s;
    for (OSType code : QUICKBOOKSLINK_LINKTYPES) s += FourCCToString(code) + " ";
    return s;
}

TEST(LinkTargets, EachTargetSetsItsNameAndCreators) {
    struct Case {
        SmallInt target;
        const char* name;
        const char* codes;
    };
    const Case cases[] = {
        {1, "Brovik", "APRO AIMU ???? ???? "},
        {2, "Foresight Financials", "4D+1 K702 4D05 4D06 "},
        {3, "Quickbooks Pro", "QB40 QBKS ???? ???? "},
        {5, "Quicken", "INTU ???? ???? ???? "},
        {6, "QuickBooks Accounts", "Zarp ???? ???? ???? "},
        {7, "Zarb", "Zarb ???? ???? ???? "},
        {98, "Big Business", "BigS ???? ???? ???? "},
        {99, "Zeruvu Accounting", "PchT ???? ???? ???? "},
    };
    for (const Case& c : cases) {
        GLOBALVARIABLES_MENULINKTO = c.target;
        BROVIKLINK_SETRIGHTLINKS();
        EXPECT_EQ(QUICKBOOKSLINK_LINKTOAPPNAME.utf8(), c.name) << c.target;
        EXPECT_EQ(Codes(), c.codes) << c.target;
    }
    // Targets without a row (none, the older K7 menu, unknown numbers) keep the previous target.
    for (SmallInt unknown : {0, -1, 4, 8, 97, 100}) {
        GLOBALVARIABLES_MENULINKTO = 3;
        BROVIKLINK_SETRIGHTLINKS();
        GLOBALVARIABLES_MENULINKTO = unknown;
        BROVIKLINK_SETRIGHTLINKS();
        EXPECT_EQ(QUICKBOOKSLINK_LINKTOAPPNAME.utf8(), "Quickbooks Pro") << unknown;
        EXPECT_EQ(Codes(), "QB40 QBKS ???? ???? ") << unknown;
    }
}

TEST(LinkTargets, WordTestNeedsACharacterAfterTheWord) {
    struct Case {
        const char* text;
        const char* word;
        bool contains;
    };
    const Case cases[] = {
        {"QuickBooks Pro 2004", "Quickbooks", true},   // begins with the word, any case
        {"quickbooks", "QUICKBOOKS", true},            // equal
        {"My QuickBooks", "Quickbooks", false},        // ends with the word
        {"My Quickbooks!", "Quickbooks", true},
        {"Quick", "Quickbooks", false},
        {"", "Quickbooks", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BROVIKLINK_LAUNCHLINKEDPROGRAM_STRINGCONTAINS(Str255(c.text), Str255(c.word)), c.contains)
            << c.text << " / " << c.word;
}

// What the launch layer was asked to start; the answer of the stub.
std::vector<std::string> gStarted;
OSStatus gAnswer = noErr;
OSStatus RecordStart(const std::vector<std::string>& argv) {
    gStarted.push_back(argv.front());
    return gAnswer;
}

class LinkedProgram : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        platform::SetLaunchHookForTesting(&RecordStart);
        gStarted.clear();
        gAnswer = noErr;
        CARBONSUPPORT_G_IMRUNNINGUNDEROSX = true;
        GLOBALVARIABLES_MENULINKTO = 3;
        std::filesystem::create_directories(home() + "/Programs");
        testsupport::MakeApplicationFile(home() + "/Programs/Books");
        remembered = FSSpec{};
        remembered.vRefNum = kVolumeRefNum;
        remembered.parID = platform::DirIDOfPath(home() + "/Programs");
        remembered.name = Str63("Books");
    }
    void TearDown() override {
        unsetenv("PAYROLL_APP_QB40");
        ScriptedUser::Get().clear();
        ScratchHome::TearDown();
    }
    std::string rememberedPath() const { return home() + "/Programs/Books"; }
    FSSpec remembered{};
    ScriptedUser& user = ScriptedUser::Get();
};

TEST_F(LinkedProgram, RunningProgramIsOnlyBroughtToTheFront) {
    platform::AddProcessForTesting(FourCC("APPL"), FourCC("QBKS"));
    GLOBALVARIABLES_G_QUICKBOOKSISHERE = remembered;
    EXPECT_TRUE(LaunchLinkedProgram());
    ASSERT_EQ(platform::FrontProcessRequests().size(), 1u);
    EXPECT_EQ(platform::FrontProcessRequests()[0], FourCC("QBKS"));
    EXPECT_TRUE(gStarted.empty());
}

TEST_F(LinkedProgram, ProgramFoundByCreatorMustBeNamedQuickbooks) {
    struct Case {
        const char* programFile;
        bool startedByCreator;
    };
    const Case cases[] = {{"Quickbooks Pro 2006", true}, {"quickbooks-7", true}, {"My Quickbooks", false}};
    for (const Case& c : cases) {
        gStarted.clear();
        const std::string path = home() + "/Programs/" + c.programFile;
        setenv("PAYROLL_APP_QB40", path.c_str(), 1);
        GLOBALVARIABLES_G_QUICKBOOKSISHERE = remembered;
        EXPECT_TRUE(LaunchLinkedProgram()) << c.programFile;
        ASSERT_EQ(gStarted.size(), 1u) << c.programFile;
        EXPECT_EQ(gStarted[0], c.startedByCreator ? path : rememberedPath()) << c.programFile;
    }
}

TEST_F(LinkedProgram, CancellingTheSearchReturnsFalseAndKeepsTheLocation) {
    // Not installed, no remembered location: the user is asked.
    for (bool cancelAlert : {true, false}) {
        GLOBALVARIABLES_G_QUICKBOOKSISHERE = FSSpec{};
        const std::size_t alertsBefore = platform::ShownAlerts().size();
        user.clear();
        if (cancelAlert) {
            user.waitAlert().screenshot(testsupport::ScreensFolder("links") + "/locate-program.png").alertButton(2);
        } else {
            user.alertButton(1).cancelOpen();
        }
        EXPECT_FALSE(LaunchLinkedProgram());
        const auto& alerts = platform::ShownAlerts();
        ASSERT_EQ(alerts.size(), alertsBefore + 1);  // the question only, no error message
        EXPECT_EQ(alerts.back().alertID, 1001);
        EXPECT_NE(alerts.back().texts.back().find("Please locate \"Quickbooks Pro\".  I'll remember"),
                  std::string::npos);
        EXPECT_TRUE(GLOBALVARIABLES_G_QUICKBOOKSISHERE.name.empty());
        EXPECT_TRUE(gStarted.empty());
    }
}

TEST_F(LinkedProgram, ChosenProgramIsRememberedAndStarted) {
    user.alertButton(1).answerOpen(rememberedPath());
    EXPECT_TRUE(LaunchLinkedProgram());
    EXPECT_EQ(GLOBALVARIABLES_G_QUICKBOOKSISHERE.name.utf8(), "Books");
    EXPECT_EQ(LongInt(GLOBALVARIABLES_G_QUICKBOOKSISHERE.parID), LongInt(remembered.parID));
    EXPECT_EQ(gStarted, std::vector<std::string>{rememberedPath()});
}

// Which program the program starts is a setting of the full-access login:
// the restricted and the time-card user are told so when the program is not
// found, and nothing is asked, started or remembered; a location remembered
// earlier that holds no application is not started for them either.
TEST_F(LinkedProgram, OnlyAFullAccessLoginChoosesTheProgram) {
    const std::string script = home() + "/Programs/books.sh";
    writeFile("Programs/books.sh", "#!/bin/sh\ntouch \"$HOME/ran\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    FSSpec scriptSpec = remembered;
    scriptSpec.name = Str63("books.sh");
    for (bool timeCard : {false, true}) {
        for (bool scriptRemembered : {false, true}) {
            SCOPED_TRACE(std::string(timeCard ? "time-card user" : "restricted user") +
                         (scriptRemembered ? ", a script remembered" : ""));
            GLOBALVARIABLES_THESECURITY.signedIn = !timeCard;
            GLOBALVARIABLES_SECONDARYSEC.signedIn = timeCard;
            GLOBALVARIABLES_G_QUICKBOOKSISHERE = scriptRemembered ? scriptSpec : FSSpec{};
            gStarted.clear();
            user.clear();
            user.alertButton(1);
            EXPECT_FALSE(LaunchLinkedProgram());
            EXPECT_TRUE(user.finished()) << user.describeScreen();
            ASSERT_NE(user.lastAlert(), nullptr);
            EXPECT_EQ(user.lastAlert()->alertID, 1045);
            EXPECT_EQ(user.lastAlert()->texts.back(), "You don't have security access to this feature.");
            EXPECT_TRUE(gStarted.empty());
            EXPECT_EQ(GLOBALVARIABLES_G_QUICKBOOKSISHERE.name.utf8(), scriptRemembered ? "books.sh" : "");
        }
    }
    EXPECT_FALSE(std::filesystem::exists(home() + "/ran"));
}

// What the full-access login chooses must be an application: a script (or a
// document) is refused with a message, neither started nor remembered.
TEST_F(LinkedProgram, AChosenScriptIsNeitherStartedNorRemembered) {
    const std::string script = home() + "/Programs/books.sh";
    writeFile("Programs/books.sh", "#!/bin/sh\ntouch \"$HOME/ran\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    writeFile("Programs/notes.txt", "not a program");
    for (const char* chosen : {"books.sh", "notes.txt"}) {
        SCOPED_TRACE(chosen);
        GLOBALVARIABLES_G_QUICKBOOKSISHERE = FSSpec{};
        gStarted.clear();
        user.clear();
        user.alertButton(1).answerOpen(home() + "/Programs/" + chosen).alertButton(1);
        EXPECT_FALSE(LaunchLinkedProgram());
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        ASSERT_NE(user.lastAlert(), nullptr);
        EXPECT_EQ(user.lastAlert()->texts.back(),
                  std::string("\"") + chosen + "\" is not an application, so it was neither started nor remembered.");
        EXPECT_TRUE(gStarted.empty());
        EXPECT_TRUE(GLOBALVARIABLES_G_QUICKBOOKSISHERE.name.empty());
    }
    // A script remembered by an earlier version is not started either: the
    // person is asked where the program is.
    GLOBALVARIABLES_G_QUICKBOOKSISHERE = remembered;
    GLOBALVARIABLES_G_QUICKBOOKSISHERE.name = Str63("books.sh");
    gStarted.clear();
    user.clear();
    user.alertButton(2);
    EXPECT_FALSE(LaunchLinkedProgram());
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(user.lastAlert()->alertID, 1001);
    EXPECT_TRUE(gStarted.empty());
    EXPECT_FALSE(std::filesystem::exists(home() + "/ran"));
}

TEST_F(LinkedProgram, FailedStartsAreReportedOnce) {
    struct Case {
        OSStatus answer;
        std::size_t tries;
        const char* message;
    };
    const Case cases[] = {
        {memFullErr, 4, "There isn't enough memory to load Quickbooks Pro.  Just double click on it from the Finder."},
        {kLaunchFailedErr, 1,
         "Error #-10810 trying to launch Quickbooks Pro.  Just double click on it from the Finder."},
    };
    for (const Case& c : cases) {
        gStarted.clear();
        gAnswer = c.answer;
        GLOBALVARIABLES_G_QUICKBOOKSISHERE = FSSpec{};
        user.clear();
        user.alertButton(1).answerOpen(rememberedPath()).alertButton(1);
        EXPECT_FALSE(LaunchLinkedProgram());
        EXPECT_EQ(gStarted.size(), c.tries);
        ASSERT_NE(user.lastAlert(), nullptr);
        EXPECT_EQ(user.lastAlert()->alertID, 1045);
        EXPECT_EQ(user.lastAlert()->texts.back(), c.message);
    }
}

TEST_F(LinkedProgram, BrovikFoldersBesidePayDefaultsOrChosen) {
    std::filesystem::create_directories(home() + "/Prefs/Brovik Preferences Folder");
    GLOBALVARIABLES_PDVREFNUM = platform::DirIDOfPath(home() + "/Prefs");
    EXPECT_EQ(FindBrovikPrefs(), platform::DirIDOfPath(home() + "/Prefs/Brovik Preferences Folder"));
    // "Brovik Folder" is missing: the user is asked, and cancels.
    user.cancelOpen();
    EXPECT_EQ(FindBrovikPrefs1(), 0);
    writeFile("Elsewhere/Brovik Prefs", "p");
    user.answerOpen(home() + "/Elsewhere/Brovik Prefs");
    EXPECT_EQ(FindBrovikPrefs1(), platform::DirIDOfPath(home() + "/Elsewhere"));
}

}  // namespace

namespace {

TEST_F(LinkedProgram, FileFilterAppleEventsAndInvisibleFiles) {
    GLOBALVARIABLES_MENULINKTO = 2;
    BROVIKLINK_SETRIGHTLINKS();
    struct Case {
        OSType creator;
        bool hidden;
    };
    const Case cases[] = {{FourCC("4D+1"), false}, {FourCC("4D06"), false}, {FourCC("QB40"), true}};
    for (const Case& c : cases) {
        CatInfo info{};
        info.finderInfo.fdCreator = c.creator;
        EXPECT_EQ(BROVIKLINK_LAUNCHFILTER(&info), c.hidden) << FourCCToString(c.creator);
    }

    platform::SetGestaltForTesting(FourCC("evnt"), 1);
    EXPECT_TRUE(BROVIKLINK_APPLEEVENTSSUPPORTED());
    platform::SetGestaltForTesting(FourCC("evnt"), 2);
    EXPECT_FALSE(BROVIKLINK_APPLEEVENTSSUPPORTED());
    platform::RemoveGestaltForTesting(FourCC("evnt"));
    EXPECT_FALSE(BROVIKLINK_APPLEEVENTSSUPPORTED());

    EXPECT_EQ(BROVIKLINK_MAKEINVISIBLE(Str255("Books"), remembered.parID), noErr);
    FInfo finder{};
    ASSERT_EQ(HGetFInfo(0, remembered.parID, Str255("Books"), &finder), noErr);
    EXPECT_NE(finder.fdFlags & kIsInvisible, 0);
    EXPECT_EQ(BROVIKLINK_MAKEINVISIBLE(Str255("Missing"), remembered.parID), fnfErr);
}

}  // namespace
