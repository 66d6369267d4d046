#include "platform/ResourceFork.h"

#include "platform/BigEndian.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace platform::rfork {

namespace {

// Bounds-checked big-endian reads from a byte string.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& b) : bytes_(b) {}
    bool has(uint64_t pos, uint64_t len) const { return pos <= bytes_.size() && len <= bytes_.size() - pos; }
    uint8_t u8(uint64_t pos) const { return bytes_[std::size_t(pos)]; }
    uint16_t u16(uint64_t pos) const { return uint16_t((u8(pos) << 8) | u8(pos + 1)); }
    uint32_t u24(uint64_t pos) const { return (uint32_t(u8(pos)) << 16) | (uint32_t(u8(pos + 1)) << 8) | u8(pos + 2); }
    uint32_t u32(uint64_t pos) const { return (uint32_t(u16(pos)) << 16) | u16(pos + 2); }
    const uint8_t* at(uint64_t pos) const { return bytes_.data() + pos; }

private:
    const std::vector<uint8_t>& bytes_;
};

using bigendian::Append16;
using bigendian::Append32;
using bigendian::Put16;
using bigendian::Put32;

// Half-open byte ranges [first, second) that must not overlap one another.
bool Disjoint(std::vector<std::pair<uint64_t, uint64_t>> ranges) {
    std::sort(ranges.begin(), ranges.end());
    for (std::size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].first < ranges[i - 1].second) return false;
    return true;
}

// One reference as it stands in its list, checked against the fork's bounds
// but not yet copied.
struct RefSpan {
    ResID id = 0;
    uint8_t attrs = 0;
    bool hasName = false;
    uint64_t namePos = 0, nameLen = 0;  // the name's bytes (after its length byte)
    uint64_t dataPos = 0, dataLen = 0;  // the resource's bytes (after their length)
};

// With `only`, just the resources of that type are taken; with `visit`
// too, each is handed to it (in one reused Resource) instead of kept.
OSErr ParseInto(const std::vector<uint8_t>& bytes, Fork& out, const ResType* only = nullptr,
                const std::function<void(const Resource&)>* visit = nullptr, Layout* layout = nullptr) {
    const Reader r(bytes);
    if (!r.has(0, kHeaderSize)) return mapReadErr;
    const uint64_t dataOff = r.u32(0), mapOff = r.u32(4), dataLen = r.u32(8), mapLen = r.u32(12);
    if (!r.has(dataOff, dataLen) || !r.has(mapOff, mapLen)) return mapReadErr;
    if (mapOff < kHeaderSize || (dataLen > 0 && dataOff < kHeaderSize)) return mapReadErr;
    if (!Disjoint({{dataOff, dataOff + dataLen}, {mapOff, mapOff + mapLen}})) return mapReadErr;
    if (mapLen < kMapHeaderSize + 2) return mapReadErr;

    Fork fork;
    // The reserved bytes are kept when both sections lie past them.
    if (dataOff >= kDataStart && mapOff >= kDataStart)
        std::copy(r.at(kHeaderSize), r.at(kDataStart), fork.reserved.begin());

    fork.fileAttrs = r.u16(mapOff + 22);
    const uint64_t typeListOff = r.u16(mapOff + 24);
    const uint64_t nameListOff = r.u16(mapOff + 26);
    if (typeListOff < kMapHeaderSize || typeListOff + 2 > mapLen || nameListOff > mapLen) return mapReadErr;

    const uint64_t typeList = mapOff + typeListOff;  // absolute
    const uint64_t mapEnd = mapOff + mapLen;
    const uint64_t nameList = mapOff + nameListOff;
    const uint32_t typeCount = (uint32_t(r.u16(typeList)) + 1) & 0xFFFF;
    const uint64_t typeEntries = typeList + 2;
    if (typeEntries + uint64_t(typeCount) * kTypeEntrySize > mapEnd) return mapReadErr;

    // First the lists alone: the type list and every reference list must each
    // lie inside the map without overlapping one another, so that the number
    // of references is bounded by the map's size before any is looked at.
    struct ListSpan {
        ResType type;
        uint64_t start, count;
    };
    std::vector<ListSpan> refLists;
    refLists.reserve(typeCount);
    std::vector<std::pair<uint64_t, uint64_t>> ranges{{typeList, typeEntries + uint64_t(typeCount) * kTypeEntrySize}};
    ranges.reserve(std::size_t(typeCount) + 1);
    std::vector<ResType> seenTypes;  // each type once: checked when all are read
    seenTypes.reserve(typeCount);
    for (uint32_t t = 0; t < typeCount; ++t) {
        const uint64_t entry = typeEntries + uint64_t(t) * kTypeEntrySize;
        const ResType type = r.u32(entry);
        seenTypes.push_back(type);
        const uint64_t refCount = uint64_t(r.u16(entry + 4)) + 1;
        const uint64_t refList = typeList + r.u16(entry + 6);
        const uint64_t refEnd = refList + refCount * kRefEntrySize;
        if (refEnd > mapEnd) return mapReadErr;
        ranges.push_back({refList, refEnd});
        refLists.push_back({type, refList, refCount});
    }
    std::sort(seenTypes.begin(), seenTypes.end());
    if (std::adjacent_find(seenTypes.begin(), seenTypes.end()) != seenTypes.end()) return mapReadErr;
    if (!Disjoint(std::move(ranges))) return mapReadErr;

    // Then every reference's name and data, checked and added up before
    // anything is copied. References may share a data block or a name, but
    // what the resources hold together may not exceed the fork's own size:
    // the platform's writer gives every resource its own block and name, and
    // a map whose references multiply one block is damaged.
    std::vector<RefSpan> refs;
    std::size_t refTotal = 0;
    for (const ListSpan& list : refLists) refTotal += std::size_t(list.count);
    refs.reserve(refTotal);
    uint64_t held = 0;
    for (const ListSpan& list : refLists) {
        for (uint64_t i = 0; i < list.count; ++i) {
            const uint64_t ref = list.start + i * kRefEntrySize;
            RefSpan span;
            span.id = ResID(r.u16(ref));
            const uint16_t nameOff = r.u16(ref + 2);
            span.attrs = r.u8(ref + 4);
            const uint64_t dataPos = r.u24(ref + 5);
            if (nameOff != kNoName) {
                const uint64_t namePos = nameList + nameOff;
                if (namePos >= mapEnd) return mapReadErr;
                span.nameLen = r.u8(namePos);
                span.namePos = namePos + 1;
                if (span.namePos + span.nameLen > mapEnd) return mapReadErr;
                span.hasName = true;
            }
            if (dataPos + 4 > dataLen) return mapReadErr;
            span.dataLen = r.u32(dataOff + dataPos);
            if (span.dataLen > dataLen - dataPos - 4) return mapReadErr;
            span.dataPos = dataOff + dataPos + 4;
            held += span.nameLen + span.dataLen;
            if (held > bytes.size()) return mapReadErr;
            refs.push_back(span);
        }
    }

    fork.types.reserve(refLists.size());
    std::size_t next = 0;
    for (const ListSpan& list : refLists) {
        if (only && list.type != *only) {
            next += std::size_t(list.count);
            continue;
        }
        if (visit) {
            Resource res;
            for (uint64_t i = 0; i < list.count; ++i) {
                const RefSpan& span = refs[next++];
                res.id = span.id;
                res.attrs = span.attrs;
                res.hasName = span.hasName;
                res.name.clear();
                if (span.hasName) res.name.assign(reinterpret_cast<const char*>(r.at(span.namePos)), std::size_t(span.nameLen));
                res.data.assign(r.at(span.dataPos), r.at(span.dataPos + span.dataLen));
                (*visit)(res);
            }
            continue;
        }
        Type type;
        type.type = list.type;
        type.resources.reserve(std::size_t(list.count));
        for (uint64_t i = 0; i < list.count; ++i) {
            const RefSpan& span = refs[next++];
            Resource res;
            res.id = span.id;
            res.attrs = span.attrs;
            res.hasName = span.hasName;
            if (span.hasName) res.name.assign(reinterpret_cast<const char*>(r.at(span.namePos)), std::size_t(span.nameLen));
            res.data.assign(r.at(span.dataPos), r.at(span.dataPos + span.dataLen));
            type.resources.push_back(std::move(res));
        }
        fork.types.push_back(std::move(type));
    }
    if (layout) {
        layout->dataOffset = uint32_t(dataOff);
        layout->mapOffset = uint32_t(mapOff);
        layout->dataLength = uint32_t(dataLen);
        layout->mapLength = uint32_t(mapLen);
        layout->offsets.clear();
        layout->offsets.reserve(refs.size());
        for (const RefSpan& span : refs) layout->offsets.push_back(uint32_t(span.dataPos - 4 - dataOff));
    }
    out = std::move(fork);
    return noErr;
}

// The map of a fork whose resources' data lie at dataOffsets (from the start
// of the data, in the order of the type and reference lists), appended to
// out, whose first 16 bytes must already hold the fork header. The caller has
// checked the sizes (see Serialize).
OSErr AppendMap(const Fork& fork, const std::vector<uint32_t>& dataOffsets, uint64_t typeCount, uint64_t refListsOff,
                uint64_t nameListOff, uint64_t nameLen, std::vector<uint8_t>& bytes) {
    // Map header: a copy of the fork header, then the placeholders.
    bytes.insert(bytes.end(), bytes.begin(), bytes.begin() + kHeaderSize);
    Append32(bytes, 0);  // next-map handle
    Append16(bytes, 0);  // file reference
    Append16(bytes, fork.fileAttrs);
    Append16(bytes, uint16_t(kMapHeaderSize));
    Append16(bytes, uint16_t(nameListOff));

    // Type list.
    Append16(bytes, uint16_t(typeCount - 1));  // 0xFFFF for no types
    uint64_t refListOff = refListsOff;
    for (const Type& t : fork.types) {
        if (t.resources.empty()) continue;
        Append32(bytes, t.type);
        Append16(bytes, uint16_t(t.resources.size() - 1));
        Append16(bytes, uint16_t(refListOff));
        refListOff += t.resources.size() * kRefEntrySize;
    }

    // Reference lists, then the names.
    std::vector<uint8_t> names;
    names.reserve(std::size_t(nameLen));
    std::size_t index = 0;
    for (const Type& t : fork.types)
        for (const Resource& res : t.resources) {
            Append16(bytes, uint16_t(res.id));
            if (res.hasName) {
                if (names.size() > 0xFFFE) return dskFulErr;
                Append16(bytes, uint16_t(names.size()));
                names.push_back(uint8_t(res.name.size()));
                names.insert(names.end(), res.name.begin(), res.name.end());
            } else {
                Append16(bytes, kNoName);
            }
            Append32(bytes, (uint32_t(res.attrs) << 24) | dataOffsets[index++]);
            Append32(bytes, 0);  // handle
        }
    bytes.insert(bytes.end(), names.begin(), names.end());
    return noErr;
}

// The sizes of a fork's map: the number of types with resources, of
// references, the offset of the reference lists from the type list and of
// the name list from the map, the names' bytes and the map's length, and
// the bytes all resources' data take (with their lengths).
struct MapSizes {
    std::size_t typeCount = 0, refCount = 0;
    uint64_t dataLen = 0, nameLen = 0, refListsOff = 0, nameListOff = 0, mapLen = 0;
};

OSErr MeasureMap(const Fork& fork, MapSizes& m) {
    m = MapSizes{};
    for (const Type& t : fork.types) {
        if (t.resources.empty()) continue;
        if (t.resources.size() > 0x10000) return dskFulErr;
        ++m.typeCount;
        m.refCount += t.resources.size();
        for (const Resource& res : t.resources) {
            if (res.name.size() > 255) return paramErr;
            m.dataLen += 4 + uint64_t(res.data.size());
            if (res.hasName) m.nameLen += 1 + res.name.size();
        }
    }
    if (m.typeCount > 0x10000) return dskFulErr;
    m.refListsOff = 2 + uint64_t(m.typeCount) * kTypeEntrySize;  // from the type list
    m.nameListOff = kMapHeaderSize + m.refListsOff + uint64_t(m.refCount) * kRefEntrySize;
    m.mapLen = m.nameListOff + m.nameLen;
    if (m.nameListOff > 0xFFFF) return dskFulErr;
    return noErr;
}

}  // namespace

OSErr Parse(const std::vector<uint8_t>& bytes, Fork& out) {
    out = Fork{};
    Fork parsed;
    OSErr err = ParseInto(bytes, parsed);
    if (err == noErr) out = std::move(parsed);
    return err;
}

OSErr Parse(const std::vector<uint8_t>& bytes, Fork& out, Layout& layout) {
    out = Fork{};
    layout = Layout{};
    Fork parsed;
    OSErr err = ParseInto(bytes, parsed, nullptr, nullptr, &layout);
    if (err == noErr)
        out = std::move(parsed);
    else
        layout = Layout{};
    return err;
}

OSErr ParseType(const std::vector<uint8_t>& bytes, ResType type, const std::function<void(const Resource&)>& visit) {
    Fork parsed;
    return ParseInto(bytes, parsed, &type, &visit);
}

OSErr Serialize(const Fork& fork, std::vector<uint8_t>& out) {
    MapSizes m;
    if (OSErr err = MeasureMap(fork, m); err != noErr) return err;
    if (kDataStart + m.dataLen + m.mapLen > 0xFFFFFFFFull) return dskFulErr;

    std::vector<uint8_t> bytes(kDataStart, 0);
    bytes.reserve(std::size_t(kDataStart + m.dataLen + m.mapLen));
    std::copy(fork.reserved.begin(), fork.reserved.end(), bytes.begin() + kHeaderSize);

    // Resource data, remembering each one's offset.
    std::vector<uint32_t> dataOffsets;
    dataOffsets.reserve(m.refCount);
    for (const Type& t : fork.types)
        for (const Resource& res : t.resources) {
            const uint64_t offset = bytes.size() - kDataStart;
            if (offset > kMaxDataOffset) return dskFulErr;
            dataOffsets.push_back(uint32_t(offset));
            Append32(bytes, uint32_t(res.data.size()));
            bytes.insert(bytes.end(), res.data.begin(), res.data.end());
        }

    const uint32_t mapOff = uint32_t(kDataStart + m.dataLen);
    Put32(bytes, 0, uint32_t(kDataStart));
    Put32(bytes, 4, mapOff);
    Put32(bytes, 8, uint32_t(m.dataLen));
    Put32(bytes, 12, uint32_t(m.mapLen));
    if (OSErr err = AppendMap(fork, dataOffsets, m.typeCount, m.refListsOff, m.nameListOff, m.nameLen, bytes);
        err != noErr)
        return err;
    out = std::move(bytes);
    return noErr;
}

OSErr SerializeTail(const Fork& fork, const std::vector<uint32_t>& dataOffsets, std::size_t forkLength,
                    const std::vector<uint8_t>& newData, std::vector<uint8_t>& tail, std::array<uint8_t, kHeaderSize>& header) {
    MapSizes m;
    if (OSErr err = MeasureMap(fork, m); err != noErr) return err;
    if (dataOffsets.size() != m.refCount || forkLength < kDataStart) return paramErr;
    const uint64_t mapOff = uint64_t(forkLength) + newData.size();
    if (mapOff + m.mapLen > 0xFFFFFFFFull) return dskFulErr;
    for (uint32_t offset : dataOffsets)
        if (offset > kMaxDataOffset) return dskFulErr;
    std::vector<uint8_t> bytes(kHeaderSize, 0);
    Put32(bytes, 0, uint32_t(kDataStart));
    Put32(bytes, 4, uint32_t(mapOff));
    Put32(bytes, 8, uint32_t(mapOff - kDataStart));
    Put32(bytes, 12, uint32_t(m.mapLen));
    std::copy(bytes.begin(), bytes.end(), header.begin());
    bytes.reserve(std::size_t(kHeaderSize + m.mapLen));
    if (OSErr err = AppendMap(fork, dataOffsets, m.typeCount, m.refListsOff, m.nameListOff, m.nameLen, bytes);
        err != noErr)
        return err;
    tail.clear();
    tail.reserve(newData.size() + bytes.size() - kHeaderSize);
    tail.insert(tail.end(), newData.begin(), newData.end());
    tail.insert(tail.end(), bytes.begin() + kHeaderSize, bytes.end());
    return noErr;
}

std::vector<uint8_t> EmptyForkBytes() {
    std::vector<uint8_t> bytes;
    Serialize(Fork{}, bytes);
    return bytes;
}

}  // namespace platform::rfork
