// The checksum of a tax-table file's tables: a CRC-32 over every resource
// the tax-table compiler writes, kept in the file as 'TSum' 128 (4 bytes,
// big-endian). The settings block ('FlSt', which the engine may write back)
// and the companies' own rates ('SmOR', added by the program) are outside
// it, so neither changes the sum. The resources are taken in the order of
// their type codes and ids, each as its type, id, length and bytes, so the
// sum does not depend on where the fork keeps them.
//
// A file without 'TSum' 128 was written before the sum existed and is
// loaded as it is. Shared by the compiler and the engine; nothing here
// touches files.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/ResourceFork.h"

constexpr ResType kRBChecksumType = FourCC("TSum");
constexpr ResID kRBChecksumID = 128;
constexpr std::size_t kRBChecksumSize = 4;

namespace rbchecksum {

inline uint32_t Crc32(uint32_t crc, const uint8_t* p, std::size_t n) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

inline bool Covered(ResType type) {
    return type != kRBChecksumType && type != FourCC("FlSt") && type != FourCC("SmOR");
}

}  // namespace rbchecksum

// The sum of the fork's tables.
inline uint32_t RBTablesChecksum(const platform::rfork::Fork& fork) {
    std::vector<const platform::rfork::Type*> types;
    for (const auto& t : fork.types)
        if (rbchecksum::Covered(t.type)) types.push_back(&t);
    std::sort(types.begin(), types.end(), [](auto* a, auto* b) { return uint32_t(a->type) < uint32_t(b->type); });
    uint32_t crc = 0;
    for (const auto* t : types) {
        std::vector<const platform::rfork::Resource*> resources;
        for (const auto& r : t->resources) resources.push_back(&r);
        std::sort(resources.begin(), resources.end(), [](auto* a, auto* b) { return a->id < b->id; });
        for (const auto* r : resources) {
            const uint32_t type = uint32_t(t->type), length = uint32_t(r->data.size());
            const uint16_t id = uint16_t(r->id);
            const uint8_t head[10] = {uint8_t(type >> 24),   uint8_t(type >> 16),   uint8_t(type >> 8),
                                      uint8_t(type),         uint8_t(id >> 8),      uint8_t(id),
                                      uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                                      uint8_t(length)};
            crc = rbchecksum::Crc32(crc, head, sizeof head);
            if (!r->data.empty()) crc = rbchecksum::Crc32(crc, r->data.data(), r->data.size());
        }
    }
    return crc;
}

// The stored form of a sum.
inline std::vector<uint8_t> RBChecksumBytes(uint32_t sum) {
    return {uint8_t(sum >> 24), uint8_t(sum >> 16), uint8_t(sum >> 8), uint8_t(sum)};
}
