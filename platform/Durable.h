// Writing files so that they survive a failure at any point: a file is
// rewritten as a scratch file beside it, flushed to disk, renamed over the
// old one and the folder flushed; until the rename the old file stands, after
// it the new one. Every write, flush and rename here is one disk step of the
// test hook (Platform.h). Files and folders made here are the owner's alone
// (0600 and 0700): they hold pay, bank accounts and Social Security numbers.
//
// Scratch files are named "._._<name>-XXXXXX". The layer never lists a name
// that begins with "._" as a file, and "._._<name>" can never be the
// companion of a file (no platform name begins with "._"), so a scratch file
// left behind by a run that ended early is seen by no later run.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <sys/stat.h>

namespace platform::durable {

constexpr unsigned kFileMode = 0600;
constexpr unsigned kFolderMode = 0700;

// Makes a scratch file beside the entry `name` of the folder dirPath (open
// for reading and writing, mode 0600). Returns the descriptor and sets
// scratchName (a name inside dirPath), or -1 with errno set.
int MakeScratch(const std::string& dirPath, const std::string& name, std::string& scratchName);

// One disk step each; false with errno set when it failed (EIO from the hook).
bool WriteAll(int fd, const void* bytes, std::size_t size, long long offset = -1);  // offset -1: at the file position
bool Sync(int fd);  // a file or a folder opened for reading

// fsync(fd), unless the setting PAYROLL_DISK_FLUSH is "off": the test runs set
// it, since a flush changes nothing a process can see (only what survives a
// power cut), so the kill and failing-step tests stay the same without it.
// Every flush of the program goes through here. 0 or -1 with errno, as fsync.
int FlushToDisk(int fd);
// The flushes asked of FlushToDisk since the process started (made or not,
// as the setting says): what a benchmark counts per posted check.
long FlushesAsked();
// Tests see each flush asked (the descriptor, before it is flushed); an
// empty function stops it.
void SetFlushObserverForTesting(std::function<void(int fd)> observer);
bool SyncFolder(const std::string& dirPath);
// Flushes everything written to the file system that holds fd (one flush
// for many files; it also reports a write to it that failed since fd was
// opened). One disk step.
bool SyncFileSystem(int fd);
bool Rename(const std::string& dirPath, const std::string& from, const std::string& to);  // names inside dirPath
bool RenameAt(int dirFd, const std::string& from, const std::string& to);  // names inside the folder dirFd

// Flushes the folder dirFd (at dirPath) after a rename in it: at once, or,
// while a FolderFlushBatch lives, once for the folder when the batch ends.
bool SyncFolderAfterRename(int dirFd, const std::string& dirPath);

// A change of many files in a few folders (a posting): while it lives, the
// folder flush that follows each rename waits, and each folder renamed in is
// flushed once when it ends. Every file is still flushed before its rename,
// so each one is whole, old or new, whatever happens. Batches may nest; the
// outermost flushes.
class FolderFlushBatch {
public:
    FolderFlushBatch();
    ~FolderFlushBatch();  // flushes what finish() has not
    FolderFlushBatch(const FolderFlushBatch&) = delete;
    FolderFlushBatch& operator=(const FolderFlushBatch&) = delete;
    // Flushes the folders now (one disk step each); false when one failed.
    // Later renames are flushed at once again. Only the outermost batch
    // flushes: an inner one's finish() is true and does nothing.
    bool finish();

private:
    bool outermost_ = false;
    bool done_ = false;
};

// Replaces the file at path with bytes (written beside it, flushed, renamed
// over it, the folder flushed, now or at the end of a batch; an existing file
// whose old bytes a journaled change keeps (Snapshot.h) is rewritten in place
// and flushed when the change commits). On failure (false, errno set) the old file is
// as it stood and the scratch file is gone; a failure flushing the folder
// after the rename leaves the new file in place and still reports it.
bool ReplaceFile(const std::string& path, const void* bytes, std::size_t size);

// Puts the old bytes of a file back over it in place (made when it is
// gone), cut to their length, and flushes it when flush: the undo of a
// change whose journal still holds those bytes (a stop halfway is put right
// from the journal), so it needs no room beside the file and succeeds on a
// full disk when the file is no shorter than them. One disk step, which
// adds bytes only when the file grows. False with errno set.
bool PutBackInPlace(const std::string& path, const void* bytes, std::size_t size, bool flush);

// Makes a folder (0700); false with errno set. An existing folder is no error
// when existingIsFine.
bool MakeFolder(const std::string& path, bool existingIsFine);
// Makes a folder and its missing parents (each 0700). With linkAtEnd false
// the folder itself must be a folder, not a symbolic link to one (ELOOP): the
// folder the program writes its own files into (the parents may be links).
bool MakeFolders(const std::string& path, bool linkAtEnd = true);
// Makes the file or folder at path the owner's alone whatever it was given
// since the program made it: every right of others goes, the owner's stay
// (a folder 0777 becomes 0700, a file 0666 0600; a file made read-only stays
// so). A link (dangling or not) and anything else is left as it is, and
// nothing is followed. True when it is so now or there is nothing at path;
// false with errno set.
bool KeepOwnersAlone(const std::string& path);
// The same for a file or folder already open as fd, whose fstat(2) is st
// (no second look at its path).
bool KeepOwnersAlone(int fd, const struct stat& st);
// The same for the folder at path and everything below it (links are not
// followed): the folders the program keeps whole, such as its payroll
// folder and its backups. Entries it cannot change are passed over.
void KeepTreeOwnersAlone(const std::string& path);
// Opens (creating it when missing) a file the program appends to: never
// through a symbolic link in its last part (ELOOP), a regular file only, the
// owner's alone (0600, made so whatever the umask or its earlier mode). The
// descriptor, or -1 with errno set.
int OpenForAppend(const std::string& path);
// Writes bytes as the whole of the file at path (a picture, a report for a
// tool): created or cut, never through a symbolic link in its last part, the
// owner's alone (0600) whatever the umask. Not flushed, and outside the disk
// steps of the fault hook: no money is in it. False with errno set.
bool WriteOwnersFile(const std::string& path, const std::string& bytes);

}  // namespace platform::durable
