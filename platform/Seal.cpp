/*
 * Computes a CRC-32C for each block of a file's bytes, so that a later read can be compared with
 * the checksums block by block. A Seal holds the length and the block checksums; an Entry holds
 * the current Seal and perhaps the previous one, and either is accepted when bytes are compared.
 * Append builds a Seal from bytes in order, Rewrite refreshes the blocks a change reached, and
 * Serialize and Parse turn an Entry into its stored form and back. Callers report a mismatch
 * through NoteDamage, and the describing functions word it for people. The byte counters are
 * atomics, while the damage records share one mutex.
 */
#include "platform/Seal.h"

#include "platform/BigEndian.h"

#include <algorithm>
#include <array>
#include <bit>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace platform::seal {
namespace {

// Eight tables of the reflected Castagnoli polynomial, for eight bytes a step.
struct Tables {
    // t[0] steps the checksum by one byte; t[k][i] is the effect of byte i followed by k zero
    // bytes. For example, 0x80 shifts down to 1 in seven rounds and the eighth gives t[0][0x80] =
    // 0x82F63B78.
    std::array<std::array<uint32_t, 256>, 8> t{};
    Tables() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0x82F63B78u : c >> 1;
            t[0][i] = c;
        }
        // Each table is made from the one before it, so t[0] must be complete first.
        for (uint32_t i = 0; i < 256; ++i) {
            for (std::size_t k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
        }
    }
};
// Built on first use, which the language makes thread-safe and independent of the order in which
// static objects are constructed.
const Tables& T() {
    static const Tables tables;
    return tables;
}

std::atomic<uint64_t> gSealed{0};
std::atomic<uint64_t> gChecked{0};
// Guards both gDamage and gDamagedFound.
std::mutex gDamageMutex;
std::optional<Damage> gDamage;
std::set<std::string> gDamagedFound;  // by path

using bigendian::Get32;
using bigendian::Append16;
using bigendian::Append32;
using bigendian::Append64;

// Rounds up: with blocks of 512 bytes, 1200 bytes need 3 blocks and 0 bytes need none.
uint64_t BlocksOf(uint64_t length) { return (length + kBlockSize - 1) / kBlockSize; }

// The raw checksum (no count).
uint32_t Crc(uint32_t crc, const uint8_t* p, std::size_t n) {
    const auto& t = T().t;
    // Inverting here and again on return lets calls be chained: the result for one piece, passed
    // in as crc, continues over the next as if both were one run. Seal::Append depends on this for
    // a block that arrives in parts.
    crc = ~crc;
    while (n >= 8) {
        uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + 4, 4);
        // The tables expect the first byte in the low bits, so a big-endian machine swaps both
        // words to get the same checksums.
        if constexpr (std::endian::native == std::endian::big) {
            lo = __builtin_bswap32(lo);
            hi = __builtin_bswap32(hi);
        }
        // The running checksum affects only the first four bytes. The first byte has seven more
        // after it in this step, hence t[7]; the last has none, hence t[0].
        lo ^= crc;
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
              t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
        p += 8;
        n -= 8;
    }
    while (n--) crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
    return ~crc;
}

// Counts the bytes for BytesSealed; checksums of the stored form itself call Crc directly and are
// not counted.
uint32_t Sealing(uint32_t crc, const uint8_t* p, std::size_t n) {
    gSealed.fetch_add(n, std::memory_order_relaxed);
    return Crc(crc, p, n);
}

}  // namespace

uint32_t Crc32c(uint32_t crc, const void* bytes, std::size_t size) {
    return Crc(crc, static_cast<const uint8_t*>(bytes), size);
}

Seal Seal::Of(const void* bytes, std::size_t size) {
    Seal s;
    s.Append(bytes, size);
    return s;
}

// Bytes must come in file order. With blocks of 512 and a length of 700, adding 500 bytes first
// takes 324 to fill block index 1, then starts block index 2 with 176, for a length of 1200.
void Seal::Append(const void* bytes, std::size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    while (size > 0) {
        const std::size_t inBlock = std::size_t(length % kBlockSize);
        const std::size_t take = std::min<std::size_t>(size, kBlockSize - inBlock);
        if (inBlock == 0) blocks.push_back(Sealing(0, p, take));
        else blocks.back() = Sealing(blocks.back(), p, take);
        length += take;
        p += take;
        size -= take;
    }
}

// The reader must supply the file as it stands after the change. On false, length and the number
// of blocks are already the new ones, but some checksums may not be, so the seal can't be relied
// on.
bool Seal::Rewrite(uint64_t offset, uint64_t size, uint64_t newLength, const BlockReader& read) {
    // The blocks the change touched, and those between the old end and the
    // new one, are checksummed again.
    uint64_t from = size > 0 ? offset : UINT64_MAX, to = offset + size;
    // A changed length alters how many bytes the last block covers, even if nothing in it was
    // written. With blocks of 512, cutting 700 to 600 gives from = to = 600, and block index 1 is
    // read again as 88 bytes. This needs the old length, so it comes before the assignment below.
    if (newLength != length) {
        from = std::min({from, length, newLength});
        to = std::max(to, newLength);
    }
    to = std::min(to, newLength);
    const uint64_t firstBlock = from / kBlockSize;
    blocks.resize(std::size_t(BlocksOf(newLength)));
    length = newLength;
    std::vector<uint8_t> bytes;
    for (uint64_t b = firstBlock; b * kBlockSize < to; ++b) {
        const std::size_t n = std::size_t(std::min<uint64_t>(kBlockSize, newLength - b * kBlockSize));
        if (!read(b * kBlockSize, n, bytes) || bytes.size() != n) return false;
        blocks[std::size_t(b)] = Sealing(0, bytes.data(), n);
    }
    return true;
}

// The header takes 12 bytes, each seal 12 plus 4 per block, and the closing checksum 4: one seal
// of 3 blocks makes 40 bytes. The current seal goes first, since Parse tells the two apart by
// position.
std::vector<uint8_t> Serialize(const Entry& e) {
    std::vector<uint8_t> out;
    Append32(out, kMagic);
    Append16(out, kVersion);
    Append32(out, kBlockSize);
    Append16(out, e.previous ? 2 : 1);
    for (const Seal* s : {&e.current, e.previous ? &*e.previous : nullptr}) {
        if (!s) continue;
        Append64(out, s->length);
        Append32(out, uint32_t(s->blocks.size()));
        for (uint32_t c : s->blocks) Append32(out, c);
    }
    Append32(out, Crc(0, out.data(), out.size()));
    return out;
}

bool Parse(const std::vector<uint8_t>& bytes, Entry& out) {
    // Cleared first and filled only at the end, so a refused input leaves an empty Entry, not half
    // of one.
    out = Entry{};
    const std::size_t n = bytes.size();
    if (n < 16 || Get32(bytes.data() + n - 4) != Crc(0, bytes.data(), n - 4)) return false;
    const uint8_t* p = bytes.data();
    if (Get32(p) != kMagic || (p[4] << 8 | p[5]) != kVersion || Get32(p + 6) != kBlockSize) return false;
    const unsigned count = unsigned(p[10] << 8 | p[11]);
    if (count < 1 || count > 2) return false;
    std::size_t at = 12;
    Entry e;
    for (unsigned i = 0; i < count; ++i) {
        if (at + 12 > n - 4) return false;
        Seal s;
        s.length = uint64_t(Get32(p + at)) << 32 | Get32(p + at + 4);
        const uint32_t blocks = Get32(p + at + 8);
        at += 12;
        // The count must agree with the length and fit in the bytes left before anything is
        // resized or read. Dividing the remainder avoids multiplying a count that might overflow.
        if (blocks != BlocksOf(s.length) || blocks > (n - 4 - at) / 4) return false;
        s.blocks.resize(blocks);
        for (uint32_t b = 0; b < blocks; ++b) s.blocks[b] = Get32(p + at + 4 * b);
        at += 4 * std::size_t(blocks);
        if (i == 0) e.current = std::move(s);
        else e.previous = std::move(s);
    }
    // Leftover bytes between the last seal and the checksum are refused.
    if (at != n - 4) return false;
    out = std::move(e);
    return true;
}

bool LengthMatches(const Entry& e, uint64_t length) {
    return e.current.length == length || (e.previous && e.previous->length == length);
}

// Each block is judged alone, and a seal counts only if its length is the file's. When both seals
// have that length, one block may match the current seal and another the previous. An index past
// the end matches nothing.
bool BlockMatches(const Entry& e, uint64_t length, uint64_t index, const void* bytes, std::size_t size) {
    gChecked.fetch_add(size, std::memory_order_relaxed);
    const uint32_t crc = Crc(0, static_cast<const uint8_t*>(bytes), size);
    for (const Seal* s : {&e.current, e.previous ? &*e.previous : nullptr}) {
        if (s && s->length == length && index < s->blocks.size() && s->blocks[std::size_t(index)] == crc) return true;
    }
    return false;
}

namespace {
int gEnabledForTesting = -1;  // -1: as the setting says
}  // namespace

bool Enabled() {
    // The environment is read once, at the first call, and only the exact text "on" enables seals;
    // later changes to the variable have no effect.
    static const bool setting = [] {
        const char* v = std::getenv("PAYROLL_SEALS");
        return v && std::string(v) == "on";
    }();
    return gEnabledForTesting < 0 ? setting : gEnabledForTesting == 1;
}

void SetEnabledForTesting(bool on) { gEnabledForTesting = on ? 1 : 0; }
void UseTheSettingForTesting() { gEnabledForTesting = -1; }

bool SealsType(OSType type) {
    // Employee files and pay histories, the check register and the liability
    // registers, the payroll queue, pension and flex registers, the company's
    // item files, the company file and the check forms.
    static constexpr OSType kSealed[] = {FourCC("Pr01"), FourCC("Pr08"), FourCC("PReg"), FourCC("Preg"),
                                         FourCC("PWPq"), FourCC("PPln"), FourCC("Flex"), FourCC("Pr04"),
                                         FourCC("Pr05"), FourCC("Pr06"), FourCC("PayC"), FourCC("PrLo")};
    for (OSType t : kSealed) {
        if (t == type) return true;
    }
    return false;
}

// Every file of the books keeps resources that make money: an employee's
// items and bank accounts, a pay history's and a register's settings, the
// company's settings, a check form's fields.
bool SealsResourcesOfType(OSType type) { return SealsType(type); }

// Only the latest damage is kept in detail, while the paths accumulate, each once. ForgetDamage
// and ForgetDamagedFilesFound clear these separately.
void NoteDamage(const Damage& d) {
    std::lock_guard<std::mutex> lock(gDamageMutex);
    gDamage = d;
    gDamagedFound.insert(d.path);
}
std::optional<Damage> LastDamage() {
    std::lock_guard<std::mutex> lock(gDamageMutex);
    return gDamage;
}
void ForgetDamage() {
    std::lock_guard<std::mutex> lock(gDamageMutex);
    gDamage.reset();
}
std::vector<std::string> DamagedPathsFound() {
    std::lock_guard<std::mutex> lock(gDamageMutex);
    return {gDamagedFound.begin(), gDamagedFound.end()};
}
void ForgetDamagedFilesFound() {
    std::lock_guard<std::mutex> lock(gDamageMutex);
    gDamagedFound.clear();
}

namespace {
// "block 2 (bytes 512-1023)"
std::string BlockOf(const Damage& d) {
    // Blocks count from 0 inside and from 1 in the text, and d.to is exclusive: block 1 with from
    // 512 and to 1024 reads as in the example. An empty range shows its start twice.
    return "block " + std::to_string(d.block + 1) + " (bytes " + std::to_string(d.from) + "-" +
           std::to_string(d.to > d.from ? d.to - 1 : d.from) + ")";
}
std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

std::string DescribeDamage(const Damage& d) {
    const std::string name = NameOf(d.path);
    if (d.resources)
        return "the resources of \"" + name + "\" (in \"._" + name + "\") do not match their seal: " +
               (d.lengthWrong ? std::string("their length changed") : BlockOf(d));
    return "\"" + name + "\" does not match its seal: " + (d.lengthWrong ? std::string("its length changed") : BlockOf(d));
}

// Returns a clause beginning with "; " to append to another message, or nothing unless the latest
// damage has this file name. Folders are not compared, so fileName must be given without one.
std::string DamageNoteFor(const std::string& fileName) {
    const std::optional<Damage> d = LastDamage();
    if (!d || NameOf(d->path) != fileName) return std::string();
    if (d->resources)
        return "; " + (d->lengthWrong ? std::string("the length") : BlockOf(*d)) + " of its resources (in \"._" +
               fileName + "\") does not match their seal";
    if (d->lengthWrong) return "; the file's length does not match its seal";
    return "; " + BlockOf(*d) + " does not match the file's seal";
}

uint64_t BytesSealed() { return gSealed.load(std::memory_order_relaxed); }
uint64_t BytesChecked() { return gChecked.load(std::memory_order_relaxed); }
void ResetCounters() {
    gSealed.store(0, std::memory_order_relaxed);
    gChecked.store(0, std::memory_order_relaxed);
}

}  // namespace platform::seal
