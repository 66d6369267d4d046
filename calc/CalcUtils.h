// Calculation utilities: the pay-history totals of a check that rewrites a
// posted one, the look-up table and formula (code) methods, and the
// older calculator's miscellaneous items and net recalculations.
#pragma once

#include "payrun/SetPrintUnit.h"
#include "platform/MacTypes.h"
#include "platform/TextEdit.h"

struct TaxTableRec;
using TaxTableHndl = TaxTableRec**;
struct CalcVarsRec;
using CalcVarsHndl = CalcVarsRec**;

// ---- Pay-history totals of a rewritten check ------------------------------------------

// The question of a same-day check has been asked for the check in hand; the
// pay run clears it whenever it loads a check.
extern bool DISKUTILS_CHECKEDREWRITE;
// The check in hand replaces one posted for its date: the question was
// answered yes (or a script drives the program). Cleared with the flag above.
extern bool DISKUTILS_REWRITECHECK;
// The caution alert of the question (yes item 1, no item 2).
constexpr SmallInt kRewriteQuestionAlert = 1041;

// When the pay history holds a check of the check date, asks once whether
// this check rewrites it; on yes rebuilds every total without that day's checks.
void CALCUTILS_LOOKFOREXISTING();
// False when date falls on the calendar day of the check date.
bool CALCUTILS_NOTTODAY(LongWord date);
// The check date: the period-ending date when the run posts by it, else the check date.
LongWord CalcCheckDate();
namespace calcutils {
// The answer given to the question above for a check: Rewrite (yes: its
// totals leave out the checks of its date, which its posting replaces) or
// Beside (no: its totals count them, and its posting adds it beside them).
// The posting follows it, so that the stub and the books agree.
enum class SameDayAnswer : uint8_t { NotAsked, Rewrite, Beside };
// The answer given for employee's check of the calendar day of date;
// NotAsked when the question was not put for that check.
SameDayAnswer SameDayAnswerFor(const Str255& employee, LongWord date);
// A check loaded anew: no answer yet.
void ForgetSameDayAnswer();
}  // namespace calcutils

// ---- Look-up tables --------------------------------------------------------------------

// The marker of an item whose table file was missing (stored by older files).
inline constexpr const char* kKindlyAbort = "Kindly Abort";
// The amount of a look-up table item in dollars, unrounded; 0 when the item is
// nil or marked, when no table fits or the amount falls in no bracket.
double CALCUTILS_CALCULATETABLE(RecInMemHndl item, double amount);
// amount × (or ÷) the periods per year of the employee's pay period (daily 365).
double CALCUTILS_CONVERT2ANNUAL(double amount, bool toAnnual);
// Writes the item's table name and folder into the employee's file.
void CALCUTILS_UPDATETHEFILE(RecInMemHndl item);
// Lets the user choose the older tax file's table for the item; nothing calls it.
Str255 CALCUTILS_RETURNMATCHINGTABLE(RecInMemHndl item);

// ---- Formula (code) method ---------------------------------------------------------------

// The item's amount for this check in dollars, as the older tax calculator
// computes it from amount (the wage base for the period, dollars).
double CALCUTILS_CALCCODESEG(RecInMemHndl item, double& amount, double& spare);
SmallInt CALCUTILS_FINDCLAIMS(RecInMemHndl item);
// The older calculator's table item of a formula item: number = the item's
// table name read as a number, level 1 federal, 3 local, else 2 (state); nil
// when the calculator has none, and then the formula gives no amount.
TaxTableHndl CalcCodeSegTable(RecInMemHndl item);
// A deduction's or employer contribution's amount by the formula method on
// wages (dollars): never negative; 0, written to the diagnostic log, when the
// older calculator has no table item for it (a formula that gives no amount
// takes nothing).
double CalcFormulaAmount(RecInMemHndl item, double wages, double& units);
// The annualised total of the check's deduction lines whose type word has bit, as dollars text.
Str255 CALCUTILS_LOOKUPEXISTINGVAR(SmallInt bit);
// × the periods per year of the pay period (daily 260), in 64 bits.
int64_t CALCUTILS_ANNUALIZEITEM(int64_t amount, SmallInt period);
double CALCUTILS_ANNUALIZEIT(double amount);
void CALCUTILS_SUBSTITUTIARYLOCOMOTION(CalcVarsHndl& vars, TaxTableHndl table);
void CALCUTILS_HANDLECONNECTICUT(CalcVarsHndl vars, double amount);

// ---- Miscellaneous items and net recalculation -------------------------------------------

extern SmallInt CALCUTILS_PREBOTTOMLINE;
struct CalcEditValue {
    uint8_t kind;       // line kind
    SmallInt position;  // which line of that kind
    LongInt value;
    bool hours;
    bool second;
};
extern CalcEditValue CALCUTILS_THEEDITVALUE;
extern TEHandle CALCUTILS_PREVTEXT;

void CALCUTILS_RECALCNET();
void CALCUTILS_RECALCNET2();
double CALCUTILS_GETWITHHOLDING(Byte which, double federal, double other);
YTDRecInMemHndl CALCUTILS_CALCULATETHEMISCS(YTDRecInMemHndl last);
// The federal and state income-tax totals of the older whole-check calculation, dollars.
extern double CALCUTILS_FEDERAL;
extern double CALCUTILS_STATE;
namespace calcutils {
// The deduction is one of those CALCUTILS_CALCULATETHEMISCS gives a line
// (flexible plan, miscellaneous, user groups, pension).
bool TakenByMiscPass(const RecInMem& item);
}  // namespace calcutils
bool CALCUTILS_FILLEDITVALUE(SmallInt kind, SmallInt position, bool hours, bool second);
bool CALCUTILS_GETEDITVALUE();
