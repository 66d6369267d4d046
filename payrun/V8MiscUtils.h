// Check stock: a company that prints on pre-numbered check stock records the
// highest check number on hand and how many weeks of warning it wants; when
// the company is opened the program estimates the weeks of checks left from
// its active employees' pay frequencies and warns at or below that level,
// offering to order checks or to record a new high number.
//
// The settings are 'CStk' 128 (handle type "CheckStockHndl") in the resource
// fork of the company file (the DefaultBlock's company file name, in folder
// slot 0 of GLOBALVARIABLES_ALTVREFS).
#pragma once

#include <cstddef>

#include "platform/MacTypes.h"

constexpr ResType kCheckStockType = FourCC("CStk");
constexpr ResID kCheckStockID = 128;

// Dialogs of the check stock.
enum : SmallInt {
    kCheckStockSetupDialog = 9550,
    kCheckStockWarningDialog = 9551,
    kChecksOrderedDialog = 9552,
};

// Flag bits of CheckStockRec::flags.
enum : SmallInt {
    csTrackingOn = 0,    // warn before the stock runs out
    csPaychecksOnly = 1, // the stock is used for paychecks only (no extra checks per week)
};

#pragma pack(push, 2)
// 'CStk' 128: 16 bytes.
struct CheckStockRec {
    LongInt flags;        // 0: cs… bits
    LongInt highNumber;   // 4: the last check number of the stock on hand
    LongInt warnWeeks;    // 8: warn at or below this many weeks left
    LongInt extraChecks;  // 12: checks written per week besides paychecks
};
#pragma pack(pop)
static_assert(sizeof(CheckStockRec) == 16, "CheckStockRec is stored as 16 bytes");
static_assert(offsetof(CheckStockRec, highNumber) == 4 && offsetof(CheckStockRec, warnWeeks) == 8 &&
              offsetof(CheckStockRec, extraChecks) == 12);

// The settings of a company without 'CStk': tracking off, paychecks only,
// high number 0, four weeks of warning, no extra checks.
CheckStockRec DefaultCheckStock();

// The set-up dialog (9550): tracking on or off, paychecks only or with extra
// checks per week, the high check number and the warning level. OK writes
// 'CStk' 128 into the company file (creating it); Cancel changes nothing.
void CheckStockSetup();

// The warning after a company was opened or switched to: without 'CStk' in
// the company file nothing happens; when the estimate says the stock runs
// out within the warning level, dialog 9551 offers to order checks or to
// record a new high check number, and the settings are written back when
// that changed them. A failed write is told; a write is told when tellWritten
// (at the quit), else noted in the log (before another company opens, where
// a note would stand in the middle of the opening).
void V8MISCUTILS_CHECKCHECKSTOCK(bool tellWritten = true);

// The estimate: with tracking on, the checks written per week (the extra
// checks unless the stock is for paychecks only, plus the active employees of
// "Master List" by pay frequency) and the whole weeks until the high check
// number is passed from GLOBALVARIABLES_CHECKNUMBER. True when weeks is at or
// below the warning level. With tracking off, or when no checks are written
// at all (the weeks left cannot be told), false and weeks is left as it was.
bool V8MISCUTILS_GONNARUNOUT(const CheckStockRec& stock, SmallInt& weeks);

// Dialog 9552: how many checks were ordered ("500" to start with); the number
// when it is 1 to 10000, else 0.
LongInt V8MISCUTILS_GETNUMCHECKSORDERED();

namespace v8miscutils {
// Reads 'CStk' 128 of the open company's file into stock; false (stock
// untouched) when the file or the resource is missing.
bool ReadCheckStock(CheckStockRec& stock);
// Writes stock as 'CStk' 128 of the company file, adding the resource (empty
// name) when missing. noErr or the failure, which is also logged.
OSErr WriteCheckStock(const CheckStockRec& stock);
}  // namespace v8miscutils
