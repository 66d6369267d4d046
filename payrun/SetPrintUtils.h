// Helpers of check printing and posting that work on the stored files.
#pragma once

#include "platform/MacTypes.h"

// ---------------------------------------------------------------------------
// Pay-history rows (payrun/SetPrintUtils.cpp).

// Opens a gap of rowCount 50-byte pay-history rows at byte position of the
// open data fork refNum: every byte from position on moves rowCount * 50
// bytes toward the end, and the gap is filled with zeros. The mark is left at
// position, ready for the rows. noErr, or the code of the step that failed:
// paramErr for a position outside the fork or a negative count and dskFulErr
// when the fork would grow past 2 GB, both before anything moved; after a
// failed write the platform throws the fork's rewritten copy away at its close.
OSErr SETPRINTUTILS_INSERTAPAYROLLCHECK(SmallInt refNum, LongInt position, LongInt rowCount);

// ---------------------------------------------------------------------------
// Check-register entries of paychecks (payrun/SetPrintUtilsLedger.cpp).

// Changes the first entry of the current check register whose number and
// date equal number and date and whose payee equals payee (ignoring case and
// diacritical marks): an amount of 0 (in cents, rounded half away from zero)
// marks it VOID, any other amount becomes its amount in cents. The running
// balances are recomputed from it to the end. noErr also when no entry
// matches (nothing changes); otherwise the failure (kept in
// GLOBALVARIABLES_THEERR), and the register is as it was.
OSErr SETPRINTUTILS_VOIDCHECKINLEDGER(LongInt number, LongWord date, const Str255& payee, double amount);

// ---------------------------------------------------------------------------
// Income slots of a check form (payrun/SetPrintUtilsIncomes.cpp).

struct TemplateNode;
using TemplateHndl = TemplateNode**;

// The two explanation texts of the income slots: ten TAB-terminated slot
// labels ("a)Regular Pay", ";b)Overtime", …; an empty piece for a slot
// without an income), the second with the hourly rate of an hourly income
// ("a)Regular Pay[18.50/hr]"); ";j)GROUPED" follows the tenth TAB when the
// grouped slot shows an amount on a form with an explanation field.
extern Str255 SETPRINTUTILS_INCEXPLAINSSTR;
extern Str255 SETPRINTUTILS_INCEXPLAINSSTR2;

// Fills the income-slot fields (class 11) of a fill list from the check in
// memory: slots 1 to 9 take the first nine income lines with an amount, in
// check order (each of the slot's fields by its kind: current amount,
// year-to-date amount, hours …), slot 10 the rest of them grouped; and sets
// the two explanation texts. Every other class 11 field reads "0.00".
void SETPRINTUTILS_GETINCOMES(TemplateHndl fillList);
