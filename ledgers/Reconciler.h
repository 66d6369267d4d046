// Bank reconciliation of the current check register: the uncleared entries
// in a checks list and a deposits list, ticked against a bank statement, the
// statement's interest and service charge, and the cleared balance and its
// difference to the statement. Nothing reaches the register before the
// person confirms.
#pragma once

#include <cstddef>

#include "ledgers/NewUtilsRegisters.h"
#include "platform/Controls.h"
#include "platform/MacTypes.h"

#pragma pack(push, 2)
// One line of a reconciliation list (70 bytes, type name "ReconRec").
struct ReconRec {
    PStr<50> description;  // 0
    uint8_t pad51;
    LongInt number;        // 52
    LongWord date;         // 56
    LongInt amount;        // 60: cents; -1 for a void entry
    LongInt position;      // 64: byte position of the entry in the register
    bool ticked;           // 68
    uint8_t directDeposit; // 69: 1 for a direct-deposit paycheck (its number shows as "DD")
};
#pragma pack(pop)
static_assert(sizeof(ReconRec) == 70, "ReconRec is stored as 70 bytes");
static_assert(offsetof(ReconRec, number) == 52 && offsetof(ReconRec, position) == 64 && offsetof(ReconRec, ticked) == 68 &&
              offsetof(ReconRec, directDeposit) == 69);

inline constexpr const char* kReconcileChecksName = "TempConcileNameC";
inline constexpr const char* kReconcileDepositsName = "TempConcileNameD";

extern int64_t RECONCILER_CURBAL;
extern int64_t RECONCILER_CLEAREDBAL;
extern int64_t RECONCILER_UNCLEAREDBAL;
extern SmallInt RECONCILER_NUMCHECKS;
extern SmallInt RECONCILER_NUMDEPOSITS;
extern int64_t RECONCILER_CHECKAMOUNTS;
extern int64_t RECONCILER_DEPOSITAMOUNTS;
extern LongInt RECONCILER_LASTINT;
extern LongInt RECONCILER_LASTSERV;

void RECONCILER_RECONCILE();
void RECONCILER_GETBALANCES();
void RECONCILER_BUILDRECONCILEFILE(SmallInt& checks, SmallInt& deposits);
void RECONCILER_CONVERTTORECON(const V9Register& entry, ReconRec& line);
void RECONCILER_SWITCHCLEARED(Point where);
void RECONCILER_RECALCULATERECON();
void RECONCILER_RECALCFROMEXTRA();
void RECONCILER_ADDEXTRATRANSACTIONS();
void RECONCILER_CONVERTRECONCILEBACK();
void RECONCILER_UPDATERECONCILEVIEW();
void RECONCILER_RECONSCROLLTEXT(ControlHandle control, SmallInt part);
SmallInt RECONCILER_RETURNRECONCNT(SmallInt list);
