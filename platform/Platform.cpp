/*
 * Counts the layer's disk steps and decides which of them fail, so that tests can stage an I/O
 * error, a full disk or a stop in mid-write. The functions in the test namespace arm the hooks;
 * code that writes asks DiskStepFails before a step, or NoRoomToWrite before growing a file, and
 * takes errno from the answer. The step hooks share one counter, gSteps, and arming any of them
 * starts it again. Refused files and folders are remembered by device and inode, and
 * ResetForTesting brings the whole layer back to its start state.
 */
#include "platform/Platform.h"
#include "platform/SysCalls.h"
#include "platform/FileCounts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>

#include "platform/Appearance.h"
#include "platform/AppleEvents.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Gestalt.h"
#include "platform/Icons.h"
#include "platform/Launch.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Printing.h"
#include "platform/Processes.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Scrap.h"
#include "platform/ScriptedUser.h"
#include "platform/Sound.h"
#include "platform/StopSignals.h"
#include "platform/TextEdit.h"
#include "platform/UnwrittenFiles.h"
#include "platform/Windows.h"

namespace platform {
namespace {
long gSteps = 0;
long gAllSteps = 0;  // never reset (FileCountsSoFar)
// Steps are numbered from 1, so a 0 here or in gStopAt matches no step and means the hook is off.
long gFailAt = 0;
long gFullFrom = 0;  // from this step on the disk is full (0: never)
long gBadFrom = 0;   // from this step on every step fails (0: never)
bool gLastStepFull = false;  // the last step failed for the full disk
long gFailures = 0;
long gFullFailures = 0;
long long gRoomLeft = -1;  // bytes the disk takes still (-1: no budget)
long gStopAt = 0;
int gStopSignal = 0;
bool gSignalOnly = false;  // the signal is raised and the process goes on
// The file (device and inode) whose opening for reading is refused.
bool gRefusing = false;
dev_t gUnreadableDevice = 0;
ino_t gUnreadableInode = 0;
// The folder (device and inode) in which no file may be opened for writing.
bool gRefusingWrites = false;
dev_t gReadOnlyDevice = 0;
ino_t gReadOnlyInode = 0;
}  // namespace

bool ReadingRefused(dev_t device, ino_t inode) {
    return gRefusing && device == gUnreadableDevice && inode == gUnreadableInode;
}

// Looks the folder up anew at each call, so another path to the same folder is refused too. A path
// that cannot be looked up counts as not refused.
bool WritingRefusedIn(const std::string& folderPath) {
    if (!gRefusingWrites) return false;
    struct stat st{};
    return ::stat(folderPath.c_str(), &st) == 0 && st.st_dev == gReadOnlyDevice && st.st_ino == gReadOnlyInode;
}

bool DiskStepFails(bool writesBytes) {
    ++gAllSteps;
    sys::NoteWrite();
    if (++gSteps == gStopAt) {
        // A fatal signal ends the process here. With no signal, or one that lets raise return, the
        // next line leaves by _exit, which runs no exit handlers and flushes no stdio buffers.
        if (gStopSignal != 0) ::raise(gStopSignal);
        if (!gSignalOnly) ::_exit(test::kStoppedAtWrite);
    }
    // Set afresh at each step, so FailedStepErrno speaks of the latest step only and must be asked
    // before another is made.
    gLastStepFull = writesBytes && gFullFrom > 0 && gSteps >= gFullFrom;
    const bool fails = gSteps == gFailAt || gLastStepFull || (gBadFrom > 0 && gSteps >= gBadFrom);
    if (fails) ++gFailures;
    if (gLastStepFull) ++gFullFailures;
    return fails;
}

int FailedStepErrno() { return gLastStepFull ? ENOSPC : EIO; }

long DiskFailures() { return gFailures; }

namespace {
std::atomic<long long> gLargestOtherRead{0};
}
void MarkLargestRead() {
    sys::gLargestRead.store(0);
    gLargestOtherRead.store(0);
}
long long LargestReadSinceMark() { return sys::gLargestRead.load(); }
long long LargestOtherReadSinceMark() { return gLargestOtherRead.load(); }
void NoteOtherRead(long long bytes) {
    long long most = gLargestOtherRead.load(std::memory_order_relaxed);
    // A failed exchange loads the current value into most, so the loop ends once a larger one is
    // stored: with 100 stored and 300 to note, another thread's 400 ends it and stays.
    while (bytes > most && !gLargestOtherRead.compare_exchange_weak(most, bytes, std::memory_order_relaxed)) {
    }
}
FileCounts FileCountsSoFar() {
    return FileCounts{sys::gOpens.load(), sys::gStats.load(), gAllSteps, sys::gBytesRead.load()};
}
void NoteDiskFailure() {
    ++gFailures;
    // Reads errno, so callers must set it, or leave it untouched since the failing call, before
    // they come here.
    if (errno == ENOSPC) ++gFullFailures;
}
long FullDiskFailures() { return gFullFailures; }

bool NoRoomToWrite(int fd, long long offset, std::size_t size) {
    if (gRoomLeft < 0 || size == 0) return false;
    struct stat st{};
    if (::fstat(fd, &st) != 0) return false;
    long long at = offset;
    if (at < 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        // Appending writes go to the end whatever the position is; -1 stands for that, as it does
        // when lseek fails.
        const off_t position = flags >= 0 && (flags & O_APPEND) ? -1 : ::lseek(fd, 0, SEEK_CUR);
        at = position < 0 ? st.st_size : position;
    }
    // In a file of 100 bytes, 50 bytes at 80 grow it by 30, and 10 bytes at 150 by 60, the gap
    // included. Writing 20 at 10 gives 0.
    const long long grows = std::max<long long>(0, at + (long long)size - (long long)st.st_size);
    // A refused write takes nothing from the budget, so a smaller one may still pass later.
    if (grows <= gRoomLeft) {
        gRoomLeft -= grows;
        return false;
    }
    errno = ENOSPC;
    NoteDiskFailure();
    return true;
}

bool NoRoomForWritten(std::size_t size) {
    // DiskStepFails has already counted this failure; calling NoteDiskFailure here as well would
    // count it twice.
    if (DiskStepFails(true)) {
        errno = FailedStepErrno();
        return true;
    }
    if (gRoomLeft < 0 || (long long)size <= gRoomLeft) {
        if (gRoomLeft >= 0) gRoomLeft -= (long long)size;
        return false;
    }
    errno = ENOSPC;
    NoteDiskFailure();
    return true;
}

namespace test {
void FailNthWrite(long n) {
    gSteps = 0;
    gRoomLeft = -1;
    gBadFrom = 0;
    gFailAt = n > 0 ? n : 0;
    gFullFrom = 0;
    gLastStepFull = false;
}
void FillDiskAtNthWrite(long n) {
    FailNthWrite(0);
    gFullFrom = n > 0 ? n : 0;
}
void FailWritesFrom(long n) {
    FailNthWrite(0);
    gBadFrom = n > 0 ? n : 0;
}
void FillDiskAfterBytes(long long bytes) {
    FailNthWrite(0);
    gRoomLeft = bytes < 0 ? -1 : bytes;
}
void StopAtNthWrite(long n, int sig) {
    gSteps = 0;
    gStopAt = n > 0 ? n : 0;
    gStopSignal = sig;
    gSignalOnly = false;
}
void SignalAtNthWrite(long n, int sig) {
    StopAtNthWrite(n, sig);
    // Must follow StopAtNthWrite, which clears the flag.
    gSignalOnly = n > 0;
}
long WriteSteps() { return gSteps; }
void RefuseReading(const std::string& linuxPath) {
    struct stat st{};
    // An empty path or a file that cannot be found lifts an earlier refusal as well.
    gRefusing = !linuxPath.empty() && platform::sys::Stat(linuxPath.c_str(), &st) == 0;
    gUnreadableDevice = gRefusing ? st.st_dev : 0;
    gUnreadableInode = gRefusing ? st.st_ino : 0;
}
void RefuseWritingIn(const std::string& folderPath) {
    struct stat st{};
    gRefusingWrites = !folderPath.empty() && ::stat(folderPath.c_str(), &st) == 0;
    gReadOnlyDevice = gRefusingWrites ? st.st_dev : 0;
    gReadOnlyInode = gRefusingWrites ? st.st_ino : 0;
}
}  // namespace test

void ResetForTesting() {
    // The hooks go off first, so that the files closed further down do not meet a staged failure
    // or stop. The failure totals and gAllSteps are kept: callers compare them before and after.
    test::FailNthWrite(0);
    test::RefuseReading(std::string());
    test::RefuseWritingIn(std::string());
    test::StopAtNthWrite(0, 0);
    ClearStopRequestForTesting();
    // The user interface first: its windows and controls hold drawing ports,
    // pictures and menus of the layers below.
    ResetWindowsForTesting();
    ResetMenusForTesting();
    ResetDialogsForTesting();
    ResetListsForTesting();
    ResetIconsForTesting();
    ResetAppearanceForTesting();
    ResetEventsForTesting();
    ResetAppleEventsForTesting();
    ScriptedUser::Get().reset();
    ResetTextEditForTesting();
    ResetScrapForTesting();
    ResetSoundForTesting();
    ResetLaunchForTesting();
    ResetGestaltForTesting();
    ResetProcessesForTesting();
    ResetPrintingForTesting();
    ResetDrawingForTesting();
    ResetResourcesForTesting();
    ResetFilesForTesting();
    ReleaseFolderLocksForTesting();
    SetMemoryLimitForTesting(-1);
    ForgetFilesNotWritten();
    // Saturday 12 December 2026, 09:30:00.
    SetClockForTesting(MacSeconds(2026, 12, 12, 9, 30, 0));
    test::FailNthWrite(0);  // closing the files above counted steps
}
}  // namespace platform
