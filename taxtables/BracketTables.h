// Look-up bracket-table files: the files of types 'PLTw' (deductions),
// 'PLTi' (incomes) and 'PLTe' (employer contributions), creator 'DivA', whose
// data fork is a plain run of NewTaxRec records (422 bytes each, stored
// big-endian through the record store's type name "NewTaxRec"), one bracket
// table per combination of filing status and pay period.
//
// Readers (the paycheck calculation, the pay run) and the table editor keep a
// file's tables as a chain of TaxRecNode in file order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/MacTypes.h"

constexpr OSType kBracketTableDeductionType = FourCC("PLTw");
constexpr OSType kBracketTableIncomeType = FourCC("PLTi");
constexpr OSType kBracketTableEmployerType = FourCC("PLTe");
constexpr int kBracketRows = 10;
constexpr SmallInt kBracketAnyCode = 0;       // any filing status / pay period
constexpr SmallInt kBracketAnnualPeriod = 9;  // the table is annual

#pragma pack(push, 2)
struct NewTaxRec {
    SmallInt status;                  // 0: filing status; 0 any
    SmallInt payPeriod;               // 2: pay period; 0 any, 9 annual
    double standardDeduction;         // 4: dollars per period of the table
    double perClaimDeduction;         // 12: dollars per claim
    Boolean beforeDeductions;         // 20: in use (the table holds data)
    uint8_t reserved21;               // 21
    double rowFrom[kBracketRows];     // 22: exclusive lower bound
    double rowThrough[kBracketRows];  // 102: inclusive upper bound; 0 open above
    double rowSubtract[kBracketRows]; // 182
    double rowMultiply[kBracketRows]; // 262: a factor (0.05 for 5 %)
    double rowAdd[kBracketRows];      // 342
};
#pragma pack(pop)
static_assert(sizeof(NewTaxRec) == 422, "NewTaxRec is stored as 422 bytes");
static_assert(offsetof(NewTaxRec, rowFrom) == 22 && offsetof(NewTaxRec, rowThrough) == 102 &&
              offsetof(NewTaxRec, rowSubtract) == 182 && offsetof(NewTaxRec, rowMultiply) == 262 &&
              offsetof(NewTaxRec, rowAdd) == 342);

// One table of a file in memory.
struct TaxRecNode {
    NewTaxRec table;
    TaxRecNode* next;
};
using TaxRecPtr = TaxRecNode*;

// A look-up table file holds a table for each filing status and pay period
// it distinguishes; a file of more than kMostTables is no table file and is
// refused unread.
inline constexpr int64_t kMostTables = 1024;
inline constexpr int64_t kMostTableFileBytes = kMostTables * int64_t(sizeof(NewTaxRec));
inline constexpr OSErr kTooManyTablesErr = -1906;

// Reads every table of the open data fork refNum from its start, in file
// order; *first is the chain (nil for an empty file). A table whose stored
// in-use byte is not 0 reads as in use. 0, or the read's code:
// kTooManyTablesErr for a fork longer than kMostTableFileBytes (nothing
// read), kShortRecordErr for one that ends inside a table (the tables before
// it stand in *first).
OSErr BRACKETTABLES_READTABLES(SmallInt refNum, TaxRecPtr* first);
// Why a read of the look-up table file `name` that gave err was refused,
// for the person: "The look-up table file "name" holds ... ".
std::string BRACKETTABLES_REFUSALTEXT(OSErr err, const Str255& name, int64_t length);
// The same for a file given by name and folder (opened and closed here).
OSErr BRACKETTABLES_READTABLEFILE(const Str255& name, LongInt dirID, TaxRecPtr* first);
// Writes the chain's tables that are in use, in order, as the whole data fork
// of the open file refNum (the fork is cut to what was written).
OSErr BRACKETTABLES_WRITETABLES(SmallInt refNum, TaxRecPtr first);
void BRACKETTABLES_DISPOSETABLES(TaxRecPtr* first);
LongInt BRACKETTABLES_COUNTTABLES(TaxRecPtr first);

// The table that applies to an employee: the first table in file order that
// meets the first rule any table meets: (status, period), (status, 9),
// (0, period), (0, 9), (status, 0), (0, 0). nil when none.
TaxRecPtr BRACKETTABLES_CHOOSETABLE(TaxRecPtr first, SmallInt status, SmallInt payPeriod);
// The first bracket k with From[k] < amount and (Through[k] = 0 or amount <=
// Through[k]): (amount - Subtract[k]) x Multiply[k] + Add[k]; 0 when none.
// bracket (when given) receives k (1 to 10), or 0.
double BRACKETTABLES_APPLYBRACKETS(const NewTaxRec& table, double amount, SmallInt* bracket = nullptr);
// The whole computation of a table for one period's wages: annual tables
// (period 9) annualize by periodsPerYear first and bring the result back;
// amount := wages - standard deduction - claims x deduction per claim.
double BRACKETTABLES_COMPUTE(const NewTaxRec& table, double wages, SmallInt claims, SmallInt periodsPerYear);
