// One copy of the program per folder: an advisory lock (flock) on a lock
// file in the folder, held until the process ends. The kernel lets the lock
// go when the process dies, however it dies, so no lock is ever left behind.
#pragma once

#include <string>

namespace platform {

inline constexpr const char* kFolderLockName = ".lock";

enum class FolderLock {
    kTaken,     // this process holds the lock (now or from before)
    kInUse,     // another process holds it
    kNotTaken,  // the lock file cannot be made or locked (errno set)
};

// Takes the exclusive lock of the lock file lockPath (made owner-only when
// missing) for the rest of the process; a path this process holds already
// is taken again at once.
FolderLock LockFileForProcess(const std::string& lockPath);
// The same for "<folderPath>/.lock".
FolderLock LockFolderForProcess(const std::string& folderPath);

// Lets every lock of this process go (tests that play several runs of the
// program one after another in one process).
void ReleaseFolderLocksForTesting();

}  // namespace platform
