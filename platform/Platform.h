// Start-up and reset of the whole platform layer, and its test hooks.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace platform {
// Resets every service to its start-up state: closes files and resource files,
// forgets folder ids (the volume is re-read from $HOME), lets the folder
// locks of the process go (a new process starts), fixes the clock at a
// known moment, lifts any memory limit and turns the write-failure hook off.
// Tests call it before each case.
void ResetForTesting();

// One step of writing to disk made by the layer: a write of a file's bytes
// (a data fork, a companion, a copy), an fsync of a file or folder, or a
// rename. Counts the step and says whether the hook below makes it fail; the
// caller then fails as it would on an I/O error (errno EIO).
// writesBytes: the step adds bytes to the disk (a write, a new file), which
// a full disk refuses; an fsync, a rename or a removal it lets through.
bool DiskStepFails(bool writesBytes = true);

// Every disk step that failed in this run, for whatever reason (the hook, a
// full disk, an I/O error): a change of several files compares the count
// before and after to learn whether any of its writes failed, whoever made it.
long DiskFailures();
// The errno of a step the hook fails: ENOSPC while the hook makes the disk
// full, else EIO.
int FailedStepErrno();
void NoteDiskFailure();
// The failures among DiskFailures for a full disk (ENOSPC, from the hook or
// the system): a change that failed tells the person the disk is full.
long FullDiskFailures();
// Whether the disk (as the byte budget of the test hook below makes it) has
// no room for writing size bytes at offset of the open file fd (offset -1:
// at its end or position): the bytes past the file's end count, those that
// overwrite it do not. True (errno ENOSPC, counted as a failure) when it has
// not; the caller fails as the system's write fails on a full disk.
bool NoRoomToWrite(int fd, long long offset, std::size_t size);
// Whether the disk had no room for the size bytes a file of the layer took
// outside its own disk steps (a document written on a thread of its own, whose
// steps would otherwise fall among the program's in no fixed order): counted
// as one disk step that adds bytes, made by the caller's thread once they are
// written, and charged to the byte budget of the test hook below. True (errno
// ENOSPC or EIO, counted as a failure) when the hook fails the step or the
// budget has not the room; the caller fails as the system's write would have.
bool NoRoomForWritten(std::size_t size);
// Whether the test hook below refuses the reading of the file (its device
// and inode, whatever name it has now).
bool ReadingRefused(dev_t device, ino_t inode);
// Whether the test hook below makes the folder at folderPath read-only.
bool WritingRefusedIn(const std::string& folderPath);

namespace test {
// Makes the n-th disk step from now fail, once (1: the very next); 0 turns
// the hook off. Either way the count of steps starts again from 0.
void FailNthWrite(long n);
// Makes the disk full from the n-th disk step from now: that step and every
// later one that adds bytes fail as on a full disk (errno ENOSPC) until
// FailNthWrite or ResetForTesting; 0 turns it off. The count of steps starts
// again from 0.
void FillDiskAtNthWrite(long n);
// Makes every disk step from the n-th from now fail (errno EIO), whatever
// it writes, as a disk gone bad does: a change that fails cannot put its
// files back either. 0 turns it off; the count of steps starts again.
void FailWritesFrom(long n);
// Leaves the disk room for `bytes` more bytes from now: every write that
// would grow a file (or fill a new one) past them fails as on a full disk
// (errno ENOSPC), writes over a file's own bytes still pass; space freed
// (a file cut or removed) is not given back. Until FailNthWrite or
// ResetForTesting; -1 turns it off. The count of steps starts again.
void FillDiskAfterBytes(long long bytes);
// The disk steps made since the last FailNthWrite or ResetForTesting.
long WriteSteps();
// Makes the process stop at the n-th disk step from now, before the step is
// made: by the signal sig (raised in the process, e.g. SIGKILL or SIGINT),
// or with _exit(kStoppedAtWrite) when sig is 0 or the signal let it live.
// For a forked child of a test; 0 turns it off. The count starts again.
inline constexpr int kStoppedAtWrite = 86;
void StopAtNthWrite(long n, int sig);
// Raises the signal sig in the process at the n-th disk step from now, before
// the step, and goes on with the step (a caught signal: the program decides
// what to do). 0 turns it off; the count starts again.
void SignalAtNthWrite(long n, int sig);
// Makes every opening of the data fork of the file now at linuxPath for
// reading fail as a file the process may not read fails (permErr), as mode
// 000 does for any user but root, also under another name later; an empty
// path turns it off.
void RefuseReading(const std::string& linuxPath);
// Makes the folder now at folderPath read-only for the program: opening a
// file in it for writing fails (permErr) as a folder without write
// permission does for any user but root; an empty path turns it off.
void RefuseWritingIn(const std::string& folderPath);
}  // namespace test
}  // namespace platform
