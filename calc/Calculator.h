// The older whole-check calculation: the paycheck of the loaded employee in
// one pass (incomes, the miscellaneous deductions, the income-tax totals, the
// other deductions and the employer contributions), the exempt taxes cleared
// and the items the employee does not use kept as lines of their own. The
// live calculation is PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS; nothing calls
// this one.
#pragma once

#include "company/DiskUtils.h"
#include "payrun/SetPrintUnit.h"

// The whole check; false (after alert 1045) when an employee who must have an
// income has none.
bool CALCULATOR_DOCALCULATION();
// Always false.
bool CALCULATOR_ITSEXEMPT(RecInMemHndl item);
// Every deduction line of a federal, state or local tax (the line's type
// word) of an employee exempt from that tax (employee flag bits 10, 11, 12)
// gets the amount 0.
void CALCULATOR_CHECKEXEMPTS();
// The line takes the item's title, totals, differential settings and rates,
// linked item, related items, job allocation and job, its method, type and
// exemption words; amounts, hours and differential amounts 0; next nil.
void CALCULATOR_DUPEUNNECESSARY(YTDRecInMemHndl line, RecInMemHndl item);
// Builds GLOBALVARIABLES_G_IGNOREDFIRSTYTD again: one line per unused income,
// deduction and employer contribution, in that order.
void CALCULATOR_CONVERTUNUSEDITEMSTOYTDS();
