// The withholding order of the deductions: shelters before the items they
// shelter, loops among shelters refused; and the second calculation driver.
#pragma once

#include "payrun/SetPrintUnit.h"
#include "platform/MacTypes.h"

// Visits of the loop check; more than kShelterLoopLimit counts as a loop.
extern SmallInt V11CALCUTILS_G_FALLOUTFACTOR;
constexpr SmallInt kShelterLoopLimit = 4000;
// The stop alert naming a deduction caught in a loop of shelters.
constexpr SmallInt kShelterLoopAlert = 13203;

// Puts GLOBALVARIABLES_FIRSTWITHHOLDING in withholding order (the loader calls it).
void SortByShelters();
bool V11CALCUTILS_CHECKLOOPING(RecInMemHndl item);
bool V11CALCUTILS_CHECKTREE(RecInMemHndl item, SmallInt index);
// The item of that index in the chain of that kind (2, 3, else incomes); the last match.
RecInMemHndl V11CALCUTILS_RETURNBASEHANDLE(SmallInt kind, SmallInt index);
// Walking from start, b comes somewhere after a.
bool V11CALCUTILS_ITSNOWAHEAD(RecInMemHndl a, RecInMemHndl b, RecInMemHndl start);
// Moves item to the end of the chain from head; returns the chain's head.
RecInMemHndl V11CALCUTILS_MOVETOBACK(RecInMemHndl item, RecInMemHndl head);
void V11CALCUTILS_MOVEFEDERALANDFICA();
void V11CALCUTILS_MOVEFEDERALCANADA();
bool V11CALCUTILS_CANTHISBECALCULATEDYET(RecInMemHndl item);

// The second driver; nothing calls it.
void V11CALCUTILS_V11CALCULATEPAYROLL(bool skipAll);
bool V11CALCUTILS_V11CALCULATEINCOME();
bool V11CALCUTILS_V11CALCULATEDEDUCTIONS();
bool V11CALCUTILS_V11CALCULATECONTRIBUTIONS();
