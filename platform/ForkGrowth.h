// Growing a file's resource fork at the end of its companion, for the
// resource manager (Resources.cpp), which writes a fork whole otherwise
// (Files.h: WriteResourceFork).
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/MacTypes.h"

namespace platform {

// Grows the resource fork of a file in place instead of replacing its
// companion: tail (from rfork::SerializeTail) is appended to the companion
// and flushed, then one write inside the companion's first sector makes the
// fork longer, gives it the new header and dates it, and is flushed. At every
// moment the companion holds the old fork or the new one. grown is false,
// nothing written, when the companion does not allow it (the fork is not its
// last entry or not forkLength bytes long, the headers do not fit in one
// sector, the fork's header is not oldHeader, the fork is open through
// FSpOpenRF); the fork must then be written whole. On a failure after grown (ioErr, dskFulErr) the old fork stands,
// except when only the last flush failed. Under a journaled change that
// remembers the companion neither write is flushed: the journal holds their
// undo, and the change's commit flushes the companion.
OSErr GrowResourceFork(const FSSpec& spec, std::size_t forkLength, const std::array<uint8_t, 16>& oldHeader,
                       const std::vector<uint8_t>& tail, const std::array<uint8_t, 16>& header, bool& grown);

// Overwrites bytes of a file's resource fork where they lie (offset from the
// fork's start; its length and map stay), flushed: the companion must hold
// the fork as GrowResourceFork asks (its header `header`, forkLength long,
// not open through FSpOpenRF) and the bytes lie inside one sector of it, so
// that it holds the old bytes or the new ones at every moment, unless a
// journaled change remembers the companion: then the journal keeps the
// range's old bytes before the write, the bytes may span sectors and the
// change's commit flushes them (the cost of one record's change does not
// depend on where it lies in the fork). written is false, nothing written,
// when it does not allow it. On a failure after written the old bytes stand,
// except when only the flush failed.
OSErr OverwriteResourceFork(const FSSpec& spec, std::size_t forkLength, const std::array<uint8_t, 16>& header,
                            std::size_t offset, const std::vector<uint8_t>& bytes, bool& written);

// What identifies the state of a file's companion: the file itself, its
// length and its times (a write by anyone changes one of them). Equal stamps
// taken at two moments mean the fork is the same.
struct ForkStamp {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified = 0, changed = 0;  // nanoseconds
    bool operator==(const ForkStamp&) const = default;
};
// The stamp of the companion of spec; false when there is none to take: no
// file or companion, or the fork is open through FSpOpenRF (its bytes may
// not yet be on disk).
bool StampResourceFork(const FSSpec& spec, ForkStamp& stamp);
// The same for the data fork of spec (the file itself): false when there is
// no file, or its data fork is open for writing.
bool StampDataFork(const FSSpec& spec, ForkStamp& stamp);
// The stamp of a file whose status was read.
ForkStamp StampOfStatus(const struct stat& st);

}  // namespace platform
