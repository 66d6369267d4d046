#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "platform/Durable.h"
#include "platform/DurableOpen.h"

namespace platform {
namespace {

// The lock files this process holds, by path, with their descriptors.
std::map<std::string, int>& Held() {
    static std::map<std::string, int> held;
    return held;
}

}  // namespace

FolderLock LockFileForProcess(const std::string& lockPath) {
    if (Held().count(lockPath)) return FolderLock::kTaken;
    const int fd = durable::OpenToWrite(lockPath, O_RDWR | O_CREAT);
    if (fd < 0) return FolderLock::kNotTaken;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        const int e = errno;
        if (e == EINTR) continue;
        ::close(fd);
        errno = e;
        return e == EWOULDBLOCK ? FolderLock::kInUse : FolderLock::kNotTaken;
    }
    Held()[lockPath] = fd;
    return FolderLock::kTaken;
}

FolderLock LockFolderForProcess(const std::string& folderPath) {
    return LockFileForProcess(folderPath + "/" + kFolderLockName);
}

void ReleaseFolderLocksForTesting() {
    for (const auto& [path, fd] : Held()) ::close(fd);
    Held().clear();
}

}  // namespace platform
