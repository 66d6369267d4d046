// The calls of the file layer that look a path up on disk (opening a file or
// a folder, reading an entry's status), counted on their way to the system,
// so that a test can see what an operation costs whatever the clock says
// (FileCountsSoFar, Platform.h). Only the platform layer includes this.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>

namespace platform::sys {

// (Atomic: a front end's thread may look a file up too.)
inline std::atomic<long> gOpens{0};  // open, openat, opendir
inline std::atomic<long> gStats{0};  // stat, lstat, fstatat
inline std::atomic<long long> gBytesRead{0};  // what reads of data forks brought in
inline std::atomic<long long> gLargestRead{0};  // the most one of them brought in since the mark

inline int Open(const char* path, int flags, mode_t mode = 0) {
    gOpens.fetch_add(1, std::memory_order_relaxed);
    return ::open(path, flags, mode);
}
inline int OpenAt(int dirFd, const char* path, int flags, mode_t mode = 0) {
    gOpens.fetch_add(1, std::memory_order_relaxed);
    return ::openat(dirFd, path, flags, mode);
}
inline DIR* OpenDir(const char* path) {
    gOpens.fetch_add(1, std::memory_order_relaxed);
    return ::opendir(path);
}
inline int Stat(const char* path, struct stat* st) {
    gStats.fetch_add(1, std::memory_order_relaxed);
    return ::stat(path, st);
}
inline int LStat(const char* path, struct stat* st) {
    gStats.fetch_add(1, std::memory_order_relaxed);
    return ::lstat(path, st);
}
inline int FStatAt(int dirFd, const char* path, struct stat* st, int flags) {
    gStats.fetch_add(1, std::memory_order_relaxed);
    return ::fstatat(dirFd, path, st, flags);
}

}  // namespace platform::sys
