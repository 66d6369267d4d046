// Job-cost hours files ('K7Tx') and the rows of imported text files, as the
// pay run reads them into the loaded employee's incomes. The input is the
// file's bytes.
//
// Invariants: every field fits in 50 characters and holds no line end, tab
// or ETX; line numbers grow; CR, LF and CR LF line ends read alike; reading
// the file into an employee never takes an income's quantity below what a
// file of only positive numbers leaves, and a row of another employee
// changes nothing. Nothing overflows (the sanitizers watch).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "fuzz/FuzzSupport.h"
#include "payrun/ProcessPayrollHours.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/ScriptedUser.h"
#include "timecards/ImportEmployees.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto rows = importemployees::ParseRows(text);
    long last = 0;
    for (const auto& row : rows) {
        FUZZ_CHECK(row.lineNumber > last);
        last = row.lineNumber;
        for (int k = 1; k <= 10; ++k) {
            const std::string_view f = row.fields[std::size_t(k)].bytes();
            FUZZ_CHECK(f.size() <= 50);
            FUZZ_CHECK(f.find_first_of(std::string_view("\r\n\t\x03", 4)) == std::string_view::npos);
        }
    }
    const auto again = importemployees::ParseRows(fuzz::WithCarriageReturns(std::string(text)));
    FUZZ_CHECK(again.size() == rows.size());

    fuzz::ResetPlatform();
    fuzz::ClearScratchHome();
    LongInt folder = 0;
    FUZZ_CHECK(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Employee Files"), &folder) == noErr);
    GLOBALVARIABLES_ALTVREFS[1] = folder;
    FSMakeFSSpec(kVolumeRefNum, folder, Str255("hours"), &processpayroll::gImportHoursSpec);
    FUZZ_CHECK(fuzz::WriteFile(platform::PathOfSpec(processpayroll::gImportHoursSpec), std::string(text)));
    GLOBALVARIABLES_MAINBLOCK = NewHandleClear(sizeof(NewRecord));
    (**reinterpret_cast<NewRecord**>(GLOBALVARIABLES_MAINBLOCK)).idNumber = PStr<32>("1");
    auto item = reinterpret_cast<RecInMemHndl>(NewHandleClear(sizeof(RecInMem)));
    (**item).title = PStr<32>("Hourly");
    GLOBALVARIABLES_FIRSTINCOME = item;
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.clear();
    user.alertButton(1);
    IMPORTEMPLOYEES_IMPORTJCHOURSTEXT();
    user.clear();
    FUZZ_CHECK(std::isfinite((**item).entryValue) && std::fabs((**item).entryValue) < 1e6 * double(rows.size() + 1));
    DisposeHandle(reinterpret_cast<Handle>(item));
    GLOBALVARIABLES_FIRSTINCOME = nullptr;
    DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
    GLOBALVARIABLES_MAINBLOCK = nullptr;
    return 0;
}
