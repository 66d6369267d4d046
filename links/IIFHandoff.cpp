/*
 * Asks QuickBooks to import a file by building an Apple event, sending it and, if the program is
 * not running, launching it and sending the same event once more. The send goes through a
 * replaceable function; the default one unpacks the event again and starts the program with the
 * file's path. A shared flag, set before each send, tells the idle routine that a new wait has
 * begun. QuickBooks is brought to the front only after a send that returned no error.
 */
#include "links/IIFHandoff.h"

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "links/BrovikLink.h"
#include "links/IIFExport.h"
#include "platform/Dates.h"
#include "platform/Launch.h"
#include "platform/Processes.h"
#include "ui/Utilities.h"

bool QUICKBOOKSLINK_AEFIRSTTIME = false;

namespace {

constexpr DescType kTypeApplSignature = FourCC("sign");
constexpr UInt32 kIdleSleepTicks = 15;

// Returned by reference so that the test setter can assign through it. Null stands for the default
// delivery, which Send picks.
links::ImportRequestSender& Sender() {
    static links::ImportRequestSender sender = nullptr;
    return sender;
}

OSErr Send(const AppleEvent& event) {
    QUICKBOOKSLINK_AEFIRSTTIME = true;
    const links::ImportRequestSender sender = Sender() ? Sender() : &links::DeliverImportRequest;
    return sender(event, &QUICKBOOKSLINK_AESENDIDLEPROC);
}

// Only these two results lead to a launch and a second send; other errors are reported at once.
bool NotRunning(OSErr err) { return err == links::kNoSuchProcessErr || err == links::kConnectionInvalidErr; }

void ArrowCursor() {
    Cursor arrow;
    SetCursor(GetQDGlobalsArrow(&arrow));
}

// Lets the launched program come up: the program waits kLaunchWaitTicks,
// taking no events but null ones.
void WaitForLaunch() {
    const unsigned long until = TickCount() + links::kLaunchWaitTicks;
    for (unsigned long now = TickCount(); now < until; now = TickCount()) {
        EventRecord ignored{};
        // The empty event mask leaves keystrokes and clicks in the queue. The call may return
        // before its sleep is over, so the loop asks again for the ticks that remain.
        WaitNextEvent(0, &ignored, UInt32(until - now), nullptr);
    }
}

// The import request for file: the target, the event and its one-item file list.
OSErr BuildRequest(const FSSpec& file, AppleEvent& event) {
    AEAddressDesc target;
    AEDescList files;
    const OSType signature = links::kQuickBooksSignature;
    // Most significant byte first, so the descriptor holds the characters Q, B, 4, 0 in that order
    // whatever the machine's byte order.
    const unsigned char bytes[4] = {uint8_t(signature >> 24), uint8_t(signature >> 16), uint8_t(signature >> 8),
                                    uint8_t(signature)};
    OSErr err = AECreateDesc(kTypeApplSignature, bytes, sizeof bytes, &target);
    if (err == noErr)
        err = AECreateAppleEvent(links::kQBImportEventClass, links::kQBImportEventID, &target, 0, 0, &event);
    if (err == noErr) err = AECreateList(nullptr, 0, false, &files);
    if (err == noErr) err = AEPutPtr(&files, 1, typeFSS, &file, Size(sizeof file));
    if (err == noErr) err = AEPutParamDesc(&event, keyDirectObject, &files);
    AEDisposeDesc(&files);
    AEDisposeDesc(&target);
    // On failure the event is disposed of here, so the caller must dispose of it only after noErr.
    if (err != noErr) AEDisposeDesc(&event);
    return err;
}

}  // namespace

namespace links {

bool ImportRequestFile(const AppleEvent& event, FSSpec& file) {
    AEDescList files;
    if (AEGetParamDesc(&event, keyDirectObject, typeAEList, &files) != noErr) return false;
    AEKeyword keyword = 0;
    DescType type = 0;
    Size size = 0;
    FSSpec found{};
    const OSErr err = AEGetNthPtr(&files, 1, typeFSS, &keyword, &type, &found, Size(sizeof found), &size);
    AEDisposeDesc(&files);
    // An item of another size is refused too, and the caller's file is left untouched on every
    // failure.
    if (err != noErr || size != Size(sizeof found)) return false;
    file = found;
    return true;
}

OSErr DeliverImportRequest(const AppleEvent& event, AESendIdleProc) {
    FSSpec file{};
    if (!ImportRequestFile(event, file)) return errAEDescNotFound;
    const std::string path = platform::PathOfSpec(file);
    if (path.empty()) return fnfErr;
    const OSStatus result = platform::LaunchApplication(kQuickBooksSignature, {path});
    // Translated so that NotRunning recognises it and the caller goes on to its launch step.
    if (result == kNotInstalledErr) return kNoSuchProcessErr;
    if (result == noErr) return noErr;
    return OSErr(result);
}

void SetImportRequestSenderForTesting(ImportRequestSender sender) { Sender() = sender; }

bool iif::HandOff(const FSSpec& file) { return QUICKBOOKSLINK_SENDQBTHEAPPLEEVENT(file); }

}  // namespace links

bool QUICKBOOKSLINK_SENDQBTHEAPPLEEVENT(const FSSpec& file) {
    AppleEvent event;
    OSErr err = BuildRequest(file, event);
    if (err != noErr) {
        utilities::StopMessage(
            Str255("Error #" + std::to_string(err) + " preparing the file for QuickBooks.  Nothing was sent."));
        return false;
    }

    err = Send(event);
    if (NotRunning(err)) {
        if (!LaunchLinkedProgram()) {
            AEDisposeDesc(&event);
            return false;
        }
        WaitForLaunch();
        ArrowCursor();
        // The event was kept for this second try. There is no third: a program still not running
        // ends the hand-off.
        err = Send(event);
        if (NotRunning(err)) {
            AEDisposeDesc(&event);
            utilities::StopMessage(Str255("QuickBooks isn't running and couldn't be launched."));
            return false;
        }
    }
    AEDisposeDesc(&event);

    // Only a request that QuickBooks took completes the hand-off.
    if (err == userCanceledErr) {
        utilities::StopMessage(
            Str255("The file was not handed to QuickBooks because the hand-off was cancelled.  Nothing was posted."));
        return false;
    }
    if (err != noErr) {
        utilities::StopMessage(Str255("Error #" + std::to_string(err) +
                                      " handing the file to QuickBooks.  Nothing was posted."));
        return false;
    }
    QUICKBOOKSLINK_MAKEQBACTIVE();
    return true;
}

bool QUICKBOOKSLINK_AESENDIDLEPROC(EventRecord& event, LongInt& sleep, RgnHandle& mouseRgn) {
    if (QUICKBOOKSLINK_AEFIRSTTIME) {
        sleep = LongInt(kIdleSleepTicks);
        mouseRgn = nullptr;
        QUICKBOOKSLINK_AEFIRSTTIME = false;
    }
    // Only key-downs are taken, so other events stay queued. A key other than Command-period is
    // consumed here and lost.
    if (!WaitNextEvent(keyDownMask, &event, kIdleSleepTicks, nullptr)) return false;
    return event.what == keyDown && (event.modifiers & cmdKey) != 0 && (event.message & charCodeMask) == '.';
}

void QUICKBOOKSLINK_MAKEQBACTIVE() {
    // kNoProcess starts the walk at the head of the process list, and GetNextProcess ends it with
    // an error after the last one.
    ProcessSerialNumber psn{0, kNoProcess};
    while (GetNextProcess(&psn) == noErr) {
        ProcessInfoRec info{};
        if (GetProcessInformation(&psn, &info) == noErr && info.processSignature == links::kQuickBooksSignature)
            SetFrontProcess(&psn);
    }
}
