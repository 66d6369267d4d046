#include "taxtables/BracketTables.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/Files.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {
const Str255 kTypeName("NewTaxRec");
}  // namespace

OSErr BRACKETTABLES_READTABLES(SmallInt refNum, TaxRecPtr* first) {
    *first = nullptr;
    LongInt length = 0;
    OSErr err = GetEOF(refNum, &length);
    if (err != noErr) return err;
    if (int64_t(length) > kMostTableFileBytes) return kTooManyTablesErr;
    err = SetFPos(refNum, fsFromStart, 0);
    if (err != noErr) return err;
    TaxRecPtr tail = nullptr;
    for (;;) {
        // The record is read as bytes first: the in-use byte of a damaged or
        // foreign file may hold any value, and only 0 and 1 are Booleans.
        unsigned char stored[sizeof(NewTaxRec)] = {};
        LongInt count = LongInt(sizeof stored);
        err = PAYROLLVARIABLES_ADJREAD(refNum, &count, stored, kTypeName);
        if (count != LongInt(sizeof stored)) break;  // the end of the fork (a short rest: kShortRecordErr)
        stored[offsetof(NewTaxRec, beforeDeductions)] = stored[offsetof(NewTaxRec, beforeDeductions)] != 0;
        NewTaxRec rec;
        std::memcpy(&rec, stored, sizeof rec);
        auto* node = new TaxRecNode{rec, nullptr};
        if (tail == nullptr)
            *first = node;
        else
            tail->next = node;
        tail = node;
        if (err != noErr) break;
    }
    return err == eofErr ? OSErr(noErr) : err;
}

std::string BRACKETTABLES_REFUSALTEXT(OSErr err, const Str255& name, int64_t length) {
    const std::string file = "The look-up table file \"" + name.utf8() + "\"";
    if (err == kTooManyTablesErr) return utilities::FileTooLongText(file, length, kMostTableFileBytes) + ".";
    if (err == kShortRecordErr)
        return file + " ends inside table " + std::to_string(length / int64_t(sizeof(NewTaxRec)) + 1) + " (" +
               std::to_string(length % int64_t(sizeof(NewTaxRec))) + " bytes of " +
               std::to_string(sizeof(NewTaxRec)) + "): it was not read.";
    return file + " could not be read (error " + std::to_string(err) + ").";
}

OSErr BRACKETTABLES_READTABLEFILE(const Str255& name, LongInt dirID, TaxRecPtr* first) {
    *first = nullptr;
    FSSpec spec{};
    OSErr err = FSMakeFSSpec(CARBONSUPPORT_ORIGINALVOLUME, dirID, name, &spec);
    if (err != noErr) return err;
    SmallInt refNum = 0;
    err = FSpOpenDF(&spec, fsRdPerm, &refNum);
    if (err != noErr) return err;
    err = BRACKETTABLES_READTABLES(refNum, first);
    FSClose(refNum);
    return err;
}

OSErr BRACKETTABLES_WRITETABLES(SmallInt refNum, TaxRecPtr first) {
    OSErr err = SetFPos(refNum, fsFromStart, 0);
    if (err != noErr) return err;
    LongInt written = 0;
    for (TaxRecPtr t = first; t != nullptr; t = t->next) {
        if (!t->table.beforeDeductions) continue;
        LongInt count = LongInt(sizeof(NewTaxRec));
        err = PAYROLLVARIABLES_ADJWRITE(refNum, &count, &t->table, kTypeName);
        if (err != noErr) return err;
        written += count;
    }
    return SetEOF(refNum, written);
}

void BRACKETTABLES_DISPOSETABLES(TaxRecPtr* first) {
    TaxRecPtr t = *first;
    while (t != nullptr) {
        TaxRecPtr next = t->next;
        delete t;
        t = next;
    }
    *first = nullptr;
}

LongInt BRACKETTABLES_COUNTTABLES(TaxRecPtr first) {
    LongInt n = 0;
    for (TaxRecPtr t = first; t != nullptr; t = t->next) ++n;
    return n;
}

TaxRecPtr BRACKETTABLES_CHOOSETABLE(TaxRecPtr first, SmallInt status, SmallInt payPeriod) {
    const SmallInt rules[6][2] = {{status, payPeriod},           {status, kBracketAnnualPeriod},
                                  {kBracketAnyCode, payPeriod},  {kBracketAnyCode, kBracketAnnualPeriod},
                                  {status, kBracketAnyCode},     {kBracketAnyCode, kBracketAnyCode}};
    for (const auto& rule : rules)
        for (TaxRecPtr t = first; t != nullptr; t = t->next)
            if (t->table.status == rule[0] && t->table.payPeriod == rule[1]) return t;
    return nullptr;
}

double BRACKETTABLES_APPLYBRACKETS(const NewTaxRec& table, double amount, SmallInt* bracket) {
    if (bracket) *bracket = 0;
    for (int k = 0; k < kBracketRows; ++k) {
        double through = table.rowThrough[k];
        if (table.rowFrom[k] < amount && (through == 0.0 || amount <= through)) {
            if (bracket) *bracket = SmallInt(k + 1);
            return (amount - table.rowSubtract[k]) * table.rowMultiply[k] + table.rowAdd[k];
        }
    }
    return 0.0;
}

double BRACKETTABLES_COMPUTE(const NewTaxRec& table, double wages, SmallInt claims, SmallInt periodsPerYear) {
    bool annual = table.payPeriod == kBracketAnnualPeriod && periodsPerYear > 0;
    if (annual) wages *= periodsPerYear;
    double amount = wages - table.standardDeduction - claims * table.perClaimDeduction;
    double result = BRACKETTABLES_APPLYBRACKETS(table, amount);
    if (annual) result /= periodsPerYear;
    return result;
}
