// Relocatable memory: handles with a master pointer, so that (**h) reads the
// block and resizing a handle moves the block and updates the master pointer.
#pragma once

#include "MacTypes.h"

Handle NewHandle(Size byteCount);
Handle NewHandleClear(Size byteCount);
void DisposeHandle(Handle h);
// Disposes of every node of a singly linked list of handles whose link is the
// member `next` (nodes that own nothing else) and empties the head.
template <typename Node>
void DisposeHandleChain(Node**& head) {
    while (head) {
        Node** next = (**head).next;
        DisposeHandle(reinterpret_cast<Handle>(head));
        head = next;
    }
}
Size GetHandleSize(Handle h);
// Grows or shrinks the block; the master pointer follows the block when it moves.
// A locked handle never moves: it can shrink, and grow only within the room it has.
void SetHandleSize(Handle h, Size newSize);
void HLock(Handle h);
void HUnlock(Handle h);
bool HIsLocked(Handle h);
SignedByte HGetState(Handle h);
void HSetState(Handle h, SignedByte state);
// Replaces *theHndl with a new handle holding a copy of its block.
OSErr HandToHand(Handle* theHndl);
OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, Size size);
OSErr PtrToXHand(const void* srcPtr, Handle dstHndl, Size size);
OSErr HandAndHand(Handle hand1, Handle hand2);
OSErr PtrAndHand(const void* ptr, Handle hand, Size size);
Ptr NewPtr(Size byteCount);
Ptr NewPtrClear(Size byteCount);
void DisposePtr(Ptr p);
void BlockMove(const void* src, void* dst, Size count);
void BlockMoveData(const void* src, void* dst, Size count);
// The result of the last memory call (noErr, memFullErr, nilHandleErr …).
OSErr MemError();

// Typed view of a handle's block.
template <typename T>
T** TypedHandle(Handle h) {
    return reinterpret_cast<T**>(h);
}

namespace platform {
// Makes allocations that would bring the bytes held by live handles and
// pointers above `limit` fail with memFullErr; a negative limit removes it.
// Tests use it to play a machine that is short of memory.
void SetMemoryLimitForTesting(long limit);
long LiveMemoryBytes();
}  // namespace platform
