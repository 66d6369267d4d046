// The look-up table method of the paycheck calculation over a table file of
// arbitrary bytes: the fuzzed bytes are the data fork of an item's table file
// in "Tax Tables ƒ", and the item is computed for employees of several filing
// statuses and pay periods (one that names none among them).
// Invariants: every amount is a finite number; the table file and its folder
// are left exactly as they were (nothing written, nothing added); the item is
// never marked as having no file, and its stored table name never changes;
// the message that no table fits comes exactly when the file holds records
// and none of them fits the employee, and an empty file is silent.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/GlobalVariables.h"
#include "calc/CalcUtils.h"
#include "company/DiskUtils.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/ScriptedUser.h"
#include "taxtables/BracketTables.h"

namespace {

const char* const kTableName = "Fuzzed Table";

// The number of entries of a folder.
SmallInt EntryCount(LongInt folder) {
    CatInfo info{};
    if (GetCatInfo(kVolumeRefNum, folder, -1, Str255(), &info) != noErr) fuzz::Fail("the tables folder is gone");
    return info.valence;
}

// Whether a table of the file fits the employee (the reader of the table editor).
bool SomeTableFits(LongInt folder, SmallInt status, SmallInt period) {
    TaxRecPtr first = nullptr;
    BRACKETTABLES_READTABLEFILE(Str255(kTableName), folder, &first);
    const bool fits = BRACKETTABLES_CHOOSETABLE(first, status, period) != nullptr;
    BRACKETTABLES_DISPOSETABLES(&first);
    return fits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetPlatform(true);
    fuzz::ClearScratchHome();
    LongInt folder = 0;
    FUZZ_CHECK(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Tax Tables ƒ"), &folder) == noErr);
    GLOBALVARIABLES_ALTVREFS[6] = folder;
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, folder, Str255(kTableName), &spec);
    FUZZ_CHECK(FSpCreate(&spec, FourCC("DivA"), kBracketTableDeductionType, 0) == noErr);
    SmallInt ref = 0;
    FUZZ_CHECK(FSpOpenDF(&spec, fsRdWrPerm, &ref) == noErr);
    LongInt count = LongInt(size);
    FUZZ_CHECK(FSWrite(ref, &count, data) == noErr);
    FUZZ_CHECK(FSClose(ref) == noErr);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = platform::PathOfSpec(spec);
    FUZZ_CHECK(fuzz::ReadFile(path) == bytes);
    const SmallInt entries = EntryCount(folder);

    GLOBALVARIABLES_MAINBLOCK = NewHandleClear(sizeof(NewRecord));
    RecInMemHndl item = TypedHandle<RecInMem>(NewHandleClear(sizeof(RecInMem)));
    FUZZ_CHECK(GLOBALVARIABLES_MAINBLOCK != nullptr && item != nullptr);
    (**item).rec.table = PStr<32>(kTableName);

    const SmallInt employees[][2] = {{1, kPayWeekly}, {2, kPayDaily}, {0, kPayAnnually}, {4, kPayMonthly}, {3, 12}};
    const double amounts[] = {0.0, 461.54, 1.0e6, -50.0};
    const SmallInt claims[] = {0, 3, -2};
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    int round = 0;
    for (const auto& employee : employees) {
        NewRecord& rec = **TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK);
        rec.filingStatus = employee[0];
        rec.payPeriod = employee[1];
        const bool fits = SomeTableFits(folder, employee[0], employee[1]);
        for (double amount : amounts) {
            // Without a fitting table every amount ends in the same message: one is enough.
            if ((!fits || size % sizeof(NewTaxRec) != 0) && amount != amounts[0]) continue;
            (**item).rec.claims = claims[round++ % 3];
            const std::size_t alertsBefore = platform::ShownAlerts().size();
            user.clear();
            user.alertButton(1);
            const double result = CALCUTILS_CALCULATETABLE(item, amount);
            FUZZ_CHECK(std::isfinite(result));
            const bool told = platform::ShownAlerts().size() == alertsBefore + 1;
            FUZZ_CHECK(told || platform::ShownAlerts().size() == alertsBefore);
            // A file that is not whole tables is refused by name, whatever of it would fit.
            FUZZ_CHECK(told == (size > 0 && (!fits || size % sizeof(NewTaxRec) != 0)));
            if (told) {
                FUZZ_CHECK(platform::ShownAlerts().back().alertID == 1045);
                FUZZ_CHECK(result == 0.0);
            }
            FUZZ_CHECK(!(**item).tableAborted);
            FUZZ_CHECK(Str255((**item).rec.table) == kTableName);
        }
    }
    user.clear();

    FUZZ_CHECK(fuzz::ReadFile(path) == bytes);
    FUZZ_CHECK(EntryCount(folder) == entries);

    DisposeHandle(reinterpret_cast<Handle>(item));
    DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
    GLOBALVARIABLES_MAINBLOCK = nullptr;
    return 0;
}
