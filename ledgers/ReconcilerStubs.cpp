// Placeholders removed one by one as the reconciliation is built.
#include "ledgers/Reconciler.h"

// Lets callers of the Reconciler.h functions link while each call does nothing: reference
// arguments such as checks, deposits and line keep the values the caller gave them, and the
// returned count is 0.
void RECONCILER_RECONCILE() { }
void RECONCILER_GETBALANCES() { }
void RECONCILER_BUILDRECONCILEFILE(SmallInt&, SmallInt&) { }
void RECONCILER_CONVERTTORECON(const V9Register&, ReconRec&) { }
void RECONCILER_SWITCHCLEARED(Point) { }
void RECONCILER_RECALCULATERECON() { }
void RECONCILER_RECALCFROMEXTRA() { }
void RECONCILER_ADDEXTRATRANSACTIONS() { }
void RECONCILER_CONVERTRECONCILEBACK() { }
void RECONCILER_UPDATERECONCILEVIEW() { }
void RECONCILER_RECONSCROLLTEXT(ControlHandle, SmallInt) { }
SmallInt RECONCILER_RETURNRECONCNT(SmallInt) { return {}; }
