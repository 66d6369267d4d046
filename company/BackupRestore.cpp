#include "company/BackupRestore.h"
#include "platform/FileLinks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <map>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <zlib.h>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/BackupRestoreRestore.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Durable.h"
#include "platform/DurableScratch.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Seal.h"
#include "platform/Folders.h"
#include "platform/Journal.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "ui/AlertText.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"
#include "platform/UnwrittenFiles.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"

LongInt BACKUPRESTORE_THEBACKUPPREFS = 4;

namespace {

constexpr SmallInt kNoCopyBuffer = 108;
constexpr int64_t kUnixEpochInMacSeconds = 2082844800;  // 1970-01-01 in seconds since 1904

// A copy buffer of the first size that can be had; empty when none.
std::vector<uint8_t> CopyBuffer(std::initializer_list<std::size_t> sizes) {
    for (std::size_t size : sizes) {
        try {
            return std::vector<uint8_t>(size);
        } catch (const std::bad_alloc&) {
        }
    }
    return {};
}

// Copies `length` bytes from the mark of `from` to the mark of `to`.
OSErr CopyBytes(SmallInt from, SmallInt to, LongInt length, std::vector<uint8_t>& buffer) {
    while (length > 0) {
        LongInt count = LongInt(std::min<std::size_t>(std::size_t(length), buffer.size()));
        const LongInt wanted = count;
        OSErr err = FSRead(from, &count, buffer.data());
        if (count > 0) {
            LongInt written = count;
            OSErr werr = FSWrite(to, &written, buffer.data());
            if (werr != noErr) return werr;
        }
        if (count != wanted) return err != noErr ? err : OSErr(eofErr);
        length -= count;
    }
    return noErr;
}

// Sets the data file's modification time to a date in seconds since 1904,
// local wall-clock time as the platform keeps dates.
void SetModificationTime(const std::string& path, LongWord macSeconds) {
    time_t wall = time_t(int64_t(macSeconds) - kUnixEpochInMacSeconds);
    struct tm fields {};
    if (!::gmtime_r(&wall, &fields)) return;
    fields.tm_isdst = -1;
    time_t t = ::mktime(&fields);
    if (t == time_t(-1)) return;
    struct timespec times[2] = {{t, 0}, {t, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A name beginning with `stem` and a number that is free in folder dirID.
// The numbers are tried from *next on (from 1 without it), and *next is left
// past the one taken: a run that gives many names in one folder asks for
// each once.
OSErr FreeScratchName(SmallInt vRefNum, LongInt dirID, Str255& name, const char* stem, int* next = nullptr) {
    const int first = next ? std::max(*next, 1) : 1;
    for (int n = first; n < first + 999; ++n) {
        name = Str255(stem + std::to_string(n));
        FSSpec spec;
        OSErr err = FSMakeFSSpec(vRefNum, dirID, name, &spec);
        if (err == fnfErr) {
            if (next) *next = n + 1;
            return noErr;
        }
        if (err != noErr) return err;
    }
    return dupFNErr;
}

// Writes the member described by `index` from the open archive into a new
// file `scratchName` of the target folder: both forks, Finder information
// and dates.
OSErr WriteMember(SmallInt archiveRef, const FSSpec& scratch, const BackupIndex& index, std::vector<uint8_t>& buffer) {
    OSErr err = FSpCreate(&scratch, index.creator, index.fileType, 0);
    if (err != noErr) return err;

    SmallInt fileRef = 0;
    err = FSpOpenDF(&scratch, fsRdWrPerm, &fileRef);
    if (err != noErr) return err;
    err = SetFPos(archiveRef, fsFromStart, index.dataStart);
    if (err == noErr) err = CopyBytes(archiveRef, fileRef, index.dataEnd - index.dataStart, buffer);
    OSErr cerr = FSClose(fileRef);
    if (err == noErr) err = cerr;
    if (err != noErr) return err;

    if (index.resEnd > index.resStart) {
        err = FSpOpenRF(&scratch, fsRdWrPerm, &fileRef);
        if (err != noErr) return err;
        err = SetFPos(archiveRef, fsFromStart, index.resStart);
        if (err == noErr) err = CopyBytes(archiveRef, fileRef, index.resEnd - index.resStart, buffer);
        cerr = FSClose(fileRef);
        if (err == noErr) err = cerr;
        if (err != noErr) return err;
    }

    FInfo info{};
    info.fdType = index.fileType;
    info.fdCreator = index.creator;
    info.fdFlags = uint16_t(index.finderFlags);
    info.fdLocation.v = index.iconV;
    info.fdLocation.h = index.iconH;
    info.fdFldr = index.folder;
    err = platform::SetFinderInfoAndDates(scratch, info, index.created, index.modified);
    if (err != noErr) return err;
    SetModificationTime(platform::PathOfSpec(scratch), index.modified);
    return noErr;
}

// Whether the member written back as scratch holds the bytes its entry's
// checksum was taken of: both forks read back through the file layer (which
// checks a file of the books against its seal as it reads). noErr, or
// kMemberChangedErr, or the error that kept them from being read.
OSErr CheckMemberWritten(const FSSpec& scratch, const BackupIndex& index, std::vector<uint8_t>& buffer) {
    unsigned long crc = crc32(0L, Z_NULL, 0);
    for (const bool resources : {false, true}) {
        const LongInt length = resources ? index.resEnd - index.resStart : index.dataEnd - index.dataStart;
        if (resources && length == 0) break;
        SmallInt ref = 0;
        OSErr err = resources ? FSpOpenRF(&scratch, fsRdPerm, &ref) : FSpOpenDF(&scratch, fsRdPerm, &ref);
        if (err != noErr) return err;
        LongInt eof = 0;
        err = GetEOF(ref, &eof);
        const bool read = err == noErr && eof == length && ContinueCrc(ref, length, crc, buffer);
        FSClose(ref);
        if (err != noErr) return err;
        if (!read) return kMemberChangedErr;
    }
    return crc == (unsigned long)(LongWord(index.reserved76)) ? OSErr(noErr) : OSErr(kMemberChangedErr);
}

}  // namespace

bool ContinueCrc(SmallInt ref, LongInt length, unsigned long& crc, std::vector<uint8_t>& buffer) {
    for (LongInt left = length; left > 0;) {
        LongInt count = std::min<LongInt>(left, LongInt(buffer.size()));
        const LongInt wanted = count;
        FSRead(ref, &count, buffer.data());
        if (count != wanted) return false;
        crc = crc32(crc, buffer.data(), uInt(count));
        left -= count;
    }
    return true;
}

SmallInt BACKUPRESTORE_RETRIEVEFROMTOME(const Str255& archiveName, LongInt archiveDirID, LongInt archiveVRefNum,
                                        LongInt targetDirID, const BackupIndex& index) {
    Str255 work;
    OSErr err = RetrieveMemberBeside(archiveName, archiveDirID, archiveVRefNum, targetDirID, index, work);
    if (err != noErr) return err;
    // The member is whole: it takes the place of any file of its name.
    Str255 aside;
    err = PlaceRestoredFile(targetDirID, work, Str255(index.name), aside);
    if (err != noErr) {
        HDelete(kVolumeRefNum, targetDirID, work);
        return err;
    }
    if (!aside.empty()) {
        err = HDelete(kVolumeRefNum, targetDirID, aside);
        if (err != noErr) {
            // The file it replaced could not be removed: it takes its name
            // back, so that no file of the folder is left under a scratch name.
            const Str255 name(index.name);
            if (HRename(kVolumeRefNum, targetDirID, name, work) == noErr &&
                HRename(kVolumeRefNum, targetDirID, aside, name) == noErr)
                HDelete(kVolumeRefNum, targetDirID, work);
            return err;
        }
    }
    return noErr;
}

SmallInt RetrieveMemberBeside(const Str255& archiveName, LongInt archiveDirID, LongInt archiveVRefNum,
                              LongInt targetDirID, const BackupIndex& index, Str255& workName, int* nextWorkNumber,
                              platform::journal::Journal* journal) {
    workName = Str255();
    // The index comes from an archive: its name must be a plain file name of
    // the target folder, and its forks must lie inside the archive.
    const Str255 memberName(index.name);
    if (!platform::IsGoodFileName(memberName)) return bdNamErr;

    std::vector<uint8_t> buffer = CopyBuffer({10000, 5000, 1000});
    if (buffer.empty()) return kNoCopyBuffer;

    SmallInt archiveRef = 0;
    OSErr err = HOpenDF(SmallInt(archiveVRefNum), archiveDirID, archiveName, fsRdPerm, &archiveRef);
    if (err != noErr) return err;
    LongInt archiveSize = 0;
    err = GetEOF(archiveRef, &archiveSize);
    const auto inside = [archiveSize](LongInt start, LongInt end) {
        return start >= 0 && start <= end && end <= archiveSize;
    };
    if (err == noErr && (!inside(index.dataStart, index.dataEnd) || !inside(index.resStart, index.resEnd)))
        err = eofErr;
    if (err != noErr) {
        FSClose(archiveRef);
        return err;
    }

    const SmallInt vRefNum = kVolumeRefNum;
    Str255 scratchName;
    FSSpec scratch{};
    err = FreeScratchName(vRefNum, targetDirID, scratchName, kRestoreWorkStem, nextWorkNumber);
    if (err == noErr) {
        err = FSMakeFSSpec(vRefNum, targetDirID, scratchName, &scratch);
        if (err == fnfErr) err = noErr;
    }
    if (err == noErr && journal && journal->open() &&
        !journal->recordNews({platform::PathOfSpec(scratch), platform::CompanionPathOfSpec(scratch)}))
        err = errno == ENOSPC ? OSErr(dskFulErr) : OSErr(ioErr);
    if (err == noErr) {
        err = WriteMember(archiveRef, scratch, index, buffer);
        // What is written is checked, not the archive as it was read before.
        if (err == noErr && index.reserved76 != 0) err = CheckMemberWritten(scratch, index, buffer);
        if (err != noErr) FSpDelete(&scratch);
    }
    FSClose(archiveRef);
    if (err == noErr) workName = scratchName;
    return err;
}

// A file of that name steps aside, the new one takes its name. At every
// moment one whole file stands under one of the names.
OSErr PlaceRestoredFile(LongInt dirID, const Str255& workName, const Str255& name, Str255& aside, int* nextAsideNumber) {
    const SmallInt vRefNum = kVolumeRefNum;
    aside = Str255();
    FSSpec existing;
    const bool hadOld = FSMakeFSSpec(vRefNum, dirID, name, &existing) == noErr;
    Str255 oldName;
    if (hadOld) {
        OSErr err = FreeScratchName(vRefNum, dirID, oldName, "Replaced file ", nextAsideNumber);
        if (err == noErr) err = HRename(vRefNum, dirID, name, oldName);
        if (err != noErr) return err;
    }
    OSErr err = HRename(vRefNum, dirID, workName, name);
    if (err != noErr) {
        if (hadOld) HRename(vRefNum, dirID, oldName, name);
        return err;
    }
    aside = oldName;
    return noErr;
}

OSErr PlaceRestoredMembers(const std::string& companyFolder, const Str255& archiveName,
                           const std::vector<RestoredMember>& members, Str255& failed,
                           platform::journal::Journal* runJournal) {
    const SmallInt vRefNum = kVolumeRefNum;
    failed = Str255();
    // The names the files replaced step aside to, and every rename, in order.
    struct Step {
        LongInt dirID;
        Str255 from, to;
        const RestoredMember* member;
    };
    std::vector<Step> steps;
    std::vector<Str255> asides;
    std::vector<LongInt> asideFolders;
    std::map<LongInt, int> asideNumbers;
    std::vector<std::pair<std::string, std::string>> moves;
    std::vector<std::string> folders;
    const auto move = [&](LongInt dirID, const Str255& from, const Str255& to) -> OSErr {
        FSSpec a{}, b{};
        OSErr err = FSMakeFSSpec(vRefNum, dirID, from, &a);
        if (err == fnfErr) err = noErr;
        if (err == noErr) err = FSMakeFSSpec(vRefNum, dirID, to, &b);
        if (err == fnfErr) err = noErr;
        if (err != noErr) return err;
        moves.emplace_back(platform::PathOfSpec(a), platform::PathOfSpec(b));
        moves.emplace_back(platform::CompanionPathOfSpec(a), platform::CompanionPathOfSpec(b));
        if (std::find(folders.begin(), folders.end(), platform::PathOfDirID(dirID)) == folders.end())
            folders.push_back(platform::PathOfDirID(dirID));
        return noErr;
    };
    for (const RestoredMember& m : members) {
        FSSpec existing{};
        if (FSMakeFSSpec(vRefNum, m.dirID, m.name, &existing) == noErr) {
            Str255 aside;
            OSErr err = FreeScratchName(vRefNum, m.dirID, aside, kRestoreAsideStem, &asideNumbers[m.dirID]);
            if (err == noErr) err = move(m.dirID, m.name, aside);
            if (err != noErr) {
                failed = m.name;
                return err;
            }
            steps.push_back({m.dirID, m.name, aside, &m});
            asides.push_back(aside);
            asideFolders.push_back(m.dirID);
        }
        if (const OSErr err = move(m.dirID, m.work, m.name); err != noErr) {
            failed = m.name;
            return err;
        }
        steps.push_back({m.dirID, m.work, m.name, &m});
    }
    // Every rename is in the journal, flushed, before the first is made.
    platform::journal::Journal own;
    const bool joined = runJournal && runJournal->open();
    platform::journal::Journal& journal = joined ? *runJournal : own;
    const std::string journalFolder = joined ? runJournal->folder() : companyFolder;
    // Puts back, in the process, the renames made so far (and all the run
    // made before them).
    const auto undo = [&](OSErr err) {
        if (journal.open()) {
            journal.abandon();
            const platform::journal::Recovery r = platform::journal::Recover(journalFolder);
            if (r.outcome != platform::journal::Outcome::kUndone)
                LogFailure("A restore could not be undone now; the next start undoes it: " + r.failedPath, ioErr);
        }
        return err;
    };
    if (!members.empty()) failed = members.front().name;  // (until the renames start)
    if (joined || platform::journal::JournalingOn()) {
        if (!joined && !journal.begin(companyFolder, "restoring files from a backup", archiveName.utf8()))
            return errno == EEXIST ? OSErr(fBsyErr) : errno == ENOSPC ? OSErr(dskFulErr) : OSErr(ioErr);
        for (const std::string& folder : folders) journal.flushAtCommit(folder);
        if (!journal.recordMoves(moves)) {
            const OSErr err = (errno == ENOSPC ? OSErr(dskFulErr) : OSErr(ioErr));
            if (joined) return undo(err);
            journal.discard();
            return err;
        }
    }
    failed = Str255();
    for (const Step& s : steps)
        if (const OSErr err = HRename(vRefNum, s.dirID, s.from, s.to); err != noErr) {
            failed = s.member->name;
            return undo(err);
        }
    // The commit: the folders of every rename flushed, the journal removed.
    if (journal.open() && !journal.commit()) {
        const OSErr err = errno == ENOSPC ? OSErr(dskFulErr) : OSErr(ioErr);
        journal.abandon();
        const platform::journal::Recovery r = platform::journal::Recover(journalFolder);
        if (r.outcome != platform::journal::Outcome::kNone) {
            failed = members.empty() ? Str255() : members.back().name;
            if (r.outcome != platform::journal::Outcome::kUndone)
                LogFailure("A restore could not be undone now; the next start undoes it: " + r.failedPath, ioErr);
            return err;
        }
        // The journal is gone: the commit point was passed, only the flush
        // of its folder failed. The members stand.
        LogFailure("The end of a restore could not be flushed to the disk after its journal was removed", err);
    }
    for (std::size_t i = 0; i < asides.size(); ++i) HDelete(vRefNum, asideFolders[i], asides[i]);
    return noErr;
}

// ---- Backup -----------------------------------------------------------------------------

namespace {

// Puts the complete file `work` in the place of `name`: a file of that name
// steps aside, the new one takes its name, then the old one goes.
OSErr SwapInFile(SmallInt vRefNum, LongInt dirID, const Str255& work, const Str255& name) {
    Str255 aside;
    const OSErr err = PlaceRestoredFile(dirID, work, name, aside);
    if (err == noErr && !aside.empty()) HDelete(vRefNum, dirID, aside);
    return err;
}

// Flushes the folder of a day's backup (the renames that put its archive in
// place) and the folders above it that the backup may have made (the
// company's, "Payroll Backups"), each with its parent: after a power cut the
// archive is found under its own name.
bool FlushBackupFolders(LongInt dayFolder) {
    std::string folder = platform::PathOfDirID(dayFolder);
    for (int level = 0; level < 4; ++level) {
        if (folder.empty() || !platform::durable::SyncFolder(folder)) return false;
        folder = std::filesystem::path(folder).parent_path().string();
    }
    return true;
}

constexpr SmallInt kMessageAlert = 1045;
constexpr SmallInt kReplaceAlert = 1059;
constexpr SmallInt kBackupStatusDialog = 11111;
constexpr DialogItemIndex kStatusNameItem = 2;
constexpr OSType kTempFileType = FourCC("temp");
constexpr ResType kBackupPrefType = FourCC("BUpf");
constexpr ResID kBackupPrefId = 128;

// The name an archive is written under until it is complete.
Str255 ArchiveWorkName(const Str255& name) {
    return Str255::fromBytes(std::string(name.bytes().substr(0, 20)) + " (writing)");
}

bool FileExists(SmallInt vRefNum, LongInt dirID, const Str255& name) {
    FSSpec spec;
    return FSMakeFSSpec(vRefNum, dirID, name, &spec) == noErr;
}

void ShowStop(const char* text) {
    ParamText(Str255(text), Str255(), Str255(), Str255());
    StopAlert(kMessageAlert, nullptr);
}

// Shows the name of the file being copied and drops one pending event. The
// name is drawn at most once a tick (a sixtieth of a second): a person could
// not read it faster, and drawing it for each of thousands of small files
// took a third of a backup. lastTick: the tick of the last drawing (0: none yet).
void UpdateStatusDialog(DialogPtr dialog, const Str255& name, unsigned long& lastTick) {
    if (!dialog) return;
    NoteProgress();
    EventRecord event{};
    const unsigned long now = TickCount();
    if (lastTick != 0 && now == lastTick) {
        GetNextEvent(everyEvent, &event);  // clicks and keys made during a backup are dropped
        return;
    }
    lastTick = now == 0 ? 1 : now;
    DialogItemType type = 0;
    Handle item = nullptr;
    Rect box{};
    GetDialogItem(dialog, kStatusNameItem, &type, &item, &box);
    if (item) SetDialogItemText(item, name);
    GrafPtr previous = nullptr;
    GetPort(&previous);
    WindowPtr window = GetDialogWindow(dialog);
    SetPortWindowPort(window);
    BeginUpdate(window);
    DrawDialog(dialog);
    EndUpdate(window);
    SetPort(previous);
    GetNextEvent(everyEvent, &event);  // clicks and keys made during a backup are dropped
}

// Puts the archive's appended bytes on disk before it takes the day's
// archive's place (its index is written whole once the members are in).
bool FlushArchive(SmallInt vRefNum, LongInt dirID, const Str255& name) {
    FSSpec spec{};
    if (FSMakeFSSpec(vRefNum, dirID, name, &spec) != noErr) return false;
    const int fd = ::open(platform::PathOfSpec(spec).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = platform::durable::Sync(fd);
    ::close(fd);
    return synced;
}

// Adds 'Indx' 128, 129, … and 'Isum' 128 to the current resource file, in
// that order: one entry a resource (big-endian) and a 'Isum' of version 1
// when the map can reference them all, else runs of kBackupIndexRun entries
// a resource and a 'Isum' of version 2 (the count as a LongInt). Either way
// 'Isum' holds the CRC-32 of the entries as stored, in id order.
OSErr AddIndexResources(const std::vector<BackupIndex>& entries) {
    const bool inRuns = entries.size() > kMaxBackupMembers;
    const std::size_t run = inRuns ? kBackupIndexRun : 1;
    uLong crc = crc32(0L, Z_NULL, 0);
    for (std::size_t first = 0, id = kFirstBackupIndexId; first < entries.size(); first += run, ++id) {
        const std::size_t count = std::min(run, entries.size() - first);
        Handle h = NewHandle(Size(count * sizeof(BackupIndex)));
        if (!h) return memFullErr;
        Handle one = NewHandle(sizeof(BackupIndex));
        if (!one) {
            DisposeHandle(h);
            return memFullErr;
        }
        for (std::size_t k = 0; k < count; ++k) {
            std::memcpy(*one, &entries[first + k], sizeof(BackupIndex));
            PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(one, Str255("BackupIndexHndl"));
            std::memcpy(*h + k * sizeof(BackupIndex), *one, sizeof(BackupIndex));
        }
        DisposeHandle(one);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(*h), uInt(count * sizeof(BackupIndex)));
        AddResource(h, kBackupIndexType, ResID(id), Str255());
        if (const OSErr err = ResError(); err != noErr) {
            DisposeHandle(h);
            return err;
        }
    }
    const std::size_t count = entries.size();
    std::vector<uint8_t> bytes;
    if (inRuns)
        bytes = {0, uint8_t(kBackupSumVersionInRuns), uint8_t(count >> 24), uint8_t(count >> 16), uint8_t(count >> 8),
                 uint8_t(count)};
    else
        bytes = {0, 1, uint8_t(count >> 8), uint8_t(count)};
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(crc >> shift));
    Handle h = nullptr;
    if (PtrToHand(bytes.data(), &h, Size(bytes.size())) != noErr) return memFullErr;
    AddResource(h, kBackupSumType, kBackupSumId, Str255());
    if (const OSErr err = ResError(); err != noErr) {
        DisposeHandle(h);
        return err;
    }
    return noErr;
}

}  // namespace

void BackupRecords() { BACKUPRESTORE_BACKUPVIAHARDDRIVE(true); }
void BackupRecordsAsked() { BACKUPRESTORE_BACKUPVIAHARDDRIVE(false); }

SmallInt BACKUPRESTORE_FIGUREFILETYPE(OSType fileType) {
    static const struct {
        OSType type;
        SmallInt category;
    } kTable[] = {
        {FourCC("Pr01"), kBackupEmployeeData}, {FourCC("Pr08"), kBackupPayHistory},
        {FourCC("TcRx"), kBackupTimeCardLogs}, {FourCC("PPln"), kBackupMiscEmployeeData},
        {FourCC("Eval"), kBackupEvaluation}, {FourCC("TEXT"), kBackupText}, {FourCC("EnTX"), kBackupEncryptedText},
        {FourCC("Pr06"), kBackupIncomes}, {FourCC("Pr05"), kBackupDeductions}, {FourCC("Pr04"), kBackupEmployerItems},
        {FourCC("PayC"), kBackupCompanyFile}, {FourCC("PrEz"), kBackupEmployeeList},
        {FourCC("pref"), kBackupPreferences}, {FourCC("Errs"), kBackupPreferences}, {FourCC("PrSA"), kBackupDefaults},
        {FourCC("PW2q"), kBackupQueue}, {FourCC("PWPq"), kBackupQueue}, {FourCC("PReg"), kBackupRegister},
        {FourCC("Preg"), kBackupRegister}, {FourCC("Flex"), kBackupRegister}, {FourCC("PrLo"), kBackupCheckForm},
        {FourCC("PyRP"), kBackupFreeFormReport}, {FourCC("PyRB"), kBackupEZReport},
    };
    for (const auto& row : kTable)
        if (row.type == fileType) return row.category;
    return kBackupUnknown;
}

bool BACKUPRESTORE_CREATEONEFOLDER(LongInt vRefNum, LongInt parentDirID, LongInt& newDirID, const Str255& name) {
    LongInt created = 0;
    if (DirCreate(SmallInt(vRefNum), parentDirID, name, &created) != noErr) return false;
    newDirID = created;
    return true;
}

SmallInt BACKUPRESTORE_RETURNFOLDERVREFNUM(LongInt& dirID, SmallInt vRefNum, LongInt parentDirID, const Str255& name,
                                           bool create) {
    if (!platform::IsGoodFileName(name)) return bdNamErr;
    CatInfo info;
    OSErr err = GetCatInfo(vRefNum, parentDirID, 0, name, &info);
    if (err == noErr) {
        // The backups go into folders of their own, never through a link planted in their place.
        FSSpec spec{};
        if (!info.isFolder ||
            (FSMakeFSSpec(vRefNum, parentDirID, name, &spec) == noErr && platform::IsSymbolicLink(spec)))
            return dirNFErr;
        dirID = info.dirID;
        // A folder a backup is written into is the owner's alone, as when made.
        if (create) platform::KeepFolderPrivate(dirID);
        return noErr;
    }
    if (err == fnfErr && create) {
        LongInt created = 0;
        if (BACKUPRESTORE_CREATEONEFOLDER(vRefNum, parentDirID, created, name)) {
            dirID = created;
            return noErr;
        }
    }
    return err;
}

SmallInt BACKUPRESTORE_BUILDTOME(const Str255& name, LongInt dirID, SmallInt vRefNum) {
    if (FileExists(vRefNum, dirID, name)) {
        ParamText(Str255("A backup for this date already exists!  Do you want to write over it?"), Str255(), Str255(),
                  Str255());
        if (CautionAlert(kReplaceAlert, nullptr) == 1) return -1;
    }
    // The new archive is made beside the old one, which stays until the new
    // one is complete.
    const Str255 work = ArchiveWorkName(name);
    HDelete(vRefNum, dirID, work);
    FSSpec spec;
    OSErr err = FSMakeFSSpec(vRefNum, dirID, work, &spec);
    if (err != fnfErr) return err == noErr ? OSErr(dupFNErr) : err;
    FSpCreateResFile(&spec, kBackupArchiveCreator, kBackupArchiveType, 0);
    err = ResError();
    if (err != noErr) HDelete(vRefNum, dirID, work);  // made, but without its empty map
    return err;
}

OSErr BackupTome::Open(const FSSpec& archive) {
    *this = BackupTome{};
    block = CopyBuffer({kBlockSize, 100000, 5000, 1000});
    if (block.empty()) return kNoCopyBuffer;
    spec = archive;
    CatInfo info;
    const OSErr err = GetCatInfo(spec.vRefNum, spec.parID, 0, Str255(spec.name), &info);
    if (err != noErr) return err;
    position = info.dataLength;
    return noErr;
}

OSErr BackupTome::AppendBlock() {
    if (failed != noErr) return failed;
    const LongInt appended = position - LongInt(used);
    if (used > 0) failed = platform::AppendToDataFork(spec, block.data(), used);
    used = 0;
    // Members whose bytes were in the block are not in the archive: their
    // entries go, and nothing more is added.
    if (failed != noErr)
        std::erase_if(entries, [appended](const BackupIndex& e) { return e.resEnd > appended; });
    return failed;
}

SmallInt BACKUPRESTORE_ADDTOTOME(const Str255& memberName, LongInt memberDirID, BackupTome& tome, SmallInt category,
                                 const CatInfo* known) {
    if (tome.block.empty()) return kNoCopyBuffer;
    if (tome.failed != noErr) return tome.failed;
    const SmallInt memberVRefNum = CARBONSUPPORT_ORIGINALVOLUME;

    BackupIndex index{};
    index.name = PStr<32>(memberName);
    index.category = category;
    index.reserved76 = 0;  // the checksum, made as the forks are copied
    CatInfo info;
    if (known) info = *known;
    if (known || GetCatInfo(memberVRefNum, memberDirID, 0, memberName, &info) == noErr) {
        index.fileType = info.finderInfo.fdType;
        index.creator = info.finderInfo.fdCreator;
        index.finderFlags = SmallInt(info.finderInfo.fdFlags);
        index.iconV = info.finderInfo.fdLocation.v;
        index.iconH = info.finderInfo.fdLocation.h;
        index.folder = info.finderInfo.fdFldr;
        index.created = info.createDate;
        index.modified = info.modDate;
    }
    index.dataStart = tome.position;

    // One fork of the member read into the archive's block, which goes onto
    // the end of the archive whenever it is full; only a failed write to the
    // archive counts, a failed read ends the fork; but a file of the books
    // whose bytes do not match its seal is never copied (a copy of it cut
    // short at the damage would pass for whole later): the member fails.
    // The archive being written is no one's file until it is swapped in, so
    // it grows in place; the run flushes it before the swap.
    uLong crc = crc32(0L, Z_NULL, 0);
    platform::seal::ForgetDamage();
    const auto copyFork = [&tome, &crc](SmallInt memberRef) -> OSErr {
        for (;;) {
            if (tome.used == tome.block.size())
                if (const OSErr err = tome.AppendBlock(); err != noErr) return err;
            const LongInt wanted = LongInt(tome.block.size() - tome.used);
            LongInt count = wanted;
            const OSErr read = FSRead(memberRef, &count, tome.block.data() + tome.used);
            if (read != noErr && read != eofErr && platform::seal::LastDamage()) return read;
            if (count > 0) {
                if (tome.position > INT32_MAX - count) return dskFulErr;  // the index's offsets are 32-bit
                crc = crc32(crc, tome.block.data() + tome.used, uInt(count));
                tome.used += std::size_t(count);
                tome.position += count;
            }
            if (count != wanted) return noErr;
        }
    };
    OSErr err = noErr;
    SmallInt memberRef = 0;
    if (HOpenDF(memberVRefNum, memberDirID, memberName, fsRdPerm, &memberRef) == noErr) {
        err = copyFork(memberRef);
        FSClose(memberRef);
    }
    index.dataEnd = tome.position;
    index.resStart = tome.position;
    if (err == noErr && HOpenRF(memberVRefNum, memberDirID, memberName, fsRdPerm, &memberRef) == noErr) {
        err = copyFork(memberRef);
        FSClose(memberRef);
    }
    index.resEnd = tome.position;
    index.reserved76 = LongInt(LongWord(crc));
    if (err != noErr) return err;
    tome.entries.push_back(index);
    return noErr;
}

SmallInt BACKUPRESTORE_FINISHTOME(BackupTome& tome) {
    if (tome.failed == noErr) tome.AppendBlock();
    const SmallInt previous = CurResFile();
    const SmallInt resRef = FSpOpenResFile(&tome.spec, fsRdWrShPerm);
    if (resRef <= 0) {
        UseResFile(previous);
        return ResError() != noErr ? ResError() : OSErr(ioErr);
    }
    UseResFile(resRef);
    OSErr err = AddIndexResources(tome.entries);
    // The map and every entry are written in one write of the fork as it closes.
    CloseResFile(resRef);
    if (err == noErr) err = ResError();
    UseResFile(previous);
    return err;
}

namespace backuprestore {
namespace {

// The companies whose backup is owed (their company file names).
std::vector<std::string>& Owed() {
    static std::vector<std::string> owed;
    return owed;
}
std::vector<std::string>& ClosingLines() {
    static std::vector<std::string> lines;
    return lines;
}
void ResetOwedBackups() {
    Owed().clear();
    ClosingLines().clear();
}
const GlobalReset kResetOwedBackups(&ResetOwedBackups);

// The company's backup was written: it is owed no longer.
void BackupWritten(const Str255& company) {
    std::erase_if(Owed(), [&](const std::string& name) { return EqualString(Str255::fromBytes(name), company, false, false); });
}
// The company's backup failed: it is owed until one is written.
void BackupFailed(const Str255& company) {
    BackupWritten(company);
    Owed().push_back(std::string(company.bytes()));
}

}  // namespace

const std::vector<std::string>& BackupClosingLines() { return ClosingLines(); }

}  // namespace backuprestore

void BACKUPRESTORE_BACKUPVIAHARDDRIVE(bool automatic) {
    // Every caller asks for the automatic location under Documents.
    // The day's archive the run is to write: a backup that fails is told to
    // the person and named at the run's end as a file not written.
    const Str255 companyFile(TheDefaults().fileNames[kFileCompany]);
    unsigned long now = 0;
    GetDateTime(&now);
    Str255 dateText;
    DateString(now, shortDate, dateText);
    dateText.append(" backup");
    const Str255 archiveName(kBackupArchiveName);
    std::string archivePath = "Payroll Backups/" + platform::DiskNameOf(companyFile) + "/" +
                              platform::DiskNameOf(dateText) + "/" + platform::DiskNameOf(archiveName);
    const auto fail = [&archivePath, &companyFile](const char* message, OSErr err) {
        backuprestore::BackupFailed(companyFile);
        platform::NoteFileNotWritten(archivePath, err != noErr ? err : OSErr(ioErr));
        ShowStop(message);
    };
    SmallInt vRefNum = 0;
    LongInt documents = 0;
    if (const OSErr err = FindFolder(kOnSystemDisk, kDocumentsFolderType, true, &vRefNum, &documents); err != noErr) {
        fail("Error accessing \"Payroll Backups\" folder.  Backup cancelled.", err);
        return;
    }
    archivePath = platform::PathOfDirID(documents) + "/" + archivePath;
    LongInt backups = 0;
    if (const OSErr err = BACKUPRESTORE_RETURNFOLDERVREFNUM(backups, vRefNum, documents, Str255("Payroll Backups"), true);
        err != noErr) {
        fail("Error accessing \"Payroll Backups\" folder.  Backup cancelled.", err);
        return;
    }
    LongInt companyFolder = 0;
    if (const OSErr err = BACKUPRESTORE_RETURNFOLDERVREFNUM(companyFolder, vRefNum, backups, companyFile, true);
        err != noErr) {
        fail("Error accessing company folder in \"Payroll Backups\".  Backup cancelled.", err);
        return;
    }
    LongInt archiveDirID = 0;
    if (const OSErr err = BACKUPRESTORE_RETURNFOLDERVREFNUM(archiveDirID, vRefNum, companyFolder, dateText, true);
        err != noErr) {
        fail("Error accessing today's backup folder in the \"Payroll Backups\" folder.  Backup cancelled.", err);
        return;
    }
    archivePath = platform::PathOfDirID(archiveDirID) + "/" + platform::DiskNameOf(archiveName);

    // The members: the company file, then the files of the folders, listed
    // once. The archive's index lists at most kMaxBackupArchiveMembers of them.
    struct Member {
        Str255 name;
        LongInt folder;
        SmallInt category;
        CatInfo entry;
    };
    std::vector<Member> members;
    {
        // Each folder is checked once while the program only reads.
        const platform::LookupsOfOneRun lookups;
        for (int slot : {3, 4, 2, 1}) {
            const LongInt folder = GLOBALVARIABLES_ALTVREFS[slot];
            for (SmallInt n = 1; n > 0; ++n) {
                CatInfo entry;
                if (GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, folder, n, Str255(), &entry) != noErr) break;
                if (entry.isFolder || entry.finderInfo.fdType == kTempFileType) continue;
                members.push_back(
                    {Str255(entry.name), folder, BACKUPRESTORE_FIGUREFILETYPE(entry.finderInfo.fdType), entry});
            }
        }
    }
    if (members.size() + 1 > kMaxBackupArchiveMembers) {
        backuprestore::BackupFailed(companyFile);
        platform::NoteFileNotWritten(archivePath, dskFulErr);
        ShowStop(("The backup was not made: the company's " + std::to_string(members.size() + 1) +
                  " files are more than one backup can list (" + std::to_string(kMaxBackupArchiveMembers) +
                  ").  Any earlier backup for this date was kept.")
                     .c_str());
        return;
    }

    // Declining to write over the day's backup keeps it: nothing failed, but
    // the backup holds nothing done since it was made, which is told.
    if (const SmallInt built = BACKUPRESTORE_BUILDTOME(archiveName, archiveDirID, vRefNum); built == -1) {
        backuprestore::ClosingLines().push_back("Backup kept:      " + archivePath +
                                                " (the earlier backup for this date, not written over: it holds "
                                                "nothing done since it was made)");
        if (!automatic)
            utilities::TellNotWritten("backup", "the backup already made for this date was kept, and it holds nothing "
                                                "done since it was made");
        return;
    } else if (built != noErr) {
        fail("The backup could not be made: its archive could not be created.  Any earlier backup for this date was "
             "kept.",
             built);
        return;
    }
    const Str255 work = ArchiveWorkName(archiveName);

    ParamText(Str255("backing up"), Str255(), Str255(), Str255());
    DialogPtr status = GetNewDialog(kBackupStatusDialog, nullptr, WindowPtr(-1));

    unsigned long shownAt = 0;
    BackupTome tome;
    FSSpec workSpec{};
    OSErr err = FSMakeFSSpec(vRefNum, archiveDirID, work, &workSpec);
    if (err == noErr) err = tome.Open(workSpec);
    bool complete = err == noErr;
    if (complete) {
        // While the members are copied (nothing waits for the person, who
        // cannot change the company meanwhile) each folder is checked once
        // and each member's name looked up once for both its forks; the
        // archive's growth forgets the names.
        const platform::LookupsOfOneRun lookups;
        UpdateStatusDialog(status, companyFile, shownAt);
        complete = BACKUPRESTORE_ADDTOTOME(companyFile, GLOBALVARIABLES_ALTVREFS[0], tome, kBackupCompanyFile) == noErr;
        for (const Member& m : members) {
            UpdateStatusDialog(status, m.name, shownAt);
            if (BACKUPRESTORE_ADDTOTOME(m.name, m.folder, tome, m.category, &m.entry) != noErr) {
                complete = false;
                break;
            }
        }
        // The rest of the members' bytes, then the index of every member the
        // archive holds whole; only for an archive that takes the day's
        // archive's place (a complete one, or an incomplete one where there
        // is none), so that an archive with an index under the working name
        // is always one the quit was putting in place.
        tome.AppendBlock();
        if (tome.failed != noErr) complete = false;
        if (complete || !FileExists(vRefNum, archiveDirID, archiveName)) err = BACKUPRESTORE_FINISHTOME(tome);
        if (tome.failed != noErr) complete = false;
    }
    if (status) DisposeDialog(status);

    // Only a complete archive takes the place of the day's archive; an
    // incomplete one is thrown away and the earlier archive stays. Without an
    // earlier archive the incomplete one is kept when it holds any file
    // whole: it lists exactly those.
    if (err != noErr || (!complete && (tome.entries.empty() || FileExists(vRefNum, archiveDirID, archiveName)))) {
        HDelete(vRefNum, archiveDirID, work);
        backuprestore::BackupFailed(companyFile);
        const OSErr why = err != noErr ? err : tome.failed != noErr ? OSErr(tome.failed) : OSErr(ioErr);
        platform::NoteFileNotWritten(archivePath, why);
        ShowStop("The backup could not be completed.  Any earlier backup for this date was kept.");
        return;
    }
    if (!FlushArchive(vRefNum, archiveDirID, work) || SwapInFile(vRefNum, archiveDirID, work, archiveName) != noErr) {
        HDelete(vRefNum, archiveDirID, work);
        backuprestore::BackupFailed(companyFile);
        platform::NoteFileNotWritten(archivePath, ioErr);
        ShowStop("The backup could not be completed.  Any earlier backup for this date was kept.");
        return;
    }
    if (!FlushBackupFolders(archiveDirID)) {
        backuprestore::BackupFailed(companyFile);
        platform::NoteFileNotWritten(archivePath, ioErr);
        ShowStop("The backup was put in place but could not be flushed to the disk.  It is written again at the next "
                 "quit.");
        return;
    }
    backuprestore::BackupWritten(companyFile);
    if (!complete) {
        backuprestore::BackupFailed(companyFile);
        // (The archive holds the files it lists whole; the others are not in
        // it, and are named: the index keeps the members' order.)
        platform::NoteFileNotWritten(archivePath, tome.failed != noErr ? OSErr(tome.failed) : OSErr(ioErr));
        std::vector<std::string> notCopied;
        std::size_t held = 0;
        const auto look = [&](const Str255& name) {
            if (held < tome.entries.size() && Str255(tome.entries[held].name) == name) ++held;
            else notCopied.push_back("\"" + name.utf8() + "\"");
        };
        look(companyFile);
        for (const Member& m : members) look(m.name);
        ShowStop(utilities::NamesWithin("Some files could not be copied into the backup: ", notCopied, ".").c_str());
        return;
    }
    platform::NoteFileWritten(archivePath);
    backuprestore::ClosingLines().push_back("Backup:           " + archivePath);
    if (!automatic)
        utilities::TellWritten("The backup", "\"" + archiveName.utf8() + "\" in the folder \"" + dateText.utf8() +
                                                 "\" of \"Payroll Backups\" in your Documents folder");
}

void BACKUPRESTORE_LOADBUPREFS() {
    BACKUPRESTORE_THEBACKUPPREFS = 4;
    const SmallInt previous = CurResFile();
    const SmallInt ref = HOpenResFile(GLOBALVARIABLES_SYSDRIVE, GLOBALVARIABLES_PDVREFNUM, Str255("Pay Defaults"),
                                      fsRdWrShPerm);
    if (ref <= 0) {
        UseResFile(previous);
        return;
    }
    UseResFile(ref);
    if (Handle h = Get1Resource(kBackupPrefType, kBackupPrefId)) {
        if (GetHandleSize(h) >= LongInt(sizeof(LongInt))) {
            Handle copy = NewHandle(sizeof(LongInt));
            std::memcpy(*copy, *h, sizeof(LongInt));
            PAYROLLVARIABLES_ADJRECORDBIGTOHOST(copy, Str255("BackupPrefHndl"));
            std::memcpy(&BACKUPRESTORE_THEBACKUPPREFS, *copy, sizeof(LongInt));
            DisposeHandle(copy);
        }
        ReleaseResource(h);
    }
    CloseResFile(ref);
    UseResFile(previous);
}

void BACKUPRESTORE_SAVEBUPREFS() {
    const SmallInt previous = CurResFile();
    const SmallInt ref = HOpenResFile(GLOBALVARIABLES_SYSDRIVE, GLOBALVARIABLES_PDVREFNUM, Str255("Pay Defaults"),
                                      fsRdWrShPerm);
    if (ref <= 0) {
        UseResFile(previous);
        return;
    }
    UseResFile(ref);
    Handle h = Get1Resource(kBackupPrefType, kBackupPrefId);
    if (!h) {
        h = NewHandle(sizeof(LongInt));
        AddResource(h, kBackupPrefType, kBackupPrefId, Str255("version 11 backup prefs"));
    } else {
        SetHandleSize(h, sizeof(LongInt));
    }
    std::memcpy(*h, &BACKUPRESTORE_THEBACKUPPREFS, sizeof(LongInt));
    PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(h, Str255("BackupPrefHndl"));
    ChangedResource(h);
    WriteResource(h);
    ReleaseResource(h);
    CloseResFile(ref);
    UseResFile(previous);
}

namespace backuprestore {
namespace {

namespace fs = std::filesystem;

// The Finder type of a file of folder dirID; 0 when it cannot be read.
OSType FileTypeOf(LongInt dirID, const Str255& name) {
    FSSpec spec{};
    FInfo info{};
    if (FSMakeFSSpec(kVolumeRefNum, dirID, name, &spec) != noErr || FSpGetFInfo(&spec, &info) != noErr) return 0;
    return info.fdCreator == kBackupArchiveCreator ? info.fdType : 0;
}

// One folder of a day's backup (in the folder of its company), or the
// company's folder itself (dayFolder false).
void CleanUpBackupFolder(const fs::path& folder, const std::string& company, bool dayFolder) {
    const LongInt dirID = platform::DirIDOfPath(folder.string());
    if (dirID == 0) return;
    std::error_code ec;
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && !entry.is_symlink(ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    const Str255 archive(kBackupArchiveName);
    const Str255 work = ArchiveWorkName(archive);
    const std::string workOnDisk = platform::DiskNameOf(work);
    // An archive complete under the working name (its index and every
    // checksum whole) is one the quit was putting in place when it stopped,
    // or whose rename never reached the disk: the rename is finished, and
    // the files it leaves (an earlier archive set aside) go below.
    if (dayFolder && std::find(names.begin(), names.end(), workOnDisk) != names.end()) {
        bool verified = false;
        if (CheckRestoreArchive(work, dirID, &verified).empty() && verified &&
            SwapInFile(kVolumeRefNum, dirID, work, archive) == noErr) {
            FlushBackupFolders(dirID);
            PAYROLLVARIABLES_CONSOLEWRITE(Str255("Put in place the complete backup that an earlier run left unrenamed: " +
                                                 folder.string() + "/" + kBackupArchiveName));
        }
    }
    bool unfinished = false;
    for (const std::string& name : names) {
        if (platform::durable::IsScratchName(name)) {
            fs::remove(folder / name, ec);
            PAYROLLVARIABLES_CONSOLEWRITE(Str255("Removed a scratch file of an earlier run: " + name));
            continue;
        }
        // The archive being written is known by its name alone, whatever a
        // stop left of it: a data fork of any length, with or without its
        // companion, or the companion alone.
        const Str255 macName = Str255::fromBytes(Utf8ToMacRoman(name));
        const bool workFile = EqualString(macName, work, false, false);
        const bool workCompanion = !workFile && name == "._" + workOnDisk;
        if (!workFile && !workCompanion) continue;
        if (workCompanion && fs::exists(folder / workOnDisk, ec)) continue;  // goes with its file
        const bool removed = workFile ? HDelete(kVolumeRefNum, dirID, macName) == noErr : fs::remove(folder / name, ec);
        if (!removed) continue;
        unfinished = true;
        PAYROLLVARIABLES_CONSOLEWRITE(
            Str255("Removed an unfinished backup of an earlier run: " + folder.string() + "/" + name));
    }
    // An archive that stepped aside for a new one the run did not finish putting in place.
    for (const std::string& name : names) {
        const Str255 macName = Str255::fromBytes(Utf8ToMacRoman(name));
        if (name.rfind("Replaced file ", 0) != 0 || FileTypeOf(dirID, macName) != kBackupArchiveType) continue;
        if (!FileExists(kVolumeRefNum, dirID, archive)) {
            if (HRename(kVolumeRefNum, dirID, macName, archive) == noErr)
                PAYROLLVARIABLES_CONSOLEWRITE(Str255("Put back the backup that an earlier run had set aside: " +
                                                     folder.string() + "/" + kBackupArchiveName));
            unfinished = true;
        } else if (HDelete(kVolumeRefNum, dirID, macName) == noErr) {
            PAYROLLVARIABLES_CONSOLEWRITE(Str255("Removed an earlier backup left aside by an earlier run: " + name));
        }
    }
    // A day's folder without its archive is a backup that failed (the disk
    // was full, say): the failed run took away what it had written, and the
    // backup is owed still. The folder goes when nothing is left in it.
    if (dayFolder && !FileExists(kVolumeRefNum, dirID, archive)) {
        unfinished = true;
        if (fs::is_empty(folder, ec) && fs::remove(folder, ec))
            PAYROLLVARIABLES_CONSOLEWRITE(Str255("Removed the empty folder of a backup that failed: " + folder.string()));
    }
    if (unfinished && std::find(Owed().begin(), Owed().end(), company) == Owed().end()) Owed().push_back(company);
}

}  // namespace

void CleanUpUnfinishedBackups() {
    SmallInt vRefNum = 0;
    LongInt documents = 0;
    if (FindFolder(kOnSystemDisk, kDocumentsFolderType, false, &vRefNum, &documents) != noErr) return;
    CatInfo info;
    if (GetCatInfo(vRefNum, documents, 0, Str255("Payroll Backups"), &info) != noErr || !info.isFolder) return;
    const fs::path backups = platform::PathOfDirID(info.dirID);
    if (backups.empty()) return;
    // The backups hold whole companies: the owner's alone, kept ones too.
    platform::durable::KeepTreeOwnersAlone(backups.string());
    std::error_code ec;
    // "Payroll Backups/<company>/<date> backup/"; scratch copies anywhere below.
    for (const fs::directory_entry& company : fs::directory_iterator(backups, ec)) {
        if (!company.is_directory(ec) || company.is_symlink(ec)) continue;
        const std::string companyName = Utf8ToMacRoman(company.path().filename().string());
        CleanUpBackupFolder(company.path(), companyName, false);
        std::vector<fs::path> days;
        for (const fs::directory_entry& day : fs::directory_iterator(company.path(), ec))
            if (day.is_directory(ec) && !day.is_symlink(ec)) days.push_back(day.path());
        for (const fs::path& day : days) CleanUpBackupFolder(day, companyName, true);
    }
}

bool BackupOwed(const Str255& company) {
    return std::any_of(Owed().begin(), Owed().end(),
                       [&](const std::string& name) { return EqualString(Str255::fromBytes(name), company, false, false); });
}

}  // namespace backuprestore
