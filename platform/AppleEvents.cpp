/*
 * Implements descriptors as typed handles onto shared data blocks and builds lists, records and
 * events from them, then sends and dispatches those events. A sent event waits in a queue inside
 * the state that S() holds, beside the two handler tables, and is matched to a posted event record
 * by class and id. Dispatch takes the event off the queue, looks for a handler by exact key and
 * then by wildcards, and stores the reply in the same state. Errors come back as result codes, and
 * many calls empty their result descriptor first, so a failure there leaves a null descriptor.
 * Nothing here takes a lock, so the shared state relies on calls not running at the same time.
 */
#include "platform/AppleEvents.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <utility>

#include "platform/Processes.h"

namespace platform {

// The data of a descriptor: the bytes of a simple descriptor, or the items of
// a list, or the parameters (with their read marks) of a record or event.
struct AEDescData {
    // A list item carries typeWildCard as its key, a parameter its own keyword. The read mark
    // lives in the shared block, so every copy of an event sees the same marks.
    struct Item {
        AEKeyword key = 0;
        AEDesc desc;
        bool read = false;
    };
    std::vector<uint8_t> bytes;
    std::vector<Item> items;
    // Class, id and target are filled in by AECreateAppleEvent and stay 0 in the blocks of other
    // descriptors.
    AEEventClass eventClass = 0;
    AEEventID eventID = 0;
    OSType target = 0;  // an event's addressee (a program's signature); 0 for this program
};

namespace {

struct HandlerEntry {
    AEEventHandlerUPP handler = nullptr;
    long refcon = 0;
};
using HandlerTable = std::map<std::pair<AEEventClass, AEEventID>, HandlerEntry>;

// pending holds references to event data, not deep copies, in the order of sending. lastReply
// keeps the last reply's data alive until the next dispatch or a reset.
struct AEState {
    HandlerTable appTable;
    HandlerTable sysTable;
    std::deque<AppleEvent> pending;
    AppleEvent lastReply;
    std::vector<platform::SentAppleEvent> sent;
};

// The state is built on first use, so handlers can be installed from another file's static
// initialisers without depending on initialisation order.
AEState& S() {
    static AEState state;
    return state;
}

// These types keep their content in items and leave bytes empty, which is why the byte-copying
// calls refuse them.
bool IsComposite(DescType t) { return t == typeAEList || t == typeAERecord || t == typeAppleEvent; }
// True also guarantees a data block, so callers may follow dataHandle without testing it again.
// IsList gives the same guarantee.
bool HasParams(const AEDesc* d) {
    return d && d->dataHandle && (d->descriptorType == typeAERecord || d->descriptorType == typeAppleEvent);
}
bool IsList(const AEDesc* d) { return d && d->dataHandle && d->descriptorType == typeAEList; }

// The block exists even when it holds no bytes. That separates an empty descriptor, which can be
// put into a list or event, from a default AEDesc, which has no block and is refused with
// errAENotAEDesc.
AEDesc MakeDesc(DescType type) {
    AEDesc d;
    d.descriptorType = type;
    d.dataHandle = std::make_shared<AEDescData>();
    return d;
}

// Copies the bytes of a simple descriptor into a caller's buffer, never more than maximumSize.
OSErr CopyOut(const AEDesc& d, DescType desiredType, DescType* typeCode, void* dataPtr, Size maximumSize,
              Size* actualSize) {
    // Both refusals come before any output is written, so on errAECoercionFail the caller's
    // typeCode, actualSize and buffer keep their old contents.
    if (desiredType != typeWildCard && desiredType != d.descriptorType) return errAECoercionFail;
    if (IsComposite(d.descriptorType) || !d.dataHandle) return errAECoercionFail;
    const std::vector<uint8_t>& bytes = d.dataHandle->bytes;
    if (typeCode) *typeCode = d.descriptorType;
    // The full size is reported even when the copy is cut short, and the result is still noErr.
    // With 10 bytes of data and a maximumSize of 4, 4 bytes are copied and actualSize is 10; a
    // caller detects the cut by comparing the two.
    if (actualSize) *actualSize = Size(bytes.size());
    // A negative maximumSize counts as 0, since a plain cast to size_t would turn it into a huge
    // limit.
    const std::size_t n = std::min<std::size_t>(bytes.size(), maximumSize > 0 ? std::size_t(maximumSize) : 0);
    if (dataPtr && n) std::memcpy(dataPtr, bytes.data(), n);
    return noErr;
}

// Wraps the value in a temporary descriptor so that attributes follow the same type check and size
// limit as parameters. The bytes are in the machine's own order.
OSErr CopyValueOut(OSType value, DescType type, DescType desiredType, DescType* typeCode, void* dataPtr,
                   Size maximumSize, Size* actualSize) {
    AEDesc d;
    AECreateDesc(type, &value, Size(sizeof value), &d);
    return CopyOut(d, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

// Returns a pointer that can be written through even for a const event, because constness stops at
// the shared handle; the getters use this to set the read mark. Adding an item may move the
// vector's storage and so invalidate the pointer.
AEDescData::Item* FindParam(const AppleEvent* event, AEKeyword key) {
    if (!HasParams(event)) return nullptr;
    for (AEDescData::Item& item : event->dataHandle->items)
        if (item.key == key) return &item;
    return nullptr;
}

// Tries the keys from most to least specific, and a matching class outranks a matching id. With
// entries for (aevt, ****) and (****, odoc), an aevt/odoc event gets the first. The pointer refers
// into the table and is good until that entry is erased.
const HandlerEntry* Lookup(const HandlerTable& table, AEEventClass cls, AEEventID id) {
    const std::pair<AEEventClass, AEEventID> keys[] = {
        {cls, id}, {cls, typeWildCard}, {typeWildCard, id}, {typeWildCard, typeWildCard}};
    for (const auto& k : keys) {
        auto it = table.find(k);
        if (it != table.end()) return &it->second;
    }
    return nullptr;
}

}  // namespace
}  // namespace platform

using platform::AEDescData;

// ---- Descriptors ---------------------------------------------------------------

OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result) {
    if (!result) return paramErr;
    *result = AEDesc{};
    if (dataSize < 0 || (dataSize > 0 && !dataPtr)) return paramErr;
    // A list, record or event cannot be made from raw bytes; it has to come from AECreateList or
    // AECreateAppleEvent, which leave its items to be added one by one.
    if (platform::IsComposite(typeCode)) return errAEWrongDataType;
    AEDesc d = platform::MakeDesc(typeCode);
    const auto* p = static_cast<const uint8_t*>(dataPtr);
    if (dataSize > 0) d.dataHandle->bytes.assign(p, p + dataSize);
    *result = std::move(d);
    return noErr;
}

OSErr AECreateList(const void*, Size factoredSize, bool isRecord, AEDescList* resultList) {
    if (!resultList) return paramErr;
    *resultList = AEDesc{};
    if (factoredSize != 0) return paramErr;
    *resultList = platform::MakeDesc(isRecord ? typeAERecord : typeAEList);
    return noErr;
}

// Because the data is shared, an item later put through one of the two descriptors also appears in
// the other.
OSErr AEDuplicateDesc(const AEDesc* theAEDesc, AEDesc* result) {
    if (!theAEDesc || !result) return paramErr;
    *result = *theAEDesc;
    return noErr;
}

OSErr AEDisposeDesc(AEDesc* theAEDesc) {
    if (theAEDesc) *theAEDesc = AEDesc{};
    return noErr;
}

Size AEGetDescDataSize(const AEDesc* theAEDesc) {
    if (!theAEDesc || !theAEDesc->dataHandle || platform::IsComposite(theAEDesc->descriptorType)) return 0;
    return Size(theAEDesc->dataHandle->bytes.size());
}

// Passes no place for the whole size, so a cut copy goes unreported here; ask AEGetDescDataSize
// first. Lists, records and events give errAECoercionFail.
OSErr AEGetDescData(const AEDesc* theAEDesc, void* dataPtr, Size maximumSize) {
    if (!theAEDesc) return paramErr;
    if (!theAEDesc->dataHandle) return errAENotAEDesc;
    return platform::CopyOut(*theAEDesc, typeWildCard, nullptr, dataPtr, maximumSize, nullptr);
}

OSErr AECoerceDesc(const AEDesc* theAEDesc, DescType toType, AEDesc* result) {
    if (!theAEDesc || !result) return paramErr;
    *result = AEDesc{};
    if (!theAEDesc->dataHandle) return errAENotAEDesc;
    if (toType == typeWildCard || toType == theAEDesc->descriptorType) {
        *result = *theAEDesc;
        return noErr;
    }
    // A source that is already a list was returned above, so lists are not nested here. The single
    // item refers to the source's data, and a record or event is wrapped whole, not split into its
    // parameters.
    if (toType == typeAEList) {
        AEDesc list = platform::MakeDesc(typeAEList);
        list.dataHandle->items.push_back({typeWildCard, *theAEDesc, false});
        *result = std::move(list);
        return noErr;
    }
    return errAECoercionFail;
}

// ---- Lists and records -----------------------------------------------------------

OSErr AECountItems(const AEDescList* theAEDescList, LongInt* theCount) {
    if (!theAEDescList || !theCount) return paramErr;
    *theCount = 0;
    if (!platform::IsList(theAEDescList) && !platform::HasParams(theAEDescList)) return errAEWrongDataType;
    *theCount = LongInt(theAEDescList->dataHandle->items.size());
    return noErr;
}

OSErr AEPutDesc(AEDescList* theAEDescList, LongInt index, const AEDesc* theAEDesc) {
    if (!theAEDescList || !theAEDesc) return paramErr;
    if (!platform::IsList(theAEDescList)) return errAEWrongDataType;
    if (!theAEDesc->dataHandle) return errAENotAEDesc;
    auto& items = theAEDescList->dataHandle->items;
    // With 3 items, indexes 0 to 4 pass (0 and 4 append, 1 to 3 replace) and 5 fails. The negative
    // test must come first, as the cast would otherwise wrap.
    if (index < 0 || std::size_t(index) > items.size() + 1) return errAEIllegalIndex;
    if (index == 0 || std::size_t(index) == items.size() + 1)
        items.push_back({typeWildCard, *theAEDesc, false});
    else
        items[std::size_t(index - 1)].desc = *theAEDesc;
    return noErr;
}

OSErr AEPutPtr(AEDescList* theAEDescList, LongInt index, DescType typeCode, const void* dataPtr, Size dataSize) {
    AEDesc d;
    if (OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &d); err != noErr) return err;
    // The temporary descriptor goes away on return, but the list's item keeps its data block
    // alive.
    return AEPutDesc(theAEDescList, index, &d);
}

OSErr AEGetNthDesc(const AEDescList* theAEDescList, LongInt index, DescType desiredType, AEKeyword* theAEKeyword,
                   AEDesc* result) {
    if (!theAEDescList || !result) return paramErr;
    *result = AEDesc{};
    if (!platform::IsList(theAEDescList) && !platform::HasParams(theAEDescList)) return errAEWrongDataType;
    const auto& items = theAEDescList->dataHandle->items;
    if (index < 1 || std::size_t(index) > items.size()) return errAEIllegalIndex;
    const AEDescData::Item& item = items[std::size_t(index - 1)];
    // The keyword is filled in before the coercion, so it is valid even when that fails. Fetching
    // by index does not set the read mark, so such a parameter still counts as missed.
    if (theAEKeyword) *theAEKeyword = item.key;
    return AECoerceDesc(&item.desc, desiredType, result);
}

OSErr AEGetNthPtr(const AEDescList* theAEDescList, LongInt index, DescType desiredType, AEKeyword* theAEKeyword,
                  DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize) {
    if (!theAEDescList) return paramErr;
    if (!platform::IsList(theAEDescList) && !platform::HasParams(theAEDescList)) return errAEWrongDataType;
    const auto& items = theAEDescList->dataHandle->items;
    if (index < 1 || std::size_t(index) > items.size()) return errAEIllegalIndex;
    const AEDescData::Item& item = items[std::size_t(index - 1)];
    if (theAEKeyword) *theAEKeyword = item.key;
    return platform::CopyOut(item.desc, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

// ---- Apple events ------------------------------------------------------------------

OSErr AECreateAppleEvent(AEEventClass theAEEventClass, AEEventID theAEEventID, const AEAddressDesc* target,
                         AEReturnID, AETransactionID, AppleEvent* result) {
    if (!result) return paramErr;
    // Signature 0 stands for this program. It remains when target is nil or is an address of
    // another type.
    OSType signature = 0;
    if (target && target->descriptorType == typeApplSignature) {
        if (AEGetDescDataSize(target) != Size(sizeof signature)) return errAEWrongDataType;
        AEGetDescData(target, &signature, Size(sizeof signature));
    }
    *result = platform::MakeDesc(typeAppleEvent);
    result->dataHandle->eventClass = theAEEventClass;
    result->dataHandle->eventID = theAEEventID;
    result->dataHandle->target = signature;
    return noErr;
}

OSErr AESend(const AppleEvent* theAppleEvent, AppleEvent* reply, AESendMode sendMode, AESendPriority sendPriority,
             LongInt timeOutInTicks) {
    // The reply is emptied ahead of all checks, so the caller gets a null descriptor on failure
    // too.
    if (reply) *reply = AEDesc{};
    if (!theAppleEvent || !theAppleEvent->dataHandle || theAppleEvent->descriptorType != typeAppleEvent)
        return errAENotAppleEvent;
    const AEDescData& data = *theAppleEvent->dataHandle;
    ProcessSerialNumber psn{0, kNoProcess};
    bool self = true, running = false;
    // The loop condition itself advances psn, so continue moves on to the next process.
    for (ProcessInfoRec info{}; GetNextProcess(&psn) == noErr;) {
        if (GetProcessInformation(&psn, &info) != noErr) continue;
        if (self) {
            // The first process is this program.
            self = false;
            if (data.target == 0 || data.target == info.processSignature) {
                platform::PostAppleEvent(*theAppleEvent);
                return noErr;
            }
            continue;
        }
        // Keeps an earlier match while the walk runs on to the end of the process list.
        running |= info.processSignature == data.target;
    }
    if (!running) return connectionInvalid;
    // Records the addressing and send settings but not the event's parameters.
    platform::S().sent.push_back({data.target, data.eventClass, data.eventID, sendMode, sendPriority, timeOutInTicks});
    return noErr;
}

OSErr AEPutParamDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc) {
    if (!theAppleEvent || !theAEDesc) return paramErr;
    if (!platform::HasParams(theAppleEvent)) return errAEWrongDataType;
    if (!theAEDesc->dataHandle) return errAENotAEDesc;
    // Replacing in place keeps a keyword unique within the event, which lets FindParam stop at its
    // first match. The new value has not been seen by a handler, so its read mark is cleared.
    if (AEDescData::Item* item = platform::FindParam(theAppleEvent, theAEKeyword)) {
        item->desc = *theAEDesc;
        item->read = false;
    } else {
        theAppleEvent->dataHandle->items.push_back({theAEKeyword, *theAEDesc, false});
    }
    return noErr;
}

OSErr AEPutParamPtr(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                    Size dataSize) {
    AEDesc d;
    if (OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &d); err != noErr) return err;
    return AEPutParamDesc(theAppleEvent, theAEKeyword, &d);
}

OSErr AEGetParamDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                     AEDesc* result) {
    if (!theAppleEvent || !result) return paramErr;
    *result = AEDesc{};
    if (!platform::HasParams(theAppleEvent)) return errAEWrongDataType;
    AEDescData::Item* item = platform::FindParam(theAppleEvent, theAEKeyword);
    if (!item) return errAEDescNotFound;
    // Marked before the coercion, so a parameter asked for in the wrong type counts as read even
    // though the call fails.
    item->read = true;
    return AECoerceDesc(&item->desc, desiredType, result);
}

OSErr AEGetParamPtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                    DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize) {
    if (!theAppleEvent) return paramErr;
    if (!platform::HasParams(theAppleEvent)) return errAEWrongDataType;
    AEDescData::Item* item = platform::FindParam(theAppleEvent, theAEKeyword);
    if (!item) return errAEDescNotFound;
    item->read = true;
    return platform::CopyOut(item->desc, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

// The attributes are computed from the event's block on each call and are not stored as items, so
// AECountItems does not count them.
OSErr AEGetAttributePtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                        DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize) {
    if (!theAppleEvent) return paramErr;
    if (!theAppleEvent->dataHandle || theAppleEvent->descriptorType != typeAppleEvent) return errAENotAppleEvent;
    const AEDescData& data = *theAppleEvent->dataHandle;
    if (theAEKeyword == keyEventClassAttr)
        return platform::CopyValueOut(data.eventClass, typeType, desiredType, typeCode, dataPtr, maximumSize,
                                      actualSize);
    if (theAEKeyword == keyEventIDAttr)
        return platform::CopyValueOut(data.eventID, typeType, desiredType, typeCode, dataPtr, maximumSize,
                                      actualSize);
    // Parameters are checked in the order they were first put. If the first of two has been read,
    // the second's keyword comes back with noErr, so here noErr means something was missed. A
    // handler should ask after it has fetched its parameters.
    if (theAEKeyword == keyMissedKeywordAttr) {
        for (const AEDescData::Item& item : data.items)
            if (!item.read)
                return platform::CopyValueOut(item.key, typeKeyword, desiredType, typeCode, dataPtr, maximumSize,
                                              actualSize);
    }
    return errAEDescNotFound;
}

// ---- Dispatch ------------------------------------------------------------------------

OSErr AEInstallEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler,
                            long handlerRefcon, bool isSysHandler) {
    if (!handler) return paramErr;
    auto& table = isSysHandler ? platform::S().sysTable : platform::S().appTable;
    // Wildcards are stored as ordinary keys and gain their meaning in Lookup. Replacing an entry
    // replaces its refcon as well.
    table[{theAEEventClass, theAEEventID}] = platform::HandlerEntry{handler, handlerRefcon};
    return noErr;
}

OSErr AERemoveEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler,
                           bool isSysHandler) {
    auto& table = isSysHandler ? platform::S().sysTable : platform::S().appTable;
    auto it = table.find({theAEEventClass, theAEEventID});
    // The key must match exactly, with no fallback to wildcard entries. A nil handler removes
    // whatever is installed under that key, while any other must be the installed one.
    if (it == table.end() || (handler && it->second.handler != handler)) return errAEHandlerNotFound;
    table.erase(it);
    return noErr;
}

OSErr AEGetEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP* handler,
                        long* handlerRefcon, bool isSysHandler) {
    const auto& table = isSysHandler ? platform::S().sysTable : platform::S().appTable;
    // Goes through Lookup, so a wildcard entry can answer for a class and id that have no entry of
    // their own.
    const platform::HandlerEntry* entry = platform::Lookup(table, theAEEventClass, theAEEventID);
    if (!entry) return errAEHandlerNotFound;
    if (handler) *handler = entry->handler;
    if (handlerRefcon) *handlerRefcon = entry->refcon;
    return noErr;
}

OSErr AEProcessAppleEvent(const EventRecord& theEventRecord) {
    if (theEventRecord.what != kHighLevelEvent) return errAENotAppleEvent;
    const AEEventClass cls = AEEventClass(theEventRecord.message);
    const AEEventID id = platform::HighLevelEventID(theEventRecord);

    // The oldest event sent of that class and id; a bare high-level event is
    // an event without parameters.
    AppleEvent event;
    auto& pending = platform::S().pending;
    // dataHandle is followed untested because PostAppleEvent, which fills this queue, refuses
    // descriptors without data. Since matching is by class and id, two queued odoc events are
    // taken in the order they were sent.
    auto it = std::find_if(pending.begin(), pending.end(), [&](const AppleEvent& e) {
        return e.dataHandle->eventClass == cls && e.dataHandle->eventID == id;
    });
    if (it != pending.end()) {
        // Taken off the queue before a handler runs, so a handler that dispatches further events
        // cannot receive this one again.
        event = std::move(*it);
        pending.erase(it);
    } else {
        AECreateAppleEvent(cls, id, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &event);
    }
    AppleEvent reply;
    AECreateAppleEvent(kCoreEventClass, kAEAnswer, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &reply);

    // Copies of the entries: a handler may change the tables while it runs.
    OSErr result = errAEEventNotHandled;
    // false selects the application's table, so it is consulted ahead of the system's.
    for (bool system : {false, true}) {
        const auto& table = system ? platform::S().sysTable : platform::S().appTable;
        const platform::HandlerEntry* found = platform::Lookup(table, cls, id);
        if (!found) continue;
        const platform::HandlerEntry entry = *found;
        result = entry.handler(&event, &reply, entry.refcon);
        // Any other result ends the search, errors included: a failing application handler does
        // not hand the event on to the system's.
        if (result != errAEEventNotHandled) break;
    }
    // This covers errAEEventNotHandled too, so an event nobody took also leaves its code in the
    // reply. It replaces a keyErrorNumber the handler put there itself.
    if (result != noErr) {
        const SmallInt code = result;
        AEPutParamPtr(&reply, keyErrorNumber, typeSInt16, &code, Size(sizeof code));
    }
    // Stored after the handler returns, so if the handler dispatched another event meanwhile, the
    // outer event's reply is the one that remains.
    platform::S().lastReply = reply;
    return result;
}

namespace platform {

void PostAppleEvent(const AppleEvent& event) {
    // Other descriptors are dropped silently; the search in AEProcessAppleEvent depends on queued
    // entries having a data block.
    if (!event.dataHandle || event.descriptorType != typeAppleEvent) return;
    // Queued before the record is posted, so the event is already there when its record is
    // dispatched. The data stays shared, so a parameter the sender changes before dispatch reaches
    // the handler changed.
    S().pending.push_back(event);
    PostHighLevelEvent(event.dataHandle->eventClass, event.dataHandle->eventID);
}

OSErr PostAppleEvent(AEEventClass eventClass, AEEventID eventID, const std::vector<FSSpec>& directObjectFiles) {
    AppleEvent event;
    OSErr err = AECreateAppleEvent(eventClass, eventID, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &event);
    if (err == noErr && !directObjectFiles.empty()) {
        AEDescList files;
        err = AECreateList(nullptr, 0, false, &files);
        // Index 0 appends, which keeps the files in the given order. After a first failure the
        // remaining files are skipped and nothing is posted. Each FSSpec is stored as its raw
        // bytes, so a reader must copy it back with the same layout.
        for (const FSSpec& spec : directObjectFiles)
            if (err == noErr) err = AEPutPtr(&files, 0, typeFSS, &spec, Size(sizeof spec));
        if (err == noErr) err = AEPutParamDesc(&event, keyDirectObject, &files);
    }
    if (err == noErr) PostAppleEvent(event);
    return err;
}

// High-level events posted without a queued Apple event are not counted.
std::size_t QueuedAppleEventCount() { return S().pending.size(); }

// Refers to the live list, so later sends and a reset change what the caller sees; copy it to keep
// a snapshot.
const std::vector<SentAppleEvent>& SentAppleEvents() { return S().sent; }

const AppleEvent& LastAppleEventReply() { return S().lastReply; }

// Clears the handler tables along with the queue and the records, so handlers must be installed
// again. Event records already posted are not withdrawn here; one dispatched afterwards is treated
// as an event without parameters.
void ResetAppleEventsForTesting() { S() = AEState{}; }

}  // namespace platform
