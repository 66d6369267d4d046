// The accounting program's time report, as the pay run reads it into the
// loaded employee's incomes. The input is the file's bytes.
//
// Invariants: an income's default and current quantity grow by the same
// hours; the file read with its line ends written as CR gives the same
// hours; an employee whom no row can name (a tab in the name) is left as
// he was and told nothing. Nothing overflows (the sanitizers watch).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "fuzz/FuzzSupport.h"
#include "payrun/ProcessPayrollHours.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/ScriptedUser.h"
#include "timecards/RemoteTC.h"

namespace {
constexpr double kBefore = 10.0;

// The hours added to the one income "Regular Pay" of "Ann Lee" when the
// file holds text and the loaded employee is called name.
double HoursAdded(const std::string& text, const Str255& name, bool& told) {
    fuzz::ResetPlatform();
    fuzz::ClearScratchHome();
    LongInt folder = 0;
    FUZZ_CHECK(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Employee Files"), &folder) == noErr);
    GLOBALVARIABLES_ALTVREFS[1] = folder;
    FSMakeFSSpec(kVolumeRefNum, folder, Str255("report"), &processpayroll::gImportHoursSpec);
    FUZZ_CHECK(fuzz::WriteFile(platform::PathOfSpec(processpayroll::gImportHoursSpec), text));
    auto item = reinterpret_cast<RecInMemHndl>(NewHandleClear(sizeof(RecInMem)));
    (**item).title = PStr<32>("Regular Pay");
    (**item).entryValue = kBefore;
    (**item).rec.extra = kBefore;
    GLOBALVARIABLES_FIRSTINCOME = item;
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.clear();
    user.alertButton(1);
    REMOTETC_READHOURSFROMQUICKBOOKS(name);
    told = user.lastAlert() != nullptr;
    user.clear();
    const double current = (**item).entryValue, byDefault = (**item).rec.extra;
    FUZZ_CHECK(std::isfinite(current) && current == byDefault);
    DisposeHandle(reinterpret_cast<Handle>(item));
    GLOBALVARIABLES_FIRSTINCOME = nullptr;
    return current - kBefore;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    bool told = false;
    const double added = HoursAdded(text, Str255("Ann Lee"), told);
    FUZZ_CHECK(std::fabs(added) < 1e6 * double(size + 1));
    FUZZ_CHECK(HoursAdded(fuzz::WithCarriageReturns(text), Str255("Ann Lee"), told) == added);
    FUZZ_CHECK(HoursAdded(text, Str255("Ann\tLee"), told) == 0 && !told);
    return 0;
}
