// The stored form of a resource fork, read and written byte for byte in the
// platform's standard layout:
//
//   header (16 bytes)   data offset, map offset, data length, map length
//   reserved (240)      system and application bytes; data starts at 256
//   resource data       per resource a 4-byte length and its bytes
//   resource map        copy of the header (16), next-map handle (4), file
//                       reference (2), file attributes (2), offset of the type
//                       list from the map (2), offset of the name list (2)
//     type list         number of types - 1, then per type: type code (4),
//                       number of its resources - 1 (2), offset of its
//                       reference list from the start of the type list (2)
//     reference lists   per resource: id (2), name offset in the name list or
//                       -1 (2), attributes (1), data offset from the start of
//                       the resource data (3), handle placeholder (4)
//     name list         Pascal strings
//
// Every number is big-endian. Nothing here touches files.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "MacTypes.h"

namespace platform::rfork {

constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kReservedSize = 240;
constexpr std::size_t kDataStart = kHeaderSize + kReservedSize;  // 256
constexpr std::size_t kMapHeaderSize = 28;  // up to and including the name-list offset
constexpr std::size_t kTypeEntrySize = 8;
constexpr std::size_t kRefEntrySize = 12;
constexpr uint16_t kNoName = 0xFFFF;
constexpr std::size_t kMaxDataOffset = 0xFFFFFF;  // three bytes

// The most resources a fork of typeCount types can list: the map's offset
// of its name list (16 bits, from the start of the map) comes after every
// reference, so it caps their number whatever their data (5,458 references
// of one type, 5,457 of two types).
constexpr std::size_t MaxReferences(std::size_t typeCount) {
    const std::size_t fixed = kMapHeaderSize + 2 + typeCount * kTypeEntrySize;
    return fixed > 0xFFFF ? 0 : (0xFFFF - fixed) / kRefEntrySize;
}
static_assert(MaxReferences(1) == 5458 && MaxReferences(2) == 5457);

struct Resource {
    ResID id = 0;
    bool hasName = false;  // false: the reference's name offset is -1
    std::string name;      // MacRoman, at most 255 bytes
    uint8_t attrs = 0;     // the attribute byte as stored
    std::vector<uint8_t> data;
    bool operator==(const Resource&) const = default;
};

struct Type {
    ResType type = 0;
    std::vector<Resource> resources;  // in the order of the reference list
    bool operator==(const Type&) const = default;
};

struct Fork {
    uint16_t fileAttrs = 0;                    // the map's attribute word
    std::array<uint8_t, kReservedSize> reserved{};  // bytes 16..255, kept as read
    std::vector<Type> types;                   // in the order of the type list
    bool operator==(const Fork&) const = default;
};

// Reads a fork. mapReadErr for an empty fork (no resource map), a fork cut
// short, offsets or lengths that reach outside the fork or their section,
// sections or reference lists that overlap, a type listed twice, or counts
// that do not fit; `out` is then left empty. Never reads outside `bytes`.
// References may share a data block or a name (each resource then gets its
// own copy, and Serialize writes them apart), but the data and names of all
// resources together may not exceed the fork's own size: a map that
// multiplies one block is refused before anything is copied, so a parse
// never holds much more memory than the fork.
OSErr Parse(const std::vector<uint8_t>& bytes, Fork& out);

// Where a parsed fork keeps its sections: the header's four numbers, and the
// offset of each resource's data block from the start of the data, in the
// order of the type and reference lists.
struct Layout {
    uint32_t dataOffset = 0, mapOffset = 0, dataLength = 0, mapLength = 0;
    std::vector<uint32_t> offsets;
};
// Parse, that also gives the fork's layout (empty on failure).
OSErr Parse(const std::vector<uint8_t>& bytes, Fork& out, Layout& layout);

// The resources of one type of a fork, checked as Parse checks the whole
// fork, each handed to visit in the order Parse would list them (the
// Resource is reused between calls). Parse's errors; nothing is visited when
// the fork is damaged.
OSErr ParseType(const std::vector<uint8_t>& bytes, ResType type, const std::function<void(const Resource&)>& visit);

// Writes a fork in the canonical arrangement: data at 256 in the order of the
// type list and reference lists, the map right after the data, its type list
// at 28 and the names in reference order. A type without resources is left
// out (the layout cannot express it). paramErr for a name over 255 bytes;
// dskFulErr when the fork outgrows what the layout's offsets can address
// (16 MB of data, 64 KB of map). Parse(Serialize(f)) gives f back, and
// Serialize(Parse(b)) gives b back for every b that Serialize produced.
OSErr Serialize(const Fork& fork, std::vector<uint8_t>& out);

// A fork grown at its end instead of written whole: the fork of
// forkLength bytes keeps everything it holds, newData (blocks of resource
// data, each its 4-byte length and bytes) is put after its end and a new map
// after that, whose references point at dataOffsets (from the start of the
// data at 256, in the order of the type and reference lists; fork's own data
// is not looked at). tail receives newData and the new map; header the
// fork's new first 16 bytes, which make the new map the fork's map (its data
// then runs from 256 up to the map, old maps included as unused bytes).
// Serialize's errors, and dskFulErr when an offset passes what three bytes
// hold.
OSErr SerializeTail(const Fork& fork, const std::vector<uint32_t>& dataOffsets, std::size_t forkLength,
                    const std::vector<uint8_t>& newData, std::vector<uint8_t>& tail,
                    std::array<uint8_t, kHeaderSize>& header);

// The bytes of a fork with an empty map (286 bytes).
std::vector<uint8_t> EmptyForkBytes();

}  // namespace platform::rfork
