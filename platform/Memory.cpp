/*
 * Hands out heap blocks in two forms: handles, which point to a master pointer inside a block
 * record, and plain pointers with their size stored in front. Handle calls first look the handle
 * up in a set of live records, so an unknown one yields an error code instead of being followed.
 * Both forms charge their requested sizes to one running total, which is checked against an
 * optional limit before memory is taken. Outcomes go to one shared result code that later calls
 * overwrite, so it has to be read straight after the call in question.
 */
#include "Memory.h"

#include <cstdlib>
#include <new>
#include <unordered_set>

namespace {

constexpr uint32_t kMagic = 0x484E444C;  // "HNDL"

// The master pointer is the first member, so a Handle (pointer to the master
// pointer) is also a pointer to its block record.
struct MasterBlock {
    char* ptr;
    Size size;
    // Bytes the block has room for, at least size. Shrinking leaves it alone, so a later growth up
    // to it needs no move.
    Size capacity;
    SignedByte state;
    uint32_t magic;
};
constexpr SignedByte kLockedBit = SignedByte(0x80);

OSErr gMemErr = noErr;
// Negative means no limit.
long gLimit = -1;
// Sum of the sizes asked for; spare capacity and pointer headers are not counted.
long gLive = 0;

// Live blocks, so that a disposed or foreign handle is refused without
// reading freed memory. The set lives as long as the process: handles held
// by the program's globals stay valid until it exits.
std::unordered_set<const MasterBlock*>& LiveBlocks() {
    static auto* live = new std::unordered_set<const MasterBlock*>;
    return *live;
}

// The set lookup compares only the address, so it must come before the magic test, which reads the
// record itself.
MasterBlock* Block(Handle h) {
    auto* b = reinterpret_cast<MasterBlock*>(h);
    return (b && LiveBlocks().count(b) && b->magic == kMagic) ? b : nullptr;
}

// With a limit of 1000 and 900 bytes live, 100 more pass and 101 are refused. Zero or negative
// extra passes even when the total is already above the limit.
bool Allow(long extra) {
    if (extra > 0 && gLimit >= 0 && gLive + extra > gLimit) return false;
    return true;
}

// Asks for at least one byte, because malloc(0) may return null and an empty block would then look
// like a failed allocation.
char* AllocBytes(Size n) {
    return static_cast<char*>(std::malloc(n > 0 ? std::size_t(n) : 1));
}

}  // namespace

Handle NewHandle(Size byteCount) {
    if (byteCount < 0 || !Allow(byteCount)) {
        gMemErr = memFullErr;
        return nullptr;
    }
    auto* b = new (std::nothrow) MasterBlock{nullptr, byteCount, byteCount, 0, kMagic};
    if (b) b->ptr = AllocBytes(byteCount);
    if (!b || !b->ptr) {
        delete b;
        gMemErr = memFullErr;
        return nullptr;
    }
    gLive += byteCount;
    LiveBlocks().insert(b);
    gMemErr = noErr;
    return &b->ptr;
}

Handle NewHandleClear(Size byteCount) {
    Handle h = NewHandle(byteCount);
    if (h) std::memset(*h, 0, std::size_t(byteCount));
    return h;
}

void DisposeHandle(Handle h) {
    MasterBlock* b = Block(h);
    if (!b) {
        // Null and unknown handles get different codes here; the other handle calls report
        // nilHandleErr for both.
        gMemErr = h ? memWZErr : nilHandleErr;
        return;
    }
    gLive -= b->size;
    std::free(b->ptr);
    b->magic = 0;
    LiveBlocks().erase(b);
    delete b;
    gMemErr = noErr;
}

// Zero is also the size of a valid empty handle; only MemError tells the two apart.
Size GetHandleSize(Handle h) {
    MasterBlock* b = Block(h);
    if (!b) {
        gMemErr = nilHandleErr;
        return 0;
    }
    gMemErr = noErr;
    return b->size;
}

// On failure the block, its size and the total stay as they were. Example: a block made with 100
// bytes and shrunk to 40 can grow to 80 in place even when locked, but 120 needs a new block and
// so an unlocked handle. Bytes gained by growing are not cleared.
void SetHandleSize(Handle h, Size newSize) {
    MasterBlock* b = Block(h);
    if (!b) {
        gMemErr = nilHandleErr;
        return;
    }
    if (newSize < 0 || !Allow(newSize - b->size)) {
        gMemErr = memFullErr;
        return;
    }
    if (newSize > b->capacity) {
        if (b->state & kLockedBit) {
            gMemErr = memFullErr;
            return;
        }
        // Always a fresh block, so a stale pointer into the old block is
        // caught by tools rather than silently still working.
        char* p = AllocBytes(newSize);
        if (!p) {
            gMemErr = memFullErr;
            return;
        }
        std::memcpy(p, b->ptr, std::size_t(b->size));
        std::free(b->ptr);
        b->ptr = p;
        b->capacity = newSize;
    }
    gLive += newSize - b->size;
    b->size = newSize;
    gMemErr = noErr;
}

void HLock(Handle h) {
    if (MasterBlock* b = Block(h)) {
        b->state = SignedByte(b->state | kLockedBit);
        gMemErr = noErr;
    } else {
        gMemErr = nilHandleErr;
    }
}

void HUnlock(Handle h) {
    if (MasterBlock* b = Block(h)) {
        b->state = SignedByte(b->state & ~kLockedBit);
        gMemErr = noErr;
    } else {
        gMemErr = nilHandleErr;
    }
}

bool HIsLocked(Handle h) {
    MasterBlock* b = Block(h);
    return b && (b->state & kLockedBit);
}

SignedByte HGetState(Handle h) {
    MasterBlock* b = Block(h);
    gMemErr = b ? noErr : nilHandleErr;
    return b ? b->state : SignedByte(0);
}

void HSetState(Handle h, SignedByte state) {
    if (MasterBlock* b = Block(h)) {
        b->state = state;
        gMemErr = noErr;
    } else {
        gMemErr = nilHandleErr;
    }
}

// The source block is not disposed of, so the caller needs its own copy of the old handle to
// release it later. The new handle starts unlocked.
OSErr HandToHand(Handle* theHndl) {
    if (!theHndl || !Block(*theHndl)) return gMemErr = nilHandleErr;
    Handle src = *theHndl;
    Size n = GetHandleSize(src);
    Handle copy = NewHandle(n);
    if (!copy) return gMemErr;
    std::memcpy(*copy, *src, std::size_t(n));
    *theHndl = copy;
    return gMemErr = noErr;
}

// *dstHndl is written only on success. A negative size passes the first test and comes back from
// NewHandle as memFullErr.
OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, Size size) {
    if (!dstHndl || (size > 0 && !srcPtr)) return gMemErr = paramErr;
    Handle h = NewHandle(size);
    if (!h) return gMemErr;
    if (size > 0) std::memcpy(*h, srcPtr, std::size_t(size));
    *dstHndl = h;
    return gMemErr = noErr;
}

OSErr PtrToXHand(const void* srcPtr, Handle dstHndl, Size size) {
    SetHandleSize(dstHndl, size);
    if (gMemErr) return gMemErr;
    if (size > 0) std::memcpy(*dstHndl, srcPtr, std::size_t(size));
    return noErr;
}

OSErr HandAndHand(Handle hand1, Handle hand2) {
    if (!Block(hand1) || !Block(hand2)) return gMemErr = nilHandleErr;
    Size n1 = GetHandleSize(hand1);
    // hand1 may be hand2: copy the bytes before the block can move.
    std::string tmp(*hand1, std::size_t(n1));
    return PtrAndHand(tmp.data(), hand2, n1);
}

// With 10 bytes held and 4 added, the new ones land at offsets 10 to 13. *hand is read after the
// resize because the block may have moved; for the same reason ptr must not point into hand's own
// block.
OSErr PtrAndHand(const void* ptr, Handle hand, Size size) {
    Size old = GetHandleSize(hand);
    if (gMemErr) return gMemErr;
    SetHandleSize(hand, old + size);
    if (gMemErr) return gMemErr;
    if (size > 0) std::memcpy(*hand + old, ptr, std::size_t(size));
    return noErr;
}

namespace {
// Pointers carry their size in front of the block, for the memory account.
constexpr std::size_t kPtrHeader = 16;
}

Ptr NewPtr(Size byteCount) {
    if (byteCount < 0 || !Allow(byteCount)) {
        gMemErr = memFullErr;
        return nullptr;
    }
    char* raw = static_cast<char*>(std::malloc(kPtrHeader + std::size_t(byteCount)));
    if (!raw) {
        gMemErr = memFullErr;
        return nullptr;
    }
    std::memcpy(raw, &byteCount, sizeof byteCount);
    gLive += byteCount;
    gMemErr = noErr;
    return raw + kPtrHeader;
}

Ptr NewPtrClear(Size byteCount) {
    Ptr p = NewPtr(byteCount);
    if (p) std::memset(p, 0, std::size_t(byteCount));
    return p;
}

// p must be exactly what NewPtr returned, since the size is read from the header just before it.
// Null is ignored and leaves the result code unchanged.
void DisposePtr(Ptr p) {
    if (!p) return;
    char* raw = p - kPtrHeader;
    Size n;
    std::memcpy(&n, raw, sizeof n);
    gLive -= n;
    std::free(raw);
    gMemErr = noErr;
}

// memmove allows the ranges to overlap. The result code is not touched.
void BlockMove(const void* src, void* dst, Size count) {
    if (count > 0) std::memmove(dst, src, std::size_t(count));
}

void BlockMoveData(const void* src, void* dst, Size count) { BlockMove(src, dst, count); }

OSErr MemError() { return gMemErr; }

namespace platform {
void SetMemoryLimitForTesting(long limit) { gLimit = limit; }
long LiveMemoryBytes() { return gLive; }
}  // namespace platform
