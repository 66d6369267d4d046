#include "platform/Journal.h"
#include "platform/Seal.h"
#include "platform/SysCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "platform/Durable.h"
#include "platform/DurableNames.h"
#include "platform/DurableOpen.h"
#include "platform/Files.h"

namespace platform::journal {
namespace {

// The journal's first bytes. A journal of the first kind (written before
// its records carried the journal's own number and their flush) is still
// read, by its own rules.
constexpr char kMagic[8] = {'P', 'A', 'Y', 'J', 'R', 'N', 'L', '3'};
constexpr char kMagicFirst[8] = {'P', 'A', 'Y', 'J', 'R', 'N', 'L', '1'};
constexpr std::size_t kFrame = 8;  // length and CRC-32 before every payload
// Before the kind of each record: the number of the flush it went to disk
// with (the journal's first is 1) and whether it is that flush's first record.
constexpr std::size_t kFlushMark = 5;
// The shortest record: its flush mark, kind, path length and number.
constexpr std::size_t kShortestRecord = kFlushMark + 1 + 2 + 8;
constexpr char kGrow = 'g', kNew = 'n', kRange = 'r', kWhole = 'w', kMoved = 'm', kFolder = 'd';
// The changes recorded before it are complete and stay (markComplete).
constexpr char kKept = 'k';
// The longest payload a record may declare (a whole before-image included).
constexpr std::uint32_t kLargestPayload = 0x7FFFFFFF;
// A commit of this many files flushes the file system they lie on once.
constexpr std::size_t kFlushFileSystemFrom = 64;
// Records framed together are written in parts of about this many bytes.
constexpr std::size_t kSpillFrom = std::size_t(1) << 20;

bool gJournaling = true;

std::string Join(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

void Put16(std::string& out, std::uint32_t v) {
    out.push_back(char(v >> 8));
    out.push_back(char(v));
}
void Put32(std::string& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(char(v >> s));
}
void Put64(std::string& out, std::uint64_t v) {
    for (int s = 56; s >= 0; s -= 8) out.push_back(char(v >> s));
}
std::uint64_t Get(const char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | std::uint8_t(p[i]);
    return v;
}

std::uint32_t Crc(const char* p, std::size_t n, uLong crc = crc32(0L, Z_NULL, 0)) {
    while (n > 0) {
        const uInt chunk = uInt(std::min<std::size_t>(n, 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(p), chunk);
        p += chunk;
        n -= chunk;
    }
    return std::uint32_t(crc);
}

// A payload framed with its length and CRC-32.
std::string Framed(const std::string& payload) {
    std::string out;
    Put32(out, std::uint32_t(payload.size()));
    Put32(out, Crc(payload.data(), payload.size()));
    return out + payload;
}

// The CRC-32 of a record of the journal whose number is nonce: the number
// goes first, so that bytes of another journal (left on the disk where this
// one grew) never pass for one of its records, nor do zeros.
std::uint32_t SealOf(std::uint64_t nonce, const char* p, std::size_t n) {
    std::string number;
    Put64(number, nonce);
    return Crc(p, n, Crc(number.data(), number.size()));
}

// A number no other journal of the folder had.
std::uint64_t NewNonce() {
    std::random_device random;
    return (std::uint64_t(random()) << 32) ^ std::uint64_t(random());
}

bool AllZero(const std::string& bytes, std::size_t from) {
    return std::all_of(bytes.begin() + std::ptrdiff_t(from), bytes.end(), [](char c) { return c == 0; });
}

// The volume's root folder, and a path inside it relative to it ("" when the
// path is outside it).
std::string Root() { return PathOfDirID(fsRtDirID); }
std::string RelativeToRoot(const std::string& path) {
    const std::string root = Root();
    const std::string prefix = root == "/" ? "/" : root + "/";
    if (root.empty() || path.compare(0, prefix.size(), prefix) != 0) return {};
    return path.substr(prefix.size());
}
// A stored relative path made whole again; "" when it could leave the root
// (absolute, empty, or with a "." or ".." part).
std::string FromRoot(const std::string& relative) {
    if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string::npos) return {};
    for (std::size_t start = 0;;) {
        const std::size_t slash = relative.find('/', start);
        const std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return {};
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    const std::string root = Root();
    return root.empty() ? std::string() : Join(root, relative);
}

// A descriptor closed when it goes.
struct HeldFd {
    int fd = -1;
    ~HeldFd() {
        if (fd >= 0) ::close(fd);
    }
};

// The whole of the entry name of the folder dirFd (not through a link).
bool ReadAll(int dirFd, const char* name, std::string& out) {
    const int fd = platform::sys::OpenAt(dirFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            errno = e;
            return false;
        }
        if (n == 0) break;
        out.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return true;
}

struct Record {
    char kind = 0;
    std::string path;  // whole
    std::uint64_t number = 0;
    std::string bytes;
    std::string from;  // kMoved: the old name, whole
    std::uint32_t flush = 0;  // (a journal of the first kind: 0)
    bool firstOfFlush = false;
};

bool Exists(const std::string& path) {
    struct stat st {};
    return platform::sys::LStat(path.c_str(), &st) == 0;
}

// Removes the folder at path when it holds nothing but files whose names
// begin with "._" (companions whose files are gone, scratch copies), those
// with it. True when it is gone or holds anything else (it stays: what is
// in it is no file the change made); false when it could not be removed.
bool RemoveEmptyFolder(const std::string& path) {
    struct stat st {};
    if (platform::sys::LStat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return true;
    // Looked at and emptied through the folder itself, opened once.
    const int dirFd = durable::OpenFolderToChange(path);
    if (dirFd < 0) return errno == ENOENT;
    const int listFd = ::dup(dirFd);
    DIR* d = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!d) {
        if (listFd >= 0) ::close(listFd);
        ::close(dirFd);
        return false;
    }
    std::vector<std::string> leftovers;
    bool empty = true;
    while (const struct dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat entry {};
        if (name.rfind("._", 0) == 0 && platform::sys::FStatAt(dirFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(entry.st_mode)) {
            leftovers.push_back(name);
            continue;
        }
        empty = false;
        break;
    }
    ::closedir(d);
    bool ok = true;
    if (empty)
        for (const std::string& name : leftovers)
            if (!durable::RemoveAt(dirFd, name) && errno != ENOENT) ok = false;
    ::close(dirFd);
    if (!ok) return false;
    if (!empty) return true;
    return durable::RemoveFolderName(path);
}

// Opens a file, applies f to its descriptor, flushes and closes it.
template <class F>
bool WithFile(const std::string& path, F f) {
    // (A file that is gone has nothing to put back; a link is not followed.)
    return durable::ChangeInPlace(path, f) || errno == ENOENT;
}

bool Undo(const Record& r, std::vector<std::string>& folders) {
    switch (r.kind) {
        case kGrow:
            return WithFile(r.path, [&](int fd) {
                struct stat st;
                if (::fstat(fd, &st) != 0) return false;
                if (std::uint64_t(st.st_size) <= r.number) return true;
                return platform::sys::Truncate(fd, off_t(r.number)) == 0;
            });
        case kNew:
            if (!durable::RemoveName(r.path)) return false;
            folders.push_back(FolderOf(r.path));
            return true;
        case kRange:
            return WithFile(r.path, [&](int fd) {
                return durable::WriteAll(fd, r.bytes.data(), r.bytes.size(), (long long)r.number);
            });
        case kWhole:
            // In place: the journal keeps the bytes until every record is
            // applied, and a full disk has no room for a copy beside it.
            return durable::PutBackInPlace(r.path, r.bytes.data(), r.bytes.size(), true);
        case kMoved:
            // Not made yet, or put back already.
            if (!Exists(r.path) || Exists(r.from)) return true;
            if (!durable::RenameName(r.path, r.from)) return false;
            folders.push_back(FolderOf(r.path));
            folders.push_back(FolderOf(r.from));
            return true;
        case kFolder:
            if (!RemoveEmptyFolder(r.path)) return false;
            folders.push_back(FolderOf(r.path));
            return true;
        default:
            return false;
    }
}

}  // namespace

void SetJournalingForTesting(bool on) { gJournaling = on; }
bool JournalingOn() { return gJournaling; }

Journal::~Journal() {
    if (fd_ >= 0) ::close(fd_);
    if (dirFd_ >= 0) ::close(dirFd_);
}

bool Journal::begin(const std::string& folderPath, const std::string& operation, const std::string& subject) {
    if (fd_ >= 0) {
        errno = EBUSY;
        return false;
    }
    // The folder is opened once, not through a link at its name; the
    // journal, its mark and their removal all go through it.
    const int dirFd = durable::OpenFolderToChange(folderPath);
    if (dirFd < 0) return false;
    durable::AtNameStep("journal start", folderPath);
    const int fd = durable::OpenToWriteAt(dirFd, kJournalName, O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0) {
        const int e = errno;
        ::close(dirFd);
        errno = e;
        return false;
    }
    std::string payload;
    Put16(payload, std::uint32_t(std::min<std::size_t>(operation.size(), 0xFFFF)));
    payload += operation.substr(0, 0xFFFF);
    Put16(payload, std::uint32_t(std::min<std::size_t>(subject.size(), 0xFFFF)));
    payload += subject.substr(0, 0xFFFF);
    const std::uint64_t nonce = NewNonce();
    Put64(payload, nonce);
    // The header is flushed with the first record, and the folder with it:
    // until a record is durable no file has changed, and a journal lost or
    // torn then has nothing to undo.
    const std::string header = std::string(kMagic, sizeof kMagic) + Framed(payload);
    if (!durable::WriteAll(fd, header.data(), header.size())) {
        const int e = errno;
        ::close(fd);
        durable::RemoveAt(dirFd, kJournalName);
        ::close(dirFd);
        errno = e;
        return false;
    }
    fd_ = fd;
    dirFd_ = dirFd;
    nonce_ = nonce;
    flushes_ = 0;
    firstOfFlush_ = true;
    durable_ = false;
    marked_ = false;
    folder_ = folderPath;
    grown_.clear();
    named_.clear();
    folders_.clear();
    newFolders_.clear();
    putBack_.clear();
    return true;
}

bool Journal::frame(char kind, const std::string& path, std::uint64_t number, const std::vector<char>& bytes,
                    std::string& out) const {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    const std::string relative = RelativeToRoot(path);
    if (relative.empty() || relative.size() > 0xFFFF || bytes.size() > kLargestPayload - relative.size() - kShortestRecord) {
        errno = EINVAL;
        return false;
    }
    std::string payload;
    payload.reserve(relative.size() + bytes.size() + kShortestRecord);
    Put32(payload, flushes_ + 1);
    payload.push_back(char(firstOfFlush_ ? 1 : 0));
    firstOfFlush_ = false;
    payload.push_back(kind);
    Put16(payload, std::uint32_t(relative.size()));
    payload += relative;
    Put64(payload, number);
    payload.append(bytes.data(), bytes.size());
    Put32(out, std::uint32_t(payload.size()));
    Put32(out, SealOf(nonce_, payload.data(), payload.size()));
    out += payload;
    if (named_.insert(path).second) {
        const std::string folder = FolderOf(path);
        if (folders_.insert(folder).second) newFolders_.push_back(folder);
    }
    return true;
}

bool Journal::put(const std::string& records) {
    // The records framed next go with the next flush, whatever becomes of this one.
    firstOfFlush_ = true;
    if (!durable::WriteAll(fd_, records.data(), records.size()) || !durable::Sync(fd_)) return false;
    ++flushes_;
    if (!durable_) {
        // The mark that a change is open goes to disk with the journal's name.
        if (!marked_) {
            const int mark = durable::OpenToWriteAt(dirFd_, kOpenMarkName, O_WRONLY | O_CREAT);
            if (mark < 0) return false;
            ::close(mark);
            marked_ = true;
        }
        if (!durable::Sync(dirFd_)) return false;
    }
    durable_ = true;
    return true;
}

bool Journal::markComplete() {
    if (fd_ < 0) return true;
    // (The record names the journal itself, which no undo touches and no
    // watch of the files the journal names needs.)
    const std::string self = Join(folder_, kJournalName);
    const std::size_t newFolders = newFolders_.size();
    std::string record;
    const bool framed = frame(kKept, self, 0, {}, record);
    named_.erase(self);
    if (newFolders_.size() > newFolders) {
        folders_.erase(newFolders_.back());
        newFolders_.pop_back();
    }
    if (!framed || !put(record)) return false;
    // Nothing recorded before it is put back any more.
    putBack_.clear();
    return true;
}

bool Journal::append(char kind, const std::string& path, std::uint64_t number, const std::vector<char>& bytes) {
    std::string record;
    return frame(kind, path, number, bytes, record) && put(record);
}

bool Journal::recordGrows(const std::vector<std::pair<std::string, std::uint64_t>>& files,
                          std::vector<std::pair<std::string, std::vector<char>>> wholes,
                          const std::vector<std::pair<std::string, std::uint64_t>>& toRead) {
    std::string records;
    std::vector<std::pair<char, std::pair<std::string, std::uint64_t>>> noted;
    // Many records (the companions of every check of a pass) are written in
    // parts as they are framed, each whole's bytes let go once framed, and
    // flushed together at the end: a stop before then leaves records of
    // files not yet changed, whose undo changes nothing.
    bool spilled = false;
    const auto spill = [&] {
        if (records.size() < kSpillFrom) return true;
        if (!durable::WriteAll(fd_, records.data(), records.size())) return false;
        records.clear();
        spilled = true;
        return true;
    };
    for (const auto& [path, length] : files) {
        if (putsBackLength(path)) continue;
        if (!frame(kGrow, path, length, {}, records) || !spill()) return false;
        noted.push_back({kGrow, {path, length}});
    }
    for (auto& [path, bytes] : wholes) {
        if (putsBackWhole(path)) continue;
        if (!frame(kWhole, path, 0, bytes, records)) return false;
        std::vector<char>().swap(bytes);
        if (!spill()) return false;
        noted.push_back({kWhole, {path, 0}});
    }
    for (const auto& [path, length] : toRead) {
        if (putsBackWhole(path)) continue;
        // A file of another length now (or gone) is left to its change's own record.
        const std::vector<char> bytes = ReadWhole(path);
        if (bytes.size() != std::size_t(length) || (length == 0 && ::access(path.c_str(), F_OK) != 0)) continue;
        if (!frame(kWhole, path, 0, bytes, records) || !spill()) return false;
        noted.push_back({kWhole, {path, 0}});
    }
    if (records.empty() && !spilled) return true;
    if (!put(records)) return false;
    for (const auto& [kind, file] : noted) putBack_[file.first].add(kind, file.second, 0);
    return true;
}

void Journal::flushAtCommit(const std::string& path) { grown_.push_back(path); }

bool Journal::recordGrow(const std::string& path, std::uint64_t oldLength) {
    grown_.push_back(path);
    if (putsBackLength(path)) return true;
    if (!append(kGrow, path, oldLength, {})) return false;
    putBack_[path].add(kGrow, oldLength, 0);
    return true;
}
bool Journal::putsBackWhole(const std::string& path) const {
    const auto it = putBack_.find(path);
    return it != putBack_.end() && it->second.whole;
}
bool Journal::putsBackLength(const std::string& path) const {
    const auto it = putBack_.find(path);
    return it != putBack_.end() && (it->second.whole || it->second.cut);
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> Journal::PutBack::missing(std::uint64_t offset,
                                                                               std::uint64_t size) const {
    if (whole) return {};
    // (Bytes past the length it is cut back to go anyway.)
    return Uncovered(offset, cut ? std::min(offset + size, length) : offset + size, ranges);
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> Uncovered(
    std::uint64_t from, std::uint64_t to, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& kept) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> left;
    for (const auto& [first, end] : kept) {
        if (from >= to || first >= to) break;
        if (end <= from) continue;
        if (first > from) left.emplace_back(from, first - from);
        from = std::max(from, end);
    }
    if (from < to) left.emplace_back(from, to - from);
    return left;
}

void Journal::PutBack::add(char kind, std::uint64_t number, std::uint64_t size) {
    if (kind == kNew || kind == kWhole) {
        whole = true;
        ranges.clear();
    } else if (kind == kGrow && !cut) {
        cut = true;
        length = number;
    } else if (kind == kRange && size > 0) {
        // [number, number + size) lies outside every range kept: placed in
        // order, joined with the ranges it touches.
        const auto at = std::lower_bound(ranges.begin(), ranges.end(), std::make_pair(number, number));
        auto placed = ranges.insert(at, {number, number + size});
        if (placed != ranges.begin() && std::prev(placed)->second == placed->first) {
            std::prev(placed)->second = placed->second;
            placed = std::prev(ranges.erase(placed));
        }
        if (std::next(placed) != ranges.end() && std::next(placed)->first == placed->second) {
            placed->second = std::next(placed)->second;
            ranges.erase(std::next(placed));
        }
    }
}

bool Journal::recordNew(const std::string& path) {
    if (putsBackWhole(path)) return true;
    if (!append(kNew, path, 0, {})) return false;
    putBack_[path].add(kNew, 0, 0);
    return true;
}
bool Journal::recordRange(const std::string& path, std::uint64_t offset, const std::vector<char>& oldBytes) {
    return recordRanges(path, {{offset, oldBytes}});
}
bool Journal::recordRanges(const std::string& path,
                           const std::vector<std::pair<std::uint64_t, std::vector<char>>>& ranges) {
    if (ranges.empty()) return true;
    grown_.push_back(path);  // written in place: flushed at the commit
    // Only the parts of each range that the earlier records (and the
    // earlier ranges given here, whose bytes are the older) do not put back.
    const auto it = putBack_.find(path);
    PutBack after = it != putBack_.end() ? it->second : PutBack{};
    std::string records;
    for (const auto& [offset, bytes] : ranges)
        for (const auto& [from, size] : after.missing(offset, bytes.size())) {
            const auto first = bytes.begin() + std::ptrdiff_t(from - offset);
            if (!frame(kRange, path, from, std::vector<char>(first, first + std::ptrdiff_t(size)), records))
                return false;
            after.add(kRange, from, size);
        }
    if (records.empty()) return true;
    if (!put(records)) return false;
    putBack_[path] = std::move(after);
    return true;
}
bool Journal::recordWhole(const std::string& path, const std::vector<char>& oldBytes) {
    if (putsBackWhole(path)) return true;
    if (!append(kWhole, path, 0, oldBytes)) return false;
    putBack_[path].add(kWhole, 0, 0);
    return true;
}

bool Journal::recordMoves(const std::vector<std::pair<std::string, std::string>>& moves) {
    std::string records;
    for (const auto& [from, to] : moves) {
        const std::string relative = RelativeToRoot(from);
        if (relative.empty()) {
            errno = EINVAL;
            return false;
        }
        if (!frame(kMoved, to, 0, std::vector<char>(relative.begin(), relative.end()), records)) return false;
    }
    return records.empty() || put(records);
}

bool Journal::recordFolder(const std::string& path) { return append(kFolder, path, 0, {}); }

bool Journal::recordNews(const std::vector<std::string>& paths) {
    std::string records;
    std::vector<std::string> noted;
    for (const std::string& path : paths) {
        if (putsBackWhole(path) || std::find(noted.begin(), noted.end(), path) != noted.end()) continue;
        if (!frame(kNew, path, 0, {}, records)) return false;
        noted.push_back(path);
    }
    if (records.empty()) return true;
    if (!put(records)) return false;
    for (const std::string& path : noted) putBack_[path].add(kNew, 0, 0);
    return true;
}

bool Journal::commit() {
    if (fd_ < 0) return true;
    // The seals of the files the change wrote in place go with it.
    if (!platform::seal::WriteWaitingSeals(folder_, this)) return false;
    std::sort(grown_.begin(), grown_.end());
    grown_.erase(std::unique(grown_.begin(), grown_.end()), grown_.end());
    // Many files (a run of changes) are flushed at once with the file system
    // the journal lies on; a file that lies on another is flushed alone.
    struct stat journalStat {};
    const bool many = grown_.size() >= kFlushFileSystemFrom && ::fstat(fd_, &journalStat) == 0;
    for (const std::string& path : grown_) {
        if (struct stat st {}; many && platform::sys::Stat(path.c_str(), &st) == 0 && st.st_dev == journalStat.st_dev) continue;
        const int fd = platform::sys::Open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT) continue;
            return false;
        }
        const bool ok = durable::Sync(fd);
        const int e = errno;
        ::close(fd);
        if (!ok) {
            errno = e;
            return false;
        }
    }
    if (many && !durable::SyncFileSystem(fd_)) return false;
    return discard();
}

void Journal::abandon() {
    if (fd_ >= 0) platform::seal::DropWaitingSeals(folder_, this);
    if (fd_ >= 0) ::close(fd_);
    if (dirFd_ >= 0) ::close(dirFd_);
    fd_ = dirFd_ = -1;
    grown_.clear();
}

bool Journal::discard() {
    if (fd_ < 0) return true;
    platform::seal::DropWaitingSeals(folder_, this);  // (a commit wrote them; an undo put their files back)
    ::close(fd_);
    fd_ = -1;
    grown_.clear();
    // Removed from the folder the journal was made in, whatever stands at
    // its path now; the descriptor goes with the journal, whatever the outcome.
    const int dirFd = std::exchange(dirFd_, -1);
    const auto done = [dirFd](bool ok) {
        const int e = errno;
        ::close(dirFd);
        errno = e;
        return ok;
    };
    durable::AtNameStep("journal clean-up", folder_);
    // The mark goes first: a journal without its mark is an open change still.
    if (marked_ && !durable::RemoveAt(dirFd, kOpenMarkName) && errno != ENOENT) return done(false);
    marked_ = false;
    if (!durable::RemoveAt(dirFd, kJournalName)) return done(false);
    return done(!durable_ || durable::Sync(dirFd));
}

Recovery Recover(const std::string& folderPath) {
    Recovery result;
    const std::string path = Join(folderPath, kJournalName);
    // The journal and its mark are read and removed through the folder,
    // opened once (a folder that is not there, or a link at its name
    // through which nothing is read or written, holds no journal).
    HeldFd folder{durable::OpenFolderToChange(folderPath)};
    if (folder.fd < 0) return result;
    const int dirFd = folder.fd;
    // The program makes both as plain files: anything else at their names
    // was put there, and no change can be recorded past it.
    for (const char* name : {kJournalName, kOpenMarkName}) {
        struct stat st{};
        if (platform::sys::FStatAt(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
            result.outcome = Outcome::kBlocked;
            result.failedPath = Join(folderPath, name);
            return result;
        }
    }
    std::string bytes;
    if (!ReadAll(dirFd, kJournalName, bytes)) {
        result.outcome = errno == ENOENT ? Outcome::kNone : Outcome::kUnreadable;
        // A change was open and its journal is gone: nothing could be undone.
        struct stat st{};
        if (result.outcome == Outcome::kNone && platform::sys::FStatAt(dirFd, kOpenMarkName, &st, 0) == 0) {
            durable::RemoveAt(dirFd, kOpenMarkName);
            durable::Sync(dirFd);
            result.outcome = Outcome::kUndone;
            result.whole = false;
        }
        return result;
    }
    // The header. One cut short was never flushed: no file was touched after it.
    auto torn = [&] {
        durable::RemoveAt(dirFd, kOpenMarkName);
        durable::RemoveAt(dirFd, kJournalName);
        durable::Sync(dirFd);
        result.outcome = Outcome::kUndone;
        result.whole = false;
        return result;
    };
    // A journal whose first bytes are zeros never had them reach the disk:
    // its header goes to the disk with its first record's flush, so none of
    // its records did either (a file system may keep a file's new length
    // before its bytes), and no file was touched.
    if (bytes.size() < sizeof kMagic + kFrame || AllZero(bytes.substr(0, sizeof kMagic), 0)) return torn();
    const bool first = std::memcmp(bytes.data(), kMagicFirst, sizeof kMagicFirst) == 0;
    if (!first && std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        result.outcome = Outcome::kUnreadable;
        return result;
    }
    std::size_t at = sizeof kMagic;
    const std::uint64_t headerLength = Get(bytes.data() + at, 4);
    if (at + kFrame + headerLength > bytes.size()) return torn();
    const char* header = bytes.data() + at + kFrame;
    if (Crc(header, std::size_t(headerLength)) != Get(bytes.data() + at + 4, 4)) {
        result.outcome = Outcome::kUnreadable;
        return result;
    }
    std::uint64_t nonce = 0;
    {
        std::size_t h = 0;
        auto text = [&](std::string& out) {
            if (h + 2 > headerLength) return false;
            const std::size_t n = std::size_t(Get(header + h, 2));
            if (h + 2 + n > headerLength) return false;
            out.assign(header + h + 2, n);
            h += 2 + n;
            return true;
        };
        if (!text(result.operation) || !text(result.subject) || (!first && h + 8 > headerLength)) {
            result.outcome = Outcome::kUnreadable;
            return result;
        }
        if (!first) nonce = Get(header + h, 8);
    }
    at += kFrame + std::size_t(headerLength);

    // The record at `from`: 0 when it is whole (r filled, next past it), 1
    // when it is not (cut short, or its bytes are not those it was written
    // with: zeros, another journal's, torn), 2 when it is whole but says
    // what no record of the program says (damage).
    const auto read = [&](std::size_t from, Record& r, std::size_t& next) {
        if (from + kFrame > bytes.size()) return 1;
        const std::uint64_t length = Get(bytes.data() + from, 4);
        if (from + kFrame + length > bytes.size() || (!first && length < kShortestRecord)) return 1;
        const char* p = bytes.data() + from + kFrame;
        const std::uint64_t sum = Get(bytes.data() + from + 4, 4);
        if ((first ? Crc(p, std::size_t(length)) : SealOf(nonce, p, std::size_t(length))) != sum) return 1;
        next = from + kFrame + std::size_t(length);
        std::size_t q = 0;
        if (!first) {
            r.flush = std::uint32_t(Get(p, 4));
            r.firstOfFlush = p[4] != 0;
            q = kFlushMark;
        }
        const std::size_t pathLength = length >= q + 3 ? std::size_t(Get(p + q + 1, 2)) : 0;
        if (length < q + 3 + 8 || q + 3 + pathLength + 8 > length) return 2;
        r.kind = p[q];
        r.path = FromRoot(std::string(p + q + 3, pathLength));
        r.number = Get(p + q + 3 + pathLength, 8);
        r.bytes.assign(p + q + 3 + pathLength + 8, std::size_t(length) - q - 3 - pathLength - 8);
        if (r.kind == kMoved) {
            r.from = FromRoot(r.bytes);
            if (r.from.empty()) return 2;
        }
        if (r.path.empty() ||
            (r.kind != kGrow && r.kind != kNew && r.kind != kRange && r.kind != kWhole && r.kind != kMoved &&
             r.kind != kFolder && r.kind != kKept))
            return 2;
        return 0;
    };
    // The record at `from` is not whole: whether a whole record after it
    // shows that it had reached the disk (damage, not a torn tail). A flush
    // is written only once the one before it is on the disk, so a later
    // record that begins a flush, or one of a later flush than the first
    // whole record after it, does.
    const auto flushedBefore = [&](std::size_t from) {
        if (from + kFrame > bytes.size()) return false;
        const std::uint64_t length = Get(bytes.data() + from, 4);
        // (The first kind of journal: any bytes after it.)
        if (first) return from + kFrame + length < bytes.size();
        if (length < kShortestRecord || from + kFrame + length >= bytes.size()) return false;
        Record after;
        std::size_t next = 0;
        const int found = read(from + kFrame + std::size_t(length), after, next);
        if (found != 0) return found == 2;
        if (after.firstOfFlush) return true;
        for (std::size_t p = next; p < bytes.size();) {
            Record later;
            const int got = read(p, later, p);
            if (got != 0) return got == 2;
            if (later.flush > after.flush) return true;
        }
        return false;
    };

    // The whole records. From the first that is not whole on, the journal
    // is a torn tail, ignored: what its records name was not yet changed
    // (each record is flushed before its file is touched).
    std::vector<Record> records;
    while (at < bytes.size()) {
        Record r;
        std::size_t next = 0;
        const int got = read(at, r, next);
        // (A tail of zeros: the journal's length reached the disk, not its bytes.)
        const bool zeros = got != 0 && AllZero(bytes, at);
        if (!zeros && (got == 2 || (got == 1 && flushedBefore(at)))) {
            result.outcome = Outcome::kUnreadable;
            return result;
        }
        if (got != 0) {
            result.whole = false;
            break;
        }
        records.push_back(std::move(r));
        at = next;
    }

    if (records.empty()) result.whole = false;
    // The changes recorded before the last mark that they are complete stay
    // as they stand: their files are flushed, never put back.
    std::vector<std::string> folders;
    const auto lastKept = std::find_if(records.rbegin(), records.rend(), [](const Record& r) { return r.kind == kKept; });
    if (lastKept != records.rend()) {
        result.kept = true;
        std::vector<std::string> kept;
        for (auto it = lastKept + 1; it != records.rend(); ++it) {
            if (it->kind == kKept) continue;
            kept.push_back(it->path);
            folders.push_back(FolderOf(it->path));
        }
        std::sort(kept.begin(), kept.end());
        kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
        for (const std::string& file : kept) {
            const int fd = platform::sys::Open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0) continue;  // (gone, or a folder's record: its folder is flushed below)
            durable::Sync(fd);
            ::close(fd);
        }
    }
    // Undone newest first (what the layer knew of the files' seals goes with them).
    platform::seal::ForgetKnownSeals();
    for (auto it = records.rbegin(); it != lastKept; ++it) {
        if (!Undo(*it, folders)) {
            result.outcome = Outcome::kFailed;
            result.failedPath = it->path;
            return result;
        }
    }
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const std::string& changed : folders) durable::SyncFolder(changed);
    durable::AtNameStep("journal undo", folderPath);
    durable::RemoveAt(dirFd, kOpenMarkName);
    if (!durable::RemoveAt(dirFd, kJournalName) || !durable::Sync(dirFd)) {
        result.outcome = Outcome::kFailed;
        result.failedPath = path;
        return result;
    }
    result.outcome = Outcome::kUndone;
    return result;
}

std::vector<char> ReadWhole(const std::string& path) {
    std::vector<char> bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        bytes.resize(std::size_t(st.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += std::size_t(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    return bytes;
}

}  // namespace platform::journal
