// Handing an IIF file to QuickBooks: what the request carries, which answers
// complete the hand-off (only QuickBooks taking the file), the launch when
// QuickBooks is not running, Command-period in the idle routine, and the
// platform's delivery through the program setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "links/IIFExport.h"
#include "links/IIFHandoff.h"
#include "platform/AppleEvents.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Launch.h"
#include "platform/Processes.h"
#include "platform/ScriptedUser.h"
#include "storage/CarbonSupport.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"

namespace {

using platform::ScriptedUser;

// The scripted QuickBooks: the answers of the sends in turn (the last one
// repeats), and what each send carried.
std::vector<OSErr> gAnswers;
std::size_t gSends = 0;
std::vector<FSSpec> gFiles;
// Two entries for each send, the event's class and then its ID.
std::vector<OSType> gTargets;
// When set, a send first runs the idle routine it was given, as a delivery that has to wait would.
bool gCallIdle = false;

OSErr ScriptedSend(const AppleEvent& event, links::AESendIdleProc idle) {
    FSSpec file{};
    if (links::ImportRequestFile(event, file)) gFiles.push_back(file);
    DescType type = 0;
    Size size = 0;
    OSType cls = 0, id = 0;
    AEGetAttributePtr(&event, keyEventClassAttr, typeType, &type, &cls, sizeof cls, &size);
    AEGetAttributePtr(&event, keyEventIDAttr, typeType, &type, &id, sizeof id, &size);
    gTargets.push_back(cls);
    gTargets.push_back(id);
    if (gCallIdle) {
        // The delivery waits: the idle routine runs until it cancels or the script has no more keys.
        EventRecord e{};
        LongInt sleep = 0;
        RgnHandle region = nullptr;
        // Three rounds are enough for the one scripted key to be seen. A cancel returns before
        // gSends is raised, so gSends does not count a cancelled send.
        for (int i = 0; i < 3; ++i)
            if (idle(e, sleep, region)) return userCanceledErr;
    }
    OSErr answer = noErr;
    // With two answers, sends 0, 1 and 2 get the first, the second and the second again. The empty
    // list is tested beforehand because size() - 1 would wrap; it means each send is taken.
    if (!gAnswers.empty()) answer = gAnswers[std::min(gSends, gAnswers.size() - 1)];
    ++gSends;
    return answer;
}

std::vector<std::string> gLaunched;
// Stands in for starting a program: it keeps the program path and arguments in order and reports
// success without running anything.
OSStatus RecordLaunch(const std::vector<std::string>& argv) {
    gLaunched.insert(gLaunched.end(), argv.begin(), argv.end());
    return noErr;
}

class IIFHandoff : public ScratchHome {
protected:
    // The script lives in globals that outlast a test, so each test starts by clearing them. The
    // sender is installed here too, which keeps requests from reaching a real QuickBooks.
    void SetUp() override {
        ScratchHome::SetUp();
        gAnswers.clear();
        gSends = 0;
        gFiles.clear();
        gTargets.clear();
        gCallIdle = false;
        gLaunched.clear();
        links::SetImportRequestSenderForTesting(&ScriptedSend);
        GLOBALVARIABLES_MENULINKTO = 3;
        CARBONSUPPORT_G_IMRUNNINGUNDEROSX = true;
        GLOBALVARIABLES_G_QUICKBOOKSISHERE = FSSpec{};
        writeFile("PAY123456789.iif", "!TRNS\r\n");
        // FSMakeFSSpec returns noErr only for a file that exists, so the file is written first.
        ASSERT_EQ(FSMakeFSSpec(kVolumeRefNum, fsRtDirID, Str255("PAY123456789.iif"), &file), noErr);
    }
    void TearDown() override {
        // Takes the scripted sender out again and removes the program setting, both of which
        // belong to the whole process and would carry over into later tests.
        links::SetImportRequestSenderForTesting(nullptr);
        unsetenv("PAYROLL_APP_QB40");
        user.clear();
        ScratchHome::TearDown();
    }
    std::string lastAlertText() const {
        const auto& alerts = platform::ShownAlerts();
        return alerts.empty() ? std::string() : alerts.back().texts.front();
    }
    ScriptedUser& user = ScriptedUser::Get();
    FSSpec file{};
};

TEST_F(IIFHandoff, RequestCarriesTheFileToTheImportEvent) {
    EXPECT_TRUE(QUICKBOOKSLINK_SENDQBTHEAPPLEEVENT(file));
    ASSERT_EQ(gFiles.size(), 1u);
    EXPECT_EQ(LongInt(gFiles[0].parID), LongInt(file.parID));
    EXPECT_EQ(gFiles[0].name.utf8(), "PAY123456789.iif");
    EXPECT_EQ(gTargets, (std::vector<OSType>{FourCC("QkBk"), FourCC("DivA")}));
}

TEST_F(IIFHandoff, OnlyATakenRequestCompletesTheHandOff) {
    struct Case {
        const char* what;
        std::vector<OSErr> answers;
        // True in each case below, also where the first answer says QuickBooks is not running: the
        // answer drives the send, while this process is what the launcher finds afterwards.
        bool running;          // a QuickBooks process for the launcher to find
        bool expected;
        std::size_t sends;
        const char* message;   // part of the last alert; "" for none
    };
    const Case cases[] = {
        {"taken at once", {noErr}, true, true, 1, ""},
        {"not running, launched, then taken", {links::kNoSuchProcessErr, noErr}, true, true, 2, ""},
        {"connection lost, launched, then taken", {links::kConnectionInvalidErr, noErr}, true, true, 2, ""},
        {"still not running after the launch", {links::kNoSuchProcessErr, links::kConnectionInvalidErr}, true, false,
         2, "QuickBooks isn't running and couldn't be launched."},
        {"cancelled", {userCanceledErr}, true, false, 1, "the hand-off was cancelled"},
        {"timed out", {-1712}, true, false, 1, "Error #-1712 handing the file to QuickBooks."},
        {"launched, then refused", {links::kNoSuchProcessErr, -1708}, true, false, 2, "Error #-1708"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Also clears the recorded front requests, which the case counts from zero further down.
        platform::ResetProcessesForTesting();
        if (c.running) platform::AddProcessForTesting(FourCC("APPL"), FourCC("QB40"));
        gAnswers = c.answers;
        gSends = 0;
        user.clear();
        // Picks out the one case where the launch did not help, to keep a picture of its alert.
        // The wait has to be scripted before the button press that closes the alert.
        if (*c.message && c.sends == 2 && !c.expected && c.answers.back() == links::kConnectionInvalidErr)
            user.waitAlert().screenshot(testsupport::ScreensFolder("links") + "/handoff-not-running.png");
        if (*c.message) user.alertButton(1);
        // The list of shown alerts grows over the cases, so each case compares with the count at
        // its start.
        const std::size_t alertsBefore = platform::ShownAlerts().size();
        const unsigned long ticksBefore = TickCount();

        EXPECT_EQ(QUICKBOOKSLINK_SENDQBTHEAPPLEEVENT(file), c.expected);
        EXPECT_EQ(gSends, c.sends);
        if (c.sends == 2) {
            // A second send means a launch came between. QuickBooks gets at least this long to
            // start before it is asked again.
            EXPECT_GE(TickCount() - ticksBefore, links::kLaunchWaitTicks);
        }
        // QuickBooks comes to the front after the launcher found it, and once more on success only.
        const std::size_t fronts = (c.sends == 2 ? 1u : 0u) + (c.expected ? 1u : 0u);
        EXPECT_EQ(platform::FrontProcessRequests().size(), fronts);
        if (*c.message) {
            ASSERT_EQ(platform::ShownAlerts().size(), alertsBefore + 1);
            EXPECT_NE(lastAlertText().find(c.message), std::string::npos) << lastAlertText();
        } else {
            EXPECT_EQ(platform::ShownAlerts().size(), alertsBefore);
        }
    }
}

TEST_F(IIFHandoff, NotLaunchableEndsAfterTheFirstSend) {
    // Nothing running, nothing set up: the launcher asks where QuickBooks is and the user cancels.
    gAnswers = {links::kNoSuchProcessErr};
    user.alertButton(2);
    EXPECT_FALSE(QUICKBOOKSLINK_SENDQBTHEAPPLEEVENT(file));
    // A second send would only make sense after a launch, and the user gave none.
    EXPECT_EQ(gSends, 1u);
    EXPECT_TRUE(platform::FrontProcessRequests().empty());
}

TEST_F(IIFHandoff, CommandPeriodCancelsTheSend) {
    gCallIdle = true;
    platform::AddProcessForTesting(FourCC("APPL"), FourCC("QB40"));
    struct Case {
        const char* key;
        bool handedOver;
    };
    // With "x" the idle routine runs its three rounds without cancelling and the send is answered
    // with noErr. With Command-period it cancels, the send returns userCanceledErr, and the alert
    // that follows needs a button.
    for (const Case& c : {Case{"x", true}, Case{"cmd-.", false}}) {
        SCOPED_TRACE(c.key);
        user.clear();
        user.key(c.key);
        if (!c.handedOver) user.alertButton(1);
        user.setIdleLimit(10);
        EXPECT_EQ(QUICKBOOKSLINK_SENDQBTHEAPPLEEVENT(file), c.handedOver);
        // The first idle call clears this flag, so it is false whether or not the send was
        // cancelled.
        EXPECT_FALSE(QUICKBOOKSLINK_AEFIRSTTIME);
    }
}

TEST_F(IIFHandoff, IdleRoutineAsksForFifteenTicksOnItsFirstCall) {
    QUICKBOOKSLINK_AEFIRSTTIME = true;
    EventRecord e{};
    LongInt sleep = 0;
    // Any pointer that is not null will do: it shows that the routine sets the region to null
    // itself instead of leaving what was there.
    RgnHandle region = reinterpret_cast<RgnHandle>(&sleep);
    user.key("a");
    EXPECT_FALSE(QUICKBOOKSLINK_AESENDIDLEPROC(e, sleep, region));
    EXPECT_EQ(sleep, 15);
    EXPECT_EQ(region, nullptr);
    EXPECT_FALSE(QUICKBOOKSLINK_AEFIRSTTIME);
    // Later calls leave the sleep as the Apple Event Manager has it.
    sleep = 60;
    user.key("cmd-.");
    EXPECT_TRUE(QUICKBOOKSLINK_AESENDIDLEPROC(e, sleep, region));
    EXPECT_EQ(sleep, 60);
}

TEST_F(IIFHandoff, EveryQuickBooksProcessComesToTheFront) {
    platform::AddProcessForTesting(FourCC("APPL"), FourCC("QB40"));
    // A process of another program stands between the two, so the expected list shows both that it
    // is passed over and that the search does not stop at the first match.
    platform::AddProcessForTesting(FourCC("APPL"), FourCC("ttxt"));
    platform::AddProcessForTesting(FourCC("APPL"), FourCC("QB40"));
    QUICKBOOKSLINK_MAKEQBACTIVE();
    EXPECT_EQ(platform::FrontProcessRequests(), (std::vector<OSType>{FourCC("QB40"), FourCC("QB40")}));
}

TEST_F(IIFHandoff, PlatformDeliveryStartsTheSetUpProgramWithTheFile) {
    // Without a scripted sender the request takes the platform's own way. The launch hook then
    // catches the program start, so nothing is really run.
    links::SetImportRequestSenderForTesting(nullptr);
    platform::SetLaunchHookForTesting(&RecordLaunch);
    // Not set up: QuickBooks counts as not running, and the launcher's question is cancelled.
    user.alertButton(2);
    EXPECT_FALSE(QUICKBOOKSLINK_SENDQBTHEAPPLEEVENT(file));
    EXPECT_TRUE(gLaunched.empty());

    setenv("PAYROLL_APP_QB40", "/opt/books/Quickbooks", 1);
    EXPECT_TRUE(links::iif::HandOff(file));
    // One launch with two arguments, the program from the setting and the full path of the file.
    // The cancelled attempt before it added nothing.
    EXPECT_EQ(gLaunched, (std::vector<std::string>{"/opt/books/Quickbooks", home() + "/PAY123456789.iif"}));
}

}  // namespace
