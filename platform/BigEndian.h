#pragma once
// Big-endian integers appended to, read from and written into byte strings,
// as the companion's entries and the resource fork hold them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::bigendian {

inline uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline void Append16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
inline void Append32(std::vector<uint8_t>& out, uint32_t v) {
    Append16(out, uint16_t(v >> 16));
    Append16(out, uint16_t(v));
}
inline void Append64(std::vector<uint8_t>& out, uint64_t v) {
    Append32(out, uint32_t(v >> 32));
    Append32(out, uint32_t(v));
}
inline void Put16(std::vector<uint8_t>& out, std::size_t pos, uint16_t v) {
    out[pos] = uint8_t(v >> 8);
    out[pos + 1] = uint8_t(v);
}
inline void Put32(std::vector<uint8_t>& out, std::size_t pos, uint32_t v) {
    Put16(out, pos, uint16_t(v >> 16));
    Put16(out, pos + 2, uint16_t(v));
}

}  // namespace platform::bigendian
