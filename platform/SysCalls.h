// The calls of the file layer that look a path up on disk (opening a file or
// a folder, reading an entry's status), counted on their way to the system,
// so that a test can see what an operation costs whatever the clock says
// (FileCountsSoFar, Platform.h). Only the platform layer includes this.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace platform::sys {

// (Atomic: a front end's thread may look a file up too.)
inline std::atomic<long> gOpens{0};  // open, openat, opendir
inline std::atomic<long> gStats{0};  // stat, lstat, fstatat
inline std::atomic<long long> gBytesRead{0};  // what reads of data forks brought in
inline std::atomic<long long> gLargestRead{0};  // the most one of them brought in since the mark
// Bumped before and after every change the layer makes to a file's bytes or
// length (each disk step of the test hook too): a length learnt while it
// stood still is the file's length still (Files.cpp, ForkLength).
inline std::atomic<unsigned long> gWrites{0};
inline void NoteWrite() { gWrites.fetch_add(1, std::memory_order_relaxed); }
inline ssize_t PWrite(int fd, const void* bytes, size_t size, off_t offset) {
    NoteWrite();
    const ssize_t n = ::pwrite(fd, bytes, size, offset);
    NoteWrite();
    return n;
}
inline ssize_t Write(int fd, const void* bytes, size_t size) {
    NoteWrite();
    const ssize_t n = ::write(fd, bytes, size);
    NoteWrite();
    return n;
}
inline int Truncate(int fd, off_t length) {
    NoteWrite();
    const int r = ::ftruncate(fd, length);
    NoteWrite();
    return r;
}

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
