// The paycheck calculation: one check of the loaded employee from gross to
// net pay, left in memory as the chain of check lines (GLOBALVARIABLES_FIRSTYTD,
// payrun/SetPrintUnit.h) and the totals SETPRINTUNIT_NETPAY and
// SETPRINTUNIT_ADJGROSS.
//
// Money inside the calculation is a double in dollars; on lines and in totals
// it is int32 cents, converted with UTILITIES_ROUND(100 × value) (halves away
// from zero). Hours, units and income rates on lines are thousandths.
#pragma once

#include <string>

#include "payrun/SetPrintUnit.h"
#include "platform/MacTypes.h"

// ---- The driver ---------------------------------------------------------------------

// A full calculation: the same-day rewrite question and totals, the lines
// freed (unless keepLines), the incomes (unless skipIncomes), the deductions
// and the employer contributions. Always true.
bool PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(bool keepLines, bool skipIncomes);
// The deductions and employer contributions again above the income lines.
// secondFlag has no effect. Always true.
bool PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS2(bool keepLines, bool secondFlag);
// Frees every line of the check.
void PROCESSPAYROLLUNIT_KILLYEARTODATEHNDLS();
// Keeps the leading lines up to the first deduction or employer line and
// frees that line and every line after it.
void PROCESSPAYROLLUNIT_KILLYEARTODATECHNDLS();
// The check's gross in cents: the lines of kinds other than 2 and 3 that are
// not reimbursements, amount plus each differential amount whose switch is on.
LongInt PROCESSPAYROLLUNIT_RETURNGROSSPPU();

// Appends a line of the item after the last line of the check by the one rule
// of every calculation step (title, totals, words, differentials copied;
// hours 0; differential amounts from the item's rates and hours, truncated).
YTDRecInMemHndl PROCESSPAYROLLUNIT_APPENDLINE(RecInMemHndl item);
// Fills a line from the item by that rule (the line's next link becomes nil).
void PROCESSPAYROLLUNIT_FILLLINE(YTDRecinMem& line, const RecInMem& item);
// A shift differential's amount in cents: rate cents per hour × hours in
// thousandths, exact, cut toward zero to the cent. The calculation and the
// pay-run screen both use it. Line amounts are whole, in 64 bits: a line
// stores them with SetLineAmount, and a check past what a pay history holds
// is refused naming them.
int64_t DifferentialAmount(LongInt rateCents, LongInt hoursThousandths);
// An income line's amount in cents from its rate and hours, exact and rounded
// once: hours (thousandths) × rate, the rate in 1/rateDivisor dollars.
int64_t RateTimesHoursCents(LongInt hoursThousandths, LongInt rate, LongInt rateDivisor);
// A minimum-per-hour line's amount in cents: what hourly cents × the hours
// (thousandths) require beyond what was earned (cents), exact and rounded
// once; 0 when the earnings reach it. The calculation and the pay-run
// screen's quick recalculation both use it.
int64_t MinimumPerHourShortfall(int64_t hourlyCents, int64_t hoursThousandths, int64_t earnedCents);

// ---- Incomes --------------------------------------------------------------------------

void PROCESSPAYROLLUNIT_SORTINCOMES();
void PROCESSPAYROLLUNIT_CALCULATEINCOMES();
void PROCESSPAYROLLUNIT_CALCULATEMINIMUMS();
// The hours of the check that count for the item (its excluded incomes left out).
double PROCESSPAYROLLUNIT_GETHOURSCOUNT(RecInMemHndl item);

// ---- Deductions -----------------------------------------------------------------------

void PROCESSPAYROLLUNIT_CALCULATEDEDUCTIONS();
void PROCESSPAYROLLUNIT_V17CHECKEIC();
bool PROCESSPAYROLLUNIT_FEDORSTATESPECIALBONUS(RecInMemHndl item);
bool PROCESSPAYROLLUNIT_FEDSTATEORLOCALEXEMPT(RecInMemHndl item);
double PROCESSPAYROLLUNIT_GETPERCENTOFNET(YTDRecInMemHndl line);
void PROCESSPAYROLLUNIT_ADDLOANPAYMENT(LongInt payment, LongInt wages, SmallInt deductionNumber);
// Relinks the deductions: every deduction that is no tax first, then the
// taxes, each group in its old order. Nothing calls it.
void PROCESSPAYROLLUNIT_SORTDEDUCTIONS();
// The pairs handed to the tax-table engine once the check has its first
// deduction lines: "F=" and "S=" the federal and state income tax in dollars,
// "O=" and "M=" the Social Security and Medicare withheld in cents, "Oy=" and
// "My=" their year-to-date amounts before this check in cents.
std::string CheckWithholdingPairs();

// ---- Employer contributions -----------------------------------------------------------

void PROCESSPAYROLLUNIT_CALCULATECONTRIBUTIONS();
