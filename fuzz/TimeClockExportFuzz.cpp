// The time clock's export ('TCEx'), as the remote time-card import reads it.
// The input is the file's bytes.
//
// Invariants: one record per whole 24 bytes; a punch made of a record has
// hours and hundredths that are never negative, hundredths below 100, and
// an out after its in; importing the file for a listed employee never adds
// more punches than the file holds, accounts for every record (added, there
// already, or counted and named as not added), and importing it again adds
// nothing.
// Nothing overflows (the sanitizers watch).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Files.h"
#include "storage/PayrollVariables.h"
#include "timecards/RemoteTC.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 24 * 500) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto recs = remotetc::ParseExport(bytes);
    FUZZ_CHECK(recs.size() == size / 24);
    for (const TCExchangeRec& r : recs) {
        P7TCRec p{};
        if (!remotetc::PunchOf(r, p)) continue;
        FUZZ_CHECK(p.hours >= 0 && p.hundredths >= 0 && p.hundredths < 100);
        FUZZ_CHECK(p.timeOut > p.timeIn);
    }

    fuzz::ResetPlatform();
    fuzz::ClearScratchHome();
    LongInt folder = 0;
    FUZZ_CHECK(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Employee Files"), &folder) == noErr);
    GLOBALVARIABLES_ALTVREFS[1] = folder;
    // One employee whose key is the first record's.
    const Str255 name("Lee, Ann");
    FUZZ_CHECK(HCreate(kVolumeRefNum, folder, name, FourCC("DivA"), kEmployeeFileType) == noErr);
    SmallInt ref = 0;
    FUZZ_CHECK(HOpenDF(kVolumeRefNum, folder, name, fsRdWrPerm, &ref) == noErr);
    NewRecord rec{};
    rec.ssn = recs.empty() ? PStr<12>("1") : PStr<12>(Str255(recs.front().key));
    LongInt count = sizeof rec;
    PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("NewRecord"));
    FSClose(ref);
    FSSpec file{};
    FSMakeFSSpec(kVolumeRefNum, folder, Str255("export"), &file);
    FUZZ_CHECK(fuzz::WriteFile(platform::PathOfSpec(file), std::string(bytes)));

    const remotetc::Result first = remotetc::ImportExport(file, {name, name});
    FUZZ_CHECK(first.added >= 0 && std::size_t(first.added) <= recs.size());
    // Every record is added, found already there, or counted and named as not added.
    FUZZ_CHECK(first.records == long(recs.size()) && first.tailBytes == long(size % 24));
    FUZZ_CHECK(first.added + first.already + first.unmatched + first.failed == first.records);
    FUZZ_CHECK(first.refused.size() == std::size_t(first.unmatched + first.failed));
    const remotetc::Result second = remotetc::ImportExport(file, {name});
    FUZZ_CHECK(second.added == 0);
    return 0;
}
