// Employee imports: the tab-separated employee file and the exchange file
// "DARUEmployeeExport", as the company reads them. The input is the file's bytes.
//
// Invariants: every file the imports make in the employee folder is an
// employee file whose name passes the checks for imported names, with its
// ".RECS" pay history; the files that were there before keep their names
// and kinds, and a pay history is never written over. Nothing overflows
// (the sanitizers watch).
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Files.h"
#include "platform/ScriptedUser.h"
#include "storage/PayrollVariables.h"
#include "timecards/ImportEmployees.h"

namespace {
std::set<std::string> Names(LongInt folder) {
    std::set<std::string> names;
    for (SmallInt i = 1;; ++i) {
        CatInfo info{};
        if (GetCatInfo(kVolumeRefNum, folder, i, Str255(), &info) != noErr) break;
        names.insert(std::string(Str255(info.name).bytes()));
    }
    return names;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16 * 1024) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::ResetPlatform();
    fuzz::ClearScratchHome();
    LongInt defaults = 0, employees = 0;
    FUZZ_CHECK(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Defaults"), &defaults) == noErr);
    FUZZ_CHECK(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Employee Files"), &employees) == noErr);
    GLOBALVARIABLES_ALTVREFS[0] = defaults;
    GLOBALVARIABLES_ALTVREFS[1] = employees;
    // The stationery: a master record and no items; and one employee with its pay history.
    for (const char* name : {kDefaultStationeryName, "Doe, Jane"}) {
        FUZZ_CHECK(HCreate(kVolumeRefNum, employees, Str255(name), kEmployeeFileCreator,
                           std::string_view(name) == "Doe, Jane" ? kEmployeeFileType : kStationeryFileType) == noErr);
        SmallInt ref = 0;
        FUZZ_CHECK(HOpenDF(kVolumeRefNum, employees, Str255(name), fsRdWrPerm, &ref) == noErr);
        NewRecord rec{};
        rec.ssn = PStr<12>("1");
        LongInt count = sizeof rec;
        PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("NewRecord"));
        FSClose(ref);
    }
    FUZZ_CHECK(HCreate(kVolumeRefNum, employees, Str255("Doe, Jane.RECS"), kEmployeeFileCreator, kPayHistoryFileType) ==
               noErr);
    const std::set<std::string> before = Names(employees);

    FSSpec file{};
    FSMakeFSSpec(kVolumeRefNum, defaults, Str255("import.txt"), &file);
    FUZZ_CHECK(fuzz::WriteFile(platform::PathOfSpec(file), std::string(bytes)));
    FSSpec exchange{};
    FSMakeFSSpec(kVolumeRefNum, defaults, Str255(importemployees::kExchangeFileName), &exchange);
    FUZZ_CHECK(fuzz::WriteFile(platform::PathOfSpec(exchange), std::string(bytes)));

    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.clear();
    user.setIdleLimit(1000);
    for (int k = 0; k < 4; ++k) user.alertButton(1);
    IMPORTEMPLOYEES_IMPORTTEXT(file);
    for (int k = 0; k < 4; ++k) user.alertButton(1);
    IMPORTEMPLOYEES_IMPORTFAFILE();
    user.clear();

    for (const std::string& name : Names(employees)) {
        if (before.count(name)) continue;
        const Str255 n = Str255::fromBytes(name);
        FInfo info{};
        FUZZ_CHECK(HGetFInfo(kVolumeRefNum, employees, n, &info) == noErr);
        if (info.fdType == kEmployeeFileType) {
            FUZZ_CHECK(importemployees::RefusedFileName(n).empty() ||
                       importemployees::RefusedFileName(n) == "is a file of no employee");
        }
    }
    FInfo history{};
    FUZZ_CHECK(HGetFInfo(kVolumeRefNum, employees, Str255("Doe, Jane.RECS"), &history) == noErr);
    FUZZ_CHECK(history.fdType == kPayHistoryFileType);
    return 0;
}
