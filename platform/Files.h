// The file system of the platform: files addressed by (volume, directory id,
// name), each with a data fork (the Linux file itself) and a resource fork and
// Finder information (kept in an AppleDouble version 2 companion "._name"
// beside it). Every failure is a result code; nothing here throws.
//
// Names are MacRoman, 1 to kMaxFileNameLength characters, without control
// characters (bytes below 0x20) or ":"; ".", ".." and names beginning with
// "._" (the companions' names) are refused with bdNamErr. A "/" inside a name
// is stored as ":" on disk, so a name never leaves its folder; the Linux name
// is the UTF-8 of the name with that mapping. Names compare ignoring case and
// diacritical marks: the exact disk name is tried first, then the folder is
// searched for an equal one. Entries whose disk names have no platform form
// (too long, control characters) are not listed.
//
// A companion that is damaged (wrong magic number or version, cut short) makes
// every call that reads the Finder info or the resource fork of that file
// return ioErr, and nothing writes over it; GetCatInfo still lists the file,
// with no Finder info and an empty resource fork.
//
// Dates: a file's creation date is kept in its companion; its modification
// date is the Linux modification time, which the layer sets from the platform
// clock whenever it writes either fork or creates the file.
//
// Writes survive a failure at any point: no file is ever written in place.
// A data fork opened for writing gets a private copy beside the file on its
// first write or SetEOF (only what SetEOF keeps is copied); every path open on
// the file reads that copy from then on. Closing a path that may write
// flushes the copy to disk, renames it over the file and flushes the folder;
// if anything fails the copy goes, the file stays as it was and FSClose
// returns the error. A write that failed (or could not make the copy) spoils
// the copy: that write and every later one return its code, and the close
// throws the copy away and returns it too. A companion is written the same
// way (AppleDouble.h). Copies are named so that no listing ever shows them
// (Durable.h). Files and companions the layer makes are the owner's alone
// (0600), and so are the copies that replace files: a file is tightened when
// it is rewritten. Folders the layer makes are 0700.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "MacTypes.h"

// Volume and folder numbering. The one volume is the user's home folder.
constexpr SmallInt kOnSystemDisk = -32768;
constexpr SmallInt kVolumeRefNum = -1;  // the volume's reference number (0 and kOnSystemDisk also mean it)
constexpr LongInt fsRtParID = 1;        // parent of the root folder
constexpr LongInt fsRtDirID = 2;        // the root folder of the volume
constexpr std::size_t kMaxFileNameLength = 31;

// Open permissions.
enum : SignedByte { fsCurPerm = 0, fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3, fsRdWrShPerm = 4 };
// Positioning modes of SetFPos.
enum : SmallInt { fsAtMark = 0, fsFromStart = 1, fsFromLEOF = 2, fsFromMark = 3 };
// Finder flags.
enum : uint16_t { kIsInvisible = 0x4000, kHasCustomIcon = 0x0400, kIsStationery = 0x0800, kIsAlias = 0x8000 };

#pragma pack(push, 2)
struct FSSpec {
    SmallInt vRefNum;
    LongInt parID;
    Str63 name;
};
struct FInfo {
    OSType fdType;
    OSType fdCreator;
    uint16_t fdFlags;
    Point fdLocation;
    SmallInt fdFldr;
};
#pragma pack(pop)
static_assert(sizeof(FSSpec) == 70, "FSSpec is stored as 70 bytes");
static_assert(sizeof(FInfo) == 16);

// Makes the file spec of (vRefNum, dirID, name). A name with ":" is a
// path: a leading ":" is relative to dirID, otherwise the first part names the
// volume. Returns noErr when the file or folder exists, fnfErr when only the
// name is missing (spec is filled and usable for creating), dirNFErr when the
// folder does not exist, bdNamErr for an empty name, ".", "..", or a name over
// kMaxFileNameLength characters, nsvErr for another volume. In a path an empty
// part ("::") goes up one folder and a trailing ":" names the folder itself; a
// path that names a folder gives that folder's file spec (the volume's
// root is (fsRtParID, "Macintosh HD")). dirID 0 means the root folder. The
// name in the result is the name as it stands on disk when the entry exists.
OSErr FSMakeFSSpec(SmallInt vRefNum, LongInt dirID, const Str255& fileName, FSSpec* spec);

// Creates an empty file (data fork, no resource fork; mode 0600) with its type
// and creator and its creation date from the platform clock. dupFNErr when a file or
// folder of that name (ignoring case and diacritics) exists; the existing one
// is left alone. A companion left behind without its file is replaced.
OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, SmallInt scriptTag);
// A file and its companion (fBsyErr while a fork of it is open); a folder
// that is empty (fBsyErr otherwise; companions left behind by files long gone
// do not count and go with it).
OSErr FSpDelete(const FSSpec* spec);
// Renames a file (both forks) or a folder (its id stays). dupFNErr when another
// entry has the new name; a rename that only changes case is allowed. Open
// forks of the file follow it.
OSErr FSpRename(const FSSpec* spec, const Str255& newName);
// fnfErr for a folder or a missing file; ioErr for a damaged companion.
OSErr FSpGetFInfo(const FSSpec* spec, FInfo* info);
OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* info);
// Makes a folder (mode 0700).
OSErr FSpDirCreate(const FSSpec* spec, SmallInt scriptTag, LongInt* createdDirID);
OSErr DirCreate(SmallInt vRefNum, LongInt parentDirID, const Str255& name, LongInt* createdDirID);
// Opens a fork; refNums are small positive numbers, at most 255 forks are open
// at once (tmfoErr). fnfErr for a missing file or a folder. A second opening
// for writing of a fork that is open for writing gives opWrErr with *refNum
// set to the path that holds it, unless both ask fsRdWrShPerm; fsCurPerm then
// opens for reading only. A fork opened fsRdPerm refuses writes (wrPermErr).
OSErr FSpOpenDF(const FSSpec* spec, SignedByte permission, SmallInt* refNum);
// The data fork is written as described at the top: closing puts the
// written copy in place.
// Opens the resource fork as a plain file of bytes. It is held in memory
// while open and written back into the companion (beside it, then swapped in)
// by FlushFork and FSClose.
OSErr FSpOpenRF(const FSSpec* spec, SignedByte permission, SmallInt* refNum);
OSErr HOpenDF(SmallInt vRefNum, LongInt dirID, const Str255& fileName, SignedByte permission, SmallInt* refNum);
OSErr HOpenRF(SmallInt vRefNum, LongInt dirID, const Str255& fileName, SignedByte permission, SmallInt* refNum);
OSErr HCreate(SmallInt vRefNum, LongInt dirID, const Str255& fileName, OSType creator, OSType fileType);
OSErr HDelete(SmallInt vRefNum, LongInt dirID, const Str255& fileName);
OSErr HGetFInfo(SmallInt vRefNum, LongInt dirID, const Str255& fileName, FInfo* info);
OSErr HSetFInfo(SmallInt vRefNum, LongInt dirID, const Str255& fileName, const FInfo* info);
OSErr HRename(SmallInt vRefNum, LongInt dirID, const Str255& oldName, const Str255& newName);

// Reads *count bytes at the mark; on return *count is the number read.
// eofErr when the fork ended first (with the bytes that were there).
OSErr FSRead(SmallInt refNum, LongInt* count, void* buffer);
OSErr FSWrite(SmallInt refNum, LongInt* count, const void* buffer);
OSErr GetFPos(SmallInt refNum, LongInt* filePos);
// posErr for a position before the start, eofErr past the end (the mark then
// stays where it was), paramErr for an unknown mode.
OSErr SetFPos(SmallInt refNum, SmallInt posMode, LongInt posOff);
OSErr GetEOF(SmallInt refNum, LongInt* logEOF);
// Extends with zeros or cuts; a mark past the new end moves back to it.
OSErr SetEOF(SmallInt refNum, LongInt logEOF);
// A resource fork is written back into its companion. A data fork's copy is
// flushed to disk, but takes the file's place only at the close, so that a
// file is never half rewritten; the result is that of any failed write.
OSErr FlushFork(SmallInt refNum);
// A data fork path that may write puts the copy in place (see the top); the
// result is the first failure of its writes or of that swap.
OSErr FSClose(SmallInt refNum);
// The file spec of the file that an open fork belongs to.
OSErr GetFileSpecOfRefNum(SmallInt refNum, FSSpec* spec);

// Catalog information of one entry, by name or by index.
struct CatInfo {
    Str63 name;
    bool isFolder = false;
    LongInt dirID = 0;   // a folder's own id
    LongInt parID = 0;   // the folder that holds the entry
    FInfo finderInfo{};  // files only
    LongInt dataLength = 0;
    LongInt resourceLength = 0;
    LongWord createDate = 0;
    LongWord modDate = 0;
    SmallInt valence = 0;  // a folder's number of entries
};
// index > 0: the index-th entry of the folder dirID, in the order of names
// compared ignoring case (companion files never appear); fnfErr past the last.
// index == 0: the entry named by name inside dirID (a path is allowed as in
// FSMakeFSSpec); with an empty name, the folder itself.
// index < 0: the folder dirID itself (its name and parent; the root folder is
// named "Macintosh HD" and its parent is fsRtParID).
OSErr GetCatInfo(SmallInt vRefNum, LongInt dirID, SmallInt index, const Str255& name, CatInfo* info);

// The name of the volume and its reference number.
OSErr GetVolumeName(SmallInt vRefNum, Str255& name);

namespace platform {
// Linux path of a folder id ("" when the folder is gone), and the id of a
// folder given by Linux path (creating the id if the folder has none yet; 0
// when it is no folder of the volume). A folder's id comes from its device and
// inode, so it is the same in every run and survives renames; an id the layer
// has not met in this run is found by searching the volume.
std::string PathOfDirID(LongInt dirID);
LongInt DirIDOfPath(const std::string& linuxPath);
// Linux paths of the two forks' homes of a file spec (the file itself and
// its "._" companion), and the on-disk name that a platform name maps to.
std::string PathOfSpec(const FSSpec& spec);
std::string CompanionPathOfSpec(const FSSpec& spec);
// The stat of the companion of the file of that exact name in a folder,
// without looking the file up: false for a bad name, a missing folder or no
// companion there.
bool StatCompanionOfName(LongInt dirID, const Str255& name, struct stat* st);
std::string DiskNameOf(const Str255& name);
// Whether a name obeys the rules above (a single name, not a path).
bool IsGoodFileName(const Str255& name);
// Whole-fork access used by the resource manager: reads or replaces the
// resource fork bytes of a file (the replacement is written beside the old
// companion and swapped in only when complete). A file without a companion
// has an empty fork; fnfErr for a missing file, ioErr for a damaged
// companion (left as it is), opWrErr when writing while the fork is open for
// writing through FSpOpenRF. Reading sees bytes written to an open fork and
// not yet flushed.
OSErr ReadResourceFork(const FSSpec& spec, std::vector<uint8_t>& bytes);
OSErr WriteResourceFork(const FSSpec& spec, const std::vector<uint8_t>& bytes);
// Sets a file's Finder information and the creation and modification dates
// its companion keeps (seconds since 1904) in one write of the companion, as
// FSpSetFInfo writes it: the folder's listing stays in use.
OSErr SetFinderInfoAndDates(const FSSpec& spec, const FInfo& info, LongWord created, LongWord modified);
// Appends bytes at the end of a file's data fork in place, for a log that
// only ever grows: what the file held is never rewritten and nothing is
// flushed (a failure leaves the old bytes and at most part of the new).
// While a path is rewriting the file, the bytes go onto the end of its copy.
// fnfErr for a missing file or a folder. With flush the bytes are flushed to
// disk before it returns (a file whose records others point to: a failure
// is then reported before anything points at them), unless a journaled
// change remembers the file: its undo is on disk, and its commit flushes it.
OSErr AppendToDataFork(const FSSpec& spec, const void* bytes, std::size_t size, bool flush = false);
// Puts the file `spec` (both forks) in the place of the file newName of the
// same folder by renaming it over that file: at every moment the name holds
// the old file or the new one, never nothing. The data fork goes first, then
// the companion (one left without its file belongs to no file). fBsyErr when
// either file is open, dupFNErr when newName is a folder, fnfErr when spec
// is missing. A newName that does not exist is simply the new name.
OSErr RenameOver(const FSSpec& spec, const Str255& newName);
// Makes a folder the owner's alone (mode 0700); dirNFErr when it is gone.
OSErr KeepFolderPrivate(LongInt dirID);
// While one lives (a report that goes through many files once), a folder
// found by its id is checked on disk once and a name is looked up in its
// folder once; any change the program makes to a file or folder forgets what
// was found. Nothing is kept once the last one goes, so the next run sees
// what other programs changed meanwhile.
class LookupsOfOneRun {
public:
    LookupsOfOneRun();
    ~LookupsOfOneRun();
    LookupsOfOneRun(const LookupsOfOneRun&) = delete;
    LookupsOfOneRun& operator=(const LookupsOfOneRun&) = delete;
};
// stat(2) of the file at path (a whole path, followed through links): while
// a LookupsOfOneRun lives, from the run's folder held open (one step of the
// path instead of all of them), otherwise the path whole. 0 or -1 (errno).
int StatInRun(const std::string& path, struct stat& st);
// Closes every open fork and forgets folder ids (the volume root is re-read
// from $HOME). Tests call it between cases.
void ResetFilesForTesting();
}  // namespace platform
