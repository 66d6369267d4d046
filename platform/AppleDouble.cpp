#include "platform/AppleDouble.h"
#include "platform/SysCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/Durable.h"
#include "platform/FileCounts.h"

namespace platform::appledouble {
namespace {

constexpr int64_t kSecondsFrom1904To2000 = 3029529600;  // 35064 days

uint32_t Get32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint16_t Get16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
void Put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
void Append32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    Put32(b, v);
    out.insert(out.end(), b, b + 4);
}

// The entries a companion is written with: Finder info, the dates when
// present, the entries of other kinds, and the resource fork.
std::size_t EntriesToWrite(bool hasDates, std::size_t others) { return 2 + (hasDates ? 1 : 0) + others; }

OSErr ErrnoToErr(int e) {
    switch (e) {
        case ENOSPC:
        case EDQUOT:
            return dskFulErr;
        case EACCES:
        case EPERM:
        case EROFS:
            return permErr;
        default:
            return ioErr;
    }
}

}  // namespace

namespace {

// An entry a companion keeps: its id, where its bytes lie and how many.
struct Kept {
    uint32_t id;
    uint64_t offset, length;
};

// The entries kept by a companion of size bytes whose header and entry table
// are at b (the table whole; Parse tells what is refused, before anything is
// copied). others receives how many are of other kinds than the Finder info,
// the dates and the resource fork.
OSErr ReadTable(const uint8_t* b, std::size_t size, std::vector<Kept>& kept, std::size_t& others) {
    kept.clear();
    others = 0;
    if (size < kHeaderSize) return ioErr;
    if (Get32(b) != kMagic || Get32(b + 4) != kVersion) return ioErr;
    const std::size_t count = Get16(b + 24);
    if (kHeaderSize + count * kEntryDescriptorSize > size) return ioErr;

    // Entries may share bytes, but what is kept may not exceed the
    // companion's own size, and it must be possible to write it back (the
    // entry count is 16 bits).
    kept.reserve(count);
    bool seenFinderInfo = false, seenDates = false, seenFork = false;
    uint64_t held = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* d = b + kHeaderSize + i * kEntryDescriptorSize;
        const uint32_t id = Get32(d);
        const uint64_t offset = Get32(d + 4);
        const uint64_t length = Get32(d + 8);
        if (offset + length > size) return ioErr;
        if (id == kFinderInfoEntry) {
            if (seenFinderInfo) continue;
            seenFinderInfo = true;
        } else if (id == kFileDatesEntry) {
            if (seenDates) continue;
            if (length < 16) return ioErr;
            seenDates = true;
        } else if (id == kResourceForkEntry) {
            if (seenFork) continue;
            seenFork = true;
        } else {
            ++others;
        }
        held += id == kFileDatesEntry ? 16 : length;
        if (held > size) return ioErr;
        kept.push_back({id, offset, length});
    }
    if (EntriesToWrite(seenDates, others) > kMaxEntries) return ioErr;
    return noErr;
}

// The Finder info or dates entry k (its bytes at data) into c.
void TakeInfo(const Kept& k, const uint8_t* data, Companion& c) {
    if (k.id == kFinderInfoEntry) {
        const std::size_t head = std::min<std::size_t>(k.length, c.finderInfo.size());
        std::copy(data, data + head, c.finderInfo.begin());
        if (k.length > head) c.finderInfoExtra.assign(data + head, data + k.length);
    } else if (k.id == kFileDatesEntry) {
        c.hasDates = true;
        c.createDate = int32_t(Get32(data));
        c.modifyDate = int32_t(Get32(data + 4));
        c.backupDate = int32_t(Get32(data + 8));
        c.accessDate = int32_t(Get32(data + 12));
    }
}

}  // namespace

OSErr Parse(const std::vector<uint8_t>& bytes, Companion& out) {
    out = Companion{};
    std::vector<Kept> kept;
    std::size_t others = 0;
    if (const OSErr err = ReadTable(bytes.data(), bytes.size(), kept, others); err != noErr) return err;
    const uint8_t* b = bytes.data();

    Companion c;
    c.otherEntries.reserve(others);
    for (const Kept& k : kept) {
        const uint8_t* data = b + k.offset;
        if (k.id == kFinderInfoEntry || k.id == kFileDatesEntry) {
            TakeInfo(k, data, c);
        } else if (k.id == kResourceForkEntry) {
            c.resourceFork.assign(data, data + k.length);
        } else {
            c.otherEntries.push_back({k.id, std::vector<uint8_t>(data, data + k.length)});
        }
    }
    out = std::move(c);
    return noErr;
}

std::vector<uint8_t> Serialize(const Companion& c) {
    struct Piece {
        uint32_t id;
        const uint8_t* data;
        std::size_t length;
    };
    std::vector<uint8_t> finderInfo(c.finderInfo.begin(), c.finderInfo.end());
    finderInfo.insert(finderInfo.end(), c.finderInfoExtra.begin(), c.finderInfoExtra.end());
    uint8_t dates[16];
    Put32(dates, uint32_t(c.createDate));
    Put32(dates + 4, uint32_t(c.modifyDate));
    Put32(dates + 8, uint32_t(c.backupDate));
    Put32(dates + 12, uint32_t(c.accessDate));

    // The entry count is 16 bits and every offset and length 32 bits: a
    // companion beyond them cannot be written exactly, so it is not written.
    if (EntriesToWrite(c.hasDates, c.otherEntries.size()) > kMaxEntries) return {};
    uint64_t total = kHeaderSize + EntriesToWrite(c.hasDates, c.otherEntries.size()) * kEntryDescriptorSize;
    total += finderInfo.size() + (c.hasDates ? sizeof dates : 0) + c.resourceFork.size();
    for (const auto& e : c.otherEntries) total += e.bytes.size();
    if (total > kMostCompanionBytes) return {};

    std::vector<Piece> pieces;
    pieces.reserve(EntriesToWrite(c.hasDates, c.otherEntries.size()));
    pieces.push_back({kFinderInfoEntry, finderInfo.data(), finderInfo.size()});
    if (c.hasDates) pieces.push_back({kFileDatesEntry, dates, sizeof dates});
    // The seals lie after the resource fork: however long the data fork's
    // seal grows, the fork's own header stays in the companion's first
    // sector, where a fork grown in place rewrites it (Files.cpp).
    const auto isSeal = [](uint32_t id) { return id == kSealEntry || id == kResourceSealEntry; };
    for (const auto& e : c.otherEntries)
        if (!isSeal(e.id)) pieces.push_back({e.id, e.bytes.data(), e.bytes.size()});
    pieces.push_back({kResourceForkEntry, c.resourceFork.data(), c.resourceFork.size()});
    for (const auto& e : c.otherEntries)
        if (isSeal(e.id)) pieces.push_back({e.id, e.bytes.data(), e.bytes.size()});

    std::vector<uint8_t> out(kHeaderSize, 0);
    out.reserve(std::size_t(total));
    Put32(out.data(), kMagic);
    Put32(out.data() + 4, kVersion);
    Put16(out.data() + 24, uint16_t(pieces.size()));
    uint32_t offset = uint32_t(kHeaderSize + pieces.size() * kEntryDescriptorSize);
    for (const auto& p : pieces) {
        Append32(out, p.id);
        Append32(out, offset);
        Append32(out, uint32_t(p.length));
        offset += uint32_t(p.length);
    }
    for (const auto& p : pieces) {
        if (p.length) out.insert(out.end(), p.data, p.data + p.length);
    }
    return out;
}

OSErr ReadCompanion(const std::string& path, Companion& out) { return ReadCompanionAt(AT_FDCWD, path, out); }

namespace {
// The companion at path opened for reading, its size into size; -1 with err
// set (fnfErr for none, ioErr for what is no companion file, or for one
// longer than kMostCompanionBytes when it is to be read whole) otherwise.
int OpenCompanion(int dirFd, const std::string& path, off_t& size, OSErr& err, bool whole) {
    const int fd = platform::sys::OpenAt(dirFd, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        err = errno == ENOENT || errno == ENOTDIR ? fnfErr : ioErr;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (whole && uint64_t(st.st_size) > kMostCompanionBytes)) {
        ::close(fd);
        err = ioErr;
        return -1;
    }
    size = st.st_size;
    err = noErr;
    return fd;
}
}  // namespace

namespace {

// The count bytes of fd from at into bytes; false when the file holds fewer.
bool ReadAt(int fd, uint64_t at, std::size_t count, std::vector<uint8_t>& bytes) {
    bytes.resize(count);
    platform::NoteOtherRead(static_cast<long long>(count));
    for (std::size_t done = 0; done < count;) {
        const ssize_t n = ::pread(fd, bytes.data() + done, count - done, off_t(at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// The header and entry table of the companion open at fd (size bytes) into
// head, usually inside the first sector, with the Finder info and dates after
// them; the entries it keeps into kept (see ReadTable).
OSErr ReadHead(int fd, std::size_t size, std::vector<uint8_t>& head, std::vector<Kept>& kept, std::size_t& others) {
    if (!ReadAt(fd, 0, std::min<std::size_t>(size, 4096), head)) return ioErr;
    if (head.size() >= kHeaderSize) {
        const std::size_t table = kHeaderSize + std::size_t(Get16(head.data() + 24)) * kEntryDescriptorSize;
        if (table > head.size() && table <= size && !ReadAt(fd, 0, table, head)) return ioErr;
    }
    return ReadTable(head.data(), size, kept, others);
}

// The bytes of entry k (held bytes of it) into bytes, from head when it lies there.
bool EntryBytes(int fd, const std::vector<uint8_t>& head, const Kept& k, std::size_t held, std::vector<uint8_t>& bytes) {
    if (k.offset + held <= head.size()) {
        bytes.assign(head.begin() + std::ptrdiff_t(k.offset), head.begin() + std::ptrdiff_t(k.offset + held));
        return true;
    }
    return ReadAt(fd, k.offset, held, bytes);
}

}  // namespace

namespace {

// The companion at path opened (refused past kMostCompanionBytes when it is
// to be read whole), its head read, and each entry it keeps handed to each
// with the descriptor and the head (each reads what it needs of it through
// EntryBytes); the first error ends the walk. others: how many entries are
// kept as others, known before the first is handed over.
template <typename Each>
OSErr WalkEntries(int dirFd, const std::string& path, bool whole, std::size_t& others, Each each) {
    off_t length = 0;
    OSErr err = noErr;
    const int fd = OpenCompanion(dirFd, path, length, err, whole);
    if (fd < 0) return err;
    // Entry by entry: what lies past the entries (a companion that grew
    // junk) is never read.
    std::vector<uint8_t> head;
    std::vector<Kept> kept;
    err = ReadHead(fd, std::size_t(length), head, kept, others);
    for (const Kept& k : kept) {
        if (err != noErr) break;
        err = each(fd, head, k);
    }
    ::close(fd);
    return err;
}

}  // namespace

OSErr ReadCompanionAt(int dirFd, const std::string& path, Companion& out) {
    out = Companion{};
    Companion c;
    std::vector<uint8_t> bytes;
    std::size_t others = 0;
    const OSErr err =
        WalkEntries(dirFd, path, true, others, [&](int fd, const std::vector<uint8_t>& head, const Kept& k) {
            if (c.otherEntries.capacity() < others) c.otherEntries.reserve(others);
            const std::size_t held = std::size_t(k.id == kFileDatesEntry ? 16 : k.length);
            if (!EntryBytes(fd, head, k, held, bytes)) return OSErr(ioErr);
            if (k.id == kFinderInfoEntry || k.id == kFileDatesEntry) {
                TakeInfo(k, bytes.data(), c);
            } else if (k.id == kResourceForkEntry) {
                c.resourceFork = std::move(bytes);
                bytes = {};
            } else {
                c.otherEntries.push_back({k.id, std::move(bytes)});
                bytes = {};
            }
            return OSErr(noErr);
        });
    if (err != noErr) return err;
    out = std::move(c);
    return noErr;
}

OSErr ReadCompanionInfoAt(int dirFd, const std::string& path, Companion& out, uint64_t& resourceLength) {
    out = Companion{};
    resourceLength = 0;
    Companion c;
    std::vector<uint8_t> bytes;
    std::size_t others = 0;
    const OSErr err =
        WalkEntries(dirFd, path, false, others, [&](int fd, const std::vector<uint8_t>& head, const Kept& k) {
            if (k.id == kResourceForkEntry) {
                resourceLength = k.length;
            } else if (k.id == kSealEntry || k.id == kResourceSealEntry || k.id == kFinderInfoEntry ||
                       k.id == kFileDatesEntry) {
                const std::size_t held = std::size_t(k.id == kFileDatesEntry ? 16 : k.length);
                if (!EntryBytes(fd, head, k, held, bytes)) return OSErr(ioErr);
                if (k.id == kSealEntry || k.id == kResourceSealEntry) c.otherEntries.push_back({k.id, bytes});
                else TakeInfo(k, bytes.data(), c);
            }
            return OSErr(noErr);
        });
    if (err != noErr) {
        resourceLength = 0;
        return err;
    }
    out = std::move(c);
    return noErr;
}

OSErr WriteCompanion(const std::string& path, const Companion& c) {
    const std::vector<uint8_t> bytes = Serialize(c);
    if (bytes.empty()) return dskFulErr;  // more than the format can hold
    // Written beside the old companion (owner-only), flushed and swapped in.
    if (!durable::ReplaceFile(path, bytes.data(), bytes.size())) return ErrnoToErr(errno);
    return noErr;
}

FinderFields GetFinderFields(const Companion& c) {
    const uint8_t* p = c.finderInfo.data();
    FinderFields f;
    f.type = Get32(p);
    f.creator = Get32(p + 4);
    f.flags = Get16(p + 8);
    f.locationV = int16_t(Get16(p + 10));
    f.locationH = int16_t(Get16(p + 12));
    f.folder = int16_t(Get16(p + 14));
    return f;
}

void SetFinderFields(Companion& c, const FinderFields& f) {
    uint8_t* p = c.finderInfo.data();
    Put32(p, f.type);
    Put32(p + 4, f.creator);
    Put16(p + 8, f.flags);
    Put16(p + 10, uint16_t(f.locationV));
    Put16(p + 12, uint16_t(f.locationH));
    Put16(p + 14, uint16_t(f.folder));
}

int32_t FromMacSeconds(uint32_t macSecs) {
    int64_t secs = int64_t(macSecs) - kSecondsFrom1904To2000;
    return int32_t(std::max<int64_t>(secs, int64_t(INT32_MIN) + 1));  // INT32_MIN means unknown
}

uint32_t ToMacSeconds(int32_t adSecs) {
    if (adSecs == kUnknownDate) return 0;
    int64_t mac = int64_t(adSecs) + kSecondsFrom1904To2000;
    if (mac < 0) return 0;
    if (mac > int64_t(UINT32_MAX)) return UINT32_MAX;
    return uint32_t(mac);
}

}  // namespace platform::appledouble
