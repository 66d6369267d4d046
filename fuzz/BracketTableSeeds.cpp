// Makes the seeds of the bracket-table harness: files written by the
// program's own writer (a withholding file of several tables by filing
// status and pay period, an annual table, one table not in use, an empty
// file).
//   BracketTableSeeds <seed folder>
#include <cstddef>
#include <initializer_list>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/Files.h"
#include "taxtables/BracketTables.h"

namespace {

NewTaxRec Table(SmallInt status, SmallInt period, bool inUse, double scale) {
    NewTaxRec t{};
    t.status = status;
    t.payPeriod = period;
    t.standardDeduction = 100 * scale;
    t.perClaimDeduction = 50 * scale;
    t.beforeDeductions = inUse;
    const double edges[] = {0, 500, 2000, 8000, 20000};
    const double rates[] = {0.0, 0.1, 0.12, 0.22, 0.24};
    double add = 0;
    for (int k = 0; k < 5; ++k) {
        t.rowFrom[k] = edges[k] * scale;
        t.rowThrough[k] = k + 1 < 5 ? edges[k + 1] * scale : 0;
        t.rowSubtract[k] = edges[k] * scale;
        t.rowMultiply[k] = rates[k];
        t.rowAdd[k] = add;
        if (k + 1 < 5) add += (edges[k + 1] - edges[k]) * scale * rates[k];
    }
    return t;
}

void Write(const std::string& seedFolder, const char* name, std::initializer_list<NewTaxRec> tables) {
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, fsRtDirID, Str255(name), &spec);
    if (FSpCreate(&spec, FourCC("DivA"), kBracketTableDeductionType, 0) != noErr) fuzz::Fail("cannot create a table file");
    TaxRecPtr first = nullptr, last = nullptr;
    for (const NewTaxRec& t : tables) {
        auto* node = new TaxRecNode{t, nullptr};
        (last ? last->next : first) = node;
        last = node;
    }
    SmallInt ref = 0;
    if (FSpOpenDF(&spec, fsRdWrPerm, &ref) != noErr) fuzz::Fail("cannot open a table file");
    if (BRACKETTABLES_WRITETABLES(ref, first) != noErr) fuzz::Fail("cannot write a table file");
    FSClose(ref);
    BRACKETTABLES_DISPOSETABLES(&first);
    if (!fuzz::WriteFile(seedFolder + "/" + name, fuzz::ReadFile(fuzz::ScratchHome() + "/" + name)))
        fuzz::Fail("cannot write a seed");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: BracketTableSeeds <seed folder>");
    fuzz::ResetPlatform();
    fuzz::ClearScratchHome();
    const std::string seeds = argv[1];
    Write(seeds, "withholding", {Table(1, 2, true, 1), Table(2, 2, true, 2), Table(1, 5, true, 4), Table(0, 0, true, 3)});
    Write(seeds, "annual", {Table(0, kBracketAnnualPeriod, true, 52)});
    // The writer leaves tables not in use out; one is put in by hand.
    Write(seeds, "one-not-in-use", {Table(1, 3, true, 1), Table(2, 3, true, 1)});
    std::string bytes = fuzz::ReadFile(seeds + "/one-not-in-use");
    if (bytes.size() != 2 * sizeof(NewTaxRec)) fuzz::Fail("unexpected size of a table file");
    bytes[sizeof(NewTaxRec) + offsetof(NewTaxRec, beforeDeductions)] = 0;
    if (!fuzz::WriteFile(seeds + "/one-not-in-use", bytes)) fuzz::Fail("cannot write a seed");
    Write(seeds, "empty", {});
    fuzz::ClearScratchHome();
    return 0;
}
