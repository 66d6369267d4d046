// Backups and restores of a company: the archive file ('Tome', creator
// 'DivA') that holds copies of a company's files, the backup run that writes
// it, and the restore that writes chosen members back.
//
// The archive's data fork holds, for each member in the order it was added,
// the member's whole data fork immediately followed by its whole resource
// fork, byte for byte. Its resource fork holds one 'Indx' resource per member
// (ids 128, 129, … in the same order, empty names), each a BackupIndex
// (80 bytes, big-endian, type name "BackupIndexHndl").
//
// Checksums: each entry's last word (reserved76) holds the CRC-32 (zlib) of
// the member's data fork followed by its resource fork, and the archive's
// 'Isum' 128 holds a SmallInt version (1), a SmallInt count of entries and
// the CRC-32 of the entries as stored (80 bytes each, in id order). The
// members' bytes go onto the archive in large blocks as they are read; the
// entries and 'Isum' are written together once the members are in. A restore verifies all of it before it writes
// anything. An archive without 'Isum' 128 whose entries all hold 0 there was
// written before the checksums: it is restored unverified.
//
// Archives of many members. A resource map can reference at most
// kMaxBackupMembers resources besides 'Isum' (its 16-bit name-list offset
// must reach past its references), so an archive of more members keeps its
// index in runs: 'Indx' 128, 129, … each hold kBackupIndexRun consecutive
// entries (the last one the rest), the same 80-byte entries one after the
// other, and 'Isum' 128 is 10 bytes: SmallInt version 2, a LongInt count of
// entries and the CRC-32 of all entries as stored, in id order (the same
// bytes the first form's checksum covers). The data fork and the entries are
// as in the first form, so an archive of at most kMaxBackupMembers members
// stays byte for byte what it always was, and the day's archive is still
// one file, replaced all or nothing. The form is told by 'Isum''s version:
// without version 2 every 'Indx' must be one entry. The restore lists at most
// kMaxBackupArchiveMembers members (its list counts them in a SmallInt), so a
// backup of more files says so and writes nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/MacTypes.h"

#pragma pack(push, 2)
struct BackupIndex {
    PStr<32> name;        // 0: the member's file name
    uint8_t reserved33;   // 33
    SmallInt category;    // 34: kBackup… category
    OSType fileType;      // 36: Finder information (FInfo), as the file system reports it
    OSType creator;       // 40
    SmallInt finderFlags; // 44
    SmallInt iconV;       // 46
    SmallInt iconH;       // 48
    SmallInt folder;      // 50
    LongInt dataStart;    // 52: where the member's data fork begins in the archive's data fork
    LongInt dataEnd;      // 56: exclusive
    LongInt resStart;     // 60: equal to dataEnd
    LongInt resEnd;       // 64: exclusive
    LongWord created;     // 68
    LongWord modified;    // 72
    LongInt reserved76;   // 76: the CRC-32 of the member's two forks (0 in archives without checksums)
};
#pragma pack(pop)
static_assert(sizeof(BackupIndex) == 80, "BackupIndex is stored as 80 bytes");
static_assert(offsetof(BackupIndex, category) == 34 && offsetof(BackupIndex, fileType) == 36 &&
              offsetof(BackupIndex, dataStart) == 52 && offsetof(BackupIndex, created) == 68 &&
              offsetof(BackupIndex, reserved76) == 76);

constexpr OSType kBackupArchiveType = FourCC("Tome");
constexpr OSType kBackupArchiveCreator = FourCC("DivA");
// The file name of every archive a backup run makes; backup and restore share it.
inline constexpr const char* kBackupArchiveName = "Payroll Backup";
constexpr ResType kBackupIndexType = FourCC("Indx");
constexpr SmallInt kFirstBackupIndexId = 128;
constexpr ResType kBackupSumType = FourCC("Isum");
constexpr ResID kBackupSumId = 128;
constexpr std::size_t kBackupSumSize = 8;
// The members one archive can list: its resource map (a 28-byte header, two
// types of 8 bytes after a 2-byte count, 12 bytes a reference) must end its
// references within the 65,535 bytes a map's name-list offset can reach, and
// the checksum takes one of them.
constexpr std::size_t kMaxBackupMembers = (0xFFFF - 28 - 2 - 2 * 8) / 12 - 1;
// The second form of the index (more members than the above): entries a
// resource, its 'Isum' version and size, and the members a restore can list.
constexpr std::size_t kBackupIndexRun = 1024;
constexpr SmallInt kBackupSumVersionInRuns = 2;
constexpr std::size_t kBackupSumInRunsSize = 10;
constexpr std::size_t kMaxBackupArchiveMembers = 0x7FFF;

// Backup categories (the member's Finder file type decides).
enum : SmallInt {
    kBackupEmployeeData = 0,
    kBackupPayHistory = 1,
    kBackupTimeCardLogs = 2,
    kBackupMiscEmployeeData = 3,
    kBackupEvaluation = 4,
    kBackupText = 5,
    kBackupEncryptedText = 6,
    kBackupIncomes = 10,
    kBackupDeductions = 11,
    kBackupEmployerItems = 12,
    kBackupCompanyFile = 20,
    kBackupEmployeeList = 22,
    kBackupPreferences = 25,
    kBackupDefaults = 28,
    kBackupQueue = 30,
    kBackupRegister = 32,
    kBackupCheckForm = 35,
    kBackupFreeFormReport = 40,
    kBackupEZReport = 41,
    kBackupUnknown = 32766,
};

// The backup preference ('BUpf' 128 "version 11 backup prefs" in "Pay
// Defaults", type name "BackupPrefHndl"); 4 when missing.
extern LongInt BACKUPRESTORE_THEBACKUPPREFS;

// ---- Backup -----------------------------------------------------------------------------
// The day's backup written without being asked (the quit, a company
// switched with its backup): what became of it is told by the run's
// closing lines (BackupClosingLines) and, when it fails, by a message.
void BackupRecords();
// File > Backup…: the same backup, and a message says whether it was
// written (and where) or why not.
void BackupRecordsAsked();
void BACKUPRESTORE_BACKUPVIAHARDDRIVE(bool automatic);
SmallInt BACKUPRESTORE_BUILDTOME(const Str255& name, LongInt dirID, SmallInt vRefNum);
// The archive a backup run is writing: its data fork grows by one block of
// members' bytes at a time, and the members' entries are kept here until
// BACKUPRESTORE_FINISHTOME writes them.
struct BackupTome {
    static constexpr std::size_t kBlockSize = 1 << 20;
    FSSpec spec{};
    std::vector<uint8_t> block;  // bytes read and not yet appended: the first `used`
    std::size_t used = 0;
    LongInt position = 0;  // the archive's length, with the block's bytes
    std::vector<BackupIndex> entries;  // of the members read whole (host byte order)
    OSErr failed = noErr;  // the first failed write to the archive: nothing more is added

    // Starts on the (empty) archive `archive`; 108 when no block could be had.
    OSErr Open(const FSSpec& archive);
    // Appends the block; on failure the entries of members not wholly in the
    // archive go.
    OSErr AppendBlock();
};
// Adds one member (its two forks and its index entry) to the archive being
// written; returns 0, 108 when no copy buffer could be had, or the error of
// a failed write to the archive (then, and after it, nothing more is added),
// dskFulErr for a member that would reach past the 2 GB the index's offsets
// can hold (it is not added). The member's Finder information and dates are read from its folder, or
// taken from `known` (its catalog entry just listed) when given.
SmallInt BACKUPRESTORE_ADDTOTOME(const Str255& memberName, LongInt memberDirID, BackupTome& tome, SmallInt category,
                                 const CatInfo* known = nullptr);
// Appends the last block and writes the index of every member the archive
// holds whole, with its checksum, in one write of the archive's resource
// fork. Returns the error of that write (a failed append is in tome.failed).
SmallInt BACKUPRESTORE_FINISHTOME(BackupTome& tome);
// Writes one member back as a file of its index name in folder targetDirID
// (on the platform's volume): written beside under a passing name and moved
// in, over any file of that name, only when whole. bdNamErr when the index
// name is no plain file name, eofErr when a fork's range lies outside the
// archive's data fork, 108 when no copy buffer could be had, else the file
// system's error; on any error the target folder is as it was.
SmallInt BACKUPRESTORE_RETRIEVEFROMTOME(const Str255& archiveName, LongInt archiveDirID, LongInt archiveVRefNum,
                                        LongInt targetDirID, const BackupIndex& index);
// The two halves of the above, for a restore that places its members only
// when every one of them is whole. RetrieveMemberBeside writes the member as
// a new file under a free passing name of folder targetDirID (workName); on
// any error (those above) nothing of it is left.
// The passing names are numbered; a run that writes many members into one
// folder before it places them passes one counter a folder (nextWorkNumber,
// nextAsideNumber: the number to try first, left past the one taken), so
// that each name is found at once however many of them stand there.
// With a journal (open), the passing name and its companion are recorded in
// it as made before the member is written, so that undoing the journal
// takes them away (and a folder the change made is empty again).
// A member whose entry carries a checksum is read back once written, through
// the file layer (so a file of the books is checked against its seal too),
// and kept only when its two forks match that checksum: an archive changed
// since it was checked gives kMemberChangedErr, and nothing of the member is
// left.
SmallInt RetrieveMemberBeside(const Str255& archiveName, LongInt archiveDirID, LongInt archiveVRefNum,
                              LongInt targetDirID, const BackupIndex& index, Str255& workName,
                              int* nextWorkNumber = nullptr, platform::journal::Journal* journal = nullptr);
// The error of a member written back whose bytes do not match the checksum
// of its entry (the read-verify error of the file system).
inline constexpr OSErr kMemberChangedErr = -68;
// Continues crc (a CRC-32 of zlib) with length bytes read from the mark of
// the open file ref, through buffer: false when they cannot all be read.
bool ContinueCrc(SmallInt ref, LongInt length, unsigned long& crc, std::vector<uint8_t>& buffer);
// Puts the whole file workName of folder dirID in the place of name. A file
// that stood there is kept under a free passing name (aside, empty when there
// was none) for the caller to delete or to put back. On error the folder is
// as it was.
OSErr PlaceRestoredFile(LongInt dirID, const Str255& workName, const Str255& name, Str255& aside,
                        int* nextAsideNumber = nullptr);
// The name stem of the files a restore's members take the place of, kept
// until every member is in place: a start that finds one after its journal
// was undone (or committed) removes it.
inline constexpr const char* kRestoreAsideStem = "Replaced in a restore ";
// The stem of the names a restore's members are written under beside their
// places until they take them.
inline constexpr const char* kRestoreWorkStem = "Restoring member ";
// Whether a file name (as the file layer gives it) is one of those two: a
// file of no company, never listed or read as one of its files.
inline bool IsRestoreScratchName(std::string_view name) {
    for (const std::string_view stem : {std::string_view(kRestoreAsideStem), std::string_view(kRestoreWorkStem)})
        if (name.size() > stem.size() && name.substr(0, stem.size()) == stem &&
            name.find_first_not_of("0123456789", stem.size()) == std::string_view::npos)
            return true;
    return false;
}
// A member written whole beside its place (work, in folder dirID) that is to
// take the place of the file name.
struct RestoredMember {
    LongInt dirID = 0;
    Str255 work, name;
};
// Puts every member in its place as one change of the company whose folder
// is at companyFolder: the renames go through the company's journal, so that
// a stop anywhere among them leaves, after the next start, every file as it
// was or every member in its place. The files the members replace go once
// all are in. On an error (failed names the member; the journal could not
// be made or a rename failed) every file is as it was, the members under
// their work names. A restore whose change began before its members were
// written (a fresh employee folder, a new company) passes its journal (open):
// the renames join it, its commit is theirs, and on an error it is undone
// whole (what it made before the members too).
OSErr PlaceRestoredMembers(const std::string& companyFolder, const Str255& archiveName,
                           const std::vector<RestoredMember>& members, Str255& failed,
                           platform::journal::Journal* journal = nullptr);
// The category of a file of Finder type fileType.
SmallInt BACKUPRESTORE_FIGUREFILETYPE(OSType fileType);
SmallInt BACKUPRESTORE_RETURNFOLDERVREFNUM(LongInt& dirID, SmallInt vRefNum, LongInt parentDirID, const Str255& name,
                                           bool create);
bool BACKUPRESTORE_CREATEONEFOLDER(LongInt vRefNum, LongInt parentDirID, LongInt& newDirID, const Str255& name);
void BACKUPRESTORE_LOADBUPREFS();
void BACKUPRESTORE_SAVEBUPREFS();

// ---- Restore ----------------------------------------------------------------------------
// The name a category is shown by ("Unknown" for any value not in the table).
Str255 BACKUPRESTORE_RETURNFILETYPE(SmallInt category);
// The restore window, run to its end.
void BACKUPRESTORE_RESTORERECORDS(bool restoreAll);

// ---- Backups left unfinished ------------------------------------------------------------
namespace backuprestore {
// At start: the backups that an earlier run left unfinished in the "Payroll
// Backups" folder (the program stopped while writing one) are cleaned up: an
// archive still being written (" (writing)") goes, together with the scratch
// copies of the file layer; an earlier archive that had stepped aside for a
// new one ("Replaced file N") takes its place again when the day's archive
// is missing, and goes when it is there. The company of each unfinished
// archive owes its backup, which the next quit writes again.
void CleanUpUnfinishedBackups();
// Whether the backup of the company whose company file is named company is
// owed (an unfinished one was cleaned up and none written since).
bool BackupOwed(const Str255& company);
// The run's closing lines about its backups, in order: "Backup:" and the
// archive written, or "Backup kept:" and the day's earlier archive when
// writing over it was declined.
const std::vector<std::string>& BackupClosingLines();
}  // namespace backuprestore
