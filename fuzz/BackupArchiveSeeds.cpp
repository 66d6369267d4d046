// Makes the seeds of the BackupArchive harness: an archive of three members
// written by the backup's own routines (one entry a resource, with its
// checksums), the same archive with its index kept in runs of two entries
// (the form of archives of many members), and one as archives were written
// before the checksums. Each seed is the harness's input: the resource
// fork's length (4 bytes, big-endian), the resource fork, the data fork.
//   BackupArchiveSeeds <seed folder>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "company/BackupRestore.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Resources.h"

namespace fs = std::filesystem;

namespace {

std::string seedFolder;

FSSpec Spec(const char* name) {
    FSSpec spec{};
    const OSErr err = FSMakeFSSpec(0, fsRtDirID, Str255(name), &spec);
    if (err != noErr && err != fnfErr) fuzz::Fail("cannot name a scratch file");
    return spec;
}

void Member(const char* name, OSType type, const std::string& data, const std::string& fork) {
    FSSpec spec = Spec(name);
    if (FSpCreate(&spec, FourCC("DivA"), type, 0) != noErr) fuzz::Fail("cannot create a member");
    if (!fuzz::WriteFile(platform::PathOfSpec(spec), data)) fuzz::Fail("cannot write a member");
    if (platform::WriteResourceFork(spec, std::vector<uint8_t>(fork.begin(), fork.end())) != noErr)
        fuzz::Fail("cannot write a member's fork");
}

// An archive file of this data fork whose resource fork holds these 'Indx'
// resources (ids from 128) and, when given, this 'Isum' 128; kept as a seed.
void Keep(const char* seedName, const std::string& data, const std::vector<std::string>& index,
          const std::string& sum) {
    FSSpec spec = Spec(seedName);
    FSpCreateResFile(&spec, kBackupArchiveCreator, kBackupArchiveType, 0);
    if (ResError() != noErr) fuzz::Fail("cannot create an archive");
    const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
    if (ref <= 0) fuzz::Fail("cannot open an archive's resources");
    const auto add = [](const std::string& bytes, ResType type, ResID id) {
        Handle h = nullptr;
        if (PtrToHand(bytes.data(), &h, Size(bytes.size())) != noErr) fuzz::Fail("no memory");
        AddResource(h, type, id, Str255());
        if (ResError() != noErr) fuzz::Fail("cannot add a resource");
    };
    for (std::size_t i = 0; i < index.size(); ++i) add(index[i], kBackupIndexType, ResID(kFirstBackupIndexId + i));
    if (!sum.empty()) add(sum, kBackupSumType, kBackupSumId);
    CloseResFile(ref);
    if (ResError() != noErr) fuzz::Fail("cannot write an archive's resources");
    std::vector<uint8_t> fork;
    if (platform::ReadResourceFork(spec, fork) != noErr) fuzz::Fail("cannot read an archive's resources");
    std::string seed;
    for (int shift = 24; shift >= 0; shift -= 8) seed.push_back(char(fork.size() >> shift));
    seed.append(fork.begin(), fork.end());
    seed += data;
    if (!fuzz::WriteFile(seedFolder + "/" + seedName, seed)) fuzz::Fail("cannot write a seed");
}

}  // namespace

int main(int argc, char** argv) {
    seedFolder = fuzz::SeedFolderArgument(argc, argv);

    // Three members, written into an archive by the backup's own routines.
    Member("Beta", FourCC("PayC"), "company record", "company resources");
    Member("Smith, Ann", FourCC("Pr01"), "ann master", "");
    Member("Check Register", FourCC("PReg"), std::string(300, 'r'), "register fork");
    FSSpec written = Spec("Written");
    FSpCreateResFile(&written, kBackupArchiveCreator, kBackupArchiveType, 0);
    if (ResError() != noErr) fuzz::Fail("cannot create the archive");
    BackupTome tome;
    if (tome.Open(written) != noErr) fuzz::Fail("cannot start the archive");
    const SmallInt categories[] = {kBackupCompanyFile, kBackupEmployeeData, kBackupRegister};
    const char* names[] = {"Beta", "Smith, Ann", "Check Register"};
    for (int i = 0; i < 3; ++i)
        if (BACKUPRESTORE_ADDTOTOME(Str255(names[i]), fsRtDirID, tome, categories[i]) != noErr)
            fuzz::Fail("cannot add a member");
    if (BACKUPRESTORE_FINISHTOME(tome) != noErr) fuzz::Fail("cannot finish the archive");

    // Its data fork, entries as stored and 'Isum'.
    const std::string data = fuzz::ReadFile(platform::PathOfSpec(written));
    std::vector<std::string> entries;
    std::string sum;
    const SmallInt ref = FSpOpenResFile(&written, fsRdPerm);
    if (ref <= 0) fuzz::Fail("cannot open the archive's resources");
    for (SmallInt i = 0; i < Count1Resources(kBackupIndexType); ++i) {
        Handle h = Get1Resource(kBackupIndexType, SmallInt(kFirstBackupIndexId + i));
        if (!h) fuzz::Fail("an entry is missing");
        entries.emplace_back(*h, std::size_t(GetHandleSize(h)));
    }
    if (Handle h = Get1Resource(kBackupSumType, kBackupSumId)) sum.assign(*h, std::size_t(GetHandleSize(h)));
    CloseResFile(ref);
    if (entries.size() != 3 || sum.size() != kBackupSumSize) fuzz::Fail("the archive is not as written");
    Keep("one-entry-a-resource", data, entries, sum);

    // The index in runs of two entries, under a 'Isum' of version 2.
    std::string inRuns{0, 2, 0, 0, 0, 3};
    inRuns += sum.substr(4);
    Keep("index-in-runs", data, {entries[0] + entries[1], entries[2]}, inRuns);

    // Before the checksums: no 'Isum', and 0 in each entry's last word.
    for (std::string& e : entries) e.replace(76, 4, std::string(4, '\0'));
    Keep("without-checksums", data, entries, "");

    fuzz::ResetPlatform();
    fuzz::ClearScratchHome();
    std::error_code ec;
    fs::remove(fuzz::ScratchHome(), ec);
    return 0;
}
