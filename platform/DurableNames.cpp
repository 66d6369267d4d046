#include "platform/DurableNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <vector>

#include "platform/Durable.h"
#include "platform/Folders.h"
#include "platform/SysCalls.h"

namespace platform::durable {
namespace {

// The longest part of a file's name that goes into its scratch file's name.
constexpr std::size_t kMaxNameInScratch = 100;

std::function<void(std::string_view, const std::string&)>& Hook() {
    static std::function<void(std::string_view, const std::string&)> hook;
    return hook;
}

// Closes fd keeping errno; passes ok through.
bool CloseKeeping(int fd, bool ok) {
    const int e = errno;
    ::close(fd);
    errno = e;
    return ok;
}

}  // namespace

void SetNameStepHookForTesting(std::function<void(std::string_view step, const std::string& dirPath)> hook) {
    Hook() = std::move(hook);
}

void AtNameStep(std::string_view step, const std::string& dirPath) {
    if (Hook()) Hook()(step, dirPath);
}

int OpenFolderToChange(const std::string& dirPath) {
    const char* path = dirPath.empty() ? "." : dirPath.c_str();
    const int fd = sys::Open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 || (errno != ELOOP && errno != ENOTDIR)) return fd;
    // (A link at the folder's name refuses O_DIRECTORY with O_NOFOLLOW as ENOTDIR.)
    struct stat st;
    if (sys::LStat(path, &st) != 0 || !S_ISLNK(st.st_mode)) {
        errno = ENOTDIR;
        return -1;
    }
    // A link that may stand for the folder (the home, or a folder of the
    // user's such as a documents folder kept on another disk) is followed;
    // any other is named and refused.
    if (!LinkAboveWritesIn(dirPath).empty()) {
        errno = ELOOP;
        return -1;
    }
    return sys::Open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

std::string FolderOfPath(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOfPath(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool RemoveAt(int dirFd, const std::string& name) { return ::unlinkat(dirFd, name.c_str(), 0) == 0; }

bool RemoveFolderAt(int dirFd, const std::string& name) { return ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) == 0; }

bool MakeFolderAt(int dirFd, const std::string& name) {
    if (::mkdirat(dirFd, name.c_str(), kFolderMode) != 0) return false;
    // 0700 whatever the umask took away (a link put in its place meanwhile is not followed).
    return ::fchmodat(dirFd, name.c_str(), kFolderMode, AT_SYMLINK_NOFOLLOW) == 0;
}

bool LinkAt(int dirFd, const std::string& from, const std::string& to) {
    return ::linkat(dirFd, from.c_str(), dirFd, to.c_str(), 0) == 0;
}

bool RemoveTreeAt(int dirFd, const std::string& name) {
    if (::unlinkat(dirFd, name.c_str(), 0) == 0) return true;
    if (errno != EISDIR && errno != EPERM) return errno == ENOENT;
    const int inside = sys::OpenAt(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inside < 0) return false;
    std::vector<std::string> names;
    const int listFd = ::dup(inside);
    if (DIR* d = listFd < 0 ? nullptr : ::fdopendir(listFd)) {
        while (const struct dirent* e = ::readdir(d)) {
            const std::string entry = e->d_name;
            if (entry != "." && entry != "..") names.push_back(entry);
        }
        ::closedir(d);
    } else if (listFd >= 0) {
        ::close(listFd);
    }
    bool ok = true;
    for (const std::string& entry : names) ok = RemoveTreeAt(inside, entry) && ok;
    ::close(inside);
    return RemoveFolderAt(dirFd, name) && ok;
}

namespace {
// Six letters for a scratch name.
std::string SixRandomLetters() {
    static std::mt19937_64 random{std::random_device{}()};
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    for (int i = 0; i < 6; ++i) out.push_back(kLetters[random() % (sizeof kLetters - 1)]);
    return out;
}
}  // namespace

std::string MakeScratchFolderAt(int dirFd, const std::string& prefix) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = prefix + SixRandomLetters();
        if (MakeFolderAt(dirFd, candidate)) return candidate;
        if (errno != EEXIST) return {};
    }
    errno = EEXIST;
    return {};
}

int MakeScratchAt(int dirFd, const std::string& name, std::string& scratchName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = "._._" + name.substr(0, kMaxNameInScratch) + "-" + SixRandomLetters();
        const int fd = sys::OpenAt(dirFd, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                   kFileMode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        if (::fchmod(fd, kFileMode) != 0) {
            const int e = errno;
            ::close(fd);
            ::unlinkat(dirFd, candidate.c_str(), 0);
            errno = e;
            return -1;
        }
        scratchName = candidate;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

int OpenToWriteAt(int dirFd, const std::string& name, int flags) {
    const int how = (flags & ~(O_CREAT | O_EXCL)) | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    int fd = -1;
    if (flags & O_CREAT) {
        // Made new, so that nothing standing at its name (a link, dangling or
        // not) is written through; else the file that is there.
        fd = sys::OpenAt(dirFd, name.c_str(), how | O_CREAT | O_EXCL, kFileMode);
        if (fd < 0 && errno == EEXIST && !(flags & O_EXCL)) fd = sys::OpenAt(dirFd, name.c_str(), how);
    } else {
        fd = sys::OpenAt(dirFd, name.c_str(), how);
    }
    if (fd < 0) return -1;
    struct stat st;
    int e = 0;
    if (::fstat(fd, &st) != 0)
        e = errno;
    else if (!S_ISREG(st.st_mode))
        e = EISDIR;
    else if ((st.st_mode & 07777) != kFileMode && ::fchmod(fd, kFileMode) != 0)
        e = errno;
    if (e != 0) {
        ::close(fd);
        errno = e;
        return -1;
    }
    // (O_NONBLOCK, which kept the open from waiting on a pipe, is left on: it
    // changes nothing for a regular file's reads and writes.)
    return fd;
}

bool RemoveName(const std::string& path) {
    const int dirFd = OpenFolderToChange(FolderOfPath(path));
    if (dirFd < 0) return errno == ENOENT;
    AtNameStep("file removal", FolderOfPath(path));
    return CloseKeeping(dirFd, RemoveAt(dirFd, NameOfPath(path)) || errno == ENOENT);
}

bool RemoveFolderName(const std::string& path) {
    const int dirFd = OpenFolderToChange(FolderOfPath(path));
    if (dirFd < 0) return errno == ENOENT;
    return CloseKeeping(dirFd, RemoveFolderAt(dirFd, NameOfPath(path)) || errno == ENOENT);
}

bool RenameName(const std::string& from, const std::string& to) {
    const int fromFd = OpenFolderToChange(FolderOfPath(from));
    if (fromFd < 0) return false;
    const bool same = FolderOfPath(from) == FolderOfPath(to);
    const int toFd = same ? fromFd : OpenFolderToChange(FolderOfPath(to));
    if (toFd < 0) return CloseKeeping(fromFd, false);
    AtNameStep("file rename", FolderOfPath(to));
    const bool ok = ::renameat(fromFd, NameOfPath(from).c_str(), toFd, NameOfPath(to).c_str()) == 0;
    if (!same) CloseKeeping(toFd, ok);
    return CloseKeeping(fromFd, ok);
}

}  // namespace platform::durable
