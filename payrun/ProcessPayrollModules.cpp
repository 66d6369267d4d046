// The pay run's cache of look-up tables: before a check is calculated, the
// fitting bracket table of every item of the loaded employee that is computed
// by table is read once from its file; the calculation takes it from
// GLOBALVARIABLES_FIRSTMODULEINMEM by the item's table name.
#include "payrun/ProcessPayrollHours.h"

#include "app/GlobalVariables.h"
#include "app/Modulator.h"
#include "company/DiskUtils.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"

namespace {

constexpr SmallInt kPlugInsSlot = 5;
constexpr SmallInt kTaxTablesSlot = 6;

// Method-word bits of "computed by table" and "computed by code".
constexpr int kIncomeTableBit = 12;
constexpr int kIncomeCodeBit = 13;
constexpr int kOtherTableBit = 14;
constexpr int kOtherCodeBit = 15;

bool Bit(LongInt word, int bit) { return (LongWord(word) >> bit) & 1u; }

bool ComputedByTable(const OtherRecord& rec, bool income) {
    const int tableBit = income ? kIncomeTableBit : kOtherTableBit;
    const int codeBit = income ? kIncomeCodeBit : kOtherCodeBit;
    return Bit(rec.methodWord, tableBit) && !Bit(rec.methodWord, codeBit);
}

// The folder that holds the table file: the plug-ins folder first, then the
// tax-table folder; 0 when neither holds it. Only a plain file name of the
// folder is looked up.
LongInt TableFolder(const Str255& name) {
    if (name.size() == 0 || !platform::IsGoodFileName(name)) return 0;
    for (SmallInt slot : {kPlugInsSlot, kTaxTablesSlot}) {
        const LongInt folder = GLOBALVARIABLES_ALTVREFS[slot];
        FInfo info{};
        if (CARBONSUPPORT_GETFINFO(name, folder, &info) == noErr) return folder;
    }
    return 0;
}

void AppendNode(ModuleInMemHndl node, ModuleInMemHndl& last) {
    if (last) (**last).next = node;
    else GLOBALVARIABLES_FIRSTMODULEINMEM = node;
    last = node;
}

void LoadChain(RecInMemHndl head, bool income, ModuleInMemHndl& last) {
    for (RecInMemHndl item = head; item != nullptr; item = (**item).next) {
        HLock(reinterpret_cast<Handle>(item));
        const OtherRecord rec = (**item).rec;
        HUnlock(reinterpret_cast<Handle>(item));
        if (!ComputedByTable(rec, income)) continue;
        const Str255 name(rec.table);
        const LongInt folder = TableFolder(name);
        if (folder == 0) continue;
        ModuleInMemHndl node = TypedHandle<ModuleInMemRec>(NewHandleClear(sizeof(ModuleInMemRec)));
        if (!node) return;
        (**node).name = rec.table;
        (**node).holdsTable = true;
        AppendNode(node, last);
        auto* table = reinterpret_cast<NewTaxRec*>(NewPtrClear(sizeof(NewTaxRec)));
        if (!table) continue;
        FSSpec spec{};
        FSMakeFSSpec(CARBONSUPPORT_ORIGINALVOLUME, folder, name, &spec);
        if (PROCESSPAYROLL_RETURNPROPERTABLE(spec, table))
            (**node).table = table;
        else
            DisposePtr(reinterpret_cast<Ptr>(table));
    }
}

}  // namespace

void PROCESSPAYROLL_LOADUPMODULES() {
    // A list left from an earlier employee is freed, never dropped.
    PROCESSPAYROLL_DISPOSMODULES();
    ModuleInMemHndl last = nullptr;
    LoadChain(GLOBALVARIABLES_FIRSTINCOME, true, last);
    LoadChain(GLOBALVARIABLES_FIRSTWITHHOLDING, false, last);
    LoadChain(GLOBALVARIABLES_FIRSTEMPLOYER, false, last);
}

void PROCESSPAYROLL_DISPOSMODULES() {
    ModuleInMemHndl node = GLOBALVARIABLES_FIRSTMODULEINMEM;
    while (node) {
        ModuleInMemHndl next = (**node).next;
        if ((**node).table) DisposePtr(reinterpret_cast<Ptr>((**node).table));
        DisposeHandle(reinterpret_cast<Handle>(node));
        node = next;
    }
    GLOBALVARIABLES_FIRSTMODULEINMEM = nullptr;
}

bool PROCESSPAYROLL_RETURNPROPERTABLE(const FSSpec& file, NewTaxRec* table) {
    if (!table || !GLOBALVARIABLES_MAINBLOCK) return false;
    const auto& employee = **reinterpret_cast<NewRecord**>(GLOBALVARIABLES_MAINBLOCK);
    const SmallInt status = employee.filingStatus;
    const SmallInt period = employee.payPeriod;

    SmallInt ref = 0;
    if (FSpOpenDF(&file, fsRdPerm, &ref) != noErr) return false;
    std::vector<NewTaxRec> tables;
    const NewTaxRec* choice = nullptr;
    NewTaxRec exact{};
    for (;;) {
        NewTaxRec rec{};
        LongInt count = sizeof rec;
        const SmallInt err = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewTaxRec"));
        if (count != LongInt(sizeof rec)) break;  // a trailing part of a record is no table
        if (rec.status == status && rec.payPeriod == period) {
            exact = rec;
            choice = &exact;
            break;
        }
        tables.push_back(rec);
        if (err != noErr) break;
    }
    FSClose(ref);

    if (!choice) {
        // The fall-back rules in order; the first table in file order that
        // meets the first rule any table meets.
        const SmallInt rules[][2] = {{status, kBracketAnnualPeriod},
                                     {kBracketAnyCode, period},
                                     {kBracketAnyCode, kBracketAnnualPeriod},
                                     {status, kBracketAnyCode},
                                     {kBracketAnyCode, kBracketAnyCode}};
        for (const auto& rule : rules) {
            for (const NewTaxRec& t : tables) {
                if (t.status == rule[0] && t.payPeriod == rule[1]) {
                    choice = &t;
                    break;
                }
            }
            if (choice) break;
        }
    }
    if (!choice) return false;
    *table = *choice;
    return true;
}
