#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/SysCalls.h"
#include "platform/FolderNames.h"
#include "platform/FileLinks.h"
#include "platform/SpecPaths.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/AppleDouble.h"
#include "platform/Dates.h"
#include "platform/Durable.h"
#include "platform/DurableNames.h"
#include "platform/DurableOpen.h"
#include "platform/FolderLock.h"
#include "platform/ForkGrowth.h"
#include "platform/Journal.h"
#include "platform/MacText.h"
#include "platform/Platform.h"
#include "platform/ReadWatch.h"
#include "platform/Seal.h"
#include "platform/Snapshot.h"
#include "platform/WorkCounts.h"

namespace ad = platform::appledouble;

namespace {

const char kVolumeName[] = "Macintosh HD";
constexpr std::size_t kMaxOpenForks = 255;
// How many folders a search for a forgotten folder id looks at, at most.
constexpr std::size_t kMaxFoldersSearched = 50000;
constexpr int64_t kUnixEpochInMacSeconds = 2082844800;  // 1970-01-01 in seconds since 1904

using FolderKey = std::pair<uint64_t, uint64_t>;  // (device, inode)

FolderKey KeyOf(const struct stat& st) { return {uint64_t(st.st_dev), uint64_t(st.st_ino)}; }

// The data fork of a file while paths are open on it, shared by all of them.
// The file itself is never written: the first write (or SetEOF) makes a
// private copy beside it, every path then reads and writes the copy, and
// closing a path that may write flushes the copy and renames it over the
// file. A write that failed spoils the copy: it is thrown away at the close,
// which reports the failure, and the file stays as it was.
struct DataFile {
    FolderKey key{};          // (device, inode) of the file as it stands
    int fd = -1;              // the file, read-only
    int scratchFd = -1;       // the copy being written, -1 before the first write
    int dirFd = -1;           // the folder of the file and the copy, while there is a copy
    std::string scratchName;  // the copy's name in that folder
    OSErr failed = noErr;     // the first failure writing the copy
    int placeFd = -1;         // the file opened for writing in place (see WriteInPlace)
    bool fdWrites = false;    // fd was opened to read and write (a fork opened to be written): it writes in place
    // The length and mode of what ReadFd reads, learnt when nothing had been
    // written since sys::gWrites stood at lengthAt (length -1: not known).
    int64_t length = -1;
    mode_t mode = 0;
    unsigned long lengthAt = 0;

    // The seal (Seal.h), looked up in the companion at the first read or
    // write: whether the file is sealed (it carries a seal, or is of a type
    // of the books), the seal it carries, and the blocks found whole since.
    bool sealLooked = false;
    bool sealed = false;
    bool sealDamaged = false;  // the companion's seal entry is no seal
    std::optional<platform::seal::Entry> seal;
    std::vector<bool> checked;
    std::string sealPath;  // the file's Linux path when its seal was looked up

    DataFile() = default;
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;
    ~DataFile() {
        DropScratch();
        if (fd >= 0) ::close(fd);
        if (placeFd >= 0) ::close(placeFd);
    }
    int ReadFd() const { return scratchFd >= 0 ? scratchFd : fd; }
    // Throws the copy away; the file stays as it is.
    void DropScratch() {
        if (scratchFd >= 0) ::close(scratchFd);
        if (dirFd >= 0) {
            if (!scratchName.empty()) ::unlinkat(dirFd, scratchName.c_str(), 0);
            ::close(dirFd);
        }
        scratchFd = dirFd = -1;
        scratchName.clear();
        failed = noErr;
        length = -1;
    }
    void Learn(const struct stat& st) {
        length = int64_t(st.st_size);
        mode = st.st_mode;
        lengthAt = platform::sys::gWrites.load(std::memory_order_relaxed);
    }
    bool Known() const { return length >= 0 && lengthAt == platform::sys::gWrites.load(std::memory_order_relaxed); }
};

// One open fork.
struct Fork {
    bool used = false;
    bool resource = false;
    bool canWrite = false;
    bool shared = false;
    bool dirty = false;  // resource fork: written since the last flush
    std::shared_ptr<DataFile> data;  // data fork
    bool wrote = false;   // data fork: wrote into the copy that is being made
    OSErr lost = noErr;   // data fork: what it wrote was thrown away with a failed copy
    FSSpec spec{};
    FolderKey file{};  // (device, inode) of the data file
    int64_t mark = 0;
    std::vector<uint8_t> bytes;  // resource fork, held in memory while open
};

using Entry = std::pair<std::string, Str63>;  // (disk name, platform name)

// The order of a listing's entries: names compared ignoring case, then disk
// names. A disk name has one platform name, so an entry's place is fixed by
// its disk name alone.
bool EntryBefore(const Entry& a, const Entry& b) {
    const SmallInt r = RelString(Str255(a.second), Str255(b.second), false, true);
    if (r != 0) return r < 0;
    return a.first < b.first;
}
struct EntryOrder {
    bool operator()(const Entry& a, const Entry& b) const { return EntryBefore(a, b); }
};

// A folder's sorted listing, reused while the folder is unchanged.
struct Listing {
    struct timespec mtime {};
    struct timespec madeAt {};
    FolderKey key{};
    // The folder's last change was one of the program's own that left its
    // names as they were (see SameNamesChange), so the listing is current.
    bool own = false;
    // In order, once the names changed below are merged in (ListFolder).
    std::vector<Entry> entries;
    // The names the program added (true) or took out (false) since the
    // entries were last merged: a run of changes to a folder of thousands
    // of files does not move its entries about at each one.
    std::map<Entry, bool, EntryOrder> changed;
    // The entries by their names folded (FoldedName): where a name that is
    // not on the disk as such is looked for. Always current.
    // Each bucket holds its entries in the listing's order.
    std::unordered_map<std::string, std::vector<Entry>> byFoldedName;
    // Whether each entry (by disk name) was a folder when the folder was
    // listed; a name the program added or took out since is not here, so
    // that its kind is looked at again (FileNamesIn).
    std::unordered_map<std::string, bool> folderAtListing;
};

// A platform name with case and diacritics taken away, as names are compared.
std::string FoldedName(std::string_view macName) {
    Str255 folded = Str255::fromBytes(macName);
    UpperString(folded, false);
    return std::string(folded.bytes());
}

struct State {
    bool ready = false;
    std::string root;
    std::map<LongInt, std::string> pathOfId;
    std::map<LongInt, FolderKey> keyOfId;
    std::map<FolderKey, LongInt> idOfKey;
    Fork forks[kMaxOpenForks];
    std::map<std::string, Listing> listings;
};

State& Raw() {
    static State s;
    return s;
}

void Initialise(State& s) {
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) home = h;
    if (home.empty()) {
        if (const struct passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    if (home.empty() || home[0] != '/') home = "/";
    std::string root = std::filesystem::path(home).lexically_normal().string();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    s.root = root;
    s.pathOfId.clear();
    s.keyOfId.clear();
    s.idOfKey.clear();
    s.listings.clear();
    s.pathOfId[fsRtDirID] = root;
    struct stat st;
    if (platform::sys::Stat(root.c_str(), &st) == 0) {
        s.keyOfId[fsRtDirID] = KeyOf(st);
        s.idOfKey[KeyOf(st)] = fsRtDirID;
    }
    s.ready = true;
}

State& S() {
    State& s = Raw();
    if (!s.ready) Initialise(s);
    return s;
}

std::string Join(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}
std::string ParentPath(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}
std::string BaseName(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsVolume(SmallInt vRefNum) { return vRefNum == 0 || vRefNum == kVolumeRefNum || vRefNum == kOnSystemDisk; }

bool IsVolumeName(std::string_view name) {
    return EqualString(Str255::fromBytes(name), Str255::fromBytes(kVolumeName), false, false);
}

OSErr ErrnoToErr(int e) {
    switch (e) {
        case ENOENT:
            return fnfErr;
        case ENOTDIR:
            return dirNFErr;
        case EEXIST:
            return dupFNErr;
        case ENOTEMPTY:
        case EBUSY:
            return fBsyErr;
        case ENOSPC:
        case EDQUOT:
            return dskFulErr;
        case EACCES:
        case EPERM:
            return permErr;
        case EROFS:
            return wPrErr;
        case EMFILE:
        case ENFILE:
            return tmfoErr;
        case ENAMETOOLONG:
            return bdNamErr;
        default:
            return ioErr;
    }
}

// The rules every name (and every part of a path) obeys.
OSErr CheckName(std::string_view name) {
    if (name.empty() || name.size() > kMaxFileNameLength) return bdNamErr;
    if (name == "." || name == "..") return bdNamErr;
    if (name.size() >= 2 && name[0] == '.' && name[1] == '_') return bdNamErr;  // companions' names
    for (char c : name) {
        if (uint8_t(c) < 0x20 || c == ':') return bdNamErr;
    }
    return noErr;
}

std::string DiskName(std::string_view macName) {
    std::string m(macName);
    std::replace(m.begin(), m.end(), '/', ':');
    return MacRomanToUtf8(m);
}

// The platform name of a name on disk; false when the entry has none (a
// companion, or a name the platform cannot hold).
bool MacNameOfDisk(const std::string& disk, Str63& out) {
    if (disk.size() >= 2 && disk[0] == '.' && disk[1] == '_') return false;
    // The lock of a folder and the journal of unfinished changes are the
    // layer's own, no files of the program.
    if (disk == platform::kFolderLockName || disk == platform::journal::kJournalName) return false;
    std::string m = Utf8ToMacRoman(disk);
    std::replace(m.begin(), m.end(), ':', '/');
    if (CheckName(m) != noErr) return false;
    out = Str63::fromBytes(m);
    return true;
}

uint32_t MacSecondsOfUnix(time_t t) {
    struct tm local {};
    if (!::localtime_r(&t, &local)) return 0;
    int64_t secs = int64_t(::timegm(&local)) + kUnixEpochInMacSeconds;
    return uint32_t(std::clamp<int64_t>(secs, 0, UINT32_MAX));
}

time_t UnixOfMacSeconds(uint32_t mac) {
    // Every write stamps its file with the time, most within the same
    // second: the last answer is kept with the zone it was found in (the C
    // library looks at the zone's file again at each conversion).
    thread_local uint32_t lastMac = 0;
    thread_local time_t lastUnix = 0;
    thread_local std::string lastZone;
    thread_local bool known = false;
    const char* zoneVar = std::getenv("TZ");
    const std::string_view zone = zoneVar ? std::string_view(zoneVar) : std::string_view("\0unset", 6);
    if (known && mac == lastMac && zone == lastZone) return lastUnix;
    time_t wall = time_t(int64_t(mac) - kUnixEpochInMacSeconds);
    struct tm fields {};
    if (!::gmtime_r(&wall, &fields)) return wall;
    fields.tm_isdst = -1;
    time_t t = ::mktime(&fields);
    if (t == time_t(-1)) return wall;
    lastMac = mac;
    lastUnix = t;
    lastZone = zone;
    known = true;
    return t;
}

uint32_t Now() {
    unsigned long secs = 0;
    GetDateTime(&secs);
    return uint32_t(secs);
}

void ForgetRunLookups();
void ForgetRunNames();

// Sets a file's modification date to the platform clock.
void TouchPath(const std::string& path) {
    ForgetRunNames();
    platform::JournalBatch::NoteOwnWrite(path);
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = UnixOfMacSeconds(Now());
    times[1].tv_nsec = 0;
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}
void TouchFd(int fd) {
    ForgetRunNames();
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = UnixOfMacSeconds(Now());
    times[1].tv_nsec = 0;
    ::futimens(fd, times);
}

void ForgetListings() {
    ForgetRunLookups();
    platform::seal::ForgetKnownSeals();
    S().listings.clear();
}
// A file made, deleted or renamed in a folder changes the names of that
// folder alone.
void ForgetListingOf(const std::string& dirPath) {
    ForgetRunLookups();
    S().listings.erase(dirPath);
}

int64_t Nanoseconds(const struct timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

// Whether the listing kept for a folder in state st still holds its names.
// A change made soon after the folder's last one may carry the same time
// stamp, so a listing is trusted only when it was made well after the last
// change: a second on a file system whose stamps are whole seconds, 20
// milliseconds (a few ticks of the clock the stamps are taken from) on one
// with finer stamps. A change of the program's own that left the names as
// they were keeps the listing current.
bool ListingCurrent(const Listing& l, const struct stat& st) {
    if (l.key != KeyOf(st) || Nanoseconds(l.mtime) != Nanoseconds(st.st_mtim)) return false;
    if (l.own) return true;
    const int64_t margin = st.st_mtim.tv_nsec != 0 ? int64_t(20000000) : int64_t(1000000000);
    return Nanoseconds(l.madeAt) > Nanoseconds(l.mtime) + margin;
}

// A change the program makes in a folder that leaves the names the folder
// lists as they were: a scratch copy made or put in place of a file, a
// companion rewritten. The folder's listing stays in use when it was current
// just before the change and the folder's time stamps are fine enough to
// tell a later change by anyone else; otherwise it is made again when next
// needed.
class SameNamesChange {
public:
    explicit SameNamesChange(std::string dirPath) : dir_(std::move(dirPath)) {
        ForgetRunNames();
        struct stat st;
        auto& listings = S().listings;
        const auto it = listings.find(dir_);
        current_ = it != listings.end() && platform::sys::Stat(dir_.c_str(), &st) == 0 && ListingCurrent(it->second, st);
    }
    SameNamesChange(const SameNamesChange&) = delete;
    SameNamesChange& operator=(const SameNamesChange&) = delete;
    ~SameNamesChange() {
        auto& listings = S().listings;
        const auto it = listings.find(dir_);
        if (it == listings.end()) return;
        struct stat st;
        if (current_ && platform::sys::Stat(dir_.c_str(), &st) == 0 && KeyOf(st) == it->second.key && st.st_mtim.tv_nsec != 0) {
            it->second.mtime = st.st_mtim;
            it->second.own = true;
        } else {
            listings.erase(it);
        }
    }

private:
    std::string dir_;
    bool current_ = false;
};

void IndexFoldedNames(Listing& l) {
    l.byFoldedName.clear();
    for (const auto& entry : l.entries) l.byFoldedName[FoldedName(entry.second.bytes())].push_back(entry);
}

// The names changed since a listing's entries were last merged, merged in
// (both are in the listing's order).
void MergeChangedNames(Listing& l) {
    if (l.changed.empty()) return;
    std::vector<Entry> merged;
    merged.reserve(l.entries.size() + l.changed.size());
    auto c = l.changed.begin();
    for (Entry& e : l.entries) {
        for (; c != l.changed.end() && EntryBefore(c->first, e); ++c)
            if (c->second) merged.push_back(c->first);
        if (c != l.changed.end() && c->first.first == e.first) {
            if (c++->second) merged.push_back(std::move(e));
        } else {
            merged.push_back(std::move(e));
        }
    }
    for (; c != l.changed.end(); ++c)
        if (c->second) merged.push_back(c->first);
    l.entries = std::move(merged);
    l.changed.clear();
}

// A name the program itself adds to a folder or takes out of it (a file or
// folder made, a file removed or renamed). The folder's listing, when it was
// current just before, is changed by those names and stays in use, so that
// the program's own changes never make it read the folder again; otherwise
// (or after Forget) it is made again when next needed.
class NamesChange {
public:
    // A listing made from the folder as it stands (its stamp unchanged since)
    // is kept, also one made so soon after a change that a later lookup would
    // read the folder again: the program's own changes then do not make it
    // read the folder over and over while it adds files to it.
    explicit NamesChange(std::string dirPath) : dir_(std::move(dirPath)) {
        ForgetRunLookups();
        struct stat st;
        auto& listings = S().listings;
        const auto it = listings.find(dir_);
        current_ = it != listings.end() && platform::sys::Stat(dir_.c_str(), &st) == 0 && it->second.key == KeyOf(st) &&
                   Nanoseconds(it->second.mtime) == Nanoseconds(st.st_mtim);
    }
    NamesChange(const NamesChange&) = delete;
    NamesChange& operator=(const NamesChange&) = delete;
    void Added(const std::string& diskName) { edits_.emplace_back(true, diskName); }
    void Removed(const std::string& diskName) { edits_.emplace_back(false, diskName); }
    void Forget() { current_ = false; }
    ~NamesChange() {
        auto& listings = S().listings;
        const auto it = listings.find(dir_);
        if (it == listings.end()) return;
        struct stat st;
        Listing& l = it->second;
        if (!current_ || platform::sys::Stat(dir_.c_str(), &st) != 0 || KeyOf(st) != l.key || st.st_mtim.tv_nsec == 0) {
            listings.erase(it);
            return;
        }
        // The folded index follows each name added or taken out, the
        // entries when next listed (a folder of thousands of files is not
        // indexed again).
        for (const auto& [added, disk] : edits_) {
            l.folderAtListing.erase(disk);
            Str63 mac;
            if (!MacNameOfDisk(disk, mac)) continue;  // never listed
            Entry entry(disk, mac);
            const std::string folded = FoldedName(mac.bytes());
            auto bucket = l.byFoldedName.find(folded);
            if (bucket == l.byFoldedName.end()) {
                if (!added) continue;
                bucket = l.byFoldedName.try_emplace(folded).first;
            }
            auto& names = bucket->second;
            const auto at = std::lower_bound(names.begin(), names.end(), entry, EntryBefore);
            if (added == (at != names.end() && at->first == disk)) continue;
            if (added) {
                names.insert(at, entry);
            } else {
                names.erase(at);
                if (names.empty()) l.byFoldedName.erase(bucket);
            }
            l.changed.insert_or_assign(std::move(entry), added);
        }
        // Names made and taken out again are not kept without end.
        if (l.changed.size() > l.entries.size()) MergeChangedNames(l);
        l.mtime = st.st_mtim;
        l.own = true;
    }

private:
    std::string dir_;
    bool current_ = false;
    std::vector<std::pair<bool, std::string>> edits_;
};

// ---- Folder ids ----

uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

LongInt DerivedId(const FolderKey& key, uint64_t salt) {
    uint64_t h = Mix(Mix(key.first) ^ Mix(key.second + 0x5851F42D4C957F2Dull * (salt + 1)));
    return LongInt(3 + h % (uint64_t(INT32_MAX) - 2));  // 3 … INT32_MAX
}

// The id of the folder at path with the given status, made when it has none.
LongInt IdOfFolder(const std::string& path, const struct stat& st) {
    State& s = S();
    FolderKey key = KeyOf(st);
    if (auto it = s.idOfKey.find(key); it != s.idOfKey.end()) {
        if (it->second != fsRtDirID) s.pathOfId[it->second] = path;
        return it->second;
    }
    LongInt id = 0;
    for (uint64_t salt = 0;; ++salt) {
        id = DerivedId(key, salt);
        if (!s.keyOfId.count(id)) break;
    }
    s.keyOfId[id] = key;
    s.idOfKey[key] = id;
    s.pathOfId[id] = path;
    return id;
}

void ForgetFolder(LongInt id) {
    ForgetRunLookups();
    State& s = S();
    if (id == fsRtDirID) return;
    if (auto it = s.keyOfId.find(id); it != s.keyOfId.end()) {
        s.idOfKey.erase(it->second);
        s.keyOfId.erase(it);
    }
    s.pathOfId.erase(id);
}

// After a folder moved from oldPath to newPath, the known folders inside follow it.
void FolderMoved(const std::string& oldPath, const std::string& newPath) {
    ForgetRunLookups();
    State& s = S();
    const std::string prefix = oldPath + "/";
    for (auto& [id, path] : s.pathOfId) {
        if (id == fsRtDirID) continue;
        if (path == oldPath) {
            path = newPath;
        } else if (path.compare(0, prefix.size(), prefix) == 0) {
            path = newPath + path.substr(oldPath.size());
        }
    }
}

bool IsFolderWithKey(const std::string& path, const FolderKey& key) {
    struct stat st;
    return platform::sys::Stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && KeyOf(st) == key;
}

// Searches the volume breadth-first for the folder with this id, learning the
// ids of the folders it passes.
std::string SearchFolder(LongInt id) {
    State& s = S();
    std::deque<std::string> queue{s.root};
    std::size_t visited = 0;
    while (!queue.empty() && visited < kMaxFoldersSearched) {
        std::string dir = queue.front();
        queue.pop_front();
        DIR* d = platform::sys::OpenDir(dir.c_str());
        if (!d) continue;
        while (struct dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            if (e->d_type != DT_DIR && e->d_type != DT_UNKNOWN) continue;  // symbolic links are not followed
            std::string path = Join(dir, name);
            struct stat st;
            if (platform::sys::LStat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
            ++visited;
            if (IdOfFolder(path, st) == id) {
                ::closedir(d);
                return path;
            }
            queue.push_back(path);
        }
        ::closedir(d);
    }
    return {};
}

// ---- Names inside folders ----

// The listing of a folder: the entries that have platform names, in the
// order of names compared ignoring case. Companions, entries the platform
// cannot name and entries that are neither files nor folders are left out.
Listing* ListingOf(const std::string& dirPath, OSErr& err) {
    State& s = S();
    struct stat st;
    if (platform::sys::Stat(dirPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        err = dirNFErr;
        return nullptr;
    }
    if (auto it = s.listings.find(dirPath); it != s.listings.end() && ListingCurrent(it->second, st)) {
        err = noErr;
        return &it->second;
    }
    DIR* d = platform::sys::OpenDir(dirPath.c_str());
    if (!d) {
        err = ErrnoToErr(errno);
        return nullptr;
    }
    Listing l;
    l.mtime = st.st_mtim;
    ::clock_gettime(CLOCK_REALTIME, &l.madeAt);
    l.key = KeyOf(st);
    while (struct dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        Str63 mac;
        if (!MacNameOfDisk(name, mac)) continue;
        bool isDir = e->d_type == DT_DIR;
        if (e->d_type != DT_DIR && e->d_type != DT_REG) {
            struct stat est;
            if (platform::sys::Stat(Join(dirPath, name).c_str(), &est) != 0) continue;
            if (!S_ISDIR(est.st_mode) && !S_ISREG(est.st_mode)) continue;
            isDir = S_ISDIR(est.st_mode);
        }
        l.folderAtListing.emplace(name, isDir);
        l.entries.emplace_back(name, mac);
    }
    ::closedir(d);
    std::sort(l.entries.begin(), l.entries.end(), EntryBefore);
    IndexFoldedNames(l);
    err = noErr;
    auto& slot = s.listings[dirPath];
    slot = std::move(l);
    return &slot;
}

const std::vector<Entry>* ListFolder(const std::string& dirPath, OSErr& err) {
    Listing* listing = ListingOf(dirPath, err);
    if (!listing) return nullptr;
    MergeChangedNames(*listing);
    return &listing->entries;
}

// Where a name lives on disk inside a folder: the exact disk name when it is
// there, otherwise an entry whose name is equal ignoring case and diacritics.
struct Target {
    bool isRoot = false;
    bool exists = false;
    bool isDir = false;
    bool isFile = false;
    std::string dirPath;
    std::string diskName;
    std::string path;
    Str63 name;  // the platform name (as on disk when the entry exists)
    struct stat st {};
};

// What a run of look-ups over many files (a report) found, while a
// platform::LookupsOfOneRun lives: the folders checked by id and the names
// looked up. Any change the program makes to a file or folder forgets it all.
// The folders the run looked into are held open, and names in them are
// looked up from there: one step of the path instead of all of them.
struct RunLookups {
    int depth = 0;
    std::set<LongInt> folders;
    std::unordered_map<std::string, Target> names;  // folder path, NUL, platform name
    std::unordered_map<std::string, int> folderFds;  // folder path: its descriptor (-1: not opened)
    std::unordered_set<std::string> reachedWithoutLink;  // folders found with no link on their way
};
RunLookups& Run() {
    static RunLookups run;
    return run;
}
// A table of the run's look-ups emptied, its slots let go with what it held:
// emptying it in place would wipe every slot it ever grew to, so that each
// change the program made after a run of look-ups over every employee's
// files went through as many slots as the company has files, held or not. A fresh table grows only with what is found after, and the
// slots each emptying goes through are counted (platform/WorkCounts.h).
template <class Table>
void Empty(Table& table) {
    if (table.empty()) return;
    platform::CountLookupSlots(long(table.bucket_count()));
    Table().swap(table);
}
// A file's bytes or its companion changed: what was found of names goes,
// the folders (checked by id, held open) stay what they were.
void ForgetRunNames() { Empty(Run().names); }
void ForgetRunLookups() {
    RunLookups& run = Run();
    run.folders.clear();
    Empty(run.names);
    for (const auto& [path, fd] : run.folderFds)
        if (fd >= 0) ::close(fd);
    Empty(run.folderFds);
    Empty(run.reachedWithoutLink);
}

// The folder at dirPath held open for the run (O_PATH), or AT_FDCWD outside
// a run or when it cannot be opened (paths are then taken whole).
int RunFolderFd(const std::string& dirPath) {
    RunLookups& run = Run();
    if (run.depth == 0) return AT_FDCWD;
    auto [it, added] = run.folderFds.try_emplace(dirPath, -1);
    if (added) it->second = platform::sys::Open(dirPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return it->second >= 0 ? it->second : AT_FDCWD;
}

// Where the entry diskName of the folder dirPath is, for the *at calls: the
// run's folder and the bare name, or the whole path.
struct AtPath {
    int dirFd = AT_FDCWD;
    std::string path;
};
AtPath AtPathOf(const std::string& dirPath, const std::string& diskName) {
    const int fd = RunFolderFd(dirPath);
    return fd == AT_FDCWD ? AtPath{AT_FDCWD, Join(dirPath, diskName)} : AtPath{fd, diskName};
}

void LookUpOnDisk(const std::string& dirPath, std::string_view macName, Target& t);

void LookUp(const std::string& dirPath, std::string_view macName, Target& t) {
    RunLookups& run = Run();
    if (run.depth == 0) return LookUpOnDisk(dirPath, macName, t);
    std::string key = dirPath;
    key.push_back('\0');
    key.append(macName);
    if (const auto it = run.names.find(key); it != run.names.end()) {
        t = it->second;
        return;
    }
    LookUpOnDisk(dirPath, macName, t);
    run.names.emplace(std::move(key), t);
}

void LookUpOnDisk(const std::string& dirPath, std::string_view macName, Target& t) {
    t.dirPath = dirPath;
    t.diskName = DiskName(macName);
    t.name = Str63::fromBytes(macName);
    t.path = Join(dirPath, t.diskName);
    const AtPath at = AtPathOf(dirPath, t.diskName);
    t.exists = platform::sys::FStatAt(at.dirFd, at.path.c_str(), &t.st, 0) == 0;
    if (!t.exists) {
        OSErr err;
        if (const Listing* listing = ListingOf(dirPath, err)) {
            const auto found = listing->byFoldedName.find(FoldedName(macName));
            if (found != listing->byFoldedName.end()) {
                for (const auto& [disk, mac] : found->second) {
                    std::string path = Join(dirPath, disk);
                    if (platform::sys::Stat(path.c_str(), &t.st) != 0) continue;
                    t.exists = true;
                    t.diskName = disk;
                    t.name = mac;
                    t.path = path;
                    break;
                }
            }
        }
    }
    if (t.exists) {
        t.isDir = S_ISDIR(t.st.st_mode);
        t.isFile = S_ISREG(t.st.st_mode);
    }
}

Target RootTarget() {
    Target t;
    t.isRoot = true;
    t.path = S().root;
    t.dirPath = ParentPath(t.path);
    t.diskName = BaseName(t.path);
    t.name = Str63(kVolumeName);
    t.exists = platform::sys::Stat(t.path.c_str(), &t.st) == 0;
    t.isDir = t.exists && S_ISDIR(t.st.st_mode);
    return t;
}

// Finds where an FSSpec lives. noErr when its folder exists and its name
// is good (t.exists tells whether the entry itself is there).
OSErr Resolve(const FSSpec* spec, Target& t) {
    if (!spec) return paramErr;
    if (!IsVolume(spec->vRefNum)) return nsvErr;
    std::string_view name = spec->name.bytes();
    if (spec->parID == fsRtParID) {
        if (!IsVolumeName(name)) return fnfErr;
        t = RootTarget();
        return noErr;
    }
    if (CheckName(name) != noErr) return bdNamErr;
    LongInt dir = spec->parID == 0 ? fsRtDirID : spec->parID;
    std::string dirPath = platform::PathOfDirID(dir);
    if (dirPath.empty()) return dirNFErr;
    LookUp(dirPath, name, t);
    return noErr;
}

// Whether the folder of t is reached through a symbolic link below the home
// (named once): nothing is written there, as it would land where the link leads.
// (During a run of look-ups a folder found so is not looked at again until
// the program changes a folder's names.)
bool ThroughALink(const Target& t) {
    if (t.isRoot) return false;
    RunLookups& run = Run();
    if (run.depth > 0 && run.reachedWithoutLink.count(t.dirPath)) return false;
    if (!platform::LinkAboveWritesIn(t.dirPath).empty()) return true;
    if (run.depth > 0) run.reachedWithoutLink.insert(t.dirPath);
    return false;
}

// Resolve, for a change to the entry: refused (permErr) in a folder reached
// through a link.
OSErr ResolveToWrite(const FSSpec* spec, Target& t) {
    const OSErr err = Resolve(spec, t);
    if (err != noErr) return err;
    return ThroughALink(t) ? OSErr(permErr) : OSErr(noErr);
}

// The FSSpec of a folder given by id.
OSErr SpecOfFolder(LongInt id, FSSpec* spec) {
    spec->vRefNum = kVolumeRefNum;
    if (id == fsRtDirID) {
        spec->parID = fsRtParID;
        spec->name = Str63(kVolumeName);
        return noErr;
    }
    std::string path = platform::PathOfDirID(id);
    if (path.empty()) return dirNFErr;
    Str63 mac;
    if (!MacNameOfDisk(BaseName(path), mac)) return bdNamErr;
    LongInt parent = platform::DirIDOfPath(ParentPath(path));
    if (parent == 0) return dirNFErr;
    spec->parID = parent;
    spec->name = mac;
    return noErr;
}

LongInt ParentIdOf(LongInt id) {
    if (id == fsRtDirID) return fsRtParID;
    std::string path = platform::PathOfDirID(id);
    return path.empty() ? 0 : platform::DirIDOfPath(ParentPath(path));
}

// ---- Open forks ----

Fork* ForkOf(SmallInt refNum) {
    if (refNum < 1 || std::size_t(refNum) > kMaxOpenForks) return nullptr;
    Fork& f = S().forks[refNum - 1];
    return f.used ? &f : nullptr;
}

bool FileIsOpen(const FolderKey& file) {
    for (const Fork& f : S().forks) {
        if (f.used && f.file == file) return true;
    }
    return false;
}

std::string CompanionPath(const std::string& dirPath, const std::string& diskName) {
    return Join(dirPath, "._" + diskName);
}

// Both forks of an existing file the owner's alone (0600).
void KeepFilePrivate(const Target& t) {
    platform::durable::KeepOwnersAlone(t.path);
    platform::durable::KeepOwnersAlone(CompanionPath(t.dirPath, t.diskName));
}

void NoteSealRead(const Target& t, const ad::Companion& c);

// Reads a file's companion; a missing one is the empty companion.
OSErr ReadCompanionOf(const Target& t, ad::Companion& c) {
    const AtPath at = AtPathOf(t.dirPath, "._" + t.diskName);
    OSErr err = ad::ReadCompanionAt(at.dirFd, at.path, c);
    if (err == fnfErr) err = noErr;
    if (err == noErr) NoteSealRead(t, c);
    return err;
}
// The same without the resource fork's bytes (its length into resourceLength).
OSErr ReadCompanionInfoOf(const Target& t, ad::Companion& c, uint64_t& resourceLength) {
    const AtPath at = AtPathOf(t.dirPath, "._" + t.diskName);
    OSErr err = ad::ReadCompanionInfoAt(at.dirFd, at.path, c, resourceLength);
    if (err == fnfErr) err = noErr;
    if (err == noErr) NoteSealRead(t, c);
    return err;
}

void SealResources(ad::Companion& c);

// The test's watcher of the forks read (ReadWatch.h).
std::function<void(const std::string&, bool)>& ForkReadWatcher() {
    static std::function<void(const std::string&, bool)> watcher;
    return watcher;
}
void NoteForkRead(const std::string& path, bool resource) {
    if (const auto& watcher = ForkReadWatcher()) watcher(path, resource);
}

// Writes a resource fork held in memory back into the companion.
OSErr WriteForkBack(Fork& f) {
    if (!f.resource || !f.dirty) return noErr;
    Target t;
    OSErr err = Resolve(&f.spec, t);
    // The file must still be the one that was opened, not another of that name.
    if (err == noErr && (!t.exists || !t.isFile || KeyOf(t.st) != f.file)) err = fnfErr;
    if (err != noErr) return err;
    ad::Companion c;
    if ((err = ReadCompanionOf(t, c)) != noErr) return err;
    c.resourceFork = f.bytes;
    SealResources(c);
    if (!c.hasDates) {
        c.hasDates = true;
        c.createDate = ad::FromMacSeconds(MacSecondsOfUnix(t.st.st_mtim.tv_sec));
        c.accessDate = c.createDate;
    }
    c.modifyDate = ad::FromMacSeconds(Now());
    {
        SameNamesChange change(t.dirPath);
        if ((err = ad::WriteCompanion(CompanionPath(t.dirPath, t.diskName), c)) != noErr) return err;
        TouchPath(t.path);
    }
    f.dirty = false;
    return noErr;
}

// The code of a failed write to disk: a full disk as such, all else ioErr.
// The folder of a change of names opened once (durable::OpenFolderToChange),
// closed when it goes: the change's names are made, renamed and removed
// through it. step names the change for the tests' hook.
struct ChangeFolder {
    int fd = -1;
    ChangeFolder(const std::string& dirPath, std::string_view step) : fd(platform::durable::OpenFolderToChange(dirPath)) {
        if (fd >= 0) platform::durable::AtNameStep(step, dirPath);
    }
    ~ChangeFolder() {
        if (fd < 0) return;
        const int e = errno;
        ::close(fd);
        errno = e;
    }
    ChangeFolder(const ChangeFolder&) = delete;
    ChangeFolder& operator=(const ChangeFolder&) = delete;
};

OSErr WriteErr(int e) { return ErrnoToErr(e) == dskFulErr ? OSErr(dskFulErr) : OSErr(ioErr); }

// Counts a disk step of the test hook (Platform.h); false (errno EIO, or
// ENOSPC for a full disk) when the hook fails it.
bool Step(bool writesBytes = true) {
    if (!platform::DiskStepFails(writesBytes)) return true;
    errno = platform::FailedStepErrno();
    return false;
}

// Writes all of size bytes at offset; false with errno set.
bool PutAll(int fd, const void* bytes, std::size_t size, int64_t offset) {
    const char* p = static_cast<const char*>(bytes);
    if (platform::NoRoomToWrite(fd, offset, size)) return false;
    platform::sys::NoteWrite();
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::pwrite(fd, p + done, size - done, off_t(offset + int64_t(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            platform::NoteDiskFailure();
            platform::sys::NoteWrite();
            return false;
        }
        done += std::size_t(n);
    }
    platform::sys::NoteWrite();
    return true;
}

namespace seal = platform::seal;

// The seal a companion holds; damaged when its entry is no seal.
std::optional<seal::Entry> SealOf(const ad::Companion& c, bool& damaged) {
    damaged = false;
    for (const auto& e : c.otherEntries) {
        if (e.id != ad::kSealEntry) continue;
        seal::Entry entry;
        if (seal::Parse(e.bytes, entry)) return entry;
        damaged = true;
        break;
    }
    return std::nullopt;
}

// What the companions the layer read said of their files' seals, by the
// companion's path: each open of a sealed data fork finds its seal here
// instead of reading its companion once more. An entry holds while the data
// fork it was read beside stands as it did (device, inode, length and
// modification time: a file copied over it from outside is looked up
// again). Every change the layer makes to a file or its companion (each goes
// through JournalBatch::NoteOwnWrite), a rename or removal of either, and a
// put-back of files (an undo, a restore, an archive unpacked) forget what it
// knew of them; a change from outside to a data fork that leaves its length
// and time is found by its blocks' checksums as ever.
struct KnownSeal {
    FolderKey file{};
    int64_t length = 0, mtime = 0;  // the data fork's when its companion was read
    OSType type = 0;
    bool damaged = false;  // the seal entry is no seal
    std::optional<seal::Entry> entry;
    bool resourcesSealed = false;  // the companion holds a seal of the resources
};
std::mutex gKnownSealsMutex;
std::unordered_map<std::string, KnownSeal>& KnownSeals() {
    static std::unordered_map<std::string, KnownSeal> known;
    return known;
}

// The files of the books found without a seal (UnsealedFilesFound), by path.
std::map<std::string, std::pair<std::string, Str63>>& UnsealedFound() {
    static std::map<std::string, std::pair<std::string, Str63>> found;  // folder path and name
    return found;
}

void NoteSealRead(const Target& t, const ad::Companion& c) {
    if (!seal::Enabled() || !t.exists || !t.isFile) return;
    KnownSeal k;
    k.file = KeyOf(t.st);
    k.length = int64_t(t.st.st_size);
    k.mtime = Nanoseconds(t.st.st_mtim);
    k.entry = SealOf(c, k.damaged);
    k.type = ad::GetFinderFields(c).type;
    k.resourcesSealed = std::any_of(c.otherEntries.begin(), c.otherEntries.end(),
                                    [](const ad::Companion::Entry& e) { return e.id == ad::kResourceSealEntry; });
    const bool unsealed = (!k.entry && !k.damaged && seal::SealsType(k.type)) ||
                          (!k.resourcesSealed && seal::SealsResourcesOfType(k.type));
    const std::lock_guard<std::mutex> lock(gKnownSealsMutex);
    if (unsealed)
        UnsealedFound().insert_or_assign(t.path, std::pair{t.dirPath, t.name});
    else if (!UnsealedFound().empty())
        UnsealedFound().erase(t.path);
    KnownSeals().insert_or_assign(CompanionPath(t.dirPath, t.diskName), std::move(k));
}

// What the companion of the file at t said of its seal when last read, when
// nothing has changed it since.
std::optional<KnownSeal> KnownSealOf(const Target& t) {
    if (!t.exists) return std::nullopt;
    const std::lock_guard<std::mutex> lock(gKnownSealsMutex);
    const auto it = KnownSeals().find(CompanionPath(t.dirPath, t.diskName));
    if (it == KnownSeals().end() || it->second.file != KeyOf(t.st) || it->second.length != int64_t(t.st.st_size) ||
        it->second.mtime != Nanoseconds(t.st.st_mtim))
        return std::nullopt;
    return it->second;
}

// The companion's resource fork sealed as it now stands, when the file's
// resources are sealed (by its type, or they carry a seal already).
void SealResources(ad::Companion& c) {
    if (!seal::Enabled()) return;
    auto it = std::find_if(c.otherEntries.begin(), c.otherEntries.end(),
                           [](const ad::Companion::Entry& e) { return e.id == ad::kResourceSealEntry; });
    if (it == c.otherEntries.end() && !seal::SealsResourcesOfType(ad::GetFinderFields(c).type)) return;
    seal::Entry e;
    e.current = seal::Seal::Of(c.resourceFork.data(), c.resourceFork.size());
    std::vector<uint8_t> bytes = seal::Serialize(e);
    if (it != c.otherEntries.end()) it->bytes = std::move(bytes);
    else c.otherEntries.push_back({ad::kResourceSealEntry, std::move(bytes)});
}

// Whether the resource fork of the file at path, in its companion c,
// matches its seal (a fork without one does); false, the damage noted, when
// it does not.
bool ResourcesMatchSeal(const std::string& path, const ad::Companion& c) {
    if (!seal::Enabled()) return true;
    for (const auto& entry : c.otherEntries) {
        if (entry.id != ad::kResourceSealEntry) continue;
        const std::vector<uint8_t>& fork = c.resourceFork;
        const uint64_t length = fork.size();
        seal::Entry e;
        if (!seal::Parse(entry.bytes, e) || !seal::LengthMatches(e, length)) {
            seal::NoteDamage({path, 0, 0, length, true, true});
            return false;
        }
        for (uint64_t b = 0; b * seal::kBlockSize < length; ++b) {
            const uint64_t from = b * seal::kBlockSize;
            const std::size_t n = std::size_t(std::min<uint64_t>(seal::kBlockSize, length - from));
            if (!seal::BlockMatches(e, length, b, fork.data() + from, n)) {
                seal::NoteDamage({path, b, from, from + n, false, true});
                return false;
            }
        }
        return true;
    }
    return true;
}

// The seals of files written in place under a journaled change (its undo
// on disk) wait for the journal's commit, and go into their companions just
// before it: a posting that appends to a register then writes its seal once,
// not once an append. Each holds the seal of the bytes now and of the bytes
// when the change began (which an undo puts back); whole: the bytes now are
// sealed whole at the commit (a file that had no seal, or was put back).
struct WaitingSeal {
    Target t;
    seal::Entry entry;
    bool whole = false;
};
std::unordered_map<std::string, WaitingSeal>& Waiting() {
    static std::unordered_map<std::string, WaitingSeal> waiting;
    return waiting;
}

// Looks up the seal of an open data file, once for all its paths.
void LookUpSeal(const FSSpec& spec, DataFile& d) {
    if (d.sealLooked) return;
    d.sealLooked = true;
    if (!seal::Enabled()) return;
    Target t;
    if (Resolve(&spec, t) != noErr || !t.exists) return;
    d.sealPath = t.path;
    std::optional<KnownSeal> k = KnownSealOf(t);
    if (!k) {
        ad::Companion c;
        uint64_t resourceLength = 0;
        if (ReadCompanionInfoOf(t, c, resourceLength) != noErr) return;  // (a damaged companion is named by its readers)
        if (!(k = KnownSealOf(t))) return;
    }
    d.seal = std::move(k->entry);
    d.sealDamaged = k->damaged;
    d.sealed = d.seal || d.sealDamaged || seal::SealsType(k->type);
}

// Reads count bytes at offset of fd whole; false when it cannot.
bool ReadAllAt(int fd, uint64_t offset, std::size_t count, std::vector<uint8_t>& out) {
    out.resize(count);
    for (std::size_t done = 0; done < count;) {
        const ssize_t n = ::pread(fd, out.data() + done, count - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// The seal of all the bytes of an open file; false when they cannot be read.
bool SealOfFd(int fd, seal::Seal& out) {
    out = seal::Seal{};
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    std::vector<uint8_t> chunk;
    for (uint64_t at = 0; at < uint64_t(st.st_size);) {
        const std::size_t n = std::size_t(std::min<uint64_t>(64 * 1024, uint64_t(st.st_size) - at));
        if (!ReadAllAt(fd, at, n, chunk)) return false;
        out.Append(chunk.data(), n);
        at += n;
    }
    return true;
}
bool SealOfPath(const std::string& path, seal::Seal& out) {
    const int fd = platform::sys::Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    const bool read = fd >= 0 && SealOfFd(fd, out);
    if (fd >= 0) ::close(fd);
    return read;
}

// Checks the blocks of [from, from + size) of an open data file against its
// seal (or the one that waits for its change's commit) before a byte of them
// is used; false (the damage noted) when one does not match. Bytes of a copy
// the program is writing are its own.
bool CheckSealed(const FSSpec& spec, DataFile& d, int64_t from, int64_t size) {
    if (size <= 0) return true;
    LookUpSeal(spec, d);
    if (d.scratchFd >= 0) return true;
    const seal::Entry* entry = d.seal ? &*d.seal : nullptr;
    bool damagedEntry = d.sealDamaged;
    if (!Waiting().empty()) {
        if (const auto w = Waiting().find(d.sealPath); w != Waiting().end()) {
            if (w->second.whole) return true;
            entry = &w->second.entry;
            damagedEntry = false;
        }
    }
    if (!entry && !damagedEntry) return true;  // not sealed yet
    struct stat st;
    if (::fstat(d.fd, &st) != 0) return true;  // (the read reports it)
    const uint64_t length = uint64_t(st.st_size);
    const auto damaged = [&](uint64_t block, bool whole) {
        const uint64_t start = whole ? 0 : block * seal::kBlockSize;
        seal::NoteDamage({d.sealPath, block, start, whole ? length : std::min(length, start + seal::kBlockSize), whole});
        return false;
    };
    if (damagedEntry || !seal::LengthMatches(*entry, length)) return damaged(0, true);
    d.checked.resize(std::size_t((length + seal::kBlockSize - 1) / seal::kBlockSize));
    std::vector<uint8_t> bytes;
    const uint64_t end = std::min<uint64_t>(uint64_t(from + size), length);
    for (uint64_t b = uint64_t(from) / seal::kBlockSize; b * seal::kBlockSize < end; ++b) {
        if (d.checked[std::size_t(b)]) continue;
        const std::size_t n = std::size_t(std::min<uint64_t>(seal::kBlockSize, length - b * seal::kBlockSize));
        if (!ReadAllAt(d.fd, b * seal::kBlockSize, n, bytes)) return true;  // (the read reports it)
        if (!seal::BlockMatches(*entry, length, b, bytes.data(), n)) return damaged(b, false);
        d.checked[std::size_t(b)] = true;
    }
    return true;
}

// The companion of the file at t written as c (err: how the write went):
// what it holds of the seals is known without reading it again.
OSErr WrittenCompanion(const Target& t, const ad::Companion& c, OSErr err) {
    if (err == noErr) NoteSealRead(t, c);
    return err;
}

// The stored bytes of the seal entry in the companion of the file at t, or
// none when it has none (or no companion).
std::optional<std::vector<uint8_t>> SealEntryBytes(const Target& t) {
    ad::Companion c;
    uint64_t resourceLength = 0;
    if (ReadCompanionInfoOf(t, c, resourceLength) != noErr) return std::nullopt;
    for (const auto& entry : c.otherEntries)
        if (entry.id == ad::kSealEntry) return entry.bytes;
    return std::nullopt;
}

// Puts the seal entry's stored bytes back into the companion of the file at
// t (removes it for none), as they were before a change that did not happen.
OSErr PutBackSealEntry(const Target& t, const std::optional<std::vector<uint8_t>>& bytes) {
    const std::string companion = CompanionPath(t.dirPath, t.diskName);
    if (!platform::FileSnapshot::NoteChangeComing(companion)) return WriteErr(errno);
    ad::Companion c;
    OSErr err = ReadCompanionOf(t, c);
    if (err != noErr) return err;
    std::erase_if(c.otherEntries, [](const ad::Companion::Entry& e) { return e.id == ad::kSealEntry; });
    if (bytes) c.otherEntries.push_back({ad::kSealEntry, *bytes});
    SameNamesChange change(t.dirPath);
    return WrittenCompanion(t, c, ad::WriteCompanion(companion, c));
}

// Puts a seal entry into the companion of the file at t; noted: its undo
// noted first, as every change of a companion (a seal written at a commit
// is not: the seal of the bytes before stays in it, for an undo).
OSErr WriteSeal(const Target& t, const seal::Entry& e, bool noted = true,
                platform::journal::Journal* committing = nullptr, bool* unreadable = nullptr) {
    const std::string companion = CompanionPath(t.dirPath, t.diskName);
    if (noted && !platform::FileSnapshot::NoteChangeComing(companion)) return WriteErr(errno);
    // (At a commit the journal keeps the companion as it was first, so that
    // a stop before the commit puts it back with the file's bytes.)
    if (committing && !committing->putsBackWhole(companion)) {
        struct stat st;
        const bool there = platform::sys::LStat(companion.c_str(), &st) == 0;
        if (there ? !committing->recordWhole(companion, platform::journal::ReadWhole(companion))
                  : !committing->recordNew(companion))
            return WriteErr(errno);
    }
    ad::Companion c;
    OSErr err = ReadCompanionOf(t, c);
    if (err != noErr) {
        if (unreadable) *unreadable = true;
        return err;
    }
    std::vector<uint8_t> bytes = seal::Serialize(e);
    bool put = false;
    for (auto& entry : c.otherEntries) {
        if (entry.id == ad::kSealEntry) {
            entry.bytes = bytes;
            put = true;
        }
    }
    if (!put) c.otherEntries.push_back({ad::kSealEntry, std::move(bytes)});
    SameNamesChange change(t.dirPath);
    return WrittenCompanion(t, c, ad::WriteCompanion(companion, c));
}

// The seal of the file at t as it stands, from its companion; damaged when
// the companion holds a seal that is none.
std::optional<seal::Entry> StoredSeal(const Target& t, bool& sealed, bool& damaged) {
    sealed = damaged = false;
    if (!seal::Enabled()) return std::nullopt;
    std::optional<KnownSeal> k = KnownSealOf(t);
    if (!k) {
        ad::Companion c;
        uint64_t resourceLength = 0;
        if (ReadCompanionInfoOf(t, c, resourceLength) != noErr || !(k = KnownSealOf(t))) return std::nullopt;
    }
    damaged = k->damaged;
    sealed = k->entry || damaged || seal::SealsType(k->type);
    return std::move(k->entry);
}

// The file at t (of length `length`) is about to be written in place under a
// journaled change: its seal waits for the commit from now on. Null when the
// file is not sealed.
WaitingSeal* WaitFor(const Target& t, uint64_t length) {
    auto& waiting = Waiting();
    if (auto w = waiting.find(t.path); w != waiting.end()) return &w->second;
    bool sealed = false, damaged = false;
    const std::optional<seal::Entry> now = StoredSeal(t, sealed, damaged);
    if (!sealed) return nullptr;
    WaitingSeal w;
    w.t = t;
    if (now && now->current.length == length) {
        w.entry.current = now->current;
        w.entry.previous = now->current;
    } else {
        w.whole = true;  // (no seal, or the bytes are not what it seals: sealed whole)
        if (now) w.entry.previous = now->current;
    }
    return &waiting.emplace(t.path, std::move(w)).first->second;
}

// Open data files of the file at path look its seal up again.
void ForgetSealOf(const std::string& path) {
    for (Fork& f : S().forks) {
        if (f.used && !f.resource && f.data && f.data->sealPath == path) {
            f.data->sealLooked = false;
            f.data->checked.clear();
        }
    }
}

// The open data file of (device, inode), or null.
std::shared_ptr<DataFile> OpenDataFile(const FolderKey& key) {
    for (const Fork& f : S().forks) {
        if (f.used && !f.resource && f.data && f.data->key == key) return f.data;
    }
    return nullptr;
}

// Makes the private copy of an open data fork before its first change: the
// file's first `keep` bytes (all of them, or what a SetEOF leaves) are
// copied into a scratch file beside it. A failure spoils nothing yet.
OSErr StartScratch(Fork& f, int64_t keep) {
    DataFile& d = *f.data;
    if (d.scratchFd >= 0) return noErr;
    Target t;
    OSErr err = Resolve(&f.spec, t);
    // The file must still be the one that was opened, not another of that name.
    if (err == noErr && (!t.exists || !t.isFile || KeyOf(t.st) != d.key)) err = fnfErr;
    if (err != noErr) return err;
    d.dirFd = platform::durable::OpenFolderToChange(t.dirPath);
    if (d.dirFd < 0) return ErrnoToErr(errno);
    {
        SameNamesChange change(t.dirPath);
        d.scratchFd = platform::durable::MakeScratchAt(d.dirFd, t.diskName, d.scratchName);
    }
    d.length = -1;  // (the copy is read from now on)
    if (d.scratchFd < 0) {
        err = ErrnoToErr(errno);
        d.DropScratch();
        return err;
    }
    struct stat st;
    if (::fstat(d.fd, &st) != 0) {
        d.DropScratch();
        return ioErr;
    }
    const int64_t length = std::min<int64_t>(keep, st.st_size);
    std::vector<char> buffer(std::size_t(std::clamp<int64_t>(length, 1, 1 << 20)));
    // The copy is one step of the test hook, however long.
    if (!Step()) {
        const int e = errno;
        d.DropScratch();
        return WriteErr(e);
    }
    for (int64_t at = 0; at < length;) {
        const std::size_t chunk = std::size_t(std::min<int64_t>(length - at, int64_t(buffer.size())));
        const ssize_t n = ::pread(d.fd, buffer.data(), chunk, off_t(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || !PutAll(d.scratchFd, buffer.data(), std::size_t(n), at)) {
            err = n <= 0 ? OSErr(ioErr) : WriteErr(errno);  // an unreadable file, or one cut short meanwhile
            d.DropScratch();
            return err;
        }
        at += n;
    }
    return noErr;
}

// A data fork remembered by a change that keeps its undo in a journal
// (Snapshot.h) is written in place: the undo of what a write adds (the
// file's length) or overwrites (those bytes) is on disk before the write, and
// the journal's commit flushes the file. Appending to a register or a
// history then costs what is appended, not a copy of the file. Returns
// whether the fork is written so (no copy is being made); placePath is the
// file's path then.
bool WritesInPlace(Fork& f, std::string& placePath) {
    DataFile& d = *f.data;
    if (d.scratchFd >= 0 || d.failed != noErr) return false;
    Target t;
    if (Resolve(&f.spec, t) != noErr || !t.exists || !t.isFile || KeyOf(t.st) != d.key) return false;
    if (!platform::FileSnapshot::JournalCovers(t.path)) return false;
    placePath = t.path;
    return true;
}

// Writes size bytes at offset into the file itself (size 0 with cut: the
// file is cut to offset), the undo of it noted first.
OSErr WriteInPlace(Fork& f, const std::string& path, const void* bytes, int64_t size, int64_t offset, bool cut) {
    DataFile& d = *f.data;
    struct stat st;
    // (Nothing written since the file's length and mode were learnt: they stand.)
    if (d.Known()) {
        st.st_size = off_t(d.length);
        st.st_mode = d.mode;
    } else if (::fstat(d.fd, &st) != 0) {
        return ioErr;
    }
    const int64_t length = st.st_size;
    if (d.fdWrites) {
        // The file opened to be written: the owner's alone to read and write,
        // as a file opened for writing is made (durable::OpenToWrite).
        if ((st.st_mode & 07777) != platform::durable::kFileMode && ::fchmod(d.fd, platform::durable::kFileMode) != 0)
            return ErrnoToErr(errno);
    } else if (d.placeFd < 0) {
        d.placeFd = platform::durable::OpenToWrite(path, O_WRONLY);
        struct stat pst;
        if (d.placeFd >= 0 && (::fstat(d.placeFd, &pst) != 0 || KeyOf(pst) != d.key)) {
            ::close(d.placeFd);
            d.placeFd = -1;
            errno = ENOENT;
        }
        if (d.placeFd < 0) return ErrnoToErr(errno);
    }
    const bool noted = cut ? platform::FileSnapshot::NoteRangeComing(path, uint64_t(offset),
                                                                     uint64_t(std::max<int64_t>(length - offset, 0)),
                                                                     uint64_t(length))
                     : offset >= length ? platform::FileSnapshot::NoteAppendComing(path)
                                        : platform::FileSnapshot::NoteRangeComing(path, uint64_t(offset), uint64_t(size),
                                                                                  uint64_t(length));
    if (!noted) return WriteErr(errno);
    LookUpSeal(f.spec, d);
    if (!Step()) return WriteErr(errno);
    const int fd = d.fdWrites ? d.fd : d.placeFd;
    if (cut ? platform::sys::Truncate(fd, off_t(offset)) != 0 : !PutAll(fd, bytes, std::size_t(size), offset))
        return WriteErr(errno);
    TouchFd(fd);
    // The seal follows what was written: the blocks it touched (only the
    // bytes, for an append) are checksummed again; the companion takes it
    // at the commit.
    if (d.sealed) {
        Target t;
        WaitingSeal* w = nullptr;
        if (Resolve(&f.spec, t) == noErr && t.exists) w = WaitFor(t, uint64_t(length));
        if (w && !w->whole && !cut && offset == length) {
            w->entry.current.Append(bytes, std::size_t(size));
        } else if (w && !w->whole) {
            const uint64_t newLength = cut ? uint64_t(offset) : uint64_t(std::max<int64_t>(length, offset + size));
            const auto read = [&](uint64_t at, std::size_t n, std::vector<uint8_t>& out) {
                return ReadAllAt(d.fd, at, n, out);
            };
            if (!w->entry.current.Rewrite(uint64_t(offset), cut ? 0 : uint64_t(size), newLength, read)) w->whole = true;
        }
        d.checked.clear();
    }
    return noErr;
}

// Whether two open files hold the same bytes (a read that fails: no).
bool SameContents(int a, int b) {
    struct stat sa, sb;
    if (a < 0 || b < 0 || ::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || sa.st_size != sb.st_size) return false;
    constexpr std::size_t kChunk = 64 * 1024;
    std::vector<char> x(kChunk), y(kChunk);
    for (int64_t at = 0; at < int64_t(sa.st_size);) {
        const std::size_t chunk = std::size_t(std::min<int64_t>(int64_t(kChunk), int64_t(sa.st_size) - at));
        if (::pread(a, x.data(), chunk, off_t(at)) != ssize_t(chunk) ||
            ::pread(b, y.data(), chunk, off_t(at)) != ssize_t(chunk) || std::memcmp(x.data(), y.data(), chunk) != 0)
            return false;
        at += int64_t(chunk);
    }
    return true;
}

// Puts the copy of an open data fork in the file's place: the copy is dated,
// flushed and renamed over the file, and the folder flushed. On failure the
// copy goes and the file stays as it was (except that a folder that cannot
// be flushed after the rename keeps the new file). Every open path of the
// file goes on with the file as it now stands.
OSErr PutScratchInPlace(Fork& f) {
    DataFile& d = *f.data;
    if (d.failed != noErr) {
        const OSErr err = d.failed;
        d.DropScratch();
        return err;
    }
    if (d.scratchFd < 0) return noErr;
    Target t;
    OSErr err = Resolve(&f.spec, t);
    if (err == noErr && (!t.exists || !t.isFile || KeyOf(t.st) != d.key)) err = fnfErr;
    struct stat dirSt, tDirSt;
    if (err == noErr && (::fstat(d.dirFd, &dirSt) != 0 || platform::sys::Stat(t.dirPath.c_str(), &tDirSt) != 0 ||
                         KeyOf(dirSt) != KeyOf(tDirSt)))
        err = fnfErr;
    if (err != noErr) {
        d.DropScratch();
        return err;
    }
    // A rewrite that changes nothing leaves the file as it was, its date
    // too (a list a start rebuilds the same, before the login).
    if (SameContents(d.fd, d.scratchFd)) {
        d.DropScratch();
        return noErr;
    }
    TouchFd(d.scratchFd);
    // The seal of the new bytes goes into the companion first, with the seal
    // of the bytes the file holds until the copy takes its place.
    LookUpSeal(f.spec, d);
    std::optional<seal::Entry> sealNow;
    // A copy that does not take the file's place leaves the file's seal as
    // it was, matching the bytes it keeps.
    std::optional<std::vector<uint8_t>> sealBefore;
    bool sealTouched = false;
    const auto putBackSeal = [&](OSErr why) {
        if (sealTouched) {
            PutBackSealEntry(t, sealBefore);  // (a companion that cannot be put back still matches the old bytes)
            d.sealLooked = false;
        }
        return why;
    };
    if (d.sealed) {
        sealBefore = SealEntryBytes(t);
        seal::Entry e;
        err = SealOfFd(d.scratchFd, e.current) ? OSErr(noErr) : OSErr(ioErr);
        // (The seal of the bytes before is kept when they are what the file's
        // seal says, or the file had none: bytes that do not match it stay
        // named if the copy does not take their place.)
        seal::Seal before;
        if (err == noErr && SealOfFd(d.fd, before)) {
            const auto w = Waiting().find(t.path);
            const seal::Entry* stored = w != Waiting().end() ? &w->second.entry : d.seal ? &*d.seal : nullptr;
            if ((!stored && !d.sealDamaged) || (w != Waiting().end() && w->second.whole) || before == stored->current ||
                (stored->previous && before == *stored->previous))
                e.previous = std::move(before);
        }
        if (err == noErr) {
            sealTouched = true;
            err = WriteSeal(t, e);
        }
        if (err != noErr) {
            d.DropScratch();
            return putBackSeal(err);
        }
        sealNow = std::move(e);
    }
    if (!platform::FileSnapshot::NoteChangeComing(t.path)) {
        err = WriteErr(errno);
        d.DropScratch();
        return putBackSeal(err);
    }
    // The copy takes the file's name: the folder's names stay as they were.
    namespace durable = platform::durable;
    {
        SameNamesChange change(t.dirPath);
        if (!durable::Sync(d.scratchFd) || !durable::RenameAt(d.dirFd, d.scratchName, t.diskName)) {
            err = WriteErr(errno);
            d.DropScratch();
        }
    }
    if (err != noErr) return putBackSeal(err);
    // The copy is the file now.
    struct stat st;
    const FolderKey oldKey = d.key;
    if (::fstat(d.scratchFd, &st) == 0) d.key = KeyOf(st);
    for (Fork& o : S().forks) {
        if (o.used && o.file == oldKey) o.file = d.key;
    }
    ::close(d.fd);
    d.fd = d.scratchFd;
    d.length = -1;
    d.fdWrites = false;
    // (What was opened to write the old file in place writes it no more.)
    if (d.placeFd >= 0) ::close(d.placeFd);
    d.placeFd = -1;
    d.scratchFd = -1;
    d.scratchName.clear();
    if (sealNow) {
        d.seal = std::move(sealNow);
        d.sealDamaged = false;
        Waiting().erase(t.path);
    }
    d.checked.clear();
    const bool synced = durable::SyncFolderAfterRename(d.dirFd, t.dirPath);
    const int e = errno;
    d.DropScratch();  // closes the folder
    return synced ? OSErr(noErr) : WriteErr(e);
}

// The copy of an open data file is done with: every other path that wrote
// into it learns of a failure (its close reports it), and none has written
// into the next copy yet.
void CopyDone(const Fork& closing, OSErr err) {
    for (Fork& o : S().forks) {
        if (!o.used || o.resource || o.data != closing.data) continue;
        if (err != noErr && o.wrote && &o != &closing && o.lost == noErr) o.lost = err;
        o.wrote = false;
    }
}

// Puts the copy in place (above) when a path that may write closes.
OSErr CommitScratch(Fork& f) {
    const OSErr err = PutScratchInPlace(f);
    CopyDone(f, err);
    return err;
}

OSErr OpenFork(const FSSpec* spec, SignedByte permission, bool resource, SmallInt* refNum) {
    if (!refNum) return paramErr;
    *refNum = 0;
    if (permission < fsCurPerm || permission > fsRdWrShPerm) return paramErr;
    Target t;
    OSErr err = Resolve(spec, t);
    if (err != noErr) return err;
    if (!t.exists || t.isDir) return fnfErr;
    if (!t.isFile) return permErr;
    NoteForkRead(t.path, resource);
    State& s = S();
    const FolderKey file = KeyOf(t.st);
    bool wantWrite = permission != fsRdPerm;
    const bool shared = permission == fsRdWrShPerm;
    for (std::size_t i = 0; i < kMaxOpenForks; ++i) {
        const Fork& o = s.forks[i];
        if (!o.used || o.file != file || o.resource != resource || !o.canWrite || !wantWrite) continue;
        if (shared && o.shared) continue;
        if (permission == fsCurPerm) {
            wantWrite = false;  // the writer keeps the file; this path only reads
            continue;
        }
        *refNum = SmallInt(i + 1);
        return opWrErr;
    }
    std::size_t slot = 0;
    while (slot < kMaxOpenForks && s.forks[slot].used) ++slot;
    if (slot == kMaxOpenForks) return tmfoErr;

    Fork f;
    f.used = true;
    f.resource = resource;
    f.shared = shared;
    f.file = file;
    f.spec.vRefNum = kVolumeRefNum;
    f.spec.parID = spec->parID == 0 ? fsRtDirID : spec->parID;
    f.spec.name = t.name;
    // A file opened to be written is the owner's alone, both forks (the data
    // fork's below, through the descriptor opened to write it).
    if (wantWrite && resource) KeepFilePrivate(t);
    if (wantWrite && !resource) platform::durable::KeepOwnersAlone(CompanionPath(t.dirPath, t.diskName));
    if (!resource) {
        // Writing goes to a copy made beside the file, which then takes its
        // place: the file and its folder must both allow writing.
        // The file opened to check that it can be written, kept to read it
        // (and write it in place) when no path has it open yet.
        int probe = -1;
        struct stat probeSt {};
        bool probeStated = false;
        if (wantWrite) {
            // (Never opened through a link: a link at the file's place is
            // replaced by the copy, not written through.)
            probe = platform::sys::Open(t.path.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
            const int openErr = probe < 0 ? errno : 0;
            probeStated = probe >= 0 && ::fstat(probe, &probeSt) == 0;
            if (probeStated) platform::durable::KeepOwnersAlone(probe, probeSt);
            else platform::durable::KeepOwnersAlone(t.path);
            const int e = probe < 0 && openErr != ELOOP ? openErr
                          : ::access(t.dirPath.c_str(), W_OK) != 0 ? errno
                          : platform::WritingRefusedIn(t.dirPath) || ThroughALink(t) ? EACCES
                                                                   : 0;
            if (probe >= 0 && e != 0) {
                ::close(probe);
                probe = -1;
            }
            if (e != 0 && permission == fsCurPerm && (e == EACCES || e == EROFS || e == EPERM)) wantWrite = false;
            else if (e != 0) return e == EACCES ? OSErr(permErr) : ErrnoToErr(e);
        }
        if (!wantWrite && platform::ReadingRefused(t.st.st_dev, t.st.st_ino)) return permErr;
        std::shared_ptr<DataFile> data = OpenDataFile(file);
        if (!data) {
            const bool writes = probe >= 0;
            int fd = probe;
            probe = -1;
            if (!writes) {
                const AtPath at = AtPathOf(t.dirPath, t.diskName);
                fd = platform::sys::OpenAt(at.dirFd, at.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
                if (fd < 0) return ErrnoToErr(errno);
            }
            struct stat st = probeSt;
            if (!(writes && probeStated) && ::fstat(fd, &st) != 0) st.st_mode = 0;
            if (!S_ISREG(st.st_mode)) {
                ::close(fd);
                return permErr;
            }
            // O_NONBLOCK (which keeps the open from waiting on a pipe) is left
            // on: it changes nothing for a regular file's reads and writes.
            data = std::make_shared<DataFile>();
            data->fd = fd;
            data->fdWrites = writes;
            data->key = KeyOf(st);
            data->Learn(st);
        }
        if (probe >= 0) ::close(probe);
        f.data = std::move(data);
        f.file = f.data->key;
    } else {
        ad::Companion c;
        if ((err = ReadCompanionOf(t, c)) != noErr) return err;
        if (!ResourcesMatchSeal(t.path, c)) return ioErr;  // (nothing of them is read)
        if (wantWrite && (::access(t.dirPath.c_str(), W_OK) != 0 || ThroughALink(t))) {
            if (permission != fsCurPerm) return permErr;
            wantWrite = false;
        }
        f.bytes = std::move(c.resourceFork);
    }
    f.canWrite = wantWrite;
    s.forks[slot] = std::move(f);
    *refNum = SmallInt(slot + 1);
    return noErr;
}

// (Asked again and again while a file is read or appended to: the length
// learnt is the length until the layer writes anything.)
int64_t ForkLength(const Fork& f) {
    if (f.resource) return int64_t(f.bytes.size());
    DataFile& d = *f.data;
    if (d.Known()) return d.length;
    struct stat st;
    if (::fstat(d.ReadFd(), &st) != 0) return 0;
    d.Learn(st);
    return d.length;
}

// Fills catalog information of an existing entry.
void FillCatInfo(const Target& t, LongInt parID, CatInfo* info) {
    *info = CatInfo{};
    info->name = t.name;
    info->parID = parID;
    info->modDate = MacSecondsOfUnix(t.st.st_mtim.tv_sec);
    info->createDate = info->modDate;
    if (t.isDir) {
        info->isFolder = true;
        info->dirID = t.isRoot ? fsRtDirID : IdOfFolder(t.path, t.st);
        OSErr err;
        if (const auto* entries = ListFolder(t.path, err)) info->valence = SmallInt(std::min<std::size_t>(entries->size(), INT16_MAX));
        return;
    }
    int64_t dataLength = t.st.st_size;
    if (const auto open = OpenDataFile(KeyOf(t.st)); open && open->scratchFd >= 0) {
        struct stat st;  // written through an open path and not yet closed
        if (::fstat(open->scratchFd, &st) == 0) dataLength = st.st_size;
    }
    info->dataLength = LongInt(std::min<int64_t>(dataLength, INT32_MAX));
    ad::Companion c;
    uint64_t resourceLength = 0;
    // A damaged companion shows as no Finder info and no resource fork here, so
    // that listing a folder goes on; reading that file's forks reports ioErr.
    if (ReadCompanionInfoOf(t, c, resourceLength) == noErr) {
        ad::FinderFields ff = ad::GetFinderFields(c);
        info->finderInfo.fdType = ff.type;
        info->finderInfo.fdCreator = ff.creator;
        info->finderInfo.fdFlags = ff.flags;
        info->finderInfo.fdLocation = Point{ff.locationV, ff.locationH};
        info->finderInfo.fdFldr = ff.folder;
        info->resourceLength = LongInt(std::min<uint64_t>(resourceLength, INT32_MAX));
        if (c.hasDates && c.createDate != ad::kUnknownDate) info->createDate = ad::ToMacSeconds(c.createDate);
    }
}

// Resolves (vRefNum, dirID, name) through FSMakeFSSpec for the H calls.
OSErr SpecOf(SmallInt vRefNum, LongInt dirID, const Str255& name, FSSpec& spec) {
    return FSMakeFSSpec(vRefNum, dirID, name, &spec);
}

}  // namespace

// ---- Specifications ----

OSErr FSMakeFSSpec(SmallInt vRefNum, LongInt dirID, const Str255& fileName, FSSpec* spec) {
    if (!spec) return paramErr;
    if (!IsVolume(vRefNum)) return nsvErr;
    std::string_view text = fileName.bytes();
    LongInt cur = dirID == 0 ? fsRtDirID : dirID;

    if (text.find(':') == std::string_view::npos) {
        if (dirID == fsRtParID) {
            if (!IsVolumeName(text)) return fnfErr;
            return SpecOfFolder(fsRtDirID, spec);
        }
        if (CheckName(text) != noErr) return bdNamErr;
        std::string dirPath = platform::PathOfDirID(cur);
        if (dirPath.empty()) return dirNFErr;
        Target t;
        LookUp(dirPath, text, t);
        spec->vRefNum = kVolumeRefNum;
        spec->parID = cur;
        spec->name = t.name;
        return t.exists ? noErr : fnfErr;
    }

    // A path: ":a:b" from dirID, "Volume:a:b" from the volume's root. An empty
    // part ("::") goes up one folder; a trailing ":" names the folder itself.
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        std::size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (text.front() == ':') {
        parts.erase(parts.begin());
    } else {
        if (!IsVolumeName(parts.front())) return nsvErr;
        parts.erase(parts.begin());
        cur = fsRtDirID;
    }
    if (!parts.empty() && parts.back().empty()) parts.pop_back();  // trailing ":"
    if (platform::PathOfDirID(cur).empty()) return dirNFErr;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        if (parts[i].empty()) {
            if (cur == fsRtDirID) return dirNFErr;
            cur = ParentIdOf(cur);
            if (cur == 0) return dirNFErr;
            continue;
        }
        if (CheckName(parts[i]) != noErr) return bdNamErr;
        const std::string dirPath = platform::PathOfDirID(cur);
        if (dirPath.empty()) return dirNFErr;
        Target t;
        LookUp(dirPath, parts[i], t);
        if (last) {
            spec->vRefNum = kVolumeRefNum;
            spec->parID = cur;
            spec->name = t.name;
            return t.exists ? noErr : fnfErr;
        }
        if (!t.exists || !t.isDir) return dirNFErr;
        cur = IdOfFolder(t.path, t.st);
    }
    // The path named a folder itself.
    return SpecOfFolder(cur, spec);
}

// ---- Files and folders ----

OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, SmallInt /*scriptTag*/) {
    Target t;
    OSErr err = ResolveToWrite(spec, t);
    if (err != noErr) return err;
    // A file the program asks for is its own, also when it was there.
    if (t.exists && t.isFile) KeepFilePrivate(t);
    if (t.exists || t.isRoot) return dupFNErr;
    if (!Step()) return WriteErr(errno);
    if (!platform::FileSnapshot::NoteChangeComing(t.path) ||
        !platform::FileSnapshot::NoteChangeComing(CompanionPath(t.dirPath, t.diskName)))
        return WriteErr(errno);
    NamesChange names(t.dirPath);
    const ChangeFolder folder(t.dirPath, "file making");
    int fd = folder.fd < 0 ? -1 : platform::durable::OpenToWriteAt(folder.fd, t.diskName, O_WRONLY | O_CREAT | O_EXCL);
    if (fd < 0) {
        names.Forget();
        return ErrnoToErr(errno);
    }
    TouchFd(fd);
    ::close(fd);
    ad::Companion c;
    ad::FinderFields ff;
    ff.type = fileType;
    ff.creator = creator;
    ad::SetFinderFields(c, ff);
    c.hasDates = true;
    c.createDate = c.modifyDate = c.accessDate = ad::FromMacSeconds(Now());
    // Any companion left here without its file belonged to no file: it is replaced.
    if ((err = ad::WriteCompanion(CompanionPath(t.dirPath, t.diskName), c)) != noErr) {
        // Neither the file nor a companion that may have reached its place stays.
        platform::durable::RemoveAt(folder.fd, t.diskName);
        platform::durable::RemoveAt(folder.fd, "._" + t.diskName);
        names.Forget();
        return err;
    }
    names.Added(t.diskName);
    return noErr;
}

OSErr FSpDelete(const FSSpec* spec) {
    Target t;
    OSErr err = ResolveToWrite(spec, t);
    if (err != noErr) return err;
    if (!t.exists) return fnfErr;
    if (t.isRoot) return fBsyErr;
    // The entry and its companion go through their folder, opened once.
    const ChangeFolder folder(t.dirPath, "file removal");
    if (folder.fd < 0) return ErrnoToErr(errno);
    if (t.isDir) {
        // Empty means nothing but companions left behind by files long gone.
        // The folder is looked at and emptied through itself, opened once.
        const ChangeFolder inside(t.path, "folder removal");
        if (inside.fd < 0) return ErrnoToErr(errno);
        std::vector<std::string> leftovers;
        const int listFd = ::dup(inside.fd);
        DIR* d = listFd < 0 ? nullptr : ::fdopendir(listFd);
        if (!d) {
            const int e = errno;
            if (listFd >= 0) ::close(listFd);
            return ErrnoToErr(e);
        }
        bool empty = true;
        while (struct dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            struct stat st;
            if (name.size() > 2 && name[0] == '.' && name[1] == '_' &&
                platform::sys::FStatAt(inside.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
                leftovers.push_back(name);
                continue;
            }
            empty = false;
            break;
        }
        ::closedir(d);
        if (!empty) return fBsyErr;
        for (const auto& name : leftovers) platform::durable::RemoveAt(inside.fd, name);
        if (!platform::durable::RemoveFolderAt(folder.fd, t.diskName)) return ErrnoToErr(errno);
        auto it = S().idOfKey.find(KeyOf(t.st));
        if (it != S().idOfKey.end()) ForgetFolder(it->second);
    } else {
        if (FileIsOpen(KeyOf(t.st))) return fBsyErr;
        if (!platform::FileSnapshot::NoteChangeComing(t.path) ||
            !platform::FileSnapshot::NoteChangeComing(CompanionPath(t.dirPath, t.diskName)))
            return WriteErr(errno);
        NamesChange names(t.dirPath);
        // The removal of the data fork and that of its companion are each a
        // disk step of the test hook: a stop between them leaves a companion
        // without its file, which belongs to no file.
        if (!Step(false) || !platform::durable::RemoveAt(folder.fd, t.diskName)) {
            const int e = errno;
            names.Forget();
            return ErrnoToErr(e);
        }
        // The file is gone: a companion that could not be removed with it
        // is one without its file, as above.
        if (Step(false)) platform::durable::RemoveAt(folder.fd, "._" + t.diskName);
        names.Removed(t.diskName);
        return noErr;
    }
    platform::durable::RemoveAt(folder.fd, "._" + t.diskName);
    ForgetListings();  // the folders inside it too
    return noErr;
}

OSErr FSpRename(const FSSpec* spec, const Str255& newName) {
    Target t;
    OSErr err = ResolveToWrite(spec, t);
    if (err != noErr) return err;
    if (!t.exists) return fnfErr;
    if (t.isRoot) return paramErr;
    std::string_view wanted = newName.bytes();
    if (CheckName(wanted) != noErr) return bdNamErr;
    const std::string newDisk = DiskName(wanted);
    if (newDisk == t.diskName) return noErr;
    Target other;
    LookUp(t.dirPath, wanted, other);
    if (other.exists && KeyOf(other.st) != KeyOf(t.st)) return dupFNErr;
    const std::string newPath = Join(t.dirPath, newDisk);
    struct stat lst;
    if (platform::sys::LStat(newPath.c_str(), &lst) == 0 && KeyOf(lst) != KeyOf(t.st)) return dupFNErr;
    for (const std::string& path : {t.path, CompanionPath(t.dirPath, t.diskName), newPath, CompanionPath(t.dirPath, newDisk)})
        if (!platform::FileSnapshot::NoteChangeComing(path)) return WriteErr(errno);
    NamesChange names(t.dirPath);
    if (t.isDir) names.Forget();  // every listing goes (below)
    // Both names change in the folder opened once.
    const ChangeFolder folder(t.dirPath, "file rename");
    if (folder.fd < 0 || !platform::durable::RenameAt(folder.fd, t.diskName, newDisk)) {
        names.Forget();
        return ErrnoToErr(errno);
    }

    if (platform::sys::FStatAt(folder.fd, ("._" + t.diskName).c_str(), &lst, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!platform::durable::RenameAt(folder.fd, "._" + t.diskName, "._" + newDisk)) {
            int e = errno;
            ::renameat(folder.fd, newDisk.c_str(), folder.fd, t.diskName.c_str());
            names.Forget();
            if (t.isDir) ForgetListings();  // the folders inside it too
            return ErrnoToErr(e);
        }
    } else {
        platform::durable::RemoveAt(folder.fd, "._" + newDisk);  // left behind by a file long gone
    }
    if (t.isDir) FolderMoved(t.path, newPath);
    for (Fork& f : S().forks) {
        if (f.used && f.file == KeyOf(t.st)) f.spec.name = Str63::fromBytes(wanted);
    }
    if (t.isDir) {
        ForgetListings();  // the folders inside it too
    } else {
        names.Removed(t.diskName);
        names.Added(newDisk);
    }
    return noErr;
}

OSErr FSpGetFInfo(const FSSpec* spec, FInfo* info) {
    if (!info) return paramErr;
    Target t;
    OSErr err = Resolve(spec, t);
    if (err != noErr) return err;
    if (!t.exists || !t.isFile) return fnfErr;
    ad::Companion c;
    uint64_t resourceLength = 0;
    if ((err = ReadCompanionInfoOf(t, c, resourceLength)) != noErr) return err;
    ad::FinderFields ff = ad::GetFinderFields(c);
    info->fdType = ff.type;
    info->fdCreator = ff.creator;
    info->fdFlags = ff.flags;
    info->fdLocation = Point{ff.locationV, ff.locationH};
    info->fdFldr = ff.folder;
    return noErr;
}

namespace {
// Writes a file's Finder information, and its creation and modification
// dates when given (seconds since 1904), in one rewrite of its companion.
OSErr WriteFinderInfo(const FSSpec* spec, const FInfo& info, const std::pair<LongWord, LongWord>* dates) {
    Target t;
    OSErr err = ResolveToWrite(spec, t);
    if (err != noErr) return err;
    if (!t.exists || !t.isFile) return fnfErr;
    ad::Companion c;
    if ((err = ReadCompanionOf(t, c)) != noErr) return err;
    ad::FinderFields ff;
    ff.type = info.fdType;
    ff.creator = info.fdCreator;
    ff.flags = info.fdFlags;
    ff.locationV = info.fdLocation.v;
    ff.locationH = info.fdLocation.h;
    ff.folder = info.fdFldr;
    ad::SetFinderFields(c, ff);
    if (dates) {
        c.hasDates = true;
        c.createDate = ad::FromMacSeconds(dates->first);
        c.modifyDate = ad::FromMacSeconds(dates->second);
    }
    SameNamesChange change(t.dirPath);
    return WrittenCompanion(t, c, ad::WriteCompanion(CompanionPath(t.dirPath, t.diskName), c));
}
}  // namespace

OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* info) {
    if (!info) return paramErr;
    return WriteFinderInfo(spec, *info, nullptr);
}

namespace platform {
OSErr SetFinderInfoAndDates(const FSSpec& spec, const FInfo& info, LongWord created, LongWord modified) {
    const std::pair<LongWord, LongWord> dates{created, modified};
    return WriteFinderInfo(&spec, info, &dates);
}
}  // namespace platform

OSErr FSpDirCreate(const FSSpec* spec, SmallInt /*scriptTag*/, LongInt* createdDirID) {
    if (createdDirID) *createdDirID = 0;
    Target t;
    OSErr err = ResolveToWrite(spec, t);
    if (err != noErr) return err;
    // A folder the program asks for is its own, also when it was there.
    if (t.exists && t.isDir) platform::durable::KeepOwnersAlone(t.path);
    if (t.exists || t.isRoot) return dupFNErr;
    {
        NamesChange names(t.dirPath);
        if (!platform::durable::MakeFolder(t.path, false)) {
            names.Forget();
            return ErrnoToErr(errno);
        }
        names.Added(t.diskName);
    }
    struct stat st;
    if (platform::sys::Stat(t.path.c_str(), &st) != 0) return ioErr;
    LongInt id = IdOfFolder(t.path, st);
    if (createdDirID) *createdDirID = id;
    return noErr;
}

OSErr DirCreate(SmallInt vRefNum, LongInt parentDirID, const Str255& name, LongInt* createdDirID) {
    FSSpec spec;
    OSErr err = SpecOf(vRefNum, parentDirID, name, spec);
    if (err == noErr) return dupFNErr;
    if (err != fnfErr) return err;
    return FSpDirCreate(&spec, 0, createdDirID);
}

OSErr FSpOpenDF(const FSSpec* spec, SignedByte permission, SmallInt* refNum) {
    return OpenFork(spec, permission, false, refNum);
}

OSErr FSpOpenRF(const FSSpec* spec, SignedByte permission, SmallInt* refNum) {
    return OpenFork(spec, permission, true, refNum);
}

OSErr HOpenDF(SmallInt vRefNum, LongInt dirID, const Str255& fileName, SignedByte permission, SmallInt* refNum) {
    if (!refNum) return paramErr;
    *refNum = 0;
    FSSpec spec;
    OSErr err = SpecOf(vRefNum, dirID, fileName, spec);
    return err != noErr ? err : FSpOpenDF(&spec, permission, refNum);
}

OSErr HOpenRF(SmallInt vRefNum, LongInt dirID, const Str255& fileName, SignedByte permission, SmallInt* refNum) {
    if (!refNum) return paramErr;
    *refNum = 0;
    FSSpec spec;
    OSErr err = SpecOf(vRefNum, dirID, fileName, spec);
    return err != noErr ? err : FSpOpenRF(&spec, permission, refNum);
}

OSErr HCreate(SmallInt vRefNum, LongInt dirID, const Str255& fileName, OSType creator, OSType fileType) {
    FSSpec spec;
    OSErr err = SpecOf(vRefNum, dirID, fileName, spec);
    if (err == noErr) return dupFNErr;
    if (err != fnfErr) return err;
    return FSpCreate(&spec, creator, fileType, 0);
}

OSErr HDelete(SmallInt vRefNum, LongInt dirID, const Str255& fileName) {
    FSSpec spec;
    OSErr err = SpecOf(vRefNum, dirID, fileName, spec);
    return err != noErr ? err : FSpDelete(&spec);
}

OSErr HGetFInfo(SmallInt vRefNum, LongInt dirID, const Str255& fileName, FInfo* info) {
    FSSpec spec;
    OSErr err = SpecOf(vRefNum, dirID, fileName, spec);
    return err != noErr ? err : FSpGetFInfo(&spec, info);
}

OSErr HSetFInfo(SmallInt vRefNum, LongInt dirID, const Str255& fileName, const FInfo* info) {
    FSSpec spec;
    OSErr err = SpecOf(vRefNum, dirID, fileName, spec);
    return err != noErr ? err : FSpSetFInfo(&spec, info);
}

OSErr HRename(SmallInt vRefNum, LongInt dirID, const Str255& oldName, const Str255& newName) {
    FSSpec spec;
    OSErr err = SpecOf(vRefNum, dirID, oldName, spec);
    return err != noErr ? err : FSpRename(&spec, newName);
}

// ---- Reading and writing forks ----

// The fork of a read or write and the check of its count and buffer; on a
// failure *count (when given) is 0 and err holds the code.
static Fork* TransferFork(SmallInt refNum, LongInt* count, const void* buffer, OSErr& err) {
    Fork* f = ForkOf(refNum);
    err = noErr;
    if (!f) {
        if (count) *count = 0;
        err = rfNumErr;
    } else if (!count) {
        err = paramErr;
    } else if (*count < 0 || (*count > 0 && !buffer)) {
        *count = 0;
        err = paramErr;
    }
    return err == noErr ? f : nullptr;
}

OSErr FSRead(SmallInt refNum, LongInt* count, void* buffer) {
    OSErr err;
    Fork* f = TransferFork(refNum, count, buffer, err);
    if (!f) return err;
    const int64_t wanted = *count;
    int64_t got = 0;
    if (f->resource) {
        int64_t size = int64_t(f->bytes.size());
        got = std::clamp<int64_t>(size - f->mark, 0, wanted);
        if (got > 0) std::memcpy(buffer, f->bytes.data() + f->mark, std::size_t(got));
    } else {
        // Nothing of a block that does not match its seal is handed out.
        if (!CheckSealed(f->spec, *f->data, f->mark, wanted)) {
            *count = 0;
            return ioErr;
        }
        while (got < wanted) {
            ssize_t n = ::pread(f->data->ReadFd(), static_cast<char*>(buffer) + got, std::size_t(wanted - got),
                                off_t(f->mark + got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                *count = LongInt(got);
                f->mark += got;
                return ioErr;
            }
            if (n == 0) break;
            got += n;
        }
        platform::sys::gBytesRead.fetch_add(got, std::memory_order_relaxed);
        if (got > platform::sys::gLargestRead.load(std::memory_order_relaxed))
            platform::sys::gLargestRead.store(got, std::memory_order_relaxed);
    }
    f->mark += got;
    *count = LongInt(got);
    return got < wanted ? eofErr : noErr;
}

OSErr FSWrite(SmallInt refNum, LongInt* count, const void* buffer) {
    OSErr err;
    Fork* f = TransferFork(refNum, count, buffer, err);
    if (!f) return err;
    if (!f->canWrite) {
        *count = 0;
        return wrPermErr;
    }
    const int64_t wanted = *count;
    if (f->mark + wanted > INT32_MAX) {
        *count = 0;
        return dskFulErr;
    }
    if (f->resource) {
        if (std::size_t(f->mark + wanted) > f->bytes.size()) f->bytes.resize(std::size_t(f->mark + wanted));
        if (wanted > 0) std::memcpy(f->bytes.data() + f->mark, buffer, std::size_t(wanted));
        if (wanted > 0) f->dirty = true;
        f->mark += wanted;
        return noErr;
    }
    if (wanted == 0) return noErr;
    // The data fork's copy; after a failed write the copy is spoilt and every
    // later write fails with the same code until the close throws it away.
    DataFile& d = *f->data;
    if (std::string path; WritesInPlace(*f, path)) {
        d.failed = WriteInPlace(*f, path, buffer, wanted, f->mark, false);
    } else if (d.failed == noErr) {
        d.failed = StartScratch(*f, INT64_MAX);
    }
    if (d.failed == noErr && d.scratchFd >= 0) {
        if (!Step() || !PutAll(d.scratchFd, buffer, std::size_t(wanted), f->mark)) d.failed = WriteErr(errno);
    }
    if (d.failed != noErr) {
        *count = 0;
        return d.failed;
    }
    f->wrote = true;
    f->mark += wanted;
    return noErr;
}

OSErr GetFPos(SmallInt refNum, LongInt* filePos) {
    Fork* f = ForkOf(refNum);
    if (!f) return rfNumErr;
    if (!filePos) return paramErr;
    *filePos = LongInt(f->mark);
    return noErr;
}

OSErr SetFPos(SmallInt refNum, SmallInt posMode, LongInt posOff) {
    Fork* f = ForkOf(refNum);
    if (!f) return rfNumErr;
    // The length is looked at only when the position depends on it or may
    // lie beyond it (the start never does).
    int64_t pos, eof = -1;
    switch (posMode) {
        case fsAtMark: return noErr;
        case fsFromStart: pos = posOff; break;
        case fsFromLEOF: pos = (eof = ForkLength(*f)) + posOff; break;
        case fsFromMark: pos = f->mark + posOff; break;
        default: return paramErr;
    }
    if (pos < 0) return posErr;
    if (pos > 0 && pos > (eof < 0 ? ForkLength(*f) : eof)) return eofErr;
    f->mark = pos;
    return noErr;
}

OSErr GetEOF(SmallInt refNum, LongInt* logEOF) {
    Fork* f = ForkOf(refNum);
    if (!f) return rfNumErr;
    if (!logEOF) return paramErr;
    *logEOF = LongInt(std::min<int64_t>(ForkLength(*f), INT32_MAX));
    return noErr;
}

OSErr SetEOF(SmallInt refNum, LongInt logEOF) {
    Fork* f = ForkOf(refNum);
    if (!f) return rfNumErr;
    if (!f->canWrite) return wrPermErr;
    if (logEOF < 0) return paramErr;
    if (f->resource) {
        f->bytes.resize(std::size_t(logEOF), 0);
        f->dirty = true;
    } else {
        // The copy keeps no more of the file than the new end.
        DataFile& d = *f->data;
        if (std::string path; WritesInPlace(*f, path)) {
            const int64_t length = ForkLength(*f);
            if (logEOF < length) d.failed = WriteInPlace(*f, path, nullptr, 0, logEOF, true);
            else if (logEOF > length) {
                const std::vector<char> zeros(std::size_t(logEOF - length), 0);
                d.failed = WriteInPlace(*f, path, zeros.data(), int64_t(zeros.size()), length, false);
            }
        } else if (d.failed == noErr) {
            d.failed = StartScratch(*f, logEOF);
        }
        if (d.failed == noErr && d.scratchFd >= 0) {
            if (!Step() || platform::sys::Truncate(d.scratchFd, off_t(logEOF)) != 0) d.failed = WriteErr(errno);
        }
        if (d.failed != noErr) return d.failed;
        f->wrote = true;
    }
    if (f->mark > logEOF) f->mark = logEOF;
    return noErr;
}

OSErr FlushFork(SmallInt refNum) {
    Fork* f = ForkOf(refNum);
    if (!f) return rfNumErr;
    if (f->resource) return WriteForkBack(*f);
    // The data fork's copy reaches the disk; it takes the file's place only
    // at the close, so that a file is never left half rewritten.
    DataFile& d = *f->data;
    if (!f->canWrite) return noErr;
    if (d.failed == noErr && d.scratchFd >= 0 && !platform::durable::Sync(d.scratchFd)) d.failed = WriteErr(errno);
    return d.failed != noErr ? d.failed : f->lost;
}

OSErr FSClose(SmallInt refNum) {
    Fork* f = ForkOf(refNum);
    if (!f) return rfNumErr;
    OSErr err = f->resource ? WriteForkBack(*f) : f->canWrite ? CommitScratch(*f) : OSErr(noErr);
    if (err == noErr) err = f->lost;  // another path's close threw away what this one wrote
    *f = Fork{};  // the last path of a data file closes it
    return err;
}

OSErr GetFileSpecOfRefNum(SmallInt refNum, FSSpec* spec) {
    Fork* f = ForkOf(refNum);
    if (!f) return rfNumErr;
    if (!spec) return paramErr;
    *spec = f->spec;
    return noErr;
}

// ---- Catalog ----

OSErr GetCatInfo(SmallInt vRefNum, LongInt dirID, SmallInt index, const Str255& name, CatInfo* info) {
    if (!info) return paramErr;
    if (!IsVolume(vRefNum)) return nsvErr;
    const LongInt dir = dirID == 0 ? fsRtDirID : dirID;
    if (index < 0 || (index == 0 && name.empty())) {
        FSSpec spec;
        OSErr err = SpecOfFolder(dir, &spec);
        if (err != noErr) return err;
        Target t;
        if ((err = Resolve(&spec, t)) != noErr) return err;
        if (!t.exists || !t.isDir) return dirNFErr;
        FillCatInfo(t, spec.parID, info);
        return noErr;
    }
    if (index == 0) {
        FSSpec spec;
        OSErr err = FSMakeFSSpec(vRefNum, dirID, name, &spec);
        if (err != noErr) return err;
        Target t;
        if ((err = Resolve(&spec, t)) != noErr) return err;
        if (!t.exists) return fnfErr;
        FillCatInfo(t, spec.parID, info);
        return noErr;
    }
    std::string dirPath = platform::PathOfDirID(dir);
    if (dirPath.empty()) return dirNFErr;
    OSErr err;
    const auto* entries = ListFolder(dirPath, err);
    if (!entries) return err;
    if (std::size_t(index) > entries->size()) return fnfErr;
    const auto entry = (*entries)[std::size_t(index) - 1];  // a copy: filling may list other folders
    Target t;
    t.dirPath = dirPath;
    t.diskName = entry.first;
    t.name = entry.second;
    t.path = Join(dirPath, entry.first);
    const AtPath at = AtPathOf(dirPath, entry.first);
    if (platform::sys::FStatAt(at.dirFd, at.path.c_str(), &t.st, 0) != 0) return fnfErr;
    t.exists = true;
    t.isDir = S_ISDIR(t.st.st_mode);
    t.isFile = S_ISREG(t.st.st_mode);
    FillCatInfo(t, dir, info);
    return noErr;
}

OSErr GetVolumeName(SmallInt vRefNum, Str255& name) {
    if (!IsVolume(vRefNum)) return nsvErr;
    name = Str255(kVolumeName);
    return noErr;
}

// ---- The layer's own calls ----

namespace platform {

OSErr FileNamesIn(LongInt dirID, std::vector<Str255>& names) {
    names.clear();
    const std::string dirPath = PathOfDirID(dirID == 0 ? fsRtDirID : dirID);
    if (dirPath.empty()) return dirNFErr;
    OSErr err = noErr;
    Listing* l = ListingOf(dirPath, err);
    if (!l) return err;
    MergeChangedNames(*l);
    names.reserve(l->entries.size());
    for (const Entry& e : l->entries) {
        bool isDir = false;
        if (const auto kind = l->folderAtListing.find(e.first); kind != l->folderAtListing.end()) {
            isDir = kind->second;
        } else {
            // Added by the program since the listing: looked at as the index does.
            struct stat st;
            if (platform::sys::Stat(Join(dirPath, e.first).c_str(), &st) != 0) continue;
            isDir = S_ISDIR(st.st_mode);
        }
        if (!isDir) names.emplace_back(e.second);
    }
    return noErr;
}

OSErr NamesBeginningWith(LongInt dirID, const Str255& prefix, std::vector<Str255>& names) {
    names.clear();
    const std::string dirPath = PathOfDirID(dirID);
    if (dirPath.empty()) return dirNFErr;
    OSErr err = noErr;
    const Listing* l = ListingOf(dirPath, err);
    if (!l) return err;
    // The listing's order compares names character by character ignoring
    // case, so the names that begin with the prefix stand together, from
    // where the prefix itself would stand; so do the names changed since the
    // entries were last merged, which are kept in the same order.
    const auto begins = [&](const Entry& e) {
        const Str255 name(e.second);
        return name.size() >= prefix.size() &&
               RelString(Str255::fromBytes(name.bytes().substr(0, prefix.size())), prefix, false, true) == 0;
    };
    const Entry probe(std::string(), Str63::fromBytes(prefix.bytes().substr(0, 63)));
    std::vector<Entry> found;
    for (auto it = std::lower_bound(l->entries.begin(), l->entries.end(), probe, EntryBefore);
         it != l->entries.end() && begins(*it); ++it) {
        const auto changed = l->changed.find(*it);
        if (changed == l->changed.end() || changed->second) found.push_back(*it);
    }
    for (auto it = l->changed.lower_bound(probe); it != l->changed.end() && begins(it->first); ++it)
        if (it->second && !std::binary_search(l->entries.begin(), l->entries.end(), it->first, EntryBefore))
            found.push_back(it->first);
    std::sort(found.begin(), found.end(), EntryBefore);
    for (const Entry& e : found) names.push_back(Str255(e.second));
    return noErr;
}

std::string PathOfDirID(LongInt dirID) {
    State& s = S();
    if (dirID == fsRtDirID) return s.root;
    if (dirID <= fsRtDirID) return {};
    auto path = s.pathOfId.find(dirID);
    auto key = s.keyOfId.find(dirID);
    if (path != s.pathOfId.end() && key != s.keyOfId.end()) {
        RunLookups& run = Run();
        if (run.depth > 0 && run.folders.contains(dirID)) return path->second;  // checked once in this run
        if (IsFolderWithKey(path->second, key->second)) {
            if (run.depth > 0) run.folders.insert(dirID);
            return path->second;
        }
    }
    // The folder moved behind our back, or the id is from an earlier run.
    if (key != s.keyOfId.end()) {
        s.idOfKey.erase(key->second);
        s.keyOfId.erase(key);
    }
    s.pathOfId.erase(dirID);
    return SearchFolder(dirID);
}

LongInt DirIDOfPath(const std::string& linuxPath) {
    State& s = S();
    if (linuxPath.empty() || linuxPath[0] != '/') return 0;
    std::string path = std::filesystem::path(linuxPath).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path == s.root) return fsRtDirID;
    const std::string prefix = s.root == "/" ? "/" : s.root + "/";
    if (path.compare(0, prefix.size(), prefix) != 0) return 0;
    struct stat st;
    if (platform::sys::Stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
    return IdOfFolder(path, st);
}

std::string PathOfSpec(const FSSpec& spec) {
    Target t;
    return Resolve(&spec, t) == noErr ? t.path : std::string();
}

bool IsSymbolicLink(const FSSpec& spec) {
    Target t;
    if (Resolve(&spec, t) != noErr || t.isRoot || !t.exists) return false;
    struct stat st;
    return platform::sys::LStat(t.path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string CompanionPathOfSpec(const FSSpec& spec) {
    Target t;
    if (Resolve(&spec, t) != noErr || t.isRoot) return {};
    return CompanionPath(t.dirPath, t.diskName);
}

std::pair<std::string, std::string> PathsOfSpec(const FSSpec& spec) {
    Target t;
    if (Resolve(&spec, t) != noErr) return {};
    return {t.path, t.isRoot ? std::string() : CompanionPath(t.dirPath, t.diskName)};
}

bool StatCompanionOfName(LongInt dirID, const Str255& name, struct stat* st) {
    if (CheckName(name.bytes()) != noErr || name.bytes().find(':') != std::string_view::npos) return false;
    const std::string dirPath = PathOfDirID(dirID == 0 ? fsRtDirID : dirID);
    if (dirPath.empty()) return false;
    const AtPath at = AtPathOf(dirPath, "._" + DiskName(name.bytes()));
    return platform::sys::FStatAt(at.dirFd, at.path.c_str(), st, 0) == 0;
}

std::string DiskNameOf(const Str255& name) { return DiskName(name.bytes()); }

bool IsGoodFileName(const Str255& name) { return CheckName(name.bytes()) == noErr; }

OSErr ReadResourceFork(const FSSpec& spec, std::vector<uint8_t>& bytes) {
    bytes.clear();
    Target t;
    OSErr err = Resolve(&spec, t);
    if (err != noErr) return err;
    if (!t.exists || !t.isFile) return fnfErr;
    for (const Fork& f : S().forks) {
        if (f.used && f.resource && f.dirty && f.file == KeyOf(t.st)) {
            bytes = f.bytes;  // written but not yet flushed
            return noErr;
        }
    }
    NoteForkRead(t.path, true);
    ad::Companion c;
    if ((err = ReadCompanionOf(t, c)) != noErr) return err;
    if (!ResourcesMatchSeal(t.path, c)) return ioErr;  // (nothing of them is read)
    bytes = std::move(c.resourceFork);
    return noErr;
}

OSErr WriteResourceFork(const FSSpec& spec, const std::vector<uint8_t>& bytes) {
    Target t;
    OSErr err = ResolveToWrite(&spec, t);
    if (err != noErr) return err;
    if (!t.exists || !t.isFile) return fnfErr;
    for (const Fork& f : S().forks) {
        if (f.used && f.resource && f.canWrite && f.file == KeyOf(t.st)) return opWrErr;
    }
    ad::Companion c;
    if ((err = ReadCompanionOf(t, c)) != noErr) return err;
    c.resourceFork = bytes;
    SealResources(c);
    if (!c.hasDates) {
        c.hasDates = true;
        c.createDate = ad::FromMacSeconds(MacSecondsOfUnix(t.st.st_mtim.tv_sec));
        c.accessDate = c.createDate;
    }
    c.modifyDate = ad::FromMacSeconds(Now());
    SameNamesChange change(t.dirPath);
    if ((err = ad::WriteCompanion(CompanionPath(t.dirPath, t.diskName), c)) != noErr) return err;
    TouchPath(t.path);
    return noErr;
}

namespace {

// The stamp of a fork of spec: false when the file is not there, or the
// fork is open in a way that may hold bytes not yet in its file (a resource
// fork open at all, a data fork open for writing).
bool StampOfFork(const FSSpec& spec, bool resource, ForkStamp& stamp) {
    stamp = ForkStamp{};
    Target t;
    if (Resolve(&spec, t) != noErr || !t.exists || !t.isFile) return false;
    for (const Fork& f : S().forks) {
        if (f.used && f.resource == resource && (resource || f.canWrite) && f.file == KeyOf(t.st)) return false;
    }
    // (A look-up of a run of them may be remembered: the stamp is taken now.)
    struct stat st;
    const AtPath at = AtPathOf(t.dirPath, resource ? "._" + t.diskName : t.diskName);
    if (platform::sys::FStatAt(at.dirFd, at.path.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return false;
    stamp = StampOfStatus(st);
    return true;
}

}  // namespace

bool StampResourceFork(const FSSpec& spec, ForkStamp& stamp) { return StampOfFork(spec, true, stamp); }

bool StampDataFork(const FSSpec& spec, ForkStamp& stamp) { return StampOfFork(spec, false, stamp); }

ForkStamp StampOfStatus(const struct stat& st) {
    ForkStamp stamp;
    stamp.device = uint64_t(st.st_dev);
    stamp.inode = uint64_t(st.st_ino);
    stamp.size = uint64_t(st.st_size);
    stamp.modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changed = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

namespace {

// A file's companion opened for writing, its header and entry table read as
// far as the resource fork's header.
struct CompanionFork {
    int fd = -1;
    std::string path;  // the companion's
    uint64_t size = 0;
    std::vector<uint8_t> head;       // its first bytes (up to one sector)
    std::size_t forkDescriptor = 0;  // where the fork's entry descriptor lies in head
    std::size_t datesAt = 0;         // the dates entry's offset, 0 for none
    uint64_t forkOffset = 0;
    // The seals that lie after the fork (AppleDouble.h), in the order they
    // lie there: each is laid again after the fork with every change of it.
    struct SealAt {
        uint32_t id;
        std::size_t descriptor;  // in head
        uint64_t offset, length;
    };
    std::vector<SealAt> seals;
    bool sealedResources = false;  // the fork's own seal is among them
    std::vector<ad::Companion::Entry> laid;  // the seals as LaySealsAfter laid them again
    std::size_t finderAt = 0;                // the Finder info's offset, 0 for none in head
    CompanionFork() = default;
    CompanionFork(const CompanionFork&) = delete;
    CompanionFork& operator=(const CompanionFork&) = delete;
    ~CompanionFork() {
        if (fd >= 0) ::close(fd);
    }
};

// Opens the companion of the file named when its resource fork lies after
// every other entry but the seals, forkLength bytes long, begins with header
// and its own header lies in the companion's first sector (false otherwise,
// with err noErr when nothing but the arrangement stands in the way). An open
// fork (FSpOpenRF) is never written in place. Sealed resources are written
// in place only under a journaled change (their seal follows them there, and
// the journal puts both back together), and only with their seal after the
// fork (a companion of an earlier version is written whole, and so laid out
// anew).
bool OpenCompanionFork(const FSSpec& spec, std::size_t forkLength, const std::array<uint8_t, 16>& header,
                       CompanionFork& c, Target& t, OSErr& err) {
    err = ResolveToWrite(&spec, t);
    if (err != noErr) return false;
    if (!t.exists || !t.isFile) return err = fnfErr, false;
    for (const Fork& f : S().forks) {
        if (f.used && f.resource && f.file == KeyOf(t.st)) return false;  // an open fork: written whole
    }
    c.path = CompanionPath(t.dirPath, t.diskName);
    c.fd = platform::durable::OpenToWrite(c.path, O_RDWR);
    if (c.fd < 0) return false;
    struct stat st;
    if (::fstat(c.fd, &st) != 0) return false;
    c.size = uint64_t(st.st_size);
    // The companion's header and entry table, as far as the fork's header.
    constexpr std::size_t kSector = 512;
    std::vector<uint8_t>& head = c.head;
    head.resize(std::min<uint64_t>(c.size, kSector));
    if (::pread(c.fd, head.data(), head.size(), 0) != ssize_t(head.size())) return false;
    auto get32 = [&](std::size_t pos) {
        return (uint32_t(head[pos]) << 24) | (uint32_t(head[pos + 1]) << 16) | (uint32_t(head[pos + 2]) << 8) |
               uint32_t(head[pos + 3]);
    };
    if (head.size() < ad::kHeaderSize || get32(0) != ad::kMagic || get32(4) != ad::kVersion) return false;
    const std::size_t count = (std::size_t(head[24]) << 8) | head[25];
    if (ad::kHeaderSize + count * ad::kEntryDescriptorSize > head.size()) return false;
    struct Other {
        uint32_t id;
        uint64_t offset, length;
    };
    std::vector<Other> others;
    bool sealedType = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t d = ad::kHeaderSize + i * ad::kEntryDescriptorSize;
        const uint32_t id = get32(d);
        const uint64_t offset = get32(d + 4), length = get32(d + 8);
        if (id == ad::kFinderInfoEntry && offset + 4 <= head.size()) {
            sealedType = sealedType || seal::SealsResourcesOfType(get32(std::size_t(offset)));
            if (c.finderAt == 0 && offset + 32 <= head.size()) c.finderAt = std::size_t(offset);
        }
        if (id == ad::kSealEntry || id == ad::kResourceSealEntry) {
            c.seals.push_back({id, d, offset, length});
            c.sealedResources = c.sealedResources || id == ad::kResourceSealEntry;
        } else if (id == ad::kResourceForkEntry) {
            if (c.forkDescriptor != 0) return false;  // two forks: only the first counts
            c.forkDescriptor = d;
            c.forkOffset = offset;
            if (length != forkLength) return false;  // the fork as long as its map says
        } else {
            others.push_back({id, offset, length});
        }
    }
    if (c.forkDescriptor == 0 || c.forkOffset < ad::kHeaderSize + count * ad::kEntryDescriptorSize ||
        c.forkOffset + 16 > head.size())
        return false;
    for (const Other& o : others) {
        if (o.offset + o.length > c.forkOffset) return false;  // something lies after the fork's start
        if (o.id == ad::kFileDatesEntry && c.datesAt == 0 && o.length >= 16) c.datesAt = std::size_t(o.offset);
    }
    // The seals, one after another from the fork's end to the companion's.
    std::sort(c.seals.begin(), c.seals.end(),
              [](const CompanionFork::SealAt& a, const CompanionFork::SealAt& b) { return a.offset < b.offset; });
    uint64_t at = c.forkOffset + forkLength;
    for (const CompanionFork::SealAt& s : c.seals) {
        if (s.offset != at) return false;
        at += s.length;
    }
    if (at != c.size) return false;
    if (!c.seals.empty() || (sealedType && seal::Enabled())) {
        // (Seals off, a seal is kept as it stands: written whole.)
        if (!seal::Enabled() || !platform::FileSnapshot::JournalCovers(c.path)) return false;
        if (sealedType && !c.sealedResources) return false;  // sealed when written whole
    }
    return std::equal(header.begin(), header.end(), head.begin() + std::ptrdiff_t(c.forkOffset));
}

// The seals after the fork of c laid again after it as the fork becomes
// newLength bytes long: the fork's own seal made anew by reseal (from the
// seal of the fork as it stands), the others as they are; their descriptors
// in c.head changed to match. region: their bytes, to be written at the
// fork's new end; was: their bytes as they stand. False when a seal cannot
// be read or the fork's does not match the bytes it is resealed from (the
// fork is then written whole, and its readers name what does not match).
bool LaySealsAfter(CompanionFork& c, uint64_t forkLength, uint64_t newLength,
                   const std::function<bool(const seal::Entry&, seal::Seal&)>& reseal, std::vector<uint8_t>& region,
                   std::vector<uint8_t>& was) {
    region.clear();
    was.resize(std::size_t(c.size - (c.forkOffset + forkLength)));
    if (!was.empty() && ::pread(c.fd, was.data(), was.size(), off_t(c.forkOffset + forkLength)) != ssize_t(was.size()))
        return false;
    auto put32 = [&](std::size_t pos, uint32_t v) {
        for (int i = 0; i < 4; ++i) c.head[pos + std::size_t(i)] = uint8_t(v >> (24 - 8 * i));
    };
    for (const CompanionFork::SealAt& s : c.seals) {
        const auto from = was.begin() + std::ptrdiff_t(s.offset - (c.forkOffset + forkLength));
        std::vector<uint8_t> bytes(from, from + std::ptrdiff_t(s.length));
        if (s.id == ad::kResourceSealEntry) {
            seal::Entry e;
            if (!seal::Parse(bytes, e) || !seal::LengthMatches(e, forkLength)) return false;
            seal::Entry now;
            now.current = e.current.length == forkLength ? e.current : *e.previous;
            if (!reseal(e, now.current)) return false;
            bytes = seal::Serialize(now);
        }
        put32(s.descriptor + 4, uint32_t(c.forkOffset + newLength + region.size()));
        put32(s.descriptor + 8, uint32_t(bytes.size()));
        region.insert(region.end(), bytes.begin(), bytes.end());
        c.laid.push_back({s.id, std::move(bytes)});
    }
    return true;
}

// What the companion of c holds of the seals once they are laid again is
// known without reading it once more (the file's modification date, just
// set, read again): the next open of the data fork finds its seal.
void KnowSealsLaid(Target& t, const CompanionFork& c) {
    if (c.laid.empty() || c.finderAt == 0 || platform::sys::LStat(t.path.c_str(), &t.st) != 0) return;
    ad::Companion info;
    std::copy(c.head.begin() + std::ptrdiff_t(c.finderAt), c.head.begin() + std::ptrdiff_t(c.finderAt + 32),
              info.finderInfo.begin());
    info.otherEntries = c.laid;
    NoteSealRead(t, info);
}

// A reader of the fork's blocks as they become (Seal::Rewrite): each block
// read from the companion is first checked against the seal it stands
// under, then changed by change (which lays the new bytes over it).
seal::Seal::BlockReader ForkBlocks(const CompanionFork& c, uint64_t forkLength, const seal::Entry& old,
                                   std::function<void(uint64_t at, std::vector<uint8_t>& block)> change) {
    return [&c, forkLength, &old, change = std::move(change)](uint64_t offset, std::size_t size,
                                                              std::vector<uint8_t>& out) {
        if (offset % seal::kBlockSize != 0 || offset + size > forkLength) return false;
        out.resize(size);
        if (::pread(c.fd, out.data(), size, off_t(c.forkOffset + offset)) != ssize_t(size)) return false;
        if (!seal::BlockMatches(old, forkLength, offset / seal::kBlockSize, out.data(), size)) return false;
        change(offset, out);
        return true;
    };
}

// The first and the last byte (past it) where the head now differs from
// before: the one write that changes it.
std::pair<std::size_t, std::size_t> Changed(const std::vector<uint8_t>& head, const std::vector<uint8_t>& before) {
    const std::size_t first = std::size_t(std::mismatch(head.begin(), head.end(), before.begin()).first - head.begin());
    if (first == head.size()) return {first, first};
    const std::size_t last =
        head.size() - std::size_t(std::mismatch(head.rbegin(), head.rend(), before.rbegin()).first - head.rbegin());
    return {first, last};
}

}  // namespace

OSErr GrowResourceFork(const FSSpec& spec, std::size_t forkLength, const std::array<uint8_t, 16>& oldHeader,
                       const std::vector<uint8_t>& tail, const std::array<uint8_t, 16>& header, bool& grown) {
    grown = false;
    Target t;
    CompanionFork c;
    OSErr err = noErr;
    if (!OpenCompanionFork(spec, forkLength, oldHeader, c, t, err) || tail.empty()) return err;
    const int fd = c.fd;
    const std::string& path = c.path;
    const uint64_t size = c.size;
    std::vector<uint8_t>& head = c.head;
    const std::size_t forkDescriptor = c.forkDescriptor, datesAt = c.datesAt;
    const uint64_t forkOffset = c.forkOffset;
    auto put32 = [&](std::size_t pos, uint32_t v) {
        for (int i = 0; i < 4; ++i) head[pos + std::size_t(i)] = uint8_t(v >> (24 - 8 * i));
    };
    // The entry's length, the modification date and the fork's header change
    // in one write inside one sector, so the companion holds the old fork or
    // the new one at every moment.
    const uint64_t newLength = uint64_t(forkLength) + tail.size();
    if (forkOffset + newLength > ad::kMostCompanionBytes) return noErr;  // (then written whole, or refused)
    const std::vector<uint8_t> before = head;
    // Seals after the fork move to its new end, the fork's own with its
    // header's block and the added bytes sealed (only they are checksummed).
    std::vector<uint8_t> seals, sealsWere;
    if (!c.seals.empty()) {
        const auto reseal = [&](const seal::Entry& old, seal::Seal& s) {
            const auto newHeader = [&](uint64_t at, std::vector<uint8_t>& block) {
                for (std::size_t i = 0; i < header.size(); ++i)
                    if (i >= at && i - at < block.size()) block[i - at] = header[i];
            };
            if (!s.Rewrite(0, header.size(), forkLength, ForkBlocks(c, forkLength, old, newHeader))) return false;
            s.Append(tail.data(), tail.size());
            return true;
        };
        if (!LaySealsAfter(c, forkLength, newLength, reseal, seals, sealsWere)) return noErr;
    }
    put32(forkDescriptor + 8, uint32_t(newLength));
    if (datesAt != 0 && datesAt + 8 <= head.size()) put32(datesAt + 4, uint32_t(ad::FromMacSeconds(Now())));
    std::copy(header.begin(), header.end(), head.begin() + std::ptrdiff_t(forkOffset));
    const std::pair<std::size_t, std::size_t> changed = Changed(head, before);
    const std::size_t first = changed.first, last = changed.second;

    grown = true;
    namespace durable = platform::durable;
    const uint64_t end = forkOffset + forkLength;  // where the tail goes (the seals' place until now)
    auto failed = [&](int e) {
        // Nothing points at the appended bytes yet: they go again, and the
        // seals stand where they stood.
        if (!sealsWere.empty()) PutAll(fd, sealsWere.data(), sealsWere.size(), int64_t(end));
        if (platform::sys::Truncate(fd, off_t(size)) == 0) durable::Sync(fd);
        return WriteErr(e);
    };
    if (!platform::FileSnapshot::NoteAppendComing(path)) return WriteErr(errno);
    // Under a journaled change the undo of both writes is on disk before
    // either: their order needs no flush, and the change's commit flushes
    // the companion. (Seals after the fork, only under one, are overwritten
    // by the added bytes: their undo is kept with the head's, in one record.)
    const bool journaled = platform::FileSnapshot::JournalCovers(path);
    if (!sealsWere.empty() &&
        !platform::FileSnapshot::NoteRangesComing(path, {{first, last - first}, {end, sealsWere.size()}}, size))
        return WriteErr(errno);
    std::vector<uint8_t> added = tail;
    added.insert(added.end(), seals.begin(), seals.end());
    if (!Step() || !PutAll(fd, added.data(), added.size(), int64_t(end)) || (!journaled && !durable::Sync(fd)))
        return failed(errno);
    const uint64_t newSize = end + added.size();
    if (sealsWere.empty() && !platform::FileSnapshot::NoteRangeComing(path, first, last - first, newSize))
        return failed(errno);
    if (!Step() || !PutAll(fd, head.data() + first, last - first, int64_t(first))) {
        const int e = errno;
        PutAll(fd, before.data() + first, last - first, int64_t(first));
        return failed(e);
    }
    if (journaled)
        platform::FileSnapshot::NoteWrittenInPlace(path);
    else if (!durable::Sync(fd))
        return WriteErr(errno);  // the new fork stands, perhaps not yet on disk
    TouchPath(t.path);
    KnowSealsLaid(t, c);
    return noErr;
}

OSErr OverwriteResourceFork(const FSSpec& spec, std::size_t forkLength, const std::array<uint8_t, 16>& header,
                            std::size_t offset, const std::vector<uint8_t>& bytes, bool& written) {
    written = false;
    Target t;
    CompanionFork c;
    OSErr err = noErr;
    if (bytes.empty() || offset < 16 || offset + bytes.size() > forkLength ||
        !OpenCompanionFork(spec, forkLength, header, c, t, err))
        return err;
    // One write inside one sector: the companion holds the old bytes or the
    // new ones. Under a journaled change that remembers the companion the
    // bytes may span sectors: the undo of their range is on disk before the
    // write, so a torn write is put back by the journal.
    constexpr uint64_t kSector = 512;
    const uint64_t at = c.forkOffset + offset;
    const bool journaled = platform::FileSnapshot::JournalCovers(c.path);
    if (!journaled && at / kSector != (at + bytes.size() - 1) / kSector) return noErr;
    // Seals after the fork (only under a journaled change): the fork's own
    // is made anew for the blocks the bytes touch, and laid again in place
    // with the others.
    std::vector<uint8_t> seals, sealsWere;
    const std::vector<uint8_t> before = c.head;
    if (!c.seals.empty()) {
        const auto reseal = [&](const seal::Entry& old, seal::Seal& s) {
            const auto newBytes = [&](uint64_t blockAt, std::vector<uint8_t>& block) {
                for (std::size_t i = 0; i < block.size(); ++i) {
                    const uint64_t pos = blockAt + i;
                    if (pos >= offset && pos - offset < bytes.size()) block[i] = bytes[std::size_t(pos - offset)];
                }
            };
            return s.Rewrite(offset, bytes.size(), forkLength, ForkBlocks(c, forkLength, old, newBytes));
        };
        if (!LaySealsAfter(c, forkLength, forkLength, reseal, seals, sealsWere)) return noErr;
    }
    const std::pair<std::size_t, std::size_t> changed = Changed(c.head, before);
    const std::size_t first = changed.first, last = changed.second;
    const uint64_t end = c.forkOffset + forkLength;
    written = true;
    std::vector<std::pair<uint64_t, uint64_t>> ranges = {{at, bytes.size()}};
    if (!sealsWere.empty()) ranges.emplace_back(end, sealsWere.size());
    if (last > first) ranges.emplace_back(first, last - first);
    if (ranges.size() == 1 ? !platform::FileSnapshot::NoteRangeComing(c.path, at, bytes.size(), c.size)
                           : !platform::FileSnapshot::NoteAppendComing(c.path) ||
                                 !platform::FileSnapshot::NoteRangesComing(c.path, ranges, c.size))
        return WriteErr(errno);
    std::vector<uint8_t> was(bytes.size());
    if (::pread(c.fd, was.data(), was.size(), off_t(at)) != ssize_t(was.size())) return ioErr;
    const auto putBack = [&](int e) {
        PutAll(c.fd, was.data(), was.size(), int64_t(at));
        if (!sealsWere.empty()) {
            PutAll(c.fd, sealsWere.data(), sealsWere.size(), int64_t(end));
            platform::sys::Truncate(c.fd, off_t(c.size));
        }
        if (last > first) PutAll(c.fd, before.data() + first, last - first, int64_t(first));
        return WriteErr(e);
    };
    if (!Step() || !PutAll(c.fd, bytes.data(), bytes.size(), int64_t(at))) return putBack(errno);
    if (!seals.empty()) {
        if (!PutAll(c.fd, seals.data(), seals.size(), int64_t(end)) ||
            (seals.size() < sealsWere.size() && platform::sys::Truncate(c.fd, off_t(end + seals.size())) != 0) ||
            (last > first && !PutAll(c.fd, c.head.data() + first, last - first, int64_t(first))))
            return putBack(errno);
    }
    // Under a journaled change the commit flushes the companion, with the
    // change's other files; its undo is on disk already.
    if (journaled)
        platform::FileSnapshot::NoteWrittenInPlace(c.path);
    else if (!platform::durable::Sync(c.fd))
        return WriteErr(errno);  // the new bytes stand, perhaps not yet on disk
    TouchPath(t.path);
    KnowSealsLaid(t, c);
    return noErr;
}

namespace {
// The seal of a file with size bytes added at its end, put into its companion
// before they are added (with the seal of the file as it stands): only they
// are checksummed. A file whose seal its bytes do not match keeps it (its
// readers name it); one of the books without a seal is sealed whole.
OSErr SealAppend(const Target& t, const void* bytes, std::size_t size) {
    if (!seal::Enabled()) return noErr;
    const std::shared_ptr<DataFile> open = OpenDataFile(KeyOf(t.st));
    if (open) open->checked.clear();
    if (Waiting().count(t.path) || platform::FileSnapshot::JournalCovers(t.path)) {
        // Under a journaled change the seal waits for the commit.
        if (WaitingSeal* w = WaitFor(t, uint64_t(t.st.st_size)); w && !w->whole) w->entry.current.Append(bytes, size);
        return noErr;
    }
    bool sealed = false, damaged = false;
    const std::optional<seal::Entry> now = StoredSeal(t, sealed, damaged);
    if (!sealed || damaged) return noErr;
    seal::Entry e;
    if (now) {
        if (now->current.length != uint64_t(t.st.st_size)) return noErr;
        e.current = now->current;
        e.previous = now->current;
    } else if (!SealOfPath(t.path, e.current)) {
        return ioErr;
    }
    e.current.Append(bytes, size);
    if (const OSErr err = WriteSeal(t, e); err != noErr) return err;
    ForgetSealOf(t.path);
    return noErr;
}
}  // namespace

OSErr AppendToDataFork(const FSSpec& spec, const void* bytes, std::size_t size, bool flush) {
    Target t;
    OSErr err = ResolveToWrite(&spec, t);
    if (err != noErr) return err;
    if (!t.exists || !t.isFile) return fnfErr;
    if (size == 0) return noErr;
    if (const auto open = OpenDataFile(KeyOf(t.st)); open && (open->scratchFd >= 0 || open->failed != noErr)) {
        // A path is rewriting the file: the bytes go onto the end of its copy.
        if (open->failed != noErr) return open->failed;
        struct stat st;
        if (::fstat(open->scratchFd, &st) != 0) return ioErr;
        if (!PutAll(open->scratchFd, bytes, size, st.st_size)) return WriteErr(errno);
        return !flush || platform::durable::Sync(open->scratchFd) ? OSErr(noErr) : WriteErr(errno);
    }
    if (!platform::FileSnapshot::NoteAppendComing(t.path)) return WriteErr(errno);
    if ((err = SealAppend(t, bytes, size)) != noErr) return err;
    if (!Step()) return WriteErr(errno);  // the append is one disk step of the test hook
    // Never through a symbolic link at the file's place.
    const int fd = platform::durable::OpenToWrite(t.path, O_WRONLY | O_APPEND);
    if (fd < 0) return errno == EACCES ? OSErr(permErr) : ErrnoToErr(errno);
    platform::durable::KeepOwnersAlone(CompanionPath(t.dirPath, t.diskName));  // (the data fork: OpenToWrite)
    bool ok = !platform::NoRoomToWrite(fd, ::lseek(fd, 0, SEEK_END), size);
    const char* p = static_cast<const char*>(bytes);
    platform::sys::NoteWrite();
    for (std::size_t done = 0; ok && done < size;) {
        const ssize_t n = ::write(fd, p + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            ok = false;
            break;
        }
        done += std::size_t(n);
    }
    platform::sys::NoteWrite();
    if (ok) TouchFd(fd);
    // (Under a journaled change its commit flushes the file: the undo is on disk.)
    if (ok && flush && !platform::FileSnapshot::JournalCovers(t.path)) ok = platform::durable::Sync(fd);
    const int e = errno;
    ::close(fd);
    return ok ? OSErr(noErr) : WriteErr(e);
}

OSErr RenameOver(const FSSpec& spec, const Str255& newName) {
    Target t;
    OSErr err = ResolveToWrite(&spec, t);
    if (err != noErr) return err;
    if (!t.exists || !t.isFile) return fnfErr;
    if (CheckName(newName.bytes()) != noErr) return bdNamErr;
    Target other;
    LookUp(t.dirPath, newName.bytes(), other);
    if (other.exists && KeyOf(other.st) == KeyOf(t.st)) return noErr;
    if (other.exists && !other.isFile) return dupFNErr;
    if (FileIsOpen(KeyOf(t.st)) || (other.exists && FileIsOpen(KeyOf(other.st)))) return fBsyErr;
    const std::string newDisk = other.exists ? other.diskName : DiskName(newName.bytes());
    for (const std::string& path : {t.path, CompanionPath(t.dirPath, t.diskName), Join(t.dirPath, newDisk),
                                    CompanionPath(t.dirPath, newDisk)})
        if (!platform::FileSnapshot::NoteChangeComing(path)) return WriteErr(errno);
    namespace durable = platform::durable;
    // Both names change in the folder opened once, and it is flushed.
    const ChangeFolder folder(t.dirPath, "file rename");
    if (folder.fd < 0 || !durable::RenameAt(folder.fd, t.diskName, newDisk)) {
        ForgetListingOf(t.dirPath);
        return WriteErr(errno);
    }
    struct stat lst;
    if (platform::sys::FStatAt(folder.fd, ("._" + t.diskName).c_str(), &lst, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!durable::RenameAt(folder.fd, "._" + t.diskName, "._" + newDisk)) err = WriteErr(errno);
    } else {
        durable::RemoveAt(folder.fd, "._" + newDisk);  // the old file's: it has none now
    }
    ForgetListingOf(t.dirPath);
    if (err != noErr) return err;
    return durable::Sync(folder.fd) ? OSErr(noErr) : WriteErr(errno);
}

OSErr KeepFolderPrivate(LongInt dirID) {
    const std::string path = PathOfDirID(dirID == 0 ? fsRtDirID : dirID);
    if (path.empty()) return dirNFErr;
    if (!platform::LinkAboveWritesIn(path).empty()) return permErr;
    struct stat st;
    if (platform::sys::Stat(path.c_str(), &st) != 0) return ErrnoToErr(errno);
    if ((st.st_mode & 07777) == platform::durable::kFolderMode) return noErr;
    return ::chmod(path.c_str(), platform::durable::kFolderMode) == 0 ? OSErr(noErr) : ErrnoToErr(errno);
}

int StatInRun(const std::string& path, struct stat& st) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == path.size() || Run().depth == 0)
        return platform::sys::Stat(path.c_str(), &st);
    const AtPath at = AtPathOf(path.substr(0, slash), path.substr(slash + 1));
    return platform::sys::FStatAt(at.dirFd, at.path.c_str(), &st, 0);
}

LookupsOfOneRun::LookupsOfOneRun() { ++Run().depth; }

LookupsOfOneRun::~LookupsOfOneRun() {
    if (--Run().depth == 0) ForgetRunLookups();
}

void ResetFilesForTesting() {
    Waiting().clear();
    seal::ForgetKnownSeals();
    UnsealedFound().clear();
    seal::ForgetDamage();
    seal::ForgetDamagedFilesFound();
    ForgetRunLookups();
    State& s = Raw();
    if (s.ready) {
        for (std::size_t i = 0; i < kMaxOpenForks; ++i) {
            if (s.forks[i].used) FSClose(SmallInt(i + 1));
        }
    }
    Initialise(s);
}

}  // namespace platform

namespace platform::seal {

namespace {
bool Inside(const std::string& path, const std::string& folder) {
    std::string prefix = folder;
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    prefix += '/';
    return path.compare(0, prefix.size(), prefix) == 0;
}
}  // namespace

namespace {
bool gWritingAtCommit = false;
}  // namespace

bool WritingSealsAtCommit() { return gWritingAtCommit; }

bool WriteWaitingSeals(const std::string& folder, journal::Journal* committing) {
    auto& waiting = Waiting();
    if (waiting.empty()) return true;
    struct AtCommit {
        AtCommit() { gWritingAtCommit = true; }
        ~AtCommit() { gWritingAtCommit = false; }
    } atCommit;
    for (auto it = waiting.begin(); it != waiting.end();) {
        if (!Inside(it->first, folder) && !(committing && committing->names(it->first))) {
            ++it;
            continue;
        }
        WaitingSeal& w = it->second;
        struct stat st;
        if (platform::sys::LStat(w.t.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            it = waiting.erase(it);  // (the change removed the file)
            continue;
        }
        if ((w.whole || w.entry.current.length != uint64_t(st.st_size)) && !SealOfPath(w.t.path, w.entry.current))
            return false;
        // A companion that another program made unreadable since the change
        // wrote the file takes no seal: the damage stays, for its readers to
        // name, and the rest of the change commits (a check that writes
        // nothing to that file is not held up by it).
        bool unreadable = false;
        if (const OSErr err = WriteSeal(w.t, w.entry, false, committing, &unreadable); err != noErr && !unreadable) {
            errno = err == dskFulErr ? ENOSPC : EIO;  // (what the commit's caller tells)
            return false;
        }
        const std::string path = it->first;
        it = waiting.erase(it);
        ForgetSealOf(path);
    }
    return true;
}

std::optional<std::string> CompanionRewrittenAtCommit(const std::string& path) {
    if (!Enabled()) return std::nullopt;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    std::string companion = CompanionPath(path.substr(0, slash), path.substr(slash + 1));
    const std::lock_guard<std::mutex> lock(gKnownSealsMutex);
    const auto it = KnownSeals().find(companion);
    if (it == KnownSeals().end() || !(it->second.entry || it->second.damaged || SealsType(it->second.type)))
        return std::nullopt;
    return companion;
}

void DropWaitingSeals(const std::string& folder, const journal::Journal* ending) {
    auto& waiting = Waiting();
    for (auto it = waiting.begin(); it != waiting.end();) {
        if (!Inside(it->first, folder) && !(ending && ending->names(it->first))) {
            ++it;
            continue;
        }
        const std::string path = it->first;
        it = waiting.erase(it);
        ForgetSealOf(path);
    }
}

bool SealIfUnsealed(const FSSpec& spec) {
    if (!Enabled()) return false;
    Target t;
    if (Resolve(&spec, t) != noErr || !t.exists || !t.isFile || Waiting().count(t.path)) return false;
    // A file whose companion was read since its last change, and showed
    // both seals, is not read again.
    if (const std::optional<KnownSeal> k = KnownSealOf(t);
        k && (k->entry || k->damaged || !SealsType(k->type)) && (k->resourcesSealed || !SealsResourcesOfType(k->type)))
        return false;
    // One look at the companion (without the resources' bytes) tells both
    // seals: a start looks at every file of the books.
    ad::Companion info;
    uint64_t resourceLength = 0;
    if (ReadCompanionInfoOf(t, info, resourceLength) != noErr) return false;
    bool damaged = false, did = false;
    const OSType type = ad::GetFinderFields(info).type;
    if (!SealOf(info, damaged) && !damaged && SealsType(type)) {
        seal::Entry e;
        if (!SealOfPath(t.path, e.current) || WriteSeal(t, e) != noErr) return false;
        ForgetSealOf(t.path);
        did = true;
    }
    // The resources of an employee file, sealed as they stand.
    if (!SealsResourcesOfType(type) ||
        std::any_of(info.otherEntries.begin(), info.otherEntries.end(),
                    [](const ad::Companion::Entry& e) { return e.id == ad::kResourceSealEntry; }))
        return did;
    ad::Companion c;
    if (ReadCompanionOf(t, c) != noErr) return did;
    SealResources(c);
    const std::string companion = CompanionPath(t.dirPath, t.diskName);
    if (!platform::FileSnapshot::NoteChangeComing(companion)) return did;
    SameNamesChange change(t.dirPath);
    return WrittenCompanion(t, c, ad::WriteCompanion(companion, c)) == noErr || did;
}

void ForgetKnownSeal(const std::string& path) {
    const std::lock_guard<std::mutex> lock(gKnownSealsMutex);
    auto& known = KnownSeals();
    if (known.empty()) return;
    known.erase(path);
    // (A data fork's path: its companion's too.)
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && path.compare(slash + 1, 2, "._") != 0)
        known.erase(path.substr(0, slash + 1) + "._" + path.substr(slash + 1));
}

void ForgetKnownSeals() {
    const std::lock_guard<std::mutex> lock(gKnownSealsMutex);
    KnownSeals().clear();
}

std::vector<FSSpec> UnsealedFilesFound() {
    std::map<std::string, std::pair<std::string, Str63>> found;
    {
        const std::lock_guard<std::mutex> lock(gKnownSealsMutex);
        found = UnsealedFound();
    }
    std::vector<FSSpec> specs;
    for (const auto& [path, where] : found) {
        const LongInt folder = platform::DirIDOfPath(where.first);
        if (folder == 0) continue;
        FSSpec spec{};
        spec.vRefNum = kVolumeRefNum;
        spec.parID = folder;
        spec.name = where.second;
        specs.push_back(spec);
    }
    return specs;
}

std::vector<FSSpec> DamagedFilesFound() {
    std::vector<FSSpec> specs;
    for (const std::string& path : DamagedPathsFound()) {
        const std::size_t slash = path.rfind('/');
        Str63 name;
        if (slash == std::string::npos || !MacNameOfDisk(path.substr(slash + 1), name)) continue;
        const LongInt folder = platform::DirIDOfPath(path.substr(0, slash));
        if (folder == 0) continue;
        FSSpec spec{};
        spec.vRefNum = kVolumeRefNum;
        spec.parID = folder;
        spec.name = name;
        specs.push_back(spec);
    }
    return specs;
}

void ResealWholeAtCommit(const std::string& path) {
    ForgetKnownSeal(path);
    if (const auto w = Waiting().find(path); w != Waiting().end()) w->second.whole = true;
    ForgetSealOf(path);
}

}  // namespace platform::seal

namespace platform::test {
void WatchForkReads(std::function<void(const std::string& path, bool resource)> watcher) {
    ForkReadWatcher() = std::move(watcher);
}
}  // namespace platform::test
