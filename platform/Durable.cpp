#include "platform/Durable.h"
#include "platform/SysCalls.h"
#include "platform/DurableOpen.h"
#include "platform/DurableNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "platform/Snapshot.h"

namespace platform::durable {
namespace {

// Counts a disk step; true (errno EIO, or ENOSPC for a full disk) when the
// test hook fails it.
bool HookFails(bool writesBytes = true) {
    if (!DiskStepFails(writesBytes)) return false;
    errno = FailedStepErrno();
    return true;
}

// The folders waiting for their flush in the live batch, and how deep the
// batches nest.
struct Batch {
    int depth = 0;
    bool open = false;  // the outermost batch lives and has not finished
    std::vector<std::string> folders;
};
Batch& TheBatch() {
    static Batch batch;
    return batch;
}

// Notes a folder for the batch's end; false when no batch lives.
bool LeaveForBatch(const std::string& dirPath) {
    Batch& b = TheBatch();
    if (!b.open) return false;
    if (std::find(b.folders.begin(), b.folders.end(), dirPath) == b.folders.end()) b.folders.push_back(dirPath);
    return true;
}

bool FlushesReachTheDisk() {
    static const bool on = [] {
        const char* v = std::getenv("PAYROLL_DISK_FLUSH");
        return !(v && std::string(v) == "off");
    }();
    return on;
}

// The size bytes of fd from its start into out; false (errno set) when
// they cannot all be read.
bool ReadAt(int fd, std::size_t size, std::vector<char>& out) {
    out.assign(size, 0);
    for (std::size_t at = 0; at < size;) {
        const ssize_t n = ::pread(fd, out.data() + at, size - at, off_t(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;  // cut short meanwhile
            return false;
        }
        at += std::size_t(n);
    }
    return true;
}

// Writes bytes back at offset, past the test hook (undoing a failed write).
void PutBackBytes(int fd, const char* bytes, std::size_t size, std::uint64_t offset) {
    for (std::size_t at = 0; at < size;) {
        const ssize_t n = sys::PWrite(fd, bytes + at, size - at, off_t(offset + at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        at += std::size_t(n);
    }
}

// A file rewritten in place under a journal up to this size is journaled
// whole.
constexpr std::size_t kWholeUpTo = 4096;

// The runs (offset, length) where a file of bytes `old` differs from the
// `size` bytes at `now`: the bytes that change, those added past its end,
// and those cut off its end. Runs closer than a journal record's own cost
// are taken together.
std::vector<std::pair<std::uint64_t, std::uint64_t>> ChangedRuns(const std::vector<char>& old, const char* now,
                                                                  std::size_t size) {
    constexpr std::size_t kJoin = 64;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> runs;
    auto add = [&](std::size_t from, std::size_t to) {
        if (!runs.empty() && from <= runs.back().first + runs.back().second + kJoin)
            runs.back().second = to - runs.back().first;
        else
            runs.emplace_back(from, to - from);
    };
    const std::size_t common = std::min(old.size(), size);
    for (std::size_t i = 0; i < common;) {
        if (old[i] == now[i]) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < common && old[end] != now[end]) ++end;
        add(i, end);
        i = end;
    }
    if (old.size() != size) add(common, std::max(old.size(), size));
    return runs;
}

}  // namespace

namespace {
long gFlushesAsked = 0;
std::function<void(int)>& FlushObserver() {
    static std::function<void(int)> observer;
    return observer;
}
}  // namespace

void SetFlushObserverForTesting(std::function<void(int fd)> observer) { FlushObserver() = std::move(observer); }

int FlushToDisk(int fd) {
    ++gFlushesAsked;
    if (FlushObserver()) FlushObserver()(fd);
    return FlushesReachTheDisk() ? ::fsync(fd) : 0;
}

long FlushesAsked() { return gFlushesAsked; }

int MakeScratch(const std::string& dirPath, const std::string& name, std::string& scratchName) {
    const int dirFd = OpenFolderToChange(dirPath);
    if (dirFd < 0) return -1;
    const int fd = MakeScratchAt(dirFd, name, scratchName);
    const int e = errno;
    ::close(dirFd);
    errno = e;
    return fd;
}

bool WriteAll(int fd, const void* bytes, std::size_t size, long long offset) {
    if (HookFails() || NoRoomToWrite(fd, offset, size)) return false;
    const char* p = static_cast<const char*>(bytes);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = offset < 0 ? sys::Write(fd, p + done, size - done)
                                     : sys::PWrite(fd, p + done, size - done, off_t(offset + (long long)done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            NoteDiskFailure();
            return false;
        }
        if (n == 0) {
            NoteDiskFailure();
            errno = EIO;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

bool Sync(int fd) {
    if (HookFails(false)) return false;
    if (FlushToDisk(fd) == 0 || errno == EINVAL) return true;  // EINVAL: the file system keeps nothing to flush
    NoteDiskFailure();
    return false;
}

bool SyncFileSystem(int fd) {
    if (HookFails(false)) return false;
    ++gFlushesAsked;
    if (FlushObserver()) FlushObserver()(fd);
    if (!FlushesReachTheDisk() || ::syncfs(fd) == 0) return true;
    NoteDiskFailure();
    return false;
}

bool SyncFolder(const std::string& dirPath) {
    if (HookFails(false)) return false;
    const int fd = platform::sys::Open(dirPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = FlushToDisk(fd) == 0 || errno == EINVAL;
    if (!ok) NoteDiskFailure();
    const int e = errno;
    ::close(fd);
    errno = e;
    return ok;
}

bool SyncFolderAfterRename(int dirFd, const std::string& dirPath) {
    if (LeaveForBatch(dirPath)) return true;
    return Sync(dirFd);
}

FolderFlushBatch::FolderFlushBatch() : outermost_(TheBatch().depth++ == 0) {
    if (outermost_) TheBatch().open = true;
}

FolderFlushBatch::~FolderFlushBatch() {
    finish();
    --TheBatch().depth;
}

bool FolderFlushBatch::finish() {
    if (!outermost_ || done_) return true;
    done_ = true;
    Batch& b = TheBatch();
    b.open = false;  // renames from here on are flushed at once
    const std::vector<std::string> folders = std::move(b.folders);
    b.folders.clear();
    bool ok = true;
    for (const std::string& dir : folders)
        if (!SyncFolder(dir)) ok = false;
    return ok;
}

bool Rename(const std::string& dirPath, const std::string& from, const std::string& to) {
    if (HookFails(false)) return false;
    const int dirFd = OpenFolderToChange(dirPath);
    if (dirFd < 0) return false;
    const bool ok = ::renameat(dirFd, from.c_str(), dirFd, to.c_str()) == 0;
    const int e = errno;
    ::close(dirFd);
    errno = e;
    if (ok) return true;
    NoteDiskFailure();
    return false;
}

bool RenameAt(int dirFd, const std::string& from, const std::string& to) {
    if (HookFails(false)) return false;
    if (::renameat(dirFd, from.c_str(), dirFd, to.c_str()) == 0) return true;
    NoteDiskFailure();
    return false;
}

bool ReplaceFile(const std::string& path, const void* bytes, std::size_t size) {
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A file whose old bytes a journaled change holds on disk is rewritten in
    // place: the journal puts it back when the process stops halfway, and its
    // commit flushes it. Past a page, only the runs of bytes that differ are
    // written, and only their old bytes journaled (a smaller file is kept
    // whole at its first rewrite, so that later ones need no record).
    if (FileSnapshot::JournalCovers(path)) {
        const int fd = OpenToWrite(path, O_RDWR);
        if (fd >= 0) {
            struct stat st;
            bool ok = ::fstat(fd, &st) == 0;
            std::vector<char> old;
            if (ok) ok = ReadAt(fd, std::size_t(st.st_size), old);
            const auto runs = ok ? ChangedRuns(old, static_cast<const char*>(bytes), size)
                                 : std::vector<std::pair<std::uint64_t, std::uint64_t>>{};
            if (ok && old.size() <= kWholeUpTo) {
                ok = FileSnapshot::NoteChangeComing(path, &old) && WriteAll(fd, bytes, size, 0);
                // (Written from its start, a file no shorter than before is size bytes long already.)
                if (ok && size < old.size() && sys::Truncate(fd, off_t(size)) != 0) ok = false;
                const int e = errno;
                ::close(fd);
                if (ok) FileSnapshot::NoteWrittenInPlace(path);
                errno = e;
                return ok;
            }
            if (ok) ok = FileSnapshot::NoteRangesComing(path, runs, old.size());
            std::size_t written = 0;
            for (; ok && written < runs.size(); ++written) {
                const auto [offset, length] = runs[written];
                if (offset < size)
                    ok = WriteAll(fd, static_cast<const char*>(bytes) + offset,
                                  std::size_t(std::min<std::uint64_t>(length, size - offset)),
                                  static_cast<long long>(offset));
            }
            if (ok && size < old.size() && sys::Truncate(fd, off_t(size)) != 0) ok = false;
            if (!ok && written > 0) {
                // As a rewrite that failed: the file as it stood.
                const int e = errno;
                for (std::size_t i = 0; i < written; ++i) {
                    const auto [offset, length] = runs[i];
                    if (offset < old.size())
                        PutBackBytes(fd, old.data() + offset,
                                     std::size_t(std::min<std::uint64_t>(length, old.size() - offset)), offset);
                }
                [[maybe_unused]] const int cut = sys::Truncate(fd, off_t(old.size()));
                errno = e;
            }
            const int e = errno;
            ::close(fd);
            if (ok) FileSnapshot::NoteWrittenInPlace(path);
            errno = e;
            return ok;
        }
        if (errno != ENOENT) return false;
    }
    if (!FileSnapshot::NoteChangeComing(path)) return false;
    // The scratch file is made, renamed and the folder flushed through the
    // folder opened once: a link put in its place meanwhile leads nowhere.
    const int dirFd = OpenFolderToChange(dir);
    if (dirFd < 0) return false;
    std::string scratch;
    const int fd = MakeScratchAt(dirFd, name, scratch);
    auto fail = [&](bool open) {
        const int e = errno;
        if (open) ::close(fd);
        if (fd >= 0) RemoveAt(dirFd, scratch);
        ::close(dirFd);
        errno = e;
        return false;
    };
    if (fd < 0) return fail(false);
    if (!WriteAll(fd, bytes, size) || !Sync(fd)) return fail(true);
    if (::close(fd) != 0) return fail(false);
    if (!RenameAt(dirFd, scratch, name)) return fail(false);
    const bool ok = LeaveForBatch(dir) || Sync(dirFd);
    const int e = errno;
    ::close(dirFd);
    errno = e;
    return ok;
}

bool PutBackInPlace(const std::string& path, const void* bytes, std::size_t size, bool flush) {
    const int fd = OpenToWrite(path, O_WRONLY | O_CREAT);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && (HookFails(std::uint64_t(st.st_size) < size) || NoRoomToWrite(fd, 0, size))) ok = false;
    const char* p = static_cast<const char*>(bytes);
    for (std::size_t at = 0; ok && at < size;) {
        const ssize_t n = sys::PWrite(fd, p + at, size - at, off_t(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            NoteDiskFailure();
            ok = false;
            break;
        }
        at += std::size_t(n);
    }
    if (ok && std::uint64_t(st.st_size) > size && sys::Truncate(fd, off_t(size)) != 0) ok = false;
    if (ok && flush) ok = Sync(fd);
    const int e = errno;
    ::close(fd);
    errno = e;
    return ok;
}

bool MakeFolder(const std::string& path, bool existingIsFine) {
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // (Its parent may be reached through a link of the user's: a documents
    // folder kept on another disk. A link at the folder's own name is never
    // made into; MakeFolders tells it apart where that matters.)
    const int dirFd = platform::sys::Open(FolderOfPath(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return false;
    AtNameStep("folder making", FolderOfPath(folder));
    const bool made = MakeFolderAt(dirFd, NameOfPath(folder));
    int e = errno;
    bool ok = made;
    if (!made && e == EEXIST && existingIsFine) {
        struct stat st;
        ok = platform::sys::FStatAt(dirFd, NameOfPath(folder).c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
        e = ok ? 0 : EEXIST;
    }
    ::close(dirFd);
    errno = e;
    return ok;
}

bool MakeFolders(const std::string& path, bool linkAtEnd) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string part = at == std::string::npos ? path : path.substr(0, at);
        if (!part.empty() && part.back() != '/' && !MakeFolder(part, true)) return false;
        if (at == std::string::npos) break;
    }
    if (linkAtEnd) return true;
    struct stat st;
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (platform::sys::LStat(folder.c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
        errno = ELOOP;
        return false;
    }
    return true;
}

int OpenToWrite(const std::string& path, int flags) {
    // A file that is made is made through its folder, opened once.
    if (!(flags & O_CREAT)) return OpenToWriteAt(AT_FDCWD, path, flags);
    const int dirFd = OpenFolderToChange(FolderOfPath(path));
    if (dirFd < 0) return -1;
    const int fd = OpenToWriteAt(dirFd, NameOfPath(path), flags);
    const int e = errno;
    ::close(dirFd);
    errno = e;
    return fd;
}

bool WriteOwnersFile(const std::string& path, const std::string& bytes) {
    const int fd = OpenToWrite(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = sys::Write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            ok = false;
            break;
        }
        done += std::size_t(n);
    }
    const int e = errno;
    if (::close(fd) != 0 && ok) return false;
    errno = e;
    return ok;
}

bool KeepOwnersAlone(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return true;
    // Whatever others were given goes; the owner's own bits stay (a file
    // made read-only is not made writable, one its owner runs still runs).
    const unsigned mode = unsigned(st.st_mode) & 0700u;
    if ((st.st_mode & 07777) == mode) return true;
    // (Should a link take its place meanwhile, it is not followed: EOPNOTSUPP.)
    JournalBatch::NoteOwnWrite(path);
    return ::fchmodat(AT_FDCWD, path.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0;
}

bool KeepOwnersAlone(int fd, const struct stat& st) {
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return true;
    const unsigned mode = unsigned(st.st_mode) & 0700u;
    if ((st.st_mode & 07777) == mode) return true;
    return ::fchmod(fd, mode) == 0;
}

namespace {
// Everything below the folder open as dirFd (which it closes), each entry
// looked at from its own folder (one step of the path, not all of them):
// as KeepOwnersAlone, a folder before what it holds; links are not followed,
// and a folder that cannot be opened is passed over.
void KeepEntriesOwnersAlone(int dirFd) {
    DIR* d = ::fdopendir(dirFd);
    if (!d) {
        ::close(dirFd);
        return;
    }
    const int at = ::dirfd(d);
    while (const struct dirent* e = ::readdir(d)) {
        const std::string_view name(e->d_name);
        if (name == "." || name == "..") continue;
        struct stat st;
        if (::fstatat(at, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
        const unsigned mode = unsigned(st.st_mode) & 0700u;
        if ((st.st_mode & 07777) != mode) ::fchmodat(at, e->d_name, mode, AT_SYMLINK_NOFOLLOW);
        if (!S_ISDIR(st.st_mode)) continue;
        const int sub = ::openat(at, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) KeepEntriesOwnersAlone(sub);
    }
    ::closedir(d);
}
}  // namespace

void KeepTreeOwnersAlone(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    KeepOwnersAlone(path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) KeepEntriesOwnersAlone(fd);
}

bool ChangeInPlace(const std::string& path, const std::function<bool(int fd)>& f) {
    const int fd = OpenToWrite(path, O_RDWR);
    if (fd < 0) return false;
    const bool ok = f(fd) && Sync(fd);
    const int e = errno;
    ::close(fd);
    errno = e;
    return ok;
}

int OpenForAppend(const std::string& path) { return OpenToWrite(path, O_RDWR | O_CREAT | O_APPEND); }

}  // namespace platform::durable
