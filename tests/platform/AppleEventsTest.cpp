#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/AppleEvents.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Navigation.h"
#include "platform/Processes.h"
#include "platform/ScriptedUser.h"
#include "tests/support/ScratchHome.h"

namespace {

using platform::ScriptedUser;

// What a handler saw; the handler finds it through its refcon.
struct Seen {
    int calls = 0;
    long refcon = 0;
    AEEventID id = 0;
    std::vector<std::string> fileNames;
    OSErr countErr = 1;
    OSErr result = noErr;  // what the handler returns
};

OSErr RecordingHandler(const AppleEvent* event, AppleEvent*, long refcon) {
    Seen& seen = *reinterpret_cast<Seen*>(refcon);
    ++seen.calls;
    seen.refcon = refcon;
    AEGetAttributePtr(event, keyEventIDAttr, typeType, nullptr, &seen.id, Size(sizeof seen.id), nullptr);
    AEDescList files;
    if (AEGetParamDesc(event, keyDirectObject, typeAEList, &files) == noErr) {
        LongInt count = 0;
        seen.countErr = AECountItems(&files, &count);
        for (LongInt i = 1; i <= count; ++i) {
            FSSpec spec{};
            AEKeyword key = 0;
            DescType type = 0;
            Size size = 0;
            if (AEGetNthPtr(&files, i, typeFSS, &key, &type, &spec, Size(sizeof spec), &size) == noErr)
                seen.fileNames.push_back(MacRomanToUtf8(Str255(spec.name).bytes()));
        }
        AEDisposeDesc(&files);
    }
    return seen.result;
}

long RefconOf(Seen& seen) { return reinterpret_cast<long>(&seen); }

class AppleEventManagerTest : public ScratchHome {
protected:
    FSSpec makeFile(const std::string& name) {
        FSSpec spec{};
        EXPECT_EQ(platform::SpecOfLinuxPath(home() + "/" + name, &spec), fnfErr);
        EXPECT_EQ(FSpCreate(&spec, FourCC("ttxt"), FourCC("TEXT"), 0), noErr);
        return spec;
    }
    // Takes the next high-level event and dispatches it.
    static OSErr DispatchNext() {
        EventRecord e{};
        if (!WaitNextEvent(highLevelEventMask, &e, 0, nullptr)) return 1;
        return AEProcessAppleEvent(e);
    }
    static OSErr ReplyError() {
        SmallInt code = 0;
        const OSErr err = AEGetParamPtr(&platform::LastAppleEventReply(), keyErrorNumber, typeSInt16, nullptr, &code,
                                        Size(sizeof code), nullptr);
        return err == noErr ? code : err;
    }
};

TEST_F(AppleEventManagerTest, AnInstalledHandlerGetsTheEventItsFilesAndItsRefcon) {
    Seen seen;
    ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, RecordingHandler, RefconOf(seen), false), noErr);
    const FSSpec a = makeFile("Chart.iif"), b = makeFile("Other.txt");
    ASSERT_EQ(platform::PostAppleEvent(kCoreEventClass, kAEOpenDocuments, {a, b}), noErr);
    EXPECT_EQ(platform::QueuedAppleEventCount(), 1u);

    EXPECT_EQ(DispatchNext(), noErr);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.refcon, RefconOf(seen));
    EXPECT_EQ(seen.id, kAEOpenDocuments);
    EXPECT_EQ(seen.countErr, noErr);
    EXPECT_EQ(seen.fileNames, (std::vector<std::string>{"Chart.iif", "Other.txt"}));
    EXPECT_EQ(platform::QueuedAppleEventCount(), 0u);

    // A failing handler's code goes to the caller and into the reply.
    seen.result = -43;
    ASSERT_EQ(platform::PostAppleEvent(kCoreEventClass, kAEOpenDocuments, {a}), noErr);
    EXPECT_EQ(DispatchNext(), -43);
    EXPECT_EQ(ReplyError(), -43);
}

TEST_F(AppleEventManagerTest, EventsWithoutAHandlerAreNotHandled) {
    Seen app, sys;
    // Nothing installed; a bare high-level event is an event without parameters.
    platform::PostHighLevelEvent(kCoreEventClass, kAEQuitApplication);
    EXPECT_EQ(DispatchNext(), errAEEventNotHandled);
    EXPECT_EQ(ReplyError(), errAEEventNotHandled);

    // An application handler that declines leaves the event to the system's table.
    app.result = errAEEventNotHandled;
    ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, RecordingHandler, RefconOf(app), false),
              noErr);
    ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, typeWildCard, RecordingHandler, RefconOf(sys), true), noErr);
    platform::PostHighLevelEvent(kCoreEventClass, kAEQuitApplication);
    EXPECT_EQ(DispatchNext(), noErr);
    EXPECT_EQ(app.calls, 1);
    EXPECT_EQ(sys.calls, 1);
    EXPECT_EQ(sys.id, kAEQuitApplication);

    // Removed handlers are gone; removing again, or another handler, fails.
    EXPECT_EQ(AERemoveEventHandler(kCoreEventClass, kAEQuitApplication, RecordingHandler, false), noErr);
    EXPECT_EQ(AERemoveEventHandler(kCoreEventClass, kAEQuitApplication, RecordingHandler, false), errAEHandlerNotFound);
    EXPECT_EQ(AERemoveEventHandler(kCoreEventClass, typeWildCard, nullptr, true), noErr);
    platform::PostHighLevelEvent(kCoreEventClass, kAEQuitApplication);
    EXPECT_EQ(DispatchNext(), errAEEventNotHandled);
    EXPECT_EQ(app.calls, 1);

    // An event record that is no high-level event.
    EventRecord key{};
    key.what = keyDown;
    EXPECT_EQ(AEProcessAppleEvent(key), errAENotAppleEvent);
}

TEST_F(AppleEventManagerTest, ListsCountAndHandOutTheirItemsWithinTheBuffer) {
    const FSSpec file = makeFile("Chart.iif");
    AppleEvent event;
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, nullptr, kAutoGenerateReturnID, kAnyTransactionID,
                                 &event),
              noErr);
    // A single file as direct object is a list of one when asked for as a list.
    ASSERT_EQ(AEPutParamPtr(&event, keyDirectObject, typeFSS, &file, Size(sizeof file)), noErr);
    AEDescList list;
    ASSERT_EQ(AEGetParamDesc(&event, keyDirectObject, typeAEList, &list), noErr);
    LongInt count = -1;
    ASSERT_EQ(AECountItems(&list, &count), noErr);
    EXPECT_EQ(count, 1);

    struct Case {
        LongInt index;
        DescType type;
        Size bufferSize;
        OSErr err;
    } cases[] = {
        {1, typeFSS, Size(sizeof(FSSpec)), noErr},
        {1, typeWildCard, Size(sizeof(FSSpec)), noErr},
        {1, typeFSS, 8, noErr},  // cut to the buffer
        {1, typeChar, 100, errAECoercionFail},
        {0, typeFSS, 100, errAEIllegalIndex},
        {2, typeFSS, 100, errAEIllegalIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        unsigned char buffer[sizeof(FSSpec) + 4];
        std::memset(buffer, 0xEE, sizeof buffer);
        AEKeyword key = 0;
        DescType type = 0;
        Size actual = 0;
        EXPECT_EQ(AEGetNthPtr(&list, c.index, c.type, &key, &type, buffer, c.bufferSize, &actual), c.err);
        EXPECT_EQ(buffer[c.err == noErr ? c.bufferSize : 0], 0xEE) << "nothing written past the buffer";
        if (c.err == noErr) {
            EXPECT_EQ(key, typeWildCard);
            EXPECT_EQ(type, typeFSS);
            EXPECT_EQ(actual, Size(sizeof(FSSpec)));
            EXPECT_EQ(std::memcmp(buffer, &file, std::size_t(c.bufferSize)), 0);
        }
    }

    AEDescList empty;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &empty), noErr);
    EXPECT_EQ(AECountItems(&empty, &count), noErr);
    EXPECT_EQ(count, 0);
    AEDesc text;
    ASSERT_EQ(AECreateDesc(typeChar, "abc", 3, &text), noErr);
    EXPECT_EQ(AECountItems(&text, &count), errAEWrongDataType);
    AEDesc none;
    EXPECT_EQ(AEGetParamDesc(&event, FourCC("nope"), typeWildCard, &none), errAEDescNotFound);
    EXPECT_EQ(AEGetParamDesc(&event, keyDirectObject, typeChar, &none), errAECoercionFail);
    AEDisposeDesc(&list);
    EXPECT_EQ(list.descriptorType, typeNull);
    EXPECT_EQ(AECountItems(&list, &count), errAEWrongDataType);
}

TEST_F(AppleEventManagerTest, TheMissedKeywordIsTheFirstParameterLeftUnread) {
    const AEKeyword kExtra = FourCC("extr");
    struct Case {
        std::vector<AEKeyword> params;
        std::vector<AEKeyword> read;
        OSErr err;
        AEKeyword missed;
    } cases[] = {
        {{}, {}, errAEDescNotFound, 0},
        {{keyDirectObject}, {}, noErr, keyDirectObject},
        {{keyDirectObject}, {keyDirectObject}, errAEDescNotFound, 0},
        {{keyDirectObject, kExtra}, {keyDirectObject}, noErr, kExtra},
        {{keyDirectObject, kExtra}, {kExtra, keyDirectObject}, errAEDescNotFound, 0},
        {{keyDirectObject}, {kExtra}, noErr, keyDirectObject},  // asking for a missing one reads nothing
    };
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        SCOPED_TRACE(n);
        const Case& c = cases[n];
        AppleEvent event;
        ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, nullptr, 0, 0, &event), noErr);
        const SmallInt value = 7;
        for (AEKeyword k : c.params) AEPutParamPtr(&event, k, typeSInt16, &value, Size(sizeof value));
        for (AEKeyword k : c.read) {
            AEDesc d;
            AEGetParamDesc(&event, k, typeWildCard, &d);
        }
        DescType type = 0;
        AEKeyword missed = 0;
        Size actual = 0;
        EXPECT_EQ(AEGetAttributePtr(&event, keyMissedKeywordAttr, typeWildCard, &type, &missed, Size(sizeof missed),
                                    &actual),
                  c.err);
        if (c.err == noErr) {
            EXPECT_EQ(type, typeKeyword);
            EXPECT_EQ(missed, c.missed);
        }
        // Asked with no buffer, as a required-parameter test does.
        EXPECT_EQ(AEGetAttributePtr(&event, keyMissedKeywordAttr, typeWildCard, &type, nullptr, 0, &actual), c.err);
    }
    // A parameter put again after it was read is unread again.
    AppleEvent event;
    AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, nullptr, 0, 0, &event);
    AEPutParamPtr(&event, kExtra, typeChar, "a", 1);
    char ch = 0;
    ASSERT_EQ(AEGetParamPtr(&event, kExtra, typeChar, nullptr, &ch, 1, nullptr), noErr);
    AEPutParamPtr(&event, kExtra, typeChar, "b", 1);
    EXPECT_EQ(AEGetAttributePtr(&event, keyMissedKeywordAttr, typeWildCard, nullptr, nullptr, 0, nullptr), noErr);
    // Attributes belong to events.
    AEDesc list;
    AECreateList(nullptr, 0, false, &list);
    EXPECT_EQ(AEGetAttributePtr(&list, keyMissedKeywordAttr, typeWildCard, nullptr, nullptr, 0, nullptr),
              errAENotAppleEvent);
}

TEST_F(AppleEventManagerTest, TheScriptedUserSendsEventsWithFiles) {
    Seen open, quit;
    AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, RecordingHandler, RefconOf(open), false);
    AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, RecordingHandler, RefconOf(quit), false);
    makeFile("Chart.iif");
    makeFile("Other.txt");
    ScriptedUser::Get().parse("apple event \"aevt\" \"odoc\" \"~/Chart.iif\" \"" + home() +
                              "/Other.txt\"\napple event \"aevt\" \"quit\"\n");
    EXPECT_EQ(DispatchNext(), noErr);
    EXPECT_EQ(open.fileNames, (std::vector<std::string>{"Chart.iif", "Other.txt"}));
    EXPECT_EQ(DispatchNext(), noErr);
    EXPECT_EQ(quit.calls, 1);
    EXPECT_TRUE(quit.fileNames.empty());
    EXPECT_EQ(quit.countErr, 1) << "no direct object";

    // Bad steps: refused when read, or when taken for a file that is not there.
    auto failure = [](const std::function<void()>& fn) -> std::string {
        try {
            fn();
        } catch (const platform::ScriptFailure& e) {
            return e.what();
        }
        return "(no failure)";
    };
    EXPECT_NE(failure([] { ScriptedUser::Get().parse("apple event \"aev\" \"oapp\""); }).find("line 1:"),
              std::string::npos);
    EXPECT_NE(failure([] { ScriptedUser::Get().parse("apple event \"aevt\""); }).find("line 1:"), std::string::npos);
    ScriptedUser::Get().parse("apple event \"aevt\" \"odoc\" \"~/Missing.txt\"");
    EXPECT_NE(failure([] { DispatchNext(); }).find("Missing.txt"), std::string::npos);
}

}  // namespace

// An event for this program (no address, or its own signature) is dispatched
// by its own main loop; one for another program goes only to a program that
// runs, and is refused when none does.
TEST_F(AppleEventManagerTest, SentEventsGoToTheProgramTheyAreAddressedTo) {
    Seen seen;
    ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, RecordingHandler, RefconOf(seen), false), noErr);
    const OSType self = FourCC("DivA"), forms = FourCC("RFrt");
    for (const OSType* signature : {static_cast<const OSType*>(nullptr), &self}) {
        AEAddressDesc target;
        if (signature) {
            ASSERT_EQ(AECreateDesc(typeApplSignature, signature, Size(sizeof *signature), &target), noErr);
        }
        AppleEvent quit, reply;
        ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEQuitApplication, signature ? &target : nullptr,
                                     kAutoGenerateReturnID, kAnyTransactionID, &quit),
                  noErr);
        EXPECT_EQ(AESend(&quit, &reply, kAENoReply, kAENormalPriority, kAEDefaultTimeout), noErr);
        EXPECT_EQ(reply.descriptorType, typeNull);
        EXPECT_EQ(DispatchNext(), noErr);
    }
    EXPECT_EQ(seen.calls, 2);

    AEAddressDesc target;
    ASSERT_EQ(AECreateDesc(typeApplSignature, &forms, Size(sizeof forms), &target), noErr);
    AppleEvent quit, reply;
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEQuitApplication, &target, kAutoGenerateReturnID,
                                 kAnyTransactionID, &quit),
              noErr);
    EXPECT_EQ(AESend(&quit, &reply, kAENoReply, kAEHighPriority, kNoTimeOut), connectionInvalid);
    EXPECT_TRUE(platform::SentAppleEvents().empty());
    platform::AddProcessForTesting(FourCC("APPL"), forms);
    EXPECT_EQ(AESend(&quit, &reply, kAENoReply, kAEHighPriority, kNoTimeOut), noErr);
    ASSERT_EQ(platform::SentAppleEvents().size(), 1u);
    const platform::SentAppleEvent& sent = platform::SentAppleEvents()[0];
    EXPECT_EQ(sent.signature, forms);
    EXPECT_EQ(sent.eventClass, kCoreEventClass);
    EXPECT_EQ(sent.eventID, kAEQuitApplication);
    EXPECT_EQ(sent.sendMode, kAENoReply);
    EXPECT_EQ(sent.priority, kAEHighPriority);
    EXPECT_EQ(sent.timeOut, kNoTimeOut);
    EXPECT_EQ(platform::QueuedAppleEventCount(), 0u) << "nothing for this program";
    EXPECT_EQ(DispatchNext(), 1);
    EXPECT_EQ(seen.calls, 2);
}
