/*
 * Keeps a single in-process table of flavour bytes and offers two styles of call onto it, one
 * taking a ScrapRef and an older one without. Both reach the same record, so what one style puts
 * the other can read. Puts copy the bytes in and reads copy them out, so callers keep their own
 * buffers. Emptying or putting advances a generation count, which reads leave alone.
 */
#include "platform/Scrap.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/Memory.h"

struct ScrapRecord {
    std::map<ScrapFlavorType, std::string> flavors;
    uint64_t generation = 0;
};

namespace {
ScrapRecord& TheScrap() {
    // Built on first use and never replaced, so a ScrapRef handed out earlier stays valid after
    // the scrap is emptied.
    static ScrapRecord s;
    return s;
}
}  // namespace

OSStatus GetCurrentScrap(ScrapRef* scrap) {
    if (!scrap) return paramErr;
    *scrap = &TheScrap();
    return noErr;
}

OSStatus ClearCurrentScrap() {
    TheScrap().flavors.clear();
    ++TheScrap().generation;
    return noErr;
}

OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags, Size flavorSize,
                        const void* flavorData) {
    if (!scrap || flavorSize < 0 || (flavorSize > 0 && !flavorData)) return paramErr;
    // A size of 0 still stores an entry, so the flavour then counts as present with no bytes.
    scrap->flavors[flavorType] = std::string(static_cast<const char*>(flavorData), std::size_t(flavorSize));
    ++scrap->generation;
    return noErr;
}

OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount) {
    if (!scrap || !byteCount) return paramErr;
    auto it = scrap->flavors.find(flavorType);
    if (it == scrap->flavors.end()) {
        *byteCount = 0;
        return noTypeErr;
    }
    *byteCount = Size(it->second.size());
    return noErr;
}

OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount, void* destination) {
    if (!scrap || !byteCount) return paramErr;
    auto it = scrap->flavors.find(flavorType);
    if (it == scrap->flavors.end()) {
        *byteCount = 0;
        return noTypeErr;
    }
    // With 10 bytes stored, a *byteCount of 4 copies 4, 50 copies 10, and a negative one copies
    // none.
    Size n = std::min<Size>(std::max<Size>(*byteCount, 0), Size(it->second.size()));
    if (n > 0 && destination) std::memcpy(destination, it->second.data(), std::size_t(n));
    *byteCount = n;
    return noErr;
}

long ZeroScrap() { return ClearCurrentScrap(); }

long PutScrap(long length, ResType theType, const void* source) {
    return PutScrapFlavor(&TheScrap(), theType, 0, Size(length), source);
}

long GetScrap(Handle hDest, ResType theType, long* offset) {
    auto it = TheScrap().flavors.find(theType);
    if (it == TheScrap().flavors.end()) return noTypeErr;
    if (offset) *offset = 0;
    if (hDest) {
        // Resizing can move the block, so *hDest is read only afterwards.
        SetHandleSize(hDest, Size(it->second.size()));
        if (MemError() != noErr) return MemError();
        if (!it->second.empty()) std::memcpy(*hDest, it->second.data(), it->second.size());
    }
    return long(it->second.size());
}

namespace platform {
std::string ScrapBytes(ScrapFlavorType type) {
    auto it = TheScrap().flavors.find(type);
    return it == TheScrap().flavors.end() ? std::string() : it->second;
}
bool ScrapHas(ScrapFlavorType type) { return TheScrap().flavors.count(type) != 0; }
uint64_t ScrapGeneration() { return TheScrap().generation; }
void ResetScrapForTesting() {
    // The count goes on rather than restarting, so a generation remembered earlier cannot match by
    // chance.
    TheScrap().flavors.clear();
    ++TheScrap().generation;
}
}  // namespace platform
