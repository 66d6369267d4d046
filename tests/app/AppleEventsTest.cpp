#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainMenus.h"
#include "app/NewPrefsDialog.h"
#include "platform/AppleEvents.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Navigation.h"
#include "platform/ScriptedUser.h"
#include "tests/support/ScratchHome.h"
#include "ui/Utilities.h"

namespace {

using platform::ScriptedUser;
using platform::ShownAlerts;

OSType Code(const std::string& four) {
    OSType c = 0;
    for (char ch : four) c = (c << 8) | uint8_t(ch);
    return c;
}

class AppleEventHandlersTest : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    void SetUp() override {
        ScratchHome::SetUp();
        GLOBALVARIABLES_THEERR = 1;
        MAINMENUS_SETUPAPPLEEVENTS();
        ASSERT_EQ(GLOBALVARIABLES_THEERR, noErr);
    }

    // A file in the home folder with its type and creator.
    FSSpec makeFile(const std::string& name, const std::string& type, const std::string& creator) {
        FSSpec spec{};
        EXPECT_EQ(platform::SpecOfLinuxPath(home() + "/" + name, &spec), fnfErr);
        EXPECT_EQ(FSpCreate(&spec, Code(creator), Code(type), 0), noErr);
        return spec;
    }

    // Takes the next event, which must be a high-level one, as the main loop
    // does, and returns the result the sender gets.
    static OSErr DispatchNext() {
        EventRecord e{};
        EXPECT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
        EXPECT_EQ(e.what, kHighLevelEvent);
        GLOBALVARIABLES_THEERR = 1;
        MAINMENUS_DOHIGHLEVELEVENT(e);
        return GLOBALVARIABLES_THEERR;
    }
    static OSErr Send(AEEventID id, const std::vector<FSSpec>& files = {}) {
        EXPECT_EQ(platform::PostAppleEvent(kCoreEventClass, id, files), noErr);
        return DispatchNext();
    }
    // An event with an extra parameter that no handler reads.
    static OSErr SendWithUnreadParameter(AEEventID id, const std::vector<FSSpec>& files = {}) {
        AppleEvent event;
        AECreateAppleEvent(kCoreEventClass, id, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &event);
        AEDescList list;
        AECreateList(nullptr, 0, false, &list);
        for (const FSSpec& f : files) AEPutPtr(&list, 0, typeFSS, &f, Size(sizeof f));
        if (!files.empty()) AEPutParamDesc(&event, keyDirectObject, &list);
        AEPutParamPtr(&event, FourCC("extr"), typeChar, "x", 1);
        platform::PostAppleEvent(event);
        return DispatchNext();
    }
    static std::string LastAlertText() {
        const auto& shown = ShownAlerts();
        if (shown.empty()) return "(no alert)";
        std::string all;
        for (const std::string& t : shown.back().texts) all += t;
        return all;
    }
};

TEST_F(AppleEventHandlersTest, OpenApplicationSaysSoAndPrintDoesNothing) {
    user.alertButton(1);
    EXPECT_EQ(Send(kAEOpenApplication), noErr);
    ASSERT_EQ(ShownAlerts().size(), 1u);
    EXPECT_EQ(ShownAlerts().back().alertID, utilities::kMessageAlert);
    EXPECT_EQ(LastAlertText(), "open app");

    EXPECT_EQ(Send(kAEPrintDocuments, {makeFile("Report.txt", "TEXT", "ttxt")}), noErr);
    EXPECT_EQ(ShownAlerts().size(), 1u);
    EXPECT_TRUE(user.finished());
}

TEST_F(AppleEventHandlersTest, OnlyHandOffFilesAreTakenAndOthersAreSkippedQuietly) {
    struct Case {
        const char* name;
        const char* type;
        const char* creator;
        bool valid;
    } cases[] = {
        {"Notes.txt", "TEXT", "ttxt", false},  // a plain text file
        {"Chart.iif", "TEXT", "QB40", true},
        {"Chart.diva", "DivA", "QB40", true},
        {"Other.qb", "IIF ", "QB40", false},
        {"Stray.diva", "DivA", "ttxt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FSSpec spec = makeFile(c.name, c.type, c.creator);
        FInfo info{};
        ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
        EXPECT_EQ(MAINMENUS_VALIDAEFILE(info), c.valid);
        // Dropped by another program, through the scripted user.
        user.appleEvent("aevt", "odoc", {"~/" + std::string(c.name)});
        EXPECT_EQ(DispatchNext(), noErr);
    }
    // All of them at once.
    std::vector<std::string> paths;
    for (const Case& c : cases) paths.push_back("~/" + std::string(c.name));
    user.appleEvent("aevt", "odoc", paths);
    EXPECT_EQ(DispatchNext(), noErr);
    EXPECT_TRUE(ShownAlerts().empty()) << LastAlertText();
}

TEST_F(AppleEventHandlersTest, OpenDocumentsErrorsAreShownAndReturned) {
    const FSSpec text = makeFile("Notes.txt", "TEXT", "ttxt");
    FSSpec missing{};
    ASSERT_EQ(platform::SpecOfLinuxPath(home() + "/Gone.iif", &missing), fnfErr);

    struct Case {
        const char* what;
        std::function<OSErr()> send;
        OSErr err;
        const char* says;
    } cases[] = {
        {"no direct object", [] { return Send(kAEOpenDocuments); }, errAEDescNotFound,
         "Error #-1701 reported when trying to open the file(s)."},
        {"a parameter left unread", [&] { return SendWithUnreadParameter(kAEOpenDocuments, {text}); },
         errAEEventNotHandled, "Error #-1708 reported when trying to open the file."},
        {"the last file is gone", [&] { return Send(kAEOpenDocuments, {text, missing}); }, fnfErr,
         "Error #-43 reported when trying to open the file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = ShownAlerts().size();
        user.alertButton(1);
        EXPECT_EQ(c.send(), c.err);
        ASSERT_EQ(ShownAlerts().size(), before + 1);
        EXPECT_EQ(ShownAlerts().back().kind, kAlertNoteAlert);
        EXPECT_EQ(LastAlertText(), c.says);
    }
    // A gone file followed by a good one leaves no error behind.
    EXPECT_EQ(Send(kAEOpenDocuments, {missing, text}), noErr);
    EXPECT_TRUE(user.finished());
}

TEST_F(AppleEventHandlersTest, QuitSetsTheDoneFlagUnlessTheUserKeepsRunning) {
    struct Case {
        const char* what;
        bool checksInQueue;
        DialogItemIndex answer;  // to the queue warning, 0 when none comes
        OSErr err;
        bool done;
    } cases[] = {
        {"nothing waits", false, 0, noErr, true},
        {"checks wait, the user quits", true, 1, noErr, true},
        {"checks wait, the user keeps running", true, kKeepRunningButton, userCanceledErr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GLOBALVARIABLES_DONEFLAG = false;
        GLOBALVARIABLES_STUFFINQUEUE = c.checksInQueue;
        const std::size_t before = ShownAlerts().size();
        if (c.answer) user.alertButton(c.answer);
        EXPECT_EQ(Send(kAEQuitApplication), c.err);
        EXPECT_EQ(GLOBALVARIABLES_DONEFLAG, c.done);
        ASSERT_EQ(ShownAlerts().size(), before + (c.answer ? 1 : 0));
        if (c.answer) {
            EXPECT_EQ(ShownAlerts().back().alertID, kChecksInQueueAlert);
        }
    }
    // A quit with a parameter left unread still quits.
    GLOBALVARIABLES_DONEFLAG = false;
    GLOBALVARIABLES_STUFFINQUEUE = false;
    EXPECT_EQ(SendWithUnreadParameter(kAEQuitApplication), noErr);
    EXPECT_TRUE(GLOBALVARIABLES_DONEFLAG);
}

TEST_F(AppleEventHandlersTest, PreferencesOpenTheDialogUnlessAParameterIsLeftUnread) {
    GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(sizeof(DefaultBlock));
    SmallInt page = 0;
    user.waitDialog(kPrefsDialog)
        .then([this, &page] { page = user.itemValue(kPrefsPagePopupItem); })
        .clickItem(kPrefsCancelItem);
    EXPECT_EQ(Send(kAEShowPreferences), noErr);
    EXPECT_EQ(page, kPrefsProgramPage);
    EXPECT_TRUE(ShownAlerts().empty());

    EXPECT_EQ(SendWithUnreadParameter(kAEShowPreferences), errAEEventNotHandled);
    EXPECT_TRUE(user.finished());
    DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
    GLOBALVARIABLES_THEDEFAULTS = nullptr;
}

TEST_F(AppleEventHandlersTest, OtherEventsAreNotHandledAndTheScreenChangeHandlerIsNotInstalled) {
    AppleEvent event;
    AppleEvent reply;
    AECreateAppleEvent(kCoreEventClass, kAEOpenApplication, nullptr, 0, 0, &event);
    EXPECT_EQ(MAINMENUS_HANDLESCREENCHANGE(&event, &reply, 0), noErr);
    AEEventHandlerUPP handler = nullptr;
    long refcon = -1;
    EXPECT_EQ(AEGetEventHandler(kCoreEventClass, kAEQuitApplication, &handler, &refcon, false), noErr);
    EXPECT_EQ(handler, &MAINMENUS_HANDLEQUIT);
    EXPECT_EQ(refcon, 0);
    EXPECT_EQ(Send(FourCC("rdsp")), errAEEventNotHandled);
}

}  // namespace
