// Apple events: descriptors, lists, events with parameters and attributes,
// the dispatch table of event handlers and the dispatch of a high-level event.
//
// Events travel between parts of this program only, so nothing is
// serialised: an event that is sent is queued here with its descriptors, and a
// high-level event naming its class and id is posted to the event queue
// (Events.h). When the main loop hands that event record to
// AEProcessAppleEvent, the oldest queued event of that class and id is taken
// and given to the installed handler; a high-level event that was posted
// without a queued event (PostHighLevelEvent alone) is dispatched as an event
// of that class and id without parameters.
//
// Descriptors own their data through a shared, reference-counted block:
// copying an AEDesc makes a second reference to the same data (as copying the
// record of a handle would), AEDisposeDesc drops one reference and empties the
// record. Data handed in is copied; data handed out is copied into the
// caller's buffer, never more than the buffer's size.
//
// Missed parameters: every parameter that a handler reads through
// AEGetParamPtr or AEGetParamDesc is marked read. Asked for its attribute
// keyMissedKeywordAttr, an event answers errAEDescNotFound when every
// parameter has been read, else the keyword of the first one left unread.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "Events.h"
#include "Files.h"
#include "MacTypes.h"

using DescType = OSType;
using AEKeyword = OSType;
using AEEventClass = OSType;
using AEEventID = OSType;
using AEReturnID = SmallInt;
using AETransactionID = LongInt;

namespace platform {
struct AEDescData;
}

struct AEDesc {
    DescType descriptorType = FourCC("null");  // typeNull
    std::shared_ptr<platform::AEDescData> dataHandle;
};
using AEDescList = AEDesc;
using AERecord = AEDesc;
using AEAddressDesc = AEDesc;
using AppleEvent = AEDesc;

// Descriptor types.
constexpr DescType typeNull = FourCC("null");
constexpr DescType typeWildCard = FourCC("****");
constexpr DescType typeAEList = FourCC("list");
constexpr DescType typeAERecord = FourCC("reco");
constexpr DescType typeAppleEvent = FourCC("aevt");
constexpr DescType typeFSS = FourCC("fss ");
constexpr DescType typeChar = FourCC("TEXT");
constexpr DescType typeSInt16 = FourCC("shor");
constexpr DescType typeSInt32 = FourCC("long");
constexpr DescType typeBoolean = FourCC("bool");
constexpr DescType typeType = FourCC("type");
constexpr DescType typeKeyword = FourCC("keyw");
// An address: the signature of the program an event goes to.
constexpr DescType typeApplSignature = FourCC("sign");

// Parameter keywords and attributes.
constexpr AEKeyword keyDirectObject = FourCC("----");
constexpr AEKeyword keyErrorNumber = FourCC("errn");
constexpr AEKeyword keyErrorString = FourCC("errs");
constexpr AEKeyword keyMissedKeywordAttr = FourCC("miss");
constexpr AEKeyword keyEventClassAttr = FourCC("evcl");
constexpr AEKeyword keyEventIDAttr = FourCC("evid");

// The required events.
constexpr AEEventClass kCoreEventClass = FourCC("aevt");
constexpr AEEventID kAEOpenApplication = FourCC("oapp");
constexpr AEEventID kAEOpenDocuments = FourCC("odoc");
constexpr AEEventID kAEPrintDocuments = FourCC("pdoc");
constexpr AEEventID kAEQuitApplication = FourCC("quit");
constexpr AEEventID kAEShowPreferences = FourCC("pref");
constexpr AEEventID kAEAnswer = FourCC("ansr");

constexpr AEReturnID kAutoGenerateReturnID = -1;
constexpr AETransactionID kAnyTransactionID = 0;

// Result codes.
enum : OSErr {
    errAECoercionFail = -1700,
    errAEDescNotFound = -1701,
    errAECorruptData = -1702,
    errAEWrongDataType = -1703,
    errAENotAEDesc = -1704,
    errAEBadListItem = -1705,
    errAENotAppleEvent = -1707,
    errAEEventNotHandled = -1708,
    errAEParamMissed = -1715,
    errAEHandlerNotFound = -1717,
    errAEIllegalIndex = -1719,
};

using AEEventHandlerProcPtr = OSErr (*)(const AppleEvent* theAppleEvent, AppleEvent* reply, long handlerRefcon);
using AEEventHandlerUPP = AEEventHandlerProcPtr;
inline AEEventHandlerUPP NewAEEventHandlerUPP(AEEventHandlerProcPtr proc) { return proc; }
inline void DisposeAEEventHandlerUPP(AEEventHandlerUPP) {}

// ---- Descriptors -------------------------------------------------------------
// A descriptor of typeCode holding a copy of dataSize bytes (none for nil).
OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result);
// An empty list (isRecord false) or record; factoring is not supported (pass nil, 0).
OSErr AECreateList(const void* factoringPtr, Size factoredSize, bool isRecord, AEDescList* resultList);
// A second reference to the same data.
OSErr AEDuplicateDesc(const AEDesc* theAEDesc, AEDesc* result);
// Drops the reference and leaves a null descriptor.
OSErr AEDisposeDesc(AEDesc* theAEDesc);
// The size of a descriptor's data in bytes (0 for lists, records and events).
Size AEGetDescDataSize(const AEDesc* theAEDesc);
// Copies at most maximumSize bytes of the data.
OSErr AEGetDescData(const AEDesc* theAEDesc, void* dataPtr, Size maximumSize);
// Coerces a descriptor: the same type or typeWildCard give a second
// reference; typeAEList makes a one-item list of a single descriptor; any
// other change is errAECoercionFail.
OSErr AECoerceDesc(const AEDesc* theAEDesc, DescType toType, AEDesc* result);

// ---- Lists and records -------------------------------------------------------
// Items of a list or parameters of a record or event.
OSErr AECountItems(const AEDescList* theAEDescList, LongInt* theCount);
// Puts an item at index (1-based; 0 or count + 1 appends; an existing index
// replaces). A descriptor put into a list is shared, not copied.
OSErr AEPutPtr(AEDescList* theAEDescList, LongInt index, DescType typeCode, const void* dataPtr, Size dataSize);
OSErr AEPutDesc(AEDescList* theAEDescList, LongInt index, const AEDesc* theAEDesc);
// Item index (from 1), coerced to desiredType. keyword: typeWildCard for a
// list item, the parameter's keyword for a record. At most maximumSize bytes
// are copied to dataPtr; actualSize is the item's whole size.
// errAEIllegalIndex for an index out of range; errAECoercionFail when the
// item is not of the type asked for.
OSErr AEGetNthPtr(const AEDescList* theAEDescList, LongInt index, DescType desiredType, AEKeyword* theAEKeyword,
                  DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetNthDesc(const AEDescList* theAEDescList, LongInt index, DescType desiredType, AEKeyword* theAEKeyword,
                   AEDesc* result);

// ---- Apple events ------------------------------------------------------------
// A new event; target may be nil (events stay within the program).
OSErr AECreateAppleEvent(AEEventClass theAEEventClass, AEEventID theAEEventID, const AEAddressDesc* target,
                         AEReturnID returnID, AETransactionID transactionID, AppleEvent* result);
// Parameters of an event (or a record): putting replaces one of the same keyword.
OSErr AEPutParamPtr(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                    Size dataSize);
OSErr AEPutParamDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc);
// errAEDescNotFound when the event has no such parameter; marks it read.
OSErr AEGetParamPtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                    DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetParamDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                     AEDesc* result);
// Attributes: keyEventClassAttr and keyEventIDAttr (typeType) and
// keyMissedKeywordAttr (typeKeyword, see the top). errAEDescNotFound for any
// other attribute; errAENotAppleEvent for a descriptor that is no event.
OSErr AEGetAttributePtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                        DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);

// ---- Sending --------------------------------------------------------------------
// How an event is sent: the reply it waits for, its priority and time-out (ticks).
using AESendMode = LongInt;
using AESendPriority = SmallInt;
constexpr AESendMode kAENoReply = 0x00000001;
constexpr AESendMode kAEQueueReply = 0x00000002;
constexpr AESendMode kAEWaitReply = 0x00000003;
constexpr AESendPriority kAENormalPriority = 0;
constexpr AESendPriority kAEHighPriority = 1;
constexpr LongInt kAEDefaultTimeout = -1;
constexpr LongInt kNoTimeOut = -2;
constexpr OSErr connectionInvalid = -609;
// Sends an event to the program its target names (AECreateAppleEvent's
// address, a typeApplSignature descriptor). An event without a target, or
// for this program, is posted to this program (platform::PostAppleEvent) and
// dispatched by the main loop. An event for another program goes to that
// program when it runs (Processes.h; the only other programs are the stand-ins
// of tests, which record it: platform::SentAppleEvents), else
// connectionInvalid. No program answers: the reply is always a null
// descriptor, whatever the mode asks.
OSErr AESend(const AppleEvent* theAppleEvent, AppleEvent* reply, AESendMode sendMode, AESendPriority sendPriority,
             LongInt timeOutInTicks);

// ---- Dispatch ------------------------------------------------------------------
// The application's table (isSysHandler false) and the system's table. A
// second installation for the same class and id replaces the first. Class
// or id may be typeWildCard; an exact entry is preferred.
OSErr AEInstallEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler,
                            long handlerRefcon, bool isSysHandler);
// errAEHandlerNotFound when that handler is not installed for class and id.
OSErr AERemoveEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler,
                           bool isSysHandler);
OSErr AEGetEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP* handler,
                        long* handlerRefcon, bool isSysHandler);
// Dispatches the Apple event that a high-level event record names: the
// handler of the application's table, then (when there is none or it returns
// errAEEventNotHandled) that of the system's table, is called with the event
// and a reply. The result is the handler's; errAEEventNotHandled when no
// handler takes the event; errAENotAppleEvent for an event record that is no
// high-level event. A failing handler's code is put into the reply as
// keyErrorNumber.
OSErr AEProcessAppleEvent(const EventRecord& theEventRecord);

namespace platform {
// Sends an event to this program: queues it and posts the high-level event
// that names it. The queued event shares the descriptor's data.
void PostAppleEvent(const AppleEvent& event);
// The same for an event of class and id whose direct object (keyDirectObject)
// is the list of files given (each an FSSpec, typeFSS); no direct object when
// the list is empty. noErr, or the failure of building the event.
OSErr PostAppleEvent(AEEventClass eventClass, AEEventID eventID, const std::vector<FSSpec>& directObjectFiles = {});
// Events sent and not yet dispatched.
std::size_t QueuedAppleEventCount();
// An event that AESend delivered to another program.
struct SentAppleEvent {
    OSType signature = 0;  // the program's
    AEEventClass eventClass = 0;
    AEEventID eventID = 0;
    AESendMode sendMode = 0;
    AESendPriority priority = 0;
    LongInt timeOut = 0;
};
// The events delivered to other programs since the last reset, in order.
const std::vector<SentAppleEvent>& SentAppleEvents();
// The reply of the last dispatched event (a null descriptor before any).
const AppleEvent& LastAppleEventReply();
void ResetAppleEventsForTesting();
}  // namespace platform
