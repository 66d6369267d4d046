// The AppleDouble version 2 companion file ("._name") that holds a file's
// Finder information, dates and resource fork beside its data fork.
//
// Stored form (all integers big-endian): magic 0x00051607, version 0x00020000,
// 16 filler bytes, a 2-byte entry count, then per entry its id, offset and
// length (4 bytes each). This layer writes the Finder info entry (id 9,
// 32 bytes: the 16-byte FInfo then 16 bytes of extended Finder info), the file
// dates entry (id 8: creation, modification, backup and access dates, signed
// seconds since 1 January 2000) and the resource fork entry (id 2) after
// every other entry but the seals (kSealEntry, kResourceSealEntry), which come
// last, so the fork can grow without moving anything but them. Entries of
// other kinds are kept and written back as they were. A companion whose
// entries lie in another order (an earlier version wrote the seals ahead of
// the fork) is read the same.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "MacTypes.h"

namespace platform::appledouble {

constexpr uint32_t kMagic = 0x00051607;
constexpr uint32_t kVersion = 0x00020000;
constexpr uint32_t kResourceForkEntry = 2;
constexpr uint32_t kFileDatesEntry = 8;
constexpr uint32_t kFinderInfoEntry = 9;
// The seal of the data fork (Seal.h), an entry of this layer's own, kept
// among the entries of other kinds.
constexpr uint32_t kSealEntry = 0x5345414C;  // 'SEAL'
// The seal of the resource fork (the resources' data and map, not the Finder
// info), in the same stored form.
constexpr uint32_t kResourceSealEntry = 0x5253454C;  // 'RSEL'
constexpr std::size_t kHeaderSize = 26;
constexpr std::size_t kEntryDescriptorSize = 12;
constexpr std::size_t kMaxEntries = 0xFFFF;  // the entry count is 16 bits
constexpr int32_t kUnknownDate = int32_t(0x80000000u);  // a date the format marks as unknown
// The most bytes a companion may hold. A resource fork's data begins within
// the 16 MiB its three-byte offsets reach and a fork grown in place holds at
// most as many unused bytes as used ones, so a sound companion stays well
// below this; a longer one is refused unread (ioErr) and none longer is
// written.
constexpr uint64_t kMostCompanionBytes = uint64_t(64) << 20;

// The contents of a companion.
struct Companion {
    std::array<uint8_t, 32> finderInfo{};  // FInfo + extended Finder info, big-endian
    // Bytes of the Finder info entry past its first 32 (other systems keep
    // extended attributes there); written back unchanged.
    std::vector<uint8_t> finderInfoExtra;
    bool hasDates = false;
    // Seconds relative to 1 January 2000 (the format's own epoch), signed.
    int32_t createDate = 0;
    int32_t modifyDate = 0;
    int32_t backupDate = kUnknownDate;
    int32_t accessDate = 0;
    std::vector<uint8_t> resourceFork;
    struct Entry {
        uint32_t id;
        std::vector<uint8_t> bytes;
    };
    std::vector<Entry> otherEntries;
};

// Reads a companion from its stored bytes. ioErr when the bytes are no
// companion: a wrong magic number or version, a header or entry table that is
// cut short, or an entry that reaches past the end; also when it could not be
// written back (more than kMaxEntries entries with the Finder info and
// resource fork that Serialize adds), or when its entries overlap so that
// what they hold together exceeds the companion's size (checked before
// anything is copied). `out` is then left empty.
OSErr Parse(const std::vector<uint8_t>& bytes, Companion& out);
// The stored bytes of a companion: header, entry table, then Finder info,
// dates when present, other entries, the resource fork and the seals. Empty when
// the companion cannot be written exactly or read back: more than kMaxEntries
// entries, or more than kMostCompanionBytes in all.
std::vector<uint8_t> Serialize(const Companion& c);

// Reads the companion at path. fnfErr when there is none (out is then the
// empty companion); ioErr when it cannot be read, is damaged (see Parse) or
// is longer than kMostCompanionBytes. Only the header, the entry table and
// the entries' own bytes are read: bytes past the last entry are never held.
OSErr ReadCompanion(const std::string& path, Companion& out);
// The same for a path taken from an open folder (openat's dirFd and path).
OSErr ReadCompanionAt(int dirFd, const std::string& path, Companion& out);
// The same without the bytes of its resource fork and of entries of other
// kinds (only the fork's length, into resourceLength): the Finder info and
// dates, read from the companion's first bytes, and the seal entries (of the
// data fork and of the resources, in otherEntries) when there are. The same errors as
// ReadCompanionAt, for the same companions, except that one longer than
// kMostCompanionBytes is read too (what is read of it is bounded): a listing
// shows the file, and the reading of its fork refuses it.
OSErr ReadCompanionInfoAt(int dirFd, const std::string& path, Companion& out, uint64_t& resourceLength);
// Writes the companion into a scratch file beside path (mode 0600), flushes
// it and renames it over path only when the write is complete, then flushes
// the folder (Durable.h); dskFulErr, writing nothing, for a companion that
// Serialize cannot write. On failure (ioErr, dskFulErr, permErr) the old
// companion is left as it stood and no scratch file remains; only a failure
// flushing the folder after the rename leaves the new companion in place.
OSErr WriteCompanion(const std::string& path, const Companion& c);

// The 16-byte FInfo at the start of the Finder info, big-endian.
struct FinderFields {
    uint32_t type = 0;
    uint32_t creator = 0;
    uint16_t flags = 0;
    int16_t locationV = 0;
    int16_t locationH = 0;
    int16_t folder = 0;
};
FinderFields GetFinderFields(const Companion& c);
void SetFinderFields(Companion& c, const FinderFields& f);

// Conversions between the platform's seconds since 1904 and the format's
// seconds since 2000. Dates are kept as the platform's wall-clock seconds
// shifted to the format's epoch (no time-zone conversion). Dates before
// December 1931 become the earliest date the format holds; an unknown date
// reads back as 0.
int32_t FromMacSeconds(uint32_t macSecs);
uint32_t ToMacSeconds(int32_t adSecs);

}  // namespace platform::appledouble
