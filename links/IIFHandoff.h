// Handing an IIF file to QuickBooks: the import request (class 'QkBk', id
// 'DivA', to the program of signature 'QB40') with the file as its direct
// object, the launch of QuickBooks when it is not running, the idle routine
// that lets the user cancel with Command-period, and bringing QuickBooks to
// the front. Only a request that QuickBooks took is a completed hand-off.
#pragma once

#include "platform/AppleEvents.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "platform/QuickDraw.h"

// Set before each send; cleared by the idle routine's first call.
extern bool QUICKBOOKSLINK_AEFIRSTTIME;

// Sends the import request for file. True only when QuickBooks took it
// (QuickBooks is then brought to the front). False, with a message, when
// QuickBooks is neither running nor launchable, the user cancelled, or the
// send failed in any other way.
bool QUICKBOOKSLINK_SENDQBTHEAPPLEEVENT(const FSSpec& file);
// The idle routine of a send: the first call after a send starts asks for a
// sleep of 15 ticks and no mouse region; every call takes the next key-down
// and answers true (cancel the send) for Command-period.
bool QUICKBOOKSLINK_AESENDIDLEPROC(EventRecord& event, LongInt& sleep, RgnHandle& mouseRgn);
// Brings every running process of signature 'QB40' to the front in turn.
void QUICKBOOKSLINK_MAKEQBACTIVE();

namespace links {

constexpr OSType kQuickBooksSignature = FourCC("QB40");
constexpr AEEventClass kQBImportEventClass = FourCC("QkBk");
constexpr AEEventID kQBImportEventID = FourCC("DivA");
// Results of a send: the program is not running, or the connection to it is gone.
constexpr OSErr kNoSuchProcessErr = -600;
constexpr OSErr kConnectionInvalidErr = -609;
// Ticks waited after launching QuickBooks before the request is sent again.
constexpr UInt32 kLaunchWaitTicks = 300;

using AESendIdleProc = bool (*)(EventRecord& event, LongInt& sleep, RgnHandle& mouseRgn);
// Delivers an import request to QuickBooks; noErr when QuickBooks took it.
// The idle routine is called while the delivery waits, and true from it
// cancels the delivery (userCanceledErr).
using ImportRequestSender = OSErr (*)(const AppleEvent& event, AESendIdleProc idle);

// The platform's delivery: QuickBooks is not on this machine as a process,
// so the request is carried out by starting the program that the setting of
// signature 'QB40' names, with the file's path as its argument. noErr when it
// started; kNoSuchProcessErr when no such program is set up; the launcher's
// error otherwise.
OSErr DeliverImportRequest(const AppleEvent& event, AESendIdleProc idle);
// Tests: replaces the delivery (nil restores DeliverImportRequest).
void SetImportRequestSenderForTesting(ImportRequestSender sender);

// The file named by the direct object of an import request; false when the
// event carries none.
bool ImportRequestFile(const AppleEvent& event, FSSpec& file);

}  // namespace links
