// The resource manager: typed, numbered resources in resource forks, in the
// standard resource-fork layout. Open resource files form a chain, newest
// first, with the program's own resource file at the bottom.
//
// Behaviour callers rely on:
// - Opening a file that is already open gives its reference number again and
//   makes it current (a read-only file opened again for writing becomes
//   writable). A file whose fork is empty or damaged cannot be opened
//   (mapReadErr); a missing file gives fnfErr.
// - While a resource stays loaded every look-up hands back the same handle.
//   CloseResFile writes the changes, then disposes of every handle of the file
//   that is still a resource.
// - Names are compared ignoring case but not diacritical marks.
// - WriteResource, UpdateResFile and CloseResFile rewrite the whole fork with
//   every change made so far (written beside the old fork and swapped in only
//   when complete); a failed write leaves the file as it was and the changes
//   pending. A file opened read-only, the application's file and a map marked
//   mapReadOnly refuse changes: ChangedResource, WriteResource, SetResInfo give
//   wrPermErr, AddResource addResFailed, RemoveResource rmvResFailed.
// - AddResource of a type and id already in the current file replaces that
//   resource: the old one leaves the map as RemoveResource would take it out
//   (its handle, when loaded, becomes an ordinary handle of whoever holds it).
// - ReleaseResource leaves a changed, unwritten resource loaded. DetachResource
//   of a changed resource keeps the change for the next write of the file.
// - UniqueID and Unique1ID give the smallest unused id from 128 up.
// - CurResFile is 0 when no resource file is open.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Files.h"
#include "MacTypes.h"
#include "ResourceFork.h"

// Resource attributes.
enum : SmallInt {
    resSysHeap = 64,
    resPurgeable = 32,
    resLocked = 16,
    resProtected = 8,
    resPreload = 4,
    resChanged = 2,
};
// Resource file attributes.
enum : SmallInt { mapReadOnly = 128, mapCompact = 64, mapChanged = 32 };

SmallInt FSpOpenResFile(const FSSpec* spec, SignedByte permission);  // -1 on failure
SmallInt HOpenResFile(SmallInt vRefNum, LongInt dirID, const Str255& fileName, SignedByte permission);
// Adds an empty resource map to a file, creating the file when it is missing.
void FSpCreateResFile(const FSSpec* spec, OSType creator, OSType fileType, SmallInt scriptTag);
void HCreateResFile(SmallInt vRefNum, LongInt dirID, const Str255& fileName);
void CloseResFile(SmallInt refNum);  // writes the changes first
void UseResFile(SmallInt refNum);
SmallInt CurResFile();
SmallInt HomeResFile(Handle theResource);
void UpdateResFile(SmallInt refNum);
SmallInt GetResFileAttrs(SmallInt refNum);
void SetResFileAttrs(SmallInt refNum, SmallInt attrs);
void SetResLoad(bool load);

Handle GetResource(ResType theType, ResID theID);    // the current file and those below it
Handle Get1Resource(ResType theType, ResID theID);   // the current file only
Handle GetNamedResource(ResType theType, const Str255& name);
Handle Get1NamedResource(ResType theType, const Str255& name);
Handle GetIndResource(ResType theType, SmallInt index);  // 1-based
Handle Get1IndResource(ResType theType, SmallInt index);
SmallInt CountResources(ResType theType);
SmallInt Count1Resources(ResType theType);
SmallInt CountTypes();
SmallInt Count1Types();
void GetIndType(ResType* theType, SmallInt index);
void Get1IndType(ResType* theType, SmallInt index);
ResID UniqueID(ResType theType);
ResID Unique1ID(ResType theType);
void LoadResource(Handle theResource);
void ReleaseResource(Handle theResource);
void DetachResource(Handle theResource);
void GetResInfo(Handle theResource, ResID* theID, ResType* theType, Str255& name);
void SetResInfo(Handle theResource, ResID theID, const Str255& name);
SmallInt GetResAttrs(Handle theResource);
void SetResAttrs(Handle theResource, SmallInt attrs);
void AddResource(Handle theData, ResType theType, ResID theID, const Str255& name);
void ChangedResource(Handle theResource);
void WriteResource(Handle theResource);
void RemoveResource(Handle theResource);
LongInt GetResourceSizeOnDisk(Handle theResource);
LongInt GetMaxResourceSize(Handle theResource);
OSErr ResError();
// Item index (from 1) of the string list 'STR#' strListID in the open
// resource files; empty when the list or the item is missing.
void GetIndString(Str255& theString, SmallInt strListID, SmallInt index);

namespace platform {
// The reference number of the file when it is open as a resource file now, else 0.
// Opening an open file again gives the same file, shared with whoever opened it.
SmallInt OpenResFileRefNum(const FSSpec& spec);
// The reference numbers of every open resource file, newest first.
std::vector<SmallInt> OpenResFileRefNums();
// Opens the program's own resource file (read-only) at the bottom of the chain.
SmallInt OpenApplicationResFile(const std::string& linuxPath);
// Closes every resource file and forgets the chain. Tests call it between cases.
void ResetResourcesForTesting();
// Whether the file exists but its resource fork cannot be read: its
// companion is damaged, or the fork in it is no resource fork. A file
// without a companion or with an empty fork is not damaged.
bool ResourceForkDamaged(const FSSpec& spec);
// The resources of one type in a file's fork, each handed to visit in the
// order of its reference list with the bytes it holds now: those of the open
// file when the chain holds it (changes not yet written included), else read
// from the file without opening it in the chain. The errors of opening it:
// mapReadErr for a fork that is not a resource fork (nothing is visited).
OSErr VisitResourcesOfType(const FSSpec& spec, ResType type, const std::function<void(const rfork::Resource&)>& visit);
// Holds (held true) the changes of the open resource file refNum in memory:
// WriteResource and UpdateResFile of it then write nothing, and its next
// write (UpdateResFile once it is let go, or its CloseResFile, which writes
// held or not) writes every change made since at once. Only for a file that
// a journaled run of changes covers (a kill undoes the run whole), so that
// a file changed again and again in one run (the payroll queue Process All
// adds to) is written once. resFNotFound for no such file.
OSErr HoldResFileChanges(SmallInt refNum, bool held);
}  // namespace platform
