// The reader of backup archives ('Tome'): the restore's check of a whole
// archive and its member list, over an archive built from the input, and
// the member reader over the archives the check accepts.
//   bytes 0-3: the length of the resource fork (big-endian, cut to what
//   follows); then the resource fork; the rest is the data fork.
// Invariants: the check and the list change no byte of the archive and make
// no file; the list holds at most the members a restore can list, each named
// by a plain file name when the archive is accepted; an accepted archive's
// entries (read here by hand: the 'Indx' resources' bytes in id order, 80
// bytes an entry) are as many as the list's, lie inside its data fork, and
// each is written back whole with exactly its two forks' bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "company/BackupRestore.h"
#include "company/BackupRestoreRestore.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Resources.h"

namespace fs = std::filesystem;

namespace {

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The entries of the archive's index, decoded by hand from the stored bytes.
std::vector<BackupIndex> EntriesByHand(const FSSpec& archive) {
    std::string stored;
    const SmallInt previous = CurResFile();
    const SmallInt ref = FSpOpenResFile(&archive, fsRdPerm);
    FUZZ_CHECK(ref > 0);
    UseResFile(ref);
    const SmallInt count = Count1Resources(kBackupIndexType);
    for (SmallInt i = 0; i < count; ++i) {
        Handle h = Get1Resource(kBackupIndexType, SmallInt(kFirstBackupIndexId + i));
        FUZZ_CHECK(h != nullptr);
        stored.append(*h, std::size_t(GetHandleSize(h)));
        ReleaseResource(h);
    }
    CloseResFile(ref);
    UseResFile(previous);
    FUZZ_CHECK(stored.size() % sizeof(BackupIndex) == 0);
    std::vector<BackupIndex> entries;
    for (std::size_t at = 0; at < stored.size(); at += sizeof(BackupIndex)) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(stored.data()) + at;
        BackupIndex e{};
        std::memcpy(&e.name, p, 33);
        e.fileType = Be32(p + 36);
        e.creator = Be32(p + 40);
        e.dataStart = LongInt(Be32(p + 52));
        e.dataEnd = LongInt(Be32(p + 56));
        e.resStart = LongInt(Be32(p + 60));
        e.resEnd = LongInt(Be32(p + 64));
        e.created = Be32(p + 68);
        e.modified = Be32(p + 72);
        entries.push_back(e);
    }
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::size_t forkSize = std::min<std::size_t>(Be32(data), size - 4);
    const std::vector<uint8_t> fork(data + 4, data + 4 + forkSize);
    const std::string dataFork(reinterpret_cast<const char*>(data) + 4 + forkSize, size - 4 - forkSize);

    fuzz::ResetPlatform();
    fuzz::ClearScratchHome();
    const Str255 name(kBackupArchiveName);
    FSSpec archive{};
    OSErr err = FSMakeFSSpec(0, fsRtDirID, name, &archive);
    if (err == fnfErr) err = FSpCreate(&archive, kBackupArchiveCreator, kBackupArchiveType, 0);
    FUZZ_CHECK(err == noErr);
    FUZZ_CHECK(fuzz::WriteFile(platform::PathOfSpec(archive), dataFork));
    FUZZ_CHECK(platform::WriteResourceFork(archive, fork) == noErr);
    const std::string companion = fuzz::ReadFile(platform::CompanionPathOfSpec(archive));

    bool verified = true;
    const std::string problem = CheckRestoreArchive(name, fsRtDirID, &verified);
    FUZZ_CHECK(problem.empty() || !verified);
    SmallInt listed = -1;
    BACKUPRESTORE_DOWNLOADRESTORERECORDS(name, 0, fsRtDirID, listed);
    std::size_t records = 0;
    for (Handle h = BACKUPRESTORE_FIRSTRESTORERECORD; h; h = (**TypedHandle<RestoreRec>(h)).next) {
        const RestoreRec& r = **TypedHandle<RestoreRec>(h);
        FUZZ_CHECK(r.index == SmallInt(records));
        if (problem.empty()) FUZZ_CHECK(platform::IsGoodFileName(Str255(r.name)));
        ++records;
    }
    BACKUPRESTORE_KILLRESTORERECORDS();
    FUZZ_CHECK(listed >= 0 && std::size_t(listed) == records);
    FUZZ_CHECK(records <= kMaxBackupArchiveMembers);
    // Reading changed nothing: the archive and its companion alone, as written.
    FUZZ_CHECK(fuzz::ReadFile(platform::PathOfSpec(archive)) == dataFork);
    FUZZ_CHECK(fuzz::ReadFile(platform::CompanionPathOfSpec(archive)) == companion);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(fuzz::ScratchHome())) ++files;
    FUZZ_CHECK(files == 2);
    if (!problem.empty()) return 0;

    const std::vector<BackupIndex> entries = EntriesByHand(archive);
    FUZZ_CHECK(entries.size() == records && !entries.empty());
    LongInt target = 0;
    FUZZ_CHECK(DirCreate(0, fsRtDirID, Str255("Target"), &target) == noErr);
    for (std::size_t i = 0; i < std::min<std::size_t>(entries.size(), 16); ++i) {
        const BackupIndex& e = entries[i];
        FUZZ_CHECK(e.dataStart >= 0 && e.dataStart <= e.dataEnd && std::size_t(e.dataEnd) <= dataFork.size());
        FUZZ_CHECK(e.resStart >= 0 && e.resStart <= e.resEnd && std::size_t(e.resEnd) <= dataFork.size());
        FUZZ_CHECK(BACKUPRESTORE_RETRIEVEFROMTOME(name, fsRtDirID, 0, target, e) == noErr);
        FSSpec member{};
        FUZZ_CHECK(FSMakeFSSpec(0, target, Str255(e.name), &member) == noErr);
        FUZZ_CHECK(fuzz::ReadFile(platform::PathOfSpec(member)) ==
                   dataFork.substr(std::size_t(e.dataStart), std::size_t(e.dataEnd - e.dataStart)));
        std::vector<uint8_t> memberFork;
        FUZZ_CHECK(platform::ReadResourceFork(member, memberFork) == noErr);
        FUZZ_CHECK(std::string(memberFork.begin(), memberFork.end()) ==
                   dataFork.substr(std::size_t(e.resStart), std::size_t(e.resEnd - e.resStart)));
    }
    return 0;
}
