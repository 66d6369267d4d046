// The restore side of company backups: the member list of an archive, the
// check of an archive before anything is written, the folder sets a restore
// can make (a new company, a fresh employee folder) and the restore run.
#pragma once

#include <optional>
#include <string>

#include "company/BackupRestore.h"
#include "platform/Memory.h"

// One member of the archive shown in the restore window (a chain of handles).
struct RestoreRec {
    bool marked;
    PStr<32> name;
    LongInt size;  // data fork length plus resource fork length
    LongWord created;
    LongWord modified;
    SmallInt category;
    SmallInt index;  // the member's entry is the archive's entry number index (from 0, in id order)
    Handle next;
};

extern Handle BACKUPRESTORE_FIRSTRESTORERECORD;
extern SmallInt BACKUPRESTORE_RESTOREFILECOUNT;
extern LongInt BACKUPRESTORE_RESTOREBYTECOUNT;
extern Str255 BACKUPRESTORE_G_RESTOREALLCOMPANYNAME;

// The file name every backup archive has.
Str255 BackupArchiveName();
// The company file (named company) as the company's newest backup holds it:
// the length of its data fork, and the date its backup folder is named with
// ("12/11/26"). False when the company has no backup, its newest archive's
// index cannot be read or holds no company file of that name.
bool CompanyFileInNewestBackup(const Str255& company, LongInt* dataLength, std::string* dated);

// A copy of a file of a company in one of its backups.
struct BackupCopy {
    LongInt archiveDirID = 0;  // the dated folder that holds the archive
    BackupIndex entry{};
    std::string dated;  // the date the folder is named with ("12/04/26")
};
// The copy of the file name (of backup category `category`) in the newest
// backup of the company (company file named company) that holds it whole:
// the archive's own checksum of the copy matches its bytes. An archive
// written before those checksums proves nothing and is passed by, as is a
// copy whose bytes do not match. Nothing when no backup holds such a copy.
std::optional<BackupCopy> NewestWholeCopy(const Str255& company, const Str255& name, SmallInt category);
// Puts the file back from the copy into folder dirID of the open company:
// written beside under a passing name, then in the place of the file as
// one change of the company (its journal), once the copy written beside
// matches the checksum it was found whole by (kMemberChangedErr: the
// backup changed since, and nothing is swapped). On an error the folder is
// as it was.
OSErr PutBackFromCopy(const BackupCopy& copy, LongInt dirID);

void BACKUPRESTORE_DOWNLOADRESTORERECORDS(const Str255& archiveName, SmallInt vRefNum, LongInt dirID,
                                          SmallInt& count);
void BACKUPRESTORE_KILLRESTORERECORDS();
void BACKUPRESTORE_MARKRECORDS(bool on);
void BACKUPRESTORE_MARKSPECIFICTYPES(SmallInt category, bool on);
bool BACKUPRESTORE_ANYTHING();
bool BACKUPRESTORE_NOTEVERYTHING();
void BACKUPRESTORE_CALCSELECTED();
// Sorts the member list by the column of header item 18 to 23 (name first for all but 19).
void BACKUPRESTORE_HANDLESORT(SmallInt item);
void BACKUPRESTORE_DOTHERESTORESORT(bool byCreated, bool byModified, bool bySize, bool byCategory, bool byName);
void BACKUPRESTORE_REMOVERESTOREHANDLE(Handle record);
bool BACKUPRESTORE_NOTTHESAMECOMPANY(const Str255& archiveName, LongInt vRefNum, LongInt dirID);

// Checks every index entry of the archive against the archive itself: each
// entry is whole, its name is one good file name, and its forks lie inside the
// archive's data fork; then the archive's checksums: of its index, and of
// every member's forks. Empty when the archive can be restored from, else why
// not (naming the damaged member). verified: the checksums were there and
// matched (false for an archive written before them, which is still restored).
std::string CheckRestoreArchive(const Str255& archiveName, LongInt dirID, bool* verified = nullptr);

bool BACKUPRESTORE_GETNEWFOLDEROPTIONS(bool& newCompany, Str255& name, bool forced);
// Makes the folder set of a restore run (a new company, or a fresh employee
// folder with the old one renamed). What it made or renamed is taken back
// when it fails, and by the restore run when no member could be restored.
bool BACKUPRESTORE_CREATENEWRESTOREFOLDERSET(bool newCompany, const Str255& name, LongInt& savedEmployeeDirID);
// Writes every marked member back: each is written beside its place first,
// and only when all are whole do they take their places. False (after telling
// the person why, naming the members that failed) when the archive is damaged
// or a member could not be written or placed; nothing of the run then stays.
bool BACKUPRESTORE_RESTORETHEFILES(SmallInt vRefNum, LongInt dirID, bool clean, const Str255& archiveName);
void BACKUPRESTORE_CLEANDIRECTORY();
void BACKUPRESTORE_REBUILDEMPLOYEELIST();
bool RestoreAll(Str255& companyName);
