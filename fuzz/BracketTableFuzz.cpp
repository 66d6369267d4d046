// Look-up bracket-table files: the fuzzed bytes are the data fork of a
// 'PLTw' file. It is read as the program reads it, every table is chosen and
// applied, and what was read is written back to a second file and read again.
// Invariants: the file holds size / 422 tables, each exactly its stored bytes
// (the in-use byte read as 0 or 1); the written file is the tables in use,
// in order, byte for byte as stored with the in-use byte 1; reading it again
// gives the tables in use back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/Files.h"
#include "storage/PayrollVariables.h"
#include "taxtables/BracketTables.h"

namespace {

// A table's stored bytes (big-endian) as the record layer writes them.
std::string StoredTables(TaxRecPtr first, const FSSpec& spec) {
    SmallInt ref = 0;
    FUZZ_CHECK(FSpOpenDF(&spec, fsRdWrPerm, &ref) == noErr);
    FUZZ_CHECK(BRACKETTABLES_WRITETABLES(ref, first) == noErr);
    FSClose(ref);
    return fuzz::ReadFile(fuzz::ScratchHome() + "/Tables/Written");
}

bool SameTable(const NewTaxRec& a, const NewTaxRec& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetPlatform();
    fuzz::ClearScratchHome();
    LongInt folder = 0;
    FUZZ_CHECK(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Tables"), &folder) == noErr);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(fuzz::WriteFile(fuzz::ScratchHome() + "/Tables/State table", bytes));

    TaxRecPtr first = nullptr;
    const OSErr readErr = BRACKETTABLES_READTABLEFILE(Str255("State table"), folder, &first);
    if (size % sizeof(NewTaxRec) != 0) {
        // A file that ends inside a table is damage, said as such.
        FUZZ_CHECK(readErr == kShortRecordErr);
        BRACKETTABLES_DISPOSETABLES(&first);
        return 0;
    }
    FUZZ_CHECK(readErr == noErr);
    const LongInt count = BRACKETTABLES_COUNTTABLES(first);
    FUZZ_CHECK(std::size_t(count) == size / sizeof(NewTaxRec));

    // What a reader does with it: every rule of the choice and the brackets.
    std::string expected;
    std::size_t at = 0;
    for (TaxRecPtr t = first; t != nullptr; t = t->next, at += sizeof(NewTaxRec)) {
        const NewTaxRec& table = t->table;
        unsigned char inUse = 0;
        std::memcpy(&inUse, reinterpret_cast<const unsigned char*>(&table) + offsetof(NewTaxRec, beforeDeductions), 1);
        FUZZ_CHECK(inUse == 0 || inUse == 1);
        FUZZ_CHECK(inUse == (bytes[at + 20] != 0));
        if (inUse) {
            std::string stored = bytes.substr(at, sizeof(NewTaxRec));
            stored[20] = 1;
            expected += stored;
        }
        TaxRecPtr chosen = BRACKETTABLES_CHOOSETABLE(first, table.status, table.payPeriod);
        FUZZ_CHECK(chosen != nullptr && chosen->table.status == table.status &&
                   chosen->table.payPeriod == table.payPeriod);
        for (double wages : {0.0, 512.34, 1.0e6, -20.0}) {
            SmallInt bracket = -1;
            BRACKETTABLES_APPLYBRACKETS(table, wages, &bracket);
            FUZZ_CHECK(bracket >= 0 && bracket <= kBracketRows);
            BRACKETTABLES_COMPUTE(table, wages, SmallInt(at % 7), SmallInt(at % 53));
        }
    }

    // Written back and read again.
    FSSpec written{};
    FSMakeFSSpec(kVolumeRefNum, folder, Str255("Written"), &written);
    FUZZ_CHECK(FSpCreate(&written, FourCC("DivA"), kBracketTableDeductionType, 0) == noErr);
    FUZZ_CHECK(StoredTables(first, written) == expected);
    TaxRecPtr again = nullptr;
    FUZZ_CHECK(BRACKETTABLES_READTABLEFILE(Str255("Written"), folder, &again) == noErr);
    TaxRecPtr t = first;
    for (TaxRecPtr a = again; a != nullptr; a = a->next, t = t->next) {
        while (t != nullptr && !t->table.beforeDeductions) t = t->next;
        FUZZ_CHECK(t != nullptr && SameTable(a->table, t->table));
    }
    while (t != nullptr && !t->table.beforeDeductions) t = t->next;
    FUZZ_CHECK(t == nullptr);
    BRACKETTABLES_DISPOSETABLES(&again);
    BRACKETTABLES_DISPOSETABLES(&first);
    FUZZ_CHECK(first == nullptr);
    return 0;
}
