// Posting to the Brovik accounting program: a batch of exchange records is
// appended to the exchange file "Trenmoor" in Brovik's preferences folder,
// the user may review it, its byte range is recorded as a 'Crex' index
// resource of the same file, and Brovik is asked by an Apple event to import
// it. Brovik is not on this machine as a process: the request is delivered by
// the platform's stand-in (DeliverBrovikImportRequest), which tests replace.
#pragma once

#include <cstddef>

#include "platform/AppleEvents.h"
#include "platform/Events.h"
#include "platform/MacTypes.h"
#include "platform/QuickDraw.h"

// True from just before the import request is sent until the idle routine's first call.
extern bool BROVIKLINK_AEFIRSTTIME;

// Posts one batch: with liabilities false the paychecks of the employee list
// name dated on checkDate's day (BROVIKLINK_EXPORTBROVIK), with liabilities
// true the liability checks of the check register name
// (BROVIKLINK_EXPORTBROVIKLIABS, which alone uses cashAccount, cashName and
// includePosted). postDate is the date the records carry; option goes into the
// batch's index for Brovik. True when a batch was indexed (and, for liability
// checks, its entries then marked posted); false when the user cancelled the
// search for Brovik's folder, the export was refused or found nothing, the
// user declined after the review, or the file could not be written (each
// reported; the exchange file is then as it was).
bool BROVIKLINK_POSTBROVIKPAYROLL(bool liabilities, const Str255& name, LongWord checkDate, LongWord postDate,
                                  const Str255& cashAccount, const Str255& cashName, bool includePosted, bool option);

// The liability posting with money formatted without thousands separators
// while it runs (the earlier setting comes back); the batch option is false.
bool BROVIKLINK_POSTBROVIKLIABILITYCHECKS(LongInt checkDate, LongInt postDate, const Str255& registerName,
                                          const Str255& cashAccount, const Str255& cashName, bool includePosted);

// The idle routine of the send: the first call asks for a sleep of 15 ticks
// and no mouse region; every call takes the next key-down and answers true
// (stop waiting) for Command-period.
bool BROVIKLINK_AESENDIDLEPROC(EventRecord& event, LongInt& sleepTime, RgnHandle& mouseRgn);

#pragma pack(push, 2)
// The index of one batch ('Crex' resource of "Trenmoor"; 62 bytes, handle type "BrovikidxHndl").
struct BrovikidxRec {
    PStr<50> companyName;  // 0: QUICKBOOKSLINK_BROVIKCONAME at posting time
    uint8_t pad51;         // 51
    LongInt start;         // 52: the batch's first byte in the data fork
    LongInt end;           // 56: just past its last byte
    uint8_t option;        // 60: passed through to Brovik
    uint8_t pad61;         // 61
};
#pragma pack(pop)
static_assert(sizeof(BrovikidxRec) == 62 && offsetof(BrovikidxRec, start) == 52 && offsetof(BrovikidxRec, option) == 60);

namespace links::brovik {

constexpr const char* kExchangeFileName = "Trenmoor";
constexpr const char* kLinkFileName = "BrovikLinks";
constexpr OSType kExchangeCreator = FourCC("DivA");
constexpr OSType kExchangeType = FourCC("temp");
constexpr ResType kIndexType = FourCC("Crex");
// The two signatures Brovik may run under, tried in this order.
constexpr OSType kSignature = FourCC("APRO");
constexpr OSType kSecondSignature = FourCC("AIMU");
constexpr AEEventClass kImportEventClass = FourCC("aevt");
constexpr AEEventID kImportEventID = FourCC("PImp");
// Alerts and the messages of the import request.
constexpr SmallInt kReviewAlert = 551;
constexpr SmallInt kSendFailedAlert = 290;
constexpr SmallInt kRequestMessages = 700;
// The reply value that asks for the company to be opened in Brovik.
constexpr LongInt kWrongCompanyReply = 2;
constexpr OSErr kConnectionInvalidErr = -609;

using AESendIdleProc = bool (*)(EventRecord& event, LongInt& sleepTime, RgnHandle& mouseRgn);
// Delivers the import request to the program of signature; noErr when it was
// taken, with reply (the value Brovik answered, 0 when it gave none). The idle
// routine is called while the delivery waits; true from it stops the wait
// (userCanceledErr).
using BrovikRequestSender = OSErr (*)(const AppleEvent& event, OSType signature, AESendIdleProc idle, LongInt& reply);

// The platform's stand-in: starts the program that the setting of the
// signature names, with the exchange file's path as its argument; noErr
// (reply 0) when it started, kConnectionInvalidErr when no program of that
// signature is set up, the launcher's error otherwise.
OSErr DeliverBrovikImportRequest(const AppleEvent& event, OSType signature, AESendIdleProc idle, LongInt& reply);
// Tests: replaces the delivery (nil restores DeliverBrovikImportRequest).
void SetBrovikRequestSenderForTesting(BrovikRequestSender sender);

}  // namespace links::brovik
